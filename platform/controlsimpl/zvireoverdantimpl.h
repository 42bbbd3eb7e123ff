// Items of ZuVireo.Controls.Verdant.impl, the Verdant style's implementation module:
// the ripple, the two elevation effects, the slider handle and the busy and progress
// items. They draw nothing; their state is what they are given (and, for the
// effects, the item they draw).
//
// Own implicit sizes: Ripple 0 x 0, SliderHandle 20 x 20, BusyIndicatorImpl 48 x 48,
// ProgressBarImpl 0 x 4; the effects none.
#pragma once

#include <zvireoitem.h>

#include <zcolor.h>

namespace ZVireoVerdantImpl {
// The `Verdant` style object of `carrier`, created if need be: the type is resolved
// through the carrier's document, else through `resolver`'s (an item of a document
// that imports the style); when neither knows the type, the resolver's own style
// object if it has one. Null when nothing resolves.
ZObject *styleOf(ZObject *carrier, ZObject *resolver);
}  // namespace ZVireoVerdantImpl

// `Ripple`: the touch feedback of a control, a press effect while `pressed` and a
// highlight while `active`, in `color`, inside its own rectangle rounded by
// `clipRadius`.
class ZVireoVerdantRipple : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { PressedChanged, ActiveChanged, AnchorChanged, ColorChanged, ClipRadiusChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantRipple(ZVireoItem *parent = nullptr) : ZVireoItem(parent) {}
    bool pressed() const { return m_pressed; }
    void setPressed(bool on);
    bool active() const { return m_active; }
    void setActive(bool on);
    ZVireoItem *anchor() const { return m_anchor.data(); }
    void setAnchor(ZVireoItem *item);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    double clipRadius() const { return m_clipRadius; }
    void setClipRadius(double r);

private:
    bool m_pressed = false, m_active = false;
    ZPointer<ZVireoItem> m_anchor;
    ZColor m_color = ZColor::fromRgba(0x00000000);
    double m_clipRadius = 0;
};

// What both elevation effects share: the shadow depth and the item they draw (the
// item whose `layer.effect` created them, their object parent).
class ZVireoVerdantShadowEffect : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ElevationChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantShadowEffect(ZVireoItem *parent = nullptr) : ZVireoItem(parent) {}
    int elevation() const { return m_elevation; }
    void setElevation(int e);
    ZVireoItem *source() const;

private:
    int m_elevation = 0;
};

// `ElevationEffect`: a rectangular shadow of `elevation`, across the full width of
// the item when `fullWidth` is set.
class ZVireoVerdantElevationEffect : public ZVireoVerdantShadowEffect {
    Z_OBJECT
public:
    enum Signal : int { FullWidthChanged };
    ZVIREO_SIGNALS
    ZVireoVerdantElevationEffect() = default;
    bool fullWidth() const { return m_fullWidth; }
    void setFullWidth(bool on);

private:
    bool m_fullWidth = false;
};

// `RoundedElevationEffect`: the shadow of a shape whose corners have the radius
// `roundedScale` (pixels).
class ZVireoVerdantRoundedElevationEffect : public ZVireoVerdantShadowEffect {
    Z_OBJECT
public:
    enum Signal : int { RoundedScaleChanged };
    ZVIREO_SIGNALS
    ZVireoVerdantRoundedElevationEffect() = default;
    double roundedScale() const { return m_roundedScale; }
    void setRoundedScale(double r);

private:
    double m_roundedScale = 0;
};

// `SliderHandle`: the round handle of the sliders, the dial and the selection
// rectangle, drawn for `value` and its focus, pressed and hovered states.
class ZVireoVerdantSliderHandle : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ValueChanged, HandleHasFocusChanged, HandlePressedChanged, HandleHoveredChanged };
    ZVIREO_SIGNALS
    static constexpr double kSize = 20;
    explicit ZVireoVerdantSliderHandle(ZVireoItem *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double v);
    bool handleHasFocus() const { return m_focus; }
    void setHandleHasFocus(bool on);
    bool handlePressed() const { return m_pressed; }
    void setHandlePressed(bool on);
    bool handleHovered() const { return m_hovered; }
    void setHandleHovered(bool on);

private:
    double m_value = 0;
    bool m_focus = false, m_pressed = false, m_hovered = false;
};

// `BusyIndicatorImpl`: the spinner, turning while `running`, in `color`.
class ZVireoVerdantBusyIndicator : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { RunningChanged, ColorChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantBusyIndicator(ZVireoItem *parent = nullptr);
    bool running() const { return m_running; }
    void setRunning(bool on);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);

private:
    bool m_running = false;
    ZColor m_color = ZColor::fromRgba(0xFF000000);
};

// `ProgressBarImpl`: the bar, filled to `progress` (0 to 1; values outside are
// clamped, NaN refused), or moving on its own while `indeterminate`, in `color`.
class ZVireoVerdantProgressBar : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ProgressChanged, IndeterminateChanged, ColorChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantProgressBar(ZVireoItem *parent = nullptr);
    double progress() const { return m_progress; }
    bool setProgress(double p);
    bool indeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool on);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);

private:
    double m_progress = 0;
    bool m_indeterminate = false;
    ZColor m_color = ZColor::fromRgba(0xFF000000);
};
