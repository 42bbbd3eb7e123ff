// verdant-probe: reads the process's style configuration as the theme
// initialisation does, installs the theme fonts, and prints what the style gives:
// the process-wide defaults, the font calls, and for each theme (Light and Dark)
// the state of a window's style object with every property read through the
// meta-object.

#include <zvireostyleprivate.h>
#include <zvireotheme.h>
#include <zvireoverdantstyle.h>

#include <zglobal.h>

#include <cstdio>
#include <memory>
#include <string>

using S = ZVireoVerdantStyle;

namespace {

// Environment variables main() lists with their values before anything else runs; the last two
// names come from the style's own constants, so they follow any change made there.
const char *const kVariables[] = {
    "ZU_VIREO_CONTROLS_VERDANT_THEME",      "ZU_VIREO_CONTROLS_VERDANT_VARIANT",
    "ZU_VIREO_CONTROLS_VERDANT_PRIMARY",    "ZU_VIREO_CONTROLS_VERDANT_ACCENT",
    "ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "ZU_VIREO_CONTROLS_VERDANT_BACKGROUND",
    ZVireoStylePrivate::ConfigurationFileVariable, ZVireoStylePrivate::ColorSchemeVariable,
};

// Indexed by the scope number the font observer receives, so the order matters: 0 is System and 18
// is Tumbler. The bound 19 in main() is written out by hand and has to change together with this
// list.
const char *const kScopeNames[] = {"System",   "Button",      "CheckBox", "ComboBox", "GroupBox",
                                   "ItemView", "Label",       "ListView", "Menu",     "MenuBar",
                                   "RadioButton", "SpinBox",  "Switch",   "TabBar",   "TextArea",
                                   "TextField", "ToolBar",    "ToolTip",  "Tumbler"};

ZMetaEnum enumOf(const char *name)
{
    const ZMetaObject &mo = S::staticMetaObject;
    return mo.enumerator(mo.indexOfEnumerator(name));
}

std::string colorText(const ZColor &c)
{
    if (!c.isValid())
        return "invalid";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(c.rgba()));
    return buf;
}

// Gives the number and, where the enumeration has a key for it, the key: 3 with key K becomes "3
// (K)". valueToKey() may give null, which must not reach std::string, so such a value prints as
// the bare number.
std::string enumText(const char *enumName, int value)
{
    const char *key = enumOf(enumName).valueToKey(value);
    return std::to_string(value) + (key ? std::string(" (") + key + ")" : std::string());
}

std::string slotText(const S &style, S::SlotKind kind)
{
    const S::ColorSlot slot = style.slot(kind);
    std::string text;
    // The slot's value has two readings: with `custom` set it is the colour itself, printed in
    // hex, otherwise it is a number of the Color enumeration.
    if (slot.custom) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(slot.value));
        text = std::string(buf) + " free colour";
    } else {
        text = enumText("Color", static_cast<int>(slot.value)) + " palette";
    }
    if (kind == S::ForegroundSlot || kind == S::BackgroundSlot)
        text += slot.present ? ", given" : ", theme default";
    text += style.isExplicit(kind) ? ", explicit" : ", not explicit";
    return text;
}

// The colour test looks at the value, the enumeration test at the property's declaration, since
// the key can only be looked up through the property's own enumerator.
std::string valueText(const ZMetaProperty &p, const ZVariant &v)
{
    if (v.typeId() == ZMetaTypeId::ZColor)
        return colorText(v.toColor());
    if (p.isEnumType())
        return enumText(p.enumerator().name(), v.toInt());
    return v.toString().toStdString();
}

// Each call makes its own window and style, so a theme written for one report does not carry over
// into the next.
void printStyle(S::Theme theme)
{
    ZObject window;
    window.setObjectName("window");
    S *style = S::attachedStyle(&window);
    // Decided before the write, because afterwards the two themes would no longer differ. A style
    // that already has the theme is left unwritten, so its explicit flags show what the
    // configuration gave.
    const bool written = style->theme() != theme;
    if (written)
        style->setTheme(theme);

    std::printf("\ntheme %s (%s)\n", theme == S::Light ? "Light" : "Dark",
                written ? "written on the window's style" : "as configured");
    std::printf("  slots:\n");
    // The order must follow SlotKind's values 0 to 3, as the loop index is cast to a SlotKind.
    const char *names[4] = {"primary", "accent", "foreground", "background"};
    for (int k = 0; k < 4; ++k)
        std::printf("    %-10s %s\n", names[k], slotText(*style, static_cast<S::SlotKind>(k)).c_str());
    std::printf("  theme %s%s, elevation %d, roundedScale %d, containerStyle %d\n",
                enumText("Theme", style->theme()).c_str(), style->isThemeExplicit() ? " explicit" : "",
                style->elevation(),
                static_cast<int>(style->roundedScale()), static_cast<int>(style->containerStyle()));

    const ZMetaObject *mo = style->metaObject();
    std::printf("  properties:\n");
    // Starts at the style class's first own property, leaving out inherited ones, and prints
    // numbers relative to it: with an offset of 2, property 5 is shown as 3.
    for (int i = S::staticMetaObject.propertyOffset(); i < mo->propertyCount(); ++i) {
        const ZMetaProperty p = mo->property(i);
        std::printf("    %2d %-40s %s\n", i - S::staticMetaObject.propertyOffset(), p.name(),
                    valueText(p, p.read(style)).c_str());
    }
    // These take arguments, so the property loop above can't show them. The flags are flat, icon
    // and, on the right side only, text.
    std::printf("  button paddings: left(flat) %d, left(icon) %d, left %d, right(text) %d, right %d, "
                "right(flat, icon and text) %d, right(flat) %d\n",
                style->buttonLeftPadding(true, false), style->buttonLeftPadding(false, true),
                style->buttonLeftPadding(false, false), style->buttonRightPadding(false, false, true),
                style->buttonRightPadding(false, false, false), style->buttonRightPadding(true, true, true),
                style->buttonRightPadding(true, false, false));
}

}  // namespace

int main()
{
    std::printf("configuration:\n");
    for (const char *v : kVariables) {
        const ZByteArray value = zgetenv(v);
        // A null value prints as (unset), while one that is empty but not null prints as = "". The
        // temporary string lives until printf returns, so its c_str() stays valid.
        std::printf("  %s %s\n", v, value.isNull() ? "(unset)" : ("= \"" + value.toStdString() + "\"").c_str());
    }

    // Comes before the first style object is made, so that the defaults below and the windows in
    // printStyle() reflect the configuration.
    S::initGlobals();  // warnings go to standard error
    {
        S defaults;
        std::printf("process-wide defaults: theme %s, variant %s\n", enumText("Theme", defaults.theme()).c_str(),
                    enumText("Variant", S::variant()).c_str());
    }

    ZVireoTheme theme;
    int calls = 0;
    std::printf("\ntheme fonts:\n");
    // Has to be installed before initializeThemeFonts(), or the calls made there would be neither
    // printed nor counted.
    theme.setFontObserver([&](int scope, const ZFont &font) {
        ++calls;
        std::string families;
        for (const std::string &f : font.families())
            families += (families.empty() ? "" : ", ") + f;
        std::printf("  setFont(%2d %-9s) family [%s], %d px, weight %d\n", scope,
                    scope >= 0 && scope < 19 ? kScopeNames[scope] : "?", families.c_str(), font.pixelSize(),
                    font.weight());
    });
    initializeThemeFonts(&theme);
    std::printf("  %d calls\n", calls);

    printStyle(S::Light);
    printStyle(S::Dark);
    return 0;
}
