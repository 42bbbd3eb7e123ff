/*
 * Turns pointer and key events into press, release, cancel and click signals, and keeps the
 * checked, down and indicator state that goes with them. Mouse and key handlers both lead into
 * handlePress, handleRelease and handleCancel; m_keyPress tells which kind of input owns the
 * current press, so the other kind's release does not end it. A completed release runs
 * nextCheckState, which goes through setChecked and so unchecks exclusive siblings. Losing the
 * grab, focus, visibility or enabled state ends a press through handleCancel instead, with no
 * click.
 */
#include "zvireoabstractbutton.h"

#include "zvireotemplateshelpers.h"

namespace {
using B = ZVireoAbstractButton;
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("textChanged()"),
    zvSignal("iconChanged()"),
    zvSignal("displayChanged()"),
    zvSignal("checkableChanged()"),
    zvSignal("checkedChanged()"),
    zvSignal("autoExclusiveChanged()"),
    zvSignal("pressedChanged()"),
    zvSignal("downChanged()"),
    zvSignal("pressXChanged()"),
    zvSignal("pressYChanged()"),
    zvSignal("indicatorChanged()"),
    zvSignal("implicitIndicatorWidthChanged()"),
    zvSignal("implicitIndicatorHeightChanged()"),
    zvSignal("pressed()"),
    zvSignal("released()"),
    zvSignal("clicked()"),
    zvSignal("toggled()"),
    zvSignal("canceled()"),
    zvMethod<&B::toggle>("toggle()"),
};
// Keys and values pair up by position, so a new entry must go at the same index in both arrays.
const char *const kDisplayKeys[] = {"IconOnly", "TextOnly", "TextBesideIcon", "TextUnderIcon"};
const int kDisplayValues[] = {0, 1, 2, 3};
constexpr ZMetaEnumData kEnums[] = {zvEnum("Display", kDisplayKeys, kDisplayValues)};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&B::text, &B::setText, &B::resetText>("text", B::TextChanged),
    zvProperty<&B::sharedIcon, &B::setSharedIcon, &B::resetIcon>("icon", B::IconChanged),
    zvProperty<&B::display, &B::setDisplay, &B::resetDisplay>("display", B::DisplayChanged, "Display"),
    zvProperty<&B::isCheckable, &B::setCheckable>("checkable", B::CheckableChanged),
    zvProperty<&B::isChecked, &B::setChecked>("checked", B::CheckedChanged),
    zvProperty<&B::autoExclusive, &B::setAutoExclusive>("autoExclusive", B::AutoExclusiveChanged),
    zvProperty<&B::isPressed>("pressed", B::PressedChanged),
    zvProperty<&B::isDown, &B::setDown, &B::resetDown>("down", B::DownChanged),
    zvProperty<&B::pressX>("pressX", B::PressXChanged),
    zvProperty<&B::pressY>("pressY", B::PressYChanged),
    zvProperty<&B::indicator, &B::setIndicator>("indicator", B::IndicatorChanged, "ZVireoItem*"),
    zvProperty<&B::implicitIndicatorWidth>("implicitIndicatorWidth", B::ImplicitIndicatorWidthChanged),
    zvProperty<&B::implicitIndicatorHeight>("implicitIndicatorHeight", B::ImplicitIndicatorHeightChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "AbstractButton"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoAbstractButton, ZVireoControl, kInfo, kEnums, kMethods, kProperties)

ZVireoAbstractButton::ZVireoAbstractButton(ZVireoItem *parent) : ZVireoControl(parent)
{
    setAcceptedMouseButtons(ZVireo::LeftButton);
    setFocusPolicy(StrongFocus);
}

ZVireoAbstractButton::~ZVireoAbstractButton()
{
    // The connected lambdas capture this, so they are dropped before the members they touch go
    // away.
    zvDisconnectAll(m_indicatorConnections);
}

void ZVireoAbstractButton::setText(const std::string &t)
{
    if (m_text == t)
        return;
    m_text = t;
    buttonChange(ButtonTextChange);
    zvNotify(this, TextChanged);
}

void ZVireoAbstractButton::setIcon(const ZVireoIcon &icon)
{
    // Compares icon values before wrapping, so an equal icon returns here without a new shared
    // handle being made.
    if (m_icon.get() == icon)
        return;
    setSharedIcon(ZVireoSharedIcon(icon));
}

void ZVireoAbstractButton::setSharedIcon(ZVireoSharedIcon icon)
{
    if (m_icon == icon)
        return;
    m_icon = std::move(icon);
    buttonChange(ButtonIconChange);
    zvNotify(this, IconChanged);
}

bool ZVireoAbstractButton::setDisplay(Display d)
{
    // The range test relies on the four values being contiguous: 4 or -1 is refused and m_display
    // stays as it was.
    if (d < IconOnly || d > TextUnderIcon)
        return zvRefuse(this, "display", d, "IconOnly 0, TextOnly 1, TextBesideIcon 2, TextUnderIcon 3");
    zvAssign(this, m_display, d, DisplayChanged);
    return true;
}

void ZVireoAbstractButton::setCheckable(bool on)
{
    if (m_checkable == on)
        return;
    m_checkable = on;
    buttonChange(ButtonCheckableChange);
    zvNotify(this, CheckableChanged);
}

void ZVireoAbstractButton::setChecked(bool on)
{
    // Checking implies checkable, so CheckableChanged comes before CheckedChanged. Unchecking
    // leaves m_checkable alone.
    if (on && !m_checkable)
        setCheckable(true);
    if (m_checked == on)
        return;
    // Stored before the siblings are unchecked, so their handlers already see this button as
    // checked. When B takes over from a checked A, A's CheckedChanged is emitted before B's.
    m_checked = on;
    if (on)
        uncheckSiblings();
    buttonChange(ButtonCheckedChange);
    zvNotify(this, CheckedChanged);
}

void ZVireoAbstractButton::setAutoExclusive(bool on)
{
    if (m_autoExclusive == on)
        return;
    m_autoExclusive = on;
    buttonChange(ButtonAutoExclusiveChange);
    zvNotify(this, AutoExclusiveChanged);
}

void ZVireoAbstractButton::uncheckSiblings()
{
    if (!m_autoExclusive)
        return;
    ZVireoItem *p = parentItem();
    if (!p)
        return;
    // Iterates over a copy, because setChecked(false) notifies and a handler may add or remove
    // children of the parent.
    const auto siblings = p->childItems();
    for (ZVireoItem *s : siblings) {
        auto *b = zobject_cast<ZVireoAbstractButton>(s);
        if (b && b != this && b->m_autoExclusive && b->m_checked)
            b->setChecked(false);
    }
}

void ZVireoAbstractButton::toggle()
{
    // Bypasses nextCheckState: this can uncheck a checked exclusive button, makes an uncheckable
    // one checkable, and emits no Toggled.
    setChecked(!m_checked);
}

void ZVireoAbstractButton::setDown(bool on)
{
    // Read before the override is stored, to compare effective values. With the button pressed and
    // no override, setDown(false) goes from true to false and notifies; setDown(true) notifies
    // nobody but still pins the value against later presses.
    const bool old = isDown();
    m_downSet = true;
    m_down = on;
    if (old != on) {
        buttonChange(ButtonDownChange);
        zvNotify(this, DownChanged);
    }
}

void ZVireoAbstractButton::resetDown()
{
    if (!m_downSet)
        return;
    // Without the override, down follows pressed again, so a signal is due only if the two
    // differed.
    const bool old = isDown();
    m_downSet = false;
    if (old != isDown()) {
        buttonChange(ButtonDownChange);
        zvNotify(this, DownChanged);
    }
}

void ZVireoAbstractButton::setPressed(bool on)
{
    if (m_pressed == on)
        return;
    m_pressed = on;
    zvNotify(this, PressedChanged);
    // Down mirrors pressed unless setDown has overridden it, in which case a press leaves it
    // unchanged.
    if (!m_downSet)
        zvNotify(this, DownChanged);
    buttonChange(ButtonPressedChange);
}

void ZVireoAbstractButton::setPressPoint(const ZVireoPoint &p)
{
    const ZVireoPoint old = m_pressPoint;
    // Both coordinates are stored before either signal, so a PressXChanged handler reads the
    // matching new y.
    m_pressPoint = p;
    if (!zvSame(old.x, p.x))
        zvNotify(this, PressXChanged);
    if (!zvSame(old.y, p.y))
        zvNotify(this, PressYChanged);
}

// -- indicator

void ZVireoAbstractButton::setIndicator(ZVireoItem *item)
{
    ZVireoItem *old = m_indicator.data();
    if (old == item || item == this)
        return;
    // Detached only while still a child here; an old indicator that was moved to another parent
    // stays there.
    if (old && old->parentItem() == this)
        old->setParentItem(nullptr);
    zvDisconnectAll(m_indicatorConnections);
    m_indicator = item;
    if (item) {
        if (item->parentItem() != this)
            item->setParentItem(this);
        auto update = [this] { updateImplicitIndicatorSize(); };
        m_indicatorConnections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
        m_indicatorConnections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
        // A destroyed indicator takes this path rather than setIndicator: the connections are
        // forgotten, both implicit sizes fall to 0 and IndicatorChanged is emitted.
        m_indicatorConnections.push_back(ZObject::connect(item, ZObject::DestroyedSignal, this, [this](ZVariant **) {
            m_indicatorConnections.clear();
            m_indicator.clear();
            updateImplicitIndicatorSize();
            zvNotify(this, IndicatorChanged);
        }));
    }
    updateImplicitIndicatorSize();
    zvNotify(this, IndicatorChanged);
}

void ZVireoAbstractButton::updateImplicitIndicatorSize()
{
    ZVireoItem *i = m_indicator.data();
    zvAssign(this, m_implicitIndicatorWidth, i ? i->implicitWidth() : 0.0, ImplicitIndicatorWidthChanged);
    zvAssign(this, m_implicitIndicatorHeight, i ? i->implicitHeight() : 0.0, ImplicitIndicatorHeightChanged);
}

// -- behaviour

void ZVireoAbstractButton::nextCheckState()
{
    if (!m_checkable)
        return;
    // Clicking the checked button of an exclusive group keeps it checked, so a click cannot leave
    // the group without a selection.
    if (m_checked && m_autoExclusive)
        return;
    setChecked(!m_checked);
}

void ZVireoAbstractButton::buttonChange(ButtonChange) {}

bool ZVireoAbstractButton::isClickKey(int key) const
{
    return key == ZVireo::Key_Space;
}

void ZVireoAbstractButton::handlePress(const ZVireoPoint &p, bool byPointer)
{
    setPressPoint(p);
    // Only pointer presses ask for focus, and only when the policy includes ClickFocus.
    if (byPointer && (focusPolicy() & ClickFocus) && !hasActiveFocus())
        forceActiveFocus(ZVireo::MouseFocusReason);
    setPressed(true);
    zvNotify(this, Pressed);
}

void ZVireoAbstractButton::handleMove(const ZVireoPoint &p)
{
    setPressPoint(p);
    // Dragging out of the button lifts the press and dragging back restores it, so where the
    // pointer is at release decides the outcome.
    setPressed(contains(p));
}

void ZVireoAbstractButton::handleRelease(const ZVireoPoint &p, bool byPointer)
{
    setPressPoint(p);
    // Saved because setPressed(false) clears it just below, and the choice between click and
    // cancel needs the earlier value.
    const bool wasPressed = m_pressed;
    // A key release has no pointer position to test, so it counts as inside.
    const bool inside = !byPointer || contains(p);
    setPressed(false);
    if (!wasPressed || !inside) {
        zvNotify(this, Canceled);
        return;
    }
    zvNotify(this, Released);
    // Toggled depends on a real change. An unchecked checkable button emits Released,
    // CheckedChanged, Toggled, Clicked; a checked exclusive one emits only Released and Clicked.
    const bool before = m_checked;
    nextCheckState();
    if (before != m_checked)
        zvNotify(this, Toggled);
    zvNotify(this, Clicked);
}

void ZVireoAbstractButton::handleCancel()
{
    m_keyPress = false;
    // With no press in progress nothing is emitted, so the callers below need not check first.
    if (!m_pressed)
        return;
    setPressed(false);
    zvNotify(this, Canceled);
}

void ZVireoAbstractButton::mousePressEvent(ZVireoPointerEvent *event)
{
    if (!(event->button & ZVireo::LeftButton)) {
        event->accepted = false;
        return;
    }
    // A mouse press takes over from a held key, whose later release is then ignored.
    m_keyPress = false;
    handlePress(event->position, true);
}

void ZVireoAbstractButton::mouseMoveEvent(ZVireoPointerEvent *event)
{
    if (!m_keyPress)
        handleMove(event->position);
}

void ZVireoAbstractButton::mouseReleaseEvent(ZVireoPointerEvent *event)
{
    if (!m_keyPress)
        handleRelease(event->position, true);
}

void ZVireoAbstractButton::mouseUngrabEvent()
{
    if (!m_keyPress)
        handleCancel();
}

void ZVireoAbstractButton::keyPressEvent(ZVireoKeyEvent *event)
{
    // Modifiers matter only on the press; keyReleaseEvent does not test them, so a modifier added
    // while the key is held still lets the press end.
    if (!isClickKey(event->key) || event->modifiers) {
        event->accepted = false;
        return;
    }
    // Repeats are swallowed, so holding the key gives one press and, on release, one click.
    if (event->autoRepeat || m_pressed)
        return;
    m_keyPress = true;
    // Keys press at the centre: a 100 by 40 button reports (50, 20).
    handlePress(ZVireoPoint{width() / 2, height() / 2}, false);
}

void ZVireoAbstractButton::keyReleaseEvent(ZVireoKeyEvent *event)
{
    if (!isClickKey(event->key)) {
        event->accepted = false;
        return;
    }
    if (event->autoRepeat || !m_keyPress)
        return;
    m_keyPress = false;
    handleRelease(ZVireoPoint{width() / 2, height() / 2}, false);
}

void ZVireoAbstractButton::enabledChange()
{
    ZVireoControl::enabledChange();
    if (!isEnabled())
        handleCancel();
}

void ZVireoAbstractButton::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoControl::itemChange(change, item);
    if (change == ItemVisibleHasChanged && !isVisible())
        handleCancel();
}

void ZVireoAbstractButton::focusChange()
{
    ZVireoControl::focusChange();
    // A key press ends when the button loses the keyboard.
    if (!hasActiveFocus() && m_keyPress)
        handleCancel();
}
