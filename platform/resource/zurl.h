// ZUrl: a URL split into scheme, authority, path, query and fragment.
//
// Parsing is lenient and never fails on odd bytes: characters that may not stand
// raw in a URL (blanks, controls, non-ASCII bytes, a '%' that does not begin a
// two-digit hexadecimal escape such as "%zz" or a trailing "%4") are kept as the
// text they were, by escaping them in the stored form. So path() gives back
// exactly what was written, with every valid escape decoded, and toString() is
// always a well-formed URL.
//
// A URL is invalid when it is empty or when the part before its first ':' (ahead
// of any '/', '?' or '#') is not a scheme: a letter followed by letters, digits,
// '+', '-' or '.'. Text without such a colon is a relative URL (no scheme, the whole
// text up to '?' or '#' is the path). The scheme is kept in lower case.
#pragma once

#include "zstring.h"

class ZUrl {
public:
    ZUrl() = default;
    explicit ZUrl(const ZString &text);

    bool isValid() const { return m_valid; }

    ZString scheme() const { return m_scheme; }
    // The authority ("host" of "zrc://host/x"), as written; empty when there is none.
    ZString authority() const { return m_authority; }
    bool hasAuthority() const { return m_hasAuthority; }
    // The path with every valid percent escape decoded.
    ZString path() const;
    // The URL in its well-formed text form; empty for an invalid URL.
    ZString toString() const;

    friend bool operator==(const ZUrl &a, const ZUrl &b) { return a.toString() == b.toString(); }

private:
    bool m_valid = false;
    bool m_hasAuthority = false;
    bool m_hasQuery = false;
    bool m_hasFragment = false;
    ZString m_scheme;
    ZString m_authority;
    ZString m_path;  // stored escaped
    ZString m_query;
    ZString m_fragment;
};
