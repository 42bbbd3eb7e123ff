// zmlrun: loads a ZML document, then runs the actions given on the command line in
// order: print expressions evaluated against the loaded tree, write properties,
// advance the animation clock, print the object tree.
#include <zmlengine.h>

#include <zcolor.h>
#include <zglobal.h>
#include <zobject.h>

#if __has_include(<zvireoscenedriver.h>)
#include <zvireoscenedriver.h>
#define ZMLRUN_HAVE_SCENE 1
#endif

#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zmlrun [options] FILE.zml [actions...]\n"
    "options:\n"
    "  -I, --import DIR     add an import directory (also ZML_IMPORT_PATH, colon-separated)\n"
    "  --plugin LIB         load a module library before the document\n"
    "actions, run in order after the document is created:\n"
    "  -e, --eval EXPR      print EXPR evaluated against the root object\n"
    "  -s, --set PATH=EXPR  write a property as an application does (the binding on it is removed);\n"
    "                       PATH starts at the root or at an id: width, icon.width, control.Verdant.elevation\n"
    "  -a, --advance MS     advance the animation clock by MS milliseconds\n"
    "  -t, --tree           print the object tree\n"
    "  --hover EXPR, --press EXPR, --release EXPR, --click EXPR, --focus EXPR\n"
    "                       drive the item EXPR evaluates to as a user would (pointer at its centre,\n"
    "                       keyboard focus); --type TEXT types text into the item with active focus\n"
    "exit status: 0 ok, 1 the document could not be loaded or created, 2 bad usage, 3 an action failed\n";

std::string show(const ZVariant &v);

std::string objectName(const ZObject *o)
{
    const ZMetaObject *mo = o->metaObject();
    // Declared properties give objects a run-time class; name the native one.
    while (mo->superClass() && o->dynamicMetaObject() == mo)
        mo = mo->superClass();
    std::string s = mo->className();
    std::string loc = zmlDeclarationLocation(o);
    if (!loc.empty())
        s += " (" + loc + ")";
    return s;
}

std::string show(const ZVariant &v)
{
    if (v.isUndefined())
        return "undefined";
    if (v.isNull())
        return "null";
    if (auto s = v.get<ZString>())
        return "\"" + s->toStdString() + "\"";
    if (auto c = v.get<ZColor>())
        return c->isValid() ? c->name() : "invalid colour";
    if (v.isNumber()) {
        double d = v.toDouble();
        if (d == 0 && std::signbit(d))
            return "-0";
        return v.toString().toStdString();
    }
    if (ZObject *o = v.toObject())
        return objectName(o);
    if (auto l = v.get<std::shared_ptr<ZVariantList>>()) {
        std::string s = "[";
        for (std::size_t i = 0; i < (*l)->size(); ++i)
            s += (i ? ", " : "") + show((**l)[i]);
        return s + "]";
    }
    return v.toString().toStdString();
}

void printTree(const ZObject *o, int depth)
{
    std::printf("%*s%s\n", depth * 2, "", objectName(o).c_str());
    for (const ZObject *c : o->children())
        printTree(c, depth + 1);
}

}  // namespace

int main(int argc, char **argv)
{
    struct Action {
        char kind;
        std::string arg;
    };
    std::vector<std::string> imports;
    std::vector<std::string> plugins;
    std::vector<Action> actions;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char *what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zmlrun: %s needs %s\n%s", a.c_str(), what, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-I" || a == "--import") {
            imports.push_back(value("a directory"));
        } else if (a == "--plugin") {
            plugins.push_back(value("a library"));
        } else if (a == "-e" || a == "--eval") {
            actions.push_back({'e', value("an expression")});
        } else if (a == "-s" || a == "--set") {
            actions.push_back({'s', value("PATH=EXPR")});
        } else if (a == "-a" || a == "--advance") {
            actions.push_back({'a', value("milliseconds")});
        } else if (a == "-t" || a == "--tree") {
            actions.push_back({'t', std::string()});
        } else if (a == "--hover" || a == "--press" || a == "--release" || a == "--click" || a == "--focus") {
            actions.push_back({a[2] == 'h' ? 'H' : a[2] == 'p' ? 'P' : a[2] == 'r' ? 'R' : a[2] == 'c' ? 'C' : 'F',
                               value("an item")});
        } else if (a == "--type") {
            actions.push_back({'T', value("text")});
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "zmlrun: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "zmlrun: more than one document given\n%s", kUsage);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const std::string &p : plugins)
        if (!dlopen(p.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            std::fprintf(stderr, "zmlrun: cannot load %s: %s\n", p.c_str(), dlerror());
            return 1;
        }

    ZZmlEngine engine;
    for (const std::string &p : imports)
        engine.addImportPath(p);
    ZZmlComponent *component = engine.loadComponent(file);
    if (!component->isReady())
        return 1;
    ZObject *root = component->create();
    if (!root)
        return 1;

    int status = 0;
#ifdef ZMLRUN_HAVE_SCENE
    std::unique_ptr<ZVireoSceneDriver> driver;
    auto drive = [&]() -> ZVireoSceneDriver & {
        if (!driver)
            driver = std::make_unique<ZVireoSceneDriver>(root);
        return *driver;
    };
#endif
    for (const Action &act : actions) {
        switch (act.kind) {
        case 'e': {
            std::string err;
            ZVariant v = engine.evaluate(root, act.arg, &err);
            if (!err.empty()) {
                std::fprintf(stderr, "%s\n", err.c_str());
                status = 3;
                break;
            }
            std::printf("%s = %s\n", act.arg.c_str(), show(v).c_str());
            break;
        }
        case 's': {
            auto eq = act.arg.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "zmlrun: --set needs PATH=EXPR, got %s\n", act.arg.c_str());
                status = 3;
                break;
            }
            // An assignment in a script replaces the binding, as an application's write does.
            std::string err;
            engine.evaluate(root, act.arg.substr(0, eq) + " = (" + act.arg.substr(eq + 1) + ")", &err);
            if (!err.empty()) {
                std::fprintf(stderr, "%s\n", err.c_str());
                status = 3;
            }
            break;
        }
        case 'a': {
            char *end = nullptr;
            double ms = std::strtod(act.arg.c_str(), &end);
            if (end == act.arg.c_str() || *end || !(ms >= 0) || !std::isfinite(ms)) {
                std::fprintf(stderr, "zmlrun: --advance needs a number of milliseconds, got %s\n", act.arg.c_str());
                status = 3;
                break;
            }
#ifdef ZMLRUN_HAVE_SCENE
            if (driver) {
                driver->advance(ms);
                break;
            }
#endif
            engine.clock()->advance(ms);
            break;
        }
        case 't': printTree(root, 0); break;
        case 'H':
        case 'P':
        case 'R':
        case 'C':
        case 'F': {
#ifdef ZMLRUN_HAVE_SCENE
            std::string err;
            auto *item = zobject_cast<ZVireoItem>(engine.evaluate(root, act.arg, &err).toObject());
            if (!item) {
                std::fprintf(stderr, "zmlrun: %s is no item%s%s\n", act.arg.c_str(), err.empty() ? "" : ": ",
                             err.c_str());
                status = 3;
                break;
            }
            switch (act.kind) {
            case 'H': drive().hover(item); break;
            case 'P': drive().press(item); break;
            case 'R': drive().release(item); break;
            case 'C': drive().click(item); break;
            default: drive().focus(item, ZVireo::TabFocusReason); break;
            }
#else
            std::fprintf(stderr, "zmlrun: built without the scene module\n");
            status = 3;
#endif
            break;
        }
        case 'T':
#ifdef ZMLRUN_HAVE_SCENE
            drive().type(act.arg);
#else
            status = 3;
#endif
            break;
        }
        std::fflush(stdout);
    }
#ifdef ZMLRUN_HAVE_SCENE
    driver.reset();
#endif
    delete root;
    return status;
}
