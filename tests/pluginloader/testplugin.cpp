// A minimal plugin library for the loader's tests: metadata in its section, the
// two entry points, and an instance that counts its destruction.
#include <zobject.h>
#include <zplugin.h>

namespace {
__attribute__((section(ZU_PLUGIN_METADATA_SECTION), used)) constexpr auto kMetaData =
    zPluginMetaDataRecord(ZPluginRequiresRelease, ZU_ZML_EXTENSION_INTERFACE_ID, "TestPlugin", "Test.Module");
ZPointer<ZObject> g_instance;
}  // namespace

ZU_PLUGIN_EXPORT ZPluginMetaData zu_plugin_query_metadata_v2()
{
    return {kMetaData.data() + ZPluginMetaDataMagicSize, kMetaData.size() - ZPluginMetaDataMagicSize};
}

ZU_PLUGIN_EXPORT ZObject *zu_plugin_instance()
{
    if (g_instance.isNull()) {
        auto *o = new ZObject;
        o->setObjectName("TestPlugin");
        g_instance = o;
    }
    return g_instance.data();
}
