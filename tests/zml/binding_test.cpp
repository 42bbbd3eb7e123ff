// Bindings: dependency capture and re-evaluation, moving dependencies, undefined
// resets, outside writes replacing bindings, framework writes keeping them, loops,
// the first-evaluation order, declared properties, groups, attached objects,
// interceptors and handlers.
#include "zmltest.h"

#include <zcolor.h>
#include <zfont.h>

#include <algorithm>
#include <cmath>

class ZmlBindings : public ZmlTest {};

TEST_F(ZmlBindings, DependenciesAreTrackedAndMove)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property bool useA: true
    property int evaluations: 0
    Item { id: a; width: 10 }
    Item { id: c; width: 100 }
    Item { id: b; width: root.useA ? a.width * 2 : c.width + 1 }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *a = id(root, "a"), *b = id(root, "b"), *c = id(root, "c");
    EXPECT_EQ(num(b->property("width")), 20);
    zmlSetProperty(a, "width", 15);
    EXPECT_EQ(num(b->property("width")), 30);
    const int widthChanged = a->metaObject()->indexOfSignal("widthChanged");
    EXPECT_EQ(a->receivers(widthChanged), 1);
    EXPECT_EQ(c->receivers(widthChanged), 0) << "the branch not taken adds no dependency";
    zmlSetProperty(root, "useA", false);
    EXPECT_EQ(num(b->property("width")), 101);
    EXPECT_EQ(a->receivers(widthChanged), 0) << "dependencies are taken afresh";
    EXPECT_EQ(c->receivers(widthChanged), 1);
    auto *tb = static_cast<TItem *>(b);
    int writes = tb->writes[TItem::Width];
    zmlSetProperty(a, "width", 1);
    EXPECT_EQ(tb->writes[TItem::Width], writes) << "an old dependency no longer triggers";
    zmlSetProperty(c, "width", 5);
    EXPECT_EQ(num(b->property("width")), 6);
}

TEST_F(ZmlBindings, ConstantPropertiesAddNoDependency)
{
    ZObject *root = create(R"(
import Test.Items
Item { id: root; width: constantValue + border.width }
)");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(num(root->property("width")), 43);
    auto *border = root->property("border").toObject();
    zmlSetProperty(border, "width", 5);
    EXPECT_EQ(num(root->property("width")), 47) << "the group's own member is a dependency";
}

TEST_F(ZmlBindings, UndefinedResets)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property bool on: true
    text: on ? "set" : undefined
    Style.elevation: on ? 8 : undefined
    property var free: on ? 1 : undefined
}
)");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(root->property("text"), ZVariant(ZString("set")));
    EXPECT_EQ(zmlProperty(root, "Style.elevation"), ZVariant(8));
    zmlSetProperty(root, "on", false);
    EXPECT_EQ(root->property("text"), ZVariant(ZString()));
    EXPECT_EQ(zmlProperty(root, "Style.elevation"), ZVariant(0));
    EXPECT_TRUE(root->property("free").isUndefined());
    EXPECT_TRUE(zmlHasBinding(root, "text")) << "the binding stays after a reset";
    zmlSetProperty(root, "on", true);
    EXPECT_EQ(root->property("text"), ZVariant(ZString("set")));
}

TEST_F(ZmlBindings, OutsideWritesReplaceBindingsFrameworkWritesDoNot)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    height: 5
    width: height * 2
    x: height + 1
}
)");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(num(root->property("width")), 10);
    // The framework side writing its own state keeps the binding.
    ZZmlProperty(root, "width").write(77);
    EXPECT_EQ(num(root->property("width")), 77);
    EXPECT_TRUE(zmlHasBinding(root, "width"));
    zmlSetProperty(root, "height", 6);
    EXPECT_EQ(num(root->property("width")), 12);
    // An application's write replaces it.
    EXPECT_TRUE(zmlSetProperty(root, "width", 3));
    EXPECT_FALSE(zmlHasBinding(root, "width"));
    zmlSetProperty(root, "height", 7);
    EXPECT_EQ(num(root->property("width")), 3);
    EXPECT_EQ(num(root->property("x")), 8);
    // So does an imperative assignment in a script.
    eval(root, "x = 1");
    zmlSetProperty(root, "height", 9);
    EXPECT_EQ(num(root->property("x")), 1);
}

TEST_F(ZmlBindings, LoopsAreWarnedAndStopped)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    width: height + 1
    height: width + 1
    Item { id: a; property bool active: b.active }
    Item { id: b; property bool active: a.active }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_TRUE(warned("Binding loop detected for property \"")) << allWarnings();
    EXPECT_TRUE(warned("Binding loop detected for property \"width\"") ||
                warned("Binding loop detected for property \"height\""))
        << allWarnings();
    EXPECT_TRUE(std::isfinite(num(root->property("width"))));
    warnings.clear();
    // Mutual bindings that settle are not loops: the framework side sets one.
    ZObject *a = id(root, "a"), *b = id(root, "b");
    ZZmlProperty(a, "active").write(true);
    EXPECT_EQ(b->property("active"), ZVariant(true));
    EXPECT_EQ(a->property("active"), ZVariant(true));
    ZZmlProperty(b, "active").write(false);
    EXPECT_EQ(a->property("active"), ZVariant(false));
    EXPECT_FALSE(warned("Binding loop")) << allWarnings();
}

TEST_F(ZmlBindings, FailingBindingWarnsWithLocationAndKeepsTheValue)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property var target: null
    width: 5
    height: target.width
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(warned("Test.zml:7:19: TypeError: Cannot read property 'width' of null")) << allWarnings();
    EXPECT_EQ(num(root->property("height")), 0);
    // The dependency on `target` was recorded although the evaluation failed.
    zmlSetProperty(root, "target", ZVariant(root));
    EXPECT_EQ(num(root->property("height")), 5);
}

TEST_F(ZmlBindings, RunsInTurnReportEachItsOwnFailure)
{
    // Runs one after the other at the same depth share where their failure text is kept.
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property var a: null
    property var b: null
    width: a.width
    height: b.height
}
)");
    ASSERT_TRUE(root);
    ASSERT_EQ(warnings.size(), 2u) << allWarnings();
    EXPECT_NE(warnings[0].find("Test.zml:7:13: TypeError: Cannot read property 'width' of null"), std::string::npos)
        << allWarnings();
    EXPECT_NE(warnings[1].find("Test.zml:8:14: TypeError: Cannot read property 'height' of null"), std::string::npos)
        << allWarnings();
    warnings.clear();
    zmlSetProperty(root, "a", ZVariant(root));  // width runs and succeeds: nothing to report
    EXPECT_TRUE(warnings.empty()) << allWarnings();
    zmlSetProperty(root, "b", ZVariant());  // height fails again, with its own text alone
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("Test.zml:8:14: TypeError: Cannot read property 'height' of undefined"),
              std::string::npos)
        << allWarnings();
}

TEST_F(ZmlBindings, FirstEvaluationOrderAndCompletion)
{
    TStatus::log.clear();
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property int seen: -1
    width: 30
    height: width + 1
    Component.onCompleted: seen = height
    Status { value: root.height * 2 }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(root->property("seen"), ZVariant(31));
    ASSERT_EQ(TStatus::log.size(), 2u);
    EXPECT_EQ(TStatus::log[0], "begin 0") << "classBegin runs before any value is set";
    EXPECT_EQ(TStatus::log[1], "complete 62") << "componentComplete after the first evaluation";
}

TEST_F(ZmlBindings, DeclaredPropertiesAreRealProperties)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    readonly property bool hasText: text.length > 0
    property real ratio: 0.5
    property color tint: "red"
    property list<Item> items
    property Item other
}
)");
    ASSERT_TRUE(root) << allWarnings();
    const ZMetaObject *mo = root->metaObject();
    ASSERT_GE(mo->indexOfProperty("hasText"), 0);
    EXPECT_GE(mo->indexOfSignal("hasTextChanged"), 0);
    EXPECT_EQ(root->property("hasText"), ZVariant(false));
    int fired = 0;
    ZObject::connect(root, "hasTextChanged", nullptr, [&](ZVariant **) { ++fired; });
    zmlSetProperty(root, "text", ZString("abc"));
    EXPECT_EQ(root->property("hasText"), ZVariant(true));
    EXPECT_EQ(fired, 1);
    warnings.clear();
    EXPECT_FALSE(zmlSetProperty(root, "hasText", false));
    EXPECT_TRUE(warned("Cannot assign to read-only property \"hasText\""));
    EXPECT_EQ(root->property("hasText"), ZVariant(true));
    EXPECT_EQ(root->property("ratio"), ZVariant(0.5));
    EXPECT_EQ(root->property("tint").toColor().rgba(), 0xFFFF0000u);
    EXPECT_TRUE(root->property("other").isNull());
    EXPECT_FALSE(zmlSetProperty(root, "tint", 5));
}

TEST_F(ZmlBindings, GroupsAttachedObjectsAndInterceptors)
{
    TStyle::created = 0;
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    border.width: 3
    border.color: "red"
    font.pixelSize: width / 10
    font.bold: true
    Style.elevation: 8
    Style.roundedScale: Style.FullScale
    height: Style.elevation * 2
    width: 200
    opacity: width / 400
    Behavior on opacity { }
    Item { id: kid; width: root.Style.elevation + Style.elevation }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    auto *border = root->property("border").toObject();
    EXPECT_EQ(num(border->property("width")), 3);
    EXPECT_EQ(border->property("color").toColor().rgba(), 0xFFFF0000u);
    ZFont f = root->property("font").toFont();
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(TStyle::created, 2) << "one attached object per carrier, created on first use";
    ZObject *style = zmlAttachedObject(root, "Style", false);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->attachee(), root) << "owned by its carrier";
    EXPECT_EQ(style->property("roundedScale"), ZVariant(255));
    EXPECT_EQ(num(root->property("height")), 16);
    ZObject *kid = id(root, "kid");
    EXPECT_EQ(num(kid->property("width")), 8);
    zmlSetProperty(style, "elevation", 2);
    EXPECT_EQ(num(root->property("height")), 4);
    EXPECT_EQ(num(kid->property("width")), 2);
    // The interceptor sees the engine's writes of opacity.
    TBehavior *behavior = nullptr;
    for (ZObject *c : root->children())
        if (auto *b = zobject_cast<TBehavior>(c))
            behavior = b;
    ASSERT_TRUE(behavior);
    zmlSetProperty(root, "width", 100);
    ASSERT_EQ(behavior->intercepted.size(), 2u);
    EXPECT_EQ(num(behavior->intercepted[1]), 0.25);
    EXPECT_EQ(num(root->property("opacity")), 0.25);
    EXPECT_EQ(root->property("font").toFont().pixelSize(), 10);
}

TEST_F(ZmlBindings, HandlersAndSignalArguments)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    onClicked: count = count + 1
    onCommit: { text = "row " + row; bump() }
    onWidthChanged: x = width * 2
}
)");
    ASSERT_TRUE(root) << allWarnings();
    const ZMetaObject *mo = root->metaObject();
    mo->method(mo->indexOfSignal("clicked")).invoke(root, nullptr, {});
    mo->method(mo->indexOfSignal("clicked")).invoke(root, nullptr, {});
    EXPECT_EQ(root->property("count"), ZVariant(2));
    mo->method(mo->indexOfSignal("commit")).invoke(root, nullptr, {ZVariant(4)});
    EXPECT_EQ(root->property("text"), ZVariant(ZString("row 4")));
    EXPECT_EQ(root->property("count"), ZVariant(3));
    zmlSetProperty(root, "width", 21);
    EXPECT_EQ(num(root->property("x")), 42);
}

TEST_F(ZmlBindings, CreationErrors)
{
    struct Case {
        const char *src;
        const char *message;
    } cases[] = {
        {"import Test.Items\nItem { nosuch: 1 }", "Test.zml:2:8: Cannot assign to non-existent property \"nosuch\""},
        {"import Test.Items\nItem { Nope.x: 1 }", "Test.zml:2:8: Nope is not a type"},
        {"import Test.Items\nItem { Rectangle.radius: 1 }", "Test.zml:2:8: Rectangle has no attached properties"},
        {"import Test.Items\nItem { constantValue: 1 }", "Test.zml:2:8: Cannot assign to read-only property \"constantValue\""},
        {"import Test.Items\nItem { onNothing: 1 }", "Cannot assign to non-existent signal handler \"onNothing\""},
        {"import Test.Items\nStyle { }", "Test.zml:2:1: Style cannot be created"},
        {"import Test.Items\nItem { Buton { } }", "Test.zml:2:8: Buton is not a type (tried the directory"},
        {"import Test.Items\nItem { Behavior on width { } Status on x { } }", "Status is not a property value source or interceptor"},
        {"import Test.Items as T\nT.Item { T.Nope { } }", "T.Nope is not a type (tried import Test.Items as T)"},
        {"import No.Such.Module\nItem { }", "module \"No.Such.Module\" is not installed"},
        {"import Test.Items\nBehavior { Item { } Item { } }", "Cannot assign multiple objects to the default property \"animation\""},
        {"import Test.Items\nItem { color: 5 }", "Test.zml:2:15: Unable to assign double to ZColor property \"color\""},
    };
    for (const Case &c : cases) {
        warnings.clear();
        ZObject *o = create(c.src);
        if (o && std::string(c.message).find("Unable to assign") == std::string::npos)
            ADD_FAILURE() << "created: " << c.src;
        EXPECT_TRUE(warned(c.message)) << c.src << "\n" << allWarnings();
        engine->clearComponentCache();
    }
}

TEST_F(ZmlBindings, ObjectsMayOutliveTheEngine)
{
    write("Keep.zml", "import Test.Items\nItem { id: root; Item { id: a; width: 1 } height: a.width + 1; onClicked: count = 5\n"
                      "    data: Rectangle { } }\n");
    ZObject *root = engine->loadComponent(path("Keep.zml"))->create();
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(root->property("data").toList().size(), 2u)
        << "one object given to a list property, then the default-property child appended";
    ZObject *a = id(root, "a");
    engine.reset();
    ASSERT_TRUE(a);
    zmlSetProperty(a, "width", 5);  // the binding no longer runs, and nothing breaks
    EXPECT_EQ(num(root->property("height")), 2);
    const ZMetaObject *mo = root->metaObject();
    mo->method(mo->indexOfSignal("clicked")).invoke(root, nullptr, {});
    EXPECT_EQ(root->property("count"), ZVariant(0));
    delete root;
}

// The bindings of one creation are kept together: one that outlives the others (its
// object taken out of the tree) keeps working, for the first creation and for those
// after it, which make room for what the first made.
TEST_F(ZmlBindings, BindingsOutliveTheOthersOfTheirCreation)
{
    write("Kept.zml", "import Test.Items\nItem { id: root; property int base: 1; width: base * 2\n"
                      "    Item { id: kept; property int n: 3; width: n + 1; height: width * 2 }\n"
                      "    Item { height: root.width; width: root.base } }\n");
    ZZmlComponent *component = engine->loadComponent(path("Kept.zml"));
    std::vector<ZObject *> kept;
    for (int i = 0; i < 3; ++i) {
        ZObject *root = component->create();
        ASSERT_TRUE(root) << allWarnings();
        EXPECT_EQ(num(root->property("width")), 2);
        ZObject *k = id(root, "kept");
        ASSERT_TRUE(k);
        EXPECT_EQ(num(k->property("height")), 8);
        k->setParent(nullptr);
        kept.push_back(k);
        delete root;
    }
    for (ZObject *k : kept) {
        zmlSetProperty(k, "n", 10);
        EXPECT_EQ(num(k->property("width")), 11);
        EXPECT_EQ(num(k->property("height")), 22);
        zmlSetProperty(k, "width", 5);  // ends one binding of the two left
        EXPECT_FALSE(zmlHasBinding(k, "width"));
        EXPECT_EQ(num(k->property("height")), 10);
    }
    for (ZObject *k : kept)
        delete k;
}

// Reading a property and asking for its binding by name, for a single name and a path.
TEST_F(ZmlBindings, PropertiesAndBindingsByNameAndPath)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    property int base: 3
    width: base * 2
    height: 7
    border.width: base + 1
    Style.elevation: base
}
)");
    ASSERT_TRUE(root) << allWarnings();
    const struct {
        const char *name;
        ZVariant value;
        bool bound;
    } cases[] = {
        {"width", ZVariant(6.0), true},          {"height", ZVariant(7.0), false},
        {"base", ZVariant(3), false},            {"border.width", ZVariant(4.0), true},
        {"Style.elevation", ZVariant(3), true},  {"missing", ZVariant(), false},
        {"missing.width", ZVariant(), false},    {"", ZVariant(), false},
    };
    for (const auto &c : cases) {
        const ZVariant v = zmlProperty(root, c.name);
        EXPECT_EQ(v.isValid(), c.value.isValid()) << c.name;
        if (c.value.isValid()) {
            EXPECT_EQ(v.toDouble(), c.value.toDouble()) << c.name;
        }
        EXPECT_EQ(zmlHasBinding(root, c.name), c.bound) << c.name;
    }
}

TEST_F(ZmlBindings, LongChainsAreCutOffNotOverflowed)
{
    std::string src = "import Test.Items\nItem {\n    Item { id: a0; width: 1 }\n";
    for (int i = 1; i < 600; ++i)
        src += "    Item { id: a" + std::to_string(i) + "; width: a" + std::to_string(i - 1) + ".width + 1 }\n";
    src += "}\n";
    ZObject *root = create(src);
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(num(id(root, "a599")->property("width")), 600);
    zmlSetProperty(id(root, "a0"), "width", 2);
    EXPECT_TRUE(warned("Binding chain too deep")) << "no stack overflow";
    EXPECT_TRUE(warned("Binding chain too deep at property \"width\"")) << allWarnings();
    EXPECT_EQ(num(id(root, "a300")->property("width")), 302);
}

TEST_F(ZmlBindings, CustomAssignmentsAndTakenBindings)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    width: 10
    Item { id: line; opacity: 0.5; height: root.width + 1 }
    property var changes: Changes { target: line; opacity: root.width / 100; height: 3 }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *changes = root->property("changes").toObject();
    ZObject *line = id(root, "line");
    ASSERT_EQ(changes->property("target").toObject(), line) << "its own properties are set as usual";
    std::vector<ZZmlScriptValue> kept = zmlCustomAssignments(changes);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].path(), "opacity");
    EXPECT_FALSE(kept[0].isLiteral());
    EXPECT_TRUE(kept[1].isLiteral());
    EXPECT_EQ(num(kept[0].evaluate()), 0.1);
    EXPECT_NE(kept[0].location().find("Test.zml:7:"), std::string::npos) << kept[0].location();
    // A state applies them: the height binding is taken off, the opacity bound.
    const int heightIndex = line->metaObject()->indexOfProperty("height");
    const int opacityIndex = line->metaObject()->indexOfProperty("opacity");
    ZZmlBindingHandle saved = zmlTakeBinding(line, heightIndex);
    ASSERT_TRUE(saved.isValid());
    ZZmlProperty(line, heightIndex).write(kept[1].evaluate());
    ASSERT_TRUE(kept[0].bindTo(line, opacityIndex));
    EXPECT_EQ(num(line->property("opacity")), 0.1);
    zmlSetProperty(root, "width", 50);
    EXPECT_EQ(num(line->property("opacity")), 0.5) << "bound as the document would";
    EXPECT_EQ(num(line->property("height")), 3) << "the taken binding does not run";
    EXPECT_TRUE(zmlRestoreBinding(saved));
    EXPECT_EQ(num(line->property("height")), 51);
    zmlSetProperty(root, "width", 60);
    EXPECT_EQ(num(line->property("height")), 61);
    EXPECT_FALSE(zmlTakeBinding(line, line->metaObject()->indexOfProperty("x")).isValid());
}

TEST_F(ZmlBindings, CompletionAndDestructionHandlers)
{
    write("Life.zml", R"(
import Test.Items
Item {
    id: root
    property var log: []
    Component.onCompleted: log = ["root"]
    Item { id: kid; Component.onCompleted: console.log("kid completed " + root.width) }
    Component.onDestruction: console.log("root destroyed " + log.length)
}
)");
    ZObject *root = engine->loadComponent(path("Life.zml"))->create();
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_TRUE(warned("kid completed 0")) << allWarnings();
    EXPECT_EQ(root->property("log").toList().size(), 1u);
    warnings.clear();
    delete root;
    EXPECT_TRUE(warned("root destroyed 1")) << allWarnings();
}

// A binding's dependency records run among the handlers of a signal in the order
// both were made; a binding may be replaced inside its own update; repeated reads
// make one record; records of a destroyed object leave nothing behind.
TEST_F(ZmlBindings, DependencyRecordsOrderRemovalAndTeardown)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property int source: 1
    property int seenByHandler: -1
    onSourceChanged: seenByHandler = mirror.width
    Item { id: mirror; width: root.source * 10 }
    Item {
        id: replaced
        width: root.source + 100
        onWidthChanged: { if (width > 102) width = 7 }
    }
    Item {
        id: early
        width: root.source + 200
        onWidthChanged: width = 1
    }
    Item { id: dep; width: root.source + root.source * root.source }
    Item { id: i0; width: 1 }
    Item { id: i1; width: 2 }
    Item { id: i2; width: 3 }
    Item { id: i3; width: 4 }
    Item { id: i4; width: 5 }
    Item { id: i5; width: 6 }
    Item { id: i6; width: 7 }
    Item { id: i7; width: 8 }
    Item { id: i8; width: 9 }
    Item { id: i9; width: 10 }
    Item {
        id: sum
        width: i0.width + i1.width + i2.width + i3.width + i4.width + i5.width + i6.width + i7.width
               + i8.width + i9.width + i0.width + i9.width + i5.width
        height: i0.height + i1.height + i2.height + i3.height + i4.height + i5.height + i6.height + i7.height
                + i8.height + i9.height + i0.x + i1.x + i2.x + i3.x + i4.x + i5.x + i6.x + i7.x + i8.x + i9.x
    }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *mirror = id(root, "mirror"), *replaced = id(root, "replaced"), *early = id(root, "early");
    const int sourceChanged = root->metaObject()->indexOfSignal("sourceChanged");
    // The handler, connected when the object was made, runs before the binding that
    // first read `source` afterwards: it still sees the old value.
    zmlSetProperty(root, "source", 2);
    EXPECT_EQ(root->property("seenByHandler"), ZVariant(10));
    EXPECT_EQ(num(mirror->property("width")), 20);
    EXPECT_EQ(num(replaced->property("width")), 102);
    EXPECT_TRUE(zmlHasBinding(replaced, "width"));

    // Replaced inside its own first evaluation and inside a later update.
    EXPECT_EQ(num(early->property("width")), 1);
    EXPECT_FALSE(zmlHasBinding(early, "width"));
    zmlSetProperty(root, "source", 3);
    EXPECT_EQ(num(replaced->property("width")), 7);
    EXPECT_FALSE(zmlHasBinding(replaced, "width"));
    zmlSetProperty(root, "source", 4);
    EXPECT_EQ(num(replaced->property("width")), 7);
    EXPECT_EQ(num(early->property("width")), 1);

    // One record per value read, however often it is read; more reads than a small
    // table holds are told apart too.
    ZObject *dep = id(root, "dep");
    EXPECT_EQ(num(dep->property("width")), 20);
    const int before = root->receivers(sourceChanged);
    ZObject *sum = id(root, "sum");
    EXPECT_EQ(num(sum->property("width")), 55 + 1 + 10 + 6);
    const int widthChanged = sum->metaObject()->indexOfSignal("widthChanged");
    for (const char *name : {"i0", "i5", "i9", "i3"})
        EXPECT_EQ(id(root, name)->receivers(widthChanged), 1) << name;
    zmlSetProperty(id(root, "i5"), "width", 16);
    EXPECT_EQ(num(sum->property("width")), 55 + 1 + 10 + 16 + 10);
    zmlSetProperty(id(root, "i8"), "x", 3);
    EXPECT_EQ(num(sum->property("height")), 3);

    // A destroyed target ends its records; the senders emit on without it.
    delete dep;
    EXPECT_EQ(root->receivers(sourceChanged), before - 1);
    zmlSetProperty(root, "source", 5);
    EXPECT_EQ(num(mirror->property("width")), 50);
    // A destroyed sender unlinks the records on it: the binding fails on the next
    // run (the id is gone), keeps its value and emits into nothing stale.
    delete id(root, "i5");
    warnings.clear();
    zmlSetProperty(id(root, "i0"), "width", 2);
    EXPECT_TRUE(warned("ReferenceError: i5 is not defined")) << allWarnings();
    EXPECT_EQ(num(sum->property("width")), 55 + 1 + 10 + 16 + 10);
}

// A binding that hears a change signal while the property behind it still holds
// what its last run (one caused by a change signal) read does not run again. Values
// it cannot keep run it as before: a text, a list, and an object, whose contents may
// have changed under the same identity; so does a signal that announces two
// properties the binding read. Each binding logs its runs.
TEST_F(ZmlBindings, AnnouncementsOfUnchangedValuesRunNothing)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    Item { id: a; width: 10; text: "t"; color: "#ff0000"; data: [1, 2]; child: Item { id: c; width: 3 } }
    Item { id: onWidth; width: { console.log("run: width"); return a.width * 2 } }
    Item { id: onText; text: { console.log("run: text"); return a.text + "!" } }
    Item { id: onColor; color: { console.log("run: color"); return a.color } }
    Item { id: onData; count: { console.log("run: data"); return a.data.length } }
    Item { id: onChild; width: { console.log("run: child"); return a.child.scaled(2) } }
    Item { id: onSpan; width: { console.log("run: span"); return a.span } }
    Item { id: onBoth; width: { console.log("run: both"); return a.width + a.span } }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    auto *a = static_cast<TItem *>(id(root, "a"));
    auto *c = static_cast<TItem *>(id(root, "c"));
    const auto runs = [this](const std::string &what) {
        return static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [&](const std::string &w) {
            return w.find("run: " + what) != std::string::npos;
        }));
    };
    // What a first evaluation read is not kept: the first announcement runs them all.
    for (int p : {TItem::Width, TItem::Text, TItem::Color, TItem::Data, TItem::Child})
        ZMetaObject::activate(a, &TItem::staticMetaObject, p);
    for (const char *binding : {"width", "text", "color", "data", "child", "span", "both"})
        EXPECT_EQ(runs(binding), 2) << binding;
    // {what the binding logs, the property announced, a value given without a signal
    // first (or none) and the object and property it is given to; whether the binding
    // runs; the property of the binding's object read afterwards and its value}
    struct Case {
        const char *binding;
        int announced;
        ZVariant silently;
        TItem *given;
        int givenTo;
        bool runs;
        const char *object;
        const char *property;
        ZVariant expected;
    };
    const Case cases[] = {
        {"width", TItem::Width, ZVariant(), a, 0, false, "onWidth", "width", ZVariant(20.0)},
        {"text", TItem::Text, ZVariant(), a, 0, true, "onText", "text", ZVariant(ZString("t!"))},
        {"color", TItem::Color, ZVariant(), a, 0, false, "onColor", "color", ZVariant(ZColor::fromRgba(0xFFFF0000))},
        {"data", TItem::Data, ZVariant(), a, 0, true, "onData", "count", ZVariant(2)},
        {"span", TItem::Width, ZVariant(), a, 0, false, "onSpan", "width", ZVariant(0.0)},
        {"width", TItem::Width, ZVariant(15.0), a, TItem::Width, true, "onWidth", "width", ZVariant(30.0)},
        // The same child with a new width, read through a call that records nothing.
        {"child", TItem::Child, ZVariant(4.0), c, TItem::Width, true, "onChild", "width", ZVariant(8.0)},
        // Width as it was, the span changed: the shared signal runs what read both.
        {"both", TItem::Width, ZVariant(5.0), a, TItem::Span, true, "onBoth", "width", ZVariant(20.0)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.binding) + " announced by signal " + std::to_string(k.announced));
        if (k.silently.isValid())
            k.given->vals[static_cast<std::size_t>(k.givenTo)] = k.silently;
        const int before = runs(k.binding);
        ZMetaObject::activate(a, &TItem::staticMetaObject, k.announced);
        EXPECT_EQ(runs(k.binding), before + (k.runs ? 1 : 0));
        EXPECT_EQ(id(root, k.object)->property(k.property), k.expected);
    }
    // A change made through the property runs its binding as ever.
    const int before = runs("text");
    zmlSetProperty(a, "text", ZString("u"));
    EXPECT_EQ(runs("text"), before + 1);
    EXPECT_EQ(id(root, "onText")->property("text"), ZVariant(ZString("u!")));
}

// A binding whose reads follow `mode`: each run's records are those of what it read,
// whether it read what its last run read, a part of it, more, the same in another
// order, some of it again, or other things. A change of what it read runs it; a
// change of anything else does not; an announcement of what it read, unchanged,
// does not either (its last run was caused by a change signal). The same for a
// second instance of the document, whose binding keeps its records beside it while
// they are as many as the first instance's first run made, and elsewhere when not.
TEST_F(ZmlBindings, RunsReadingOtherThanTheirLastKeepRecordsOfWhatTheyRead)
{
    std::string declared;  // i0 to i8, of widths 1 to 9
    for (int i = 0; i < 9; ++i)
        declared += "    Item { id: i" + std::to_string(i) + "; width: " + std::to_string(i + 1) + " }\n";
    for (int instance = 0; instance < 2; ++instance) {
        SCOPED_TRACE("instance " + std::to_string(instance));
        ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    property int mode: 0
)" + declared + R"(
    Item {
        id: t
        width: {
            console.log("run: t")
            const m = root.mode
            if (m == 0) return i0.width + i1.width
            if (m == 1) return i0.width
            if (m == 2) return i0.width + i1.width + i2.width
            if (m == 3) return i1.width + i0.width
            if (m == 4) return i0.width + i0.width + i1.width + i0.width
            if (m == 5) return i2.width
            return i0.width + i1.width + i2.width + i3.width + i4.width + i5.width + i6.width
                   + i7.width + i8.width + i1.width + i8.width
        }
    }
}
)");
        ASSERT_TRUE(root) << allWarnings();
        const auto runs = [this] {
            return static_cast<int>(std::count_if(warnings.begin(), warnings.end(), [](const std::string &w) {
                return w.find("run: t") != std::string::npos;
            }));
        };
        ZObject *t = id(root, "t");
        std::vector<TItem *> items;
        for (int i = 0; i < 9; ++i)
            items.push_back(static_cast<TItem *>(id(root, "i" + std::to_string(i))));
        // {mode; how many times each item is read}
        struct Case {
            int mode;
            std::vector<int> reads;
        };
        const Case cases[] = {
            {1, {1}},                            // fewer than the last run
            {2, {1, 1, 1}},                      // more
            {3, {1, 1}},                         // the same in another order
            {0, {1, 1}},                         // and back
            {4, {3, 1}},                         // one read again after following the records
            {5, {0, 0, 1}},                      // other reads only
            {6, {1, 2, 1, 1, 1, 1, 1, 1, 2}},    // many, some again past the first few
            {4, {3, 1}},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE("mode " + std::to_string(k.mode));
            const auto expected = [&] {
                double sum = 0;
                for (std::size_t i = 0; i < k.reads.size(); ++i)
                    sum += k.reads[i] * num(items[i]->property("width"));
                return sum;
            };
            int before = runs();
            zmlSetProperty(root, "mode", k.mode);
            EXPECT_EQ(runs(), before + 1);
            EXPECT_EQ(num(t->property("width")), expected());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const bool read = i < k.reads.size() && k.reads[i] > 0;
                SCOPED_TRACE("i" + std::to_string(i));
                before = runs();
                zmlSetProperty(items[i], "width", num(items[i]->property("width")) + 1);
                EXPECT_EQ(runs(), before + (read ? 1 : 0));
                EXPECT_EQ(num(t->property("width")), expected());
            }
            before = runs();
            for (TItem *item : items)
                ZMetaObject::activate(item, &TItem::staticMetaObject, TItem::Width);
            EXPECT_EQ(runs(), before);
        }
    }
}

// A binding whose own run lets go of it (what its write announces takes the binding
// off and drops it, or destroys the object it writes) ends when the run returns: the
// run finishes, the binding's records are gone and nothing runs it again. A second
// binding reading the same value runs on as ever.
TEST_F(ZmlBindings, ABindingLetGoOfDuringItsOwnRunEndsWhenTheRunReturns)
{
    enum Action { TakeAndDrop, DestroyTarget };
    for (Action action : {TakeAndDrop, DestroyTarget}) {
        SCOPED_TRACE(action == TakeAndDrop ? "taken and dropped" : "target destroyed");
        ZObject *root = create(R"(
import Test.Items
Item {
    Item { id: a; width: 1 }
    Item { id: t; width: a.width * 2 }
    Item { id: other; width: a.width + 1 }
}
)");
        ASSERT_TRUE(root) << allWarnings();
        ZObject *a = id(root, "a");
        ZObject *other = id(root, "other");
        ZPointer<ZObject> t = id(root, "t");
        const int widthChanged = a->metaObject()->indexOfSignal("widthChanged");
        const int widthIndex = t->metaObject()->indexOfProperty("width");
        ASSERT_EQ(a->receivers(widthChanged), 2);
        int heard = 0;
        ZObject::connect(t.data(), widthChanged, nullptr, [&](ZVariant **) {
            ++heard;
            if (action == TakeAndDrop)
                EXPECT_TRUE(zmlTakeBinding(t.data(), widthIndex).isValid());
            else
                delete t.data();
        });
        zmlSetProperty(a, "width", 5);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(t.isNull(), action == DestroyTarget);
        if (t) {
            EXPECT_EQ(num(t->property("width")), 10);
        }
        EXPECT_EQ(a->receivers(widthChanged), 1);
        EXPECT_EQ(num(other->property("width")), 6);
        zmlSetProperty(a, "width", 7);
        EXPECT_EQ(heard, 1) << "the binding does not run again";
        EXPECT_EQ(num(other->property("width")), 8);
        EXPECT_TRUE(warnings.empty()) << allWarnings();
    }
}

// One declaration's bindings write objects of several meta-objects (a document made
// directly and as the base of another that adds properties): each write reaches the
// property of its own object, whichever object the last write went to.
TEST_F(ZmlBindings, ADeclarationsWritesFollowEachObjectsClass)
{
    write("Base.zml", "import Test.Items\nItem { property int k: 1; width: k * 10 }\n");
    write("Derived.zml", "import Test.Items\nBase { property int extra: 2; property int more: extra }\n");
    ZObject *root = create(R"(
import Test.Items
Item {
    Base { id: b }
    Derived { id: d }
    Base { id: c }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *objects[] = {id(root, "b"), id(root, "d"), id(root, "c")};
    for (ZObject *o : objects)
        EXPECT_EQ(num(o->property("width")), 10);
    int k = 1;
    for (int round = 0; round < 3; ++round)
        for (int which : {1, 0, 1, 2, 0, 2}) {
            zmlSetProperty(objects[which], "k", ++k);
            EXPECT_EQ(num(objects[which]->property("width")), k * 10) << "object " << which << " at k " << k;
        }
    EXPECT_EQ(num(objects[1]->property("more")), 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A binding's later runs write as its first run does: a value of the property's
// type, one converted to it, an enumerator's name, and one refused with a warning
// (the property then keeps the value it had).
TEST_F(ZmlBindings, LaterRunsWriteAsTheFirstRunDoes)
{
    const std::vector<std::string> values = {"5", "\"7\"", "2.9", "\"many\"", "true", "\"red\"", "null", "\"Large\""};
    std::string list;
    for (const std::string &v : values)
        list += (list.empty() ? "" : ", ") + v;
    // The warnings without the document's name, which differs.
    auto placed = [this] {
        std::vector<std::string> out;
        for (const std::string &w : warnings)
            out.push_back(w.substr(w.find(':')));
        return out;
    };
    int documents = 0;
    for (const char *prop : {"count", "mode", "text", "color", "model", "width", "enabled"}) {
        // The same text, only the first step differs: the warnings name the same place.
        auto create = [&](std::size_t step) {
            return ZmlTest::create("import Test.Items\nItem {\n    property int step: " + std::to_string(step) + "\n    " +
                                       prop + ": [" + list + "][step]\n}\n",
                                   "Steps" + std::to_string(++documents) + ".zml");
        };
        warnings.clear();
        ZObject *rerun = create(0);
        ASSERT_TRUE(rerun) << allWarnings();
        for (std::size_t step = 1; step < values.size(); ++step) {
            warnings.clear();
            ZObject *first = create(step);
            ASSERT_TRUE(first) << allWarnings();
            const std::vector<std::string> firstWarnings = placed();
            const ZVariant before = rerun->property(prop);
            warnings.clear();
            zmlSetProperty(rerun, "step", static_cast<int>(step));
            const std::string what = std::string(prop) + ": " + values[step];
            EXPECT_EQ(placed(), firstWarnings) << what;
            EXPECT_EQ(rerun->property(prop), firstWarnings.empty() ? first->property(prop) : before) << what;
        }
    }
}
