// A module plugin: a shared library that registers the module "Plug.In" with the
// engine of the executable that loads it, from a static registration object.
#include <zmlregister.h>
#include <zobject.h>
#include <zplugin.h>
#include <zvireostyleplugin.h>

namespace {

class Gizmo : public ZObject {
    Z_OBJECT
public:
    int level = 1;
};

const ZMetaMethodData kGizmoMethods[] = {{"levelChanged()", "", "void", ZMethodKind::Signal}};
const ZClassInfoData kGizmoInfo[] = {{"ZML.Element", "Gizmo"}};
const ZMetaPropertyData kGizmoProps[] = {
    {"level", "int", ZPropertyFlags::ReadWrite, 0, 0,
     [](const ZObject *o) { return ZVariant(static_cast<const Gizmo *>(o)->level); },
     [](ZObject *o, const ZVariant &v) {
         auto *g = static_cast<Gizmo *>(o);
         if (g->level != v.toInt()) {
             g->level = v.toInt();
             ZMetaObject::activate(g, &Gizmo::staticMetaObject, 0);
         }
         return true;
     }},
};

}  // namespace

const ZMetaObject Gizmo::staticMetaObject = {"Gizmo", &ZObject::staticMetaObject, kGizmoInfo, 1, nullptr, 0,
                                             kGizmoMethods, 1, kGizmoProps, 1, &Gizmo::zu_static_metacall};
Z_OBJECT_IMPL(Gizmo, ZObject)
void Gizmo::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}

namespace {
void registerPlugIn()
{
    zmlRegisterModule("Plug.In", 1, 0);
    zmlRegisterType<Gizmo>("Plug.In", 1, 0, "Gizmo");
}
ZZmlModuleRegistration g_registration("Plug.In", &registerPlugIn);

__attribute__((section(ZU_PLUGIN_METADATA_SECTION), used)) constexpr auto kMetaData =
    zPluginMetaDataRecord(ZPluginRequiresRelease, ZU_ZML_EXTENSION_INTERFACE_ID, "ZZmlExtensionPlugin", "Plug.In");
}  // namespace

// The plugin's entry points: its metadata and its plugin object (the base class
// serves: registerTypes runs the module's registration).
ZU_PLUGIN_EXPORT ZPluginMetaData zu_plugin_query_metadata_v2()
{
    return {kMetaData.data() + ZPluginMetaDataMagicSize, kMetaData.size() - ZPluginMetaDataMagicSize};
}

ZU_PLUGIN_EXPORT ZObject *zu_plugin_instance()
{
    static ZPointer<ZObject> instance;
    if (instance.isNull())
        instance = new ZZmlExtensionPlugin;
    return instance.data();
}
