// The plugin object of the module ZuVireo.Controls.Verdant: a controls style
// named "Verdant" whose theme initialisation reads the configuration and installs
// the theme fonts.
#pragma once

#include <zvireostyleplugin.h>

class ZuVireoControls2VerdantStylePlugin : public ZVireoStylePlugin {
    Z_OBJECT
public:
    explicit ZuVireoControls2VerdantStylePlugin(ZObject *parent = nullptr);
    ~ZuVireoControls2VerdantStylePlugin() override;

    ZString name() const override;
    void initializeTheme(ZVireoTheme *theme) override;
    void updateTheme(ZVireoTheme *theme) override;
};

// The module's type registration: module versions and the attached type Verdant.
extern "C" __attribute__((visibility("default"))) void zml_register_types_ZuVireo_Controls_Verdant();
