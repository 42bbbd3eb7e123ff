// The INI settings file and the controls configuration lookup.
#include <zglobal.h>
#include <zsettings.h>
#include <zvireostyleprivate.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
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
    auto old = zInstallMessageHandler([&](const std::string &m) { warnings.push_back(m); });
    std::string path = writeFile("settings1.conf",
                                 "top = 1\n; comment\n# comment\n[Verdant]\nTheme = Dark\n"
                                 "Accent=\"#80ff0000\"\n  Variant  =  Dense  \nbroken line\n[Other]\nTheme=Light\n");
    ZSettings s(path);
    zInstallMessageHandler(old);
    ASSERT_TRUE(s.isReadable());
    EXPECT_EQ(s.value("top").toString(), "1");
    EXPECT_EQ(s.value("Verdant/Theme").toString(), "Dark");
    s.beginGroup("Verdant");
    EXPECT_EQ(s.value("Accent").toString(), "#80ff0000");
    EXPECT_EQ(s.value("Variant").toString(), "Dense");
    EXPECT_TRUE(s.value("Primary").isUndefined());
    EXPECT_FALSE(s.contains("Primary"));
    ASSERT_EQ(warnings.size(), 1u);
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
    EXPECT_EQ(s->value("Theme").toString(), "Dark");
    ::unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
}

TEST(Settings, DarkSchemeQueryFollowsOverrideThenEnvironment)
{
    ZVireoStylePrivate::setDarkSystemTheme(std::nullopt);
    ::setenv(ZVireoStylePrivate::ColorSchemeVariable, "dark", 1);
    EXPECT_TRUE(ZVireoStylePrivate::isDarkSystemTheme());
    ::setenv(ZVireoStylePrivate::ColorSchemeVariable, "light", 1);
    EXPECT_FALSE(ZVireoStylePrivate::isDarkSystemTheme());
    ZVireoStylePrivate::setDarkSystemTheme(true);
    EXPECT_TRUE(ZVireoStylePrivate::isDarkSystemTheme());
    ZVireoStylePrivate::setDarkSystemTheme(std::nullopt);
    ::unsetenv(ZVireoStylePrivate::ColorSchemeVariable);
}
