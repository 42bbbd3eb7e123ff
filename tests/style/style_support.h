// Shared helpers of the style tests: a small tree of attachees carrying style
// objects with a global log of emitted signals, warning capture, colour
// formatting and a way to run a piece of a test in a child process.
#pragma once

#include <zglobal.h>
#include <zvireoverdantstyle.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// "AARRGGBB", or "invalid".
std::string hex(const ZColor &color);
std::string hex(ZRgb rgba);

// Every signal emitted by the styles of any StyleTree, as "node.signalName", in
// emission order.
std::vector<std::string> &signalLog();

// Attachees named by the test, each able to carry a style object. Roots are
// owned by the tree; other nodes by their parents.
class StyleTree {
public:
    StyleTree();
    ~StyleTree();
    StyleTree(const StyleTree &) = delete;
    StyleTree &operator=(const StyleTree &) = delete;

    // A new attachee under `parent` (a root when empty).
    ZObject *add(const std::string &name, const std::string &parent = {});
    ZObject *node(const std::string &name) const;
    // The attached style of a node, created on first use; its signals are logged.
    ZVireoVerdantStyle *style(const std::string &name);
    // Adds a node and gives it a style at once.
    ZVireoVerdantStyle *styled(const std::string &name, const std::string &parent = {});
    // Forgets a node destroyed by the test.
    void forget(const std::string &name);
    // The log since the last call, optionally only the entries of one signal.
    std::vector<std::string> take(const std::string &signalOnly = {});

private:
    std::map<std::string, ZObject *> m_nodes;
    std::vector<std::unique_ptr<ZObject>> m_roots;
};

// Captures both warning channels while alive.
class WarningCapture {
public:
    WarningCapture();
    ~WarningCapture();
    std::vector<std::string> defaultChannel;
    std::vector<std::pair<const ZObject *, std::string>> zmlChannel;

private:
    ZMessageHandler m_oldDefault;
    ZZmlMessageHandler m_oldZml;
};

// Runs `body` in a forked child and returns what it returned. The child starts
// from this process's state and changes nothing here.
std::string runInChildRaw(const std::function<std::string()> &body);

template <class T>
T runInChild(const std::function<T()> &body)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const std::string bytes = runInChildRaw([&] {
        const T value = body();
        return std::string(reinterpret_cast<const char *>(&value), sizeof value);
    });
    T out{};
    if (bytes.size() == sizeof out)
        std::memcpy(static_cast<void *>(&out), bytes.data(), sizeof out);
    else
        ADD_FAILURE() << "the child process gave no result";
    return out;
}

// Copies text into a fixed buffer of a result record.
template <std::size_t N>
void copyText(char (&buffer)[N], const std::string &text)
{
    std::snprintf(buffer, N, "%s", text.c_str());
}

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return m_path; }
    std::string write(const std::string &name, const std::string &content) const;

private:
    std::string m_path;
};

// The six configuration variables of the style.
extern const char *const kStyleVariables[6];
