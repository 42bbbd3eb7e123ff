/*
 * Implements the concrete button templates on top of ZVireoAbstractButton and publishes their
 * properties and signals through static meta tables. Pointer and key input stays in the base
 * class, which calls back through the virtual buttonChange() and nextCheckState(). The subclasses
 * derive their own state from those two calls: the fill progress, the three-valued check state or
 * the switch position. Their buttonChange() overrides run the base version first and then react to
 * the one or two changes they care about. Most setters go through zvAssign(), whose result tells
 * whether the value changed and follow-up work is due.
 */
#include "zvireobuttons.h"

#include "zvireotemplateshelpers.h"

#include <zvireostates.h>

#include <algorithm>

namespace {
// -- Button
using BT = ZVireoButton;
// The signals stand in the order of ZVireoButton::Signal, and the property table names its notify
// signals by that enum, so keep the two in step when adding one.
constexpr ZMetaMethodData kButtonMethods[] = {zvSignal("flatChanged()"), zvSignal("highlightedChanged()")};
constexpr ZMetaPropertyData kButtonProperties[] = {
    zvProperty<&BT::isFlat, &BT::setFlat>("flat", BT::FlatChanged),
    zvProperty<&BT::isHighlighted, &BT::setHighlighted>("highlighted", BT::HighlightedChanged),
};
constexpr ZClassInfoData kButtonInfo[] = {{"ZML.Element", "Button"}};

// -- DelayButton
using DB = ZVireoDelayButton;
constexpr ZMetaMethodData kDelayMethods[] = {zvSignal("delayChanged()"), zvSignal("progressChanged()"),
                                             zvSignal("transitionChanged()"), zvSignal("activated()")};
constexpr ZMetaPropertyData kDelayProperties[] = {
    zvProperty<&DB::delay, &DB::setDelay>("delay", DB::DelayChanged),
    zvProperty<&DB::progress, &DB::setProgress>("progress", DB::ProgressChanged),
    zvProperty<&DB::transition, &DB::setTransition>("transition", DB::TransitionChanged, "ZVireoTransition*"),
};
constexpr ZClassInfoData kDelayInfo[] = {{"ZML.Element", "DelayButton"}};

// -- RoundButton
using RB = ZVireoRoundButton;
constexpr ZMetaMethodData kRoundMethods[] = {zvSignal("radiusChanged()")};
constexpr ZMetaPropertyData kRoundProperties[] = {
    zvProperty<&RB::radius, &RB::setRadius, &RB::resetRadius>("radius", RB::RadiusChanged),
};
constexpr ZClassInfoData kRoundInfo[] = {{"ZML.Element", "RoundButton"}};

constexpr ZClassInfoData kToolInfo[] = {{"ZML.Element", "ToolButton"}};
constexpr ZClassInfoData kTabInfo[] = {{"ZML.Element", "TabButton"}};

// -- CheckBox
using CB = ZVireoCheckBox;
constexpr ZMetaMethodData kCheckMethods[] = {zvSignal("tristateChanged()"), zvSignal("checkStateChanged()")};
constexpr ZMetaPropertyData kCheckProperties[] = {
    zvProperty<&CB::isTristate, &CB::setTristate>("tristate", CB::TristateChanged),
    zvProperty<&CB::checkState, &CB::setCheckState>("checkState", CB::CheckStateChanged),
};
constexpr ZClassInfoData kCheckInfo[] = {{"ZML.Element", "CheckBox"}};

constexpr ZClassInfoData kRadioInfo[] = {{"ZML.Element", "RadioButton"}};

// -- Switch
using SW = ZVireoSwitch;
constexpr ZMetaMethodData kSwitchMethods[] = {zvSignal("positionChanged()"), zvSignal("visualPositionChanged()")};
// `visualPosition` has no setter because it is computed from `position` and the mirroring;
// setPosition() and mirrorChange() have to send its signal themselves.
constexpr ZMetaPropertyData kSwitchProperties[] = {
    zvProperty<&SW::position, &SW::setPosition>("position", SW::PositionChanged),
    zvProperty<&SW::visualPosition>("visualPosition", SW::VisualPositionChanged),
};
constexpr ZClassInfoData kSwitchInfo[] = {{"ZML.Element", "Switch"}};
}  // namespace

// The second argument is the direct base, so RoundButton and ToolButton inherit `flat` and
// `highlighted` from ZVireoButton, while TabButton, which derives from the abstract button, has
// neither.
ZVIREO_META_OBJECT(ZVireoButton, ZVireoAbstractButton, kButtonInfo, zvNone, kButtonMethods, kButtonProperties)
ZVIREO_META_OBJECT(ZVireoDelayButton, ZVireoAbstractButton, kDelayInfo, zvNone, kDelayMethods, kDelayProperties)
ZVIREO_META_OBJECT(ZVireoRoundButton, ZVireoButton, kRoundInfo, zvNone, kRoundMethods, kRoundProperties)
ZVIREO_META_OBJECT(ZVireoToolButton, ZVireoButton, kToolInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoTabButton, ZVireoAbstractButton, kTabInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoCheckBox, ZVireoAbstractButton, kCheckInfo, zvNone, kCheckMethods, kCheckProperties)
ZVIREO_META_OBJECT(ZVireoRadioButton, ZVireoAbstractButton, kRadioInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoSwitch, ZVireoAbstractButton, kSwitchInfo, zvNone, kSwitchMethods, kSwitchProperties)

// ---------------------------------------------------------------------------
// Button

ZVireoButton::ZVireoButton(ZVireoItem *parent) : ZVireoAbstractButton(parent) {}

void ZVireoButton::setFlat(bool on)
{
    zvAssign(this, m_flat, on, FlatChanged);
}

void ZVireoButton::setHighlighted(bool on)
{
    zvAssign(this, m_highlighted, on, HighlightedChanged);
}

// ---------------------------------------------------------------------------
// DelayButton

ZVireoDelayButton::ZVireoDelayButton(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setCheckable(true);
}

// The transition is a separate object that may outlive the button; a run still going would keep
// animating the `progress` of a destroyed target.
ZVireoDelayButton::~ZVireoDelayButton()
{
    if (auto *t = transition())
        t->stop();
}

// Negative values become 0. run() does not read the delay: the pace of the fill comes from the
// transition, which can bind its duration to this property.
void ZVireoDelayButton::setDelay(int ms)
{
    zvAssign(this, m_delay, std::max(0, ms), DelayChanged);
}

// Called for each step of a running transition as well as by run() and by the application. The
// value is clamped to 0..1, and a write that changes nothing returns before the activation test.
void ZVireoDelayButton::setProgress(double p)
{
    if (!(p >= 0))
        p = 0;  // NaN and negatives
    p = std::min(1.0, p);
    if (!zvAssign(this, m_progress, p, ProgressChanged))
        return;
    // The flag is set before setChecked() and the signal, so a handler that writes `progress`
    // again during the same press cannot activate twice. `checked` is already true when
    // `activated` is emitted.
    if (m_progress >= 1.0 && isPressed() && !m_activatedThisPress) {
        m_activatedThisPress = true;
        setChecked(true);
        zvNotify(this, Activated);
    }
}

ZVireoTransition *ZVireoDelayButton::transition() const
{
    return zobject_cast<ZVireoTransition>(m_transition.data());
}

// The old transition is stopped before the pointer is replaced, as afterwards nothing here could
// reach it to stop it. The new one is not started; it is used from the next change of `pressed`.
void ZVireoDelayButton::setTransition(ZVireoTransition *t)
{
    if (m_transition.data() == t)
        return;
    if (auto *old = transition())
        old->stop();
    m_transition = t;
    zvNotify(this, TransitionChanged);
}

void ZVireoDelayButton::buttonChange(ButtonChange change)
{
    ZVireoAbstractButton::buttonChange(change);
    if (change != ButtonPressedChange)
        return;
    // Both values describe one press and are taken before run(), because without a transition
    // run() reaches progress 1 at once and setProgress() then reads m_activatedThisPress and may
    // check the button.
    if (isPressed()) {
        m_checkedAtPress = isChecked();
        m_activatedThisPress = false;
    }
    // pressedChanged (and downChanged) have been emitted: the transition's bindings
    // already see the new state when the run takes its duration.
    run();
}

// Starts from the current progress, so a button released at 0.4 drains from 0.4 to 0 and does not
// jump to 1 first.
void ZVireoDelayButton::run()
{
    const double target = isPressed() ? 1.0 : 0.0;
    ZVireoTransition *t = transition();
    if (!t) {
        setProgress(target);
        return;
    }
    std::vector<ZVireoAnimationAction> actions(1);
    actions[0].target = this;
    actions[0].property = "progress";
    actions[0].from = m_progress;
    actions[0].to = target;
    t->start(actions, this);
    // An action that no animation of the transition claimed would leave progress where it is, so
    // the target value is written directly, as it is without a transition.
    for (const ZVireoAnimationAction &a : actions)
        if (!a.claimed && a.target.data() == this)
            setProgress(target);
}

// Replaces the base toggle, so a short click on an unchecked button leaves it unchecked. A press
// that activates the button has m_checkedAtPress false and its release keeps it checked; the next
// click finds it true and unchecks.
void ZVireoDelayButton::nextCheckState()
{
    if (m_checkedAtPress && isChecked())
        setChecked(false);
}

// ---------------------------------------------------------------------------
// RoundButton

ZVireoRoundButton::ZVireoRoundButton(ZVireoItem *parent) : ZVireoButton(parent) {}

// Half the smaller side, for example 20 for a button of 100 by 40. A negative size gives 0.
double ZVireoRoundButton::radius() const
{
    if (m_radiusSet)
        return m_radius;
    return std::max(0.0, std::min(width(), height()) / 2);
}

// The comparison uses the effective radius from before. Setting 20 on an unset 100 by 40 button
// emits nothing, but still pins the radius against later size changes.
void ZVireoRoundButton::setRadius(double r)
{
    const double old = radius();
    m_radiusSet = true;
    m_radius = r;
    if (!zvSame(old, r))
        zvNotify(this, RadiusChanged);
}

void ZVireoRoundButton::resetRadius()
{
    if (!m_radiusSet)
        return;
    const double old = radius();
    m_radiusSet = false;
    if (!zvSame(old, radius()))
        zvNotify(this, RadiusChanged);
}

// An unset radius follows the size, so its signal is sent from here. Going from 100x40 to 100x60
// changes it from 20 to 30; going to 120x40 leaves it at 20 and emits nothing.
void ZVireoRoundButton::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoButton::geometryChange(newGeometry, oldGeometry);
    if (m_radiusSet)
        return;
    const double before = std::max(0.0, std::min(oldGeometry.width, oldGeometry.height) / 2);
    if (!zvSame(before, radius()))
        zvNotify(this, RadiusChanged);
}

// ---------------------------------------------------------------------------
// ToolButton, TabButton, RadioButton

ZVireoToolButton::ZVireoToolButton(ZVireoItem *parent) : ZVireoButton(parent) {}

ZVireoTabButton::ZVireoTabButton(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setCheckable(true);
    setAutoExclusive(true);
}

ZVireoRadioButton::ZVireoRadioButton(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setCheckable(true);
    setAutoExclusive(true);
}

// ---------------------------------------------------------------------------
// CheckBox

ZVireoCheckBox::ZVireoCheckBox(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setCheckable(true);
}

// Turning this off keeps a PartiallyChecked state. `checked` is true in that state, so the next
// click toggles it to false and the box becomes Unchecked.
void ZVireoCheckBox::setTristate(bool on)
{
    zvAssign(this, m_tristate, on, TristateChanged);
}

// PartiallyChecked turns `tristate` on if it is off. `checked` is brought in line before
// CheckStateChanged is sent, so its handlers see both values agree.
bool ZVireoCheckBox::setCheckState(int state)
{
    if (state != Unchecked && state != PartiallyChecked && state != Checked)
        return zvRefuse(this, "checkState", state, "Zu.Unchecked 0, Zu.PartiallyChecked 1, Zu.Checked 2");
    if (m_checkState == state)
        return true;
    if (state == PartiallyChecked && !m_tristate)
        setTristate(true);
    m_checkState = state;
    // setChecked() comes back through buttonChange(), which would turn PartiallyChecked into
    // Checked because both have `checked` true. The flag makes it leave the state alone.
    m_settingState = true;
    setChecked(state != Unchecked);
    m_settingState = false;
    zvNotify(this, CheckStateChanged);
    return true;
}

// Without `tristate` the base toggles `checked` and buttonChange() derives the state. With it,
// `checked` changes on only two of the three steps: 0 to 1 sets it, 1 to 2 keeps it, 2 to 0 clears
// it.
void ZVireoCheckBox::nextCheckState()
{
    if (!m_tristate) {
        ZVireoAbstractButton::nextCheckState();
        return;
    }
    switch (m_checkState) {
    case Unchecked: setCheckState(PartiallyChecked); break;
    case PartiallyChecked: setCheckState(Checked); break;
    default: setCheckState(Unchecked); break;
    }
}

void ZVireoCheckBox::buttonChange(ButtonChange change)
{
    ZVireoAbstractButton::buttonChange(change);
    if (change != ButtonCheckedChange || m_settingState)
        return;
    // `checked` written directly: the state follows it.
    const int state = isChecked() ? Checked : Unchecked;
    if (m_checkState != state) {
        m_checkState = state;
        zvNotify(this, CheckStateChanged);
    }
}

// ---------------------------------------------------------------------------
// Switch

ZVireoSwitch::ZVireoSwitch(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setCheckable(true);
}

void ZVireoSwitch::setPosition(double p)
{
    // The negated test also catches NaN, which std::min(1.0, p) would otherwise turn into 1.
    if (!(p >= 0))
        p = 0;
    p = std::min(1.0, p);
    if (zvAssign(this, m_position, p, PositionChanged))
        zvNotify(this, VisualPositionChanged);
}

// The position follows `checked`, not the other way round: writing `position` moves it without
// checking or unchecking the switch.
void ZVireoSwitch::buttonChange(ButtonChange change)
{
    ZVireoAbstractButton::buttonChange(change);
    if (change == ButtonCheckedChange)
        setPosition(isChecked() ? 1.0 : 0.0);
}

void ZVireoSwitch::mirrorChange()
{
    ZVireoAbstractButton::mirrorChange();
    // Mirroring turns a visual position of 0.25 into 0.75, while 0.5 is the same from both sides
    // and needs no signal.
    if (m_position != 0.5)
        zvNotify(this, VisualPositionChanged);
}
