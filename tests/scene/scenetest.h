// A small fixture for scene tests: an engine, documents from text, captured warnings.
#pragma once

#include <zmlengine.h>
#include <zvireoscene.h>

#include <zglobal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Each test gets its own engine, and the fixture owns the documents that create() returns. Tests
// drive them through eval() and its typed forms num() and obj(), and move time with advance().
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVireoScene::registerTypes();
        // The lambda captures the fixture, so the previous handler is kept and put back before the
        // fixture goes.
        m_previous = zmlInstallMessageHandler(
            [this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
    }
    void TearDown() override
    {
        // The documents go before the engine that made them, and the handler goes last so that
        // warnings from both are still captured.
        roots.clear();
        engine.reset();
        zmlInstallMessageHandler(m_previous);
    }

    // Creates the document (imports added in front); fails the test on errors.
    ZObject *create(const std::string &body, const std::string &imports = "import ZuVireo\n")
    {
        ZZmlComponent *c = engine->loadComponentFromData(imports + body, "test" + std::to_string(++m_count) + ".zml");
        EXPECT_TRUE(c && c->isReady()) << (c ? c->errorString() : std::string("no component"));
        // EXPECT_TRUE does not stop the function, so this does; callers check for null with
        // ASSERT_TRUE.
        if (!c || !c->isReady())
            return nullptr;
        ZObject *o = c->create();
        EXPECT_NE(o, nullptr) << joinedWarnings();
        if (o)
            roots.emplace_back(o);
        // The pointer is borrowed: roots deletes the object in TearDown.
        return o;
    }
    ZVariant eval(ZObject *scope, const std::string &expr)
    {
        std::string err;
        // Names in the expression resolve from scope, which is how tests reach ids such as a.
        ZVariant v = engine->evaluate(scope, expr, &err);
        EXPECT_TRUE(err.empty()) << expr << ": " << err;
        return v;
    }
    double num(ZObject *scope, const std::string &expr) { return eval(scope, expr).toDouble(); }
    ZObject *obj(ZObject *scope, const std::string &expr) { return eval(scope, expr).toObject(); }
    void advance(double ms) { engine->clock()->advance(ms); }
    std::string joinedWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }

    std::unique_ptr<ZZmlEngine> engine;
    std::vector<std::unique_ptr<ZObject>> roots;
    std::vector<std::string> warnings;

private:
    ZZmlMessageHandler m_previous;
    int m_count = 0;
};
