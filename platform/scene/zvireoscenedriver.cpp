/*
 * Turns user actions into input calls on one window, which is the root, the root item's window or
 * a window made here. Item-based calls reduce to a point, the item's centre, and then share the
 * point-based calls; clicks, drags and typed text are built from those and from key(). Pointer and
 * key calls do nothing once the window is gone, since it is held by a guarded pointer.
 */
#include "zvireoscenedriver.h"

#include "zvireoanimation.h"
#include "zvireotext.h"

#include <zglobal.h>

ZVireoSceneDriver::ZVireoSceneDriver(ZObject *root)
{
    if (auto *w = zobject_cast<ZVireoWindow>(root)) {
        m_window = w;
    } else if (auto *item = zobject_cast<ZVireoItem>(root)) {
        if (item->window()) {
            m_window = item->window();
        } else {
            // The item is shown in a private window. Only this branch sets m_shown, so the
            // destructor leaves items that already had a window where they are.
            m_ownWindow = std::make_unique<ZVireoWindow>();
            m_ownWindow->setWidth(640);
            m_ownWindow->setHeight(480);
            item->setParentItem(m_ownWindow->contentItem());
            m_window = m_ownWindow.get();
            m_shown = item;
        }
    } else {
        zWarning("ZVireoSceneDriver: the root is neither a window nor an item");
    }
    m_clock = zvireoClockFor(root);
}

// Runs before the members are destroyed, so the item is detached from the content item while the
// private window still exists.
ZVireoSceneDriver::~ZVireoSceneDriver()
{
    if (ZVireoItem *item = m_shown.data())
        item->setParentItem(nullptr);
}

void ZVireoSceneDriver::advance(double ms)
{
    if (m_clock)
        m_clock->advance(ms);
}

// A null item gives a default point, and the pointer calls built on this still send their event
// there.
ZVireoPoint ZVireoSceneDriver::centerOf(const ZVireoItem *item)
{
    return item ? item->mapToScene(item->boundingRect().center()) : ZVireoPoint{};
}

void ZVireoSceneDriver::hover(const ZVireoItem *item)
{
    hoverAt(centerOf(item));
}

void ZVireoSceneDriver::hoverAt(const ZVireoPoint &p)
{
    if (ZVireoWindow *w = window())
        w->pointerMove(p);
}

void ZVireoSceneDriver::leave()
{
    if (ZVireoWindow *w = window())
        w->pointerLeave();
}

void ZVireoSceneDriver::press(const ZVireoItem *item, int button)
{
    pressAt(centerOf(item), button);
}

void ZVireoSceneDriver::pressAt(const ZVireoPoint &p, int button)
{
    if (ZVireoWindow *w = window())
        w->pointerPress(p, button);
}

void ZVireoSceneDriver::release(const ZVireoItem *item, int button)
{
    releaseAt(centerOf(item), button);
}

void ZVireoSceneDriver::releaseAt(const ZVireoPoint &p, int button)
{
    if (ZVireoWindow *w = window())
        w->pointerRelease(p, button);
}

void ZVireoSceneDriver::moveTo(const ZVireoPoint &p)
{
    hoverAt(p);
}

// The centre is taken once, so press and release hit the same point even if the press moves the
// item.
void ZVireoSceneDriver::click(const ZVireoItem *item, int button)
{
    clickAt(centerOf(item), button);
}

void ZVireoSceneDriver::clickAt(const ZVireoPoint &p, int button)
{
    pressAt(p, button);
    releaseAt(p, button);
}

void ZVireoSceneDriver::drag(const ZVireoPoint &from, const ZVireoPoint &to, int steps)
{
    // Ensures at least one move and keeps the division below away from zero.
    if (steps < 1)
        steps = 1;
    pressAt(from);
    // Starts at 1 because the press already happened at `from`. From x = 0 to 100 in 4 steps the
    // moves go to 25, 50, 75 and 100.
    for (int i = 1; i <= steps; ++i)
        moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    releaseAt(to);
}

void ZVireoSceneDriver::focus(ZVireoItem *item, int reason)
{
    if (item)
        item->forceActiveFocus(reason);
}

bool ZVireoSceneDriver::tab()
{
    return key(ZVireo::Key_Tab);
}

bool ZVireoSceneDriver::backtab()
{
    return key(ZVireo::Key_Backtab, std::string(), ZVireo::ShiftModifier);
}

// The release follows even when the press was not taken; only the press decides the result.
bool ZVireoSceneDriver::key(int k, const std::string &text, int modifiers)
{
    ZVireoWindow *w = window();
    if (!w)
        return false;
    const bool taken = w->keyPress(k, text, modifiers);
    w->keyRelease(k, text, modifiers);
    return taken;
}

void ZVireoSceneDriver::type(const std::string &text)
{
    const std::size_t n = ZVireoTextMetrics::length(text);
    // Counts and cuts by text characters rather than bytes, so a multi-byte character is sent as
    // one key.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string ch = ZVireoTextMetrics::mid(text, i, 1);
        // Stays 0 for a multi-byte character, which then arrives as text only.
        int k = 0;
        if (ch.size() == 1) {
            char c = ch[0];
            // Letters use the upper-case code: 'a' and 'A' both send key 65 and differ only in
            // their text, as no shift modifier is passed.
            if (c >= 'a' && c <= 'z')
                k = c - 'a' + 'A';
            else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
                k = c;
            else
                k = static_cast<unsigned char>(c);
        }
        key(k, ch);
    }
}
