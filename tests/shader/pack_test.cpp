// The glow shader's pack: what the build makes, what is committed, what the tool lists,
// and that damaged packs are refused. Built with the address sanitizer, so a read past
// the end of a pack fails the test.

#include "zshaderpack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace zshaderpack;

namespace {

using Bytes = std::vector<std::uint8_t>;

// EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void. A file
// that can't be opened therefore records a failure and yields an empty vector, and the caller
// carries on.
Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    // Stream buffer iterators read raw bytes. Formatted extraction would skip bytes that look like
    // white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const Variant &v) { return std::string(v.code.begin(), v.code.end()); }

// A status of -1 means that the shell did not start or did not exit normally, so it can't be
// mistaken for a program's own exit code.
struct Result {
    int status = -1;
    std::string output; // standard output and error
};

// The shell parses the command, so a path inside it must hold no spaces or shell characters. Both
// output streams arrive in one string, which lets a caller check with one comparison that nothing
// else was printed.
Result run(const std::string &command)
{
    Result r;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    std::size_t n;
    // Reads to end of file before pclose, so a program with more output than the pipe holds can
    // finish writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Big-endian, as the pack stores its numbers: 0x01020304 at 8 puts 01 at byte 8 and 04 at byte 11.
// The four bytes must already exist, because nothing here grows the vector.
void putU32(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t getU32(const Bytes &b, std::size_t at)
{
    // Each byte is widened to unsigned before its shift. A plain uint8_t would be promoted to int,
    // and 0x80 or more shifted by 24 would reach the sign bit.
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Makes the header's length and checksum agree with the bytes again, so that the reader
// gets past them to the structure.
void reseal(Bytes &b)
{
    // Needs at least kHeaderSize bytes. With fewer, these writes would land outside the vector and
    // the subtraction in the checksum line would wrap round.
    putU32(b, 8, static_cast<std::uint32_t>(b.size()));
    // The checksum covers what follows the header and not the header itself, so a test may change
    // the magic, version, stage or reserved byte without resealing.
    putU32(b, 12, static_cast<std::uint32_t>(crc32(0, b.data() + kHeaderSize, static_cast<uInt>(b.size() - kHeaderSize))));
}

// The smallest useful pack, with one block and one variant. The float lies at 0 and the vec4 at
// 16, which ends exactly at the block's 32 bytes. The malformed cases address its written form by
// fixed offsets, so a longer name or another member here moves those offsets.
ShaderPack smallPack()
{
    ShaderPack p;
    p.block = {"buf", 0, 32, {{"opacity", MemberType::Float, 0}, {"color", MemberType::Vec4, 16}}};
    const std::string code = "void main() {}\n";
    p.variants.push_back({Kind::Glsl, 100, kFlagEs, "main", Bytes(code.begin(), code.end())});
    return p;
}

// Also serves packs with deliberately wrong contents, so it relies on write accepting them and
// leaving the refusal to read.
Bytes bytesOf(const ShaderPack &p)
{
    Bytes b;
    std::string error;
    EXPECT_TRUE(write(p, b, &error)) << error;
    return b;
}

} // namespace

TEST(ShaderPack, BuiltPackEqualsTheCommittedOne)
{
    const Bytes built = readBytes(VERDANT_SHADER_PACK_BUILT);
    const Bytes committed = readBytes(VERDANT_SHADER_PACK_COMMITTED);
    // Two unreadable files would both come back empty and compare equal, so the built pack must
    // hold something first.
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built == committed)
        << "shaders/RectangularGlow.frag.zsb is stale: copy the build's " VERDANT_SHADER_PACK_BUILT " over it";
}

TEST(ShaderPack, HoldsSixVariantsAndTheBlockReflection)
{
    std::string error;
    // The input vector is a temporary that is gone after this statement, so the pack has to own
    // the code and names examined below.
    const auto pack = read(readBytes(VERDANT_SHADER_PACK_COMMITTED), &error);
    ASSERT_TRUE(pack) << error;
    EXPECT_EQ(pack->stage, Stage::Fragment);

    // A null marker skips the text search, which suits SPIR-V because it is binary. The entry is
    // listed for each variant since Metal's differs: main0 instead of main.
    struct Expected {
        const char *name, *entry, *marker;
    };
    // The marker shows the variant holds code of its language with the block as documented:
    // flattened to vec4 buf[6] where the language has no uniform blocks.
    const Expected expected[] = {
        {"SPIR-V 1.0", "main", nullptr},
        {"GLSL ES 100", "main", "uniform highp vec4 buf[6];"},
        {"GLSL 120", "main", "uniform vec4 buf[6];"},
        {"GLSL 150", "main", "layout(std140) uniform buf"},
        {"HLSL 5.0", "main", "cbuffer buf : register(b0)"},
        {"MSL 1.2", "main0", "fragment main0_out main0("},
    };
    // Stops here on a different count, because the loop and the fixed indices after it would
    // otherwise read past the variants.
    ASSERT_EQ(pack->variants.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Variant &v = pack->variants[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(v.name(), expected[i].name);
        EXPECT_EQ(v.entryPoint, expected[i].entry);
        if (expected[i].marker) {
            EXPECT_NE(text(v).find(expected[i].marker), std::string::npos) << text(v);
        }
    }
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test: the version directive must be the first thing in the source.
    EXPECT_EQ(text(pack->variants[1]).rfind("#version 100\n", 0), 0u);
    EXPECT_EQ(text(pack->variants[2]).rfind("#version 120\n", 0), 0u);
    EXPECT_EQ(text(pack->variants[3]).rfind("#version 150\n", 0), 0u);
    // Compares addresses: find returns a pointer to the element inside the pack, not to a copy.
    ASSERT_EQ(pack->find(Kind::Glsl, 100, kFlagEs), &pack->variants[1]);
    // The flags are part of the key. The same kind and version without the ES flag is a different
    // variant, and no match gives a null pointer.
    EXPECT_EQ(pack->find(Kind::Glsl, 100), nullptr);

    // SPIR-V 1.0 (magic, then version word 0x00010000, little-endian) that validates.
    const Variant &spirv = pack->variants[0];
    // A SPIR-V header is five 32-bit words, 20 bytes, so the eight bytes taken next are there.
    ASSERT_GE(spirv.code.size(), 20u);
    EXPECT_EQ(Bytes(spirv.code.begin(), spirv.code.begin() + 8), (Bytes{0x03, 0x02, 0x23, 0x07, 0x00, 0x00, 0x01, 0x00}));
    const std::string spv = testing::TempDir() + "glow.spv";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the validator opens it.
    std::ofstream(spv, std::ios::binary).write(reinterpret_cast<const char *>(spirv.code.data()),
                                               static_cast<std::streamsize>(spirv.code.size()));
    const Result val = run(std::string(SPIRV_VAL) + " --target-env spv1.0 " + spv);
    // EXPECT, so that a failed validation still reaches the removal of the temporary file.
    EXPECT_EQ(val.status, 0) << val.output;
    std::filesystem::remove(spv);

    const UniformBlock &b = pack->block;
    EXPECT_EQ(b.name, "buf");
    EXPECT_EQ(b.binding, 0u);
    // The last member, a vec4 at 80, ends at 80 + 16 = 96. The same 96 bytes are the six vec4 of
    // the flattened buf[6]. The four floats fill 64 to 80, so color needs no padding before it.
    EXPECT_EQ(b.size, 96u);
    const std::vector<std::pair<std::string, std::pair<MemberType, std::uint32_t>>> members = {
        {"zu_Matrix", {MemberType::Mat4, 0}},      {"zu_Opacity", {MemberType::Float, 64}},
        {"relativeSizeX", {MemberType::Float, 68}}, {"relativeSizeY", {MemberType::Float, 72}},
        {"spread", {MemberType::Float, 76}},        {"color", {MemberType::Vec4, 80}},
    };
    ASSERT_EQ(b.members.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(b.members[i].name, members[i].first);
        EXPECT_EQ(b.members[i].type, members[i].second.first) << members[i].first;
        EXPECT_EQ(b.members[i].offset, members[i].second.second) << members[i].first;
    }
}

TEST(ShaderPack, ToolListsVariantsAndReflection)
{
    const Result r = run(std::string(ZU_SHADERPACK_TOOL) + " --list " VERDANT_SHADER_PACK_COMMITTED);
    ASSERT_EQ(r.status, 0) << r.output;
    // Starts at the colon, so the text printed before it is not checked here.
    const std::string expectedTail = ": fragment shader, 6 variants\n"
                                     "  SPIR-V 1.0   entry main   ";
    EXPECT_NE(r.output.find(expectedTail), std::string::npos) << r.output;
    for (const char *line : {"  GLSL ES 100  entry main  ", "  GLSL 120     entry main  ", "  GLSL 150     entry main  ",
                             "  HLSL 5.0     entry main  ", "  MSL 1.2      entry main0 "})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    // One search for the whole listing also fixes the members' order and the column widths:
    // offsets are right-aligned, so 0 and 64 end in the same column.
    EXPECT_NE(r.output.find("uniform block buf, binding 0, 96 bytes\n"
                            "      0  mat4   zu_Matrix\n"
                            "     64  float  zu_Opacity\n"
                            "     68  float  relativeSizeX\n"
                            "     72  float  relativeSizeY\n"
                            "     76  float  spread\n"
                            "     80  vec4   color\n"),
              std::string::npos)
        << r.output;

    // A damaged file: a clear message and a failing status.
    Bytes damaged = readBytes(VERDANT_SHADER_PACK_COMMITTED);
    // Flipping a bit changes the byte whatever its value was. The middle of the file lies beyond
    // the header, so the checksum is what catches it.
    damaged[damaged.size() / 2] ^= 0x40;
    const std::string path = testing::TempDir() + "damaged.zsb";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(damaged.data()),
                                                static_cast<std::streamsize>(damaged.size()));
    const Result bad = run(std::string(ZU_SHADERPACK_TOOL) + " --list " + path);
    EXPECT_EQ(bad.status, 1);
    // Full equality, not a search: the message must be the tool's entire output on both streams.
    EXPECT_EQ(bad.output, "zu-shaderpack: " + path + ": damaged shader pack: checksum mismatch\n");
    std::filesystem::remove(path);
}

TEST(ShaderPack, WriteThenReadGivesThePackBack)
{
    const ShaderPack p = smallPack();
    std::string error;
    const auto back = read(bytesOf(p), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->block.name, "buf");
    EXPECT_EQ(back->block.size, 32u);
    ASSERT_EQ(back->block.members.size(), 2u);
    EXPECT_EQ(back->block.member("color")->offset, 16u);
    ASSERT_EQ(back->variants.size(), 1u);
    // Compares the code byte for byte, which shows that compressing and inflating lose nothing.
    EXPECT_EQ(back->variants[0].code, p.variants[0].code);
    EXPECT_EQ(back->variants[0].name(), "GLSL ES 100");
}

TEST(ShaderPack, EveryTruncationAndEveryFlippedByteIsRefused)
{
    const Bytes good = readBytes(VERDANT_SHADER_PACK_COMMITTED);
    std::string error;
    // The undamaged pack must be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE(read(good, &error)) << error;

    for (std::size_t n = 0; n < good.size(); ++n) {
        // Each prefix in a buffer of exactly its size, as it is and with the header made
        // to agree, so that the structure itself runs out.
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(read(cut, &error)) << n;
        // Shorter prefixes have no complete header to reseal. At exactly kHeaderSize the header
        // agrees with an empty body, and the reader must still refuse it.
        if (n >= kHeaderSize) {
            reseal(cut);
            EXPECT_FALSE(read(cut, &error)) << "resealed at " << n;
        }
    }
    // Covers the header too: magic, version, stage, reserved byte, length and checksum each have
    // to be verified. Beyond the header, CRC-32 detects any change confined to one byte.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes flipped = good;
        flipped[i] ^= 0x10;
        EXPECT_FALSE(read(flipped, &error)) << "byte " << i;
    }
}

TEST(ShaderPack, MalformedStructureIsRefusedWithAReason)
{
    // The bytes are made by a function so that they are built inside the loop, under the case's
    // trace, and a failure in bytesOf names its case.
    struct Case {
        const char *what;
        std::function<Bytes()> make;
        const char *reason;
    };
    // For faults that a ShaderPack can express. The pack goes through write, so length and
    // checksum are right and the reader gets as far as the bad field. The change is captured by
    // value because the returned function outlives the parameter.
    const auto fromPack = [](std::function<void(ShaderPack &)> change) {
        return [change] {
            ShaderPack p = smallPack();
            change(p);
            return bytesOf(p);
        };
    };
    // For faults in values that write works out itself, such as lengths and counts. These are
    // edited in the finished bytes and then resealed.
    const auto patched = [](std::function<void(Bytes &)> change) {
        return [change] {
            Bytes b = bytesOf(smallPack());
            change(b);
            reseal(b);
            return b;
        };
    };
    // Where smallPack's fields lie: header 16, block name 2+3, binding 4, size 4, member
    // count 2, "opacity" 2+7+1+4, "color" 2+5+1+4, so the variant count is at 57; then the
    // variant's kind 1, version 2, flags 1, entry 2+4, plain length at 69, stored at 73.
    constexpr std::size_t kVariantCount = 57, kPlain = 69, kStored = 73;
    // Guards the offsets: the shader text is 15 bytes, so another value here means the layout
    // moved and the patches would hit the wrong fields.
    ASSERT_EQ(getU32(bytesOf(smallPack()), kPlain), 15u);

    // The first five cases edit the header alone and need no reseal. The vec4 at 20 would end at
    // 36, past 32. At 0xFFFFFFF8 a 32-bit sum of offset and size wraps to 8 and would seem to fit,
    // so the check must not overflow. Plain lengths of 16 and 14 sit on either side of the true
    // 15. kStored + 4 is the first byte of the zlib stream, where 0 is no valid header.
    const Case cases[] = {
        {"bad magic", [] { Bytes b = bytesOf(smallPack()); b[0] = 'X'; return b; }, "wrong magic"},
        {"newer version", [] { Bytes b = bytesOf(smallPack()); b[5] = 2; return b; }, "format version 2"},
        {"unknown stage", [] { Bytes b = bytesOf(smallPack()); b[6] = 7; return b; }, "unknown stage 7"},
        {"reserved byte set", [] { Bytes b = bytesOf(smallPack()); b[7] = 1; return b; }, "reserved header byte"},
        {"length too large", [] { Bytes b = bytesOf(smallPack()); putU32(b, 8, getU32(b, 8) + 1); return b; },
         "the header gives a length of"},
        {"unnamed block", fromPack([](ShaderPack &p) { p.block.name.clear(); }), "the uniform block has no name"},
        {"member outside the block", fromPack([](ShaderPack &p) { p.block.members[1].offset = 20; }),
         "member color at offset 20 does not fit in the block of 32 bytes"},
        {"member offset near 4 GiB", fromPack([](ShaderPack &p) { p.block.members[1].offset = 0xFFFFFFF8u; }),
         "does not fit in the block"},
        {"unknown member type", fromPack([](ShaderPack &p) { p.block.members[0].type = MemberType(42); }),
         "member opacity has an unknown type 42"},
        {"unknown kind", fromPack([](ShaderPack &p) { p.variants[0].kind = Kind(9); }), "unknown kind 9"},
        {"ES flag on HLSL", fromPack([](ShaderPack &p) { p.variants[0].kind = Kind::Hlsl; }),
         "(HLSL 1.0) has unknown flags 1"},
        {"no entry point", fromPack([](ShaderPack &p) { p.variants[0].entryPoint.clear(); }), "has no entry point"},
        {"plain length one too many",
         patched([](Bytes &b) { putU32(b, kPlain, 16); }),
         "does not inflate to its 16 bytes"},
        {"plain length one too few",
         patched([](Bytes &b) { putU32(b, kPlain, 14); }),
         "does not inflate to its 14 bytes"},
        {"plain length beyond what zlib can give",
         patched([](Bytes &b) { putU32(b, kPlain, 0xFFFFFFFFu); }), "claims 4294967295 bytes from"},
        {"stored bytes not a zlib stream", patched([](Bytes &b) { b[kStored + 4] = 0; }), "does not inflate"},
        {"stored length past the end", patched([](Bytes &b) { putU32(b, kStored, getU32(b, kStored) + 1); }),
         "truncated in variant 0"},
        {"byte after the last variant", patched([](Bytes &b) { b.push_back(0); }), "1 bytes after the last variant"},
        {"more variants than there are", patched([](Bytes &b) { b[kVariantCount + 1] = 2; }),
         "truncated in variant 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes b = c.make();
        std::string error;
        EXPECT_FALSE(read(b, &error));
        // The reason matters as much as the refusal: a case stopped by an earlier check would
        // otherwise pass without reaching its own.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind("damaged shader pack: ", 0), 0u) << error;
    }
}
