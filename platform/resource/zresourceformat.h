// Layout of a resource bundle, format version 3.
//
// A bundle is three tables handed over as bare pointers: the tree, the names and
// the data. Since no sizes travel with them, every table delimits itself: it begins
// with a 12-byte header
//
//   bytes 0-3   magic: 'Z' 'R' kind version, kind 'T' (tree), 'N' (names), 'D' (data),
//               version 3
//   bytes 4-7   total length of the table in bytes, header included
//   bytes 8-11  CRC-32 of the bytes from 12 up to the total length
//
// and nothing is ever read beyond the length the header gives. All integers are
// unsigned, big-endian, and read byte by byte (tables need no alignment).
//
// Tree payload: u32 node count N, then N nodes of 16 bytes each (so the length is
// exactly 16 + 16 N). Node 0 is the root directory. A node is
//
//   u32 name     offset of its name in the names table (0 for the root)
//   u32 flags    bit 0 directory, bit 1 zlib-compressed (files only); no other bits
//   u32 a        directory: number of children;  file: offset of its entry in the data table
//   u32 b        directory: index of the first child (children are consecutive); file: 0
//
// Every node but the root is the child of exactly one directory, and a directory's
// children come after it (first child index greater than its own), which rules out
// cycles. The children of a directory are sorted by name, byte by byte, strictly
// ascending, so no name appears twice.
//
// Names payload: entries of u16 length followed by that many bytes of UTF-8. A name
// is not empty, is neither "." nor "..", and holds no '/' and no NUL. Nodes may share
// an entry.
//
// Data payload: entries of u32 stored length followed by the stored bytes. For a
// compressed file the stored bytes are u32 plain length followed by a zlib stream
// of that content.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zresformat {

inline constexpr int kVersion = 3;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kNodeSize = 16;
inline constexpr std::size_t kTreeFixedSize = kHeaderSize + 4;

inline constexpr unsigned char kKindTree = 'T';
inline constexpr unsigned char kKindNames = 'N';
inline constexpr unsigned char kKindData = 'D';

inline constexpr std::uint32_t kFlagDirectory = 0x1;
inline constexpr std::uint32_t kFlagCompressed = 0x2;
inline constexpr std::uint32_t kKnownFlags = kFlagDirectory | kFlagCompressed;

// zlib cannot expand data by more than about 1032 to 1; a compressed entry whose
// declared plain length exceeds this bound is malformed (and would make a reader
// allocate memory on the bundle's word alone).
inline constexpr std::uint64_t kMaxInflateRatio = 1032;

inline std::uint32_t readU32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

inline std::uint16_t readU16(const unsigned char *p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

inline void writeU32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void writeU16(unsigned char *p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

}  // namespace zresformat
