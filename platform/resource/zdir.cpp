/*
 * Cleans a path purely as text, without asking a file system: the input is cut at each '/', a
 * stack holds the segments that survive, and the result is joined from that stack.
 */
#include "zdir.h"

#include <string>
#include <string_view>
#include <vector>

ZString ZDir::cleanPath(const ZString &path)
{
    const std::string_view in = path.view();
    if (in.empty())
        return ZString();
    const bool absolute = in.front() == '/';

    std::vector<std::string_view> segments;
    std::size_t pos = 0;
    while (pos <= in.size()) {
        std::size_t end = in.find('/', pos);
        if (end == std::string_view::npos)
            end = in.size();
        const std::string_view seg = in.substr(pos, end - pos);
        pos = end + 1;
        if (seg.empty() || seg == ".")
            continue;
        if (seg == "..") {
            // A kept ".." is never popped, so "a/../../b" takes the stack through [a], [], [..]
            // and [.., b].
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(seg);
            // In an absolute path there is nothing above the root.
            continue;
        }
        segments.push_back(seg);
    }

    std::string out;
    out.reserve(in.size());
    if (absolute)
        out += '/';
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i)
            out += '/';
        out += segments[i];
    }
    // Only a relative path can end up empty here, since an absolute one already holds its '/'.
    if (out.empty())
        return ZString(".");
    return ZString(std::move(out));
}
