// ZColor: a colour with alpha, kept in the representation it was given in (RGB,
// HSV or HSL), or invalid. Every operation on an invalid colour yields an invalid
// colour (or 0 / false from the accessors), so a failed lookup passes through
// unchanged to whoever finally shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using ZRgb = std::uint32_t;  // AARRGGBB

class ZColor {
public:
    enum Spec { Invalid, Rgb, Hsv, Hsl };

    ZColor() = default;                        // invalid
    ZColor(int r, int g, int b, int a = 255);  // components clamped to 0..255
    // AARRGGBB, alpha kept. (Inline: styles give their colours through it; the same as
    // ZColor(r, g, b, a), whose clamps a byte never needs.)
    static ZColor fromRgba(ZRgb argb)
    {
        ZColor c;
        c.m_spec = Rgb;
        c.m_a = static_cast<float>(argb >> 24) / 255.0f;
        c.m_c0 = static_cast<float>((argb >> 16) & 0xff) / 255.0f;
        c.m_c1 = static_cast<float>((argb >> 8) & 0xff) / 255.0f;
        c.m_c2 = static_cast<float>(argb & 0xff) / 255.0f;
        return c;
    }
    static ZColor fromRgbF(float r, float g, float b, float a = 1.0f);
    static ZColor fromHsvF(float h, float s, float v, float a = 1.0f);
    static ZColor fromHslF(float h, float s, float l, float a = 1.0f);
    // Colour names ("red", "transparent", ...), "#RGB", "#RRGGBB", "#AARRGGBB"
    // (case-insensitive, surrounding blanks ignored); invalid on anything else.
    static ZColor fromString(std::string_view text);
    static bool isValidColorName(std::string_view text);

    bool isValid() const { return m_spec != Invalid; }
    Spec spec() const { return m_spec; }

    ZRgb rgba() const;  // AARRGGBB; 0 for the invalid colour
    int red() const;
    int green() const;
    int blue() const;
    int alpha() const;
    float redF() const;
    float greenF() const;
    float blueF() const;
    float alphaF() const;

    // Alpha setters: the integer form clamps to 0..255; the fraction form clamps
    // to 0..1 and rounds to the nearest 8-bit step (0.4 gives 102).
    void setAlpha(int a);
    void setAlphaF(float a);

    // HSL access. Hue is -1 for achromatic colours (as for HSV).
    float hslHueF() const;
    float hslSaturationF() const;
    float lightnessF() const;
    void getHslF(float *h, float *s, float *l, float *a = nullptr) const;
    void setHslF(float h, float s, float l, float a = 1.0f);
    float hsvHueF() const;
    float hsvSaturationF() const;
    float valueF() const;
    void getHsvF(float *h, float *s, float *v, float *a = nullptr) const;

    ZColor toRgb() const;
    ZColor toHsv() const;
    ZColor toHsl() const;
    ZColor convertTo(Spec spec) const;

    // lighter(f): HSV value multiplied by f/100 (saturation lowered by what
    // overflows past 1); darker(f): value divided by f/100. The result is in the
    // colour's own representation. A factor <= 0 returns the colour unchanged, as
    // does lighter(f < 100) -> darker(10000/f) and darker(f < 100) -> lighter(10000/f).
    ZColor lighter(int factor = 150) const;
    ZColor darker(int factor = 200) const;

    // "#RRGGBB" when opaque, "#AARRGGBB" otherwise; fromString reads both back.
    std::string name() const;

    // Inline: setters compare a colour with the one they hold on every write.
    friend bool operator==(const ZColor &a, const ZColor &b)
    {
        if (a.m_spec != b.m_spec)
            return false;
        if (a.m_spec == Invalid)
            return true;
        return a.m_a == b.m_a && a.m_c0 == b.m_c0 && a.m_c1 == b.m_c1 && a.m_c2 == b.m_c2;
    }

private:
    // A colour of the given representation from its alpha and three components.
    static ZColor withComponents(Spec spec, float a, float c0, float c1, float c2);

    Spec m_spec = Invalid;
    // Components as fractions 0..1 in the colour's own representation:
    // RGB: c0=r c1=g c2=b; HSV: c0=h (0..1 or -1 achromatic) c1=s c2=v; HSL: c0=h c1=s c2=l.
    float m_a = 0, m_c0 = 0, m_c1 = 0, m_c2 = 0;
};
