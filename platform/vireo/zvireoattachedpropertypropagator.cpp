/*
 * Links attached objects of one class into a tree: the parent of each is the nearest initialized
 * one of the same class above its attachee, and those without one sit in a shared root list.
 * initialize() enters an object into the tree, reparented() has to be called after an object's
 * ancestor changed, and the destructor hands the children on. Lookups go up through the ancestor
 * function and down through the children function, while a shared set holds the objects a downward
 * walk would miss. Marks are set during a collection and cleared before hooks run.
 */
#include "zvireoattachedpropertypropagator.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {
ZObject *defaultAncestor(const ZObject *o)
{
    return o ? o->parent() : nullptr;
}
void defaultChildren(const ZObject *o, std::vector<ZObject *> &out)
{
    out.insert(out.end(), o->children().begin(), o->children().end());
}
bool defaultWalkedChild(const ZObject *child, const ZObject *ancestor)
{
    return child->parent() == ancestor;
}
// The three belong together: walks down follow g_children but keep only children whose g_ancestor
// is the object they came from.
ZVireoAttachedPropertyPropagator::AncestorFunction g_ancestor = &defaultAncestor;
ZVireoAttachedPropertyPropagator::ChildrenFunction g_children = &defaultChildren;
ZVireoAttachedPropertyPropagator::WalkedChildFunction g_walkedChild = &defaultWalkedChild;

// Grows with each link, so a re-linked propagator counts as the youngest; initialize() sorts by
// it.
unsigned long long g_linkOrder = 0;

// The propagators a downward walk cannot reach (see setDescendantFunctions).
std::unordered_set<ZVireoAttachedPropertyPropagator *> &unlisted()
{
    // Never freed, so propagators destroyed while the program exits can still take themselves out;
    // rootList() does the same.
    static auto *s = new std::unordered_set<ZVireoAttachedPropertyPropagator *>;
    return *s;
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

// Visits `root` and the objects below it along the ancestor function, parents
// before children, in the children function's order. `visit` returns false to
// leave out what lies below the object.
template <class Visit>
void walkSubtree(ZObject *root, Visit visit, std::vector<ZObject *> &stack)
{
    stack.assign(1, root);
    while (!stack.empty()) {
        ZObject *o = stack.back();
        stack.pop_back();
        if (!visit(o))
            continue;
        // The stack from here on belongs to o. Children whose ancestor is another object are
        // dropped and the rest reversed, as the stack is read from its end: A, B is stored as B,
        // A, and A is visited first.
        const std::size_t from = stack.size();
        g_children(o, stack);
        auto kept = std::remove_if(stack.begin() + static_cast<std::ptrdiff_t>(from), stack.end(),
                                   [o](ZObject *c) { return ZVireoAttachedPropertyPropagator::ancestorOf(c) != o; });
        stack.erase(kept, stack.end());
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(from), stack.end());
    }
}
template <class Visit>
void walkSubtree(ZObject *root, Visit visit)
{
    std::vector<ZObject *> stack;
    walkSubtree(root, visit, stack);
}

// The vectors a relink after a reparenting works in, kept from one to the next: one
// set a nesting level, as the relink's notifications may reparent again.
struct RelinkScratch {
    std::vector<ZObject *> stack;
    std::vector<ZVireoAttachedPropertyPropagator *> moved;
    std::vector<ZVireoAttachedPropertyPropagator *> top;
};
// Holds one scratch set for the length of a relink: the outermost gets levels[0], one started from
// a hook during it gets levels[1], and the destructor gives the level back.
class RelinkLevel {
public:
    RelinkLevel()
    {
        // Past the end of the thread's own objects (a reparenting from a static
        // object's destructor), a relink works in vectors of its own.
        static thread_local bool poolEnded = false;
        if (poolEnded) {
            m_own = std::make_unique<RelinkScratch>();
            m_scratch = m_own.get();
            return;
        }
        static thread_local Pool pool(&poolEnded);
        m_pool = &pool;
        // Sets are held by pointer, so growing the vector leaves those in use by outer levels
        // where they are.
        if (pool.levels.size() <= pool.depth)
            pool.levels.push_back(std::make_unique<RelinkScratch>());
        m_scratch = pool.levels[pool.depth++].get();
        m_scratch->moved.clear();
        m_scratch->top.clear();
    }
    ~RelinkLevel()
    {
        if (m_pool)
            --m_pool->depth;
    }
    RelinkLevel(const RelinkLevel &) = delete;
    RelinkLevel &operator=(const RelinkLevel &) = delete;
    RelinkScratch &operator*() const { return *m_scratch; }

private:
    struct Pool {
        explicit Pool(bool *ended) : ended(ended) {}
        ~Pool() { *ended = true; }
        bool *ended;
        std::vector<std::unique_ptr<RelinkScratch>> levels;
        std::size_t depth = 0;
    };
    Pool *m_pool = nullptr;
    RelinkScratch *m_scratch = nullptr;
    std::unique_ptr<RelinkScratch> m_own;
};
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
    // From here on, a search for an attached parent passes over this object, including the
    // searches for its own children below.
    m_unlinking = true;
    if (m_unlisted)
        unlisted().erase(this);
    unlinkFromSiblings();
    m_attachedParent = nullptr;
    // Children go to the nearest remaining ancestor; those that are being
    // destroyed themselves are just let go.
    const std::vector<ZVireoAttachedPropertyPropagator *> children = attachedChildren();
    for (auto *c : children) {
        // Unlinking reads m_attachedParent to find the list, so it has to run before the pointer
        // is cleared.
        c->unlinkFromSiblings();
        c->m_attachedParent = nullptr;
        if (dying(c->attachedObject())) {
            // Kept in the root list without a hook call, so its own destructor finds it linked.
            c->linkLast(nullptr);
            continue;
        }
        ZVireoAttachedPropertyPropagator *np = c->findAttachedParent();
        c->m_attachedParent = np;
        c->linkLast(np);
        // The links are in place before the hook runs. The old parent it receives is already down
        // to its base part.
        c->attachedParentChange(np, this);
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

// The two must agree: a child left out by the first has to be denied by the second, or
// updateUnlisted() does not notice it and walks miss its propagators.
void ZVireoAttachedPropertyPropagator::setDescendantFunctions(ChildrenFunction children, WalkedChildFunction walked)
{
    g_children = children ? children : &defaultChildren;
    g_walkedChild = walked ? walked : &defaultWalkedChild;
}

std::vector<ZVireoAttachedPropertyPropagator *> ZVireoAttachedPropertyPropagator::liveChildren() const
{
    std::vector<ZVireoAttachedPropertyPropagator *> v;
    v.reserve(m_children.entries.size() - m_children.empty);
    appendAttachedChildren(v);
    return v;
}

void ZVireoAttachedPropertyPropagator::appendAttachedChildren(std::vector<ZVireoAttachedPropertyPropagator *> &out) const
{
    if (m_children.empty == 0) {
        out.insert(out.end(), m_children.entries.begin(), m_children.entries.end());
        return;
    }
    for (auto *c : m_children.entries)
        if (c)
            out.push_back(c);
}

// The propagators without an attached parent, in link order.
ZVireoAttachedPropertyPropagator::ChildList &ZVireoAttachedPropertyPropagator::rootList()
{
    static auto *roots = new ChildList;
    return *roots;
}

void ZVireoAttachedPropertyPropagator::unlinkFromSiblings()
{
    ChildList &list = m_attachedParent ? m_attachedParent->m_children : rootList();
    if (m_index >= list.entries.size() || list.entries[m_index] != this)
        return;
    // The slot is only emptied, which keeps the other indices valid. Once half the slots are empty
    // the list is packed in order: with 5 entries, the third removal (3 * 2 >= 5) packs it down to
    // 2.
    list.entries[m_index] = nullptr;
    ++list.empty;
    if (list.empty * 2 < list.entries.size())
        return;
    std::size_t n = 0;
    for (auto *c : list.entries)
        if (c) {
            c->m_index = n;
            list.entries[n++] = c;
        }
    list.entries.resize(n);
    list.empty = 0;
}

void ZVireoAttachedPropertyPropagator::linkLast(ZVireoAttachedPropertyPropagator *parent)
{
    // The caller sets m_attachedParent to the same parent, as unlinkFromSiblings() later looks for
    // the slot in that parent's list.
    ChildList &list = parent ? parent->m_children : rootList();
    m_index = list.entries.size();
    list.entries.push_back(this);
    m_linkOrder = ++g_linkOrder;
}

// Whether a step on the way up from the attachee is one the children function does
// not list: then no downward walk reaches this propagator.
void ZVireoAttachedPropertyPropagator::updateUnlisted()
{
    bool found = false;
    for (const ZObject *o = attachedObject(); o && !found;) {
        const ZObject *a = ancestorOf(o);
        found = a && !g_walkedChild(o, a);
        o = a;
    }
    if (found == m_unlisted)
        return;
    m_unlisted = found;
    if (found)
        unlisted().insert(this);
    else
        unlisted().erase(this);
}

ZVireoAttachedPropertyPropagator *ZVireoAttachedPropertyPropagator::findAttachedParent() const
{
    const ZMetaObject *mine = metaObject();
    for (ZObject *a = ancestorOf(attachedObject()); a; a = ancestorOf(a)) {
        for (const auto &[key, obj] : a->attachedObjects()) {
            // The class must be exactly the same; a derived one does not match. Objects not yet
            // initialized or being destroyed are passed over, and the search goes on upward.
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
    // Unlinking needs the old parent still set, so the order is fixed; the hook comes last and
    // sees the finished links.
    unlinkFromSiblings();
    m_attachedParent = parent;
    linkLast(parent);
    if (callHook)
        attachedParentChange(parent, old);
}

void ZVireoAttachedPropertyPropagator::initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    linkLast(nullptr);
    updateUnlisted();
    ZVireoAttachedPropertyPropagator *p = findAttachedParent();

    // Adopt the propagators below our attachee that were linked above us: the
    // topmost ones of our class on each branch below (those under them are theirs),
    // in the order they were linked.
    const ZMetaObject *mine = metaObject();
    ZObject *attachee = attachedObject();
    std::vector<ZVireoAttachedPropertyPropagator *> adopted;
    auto consider = [&](ZVireoAttachedPropertyPropagator *c) {
        // Only those now linked to p, the parent this object will get, are taken; others have a
        // nearer one. The mark keeps a propagator reached by both the walk and the unlisted set
        // from being added twice.
        if (c != this && !c->m_marked && !c->m_unlinking && c->m_attachedParent == p && isAncestorOfAttachee(c)) {
            c->m_marked = true;
            adopted.push_back(c);
        }
    };
    if (attachee) {
        walkSubtree(attachee, [&](ZObject *o) {
            if (o == attachee)
                return true;
            for (const auto &[key, obj] : o->attachedObjects()) {
                if (obj->metaObject() != mine)
                    continue;
                auto *c = static_cast<ZVireoAttachedPropertyPropagator *>(obj);
                if (!c->m_initialized)
                    continue;
                consider(c);
                // A live propagator of this class owns what lies below it, so the walk stops
                // there; one being destroyed does not stop it.
                if (!c->m_unlinking && !c->isBeingDestroyed())
                    return false;
            }
            return true;
        });
    }
    for (auto *c : unlisted())
        if (c->metaObject() == mine && c->m_initialized)
            consider(c);
    std::sort(adopted.begin(), adopted.end(),
              [](const auto *a, const auto *b) { return a->m_linkOrder < b->m_linkOrder; });
    // The marks are cleared before the first hook runs, as a hook may start another collection.
    for (auto *c : adopted)
        c->m_marked = false;
    // If a button is linked to a window and an item between them is initialized, the item takes
    // the button over first and then links to the window, so the button's hook runs before the
    // item's.
    for (auto *c : adopted)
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
    // The propagators of the moved subtree: those a walk down from it reaches, and
    // those kept apart that lie below it.
    const RelinkLevel level;
    std::vector<ZVireoAttachedPropertyPropagator *> &moved = (*level).moved;
    walkSubtree(object, [&](ZObject *o) {
        for (const auto &[key, obj] : o->attachedObjects()) {
            // Propagators of different classes are handled in one walk, so a derived class is
            // taken here, unlike in initialize().
            if (!obj->metaObject()->inherits(&staticMetaObject))
                continue;
            auto *p = static_cast<ZVireoAttachedPropertyPropagator *>(obj);
            if (p->m_initialized && !p->m_unlinking && !p->m_marked) {
                p->m_marked = true;
                moved.push_back(p);
            }
        }
        return true;
    }, (*level).stack);
    for (auto *p : unlisted())
        if (!p->m_marked && !p->m_unlinking && isSameOrDescendant(p->attachedObject(), object)) {
            p->m_marked = true;
            moved.push_back(p);
        }
    // The topmost propagators re-link; those below them keep their parents inside
    // the subtree.
    std::vector<ZVireoAttachedPropertyPropagator *> &top = (*level).top;
    for (auto *p : moved) {
        p->m_marked = false;
        // The way up has changed, so each moved propagator is tested again, also those that keep
        // their parent.
        p->updateUnlisted();
        // If A sits on the moved object and B hangs under A, only A goes into top, and B follows
        // it.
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
