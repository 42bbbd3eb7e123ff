// The plugin loader: metadata read from the file and checked before loading,
// damaged libraries refused without running their code, instance and unload.
#include <zglobal.h>
#include <zobject.h>
#include <zplugin.h>
#include <zpluginloader.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// An unset variable gives an empty string, since building a std::string from the null that getenv
// returns would be undefined.
std::string env(const char *n)
{
    const char *v = std::getenv(n);
    return v ? v : "";
}

// Binary mode keeps the library's bytes as they are. A file that can't be opened gives an empty
// vector, not an error.
std::vector<char> readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the test plugin with `patch` applied to its metadata record.
std::string damagedCopy(const char *name, const std::function<void(char *record, std::size_t size)> &patch)
{
    auto bytes = readAll(env("TEST_PLUGIN"));
    std::string magic = ZU_PLUGIN_METADATA_MAGIC;
    // The record is found by its magic, so the copy needs no knowledge of the library's section
    // layout. The first match in the file is the one patched.
    auto it = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
    EXPECT_NE(it, bytes.end());
    std::size_t at = static_cast<std::size_t>(it - bytes.begin());
    // The size passed on runs to the end of the file, not to the end of the record. A patch that
    // needs the record's last byte has to use kRecordSize.
    patch(bytes.data() + at, bytes.size() - at);
    std::string path = ::testing::TempDir() + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a loader opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The size of the test plugin's record.
const std::size_t kRecordSize =
    zPluginMetaDataRecord(ZPluginRequiresRelease, ZU_ZML_EXTENSION_INTERFACE_ID, "TestPlugin", "Test.Module").size();

// The handler holds a pointer to this object, so the destructor has to put the old handler back
// before `lines` goes away.
struct Capture {
    std::vector<std::string> lines;
    ZMessageHandler old;
    Capture() { old = zInstallMessageHandler([this](const std::string &m) { lines.push_back(m); }); }
    ~Capture() { zInstallMessageHandler(old); }
};
}  // namespace

TEST(PluginLoader, ReadsMetadataLoadsAndUnloads)
{
    ZPluginLoader loader(env("TEST_PLUGIN"));
    ASSERT_TRUE(loader.readMetaData()) << loader.errorString();
    EXPECT_FALSE(loader.isLoaded());  // metadata comes from the file alone
    EXPECT_EQ(loader.metaData().interfaceId, ZU_ZML_EXTENSION_INTERFACE_ID);
    EXPECT_EQ(loader.metaData().className, "TestPlugin");
    EXPECT_EQ(loader.metaData().uris, (std::vector<std::string>{"Test.Module"}));
    EXPECT_EQ(loader.metaData().requirements, ZPluginRequiresRelease);
    ZObject *o = loader.instance();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->objectName(), "TestPlugin");
    EXPECT_EQ(loader.instance(), o);
    // After unload() the raw pointer `o` may no longer be used. The guarded pointer turns null
    // when the object is destroyed, so it can still be asked.
    ZPointer<ZObject> guard(o);
    loader.unload();
    EXPECT_TRUE(guard.isNull());  // the instance goes before the library
    EXPECT_FALSE(loader.isLoaded());
}

TEST(PluginLoader, RefusesDamagedOrMissingMetadata)
{
    struct Case {
        const char *name;
        std::function<void(char *, std::size_t)> patch;
        const char *reason;
    };
    // Each patch changes one byte, counted from the first byte of the magic. The record is built
    // from the same four arguments as kMetaData in testplugin.cpp, and kRecordSize must stay in
    // step with them for the last byte to be hit.
    const Case cases[] = {
        {"badmagic.so", [](char *r, std::size_t) { r[0] = 'X'; }, "no magic"},
        {"badversion.so", [](char *r, std::size_t) { r[12] = 9; }, "metadata version"},
        {"badframework.so", [](char *r, std::size_t) { r[13] = 5; }, "built for framework"},
        {"badrequirement.so", [](char *r, std::size_t) { r[15] = 0x10; }, "requirements"},
        {"badmap.so", [](char *r, std::size_t) { r[kRecordSize - 1] = 0; }, "damaged"},  // no break byte
        {"badlength.so", [](char *r, std::size_t) { r[19] = 'Q'; }, "damaged"},       // text runs past the end
        {"badiid.so", [](char *r, std::size_t) { r[20] = 'Q'; }, "implements"},
    };
    for (const auto &c : cases) {
        // Declared before the loader and so destroyed after it, which keeps the handler in place
        // for the loader's whole life.
        Capture cap;
        std::string path = damagedCopy(c.name, c.patch);
        ZPluginLoader loader(path);
        EXPECT_FALSE(loader.load()) << c.name;
        EXPECT_FALSE(loader.isLoaded()) << c.name;
        EXPECT_NE(loader.errorString().find(c.reason), std::string::npos) << c.name << ": " << loader.errorString();
        // One refusal gives exactly one message. The assertion also guards the lines[0] below.
        ASSERT_EQ(cap.lines.size(), 1u) << c.name;
        EXPECT_NE(cap.lines[0].find(path), std::string::npos);
    }
    {
        Capture cap;
        // This library does export zu_plugin_instance, so a null result shows that missing
        // metadata alone is enough to refuse it.
        ZPluginLoader loader(env("NOMETA_PLUGIN"));
        EXPECT_EQ(loader.instance(), nullptr);
        EXPECT_NE(loader.errorString().find("no plugin metadata"), std::string::npos);
    }
    {
        Capture cap;
        std::string path = ::testing::TempDir() + "notalib.so";
        std::ofstream(path) << "plain text";
        ZPluginLoader loader(path);
        EXPECT_FALSE(loader.load());
    }
}

TEST(PluginLoader, TruncatedRecordIsRefused)
{
    auto rec = zPluginMetaDataRecord(ZPluginRequiresRelease, ZU_ZML_EXTENSION_INTERFACE_ID, "X", "Y");
    ZPluginMetaDataInfo info;
    std::string why;
    // The whole record has to parse first. Only then do the failures below come from the shorter
    // length and nothing else.
    EXPECT_TRUE(ZPluginLoader::parseMetaData(rec.data(), rec.size(), &info, &why)) << why;
    for (std::size_t n : {std::size_t(0), std::size_t(10), std::size_t(16), rec.size() - 1, rec.size() / 2})
        EXPECT_FALSE(ZPluginLoader::parseMetaData(rec.data(), n, &info, &why)) << n;
}

TEST(PluginLoader, FindsOnlyBareLibraryNames)
{
    std::string dir = env("TEST_PLUGIN").substr(0, env("TEST_PLUGIN").rfind('/'));
    // A directory that doesn't exist is passed over and the search goes on to the next one.
    EXPECT_EQ(ZPluginLoader::findPlugin("zutestplugin", {"/nonexistent", dir}), env("TEST_PLUGIN"));
    // The name has a path in it, so it is refused even where following it from `dir` would lead
    // back to the plugin.
    EXPECT_EQ(ZPluginLoader::findPlugin("../pluginloader/zutestplugin", {dir}), "");
    EXPECT_EQ(ZPluginLoader::findPlugin("missing", {dir}), "");
}
