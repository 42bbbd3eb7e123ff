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
#include "benchsupport.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoscenedriver.h>
#include <zvireotext.h>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

using namespace verdantbench;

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
    CreatedApp app(appDirectory("bench-area", kAreaApp));
    if (!app.root) {
        state.SkipWithError("the application was not created");
        return;
    }
    auto *area = zobject_cast<ZVireoTextInput>(findNamed(app.root.get(), "area"));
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
    ZVireoSceneDriver driver(app.root.get());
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
    const std::optional<double> bytes = createEachRound(
        state, appDirectory(interpreted ? "bench-fields-text" : "bench-fields-units", kFieldsApp, interpreted,
                            {"TextField.zml"}));
    if (!bytes)
        return;
    state.counters["bytes_per_field"] = *bytes / 1000.0;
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
