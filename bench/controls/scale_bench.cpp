// How creating, destroying and restyling Buttons scales with their number, beside a
// plain C++ model of the same work (the floor).
//
// The real thing: a window with a Repeater of N Buttons, made from the compiled
// units or from the document text (a copy of Button.zml beside the application),
// for N = 1,000 and 10,000 (and 100,000 when the program is given --large).
// Creation and teardown are timed apart; the heap a Button takes is counted at
// 10,000; a theme switch runs over 10,000 Buttons.
//
// The floor does what a Button needs in plain C++: nine objects at the sizes the
// scene gives them, 280 property slots, 63 connections and 29 bindings, each
// evaluated once and recording what it read; a window's style object linked to
// every Button's, and a theme switch that passes the new theme down and re-runs
// the bindings that read a value that changed.
//
// Run each mode first in a process of its own (--benchmark_filter), with
// repetitions and random interleaving, so that the heap grown in a first
// iteration is not charged to one mode.
//
// --no-fastbins turns off the C library allocator's deferred small-chunk lists
// for the whole run. With them (the default), the small blocks freed in a
// teardown are merged with their neighbours only when a block of 64 KB or more
// is freed or requested, by then out of the cache. At 1,000 Buttons no block
// freed in the teardown is that large, so the merge falls into the next
// (untimed) creation; at 10,000 the window's last tables are, so the teardown
// pays it. That is most of the growth in teardown per Button between 1,000 and
// 10,000, for the floor and the real thing alike; the option times teardown with
// every block merged as it is freed.
#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The floor.

namespace floor {

struct Binding;

// What a binding read: one record in the slot's list and the binding's own list.
struct Dependency {
    Binding *binding;
    Dependency *nextInSlot;
    Dependency *nextInBinding;
};

struct Slot {
    double value = 0;
    Dependency *readers = nullptr;
};

// A connection: a sender's signal to a receiver's handler.
struct Connection {
    Connection *next;
    void (*handler)(void *receiver);
    void *receiver;
    int signal;
};

struct Object {
    explicit Object(std::size_t payloadBytes, int slotCount) : payload(new char[payloadBytes]), slots(slotCount)
    {
        std::memset(payload.get(), 0, payloadBytes);
    }
    std::unique_ptr<char[]> payload;  // the rest of the object's members
    std::vector<Slot> slots;
    Connection *connections = nullptr;
};

struct Binding {
    Slot *target;
    Slot *sources[3];
    int sourceCount;
    Dependency *deps = nullptr;
    int evaluations = 0;

    void clearDeps()
    {
        while (deps) {
            Dependency *d = deps;
            deps = d->nextInBinding;
            // Unlink from the slot it was recorded in.
            for (int i = 0; i < sourceCount; ++i) {
                for (Dependency **p = &sources[i]->readers; *p; p = &(*p)->nextInSlot)
                    if (*p == d) {
                        *p = d->nextInSlot;
                        break;
                    }
            }
            delete d;
        }
    }
    void evaluate()
    {
        double v = 0;
        for (int i = 0; i < sourceCount; ++i) {
            v += sources[i]->value;
            if (evaluations == 0) {
                auto *d = new Dependency{this, sources[i]->readers, deps};
                sources[i]->readers = d;
                deps = d;
            }
        }
        ++evaluations;
        target->value = v;
    }
};

// The nine objects of a Button and the sizes they have in the scene.
constexpr std::size_t kObjectBytes[9] = {480, 180, 260, 420, 320, 270, 180, 150, 120};
constexpr int kSlots[9] = {70, 40, 30, 40, 30, 25, 20, 15, 10};  // 280
constexpr int kConnections = 63;
constexpr int kBindings = 29;
constexpr int kThemeBindings = 8;  // the bindings that read a value the theme sets

struct Style;

struct Button {
    std::unique_ptr<Object> objects[9];
    std::unique_ptr<Connection[]> connectionStore;
    std::unique_ptr<Binding[]> bindings;
    Style *style = nullptr;

    void create(Slot *themeSlot)
    {
        for (int i = 0; i < 9; ++i)
            objects[i] = std::make_unique<Object>(kObjectBytes[i], kSlots[i]);
        connectionStore.reset(new Connection[kConnections]);
        for (int i = 0; i < kConnections; ++i) {
            Object *sender = objects[i % 9].get();
            connectionStore[i] = {sender->connections, [](void *r) { ++static_cast<Slot *>(r)->value; },
                                  &objects[(i + 1) % 9]->slots[0], i};
            sender->connections = &connectionStore[i];
        }
        bindings.reset(new Binding[kBindings]);
        for (int i = 0; i < kBindings; ++i) {
            Binding &b = bindings[i];
            b.target = &objects[i % 9]->slots[1 + i / 9];
            b.sources[0] = &objects[(i + 3) % 9]->slots[5 + i % 4];
            b.sources[1] = i < kThemeBindings ? themeSlot + i : &objects[(i + 5) % 9]->slots[9];
            b.sourceCount = 2;
            b.evaluate();
        }
    }
    ~Button()
    {
        for (int i = 0; i < kBindings && bindings; ++i)
            bindings[i].clearDeps();
    }
};

// The style object a window and every Button carry: the Button's holds its own
// copy of the theme's values, which its bindings read.
struct Style {
    Style *parent = nullptr;
    std::vector<Style *> children;
    std::size_t indexInParent = 0;
    Slot values[kThemeBindings];
    int theme = 0;

    void setTheme(int t)
    {
        if (t == theme)
            return;
        theme = t;
        for (int i = 0; i < kThemeBindings; ++i) {
            const double v = t * 10.0 + i;
            if (values[i].value == v)
                continue;
            values[i].value = v;
            for (Dependency *d = values[i].readers; d; d = d->nextInSlot)
                d->binding->evaluate();
        }
        for (Style *c : children)
            c->setTheme(t);
    }
};

struct Window {
    Style style;
    std::vector<std::unique_ptr<Style>> styles;
    std::vector<std::unique_ptr<Button>> buttons;

    void create(int n)
    {
        styles.reserve(n);
        buttons.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<Style>();
            s->parent = &style;
            s->indexInParent = style.children.size();
            style.children.push_back(s.get());
            auto b = std::make_unique<Button>();
            b->style = s.get();
            b->create(s->values);
            styles.push_back(std::move(s));
            buttons.push_back(std::move(b));
        }
    }
    ~Window()
    {
        buttons.clear();
        styles.clear();
    }
};

}  // namespace floor

// The time per Button of a round over n Buttons.
void perButtonTime(benchmark::State &state, int n)
{
    state.counters["per_button"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The memory one Button took over the rounds, and the time per Button.
void perButtonCounters(benchmark::State &state, std::size_t bytes, int n)
{
    state.counters["bytes_per_button"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations()) / static_cast<double>(n);
    perButtonTime(state, n);
}

// ---------------------------------------------------------------------------
// The real thing.

using verdantbench::Quiet;

std::filesystem::path appDirectory(bool interpreted, int n)
{
    auto dir = std::filesystem::temp_directory_path() / (std::string("verdant-scale-") +
                                                         (interpreted ? "text-" : "units-") + std::to_string(n) +
                                                         "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "App.zml") << "import ZuVireo\nimport ZuVireo.Controls.Verdant\n\n"
                                      "Window {\n    width: 1000\n    height: 1000\n"
                                      "    Repeater {\n        model: "
                                   << n << "\n        Button { text: \"Button\" }\n    }\n}\n";
    if (interpreted)
        std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / "Button.zml", dir / "Button.zml",
                                   std::filesystem::copy_options::overwrite_existing);
    return dir;
}

struct App {
    Quiet quiet;
    std::filesystem::path dir;
    ZZmlEngine engine;
    ZZmlComponent *component = nullptr;

    App(bool interpreted, int n) : dir(appDirectory(interpreted, n))
    {
        engine.addImportPath(VERDANT_IMPORT_PATH);
        load();
    }
    ~App() { std::filesystem::remove_all(dir); }
    bool load()
    {
        engine.clearComponentCache();  // each round loads the Button document again
        component = engine.loadComponent((dir / "App.zml").string());
        return component->isReady();
    }
};

void createButtons(benchmark::State &state, bool interpreted)
{
    const int n = static_cast<int>(state.range(0));
    App app(interpreted, n);
    if (!app.component->isReady()) {
        state.SkipWithError(app.component->errorString().c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.load();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        ZObject *root = app.component->create();
        state.PauseTiming();
        bytes += mallinfo2().uordblks - before;
        delete root;
        state.ResumeTiming();
    }
    perButtonCounters(state, bytes, n);
}

void destroyButtons(benchmark::State &state, bool interpreted)
{
    const int n = static_cast<int>(state.range(0));
    App app(interpreted, n);
    if (!app.component->isReady()) {
        state.SkipWithError(app.component->errorString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ZObject *root = app.component->create();
        state.ResumeTiming();
        delete root;
    }
    perButtonTime(state, n);
}

void BM_CreateButtonsFromUnits(benchmark::State &state)
{
    createButtons(state, false);
}
void BM_CreateButtonsFromText(benchmark::State &state)
{
    createButtons(state, true);
}
void BM_DestroyButtonsFromUnits(benchmark::State &state)
{
    destroyButtons(state, false);
}

void BM_ThemeSwitchOverButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    App app(false, n);
    std::unique_ptr<ZObject> root(app.component->isReady() ? app.component->create() : nullptr);
    if (!root) {
        state.SkipWithError("the application was not created");
        return;
    }
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        zmlSetProperty(root.get(), "Verdant.theme", ZVariant(theme));
    }
    perButtonTime(state, n);
}

void BM_FloorCreateButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        auto *w = new floor::Window;
        w->create(n);
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        bytes += mallinfo2().uordblks - before;
        delete w;
        state.ResumeTiming();
    }
    perButtonCounters(state, bytes, n);
}

void BM_FloorDestroyButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto *w = new floor::Window;
        w->create(n);
        state.ResumeTiming();
        delete w;
    }
    perButtonTime(state, n);
}

void BM_FloorThemeSwitchOverButtons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    floor::Window w;
    w.create(n);
    int theme = 0;
    for (auto _ : state) {
        theme = 1 - theme;
        w.style.setTheme(theme);
    }
    perButtonTime(state, n);
}

void registerAll(bool large)
{
    for (auto [name, fn] : {std::pair{"BM_CreateButtonsFromUnits", &BM_CreateButtonsFromUnits},
                            std::pair{"BM_CreateButtonsFromText", &BM_CreateButtonsFromText},
                            std::pair{"BM_DestroyButtonsFromUnits", &BM_DestroyButtonsFromUnits},
                            std::pair{"BM_FloorCreateButtons", &BM_FloorCreateButtons},
                            std::pair{"BM_FloorDestroyButtons", &BM_FloorDestroyButtons}}) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);
        // One round of 100,000 is long enough to time on its own.
        if (large)
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(1);
    }
    benchmark::RegisterBenchmark("BM_ThemeSwitchOverButtons", &BM_ThemeSwitchOverButtons)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FloorThemeSwitchOverButtons", &BM_FloorThemeSwitchOverButtons)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// --large adds the 100,000 Buttons cases (one round each); --no-fastbins runs
// everything with the allocator's deferred small-chunk lists turned off.
int main(int argc, char **argv)
{
    bool large = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--no-fastbins") == 0)
            mallopt(M_MXFAST, 0);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    registerAll(large);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
