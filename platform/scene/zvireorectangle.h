// ZVireoRectangle (`Rectangle`): a filled, optionally rounded and bordered item.
#pragma once

#include "zvireoitem.h"

#include <zcolor.h>

// The `border` group of a rectangle.
class ZVireoBorder : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { WidthChanged, ColorChanged };
    ZVIREO_SIGNALS
    explicit ZVireoBorder(ZObject *parent = nullptr) : ZObject(parent) {}
    double width() const { return m_width; }
    void setWidth(double w);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    // The border is drawn when its width is above 0 and its colour was set.
    bool isVisible() const { return m_width > 0 && m_colorSet; }

private:
    double m_width = 1;
    ZColor m_color = ZColor::fromRgba(0xFF000000);
    bool m_colorSet = false;
};

class ZVireoRectangle : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ColorChanged, RadiusChanged };
    ZVIREO_SIGNALS
    explicit ZVireoRectangle(ZVireoItem *parent = nullptr);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    double radius() const { return m_radius; }
    void setRadius(double r);
    ZVireoBorder *border() const { return m_border; }

private:
    ZColor m_color = ZColor::fromRgba(0xFFFFFFFF);
    double m_radius = 0;
    ZVireoBorder *m_border;
};
