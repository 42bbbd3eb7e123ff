// Costs that grow with the scene: one animation-clock step with many running
// animations, and finding the items under a point.
#include <zvireoanimation.h>
#include <zvireoitem.h>
#include <zvireowindow.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static void BM_ClockStepWithRunningAnimations(benchmark::State &state)
{
    // The items are declared before the animations, so they are destroyed after them and no
    // animation outlives its target.
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<ZVireoItem>> items;
    std::vector<std::unique_ptr<ZVireoNumberAnimation>> anims;
    for (int i = 0; i < n; ++i) {
        items.push_back(std::make_unique<ZVireoItem>());
        auto a = std::make_unique<ZVireoNumberAnimation>();
        a->setTarget(static_cast<ZObject *>(items.back().get()));
        a->setProperty("x");
        a->setTo(1e6);
        // A long run keeps the timed loop from reaching the end of the animations: at 16 a step,
        // 1,000,000,000 lasts 62,500,000 steps.
        a->setDuration(1000000000);
        a->start();
        anims.push_back(std::move(a));
    }
    for (auto _ : state)
        zvireoDefaultClock()->advance(16);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ClockStepWithRunningAnimations)->Arg(10)->Arg(100)->Arg(1000);

// A window with rows of `n` items, each holding two children; the point hits the last row.
static void BM_ItemsAtPoint(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ZVireoWindow window;
    window.setWidth(1000);
    window.setHeight(1000);
    std::vector<std::unique_ptr<ZVireoItem>> items;
    for (int i = 0; i < n; ++i) {
        auto row = std::make_unique<ZVireoItem>();
        row->setParentItem(window.contentItem());
        // The height repeats after 100 rows, so 1,000 rows lie ten deep. The point at y 5 falls in
        // the rows where i % 100 is 0: one of them for 10 or 100 rows, ten for 1,000. Its x of 750
        // is in the second child, which spans 500 to 1000.
        row->setPosition({0, static_cast<double>(i % 100) * 10});
        row->setSize(1000, 10);
        for (int k = 0; k < 2; ++k) {
            auto c = std::make_unique<ZVireoItem>();
            c->setParentItem(row.get());
            c->setPosition({static_cast<double>(k) * 500, 0});
            c->setSize(500, 10);
            items.push_back(std::move(c));
        }
        items.push_back(std::move(row));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(window.itemsAt({750, 5}));
    // Three items a row: the row and its two children.
    state.SetItemsProcessed(state.iterations() * n * 3);
    // Every item leaves its visual parent first, so the vector can then destroy rows and children
    // in whatever order it takes.
    for (auto &i : items)
        i->setParentItem(nullptr);
}
BENCHMARK(BM_ItemsAtPoint)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
