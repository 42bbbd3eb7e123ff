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
