// Plugin libraries: the metadata record and the entry points a plugin exports.
//
// A plugin library carries its metadata in a section of its own, so the loader can
// read and check it from the file before the library is loaded or any of its code
// runs. The record is the magic "ZUMETADATA !", four header bytes and a CBOR map:
//   header byte 1  metadata format version (ZPluginMetaDataVersion)
//   header byte 2  framework major version the plugin was built for
//   header byte 3  framework minor version the plugin was built for
//   header byte 4  requirements: bit 0 debug build, bit 1 release build; other bits
//                  are reserved and make the loader refuse the plugin
//   map            indefinite-length CBOR map: 2 -> interface identifier (text),
//                  3 -> class name (text), "uri" -> array of module URIs (text)
// The exported function zu_plugin_query_metadata_v2 returns the address of header
// byte 1 and the length of header plus map; zu_plugin_instance returns the plugin
// object.
#pragma once

#include <cstddef>
#include <cstdint>

class ZObject;

#define ZU_PLUGIN_METADATA_SECTION ".zumetadata"
#define ZU_PLUGIN_METADATA_MAGIC "ZUMETADATA !"

constexpr std::size_t ZPluginMetaDataMagicSize = 12;
constexpr unsigned char ZPluginMetaDataVersion = 1;
constexpr unsigned char ZFrameworkMajorVersion = 6;
constexpr unsigned char ZFrameworkMinorVersion = 6;
constexpr unsigned char ZPluginRequiresDebug = 0x01;
constexpr unsigned char ZPluginRequiresRelease = 0x02;

struct ZPluginMetaData {
    const unsigned char *data;
    std::size_t size;
};

using ZPluginQueryMetaDataFunction = ZPluginMetaData (*)();
using ZPluginInstanceFunction = ZObject *(*)();

// Exported symbols of a plugin: only these (and a module's type-registration
// function) are visible outside the library.
#define ZU_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Builds a metadata record at compile time: magic, header and the CBOR map with the
// interface identifier (key 2), the class name (key 3) and one module URI ("uri").
// Texts use the shortest CBOR length form.
#include <array>

namespace zplugin_detail {
constexpr std::size_t cborTextHeader(std::size_t n)
{
    return n < 24 ? 1 : n < 256 ? 2 : 3;
}
template <std::size_t N>
constexpr std::size_t cborText(const char (&)[N])
{
    return cborTextHeader(N - 1) + (N - 1);
}
template <std::size_t Size>
struct Writer {
    std::array<unsigned char, Size> out{};
    std::size_t at = 0;
    constexpr void byte(unsigned v) { out[at++] = static_cast<unsigned char>(v); }
    template <std::size_t N>
    constexpr void text(const char (&s)[N])
    {
        const std::size_t n = N - 1;
        if (n < 24) {
            byte(0x60 + n);
        } else if (n < 256) {
            byte(0x78);
            byte(n);
        } else {
            byte(0x79);
            byte(n >> 8);
            byte(n & 0xff);
        }
        for (std::size_t i = 0; i < n; ++i)
            byte(static_cast<unsigned char>(s[i]));
    }
};
}  // namespace zplugin_detail

template <std::size_t N1, std::size_t N2, std::size_t N3>
constexpr auto zPluginMetaDataRecord(unsigned char requirements, const char (&iid)[N1], const char (&className)[N2],
                                     const char (&uri)[N3])
{
    using namespace zplugin_detail;
    constexpr std::size_t size = ZPluginMetaDataMagicSize + 4 + 1 + 1 + cborTextHeader(N1 - 1) + (N1 - 1) + 1 +
                                 cborTextHeader(N2 - 1) + (N2 - 1) + 4 + 1 + cborTextHeader(N3 - 1) + (N3 - 1) + 1;
    Writer<size> w;
    for (std::size_t i = 0; i < ZPluginMetaDataMagicSize; ++i)
        w.byte(static_cast<unsigned char>(ZU_PLUGIN_METADATA_MAGIC[i]));
    w.byte(ZPluginMetaDataVersion);
    w.byte(ZFrameworkMajorVersion);
    w.byte(ZFrameworkMinorVersion);
    w.byte(requirements);
    w.byte(0xbf);  // map of indefinite length
    w.byte(0x02);
    w.text(iid);
    w.byte(0x03);
    w.text(className);
    w.text("uri");
    w.byte(0x81);  // array of one
    w.text(uri);
    w.byte(0xff);  // break
    return w.out;
}

// The interface identifier of ZML extension plugins, as their metadata names it.
#define ZU_ZML_EXTENSION_INTERFACE_ID "zu.ZZmlExtensionInterface/1.0"
