/*
 * Two file-scope objects hook registration in while the library is loading: one ties
 * registerViews() to the ZuVireo module, the other hands registerTemplates() to the template
 * library. The template function takes its module name and version from the caller, so one list
 * serves several modules, while the views go to one fixed module and version. Both paths first
 * register the pointer types. registerTypes() drives the same functions explicitly, scene first,
 * and a flag in registerViews() keeps the two routes from registering the views twice.
 */
#include "zvireotemplatesext.h"

#include "zvireodelegates.h"
#include "zvireocombobox.h"
#include "zvireomenu.h"
#include "zvireoselectionrectangle.h"
#include "zvireoslider.h"
#include "zvireospinbox.h"
#include "zvireotextfield.h"
#include "zvireotumbler.h"

#include <zvireoscene.h>
#include <zvireostates.h>
#include <zvireotemplatesmodule.h>

#include <zmlregister.h>

namespace {
// Ties pointer type names to meta objects. The star is part of the name because property tables
// spell pointer types as strings, as the text field does with "ZVireoItem*" for its background.
// Both registration paths call this, so an entry added here has to tolerate being registered
// again.
void registerPointerTypes()
{
    ZMetaType::registerType("ZVireoRangeSliderNode*", &ZVireoRangeSliderNode::staticMetaObject);
    ZMetaType::registerType("ZVireoIndicatorButton*", &ZVireoIndicatorButton::staticMetaObject);
    ZMetaType::registerType("ZVireoTumbler*", &ZVireoTumbler::staticMetaObject);
    ZMetaType::registerType("ZVireoSwipe*", &ZVireoSwipe::staticMetaObject);
    ZMetaType::registerType("ZVireoTransition*", &ZVireoTransition::staticMetaObject);
    ZMetaType::registerType("ZVireoTableView*", &ZVireoTableView::staticMetaObject);
    ZMetaType::registerType("ZVireoTreeView*", &ZVireoTreeView::staticMetaObject);
    ZMetaType::registerType("ZVireoItemModel*", &ZVireoItemModel::staticMetaObject);
    ZMetaType::registerType("ZVireoMenu*", &ZVireoMenu::staticMetaObject);
    ZMetaType::registerType("ZVireoMenuBar*", &ZVireoMenuBar::staticMetaObject);
    ZMetaType::registerType("ZVireoAction*", &ZVireoAction::staticMetaObject);
    ZMetaType::registerType("ZVireoPopup*", &ZVireoPopup::staticMetaObject);
    ZMetaType::registerType("ZVireoObjectModel*", &ZVireoObjectModel::staticMetaObject);
    ZMetaType::registerType("ZVireoComboDelegateModel*", &ZVireoComboDelegateModel::staticMetaObject);
    ZMetaType::registerType("ZVireoSelectionRectangle*", &ZVireoSelectionRectangle::staticMetaObject);
    ZMetaType::registerType("ZVireoSelectionRectangle*", &ZVireoSelectionRectangle::staticMetaObject);
}

// Has no guard of its own, unlike registerViews(): it runs in full for each module it is called
// with. A template added here therefore appears under the same name in each of those modules.
void registerTemplates(const char *uri, int major, int minor)
{
    registerPointerTypes();
    zmlRegisterType<ZVireoSlider>(uri, major, minor, "Slider");
    zmlRegisterType<ZVireoRangeSlider>(uri, major, minor, "RangeSlider");
    zmlRegisterType<ZVireoDial>(uri, major, minor, "Dial");
    zmlRegisterType<ZVireoSpinBox>(uri, major, minor, "SpinBox");
    // An attached type also passes the factory and the meta object of its separate attached class;
    // the two must belong to the same class.
    zmlRegisterAttachedType<ZVireoTumbler>(uri, major, minor, "Tumbler", &ZVireoTumblerAttached::create,
                                           &ZVireoTumblerAttached::staticMetaObject, true);
    zmlRegisterType<ZVireoTextField>(uri, major, minor, "TextField");
    zmlRegisterType<ZVireoTextArea>(uri, major, minor, "TextArea");
    zmlRegisterType<ZVireoMenu>(uri, major, minor, "Menu");
    zmlRegisterType<ZVireoMenuItem>(uri, major, minor, "MenuItem");
    zmlRegisterType<ZVireoMenuSeparator>(uri, major, minor, "MenuSeparator");
    zmlRegisterType<ZVireoMenuBar>(uri, major, minor, "MenuBar");
    zmlRegisterType<ZVireoMenuBarItem>(uri, major, minor, "MenuBarItem");
    zmlRegisterType<ZVireoAction>(uri, major, minor, "Action");
    zmlRegisterType<ZVireoComboBox>(uri, major, minor, "ComboBox");
    zmlRegisterType<ZVireoItemDelegate>(uri, major, minor, "ItemDelegate");
    zmlRegisterType<ZVireoCheckDelegate>(uri, major, minor, "CheckDelegate");
    zmlRegisterType<ZVireoRadioDelegate>(uri, major, minor, "RadioDelegate");
    zmlRegisterType<ZVireoSwitchDelegate>(uri, major, minor, "SwitchDelegate");
    zmlRegisterType<ZVireoSwipeDelegate>(uri, major, minor, "SwipeDelegate");
    zmlRegisterType<ZVireoTreeViewDelegate>(uri, major, minor, "TreeViewDelegate");
    zmlRegisterType<ZVireoHorizontalHeaderView>(uri, major, minor, "HorizontalHeaderView");
    zmlRegisterType<ZVireoVerticalHeaderView>(uri, major, minor, "VerticalHeaderView");
    zmlRegisterAttachedType<ZVireoSelectionRectangle>(uri, major, minor, "SelectionRectangle",
                                                      &ZVireoSelectionRectangleAttached::create,
                                                      &ZVireoSelectionRectangleAttached::staticMetaObject, true);
}

void registerViews()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registration rather than after it, so that a nested call coming back here
    // returns at once instead of starting over.
    done = true;
    registerPointerTypes();
    // Must stay the same name as the one given to g_views below, which ties this function to that
    // module.
    const char *uri = "ZuVireo";
    zmlRegisterAttachedType<ZVireoTableView>(uri, 6, 0, "TableView", &ZVireoTableViewAttached::create,
                                             &ZVireoTableViewAttached::staticMetaObject, true);
    zmlRegisterType<ZVireoTreeView>(uri, 6, 0, "TreeView");
    zmlRegisterType<ZVireoTreeModel>(uri, 6, 0, "TreeModel");
    zmlRegisterType<ZVireoTreeRow>(uri, 6, 0, "TreeRow");
}

ZZmlModuleRegistration g_views("ZuVireo", &registerViews);

// The constructor only passes a function pointer on; the module name and version arrive later, as
// arguments of the call.
struct Installer {
    Installer() { ZVireoTemplates::addTypeRegistrar(&registerTemplates); }
} g_installer;
}  // namespace

void ZVireoTemplatesExt::registerTypes()
{
    // The scene goes first because the views join its module.
    ZVireoScene::registerTypes();
    // Harmless if the module hook has already run, since the flag makes this call return
    // immediately.
    registerViews();
    ZVireoTemplates::registerTypes();
}
