// The resource compiler's core: lays out a set of files as the three tables of a
// resource bundle (format version 3, see zresourceformat.h) and writes them as a
// C++ source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zurcc {

struct Entry {
    std::string path;     // resource path: absolute, clean ("/zu/zml/x/y.zml")
    std::string content;  // the file's bytes
    bool compress = false;
};

struct Tables {
    std::vector<unsigned char> tree;
    std::vector<unsigned char> names;
    std::vector<unsigned char> data;
    bool hasCompressed = false;
};

// Builds the tables, with every directory from the root down to each entry. Fails
// (with a message in *error) on an invalid or duplicate path, a path that is both
// a file and a directory, or a table that would outgrow the format.
bool buildTables(const std::vector<Entry> &entries, Tables *out, std::string *error);

// Whether `name` can be used in the generated function names.
bool isIdentifier(std::string_view name);

// The C++ source defining the tables and the bundle's functions
//   bool zu_register_bundle_<name>();
//   bool zu_unregister_bundle_<name>();
// It registers nothing by itself: the module calls these in its own order.
std::string generateSource(const std::string &name, const Tables &tables, const std::string &origin);

}  // namespace zurcc
