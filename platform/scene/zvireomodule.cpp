// Registration of the modules ZuVireo (items, states, animations, views) and
// ZuVireo.Window (the window type and its attached object).
#include "zvireoanimation.h"
#include "zvireoflickable.h"
#include "zvireohandlers.h"
#include "zvireopalette.h"
#include "zvireopositioners.h"
#include "zvireorectangle.h"
#include "zvireoscene.h"
#include "zvireostates.h"
#include "zvireotext.h"
#include "zvireowindow.h"

#include <zmlregister.h>

namespace {
const char kUri[] = "ZuVireo";
// Window is registered under this URI and under kUri as well, which is why registerWindowType()
// takes the URI as a parameter.
const char kWindowUri[] = "ZuVireo.Window";
// Both modules and all their types share this one version, 6.0.
constexpr int kMajor = 6, kMinor = 0;

// Makes the pointer types known by name to the meta type system. Both module functions call it,
// because either module may be registered without the other; when both are, it runs twice with the
// same names and meta objects.
void registerPointerTypes()
{
    ZMetaType::registerType("ZVireoItem*", &ZVireoItem::staticMetaObject);
    ZMetaType::registerType("ZVireoPalette*", &ZVireoPalette::staticMetaObject);
    ZMetaType::registerType("ZVireoItemLayer*", &ZVireoItemLayer::staticMetaObject);
    ZMetaType::registerType("ZVireoBorder*", &ZVireoBorder::staticMetaObject);
    ZMetaType::registerType("ZVireoVector*", &ZVireoVector::staticMetaObject);
    ZMetaType::registerType("ZVireoEasing*", &ZVireoEasing::staticMetaObject);
    ZMetaType::registerType("ZVireoWindow*", &ZVireoWindow::staticMetaObject);
    ZMetaType::registerType("ZVireoListView*", &ZVireoListView::staticMetaObject);
    ZMetaType::registerType("ZVireoValidator*", &ZVireoValidator::staticMetaObject);
    ZMetaType::registerType("ZVireoAbstractAnimation*", &ZVireoAbstractAnimation::staticMetaObject);
    ZMetaType::registerType("ZVireoVisibleArea*", &ZVireoVisibleArea::staticMetaObject);
}

// Registers Window together with its attached object, which ZVireoWindowAttached::create makes and
// whose properties come from that class's own meta object.
void registerWindowType(const char *uri)
{
    zmlRegisterAttachedType<ZVireoWindow>(uri, kMajor, kMinor, "Window", &ZVireoWindowAttached::create,
                                          &ZVireoWindowAttached::staticMetaObject, true);
}

// Registers everything in ZuVireo. It can be reached through g_scene and through
// ZVireoScene::registerTypes(), so the static flag turns every call after the first into a no-op.
void registerScene()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that comes back here during registration returns at
    // once.
    done = true;
    ZVireoScene::installAncestorFunction();
    registerPointerTypes();
    zmlRegisterModule(kUri, kMajor, kMinor);
    // Items
    zmlRegisterType<ZVireoItem>(kUri, kMajor, kMinor, "Item");
    zmlRegisterType<ZVireoRectangle>(kUri, kMajor, kMinor, "Rectangle");
    zmlRegisterType<ZVireoText>(kUri, kMajor, kMinor, "Text");
    zmlRegisterType<ZVireoTextInput>(kUri, kMajor, kMinor, "TextInput");
    zmlRegisterType<ZVireoIntValidator>(kUri, kMajor, kMinor, "IntValidator");
    zmlRegisterType<ZVireoFocusScope>(kUri, kMajor, kMinor, "FocusScope");
    zmlRegisterType<ZVireoRow>(kUri, kMajor, kMinor, "Row");
    zmlRegisterType<ZVireoRepeater>(kUri, kMajor, kMinor, "Repeater");
    zmlRegisterType<ZVireoFlickable>(kUri, kMajor, kMinor, "Flickable");
    // ListView needs the attached form, unlike the other items here, because its delegates can
    // read properties attached by the view.
    zmlRegisterAttachedType<ZVireoListView>(kUri, kMajor, kMinor, "ListView", &ZVireoListViewAttached::create,
                                            &ZVireoListViewAttached::staticMetaObject, true);
    zmlRegisterType<ZVireoPath>(kUri, kMajor, kMinor, "Path");
    zmlRegisterType<ZVireoPathLine>(kUri, kMajor, kMinor, "PathLine");
    zmlRegisterType<ZVireoTranslate>(kUri, kMajor, kMinor, "Translate");
    zmlRegisterType<ZVireoRotation>(kUri, kMajor, kMinor, "Rotation");
    zmlRegisterType<ZVireoHoverHandler>(kUri, kMajor, kMinor, "HoverHandler");
    zmlRegisterType<ZVireoTapHandler>(kUri, kMajor, kMinor, "TapHandler");
    // Window goes into this module too, so a document that imports only ZuVireo can use it.
    registerWindowType(kUri);
    // States and animation
    zmlRegisterType<ZVireoState>(kUri, kMajor, kMinor, "State");
    zmlRegisterType<ZVireoPropertyChanges>(kUri, kMajor, kMinor, "PropertyChanges");
    zmlRegisterType<ZVireoTransition>(kUri, kMajor, kMinor, "Transition");
    zmlRegisterType<ZVireoBehavior>(kUri, kMajor, kMinor, "Behavior");
    zmlRegisterType<ZVireoPropertyAnimation>(kUri, kMajor, kMinor, "PropertyAnimation");
    zmlRegisterType<ZVireoNumberAnimation>(kUri, kMajor, kMinor, "NumberAnimation");
    zmlRegisterType<ZVireoColorAnimation>(kUri, kMajor, kMinor, "ColorAnimation");
    zmlRegisterType<ZVireoSmoothedAnimation>(kUri, kMajor, kMinor, "SmoothedAnimation");
    zmlRegisterType<ZVireoOpacityAnimator>(kUri, kMajor, kMinor, "OpacityAnimator");
    zmlRegisterType<ZVireoSequentialAnimation>(kUri, kMajor, kMinor, "SequentialAnimation");
    zmlRegisterType<ZVireoParallelAnimation>(kUri, kMajor, kMinor, "ParallelAnimation");
    zmlRegisterType<ZVireoPauseAnimation>(kUri, kMajor, kMinor, "PauseAnimation");
    zmlRegisterType<ZVireoPropertyAction>(kUri, kMajor, kMinor, "PropertyAction");
    // Easing is only a name to refer to: documents cannot create one, and the last argument is the
    // reason given when they try.
    zmlRegisterUncreatableType<ZVireoEasing>(kUri, kMajor, kMinor, "Easing", "Easing holds the easing curves");
}

// Has its own flag, independent of registerScene(), so the two modules can be registered in either
// order. It adds Window alone, none of the items.
void registerWindowModule()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerPointerTypes();
    zmlRegisterModule(kWindowUri, kMajor, kMinor);
    registerWindowType(kWindowUri);
}

// Constructed during static initialisation, these objects tie each URI to the function that
// registers it. The URI arrays are constants, so they are ready by then.
ZZmlModuleRegistration g_scene(kUri, &registerScene);
ZZmlModuleRegistration g_window(kWindowUri, &registerWindowModule);
}  // namespace

// Registers both modules directly, for code that does not go through the two registration objects.
// The flags make repeated calls harmless.
void ZVireoScene::registerTypes()
{
    registerScene();
    registerWindowModule();
}
