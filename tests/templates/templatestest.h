// The fixture of the template tests: an engine, small documents from text (importing
// ZuVireo and the templates as T), a control driver, captured warnings.
#pragma once

#include <zvireodriver.h>
#include <zvireotemplatesmodule.h>

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoscene.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Owns everything a test makes and hands it back in a fixed order. The driver and advance() are
// meant to move the same engine clock, so a test may use either. A test calls create() for a bare
// document or show() for one in a window.
class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVireoTemplates::registerTypes();
        // Installed before the engine exists, so that warnings from its creation are caught as
        // well. The handler holds this, so it must not stay installed after the fixture is gone.
        m_previous = zmlInstallMessageHandler(
            [this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
    }
    void TearDown() override
    {
        // The driver goes first because it shows a root, then the roots, then the engine they were
        // created by. The message handler is restored last, so warnings during the teardown still
        // find a living vector.
        driver.reset();
        roots.clear();
        engine.reset();
        zmlInstallMessageHandler(m_previous);
    }

    static constexpr const char *kImports = "import ZuVireo\nimport ZuVireo.Templates as T\n";

    // Creates the document; fails the test on errors.
    ZObject *create(const std::string &body, const std::string &imports = kImports)
    {
        // The counter gives each document of a test its own name, so error messages can be told
        // apart.
        ZZmlComponent *c =
            engine->loadComponentFromData(imports + body, "test" + std::to_string(++m_count) + ".zml");
        EXPECT_TRUE(c && c->isReady()) << (c ? c->errorString() : std::string("no component"));
        if (!c || !c->isReady())
            return nullptr;
        ZObject *o = c->create();
        EXPECT_NE(o, nullptr) << joinedWarnings();
        if (o)
            roots.emplace_back(o);
        return o;
    }
    // Creates the document and a driver showing it.
    ZObject *show(const std::string &body, const std::string &imports = kImports)
    {
        ZObject *o = create(body, imports);
        // Replaces an earlier driver; the earlier root stays alive in roots until the teardown.
        if (o)
            driver = std::make_unique<ZVireoControlDriver>(o);
        return o;
    }
    // An evaluation error fails the test without stopping it, and the value is still returned.
    ZVariant eval(ZObject *scope, const std::string &expr)
    {
        std::string err;
        ZVariant v = engine->evaluate(scope, expr, &err);
        EXPECT_TRUE(err.empty()) << expr << ": " << err;
        return v;
    }
    double num(ZObject *scope, const std::string &expr) { return eval(scope, expr).toDouble(); }
    bool flag(ZObject *scope, const std::string &expr) { return eval(scope, expr).toBool(); }
    std::string text(ZObject *scope, const std::string &expr) { return eval(scope, expr).toString().toStdString(); }
    // Null when the result is no object or is not a T, so callers assert on it before use.
    template <class T = ZObject>
    T *obj(ZObject *scope, const std::string &expr)
    {
        return zobject_cast<T>(eval(scope, expr).toObject());
    }
    void advance(double ms) { engine->clock()->advance(ms); }
    std::string joinedWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }

    std::unique_ptr<ZZmlEngine> engine;
    std::unique_ptr<ZVireoControlDriver> driver;
    std::vector<std::unique_ptr<ZObject>> roots;
    std::vector<std::string> warnings;

private:
    ZZmlMessageHandler m_previous;
    int m_count = 0;
};
