/*
 * Adds four padding values to a rectangle and exposes them to documents as properties. Each setter
 * hands its field and its own change signal to zvAssign and does nothing more, so a negative value
 * is not refused or clamped here.
 */
#include "zvireopaddedrectangle.h"

namespace {
using C = ZVireoPaddedRectangle;
// The signals run left, right, top, bottom, the same order as the properties below; each property
// names its own signal, so one side can change without notifying the others.
constexpr ZMetaMethodData kMethods[] = {zvSignal("leftPaddingChanged()"), zvSignal("rightPaddingChanged()"),
                                        zvSignal("topPaddingChanged()"), zvSignal("bottomPaddingChanged()")};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&C::leftPadding, &C::setLeftPadding>("leftPadding", C::LeftPaddingChanged),
    zvProperty<&C::rightPadding, &C::setRightPadding>("rightPadding", C::RightPaddingChanged),
    zvProperty<&C::topPadding, &C::setTopPadding>("topPadding", C::TopPaddingChanged),
    zvProperty<&C::bottomPadding, &C::setBottomPadding>("bottomPadding", C::BottomPaddingChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "PaddedRectangle"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPaddedRectangle, ZVireoRectangle, kInfo, zvNone, kMethods, kProperties)

void ZVireoPaddedRectangle::setLeftPadding(double p)
{
    zvAssign(this, m_left, p, LeftPaddingChanged);
}

void ZVireoPaddedRectangle::setRightPadding(double p)
{
    zvAssign(this, m_right, p, RightPaddingChanged);
}

void ZVireoPaddedRectangle::setTopPadding(double p)
{
    zvAssign(this, m_top, p, TopPaddingChanged);
}

void ZVireoPaddedRectangle::setBottomPadding(double p)
{
    zvAssign(this, m_bottom, p, BottomPaddingChanged);
}
