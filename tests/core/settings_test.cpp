// The INI settings file and the controls configuration lookup.
#include <zglobal.h>
#include <zsettings.h>
#include <zvireostyleprivate.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Checks how ZSettings parses INI text, and how ZVireoStylePrivate finds the configuration file
// and the dark-scheme setting through environment variables. Input files are written to the test
// temporary directory; the stream is a temporary, so it is closed before the path is returned and
// read. The environment, the message handler and the dark-theme override are shared by the whole
// process, so tests put back what they changed.
std::string writeFile(const std::string &name, const std::string &text)
{
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}
}  // namespace

TEST(Settings, ReadsGroupsKeysAndQuotedValues)
{
    std::vector<std::string> warnings;
    // Installed before the constructor runs, since parsing warns from there. The lambda refers to
    // a local vector, so the old handler must return before the test ends.
    auto old = zInstallMessageHandler([&](const std::string &m) { warnings.push_back(m); });
    std::string path = writeFile("settings1.conf",
                                 "top = 1\n; comment\n# comment\n[Verdant]\nTheme = Dark\n"
                                 "Accent=\"#80ff0000\"\n  Variant  =  Dense  \nbroken line\n[Other]\nTheme=Light\n");
    ZSettings s(path);
    zInstallMessageHandler(old);
    ASSERT_TRUE(s.isReadable());
    EXPECT_EQ(s.value("top").toString(), "1");
    // A key is addressed as group/key from the top level; the later Theme=Light in [Other] does
    // not replace this one.
    EXPECT_EQ(s.value("Verdant/Theme").toString(), "Dark");
    s.beginGroup("Verdant");
    // The quotes are stripped, and a # inside them does not start a comment.
    EXPECT_EQ(s.value("Accent").toString(), "#80ff0000");
    EXPECT_EQ(s.value("Variant").toString(), "Dense");
    EXPECT_TRUE(s.value("Primary").isUndefined());
    EXPECT_FALSE(s.contains("Primary"));
    ASSERT_EQ(warnings.size(), 1u);
    // "broken line" is the eighth line of the text: the two comment lines count towards the number
    // but draw no warning.
    EXPECT_NE(warnings[0].find(":8:"), std::string::npos);
}

TEST(Settings, ConfigurationFileComesFromTheEnvironment)
{
    ::unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
    EXPECT_EQ(ZVireoStylePrivate::settings("Verdant"), nullptr);
    ::setenv(ZVireoStylePrivate::ConfigurationFileVariable, "/nonexistent/verdant.conf", 1);
    EXPECT_EQ(ZVireoStylePrivate::settings("Verdant"), nullptr);
    std::string path = writeFile("settings2.conf", "[Verdant]\nTheme=Dark\n");
    ::setenv(ZVireoStylePrivate::ConfigurationFileVariable, path.c_str(), 1);
    auto s = ZVireoStylePrivate::settings("Verdant");
    ASSERT_NE(s, nullptr);
    // The key needs no "Verdant/" prefix, because the returned settings are already inside the
    // requested group.
    EXPECT_EQ(s->value("Theme").toString(), "Dark");
    ::unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
}

// What the variable names is read only when it is a regular file of a settings file's
// size: a FIFO or a device neither blocks start-up nor fills memory, and each refusal
// (missing, a directory, a device, too large) is one warning naming the file.
TEST(Settings, OnlyRegularFilesOfBoundedSizeAreRead)
{
    // The process id keeps parallel runs apart, and a leftover of the same name is unlinked first
    // because mkfifo fails on an existing path.
    const std::string fifo = ::testing::TempDir() + "settings-fifo-" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 5 << 20 is 5,242,880 filler bytes, above the 4 MB limit. The text starts with a valid group,
    // so size is the only ground for refusal.
    const std::string large = writeFile("settings-large.conf", "[Verdant]\nTheme=Dark\n" + std::string(5 << 20, '#'));
    // 13 characters of prefix plus 100,000 give the 100013 bytes named in the expected warning,
    // which reports the length so that the message stays under 600 bytes.
    const std::string longName = "/nonexistent/" + std::string(100000, 'x');
    struct Case {
        std::string path;
        std::string warning;
    } cases[] = {
        {"/nonexistent/verdant.conf", "ZU_VIREO_CONTROLS_CONF: /nonexistent/verdant.conf cannot be read: No such file"},
        {::testing::TempDir(), "ZU_VIREO_CONTROLS_CONF: " + ::testing::TempDir() + " is a directory"},
        {fifo, "ZU_VIREO_CONTROLS_CONF: " + fifo + " is not a regular file"},
        {"/dev/zero", "ZU_VIREO_CONTROLS_CONF: /dev/zero is not a regular file"},
        {large, "ZU_VIREO_CONTROLS_CONF: " + large + " is larger than 4 MB"},
        {longName, "(100013 bytes) cannot be read"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> warnings;
        auto old = zInstallMessageHandler([&](const std::string &m) { warnings.push_back(m); });
        ::setenv(ZVireoStylePrivate::ConfigurationFileVariable, c.path.c_str(), 1);
        EXPECT_EQ(ZVireoStylePrivate::settings("Verdant"), nullptr) << c.path;
        // Restored ahead of the ASSERT, which leaves the test at once on failure and would
        // otherwise keep a handler pointing at a destroyed vector.
        zInstallMessageHandler(old);
        ASSERT_EQ(warnings.size(), 1u) << c.path;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_LT(warnings[0].size(), 600u);
    }
    ::unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
    ::unlink(fifo.c_str());
    ::unlink(large.c_str());
}

TEST(Settings, DarkSchemeQueryFollowsOverrideThenEnvironment)
{
    ZVireoStylePrivate::setDarkSystemTheme(std::nullopt);
    ::setenv(ZVireoStylePrivate::ColorSchemeVariable, "dark", 1);
    EXPECT_TRUE(ZVireoStylePrivate::isDarkSystemTheme());
    ::setenv(ZVireoStylePrivate::ColorSchemeVariable, "light", 1);
    // The answer follows the changed variable, so the environment is not cached after the first
    // query.
    EXPECT_FALSE(ZVireoStylePrivate::isDarkSystemTheme());
    ZVireoStylePrivate::setDarkSystemTheme(true);
    // The variable still says "light" here, so the override alone produces this result.
    EXPECT_TRUE(ZVireoStylePrivate::isDarkSystemTheme());
    ZVireoStylePrivate::setDarkSystemTheme(std::nullopt);
    ::unsetenv(ZVireoStylePrivate::ColorSchemeVariable);
}
