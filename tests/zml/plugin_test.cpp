// A module whose zmldir names a plugin: the engine loads the shared library, whose
// static registration reaches the engine in this executable.
#include "zmltest.h"

#include <filesystem>

class ZmlPlugins : public ZmlTest {};

TEST_F(ZmlPlugins, ModuleDefinitionLoadsItsPlugin)
{
    write("imports/Plug/In/zmldir", "module Plug.In\nplugin zmltestplugin\nclassname PlugInPlugin\n");
    std::filesystem::copy_file(ZML_TEST_PLUGIN, dir / "imports/Plug/In/libzmltestplugin.so");
    engine->addImportPath(path("imports"));
    ZObject *g = create("import Plug.In\nGizmo { level: 3 }");
    ASSERT_TRUE(g) << allWarnings();
    EXPECT_STREQ(g->metaObject()->className(), "Gizmo");
    EXPECT_EQ(g->property("level"), ZVariant(3));
}

// Type files and plugins named by a module definition file stay in the module's own
// directory: anything else is refused with a warning naming its line, and no file
// outside is read.
TEST_F(ZmlPlugins, ModuleDefinitionPathsStayInTheModulesDirectory)
{
    write("secret.zml", "import Test.Items\nItem { width: 666 }\n");
    write("imports/Evil/Mod/zmldir", "module Evil.Mod\n"
                                     "Abs 1.0 /etc/passwd\n"
                                     "Up 1.0 ../../../secret.zml\n"
                                     "internal In ../In.zml\n"
                                     "Res 1.0 zrc:/x/Res.zml\n"
                                     "plugin ../../evil\n"
                                     "plugin nosuchlibrary\n"
                                     "Fine 1.0 sub/Fine.zml\n");
    write("imports/Evil/Mod/sub/Fine.zml", "import Test.Items\nItem { width: 5 }\n");
    engine->addImportPath(path("imports"));
    ZObject *fine = create("import Evil.Mod\nFine { }", "A.zml");
    ASSERT_TRUE(fine) << allWarnings();
    EXPECT_EQ(fine->property("width"), ZVariant(5));
    for (const char *w : {"zmldir:2: type file /etc/passwd refused", "zmldir:3: type file ../../../secret.zml refused",
                          "zmldir:4: type file ../In.zml refused", "zmldir:5: type file zrc:/x/Res.zml refused",
                          "zmldir:6: plugin ../../evil refused",
                          "zmldir:7: plugin nosuchlibrary: no library libnosuchlibrary.so in the module's directory"})
        EXPECT_TRUE(warned(w)) << w << "\n" << allWarnings();
    for (const char *type : {"Abs", "Up"}) {
        warnings.clear();
        EXPECT_FALSE(create(std::string("import Evil.Mod\n") + type + " { }", "Use" + std::string(type) + ".zml"));
        EXPECT_TRUE(warned(std::string(type) + " is not a type")) << allWarnings();
        EXPECT_FALSE(warned("root:")) << "the file outside was read: " << allWarnings();
    }
}
