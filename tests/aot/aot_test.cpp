// Compiled bindings against the interpreter.
//
// The documents in docs/ are compiled by zu-zmlc into this executable; a unit-cache
// hook hands the engine their units and binding tables, each binding function
// wrapped so that its calls are counted. The differential test evaluates the
// expression table with the compiled bindings, then runs itself again with
// ZML_DISABLE_UNIT_CACHE=1 (the engine ignores every hook and reads the texts) and
// requires the same values, the same warnings and the same bindings. The dependency
// test compares, after each change, which change signals every binding listens to.
#include "aottypes.h"
#include "testtypes.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zmlparser.h>
#include <zmlregister.h>
#include <zurl.h>

#include <zcolor.h>
#include <zfont.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern const unsigned char verdant_unit_Expressions[];
extern const unsigned char verdant_unit_Dependencies[];
extern const unsigned char verdant_unit_Contexts[];
extern const unsigned char verdant_unit_Host[];

#define VERDANT_BINDING_END {0, ZMetaTypeId::Void, {}, nullptr}
#define VERDANT_BINDING_TABLE(Name, ...) const ZZmlPrivate::CompiledBindingEntry generated_##Name[] = {__VA_ARGS__};
#include "Contexts.inc"
#include "Dependencies.inc"
#include "Expressions.inc"
#include "Host.inc"
#undef VERDANT_BINDING_TABLE
#undef VERDANT_BINDING_END

namespace {

// ---------------------------------------------------------------------------
// The units, served with counted binding functions.

constexpr std::size_t kSlots = 256;
ZZmlPrivate::CompiledFunction g_real[kSlots];
int g_calls[kSlots];
int g_lookups = 0;

template <std::size_t I>
void counted(ZZmlCompiledContext *context, void *result, void **arguments)
{
    ++g_calls[I];
    g_real[I](context, result, arguments);
}
template <std::size_t... I>
constexpr std::array<ZZmlPrivate::CompiledFunction, sizeof...(I)> countedFunctions(std::index_sequence<I...>)
{
    return {&counted<I>...};
}
constexpr auto kCounted = countedFunctions(std::make_index_sequence<kSlots>());

struct Unit {
    std::string path;
    std::vector<ZZmlPrivate::CompiledBindingEntry> table;
    std::map<int, std::size_t> slotOf;  // function index -> counter
    ZZmlPrivate::PrecompiledUnitRecord record;
};

std::vector<Unit> &units()
{
    static std::vector<Unit> all = [] {
        std::vector<Unit> u;
        std::size_t next = 0;
        auto add = [&](const char *name, const unsigned char *unit, const ZZmlPrivate::CompiledBindingEntry *table) {
            Unit x;
            x.path = std::string(AOT_DOCUMENTS_DIR) + "/" + name + ".zml";
            for (const auto *e = table; e->function; ++e) {
                if (next == kSlots)
                    std::abort();  // more compiled bindings than counters
                g_real[next] = e->function;
                x.slotOf[e->functionIndex] = next;
                x.table.push_back({e->functionIndex, e->returnType, e->argumentTypes, kCounted[next]});
                ++next;
            }
            x.table.push_back({0, ZMetaTypeId::Void, {}, nullptr});
            x.record.unit = unit;
            u.push_back(std::move(x));
        };
        add("Expressions", verdant_unit_Expressions, generated_Expressions);
        add("Dependencies", verdant_unit_Dependencies, generated_Dependencies);
        add("Contexts", verdant_unit_Contexts, generated_Contexts);
        add("Host", verdant_unit_Host, generated_Host);
        for (Unit &x : u)
            x.record.bindings = x.table.data();
        return u;
    }();
    return all;
}

const ZZmlPrivate::PrecompiledUnitRecord *lookupCachedUnit(const ZUrl &url)
{
    for (const Unit &u : units())
        if (url.path().toStdString() == u.path) {
            ++g_lookups;
            return &u.record;
        }
    return nullptr;
}

const Unit &unit(const std::string &name)
{
    for (const Unit &u : units())
        if (u.path.ends_with("/" + name + ".zml"))
            return u;
    std::abort();
}

void registerEverything()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerTestTypes();
    registerAotTypes();
    units();
    static ZZmlPrivate::UnitCacheHookRecord hook{0, &lookupCachedUnit};
    ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook);
}

bool hooksIgnored() { return std::getenv("ZML_DISABLE_UNIT_CACHE") != nullptr; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// Values as text, precise enough to tell int from double, -0 from 0 and one NaN
// from a number.

std::string describe(const ZVariant &v);

std::string number(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0)
        return std::signbit(d) ? "-0" : "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

std::string describe(const ZVariant &v)
{
    std::string t = v.typeName();
    if (auto d = v.get<double>())
        return t + " " + number(*d);
    if (auto i = v.get<int>())
        return t + " " + std::to_string(*i);
    if (auto b = v.get<bool>())
        return t + (*b ? " true" : " false");
    if (auto s = v.get<ZString>())
        return t + " \"" + s->toStdString() + "\"";
    if (auto c = v.get<ZColor>())
        return t + " " + (c->isValid() ? c->name() : std::string("invalid"));
    if (v.holds<ZPointer<ZObject>>()) {
        ZObject *o = v.toObject();
        return t + " " + (o ? std::string(o->metaObject()->className()) + "@" + zmlDeclarationLocation(o) : "dead");
    }
    if (auto l = v.get<std::shared_ptr<ZVariantList>>()) {
        std::string s = t + " [";
        for (const ZVariant &x : **l)
            s += describe(x) + "; ";
        return s + "]";
    }
    if (auto m = v.get<std::shared_ptr<ZVariantMap>>()) {
        std::string s = t + " {";
        for (const auto &[k, x] : **m)
            s += k + ": " + describe(x) + "; ";
        return s + "}";
    }
    if (const AotGroup *g = AotGroup::of(v))
        return t + " " + g->name + "/" + number(g->size);
    if (v.holds<ZFont>())
        return t + " " + v.toString().toStdString();
    return t;
}

// Captures what the engine reports.
struct Messages {
    std::vector<std::string> lines;
    ZZmlMessageHandler oldZml;
    ZMessageHandler old;
    Messages()
    {
        oldZml = zmlInstallMessageHandler([this](const ZObject *, const std::string &m) { lines.push_back(m); });
        old = zInstallMessageHandler([this](const std::string &m) { lines.push_back(m); });
    }
    ~Messages()
    {
        zmlInstallMessageHandler(std::move(oldZml));
        zInstallMessageHandler(std::move(old));
    }
    std::string take()
    {
        std::string s;
        for (const auto &l : lines)
            s += "  warning: " + l + "\n";
        lines.clear();
        return s;
    }
};

ZObject *idOf(ZObject *root, const std::string &id) { return zmlContextOf(root)->lookupId(id); }

// ---------------------------------------------------------------------------
// The expression table: every declared property of the document's objects, after
// creation and after a series of changes of what they read.

std::string expressionReport()
{
    registerEverything();
    Messages messages;
    ZZmlEngine engine;
    std::ostringstream out;
    ZZmlComponent *c = engine.loadComponent(unit("Expressions").path);
    ZObject *root = c->isReady() ? c->create() : nullptr;
    out << messages.take();
    if (!root)
        return out.str() + "not created\n";
    std::vector<std::pair<std::string, ZObject *>> objects = {
        {"root", root}, {"other", idOf(root, "other")}, {"box", idOf(root, "box")}};
    auto dump = [&](const char *when) {
        out << "-- " << when << "\n";
        for (const auto &[id, o] : objects) {
            if (const ZDynamicMetaObject *mo = o->dynamicMetaObject())
                for (const auto &p : mo->dynamicProperties())
                    out << id << "." << p.name << " = " << describe(zmlProperty(o, p.name)) << "\n";
            for (const char *p : {"width", "count", "text", "size"})
                if (o->metaObject()->indexOfProperty(p) >= 0)
                    out << id << "." << p << " = " << describe(zmlProperty(o, p))
                        << (zmlHasBinding(o, p) ? " (bound)" : "") << "\n";
        }
        out << messages.take();
    };
    dump("created");
    ZObject *other = idOf(root, "other");
    ZObject *box = idOf(root, "box");
    zmlSetProperty(root, "width", 33.5);
    zmlSetProperty(other, "text", ZString("hello world"));
    zmlSetProperty(root, "count", 0);
    zmlSetProperty(root, "Style.elevation", 4);
    zmlSetProperty(root, "Style.roundedScale", 255);
    zmlSetProperty(root, "enabled", false);
    zmlSetProperty(root, "model", ZVariantMap{{"key", ZString("v")}});
    zmlSetProperty(root, "child", ZVariant(other));
    zmlSetProperty(root, "data", ZVariantList{ZVariant(box)});
    zmlSetProperty(box, "group", AotGroup::make("zz", 9));
    zmlSetProperty(box, "tag", ZVariantList{ZString("p"), ZString("q")});
    zmlSetProperty(root, "text", ZString(""));
    zmlSetProperty(root, "color", ZString("transparent"));
    zmlSetProperty(other, "font.pixelSize", 21);
    dump("changed");
    delete root;
    out << messages.take();
    // Objects in texts show their addresses, which differ from run to run.
    return std::regex_replace(out.str(), std::regex("0x[0-9a-f]+"), "0x...");
}

// The property name and function index of each declared property's binding.
std::map<std::string, int> declaredScripts(const std::string &path)
{
    std::map<std::string, int> out;
    auto doc = zml::parseDocument(readFile(path), path, nullptr);
    std::function<void(const zml::ObjectDef &)> walk = [&](const zml::ObjectDef &o) {
        for (const zml::Member &m : o.members) {
            if (m.kind == zml::MemberKind::Property && m.script)
                out[m.path[0]] = m.script->functionIndex;
            if (m.object)
                walk(*m.object);
        }
    };
    walk(*doc->root);
    return out;
}

// The function index of the script of `member` on the object with the given id.
int scriptOf(const std::string &path, const std::string &id, const std::string &member)
{
    int found = -1;
    auto doc = zml::parseDocument(readFile(path), path, nullptr);
    std::function<void(const zml::ObjectDef &)> walk = [&](const zml::ObjectDef &o) {
        for (const zml::Member &m : o.members) {
            if (o.id == id && m.script && m.path.size() == 1 && m.path[0] == member)
                found = m.script->functionIndex;
            if (m.object)
                walk(*m.object);
        }
    };
    walk(*doc->root);
    return found;
}

// Runs this test again in a child process with the given environment; the child
// writes its report to a file.
std::string reportOfChild(const std::string &test, const std::string &environment)
{
    std::string file = (std::filesystem::temp_directory_path() / ("aot-report-" + std::to_string(::getpid()))).string();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = environment + " AOT_REPORT_FILE=" + file + " " + self + " --gtest_filter=" + test +
                          " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::string report = readFile(file);
    std::filesystem::remove(file);
    return report;
}

TEST(AotDifferential, ExpressionTableAgreesWithTheInterpreter)
{
    if (const char *file = std::getenv("AOT_REPORT_FILE")) {
        std::ofstream(file) << expressionReport();
        return;
    }
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set: there is nothing compiled to compare";
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    const int lookups = g_lookups;
    const std::string compiled = expressionReport();
    ASSERT_GT(g_lookups, lookups) << "the engine did not ask the unit-cache hook";

    // eN are compiled and ran compiled; iN are left to the interpreter.
    const Unit &u = unit("Expressions");
    int compiledCount = 0;
    for (const auto &[name, index] : declaredScripts(u.path)) {
        auto slot = u.slotOf.find(index);
        if (name[0] == 'e' || name[0] == 'n') {
            ASSERT_NE(slot, u.slotOf.end()) << name << " was not compiled";
            EXPECT_GT(g_calls[slot->second], 0) << name << " did not run compiled";
            ++compiledCount;
        } else {
            EXPECT_EQ(slot, u.slotOf.end()) << name << " should have been left to the interpreter";
        }
    }
    ASSERT_GT(compiledCount, 100);

    const std::string interpreted = reportOfChild("AotDifferential.ExpressionTableAgreesWithTheInterpreter",
                                                  "ZML_DISABLE_UNIT_CACHE=1");
    ASSERT_FALSE(interpreted.empty());
    // Line by line, for a readable failure.
    std::istringstream a(compiled), b(interpreted);
    std::string la, lb;
    int line = 0;
    while (true) {
        bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!ga && !gb)
            break;
        EXPECT_EQ(la, lb) << "line " << line << " (compiled, then interpreted)";
    }
}

// ---------------------------------------------------------------------------
// Dependencies: the compiled document and its interpreted twin (the same text under
// another name, which the hook does not know) listen to the same change signals.

struct Tree {
    std::unique_ptr<ZZmlEngine> engine = std::make_unique<ZZmlEngine>();
    ZObject *root = nullptr;
    ~Tree()
    {
        delete root;
        engine.reset();
    }
    ZObject *id(const std::string &name) { return idOf(root, name); }
};

// Every object of the tree (attached objects included, as children of their
// carriers) by its position, with its property values and the number of
// connections of each change signal.
void snapshot(ZObject *o, const std::string &where, std::ostringstream &out)
{
    const ZMetaObject *mo = o->metaObject();
    out << where << " " << mo->className() << "\n";
    for (int i = 0; i < mo->propertyCount(); ++i) {
        ZMetaProperty p = mo->property(i);
        out << "  " << p.name() << " = " << describe(p.read(o));
        if (int sig = p.notifySignalIndex(); sig >= 0)
            out << " listeners " << o->receivers(sig);
        out << "\n";
    }
    for (std::size_t i = 0; i < o->children().size(); ++i)
        snapshot(o->children()[i], where + "/" + std::to_string(i), out);
}

// A tree's state, to compare a compiled tree with its interpreted twin.
std::string treeState(Tree &t)
{
    std::ostringstream out;
    snapshot(t.root, "root", out);
    return out.str();
}

// Where an interpreted twin of a document says it is: a path of its own, which the
// unit hook does not know (`tag` tells the tests apart; the caller removes the
// directory).
std::string twinPath(const std::string &tag, const char *file)
{
    return (std::filesystem::temp_directory_path() / ("aot-" + tag + "-" + std::to_string(::getpid())) / file)
        .string();
}

TEST(AotDependencies, CompiledBindingsListenWhereInterpretedOnesDo)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    const Unit &u = unit("Dependencies");
    std::fill(std::begin(g_calls), std::end(g_calls), 0);

    Tree compiled, twin;
    compiled.root = compiled.engine->loadComponent(u.path)->create();
    std::string copy = twinPath("twin", "Dependencies.zml");
    twin.root = twin.engine->loadComponentFromData(readFile(u.path), copy)->create();
    ASSERT_TRUE(compiled.root && twin.root);
    ASSERT_FALSE(u.slotOf.empty());
    {
        // Both report the failing binding once.
        std::string created = messages.take();
        EXPECT_EQ(std::count(created.begin(), created.end(), '\n'), 2) << created;
    }

    const auto state = treeState;
    auto both = [&](const std::function<void(Tree &)> &change) {
        change(compiled);
        std::string wc = messages.take();
        change(twin);
        std::string wt = messages.take();
        EXPECT_EQ(wc, wt);
        EXPECT_EQ(state(compiled), state(twin));
    };
    EXPECT_EQ(state(compiled), state(twin));

    // a.width is root.width * 2: the compiled binding runs again on the change.
    const std::size_t aSlot = u.slotOf.at(scriptOf(u.path, "a", "width"));
    const int before = g_calls[aSlot];
    both([](Tree &t) { zmlSetProperty(t.root, "width", 30); });
    EXPECT_EQ(g_calls[aSlot], before + 1);
    EXPECT_EQ(zmlProperty(compiled.id("a"), "width").toDouble(), 60);
    // The width announced again as it is runs nothing, compiled or interpreted; a
    // width set without its signal and then announced runs the binding.
    both([](Tree &t) { ZMetaObject::activate(t.root, &TItem::staticMetaObject, TItem::Width); });
    EXPECT_EQ(g_calls[aSlot], before + 1);
    both([](Tree &t) {
        static_cast<TItem *>(t.root)->vals[TItem::Width] = 35.0;
        ZMetaObject::activate(t.root, &TItem::staticMetaObject, TItem::Width);
    });
    EXPECT_EQ(g_calls[aSlot], before + 2);
    EXPECT_EQ(zmlProperty(compiled.id("a"), "width").toDouble(), 70);

    both([](Tree &t) { zmlSetProperty(t.root, "count", 3); });
    both([](Tree &t) { zmlSetProperty(t.id("b"), "count", 5); });
    both([](Tree &t) { zmlSetProperty(t.id("c"), "implicitWidth", 3); });
    both([](Tree &t) { zmlSetProperty(t.root, "x", 2); });
    both([](Tree &t) { zmlSetProperty(t.root, "Style.elevation", 5); });
    both([](Tree &t) { zmlSetProperty(t.id("d"), "Style.elevation", 7); });
    both([](Tree &t) { zmlSetProperty(t.id("box"), "group.name", ZString("q")); });
    both([](Tree &t) { zmlSetProperty(t.id("box"), "size", 8); });
    both([](Tree &t) { zmlSetProperty(t.root, "enabled", false); });
    both([](Tree &t) { zmlSetProperty(t.root, "count", 0); });
    both([](Tree &t) { zmlSetProperty(t.root, "child", ZVariant(t.id("a"))); });
    both([](Tree &t) { zmlSetProperty(t.id("a"), "width", 4); });
    // The framework writing its own state leaves the binding in place.
    both([](Tree &t) { ZZmlProperty(t.id("h"), "width").write(99); });
    both([](Tree &t) { zmlSetProperty(t.root, "count", 4); });
    both([](Tree &t) { zmlSetProperty(static_cast<ZObject *>(zmlProperty(t.root, "border").toObject()), "width", 6); });
    both([](Tree &t) { zmlSetProperty(t.root, "enabled", true); });
    // n's binding, run again for one carrier after another (d, e, the root, d, a) and for
    // changes of what each gave it: every run reads the objects of the run's own values.
    for (const char *carrier : {"d", "e", "", "d", "a"}) {
        both([&](Tree &t) { zmlSetProperty(t.root, "child", ZVariant(*carrier ? t.id(carrier) : t.root)); });
        both([&](Tree &t) { zmlSetProperty(*carrier ? t.id(carrier) : t.root, "Style.elevation", 13); });
        both([](Tree &t) { zmlSetProperty(t.root, "count", 6); });
        both([](Tree &t) { zmlSetProperty(t.id("d"), "width", 17); });
    }
    EXPECT_EQ(zmlProperty(compiled.id("n"), "height").toDouble(), 13 * 10 + 17 + zmlProperty(compiled.id("e"), "height").toDouble() + 6);
    // r's site reads the box's size, then q's, then the box's again.
    EXPECT_EQ(zmlProperty(compiled.id("r"), "width").toDouble(), 8);
    both([](Tree &t) { zmlSetProperty(t.root, "count", 1); });
    both([](Tree &t) { zmlSetProperty(t.id("q"), "size", 9); });
    both([](Tree &t) { t.id("q")->setObjectName("q2"); });
    EXPECT_EQ(zmlProperty(compiled.id("r"), "width").toDouble(), 9);
    EXPECT_EQ(zmlProperty(compiled.id("r"), "text").toString().toStdString(), "q2/");
    both([](Tree &t) { t.id("box")->setObjectName("bx"); });
    both([](Tree &t) { zmlSetProperty(t.root, "count", 5); });
    both([](Tree &t) { zmlSetProperty(t.id("box"), "size", 3); });
    EXPECT_EQ(zmlProperty(compiled.id("r"), "width").toDouble(), 3);
    EXPECT_EQ(zmlProperty(compiled.id("r"), "text").toString().toStdString(), "bx/");
    for (const auto &[index, slot] : u.slotOf)
        EXPECT_GT(g_calls[slot], 0) << "the binding of script " << index << " did not run compiled";
}

// The use sites of one compiled function keep nothing of the instances they saw: the
// same document in two engines at once, its functions taking turns between them, and
// then in a new engine whose documents may sit where the freed ones were, must read
// each instance's own ids, attached objects and value members, as the interpreted
// twin does.
TEST(AotDependencies, CompiledSitesTakingTurnsBetweenEnginesReadEachInstancesOwn)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    const Unit &u = unit("Dependencies");
    const std::string copy = twinPath("turns", "Dependencies.zml");
    auto make = [&](Tree &t, bool compiled) {
        t.root = compiled ? t.engine->loadComponent(u.path)->create()
                          : t.engine->loadComponentFromData(readFile(u.path), copy)->create();
        ASSERT_TRUE(t.root);
    };
    const auto state = treeState;
    // Each step goes to every compiled tree in turn, each followed by its interpreted
    // twin; each tree is then where its twin is, with the same warnings.
    using Change = std::function<void(Tree &)>;
    const std::vector<Change> changes = {
        [](Tree &t) { zmlSetProperty(t.root, "Style.elevation", 5); },
        [](Tree &t) { zmlSetProperty(t.id("d"), "Style.elevation", 7); },
        [](Tree &t) { zmlSetProperty(t.root, "width", 30); },
        [](Tree &t) { zmlSetProperty(t.id("box"), "group.name", ZString("q")); },
        [](Tree &t) { zmlSetProperty(t.root, "count", 3); },
        [](Tree &t) { zmlSetProperty(t.root, "Style.elevation", 2); },
    };
    auto run = [&](const std::vector<std::pair<Tree *, Tree *>> &pairs) {
        for (const Change &change : changes)
            for (auto [compiled, twin] : pairs) {
                change(*compiled);
                const std::string wc = messages.take();
                change(*twin);
                EXPECT_EQ(wc, messages.take());
                EXPECT_EQ(state(*compiled), state(*twin));
            }
    };
    auto first = std::make_unique<Tree>();
    auto firstTwin = std::make_unique<Tree>();
    Tree second, secondTwin;
    make(*first, true);
    make(second, true);
    make(*firstTwin, false);
    make(secondTwin, false);
    messages.take();
    run({{first.get(), firstTwin.get()}, {&second, &secondTwin}});
    // From here on the second tree's values are not the first's.
    for (Tree *t : {&second, &secondTwin})
        zmlSetProperty(t->id("d"), "Style.elevation", 11);
    EXPECT_EQ(state(second), state(secondTwin));
    EXPECT_EQ(zmlProperty(second.id("e"), "height").toDouble(), 2 * 3 + 11);
    EXPECT_EQ(zmlProperty(first->id("e"), "height").toDouble(), 2 * 3 + 7);

    first.reset();
    firstTwin.reset();
    Tree third, thirdTwin;
    make(third, true);
    make(thirdTwin, false);
    messages.take();
    run({{&third, &thirdTwin}, {&second, &secondTwin}});
}

// The Dependencies document compiled and its interpreted twin (a copy under `tag`),
// each created once; both() makes a change to each and expects the same messages and
// the same state of the two trees after it (it gives the compiled tree's messages).
struct DependencyTwins {
    DependencyTwins(Messages &m, const char *tag) : messages(m), copy(twinPath(tag, "Dependencies.zml"))
    {
        const Unit &u = unit("Dependencies");
        compiled.root = compiled.engine->loadComponent(u.path)->create();
        twin.root = twin.engine->loadComponentFromData(readFile(u.path), copy)->create();
        messages.take();
    }
    ~DependencyTwins() { std::filesystem::remove_all(std::filesystem::path(copy).parent_path()); }
    bool made() const { return compiled.root && twin.root; }
    std::string both(const std::function<void(Tree &)> &change)
    {
        change(compiled);
        const std::string wc = messages.take();
        change(twin);
        EXPECT_EQ(wc, messages.take());
        EXPECT_EQ(treeState(compiled), treeState(twin));
        return wc;
    }

    Messages &messages;
    const std::string copy;
    Tree compiled, twin;
};

// A binding run again and again keeps the ids it found; one whose object is gone finds
// nothing by that name until another object is given the id, and then that object,
// compiled as interpreted.
TEST(AotDependencies, AnIdWhoseObjectIsGoneIsLookedUpAnewAtEachRun)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    DependencyTwins twins(messages, "gone");
    ASSERT_TRUE(twins.made());
    Tree &compiled = twins.compiled;
    auto both = [&](const std::function<void(Tree &)> &change) { return twins.both(change); };
    // h reads root.count, then a.width: several runs, so that it keeps what it found.
    for (int count : {3, 4, 5, 6})
        both([&](Tree &t) { zmlSetProperty(t.root, "count", count); });
    EXPECT_EQ(zmlProperty(compiled.id("h"), "width").toDouble(), 20);
    both([](Tree &t) { delete t.id("a"); });
    for (int count : {7, 8}) {
        const std::string w = both([&](Tree &t) { zmlSetProperty(t.root, "count", count); });
        EXPECT_NE(w.find("a is not defined"), std::string::npos) << w;
    }
    EXPECT_EQ(zmlProperty(compiled.id("h"), "width").toDouble(), 20);
    // Another object given the id, then a change of it and of what h reads first.
    both([](Tree &t) {
        auto *other = new TItem;
        other->setParent(t.root);
        zmlSetProperty(other, "width", 44);
        zmlContextOf(t.root)->setId("a", other);
    });
    both([](Tree &t) { zmlSetProperty(t.root, "count", 9); });
    EXPECT_EQ(zmlProperty(compiled.id("h"), "width").toDouble(), 44);
    // w, run again and again, reads u and its attached object, destroys u by a call and
    // then names u again: the name is looked up anew after the call, and fails.
    EXPECT_EQ(zmlProperty(compiled.id("w"), "width").toDouble(), 4);
    const std::string w = both([](Tree &t) { zmlSetProperty(t.root, "x", 60); });
    EXPECT_NE(w.find("u is not defined"), std::string::npos) << w;
    EXPECT_EQ(zmlProperty(compiled.id("w"), "width").toDouble(), 4);
    both([](Tree &t) { zmlSetProperty(t.id("a"), "width", 45); });
    both([](Tree &t) { zmlSetProperty(t.root, "count", 10); });
    EXPECT_EQ(zmlProperty(compiled.id("h"), "width").toDouble(), 45);
}

// A binding run again and again keeps the ids it found and their attached objects;
// once one of them is destroyed, an object made in its place (mostly at its address)
// is not taken for it: the id is looked up anew and names nothing, and an attached
// object is found anew, compiled as interpreted.
TEST(AotDependencies, AnObjectMadeWhereAKeptOneWasIsNotTakenForIt)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    DependencyTwins twins(messages, "reused");
    ASSERT_TRUE(twins.made());
    Tree &compiled = twins.compiled;
    auto both = [&](const std::function<void(Tree &)> &change) { return twins.both(change); };
    // h keeps a; o and n keep d and d's attached object.
    for (int count : {3, 4, 5, 6})
        both([&](Tree &t) { zmlSetProperty(t.root, "count", count); });
    // d's attached object destroyed and another made in its place, of another value.
    both([](Tree &t) {
        delete zmlAttachedObject(t.id("d"), "Style", false);
        zmlSetProperty(t.id("d"), "Style.elevation", 8);
    });
    both([&](Tree &t) { zmlSetProperty(t.root, "count", 7); });
    // a destroyed and a nameless item made in its place.
    both([](Tree &t) {
        delete t.id("a");
        auto *other = new TItem;
        other->setParent(t.root);
        zmlSetProperty(other, "width", 77);
    });
    const std::string w = both([&](Tree &t) { zmlSetProperty(t.root, "count", 8); });
    EXPECT_NE(w.find("a is not defined"), std::string::npos) << w;
    EXPECT_EQ(zmlProperty(compiled.id("h"), "width").toDouble(), 20);
}

// ---------------------------------------------------------------------------
// Contexts: the document created directly with a context object, its component with
// one, and the document as the type of an object of another document's component
// created with one. The compiled documents and their interpreted twins (copies the
// hook does not know) must see the same names.

// An object a view hands in, with `row`, `width` and `label`; given a `root` as well
// (the name of the documents' id), it hides that id where it comes first.
ZObject *contextObject(int row, double width, const char *label, ZObject *root = nullptr)
{
    static const ZDynamicMetaObject meta(&ZObject::staticMetaObject, "AotEntry",
                                         {{"row", "int", ZMetaTypeId::Int}, {"width", "double", ZMetaTypeId::Double},
                                          {"label", "string", ZMetaTypeId::ZString}});
    static const ZDynamicMetaObject withRoot(&ZObject::staticMetaObject, "AotEntryWithRoot",
                                             {{"row", "int", ZMetaTypeId::Int},
                                              {"width", "double", ZMetaTypeId::Double},
                                              {"label", "string", ZMetaTypeId::ZString},
                                              {"root", "var", ZMetaTypeId::ZVariant}});
    auto *o = new ZObject;
    (root ? withRoot : meta).install(o);
    ZDynamicMetaObject::writeValue(o, 0, row);
    ZDynamicMetaObject::writeValue(o, 1, width);
    ZDynamicMetaObject::writeValue(o, 2, ZString(label));
    if (root)
        ZDynamicMetaObject::writeValue(o, 3, ZVariant(root));
    return o;
}
struct ContextScene {
    std::unique_ptr<ZZmlEngine> engine = std::make_unique<ZZmlEngine>();
    std::vector<std::unique_ptr<ZObject>> entries;
    ZObject *direct = nullptr;  // Contexts.zml created with a context object
    ZObject *host = nullptr;    // Host.zml, whose component holds a Contexts
    std::vector<std::shared_ptr<ZZmlContext>> contexts;  // those holding entries 0..2
    ZObject *entry(int i) { return entries[static_cast<std::size_t>(i)].get(); }

    explicit ContextScene(const std::string &dir)
    {
        for (int i = 0; i < 3; ++i)
            entries.emplace_back(contextObject(i + 1, 100.0 * (i + 1), i == 1 ? "cell" : "view"));
        auto withEntry = [&](ZZmlComponent *c, int i, ZObject *parent) {
            auto ctx = std::make_shared<ZZmlContext>(c->creationContext());
            ctx->setContextObject(entry(i));
            contexts.push_back(ctx);
            return c->createWithContext(ctx, parent);
        };
        direct = withEntry(engine->loadComponent(dir + "/Contexts.zml"), 0, nullptr);
        if (direct)
            withEntry(static_cast<ZZmlComponent *>(zmlProperty(direct, "cell").toObject()), 1, direct);
        host = engine->loadComponent(dir + "/Host.zml")->create();
        if (host)
            withEntry(static_cast<ZZmlComponent *>(zmlProperty(host, "holder").toObject()), 2, host);
    }
    ~ContextScene()
    {
        delete direct;
        delete host;
        entries.clear();
        engine.reset();
    }
    std::string state()
    {
        std::ostringstream out;
        if (direct)
            snapshot(direct, "direct", out);
        if (host)
            snapshot(host, "host", out);
        for (std::size_t i = 0; i < entries.size(); ++i)
            snapshot(entries[i].get(), "entry" + std::to_string(i), out);
        return out.str();
    }
};

// Copies of the context documents the unit hook does not know (interpreted twins),
// in a temporary directory of their own; the caller removes it.
std::filesystem::path twinDocuments(const std::string &tag)
{
    auto copies = std::filesystem::temp_directory_path() / ("aot-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(copies);
    for (const char *name : {"Contexts.zml", "Host.zml"})
        std::filesystem::copy_file(std::string(AOT_DOCUMENTS_DIR) + "/" + name, copies / name,
                                   std::filesystem::copy_options::overwrite_existing);
    return copies;
}

// The compiled context documents and their interpreted twins, each in a scene of its
// own; the copies go with them.
struct TwinScenes {
    struct Copies {
        std::filesystem::path dir;
        ~Copies() { std::filesystem::remove_all(dir); }
    } copies;
    ContextScene compiled;
    ContextScene twin;
    explicit TwinScenes(const std::string &tag)
        : copies{twinDocuments(tag)}, compiled(AOT_DOCUMENTS_DIR), twin(copies.dir.string())
    {
    }
    bool complete() const
    {
        return compiled.direct && twin.direct && compiled.contexts.size() == 3 && twin.contexts.size() == 3;
    }
    // A change made to both scenes: the same messages, and the same state after it.
    void both(Messages &messages, const std::function<void(ContextScene &)> &change)
    {
        change(compiled);
        const std::string wc = messages.take();
        change(twin);
        EXPECT_EQ(wc, messages.take());
        EXPECT_EQ(compiled.state(), twin.state());
    }
};

TEST(AotContexts, NamesThroughContextObjectsAndContextsAsTheInterpreterSeesThem)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    const auto copies = twinDocuments("contexts");
    {
        ContextScene compiled(AOT_DOCUMENTS_DIR);
        const std::string wc = messages.take();
        ContextScene twin(copies.string());
        const std::string wt = messages.take();
        ASSERT_TRUE(compiled.direct && compiled.host && twin.direct && twin.host);
        EXPECT_EQ(wc, wt);
        EXPECT_NE(wc.find("ReferenceError: row is not defined"), std::string::npos)
            << "the root of a document used as a type sees no context object of its user:\n" << wc;
        EXPECT_EQ(compiled.state(), twin.state());

        auto both = [&](const std::function<void(ContextScene &)> &change) {
            change(compiled);
            std::string a = messages.take();
            change(twin);
            std::string b = messages.take();
            EXPECT_EQ(a, b);
            EXPECT_EQ(compiled.state(), twin.state());
        };
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(0), 0, 5); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(1), 0, 6); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(1), 1, 0.5); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(1), 2, ZString("longer")); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(2), 0, 9); });
        both([](ContextScene &s) { zmlSetProperty(s.direct, "width", 70); });
        both([](ContextScene &s) { zmlSetProperty(s.direct, "count", 4); });
        both([](ContextScene &s) { zmlSetProperty(s.host, "width", 19); });
    }
    for (const char *name : {"Contexts", "Host"})
        for (const auto &[index, slot] : unit(name).slotOf)
            EXPECT_GT(g_calls[slot], 0) << name << ": the binding of script " << index << " did not run compiled";
    std::filesystem::remove_all(copies);
}

// A view may hand a component's context another object: the names it has come before
// the ids of the contexts around it (here `root`, the document's id, which the cell's
// bindings found before), at the next run, compiled as interpreted.
TEST(AotContexts, AnotherContextObjectHidesAnOuterIdAtTheNextRun)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    {
        TwinScenes scenes("hides");
        ASSERT_TRUE(scenes.complete());
        ContextScene &compiled = scenes.compiled;
        ContextScene &twin = scenes.twin;
        for (ContextScene *s : {&compiled, &twin})
            s->entries.emplace_back(contextObject(4, 40.0, "other", s->entry(2)));
        auto cell = [](ContextScene &s) -> ZObject * {
            for (ZObject *c : s.direct->children())
                if (c->metaObject()->indexOfProperty("a") >= 0)
                    return c;
            return nullptr;
        };
        ASSERT_TRUE(cell(compiled) && cell(twin));
        EXPECT_EQ(zmlProperty(cell(compiled), "a").toDouble(), 2 * 2 + 50);  // row 2, root.width
        messages.take();
        for (ContextScene *s : {&compiled, &twin}) {
            s->contexts[1]->setContextObject(s->entry(3));
            zmlSetProperty(s->direct, "width", 71);
        }
        EXPECT_EQ(messages.take(), "");
        // row and root now both come from the new object: root is entry 2, 300 wide.
        EXPECT_EQ(zmlProperty(cell(compiled), "a").toDouble(), 4 * 2 + 300);
        EXPECT_EQ(compiled.state(), twin.state());
    }
}

// The same after the cell's bindings ran again and again (and keep what they found
// between their runs): the names of a context object handed in later still come first.
TEST(AotContexts, AContextObjectHandedInAfterManyRunsHidesAnOuterId)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    {
        TwinScenes scenes("hides-later");
        ASSERT_TRUE(scenes.complete());
        messages.take();
        auto both = [&](const std::function<void(ContextScene &)> &change) { scenes.both(messages, change); };
        for (int row : {3, 4, 5, 6})
            both([&](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(1), 0, row); });
        for (double width : {60.0, 61.0, 62.0})
            both([&](ContextScene &s) { zmlSetProperty(s.direct, "width", width); });
        both([](ContextScene &s) {
            s.entries.emplace_back(contextObject(7, 70.0, "later", s.entry(2)));
            s.contexts[1]->setContextObject(s.entries.back().get());
        });
        // The cell's nested object reads row, cellRoot, root and width: root is now
        // entry 2 (300 wide) and row 7.
        both([](ContextScene &s) { zmlSetProperty(s.direct, "width", 63); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(2), 1, 310.0); });
        both([](ContextScene &s) { ZDynamicMetaObject::writeValue(s.entry(3), 0, 8); });
    }
}

// The compiled functions keep what they learnt about the roots they saw (which document
// declared them) past the engine that made them: a later engine, whose documents may sit
// where the freed ones were, and a second scene beside it must see the same names.
TEST(AotContexts, ANewEngineAndASecondSceneSeeTheSameNames)
{
    if (hooksIgnored())
        GTEST_SKIP() << "ZML_DISABLE_UNIT_CACHE is set";
    registerEverything();
    Messages messages;
    std::string first;
    {
        ContextScene s(AOT_DOCUMENTS_DIR);
        ASSERT_TRUE(s.direct && s.host);
        first = s.state();
    }
    const std::string w1 = messages.take();
    ContextScene again(AOT_DOCUMENTS_DIR);
    ContextScene beside(AOT_DOCUMENTS_DIR);
    ASSERT_TRUE(again.direct && again.host && beside.direct && beside.host);
    EXPECT_EQ(messages.take(), w1 + w1);
    EXPECT_EQ(again.state(), first);
    EXPECT_EQ(beside.state(), first);
    // Changes to one scene, then the other, alternate the roots each function sees.
    zmlSetProperty(again.direct, "width", 70);
    ZDynamicMetaObject::writeValue(beside.entry(2), 0, 9);
    zmlSetProperty(beside.direct, "width", 70);
    ZDynamicMetaObject::writeValue(again.entry(2), 0, 9);
    EXPECT_EQ(again.state(), beside.state());
    EXPECT_NE(again.state(), first);
}

// ---------------------------------------------------------------------------
// The compiler itself.

// Runs zu-zmlc on a document written to a temporary directory; its exit status and
// what it printed.
std::pair<int, std::string> compile(const std::string &name, const std::string &text, const std::string &options = {})
{
    auto dir = std::filesystem::temp_directory_path() / ("aot-zmlc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".zml")) << text;
    std::string command = std::string(ZU_ZMLC) + " " + options + " --name " + name + " --unit " +
                          (dir / (name + ".cpp")).string() + " --table " + (dir / (name + ".inc")).string() + " " +
                          (dir / (name + ".zml")).string() + " 2>&1";
    std::string output;
    int status = -1;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            output += buf;
        status = ::pclose(p);
    }
    const bool wrote = std::filesystem::exists(dir / (name + ".cpp"));
    std::filesystem::remove_all(dir);
    return {WIFEXITED(status) ? WEXITSTATUS(status) + (wrote ? 100 : 0) : -1, output};
}

TEST(AotCompiler, ThroughAVersionedImportAttachedMembersAreLeftToTheEngine)
{
    // The engine hides members of a higher revision than the import's from `Style.x`.
    auto [status, output] = compile("Versioned", "import Test.Items 1.0\nItem {\n    width: Style.elevation + 1\n"
                                                 "    height: other.width\n    Item { id: other }\n}\n",
                                    "--verbose --attached-type Style");
    EXPECT_EQ(status, 100) << output;
    EXPECT_NE(output.find("Versioned.zml:3:17: interpreted: Style.elevation through a versioned import"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("1 of 2 bindings compiled"), std::string::npos) << output;
}

TEST(AotCompiler, ADocumentThatDoesNotParseFailsWithFileLineAndColumn)
{
    auto [status, output] = compile("Bad", "import Test.Items\nItem {\n    width: (1 +\n}\n");
    EXPECT_EQ(status, 1) << output << " (1: failed without writing anything)";
    EXPECT_NE(output.find("Bad.zml:4:1:"), std::string::npos) << output;
}

// The deepest expressions a document may hold compile (the code generator stays within
// the nesting limit); deeper ones are the parser's error, not a crash.
TEST(AotCompiler, DeepExpressionsCompileUpToTheNestingLimit)
{
    auto repeat = [](const std::string &s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    auto [status, output] = compile("Deep", "import Test.Items\nItem {\n    width: 1" + repeat(" + 1", 253) +
                                                "\n    height: parent" + repeat(".parent", 253) + ".width\n}\n");
    EXPECT_EQ(status, 100) << output;
    for (const std::string &deep : {"1" + repeat("+1", 10000), "parent" + repeat(".parent", 100000)}) {
        auto [st, out] = compile("Deeper", "import Test.Items\nItem {\n    width: " + deep + "\n}\n");
        EXPECT_EQ(st, 1) << out;
        EXPECT_NE(out.find("Deeper.zml:3:"), std::string::npos) << out;
        EXPECT_NE(out.find("Nesting too deep"), std::string::npos) << out;
    }
}

}  // namespace
