// libFuzzer target of the whole engine (VERDANT_FUZZ): the input is a document that
// is parsed, resolved against the test types, created, driven a little and destroyed.
// Whatever it holds, the engine must warn and carry on.
#include "testtypes.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <cstdint>
#include <string>

namespace {
class NoFiles final : public ZZmlSourceReader {
public:
    bool read(const std::string &, std::string *) override { return false; }
    bool exists(const std::string &) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool init = [] {
        registerTestTypes();
        zmlInstallMessageHandler([](const ZObject *, const std::string &) {});
        zInstallMessageHandler([](const std::string &) {});
        return true;
    }();
    (void)init;
    std::string src(reinterpret_cast<const char *>(data), size);
    ZZmlEngine engine;
    engine.setSourceReader(std::make_unique<NoFiles>());
    ZZmlComponent *c = engine.loadComponentFromData(src, "/fuzz/Main.zml");
    if (ZObject *root = c->create()) {
        zmlSetProperty(root, "width", 3.5);
        zmlSetProperty(root, "text", ZString("x"));
        const ZMetaObject *mo = root->metaObject();
        int clicked = mo->indexOfSignal("clicked");
        if (clicked >= 0)
            mo->method(clicked).invoke(root, nullptr, {});
        engine.clock()->advance(16);
        delete root;
    }
    return 0;
}
