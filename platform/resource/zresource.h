// The resource system: bundles of files compiled into the program, registered at
// load time and read back by path.
//
// A bundle (format version 3, see zresourceformat.h) holds the full directory chain
// from the resource root down to its files. Registered bundles are merged: a
// directory that several bundles hold lists the children of all of them, and
// unregistering one bundle leaves the others whole. Where two bundles hold a file of
// the same path, the one registered last is read.
//
// Paths name resources three ways:
//   "/zu/zml/ZuVireo/Controls/Verdant/zmldir"    the resource path itself
//   ":/zu/zml/ZuVireo/Controls/Verdant/zmldir"   the file-system form, a leading colon
//   ZUrl("zrc:/zu/zml/ZuVireo/Controls/Verdant/zmldir")   a URL of the scheme "zrc"
// A path without a leading slash is taken from the root; every path is cleaned with
// ZDir::cleanPath. Names compare exactly, letter case included.
//
// Registration and lookups are meant for one thread (the one that loads modules).
#pragma once

#include "zstring.h"
#include "zurl.h"

#include <vector>

// The import root of the ZML engine: the resource directory under which modules
// live, one directory per URI component ("ZuVireo/Controls/Verdant/"). A macro so
// that module code can build constant paths by literal concatenation.
#define ZU_IMPORT_ROOT "/zu/zml/"

constexpr const char *zImportRoot()
{
    return ZU_IMPORT_ROOT;
}

// The URL scheme of resources.
constexpr const char *zResourceScheme()
{
    return "zrc";
}

// Registers a bundle. `version` must be 3. The tables are validated first; a bundle
// that is malformed, or already registered, is refused with a warning on the
// default warning channel and nothing changes. The tables are not copied: they must
// stay valid until the bundle is unregistered.
bool zRegisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                           const unsigned char *data);

// Unregisters the bundle registered with these three tables (compared by address).
// `version` is 3, or 3 plus zu_resourceFeatureZlib for a bundle with compressed
// entries. An unknown bundle or version is refused with a warning.
bool zUnregisterResourceData(int version, const unsigned char *tree, const unsigned char *names,
                             const unsigned char *data);

// A number that changes whenever a bundle is registered or unregistered: what a path
// reads can only have changed when it has. Caches of resource contents compare it.
unsigned zResourceGeneration();

// The zlib feature marker. Its value is added to the version when a bundle with
// compressed entries is unregistered; referring to it makes a module depend on the
// resource system's zlib support.
extern const unsigned char zu_resourceFeatureZlib;

class ZResource {
public:
    // The resource path a path or URL names: cleaned, with a leading slash. Empty
    // when it names none (empty path, or a URL whose scheme is not "zrc").
    static ZString resourcePath(const ZString &path);
    static ZString resourcePath(const ZUrl &url);

    // The content of a file, decompressed if it is stored compressed. A null array,
    // and *ok false, when there is no such file (directories are not files) or its
    // stored content cannot be decompressed (reported with a warning).
    static ZByteArray read(const ZString &path, bool *ok = nullptr);
    static ZByteArray read(const ZUrl &url, bool *ok = nullptr);

    // Whether the path is a file or a directory of some registered bundle.
    static bool exists(const ZString &path);
    static bool exists(const ZUrl &url);
    static bool isDirectory(const ZString &path);
    // Whether the file is stored zlib-compressed (false for anything not a file).
    static bool isCompressed(const ZString &path);

    // The names of a directory's children, merged over all bundles that hold it as a
    // directory, sorted, each once; empty when the path is not a directory (for the
    // bundle registered last that holds it).
    static std::vector<ZString> list(const ZString &directory);
};
