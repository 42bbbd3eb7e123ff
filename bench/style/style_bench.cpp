// Style object costs: reading a derived colour, and passing an accent change down
// a tree of 10,101 style objects beside a plain recursive walk over a tree of the
// same shape doing the same per-node work (compare the slot, store it, recurse,
// announce two changes to listeners that are not there).
//
// The tree: a window, 100 children, 100 grandchildren under each.

#include <zvireoverdantstyle.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using S = ZVireoVerdantStyle;

namespace {

// With the window these give 1 + 100 + 100 * 100 = 10,101 objects. Both trees are built from these
// constants, so they keep the same shape.
constexpr int kChildren = 100;
constexpr int kGrandchildren = 100;

// ---------------------------------------------------------------------------
// Reading derived colours.

void BM_ReadDerivedColour(benchmark::State &state)
{
    S style;
    style.setTheme(S::Dark);
    for (auto _ : state) {
        ZColor c = style.textSelectionColor();
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ReadDerivedColour);

void BM_ReadDerivedColourThroughMetaObject(benchmark::State &state)
{
    S style;
    // The lookup by name happens once, before timing; the loop measures only the read into a
    // ZVariant.
    const ZMetaProperty p = S::staticMetaObject.property(S::staticMetaObject.indexOfProperty("textSelectionColor"));
    for (auto _ : state) {
        ZVariant v = p.read(&style);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadDerivedColourThroughMetaObject);

// ---------------------------------------------------------------------------
// Passing an accent change down the attached tree.

struct StyledTree {
    std::unique_ptr<ZObject> window = std::make_unique<ZObject>();
    S *root = nullptr;
    int styles = 0;
    // Builds from the top down: an object has its parent, and that parent its style, before its
    // own style is attached. The count goes up with each attached style and later divides the
    // time.
    StyledTree()
    {
        root = S::attachedStyle(window.get());
        ++styles;
        for (int i = 0; i < kChildren; ++i) {
            auto *child = new ZObject(window.get());
            S::attachedStyle(child);
            ++styles;
            for (int j = 0; j < kGrandchildren; ++j) {
                S::attachedStyle(new ZObject(child));
                ++styles;
            }
        }
    }
};

void BM_PassAccentDown(benchmark::State &state)
{
    StyledTree tree;
    // Two accents take turns (n & 1 gives 0, 1, 0, ...), so each round brings a real change.
    // Repeating one value would let the walk stop at nodes that already hold it.
    const ZVariant values[2] = {ZVariant(S::Teal), ZVariant(S::Red)};
    int n = 0;
    for (auto _ : state)
        tree.root->setAccent(values[n++ & 1]);
    state.counters["objects"] = tree.styles;
    // The inverted rate is the time of one round divided by the number of objects, in seconds:
    // 101.01 microseconds over 10,101 objects is 10 ns each.
    state.counters["per_object_ns"] =
        benchmark::Counter(static_cast<double>(tree.styles), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_PassAccentDown)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------
// The plain walk.

struct PlainNode {
    // Pink is neither of the two values passed down, so the first round has to store at each node
    // too.
    S::ColorSlot accent{S::Pink, false, true};
    bool explicitAccent = false;
    std::vector<PlainNode *> children;
    std::vector<void (*)(PlainNode *)> listeners[2];  // never filled, as in the style tree
};

// Kept out of line so that the two calls per node remain real calls although the listener lists
// are empty.
[[gnu::noinline]] void announce(PlainNode *node, int signal)
{
    for (auto *f : node->listeners[signal])
        f(node);
}

// Stops at a node with its own accent or one that already holds the slot, and leaves everything
// below it unvisited. Otherwise it stores before it recurses, since the children are handed this
// node's copy, and announces last, so the deepest nodes announce first.
void plainInherit(PlainNode *node, const S::ColorSlot &slot)
{
    if (node->explicitAccent || node->accent == slot)
        return;
    node->accent = slot;
    for (PlainNode *child : node->children)
        plainInherit(child, node->accent);
    announce(node, 0);
    announce(node, 1);
}

struct PlainTree {
    // The nodes are owned here through pointers, so their addresses stay put while the vector
    // grows; the children lists only refer to them.
    std::vector<std::unique_ptr<PlainNode>> nodes;
    PlainNode *root = nullptr;
    PlainNode *make()
    {
        nodes.push_back(std::make_unique<PlainNode>());
        return nodes.back().get();
    }
    PlainTree()
    {
        root = make();
        for (int i = 0; i < kChildren; ++i) {
            PlainNode *child = make();
            root->children.push_back(child);
            for (int j = 0; j < kGrandchildren; ++j)
                child->children.push_back(make());
        }
    }
};

void BM_PlainWalk(benchmark::State &state)
{
    PlainTree tree;
    const S::ColorSlot values[2] = {{S::Teal, false, true}, {S::Red, false, true}};
    int n = 0;
    for (auto _ : state) {
        // The root is written explicitly, as the style's window is.
        const S::ColorSlot &v = values[n++ & 1];
        tree.root->explicitAccent = true;
        tree.root->accent = v;
        // The walk starts at the children because plainInherit would return at once for the root,
        // whose explicitAccent is set.
        for (PlainNode *child : tree.root->children)
            plainInherit(child, v);
        announce(tree.root, 0);
        announce(tree.root, 1);
        // Makes the compiler treat the stored accents as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = static_cast<double>(tree.nodes.size());
    state.counters["per_object_ns"] = benchmark::Counter(
        static_cast<double>(tree.nodes.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the ratio of the style tree's pass-down to the plain walk (medians of
// the repetitions) after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps one time per function name, a later run replacing an earlier one. The two accent
    // benchmarks report aggregates only, so what stays for them is the median; mean and deviation
    // are passed over. Both use microseconds, so their times divide without conversion.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // These names must match the benchmark functions. If a filter left one of them out, or the
        // plain time is zero, no ratio is printed. Medians of 150 and 100 print 1.50x.
        auto style = m_times.find("BM_PassAccentDown");
        auto plain = m_times.find("BM_PlainWalk");
        if (style != m_times.end() && plain != m_times.end() && plain->second > 0) {
            char line[96];
            std::snprintf(line, sizeof line, "pass-down / plain walk: %.2fx (goal: within 1.5x)\n",
                          style->second / plain->second);
            GetOutputStream() << line << std::flush;
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the runs go through RatioReporter. An unknown
// argument ends the program with 1 before anything runs.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
