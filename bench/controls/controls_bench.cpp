// Creating 1,000 Buttons in a window from the compiled units and from the document
// text, the memory each Button takes, and a theme switch over all of them.
//
// The interpreted case reads a copy of Button.zml beside the application document:
// a document beside the application is found first, and its file URL is none the
// unit registry answers for.
#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

const char *kApp = R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 1000
    height: 1000
    Repeater {
        model: 1000
        Button { text: "Button" }
    }
}
)";

std::filesystem::path appDirectory(bool interpreted)
{
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("verdant-bench-") + (interpreted ? "text-" : "units-") + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "App.zml") << kApp;
    if (interpreted)
        std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / "Button.zml", dir / "Button.zml",
                                   std::filesystem::copy_options::overwrite_existing);
    return dir;
}

struct Quiet {
    ZMessageHandler old = zInstallMessageHandler([](const std::string &) {});
    ZZmlMessageHandler oldZml = zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
    ~Quiet()
    {
        zInstallMessageHandler(old);
        zmlInstallMessageHandler(oldZml);
    }
};

void createButtons(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const auto dir = appDirectory(interpreted);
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
        engine.clearComponentCache();  // each round loads the Button document again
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
    state.counters["bytes_per_button"] = static_cast<double>(bytes) / static_cast<double>(rounds) / 1000.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}

void BM_Create1000ButtonsFromUnits(benchmark::State &state)
{
    createButtons(state, false);
}
void BM_Create1000ButtonsFromText(benchmark::State &state)
{
    createButtons(state, true);
}
BENCHMARK(BM_Create1000ButtonsFromUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create1000ButtonsFromText)->Unit(benchmark::kMillisecond);

void BM_ThemeSwitchOver1000Buttons(benchmark::State &state)
{
    Quiet quiet;
    const auto dir = appDirectory(false);
    ZZmlEngine engine;
    engine.addImportPath(VERDANT_IMPORT_PATH);
    ZZmlComponent *app = engine.loadComponent((dir / "App.zml").string());
    std::unique_ptr<ZObject> root(app->isReady() ? app->create() : nullptr);
    if (!root) {
        state.SkipWithError("the application was not created");
        return;
    }
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        zmlSetProperty(root.get(), "Verdant.theme", ZVariant(theme));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_ThemeSwitchOver1000Buttons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
