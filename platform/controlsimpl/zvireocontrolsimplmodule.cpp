// Registration of ZuVireo.Controls.impl and ZuVireo.Controls.Verdant.impl.
#include "zvireocolorimage.h"
#include "zvireocontrolsimpl.h"
#include "zvireoicon.h"
#include "zvireoiconlabel.h"
#include "zvireopaddedrectangle.h"
#include "zvireotumblerview.h"
#include "zvireoverdantimpl.h"
#include "zvireoverdantindicators.h"
#include "zvireoverdanttext.h"

#include <zvireoscene.h>

#include <zglobal.h>
#include <zmlengine.h>
#include <zmlregister.h>

#include <algorithm>
#include <cmath>

namespace {
const char kControlsUri[] = "ZuVireo.Controls.impl";
const char kVerdantUri[] = "ZuVireo.Controls.Verdant.impl";
// Both modules register under this one version, 6.0, so raising it moves the two together.
constexpr int kMajor = 6, kMinor = 0;

// Both parameters are declared as ZVariant, so the checks on colour and opacity are made in
// transparent() itself, which can then warn about a wrong value.
constexpr ZMetaMethodData kColorMethods[] = {
    zvMethod<&ZVireoColorHelper::transparent>("transparent(ZVariant,ZVariant)", "color,opacity", "ZColor"),
};
constexpr ZClassInfoData kColorInfo[] = {{"ZML.Element", "Color"}};

ZObject *makeColorHelper(ZZmlEngine *)
{
    return new ZVireoColorHelper;
}

// Runs once from each module's registration, so twice in a process that uses both; whatever is
// added here must bear being repeated.
void registerPointerTypes()
{
    ZMetaType::registerType("ZVireoItem*", &ZVireoItem::staticMetaObject);
    ZMetaType::registerType("ZVireoPath*", &ZVireoPath::staticMetaObject);
    ZMetaType::registerType("ZVireoRectangle*", &ZVireoRectangle::staticMetaObject);
    ZVireoIcon::registerValueType();
}

void registerControlsImpl()
{
    // The function is reached from the module registration below and from registerTypes(); the
    // flag makes the second arrival do nothing. It is set before the work starts, so a nested call
    // also returns at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    ZVireoScene::registerTypes();
    registerPointerTypes();
    zmlRegisterModule(kControlsUri, kMajor, kMinor);
    zmlRegisterType<ZVireoIconLabel>(kControlsUri, kMajor, kMinor, "IconLabel");
    zmlRegisterType<ZVireoPaddedRectangle>(kControlsUri, kMajor, kMinor, "PaddedRectangle");
    zmlRegisterType<ZVireoColorImage>(kControlsUri, kMajor, kMinor, "ColorImage");
    zmlRegisterType<ZVireoTumblerView>(kControlsUri, kMajor, kMinor, "TumblerView");
    // The singleton is given as a factory, not an object: makeColorHelper() ignores the engine it
    // is passed and makes a new helper without a parent at each call.
    zmlRegisterSingleton(kControlsUri, kMajor, kMinor, "Color", &ZVireoColorHelper::staticMetaObject,
                         &makeColorHelper);
}

void registerVerdantImpl()
{
    // A flag of its own, since either module can be registered without the other; for the same
    // reason the scene and pointer types are registered here again.
    static bool done = false;
    if (done)
        return;
    done = true;
    ZVireoScene::registerTypes();
    registerPointerTypes();
    zmlRegisterModule(kVerdantUri, kMajor, kMinor);
    zmlRegisterType<ZVireoVerdantRipple>(kVerdantUri, kMajor, kMinor, "Ripple");
    zmlRegisterType<ZVireoVerdantElevationEffect>(kVerdantUri, kMajor, kMinor, "ElevationEffect");
    zmlRegisterType<ZVireoVerdantRoundedElevationEffect>(kVerdantUri, kMajor, kMinor, "RoundedElevationEffect");
    zmlRegisterType<ZVireoVerdantCheckIndicator>(kVerdantUri, kMajor, kMinor, "CheckIndicator");
    zmlRegisterType<ZVireoVerdantRadioIndicator>(kVerdantUri, kMajor, kMinor, "RadioIndicator");
    zmlRegisterType<ZVireoVerdantSwitchIndicator>(kVerdantUri, kMajor, kMinor, "SwitchIndicator");
    zmlRegisterType<ZVireoVerdantSliderHandle>(kVerdantUri, kMajor, kMinor, "SliderHandle");
    zmlRegisterType<ZVireoVerdantCursorDelegate>(kVerdantUri, kMajor, kMinor, "CursorDelegate");
    zmlRegisterType<ZVireoVerdantTextContainer>(kVerdantUri, kMajor, kMinor, "VerdantTextContainer");
    // The document name can differ from the class name, as here and for the BusyIndicatorImpl and
    // ProgressBarImpl entries; documents know only the string.
    zmlRegisterType<ZVireoVerdantPlaceholderText>(kVerdantUri, kMajor, kMinor, "FloatingPlaceholderText");
    zmlRegisterType<ZVireoVerdantBusyIndicator>(kVerdantUri, kMajor, kMinor, "BusyIndicatorImpl");
    zmlRegisterType<ZVireoVerdantProgressBar>(kVerdantUri, kMajor, kMinor, "ProgressBarImpl");
}

// These objects tie each URI to its function when the library's statics are built.
ZZmlModuleRegistration g_controls(kControlsUri, &registerControlsImpl);
ZZmlModuleRegistration g_verdant(kVerdantUri, &registerVerdantImpl);
}  // namespace

ZVIREO_META_OBJECT(ZVireoColorHelper, ZObject, kColorInfo, zvNone, kColorMethods, zvNone)

ZVariant ZVireoColorHelper::transparent(const ZVariant &color, const ZVariant &opacity)
{
    ZColor c = color.toColor();
    if (!c.isValid()) {
        zmlWarning(this, "Color.transparent: not a colour: " + color.toByteArray().toStdString());
        return ZVariant(ZColor());
    }
    bool ok = false;
    const double a = opacity.toDouble(&ok);
    // A value that merely converts to a number is refused along with one that does not. NaN has to
    // be stopped here because std::clamp would hand it back unchanged.
    if (!ok || !opacity.isNumber() || std::isnan(a)) {
        zmlWarning(this, "Color.transparent: the opacity is not a number: " + opacity.toByteArray().toStdString());
        return ZVariant(ZColor());
    }
    // An opacity of 1.5 or infinity becomes 1 and -0.2 becomes 0. Only the local copy changes, not
    // the caller's colour.
    c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
    return ZVariant(c);
}

void ZVireoControlsImpl::registerTypes()
{
    registerControlsImpl();
    registerVerdantImpl();
}
