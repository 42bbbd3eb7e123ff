/*
 * Holds the registered resource bundles and answers path lookups from them. A bundle is three byte
 * tables (tree, names, data) that stay in the caller's memory; registering one checks the tables
 * against each other and builds an index from path to node, and later reads follow the stored
 * offsets without checking them again. Paths and URLs are first brought to one absolute, cleaned
 * form, which is also the form of the index keys. Lookups go from the newest bundle to the oldest,
 * while a directory listing merges the bundles. Each successful registration or removal advances a
 * generation counter.
 */
#include "zresource.h"

#include "zdir.h"
#include "zglobal.h"
#include "zresourceformat.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A const at namespace scope has internal linkage by default; extern makes this a symbol that
// other modules can link against.
extern const unsigned char zu_resourceFeatureZlib = 1;

namespace {

using namespace zresformat;

// No node can have this index: a 32-bit node count leaves the highest index at least one below it.
constexpr std::uint32_t kNoParent = std::numeric_limits<std::uint32_t>::max();

// The table pointers are borrowed, so the tables must stay in place and unchanged until the bundle
// is unregistered. The accessors check no bounds and rely on openBundle having accepted the node
// they are given.
struct Bundle {
    const unsigned char *tree = nullptr;
    const unsigned char *names = nullptr;
    const unsigned char *data = nullptr;
    std::uint32_t namesLength = 0;
    // Resource path of every node, files and directories, to its index.
    std::unordered_map<std::string, std::uint32_t> index;

    // A node record holds its name offset at 0 and its flags at 4. The fields at 8 and 12 are the
    // child count and first child of a directory, or the data offset and a zero for a file.
    const unsigned char *node(std::uint32_t i) const { return tree + kTreeFixedSize + kNodeSize * i; }
    std::uint32_t flags(std::uint32_t i) const { return readU32(node(i) + 4); }
    bool isDirectory(std::uint32_t i) const { return flags(i) & kFlagDirectory; }
    bool isCompressed(std::uint32_t i) const { return flags(i) & kFlagCompressed; }
    // A names entry is a two-byte length followed by that many bytes, and the view points straight
    // into the table. Not meant for the root, whose offset 0 is the table header rather than an
    // entry.
    std::string_view name(std::uint32_t i) const
    {
        const std::uint32_t off = readU32(node(i));
        return std::string_view(reinterpret_cast<const char *>(names + off + 2), readU16(names + off));
    }
};

// The bundle as the registration trace names it: its first file (the index is
// unordered, so the smallest path) and the number of files.
std::string describe(const Bundle &b)
{
    std::string first;
    std::size_t files = 0;
    for (const auto &[path, i] : b.index) {
        if (b.isDirectory(i))
            continue;
        ++files;
        if (first.empty() || path < first)
            first = path;
    }
    // A bundle of directories alone gives an empty path and "(0 files)".
    return first + " (" + std::to_string(files) + (files == 1 ? " file)" : " files)");
}

// Never destroyed: modules unregister their bundles from exit-time handlers, which
// may run after the destructors of this library's statics.
std::vector<std::unique_ptr<Bundle>> &bundles()
{
    static auto *list = new std::vector<std::unique_ptr<Bundle>>;
    return *list;
}

// Checks a table's header and checksum; on success *length is the table's length.
bool openTable(const unsigned char *table, unsigned char kind, const char *what, std::uint32_t *length,
               std::string *why)
{
    if (!table) {
        *why = std::string(what) + " table is null";
        return false;
    }
    if (table[0] != 'Z' || table[1] != 'R' || table[2] != kind) {
        *why = std::string(what) + " table has a bad magic";
        return false;
    }
    if (table[3] != kVersion) {
        *why = std::string(what) + " table has format version " + std::to_string(table[3]) + ", expected 3";
        return false;
    }
    const std::uint32_t len = readU32(table + 4);
    // Must precede the checksum: len - kHeaderSize is unsigned and would wrap to a huge length.
    if (len < kHeaderSize) {
        *why = std::string(what) + " table is shorter than its header";
        return false;
    }
    // The checksum covers what follows the header, not the header itself.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), table + kHeaderSize, len - kHeaderSize);
    if (crc != readU32(table + 8)) {
        *why = std::string(what) + " table fails its checksum (truncated or corrupt)";
        return false;
    }
    *length = len;
    return true;
}

// A name must be exactly one path segment. A "." or ".." would make an index key that no cleaned
// path can match, and a '/' could make the key of a deeper node.
bool validName(std::string_view n)
{
    if (n.empty() || n == "." || n == "..")
        return false;
    return n.find('/') == std::string_view::npos && n.find('\0') == std::string_view::npos;
}

// Validates the three tables against each other and fills in the bundle's index.
bool openBundle(Bundle &b, std::string *why)
{
    // Stops at the first fault and puts the reason in *why. The index may then be partly filled,
    // so the caller has to discard the bundle.
    std::uint32_t treeLen = 0, namesLen = 0, dataLen = 0;
    if (!openTable(b.tree, kKindTree, "tree", &treeLen, why) || !openTable(b.names, kKindNames, "names", &namesLen, why)
        || !openTable(b.data, kKindData, "data", &dataLen, why))
        return false;
    b.namesLength = namesLen;

    if (treeLen < kTreeFixedSize) {
        *why = "tree table has no node count";
        return false;
    }
    const std::uint32_t count = readU32(b.tree + kHeaderSize);
    // Computed in 64 bits, so that a huge node count cannot wrap round to a matching length.
    if (std::uint64_t(treeLen) != kTreeFixedSize + std::uint64_t(kNodeSize) * count) {
        *why = "tree table length does not match its node count";
        return false;
    }
    if (count == 0) {
        *why = "tree table has no root";
        return false;
    }

    std::vector<std::uint32_t> parent(count, kNoParent);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char *n = b.node(i);
        const std::uint32_t nameOff = readU32(n), flags = readU32(n + 4), a = readU32(n + 8), c = readU32(n + 12);
        const std::string at = "node " + std::to_string(i) + ": ";
        if (flags & ~kKnownFlags) {
            *why = at + "unknown flags";
            return false;
        }
        const bool dir = flags & kFlagDirectory;
        if (i == 0) {
            if (!dir || nameOff != 0) {
                *why = "the root node is not a nameless directory";
                return false;
            }
        } else {
            // The order matters: the two length bytes must lie inside the table before readU16
            // reads them, and only then can the end of the name be tested. name(i) below depends
            // on both.
            if (nameOff < kHeaderSize || std::uint64_t(nameOff) + 2 > namesLen
                || std::uint64_t(nameOff) + 2 + readU16(b.names + nameOff) > namesLen) {
                *why = at + "name lies outside the names table";
                return false;
            }
            if (!validName(b.name(i))) {
                *why = at + "invalid name";
                return false;
            }
        }
        if (dir) {
            if (flags & kFlagCompressed) {
                *why = at + "directory marked compressed";
                return false;
            }
            if (a == 0) {
                if (c != 0) {
                    *why = at + "empty directory with a first child";
                    return false;
                }
                continue;
            }
            if (c <= i) {
                // Children always follow their directory; pointing back up could form a cycle.
                *why = at + "directory refers back up the tree";
                return false;
            }
            // With 10 nodes, first child 8 and 2 children pass (nodes 8 and 9), but 3 children are
            // refused. The check also keeps c + a in the loop below from overflowing.
            if (std::uint64_t(c) + a > count) {
                *why = at + "children lie outside the tree";
                return false;
            }
            for (std::uint32_t k = c; k < c + a; ++k) {
                // One parent at most per node here, and at least one by the check after this loop,
                // make the nodes a single tree under node 0.
                if (parent[k] != kNoParent) {
                    *why = "node " + std::to_string(k) + ": claimed by two directories";
                    return false;
                }
                parent[k] = i;
            }
        } else {
            if (c != 0) {
                *why = at + "reserved field of a file is not zero";
                return false;
            }
            // As with names, the four-byte length must itself fit before it is read, then the
            // bytes it announces.
            if (a < kHeaderSize || std::uint64_t(a) + 4 > dataLen) {
                *why = at + "data offset lies outside the data table";
                return false;
            }
            const std::uint32_t stored = readU32(b.data + a);
            if (std::uint64_t(a) + 4 + stored > dataLen) {
                *why = at + "data runs past the end of the data table";
                return false;
            }
            if (flags & kFlagCompressed) {
                if (stored < 4) {
                    *why = at + "compressed data has no length";
                    return false;
                }
                const std::uint32_t plain = readU32(b.data + a + 4);
                // readFile allocates the plain length before it inflates, so a small stream must
                // not be able to ask for an enormous buffer.
                if (plain > std::uint64_t(stored - 4) * kMaxInflateRatio) {
                    *why = at + "compressed data claims an impossible plain length";
                    return false;
                }
            }
        }
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        if (parent[i] == kNoParent) {
            *why = "node " + std::to_string(i) + ": not in any directory";
            return false;
        }
    }
    // Every node now has its parent earlier in the table, so paths build in one pass.
    std::vector<std::string> paths(count);
    paths[0] = "/";
    b.index.emplace(paths[0], 0);
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint32_t p = parent[i];
        // A directory's children are consecutive nodes, so comparing each with its left neighbour
        // proves the whole order. Strict order also rules out duplicate names, so every path goes
        // into the index once.
        if (i > 1 && parent[i - 1] == p && !(b.name(i - 1) < b.name(i))) {
            *why = "node " + std::to_string(i) + ": names of a directory are not in strictly ascending order";
            return false;
        }
        // The root adds nothing, or its children would start with "//": "icons" under the root is
        // "/icons", and "a.png" in it is "/icons/a.png".
        paths[i] = (p == 0 ? std::string() : paths[p]) + "/" + std::string(b.name(i));
        b.index.emplace(paths[i], i);
    }
    return true;
}

// The slash goes on before cleaning, so that ".." cannot climb past the root: "../a" becomes
// "/../a" and then "/a". An empty path stays empty, which find() answers with no hit.
ZString cleanResourcePath(std::string_view path)
{
    if (path.empty())
        return ZString();
    ZString p(path);
    if (!p.startsWith('/'))
        p.prepend('/');
    return ZDir::cleanPath(p);
}

// A null bundle means not found; node cannot tell, as 0 is also the root. The pointer is good only
// until that bundle is unregistered.
struct Hit {
    const Bundle *bundle = nullptr;
    std::uint32_t node = 0;
};

// The newest bundle that holds the path decides what it is.
Hit find(const ZString &resourcePath)
{
    if (resourcePath.isEmpty())
        return {};
    const auto &list = bundles();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto found = (*it)->index.find(resourcePath.toStdString());
        if (found != (*it)->index.end())
            return {it->get(), found->second};
    }
    return {};
}

// An empty file and a failure both return an empty array; only *ok tells them apart. ok may be
// null.
ZByteArray readFile(const ZString &resourcePath, bool *ok)
{
    if (ok)
        *ok = false;
    const Hit hit = find(resourcePath);
    if (!hit.bundle || hit.bundle->isDirectory(hit.node))
        return ZByteArray();
    const Bundle &b = *hit.bundle;
    // Offset and length were checked against the data table at registration, so they are followed
    // directly.
    const std::uint32_t off = readU32(b.node(hit.node) + 8);
    const std::uint32_t stored = readU32(b.data + off);
    const unsigned char *bytes = b.data + off + 4;
    if (!b.isCompressed(hit.node)) {
        if (ok)
            *ok = true;
        return ZByteArray(reinterpret_cast<const char *>(bytes), stored);
    }
    // Compressed data starts with its four-byte plain length, and the zlib stream takes up the
    // remaining stored - 4 bytes.
    const std::uint32_t plain = readU32(bytes);
    std::string out(plain, '\0');
    uLongf outLen = plain;
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &outLen, bytes + 4, stored - 4);
    // uncompress takes the buffer size in outLen and returns the bytes written there. A stream
    // that ends early still gives Z_OK, so the length is compared too.
    if (rc != Z_OK || outLen != plain) {
        zWarning("ZResource: compressed data of " + resourcePath.toStdString() + " is corrupt");
        return ZByteArray();
    }
    if (ok)
        *ok = true;
    return ZByteArray(std::move(out));
}

// Changes only when the list of bundles does, not on a refused call, so a caller can compare it
// with a remembered value to learn whether earlier lookups may be out of date.
unsigned g_generation = 0;

}  // namespace

unsigned zResourceGeneration()
{
    return g_generation;
}

bool zRegisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                           const unsigned char *data)
{
    if (version != kVersion) {
        zWarning("zRegisterResourceData: bundle refused: unsupported version " + std::to_string(version));
        return false;
    }
    for (const auto &b : bundles()) {
        // Compares addresses, not contents. Keeping each triple unique means
        // zUnregisterResourceData has one bundle at most to find.
        if (b->tree == tree && b->names == names && b->data == data) {
            zWarning("zRegisterResourceData: bundle refused: already registered");
            return false;
        }
    }
    auto b = std::make_unique<Bundle>();
    b->tree = tree;
    b->names = names;
    b->data = data;
    std::string why;
    // The bundle joins the list only after it has passed, so a refused one is never seen by a
    // lookup and leaves the generation alone.
    if (!openBundle(*b, &why)) {
        zWarning("zRegisterResourceData: bundle refused: " + why);
        return false;
    }
    if (zRegistrationTraceEnabled())
        zTraceRegistration("zRegisterResourceData(" + std::to_string(version) + ") " + describe(*b));
    bundles().push_back(std::move(b));
    ++g_generation;
    return true;
}

bool zUnregisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                             const unsigned char *data)
{
    if (version != kVersion && version != kVersion + zu_resourceFeatureZlib) {
        zWarning("zUnregisterResourceData: unsupported version " + std::to_string(version));
        return false;
    }
    auto &list = bundles();
    // The same three pointers given at registration identify the bundle; the version plays no part
    // in the match.
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Bundle> &b) {
        return b->tree == tree && b->names == names && b->data == data;
    });
    if (it == list.end()) {
        zWarning("zUnregisterResourceData: no such bundle is registered");
        return false;
    }
    // Traced before the erase, because describe() reads the bundle's index and tables.
    if (zRegistrationTraceEnabled())
        zTraceRegistration("zUnregisterResourceData(" + std::to_string(version) + ") " + describe(**it));
    list.erase(it);
    ++g_generation;
    return true;
}

// One leading ':' is optional, so ":/icons/a.png", "/icons/a.png" and "icons/a.png" name the same
// resource. A lone ":" gives the empty path, which finds nothing.
ZString ZResource::resourcePath(const ZString &path)
{
    std::string_view p = path.view();
    if (p.starts_with(':'))
        p.remove_prefix(1);
    return cleanResourcePath(p);
}

// An invalid URL or one of another scheme gives the empty path, so the URL overloads report it as
// not found.
ZString ZResource::resourcePath(const ZUrl &url)
{
    if (!url.isValid() || url.scheme() != zResourceScheme())
        return ZString();
    return cleanResourcePath(url.path().view());
}

ZByteArray ZResource::read(const ZString &path, bool *ok)
{
    return readFile(resourcePath(path), ok);
}

ZByteArray ZResource::read(const ZUrl &url, bool *ok)
{
    return readFile(resourcePath(url), ok);
}

// Directories count as existing too, including "/" once any bundle is registered.
bool ZResource::exists(const ZString &path)
{
    return find(resourcePath(path)).bundle != nullptr;
}

bool ZResource::exists(const ZUrl &url)
{
    return find(resourcePath(url)).bundle != nullptr;
}

bool ZResource::isDirectory(const ZString &path)
{
    const Hit hit = find(resourcePath(path));
    return hit.bundle && hit.bundle->isDirectory(hit.node);
}

// False for a missing path and also for a directory, since openBundle refuses a directory marked
// compressed.
bool ZResource::isCompressed(const ZString &path)
{
    const Hit hit = find(resourcePath(path));
    return hit.bundle && hit.bundle->isCompressed(hit.node);
}

// Returns bare names, not full paths, and nothing if the newest bundle holding the path has a file
// there.
std::vector<ZString> ZResource::list(const ZString &directory)
{
    const ZString path = resourcePath(directory);
    const Hit hit = find(path);
    if (!hit.bundle || !hit.bundle->isDirectory(hit.node))
        return {};
    // The set drops names that several bundles share and puts the merged result in byte order.
    std::set<std::string> names;
    for (const auto &b : bundles()) {
        auto found = b->index.find(path.toStdString());
        // An older bundle may hold a file at this path; it has no children to add.
        if (found == b->index.end() || !b->isDirectory(found->second))
            continue;
        const unsigned char *n = b->node(found->second);
        const std::uint32_t count = readU32(n + 8), first = readU32(n + 12);
        // An empty directory has count and first both 0, so the loop does not run.
        for (std::uint32_t k = first; k < first + count; ++k)
            names.emplace(b->name(k));
    }
    return std::vector<ZString>(names.begin(), names.end());
}
