// Shader packs: one shader stage in several languages, with the reflection of its
// uniform block. A pack is written at build time by zu-shaderpack and read by whoever
// needs one of its variants.
//
// File layout (version 1). All integers are unsigned and big-endian, read byte by
// byte; a string is a u16 byte count followed by that many bytes of UTF-8.
//
//   header, 16 bytes
//     0-3    magic 'Z' 'S' 'B' 'P'
//     4-5    u16 format version, 1
//     6      u8 stage: 0 vertex, 1 fragment
//     7      u8 reserved, 0
//     8-11   u32 total length of the pack in bytes, header included
//     12-15  u32 CRC-32 (zlib's) of the bytes from 16 up to the total length
//   uniform block
//     string block name
//     u32    binding
//     u32    size in bytes
//     u16    member count, then per member:
//              string name, u8 type (MemberType), u32 byte offset in the block
//   variants
//     u16    variant count, then per variant:
//              u8 kind (Kind), u16 version, u8 flags (kFlagEs, GLSL only),
//              string entry point,
//              u32 plain length, u32 stored length, stored bytes: one zlib stream
//              that inflates to exactly the plain length
//   nothing after the last variant.
//
// Versions are major * 100 + minor * 10: SPIR-V 1.0 is 100, GLSL 1.50 is 150,
// GLSL ES 1.00 is 100, HLSL shader model 5.0 is 500, MSL 1.2 is 120.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zshaderpack {

inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderSize = 16;

enum class Stage : std::uint8_t { Vertex = 0, Fragment = 1 };

enum class Kind : std::uint8_t { SpirV = 1, Glsl = 2, Hlsl = 3, Msl = 4 };

// GLSL for OpenGL ES.
inline constexpr std::uint8_t kFlagEs = 0x1;

enum class MemberType : std::uint8_t {
    Float = 1, Vec2, Vec3, Vec4, Int, Mat2, Mat3, Mat4,
};

struct BlockMember {
    std::string name;
    MemberType type = MemberType::Float;
    std::uint32_t offset = 0;
};

struct UniformBlock {
    std::string name;
    std::uint32_t binding = 0;
    std::uint32_t size = 0;
    std::vector<BlockMember> members;

    const BlockMember *member(std::string_view memberName) const;
};

struct Variant {
    Kind kind = Kind::SpirV;
    std::uint16_t version = 0;
    std::uint8_t flags = 0;
    std::string entryPoint;
    std::vector<std::uint8_t> code; // plain, as the language's compiler takes it

    // "SPIR-V 1.0", "GLSL ES 100", "GLSL 150", "HLSL 5.0", "MSL 1.2"
    std::string name() const;
};

struct ShaderPack {
    Stage stage = Stage::Fragment;
    UniformBlock block;
    std::vector<Variant> variants;

    const Variant *find(Kind kind, std::uint16_t version, std::uint8_t flags = 0) const;
};

// "float", "vec4", "mat4", ...; the names are those GLSL gives the types.
std::string_view memberTypeName(MemberType type);
std::optional<MemberType> memberTypeFromName(std::string_view name);
// Bytes the type takes in a standard (std140) uniform block.
std::uint32_t memberTypeSize(MemberType type);

std::string_view stageName(Stage stage); // "vertex", "fragment"

// Serialises a pack, each variant compressed at zlib's best level. The output depends
// on the pack alone (no time stamps), so a build makes the same bytes every time.
// Fails only when something does not fit the format's fields (string or count over
// 65535, code over 4 GiB), with a message in `error`.
bool write(const ShaderPack &pack, std::vector<std::uint8_t> &out, std::string *error = nullptr);

// Reads and checks a whole pack, inflating every variant. A damaged or malformed pack
// gives nullopt and a message in `error`; nothing beyond `data` is ever read.
std::optional<ShaderPack> read(std::span<const std::uint8_t> data, std::string *error = nullptr);

} // namespace zshaderpack
