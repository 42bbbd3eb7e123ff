// The resource system with bundles made in memory by the resource compiler's table
// builder: reading back, merging, unregistering, and refusal of malformed tables.
//
// Every table handed to the resource system here ends right before an inaccessible
// page, so any read past a table's end crashes the test.
#include "rccbundle.h"
#include "zglobal.h"
#include "zresource.h"
#include "zresourceformat.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using zresformat::readU32;
using zresformat::writeU32;

const std::string kDir = std::string(ZU_IMPORT_ROOT) + "ZuVireo/Controls/Verdant/";

// A copy of a table that ends right before a PROT_NONE page.
class Guarded {
public:
    // Rounds the size up to whole pages and adds one more as the barrier. With 4096-byte pages, a
    // 100-byte table gets 8192 bytes and starts at offset 3996, so its last byte is at 4095 and
    // the next read faults. The start is thus seldom aligned, and the tables must be readable at
    // any address.
    explicit Guarded(const Bytes &bytes)
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        m_size = (bytes.size() + page - 1) / page * page + page;
        void *mem = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED)
            throw std::bad_alloc();
        m_mem = static_cast<unsigned char *>(mem);
        // Only the last page is closed, so the copy below can still write to the pages in front of
        // it.
        mprotect(m_mem + m_size - page, page, PROT_NONE);
        m_data = m_mem + m_size - page - bytes.size();
        // An empty vector may have a null data pointer, which memcpy must not be given. In that
        // case m_data points at the barrier itself.
        if (!bytes.empty())
            std::memcpy(m_data, bytes.data(), bytes.size());
    }
    // Unmaps the barrier page along with the rest, as m_size counts both.
    ~Guarded() { munmap(m_mem, m_size); }
    // A copy would unmap the same memory a second time.
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    const unsigned char *data() const { return m_data; }

private:
    unsigned char *m_mem = nullptr;
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

// A bundle's three tables in guarded memory.
struct GuardedBundle {
    // The bytes are copied into guarded memory, so the vectors passed in may be temporaries.
    GuardedBundle(const Bytes &t, const Bytes &n, const Bytes &d) : tree(t), names(n), data(d) {}
    explicit GuardedBundle(const zurcc::Tables &t) : GuardedBundle(t.tree, t.names, t.data) {}
    bool registerIt() const { return zRegisterResourceData(3, tree.data(), names.data(), data.data()); }
    // The version is a parameter here because unregistering is tested both with plain 3 and with
    // the zlib marker added. The call must come from the object that registered: a bundle with
    // equal bytes at other addresses doesn't count as the same one.
    bool unregisterIt(int version = 3) const
    {
        return zUnregisterResourceData(version, tree.data(), names.data(), data.data());
    }
    Guarded tree, names, data;
};

// A builder error marks the test as failed but doesn't stop it; the caller goes on with whatever
// the tables then hold.
zurcc::Tables build(const std::vector<zurcc::Entry> &entries)
{
    zurcc::Tables t;
    std::string error;
    EXPECT_TRUE(zurcc::buildTables(entries, &t, &error)) << error;
    return t;
}

// Recomputes a table's checksum after a change. The sum is stored at offset 8 and covers the bytes
// from 12 to the end, so the magic, the length and the sum itself stay outside it. The table must
// have at least 12 bytes, or the subtraction wraps around.
void fixCrc(Bytes &t)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), t.data() + 12, uInt(t.size() - 12));
    writeU32(t.data() + 8, std::uint32_t(crc));
}

// Captures the default warning channel for the lifetime of the object.
class WarningCapture {
public:
    WarningCapture()
    {
        // The handler points to this object, so the object must outlive its use; the destructor
        // puts the previous handler back. Captures have to end in the reverse of the order they
        // began.
        m_old = zInstallMessageHandler([this](const std::string &m) { messages.push_back(m); });
    }
    ~WarningCapture() { zInstallMessageHandler(std::move(m_old)); }
    std::string all() const
    {
        std::string s;
        for (const auto &m : messages)
            s += m + "\n";
        return s;
    }
    std::vector<std::string> messages;

private:
    ZMessageHandler m_old;
};

// Long and repetitive text, which gives the compressor something to shrink.
std::string bigText()
{
    std::string s;
    for (int i = 0; i < 400; ++i)
        s += "Rectangle { width: " + std::to_string(i) + "; color: Verdant.accentColor }\n";
    return s;
}

// Since 7919 is odd, each run of 256 steps goes through all 256 byte values: 0x00, 0xef, 0xde and
// so on. The very first byte is zero, so code that treats the content as a C string would return
// nothing. The largest product, 2999 * 7919, still fits an int.
std::string binaryBytes()
{
    std::string s;
    for (int i = 0; i < 3000; ++i)
        s += char((i * 7919) & 0xff);
    return s;
}

std::string readAll(const std::string &path, bool *ok = nullptr)
{
    return ZResource::read(ZString(path), ok).toStdString();
}

// Keeps the order list() returns, so comparisons with the result check the sorting too.
std::vector<std::string> listOf(const std::string &dir)
{
    std::vector<std::string> out;
    for (const ZString &n : ZResource::list(ZString(dir)))
        out.push_back(n.toStdString());
    return out;
}

TEST(ResourceSystem, ReadsBackPlainAndCompressedEntries)
{
    const std::string text = bigText(), binary = binaryBytes();
    // The entries are deliberately not in sorted order, while the listing further down is expected
    // to be. The last field asks for compression, and an empty file is tried both ways.
    const auto tables = build({
        {kDir + "Button.zml", "import ZuVireo\nButton {}\n", false},
        {kDir + "ComboBox.zml", text, true},
        {kDir + "images/blob.bin", binary, true},
        {kDir + "images/raw.bin", binary, false},
        {kDir + "empty.txt", "", false},
        {kDir + "emptyz.txt", "", true},
    });
    EXPECT_TRUE(tables.hasCompressed);
    GuardedBundle b(tables);
    ASSERT_TRUE(b.registerIt());

    bool ok = false;
    EXPECT_EQ(readAll(kDir + "ComboBox.zml", &ok), text);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ZResource::isCompressed(ZString(kDir + "ComboBox.zml")));
    EXPECT_EQ(readAll(kDir + "images/blob.bin"), binary);
    EXPECT_EQ(readAll(kDir + "images/raw.bin"), binary);
    EXPECT_FALSE(ZResource::isCompressed(ZString(kDir + "images/raw.bin")));

    // Empty files are empty, not missing.
    for (const char *name : {"empty.txt", "emptyz.txt"}) {
        // `ok` and isNull() tell an empty file from a missing one. A size check alone could not.
        const ZByteArray e = ZResource::read(ZString(kDir + name), &ok);
        EXPECT_TRUE(ok) << name;
        EXPECT_FALSE(e.isNull()) << name;
        EXPECT_TRUE(e.isEmpty()) << name;
    }

    // The same file under every form of its name.
    const std::string button = "import ZuVireo\nButton {}\n";
    EXPECT_EQ(readAll(kDir + "Button.zml"), button);
    EXPECT_EQ(readAll(":" + kDir + "Button.zml"), button);
    EXPECT_EQ(readAll(":/zu/zml/ZuVireo/Controls/Verdant/Button.zml"), button);
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + kDir + "Button.zml"))).toStdString(), button);
    // substr(1) drops the leading slash, so the URL path is relative and still has to find the
    // same file.
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + kDir.substr(1) + "Button.zml"))).toStdString(), button);
    // The doubled slash, the "." and the "x/.." all have to be cleaned away before the lookup; no
    // directory "x" exists in the bundle.
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:/zu//zml/./ZuVireo/x/../Controls/Verdant/Button.zml"))).toStdString(),
              button);
    // %6E is the letter n, so the path must be decoded before it is compared.
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:/zu/zml/ZuVireo/Controls/Verdant/Butto%6E.zml"))).toStdString(),
              button);

    // Not there: missing paths, other letter case, other schemes, directories.
    for (const std::string &missing :
         {kDir + "Slider.zml", kDir + "button.zml", kDir + "Button.zml/x", std::string("/zu/zml/ZuVireo/controls/Verdant/Button.zml"),
          kDir, std::string("/zu"), std::string()}) {
        SCOPED_TRACE(missing);
        // `ok` is still true from the reads above, so the first round also shows that a failed
        // read writes false and doesn't merely leave the flag alone.
        const ZByteArray r = ZResource::read(ZString(missing), &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.isNull());
    }
    // The path is right and only the scheme differs, so the scheme alone decides here.
    EXPECT_TRUE(ZResource::read(ZUrl(ZString("file://" + kDir + "Button.zml")), &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ZResource::exists(ZUrl(ZString("file://" + kDir + "Button.zml"))));

    // The full directory chain from the root.
    EXPECT_EQ(listOf("/"), std::vector<std::string>{"zu"});
    EXPECT_EQ(listOf("/zu"), std::vector<std::string>{"zml"});
    EXPECT_EQ(listOf(":/zu/zml/ZuVireo/Controls"), std::vector<std::string>{"Verdant"});
    // Names come in byte order, capitals before small letters, and a subdirectory appears by name
    // without its contents.
    EXPECT_EQ(listOf(kDir), (std::vector<std::string>{"Button.zml", "ComboBox.zml", "empty.txt", "emptyz.txt", "images"}));
    EXPECT_TRUE(ZResource::isDirectory(ZString(kDir + "images")));
    EXPECT_FALSE(ZResource::isDirectory(ZString(kDir + "Button.zml")));
    // Listing a file gives an empty list, the same as an empty directory would; isDirectory()
    // tells the two apart.
    EXPECT_TRUE(listOf(kDir + "Button.zml").empty());

    ASSERT_TRUE(b.unregisterIt(3 + zu_resourceFeatureZlib));
    EXPECT_FALSE(ZResource::exists(ZString(kDir + "Button.zml")));
    // Even the root exists only as long as some bundle is registered.
    EXPECT_FALSE(ZResource::exists(ZString("/")));
    EXPECT_TRUE(listOf("/").empty());
}

TEST(ResourceSystem, BundlesMergeAndUnregisterAlone)
{
    // Each bundle is built on its own and carries its own nodes for the whole chain from "/" down
    // to Verdant. The tests below check that these chains appear as one.
    GuardedBundle definition(build({{kDir + "zmldir", "module ZuVireo.Controls.Verdant\n", true}}));
    GuardedBundle documents(build({{kDir + "Button.zml", "Button {}\n", false}, {kDir + "Slider.zml", bigText(), true}}));
    GuardedBundle images(build({{kDir + "images/check.png", binaryBytes(), false}}));
    ASSERT_TRUE(images.registerIt());
    ASSERT_TRUE(documents.registerIt());
    ASSERT_TRUE(definition.registerIt());

    // The bundles were registered with images first and the definition last, yet the listing is
    // sorted across all of them.
    EXPECT_EQ(listOf(kDir), (std::vector<std::string>{"Button.zml", "Slider.zml", "images", "zmldir"}));
    // All three bundles have this directory, but it is listed once.
    EXPECT_EQ(listOf("/zu/zml"), std::vector<std::string>{"ZuVireo"});

    // Unregistering one bundle leaves the others and the shared chain whole.
    ASSERT_TRUE(documents.unregisterIt(3 + zu_resourceFeatureZlib));
    EXPECT_FALSE(ZResource::exists(ZString(kDir + "Button.zml")));
    EXPECT_FALSE(ZResource::exists(ZString(kDir + "Slider.zml")));
    EXPECT_EQ(listOf(kDir), (std::vector<std::string>{"images", "zmldir"}));
    EXPECT_EQ(readAll(kDir + "zmldir"), "module ZuVireo.Controls.Verdant\n");
    EXPECT_EQ(readAll(kDir + "images/check.png"), binaryBytes());

    ASSERT_TRUE(definition.unregisterIt(3 + zu_resourceFeatureZlib));
    EXPECT_EQ(listOf(kDir), std::vector<std::string>{"images"});
    // The one remaining bundle is enough to keep the shared parent directories alive.
    EXPECT_TRUE(ZResource::isDirectory(ZString("/zu/zml/ZuVireo")));
    ASSERT_TRUE(images.unregisterIt());
    EXPECT_FALSE(ZResource::exists(ZString("/zu")));
}

TEST(ResourceSystem, LaterBundleWinsForTheSamePath)
{
    GuardedBundle first(build({{"/x/file", "first", false}}));
    // Compressed, unlike the first one, so the flag as well as the bytes must come from the bundle
    // that wins.
    GuardedBundle second(build({{"/x/file", "second", true}}));
    ASSERT_TRUE(first.registerIt());
    ASSERT_TRUE(second.registerIt());
    EXPECT_EQ(readAll("/x/file"), "second");
    EXPECT_EQ(listOf("/x"), std::vector<std::string>{"file"});
    ASSERT_TRUE(second.unregisterIt(3 + zu_resourceFeatureZlib));
    // The earlier bundle was only covered, not replaced, so its content shows again.
    EXPECT_EQ(readAll("/x/file"), "first");
    ASSERT_TRUE(first.unregisterIt());
}

TEST(ResourceSystem, VersionsAndIdentity)
{
    GuardedBundle b(build({{"/v/a", "a", false}}));
    WarningCapture warnings;
    // Both neighbours of 3 are tried as well as zero and a negative number. Each refusal gives one
    // warning, hence the four counted below.
    for (int version : {0, 2, 4, -1}) {
        EXPECT_FALSE(zRegisterResourceData(version, b.tree.data(), b.names.data(), b.data.data())) << version;
    }
    EXPECT_EQ(warnings.messages.size(), 4u);
    EXPECT_FALSE(ZResource::exists(ZString("/v/a")));

    ASSERT_TRUE(b.registerIt());
    warnings.messages.clear();
    // The second attempt must fail without disturbing the first registration, which the later
    // checks still rely on.
    EXPECT_FALSE(b.registerIt());  // already registered
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_NE(warnings.messages[0].find("already registered"), std::string::npos);

    warnings.messages.clear();
    EXPECT_FALSE(b.unregisterIt(5));
    EXPECT_FALSE(b.unregisterIt(2));
    EXPECT_EQ(warnings.messages.size(), 2u);
    // A wrong version leaves the bundle registered, although its table pointers were the right
    // ones.
    EXPECT_TRUE(ZResource::exists(ZString("/v/a")));

    // Another bundle with equal content is not the registered one.
    GuardedBundle twin(build({{"/v/a", "a", false}}));
    warnings.messages.clear();
    EXPECT_FALSE(twin.unregisterIt());
    EXPECT_EQ(warnings.messages.size(), 1u);

    // 3 plus the zlib marker is accepted for any bundle; so is plain 3.
    EXPECT_TRUE(b.unregisterIt(3 + zu_resourceFeatureZlib));
    EXPECT_FALSE(ZResource::exists(ZString("/v/a")));
    ASSERT_TRUE(b.registerIt());
    EXPECT_TRUE(b.unregisterIt(3));
    warnings.messages.clear();
    EXPECT_FALSE(b.unregisterIt(3));  // no longer registered
    EXPECT_EQ(warnings.messages.size(), 1u);
}

TEST(ResourceSystem, BuilderRefusesBadEntries)
{
    // Each list breaks one rule for paths: not absolute, the root itself, an empty segment, a
    // "..", a trailing slash, the same path twice, and "/a" as both file and directory. The last
    // is tried in both orders, so the result can't depend on which entry comes first.
    const std::vector<std::vector<zurcc::Entry>> bad = {
        {{"relative/path", "x", false}},
        {{"/", "x", false}},
        {{"/a//b", "x", false}},
        {{"/a/../b", "x", false}},
        {{"/a/", "x", false}},
        {{"/a/b", "x", false}, {"/a/b", "y", false}},
        {{"/a/b", "x", false}, {"/a", "y", false}},
        {{"/a", "y", false}, {"/a/b", "x", false}},
    };
    for (const auto &entries : bad) {
        zurcc::Tables t;
        std::string error;
        EXPECT_FALSE(zurcc::buildTables(entries, &t, &error)) << entries.front().path;
        EXPECT_FALSE(error.empty());
    }
}

// The small bundle the malformed cases start from. Its layout (breadth first):
//   node 0 "/"      directory, children 1..2
//   node 1 "a"      directory, children 3..4
//   node 2 "b"      file, plain, empty
//   node 3 "x"      file, plain "hello"
//   node 4 "y"      file, compressed
struct Small {
    // Plain copies that a case may change or resize. They move into guarded memory only
    // afterwards, so the barrier follows the changed size.
    Bytes tree, names, data;
    Small()
    {
        const auto t = build({{"/a/x", "hello", false}, {"/a/y", bigText(), true}, {"/b", "", false}});
        tree = t.tree;
        names = t.names;
        data = t.data;
    }
    // The table header takes 16 bytes and each node another 16, so node 3 starts at byte 64 and
    // the whole five-node tree has 96 bytes.
    unsigned char *node(int i) { return tree.data() + 16 + 16 * i; }
    // A node has four 32-bit fields: 0 is the name offset and 1 the flags. In a directory, 2 is
    // the child count and 3 the first child; in a file, 2 is the data offset and 3 is reserved.
    // Offsets count from the start of their table, header included.
    std::uint32_t field(int i, int f) { return readU32(node(i) + 4 * f); }
    void setField(int i, int f, std::uint32_t v) { writeU32(node(i) + 4 * f, v); }
};

// With fixChecksums the sums are recomputed after the change, so the table gets past the checksum
// test and is refused for the fault named here. Cases about the checksum or the length itself turn
// it off.
struct Malformed {
    const char *what;
    std::function<void(Small &)> mutate;
    const char *warning;  // part of the expected warning
    bool fixChecksums = true;
};

TEST(ResourceSystem, RefusesMalformedTables)
{
    // Some node cases in numbers: a root count of 3 makes the root claim nodes 1 to 3 while "a"
    // claims 3 as well; a count of 1 in "a" leaves node 4 without a parent. A count of 0xffffffff
    // added to first child 3 wraps to 2 in 32 bits, so a range check that simply adds the two
    // would let it through.
    const Malformed cases[] = {
        {"tree magic", [](Small &s) { s.tree[0] = 'X'; }, "bad magic"},
        {"names kind", [](Small &s) { s.names[2] = 'T'; }, "bad magic"},
        {"data format version", [](Small &s) { s.data[3] = 2; }, "format version 2"},
        {"length below header", [](Small &s) { writeU32(s.tree.data() + 4, 8); }, "shorter than its header", false},
        {"tree truncated, length adjusted",
         [](Small &s) {
             // Drops node 4, taking the tree from 96 to 80 bytes while the header still counts
             // five nodes.
             s.tree.resize(s.tree.size() - 16);
             // The stored length is corrected as well, so the node count is the only thing that
             // disagrees.
             writeU32(s.tree.data() + 4, std::uint32_t(s.tree.size()));
         },
         "does not match its node count"},
        {"data truncated, length adjusted",
         [](Small &s) {
             // The cut leaves every offset in the tree as it was, so the loss shows only when an
             // entry's stored length is compared with the table's end.
             s.data.resize(s.data.size() - 10);
             writeU32(s.data.data() + 4, std::uint32_t(s.data.size()));
         },
         "past the end of the data table"},
        {"names truncated, length adjusted",
         [](Small &s) {
             // One missing byte is enough, as it belongs to the last name in the table.
             s.names.resize(s.names.size() - 1);
             writeU32(s.names.data() + 4, std::uint32_t(s.names.size()));
         },
         "outside the names table"},
        {"tree cut short inside zeroed memory (stale length)",
         [](Small &s) { std::fill(s.tree.begin() + 40, s.tree.end(), 0); }, "checksum", false},
        {"a flipped byte", [](Small &s) { s.data.back() ^= 1; }, "checksum", false},
        {"node count too large", [](Small &s) { writeU32(s.tree.data() + 12, 6); }, "node count"},
        {"no root",
         [](Small &s) {
             // Leaves a header without nodes. Length and count agree with each other here, so only
             // the rule that a root must exist can refuse it.
             s.tree.resize(16);
             writeU32(s.tree.data() + 4, 16);
             writeU32(s.tree.data() + 12, 0);
         },
         "no root"},
        {"root is a file", [](Small &s) { s.setField(0, 1, 0); }, "root node"},
        {"root has a name", [](Small &s) { s.setField(0, 0, s.field(1, 0)); }, "root node"},
        {"cycle back to the root", [](Small &s) { s.setField(1, 3, 0); }, "refers back"},
        {"directory is its own child", [](Small &s) { s.setField(1, 3, 1); }, "refers back"},
        {"children out of range", [](Small &s) { s.setField(1, 2, 5); }, "outside the tree"},
        {"child count overflows", [](Small &s) { s.setField(1, 2, 0xffffffffu); }, "outside the tree"},
        {"node claimed twice", [](Small &s) { s.setField(0, 2, 3); }, "claimed by two"},
        {"orphan node", [](Small &s) { s.setField(1, 2, 1); }, "not in any directory"},
        {"empty directory with a first child", [](Small &s) { s.setField(1, 2, 0); }, "empty directory"},
        {"unknown flag", [](Small &s) { s.setField(2, 1, 0x100); }, "unknown flags"},
        {"compressed directory", [](Small &s) { s.setField(1, 1, 3); }, "directory marked compressed"},
        {"name offset out of range", [](Small &s) { s.setField(3, 0, 0xffffff00u); }, "outside the names table"},
        {"name offset inside the header", [](Small &s) { s.setField(3, 0, 4); }, "outside the names table"},
        {"name length past the end", [](Small &s) { zresformat::writeU16(s.names.data() + s.field(3, 0), 0xffff); },
         "outside the names table"},
        {"empty name", [](Small &s) { zresformat::writeU16(s.names.data() + s.field(3, 0), 0); }, "invalid name"},
        {"name '.'", [](Small &s) { s.names[s.field(2, 0) + 2] = '.'; }, "invalid name"},
        {"name with '/'", [](Small &s) { s.names[s.field(2, 0) + 2] = '/'; }, "invalid name"},
        {"names out of order", [](Small &s) {
             // Swaps the name offsets of nodes 3 and 4, so "y" comes before "x". Both names stay
             // valid and only their order is wrong.
             const std::uint32_t x = s.field(3, 0);
             s.setField(3, 0, s.field(4, 0));
             s.setField(4, 0, x);
         },
         "ascending"},
        {"duplicate names", [](Small &s) { s.setField(4, 0, s.field(3, 0)); }, "ascending"},
        {"data offset out of range", [](Small &s) { s.setField(2, 2, std::uint32_t(s.data.size())); },
         "outside the data table"},
        {"data offset inside the header", [](Small &s) { s.setField(2, 2, 0); }, "outside the data table"},
        {"stored length past the end", [](Small &s) { writeU32(s.data.data() + s.field(3, 2), 0x7fffffff); },
         "past the end"},
        {"file reserved field", [](Small &s) { s.setField(3, 3, 1); }, "reserved"},
        {"compressed entry without length",
         [](Small &s) {
             // A compressed entry keeps its plain length in the first four bytes of its stored
             // data. A stored length of 2 has no room for it.
             s.setField(3, 1, zresformat::kFlagCompressed);
             writeU32(s.data.data() + s.field(3, 2), 2);
         },
         "no length"},
        {"impossible plain length", [](Small &s) { writeU32(s.data.data() + s.field(4, 2) + 4, 0xffffffffu); },
         "impossible plain length"},
    };

    for (const Malformed &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bundle for each case, so no change carries over into the next.
        Small s;
        c.mutate(s);
        if (c.fixChecksums) {
            fixCrc(s.tree);
            fixCrc(s.names);
            fixCrc(s.data);
        }
        // Built after the change and the checksums, because it copies the bytes.
        GuardedBundle b(s.tree, s.names, s.data);
        WarningCapture warnings;
        EXPECT_FALSE(b.registerIt());
        // A refusal reports one fault and stops there. The assertion also guards the messages[0]
        // below.
        ASSERT_EQ(warnings.messages.size(), 1u) << warnings.all();
        EXPECT_NE(warnings.messages[0].find("bundle refused"), std::string::npos) << warnings.messages[0];
        EXPECT_NE(warnings.messages[0].find(c.warning), std::string::npos) << warnings.messages[0];
        // A refused bundle leaves nothing behind, not even the root, as no other bundle is
        // registered at this point.
        EXPECT_FALSE(ZResource::exists(ZString("/a")));
        EXPECT_FALSE(ZResource::exists(ZString("/")));
    }

    // A null table.
    Small s;
    GuardedBundle b(s.tree, s.names, s.data);
    WarningCapture warnings;
    EXPECT_FALSE(zRegisterResourceData(3, b.tree.data(), nullptr, b.data.data()));
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_NE(warnings.messages[0].find("null"), std::string::npos);

    // The unmodified tables are accepted (the cases above fail for their fault alone).
    ASSERT_TRUE(b.registerIt());
    EXPECT_EQ(readAll("/a/x"), "hello");
    EXPECT_EQ(readAll("/a/y"), bigText());
    // Plain 3 is accepted although this bundle has a compressed entry.
    EXPECT_TRUE(b.unregisterIt());
}

TEST(ResourceSystem, CorruptCompressedStreamFailsTheRead)
{
    Small s;
    const std::uint32_t off = s.field(4, 2);
    // The entry starts with four bytes of stored length and four of plain length, so this is byte
    // 10 of the stream. XOR with a non-zero value is certain to change it.
    s.data[off + 4 + 4 + 10] ^= 0x55;  // inside the zlib stream
    // With the sum made right again, registration accepts the table and the damage comes to light
    // only when the entry is decompressed.
    fixCrc(s.data);
    GuardedBundle b(s.tree, s.names, s.data);
    ASSERT_TRUE(b.registerIt());
    WarningCapture warnings;
    // Starts as true, so the check below shows that read() itself set it to false.
    bool ok = true;
    EXPECT_TRUE(ZResource::read(ZString("/a/y"), &ok).isNull());
    EXPECT_FALSE(ok);
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_NE(warnings.messages[0].find("/a/y"), std::string::npos);
    EXPECT_EQ(readAll("/a/x"), "hello");  // the rest of the bundle reads
    EXPECT_TRUE(b.unregisterIt());
}

TEST(ResourceSystem, RandomCorruptionIsRefusedOrReadSafely)
{
    const Small pristine;
    // With a fixed seed every run makes the same edits, so a failing round can be repeated. Only
    // rng() and % are used, as the results of the standard distributions may differ between
    // library implementations.
    std::mt19937 rng(20240611);
    WarningCapture warnings;  // keeps the expected refusals quiet
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Small s = pristine;
        Bytes *tables[] = {&s.tree, &s.names, &s.data};
        // One to three edits a round, so combined damage is covered as well.
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            Bytes &t = *tables[rng() % 3];
            // Leave the header alone half of the time so the payload gets exercised. The
            // length field is never touched: it is the table's own word for where it
            // ends, and the only thing the resource system has to trust.
            const std::size_t from = (rng() % 2) ? 12 : 0;
            std::size_t at = from + rng() % (t.size() - from);
            // Moves a hit on the length field on to the checksum field: 4 to 7 become 8 to 11.
            if (at >= 4 && at < 8)
                at += 4;
            // About a quarter of the edits write 0xff on purpose, which makes lengths, counts and
            // offsets very large.
            t[at] = (rng() % 4 == 0) ? 0xff : static_cast<unsigned char>(rng());
        }
        for (Bytes *t : tables) {
            // Recomputing the sum lets the edits reach the checks behind it. The condition holds
            // for each table here, as the length bytes are not edited.
            if (readU32(t->data() + 4) == t->size())
                fixCrc(*t);
        }
        GuardedBundle b(s.tree, s.names, s.data);
        // A refusal is a valid outcome, so nothing is checked about it.
        if (!b.registerIt())
            continue;
        ++accepted;
        // The results are ignored on purpose. An edit may have changed names or content, and what
        // counts is that no access runs into the barrier page.
        for (const char *p : {"/", "/a", "/a/x", "/a/y", "/b"}) {
            ZResource::read(ZString(p));
            ZResource::list(ZString(p));
        }
        // The names in "/a" may have changed, so the files are also read under the names the
        // bundle now gives them.
        for (const ZString &n : ZResource::list(ZString("/a")))
            ZResource::read(ZString("/a/" + n.toStdString()));
        // Has to happen before `b` unmaps the tables at the end of the round, and it leaves the
        // next round with nothing registered.
        ASSERT_TRUE(b.unregisterIt());
    }
    // Some mutations (in file contents) leave a valid bundle.
    EXPECT_GT(accepted, 0);
}

}  // namespace
