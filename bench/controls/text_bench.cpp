// Typing into text areas and creating text fields.
//
// Typing: 1,000 keys, one at a time through the window's key delivery, into a text
// area that already holds 100,000 characters (1,250 lines of 80, or one line), with
// the cursor at the end or in the middle, beside the same 1,000 keys into an empty
// area. The cost of a key should not grow with the text: an edit updates the lines it
// touches, not a layout or a copy of the whole text.
//
// Creating: 1,000 TextFields in a window from the compiled units and from the
// document text (a copy of TextField.zml beside the application, which the unit
// registry does not answer for), with the memory each field takes.
#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoscenedriver.h>
#include <zvireotext.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

struct Quiet {
    ZMessageHandler old = zInstallMessageHandler([](const std::string &) {});
    ZZmlMessageHandler oldZml = zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
    ~Quiet()
    {
        zInstallMessageHandler(old);
        zmlInstallMessageHandler(oldZml);
    }
};

std::filesystem::path appDirectory(const std::string &name, const std::string &source, const char *copyDocument)
{
    auto dir = std::filesystem::temp_directory_path() / ("verdant-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "App.zml") << source;
    if (copyDocument)
        std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / copyDocument, dir / copyDocument,
                                   std::filesystem::copy_options::overwrite_existing);
    return dir;
}

// ---------------------------------------------------------------------------
// Typing

const char *kAreaApp = R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 800
    height: 600
    TextArea { objectName: "area"; placeholderText: "Notes" }
}
)";

enum class Start { Empty, Lines, OneLine };

void typeIntoArea(benchmark::State &state, Start start, bool middle)
{
    Quiet quiet;
    const auto dir = appDirectory("area", kAreaApp, nullptr);
    ZZmlEngine engine;
    engine.addImportPath(VERDANT_IMPORT_PATH);
    ZZmlComponent *app = engine.loadComponent((dir / "App.zml").string());
    std::unique_ptr<ZObject> root(app->isReady() ? app->create() : nullptr);
    if (!root) {
        state.SkipWithError("the application was not created");
        return;
    }
    ZVireoTextInput *area = nullptr;
    for (ZObject *c : root->children())
        if (c->objectName() == "area")
            area = zobject_cast<ZVireoTextInput>(c);
    if (!area) {
        state.SkipWithError("no text area");
        return;
    }
    std::string initial;
    if (start == Start::Lines) {
        for (int i = 0; i < 1250; ++i)
            initial += std::string(79, 'x') + "\n";
    } else if (start == Start::OneLine) {
        initial = std::string(100000, 'x');
    }
    ZVireoSceneDriver driver(root.get());
    driver.focus(area, ZVireo::MouseFocusReason);
    const int at = middle ? static_cast<int>(initial.size() / 2) : static_cast<int>(initial.size());
    for (auto _ : state) {
        state.PauseTiming();
        area->setText(initial);
        area->setCursorPosition(at);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            driver.key(ZVireo::Key_A, "a");
    }
    if (area->length() != static_cast<int>(initial.size()) + 1000)
        state.SkipWithError("keys were lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}

void BM_Type1000KeysIntoAnEmptyArea(benchmark::State &state)
{
    typeIntoArea(state, Start::Empty, false);
}
void BM_Type1000KeysAtTheEndOf100000CharactersInLines(benchmark::State &state)
{
    typeIntoArea(state, Start::Lines, false);
}
void BM_Type1000KeysInTheMiddleOf100000CharactersInLines(benchmark::State &state)
{
    typeIntoArea(state, Start::Lines, true);
}
void BM_Type1000KeysAtTheEndOfOneLineOf100000Characters(benchmark::State &state)
{
    typeIntoArea(state, Start::OneLine, false);
}
BENCHMARK(BM_Type1000KeysIntoAnEmptyArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1000KeysAtTheEndOf100000CharactersInLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1000KeysInTheMiddleOf100000CharactersInLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1000KeysAtTheEndOfOneLineOf100000Characters)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Creating

const char *kFieldsApp = R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 1000
    height: 1000
    Repeater {
        model: 1000
        TextField { placeholderText: "Name" }
    }
}
)";

void createFields(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const auto dir = appDirectory(interpreted ? "fields-text" : "fields-units", kFieldsApp,
                                  interpreted ? "TextField.zml" : nullptr);
    ZZmlEngine engine;
    engine.addImportPath(VERDANT_IMPORT_PATH);
    ZZmlComponent *app = engine.loadComponent((dir / "App.zml").string());
    if (!app->isReady()) {
        state.SkipWithError(app->errorString().c_str());
        return;
    }
    std::size_t bytes = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.clearComponentCache();  // each round loads the TextField document again
        app = engine.loadComponent((dir / "App.zml").string());
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        ZObject *root = app->create();
        state.PauseTiming();
        bytes += mallinfo2().uordblks - before;
        ++rounds;
        delete root;
        state.ResumeTiming();
    }
    state.counters["bytes_per_field"] = static_cast<double>(bytes) / static_cast<double>(rounds) / 1000.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}

void BM_Create1000TextFieldsFromUnits(benchmark::State &state)
{
    createFields(state, false);
}
void BM_Create1000TextFieldsFromText(benchmark::State &state)
{
    createFields(state, true);
}
BENCHMARK(BM_Create1000TextFieldsFromUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create1000TextFieldsFromText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
