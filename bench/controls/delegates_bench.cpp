// A ListView of ItemDelegates: creating it, one scroll step and a theme switch, for a
// model of 1,000 rows and one of 100,000, from the compiled units and from the
// document text, with the memory the created list takes. The cost should follow
// what is shown (a window's worth of rows), not the model's size.
//
// The row counts are the benchmark's argument; by default 1,000 and 100,000, or the
// comma-separated list in VERDANT_BENCH_ROWS (a view that creates every row makes the
// large model slow and large: bound it there).
//
// The interpreted case reads a copy of ItemDelegate.zml beside the application
// document: a document beside the application is found first, and its file URL is
// none the unit registry answers for.
#include "benchsupport.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace verdantbench;

std::string app(long rows)
{
    return R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 400
    height: 480
    ListView {
        objectName: "list"
        width: 400
        height: 480
        model: )" +
           std::to_string(rows) + R"(
        delegate: ItemDelegate {
            required property int index
            width: 400
            text: "Row " + index
        }
    }
}
)";
}

std::filesystem::path appDirectory(bool interpreted, long rows)
{
    return verdantbench::appDirectory(
        std::string("delegates-bench-") + (interpreted ? "text-" : "units-") + std::to_string(rows), app(rows),
        interpreted, {"ItemDelegate.zml"});
}

void create(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    const long rows = state.range(0);
    const auto dir = appDirectory(interpreted, rows);
    if (const std::optional<double> bytes = createEachRound(state, dir))
        state.counters["bytes"] = *bytes;
    std::filesystem::remove_all(dir);
}

// Runs `step` on a created list, alternating its argument 0 and 1.
template <typename Step>
void onList(benchmark::State &state, bool interpreted, Step step)
{
    Quiet quiet;
    const long rows = state.range(0);
    const auto dir = appDirectory(interpreted, rows);
    CreatedApp created(dir);
    ZObject *list = created.root ? findNamed(created.root.get(), "list") : nullptr;
    if (!list) {
        state.SkipWithError("the application was not created");
        return;
    }
    int flip = 0;
    for (auto _ : state) {
        flip = 1 - flip;
        step(created.root.get(), list, flip);
    }
    created.root.reset();
    std::filesystem::remove_all(dir);
}

void scroll(benchmark::State &state, bool interpreted)
{
    // One row down, then back up.
    onList(state, interpreted,
           [](ZObject *, ZObject *list, int flip) { zmlSetProperty(list, "contentY", ZVariant(flip * 48.0)); });
}

void themeSwitch(benchmark::State &state, bool interpreted)
{
    onList(state, interpreted,
           [](ZObject *root, ZObject *, int flip) { zmlSetProperty(root, "Verdant.theme", ZVariant(flip)); });
}

void BM_CreateListFromUnits(benchmark::State &state)
{
    create(state, false);
}
void BM_CreateListFromText(benchmark::State &state)
{
    create(state, true);
}
void BM_ScrollStepFromUnits(benchmark::State &state)
{
    scroll(state, false);
}
void BM_ScrollStepFromText(benchmark::State &state)
{
    scroll(state, true);
}
void BM_ThemeSwitchFromUnits(benchmark::State &state)
{
    themeSwitch(state, false);
}
void BM_ThemeSwitchFromText(benchmark::State &state)
{
    themeSwitch(state, true);
}

std::vector<long> rowCounts()
{
    std::vector<long> counts;
    const char *env = std::getenv("VERDANT_BENCH_ROWS");
    std::stringstream in(env && *env ? env : "1000,100000");
    for (std::string part; std::getline(in, part, ',');)
        if (const long n = std::atol(part.c_str()); n > 0)
            counts.push_back(n);
    return counts;
}

void registerAll()
{
    const std::vector<long> counts = rowCounts();
    const std::pair<const char *, void (*)(benchmark::State &)> benches[] = {
        {"BM_CreateListFromUnits", BM_CreateListFromUnits},   {"BM_CreateListFromText", BM_CreateListFromText},
        {"BM_ScrollStepFromUnits", BM_ScrollStepFromUnits},   {"BM_ScrollStepFromText", BM_ScrollStepFromText},
        {"BM_ThemeSwitchFromUnits", BM_ThemeSwitchFromUnits}, {"BM_ThemeSwitchFromText", BM_ThemeSwitchFromText},
    };
    for (const auto &[name, fn] : benches) {
        benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(name, fn);
        const bool scrolling = std::string(name).find("Scroll") != std::string::npos;
        b->ArgName("rows")->Unit(scrolling ? benchmark::kMicrosecond : benchmark::kMillisecond);
        for (long n : counts)
            b->Arg(n);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
