// Components and their instantiation: object trees from documents, layered
// assignments, declared properties, attached objects, bindings and their updates.
#include "zmlprivate_p.h"

#include <zglobal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

std::uint64_t zmlDestructionsBegun = 1;

namespace ZZmlInternal {

int componentTypeId()
{
    static const int id = ZMetaType::registerType("ZZmlComponent*", &ZZmlComponent::staticMetaObject);
    return id;
}

namespace {

bool isCapital(const std::string &s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }

void warnAt(const std::string &where, const std::string &message)
{
    zmlWarning(nullptr, where.empty() ? message : where + ": " + message);
}

bool isDynamicIndex(const ZObject *o, int idx)
{
    const ZDynamicMetaObject *dyn = o->dynamicMetaObject();
    return dyn && idx >= dyn->propertyOffset();
}
}  // namespace

// ---------------------------------------------------------------------------
// Object data

ObjectData::~ObjectData()
{
    for (auto &b : bindings) {
        b->removed = true;
        b->target = nullptr;
        b->disconnectAll();
    }
}

const char ObjectData::kKind = 0;

ObjectData *objectData(const ZObject *object)
{
    // Read on every write and name lookup: the data's kind (the class is final)
    // instead of a search of the class hierarchy or a type test.
    ZObject::ExtraData *extra = object ? object->extraData() : nullptr;
    return extra && extra->kind == &ObjectData::kKind ? static_cast<ObjectData *>(extra) : nullptr;
}

ObjectData *ensureObjectData(ZObject *object, ZZmlEngine *engine)
{
    if (ObjectData *od = objectData(object))
        return od;
    auto od = std::make_unique<ObjectData>();
    od->engine = engine;
    ObjectData *raw = od.get();
    object->setExtraData(std::move(od));
    return raw;
}

ZObject *attachedObjectFor(ZObject *carrier, const TypeEntry *type, bool create)
{
    if (!carrier || !type || !type->attached)
        return nullptr;
    const void *key = type->attachedMetaObject ? static_cast<const void *>(type->attachedMetaObject)
                                               : static_cast<const void *>(type);
    return ZObject::attachedObject(carrier, key, type->attached, create);
}

// ---------------------------------------------------------------------------
// Bindings

namespace {
// What the last runs of recent bindings read, by dependency record: a binding that
// hears a change signal while the property behind it still holds what its last run
// read would compute what it holds already, so it does not run. A theme change,
// for one, announces several values one after the other, and a binding that reads
// them all takes every new value at the first announcement.
// Kept for the last 256 bindings whose run, caused by a change signal, read a value
// that can be kept, in a ring taken in turn (a binding has no room of its own for
// it): which bindings are found depends only on the order of their runs. A binding
// not found there simply runs.
struct KeptReads {
    const Binding *owner = nullptr;
    CaptureSet::ReadList reads;
};
constexpr unsigned kKeptReadsSlots = 256;
static_assert(kKeptReadsSlots <= 256, "Binding::keptSlot holds a slot index in 8 bits");

struct KeptReadsRing {
    KeptReads slots[kKeptReadsSlots];
    unsigned next = 0;
};
// Made when the library is loaded, so that a look-up needs no first-use check; never
// freed: bindings of objects that outlive static destruction still look here.
KeptReadsRing *const g_keptReadsRing = new KeptReadsRing;
inline KeptReadsRing &keptReadsRing() { return *g_keptReadsRing; }

// The binding's kept reads, or null.
KeptReads *keptReadsOf(const Binding *b)
{
    KeptReads &k = keptReadsRing().slots[b->keptSlot];
    return k.owner == b ? &k : nullptr;
}

void forgetReads(const Binding *b)
{
    if (KeptReads *k = keptReadsOf(b)) {
        k->owner = nullptr;
        k->reads.clear();
    }
}
}  // namespace

Binding::~Binding()
{
    disconnectAll();
    if (otherScope)
        otherScope->~ZPointer<ZObject>();
}

// Called by every run (its only caller), so kept inline there.
inline void Binding::keepReads(CaptureSet &captured)
{
    if (captured.keptCount == 0) {
        forgetReads(this);
        return;
    }
    KeptReads *k = keptReadsOf(this);
    if (!k) {
        KeptReadsRing &ring = keptReadsRing();
        keptSlot = ring.next;
        ring.next = (ring.next + 1) % kKeptReadsSlots;
        k = &ring.slots[keptSlot];
        k->owner = this;  // the binding that had the slot no longer finds it
    }
    // The capture buffer takes the slot's old storage for its next run.
    k->reads.swap(captured.reads);
}

namespace {
// Whether the property a kept read read still holds the value kept: read again, out of
// line, so that the look for a kept read (mostly not found) stays small.
[[gnu::noinline]] bool stillHolds(const CaptureSet::Read &r)
{
    // The accessor a compiled read found for the sender serves it while the sender's
    // class is what it was: until its destruction begins.
    if (r.reader && !r.sender->isBeingDestroyed())
        return r.value.same(r.reader(r.sender));
    const ZMetaProperty p = r.sender->metaObject()->property(r.property);
    if (!p.isValid() || !p.isReadable())
        return false;
    return r.value.same(p.read(r.sender));
}
}  // namespace

inline bool Binding::readUnchanged(const ZSignalRecord *record, const ZObject *sender, int signal) const
{
    const KeptReads *kp = keptReadsOf(this);
    if (!kp || !deps || record < deps || record >= deps + depCount)
        return false;
    const KeptReads &k = *kp;
    // The records were made from the kept reads, in their order.
    const std::size_t i = static_cast<std::size_t>(record - deps);
    if (k.reads.size() != depCount)
        return false;
    const CaptureSet::Read &r = k.reads[i];
    if (r.property < 0 || r.sender != sender || r.signal != signal)
        return false;
    return stillHolds(r);
}

void Binding::disconnectAll()
{
    forgetReads(this);
    for (unsigned i = 0; i < depCount; ++i)
        ZObject::unlink(&deps[i]);
    if (!inRoom())
        delete[] deps;
    deps = nullptr;
    depCount = 0;
}

std::string Binding::propertyName() const
{
    if (!target)
        return std::string();
    ZMetaProperty p = target->metaObject()->property(property);
    std::string n = p.name() ? p.name() : "";
    if (!valueMember().empty())
        n += "." + valueMember();
    return n;
}

BindingDecl *bindingDecl(DocumentData &doc, const zml::Script *script,
                               const ZZmlPrivate::CompiledBindingEntry *compiled, const std::string &valueMember)
{
    std::unique_ptr<BindingDecl> *at = &doc.bindingDecls[script];
    while (*at && ((*at)->compiled != compiled || (*at)->valueMember != valueMember))
        at = &(*at)->next;
    if (!*at) {
        *at = std::make_unique<BindingDecl>();
        (*at)->doc = &doc;
        (*at)->script = script;
        (*at)->compiled = compiled;
        (*at)->valueMember = valueMember;
    }
    return at->get();
}

namespace {
void notifyBinding(ZSignalReceiver *receiver, ZSignalRecord *record, ZObject *sender, int signal, ZVariant **)
{
    Binding *b = static_cast<Binding *>(receiver);
    // A binding already running goes on to report the loop.
    if (!b->updating && b->readUnchanged(record, sender, signal))
        return;
    b->update(true);
}

// One capture buffer per depth of nested updates (runs go at most kMaxRunDepth deep),
// made on first use and reused from run to run.
constexpr int kMaxRunDepth = 400;
std::unique_ptr<CaptureSet> g_captureBuffers[kMaxRunDepth];
CaptureSet &captureBuffer(int depth)
{
    std::unique_ptr<CaptureSet> &buffer = g_captureBuffers[depth];
    if (!buffer) [[unlikely]]
        buffer = std::make_unique<CaptureSet>();
    return *buffer;
}
// How many runs are going on, one inside the other (the buffers below it are theirs).
int g_runDepth = 0;

// An object destroyed while runs go on (by a call of one of them, or a handler) is
// forgotten by their reads: they link their records after they return. Every
// destruction is counted, for the caches that keep plain object pointers.
void forgetDestroyed(ZObject *object)
{
    ++zmlDestructionsBegun;
    for (int d = 0; d < g_runDepth; ++d)
        g_captureBuffers[d]->forget(object);
}
const bool g_watchingDestructions = (ZObject::setDestructionWatch(&forgetDestroyed), true);
}  // namespace

void Binding::setDependencies(CaptureSet &captured)
{
    const auto &reads = captured.reads;
    // Mostly a run reads what the last one read, in the same order: then the
    // records stay as they are.
    if (captured.followed(this))
        return;
    if (reads.size() == depCount) {
        std::size_t i = 0;
        while (i < depCount && deps[i].sender == reads[i].sender && deps[i].signal == reads[i].signal)
            ++i;
        if (i == depCount)
            return;
    }
    // The first records of a binding tell how many the later bindings of its
    // declaration keep room for.
    if (!deps && !reads.empty() && decl->records == 0 && reads.size() <= kMaxRoom)
        decl->records = static_cast<unsigned char>(reads.size());
    // New records go to the room after the binding when they fit and the old ones
    // are elsewhere (both are in use while the links move).
    ZSignalRecord *next = nullptr;
    const bool toRoom = !reads.empty() && hasRoom && reads.size() <= decl->records && !inRoom();
    if (toRoom) {
        next = room();
        for (std::size_t i = 0; i < reads.size(); ++i)
            new (&next[i]) ZSignalRecord();
    } else if (!reads.empty()) {
        next = new ZSignalRecord[reads.size()];
    }
    notify = &notifyBinding;
    // Records of reads made again keep their link, and their place among the
    // sender's connections; the new reads are linked in the order they were made.
    for (unsigned i = 0; i < depCount; ++i) {
        if (!deps[i].sender)
            continue;
        const int at = captured.indexOf(deps[i].sender, deps[i].signal);
        if (at >= 0)
            ZObject::relink(&deps[i], &next[at]);
    }
    for (std::size_t i = 0; i < reads.size(); ++i)
        if (!next[i].sender && reads[i].sender)
            ZObject::link(&next[i], this, reads[i].sender, reads[i].signal);
    for (unsigned i = 0; i < depCount; ++i)
        ZObject::unlink(&deps[i]);
    if (!inRoom())
        delete[] deps;
    deps = next;
    depCount = static_cast<unsigned>(reads.size());
}

// Ends a binding whose last holder let go while it ran (defined with its allocator).
static void endLetGoBinding(Binding *b);

namespace {
// Whether a write can take the short way: a whole property of a class met before
// (`info` was filled for it), given a value of its type, with nobody intercepting it.
// `mo` is then the object's meta-object.
[[gnu::always_inline]] inline bool writesAsKnown(const ZObject *object, const std::string &valueMember,
                                                 const ZVariant &value, bool useInterceptor,
                                                 const PropertyInfo *info, const ZMetaObject *&mo)
{
    if (!object || !info || !valueMember.empty() || value.isUndefined() ||
        (useInterceptor && object->hasExtraFlag(ObjectData::kIntercepted)))
        return false;
    mo = object->metaObject();
    const int tid = info->typeId;
    return info->metaObject == mo && !(info->isEnum && value.holds<ZString>()) &&
           (tid == ZMetaTypeId::Void || tid == ZMetaTypeId::ZVariant || value.typeId() == tid);
}

// A run's warnings, out of its way (they are rare): one naming the binding's property
// between `before` and `after`, and the one of a failed run.
[[gnu::cold, gnu::noinline]] void warnAtProperty(const Binding &b, const char *before, const std::string &after)
{
    zmlWarning(b.target, before + b.propertyName() + after);
}
[[gnu::cold, gnu::noinline]] void warnRunFailed(const DocumentData *dd, const zml::Location &loc,
                                                const std::string &error)
{
    warnAt(std::string(), error.empty() ? locationText(dd, loc) + ": binding failed" : error);
}

// Whether `info` learnt the accessor a write of property `index` calls on `object`
// (the accessor depends on the property and the class of the object's live part).
[[gnu::always_inline]] inline bool learntWriterFor(const ZObject *object, int index, const PropertyInfo &info)
{
    return info.writer && info.writerIndex == index && object->zu_staticMetaObject() == info.liveClass;
}
}  // namespace

void Binding::run(bool fromSignal)
{
    // The declaration's document is the binding's (the one it holds): it is read there,
    // beside what every instance of the declaration shares.
    DocumentData *const dd = decl->doc;
    if (removed || !target || !dd->engine)
        return;
    // The run ends writing its target, which its first line (class, state, filter of
    // listed signals) is read for, and its compiled function soon reads the memo: both
    // are asked for now, so that they come in while the run gets going instead of one
    // after the other when first used.
    __builtin_prefetch(target);
    if (memo)
        __builtin_prefetch(memo.get());
    if (updating) {
        warnAtProperty(*this, "Binding loop detected for property \"", "\"");
        return;
    }
    // Updates run inside the change signals that cause them; a very long chain of
    // bindings is cut off before it could exhaust the stack.
    const int depth = g_runDepth;
    if (depth >= kMaxRunDepth) {
        warnAtProperty(*this, "Binding chain too deep at property \"", "\"");
        return;
    }
    CaptureSet &captured = captureBuffer(depth);
    struct Depth {
        Depth() { ++g_runDepth; }
        ~Depth() { --g_runDepth; }
    } guard;
    updating = true;
    captured.begin(fromSignal, this);
    const BindingDecl &d = *decl;
    Scope s;
    s.engine = dd->engine;
    s.doc = dd;
    s.context = context.get();
    s.scopeObject = scope();
    s.capture = &captured;
    // Most bindings run again only while their object is made (a value they read is
    // set after them) or never: the memo is made for one that a change signal runs
    // twice.
    if (d.compiled && fromSignal) {
        if (!memo && ranAgain)
            memo = std::make_unique<ZZmlRunMemo>();
        ranAgain = true;
        s.memo = memo.get();
    }
    ZVariant value;
    std::string &error = captured.error;
    error.clear();
    bool ok = d.compiled ? runCompiled(s, *d.compiled, &value, &error) : evaluateScript(s, *d.script, &value, &error);
    if (captured.overflowed)
        warnAtProperty(*this, "Binding of property \"",
                       "\" reads more than " + std::to_string(CaptureSet::kMaxReads) +
                           " values; the later ones are not followed");
    if (!removed && target) {
        // Mostly a run reads what the last one read, in the same order: the records
        // stay as they are, which is told here without a call.
        if (!captured.followed(this))
            setDependencies(captured);
        keepReads(captured);
    }
    if (ok && !removed && target) {
        // Most results are written by the accessor learnt for the property, called here
        // as writeProperty would call it; any other write goes the whole way.
        const ZMetaObject *mo = nullptr;
        if (writesAsKnown(target, d.valueMember, value, true, &decl->info, mo) &&
            learntWriterFor(target, property, decl->info))
            decl->info.writer(target, value);
        else
            writeProperty(target, property, d.valueMember, value, WriteSite(dd, d.script->loc), true,
                          &decl->info);
    } else if (!ok) {
        warnRunFailed(dd, d.script->loc, error);
    }
    updating = false;
    if (ending)
        endLetGoBinding(this);
}

bool removeBinding(ZObject *object, int property, const std::string &member)
{
    ObjectData *od = objectData(object);
    if (!od)
        return false;
    for (auto it = od->bindings.begin(); it != od->bindings.end(); ++it) {
        Binding &b = **it;
        if (b.property == property && b.valueMember() == member) {
            b.removed = true;
            b.disconnectAll();
            od->bindings.erase(it);
            return true;
        }
    }
    return false;
}

const Binding *findBinding(const ZObject *object, int property, const std::string &member)
{
    const ObjectData *od = objectData(object);
    if (!od)
        return nullptr;
    for (const auto &b : od->bindings)
        if (b->property == property && b->valueMember() == member && !b->removed)
            return b.get();
    return nullptr;
}

std::string WriteSite::str() const
{
    return text ? *text : locationText(doc, loc);
}

namespace {
void warnAt(const WriteSite &where, const std::string &message)
{
    warnAt(where.str(), message);
}
}  // namespace

namespace {
bool writeAnyProperty(ZObject *object, int index, const std::string &valueMember, const ZVariant &value,
                      const WriteSite &where, bool useInterceptor, PropertyInfo *info);

// Keeps in `info` the table accessor a write of `p` on `object` calls, when it calls
// one, with the class of the object's live part it was found for.
void learnWriter(PropertyInfo &info, const ZObject *object, const ZMetaProperty &p)
{
    if (ZMetaProperty::Writer write = p.writeAccessor(object)) {
        info.writerIndex = p.propertyIndex();
        info.liveClass = object->zu_staticMetaObject();
        info.writer = write;
    }
}
}  // namespace

bool writeProperty(ZObject *object, int index, const std::string &valueMember, const ZVariant &value,
                   const WriteSite &where, bool useInterceptor, PropertyInfo *info)
{
    // Most writes (a binding's result) give a whole property of a class met before a
    // value of its type, with nobody intercepting it: that is done here with nothing
    // to convert, and every other write goes the whole way.
    const ZMetaObject *mo = nullptr;
    if (writesAsKnown(object, valueMember, value, useInterceptor, info, mo)) {
        // The accessor learnt for this property and class, called as the meta-call
        // would call it.
        if (learntWriterFor(object, index, *info)) {
            info->writer(object, value);
            return true;
        }
        const ZMetaProperty p = mo->property(index);
        if (p.isValid()) {
            if (isDynamicIndex(object, index))
                return ZDynamicMetaObject::writeValue(
                    object, index - object->dynamicMetaObject()->propertyOffset(), value);
            if (p.isWritable()) {
                learnWriter(*info, object, p);
                return p.write(object, value);
            }
        }
    }
    return writeAnyProperty(object, index, valueMember, value, where, useInterceptor, info);
}

namespace {
bool writeAnyProperty(ZObject *object, int index, const std::string &valueMember, const ZVariant &value,
                      const WriteSite &where, bool useInterceptor, PropertyInfo *info)
{
    if (!object)
        return false;
    const ZMetaObject *mo = object->metaObject();
    ZMetaProperty p = mo->property(index);
    if (!p.isValid())
        return false;
    if (!valueMember.empty()) {
        ZVariant whole = p.read(object);
        const ZZmlPrivate::ValueTypeRecord *vt = valueType(whole.typeId());
        if (!vt)
            vt = valueType(p.typeId());
        // The last member of that name, searched from the end.
        const ZZmlPrivate::ValueTypeMember *mem = nullptr;
        for (int i = vt ? vt->memberCount - 1 : -1; i >= 0 && !mem; --i)
            if (valueMember == vt->members[i].name)
                mem = &vt->members[i];
        if (!mem || !mem->write) {
            warnAt(where, std::string("Cannot assign to non-existent property \"") + p.name() + "." + valueMember + "\"");
            return false;
        }
        if (!mem->write(whole, value)) {
            warnAt(where, "Unable to assign " + std::string(metaTypeNameOfValue(value)) + " to " + p.name() + "." +
                              valueMember);
            return false;
        }
        return writeProperty(object, index, std::string(), whole, where, useInterceptor, info);
    }
    if (useInterceptor && object->hasExtraFlag(ObjectData::kIntercepted)) {
        if (ObjectData *od = objectData(object); od && od->rare)
            for (const Interceptor &ic : od->rare->interceptors)
                if (ic.property == index && ic.owner) {
                    ic.interceptor->write(value);
                    return true;
                }
    }
    const bool dynamic = isDynamicIndex(object, index);
    if (value.isUndefined()) {
        if (dynamic)
            return ZDynamicMetaObject::writeValue(object, index - object->dynamicMetaObject()->propertyOffset(), value);
        if (p.isResettable())
            return p.reset(object);
        warnAt(where, std::string("Unable to assign [undefined] to \"") + p.name() + "\"");
        return false;
    }
    // The value written: `value` itself, or its conversion to the property's type.
    std::optional<ZVariant> converted;
    const ZVariant *v = &value;
    PropertyInfo local;
    if (!info)
        info = &local;
    if (info->metaObject != mo) {
        info->metaObject = mo;
        info->isEnum = p.isEnumType();
        info->typeId = p.typeId();
    }
    const int tid = info->typeId;
    if (info->isEnum && (value.holds<ZString>())) {
        bool ok = false;
        int e = p.enumerator().keyToValue(value.get<ZString>()->c_str(), &ok);
        if (!ok) {
            warnAt(where, "Unable to assign \"" + zQuotedExcerpt(value.get<ZString>()->toStdString()) + "\" to " + p.typeName() +
                              " property \"" + p.name() + "\"");
            return false;
        }
        v = &converted.emplace(e);
    } else if (tid != ZMetaTypeId::Void && tid != ZMetaTypeId::ZVariant && value.typeId() != tid) {
        bool ok = false;
        ZVariant c = value.convertedTo(tid, &ok);
        if (!ok) {
            std::string shown = value.holds<ZString>() ? "\"" + zQuotedExcerpt(value.toString().toStdString()) + "\""
                                                      : std::string(metaTypeNameOfValue(value));
            warnAt(where, "Unable to assign " + shown + " to " + (p.typeName() ? p.typeName() : "?") + " property \"" +
                              p.name() + "\"");
            return false;
        }
        v = &converted.emplace(std::move(c));
    }
    if (dynamic)
        return ZDynamicMetaObject::writeValue(object, index - object->dynamicMetaObject()->propertyOffset(), *v);
    if (!p.isWritable()) {
        warnAt(where, std::string("Cannot assign to read-only property \"") + p.name() + "\"");
        return false;
    }
    return converted ? p.write(object, std::move(*converted)) : p.write(object, value);
}
}  // namespace

// ---------------------------------------------------------------------------
// Paths: "width", "icon.width", "Verdant.elevation", "T.Overlay.modal"

struct Target {
    ZObject *object = nullptr;
    int index = -1;
    std::string member;
};

// Resolves all but (when `forSignal`) the last segment; errors into *error.
bool resolvePath(ZObject *obj, DocumentData *doc, const std::vector<std::string> &path, Target *out,
                 std::string *error, bool forSignal = false)
{
    ZObject *cur = obj;
    const std::size_t n = path.size();
    const std::size_t end = forSignal ? n - 1 : n;
    for (std::size_t i = 0; i < end; ++i) {
        const std::string &name = path[i];
        const bool last = i + 1 == n;
        if (!last && isCapital(name) && cur->metaObject()->indexOfProperty(name) < 0) {
            if (!doc) {
                *error = name + " is not an attached type here";
                return false;
            }
            ResolvedType t = doc->engine->d()->resolveScriptName(*doc, name);
            if (t.kind == ResolvedType::Namespace && i + 2 < n) {
                ++i;
                t = doc->engine->d()->resolveInImport(*doc, t.importIndex, path[i]);
            }
            if (t.kind == ResolvedType::None || t.kind == ResolvedType::Namespace) {
                *error = path[i] + " is not a type";
                return false;
            }
            if (!t.attachedEntry) {
                *error = t.name + " has no attached properties";
                return false;
            }
            cur = attachedObjectFor(cur, t.attachedEntry, true);
            if (!cur) {
                *error = "the attached " + t.name + " object could not be created";
                return false;
            }
            continue;
        }
        int idx = cur->metaObject()->indexOfProperty(name);
        if (idx < 0) {
            *error = "Cannot assign to non-existent property \"" + joinPath(path) + "\"";
            return false;
        }
        if (last) {
            *out = Target{cur, idx, std::string()};
            return true;
        }
        ZMetaProperty p = cur->metaObject()->property(idx);
        ZVariant v = p.read(cur);
        if (ZObject *g = v.toObject()) {
            cur = g;
            continue;
        }
        if (i + 2 == n && (valueType(v.typeId()) || valueType(p.typeId()))) {
            *out = Target{cur, idx, path[i + 1]};
            return true;
        }
        *error = "Cannot assign to non-existent property \"" + joinPath(path) + "\"";
        return false;
    }
    *out = Target{cur, -1, std::string()};
    return true;
}

// ---------------------------------------------------------------------------
// Instantiation

// The bindings one instantiation makes share a few heap blocks instead of taking one
// each: the first block is sized from the bytes the last instantiation of the same
// declaration used, and a block is freed when the last binding in it ends (a binding
// that outlives the others keeps its block). Each slot starts with its block, so that
// a binding can give its slot back without knowing where it was made. A slot may be
// asked for with room behind what it holds (a binding's dependency records), and with
// the part of it that is read together (what a binding's run touches) laid on as few
// cache lines as its length allows: blocks start on a line, so the same instantiation
// lays its slots out alike and uses the same bytes each time.
class BindingBlocks {
public:
    BindingBlocks() = default;
    ~BindingBlocks()
    {
        if (m_block)
            unref(m_block);
    }
    BindingBlocks(const BindingBlocks &) = delete;
    BindingBlocks &operator=(const BindingBlocks &) = delete;

    std::size_t made() const { return m_made; }
    std::size_t bytesMade() const { return m_bytes; }
    // The number of bindings and the bytes the first block is made for.
    void expect(std::size_t n, std::size_t bytes)
    {
        if (!m_block) {
            m_next = n;
            m_nextBytes = bytes;
        }
    }
    // Slots are aligned for pointers: a binding, its control block and its records
    // need no more.
    static constexpr std::size_t kAlign = alignof(void *);

    // The next allocation's slot has `bytes` more behind what it is asked for, which
    // room() then gives.
    void addRoom(std::size_t bytes) { m_room = roundUp(bytes); }
    // The last `bytes` of the next allocation's slot (its room included) are read
    // together: the slot starts a little later where that saves a cache line.
    void keepTailTogether(std::size_t bytes) { m_tail = bytes; }
    // The room of the last allocation, and its end.
    unsigned char *room() const { return m_lastRoom; }
    unsigned char *roomEnd() const { return m_lastEnd; }

    void *allocate(std::size_t bytes)
    {
        const std::size_t slot = kSlotHeader + roundUp(bytes) + m_room;
        std::size_t pad = m_block ? padding(m_block->used, slot) : 0;
        if (!m_block || m_block->capacity - m_block->used < slot + pad) {
            // The first block holds what the last instantiation made; past it (or with
            // nothing to go by) blocks grow with the number made, so that an
            // instantiation leaves at most about half a block unused.
            std::size_t size = m_nextBytes;
            if (size < slot)
                size = std::clamp<std::size_t>(m_next ? m_next : m_made, 1, 64) * slot;
            m_next = 0;
            m_nextBytes = 0;
            if (m_block) {
                unref(m_block);
                m_split = true;
            }
            void *raw = ::operator new(kHeader + size, std::align_val_t(kLine));
            m_block = new (raw) Block{1, kHeader, kHeader + size};
            pad = padding(m_block->used, slot);
            // A block made for the bytes the last instantiation counted holds its slots
            // padded as they were; one made for this slot alone may have no room to pad.
            if (m_block->capacity - m_block->used < slot + pad) {
                pad = 0;
                m_split = true;
            }
        }
        m_block->used += pad;
        // The bytes counted are those of one block holding every slot from its start (the
        // padding a slot takes depends on where it lands), which the next instantiation's
        // first block is made for: the padding taken, while the slots are laid out so.
        m_bytes += m_split ? padding(kHeader + m_bytes, slot) : pad;
        auto *at = reinterpret_cast<unsigned char *>(m_block) + m_block->used;
        m_block->used += slot;
        m_block->refs.fetch_add(1, std::memory_order_relaxed);
        *reinterpret_cast<Block **>(at) = m_block;
        ++m_made;
        m_bytes += slot;
        m_lastSlot = at + kSlotHeader;
        m_lastRoom = m_room ? at + kSlotHeader + roundUp(bytes) : nullptr;
        m_lastEnd = at + slot;
        m_room = 0;
        m_tail = 0;
        return at + kSlotHeader;
    }
    static void deallocate(void *p)
    {
        unref(*reinterpret_cast<Block **>(static_cast<unsigned char *>(p) - kSlotHeader));
    }
    // Keeps the block of the slot at `p` until one more deallocate.
    static void retain(void *p)
    {
        (*reinterpret_cast<Block **>(static_cast<unsigned char *>(p) - kSlotHeader))
            ->refs.fetch_add(1, std::memory_order_relaxed);
    }
    // The slot the last allocation gave.
    unsigned char *lastSlot() const { return m_lastEnd ? m_lastSlot : nullptr; }

private:
    struct Block {
        std::atomic<unsigned> refs;  // the slots in use, and the instantiation while it makes more
        std::size_t used;            // bytes, the header included
        std::size_t capacity;
    };
    static constexpr std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
    static constexpr std::size_t kLine = 64;
    // The bytes to leave before a slot of `slot` bytes at `used` so that its kept-together
    // tail spans no more cache lines than it must (none when it does already).
    std::size_t padding(std::size_t used, std::size_t slot) const
    {
        if (m_tail == 0 || m_tail > slot)
            return 0;
        const std::size_t start = (used + slot - m_tail) % kLine;
        const std::size_t slack = (kLine - m_tail % kLine) % kLine;
        return start <= slack ? 0 : kLine - start;
    }
    static constexpr std::size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kSlotHeader = sizeof(Block *);
    static_assert(kSlotHeader % kAlign == 0 && kHeader % kAlign == 0);

    static void unref(Block *b)
    {
        if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            b->~Block();
            ::operator delete(static_cast<void *>(b), std::align_val_t(kLine));
        }
    }

    Block *m_block = nullptr;
    std::size_t m_next = 0;
    std::size_t m_nextBytes = 0;
    std::size_t m_made = 0;
    std::size_t m_bytes = 0;
    std::size_t m_room = 0;
    std::size_t m_tail = 0;
    bool m_split = false;  // a slot was not laid out as in one block from its start
    unsigned char *m_lastSlot = nullptr;
    unsigned char *m_lastRoom = nullptr;
    unsigned char *m_lastEnd = nullptr;
};

// The blocks a binding made on this thread now goes to (set by makeBinding).
static thread_local BindingBlocks *currentBindingBlocks = nullptr;
// Where a binding is in its slot: the same for every binding (the slot's header, then
// the control block of the one shared-pointer type, which holds the binding at a fixed
// place), set by makeBinding before any binding can end.
static std::atomic<std::size_t> bindingSlotOffset{0};

// Hands the shared pointer of a binding (its control block and the binding in one
// block) a slot of the instantiation's blocks. It carries no state, so the control
// block keeps no copy of it: allocation takes the blocks made current on this thread
// around it; a slot is given back through its own header, after the instantiation is
// gone. A binding let go of while it runs is not destroyed then: it keeps its slot and
// ends when its run returns, so that a run needs no hold of its own on the binding.
template <class T>
struct BindingAllocator {
    using value_type = T;
    BindingAllocator() = default;
    template <class U>
    BindingAllocator(const BindingAllocator<U> &)
    {
    }
    T *allocate(std::size_t n)
    {
        static_assert(alignof(T) <= BindingBlocks::kAlign);
        if (n != 1)
            return static_cast<T *>(::operator new(n * sizeof(T)));
        return static_cast<T *>(currentBindingBlocks->allocate(sizeof(T)));
    }
    template <class U>
    void destroy(U *p)
    {
        if constexpr (std::is_same_v<U, Binding>) {
            if (p->updating) {
                p->ending = true;
                BindingBlocks::retain(reinterpret_cast<unsigned char *>(p) -
                                       bindingSlotOffset.load(std::memory_order_relaxed));
                return;
            }
        }
        p->~U();
    }
    void deallocate(T *p, std::size_t n)
    {
        if (n != 1)
            ::operator delete(p);
        else
            BindingBlocks::deallocate(p);
    }
    template <class U>
    bool operator==(const BindingAllocator<U> &) const
    {
        return true;
    }
};

// A binding of `target` whose script runs for `scope`, made in a slot of `blocks`,
// with room behind it for the records its declaration's first binding made and,
// after them, the guard of a scope that is not the target.
static std::shared_ptr<Binding> makeBinding(BindingBlocks &blocks, BindingDecl *decl, ZObject *target,
                                            ZObject *scope)
{
    static_assert(sizeof(ZSignalRecord) % alignof(ZPointer<ZObject>) == 0);
    const std::size_t records = decl->records;
    const bool guarded = !(scope && scope == target);
    const std::size_t room = records * sizeof(ZSignalRecord) + (guarded ? sizeof(ZPointer<ZObject>) : 0);
    blocks.addRoom(room);
    // A run reads all of the binding (the notification its records' receiver, the
    // front, and all after its document hold) and its room: the binding ends its
    // control block's allocation, which the room follows.
    blocks.keepTailTogether(sizeof(Binding) + room);
    struct Current {
        explicit Current(BindingBlocks *b) { currentBindingBlocks = b; }
        ~Current() { currentBindingBlocks = nullptr; }
    };
    std::shared_ptr<Binding> b;
    {
        Current current(&blocks);
        b = std::allocate_shared<Binding>(BindingAllocator<Binding>());
    }
    b->decl = decl;
    b->target = target;
    if (guarded)
        b->otherScope = new (blocks.room() + records * sizeof(ZSignalRecord)) ZPointer<ZObject>(scope);
    bindingSlotOffset.store(static_cast<std::size_t>(reinterpret_cast<unsigned char *>(b.get()) - blocks.lastSlot()),
                            std::memory_order_relaxed);
    // The room is the binding's only when it starts right at the binding's end and
    // holds the records within the slot.
    if (records && blocks.room() == reinterpret_cast<unsigned char *>(b->room()) &&
        blocks.room() + records * sizeof(ZSignalRecord) <= blocks.roomEnd())
        b->hasRoom = true;
    return b;
}

static void endLetGoBinding(Binding *b)
{
    unsigned char *slot = reinterpret_cast<unsigned char *>(b) - bindingSlotOffset.load(std::memory_order_relaxed);
    b->~Binding();
    BindingBlocks::deallocate(slot);
}

struct Layer {
    std::shared_ptr<DocumentData> doc;
    const zml::ObjectDef *def = nullptr;
    std::shared_ptr<ZZmlContext> ctx;
};

class Instantiator {
public:
    explicit Instantiator(EngineData &e) : m_e(e) {}
    // Initial properties the root does not declare are skipped without a warning
    // (a view hands every delegate the same set; each declares what it needs).
    bool skipUndeclaredInitial = false;

    ZObject *run(ZZmlComponent *comp, const std::shared_ptr<ZZmlContext> &parentCtx, ZObject *parent,
                 const ZVariantMap &initial)
    {
        if (m_e.creationDepth >= 64) {
            warnAt(comp->m_url, "components created recursively too deep");
            return nullptr;
        }
        struct Depth {
            int &d;
            explicit Depth(int &x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(m_e.creationDepth);

        std::shared_ptr<DocumentData> doc = comp->m_doc;
        const auto *def = comp->m_object ? static_cast<const zml::ObjectDef *>(comp->m_object) : doc->doc->root.get();
        auto ctx = std::make_shared<ZZmlContext>(parentCtx ? parentCtx : comp->m_creationContext);
        Layer outer{doc, def, ctx};
        auto known = doc->declarations.find(def);
        if (known != doc->declarations.end()) {
            m_bindingBlocks.expect(known->second->bindingsMade, known->second->bindingBytes);
            m_pending.reserve(known->second->bindingsMade);
            m_status.reserve(known->second->statusMade);
        }
        ZObject *root = createObject(outer, parent);
        if (!root) {
            return nullptr;
        }
        if (known == doc->declarations.end())
            known = doc->declarations.find(def);
        if (known != doc->declarations.end()) {
            known->second->bindingsMade = m_bindingBlocks.made();
            known->second->bindingBytes = m_bindingBlocks.bytesMade();
            known->second->statusMade = m_status.size();
        }
        ctx->setRootObject(root);
        ensureObjectData(root, m_e.q)->ownedContexts.push_back(ctx);
        for (const auto &entry : initial) {
            const std::string &key = entry.first;
            const ZVariant &value = entry.second;
            int idx = initialIndex(doc->declarations, def, root, key);
            if (idx < 0) {
                if (!skipUndeclaredInitial)
                    warnAt(locationText(doc.get(), def->loc), "Cannot set non-existent property \"" + key + "\"");
                continue;
            }
            removeBinding(root, idx);
            writeProperty(root, idx, std::string(), value, WriteSite(doc.get(), def->loc), false);
            std::erase_if(m_required, [&](const Required &r) { return r.object.data() == root && r.name == key; });
        }
        for (const Required &r : m_required) {
            warnAt(WriteSite(r.doc.get(), r.loc), "Required property " + r.name + " was not initialized");
            m_failed = true;
        }
        if (m_failed) {
            delete root;
            return nullptr;
        }
        // First evaluation: in creation order (docs/ZML.md).
        for (std::size_t i = 0; i < m_pending.size(); ++i)
            if (!m_pending[i]->removed)
                m_pending[i]->run();
        for (auto &[owner, status] : m_status)
            if (owner)
                status->componentComplete();
        for (const Completed &c : m_completed)
            runHandler(c.doc, c.ctx, c.scope.data(), *c.script, nullptr, nullptr);
        return root;
    }

private:
    struct Required {
        ZPointer<ZObject> object;
        std::string name;
        std::shared_ptr<DocumentData> doc;  // where it is declared, for the warning
        zml::Location loc;
    };
    struct Completed {
        std::shared_ptr<DocumentData> doc;
        std::shared_ptr<ZZmlContext> ctx;
        ZPointer<ZObject> scope;
        const zml::Script *script;
    };

    EngineData &m_e;
    BindingBlocks m_bindingBlocks;  // where the bindings made here are kept
    std::vector<std::shared_ptr<Binding>> m_pending;
    std::vector<std::pair<ZPointer<ZObject>, ZZmlParserStatus *>> m_status;
    std::vector<Completed> m_completed;
    std::vector<Required> m_required;
    bool m_failed = false;
    int m_depth = 0;

    void error(const DocumentData *doc, const zml::Location &loc, const std::string &msg)
    {
        warnAt(locationText(doc, loc), msg);
        m_failed = true;
    }

    // The root's property an initial value goes to, looked up by name once for the
    // declaration's meta-object.
    static int initialIndex(const std::unordered_map<const zml::ObjectDef *, std::unique_ptr<Declaration>> &decls,
                            const zml::ObjectDef *def, const ZObject *root, const std::string &key)
    {
        const ZMetaObject *mo = root->metaObject();
        auto found = decls.find(def);
        if (found == decls.end())
            return mo->indexOfProperty(key);
        Declaration &decl = *found->second;
        if (decl.initialFor != mo) {
            decl.initialFor = mo;
            decl.initialIndexes.clear();
        }
        for (const auto &[name, index] : decl.initialIndexes)
            if (name == key)
                return index;
        const int idx = mo->indexOfProperty(key);
        if (decl.initialIndexes.size() < 16)  // a bound for callers that hand ever new names
            decl.initialIndexes.emplace_back(key, idx);
        return idx;
    }

    static void runHandler(const std::shared_ptr<DocumentData> &doc, const std::shared_ptr<ZZmlContext> &ctx,
                           ZObject *scope, const zml::Script &script, const ZMetaMethod *signal, ZVariant **argv)
    {
        if (!doc->engine)
            return;  // the engine is gone
        Scope s;
        s.engine = doc->engine;
        s.doc = doc.get();
        s.context = ctx.get();
        s.scopeObject = scope;
        s.signal = signal;
        s.signalArgs = argv;
        std::string err;
        if (!evaluateScript(s, script, nullptr, &err))
            warnAt(std::string(), err);
    }

    ZObject *createObject(const Layer &outer, ZObject *zparent)
    {
        if (m_depth > 200) {
            error(outer.doc.get(), outer.def->loc, "object tree too deep");
            return nullptr;
        }
        struct Depth {
            int &d;
            explicit Depth(int &x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(m_depth);

        Declaration *decl = declaration(outer);
        if (!decl)
            return nullptr;
        const ResolvedType &t = decl->resolved;
        if (t.kind == ResolvedType::ComponentType)
            return explicitComponent(outer, zparent);
        // The layers, the outermost base first: each keeps its document alive (type
        // caches and declarations do not) and has a context of its own.
        std::vector<Layer> layers;
        layers.reserve(decl->bases.size() + 1);
        for (const Declaration::Base &b : decl->bases) {
            std::shared_ptr<DocumentData> bdoc = b.doc.lock();
            if (!bdoc) {
                error(outer.doc.get(), outer.def->loc, b.name + ": its document is no longer loaded");
                return nullptr;
            }
            layers.push_back(
                Layer{std::move(bdoc), b.def, std::make_shared<ZZmlContext>(b.inlineComponent ? outer.ctx : nullptr)});
        }
        layers.push_back(outer);
        // The document types, nearest first, shared by the instances.
        std::shared_ptr<const DocumentTypeList> docTypes = decl->documentTypes.lock();
        const bool hasDocumentTypes =
            std::any_of(decl->bases.begin(), decl->bases.end(), [](const auto &b) { return !b.inlineComponent; });
        if (!docTypes && hasDocumentTypes) {
            auto list = std::make_shared<DocumentTypeList>();
            for (std::size_t i = decl->bases.size(); i-- > 0;)
                if (!decl->bases[i].inlineComponent)
                    list->push_back(layers[i].doc);
            if (!list->empty()) {
                docTypes = std::move(list);
                decl->documentTypes = docTypes;
            }
        }
        ZObject *obj = nullptr;
        const TypeEntry *native = nullptr;
        switch (t.kind) {
        case ResolvedType::Native: {
            native = t.native;
            if (!native->create || !native->uncreatableReason.empty()) {
                error(outer.doc.get(), outer.def->loc,
                      t.name + " cannot be created: " +
                          (native->uncreatableReason.empty() ? std::string("it cannot be created")
                                                             : native->uncreatableReason));
                return nullptr;
            }
            void *mem = ::operator new(static_cast<std::size_t>(native->objectSize));
            native->create(mem, native->userdata);
            obj = static_cast<ZObject *>(mem);
            break;
        }
        case ResolvedType::ObjectType: obj = new ZObject; break;
        case ResolvedType::Singleton:
            error(outer.doc.get(), outer.def->loc, t.name + " is a singleton and cannot be created");
            return nullptr;
        default:
            error(outer.doc.get(), outer.def->loc, t.name + " cannot be created");
            return nullptr;
        }
        if (zparent)
            obj->setParent(zparent);
        ObjectData *od = ensureObjectData(obj, m_e.q);
        od->doc = outer.doc;
        od->context = outer.ctx;
        od->loc = outer.def->loc;
        od->documentTypes = std::move(docTypes);
        for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
            layers[i].ctx->setRootObject(obj);
            od->ownedContexts.push_back(layers[i].ctx);
        }
        if (native && native->parserStatusCast >= 0) {
            auto *ps = reinterpret_cast<ZZmlParserStatus *>(reinterpret_cast<char *>(obj) + native->parserStatusCast);
            ps->classBegin();
            m_status.emplace_back(obj, ps);
        }
        installShape(obj, layers);
        for (const Layer &l : layers)
            if (!l.def->id.empty())
                l.ctx->setId(l.def->id, obj);
        applyLayers(obj, layers, *decl);
        return obj;
    }

    // What the instances of a declaration share (its type chain), resolved for the
    // first of them. Null, with the error reported, when it does not resolve: then
    // nothing is kept and the next instance tries again.
    Declaration *declaration(const Layer &outer)
    {
        auto found = outer.doc->declarations.find(outer.def);
        if (found != outer.doc->declarations.end())
            return found->second.get();
        auto decl = std::make_unique<Declaration>();
        std::string err;
        ResolvedType t = m_e.resolveType(*outer.doc, outer.def->typeName, &err);
        decl->visibleRevision = t.importVersion;
        if (t.kind == ResolvedType::None) {
            error(outer.doc.get(), outer.def->loc, err);
            return nullptr;
        }
        std::vector<const zml::ObjectDef *> seen{outer.def};
        std::shared_ptr<DocumentData> front = outer.doc;
        while (t.kind == ResolvedType::Document || t.kind == ResolvedType::Inline) {
            const zml::ObjectDef *bdef = t.kind == ResolvedType::Inline ? t.def : t.doc->doc->root.get();
            if (std::find(seen.begin(), seen.end(), bdef) != seen.end() || seen.size() > 32) {
                error(outer.doc.get(), outer.def->loc, t.name + " is instantiated recursively");
                return nullptr;
            }
            seen.push_back(bdef);
            std::shared_ptr<DocumentData> bdoc = t.kind == ResolvedType::Inline ? front : m_e.own(t.doc.get());
            if (!bdoc) {
                error(outer.doc.get(), outer.def->loc, t.name + ": its document is no longer loaded");
                return nullptr;
            }
            decl->bases.insert(decl->bases.begin(),
                               Declaration::Base{bdoc, bdef, t.kind == ResolvedType::Inline, t.name});
            front = bdoc;
            t = m_e.resolveType(*bdoc, bdef->typeName, &err);
            if (t.kind == ResolvedType::None) {
                error(bdoc.get(), bdef->loc, err);
                return nullptr;
            }
            if (t.kind == ResolvedType::ComponentType) {
                error(bdoc.get(), bdef->loc, "a document cannot derive from Component");
                return nullptr;
            }
        }
        t.doc.reset();
        decl->resolved = std::move(t);
        Declaration *raw = decl.get();
        outer.doc->declarations[outer.def] = std::move(decl);
        return raw;
    }

    ZObject *explicitComponent(const Layer &outer, ZObject *zparent)
    {
        const zml::ObjectDef *inner = nullptr;
        int count = 0;
        for (const zml::Member &m : outer.def->members) {
            if (m.kind == zml::MemberKind::Child) {
                inner = m.object.get();
                ++count;
            } else if (m.kind != zml::MemberKind::Id) {
                error(outer.doc.get(), m.loc, "a Component takes only an id and one object");
                return nullptr;
            }
        }
        if (count != 1) {
            error(outer.doc.get(), outer.def->loc, "a Component must contain exactly one object");
            return nullptr;
        }
        ZZmlComponent *c = m_e.makeComponent(outer.doc, inner, outer.ctx, zparent);
        if (!outer.def->id.empty())
            outer.ctx->setId(outer.def->id, c);
        return c;
    }

    static std::string declaredTypeName(const DocumentData &doc, const zml::Member &m)
    {
        const std::string &t = m.typeName;
        static const char *const builtins[] = {"bool", "int", "real", "double", "string", "url", "color", "font",
                                               "var", "variant", "list", "date", "point", "size", "rect"};
        for (const char *b : builtins)
            if (t == b) {
                if (t == "date" || t == "point" || t == "size" || t == "rect")
                    return "var";
                return t;
            }
        if (t == "Component")
            return "ZZmlComponent*";
        (void)doc;
        return "ZObject*";
    }

    void installShape(ZObject *obj, const std::vector<Layer> &layers)
    {
        bool any = false;
        for (const Layer &l : layers)
            for (const zml::Member &m : l.def->members)
                if (m.kind == zml::MemberKind::Property)
                    any = true;
        if (!any)
            return;
        const Layer &outer = layers.back();
        auto key = std::make_pair(static_cast<const void *>(obj->metaObject()), outer.def);
        auto it = outer.doc->shapes.find(key);
        if (it == outer.doc->shapes.end()) {
            std::vector<ZDynamicMetaObject::Property> props;
            std::string defaultName;
            std::unordered_set<std::string> names;
            for (const Layer &l : layers)
                for (const zml::Member &m : l.def->members) {
                    if (m.kind != zml::MemberKind::Property)
                        continue;
                    if (!names.insert(m.path[0]).second) {
                        error(l.doc.get(), m.loc, "Duplicate property name \"" + m.path[0] + "\"");
                        continue;
                    }
                    ZDynamicMetaObject::Property p;
                    p.name = m.path[0];
                    p.typeName = declaredTypeName(*l.doc, m);
                    p.typeId = ZMetaType::fromName(p.typeName);
                    if (p.typeName == "ZZmlComponent*")
                        p.typeId = componentTypeId();
                    if (p.typeId == ZMetaTypeId::Void)
                        p.typeId = ZMetaTypeId::ZVariant;
                    p.readOnly = m.isReadonly;
                    p.required = m.isRequired;
                    props.push_back(std::move(p));
                    if (m.isDefault)
                        defaultName = m.path[0];
                }
            std::string cls = std::string(obj->metaObject()->className()) + "_" +
                              (outer.def->typeName.empty() ? std::string("zml") : outer.def->typeName);
            for (char &c : cls)
                if (c == '.')
                    c = '_';
            auto dyn = std::make_unique<ZDynamicMetaObject>(obj->metaObject(), cls, std::move(props));
            if (!defaultName.empty())
                outer.doc->shapeDefaults[dyn.get()] = defaultName;
            it = outer.doc->shapes.emplace(key, std::move(dyn)).first;
        }
        it->second->install(obj);
    }

    // Which members the layers apply, the paths they set and the default property's
    // objects: the same for every instance of a declaration.
    static void collectMembers(const std::vector<Layer> &layers, Declaration &decl)
    {
        struct Entry {
            std::size_t layer;
            const zml::Member *member;
            bool dead = false;
        };
        std::vector<Entry> entries;
        std::map<std::string, std::size_t, std::less<>> byKey;
        for (std::size_t li = 0; li < layers.size(); ++li) {
            for (const zml::Member &m : layers[li].def->members) {
                switch (m.kind) {
                case zml::MemberKind::Id:
                case zml::MemberKind::Component:
                    break;
                case zml::MemberKind::Child:
                    decl.children.emplace_back(li, m.object.get());
                    break;
                case zml::MemberKind::Property:
                    if (m.valueKind == zml::ValueKind::None)
                        break;
                    [[fallthrough]];
                case zml::MemberKind::Assignment: {
                    std::string key = joinPath(m.path);
                    auto found = byKey.find(key);
                    if (found != byKey.end())
                        entries[found->second].dead = true;
                    byKey[key] = entries.size();
                    entries.push_back({li, &m});
                    break;
                }
                case zml::MemberKind::Handler:
                case zml::MemberKind::ValueSource:
                    entries.push_back({li, &m});
                    break;
                }
            }
        }
        for (const Entry &e : entries)
            if (!e.dead) {
                MemberSite site;
                site.layer = e.layer;
                site.member = e.member;
                decl.members.push_back(site);
            }
        for (auto &key : byKey)
            decl.assigned.insert(key.first);
        decl.membersReady = true;
    }

    // What applying a member to objects of `obj`'s meta-object needs: whether the
    // import hides it, whether the object keeps it as a custom assignment, and the
    // property it writes when that is one of the object's own or of one of its
    // attached objects (other paths are resolved for each instance).
    void resolveSite(ZObject *obj, const Layer &l, bool outerLayer, int visibleRevision, MemberSite &site)
    {
        const zml::Member &m = *site.member;
        const ZMetaObject *mo = obj->metaObject();
        site.metaObject = mo;
        site.hidden = visibleRevision >= 0 && outerLayer && hiddenByRevision(obj, m, visibleRevision);
        site.custom = m.kind == zml::MemberKind::Assignment && m.valueKind == zml::ValueKind::Script &&
                      takesCustom(obj, m);
        site.index = -1;
        site.attached = nullptr;
        site.attachedMeta = nullptr;
        site.group = -1;
        site.groupMeta = nullptr;
        site.valueMember = false;
        site.info = PropertyInfo();
        if (site.hidden || site.custom || m.kind == zml::MemberKind::Handler || m.path.empty())
            return;
        if (m.path.size() == 1) {
            site.index = mo->indexOfProperty(m.path[0]);
            return;
        }
        if (m.path.size() != 2)
            return;
        if (const int first = mo->indexOfProperty(m.path[0]); first >= 0) {
            // A group object (read for each instance) or a value type's member.
            ZMetaProperty p = mo->property(first);
            const ZVariant v = p.read(obj);
            if (ZObject *g = v.toObject()) {
                const int idx = g->metaObject()->indexOfProperty(m.path[1]);
                if (idx >= 0) {
                    site.group = first;
                    site.groupMeta = g->metaObject();
                    site.index = idx;
                }
            } else if (valueType(p.typeId())) {
                site.index = first;
                site.valueMember = true;
            }
            return;
        }
        if (!isCapital(m.path[0]) || !l.doc)
            return;
        ResolvedType t = m_e.resolveScriptName(*l.doc, m.path[0]);
        if (t.kind == ResolvedType::None || t.kind == ResolvedType::Namespace || !t.attachedEntry)
            return;
        if (ZObject *a = attachedObjectFor(obj, t.attachedEntry, true)) {
            const int idx = a->metaObject()->indexOfProperty(m.path[1]);
            if (idx >= 0) {
                site.attached = t.attachedEntry;
                site.attachedMeta = a->metaObject();
                site.index = idx;
            }
        }
    }

    void applyLayers(ZObject *obj, const std::vector<Layer> &layers, Declaration &decl)
    {
        if (!decl.membersReady)
            collectMembers(layers, decl);
        // Room for the bindings the last instance of the declaration ended with.
        ObjectData *od = objectData(obj);
        if (od && decl.bindingsKept > od->bindings.capacity())
            od->bindings.reserve(decl.bindingsKept);
        for (MemberSite &site : decl.members) {
            const Layer &l = layers[site.layer];
            if (site.metaObject != obj->metaObject())
                resolveSite(obj, l, &l == &layers.back(), decl.visibleRevision, site);
            if (site.hidden) {
                error(l.doc.get(), site.member->loc,
                      "Cannot assign to non-existent property \"" + joinPath(site.member->path) + "\"");
                continue;
            }
            applyMember(obj, l, *site.member, &site);
        }
        if ((od = objectData(obj)))
            decl.bindingsKept = od->bindings.size();
        if (!decl.children.empty()) {
            std::vector<std::pair<const Layer *, const zml::ObjectDef *>> children;
            children.reserve(decl.children.size());
            for (const auto &[layer, def] : decl.children)
                children.emplace_back(&layers[layer], def);
            assignDefault(obj, children, decl);
        }
        // Required properties that no layer sets: the creator must supply them.
        const ZMetaObject *mo = obj->metaObject();
        if (decl.requiredFor != mo) {
            decl.required.clear();
            for (int i = 0; i < mo->propertyCount(); ++i) {
                ZMetaProperty p = mo->property(i);
                if (p.isRequired() && !decl.assigned.count(std::string_view(p.name())))
                    decl.required.push_back(i);
            }
            decl.requiredFor = mo;
        }
        for (int i : decl.required)
            m_required.push_back({obj, mo->property(i).name(), layers.back().doc, layers.back().def->loc});
    }

    // A member of a higher revision than the import the type came through.
    static bool hiddenByRevision(ZObject *obj, const zml::Member &m, int visible)
    {
        if (m.kind == zml::MemberKind::Property || m.path.empty())
            return false;
        const ZMetaObject *mo = obj->metaObject();
        int idx = mo->indexOfProperty(m.path[0]);
        if (idx >= 0) {
            if (isDynamicIndex(obj, idx))
                return false;
            return mo->property(idx).revision() > visible;
        }
        if (m.kind == zml::MemberKind::Handler && m.path.size() == 1 && m.path[0].size() > 2) {
            std::string sig = m.path[0].substr(2);
            sig[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sig[0])));
            int s = mo->indexOfSignal(sig);
            return s >= 0 && mo->method(s).revision() > visible;
        }
        return false;
    }

    // An assignment a type with custom assignments keeps for itself: its first name
    // is no property of the object (nor an attached type).
    static bool takesCustom(ZObject *obj, const zml::Member &m)
    {
        const char *v = obj->metaObject()->classInfoValue("ZML.CustomAssignments");
        if (!v || std::strcmp(v, "true") != 0)
            return false;
        return obj->metaObject()->indexOfProperty(m.path[0]) < 0 && !(m.path.size() > 1 && isCapital(m.path[0]));
    }

public:
    static bool isLiteral(const zml::Script &s)
    {
        if (!s.expr)
            return false;
        const zml::Expr &e = *s.expr;
        switch (e.kind) {
        case zml::ExprKind::Number:
        case zml::ExprKind::String:
        case zml::ExprKind::True:
        case zml::ExprKind::False:
        case zml::ExprKind::Null:
            return true;
        case zml::ExprKind::Unary:
            return e.op == zml::Op::Neg && e.args[0]->kind == zml::ExprKind::Number;
        default:
            return false;
        }
    }

private:
    static ZVariant literalValue(const zml::Expr &e)
    {
        switch (e.kind) {
        case zml::ExprKind::Number: return e.number;
        case zml::ExprKind::String: return ZString(e.text);
        case zml::ExprKind::True: return true;
        case zml::ExprKind::False: return false;
        case zml::ExprKind::Null: return ZVariant::null();
        case zml::ExprKind::Unary: return -e.args[0]->number;
        default: return ZVariant();
        }
    }

    ZObject *createValueObject(const Layer &l, const zml::ObjectDef *def, ZObject *owner, const ZMetaProperty *prop)
    {
        bool wantsComponent = false;
        if (prop && prop->isValid()) {
            const char *tn = prop->typeName();
            wantsComponent = (tn && std::strcmp(tn, "ZZmlComponent*") == 0) || prop->typeId() == componentTypeId();
        }
        if (wantsComponent) {
            std::string err;
            ResolvedType t = m_e.resolveType(*l.doc, def->typeName, &err);
            if (t.kind != ResolvedType::ComponentType)
                return m_e.makeComponent(l.doc, def, l.ctx, owner);
        }
        return createObject(Layer{l.doc, def, l.ctx}, owner);
    }

    // The target of a member: from its site when that resolved it for the object's
    // meta-object, else by its path.
    bool memberTarget(ZObject *obj, DocumentData *doc, const zml::Member &m, const MemberSite *site, Target *tgt,
                      std::string *err)
    {
        if (site && site->index >= 0) {
            if (site->group >= 0) {
                ZObject *g = obj->metaObject()->property(site->group).read(obj).toObject();
                if (g && g->metaObject() == site->groupMeta) {
                    tgt->object = g;
                    tgt->index = site->index;
                    return true;
                }
                return resolvePath(obj, doc, m.path, tgt, err);
            }
            if (!site->attached) {
                tgt->object = obj;
                tgt->index = site->index;
                if (site->valueMember)
                    tgt->member = m.path[1];
                return true;
            }
            ZObject *a = attachedObjectFor(obj, site->attached, true);
            if (a && a->metaObject() == site->attachedMeta) {
                tgt->object = a;
                tgt->index = site->index;
                return true;
            }
        }
        return resolvePath(obj, doc, m.path, tgt, err);
    }

    // What writes through a site need to know of its property, found once for the
    // target's meta-object (null when the site does not name the property).
    static const PropertyInfo *siteInfo(MemberSite *site, const ZObject *target, const ZMetaProperty &prop)
    {
        if (!site || site->index < 0)
            return nullptr;
        if (site->info.metaObject != target->metaObject()) {
            site->info.metaObject = target->metaObject();
            site->info.isEnum = prop.isEnumType();
            site->info.typeId = prop.typeId();
        }
        return &site->info;
    }

    void applyMember(ZObject *obj, const Layer &l, const zml::Member &m, MemberSite *site)
    {
        DocumentData *doc = l.doc.get();
        const WriteSite where(doc, m.loc);
        if (m.kind == zml::MemberKind::Handler) {
            applyHandler(obj, l, m);
            return;
        }
        if (site ? site->custom
                 : m.kind == zml::MemberKind::Assignment && m.valueKind == zml::ValueKind::Script && takesCustom(obj, m)) {
            ZZmlScriptValue v;
            v.m_path = joinPath(m.path);
            v.m_script = m.script.get();
            v.m_doc = l.doc;
            v.m_context = l.ctx;
            v.m_scope = obj;
            ensureObjectData(obj, m_e.q)->ensureRare().customAssignments.push_back(std::move(v));
            return;
        }
        Target tgt;
        std::string err;
        if (!memberTarget(obj, doc, m, site, &tgt, &err)) {
            error(doc, m.loc, err);
            return;
        }
        if (m.kind == zml::MemberKind::ValueSource) {
            applyValueSource(obj, l, m, tgt);
            return;
        }
        ZMetaProperty prop = tgt.object->metaObject()->property(tgt.index);
        if (m.kind != zml::MemberKind::Property && !prop.isWritable() && !isDynamicIndex(tgt.object, tgt.index) &&
            tgt.member.empty()) {
            error(doc, m.loc, std::string("Cannot assign to read-only property \"") + prop.name() + "\"");
            return;
        }
        if (m.kind != zml::MemberKind::Property && isDynamicIndex(tgt.object, tgt.index) && !prop.isWritable() &&
            tgt.member.empty()) {
            // A readonly declared property gets its value only from its declaration.
            error(doc, m.loc, std::string("Cannot assign to read-only property \"") + prop.name() + "\"");
            return;
        }
        switch (m.valueKind) {
        case zml::ValueKind::None: return;
        case zml::ValueKind::Script: {
            const zml::Script &s = *m.script;
            auto compiled = doc->compiled.find(s.functionIndex);
            if (compiled == doc->compiled.end() && isLiteral(s)) {
                removeBinding(tgt.object, tgt.index, tgt.member);
                writeProperty(tgt.object, tgt.index, tgt.member, literalValue(*s.expr), WriteSite(doc, s.loc), true,
                              site && site->index >= 0 ? &site->info : nullptr);
                return;
            }
            auto b = makeBinding(m_bindingBlocks,
                                 bindingDecl(*l.doc, &s, compiled != doc->compiled.end() ? compiled->second : nullptr,
                                             tgt.member),
                                 tgt.object, obj);
            b->property = tgt.index;
            b->doc = l.doc;
            b->context = l.ctx;
            removeBinding(tgt.object, tgt.index, tgt.member);
            ensureObjectData(tgt.object, m_e.q)->bindings.push_back(b);
            m_pending.push_back(b);
            return;
        }
        case zml::ValueKind::Object: {
            ZObject *child = createValueObject(l, m.object.get(), obj, &prop);
            if (!child)
                return;
            removeBinding(tgt.object, tgt.index, tgt.member);
            // One object given to a list property is a list of one.
            const PropertyInfo *info = siteInfo(site, tgt.object, prop);
            if ((info ? info->typeId : prop.typeId()) == ZMetaTypeId::ZVariantList && tgt.member.empty())
                writeProperty(tgt.object, tgt.index, tgt.member, ZVariantList{ZVariant(child)}, where);
            else
                writeProperty(tgt.object, tgt.index, tgt.member, ZVariant(child), where);
            return;
        }
        case zml::ValueKind::ObjectList: {
            ZVariantList list;
            for (const auto &def : m.objects)
                if (ZObject *child = createValueObject(l, def.get(), obj, nullptr))
                    list.push_back(ZVariant(child));
            removeBinding(tgt.object, tgt.index, tgt.member);
            writeProperty(tgt.object, tgt.index, tgt.member, list, where);
            return;
        }
        }
    }

    void applyValueSource(ZObject *obj, const Layer &l, const zml::Member &m, const Target &tgt)
    {
        if (!tgt.member.empty()) {
            error(l.doc.get(), m.loc, m.object->typeName + " on a group member is not supported");
            return;
        }
        ZObject *child = createObject(Layer{l.doc, m.object.get(), l.ctx}, obj);
        if (!child)
            return;
        const TypeEntry *entry = nullptr;
        for (const ZMetaObject *mo = child->metaObject(); mo && !entry; mo = mo->superClass())
            entry = typeForMetaObject(mo);
        ZZmlProperty target(tgt.object, tgt.index);
        if (entry && entry->valueInterceptorCast >= 0) {
            auto *ic = reinterpret_cast<ZZmlPropertyValueInterceptor *>(reinterpret_cast<char *>(child) +
                                                                         entry->valueInterceptorCast);
            ic->setTarget(target);
            ensureObjectData(tgt.object, m_e.q)->ensureRare().interceptors.push_back({tgt.index, ic, child});
            tgt.object->setExtraFlag(ObjectData::kIntercepted);
        } else if (entry && entry->valueSourceCast >= 0) {
            auto *vs = reinterpret_cast<ZZmlPropertyValueSource *>(reinterpret_cast<char *>(child) + entry->valueSourceCast);
            vs->setTarget(target);
        } else {
            error(l.doc.get(), m.loc, m.object->typeName + " is not a property value source or interceptor");
        }
    }

    void applyHandler(ZObject *obj, const Layer &l, const zml::Member &m)
    {
        DocumentData *doc = l.doc.get();
        const std::string &last = m.path.back();
        std::string signal = last.substr(2);
        signal[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(signal[0])));
        if (m.path.size() == 2 && m.path[0] == "Component") {
            if (signal == "completed") {
                m_completed.push_back({l.doc, l.ctx, obj, m.script.get()});
                return;
            }
            if (signal == "destruction") {
                auto docKeep = l.doc;
                auto ctx = l.ctx;
                const zml::Script *script = m.script.get();
                ZObject::connect(obj, ZObject::DestroyedSignal, nullptr, [docKeep, ctx, obj, script](ZVariant **) {
                    runHandler(docKeep, ctx, obj, *script, nullptr, nullptr);
                });
                return;
            }
            error(doc, m.loc, "Component has no signal \"" + signal + "\"");
            return;
        }
        Target tgt;
        std::string err;
        if (!resolvePath(obj, doc, m.path, &tgt, &err, true)) {
            error(doc, m.loc, err);
            return;
        }
        ZObject *sender = tgt.object;
        const ZMetaObject *mo = sender->metaObject();
        int sig = mo->indexOfSignal(signal);
        if (sig < 0) {
            error(doc, m.loc, "Cannot assign to non-existent signal handler \"" + last + "\"");
            return;
        }
        ZMetaMethod method = mo->method(sig);
        auto docKeep = l.doc;
        auto ctx = l.ctx;
        const zml::Script *script = m.script.get();
        ZPointer<ZObject> scope(obj);
        ZObject::connect(sender, sig, obj, [docKeep, ctx, scope, script, method](ZVariant **argv) {
            if (ZObject *s = scope.data())
                runHandler(docKeep, ctx, s, *script, &method, argv);
        });
    }

    std::string defaultPropertyName(ZObject *obj, const std::vector<std::shared_ptr<DocumentData>> &docs)
    {
        if (const ZDynamicMetaObject *dyn = obj->dynamicMetaObject())
            for (const auto &d : docs) {
                auto it = d->shapeDefaults.find(dyn);
                if (it != d->shapeDefaults.end())
                    return it->second;
            }
        const char *v = obj->metaObject()->classInfoValue("DefaultProperty");
        return v ? v : std::string();
    }

    void assignDefault(ZObject *obj, const std::vector<std::pair<const Layer *, const zml::ObjectDef *>> &children,
                       Declaration &decl)
    {
        // Which property the children go to: found once for the declaration's meta-object.
        const ZMetaObject *mo = obj->metaObject();
        if (decl.defaultFor != mo) {
            std::vector<std::shared_ptr<DocumentData>> docs;
            for (const auto &c : children)
                docs.push_back(c.first->doc);
            decl.defaultName = defaultPropertyName(obj, docs);
            decl.defaultIndex = decl.defaultName.empty() ? -1 : mo->indexOfProperty(decl.defaultName);
            decl.defaultType = decl.defaultIndex >= 0 ? mo->property(decl.defaultIndex).typeId() : 0;
            decl.defaultFor = mo;
        }
        const std::string &name = decl.defaultName;
        const Layer &first = *children.front().first;
        const int idx = decl.defaultIndex;
        if (idx < 0) {
            error(first.doc.get(), children.front().second->loc,
                  std::string("Cannot assign object to non-existent default property of ") + obj->metaObject()->className());
            return;
        }
        ZMetaProperty prop = obj->metaObject()->property(idx);
        ZVariantList created;
        for (const auto &[layer, def] : children)
            if (ZObject *child = createValueObject(*layer, def, obj, &prop))
                created.push_back(ZVariant(child));
        const WriteSite where(first.doc.get(), children.front().second->loc);
        const bool isList = decl.defaultType == ZMetaTypeId::ZVariantList ||
                            (decl.defaultType == ZMetaTypeId::ZVariant && created.size() > 1);
        if (isList) {
            ZVariantList list = prop.read(obj).toList();
            list.insert(list.end(), created.begin(), created.end());
            writeProperty(obj, idx, std::string(), list, where);
        } else if (created.size() == 1) {
            writeProperty(obj, idx, std::string(), created.front(), where);
        } else if (created.size() > 1) {
            error(first.doc.get(), children.front().second->loc,
                  "Cannot assign multiple objects to the default property \"" + name + "\"");
        }
    }
};

ZZmlComponent *EngineData::makeComponent(const std::shared_ptr<DocumentData> &doc, const zml::ObjectDef *def,
                                         const std::shared_ptr<ZZmlContext> &ctx, ZObject *parent)
{
    auto *c = new ZZmlComponent(q, parent);
    c->m_doc = doc;
    c->m_object = def;
    c->m_creationContext = ctx;
    c->m_status = ZZmlComponent::Ready;
    c->m_url = doc->url;
    ObjectData *od = ensureObjectData(c, q);
    od->doc = doc;
    od->context = ctx;
    od->loc = def->loc;
    return c;
}

}  // namespace ZZmlInternal

using namespace ZZmlInternal;

// ---------------------------------------------------------------------------
// ZZmlComponent

const ZMetaObject ZZmlComponent::staticMetaObject = {"ZZmlComponent", &ZObject::staticMetaObject, nullptr, 0, nullptr, 0,
                                                     nullptr, 0, nullptr, 0, nullptr};
void ZZmlComponent::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}
Z_OBJECT_IMPL(ZZmlComponent, ZObject)

ZZmlComponent::ZZmlComponent(ZZmlEngine *engine, ZObject *parent) : ZObject(parent), m_engine(engine) {}

ZZmlComponent::~ZZmlComponent() = default;

bool ZZmlComponent::isBound() const
{
    return m_doc && m_doc->bound;
}

ZObject *ZZmlComponent::create(ZObject *parent, const ZVariantMap &initialProperties)
{
    return createWithContext(nullptr, parent, initialProperties);
}

ZObject *ZZmlComponent::createWithContext(const std::shared_ptr<ZZmlContext> &context, ZObject *parent,
                                          const ZVariantMap &initialProperties, CreationFlags flags)
{
    if (m_status != Ready || !m_doc || !m_engine) {
        zmlWarning(nullptr, m_url + ": cannot create an object from a component that is not ready" +
                                (m_error.empty() ? std::string() : ": " + m_error));
        return nullptr;
    }
    Instantiator in(*m_engine->d());
    in.skipUndeclaredInitial = (flags & SkipUndeclaredInitialProperties) != 0;
    return in.run(this, context, parent, initialProperties);
}

// ---------------------------------------------------------------------------
// Outside access

namespace {
// Where an object was declared (an attached object: its carrier), for the warnings of
// a write to it: made text only when one is written, as zmlDeclarationLocation gives it.
WriteSite declarationSite(const ZObject *object)
{
    static const std::string nowhere;
    for (; object; object = object->attachee())
        if (const ObjectData *od = objectData(object); od && od->doc)
            return WriteSite(od->doc.get(), od->loc);
    return WriteSite(nowhere);
}

std::vector<std::string> splitPath(std::string_view name)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto p = name.find('.', start);
        out.emplace_back(name.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos)
            break;
        start = p + 1;
    }
    return out;
}
}  // namespace

bool zmlSetProperty(ZObject *object, std::string_view name, const ZVariant &value)
{
    if (!object || name.empty())
        return false;
    ObjectData *od = objectData(object);
    Target tgt;
    std::string err;
    if (!resolvePath(object, od ? od->doc.get() : nullptr, splitPath(name), &tgt, &err)) {
        zmlWarning(object, err);
        return false;
    }
    ZMetaProperty p = tgt.object->metaObject()->property(tgt.index);
    if (!p.isWritable() && tgt.member.empty()) {
        zmlWarning(object, std::string("Cannot assign to read-only property \"") + p.name() + "\"");
        return false;
    }
    removeBinding(tgt.object, tgt.index, tgt.member);
    return writeProperty(tgt.object, tgt.index, tgt.member, value, declarationSite(object));
}

ZVariant zmlProperty(ZObject *object, std::string_view name)
{
    if (!object || name.empty())
        return ZVariant();
    if (name.find('.') == std::string_view::npos) {
        // One property of the object itself: what the path walk below gives for a
        // single name, without splitting it.
        const int idx = object->metaObject()->indexOfProperty(name);
        return idx < 0 ? ZVariant() : object->metaObject()->property(idx).read(object);
    }
    ObjectData *od = objectData(object);
    std::vector<std::string> path = splitPath(name);
    Target tgt;
    std::string err;
    if (!resolvePath(object, od ? od->doc.get() : nullptr, path, &tgt, &err))
        return ZVariant();
    ZVariant v = tgt.object->metaObject()->property(tgt.index).read(tgt.object);
    if (tgt.member.empty())
        return v;
    return valueTypeMember(v, tgt.member);
}

bool zmlHasBinding(ZObject *object, std::string_view name)
{
    if (!object)
        return false;
    if (!name.empty() && name.find('.') == std::string_view::npos) {
        const int idx = object->metaObject()->indexOfProperty(name);
        return idx >= 0 && findBinding(object, idx) != nullptr;
    }
    ObjectData *od = objectData(object);
    Target tgt;
    std::string err;
    if (!resolvePath(object, od ? od->doc.get() : nullptr, splitPath(name), &tgt, &err))
        return false;
    return findBinding(tgt.object, tgt.index, tgt.member) != nullptr;
}

std::shared_ptr<ZZmlContext> zmlContextOf(const ZObject *object)
{
    const ObjectData *od = objectData(object);
    return od ? od->context : nullptr;
}

std::string zmlDeclarationLocation(const ZObject *object)
{
    const ObjectData *od = objectData(object);
    if (od && od->doc)
        return locationText(od->doc.get(), od->loc);
    if (object && object->attachee())
        return zmlDeclarationLocation(object->attachee());
    return std::string();
}

namespace {
// The data of the object that gives its declaration, as zmlDeclarationLocation finds it.
const ObjectData *declaringData(const ZObject *object)
{
    for (; object; object = object->attachee())
        if (const ObjectData *od = objectData(object); od && od->doc)
            return od;
    return nullptr;
}
}  // namespace

ZZmlDeclaration zmlDeclarationOf(const ZObject *object)
{
    ZZmlDeclaration d;
    if (const ObjectData *od = declaringData(object)) {
        d.document = od->doc->serial;
        d.line = od->loc.line;
        d.column = od->loc.column;
    }
    return d;
}

bool zmlDeclaredAt(const ZObject *object, const ZZmlDeclaration &d)
{
    const ObjectData *od = declaringData(object);
    return od && d.document && od->doc->serial == d.document && od->loc.line == d.line &&
           od->loc.column == d.column;
}

ZObject *zmlAttachedObject(ZObject *carrier, const std::string &typeName, bool create)
{
    ObjectData *od = objectData(carrier);
    if (!od || !od->doc)
        return nullptr;
    std::string err;
    ResolvedType t = od->doc->engine->d()->resolveType(*od->doc, typeName, &err);
    return attachedObjectFor(carrier, t.attachedEntry, create);
}

// ---------------------------------------------------------------------------
// ZZmlProperty

ZZmlProperty::ZZmlProperty(ZObject *object, std::string_view name)
    : m_object(object), m_index(object ? object->metaObject()->indexOfProperty(name) : -1)
{
}

std::string ZZmlProperty::name() const
{
    ZMetaProperty p = metaProperty();
    return p.name() ? p.name() : "";
}

ZMetaProperty ZZmlProperty::metaProperty() const
{
    ZObject *o = m_object.data();
    return o && m_index >= 0 ? o->metaObject()->property(m_index) : ZMetaProperty();
}

ZVariant ZZmlProperty::read() const
{
    ZObject *o = m_object.data();
    return o ? metaProperty().read(o) : ZVariant();
}

bool ZZmlProperty::write(const ZVariant &value) const
{
    ZObject *o = m_object.data();
    return o && m_index >= 0 && writeProperty(o, m_index, std::string(), value, declarationSite(o), false);
}

// ---------------------------------------------------------------------------
// Script values, custom assignments, taken bindings

bool ZZmlScriptValue::isLiteral() const
{
    return m_script && Instantiator::isLiteral(*static_cast<const zml::Script *>(m_script));
}

ZVariant ZZmlScriptValue::evaluate(std::string *error) const
{
    if (!m_script || !m_doc || !m_doc->engine) {
        if (error)
            *error = "the script cannot run";
        return ZVariant();
    }
    Scope s;
    s.engine = m_doc->engine;
    s.doc = m_doc.get();
    s.context = m_context.get();
    s.scopeObject = m_scope.data();
    ZVariant v;
    std::string err;
    if (!evaluateScript(s, *static_cast<const zml::Script *>(m_script), &v, &err)) {
        if (error)
            *error = err;
        return ZVariant();
    }
    if (error)
        error->clear();
    return v;
}

bool ZZmlScriptValue::bindTo(ZObject *target, int property) const
{
    if (!m_script || !m_doc || !m_doc->engine || !target || property < 0 ||
        property >= target->metaObject()->propertyCount())
        return false;
    BindingBlocks blocks;
    auto b = makeBinding(blocks, bindingDecl(*m_doc, static_cast<const zml::Script *>(m_script), nullptr, std::string()),
                         target, m_scope.data());
    b->property = property;
    b->doc = m_doc;
    b->context = m_context;
    removeBinding(target, property);
    ensureObjectData(target, m_doc->engine)->bindings.push_back(b);
    b->update();
    return true;
}

std::string ZZmlScriptValue::location() const
{
    return m_script ? locationText(m_doc.get(), static_cast<const zml::Script *>(m_script)->loc) : std::string();
}

std::vector<ZZmlScriptValue> zmlCustomAssignments(const ZObject *object)
{
    const ObjectData *od = objectData(object);
    return od && od->rare ? od->rare->customAssignments : std::vector<ZZmlScriptValue>{};
}

ZZmlBindingHandle zmlTakeBinding(ZObject *object, int property)
{
    ZZmlBindingHandle h;
    ObjectData *od = objectData(object);
    if (!od)
        return h;
    for (auto it = od->bindings.begin(); it != od->bindings.end(); ++it)
        if ((*it)->property == property && (*it)->valueMember().empty()) {
            h.m_binding = *it;
            h.m_target = object;
            h.m_binding->removed = true;
            h.m_binding->disconnectAll();
            od->bindings.erase(it);
            return h;
        }
    return h;
}

bool zmlRestoreBinding(const ZZmlBindingHandle &handle)
{
    const std::shared_ptr<Binding> &b = handle.m_binding;
    if (!b || !handle.m_target || !b->doc || !b->doc->engine)
        return false;  // nothing taken, or its object is gone
    ObjectData *od = ensureObjectData(b->target, b->doc->engine);
    removeBinding(b->target, b->property, b->valueMember());
    b->removed = false;
    od->bindings.push_back(b);
    b->update();
    return true;
}
