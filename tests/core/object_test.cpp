// The object model: ownership, signals, properties and methods by name and index,
// enumerations, dynamic properties, guarded pointers and attached objects.
#include <zobject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
Z_OBJECT_IMPL(Gadget, ZObject)
void Gadget::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)
{
    zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);
}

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
