/*
 * Stores a colour as a spec tag, an alpha and three float components whose meaning follows the
 * tag, and converts between RGB, HSV and HSL only when another form is asked for. Factories and
 * setters clamp what they are given, so the conversion helpers can count on fractions in 0..1 and
 * a hue that is either in 0..1 or -1 for achromatic. Packed 8-bit values come from rgba(), which
 * the integer channel getters and name() build on. Text goes the other way through fromString(),
 * as hex digits or a name found by binary search. An invalid colour passes through the conversions
 * unchanged.
 */
#include "zcolor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Three components in whichever model the function at hand works in: r, g, b or hue, saturation
// and value or lightness.
struct Triple {
    float a, b, c;
};

// A fraction forced into 0..1; NaN counts as 0.
float clamp01(float v)
{
    // Written as a negated test because every comparison with NaN is false; `v < 0.0f` would let
    // NaN through.
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A hue as stored: NaN or negative means achromatic (-1); otherwise it wraps into 0..1.
float normalizedHue(float h)
{
    if (!(h >= 0.0f))
        return -1.0f;
    if (h >= 1.0f)
        h = std::fmod(h, 1.0f);
    // Infinity passes the first test, but fmod of it is NaN, so it ends up achromatic here. A
    // finite 1.25 wraps to 0.25, and 1.0 to 0.
    return std::isfinite(h) ? h : -1.0f;
}

// A fraction 0..1 to 0..255, rounded to nearest with halves going up. Exact halves
// are common (lighter(150) of an odd channel, a value of 0.5), and float arithmetic
// lands them a hair either side; anything less than 1/1000 of a step below a half
// therefore counts as the half, so they round up predictably.
int to8Bit(float f)
{
    // Needs f in 0..1: 0.5 gives 127.5 + 0.501 = 128.001, so 128, and 1.0 gives 255. A larger
    // result would spill into the neighbouring channel when rgba() packs it.
    return static_cast<int>(f * 255.0f + 0.501f);
}

// Hue (0..1) of an RGB triple with maximum `max` and chroma `d` > 0.
float hueOf(float r, float g, float b, float max, float d)
{
    float h;
    // Exact comparison works because `max` is a copy of one of the channels. With red largest and
    // g < b the quotient is negative, and adding 6 brings it back into range: (1, 0, 0.5) gives
    // -0.5 + 6 = 5.5, a hue of about 0.917.
    if (max == r)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (max == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h /= 6.0f;
    // A tiny negative quotient plus 6 can round to exactly 6, which would be hue 1; it becomes 0,
    // the same red.
    return h >= 1.0f ? h - 1.0f : h;
}

// RGB from hue, chroma and the amount added to every channel.
Triple fromHueChroma(float h, float c, float m)
{
    const float h6 = h * 6.0f;
    // A hue of exactly 1 would give sector 6. Held in sector 5, where x comes out as 0, it yields
    // the same red as hue 0.
    int sector = static_cast<int>(h6);
    if (sector > 5)
        sector = 5;
    // The middle channel: it climbs from 0 to c across even sectors and falls back across odd
    // ones. At h6 = 1.5 it is c * (1 - 0.5), half the chroma.
    const float x = c * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
    Triple t{};
    switch (sector) {
    case 0: t = {c, x, 0}; break;
    case 1: t = {x, c, 0}; break;
    case 2: t = {0, c, x}; break;
    case 3: t = {0, x, c}; break;
    case 4: t = {x, 0, c}; break;
    default: t = {c, 0, x}; break;
    }
    return {clamp01(t.a + m), clamp01(t.b + m), clamp01(t.c + m)};
}

// Value is the largest channel and saturation the chroma relative to it. Greys have no hue and
// return -1, which also keeps black away from the division by max. (1, 0.5, 0) gives hue 0.083,
// saturation 1, value 1.
Triple rgbToHsv(float r, float g, float b)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    if (d <= 0.0f)
        return {-1.0f, 0.0f, max};
    return {hueOf(r, g, b, max, d), d / max, max};
}

Triple rgbToHsl(float r, float g, float b)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    const float l = (max + min) * 0.5f;
    if (d <= 0.0f)
        return {-1.0f, 0.0f, l};
    // (1, 0.5, 0.5) has d = 0.5 and max + min = 1.5, so s = 0.5 / 0.5 = 1. For a nearly black
    // colour the denominator can round to 0 and make s infinite; the cap below turns that into 1.
    const float s = d / (1.0f - std::fabs(max + min - 1.0f));
    return {hueOf(r, g, b, max, d), std::min(s, 1.0f), l};
}

// The smallest channel is v - c, added to all three. Hue 0.5, s 0.5, v 0.8 gives c = 0.4 and the
// result (0.4, 0.8, 0.8). A negative hue means grey, whatever the saturation says.
Triple hsvToRgb(float h, float s, float v)
{
    if (h < 0.0f || s <= 0.0f)
        return {v, v, v};
    const float c = v * s;
    return fromHueChroma(h, c, v - c);
}

Triple hslToRgb(float h, float s, float l)
{
    if (h < 0.0f || s <= 0.0f)
        return {l, l, l};
    // Chroma is greatest at l = 0.5 and shrinks to 0 at black and white. It lies half above and
    // half below l, hence the offset: l = 0.75, s = 1 gives c = 0.5 and channels from 0.5 to 1.
    const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
    return fromHueChroma(h, c, l - c * 0.5f);
}

// HSV <-> HSL keep the hue as it is.
Triple hsvToHsl(float h, float s, float v)
{
    // Lightness is the midpoint between the largest channel v and the smallest, v * (1 - s). The
    // distance m to the nearer end is 0 for black and white, where saturation is set to 0 instead
    // of dividing.
    const float l = v * (1.0f - s * 0.5f);
    const float m = std::min(l, 1.0f - l);
    return {h, m <= 0.0f ? 0.0f : clamp01((v - l) / m), l};
}

Triple hslToHsv(float h, float s, float l)
{
    // Recovers the largest channel, undoing hsvToHsl: l = 0.75, s = 1 gives v = 1 and saturation 2
    // * (1 - 0.75) = 0.5.
    const float v = l + s * std::min(l, 1.0f - l);
    return {h, v <= 0.0f ? 0.0f : clamp01(2.0f * (1.0f - l / v)), clamp01(v)};
}

// The CSS/SVG colour names, sorted for binary search. Values are RRGGBB, opaque
// except "transparent".
struct NamedColor {
    std::string_view name;
    ZRgb argb;
};

// New entries need lower-case letters only, in sorted position, and no more than kLongestName
// characters, or lookupName cannot find them. Alternative spellings such as gray and grey are
// entries of their own.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xfff0f8ff},
    {"antiquewhite", 0xfffaebd7},
    {"aqua", 0xff00ffff},
    {"aquamarine", 0xff7fffd4},
    {"azure", 0xfff0ffff},
    {"beige", 0xfff5f5dc},
    {"bisque", 0xffffe4c4},
    {"black", 0xff000000},
    {"blanchedalmond", 0xffffebcd},
    {"blue", 0xff0000ff},
    {"blueviolet", 0xff8a2be2},
    {"brown", 0xffa52a2a},
    {"burlywood", 0xffdeb887},
    {"cadetblue", 0xff5f9ea0},
    {"chartreuse", 0xff7fff00},
    {"chocolate", 0xffd2691e},
    {"coral", 0xffff7f50},
    {"cornflowerblue", 0xff6495ed},
    {"cornsilk", 0xfffff8dc},
    {"crimson", 0xffdc143c},
    {"cyan", 0xff00ffff},
    {"darkblue", 0xff00008b},
    {"darkcyan", 0xff008b8b},
    {"darkgoldenrod", 0xffb8860b},
    {"darkgray", 0xffa9a9a9},
    {"darkgreen", 0xff006400},
    {"darkgrey", 0xffa9a9a9},
    {"darkkhaki", 0xffbdb76b},
    {"darkmagenta", 0xff8b008b},
    {"darkolivegreen", 0xff556b2f},
    {"darkorange", 0xffff8c00},
    {"darkorchid", 0xff9932cc},
    {"darkred", 0xff8b0000},
    {"darksalmon", 0xffe9967a},
    {"darkseagreen", 0xff8fbc8f},
    {"darkslateblue", 0xff483d8b},
    {"darkslategray", 0xff2f4f4f},
    {"darkslategrey", 0xff2f4f4f},
    {"darkturquoise", 0xff00ced1},
    {"darkviolet", 0xff9400d3},
    {"deeppink", 0xffff1493},
    {"deepskyblue", 0xff00bfff},
    {"dimgray", 0xff696969},
    {"dimgrey", 0xff696969},
    {"dodgerblue", 0xff1e90ff},
    {"firebrick", 0xffb22222},
    {"floralwhite", 0xfffffaf0},
    {"forestgreen", 0xff228b22},
    {"fuchsia", 0xffff00ff},
    {"gainsboro", 0xffdcdcdc},
    {"ghostwhite", 0xfff8f8ff},
    {"gold", 0xffffd700},
    {"goldenrod", 0xffdaa520},
    {"gray", 0xff808080},
    {"green", 0xff008000},
    {"greenyellow", 0xffadff2f},
    {"grey", 0xff808080},
    {"honeydew", 0xfff0fff0},
    {"hotpink", 0xffff69b4},
    {"indianred", 0xffcd5c5c},
    {"indigo", 0xff4b0082},
    {"ivory", 0xfffffff0},
    {"khaki", 0xfff0e68c},
    {"lavender", 0xffe6e6fa},
    {"lavenderblush", 0xfffff0f5},
    {"lawngreen", 0xff7cfc00},
    {"lemonchiffon", 0xfffffacd},
    {"lightblue", 0xffadd8e6},
    {"lightcoral", 0xfff08080},
    {"lightcyan", 0xffe0ffff},
    {"lightgoldenrodyellow", 0xfffafad2},
    {"lightgray", 0xffd3d3d3},
    {"lightgreen", 0xff90ee90},
    {"lightgrey", 0xffd3d3d3},
    {"lightpink", 0xffffb6c1},
    {"lightsalmon", 0xffffa07a},
    {"lightseagreen", 0xff20b2aa},
    {"lightskyblue", 0xff87cefa},
    {"lightslategray", 0xff778899},
    {"lightslategrey", 0xff778899},
    {"lightsteelblue", 0xffb0c4de},
    {"lightyellow", 0xffffffe0},
    {"lime", 0xff00ff00},
    {"limegreen", 0xff32cd32},
    {"linen", 0xfffaf0e6},
    {"magenta", 0xffff00ff},
    {"maroon", 0xff800000},
    {"mediumaquamarine", 0xff66cdaa},
    {"mediumblue", 0xff0000cd},
    {"mediumorchid", 0xffba55d3},
    {"mediumpurple", 0xff9370db},
    {"mediumseagreen", 0xff3cb371},
    {"mediumslateblue", 0xff7b68ee},
    {"mediumspringgreen", 0xff00fa9a},
    {"mediumturquoise", 0xff48d1cc},
    {"mediumvioletred", 0xffc71585},
    {"midnightblue", 0xff191970},
    {"mintcream", 0xfff5fffa},
    {"mistyrose", 0xffffe4e1},
    {"moccasin", 0xffffe4b5},
    {"navajowhite", 0xffffdead},
    {"navy", 0xff000080},
    {"oldlace", 0xfffdf5e6},
    {"olive", 0xff808000},
    {"olivedrab", 0xff6b8e23},
    {"orange", 0xffffa500},
    {"orangered", 0xffff4500},
    {"orchid", 0xffda70d6},
    {"palegoldenrod", 0xffeee8aa},
    {"palegreen", 0xff98fb98},
    {"paleturquoise", 0xffafeeee},
    {"palevioletred", 0xffdb7093},
    {"papayawhip", 0xffffefd5},
    {"peachpuff", 0xffffdab9},
    {"peru", 0xffcd853f},
    {"pink", 0xffffc0cb},
    {"plum", 0xffdda0dd},
    {"powderblue", 0xffb0e0e6},
    {"purple", 0xff800080},
    {"rebeccapurple", 0xff663399},
    {"red", 0xffff0000},
    {"rosybrown", 0xffbc8f8f},
    {"royalblue", 0xff4169e1},
    {"saddlebrown", 0xff8b4513},
    {"salmon", 0xfffa8072},
    {"sandybrown", 0xfff4a460},
    {"seagreen", 0xff2e8b57},
    {"seashell", 0xfffff5ee},
    {"sienna", 0xffa0522d},
    {"silver", 0xffc0c0c0},
    {"skyblue", 0xff87ceeb},
    {"slateblue", 0xff6a5acd},
    {"slategray", 0xff708090},
    {"slategrey", 0xff708090},
    {"snow", 0xfffffafa},
    {"springgreen", 0xff00ff7f},
    {"steelblue", 0xff4682b4},
    {"tan", 0xffd2b48c},
    {"teal", 0xff008080},
    {"thistle", 0xffd8bfd8},
    {"tomato", 0xffff6347},
    {"transparent", 0x00000000},
    {"turquoise", 0xff40e0d0},
    {"violet", 0xffee82ee},
    {"wheat", 0xfff5deb3},
    {"white", 0xffffffff},
    {"whitesmoke", 0xfff5f5f5},
    {"yellow", 0xffffff00},
    {"yellowgreen", 0xff9acd32},
};

// Evaluated at compile time. The strict comparison also rejects a name listed twice.
constexpr bool namesSorted()
{
    for (std::size_t i = 1; i < std::size(kNamedColors); ++i)
        if (!(kNamedColors[i - 1].name < kNamedColors[i].name))
            return false;
    return true;
}
static_assert(namesSorted(), "the colour name table must stay sorted");

// Sizes the buffer in lookupName and is its length limit, so it must grow with any longer name.
constexpr std::size_t kLongestName = 20;  // "lightgoldenrodyellow"

// Matches without regard to case by lowering the text into a fixed buffer, with no allocation.
// `out` is written only on a match.
bool lookupName(std::string_view text, ZRgb *out)
{
    if (text.empty() || text.size() > kLongestName)
        return false;
    std::array<char, kLongestName> buf{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= 'A' && ch <= 'Z')
            buf[i] = static_cast<char>(ch - 'A' + 'a');
        else if (ch >= 'a' && ch <= 'z')
            buf[i] = ch;
        else
            return false;  // names are letters only
    }
    const std::string_view key(buf.data(), text.size());
    const auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), key,
                                     [](const NamedColor &c, std::string_view k) { return c.name < k; });
    // lower_bound returns the first name not less than the key, which may be a different one:
    // "grean" lands on "green".
    if (it == std::end(kNamedColors) || it->name != key)
        return false;
    *out = it->argb;
    return true;
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// "#RGB", "#RRGGBB" or "#AARRGGBB" without the '#'.
bool parseHex(std::string_view digits, ZRgb *out)
{
    const std::size_t n = digits.size();
    if (n != 3 && n != 6 && n != 8)
        return false;
    ZRgb value = 0;
    for (char ch : digits) {
        const int d = hexDigit(ch);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<ZRgb>(d);
    }
    // Each short digit is doubled, since d * 0x11 repeats it: "f80" becomes ff8800.
    if (n == 3) {
        const ZRgb r = (value >> 8) & 0xf, g = (value >> 4) & 0xf, b = value & 0xf;
        value = (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
    }
    // Three and six digits carry no alpha and become opaque. With eight, the leading pair is the
    // alpha, unlike CSS, which puts it last.
    if (n != 8)
        value |= 0xff000000u;
    *out = value;
    return true;
}

// A fixed ASCII set, so the result does not depend on the locale.
bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

}  // namespace

// Out-of-range channels are clamped, not rejected: 300 is stored as 1.0 and -5 as 0.
ZColor::ZColor(int r, int g, int b, int a)
    : m_spec(Rgb),
      m_a(static_cast<float>(std::clamp(a, 0, 255)) / 255.0f),
      m_c0(static_cast<float>(std::clamp(r, 0, 255)) / 255.0f),
      m_c1(static_cast<float>(std::clamp(g, 0, 255)) / 255.0f),
      m_c2(static_cast<float>(std::clamp(b, 0, 255)) / 255.0f)
{
}

ZColor ZColor::fromRgbF(float r, float g, float b, float a)
{
    return withComponents(Rgb, clamp01(a), clamp01(r), clamp01(g), clamp01(b));
}

ZColor ZColor::fromHsvF(float h, float s, float v, float a)
{
    return withComponents(Hsv, clamp01(a), normalizedHue(h), clamp01(s), clamp01(v));
}

// Goes through setHslF so that both share the same clamping and hue rules.
ZColor ZColor::fromHslF(float h, float s, float l, float a)
{
    ZColor c;
    c.setHslF(h, s, l, a);
    return c;
}

// Blanks are dropped at the ends only, so "# fff" still fails. Text that does not parse gives a
// default-constructed colour.
ZColor ZColor::fromString(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
    ZRgb argb = 0;
    // Success is kept apart from the value because "transparent" legitimately yields 0. Empty text
    // goes to lookupName, which refuses it.
    const bool ok = !text.empty() && text.front() == '#' ? parseHex(text.substr(1), &argb) : lookupName(text, &argb);
    return ok ? fromRgba(argb) : ZColor();
}

bool ZColor::isValidColorName(std::string_view text)
{
    return fromString(text).isValid();
}

// Converts to RGB first and rounds each channel only at the end. An invalid colour gives 0, the
// same as transparent black, so the result alone cannot tell them apart.
ZRgb ZColor::rgba() const
{
    if (m_spec == Invalid)
        return 0;
    Triple t{m_c0, m_c1, m_c2};
    if (m_spec == Hsv)
        t = hsvToRgb(m_c0, m_c1, m_c2);
    else if (m_spec == Hsl)
        t = hslToRgb(m_c0, m_c1, m_c2);
    return static_cast<ZRgb>(to8Bit(m_a)) << 24 | static_cast<ZRgb>(to8Bit(t.a)) << 16 |
           static_cast<ZRgb>(to8Bit(t.b)) << 8 | static_cast<ZRgb>(to8Bit(t.c));
}

// Each of these three repeats the whole conversion; where several channels are needed, one rgba()
// call does the work once.
int ZColor::red() const { return static_cast<int>((rgba() >> 16) & 0xff); }
int ZColor::green() const { return static_cast<int>((rgba() >> 8) & 0xff); }
int ZColor::blue() const { return static_cast<int>(rgba() & 0xff); }
int ZColor::alpha() const { return m_spec == Invalid ? 0 : to8Bit(m_a); }
// Unlike red(), the float getters skip the rounding to 8 bits.
float ZColor::redF() const { return toRgb().m_c0; }
float ZColor::greenF() const { return toRgb().m_c1; }
float ZColor::blueF() const { return toRgb().m_c2; }
float ZColor::alphaF() const { return m_a; }

void ZColor::setAlpha(int a)
{
    if (m_spec != Invalid)
        m_a = static_cast<float>(std::clamp(a, 0, 255)) / 255.0f;
}

void ZColor::setAlphaF(float a)
{
    // Snaps to the nearest 8-bit step, so 0.5 is stored as 128/255, about 0.502. fromRgbF and
    // setHslF keep the fraction as given.
    if (m_spec != Invalid)
        m_a = static_cast<float>(to8Bit(clamp01(a))) / 255.0f;
}

float ZColor::hslHueF() const { return toHsl().m_c0; }
float ZColor::hslSaturationF() const { return toHsl().m_c1; }
float ZColor::lightnessF() const { return toHsl().m_c2; }

// One conversion serves all four outputs, and a null pointer skips its output. Hue is -1 for a
// grey converted from RGB.
void ZColor::getHslF(float *h, float *s, float *l, float *a) const
{
    const ZColor c = toHsl();
    if (h)
        *h = c.m_c0;
    if (s)
        *s = c.m_c1;
    if (l)
        *l = c.m_c2;
    if (a)
        *a = c.m_a;
}

// Replaces the spec along with the components, so this also makes an invalid colour valid, which
// setAlpha does not.
void ZColor::setHslF(float h, float s, float l, float a)
{
    m_spec = Hsl;
    m_a = clamp01(a);
    m_c0 = normalizedHue(h);
    m_c1 = clamp01(s);
    m_c2 = clamp01(l);
}

float ZColor::hsvHueF() const { return toHsv().m_c0; }
float ZColor::hsvSaturationF() const { return toHsv().m_c1; }
float ZColor::valueF() const { return toHsv().m_c2; }

void ZColor::getHsvF(float *h, float *s, float *v, float *a) const
{
    const ZColor c = toHsv();
    if (h)
        *h = c.m_c0;
    if (s)
        *s = c.m_c1;
    if (v)
        *v = c.m_c2;
    if (a)
        *a = c.m_a;
}

// Stores the values unchecked; callers pass components already clamped or produced by a
// conversion.
ZColor ZColor::withComponents(Spec spec, float a, float c0, float c1, float c2)
{
    ZColor c;
    c.m_spec = spec;
    c.m_a = a;
    c.m_c0 = c0;
    c.m_c1 = c1;
    c.m_c2 = c2;
    return c;
}

ZColor ZColor::toRgb() const
{
    if (m_spec == Rgb || m_spec == Invalid)
        return *this;
    // Rgb and Invalid have returned above, so anything other than Hsv is Hsl here. Alpha is
    // carried over unchanged.
    const Triple t = m_spec == Hsv ? hsvToRgb(m_c0, m_c1, m_c2) : hslToRgb(m_c0, m_c1, m_c2);
    return withComponents(Rgb, m_a, t.a, t.b, t.c);
}

// A grey coming from RGB gets hue -1, so a hue does not survive a trip through RGB once saturation
// is 0.
ZColor ZColor::toHsv() const
{
    if (m_spec == Hsv || m_spec == Invalid)
        return *this;
    const Triple t = m_spec == Rgb ? rgbToHsv(m_c0, m_c1, m_c2) : hslToHsv(m_c0, m_c1, m_c2);
    return withComponents(Hsv, m_a, t.a, t.b, t.c);
}

ZColor ZColor::toHsl() const
{
    if (m_spec == Hsl || m_spec == Invalid)
        return *this;
    const Triple t = m_spec == Rgb ? rgbToHsl(m_c0, m_c1, m_c2) : hsvToHsl(m_c0, m_c1, m_c2);
    return withComponents(Hsl, m_a, t.a, t.b, t.c);
}

// Lets lighter() and darker() hand back their result in the model they started from.
ZColor ZColor::convertTo(Spec spec) const
{
    switch (spec) {
    case Rgb: return toRgb();
    case Hsv: return toHsv();
    case Hsl: return toHsl();
    case Invalid: break;
    }
    return ZColor();
}

// The factor is a percentage applied to the HSV value: 150 means half as bright again. Black stays
// black, as its value is 0. Zero or negative factors change nothing.
ZColor ZColor::lighter(int factor) const
{
    if (m_spec == Invalid || factor <= 0)
        return *this;
    // Below 100 the inverse is used: 50 becomes darker(200). Factors 1 to 99 turn into 101 or
    // more, so the two methods cannot call each other endlessly.
    if (factor < 100)
        return darker(10000 / factor);
    const ZColor hsv = toHsv();
    double s = hsv.m_c1;
    double v = hsv.m_c2 * static_cast<double>(factor) / 100.0;
    // Value 0.8 with factor 150 gives 1.2; the excess 0.2 comes off the saturation, so 0.9 drops
    // to 0.7 and value stops at 1.
    if (v > 1.0) {
        // What does not fit into the value washes the colour out towards white.
        s = std::max(0.0, s - (v - 1.0));
        v = 1.0;
    }
    return fromHsvF(hsv.m_c0, static_cast<float>(s), static_cast<float>(v), m_a).convertTo(m_spec);
}

ZColor ZColor::darker(int factor) const
{
    if (m_spec == Invalid || factor <= 0)
        return *this;
    if (factor < 100)
        return lighter(10000 / factor);
    const ZColor hsv = toHsv();
    // darker(200) halves the value; hue and saturation stay as they are.
    const double v = hsv.m_c2 * 100.0 / static_cast<double>(factor);
    return fromHsvF(hsv.m_c0, hsv.m_c1, static_cast<float>(v), m_a).convertTo(m_spec);
}

// Yields text that fromString's hex branch accepts, or an empty string for an invalid colour.
std::string ZColor::name() const
{
    if (m_spec == Invalid)
        return std::string();
    static constexpr char kHex[] = "0123456789abcdef";
    const ZRgb argb = rgba();
    // Alpha is written only when not fully opaque: red at alpha 0.5 becomes "#80ff0000".
    const int digits = (argb >> 24) == 0xff ? 6 : 8;
    // Filled with '#' so that position 0 is already right; the loop writes the digits from the
    // last position back to 1, lowest four bits first.
    std::string out(static_cast<std::size_t>(digits) + 1, '#');
    for (int i = 0; i < digits; ++i)
        out[static_cast<std::size_t>(digits - i)] = kHex[(argb >> (4 * i)) & 0xf];
    return out;
}

