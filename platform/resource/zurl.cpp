/*
 * Splits URL text into its parts, keeps them in escaped form and puts them together again as text
 * or as a decoded path. The constructor cuts pieces off the front of one shrinking view, so the
 * order scheme, authority, path, query, fragment matters. Escaping on the way in and decoding on
 * the way out undo each other, except that escapes already valid in the input come back decoded.
 */
#include "zurl.h"

#include <string>
#include <string_view>

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isScheme(std::string_view s)
{
    if (s.empty() || !isAlpha(s.front()))
        return false;
    for (char c : s) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool isEscape(std::string_view s, std::size_t i)
{
    // The size test comes first, so a '%' in one of the last two places is answered without
    // reading past the end: for "%4", 0 + 2 is not below 2.
    return i + 2 < s.size() && s[i] == '%' && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0;
}

// Bytes that may not stand raw in a URL.
bool mustEscape(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7f)
        return true;
    switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return true;
    default:
        return false;
    }
}

// The stored form of a URL part: valid escapes stay as written, everything that
// may not stand raw (a stray '%' included) is escaped, so the text survives.
std::string escaped(std::string_view s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // A valid escape is copied whole and its two digits are skipped. Escaping its '%'
            // again would turn "%20" into "%2520", and path() would then give "%20" instead of a
            // blank.
            if (isEscape(s, i)) {
                out.append(s.substr(i, 3));
                i += 2;
            } else {
                out += "%25";
            }
        } else if (mustEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string decoded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isEscape(s, i)) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

ZUrl::ZUrl(const ZString &text)
{
    std::string_view rest = text.view();
    if (rest.empty())
        return;

    // A ':' ends a scheme just when it comes before any '/', '?' or '#', so "a/b:c" is a relative
    // path, while "1a:b" is refused because a scheme must begin with a letter.
    const std::size_t delim = rest.find_first_of(":/?#");
    if (delim != std::string_view::npos && rest[delim] == ':') {
        const std::string_view scheme = rest.substr(0, delim);
        if (!isScheme(scheme))
            return;
        std::string lower(scheme);
        for (char &c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        m_scheme = ZString(std::move(lower));
        rest.remove_prefix(delim + 1);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t end = rest.find_first_of("/?#");
        m_hasAuthority = true;
        m_authority = ZString(escaped(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }

    std::size_t end = rest.find_first_of("?#");
    m_path = ZString(escaped(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);

    if (rest.starts_with('?')) {
        rest.remove_prefix(1);
        end = rest.find('#');
        m_hasQuery = true;
        m_query = ZString(escaped(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    if (rest.starts_with('#')) {
        m_hasFragment = true;
        m_fragment = ZString(escaped(rest.substr(1)));
    }
    // Reached once the parts are stored; the early returns above leave the URL invalid with its
    // parts empty.
    m_valid = true;
}

ZString ZUrl::path() const
{
    return ZString(decoded(m_path.view()));
}

ZString ZUrl::toString() const
{
    if (!m_valid)
        return ZString();
    std::string out;
    if (!m_scheme.isEmpty()) {
        out += m_scheme.view();
        out += ':';
    }
    // The flags decide here, not the text, so "x?" keeps its empty query and stays different from
    // "x".
    if (m_hasAuthority) {
        out += "//";
        out += m_authority.view();
    }
    out += m_path.view();
    if (m_hasQuery) {
        out += '?';
        out += m_query.view();
    }
    if (m_hasFragment) {
        out += '#';
        out += m_fragment.view();
    }
    return ZString(std::move(out));
}
