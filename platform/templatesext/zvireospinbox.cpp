/*
 * Implements an integer spin box and the two indicator buttons it steps with, plus the meta-object
 * tables that expose both to ZML. Pointer, key and repeat-timer steps go through stepBy(), typed
 * text goes through commitText(), and both store the result with setValue(), which holds it in the
 * range. The buttons keep only their indicator item, its implicit size and the pressed and hovered
 * flags; the spin box hit-tests them and sets those flags. A press sets m_held and starts the
 * repeat, moves stop or restart it, and the release steps only if the repeat has not.
 */
#include "zvireospinbox.h"

#include <zvireoanimation.h>
#include <zvireotext.h>

#include <zglobal.h>

#include <algorithm>
#include <charconv>
#include <climits>

namespace {
using IB = ZVireoIndicatorButton;
// The entries stand in the same order as the button's Signal enum, so a signal added to one
// belongs at the same place in the other.
constexpr ZMetaMethodData kButtonMethods[] = {
    zvSignal("indicatorChanged()"),
    zvSignal("pressedChanged()"),
    zvSignal("hoveredChanged()"),
    zvSignal("implicitIndicatorWidthChanged()"),
    zvSignal("implicitIndicatorHeightChanged()"),
};
// Only the indicator has a setter here; the pressed and hovered flags are driven by the spin box's
// pointer handlers.
constexpr ZMetaPropertyData kButtonProperties[] = {
    zvProperty<&IB::indicator, &IB::setIndicator>("indicator", IB::IndicatorChanged, "ZVireoItem*"),
    zvProperty<&IB::isPressed>("pressed", IB::PressedChanged),
    zvProperty<&IB::isHovered>("hovered", IB::HoveredChanged),
    zvProperty<&IB::implicitIndicatorWidth>("implicitIndicatorWidth", IB::ImplicitIndicatorWidthChanged),
    zvProperty<&IB::implicitIndicatorHeight>("implicitIndicatorHeight", IB::ImplicitIndicatorHeightChanged),
};
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using SB = ZVireoSpinBox;
// Signals come first, in the order of the Signal enum, and the two callable methods follow them.
constexpr ZMetaMethodData kSpinMethods[] = {
    zvSignal("fromChanged()"),
    zvSignal("toChanged()"),
    zvSignal("valueChanged()"),
    zvSignal("stepSizeChanged()"),
    zvSignal("editableChanged()"),
    zvSignal("wrapChanged()"),
    zvSignal("validatorChanged()"),
    zvSignal("inputMethodHintsChanged()"),
    zvSignal("displayTextChanged()"),
    zvSignal("localeChanged()"),
    zvSignal("valueModified()"),
    zvMethod<&SB::increase>("increase()"),
    zvMethod<&SB::decrease>("decrease()"),
};
constexpr ZMetaPropertyData kSpinProperties[] = {
    zvProperty<&SB::from, &SB::setFrom>("from", SB::FromChanged),
    zvProperty<&SB::to, &SB::setTo>("to", SB::ToChanged),
    zvProperty<&SB::value, &SB::setValue>("value", SB::ValueChanged),
    zvProperty<&SB::stepSize, &SB::setStepSize>("stepSize", SB::StepSizeChanged),
    zvProperty<&SB::editable, &SB::setEditable>("editable", SB::EditableChanged),
    zvProperty<&SB::wrap, &SB::setWrap>("wrap", SB::WrapChanged),
    zvProperty<&SB::validator, &SB::setValidator>("validator", SB::ValidatorChanged, "ZVireoValidator*"),
    zvProperty<&SB::inputMethodHints, &SB::setInputMethodHints>("inputMethodHints", SB::InputMethodHintsChanged),
    zvProperty<&SB::displayText>("displayText", SB::DisplayTextChanged),
    zvProperty<&SB::locale, &SB::setLocale>("locale", SB::LocaleChanged),
    zvConstant<&SB::up>("up", "ZVireoIndicatorButton*"),
    zvConstant<&SB::down>("down", "ZVireoIndicatorButton*"),
};
constexpr ZClassInfoData kSpinInfo[] = {{"ZML.Element", "SpinBox"}};

constexpr double kRepeatDelay = 300, kRepeatInterval = 100;

// A whole number in decimal (optional sign), or false.
bool parseInt(const std::string &text, int *out)
{
    std::string t = text;
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    // std::from_chars takes a minus sign but no plus sign, so the plus has to go first.
    if (!t.empty() && t.front() == '+')
        t.erase(t.begin());
    if (t.empty())
        return false;
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // An error covers text without digits and numbers too large for int; the pointer test refuses
    // trailing characters, as in "12a" or "1.5".
    if (ec != std::errc() || p != t.data() + t.size())
        return false;
    *out = v;
    return true;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoIndicatorButton, ZObject, kAnonymous, zvNone, kButtonMethods, kButtonProperties)
ZVIREO_META_OBJECT(ZVireoSpinBox, ZVireoControl, kSpinInfo, zvNone, kSpinMethods, kSpinProperties)

// ---------------------------------------------------------------------------
// Indicator buttons

ZVireoIndicatorButton::ZVireoIndicatorButton(ZVireoControl *control) : ZObject(control), m_control(control) {}

ZVireoIndicatorButton::~ZVireoIndicatorButton()
{
    // The connected lambdas capture this button, so they must not outlive it.
    for (auto &c : m_connections)
        ZObject::disconnect(c);
}

void ZVireoIndicatorButton::setIndicator(ZVireoItem *item)
{
    if (item == m_indicator.data())
        return;
    // The old item is cut off first, otherwise its size changes would go on triggering updates for
    // an item no longer shown.
    for (auto &c : m_connections)
        ZObject::disconnect(c);
    m_connections.clear();
    m_indicator = item;
    if (item) {
        // An item that already has a parent item or a parent keeps it; only a missing one is
        // filled in with the control.
        if (!item->parentItem())
            item->setParentItem(m_control);
        if (!item->parent())
            item->setParent(m_control);
        auto again = [this](ZVariant **) { updateImplicit(); };
        m_connections.push_back(zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, again));
        m_connections.push_back(zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, again));
    }
    zvNotify(this, IndicatorChanged);
    updateImplicit();
}

// Copies the indicator's implicit size, or 0 by 0 when there is no indicator or it has been
// destroyed.
void ZVireoIndicatorButton::updateImplicit()
{
    ZVireoItem *i = m_indicator.data();
    zvAssign(this, m_implicitWidth, i ? i->implicitWidth() : 0.0, ImplicitIndicatorWidthChanged);
    zvAssign(this, m_implicitHeight, i ? i->implicitHeight() : 0.0, ImplicitIndicatorHeightChanged);
}

void ZVireoIndicatorButton::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

void ZVireoIndicatorButton::setHovered(bool on)
{
    zvAssign(this, m_hovered, on, HoveredChanged);
}

// The point is in the control's coordinates and is mapped into the indicator's own. A missing,
// hidden or disabled indicator contains nothing, so it can be neither pressed nor hovered.
bool ZVireoIndicatorButton::contains(const ZVireoPoint &p) const
{
    ZVireoItem *i = m_indicator.data();
    return i && i->isVisible() && i->isEnabled() && i->contains(i->mapFromItem(m_control, p));
}

// ---------------------------------------------------------------------------
// Spin box

ZVireoSpinBox::ZVireoSpinBox(ZVireoItem *parent)
    : ZVireoControl(parent), m_up(new ZVireoIndicatorButton(this)), m_down(new ZVireoIndicatorButton(this))
{
    ZVariantMap l;
    l["name"] = "C";
    m_locale = l;
    setAcceptedMouseButtons(ZVireo::LeftButton);
    setFocusPolicy(StrongFocus);
    setFocusScope(true);
}

ZVireoSpinBox::~ZVireoSpinBox()
{
    // The repeat's callback captures the spin box and steps it, so the run has to stop before the
    // members go.
    stopRepeat();
    for (auto &c : m_contentConnections)
        ZObject::disconnect(c);
}

int ZVireoSpinBox::bounded(int v) const
{
    // std::clamp needs its low bound at or below the high one, and `from` may be the larger; from
    // 10, to 0 still bounds to 0..10.
    return std::clamp(v, std::min(m_from, m_to), std::max(m_from, m_to));
}

void ZVireoSpinBox::setFrom(int v)
{
    // Setting the value again pulls it into the new range: raising `from` to 5 turns a value of 3
    // into 5. This emits valueChanged but not valueModified.
    if (zvAssign(this, m_from, v, FromChanged) && isComponentComplete())
        setValue(m_value);
}

void ZVireoSpinBox::setTo(int v)
{
    if (zvAssign(this, m_to, v, ToChanged) && isComponentComplete())
        setValue(m_value);
}

void ZVireoSpinBox::setValue(int v)
{
    // Until the component is complete the value is stored as given, since the range may be set
    // after it. A value of 150 set before a `to` of 200 would otherwise be cut to the default 99.
    if (isComponentComplete())
        v = bounded(v);
    if (zvAssign(this, m_value, v, ValueChanged))
        zvNotify(this, DisplayTextChanged);
}

void ZVireoSpinBox::setStepSize(int v)
{
    zvAssign(this, m_stepSize, v, StepSizeChanged);
}

void ZVireoSpinBox::setEditable(bool on)
{
    zvAssign(this, m_editable, on, EditableChanged);
}

void ZVireoSpinBox::setWrap(bool on)
{
    zvAssign(this, m_wrap, on, WrapChanged);
}

ZVireoValidator *ZVireoSpinBox::validator() const
{
    // The member points to a plain ZObject, so the validator type is recovered by a cast.
    return zobject_cast<ZVireoValidator>(m_validator.data());
}

void ZVireoSpinBox::setValidator(ZVireoValidator *v)
{
    if (v == validator())
        return;
    m_validator = v;
    zvNotify(this, ValidatorChanged);
}

void ZVireoSpinBox::setInputMethodHints(int h)
{
    zvAssign(this, m_hints, h, InputMethodHintsChanged);
}

void ZVireoSpinBox::setLocale(const ZVariant &l)
{
    ZVariant v = l;
    // A bare name is wrapped into a map with a `name` entry, so that locale() yields a map
    // whichever form was set. Any other type is refused and the old locale stays.
    if (v.holds<ZString>()) {
        ZVariantMap m;
        m["name"] = v.toString();
        v = m;
    }
    if (!v.holds<std::shared_ptr<ZVariantMap>>()) {
        zmlWarning(this, "locale: expects a locale name or a locale");
        return;
    }
    m_locale = v;
    zvNotify(this, LocaleChanged);
}

// Steps are counted from `from` towards `to`, so with from 10 and to 0 an increase takes 5 to 4.
void ZVireoSpinBox::stepBy(int n)
{
    if (n == 0)
        return;
    const long long lo = std::min(m_from, m_to), hi = std::max(m_from, m_to);
    const int dir = m_to >= m_from ? 1 : -1;
    // Computed in long long, because a large step size times ten steps can exceed int before the
    // clamp.
    long long next = static_cast<long long>(m_value) + static_cast<long long>(n) * m_stepSize * dir;
    // A wrapping step that would overshoot stops at the end first and goes round only from the end
    // itself. In 0..99 with step 10, 95 goes to 99, and the next step goes to 0. A range of a
    // single value never wraps.
    if (m_wrap && hi > lo) {
        if (next > hi)
            next = m_value == hi ? lo : hi;
        else if (next < lo)
            next = m_value == lo ? hi : lo;
    }
    next = std::clamp(next, lo, hi);
    const int old = m_value;
    setValue(static_cast<int>(next));
    // A step that leaves the value where it was, such as one at the end without wrap, reports no
    // modification.
    if (old != m_value)
        zvNotify(this, ValueModified);
}

void ZVireoSpinBox::increase()
{
    stepBy(1);
}

void ZVireoSpinBox::decrease()
{
    stepBy(-1);
}

void ZVireoSpinBox::componentComplete()
{
    ZVireoControl::componentComplete();
    // Applies the range to a value that was stored unbounded during creation.
    setValue(m_value);
}

void ZVireoSpinBox::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoControl::contentItemChange(newItem, oldItem);
    // The previous content must no longer commit its text to this spin box, even when there is no
    // new item.
    for (auto &c : m_contentConnections)
        ZObject::disconnect(c);
    m_contentConnections.clear();
    if (!newItem)
        return;
    // The content takes the keys while the spin box has active focus.
    newItem->setFocus(true);
    if (auto *input = zobject_cast<ZVireoTextInput>(newItem))
        m_contentConnections.push_back(
            zvConnect(input, ZVireoTextInput::EditingFinished, this, [this](ZVariant **) { commitText(); }));
}

// Reached from the input's editingFinished, from focus loss and from Return or Enter, so one edit
// may call it more than once.
void ZVireoSpinBox::commitText()
{
    auto *input = zobject_cast<ZVireoTextInput>(contentItem());
    if (!input || !m_editable)
        return;
    int v = 0;
    const std::string text = input->text();
    // Text that already matches the value needs no work; this also ends a repeated call after the
    // text was put back.
    if (text == displayText())
        return;
    // Out-of-range numbers are refused rather than clamped: in 0..99, "120" leaves the value alone
    // and warns.
    if (parseInt(text, &v) && v == bounded(v)) {
        const int old = m_value;
        setValue(v);
        if (old != m_value)
            zvNotify(this, ValueModified);
    } else {
        zmlWarning(this, "SpinBox: \"" + text + "\" is not a whole number from " +
                             std::to_string(std::min(m_from, m_to)) + " to " + std::to_string(std::max(m_from, m_to)) +
                             "; the value stays " + displayText());
    }
    // The text shows the value again (also after a text that was not taken).
    if (input->text() != displayText())
        input->setText(displayText());
}

void ZVireoSpinBox::focusOutEvent(ZVireoFocusEvent *e)
{
    ZVireoControl::focusOutEvent(e);
    commitText();
}

// Any running repeat is replaced, and clearing m_repeated lets a short press after this count as a
// single step on release.
void ZVireoSpinBox::startRepeat(int direction)
{
    stopRepeat();
    m_repeated = false;
    double next = kRepeatDelay;
    m_repeat = ZVireoAnimationRun::start(
        this,
        [this, direction, next](double t) mutable {
            // Catches up when a tick comes late: with nothing stepped yet, a tick at 520 ms steps
            // for 300, 400 and 500 and leaves the next due at 600.
            while (t >= next) {
                m_repeated = true;
                stepBy(direction);
                next += kRepeatInterval;
            }
            return -1.0;
        },
        [](bool) {});
}

void ZVireoSpinBox::stopRepeat()
{
    // Moving the pointer out empties m_repeat before stop() runs; calling this with no repeat
    // running does nothing.
    if (auto r = std::move(m_repeat))
        r->stop();
}

void ZVireoSpinBox::mousePressEvent(ZVireoPointerEvent *e)
{
    if (focusPolicy() & ClickFocus)
        forceActiveFocus(ZVireo::MouseFocusReason);
    // `up` is tested first and wins where the indicators overlap. A press on neither is left
    // unaccepted, and m_held at 0 makes later moves do nothing.
    m_held = m_up->contains(e->position) ? 1 : m_down->contains(e->position) ? -1 : 0;
    if (m_held == 0) {
        e->accepted = false;
        return;
    }
    (m_held > 0 ? m_up : m_down)->setPressed(true);
    startRepeat(m_held);
}

void ZVireoSpinBox::mouseMoveEvent(ZVireoPointerEvent *e)
{
    if (m_held == 0)
        return;
    ZVireoIndicatorButton *button = m_held > 0 ? m_up : m_down;
    const bool on = button->contains(e->position);
    // Only crossing the indicator's edge matters; moves within it must not restart the repeat
    // delay.
    if (on == button->isPressed())
        return;
    button->setPressed(on);
    if (on)
        startRepeat(m_held);
    else
        stopRepeat();
}

void ZVireoSpinBox::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    stopRepeat();
    // A button left before the release is no longer pressed and so does not step. One whose repeat
    // has already stepped is let go without a further step.
    for (auto [button, dir] : {std::pair{m_up, 1}, std::pair{m_down, -1}})
        if (button->isPressed()) {
            button->setPressed(false);
            if (!m_repeated && button->contains(e->position))
                stepBy(dir);
        }
    m_repeated = false;
    m_held = 0;
}

// Losing the grab ends the press without stepping the value.
void ZVireoSpinBox::mouseUngrabEvent()
{
    stopRepeat();
    m_up->setPressed(false);
    m_down->setPressed(false);
    m_held = 0;
}

void ZVireoSpinBox::hoverMoveEvent(ZVireoPointerEvent *e)
{
    ZVireoControl::hoverMoveEvent(e);
    // isHovered() is read after the base handler has seen the event.
    m_up->setHovered(isHovered() && m_up->contains(e->position));
    m_down->setHovered(isHovered() && m_down->contains(e->position));
}

void ZVireoSpinBox::hoverLeaveEvent(ZVireoPointerEvent *e)
{
    ZVireoControl::hoverLeaveEvent(e);
    m_up->setHovered(false);
    m_down->setHovered(false);
}

void ZVireoSpinBox::keyPressEvent(ZVireoKeyEvent *e)
{
    switch (e->key) {
    case ZVireo::Key_Up: stepBy(1); return;
    case ZVireo::Key_Down: stepBy(-1); return;
    // Ten steps of `stepSize`, not ten units, taken as one change that is bounded or wrapped once.
    case ZVireo::Key_PageUp: stepBy(10); return;
    case ZVireo::Key_PageDown: stepBy(-10); return;
    case ZVireo::Key_Return:
    case ZVireo::Key_Enter: commitText(); return;
    default: e->accepted = false;
    }
}
