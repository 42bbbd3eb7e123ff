/*
 * Connects the Verdant style to the plugin loader and to the ZML type system. The loader can read
 * the metadata record without calling into the library, or ask for it through the query function,
 * and gets the plugin object from the instance function. Theme set-up on that object reads the
 * style's process-wide defaults and then installs the theme's fonts. Type registration is a
 * separate entry point that declares the module's versions and the attached style type, and it
 * needs no plugin object.
 */
#include "verdantplugin.h"

#include <zglobal.h>
#include <zvireoverdantstyle.h>
#include <zmlregister.h>
#include <zplugin.h>

namespace {
constexpr const char *kUri = "ZuVireo.Controls.Verdant";

// The metadata record, in a section of its own so the loader can read it from the
// file before loading the library.
__attribute__((section(ZU_PLUGIN_METADATA_SECTION), used)) constexpr auto kMetaData =
    zPluginMetaDataRecord(ZPluginRequiresRelease, ZU_ZML_EXTENSION_INTERFACE_ID,
                          "ZuVireoControls2VerdantStylePlugin", "ZuVireo.Controls.Verdant");

// The attached-properties factory named in the type registration. It makes a new style object on
// each call, so finding an existing one for the attachee is up to the caller.
ZObject *makeStyle(ZObject *attachee)
{
    return ZVireoVerdantStyle::attachedProperties(attachee);
}

void *noCustomParser()
{
    return nullptr;
}
}  // namespace

const ZMetaObject ZuVireoControls2VerdantStylePlugin::staticMetaObject = {
    "ZuVireoControls2VerdantStylePlugin", &ZVireoStylePlugin::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0,
    nullptr, 0, &ZuVireoControls2VerdantStylePlugin::zu_static_metacall,
};
Z_OBJECT_IMPL(ZuVireoControls2VerdantStylePlugin, ZVireoStylePlugin)
void ZuVireoControls2VerdantStylePlugin::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}

ZuVireoControls2VerdantStylePlugin::ZuVireoControls2VerdantStylePlugin(ZObject *parent) : ZVireoStylePlugin(parent) {}
ZuVireoControls2VerdantStylePlugin::~ZuVireoControls2VerdantStylePlugin() = default;

ZString ZuVireoControls2VerdantStylePlugin::name() const
{
    return "Verdant";
}

void ZuVireoControls2VerdantStylePlugin::initializeTheme(ZVireoTheme *theme)
{
    // Style objects copy the defaults when they are constructed, so one made before this call does
    // not pick up the configured values by itself.
    ZVireoVerdantStyle::initGlobals();
    initializeThemeFonts(theme);
}

void ZuVireoControls2VerdantStylePlugin::updateTheme(ZVireoTheme *) {}

// ---------------------------------------------------------------------------
// Entry points

ZU_PLUGIN_EXPORT ZPluginMetaData zu_plugin_query_metadata_v2()
{
    // The start moves past the magic and the size shrinks by the same amount, so the range still
    // ends where the record ends.
    return {kMetaData.data() + ZPluginMetaDataMagicSize, kMetaData.size() - ZPluginMetaDataMagicSize};
}

namespace {
struct InstanceHolder {
    ZPointer<ZObject> object;
    ~InstanceHolder() { zTraceRegistration("release plugin instance holder"); }
};
}  // namespace

ZU_PLUGIN_EXPORT ZObject *zu_plugin_instance()
{
    // Created on the first call, so its release runs first at exit. The holder is
    // weak: the plugin object belongs to the loader, which may destroy it; a new
    // one is made on the next request.
    static InstanceHolder holder;
    if (holder.object.isNull())
        holder.object = new ZuVireoControls2VerdantStylePlugin;
    return holder.object.data();
}

void zml_register_types_ZuVireo_Controls_Verdant()
{
    zmlRegisterModule(kUri, 2, 0);
    zmlRegisterModule(kUri, 2, 254);
    zmlRegisterModule(kUri, 6, 0);
    ZMetaType::registerType("ZVireoAttachedPropertyPropagator*", &ZVireoAttachedPropertyPropagator::staticMetaObject);

    ZZmlPrivate::TypeRegistrationRecord record;
    record.structVersion = 3;
    // Both type ids come from registering the pointer and list types, so this has to happen before
    // the record is passed on.
    record.typeId = ZMetaType::registerType("ZVireoVerdantStyle*", &ZVireoVerdantStyle::staticMetaObject);
    record.listTypeId = ZMetaType::registerType("ZZmlListProperty<ZVireoVerdantStyle>");
    record.objectSize = sizeof(ZVireoVerdantStyle);
    record.create = &ZZmlPrivate::createInto<ZVireoVerdantStyle>;
    record.uri = kUri;
    record.version = ZZmlPrivate::makeVersion(6);
    record.metaObject = &ZVireoVerdantStyle::staticMetaObject;
    record.classInfoMetaObject = &ZVireoVerdantStyle::staticMetaObject;
    record.attachedPropertiesFunction = &makeStyle;
    record.attachedPropertiesMetaObject = &ZVireoVerdantStyle::staticMetaObject;
    record.parserStatusCast = -1;
    record.valueSourceCast = -1;
    record.valueInterceptorCast = -1;
    record.customParser = &noCustomParser;
    record.finalizerCast = -1;
    record.forceAnonymous = false;
    ZZmlPrivate::zmlregister(ZZmlPrivate::TypeAndRevisionsRegistration, &record);

    zmlRegisterModule(kUri, 6, 6);
}
