// T.Label and T.ApplicationWindow.
#pragma once

#include "zvireocontrol.h"

#include <zvireotext.h>
#include <zvireowindow.h>

#include <vector>

// `T.Label`: a text item (all of Text's members, its paddings included: the implicit
// size is the text's plus the paddings) with insets and a `background` that fills it
// inside the insets (where the background does not set that geometry itself). Its font
// starts as the Label theme font.
class ZVireoLabel : public ZVireoText {
    Z_OBJECT
public:
    enum Signal : int {
        BackgroundChanged,
        TopInsetChanged,
        LeftInsetChanged,
        RightInsetChanged,
        BottomInsetChanged,
        ImplicitBackgroundWidthChanged,
        ImplicitBackgroundHeightChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoLabel(ZVireoItem *parent = nullptr);
    ~ZVireoLabel() override;

    ZVireoItem *background() const { return m_background.data(); }
    void setBackground(ZVireoItem *item);
    double topInset() const { return m_insets[0]; }
    void setTopInset(double v) { setInset(0, v); }
    double leftInset() const { return m_insets[1]; }
    void setLeftInset(double v) { setInset(1, v); }
    double rightInset() const { return m_insets[2]; }
    void setRightInset(double v) { setInset(2, v); }
    double bottomInset() const { return m_insets[3]; }
    void setBottomInset(double v) { setInset(3, v); }
    double implicitBackgroundWidth() const { return m_ibw; }
    double implicitBackgroundHeight() const { return m_ibh; }

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    void setInset(int i, double v);
    void placeBackground();
    void updateImplicitBackground();
    ZPointer<ZVireoItem> m_background;
    std::vector<ZConnection> m_connections;
    ZVireoPlacement m_placement;
    double m_insets[4] = {0, 0, 0, 0};
    double m_ibw = 0, m_ibh = 0;
};

// `T.ApplicationWindow`: a window (its `color` painted behind the content, its overlay
// for popups); the root of the attached style objects of everything inside it.
class ZVireoApplicationWindow : public ZVireoWindow {
    Z_OBJECT
public:
    explicit ZVireoApplicationWindow(ZObject *parent = nullptr);
};
