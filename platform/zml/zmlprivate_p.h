// Internals of the ZML engine shared by its source files.
#pragma once

#include "zmlast.h"
#include "zmlengine.h"

#include <zcolor.h>
#include <zglobal.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ZZmlInternal {

// ---------------------------------------------------------------------------
// The process-wide registry (zmlregister.cpp)

struct TypeEntry {
    int id = -1;
    bool alive = true;
    std::string uri;
    std::string name;
    int major = 0;
    int minor = 0;
    const ZMetaObject *metaObject = nullptr;
    int objectSize = 0;
    void (*create)(void *, void *) = nullptr;
    void *userdata = nullptr;
    ZObject *(*attached)(ZObject *) = nullptr;
    const ZMetaObject *attachedMetaObject = nullptr;
    int parserStatusCast = -1;
    int valueSourceCast = -1;
    int valueInterceptorCast = -1;
    std::string uncreatableReason;  // empty: creatable when `create` is set
};

struct SingletonEntry {
    int id = -1;
    bool alive = true;
    std::string uri;
    std::string name;
    int major = 0;
    int minor = 0;
    const ZMetaObject *metaObject = nullptr;
    ZObject *(*factory)(ZZmlEngine *) = nullptr;
};

struct ModuleEntry {
    std::set<std::pair<int, int>> versions;
    std::vector<void (*)()> registerFunctions;
    std::set<void (*)()> called;
};

struct Registry {
    std::vector<std::unique_ptr<TypeEntry>> types;
    std::vector<std::unique_ptr<SingletonEntry>> singletons;
    std::map<std::string, ModuleEntry> modules;
    std::vector<ZZmlPrivate::UnitCacheHookRecord> hooks;
    // Trees decoded from the hooks' units, shared by every engine, by unit address;
    // dropped when a hook is unregistered (its units may go with it).
    struct DecodedUnit {
        std::uint32_t size = 0;
        std::uint64_t sourceHash = 0;
        std::shared_ptr<const zml::Document> doc;
        // Whether, and for which document and state of its text, the unit was found to
        // match the text the default source reader gives (textStamp in zmlengine.cpp).
        bool verified = false;
        std::uint64_t textStamp = 0;
        std::string verifiedUrl;
    };
    std::unordered_map<const void *, DecodedUnit> decodedUnits;
    std::unordered_map<int, ZZmlPrivate::ValueTypeRecord> valueTypes;
};
Registry &registry();

// Runs the pending registration functions of a module (once each).
void ensureModuleRegistered(const std::string &uri);
bool moduleIsRegistered(const std::string &uri);
// The best native type `name` of `uri` for an import version (-1: the latest).
const TypeEntry *findNativeType(const std::string &uri, const std::string &name, int major, int minor);
const SingletonEntry *findSingleton(const std::string &uri, const std::string &name, int major, int minor);
const TypeEntry *typeForMetaObject(const ZMetaObject *mo);
const ZZmlPrivate::ValueTypeRecord *valueType(int typeId);
// The member `name` of a value of a registered value type, read by the members the
// type registered; undefined when it has no readable member of that name.
ZVariant valueTypeMember(const ZVariant &value, std::string_view name);

// ---------------------------------------------------------------------------
// Modules and documents

struct DocTypeLine {
    std::string name;
    int major = 0;
    int minor = 0;
    std::string file;
    bool singleton = false;
    bool internal = false;
};

// What a module definition file (or the native registry) says about a module.
struct ModuleInfo {
    std::string uri;
    bool fromDirectory = false;  // a zmldir was found
    std::string directory;       // where the zmldir was (URL, with a trailing '/')
    std::string preferred;       // `prefer`: where the documents are read from
    std::vector<DocTypeLine> types;
    std::vector<std::pair<std::string, std::string>> autoImports;  // uri, version text ("auto" or a version)
    std::vector<std::string> depends;
    std::vector<std::string> plugins;
    std::vector<int> pluginLines;  // the line of each plugin in the module definition file
    std::string classname;
    std::string typeinfo;
    std::string linktarget;
    bool isNative = false;
};

struct ResolvedType {
    enum Kind { None, Native, Document, Inline, ComponentType, ObjectType, Singleton, Namespace } kind = None;
    const TypeEntry *native = nullptr;          // Native
    const SingletonEntry *singleton = nullptr;  // Singleton
    std::shared_ptr<struct DocumentData> doc;   // Document (the type's document), Inline (the declaring one)
    const zml::ObjectDef *def = nullptr;        // Inline: the component's object
    int importIndex = -1;                       // Namespace: the qualified import
    std::string name;
    // The meta-object for enumerations and `as` (the native base for documents),
    // and the registry entry whose attached properties the name gives access to.
    const ZMetaObject *meta = nullptr;
    const TypeEntry *attachedEntry = nullptr;
    // The version of the import the type came through (major * 256 + minor), or -1
    // for an unversioned import: members of a higher revision are hidden from it.
    int importVersion = -1;
};

struct ResolvedImport {
    zml::Import imp;
    std::shared_ptr<ModuleInfo> module;  // module imports
    std::string directory;               // directory imports (URL with trailing '/')
    bool failed = false;
    std::string error;                   // why it failed
};

struct Binding;
struct BindingDecl;

// An invokable chosen for a call site: cached in the call's node.
struct MethodChoice {
    enum : int { EnumParameter = -1 };
    int method = -1;
    int argc = 0;
    std::vector<int> parameterTypes;  // meta-types; EnumParameter for enumerations
};

// What the engine resolved at one expression node of a document: kept beside the
// tree (which engines may share), one entry per node slot. `node` is the node the
// entry was filled for.
struct ExprCache {
    const zml::Expr *node = nullptr;
    const void *key = nullptr;
    int kind = 0;
    int index = -1;
    const void *data = nullptr;
};

// What a write needs to know of a property, kept by bindings between writes.
struct PropertyInfo {
    const ZMetaObject *metaObject = nullptr;
    int typeId = 0;
    bool isEnum = false;
    // The table accessor a write of property `writerIndex` calls on an object whose
    // live part is of class `liveClass`, learnt by the first such write: which accessor
    // that is depends on those two alone, so it holds for any object they match.
    int writerIndex = -1;
    const ZMetaObject *liveClass = nullptr;
    ZMetaProperty::Writer writer = nullptr;
};

struct DocumentData;
using DocumentTypeList = std::vector<std::shared_ptr<DocumentData>>;

// How one member of a declaration is applied to an object of `metaObject`,
// resolved for the first instance and reused by the others (no name lookups per
// instance). `index` is the property of the object itself, of the attached object of
// `attached` when that is set, or of the group object property `group` holds; with
// `valueMember` it is a value-type property whose member the path's last name is.
// -1 leaves the path to be resolved each time.
struct MemberSite {
    std::size_t layer = 0;  // in the declaration's layers, base first
    const zml::Member *member = nullptr;
    const ZMetaObject *metaObject = nullptr;  // null: not resolved yet
    bool hidden = false;  // of a higher revision than the import shows
    bool custom = false;  // kept by the object as a custom assignment
    int index = -1;
    const TypeEntry *attached = nullptr;
    const ZMetaObject *attachedMeta = nullptr;
    int group = -1;
    const ZMetaObject *groupMeta = nullptr;
    bool valueMember = false;
    PropertyInfo info;  // for writes of literal values
};

// What every instance of one object declaration shares, resolved when the first
// one is created: the documents it derives through, its native type, and (for the
// meta-object its instances have) the members to apply, the children of its
// default property and the required properties no layer sets. Kept by the document
// holding the declaration; it refers to other documents without owning them.
struct Declaration {
    struct Base {
        std::weak_ptr<DocumentData> doc;
        const zml::ObjectDef *def = nullptr;
        bool inlineComponent = false;  // its context's parent is the outer one
        std::string name;              // the type name, for messages
    };
    std::vector<Base> bases;  // the outermost base first
    ResolvedType resolved;    // the final (non-document) type, without its document
    int visibleRevision = -1;
    // The document types of its instances, shared by them while any is alive.
    std::weak_ptr<const DocumentTypeList> documentTypes;
    // The members the layers apply (an outer layer's assignment replaces a base's),
    // in order, the paths they set and the objects of the default property.
    bool membersReady = false;
    std::vector<MemberSite> members;
    std::set<std::string, std::less<>> assigned;
    std::vector<std::pair<std::size_t, const zml::ObjectDef *>> children;  // layer, object
    // The required properties of `requiredFor` that no layer sets.
    const ZMetaObject *requiredFor = nullptr;
    std::vector<int> required;
    // The default property of `defaultFor` the children go to (-1: there is none).
    const ZMetaObject *defaultFor = nullptr;
    std::string defaultName;
    int defaultIndex = -1;
    int defaultType = 0;
    // The properties of `initialFor` that initial values were given to, by name
    // (a view hands every delegate the same few names).
    const ZMetaObject *initialFor = nullptr;
    std::vector<std::pair<std::string, int>> initialIndexes;
    // The bindings the last instantiation of it made, which the next one makes room for.
    std::size_t bindingsMade = 0;
    std::size_t bindingBytes = 0;  // and the bytes they took
    std::size_t statusMade = 0;  // and the objects with parser status
    // The bindings its last instance held after its members were applied.
    std::size_t bindingsKept = 0;
};

// A loaded document: its tree (shared by every instance) and what was resolved for it.
// A number for each document made in the process, never given twice: what keeps a
// fact about a document outside it (a compiled use site) tells it by this number, so
// a later document at the same address is not taken for it.
std::uint64_t newDocumentSerial();

struct DocumentData {
    const std::uint64_t serial = newDocumentSerial();
    ZZmlEngine *engine = nullptr;
    std::shared_ptr<const zml::Document> doc;  // never changed once set: engines may share it
    std::string url;
    std::string directory;  // URL of its directory, trailing '/'
    std::string fileName;   // for messages
    std::vector<ResolvedImport> imports;
    bool importsResolved = false;
    std::string importError;
    std::map<std::string, const zml::ObjectDef *, std::less<>> inlineComponents;
    std::map<std::string, ResolvedType, std::less<>> typeCache;
    std::deque<ZVariant> refCache;  // script references cached in expression nodes
    std::deque<MethodChoice> methodCache;  // invokables chosen at call sites
    std::vector<ExprCache> exprCaches;     // by expression slot (sized when the tree is set)
    std::map<int, const ZZmlPrivate::CompiledBindingEntry *> compiled;  // by function index
    std::unordered_map<const zml::Script *, std::unique_ptr<BindingDecl>> bindingDecls;  // see bindingDecl
    bool fromUnit = false;
    bool bound = false;  // pragma ComponentBehavior: Bound
    // Shapes: merged dynamic meta-objects per (base shape, object)
    std::map<std::pair<const void *, const zml::ObjectDef *>, std::unique_ptr<ZDynamicMetaObject>> shapes;
    std::map<const ZDynamicMetaObject *, std::string> shapeDefaults;  // declared default property per shape
    std::unordered_map<const zml::ObjectDef *, std::unique_ptr<Declaration>> declarations;
};

// The cache entry of an expression node of the document, claimed for the node; null
// for a node the document does not number (an expression parsed on its own).
inline ExprCache *exprCache(DocumentData *dd, const zml::Expr &e)
{
    if (!dd || e.slot >= dd->exprCaches.size())
        return nullptr;
    ExprCache &c = dd->exprCaches[e.slot];
    if (c.node != &e) {
        c = ExprCache();
        c.node = &e;
    }
    return &c;
}

// ---------------------------------------------------------------------------
// Per object data

struct Interceptor {
    int property;
    ZZmlPropertyValueInterceptor *interceptor;
    ZPointer<ZObject> owner;
};

struct ObjectData final : ZObject::ExtraData {
    static const char kKind;  // the address tells the engine's data from any other
    // The object's extra flag set once an interceptor is installed on any of its
    // properties: writes to other objects skip the look at their data.
    static constexpr unsigned char kIntercepted = 1;
    ObjectData() : ZObject::ExtraData(&kKind) {}
    ZZmlEngine *engine = nullptr;
    std::shared_ptr<DocumentData> doc;      // the outermost document that declared it
    std::shared_ptr<ZZmlContext> context;   // that document's context
    zml::Location loc;
    std::shared_ptr<const DocumentTypeList> documentTypes;     // document types it is an instance of
    std::vector<std::shared_ptr<Binding>> bindings;            // bindings writing this object
    std::vector<std::shared_ptr<ZZmlContext>> ownedContexts;  // contexts of documents it is the root of
    // What few objects have, kept apart so that the others do not carry it.
    struct Rare {
        std::vector<Interceptor> interceptors;
        std::vector<ZZmlScriptValue> customAssignments;  // for types with ZML.CustomAssignments
    };
    std::unique_ptr<Rare> rare;
    Rare &ensureRare()
    {
        if (!rare)
            rare = std::make_unique<Rare>();
        return *rare;
    }
    ~ObjectData() override;
};
ObjectData *objectData(const ZObject *object);
ObjectData *ensureObjectData(ZObject *object, ZZmlEngine *engine);

// ---------------------------------------------------------------------------
// Bindings

// A value read from a property, kept to tell later whether the property still holds
// it: a truth value, a number, a colour, null or undefined, compared exactly
// (numbers by their bits: 0 and -0 differ, a NaN equals itself). Objects are not
// kept (an object's change signal may announce a change of its contents, as a
// palette taking new colours does, under the same identity), nor are texts, lists,
// maps, fonts and values of registered types.
struct KeptValue {
    enum Kind : unsigned char { Undefined, Null, Bool, Int, Double, Color };
    ZColor color;
    Kind kind = Undefined;
    std::uint64_t bits = 0;  // the truth value, the int or the double's bits

    // False, with nothing kept, for a value of another kind. A value kept over another
    // leaves nothing of it (values compare by kind, bits and colour).
    [[gnu::always_inline]] bool keep(const ZVariant &v)
    {
        if (const double *d = v.get<double>()) {
            kind = Double;
            std::memcpy(&bits, d, sizeof bits);
        } else if (const int *i = v.get<int>()) {
            kind = Int;
            bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(*i));
        } else if (const bool *b = v.get<bool>()) {
            kind = Bool;
            bits = *b;
        } else if (const ZColor *c = v.get<ZColor>()) {
            kind = Color;
            bits = 0;
            color = *c;
        } else if (v.isUndefined()) {
            kind = Undefined;
            bits = 0;
        } else if (v.isNull()) {
            kind = Null;
            bits = 0;
        } else {
            return false;
        }
        return true;
    }
    friend bool operator==(const KeptValue &a, const KeptValue &b)
    {
        return a.kind == b.kind && a.bits == b.bits && (a.kind != Color || a.color == b.color);
    }
    bool same(const ZVariant &v) const
    {
        KeptValue now;
        return now.keep(v) && now == *this;
    }
};

// What one run of a binding read: each (sender, change signal) once, in the order
// of the first read. Most runs read what the binding's last run read, in the same
// order, and its dependency records list that: while a run follows them, a read
// that is the next record's is new to the run with no search (the records are
// distinct). Past them, a run of a few reads looks through what it read; a longer
// one keeps a small open hash whose entries count only while they carry the run's
// mark, so a buffer reused for the next run starts empty without being cleared.
// A read of a property also keeps the property and the value read beside it, so
// that a later announcement that leaves the property as it was need not run the
// binding again. A second read under the same signal of another property, or of
// another value, keeps nothing for that signal.
struct CaptureSet {
    struct Read {
        ZObject *sender;
        int signal;
        int property;  // absolute index; -1: no value kept
        KeptValue value;  // meaningful where property >= 0
        // The table accessor the property was read by, where a compiled read used one
        // (null: the property is read through the meta-object when checked again).
        ZMetaProperty::Reader reader;
    };
    // The reads of a run, in their order; the storage is kept from run to run.
    class ReadList {
    public:
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Read &operator[](std::size_t i) { return m_data[i]; }
        const Read &operator[](std::size_t i) const { return m_data[i]; }
        void clear() { m_size = 0; }
        void push_back(const Read &r) { append() = r; }
        Read &append()
        {
            if (m_size == m_capacity)
                grow(m_size + 1);
            return m_data[m_size++];
        }
        // Room for `n` reads, so that as many appendInRoom calls need no check.
        void reserve(std::size_t n)
        {
            if (n > m_capacity)
                grow(n);
        }
        Read &appendInRoom() { return m_data[m_size++]; }
        void swap(ReadList &o) noexcept
        {
            std::swap(m_data, o.m_data);
            std::swap(m_size, o.m_size);
            std::swap(m_capacity, o.m_capacity);
        }

    private:
        [[gnu::noinline]] void grow(std::size_t n)
        {
            const std::size_t capacity = std::max({n, m_capacity * 2, std::size_t(4)});
            std::unique_ptr<Read[]> data(new Read[capacity]);
            std::copy(m_data.get(), m_data.get() + m_size, data.get());
            m_data = std::move(data);
            m_capacity = capacity;
        }
        std::unique_ptr<Read[]> m_data;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };
    ReadList reads;
    std::size_t keptCount = 0;  // reads that keep a value

    // `keepValues`: keep what properties gave (only runs caused by a change signal do:
    // a binding's first evaluation seldom hears the same value announced again).
    // `last`: the binding whose dependency records the run is likely to read again.
    // (Defined after Binding.)
    void begin(bool keepValues, const Binding *last = nullptr);
    // The reads one run follows; later ones are dropped (and `overflowed` set).
    static constexpr std::size_t kMaxReads = (1u << 21) - 1;
    bool overflowed = false;
    // What made the run fail, kept with the buffer so that a run sets up no text of its own.
    std::string error;

    // A read of the next record is new to the run (defined after Binding).
    [[gnu::always_inline]] inline void add(ZObject *sender, int signal, int property = -1,
                                           const ZVariant *value = nullptr,
                                           ZMetaProperty::Reader reader = nullptr);
    // Whether the run read what the records of the binding given to `begin` list, in
    // their order, and nothing else.
    bool followed(const Binding *b) const;
    // An object the run read is being destroyed while the run goes on: its reads name
    // no sender from now on (so that none is linked to it after the run, and a new
    // object at its address is a read of its own), and the records are no longer
    // followed.
    void forget(const ZObject *gone)
    {
        bool any = false;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            Read &r = reads[i];
            if (r.sender != gone)
                continue;
            r.sender = nullptr;
            if (r.property >= 0) {
                r.property = -1;
                --keptCount;
            }
            any = true;
        }
        if (any) {
            m_last = nullptr;
            m_hashed = false;
            nextEpoch();
        }
    }
    // The place of a read in `reads`, -1 when the run did not make it.
    int indexOf(const ZObject *sender, int signal)
    {
        if (!m_hashed)
            hashReads();
        const std::size_t mask = m_marks.size() - 1;
        for (std::size_t h = hash(sender, signal) & mask;; h = (h + 1) & mask) {
            const Mark &m = m_marks[h];
            if (m.epoch != m_epoch)
                return -1;
            if (m.sender == sender && m.signal == signal)
                return static_cast<int>(m.index);
        }
    }

private:
    static constexpr int kFresh = -1;    // the run had not read it: it is appended
    static constexpr int kDropped = -2;  // past the bound
    // Runs up to this many reads look through them for a repeated one.
    static constexpr std::size_t kScanned = 8;

    // The place of (sender, signal) among the run's reads, or kFresh (the place then
    // is the end of `reads`), or kDropped; for a read that is not the next record's.
    int place(ZObject *sender, int signal);
    [[gnu::noinline]] void addOther(ZObject *sender, int signal, int property, const ZVariant *value,
                                    ZMetaProperty::Reader reader)
    {
        m_last = nullptr;
        if (m_keep && property >= 0 && value)
            addKept(sender, signal, property, *value, reader);
        else
            addPlain(sender, signal);
    }
    // A read that keeps no value; one repeating a kept read drops what it kept.
    void addPlain(ZObject *sender, int signal)
    {
        const int at = place(sender, signal);
        if (at == kFresh) {
            reads.push_back(Read{sender, signal, -1, {}, nullptr});
        } else if (at >= 0 && reads[at].property >= 0) {
            reads[at].property = -1;
            --keptCount;
        }
    }
    // A read of `property` that gave `value`: kept when the value is of a kind that is;
    // read again, the signal keeps it only for the same property and value.
    void addKept(ZObject *sender, int signal, int property, const ZVariant &value,
                 ZMetaProperty::Reader reader)
    {
        KeptValue kept;
        if (!kept.keep(value)) {
            addPlain(sender, signal);
            return;
        }
        const int at = place(sender, signal);
        if (at == kFresh) {
            reads.push_back(Read{sender, signal, property, kept, reader});
            ++keptCount;
            return;
        }
        if (at < 0)
            return;
        Read &r = reads[at];
        if (r.property >= 0 && (r.property != property || !(r.value == kept))) {
            r.property = -1;
            --keptCount;
        }
    }

    struct Mark {
        const ZObject *sender = nullptr;
        int signal = -1;
        unsigned epoch = 0;
        unsigned index = 0;
    };
    std::vector<Mark> m_marks;  // a power of two, at most half full
    unsigned m_epoch = 1;
    bool m_keep = false;
    bool m_hashed = false;  // every read of the run is marked
    const Binding *m_last = nullptr;  // while the run reads what its records list

    static std::size_t hash(const ZObject *sender, int signal)
    {
        std::size_t h = reinterpret_cast<std::uintptr_t>(sender) >> 4;
        h ^= static_cast<std::size_t>(signal) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 17);
    }
    // Makes every mark an old one.
    void nextEpoch()
    {
        if (++m_epoch == 0) {  // wrapped: old marks could pass for new ones
            for (Mark &m : m_marks)
                m.epoch = 0;
            m_epoch = 1;
        }
    }
    // Marks the run's reads, with room for one more.
    void hashReads()
    {
        std::size_t size = m_marks.empty() ? 16 : m_marks.size();
        while ((reads.size() + 1) * 2 > size)
            size *= 2;
        if (size != m_marks.size())
            m_marks.assign(size, Mark{});
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            std::size_t h = hash(reads[i].sender, reads[i].signal) & mask;
            while (m_marks[h].epoch == m_epoch)
                h = (h + 1) & mask;
            m_marks[h] = Mark{reads[i].sender, reads[i].signal, m_epoch, static_cast<unsigned>(i)};
        }
        m_hashed = true;
    }
};

// Records that a running binding read a value announced by `signal` of `sender`
// (the interpreter and compiled bindings both record their reads through this);
// `property` and `value`, when given, are the property read and what it gave.
// Inline in every reader: a read that follows the records costs a few compares.
[[gnu::always_inline]] inline void recordCapture(CaptureSet *set, ZObject *sender, int signal, int property = -1,
                                                 const ZVariant *value = nullptr)
{
    if (set)
        set->add(sender, signal, property, value);
}

// Where a write comes from, for its warnings; formatted only when one is given.
struct WriteSite {
    WriteSite(const std::string &t) : text(&t) {}
    WriteSite(const DocumentData *d, zml::Location l) : doc(d), loc(l) {}
    const std::string *text = nullptr;
    const DocumentData *doc = nullptr;
    zml::Location loc;
    std::string str() const;
};

// What every instance of one binding declaration shares, kept once by the document
// (bindingDecl): the script, its compiled function, the value member and what writes
// learnt of the property.
struct BindingDecl {
    DocumentData *doc = nullptr;  // the document that keeps it
    const zml::Script *script = nullptr;
    const ZZmlPrivate::CompiledBindingEntry *compiled = nullptr;
    std::string valueMember;  // for value-type groups ("color" of icon.color)
    PropertyInfo info;
    std::unique_ptr<BindingDecl> next;  // the same script given to another member
    // The records the first run of a binding of it made, when a few: bindings made
    // for it later keep as many beside them (0: none kept so).
    unsigned char records = 0;
};

// Bindings are held by shared pointers (the object they write, a taken binding's
// handle, an instantiation that is making them); a binding whose last holder lets go
// while it runs ends when its run does (its maker's allocator defers it). Its records
// are linked for it as their receiver (the base), so that an emission reaches the
// binding straight from the sender's list.
struct Binding : ZSignalReceiver {
    // Keeps alive the document its declaration belongs to (a run reads the document
    // through the declaration, not here).
    std::shared_ptr<DocumentData> doc;
    ZObject *target = nullptr;
    // Absolute index on the target (an index of a class's property: no class could hold
    // 2^29 of them). Packed beside it, as there are many bindings: whether the room after
    // the binding holds as many records as its declaration keeps room for (set by its
    // maker), and whether its last holder let go while it ran.
    int property : 30 = -1;
    unsigned hasRoom : 1 = false;
    unsigned ending : 1 = false;
    unsigned updating : 1 = false;
    unsigned removed : 1 = false;
    unsigned depCount : 21 = 0;  // at most CaptureSet::kMaxReads
    unsigned ranAgain : 1 = false;  // a change signal ran it (it keeps a memo from the next such run)
    unsigned keptSlot : 8 = 0;   // where its last kept reads may be (the slot says whose they are)
    BindingDecl *decl = nullptr;  // kept by `doc`
    std::shared_ptr<ZZmlContext> context;
    // The object the script runs for: mostly the target itself, which needs no guard
    // (the binding ends with its target); another one (the carrier of a group or an
    // attached object, a script value's scope) is kept guarded, in the binding's slot
    // after its room (its maker puts it there).
    ZPointer<ZObject> *otherScope = nullptr;
    // One record per dependency, linked to its sender: in the room kept right after
    // the binding when they fit there (no block of their own, and on the lines the
    // binding's run touches anyway), otherwise in a block of their own.
    ZSignalRecord *deps = nullptr;
    std::unique_ptr<ZZmlRunMemo> memo;  // made when a compiled binding runs again a second time

    // The most records a binding keeps room for: most bindings read as many values as
    // the first binding of their declaration did, and many read one or two.
    static constexpr unsigned kMaxRoom = 8;
    // Records are made in the room in place and left there without a destructor.
    static_assert(std::is_trivially_destructible_v<ZSignalRecord>);
    // The room starts right at the binding's end (its maker allocates the binding with
    // the room's bytes behind it); meaningful only where hasRoom is set. It holds the
    // records of decl->records, which is set once, before any binding given room.
    ZSignalRecord *room()
    {
        return reinterpret_cast<ZSignalRecord *>(reinterpret_cast<unsigned char *>(this) + sizeof(Binding));
    }
    bool inRoom() const
    {
        return hasRoom && deps == reinterpret_cast<const ZSignalRecord *>(
                                      reinterpret_cast<const unsigned char *>(this) + sizeof(Binding));
    }

    Binding() = default;
    Binding(const Binding &) = delete;
    Binding &operator=(const Binding &) = delete;
    ~Binding();
    const std::string &valueMember() const { return decl->valueMember; }
    ZObject *scope() const { return otherScope ? otherScope->data() : target; }
    // Runs the binding again (its dependency records call this, `fromSignal`). A
    // binding its run lets go of ends when the run returns.
    void update(bool fromSignal = false) { run(fromSignal); }
    void run(bool fromSignal = false);
    void disconnectAll();
    void setDependencies(CaptureSet &captured);
    // Whether the property whose announcement (`signal` of `sender`) reached `record`
    // still holds the value this binding's last run read from it (known only for
    // recent runs).
    bool readUnchanged(const ZSignalRecord *record, const ZObject *sender, int signal) const;
    // Keeps what the run that just set the dependencies read (takes `captured`'s reads).
    void keepReads(CaptureSet &captured);
    std::string propertyName() const;
};

inline void CaptureSet::begin(bool keepValues, const Binding *last)
{
    m_keep = keepValues;
    m_last = last;
    m_hashed = false;
    overflowed = false;
    keptCount = 0;
    reads.clear();
    if (last)
        reads.reserve(last->depCount);
    nextEpoch();
}

void CaptureSet::add(ZObject *sender, int signal, int property, const ZVariant *value,
                     ZMetaProperty::Reader reader)
{
    // The records are distinct, and while the run follows them it read the ones
    // before the next (their number is within the bound).
    const std::size_t n = reads.size();
    if (m_last && n < m_last->depCount && m_last->deps[n].sender == sender && m_last->deps[n].signal == signal) {
        Read &r = reads.appendInRoom();  // room for the records was made by begin
        r.sender = sender;
        r.signal = signal;
        r.property = -1;
        if (m_keep && property >= 0 && value && r.value.keep(*value)) {
            r.property = property;
            r.reader = reader;
            ++keptCount;
        }
        return;
    }
    addOther(sender, signal, property, value, reader);
}

inline bool CaptureSet::followed(const Binding *b) const
{
    return m_last == b && b && reads.size() == b->depCount;
}

inline int CaptureSet::place(ZObject *sender, int signal)
{
    const std::size_t n = reads.size();
    if (n >= kMaxReads) {
        overflowed = true;
        return kDropped;
    }
    if (!m_hashed) {
        if (n < kScanned) {
            for (std::size_t i = 0; i < n; ++i)
                if (reads[i].sender == sender && reads[i].signal == signal)
                    return static_cast<int>(i);
            return kFresh;
        }
        hashReads();
    }
    if ((n + 1) * 2 > m_marks.size())
        hashReads();
    const std::size_t mask = m_marks.size() - 1;
    for (std::size_t h = hash(sender, signal) & mask;; h = (h + 1) & mask) {
        Mark &m = m_marks[h];
        if (m.epoch != m_epoch) {
            m = Mark{sender, signal, m_epoch, static_cast<unsigned>(n)};
            return kFresh;
        }
        if (m.sender == sender && m.signal == signal)
            return static_cast<int>(m.index);
    }
}

// The shared part of the bindings of `script` on a value member (empty: the
// property itself), made on first use.
BindingDecl *bindingDecl(DocumentData &doc, const zml::Script *script,
                               const ZZmlPrivate::CompiledBindingEntry *compiled, const std::string &valueMember);

// Removes the binding on (object, property[, member]) if there is one.
bool removeBinding(ZObject *object, int property, const std::string &member = std::string());
const Binding *findBinding(const ZObject *object, int property, const std::string &member = std::string());

// Writes a value as the engine does for documents: through an interceptor if one
// is installed, converted to the property's type. Warnings name `where`.
bool writeProperty(ZObject *object, int property, const std::string &valueMember, const ZVariant &value,
                   const WriteSite &where, bool useInterceptor = true, PropertyInfo *info = nullptr);

// ---------------------------------------------------------------------------
// Evaluation (zmlinterp.cpp)

struct Scope {
    ZZmlEngine *engine = nullptr;
    DocumentData *doc = nullptr;
    ZZmlContext *context = nullptr;
    ZObject *scopeObject = nullptr;
    CaptureSet *capture = nullptr;  // dependencies, or null
    const ZMetaMethod *signal = nullptr;  // handlers: the signal whose arguments are locals
    ZVariant **signalArgs = nullptr;
    const char *scriptName = nullptr;  // names the script in messages instead of the document
    ZZmlRunMemo *memo = nullptr;  // what a compiled binding keeps between its runs, or null
};

// Runs a script; false with a message (including its location) on failure.
bool evaluateScript(const Scope &scope, const zml::Script &script, ZVariant *result, std::string *error);
// Runs a compiled binding function of a precompiled unit.
bool runCompiled(const Scope &scope, const ZZmlPrivate::CompiledBindingEntry &entry, ZVariant *result,
                 std::string *error);

// The value-type registry of the built-in kinds (font, colour) is set up here.
void registerBuiltinValueTypes();

// Script-side references (types, qualifiers, built-in namespaces) carried in ZVariants.
struct ScriptRef {
    // CarrierQualifier: an import qualifier read as a member of an object
    // (`parent.T` in `parent.T.SplitHandle.pressed`): its next member names the type
    // whose attached object of `carrier` is meant.
    enum Kind { Type, Qualifier, Math, Number, Zu, Console, CarrierQualifier } kind = Type;
    ResolvedType type;
    DocumentData *doc = nullptr;
    int importIndex = -1;
    ZPointer<ZObject> carrier;
};
int scriptRefTypeId();
// The meta-type "ZZmlComponent*" (registered on first use; the engine does so when made).
int componentTypeId();

// ---------------------------------------------------------------------------
// Engine internals (zmlengine.cpp)

struct EngineData {
    ZZmlEngine *q = nullptr;
    std::vector<std::string> importPaths;
    std::unique_ptr<ZZmlSourceReader> reader;
    bool defaultReader = true;  // reader is zmlDefaultSourceReader()'s
    std::map<std::string, std::shared_ptr<DocumentData>> documents;  // by URL
    std::vector<std::weak_ptr<DocumentData>> everyDocument;          // told when the engine goes
    std::vector<std::shared_ptr<DocumentData>> retired;              // dropped from the cache, kept alive
    std::map<std::string, ZZmlComponent *> components;               // by URL
    std::map<std::string, std::shared_ptr<ModuleInfo>> modules;      // by URI
    std::map<std::string, ZObject *> singletons;                     // "uri/name"
    std::set<std::string> loadedPlugins;
    void loadModulePlugin(const std::string &uri, const std::string &lib);
    ZZmlClock clock;
    int creationDepth = 0;
    std::set<std::pair<const DocumentData *, std::string>> resolving;  // type names being resolved

    std::shared_ptr<const zml::Document> decodedUnit(const void *unit, const std::string &url,
                                                     const std::string &fileName);
    std::shared_ptr<DocumentData> loadDocument(const std::string &url, std::string *error);
    std::shared_ptr<DocumentData> documentFromText(const std::string &source, const std::string &url, std::string *error);
    std::shared_ptr<ModuleInfo> module(const std::string &uri, std::string *error);
    void resolveImports(DocumentData &doc);
    // Type resolution with an error naming what was tried.
    ResolvedType resolveType(DocumentData &doc, const std::string &name, std::string *error);
    // Resolution of a single (unqualified) name as a script would see it: a type or
    // a qualifier. None when the name is no type.
    ResolvedType resolveScriptName(DocumentData &doc, const std::string &name);
    ResolvedType resolveInImport(DocumentData &doc, int importIndex, const std::string &name);
    ZObject *singleton(const SingletonEntry *entry);
    // The owning pointer of a document the engine loaded (type caches hold plain ones).
    std::shared_ptr<DocumentData> own(const DocumentData *doc);
    ZZmlComponent *makeComponent(const std::shared_ptr<DocumentData> &doc, const zml::ObjectDef *def,
                                 const std::shared_ptr<ZZmlContext> &ctx, ZObject *parent);
};

void remember(DocumentData &doc, const std::string &key, const ResolvedType &t);

// The attached object of a resolved type for a carrier.
ZObject *attachedObjectFor(ZObject *carrier, const TypeEntry *type, bool create);

// Helpers
std::string locationText(const DocumentData *doc, const zml::Location &loc);
std::string joinPath(const std::vector<std::string> &path);
std::string directoryOf(const std::string &url);
std::string resolveUrl(const std::string &base, const std::string &relative);
const char *metaTypeNameOfValue(const ZVariant &v);

}  // namespace ZZmlInternal
