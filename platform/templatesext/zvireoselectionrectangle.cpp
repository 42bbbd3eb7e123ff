/*
 * Keeps an item laid over the selected cells of a table view and lets handles at two of its
 * corners change that selection. Signals from the table run update(), which takes the selection's
 * bounds, moves and sizes the item to match and puts the handles back on the corners. A press on a
 * handle is caught by the child event filter, which fixes the opposite corner as an anchor and
 * grabs the pointer. Moves then only ask the table for a new range; the item's own geometry
 * follows through the table's signals. An attached object on each handle tells it its rectangle
 * and whether it is being dragged.
 */
#include "zvireoselectionrectangle.h"

#include "zvireotableview.h"

#include <zglobal.h>

#include <algorithm>

namespace {
using SA = ZVireoSelectionRectangleAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {zvSignal("controlChanged()"), zvSignal("draggingChanged()")};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&SA::control>("control", SA::ControlChanged, "ZVireoSelectionRectangle*"),
    zvProperty<&SA::dragging>("dragging", SA::DraggingChanged),
};
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using SR = ZVireoSelectionRectangle;
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("targetChanged()"), zvSignal("topLeftHandleChanged()"), zvSignal("bottomRightHandleChanged()"),
    zvSignal("activeChanged()"), zvSignal("draggingChanged()"),      zvSignal("selectionModeChanged()"),
};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&SR::target, &SR::setTarget>("target", SR::TargetChanged, "ZVireoTableView*"),
    zvProperty<&SR::topLeftHandle, &SR::setTopLeftHandle>("topLeftHandle", SR::TopLeftHandleChanged, "ZZmlComponent*"),
    zvProperty<&SR::bottomRightHandle, &SR::setBottomRightHandle>("bottomRightHandle", SR::BottomRightHandleChanged,
                                                                  "ZZmlComponent*"),
    zvProperty<&SR::isActive>("active", SR::ActiveChanged),
    zvProperty<&SR::isDragging>("dragging", SR::DraggingChanged),
    zvProperty<&SR::selectionMode, &SR::setSelectionMode>("selectionMode", SR::SelectionModeChanged,
                                                          "SelectionMode"),
};
// Names and numbers pair up by position, so "PressAndHold" is 1. setSelectionMode() accepts the
// range Drag to Auto, so a mode added outside it would be refused.
const char *const kModeKeys[] = {"Drag", "PressAndHold", "Auto"};
const int kModeValues[] = {0, 1, 2};
constexpr ZMetaEnumData kEnums[] = {zvEnum("SelectionMode", kModeKeys, kModeValues)};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "SelectionRectangle"}};
}  // namespace

namespace {
// The rectangle creating a handle: the handle's attached object, made by its first
// binding, knows it from the start.
ZVireoSelectionRectangle *g_creating = nullptr;
}  // namespace

ZVIREO_META_OBJECT(ZVireoSelectionRectangleAttached, ZObject, kAnonymous, zvNone, kAttachedMethods,
                   kAttachedProperties)
ZVIREO_META_OBJECT(ZVireoSelectionRectangle, ZVireoControl, kInfo, kEnums, kMethods, kProperties)

ZVireoSelectionRectangleAttached::ZVireoSelectionRectangleAttached(ZObject *carrier) : ZObject(carrier) {}

ZObject *ZVireoSelectionRectangleAttached::create(ZObject *carrier)
{
    auto *a = new ZVireoSelectionRectangleAttached(carrier);
    // Set directly, without a signal, as the object is still being made. g_creating is null unless
    // createHandle() is running, so an object made at another time starts without a control.
    a->m_control = g_creating;
    return a;
}

ZVireoSelectionRectangleAttached *ZVireoSelectionRectangleAttached::of(ZObject *carrier, bool create)
{
    return static_cast<ZVireoSelectionRectangleAttached *>(ZObject::attachedObject(
        carrier, &ZVireoSelectionRectangleAttached::staticMetaObject, &ZVireoSelectionRectangleAttached::create,
        create));
}

ZVireoSelectionRectangle *ZVireoSelectionRectangleAttached::control() const
{
    return zobject_cast<ZVireoSelectionRectangle>(m_control.data());
}

void ZVireoSelectionRectangleAttached::setControl(ZVireoSelectionRectangle *c)
{
    // Also the way out when createHandle() passes the rectangle that create() has already stored.
    if (c == control())
        return;
    m_control = c;
    zvNotify(this, ControlChanged);
}

void ZVireoSelectionRectangleAttached::setDragging(bool on)
{
    zvAssign(this, m_dragging, on, DraggingChanged);
}

ZVireoSelectionRectangle::ZVireoSelectionRectangle(ZVireoItem *parent) : ZVireoControl(parent)
{
    setFiltersChildMouseEvents(true);
}

ZVireoSelectionRectangle::~ZVireoSelectionRectangle()
{
    // The slots capture this and call update(), so they are cut before the members are gone.
    for (auto &c : m_targetConnections)
        ZObject::disconnect(c);
}

ZVireoTableView *ZVireoSelectionRectangle::target() const
{
    return zobject_cast<ZVireoTableView>(m_target.data());
}

void ZVireoSelectionRectangle::setTarget(ZVireoTableView *t)
{
    if (t == target())
        return;
    // Otherwise changes in the former table would keep calling update().
    for (auto &c : m_targetConnections)
        ZObject::disconnect(c);
    m_targetConnections.clear();
    m_target = t;
    if (t) {
        auto again = [this](ZVariant **) { update(); };
        m_targetConnections.push_back(zvConnect(t, ZVireoTableView::SelectionChanged, this, again));
        m_targetConnections.push_back(zvConnect(t, ZVireoTableView::LayoutChanged, this, again));
        // Scrolling moves the cells without changing the selection, so the content position has to
        // be followed too.
        m_targetConnections.push_back(zvConnect(t, ZVireoFlickable::ContentXChanged, this, again));
        m_targetConnections.push_back(zvConnect(t, ZVireoFlickable::ContentYChanged, this, again));
    }
    zvNotify(this, TargetChanged);
    update();
}

void ZVireoSelectionRectangle::setTopLeftHandle(ZZmlComponent *c)
{
    if (c == m_topLeft.data())
        return;
    m_topLeft = c;
    if (ZVireoItem *old = m_topLeftItem.data()) {
        // Cleared before the delete so that nothing run by the destruction finds the dying item
        // here. createHandles() also fills a corner only when its pointer is empty.
        m_topLeftItem.clear();
        delete old;
    }
    zvNotify(this, TopLeftHandleChanged);
    createHandles();
}

void ZVireoSelectionRectangle::setBottomRightHandle(ZZmlComponent *c)
{
    if (c == m_bottomRight.data())
        return;
    m_bottomRight = c;
    if (ZVireoItem *old = m_bottomRightItem.data()) {
        m_bottomRightItem.clear();
        delete old;
    }
    zvNotify(this, BottomRightHandleChanged);
    createHandles();
}

bool ZVireoSelectionRectangle::setSelectionMode(SelectionMode m)
{
    if (m < Drag || m > Auto) {
        zmlWarning(this, "selectionMode: not a selection mode: " + std::to_string(static_cast<int>(m)));
        return false;
    }
    zvAssign(this, m_mode, m, SelectionModeChanged);
    return true;
}

ZVireoItem *ZVireoSelectionRectangle::createHandle(ZZmlComponent *c)
{
    // Null leaves the corner empty, and a later createHandles() tries it again.
    if (!c || !c->isReady())
        return nullptr;
    ZVariantMap initial;
    initial["parent"] = ZVariant(static_cast<ZObject *>(this));
    // Saved and put back rather than reset to null, because creating a handle may itself create
    // the handles of another rectangle inside it.
    ZVireoSelectionRectangle *outer = g_creating;
    g_creating = this;
    ZObject *o = c->create(this, initial);
    g_creating = outer;
    auto *item = zobject_cast<ZVireoItem>(o);
    if (!item) {
        delete o;
        return nullptr;
    }
    // Needed for a handle whose own code never touched the attached object, since create() has not
    // run for it yet.
    ZVireoSelectionRectangleAttached::of(item)->setControl(this);
    item->setParentItem(this);
    // The handle takes the press, which the rectangle turns into its own drag.
    item->setAcceptedMouseButtons(ZVireo::LeftButton);
    // A handle is centred on its corner by its size, so a new width or height moves it.
    zvConnect(item, ZVireoItem::WidthChanged, this, [this](ZVariant **) { placeHandles(); });
    zvConnect(item, ZVireoItem::HeightChanged, this, [this](ZVariant **) { placeHandles(); });
    return item;
}

void ZVireoSelectionRectangle::createHandles()
{
    // Components set before completion are only stored; componentComplete() then makes both
    // handles.
    if (!isComponentComplete())
        return;
    if (m_topLeft.data() && !m_topLeftItem.data())
        m_topLeftItem = createHandle(m_topLeft.data());
    if (m_bottomRight.data() && !m_bottomRightItem.data())
        m_bottomRightItem = createHandle(m_bottomRight.data());
    placeHandles();
}

void ZVireoSelectionRectangle::componentComplete()
{
    ZVireoControl::componentComplete();
    createHandles();
    update();
}

void ZVireoSelectionRectangle::update()
{
    ZVireoTableView *t = target();
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool active = t && t->selectionBounds(&top, &left, &bottom, &right);
    if (active) {
        // With cells of 100 by 30, no spacing and the table at its parent's origin, rows 1 to 2
        // and columns 1 to 3 give corners (100, 30) and (400, 90), so a size of 300 by 60. The
        // corners are mapped to the parent because the item's position is relative to it.
        const ZVireoRect a = t->cellRect(top, left), b = t->cellRect(bottom, right);
        ZVireoItem *p = parentItem();
        const ZVireoPoint tl = t->mapToItem(p, {a.x, a.y});
        const ZVireoPoint br = t->mapToItem(p, {b.x + b.width, b.y + b.height});
        setPosition(tl);
        setSize(br.x - tl.x, br.y - tl.y);
    }
    // Comes after the geometry, so whoever reacts to activeChanged sees the new rectangle. Without
    // a selection the last geometry stays.
    zvAssign(this, m_active, active, ActiveChanged);
    placeHandles();
}

void ZVireoSelectionRectangle::placeHandles()
{
    // On a 300 by 60 rectangle, handles of 20 by 20 go to (-10, -10) and (290, 50), with their
    // centres on the corners.
    if (ZVireoItem *h = m_topLeftItem.data())
        h->setPosition({-h->width() / 2, -h->height() / 2});
    if (ZVireoItem *h = m_bottomRightItem.data())
        h->setPosition({width() - h->width() / 2, height() - h->height() / 2});
}

void ZVireoSelectionRectangle::setDraggingHandle(ZVireoItem *handle)
{
    // The former handle is released first, so two handles are not marked as dragged together. Null
    // ends the drag, and passing it again is harmless.
    if (ZVireoItem *old = m_draggedHandle.data(); old && old != handle)
        ZVireoSelectionRectangleAttached::of(old)->setDragging(false);
    m_draggedHandle = handle;
    if (handle)
        ZVireoSelectionRectangleAttached::of(handle)->setDragging(true);
    zvAssign(this, m_dragging, handle != nullptr, DraggingChanged);
}

bool ZVireoSelectionRectangle::childMouseEventFilter(ZVireoItem *item, int type, ZVireoPointerEvent *)
{
    ZVireoTableView *t = target();
    const bool isHandle = item && (item == m_topLeftItem.data() || item == m_bottomRightItem.data());
    if (!t || !isHandle || type != PointerPress)
        return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    // Without a selection there is no opposite corner to hold, so the press is left to the handle.
    if (!t->selectionBounds(&top, &left, &bottom, &right))
        return false;
    // The corner opposite the dragged one stays; the rectangle takes the drag.
    const bool topLeft = item == m_topLeftItem.data();
    // For rows 2 to 5 and columns 1 to 3, dragging the top left handle anchors at row 5, column 3,
    // and the other one at row 2, column 1.
    m_anchorRow = topLeft ? bottom : top;
    m_anchorColumn = topLeft ? right : left;
    setDraggingHandle(item);
    grabPointer();
    return true;
}

void ZVireoSelectionRectangle::mouseMoveEvent(ZVireoPointerEvent *e)
{
    ZVireoTableView *t = target();
    if (!t || !m_draggedHandle.data())
        return;
    int row = 0, column = 0;
    // The scene position is used because this item moves and resizes during the drag, which shifts
    // its local coordinates. Where there is no cell under the pointer, the selection stays as it
    // was.
    if (t->cellAt(t->mapFromScene(e->scenePosition), &row, &column))
        t->selectRange(m_anchorRow, m_anchorColumn, row, column);
}

void ZVireoSelectionRectangle::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    // Applies the final position first; once the dragged handle is cleared, mouseMoveEvent()
    // returns early.
    mouseMoveEvent(e);
    setDraggingHandle(nullptr);
}

void ZVireoSelectionRectangle::mouseUngrabEvent()
{
    // Losing the grab midway ends the drag too and keeps the range selected so far.
    setDraggingHandle(nullptr);
}
