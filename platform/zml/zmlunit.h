// The compiled-unit format: a document's syntax tree in a compact, versioned binary
// form (docs/ZML.md, "Compiled units").
//
// Layout (all integers little-endian):
//   offset 0   4 bytes  magic "ZMLU"
//   offset 4   u16      format version (UnitFormatVersion)
//   offset 6   u16      flags (0)
//   offset 8   u32      total size of the unit in bytes, header included
//   offset 12  u32      number of scripts (function indexes 0..n-1)
//   offset 16  u64      FNV-1a hash of the document's source text
//   offset 24  body: the string table (count, then length and bytes of each), then
//              the document tree: LEB128 varints; strings as indexes into the table;
//              each node a header (kind and flags) and only the fields its kind uses;
//              source lines as signed differences to the previous location; numbers
//              that are whole from 0 to 2^53 as a varint, others as 8 raw bytes
// The reader checks every length and count against the data, so a damaged unit is
// rejected with a message, never read out of bounds.
#pragma once

#include "zmlast.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zml {

constexpr std::uint16_t UnitFormatVersion = 1;
constexpr std::size_t UnitHeaderSize = 24;

std::string writeUnit(const Document &doc);

// Reads a unit. `size` may be 0 when the unit comes from native memory whose size is
// only known from its header (a registered precompiled unit). Null and a message on
// failure.
std::unique_ptr<Document> readUnit(const void *data, std::size_t size, std::string *error);

// The header fields of a unit, without reading its body; false when it is no unit.
struct UnitInfo {
    std::uint16_t version = 0;
    std::uint32_t size = 0;
    std::uint32_t scriptCount = 0;
    std::uint64_t sourceHash = 0;
};
bool readUnitInfo(const void *data, std::size_t size, UnitInfo *info);

}  // namespace zml
