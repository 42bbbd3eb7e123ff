#include "rccbundle.h"

#include "zdir.h"
#include "zresourceformat.h"

#include <zlib.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>

namespace zurcc {

namespace {

using namespace zresformat;

struct Node {
    bool directory = true;
    const Entry *entry = nullptr;
    std::map<std::string, std::unique_ptr<Node>> children;  // sorted byte by byte
};

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::size_t pos = 1;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        segments.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return segments;
}

void beginTable(std::vector<unsigned char> &t, unsigned char kind)
{
    t.assign(kHeaderSize, 0);
    t[0] = 'Z';
    t[1] = 'R';
    t[2] = kind;
    t[3] = static_cast<unsigned char>(kVersion);
}

void appendU32(std::vector<unsigned char> &t, std::uint32_t v)
{
    t.resize(t.size() + 4);
    writeU32(t.data() + t.size() - 4, v);
}

bool finishTable(std::vector<unsigned char> &t, const char *what, std::string *error)
{
    if (t.size() > std::numeric_limits<std::uint32_t>::max()) {
        *error = std::string("the ") + what + " table outgrows 4 GiB";
        return false;
    }
    writeU32(t.data() + 4, static_cast<std::uint32_t>(t.size()));
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), t.data() + kHeaderSize, static_cast<uInt>(t.size() - kHeaderSize));
    writeU32(t.data() + 8, static_cast<std::uint32_t>(crc));
    return true;
}

}  // namespace

bool buildTables(const std::vector<Entry> &entries, Tables *out, std::string *error)
{
    Node root;
    for (const Entry &e : entries) {
        if (e.path.size() < 2 || e.path.front() != '/' || ZDir::cleanPath(ZString(e.path)) != ZString(e.path)) {
            *error = "resource path \"" + e.path + "\" is not an absolute, clean file path";
            return false;
        }
        const std::vector<std::string> segments = splitPath(e.path);
        Node *dir = &root;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const std::string &seg = segments[i];
            if (seg.size() > std::numeric_limits<std::uint16_t>::max() || seg.find('\0') != std::string::npos) {
                *error = "resource path \"" + e.path + "\" has an invalid name";
                return false;
            }
            const bool last = i + 1 == segments.size();
            auto &slot = dir->children[seg];
            if (!slot) {
                slot = std::make_unique<Node>();
                slot->directory = !last;
                if (last)
                    slot->entry = &e;
            } else if (last || !slot->directory) {
                *error = "resource path \"" + e.path + "\" clashes with an earlier entry";
                return false;
            }
            dir = slot.get();
        }
    }

    // Breadth first: every directory's children get consecutive indices after it.
    std::vector<std::pair<const std::string *, const Node *>> order{{nullptr, &root}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const auto &[name, child] : order[i].second->children)
            order.emplace_back(&name, child.get());
    }
    if (order.size() > (std::numeric_limits<std::uint32_t>::max() - kTreeFixedSize) / kNodeSize) {
        *error = "too many entries";
        return false;
    }

    Tables t;
    beginTable(t.tree, kKindTree);
    beginTable(t.names, kKindNames);
    beginTable(t.data, kKindData);
    appendU32(t.tree, static_cast<std::uint32_t>(order.size()));

    std::map<std::string, std::uint32_t> nameOffsets;
    std::uint32_t nextChild = 1;
    for (const auto &[name, node] : order) {
        std::uint32_t nameOff = 0;
        if (name) {
            auto [it, fresh] = nameOffsets.emplace(*name, static_cast<std::uint32_t>(t.names.size()));
            if (fresh) {
                t.names.resize(t.names.size() + 2);
                writeU16(t.names.data() + t.names.size() - 2, static_cast<std::uint16_t>(name->size()));
                t.names.insert(t.names.end(), name->begin(), name->end());
                if (t.names.size() > std::numeric_limits<std::uint32_t>::max()) {
                    *error = "the names table outgrows 4 GiB";
                    return false;
                }
            }
            nameOff = it->second;
        }
        appendU32(t.tree, nameOff);
        if (node->directory) {
            const auto count = static_cast<std::uint32_t>(node->children.size());
            appendU32(t.tree, kFlagDirectory);
            appendU32(t.tree, count);
            appendU32(t.tree, count ? nextChild : 0);
            nextChild += count;
            continue;
        }
        const Entry &e = *node->entry;
        std::string stored;
        if (e.compress) {
            if (e.content.size() > std::numeric_limits<std::uint32_t>::max()) {
                *error = "\"" + e.path + "\" is too large";
                return false;
            }
            uLongf len = compressBound(static_cast<uLong>(e.content.size()));
            stored.assign(4 + len, '\0');
            writeU32(reinterpret_cast<unsigned char *>(stored.data()), static_cast<std::uint32_t>(e.content.size()));
            if (compress2(reinterpret_cast<Bytef *>(stored.data() + 4), &len,
                          reinterpret_cast<const Bytef *>(e.content.data()), static_cast<uLong>(e.content.size()),
                          Z_BEST_COMPRESSION)
                != Z_OK) {
                *error = "cannot compress \"" + e.path + "\"";
                return false;
            }
            stored.resize(4 + len);
            t.hasCompressed = true;
        } else {
            stored = e.content;
        }
        if (t.data.size() + 4 + stored.size() > std::numeric_limits<std::uint32_t>::max()) {
            *error = "the data table outgrows 4 GiB";
            return false;
        }
        appendU32(t.tree, e.compress ? kFlagCompressed : 0);
        appendU32(t.tree, static_cast<std::uint32_t>(t.data.size()));
        appendU32(t.tree, 0);
        appendU32(t.data, static_cast<std::uint32_t>(stored.size()));
        t.data.insert(t.data.end(), stored.begin(), stored.end());
    }

    if (!finishTable(t.tree, "tree", error) || !finishTable(t.names, "names", error)
        || !finishTable(t.data, "data", error))
        return false;
    *out = std::move(t);
    return true;
}

bool isIdentifier(std::string_view name)
{
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

namespace {

void appendArray(std::string &out, const char *name, const std::vector<unsigned char> &bytes)
{
    static const char hex[] = "0123456789abcdef";
    out += "const unsigned char ";
    out += name;
    out += "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += (i % 16 == 0) ? "\n    " : " ";
        out += "0x";
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xf];
        out += ',';
    }
    out += "\n};\n\n";
}

}  // namespace

std::string generateSource(const std::string &name, const Tables &tables, const std::string &origin)
{
    std::string out;
    out += "// Resource bundle \"" + name + "\", generated by zu-rcc from " + origin + ". Do not edit.\n";
    out += "#include \"zresource.h\"\n\nnamespace {\n\n";
    appendArray(out, "tree", tables.tree);
    appendArray(out, "names", tables.names);
    appendArray(out, "data", tables.data);
    out += "}  // namespace\n\n";
    out += "bool zu_register_bundle_" + name + "();\n";
    out += "bool zu_unregister_bundle_" + name + "();\n\n";
    out += "bool zu_register_bundle_" + name + "()\n{\n    return zRegisterResourceData(3, tree, names, data);\n}\n\n";
    out += "bool zu_unregister_bundle_" + name + "()\n{\n";
    if (tables.hasCompressed)
        out += "    // The bundle holds compressed entries: it needs the resource system's zlib support.\n"
               "    return zUnregisterResourceData(3 + zu_resourceFeatureZlib, tree, names, data);\n}\n";
    else
        out += "    return zUnregisterResourceData(3, tree, names, data);\n}\n";
    return out;
}

}  // namespace zurcc
