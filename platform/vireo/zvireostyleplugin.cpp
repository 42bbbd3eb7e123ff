/*
 * Supplies do-nothing defaults for the plugin hooks, so a subclass overrides just those it needs.
 * Registration is the exception: registerTypes forwards the uri to one function pointer shared by
 * every plugin in the process. That pointer starts null, so the runner has to be installed before
 * registerTypes is called for the call to have an effect.
 */
#include "zvireostyleplugin.h"

namespace {
ZZmlExtensionPlugin::ModuleRegistrationRunner g_runner = nullptr;
}

const ZMetaObject ZZmlExtensionPlugin::staticMetaObject = {
    "ZZmlExtensionPlugin", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
    &ZZmlExtensionPlugin::zu_static_metacall,
};
Z_OBJECT_IMPL(ZZmlExtensionPlugin, ZObject)
void ZZmlExtensionPlugin::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}

ZZmlExtensionPlugin::ZZmlExtensionPlugin(ZObject *parent) : ZObject(parent) {}
ZZmlExtensionPlugin::~ZZmlExtensionPlugin() = default;

void ZZmlExtensionPlugin::registerTypes(const char *uri)
{
    // Without a runner, or with a null uri, nothing is registered and nothing is reported; the
    // runner's bool result is not passed on either.
    if (g_runner && uri)
        g_runner(uri);
}

void ZZmlExtensionPlugin::initializeEngine(ZZmlEngine *, const char *) {}
void ZZmlExtensionPlugin::unregisterTypes() {}

void ZZmlExtensionPlugin::setModuleRegistrationRunner(ModuleRegistrationRunner runner)
{
    // Replaces the earlier runner for all plugins; null turns registerTypes back into a no-op.
    g_runner = runner;
}

const ZMetaObject ZVireoStylePlugin::staticMetaObject = {
    "ZVireoStylePlugin", &ZZmlExtensionPlugin::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
    &ZVireoStylePlugin::zu_static_metacall,
};
Z_OBJECT_IMPL(ZVireoStylePlugin, ZZmlExtensionPlugin)
void ZVireoStylePlugin::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}

ZVireoStylePlugin::ZVireoStylePlugin(ZObject *parent) : ZZmlExtensionPlugin(parent) {}
ZVireoStylePlugin::~ZVireoStylePlugin() = default;

void ZVireoStylePlugin::updateTheme(ZVireoTheme *) {}
