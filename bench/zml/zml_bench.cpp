// The engine's costs: parsing a document versus reading its compiled unit, one
// evaluation of a simple and of a complex binding, re-evaluation after a change,
// and creating objects from a component.
#include "testtypes.h"

#include <zmlparser.h>
#include <zmlprivate_p.h>
#include <zmlunit.h>

#include <benchmark/benchmark.h>

#include <zglobal.h>

#include <filesystem>
#include <fstream>

namespace {

// About 100 lines, in the shape of a control document.
std::string hundredLineDocument()
{
    // Seven lines here, 12 rectangles of eight lines and the closing brace make 104 lines. The
    // divisor i + 2 runs from 2 to 13, so the width expressions differ.
    std::string s = "import Test.Items\nimport Test.Items as T\n\nT.Item {\n    id: control\n"
                    "    readonly property bool hasIcon: text.length > 0 || count > 0\n"
                    "    implicitWidth: Math.max(width + x, implicitWidth + opacity)\n";
    for (int i = 0; i < 12; ++i) {
        s += "    Rectangle {\n";
        s += "        id: r" + std::to_string(i) + "\n";
        s += "        width: control.enabled ? control.width / " + std::to_string(i + 2) + " : 0\n";
        s += "        radius: Style.roundedScale === Style.FullScale ? height / 2 : Style.roundedScale\n";
        s += "        color: !control.enabled ? \"#60000000\" : control.count > 2 ? Zu.rgba(1, 0, 0, 1) : \"white\"\n";
        s += "        Style.elevation: control.count > 0 ? 8 : 2\n";
        s += "        border.width: 1\n";
        s += "    }\n";
    }
    s += "}\n";
    return s;
}

// The global object's constructor runs before main, so the test types are registered and messages
// are dropped before the first benchmark starts.
struct Silence {
    Silence()
    {
        zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
        registerTestTypes();
    }
} silence;

void BM_ParseDocument(benchmark::State &state)
{
    std::string src = hundredLineDocument();
    for (auto _ : state) {
        // The document is destroyed at the end of each round, so the time covers freeing it as
        // well as parsing.
        auto doc = zml::parseDocument(src, "Doc.zml", nullptr);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_ParseDocument);

void BM_ReadCompiledUnit(benchmark::State &state)
{
    std::string src = hundredLineDocument();
    // The unit is written once, before timing, from the same text that BM_ParseDocument parses, so
    // the two results can be compared.
    std::string unit = zml::writeUnit(*zml::parseDocument(src, "Doc.zml", nullptr));
    state.counters["unit_bytes"] = static_cast<double>(unit.size());
    state.counters["text_bytes"] = static_cast<double>(src.size());
    for (auto _ : state) {
        auto doc = zml::readUnit(unit.data(), unit.size(), nullptr);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ReadCompiledUnit);

// A loaded scene and a pre-parsed script evaluated in it.
struct Scene {
    std::filesystem::path dir;
    std::unique_ptr<ZZmlEngine> engine;
    ZObject *root = nullptr;
    explicit Scene(const std::string &src)
    {
        // Named by the process id alone, so two Scenes alive at once would share one Scene.zml.
        // Each benchmark here holds a single Scene.
        dir = std::filesystem::temp_directory_path() / ("zmlbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Scene.zml") << src;
        engine = std::make_unique<ZZmlEngine>();
        root = engine->loadComponent((dir / "Scene.zml").string())->create();
    }
    ~Scene()
    {
        // The order matters: the root goes while the engine that created it still exists, then the
        // engine, then the directory.
        delete root;
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};

// The binding of b follows a: it starts at 20 for a width of 10.
const char *kScene = R"(
import Test.Items
Item {
    id: control
    width: 120
    count: 1
    property bool flat: false
    Item { id: a; width: 10 }
    Item { id: b; width: a.width * 2 }
}
)";

// Times evaluation alone, as the expression is parsed once beforehand. The scope takes its
// document and context from the root's object data, so a, b and control resolve as they do in the
// document's own bindings. One CaptureSet serves all the rounds, and starting it again is part of
// the measured time.
void evaluateScript(benchmark::State &state, const char *expr)
{
    Scene scene(kScene);
    auto script = zml::parseScript(expr, "bench", nullptr);
    auto od = ZZmlInternal::objectData(scene.root);
    ZZmlInternal::Scope s;
    s.engine = scene.engine.get();
    s.doc = od->doc.get();
    s.context = od->context.get();
    s.scopeObject = scene.root;
    ZZmlInternal::CaptureSet captured;
    s.capture = &captured;
    for (auto _ : state) {
        captured.begin(false);
        ZVariant v;
        std::string err;
        if (!ZZmlInternal::evaluateScript(s, *script, &v, &err))
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(v);
    }
}

void BM_EvaluateSimpleBinding(benchmark::State &state)
{
    evaluateScript(state, "a.width * 2");
}
BENCHMARK(BM_EvaluateSimpleBinding);

void BM_EvaluateComplexBinding(benchmark::State &state)
{
    // The values in kScene choose the branches: count is 1, so count > 0 is true, and flat is
    // false, so flat && count > 2 is false. Changing them changes what is measured.
    evaluateScript(state, "Math.max(control.width + Style.padding(flat, count > 0), b.width + a.width) + "
                          "(Style.roundedScale === Style.FullScale ? control.width / 2 : Style.roundedScale) + "
                          "(!control.enabled ? 0 : flat && count > 2 ? 1 : 2)");
}
BENCHMARK(BM_EvaluateComplexBinding);

void BM_ReevaluateAfterChange(benchmark::State &state)
{
    Scene scene(kScene);
    ZObject *a = zmlContextOf(scene.root)->lookupId("a");
    ZZmlProperty width(a, "width");
    double w = 0;
    for (auto _ : state) {
        // Each write differs from the one before, so there is always a change to pass on: writing
        // 1 makes b 2 wide, writing 2 makes it 4.
        width.write(w += 1);  // b's binding runs again
    }
}
BENCHMARK(BM_ReevaluateAfterChange);

void BM_Create1000FromOneComponent(benchmark::State &state)
{
    // The cell's bindings reach out of the component to root and chain inside it: root.width 100
    // gives a width of 50 and a radius of 12.5.
    Scene scene(R"(
import Test.Items
Item {
    id: root
    width: 100
    property Component cell: Rectangle { width: root.width / 2; radius: width / 4; color: "red"; count: 3 }
}
)");
    // The unchecked cast relies on the scene declaring cell as a Component.
    auto *cell = static_cast<ZZmlComponent *>(scene.root->property("cell").toObject());
    for (auto _ : state) {
        // A new holder each round; it is destroyed inside the loop, so its destruction counts in
        // the time too.
        ZObject holder;
        for (int i = 0; i < 1000; ++i)
            cell->create(&holder);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Create1000FromOneComponent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
