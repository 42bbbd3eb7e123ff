// ZVireoPaddedRectangle (`PaddedRectangle` of ZuVireo.Controls.impl): a Rectangle
// painted inset by four signed paddings. A negative padding extends the painted shape
// past that edge, so that with `clip` set the corners on that side are cut off and
// look square. The painted area is (leftPadding, topPadding) to
// (width - rightPadding, height - bottomPadding).
#pragma once

#include <zvireorectangle.h>

class ZVireoPaddedRectangle : public ZVireoRectangle {
    Z_OBJECT
public:
    enum Signal : int { LeftPaddingChanged, RightPaddingChanged, TopPaddingChanged, BottomPaddingChanged };
    ZVIREO_SIGNALS
    explicit ZVireoPaddedRectangle(ZVireoItem *parent = nullptr) : ZVireoRectangle(parent) {}

    double leftPadding() const { return m_left; }
    void setLeftPadding(double p);
    double rightPadding() const { return m_right; }
    void setRightPadding(double p);
    double topPadding() const { return m_top; }
    void setTopPadding(double p);
    double bottomPadding() const { return m_bottom; }
    void setBottomPadding(double p);

private:
    double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
};
