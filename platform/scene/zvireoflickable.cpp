#include "zvireoflickable.h"

#include "zvireoanimation.h"
#include "zvireowindow.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// visibleArea

namespace {
using VA = ZVireoVisibleArea;
constexpr ZMetaMethodData kAreaMethods[] = {zvSignal("changed()")};
constexpr ZMetaPropertyData kAreaProperties[] = {
    zvProperty<&VA::xPosition>("xPosition", VA::Changed),
    zvProperty<&VA::yPosition>("yPosition", VA::Changed),
    zvProperty<&VA::widthRatio>("widthRatio", VA::Changed),
    zvProperty<&VA::heightRatio>("heightRatio", VA::Changed),
};
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVisibleArea, ZObject, kAnonymous, zvNone, kAreaMethods, kAreaProperties)

void ZVireoVisibleArea::set(double x, double y, double w, double h)
{
    if (zvSame(x, m_x) && zvSame(y, m_y) && zvSame(w, m_w) && zvSame(h, m_h))
        return;
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    zvNotify(this, Changed);
}

// ---------------------------------------------------------------------------
// Flickable

namespace {
using FL = ZVireoFlickable;
constexpr ZMetaMethodData kFlickMethods[] = {
    zvSignal("contentWidthChanged()"),       zvSignal("contentHeightChanged()"),
    zvSignal("contentXChanged()"),           zvSignal("contentYChanged()"),
    zvSignal("interactiveChanged()"),        zvSignal("boundsBehaviorChanged()"),
    zvSignal("flickableDirectionChanged()"), zvSignal("maximumFlickVelocityChanged()"),
    zvSignal("draggingChanged()"),           zvSignal("movingChanged()"),
    zvSignal("movementStarted()"),           zvSignal("movementEnded()"),
};
constexpr ZMetaPropertyData kFlickProperties[] = {
    zvConstant<&FL::contentItem>("contentItem", "ZVireoItem*"),
    zvProperty<&FL::contentWidth, &FL::setContentWidth>("contentWidth", FL::ContentWidthChanged),
    zvProperty<&FL::contentHeight, &FL::setContentHeight>("contentHeight", FL::ContentHeightChanged),
    zvProperty<&FL::contentX, &FL::setContentX>("contentX", FL::ContentXChanged),
    zvProperty<&FL::contentY, &FL::setContentY>("contentY", FL::ContentYChanged),
    zvProperty<&FL::interactive, &FL::setInteractive>("interactive", FL::InteractiveChanged),
    zvProperty<&FL::boundsBehavior, &FL::setBoundsBehavior>("boundsBehavior", FL::BoundsBehaviorChanged,
                                                            "BoundsBehavior"),
    zvProperty<&FL::flickableDirection, &FL::setFlickableDirection>("flickableDirection",
                                                                    FL::FlickableDirectionChanged,
                                                                    "FlickableDirection"),
    zvProperty<&FL::maximumFlickVelocity, &FL::setMaximumFlickVelocity>("maximumFlickVelocity",
                                                                        FL::MaximumFlickVelocityChanged),
    zvProperty<&FL::dragging>("dragging", FL::DraggingChanged),
    zvProperty<&FL::moving>("moving", FL::MovingChanged),
    zvConstant<&FL::visibleArea>("visibleArea", "ZVireoVisibleArea*"),
    zvProperty<&FL::flickableData, &FL::setFlickableData>("flickableData", -1),
};
const char *const kBoundsKeys[] = {"StopAtBounds", "DragOverBounds", "OvershootBounds", "DragAndOvershootBounds"};
const int kBoundsValues[] = {0, 1, 2, 3};
const char *const kDirectionKeys[] = {"AutoFlickDirection", "HorizontalFlick", "VerticalFlick",
                                      "HorizontalAndVerticalFlick", "AutoFlickIfNeeded"};
const int kDirectionValues[] = {0, 1, 2, 3, 4};
constexpr ZMetaEnumData kFlickEnums[] = {
    zvEnum("BoundsBehavior", kBoundsKeys, kBoundsValues),
    zvEnum("FlickableDirection", kDirectionKeys, kDirectionValues),
};
constexpr ZClassInfoData kFlickInfo[] = {{"ZML.Element", "Flickable"}, {"DefaultProperty", "flickableData"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoFlickable, ZVireoItem, kFlickInfo, kFlickEnums, kFlickMethods, kFlickProperties)

ZVireoFlickable::ZVireoFlickable(ZVireoItem *parent)
    : ZVireoItem(parent), m_contentItem(new ZVireoItem(this)), m_visibleArea(new ZVireoVisibleArea(this))
{
    m_contentItem->setObjectName("contentItem");
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(ZVireo::LeftButton);
}

ZVireoFlickable::~ZVireoFlickable()
{
    if (m_move) {
        auto run = std::move(m_move);
        run->stop();
    }
}

ZVariantList ZVireoFlickable::flickableData() const
{
    return m_contentItem->data();
}

void ZVireoFlickable::setFlickableData(const ZVariantList &objects)
{
    ZVariantList items, others;
    for (const ZVariant &v : objects) {
        if (zobject_cast<ZVireoItem>(v.toObject()))
            items.push_back(v);
        else
            others.push_back(v);
    }
    for (const ZVariant &v : items)
        m_contentItem->addData(v.toObject());
    for (const ZVariant &v : others)
        addData(v.toObject());
}

void ZVireoFlickable::setContentWidth(double w)
{
    if (zvAssign(this, m_contentWidth, w, ContentWidthChanged))
        updateVisibleArea();
}

void ZVireoFlickable::setContentHeight(double h)
{
    if (zvAssign(this, m_contentHeight, h, ContentHeightChanged))
        updateVisibleArea();
}

void ZVireoFlickable::setContentX(double x)
{
    if (!zvAssign(this, m_contentX, x, ContentXChanged))
        return;
    m_contentItem->setX(-x);
    updateVisibleArea();
}

void ZVireoFlickable::setContentY(double y)
{
    if (!zvAssign(this, m_contentY, y, ContentYChanged))
        return;
    m_contentItem->setY(-y);
    updateVisibleArea();
}

void ZVireoFlickable::setInteractive(bool on)
{
    if (zvAssign(this, m_interactive, on, InteractiveChanged) && !on && m_dragging)
        endDrag();
}

void ZVireoFlickable::setBoundsBehavior(BoundsBehavior b)
{
    zvAssign(this, m_bounds, b, BoundsBehaviorChanged);
}

void ZVireoFlickable::setFlickableDirection(FlickableDirection d)
{
    zvAssign(this, m_direction, d, FlickableDirectionChanged);
}

void ZVireoFlickable::setMaximumFlickVelocity(double v)
{
    zvAssign(this, m_maxVelocity, v, MaximumFlickVelocityChanged);
}

double ZVireoFlickable::effectiveContentWidth() const
{
    return m_contentWidth >= 0 ? m_contentWidth : width();
}

double ZVireoFlickable::effectiveContentHeight() const
{
    return m_contentHeight >= 0 ? m_contentHeight : height();
}

bool ZVireoFlickable::canMoveHorizontally() const
{
    switch (m_direction) {
    case HorizontalFlick:
    case HorizontalAndVerticalFlick: return true;
    case VerticalFlick: return false;
    case AutoFlickIfNeeded: return effectiveContentWidth() > width();
    case AutoFlickDirection: break;
    }
    return effectiveContentWidth() != width();
}

bool ZVireoFlickable::canMoveVertically() const
{
    switch (m_direction) {
    case VerticalFlick:
    case HorizontalAndVerticalFlick: return true;
    case HorizontalFlick: return false;
    case AutoFlickIfNeeded: return effectiveContentHeight() > height();
    case AutoFlickDirection: break;
    }
    return effectiveContentHeight() != height();
}

void ZVireoFlickable::updateVisibleArea()
{
    const double cw = effectiveContentWidth(), ch = effectiveContentHeight();
    const double wr = cw > 0 ? std::min(1.0, width() / cw) : 1.0;
    const double hr = ch > 0 ? std::min(1.0, height() / ch) : 1.0;
    m_visibleArea->set(cw > 0 ? m_contentX / cw : 0, ch > 0 ? m_contentY / ch : 0, wr, hr);
}

void ZVireoFlickable::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoItem::geometryChange(n, o);
    updateVisibleArea();
}

double ZVireoFlickable::boundX(double x) const
{
    if (m_bounds == DragOverBounds || m_bounds == DragAndOvershootBounds)
        return x;
    return std::clamp(x, 0.0, std::max(0.0, effectiveContentWidth() - width()));
}

double ZVireoFlickable::boundY(double y) const
{
    if (m_bounds == DragOverBounds || m_bounds == DragAndOvershootBounds)
        return y;
    return std::clamp(y, 0.0, std::max(0.0, effectiveContentHeight() - height()));
}

void ZVireoFlickable::moveContent(double x, double y, double duration)
{
    if (m_move) {
        auto run = std::move(m_move);
        run->stop();
    }
    if (!(duration > 0) || (zvSame(x, m_contentX) && zvSame(y, m_contentY))) {
        setContentX(x);
        setContentY(y);
        return;
    }
    const double x0 = m_contentX, y0 = m_contentY;
    ZPointer<ZObject> self(this);
    m_move = ZVireoAnimationRun::start(
        this,
        [self, x0, y0, x, y, duration](double t) {
            auto *f = static_cast<ZVireoFlickable *>(self.data());
            if (!f)
                return 0.0;
            const double p = std::min(1.0, t / duration);
            f->setContentX(p >= 1 ? x : x0 + (x - x0) * p);
            f->setContentY(p >= 1 ? y : y0 + (y - y0) * p);
            return p >= 1 ? duration : -1.0;
        },
        nullptr);
}

void ZVireoFlickable::pressAt(const ZVireoPoint &scene)
{
    m_pressed = true;
    m_pressScene = scene;
    if (m_move) {
        auto run = std::move(m_move);
        run->stop();
    }
    m_pressContentX = m_contentX;
    m_pressContentY = m_contentY;
}

bool ZVireoFlickable::dragTo(const ZVireoPoint &scene)
{
    if (!m_pressed || !m_interactive)
        return false;
    const double dx = scene.x - m_pressScene.x, dy = scene.y - m_pressScene.y;
    const bool h = canMoveHorizontally(), v = canMoveVertically();
    if (!m_dragging) {
        const double t = ZVireoWindow::dragThreshold();
        if (!((h && std::abs(dx) > t) || (v && std::abs(dy) > t)))
            return false;
        zvAssign(this, m_dragging, true, DraggingChanged);
        if (zvAssign(this, m_moving, true, MovingChanged))
            zvNotify(this, MovementStarted);
    }
    if (h)
        setContentX(boundX(m_pressContentX - dx));
    if (v)
        setContentY(boundY(m_pressContentY - dy));
    return true;
}

void ZVireoFlickable::endDrag()
{
    const bool was = m_dragging;
    m_pressed = false;
    if (!was)
        return;
    zvAssign(this, m_dragging, false, DraggingChanged);
    dragEnded(m_pressContentX - m_contentX, m_pressContentY - m_contentY);
    if (zvAssign(this, m_moving, false, MovingChanged))
        zvNotify(this, MovementEnded);
}

void ZVireoFlickable::dragEnded(double, double)
{
    // Back inside the bounds.
    const double x = std::clamp(m_contentX, 0.0, std::max(0.0, effectiveContentWidth() - width()));
    const double y = std::clamp(m_contentY, 0.0, std::max(0.0, effectiveContentHeight() - height()));
    moveContent(x, y, 250);
}

void ZVireoFlickable::mousePressEvent(ZVireoPointerEvent *e)
{
    if (!m_interactive) {
        e->accepted = false;
        return;
    }
    pressAt(e->scenePosition);
}

void ZVireoFlickable::mouseMoveEvent(ZVireoPointerEvent *e)
{
    dragTo(e->scenePosition);
}

void ZVireoFlickable::mouseReleaseEvent(ZVireoPointerEvent *)
{
    endDrag();
}

void ZVireoFlickable::mouseUngrabEvent()
{
    endDrag();
}

bool ZVireoFlickable::childMouseEventFilter(ZVireoItem *, int type, ZVireoPointerEvent *e)
{
    if (!m_interactive)
        return false;
    switch (type) {
    case PointerPress:
        pressAt(e->scenePosition);
        return false;
    case PointerMove:
        if (dragTo(e->scenePosition)) {
            if (!isPointerGrabber())
                grabPointer();
            return true;
        }
        return false;
    case PointerRelease:
        if (!m_dragging)
            m_pressed = false;
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// ListView

namespace {
using LV = ZVireoListView;
constexpr ZMetaMethodData kListMethods[] = {
    zvSignal("modelChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("countChanged()"),
    zvSignal("currentIndexChanged()"),
    zvSignal("currentItemChanged()"),
    zvSignal("highlightChanged()"),
    zvSignal("highlightItemChanged()"),
    zvSignal("highlightFollowsCurrentItemChanged()"),
    zvSignal("highlightMoveDurationChanged()"),
    zvSignal("highlightMoveVelocityChanged()"),
    zvSignal("highlightResizeDurationChanged()"),
    zvSignal("highlightResizeVelocityChanged()"),
    zvSignal("highlightRangeModeChanged()"),
    zvSignal("preferredHighlightBeginChanged()"),
    zvSignal("preferredHighlightEndChanged()"),
    zvSignal("orientationChanged()"),
    zvSignal("spacingChanged()"),
    zvSignal("snapModeChanged()"),
    zvMethod<&LV::itemAtIndex>("itemAtIndex(int)", "index", "ZVireoItem*"),
    zvMethod<&LV::positionViewAtIndex>("positionViewAtIndex(int,int)", "index,mode"),
};
constexpr ZMetaPropertyData kListProperties[] = {
    zvProperty<&LV::model, &LV::setModel>("model", LV::ModelChanged),
    zvProperty<&LV::delegate, &LV::setDelegate>("delegate", LV::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&LV::count>("count", LV::CountChanged),
    zvProperty<&LV::currentIndex, &LV::setCurrentIndex>("currentIndex", LV::CurrentIndexChanged),
    zvProperty<&LV::currentItem>("currentItem", LV::CurrentItemChanged, "ZVireoItem*"),
    zvProperty<&LV::highlight, &LV::setHighlight>("highlight", LV::HighlightChanged, "ZZmlComponent*"),
    zvProperty<&LV::highlightItem>("highlightItem", LV::HighlightItemChanged, "ZVireoItem*"),
    zvProperty<&LV::highlightFollowsCurrentItem, &LV::setHighlightFollowsCurrentItem>(
        "highlightFollowsCurrentItem", LV::HighlightFollowsCurrentItemChanged),
    zvProperty<&LV::highlightMoveDuration, &LV::setHighlightMoveDuration>("highlightMoveDuration",
                                                                          LV::HighlightMoveDurationChanged),
    zvProperty<&LV::highlightMoveVelocity, &LV::setHighlightMoveVelocity>("highlightMoveVelocity",
                                                                          LV::HighlightMoveVelocityChanged),
    zvProperty<&LV::highlightResizeDuration, &LV::setHighlightResizeDuration>("highlightResizeDuration",
                                                                              LV::HighlightResizeDurationChanged),
    zvProperty<&LV::highlightResizeVelocity, &LV::setHighlightResizeVelocity>("highlightResizeVelocity",
                                                                              LV::HighlightResizeVelocityChanged),
    zvProperty<&LV::highlightRangeMode, &LV::setHighlightRangeMode>("highlightRangeMode", LV::HighlightRangeModeChanged,
                                                                    "HighlightRangeMode"),
    zvProperty<&LV::preferredHighlightBegin, &LV::setPreferredHighlightBegin>("preferredHighlightBegin",
                                                                              LV::PreferredHighlightBeginChanged),
    zvProperty<&LV::preferredHighlightEnd, &LV::setPreferredHighlightEnd>("preferredHighlightEnd",
                                                                          LV::PreferredHighlightEndChanged),
    zvProperty<&LV::orientation, &LV::setOrientation>("orientation", LV::OrientationChanged, "Orientation"),
    zvProperty<&LV::spacing, &LV::setSpacing>("spacing", LV::SpacingChanged),
    zvProperty<&LV::snapMode, &LV::setSnapMode>("snapMode", LV::SnapModeChanged, "SnapMode"),
};
const char *const kOrientationKeys[] = {"Horizontal", "Vertical"};
const int kOrientationValues[] = {1, 2};
const char *const kSnapKeys[] = {"NoSnap", "SnapToItem", "SnapOneItem"};
const int kSnapValues[] = {0, 1, 2};
const char *const kRangeKeys[] = {"NoHighlightRange", "ApplyRange", "StrictlyEnforceRange"};
const int kRangeValues[] = {0, 1, 2};
const char *const kPositionKeys[] = {"Beginning", "Center", "End", "Visible", "Contain"};
const int kPositionValues[] = {0, 1, 2, 3, 4};
constexpr ZMetaEnumData kListEnums[] = {
    zvEnum("Orientation", kOrientationKeys, kOrientationValues),
    zvEnum("SnapMode", kSnapKeys, kSnapValues),
    zvEnum("HighlightRangeMode", kRangeKeys, kRangeValues),
    zvEnum("PositionMode", kPositionKeys, kPositionValues),
};
constexpr ZClassInfoData kListInfo[] = {{"ZML.Element", "ListView"}};

double moveTime(int duration, double velocity, double distance)
{
    if (duration >= 0)
        return duration;
    return velocity > 0 ? std::abs(distance) / velocity * 1000.0 : 0;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoListView, ZVireoFlickable, kListInfo, kListEnums, kListMethods, kListProperties)

ZVireoListView::ZVireoListView(ZVireoItem *parent) : ZVireoFlickable(parent), m_adaptor(this)
{
    m_adaptor.onChanged([this] { regenerate(); });
    // Moving the content brings other entries into view.
    auto moved = [this](ZVariant **) {
        if (m_virtual && !m_filling)
            layout();
    };
    zvConnect(this, ContentXChanged, this, moved);
    zvConnect(this, ContentYChanged, this, moved);
}

ZVireoListView::~ZVireoListView()
{
    for (Shown &e : m_items)
        for (auto &c : e.connections)
            ZObject::disconnect(c);
    if (m_highlightMove) {
        auto run = std::move(m_highlightMove);
        run->stop();
    }
}

void ZVireoListView::setModel(const ZVariant &m)
{
    if (m.typeId() == model().typeId() && m == model())
        return;
    m_adaptor.setModel(m);
    zvNotify(this, ModelChanged);
}

void ZVireoListView::setDelegate(ZZmlComponent *c)
{
    if (c == delegate())
        return;
    m_adaptor.setDelegate(c);
    zvNotify(this, DelegateChanged);
    regenerate();
}

ZVireoItem *ZVireoListView::itemAtIndex(int i) const
{
    const int k = i - m_first;
    return k >= 0 && k < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(k)].item.data() : nullptr;
}

ZVireoItem *ZVireoListView::currentItem() const
{
    return itemAtIndex(m_currentIndex);
}

void ZVireoListView::setCurrentIndex(int i)
{
    m_currentSet = true;
    setCurrentIndexInternal(i, true);
}

void ZVireoListView::setCurrentIndexInternal(int i, bool)
{
    if (!zvAssign(this, m_currentIndex, i, CurrentIndexChanged))
        return;
    zvNotify(this, CurrentItemChanged);
    if (isComponentComplete()) {
        updateHighlight(true);
        applyRange(true);
    }
}

ZZmlComponent *ZVireoListView::highlight() const
{
    return m_highlight.data();
}

void ZVireoListView::setHighlight(ZZmlComponent *c)
{
    if (c == m_highlight.data())
        return;
    m_highlight = c;
    if (ZVireoItem *h = m_highlightItem.data()) {
        m_highlightItem.clear();
        delete h;
    }
    zvNotify(this, HighlightChanged);
    if (isComponentComplete() && c) {
        ZVariantMap initial;
        initial["parent"] = ZVariant(static_cast<ZObject *>(contentItem()));
        if (auto *h = zobject_cast<ZVireoItem>(c->create(contentItem(), initial))) {
            m_highlightItem = h;
            h->setParentItem(contentItem());
        }
    }
    zvNotify(this, HighlightItemChanged);
    updateHighlight(false);
}

void ZVireoListView::setHighlightFollowsCurrentItem(bool on)
{
    zvAssign(this, m_follow, on, HighlightFollowsCurrentItemChanged);
}

void ZVireoListView::setHighlightMoveDuration(int ms)
{
    zvAssign(this, m_moveDuration, ms, HighlightMoveDurationChanged);
}

void ZVireoListView::setHighlightMoveVelocity(double v)
{
    zvAssign(this, m_moveVelocity, v, HighlightMoveVelocityChanged);
}

void ZVireoListView::setHighlightResizeDuration(int ms)
{
    zvAssign(this, m_resizeDuration, ms, HighlightResizeDurationChanged);
}

void ZVireoListView::setHighlightResizeVelocity(double v)
{
    zvAssign(this, m_resizeVelocity, v, HighlightResizeVelocityChanged);
}

void ZVireoListView::setHighlightRangeMode(HighlightRangeMode m)
{
    if (zvAssign(this, m_rangeMode, m, HighlightRangeModeChanged) && isComponentComplete())
        applyRange(false);
}

void ZVireoListView::setPreferredHighlightBegin(double v)
{
    if (zvAssign(this, m_rangeBegin, v, PreferredHighlightBeginChanged) && isComponentComplete())
        applyRange(false);
}

void ZVireoListView::setPreferredHighlightEnd(double v)
{
    if (zvAssign(this, m_rangeEnd, v, PreferredHighlightEndChanged) && isComponentComplete())
        applyRange(false);
}

void ZVireoListView::setOrientation(Orientation o)
{
    if (o != Horizontal && o != Vertical) {
        zmlWarning(this, "orientation: not an orientation: " + std::to_string(static_cast<int>(o)));
        return;
    }
    if (zvAssign(this, m_orientation, o, OrientationChanged))
        layout();
}

void ZVireoListView::setSpacing(double s)
{
    if (zvAssign(this, m_spacing, s, SpacingChanged))
        layout();
}

void ZVireoListView::setSnapMode(SnapMode m)
{
    zvAssign(this, m_snapMode, m, SnapModeChanged);
}

void ZVireoListView::componentComplete()
{
    ZVireoFlickable::componentComplete();
    if (ZZmlComponent *c = m_highlight.data(); c && !m_highlightItem.data()) {
        ZVariantMap initial;
        initial["parent"] = ZVariant(static_cast<ZObject *>(contentItem()));
        if (auto *h = zobject_cast<ZVireoItem>(c->create(contentItem(), initial))) {
            m_highlightItem = h;
            h->setParentItem(contentItem());
            zvNotify(this, HighlightItemChanged);
        }
    }
    regenerate();
}

ZVireoListView::Shown ZVireoListView::take(int index)
{
    Shown entry;
    auto *item = zobject_cast<ZVireoItem>(m_adaptor.instanceModel()->object(index, contentItem()));
    if (!item || item->isBeingDestroyed())
        return entry;
    entry.item = item;
    if (item->parentItem() != contentItem())
        item->setParentItem(contentItem());
    if (item->z() == 0)
        item->setZ(1);
    ZVireoListViewAttached::of(item)->setView(this);
    // A change of an item's length moves the ones after it; its breadth sets the
    // content's cross size.
    auto again = [this](ZVariant **) { layout(); };
    for (ZVireoItem::Signal s : {ZVireoItem::WidthChanged, ZVireoItem::HeightChanged, ZVireoItem::VisibleChanged})
        entry.connections.push_back(zvConnect(item, s, this, again));
    return entry;
}

void ZVireoListView::letGo(Shown &entry)
{
    for (auto &c : entry.connections)
        ZObject::disconnect(c);
    entry.connections.clear();
    ZVireoItem *item = entry.item.data();
    entry.item.clear();
    if (!item || item->isBeingDestroyed())
        return;
    // Items of a model that makes them go back to it (which may keep them for
    // reuse); items shown as they are leave the list.
    if (!m_virtual && item->parentItem() == contentItem())
        item->setParentItem(nullptr);
    m_adaptor.instanceModel()->release(item);
}

void ZVireoListView::regenerate()
{
    if (!isComponentComplete() || m_regenerating)
        return;
    m_regenerating = true;
    const int oldCount = count();
    ZVireoInstanceModel *model = m_adaptor.instanceModel();
    const int n = model->count();
    const bool wasVirtual = m_virtual;
    m_virtual = model->createsItems();
    auto old = std::move(m_items);
    m_items.clear();
    m_count = n;
    // The entries shown before are asked for again: a model that keeps its items
    // gives the same ones back (with new data where that changed).
    int from = 0, to = n;
    if (m_virtual && wasVirtual) {
        from = std::clamp(m_first, 0, std::max(0, n - 1));
        to = std::min(n, m_first + static_cast<int>(old.size()));
    } else if (m_virtual) {
        from = to = 0;
        m_firstPos = 0;
    }
    m_first = from;
    std::vector<ZVireoItem *> kept;
    for (int i = from; i < to; ++i) {
        m_items.push_back(take(i));
        if (ZVireoItem *item = m_items.back().item.data())
            kept.push_back(item);
    }
    for (Shown &e : old) {
        ZVireoItem *item = e.item.data();
        if (item && std::find(kept.begin(), kept.end(), item) != kept.end()) {
            for (auto &c : e.connections)
                ZObject::disconnect(c);
            continue;
        }
        letGo(e);
    }
    if (m_items.empty())
        m_firstPos = 0;
    layout();
    if (count() != oldCount)
        zvNotify(this, CountChanged);
    // The current index stays within the entries; a list that was never given one starts
    // at its first entry.
    int ci = m_currentIndex;
    if (ci >= n)
        ci = n - 1;
    if (!m_currentSet && ci < 0 && n > 0)
        ci = 0;
    if (ci != m_currentIndex)
        setCurrentIndexInternal(ci, false);
    else
        zvNotify(this, CurrentItemChanged);
    updateHighlight(false);
    applyRange(false);
    m_regenerating = false;
}

double ZVireoListView::itemPos(const ZVireoItem *item) const
{
    return m_orientation == Horizontal ? item->x() : item->y();
}

double ZVireoListView::itemSize(const ZVireoItem *item) const
{
    return m_orientation == Horizontal ? item->width() : item->height();
}

// Places the shown items one after the other from m_firstPos (hidden ones take no
// room); gives the end of the last one and the largest breadth.
double ZVireoListView::layoutShown(double *cross)
{
    double pos = m_firstPos;
    bool first = true;
    *cross = 0;
    for (Shown &e : m_items) {
        ZVireoItem *item = e.item.data();
        if (!item || !item->explicitVisible())
            continue;
        if (!first)
            pos += m_spacing;
        first = false;
        if (m_orientation == Horizontal) {
            item->setX(pos);
            item->setY(0);
            pos += item->width();
            *cross = std::max(*cross, item->height());
        } else {
            item->setX(0);
            item->setY(pos);
            pos += item->height();
            *cross = std::max(*cross, item->width());
        }
    }
    return pos;
}

// The length an entry takes with its spacing, on average over the shown ones (the
// estimate for the entries without an item).
double ZVireoListView::averageStride() const
{
    double sum = 0;
    int n = 0;
    for (const Shown &e : m_items)
        if (ZVireoItem *item = e.item.data(); item && item->explicitVisible()) {
            sum += itemSize(item) + m_spacing;
            ++n;
        }
    return n ? sum / n : m_stride;
}

void ZVireoListView::entryGeometry(int index, double *pos, double *size) const
{
    if (ZVireoItem *item = itemAtIndex(index)) {
        *pos = itemPos(item);
        *size = itemSize(item);
        return;
    }
    const double stride = m_stride;
    *size = std::max(0.0, stride - m_spacing);
    if (index < m_first || m_items.empty()) {
        *pos = m_items.empty() ? index * stride : m_firstPos - (m_first - index) * stride;
        return;
    }
    // After the shown ones: from the end of the last shown item.
    double end = m_firstPos;
    bool any = false;
    for (const Shown &e : m_items)
        if (ZVireoItem *item = e.item.data(); item && item->explicitVisible()) {
            end = itemPos(item) + itemSize(item);
            any = true;
        }
    const int last = m_first + static_cast<int>(m_items.size()) - 1;
    *pos = end + (any ? m_spacing : 0) + (index - last - 1) * stride;
}

void ZVireoListView::layout()
{
    if (!isComponentComplete()) {
        double cross = 0;
        layoutShown(&cross);
        return;
    }
    // Creating an item runs its bindings, which may change the view's size and so
    // call for another pass; those passes run here, one after the other (bounded).
    if (m_filling) {
        m_fillAgain = true;
        return;
    }
    m_filling = true;
    m_layingOut = true;
    for (int pass = 0; pass < 16; ++pass) {
        m_fillAgain = false;
        fillOnce();
        if (!m_fillAgain)
            break;
    }
    m_layingOut = false;
    m_filling = false;
    updateHighlight(false);
}

void ZVireoListView::fillOnce()
{
    const bool horizontal = m_orientation == Horizontal;
    const int n = m_count;
    double cross = 0;
    double end = layoutShown(&cross);
    if (m_virtual && n > 0) {
        const double view = horizontal ? width() : height();
        const double at = horizontal ? contentX() : contentY();
        const double cache = std::max(0.0, view) / 2;
        const double lo = at - cache, hi = at + std::max(0.0, view) + cache;
        auto last = [this] { return m_first + static_cast<int>(m_items.size()) - 1; };
        auto outside = [&] { return m_items.empty() || end < lo || m_firstPos > hi; };
        if (m_stride <= 0)
            m_stride = averageStride();
        if (outside()) {
            // Nothing shown is near the view (first fill, or a jump): start again at
            // the entry the estimate puts at the view's start.
            for (Shown &e : m_items)
                letGo(e);
            m_items.clear();
            m_first = m_stride > 0 ? std::clamp(static_cast<int>(std::floor(std::max(0.0, lo) / m_stride)), 0, n - 1) : 0;
            m_firstPos = m_first * m_stride;
            m_items.push_back(take(m_first));
            end = layoutShown(&cross);
            m_stride = averageStride();
        }
        // Let go of the items wholly outside, keeping at least one: they may serve
        // the entries that come into view next.
        while (m_items.size() > 1) {
            ZVireoItem *item = m_items.front().item.data();
            const double itemEnd = item && item->explicitVisible() ? itemPos(item) + itemSize(item) : m_firstPos;
            if (itemEnd >= lo)
                break;
            if (item && item->explicitVisible())
                m_firstPos = itemEnd + m_spacing;
            letGo(m_items.front());
            m_items.pop_front();
            ++m_first;
        }
        while (m_items.size() > 1) {
            ZVireoItem *item = m_items.back().item.data();
            if (item && item->explicitVisible() && itemPos(item) <= hi)
                break;
            letGo(m_items.back());
            m_items.pop_back();
        }
        end = layoutShown(&cross);
        // Grow at the end and at the start until the view and its cache are covered.
        // Items without length count a pixel each, so that a model of empty items
        // does not make all of them.
        const std::size_t most = static_cast<std::size_t>(std::max(64.0, hi - lo));
        auto full = [&] { return m_items.size() >= most; };
        while (last() < n - 1 && end < hi && !full()) {
            m_items.push_back(take(last() + 1));
            end = layoutShown(&cross);
        }
        while (m_first > 0 && m_firstPos > lo && !full()) {
            Shown e = take(m_first - 1);
            ZVireoItem *item = e.item.data();
            m_items.push_front(std::move(e));
            --m_first;
            if (item && item->explicitVisible())
                m_firstPos -= itemSize(item) + m_spacing;
            end = layoutShown(&cross);
        }
        end = layoutShown(&cross);
        m_stride = averageStride();
        // The first entry starts at 0: estimates that were off move everything, the
        // content position with it, so that nothing jumps on screen.
        if (m_first == 0 && m_firstPos != 0) {
            const double shift = m_firstPos;
            m_firstPos = 0;
            end = layoutShown(&cross);
            if (horizontal)
                setContentX(contentX() - shift);
            else
                setContentY(contentY() - shift);
        }
        end += std::max(0, n - 1 - last()) * m_stride;
    } else if (!m_virtual) {
        m_stride = averageStride();
    } else {
        end = 0;
    }
    if (horizontal) {
        setContentWidth(end);
        setContentHeight(cross);
    } else {
        setContentHeight(end);
        setContentWidth(cross);
    }
}

void ZVireoListView::positionViewAtIndex(int index, int mode)
{
    if (index < 0 || index >= count() || mode < Beginning || mode > Contain) {
        zmlWarning(this, "positionViewAtIndex: no entry " + std::to_string(index) + " or no mode " +
                             std::to_string(mode));
        return;
    }
    const bool horizontal = m_orientation == Horizontal;
    // Twice: the first move makes the entry's item, whose real size may differ from
    // the estimate.
    for (int round = 0; round < 2; ++round) {
        double pos = 0, size = 0;
        entryGeometry(index, &pos, &size);
        const double view = horizontal ? width() : height();
        const double content = horizontal ? effectiveContentWidth() : effectiveContentHeight();
        const double at = horizontal ? contentX() : contentY();
        double target = at;
        switch (mode) {
        case Beginning: target = pos; break;
        case Center: target = pos + size / 2 - view / 2; break;
        case End: target = pos + size - view; break;
        case Visible:
            if (pos + size <= at || pos >= at + view)
                target = pos + size <= at ? pos : pos + size - view;
            break;
        case Contain:
            if (pos < at)
                target = pos;
            else if (pos + size > at + view)
                target = pos + size - view;
            break;
        }
        target = std::clamp(target, 0.0, std::max(0.0, content - view));
        if (horizontal)
            moveContent(target, contentY(), 0);
        else
            moveContent(contentX(), target, 0);
    }
}

void ZVireoListView::updateHighlight(bool animate)
{
    ZVireoItem *h = m_highlightItem.data();
    ZVireoItem *cur = currentItem();
    if (!h || !m_follow || !cur)
        return;
    const double x1 = cur->x(), y1 = cur->y(), w1 = cur->width(), h1 = cur->height();
    if (m_highlightMove) {
        auto run = std::move(m_highlightMove);
        run->stop();
    }
    const double x0 = h->x(), y0 = h->y(), w0 = h->width(), h0 = h->height();
    const double dm = animate ? moveTime(m_moveDuration, m_moveVelocity, std::hypot(x1 - x0, y1 - y0)) : 0;
    const double dr =
        animate ? moveTime(m_resizeDuration, m_resizeVelocity, std::max(std::abs(w1 - w0), std::abs(h1 - h0))) : 0;
    if (!(dm > 0) && !(dr > 0)) {
        h->setPosition({x1, y1});
        h->setSize(w1, h1);
        return;
    }
    ZPointer<ZObject> hp(h);
    m_highlightMove = ZVireoAnimationRun::start(
        this,
        [hp, x0, y0, w0, h0, x1, y1, w1, h1, dm, dr](double t) {
            auto *item = static_cast<ZVireoItem *>(hp.data());
            if (!item)
                return 0.0;
            const double pm = dm > 0 ? std::min(1.0, t / dm) : 1.0, pr = dr > 0 ? std::min(1.0, t / dr) : 1.0;
            item->setPosition({x0 + (x1 - x0) * pm, y0 + (y1 - y0) * pm});
            item->setSize(w0 + (w1 - w0) * pr, h0 + (h1 - h0) * pr);
            return pm >= 1 && pr >= 1 ? std::max(dm, dr) : -1.0;
        },
        nullptr);
}

void ZVireoListView::applyRange(bool animate)
{
    if (m_rangeMode == NoHighlightRange || m_currentIndex < 0 || m_currentIndex >= count())
        return;
    if (!m_virtual && !currentItem())
        return;
    const bool horizontal = m_orientation == Horizontal;
    const double view = horizontal ? width() : height();
    const double content = horizontal ? effectiveContentWidth() : effectiveContentHeight();
    const double at = horizontal ? contentX() : contentY();
    double pos = 0, size = 0;
    entryGeometry(m_currentIndex, &pos, &size);
    double target = at;
    if (m_rangeMode == StrictlyEnforceRange) {
        target = pos - m_rangeBegin;
    } else {
        if (pos - at < m_rangeBegin)
            target = pos - m_rangeBegin;
        else if (pos + size - at > m_rangeEnd)
            target = pos + size - m_rangeEnd;
    }
    target = std::clamp(target, 0.0, std::max(0.0, content - view));
    const double d = animate ? moveTime(m_moveDuration, m_moveVelocity, target - at) : 0;
    if (horizontal)
        moveContent(target, contentY(), d);
    else
        moveContent(contentX(), target, d);
}

void ZVireoListView::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoFlickable::geometryChange(n, o);
    if (isComponentComplete() && (!zvSame(n.width, o.width) || !zvSame(n.height, o.height))) {
        // Only a list that makes its items needs to look again: more or fewer of
        // them are in view.
        if (m_virtual)
            layout();
        applyRange(false);
    }
}

void ZVireoListView::dragEnded(double dx, double dy)
{
    const bool horizontal = m_orientation == Horizontal;
    const double at = horizontal ? contentX() : contentY();
    const double moved = horizontal ? dx : dy;  // content position at the press minus now
    const double pressAt = at + moved;
    const double offset = m_rangeMode == StrictlyEnforceRange ? m_rangeBegin : 0;
    auto nearest = [&](double p) {
        int best = -1;
        double bestDist = 0;
        for (int i = m_first; i < m_first + shownCount(); ++i)
            if (ZVireoItem *item = itemAtIndex(i)) {
                const double d = std::abs(itemPos(item) - offset - p);
                if (best < 0 || d < bestDist) {
                    best = i;
                    bestDist = d;
                }
            }
        return best;
    };
    int target = -1;
    if (m_snapMode == SnapToItem) {
        target = nearest(at);
    } else if (m_snapMode == SnapOneItem) {
        target = nearest(pressAt);
        if (target >= 0 && std::abs(moved) > ZVireoWindow::dragThreshold())
            target = std::clamp(target + (moved < 0 ? 1 : -1), 0, count() - 1);
    }
    if (target < 0) {
        ZVireoFlickable::dragEnded(dx, dy);
        return;
    }
    const double view = horizontal ? width() : height();
    const double content = horizontal ? effectiveContentWidth() : effectiveContentHeight();
    const double to = std::clamp(itemPos(itemAtIndex(target)) - offset, 0.0, std::max(0.0, content - view));
    const double d = moveTime(m_moveDuration, m_moveVelocity, to - at);
    if (horizontal)
        moveContent(to, contentY(), d);
    else
        moveContent(contentX(), to, d);
    if (m_rangeMode == StrictlyEnforceRange)
        setCurrentIndexInternal(target, false);
}

// ---------------------------------------------------------------------------
// The attached ListView object

namespace {
using LA = ZVireoListViewAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {zvSignal("viewChanged()")};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&LA::view>("view", LA::ViewChanged, "ZVireoListView*"),
};
}  // namespace

ZVIREO_META_OBJECT(ZVireoListViewAttached, ZObject, kAnonymous, zvNone, kAttachedMethods, kAttachedProperties)

ZVireoListViewAttached::ZVireoListViewAttached(ZObject *carrier) : ZObject(carrier)
{
    // A delegate being created already sits under the view's content item.
    for (ZObject *o = carrier ? carrier->parent() : nullptr; o; o = o->parent())
        if (auto *v = zobject_cast<ZVireoListView>(o)) {
            m_view = v;
            break;
        }
}

ZObject *ZVireoListViewAttached::create(ZObject *carrier)
{
    return new ZVireoListViewAttached(carrier);
}

ZVireoListViewAttached *ZVireoListViewAttached::of(ZObject *carrier, bool create)
{
    return static_cast<ZVireoListViewAttached *>(ZObject::attachedObject(
        carrier, &ZVireoListViewAttached::staticMetaObject, &ZVireoListViewAttached::create, create));
}

void ZVireoListViewAttached::setView(ZVireoListView *v)
{
    if (m_view.data() == v)
        return;
    m_view = v;
    zvNotify(this, ViewChanged);
}

// ---------------------------------------------------------------------------
// Path

namespace {
using PL = ZVireoPathLine;
constexpr ZMetaMethodData kLineMethods[] = {zvSignal("xChanged()"), zvSignal("yChanged()")};
constexpr ZMetaPropertyData kLineProperties[] = {
    zvProperty<&PL::x, &PL::setX>("x", PL::XChanged),
    zvProperty<&PL::y, &PL::setY>("y", PL::YChanged),
};
constexpr ZClassInfoData kLineInfo[] = {{"ZML.Element", "PathLine"}};

using PT = ZVireoPath;
constexpr ZMetaMethodData kPathMethods[] = {
    zvSignal("startXChanged()"),
    zvSignal("startYChanged()"),
    zvSignal("pathElementsChanged()"),
    zvSignal("changed()"),
    zvMethod<&PT::pointAtPercent>("pointAtPercent(double)", "t", "ZVariant"),
};
constexpr ZMetaPropertyData kPathProperties[] = {
    zvProperty<&PT::startX, &PT::setStartX>("startX", PT::StartXChanged),
    zvProperty<&PT::startY, &PT::setStartY>("startY", PT::StartYChanged),
    zvProperty<&PT::pathElements, &PT::setPathElements>("pathElements", PT::PathElementsChanged),
};
constexpr ZClassInfoData kPathInfo[] = {{"ZML.Element", "Path"}, {"DefaultProperty", "pathElements"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPathLine, ZObject, kLineInfo, zvNone, kLineMethods, kLineProperties)
ZVIREO_META_OBJECT(ZVireoPath, ZObject, kPathInfo, zvNone, kPathMethods, kPathProperties)

void ZVireoPathLine::setX(double v)
{
    zvAssign(this, m_x, v, XChanged);
}

void ZVireoPathLine::setY(double v)
{
    zvAssign(this, m_y, v, YChanged);
}

void ZVireoPath::setStartX(double v)
{
    if (zvAssign(this, m_startX, v, StartXChanged))
        zvNotify(this, Changed);
}

void ZVireoPath::setStartY(double v)
{
    if (zvAssign(this, m_startY, v, StartYChanged))
        zvNotify(this, Changed);
}

ZVariantList ZVireoPath::pathElements() const
{
    ZVariantList out;
    for (const auto &p : m_elements)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

void ZVireoPath::setPathElements(const ZVariantList &list)
{
    std::vector<ZPointer<ZObject>> next;
    for (const ZVariant &v : list) {
        auto *line = zobject_cast<ZVireoPathLine>(v.toObject());
        if (!line) {
            zmlWarning(this, "pathElements: only PathLine elements are supported; elements left unchanged");
            return;
        }
        next.emplace_back(line);
    }
    m_elements = std::move(next);
    for (const auto &p : m_elements) {
        auto changed = [this](ZVariant **) { zvNotify(this, Changed); };
        zvConnect(p.data(), ZVireoPathLine::XChanged, this, changed);
        zvConnect(p.data(), ZVireoPathLine::YChanged, this, changed);
    }
    zvNotify(this, PathElementsChanged);
    zvNotify(this, Changed);
}

std::vector<ZVireoPoint> ZVireoPath::points() const
{
    std::vector<ZVireoPoint> pts{{m_startX, m_startY}};
    for (const auto &p : m_elements)
        if (auto *line = zobject_cast<ZVireoPathLine>(p.data()))
            pts.push_back({line->x(), line->y()});
    return pts;
}

double ZVireoPath::length() const
{
    const std::vector<ZVireoPoint> pts = points();
    double l = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        l += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    return l;
}

ZVireoPoint ZVireoPath::pointAt(double fraction) const
{
    const std::vector<ZVireoPoint> pts = points();
    const double total = length();
    if (pts.size() < 2 || !(total > 0))
        return pts.front();
    double want = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0) * total;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double seg = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
        if (want <= seg || i + 1 == pts.size()) {
            const double f = seg > 0 ? std::min(1.0, want / seg) : 0;
            return {pts[i - 1].x + (pts[i].x - pts[i - 1].x) * f, pts[i - 1].y + (pts[i].y - pts[i - 1].y) * f};
        }
        want -= seg;
    }
    return pts.back();
}

ZVariant ZVireoPath::pointAtPercent(double fraction) const
{
    const ZVireoPoint p = pointAt(fraction);
    ZVariantMap m;
    m["x"] = p.x;
    m["y"] = p.y;
    return m;
}
