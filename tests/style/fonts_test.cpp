// Theme fonts, with fontconfig pointed at configurations of our own in which a
// copy of DejaVu Sans (and DejaVu Sans Mono) is renamed at scan time.

#include "style_support.h"

#include <zfont.h>
#include <zvireotheme.h>

#include <cstdlib>
#include <filesystem>

using S = ZVireoVerdantStyle;

namespace {

// The tests copy these system files, so both must be installed at these paths; copy_file throws if
// its source is missing.
constexpr const char *kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// One recorded font assignment. The family name is held in a fixed array, not a string, so the
// record contains no pointer into the child process's memory.
struct FontCall {
    int scope;
    int pixelSize;
    int weight;
    char family[64];
    int familyCount;
};
// Twenty slots leave room beyond the thirteen expected calls, so that a few surplus calls show up
// in the count.
struct FontCalls {
    int count;
    FontCall calls[20];
    bool hasRoboto, hasNoto;
};

// Builds a fontconfig rule that replaces the family name while font files are scanned, so the font
// is then known only by the new name. Both names go into the XML unescaped and must not contain
// markup characters.
std::string renameFamily(const char *from, const char *to)
{
    return std::string("<match target=\"scan\"><test name=\"family\"><string>") + from +
           "</string></test><edit name=\"family\" mode=\"assign\" binding=\"same\"><string>" + to +
           "</string></edit></match>\n";
}

// Installs the theme fonts under a fontconfig configuration holding the given
// fonts and renames, in a child process.
FontCalls themeFonts(const std::vector<const char *> &fonts, const std::string &renames, const char *variant)
{
    // Environment variables, the font database and the style's variant belong to the whole
    // process. Changing them in a child keeps the other tests unaffected.
    return runInChild<FontCalls>([&] {
        TempDir dir;
        std::filesystem::create_directories(dir.path() + "/fonts");
        for (const char *f : fonts)
            std::filesystem::copy_file(f, dir.path() + "/fonts/" + std::filesystem::path(f).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        // The cache directory also lies inside the temporary directory, so each run scans its own
        // fonts and renames instead of using an existing cache.
        const std::string conf = dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + dir.path() +
                                                             "/fonts</dir>\n<cachedir>" + dir.path() +
                                                             "/cache</cachedir>\n" + renames + "</fontconfig>\n");
        // The variable has to be set before the database is reset and queried, or the queries
        // could still reflect the earlier configuration.
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        ZFontDatabase::reset();
        // A null variant leaves the current one in force. Otherwise initGlobals() must run after
        // setenv() to take up the new value.
        if (variant) {
            setenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT", variant, 1);
            S::initGlobals();
        }
        // Declared before the theme because the observer writes to it by reference.
        FontCalls out{};
        out.hasRoboto = ZFontDatabase::hasFamily("Roboto");
        out.hasNoto = ZFontDatabase::hasFamily("Noto");
        ZVireoTheme theme;
        // The observer must be in place before initializeThemeFonts() runs, since it records the
        // calls as they happen.
        theme.setFontObserver([&](int scope, const ZFont &font) {
            // Calls beyond the array are dropped, which caps the count at 20.
            if (out.count >= 20)
                return;
            FontCall &c = out.calls[out.count++];
            c.scope = scope;
            c.pixelSize = font.pixelSize();
            c.weight = font.weight();
            c.familyCount = static_cast<int>(font.families().size());
            copyText(c.family, font.family());
        });
        initializeThemeFonts(&theme);
        return out;
    });
}

}  // namespace

TEST(VerdantFonts, ThirteenCallsInOrder)
{
    struct Case {
        const char *name;
        std::vector<const char *> fonts;
        std::string renames;
        bool roboto, noto;
        const char *family;  // null: the default font's
    };
    // The three cases walk the order of preference: Roboto wins when both are installed, Noto is
    // used without it, and the default font's family remains when neither exists.
    const Case cases[] = {
        {"both installed", {kSans, kMono}, renameFamily("DejaVu Sans", "Roboto") + renameFamily("DejaVu Sans Mono", "Noto"), true,
         true, "Roboto"},
        {"only Noto", {kMono}, renameFamily("DejaVu Sans Mono", "Noto"), false, true, "Noto"},
        {"neither", {kSans}, "", false, false, nullptr},
    };
    // This array, the two size arrays and the weights are parallel, indexed by call position.
    // Position 4 is scope 17, the tooltip, the one dense size that is 10 instead of 13.
    const int scopes[13] = {0, 1, 13, 16, 17, 5, 7, 8, 9, 3, 14, 15, 11};
    // The cases pass no variant of their own, so the expected sizes follow the one this process
    // runs with.
    const bool dense = S::variant() == S::Dense;
    const int normalSizes[13] = {14, 14, 14, 14, 14, 14, 16, 16, 16, 16, 16, 16, 16};
    const int denseSizes[13] = {13, 13, 13, 13, 10, 13, 13, 13, 13, 13, 13, 13, 13};
    const int defaultWeight = ZFont::defaultFont().weight();
    // Only calls 1 to 5 ask for weight 500. The others keep the default font's weight.
    const int weights[13] = {defaultWeight, 500, 500, 500, 500, 500, defaultWeight, defaultWeight,
                             defaultWeight, defaultWeight, defaultWeight, defaultWeight, defaultWeight};
    const ZFont defaultFont = ZFont::defaultFont();

    for (const Case &c : cases) {
        const FontCalls out = themeFonts(c.fonts, c.renames, nullptr);
        EXPECT_EQ(out.hasRoboto, c.roboto) << c.name;
        EXPECT_EQ(out.hasNoto, c.noto) << c.name;
        // Stops here on a wrong count, because the loop reads thirteen recorded entries.
        ASSERT_EQ(out.count, 13) << c.name;
        for (int i = 0; i < 13; ++i) {
            const FontCall &call = out.calls[i];
            EXPECT_EQ(call.scope, scopes[i]) << c.name << " call " << i;
            EXPECT_EQ(call.pixelSize, dense ? denseSizes[i] : normalSizes[i]) << c.name << " call " << i;
            EXPECT_EQ(call.weight, weights[i]) << c.name << " call " << i;
            // A chosen theme family must be the sole entry in the list. With neither font
            // installed, the default font's list has to keep its length.
            if (c.family) {
                EXPECT_STREQ(call.family, c.family) << c.name << " call " << i;
                EXPECT_EQ(call.familyCount, 1);
            } else {
                EXPECT_EQ(call.family, defaultFont.family()) << c.name << " call " << i;
                EXPECT_EQ(call.familyCount, static_cast<int>(defaultFont.families().size()));
            }
        }
    }
}

TEST(VerdantFonts, DenseSizesFromTheConfiguration)
{
    const FontCalls out = themeFonts({kSans}, renameFamily("DejaVu Sans", "Roboto"), "Dense");
    ASSERT_EQ(out.count, 13);
    for (int i = 0; i < 13; ++i) {
        // Sizes are looked up by scope here, not by position, so this check does not depend on the
        // call order.
        EXPECT_EQ(out.calls[i].pixelSize, out.calls[i].scope == ZVireoTheme::ToolTip ? 10 : 13) << i;
        EXPECT_STREQ(out.calls[i].family, "Roboto");
    }
}

TEST(VerdantFonts, NoThemeObjectIsHarmless)
{
    // There is nothing to compare: the test passes if the call returns with a null theme.
    initializeThemeFonts(nullptr);
}
