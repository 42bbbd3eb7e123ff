// Palette, the state of a fresh style object, metrics and button paddings.

#include "style_support.h"

#include <cstdlib>

using S = ZVireoVerdantStyle;

TEST(VerdantPalette, SpotChecksAndInvalidLookups)
{
    ZVireoVerdantStyle style;
    // Colour and shade are plain ints so that rows can hold values outside the enums. Valid
    // colours run from 0 to 18 and shades from 0 to 13, so 19, 14 and -1 sit just past the ends.
    struct Case {
        int color;
        int shade;
        const char *expected;
    };
    // BlueGrey, Grey and Brown rows with an accent shade expect FF000000, an opaque black that is
    // still a valid colour. Only an index out of range gives "invalid".
    const Case cases[] = {
        {S::Red, S::Shade500, "FFF44336"},     {S::BlueGrey, S::ShadeA700, "FF000000"},
        {S::Grey, S::Shade50, "FFFAFAFA"},     {S::Pink, S::Shade200, "FFF48FB1"},
        {S::Teal, S::ShadeA400, "FF1DE9B6"},   {S::Amber, S::Shade900, "FFFF6F00"},
        {S::Grey, S::ShadeA200, "FF000000"},   {S::Brown, S::ShadeA100, "FF000000"},
        {S::Indigo, S::Shade500, "FF3F51B5"},  {S::DeepOrange, S::ShadeA700, "FFDD2C00"},
        {19, S::Shade500, "invalid"},          {-1, S::Shade500, "invalid"},
        {S::Red, 14, "invalid"},               {S::Red, -1, "invalid"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(style.color(static_cast<S::Color>(c.color), static_cast<S::Shade>(c.shade))), c.expected)
            << "colour " << c.color << " shade " << c.shade;
    EXPECT_EQ(hex(style.color(S::Red)), hex(style.color(S::Red, S::Shade500)));
}

TEST(VerdantPalette, EveryEntryIsOpaque)
{
    ZVireoVerdantStyle style;
    // The bounds 19 and 14 are the same numbers the lookup test uses as its first invalid indexes,
    // so a new colour or shade has to be reflected in both tests.
    for (int c = 0; c < 19; ++c)
        for (int s = 0; s < 14; ++s) {
            const ZColor color = style.color(static_cast<S::Color>(c), static_cast<S::Shade>(s));
            ASSERT_TRUE(color.isValid());
            EXPECT_EQ(color.alpha(), 255) << c << "/" << s;
        }
}

TEST(VerdantPalette, FreshObjectState)
{
    ZVireoVerdantStyle style;  // no attachee: no parent, process-wide values
    EXPECT_EQ(style.attachedParent(), nullptr);
    EXPECT_EQ(style.theme(), S::Light);
    // A slot reads as value, free colour or palette index, and presence. Indigo here is a palette
    // index, while 0xDD000000 below is an ARGB value.
    EXPECT_EQ(style.slot(S::PrimarySlot), (S::ColorSlot{S::Indigo, false, true}));
    EXPECT_EQ(style.slot(S::AccentSlot), (S::ColorSlot{S::Pink, false, true}));
    // Foreground and background hold a value but are not present, so the theme's default is shown
    // instead: a light background reads FFFFFBFE, not the FFFAFAFA stored here.
    EXPECT_EQ(style.slot(S::ForegroundSlot), (S::ColorSlot{0xDD000000, true, false}));
    EXPECT_EQ(style.slot(S::BackgroundSlot), (S::ColorSlot{0xFFFAFAFA, true, false}));
    EXPECT_EQ(style.elevation(), 0);
    EXPECT_EQ(style.roundedScale(), S::RoundedScale::NotRounded);
    EXPECT_EQ(style.containerStyle(), S::ContainerStyle::Filled);
    EXPECT_FALSE(style.isThemeExplicit());
    // Primary and accent are present yet not explicit, because presence says that a colour is
    // given and explicit says that it was set on this very object.
    for (S::SlotKind k : {S::PrimarySlot, S::AccentSlot, S::ForegroundSlot, S::BackgroundSlot})
        EXPECT_FALSE(style.isExplicit(k));
}

TEST(VerdantPalette, FreeColourKeepsAlphaPaletteIsOpaque)
{
    ZVireoVerdantStyle style;
    style.setAccent("#80FF0000");
    EXPECT_EQ(hex(style.accentColor()), "80FF0000");
    style.setTheme(S::Dark);
    EXPECT_EQ(hex(style.accentColor()), "80FF0000");  // default shade: unchanged
    // The dark theme is already set, so the name resolves to shade 200. Under the light theme the
    // same call would give Red 500, FFF44336.
    style.setAccent("Red");
    EXPECT_EQ(hex(style.accentColor()), "FFEF9A9A");  // Red 200, opaque
}

// Metrics and paddings follow the variant of this process (the dense run sets it
// through the environment before any test).
TEST(VerdantMetrics, ValuesByVariant)
{
    const bool dense = S::variant() == S::Dense;
    const char *configured = std::getenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT");
    // The null check comes first because getenv returns null for an unset variable, and a
    // std::string must not be built from that. Any text other than exactly "Dense" counts as
    // normal.
    EXPECT_EQ(dense, configured && std::string(configured) == "Dense");

    struct Case {
        const char *property;
        int normal;
        int dense;
    };
    const Case cases[] = {
        {"touchTarget", 48, 44},
        {"buttonVerticalPadding", 14, 10},
        {"buttonHeight", 40, 32},
        {"delegateHeight", 48, 40},
        {"dialogButtonBoxHeight", 52, 48},
        {"dialogTitleFontPixelSize", 24, 16},
        {"dialogRoundedScale", 28, 16},
        {"frameVerticalPadding", 12, 8},
        {"menuItemHeight", 48, 32},
        {"menuItemVerticalPadding", 12, 8},
        {"switchIndicatorWidth", 52, 40},
        {"switchIndicatorHeight", 32, 22},
        {"switchNormalHandleHeight", 16, 10},
        {"switchCheckedHandleHeight", 24, 16},
        {"switchLargestHandleHeight", 28, 18},
        {"switchDelegateVerticalPadding", 8, 4},
        {"textFieldHeight", 56, 44},
        {"textFieldHorizontalPadding", 16, 12},
        {"textFieldVerticalPadding", 8, 4},
        {"tooltipHeight", 32, 22},
    };
    ZVireoVerdantStyle style;
    for (const Case &c : cases) {
        // Reading by name pins the property names and their int type along with the values. A
        // wrong type ends the test at that row.
        const ZVariant v = style.property(c.property);
        ASSERT_EQ(v.typeId(), ZMetaTypeId::Int) << c.property;
        EXPECT_EQ(v.toInt(), dense ? c.dense : c.normal) << c.property;
    }
}

TEST(VerdantMetrics, ButtonPaddingsByVariant)
{
    const bool dense = S::variant() == S::Dense;
    ZVireoVerdantStyle style;
    struct Left {
        bool flat, hasIcon;
        int normal, dense;
    };
    // The icon matters only for a button that is not flat: 16 with it, 24 without. A flat one has
    // 12 either way, and each dense value is half the normal one.
    const Left left[] = {
        {true, true, 12, 6}, {true, false, 12, 6}, {false, true, 16, 8}, {false, false, 24, 12},
    };
    for (const Left &c : left)
        EXPECT_EQ(style.buttonLeftPadding(c.flat, c.hasIcon), dense ? c.dense : c.normal)
            << "flat " << c.flat << " icon " << c.hasIcon;
    struct Right {
        bool flat, hasIcon, hasText;
        int normal, dense;
    };
    // Without flat, only the text decides: 24 with it, 16 without. A flat button gets 16 when it
    // has both icon and text, otherwise 12.
    const Right right[] = {
        {false, true, true, 24, 12},  {false, false, true, 24, 12}, {false, true, false, 16, 8},
        {false, false, false, 16, 8}, {true, true, true, 16, 8},    {true, true, false, 12, 6},
        {true, false, true, 12, 6},   {true, false, false, 12, 6},
    };
    for (const Right &c : right)
        EXPECT_EQ(style.buttonRightPadding(c.flat, c.hasIcon, c.hasText), dense ? c.dense : c.normal)
            << "flat " << c.flat << " icon " << c.hasIcon << " text " << c.hasText;
}

// The paddings keep the values of their first call when the variant changes
// later; the metrics follow the variant at every read.
TEST(VerdantMetrics, PaddingsStayFixedAfterFirstUse)
{
    ZVireoVerdantStyle style;
    // These reads must come before the variant switch, since the first call fixes the paddings. In
    // a normal run left is 24 here and has to stay 24 afterwards, although the dense table says
    // 12.
    const int left = style.buttonLeftPadding(false, false);
    const int right = style.buttonRightPadding(false, false, true);
    const int touch = style.touchTarget();
    const bool dense = S::variant() == S::Dense;

    struct After {
        int variant, left, right, touch;
    };
    const After after = runInChild<After>([&] {
        // The last argument makes setenv overwrite, which the dense run needs because the variable
        // is already set there. initGlobals has to come after it to pick up the new value.
        setenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT", dense ? "Normal" : "Dense", 1);
        S::initGlobals();
        // A new object shows that the fixed paddings are shared between objects and not cached in
        // the first one.
        ZVireoVerdantStyle other;
        return After{S::variant(), other.buttonLeftPadding(false, false), other.buttonRightPadding(false, false, true),
                     other.touchTarget()};
    });
    // This proves that the switch took effect. Without it, unchanged paddings would also pass if
    // the variant had never changed.
    EXPECT_EQ(after.variant, dense ? S::Normal : S::Dense);
    EXPECT_EQ(after.left, left);
    EXPECT_EQ(after.right, right);
    EXPECT_EQ(after.touch, dense ? 48 : 44);
    EXPECT_NE(after.touch, touch);
}
