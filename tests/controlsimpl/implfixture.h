// The fixture of the implementation-module tests: an engine, documents from text,
// captured warnings, and the style's attached type `Verdant` registered natively
// (the plugin that normally registers it is not loaded here).
#pragma once

#include <zmlengine.h>
#include <zvireoscene.h>
#include <zvireoverdantstyle.h>

#include <zglobal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Gives each test a fresh engine and the means to turn document text into objects, then query and
// change them by expression. SetUp registers the types and installs a warning handler before the
// engine exists; create() builds an object from text, and eval() with its typed shorthands runs
// expressions in that object's scope. Warnings gather in `warnings` for the whole test unless the
// test clears them, and created objects stay in `roots` until TearDown destroys them ahead of the
// engine.
class ImplTest : public ::testing::Test {
protected:
    // Both implementation modules, the scene and the style, imported by every document.
    static constexpr const char *kImports =
        "import ZuVireo\nimport ZuVireo.Controls.impl\nimport ZuVireo.Controls.Verdant\n"
        "import ZuVireo.Controls.Verdant.impl\n";

    void SetUp() override
    {
        ZVireoScene::registerTypes();
        registerStyle();
        // The handler captures `this`, so it must not outlive the fixture; the one it replaces is
        // kept for TearDown to put back.
        m_previous = zmlInstallMessageHandler(
            [this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
    }
    void TearDown() override
    {
        // Objects go before the engine that made them, and the handler stays until both are gone,
        // so a message sent during destruction still finds a live vector.
        roots.clear();
        engine.reset();
        zmlInstallMessageHandler(m_previous);
    }

    static void registerStyle()
    {
        // SetUp runs for each test, but the registrations are not tied to an engine, so the flag
        // lets them happen once per process.
        static bool done = false;
        if (done)
            return;
        done = true;
        zmlRegisterModule("ZuVireo.Controls.Verdant", 6, 0);
        zmlRegisterAttachedType<ZVireoVerdantStyle>("ZuVireo.Controls.Verdant", 6, 0, "Verdant",
                                                    &ZVireoVerdantStyle::attachedProperties,
                                                    &ZVireoVerdantStyle::staticMetaObject);
    }

    // Creates the document (the imports above in front); fails the test on errors.
    ZObject *create(const std::string &body)
    {
        ZZmlComponent *c = engine->loadComponentFromData(kImports + body, "impl" + std::to_string(++m_count) + ".zml");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; callers must check the result for null themselves.
        EXPECT_TRUE(c && c->isReady()) << (c ? c->errorString() : std::string("no component"));
        if (!c || !c->isReady())
            return nullptr;
        ZObject *o = c->create();
        EXPECT_NE(o, nullptr) << joinedWarnings();
        if (o)
            roots.emplace_back(o);
        return o;
    }
    ZVariant eval(ZObject *scope, const std::string &expr)
    {
        std::string err;
        ZVariant v = engine->evaluate(scope, expr, &err);
        EXPECT_TRUE(err.empty()) << expr << ": " << err;
        return v;
    }
    double num(ZObject *scope, const std::string &expr) { return eval(scope, expr).toDouble(); }
    bool flag(ZObject *scope, const std::string &expr) { return eval(scope, expr).toBool(); }
    std::string str(ZObject *scope, const std::string &expr) { return eval(scope, expr).toString().toStdString(); }
    unsigned rgba(ZObject *scope, const std::string &expr) { return eval(scope, expr).toColor().rgba(); }
    ZObject *obj(ZObject *scope, const std::string &expr) { return eval(scope, expr).toObject(); }
    // Runs a statement as an application would (assignments remove bindings).
    void run(ZObject *scope, const std::string &statement) { eval(scope, "{ " + statement + " }"); }
    void advance(double ms) { engine->clock()->advance(ms); }
    std::string joinedWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }
    // Matches a substring in everything gathered since the start or the last clear, so a message
    // from an earlier step counts too.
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

private:
    ZZmlMessageHandler m_previous;
    int m_count = 0;
};
