/*
 * Compares ZColor's parsing, conversions, setters and lighter/darker arithmetic with fixed values,
 * many of them worked out by hand. Table rows usually hold an ARGB value that is compared through
 * hex(), so a mismatch prints as eight hex digits. Colours travel between the Rgb, Hsl and Hsv
 * specs, and the checks separate two kinds of sameness: equal ARGB after rounding, and operator==,
 * which also needs the same spec. shiftLightness() uses public ZColor calls alone and serves both
 * the lightness test and the invalid-colour test. The tests share no state and need no order.
 */
#include <zcolor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The style's HSL lightness step: take the HSL form, move the lightness, put hue,
// saturation, the new lightness and the alpha back, return to the colour's own spec.
ZColor shiftLightness(const ZColor &c, double amount)
{
    // Any spec can be passed in, because getHslF converts as it reads. An invalid colour gives
    // four zeros here and comes out invalid again, since the closing convertTo is then asked for
    // Invalid.
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    const ZColor::Spec spec = c.spec();
    double nl = l + amount;
    // Both comparisons are false for NaN, so a NaN lightness ends as 0 and not as NaN. With l
    // 0.51569, an amount of 0.54 gives 1.05569, which becomes 1.
    nl = nl > 1.0 ? 1.0 : (nl > 0.0 ? nl : 0.0);
    ZColor hsl = c.toHsl();
    hsl.setHslF(h, s, static_cast<float>(nl), a);
    return hsl.convertTo(spec);
}

// Eight upper-case digits in the order alpha, red, green, blue, with leading zeros kept;
// 0x00000000 prints as "00000000". The buffer has room for the digits and the terminator.
std::string hex(ZRgb v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

TEST(ZColor, FromStringAccepts)
{
    // Covers the accepted forms: names in any letter case, blanks around the text, and three, six
    // or eight hex digits. Three digits are doubled one by one, so "#A1b" reads as AA 11 BB; with
    // eight digits the first pair is alpha.
    struct Case {
        std::string_view text;
        ZRgb argb;
    } cases[] = {
        {"red", 0xFFFF0000},
        {"RED", 0xFFFF0000},
        {"ReD", 0xFFFF0000},
        {" \tteal\n", 0xFF008080},
        {"transparent", 0x00000000},
        {"Transparent", 0x00000000},
        // Names whose CSS values differ from other well-known colour lists.
        {"gray", 0xFF808080},
        {"grey", 0xFF808080},
        {"green", 0xFF008000},
        {"maroon", 0xFF800000},
        {"purple", 0xFF800080},
        {"aliceblue", 0xFFF0F8FF},
        {"lightgoldenrodyellow", 0xFFFAFAD2},
        {"rebeccapurple", 0xFF663399},
        {"yellowgreen", 0xFF9ACD32},
        {"#fff", 0xFFFFFFFF},
        {"#A1b", 0xFFAA11BB},
        {"#123456", 0xFF123456},
        {"#ABCdef", 0xFFABCDEF},
        {"#80FF0000", 0x80FF0000},
        {"#00000000", 0x00000000},
        {"  #e91e63  ", 0xFFE91E63},
    };
    // Both entry points are asked about the same text, so the name check and the parser can't
    // drift apart. The isValid() check matters for "transparent", whose ARGB of 0 is also what an
    // invalid colour reports.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const ZColor color = ZColor::fromString(c.text);
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(color.spec(), ZColor::Rgb);
        EXPECT_EQ(hex(color.rgba()), hex(c.argb));
        EXPECT_TRUE(ZColor::isValidColorName(c.text));
    }
}

TEST(ZColor, FromStringRejects)
{
    const std::string longName(1000, 'a');
    // The two entries with an embedded NUL pass their length explicitly; built from the bare
    // literal, the views would stop at the NUL and hold the valid "red" and "#fff". The split
    // literal "r\xc3\xa9" "d" keeps the d from being read as another digit of the hex escape.
    const std::string_view cases[] = {
        "", " ", "#", "#12", "#1234", "#12345", "#1234567", "#123456789", "#123456789abc",
        "#GGHHII", "#ff 000", "##fff", "0xff0000", "ff0000", "rgb(1,2,3)",
        "Teal2", "redx", "red ish", "dark red", "dark-red", "lightgoldenrodyellowx",
        "r\xc3\xa9" "d", "\xff\xfe", std::string_view("red\0", 4), std::string_view("#fff\0", 5),
        longName,
    };
    for (std::string_view text : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(ZColor::fromString(text).isValid());
        EXPECT_FALSE(ZColor::isValidColorName(text));
    }
}

TEST(ZColor, FromStringReadsOnlyTheGivenCharacters)
{
    // Views into longer buffers: the characters after the view are not part of it.
    const char names[] = "redx";
    EXPECT_EQ(ZColor::fromString(std::string_view(names, 3)).rgba(), 0xFFFF0000u);
    EXPECT_FALSE(ZColor::fromString(std::string_view(names, 2)).isValid());
    const char digits[] = "#fff000";
    // Four characters are "#fff", which is white. Reading on to the terminator would find
    // "#fff000", yellow, and five characters leave four digits, a count the parser refuses.
    EXPECT_EQ(ZColor::fromString(std::string_view(digits, 4)).rgba(), 0xFFFFFFFFu);
    EXPECT_FALSE(ZColor::fromString(std::string_view(digits, 5)).isValid());
    EXPECT_FALSE(ZColor::fromString(std::string_view(digits, 1)).isValid());
    // A default view has a null data pointer as well as length 0, so the length has to be looked
    // at before any character.
    EXPECT_FALSE(ZColor::fromString(std::string_view()).isValid());
}

TEST(ZColor, NameRoundTrips)
{
    // Names are lower case, and alpha is written only when it is below 255: 0xFEABCDEF needs eight
    // digits, 0xFFE91E63 only six.
    struct Case {
        ZRgb argb;
        const char *name;
    } cases[] = {
        {0xFF000000, "#000000"},   {0xFFE91E63, "#e91e63"},   {0xFFFFFFFF, "#ffffff"},
        {0x80FF0000, "#80ff0000"}, {0x00000000, "#00000000"}, {0x1EFFFFFF, "#1effffff"},
        {0xFEABCDEF, "#feabcdef"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZColor color = ZColor::fromRgba(c.argb);
        EXPECT_EQ(color.name(), c.name);
        EXPECT_EQ(ZColor::fromString(color.name()), color);
    }
    // Colours off the 8-bit grid read back as their rounded ARGB.
    const ZColor colors[] = {
        ZColor::fromHslF(0.3f, 0.5f, 0.4f, 0.6f),
        ZColor::fromHsvF(0.9f, 0.25f, 0.7f),
        ZColor::fromRgbF(0.123f, 0.456f, 0.789f, 0.5f),
    };
    // Only the ARGB can be compared here. The parsed colour has spec Rgb, so it would never equal
    // the HSL and HSV sources, and the name has already rounded the components to 8 bits.
    for (const ZColor &c : colors)
        EXPECT_EQ(hex(ZColor::fromString(c.name()).rgba()), hex(c.rgba())) << c.name();
}

TEST(ZColor, EightBitRgbRoundTripsExactly)
{
    for (int v = 0; v < 256; ++v) {
        // The four channels follow different formulas, so swapped channels show up; for v = 1 the
        // value is 0x01FE0712. The factors 7 and 13 are odd, so green and blue also run through
        // all 256 values.
        const ZRgb argb = ZRgb(v) << 24 | ZRgb(255 - v) << 16 | ZRgb((v * 7) & 0xff) << 8 | ZRgb((v * 13 + 5) & 0xff);
        const ZColor c = ZColor::fromRgba(argb);
        ASSERT_EQ(hex(c.rgba()), hex(argb));
        ASSERT_EQ(c.alpha(), v);
        ASSERT_EQ(c.red(), 255 - v);
        ASSERT_EQ(c, ZColor(255 - v, (v * 7) & 0xff, (v * 13 + 5) & 0xff, v));
    }
    // Through the other representations and back.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5) {
                // The steps 15, 17 and 5 all divide 255, so each channel reaches both ends of its
                // range, black and white included. ASSERT stops at the first mismatch instead of
                // reporting thousands.
                const ZColor c(r, g, b, 200);
                ASSERT_EQ(hex(c.toHsl().toRgb().rgba()), hex(c.rgba()));
                ASSERT_EQ(hex(c.toHsv().toRgb().rgba()), hex(c.rgba()));
                ASSERT_EQ(hex(c.toHsv().toHsl().rgba()), hex(c.rgba()));
                ASSERT_EQ(hex(c.toHsl().toHsv().rgba()), hex(c.rgba()));
            }
    // The integer constructor clamps each channel by itself: 300 becomes FF, -1 becomes 00, 128
    // stays 80 and alpha 999 becomes FF.
    EXPECT_EQ(hex(ZColor(300, -1, 128, 999).rgba()), "FFFF0080");
}

TEST(ZColor, HslOfKnownColours)
{
    // Hue is a fraction of a full turn, and -1 marks a colour without hue. For E91E63 the hue is
    // (30 - 99) / 203 = -0.33990 of a sector; divided by 6 and wrapped by one turn that is
    // 0.94335. Lightness is (233 + 30) / 510 = 0.51569.
    struct Case {
        ZRgb argb;
        float h, s, l;
    } cases[] = {
        {0xFFFF0000, 0.0f, 1.0f, 0.5f},
        {0xFF00FF00, 1.0f / 3, 1.0f, 0.5f},
        {0xFF0000FF, 2.0f / 3, 1.0f, 0.5f},
        {0xFF808080, -1.0f, 0.0f, 128.0f / 255},
        {0xFFFFFFFF, -1.0f, 0.0f, 1.0f},
        {0x00000000, -1.0f, 0.0f, 0.0f},
        // h = 60 * (g-b)/(max-min) degrees, s = (max-min)/(1-|max+min-1|), l = (max+min)/2
        {0xFFE91E63, 0.9433498f, 0.8218623f, 0.5156863f},
        {0xFF3F51B5, 0.6412429f, 0.4836066f, 0.4784314f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.argb));
        const ZColor color = ZColor::fromRgba(c.argb);
        EXPECT_NEAR(color.hslHueF(), c.h, 1e-5);
        EXPECT_NEAR(color.hslSaturationF(), c.s, 1e-5);
        EXPECT_NEAR(color.lightnessF(), c.l, 1e-5);
        // Alpha starts at -1, outside its range, so a getHslF that left it unwritten would fail.
        // The single getters and getHslF must agree exactly, hence no tolerance.
        float h, s, l, a = -1;
        color.getHslF(&h, &s, &l, &a);
        EXPECT_EQ(h, color.hslHueF());
        EXPECT_EQ(a, color.alphaF());
        // And the other way.
        EXPECT_EQ(hex(ZColor::fromHslF(c.h, c.s, c.l, color.alphaF()).rgba()), hex(c.argb));
    }
    // Chroma is (1 - |2 * 0.6 - 1|) * 0.5 = 0.4, so the channels lie at 0.6 +/- 0.2: blue 0.8 *
    // 255 = 204 (CC), red and green 0.4 * 255 = 102 (66).
    EXPECT_EQ(hex(ZColor::fromHslF(2.0f / 3, 0.5f, 0.6f).rgba()), "FF6666CC");
    EXPECT_EQ(hex(ZColor::fromHslF(-1.0f, 0.7f, 0.4f).rgba()), "FF666666");  // achromatic: grey
    EXPECT_EQ(ZColor::fromRgba(0xFF808080).hsvHueF(), -1.0f);
}

TEST(ZColor, SettersNormaliseComponents)
{
    struct Case {
        float h, s, l, a;
        float eh, es, el, ea;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f, 0.5f, 0.5f},
        {-0.5f, 0.5f, 0.5f, 1.0f, -1.0f, 0.5f, 0.5f, 1.0f},  // any negative hue: achromatic
        {1.25f, 1.5f, -0.1f, 2.0f, 0.25f, 1.0f, 0.0f, 1.0f},  // hue wraps, the rest clamps
        {1.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f},
        {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf(""), -1.0f, 0.0f, 0.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 0.5f, 0.5f, 1.0f, -1.0f, 0.5f, 0.5f, 1.0f},
    };
    // Starting from an Rgb colour shows that setHslF also switches the spec. Exact comparison
    // works because the expected values have exact float forms, and a NaN that got stored would
    // fail, since NaN equals nothing. A hue of -1 does not clear the saturation, which reads back
    // as 0.5.
    for (const Case &c : cases) {
        ZColor color = ZColor::fromRgba(0xFF123456);
        color.setHslF(c.h, c.s, c.l, c.a);
        EXPECT_EQ(color.spec(), ZColor::Hsl);
        float h, s, l, a;
        color.getHslF(&h, &s, &l, &a);
        EXPECT_EQ(h, c.eh);
        EXPECT_EQ(s, c.es);
        EXPECT_EQ(l, c.el);
        EXPECT_EQ(a, c.ea);
    }
}

TEST(ZColor, LightnessStepsKeepAlphaAndSpec)
{
    // Expected values: l +/- amount, then HSL -> RGB by hand, rounded to nearest.
    struct Case {
        // The second row in numbers: l 0.88569 and s 0.82186 give a chroma of (1 - 0.77138) *
        // 0.82186 = 0.18790. Red is l plus half of it, 0.97964 * 255 = 249.81; green is l minus
        // half, 201.89; blue lies 0.33990 of the chroma above green, 218.18.
        ZRgb argb;
        double amount;
        ZRgb expected;
    } cases[] = {
        {0xFF808080, -0.26, 0xFF3E3E3E},  // l 0.50196 -> 0.24196, 61.70
        {0xFFE91E63, +0.37, 0xFFFACADA},  // l 0.51569 -> 0.88569: 249.81 201.89 218.18
        {0xFF3F51B5, -0.18, 0xFF273371},  // l 0.47843 -> 0.29843: 39.30 50.53 112.90
        {0xFFE91E63, -0.26, 0xFF770C30},  // l 0.51569 -> 0.25569: 118.79 11.61 48.04
        {0xFF000000, -0.50, 0xFF000000},  // clamped at 0
        {0xFFFFFFFF, +0.54, 0xFFFFFFFF},  // clamped at 1
        {0x66E91E63, +0.37, 0x66FACADA},  // translucent: alpha kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.argb));
        const ZColor rgb = ZColor::fromRgba(c.argb);
        // The same colour is fed in under all three specs; the result must keep the source's spec
        // and still round to the same ARGB. Alpha is compared as a float, so it has to pass
        // through the HSL trip unchanged.
        for (const ZColor &source : {rgb, rgb.toHsv(), rgb.toHsl()}) {
            const ZColor out = shiftLightness(source, c.amount);
            EXPECT_EQ(out.spec(), source.spec());
            EXPECT_EQ(out.alphaF(), source.alphaF());
            EXPECT_EQ(hex(out.rgba()), hex(c.expected)) << "spec " << source.spec();
        }
    }
    // A step keeps hue and saturation of a chromatic colour.
    const ZColor pink = ZColor::fromRgba(0xFFE91E63);
    // 0.51569 + 0.2 stays below 1, so no clamping disturbs the check. The step passes through Rgb,
    // and the 1e-6 tolerance holds only if that spec keeps finer values than 8-bit channels.
    const ZColor lighter = shiftLightness(pink, 0.2).toHsl();
    EXPECT_NEAR(lighter.hslHueF(), pink.hslHueF(), 1e-6);
    EXPECT_NEAR(lighter.hslSaturationF(), pink.hslSaturationF(), 1e-6);
    EXPECT_NEAR(lighter.lightnessF(), pink.lightnessF() + 0.2f, 1e-6);
}

TEST(ZColor, AlphaSetters)
{
    // Fractions are scaled by 255 and rounded to nearest: 0.38 gives 96.9 and so 97, and 0.5 gives
    // 127.5, where the half goes up to 128. Values outside 0 to 1 are clamped, and NaN counts as
    // 0.
    struct Case {
        float fraction;
        int alpha;
    } fractions[] = {
        {0.4f, 102}, {0.38f, 97}, {0.25f, 64}, {0.5f, 128}, {0.0f, 0}, {1.0f, 255},
        {1.5f, 255}, {-0.2f, 0},  {std::nanf(""), 0},
    };
    for (const Case &c : fractions) {
        SCOPED_TRACE(c.fraction);
        ZColor color = ZColor::fromRgba(0xFFE91E63);
        color.setAlphaF(c.fraction);
        EXPECT_EQ(color.alpha(), c.alpha);
        EXPECT_EQ(color.rgba() & 0xFFFFFFu, 0xE91E63u);
        EXPECT_EQ(color.spec(), ZColor::Rgb);
        ZColor byInt = ZColor::fromRgba(0xFFE91E63);
        byInt.setAlpha(c.alpha);
        EXPECT_EQ(color, byInt);  // the fraction is rounded to the 8-bit step
    }
    struct IntCase {
        int in, out;
    } ints[] = {{30, 30}, {50, 50}, {300, 255}, {-5, 0}, {255, 255}};
    for (const IntCase &c : ints) {
        ZColor color = ZColor::fromRgba(0xFF000000);
        color.setAlpha(c.in);
        EXPECT_EQ(color.alpha(), c.out) << c.in;
    }
    // Alpha on an HSL colour leaves it HSL.
    ZColor hsl = ZColor::fromHslF(0.5f, 0.5f, 0.5f);
    hsl.setAlphaF(0.38f);
    EXPECT_EQ(hsl.spec(), ZColor::Hsl);
    EXPECT_EQ(hsl.alpha(), 97);
}

TEST(ZColor, LighterAndDarkerWorkedExamples)
{
    // By hand from the rule: HSV value v = max/255; lighter: v * f / 100, overflow
    // past 1 taken off the saturation; darker: v * 100 / f; back to RGB, rounded.
    struct Case {
        // The factor is a percentage. For 2196F3 at 150, v = 243/255 * 1.5 = 1.42941; the excess
        // 0.42941 comes off s = 210/243 = 0.86420 and leaves 0.43479, so red is 255 * (1 -
        // 0.43479) = 144.13, or 90.
        ZRgb argb;
        bool lighter;
        int factor;
        ZRgb expected;
    } cases[] = {
        {0xFF757575, false, 140, 0xFF545454},  // 117 * 100/140 = 83.57
        {0xFFBDBDBD, true, 120, 0xFFE3E3E3},   // 189 * 1.2 = 226.8
        {0x80757575, false, 140, 0x80545454},  // alpha kept
        // Accent colours, lighter(150). Pink: v 0.91373 -> 1.37059, s 0.87124 -> 0.50065;
        // min = 1 - s = 127.33, b = 1 - s * (1 - 0.66010) = 170.73.
        {0xFFE91E63, true, 150, 0xFFFF7FAB},
        {0xFF3F51B5, true, 150, 0xFF6980FF},  // 105.26 128.10 255
        {0xFF009688, true, 150, 0xFF00E1CC},  // fits: 0 225 204
        {0xFF2196F3, true, 150, 0xFF90CEFF},  // 144.13 205.90 255
        {0xFFF44336, true, 150, 0xFFFFADA7},  // 255 173.43 167.43
        // Exact halves round up. Blue grey and brown fit (every channel * 1.5):
        // 96 125 139 -> 144 187.5 208.5; 121 85 72 -> 181.5 127.5 108.
        {0xFF607D8B, true, 150, 0xFF90BCD1},
        {0xFF795548, true, 150, 0xFFB6806C},
        // Amber: v 1 -> 1.5, s 248/255 -> 248/255 - 0.5; min = 255 - 248 + 127.5 = 134.5;
        // hue fraction in its sector (193 - 7) / 248 = 0.75, g = 255 * (1 - s * 0.25) = 224.875.
        {0xFFFFC107, true, 150, 0xFFFFE187},
        {0xFFFFFFFF, true, 150, 0xFFFFFFFF},
        {0xFF000000, true, 150, 0xFF000000},
        {0xFFFFFFFF, false, 200, 0xFF808080},  // 255 / 2 = 127.5, rounded up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.argb) + (c.lighter ? " lighter " : " darker ") + std::to_string(c.factor));
        const ZColor rgb = ZColor::fromRgba(c.argb);
        // The rows with exact halves are the delicate ones here: 125 * 1.5 = 187.5 has to become
        // BC from the HSV and HSL forms too, where a tiny float error below the half would give
        // BB.
        for (const ZColor &source : {rgb, rgb.toHsv(), rgb.toHsl()}) {
            const ZColor out = c.lighter ? source.lighter(c.factor) : source.darker(c.factor);
            EXPECT_EQ(out.spec(), source.spec());
            EXPECT_EQ(hex(out.rgba()), hex(c.expected)) << "spec " << source.spec();
        }
    }
    const ZColor pink = ZColor::fromRgba(0xFFE91E63);
    // A factor of zero or less returns the colour unchanged, with no division by it. Below 100
    // each method hands over to the other with 10000 / factor, so lighter(50) is darker(200).
    for (int f : {0, -5})
        EXPECT_EQ(pink.lighter(f), pink) << f;
    EXPECT_EQ(pink.darker(0), pink);
    EXPECT_EQ(pink.lighter(50), pink.darker(200));
    EXPECT_EQ(pink.darker(50), pink.lighter(200));
    EXPECT_EQ(pink.lighter(30), pink.darker(333));  // 10000 / 30, whole numbers
    // Only the ARGB is compared at factor 100, which leaves room for tiny float differences; the
    // factors 0 and -5 above must give an equal colour.
    EXPECT_EQ(hex(pink.lighter(100).rgba()), hex(pink.rgba()));
    EXPECT_EQ(hex(pink.darker(100).rgba()), hex(pink.rgba()));
}

TEST(ZColor, InvalidInInvalidOut)
{
    const ZColor invalid;
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.spec(), ZColor::Invalid);
    EXPECT_EQ(invalid, ZColor());
    EXPECT_NE(invalid, ZColor::fromRgba(0));  // transparent black is a colour
    EXPECT_EQ(invalid, ZColor::fromString("nonsense"));

    EXPECT_EQ(invalid.rgba(), 0u);
    for (int v : {invalid.red(), invalid.green(), invalid.blue(), invalid.alpha()})
        EXPECT_EQ(v, 0);
    // The hue getters return 0 here, not the -1 that marks a grey, so a hue alone can't tell an
    // invalid colour from a red one.
    for (float v : {invalid.redF(), invalid.greenF(), invalid.blueF(), invalid.alphaF(), invalid.hslHueF(),
                    invalid.hslSaturationF(), invalid.lightnessF(), invalid.hsvHueF(), invalid.hsvSaturationF(),
                    invalid.valueF()})
        EXPECT_EQ(v, 0.0f);
    // Starting at 9 makes an output that is left unwritten show up in the sum.
    float h = 9, s = 9, l = 9, a = 9;
    invalid.getHslF(&h, &s, &l, &a);
    EXPECT_EQ(h + s + l + a, 0.0f);
    h = s = l = a = 9;
    invalid.getHsvF(&h, &s, &l, &a);
    EXPECT_EQ(h + s + l + a, 0.0f);
    EXPECT_EQ(invalid.name(), "");

    // The last entry starts from a valid colour: converting to Invalid is allowed and drops the
    // colour.
    const ZColor results[] = {
        invalid.toRgb(),       invalid.toHsv(),       invalid.toHsl(),
        invalid.convertTo(ZColor::Rgb), invalid.convertTo(ZColor::Hsv), invalid.convertTo(ZColor::Hsl),
        invalid.lighter(150),  invalid.lighter(50),   invalid.darker(200),
        invalid.darker(50),    shiftLightness(invalid, 0.37), shiftLightness(invalid, -0.26),
        ZColor::fromRgba(0xFFE91E63).convertTo(ZColor::Invalid),
    };
    for (const ZColor &r : results) {
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(r.rgba(), 0u);
    }
    ZColor c;
    // Setting alpha does not turn an invalid colour into a valid one, and the alpha itself stays
    // 0.
    c.setAlpha(255);
    EXPECT_FALSE(c.isValid());
    c.setAlphaF(0.4f);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.alpha(), 0);
}

TEST(ZColor, EqualityComparesSpecAndComponents)
{
    const ZColor rgb = ZColor::fromRgba(0xFFE91E63);
    EXPECT_EQ(rgb, ZColor(0xE9, 0x1E, 0x63));
    EXPECT_EQ(rgb, ZColor::fromString("#E91E63"));
    EXPECT_NE(rgb, ZColor::fromRgba(0xFEE91E63));
    // Same ARGB, other representation: not equal.
    EXPECT_EQ(rgb.toHsl().rgba(), rgb.rgba());
    // Code that compares colours of different origin has to convert them to one spec first, or
    // compare rgba().
    EXPECT_NE(rgb.toHsl(), rgb);
    EXPECT_EQ(rgb.toHsl().spec(), ZColor::Hsl);
    EXPECT_EQ(rgb.toHsv().spec(), ZColor::Hsv);
    EXPECT_EQ(rgb.toHsl().toRgb().spec(), ZColor::Rgb);
    EXPECT_EQ(ZColor::fromHsvF(0.5f, 1, 1).spec(), ZColor::Hsv);
    EXPECT_EQ(ZColor::fromRgbF(0.5f, 1, 1).spec(), ZColor::Rgb);
}
