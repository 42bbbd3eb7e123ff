// What the controls benchmarks share: the application directory, a guard that keeps
// the engine's messages off the output, a lookup by object name, and the loop that
// creates an application once a round and takes the memory it uses.
#pragma once

#include <zglobal.h>
#include <zmlengine.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace verdantbench {

// Writes `source` as App.zml into the directory "verdant-<name>-<pid>" under the
// temporary directory and returns it. When `interpreted`, copies of the given control
// documents go beside it: a document beside the application is found first, and its
// file URL is none the unit registry answers for, so those controls are built from
// their text instead of the compiled units.
std::filesystem::path appDirectory(const std::string &name, const std::string &source, bool interpreted = false,
                                   std::initializer_list<const char *> documents = {});

// Silences the framework's and the engine's messages while it lives.
struct Quiet {
    ZMessageHandler old = zInstallMessageHandler([](const std::string &) {});
    ZZmlMessageHandler oldZml = zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
    ~Quiet()
    {
        zInstallMessageHandler(old);
        zmlInstallMessageHandler(oldZml);
    }
};

// The first object named `name` in the tree below `o` (`o` itself included), depth
// first; null when there is none.
ZObject *findNamed(ZObject *o, const std::string &name);

// The application in `dir` loaded and created once, for the benchmarks that time
// work on a created tree. `root` is null when it failed to load or to be created.
// The tree goes before the engine.
struct CreatedApp {
    explicit CreatedApp(const std::filesystem::path &dir);
    ZZmlEngine engine;
    std::unique_ptr<ZObject> root;
};

// Creates the application in `dir` once a round. Each round (untimed) clears the
// engine's component cache and loads App.zml again, so the controls' documents are
// loaded anew; then only create() is timed, with the heap in use (mallinfo2) taken
// before and after it, and the tree is deleted untimed. Returns the mean number of
// bytes one creation took, or nothing when the application did not load or was not
// created (the benchmark is then skipped with the reason).
std::optional<double> createEachRound(benchmark::State &state, const std::filesystem::path &dir);

}  // namespace verdantbench
