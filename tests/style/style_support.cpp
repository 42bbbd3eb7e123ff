/*
 * Clears the style configuration once before the first test, grows trees of named objects whose
 * style signals land in one shared log, diverts both warning channels, and runs code in forked
 * children or scratch directories. A tree registers a node by name, attaches its style on request
 * and connects the signals; the test then drains the log through the same tree. That log belongs
 * to the whole process and is wiped when a tree is built or destroyed, so tests should keep one
 * tree alive at a time.
 */
#include "style_support.h"

#include <zglobal.h>
#include <zvireostyleprivate.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

const char *const kStyleVariables[6] = {
    "ZU_VIREO_CONTROLS_VERDANT_THEME",   "ZU_VIREO_CONTROLS_VERDANT_VARIANT",
    "ZU_VIREO_CONTROLS_VERDANT_PRIMARY", "ZU_VIREO_CONTROLS_VERDANT_ACCENT",
    "ZU_VIREO_CONTROLS_VERDANT_FOREGROUND", "ZU_VIREO_CONTROLS_VERDANT_BACKGROUND",
};

namespace {
// Before any test: a known configuration (none, except the variant that CTest
// sets for the dense run), read once as the theme initialisation would.
class StyleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char *v : kStyleVariables)
            if (std::string(v) != "ZU_VIREO_CONTROLS_VERDANT_VARIANT")
                unsetenv(v);
        unsetenv(ZVireoStylePrivate::ConfigurationFileVariable);
        unsetenv(ZVireoStylePrivate::ColorSchemeVariable);
        ZVireoVerdantStyle::initGlobals();
    }
};
// Constructed during static initialisation, so the environment is registered before main runs the
// tests. GoogleTest takes ownership and deletes it.
[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new StyleEnvironment);
}  // namespace

std::string hex(ZRgb rgba)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(rgba));
    return buf;
}

std::string hex(const ZColor &color)
{
    return color.isValid() ? hex(color.rgba()) : std::string("invalid");
}

std::vector<std::string> &signalLog()
{
    static std::vector<std::string> log;
    return log;
}

StyleTree::StyleTree()
{
    signalLog().clear();
}

StyleTree::~StyleTree()
{
    // Destroying the roots here, before the log is cleared, also discards entries their teardown
    // emits.
    while (!m_roots.empty())
        m_roots.pop_back();
    signalLog().clear();
}

ZObject *StyleTree::add(const std::string &name, const std::string &parent)
{
    ZObject *object = nullptr;
    if (parent.empty()) {
        m_roots.push_back(std::make_unique<ZObject>());
        object = m_roots.back().get();
    } else {
        // The parent must already be registered: an unknown name yields a null parent, leaving the
        // new object without an owner.
        object = new ZObject(node(parent));
    }
    object->setObjectName(name);
    m_nodes[name] = object;
    return object;
}

ZObject *StyleTree::node(const std::string &name) const
{
    auto it = m_nodes.find(name);
    return it == m_nodes.end() ? nullptr : it->second;
}

ZVireoVerdantStyle *StyleTree::style(const std::string &name)
{
    ZObject *attachee = node(name);
    if (!attachee)
        return nullptr;
    // Look up without creating first: connecting the signals again on a later call would log each
    // emission twice.
    ZVireoVerdantStyle *existing = ZVireoVerdantStyle::attachedStyle(attachee, false);
    if (existing)
        return existing;
    ZVireoVerdantStyle *s = ZVireoVerdantStyle::attachedStyle(attachee, true);
    const ZMetaObject *mo = s->metaObject();
    const int first = ZVireoVerdantStyle::staticMetaObject.methodOffset();
    // Counting from methodOffset skips inherited methods. The loop relies on the class's own
    // signals coming first, so the count must follow the class.
    for (int i = 0; i < 14; ++i) {
        const std::string entry = name + "." + mo->method(first + i).name();
        ZObject::connect(s, first + i, nullptr, [entry](ZVariant **) { signalLog().push_back(entry); });
    }
    return s;
}

ZVireoVerdantStyle *StyleTree::styled(const std::string &name, const std::string &parent)
{
    add(name, parent);
    return style(name);
}

// Drops the name without deleting the object. Meant for child nodes, since a root is still owned
// by m_roots.
void StyleTree::forget(const std::string &name)
{
    m_nodes.erase(name);
}

std::vector<std::string> StyleTree::take(const std::string &signalOnly)
{
    std::vector<std::string> out;
    // Compares what follows the first dot, so node names must not contain one. Entries that do not
    // match are discarded with the rest of the log.
    for (const std::string &e : signalLog())
        if (signalOnly.empty() || e.substr(e.find('.') + 1) == signalOnly)
            out.push_back(e);
    signalLog().clear();
    return out;
}

WarningCapture::WarningCapture()
{
    m_oldDefault = zInstallMessageHandler([this](const std::string &m) { defaultChannel.push_back(m); });
    m_oldZml = zmlInstallMessageHandler(
        [this](const ZObject *o, const std::string &m) { zmlChannel.emplace_back(o, m); });
}

// Puts back the handlers found at construction, so nested captures must end in reverse order.
WarningCapture::~WarningCapture()
{
    zInstallMessageHandler(std::move(m_oldDefault));
    zmlInstallMessageHandler(std::move(m_oldZml));
}

std::string runInChildRaw(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // Buffered output would be duplicated into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                _exit(2);
            done += static_cast<std::size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    // While the parent holds a write end open, read would never report the end of the data.
    close(fds[1]);
    std::string result;
    char buf[4096];
    // Drain the pipe before waiting: a child with more output than the pipe holds would block in
    // write and never exit.
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        result.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child process failed, status " << status;
    return result;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "verdant-style-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        m_path = pattern;
    else
        ADD_FAILURE() << "mkdtemp failed";
}

TempDir::~TempDir()
{
    if (!m_path.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
}

std::string TempDir::write(const std::string &name, const std::string &content) const
{
    const std::string file = m_path + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}
