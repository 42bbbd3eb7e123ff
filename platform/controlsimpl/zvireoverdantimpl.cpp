/*
 * Finds the Verdant style object for a control and holds the state of the style's helper items.
 * The items compute almost nothing: a setter stores its value and names the signal that belongs to
 * it, and the tables make the same accessors available to documents by name. Both elevation
 * effects get their depth and source from a common base class. No setter here starts an animation
 * or changes a size; implicit sizes are set once, in the constructors.
 */
#include "zvireoverdantimpl.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>
#include <cmath>

// The carrier is asked first and the resolver only when that gives nothing, so a null carrier
// leads straight to the resolver's own style object. The result can therefore belong to either of
// the two, and a caller that keeps it has to ask again when its carrier changes, as
// ZVireoVerdantIndicator::followStyle() does.
ZObject *ZVireoVerdantImpl::styleOf(ZObject *carrier, ZObject *resolver)
{
    if (carrier)
        if (ZObject *s = zmlAttachedObject(carrier, "Verdant", true))
            return s;
    return resolver ? zmlAttachedObject(resolver, "Verdant", true) : nullptr;
}

// ---------------------------------------------------------------------------
// Ripple

namespace {
using R = ZVireoVerdantRipple;
constexpr ZMetaMethodData kRippleMethods[] = {zvSignal("pressedChanged()"), zvSignal("activeChanged()"),
                                              zvSignal("anchorChanged()"), zvSignal("colorChanged()"),
                                              zvSignal("clipRadiusChanged()")};
constexpr ZMetaPropertyData kRippleProperties[] = {
    zvProperty<&R::pressed, &R::setPressed>("pressed", R::PressedChanged),
    zvProperty<&R::active, &R::setActive>("active", R::ActiveChanged),
    zvProperty<&R::anchor, &R::setAnchor>("anchor", R::AnchorChanged, "ZVireoItem*"),
    zvProperty<&R::color, &R::setColor>("color", R::ColorChanged),
    zvProperty<&R::clipRadius, &R::setClipRadius>("clipRadius", R::ClipRadiusChanged),
};
constexpr ZClassInfoData kRippleInfo[] = {{"ZML.Element", "Ripple"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantRipple, ZVireoItem, kRippleInfo, zvNone, kRippleMethods, kRippleProperties)

void ZVireoVerdantRipple::setPressed(bool on)
{
    zvAssign(this, m_pressed, on, PressedChanged);
}

void ZVireoVerdantRipple::setActive(bool on)
{
    zvAssign(this, m_active, on, ActiveChanged);
}

void ZVireoVerdantRipple::setAnchor(ZVireoItem *item)
{
    // Compared through data(), as the anchor is held in a ZPointer: once that reads null, setting
    // null again is no change and sends no signal.
    if (item == m_anchor.data())
        return;
    m_anchor = item;
    zvNotify(this, AnchorChanged);
}

void ZVireoVerdantRipple::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

void ZVireoVerdantRipple::setClipRadius(double r)
{
    zvAssign(this, m_clipRadius, r, ClipRadiusChanged);
}

// ---------------------------------------------------------------------------
// Elevation effects

namespace {
using SE = ZVireoVerdantShadowEffect;
constexpr ZMetaMethodData kShadowMethods[] = {zvSignal("elevationChanged()")};
constexpr ZMetaPropertyData kShadowProperties[] = {
    zvProperty<&SE::elevation, &SE::setElevation>("elevation", SE::ElevationChanged),
    zvConstant<&SE::source>("source", "ZVireoItem*"),
};
constexpr ZClassInfoData kShadowInfo[] = {{"ZML.Element", "anonymous"}};

using EE = ZVireoVerdantElevationEffect;
// Each class numbers its own signals from 0, so FullWidthChanged here and ElevationChanged of the
// base have the same value. A property's signal therefore has to be declared by the class whose
// table lists it.
constexpr ZMetaMethodData kElevationMethods[] = {zvSignal("fullWidthChanged()")};
constexpr ZMetaPropertyData kElevationProperties[] = {
    zvProperty<&EE::fullWidth, &EE::setFullWidth>("fullWidth", EE::FullWidthChanged),
};
constexpr ZClassInfoData kElevationInfo[] = {{"ZML.Element", "ElevationEffect"}};

using RE = ZVireoVerdantRoundedElevationEffect;
constexpr ZMetaMethodData kRoundedMethods[] = {zvSignal("roundedScaleChanged()")};
constexpr ZMetaPropertyData kRoundedProperties[] = {
    zvProperty<&RE::roundedScale, &RE::setRoundedScale>("roundedScale", RE::RoundedScaleChanged),
};
constexpr ZClassInfoData kRoundedInfo[] = {{"ZML.Element", "RoundedElevationEffect"}};
}  // namespace

// The two derived effects name ZVireoVerdantShadowEffect as their base, so elevation and source
// reach them by inheritance and are not repeated in their tables.
ZVIREO_META_OBJECT(ZVireoVerdantShadowEffect, ZVireoItem, kShadowInfo, zvNone, kShadowMethods, kShadowProperties)
ZVIREO_META_OBJECT(ZVireoVerdantElevationEffect, ZVireoVerdantShadowEffect, kElevationInfo, zvNone,
                   kElevationMethods, kElevationProperties)
ZVIREO_META_OBJECT(ZVireoVerdantRoundedElevationEffect, ZVireoVerdantShadowEffect, kRoundedInfo, zvNone,
                   kRoundedMethods, kRoundedProperties)

void ZVireoVerdantShadowEffect::setElevation(int e)
{
    zvAssign(this, m_elevation, e, ElevationChanged);
}

// Taken from the object parent, not the visual parent item, and looked up on every call. Null when
// there is no parent or it is not an item. The property is registered as a constant, without a
// change signal, so the effect should get its parent before a binding reads the source.
ZVireoItem *ZVireoVerdantShadowEffect::source() const
{
    return zobject_cast<ZVireoItem>(parent());
}

void ZVireoVerdantElevationEffect::setFullWidth(bool on)
{
    zvAssign(this, m_fullWidth, on, FullWidthChanged);
}

void ZVireoVerdantRoundedElevationEffect::setRoundedScale(double r)
{
    zvAssign(this, m_roundedScale, r, RoundedScaleChanged);
}

// ---------------------------------------------------------------------------
// Slider handle

namespace {
using SH = ZVireoVerdantSliderHandle;
constexpr ZMetaMethodData kHandleMethods[] = {zvSignal("valueChanged()"), zvSignal("handleHasFocusChanged()"),
                                              zvSignal("handlePressedChanged()"), zvSignal("handleHoveredChanged()")};
constexpr ZMetaPropertyData kHandleProperties[] = {
    zvProperty<&SH::value, &SH::setValue>("value", SH::ValueChanged),
    zvProperty<&SH::handleHasFocus, &SH::setHandleHasFocus>("handleHasFocus", SH::HandleHasFocusChanged),
    zvProperty<&SH::handlePressed, &SH::setHandlePressed>("handlePressed", SH::HandlePressedChanged),
    zvProperty<&SH::handleHovered, &SH::setHandleHovered>("handleHovered", SH::HandleHoveredChanged),
};
constexpr ZClassInfoData kHandleInfo[] = {{"ZML.Element", "SliderHandle"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantSliderHandle, ZVireoItem, kHandleInfo, zvNone, kHandleMethods, kHandleProperties)

ZVireoVerdantSliderHandle::ZVireoVerdantSliderHandle(ZVireoItem *parent) : ZVireoItem(parent)
{
    // Only the implicit size, so a width or height set explicitly takes precedence over kSize.
    setImplicitSize(kSize, kSize);
}

void ZVireoVerdantSliderHandle::setValue(double v)
{
    // Stored as given: the handle knows no range, unlike the progress bar below, which clamps.
    zvAssign(this, m_value, v, ValueChanged);
}

void ZVireoVerdantSliderHandle::setHandleHasFocus(bool on)
{
    // A flag handed in from outside; the item's own focus is not consulted and not changed.
    zvAssign(this, m_focus, on, HandleHasFocusChanged);
}

void ZVireoVerdantSliderHandle::setHandlePressed(bool on)
{
    zvAssign(this, m_pressed, on, HandlePressedChanged);
}

void ZVireoVerdantSliderHandle::setHandleHovered(bool on)
{
    zvAssign(this, m_hovered, on, HandleHoveredChanged);
}

// ---------------------------------------------------------------------------
// Busy indicator and progress bar

namespace {
using BI = ZVireoVerdantBusyIndicator;
constexpr ZMetaMethodData kBusyMethods[] = {zvSignal("runningChanged()"), zvSignal("colorChanged()")};
constexpr ZMetaPropertyData kBusyProperties[] = {
    zvProperty<&BI::running, &BI::setRunning>("running", BI::RunningChanged),
    zvProperty<&BI::color, &BI::setColor>("color", BI::ColorChanged),
};
constexpr ZClassInfoData kBusyInfo[] = {{"ZML.Element", "BusyIndicatorImpl"}};

using PB = ZVireoVerdantProgressBar;
constexpr ZMetaMethodData kProgressMethods[] = {zvSignal("progressChanged()"), zvSignal("indeterminateChanged()"),
                                                zvSignal("colorChanged()")};
constexpr ZMetaPropertyData kProgressProperties[] = {
    zvProperty<&PB::progress, &PB::setProgress>("progress", PB::ProgressChanged),
    zvProperty<&PB::indeterminate, &PB::setIndeterminate>("indeterminate", PB::IndeterminateChanged),
    zvProperty<&PB::color, &PB::setColor>("color", PB::ColorChanged),
};
constexpr ZClassInfoData kProgressInfo[] = {{"ZML.Element", "ProgressBarImpl"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoVerdantBusyIndicator, ZVireoItem, kBusyInfo, zvNone, kBusyMethods, kBusyProperties)
ZVIREO_META_OBJECT(ZVireoVerdantProgressBar, ZVireoItem, kProgressInfo, zvNone, kProgressMethods,
                   kProgressProperties)

ZVireoVerdantBusyIndicator::ZVireoVerdantBusyIndicator(ZVireoItem *parent) : ZVireoItem(parent)
{
    setImplicitSize(48, 48);
}

void ZVireoVerdantBusyIndicator::setRunning(bool on)
{
    // Only the flag changes: the indicator keeps its implicit size and its colour when it stops.
    zvAssign(this, m_running, on, RunningChanged);
}

void ZVireoVerdantBusyIndicator::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

ZVireoVerdantProgressBar::ZVireoVerdantProgressBar(ZVireoItem *parent) : ZVireoItem(parent)
{
    // The implicit width of 0 means that the bar has no length of its own: its width has to be set
    // by whatever uses it. Only the height of 4 is a usable default.
    setImplicitSize(0, 4);
}

bool ZVireoVerdantProgressBar::setProgress(double p)
{
    // NaN has to be caught before the clamp, which would pass it through because every comparison
    // with NaN is false. Infinities need no such test: they clamp to 0 or 1, just as -0.2 becomes
    // 0 and 1.5 becomes 1. False means refused; an accepted value returns true even if it equals
    // the present one.
    if (std::isnan(p)) {
        zmlWarning(this, "ProgressBarImpl: progress NaN refused; left unchanged");
        return false;
    }
    zvAssign(this, m_progress, std::clamp(p, 0.0, 1.0), ProgressChanged);
    return true;
}

void ZVireoVerdantProgressBar::setIndeterminate(bool on)
{
    // m_progress is left alone, so the last progress is still there when the bar becomes
    // determinate again, and can be updated in the meantime.
    zvAssign(this, m_indeterminate, on, IndeterminateChanged);
}

void ZVireoVerdantProgressBar::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}
