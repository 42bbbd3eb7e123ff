// A tumbler of 1,000 entries: its creation from the compiled unit and from the
// document text, and one step of its wheel (a whole entry, and a quarter entry as a
// drag moves it), beside the same step on wheels of 10 and 10,000 entries: the view
// makes delegates only for the entries on its path, so a step costs the same
// whatever the size of the model.
//
// The interpreted case reads a copy of Tumbler.zml beside the application document:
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

std::string app(int entries)
{
    return "import ZuVireo\nimport ZuVireo.Controls.Verdant\n\nItem {\n    width: 200\n    height: 400\n"
           "    Tumbler { objectName: \"wheel\"; model: " +
           std::to_string(entries) + " }\n}\n";
}

std::filesystem::path appDirectory(int entries, bool interpreted)
{
    return verdantbench::appDirectory("tumbler-bench-" + std::to_string(entries) + (interpreted ? "-text" : "-units"),
                                      app(entries), interpreted, {"Tumbler.zml"});
}

void createTumbler(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    if (const std::optional<double> bytes = createEachRound(state, appDirectory(1000, interpreted)))
        state.counters["bytes_per_tumbler"] = *bytes;
}

void BM_Create1000EntryTumblerFromUnit(benchmark::State &state)
{
    createTumbler(state, false);
}
void BM_Create1000EntryTumblerFromText(benchmark::State &state)
{
    createTumbler(state, true);
}
BENCHMARK(BM_Create1000EntryTumblerFromUnit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Create1000EntryTumblerFromText)->Unit(benchmark::kMicrosecond);

// One step of the wheel: the argument is the number of entries; the second one the
// step in quarter entries (4: the next entry, as a key or a settled drag; 1: a
// quarter entry, as a drag moves it).
void BM_TumblerStep(benchmark::State &state)
{
    Quiet quiet;
    const int entries = static_cast<int>(state.range(0));
    const double step = static_cast<double>(state.range(1)) / 4;
    CreatedApp created(appDirectory(entries, false));
    ZObject *wheel = created.root ? findNamed(created.root.get(), "wheel") : nullptr;
    ZObject *view = wheel ? zmlProperty(wheel, "contentItem").toObject() : nullptr;
    if (!view) {
        state.SkipWithError("the tumbler was not created");
        return;
    }
    double offset = 0;
    for (auto _ : state) {
        offset += step;
        if (offset >= entries)
            offset -= entries;
        view->setProperty("offset", offset);
    }
    if (zmlProperty(view, "children").toList().size() > 8)
        state.SkipWithError("the view made delegates beyond its path");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TumblerStep)
    ->ArgNames({"entries", "quarters"})
    ->Args({10, 4})
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Args({10, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
