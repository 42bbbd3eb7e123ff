// The configuration reader, run in child processes so each case starts from the
// compiled-in defaults and leaves this process's defaults alone.

#include "style_support.h"

#include <zsettings.h>
#include <zvireostyleprivate.h>

#include <cstdlib>
#include <optional>

using S = ZVireoVerdantStyle;

namespace {

// Holds bare pointers, so the strings must outlive the run. Literals do, and so does the test's
// long string, which is declared before the table.
struct Env {
    const char *name;
    const char *value;
};

// One reading of the configuration. A case may list several, which run in order in the same
// process, so later ones meet the defaults left by earlier ones.
struct ConfigRun {
    ConfigRun(std::vector<Env> e = {}, const char *s = nullptr, std::optional<bool> dark = std::nullopt)
        : env(std::move(e)), settings(s), darkSystem(dark)
    {
    }
    std::vector<Env> env;   // the style's variables; the others are unset
    const char *settings;   // content of the configuration file, or none
    std::optional<bool> darkSystem;
};

// Fixed arrays instead of strings keep the result free of pointers into the child's memory. The
// longest expected warning text must fit in its array with the terminator.
struct Outcome {
    int theme;
    int variant;
    S::ColorSlot slots[4];
    char foreground[16];  // a new object's foreground colour
    char warnings[1024];  // default channel, one per line
};

// Applies the runs in order inside one child, then creates a style object and records what it took
// from the resulting defaults. Just the final state is reported, while warnings pile up over all
// the runs.
Outcome configure(const std::vector<ConfigRun> &runs)
{
    return runInChild<Outcome>([&] {
        TempDir dir;
        std::string warnings;
        // Installed before the first initGlobals, so a warning from the preparation would also
        // show up in the outcome and fail the case.
        zInstallMessageHandler([&](const std::string &m) { warnings += m + "\n"; });
        // Start from a normal variant whatever this process was given.
        for (const char *v : kStyleVariables)
            unsetenv(v);
        unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
        // Set explicitly because a reading that finds no variant leaves the current one alone. The
        // variable is removed again after initGlobals, so that the runs don't see it.
        setenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT", "Normal", 1);
        S::initGlobals();
        unsetenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT");

        for (const ConfigRun &run : runs) {
            // Clears what the previous run set. Without this its variables would be read again,
            // and a case could not tell a kept default from a repeated setting.
            for (const char *v : kStyleVariables)
                unsetenv(v);
            for (const Env &e : run.env)
                setenv(e.name, e.value, 1);
            // setenv copies the value, so the temporary path string may end with the statement.
            if (run.settings)
                setenv(ZVireoStylePrivate::ConfigurationFileVariable,
                       dir.write("controls.conf", run.settings).c_str(), 1);
            else
                unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
            // Has to come before initGlobals, so that a theme of System meets this run's scheme
            // and not the previous one's.
            ZVireoStylePrivate::setDarkSystemTheme(run.darkSystem);
            S::initGlobals();
        }
        Outcome out{};
        // Created after the last run, since an object keeps the values it started with when the
        // configuration is read again.
        ZVireoVerdantStyle style;
        out.theme = style.theme();
        out.variant = S::variant();
        // The slot kinds count from 0 as primary, accent, foreground, background. The expected
        // arrays in the table use the same order.
        for (int i = 0; i < 4; ++i)
            out.slots[i] = style.slot(static_cast<S::SlotKind>(i));
        copyText(out.foreground, hex(style.foregroundColor()));
        copyText(out.warnings, warnings);
        return out;
    });
}

// The fields are value, custom and present. A palette name is stored as its index with custom
// false, a literal colour as ARGB with custom true.
const S::ColorSlot kPrimary{S::Indigo, false, true};
const S::ColorSlot kAccent{S::Pink, false, true};
// The built-in foreground and background have a value but are not present, which is how the tests
// tell them from configured ones.
const S::ColorSlot kForeground{0xDD000000, true, false};
const S::ColorSlot kBackground{0xFFFAFAFA, true, false};

}  // namespace

TEST(VerdantConfiguration, Cases)
{
    // The slots are listed as primary, accent, foreground, background. The warnings are the
    // complete expected text, so an empty string demands silence.
    struct Case {
        const char *name;
        std::vector<ConfigRun> runs;
        int theme;
        int variant;
        S::ColorSlot slots[4];
        const char *warnings;
    };
    // A bad value of any size is quoted by its first 200 bytes.
    const std::string huge(1000000, 'x');
    // The warning comes to 30 + 200 + 20 = 250 characters, which fits the outcome's array although
    // the value itself is a million bytes.
    const std::string hugeWarning = "Verdant: unknown theme value: " + huge.substr(0, 200) + "... (1000000 bytes)\n";
    // Sources are chosen key by key: with Amber in the environment and a file giving Accent=Teal
    // and Foreground=#FF010203, the accent is Amber and the foreground still comes from the file.
    // Names are case-sensitive, and a colour without alpha becomes opaque, #102030 giving
    // 0xFF102030. In the last case the second run replaces Teal but leaves the foreground Red, and
    // the third run's bad theme leaves Dark in place.
    const Case cases[] = {
        {"a huge bad value",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", huge.c_str()}}}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, hugeWarning.c_str()},
        {"nothing configured", {ConfigRun{}}, S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"System, dark scheme",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", "System"}}, nullptr, true}},
         S::Dark, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"System, light scheme",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", "System"}}, nullptr, false}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"theme in lower case",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", "dark"}}}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, "Verdant: unknown theme value: dark\n"},
        {"accent by name",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Teal"}}}},
         S::Light, S::Normal, {kPrimary, {S::Teal, false, true}, kForeground, kBackground}, ""},
        {"accent as a colour with alpha",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "#80FF0000"}}}},
         S::Light, S::Normal, {kPrimary, {0x80FF0000, true, true}, kForeground, kBackground}, ""},
        {"accent neither name nor colour",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Teal2"}}}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, "Verdant: unknown accent value: Teal2\n"},
        {"foreground by name",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "Red"}}}},
         S::Light, S::Normal, {kPrimary, kAccent, {S::Red, false, true}, kBackground}, ""},
        {"background by colour name",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_BACKGROUND", "transparent"}}}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, {0x00000000, true, true}}, ""},
        {"dense variant",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_VARIANT", "Dense"}}}},
         S::Light, S::Dense, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"empty variable hides the settings",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_VARIANT", ""}}, "[Verdant]\nVariant=Dense\n"}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"settings section",
         {ConfigRun{{}, "[Other]\nTheme=Light\n[Verdant]\nTheme=Dark\nVariant=Dense\nPrimary=Teal\nBackground=#102030\n"}},
         S::Dark, S::Dense, {{S::Teal, false, true}, kAccent, kForeground, {0xFF102030, true, true}}, ""},
        {"environment before settings",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Amber"}}, "[Verdant]\nAccent=Teal\nForeground=#FF010203\n"}},
         S::Light, S::Normal, {kPrimary, {S::Amber, false, true}, {0xFF010203, true, true}, kBackground}, ""},
        {"settings file without the section",
         {ConfigRun{{}, "[Controls]\nStyle=Verdant\n"}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground}, ""},
        {"missing settings file",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_PRIMARY", "Lime"}}, nullptr}},
         S::Light, S::Normal, {{S::Lime, false, true}, kAccent, kForeground, kBackground}, ""},
        {"every key bad, in order",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", "Dusk"},
               {"ZU_VIREO_CONTROLS_VERDANT_VARIANT", "dense"},
               {"ZU_VIREO_CONTROLS_VERDANT_PRIMARY", "#GG0000"}},
              "[Verdant]\nAccent=pink!\nForeground=Redd\nBackground=\"#1234567\"\n"}},
         S::Light, S::Normal, {kPrimary, kAccent, kForeground, kBackground},
         "Verdant: unknown theme value: Dusk\nVerdant: unknown variant value: dense\n"
         "Verdant: unknown primary value: #GG0000\nVerdant: unknown accent value: pink!\n"
         "Verdant: unknown foreground value: Redd\nVerdant: unknown background value: #1234567\n"},
        {"a later run overwrites what it reads and keeps presence",
         {ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "Red"}, {"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Teal"}}},
          ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_ACCENT", "#FF00FF00"}, {"ZU_VIREO_CONTROLS_VERDANT_THEME", "Dark"}}},
          ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_THEME", "Bright"}}}},
         S::Dark, S::Normal, {kPrimary, {0xFF00FF00, true, true}, {S::Red, false, true}, kBackground},
         "Verdant: unknown theme value: Bright\n"},
    };
    for (const Case &c : cases) {
        const Outcome out = configure(c.runs);
        EXPECT_EQ(out.theme, c.theme) << c.name;
        EXPECT_EQ(out.variant, c.variant) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.slots[i], c.slots[i]) << c.name << ", slot " << i << ": " << hex(out.slots[i].value) << "/"
                                                << out.slots[i].custom << "/" << out.slots[i].present;
        // Compares the characters; EXPECT_EQ on these would compare addresses. It also fixes the
        // order of the warnings, which follows the keys and not their source.
        EXPECT_STREQ(out.warnings, c.warnings) << c.name;
    }
}

// The slot stores just the palette index of Red. This checks the other half, that a new object
// turns the index into the actual opaque colour.
TEST(VerdantConfiguration, ConfiguredForegroundIsShownByNewObjects)
{
    const Outcome out = configure({ConfigRun{{{"ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "Red"}}}});
    EXPECT_STREQ(out.foreground, "FFF44336");
}

// The result has three forms: a null array when there is no source at all, an empty one when a
// source exists but gives nothing, and the value itself. This runs in the test process, so it uses
// a variable of its own and removes it at the end.
TEST(VerdantConfiguration, ResolveSetting)
{
    TempDir dir;
    const std::string file = dir.write("c.conf", "[Verdant]\nTheme=Dark\n");
    ZSettings settings(file);
    // Keys are looked up relative to this group, so the group must be open before resolveSetting
    // is called with a bare "Theme".
    settings.beginGroup("Verdant");
    const char *var = "VERDANT_TEST_RESOLVE";

    unsetenv(var);
    EXPECT_EQ(S::resolveSetting(var, &settings, "Theme"), ZByteArray("Dark"));
    // The file has no Variant key. With a settings object at hand that gives empty, not null.
    const ZByteArray absent = S::resolveSetting(var, &settings, "Variant");
    EXPECT_FALSE(absent.isNull());
    EXPECT_TRUE(absent.isEmpty());
    EXPECT_TRUE(S::resolveSetting(var, nullptr, "Theme").isNull());

    setenv(var, "", 1);
    // A variable that is set but empty still wins, so the file's Dark must not come through.
    const ZByteArray empty = S::resolveSetting(var, &settings, "Theme");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    setenv(var, "Light", 1);
    EXPECT_EQ(S::resolveSetting(var, &settings, "Theme"), ZByteArray("Light"));
    unsetenv(var);
}

// Existing objects keep their values when the configuration is read again; a
// reset at the root brings the new defaults in.
TEST(VerdantConfiguration, ExistingObjectsMeetNewDefaultsThroughRootResets)
{
    struct Result {
        S::ColorSlot before, afterInit, afterReset;
    };
    // Runs in a child because it changes both the environment and the defaults, which would
    // otherwise leak into later tests.
    const Result r = runInChild<Result>([] {
        StyleTree tree;
        S *w = tree.styled("w");
        // An explicit value that differs from both the built-in accent and the coming default, so
        // each of the three snapshots shows clearly where its colour came from.
        w->setAccent("Lime");
        setenv("ZU_VIREO_CONTROLS_VERDANT_ACCENT", "Teal", 1);
        unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
        Result out;
        out.before = w->slot(S::AccentSlot);
        // Replaces the defaults while the object is alive. The object must still report Lime
        // afterwards.
        S::initGlobals();
        out.afterInit = w->slot(S::AccentSlot);
        // Dropping the explicit value on a root object makes it take the current default, which is
        // now Teal, not the one in force when it was created.
        w->resetAccent();
        out.afterReset = w->slot(S::AccentSlot);
        return out;
    });
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(r.before, (S::ColorSlot{S::Lime, false, true}));
    EXPECT_EQ(r.afterInit, (S::ColorSlot{S::Lime, false, true}));
    EXPECT_EQ(r.afterReset, (S::ColorSlot{S::Teal, false, true}));
}
