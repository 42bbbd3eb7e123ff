// The style's theme fonts.

#include "zvireoverdantstyle.h"

#include <zfont.h>
#include <zvireotheme.h>

#include <initializer_list>
#include <string>
#include <vector>

// Builds one font per table row and sets it on each scope of that row. The variant and the font
// family are looked up once per call, before the loop, so all the rows agree on them. A null theme
// is left alone.
void initializeThemeFonts(ZVireoTheme *theme)
{
    if (!theme)
        return;

    struct ThemeFont {
        int normalSize;
        int denseSize;
        bool medium;  // weight 500
        // Holds only a view of its scopes: the backing arrays live as long as the local table, so
        // a row must not be copied out of this function.
        std::initializer_list<ZVireoTheme::Scope> scopes;
    };
    const ThemeFont fonts[] = {
        {14, 13, false, {ZVireoTheme::System}},                                              // system
        {14, 13, true, {ZVireoTheme::Button, ZVireoTheme::TabBar, ZVireoTheme::ToolBar}},      // button
        {14, 10, true, {ZVireoTheme::ToolTip}},                                              // tool tip
        {14, 13, true, {ZVireoTheme::ItemView}},                                             // item view
        {16, 13, false, {ZVireoTheme::ListView}},                                            // list view
        {16, 13, false, {ZVireoTheme::Menu, ZVireoTheme::MenuBar, ZVireoTheme::ComboBox}},    // menu
        {16, 13, false, {ZVireoTheme::TextArea, ZVireoTheme::TextField, ZVireoTheme::SpinBox}},  // editor
    };

    // "Noto" is asked for only when "Roboto" is missing; with neither, the fonts
    // keep the default font's families.
    std::vector<std::string> families;
    if (ZFontDatabase::hasFamily("Roboto"))
        families = {"Roboto"};
    else if (ZFontDatabase::hasFamily("Noto"))
        families = {"Noto"};

    const bool dense = ZVireoVerdantStyle::variant() == ZVireoVerdantStyle::Dense;
    for (const ThemeFont &spec : fonts) {
        // Starts afresh for each row because the weight is only ever raised below: a shared font
        // would carry the button row's medium weight into the list view row.
        ZFont font = ZFont::defaultFont();
        if (!families.empty())
            font.setFamilies(families);
        // For the menu row this gives 13 pixels when dense and 16 otherwise.
        font.setPixelSize(dense ? spec.denseSize : spec.normalSize);
        if (spec.medium)
            font.setWeight(ZFont::Medium);
        for (ZVireoTheme::Scope scope : spec.scopes)
            theme->setFont(scope, font);
    }
}
