// The object model: ownership, signals, properties and methods by name and index,
// enumerations, dynamic properties, guarded pointers and attached objects.
#include <zobject.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A test class's glue: its object functions, and a meta-call its tables answer.
#define TEST_OBJECT_IMPL(Class, Base)                                                \
    Z_OBJECT_IMPL(Class, Base)                                                       \
    void Class::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)     \
    {                                                                                \
        zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);                       \
    }

namespace {

std::vector<std::string> g_log;

// A small class described by hand-written tables, as every class of the tree is.
class Gadget : public ZObject {
    Z_OBJECT
public:
    explicit Gadget(ZObject *parent = nullptr) : ZObject(parent) {}
    int level() const { return m_level; }
    void setLevel(int v)
    {
        if (v == m_level)
            return;
        m_level = v;
        ZMetaObject::activate(this, &staticMetaObject, 0);
    }
    void resetLevel() { setLevel(7); }
    int m_level = 7;
};

const ZMetaMethodData kGadgetMethods[] = {
    {"levelChanged()", "", "void", ZMethodKind::Signal},
    {"twice(int)", "x", "int", ZMethodKind::Method, 0, 0,
     [](ZObject *, ZVariant **a) {
         if (a[0])
             *a[0] = a[1]->toInt() * 2;
     }},
};
const char *const kModeKeys[] = {"Off", "On", "Auto"};
const int kModeValues[] = {0, 1, 5};
const ZMetaEnumData kGadgetEnums[] = {{"Mode", ZEnumFlags::Scoped, 3, kModeKeys, kModeValues}};
const ZClassInfoData kGadgetInfo[] = {{"ZML.Element", "Gadget"}};
const ZMetaPropertyData kGadgetProps[] = {
    {"level", "int", ZPropertyFlags::ReadWrite | ZPropertyFlags::Resettable, 0, 0,
     [](const ZObject *o) { return ZVariant(static_cast<const Gadget *>(o)->level()); },
     [](ZObject *o, const ZVariant &v) {
         static_cast<Gadget *>(o)->setLevel(v.toInt());
         return true;
     },
     [](ZObject *o) { static_cast<Gadget *>(o)->resetLevel(); }},
    {"mode", "Mode", ZPropertyFlags::ReadOnly | ZPropertyFlags::Constant, -1, 2 * 256 + 15,
     [](const ZObject *) { return ZVariant(5); }},
};

}  // namespace

const ZMetaObject Gadget::staticMetaObject = {
    "Gadget", &ZObject::staticMetaObject, kGadgetInfo, 1, kGadgetEnums, 1, kGadgetMethods, 2, kGadgetProps, 2,
    &Gadget::zu_static_metacall,
};
TEST_OBJECT_IMPL(Gadget, ZObject)

TEST(Object, ParentOwnsChildrenAndAnnouncesDestruction)
{
    g_log.clear();
    auto *root = new ZObject;
    auto *a = new Gadget(root);
    auto *b = new ZObject(a);
    ZPointer<ZObject> pb(b);
    ZObject::connect(a, ZObject::DestroyedSignal, nullptr, [](ZVariant **) { g_log.push_back("a"); });
    ZObject::connect(b, ZObject::DestroyedSignal, nullptr, [](ZVariant **) { g_log.push_back("b"); });
    EXPECT_EQ(root->children().size(), 1u);
    delete root;
    EXPECT_TRUE(pb.isNull());
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b"}));  // the parent announces before its children go
}

TEST(Object, SetParentRefusesCycles)
{
    ZObject root;
    auto *child = new ZObject(&root);
    root.setParent(child);
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(child->parent(), &root);
}

TEST(Object, SignalsRunInConnectionOrderAndSurviveChangesDuringEmission)
{
    Gadget g;
    std::vector<int> calls;
    ZConnection second;
    ZObject::connect(&g, "levelChanged", nullptr, [&](ZVariant **) {
        calls.push_back(1);
        ZObject::disconnect(second);  // removing a later slot: it is not called
        ZObject::connect(&g, "levelChanged", nullptr, [&](ZVariant **) { calls.push_back(4); });
    });
    second = ZObject::connect(&g, "levelChanged", nullptr, [&](ZVariant **) { calls.push_back(2); });
    ZObject::connect(&g, "levelChanged", nullptr, [&](ZVariant **) { calls.push_back(3); });
    g.setLevel(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));  // the slot added during emission runs from the next one
    calls.clear();
    g.setLevel(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));  // again, the one added now waits
}

TEST(Object, SenderDestroyedInsideItsOwnEmissionStopsTheWalk)
{
    auto *g = new Gadget;
    int after = 0;
    ZObject::connect(g, "levelChanged", nullptr, [&](ZVariant **) { delete g; });
    ZObject::connect(g, "levelChanged", nullptr, [&](ZVariant **) { ++after; });
    g->setLevel(3);
    EXPECT_EQ(after, 0);
}

TEST(Object, ConnectionEndsWithItsContext)
{
    Gadget g;
    int n = 0;
    auto *ctx = new ZObject;
    ZConnection c = ZObject::connect(&g, "levelChanged", ctx, [&](ZVariant **) { ++n; });
    g.setLevel(1);
    delete ctx;
    g.setLevel(2);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(g.receivers(g.metaObject()->indexOfSignal("levelChanged")), 0);
}

TEST(Object, PropertiesMethodsAndEnumsByNameAndIndex)
{
    Gadget g;
    const ZMetaObject *mo = g.metaObject();
    EXPECT_STREQ(mo->className(), "Gadget");
    EXPECT_EQ(mo->propertyOffset(), 1);  // objectName of ZObject comes first
    const int li = mo->indexOfProperty("level");
    ASSERT_EQ(li, 1);
    ZMetaProperty level = mo->property(li);
    EXPECT_EQ(level.notifySignalIndex(), mo->indexOfSignal("levelChanged"));
    EXPECT_TRUE(level.isResettable());
    EXPECT_TRUE(level.write(&g, ZVariant(11)));
    EXPECT_EQ(g.property("level").toInt(), 11);
    EXPECT_TRUE(g.resetProperty("level"));
    EXPECT_EQ(g.level(), 7);

    ZMetaProperty mode = mo->property(mo->indexOfProperty("mode"));
    EXPECT_TRUE(mode.isConstant());
    EXPECT_FALSE(mode.isWritable());
    EXPECT_FALSE(mode.write(&g, ZVariant(1)));
    EXPECT_EQ(mode.revision(), 527);
    EXPECT_TRUE(mode.isEnumType());
    EXPECT_TRUE(mode.enumerator().isScoped());

    ZVariant r;
    ASSERT_TRUE(mo->method(mo->indexOfMethod("twice(int)")).invoke(&g, &r, {ZVariant(21)}));
    EXPECT_EQ(r.toInt(), 42);
    EXPECT_FALSE(mo->method(mo->indexOfMethod("twice(int)")).invoke(&g, &r, {}));

    bool ok = false;
    ZMetaEnum e = mo->enumerator(mo->indexOfEnumerator("Mode"));
    EXPECT_EQ(e.keyToValue("Auto", &ok), 5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(e.keyToValue("auto", &ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(e.keyToValue("Gadget::Mode::On", &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(e.keyToValue(nullptr, &ok), -1);
    EXPECT_STREQ(mo->classInfoValue("ZML.Element"), "Gadget");
    EXPECT_EQ(mo->classInfoValue("missing"), nullptr);
    EXPECT_EQ(zobject_cast<Gadget>(static_cast<ZObject *>(&g)), &g);
    ZObject plain;
    EXPECT_EQ(zobject_cast<Gadget>(&plain), nullptr);
    EXPECT_EQ(g.zu_metacast("Gadget"), &g);
    EXPECT_EQ(g.zu_metacast("ZObject"), static_cast<ZObject *>(&g));
    EXPECT_EQ(g.zu_metacast(nullptr), nullptr);
}

// The parameter count, read from the signature without splitting it, agrees with
// the parameter types.
TEST(Object, MethodParameterCountFollowsTheSignature)
{
    const ZMetaMethodData methods[] = {
        {"none()", "", "void", ZMethodKind::Method},
        {"one(int)", "a", "void", ZMethodKind::Method},
        {"three(int,ZVariant,bool)", "a,b,c", "void", ZMethodKind::Method},
        {"broken", "", "void", ZMethodKind::Method},
    };
    const int counts[] = {0, 1, 3, 0};
    for (int i = 0; i < 4; ++i) {
        const ZMetaMethod m(&ZObject::staticMetaObject, i, &methods[i]);
        EXPECT_EQ(m.parameterCount(), counts[i]) << methods[i].signature;
        EXPECT_EQ(m.parameterCount(), static_cast<int>(m.parameterTypes().size())) << methods[i].signature;
    }
    EXPECT_EQ(ZMetaMethod().parameterCount(), 0);
}

TEST(Object, DynamicPropertiesAreRealPropertiesWithSignals)
{
    ZDynamicMetaObject dyn(&Gadget::staticMetaObject, "Gadget_doc",
                           {{"hasIcon", "bool", ZMetaTypeId::Bool, true}, {"label", "string", ZMetaTypeId::ZString}});
    Gadget g;
    dyn.install(&g);
    EXPECT_EQ(g.metaObject(), &dyn);
    EXPECT_TRUE(g.metaObject()->inherits(&Gadget::staticMetaObject));
    EXPECT_EQ(g.property("hasIcon"), ZVariant(false));
    EXPECT_EQ(g.property("level").toInt(), 7);  // static properties still reachable

    int changes = 0;
    ZObject::connect(&g, "labelChanged", nullptr, [&](ZVariant **) { ++changes; });
    EXPECT_TRUE(g.setProperty("label", ZVariant("x")));
    EXPECT_TRUE(g.setProperty("label", ZVariant("x")));  // same value: no signal
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(g.setProperty("hasIcon", ZVariant(true)));  // read-only from outside
    EXPECT_TRUE(ZDynamicMetaObject::writeValue(&g, 0, ZVariant(true)));
    EXPECT_EQ(g.property("hasIcon"), ZVariant(true));
    // A value of another type is stored converted; the same value again, converted
    // or not, announces nothing.
    EXPECT_TRUE(ZDynamicMetaObject::writeValue(&g, 1, ZVariant(5)));
    EXPECT_EQ(g.property("label"), ZVariant(ZString("5")));
    EXPECT_TRUE(ZDynamicMetaObject::writeValue(&g, 1, ZVariant(5)));
    EXPECT_TRUE(ZDynamicMetaObject::writeValue(&g, 1, ZVariant(ZString("5"))));
    EXPECT_EQ(changes, 2);
}

// Property meta-calls go to the class that declares the property when the object is
// of it, and are routed otherwise; type ids are kept per class once known, and a type
// registered after a first look-up is found then; bare and qualified enumeration keys.
TEST(Object, PropertyCallsTypeIdsAndEnumKeysByTheDeclaringClass)
{
    ZDynamicMetaObject dyn(&Gadget::staticMetaObject, "Gadget_calls", {{"label", "string", ZMetaTypeId::ZString}});
    Gadget g;
    dyn.install(&g);
    const ZMetaObject *mo = g.metaObject();
    ZMetaProperty level = mo->property(mo->indexOfProperty("level"));
    ZMetaProperty label = mo->property(mo->indexOfProperty("label"));
    ZMetaProperty name = mo->property(mo->indexOfProperty("objectName"));
    EXPECT_TRUE(level.write(&g, ZVariant(3)));
    EXPECT_EQ(level.read(&g).toInt(), 3);
    EXPECT_TRUE(level.reset(&g));
    EXPECT_EQ(g.level(), 7);
    EXPECT_TRUE(label.write(&g, ZVariant("x")));
    EXPECT_EQ(label.read(&g), ZVariant("x"));
    EXPECT_TRUE(name.write(&g, ZVariant("gadget")));
    EXPECT_EQ(g.objectName(), "gadget");

    // Another class's property on an object that is not of it: routed by index, as
    // before (index 1 is past a plain object's only property).
    ZObject plain;
    EXPECT_FALSE(level.write(&plain, ZVariant(3)));
    EXPECT_FALSE(level.read(&plain).isValid());

    EXPECT_EQ(level.typeId(), ZMetaTypeId::Int);
    EXPECT_EQ(level.typeId(), ZMetaTypeId::Int);
    EXPECT_EQ(mo->property(mo->indexOfProperty("mode")).typeId(), ZMetaTypeId::Int);  // an enumeration
    EXPECT_EQ(label.typeId(), ZMetaTypeId::ZString);
    static const ZMetaPropertyData late[] = {{"late", "ObjectTestLateType", ZPropertyFlags::ReadOnly, -1}};
    static const ZMetaObject lateMeta = {"LateHolder", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0,
                                         nullptr, 0, late, 1, nullptr};
    ZMetaProperty lateProp = lateMeta.property(1);
    EXPECT_EQ(lateProp.typeId(), ZMetaTypeId::Void);
    const int id = ZMetaType::registerType("ObjectTestLateType");
    EXPECT_EQ(lateProp.typeId(), id);
    EXPECT_EQ(lateProp.typeId(), id);

    const struct {
        std::string_view key;
        int value;
        bool found;
    } keys[] = {
        {"Auto", 5, true},       {"auto", -1, false},         {"Gadget::Mode::On", 1, true},
        {"Mode::Off", 0, true},  {"Other::On", -1, false},    {"", -1, false},
        {{"On\0x", 4}, 1, true}, {"Missing", -1, false},
    };
    for (const auto &k : keys) {
        bool ok = !k.found;
        ZMetaEnum e;
        EXPECT_EQ(mo->enumValueForKey(k.key, &ok, &e), k.value) << k.key;
        EXPECT_EQ(ok, k.found) << k.key;
        if (k.found) {
            EXPECT_STREQ(e.name(), "Mode") << k.key;
        }
    }
}

namespace {
// A base whose destructor calls back, and a class on it with a property of its own:
// while the base's destructor runs, the derived part is gone.
class Shell : public ZObject {
    Z_OBJECT
public:
    std::function<void(Shell *)> onEnd;
    ~Shell() override
    {
        if (onEnd)
            onEnd(this);
    }
};
class Core : public Shell {
    Z_OBJECT
public:
    int value = 5;
};
const ZMetaPropertyData kCoreProps[] = {
    {"value", "int", ZPropertyFlags::ReadWrite, -1, 0,
     [](const ZObject *o) { return ZVariant(static_cast<const Core *>(o)->value); },
     [](ZObject *o, const ZVariant &v) {
         static_cast<Core *>(o)->value = v.toInt();
         return true;
     }},
};
}  // namespace

const ZMetaObject Shell::staticMetaObject = {
    "Shell", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, &Shell::zu_static_metacall,
};
TEST_OBJECT_IMPL(Shell, ZObject)
const ZMetaObject Core::staticMetaObject = {
    "Core", &Shell::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, kCoreProps, 1, &Core::zu_static_metacall,
};
TEST_OBJECT_IMPL(Core, Shell)

// An object with a dynamic meta-object, read and written while its base's destructor
// runs: its own class's part no longer serves, its dynamic and base parts still do.
namespace {
// A property whose read fails with an exception (one of the tables' plain accessors).
class Faulty : public ZObject {
    Z_OBJECT
public:
    bool fail = false;
};
const ZMetaPropertyData kFaultyProps[] = {
    {"word", "ZString", ZPropertyFlags::ReadOnly, -1, 0, [](const ZObject *o) {
         if (static_cast<const Faulty *>(o)->fail)
             throw std::runtime_error("unreadable");
         return ZVariant(ZString("a word long enough to be kept apart from the value itself"));
     }},
};
}  // namespace
const ZMetaObject Faulty::staticMetaObject = {
    "Faulty", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0, kFaultyProps, 1,
    &Faulty::zu_static_metacall,
};
TEST_OBJECT_IMPL(Faulty, ZObject)

// A read into a value replaces whatever it held; a read that throws passes the
// exception on and leaves an undefined value undefined, any other as it was.
TEST(Object, PropertyReadsReplaceTheValueTheyAreGiven)
{
    Faulty f;
    ZMetaProperty word = f.metaObject()->property(f.metaObject()->indexOfProperty("word"));
    const ZString text("a word long enough to be kept apart from the value itself");
    ZVariant out(ZString("an earlier value, long enough to be kept apart as well"));
    word.readInto(&f, out);
    EXPECT_EQ(out.toString(), text);
    word.readInto(&f, out);
    EXPECT_EQ(out.toString(), text);
    f.fail = true;
    EXPECT_THROW(word.readInto(&f, out), std::runtime_error);
    EXPECT_TRUE(out.isUndefined());
    ZVariant held(3);
    ZVariant *argv[1] = {&held};
    EXPECT_THROW(ZMetaObject::metacall(&f, ZMetaCall::ReadProperty, word.propertyIndex(), argv), std::runtime_error);
    EXPECT_EQ(held.toInt(), 3);
    f.fail = false;
    EXPECT_TRUE(ZMetaObject::metacall(&f, ZMetaCall::ReadProperty, word.propertyIndex(), argv));
    EXPECT_EQ(held.toString(), text);
}

TEST(Object, PropertyCallsDuringDestructionReachOnlyTheLivingParts)
{
    ZDynamicMetaObject dyn(&Core::staticMetaObject, "Core_doc", {{"label", "string", ZMetaTypeId::ZString}});
    auto *core = new Core;
    dyn.install(core);
    const ZMetaObject *mo = core->metaObject();
    const ZMetaProperty value = mo->property(mo->indexOfProperty("value"));
    const ZMetaProperty label = mo->property(mo->indexOfProperty("label"));
    const ZMetaProperty name = mo->property(mo->indexOfProperty("objectName"));
    ASSERT_TRUE(value.isValid() && label.isValid() && name.isValid());
    EXPECT_EQ(value.read(core).toInt(), 5);
    bool ran = false;
    core->onEnd = [&](Shell *s) {
        ran = true;
        EXPECT_FALSE(value.read(s).isValid());
        EXPECT_FALSE(value.write(s, ZVariant(9)));
        EXPECT_FALSE(ZMetaObject::metacall(s, ZMetaCall::ReadProperty, value.propertyIndex(), nullptr));
        EXPECT_TRUE(label.write(s, ZVariant("end")));
        EXPECT_EQ(label.read(s), ZVariant("end"));
        EXPECT_TRUE(name.write(s, ZVariant("ending")));
        EXPECT_EQ(s->objectName(), "ending");
    };
    delete core;
    EXPECT_TRUE(ran);
}

namespace {
int g_factoryCalls = 0;
ZObject *makeAttached(ZObject *attachee)
{
    ++g_factoryCalls;
    return new Gadget(attachee);
}
}  // namespace

TEST(Object, AttachedObjectIsCreatedOncePerAttacheeAndOwnedByIt)
{
    g_factoryCalls = 0;
    static const int key = 0;
    auto *item = new ZObject;
    EXPECT_EQ(ZObject::attachedObject(item, &key, &makeAttached, false), nullptr);
    ZObject *a = ZObject::attachedObject(item, &key, &makeAttached, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ZObject::attachedObject(item, &key, &makeAttached, true), a);
    EXPECT_EQ(g_factoryCalls, 1);
    EXPECT_EQ(a->parent(), item);
    EXPECT_EQ(a->attachee(), item);
    ZPointer<ZObject> pa(a);
    delete item;
    EXPECT_TRUE(pa.isNull());
}

// Dependency records: plain links kept by their owner, run among the ordinary
// connections of a signal in the order both were made.
namespace {
struct Probe : ZSignalReceiver {
    ZSignalRecord record;
    const ZSignalRecord *notified = nullptr;  // the record of the last notification
    std::vector<int> *calls = nullptr;
    int id = 0;
    std::function<void()> then;  // run inside the next notification, once
};
void probeNotify(ZSignalReceiver *receiver, ZSignalRecord *r, ZObject *sender, int signal, ZVariant **)
{
    auto *p = static_cast<Probe *>(receiver);
    // The emission names its sender and signal: the record's own.
    EXPECT_EQ(r->sender, sender);
    EXPECT_EQ(r->signal, signal);
    p->notified = r;
    p->calls->push_back(p->id);
    if (std::function<void()> then = std::move(p->then)) {
        p->then = nullptr;
        then();
    }
}
void initProbe(Probe &p, std::vector<int> &calls, int id)
{
    p.notify = &probeNotify;
    p.calls = &calls;
    p.id = id;
}
}  // namespace

TEST(Object, RecordsRunInOrderWithConnectionsAndSurviveChangesDuringEmission)
{
    Gadget g;
    const int sig = g.metaObject()->indexOfSignal("levelChanged");
    std::vector<int> calls;
    Probe a, b, c, late;
    initProbe(a, calls, 1);
    initProbe(b, calls, 3);
    initProbe(c, calls, 4);
    initProbe(late, calls, 9);
    ZObject::connect(&g, sig, nullptr, [&](ZVariant **) { calls.push_back(0); });
    ASSERT_TRUE(ZObject::link(&a.record, &a, &g, sig));
    ZObject::connect(&g, sig, nullptr, [&](ZVariant **) { calls.push_back(2); });
    ASSERT_TRUE(ZObject::link(&b.record, &b, &g, sig));
    ASSERT_TRUE(ZObject::link(&c.record, &c, &g, sig));
    EXPECT_EQ(g.receivers(sig), 5);
    g.setLevel(1);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4}));

    // During an emission: a record unlinks a later one, links a new one (it waits
    // for the next emission) and moves itself to new storage (it keeps its place and
    // its owner).
    Probe moved;
    a.then = [&] {
        ZObject::unlink(&c.record);
        ZObject::link(&late.record, &late, &g, sig);
    };
    b.then = [&] {
        ZObject::relink(&b.record, &moved.record);
    };
    calls.clear();
    g.setLevel(2);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(b.record.sender, nullptr);
    EXPECT_EQ(moved.record.sender, &g);
    EXPECT_EQ(b.notified, &b.record);
    EXPECT_EQ(c.record.sender, nullptr);
    calls.clear();
    g.setLevel(3);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_EQ(b.notified, &moved.record) << "a moved record keeps its receiver";

    // Many links ended one by one (the list is compacted on the way) keep the
    // places of the others.
    std::vector<Probe> many(40);
    for (int i = 0; i < 40; ++i) {
        initProbe(many[i], calls, 100 + i);
        ASSERT_TRUE(ZObject::link(&many[i].record, &many[i], &g, sig));
    }
    for (int i = 0; i < 40; ++i)
        if (i % 4 != 1)
            ZObject::unlink(&many[i].record);
    ZObject::unlink(&a.record);
    calls.clear();
    g.setLevel(4);
    std::vector<int> expected{0, 2, 3, 9};
    for (int i = 1; i < 40; i += 4)
        expected.push_back(100 + i);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(g.receivers(sig), static_cast<int>(expected.size()));
    for (auto &p : many)
        ZObject::unlink(&p.record);
    ZObject::unlink(&moved.record);
    ZObject::unlink(&late.record);
    EXPECT_EQ(g.receivers(sig), 2);
}

TEST(Object, SenderDestroyedByARecordStopsTheWalkAndLeavesRecordsUnlinked)
{
    auto *g = new Gadget;
    const int sig = g->metaObject()->indexOfSignal("levelChanged");
    std::vector<int> calls;
    Probe first, second;
    initProbe(first, calls, 1);
    initProbe(second, calls, 2);
    first.then = [&] { delete g; };
    ASSERT_TRUE(ZObject::link(&first.record, &first, g, sig));
    ASSERT_TRUE(ZObject::link(&second.record, &second, g, sig));
    int after = 0;
    ZObject::connect(g, sig, nullptr, [&](ZVariant **) { ++after; });
    g->setLevel(3);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(first.record.sender, nullptr);
    EXPECT_EQ(second.record.sender, nullptr);
    ZObject::unlink(&first.record);  // the owner may still end its links: nothing happens

    // A record whose owner goes in its own notification, and a sender on its way
    // out that refuses new links.
    auto *h = new Gadget;
    auto *owned = new Probe;
    initProbe(*owned, calls, 7);
    owned->then = [&] {
        ZObject::unlink(&owned->record);
        delete owned;
    };
    ASSERT_TRUE(ZObject::link(&owned->record, owned, h, sig));
    calls.clear();
    h->setLevel(4);
    EXPECT_EQ(calls, (std::vector<int>{7}));
    EXPECT_EQ(h->receivers(sig), 0);
    Probe refused;
    initProbe(refused, calls, 8);
    ZObject::connect(h, ZObject::DestroyedSignal, nullptr, [&](ZVariant **) {
        EXPECT_FALSE(ZObject::link(&refused.record, &refused, h, sig));
    });
    delete h;
    EXPECT_EQ(refused.record.sender, nullptr);
    EXPECT_FALSE(ZObject::link(&refused.record, &refused, nullptr, sig));
    Gadget k;
    EXPECT_FALSE(ZObject::link(&refused.record, &refused, &k, 99)) << "no such signal";
    EXPECT_FALSE(ZObject::link(&refused.record, &refused, &k, k.metaObject()->indexOfMethod("twice(int)")))
        << "not a signal";
    EXPECT_FALSE(ZObject::link(&refused.record, nullptr, &k, sig)) << "no receiver";
    ZSignalReceiver silent;
    EXPECT_FALSE(ZObject::link(&refused.record, &silent, &k, sig)) << "a receiver with no notify";
}

TEST(Object, EmissionsFollowListsMovedByTheirSlotsAndStopOnlyForTheirOwnSender)
{
    // A slot that connects to signals the sender had no list for moves the lists
    // (the new ones sort before this one): the walk goes on in the moved list, an
    // entry ended meanwhile is skipped and the list is compacted afterwards.
    Gadget g;
    const int sig = g.metaObject()->indexOfSignal("levelChanged");
    std::vector<int> calls;
    Probe a, b, c, onName, onDestroyed;
    initProbe(a, calls, 1);
    initProbe(b, calls, 2);
    initProbe(c, calls, 3);
    initProbe(onName, calls, 20);
    initProbe(onDestroyed, calls, 30);
    a.then = [&] {
        ASSERT_TRUE(ZObject::link(&onName.record, &onName, &g, ZObject::ObjectNameChangedSignal));
        ASSERT_TRUE(ZObject::link(&onDestroyed.record, &onDestroyed, &g, ZObject::DestroyedSignal));
        ZObject::unlink(&b.record);
    };
    ASSERT_TRUE(ZObject::link(&a.record, &a, &g, sig));
    ASSERT_TRUE(ZObject::link(&b.record, &b, &g, sig));
    ASSERT_TRUE(ZObject::link(&c.record, &c, &g, sig));
    g.setLevel(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // Nested emissions: another object destroyed inside an emission of its own, nested
    // in this one, stops only its own walk; this sender destroyed two emissions deep
    // stops both of its walks.
    auto *other = new Gadget;
    Probe killsOther, afterOther;
    initProbe(killsOther, calls, 40);
    initProbe(afterOther, calls, 41);
    killsOther.then = [&] { delete other; };
    ASSERT_TRUE(ZObject::link(&killsOther.record, &killsOther, other, sig));
    ASSERT_TRUE(ZObject::link(&afterOther.record, &afterOther, other, sig));
    onName.then = [&] { other->setLevel(1); };
    c.then = [&] { g.setObjectName("renamed"); };
    calls.clear();
    g.setLevel(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 20, 40}));
    EXPECT_EQ(afterOther.record.sender, nullptr);
    EXPECT_EQ(g.receivers(sig), 2);

    auto *h = new Gadget;
    Probe outer, renames, last, killer;
    initProbe(outer, calls, 50);
    initProbe(renames, calls, 51);
    initProbe(last, calls, 52);
    initProbe(killer, calls, 60);
    renames.then = [&] { h->setObjectName("x"); };
    killer.then = [&] { delete h; };
    ASSERT_TRUE(ZObject::link(&outer.record, &outer, h, sig));
    ASSERT_TRUE(ZObject::link(&renames.record, &renames, h, sig));
    ASSERT_TRUE(ZObject::link(&last.record, &last, h, sig));
    ASSERT_TRUE(ZObject::link(&killer.record, &killer, h, ZObject::ObjectNameChangedSignal));
    calls.clear();
    h->setLevel(1);
    EXPECT_EQ(calls, (std::vector<int>{50, 51, 60}));
    EXPECT_EQ(last.record.sender, nullptr);
    EXPECT_EQ(killer.record.sender, nullptr);
    // The first sender's emissions still run after all this.
    calls.clear();
    g.setLevel(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    for (Probe *p : {&a, &c, &onName, &onDestroyed})
        ZObject::unlink(&p->record);
}

TEST(Object, EndedConnectionsReleaseTheirSlots)
{
    // The slot (and what it holds) goes when the connection ends: by its context,
    // by a disconnection from inside the slot (after the slot returned), and with
    // the sender.
    auto held = std::make_shared<int>(0);
    auto *sender = new Gadget;
    const int sig = sender->metaObject()->indexOfSignal("levelChanged");
    auto *ctx = new ZObject;
    ZObject::connect(sender, sig, ctx, [held](ZVariant **) { ++*held; });
    ZConnection self;
    self = ZObject::connect(sender, sig, nullptr, [held, &self](ZVariant **) {
        ZObject::disconnect(self);
        ++*held;  // still alive while it runs
    });
    ZObject::connect(sender, sig, nullptr, [held](ZVariant **) { ++*held; });
    EXPECT_EQ(held.use_count(), 4);
    delete ctx;
    EXPECT_EQ(held.use_count(), 3);
    sender->setLevel(1);
    EXPECT_EQ(*held, 2);
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_FALSE(self.isConnected());
    EXPECT_EQ(sender->receivers(sig), 1);
    delete sender;
    EXPECT_EQ(held.use_count(), 1);
}

namespace {
// A class with many signals: lists are kept for signal indexes far past the first
// few words of the sender's map of listed signals.
class Wide : public ZObject {
    Z_OBJECT
public:
    static constexpr int kSignals = 200;
    void emitSignal(int absoluteIndex)
    {
        ZMetaObject::activate(this, &staticMetaObject, absoluteIndex - metaObject()->methodOffset());
    }
};
constexpr auto kWideMethods = [] {
    std::array<ZMetaMethodData, Wide::kSignals> methods{};
    for (ZMetaMethodData &m : methods)
        m = {"changed()", "", "void", ZMethodKind::Signal};
    return methods;
}();
}  // namespace

const ZMetaObject Wide::staticMetaObject = {
    "Wide", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0, kWideMethods.data(), Wide::kSignals, nullptr, 0,
    &Wide::zu_static_metacall,
};
TEST_OBJECT_IMPL(Wide, ZObject)

TEST(Object, ListsOfManySignalsAreFoundWhereverTheirIndexLies)
{
    // Signals below, at and past the word boundaries of the map, listed in an order
    // that puts most new lists in front of the others; each emission runs its own
    // records only, in order, and signals between listed ones run nothing.
    Wide w;
    const int last = w.metaObject()->methodCount() - 1;
    const std::vector<int> signals{last, 130, 64, 127, 2, 128, 63, 0, 129, 65, 1, 190};
    std::vector<int> calls;
    std::vector<Probe> probes(2 * signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i)
        for (std::size_t k = 0; k < 2; ++k) {
            Probe &p = probes[2 * i + k];
            initProbe(p, calls, signals[i] * 10 + int(k));
            ASSERT_TRUE(ZObject::link(&p.record, &p, &w, signals[i]));
        }
    for (int s : signals) {
        calls.clear();
        w.emitSignal(s);
        EXPECT_EQ(calls, (std::vector<int>{s * 10, s * 10 + 1})) << "signal " << s;
        EXPECT_EQ(w.receivers(s), 2);
    }
    for (int s : {3, 62, 66, 126, 131, 160, last - 1}) {
        calls.clear();
        w.emitSignal(s);
        EXPECT_TRUE(calls.empty()) << "signal " << s;
        EXPECT_EQ(w.receivers(s), 0);
    }
    EXPECT_EQ(w.receivers(-1), 0);
    EXPECT_EQ(w.receivers(last + 1), 0);

    // During an emission of a high signal, its first record links records to signals
    // listed nowhere yet, below it (mapped and not) and above it, more than there is
    // room for beside the lists there are, and ends the second record's link of
    // another high signal: the walk goes on in its moved list, and the new records
    // run from the next emission on.
    const std::vector<int> added{5, 140, 195, 6, 170};
    std::vector<Probe> late(added.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        initProbe(late[i], calls, added[i]);
    Probe &first = probes[2];  // signal 130
    first.then = [&] {
        for (std::size_t i = 0; i < added.size(); ++i)
            ASSERT_TRUE(ZObject::link(&late[i].record, &late[i], &w, added[i]));
        ZObject::unlink(&probes[1].record);  // the last signal's second record
    };
    calls.clear();
    w.emitSignal(130);
    EXPECT_EQ(calls, (std::vector<int>{1300, 1301}));
    for (int s : added) {
        calls.clear();
        w.emitSignal(s);
        EXPECT_EQ(calls, (std::vector<int>{s})) << "signal " << s;
    }
    calls.clear();
    w.emitSignal(last);
    EXPECT_EQ(calls, (std::vector<int>{last * 10}));

    // Records of high signals move to new storage and keep their place.
    Probe moved;
    ZObject::relink(&probes[3].record, &moved.record);  // signal 130's second
    EXPECT_EQ(moved.record.sender, &w);
    calls.clear();
    w.emitSignal(130);
    EXPECT_EQ(calls, (std::vector<int>{1300, 1301}));
    for (Probe &p : probes)
        ZObject::unlink(&p.record);
    ZObject::unlink(&moved.record);
    for (int s : signals)
        EXPECT_EQ(w.receivers(s), 0) << "signal " << s;
    EXPECT_EQ(w.receivers(5), 1);
    for (Probe &p : late)
        ZObject::unlink(&p.record);
}

TEST(Object, ListsOfAnySizeKeepTheirOrderAsTheyGrowAndShrinkDuringEmissions)
{
    // A list of n records whose first record links two more to the same signal and
    // ends the last one's link: the walk of that emission runs the others still
    // listed and none of the new ones; later emissions run all that are listed, in
    // the order they were linked, also after ends that shrink the list again.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("records: " + std::to_string(n));
        Gadget g;
        const int sig = g.metaObject()->indexOfSignal("levelChanged");
        std::vector<int> calls;
        std::vector<Probe> probes(std::size_t(n) + 2);
        for (int i = 0; i < n + 2; ++i)
            initProbe(probes[std::size_t(i)], calls, i);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(ZObject::link(&probes[std::size_t(i)].record, &probes[std::size_t(i)], &g, sig));
        probes[0].then = [&] {
            ASSERT_TRUE(ZObject::link(&probes[std::size_t(n)].record, &probes[std::size_t(n)], &g, sig));
            ASSERT_TRUE(ZObject::link(&probes[std::size_t(n) + 1].record, &probes[std::size_t(n) + 1], &g, sig));
            if (n > 1)
                ZObject::unlink(&probes[std::size_t(n) - 1].record);
        };
        std::vector<int> kept;
        for (int i = 0; i < std::max(n - 1, 1); ++i)
            kept.push_back(i);
        g.setLevel(1);
        EXPECT_EQ(calls, kept);
        kept.push_back(n);
        kept.push_back(n + 1);
        calls.clear();
        g.setLevel(2);
        EXPECT_EQ(calls, kept);
        // Ends from the front, down to one record.
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            ZObject::unlink(&probes[std::size_t(kept[i])].record);
            calls.clear();
            g.setLevel(int(i) + 3);
            EXPECT_EQ(calls, std::vector<int>(kept.begin() + std::ptrdiff_t(i) + 1, kept.end()));
            EXPECT_EQ(g.receivers(sig), int(kept.size() - i - 1));
        }
        for (Probe &p : probes)
            ZObject::unlink(&p.record);
    }
}

// A declared property's write: a value of its type is stored as it stands, another is
// converted first or refused; a write that leaves the value as it was announces nothing.
TEST(DynamicProperties, WritesConvertRefuseAndAnnounceOnlyChanges)
{
    static const ZDynamicMetaObject meta(&ZObject::staticMetaObject, "Counted",
                                         {{"n", "int"}, {"flag", "bool"}, {"any", "var"}});
    ZObject o;
    meta.install(&o);
    std::array<int, 3> changes{};
    for (int i = 0; i < 3; ++i)
        ZObject::connect(&o, (std::string(meta.dynamicProperties()[i].name) + "Changed").c_str(), nullptr,
                         [&changes, i](ZVariant **) { ++changes[i]; });
    struct Case {
        int property;
        ZVariant value;
        bool accepted;
        ZVariant stored;
        std::array<int, 3> changes;
    };
    const Case cases[] = {
        {0, ZVariant(3), true, ZVariant(3), {1, 0, 0}},
        {0, ZVariant(3), true, ZVariant(3), {1, 0, 0}},        // the same value: no change
        {0, ZVariant(3.0), true, ZVariant(3), {1, 0, 0}},      // converted, and equal
        {0, ZVariant("4"), true, ZVariant(4), {2, 0, 0}},      // converted, and new
        {0, ZVariant("four"), false, ZVariant(4), {2, 0, 0}},  // refused: left as it was
        {1, ZVariant(false), true, ZVariant(false), {2, 0, 0}},
        {1, ZVariant(true), true, ZVariant(true), {2, 1, 0}},
        {2, ZVariant("text"), true, ZVariant("text"), {2, 1, 1}},
        {2, ZVariant("text"), true, ZVariant("text"), {2, 1, 1}},
        {2, ZVariant(5), true, ZVariant(5), {2, 1, 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZDynamicMetaObject::writeValue(&o, c.property, c.value), c.accepted) << c.value.toString().toStdString();
        const ZVariant &now = o.dynamicValues()[static_cast<std::size_t>(c.property)];
        EXPECT_TRUE(now.typeId() == c.stored.typeId() && now == c.stored) << c.value.toString().toStdString();
        EXPECT_EQ(changes, c.changes) << c.value.toString().toStdString();
    }
}
