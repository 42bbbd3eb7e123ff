/*
 * Reads a plugin's metadata from the bytes of its ELF file, decides from it whether the library
 * may be opened, and then manages the open library and its object. Control runs as a chain:
 * instance() calls load(), load() calls readMetaData(), and that passes the bytes found by
 * readMetaDataSection() to parseMetaData(). A step whose result is already held in m_metaRead,
 * m_handle or m_instance is not repeated. The static functions report through an error string,
 * which the members turn into a warning and m_error through fail().
 */
#include "zpluginloader.h"

#include "zfile.h"
#include "zglobal.h"
#include "zobject.h"
#include "zplugin.h"

#include <cbor.h>
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {
constexpr const char *kInterfaceId = ZU_ZML_EXTENSION_INTERFACE_ID;

// Copies by length because the bytes libcbor hands out carry no terminator. The item must be a
// definite-length string, since a chunked one has no single block of bytes; callers test for that
// first.
std::string cborText(const cbor_item_t *item)
{
    return std::string(reinterpret_cast<const char *>(cbor_string_handle(item)), cbor_string_length(item));
}
}  // namespace

const char *ZPluginLoader::zmlExtensionInterfaceId()
{
    return kInterfaceId;
}

ZPluginLoader::ZPluginLoader(std::string fileName) : m_fileName(std::move(fileName)) {}

ZPluginLoader::~ZPluginLoader()
{
    unload();
}

bool ZPluginLoader::fail(const std::string &message)
{
    m_error = message;
    zWarning("ZPluginLoader: " + m_fileName + ": " + message);
    return false;
}

// Offsets and counts taken from the headers are checked against the file size `n` before they are
// used. `record` is written only on success, and `error` may be null.
bool ZPluginLoader::readMetaDataSection(const std::string &fileName, std::vector<unsigned char> *record,
                                        std::string *error)
{
    auto bad = [&](const char *why) {
        if (error)
            *error = why;
        return false;
    };
    std::string bytes, why;
    if (!zReadFile(fileName, ZFileLimitBinary, &bytes, &why)) {
        if (error)
            *error = "cannot read the file: " + why;
        return false;
    }
    std::vector<unsigned char> file(bytes.begin(), bytes.end());
    const std::size_t n = file.size();
    if (n < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return bad("not a shared library (no ELF header)");
    if (file[EI_CLASS] != ELFCLASS64 || file[EI_DATA] != ELFDATA2LSB)
        return bad("not a 64-bit little-endian library");
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff == 0 || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return bad("the library has no section table");
    // The offset is tested first so that `n - eh.e_shoff` cannot wrap. With 64-byte entries, a
    // 1000-byte file whose table starts at 800 has 200 bytes left, so 4 entries (256 bytes) are
    // refused.
    if (eh.e_shoff > n || static_cast<std::uint64_t>(eh.e_shnum) * sizeof(Elf64_Shdr) > n - eh.e_shoff)
        return bad("the section table lies outside the file");
    // Copies the entry out instead of casting a pointer, since the table may start at an unaligned
    // offset. `i` must be below e_shnum.
    auto section = [&](std::size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (names.sh_offset > n || names.sh_size > n - names.sh_offset)
        return bad("the section names lie outside the file");
    const std::string_view wanted = ZU_PLUGIN_METADATA_SECTION;
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_name >= names.sh_size)
            continue;
        const char *name = reinterpret_cast<const char *>(file.data() + names.sh_offset + sh.sh_name);
        const std::size_t room = names.sh_size - sh.sh_name;
        // strnlen() stops at the end of the name table, so a name without a terminator is not read
        // past it, and memcmp() runs only once the lengths agree.
        if (strnlen(name, room) != wanted.size() || std::memcmp(name, wanted.data(), wanted.size()) != 0)
            continue;
        // A SHT_NOBITS section occupies no bytes in the file, so there would be nothing to copy.
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > n || sh.sh_size > n - sh.sh_offset)
            return bad("the metadata section lies outside the file");
        record->assign(file.begin() + static_cast<std::ptrdiff_t>(sh.sh_offset),
                       file.begin() + static_cast<std::ptrdiff_t>(sh.sh_offset + sh.sh_size));
        return true;
    }
    return bad("the library has no plugin metadata");
}

// Tests size, magic, versions and requirements before the map is decoded. The result is collected
// in a local that reaches `info` only when all checks pass, so a refused record leaves `info`
// unchanged.
bool ZPluginLoader::parseMetaData(const unsigned char *record, std::size_t size, ZPluginMetaDataInfo *info,
                                  std::string *error)
{
    auto bad = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!record || size < ZPluginMetaDataMagicSize + 4)
        return bad("the plugin metadata is truncated");
    if (std::memcmp(record, ZU_PLUGIN_METADATA_MAGIC, ZPluginMetaDataMagicSize) != 0)
        return bad("the plugin metadata has no magic");
    const unsigned char *h = record + ZPluginMetaDataMagicSize;
    ZPluginMetaDataInfo out;
    out.formatVersion = h[0];
    out.frameworkMajor = h[1];
    out.frameworkMinor = h[2];
    out.requirements = h[3];
    if (out.formatVersion != ZPluginMetaDataVersion)
        return bad("unknown plugin metadata version " + std::to_string(out.formatVersion));
    // The major version must match and the minor may be older: with the framework at 6.6, a plugin
    // built for 6.5 passes while 6.7 and 5.6 are refused.
    if (out.frameworkMajor != ZFrameworkMajorVersion || out.frameworkMinor > ZFrameworkMinorVersion)
        return bad("the plugin was built for framework " + std::to_string(out.frameworkMajor) + "." +
                   std::to_string(out.frameworkMinor));
    if (out.requirements & ~(ZPluginRequiresDebug | ZPluginRequiresRelease))
        return bad("the plugin has unknown requirements");

    const unsigned char *map = h + 4;
    const std::size_t mapSize = size - ZPluginMetaDataMagicSize - 4;
    cbor_load_result res;
    cbor_item_t *root = cbor_load(map, mapSize, &res);
    if (!root || res.error.code != CBOR_ERR_NONE) {
        if (root)
            cbor_decref(&root);
        return bad("the plugin metadata map is damaged");
    }
    bool good = cbor_isa_map(root);
    std::string why = good ? "" : "the plugin metadata is not a map";
    if (good) {
        const std::size_t pairs = cbor_map_size(root);
        cbor_pair *items = cbor_map_handle(root);
        for (std::size_t i = 0; i < pairs && good; ++i) {
            cbor_item_t *k = items[i].key, *v = items[i].value;
            if (cbor_isa_uint(k)) {
                const std::uint64_t key = cbor_get_int(k);
                // Integer keys other than 2 and 3 are ignored whatever their value. A repeated key
                // 2 or 3 overwrites the earlier text, while repeated uri lists add up.
                if ((key == 2 || key == 3) && !(cbor_isa_string(v) && cbor_string_is_definite(v))) {
                    good = false;
                    why = "the plugin metadata has a malformed entry";
                } else if (key == 2) {
                    out.interfaceId = cborText(v);
                } else if (key == 3) {
                    out.className = cborText(v);
                }
            } else if (cbor_isa_string(k) && cbor_string_is_definite(k) && cborText(k) == "uri") {
                if (!cbor_isa_array(v)) {
                    good = false;
                    why = "the plugin metadata's uri entry is no list";
                    break;
                }
                for (std::size_t j = 0; j < cbor_array_size(v); ++j) {
                    cbor_item_t *u = cbor_array_handle(v)[j];
                    if (!cbor_isa_string(u) || !cbor_string_is_definite(u)) {
                        good = false;
                        why = "the plugin metadata's uri list holds a non-text entry";
                        break;
                    }
                    out.uris.push_back(cborText(u));
                }
            }
        }
    }
    // The key and value pointers above are borrowed from `root`, so this one release frees the
    // whole tree. The texts were copied into `out` and outlive it.
    cbor_decref(&root);
    if (!good)
        return bad(why);
    if (out.interfaceId != kInterfaceId)
        return bad("the plugin implements \"" + out.interfaceId + "\", not " + kInterfaceId);
    if (out.className.empty())
        return bad("the plugin metadata names no class");
    *info = std::move(out);
    return true;
}

bool ZPluginLoader::readMetaData()
{
    if (m_metaRead)
        return true;
    std::vector<unsigned char> record;
    std::string why;
    if (!readMetaDataSection(m_fileName, &record, &why))
        return fail(why);
    if (!parseMetaData(record.data(), record.size(), &m_meta, &why))
        return fail(why);
    m_metaRead = true;
    return true;
}

bool ZPluginLoader::load()
{
    if (m_handle)
        return true;
    if (!readMetaData())
        return false;
    // RTLD_NOW makes an unresolved function fail here rather than at a later call, and RTLD_LOCAL
    // keeps the plugin's symbols out of the lookup for libraries loaded afterwards.
    m_handle = dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *e = dlerror();
        return fail(std::string("cannot load the library: ") + (e ? e : "unknown error"));
    }
    auto query = reinterpret_cast<ZPluginQueryMetaDataFunction>(dlsym(m_handle, "zu_plugin_query_metadata_v2"));
    auto inst = dlsym(m_handle, "zu_plugin_instance");
    bool same = false;
    if (query && inst) {
        ZPluginMetaData md = query();
        std::vector<unsigned char> record;
        std::string why;
        // A failed read leaves `record` empty, and the size comparison below then fails. The
        // library's record starts after the 12-byte magic, so a 60-byte section must match 48
        // bytes from query().
        readMetaDataSection(m_fileName, &record, &why);
        same = md.data && record.size() == md.size + ZPluginMetaDataMagicSize &&
               std::memcmp(record.data() + ZPluginMetaDataMagicSize, md.data, md.size) == 0;
    }
    if (!same) {
        dlclose(m_handle);
        m_handle = nullptr;
        return fail(query && inst ? "the library's metadata differs from its metadata section"
                                  : "the library lacks the plugin entry points");
    }
    return true;
}

ZObject *ZPluginLoader::instance()
{
    if (!load())
        return nullptr;
    // Also true when the object was destroyed elsewhere, in which case the entry point is called
    // again.
    if (m_instance.isNull()) {
        auto fn = reinterpret_cast<ZPluginInstanceFunction>(dlsym(m_handle, "zu_plugin_instance"));
        m_instance = fn ? fn() : nullptr;
    }
    return m_instance.data();
}

// The object goes first because its destructor is code inside the library, which dlclose() may
// unmap. The guarded pointer reads null if the object is already gone, so it is not deleted twice.
// A second call does nothing.
void ZPluginLoader::unload()
{
    if (ZObject *o = m_instance.data())
        delete o;
    m_instance.clear();
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

// Directory order sets precedence: the first regular file wins, and its metadata is not looked at
// here. Directory "/opt/p" and name "foo" give "/opt/p/libfoo.so"; an empty directory gives a path
// relative to the working directory.
std::string ZPluginLoader::findPlugin(const std::string &name, const std::vector<std::string> &directories)
{
    // The name comes from a module definition file: a bare library name only.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    for (const auto &dir : directories) {
        std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "lib" + name + ".so";
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    return {};
}
