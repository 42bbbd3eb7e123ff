// Derived colours, shade steps and the button colour rule.

#include "style_support.h"

#include <cmath>
#include <set>

using S = ZVireoVerdantStyle;

namespace {
// Both helpers work out expected values with ZColor's own darker() and lighter(), so a table row
// built from them tests which factor and base colour the style uses, not the arithmetic itself.
// The EXPECT_NE checks further down make sure that a helper does not simply hand back its input.
ZRgb darker(ZRgb c, int f) { return ZColor::fromRgba(c).darker(f).rgba(); }
ZRgb lighter(ZRgb c, int f) { return ZColor::fromRgba(c).lighter(f).rgba(); }
}  // namespace

// A fresh object (primary Indigo, accent Pink, no foreground or background) in
// both themes, every colour read through the meta-object by name.
TEST(VerdantDerived, EveryColourInBothThemes)
{
    // Expected values are 0xAARRGGBB, so 0x66E91E63 is the light accent's RGB at alpha 0x66.
    struct Case {
        const char *property;
        ZRgb light;
        ZRgb dark;
    };
    // With nothing set, "foreground" reads the same as primaryTextColor and "background" the same
    // as backgroundColor. Rows tied to the accent follow its change of shade between themes:
    // textSelectionColor keeps alpha 0x66 while its RGB goes from E91E63 to F48FB1. A row with
    // alpha 0, such as the dark switchUncheckedTrackColor, still has its RGB part compared.
    const Case cases[] = {
        {"primary", 0xFF3F51B5, 0xFF3F51B5},
        {"accent", 0xFFE91E63, 0xFFF48FB1},
        {"foreground", 0xDD000000, 0xFFFFFFFF},
        {"background", 0xFFFFFBFE, 0xFF1C1B1F},
        {"primaryColor", 0xFF3F51B5, 0xFF3F51B5},
        {"accentColor", 0xFFE91E63, 0xFFF48FB1},
        {"backgroundColor", 0xFFFFFBFE, 0xFF1C1B1F},
        {"primaryTextColor", 0xDD000000, 0xFFFFFFFF},
        {"primaryHighlightedTextColor", 0xFFFFFFFF, 0xFFFFFFFF},
        {"secondaryTextColor", 0x89000000, 0xB2FFFFFF},
        {"hintTextColor", 0x60000000, 0x4CFFFFFF},
        {"textSelectionColor", 0x66E91E63, 0x66F48FB1},
        {"dropShadowColor", 0x40000000, 0x40000000},
        {"dividerColor", 0x1E000000, 0x1EFFFFFF},
        {"iconColor", 0x89000000, 0xFFFFFFFF},
        {"iconDisabledColor", 0x42000000, 0x4CFFFFFF},
        {"frameColor", 0x60000000, 0x4CFFFFFF},
        {"rippleColor", 0x10000000, 0x20FFFFFF},
        {"highlightedRippleColor", 0x1EE91E63, 0x32F48FB1},
        {"switchUncheckedTrackColor", 0xFFE7E0EC, 0x0049454F},
        {"switchCheckedTrackColor", 0xFFE91E63, 0xFFF8BBD0},
        {"switchUncheckedHandleColor", 0xFF757575, 0xFFBDBDBD},
        {"switchUncheckedHoveredHandleColor", darker(0xFF757575, 140), lighter(0xFFBDBDBD, 120)},
        {"switchDisabledUncheckedTrackColor", 0x1EE7E0EC, 0x1E49454F},
        {"switchDisabledCheckedTrackColor", 0x1E1C1B1F, 0x1EE6E1E5},
        {"switchDisabledUncheckedTrackBorderColor", 0x1E1C1B1F, 0x1EE6E1E5},
        {"switchCheckedHandleColor", 0xFFFFFFFF, 0xFFAD1457},
        {"switchDisabledUncheckedHandleColor", 0x611C1B1F, 0x61424242},
        {"switchDisabledCheckedHandleColor", 0xFFFFFBFE, 0xFF1C1B1F},
        {"switchDisabledCheckedIconColor", 0x611C1B1F, 0x61E6E1E5},
        {"switchDisabledUncheckedIconColor", 0x611C1B1F, 0x61E6E1E5},
        {"scrollBarColor", 0x40000000, 0x40FFFFFF},
        {"scrollBarHoveredColor", 0x60000000, 0x60FFFFFF},
        {"scrollBarPressedColor", 0x80000000, 0x80FFFFFF},
        {"dialogColor", 0xFFFFFFFF, 0xFF424242},
        {"backgroundDimColor", 0x99303030, 0x99FAFAFA},
        {"listHighlightColor", 0x1E000000, 0x1EFFFFFF},
        {"tooltipColor", 0xFF616161, 0xFF616161},
        {"toolBarColor", 0xFF3F51B5, 0xFF3F51B5},
        {"toolTextColor", 0xFFFFFFFF, 0xFFFFFFFF},
        {"spinBoxDisabledIconColor", 0xFFCCCCCC, 0xFF666666},
        {"sliderDisabledColor", 0xFF9E9E9E, 0xFF616161},
        {"textFieldFilledContainerColor", 0xFFE7E0EC, 0xFF49454F},
    };
    // If darker() returned its input, the hovered handle row would also accept a style that never
    // darkens the handle.
    EXPECT_NE(darker(0xFF757575, 140), 0xFF757575u);

    // The table covers every read-only colour property.
    std::set<std::string> covered;
    // Names go into a set, so the lookup below does not depend on the order of the rows.
    for (const Case &c : cases)
        covered.insert(c.property);
    // Starting at propertyOffset() skips inherited properties. Only properties declared as ZColor
    // are looked up; primary, accent, foreground and background are declared as ZVariant, so their
    // rows are there by choice. A new ZColor property without a row fails here and is named in the
    // message.
    const ZMetaObject &mo = S::staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        if (std::string(mo.property(i).typeName()) == "ZColor") {
            EXPECT_TRUE(covered.count(mo.property(i).name())) << mo.property(i).name();
        }

    // One object serves both passes, so the dark pass also shows that colours follow a theme
    // change on a live object.
    ZVireoVerdantStyle style;
    for (int theme : {S::Light, S::Dark}) {
        style.setTheme(static_cast<S::Theme>(theme));
        for (const Case &c : cases) {
            const ZVariant v = style.property(c.property);
            // The type is asserted before toColor() because a colour slot can be set from a
            // palette index, and a read must still deliver a colour.
            ASSERT_EQ(v.typeId(), ZMetaTypeId::ZColor) << c.property;
            EXPECT_EQ(hex(v.toColor()), hex(theme == S::Light ? c.light : c.dark))
                << c.property << (theme == S::Light ? " light" : " dark");
        }
    }
}

// With a palette primary and no foreground, the tool text colour depends on the primary alone:
// Yellow expects DD000000 even in the dark theme, where ordinary text is FFFFFFFF.
TEST(VerdantDerived, ToolTextColourByPrimary)
{
    // These ten primaries take white text. The other nine, among them LightBlue, Green and Grey,
    // take DD000000.
    const std::set<int> white = {S::Red,  S::Pink,       S::Purple, S::DeepPurple, S::Indigo,
                                 S::Blue, S::Teal,       S::DeepOrange, S::Brown,  S::BlueGrey};
    StyleTree tree;
    ZVireoVerdantStyle *style = tree.styled("w");
    for (int theme : {S::Light, S::Dark}) {
        style->setTheme(static_cast<S::Theme>(theme));
        // Palette indices run from Red (0) to BlueGrey (18), so the loop visits the whole palette.
        for (int c = 0; c < 19; ++c) {
            style->setPrimary(c);
            EXPECT_EQ(hex(style->toolTextColor()), white.count(c) ? "FFFFFFFF" : "DD000000") << "primary " << c;
        }
        style->setPrimary("#FFFFEB3B");  // free colour (Yellow's value): the text colour of the theme
        // The same free colour therefore gives DD000000 in the light theme and FFFFFFFF in the
        // dark one, unlike the palette entry Yellow.
        EXPECT_EQ(hex(style->toolTextColor()), hex(style->primaryTextColor()));
    }
    // A foreground that is present also gives the theme's text colour.
    ZVireoVerdantStyle *other = tree.styled("o");
    other->setPrimary("Yellow");
    EXPECT_EQ(hex(other->toolTextColor()), "DD000000");
    // The foreground only switches the rule. Its own red, FFF44336, never becomes the tool text
    // colour.
    other->setForeground("Red");
    EXPECT_EQ(hex(other->toolTextColor()), "DD000000");
    // Indigo is the telling case: without a foreground it would give FFFFFFFF, but with one
    // present the light theme's DD000000 wins.
    other->setPrimary("Indigo");
    EXPECT_EQ(hex(other->toolTextColor()), "DD000000");
    other->setTheme(S::Dark);
    EXPECT_EQ(hex(other->toolTextColor()), "FFFFFFFF");
}

TEST(VerdantDerived, RulesOnExplicitAndPresentColours)
{
    // The item sits below the window in the tree and inherits its colours, which lets the test
    // separate "written here" from "present through inheritance".
    StyleTree tree;
    ZVireoVerdantStyle *window = tree.styled("window");
    ZVireoVerdantStyle *item = tree.styled("item", "window");

    // primaryHighlightedTextColor follows the theme's text colour only once a
    // foreground is written on the object itself.
    window->setForeground("Red");
    EXPECT_EQ(hex(window->primaryHighlightedTextColor()), "DD000000");
    // The item inherits the red foreground but has none of its own, so it keeps the default white.
    EXPECT_EQ(hex(item->primaryHighlightedTextColor()), "FFFFFFFF");
    EXPECT_EQ(hex(item->foregroundColor()), "FFF44336");  // inherited Red 500
    window->setTheme(S::Dark);
    EXPECT_EQ(hex(window->primaryHighlightedTextColor()), "FFFFFFFF");
    // A palette foreground keeps its 500 shade in the dark theme, whereas the Teal background
    // below moves to shade 200.
    EXPECT_EQ(hex(window->foregroundColor()), "FFF44336");

    // dialogColor uses any present background; tooltip and tool bar colours only
    // one written on the object itself.
    window->setBackground("Teal");
    EXPECT_EQ(hex(window->backgroundColor()), "FF80CBC4");  // Teal 200 in the dark theme
    EXPECT_EQ(hex(item->dialogColor()), "FF80CBC4");
    // The inherited Teal does not count for these two, so the item falls back to the standard
    // tooltip grey and to its primary, Indigo.
    EXPECT_EQ(hex(item->tooltipColor()), "FF616161");
    EXPECT_EQ(hex(item->toolBarColor()), "FF3F51B5");
    EXPECT_EQ(hex(window->tooltipColor()), "FF80CBC4");
    EXPECT_EQ(hex(window->toolBarColor()), "FF80CBC4");
}

// shade(): the HSL lightness moves by the step of the table for the object's
// theme, clamped to 0..1; alpha and representation are kept.
TEST(VerdantDerived, ShadeSteps)
{
    // Entries are indexed by the Shade enumerator: 0 is Shade50, 5 is Shade500, 10 to 13 are
    // ShadeA100 to ShadeA700.
    const double light[14] = {0.52, 0.37, 0.26, 0.12, 0.06, 0, -0.06, -0.12, -0.18, -0.24, 0.54, 0.37, 0.06, -0.12};
    // Each dark step is the light one minus 0.26, which moves the zero step from Shade500 to
    // Shade200, the default shade of that theme.
    const double dark[14] = {0.26, 0.11, 0, -0.14, -0.20, -0.26, -0.32, -0.38, -0.44, -0.50, 0.28, 0.11, -0.20, -0.38};
    const ZColor grey = ZColor::fromRgba(0xFF808080);
    ZVireoVerdantStyle style;
    for (int theme : {S::Light, S::Dark}) {
        style.setTheme(static_cast<S::Theme>(theme));
        for (int s = 0; s < 14; ++s) {
            const double step = (theme == S::Light ? light : dark)[s];
            const ZColor out = style.shade(grey, static_cast<S::Shade>(s));
            ASSERT_TRUE(out.isValid());
            EXPECT_EQ(out.spec(), ZColor::Rgb);
            EXPECT_EQ(out.alpha(), 255);
            // A zero step must return the colour exactly, not merely within the rounding
            // tolerance.
            if (step == 0) {
                EXPECT_EQ(out, grey) << "shade " << s;
            } else {
                // Grey 0x80 has a lightness of about 0.502. In the light theme Shade50 adds 0.52,
                // giving 1.022, which is clamped to 1. The tolerance of 0.003 allows for rounding
                // in the conversion.
                EXPECT_NEAR(out.lightnessF(), std::clamp(grey.lightnessF() + step, 0.0, 1.0), 0.003)
                    << "theme " << theme << " shade " << s;
            }
        }
        // Black and white are already at the ends of the range, so a step further outwards must
        // leave them unchanged.
        EXPECT_EQ(hex(style.shade(ZColor::fromRgba(0xFF000000), S::Shade900)), "FF000000");
        EXPECT_EQ(hex(style.shade(ZColor::fromRgba(0xFFFFFFFF), S::ShadeA100)), "FFFFFFFF");
        // 14 and -1 lie just outside the enumerators 0 to 13 and must give an invalid colour
        // rather than read past the table.
        EXPECT_EQ(hex(style.shade(grey, static_cast<S::Shade>(14))), "invalid");
        EXPECT_EQ(hex(style.shade(grey, static_cast<S::Shade>(-1))), "invalid");
        EXPECT_EQ(hex(style.shade(ZColor(), S::Shade100)), "invalid");

        // In HSL terms this colour has lightness 0.5 * (1 - 0.6 / 2) = 0.35. ShadeA100 raises it
        // in both themes, by 0.54 or 0.28, so the comparison below holds for either.
        const ZColor translucent = ZColor::fromHsvF(0.5f, 0.6f, 0.5f, 0.5f);
        const ZColor t = style.shade(translucent, S::ShadeA100);
        EXPECT_EQ(t.spec(), ZColor::Hsv);
        EXPECT_FLOAT_EQ(t.alphaF(), 0.5f);
        EXPECT_GT(t.lightnessF(), translucent.lightnessF());
    }
}

// A free accent is shown as written at the default shade and shaded at the
// other shades the readers ask for.
TEST(VerdantDerived, FreeAccentAtOtherShades)
{
    ZVireoVerdantStyle style;
    style.setAccent("#80123456");
    const ZColor accent = ZColor::fromRgba(0x80123456);
    EXPECT_EQ(hex(style.switchCheckedTrackColor()), "80123456");  // light: default shade
    style.setTheme(S::Dark);
    EXPECT_EQ(hex(style.accentColor()), "80123456");
    // The dark theme asks for shade 100 here, one step away from the default 200, so the free
    // accent is no longer shown as written.
    EXPECT_EQ(style.switchCheckedTrackColor(), style.shade(accent, S::Shade100));
    // The accent's lightness is (0x12 + 0x56) / 2 / 255, about 0.204, so the track comes out near
    // 0.314.
    EXPECT_NEAR(style.switchCheckedTrackColor().lightnessF(), accent.lightnessF() + 0.11, 0.003);
    // The handle uses Shade800, whose dark step is -0.44. From 0.204 that would be negative, hence
    // the floor at 0.
    EXPECT_NEAR(style.switchCheckedHandleColor().lightnessF(), std::max(accent.lightnessF() - 0.44, 0.0), 0.003);
    EXPECT_EQ(style.switchCheckedTrackColor().alpha(), 0x80);
}

TEST(VerdantDerived, ButtonColourRules)
{
    // FreeBackground stands for a colour given as "#112233", PaletteBackground for the named entry
    // Teal, whose shade depends on the theme.
    enum Bg { NoBackground, FreeBackground, PaletteBackground };
    struct Case {
        int theme;
        Bg background;
        bool enabled, flat, highlighted, checked;
        ZRgb expected;
    };
    // In the light theme a checked, highlighted button is the accent lightened by 150; in the dark
    // theme it is the accent at shade 100, 0xFFF8BBD0.
    const ZRgb pinkCheckedLight = lighter(0xFFE91E63, 150);
    // The first rule that matches decides, so rows set flags of later rules on purpose. The first
    // row is highlighted and checked but still gets the disabled colour. A disabled flat button
    // escapes rule 1 and can reach the background, highlight or transparent result. Rule 3
    // replaces the alpha by 0x40 when flat.
    const Case cases[] = {
        // rule 1: disabled, not flat
        {S::Light, NoBackground, false, false, true, true, 0x1E000000},
        {S::Light, FreeBackground, false, false, false, false, 0x1E000000},
        {S::Dark, NoBackground, false, false, false, false, 0x1EFFFFFF},
        // rule 2: explicit background, even when flat (no flat alpha)
        {S::Light, FreeBackground, true, true, true, false, 0xFF112233},
        {S::Light, FreeBackground, false, true, false, false, 0xFF112233},
        {S::Dark, PaletteBackground, true, false, false, false, 0xFF80CBC4},
        // rule 3: highlighted
        {S::Light, NoBackground, true, false, true, false, 0xFFE91E63},
        {S::Light, NoBackground, true, false, true, true, pinkCheckedLight},
        {S::Light, NoBackground, true, true, true, false, 0x40E91E63},
        {S::Light, NoBackground, false, true, true, false, 0x40E91E63},
        {S::Dark, NoBackground, true, false, true, false, 0xFFF48FB1},
        {S::Dark, NoBackground, true, false, true, true, 0xFFF8BBD0},
        {S::Dark, NoBackground, true, true, true, true, 0x40F8BBD0},
        // rule 4: flat
        {S::Light, NoBackground, true, true, false, true, 0x00000000},
        {S::Light, NoBackground, false, true, false, false, 0x00000000},
        // rule 5
        {S::Light, NoBackground, true, false, false, true, 0xFFD6D7D7},
        {S::Dark, NoBackground, true, false, false, false, 0x3FCCCCCC},
    };
    EXPECT_NE(pinkCheckedLight, 0xFFE91E63u);
    for (const Case &c : cases) {
        // A fresh style for each row keeps a background set by one row from reaching the next.
        ZVireoVerdantStyle style;
        style.setTheme(static_cast<S::Theme>(c.theme));
        if (c.background == FreeBackground)
            style.setBackground("#112233");
        else if (c.background == PaletteBackground)
            style.setBackground("Teal");
        // The theme, background and accent arguments are not read.
        const ZColor got = style.buttonColor(S::Dark, ZVariant("Red"), ZVariant(3), c.enabled, c.flat,
                                             c.highlighted, c.checked);
        // Each call passes S::Dark, "Red" and 3, so the light rows would fail if the theme
        // argument were used in place of the object's own theme.
        EXPECT_EQ(hex(got), hex(c.expected)) << "theme " << c.theme << " bg " << c.background << " enabled "
                                             << c.enabled << " flat " << c.flat << " highlighted " << c.highlighted
                                             << " checked " << c.checked;
    }
}
