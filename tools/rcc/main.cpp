// zu-rcc: compiles a list of files into a resource bundle, as a C++ source.
//
//   zu-rcc --name NAME [--depfile FILE] -o OUTPUT.cpp LIST
//
// LIST holds one entry per line: the resource path, the source file and the
// compress flag (1: store zlib-compressed, 0: store as is), separated by blanks or
// tabs. The source file may contain blanks (the path and the flag cannot); a
// relative source file is taken from the list's directory. Empty lines and lines
// beginning with '#' are skipped.
#include "rccbundle.h"

#include <zfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int fail(const std::string &message)
{
    std::cerr << "zu-rcc: " << message << '\n';
    return 1;
}

// A list or an entry's source: a regular file (a directory or a device is an error,
// not an empty resource).
bool readFile(const fs::path &path, std::string *out, std::string *error)
{
    return zReadFile(path.string(), ZFileLimitBinary, out, error);
}

bool writeFile(const fs::path &path, const std::string &content)
{
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(content.data(), std::streamsize(content.size())) || !out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string depfileEscape(const std::string &path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string name, output, depfile, list;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string *target) {
            if (i + 1 >= argc)
                return false;
            *target = argv[++i];
            return true;
        };
        if (arg == "--name") {
            if (!value(&name))
                return fail("--name needs a value");
        } else if (arg == "-o") {
            if (!value(&output))
                return fail("-o needs a value");
        } else if (arg == "--depfile") {
            if (!value(&depfile))
                return fail("--depfile needs a value");
        } else if (!arg.empty() && arg.front() != '-' && list.empty()) {
            list = arg;
        } else {
            return fail("usage: zu-rcc --name NAME [--depfile FILE] -o OUTPUT.cpp LIST");
        }
    }
    if (name.empty() || output.empty() || list.empty())
        return fail("usage: zu-rcc --name NAME [--depfile FILE] -o OUTPUT.cpp LIST");
    if (!zurcc::isIdentifier(name))
        return fail("bundle name \"" + name + "\" is not an identifier");

    std::string listText, why;
    if (!readFile(list, &listText, &why))
        return fail("cannot read " + list + ": " + why);
    const fs::path base = fs::absolute(list).parent_path();

    std::vector<zurcc::Entry> entries;
    std::vector<std::string> inputs{fs::absolute(list).lexically_normal().string()};
    std::istringstream lines(listText);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        const std::string where = list + ":" + std::to_string(lineNo) + ": ";
        line = trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        const auto first = line.find_first_of(" \t");
        const auto last = line.find_last_of(" \t");
        if (first == std::string::npos)
            return fail(where + "expected: resource path, source file, compress flag");
        const std::string flag = line.substr(last + 1);
        const std::string source = trim(line.substr(first, last - first));
        if (source.empty())
            return fail(where + "expected: resource path, source file, compress flag");
        if (flag != "0" && flag != "1")
            return fail(where + "compress flag must be 0 or 1, not \"" + flag + "\"");
        zurcc::Entry e;
        e.path = line.substr(0, first);
        e.compress = flag == "1";
        fs::path src(source);
        if (src.is_relative())
            src = base / src;
        src = src.lexically_normal();
        if (!readFile(src, &e.content, &why))
            return fail(where + "cannot read " + src.string() + ": " + why);
        inputs.push_back(src.string());
        entries.push_back(std::move(e));
    }

    zurcc::Tables tables;
    std::string error;
    if (!zurcc::buildTables(entries, &tables, &error))
        return fail(list + ": " + error);
    if (!writeFile(output, zurcc::generateSource(name, tables, fs::path(list).filename().string())))
        return fail("cannot write " + output);

    if (!depfile.empty()) {
        std::string deps = depfileEscape(output) + ":";
        for (const std::string &in : inputs)
            deps += " \\\n  " + depfileEscape(in);
        deps += "\n";
        if (!writeFile(depfile, deps))
            return fail("cannot write " + depfile);
    }
    return 0;
}
