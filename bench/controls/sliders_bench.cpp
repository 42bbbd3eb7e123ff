// Creating 1,000 Sliders in a window from the compiled units and from the document
// text, and the memory each Slider takes: plain sliders, and discrete ones that carry
// eleven tick marks each.
//
// The interpreted case reads a copy of Slider.zml beside the application document:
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
    return verdantbench::appDirectory(std::string("sliders-bench-") + (interpreted ? "text-" : "units-") +
                                          (discrete ? "discrete" : "plain"),
                                      app(discrete), interpreted, {"Slider.zml"});
}

void createSliders(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const bool discrete = state.range(0) != 0;
    const std::optional<double> bytes = createEachRound(state, appDirectory(interpreted, discrete));
    if (bytes)
        state.counters["bytes_per_slider"] = *bytes / 1000.0;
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
