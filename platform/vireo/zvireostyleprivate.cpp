/*
 * Answers two queries from environment variables, reading them again on each call, so a changed
 * variable takes effect at the next one. The dark-scheme query can be overridden for the whole
 * process.
 */
#include "zvireostyleprivate.h"

#include <zfile.h>
#include <zglobal.h>

namespace {
std::optional<bool> g_darkOverride;
}

std::shared_ptr<ZSettings> ZVireoStylePrivate::settings(const std::string &group)
{
    ZByteArray path = zgetenv(ConfigurationFileVariable);
    if (path.isEmpty())
        return nullptr;
    auto s = std::make_shared<ZSettings>(path.toStdString());
    if (!s->isReadable()) {
        // A file named but not read (missing, a directory, a device, too large) is said.
        zWarning(std::string(ConfigurationFileVariable) + ": " + zQuotedExcerpt(path.toStdString()) + " " +
                 (s->errorString().rfind("is ", 0) == 0 ? s->errorString() : "cannot be read: " + s->errorString()) +
                 "; the settings file is not used");
        return nullptr;
    }
    // The group stays open on the returned object.
    s->beginGroup(group);
    return s;
}

bool ZVireoStylePrivate::isDarkSystemTheme()
{
    // Tests whether an override exists, not its value: an override of false wins over a variable
    // saying "dark".
    if (g_darkOverride)
        return *g_darkOverride;
    return zgetenv(ColorSchemeVariable).view() == "dark";
}

void ZVireoStylePrivate::setDarkSystemTheme(std::optional<bool> dark)
{
    g_darkOverride = dark;
}
