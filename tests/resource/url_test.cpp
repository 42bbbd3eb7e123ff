// ZUrl parsing and ZDir::cleanPath, as tables of cases.
#include "zdir.h"
#include "zresource.h"
#include "zurl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds tables of input strings to the URL parser, the path cleaner and the resource path mapper,
// and compares what comes back as std::string. URL cases check two forms of one input, the decoded
// path and the escaped text, then parse that text again. The resource path cases combine the other
// two subjects, since a URL has to be decoded and its dot segments resolved before it gives a
// path. The tests share no state, so rows can be added or reordered freely.
struct UrlCase {
    const char *input;
    bool valid;
    const char *scheme;
    const char *authority;
    // A std::string compares by length, so a decoded "%00" is checked together with what follows
    // it. A const char * would end at the NUL, which is why that row also passes the length 4.
    std::string path;  // decoded; may hold a NUL
    const char *text;  // toString()
};

TEST(ZUrl, ParsesAndDecodes)
{
    // In "zrc:/%%41" the first percent sign has no two hex digits after it and stays text, while
    // "%41" decodes to A: the path is "/%A" and the text "/%25%41". Rows that are not valid expect
    // every part to be empty.
    const UrlCase cases[] = {
        {"zrc:/zu/zml/ZuVireo/Controls/Verdant/Button.zml", true, "zrc", "",
         "/zu/zml/ZuVireo/Controls/Verdant/Button.zml", "zrc:/zu/zml/ZuVireo/Controls/Verdant/Button.zml"},
        {"zrc:zu/zml/Button.zml", true, "zrc", "", "zu/zml/Button.zml", "zrc:zu/zml/Button.zml"},
        {"file:///x", true, "file", "", "/x", "file:///x"},
        {"zrc://host/a/b", true, "zrc", "host", "/a/b", "zrc://host/a/b"},
        {"ZRC:/a", true, "zrc", "", "/a", "zrc:/a"},
        {"zrc:", true, "zrc", "", "", "zrc:"},
        {"zrc:/a?q=1#frag", true, "zrc", "", "/a", "zrc:/a?q=1#frag"},
        {"zrc:/a#b?c", true, "zrc", "", "/a", "zrc:/a#b?c"},
        // Escapes: valid ones decode in path() and stay as written in toString().
        {"zrc:/a%20b", true, "zrc", "", "/a b", "zrc:/a%20b"},
        {"zrc:/%41%62c", true, "zrc", "", "/Abc", "zrc:/%41%62c"},
        {"zrc:/a%2Fb", true, "zrc", "", "/a/b", "zrc:/a%2Fb"},
        {"zrc:/a%00b", true, "zrc", "", std::string("/a\0b", 4), "zrc:/a%00b"},
        // Bad escapes are text: kept literally in path(), escaped in toString().
        {"zrc:/%zz", true, "zrc", "", "/%zz", "zrc:/%25zz"},
        {"zrc:/a%4", true, "zrc", "", "/a%4", "zrc:/a%254"},
        {"zrc:/a%", true, "zrc", "", "/a%", "zrc:/a%25"},
        {"zrc:/%%41", true, "zrc", "", "/%A", "zrc:/%25%41"},
        {"zrc:/a%4g", true, "zrc", "", "/a%4g", "zrc:/a%254g"},
        // Raw bytes that may not stand in a URL.
        {"zrc:/a b", true, "zrc", "", "/a b", "zrc:/a%20b"},
        {"zrc:/\xc3\xbc", true, "zrc", "", "/\xc3\xbc", "zrc:/%C3%BC"},
        {"zrc:/a\"<>|", true, "zrc", "", "/a\"<>|", "zrc:/a%22%3C%3E%7C"},
        // Relative URLs: no scheme.
        {"relative/path", true, "", "", "relative/path", "relative/path"},
        {"/abs/path", true, "", "", "/abs/path", "/abs/path"},
        {"a/b:c", true, "", "", "a/b:c", "a/b:c"},
        // Not URLs.
        {"", false, "", "", "", ""},
        {":/zu/zml/x", false, "", "", "", ""},
        {"1abc:/x", false, "", "", "", ""},
        {"a b:/x", false, "", "", "", ""},
    };
    for (const UrlCase &c : cases) {
        SCOPED_TRACE(c.input);
        const ZUrl url{ZString(c.input)};
        EXPECT_EQ(url.isValid(), c.valid);
        EXPECT_EQ(url.scheme().toStdString(), c.scheme);
        EXPECT_EQ(url.authority().toStdString(), c.authority);
        EXPECT_EQ(url.path().toStdString(), c.path);
        EXPECT_EQ(url.toString().toStdString(), c.text);
        // The text form parses back to the same URL.
        if (c.valid) {
            // Writing must be stable: "%zz" is written as "%25zz", which has to come back as
            // "%25zz" and not grow to "%2525zz".
            const ZUrl again{url.toString()};
            EXPECT_EQ(again.path().toStdString(), c.path);
            EXPECT_EQ(again.toString().toStdString(), c.text);
        }
    }
}

TEST(ZDir, CleanPath)
{
    // A ".." removes the segment before it. With none left it is dropped after a root but kept in
    // a relative path, so "a/../../b" becomes "../b". Backslash and colon are ordinary characters:
    // "a\b" is one segment, and one ".." removes it whole.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/a//b///c/", "/a/b/c"},
        {"a/b/", "a/b"},
        {"a/./b", "a/b"},
        {"./a", "a"},
        {".", "."},
        {"./", "."},
        {"a/..", "."},
        {"/a/b/../c", "/a/c"},
        {"/a/b/../../..", "/"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"../../a/..", "../.."},
        {"zu/zml/x", "zu/zml/x"},
        {"/zu/zml/ZuVireo/./Controls//Verdant/../Verdant/Button.zml", "/zu/zml/ZuVireo/Controls/Verdant/Button.zml"},
        {"...", "..."},
        {"/a/.b/..c/", "/a/.b/..c"},
        {":/zu/../x", ":/x"},
        {"a\\b/../c", "c"},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(ZDir::cleanPath(ZString(in)).toStdString(), out);
    }
}

TEST(ZResource, ResourcePathOfPathsAndUrls)
{
    // Results are rooted as if the slash were there before the dots are resolved: "a/../../b"
    // gives "/b" here, where cleanPath alone gives "../b". A lone ":" stays empty and does not
    // turn into "/".
    const std::pair<const char *, const char *> paths[] = {
        {"/zu/zml/x", "/zu/zml/x"},
        {":/zu/zml/x", "/zu/zml/x"},
        {":zu/zml/x", "/zu/zml/x"},
        {"zu/zml/x", "/zu/zml/x"},
        {":/zu//zml/./a/../x/", "/zu/zml/x"},
        {"/a/../../b", "/b"},
        {"a/../../b", "/b"},
        {":", ""},
        {"", ""},
        {"/", "/"},
    };
    for (const auto &[in, out] : paths) {
        SCOPED_TRACE(in);
        EXPECT_EQ(ZResource::resourcePath(ZString(in)).toStdString(), out);
    }

    // Other schemes, or none, map to an empty path, and the authority is ignored. Escapes are
    // decoded before cleaning, so "%2e%2e" acts as ".." and removes "y".
    const std::pair<const char *, const char *> urls[] = {
        {"zrc:/zu/zml/x", "/zu/zml/x"},
        {"zrc:zu/zml/x", "/zu/zml/x"},
        {"zrc:///zu/zml/x", "/zu/zml/x"},
        {"zrc://anyhost/zu/zml/x", "/zu/zml/x"},
        {"zrc:/zu/%7A%6Dl/x", "/zu/zml/x"},
        {"zrc:/zu/zml/y/%2e%2e/x", "/zu/zml/x"},
        {"zrc:/zu//zml/./x", "/zu/zml/x"},
        {"zrc:", ""},
        {"file:///zu/zml/x", ""},
        {"http://zu/zml/x", ""},
        {"/zu/zml/x", ""},  // no scheme
    };
    for (const auto &[in, out] : urls) {
        SCOPED_TRACE(in);
        EXPECT_EQ(ZResource::resourcePath(ZUrl{ZString(in)}).toStdString(), out);
    }
}

}  // namespace
