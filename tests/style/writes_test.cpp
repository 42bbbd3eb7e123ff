// Property writes: colour values, the enumerated properties and their warnings.

#include "style_support.h"

using S = ZVireoVerdantStyle;

// Writes one value per case to primary through the property system and checks the stored slot, the
// explicit flag, the warning and the log. A new tree for each case means that a rejected write is
// compared with an untouched style.
TEST(VerdantWrites, ColourValues)
{
    struct Case {
        ZVariant value;
        bool accepted;
        // The middle flag tells the two kinds of value apart: false with a palette index such as
        // S::Indigo, true with a literal colour such as 0xFFFF0000.
        S::ColorSlot slot;  // when accepted
        const char *warning;  // when rejected
    };
    // Indices run from 0 to 18, so 19 and -1 are the nearest rejected neighbours. Names are case
    // sensitive: "Red" selects the palette entry, while "red" is parsed as an ordinary colour,
    // 0xFFFF0000. In "#123" each digit is doubled and full alpha added, giving 0xFF112233; five
    // digits match no colour form. A boolean is refused rather than read as index 1.
    const Case cases[] = {
        {ZVariant(4), true, {S::Indigo, false, true}, nullptr},
        {ZVariant(0), true, {S::Red, false, true}, nullptr},
        {ZVariant(18), true, {S::BlueGrey, false, true}, nullptr},
        {ZVariant(19), false, {}, "unknown Verdant.primary value: 19"},
        {ZVariant(-1), false, {}, "unknown Verdant.primary value: -1"},
        // Script numbers are doubles: a whole value in range is an index, others are refused.
        {ZVariant(4.0), true, {S::Indigo, false, true}, nullptr},
        {ZVariant(0.0), true, {S::Red, false, true}, nullptr},
        {ZVariant(-0.0), true, {S::Red, false, true}, nullptr},
        {ZVariant(18.0), true, {S::BlueGrey, false, true}, nullptr},
        {ZVariant(19.0), false, {}, "unknown Verdant.primary value: 19"},
        {ZVariant(-1.0), false, {}, "unknown Verdant.primary value: -1"},
        {ZVariant(2.5), false, {}, "unknown Verdant.primary value: 2.5"},
        {ZVariant("Red"), true, {S::Red, false, true}, nullptr},
        {ZVariant("Teal"), true, {S::Teal, false, true}, nullptr},
        {ZVariant("red"), true, {0xFFFF0000, true, true}, nullptr},
        {ZVariant("#80FF0000"), true, {0x80FF0000, true, true}, nullptr},
        {ZVariant("#123"), true, {0xFF112233, true, true}, nullptr},
        {ZVariant("transparent"), true, {0x00000000, true, true}, nullptr},
        {ZVariant(ZColor::fromRgba(0x40102030)), true, {0x40102030, true, true}, nullptr},
        {ZVariant(ZByteArray("Amber")), true, {S::Amber, false, true}, nullptr},
        {ZVariant("Teal2"), false, {}, "unknown Verdant.primary value: Teal2"},
        {ZVariant("#12345"), false, {}, "unknown Verdant.primary value: #12345"},
        {ZVariant(""), false, {}, "unknown Verdant.primary value: "},
        {ZVariant(true), false, {}, "unknown Verdant.primary value: true"},
    };
    for (const Case &c : cases) {
        StyleTree tree;
        ZObject *item = tree.add("item");
        S *style = tree.style("item");
        const S::ColorSlot before = style->slot(S::PrimarySlot);
        // Installed after the style exists, so the single warning expected below can come from
        // nothing but the write.
        WarningCapture warnings;
        // True for rejected values as well: the property exists and took the call, so a refusal
        // shows up just as a warning.
        EXPECT_TRUE(style->setProperty("primary", c.value));
        if (c.accepted) {
            EXPECT_TRUE(warnings.zmlChannel.empty()) << c.value.toString().toStdString();
            EXPECT_EQ(style->slot(S::PrimarySlot), c.slot) << c.value.toString().toStdString();
            EXPECT_TRUE(style->isExplicit(S::PrimarySlot));
        } else {
            ASSERT_EQ(warnings.zmlChannel.size(), 1u) << c.value.toString().toStdString();
            EXPECT_EQ(warnings.zmlChannel[0].first, item);  // attributed to the attachee
            EXPECT_EQ(warnings.zmlChannel[0].second, c.warning);
            EXPECT_EQ(style->slot(S::PrimarySlot), before);
            EXPECT_FALSE(style->isExplicit(S::PrimarySlot));
            // A refused write must not notify, or bindings would re-evaluate for a value that did
            // not change.
            EXPECT_TRUE(tree.take().empty());
        }
        EXPECT_TRUE(warnings.defaultChannel.empty());
    }
}

// Uses the setters directly, with one capture for all three writes, so the warnings pile up and
// are read by position. 25 lies beyond the last palette index, 18.
TEST(VerdantWrites, RejectedBackgroundLeavesItsFlags)
{
    StyleTree tree;
    tree.add("item");
    S *style = tree.style("item");
    WarningCapture warnings;
    style->setBackground("no such colour");
    EXPECT_EQ(warnings.zmlChannel.at(0).second, "unknown Verdant.background value: no such colour");
    EXPECT_FALSE(style->slot(S::BackgroundSlot).present);
    EXPECT_FALSE(style->isExplicit(S::BackgroundSlot));
    style->setForeground(ZVariant(25));
    EXPECT_EQ(warnings.zmlChannel.at(1).second, "unknown Verdant.foreground value: 25");
    style->setAccent(ZVariant("Pinkish"));
    EXPECT_EQ(warnings.zmlChannel.at(2).second, "unknown Verdant.accent value: Pinkish");
    EXPECT_FALSE(style->isExplicit(S::AccentSlot));
    EXPECT_TRUE(tree.take().empty());
}

// theme and containerStyle accept only their enumerators; roundedScale is a
// radius in pixels and takes any integer.
TEST(VerdantWrites, EnumeratedProperties)
{
    struct Case {
        const char *property;
        ZVariant value;
        // For a rejected case this is the value of a fresh style, which the write must leave
        // alone: S::Light for theme and 0 for containerStyle and elevation.
        int expected;         // the value read back
        const char *warning;  // null: accepted
    };
    // Conversion differs by property. A theme name given as text is refused although "Dark"
    // matches an enumerator, and elevation takes 2.5 and reads back 2, where primary refuses the
    // same number.
    const Case cases[] = {
        {"theme", ZVariant(1), S::Dark, nullptr},
        {"theme", ZVariant(3), S::Light, "unknown Verdant.theme value: 3"},
        {"theme", ZVariant(-1), S::Light, "unknown Verdant.theme value: -1"},
        {"theme", ZVariant("Dark"), S::Light, "unknown Verdant.theme value: Dark"},
        {"containerStyle", ZVariant(1), 1, nullptr},
        {"containerStyle", ZVariant(2), 0, "unknown Verdant.containerStyle value: 2"},
        {"containerStyle", ZVariant(-5), 0, "unknown Verdant.containerStyle value: -5"},
        {"roundedScale", ZVariant(7), 7, nullptr},
        {"roundedScale", ZVariant(255), 255, nullptr},
        {"roundedScale", ZVariant(1000), 1000, nullptr},
        {"elevation", ZVariant(8), 8, nullptr},
        {"elevation", ZVariant(2.5), 2, nullptr},
        {"elevation", ZVariant("high"), 0, "unknown Verdant.elevation value: high"},
    };
    for (const Case &c : cases) {
        StyleTree tree;
        ZObject *item = tree.add("item");
        S *style = tree.style("item");
        WarningCapture warnings;
        style->setProperty(c.property, c.value);
        EXPECT_EQ(style->property(c.property).toInt(), c.expected) << c.property << " " << c.value.toString().toStdString();
        if (c.warning) {
            ASSERT_EQ(warnings.zmlChannel.size(), 1u) << c.property;
            EXPECT_EQ(warnings.zmlChannel[0].first, item);
            EXPECT_EQ(warnings.zmlChannel[0].second, c.warning);
            EXPECT_TRUE(tree.take().empty());
            // Matters for the theme cases: a refused theme must not count as set by the
            // application.
            EXPECT_FALSE(style->isThemeExplicit());
        } else {
            EXPECT_TRUE(warnings.zmlChannel.empty()) << c.property;
            // Accepted cases need a value whose write emits a signal, so each differs from the
            // value a fresh style has.
            EXPECT_FALSE(tree.take().empty());
        }
    }
}

TEST(VerdantWrites, StyleWithoutAttacheeWarnsUnattributed)
{
    // Built directly instead of through attachedStyle, so there is no object to name; the warning
    // still reaches the same channel, with a null object.
    ZVireoVerdantStyle style;
    WarningCapture warnings;
    style.setAccent("nothing");
    ASSERT_EQ(warnings.zmlChannel.size(), 1u);
    EXPECT_EQ(warnings.zmlChannel[0].first, nullptr);
}
