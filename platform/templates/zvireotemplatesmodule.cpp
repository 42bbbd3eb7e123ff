/*
 * Makes the control types available to documents under two module URIs. Both modules go through
 * registerModule(), which registers the scene's types, the hooks, the pointer types and the
 * controls, then runs the registrars added by other libraries. The shared State remembers
 * registrars and registered URIs, so a registrar and a module meet exactly once, whichever comes
 * first. Objects at namespace scope hook all this up when the library is loaded.
 */
#include "zvireotemplatesmodule.h"

#include "zvireobuttons.h"
#include "zvireocontainer.h"
#include "zvireopane.h"
#include "zvireoindicators.h"
#include "zvireolabel.h"
#include "zvireopopup.h"
#include "zvireoscrollbar.h"
#include "zvireosplitview.h"
#include "zvireostackview.h"

#include <zmlregister.h>
#include <zvireomodels.h>
#include <zvireoscene.h>
#include <zvireostates.h>
#include <zvireowindow.h>

#include <algorithm>
#include <vector>

namespace {
// URIs are kept and compared as addresses, not as text. That works because only the two inline
// constants of the header are passed, and each has one address in the whole program; a copy of the
// same text would count as another module.
struct State {
    std::vector<ZVireoTemplates::TypeRegistrar> registrars;
    std::vector<const char *> registeredUris;
};

// Created at the first call, so a static initializer in another library can add a registrar before
// this file's own statics exist. It is never deleted and so stays usable during shutdown.
State &state()
{
    static auto *s = new State;
    return *s;
}

// Ties the type names that property tables give as text, such as "ZVireoTransition*" in the stack
// view, to their meta-objects.
void registerPointerTypes()
{
    ZMetaType::registerType("ZVireoControl*", &ZVireoControl::staticMetaObject);
    ZMetaType::registerType("ZVireoAbstractButton*", &ZVireoAbstractButton::staticMetaObject);
    ZMetaType::registerType("ZVireoTransition*", &ZVireoTransition::staticMetaObject);
    ZMetaType::registerType("ZVireoObjectModel*", &ZVireoObjectModel::staticMetaObject);
    ZMetaType::registerType("ZVireoPopup*", &ZVireoPopup::staticMetaObject);
    ZMetaType::registerType("ZVireoScrollBar*", &ZVireoScrollBar::staticMetaObject);
    ZMetaType::registerType("ZVireoScrollIndicator*", &ZVireoScrollIndicator::staticMetaObject);
}

void registerOwnTypes(const char *uri, int major, int minor)
{
    zmlRegisterType<ZVireoControl>(uri, major, minor, "Control");
    zmlRegisterType<ZVireoAbstractButton>(uri, major, minor, "AbstractButton");
    zmlRegisterType<ZVireoButton>(uri, major, minor, "Button");
    zmlRegisterType<ZVireoDelayButton>(uri, major, minor, "DelayButton");
    zmlRegisterType<ZVireoRoundButton>(uri, major, minor, "RoundButton");
    zmlRegisterType<ZVireoToolButton>(uri, major, minor, "ToolButton");
    zmlRegisterType<ZVireoTabButton>(uri, major, minor, "TabButton");
    zmlRegisterType<ZVireoCheckBox>(uri, major, minor, "CheckBox");
    zmlRegisterType<ZVireoRadioButton>(uri, major, minor, "RadioButton");
    zmlRegisterType<ZVireoSwitch>(uri, major, minor, "Switch");
    zmlRegisterType<ZVireoPane>(uri, major, minor, "Pane");
    zmlRegisterType<ZVireoFrame>(uri, major, minor, "Frame");
    zmlRegisterType<ZVireoPage>(uri, major, minor, "Page");
    zmlRegisterType<ZVireoGroupBox>(uri, major, minor, "GroupBox");
    zmlRegisterType<ZVireoToolBar>(uri, major, minor, "ToolBar");
    zmlRegisterType<ZVireoToolSeparator>(uri, major, minor, "ToolSeparator");
    zmlRegisterType<ZVireoScrollView>(uri, major, minor, "ScrollView");
    zmlRegisterType<ZVireoContainer>(uri, major, minor, "Container");
    zmlRegisterType<ZVireoTabBar>(uri, major, minor, "TabBar");
    zmlRegisterType<ZVireoSwipeView>(uri, major, minor, "SwipeView");
    zmlRegisterType<ZVireoDialogButtonBox>(uri, major, minor, "DialogButtonBox");
    zmlRegisterType<ZVireoPopup>(uri, major, minor, "Popup");
    zmlRegisterType<ZVireoDialog>(uri, major, minor, "Dialog");
    zmlRegisterType<ZVireoDrawer>(uri, major, minor, "Drawer");
    zmlRegisterType<ZVireoToolTip>(uri, major, minor, "ToolTip");
    zmlRegisterAttachedType<ZVireoScrollBar>(uri, major, minor, "ScrollBar", &ZVireoScrollBarAttached::create,
                                             &ZVireoScrollBarAttached::staticMetaObject, true);
    zmlRegisterAttachedType<ZVireoScrollIndicator>(uri, major, minor, "ScrollIndicator",
                                                   &ZVireoScrollIndicatorAttached::create,
                                                   &ZVireoScrollIndicatorAttached::staticMetaObject, true);
    zmlRegisterType<ZVireoSplitView>(uri, major, minor, "SplitView");
    zmlRegisterAttachedType<ZVireoSplitHandleAttached>(uri, major, minor, "SplitHandle",
                                                       &ZVireoSplitHandleAttached::create,
                                                       &ZVireoSplitHandleAttached::staticMetaObject);
    zmlRegisterType<ZVireoStackView>(uri, major, minor, "StackView");
    zmlRegisterType<ZVireoBusyIndicator>(uri, major, minor, "BusyIndicator");
    zmlRegisterType<ZVireoProgressBar>(uri, major, minor, "ProgressBar");
    zmlRegisterType<ZVireoPageIndicator>(uri, major, minor, "PageIndicator");
    zmlRegisterType<ZVireoLabel>(uri, major, minor, "Label");
    zmlRegisterType<ZVireoApplicationWindow>(uri, major, minor, "ApplicationWindow");
    zmlRegisterAttachedType<ZVireoOverlay>(uri, major, minor, "Overlay", &ZVireoOverlayAttached::create,
                                           &ZVireoOverlayAttached::staticMetaObject);
    zmlRegisterAttachedType<ZVireoLayoutMirroringAttached>(uri, major, minor, "LayoutMirroring",
                                                           &ZVireoLayoutMirroringAttached::create,
                                                           &ZVireoLayoutMirroringAttached::staticMetaObject);
}

void registerModule(const char *uri)
{
    State &s = state();
    if (std::find(s.registeredUris.begin(), s.registeredUris.end(), uri) != s.registeredUris.end())
        return;
    // Recorded before the work starts: a nested call for the same URI returns at once, and a
    // registrar added meanwhile is run for this module too.
    s.registeredUris.push_back(uri);
    ZVireoScene::registerTypes();
    ZVireoTemplates::installSceneHooks();
    ZVireoIcon::registerValueType();
    registerPointerTypes();
    zmlRegisterModule(uri, ZVireoTemplates::VersionMajor, ZVireoTemplates::VersionMinor);
    registerOwnTypes(uri, ZVireoTemplates::VersionMajor, ZVireoTemplates::VersionMinor);
    // A registrar may itself call addTypeRegistrar(), which would grow the vector under the loop.
    // The newcomer is not in this copy, but addTypeRegistrar() runs it for this URI, so it still
    // runs only once.
    const auto registrars = s.registrars;
    for (ZVireoTemplates::TypeRegistrar r : registrars)
        r(uri, ZVireoTemplates::VersionMajor, ZVireoTemplates::VersionMinor);
}

void registerTemplates()
{
    registerModule(ZVireoTemplates::TemplatesUri);
}

void registerBasic()
{
    registerModule(ZVireoTemplates::BasicUri);
}

ZVireoItem *makeOverlay(ZVireoWindow *)
{
    return new ZVireoOverlay;
}

// Attached style objects of popups link under the popup's parent item, and those of
// the items inside a popup under the popup.
ZObject *popupAncestor(const ZObject *o)
{
    // Leads out of a popup in two steps: from its popup item to the popup, and from the popup to
    // its parent item. Objects of other kinds give null.
    if (const auto *item = zobject_cast<ZVireoPopupItem>(o))
        return item->popup();
    if (const auto *popup = zobject_cast<ZVireoPopup>(o))
        return popup->parentItem();
    return nullptr;
}

ZZmlModuleRegistration g_templates(ZVireoTemplates::TemplatesUri, &registerTemplates);
ZZmlModuleRegistration g_basic(ZVireoTemplates::BasicUri, &registerBasic);

// Puts the hooks in place on loading, even if no document imports either module.
struct Installer {
    Installer() { ZVireoTemplates::installSceneHooks(); }
} g_installer;
}  // namespace

namespace ZVireoTemplates {

// Ignores null and functions already in the list. The registrar is stored before it runs, so
// modules registered later find it.
void addTypeRegistrar(TypeRegistrar registrar)
{
    State &s = state();
    if (!registrar || std::find(s.registrars.begin(), s.registrars.end(), registrar) != s.registrars.end())
        return;
    s.registrars.push_back(registrar);
    // A copy, as the registrar may cause another module to be registered. That module then runs it
    // from the stored list, not from this loop.
    const auto uris = s.registeredUris;
    for (const char *uri : uris)
        registrar(uri, VersionMajor, VersionMinor);
}

void registerTypes()
{
    registerTemplates();
    registerBasic();
}

void installSceneHooks()
{
    // Guards against adding the same ancestor hook again, since both modules and the installer
    // call this.
    static bool done = false;
    if (done)
        return;
    done = true;
    ZVireoWindow::setOverlayFactory(&makeOverlay);
    ZVireoScene::addAncestorHook(&popupAncestor);
}

}  // namespace ZVireoTemplates
