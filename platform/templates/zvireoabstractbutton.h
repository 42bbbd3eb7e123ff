// ZVireoAbstractButton: the base of the button templates (`T.AbstractButton`).
//
// State and input:
//  - `pressed` is true from a left-button press on the button (or a Space key press
//    while it has active focus) until the release; it turns false while the pointer
//    is dragged outside the button and true again when it comes back. A press that
//    ends outside, loses the pointer grab or whose button gets disabled or hidden
//    emits `canceled` instead of `clicked`.
//  - `down` follows `pressed` unless set; resetting it makes it follow again.
//  - A release on the button emits `released`, toggles a checkable button
//    (nextCheckState(); `toggled` when `checked` changed) and emits `clicked`, in
//    that order. Every change of `pressed` reaches its connections before any of
//    that happens, and before buttonChange(ButtonPressedChange) runs.
//  - `checkable` buttons toggle `checked` on click. Setting `checked` to true makes
//    a button checkable. With `autoExclusive`, checking a button unchecks the other
//    auto-exclusive buttons among its siblings (same parent item), and a click does
//    not uncheck a checked one.
//  - A button takes focus by Tab and by click (focusPolicy StrongFocus).
//  - `indicator` is a child item the template neither moves nor sizes; its implicit
//    size is `implicitIndicatorWidth`/`Height`.
//  - `icon` (ZVireoIcon) and `display` (IconOnly, TextOnly, TextBesideIcon,
//    TextUnderIcon; default TextBesideIcon) are handed to the content item by the
//    documents.
#pragma once

#include "zvireocontrol.h"
#include <zvireoicon.h>

#include <string>

class ZVireoAbstractButton : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        TextChanged,
        IconChanged,
        DisplayChanged,
        CheckableChanged,
        CheckedChanged,
        AutoExclusiveChanged,
        PressedChanged,
        DownChanged,
        PressXChanged,
        PressYChanged,
        IndicatorChanged,
        ImplicitIndicatorWidthChanged,
        ImplicitIndicatorHeightChanged,
        Pressed,
        Released,
        Clicked,
        Toggled,
        Canceled,
    };
    ZVIREO_SIGNALS

    enum Display : int { IconOnly = 0, TextOnly = 1, TextBesideIcon = 2, TextUnderIcon = 3 };
    // What buttonChange() reports.
    enum ButtonChange {
        ButtonTextChange,
        ButtonIconChange,
        ButtonCheckableChange,
        ButtonCheckedChange,
        ButtonAutoExclusiveChange,
        ButtonPressedChange,
        ButtonDownChange,
    };

    explicit ZVireoAbstractButton(ZVireoItem *parent = nullptr);
    ~ZVireoAbstractButton() override;

    std::string text() const { return m_text; }
    void setText(const std::string &t);
    void resetText() { setText(std::string()); }
    const ZVireoIcon &icon() const { return m_icon.get(); }
    void setIcon(const ZVireoIcon &icon);
    void resetIcon() { setSharedIcon(ZVireoSharedIcon()); }
    // The icon as it is held, for the property: a read shares it, a write takes the
    // value written.
    const ZVireoSharedIcon &sharedIcon() const { return m_icon; }
    void setSharedIcon(ZVireoSharedIcon icon);
    Display display() const { return m_display; }
    bool setDisplay(Display d);
    void resetDisplay() { setDisplay(TextBesideIcon); }

    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool on);
    bool isChecked() const { return m_checked; }
    void setChecked(bool on);
    bool autoExclusive() const { return m_autoExclusive; }
    void setAutoExclusive(bool on);

    bool isPressed() const { return m_pressed; }
    bool isDown() const { return m_downSet ? m_down : m_pressed; }
    void setDown(bool on);
    void resetDown();
    double pressX() const { return m_pressPoint.x; }
    double pressY() const { return m_pressPoint.y; }

    ZVireoItem *indicator() const { return m_indicator.data(); }
    void setIndicator(ZVireoItem *item);
    double implicitIndicatorWidth() const { return m_implicitIndicatorWidth; }
    double implicitIndicatorHeight() const { return m_implicitIndicatorHeight; }

    // Toggles `checked` (as the application does; emits no `toggled`).
    void toggle();

protected:
    int fontScope() const override { return ZVireoTheme::System; }
    // What a click does to the check state; the base toggles a checkable button,
    // except that an auto-exclusive button stays checked.
    virtual void nextCheckState();
    virtual void buttonChange(ButtonChange change);
    // Input, in item coordinates; subclasses extend them (a delegate that swipes).
    virtual void handlePress(const ZVireoPoint &p, bool byPointer);
    virtual void handleMove(const ZVireoPoint &p);
    virtual void handleRelease(const ZVireoPoint &p, bool byPointer);
    virtual void handleCancel();
    // Whether a key clicks the button (the base: Space).
    virtual bool isClickKey(int key) const;

    void setPressed(bool on);
    void setPressPoint(const ZVireoPoint &p);

    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void keyReleaseEvent(ZVireoKeyEvent *event) override;
    void enabledChange() override;
    void itemChange(ItemChange change, ZVireoItem *item) override;
    void focusChange() override;

private:
    void uncheckSiblings();
    void updateImplicitIndicatorSize();

    std::string m_text;
    ZVireoPoint m_pressPoint;
    ZPointer<ZVireoItem> m_indicator;
    std::vector<ZConnection> m_indicatorConnections;
    double m_implicitIndicatorWidth = 0, m_implicitIndicatorHeight = 0;
    Display m_display = TextBesideIcon;
    bool m_checkable = false, m_autoExclusive = false, m_keyPress = false, m_downSet = false;
    // Last, on the cache line the subclasses' first members share (a Button's flat and
    // highlighted): the icon and the states the controls' bindings read again on
    // every restyle.
    ZVireoSharedIcon m_icon;
    bool m_checked = false, m_pressed = false, m_down = false;
};
