/*
 * Lays out an icon and one line of text as a single block and publishes the two resulting
 * rectangles. The setters that affect placing, and geometryChange(), lead to update(), which
 * measures the shown parts, sets the implicit size, fits the block to the current width and stores
 * both rectangles. The setters run it only after a real change, and LayoutChanged goes out only
 * when a rectangle differs. The tables at the top expose the properties, signals and display modes
 * to documents.
 */
#include "zvireoiconlabel.h"

#include <zvireotext.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>
#include <cmath>

namespace {
using C = ZVireoIconLabel;
// The signals stand in the same order as the Signal values in the header; a new one takes the same
// place in both.
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("iconChanged()"),      zvSignal("textChanged()"),      zvSignal("fontChanged()"),
    zvSignal("colorChanged()"),     zvSignal("displayChanged()"),   zvSignal("spacingChanged()"),
    zvSignal("mirroredChanged()"),  zvSignal("alignmentChanged()"), zvSignal("leftPaddingChanged()"),
    zvSignal("rightPaddingChanged()"), zvSignal("layoutChanged()"),
};
// The two rectangles have no setter and share LayoutChanged, so a move of either one notifies
// readers of both.
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&C::sharedIcon, &C::setSharedIcon>("icon", C::IconChanged),
    zvProperty<&C::text, &C::setText>("text", C::TextChanged),
    zvProperty<&C::font, &C::setFont>("font", C::FontChanged),
    zvProperty<&C::color, &C::setColor>("color", C::ColorChanged),
    zvProperty<&C::display, &C::setDisplay>("display", C::DisplayChanged, "Display"),
    zvProperty<&C::spacing, &C::setSpacing>("spacing", C::SpacingChanged),
    zvProperty<&C::isMirrored, &C::setMirrored>("mirrored", C::MirroredChanged),
    zvProperty<&C::alignment, &C::setAlignment>("alignment", C::AlignmentChanged),
    zvProperty<&C::leftPadding, &C::setLeftPadding>("leftPadding", C::LeftPaddingChanged),
    zvProperty<&C::rightPadding, &C::setRightPadding>("rightPadding", C::RightPaddingChanged),
    zvProperty<&C::iconRect>("iconRect", C::LayoutChanged, "ZVariantMap"),
    zvProperty<&C::textRect>("textRect", C::LayoutChanged, "ZVariantMap"),
};
// Keys and values are paired by position, so the two arrays must keep the same order and length.
constexpr const char *kDisplayKeys[] = {"IconOnly", "TextOnly", "TextBesideIcon", "TextUnderIcon"};
constexpr int kDisplayValues[] = {C::IconOnly, C::TextOnly, C::TextBesideIcon, C::TextUnderIcon};
constexpr ZMetaEnumData kEnums[] = {zvEnum("Display", kDisplayKeys, kDisplayValues)};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "IconLabel"}};

// Zu alignment flags (named apart from the item's transform origins).
enum Align { kAlignLeft = 0x1, kAlignRight = 0x2, kAlignHCenter = 0x4, kAlignTop = 0x20, kAlignBottom = 0x40 };

// A finite, non-negative length (a NaN or negative size counts as nothing).
double length(double v)
{
    // Infinity gives 0 as well. Icon sizes and spacing pass through here; the paddings are used as
    // they are set.
    return std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoIconLabel, ZVireoItem, kInfo, kEnums, kMethods, kProperties)

ZVariant ZVireoIconLabel::Rect::toVariant() const
{
    ZVariantMap m;
    m["x"] = x;
    m["y"] = y;
    m["width"] = width;
    m["height"] = height;
    return m;
}

ZVireoIconLabel::ZVireoIconLabel(ZVireoItem *parent) : ZVireoItem(parent)
{
    update();
}

void ZVireoIconLabel::setIcon(const ZVireoIcon &icon)
{
    // Comparing the members first avoids allocating a shared icon for an equal value.
    if (m_icon.get() == icon)
        return;
    setSharedIcon(ZVireoSharedIcon(icon));
}

void ZVireoIconLabel::setSharedIcon(ZVireoSharedIcon icon)
{
    if (m_icon == icon)
        return;
    // Only whether there is an icon and its size place anything: a new colour (as
    // a theme switch brings) leaves the layout as it is.
    const ZVireoIcon &was = m_icon.get(), &now = icon.get();
    // Worked out before the move below, since `was` and `now` refer into the two holders. A size
    // going from 24 to 32 places anew; another name at the same size does not.
    const bool placed = was.isEmpty() != now.isEmpty() || !zvSame(was.width, now.width) ||
                        !zvSame(was.height, now.height);
    m_icon = std::move(icon);
    // Sent before update(), so a handler of IconChanged still reads the old rectangles;
    // LayoutChanged follows if they move.
    zvNotify(this, IconChanged);
    if (placed)
        update();
}

void ZVireoIconLabel::setText(const std::string &t)
{
    if (zvAssign(this, m_text, t, TextChanged))
        update();
}

void ZVireoIconLabel::setFont(const ZFont &f)
{
    if (zvAssign(this, m_font, f, FontChanged))
        update();
}

void ZVireoIconLabel::setColor(const ZColor &c)
{
    // Colour has no part in the layout, so update() is not run.
    zvAssign(this, m_color, c, ColorChanged);
}

bool ZVireoIconLabel::setDisplay(Display d)
{
    // The range test relies on IconOnly being the first mode and TextUnderIcon the last. Setting
    // the current mode again is accepted and returns true.
    if (d < IconOnly || d > TextUnderIcon) {
        zmlWarning(this, "IconLabel: unknown display mode " + std::to_string(static_cast<int>(d)) +
                             "; display left unchanged");
        return false;
    }
    if (zvAssign(this, m_display, d, DisplayChanged))
        update();
    return true;
}

void ZVireoIconLabel::setSpacing(double s)
{
    if (zvAssign(this, m_spacing, s, SpacingChanged))
        update();
}

void ZVireoIconLabel::setMirrored(bool m)
{
    if (zvAssign(this, m_mirrored, m, MirroredChanged))
        update();
}

void ZVireoIconLabel::setAlignment(int a)
{
    if (zvAssign(this, m_alignment, a, AlignmentChanged))
        update();
}

void ZVireoIconLabel::setLeftPadding(double p)
{
    if (zvAssign(this, m_leftPadding, p, LeftPaddingChanged))
        update();
}

void ZVireoIconLabel::setRightPadding(double p)
{
    if (zvAssign(this, m_rightPadding, p, RightPaddingChanged))
        update();
}

bool ZVireoIconLabel::showsIcon() const
{
    return m_display != TextOnly && !m_icon.get().isEmpty();
}

bool ZVireoIconLabel::showsText() const
{
    return m_display != IconOnly && !m_text.empty();
}

void ZVireoIconLabel::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    // The rectangles depend on the item's size, so they are worked out again after the base class
    // has handled the change.
    ZVireoItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void ZVireoIconLabel::update()
{
    const bool icon = showsIcon(), text = showsText();
    const double iw = icon ? length(m_icon.get().width) : 0, ih = icon ? length(m_icon.get().height) : 0;
    const double tw = text ? ZVireoTextMetrics::width(m_text, m_font) : 0;
    const double th = text ? ZVireoTextMetrics::lineHeight(m_font) : 0;
    const double gap = icon && text ? length(m_spacing) : 0;
    const bool under = m_display == TextUnderIcon;
    // With a 24x24 icon, text 60 wide and 16 high and spacing 8, the block is 92x24 side by side
    // and 60x48 with the text under the icon.
    const double cw = under ? std::max(iw, tw) : iw + gap + tw;
    const double ch = under ? ih + gap + th : std::max(ih, th);
    // Uses the unshrunk block, so the implicit size does not depend on the current width: 92 with
    // paddings of 10 asks for 112.
    setImplicitSize(cw + m_leftPadding + m_rightPadding, ch);

    // The block inside the paddings, shrunk to what is available (the text gives way).
    const double left = m_leftPadding, avail = std::max(0.0, width() - m_leftPadding - m_rightPadding);
    const double bw = std::min(cw, avail);
    // Only a lone left or right flag is swapped or obeyed; none, or a combination, falls through
    // to centring. The default 0x84 leaves 0x4 here.
    int h = m_alignment & (kAlignLeft | kAlignRight | kAlignHCenter);
    if (m_mirrored && (h == kAlignLeft || h == kAlignRight))
        h = h == kAlignLeft ? kAlignRight : kAlignLeft;
    const double bx = h == kAlignLeft ? left : h == kAlignRight ? left + avail - bw : left + (avail - bw) / 2;
    const int v = m_alignment & (kAlignTop | kAlignBottom);
    // Height is never shrunk: a centred block 24 high in an item 20 high starts at -2 and sticks
    // out equally above and below.
    const double by = v == kAlignTop ? 0 : v == kAlignBottom ? height() - ch : (height() - ch) / 2;

    Rect iconRect, textRect;
    if (under) {
        const double shownTw = std::min(tw, bw);
        // The icon keeps its width even when the block is narrower, and then overhangs both sides
        // equally.
        if (icon)
            iconRect = {bx + (bw - iw) / 2, by, iw, ih};
        if (text)
            textRect = {bx + (bw - shownTw) / 2, by + ih + gap, shownTw, th};
    } else {
        // In an item 80 wide with paddings of 10, the block above gets 60, which leaves 60 - 24 -
        // 8 = 28 for the text; the maximum stops it going below 0.
        const double shownTw = std::max(0.0, std::min(tw, bw - iw - gap));
        // Leading side first: left to right, or right to left when mirrored.
        const double iconX = m_mirrored ? bx + bw - iw : bx;
        // For that block the icon is at 10 and the text at 42; mirrored, the icon is at 46 and the
        // text at 10.
        const double textX = m_mirrored ? bx + bw - iw - gap - shownTw : bx + iw + gap;
        if (icon)
            iconRect = {iconX, by + (ch - ih) / 2, iw, ih};
        if (text)
            textRect = {textX, by + (ch - th) / 2, shownTw, th};
    }
    // Both rectangles are stored before the signal, so a handler reads a matching pair.
    if (!(iconRect == m_iconRect) || !(textRect == m_textRect)) {
        m_iconRect = iconRect;
        m_textRect = textRect;
        zvNotify(this, LayoutChanged);
    }
}
