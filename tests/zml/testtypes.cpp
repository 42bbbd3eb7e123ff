/*
 * Builds by hand the meta-objects of the small types that the ZML tests create from documents.
 * Each type keeps its property values in the array vals, and its tables tie a name to a slot of
 * that array and to a change signal by plain index, so the order of the tables matters. The
 * constructors fill the slots from defaultValue or from equal literals. registerTestTypes makes
 * the types known to the engine as module Test.Items and has to run before a document imports that
 * module.
 */
#include "testtypes.h"

#include <zmlregister.h>

#include <zcolor.h>
#include <zfont.h>

// Adjacent string literals are joined by the compiler, so SIG("width") declares the signal
// "widthChanged()". The argument has to be a literal for this to work.
#define SIG(n) {n "Changed()", "", "void", ZMethodKind::Signal}
#define RW (ZPropertyFlags::ReadWrite | ZPropertyFlags::Resettable)
#define PROP(C, I, n, t) {n, t, RW, I, 0, &bagRead<C, I>, &bagWrite<C, I>, &bagReset<C, I>}
// For read-only properties the slot and the signal are given separately, so a property can share
// another one's signal. A notify of -1 is used for constants, which have no change signal. There
// is no write or reset function.
#define RPROP(C, I, n, t, notify, extra) {n, t, ZPropertyFlags::ReadOnly | extra, notify, 0, &bagRead<C, I>}

// ---------------------------------------------------------------- TBorder
namespace {
const ZMetaMethodData kBorderMethods[] = {SIG("width"), SIG("color")};
const ZMetaPropertyData kBorderProps[] = {PROP(TBorder, 0, "width", "double"), PROP(TBorder, 1, "color", "ZColor")};
}  // namespace
// The number after each table is its length, written by hand. It has to be changed along with the
// table, here two signals and two properties.
const ZMetaObject TBorder::staticMetaObject = {"TBorder", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0,
                                               kBorderMethods, 2, kBorderProps, 2, &TBorder::zu_static_metacall};
Z_OBJECT_IMPL(TBorder, ZObject)
void TBorder::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
TBorder::TBorder(ZObject *parent) : ZObject(parent), vals{defaultValue(0), defaultValue(1)}, writes(2) {}
ZVariant TBorder::defaultValue(int i)
{
    // Both branches are wrapped in ZVariant because a conditional expression needs one common
    // type, which a double and a ZColor do not offer.
    return i == 0 ? ZVariant(1.0) : ZVariant(ZColor::fromRgba(0xFF000000));
}

// ---------------------------------------------------------------- TItem
int TItem::created = 0;
namespace {
// The first 17 entries are the change signals for slots 0 to 16. The ones for constantValue and
// border are not announced by their properties but hold places 12 and 13; without them
// implicitWidth, model and delegate would point at the wrong signals. Signals and methods without
// a property go at the end.
const ZMetaMethodData kItemMethods[] = {
    SIG("width"), SIG("height"), SIG("x"), SIG("opacity"), SIG("color"), SIG("text"), SIG("count"),
    SIG("enabled"), SIG("child"), SIG("data"), SIG("font"), SIG("mode"), SIG("constantValue"), SIG("border"),
    SIG("implicitWidth"), SIG("model"), SIG("delegate"),
    {"clicked()", "", "void", ZMethodKind::Signal},
    {"commit(int)", "row", "void", ZMethodKind::Signal},
    {"scaled(double)", "factor", "double", ZMethodKind::Method, 0, 0,
     [](ZObject *o, ZVariant **a) {
         // Entry 0 of the argument array is the place for the result and may be null when the
         // caller does not want one. The arguments start at entry 1.
         if (a[0])
             *a[0] = static_cast<TItem *>(o)->vals[TItem::Width].toDouble() * a[1]->toDouble();
     }},
    {"bump()", "", "void", ZMethodKind::Method, 0, 0,
     [](ZObject *o, ZVariant **) {
         auto *t = static_cast<TItem *>(o);
         // The new count goes through the same bagWrite as an assignment to the property, not
         // straight into vals, so both ways of changing it behave alike.
         bagWrite<TItem, TItem::Count>(t, t->vals[TItem::Count].toInt() + 1);
     }},
    {"add(int,int)", "a,b", "int", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         if (a[0])
             *a[0] = a[1]->toInt() + a[2]->toInt();
     }},
};
// Keys and values are parallel arrays, so Small is 1 and Large is 2. The value 0 names no mode,
// which is why the default in defaultValue is 1.
const char *const kModeKeys[] = {"Small", "Large"};
const int kModeValues[] = {1, 2};
const ZMetaEnumData kItemEnums[] = {{"Mode", ZEnumFlags::Scoped, 2, kModeKeys, kModeValues}};
const ZClassInfoData kItemInfo[] = {{"ZML.Element", "Item"}, {"DefaultProperty", "data"}};
// The numbers are slots of vals and have to agree with the enumerators used in defaultValue. The
// entry for implicitWidth is written out because its fifth field is 257, where PROP would put 0.
const ZMetaPropertyData kItemProps[] = {
    PROP(TItem, 0, "width", "double"),
    PROP(TItem, 1, "height", "double"),
    PROP(TItem, 2, "x", "double"),
    PROP(TItem, 3, "opacity", "double"),
    PROP(TItem, 4, "color", "ZColor"),
    PROP(TItem, 5, "text", "ZString"),
    PROP(TItem, 6, "count", "int"),
    PROP(TItem, 7, "enabled", "bool"),
    PROP(TItem, 8, "child", "ZObject*"),
    PROP(TItem, 9, "data", "ZVariantList"),
    PROP(TItem, 10, "font", "ZFont"),
    PROP(TItem, 11, "mode", "Mode"),
    RPROP(TItem, 12, "constantValue", "int", -1, ZPropertyFlags::Constant),
    RPROP(TItem, 13, "border", "ZObject*", -1, ZPropertyFlags::Constant),
    {"implicitWidth", "double", RW, 14, 1 * 256 + 1, &bagRead<TItem, 14>, &bagWrite<TItem, 14>, &bagReset<TItem, 14>},
    PROP(TItem, 15, "model", "ZVariant"),
    PROP(TItem, 16, "delegate", "ZZmlComponent*"),
    // Read-only, announced by widthChanged together with the width.
    {"span", "double", ZPropertyFlags::ReadOnly, 0, 0, &bagRead<TItem, 17>},
};
}  // namespace
// The table lengths are 2 class infos, 1 enum, 22 methods (17 change signals, 2 other signals and
// 3 callable methods) and 18 properties.
const ZMetaObject TItem::staticMetaObject = {"TItem", &ZObject::staticMetaObject, kItemInfo, 2, kItemEnums, 1,
                                             kItemMethods, 22, kItemProps, 18, &TItem::zu_static_metacall};
Z_OBJECT_IMPL(TItem, ZObject)
void TItem::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
TItem::TItem() : writes(PropCount)
{
    // The slots have to exist before the border is stored by index below. Border has no default of
    // its own, so its slot holds an empty variant until then.
    for (int i = 0; i < PropCount; ++i)
        vals.push_back(defaultValue(i));
    // Each item gets its own border object with the item as parent. The cast makes the variant
    // hold a ZObject pointer, the type the property table declares.
    vals[Border] = ZVariant(static_cast<ZObject *>(new TBorder(this)));
    // Counts constructions and is not lowered when an item goes away. A TRect counts too, since
    // its base constructor runs this code.
    ++created;
}
ZVariant TItem::defaultValue(int i)
{
    // The type of each default matters as well as its value: the sizes return 0.0 to match
    // "double" and count returns 0 to match "int". Child and delegate start as an explicit null,
    // whereas model starts as an empty variant.
    switch (i) {
    case Width: case Height: case X: case ImplicitWidth: case Span: return 0.0;
    case Opacity: return 1.0;
    case Color: return ZColor::fromRgba(0xFFFFFFFF);
    case Text: return ZString();
    case Count: return 0;
    case Enabled: return true;
    case Child: return ZVariant::null();
    case Data: return ZVariantList{};
    case Font: return ZFont();
    case Mode: return 1;
    case ConstantValue: return 42;
    case Model: return ZVariant();
    case Delegate: return ZVariant::null();
    default: return ZVariant();
    }
}

// ---------------------------------------------------------------- TRect
namespace {
const ZMetaMethodData kRectMethods[] = {SIG("radius")};
const ZClassInfoData kRectInfo[] = {{"ZML.Element", "Rectangle"}};
const ZMetaPropertyData kRectProps[] = {PROP(TRect, 0, "radius", "double")};
}  // namespace
// Only radius is listed here. The width, the text and the other item properties come through the
// parent meta-object, TItem's.
const ZMetaObject TRect::staticMetaObject = {"TRect", &TItem::staticMetaObject, kRectInfo, 1, nullptr, 0,
                                             kRectMethods, 1, kRectProps, 1, &TRect::zu_static_metacall};
Z_OBJECT_IMPL(TRect, TItem)
void TRect::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
// These are TRect's own vals and writes, separate from the ones in TItem, because a constructor
// can initialize only members of its own class. Slot 0 is therefore the radius here and the width
// in the base class.
TRect::TRect() : vals{defaultValue(0)}, writes(1) {}
ZVariant TRect::defaultValue(int) { return 0.0; }

// ---------------------------------------------------------------- TStyle
int TStyle::created = 0;
namespace {
const ZMetaMethodData kStyleMethods[] = {
    SIG("elevation"), SIG("accent"), SIG("accentColor"), SIG("roundedScale"),
    {"padding(bool,bool)", "flat,icon", "int", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         // Flat gives 4 and not flat gives 12, and an icon adds 2. So padding(true, true) is 6 and
         // padding(false, true) is 14.
         if (a[0])
             *a[0] = (a[1]->toBool() ? 4 : 12) + (a[2]->toBool() ? 2 : 0);
     }},
};
const char *const kScaleKeys[] = {"NotRounded", "SmallScale", "FullScale"};
const int kScaleValues[] = {0, 8, 255};
const char *const kThemeKeys[] = {"Light", "Dark"};
const int kThemeValues[] = {0, 1};
const ZMetaEnumData kStyleEnums[] = {{"RoundedScale", ZEnumFlags::Scoped, 3, kScaleKeys, kScaleValues},
                                     {"Theme", 0, 2, kThemeKeys, kThemeValues}};
const ZClassInfoData kStyleInfo[] = {{"ZML.Element", "Style"}, {"ZML.Attached", "TStyle"}, {"ZML.Creatable", "false"}};
// accentColor reads slot 1, the slot of accent, and shares its signal, so a write to accent shows
// under both names. Entry 2 of the signals and of vals remains in place so that roundedScale keeps
// index 3 in both.
const ZMetaPropertyData kStyleProps[] = {
    PROP(TStyle, 0, "elevation", "int"),
    PROP(TStyle, 1, "accent", "ZColor"),
    RPROP(TStyle, 1, "accentColor", "ZColor", 1, 0),
    PROP(TStyle, 3, "roundedScale", "RoundedScale"),
};
}  // namespace
const ZMetaObject TStyle::staticMetaObject = {"TStyle", &ZObject::staticMetaObject, kStyleInfo, 3, kStyleEnums, 2,
                                              kStyleMethods, 5, kStyleProps, 4, &TStyle::zu_static_metacall};
Z_OBJECT_IMPL(TStyle, ZObject)
void TStyle::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
TStyle::TStyle(ZObject *carrier) : ZObject(carrier), writes(4)
{
    for (int i = 0; i < 4; ++i)
        vals.push_back(defaultValue(i));
    ++created;
}
ZVariant TStyle::defaultValue(int i)
{
    switch (i) {
    case 0: return 0;
    case 1: case 2: return ZColor::fromRgba(0xFF2196F3);
    default: return 0;
    }
}
// Makes a new style object on each call, with the carrier as its parent. It does not look for one
// made earlier, so reusing a carrier's style is up to the caller.
ZObject *TStyle::attach(ZObject *carrier)
{
    return new TStyle(carrier);
}

// ---------------------------------------------------------------- TBehavior
namespace {
const ZMetaMethodData kBehaviorMethods[] = {SIG("enabled"), SIG("animation")};
const ZClassInfoData kBehaviorInfo[] = {{"ZML.Element", "Behavior"}, {"DefaultProperty", "animation"}};
const ZMetaPropertyData kBehaviorProps[] = {PROP(TBehavior, 0, "enabled", "bool"),
                                            PROP(TBehavior, 1, "animation", "ZObject*")};
}  // namespace
const ZMetaObject TBehavior::staticMetaObject = {"TBehavior", &ZObject::staticMetaObject, kBehaviorInfo, 2, nullptr,
                                                 0, kBehaviorMethods, 2, kBehaviorProps, 2,
                                                 &TBehavior::zu_static_metacall};
Z_OBJECT_IMPL(TBehavior, ZObject)
void TBehavior::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
// The starting values are written out here and have to stay equal to those in defaultValue.
TBehavior::TBehavior() : vals{true, ZVariant::null()}, writes(2) {}
ZVariant TBehavior::defaultValue(int i) { return i == 0 ? ZVariant(true) : ZVariant::null(); }

// ---------------------------------------------------------------- TStatus
std::vector<std::string> TStatus::log;
namespace {
const ZMetaMethodData kStatusMethods[] = {SIG("value")};
const ZClassInfoData kStatusInfo[] = {{"ZML.Element", "Status"}};
const ZMetaPropertyData kStatusProps[] = {PROP(TStatus, 0, "value", "double")};
}  // namespace
const ZMetaObject TStatus::staticMetaObject = {"TStatus", &ZObject::staticMetaObject, kStatusInfo, 1, nullptr, 0,
                                               kStatusMethods, 1, kStatusProps, 1, &TStatus::zu_static_metacall};
Z_OBJECT_IMPL(TStatus, ZObject)
void TStatus::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
TStatus::TStatus() : vals{0.0}, writes(1) {}
ZVariant TStatus::defaultValue(int) { return 0.0; }
// Logs the value as it is at this moment, and componentComplete does the same later. Comparing the
// two entries shows whether the value was set between the calls. The log is shared by all
// instances and only grows here, so a test that compares it has to start from a cleared one.
void TStatus::classBegin() { log.push_back("begin " + vals[0].toString().toStdString()); }
void TStatus::componentComplete() { log.push_back("complete " + vals[0].toString().toStdString()); }

// ---------------------------------------------------------------- TChanges
namespace {
const ZMetaMethodData kChangesMethods[] = {SIG("target")};
const ZClassInfoData kChangesInfo[] = {{"ZML.Element", "Changes"}, {"ZML.CustomAssignments", "true"}};
const ZMetaPropertyData kChangesProps[] = {PROP(TChanges, 0, "target", "ZObject*")};
}  // namespace
const ZMetaObject TChanges::staticMetaObject = {"TChanges", &ZObject::staticMetaObject, kChangesInfo, 2, nullptr, 0,
                                                kChangesMethods, 1, kChangesProps, 1, &TChanges::zu_static_metacall};
Z_OBJECT_IMPL(TChanges, ZObject)
void TChanges::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
TChanges::TChanges() : vals{ZVariant::null()}, writes(1) {}
ZVariant TChanges::defaultValue(int) { return ZVariant::null(); }

// ---------------------------------------------------------------- registration
namespace {
class TColors : public ZObject {
    Z_OBJECT
};
const ZMetaMethodData kColorsMethods[] = {
    {"transparent(ZColor,double)", "color,opacity", "ZColor", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         // Works on a copy, so the caller's colour keeps its alpha. The opacity becomes the new
         // alpha and is not multiplied with the old one.
         ZColor c = a[1]->toColor();
         c.setAlphaF(static_cast<float>(a[2]->toDouble()));
         if (a[0])
             *a[0] = c;
     }},
};
}  // namespace
const ZMetaObject TColors::staticMetaObject = {"TColors", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0,
                                               kColorsMethods, 1, nullptr, 0, &TColors::zu_static_metacall};
Z_OBJECT_IMPL(TColors, ZObject)
void TColors::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}

void registerTestTypes()
{
    // Several tests and the fuzz target may each call this, so the flag turns every call after the
    // first into a no-op and nothing is registered twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    zmlRegisterModule("Test.Items", 1, 0);
    // The module exists in versions 1.0 and 1.1, while the types below are all registered from
    // 1.0.
    zmlRegisterModule("Test.Items", 1, 1);
    zmlRegisterType<TItem>("Test.Items", 1, 0, "Item");
    zmlRegisterType<TRect>("Test.Items", 1, 0, "Rectangle");
    zmlRegisterType<TBehavior>("Test.Items", 1, 0, "Behavior");
    zmlRegisterType<TStatus>("Test.Items", 1, 0, "Status");
    zmlRegisterType<TChanges>("Test.Items", 1, 0, "Changes");
    // Style is registered with its attach function, which the engine needs to make the object for
    // a carrier. The class info of TStyle also marks it as not creatable.
    zmlRegisterAttachedType<TStyle>("Test.Items", 1, 0, "Style", &TStyle::attach, &TStyle::staticMetaObject);
    // The return type of the factory is spelled out because the lambda would otherwise return a
    // TColors pointer and not the ZObject pointer wanted here. The engine argument is not used.
    zmlRegisterSingleton("Test.Items", 1, 0, "Colors", &TColors::staticMetaObject,
                         [](ZZmlEngine *) -> ZObject * { return new TColors; });
}
