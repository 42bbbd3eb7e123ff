#include "zvireotumbler.h"

#include <zvireomodels.h>

#include <zglobal.h>

#include <algorithm>
#include <cmath>

namespace {
using TU = ZVireoTumbler;
constexpr ZMetaMethodData kTumblerMethods[] = {
    zvSignal("modelChanged()"),        zvSignal("countChanged()"),         zvSignal("currentIndexChanged()"),
    zvSignal("currentItemChanged()"),  zvSignal("delegateChanged()"),      zvSignal("visibleItemCountChanged()"),
    zvSignal("wrapChanged()"),         zvSignal("movingChanged()"),
};
constexpr ZMetaPropertyData kTumblerProperties[] = {
    zvProperty<&TU::model, &TU::setModel>("model", TU::ModelChanged),
    zvProperty<&TU::count>("count", TU::CountChanged),
    zvProperty<&TU::currentIndex, &TU::setCurrentIndex>("currentIndex", TU::CurrentIndexChanged),
    zvProperty<&TU::currentItem>("currentItem", TU::CurrentItemChanged, "ZVireoItem*"),
    zvProperty<&TU::delegate, &TU::setDelegate>("delegate", TU::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&TU::visibleItemCount, &TU::setVisibleItemCount>("visibleItemCount", TU::VisibleItemCountChanged),
    zvProperty<&TU::wrap, &TU::setWrap, &TU::resetWrap>("wrap", TU::WrapChanged),
    zvProperty<&TU::isMoving>("moving", TU::MovingChanged),
};
constexpr ZClassInfoData kTumblerInfo[] = {{"ZML.Element", "Tumbler"}};

using TA = ZVireoTumblerAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {zvSignal("tumblerChanged()"), zvSignal("displacementChanged()")};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&TA::tumbler>("tumbler", TA::TumblerChanged, "ZVireoTumbler*"),
    zvProperty<&TA::displacement>("displacement", TA::DisplacementChanged),
};
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

// Calls an invokable of an object by name; undefined when it has none.
ZVariant callByName(ZObject *o, const char *name, const ZVariantList &args)
{
    if (!o)
        return ZVariant();
    for (int i : o->metaObject()->indexesOfMethodName(name)) {
        ZMetaMethod m = o->metaObject()->method(i);
        if (m.parameterCount() != static_cast<int>(args.size()))
            continue;
        ZVariant result;
        if (m.invoke(o, &result, args))
            return result;
    }
    return ZVariant();
}

bool hasProperty(const ZObject *o, const char *name)
{
    return o && o->metaObject()->indexOfProperty(name) >= 0;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoTumbler, ZVireoControl, kTumblerInfo, zvNone, kTumblerMethods, kTumblerProperties)
ZVIREO_META_OBJECT(ZVireoTumblerAttached, ZObject, kAnonymous, zvNone, kAttachedMethods, kAttachedProperties)

ZVireoTumbler::ZVireoTumbler(ZVireoItem *parent) : ZVireoControl(parent)
{
    setActiveFocusOnTab(true);
    setFocusPolicy(StrongFocus);
}

ZVireoTumbler::~ZVireoTumbler()
{
    for (auto &c : m_viewConnections)
        ZObject::disconnect(c);
    // The delegates go after this object's own part: they must not report back.
    for (auto &p : m_attached)
        if (ZVireoTumblerAttached *a = p.data())
            a->m_tumbler.clear();
    m_attached.clear();
}

int ZVireoTumbler::modelCount() const
{
    if (m_model.isNumber()) {
        const double d = m_model.toDouble();
        return std::isfinite(d) && d > 0 ? static_cast<int>(std::min(d, 1e7)) : 0;
    }
    if (m_model.holds<std::shared_ptr<ZVariantList>>())
        return static_cast<int>(m_model.toList().size());
    if (auto *im = zobject_cast<ZVireoInstanceModel>(m_model.toObject()))
        return im->count();
    return m_model.toObject() ? 1 : 0;
}

int ZVireoTumbler::count() const
{
    return m_count;
}

void ZVireoTumbler::updateCount()
{
    ZVireoItem *view = contentItem();
    const int n = hasProperty(view, "count") ? view->property("count").toInt() : modelCount();
    const bool wrapBefore = wrap();
    if (zvAssign(this, m_count, n, CountChanged)) {
        // The current entry stays inside the model; a fresh model starts at 0.
        if (m_count == 0)
            setCurrentIndex(-1);
        else if (m_currentIndex < 0 || m_currentIndex >= m_count)
            setCurrentIndex(std::clamp(m_currentIndex, 0, m_count - 1));
        if (wrapBefore != wrap())
            zvNotify(this, WrapChanged);
        syncView();
    }
}

void ZVireoTumbler::setModel(const ZVariant &m)
{
    if (m.typeId() == m_model.typeId() && m == m_model)
        return;
    m_model = m;
    zvNotify(this, ModelChanged);
    updateCount();
}

void ZVireoTumbler::setCurrentIndex(int i)
{
    if (isComponentComplete() && m_count > 0 && (i < 0 || i >= m_count)) {
        zmlWarning(this, "currentIndex: " + std::to_string(i) + " is outside the model (" + std::to_string(m_count) +
                             " entries)");
        return;
    }
    m_currentIndexSet = true;
    if (zvAssign(this, m_currentIndex, i, CurrentIndexChanged)) {
        zvNotify(this, CurrentItemChanged);
        syncView();
    }
}

ZVireoItem *ZVireoTumbler::currentItem() const
{
    ZVariant v = callByName(contentItem(), "itemAt", {ZVariant(m_currentIndex)});
    return zobject_cast<ZVireoItem>(v.toObject());
}

void ZVireoTumbler::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
}

void ZVireoTumbler::setVisibleItemCount(int n)
{
    if (n < 0) {
        zmlWarning(this, "visibleItemCount: must not be negative, not " + std::to_string(n));
        return;
    }
    const bool wrapBefore = wrap();
    if (!zvAssign(this, m_visibleItemCount, n, VisibleItemCountChanged))
        return;
    if (wrapBefore != wrap())
        zvNotify(this, WrapChanged);
    syncView();
}

bool ZVireoTumbler::wrap() const
{
    return m_wrapSet ? m_wrap : m_count >= m_visibleItemCount;
}

void ZVireoTumbler::setWrap(bool on)
{
    const bool before = wrap();
    m_wrapSet = true;
    m_wrap = on;
    if (before != wrap()) {
        zvNotify(this, WrapChanged);
        syncView();
    }
}

void ZVireoTumbler::resetWrap()
{
    const bool before = wrap();
    m_wrapSet = false;
    if (before != wrap()) {
        zvNotify(this, WrapChanged);
        syncView();
    }
}

void ZVireoTumbler::syncView()
{
    ZVireoItem *view = contentItem();
    if (!view || m_syncing)
        return;
    m_syncing = true;
    if (hasProperty(view, "pathItemCount"))
        view->setProperty("pathItemCount", m_visibleItemCount + 1);
    if (hasProperty(view, "wrap"))
        view->setProperty("wrap", wrap());
    if (hasProperty(view, "currentIndex") && m_currentIndex >= 0 &&
        view->property("currentIndex").toInt() != m_currentIndex)
        view->setProperty("currentIndex", m_currentIndex);
    m_syncing = false;
    updateDisplacements();
}

void ZVireoTumbler::viewCurrentIndexChanged()
{
    if (m_syncing)
        return;
    ZVireoItem *view = contentItem();
    const int i = view ? view->property("currentIndex").toInt() : -1;
    if (i != m_currentIndex && i >= -1 && i < std::max(m_count, 1)) {
        m_syncing = true;
        if (zvAssign(this, m_currentIndex, i, CurrentIndexChanged))
            zvNotify(this, CurrentItemChanged);
        m_syncing = false;
    }
}

void ZVireoTumbler::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoControl::contentItemChange(newItem, oldItem);
    for (auto &c : m_viewConnections)
        ZObject::disconnect(c);
    m_viewConnections.clear();
    if (newItem) {
        auto on = [&](const char *signal, std::function<void()> f) {
            if (newItem->metaObject()->indexOfSignal(signal) >= 0)
                m_viewConnections.push_back(
                    ZObject::connect(newItem, std::string_view(signal), this, [f = std::move(f)](ZVariant **) { f(); }));
        };
        on("displacementsChanged", [this] { updateDisplacements(); });
        on("currentIndexChanged", [this] { viewCurrentIndexChanged(); });
        on("countChanged", [this] { updateCount(); });
        on("offsetChanged", [this] {
            ZVireoItem *v = contentItem();
            const double off = v ? v->property("offset").toDouble() : 0;
            const bool moving = std::isfinite(off) && off != std::floor(off);
            zvAssign(this, m_moving, moving, MovingChanged);
        });
    }
    updateCount();
    syncView();
}

void ZVireoTumbler::componentComplete()
{
    ZVireoControl::componentComplete();
    updateCount();
    if (m_count > 0 && m_currentIndex < 0)
        setCurrentIndex(0);
    syncView();
}

double ZVireoTumbler::displacementOf(ZObject *delegate) const
{
    ZVariant v = callByName(contentItem(), "displacementOf", {ZVariant(delegate)});
    return v.isNumber() ? v.toDouble() : 0;
}

void ZVireoTumbler::attach(ZVireoTumblerAttached *a)
{
    std::erase_if(m_attached, [](const ZPointer<ZVireoTumblerAttached> &p) { return !p.data(); });
    for (auto &p : m_attached)
        if (p.data() == a)
            return;
    m_attached.emplace_back(a);
}

void ZVireoTumbler::detach(ZVireoTumblerAttached *a)
{
    std::erase_if(m_attached,
                  [a](const ZPointer<ZVireoTumblerAttached> &p) { return !p.data() || p.data() == a; });
}

void ZVireoTumbler::updateDisplacements()
{
    auto list = m_attached;
    for (auto &p : list)
        if (ZVireoTumblerAttached *a = p.data())
            a->update();
}

// ---------------------------------------------------------------------------

ZVireoTumblerAttached::ZVireoTumblerAttached(ZObject *carrier) : ZObject(carrier), m_carrier(carrier)
{
    findTumbler();
}

ZVireoTumblerAttached::~ZVireoTumblerAttached()
{
    for (auto &c : m_parentConnections)
        ZObject::disconnect(c);
    if (ZVireoTumbler *t = m_tumbler.data())
        t->detach(this);
}

ZObject *ZVireoTumblerAttached::create(ZObject *carrier)
{
    return new ZVireoTumblerAttached(carrier);
}

void ZVireoTumblerAttached::findTumbler()
{
    for (auto &c : m_parentConnections)
        ZObject::disconnect(c);
    m_parentConnections.clear();
    // The delegate's tumbler is the first tumbler among its visual ancestors; until it
    // has one, every change of parent along the way is watched.
    ZVireoTumbler *found = nullptr;
    for (auto *i = zobject_cast<ZVireoItem>(m_carrier); i; i = i->parentItem()) {
        if (i != m_carrier)
            if (auto *t = zobject_cast<ZVireoTumbler>(i)) {
                found = t;
                break;
            }
        m_parentConnections.push_back(
            zvConnect(i, ZVireoItem::ParentChanged, this, [this](ZVariant **) { findTumbler(); }));
    }
    if (found != m_tumbler.data()) {
        if (ZVireoTumbler *old = m_tumbler.data())
            old->detach(this);
        m_tumbler = found;
        if (found)
            found->attach(this);
        zvNotify(this, TumblerChanged);
    }
    update();
}

void ZVireoTumblerAttached::update()
{
    ZVireoTumbler *t = m_tumbler.data();
    const double d = t ? t->displacementOf(m_carrier) : 0;
    zvAssign(this, m_displacement, d, DisplacementChanged);
}
