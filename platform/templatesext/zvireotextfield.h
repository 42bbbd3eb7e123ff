// The text input templates `T.TextField` (one line) and `T.TextArea` (several lines):
// a text input with a background placed inside its insets, a placeholder string and
// its colour, hover, and the implicit background size the documents size themselves by.
//
// The font starts as the theme's font of the text field (text area) scope.
// The background is a child item drawn below the text, at (leftInset, topInset) and
// as large as the input less the insets, except for the geometry the background binds
// or sets itself. A text area that is the content of a Flickable moves its background
// into the flickable (so it does not scroll with the text) and places it over the
// flickable's own area there.
#pragma once

#include <zvireocontrol.h>
#include <zvireotext.h>

class ZVireoFlickable;

class ZVireoTextField : public ZVireoTextInput {
    Z_OBJECT
public:
    enum Signal : int {
        BackgroundChanged,
        ImplicitBackgroundWidthChanged,
        ImplicitBackgroundHeightChanged,
        TopInsetChanged,
        BottomInsetChanged,
        LeftInsetChanged,
        RightInsetChanged,
        PlaceholderTextChanged,
        PlaceholderTextColorChanged,
        HoveredChanged,
        HoverEnabledChanged,
        EffectiveHorizontalAlignmentChanged,
        Pressed,
        Released,
    };
    ZVIREO_SIGNALS
    explicit ZVireoTextField(ZVireoItem *parent = nullptr);
    ~ZVireoTextField() override;

    ZVireoItem *background() const { return m_background.data(); }
    void setBackground(ZVireoItem *item);
    double implicitBackgroundWidth() const { return m_implicitBackgroundWidth; }
    double implicitBackgroundHeight() const { return m_implicitBackgroundHeight; }
    double topInset() const { return m_insets[0]; }
    void setTopInset(double v) { setInset(0, v); }
    void resetTopInset() { setInset(0, 0); }
    double bottomInset() const { return m_insets[1]; }
    void setBottomInset(double v) { setInset(1, v); }
    void resetBottomInset() { setInset(1, 0); }
    double leftInset() const { return m_insets[2]; }
    void setLeftInset(double v) { setInset(2, v); }
    void resetLeftInset() { setInset(2, 0); }
    double rightInset() const { return m_insets[3]; }
    void setRightInset(double v) { setInset(3, v); }
    void resetRightInset() { setInset(3, 0); }
    std::string placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(const std::string &t);
    ZColor placeholderTextColor() const { return m_placeholderTextColor; }
    void setPlaceholderTextColor(const ZColor &c);
    bool isHovered() const { return m_hovered; }
    bool hoverEnabled() const { return m_hoverEnabled; }
    void setHoverEnabled(bool on);
    void resetHoverEnabled() { setHoverEnabled(true); }
    int effectiveHorizontalAlignment() const { return horizontalAlignment(); }

    void componentComplete() override;

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    void hoverEnterEvent(ZVireoPointerEvent *event) override;
    void hoverLeaveEvent(ZVireoPointerEvent *event) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void itemChange(ItemChange change, ZVireoItem *item) override;
    // Places the background (inside the insets of the area it lives in).
    virtual void placeBackground();
    void setHovered(bool on);
    ZVireoPlacement &backgroundPlacement() { return m_placement; }

private:
    void setInset(int side, double v);
    void updateImplicitBackground();
    ZPointer<ZVireoItem> m_background;
    ZVireoPlacement m_placement;
    std::vector<ZConnection> m_backgroundConnections;
    double m_implicitBackgroundWidth = 0, m_implicitBackgroundHeight = 0;
    double m_insets[4] = {0, 0, 0, 0};  // top, bottom, left, right
    std::string m_placeholderText;
    ZColor m_placeholderTextColor = ZColor::fromRgba(0x80000000);
    bool m_hovered = false, m_hoverEnabled = true;
};

class ZVireoTextArea : public ZVireoTextField {
    Z_OBJECT
public:
    explicit ZVireoTextArea(ZVireoItem *parent = nullptr);
    ~ZVireoTextArea() override;
    // The flickable whose content the text area is, or null.
    ZVireoFlickable *flickable() const;

protected:
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void itemChange(ItemChange change, ZVireoItem *item) override;
    void placeBackground() override;

private:
    void followFlickable();
    ZVireoFlickable *liveFlickable() const;
    ZPointer<ZVireoFlickable> m_flickable;
    std::vector<ZConnection> m_flickableConnections;
};
