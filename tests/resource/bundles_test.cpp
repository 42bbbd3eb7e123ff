// The module's bundles 0 to 3 as the build makes them with zu-rcc: the module
// definition file, the control documents of controls/, the twelve images and the
// shader pack.
#include "zresource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Checks that the four built bundles give back, byte for byte, the files they were made from. Each
// bundle has a function pair that puts it into and takes it out of the process-wide resource
// system. The ModuleBundles fixture calls the registering functions once before its first test and
// the others after its last, so the tests share one registered state and only read it. Each test
// takes its expected bytes from directories named by build macros, then compares content,
// directory listing and compression flag.
bool zu_register_bundle_test_moduledef();
bool zu_unregister_bundle_test_moduledef();
bool zu_register_bundle_test_documents();
bool zu_unregister_bundle_test_documents();
bool zu_register_bundle_test_images();
bool zu_unregister_bundle_test_images();
bool zu_register_bundle_test_shaders();
bool zu_unregister_bundle_test_shaders();

namespace {

namespace fs = std::filesystem;

// Ends in a slash, so a file name can be appended directly. The resource system takes it as a
// directory in this form too.
const std::string kDir = std::string(ZU_IMPORT_ROOT) + "ZuVireo/Controls/Verdant/";

// A file that can't be opened reads as an empty string. The golden copy, the images and the shader
// are therefore first asserted to be non-empty; otherwise a missing file could match a failed
// resource read.
std::string fileContent(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test compares this set in both directions, so a document that starts or stops being stored
// compressed has to be added or removed here.
const std::set<std::string> kCompressedDocuments = {"ComboBox.zml", "RangeSlider.zml", "Slider.zml", "SpinBox.zml",
                                                    "StackView.zml"};

class ModuleBundles : public ::testing::Test {
protected:
    // Registered in the module's load order, unregistered in its exit order.
    static void SetUpTestSuite()
    {
        // A failed assertion leaves this function at once, and the bundles after it stay
        // unregistered.
        ASSERT_TRUE(zu_register_bundle_test_shaders());
        ASSERT_TRUE(zu_register_bundle_test_images());
        ASSERT_TRUE(zu_register_bundle_test_documents());
        ASSERT_TRUE(zu_register_bundle_test_moduledef());
    }
    static void TearDownTestSuite()
    {
        // These are expectations, not assertions, so one failure doesn't keep the remaining
        // bundles registered.
        EXPECT_TRUE(zu_unregister_bundle_test_moduledef());
        EXPECT_TRUE(zu_unregister_bundle_test_documents());
        EXPECT_TRUE(zu_unregister_bundle_test_images());
        EXPECT_TRUE(zu_unregister_bundle_test_shaders());
        // The four bundles share this directory, and it disappears only when the last of them is
        // gone.
        EXPECT_FALSE(ZResource::exists(ZString(kDir)));
    }
};

TEST_F(ModuleBundles, ModuleDefinitionReadsBackAsTheGoldenCopy)
{
    const std::string golden = fileContent(fs::path(VERDANT_GOLDEN_DIR) / "zmldir");
    ASSERT_FALSE(golden.empty());
    // The entry is stored compressed, so the comparison below also covers decompression.
    EXPECT_TRUE(ZResource::isCompressed(ZString(kDir + "zmldir")));
    bool ok = false;
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + kDir + "zmldir")), &ok).toStdString(), golden);
    EXPECT_TRUE(ok);

    // The "prefer" line names the module's resource directory in the file-system
    // form; the module definition file is found through it.
    std::istringstream lines(golden);
    std::string line, prefer;
    while (std::getline(lines, line)) {
        // The prefix with its blank is seven characters long, which is what substr(7) cuts off. If
        // several lines matched, the last would count.
        if (line.starts_with("prefer "))
            prefer = line.substr(7);
    }
    EXPECT_EQ(prefer, ":" + kDir);
    EXPECT_EQ(ZResource::read(ZString(prefer + "zmldir")).toStdString(), golden);
}

TEST_F(ModuleBundles, DocumentsOfControlsDirectory)
{
    std::vector<std::string> documents;
    for (const auto &e : fs::directory_iterator(VERDANT_CONTROLS_DIR)) {
        // Subdirectories and files of other types are left out, so a new .zml document is picked
        // up without a change here.
        if (e.is_regular_file() && e.path().extension() == ".zml")
            documents.push_back(e.path().filename().string());
    }
    // The directory iterator gives no particular order, while the listing compared below is
    // sorted.
    std::sort(documents.begin(), documents.end());

    for (const std::string &name : documents) {
        SCOPED_TRACE(name);
        const std::string text = fileContent(fs::path(VERDANT_CONTROLS_DIR) / name);
        bool ok = false;
        EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + kDir + name)), &ok).toStdString(), text);
        EXPECT_TRUE(ok);
        EXPECT_EQ(ZResource::read(ZString(":" + kDir + name)).toStdString(), text);
        // Checks both directions: a listed document must be compressed and any other must not be.
        EXPECT_EQ(ZResource::isCompressed(ZString(kDir + name)), kCompressedDocuments.count(name) == 1);
    }

    // The directory holds the documents, the module definition file, images/ and
    // shaders/.
    std::vector<std::string> expected = documents;
    expected.push_back("images");
    expected.push_back("shaders");
    expected.push_back("zmldir");
    std::sort(expected.begin(), expected.end());
    // Kept in the order list() returns it, so the comparison checks the sorting as well as the
    // names.
    std::vector<std::string> listed;
    for (const ZString &n : ZResource::list(ZString(kDir)))
        listed.push_back(n.toStdString());
    EXPECT_EQ(listed, expected);
}

TEST_F(ModuleBundles, Images)
{
    std::vector<std::string> expected;
    for (const char *image : {"arrow-indicator", "check", "drop-indicator"}) {
        for (const char *scale : {"", "@2x", "@3x", "@4x"})
            expected.push_back(std::string(image) + scale + ".png");
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> listed;
    for (const ZString &n : ZResource::list(ZString(kDir + "images")))
        listed.push_back(n.toStdString());
    EXPECT_EQ(listed, expected);

    for (const std::string &name : expected) {
        SCOPED_TRACE(name);
        const std::string bytes = fileContent(fs::path(VERDANT_IMAGES_DIR) / name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + kDir + "images/" + name))).toStdString(), bytes);
        // PNG data is already deflated, and the bundle stores it plain.
        EXPECT_FALSE(ZResource::isCompressed(ZString(kDir + "images/" + name)));
    }
}

TEST_F(ModuleBundles, ShaderPack)
{
    const std::string path = kDir + "shaders/RectangularGlow.frag.zsb";
    const std::string bytes = fileContent(fs::path(VERDANT_SHADERS_DIR) / "RectangularGlow.frag.zsb");
    ASSERT_FALSE(bytes.empty());
    bool ok = false;
    EXPECT_EQ(ZResource::read(ZUrl(ZString("zrc:" + path)), &ok).toStdString(), bytes);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(ZResource::isCompressed(ZString(path)));
    std::vector<std::string> listed;
    for (const ZString &n : ZResource::list(ZString(kDir + "shaders")))
        listed.push_back(n.toStdString());
    // The equality also shows that the shader is the directory's only entry.
    EXPECT_EQ(listed, std::vector<std::string>{"RectangularGlow.frag.zsb"});
}

}  // namespace
