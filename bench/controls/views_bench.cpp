// A tree view of 3 columns with both header views, its cells the style's tree view
// delegates: creating it, expanding a node of 1,000 children, one scroll step, and
// the memory the created view takes, with a model of 1,000 rows beside one of
// 100,000 (the cost should follow what is shown, not the model's size).
//
// Compiled or interpreted is the process's choice: run it once as it is and once
// with ZML_DISABLE_UNIT_CACHE=1 (the label says which).
#include "benchsupport.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoitemmodel.h>
#include <zvireotableview.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace verdantbench;

const char *kApp = R"(import ZuVireo
import ZuVireo.Controls.Verdant

Item {
    width: 800
    height: 600
    property var treeModel: null
    HorizontalHeaderView { syncView: view; x: 60 }
    VerticalHeaderView { syncView: view; y: 40 }
    TreeView {
        id: view
        objectName: "view"
        x: 60
        y: 40
        width: 700
        height: 500
        model: treeModel
        delegate: TreeViewDelegate {}
    }
}
)";

const char *label()
{
    return zgetenv("ZML_DISABLE_UNIT_CACHE").isEmpty() ? "compiled" : "interpreted";
}

// The models, built once per size: the first row has 1,000 children.
ZVireoTreeModel *treeModel(int rows)
{
    static std::map<int, std::unique_ptr<ZVireoTreeModel>> models;
    auto &m = models[rows];
    if (!m) {
        m = std::make_unique<ZVireoTreeModel>();
        ZVariantList list, children;
        for (int i = 0; i < 1000; ++i)
            children.push_back(ZVariant("child " + std::to_string(i)));
        ZVariantMap first;
        first["display"] = ZVariantList{ZVariant("row 0"), ZVariant("a"), ZVariant("b")};
        first["children"] = children;
        list.push_back(ZVariant(first));
        for (int i = 1; i < rows; ++i)
            list.push_back(ZVariant("row " + std::to_string(i)));
        m->setColumns(3);
        m->setRows(list);
    }
    return m.get();
}

class App {
public:
    App()
    {
        dir = appDirectory("views-bench", kApp);
        engine.addImportPath(VERDANT_IMPORT_PATH);
        component = engine.loadComponent((dir / "App.zml").string());
    }
    ~App()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ZObject *create(int rows)
    {
        ZVariantMap initial;
        initial["treeModel"] = ZVariant(static_cast<ZObject *>(treeModel(rows)));
        return component->isReady() ? component->create(nullptr, initial) : nullptr;
    }
    static ZVireoTreeView *view(ZObject *root)
    {
        for (ZObject *c : root->children())
            if (c->objectName() == "view")
                return zobject_cast<ZVireoTreeView>(c);
        return nullptr;
    }

    std::filesystem::path dir;
    ZZmlEngine engine;
    ZZmlComponent *component = nullptr;
};

// The application created once with a model of `rows`, for the benchmarks that time
// work on its view; `view` is null when it was not created.
struct CreatedView {
    explicit CreatedView(int rows) : root(app.create(rows)), view(root ? App::view(root.get()) : nullptr) {}
    App app;
    std::unique_ptr<ZObject> root;
    ZVireoTreeView *view;
};

void BM_TreeCreate(benchmark::State &state)
{
    Quiet quiet;
    const int rows = static_cast<int>(state.range(0));
    treeModel(rows);
    App app;
    delete app.create(rows);  // the documents are loaded once, before timing
    std::size_t bytes = 0, rounds = 0;
    int cells = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        ZObject *root = app.create(rows);
        state.PauseTiming();
        if (!root) {
            state.SkipWithError("the application was not created");
            return;
        }
        bytes += mallinfo2().uordblks - before;
        ++rounds;
        cells = App::view(root)->createdCellCount();
        delete root;
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(rounds);
    state.counters["cells"] = cells;
    state.SetLabel(label());
}

void BM_TreeExpand1000Children(benchmark::State &state)
{
    Quiet quiet;
    CreatedView created(static_cast<int>(state.range(0)));
    ZVireoTreeView *view = created.view;
    if (!view) {
        state.SkipWithError("the application was not created");
        return;
    }
    for (auto _ : state) {
        view->expand(0);
        state.PauseTiming();
        view->collapse(0);
        state.ResumeTiming();
    }
    state.counters["cells"] = view->createdCellCount();
    state.SetLabel(label());
}

void BM_TreeScrollStep(benchmark::State &state)
{
    Quiet quiet;
    CreatedView created(static_cast<int>(state.range(0)));
    ZVireoTreeView *view = created.view;
    if (!view) {
        state.SkipWithError("the application was not created");
        return;
    }
    const double step = view->rowHeight(0), end = view->contentHeight() / 2;
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > end) {
            state.PauseTiming();
            y = 0;
            view->setContentY(0);
            state.ResumeTiming();
            y = step;
        }
        view->setContentY(y);
    }
    state.counters["cells"] = view->createdCellCount();
    state.SetLabel(label());
}

BENCHMARK(BM_TreeCreate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeExpand1000Children)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeScrollStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
