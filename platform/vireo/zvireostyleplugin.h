// Plugin bases: ZZmlExtensionPlugin (a library that adds types to the ZML engine)
// and ZVireoStylePlugin (a ZML extension that is also a controls style).
#pragma once

#include <zobject.h>
#include <zstring.h>

class ZZmlEngine;
class ZVireoTheme;

// The interface the engine sees of an extension plugin.
class ZZmlExtensionInterface {
public:
    virtual ~ZZmlExtensionInterface() = default;
    virtual void registerTypes(const char *uri) = 0;
    virtual void initializeEngine(ZZmlEngine *engine, const char *uri) = 0;
};

class ZZmlExtensionPlugin : public ZObject, public ZZmlExtensionInterface {
    Z_OBJECT
public:
    explicit ZZmlExtensionPlugin(ZObject *parent = nullptr);
    ~ZZmlExtensionPlugin() override;

    // Runs the type registration the module of `uri` handed to the engine.
    void registerTypes(const char *uri) override;
    void initializeEngine(ZZmlEngine *engine, const char *uri) override;
    virtual void unregisterTypes();

    // The engine installs how registerTypes reaches its module registrations.
    using ModuleRegistrationRunner = bool (*)(const char *uri);
    static void setModuleRegistrationRunner(ModuleRegistrationRunner runner);
};

class ZVireoStylePlugin : public ZZmlExtensionPlugin {
    Z_OBJECT
public:
    explicit ZVireoStylePlugin(ZObject *parent = nullptr);
    ~ZVireoStylePlugin() override;

    // The style's name, as an application selects it.
    virtual ZString name() const = 0;
    // Sets up the controls theme for this style: called when the style is selected.
    virtual void initializeTheme(ZVireoTheme *theme) = 0;
    // Called when the system's theme changes while the style is in use; the base
    // does nothing.
    virtual void updateTheme(ZVireoTheme *theme);
};
