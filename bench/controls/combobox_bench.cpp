// A combo box with 100 and with 10,000 entries: creating it, opening its pop-up to
// fully shown, one Down key while it is open, a change of the current index,
// replacing the model, and a resize; from the compiled units and from the document
// texts. The cost should follow what is shown, not the number of entries.
//
// The interpreted cases read copies of the combo box's documents beside the
// application document: a document beside the application is found first, and its
// file URL is none the unit registry answers for. Run each mode first in a process
// of its own (--benchmark_filter=Units / Text).
#include <zglobal.h>
#include <zmlengine.h>
#include <zvireodriver.h>

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const char *kApp = R"(import ZuVireo
import ZuVireo.Controls.Verdant

ApplicationWindow {
    width: 800
    height: 600
    property alias combo: box
    ComboBox { id: box; width: 200 }
}
)";

std::filesystem::path appDirectory(bool interpreted)
{
    return verdantbench::appDirectory(std::string("combo-bench-") + (interpreted ? "text" : "units"), kApp, interpreted,
                                      {"ApplicationWindow.zml", "ComboBox.zml", "MenuItem.zml", "ScrollIndicator.zml"});
}

using verdantbench::Quiet;

ZVariantList texts(int n, const char *prefix)
{
    ZVariantList l;
    l.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        l.emplace_back(prefix + std::to_string(i));
    return l;
}

// The application with its combo box holding `entries` texts.
struct App {
    App(bool interpreted, int entries)
    {
        engine.addImportPath(VERDANT_IMPORT_PATH);
        component = engine.loadComponent((appDirectory(interpreted) / "App.zml").string());
        model = ZVariant(texts(entries, "Entry "));  // one shared list
    }
    ZObject *create()
    {
        ZObject *root = component->isReady() ? component->create() : nullptr;
        if (root)
            zmlSetProperty(combo(root), "model", model);
        return root;
    }
    static ZObject *combo(ZObject *root) { return zmlProperty(root, "combo").toObject(); }
    ZZmlEngine engine;
    ZZmlComponent *component = nullptr;
    ZVariant model;
};

void create(benchmark::State &state, bool interpreted)
{
    Quiet quiet;
    App app(interpreted, static_cast<int>(state.range(0)));
    delete app.create();  // the documents loaded once, as an application has them
    for (auto _ : state) {
        ZObject *root = app.create();
        if (!root) {
            state.SkipWithError("the application was not created");
            return;
        }
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
}

// The other cases act on one combo box, opened or not.
template <class Act>
void act(benchmark::State &state, bool interpreted, bool openFirst, Act actOnce)
{
    Quiet quiet;
    App app(interpreted, static_cast<int>(state.range(0)));
    std::unique_ptr<ZObject> root(app.create());
    if (!root) {
        state.SkipWithError("the application was not created");
        return;
    }
    ZObject *combo = App::combo(root.get());
    ZVireoControlDriver driver(root.get());
    driver.focusByPointer(combo);
    zmlSetProperty(combo, "currentIndex", static_cast<int>(state.range(0)) / 2);
    if (openFirst) {
        driver.key(ZVireo::Key_Space);
        driver.advance(300);
    }
    int round = 0;
    for (auto _ : state)
        actOnce(app, combo, driver, round++);
}

void open(benchmark::State &state, bool interpreted)
{
    act(state, interpreted, false, [&state](App &, ZObject *, ZVireoControlDriver &driver, int) {
        driver.key(ZVireo::Key_Space);
        for (int t = 0; t < 224; t += 16)
            driver.advance(16);
        state.PauseTiming();
        driver.key(ZVireo::Key_Escape);
        driver.advance(300);
        state.ResumeTiming();
    });
}

void downWhileOpen(benchmark::State &state, bool interpreted)
{
    act(state, interpreted, true, [](App &, ZObject *, ZVireoControlDriver &driver, int round) {
        // Down, and Up every other round, so the highlight stays near the middle.
        driver.key(round % 2 ? ZVireo::Key_Up : ZVireo::Key_Down);
    });
}

void currentIndex(benchmark::State &state, bool interpreted)
{
    const int middle = static_cast<int>(state.range(0)) / 2;
    act(state, interpreted, false, [middle](App &, ZObject *combo, ZVireoControlDriver &, int round) {
        zmlSetProperty(combo, "currentIndex", middle + round % 2);
    });
}

void replaceModel(benchmark::State &state, bool interpreted)
{
    const ZVariant other(texts(static_cast<int>(state.range(0)), "Other "));
    act(state, interpreted, true, [&other](App &app, ZObject *combo, ZVireoControlDriver &, int round) {
        zmlSetProperty(combo, "model", round % 2 ? app.model : other);
    });
}

void resize(benchmark::State &state, bool interpreted)
{
    act(state, interpreted, true, [](App &, ZObject *combo, ZVireoControlDriver &, int round) {
        zmlSetProperty(combo, "width", round % 2 ? 200 : 240);
    });
}

#define COMBO_BENCH(name, fn)                                                                   \
    void BM_##name##Units(benchmark::State &state) { fn(state, false); }                        \
    void BM_##name##Text(benchmark::State &state) { fn(state, true); }                          \
    BENCHMARK(BM_##name##Units)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);           \
    BENCHMARK(BM_##name##Text)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

COMBO_BENCH(Create, create)
COMBO_BENCH(Open, open)
COMBO_BENCH(DownWhileOpen, downWhileOpen)
COMBO_BENCH(CurrentIndex, currentIndex)
COMBO_BENCH(ReplaceModel, replaceModel)
COMBO_BENCH(Resize, resize)

}  // namespace

BENCHMARK_MAIN();
