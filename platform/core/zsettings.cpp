/*
 * Parses the settings file once, in the constructor, into a flat map that the lookups then read
 * without touching the file again. Entries are stored under "Group/Key", and fullKey() builds the
 * same form from the current group, so both places must join the parts alike.
 */
#include "zsettings.h"

#include "zglobal.h"

#include "zfile.h"

#include <sstream>

namespace {
std::string trim(const std::string &s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

ZSettings::ZSettings(const std::string &fileName) : m_fileName(fileName)
{
    std::string text;
    if (!zReadFile(fileName, ZFileLimitSettings, &text, &m_error))
        return;
    m_readable = true;
    std::istringstream in(text);
    std::string line, group;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[') {
            if (t.back() != ']' || t.size() < 3) {
                zWarning("ZSettings: " + fileName + ":" + std::to_string(lineNo) + ": malformed group line skipped");
                continue;
            }
            group = trim(t.substr(1, t.size() - 2));
            continue;
        }
        // Only the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
        auto eq = t.find('=');
        if (eq == std::string::npos || trim(t.substr(0, eq)).empty()) {
            zWarning("ZSettings: " + fileName + ":" + std::to_string(lineNo) + ": line without key=value skipped");
            continue;
        }
        std::string key = trim(t.substr(0, eq));
        std::string value = trim(t.substr(eq + 1));
        // Blanks inside the quotes survive because trimming came first; the size test keeps a lone
        // quote from counting as a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        m_values[group.empty() ? key : group + "/" + key] = value;
    }
}

std::string ZSettings::fullKey(const std::string &key) const
{
    return m_group.empty() ? key : m_group + "/" + key;
}

bool ZSettings::contains(const std::string &key) const
{
    return m_values.count(fullKey(key)) != 0;
}

ZVariant ZSettings::value(const std::string &key, const ZVariant &defaultValue) const
{
    // A key set to nothing is present and yields empty text, not the default.
    auto it = m_values.find(fullKey(key));
    return it == m_values.end() ? defaultValue : ZVariant(it->second);
}
