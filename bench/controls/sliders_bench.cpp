// Creating 1,000 Sliders in a window from the compiled units and from the document
// text, and the memory each Slider takes: plain sliders, and discrete ones that carry
// eleven tick marks each.
//
// The interpreted case reads a copy of Slider.zml beside the application document:
// a document beside the application is found first, and its file URL is none the
// unit registry answers for.
#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

std::string app(bool discrete)
{
    return std::string(R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 1000
    height: 1000
    Repeater {
        model: 1000
        Slider { value: 0.4)") +
           (discrete ? "; stepSize: 0.1; snapMode: Slider.SnapAlways" : "") + R"( }
    }
}
)";
}

std::filesystem::path appDirectory(bool interpreted, bool discrete)
{
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("verdant-sliders-bench-") + (interpreted ? "text-" : "units-") +
                (discrete ? "discrete-" : "plain-") + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "App.zml") << app(discrete);
    if (interpreted)
        std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / "Slider.zml", dir / "Slider.zml",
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

void createSliders(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const bool discrete = state.range(0) != 0;
    const auto dir = appDirectory(interpreted, discrete);
    ZZmlEngine engine;
    engine.addImportPath(VERDANT_IMPORT_PATH);
    ZZmlComponent *component = engine.loadComponent((dir / "App.zml").string());
    if (!component->isReady()) {
        state.SkipWithError(component->errorString().c_str());
        return;
    }
    std::size_t bytes = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.clearComponentCache();  // each round loads the Slider document again
        component = engine.loadComponent((dir / "App.zml").string());
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        ZObject *root = component->create();
        state.PauseTiming();
        if (!root) {
            state.SkipWithError("the application was not created");
            break;
        }
        bytes += mallinfo2().uordblks - before;
        ++rounds;
        delete root;
        state.ResumeTiming();
    }
    if (rounds)
        state.counters["bytes_per_slider"] = static_cast<double>(bytes) / static_cast<double>(rounds) / 1000.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}

void BM_Create1000SlidersFromUnits(benchmark::State &state)
{
    createSliders(state, false);
}
void BM_Create1000SlidersFromText(benchmark::State &state)
{
    createSliders(state, true);
}
BENCHMARK(BM_Create1000SlidersFromUnits)->ArgName("discrete")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create1000SlidersFromText)->ArgName("discrete")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
