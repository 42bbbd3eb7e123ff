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
