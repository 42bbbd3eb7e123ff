// The fixture of the template tests: an engine with the templates registered, documents
// from text, captured warnings, and a driver that shows a document's root in a window.
#pragma once

#include <zvireotemplatesext.h>

#include <zmlengine.h>
#include <zvireoscenedriver.h>

#include <zglobal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Gives each test its own engine and a list of the messages raised while it runs. create()
// compiles a document from text and stores its root, drive() puts a window driver over a root, and
// eval() with its typed shortcuts reads state back through expressions in an object's scope.
// Warnings pile up over the whole test, so a test that expects none checks the list at its end.
class TemplatesExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVireoTemplatesExt::registerTypes();
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture goes away.
        m_previous = zmlInstallMessageHandler(
            [this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
    }
    void TearDown() override
    {
        // The driver works on a root and the roots come from the engine, so they go in that order.
        // The handler is restored last, so messages raised during destruction still reach the
        // list.
        driver.reset();
        roots.clear();
        engine.reset();
        zmlInstallMessageHandler(m_previous);
    }

    static constexpr const char *kImports = "import ZuVireo\nimport ZuVireo.Templates as T\n";

    // Creates the document; fails the test on errors.
    ZObject *create(const std::string &body, const std::string &imports = kImports)
    {
        ZZmlComponent *c = engine->loadComponentFromData(imports + body, "test" + std::to_string(++m_count) + ".zml");
        EXPECT_TRUE(c && c->isReady()) << (c ? c->errorString() : std::string("no component"));
        if (!c || !c->isReady())
            return nullptr;
        ZObject *o = c->create();
        EXPECT_NE(o, nullptr) << joinedWarnings();
        // The fixture owns the root; the returned pointer holds until TearDown.
        if (o)
            roots.emplace_back(o);
        return o;
    }
    // Shows the object in a window driven as a user would.
    ZVireoSceneDriver &drive(ZObject *root)
    {
        // A second call destroys the earlier driver, so references to it must not be used
        // afterwards.
        driver = std::make_unique<ZVireoSceneDriver>(root);
        return *driver;
    }
    ZVariant eval(ZObject *scope, const std::string &expr)
    {
        std::string err;
        ZVariant v = engine->evaluate(scope, expr, &err);
        EXPECT_TRUE(err.empty()) << expr << ": " << err;
        return v;
    }
    double num(ZObject *scope, const std::string &expr) { return eval(scope, expr).toDouble(); }
    bool truth(ZObject *scope, const std::string &expr) { return eval(scope, expr).toBool(); }
    std::string text(ZObject *scope, const std::string &expr) { return eval(scope, expr).toString().toStdString(); }
    ZObject *obj(ZObject *scope, const std::string &expr) { return eval(scope, expr).toObject(); }
    template <class T>
    T *item(ZObject *scope, const std::string &expr)
    {
        return zobject_cast<T>(obj(scope, expr));
    }
    void advance(double ms) { engine->clock()->advance(ms); }
    std::string joinedWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }
    bool warned(const std::string &part) const
    {
        for (const auto &w : warnings)
            if (w.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<ZZmlEngine> engine;
    std::vector<std::unique_ptr<ZObject>> roots;
    std::vector<std::string> warnings;
    std::unique_ptr<ZVireoSceneDriver> driver;

private:
    ZZmlMessageHandler m_previous;
    int m_count = 0;
};
