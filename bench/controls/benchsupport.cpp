/*
 * Writes a benchmark's application to disk, loads it through an engine and measures what creating
 * it costs. The directory that appDirectory returns is what CreatedApp and createEachRound load
 * App.zml from, so it has to be written first and stay in place while they run.
 */
#include "benchsupport.h"

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace verdantbench {

std::filesystem::path appDirectory(const std::string &name, const std::string &source, bool interpreted,
                                   std::initializer_list<const char *> documents)
{
    auto dir = std::filesystem::temp_directory_path() / ("verdant-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes
    // App.zml before an engine opens it.
    std::ofstream(dir / "App.zml") << source;
    if (interpreted)
        for (const char *doc : documents)
            std::filesystem::copy_file(std::filesystem::path(VERDANT_CONTROLS_DIR) / doc, dir / doc,
                                       std::filesystem::copy_options::overwrite_existing);
    return dir;
}

ZObject *findNamed(ZObject *o, const std::string &name)
{
    if (o->objectName() == name)
        return o;
    for (ZObject *c : o->children())
        if (ZObject *f = findNamed(c, name))
            return f;
    return nullptr;
}

CreatedApp::CreatedApp(const std::filesystem::path &dir)
{
    engine.addImportPath(VERDANT_IMPORT_PATH);
    ZZmlComponent *component = engine.loadComponent((dir / "App.zml").string());
    if (component->isReady())
        root.reset(component->create());
}

std::optional<double> createEachRound(benchmark::State &state, const std::filesystem::path &dir)
{
    ZZmlEngine engine;
    engine.addImportPath(VERDANT_IMPORT_PATH);
    // This load, outside the timed loop, reports a broken document before any round starts.
    ZZmlComponent *component = engine.loadComponent((dir / "App.zml").string());
    if (!component->isReady()) {
        state.SkipWithError(component->errorString().c_str());
        return std::nullopt;
    }
    std::size_t bytes = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.clearComponentCache();  // each round loads the controls' documents again
        component = engine.loadComponent((dir / "App.zml").string());
        // Read after the reload, so memory taken by loading is not counted as creation.
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        ZObject *root = component->create();
        state.PauseTiming();
        if (!root) {
            state.SkipWithError("the application was not created");
            return std::nullopt;
        }
        // Read before the delete, while the tree still holds its memory. A round that ends lower
        // wraps, but the unsigned sum still comes out right if the total is not negative.
        bytes += mallinfo2().uordblks - before;
        ++rounds;
        delete root;
        state.ResumeTiming();
    }
    // No finished round would mean dividing by zero below.
    if (!rounds)
        return std::nullopt;
    return static_cast<double>(bytes) / static_cast<double>(rounds);
}

}  // namespace verdantbench
