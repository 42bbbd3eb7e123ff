/*
 * Turns a ShaderPack into one big-endian byte block and back, and holds the small lookups for
 * type, stage and variant names. The writer puts down a header with its length and checksum left
 * open, then the uniform block and the deflated variants, and fills in those two fields last. The
 * reader goes through the same fields in the same order, so a change to one side needs the same
 * change on the other and a new format version. It believes no count, length or enum value before
 * checking it, and it hands out a pack only if the whole input fits.
 */
#include "zshaderpack.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace zshaderpack {

namespace {

// The first four bytes of a pack; the reader compares them before anything else in the data.
constexpr std::array<std::uint8_t, 4> kMagic = {'Z', 'S', 'B', 'P'};

// zlib cannot expand data by more than about 1032 to 1; a variant that claims more is
// malformed, and believing it would make the reader allocate on the pack's word alone.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// One row ties a member type to its name and size. A type without a row is unknown to all lookups
// here, and the reader refuses it.
struct TypeInfo {
    MemberType type;
    std::string_view name;
    // Bytes the member takes, column padding included: a mat3 has three columns of 12 bytes, each
    // padded to 16, which makes 48.
    std::uint32_t size;
};

// Sizes in a std140 block: a matrix is an array of column vectors, each column padded
// to 16 bytes.
constexpr std::array<TypeInfo, 8> kTypes = {{
    {MemberType::Float, "float", 4},
    {MemberType::Vec2, "vec2", 8},
    {MemberType::Vec3, "vec3", 12},
    {MemberType::Vec4, "vec4", 16},
    {MemberType::Int, "int", 4},
    {MemberType::Mat2, "mat2", 32},
    {MemberType::Mat3, "mat3", 48},
    {MemberType::Mat4, "mat4", 64},
}};

// Null means that the value is not in the table. The reader relies on this to vet a raw type byte.
const TypeInfo *typeInfo(MemberType type)
{
    for (const TypeInfo &t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// The first crc32 call, with a null buffer, only fetches the start value, which is also the result
// for empty input.
std::uint32_t crc(std::span<const std::uint8_t> bytes)
{
    uLong c = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; feed large inputs in pieces.
    while (!bytes.empty()) {
        // Pieces of at most 1 GiB fit in uInt; 2.5 GiB goes in as 1, 1 and 0.5, and passing `c`
        // along gives the same sum as a single call.
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        c = crc32(c, bytes.data(), static_cast<uInt>(n));
        bytes = bytes.subspan(n);
    }
    return static_cast<std::uint32_t>(c);
}

// Writes big-endian fields.
struct Out {
    // The caller's vector, written in place; it must outlive this object.
    std::vector<std::uint8_t> &bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        // High byte first: 310 is 0x0136 and is stored as 01 36.
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void raw(std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // A 16-bit length followed by the bytes, without a terminator. The caller must have checked
    // the length: 65536 would be stored as 0 and the reader would take the text for the next
    // fields.
    void str(std::string_view s)
    {
        u16(static_cast<std::uint16_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Overwrites four bytes that were already written; the shifts are 24, 16, 8 and 0, matching
    // u32().
    void patchU32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
};

// Reads big-endian fields; after the first failure every read fails and yields zero,
// so a parser can check once per structure. Never reads beyond its span.
struct In {
    std::span<const std::uint8_t> data;
    // Moves only after take() has agreed, so it stays within the data and the subtraction in
    // take() cannot wrap.
    std::size_t pos = 0;
    bool ok = true;

    // Checks that n bytes are left but does not move. Comparing with the remainder avoids pos + n,
    // which could overflow for a large n.
    bool take(std::size_t n)
    {
        if (!ok || data.size() - pos < n) {
            ok = false;
            return false;
        }
        return true;
    }
    std::uint8_t u8()
    {
        if (!take(1))
            return 0;
        return data[pos++];
    }
    std::uint16_t u16()
    {
        if (!take(2))
            return 0;
        const std::uint16_t v = static_cast<std::uint16_t>((data[pos] << 8) | data[pos + 1]);
        pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        if (!take(4))
            return 0;
        // Widened before shifting: a byte of 0x80 or more shifted by 24 as a plain int would run
        // into the sign bit.
        const std::uint32_t v = (std::uint32_t(data[pos]) << 24) | (std::uint32_t(data[pos + 1]) << 16)
            | (std::uint32_t(data[pos + 2]) << 8) | std::uint32_t(data[pos + 3]);
        pos += 4;
        return v;
    }
    // Returns a view into the input, not a copy, so it is valid only as long as the input is.
    std::span<const std::uint8_t> bytes(std::size_t n)
    {
        if (!take(n))
            return {};
        auto s = data.subspan(pos, n);
        pos += n;
        return s;
    }
    // If the length cannot be read it is 0, and the result is an empty string with `ok` already
    // false.
    std::string str()
    {
        const std::uint16_t n = u16();
        auto s = bytes(n);
        return std::string(s.begin(), s.end());
    }
};

// Returns false so that callers can report and leave at once. A null `error` means the caller does
// not want the message.
bool fail(std::string *error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

bool deflateInto(std::span<const std::uint8_t> plain, std::vector<std::uint8_t> &out)
{
    // compressBound gives the worst case, which for data that does not shrink is larger than the
    // input. The vector is cut to the real length afterwards.
    uLong bound = compressBound(static_cast<uLong>(plain.size()));
    out.resize(bound);
    uLongf len = bound;
    if (compress2(out.data(), &len, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(len);
    return true;
}

// Inflates one zlib stream that must fill `plain` exactly and end exactly at the end
// of `stored`.
bool inflateExact(std::span<const std::uint8_t> stored, std::vector<std::uint8_t> &plain)
{
    // Zeroed so that zlib uses its own allocator and sees no input yet.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // zlib wants an output buffer even when nothing is to come out.
    Bytef spare = 0;
    // zlib declares the input pointer without const by default but only reads through it.
    z.next_in = const_cast<Bytef *>(stored.data());
    z.avail_in = static_cast<uInt>(stored.size());
    z.next_out = plain.empty() ? &spare : plain.data();
    z.avail_out = static_cast<uInt>(plain.size());
    // A stream longer than `plain` cannot finish in it (Z_BUF_ERROR), a shorter one
    // leaves room; either is refused.
    const int rc = inflate(&z, Z_FINISH);
    // All three are needed: the stream has ended with its own checksum right, no stored bytes are
    // left over, and the buffer is full. A stream of 90 bytes for a claimed 100 leaves avail_out
    // at 10 and is refused.
    const bool exact = rc == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    // Releases zlib's state whatever the outcome.
    inflateEnd(&z);
    return exact;
}

} // namespace

// Null if no member has the name. The pointer leads into `members` and is invalid once that vector
// changes.
const BlockMember *UniformBlock::member(std::string_view memberName) const
{
    for (const BlockMember &m : members)
        if (m.name == memberName)
            return &m;
    return nullptr;
}

// The label used in messages and listings. GLSL keeps its number as it is, as in "GLSL ES 310";
// the other kinds are dotted, so 210 becomes "2.1".
std::string Variant::name() const
{
    const auto dotted = [this](bool twoDigits) {
        // 150 -> "1.5" or "1.50"
        std::string s = std::to_string(version / 100) + "." + std::to_string(version % 100 / 10);
        if (twoDigits)
            s += std::to_string(version % 10);
        return s;
    };
    switch (kind) {
    case Kind::SpirV:
        return "SPIR-V " + dotted(false);
    case Kind::Glsl:
        return std::string((flags & kFlagEs) ? "GLSL ES " : "GLSL ") + std::to_string(version);
    case Kind::Hlsl:
        return "HLSL " + dotted(false);
    case Kind::Msl:
        return "MSL " + dotted(false);
    }
    // Reached only by a value outside the enum, for example in a Variant filled by hand, since the
    // reader checks the kind before it asks for a name.
    return "unknown kind " + std::to_string(static_cast<int>(kind));
}

// All three must match exactly; there is no fallback to a lower version.
const Variant *ShaderPack::find(Kind kind, std::uint16_t version, std::uint8_t flags) const
{
    for (const Variant &v : variants)
        if (v.kind == kind && v.version == version && v.flags == flags)
            return &v;
    return nullptr;
}

std::string_view memberTypeName(MemberType type)
{
    const TypeInfo *t = typeInfo(type);
    return t ? t->name : std::string_view("?");
}

// The match is exact and case matters. Names outside the table, such as "ivec2", give nullopt.
std::optional<MemberType> memberTypeFromName(std::string_view name)
{
    for (const TypeInfo &t : kTypes)
        if (t.name == name)
            return t.type;
    return std::nullopt;
}

// Gives 0 for an unknown type, which would let any offset up to the block's size pass a bounds
// check, so vet the type first as the reader does.
std::uint32_t memberTypeSize(MemberType type)
{
    const TypeInfo *t = typeInfo(type);
    return t ? t->size : 0;
}

std::string_view stageName(Stage stage)
{
    switch (stage) {
    case Stage::Vertex:
        return "vertex";
    case Stage::Fragment:
        return "fragment";
    }
    return "?";
}

// Builds the pack in a local buffer and moves it to `result` at the end, so a failure leaves
// `result` untouched. It checks only what must fit in a field; empty names and offsets outside the
// block are found by read().
bool write(const ShaderPack &pack, std::vector<std::uint8_t> &result, std::string *error)
{
    constexpr std::size_t kMax16 = std::numeric_limits<std::uint16_t>::max();
    constexpr std::size_t kMax32 = std::numeric_limits<std::uint32_t>::max();
    const auto tooLong = [](std::string_view s) { return s.size() > kMax16; };

    // Checked before the casts below, which would silently cut a larger count.
    if (tooLong(pack.block.name) || pack.block.members.size() > kMax16 || pack.variants.size() > kMax16)
        return fail(error, "uniform block name, member count or variant count over 65535");

    std::vector<std::uint8_t> bytes;
    Out out{bytes};
    for (std::uint8_t b : kMagic)
        out.u8(b);
    out.u16(kFormatVersion);
    out.u8(static_cast<std::uint8_t>(pack.stage));
    out.u8(0);
    // These two fields stand at offsets 8 and 12: the magic takes 4 bytes, the version 2, the
    // stage and the reserved byte 1 each.
    out.u32(0); // length, patched below
    out.u32(0); // CRC, patched below

    out.str(pack.block.name);
    out.u32(pack.block.binding);
    out.u32(pack.block.size);
    out.u16(static_cast<std::uint16_t>(pack.block.members.size()));
    for (const BlockMember &m : pack.block.members) {
        if (tooLong(m.name))
            return fail(error, "member name over 65535 bytes");
        out.str(m.name);
        out.u8(static_cast<std::uint8_t>(m.type));
        out.u32(m.offset);
    }

    out.u16(static_cast<std::uint16_t>(pack.variants.size()));
    // Reused for each variant; deflateInto sets its size anew.
    std::vector<std::uint8_t> stored;
    for (const Variant &v : pack.variants) {
        if (tooLong(v.entryPoint))
            return fail(error, v.name() + ": entry point name over 65535 bytes");
        // The order matters: the plain size is checked before compressing, and the stored size is
        // known only after.
        if (v.code.size() > kMax32 || !deflateInto(v.code, stored) || stored.size() > kMax32)
            return fail(error, v.name() + ": code too large to pack");
        out.u8(static_cast<std::uint8_t>(v.kind));
        out.u16(v.version);
        out.u8(v.flags);
        out.str(v.entryPoint);
        // Both lengths are stored: the reader sizes its buffer by the first and finds the end of
        // the data by the second.
        out.u32(static_cast<std::uint32_t>(v.code.size()));
        out.u32(static_cast<std::uint32_t>(stored.size()));
        out.raw(stored);
    }

    if (bytes.size() > kMax32)
        return fail(error, "pack over 4 GiB");
    // The length counts the header too, while the checksum starts after it, so the patched fields
    // do not affect the sum.
    out.patchU32(8, static_cast<std::uint32_t>(bytes.size()));
    out.patchU32(12, crc(std::span(bytes).subspan(kHeaderSize)));
    result = std::move(bytes);
    return true;
}

// The result owns all its data and keeps no view into `data`. The checks go from cheap to costly,
// with the checksum ahead of the body.
std::optional<ShaderPack> read(std::span<const std::uint8_t> data, std::string *error)
{
    const auto refuse = [error](std::string message) -> std::optional<ShaderPack> {
        fail(error, "damaged shader pack: " + std::move(message));
        return std::nullopt;
    };

    // From here on the header reads cannot fail, and taking the part after the header is valid.
    if (data.size() < kHeaderSize)
        return refuse(std::to_string(data.size()) + " bytes, too short for the 16-byte header");
    In in{data};
    for (std::uint8_t b : kMagic)
        if (in.u8() != b)
            return refuse("wrong magic (not a shader pack)");
    const std::uint16_t version = in.u16();
    if (version != kFormatVersion)
        return refuse("format version " + std::to_string(version) + ", this reader knows version "
                      + std::to_string(kFormatVersion));
    ShaderPack pack;
    const std::uint8_t stage = in.u8();
    // Checked as a raw byte, before it becomes an enum value.
    if (stage > static_cast<std::uint8_t>(Stage::Fragment))
        return refuse("unknown stage " + std::to_string(stage));
    pack.stage = static_cast<Stage>(stage);
    if (in.u8() != 0)
        return refuse("reserved header byte is not 0");
    const std::uint32_t length = in.u32();
    // An exact match finds both a cut-off pack and one with bytes added, with a clearer message
    // than the checksum would give.
    if (length != data.size())
        return refuse("the header gives a length of " + std::to_string(length) + " bytes, the pack has "
                      + std::to_string(data.size()));
    const std::uint32_t sum = in.u32();
    if (sum != crc(data.subspan(kHeaderSize)))
        return refuse("checksum mismatch");

    UniformBlock &block = pack.block;
    block.name = in.str();
    block.binding = in.u32();
    block.size = in.u32();
    const std::uint16_t memberCount = in.u16();
    // One check covers the four reads above, since In stays failed after the first failure.
    if (!in.ok)
        return refuse("truncated in the uniform block");
    if (block.name.empty())
        return refuse("the uniform block has no name");
    for (std::uint16_t i = 0; i < memberCount; ++i) {
        BlockMember m;
        m.name = in.str();
        const std::uint8_t type = in.u8();
        m.offset = in.u32();
        if (!in.ok)
            return refuse("truncated in member " + std::to_string(i) + " of the uniform block");
        if (m.name.empty())
            return refuse("member " + std::to_string(i) + " of the uniform block has no name");
        if (!typeInfo(static_cast<MemberType>(type)))
            return refuse("member " + m.name + " has an unknown type " + std::to_string(type));
        m.type = static_cast<MemberType>(type);
        // Added in 64 bits: offset 0xFFFFFFF0 plus 64 would wrap to 48 in 32 bits and seem to fit.
        // Ending exactly at the block's end is allowed, as for a vec4 at 48 in a block of 64.
        if (std::uint64_t(m.offset) + memberTypeSize(m.type) > block.size)
            return refuse("member " + m.name + " at offset " + std::to_string(m.offset)
                          + " does not fit in the block of " + std::to_string(block.size) + " bytes");
        block.members.push_back(std::move(m));
    }

    const std::uint16_t variantCount = in.u16();
    if (!in.ok)
        return refuse("truncated before the variants");
    for (std::uint16_t i = 0; i < variantCount; ++i) {
        Variant v;
        const std::uint8_t kind = in.u8();
        v.version = in.u16();
        v.flags = in.u8();
        v.entryPoint = in.str();
        const std::uint32_t plainLength = in.u32();
        const std::uint32_t storedLength = in.u32();
        // A view of the compressed bytes; the cursor moves past them to the next variant.
        const auto stored = in.bytes(storedLength);
        const std::string which = "variant " + std::to_string(i);
        if (!in.ok)
            return refuse("truncated in " + which);
        if (kind < static_cast<std::uint8_t>(Kind::SpirV) || kind > static_cast<std::uint8_t>(Kind::Msl))
            return refuse(which + " has an unknown kind " + std::to_string(kind));
        v.kind = static_cast<Kind>(kind);
        // The ES flag has a meaning for GLSL only. Any other bit is refused, since ignoring it
        // would treat the variant as something it is not.
        const std::uint8_t allowed = v.kind == Kind::Glsl ? kFlagEs : 0;
        if (v.flags & ~allowed)
            return refuse(which + " (" + v.name() + ") has unknown flags " + std::to_string(v.flags));
        if (v.entryPoint.empty())
            return refuse(which + " (" + v.name() + ") has no entry point");
        // Ten stored bytes may claim at most 10320. The product is taken in 64 bits so that it
        // cannot wrap, and the test must come before the resize.
        if (plainLength > std::uint64_t(storedLength) * kMaxInflateRatio)
            return refuse(which + " (" + v.name() + ") claims " + std::to_string(plainLength)
                          + " bytes from " + std::to_string(storedLength) + " stored");
        v.code.resize(plainLength);
        if (!inflateExact(stored, v.code))
            return refuse(which + " (" + v.name() + ") does not inflate to its " + std::to_string(plainLength)
                          + " bytes");
        pack.variants.push_back(std::move(v));
    }
    // The length and the checksum also cover stray bytes at the end, so only this comparison
    // notices them.
    if (in.pos != data.size())
        return refuse(std::to_string(data.size() - in.pos) + " bytes after the last variant");
    return pack;
}

} // namespace zshaderpack
