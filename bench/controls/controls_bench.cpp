// Creating 1,000 Buttons in a window from the compiled units and from the document
// text, the memory each Button takes, and a theme switch over all of them.
//
// The interpreted case reads a copy of Button.zml beside the application document:
// a document beside the application is found first, and its file URL is none the
// unit registry answers for.
#include "benchsupport.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace verdantbench;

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
    return verdantbench::appDirectory(interpreted ? "bench-text" : "bench-units", kApp, interpreted, {"Button.zml"});
}

void createButtons(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const std::optional<double> bytes = createEachRound(state, appDirectory(interpreted));
    if (!bytes)
        return;
    state.counters["bytes_per_button"] = *bytes / 1000.0;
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
    CreatedApp app(appDirectory(false));
    if (!app.root) {
        state.SkipWithError("the application was not created");
        return;
    }
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        zmlSetProperty(app.root.get(), "Verdant.theme", ZVariant(theme));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_ThemeSwitchOver1000Buttons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
