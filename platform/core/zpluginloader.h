// ZPluginLoader: opens a plugin library after checking its metadata, obtains its
// instance, and on unload destroys the instance before closing the library.
//
// The metadata is read from the library file first (its metadata section): a file
// without it, or with a record that is truncated, damaged or not meant for this
// framework, is refused with a warning and never loaded, so none of its code runs.
// After loading, the record the library hands out must be the one in the file.
#pragma once

#include "zpointer.h"

#include <string>
#include <vector>

class ZObject;

struct ZPluginMetaDataInfo {
    unsigned char formatVersion = 0;
    unsigned char frameworkMajor = 0;
    unsigned char frameworkMinor = 0;
    unsigned char requirements = 0;
    std::string interfaceId;
    std::string className;
    std::vector<std::string> uris;
};

class ZPluginLoader {
public:
    explicit ZPluginLoader(std::string fileName);
    ~ZPluginLoader();  // unloads
    ZPluginLoader(const ZPluginLoader &) = delete;
    ZPluginLoader &operator=(const ZPluginLoader &) = delete;

    const std::string &fileName() const { return m_fileName; }

    // Reads and checks the metadata without loading the library.
    bool readMetaData();
    const ZPluginMetaDataInfo &metaData() const { return m_meta; }

    // Checks the metadata (when not done yet), then loads the library.
    bool load();
    bool isLoaded() const { return m_handle != nullptr; }
    // The plugin object (created by the library on first request), or null.
    ZObject *instance();
    // Destroys the plugin object, then closes the library.
    void unload();

    const std::string &errorString() const { return m_error; }

    // A library file's metadata record (magic, header and map) from its metadata
    // section; false with a reason when it has none or the file is no library.
    static bool readMetaDataSection(const std::string &fileName, std::vector<unsigned char> *record,
                                    std::string *error);
    // Decodes and checks a record (magic included).
    static bool parseMetaData(const unsigned char *record, std::size_t size, ZPluginMetaDataInfo *info,
                              std::string *error);

    // Finds "lib<name>.so" in the directories, in order; empty when absent.
    static std::string findPlugin(const std::string &name, const std::vector<std::string> &directories);

    // The interface identifier of ZML extension plugins.
    static const char *zmlExtensionInterfaceId();

private:
    bool fail(const std::string &message);

    std::string m_fileName;
    std::string m_error;
    ZPluginMetaDataInfo m_meta;
    bool m_metaRead = false;
    void *m_handle = nullptr;
    ZPointer<ZObject> m_instance;  // the library may have destroyed it already
};
