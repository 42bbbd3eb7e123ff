// ZVireoIconLabel (`IconLabel` of ZuVireo.Controls.impl): the icon-and-text content
// item of buttons, menu items and delegates.
//
// It shows the icon when the icon has a name or a source and `display` is not
// TextOnly, the text when it is not empty and `display` is not IconOnly, with
// `spacing` between them only when both are shown. TextBesideIcon puts the icon on
// the leading side (the right when `mirrored`), TextUnderIcon puts the text below the
// icon. The block is placed inside the left and right paddings by `alignment`
// (horizontal flags swap sides when mirrored; no horizontal flag centres, no vertical
// flag centres); the icon and the text are centred across the block.
//
// Implicit size: the block's size (the icon at its `width` x `height`, the text by the
// scene's text metrics, one line of the font) plus the left and right paddings.

// The item draws nothing; where the icon and the text go is read from `iconRect` and
// `textRect` ({x, y, width, height} in the item; all 0 for a part not shown).
#pragma once

#include "zvireoicon.h"

#include <zvireoitem.h>

#include <zcolor.h>
#include <zfont.h>

class ZVireoIconLabel : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        IconChanged,
        TextChanged,
        FontChanged,
        ColorChanged,
        DisplayChanged,
        SpacingChanged,
        MirroredChanged,
        AlignmentChanged,
        LeftPaddingChanged,
        RightPaddingChanged,
        LayoutChanged,
    };
    ZVIREO_SIGNALS
    // The same values as the templates' display modes.
    enum Display : int { IconOnly, TextOnly, TextBesideIcon, TextUnderIcon };

    explicit ZVireoIconLabel(ZVireoItem *parent = nullptr);

    const ZVireoIcon &icon() const { return m_icon.get(); }
    void setIcon(const ZVireoIcon &icon);
    // The icon as it is held, for the property: a read shares it, a write takes the
    // value written.
    const ZVireoSharedIcon &sharedIcon() const { return m_icon; }
    void setSharedIcon(ZVireoSharedIcon icon);
    std::string text() const { return m_text; }
    void setText(const std::string &t);
    ZFont font() const { return m_font; }
    void setFont(const ZFont &f);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    Display display() const { return m_display; }
    bool setDisplay(Display d);
    double spacing() const { return m_spacing; }
    void setSpacing(double s);
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool m);
    int alignment() const { return m_alignment; }
    void setAlignment(int a);
    double leftPadding() const { return m_leftPadding; }
    void setLeftPadding(double p);
    double rightPadding() const { return m_rightPadding; }
    void setRightPadding(double p);

    bool showsIcon() const;
    bool showsText() const;
    ZVariant iconRect() const { return m_iconRect.toVariant(); }
    ZVariant textRect() const { return m_textRect.toVariant(); }

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    // A laid-out rectangle; read as an {x, y, width, height} map.
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect &) const = default;
        ZVariant toVariant() const;
    };

    void update();  // the implicit size and the layout

    ZVireoSharedIcon m_icon;
    std::string m_text;
    ZFont m_font;
    ZColor m_color = ZColor::fromRgba(0xFF000000);
    Display m_display = TextBesideIcon;
    double m_spacing = 0;
    bool m_mirrored = false;
    int m_alignment = 0x84;  // Zu.AlignCenter
    double m_leftPadding = 0, m_rightPadding = 0;
    Rect m_iconRect, m_textRect;
};
