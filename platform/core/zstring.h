// Text and byte types of the platform core.
//
// ZString is UTF-8 text; ZByteArray is raw bytes and, unlike ZString, tells a null
// array (no value at all) from an empty one. Both are thin value types over
// std::string so the rest of the tree can pass them to the standard library freely.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ZByteArray;

class ZString {
public:
    ZString() = default;
    ZString(const char *s) : m_s(s ? s : "") {}
    ZString(std::string s) : m_s(std::move(s)) {}
    ZString(std::string_view s) : m_s(s) {}
    ZString(const char *s, std::size_t n) : m_s(s, n) {}

    bool isEmpty() const { return m_s.empty(); }
    std::size_t size() const { return m_s.size(); }
    std::size_t length() const { return m_s.size(); }
    const char *c_str() const { return m_s.c_str(); }
    const std::string &toStdString() const { return m_s; }
    std::string_view view() const { return m_s; }
    operator std::string_view() const { return m_s; }

    bool startsWith(std::string_view p) const { return m_s.starts_with(p); }
    bool endsWith(std::string_view p) const { return m_s.ends_with(p); }
    bool startsWith(char c) const { return !m_s.empty() && m_s.front() == c; }
    ZString &prepend(std::string_view p) { m_s.insert(0, p); return *this; }
    ZString &prepend(char c) { m_s.insert(m_s.begin(), c); return *this; }
    ZString &append(std::string_view p) { m_s.append(p); return *this; }
    ZString &operator+=(std::string_view p) { m_s.append(p); return *this; }
    char at(std::size_t i) const { return m_s.at(i); }
    ZString mid(std::size_t pos, std::size_t n = std::string::npos) const
    {
        return pos >= m_s.size() ? ZString() : ZString(m_s.substr(pos, n));
    }

    ZByteArray toUtf8() const;

    friend bool operator==(const ZString &a, const ZString &b) { return a.m_s == b.m_s; }
    friend bool operator==(const ZString &a, const char *b) { return a.m_s == (b ? b : ""); }
    friend auto operator<=>(const ZString &a, const ZString &b) { return a.m_s <=> b.m_s; }
    friend ZString operator+(const ZString &a, std::string_view b) { ZString r(a); r += b; return r; }

private:
    std::string m_s;
};

class ZByteArray {
public:
    ZByteArray() = default;  // null
    ZByteArray(const char *s) : m_null(s == nullptr), m_s(s ? s : "") {}
    ZByteArray(const char *s, std::size_t n) : m_null(false), m_s(s, n) {}
    ZByteArray(std::string s) : m_null(false), m_s(std::move(s)) {}
    ZByteArray(std::string_view s) : m_null(false), m_s(s) {}

    bool isNull() const { return m_null; }
    bool isEmpty() const { return m_s.empty(); }
    std::size_t size() const { return m_s.size(); }
    const char *constData() const { return m_s.c_str(); }
    const char *data() const { return m_s.c_str(); }
    const std::string &toStdString() const { return m_s; }
    std::string_view view() const { return m_s; }
    ZString toString() const { return ZString(m_s); }

    friend bool operator==(const ZByteArray &a, const ZByteArray &b)
    {
        return a.m_null == b.m_null && a.m_s == b.m_s;
    }

private:
    bool m_null = true;
    std::string m_s;
};

inline ZByteArray ZString::toUtf8() const { return ZByteArray(m_s); }

// Text counted in characters: Unicode code points of the UTF-8 bytes, a byte that
// starts no well-formed sequence counting as one character of its own.
namespace ZText {
// The byte length of the character that starts at byte `i` (1 for a malformed byte).
inline std::size_t characterBytes(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}
// The number of characters.
inline std::size_t length(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += characterBytes(s, i))
        ++n;
    return n;
}
// The byte offset of character `n` (the size when the text has fewer characters).
inline std::size_t offset(std::string_view s, std::size_t n)
{
    std::size_t i = 0;
    for (; n > 0 && i < s.size(); --n)
        i += characterBytes(s, i);
    return i;
}
}  // namespace ZText

template <>
struct std::hash<ZString> {
    std::size_t operator()(const ZString &s) const noexcept { return std::hash<std::string>{}(s.toStdString()); }
};
