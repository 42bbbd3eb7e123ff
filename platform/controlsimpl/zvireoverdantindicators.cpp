/*
 * Derives the state and colours of the check, radio and switch indicators from a control and its
 * style object. setControl() points one watch at the control, then followStyle() points a second
 * at the style object; a report from either runs update(), which reads the values afresh and
 * assigns the results. The watched names come from controlProperties() and styleProperties(), so a
 * property newly read in update() has to be added there too, or its changes go unnoticed. The
 * switch also places and colours a handle item of its own.
 */
#include "zvireoverdantindicators.h"

#include "zvireoverdantimpl.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

namespace {
using I = ZVireoVerdantIndicator;
constexpr ZMetaMethodData kIndicatorMethods[] = {zvSignal("controlChanged()"), zvSignal("colorChanged()")};
constexpr ZMetaPropertyData kIndicatorProperties[] = {
    zvProperty<&I::control, &I::setControl>("control", I::ControlChanged, "ZVireoItem*"),
    zvProperty<&I::color>("color", I::ColorChanged),
};
constexpr ZClassInfoData kIndicatorInfo[] = {{"ZML.Element", "anonymous"}};

using CI = ZVireoVerdantCheckIndicator;
constexpr ZMetaMethodData kCheckMethods[] = {zvSignal("checkStateChanged()")};
constexpr ZMetaPropertyData kCheckProperties[] = {
    zvProperty<&CI::checkState, &CI::setCheckState, &CI::resetCheckState>("checkState", CI::CheckStateChanged),
};
constexpr ZClassInfoData kCheckInfo[] = {{"ZML.Element", "CheckIndicator"}};

using RI = ZVireoVerdantRadioIndicator;
constexpr ZMetaMethodData kRadioMethods[] = {zvSignal("checkedChanged()")};
constexpr ZMetaPropertyData kRadioProperties[] = {
    zvProperty<&RI::checked>("checked", RI::CheckedChanged),
};
constexpr ZClassInfoData kRadioInfo[] = {{"ZML.Element", "RadioIndicator"}};

using SI = ZVireoVerdantSwitchIndicator;
constexpr ZMetaMethodData kSwitchMethods[] = {zvSignal("checkedChanged()")};
constexpr ZMetaPropertyData kSwitchProperties[] = {
    zvProperty<&SI::checked>("checked", SI::CheckedChanged),
    zvConstant<&SI::handleItem>("handle", "ZVireoItem*"),
};
constexpr ZClassInfoData kSwitchInfo[] = {{"ZML.Element", "SwitchIndicator"}};

// The range test in setCheckState() and the clamp to 0..2 in update() rely on these values being
// consecutive.
enum CheckState { Unchecked = 0, PartiallyChecked = 1, Checked = 2 };
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantIndicator, ZVireoItem, kIndicatorInfo, zvNone, kIndicatorMethods,
                   kIndicatorProperties)
ZVIREO_META_OBJECT(ZVireoVerdantCheckIndicator, ZVireoVerdantIndicator, kCheckInfo, zvNone, kCheckMethods,
                   kCheckProperties)
ZVIREO_META_OBJECT(ZVireoVerdantRadioIndicator, ZVireoVerdantIndicator, kRadioInfo, zvNone, kRadioMethods,
                   kRadioProperties)
ZVIREO_META_OBJECT(ZVireoVerdantSwitchIndicator, ZVireoVerdantIndicator, kSwitchInfo, zvNone, kSwitchMethods,
                   kSwitchProperties)

// ---------------------------------------------------------------------------
// The shared part

ZVireoVerdantIndicator::ZVireoVerdantIndicator(ZVireoItem *parent)
    : ZVireoItem(parent), m_controlWatch([this] {
          // A control that goes away takes its style object with it.
          if (!m_controlWatch.object())
              m_styleWatch.clear();
          // Runs for a changed property as well as for a vanished control; in the second case the
          // style watch is already empty, so no colour is read from an object going away.
          update();
      }),
      m_styleWatch([this] { update(); })
{
}

ZVireoVerdantIndicator::~ZVireoVerdantIndicator()
{
    // Nothing the watches report may reach the half-destroyed indicator.
    m_controlWatch.clear();
    m_styleWatch.clear();
}

std::vector<std::string> ZVireoVerdantIndicator::controlProperties() const
{
    return {"enabled"};
}

std::vector<std::string> ZVireoVerdantIndicator::styleProperties() const
{
    return {};
}

void ZVireoVerdantIndicator::setControl(ZVireoItem *control)
{
    if (control == m_control.data())
        return;
    m_control = control;
    // The watch is moved before the signal, so handlers already see the new control's values, and
    // before followStyle(), which takes the control from the watch.
    m_controlWatch.follow(control, controlProperties());
    zvNotify(this, ControlChanged);
    followStyle();
}

// A new control: follow its style object.
void ZVireoVerdantIndicator::followStyle()
{
    ZObject *style = ZVireoVerdantImpl::styleOf(m_controlWatch.object(), this);
    // The style object can be the same as before and is then not followed again, but update()
    // still runs because the control's values are new.
    if (style != m_styleWatch.object())
        m_styleWatch.follow(style, styleProperties());
    update();
}

void ZVireoVerdantIndicator::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    // The watches cover the control and its style only; the indicator's own enabled state, which
    // effectivelyEnabled() also reads, arrives here.
    if (change == ItemEnabledHasChanged)
        update();
}

void ZVireoVerdantIndicator::update() {}

ZColor ZVireoVerdantIndicator::styleColor(const char *name) const
{
    return m_styleWatch.read(name).toColor();
}

bool ZVireoVerdantIndicator::effectivelyEnabled() const
{
    const ZVariant e = controlValue("enabled");
    // An undefined value counts as enabled, so a control without this property does not make the
    // indicator look disabled.
    return isEnabled() && (e.isUndefined() || e.toBool());
}

void ZVireoVerdantIndicator::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

// ---------------------------------------------------------------------------
// Check indicator

ZVireoVerdantCheckIndicator::ZVireoVerdantCheckIndicator(ZVireoItem *parent) : ZVireoVerdantIndicator(parent)
{
    setImplicitSize(18, 18);
}

std::vector<std::string> ZVireoVerdantCheckIndicator::controlProperties() const
{
    // This list replaces the base's, so "enabled" has to be repeated for effectivelyEnabled() to
    // stay current.
    return {"enabled", "checked", "checkState"};
}

std::vector<std::string> ZVireoVerdantCheckIndicator::styleProperties() const
{
    return {"accentColor", "secondaryTextColor", "hintTextColor"};
}

bool ZVireoVerdantCheckIndicator::setCheckState(int state)
{
    // A refused state, such as 3, returns before m_checkStateSet is touched, so an indicator that
    // follows its control goes on doing so. An accepted one stops the following, even if it equals
    // the present state, until resetCheckState().
    if (state < Unchecked || state > Checked) {
        zmlWarning(this, "CheckIndicator: unknown check state " + std::to_string(state) + "; left unchanged");
        return false;
    }
    m_checkStateSet = true;
    if (zvAssign(this, m_checkState, state, CheckStateChanged))
        update();
    return true;
}

void ZVireoVerdantCheckIndicator::resetCheckState()
{
    m_checkStateSet = false;
    update();
}

void ZVireoVerdantCheckIndicator::update()
{
    if (!m_checkStateSet) {
        // checkState goes before checked because only it can express the partial state. A control
        // with neither leaves the indicator unchecked.
        int state = Unchecked;
        if (controlHas("checkState"))
            state = std::clamp(controlValue("checkState").toInt(), 0, 2);
        else if (controlValue("checked").toBool())
            state = Checked;
        zvAssign(this, m_checkState, state, CheckStateChanged);
    }
    // Disabled outweighs the check state, and a partial check gets the accent colour like a full
    // one. m_checkState has to be settled above first.
    setColor(!effectivelyEnabled()       ? styleColor("hintTextColor")
             : m_checkState != Unchecked ? styleColor("accentColor")
                                         : styleColor("secondaryTextColor"));
}

// ---------------------------------------------------------------------------
// Radio indicator

ZVireoVerdantRadioIndicator::ZVireoVerdantRadioIndicator(ZVireoItem *parent) : ZVireoVerdantIndicator(parent)
{
    setImplicitSize(20, 20);
}

std::vector<std::string> ZVireoVerdantRadioIndicator::controlProperties() const
{
    return {"enabled", "checked"};
}

std::vector<std::string> ZVireoVerdantRadioIndicator::styleProperties() const
{
    return {"accentColor", "secondaryTextColor", "hintTextColor"};
}

void ZVireoVerdantRadioIndicator::update()
{
    // Assigned first, as the colour below depends on m_checked.
    zvAssign(this, m_checked, controlValue("checked").toBool(), CheckedChanged);
    setColor(!effectivelyEnabled() ? styleColor("hintTextColor")
             : m_checked           ? styleColor("accentColor")
                                   : styleColor("secondaryTextColor"));
}

// ---------------------------------------------------------------------------
// Switch indicator

ZVireoVerdantSwitchIndicator::ZVireoVerdantSwitchIndicator(ZVireoItem *parent)
    : ZVireoVerdantIndicator(parent), m_handle(new ZVireoRectangle(this))
{
    m_handle->setObjectName("handle");
    setImplicitSize(kWidth, kHeight);
    // Gives the handle its size, place and colours before any control is set. Within this
    // constructor the call reaches this class's update(), which needs m_handle to exist.
    update();
}

std::vector<std::string> ZVireoVerdantSwitchIndicator::controlProperties() const
{
    return {"enabled", "checked", "down", "hovered", "mirrored", "visualPosition"};
}

std::vector<std::string> ZVireoVerdantSwitchIndicator::styleProperties() const
{
    return {"switchCheckedTrackColor",       "switchUncheckedTrackColor",         "switchDisabledCheckedTrackColor",
            "switchDisabledUncheckedTrackColor", "switchCheckedHandleColor",      "switchUncheckedHandleColor",
            "switchUncheckedHoveredHandleColor", "switchDisabledCheckedHandleColor",
            "switchDisabledUncheckedHandleColor"};
}

void ZVireoVerdantSwitchIndicator::update()
{
    const bool checked = controlValue("checked").toBool();
    zvAssign(this, m_checked, checked, CheckedChanged);
    const bool enabled = effectivelyEnabled();

    // Along the track: the control's visual position, else the checked state.
    double position = checked ? 1 : 0;
    // A visual position is used only if it is a finite number, and then as it is, without
    // mirroring. Otherwise the checked state decides: checked gives 1, or 0 when mirrored.
    bool ok = false;
    const ZVariant vp = controlValue("visualPosition");
    const double v = vp.toDouble(&ok);
    if (vp.isNumber() && ok && std::isfinite(v))
        position = std::clamp(v, 0.0, 1.0);
    else if (controlValue("mirrored").toBool())
        position = 1 - position;
    // Being pressed outweighs being checked: the handle is 28 wide while down, else 24 or 16.
    const double size = controlValue("down").toBool() ? 28 : checked ? 24 : 16;
    // The centre runs from half the height at position 0 to the width less half the height at
    // position 1. It does not depend on the handle's size, so the handle grows and shrinks about a
    // fixed point: at size 16 its left edge is 8 before the centre, at 28 it is 14.
    const double centreX = kHeight / 2 + position * (kWidth - kHeight);
    m_handle->setSize(size, size);
    m_handle->setPosition({centreX - size / 2, (kHeight - size) / 2});
    m_handle->setRadius(size / 2);

    if (checked) {
        setColor(styleColor(enabled ? "switchCheckedTrackColor" : "switchDisabledCheckedTrackColor"));
        m_handle->setColor(styleColor(enabled ? "switchCheckedHandleColor" : "switchDisabledCheckedHandleColor"));
    } else {
        setColor(styleColor(enabled ? "switchUncheckedTrackColor" : "switchDisabledUncheckedTrackColor"));
        // Hovering changes only the handle of an enabled, unchecked switch; disabled is tested
        // first, so a hovered disabled switch keeps its disabled colour.
        m_handle->setColor(styleColor(!enabled                             ? "switchDisabledUncheckedHandleColor"
                                      : controlValue("hovered").toBool() ? "switchUncheckedHoveredHandleColor"
                                                                          : "switchUncheckedHandleColor"));
    }
}
