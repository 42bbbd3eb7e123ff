// ZDir: path operations on '/'-separated paths.
#pragma once

#include "zstring.h"

class ZDir {
public:
    // The path with runs of '/' collapsed to one, "." segments dropped and each ".."
    // taking away the segment before it; no trailing slash (save the root "/").
    // A leading slash is kept. In an absolute path a ".." at the root is dropped
    // ("/../a" is "/a"); in a relative path leading ".." segments that have nothing
    // to take away are kept ("a/../../b" is "../b"). A relative path that cancels
    // out entirely is "."; the empty path stays empty. Nothing else is interpreted:
    // a ':' or '\' is an ordinary character.
    static ZString cleanPath(const ZString &path);
};
