/*
 * Keeps one handle instance between each two visible items, places both in a single pass along the
 * split direction, and turns drags on the view into stored sizes. Changes to the items or their
 * visibility go through rebuildHandles(), which matches the handle count, renews the watches and
 * requests a layout with polish(). relayout() then reads m_dragged before falling back to implicit
 * sizes. Mouse and hover events are handled by the view, which finds the handle by position and
 * reports the state through that handle's attached object.
 */
#include "zvireosplitview.h"

#include "zvireotemplateshelpers.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>

namespace {
using SH = ZVireoSplitHandleAttached;
// The signals stand in the order of the class's Signal enum, whose values the property entries
// name as their change signals.
constexpr ZMetaMethodData kHandleMethods[] = {zvSignal("hoveredChanged()"), zvSignal("pressedChanged()")};
constexpr ZMetaPropertyData kHandleProperties[] = {
    zvProperty<&SH::isHovered>("hovered", SH::HoveredChanged),
    zvProperty<&SH::isPressed>("pressed", SH::PressedChanged),
};
constexpr ZClassInfoData kHandleInfo[] = {{"ZML.Element", "anonymous"}};

using SP = ZVireoSplitView;
constexpr ZMetaMethodData kSplitMethods[] = {zvSignal("orientationChanged()"), zvSignal("handleChanged()"),
                                             zvSignal("resizingChanged()")};
// `resizing` has no setter: it is derived from m_dragIndex, so only a drag changes it.
constexpr ZMetaPropertyData kSplitProperties[] = {
    zvProperty<&SP::orientation, &SP::setOrientation>("orientation", SP::OrientationChanged),
    zvProperty<&SP::handle, &SP::setHandle>("handle", SP::HandleChanged, "ZZmlComponent*"),
    zvProperty<&SP::isResizing>("resizing", SP::ResizingChanged),
};
constexpr ZClassInfoData kSplitInfo[] = {{"ZML.Element", "SplitView"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoSplitHandleAttached, ZObject, kHandleInfo, zvNone, kHandleMethods, kHandleProperties)
ZVIREO_META_OBJECT(ZVireoSplitView, ZVireoContainer, kSplitInfo, zvNone, kSplitMethods, kSplitProperties)

// ---------------------------------------------------------------------------

ZVireoSplitHandleAttached::ZVireoSplitHandleAttached(ZObject *carrier) : ZObject(carrier) {}

ZObject *ZVireoSplitHandleAttached::create(ZObject *carrier)
{
    return new ZVireoSplitHandleAttached(carrier);
}

// Returns null for a null handle. The view passes `create` as true, so a handle whose document
// never mentions the attached type can still carry the state.
ZVireoSplitHandleAttached *ZVireoSplitHandleAttached::of(ZObject *handle, bool create)
{
    if (!handle)
        return nullptr;
    return static_cast<ZVireoSplitHandleAttached *>(
        ZObject::attachedObject(handle, &staticMetaObject, &ZVireoSplitHandleAttached::create, create));
}

void ZVireoSplitHandleAttached::setHovered(bool on)
{
    zvAssign(this, m_hovered, on, HoveredChanged);
}

void ZVireoSplitHandleAttached::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

// ---------------------------------------------------------------------------

ZVireoSplitView::ZVireoSplitView(ZVireoItem *parent) : ZVireoContainer(parent)
{
    // The view takes the presses itself and looks up the handle under them with handleAt(), so a
    // handle component needs no mouse handling of its own.
    setAcceptedMouseButtons(ZVireo::LeftButton);
    setFiltersChildMouseEvents(false);
}

ZVireoSplitView::~ZVireoSplitView()
{
    // The watch callbacks capture `this`, so they are cut before the members they use go away.
    zvDisconnectAll(m_connections);
}

bool ZVireoSplitView::setOrientation(int o)
{
    if (o != 1 && o != 2)
        return zvRefuse(this, "orientation", o, "Zu.Horizontal 1, Zu.Vertical 2");
    if (m_orientation == o)
        return true;
    m_orientation = o;
    // Dragged sizes are lengths along the old direction and mean nothing along the new one.
    m_dragged.clear();
    // The placements keep what the view wrote, so that the next layout places the items
    // and handles again along the new direction (forgotten, the geometry the view had
    // written would pass for the items' own and stay).
    zvNotify(this, OrientationChanged);
    updateImplicitContentSize();
    polish();
    return true;
}

ZZmlComponent *ZVireoSplitView::handle() const
{
    return m_handleComponent.data();
}

void ZVireoSplitView::setHandle(ZZmlComponent *c)
{
    if (m_handleComponent.data() == c)
        return;
    m_handleComponent = c;
    // Existing instances came from the old component, so all are dropped and rebuildHandles()
    // makes new ones. With a null component none are made, and relayout() sets the items edge to
    // edge.
    for (auto &h : m_handles)
        delete h.data();
    m_handles.clear();
    rebuildHandles();
    zvNotify(this, HandleChanged);
}

// Skips instances destroyed elsewhere, whose pointers have become null, so an index into this
// result can differ from one into m_handles.
std::vector<ZVireoItem *> ZVireoSplitView::handles() const
{
    std::vector<ZVireoItem *> out;
    for (const auto &h : m_handles)
        if (ZVireoItem *i = h.data())
            out.push_back(i);
    return out;
}

// Handles are parented to the content item beside the real items, so they are told apart by a look
// through m_handles.
bool ZVireoSplitView::isContent(ZVireoItem *item) const
{
    for (const auto &h : m_handles)
        if (h.data() == item)
            return false;
    return true;
}

// Goes by the item's explicitVisible() flag, while handleAt() asks a handle for isVisible().
std::vector<ZVireoItem *> ZVireoSplitView::visibleItems() const
{
    std::vector<ZVireoItem *> out;
    for (ZVireoItem *i : items())
        if (i->explicitVisible())
            out.push_back(i);
    return out;
}

void ZVireoSplitView::rebuildHandles()
{
    // Calls that arrive while handles are being deleted or made return at once, so that the loops
    // below never run nested over the same m_handles.
    if (m_building)
        return;
    m_building = true;
    // The test for empty matters because the size is unsigned: 0 - 1 would wrap to a huge count.
    // Three visible items want 2 handles, one or none want 0.
    const std::size_t wanted = visibleItems().empty() ? 0 : visibleItems().size() - 1;
    // Null entries must go first, or they would count as handles and leave a gap without one.
    std::erase_if(m_handles, [](const ZPointer<ZVireoItem> &h) { return !h.data(); });
    // Surplus handles are taken from the end, so the remaining ones keep their index and their
    // place between items.
    while (m_handles.size() > wanted) {
        delete m_handles.back().data();
        m_handles.pop_back();
    }
    ZZmlComponent *c = m_handleComponent.data();
    while (c && m_handles.size() < wanted) {
        ZObject *o = c->create(this);
        auto *item = zobject_cast<ZVireoItem>(o);
        if (!item) {
            if (o)
                zmlWarning(this, "SplitView: the handle component must make an item");
            delete o;
            // Leaves only the loop: the steps after it must still run, to reset m_building and to
            // watch and lay out what there is.
            break;
        }
        ZVireoSplitHandleAttached::of(item, true);
        item->setParentItem(contentItem() ? contentItem() : this);
        m_handles.emplace_back(item);
    }
    m_building = false;
    rewatch();
    updateImplicitContentSize();
    polish();
}

// Drops every watch and makes them anew for the current items and handles, so no item is watched
// twice. Hidden items are watched too, since their becoming visible calls for another handle.
void ZVireoSplitView::rewatch()
{
    zvDisconnectAll(m_connections);
    auto update = [this] {
        updateImplicitContentSize();
        polish();
    };
    for (ZVireoItem *i : items()) {
        m_connections.push_back(zvWatch(i, ZVireoItem::ImplicitWidthChanged, this, update));
        m_connections.push_back(zvWatch(i, ZVireoItem::ImplicitHeightChanged, this, update));
        m_connections.push_back(zvWatch(i, ZVireoItem::VisibleChanged, this, [this] { rebuildHandles(); }));
    }
    for (ZVireoItem *h : handles()) {
        m_connections.push_back(zvWatch(h, ZVireoItem::ImplicitWidthChanged, this, update));
        m_connections.push_back(zvWatch(h, ZVireoItem::ImplicitHeightChanged, this, update));
    }
}

void ZVireoSplitView::itemAdded(int index, ZVireoItem *item)
{
    ZVireoContainer::itemAdded(index, item);
    rebuildHandles();
}

void ZVireoSplitView::itemRemoved(int index, ZVireoItem *item)
{
    ZVireoContainer::itemRemoved(index, item);
    // The map is keyed by address, so an entry left behind could be applied to a later item at the
    // same address. Hiding an item does not come here, so it keeps its dragged size for when it is
    // shown again.
    m_dragged.erase(item);
    rebuildHandles();
}

void ZVireoSplitView::itemMoved(int from, int to, ZVireoItem *item)
{
    ZVireoContainer::itemMoved(from, to, item);
    // A move leaves the number of visible items, and so of handles, unchanged; only the places
    // need computing again.
    polish();
}

// Gives the implicit width when the split is horizontal and `along` is true, or when it is
// vertical and `along` is false; otherwise the height.
double ZVireoSplitView::extent(const ZVireoItem *item, bool along) const
{
    const bool horizontal = m_orientation == 1;
    return (horizontal == along) ? item->implicitWidth() : item->implicitHeight();
}

// Dragged sizes do not count here. For a horizontal split with items of 100 × 40 and 50 × 60 and a
// handle 6 wide, the result is 156 × 60.
void ZVireoSplitView::updateImplicitContentSize()
{
    double alongSum = 0, across = 0;
    for (ZVireoItem *i : visibleItems()) {
        alongSum += extent(i, true);
        across = std::max(across, extent(i, false));
    }
    // Handles count along the split direction only: across it they take the view's size.
    for (ZVireoItem *h : handles())
        alongSum += extent(h, true);
    if (m_orientation == 1)
        setImplicitContentSize(alongSum, across);
    else
        setImplicitContentSize(across, alongSum);
    updateContentSize();
}

void ZVireoSplitView::relayout()
{
    ZVireoContainer::relayout();
    const bool horizontal = m_orientation == 1;
    ZVireoRect r = contentRect();
    // Children of the content item are placed in its own coordinates, which start at 0; without
    // one the items lie in the view, where the content rectangle applies.
    if (contentItem())
        r = {0, 0, contentItem()->width(), contentItem()->height()};
    const auto visible = visibleItems();
    const auto hs = handles();
    // Finds the item's placement record or adds one, clearing records of destroyed items on the
    // way. The returned reference holds only until the next call, which may erase or reallocate,
    // so `p` is used up before `hp` is fetched.
    auto placement = [this](ZVireoItem *item) -> ZVireoPlacement & {
        for (Placed &p : m_placed)
            if (p.item.data() == item)
                return p.placement;
        std::erase_if(m_placed, [](const Placed &p) { return !p.item.data(); });
        m_placed.push_back({item, ZVireoPlacement()});
        return m_placed.back().placement;
    };
    const double total = horizontal ? r.width : r.height;
    double pos = horizontal ? r.x : r.y;
    const double end = pos + total;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        ZVireoItem *item = visible[i];
        const bool last = i + 1 == visible.size();
        double size;
        // The last item ignores m_dragged and fills the rest, never below 0. In a width of 300,
        // with a first item of 100 and a handle of 6, it gets 194.
        if (last)
            size = std::max(0.0, end - pos);
        else {
            auto it = m_dragged.find(item);
            size = it != m_dragged.end() ? it->second : extent(item, true);
        }
        ZVireoPlacement &p = placement(item);
        if (horizontal) {
            p.place(item, {pos, r.y, size, r.height});
        } else {
            p.place(item, {r.x, pos, r.width, size});
        }
        // Advances by the actual size, not the computed one, because an item that sets its own
        // width or height keeps it and the next must start after it.
        pos += horizontal ? item->width() : item->height();
        if (!last && i < hs.size()) {
            ZVireoItem *h = hs[i];
            const double hsize = extent(h, true);
            ZVireoPlacement &hp = placement(h);
            if (horizontal)
                hp.place(h, {pos, r.y, hsize, r.height});
            else
                hp.place(h, {r.x, pos, r.width, hsize});
            pos += horizontal ? h->width() : h->height();
        }
    }
}

// Returns the first handle, in view order, that contains the point given in view coordinates, or
// -1. The handle's own contains() decides the hit.
int ZVireoSplitView::handleAt(const ZVireoPoint &p) const
{
    const auto hs = handles();
    for (std::size_t i = 0; i < hs.size(); ++i)
        if (hs[i]->isVisible() && hs[i]->contains(hs[i]->mapFromItem(this, p)))
            return static_cast<int>(i);
    return -1;
}

void ZVireoSplitView::setHoveredHandle(int index)
{
    if (m_hovered == index)
        return;
    const auto hs = handles();
    // The stored index may outlast its handle, so it is checked against the current handles before
    // use.
    if (m_hovered >= 0 && m_hovered < static_cast<int>(hs.size()))
        ZVireoSplitHandleAttached::of(hs[static_cast<std::size_t>(m_hovered)], true)->setHovered(false);
    m_hovered = index;
    if (index >= 0 && index < static_cast<int>(hs.size()))
        ZVireoSplitHandleAttached::of(hs[static_cast<std::size_t>(index)], true)->setHovered(true);
}

void ZVireoSplitView::hoverEnterEvent(ZVireoPointerEvent *event)
{
    ZVireoContainer::hoverEnterEvent(event);
    setHoveredHandle(handleAt(event->position));
}

void ZVireoSplitView::hoverMoveEvent(ZVireoPointerEvent *event)
{
    ZVireoContainer::hoverMoveEvent(event);
    setHoveredHandle(handleAt(event->position));
}

void ZVireoSplitView::hoverLeaveEvent(ZVireoPointerEvent *event)
{
    ZVireoContainer::hoverLeaveEvent(event);
    setHoveredHandle(-1);
}

void ZVireoSplitView::mousePressEvent(ZVireoPointerEvent *event)
{
    const int i = handleAt(event->position);
    const auto visible = visibleItems();
    // A drag needs a visible item on both sides of the handle; any other press is declined.
    if (i < 0 || i + 1 >= static_cast<int>(visible.size()) + 0 || i >= static_cast<int>(handles().size())) {
        event->accepted = false;
        return;
    }
    const bool horizontal = m_orientation == 1;
    ZVireoItem *before = visible[static_cast<std::size_t>(i)];
    ZVireoItem *after = visible[static_cast<std::size_t>(i) + 1];
    m_dragIndex = i;
    m_dragStart = horizontal ? event->position.x : event->position.y;
    m_dragStartSize = horizontal ? before->width() : before->height();
    // The two neighbours' lengths together bound the drag, with the handle left out. Items of 100
    // and 194 give a limit of 294.
    m_dragLimit = m_dragStartSize + (horizontal ? after->width() : after->height());
    ZVireoSplitHandleAttached::of(handles()[static_cast<std::size_t>(i)], true)->setPressed(true);
    zvNotify(this, ResizingChanged);
}

void ZVireoSplitView::mouseMoveEvent(ZVireoPointerEvent *event)
{
    if (m_dragIndex < 0)
        return;
    const auto visible = visibleItems();
    if (m_dragIndex >= static_cast<int>(visible.size()))
        return;
    const bool horizontal = m_orientation == 1;
    const double now = horizontal ? event->position.x : event->position.y;
    // Measured from the press, not from the previous move, so rounding or clamping does not build
    // up. Pressed at 103 with a size of 100, a pointer at 143 gives 140. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires.
    const double size = std::clamp(m_dragStartSize + now - m_dragStart, 0.0, std::max(0.0, m_dragLimit));
    m_dragged[visible[static_cast<std::size_t>(m_dragIndex)]] = size;
    // Lays out directly instead of through polish(), so the sizes are current when the event
    // returns.
    relayout();
}

void ZVireoSplitView::endDrag()
{
    // Makes a second call harmless, as when an ungrab follows a release.
    if (m_dragIndex < 0)
        return;
    const auto hs = handles();
    if (m_dragIndex < static_cast<int>(hs.size()))
        ZVireoSplitHandleAttached::of(hs[static_cast<std::size_t>(m_dragIndex)], true)->setPressed(false);
    // Reset before the signal, so that listeners already read isResizing() as false.
    m_dragIndex = -1;
    zvNotify(this, ResizingChanged);
}

void ZVireoSplitView::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    // Applies the release position as a last move, which must come before endDrag() clears the
    // index.
    mouseMoveEvent(event);
    endDrag();
}

void ZVireoSplitView::mouseUngrabEvent()
{
    endDrag();
}
