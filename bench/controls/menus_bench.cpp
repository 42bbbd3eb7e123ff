// Opening a menu of 50 entries until it is fully shown: open(), then the animation
// clock in 16 ms frames through the enter transition (220 ms), from the compiled
// units and from the document texts.
//
// The interpreted case reads copies of the menu's documents beside the application
// document: a document beside the application is found first, and its file URL is
// none the unit registry answers for.
#include "benchsupport.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireodriver.h>
#include <zvireopopup.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace verdantbench;

constexpr int kEntries = 50;

std::string application()
{
    std::string items;
    for (int i = 0; i < kEntries; ++i)
        items += "        MenuItem { text: \"Entry " + std::to_string(i) + "\" }\n";
    return "import ZuVireo\nimport ZuVireo.Controls.Verdant\n\nItem {\n    width: 800\n    height: 600\n"
           "    Menu {\n        objectName: \"menu\"\n" +
           items + "    }\n}\n";
}

std::filesystem::path appDirectory(bool interpreted)
{
    return verdantbench::appDirectory(interpreted ? "menu-bench-text" : "menu-bench-units", application(),
                                      interpreted, {"Menu.zml", "MenuItem.zml", "ScrollIndicator.zml"});
}

void openMenu(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    CreatedApp app(appDirectory(interpreted));
    ZVireoPopup *menu = app.root ? zobject_cast<ZVireoPopup>(findNamed(app.root.get(), "menu")) : nullptr;
    if (!menu) {
        state.SkipWithError("the application was not created");
        return;
    }
    ZVireoControlDriver driver(app.root.get());
    for (auto _ : state) {
        menu->open();
        for (int t = 0; t < 224; t += 16)
            driver.advance(16);
        state.PauseTiming();
        if (menu->state() != ZVireoPopup::Open || menu->scale() != 1.0 || menu->opacity() != 1.0) {
            state.SkipWithError("the menu is not fully shown");
            break;
        }
        menu->close();
        driver.advance(300);
        state.ResumeTiming();
    }
}

void BM_OpenMenuOf50FromUnits(benchmark::State &state)
{
    openMenu(state, false);
}
void BM_OpenMenuOf50FromText(benchmark::State &state)
{
    openMenu(state, true);
}
BENCHMARK(BM_OpenMenuOf50FromUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMenuOf50FromText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
