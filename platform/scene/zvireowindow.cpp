/*
 * Runs a window of the scene: it holds the root item, turns raw pointer and key input into events
 * for items and handlers, and works out which item has active focus. A press goes to the items
 * under the point, topmost first, and the item that accepts it becomes the grabber, which receives
 * the later moves and releases. Keys start at the active focus item and climb through its parents.
 * The grabber, the handler grabs, the hovered items and the focus chain are kept as guarded
 * pointers, because event callbacks may delete items, and itemLeaving takes a departing subtree
 * out of them. The attached object at the end relays the state of whichever window its carrier is
 * in.
 */
#include "zvireowindow.h"

#include "zvireoanimation.h"
#include "zvireohandlers.h"
#include "zvireopalette.h"
#include "zvireoscene.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

namespace {
using W = ZVireoWindow;

constexpr ZMetaMethodData kWindowMethods[] = {
    zvSignal("widthChanged()"),          zvSignal("heightChanged()"), zvSignal("visibleChanged()"),
    zvSignal("titleChanged()"),          zvSignal("colorChanged()"),  zvSignal("activeFocusItemChanged()"),
    zvSignal("activeChanged()"),         zvSignal("paletteChanged()"),    zvSignal("devicePixelRatioChanged()"),
};
// Entries without a setter are read-only. The -1 given for data stands where the others name their
// change signal.
constexpr ZMetaPropertyData kWindowProperties[] = {
    zvProperty<&W::width, &W::setWidth>("width", W::WidthChanged),
    zvProperty<&W::height, &W::setHeight>("height", W::HeightChanged),
    zvProperty<&W::isVisible, &W::setVisible>("visible", W::VisibleChanged),
    zvProperty<&W::title, &W::setTitle>("title", W::TitleChanged),
    zvProperty<&W::color, &W::setColor>("color", W::ColorChanged),
    zvProperty<&W::isActive>("active", W::ActiveChanged),
    zvProperty<&W::activeFocusItem>("activeFocusItem", W::ActiveFocusItemChanged, "ZVireoItem*"),
    zvConstant<&W::contentItem>("contentItem", "ZVireoItem*"),
    zvConstant<&W::overlay>("overlay", "ZVireoItem*"),
    zvProperty<&W::palette>("palette", W::PaletteChanged, "ZVireoPalette*"),
    zvProperty<&W::data, &W::setData>("data", -1),
    zvProperty<&W::devicePixelRatio, &W::setDevicePixelRatio>("devicePixelRatio", W::DevicePixelRatioChanged),
};
// With data as the default property, and setData passing its list on, objects given to the window
// end up with the content item.
constexpr ZClassInfoData kWindowInfo[] = {{"ZML.Element", "Window"}, {"DefaultProperty", "data"}};

// Shared by all windows. It is read when a window first needs its overlay, so a later change
// leaves existing overlays as they are.
ZVireoWindow::OverlayFactory g_overlayFactory = nullptr;

// An item counts as part of its own subtree, and a null item is in none.
bool inSubtree(const ZVireoItem *item, const ZVireoItem *root)
{
    for (const ZVireoItem *a = item; a; a = a->parentItem())
        if (a == root)
            return true;
    return false;
}

// A disabled item never wants hover, whatever its handlers say; otherwise its own flag or a single
// interested handler is enough.
bool wantsHover(const ZVireoItem *item)
{
    if (!item->isEnabled())
        return false;
    if (item->acceptHoverEvents())
        return true;
    for (ZVireoPointerHandler *h : item->pointerHandlers())
        if (h && h->wantsHover())
            return true;
    return false;
}

// Children in the order they are drawn: by z, then in child order.
std::vector<ZVireoItem *> paintOrder(const ZVireoItem *item)
{
    std::vector<ZVireoItem *> v = item->childItems();
    // The sort must be stable to keep child order among equal z. Children A, B, C with z 0, 1, 0
    // are drawn A, C, B, so hit testing, which walks this backwards, meets B, C, A.
    std::stable_sort(v.begin(), v.end(), [](const ZVireoItem *a, const ZVireoItem *b) { return a->z() < b->z(); });
    return v;
}

// Appends the items under a scene point, topmost first: children go in before their parent, since
// they are drawn over it. An invisible item hides its whole subtree from the search.
void collectAt(ZVireoItem *item, const ZVireoPoint &scene, std::vector<ZVireoItem *> &out)
{
    if (!item->isVisible())
        return;
    const ZVireoPoint local = item->mapFromScene(scene);
    const bool inside = item->contains(local);
    // Only a clipping item cuts off its children here. Without clip, a child that sticks out of
    // its parent is still found, even though the parent itself is not added.
    if (item->clip() && !inside)
        return;
    const std::vector<ZVireoItem *> kids = paintOrder(item);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        collectAt(*it, scene, out);
    if (inside)
        out.push_back(item);
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoWindow, ZObject, kWindowInfo, zvNone, kWindowMethods, kWindowProperties)

ZVireoWindow::ZVireoWindow(ZObject *parent) : ZObject(parent)
{
    m_root = new ZVireoFocusScope;
    m_root->setParent(this);
    m_root->setObjectName("contentItem");
    // The root scope is the fixed start of the focus chain, so it carries the focus flag from the
    // beginning.
    m_root->m_focus = true;
    m_root->setWindowRecursive(this);
    updateActiveFocus(ZVireo::ActiveWindowFocusReason);
}

ZVireoWindow::~ZVireoWindow()
{
    // Set before the root goes, so that calls coming back while the items are torn down
    // (itemLeaving, updateActiveFocus, updateHover) return at once instead of working on a
    // half-destroyed tree.
    m_destroying = true;
    delete m_root;
    m_root = nullptr;
}

void ZVireoWindow::setOverlayFactory(OverlayFactory factory)
{
    g_overlayFactory = factory;
}

// Builds the overlay on first use and again if the earlier one has been deleted. It returns null
// when the factory yields nothing, or when the window is being destroyed and no overlay exists.
ZVireoItem *ZVireoWindow::overlay() const
{
    if (!m_overlay.data() && m_root && !m_destroying) {
        auto *self = const_cast<ZVireoWindow *>(this);
        ZVireoItem *o = g_overlayFactory ? g_overlayFactory(self) : new ZVireoItem;
        if (!o)
            return nullptr;
        // A parent chosen by the factory is respected; otherwise the window becomes the parent.
        if (!o->parent())
            o->setParent(self);
        o->setObjectName("overlay");
        // The high z puts the overlay last in paint order among the root's children, and therefore
        // first in hit testing, as long as no sibling has a higher one.
        o->setZ(1000000);
        o->setSize(m_width, m_height);
        o->setParentItem(m_root);
        m_overlay = o;
    }
    return m_overlay.data();
}

void ZVireoWindow::setWidth(double w)
{
    if (!zvAssign(this, m_width, w, WidthChanged))
        return;
    m_root->setWidth(w);
    // Reads the pointer rather than calling overlay(), which would create an overlay just to
    // resize it. One made later takes the current size at creation.
    if (ZVireoItem *o = m_overlay.data())
        o->setWidth(w);
}

void ZVireoWindow::setHeight(double h)
{
    if (!zvAssign(this, m_height, h, HeightChanged))
        return;
    m_root->setHeight(h);
    if (ZVireoItem *o = m_overlay.data())
        o->setHeight(h);
}

void ZVireoWindow::setVisible(bool v)
{
    // A hidden window has no active focus item, so showing or hiding it has to recompute the
    // chain.
    if (zvAssign(this, m_visible, v, VisibleChanged))
        updateActiveFocus(ZVireo::ActiveWindowFocusReason);
}

bool ZVireoWindow::setDevicePixelRatio(double r)
{
    // Written as !(r > 0) so that NaN is refused too: every comparison with NaN is false, whereas
    // r <= 0 would let it through. Infinity is caught by the second test. The result tells whether
    // the value was valid, not whether it changed.
    if (!(r > 0) || !std::isfinite(r)) {
        zmlWarning(this, "devicePixelRatio: must be a positive number; left at " + std::to_string(m_dpr));
        return false;
    }
    zvAssign(this, m_dpr, r, DevicePixelRatioChanged);
    return true;
}

void ZVireoWindow::setTitle(const std::string &t)
{
    zvAssign(this, m_title, t, TitleChanged);
}

void ZVireoWindow::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

ZVireoPalette *ZVireoWindow::palette() const
{
    // Created on first request, so a window whose palette is never read has none. The scene is
    // told of each new one.
    if (!m_palette) {
        m_palette = new ZVireoPalette(const_cast<ZVireoWindow *>(this));
        ZVireoScene::notePaletteCreated();
    }
    return m_palette;
}

ZVariantList ZVireoWindow::data() const
{
    return m_root ? m_root->data() : ZVariantList{};
}

void ZVireoWindow::setData(const ZVariantList &objects)
{
    if (m_root)
        m_root->setData(objects);
}

ZVireoWindow *ZVireoWindow::windowOf(const ZVireoItem *item)
{
    return item ? item->window() : nullptr;
}

double ZVireoWindow::now() const
{
    return zvireoClockFor(this)->now();
}

// ---------------------------------------------------------------------------
// Focus

void ZVireoWindow::updateActiveFocus(int reason)
{
    // Recomputes which items have active focus and tells those affected. A call made from one of
    // the callbacks below returns at once because of m_updatingFocus, so the notifications of one
    // change are not interleaved with those of another.
    if (m_destroying || m_updatingFocus || !m_root)
        return;
    m_updatingFocus = true;
    std::vector<ZVireoItem *> chain;
    // An inactive or hidden window gets an empty chain and so no active item. The scopes' own
    // focus items are not touched here, so the same chain can be found again afterwards.
    if (m_active && m_visible) {
        ZVireoItem *cur = m_root;
        chain.push_back(cur);
        // Follows each scope's focus item downwards. With root, then a scope S, then a field F,
        // the chain is root, S, F and F is active; if F is disabled or hidden, the walk stops and
        // S is active instead.
        while (cur->m_isFocusScope && cur->m_subFocusItem.data()) {
            ZVireoItem *n = cur->m_subFocusItem.data();
            if (!n->isVisible() || !n->isEnabled() || n->m_window != this)
                break;
            chain.push_back(n);
            if (!n->m_isFocusScope)
                break;
            cur = n;
        }
    }
    ZVireoItem *oldActive = m_activeFocusItem.data();
    ZVireoItem *newActive = chain.empty() ? nullptr : chain.back();
    std::vector<ZVireoItem *> old;
    for (const auto &p : m_focusChain)
        if (ZVireoItem *i = p.data())
            old.push_back(i);
    // The new chain and active item are stored before any callback runs, so code called from the
    // events below already reads the new state.
    m_focusChain.clear();
    for (ZVireoItem *i : chain)
        m_focusChain.emplace_back(i);
    m_activeFocusItem = newActive;
    // The order is: focus out to the old item, flags off, flags on, focus in to the new item, then
    // the signal. Focus in therefore arrives when the flags of the whole chain are settled.
    if (oldActive != newActive) {
        m_lastReason = reason;
        if (oldActive && !oldActive->m_destroying) {
            ZVireoFocusEvent e{reason};
            oldActive->focusOutEvent(&e);
        }
    }
    // Items in both chains are left alone. Going from root, S, F to root, S, G clears the flag of
    // F and sets that of G, while root and S see no change.
    for (ZVireoItem *i : old)
        if (std::find(chain.begin(), chain.end(), i) == chain.end() && !i->m_destroying)
            i->setActiveFocusFlag(false, reason);
    for (ZVireoItem *i : chain)
        if (std::find(old.begin(), old.end(), i) == old.end())
            i->setActiveFocusFlag(true, reason);
    if (oldActive != newActive) {
        if (newActive) {
            ZVireoFocusEvent e{reason};
            newActive->focusInEvent(&e);
        }
        zvNotify(this, ActiveFocusItemChanged);
    }
    m_updatingFocus = false;
}

// Drops what the window remembers about an item and everything below it: grab, handler grabs and
// hover, and the focus chain too if the item is being destroyed. Items already in destruction are
// forgotten without receiving events.
void ZVireoWindow::itemLeaving(ZVireoItem *item)
{
    if (m_destroying || !item)
        return;
    const bool dying = item->m_destroying;
    if (ZVireoItem *g = m_grabber.data(); g && inSubtree(g, item)) {
        // Cleared before the event, so that the callback finds the grab already gone.
        m_grabber.clear();
        if (!g->m_destroying)
            g->mouseUngrabEvent();
    }
    for (auto &h : m_handlerGrabs)
        if (ZVireoPointerHandler *ph = h.data(); ph && ph->parentItem() && inSubtree(ph->parentItem(), item)) {
            // Entries are blanked during the loop and erased after it, because erasing inside
            // would invalidate the iteration.
            h.clear();
            ph->cancel();
        }
    std::erase_if(m_handlerGrabs, [](const ZPointer<ZVireoPointerHandler> &p) { return !p.data(); });
    std::vector<ZVireoItem *> left;
    for (auto &p : m_hovered)
        if (ZVireoItem *i = p.data(); i && inSubtree(i, item)) {
            left.push_back(i);
            p.clear();
        }
    std::erase_if(m_hovered, [](const ZPointer<ZVireoItem> &p) { return !p.data(); });
    for (ZVireoItem *i : left) {
        i->m_underPointer = false;
        if (i->m_destroying)
            continue;
        // Leave events go out only now, once m_hovered no longer lists the subtree.
        ZVireoPointerEvent e = eventFor(i, m_pointer, ZVireo::NoButton, 0);
        i->hoverLeaveEvent(&e);
        for (ZVireoPointerHandler *h : i->pointerHandlers())
            if (h)
                h->hoverChange(false, e);
    }
    if (dying) {
        // The focus chain forgets the subtree at once; the item recomputes it after.
        for (auto &p : m_focusChain)
            if (ZVireoItem *i = p.data(); i && inSubtree(i, item)) {
                i->m_activeFocus = false;
                p.clear();
            }
        std::erase_if(m_focusChain, [](const ZPointer<ZVireoItem> &p) { return !p.data(); });
        if (ZVireoItem *a = m_activeFocusItem.data(); a && inSubtree(a, item))
            m_activeFocusItem.clear();
    }
}

// ---------------------------------------------------------------------------
// Pointer

ZVireoPointerEvent ZVireoWindow::eventFor(const ZVireoItem *item, const ZVireoPoint &scene, int button,
                                          int modifiers) const
{
    // The event holds the position in the item's own coordinates, or in scene coordinates without
    // an item. The buttons field is the held set at this moment: a press already includes its
    // button, a release no longer does.
    ZVireoPointerEvent e;
    e.position = item ? item->mapFromScene(scene) : scene;
    e.scenePosition = scene;
    e.button = button;
    e.buttons = m_buttons;
    e.modifiers = modifiers;
    e.timestamp = now();
    return e;
}

std::vector<ZVireoItem *> ZVireoWindow::itemsAt(const ZVireoPoint &p) const
{
    std::vector<ZVireoItem *> out;
    if (m_root)
        collectAt(m_root, p, out);
    return out;
}

std::vector<ZVireoItem *> ZVireoWindow::hoveredItems() const
{
    std::vector<ZVireoItem *> out;
    for (const auto &p : m_hovered)
        if (ZVireoItem *i = p.data())
            out.push_back(i);
    return out;
}

// Brings the hovered set in line with the last pointer position and sends leave, enter and move
// events for the difference. When the pointer is outside, the new set is empty and every hovered
// item gets a leave.
void ZVireoWindow::updateHover()
{
    if (m_destroying)
        return;
    std::vector<ZVireoItem *> next;
    if (m_pointerInside) {
        for (ZVireoItem *i : itemsAt(m_pointer))
            if (wantsHover(i)) {
                // The topmost item that wants hover takes it together with its interested
                // ancestors; the break keeps items lying beneath it, such as overlapped siblings,
                // from being hovered as well.
                for (ZVireoItem *a = i; a; a = a->parentItem())
                    if (wantsHover(a))
                        next.push_back(a);
                break;
            }
    }
    std::vector<ZVireoItem *> old = hoveredItems();
    // Replaced before the events go out, so hoveredItems() gives the new set to a callback that
    // asks.
    m_hovered.clear();
    for (ZVireoItem *i : next)
        m_hovered.emplace_back(i);
    for (ZVireoItem *i : old)
        if (std::find(next.begin(), next.end(), i) == next.end()) {
            i->m_underPointer = false;
            ZVireoPointerEvent e = eventFor(i, m_pointer, ZVireo::NoButton, 0);
            i->hoverLeaveEvent(&e);
            for (ZVireoPointerHandler *h : i->pointerHandlers())
                if (h)
                    h->hoverChange(false, e);
        }
    // Enter from the outermost item in.
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
        ZVireoItem *i = *it;
        ZVireoPointerEvent e = eventFor(i, m_pointer, ZVireo::NoButton, 0);
        const bool entered = std::find(old.begin(), old.end(), i) == old.end();
        i->m_underPointer = true;
        if (entered)
            i->hoverEnterEvent(&e);
        else
            i->hoverMoveEvent(&e);
        // A handler that does not want hover is told false even though the pointer is over its
        // item.
        for (ZVireoPointerHandler *h : i->pointerHandlers())
            if (h)
                h->hoverChange(h->wantsHover(), e);
    }
}

void ZVireoWindow::setPointerGrabber(ZVireoItem *item)
{
    ZVireoItem *old = m_grabber.data();
    if (old == item)
        return;
    // The new grabber is in place before the old one hears of its loss. Passing null just releases
    // the grab.
    m_grabber = item;
    if (old && !old->m_destroying)
        old->mouseUngrabEvent();
}

// Offers an event to the enabled filtering ancestors of the target; the first to return true takes
// it and the target must not receive it. Each filter gets its own event in its own coordinates, so
// changes it makes there do not reach the caller's event.
bool ZVireoWindow::filterFromAncestors(ZVireoItem *target, int type, ZVireoPointerEvent *ev, const ZVireoPoint &scene)
{
    std::vector<ZVireoItem *> ancestors;
    for (ZVireoItem *a = target->parentItem(); a; a = a->parentItem())
        if (a->filtersChildMouseEvents() && a->isEnabled())
            ancestors.push_back(a);
    // The outermost filter looks first.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        ZVireoPointerEvent fe = eventFor(*it, scene, ev->button, ev->modifiers);
        if ((*it)->childMouseEventFilter(target, type, &fe))
            return true;
    }
    return false;
}

// Goes down through the items under the point until one accepts the press. Handlers do not stop
// this: those that take the press are recorded, and the item and the items below can still be
// offered it.
void ZVireoWindow::deliverPress(const ZVireoPoint &p, int button, int modifiers)
{
    for (ZVireoItem *item : itemsAt(p)) {
        if (!item->isEnabled())
            continue;
        ZPointer<ZVireoItem> guard(item);
        // Iterates over a copy, since press() may add handlers to the item or remove them.
        for (ZVireoPointerHandler *h : std::vector<ZVireoPointerHandler *>(item->pointerHandlers())) {
            if (!h || !h->isActive())
                continue;
            ZVireoPointerEvent he = eventFor(item, p, button, modifiers);
            if (h->press(he))
                m_handlerGrabs.emplace_back(h);
        }
        // A handler or a filter may have deleted the item, which the guard reveals; delivery then
        // ends.
        if (!guard.data())
            return;
        if (!(item->acceptedMouseButtons() & button))
            continue;
        ZVireoPointerEvent e = eventFor(item, p, button, modifiers);
        if (filterFromAncestors(item, ZVireoItem::PointerPress, &e, p))
            return;
        if (!guard.data())
            return;
        // Acceptance is the default; an item must clear the flag to let the press go on to the
        // next item below.
        e.accepted = true;
        item->mousePressEvent(&e);
        if (e.accepted && guard.data()) {
            setPointerGrabber(item);
            return;
        }
    }
}

void ZVireoWindow::deliverToGrabber(int type, const ZVireoPoint &p, int button, int modifiers)
{
    ZVireoItem *g = m_grabber.data();
    if (!g)
        return;
    ZVireoPointerEvent e = eventFor(g, p, button, modifiers);
    if (filterFromAncestors(g, type, &e, p))
        return;
    // A filter that let the event pass may still have moved the grab or deleted the grabber, so it
    // is read again and the event rebuilt in the coordinates of the current one.
    g = m_grabber.data();
    if (!g)
        return;
    e = eventFor(g, p, button, modifiers);
    e.accepted = true;
    if (type == ZVireoItem::PointerMove)
        g->mouseMoveEvent(&e);
    else
        g->mouseReleaseEvent(&e);
}

void ZVireoWindow::deliverToHandlers(int type, const ZVireoPoint &p, int button, int modifiers)
{
    // Works on a copy, because callbacks can change the list, for instance through itemLeaving.
    // The copied guarded pointers still turn null when a handler is deleted.
    const auto grabs = m_handlerGrabs;
    if (type == ZVireoItem::PointerRelease)
        m_handlerGrabs.clear();
    for (const auto &hp : grabs) {
        ZVireoPointerHandler *h = hp.data();
        if (!h || !h->parentItem())
            continue;
        ZVireoPointerEvent e = eventFor(h->parentItem(), p, button, modifiers);
        if (type == ZVireoItem::PointerMove)
            h->move(e);
        else
            h->release(e);
    }
}

void ZVireoWindow::pointerMove(const ZVireoPoint &p, int modifiers)
{
    if (m_destroying)
        return;
    // Stored first, because updateHover() takes the position from here and not as an argument.
    m_pointer = p;
    m_pointerInside = true;
    if (m_buttons) {
        deliverToHandlers(ZVireoItem::PointerMove, p, ZVireo::NoButton, modifiers);
        deliverToGrabber(ZVireoItem::PointerMove, p, ZVireo::NoButton, modifiers);
    }
    updateHover();
}

void ZVireoWindow::pointerPress(const ZVireoPoint &p, int button, int modifiers)
{
    if (m_destroying)
        return;
    // A press at a new place, or after the pointer had left, counts as a move first, so hover is
    // up to date before the press is delivered.
    if (m_pointer != p || !m_pointerInside)
        pointerMove(p, modifiers);
    if (m_buttons & button)
        return;  // already held
    // Buttons are kept as a bit set. With 1 held, pressing 2 gives 3; releasing 1 leaves 2 and the
    // grab stays, and only releasing 2 as well gives 0 and ends it.
    m_buttons |= button;
    if (m_grabber.data())
        return;  // another button is held: the grabber keeps the pointer
    deliverPress(p, button, modifiers);
}

void ZVireoWindow::pointerRelease(const ZVireoPoint &p, int button, int modifiers)
{
    if (m_destroying)
        return;
    // Sent while the button still counts as held, so the grabber and the handlers see the final
    // position as a move before the release.
    if (m_pointer != p)
        pointerMove(p, modifiers);
    if (!(m_buttons & button))
        return;
    m_buttons &= ~button;
    deliverToHandlers(ZVireoItem::PointerRelease, p, button, modifiers);
    deliverToGrabber(ZVireoItem::PointerRelease, p, button, modifiers);
    // Cleared directly and not through setPointerGrabber(), since a grab that ends with its
    // release needs no mouseUngrabEvent.
    if (!m_buttons)
        m_grabber.clear();
    // The release may have moved, shown or hidden items under a pointer that stands still.
    updateHover();
}

void ZVireoWindow::pointerLeave()
{
    if (m_destroying)
        return;
    // Held buttons and the grabber are kept, so a drag goes on when the pointer leaves; the next
    // move counts it as inside again.
    m_pointerInside = false;
    updateHover();
}

// ---------------------------------------------------------------------------
// Keys

bool ZVireoWindow::keyPress(int key, const std::string &text, int modifiers)
{
    // Offers the key to the active focus item and then to its parents until one accepts. Disabled
    // items are passed over, but their parents are still asked. The result is true when the key
    // was used.
    if (m_destroying)
        return false;
    ZVireoKeyEvent e;
    e.key = key;
    e.text = text;
    e.modifiers = modifiers;
    for (ZVireoItem *i = m_activeFocusItem.data(); i; i = i->parentItem()) {
        if (!i->isEnabled())
            continue;
        ZPointer<ZVireoItem> guard(i);
        e.accepted = true;
        i->keyPressEvent(&e);
        if (e.accepted)
            return true;
        // Without the item there is no parent to climb to, so the search ends.
        if (!guard.data())
            return false;
    }
    // Tab moves the focus only when no item accepted the key, so an editor can keep it for itself.
    // Backtab, or Tab with Shift, goes backwards; without an active item the search starts from
    // the root.
    if (key == ZVireo::Key_Tab || key == ZVireo::Key_Backtab) {
        const bool forward = key == ZVireo::Key_Tab && !(modifiers & ZVireo::ShiftModifier);
        ZVireoItem *from = m_activeFocusItem.data();
        ZVireoItem *next = from ? from->nextItemInFocusChain(forward) : m_root->nextItemInFocusChain(forward);
        if (next) {
            next->forceActiveFocus(forward ? ZVireo::TabFocusReason : ZVireo::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Climbs like keyPress, but a release never moves the focus.
bool ZVireoWindow::keyRelease(int key, const std::string &text, int modifiers)
{
    if (m_destroying)
        return false;
    ZVireoKeyEvent e;
    e.key = key;
    e.text = text;
    e.modifiers = modifiers;
    for (ZVireoItem *i = m_activeFocusItem.data(); i; i = i->parentItem()) {
        if (!i->isEnabled())
            continue;
        e.accepted = true;
        i->keyReleaseEvent(&e);
        if (e.accepted)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The attached Window object

namespace {
using WA = ZVireoWindowAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {
    zvSignal("windowChanged()"), zvSignal("widthChanged()"),           zvSignal("heightChanged()"),
    zvSignal("activeChanged()"), zvSignal("activeFocusItemChanged()"), zvSignal("contentItemChanged()"),
};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&WA::window>("window", WA::WindowChanged, "ZVireoWindow*"),
    zvProperty<&WA::width>("width", WA::WidthChanged),
    zvProperty<&WA::height>("height", WA::HeightChanged),
    zvProperty<&WA::active>("active", WA::ActiveChanged),
    zvProperty<&WA::activeFocusItem>("activeFocusItem", WA::ActiveFocusItemChanged, "ZVireoItem*"),
    zvProperty<&WA::contentItem>("contentItem", WA::ContentItemChanged, "ZVireoItem*"),
};
constexpr ZClassInfoData kAttachedInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoWindowAttached, ZObject, kAttachedInfo, zvNone, kAttachedMethods, kAttachedProperties)

ZVireoWindowAttached::ZVireoWindowAttached(ZObject *carrier) : ZObject(carrier), m_carrier(carrier)
{
    // Follow the carrier (or the item it belongs to) into windows.
    for (const ZObject *o = carrier; o; o = ZVireoScene::ancestorOf(o)) {
        if (auto *item = zobject_cast<ZVireoItem>(const_cast<ZObject *>(o))) {
            // Only the nearest item is watched, and the search ends there, as follow() takes the
            // window from that same item. A carrier that reaches a window first has nothing to
            // watch.
            zvConnect(item, ZVireoItem::WindowChanged, this, [this](ZVariant **) { follow(); });
            break;
        }
        if (zobject_cast<ZVireoWindow>(const_cast<ZObject *>(o)))
            break;
    }
    follow();
}

// The new object gets the carrier as its parent.
ZObject *ZVireoWindowAttached::create(ZObject *carrier)
{
    return new ZVireoWindowAttached(carrier);
}

void ZVireoWindowAttached::follow()
{
    // The window of the nearest item (or the window itself) on the way up.
    ZVireoWindow *w = nullptr;
    for (const ZObject *o = m_carrier; o; o = ZVireoScene::ancestorOf(o)) {
        if (auto *win = zobject_cast<ZVireoWindow>(const_cast<ZObject *>(o))) {
            w = win;
            break;
        }
        if (auto *item = zobject_cast<ZVireoItem>(const_cast<ZObject *>(o))) {
            w = item->window();
            break;
        }
    }
    // Nothing is emitted while the window stays the same, for example when an item moves within
    // it.
    if (w == m_window.data())
        return;
    // The old window must be cut off first, or its changes would still be relayed as if they came
    // from the new one.
    for (auto &c : m_windowConnections)
        ZObject::disconnect(c);
    m_windowConnections.clear();
    m_window = w;
    if (w) {
        // Makes a slot that repeats one given signal from this object. The content item needs
        // none, as it is a constant property of a window and changes here only with the window
        // itself.
        auto relay = [this](Signal s) { return [this, s](ZVariant **) { zvNotify(this, s); }; };
        m_windowConnections.push_back(zvConnect(w, ZVireoWindow::WidthChanged, this, relay(WidthChanged)));
        m_windowConnections.push_back(zvConnect(w, ZVireoWindow::HeightChanged, this, relay(HeightChanged)));
        m_windowConnections.push_back(zvConnect(w, ZVireoWindow::ActiveChanged, this, relay(ActiveChanged)));
        m_windowConnections.push_back(
            zvConnect(w, ZVireoWindow::ActiveFocusItemChanged, this, relay(ActiveFocusItemChanged)));
    }
    // The other values are read through the window, so all are announced when it changes, even if
    // a width, say, happens to be equal in both.
    zvNotify(this, WindowChanged);
    zvNotify(this, WidthChanged);
    zvNotify(this, HeightChanged);
    zvNotify(this, ActiveChanged);
    zvNotify(this, ActiveFocusItemChanged);
    zvNotify(this, ContentItemChanged);
}

// Without a window the sizes read as 0, active as false and the items as null, so bindings need no
// check of their own.
double ZVireoWindowAttached::width() const
{
    return m_window ? m_window->width() : 0;
}

double ZVireoWindowAttached::height() const
{
    return m_window ? m_window->height() : 0;
}

bool ZVireoWindowAttached::active() const
{
    return m_window ? m_window->isActive() : false;
}

ZVireoItem *ZVireoWindowAttached::activeFocusItem() const
{
    return m_window ? m_window->activeFocusItem() : nullptr;
}

ZVireoItem *ZVireoWindowAttached::contentItem() const
{
    return m_window ? m_window->contentItem() : nullptr;
}
