// What the controls library offers styles of its own: the controls configuration
// file and the system's colour-scheme query.
#pragma once

#include <zsettings.h>

#include <memory>
#include <optional>
#include <string>

class ZVireoStylePrivate {
public:
    // The environment variable naming the controls configuration file.
    static constexpr const char *ConfigurationFileVariable = "ZU_VIREO_CONTROLS_CONF";
    // The environment variable holding the system colour scheme ("dark" or "light").
    static constexpr const char *ColorSchemeVariable = "ZU_VIREO_COLOR_SCHEME";

    // The settings of `group` of the controls configuration file, or null when
    // there is no configuration file (the variable is unset or empty, or the file
    // cannot be read). Read afresh at each call.
    static std::shared_ptr<ZSettings> settings(const std::string &group);

    // True when the system prefers a dark colour scheme: the value set by
    // setDarkSystemTheme if any, else ZU_VIREO_COLOR_SCHEME equal to "dark".
    static bool isDarkSystemTheme();
    static void setDarkSystemTheme(std::optional<bool> dark);
};
