// The ZML engine: loads documents, resolves their types through modules, creates
// their object trees and keeps their bindings up to date (docs/ZML.md).
#pragma once

#include "zmlregister.h"

#include <zobject.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZZmlEngine;
class ZZmlComponent;

namespace ZZmlInternal {
struct DocumentData;
struct ObjectData;
class Instantiator;
struct EngineData;
struct CaptureSet;
}  // namespace ZZmlInternal

// Where documents and module definition files come from. URLs are "zrc:/..." for
// the resource system and local paths (or "file:" URLs) for files. The default
// reader serves both.
class ZZmlSourceReader {
public:
    virtual ~ZZmlSourceReader() = default;
    // The file's bytes; false when there is no such file.
    virtual bool read(const std::string &url, std::string *data) = 0;
    virtual bool exists(const std::string &url) = 0;
    // Whether a directory import names a directory (a URL with a trailing '/'); a
    // reader that cannot tell says yes.
    virtual bool isDirectory(const std::string &url) { return !url.empty(); }
};
std::unique_ptr<ZZmlSourceReader> zmlDefaultSourceReader();

// The names visible to the bindings of one component instance: its ids and an
// optional context object whose properties are read by bare name (a view puts the
// `row` and `column` of a cell there). Unknown names are looked up in the parent
// context, the one the component was created in.
class ZZmlContext {
public:
    explicit ZZmlContext(std::shared_ptr<ZZmlContext> parent = nullptr) : m_parent(std::move(parent)) {}
    const std::shared_ptr<ZZmlContext> &parent() const { return m_parent; }

    void setId(const std::string &id, ZObject *object);
    // This context's own id, or null.
    ZObject *ownId(std::string_view id) const;
    // The id here or in an outer context.
    ZObject *lookupId(std::string_view id) const;

    void setContextObject(ZObject *object) { m_contextObject = object; }
    ZObject *contextObject() const { return m_contextObject.data(); }

    // The root object of the component instance this context belongs to.
    void setRootObject(ZObject *object) { m_root = object; }
    ZObject *rootObject() const { return m_root.data(); }

private:
    std::shared_ptr<ZZmlContext> m_parent;
    // A component's ids: mostly a few, each looked at in turn; past kFewIds, by name
    // in a map.
    static constexpr std::size_t kFewIds = 8;
    std::vector<std::pair<std::string, ZPointer<ZObject>>> m_ids;
    std::unique_ptr<std::map<std::string, ZPointer<ZObject>, std::less<>>> m_manyIds;
    ZPointer<ZObject> m_contextObject;
    ZPointer<ZObject> m_root;
};

// A document (or an inline or explicit component of one) that can be created.
class ZZmlComponent : public ZObject {
    Z_OBJECT
public:
    enum Status { Null, Ready, Error };

    ~ZZmlComponent() override;

    Status status() const { return m_status; }
    bool isReady() const { return m_status == Ready; }
    const std::string &errorString() const { return m_error; }
    const std::string &url() const { return m_url; }
    ZZmlEngine *engine() const { return m_engine; }
    // Whether the document declares bound component behaviour
    // (`pragma ComponentBehavior: Bound`): its delegates get their entry's data only
    // through required properties.
    bool isBound() const;

    // Creates the object tree: objects, values, then every binding is evaluated once
    // the tree is complete. `initialProperties` are written before that first
    // evaluation (they satisfy required properties). Null on failure, with warnings.
    ZObject *create(ZObject *parent = nullptr, const ZVariantMap &initialProperties = {});
    // The same inside a given parent context (a view creating a delegate in the
    // context the delegate component was declared in, with a context object).
    // SkipUndeclaredInitialProperties: initial properties the root does not declare
    // are left out silently (a view hands every delegate index, model and modelData;
    // each delegate declares the ones it needs).
    enum CreationFlag : unsigned { NoCreationFlags = 0, SkipUndeclaredInitialProperties = 1 };
    using CreationFlags = unsigned;
    ZObject *createWithContext(const std::shared_ptr<ZZmlContext> &context, ZObject *parent,
                               const ZVariantMap &initialProperties = {}, CreationFlags flags = NoCreationFlags);

    // The context the component was declared in (null for a whole document).
    const std::shared_ptr<ZZmlContext> &creationContext() const { return m_creationContext; }

private:
    friend class ZZmlEngine;
    friend class ZZmlInternal::Instantiator;
    friend struct ZZmlInternal::EngineData;
    ZZmlComponent(ZZmlEngine *engine, ZObject *parent);

    ZZmlEngine *m_engine = nullptr;
    Status m_status = Null;
    std::string m_error;
    std::string m_url;
    std::shared_ptr<ZZmlInternal::DocumentData> m_doc;
    const void *m_object = nullptr;  // the zml::ObjectDef to create (null: the document's root)
    std::shared_ptr<ZZmlContext> m_creationContext;
};

// The animation clock: one per engine, in milliseconds. Manual by default (tests
// and the runner advance it); advanceRealTime() moves it by the wall-clock time
// passed since the previous call, for real-time use.
class ZZmlClock {
public:
    double now() const { return m_now; }
    void advance(double ms);
    void advanceRealTime();
    // Tickers run on every advance with the new time, in the order they were added.
    int addTicker(std::function<void(double now)> ticker);
    void removeTicker(int id);

private:
    double m_now = 0;
    double m_lastReal = -1;
    int m_nextId = 1;
    std::vector<std::pair<int, std::function<void(double)>>> m_tickers;
};

class ZZmlEngine : public ZObject {
    Z_OBJECT
public:
    explicit ZZmlEngine(ZObject *parent = nullptr);
    ~ZZmlEngine() override;

    // Directories (local paths or "zrc:" URLs) under which modules are found, one
    // directory per URI component. The resource import root "zrc:/zu/zml" is always
    // searched last; ZML_IMPORT_PATH (colon-separated) is added at construction.
    void addImportPath(const std::string &path);
    const std::vector<std::string> &importPaths() const;

    void setSourceReader(std::unique_ptr<ZZmlSourceReader> reader);
    ZZmlSourceReader *sourceReader() const;

    // A document by URL or path; cached, owned by the engine. Check status().
    ZZmlComponent *loadComponent(const std::string &url);
    // A document from text; `url` names it (and its directory) for imports and messages.
    ZZmlComponent *loadComponentFromData(const std::string &source, const std::string &url);

    // Evaluates an expression (or a block) in the context of an object a document
    // created: bare names resolve as in that object's bindings. No dependencies are
    // kept. On failure returns undefined and sets `error`.
    ZVariant evaluate(ZObject *scope, const std::string &expression, std::string *error = nullptr);

    ZZmlClock *clock();

    // The singleton `name` of module `uri`, created on first use.
    ZObject *singletonInstance(const std::string &uri, const std::string &name);

    // The engine that created the object (null for objects made elsewhere).
    static ZZmlEngine *engineOf(const ZObject *object);

    // Clears the document cache (documents are parsed again on next use).
    void clearComponentCache();

    ZZmlInternal::EngineData *d() const { return m_d.get(); }

private:
    std::unique_ptr<ZZmlInternal::EngineData> m_d;
};

// ---------------------------------------------------------------------------
// Properties as seen from outside the documents.

// Writes a property as an application or a test does: a document's binding on it is
// removed first, so the written value stays. `name` may be a group or attached path
// ("icon.width", "Verdant.elevation") for objects a document created. A value of the
// wrong type is refused with a warning. Returns whether the value was written.
bool zmlSetProperty(ZObject *object, std::string_view name, const ZVariant &value);
// Reads a property, group member or attached member by the same paths.
ZVariant zmlProperty(ZObject *object, std::string_view name);
// Whether a document binding currently drives the property.
bool zmlHasBinding(ZObject *object, std::string_view name);
// The context of the document that declared the object (null for other objects).
std::shared_ptr<ZZmlContext> zmlContextOf(const ZObject *object);
// "File.zml:12:5" for an object a document declared, else empty.
std::string zmlDeclarationLocation(const ZObject *object);
// The identity of the declaration that made an object: the document that declared it
// and the place in it, found without making text. Objects of one identity have one
// zmlDeclarationLocation. The document is told by a number no other document of the
// process is given, so an identity kept after its document is freed matches nothing
// (not another document at the same address).
struct ZZmlDeclaration {
    std::uint64_t document = 0;  // 0: none
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};
// The object's declaration; no document for an object no document declared.
ZZmlDeclaration zmlDeclarationOf(const ZObject *object);
// Whether the object was made by the declaration `d` (which has a document).
bool zmlDeclaredAt(const ZObject *object, const ZZmlDeclaration &d);
// The attached object of type `typeName` (as a document of the object names it,
// e.g. "Verdant") for the carrier; created when `create` is true.
ZObject *zmlAttachedObject(ZObject *carrier, const std::string &typeName, bool create = true);

// ---------------------------------------------------------------------------
// For native types that apply values later (state changes and the like).

namespace ZZmlInternal {
struct Binding;
}

// A script of a document together with where it runs (its context and the object
// holding it), for native code to evaluate or to install as a binding later.
class ZZmlScriptValue {
public:
    ZZmlScriptValue() = default;
    bool isValid() const { return m_script != nullptr; }
    // The member path as written ("opacity", "control.contentItem.opacity").
    const std::string &path() const { return m_path; }
    // Whether the script is a plain literal (a number, a string, true, false, null).
    bool isLiteral() const;
    // Evaluates once, without keeping dependencies; undefined and `error` on failure.
    ZVariant evaluate(std::string *error = nullptr) const;
    // Installs the script as a binding of the property (absolute index) and evaluates
    // it, replacing any binding there. False when the property does not exist.
    bool bindTo(ZObject *target, int property) const;
    // "File.zml:line:col" of the script.
    std::string location() const;

private:
    friend class ZZmlInternal::Instantiator;
    std::string m_path;
    const void *m_script = nullptr;  // zml::Script
    std::shared_ptr<ZZmlInternal::DocumentData> m_doc;
    std::shared_ptr<ZZmlContext> m_context;
    ZPointer<ZObject> m_scope;
};

// Types whose class information has "ZML.CustomAssignments" = "true" take
// assignments of names they do not have as properties (`PropertyChanges { opacity: 0.75 }`):
// the engine keeps them, in document order, for the object to read (in its
// componentComplete, for instance).
std::vector<ZZmlScriptValue> zmlCustomAssignments(const ZObject *object);

// A binding taken off a property (a state overriding it) and put back later.
class ZZmlBindingHandle {
public:
    ZZmlBindingHandle() = default;
    bool isValid() const { return m_binding != nullptr; }

private:
    friend ZZmlBindingHandle zmlTakeBinding(ZObject *, int);
    friend bool zmlRestoreBinding(const ZZmlBindingHandle &);
    std::shared_ptr<ZZmlInternal::Binding> m_binding;
    ZPointer<ZObject> m_target;
};
// Removes the binding of the property (absolute index) and hands it over; invalid
// when there is none.
ZZmlBindingHandle zmlTakeBinding(ZObject *object, int property);
// Reinstalls a taken binding on its property and evaluates it.
bool zmlRestoreBinding(const ZZmlBindingHandle &handle);

// ---------------------------------------------------------------------------
// The context compiled binding functions run in. Every read goes through it so that
// dependencies are recorded as for interpreted bindings.

// Compiled bindings may read properties themselves and record each dependency
// through the context (dependOn).
#define ZZML_COMPILED_CONTEXT_DEPENDON 1

// An attached type as a use site of compiled code keeps it between runs: the type's
// registration as a document resolved its name, and the document, by a number no
// other document is given (so a later document at the same address resolves anew).
struct ZZmlAttachedType {
    std::uint64_t document = 0;    // 0: not resolved
    const void *entry = nullptr;   // null: the type has no attached properties
};

// How many objects have begun their destruction in this process: the engine counts
// each as its destruction begins, before anything of it is freed. A cache of plain
// object pointers keeps the count it was filled at (a ZZmlLiveStamp): while the count
// is the same no object has been destroyed since, so every object it keeps lives; once
// the count has moved on the cache holds nothing and is filled again on its next miss.
// Only an object whose destruction has not begun may be kept: one being destroyed was
// counted already. The count starts at 1, so a stamp never taken holds nothing.
extern std::uint64_t zmlDestructionsBegun;

struct ZZmlLiveStamp {
    std::uint64_t at = 0;
    bool holds() const { return at == zmlDestructionsBegun; }
    void take() { at = zmlDestructionsBegun; }
};

// What one binding keeps between its runs for the same object (a binding runs for
// one scope object all its life): the context that object was declared in, whether a
// root was created from its own document directly, the objects its bare names found
// among the ids of its own context and the attached objects it read, so that a run
// again finds them with no search. Ids and attached objects are kept in slots the
// binding's function numbers its use sites with, so a run finds an entry by its slot
// alone. A binding is given one when change signals run it a second time (most run
// again only while their object is made). Ids and attached objects are plain pointers
// kept under one stamp: after any object's destruction they are all looked up anew.
// The entries hold nothing a name could come to mean otherwise: an object's context is
// fixed when it is made, the ids of a binding's own context stay what they were when
// its object was made, and a carrier keeps its attached objects. The memo is one cache
// line, what a run reads of it.
struct alignas(64) ZZmlRunMemo {
    static constexpr int kIds = 2;
    static constexpr int kAttached = 2;
    struct Attached {
        ZObject *carrier;
        ZObject *object;
    };
    ZZmlLiveStamp kept;  // of ids and attached
    ZObject *ids[kIds] = {};
    Attached attached[kAttached] = {};

private:
    // The context found for the scope object (null: not found yet), with in its low
    // bits (a context is aligned to 8) whether it has no parent and whether the root
    // was created directly, and if that is known.
    static constexpr std::uintptr_t kOutermost = 1, kDirectKnown = 2, kDirect = 4, kFlags = 7;
    static_assert(alignof(ZZmlContext) >= 8);
    std::uintptr_t m_context = 0;

public:
    ZZmlContext *context() const { return reinterpret_cast<ZZmlContext *>(m_context & ~kFlags); }
    bool outermost() const { return m_context & kOutermost; }
    // Keeps the scope object's context (not null), its direct answer not known yet.
    void keepContext(ZZmlContext *c, bool outermost)
    {
        m_context = reinterpret_cast<std::uintptr_t>(c) | (outermost ? kOutermost : std::uintptr_t(0));
    }
    // Whether the root was created directly: -1 when not known yet.
    int direct() const { return (m_context & kDirectKnown) ? ((m_context & kDirect) ? 1 : 0) : -1; }
    void keepDirect(bool d) { m_context |= kDirectKnown | (d ? kDirect : std::uintptr_t(0)); }

    ZObject *id(int slot) const { return slot >= 0 && slot < kIds && kept.holds() ? ids[slot] : nullptr; }
    void keepId(int slot, ZObject *object)
    {
        if (slot >= 0 && slot < kIds && object && !object->isBeingDestroyed()) {
            fresh();
            ids[slot] = object;
        }
    }
    ZObject *attachedOf(int slot, ZObject *carrier) const
    {
        if (slot < 0 || slot >= kAttached || !carrier || !kept.holds())
            return nullptr;
        const Attached &a = attached[slot];
        return a.carrier == carrier ? a.object : nullptr;
    }
    void keepAttached(int slot, ZObject *carrier, ZObject *object)
    {
        if (slot >= 0 && slot < kAttached && carrier && object && !carrier->isBeingDestroyed() &&
            !object->isBeingDestroyed()) {
            fresh();
            attached[slot] = {carrier, object};
        }
    }
    // Forgets the ids kept (found for another scope object).
    void forgetIds()
    {
        for (ZObject *&o : ids)
            o = nullptr;
    }

private:
    // Entries kept before the last destruction are forgotten before one is kept now.
    void fresh()
    {
        if (kept.holds())
            return;
        forgetIds();
        for (Attached &a : attached)
            a = {};
        kept.take();
    }
};
static_assert(sizeof(ZZmlRunMemo) == 64);

class ZZmlCompiledContext {
public:
    virtual ~ZZmlCompiledContext() = default;
    // The binding's memo, or null when this run keeps none.
    ZZmlRunMemo *memo() const { return m_memo; }
    // Where the run records what it reads, or null when it records nothing: a compiled
    // read records its dependency there directly (zmlcrt::recordRead), as dependOn
    // does, with no virtual call.
    ZZmlInternal::CaptureSet *capture() const { return m_capture; }
    // The object that holds the binding (the same for the whole run).
    ZObject *scopeObject() const { return m_scopeObject; }
    // An id of the binding's context (or an outer one); null when unknown.
    virtual ZObject *idObject(const char *id) = 0;
    // Any bare name as an interpreted binding resolves it (ids, properties of the
    // scope object, of the document root, context objects).
    virtual ZVariant lookup(const char *name) = 0;
    // A property of an object, recording the dependency on its change signal.
    virtual ZVariant readProperty(ZObject *object, const char *name) = 0;
    virtual ZVariant readProperty(ZObject *object, int propertyIndex) = 0;
    // Records a dependency on a change signal (absolute method index of `sender`), as
    // reading a property with that change signal does: compiled code reading the
    // property itself.
    virtual void dependOn(ZObject *sender, int signalIndex) = 0;
    // The same, for a read of property `propertyIndex` of `sender` that gave `value`
    // (a binding then need not run again while the property keeps that value).
    virtual void dependOn(ZObject *sender, int signalIndex, int propertyIndex, const ZVariant &value)
    {
        (void)propertyIndex;
        (void)value;
        dependOn(sender, signalIndex);
    }
    // The attached object of a type (as the document names it, "Verdant", "T.Overlay").
    virtual ZObject *attachedObject(ZObject *carrier, const char *typeName) = 0;
    // The same, with `type` keeping the type as the binding's document resolved it,
    // for the next carrier.
    virtual ZObject *attachedObject(ZObject *carrier, const char *typeName, ZZmlAttachedType &type) = 0;
    // An enumeration value through a type ("Verdant", "FullScale").
    virtual int enumValue(const char *typeName, const char *key, bool *ok = nullptr) = 0;
    // Calls an invokable method.
    virtual ZVariant callMethod(ZObject *object, const char *name, const ZVariantList &args) = 0;
    // Reports a failure: the binding leaves its property as it was.
    virtual void setError(const std::string &message) = 0;

protected:
    ZZmlRunMemo *m_memo = nullptr;
    ZZmlInternal::CaptureSet *m_capture = nullptr;
    ZObject *m_scopeObject = nullptr;
};
