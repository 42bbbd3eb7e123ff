/*
 * Lets objects that are not items react to the pointer on the item they are attached to. The base
 * class combines its own enabled flag with its item's enabled state in isActive(), and routes
 * changes of the flag, the item or the item's state into the virtual activeChanged(). The hover
 * and tap handlers override that hook to drop their state once they can no longer take events. A
 * tap runs from press() through move() to release() and ends in Tapped or Canceled.
 */
#include "zvireohandlers.h"

#include "zvireowindow.h"

#include <cmath>

namespace {
using H = ZVireoPointerHandler;
constexpr ZMetaMethodData kHandlerMethods[] = {zvSignal("enabledChanged()"), zvSignal("parentItemChanged()")};
constexpr ZMetaPropertyData kHandlerProperties[] = {
    zvProperty<&H::enabled, &H::setEnabled>("enabled", H::EnabledChanged),
    zvProperty<&H::parentItem>("parent", H::ParentItemChanged, "ZVireoItem*"),
    zvProperty<&H::parentItem>("target", H::ParentItemChanged, "ZVireoItem*"),
};
constexpr ZClassInfoData kHandlerInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPointerHandler, ZObject, kHandlerInfo, zvNone, kHandlerMethods, kHandlerProperties)

ZVireoPointerHandler::ZVireoPointerHandler(ZObject *parent) : ZObject(parent) {}

ZVireoPointerHandler::~ZVireoPointerHandler() = default;

void ZVireoPointerHandler::setEnabled(bool on)
{
    if (zvAssign(this, m_enabled, on, EnabledChanged)) {
        // The subclass reacts first, so a handler being switched off has dropped its state before
        // the window works out hover again. The window has to be asked because the pointer may
        // rest on the item without moving.
        activeChanged();
        if (ZVireoItem *i = m_item.data(); i && i->window())
            i->window()->updateHover();
    }
}

void ZVireoPointerHandler::setParentItem(ZVireoItem *item)
{
    if (m_item.data() == item)
        return;
    m_item = item;
    // isActive() also depends on the item, so a change there must reach activeChanged() just like
    // a change of m_enabled.
    if (item)
        zvConnect(item, ZVireoItem::EnabledChanged, this, [this](ZVariant **) { activeChanged(); });
    zvNotify(this, ParentItemChanged);
    activeChanged();
}

bool ZVireoPointerHandler::isActive() const
{
    ZVireoItem *i = m_item.data();
    return m_enabled && i && i->isEnabled();
}

void ZVireoPointerHandler::hoverChange(bool, const ZVireoPointerEvent &) {}
bool ZVireoPointerHandler::press(const ZVireoPointerEvent &)
{
    return false;
}
void ZVireoPointerHandler::move(const ZVireoPointerEvent &) {}
void ZVireoPointerHandler::release(const ZVireoPointerEvent &) {}
void ZVireoPointerHandler::cancel() {}

// ---------------------------------------------------------------------------

namespace {
using HH = ZVireoHoverHandler;
constexpr ZMetaMethodData kHoverMethods[] = {zvSignal("hoveredChanged()"), zvSignal("pointChanged()")};
constexpr ZMetaPropertyData kHoverProperties[] = {
    zvProperty<&HH::hovered>("hovered", HH::HoveredChanged),
};
constexpr ZClassInfoData kHoverInfo[] = {{"ZML.Element", "HoverHandler"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoHoverHandler, ZVireoPointerHandler, kHoverInfo, zvNone, kHoverMethods, kHoverProperties)

void ZVireoHoverHandler::hoverChange(bool inside, const ZVireoPointerEvent &event)
{
    const bool h = inside && isActive();
    m_point = event.position;
    zvAssign(this, m_hovered, h, HoveredChanged);
}

void ZVireoHoverHandler::activeChanged()
{
    // This only clears the flag. Becoming active does not set it, since only hoverChange() knows
    // whether the pointer is inside.
    if (!isActive())
        zvAssign(this, m_hovered, false, HoveredChanged);
}

// ---------------------------------------------------------------------------

namespace {
using TH = ZVireoTapHandler;
constexpr ZMetaMethodData kTapMethods[] = {
    zvSignal("pressedChanged()"), zvSignal("tapCountChanged()"), zvSignal("acceptedButtonsChanged()"),
    zvSignal("tapped()"),         zvSignal("canceled()"),
};
constexpr ZMetaPropertyData kTapProperties[] = {
    zvProperty<&TH::pressed>("pressed", TH::PressedChanged),
    zvProperty<&TH::tapCount>("tapCount", TH::TapCountChanged),
    zvProperty<&TH::acceptedButtons, &TH::setAcceptedButtons>("acceptedButtons", TH::AcceptedButtonsChanged),
};
constexpr ZClassInfoData kTapInfo[] = {{"ZML.Element", "TapHandler"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoTapHandler, ZVireoPointerHandler, kTapInfo, zvNone, kTapMethods, kTapProperties)

void ZVireoTapHandler::setAcceptedButtons(int b)
{
    zvAssign(this, m_buttons, b, AcceptedButtonsChanged);
}

void ZVireoTapHandler::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

bool ZVireoTapHandler::press(const ZVireoPointerEvent &e)
{
    // A second accepted button during a tap is refused, so m_pressPoint stays that of the first
    // press.
    if (!(e.button & m_buttons) || m_pressed)
        return false;
    // Kept in scene coordinates, so an item moving under a still pointer does not count as a drag.
    m_pressPoint = e.scenePosition;
    setPressed(true);
    return true;
}

void ZVireoTapHandler::move(const ZVireoPointerEvent &e)
{
    if (!m_pressed)
        return;
    const double dx = e.scenePosition.x - m_pressPoint.x, dy = e.scenePosition.y - m_pressPoint.y;
    // Straight-line distance: offsets of 3 and 4 give 5. After canceling, m_pressed is false, so
    // later moves and the release are ignored.
    if (std::hypot(dx, dy) > ZVireoWindow::dragThreshold()) {
        setPressed(false);
        zvNotify(this, Canceled);
    }
}

void ZVireoTapHandler::release(const ZVireoPointerEvent &e)
{
    if (!m_pressed)
        return;
    setPressed(false);
    ZVireoItem *item = parentItem();
    if (item && item->contains(e.position) && isActive()) {
        // Taps within the double-click interval count up.
        const int count = e.timestamp - m_lastTapTime <= 400 ? m_tapCount + 1 : 1;
        // Releases at 1000, 1300 and 1800 count 1, 2, 1, because the gaps are 300 and then 500.
        m_lastTapTime = e.timestamp;
        zvAssign(this, m_tapCount, count, TapCountChanged);
        zvNotify(this, Tapped);
    } else {
        zvNotify(this, Canceled);
    }
}

void ZVireoTapHandler::cancel()
{
    // Without a tap in progress nothing is sent, so Canceled pairs with an accepted press.
    if (m_pressed) {
        setPressed(false);
        zvNotify(this, Canceled);
    }
}

void ZVireoTapHandler::activeChanged()
{
    if (!isActive())
        cancel();
}
