// The plugin library of ZuVireo.Controls.Verdant, loaded as an application loads
// it: the engine imports the module from the build tree's module directory, whose
// module definition file names the plugin. Each test runs in a process of its own.
#include "../zml/zmltest.h"

#include <zpluginloader.h>
#include <zresource.h>
#include <zurl.h>
#include <zplugin.h>
#include <zvireostyleplugin.h>
#include <zvireotheme.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
// getenv returns null for an unset variable, and a std::string must not be built from null; an
// unset variable therefore reads as an empty string.
std::string env(const char *n)
{
    const char *v = std::getenv(n);
    return v ? v : "";
}

// Empty parts are dropped, so "a,,b," gives a and b, and the newline at the end of a program's
// output adds no extra line.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);)
        if (!part.empty())
            out.push_back(part);
    return out;
}

// Runs a command and returns what it wrote to standard error.
std::string runCapturingErrors(const std::string &command)
{
    std::string out;
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output alone is sent to /dev/null. The other way round both would be discarded. If
    // the pipe can't be opened, the result is empty.
    FILE *p = ::popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Only the root sets an accent. The child sets nothing, so childAccent can turn teal only if the
// attached style hands its values down to child items.
const char *kTwoLevels = R"(import Test.Items
import ZuVireo.Controls.Verdant

Item {
    id: root
    Verdant.accent: Verdant.Teal
    property color childAccent: child.Verdant.accentColor
    property int childHeight: child.Verdant.buttonHeight
    Item { id: child }
}
)";
}  // namespace

class VerdantPlugin : public ZmlTest {};

TEST_F(VerdantPlugin, ImportLoadsThePluginAndTheStyleWorksInDocuments)
{
    ZObject *root = create(kTwoLevels);
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(zmlProperty(root, "childAccent").toColor().rgba(), 0xFF009688u);  // Teal 500 reaches the child
    EXPECT_EQ(zmlProperty(root, "childHeight").toInt(), 40);
    // A theme change on the window recolours the child's binding.
    ASSERT_TRUE(zmlSetProperty(root, "Verdant.theme", ZVariant(1)));
    EXPECT_EQ(zmlProperty(root, "childAccent").toColor().rgba(), 0xFF80CBC4u);  // Teal 200 in the dark theme
}

TEST_F(VerdantPlugin, ModuleVersionsAndTheUncreatableAttachedType)
{
    // The document name takes the first and third characters of the version, giving V20, V22, V60
    // and V66. A further version needs a different pair: "2.2" would collide with "2.254".
    for (const char *version : {"2.0", "2.254", "6.0", "6.6"}) {
        ZObject *o = create(std::string("import Test.Items\nimport ZuVireo.Controls.Verdant ") + version +
                                "\nItem { Verdant.elevation: 3 }",
                            std::string("V") + version[0] + version[2] + ".zml");
        EXPECT_TRUE(o) << version << ": " << allWarnings();
    }
    // Cleared so that the search below sees only what the failing document reports. Verdant exists
    // for its attached properties, and using it as an element must fail with a warning that names
    // it.
    warnings.clear();
    EXPECT_FALSE(create("import ZuVireo.Controls.Verdant\nVerdant {}", "Make.zml"));
    EXPECT_NE(allWarnings().find("Verdant"), std::string::npos) << allWarnings();
}

TEST_F(VerdantPlugin, InstanceIsSharedUntilItsOwnerDestroysIt)
{
    ZPluginLoader loader(env("VERDANT_PLUGIN"));
    ASSERT_TRUE(loader.load()) << loader.errorString();
    EXPECT_EQ(loader.metaData().className, "ZuVireoControls2VerdantStylePlugin");
    EXPECT_EQ(loader.metaData().uris, (std::vector<std::string>{"ZuVireo.Controls.Verdant"}));
    // The loader hands out one shared object for as long as it lives; asking again must not create
    // another.
    ZObject *first = loader.instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(loader.instance(), first);
    // The cast by name knows the class itself and its style base, and answers null for a foreign
    // name or a null one.
    EXPECT_EQ(first->zu_metacast("ZuVireoControls2VerdantStylePlugin"), first);
    EXPECT_EQ(first->zu_metacast("ZVireoStylePlugin"), first->zu_metacast("ZVireoStylePlugin"));
    EXPECT_NE(first->zu_metacast("ZVireoStylePlugin"), nullptr);
    EXPECT_EQ(first->zu_metacast("Unrelated"), nullptr);
    EXPECT_EQ(first->zu_metacast(nullptr), nullptr);
    auto *style = zobject_cast<ZVireoStylePlugin>(first);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->name(), "Verdant");
    EXPECT_EQ(style->name(), "Verdant");

    // The owner destroys it: the next request makes a new one.
    delete first;
    // Both first and style dangle from here on. The new pointer isn't compared with the old one,
    // because the allocator may reuse the same address.
    ZObject *second = loader.instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(zobject_cast<ZVireoStylePlugin>(second)->name(), "Verdant");
}

TEST_F(VerdantPlugin, ThemeInitialisationReadsTheConfigurationEveryTime)
{
    ZPluginLoader loader(env("VERDANT_PLUGIN"));
    auto *style = zobject_cast<ZVireoStylePlugin>(loader.instance());
    ASSERT_NE(style, nullptr) << loader.errorString();
    ::setenv("ZU_VIREO_CONTROLS_VERDANT_THEME", "bogus", 1);
    ZVireoTheme theme;
    // The observer counts by reference and has to be installed before the first initializeTheme,
    // or that call's thirteen fonts would be missed.
    int fonts = 0;
    theme.setFontObserver([&](int, const ZFont &) { ++fonts; });
    warnings.clear();
    style->initializeTheme(&theme);
    // The second call is the point of the test: two warnings and 2 * 13 = 26 font reports show
    // that nothing is remembered from the first. The variable must stay set until both calls are
    // done.
    style->initializeTheme(&theme);
    ::unsetenv("ZU_VIREO_CONTROLS_VERDANT_THEME");
    int warned = 0;
    // Matches the whole warning text, so unrelated warnings don't disturb the count.
    for (const auto &w : warnings)
        warned += w == "Verdant: unknown theme value: bogus";
    EXPECT_EQ(warned, 2);
    EXPECT_EQ(fonts, 26);  // thirteen scope fonts, twice
    style->updateTheme(&theme);  // does nothing
    EXPECT_EQ(fonts, 26);
}

TEST_F(VerdantPlugin, MetadataRecordIsExactlyTheModulesOwn)
{
    std::vector<unsigned char> record;
    std::string why;
    ASSERT_TRUE(ZPluginLoader::readMetaDataSection(env("VERDANT_PLUGIN"), &record, &why)) << why;
    // Written out by hand: magic, header bytes, then the CBOR map of indefinite length.
    std::string expected = "ZUMETADATA !";
    expected += std::string("\x01\x06\x06\x02", 4);
    // 0xbf opens a CBOR map without a stated length, so a break byte, the 0xff at the end, has to
    // close it. The keys 2 and 3 are plain integers, for the interface identifier and the class
    // name.
    expected += '\xbf';
    expected += '\x02';
    const std::string iid = ZU_ZML_EXTENSION_INTERFACE_ID;
    // 0x78 announces a text whose length follows in one byte, the form for 24 to 255 characters.
    // The identifier's length has to stay in that range for these bytes to be right.
    expected += '\x78';
    expected += static_cast<char>(iid.size());
    expected += iid;
    expected += '\x03';
    expected += '\x78';
    expected += '\x22';  // 34 characters
    expected += "ZuVireoControls2VerdantStylePlugin";
    // 0x63 is a text of three characters with the length inside the byte itself, and 0x81 is an
    // array of one element. The module name has 24 characters, the shortest length that needs the
    // 0x78 form.
    expected += "\x63uri";
    expected += '\x81';
    expected += '\x78';
    expected += '\x18';  // 24 characters
    expected += "ZuVireo.Controls.Verdant";
    expected += '\xff';
    EXPECT_EQ(std::string(record.begin(), record.end()), expected);

    // zu_plugin_query_metadata_v2 hands out the header and map, behind the magic.
    ZPluginLoader loader(env("VERDANT_PLUGIN"));
    ASSERT_TRUE(loader.load());
    EXPECT_EQ(loader.metaData().interfaceId, iid);
    EXPECT_EQ(loader.metaData().frameworkMajor, 6);
    EXPECT_EQ(loader.metaData().requirements, 2);
}

TEST_F(VerdantPlugin, DamagedCopyIsRefusedWithoutRunningIt)
{
    std::ifstream in(env("VERDANT_PLUGIN"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string magic = ZU_PLUGIN_METADATA_MAGIC;
    auto at = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
    ASSERT_NE(at, bytes.end());
    // The offset skips 12 characters of magic, 4 header bytes and the 4 bytes bf 02 78 and length,
    // which lands on the identifier's first character. The record stays well formed; only the
    // identifier is wrong.
    at[12 + 4 + 4] = 'Q';  // the interface identifier's first character
    // The module definition names the plugin without the "lib" prefix and ".so" suffix that the
    // file below carries, and the directories follow the parts of the module's name. The output
    // stream is a temporary, so the copy is flushed and closed before the import reads it.
    write("imports/ZuVireo/Controls/Verdant/zmldir",
          "module ZuVireo.Controls.Verdant\nplugin zuvireocontrols2verdantstyleplugin\n");
    std::ofstream(path("imports/ZuVireo/Controls/Verdant/libzuvireocontrols2verdantstyleplugin.so"),
                  std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The refusal can be seen only if this directory is found ahead of the build tree's intact
    // module.
    engine->addImportPath(path("imports"));
    std::vector<std::string> trace;
    // The handler writes to the local trace vector, so the old one is put back right after the
    // import and before the checks.
    auto old = zInstallRegistrationTraceHandler([&](const std::string &l) { trace.push_back(l); });
    ZObject *o = create("import Test.Items\nimport ZuVireo.Controls.Verdant\nItem { Verdant.elevation: 1 }");
    zInstallRegistrationTraceHandler(old);
    EXPECT_FALSE(o);
    // The word "implements" ties the failure to the interface identifier; a plugin that was merely
    // not found would also give a null object.
    EXPECT_NE(allWarnings().find("implements"), std::string::npos) << allWarnings();
    // GoogleTest evaluates the streamed message only on failure, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(trace.empty()) << trace.front();  // none of its registrations ran
}

TEST_F(VerdantPlugin, UnitCacheHookAnswersForTheModulesDocuments)
{
    // The hook is registered while the plugin loads, so this has to come before the lookups.
    ASSERT_TRUE(create(kTwoLevels)) << allWarnings();  // loads the plugin
    const std::string dir = std::string("zrc:") + ZU_IMPORT_ROOT + "ZuVireo/Controls/Verdant/";
    const auto documents = split(env("VERDANT_DOCUMENTS"), ',');
    // Without documents the loop would pass without checking anything, and the front() at the end
    // would have no element.
    ASSERT_FALSE(documents.empty());
    for (const auto &name : documents) {
        const ZZmlPrivate::PrecompiledUnitRecord *rec = ZZmlPrivate::zmlFindCachedUnit(dir + name + ".zml");
        ASSERT_NE(rec, nullptr) << name;
        EXPECT_NE(rec->unit, nullptr);
        ASSERT_NE(rec->bindings, nullptr);
        EXPECT_EQ(rec->reserved, nullptr);
        // The table ends with the entry whose function is null.
        const ZZmlPrivate::CompiledBindingEntry *e = rec->bindings;
        int n = 0;
        while (e->function && n < 100000)
            ++e, ++n;
        // Besides its null function, the closing entry must have function index 0.
        EXPECT_EQ(e->functionIndex, 0);
        // The document's text is in the resources at the same path.
        EXPECT_TRUE(ZResource::exists(ZUrl(ZString(dir + name + ".zml")))) << name;
    }
    EXPECT_EQ(ZZmlPrivate::zmlFindCachedUnit(dir + "zmldir"), nullptr);
    // substr(4) cuts off "zrc:", which leaves the same path under the file scheme. The lookup must
    // miss, so it goes by the whole URL and not by the path alone.
    EXPECT_EQ(ZZmlPrivate::zmlFindCachedUnit("file:" + dir.substr(4) + documents.front() + ".zml"), nullptr);
}

TEST_F(VerdantPlugin, RegistrationTraceOfALoadAndUnload)
{
    write("App.zml", "import ZuVireo.Controls.Verdant\nimport Test.Items\nItem {}\n");
    // zmlrun knows no Test.Items, so the document fails after the import; the module's
    // load and its unload at exit are what is traced.
    std::string out = runCapturingErrors("ZU_TRACE_REGISTRATION=1 " + env("ZMLRUN") + " " + path("App.zml"));
    // rfind with position 0 is a starts-with test, and 10 is the length of "zu-trace: ". Other
    // messages of the runner are dropped here.
    std::vector<std::string> got;
    for (const auto &line : split(out, '\n'))
        if (line.rfind("zu-trace: ", 0) == 0)
            got.push_back(line.substr(10));

    const std::string dir = std::string(ZU_IMPORT_ROOT) + "ZuVireo/Controls/Verdant/";
    const auto documents = split(env("VERDANT_DOCUMENTS"), ',');
    // A bundle is traced by one file and its file count, so the first name in VERDANT_DOCUMENTS
    // must be the one the trace shows for the documents.
    const std::string docs = dir + documents.front() + ".zml (" + std::to_string(documents.size()) + " files)";
    std::vector<std::string> expected = {
        "zRegisterResourceData(3) " + dir + "shaders/RectangularGlow.frag.zsb (1 file)",
        "zRegisterResourceData(3) " + dir + "images/arrow-indicator.png (12 files)",
        "zRegisterResourceData(3) " + docs,
        "zmlregister(6) unit-cache hook",
        "zRegisterResourceData(3) " + dir + "zmldir (1 file)",
        "ZZmlModuleRegistration ZuVireo.Controls.Verdant",
        "zmlRegisterModule ZuVireo.Controls.Verdant 2.0",
        "zmlRegisterModule ZuVireo.Controls.Verdant 2.254",
        "zmlRegisterModule ZuVireo.Controls.Verdant 6.0",
        "zmlregister(7) ZuVireo.Controls.Verdant Verdant 6",
        "zmlRegisterModule ZuVireo.Controls.Verdant 6.6",
        // exit, in reverse: the instance holder first (the loader asked for the instance)
        "release plugin instance holder",
        "~ZZmlModuleRegistration ZuVireo.Controls.Verdant",
        "zUnregisterResourceData(4) " + dir + "zmldir (1 file)",
        "zmlunregister(6) unit-cache hook",
    };
    // The compiled bindings go in the list's own order, not in reverse. They come after the hook
    // is gone, so no lookup can still hand them out, and before the documents' resources are
    // unregistered.
    for (const auto &name : documents)
        expected.push_back("release compiled bindings " + name);
    expected.push_back("zUnregisterResourceData(4) " + docs);
    expected.push_back("zUnregisterResourceData(3) " + dir + "images/arrow-indicator.png (12 files)");
    expected.push_back("zUnregisterResourceData(3) " + dir + "shaders/RectangularGlow.frag.zsb (1 file)");
    // Registrations of other modules (the runner's own) may come between; keep the module's.
    std::vector<std::string> mine;
    // A dot after the module's name marks a submodule, which is left out; the resource paths use
    // slashes and stay in. The hook and release lines don't carry the module's full name, so they
    // are picked out by their own words.
    for (const auto &l : got)
        if ((l.find("Verdant") != std::string::npos && l.find("ZuVireo.Controls.Verdant.") == std::string::npos) ||
            l.find("unit-cache") != std::string::npos || l.find("release ") == 0)
            mine.push_back(l);
    // Comparing whole lists makes a missing, repeated or reordered registration fail, and the raw
    // output is printed to show which.
    EXPECT_EQ(mine, expected) << out;
}

TEST_F(VerdantPlugin, RevisionHidesSliderDisabledColorBelowTwoFifteen)
{
    // The %s follows the module name directly, so each version brings its own leading blank and
    // the empty one makes an import without a version.
    const char *doc = "import Test.Items\nimport ZuVireo.Controls.Verdant%s\n"
                      "Item { property var seen: Verdant.sliderDisabledColor }\n";
    struct Case {
        const char *version;
        bool visible;
    };
    int n = 0;
    // 2.14 and 2.15 lie on either side of the revision's limit. A hidden property doesn't stop the
    // document from being created; seen just holds no valid value.
    for (const Case &c : {Case{"", true}, Case{" 2.0", false}, Case{" 2.14", false}, Case{" 2.15", true},
                          Case{" 6.0", true}}) {
        char src[256];
        std::snprintf(src, sizeof src, doc, c.version);
        // Each case gets a file name of its own, Revision1.zml to Revision5.zml, so no case can be
        // answered with an earlier case's document.
        ZObject *o = create(src, "Revision" + std::to_string(++n) + ".zml");
        ASSERT_TRUE(o) << c.version << ": " << allWarnings();
        EXPECT_EQ(zmlProperty(o, "seen").isValid(), c.visible) << "import version" << c.version;
    }
}
