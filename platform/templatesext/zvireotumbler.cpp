/*
 * Runs a wheel control that keeps the entry count and the current index, and steers a separate
 * content view that shows the entries. State goes to the view through syncView() and comes back
 * through the view's change signals, with m_syncing keeping one direction from echoing into the
 * other. Drags write just the view's offset, and the index follows when the view reports a new
 * one; the arrow keys set the index directly. Attached objects find their tumbler up the visual
 * parents, register with it and are updated after a sync.
 */
#include "zvireotumbler.h"

#include <zvireoanimation.h>
#include <zvireomodels.h>
#include <zvireowindow.h>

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

// Times on the animation clock. kSettleDuration serves twice: as the length of the settling run
// and as the time a flick is carried on.
constexpr double kSettleDuration = 250, kFlickWindow = 100;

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
    setAcceptedMouseButtons(ZVireo::LeftButton);
}

ZVireoTumbler::~ZVireoTumbler()
{
    stopSettling();
    // The content item can still signal while the base class is torn down, when the members these
    // handlers use are gone.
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
    // A number is a count of entries: 3.7 gives 3, while zero, negative and non-finite numbers
    // give 0. The cap of 1e7 keeps the conversion to int in range.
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
    // A count offered by the view takes precedence over the model's, and the view's countChanged
    // signal leads back here when it changes.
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
    // The types are compared too, so a value of another type that compares equal still counts as a
    // new model.
    if (m.typeId() == m_model.typeId() && m == m_model)
        return;
    m_model = m;
    zvNotify(this, ModelChanged);
    updateCount();
}

void ZVireoTumbler::setCurrentIndex(int i)
{
    // The range is enforced once the component is complete and the model has entries. Until then
    // an index may be set ahead of its model, and updateCount() clamps it when the count changes.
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
    // With 6 entries and no explicit wrap, going from 5 to 7 visible entries turns wrap from true
    // to false, so it is compared before and after.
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
    // Set even if the effective value stays the same: from here on, changes of the count no longer
    // alter wrap.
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
    // Writing a view property can make the view signal at once; the flag makes
    // viewCurrentIndexChanged() ignore that and stops a nested syncView().
    m_syncing = true;
    if (hasProperty(view, "pathItemCount"))
        view->setProperty("pathItemCount", m_visibleItemCount + 1);
    if (hasProperty(view, "wrap"))
        view->setProperty("wrap", wrap());
    // Written last, so the view already has its new path length and wrap. An index of -1 is not
    // passed on.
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
    // -1 is accepted as no current entry, and max(m_count, 1) lets a view report 0 for an empty
    // model.
    if (i != m_currentIndex && i >= -1 && i < std::max(m_count, 1)) {
        // While the flag is set, a signal handler that ends in syncView() does not write back into
        // the view that is just changing.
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
            // A whole offset means the wheel is at rest: 3.0 is resting, 2.5 is moving.
            const bool moving = std::isfinite(off) && off != std::floor(off);
            zvAssign(this, m_moving, moving, MovingChanged);
        });
    }
    updateCount();
    // updateCount() syncs only when the count changed, and a new view with the same count still
    // needs the index and wrap.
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
    // A copy is walked because update() notifies, and a handler may attach or detach delegates
    // meanwhile.
    auto list = m_attached;
    for (auto &p : list)
        if (ZVireoTumblerAttached *a = p.data())
            a->update();
}

// ---------------------------------------------------------------------------
// Turning the wheel

double ZVireoTumbler::viewOffset() const
{
    ZVireoItem *view = contentItem();
    bool ok = false;
    const double o = hasProperty(view, "offset") ? view->property("offset").toDouble(&ok) : 0;
    return ok ? o : std::nan("");
}

void ZVireoTumbler::setViewOffset(double offset)
{
    if (ZVireoItem *view = contentItem(); view && std::isfinite(offset))
        view->setProperty("offset", offset);
}

double ZVireoTumbler::entryHeight() const
{
    const double h = m_visibleItemCount > 0 ? availableHeight() / m_visibleItemCount : 0;
    return std::isfinite(h) && h > 0 ? h : 0;
}

void ZVireoTumbler::stopSettling()
{
    if (auto run = std::move(m_settle))
        run->stop();
}

void ZVireoTumbler::settleAt(double target)
{
    stopSettling();
    const double from = viewOffset();
    if (!std::isfinite(from) || !std::isfinite(target))
        return;
    if (from == target)
        return;
    ZPointer<ZObject> self(this);
    m_settle = ZVireoAnimationRun::start(
        this,
        [self, from, target](double t) {
            auto *tumbler = static_cast<ZVireoTumbler *>(self.data());
            if (!tumbler)
                return 0.0;
            const double p = std::min(1.0, t / kSettleDuration);
            const double eased = ZVireoEasing::value(ZVireoEasing::OutQuad, p);
            // OutQuad at half time is 0.75, so a run from 1.5 to 0 stands at 0.375 after 125 ms.
            // The last step writes the target itself, so the offset ends exactly whole and moving
            // can turn false.
            tumbler->setViewOffset(p >= 1 ? target : from + (target - from) * eased);
            return p >= 1 ? kSettleDuration : -1.0;
        },
        nullptr);
}

void ZVireoTumbler::mousePressEvent(ZVireoPointerEvent *e)
{
    if (focusPolicy() & ClickFocus)
        forceActiveFocus(ZVireo::MouseFocusReason);
    if (m_count == 0 || !std::isfinite(viewOffset()) || entryHeight() <= 0) {
        e->accepted = false;
        return;
    }
    // A running settle would keep overwriting the offset the drag writes, so it ends before the
    // starting offset is read.
    stopSettling();
    m_pressed = true;
    m_dragging = false;
    m_pressY = e->position.y;
    m_pressOffset = viewOffset();
    m_samples.clear();
}

void ZVireoTumbler::mouseMoveEvent(ZVireoPointerEvent *e)
{
    if (!m_pressed)
        return;
    const double dy = e->position.y - m_pressY;
    if (!m_dragging && std::abs(dy) < ZVireoWindow::dragThreshold())
        return;
    m_dragging = true;
    // Moves are measured from the press, not from the last move, so errors do not add up. With 200
    // px for 5 entries, each takes 40 px, and 60 px down from offset 2 gives 0.5.
    const double h = entryHeight();
    if (h <= 0)
        return;
    // Down brings the entries before the current one to the middle.
    setViewOffset(m_pressOffset - dy / h);
    // The speed is measured on the clock the wheel settles on.
    const double now = zvireoClockFor(this)->now();
    // The computed offset is stored, not the one read back, so a view that folds its offset round
    // the wheel puts no jump into the speed.
    m_samples.push_back({now, m_pressOffset - dy / h});
    std::erase_if(m_samples, [&](const Sample &s) { return s.time < now - kFlickWindow; });
}

void ZVireoTumbler::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    if (!m_pressed)
        return;
    // The release counts as a last move: it adds a sample and drops old ones, so after holding
    // still for longer than the window one sample is left and no flick follows.
    mouseMoveEvent(e);
    m_pressed = false;
    if (!m_dragging)
        return;
    m_dragging = false;
    // A quick drag goes on at its speed for the settle time before it settles.
    double go = viewOffset();
    if (m_samples.size() >= 2) {
        const Sample &a = m_samples.front(), &b = m_samples.back();
        // Going from 2.0 to 1.5 in 100 ms is -0.005 per ms, or -1.25 over 250 ms, so 1.5 goes on
        // to 0.25 and settles at 0. Equal times would divide by zero.
        if (b.time > a.time)
            go += (b.offset - a.offset) / (b.time - a.time) * kSettleDuration;
    }
    m_samples.clear();
    // Without wrap the target stops at the first or last entry; with it, the target may lie beyond
    // either end.
    if (!wrap())
        go = std::clamp(go, 0.0, std::max(0.0, m_count - 1.0));
    settleAt(std::round(go));
}

void ZVireoTumbler::mouseUngrabEvent()
{
    const bool dragged = m_dragging;
    m_pressed = m_dragging = false;
    m_samples.clear();
    if (dragged)
        settleAt(std::round(viewOffset()));
}

void ZVireoTumbler::keyPressEvent(ZVireoKeyEvent *e)
{
    const int step = e->key == ZVireo::Key_Up ? -1 : e->key == ZVireo::Key_Down ? 1 : 0;
    if (step == 0 || m_count == 0) {
        e->accepted = false;
        return;
    }
    stopSettling();
    int next = m_currentIndex + step;
    // Adding m_count makes the remainder non-negative: with 5 entries, Up from 0 gives -1, then 4,
    // and Down from 4 gives 0.
    if (wrap())
        next = (next % m_count + m_count) % m_count;
    else
        next = std::clamp(next, 0, m_count - 1);
    setCurrentIndex(next);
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
    // The walk starts at the carrier so that its own parent changes are watched, but the carrier
    // is not taken as its own tumbler.
    for (auto *i = zobject_cast<ZVireoItem>(m_carrier); i; i = i->parentItem()) {
        if (i != m_carrier)
            if (auto *t = zobject_cast<ZVireoTumbler>(i)) {
                found = t;
                break;
            }
        // These connections stay after a tumbler is found, so moving the delegate, or an item
        // between the two, repeats the search.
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
    // Runs even if the tumbler is the same, as a move inside it can change the displacement.
    update();
}

void ZVireoTumblerAttached::update()
{
    ZVireoTumbler *t = m_tumbler.data();
    const double d = t ? t->displacementOf(m_carrier) : 0;
    zvAssign(this, m_displacement, d, DisplacementChanged);
}
