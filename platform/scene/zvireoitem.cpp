/*
 * Provides the basic scene item: geometry, the item tree, inherited visible and enabled flags,
 * transforms, focus records, lazily created helper objects and default event handlers. Setters
 * store the new value first, then send the change signal and, where subclasses may care, call a
 * virtual hook. setParentItem() ties the parts together: it carries the focus record to the new
 * scope, hands the window down the subtree, recomputes the inherited flags and lets the window
 * work out active focus last. The layer, transform and focus scope classes at the end build on the
 * same property scheme.
 */
#include "zvireoitem.h"

#include "zvireohandlers.h"
#include "zvireopalette.h"
#include "zvireoscene.h"
#include "zvireostates.h"
#include "zvireowindow.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoattachedpropertypropagator.h>

#include <algorithm>
#include <cmath>

namespace {
using C = ZVireoItem;

constexpr ZMetaMethodData kItemMethods[] = {
    zvSignal("xChanged()"),
    zvSignal("yChanged()"),
    zvSignal("zChanged()"),
    zvSignal("widthChanged()"),
    zvSignal("heightChanged()"),
    zvSignal("implicitWidthChanged()"),
    zvSignal("implicitHeightChanged()"),
    zvSignal("parentChanged()"),
    zvSignal("childrenChanged()"),
    zvSignal("visibleChanged()"),
    zvSignal("enabledChanged()"),
    zvSignal("opacityChanged()"),
    zvSignal("scaleChanged()"),
    zvSignal("rotationChanged()"),
    zvSignal("transformChanged()"),
    zvSignal("transformOriginChanged()"),
    zvSignal("clipChanged()"),
    zvSignal("focusChanged()"),
    zvSignal("activeFocusChanged()"),
    zvSignal("activeFocusOnTabChanged()"),
    zvSignal("paletteChanged()"),
    zvSignal("stateChanged()"),
    zvSignal("statesChanged()"),
    zvSignal("transitionsChanged()"),
    zvSignal("windowChanged()"),
    zvMethod<static_cast<void (C::*)()>(&C::forceActiveFocus)>("forceActiveFocus()"),
    zvMethod<static_cast<void (C::*)(int)>(&C::forceActiveFocus)>("forceActiveFocus(int)", "reason"),
};

const char *const kOriginKeys[] = {"TopLeft", "Top", "TopRight", "Left", "Center",
                                   "Right", "BottomLeft", "Bottom", "BottomRight"};
// The values run row by row through a 3 by 3 grid. transformOriginPoint() splits them with % 3 and
// / 3, so neither the order nor the numbers can change on their own.
const int kOriginValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr ZMetaEnumData kItemEnums[] = {zvEnum("TransformOrigin", kOriginKeys, kOriginValues)};

constexpr ZClassInfoData kItemInfo[] = {{"ZML.Element", "Item"}, {"DefaultProperty", "data"}};

// children, data and resources are views of the same two lists, m_childItems and m_data, which is
// why they share ChildrenChanged.
constexpr ZMetaPropertyData kItemProperties[] = {
    zvProperty<&C::x, &C::setX>("x", C::XChanged),
    zvProperty<&C::y, &C::setY>("y", C::YChanged),
    zvProperty<&C::z, &C::setZ>("z", C::ZChanged),
    zvProperty<&C::width, &C::setWidth, &C::resetWidth>("width", C::WidthChanged),
    zvProperty<&C::height, &C::setHeight, &C::resetHeight>("height", C::HeightChanged),
    zvProperty<&C::implicitWidth, &C::setImplicitWidth, &C::resetImplicitWidth>("implicitWidth",
                                                                                 C::ImplicitWidthChanged),
    zvProperty<&C::implicitHeight, &C::setImplicitHeight, &C::resetImplicitHeight>("implicitHeight",
                                                                                    C::ImplicitHeightChanged),
    zvProperty<&C::parentItem, &C::setParentItem>("parent", C::ParentChanged, "ZVireoItem*"),
    zvProperty<&C::children>("children", C::ChildrenChanged),
    zvProperty<&C::data, &C::setData>("data", C::ChildrenChanged),
    zvProperty<&C::resources>("resources", C::ChildrenChanged),
    zvProperty<&C::isVisible, &C::setVisible>("visible", C::VisibleChanged),
    zvProperty<&C::isEnabled, &C::setEnabled>("enabled", C::EnabledChanged),
    zvProperty<&C::opacity, &C::setOpacity>("opacity", C::OpacityChanged),
    zvProperty<&C::scale, &C::setScale>("scale", C::ScaleChanged),
    zvProperty<&C::rotation, &C::setRotation>("rotation", C::RotationChanged),
    zvProperty<&C::transform, &C::setTransform>("transform", C::TransformChanged),
    zvProperty<&C::transformOrigin, &C::setTransformOrigin>("transformOrigin", C::TransformOriginChanged,
                                                            "TransformOrigin"),
    zvProperty<&C::clip, &C::setClip>("clip", C::ClipChanged),
    zvProperty<&C::hasFocus, static_cast<void (C::*)(bool)>(&C::setFocus)>("focus", C::FocusChanged),
    zvProperty<&C::hasActiveFocus>("activeFocus", C::ActiveFocusChanged),
    zvProperty<&C::activeFocusOnTab, &C::setActiveFocusOnTab>("activeFocusOnTab", C::ActiveFocusOnTabChanged),
    zvProperty<&C::palette, &C::setPalette, &C::resetPalette>("palette", C::PaletteChanged, "ZVireoPalette*"),
    zvConstant<&C::layer>("layer", "ZVireoItemLayer*"),
    zvProperty<&C::states, &C::setStates>("states", C::StatesChanged),
    zvProperty<&C::transitions, &C::setTransitions>("transitions", C::TransitionsChanged),
    zvProperty<&C::state, &C::setState>("state", C::StateChanged),
};
}  // namespace

ZVIREO_META_OBJECT(ZVireoItem, ZObject, kItemInfo, kItemEnums, kItemMethods, kItemProperties)

// ---------------------------------------------------------------------------

ZVireoItem::ZVireoItem(ZVireoItem *parentItem) : ZObject(parentItem)
{
    // The base constructor has made the parent the owner; this adds the separate visual link.
    // Virtual calls on this item made from here reach ZVireoItem's own versions, because the
    // derived part is not constructed yet.
    if (parentItem)
        setParentItem(parentItem);
}

ZVireoItem::~ZVireoItem()
{
    m_destroying = true;
    // Kept in a local because m_window is cleared before the last call to the window below. The
    // window hears of the departure first, while the parent and child links are still whole.
    ZVireoWindow *w = m_window;
    if (w)
        w->itemLeaving(this);
    // Children that survive this item (they belong to other objects) lose their parent;
    // those it owns go with it and forget the window quietly.
    const auto kids = m_childItems;
    // Emptied before the loop works on the copy, since parentDestroyed() sends signals and code
    // run by them must not find this item's old children.
    m_childItems.clear();
    for (ZVireoItem *c : kids) {
        c->m_parentItem = nullptr;
        // Ownership follows the ZObject parent chain, not the item tree. A child whose owner is
        // some plain object that this item owns therefore counts as owned too.
        bool owned = false;
        for (const ZObject *o = c; o; o = o->parent())
            if (o == this)
                owned = true;
        if (owned)
            c->forgetWindow();
        else
            c->parentDestroyed();
    }
    // The link is cut before the parent is told, so listeners to its ChildrenChanged find this
    // item already detached.
    if (m_parentItem) {
        ZVireoItem *p = m_parentItem;
        m_parentItem = nullptr;
        p->removeChild(this);
    }
    // A handler may have been given to another item since it was added, so only those still
    // pointing here are detached.
    for (const auto &p : m_handlers)
        if (ZVireoPointerHandler *h = p.data(); h && h->parentItem() == this)
            h->setParentItem(nullptr);
    // Active focus is worked out at the very end, when the item can no longer be reached through
    // the tree or claim a window.
    m_window = nullptr;
    if (w)
        w->updateActiveFocus(ZVireo::OtherFocusReason);
}

// Clears the fields directly, without WindowChanged or ActiveFocusChanged, because the destructor
// calls this for items that are about to be deleted with their owner.
void ZVireoItem::forgetWindow()
{
    m_window = nullptr;
    m_activeFocus = false;
    for (ZVireoItem *c : m_childItems)
        c->forgetWindow();
}

// The destructor has already cleared m_parentItem, so the flags fall back to the item's own
// settings: a visible item under a hidden parent becomes effectively visible here. ParentChanged
// goes out only after window and flags are settled.
void ZVireoItem::parentDestroyed()
{
    setWindowRecursive(nullptr);
    updateEffectiveVisible();
    updateEffectiveEnabled();
    zvNotify(this, ParentChanged);
    itemChange(ItemParentHasChanged, nullptr);
}

// ---------------------------------------------------------------------------
// Geometry

void ZVireoItem::setGeometryInternal(double nx, double ny, double nw, double nh)
{
    const ZVireoRect old{m_x, m_y, m_width, m_height};
    // Each value is compared on its own, so a pure move sends no WidthChanged or HeightChanged,
    // and a call that changes nothing ends here.
    const bool xc = !zvSame(m_x, nx), yc = !zvSame(m_y, ny), wc = !zvSame(m_width, nw), hc = !zvSame(m_height, nh);
    if (!xc && !yc && !wc && !hc)
        return;
    // All four values are stored before the first signal, so a listener to XChanged already reads
    // the new width and height.
    m_x = nx;
    m_y = ny;
    m_width = nw;
    m_height = nh;
    if (xc)
        zvNotify(this, XChanged);
    if (yc)
        zvNotify(this, YChanged);
    if (wc)
        zvNotify(this, WidthChanged);
    if (hc)
        zvNotify(this, HeightChanged);
    // Built from the members rather than the arguments: if a listener above changed the geometry
    // again, the hook still receives the current rectangle. It runs once per call, however many
    // values changed.
    geometryChange(ZVireoRect{m_x, m_y, m_width, m_height}, old);
}

void ZVireoItem::setX(double v)
{
    setGeometryInternal(v, m_y, m_width, m_height);
}

void ZVireoItem::setY(double v)
{
    setGeometryInternal(m_x, v, m_width, m_height);
}

void ZVireoItem::setPosition(const ZVireoPoint &p)
{
    setGeometryInternal(p.x, p.y, m_width, m_height);
}

void ZVireoItem::setZ(double v)
{
    zvAssign(this, m_z, v, ZChanged);
}

void ZVireoItem::setWidth(double v)
{
    // Set even if the value stays the same. Assigning the current width therefore pins it, and
    // later implicit width changes no longer move it.
    m_widthExplicit = true;
    setGeometryInternal(m_x, m_y, v, m_height);
}

void ZVireoItem::resetWidth()
{
    // Gives control back to the implicit width, which takes effect at once and is followed from
    // then on.
    m_widthExplicit = false;
    setGeometryInternal(m_x, m_y, m_implicitWidth, m_height);
}

void ZVireoItem::setHeight(double v)
{
    // As with the width: once assigned, the height ignores the implicit height until
    // resetHeight().
    m_heightExplicit = true;
    setGeometryInternal(m_x, m_y, m_width, v);
}

void ZVireoItem::resetHeight()
{
    m_heightExplicit = false;
    setGeometryInternal(m_x, m_y, m_width, m_implicitHeight);
}

void ZVireoItem::setSize(double w, double h)
{
    // Pins both dimensions and changes them in one step, so geometryChange() runs once instead of
    // twice.
    m_widthExplicit = m_heightExplicit = true;
    setGeometryInternal(m_x, m_y, w, h);
}

void ZVireoItem::applyImplicitWidth(double v)
{
    if (zvSame(m_implicitWidth, v))
        return;
    m_implicitWidth = v;
    zvNotify(this, ImplicitWidthChanged);
    // With an implicit width going from 80 to 120, an item whose width was never assigned grows to
    // 120. One with an assigned width of 50 stays at 50 and only sends ImplicitWidthChanged.
    if (!m_widthExplicit)
        setGeometryInternal(m_x, m_y, v, m_height);
}

void ZVireoItem::applyImplicitHeight(double v)
{
    if (zvSame(m_implicitHeight, v))
        return;
    m_implicitHeight = v;
    zvNotify(this, ImplicitHeightChanged);
    if (!m_heightExplicit)
        setGeometryInternal(m_x, m_y, m_width, v);
}

void ZVireoItem::setImplicitWidth(double v)
{
    // The implicit width has two sources, an assigned value and one measured from the content.
    // This flag makes the assigned one win until it is reset.
    m_implicitWidthAssigned = true;
    applyImplicitWidth(v);
}

void ZVireoItem::resetImplicitWidth()
{
    // Falls back to the last content measurement, which kept being recorded while the assigned
    // value was in force.
    m_implicitWidthAssigned = false;
    applyImplicitWidth(m_contentImplicitWidth);
}

void ZVireoItem::setImplicitHeight(double v)
{
    // Follows the rule of setImplicitWidth(): the assigned value hides the content's until reset.
    m_implicitHeightAssigned = true;
    applyImplicitHeight(v);
}

void ZVireoItem::resetImplicitHeight()
{
    m_implicitHeightAssigned = false;
    applyImplicitHeight(m_contentImplicitHeight);
}

void ZVireoItem::setImplicitWidthFromContent(double w)
{
    // Recorded even while an assigned value hides it, so that resetImplicitWidth() has an
    // up-to-date number to return to.
    m_contentImplicitWidth = w;
    if (!m_implicitWidthAssigned)
        applyImplicitWidth(w);
}

void ZVireoItem::setImplicitHeightFromContent(double h)
{
    // Kept for resetImplicitHeight() whether or not it is used now.
    m_contentImplicitHeight = h;
    if (!m_implicitHeightAssigned)
        applyImplicitHeight(h);
}

void ZVireoItem::setImplicitSize(double w, double h)
{
    setImplicitWidthFromContent(w);
    setImplicitHeightFromContent(h);
}

void ZVireoItem::geometryChange(const ZVireoRect &, const ZVireoRect &) {}

void ZVireoItem::itemChange(ItemChange, ZVireoItem *) {}

// ---------------------------------------------------------------------------
// Tree

void ZVireoItem::addChild(ZVireoItem *child)
{
    // New children go last. There is no check for duplicates here; setParentItem() returns early
    // for an unchanged parent and removes the item from its old parent first.
    m_childItems.push_back(child);
    zvNotify(this, ChildrenChanged);
    itemChange(ItemChildAddedChange, child);
}

void ZVireoItem::removeChild(ZVireoItem *child)
{
    // Searched from the end: children mostly go last first.
    auto rit = std::find(m_childItems.rbegin(), m_childItems.rend(), child);
    if (rit == m_childItems.rend())
        return;
    // base() of a reverse iterator points one element further on, so the iterator is advanced
    // first. In {a, b, c} with b found, rit.base() is at c and next(rit).base() is at b.
    m_childItems.erase(std::next(rit).base());
    if (m_subFocusItem.data()) {
        // The recorded focus item may lie deep below the removed child, so its ancestors are
        // searched. The walk meets the child before it needs the child's own parent link, which
        // the destructor has already cleared.
        for (ZVireoItem *a = m_subFocusItem.data(); a; a = a->m_parentItem)
            if (a == child) {
                m_subFocusItem.clear();
                break;
            }
    }
    // An item being destroyed updates its lists but sends no signals and calls no hook.
    if (isBeingDestroyed())
        return;
    zvNotify(this, ChildrenChanged);
    itemChange(ItemChildRemovedChange, child);
}

ZVireoItem *ZVireoItem::focusScopeOf() const
{
    // Finds the nearest enclosing focus scope, or else the topmost ancestor, which acts as a scope
    // without being marked as one. The result is null only for an item without a parent.
    for (ZVireoItem *a = m_parentItem; a; a = a->m_parentItem)
        if (a->m_isFocusScope || !a->m_parentItem)
            return a;
    return nullptr;
}

void ZVireoItem::setParentItem(ZVireoItem *parent)
{
    if (parent == m_parentItem)
        return;
    // The walk starts at the new parent itself, so making an item its own parent is refused as
    // well. A null parent skips the loop.
    for (const ZVireoItem *a = parent; a; a = a->m_parentItem)
        if (a == this) {
            zmlWarning(this, "an item cannot be its own ancestor; parent left unchanged");
            return;
        }
    ZVireoWindow *oldWindow = m_window;
    // The focus this subtree brings along: the item itself, or (for a root that is no
    // focus scope) the item it recorded for its root scope.
    ZVireoItem *carried = m_focus ? this : (!m_isFocusScope && !m_parentItem ? m_subFocusItem.data() : nullptr);
    // Both can hold at once because a root has no enclosing scope: setting focus on it raises
    // m_focus without touching the record it keeps for the items below.
    if (m_focus && !m_isFocusScope && !m_parentItem && m_subFocusItem.data() && m_subFocusItem.data() != this) {
        // Both this root and an item it scoped had focus: only one can keep it.
        ZVireoItem *inner = m_subFocusItem.data();
        m_subFocusItem.clear();
        inner->m_focus = false;
        zvNotify(inner, FocusChanged);
    }
    if (m_parentItem) {
        // Must be looked up before the link to the old parent is cut, since the search climbs
        // through it.
        ZVireoItem *oldScope = focusScopeOf();
        if (oldScope && oldScope->m_subFocusItem.data()) {
            // If the old scope's focus item is this item or lies below it, the focus travels with
            // the subtree, and the old scope gives up its record here.
            for (ZVireoItem *a = oldScope->m_subFocusItem.data(); a; a = a->m_parentItem)
                if (a == this) {
                    carried = oldScope->m_subFocusItem.data();
                    oldScope->m_subFocusItem.clear();
                    break;
                }
        }
        m_parentItem->removeChild(this);
    }
    // An item that is no scope holds a record only while it is a root. Whatever it held is already
    // in carried, so the field can be cleared before the new position is known.
    if (!m_isFocusScope)
        m_subFocusItem.clear();
    // Set before addChild() sends ChildrenChanged, so listeners see the link from both ends.
    m_parentItem = parent;
    if (parent)
        parent->addChild(this);
    if (carried && parent) {
        ZVireoItem *scope = focusScopeOf();
        // The focus already settled in the new scope wins. If the scope records A and a subtree
        // with focused B arrives, B loses its focus flag and A stays recorded.
        if (scope && scope->m_subFocusItem.data() && scope->m_subFocusItem.data() != carried) {
            // The scope already has its focus item: the newcomer gives it up.
            carried->m_focus = false;
            zvNotify(carried, FocusChanged);
        } else if (scope) {
            scope->m_subFocusItem = carried;
        }
    } else if (carried && !parent && !m_isFocusScope && carried != this) {
        // Now a root without being a scope, the item stands in as one and remembers the focused
        // item below it. If it is itself the focused item, m_focus says so already.
        m_subFocusItem = carried;
    }
    // A child takes its parent's window. Without a parent the window is lost, except for the
    // window's content item, which is a root by nature and keeps it.
    ZVireoWindow *w = parent ? parent->m_window : (m_window && m_window->contentItem() == this ? m_window : nullptr);
    // Window first, then the inherited flags, then the signals, so listeners to ParentChanged find
    // all three already in line with the new parent.
    setWindowRecursive(w);
    updateEffectiveVisible();
    updateEffectiveEnabled();
    zvNotify(this, ParentChanged);
    itemChange(ItemParentHasChanged, parent);
    ZVireoAttachedPropertyPropagator::reparented(this);
    // Without a palette on this item or in use in the scene, the subtree is not notified, which
    // keeps reparenting cheap.
    if (m_palette || ZVireoScene::palettesInUse())
        ZVireoScene::paletteSubtreeChanged(this, -1);
    // A move within one window updates active focus once, through the call below. The old window
    // needs its own update only when the item really left it.
    if (oldWindow && oldWindow != w)
        oldWindow->updateActiveFocus(ZVireo::OtherFocusReason);
    if (w)
        w->updateActiveFocus(ZVireo::OtherFocusReason);
}

void ZVireoItem::stackAfter(const ZVireoItem *sibling)
{
    // Only siblings can be ordered against each other; a root, a null sibling or the item itself
    // leaves the list alone.
    if (!m_parentItem || !sibling || sibling == this || sibling->m_parentItem != m_parentItem)
        return;
    auto &v = m_parentItem->m_childItems;
    v.erase(std::find(v.begin(), v.end(), this));
    // The sibling is looked up after the erase, because positions have shifted. Putting a after b
    // in {a, b, c} gives {b, c} and then {b, a, c}.
    v.insert(std::find(v.begin(), v.end(), sibling) + 1, this);
    zvNotify(m_parentItem, ChildrenChanged);
}

void ZVireoItem::stackBefore(const ZVireoItem *sibling)
{
    if (!m_parentItem || !sibling || sibling == this || sibling->m_parentItem != m_parentItem)
        return;
    auto &v = m_parentItem->m_childItems;
    v.erase(std::find(v.begin(), v.end(), this));
    // Inserting at the sibling's position pushes it back: c before a turns {a, b, c} into {a, b}
    // and then {c, a, b}.
    v.insert(std::find(v.begin(), v.end(), sibling), this);
    zvNotify(m_parentItem, ChildrenChanged);
}

void ZVireoItem::setWindowRecursive(ZVireoWindow *w)
{
    // Ends the recursion early, which relies on a subtree sharing one window: if this item already
    // has it, its children are taken to have it too.
    if (m_window == w)
        return;
    // The old window is told while m_window still names it.
    if (m_window)
        m_window->itemLeaving(this);
    m_window = w;
    for (ZVireoItem *c : m_childItems)
        c->setWindowRecursive(w);
    // Only the loss of the window drops active focus here. On a move to another window,
    // setParentItem() has both windows work it out afterwards.
    if (m_activeFocus && !w)
        setActiveFocusFlag(false, ZVireo::OtherFocusReason);
    // Sent after the recursion, so WindowChanged arrives at the children before it arrives at
    // their parent.
    zvNotify(this, WindowChanged);
    itemChange(ItemSceneChange, nullptr);
}

ZVariantList ZVireoItem::children() const
{
    ZVariantList out;
    out.reserve(m_childItems.size());
    for (ZVireoItem *c : m_childItems)
        out.push_back(ZVariant(static_cast<ZObject *>(c)));
    return out;
}

ZVariantList ZVireoItem::resources() const
{
    ZVariantList out;
    // Entries whose object is gone read as null and are skipped. Items and pointer handlers are
    // left out; what remains is the plain objects.
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            if (!zobject_cast<ZVireoItem>(o) && !zobject_cast<ZVireoPointerHandler>(o))
                out.push_back(ZVariant(o));
    return out;
}

ZVariantList ZVireoItem::data() const
{
    // Child items come first, including those that arrived through setParentItem() alone, followed
    // by the other objects. Entries added as timer, item, handler are thus listed as item, timer,
    // handler.
    ZVariantList out = children();
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            if (!zobject_cast<ZVireoItem>(o))
                out.push_back(ZVariant(o));
    return out;
}

void ZVireoItem::addData(ZObject *o)
{
    if (!o || o == this)
        return;
    // Adding an object twice has no effect. setData() relies on this to leave the objects it keeps
    // untouched.
    for (const auto &p : m_data)
        if (p.data() == o)
            return;
    m_data.emplace_back(o);
    if (auto *item = zobject_cast<ZVireoItem>(o)) {
        // No ChildrenChanged is needed in this branch, because a real change of parent sends it
        // through addChild().
        item->setParentItem(this);
    } else if (auto *h = zobject_cast<ZVireoPointerHandler>(o)) {
        h->setParentItem(this);
        // Removes dead entries and an earlier entry for the same handler, so each handler is
        // listed once.
        std::erase_if(m_handlers, [h](const ZPointer<ZVireoPointerHandler> &p) { return !p.data() || p.data() == h; });
        m_handlers.emplace_back(h);
    } else {
        zvNotify(this, ChildrenChanged);
    }
}

void ZVireoItem::removeDataObject(ZObject *o)
{
    std::erase_if(m_data, [o](const ZPointer<ZObject> &p) { return p.data() == o || !p.data(); });
    if (auto *item = zobject_cast<ZVireoItem>(o)) {
        // The item may have been moved to another parent since it was added; then it stays where
        // it is.
        if (item->m_parentItem == this)
            item->setParentItem(nullptr);
    } else if (auto *h = zobject_cast<ZVireoPointerHandler>(o)) {
        std::erase_if(m_handlers, [h](const ZPointer<ZVireoPointerHandler> &p) { return !p.data() || p.data() == h; });
        // A handler that has since been attached to another item keeps that item.
        if (h->parentItem() == this)
            h->setParentItem(nullptr);
    } else {
        zvNotify(this, ChildrenChanged);
    }
}

void ZVireoItem::setData(const ZVariantList &objects)
{
    std::vector<ZObject *> next;
    for (const ZVariant &v : objects)
        if (ZObject *o = v.toObject())
            next.push_back(o);
    std::vector<ZObject *> gone;
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            if (std::find(next.begin(), next.end(), o) == next.end())
                gone.push_back(o);
    // The objects to remove were collected beforehand, because removeDataObject() erases from
    // m_data. Replacing {a, b} with {b, c} removes a, leaves b attached throughout and adds c.
    for (ZObject *o : gone)
        removeDataObject(o);
    for (ZObject *o : next)
        addData(o);
}

// ---------------------------------------------------------------------------
// Inherited flags

void ZVireoItem::setVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    // VisibleChanged depends on the effective flag. Showing an item under a hidden parent only
    // stores the wish, which takes effect once the parent is shown.
    updateEffectiveVisible();
}

void ZVireoItem::updateEffectiveVisible()
{
    const bool eff = m_visible && (!m_parentItem || m_parentItem->m_effectiveVisible);
    // Children depend on their parent only through the effective flag, so an unchanged result
    // means the subtree needs no visit.
    if (eff == m_effectiveVisible)
        return;
    m_effectiveVisible = eff;
    zvNotify(this, VisibleChanged);
    itemChange(ItemVisibleHasChanged, nullptr);
    // Walks a copy, because the signals sent on the way can run code that adds, removes or
    // restacks children.
    for (ZVireoItem *c : std::vector<ZVireoItem *>(m_childItems))
        c->updateEffectiveVisible();
    if (!eff && m_window)
        m_window->itemLeaving(this);
    // Hiding matters only if some item holds active focus. Showing can bring a recorded focus item
    // back into reach, so it triggers the update even when none does.
    if (m_window && (m_window->activeFocusItem() || eff))
        m_window->updateActiveFocus(ZVireo::OtherFocusReason);
}

void ZVireoItem::setEnabled(bool v)
{
    if (m_enabled == v)
        return;
    m_enabled = v;
    updateEffectiveEnabled();
}

void ZVireoItem::updateEffectiveEnabled()
{
    // Enabled is inherited like visible: one disabled ancestor disables the whole subtree, while
    // each item keeps its own wish in m_enabled.
    const bool eff = m_enabled && (!m_parentItem || m_parentItem->m_effectiveEnabled);
    if (eff == m_effectiveEnabled)
        return;
    m_effectiveEnabled = eff;
    zvNotify(this, EnabledChanged);
    itemChange(ItemEnabledHasChanged, nullptr);
    for (ZVireoItem *c : std::vector<ZVireoItem *>(m_childItems))
        c->updateEffectiveEnabled();
    // Runs after the children have been updated, so the window sees the whole subtree disabled.
    if (!eff && m_window)
        m_window->itemLeaving(this);
    if (m_window)
        m_window->updateActiveFocus(ZVireo::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// Appearance

void ZVireoItem::setOpacity(double v)
{
    // The hook runs only if the value really changed.
    if (zvAssign(this, m_opacity, v, OpacityChanged))
        itemChange(ItemOpacityHasChanged, nullptr);
}

void ZVireoItem::setScale(double v)
{
    zvAssign(this, m_scale, v, ScaleChanged);
}

void ZVireoItem::setRotation(double v)
{
    zvAssign(this, m_rotation, v, RotationChanged);
}

void ZVireoItem::setTransformOrigin(TransformOrigin o)
{
    // An enum variable can hold numbers outside its list, and transformOriginPoint() would turn
    // such a number into a point off the 3 by 3 grid.
    if (o < TopLeft || o > BottomRight) {
        zmlWarning(this, "transformOrigin: no such origin " + std::to_string(static_cast<int>(o)));
        return;
    }
    zvAssign(this, m_transformOrigin, o, TransformOriginChanged);
}

ZVireoPoint ZVireoItem::transformOriginPoint() const
{
    // Column and row run from 0 to 2 and are halved into 0, 0.5 or 1 of the size. Right is 5, so
    // column 2 and row 1: in a 200 by 100 item that is the point (200, 50).
    const int col = static_cast<int>(m_transformOrigin) % 3, row = static_cast<int>(m_transformOrigin) / 3;
    return {m_width * col / 2.0, m_height * row / 2.0};
}

std::vector<ZVireoTransform *> ZVireoItem::transforms() const
{
    std::vector<ZVireoTransform *> out;
    for (const auto &p : m_transformList)
        if (auto *t = zobject_cast<ZVireoTransform>(p.data()))
            out.push_back(t);
    return out;
}

std::vector<ZVireoPointerHandler *> ZVireoItem::pointerHandlers() const
{
    std::vector<ZVireoPointerHandler *> out;
    for (const auto &p : m_handlers)
        if (ZVireoPointerHandler *h = p.data())
            out.push_back(h);
    return out;
}

ZVariantList ZVireoItem::transform() const
{
    ZVariantList out;
    for (const auto &p : m_transformList)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

void ZVireoItem::setTransform(const ZVariantList &list)
{
    // Collected in a separate list, so one wrong element leaves the current transforms fully in
    // place instead of half replaced.
    std::vector<ZPointer<ZObject>> objects;
    for (const ZVariant &v : list) {
        auto *t = zobject_cast<ZVireoTransform>(v.toObject());
        if (!t) {
            zmlWarning(this, "transform: only Translate and Rotation elements are accepted; list left unchanged");
            return;
        }
        objects.emplace_back(t);
    }
    m_transformList = objects;
    zvNotify(this, TransformChanged);
}

void ZVireoItem::setClip(bool v)
{
    zvAssign(this, m_clip, v, ClipChanged);
}

ZVireoItemLayer *ZVireoItem::layer() const
{
    // Created on first use and parented to the item. The pointer never changes afterwards, which
    // is why the property can be declared constant.
    if (!m_layer)
        m_layer = new ZVireoItemLayer(const_cast<ZVireoItem *>(this));
    return m_layer;
}

ZVireoPalette *ZVireoItem::palette() const
{
    // Created on first use. The scene is told, because setParentItem() asks it whether palettes
    // are in use before notifying a subtree.
    if (!m_palette) {
        m_palette = new ZVireoPalette(const_cast<ZVireoItem *>(this));
        ZVireoScene::notePaletteCreated();
    }
    return m_palette;
}

void ZVireoItem::setPalette(ZVireoPalette *p)
{
    if (!p) {
        resetPalette();
        return;
    }
    if (p == m_palette)
        return;
    // The contents go into this item's own palette and the pointer is not stored, so p stays with
    // whoever owns it.
    palette()->assign(*p);
}

void ZVireoItem::resetPalette()
{
    // Without a palette there is nothing to reset, and none is created just for that.
    if (m_palette)
        m_palette->resetAll();
}

void ZVireoItem::paletteRoleChanged(int)
{
    zvNotify(this, PaletteChanged);
}

// ---------------------------------------------------------------------------
// Coordinates

ZVireoTransform2D ZVireoItem::itemToParentTransform() const
{
    // The rightmost factor acts on a point first. A point is thus scaled, rotated, passed through
    // the transform list and finally moved to the item's position.
    ZVireoTransform2D t = ZVireoTransform2D::translation(m_x, m_y);
    // The list's first element applies first (innermost after scale and rotation).
    for (auto it = m_transformList.rbegin(); it != m_transformList.rend(); ++it)
        if (auto *tr = zobject_cast<ZVireoTransform>(it->data()))
            t = t * tr->matrix();
    // Scale and rotation turn about the origin point: shift it to zero, transform, shift back. A
    // 100 by 100 item scaled by 2 about its center takes corner (0, 0) to (-50, -50), then (-100,
    // -100), then (-50, -50).
    if (m_scale != 1 || m_rotation != 0) {
        const ZVireoPoint o = transformOriginPoint();
        t = t * ZVireoTransform2D::translation(o.x, o.y) * ZVireoTransform2D::rotation(m_rotation) *
            ZVireoTransform2D::scaling(m_scale, m_scale) * ZVireoTransform2D::translation(-o.x, -o.y);
    }
    return t;
}

ZVireoTransform2D ZVireoItem::itemToSceneTransform() const
{
    ZVireoTransform2D t = itemToParentTransform();
    // Each ancestor's matrix goes on the left, so it acts after those of the items below it.
    for (const ZVireoItem *a = m_parentItem; a; a = a->m_parentItem)
        t = a->itemToParentTransform() * t;
    return t;
}

ZVireoPoint ZVireoItem::mapToScene(const ZVireoPoint &p) const
{
    return itemToSceneTransform().map(p);
}

ZVireoPoint ZVireoItem::mapFromScene(const ZVireoPoint &p) const
{
    return itemToSceneTransform().inverted().map(p);
}

ZVireoPoint ZVireoItem::mapToItem(const ZVireoItem *item, const ZVireoPoint &p) const
{
    // Goes through scene coordinates, so the two items need no common parent other than the scene.
    // A null item stands for the scene itself.
    const ZVireoPoint s = mapToScene(p);
    return item ? item->mapFromScene(s) : s;
}

ZVireoPoint ZVireoItem::mapFromItem(const ZVireoItem *item, const ZVireoPoint &p) const
{
    const ZVireoPoint s = item ? item->mapToScene(p) : p;
    return mapFromScene(s);
}

bool ZVireoItem::contains(const ZVireoPoint &p) const
{
    return boundingRect().contains(p);
}

// ---------------------------------------------------------------------------
// Focus

ZVireoItem *ZVireoItem::scopedFocusItem() const
{
    return m_subFocusItem.data();
}

void ZVireoItem::setFocus(bool focus)
{
    setFocus(focus, ZVireo::OtherFocusReason);
}

void ZVireoItem::setFocus(bool focus, int reason)
{
    // The focus flag only says which item its scope prefers. Which item really has active focus is
    // for the window to work out, and only if the flag changed.
    if (!setFocusNoUpdate(focus))
        return;
    if (m_window)
        m_window->updateActiveFocus(reason);
}

bool ZVireoItem::setFocusNoUpdate(bool focus)
{
    if (focus == m_focus)
        return false;
    ZVireoItem *scope = focusScopeOf();
    if (focus) {
        if (scope) {
            // A scope has at most one focus item, so the previous one loses its flag before the
            // record is overwritten.
            ZVireoItem *old = scope->m_subFocusItem.data();
            if (old && old != this) {
                old->m_focus = false;
                zvNotify(old, FocusChanged);
            }
            scope->m_subFocusItem = this;
        }
        m_focus = true;
    } else {
        m_focus = false;
        // The record is cleared only if it names this item; another item's claim is left alone.
        if (scope && scope->m_subFocusItem.data() == this)
            scope->m_subFocusItem.clear();
    }
    zvNotify(this, FocusChanged);
    return true;
}

void ZVireoItem::forceActiveFocus()
{
    forceActiveFocus(ZVireo::OtherFocusReason);
}

void ZVireoItem::forceActiveFocus(int reason)
{
    // Focus on the item and on every enclosing scope, so that the chain reaches it.
    setFocusNoUpdate(true);
    // Stops before the topmost item, which needs no flag of its own. For an item in scope B inside
    // scope A, the flags of the item, B and A are set, and the window updates once afterwards.
    for (ZVireoItem *s = focusScopeOf(); s && s->m_parentItem; s = s->focusScopeOf())
        s->setFocusNoUpdate(true);
    if (m_window)
        m_window->updateActiveFocus(reason);
}

void ZVireoItem::setActiveFocusOnTab(bool v)
{
    zvAssign(this, m_activeFocusOnTab, v, ActiveFocusOnTabChanged);
}

void ZVireoItem::setActiveFocusFlag(bool on, int reason)
{
    if (m_activeFocus == on)
        return;
    m_activeFocus = on;
    // Stored only when focus arrives, so after a loss the field still tells how the item last got
    // it.
    if (on)
        m_focusReason = reason;
    zvNotify(this, ActiveFocusChanged);
    itemChange(ItemActiveFocusHasChanged, nullptr);
}

ZVireoItem *ZVireoItem::nextItemInFocusChain(bool forward) const
{
    if (!m_window)
        return nullptr;
    std::vector<ZVireoItem *> order;
    // Walks the tree depth first with an explicit stack, listing a parent before its children.
    // Children are pushed in reverse, so the first child is taken off first.
    std::vector<ZVireoItem *> stack{m_window->contentItem()};
    while (!stack.empty()) {
        ZVireoItem *i = stack.back();
        stack.pop_back();
        // Skipping an item here also skips everything below it, since its children are never
        // pushed.
        if (!i->isVisible() || !i->isEnabled())
            continue;
        if (i->m_activeFocusOnTab)
            order.push_back(i);
        for (auto it = i->m_childItems.rbegin(); it != i->m_childItems.rend(); ++it)
            stack.push_back(*it);
    }
    if (order.empty())
        return nullptr;
    // An item outside the order (the content of a control that holds the focus for
    // it) moves on from its nearest ancestor in the order.
    auto it = order.end();
    // The loop ends at the first ancestor found in the order, beginning with the item itself.
    for (const ZVireoItem *from = this; from && it == order.end(); from = from->m_parentItem)
        it = std::find(order.begin(), order.end(), from);
    if (it == order.end())
        return forward ? order.front() : order.back();
    std::ptrdiff_t i = it - order.begin();
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // Wraps around at both ends. Adding n keeps the left operand from going negative: with three
    // items, stepping back from 0 gives (0 - 1 + 3) % 3 = 2. With a single entry the result is
    // that entry.
    i = forward ? (i + 1) % n : (i - 1 + n) % n;
    return order[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------------------
// States

ZVireoStateGroup *ZVireoItem::stateGroup() const
{
    // Created by the first setter that needs it. The getters below answer with empty values
    // instead, so reading states does not create a group.
    if (!m_stateGroup)
        m_stateGroup = new ZVireoStateGroup(const_cast<ZVireoItem *>(this));
    return m_stateGroup;
}

ZVariantList ZVireoItem::states() const
{
    return m_stateGroup ? m_stateGroup->states() : ZVariantList{};
}

void ZVireoItem::setStates(const ZVariantList &list)
{
    stateGroup()->setStates(list);
    zvNotify(this, StatesChanged);
}

ZVariantList ZVireoItem::transitions() const
{
    return m_stateGroup ? m_stateGroup->transitions() : ZVariantList{};
}

void ZVireoItem::setTransitions(const ZVariantList &list)
{
    stateGroup()->setTransitions(list);
    zvNotify(this, TransitionsChanged);
}

std::string ZVireoItem::state() const
{
    return m_stateGroup ? m_stateGroup->state() : std::string();
}

void ZVireoItem::setState(const std::string &name)
{
    stateGroup()->setState(name);
}

// ---------------------------------------------------------------------------
// Input

void ZVireoItem::setAcceptHoverEvents(bool on)
{
    m_acceptHover = on;
    // Switching hover off while the pointer is on the item cannot wait for the next move, so the
    // window works out hover again now.
    if (!on && m_underPointer && m_window)
        m_window->updateHover();
}

bool ZVireoItem::isPointerGrabber() const
{
    return m_window && m_window->pointerGrabber() == this;
}

void ZVireoItem::ungrabPointer()
{
    // Checked first, so an item cannot release a grab that belongs to another one.
    if (isPointerGrabber())
        m_window->setPointerGrabber(nullptr);
}

void ZVireoItem::grabPointer()
{
    if (m_window)
        m_window->setPointerGrabber(this);
}

void ZVireoItem::mousePressEvent(ZVireoPointerEvent *e)
{
    // The default refuses the event. An override that wants it must not call this version last, as
    // that would clear the flag again.
    e->accepted = false;
}
void ZVireoItem::mouseMoveEvent(ZVireoPointerEvent *e)
{
    e->accepted = false;
}
void ZVireoItem::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    e->accepted = false;
}
void ZVireoItem::mouseUngrabEvent() {}
void ZVireoItem::hoverEnterEvent(ZVireoPointerEvent *) {}
void ZVireoItem::hoverMoveEvent(ZVireoPointerEvent *) {}
void ZVireoItem::hoverLeaveEvent(ZVireoPointerEvent *) {}
void ZVireoItem::keyPressEvent(ZVireoKeyEvent *e)
{
    e->accepted = false;
}
void ZVireoItem::keyReleaseEvent(ZVireoKeyEvent *e)
{
    e->accepted = false;
}
void ZVireoItem::focusInEvent(ZVireoFocusEvent *) {}
void ZVireoItem::focusOutEvent(ZVireoFocusEvent *) {}
bool ZVireoItem::childMouseEventFilter(ZVireoItem *, int, ZVireoPointerEvent *)
{
    return false;
}

// ---------------------------------------------------------------------------
// Creation

void ZVireoItem::classBegin()
{
    m_complete = false;
}

void ZVireoItem::componentComplete()
{
    // Set before the calls below, because the layer's update() creates nothing until the item
    // reports itself complete.
    m_complete = true;
    if (m_layer)
        m_layer->update();
    if (m_stateGroup)
        m_stateGroup->componentComplete();
}

// ---------------------------------------------------------------------------
// Layer

namespace {
using L = ZVireoItemLayer;
constexpr ZMetaMethodData kLayerMethods[] = {zvSignal("enabledChanged()"), zvSignal("effectChanged()"),
                                             zvSignal("effectItemChanged()")};
constexpr ZMetaPropertyData kLayerProperties[] = {
    zvProperty<&L::enabled, &L::setEnabled>("enabled", L::EnabledChanged),
    zvProperty<&L::effect, &L::setEffect>("effect", L::EffectChanged, "ZZmlComponent*"),
    zvProperty<&L::effectItem>("effectItem", L::EffectItemChanged, "ZObject*"),
};
constexpr ZClassInfoData kLayerInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoItemLayer, ZObject, kLayerInfo, zvNone, kLayerMethods, kLayerProperties)

ZVireoItemLayer::ZVireoItemLayer(ZVireoItem *item) : ZObject(item), m_item(item) {}

ZVireoItemLayer::~ZVireoItemLayer()
{
    // An effect item still parented to m_item is left to be deleted with that item; deleting it
    // here as well would free it twice.
    if (ZObject *o = m_effectItem.data())
        if (!o->isBeingDestroyed() && o->parent() != m_item)
            delete o;
}

void ZVireoItemLayer::setEnabled(bool on)
{
    if (zvAssign(this, m_enabled, on, EnabledChanged))
        update();
}

ZZmlComponent *ZVireoItemLayer::effect() const
{
    return m_effect.data();
}

void ZVireoItemLayer::setEffect(ZZmlComponent *c)
{
    if (m_effect.data() == c)
        return;
    m_effect = c;
    if (ZObject *o = m_effectItem.data()) {
        // The pointer is cleared before the delete, so code running during the deletion finds no
        // effect item. The old one always goes, because it was built from the previous component.
        m_effectItem.clear();
        delete o;
        zvNotify(this, EffectItemChanged);
    }
    zvNotify(this, EffectChanged);
    update();
}

void ZVireoItemLayer::update()
{
    // Compares what should exist with what does, so repeated calls with unchanged conditions do
    // nothing. During creation the item is incomplete and the effect waits for
    // componentComplete().
    const bool want = m_enabled && m_effect.data() && m_item->isComponentComplete();
    if (want && !m_effectItem.data()) {
        ZZmlComponent *c = m_effect.data();
        // Nothing is scheduled for later; the next call of update() tries again.
        if (!c->isReady()) {
            zmlWarning(m_item, "layer.effect: the effect component is not ready");
            return;
        }
        ZObject *o = c->create(m_item);
        if (!o)
            return;
        m_effectItem = o;
        zvNotify(this, EffectItemChanged);
    } else if (!want && m_effectItem.data()) {
        ZObject *o = m_effectItem.data();
        m_effectItem.clear();
        delete o;
        zvNotify(this, EffectItemChanged);
    }
}

// ---------------------------------------------------------------------------
// Transforms

namespace {
constexpr ZClassInfoData kTransformInfo[] = {{"ZML.Element", "anonymous"}};
}
// The type adds one class info entry and no members of its own, so the other tables are null with
// a count of 0 and the metacall has nothing to dispatch.
const ZMetaObject ZVireoTransform::staticMetaObject = {"ZVireoTransform",
                                                       &ZObject::staticMetaObject,
                                                       kTransformInfo,
                                                       1,
                                                       nullptr,
                                                       0,
                                                       nullptr,
                                                       0,
                                                       nullptr,
                                                       0,
                                                       &ZVireoTransform::zu_static_metacall};
void ZVireoTransform::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}
Z_OBJECT_IMPL(ZVireoTransform, ZObject)

namespace {
using TR = ZVireoTranslate;
constexpr ZMetaMethodData kTranslateMethods[] = {zvSignal("xChanged()"), zvSignal("yChanged()")};
constexpr ZMetaPropertyData kTranslateProperties[] = {
    zvProperty<&TR::x, &TR::setX>("x", TR::XChanged),
    zvProperty<&TR::y, &TR::setY>("y", TR::YChanged),
};
constexpr ZClassInfoData kTranslateInfo[] = {{"ZML.Element", "Translate"}};
}  // namespace
ZVIREO_META_OBJECT(ZVireoTranslate, ZVireoTransform, kTranslateInfo, zvNone, kTranslateMethods,
                   kTranslateProperties)

void ZVireoTranslate::setX(double v)
{
    zvAssign(this, m_x, v, XChanged);
}
void ZVireoTranslate::setY(double v)
{
    zvAssign(this, m_y, v, YChanged);
}
ZVireoTransform2D ZVireoTranslate::matrix() const
{
    return ZVireoTransform2D::translation(m_x, m_y);
}

namespace {
using V = ZVireoVector;
constexpr ZMetaMethodData kVectorMethods[] = {zvSignal("xChanged()"), zvSignal("yChanged()")};
constexpr ZMetaPropertyData kVectorProperties[] = {
    zvProperty<&V::x, &V::setX>("x", V::XChanged),
    zvProperty<&V::y, &V::setY>("y", V::YChanged),
};
constexpr ZClassInfoData kVectorInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace
ZVIREO_META_OBJECT(ZVireoVector, ZObject, kVectorInfo, zvNone, kVectorMethods, kVectorProperties)

void ZVireoVector::setX(double v)
{
    zvAssign(this, m_x, v, XChanged);
}
void ZVireoVector::setY(double v)
{
    zvAssign(this, m_y, v, YChanged);
}

namespace {
using RO = ZVireoRotation;
constexpr ZMetaMethodData kRotationMethods[] = {zvSignal("angleChanged()")};
// origin is constant because the vector object is never replaced. Its x and y change in place and
// send their own signals.
constexpr ZMetaPropertyData kRotationProperties[] = {
    zvProperty<&RO::angle, &RO::setAngle>("angle", RO::AngleChanged),
    zvConstant<&RO::origin>("origin", "ZVireoVector*"),
};
constexpr ZClassInfoData kRotationInfo[] = {{"ZML.Element", "Rotation"}};
}  // namespace
ZVIREO_META_OBJECT(ZVireoRotation, ZVireoTransform, kRotationInfo, zvNone, kRotationMethods,
                   kRotationProperties)

ZVireoRotation::ZVireoRotation() : m_origin(new ZVireoVector(this)) {}

void ZVireoRotation::setAngle(double v)
{
    zvAssign(this, m_angle, v, AngleChanged);
}

ZVireoTransform2D ZVireoRotation::matrix() const
{
    // Rotates about the origin point: with origin (10, 20), that point is shifted to (0, 0), left
    // there by the rotation and shifted back to (10, 20).
    const double ox = m_origin->x(), oy = m_origin->y();
    return ZVireoTransform2D::translation(ox, oy) * ZVireoTransform2D::rotation(m_angle) *
           ZVireoTransform2D::translation(-ox, -oy);
}

// ---------------------------------------------------------------------------
// FocusScope

namespace {
constexpr ZClassInfoData kFocusScopeInfo[] = {{"ZML.Element", "FocusScope"}};
}
ZVIREO_META_OBJECT(ZVireoFocusScope, ZVireoItem, kFocusScopeInfo, zvNone, zvNone, zvNone)

ZVireoFocusScope::ZVireoFocusScope(ZVireoItem *parent) : ZVireoItem(parent)
{
    // The base constructor has attached the item by now. That does no harm to focus, since a new
    // item has none to carry into the parent's scope.
    setFocusScope(true);
}
