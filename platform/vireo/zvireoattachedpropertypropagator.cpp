#include "zvireoattachedpropertypropagator.h"

#include <algorithm>
#include <unordered_set>

namespace {
ZObject *defaultAncestor(const ZObject *o)
{
    return o ? o->parent() : nullptr;
}
ZVireoAttachedPropertyPropagator::AncestorFunction g_ancestor = &defaultAncestor;

// Every linked propagator, for re-linking after moves and for adoption at the top.
std::unordered_set<ZVireoAttachedPropertyPropagator *> &allPropagators()
{
    static std::unordered_set<ZVireoAttachedPropertyPropagator *> s;
    return s;
}
std::vector<ZVireoAttachedPropertyPropagator *> &roots()
{
    static std::vector<ZVireoAttachedPropertyPropagator *> r;
    return r;
}

bool dying(const ZObject *o)
{
    for (; o; o = ZVireoAttachedPropertyPropagator::ancestorOf(o))
        if (o->isBeingDestroyed())
            return true;
    return false;
}

bool isSameOrDescendant(const ZObject *o, const ZObject *ancestor)
{
    for (; o; o = ZVireoAttachedPropertyPropagator::ancestorOf(o))
        if (o == ancestor)
            return true;
    return false;
}
}  // namespace

const ZMetaObject ZVireoAttachedPropertyPropagator::staticMetaObject = {
    "ZVireoAttachedPropertyPropagator", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
    &ZVireoAttachedPropertyPropagator::zu_static_metacall,
};
Z_OBJECT_IMPL(ZVireoAttachedPropertyPropagator, ZObject)

void ZVireoAttachedPropertyPropagator::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}

ZVireoAttachedPropertyPropagator::ZVireoAttachedPropertyPropagator(ZObject *attachee) : ZObject(attachee) {}

ZVireoAttachedPropertyPropagator::~ZVireoAttachedPropertyPropagator()
{
    if (!m_initialized)
        return;
    m_unlinking = true;
    allPropagators().erase(this);
    if (m_attachedParent)
        std::erase(m_attachedParent->m_attachedChildren, this);
    else
        std::erase(roots(), this);
    m_attachedParent = nullptr;
    // Children go to the nearest remaining ancestor; those that are being
    // destroyed themselves are just let go.
    const auto children = std::move(m_attachedChildren);
    m_attachedChildren.clear();
    for (auto *c : children) {
        c->m_attachedParent = nullptr;
        if (dying(c->attachedObject())) {
            roots().push_back(c);
            continue;
        }
        ZVireoAttachedPropertyPropagator *np = c->findAttachedParent();
        if (np) {
            c->m_attachedParent = np;
            np->m_attachedChildren.push_back(c);
        } else {
            roots().push_back(c);
        }
        c->attachedParentChange(np, this);
    }
}

void ZVireoAttachedPropertyPropagator::reparented(ZObject *object, ZObject *oldAncestor)
{
    if (!object)
        return;
    // While the tree is linked, a propagator of the moved subtree whose parent lies
    // outside it has as its parent the nearest one of its class above the old place;
    // after the move it needs the nearest one above the new place. Where the two are
    // the same (a move under the same styled ancestor) nothing changes.
    using Nearest = std::vector<ZVireoAttachedPropertyPropagator *>;  // one per class
    auto nearest = [](ZObject *from) {
        Nearest found;
        for (ZObject *a = from; a; a = ancestorOf(a))
            for (const auto &[key, obj] : a->attachedObjects()) {
                if (obj->isBeingDestroyed() || !obj->metaObject()->inherits(&staticMetaObject))
                    continue;
                auto *p = static_cast<ZVireoAttachedPropertyPropagator *>(obj);
                if (!p->m_initialized || p->m_unlinking)
                    continue;
                const ZMetaObject *mo = p->metaObject();
                if (std::none_of(found.begin(), found.end(), [mo](auto *f) { return f->metaObject() == mo; }))
                    found.push_back(p);
            }
        return found;
    };
    const Nearest before = nearest(oldAncestor), after = nearest(ancestorOf(object));
    auto of = [](const Nearest &n, const ZMetaObject *mo) -> ZVireoAttachedPropertyPropagator * {
        for (auto *p : n)
            if (p->metaObject() == mo)
                return p;
        return nullptr;
    };
    std::vector<const ZMetaObject *> classes;
    for (const Nearest *n : {&before, &after})
        for (auto *p : *n)
            if (std::find(classes.begin(), classes.end(), p->metaObject()) == classes.end())
                classes.push_back(p->metaObject());
    for (const ZMetaObject *mo : classes) {
        ZVireoAttachedPropertyPropagator *oldParent = of(before, mo);
        if (oldParent == of(after, mo))
            continue;
        const auto candidates = oldParent ? oldParent->m_attachedChildren : roots();
        for (auto *c : candidates)
            if (c->metaObject() == mo && isSameOrDescendant(c->attachedObject(), object))
                c->setAttachedParent(c->findAttachedParent());
    }
}

void ZVireoAttachedPropertyPropagator::setAncestorFunction(AncestorFunction fn)
{
    g_ancestor = fn ? fn : &defaultAncestor;
}

ZObject *ZVireoAttachedPropertyPropagator::ancestorOf(const ZObject *object)
{
    return g_ancestor(object);
}

ZVireoAttachedPropertyPropagator *ZVireoAttachedPropertyPropagator::findAttachedParent() const
{
    const ZMetaObject *mine = metaObject();
    for (ZObject *a = ancestorOf(attachedObject()); a; a = ancestorOf(a)) {
        for (const auto &[key, obj] : a->attachedObjects()) {
            if (obj != this && obj->metaObject() == mine && !obj->isBeingDestroyed()) {
                auto *p = static_cast<ZVireoAttachedPropertyPropagator *>(obj);
                if (p->m_initialized && !p->m_unlinking)
                    return p;
            }
        }
    }
    return nullptr;
}

bool ZVireoAttachedPropertyPropagator::isAncestorOfAttachee(const ZVireoAttachedPropertyPropagator *other) const
{
    // True when this propagator's attachee lies strictly above `other`'s.
    return other->attachedObject() != attachedObject() &&
           isSameOrDescendant(other->attachedObject(), attachedObject());
}

void ZVireoAttachedPropertyPropagator::setAttachedParent(ZVireoAttachedPropertyPropagator *parent, bool callHook)
{
    if (parent == m_attachedParent)
        return;
    ZVireoAttachedPropertyPropagator *old = m_attachedParent;
    if (old)
        std::erase(old->m_attachedChildren, this);
    else
        std::erase(roots(), this);
    m_attachedParent = parent;
    if (parent)
        parent->m_attachedChildren.push_back(this);
    else
        roots().push_back(this);
    if (callHook)
        attachedParentChange(parent, old);
}

void ZVireoAttachedPropertyPropagator::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    allPropagators().insert(this);
    roots().push_back(this);
    ZVireoAttachedPropertyPropagator *p = findAttachedParent();

    // Adopt the propagators below our attachee that were linked above us.
    const auto candidates = p ? p->m_attachedChildren : roots();
    for (auto *c : candidates)
        if (c != this && c->metaObject() == metaObject() && isAncestorOfAttachee(c))
            c->setAttachedParent(this);

    if (p)
        setAttachedParent(p);
}

void ZVireoAttachedPropertyPropagator::attachedParentChange(ZVireoAttachedPropertyPropagator *,
                                                            ZVireoAttachedPropertyPropagator *)
{
}

void ZVireoAttachedPropertyPropagator::reparented(ZObject *object)
{
    if (!object)
        return;
    // The topmost propagators of the moved subtree re-link; those below them keep
    // their parents inside the subtree.
    std::vector<ZVireoAttachedPropertyPropagator *> top;
    for (auto *p : allPropagators()) {
        if (!isSameOrDescendant(p->attachedObject(), object))
            continue;
        if (p->m_attachedParent && isSameOrDescendant(p->m_attachedParent->attachedObject(), object))
            continue;
        top.push_back(p);
    }
    for (auto *p : top) {
        ZVireoAttachedPropertyPropagator *np = p->findAttachedParent();
        if (np != p->m_attachedParent)
            p->setAttachedParent(np);
    }
}
