// The engine: document loading (unit-cache hooks, compiled units, text), module
// definition files, imports and type resolution.
#include "zmlprivate_p.h"

#include "zmlparser.h"
#include "zmlunit.h"

#include <zfile.h>
#include <zglobal.h>
#include <zpluginloader.h>
#include <zvireostyleplugin.h>
#include <zvireotheme.h>

#ifdef ZUZML_HAVE_RESOURCE
#include <zresource.h>
#include <zurl.h>
#endif

#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace ZZmlInternal {

// Joins the parts with dots, so {"anchors", "left"} gives "anchors.left"; an empty path gives an
// empty string.
std::string joinPath(const std::vector<std::string> &path)
{
    std::string s;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i)
            s += '.';
        s += path[i];
    }
    return s;
}

std::string locationText(const DocumentData *doc, const zml::Location &loc)
{
    std::string s = doc ? doc->fileName : std::string("<script>");
    if (loc.line) {
        s += ':' + std::to_string(loc.line);
        s += ':' + std::to_string(loc.column);
    }
    return s;
}

// Keeps the trailing slash: "zrc:/ui/Main.zml" gives "zrc:/ui/", and a URL without a slash gives
// an empty string. Callers append file names to the result directly and use its length to cut the
// file name out of the URL.
std::string directoryOf(const std::string &url)
{
    auto p = url.rfind('/');
    return p == std::string::npos ? std::string() : url.substr(0, p + 1);
}

namespace {
// Removes "." and ".." segments and doubled separators of the path part of a URL.
std::string cleanUrl(const std::string &url)
{
    std::string prefix;
    std::string path = url;
    if (url.rfind("zrc:", 0) == 0) {
        prefix = "zrc:";
        path = url.substr(4);
    } else if (url.rfind("file://", 0) == 0) {
        path = url.substr(7);
    }
    bool absolute = !path.empty() && path[0] == '/';
    bool trailing = !path.empty() && path.back() == '/';
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string seg;
    while (std::getline(ss, seg, '/')) {
        if (seg.empty() || seg == ".")
            continue;
        if (seg == "..") {
            // A ".." removes the segment before it. At the root of an absolute path there is
            // nothing to remove and it is dropped, so "/../a" becomes "/a"; a relative path keeps
            // it, so "../../a" stays as it is.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(seg);
            continue;
        }
        parts.push_back(seg);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    // Splitting loses a final slash, which directory URLs need, so it is put back. With no
    // segments left, an absolute path is already "/" and a second slash would be wrong.
    if (trailing && !parts.empty())
        out += '/';
    return prefix + out;
}
}  // namespace

// Resolves a reference against the directory base, which must end in a slash or be empty because
// the two are simply joined. With base "zrc:/ui/", "../img/a.zml" gives "zrc:/img/a.zml". The
// tests go from the most to the least absolute form; a reference with its own scheme ignores base.
std::string resolveUrl(const std::string &base, const std::string &relative)
{
    if (relative.rfind("zrc:", 0) == 0 || relative.rfind("file:", 0) == 0)
        return cleanUrl(relative);
    // ":/x" is the short form of a resource path; dropping the colon and adding the scheme gives
    // "zrc:/x".
    if (relative.rfind(":/", 0) == 0)
        return cleanUrl("zrc:" + relative.substr(1));
    // A path from the root stays in the scheme of the base: "/a.zml" named from a resource
    // document is "zrc:/a.zml", named from a file it is the file "/a.zml".
    if (!relative.empty() && relative[0] == '/')
        return cleanUrl(base.rfind("zrc:", 0) == 0 ? "zrc:" + relative : relative);
    return cleanUrl(base + relative);
}

// Gives a printable name in every case: a value whose type has no name is called "value".
const char *metaTypeNameOfValue(const ZVariant &v)
{
    const char *n = v.typeName();
    return n ? n : "value";
}

// ---------------------------------------------------------------------------
// Modules

namespace {

// Reads "major.minor", both from 0 to 254. On failure the outputs may already have been written,
// so callers use them only when the result is true.
bool parseVersion(const std::string &s, int *major, int *minor)
{
    auto dot = s.find('.');
    if (dot == std::string::npos)
        return false;
    try {
        std::size_t a = 0, b = 0;
        *major = std::stoi(s.substr(0, dot), &a);
        *minor = std::stoi(s.substr(dot + 1), &b);
        // a and b count the characters stoi consumed and must cover each half completely. "2.15"
        // gives a = 1 and b = 2 and passes; "2.1x" gives b = 1 where 2 is needed and is refused.
        return a == dot && b == s.size() - dot - 1 && *major >= 0 && *minor >= 0 && *major < 255 && *minor < 255;
    } catch (...) {
        // stoi throws for an empty half, as in "2.", and for a number too large for int; both
        // count as an invalid version.
        return false;
    }
}

// Reads a module definition file; unknown lines are reported and skipped.
// A file named by a module definition file lies in the module's own directory: a
// relative path without a ".." step or a scheme.
bool staysInDirectory(const std::string &path)
{
    // An empty path, an absolute one, one with a scheme or drive colon and one with a backslash
    // are refused before the segments are looked at.
    if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound includes path.size() so that the empty segment after a final slash is visited too.
    // After the last segment start becomes size + 1, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Compares the whole segment, so "a/../b" is refused while a name that merely begins with
        // dots, such as "..a/b", is accepted.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Works line by line on words split at white space and appends what it finds to info, whose uri
// must already be set. A malformed line gives a warning with its number and is left out; the lines
// after it still count.
void parseModuleDefinition(const std::string &text, const std::string &where, ModuleInfo &info)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A "#" starts a comment anywhere in a line, not only at its beginning.
        auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        std::string word;
        while (ls >> word)
            w.push_back(word);
        if (w.empty())
            continue;
        auto bad = [&](const std::string &why) {
            zWarning(where + ":" + std::to_string(lineNo) + ": " + why);
        };
        const std::string &k = w[0];
        if (k == "module") {
            // A wrong module name only warns: the rest of the file is still read and belongs to
            // the module under the URI it was imported as.
            if (w.size() != 2)
                bad("module needs one name");
            else if (w[1] != info.uri)
                bad("the file declares module " + w[1] + ", imported as " + info.uri);
        } else if (k == "plugin" || (k == "optional" && w.size() >= 3 && w[1] == "plugin")) {
            // The name's position depends on the form: word 1 in "plugin foo", word 2 in "optional
            // plugin foo". A word after the name, if present, is a path and must stay in the
            // module's directory.
            std::size_t at = k == "plugin" ? 1 : 2;
            if (w.size() <= at) {
                bad("plugin needs a name");
            } else if (w[at].find('/') != std::string::npos || w[at].find("..") != std::string::npos ||
                       (w.size() > at + 1 && !staysInDirectory(w[at + 1]))) {
                bad("plugin " + zQuotedExcerpt(w[at]) + " refused: a plugin is a library in the module's directory");
            } else {
                // plugins and pluginLines are parallel lists and must grow together: module() uses
                // the same index in both to name the line in its warning.
                info.plugins.push_back(w[at]);
                info.pluginLines.push_back(lineNo);
            }
        } else if (k == "classname") {
            if (w.size() == 2) info.classname = w[1]; else bad("classname needs one name");
        } else if (k == "typeinfo") {
            if (w.size() == 2) info.typeinfo = w[1]; else bad("typeinfo needs one file");
        } else if (k == "linktarget") {
            if (w.size() == 2) info.linktarget = w[1]; else bad("linktarget needs one name");
        } else if (k == "prefer") {
            if (w.size() == 2) info.preferred = w[1]; else bad("prefer needs one path");
        } else if (k == "import" || k == "depends") {
            if (w.size() < 2 || w.size() > 3) {
                bad(k + " needs a module and an optional version");
                continue;
            }
            if (k == "import")
                info.autoImports.emplace_back(w[1], w.size() == 3 ? w[2] : "auto");
            else
                info.depends.push_back(w[1]);
        } else if (k == "designersupported" || k == "static" || k == "system") {
            // Information for tools; nothing for the engine to do.
        } else if (k == "internal" || k == "singleton" || (k[0] >= 'A' && k[0] <= 'Z')) {
            // Three forms end here: "Button 2.1 Button.zml", "singleton Theme 1.0 Theme.zml" and
            // "internal Helper Helper.zml". A line whose first word begins with a capital A to Z
            // is taken for the first form, so keywords must begin with a lower-case letter.
            DocTypeLine t;
            std::size_t at = 0;
            if (k == "internal") {
                t.internal = true;
                at = 1;
                if (w.size() != 3) {
                    bad("internal needs a type and a file");
                    continue;
                }
                t.name = w[1];
                t.file = w[2];
                if (!staysInDirectory(t.file)) {
                    bad("type file " + zQuotedExcerpt(t.file) + " refused: it must lie in the module's directory");
                    continue;
                }
                info.types.push_back(t);
                continue;
            }
            if (k == "singleton") {
                t.singleton = true;
                at = 1;
            }
            // at is the number of words before the type's name, so a plain type line has three
            // words and a singleton line four.
            if (w.size() != at + 3) {
                bad("a type line is: Name major.minor File.zml");
                continue;
            }
            t.name = w[at];
            if (!parseVersion(w[at + 1], &t.major, &t.minor)) {
                bad("invalid version " + w[at + 1]);
                continue;
            }
            t.file = w[at + 2];
            // Checked here because resolveInImport later resolves the file name against the
            // module's directory without looking at it again.
            if (!staysInDirectory(t.file)) {
                bad("type file " + zQuotedExcerpt(t.file) + " refused: it must lie in the module's directory");
                continue;
            }
            info.types.push_back(t);
        } else {
            bad("unknown line: " + line);
        }
    }
}

// Turns a module URI into its directory below an import path: "Zu.Controls" becomes "Zu/Controls".
std::string uriPath(const std::string &uri)
{
    std::string s = uri;
    for (char &c : s)
        if (c == '.')
            c = '/';
    return s;
}

// An empty string stays empty, since a slash added to it would turn a relative path into one from
// the root.
std::string withSlash(std::string s)
{
    if (!s.empty() && s.back() != '/')
        s += '/';
    return s;
}

}  // namespace

// Finds a module by URI, first in the cache, then as a directory with a "zmldir" file below the
// import paths, then as a native registration. Either of the last two is enough; with neither the
// result is null and error is set. Failures are not cached, so a module that appears later is
// found by the next call.
std::shared_ptr<ModuleInfo> EngineData::module(const std::string &uri, std::string *error)
{
    auto it = modules.find(uri);
    if (it != modules.end())
        return it->second;
    auto info = std::make_shared<ModuleInfo>();
    info->uri = uri;
    std::vector<std::string> paths = importPaths;
    // The built-in resource path comes last, so a module directory in an import path takes
    // precedence over the built-in one with the same URI.
    paths.push_back("zrc:/zu/zml");
    for (const std::string &p : paths) {
        std::string dir = withSlash(p) + uriPath(uri) + "/";
        std::string data;
        // The first directory whose definition file can be read wins and ends the search;
        // definitions of the same module further along are not merged in.
        if (reader->exists(dir + "zmldir") && reader->read(dir + "zmldir", &data)) {
            info->fromDirectory = true;
            info->directory = dir;
            parseModuleDefinition(data, dir + "zmldir", *info);
            break;
        }
    }
    // A module that is already registered has its native types in the process, so its plugins are
    // not looked for.
    if (info->fromDirectory && !moduleIsRegistered(uri)) {
        // Native parts of the module that are not linked in: load the plugin, whose
        // static initialisers register the module.
        for (std::size_t i = 0; i < info->plugins.size(); ++i) {
            const std::string &plugin = info->plugins[i];
            // Plugins are looked for only when the module lies in a file directory, not in the
            // resource system.
            if (info->directory.rfind("zrc:", 0) == 0)
                continue;
            std::string lib = ZPluginLoader::findPlugin(plugin, {info->directory});
            if (lib.empty()) {
                zWarning(info->directory + "zmldir:" + std::to_string(info->pluginLines[i]) + ": plugin " + plugin +
                         ": no library lib" + plugin + ".so in the module's directory");
                continue;
            }
            if (loadedPlugins.count(lib))
                continue;
            // Marked before loading, so a library that is refused is not tried again as long as
            // the mark stands.
            loadedPlugins.insert(lib);
            loadModulePlugin(uri, lib);
        }
    }
    // Comes after the plugins, because isNative must reflect what they registered.
    ensureModuleRegistered(uri);
    info->isNative = moduleIsRegistered(uri);
    if (!info->fromDirectory && !info->isNative) {
        if (error)
            *error = "module \"" + uri + "\" is not installed";
        return nullptr;
    }
    modules[uri] = info;
    return info;
}

namespace {
// Loaders of the module plugins, kept for the life of the process; at exit each
// destroys its plugin object before closing its library.
std::vector<std::unique_ptr<ZPluginLoader>> &pluginLoaders()
{
    static std::vector<std::unique_ptr<ZPluginLoader>> loaders;
    return loaders;
}

// Adapter with the signature the plugin class expects for its runner; it reports success in every
// case, since ensureModuleRegistered gives no result to pass on.
bool runModuleRegistration(const char *uri)
{
    ZZmlInternal::ensureModuleRegistered(uri);
    return true;
}
}  // namespace

// A module's plugin, as the framework loads it: the metadata is checked from the
// library file (a library without it, or meant for another interface or module, is
// refused and never loaded), then the library is loaded, the plugin object obtained,
// its types registered and, for a controls style, its theme initialised.
void EngineData::loadModulePlugin(const std::string &uri, const std::string &lib)
{
    // Set before the library is loaded, so the runner is in place when registerTypes is called
    // below.
    ZZmlExtensionPlugin::setModuleRegistrationRunner(&runModuleRegistration);
    auto loader = std::make_unique<ZPluginLoader>(lib);
    if (!loader->readMetaData())
        return;
    const auto &uris = loader->metaData().uris;
    // The URIs come from the metadata, so a plugin for another module is turned away before any of
    // its code runs.
    if (std::find(uris.begin(), uris.end(), uri) == uris.end()) {
        zWarning("module " + uri + ": plugin " + lib + " is not a plugin of this module");
        return;
    }
    if (!loader->load())
        return;
    ZObject *instance = loader->instance();
    auto *extension = zobject_cast<ZZmlExtensionPlugin>(instance);
    // The plugin object must be of the extension class, since registerTypes is called through it;
    // otherwise the library is unloaded again.
    if (!extension) {
        zWarning("module " + uri + ": plugin " + lib + " gives no ZML extension plugin object");
        loader->unload();
        return;
    }
    extension->registerTypes(uri.c_str());
    // The cast gives null for a plugin that is not a controls style, and the theme step is then
    // skipped.
    if (auto *style = zobject_cast<ZVireoStylePlugin>(instance))
        style->initializeTheme(ZVireoTheme::instance());
    // Only a plugin that got this far is kept. Registered types point into the library's code and
    // data, so its loader has to outlive every use of them.
    pluginLoaders().push_back(std::move(loader));
}

namespace {
// Picks the highest version of a type that is not above the requested one; a negative major or
// minor sets no limit. With lines for 1.0, 2.3 and 2.5, a request for 2.4 gives 2.3, and one for 2
// without a minor gives 2.5. The result points into m.types and is null when nothing fits.
const DocTypeLine *bestLine(const ModuleInfo &m, const std::string &name, int major, int minor)
{
    const DocTypeLine *best = nullptr;
    for (const DocTypeLine &t : m.types) {
        // Internal types are invisible to importers; they can still be found as files by the
        // documents beside them.
        if (t.name != name || t.internal)
            continue;
        if (major >= 0 && (t.major > major || (t.major == major && minor >= 0 && t.minor > minor)))
            continue;
        // The pairs compare major first, then minor. The comparison is strict, so of two lines
        // with the same version the first one stays.
        if (!best || std::make_pair(t.major, t.minor) > std::make_pair(best->major, best->minor))
            best = &t;
    }
    return best;
}
}  // namespace

// Turns the document's import statements into doc.imports, one entry for each and in the same
// order. Failed imports are kept with their error, so an index into the list stays valid as an
// import number. doc.importError holds only the first failure.
void EngineData::resolveImports(DocumentData &doc)
{
    if (doc.importsResolved)
        return;
    // Set before the work is done, so an import that failed is not tried again for this document.
    doc.importsResolved = true;
    for (const zml::Import &imp : doc.doc->imports) {
        ResolvedImport r;
        r.imp = imp;
        if (imp.kind == zml::ImportKind::Module) {
            std::string err;
            r.module = module(imp.uri, &err);
            if (!r.module) {
                r.failed = true;
                r.error = err;
                if (doc.importError.empty())
                    doc.importError = locationText(&doc, imp.loc) + ": " + err;
            } else if (imp.versionMajor >= 0 && !r.module->fromDirectory) {
                // Only purely native modules are checked here. A module with a definition file has
                // a version on each type line, which bestLine compares when a type is looked up.
                const auto &mods = registry().modules;
                auto mit = mods.find(imp.uri);
                bool known = false;
                if (mit != mods.end())
                    for (const auto &v : mit->second.versions)
                        if (v.first == imp.versionMajor && (imp.versionMinor < 0 || v.second >= imp.versionMinor))
                            known = true;
                // A module that lists no versions at all accepts any requested one.
                if (!known && mit != mods.end() && !mit->second.versions.empty()) {
                    r.failed = true;
                    r.error = "module \"" + imp.uri + "\" version " + std::to_string(imp.versionMajor) + "." +
                              std::to_string(std::max(imp.versionMinor, 0)) + " is not installed";
                    if (doc.importError.empty())
                        doc.importError = locationText(&doc, imp.loc) + ": module \"" + imp.uri + "\" version " +
                                          std::to_string(imp.versionMajor) + "." +
                                          std::to_string(std::max(imp.versionMinor, 0)) + " is not installed";
                }
            }
        } else {
            // The final slash is needed because resolveInImport appends "Name.zml" directly.
            r.directory = withSlash(resolveUrl(doc.directory, imp.uri));
            if (!reader->isDirectory(r.directory)) {
                r.failed = true;
                r.error = "no directory " + r.directory;
                if (doc.importError.empty())
                    doc.importError = locationText(&doc, imp.loc) + ": import \"" + imp.uri + "\": " + r.error;
            }
        }
        doc.imports.push_back(std::move(r));
    }
}

namespace {
// Declared ahead because fillMeta and the resolve methods call each other.
void fillMeta(EngineData &e, ResolvedType &t, int depth);
}

// Documents refer to each other through their type caches without owning each
// other (A's cache may name B and B's A); the engine's table owns them.
void remember(DocumentData &doc, const std::string &key, const ResolvedType &t)
{
    // The shared_ptr built below has an empty owner: it points at the document but counts nothing,
    // so documents that cache each other form no ownership cycle. Such a pointer is valid only
    // while something else holds the document; own() turns it back into an owning one.
    ResolvedType weak = t;
    if (weak.doc)
        weak.doc = std::shared_ptr<DocumentData>(std::shared_ptr<DocumentData>(), weak.doc.get());
    doc.typeCache[key] = std::move(weak);
}

// Searches the list of weak references for the document and gives an owning pointer to it, or null
// when d is null or is not a living document of this engine.
std::shared_ptr<DocumentData> EngineData::own(const DocumentData *d)
{
    if (!d)
        return nullptr;
    for (const auto &weak : everyDocument)
        if (auto strong = weak.lock(); strong && strong.get() == d)
            return strong;
    return nullptr;
}

// Looks a name up through one import only. The result is not cached here, which is left to the
// caller, and has kind None when the import failed, the index is out of range or nothing matches.
// For a module import with a version, importVersion packs it as major * 256 + minor: 2.3 gives
// 515.
ResolvedType EngineData::resolveInImport(DocumentData &doc, int importIndex, const std::string &name)
{
    resolveImports(doc);
    ResolvedType none;
    if (importIndex < 0 || importIndex >= static_cast<int>(doc.imports.size()))
        return none;
    const ResolvedImport &ri = doc.imports[importIndex];
    if (ri.failed)
        return none;
    ResolvedType t;
    t.name = ri.imp.qualifier.empty() ? name : ri.imp.qualifier + "." + name;
    if (ri.imp.kind == zml::ImportKind::Directory) {
        // In a directory import a type is simply the file "Name.zml", so there is no version to
        // compare.
        std::string url = ri.directory + name + ".zml";
        if (!reader->exists(url))
            return none;
        std::string err;
        t.doc = loadDocument(url, &err);
        if (!t.doc)
            return none;
        t.kind = ResolvedType::Document;
        fillMeta(*this, t, 0);
        return t;
    }
    // A module: its documents, then its native types and singletons, then the modules
    // it imports as fallback.
    if (ri.imp.versionMajor >= 0)
        t.importVersion = ri.imp.versionMajor * 256 + std::max(ri.imp.versionMinor, 0);
    // A queue searched breadth first: the imported module itself, then the modules it imports,
    // then theirs. The set of seen URIs ends the walk when modules import each other.
    std::vector<std::shared_ptr<ModuleInfo>> todo{ri.module};
    std::set<std::string> seen;
    int major = ri.imp.versionMajor, minor = ri.imp.versionMinor;
    while (!todo.empty()) {
        auto m = todo.front();
        todo.erase(todo.begin());
        if (!m || seen.count(m->uri))
            continue;
        seen.insert(m->uri);
        // The requested version applies only to the module named by the import; modules reached
        // through it are searched without a version limit.
        if (const DocTypeLine *line = bestLine(*m, name, m == ri.module ? major : -1, m == ri.module ? minor : -1)) {
            // A module may name a preferred location for its documents. It is used only if the
            // file exists there; otherwise the one in the module's directory is taken.
            std::string base = m->preferred.empty() ? m->directory : withSlash(resolveUrl(m->directory, m->preferred));
            std::string url = resolveUrl(base, line->file);
            std::string err;
            if (!m->preferred.empty() && !reader->exists(url))
                url = resolveUrl(m->directory, line->file);
            t.doc = loadDocument(url, &err);
            // The type is declared but its document is broken: the search ends with a warning
            // instead of going on to a native type of the same name.
            if (!t.doc) {
                zWarning(err);
                return none;
            }
            t.kind = ResolvedType::Document;
            fillMeta(*this, t, 0);
            return t;
        }
        // Reached only when no document line matched, so a document of a module hides a native
        // type with the same name.
        if (const TypeEntry *n = findNativeType(m->uri, name, m == ri.module ? major : -1, m == ri.module ? minor : -1)) {
            t.kind = ResolvedType::Native;
            t.native = n;
            fillMeta(*this, t, 0);
            return t;
        }
        if (const SingletonEntry *s = findSingleton(m->uri, name, m == ri.module ? major : -1, m == ri.module ? minor : -1)) {
            t.kind = ResolvedType::Singleton;
            t.singleton = s;
            t.meta = s->metaObject;
            return t;
        }
        // Modules that cannot be found are passed over silently: they are only fallbacks, and the
        // name may still be found in another one.
        for (const auto &ai : m->autoImports) {
            std::string err;
            if (auto sub = module(ai.first, &err))
                todo.push_back(sub);
        }
    }
    return none;
}

namespace {
// Gives a document or inline type the meta object and attached entry of the nearest native type it
// derives from. If MyButton.zml has the root Button, itself a document with the root Item, and
// Item is native, both get Item's meta object. meta stays as it was when the chain cannot be
// followed.
void fillMeta(EngineData &e, ResolvedType &t, int depth)
{
    if (t.kind == ResolvedType::Native) {
        t.meta = t.native->metaObject;
        t.attachedEntry = t.native->attached ? t.native : nullptr;
        return;
    }
    if ((t.kind == ResolvedType::Document || t.kind == ResolvedType::Inline) && depth < 32) {
        const zml::ObjectDef *root = t.kind == ResolvedType::Inline ? t.def : t.doc->doc->root.get();
        if (!root)
            return;
        std::string err;
        // The root's type name is resolved in the document that contains it, because its imports,
        // not those of the document using the type, give the name its meaning.
        ResolvedType base = e.resolveType(*t.doc, root->typeName, &err);
        if (base.kind == ResolvedType::Document || base.kind == ResolvedType::Inline) {
            if (base.doc.get() == t.doc.get() && base.kind == t.kind && base.def == t.def)
                return;  // a document deriving from itself: reported at creation
        }
        // resolveType normally returns base already filled; this covers one whose meta is still
        // missing. depth limits the recursion to 32 levels.
        if (!base.meta && (base.kind == ResolvedType::Document || base.kind == ResolvedType::Inline))
            fillMeta(e, base, depth + 1);
        t.meta = base.meta;
        t.attachedEntry = base.attachedEntry;
    }
}
}  // namespace

// Searches in a fixed order and remembers the first hit: cache, qualified imports, the built-in
// names, inline components, the document's own directory, then the unqualified imports. Failures
// are not remembered here, so they can be resolved by a later call. error may be null.
ResolvedType EngineData::resolveType(DocumentData &doc, const std::string &name, std::string *error)
{
    auto cached = doc.typeCache.find(name);
    if (cached != doc.typeCache.end() && cached->second.kind != ResolvedType::None)
        return cached->second;
    // Documents deriving from each other (A's root is a B, B's an A) come back here
    // while their base is being looked up: that lookup finds nothing, and creating
    // such a type reports the recursion.
    auto key = std::make_pair(static_cast<const DocumentData *>(&doc), name);
    if (resolving.count(key)) {
        if (error)
            *error = name + " is instantiated recursively";
        return ResolvedType{};
    }
    resolving.insert(key);
    // The mark has to go on every way out, and this function returns from many places, so a
    // destructor removes it. A mark left behind would make the name look recursive in every later
    // lookup.
    struct Unmark {
        std::set<std::pair<const DocumentData *, std::string>> &set;
        std::pair<const DocumentData *, std::string> key;
        ~Unmark() { set.erase(key); }
    } unmark{resolving, key};
    resolveImports(doc);
    ResolvedType t;
    t.name = name;
    std::vector<std::string> tried;
    auto dot = name.find('.');
    if (dot != std::string::npos) {
        // Split at the first dot: "Q.Button" gives the qualifier "Q" and the type "Button".
        std::string q = name.substr(0, dot);
        std::string rest = name.substr(dot + 1);
        // Several imports may share one qualifier. They are tried in document order, unlike the
        // unqualified ones further down.
        for (int i = 0; i < static_cast<int>(doc.imports.size()); ++i) {
            if (doc.imports[i].imp.qualifier != q)
                continue;
            t = resolveInImport(doc, i, rest);
            if (t.kind != ResolvedType::None) {
                remember(doc, name, t);
                return t;
            }
            tried.push_back("import " + doc.imports[i].imp.uri + " as " + q +
                            (doc.imports[i].failed ? ": " + doc.imports[i].error : std::string()));
        }
        if (error) {
            *error = name + " is not a type";
            if (tried.empty())
                *error += " (no import is qualified as " + q + ")";
            else
                *error += " (tried " + tried[0] + ")";
        }
        return ResolvedType{};
    }
    // The two built-in names come before files and imports, so a Component.zml beside the document
    // does not replace them.
    if (name == "Component") {
        t.kind = ResolvedType::ComponentType;
        t.meta = &ZZmlComponent::staticMetaObject;
        remember(doc, name, t);
        return t;
    }
    if (name == "ZObject") {
        t.kind = ResolvedType::ObjectType;
        t.meta = &ZObject::staticMetaObject;
        remember(doc, name, t);
        return t;
    }
    if (auto ic = doc.inlineComponents.find(name); ic != doc.inlineComponents.end()) {
        t.kind = ResolvedType::Inline;
        t.def = ic->second;
        // Not owning: the type is cached in the document itself, and whoever creates
        // an instance holds the document already.
        t.doc = std::shared_ptr<DocumentData>(std::shared_ptr<DocumentData>(), &doc);
        fillMeta(*this, t, 0);
        remember(doc, name, t);
        return t;
    }
    // The document's own directory: a document finds the documents beside it.
    if (!doc.directory.empty()) {
        std::string url = doc.directory + name + ".zml";
        if (reader->exists(url)) {
            std::string err;
            t.doc = loadDocument(url, &err);
            // A file beside the document that exists but does not load ends the search with its
            // own error. Going on would quietly pick a type of the same name from an import.
            if (!t.doc) {
                if (error)
                    *error = err;
                return ResolvedType{};
            }
            t.kind = ResolvedType::Document;
            fillMeta(*this, t, 0);
            remember(doc, name, t);
            return t;
        }
        tried.push_back("the directory " + doc.directory);
    }
    // From last to first, so that of two imports offering the same name the later one in the
    // document wins.
    for (int i = static_cast<int>(doc.imports.size()) - 1; i >= 0; --i) {
        const ResolvedImport &ri = doc.imports[i];
        // Types of a qualified import are reachable only through the qualifier.
        if (!ri.imp.qualifier.empty())
            continue;
        ResolvedType r = resolveInImport(doc, i, name);
        if (r.kind != ResolvedType::None) {
            remember(doc, name, r);
            return r;
        }
        tried.push_back("import " + ri.imp.uri + (ri.failed ? ": " + ri.error : std::string()));
    }
    if (error) {
        *error = name + " is not a type";
        // A failed import is the likelier cause of an unknown type, so its error is shown in place
        // of the list of locations tried.
        if (!doc.importError.empty())
            *error += " (" + doc.importError + ")";
        else if (!tried.empty()) {
            *error += " (tried ";
            for (std::size_t i = 0; i < tried.size(); ++i)
                *error += (i ? ", " : "") + tried[i];
            *error += ")";
        }
    }
    return ResolvedType{};
}

// Resolves a capitalised name used in a script, either an import qualifier or a type. For a
// qualifier the result is a Namespace whose importIndex is the first import with that name, in the
// form resolveInImport takes.
ResolvedType EngineData::resolveScriptName(DocumentData &doc, const std::string &name)
{
    if (name.empty() || name[0] < 'A' || name[0] > 'Z')
        return ResolvedType{};
    // The prefix keeps these entries apart from those of resolveType: the same name can be a
    // namespace in a script, and a cached None must not hide a type there.
    std::string key = "script:" + name;
    auto it = doc.typeCache.find(key);
    if (it != doc.typeCache.end())
        return it->second;
    resolveImports(doc);
    ResolvedType t;
    for (int i = 0; i < static_cast<int>(doc.imports.size()); ++i)
        if (doc.imports[i].imp.qualifier == name) {
            t.kind = ResolvedType::Namespace;
            t.importIndex = i;
            t.name = name;
            break;
        }
    if (t.kind == ResolvedType::None)
        t = resolveType(doc, name, nullptr);
    remember(doc, key, t);  // also remembers that the name is no type
    return t;
}

// Creates each singleton on first use and keeps one instance per engine, under its URI and name.
ZObject *EngineData::singleton(const SingletonEntry *entry)
{
    if (!entry)
        return nullptr;
    std::string key = entry->uri + "/" + entry->name;
    auto it = singletons.find(key);
    if (it != singletons.end())
        return it->second;
    ZObject *o = entry->factory ? entry->factory(q) : nullptr;
    // An object without a parent is adopted by the engine; one that the factory gave a parent
    // keeps it.
    if (o && !o->parent())
        o->setParent(q);
    // A null result is stored as well, so a factory that fails is not run again for each access.
    singletons[key] = o;
    return o;
}

// ---------------------------------------------------------------------------
// Documents

std::shared_ptr<DocumentData> EngineData::documentFromText(const std::string &source, const std::string &url,
                                                           std::string *error)
{
    // Builds and parses the document only. The caller must still run indexDocument and enter the
    // result in the documents table, as loadDocument and loadComponentFromData do.
    auto dd = std::make_shared<DocumentData>();
    dd->engine = q;
    dd->url = url;
    dd->directory = directoryOf(url);
    dd->fileName = url.substr(dd->directory.size());
    // The list holds weak references, so a document that fails to parse just expires in it. The
    // engine's destructor uses the list to reach documents that outlive it.
    everyDocument.push_back(dd);
    zml::ParseError perr;
    std::unique_ptr<zml::Document> d = zml::parseDocument(source, dd->fileName, &perr);
    if (!d) {
        if (error)
            *error = perr.toString();
        return nullptr;
    }
    dd->doc = std::move(d);
    return dd;
}

namespace {
// Prepares the parts of a document that belong to one engine: a cache slot for each expression and
// the table of inline components. They are kept outside the parsed tree, which can be shared
// between engines when it comes from a unit. Only components declared directly in the root object
// are listed.
void indexDocument(DocumentData &dd)
{
    dd.exprCaches.resize(dd.doc->exprCount);
    dd.bound = dd.doc->hasPragma("ComponentBehavior", "Bound");
    if (dd.doc->root)
        for (const zml::Member &m : dd.doc->root->members)
            if (m.kind == zml::MemberKind::Component && m.object)
                dd.inlineComponents[m.path[0]] = m.object.get();
}
}  // namespace

#ifdef ZUZML_HAVE_RESOURCE
namespace {
// What the text a URL names is at the moment, as far as the default reader can tell
// without reading it: for "zrc:" documents, the resource system's generation (the
// text of a path changes only with a bundle registered or unregistered); for a regular
// file, its device, inode, size and modification and change times (rewriting the file
// changes its times, replacing it its inode). 0 when it cannot tell (no such regular
// file): the text is then read and hashed on every load.
std::uint64_t textStamp(const std::string &url)
{
    // The added 1 keeps a generation of 0 apart from the stamp 0, which means "cannot tell".
    if (url.rfind("zrc:", 0) == 0)
        return static_cast<std::uint64_t>(zResourceGeneration()) + 1;
    struct stat st;
    if (::stat(url.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const std::uint64_t fields[] = {
        static_cast<std::uint64_t>(st.st_dev),          static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::uint64_t>(st.st_size),         static_cast<std::uint64_t>(st.st_mtim.tv_sec),
        static_cast<std::uint64_t>(st.st_mtim.tv_nsec), static_cast<std::uint64_t>(st.st_ctim.tv_sec),
        static_cast<std::uint64_t>(st.st_ctim.tv_nsec),
    };
    const std::uint64_t h = zml::sourceHash(reinterpret_cast<const char *>(fields), sizeof fields);
    // 0 is reserved for "cannot tell", so a hash that happens to be 0 becomes 1.
    return h ? h : 1;
}
}  // namespace

// The tree of a hook's unit for a document, or null (with a warning) when the unit is
// damaged, of another format version, or does not match the document's text. A unit
// is decoded once in the process and its tree shared by every engine; it is checked
// against the text once for each state of that text (textStamp), and on every load
// when the engine has a source reader of its own.
std::shared_ptr<const zml::Document> EngineData::decodedUnit(const void *unit, const std::string &url,
                                                             const std::string &fileName)
{
    zml::UnitInfo info;
    auto &cache = registry().decodedUnits;
    // The cache is keyed by the unit's address, which alone proves little: size, source hash and
    // file name must agree as well before the decoded tree is used again.
    auto it = cache.find(unit);
    if (it != cache.end() && (!zml::readUnitInfo(unit, 0, &info) || info.size != it->second.size ||
                              info.sourceHash != it->second.sourceHash || it->second.doc->fileName != fileName))
        it = cache.end();  // another unit at that address, or the same under another name
    std::shared_ptr<const zml::Document> d;
    if (it != cache.end()) {
        d = it->second.doc;
    } else {
        std::string err;
        std::unique_ptr<zml::Document> decoded = zml::readUnit(unit, 0, &err);
        if (!decoded) {
            zWarning(url + ": " + err + "; reading the document's text instead");
            return nullptr;
        }
        // Set while the tree is still private to this call; once in the cache it is shared as
        // const.
        decoded->fileName = fileName;
        Registry::DecodedUnit entry;
        entry.size = zml::readUnitInfo(unit, 0, &info) ? info.size : 0;
        entry.sourceHash = decoded->sourceHash;
        entry.doc = std::move(decoded);
        d = entry.doc;
        // Replaces an outdated entry at the same address. Documents still using the earlier tree
        // keep it alive through their own shared_ptr.
        it = cache.insert_or_assign(unit, std::move(entry)).first;
    }
    // Taken before the text is read: if the file changes in between, the stored stamp is the old
    // one and the next load checks again. With a custom reader it is 0, so the check below is made
    // on every load.
    const std::uint64_t stamp = defaultReader ? textStamp(url) : 0;
    if (stamp != 0 && it->second.verified && it->second.textStamp == stamp && it->second.verifiedUrl == url)
        return d;
    std::string source;
    // Only text that can be read and hashes differently rejects the unit. If the text cannot be
    // read, the unit is used on its own.
    if (reader->read(url, &source) && zml::sourceHash(source.data(), source.size()) != d->sourceHash) {
        zWarning(url + ": the compiled unit does not match the document's text; reading the text instead");
        it->second.verified = false;
        return nullptr;
    }
    if (stamp != 0) {
        it->second.verified = true;
        it->second.textStamp = stamp;
        it->second.verifiedUrl = url;
    }
    return d;
}
#endif

std::shared_ptr<DocumentData> EngineData::loadDocument(const std::string &urlIn, std::string *error)
{
    std::string url = urlIn.rfind("file://", 0) == 0 ? urlIn.substr(7) : urlIn;
    auto it = documents.find(url);
    if (it != documents.end())
        return it->second;
    std::shared_ptr<DocumentData> dd;
#ifdef ZUZML_HAVE_RESOURCE
    // Precompiled units first: a hook that knows the URL hands its unit and table
    // (unless ZML_DISABLE_UNIT_CACHE is set: then every document is read as text).
    static const bool hooksDisabled = !zgetenv("ZML_DISABLE_UNIT_CACHE").isEmpty();
    // Walks a copy of the hook list, so a change to the registered hooks during the loop does not
    // disturb it. When hooks are disabled the list is empty and the text is read below.
    for (const auto &hook : hooksDisabled ? std::vector<ZZmlPrivate::UnitCacheHookRecord>()
                                          : std::vector<ZZmlPrivate::UnitCacheHookRecord>(registry().hooks)) {
        const ZZmlPrivate::PrecompiledUnitRecord *rec = hook.lookupCachedUnit(ZUrl(ZString(url)));
        if (!rec || !rec->unit)
            continue;
        std::string fileName = url.substr(directoryOf(url).size());
        std::shared_ptr<const zml::Document> d = decodedUnit(rec->unit, url, fileName);
        // A refused unit ends the search: the remaining hooks are not asked, and dd stays null so
        // that the text is read.
        if (!d)
            break;
        // The tree may be shared with other engines, but the DocumentData around it, with its
        // caches and engine pointer, belongs to this engine.
        dd = std::make_shared<DocumentData>();
        everyDocument.push_back(dd);
        dd->engine = q;
        dd->url = url;
        dd->directory = directoryOf(url);
        dd->fileName = std::move(fileName);
        dd->doc = std::move(d);
        dd->fromUnit = true;
        // The table ends at an entry without a function. Indexes outside the tree's scripts are
        // ignored: with scriptCount 3, only 0 to 2 are entered.
        for (const ZZmlPrivate::CompiledBindingEntry *e = rec->bindings; e && e->function; ++e)
            if (e->functionIndex >= 0 && e->functionIndex < dd->doc->scriptCount)
                dd->compiled[e->functionIndex] = e;
        break;
    }
#endif
    if (!dd) {
        std::string source;
        if (!reader->read(url, &source)) {
            if (error)
                *error = url + ": cannot read the document";
            return nullptr;
        }
        dd = documentFromText(source, url, error);
        if (!dd)
            return nullptr;
    }
    indexDocument(*dd);
    // Entered before any of its types is resolved, so documents that refer to each other find the
    // one already loaded. A failed load returns earlier and leaves no entry, so the next call
    // tries again.
    documents[url] = dd;
    return dd;
}

}  // namespace ZZmlInternal

using namespace ZZmlInternal;

// ---------------------------------------------------------------------------
// Source reader

namespace {
// Serves two kinds of URL: "zrc:" through the resource system and everything else as a local file.
// In a build without resources, "zrc:" documents do not exist.
class DefaultReader final : public ZZmlSourceReader {
public:
    bool read(const std::string &url, std::string *data) override
    {
        if (url.rfind("zrc:", 0) == 0) {
#ifdef ZUZML_HAVE_RESOURCE
            // ok tells an empty resource, which is a valid result, from a missing one.
            bool ok = false;
            ZByteArray b = ZResource::read(ZUrl(ZString(url)), &ok);
            if (!ok)
                return false;
            *data = b.toStdString();
            return true;
#else
            return false;
#endif
        }
        // Regular files only, of a document's size at most: a FIFO or a device named
        // as a document neither blocks nor fills memory.
        return zReadFile(localPath(url), ZFileLimitDocument, data);
    }
    bool exists(const std::string &url) override
    {
        if (url.rfind("zrc:", 0) == 0) {
#ifdef ZUZML_HAVE_RESOURCE
            ZUrl u{ZString(url)};
            // A resource directory also exists under its path but is not a document, so it is
            // excluded.
            return ZResource::exists(u) && !ZResource::isDirectory(ZResource::resourcePath(u));
#else
            return false;
#endif
        }
        // The overload with an error code does not throw for a path that cannot be examined; the
        // answer is then false.
        std::error_code ec;
        return std::filesystem::is_regular_file(localPath(url), ec);
    }
    bool isDirectory(const std::string &url) override
    {
        if (url.rfind("zrc:", 0) == 0) {
#ifdef ZUZML_HAVE_RESOURCE
            return ZResource::isDirectory(ZResource::resourcePath(ZUrl{ZString(url)}));
#else
            return false;
#endif
        }
        std::error_code ec;
        return std::filesystem::is_directory(localPath(url), ec);
    }

private:
    static std::string localPath(const std::string &url)
    {
        return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    }
};
}  // namespace

std::unique_ptr<ZZmlSourceReader> zmlDefaultSourceReader()
{
    return std::make_unique<DefaultReader>();
}

// ---------------------------------------------------------------------------
// Contexts and the clock

void ZZmlContext::setId(const std::string &id, ZObject *object)
{
    // Ids are kept in a short list first and in a map once there are more than kFewIds; only one
    // of the two is in use at a time. Setting an id that is already there replaces its object.
    if (m_manyIds) {
        (*m_manyIds)[id] = object;
        return;
    }
    for (auto &[name, o] : m_ids)
        if (name == id) {
            o = object;
            return;
        }
    if (m_ids.size() < kFewIds) {
        m_ids.emplace_back(id, object);
        return;
    }
    // std::less<> lets ownId search the map with a string_view without building a string for each
    // lookup.
    m_manyIds = std::make_unique<std::map<std::string, ZPointer<ZObject>, std::less<>>>();
    // Names and pointers are moved out of the list, so it must be cleared before anything reads it
    // again.
    for (auto &[name, o] : m_ids)
        m_manyIds->emplace(std::move(name), std::move(o));
    m_ids.clear();
    (*m_manyIds)[id] = object;
}

ZObject *ZZmlContext::ownId(std::string_view id) const
{
    if (m_manyIds) {
        auto it = m_manyIds->find(id);
        return it == m_manyIds->end() ? nullptr : it->second.data();
    }
    for (const auto &[name, o] : m_ids)
        if (name.size() == id.size() && name == id)
            return o.data();
    return nullptr;
}

// Searches from this context outwards, so an inner id hides an outer one of the same name. An
// inner id whose object is null does not stop the search.
ZObject *ZZmlContext::lookupId(std::string_view id) const
{
    for (const ZZmlContext *c = this; c; c = c->m_parent.get())
        if (ZObject *o = c->ownId(id))
            return o;
    return nullptr;
}

void ZZmlClock::advance(double ms)
{
    // Written as a negation so that NaN is turned away together with zero and negative steps; time
    // does not run backwards.
    if (!(ms > 0))
        return;
    m_now += ms;
    // A ticker may add or remove tickers: walk a copy of the ids.
    std::vector<int> ids;
    for (const auto &t : m_tickers)
        ids.push_back(t.first);
    // Each copied id is looked up again in the live list: a ticker removed by an earlier one is
    // not called, and one added meanwhile is first called on the next advance.
    for (int id : ids) {
        for (auto &t : m_tickers)
            if (t.first == id) {
                // Called through a copy, because the ticker may remove itself or add others, which
                // destroys or moves the stored function while it runs. For the same reason the
                // loop is left right after the call.
                auto fn = t.second;
                fn(m_now);
                break;
            }
    }
}

// Advances by the real time since the previous call. The first call only records the starting
// point, which a negative m_lastReal marks as missing; calls at 100 and 116 ms then advance the
// clock by 16. The steady clock does not jump when the system time is set.
void ZZmlClock::advanceRealTime()
{
    double real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (m_lastReal >= 0)
        advance(real - m_lastReal);
    m_lastReal = real;
}

int ZZmlClock::addTicker(std::function<void(double)> ticker)
{
    // Ids come from a counter and are not reused, so an old id passed to removeTicker cannot hit a
    // newer ticker; an unknown id does nothing there.
    int id = m_nextId++;
    m_tickers.emplace_back(id, std::move(ticker));
    return id;
}

void ZZmlClock::removeTicker(int id)
{
    std::erase_if(m_tickers, [id](const auto &t) { return t.first == id; });
}

// ---------------------------------------------------------------------------
// The engine

namespace {
std::string locationOf(const ZObject *object)
{
    return zmlDeclarationLocation(object);
}
}  // namespace

// Written by hand with only the class name and the parent: the engine declares no members of its
// own to the meta system, which is why the metacall function is empty.
const ZMetaObject ZZmlEngine::staticMetaObject = {"ZZmlEngine", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0,
                                                  nullptr, 0, nullptr, 0, nullptr};
void ZZmlEngine::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}
Z_OBJECT_IMPL(ZZmlEngine, ZObject)

ZZmlEngine::ZZmlEngine(ZObject *parent) : ZObject(parent), m_d(std::make_unique<EngineData>())
{
    // Documents and singletons take their engine from q, so it has to be set before anything is
    // loaded.
    m_d->q = this;
    m_d->reader = zmlDefaultSourceReader();
    registerBuiltinValueTypes();
    componentTypeId();
    zmlSetLocationFunction(&locationOf);
    ZByteArray env = zgetenv("ZML_IMPORT_PATH");
    if (!env.isNull()) {
        std::stringstream ss(env.toStdString());
        std::string p;
        // The variable is a colon-separated list whose first entry is searched first; "/a::/b"
        // gives the two paths "/a" and "/b".
        while (std::getline(ss, p, ':'))
            if (!p.empty())
                m_d->importPaths.push_back(p);
    }
}

ZZmlEngine::~ZZmlEngine()
{
    // Objects may outlive the engine; their bindings and handlers stop running.
    for (auto &weak : m_d->everyDocument)
        if (auto doc = weak.lock())
            doc->engine = nullptr;
    // Components and singletons are children and go with the engine's ZObject part;
    // delete them now, while the engine's data is still there.
    for (auto &c : m_d->components)
        delete c.second;
    // Emptied so that nothing run by the deletions that follow finds a pointer to a deleted
    // component.
    m_d->components.clear();
    // An entry may be null when a factory gave no object; deleting null does nothing.
    for (auto &s : m_d->singletons)
        delete s.second;
    m_d->singletons.clear();
}

void ZZmlEngine::addImportPath(const std::string &path)
{
    // Later paths take precedence over earlier ones, and over the environment's.
    m_d->importPaths.insert(m_d->importPaths.begin(), path);
    // Cached modules were found with the old list of paths and might now be found elsewhere.
    // Documents whose imports are already resolved keep the module they hold.
    m_d->modules.clear();
}

const std::vector<std::string> &ZZmlEngine::importPaths() const
{
    return m_d->importPaths;
}

void ZZmlEngine::setSourceReader(std::unique_ptr<ZZmlSourceReader> reader)
{
    // A null reader leaves the present one in place, but the caches are cleared all the same.
    if (reader) {
        m_d->reader = std::move(reader);
        // Turns off the stamp shortcut in decodedUnit, which looks at files and resources directly
        // and says nothing about the text another reader returns.
        m_d->defaultReader = false;
    }
    clearComponentCache();
}

ZZmlSourceReader *ZZmlEngine::sourceReader() const
{
    // The engine keeps ownership; the pointer ends with the next successful setSourceReader.
    return m_d->reader.get();
}

// Components returned by loadComponent are deleted here, so pointers to them must not be used
// afterwards. Those from loadComponentFromData are not in the table and stay.
void ZZmlEngine::clearComponentCache()
{
    // Documents already loaded stay alive (objects and other documents may refer to
    // them) but are no longer found: the next load reads them again.
    for (auto &doc : m_d->documents)
        m_d->retired.push_back(doc.second);
    m_d->documents.clear();
    m_d->modules.clear();
    for (auto &c : m_d->components)
        delete c.second;
    m_d->components.clear();
}

// The result is not null even if loading fails: the component then has the status Error and
// carries the message. The engine owns it, and repeated calls with the same URL return the same
// object.
ZZmlComponent *ZZmlEngine::loadComponent(const std::string &urlIn)
{
    std::string url = urlIn;
    // A relative path is taken from the current directory and made absolute at once, so the cache
    // key stays right if the process changes directory later.
    if (url.rfind("zrc:", 0) != 0 && url.rfind("file:", 0) != 0 && !url.empty() && url[0] != '/') {
        std::error_code ec;
        url = std::filesystem::absolute(url, ec).lexically_normal().string();
    }
    auto it = m_d->components.find(url);
    if (it != m_d->components.end())
        return it->second;
    auto *c = new ZZmlComponent(this, nullptr);
    c->m_url = url;
    std::string err;
    c->m_doc = m_d->loadDocument(url, &err);
    if (c->m_doc) {
        // An import that does not resolve fails the load, whether or not a type is
        // looked up through it.
        m_d->resolveImports(*c->m_doc);
        // Replaces the text of err, which is empty again when all imports resolved; the test below
        // relies on that.
        err = c->m_doc->importError;
    }
    if (c->m_doc && err.empty()) {
        c->m_status = ZZmlComponent::Ready;
    } else {
        c->m_status = ZZmlComponent::Error;
        c->m_error = err;
        zmlWarning(nullptr, err);
    }
    // Failed components are cached too: the same URL gives the same error, without a second
    // warning, until clearComponentCache is called.
    m_d->components[url] = c;
    return c;
}

// Compiles text held in memory. url gives the file name for messages and the directory in which
// relative imports and neighbouring types are looked up. Each call creates a new component, which
// is not entered in the component cache.
ZZmlComponent *ZZmlEngine::loadComponentFromData(const std::string &source, const std::string &url)
{
    auto *c = new ZZmlComponent(this, this);
    c->m_url = url;
    std::string err;
    c->m_doc = m_d->documentFromText(source, url, &err);
    if (c->m_doc) {
        indexDocument(*c->m_doc);
        // From here on, loading this URL gives the document made from this text, even if a file of
        // that name exists.
        m_d->documents[url] = c->m_doc;
        m_d->resolveImports(*c->m_doc);
        err = c->m_doc->importError;
    }
    if (c->m_doc && err.empty()) {
        c->m_status = ZZmlComponent::Ready;
    } else {
        c->m_status = ZZmlComponent::Error;
        c->m_error = err;
        zmlWarning(nullptr, err);
    }
    return c;
}

// Parses and runs an expression with scope as its scope object. On failure the result is an
// invalid value and error, if given, holds the message; after success error is emptied.
ZVariant ZZmlEngine::evaluate(ZObject *scope, const std::string &expression, std::string *error)
{
    zml::ParseError perr;
    std::unique_ptr<zml::Script> script = zml::parseScript(expression, "<expression>", &perr);
    if (!script) {
        if (error)
            *error = perr.toString();
        return ZVariant();
    }
    Scope s;
    s.engine = this;
    s.scopeObject = scope;
    // Scope holds plain pointers, so the document and context are held here for the length of the
    // call, even if the script deletes the scope object. An object without engine data is
    // evaluated with neither.
    std::shared_ptr<DocumentData> keep;
    std::shared_ptr<ZZmlContext> ctx;
    if (const ObjectData *od = objectData(scope)) {
        keep = od->doc;
        ctx = od->context;
    }
    s.doc = keep.get();
    s.context = ctx.get();
    s.scriptName = "<expression>";
    ZVariant result;
    std::string err;
    if (!evaluateScript(s, *script, &result, &err)) {
        if (error)
            *error = err;
        return ZVariant();
    }
    if (error)
        error->clear();
    return result;
}

ZZmlClock *ZZmlEngine::clock()
{
    return &m_d->clock;
}

ZObject *ZZmlEngine::singletonInstance(const std::string &uri, const std::string &name)
{
    // The -1 values ask for no particular version. An unknown singleton gives a null entry, which
    // singleton() answers with null.
    return m_d->singleton(findSingleton(uri, name, -1, -1));
}

// Gives null for an object that carries no engine data, such as one not created through an engine.
ZZmlEngine *ZZmlEngine::engineOf(const ZObject *object)
{
    const ObjectData *od = objectData(object);
    return od ? od->engine : nullptr;
}
