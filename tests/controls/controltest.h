// Fixture of the control document tests: an engine importing the built module, the
// warnings of both channels, documents written to a temporary directory, and a
// driver that acts as a user.
#pragma once

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireodriver.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldZml = zmlInstallMessageHandler([this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        m_old = zInstallMessageHandler([this](const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
        engine->addImportPath(VERDANT_IMPORT_PATH);
        dir = std::filesystem::temp_directory_path() / ("verdant-controls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        driver.reset();
        for (ZObject *o : m_roots)
            delete o;
        m_roots.clear();
        engine.reset();
        zmlInstallMessageHandler(std::move(m_oldZml));
        zInstallMessageHandler(std::move(m_old));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static bool dense()
    {
        const char *v = std::getenv("ZU_VIREO_CONTROLS_VERDANT_VARIANT");
        return v && std::string(v) == "Dense";
    }
    // A value by variant: the Normal one, or the Dense one in the Dense run.
    static double byVariant(double normal, double denseValue) { return dense() ? denseValue : normal; }

    // Creates an application document; `body` goes inside a Row in the root object
    // (an Item, or the given type, e.g. ApplicationWindow), `rootSettings` into the root.
    ZObject *create(const std::string &body, const std::string &rootSettings = std::string(),
                    const std::string &rootType = "Item")
    {
        const std::string src = "import ZuVireo\nimport ZuVireo.Templates as T\nimport ZuVireo.Controls.Verdant\n" + rootType +
                                " {\n    id: root\n    width: 800\n    height: 600\n" +
                                rootSettings + "\n    Row {\n        spacing: 10\n" + body + "\n    }\n}\n";
        const std::string name = "App" + std::to_string(++m_count) + ".zml";
        std::ofstream(dir / name) << src;
        ZZmlComponent *c = engine->loadComponent((dir / name).string());
        if (!c->isReady()) {
            ADD_FAILURE() << c->errorString() << "\n" << allWarnings();
            return nullptr;
        }
        ZObject *o = c->create();
        if (!o) {
            ADD_FAILURE() << allWarnings();
            return nullptr;
        }
        m_roots.push_back(o);
        driver = std::make_unique<ZVireoControlDriver>(o);
        return o;
    }

    ZObject *object(const std::string &id)
    {
        std::string err;
        ZObject *o = engine->evaluate(m_roots.back(), id, &err).toObject();
        EXPECT_TRUE(o) << id << ": " << err;
        return o;
    }
    ZVariant value(const std::string &expression)
    {
        std::string err;
        ZVariant v = engine->evaluate(m_roots.back(), expression, &err);
        EXPECT_TRUE(err.empty()) << expression << ": " << err;
        return v;
    }
    double number(const std::string &expression) { return value(expression).toDouble(); }
    ZRgb color(const std::string &expression) { return value(expression).toColor().rgba(); }
    bool flag(const std::string &expression) { return value(expression).toBool(); }
    // Writes a property as an application does: `id.path` (a group or attached path
    // on an object of the document), or `expression.property` for any object.
    void set(const std::string &path, const ZVariant &v)
    {
        const auto first = path.find('.'), last = path.rfind('.');
        if (path.find('[') == std::string::npos) {
            ZObject *o = object(path.substr(0, first));
            ASSERT_TRUE(o && zmlSetProperty(o, path.substr(first + 1), v)) << path << "\n" << allWarnings();
            return;
        }
        ZObject *o = object(path.substr(0, last));
        ASSERT_TRUE(o && zmlSetProperty(o, path.substr(last + 1), v)) << path << "\n" << allWarnings();
    }

    std::string allWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }

    std::unique_ptr<ZZmlEngine> engine;
    std::unique_ptr<ZVireoControlDriver> driver;
    std::vector<std::string> warnings;
    std::filesystem::path dir;

private:
    std::vector<ZObject *> m_roots;
    int m_count = 0;
    ZMessageHandler m_old;
    ZZmlMessageHandler m_oldZml;
};
