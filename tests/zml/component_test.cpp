// Components, delegates, required properties, ids per context, document types with
// layered assignments, module definition files in a directory and in a resource
// bundle, and precompiled units handed in by a unit-cache hook.
#include "zmltest.h"

#include <zmlparser.h>
#include <zmlunit.h>

#include <rccbundle.h>
#include <zresource.h>

#include <chrono>

// Drives the engine end to end: a test hands it document text, directly, as files on disk or
// through a resource bundle, creates objects and compares property values, identities and
// warnings. Many tests then change a property and read again, so that live bindings are told apart
// from values computed once. Warnings accumulate, so `warnings.clear()` goes before a step whose
// messages matter. The tests with precompiled units follow a fixed order: fill the record,
// register the hook, load, unregister. The hook is a plain function pointer that cannot capture,
// so its records and tables have static storage.
class ZmlComponents : public ZmlTest {};

// Covers four ways to get a component from a document: an object given to a Component property, an
// explicit `Component`, an object given to `delegate`, and an inline `component` type. The root's
// width goes from 50 to 60 midway, so the values expected after that point are computed from 60.
TEST_F(ZmlComponents, ComponentsCreateInTheirContext)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    id: root
    width: 50
    property Component plain: Item { width: root.width + 1 }
    property Component explicit: Component { id: comp; Item { width: index * 10; required property int index } }
    delegate: Rectangle { radius: root.width / 10 }
    component Fancy: Rectangle { radius: 4; width: root.width }
    Fancy { id: fancy }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    // `static_cast` keeps a null pointer null, so the ASSERT below catches a missing component
    // before it is dereferenced. The cast itself does not check the object's type.
    auto *plain = static_cast<ZZmlComponent *>(root->property("plain").toObject());
    ASSERT_TRUE(plain);
    ZObject *p = plain->create(root);
    ASSERT_TRUE(p);
    EXPECT_EQ(num(p->property("width")), 51) << "`root` resolves in the creation context";
    // Shows that the created object holds a live binding, not a copy: `root.width + 1` goes from
    // 51 to 61 without the object being created again.
    zmlSetProperty(root, "width", 60);
    EXPECT_EQ(num(p->property("width")), 61);

    auto *explicitComp = static_cast<ZZmlComponent *>(root->property("explicit").toObject());
    ASSERT_TRUE(explicitComp);
    EXPECT_EQ(eval(root, "comp").toObject(), explicitComp) << "an explicit Component has its id";
    warnings.clear();
    // `index` is required and nothing supplies it, so creation gives null and a warning instead of
    // an object with a default index.
    EXPECT_FALSE(explicitComp->create(root));
    EXPECT_TRUE(warned("Required property index was not initialized")) << allWarnings();
    // The initial value has to arrive before `width: index * 10` first runs: 3 * 10 = 30. If it
    // were set only after creation, the check for missing required properties would already have
    // failed.
    ZObject *withIndex = explicitComp->create(root, {{"index", ZVariant(3)}});
    ASSERT_TRUE(withIndex);
    EXPECT_EQ(num(withIndex->property("width")), 30) << "required properties come before the first evaluation";

    auto *delegate = static_cast<ZZmlComponent *>(root->property("delegate").toObject());
    ASSERT_TRUE(delegate) << "an object given to a Component property becomes a component";
    ZObject *d = delegate->create(root);
    ASSERT_TRUE(d);
    // The delegate is instantiated after the root was widened, so its binding gives 60 / 10 = 6,
    // where the original width would have given 5.
    EXPECT_EQ(num(d->property("radius")), 6);

    ZObject *fancy = id(root, "fancy");
    ASSERT_TRUE(fancy);
    EXPECT_EQ(num(fancy->property("radius")), 4);
    // `fancy` was made together with the root at width 50. It reads 60 here because its `width:
    // root.width` followed the earlier change, while `radius` is a constant of the inline type.
    EXPECT_EQ(num(fancy->property("width")), 60);
}

// The cell's text mixes two sources: `row` comes from the context object supplied at creation, and
// `control` is an id of the document that declares the component. Both have to resolve although
// the component is bound.
TEST_F(ZmlComponents, ContextObjectsAndBoundComponents)
{
    ZObject *root = create(R"(
pragma ComponentBehavior: Bound
import Test.Items
Item {
    id: control
    property Component cell: Item { text: "r" + row + " " + control.width }
}
)");
    ASSERT_TRUE(root) << allWarnings();
    auto *cell = static_cast<ZZmlComponent *>(root->property("cell").toObject());
    EXPECT_TRUE(cell->isBound());
    // A view hands `row` through a context object.
    ZObject *rowHolder = create("import Test.Items\nItem { property int row: 7 }", "Row.zml");
    // The new context has the component's creation context as its parent, which keeps `control`
    // reachable. A context without that parent would offer `row` alone.
    auto ctx = std::make_shared<ZZmlContext>(cell->creationContext());
    ctx->setContextObject(rowHolder);
    ZObject *c = cell->createWithContext(ctx, root);
    ASSERT_TRUE(c) << allWarnings();
    // `control` sets no width, so it contributes 0 and the text is "r7 0".
    EXPECT_EQ(c->property("text"), ZVariant(ZString("r7 0")));
    // The context object is read through a binding, so changing its property updates an instance
    // that already exists, without touching the context.
    zmlSetProperty(rowHolder, "row", 8);
    EXPECT_EQ(c->property("text"), ZVariant(ZString("r8 0")));
}

// Two instances of one document type are compared: b1 leaves the document's assignments alone, b2
// overrides some of them. The id `control` appears in both documents on purpose, so that a lookup
// in the wrong context gives the wrong object.
TEST_F(ZmlComponents, DocumentTypesLayerTheirAssignments)
{
    write("Button.zml", R"(
import Test.Items
Item {
    id: control
    readonly property bool hasText: text.length > 0
    width: height * 2
    count: 7
    Style.elevation: enabled ? 2 : 8
    Rectangle { id: inner; width: control.width }
}
)");
    ZObject *root = create(R"(
import Test.Items
Item {
    id: control
    Button { id: b1; height: 5 }
    Button { id: b2; height: 5; width: 1; count: 3; text: "x"; Style.elevation: 4 }
}
)",
                           "Main.zml");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *b1 = id(root, "b1"), *b2 = id(root, "b2");
    ASSERT_TRUE(b1 && b2);
    // b1 sets only `height`, so the document's `height * 2` gives 5 * 2 = 10.
    EXPECT_EQ(num(b1->property("width")), 10) << "the document's binding";
    EXPECT_EQ(num(b2->property("width")), 1) << "the instance's value replaces it";
    EXPECT_EQ(b2->property("count"), ZVariant(3));
    EXPECT_EQ(b1->property("count"), ZVariant(7));
    EXPECT_EQ(zmlProperty(b2, "Style.elevation"), ZVariant(4));
    // Were the document's `height * 2` still active beneath the instance's value, this write would
    // turn b2's width into 200. It has to stay 1, which proves the binding was replaced and not
    // merely overwritten once.
    zmlSetProperty(b2, "height", 100);
    EXPECT_EQ(num(b2->property("width")), 1);
    EXPECT_EQ(b2->property("hasText"), ZVariant(true));
    EXPECT_EQ(id(root, "control"), root) << "ids live in each document's own context";
    // The Rectangle is the button's first child in `data`. Its `control` means the button, whose
    // width is 10. If it meant the outer Item of the same id, the width would come from an object
    // that sets none.
    ZObject *inner = b1->property("data").toList().at(0).toObject();
    ASSERT_TRUE(inner);
    EXPECT_EQ(num(inner->property("width")), 10) << "the document's bindings see its own ids";
    EXPECT_EQ(eval(b1, "control").toObject(), root) << "outside, names resolve where the object was declared";
    EXPECT_EQ(eval(root, "b1 as Button").toObject(), b1);
    // `control` here is the outer Item, which is not a Button, so the `as` cast gives null and not
    // an error.
    EXPECT_TRUE(eval(root, "control as Button").isNull());
    EXPECT_TRUE(zmlDeclarationLocation(b1).find("Main.zml:5:5") == 0) << zmlDeclarationLocation(b1);
}

// One module directory serves for version choice, the fallback import, documents beside each other
// and the error text for an unknown type. An unreadable line in the definition file gives a
// warning but does not stop the module from loading.
TEST_F(ZmlComponents, ModulesFromADirectory)
{
    write("imports/My/Controls/zmldir", R"(
module My.Controls
plugin mycontrolsplugin
classname MyControlsPlugin
typeinfo plugins.zmltypes
depends Test.Items auto
import Test.Items auto
# two versions of one type
Button 1.0 Button1.zml
Button 2.0 Button.zml
bogus line here
)");
    write("imports/My/Controls/Button1.zml", "import Test.Items\nItem { width: 1 }\n");
    // `ScrollBar` is not listed in the zmldir, so it can only be found as a neighbour of
    // Button.zml. In `property var bar: bar` the right-hand side has to mean the id, not the
    // property itself, for the radius 9 to be reached below.
    write("imports/My/Controls/Button.zml", "import Test.Items\nItem { width: 2; ScrollBar { id: bar } property var bar: bar }\n");
    write("imports/My/Controls/ScrollBar.zml", "import Test.Items\nRectangle { radius: 9 }\n");
    engine->addImportPath(path("imports"));
    // With no version in the import the highest declared Button is taken, 2.0, whose width is 2.
    // The import of 1.0 further down selects Button1.zml and gives 1.
    ZObject *latest = create("import My.Controls\nButton { }", "A.zml");
    ASSERT_TRUE(latest) << allWarnings();
    EXPECT_EQ(num(latest->property("width")), 2);
    EXPECT_TRUE(warned("zmldir:11: unknown line: bogus line here")) << allWarnings();
    ZObject *bar = latest->property("bar").toObject();
    ASSERT_TRUE(bar) << "a document finds the document beside it";
    EXPECT_EQ(num(bar->property("radius")), 9);
    ZObject *old = create("import My.Controls 1.0\nButton { }", "B.zml");
    ASSERT_TRUE(old) << allWarnings();
    EXPECT_EQ(num(old->property("width")), 1);
    ZObject *fallback = create("import My.Controls\nRectangle { radius: 3 }", "C.zml");
    ASSERT_TRUE(fallback) << "types the module does not declare come from its fallback import";
    warnings.clear();
    // The misspelt name has to fail with a message that lists the places tried, both the directory
    // and the import, so the two checks look at separate parts of it.
    EXPECT_FALSE(create("import My.Controls\nButon { }", "D.zml"));
    EXPECT_TRUE(warned("Buton is not a type (tried the directory")) << allWarnings();
    EXPECT_TRUE(warned("import My.Controls)")) << allWarnings();
}

namespace {
// The record keeps a bare pointer to these bytes, so the string must live as long as the record is
// in use, and `g_record.unit` has to be set again whenever the string is assigned.
std::string g_unitBytes;
// Only the first entry is filled in. The second stays zeroed with a null function, the same form
// as the single entry of the `none` tables in the later tests.
ZZmlPrivate::CompiledBindingEntry g_table[2];
ZZmlPrivate::PrecompiledUnitRecord g_record;
int g_calls = 0;

// Stands in for the script `height + 1` but returns a different number on purpose, so the result
// shows which of the two ran. It goes through property reads, an enumeration, an attached object,
// a method call and id lookup. With height 2 the sum is 20 + 255 + 4 + 0 = 279. A failed
// enumeration lookup would add -1 in place of 255, and a wrong id adds 1000.
void compiledWidth(ZZmlCompiledContext *ctx, void *result, void **)
{
    ++g_calls;
    // This read goes through the context and not straight to the object, which lets the engine
    // record `height` as a dependency. The test relies on that when it changes the height and
    // expects a second call.
    double h = ctx->readProperty(ctx->scopeObject(), "height").toDouble();
    bool ok = false;
    int full = ctx->enumValue("Style", "FullScale", &ok);
    ZObject *style = ctx->attachedObject(ctx->scopeObject(), "Style");
    int padding = ctx->callMethod(style, "padding", {ZVariant(true), ZVariant(false)}).toInt();  // 4
    bool self = ctx->idObject("hooked") == ctx->scopeObject() && ctx->lookup("hooked").toObject() == ctx->scopeObject();
    // `result` may be null. The reads above have been made by then and the call counted, and only
    // the store is left out.
    if (result)
        *static_cast<double *>(result) = h * 10 + (ok ? full : -1) + padding + (self ? 0 : 1000);
}

// Answers for exactly one document and returns null for every other URL, so the importing
// documents of the test get no unit from this hook.
const ZZmlPrivate::PrecompiledUnitRecord *lookup(const ZUrl &url)
{
    if (url.scheme() == "zrc" && url.path() == "/zu/zml/My/Res/Hooked.zml")
        return &g_record;
    return nullptr;
}
}  // namespace

// Takes Hooked.zml through several states in turn: unit and text agree, two engines share the
// unit, the text changes under the unit, and finally the unit changes under the text. The compiled
// function makes width 279 at height 2, while the text's own binding gives 3, so the width tells
// which source was used.
TEST_F(ZmlComponents, ModulesFromResourcesAndPrecompiledUnits)
{
    const std::string hooked =
        "import Test.Items\nItem {\n    id: hooked\n    height: 2\n    width: height + 1\n    x: width + 1\n"
        "    opacity: Math.max(x, 1)\n}\n";
    std::vector<zurcc::Entry> entries = {
        {"/zu/zml/My/Res/zmldir", "module My.Res\nimport Test.Items auto\nPanel 1.0 Panel.zml\nHooked 1.0 Hooked.zml\n"},
        {"/zu/zml/My/Res/Panel.zml", "import Test.Items\nRectangle { radius: 12 }\n"},
        {"/zu/zml/My/Res/Hooked.zml", hooked},
    };
    zurcc::Tables tables;
    std::string err;
    ASSERT_TRUE(zurcc::buildTables(entries, &tables, &err)) << err;
    // The same three pointers are passed again to unregister the bundle at the end, so `tables`
    // has to stay alive and unmodified until then.
    ASSERT_TRUE(zRegisterResourceData(3, tables.tree.data(), tables.names.data(), tables.data.data()));

    ZObject *panel = create("import My.Res\nPanel { }", "P.zml");
    ASSERT_TRUE(panel) << allWarnings();
    EXPECT_EQ(num(panel->property("radius")), 12);

    // The unit of Hooked.zml with a compiled function for `width` (script 1).
    zml::ParseError perr;
    // The unit is written from the very string that went into the bundle. The engine compares unit
    // and text, so even a trailing comment line would make them differ, as the later steps show.
    auto doc = zml::parseDocument(hooked, "Hooked.zml", &perr);
    ASSERT_TRUE(doc);
    g_unitBytes = zml::writeUnit(*doc);
    g_table[0].functionIndex = 1;
    g_table[0].returnType = ZMetaTypeId::Double;
    // Attaches the native function to one script of the unit. The bindings for `x` and `opacity`
    // have no entry, so they are evaluated from the unit's own tree.
    g_table[0].function = &compiledWidth;
    g_record.unit = g_unitBytes.data();
    g_record.bindings = g_table;
    ZZmlPrivate::UnitCacheHookRecord hook{0, &lookup};
    ASSERT_GE(ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook), 0);
    g_calls = 0;
    ZObject *h = create("import My.Res\nHooked { }", "H.zml");
    // Unregistering takes the lookup function, not the record used to register. It comes before
    // the ASSERT, because a failing ASSERT returns from the test and would leave the hook in place
    // for later ones.
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, &lookup);
    ASSERT_TRUE(h) << allWarnings();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(num(h->property("width")), 279) << "the compiled function ran";
    // `x` is `width + 1`, so 280 shows that an interpreted binding reads the value produced by the
    // compiled one.
    EXPECT_EQ(num(h->property("x")), 280) << "the other bindings run from the unit";
    zmlSetProperty(h, "height", 3);
    // At height 3 the function gives 30 + 255 + 4 = 289. The call count of 2 below shows that one
    // change leads to one evaluation.
    EXPECT_EQ(num(h->property("width")), 289) << "the compiled function's reads are dependencies";
    EXPECT_EQ(g_calls, 2);

    // The unit is decoded once and its tree shared by the engines, each keeping its
    // own resolution caches: an engine goes on after another one that ran the same
    // tree is gone.
    ASSERT_GE(ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook), 0);
    {
        auto first = std::make_unique<ZZmlEngine>();
        auto second = std::make_unique<ZZmlEngine>();
        std::unique_ptr<ZObject> a(first->loadComponent("zrc:/zu/zml/My/Res/Hooked.zml")->create());
        std::unique_ptr<ZObject> b(second->loadComponent("zrc:/zu/zml/My/Res/Hooked.zml")->create());
        ASSERT_TRUE(a && b) << allWarnings();
        EXPECT_EQ(num(a->property("opacity")), 280);
        // The object goes before its engine. Only then is the second engine exercised: height 4
        // gives 40 + 255 + 4 = 299, from which `x` becomes 300 and `Math.max(x, 1)` gives opacity
        // 300.
        a.reset();
        first.reset();
        zmlSetProperty(b.get(), "height", 4);
        EXPECT_EQ(num(b->property("width")), 299);
        EXPECT_EQ(num(b->property("opacity")), 300);
    }
    // A unit found to match its text is checked again when the resources change: a
    // bundle registered later gives the document another text.
    {
        // The hook still hands out the unit of the original text. The appended comment changes no
        // behaviour, so the mismatch can only come from comparing the text itself.
        std::vector<zurcc::Entry> changed = {{"/zu/zml/My/Res/Hooked.zml", hooked + "// changed\n"}};
        zurcc::Tables over;
        ASSERT_TRUE(zurcc::buildTables(changed, &over, &err)) << err;
        ASSERT_TRUE(zRegisterResourceData(3, over.tree.data(), over.names.data(), over.data.data()));
        warnings.clear();
        auto later = std::make_unique<ZZmlEngine>();
        std::unique_ptr<ZObject> c(later->loadComponent("zrc:/zu/zml/My/Res/Hooked.zml")->create());
        EXPECT_TRUE(warned("does not match the document's text")) << allWarnings();
        ASSERT_TRUE(c);
        // Without the unit the compiled function does not apply, and `height + 1` gives 2 + 1 = 3.
        EXPECT_EQ(num(c->property("width")), 3) << "read from the text";
        // Object and engine are released before the overriding bundle goes away, and after that
        // the path gives the original text again.
        c.reset();
        later.reset();
        zUnregisterResourceData(3, over.tree.data(), over.names.data(), over.data.data());
    }
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, &lookup);

    // A unit that does not match the text is not used.
    engine->clearComponentCache();
    auto stale = zml::parseDocument(hooked + "// changed\n", "Hooked.zml", &perr);
    // The roles are reversed now: the bundle has the original text and the unit comes from the
    // changed one. Assigning the string can move its bytes, so the record's pointer is set again
    // on the next line.
    g_unitBytes = zml::writeUnit(*stale);
    g_record.unit = g_unitBytes.data();
    ASSERT_GE(ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook), 0);
    warnings.clear();
    ZObject *h2 = create("import My.Res\nHooked { }", "H2.zml");
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, &lookup);
    ASSERT_TRUE(h2);
    EXPECT_TRUE(warned("does not match the document's text")) << allWarnings();
    EXPECT_EQ(num(h2->property("width")), 3);

    zUnregisterResourceData(3, tables.tree.data(), tables.names.data(), tables.data.data());
}

namespace {
std::string g_fileUnitPath;
ZZmlPrivate::PrecompiledUnitRecord g_fileRecord;
// Compares the whole path, so the hook serves the one file named in `g_fileUnitPath`, which must
// be set before the hook is used.
const ZZmlPrivate::PrecompiledUnitRecord *lookupFile(const ZUrl &url)
{
    return url.path().toStdString() == g_fileUnitPath ? &g_fileRecord : nullptr;
}
}  // namespace

// A unit served for a file is checked against the file's text once for each version
// of the file: every change of the text is seen by the next load, also one that keeps
// the size, and a file replaced by another one with the same text keeps the unit.
TEST_F(ZmlComponents, UnitsOfFilesAreCheckedAgainstEveryVersionOfTheText)
{
    const std::string text = "import Test.Items\nItem { width: 7 }\n";
    write("Served.zml", text);
    g_fileUnitPath = path("Served.zml");
    auto doc = zml::parseDocument(text, "Served.zml", nullptr);
    ASSERT_TRUE(doc);
    // The record gets a bare pointer into this local string, so the hook must not be asked again
    // once the test has returned. It is unregistered on the last line.
    const std::string unit = zml::writeUnit(*doc);
    g_fileRecord.unit = unit.data();
    // A table without any compiled function: its single entry has a null function. The unit then
    // supplies only the document's tree, and the bindings are evaluated from it.
    static const ZZmlPrivate::CompiledBindingEntry none[] = {{0, ZMetaTypeId::Void, {}, nullptr}};
    g_fileRecord.bindings = none;
    ZZmlPrivate::UnitCacheHookRecord hook{0, &lookupFile};
    ASSERT_GE(ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook), 0);
    // Each call makes a new engine, so no component cached by an earlier one can answer.
    // `fromText` says whether the mismatch warning is expected, and the result is the width, or -1
    // when no object was made. The object is declared after the engine and is therefore destroyed
    // first.
    auto load = [&](bool fromText) {
        warnings.clear();
        auto e = std::make_unique<ZZmlEngine>();
        std::unique_ptr<ZObject> o(e->loadComponent(g_fileUnitPath)->create());
        EXPECT_TRUE(o) << allWarnings();
        double w = o ? num(o->property("width")) : -1;
        bool stale = warned("does not match the document's text");
        EXPECT_EQ(stale, fromText) << allWarnings();
        return w;
    };
    EXPECT_EQ(load(false), 7);
    EXPECT_EQ(load(false), 7) << "the same version of the file";

    // The same size, another text; the modification time set apart from the first
    // version's so that the change is seen however coarse the file system's clock.
    const auto first = std::filesystem::last_write_time(g_fileUnitPath);
    // Replacing the digit 7 by 8 keeps the byte count, so a check by size alone would miss the
    // change.
    write("Served.zml", "import Test.Items\nItem { width: 8 }\n");
    std::filesystem::last_write_time(g_fileUnitPath, first + std::chrono::seconds(2));
    EXPECT_EQ(load(true), 8);
    EXPECT_EQ(load(true), 8) << "a unit that does not match is not used, load after load";

    // The first text again in a new file renamed over the old one.
    write("Other.zml", text);
    // The rename puts a different file, with its own modification time, at the same path. As its
    // text is the first one again, the unit has to be accepted once more, although it was refused
    // for the version in between.
    std::filesystem::rename(path("Other.zml"), g_fileUnitPath);
    EXPECT_EQ(load(false), 7);
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, &lookupFile);
}

// A hook may hand the same unit for documents of the same name in two directories:
// finding that it matches the text of one says nothing of the other's.
TEST_F(ZmlComponents, AUnitMatchingOneDocumentIsCheckedAgainstAnotherOfTheSameName)
{
    const std::string text = "import Test.Items\nItem { width: 7 }\n";
    std::vector<zurcc::Entry> entries = {
        {"/zu/zml/My/A/Same.zml", text},
        {"/zu/zml/My/B/Same.zml", "import Test.Items\nItem { width: 9 }\n"},
    };
    zurcc::Tables tables;
    std::string err;
    ASSERT_TRUE(zurcc::buildTables(entries, &tables, &err)) << err;
    ASSERT_TRUE(zRegisterResourceData(3, tables.tree.data(), tables.names.data(), tables.data.data()));
    const std::string unit = zml::writeUnit(*zml::parseDocument(text, "Same.zml", nullptr));
    static const ZZmlPrivate::CompiledBindingEntry none[] = {{0, ZMetaTypeId::Void, {}, nullptr}};
    // Static because the lambda below captures nothing, which it needs in order to convert to a
    // plain function pointer. The fields are assigned separately, as `unit` is a local string.
    static ZZmlPrivate::PrecompiledUnitRecord record;
    record = {unit.data(), none, nullptr};
    ZZmlPrivate::UnitCacheLookupFunction lookupSame = [](const ZUrl &url) -> const ZZmlPrivate::PrecompiledUnitRecord * {
        // "/Same.zml" has 9 characters, so comparing the last 9 matches both A/Same.zml and
        // B/Same.zml. The size test keeps the subtraction from wrapping around on shorter paths.
        const std::string p = url.path().toStdString();
        return url.scheme() == "zrc" && p.size() > 9 && p.compare(p.size() - 9, 9, "/Same.zml") == 0 ? &record : nullptr;
    };
    ZZmlPrivate::UnitCacheHookRecord hook{0, lookupSame};
    ASSERT_GE(ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook), 0);
    warnings.clear();
    // The order matters: the document that matches is loaded first, so a result remembered for the
    // unit alone would wrongly let B pass and give it width 7 in place of 9.
    std::unique_ptr<ZObject> a(engine->loadComponent("zrc:/zu/zml/My/A/Same.zml")->create());
    std::unique_ptr<ZObject> b(engine->loadComponent("zrc:/zu/zml/My/B/Same.zml")->create());
    // Hook and bundle are both removed before the checks, since a failing ASSERT would otherwise
    // return with them still registered.
    ZZmlPrivate::zmlunregister(ZZmlPrivate::UnitCacheHookRegistration, lookupSame);
    zUnregisterResourceData(3, tables.tree.data(), tables.names.data(), tables.data.data());
    ASSERT_TRUE(a && b) << allWarnings();
    EXPECT_EQ(num(a->property("width")), 7);
    EXPECT_EQ(num(b->property("width")), 9) << "read from its own text";
    EXPECT_TRUE(warned("My/B/Same.zml: the compiled unit does not match the document's text")) << allWarnings();
}

// The first half goes through imports of one module at different versions: `implicitWidth` is
// unknown at 1.0 and known at 1.1 and without a version, while a version the module does not have
// fails the import itself. The second half reaches types through the qualifier `T` and
// enumerations through a document type.
TEST_F(ZmlComponents, RevisionsQualifiedAttachedAndEnumerationsThroughDocuments)
{
    warnings.clear();
    EXPECT_FALSE(create("import Test.Items 1.0\nItem { implicitWidth: 3 }", "R1.zml"));
    // Column 8 is where `implicitWidth` starts in `Item { implicitWidth: 3 }`, so the place named
    // is that of the property and not of its object.
    EXPECT_TRUE(warned("R1.zml:2:8: Cannot assign to non-existent property \"implicitWidth\"")) << allWarnings();
    ZObject *r2 = create("import Test.Items 1.1\nItem { implicitWidth: 3 }", "R2.zml");
    ASSERT_TRUE(r2) << allWarnings();
    EXPECT_EQ(num(r2->property("implicitWidth")), 3);
    EXPECT_TRUE(create("import Test.Items\nItem { implicitWidth: 3 }", "R3.zml")) << "no version: the latest";
    warnings.clear();
    EXPECT_FALSE(create("import Test.Items 1.7\nItem { }", "R4.zml"));
    EXPECT_TRUE(warned("module \"Test.Items\" version 1.7 is not installed")) << allWarnings();

    // Knob.zml declares no enumeration of its own. `Knob.Large` and `Knob.Small` below therefore
    // have to be found on the Item it is built on.
    write("Knob.zml", "import Test.Items\nItem { mode: Item.Large }\n");
    ZObject *q = create(R"(
import Test.Items as T
T.Item {
    id: control
    T.Style.elevation: 5
    width: T.Style.elevation * 2
    property int large: Knob.Large
    property bool same: mode === Knob.Small
    Knob { id: knob; count: knob.mode }
}
)",
                        "Q.zml");
    ASSERT_TRUE(q) << allWarnings();
    EXPECT_EQ(zmlProperty(q, "T.Style.elevation"), ZVariant(5));
    EXPECT_EQ(num(q->property("width")), 10);
    EXPECT_EQ(q->property("large"), ZVariant(2)) << "a template enumeration named through a document type";
    // `mode` is not set on this object, so its default has to equal `Small`. The knob's mode was
    // set to `Large`, which is why its `count` reads 2.
    EXPECT_EQ(q->property("same"), ZVariant(true));
    EXPECT_EQ(id(q, "knob")->property("count"), ZVariant(2));
}

TEST_F(ZmlComponents, PreferredLocationAndBrokenDocuments)
{
    // The `prefer` path is relative to the module's directory: three levels up from
    // imports/Pref/Mod is the base directory, and from there docs/. Neither document exists next
    // to the zmldir, so a load that ignored the line would find nothing.
    write("imports/Pref/Mod/zmldir", "module Pref.Mod\nprefer ../../../docs/\nThing 1.0 Thing.zml\nBroken 1.0 Broken.zml\n");
    write("docs/Thing.zml", "import Test.Items\nRectangle { radius: 7 }\n");
    write("docs/Broken.zml", "import Test.Items\nItem {\n  width: (1 +\n}\n");
    engine->addImportPath(path("imports"));
    ZObject *t = create("import Pref.Mod\nThing { }", "T.zml");
    ASSERT_TRUE(t) << allWarnings();
    EXPECT_EQ(num(t->property("radius")), 7) << "documents come from the preferred location";
    warnings.clear();
    EXPECT_FALSE(create("import Pref.Mod\nBroken { }", "U.zml"));
    EXPECT_TRUE(warned("Broken.zml:4:1: Unexpected '}' in an expression")) << allWarnings();
    warnings.clear();
    // A broken document still gives a component object, in the Error state and with the same place
    // in its error text. Calling `create()` on it returns null.
    ZZmlComponent *c = engine->loadComponent(path("docs/Broken.zml"));
    EXPECT_EQ(c->status(), ZZmlComponent::Error);
    EXPECT_NE(c->errorString().find("Broken.zml:4:1"), std::string::npos) << c->errorString();
    EXPECT_FALSE(c->create());
}

// Recursion is met in two ways. A type built on itself, through A and B or the inline X, is
// reported as recursive. A document with itself as a child has no such cycle in what it is built
// on, so it nests deeper until the depth limit ends it.
TEST_F(ZmlComponents, RecursiveTypesAreErrorsNotCrashes)
{
    write("A.zml", "import Test.Items\nB { }\n");
    write("B.zml", "import Test.Items\nA { }\n");
    warnings.clear();
    EXPECT_FALSE(create("import Test.Items\nItem { A { } }", "Main.zml"));
    EXPECT_TRUE(warned("instantiated recursively")) << allWarnings();
    warnings.clear();
    EXPECT_FALSE(create("import Test.Items\nItem { component X: X { }\n X { } }", "Self.zml"));
    EXPECT_TRUE(warned("Self.zml:3:2: X is instantiated recursively")) << allWarnings();
    warnings.clear();
    EXPECT_FALSE(create("import Test.Items\nItem { Self2 { } }", "Self2.zml"));
    EXPECT_TRUE(warned("Self2.zml:2:8: object tree too deep")) << "a document holding itself";
}

// Instances of one declaration reuse what its first instance resolved (the type
// chain, the property each member writes, the required properties no layer sets);
// each instance still gets its own attached objects, values and warnings.
TEST_F(ZmlComponents, InstancesOfADeclarationReuseItsResolution)
{
    write("Knob.zml", "import Test.Items\nItem {\n    required property int index\n    Style.elevation: index + 1\n"
                      "    count: 4\n    mode: Item.Large\n}\n");
    ZObject *root = create(R"(
import Test.Items
Item {
    property var last
    property Component knob: Knob { width: index * 2; Style.roundedScale: 3; border.width: index + 2; font.pixelSize: 10 + index; font.bold: true }
    property Component broken: Knob { index: 1; nonsense: 1 }
}
)",
                           "Main.zml");
    ASSERT_TRUE(root) << allWarnings();
    auto *knob = static_cast<ZZmlComponent *>(root->property("knob").toObject());
    auto *broken = static_cast<ZZmlComponent *>(root->property("broken").toObject());
    ASSERT_TRUE(knob && broken);
    // In the first round the first instance resolves the declaration and the others reuse that.
    // The second round starts after every instance has been deleted, so the reused results must
    // not depend on any of them.
    for (int round = 0; round < 2; ++round) {
        // All three instances are made before the first is checked. If they shared an attached or
        // group object, the values written for index 2 would show up in the other two.
        std::vector<ZObject *> made;
        for (int i = 0; i < 3; ++i) {
            ZObject *k = knob->create(root, {{"index", ZVariant(i)}});
            ASSERT_TRUE(k) << allWarnings();
            made.push_back(k);
        }
        for (int i = 0; i < 3; ++i) {
            ZObject *k = made[static_cast<std::size_t>(i)];
            // For index 2, for example, the width is 4, the elevation 3, the border width 4 and
            // the pixel size 12. The bindings come partly from Knob.zml and partly from the
            // component's own declaration.
            EXPECT_EQ(num(k->property("width")), i * 2);
            EXPECT_EQ(k->property("count"), ZVariant(4));
            EXPECT_EQ(zmlProperty(k, "Style.elevation"), ZVariant(i + 1)) << "each instance its own attached object";
            EXPECT_EQ(zmlProperty(k, "Style.roundedScale"), ZVariant(3));
            ZObject *border = k->property("border").toObject();
            ASSERT_TRUE(border);
            EXPECT_EQ(num(border->property("width")), i + 2) << "each instance its own group object";
            EXPECT_EQ(k->property("font").toFont().pixelSize(), 10 + i) << "a value type's members";
            EXPECT_TRUE(k->property("font").toFont().bold());
            ZObject *style = zmlAttachedObject(k, "Style", false);
            ASSERT_TRUE(style);
            EXPECT_EQ(style->attachee(), k);
            // The same expression is evaluated for each instance with another object in `last`, so
            // what is kept for the cast has to fit every instance and not just the one it was
            // first evaluated with.
            zmlSetProperty(root, "last", ZVariant(k));
            EXPECT_EQ(eval(root, "last as Knob").toObject(), k) << "round " << round;
        }
        warnings.clear();
        EXPECT_FALSE(zmlSetProperty(made[1], "count", ZVariant(ZString("many"))));
        EXPECT_TRUE(warned("Main.zml:5:30: Unable to assign \"many\" to int property \"count\"")) << allWarnings();
        warnings.clear();
        EXPECT_FALSE(zmlSetProperty(zmlAttachedObject(made[1], "Style", false), "elevation", ZVariant(ZString("x"))));
        EXPECT_TRUE(warned("Main.zml:5:30: Unable to assign")) << "an attached object is where its carrier is";
        for (ZObject *k : made)
            delete k;  // the next round starts with no instance alive
    }
    // The failures are run twice because the second attempt may use what the first resolved. It
    // has to fail again with the same message, not slip through because the problem was already
    // reported.
    for (int i = 0; i < 2; ++i) {
        warnings.clear();
        EXPECT_FALSE(knob->create(root));
        EXPECT_TRUE(warned("Main.zml:5:30: Required property index was not initialized")) << allWarnings();
        warnings.clear();
        EXPECT_FALSE(broken->create(root));
        // Column 49 is the property `nonsense` itself. `index` is set in this declaration, so the
        // required property is not what makes it fail.
        EXPECT_TRUE(warned("Main.zml:6:49: Cannot assign to non-existent property \"nonsense\"")) << allWarnings();
    }
}

// The same initial values are used twice: `index` is declared by the document, `modelData` is not.
// With the flag the extra name is dropped silently, without it there is a warning, and in both
// cases the object is created.
TEST_F(ZmlComponents, UndeclaredInitialPropertiesWarnUnlessSkipped)
{
    write("Delegate.zml", "import Test.Items\nItem { required property int index }\n");
    ZZmlComponent *c = engine->loadComponent(path("Delegate.zml"));
    ASSERT_TRUE(c->isReady()) << c->errorString();
    const ZVariantMap initial = {{"index", ZVariant(3)}, {"modelData", ZVariant("x")}};
    // Neither a context nor a parent is given, so no parent will delete the objects and the test
    // does so itself at the end.
    ZObject *a = c->createWithContext(nullptr, nullptr, initial, ZZmlComponent::SkipUndeclaredInitialProperties);
    ASSERT_TRUE(a) << allWarnings();
    EXPECT_EQ(a->property("index"), ZVariant(3));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
    ZObject *b = c->createWithContext(nullptr, nullptr, initial);
    ASSERT_TRUE(b);
    EXPECT_NE(allWarnings().find("Cannot set non-existent property \"modelData\""), std::string::npos);
    delete a;
    delete b;
}

TEST_F(ZmlComponents, QualifiedAttachedObjectOfAnotherObject)
{
    // `outer.Q.Style.elevation`: the attached object of a qualified type on the
    // object the expression names, followed as it changes.
    ZObject *root = create(R"(import Test.Items as Q
Q.Item {
    id: outer
    Q.Style.elevation: 3
    Q.Item {
        id: inner
        property int seen: outer.Q.Style.elevation
    }
})");
    ASSERT_TRUE(root) << allWarnings();
    ZObject *inner = engine->evaluate(root, "inner").toObject();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->property("seen"), ZVariant(3));
    // The write goes to the attached object of `outer`, while the binding that reads it belongs to
    // `inner`. `seen` can only go from 3 to 5 if the binding also depends on the attached object's
    // property.
    ASSERT_TRUE(zmlSetProperty(root, "Q.Style.elevation", ZVariant(5)));
    EXPECT_EQ(inner->property("seen"), ZVariant(5));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// An import that does not resolve fails the load with its place, also when no type is
// looked up through it.
TEST_F(ZmlComponents, UnresolvedImportsFailTheLoad)
{
    struct Case {
        const char *source;
        const char *error;
    } cases[] = {
        {"import Test.Items\nimport No.Such.Module\nItem { }\n", "U0.zml:2:1: module \"No.Such.Module\" is not installed"},
        {"import \"nodir\"\nimport Test.Items\nItem { }\n", "U1.zml:1:1: import \"nodir\": no directory "},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string name = "U" + std::to_string(n++) + ".zml";
        write(name, c.source);
        ZZmlComponent *comp = engine->loadComponent(path(name));
        EXPECT_FALSE(comp->isReady()) << c.source;
        // `rfind` with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(comp->errorString().rfind(c.error, 0), 0u) << comp->errorString();
        EXPECT_EQ(comp->create(), nullptr);
        // The same source is loaded as data under a name not used before, such as DU0.zml, so the
        // result of loading the file cannot answer for it.
        ZZmlComponent *fromData = engine->loadComponentFromData(c.source, path("D" + name));
        EXPECT_FALSE(fromData->isReady()) << c.source;
    }
    // A directory that is there is fine.
    write("shared/Thing.zml", "import Test.Items\nItem { width: 4 }\n");
    ZObject *o = create("import \"shared\"\nThing { }\n", "Ok.zml");
    ASSERT_TRUE(o) << allWarnings();
}

// An object of a document that declares properties carries a dynamic meta-object
// naming its class; once only its base part is left (it announces `destroyed` from
// there) a cast to that class gives null, not a pointer to the parts already gone.
TEST_F(ZmlComponents, ACastDuringDestroyedSeesOnlyTheBase)
{
    write("Cast.zml", "import Test.Items\nItem { property int extra: 1 }\n");
    ZZmlComponent *c = engine->loadComponent(path("Cast.zml"));
    ASSERT_TRUE(c->isReady()) << c->errorString();
    ZObject *root = c->create();
    ASSERT_TRUE(root) << allWarnings();
    ASSERT_TRUE(zobject_cast<TItem>(root));
    // Makes sure that the case of interest is really set up: the declared property `extra` gives
    // the object its dynamic meta-object. Without one the cast below would not go through it.
    ASSERT_TRUE(root->dynamicMetaObject());
    bool seen = false, castNull = false, baseKept = false;
    // The results are stored in locals and checked after the `delete`, when the object can no
    // longer be used. `seen` guards against a handler that never ran, for which `castNull` would
    // simply keep its initial value.
    ZObject::connect(root, ZObject::DestroyedSignal, root, [&](ZVariant **) {
        seen = true;
        castNull = zobject_cast<TItem>(root) == nullptr;
        baseKept = zobject_cast<ZObject>(root) == root;
    });
    delete root;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(castNull);
    EXPECT_TRUE(baseKept);
}

// A context keeps its first ids in a list and the rest by name once there are more
// than eight: every id is found, before and after, and an id set again is replaced.
TEST_F(ZmlComponents, ContextsFindEveryIdOfManyAndFew)
{
    std::string src = "import Test.Items\nItem {\n    id: root\n";
    for (int i = 0; i < 12; ++i)
        src += "    Item { id: item" + std::to_string(i) + "; width: " + std::to_string(i + 1) + " }\n";
    // The sum takes ids from both sides of the limit of eight and the root itself: 1 + 8 + 9 + 12
    // + 2 = 32, as item i has width i + 1 and the root has height 2.
    src += "    property real sum: item0.width + item7.width + item8.width + item11.width + root.height\n"
           "    height: 2\n}\n";
    ZObject *root = create(src);
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(num(root->property("sum")), 1 + 8 + 9 + 12 + 2);
    for (int i = 0; i < 12; ++i) {
        ZObject *o = id(root, "item" + std::to_string(i));
        ASSERT_TRUE(o) << i;
        EXPECT_EQ(num(o->property("width")), i + 1);
    }
    // One name past the last id, and one that is merely the beginning of the others: neither may
    // match.
    EXPECT_EQ(id(root, "item12"), nullptr);
    EXPECT_EQ(id(root, "item"), nullptr);

    // The counts lie below the limit of eight, exactly on it, one above it and far above it, so
    // both ways of keeping ids and the change from one to the other are used.
    for (int count : {3, 8, 9, 20}) {
        ZZmlContext ctx;
        std::vector<std::unique_ptr<ZObject>> objects;
        for (int i = 0; i < count; ++i) {
            objects.push_back(std::make_unique<ZObject>());
            ctx.setId("o" + std::to_string(i), objects.back().get());
        }
        ZObject other;
        // Sets the first id again after all the others are in. With 9 or 20 ids the limit has been
        // passed by then, and the lookup must give the new object and not an older entry for the
        // same name.
        ctx.setId("o0", &other);
        EXPECT_EQ(ctx.ownId("o0"), &other) << count;
        for (int i = 1; i < count; ++i)
            EXPECT_EQ(ctx.ownId("o" + std::to_string(i)), objects[i].get()) << count << " " << i;
        EXPECT_EQ(ctx.ownId("o" + std::to_string(count)), nullptr) << count;
        // The vector owns the objects and the context merely refers to them. The last id stays
        // registered, but its object is gone, so the lookup must give null and not a dangling
        // pointer.
        objects.back().reset();
        EXPECT_EQ(ctx.ownId("o" + std::to_string(count - 1)), nullptr) << "a deleted object reads as null";
    }
}
