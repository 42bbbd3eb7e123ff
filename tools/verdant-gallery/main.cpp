// verdant-gallery: loads an application document (by default the example gallery),
// and prints, for every control the document names (objectName), its size,
// paddings, elevation and colours as the style gives them; then switches the
// window's theme and prints them again.
//
//   verdant-gallery [--interpreted] [-I DIR] [FILE.zml]
//
// --interpreted makes the engine ignore the compiled units and read every document
// as text.
#include <zmlengine.h>

#include <zcolor.h>
#include <zglobal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string show(const ZVariant &v)
{
    if (auto c = v.get<ZColor>())
        return c->isValid() ? c->name() : "invalid";
    if (v.isNumber()) {
        const double d = v.toDouble();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    if (v.holds<bool>())
        return v.toBool() ? "true" : "false";
    return v.toString().toStdString();
}

// The controls the application document names (objects of the documents inside
// them may carry names of their own).
void collect(ZObject *o, const std::string &document, std::vector<ZObject *> *out)
{
    if (!o->objectName().empty() && zmlDeclarationLocation(o).rfind(document + ":", 0) == 0)
        out->push_back(o);
    for (ZObject *c : o->children())
        collect(c, document, out);
}

std::string typeName(const ZObject *o)
{
    const ZMetaObject *mo = o->metaObject();
    while (mo->superClass() && o->dynamicMetaObject() == mo)
        mo = mo->superClass();
    return mo->className();
}

void printControls(ZObject *root, const std::string &document, const char *heading)
{
    std::printf("== %s\n", heading);
    std::vector<ZObject *> controls;
    collect(root, document, &controls);
    for (ZObject *c : controls) {
        std::printf("%-22s %-18s", c->objectName().c_str(), typeName(c).c_str());
        auto field = [&](const char *label, const char *path) {
            ZVariant v = zmlProperty(c, path);
            if (v.isValid() && !v.isNull())
                std::printf(" %s %s", label, show(v).c_str());
        };
        ZVariant iw = zmlProperty(c, "implicitWidth"), ih = zmlProperty(c, "implicitHeight");
        if (iw.isValid())
            std::printf(" size %sx%s", show(iw).c_str(), show(ih).c_str());
        ZVariant lp = zmlProperty(c, "leftPadding");
        if (lp.isValid())
            std::printf(" padding %s,%s,%s,%s", show(lp).c_str(), show(zmlProperty(c, "topPadding")).c_str(),
                        show(zmlProperty(c, "rightPadding")).c_str(), show(zmlProperty(c, "bottomPadding")).c_str());
        field("elevation", "Verdant.elevation");
        field("background", "background.color");
        field("content", "contentItem.color");
        field("foreground", "Verdant.foreground");
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::string file = VERDANT_EXAMPLE;
    std::vector<std::string> imports = {VERDANT_IMPORT_PATH};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--interpreted") == 0) {
            ::setenv("ZML_DISABLE_UNIT_CACHE", "1", 1);
        } else if (std::strcmp(argv[i], "-I") == 0 && i + 1 < argc) {
            imports.push_back(argv[++i]);
        } else if (argv[i][0] != '-') {
            file = argv[i];
        } else {
            std::fprintf(stderr, "usage: verdant-gallery [--interpreted] [-I DIR] [FILE.zml]\n");
            return 2;
        }
    }
    ZZmlEngine engine;
    for (const auto &p : imports)
        engine.addImportPath(p);
    ZZmlComponent *component = engine.loadComponent(file);
    if (!component->isReady()) {
        std::fprintf(stderr, "%s\n", component->errorString().c_str());
        return 1;
    }
    ZObject *root = component->create();
    if (!root) {
        std::fprintf(stderr, "%s: the application could not be created\n", file.c_str());
        return 1;
    }
    const std::string document = file.substr(file.find_last_of('/') + 1);
    printControls(root, document, "light theme");
    if (!zmlSetProperty(root, "Verdant.theme", ZVariant(1)))
        return 1;
    printControls(root, document, "dark theme");
    delete root;
    return 0;
}
