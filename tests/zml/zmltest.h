// Shared fixture of the engine tests: an engine, captured ZML warnings, and small
// documents written to a temporary directory.
#pragma once

#include "testtypes.h"

#include <zglobal.h>
#include <zmlengine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Gives each test a fresh engine and directory, and gathers messages from both the ZML and the
// general handler into one list. A document's text goes to disk through write(), is loaded by the
// engine and instantiated by create(), and the resulting root can then be passed to eval() or
// id().
class ZmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestTypes();
        // Both handlers capture this, so TearDown() must put the previous ones back before the
        // fixture dies.
        m_oldZml = zmlInstallMessageHandler([this](const ZObject *, const std::string &m) { warnings.push_back(m); });
        m_old = zInstallMessageHandler([this](const std::string &m) { warnings.push_back(m); });
        engine = std::make_unique<ZZmlEngine>();
        // The process id separates test programs running in parallel, the counter separates tests
        // within one process: process 812 starts with zmltest-812-1.
        dir = std::filesystem::temp_directory_path() /
              ("zmltest-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // Roots go before the engine that created them, and the handlers stay installed until both
        // are gone, so messages from destruction still land in warnings.
        for (ZObject *o : m_roots)
            delete o;
        m_roots.clear();
        engine.reset();
        zmlInstallMessageHandler(std::move(m_oldZml));
        zInstallMessageHandler(std::move(m_old));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void write(const std::string &rel, const std::string &text)
    {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a following load reads it.
        std::ofstream(p) << text;
    }
    std::string path(const std::string &rel) const { return (dir / rel).string(); }

    // Creates the document from text (named Test.zml in the temporary directory).
    ZObject *create(const std::string &src, const std::string &name = "Test.zml")
    {
        write(name, src);
        ZZmlComponent *c = engine->loadComponent(path(name));
        if (!c->isReady())
            return nullptr;
        ZObject *o = c->create();
        // The fixture owns the root from here; a test must not delete it.
        if (o)
            m_roots.push_back(o);
        return o;
    }
    ZVariant eval(ZObject *scope, const std::string &expr, std::string *err = nullptr)
    {
        return engine->evaluate(scope, expr, err);
    }
    ZObject *id(ZObject *root, const std::string &name)
    {
        auto ctx = zmlContextOf(root);
        return ctx ? ctx->lookupId(name) : nullptr;
    }
    // Matches by substring, so an empty part is found as soon as one message exists.
    bool warned(const std::string &part) const
    {
        for (const auto &w : warnings)
            if (w.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string allWarnings() const
    {
        std::string s;
        for (const auto &w : warnings)
            s += w + "\n";
        return s;
    }

    std::unique_ptr<ZZmlEngine> engine;
    std::vector<std::string> warnings;
    std::filesystem::path dir;

private:
    ZZmlMessageHandler m_oldZml;
    ZMessageHandler m_old;
    std::vector<ZObject *> m_roots;
    static inline int s_counter = 0;
};

inline double num(const ZVariant &v) { return v.toDouble(); }
