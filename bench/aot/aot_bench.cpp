// Compiled units against document texts, compiled bindings against the interpreter.
//
//   BM_Load*      loading documents: the engine reading the compiled unit (served by
//                 a unit-cache hook, checked against the text's hash) or parsing the text
//   BM_CreateTree loading and creating a control-shaped document's object tree
//   BM_Evaluate   one evaluation of a binding, compiled or interpreted, with the same
//                 scope, context and dependency capture the engine gives it
//   BM_Reevaluate a change that makes several bindings of the tree run again
//
// The benchmark document is compiled by zu-zmlc at build time; the units of the
// control documents are written at start-up, as zu-zmlc writes them.
#include "testtypes.h"

#include <zmlparser.h>
#include <zmlprivate_p.h>
#include <zmlregister.h>
#include <zmlunit.h>
#include <zurl.h>

#include <benchmark/benchmark.h>

#include <zglobal.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern const unsigned char verdant_unit_Control[];

#define VERDANT_BINDING_END {0, ZMetaTypeId::Void, {}, nullptr}
#define VERDANT_BINDING_TABLE(Name, ...) \
    const ZZmlPrivate::CompiledBindingEntry bench_bindings_##Name[] = {__VA_ARGS__};
#include "Control.inc"
#undef VERDANT_BINDING_TABLE
#undef VERDANT_BINDING_END

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Texts and units by path; copies of the texts elsewhere, which the hook does not know.
struct Documents {
    std::filesystem::path copies;
    std::map<std::string, std::string> units;  // path -> unit bytes (control documents)
    std::map<std::string, ZZmlPrivate::PrecompiledUnitRecord> records;
    std::vector<std::string> controls;      // paths served from units
    std::vector<std::string> controlTexts;  // the same documents as copies
    std::string control = AOT_BENCH_DOCUMENT;
    std::string controlCopy;

    Documents()
    {
        copies = std::filesystem::temp_directory_path() / ("aotbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(copies);
        static const ZZmlPrivate::CompiledBindingEntry noBindings[] = {{0, ZMetaTypeId::Void, {}, nullptr}};
        for (const auto &entry : std::filesystem::directory_iterator(VERDANT_CONTROLS_DIR)) {
            const std::string path = entry.path().string();
            const std::string text = readFile(path);
            auto doc = zml::parseDocument(text, path, nullptr);
            if (!doc)
                continue;
            units[path] = zml::writeUnit(*doc);
            records[path] = {units[path].data(), noBindings, nullptr};
            controls.push_back(path);
            auto copy = copies / entry.path().filename();
            std::filesystem::copy_file(entry.path(), copy, std::filesystem::copy_options::overwrite_existing);
            controlTexts.push_back(copy.string());
        }
        records[control] = {verdant_unit_Control, bench_bindings_Control, nullptr};
        controlCopy = (copies / "Control.zml").string();
        std::filesystem::copy_file(control, controlCopy, std::filesystem::copy_options::overwrite_existing);
    }
    ~Documents() { std::filesystem::remove_all(copies); }
};

Documents &documents()
{
    static Documents d;
    return d;
}

const ZZmlPrivate::PrecompiledUnitRecord *lookupCachedUnit(const ZUrl &url)
{
    auto &r = documents().records;
    auto it = r.find(url.path().toStdString());
    return it == r.end() ? nullptr : &it->second;
}

struct Setup {
    Setup()
    {
        zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
        registerTestTypes();
        documents();
        static ZZmlPrivate::UnitCacheHookRecord hook{0, &lookupCachedUnit};
        ZZmlPrivate::zmlregister(ZZmlPrivate::UnitCacheHookRegistration, &hook);
#ifdef VERDANT_PLUGIN
        // The plugin registers its bundles and its unit registry when loaded.
        plugin = dlopen(VERDANT_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
#endif
    }
    void *plugin = nullptr;
} setup;

// ---------------------------------------------------------------------------
// Loading

void loadAll(benchmark::State &state, const std::vector<std::string> &paths)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<ZZmlEngine>();
        state.ResumeTiming();
        for (const std::string &p : paths)
            benchmark::DoNotOptimize(engine->loadComponent(p)->isReady());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void BM_LoadControlDocumentsFromText(benchmark::State &state) { loadAll(state, documents().controlTexts); }
void BM_LoadControlDocumentsFromUnits(benchmark::State &state) { loadAll(state, documents().controls); }
BENCHMARK(BM_LoadControlDocumentsFromText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadControlDocumentsFromUnits)->Unit(benchmark::kMicrosecond);

// The formats alone: parsing the texts against reading the units, no engine.
void BM_ParseControlDocuments(benchmark::State &state)
{
    std::vector<std::string> texts;
    for (const auto &p : documents().controls)
        texts.push_back(readFile(p));
    for (auto _ : state)
        for (const std::string &t : texts)
            benchmark::DoNotOptimize(zml::parseDocument(t, "Doc.zml", nullptr));
}
void BM_ReadControlUnits(benchmark::State &state)
{
    for (auto _ : state)
        for (const auto &[path, unit] : documents().units)
            benchmark::DoNotOptimize(zml::readUnit(unit.data(), unit.size(), nullptr));
}
BENCHMARK(BM_ParseControlDocuments)->Unit(benchmark::kMicrosecond);

// The same documents from the plugin: the engine asks the plugin's unit registry and
// checks each unit against the text in the plugin's bundle.
void BM_LoadControlDocumentsFromPlugin(benchmark::State &state)
{
    if (!setup.plugin) {
        state.SkipWithError("the plugin is not built");
        return;
    }
    std::vector<std::string> urls;
    for (const std::string &p : documents().controls)
        urls.push_back("zrc:/zu/zml/ZuVireo/Controls/Verdant/" + std::filesystem::path(p).filename().string());
    loadAll(state, urls);
}
BENCHMARK(BM_LoadControlDocumentsFromPlugin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadControlUnits)->Unit(benchmark::kMicrosecond);

void createTree(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<ZZmlEngine>();
        state.ResumeTiming();
        ZObject *root = engine->loadComponent(path)->create();
        if (!root)
            state.SkipWithError("not created");
        delete root;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
void BM_CreateTreeFromText(benchmark::State &state) { createTree(state, documents().controlCopy); }
void BM_CreateTreeFromUnit(benchmark::State &state) { createTree(state, documents().control); }
BENCHMARK(BM_CreateTreeFromText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateTreeFromUnit)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Evaluation

// The benchmark document created from its unit, its bindings by "object.property".
struct Tree {
    std::unique_ptr<ZZmlEngine> engine = std::make_unique<ZZmlEngine>();
    ZObject *root = nullptr;
    std::map<std::string, std::shared_ptr<ZZmlInternal::Binding>> bindings;

    explicit Tree(const std::string &path)
    {
        root = engine->loadComponent(path)->create();
        collect(root, "control");
    }
    ~Tree()
    {
        delete root;
        engine.reset();
    }
    void collect(ZObject *o, const std::string &name)
    {
        if (auto *od = ZZmlInternal::objectData(o))
            for (const auto &b : od->bindings)
                bindings[name + "." + b->propertyName()] = b;
        auto ctx = zmlContextOf(root);
        int n = 0;
        for (ZObject *child : o->children()) {
            std::string id;
            for (const char *candidate : {"content", "background", "indicator"})
                if (ctx->lookupId(candidate) == child)
                    id = candidate;
            collect(child, id.empty() ? name + "/" + std::to_string(n) : id);
            ++n;
        }
    }
};

Tree &compiledTree()
{
    static Tree t(documents().control);
    return t;
}

void evaluate(benchmark::State &state, const std::string &which, bool compiled)
{
    Tree &t = compiledTree();
    auto it = t.bindings.find(which);
    if (it == t.bindings.end() || !it->second->decl->compiled) {
        state.SkipWithError(("no compiled binding " + which).c_str());
        return;
    }
    const ZZmlInternal::Binding &b = *it->second;
    ZZmlInternal::CaptureSet captured;
    ZZmlInternal::Scope s;
    s.engine = t.engine.get();
    s.doc = b.doc.get();
    s.context = b.context.get();
    s.scopeObject = b.scope();
    s.capture = &captured;
    for (auto _ : state) {
        captured.begin(false);
        ZVariant v;
        std::string error;
        bool ok = compiled ? ZZmlInternal::runCompiled(s, *b.decl->compiled, &v, &error)
                           : ZZmlInternal::evaluateScript(s, *b.decl->script, &v, &error);
        if (!ok)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(v);
    }
}

// Every binding of the tree once.
void evaluateAll(benchmark::State &state, bool compiled)
{
    Tree &t = compiledTree();
    ZZmlInternal::CaptureSet captured;
    std::vector<ZZmlInternal::Scope> scopes;
    std::vector<const ZZmlInternal::Binding *> list;
    for (const auto &[name, b] : t.bindings) {
        if (!b->decl->compiled)
            continue;
        ZZmlInternal::Scope s;
        s.engine = t.engine.get();
        s.doc = b->doc.get();
        s.context = b->context.get();
        s.scopeObject = b->scope();
        s.capture = &captured;
        scopes.push_back(s);
        list.push_back(b.get());
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            captured.begin(false);
            ZVariant v;
            std::string error;
            if (compiled)
                ZZmlInternal::runCompiled(scopes[i], *list[i]->decl->compiled, &v, &error);
            else
                ZZmlInternal::evaluateScript(scopes[i], *list[i]->decl->script, &v, &error);
            benchmark::DoNotOptimize(v);
        }
    }
    state.counters["bindings"] = static_cast<double>(list.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}

void BM_EvaluateAllBindingsCompiled(benchmark::State &state) { evaluateAll(state, true); }
void BM_EvaluateAllBindingsInterpreted(benchmark::State &state) { evaluateAll(state, false); }
BENCHMARK(BM_EvaluateAllBindingsCompiled);
BENCHMARK(BM_EvaluateAllBindingsInterpreted);

// A few bindings on their own, each compiled and interpreted.
const char *const kBindings[] = {
    "control.implicitWidth",  // Math.max of sums of the root's properties
    "control.x",              // an invokable of the attached object
    "control.hasText",        // text length, || on a comparison
    "content.color",          // a conditional chain through an id and attached objects
    "background.radius",      // an enumeration and a conditional
    "background.color",       // Zu.rgba with conditionals
    "indicator.x",            // a text's truth, arithmetic on the root's properties
};
struct Register {
    Register()
    {
        for (const char *b : kBindings)
            for (bool compiled : {true, false})
                benchmark::RegisterBenchmark(
                    (std::string("BM_Evaluate/") + b + (compiled ? "/compiled" : "/interpreted")).c_str(),
                    [b, compiled](benchmark::State &s) { evaluate(s, b, compiled); });
    }
} registerEvaluations;

// A change of the root's content width: the root's implicit width and the content's
// width run again and are written.
void reevaluate(benchmark::State &state, const std::string &path)
{
    Tree t(path);
    ZZmlProperty width(t.root, "implicitContentWidth");
    double w = 40;
    for (auto _ : state)
        width.write(w += 1);
}
void BM_ReevaluateCompiled(benchmark::State &state) { reevaluate(state, documents().control); }
void BM_ReevaluateInterpreted(benchmark::State &state) { reevaluate(state, documents().controlCopy); }
BENCHMARK(BM_ReevaluateCompiled);
BENCHMARK(BM_ReevaluateInterpreted);

}  // namespace

BENCHMARK_MAIN();
