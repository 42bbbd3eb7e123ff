/*
 * Describes the rectangle and its border group to the meta-object system and implements their
 * setters. Each setter goes through zvAssign, which stores the value and signals a change.
 */
#include "zvireorectangle.h"

namespace {
using B = ZVireoBorder;
constexpr ZMetaMethodData kBorderMethods[] = {zvSignal("widthChanged()"), zvSignal("colorChanged()")};
constexpr ZMetaPropertyData kBorderProperties[] = {
    zvProperty<&B::width, &B::setWidth>("width", B::WidthChanged),
    zvProperty<&B::color, &B::setColor>("color", B::ColorChanged),
};
constexpr ZClassInfoData kBorderInfo[] = {{"ZML.Element", "anonymous"}};

using R = ZVireoRectangle;
constexpr ZMetaMethodData kRectMethods[] = {zvSignal("colorChanged()"), zvSignal("radiusChanged()")};
// The border is a constant property without a change signal: the object stays the same and only
// its own width and colour change.
constexpr ZMetaPropertyData kRectProperties[] = {
    zvProperty<&R::color, &R::setColor>("color", R::ColorChanged),
    zvProperty<&R::radius, &R::setRadius>("radius", R::RadiusChanged),
    zvConstant<&R::border>("border", "ZVireoBorder*"),
};
constexpr ZClassInfoData kRectInfo[] = {{"ZML.Element", "Rectangle"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoBorder, ZObject, kBorderInfo, zvNone, kBorderMethods, kBorderProperties)
ZVIREO_META_OBJECT(ZVireoRectangle, ZVireoItem, kRectInfo, zvNone, kRectMethods, kRectProperties)

void ZVireoBorder::setWidth(double w)
{
    zvAssign(this, m_width, w, WidthChanged);
}

// The flag is set apart from the comparison and ahead of the signal. Assigning the default black,
// 0xFF000000, therefore still makes isVisible() true at width 1, and handlers of colorChanged
// already see it.
void ZVireoBorder::setColor(const ZColor &c)
{
    m_colorSet = true;
    zvAssign(this, m_color, c, ColorChanged);
}

// The border is created with the rectangle as its parent, which owns it, so m_border is valid for
// the rectangle's whole life.
ZVireoRectangle::ZVireoRectangle(ZVireoItem *parent) : ZVireoItem(parent), m_border(new ZVireoBorder(this)) {}

void ZVireoRectangle::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

void ZVireoRectangle::setRadius(double r)
{
    zvAssign(this, m_radius, r, RadiusChanged);
}
