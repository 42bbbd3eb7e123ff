/*
 * Implements a box object and a group value type and registers both with the ZML engine. A group
 * travels inside a ZVariant as a type id plus a shared pointer, and of() gets it back out.
 * Property writes compare, store, then announce through the tables below, whose signal numbers are
 * positions in kBoxMethods. registerAotTypes() makes the types known to ZML.
 */
#include "aottypes.h"

#include <zmlregister.h>

#include <memory>

int AotGroup::typeId()
{
    static const int id = ZMetaType::registerType("AotGroup");
    return id;
}

ZVariant AotGroup::make(const std::string &name, double size)
{
    auto g = std::make_shared<AotGroup>();
    g->name = name;
    g->size = size;
    return ZVariant(ZVariantUser{typeId(), g});
}

const AotGroup *AotGroup::of(const ZVariant &v)
{
    const ZVariantUser *u = v.user();
    // The id check must come before the cast, since the data pointer carries no type of its own;
    // any other value gives null.
    return u && u->typeId == typeId() ? static_cast<const AotGroup *>(u->data.get()) : nullptr;
}

namespace {

const AotGroup &groupOf(const ZVariant &v)
{
    // Stands in for a value that holds no group, so member reads give an empty name and size 0
    // instead of following a null pointer.
    static const AotGroup empty;
    const AotGroup *g = AotGroup::of(v);
    return g ? *g : empty;
}

const ZZmlPrivate::ValueTypeMember kGroupMembers[] = {
    {"name", [](const ZVariant &v) { return ZVariant(groupOf(v).name); },
     [](ZVariant &v, const ZVariant &m) {
         // A member write builds a whole new group and carries the other member over: writing size
         // 5 to {"a", 2} gives {"a", 5}. Other holders of the old shared group keep what they had.
         v = AotGroup::make(m.toString().toStdString(), groupOf(v).size);
         return true;
     }},
    {"size", [](const ZVariant &v) { return ZVariant(groupOf(v).size); },
     [](ZVariant &v, const ZVariant &m) {
         bool ok = false;
         double d = m.toDouble(&ok);
         if (!ok)
             return false;
         v = AotGroup::make(groupOf(v).name, d);
         return true;
     }},
};

void setField(ABox *b, ZVariant ABox::*field, int signal, const ZVariant &v)
{
    // The types are compared as well, so a tag going from the number 1 to the text "1" is stored
    // and announced even if == finds them equal.
    if ((b->*field).typeId() == v.typeId() && b->*field == v)
        return;
    b->*field = v;
    ZMetaObject::activate(b, &ABox::staticMetaObject, signal);
}

// The signals come first because their positions 0, 1 and 2 are the numbers the properties and
// activate() use.
const ZMetaMethodData kBoxMethods[] = {
    {"sizeChanged()", "", "void", ZMethodKind::Signal},
    {"groupChanged()", "", "void", ZMethodKind::Signal},
    {"tagChanged()", "", "void", ZMethodKind::Signal},
    // A value-type value that comes from no property.
    {"makeGroup(ZString)", "name", "ZVariant", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         // a[0] is the slot for the result, null when the caller wants none; the arguments start
         // at a[1].
         if (a[0])
             *a[0] = AotGroup::make(a[1]->toString().toStdString(), 1);
     }},
    // Destroys the object given, as a handler may destroy what a binding reads.
    {"discard(ZObject*)", "object", "int", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         delete a[1]->toObject();
         if (a[0])
             *a[0] = 1;
     }},
};
const ZClassInfoData kBoxInfo[] = {{"ZML.Element", "Box"}};
const ZMetaPropertyData kBoxProps[] = {
    // The object's parent, as visual items offer theirs: no change signal.
    {"parent", "ZObject*", ZPropertyFlags::ReadOnly, -1, 0,
     [](const ZObject *o) { return ZVariant(o->parent()); }},
    {"size", "double", ZPropertyFlags::ReadWrite, 0, 0,
     [](const ZObject *o) { return ZVariant(static_cast<const ABox *>(o)->size); },
     [](ZObject *o, const ZVariant &v) {
         auto *b = static_cast<ABox *>(o);
         double d = v.toDouble();
         if (d != b->size) {
             b->size = d;
             ZMetaObject::activate(b, &ABox::staticMetaObject, 0);
         }
         return true;
     }},
    {"group", "AotGroup", ZPropertyFlags::ReadWrite, 1, 0,
     [](const ZObject *o) { return static_cast<const ABox *>(o)->group; },
     [](ZObject *o, const ZVariant &v) {
         // Refusing other types here keeps the property a group, as the constructor first sets it.
         if (!AotGroup::of(v))
             return false;
         setField(static_cast<ABox *>(o), &ABox::group, 1, v);
         return true;
     }},
    {"tag", "ZVariant", ZPropertyFlags::ReadWrite, 2, 0,
     [](const ZObject *o) { return static_cast<const ABox *>(o)->tag; },
     [](ZObject *o, const ZVariant &v) {
         setField(static_cast<ABox *>(o), &ABox::tag, 2, v);
         return true;
     }},
};

}  // namespace

// The counts 5 and 4 must follow the lengths of kBoxMethods and kBoxProps.
const ZMetaObject ABox::staticMetaObject = {"ABox", &ZObject::staticMetaObject, kBoxInfo, 1, nullptr, 0,
                                            kBoxMethods, 5, kBoxProps, 4, &ABox::zu_static_metacall};
Z_OBJECT_IMPL(ABox, ZObject)
void ABox::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}
ABox::ABox() : group(AotGroup::make("", 0)) {}

void registerAotTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    zmlRegisterModule("Aot.Types", 1, 0);
    zmlRegisterType<ABox>("Aot.Types", 1, 0, "Box");
    zmlRegisterValueType(AotGroup::typeId(), kGroupMembers, 2);
}
