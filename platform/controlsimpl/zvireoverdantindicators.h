// The indicators of ZuVireo.Controls.Verdant.impl: CheckIndicator, RadioIndicator
// and SwitchIndicator. Each shows the state of its `control` (read by name through
// the control's meta-object, so any control type will do) in the colours of the
// control's `Verdant` style object, and takes declared child items in its own
// coordinates.
//
// Own implicit sizes: CheckIndicator 18 x 18, RadioIndicator 20 x 20, SwitchIndicator
// 52 x 32 (with the check box's vertical padding of 15, the radio button's of 14 and
// the switch's of 8 each makes a control 48 high).
//
// The colours they take (`color`; the switch's handle has its own):
//   CheckIndicator  disabled: hintTextColor; checked or partially checked: accentColor;
//                   unchecked: secondaryTextColor
//   RadioIndicator  the same, by `checked`
//   SwitchIndicator track: switch(Disabled)CheckedTrackColor / switch(Disabled)UncheckedTrackColor;
//                   handle: switch(Disabled)CheckedHandleColor, switchDisabledUncheckedHandleColor,
//                   switchUncheckedHoveredHandleColor while hovered, else switchUncheckedHandleColor
// "Disabled" means that the indicator or its control is disabled.
#pragma once

#include "zvireowatch.h"

#include <zvireorectangle.h>

#include <zcolor.h>

// What the three indicators share: the control, its style object and the colour.
class ZVireoVerdantIndicator : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ControlChanged, ColorChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantIndicator(ZVireoItem *parent = nullptr);
    ~ZVireoVerdantIndicator() override;

    ZVireoItem *control() const { return m_control.data(); }
    void setControl(ZVireoItem *control);
    ZColor color() const { return m_color; }

protected:
    void itemChange(ItemChange change, ZVireoItem *item) override;
    // The control's state the indicator reads, and the style colours.
    virtual std::vector<std::string> controlProperties() const;
    virtual std::vector<std::string> styleProperties() const;
    // Recomputes the state shown from the control and the style.
    virtual void update();
    ZVariant controlValue(const char *name) const { return m_controlWatch.read(name); }
    bool controlHas(const char *name) const { return m_controlWatch.has(name); }
    ZColor styleColor(const char *name) const;
    // The indicator and its control are enabled.
    bool effectivelyEnabled() const;
    void setColor(const ZColor &c);

private:
    void followStyle();
    ZPointer<ZVireoItem> m_control;
    ZVireoWatch m_controlWatch;
    ZVireoWatch m_styleWatch;
    ZColor m_color;
};

// `CheckIndicator`: `checkState` (Zu.Unchecked 0, Zu.PartiallyChecked 1, Zu.Checked 2)
// follows the control's `checkState` when it has one, else its `checked`, until it is
// written; a written value stays (the menu item sets it).
class ZVireoVerdantCheckIndicator : public ZVireoVerdantIndicator {
    Z_OBJECT
public:
    enum Signal : int { CheckStateChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantCheckIndicator(ZVireoItem *parent = nullptr);
    int checkState() const { return m_checkState; }
    bool setCheckState(int state);
    void resetCheckState();

protected:
    std::vector<std::string> controlProperties() const override;
    std::vector<std::string> styleProperties() const override;
    void update() override;

private:
    int m_checkState = 0;
    bool m_checkStateSet = false;
};

// `RadioIndicator`: `checked` (read-only) is the control's.
class ZVireoVerdantRadioIndicator : public ZVireoVerdantIndicator {
    Z_OBJECT
public:
    enum Signal : int { CheckedChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantRadioIndicator(ZVireoItem *parent = nullptr);
    bool checked() const { return m_checked; }

protected:
    std::vector<std::string> controlProperties() const override;
    std::vector<std::string> styleProperties() const override;
    void update() override;

private:
    bool m_checked = false;
};

// `SwitchIndicator`: the track (52 x 32) and its knob `handle`, a child rectangle in
// the indicator's coordinates. The handle is 16 x 16 while unchecked, 24 x 24 while
// checked and 28 x 28 while the control is down, centred across the track; along it,
// its centre goes from 16 (position 0) to 36 (position 1), the position being the
// control's `visualPosition` when it has one, else 1 for checked and 0 for unchecked
// (mirrored when the control is). The handle moves at once; a control that animates
// its position animates the handle.
class ZVireoVerdantSwitchIndicator : public ZVireoVerdantIndicator {
    Z_OBJECT
public:
    enum Signal : int { CheckedChanged };
    ZVIREO_SIGNALS
    static constexpr double kWidth = 52, kHeight = 32;
    explicit ZVireoVerdantSwitchIndicator(ZVireoItem *parent = nullptr);
    bool checked() const { return m_checked; }
    ZVireoRectangle *handle() const { return m_handle; }
    ZVireoItem *handleItem() const { return m_handle; }

protected:
    std::vector<std::string> controlProperties() const override;
    std::vector<std::string> styleProperties() const override;
    void update() override;

private:
    bool m_checked = false;
    ZVireoRectangle *m_handle;
};
