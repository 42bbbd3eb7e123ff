/*
 * Implements the Verdant style object attached to items: a theme, four colour slots and three
 * values of its own, from which the colours are worked out on each read, while the metrics depend
 * on a process-wide variant. A theme or colour write marks the value explicit, stores it, offers
 * it to the attached children and then emits the signal group tied to it. Children with an
 * explicit value of their own refuse the offer. Signal handlers may destroy or move style objects,
 * so walks and emissions run under stack frames that record whether the object still lives. Access
 * by index comes in through the static meta-call.
 */
#include "zvireoverdantstyle.h"

#include <zglobal.h>
#include <zsettings.h>
#include <zvireostyleprivate.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Palette: 19 colours by 14 shades, entry (colour, shade) at colour * 14 + shade.

constexpr int kColorCount = 19;
// Shades 0 to 9 are Shade50 to Shade900 and 10 to 13 are ShadeA100 to ShadeA700, as in kShadeKeys.
// The palette rows and both shade-step tables depend on this order.
constexpr int kShadeCount = 14;

// Each colour takes two source lines of seven shades. Pink (1) at Shade500 (5) is entry 1 * 14 + 5
// = 19, which is 0xFFE91E63. Brown, Grey and BlueGrey have opaque black in their last four places,
// so an A shade of these gives black and not an invalid colour.
constexpr ZRgb kPalette[kColorCount * kShadeCount] = {
    // Red
    0xFFFFEBEE, 0xFFFFCDD2, 0xFFEF9A9A, 0xFFE57373, 0xFFEF5350, 0xFFF44336, 0xFFE53935,
    0xFFD32F2F, 0xFFC62828, 0xFFB71C1C, 0xFFFF8A80, 0xFFFF5252, 0xFFFF1744, 0xFFD50000,
    // Pink
    0xFFFCE4EC, 0xFFF8BBD0, 0xFFF48FB1, 0xFFF06292, 0xFFEC407A, 0xFFE91E63, 0xFFD81B60,
    0xFFC2185B, 0xFFAD1457, 0xFF880E4F, 0xFFFF80AB, 0xFFFF4081, 0xFFF50057, 0xFFC51162,
    // Purple
    0xFFF3E5F5, 0xFFE1BEE7, 0xFFCE93D8, 0xFFBA68C8, 0xFFAB47BC, 0xFF9C27B0, 0xFF8E24AA,
    0xFF7B1FA2, 0xFF6A1B9A, 0xFF4A148C, 0xFFEA80FC, 0xFFE040FB, 0xFFD500F9, 0xFFAA00FF,
    // DeepPurple
    0xFFEDE7F6, 0xFFD1C4E9, 0xFFB39DDB, 0xFF9575CD, 0xFF7E57C2, 0xFF673AB7, 0xFF5E35B1,
    0xFF512DA8, 0xFF4527A0, 0xFF311B92, 0xFFB388FF, 0xFF7C4DFF, 0xFF651FFF, 0xFF6200EA,
    // Indigo
    0xFFE8EAF6, 0xFFC5CAE9, 0xFF9FA8DA, 0xFF7986CB, 0xFF5C6BC0, 0xFF3F51B5, 0xFF3949AB,
    0xFF303F9F, 0xFF283593, 0xFF1A237E, 0xFF8C9EFF, 0xFF536DFE, 0xFF3D5AFE, 0xFF304FFE,
    // Blue
    0xFFE3F2FD, 0xFFBBDEFB, 0xFF90CAF9, 0xFF64B5F6, 0xFF42A5F5, 0xFF2196F3, 0xFF1E88E5,
    0xFF1976D2, 0xFF1565C0, 0xFF0D47A1, 0xFF82B1FF, 0xFF448AFF, 0xFF2979FF, 0xFF2962FF,
    // LightBlue
    0xFFE1F5FE, 0xFFB3E5FC, 0xFF81D4FA, 0xFF4FC3F7, 0xFF29B6F6, 0xFF03A9F4, 0xFF039BE5,
    0xFF0288D1, 0xFF0277BD, 0xFF01579B, 0xFF80D8FF, 0xFF40C4FF, 0xFF00B0FF, 0xFF0091EA,
    // Cyan
    0xFFE0F7FA, 0xFFB2EBF2, 0xFF80DEEA, 0xFF4DD0E1, 0xFF26C6DA, 0xFF00BCD4, 0xFF00ACC1,
    0xFF0097A7, 0xFF00838F, 0xFF006064, 0xFF84FFFF, 0xFF18FFFF, 0xFF00E5FF, 0xFF00B8D4,
    // Teal
    0xFFE0F2F1, 0xFFB2DFDB, 0xFF80CBC4, 0xFF4DB6AC, 0xFF26A69A, 0xFF009688, 0xFF00897B,
    0xFF00796B, 0xFF00695C, 0xFF004D40, 0xFFA7FFEB, 0xFF64FFDA, 0xFF1DE9B6, 0xFF00BFA5,
    // Green
    0xFFE8F5E9, 0xFFC8E6C9, 0xFFA5D6A7, 0xFF81C784, 0xFF66BB6A, 0xFF4CAF50, 0xFF43A047,
    0xFF388E3C, 0xFF2E7D32, 0xFF1B5E20, 0xFFB9F6CA, 0xFF69F0AE, 0xFF00E676, 0xFF00C853,
    // LightGreen
    0xFFF1F8E9, 0xFFDCEDC8, 0xFFC5E1A5, 0xFFAED581, 0xFF9CCC65, 0xFF8BC34A, 0xFF7CB342,
    0xFF689F38, 0xFF558B2F, 0xFF33691E, 0xFFCCFF90, 0xFFB2FF59, 0xFF76FF03, 0xFF64DD17,
    // Lime
    0xFFF9FBE7, 0xFFF0F4C3, 0xFFE6EE9C, 0xFFDCE775, 0xFFD4E157, 0xFFCDDC39, 0xFFC0CA33,
    0xFFAFB42B, 0xFF9E9D24, 0xFF827717, 0xFFF4FF81, 0xFFEEFF41, 0xFFC6FF00, 0xFFAEEA00,
    // Yellow
    0xFFFFFDE7, 0xFFFFF9C4, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEE58, 0xFFFFEB3B, 0xFFFDD835,
    0xFFFBC02D, 0xFFF9A825, 0xFFF57F17, 0xFFFFFF8D, 0xFFFFFF00, 0xFFFFEA00, 0xFFFFD600,
    // Amber
    0xFFFFF8E1, 0xFFFFECB3, 0xFFFFE082, 0xFFFFD54F, 0xFFFFCA28, 0xFFFFC107, 0xFFFFB300,
    0xFFFFA000, 0xFFFF8F00, 0xFFFF6F00, 0xFFFFE57F, 0xFFFFD740, 0xFFFFC400, 0xFFFFAB00,
    // Orange
    0xFFFFF3E0, 0xFFFFE0B2, 0xFFFFCC80, 0xFFFFB74D, 0xFFFFA726, 0xFFFF9800, 0xFFFB8C00,
    0xFFF57C00, 0xFFEF6C00, 0xFFE65100, 0xFFFFD180, 0xFFFFAB40, 0xFFFF9100, 0xFFFF6D00,
    // DeepOrange
    0xFFFBE9E7, 0xFFFFCCBC, 0xFFFFAB91, 0xFFFF8A65, 0xFFFF7043, 0xFFFF5722, 0xFFF4511E,
    0xFFE64A19, 0xFFD84315, 0xFFBF360C, 0xFFFF9E80, 0xFFFF6E40, 0xFFFF3D00, 0xFFDD2C00,
    // Brown
    0xFFEFEBE9, 0xFFD7CCC8, 0xFFBCAAA4, 0xFFA1887F, 0xFF8D6E63, 0xFF795548, 0xFF6D4C41,
    0xFF5D4037, 0xFF4E342E, 0xFF3E2723, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
    // Grey
    0xFFFAFAFA, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF757575,
    0xFF616161, 0xFF424242, 0xFF212121, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
    // BlueGrey
    0xFFECEFF1, 0xFFCFD8DC, 0xFFB0BEC5, 0xFF90A4AE, 0xFF78909C, 0xFF607D8B, 0xFF546E7A,
    0xFF455A64, 0xFF37474F, 0xFF263238, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
};

// The palette's colours, made once when the module is loaded: a read copies one
// instead of converting its value again.
struct PaletteColors {
    // The struct around the array lets the initialiser below return it by value, which a bare
    // array does not allow.
    ZColor colors[kColorCount * kShadeCount];
};
const PaletteColors kPaletteColors = [] {
    PaletteColors p;
    // The alpha byte is forced to FF, so a palette colour is opaque whatever its table entry holds
    // there.
    for (int i = 0; i < kColorCount * kShadeCount; ++i)
        p.colors[i] = ZColor::fromRgba(kPalette[i] | 0xFF000000u);
    return p;
}();

// Palette lookup; an index or shade out of range gives the invalid colour.
ZColor paletteColor(long long index, int shade)
{
    // The index is a long long so that an unsigned 32-bit slot value arrives unchanged: a colour
    // such as 0xFFFAFAFA passed by mistake is tested as the large number it is and fails the upper
    // bound.
    if (index < 0 || index >= kColorCount || shade < 0 || shade >= kShadeCount)
        return ZColor();
    return kPaletteColors.colors[index * kShadeCount + shade];
}

// A fixed colour of the style, made once when the module is loaded.
template <ZRgb Argb>
const ZColor kFixed = ZColor::fromRgba(Argb);

ZColor rgb(ZRgb argb)
{
    return ZColor::fromRgba(argb);
}

// Moves a colour's HSL lightness by `delta` (clamped to 0..1), keeping hue,
// saturation, alpha and the representation the colour was given in.
ZColor shiftLightness(const ZColor &color, double delta)
{
    // An invalid colour goes back as it came, so the result of a failed palette lookup stays
    // recognisably invalid through later shade steps.
    if (!color.isValid())
        return color;
    // Representation and alpha are taken from the original before the conversion to HSL; both are
    // needed to rebuild the colour in its old form at the end.
    const ZColor::Spec spec = color.spec();
    const float alpha = color.alphaF();
    ZColor hsl = color.toHsl();
    float h = 0, s = 0, l = 0;
    hsl.getHslF(&h, &s, &l);
    const double moved = static_cast<double>(l) + delta;
    // The sum can leave the range in both directions. A lightness of 0.7 moved by 0.52 gives 1.22
    // and becomes 1.0, which is white; 0.3 moved by -0.5 gives -0.2 and becomes 0, which is black.
    const float lightness = moved > 1.0 ? 1.0f : (moved > 0.0 ? static_cast<float>(moved) : 0.0f);
    hsl.setHslF(h, s, lightness, alpha);
    return hsl.convertTo(spec);
}

ZColor lighterShade(const ZColor &color, double amount)
{
    return shiftLightness(color, amount);
}

ZColor darkerShade(const ZColor &color, double amount)
{
    return shiftLightness(color, -amount);
}

// Shade steps by theme: positive lightens, negative darkens, zero keeps the colour.
constexpr double kLightShadeSteps[kShadeCount] = {0.52, 0.37, 0.26, 0.12, 0.06, 0,    -0.06,
                                                  -0.12, -0.18, -0.24, 0.54, 0.37, 0.06, -0.12};
// The zero stands at Shade200 here and at Shade500 in the light table: that is the shade a free
// colour is taken to be in each theme. In the dark theme, asking for Shade500 of a free colour
// therefore darkens it by 0.26.
constexpr double kDarkShadeSteps[kShadeCount] = {0.26,  0.11,  0,    -0.14, -0.20, -0.26, -0.32,
                                                 -0.38, -0.44, -0.50, 0.28,  0.11,  -0.20, -0.38};

// ---------------------------------------------------------------------------
// Process-wide defaults.

struct Globals {
    // These built-in values stay in force where the configuration gives nothing usable. The theme
    // kept here is a resolved one, Light or Dark; System is turned into one of the two before it
    // is stored.
    int theme = ZVireoVerdantStyle::Light;
    int variant = ZVireoVerdantStyle::Normal;
    // The fields are value, custom and present, in the order of SlotKind. Primary and accent hold
    // palette indexes. Foreground and background are not present, so their getters use the theme's
    // own colours and do not show the numbers written here, though these still take part when
    // slots are compared.
    ZVireoVerdantStyle::ColorSlot slots[4] = {
        {ZVireoVerdantStyle::Indigo, false, true},
        {ZVireoVerdantStyle::Pink, false, true},
        {0xDD000000u, true, false},
        {0xFFFAFAFAu, true, false},
    };
};

Globals &globals()
{
    // Constructed on first use, so the defaults are ready for whichever code asks first, even
    // during static initialisation.
    static Globals g;
    return g;
}

bool isDense()
{
    return globals().variant == ZVireoVerdantStyle::Dense;
}

int metric(int normal, int dense)
{
    // The variant is process-wide, so a metric has the same value for all style objects, whatever
    // their theme or place in the tree.
    return isDense() ? dense : normal;
}

// ---------------------------------------------------------------------------
// Meta-object tables.

enum LocalSignal : int {
    // The numbers are the signals' local method indexes. The start of kMethods and
    // kSignalFunctions must follow the same order, and kProperties names its notify signals by
    // them. A new signal goes before SignalCount and shifts the indexes of the invokables that
    // come after the signals.
    ThemeChanged,
    PrimaryChanged,
    AccentChanged,
    ForegroundChanged,
    BackgroundChanged,
    ElevationChanged,
    ThemeOrAccentChanged,
    PrimaryHighlightedTextColorChanged,
    DialogColorChanged,
    TooltipColorChanged,
    ToolBarColorChanged,
    ToolTextColorChanged,
    RoundedScaleChanged,
    ContainerStyleChanged,
    SignalCount,
};

const ZClassInfoData kClassInfo[] = {
    {"ZML.Element", "Verdant"},       {"ZML.Attached", "ZVireoVerdantStyle"},
    {"ZML.Creatable", "false"},       {"ZML.UncreatableReason", ""},
    {"ZML.AddedInVersion", "512"},
};

// Keys and values are parallel arrays: entry i of one belongs to entry i of the other. The entry
// counts are written by hand in kEnums, so a new key needs a change in all three places.
const char *const kThemeKeys[] = {"Light", "Dark", "System"};
const int kThemeValues[] = {0, 1, 2};
const char *const kVariantKeys[] = {"Normal", "Dense"};
const int kVariantValues[] = {0, 1};
const char *const kColorKeys[] = {"Red",   "Pink",       "Purple", "DeepPurple", "Indigo", "Blue",  "LightBlue",
                                  "Cyan",  "Teal",       "Green",  "LightGreen", "Lime",   "Yellow", "Amber",
                                  "Orange", "DeepOrange", "Brown", "Grey",       "BlueGrey"};
const int kColorValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const char *const kShadeKeys[] = {"Shade50",  "Shade100", "Shade200",  "Shade300",  "Shade400",
                                  "Shade500", "Shade600", "Shade700",  "Shade800",  "Shade900",
                                  "ShadeA100", "ShadeA200", "ShadeA400", "ShadeA700"};
const int kShadeValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const char *const kRoundedScaleKeys[] = {"NotRounded",  "ExtraSmallScale", "SmallScale", "MediumScale",
                                         "LargeScale", "ExtraLargeScale", "FullScale"};
// Unlike in the other enumerations, a value here is not the position of its key but the radius
// itself, so LargeScale reads as 16. The setter accepts numbers between these as well.
const int kRoundedScaleValues[] = {0, 4, 8, 12, 16, 28, 255};
const char *const kContainerStyleKeys[] = {"Filled", "Outlined"};
const int kContainerStyleValues[] = {0, 1};

// Indexes into kEnums, used by localEnum(), so the two orders must agree. A mismatch would still
// compile and look up keys in the wrong enumeration.
enum LocalEnum { ThemeEnum, VariantEnum, ColorEnum, ShadeEnum, RoundedScaleEnum, ContainerStyleEnum };

const ZMetaEnumData kEnums[] = {
    {"Theme", 0, 3, kThemeKeys, kThemeValues},
    {"Variant", 0, 2, kVariantKeys, kVariantValues},
    {"Color", 0, 19, kColorKeys, kColorValues},
    {"Shade", 0, 14, kShadeKeys, kShadeValues},
    {"RoundedScale", ZEnumFlags::Scoped, 7, kRoundedScaleKeys, kRoundedScaleValues},
    {"ContainerStyle", ZEnumFlags::Scoped, 2, kContainerStyleKeys, kContainerStyleValues},
};

constexpr unsigned kConst = ZMethodAttributes::Const;

// Signals come first, so a local index below SignalCount is a signal. The invokables follow at 14
// to 19, numbers which the meta-call repeats as literal case labels. The one-argument color() has
// an entry of its own, marked as a clone of the two-argument form.
const ZMetaMethodData kMethods[] = {
    {"themeChanged()", "", "void", ZMethodKind::Signal},
    {"primaryChanged()", "", "void", ZMethodKind::Signal},
    {"accentChanged()", "", "void", ZMethodKind::Signal},
    {"foregroundChanged()", "", "void", ZMethodKind::Signal},
    {"backgroundChanged()", "", "void", ZMethodKind::Signal},
    {"elevationChanged()", "", "void", ZMethodKind::Signal},
    {"themeOrAccentChanged()", "", "void", ZMethodKind::Signal},
    {"primaryHighlightedTextColorChanged()", "", "void", ZMethodKind::Signal},
    {"dialogColorChanged()", "", "void", ZMethodKind::Signal},
    {"tooltipColorChanged()", "", "void", ZMethodKind::Signal},
    {"toolBarColorChanged()", "", "void", ZMethodKind::Signal},
    {"toolTextColorChanged()", "", "void", ZMethodKind::Signal},
    {"roundedScaleChanged()", "", "void", ZMethodKind::Signal},
    {"containerStyleChanged()", "", "void", ZMethodKind::Signal},
    {"buttonColor(Theme,ZVariant,ZVariant,bool,bool,bool,bool)", "theme,background,accent,enabled,flat,highlighted,checked",
     "ZColor", ZMethodKind::Method, kConst},
    {"color(Color,Shade)", "color,shade", "ZColor", ZMethodKind::Method, kConst},
    {"color(Color)", "color", "ZColor", ZMethodKind::Method, kConst | ZMethodAttributes::Cloned},
    {"shade(ZColor,Shade)", "color,shade", "ZColor", ZMethodKind::Method, kConst},
    {"buttonLeftPadding(bool,bool)", "flat,hasIcon", "int", ZMethodKind::Method, kConst},
    {"buttonRightPadding(bool,bool,bool)", "flat,hasIcon,hasText", "int", ZMethodKind::Method, kConst},
};
constexpr int kMethodCount = sizeof kMethods / sizeof kMethods[0];
// Adding or removing a method breaks the build here. The literal case labels in the meta-call then
// have to be brought into line with the table before this number is changed.
static_assert(kMethodCount == 20);

constexpr unsigned kRead = ZPropertyFlags::Readable | ZPropertyFlags::Final | ZPropertyFlags::Designable |
                           ZPropertyFlags::Scriptable | ZPropertyFlags::Stored;
constexpr unsigned kReadWrite = kRead | ZPropertyFlags::Writable | ZPropertyFlags::Resettable;
// Properties with these flags have -1 as their notify signal in the table below, so a binding that
// reads one gets no signal to read it again.
constexpr unsigned kConstant = kRead | ZPropertyFlags::Constant;
// Major version times 256 plus minor, so 2.15 becomes 527. It is attached to sliderDisabledColor;
// the other properties have revision 0.
constexpr int kSliderDisabledColorRevision = 2 * 256 + 15;

// The properties' read accessors, which a read calls directly (a binding's compiled
// read, a property's read) with no dispatch through the meta-call; the meta-call
// serves its reads from them as well, so both give the same value.
using S = ZVireoVerdantStyle;

// One plain function is generated per getter, so its address can stand in the property table.
// Spelling out the member pointer's type picks the overload without arguments where a getter also
// has one that takes a shade. The cast inside is unchecked: the object must be a style object.
template <ZColor (S::*Read)() const>
ZVariant colorRead(const ZObject *o)
{
    return ZVariant((static_cast<const S *>(o)->*Read)());
}

// An integer or an enumeration, as its int.
template <auto Read>
ZVariant intRead(const ZObject *o)
{
    // The template takes getters of any return type, so one reader serves plain integers and the
    // different enumerations; the cast brings them all to int.
    return ZVariant(static_cast<int>((static_cast<const S *>(o)->*Read)()));
}

// An entry gives name, type, flags, notify signal, revision and reader. The eight writable
// properties come first, and the write and reset switches use their positions 0 to 7 as literal
// labels, so new read-only entries belong after them. The four colour slots are declared as
// variants because a write may be an index, a name or a colour text, yet they read as the
// effective colour.
const ZMetaPropertyData kProperties[] = {
    {"theme", "Theme", kReadWrite, ThemeChanged, 0, intRead<&S::theme>},
    {"primary", "ZVariant", kReadWrite, PrimaryChanged, 0, colorRead<&S::primaryColor>},
    {"accent", "ZVariant", kReadWrite, AccentChanged, 0, colorRead<&S::accentColor>},
    {"foreground", "ZVariant", kReadWrite, ForegroundChanged, 0, colorRead<&S::foregroundColor>},
    {"background", "ZVariant", kReadWrite, BackgroundChanged, 0, colorRead<&S::backgroundColor>},
    {"elevation", "int", kReadWrite, ElevationChanged, 0, intRead<&S::elevation>},
    {"roundedScale", "RoundedScale", kReadWrite, RoundedScaleChanged, 0, intRead<&S::roundedScale>},
    {"containerStyle", "ContainerStyle", kReadWrite, ContainerStyleChanged, 0, intRead<&S::containerStyle>},
    {"primaryColor", "ZColor", kRead, PrimaryChanged, 0, colorRead<&S::primaryColor>},
    {"accentColor", "ZColor", kRead, AccentChanged, 0, colorRead<&S::accentColor>},
    {"backgroundColor", "ZColor", kRead, BackgroundChanged, 0, colorRead<&S::backgroundColor>},
    {"primaryTextColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::primaryTextColor>},
    {"primaryHighlightedTextColor", "ZColor", kRead, PrimaryHighlightedTextColorChanged, 0,
      colorRead<&S::primaryHighlightedTextColor>},
    {"secondaryTextColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::secondaryTextColor>},
    {"hintTextColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::hintTextColor>},
    {"textSelectionColor", "ZColor", kRead, ThemeOrAccentChanged, 0, colorRead<&S::textSelectionColor>},
    {"dropShadowColor", "ZColor", kConstant, -1, 0, colorRead<&S::dropShadowColor>},
    {"dividerColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::dividerColor>},
    {"iconColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::iconColor>},
    {"iconDisabledColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::iconDisabledColor>},
    {"frameColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::frameColor>},
    {"rippleColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::rippleColor>},
    {"highlightedRippleColor", "ZColor", kRead, ThemeOrAccentChanged, 0, colorRead<&S::highlightedRippleColor>},
    {"switchUncheckedTrackColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::switchUncheckedTrackColor>},
    {"switchCheckedTrackColor", "ZColor", kRead, ThemeOrAccentChanged, 0, colorRead<&S::switchCheckedTrackColor>},
    {"switchUncheckedHandleColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::switchUncheckedHandleColor>},
    {"switchUncheckedHoveredHandleColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchUncheckedHoveredHandleColor>},
    {"switchDisabledUncheckedTrackColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledUncheckedTrackColor>},
    {"switchDisabledCheckedTrackColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledCheckedTrackColor>},
    {"switchDisabledUncheckedTrackBorderColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledUncheckedTrackBorderColor>},
    {"switchCheckedHandleColor", "ZColor", kRead, ThemeOrAccentChanged, 0, colorRead<&S::switchCheckedHandleColor>},
    {"switchDisabledUncheckedHandleColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledUncheckedHandleColor>},
    {"switchDisabledCheckedHandleColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledCheckedHandleColor>},
    {"switchDisabledCheckedIconColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledCheckedIconColor>},
    {"switchDisabledUncheckedIconColor", "ZColor", kRead, ThemeChanged, 0,
      colorRead<&S::switchDisabledUncheckedIconColor>},
    {"scrollBarColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::scrollBarColor>},
    {"scrollBarHoveredColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::scrollBarHoveredColor>},
    {"scrollBarPressedColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::scrollBarPressedColor>},
    {"dialogColor", "ZColor", kRead, DialogColorChanged, 0, colorRead<&S::dialogColor>},
    {"backgroundDimColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::backgroundDimColor>},
    {"listHighlightColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::listHighlightColor>},
    {"tooltipColor", "ZColor", kRead, TooltipColorChanged, 0, colorRead<&S::tooltipColor>},
    {"toolBarColor", "ZColor", kRead, ToolBarColorChanged, 0, colorRead<&S::toolBarColor>},
    {"toolTextColor", "ZColor", kRead, ToolTextColorChanged, 0, colorRead<&S::toolTextColor>},
    {"spinBoxDisabledIconColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::spinBoxDisabledIconColor>},
    {"sliderDisabledColor", "ZColor", kRead, ThemeChanged, kSliderDisabledColorRevision,
      colorRead<&S::sliderDisabledColor>},
    {"textFieldFilledContainerColor", "ZColor", kRead, ThemeChanged, 0, colorRead<&S::textFieldFilledContainerColor>},
    {"touchTarget", "int", kConstant, -1, 0, intRead<&S::touchTarget>},
    {"buttonVerticalPadding", "int", kConstant, -1, 0, intRead<&S::buttonVerticalPadding>},
    {"buttonHeight", "int", kConstant, -1, 0, intRead<&S::buttonHeight>},
    {"delegateHeight", "int", kConstant, -1, 0, intRead<&S::delegateHeight>},
    {"dialogButtonBoxHeight", "int", kConstant, -1, 0, intRead<&S::dialogButtonBoxHeight>},
    {"dialogTitleFontPixelSize", "int", kConstant, -1, 0, intRead<&S::dialogTitleFontPixelSize>},
    {"dialogRoundedScale", "RoundedScale", kConstant, -1, 0, intRead<&S::dialogRoundedScale>},
    {"frameVerticalPadding", "int", kConstant, -1, 0, intRead<&S::frameVerticalPadding>},
    {"menuItemHeight", "int", kConstant, -1, 0, intRead<&S::menuItemHeight>},
    {"menuItemVerticalPadding", "int", kConstant, -1, 0, intRead<&S::menuItemVerticalPadding>},
    {"switchIndicatorWidth", "int", kConstant, -1, 0, intRead<&S::switchIndicatorWidth>},
    {"switchIndicatorHeight", "int", kConstant, -1, 0, intRead<&S::switchIndicatorHeight>},
    {"switchNormalHandleHeight", "int", kConstant, -1, 0, intRead<&S::switchNormalHandleHeight>},
    {"switchCheckedHandleHeight", "int", kConstant, -1, 0, intRead<&S::switchCheckedHandleHeight>},
    {"switchLargestHandleHeight", "int", kConstant, -1, 0, intRead<&S::switchLargestHandleHeight>},
    {"switchDelegateVerticalPadding", "int", kConstant, -1, 0, intRead<&S::switchDelegateVerticalPadding>},
    {"textFieldHeight", "int", kConstant, -1, 0, intRead<&S::textFieldHeight>},
    {"textFieldHorizontalPadding", "int", kConstant, -1, 0, intRead<&S::textFieldHorizontalPadding>},
    {"textFieldVerticalPadding", "int", kConstant, -1, 0, intRead<&S::textFieldVerticalPadding>},
    {"tooltipHeight", "int", kConstant, -1, 0, intRead<&S::tooltipHeight>},
};
constexpr int kPropertyCount = sizeof kProperties / sizeof kProperties[0];
// Guards the table size in the same way as the method count does. Positions matter more than the
// number: a swap among the first eight entries passes this test but sends writes to the wrong
// setter.
static_assert(kPropertyCount == 67);

// Entry i is the member function of signal i. A lookup by function pointer returns the position
// found here, so an entry out of order would yield the index of a different signal.
const ZVireoVerdantStyle::SignalFunction kSignalFunctions[SignalCount] = {
    &ZVireoVerdantStyle::themeChanged,
    &ZVireoVerdantStyle::primaryChanged,
    &ZVireoVerdantStyle::accentChanged,
    &ZVireoVerdantStyle::foregroundChanged,
    &ZVireoVerdantStyle::backgroundChanged,
    &ZVireoVerdantStyle::elevationChanged,
    &ZVireoVerdantStyle::themeOrAccentChanged,
    &ZVireoVerdantStyle::primaryHighlightedTextColorChanged,
    &ZVireoVerdantStyle::dialogColorChanged,
    &ZVireoVerdantStyle::tooltipColorChanged,
    &ZVireoVerdantStyle::toolBarColorChanged,
    &ZVireoVerdantStyle::toolTextColorChanged,
    &ZVireoVerdantStyle::roundedScaleChanged,
    &ZVireoVerdantStyle::containerStyleChanged,
};

// Signal groups, emitted together for one change, in this order. A group is a
// type: its emission is unrolled, each step a test of the signal's list and the
// object's liveness, with no table to walk.
template <int... Signals>
struct SignalGroup {};
using ThemeGroup = SignalGroup<ThemeChanged, ThemeOrAccentChanged, PrimaryHighlightedTextColorChanged,
                               DialogColorChanged, TooltipColorChanged, ToolBarColorChanged, ToolTextColorChanged>;
using PrimaryGroup = SignalGroup<PrimaryChanged, ToolBarColorChanged, ToolTextColorChanged>;
using AccentGroup = SignalGroup<AccentChanged, ThemeOrAccentChanged>;
using ForegroundGroup = SignalGroup<ForegroundChanged, PrimaryHighlightedTextColorChanged>;
using BackgroundGroup = SignalGroup<BackgroundChanged, DialogColorChanged, TooltipColorChanged, ToolBarColorChanged>;

// The signals of groups, by absolute index.
template <int... Signals>
void addSignals(ZObject::SignalSet &set, SignalGroup<Signals...>)
{
    (set.add(ZVireoVerdantStyle::staticMetaObject.methodOffset() + Signals), ...);
}
// The arguments are empty objects that carry their signal lists in their types. Groups may
// overlap: the theme and background groups both contain ToolBarColorChanged, which is then added
// to the same set twice.
template <class... Groups>
ZObject::SignalSet signalSet(Groups... groups)
{
    ZObject::SignalSet set;
    (addSignals(set, groups), ...);
    return set;
}

// Changes of the attached tree of style objects so far: destructions and
// re-links. A pass-down compares it before and after each step; while it is
// unchanged, every child in its snapshot is still there and still its child.
// Style objects live on the engine's thread only.
std::uint64_t g_treeChanges = 0;

ZMetaEnum localEnum(LocalEnum which)
{
    return ZMetaEnum(&ZVireoVerdantStyle::staticMetaObject, &kEnums[which]);
}

// Registered on the first call and kept. signalIndex() tags its payload with this id and the
// meta-call compares against it, so both must go through this function.
int signalFunctionTypeId()
{
    static const int id = ZMetaType::registerType("ZVireoVerdantStyle::SignalFunction");
    return id;
}

// Indexed by SlotKind, for the warnings about configured colours.
const char *const kSlotNames[4] = {"primary", "accent", "foreground", "background"};

std::string unknownValue(const char *name, const std::string &value)
{
    return std::string("unknown Verdant.") + name + " value: " + zQuotedExcerpt(value);
}

}  // namespace

// Indexes in these tables are local to this class, and activate() and the meta-call are given
// local numbers. addSignals() adds methodOffset() because a signal set holds absolute ones.
const ZMetaObject ZVireoVerdantStyle::staticMetaObject = {
    "ZVireoVerdantStyle",
    &ZVireoAttachedPropertyPropagator::staticMetaObject,
    kClassInfo,
    static_cast<int>(sizeof kClassInfo / sizeof kClassInfo[0]),
    kEnums,
    static_cast<int>(sizeof kEnums / sizeof kEnums[0]),
    kMethods,
    kMethodCount,
    kProperties,
    kPropertyCount,
    &ZVireoVerdantStyle::zu_static_metacall,
};
Z_OBJECT_IMPL(ZVireoVerdantStyle, ZVireoAttachedPropertyPropagator)

// Frames of the objects that are passing a value down or emitting, innermost
// first. A style object's destructor marks its frames dead, so each step after a
// change handler knows whether the object is still there.
struct ZVireoVerdantStyle::WalkFrame {
    // The frames form one list through objects on the stack. Each puts itself in front and its
    // destructor restores the one behind it, which is right only when frames end in the reverse
    // order of their creation, as block scope ensures. A copy would upset that order, so copying
    // is disabled.
    explicit WalkFrame(const ZVireoVerdantStyle *s) : style(s), outer(innermost) { innermost = this; }
    ~WalkFrame() { innermost = outer; }
    WalkFrame(const WalkFrame &) = delete;
    WalkFrame &operator=(const WalkFrame &) = delete;

    const ZVireoVerdantStyle *style;
    // The flag lives in the frame and not in the style object, so it can still be read after the
    // object's memory is gone.
    bool alive = true;
    WalkFrame *outer;
    static WalkFrame *innermost;
};
ZVireoVerdantStyle::WalkFrame *ZVireoVerdantStyle::WalkFrame::innermost = nullptr;

// ---------------------------------------------------------------------------
// Construction and the attached tree.

ZVireoVerdantStyle::ZVireoVerdantStyle(ZObject *attachee) : ZVireoAttachedPropertyPropagator(attachee)
{
    // The defaults are copied, so a later change of the globals does not reach existing objects.
    // They are in place before initialize() runs, so whatever that call sets off starts from
    // complete values.
    const Globals &g = globals();
    m_theme = g.theme;
    for (int i = 0; i < 4; ++i)
        m_slots[i] = g.slots[i];
    initialize();
}

ZVireoVerdantStyle::~ZVireoVerdantStyle()
{
    // Raising the count makes walks under way check their snapshots before they touch another
    // child. The whole frame list is searched because one object can have several frames, when a
    // handler of its signals causes a further change on it.
    ++g_treeChanges;
    for (WalkFrame *f = WalkFrame::innermost; f; f = f->outer)
        if (f->style == this)
            f->alive = false;
}

ZObject *ZVireoVerdantStyle::attachedProperties(ZObject *attachee)
{
    return new ZVireoVerdantStyle(attachee);
}

ZVireoVerdantStyle *ZVireoVerdantStyle::attachedStyle(ZObject *attachee, bool create)
{
    return zobject_cast<ZVireoVerdantStyle>(
        ZObject::attachedObject(attachee, &staticMetaObject, &ZVireoVerdantStyle::attachedProperties, create));
}

// Null when there is no attached parent or the parent is not a Verdant style. The reset methods
// then fall back to the process-wide defaults.
ZVireoVerdantStyle *ZVireoVerdantStyle::parentStyle() const
{
    return zobject_cast<ZVireoVerdantStyle>(static_cast<ZObject *>(attachedParent()));
}

// Takes over the new parent's values one at a time, the four colours first and the theme last.
// Each step skips a value that is explicit here or equal already, and passes a changed one on to
// this object's own children before the next step starts.
void ZVireoVerdantStyle::attachedParentChange(ZVireoAttachedPropertyPropagator *newParent,
                                              ZVireoAttachedPropertyPropagator *)
{
    // Counted before the early return, so unlinking is noticed too: a walk over the former
    // parent's children must drop this object even though none of its values change.
    ++g_treeChanges;
    // Unlinked (or linked under something that is not a style): keep every value.
    ZVireoVerdantStyle *parent = zobject_cast<ZVireoVerdantStyle>(static_cast<ZObject *>(newParent));
    if (!parent)
        return;
    // Change handlers run between the steps and may destroy either object.
    const WalkFrame self(this), parentFrame(parent);
    auto bothAlive = [&] { return self.alive && parentFrame.alive; };
    // Each step reads the parent's value at that moment, so a change that a handler makes to the
    // parent between two steps is the one that gets inherited.
    inheritPrimary(parent->m_slots[PrimarySlot]);
    if (!bothAlive())
        return;
    inheritAccent(parent->m_slots[AccentSlot]);
    if (!bothAlive())
        return;
    inheritForeground(parent->m_slots[ForegroundSlot]);
    if (!bothAlive())
        return;
    inheritBackground(parent->m_slots[BackgroundSlot]);
    if (!bothAlive())
        return;
    // Nothing after this call touches either object, so it needs no liveness test behind it.
    inheritTheme(parent->m_theme);
}

// ---------------------------------------------------------------------------
// Inheritance and passing down.

template <ZVireoVerdantStyle::SlotKind K>
void ZVireoVerdantStyle::inheritSlot(const ColorSlot &slot)
{
    // An explicit value shields the whole subtree: the offer ends here, and the children keep
    // following what this object stores. An equal value ends it as well, so that part of the tree
    // is not walked and no signal is sent.
    if (m_explicit[K] || m_slots[K] == slot)
        return;
    applySlot<K>(slot);
}

void ZVireoVerdantStyle::inheritTheme(int theme)
{
    // Both sides hold a resolved theme, Light or Dark, so a plain comparison is enough.
    if (m_explicitTheme || m_theme == theme)
        return;
    applyTheme(theme);
}

template <ZVireoVerdantStyle::SlotKind K>
void ZVireoVerdantStyle::applySlot(const ColorSlot &slot)
{
    // Stored before anything else, so the children are offered the new value and handlers read it.
    // The parameter is not used after this line; it may refer to a slot inside a parent object
    // that a handler destroys.
    m_slots[K] = slot;
    // Nothing below to pass the value to and no one listening: no signal has an
    // effect and no handler runs.
    if (!hasAttachedChildren() && !hasAnyConnections())
        return;
    WalkFrame self(this);
    // The children come before this object's own signals, so by the time its handlers run the
    // subtree has already been offered the new value. Handlers of the children may destroy this
    // object, hence the test before its own group is emitted.
    propagateSlot<K>(self);
    if (self.alive)
        emitSlotGroup<K>(self);
}

// Writes and resets know the slot only at run time; this switch turns it into the template
// argument that selects the matching signal group.
void ZVireoVerdantStyle::applySlot(SlotKind kind, const ColorSlot &slot)
{
    switch (kind) {
    case PrimarySlot: applySlot<PrimarySlot>(slot); break;
    case AccentSlot: applySlot<AccentSlot>(slot); break;
    case ForegroundSlot: applySlot<ForegroundSlot>(slot); break;
    case BackgroundSlot: applySlot<BackgroundSlot>(slot); break;
    }
}

void ZVireoVerdantStyle::applyTheme(int theme)
{
    // Follows the order of applySlot(): store, pass down, then emit. The theme must already be
    // resolved, since the colour getters treat whatever is not Light as dark.
    m_theme = theme;
    if (!hasAttachedChildren() && !hasAnyConnections())
        return;
    WalkFrame self(this);
    propagateTheme(self);
    if (self.alive)
        themeChangeSequence(self);
}

// Walks a snapshot of the attached children: a change handler may create,
// destroy or move style objects while the walk runs. Children created meanwhile
// are not visited (they took this object's current values when they were
// linked); after any change of the tree, only the children still linked here are
// visited; the walk ends when this object itself is destroyed. The base links
// only objects of one class under each other, so every attached child of a style
// object is a style object.
template <bool FarAhead, class Offer>
void ZVireoVerdantStyle::forEachChild(const WalkFrame &self, const ZObject::SignalSet *emits, Offer offer)
{
    // Most style objects are leaves: that is settled here, inline, before the
    // walk with its bookkeeping.
    if (!hasAttachedChildren())
        return;
    // Only the theme pass sets FarAhead, and it must then give a signal set, because the walk
    // dereferences the pointer in that case. Slot passes give null.
    walkChildren<FarAhead>(self, emits, offer);
}

namespace {
// The snapshots of the walks under way, one after the other: a walk's entries
// stay at their indices until it ends (nested walks add theirs after them and
// take them off again), so no walk allocates a list of its own. Entries are read
// by index, as the vector may move when it grows.
std::vector<ZVireoAttachedPropertyPropagator *> &walkSnapshots()
{
    static std::vector<ZVireoAttachedPropertyPropagator *> v;
    return v;
}

// A theme pass asks for memory further ahead than the next child's object (see
// walkChildren): its children mostly run bindings on what it emits, which takes a
// while each. The objects kObjectsAhead children after child i are asked for, and for
// each of the kSteps nearer ones one step further along what the emissions of `emits`
// will read (its connection lists, then their receivers), on memory asked for one
// child before. Every child from i on is still there.
[[gnu::noinline]] void prefetchFarAhead(const std::vector<ZVireoAttachedPropertyPropagator *> &children,
                                        std::size_t i, std::size_t begin, std::size_t end,
                                        const ZObject::SignalSet &emits)
{
    constexpr std::size_t kSteps = ZObject::kPrefetchSteps;
    constexpr std::size_t kObjectsAhead = kSteps + 1;
    // The first child fills the window by asking for the objects 1 to kObjectsAhead places after
    // it; each later child asks only for the one that newly enters it. If there were three steps,
    // child 0 would ask for children 1 to 4, child 1 for child 5 and child 2 for child 6.
    for (std::size_t ahead = (i == begin ? 1 : kObjectsAhead); ahead <= kObjectsAhead; ++ahead)
        if (i + ahead < end && children[i + ahead]) {
            const char *next = reinterpret_cast<const char *>(children[i + ahead]);
            // Asks for the object's memory in strides of 64 bytes. A prefetch is a hint that
            // changes no state, so it affects speed and not the result.
            for (std::size_t line = 0; line < sizeof(ZVireoVerdantStyle); line += 64)
                __builtin_prefetch(next + line);
        }
    // Step 0 goes to the child kSteps places ahead and the last step to the very next one. With
    // three steps at child i, child i + 3 gets step 0, i + 2 gets step 1 and i + 1 gets step 2, so
    // over successive iterations a child goes through its steps in order. Cleared entries are
    // skipped because the call goes through the child itself.
    for (std::size_t step = 0; step < kSteps; ++step)
        if (i + kSteps - step < end && children[i + kSteps - step])
            children[i + kSteps - step]->prefetchListeners(static_cast<int>(step), emits);
}
}  // namespace

template <bool FarAhead, class Offer>
void ZVireoVerdantStyle::walkChildren(const WalkFrame &self, const ZObject::SignalSet *emits, Offer &offer)
{
    std::vector<ZVireoAttachedPropertyPropagator *> &children = walkSnapshots();
    // This walk owns the entries from begin up to end in the shared list. The end is fixed here,
    // so entries that nested walks append behind it are not taken for children of this object.
    const std::size_t begin = children.size();
    appendAttachedChildren(children);
    const std::size_t end = children.size();
    // Cuts the list back to its former length on every way out, the early return included. That
    // removes just this walk's entries, since nested walks have already taken off their own.
    struct Release {
        std::vector<ZVireoAttachedPropertyPropagator *> &list;
        std::size_t size;
        ~Release() { list.resize(size); }
    } release{children, begin};
    std::uint64_t changes = g_treeChanges;
    for (std::size_t i = begin; i < end; ++i) {
        // Tested before child i is used, because the previous offer may have run handlers that
        // destroyed it. While the count stands still, the costly search through the current
        // children is skipped.
        if (g_treeChanges != changes) {
            // The frame must be asked first: when this object is gone, attachedChildren() may no
            // longer be called on it. Returning is still fine then, as the cleanup works on the
            // shared list and not on the object.
            if (!self.alive)
                return;
            const std::vector<ZVireoAttachedPropertyPropagator *> now = attachedChildren();
            // Children that have left are set to null and not erased, because this loop and the
            // walks around it rely on fixed indexes. Entries before i are done with and need no
            // check. The addresses are only compared here, so a destroyed child is not
            // dereferenced.
            for (std::size_t j = i; j < end; ++j)
                if (std::find(now.begin(), now.end(), children[j]) == now.end())
                    children[j] = nullptr;
            changes = g_treeChanges;
        }
        // Ask for the next child's memory while this one is handled: a wide tree
        // is walked from cache misses otherwise.
        if constexpr (FarAhead) {
            prefetchFarAhead(children, i, begin, end, *emits);
        } else if (i + 1 < end && children[i + 1]) {
            const char *next = reinterpret_cast<const char *>(children[i + 1]);
            for (std::size_t line = 0; line < sizeof(ZVireoVerdantStyle); line += 64)
                __builtin_prefetch(next + line);
        }
        // A null entry is a child that was destroyed or moved elsewhere while the walk ran.
        if (ZVireoAttachedPropertyPropagator *child = children[i])
            offer(static_cast<ZVireoVerdantStyle *>(child));
    }
}

// Each child is offered this object's current value, so a handler that changed
// it again meanwhile is not undone.
template <ZVireoVerdantStyle::SlotKind K>
void ZVireoVerdantStyle::propagateSlot(const WalkFrame &self)
{
    forEachChild<false>(self, nullptr, [this](ZVireoVerdantStyle *child) { child->inheritSlot<K>(m_slots[K]); });
}

void ZVireoVerdantStyle::propagateTheme(const WalkFrame &self)
{
    // The union of the groups that themeChangeSequence() can emit, built once. It serves to
    // request listeners' memory ahead of time, so a group added to the sequence should be added
    // here too; leaving it out would cost speed and not correctness.
    static const ZObject::SignalSet emits =
        signalSet(ThemeGroup{}, AccentGroup{}, BackgroundGroup{}, ForegroundGroup{});
    forEachChild<true>(self, &emits, [this](ZVireoVerdantStyle *child) { child->inheritTheme(m_theme); });
}

// ---------------------------------------------------------------------------
// Signal groups.

namespace {
// Emits a group of the class's signals in order; false when a handler destroyed
// the object on the way (the rest of the group is dropped).
template <int... Signals>
bool emitGroup(ZVireoVerdantStyle *style, const bool &alive, SignalGroup<Signals...>)
{
    // The comma emits one signal and then yields the flag, and the fold over && stops at the first
    // false. The flag is a reference into the caller's frame, so it is read afresh after each
    // signal, and the style pointer is not used again once the object is gone.
    return ((ZMetaObject::activate(style, &ZVireoVerdantStyle::staticMetaObject, Signals), alive) && ...);
}
}  // namespace

bool ZVireoVerdantStyle::themeChange(const WalkFrame &self)
{
    return emitGroup(this, self.alive, ThemeGroup{});
}

bool ZVireoVerdantStyle::backgroundChange(const WalkFrame &self)
{
    return emitGroup(this, self.alive, BackgroundGroup{});
}

// After a theme change: the theme group; the accent group when the accent is a
// palette colour (its default shade follows the theme); the background group
// when the background is the theme's default or a palette colour (both follow
// the theme); the foreground group when the foreground is the theme's default.
void ZVireoVerdantStyle::themeChangeSequence(const WalkFrame &self)
{
    // Each group reports whether the object survived it. The members tested for the next group may
    // be read only after that, and they are read then and not in advance, so a slot changed by a
    // handler in the meantime decides what follows.
    if (!themeChange(self))
        return;
    if (!m_slots[AccentSlot].custom && !emitGroup(this, self.alive, AccentGroup{}))
        return;
    // A background that was never given passes the test through the missing present mark, and one
    // given as a palette index through the missing custom mark. A free colour that was given has
    // both marks and skips the group, as the theme does not alter it.
    const ColorSlot &bg = m_slots[BackgroundSlot];
    if ((!bg.present || !bg.custom) && !backgroundChange(self))
        return;
    // A foreground that was given, as an index or as a free colour, reads the same in both themes,
    // so it needs no signal here.
    if (!m_slots[ForegroundSlot].present)
        emitGroup(this, self.alive, ForegroundGroup{});
}

template <ZVireoVerdantStyle::SlotKind K>
void ZVireoVerdantStyle::emitSlotGroup(const WalkFrame &self)
{
    if constexpr (K == PrimarySlot)
        emitGroup(this, self.alive, PrimaryGroup{});
    else if constexpr (K == AccentSlot)
        emitGroup(this, self.alive, AccentGroup{});
    else if constexpr (K == ForegroundSlot)
        emitGroup(this, self.alive, ForegroundGroup{});
    else
        backgroundChange(self);
}

// The signal functions differ only in the local index they activate. Calling one emits that signal
// alone, while changes of the theme or of a colour slot emit their groups through emitGroup().
void ZVireoVerdantStyle::themeChanged() { ZMetaObject::activate(this, &staticMetaObject, ThemeChanged); }
void ZVireoVerdantStyle::primaryChanged() { ZMetaObject::activate(this, &staticMetaObject, PrimaryChanged); }
void ZVireoVerdantStyle::accentChanged() { ZMetaObject::activate(this, &staticMetaObject, AccentChanged); }
void ZVireoVerdantStyle::foregroundChanged() { ZMetaObject::activate(this, &staticMetaObject, ForegroundChanged); }
void ZVireoVerdantStyle::backgroundChanged() { ZMetaObject::activate(this, &staticMetaObject, BackgroundChanged); }
void ZVireoVerdantStyle::elevationChanged() { ZMetaObject::activate(this, &staticMetaObject, ElevationChanged); }
void ZVireoVerdantStyle::themeOrAccentChanged()
{
    ZMetaObject::activate(this, &staticMetaObject, ThemeOrAccentChanged);
}
void ZVireoVerdantStyle::primaryHighlightedTextColorChanged()
{
    ZMetaObject::activate(this, &staticMetaObject, PrimaryHighlightedTextColorChanged);
}
void ZVireoVerdantStyle::dialogColorChanged() { ZMetaObject::activate(this, &staticMetaObject, DialogColorChanged); }
void ZVireoVerdantStyle::tooltipColorChanged() { ZMetaObject::activate(this, &staticMetaObject, TooltipColorChanged); }
void ZVireoVerdantStyle::toolBarColorChanged() { ZMetaObject::activate(this, &staticMetaObject, ToolBarColorChanged); }
void ZVireoVerdantStyle::toolTextColorChanged()
{
    ZMetaObject::activate(this, &staticMetaObject, ToolTextColorChanged);
}
void ZVireoVerdantStyle::roundedScaleChanged() { ZMetaObject::activate(this, &staticMetaObject, RoundedScaleChanged); }
void ZVireoVerdantStyle::containerStyleChanged()
{
    ZMetaObject::activate(this, &staticMetaObject, ContainerStyleChanged);
}

// ---------------------------------------------------------------------------
// Writes and resets.

void ZVireoVerdantStyle::setTheme(Theme theme)
{
    const int t = static_cast<int>(theme);
    // The meta-call casts an arbitrary integer to the enumeration, so the value may be outside it.
    // It is refused before the explicit mark or the stored theme is touched.
    if (t < Light || t > System) {
        zmlWarning(attachedObject(), unknownValue("theme", std::to_string(t)));
        return;
    }
    // System is resolved at the moment of the write, and only the outcome, Light or Dark, is
    // stored. The object does not remember that System was asked for.
    const int resolved = t == System ? (ZVireoStylePrivate::isDarkSystemTheme() ? Dark : Light) : t;
    // Marked even when the theme does not change. Writing the value that is already inherited pins
    // it, so later changes of the parent's theme stop at this object.
    m_explicitTheme = true;
    if (resolved == m_theme)
        return;
    applyTheme(resolved);
}

void ZVireoVerdantStyle::resetTheme()
{
    if (!m_explicitTheme)
        return;
    // The mark has to go before inheritTheme() is called, which returns at once while it is set.
    m_explicitTheme = false;
    const ZVireoVerdantStyle *parent = parentStyle();
    // When the source has the theme this object already shows, inheritTheme() does nothing, so
    // such a reset sends no signal.
    inheritTheme(parent ? parent->m_theme : globals().theme);
}

void ZVireoVerdantStyle::writeSlot(SlotKind kind, const ZVariant &value, const char *name)
{
    ZRgb rgba = 0;
    bool custom = false;
    // Conversion comes before any change of state: a value that cannot be read leaves the slot and
    // its explicit mark as they were.
    if (!variantToRgba(this, value, name, &rgba, &custom))
        return;
    // A written colour is present; the whole slot is compared, so a palette
    // index never passes for the free colour of the same number, and giving a
    // colour where the theme default applied is a change even when the stored
    // value happens to match.
    const ColorSlot slot{rgba, custom, true};
    // The former mark is kept because the equal case below has to tell a first write of an
    // inherited colour from a repeated write.
    const bool wasExplicit = m_explicit[kind];
    m_explicit[kind] = true;
    // The same colour was written again or was already inherited. The slot is now pinned against
    // the parent, but the colour does not change, so neither the children nor the slot's signal
    // group are involved.
    if (slot == m_slots[kind]) {
        // The selected-text colour follows the foreground's explicit mark too.
        if (kind == ForegroundSlot && !wasExplicit)
            primaryHighlightedTextColorChanged();
        return;
    }
    applySlot(kind, slot);
}

void ZVireoVerdantStyle::resetSlot(SlotKind kind)
{
    // Without the mark the slot already follows the parent or the defaults, so there is nothing to
    // undo.
    if (!m_explicit[kind])
        return;
    m_explicit[kind] = false;
    const ZVireoVerdantStyle *parent = parentStyle();
    // Taken as a copy, so the steps below do not depend on the parent object staying alive.
    const ColorSlot source = parent ? parent->m_slots[kind] : globals().slots[kind];
    // The colour stays as it is, so the slot's group is not sent. The highlighted text colour
    // reads the foreground's explicit mark, which has just been cleared, and therefore gets its
    // signal on its own.
    if (source == m_slots[kind]) {
        if (kind == ForegroundSlot)
            primaryHighlightedTextColorChanged();
        return;
    }
    applySlot(kind, source);
}

void ZVireoVerdantStyle::setPrimary(const ZVariant &value) { writeSlot(PrimarySlot, value, "primary"); }
void ZVireoVerdantStyle::resetPrimary() { resetSlot(PrimarySlot); }
void ZVireoVerdantStyle::setAccent(const ZVariant &value) { writeSlot(AccentSlot, value, "accent"); }
void ZVireoVerdantStyle::resetAccent() { resetSlot(AccentSlot); }
void ZVireoVerdantStyle::setForeground(const ZVariant &value) { writeSlot(ForegroundSlot, value, "foreground"); }
void ZVireoVerdantStyle::resetForeground() { resetSlot(ForegroundSlot); }
void ZVireoVerdantStyle::setBackground(const ZVariant &value) { writeSlot(BackgroundSlot, value, "background"); }
void ZVireoVerdantStyle::resetBackground() { resetSlot(BackgroundSlot); }

// Elevation, rounded scale and container style belong to this object alone: they are not taken
// from a parent or offered to children, so a single signal is enough. Any integer is accepted,
// negative ones included.
void ZVireoVerdantStyle::setElevation(int elevation)
{
    if (elevation == m_elevation)
        return;
    m_elevation = elevation;
    elevationChanged();
}

void ZVireoVerdantStyle::resetElevation()
{
    // The reset goes through the setter, so a signal is sent only when the value was not 0
    // already. The two resets that follow work in the same way with their own defaults.
    setElevation(0);
}

void ZVireoVerdantStyle::setRoundedScale(RoundedScale scale)
{
    // Any radius in pixels is accepted; the enumeration names the usual ones.
    const int value = static_cast<int>(scale);
    if (value == m_roundedScale)
        return;
    m_roundedScale = value;
    roundedScaleChanged();
}

void ZVireoVerdantStyle::resetRoundedScale()
{
    setRoundedScale(RoundedScale::NotRounded);
}

void ZVireoVerdantStyle::setContainerStyle(ContainerStyle style)
{
    const int value = static_cast<int>(style);
    // The value may be any integer cast by the meta-call, so it is compared with both enumerators
    // before use. A refused one leaves the current style in place.
    if (value != static_cast<int>(ContainerStyle::Filled) && value != static_cast<int>(ContainerStyle::Outlined)) {
        zmlWarning(attachedObject(), unknownValue("containerStyle", std::to_string(value)));
        return;
    }
    if (value == m_containerStyle)
        return;
    m_containerStyle = value;
    containerStyleChanged();
}

void ZVireoVerdantStyle::resetContainerStyle()
{
    setContainerStyle(ContainerStyle::Filled);
}

// ---------------------------------------------------------------------------
// Effective and derived colours.

ZColor ZVireoVerdantStyle::slotColor(const ColorSlot &slot, Shade shade) const
{
    // For a palette colour the value is an index and the shade picks a place in its row: Blue (5)
    // at Shade200 (2) is entry 5 * 14 + 2 = 72, which is 0xFF90CAF9. The step tables are not
    // involved.
    if (!slot.custom)
        return paletteColor(slot.value, shade);
    const ZColor stored = rgb(slot.value);
    // A free colour stands for the default shade and is returned untouched there; other shades are
    // derived from it by moving its lightness. The explicit this-> is needed because the parameter
    // hides the method of the same name.
    return shade == defaultShade() ? stored : this->shade(stored, shade);
}

ZColor ZVireoVerdantStyle::primaryColor() const
{
    const ColorSlot &s = m_slots[PrimarySlot];
    // A palette primary is read at Shade500 in both themes, which is why a theme change does not
    // emit the primary group.
    return s.custom ? rgb(s.value) : paletteColor(s.value, Shade500);
}

ZColor ZVireoVerdantStyle::accentColor(Shade shade) const
{
    return slotColor(m_slots[AccentSlot], shade);
}

ZColor ZVireoVerdantStyle::backgroundColor(Shade shade) const
{
    const ColorSlot &s = m_slots[BackgroundSlot];
    // Without a given background the theme decides, and the requested shade has no effect. The
    // stored number is not looked at in that case.
    if (!s.present)
        return m_theme == Light ? kFixed<0xFFFFFBFE> : kFixed<0xFF1C1B1F>;
    return slotColor(s, shade);
}

ZColor ZVireoVerdantStyle::foregroundColor() const
{
    const ColorSlot &s = m_slots[ForegroundSlot];
    // The theme matters only while no foreground was given. A palette index reads at Shade500 in
    // both themes, which matches the condition under which a theme change emits the foreground
    // group.
    if (!s.present)
        return m_theme == Light ? kFixed<0xDD000000> : kFixed<0xFFFFFFFF>;
    return s.custom ? rgb(s.value) : paletteColor(s.value, Shade500);
}

// Defines a getter that chooses between two fixed colours. The numbers become template arguments
// of kFixed, so the colours exist before the first read and a read merely copies one. A new line
// below also needs a declaration in the class and an entry in kProperties.
#define VERDANT_THEMED(name, light, dark) \
    ZColor ZVireoVerdantStyle::name() const { return m_theme == Light ? kFixed<(light)> : kFixed<(dark)>; }

VERDANT_THEMED(primaryTextColor, 0xDD000000, 0xFFFFFFFF)
VERDANT_THEMED(secondaryTextColor, 0x89000000, 0xB2FFFFFF)
VERDANT_THEMED(hintTextColor, 0x60000000, 0x4CFFFFFF)
VERDANT_THEMED(dropShadowColor, 0x40000000, 0x40000000)
VERDANT_THEMED(dividerColor, 0x1E000000, 0x1EFFFFFF)
VERDANT_THEMED(iconColor, 0x89000000, 0xFFFFFFFF)
VERDANT_THEMED(iconDisabledColor, 0x42000000, 0x4CFFFFFF)
VERDANT_THEMED(frameColor, 0x60000000, 0x4CFFFFFF)
VERDANT_THEMED(rippleColor, 0x10000000, 0x20FFFFFF)
VERDANT_THEMED(switchUncheckedTrackColor, 0xFFE7E0EC, 0x0049454F)
VERDANT_THEMED(switchUncheckedHandleColor, 0xFF757575, 0xFFBDBDBD)
VERDANT_THEMED(switchDisabledUncheckedTrackColor, 0x1EE7E0EC, 0x1E49454F)
VERDANT_THEMED(switchDisabledCheckedTrackColor, 0x1E1C1B1F, 0x1EE6E1E5)
VERDANT_THEMED(switchDisabledUncheckedTrackBorderColor, 0x1E1C1B1F, 0x1EE6E1E5)
VERDANT_THEMED(switchDisabledCheckedHandleColor, 0xFFFFFBFE, 0xFF1C1B1F)
VERDANT_THEMED(switchDisabledCheckedIconColor, 0x611C1B1F, 0x61E6E1E5)
VERDANT_THEMED(switchDisabledUncheckedIconColor, 0x611C1B1F, 0x61E6E1E5)
VERDANT_THEMED(scrollBarColor, 0x40000000, 0x40FFFFFF)
VERDANT_THEMED(scrollBarHoveredColor, 0x60000000, 0x60FFFFFF)
VERDANT_THEMED(scrollBarPressedColor, 0x80000000, 0x80FFFFFF)
VERDANT_THEMED(backgroundDimColor, 0x99303030, 0x99FAFAFA)
VERDANT_THEMED(listHighlightColor, 0x1E000000, 0x1EFFFFFF)
VERDANT_THEMED(spinBoxDisabledIconColor, 0xFFCCCCCC, 0xFF666666)
VERDANT_THEMED(sliderDisabledColor, 0xFF9E9E9E, 0xFF616161)
VERDANT_THEMED(textFieldFilledContainerColor, 0xFFE7E0EC, 0xFF49454F)

#undef VERDANT_THEMED

ZColor ZVireoVerdantStyle::primaryHighlightedTextColor() const
{
    // Looks at the explicit mark and not at present: a foreground that was merely inherited leaves
    // this colour white. That is why writeSlot() and resetSlot() send this property's signal even
    // when only the mark changes.
    return m_explicit[ForegroundSlot] ? primaryTextColor() : kFixed<0xFFFFFFFF>;
}

ZColor ZVireoVerdantStyle::textSelectionColor() const
{
    ZColor c = accentColor();
    // The alpha replaces that of the accent and is not multiplied with it, so a half-transparent
    // accent also ends at 0.4.
    c.setAlphaF(0.4f);
    return c;
}

ZColor ZVireoVerdantStyle::highlightedRippleColor() const
{
    ZColor c = accentColor();
    // This setter counts from 0 to 255, unlike setAlphaF() above: 30 is about 12 percent and 50
    // about 20 percent.
    c.setAlpha(m_theme == Light ? 30 : 50);
    return c;
}

ZColor ZVireoVerdantStyle::switchCheckedTrackColor() const
{
    // With the built-in Pink accent this gives 0xFFE91E63 in the light theme and the much paler
    // 0xFFF8BBD0 in the dark one. It depends on theme and accent, hence its notify signal for
    // either.
    return accentColor(m_theme == Light ? Shade500 : Shade100);
}

ZColor ZVireoVerdantStyle::switchUncheckedHoveredHandleColor() const
{
    // Starts from the two colours that switchUncheckedHandleColor() returns, written out again, so
    // a change of one must be made in the other as well.
    return m_theme == Light ? kFixed<0xFF757575>.darker(140) : kFixed<0xFFBDBDBD>.lighter(120);
}

ZColor ZVireoVerdantStyle::switchCheckedHandleColor() const
{
    // The accent plays a part only in the dark theme, where the built-in Pink gives its Shade800,
    // 0xFFAD1457.
    return m_theme == Light ? kFixed<0xFFFFFFFF> : accentColor(Shade800);
}

ZColor ZVireoVerdantStyle::switchDisabledUncheckedHandleColor() const
{
    // Both themes come to the same opacity by different ways: 0x61 is 97 out of 255, about 0.38,
    // and the dark colour has 0.38 set on an opaque grey.
    if (m_theme == Light)
        return kFixed<0x611C1B1F>;
    ZColor c = kFixed<0xFF424242>;
    c.setAlphaF(0.38f);
    return c;
}

ZColor ZVireoVerdantStyle::dialogColor() const
{
    // Asks for present, so a background inherited from a parent or taken from the configuration
    // colours the dialog too.
    if (m_slots[BackgroundSlot].present)
        return backgroundColor();
    return m_theme == Light ? kFixed<0xFFFFFFFF> : kFixed<0xFF424242>;
}

ZColor ZVireoVerdantStyle::tooltipColor() const
{
    // Asks for the explicit mark where dialogColor() asks for present: a background written on
    // this very object colours the tooltip, while an inherited one leaves it grey.
    return m_explicit[BackgroundSlot] ? backgroundColor() : kFixed<0xFF616161>;
}

ZColor ZVireoVerdantStyle::toolBarColor() const
{
    // The same rule as for the tooltip, with the primary colour in place of a fixed one. This is
    // why the primary group includes the tool bar's signal.
    return m_explicit[BackgroundSlot] ? backgroundColor() : primaryColor();
}

ZColor ZVireoVerdantStyle::toolTextColor() const
{
    const ColorSlot &p = m_slots[PrimarySlot];
    // These are the cases that the switch below cannot judge: a given foreground, a free primary
    // colour with no palette index, or an index beyond the palette. The cast keeps the comparison
    // between unsigned numbers.
    if (m_slots[ForegroundSlot].present || p.custom || p.value >= static_cast<ZRgb>(kColorCount))
        return primaryTextColor();
    // The ten listed primaries get white text. The other nine, among them Yellow, Lime and Cyan,
    // get 0xDD000000, which is black at about 87 percent. The built-in Indigo therefore has white
    // tool bar text.
    switch (p.value) {
    case Red:
    case Pink:
    case Purple:
    case DeepPurple:
    case Indigo:
    case Blue:
    case Teal:
    case DeepOrange:
    case Brown:
    case BlueGrey:
        return kFixed<0xFFFFFFFF>;
    default:
        return kFixed<0xDD000000>;
    }
}

// ---------------------------------------------------------------------------
// Invokables.

ZColor ZVireoVerdantStyle::color(Color color, Shade shade) const
{
    // Reads the palette directly, so the result depends on neither the theme nor the slots. Both
    // arguments may come unchecked from the meta-call; the lookup answers a bad one with the
    // invalid colour.
    return paletteColor(static_cast<int>(color), static_cast<int>(shade));
}

ZColor ZVireoVerdantStyle::shade(const ZColor &color, Shade shade) const
{
    const int s = static_cast<int>(shade);
    // The shade may be an arbitrary integer cast by the meta-call, so it is checked before it
    // indexes the step table.
    if (s < 0 || s >= kShadeCount)
        return ZColor();
    // Shade700 has the step -0.12 in the light table and -0.38 in the dark one, so a colour of
    // lightness 0.50 ends at 0.38 in the light theme and at 0.12 in the dark theme.
    const double step = (m_theme == Light ? kLightShadeSteps : kDarkShadeSteps)[s];
    if (step > 0)
        return lighterShade(color, step);
    // darkerShade() expects a positive amount and negates it itself, hence the sign change here.
    if (step < 0)
        return darkerShade(color, -step);
    // A step of zero skips the trip through HSL, so the colour comes back exactly as given, with
    // no rounding.
    return color;
}

ZColor ZVireoVerdantStyle::buttonColor(Theme, const ZVariant &, const ZVariant &, bool enabled, bool flat,
                                       bool highlighted, bool checked) const
{
    const bool light = m_theme == Light;
    // The tests run in order of precedence: disabled, own background, highlighted, flat, plain.
    // Flat buttons pass this one even when disabled and are settled by the later tests.
    if (!enabled && !flat)
        return light ? kFixed<0x1E000000> : kFixed<0x1EFFFFFF>;
    // Comes before the highlight, so a background written on this object wins over the accent. An
    // inherited background does not count here.
    if (m_explicit[BackgroundSlot])
        return backgroundColor();
    if (highlighted) {
        ZColor c;
        if (light) {
            c = accentColor(Shade500);
            if (checked)
                c = c.lighter(150);
        } else {
            // In the dark theme a checked button moves to a paler shade of the accent and is not
            // brightened by a factor. For the built-in Pink that is 0xFFF8BBD0 when checked and
            // 0xFFF48FB1 when not.
            c = accentColor(checked ? Shade100 : Shade200);
        }
        // A highlighted flat button keeps a tint of a quarter opacity; a flat button without
        // highlight is fully transparent.
        if (flat)
            c.setAlphaF(0.25f);
        return c;
    }
    if (flat)
        return kFixed<0x00000000>;
    // The dark colour is mostly see-through: 0x3F is 63 out of 255, about 25 percent, so what lies
    // behind the button shows.
    return light ? kFixed<0xFFD6D7D7> : kFixed<0x3FCCCCCC>;
}

int ZVireoVerdantStyle::buttonLeftPadding(bool flat, bool hasIcon) const
{
    struct Values {
        int flat, icon, noIcon;
    };
    // The set is chosen on the first call and kept for the life of the process, so the variant
    // must be settled by initGlobals() before the first button asks. In the normal variant a
    // raised button has 16 with an icon and 24 without.
    static const Values v = isDense() ? Values{6, 8, 12} : Values{12, 16, 24};
    if (flat)
        return v.flat;
    return hasIcon ? v.icon : v.noIcon;
}

int ZVireoVerdantStyle::buttonRightPadding(bool flat, bool hasIcon, bool hasText) const
{
    struct Values {
        int text, noText, flatIconText, flatOther;
    };
    // Chosen once, like the left padding, and subject to the same order of calls. For a raised
    // button the text alone decides: 24 with text and 16 without in the normal variant.
    static const Values v = isDense() ? Values{12, 8, 8, 6} : Values{24, 16, 16, 12};
    if (!flat)
        return hasText ? v.text : v.noText;
    // A flat button gets the wider padding only when it has both icon and text, 16 against 12 in
    // the normal variant; one of the two alone is not enough.
    return hasIcon && hasText ? v.flatIconText : v.flatOther;
}

// ---------------------------------------------------------------------------
// Metrics (normal, dense).

int ZVireoVerdantStyle::touchTarget() const { return metric(48, 44); }
int ZVireoVerdantStyle::buttonVerticalPadding() const { return metric(14, 10); }
int ZVireoVerdantStyle::buttonHeight() const { return metric(40, 32); }
int ZVireoVerdantStyle::delegateHeight() const { return metric(48, 40); }
int ZVireoVerdantStyle::dialogButtonBoxHeight() const { return metric(52, 48); }
int ZVireoVerdantStyle::dialogTitleFontPixelSize() const { return metric(24, 16); }
ZVireoVerdantStyle::RoundedScale ZVireoVerdantStyle::dialogRoundedScale() const
{
    // The enumerators are radii themselves, so the property reads as 16 in the dense variant and
    // 28 in the normal one.
    return isDense() ? RoundedScale::LargeScale : RoundedScale::ExtraLargeScale;
}
int ZVireoVerdantStyle::frameVerticalPadding() const { return metric(12, 8); }
int ZVireoVerdantStyle::menuItemHeight() const { return metric(48, 32); }
int ZVireoVerdantStyle::menuItemVerticalPadding() const { return metric(12, 8); }
int ZVireoVerdantStyle::switchIndicatorWidth() const { return metric(52, 40); }
int ZVireoVerdantStyle::switchIndicatorHeight() const { return metric(32, 22); }
int ZVireoVerdantStyle::switchNormalHandleHeight() const { return metric(16, 10); }
int ZVireoVerdantStyle::switchCheckedHandleHeight() const { return metric(24, 16); }
int ZVireoVerdantStyle::switchLargestHandleHeight() const { return metric(28, 18); }
int ZVireoVerdantStyle::switchDelegateVerticalPadding() const { return metric(8, 4); }
int ZVireoVerdantStyle::textFieldHeight() const { return metric(56, 44); }
int ZVireoVerdantStyle::textFieldHorizontalPadding() const { return metric(16, 12); }
int ZVireoVerdantStyle::textFieldVerticalPadding() const { return metric(8, 4); }
int ZVireoVerdantStyle::tooltipHeight() const { return metric(32, 22); }

// ---------------------------------------------------------------------------
// Configuration.

ZVireoVerdantStyle::Variant ZVireoVerdantStyle::variant()
{
    return static_cast<Variant>(globals().variant);
}

ZByteArray ZVireoVerdantStyle::resolveSetting(const char *env, const ZSettings *settings, const char *key)
{
    ZByteArray value = zgetenv(env);
    if (!value.isNull())
        return value;  // set, even to the empty string: it hides the settings value
    // Reached only when the environment variable is not set. Without a settings object the result
    // is a null array.
    if (settings)
        return settings->value(key, ZVariant(ZByteArray(""))).toByteArray();
    return ZByteArray();
}

void ZVireoVerdantStyle::initGlobals()
{
    // The shared pointer is held until the function ends, which keeps the raw pointer taken from
    // it valid for all the lookups below.
    std::shared_ptr<ZSettings> settingsObject = ZVireoStylePrivate::settings("Verdant");
    const ZSettings *settings = settingsObject.get();
    Globals &g = globals();

    // An empty value counts as not given: the lookups fail on it, but no warning is printed and
    // the default stays.
    auto warn = [](const char *what, const ZByteArray &raw) {
        if (!raw.isEmpty())
            zWarning(std::string("Verdant: unknown ") + what + " value: " + zQuotedExcerpt(raw.toStdString()));
    };

    {
        const ZByteArray raw = resolveSetting("ZU_VIREO_CONTROLS_VERDANT_THEME", settings, "Theme");
        bool ok = false;
        const int value = localEnum(ThemeEnum).keyToValue(raw.constData(), &ok);
        // System is resolved once, here, so the globals hold Light or Dark and new style objects
        // can copy the value as it is. An unknown text leaves the former theme in place.
        if (ok)
            g.theme = value == System ? (ZVireoStylePrivate::isDarkSystemTheme() ? Dark : Light) : value;
        else
            warn("theme", raw);
    }
    {
        const ZByteArray raw = resolveSetting("ZU_VIREO_CONTROLS_VERDANT_VARIANT", settings, "Variant");
        bool ok = false;
        const int value = localEnum(VariantEnum).keyToValue(raw.constData(), &ok);
        if (ok)
            g.variant = value;
        else
            warn("variant", raw);
    }

    struct ColorStep {
        const char *env;
        const char *key;
        SlotKind slot;
    };
    const ColorStep steps[] = {
        {"ZU_VIREO_CONTROLS_VERDANT_PRIMARY", "Primary", PrimarySlot},
        {"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Accent", AccentSlot},
        {"ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "Foreground", ForegroundSlot},
        {"ZU_VIREO_CONTROLS_VERDANT_BACKGROUND", "Background", BackgroundSlot},
    };
    // Palette names are tried before free colours. A name such as Teal is stored as its index,
    // which keeps the palette's own shades available, while a free colour has its shades computed.
    for (const ColorStep &step : steps) {
        const ZByteArray raw = resolveSetting(step.env, settings, step.key);
        bool ok = false;
        const int index = localEnum(ColorEnum).keyToValue(raw.constData(), &ok);
        if (ok) {
            // The present mark makes a configured foreground or background replace the theme's
            // default colour in style objects created from now on.
            g.slots[step.slot] = ColorSlot{static_cast<ZRgb>(index), false, true};
            continue;
        }
        const ZColor parsed = ZColor::fromString(raw.view());
        if (parsed.isValid()) {
            // The custom mark tells readers that the number is a colour and not an index, so
            // rgba() may hold any value, even one below 19.
            g.slots[step.slot] = ColorSlot{parsed.rgba(), true, true};
            continue;
        }
        warn(kSlotNames[step.slot], raw);
    }
}

// Tries a number first, then a palette name, then a colour text. On success *rgba holds a palette
// index when *custom is false and a colour when it is true, so the two must be read together. On
// failure a warning has been given and *rgba is unchanged.
bool ZVireoVerdantStyle::variantToRgba(const ZVireoVerdantStyle *style, const ZVariant &value, const char *name,
                                       ZRgb *rgba, bool *custom)
{
    // The style serves only to name the attachee in warnings, so it may be null.
    const ZObject *attachee = style ? style->attachedObject() : nullptr;
    *custom = false;
    // Script numbers are doubles: one with a whole value in the palette's range is an
    // index as well (`Verdant.accent: 2`); other numbers are refused by their text below.
    if (const double *number = value.get<double>()) {
        // The range is tested before the cast, so the conversion to int cannot overflow, and NaN
        // fails the first comparison. 2.0 is accepted as index 2, Purple; 2.5 fails the comparison
        // with its truncated value 2, and 19.0 is past the last index.
        if (*number >= 0 && *number < kColorCount && *number == static_cast<double>(static_cast<int>(*number))) {
            *rgba = static_cast<ZRgb>(static_cast<int>(*number));
            return true;
        }
    }
    if (const int *index = value.get<int>()) {
        if (*index >= 0 && *index < kColorCount) {
            *rgba = static_cast<ZRgb>(*index);
            return true;
        }
        // An integer out of range is refused at once and is not tried as text, unlike a double
        // that did not fit.
        zmlWarning(attachee, unknownValue(name, std::to_string(*index)));
        return false;
    }
    const ZByteArray text = value.toByteArray();
    bool ok = false;
    const int index = localEnum(ColorEnum).keyToValue(text.constData(), &ok);
    // The palette name wins over a colour text of the same spelling. The custom mark is still
    // false from the start of the function.
    if (ok) {
        *rgba = static_cast<ZRgb>(index);
        return true;
    }
    const ZColor parsed = ZColor::fromString(text.view());
    if (parsed.isValid()) {
        *rgba = parsed.rgba();
        *custom = true;
        return true;
    }
    zmlWarning(attachee, unknownValue(name, text.toStdString()));
    return false;
}

// ---------------------------------------------------------------------------
// Static meta-call.

int ZVireoVerdantStyle::signalIndex(SignalFunction signal)
{
    // The preset -1 is the answer for a function that is not one of this class's signals, because
    // the lookup then leaves the result alone.
    ZVariant result(-1);
    ZVariant function(ZVariantUser{signalFunctionTypeId(), std::make_shared<SignalFunction>(signal)});
    ZVariant *argv[2] = {&result, &function};
    // Uses the meta-call's own lookup, so there is a single search to maintain. This call works
    // without an object.
    zu_static_metacall(nullptr, ZMetaCall::IndexOfMethod, 0, argv);
    return result.toInt();
}

namespace {
// What a missing argument reads as. (At namespace scope: a read of it tests no guard.)
const ZVariant kNoArgument;

// An integer property write takes a number (a fraction is truncated); any other
// value is rejected with a warning in the form of the other property warnings.
bool intArgument(const ZObject *attachee, const ZVariant &value, const char *name, int *out)
{
    bool ok = false;
    // Two failures share the flag: for a value that is no number it keeps its initial false, and
    // otherwise the conversion sets it. Callers may use the output only after a true result, as it
    // is not written on failure.
    const int i = value.isNumber() ? value.toInt(&ok) : 0;
    if (!ok) {
        zmlWarning(attachee, unknownValue(name, value.toByteArray().toStdString()));
        return false;
    }
    *out = i;
    return true;
}
}  // namespace

void ZVireoVerdantStyle::zu_static_metacall(ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    // Handled before the object is looked at, since callers such as signalIndex() pass none. The
    // calls further down need one.
    if (call == ZMetaCall::IndexOfMethod) {
        if (!argv || !argv[0] || !argv[1])
            return;
        const ZVariantUser *user = argv[1]->user();
        // The payload is untyped memory, so the type id must match before it is read as a member
        // function pointer.
        if (!user || user->typeId != signalFunctionTypeId() || !user->data)
            return;
        const SignalFunction f = *static_cast<const SignalFunction *>(user->data.get());
        for (int i = 0; i < SignalCount; ++i)
            if (kSignalFunctions[i] == f) {
                *argv[0] = ZVariant(i);
                return;
            }
        // Not found: the result keeps what the caller put there.
        return;
    }

    // The cast is unchecked, so the caller must pass an object of this class; a null object makes
    // the call do nothing.
    auto *s = static_cast<ZVireoVerdantStyle *>(object);
    if (!s)
        return;
    // Arguments are read where they stand: an invokable runs in every re-run of the
    // bindings that call it.
    auto arg = [argv](int i) -> const ZVariant & { return argv && argv[i] ? *argv[i] : kNoArgument; };
    // A result goes to an undefined value mostly (what callers give): it is made
    // there, with no temporary to move and destroy.
    auto result = [argv](auto &&v) {
        // By now the method has run, since its value was computed for this call. A caller without
        // a place for the result simply loses it.
        if (!argv || !argv[0])
            return;
        argv[0]->assignMade([&] { return ZVariant(std::forward<decltype(v)>(v)); });
    };

    switch (call) {
    case ZMetaCall::InvokeMetaMethod:
        // Invoking a signal by index emits it, with the caller's argument array handed on as it
        // is.
        if (index >= 0 && index < SignalCount) {
            ZMetaObject::activate(s, &staticMetaObject, index, argv);
            return;
        }
        // The labels are positions in kMethods, starting at SignalCount, which is 14. Slot 0 of
        // the array takes the result, so the method's first argument is in slot 1.
        switch (index) {
        case 14:
            result(s->buttonColor(static_cast<Theme>(arg(1).toInt()), arg(2), arg(3), arg(4).toBool(),
                                  arg(5).toBool(), arg(6).toBool(), arg(7).toBool()));
            return;
        case 15:
            result(s->color(static_cast<Color>(arg(1).toInt()), static_cast<Shade>(arg(2).toInt())));
            return;
        // The cloned entry of color(): the caller gives no shade, so the one from the class's
        // declaration applies.
        case 16:
            result(s->color(static_cast<Color>(arg(1).toInt())));
            return;
        case 17:
            result(s->shade(arg(1).toColor(), static_cast<Shade>(arg(2).toInt())));
            return;
        case 18:
            result(s->buttonLeftPadding(arg(1).toBool(), arg(2).toBool()));
            return;
        case 19:
            result(s->buttonRightPadding(arg(1).toBool(), arg(2).toBool(), arg(3).toBool()));
            return;
        default:
            return;
        }

    case ZMetaCall::ReadProperty:
        // Reads go straight to the reader in the table, so a new read-only property needs no case
        // here. The index is checked because it is used as an array position.
        if (index >= 0 && index < kPropertyCount && argv && argv[0])
            argv[0]->assignMade([&] { return kProperties[index].read(s); });
        return;

    case ZMetaCall::WriteProperty: {
        // In a write, slot 0 holds the value to store and not a place for a result.
        if (!argv || !argv[0])
            return;
        const ZVariant &v = *argv[0];
        const ZObject *attachee = s->attachedObject();
        int i = 0;
        // The labels 0 to 7 are the positions of the writable entries in kProperties. The other
        // indexes belong to read-only properties, and a write to them is ignored.
        switch (index) {
        case 0:
            // The integer is cast without a range test; setTheme() does that test and gives the
            // warning.
            if (intArgument(attachee, v, "theme", &i))
                s->setTheme(static_cast<Theme>(i));
            return;
        // The colour slots get the variant as it is, because writeSlot() tells indexes, names and
        // colour texts apart itself.
        case 1: s->setPrimary(v); return;
        case 2: s->setAccent(v); return;
        case 3: s->setForeground(v); return;
        case 4: s->setBackground(v); return;
        case 5:
            if (intArgument(attachee, v, "elevation", &i))
                s->setElevation(i);
            return;
        case 6:
            if (intArgument(attachee, v, "roundedScale", &i))
                s->setRoundedScale(static_cast<RoundedScale>(i));
            return;
        case 7:
            if (intArgument(attachee, v, "containerStyle", &i))
                s->setContainerStyle(static_cast<ContainerStyle>(i));
            return;
        default: return;
        }
    }

    case ZMetaCall::ResetProperty:
        // Uses the same positions as the write switch, and the two must be changed together.
        switch (index) {
        case 0: s->resetTheme(); return;
        case 1: s->resetPrimary(); return;
        case 2: s->resetAccent(); return;
        case 3: s->resetForeground(); return;
        case 4: s->resetBackground(); return;
        case 5: s->resetElevation(); return;
        case 6: s->resetRoundedScale(); return;
        case 7: s->resetContainerStyle(); return;
        default: return;
        }

    // Already answered at the top, where each path returns, so control does not get here.
    case ZMetaCall::IndexOfMethod:
        return;
    }
}
