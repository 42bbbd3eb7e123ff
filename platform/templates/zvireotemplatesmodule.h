// Registration of the control templates: the module ZuVireo.Templates (imported by
// the style documents as `T`) and the Basic style ZuVireo.Controls.Basic, which
// offers the same types under the same names as plain template instances, so that a
// style's module definition file can fall back on it (`import ZuVireo.Controls.Basic
// auto`) for any control it does not declare.
//
// Both modules are registered on demand (the engine calls the registration when a
// document first imports them) or by registerTypes(). Other libraries add their
// templates to both modules through a type registrar:
//
//     void registerMine(const char *uri, int major, int minor)
//     {
//         zmlRegisterType<ZVireoSlider>(uri, major, minor, "Slider");
//     }
//     static const bool added = (ZVireoTemplates::addTypeRegistrar(&registerMine), true);
//
// The registrar runs once for each of the two modules (a module already registered
// runs it at once), always with the same type names.
#pragma once

namespace ZVireoTemplates {

inline constexpr const char TemplatesUri[] = "ZuVireo.Templates";
inline constexpr const char BasicUri[] = "ZuVireo.Controls.Basic";
inline constexpr int VersionMajor = 6;
inline constexpr int VersionMinor = 0;

using TypeRegistrar = void (*)(const char *uri, int major, int minor);
// Adds a registrar (once per function).
void addTypeRegistrar(TypeRegistrar registrar);

// Registers both modules now (idempotent).
void registerTypes();

// Installs what the templates put into the scene: the window overlay factory and the
// ancestor rule of popups for attached style objects (done on loading as well).
void installSceneHooks();

}  // namespace ZVireoTemplates
