// The button and toggle templates: T.Button, T.DelayButton, T.RoundButton,
// T.ToolButton, T.TabButton, T.CheckBox, T.RadioButton, T.Switch.
//
// Default fonts are the theme fonts of their scopes: Button for Button, DelayButton
// and RoundButton, ToolBar for ToolButton, TabBar for TabButton, CheckBox, RadioButton
// and Switch for those.
#pragma once

#include "zvireoabstractbutton.h"

class ZVireoTransition;

// `T.Button`: `flat` and `highlighted` for the style to read.
class ZVireoButton : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { FlatChanged, HighlightedChanged };
    ZVIREO_SIGNALS
    explicit ZVireoButton(ZVireoItem *parent = nullptr);
    bool isFlat() const { return m_flat; }
    void setFlat(bool on);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

protected:
    int fontScope() const override { return ZVireoTheme::Button; }

private:
    bool m_flat = false, m_highlighted = false;
};

// `T.DelayButton`: fills `progress` (0..1) while pressed by running `transition` on
// it, and drains it back to 0 when released.
//  - On every change of `pressed` (after the change has reached its connections) the
//    template stops the running transition and starts it again towards 1 (pressed)
//    or 0 (released), from the current progress. The transition's animations that
//    name no target animate the button's `progress`; their duration and the other
//    values are taken when the run starts.
//  - Without a transition, progress jumps to 1 on press and to 0 on release.
//  - When progress reaches 1 during a press, the button becomes checked and emits
//    `activated` (once per press).
//  - A click (release on the button) of a button that was already checked when the
//    press began unchecks it.
class ZVireoDelayButton : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { DelayChanged, ProgressChanged, TransitionChanged, Activated };
    ZVIREO_SIGNALS
    explicit ZVireoDelayButton(ZVireoItem *parent = nullptr);
    ~ZVireoDelayButton() override;
    int delay() const { return m_delay; }
    void setDelay(int ms);
    double progress() const { return m_progress; }
    void setProgress(double p);
    ZVireoTransition *transition() const;
    void setTransition(ZVireoTransition *t);

protected:
    int fontScope() const override { return ZVireoTheme::Button; }
    void buttonChange(ButtonChange change) override;
    void nextCheckState() override;

private:
    void run();
    int m_delay = 300;
    double m_progress = 0;
    ZPointer<ZObject> m_transition;
    bool m_checkedAtPress = false, m_activatedThisPress = false;
};

// `T.RoundButton`: `radius` is half the smaller side unless set.
class ZVireoRoundButton : public ZVireoButton {
    Z_OBJECT
public:
    enum Signal : int { RadiusChanged };
    ZVIREO_SIGNALS
    explicit ZVireoRoundButton(ZVireoItem *parent = nullptr);
    double radius() const;
    void setRadius(double r);
    void resetRadius();

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    bool m_radiusSet = false;
    double m_radius = 0;
};

// `T.ToolButton`: a button (with `flat`) in the tool bar's font.
class ZVireoToolButton : public ZVireoButton {
    Z_OBJECT
public:
    explicit ZVireoToolButton(ZVireoItem *parent = nullptr);

protected:
    int fontScope() const override { return ZVireoTheme::ToolBar; }
};

// `T.TabButton`: checkable and auto-exclusive; the tab bar makes its current tab
// checked and the others unchecked.
class ZVireoTabButton : public ZVireoAbstractButton {
    Z_OBJECT
public:
    explicit ZVireoTabButton(ZVireoItem *parent = nullptr);

protected:
    int fontScope() const override { return ZVireoTheme::TabBar; }
};

// `T.CheckBox`: checkable; with `tristate` a click goes Unchecked → PartiallyChecked
// → Checked → Unchecked. `checkState` uses the values of Zu.Unchecked (0),
// Zu.PartiallyChecked (1) and Zu.Checked (2); `checked` is true unless Unchecked.
class ZVireoCheckBox : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { TristateChanged, CheckStateChanged };
    ZVIREO_SIGNALS
    enum CheckState { Unchecked = 0, PartiallyChecked = 1, Checked = 2 };
    explicit ZVireoCheckBox(ZVireoItem *parent = nullptr);
    bool isTristate() const { return m_tristate; }
    void setTristate(bool on);
    int checkState() const { return m_checkState; }
    bool setCheckState(int state);

protected:
    int fontScope() const override { return ZVireoTheme::CheckBox; }
    void nextCheckState() override;
    void buttonChange(ButtonChange change) override;

private:
    bool m_tristate = false;
    int m_checkState = Unchecked;
    bool m_settingState = false;
};

// `T.RadioButton`: checkable and auto-exclusive (one checked among its siblings).
class ZVireoRadioButton : public ZVireoAbstractButton {
    Z_OBJECT
public:
    explicit ZVireoRadioButton(ZVireoItem *parent = nullptr);

protected:
    int fontScope() const override { return ZVireoTheme::RadioButton; }
};

// `T.Switch`: checkable; `position` is 1 while checked and 0 otherwise,
// `visualPosition` the same seen from the leading side (1 − position when mirrored).
class ZVireoSwitch : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { PositionChanged, VisualPositionChanged };
    ZVIREO_SIGNALS
    explicit ZVireoSwitch(ZVireoItem *parent = nullptr);
    double position() const { return m_position; }
    void setPosition(double p);
    double visualPosition() const { return isMirrored() ? 1.0 - m_position : m_position; }

protected:
    int fontScope() const override { return ZVireoTheme::Switch; }
    void buttonChange(ButtonChange change) override;
    void mirrorChange() override;

private:
    double m_position = 0;
};
