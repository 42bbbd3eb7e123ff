// ZSettings: read access to an INI-style settings file.
//
// Format: "[Group]" lines open a group; "key = value" lines set a key in it (keys
// before any group belong to the general group ""); blank lines and lines starting
// with ';' or '#' are ignored; blanks around keys and values are dropped, and a
// value in double quotes loses its quotes. A later duplicate key wins. Lines that
// are none of these are skipped with a warning naming the file and line.
#pragma once

#include "zvariant.h"

#include <map>
#include <string>

class ZSettings {
public:
    explicit ZSettings(const std::string &fileName);

    // False when the file is missing, not a regular file or larger than a settings file
    // may be (4 MB); errorString() then says which.
    bool isReadable() const { return m_readable; }
    const std::string &errorString() const { return m_error; }
    const std::string &fileName() const { return m_fileName; }

    // Keys are "Group/Key" or, inside beginGroup("Group"), "Key".
    void beginGroup(const std::string &group) { m_group = group; }
    void endGroup() { m_group.clear(); }
    const std::string &group() const { return m_group; }

    bool contains(const std::string &key) const;
    // The value as text, or `defaultValue` when the key is absent.
    ZVariant value(const std::string &key, const ZVariant &defaultValue = ZVariant()) const;

private:
    std::string fullKey(const std::string &key) const;
    std::string m_fileName;
    std::string m_group;
    bool m_readable = false;
    std::string m_error;
    std::map<std::string, std::string> m_values;  // "Group/Key" -> value
};
