/*
 * Resolves the object a test names to an item on screen and hands the action to the scene driver
 * built on the root. Hover, press, release, click and both focus calls go through itemOf() first;
 * an object without an item ends in refuse(), which warns, and nothing is sent. Key presses and
 * releases go to the window instead and give false when there is none.
 */
#include "zvireodriver.h"

#include "zvireoabstractbutton.h"
#include "zvireopopup.h"

#include <zglobal.h>

namespace {
void refuse(const char *action, ZObject *o)
{
    zWarning(std::string("ZVireoControlDriver::") + action + ": " +
             (o ? std::string(o->metaObject()->className()) : std::string("null")) + " is not a control on screen");
}
}  // namespace

ZVireoControlDriver::ZVireoControlDriver(ZObject *root) : m_scene(std::make_unique<ZVireoSceneDriver>(root)) {}

ZVireoControlDriver::~ZVireoControlDriver() = default;

ZVireoItem *ZVireoControlDriver::itemOf(ZObject *control)
{
    if (auto *item = zobject_cast<ZVireoItem>(control))
        return item;
    if (auto *popup = zobject_cast<ZVireoPopup>(control))
        return popup->popupItem();
    return nullptr;
}

ZVireoPoint ZVireoControlDriver::mapToWindow(ZObject *control, const ZVireoPoint &p)
{
    ZVireoItem *item = itemOf(control);
    // Without an item there is nothing to map by, so the point comes back unchanged and no warning
    // is given.
    return item ? item->mapToScene(p) : p;
}

void ZVireoControlDriver::hover(ZObject *control)
{
    if (ZVireoItem *i = itemOf(control))
        m_scene->hover(i);
    else
        refuse("hover", control);
}

void ZVireoControlDriver::leave()
{
    m_scene->leave();
}

void ZVireoControlDriver::press(ZObject *control)
{
    if (ZVireoItem *i = itemOf(control))
        m_scene->press(i);
    else
        refuse("press", control);
}

void ZVireoControlDriver::release(ZObject *control)
{
    if (ZVireoItem *i = itemOf(control))
        m_scene->release(i);
    else
        refuse("release", control);
}

void ZVireoControlDriver::click(ZObject *control)
{
    if (ZVireoItem *i = itemOf(control))
        m_scene->click(i);
    else
        refuse("click", control);
}

bool ZVireoControlDriver::focusByTab(ZObject *control)
{
    ZVireoItem *target = itemOf(control);
    ZVireoWindow *w = window();
    if (!target || !w) {
        refuse("focusByTab", control);
        return false;
    }
    // Once round the whole chain at most.
    int budget = 1;
    // Counts the chain to bound the Tab presses below. A content item followed by three more items
    // gives a budget of 5, one more than the items. The 10000 cap ends the walk if the chain loops
    // without coming back to the content item.
    for (ZVireoItem *i = w->contentItem(); i;) {
        ++budget;
        ZVireoItem *next = i->nextItemInFocusChain(true);
        if (!next || next == w->contentItem() || budget > 10000)
            break;
        i = next;
    }
    // Focus is tested before each Tab, so a control that already has it costs no key press; the
    // return after the loop covers the last Tab.
    for (int n = 0; n < budget; ++n) {
        if (target->hasActiveFocus())
            return true;
        if (!m_scene->tab())
            break;
    }
    return target->hasActiveFocus();
}

void ZVireoControlDriver::focusByPointer(ZObject *control)
{
    if (ZVireoItem *i = itemOf(control))
        m_scene->focus(i, ZVireo::MouseFocusReason);
    else
        refuse("focusByPointer", control);
}

bool ZVireoControlDriver::keyPress(int key, const std::string &text)
{
    ZVireoWindow *w = window();
    return w && w->keyPress(key, text);
}

bool ZVireoControlDriver::keyRelease(int key, const std::string &text)
{
    ZVireoWindow *w = window();
    return w && w->keyRelease(key, text);
}

bool ZVireoControlDriver::setChecked(ZObject *button, bool checked)
{
    auto *b = zobject_cast<ZVireoAbstractButton>(button);
    if (!b) {
        refuse("setChecked", button);
        return false;
    }
    // The state is read again before every click: a button already in the wanted state gets none,
    // and one that does not react ends in false after three.
    for (int n = 0; n < 3 && b->isChecked() != checked; ++n)
        click(b);
    return b->isChecked() == checked;
}

bool ZVireoControlDriver::open(ZObject *popup)
{
    auto *p = zobject_cast<ZVireoPopup>(popup);
    if (!p) {
        refuse("open", popup);
        return false;
    }
    p->open();
    // Opening can fail to show the popup, so the result is its visibility after the call. close()
    // below returns true once the request is made, whatever the popup does next.
    return p->isVisible();
}

bool ZVireoControlDriver::close(ZObject *popup)
{
    auto *p = zobject_cast<ZVireoPopup>(popup);
    if (!p) {
        refuse("close", popup);
        return false;
    }
    p->close();
    return true;
}

void ZVireoControlDriver::setMirrored(ZObject *item, bool on, bool childrenInherit)
{
    ZObject *carrier = item;
    if (auto *popup = zobject_cast<ZVireoPopup>(item))
        carrier = popup->popupItem();
    if (!zobject_cast<ZVireoItem>(carrier)) {
        refuse("setMirrored", item);
        return;
    }
    ZVireoLayoutMirroringAttached *a = ZVireoLayoutMirroringAttached::of(carrier, true);
    // Set before enabling, so the inherit choice is already in place when mirroring switches on.
    a->setChildrenInherit(childrenInherit);
    a->setEnabled(on);
}
