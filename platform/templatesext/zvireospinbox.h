// `T.SpinBox`: a whole number in `from`..`to` stepped by `stepSize` with two indicator
// buttons `up` and `down`, and an editable text.
//
// Buttons: a press inside a button's indicator item presses it; the release inside it
// steps the value once, unless the press was held: after 300 ms it steps and then
// repeats every 100 ms on the animation clock until the release. Moving off the button
// while held lets it go (no repeat, no step on release); coming back presses it again
// and the repeat starts afresh. `wrap` makes a step past an end continue from the
// other end. Up/Down keys (PageUp/PageDown ten steps) step too.
//
// The spin box is a focus scope whose content item holds the focus inside it, so a
// text input content takes the typed keys while the spin box has active focus (keys
// it leaves, Up/Down among them, reach the spin box). The content item's text is
// committed when it finishes editing (Return, Enter, focus loss) or on Return and
// Enter to the spin box itself: a text that reads as a whole number in the range sets
// the value; anything else is refused with a warning and the display text comes back.
// `displayText` is the value in decimal.
#pragma once

#include <zvireocontrol.h>

#include <memory>

class ZVireoAnimationRun;
class ZVireoValidator;

// `up` and `down` of a spin box.
class ZVireoIndicatorButton : public ZObject {
    Z_OBJECT
public:
    enum Signal : int {
        IndicatorChanged,
        PressedChanged,
        HoveredChanged,
        ImplicitIndicatorWidthChanged,
        ImplicitIndicatorHeightChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoIndicatorButton(ZVireoControl *control);
    ~ZVireoIndicatorButton() override;
    ZVireoItem *indicator() const { return m_indicator.data(); }
    void setIndicator(ZVireoItem *item);
    bool isPressed() const { return m_pressed; }
    void setPressed(bool on);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool on);
    double implicitIndicatorWidth() const { return m_implicitWidth; }
    double implicitIndicatorHeight() const { return m_implicitHeight; }
    // Whether a point of the control lies on the indicator item.
    bool contains(const ZVireoPoint &controlPoint) const;

private:
    void updateImplicit();
    ZVireoControl *m_control;
    ZPointer<ZVireoItem> m_indicator;
    std::vector<ZConnection> m_connections;
    bool m_pressed = false, m_hovered = false;
    double m_implicitWidth = 0, m_implicitHeight = 0;
};

class ZVireoSpinBox : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        FromChanged,
        ToChanged,
        ValueChanged,
        StepSizeChanged,
        EditableChanged,
        WrapChanged,
        ValidatorChanged,
        InputMethodHintsChanged,
        DisplayTextChanged,
        LocaleChanged,
        ValueModified,
    };
    ZVIREO_SIGNALS
    explicit ZVireoSpinBox(ZVireoItem *parent = nullptr);
    ~ZVireoSpinBox() override;

    int from() const { return m_from; }
    void setFrom(int v);
    int to() const { return m_to; }
    void setTo(int v);
    int value() const { return m_value; }
    void setValue(int v);
    int stepSize() const { return m_stepSize; }
    void setStepSize(int v);
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    bool wrap() const { return m_wrap; }
    void setWrap(bool on);
    ZVireoValidator *validator() const;
    void setValidator(ZVireoValidator *v);
    int inputMethodHints() const { return m_hints; }
    void setInputMethodHints(int h);
    std::string displayText() const { return std::to_string(m_value); }
    // The locale the text is formed in: a map with its `name` ("C").
    ZVariant locale() const { return m_locale; }
    void setLocale(const ZVariant &l);
    ZVireoIndicatorButton *up() const { return m_up; }
    ZVireoIndicatorButton *down() const { return m_down; }

    void increase();
    void decrease();

    void componentComplete() override;

protected:
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(ZVireoPointerEvent *event) override;
    void hoverLeaveEvent(ZVireoPointerEvent *event) override;
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void focusOutEvent(ZVireoFocusEvent *event) override;

private:
    // Steps by n steps as a user does (valueModified when it changed).
    void stepBy(int n);
    int bounded(int v) const;
    void commitText();
    void startRepeat(int direction);
    void stopRepeat();

    int m_from = 0, m_to = 99, m_value = 0, m_stepSize = 1;
    bool m_editable = false, m_wrap = false;
    ZPointer<ZObject> m_validator;
    int m_hints = 0;
    ZVariant m_locale;
    ZVireoIndicatorButton *m_up, *m_down;
    std::vector<ZConnection> m_contentConnections;
    std::shared_ptr<ZVireoAnimationRun> m_repeat;
    bool m_repeated = false;
    // The button the press began on (0 none, 1 up, -1 down).
    int m_held = 0;
};
