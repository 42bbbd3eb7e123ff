// The process-wide registry of modules, types, singletons, value types and
// unit-cache hooks.
#include "zmlprivate_p.h"
#include "zmlruntime.h"

#include <zglobal.h>
#include <zurl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ZZmlInternal {

// Counts the registrations and removals of value types: a use site that keeps the
// read function of a member it found checks that none came since.
static unsigned g_valueTypeGeneration = 0;

// The registry is built on the first call, so a ZZmlModuleRegistration constructed during static
// initialization of another source file finds it ready, whatever order the files are initialized
// in.
Registry &registry()
{
    // Never destroyed: modules unregister from exit-time handlers, which may run
    // after the destructors of function-local statics.
    static Registry *r = new Registry;
    return *r;
}

// Runs the registration functions of the module that have not run yet. An unknown module is left
// alone and gets no entry. The record of what ran is kept per function, so one added after an
// earlier lookup still runs at the next.
void ensureModuleRegistered(const std::string &uri)
{
    Registry &r = registry();
    auto it = r.modules.find(uri);
    if (it == r.modules.end())
        return;
    // A registration function may register further modules (and so move the map's
    // nodes' contents); copy the list first.
    std::vector<void (*)()> fns = it->second.registerFunctions;
    for (auto fn : fns) {
        // Looked up afresh in each round, because the function called in the round before may have
        // changed the map.
        auto &called = r.modules[uri].called;
        if (called.count(fn))
            continue;
        // Marked before the call: a function that looks up a type of its own module comes back
        // into ensureModuleRegistered, and without the mark it would call itself without end.
        called.insert(fn);
        fn();
    }
}

// Answers without running any registration function; a function still waiting to run is enough for
// a yes.
bool moduleIsRegistered(const std::string &uri)
{
    Registry &r = registry();
    auto it = r.modules.find(uri);
    // The presence of an entry proves nothing, since one whose last registration function was
    // removed stays in the map with empty lists.
    if (it != r.modules.end() && (!it->second.versions.empty() || !it->second.registerFunctions.empty()))
        return true;
    for (const auto &t : r.types)
        if (t->alive && t->uri == uri)
            return true;
    return false;
}

namespace {
// Tells whether something registered at major.minor is visible to an import of
// wantMajor.wantMinor. A negative number means no limit. For an import of 2.3, 1.9 fits as an
// older major version and 2.3 fits, while 2.4 and 3.0 do not.
bool versionFits(int major, int minor, int wantMajor, int wantMinor)
{
    if (wantMajor < 0)
        return true;
    if (major != wantMajor)
        return major < wantMajor;
    return wantMinor < 0 || minor <= wantMinor;
}
}  // namespace

// Returns the newest living type the import may see, or null. With 2.0 and 2.5 registered, an
// import of 2.3 gets 2.0. The pointer belongs to the registry and stays good when more types are
// added, since the vector holds owning pointers, not the entries themselves.
const TypeEntry *findNativeType(const std::string &uri, const std::string &name, int major, int minor)
{
    // Has to come before the loop: the functions it runs append to the vector that the loop walks.
    ensureModuleRegistered(uri);
    const TypeEntry *best = nullptr;
    for (const auto &t : registry().types) {
        if (!t->alive || t->uri != uri || t->name != name || !versionFits(t->major, t->minor, major, minor))
            continue;
        // With >= rather than >, the later of two registrations of the same version wins.
        if (!best || std::make_pair(t->major, t->minor) >= std::make_pair(best->major, best->minor))
            best = t.get();
    }
    return best;
}

// Follows the rules of findNativeType for version limits and ties, on the list of singletons.
const SingletonEntry *findSingleton(const std::string &uri, const std::string &name, int major, int minor)
{
    ensureModuleRegistered(uri);
    const SingletonEntry *best = nullptr;
    for (const auto &s : registry().singletons) {
        if (!s->alive || s->uri != uri || s->name != name || !versionFits(s->major, s->minor, major, minor))
            continue;
        if (!best || std::make_pair(s->major, s->minor) >= std::make_pair(best->major, best->minor))
            best = s.get();
    }
    return best;
}

// Takes the first living entry in registration order, so versions play no part when one
// meta-object is registered several times. It runs no module registration, and it also finds
// anonymous types.
const TypeEntry *typeForMetaObject(const ZMetaObject *mo)
{
    for (const auto &t : registry().types)
        if (t->alive && t->metaObject == mo)
            return t.get();
    return nullptr;
}

// The result points into the registry's map, so it must not be kept past the removal of that type
// id.
const ZZmlPrivate::ValueTypeRecord *valueType(int typeId)
{
    auto &vt = registry().valueTypes;
    auto it = vt.find(typeId);
    return it == vt.end() ? nullptr : &it->second;
}

namespace {
// Whether a member's name is `name`, without measuring the member's name first: most
// members differ at their first letter.
bool isNamed(const char *member, std::string_view name)
{
    // A shorter member ends the loop at its terminator, which differs from the letter wanted
    // there, so nothing behind it is read; name itself must hold no null character. Member "width"
    // against "wid" passes the loop and fails below, where 't' stands instead of the terminator.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (member[i] != name[i])
            return false;
    return member[name.size()] == '\0';
}

// Members without a read function are passed over as if they did not exist. Null means either an
// unregistered type or no such member.
const ZZmlPrivate::ValueTypeMember *readableMember(int typeId, std::string_view name)
{
    if (const auto *vt = valueType(typeId))
        for (int i = 0; i < vt->memberCount; ++i)
            if (vt->members[i].read && isNamed(vt->members[i].name, name))
                return &vt->members[i];
    return nullptr;
}
}  // namespace

ZVariant valueTypeMember(const ZVariant &value, std::string_view name)
{
    if (const ZZmlPrivate::ValueTypeMember *m = readableMember(value.typeId(), name))
        return m->read(value);
    return ZVariant();
}

}  // namespace ZZmlInternal

// Does the same lookup as the function above but remembers the result in the use site, so repeated
// reads of one type skip the search by name.
ZVariant zmlcrt::valueTypeMember(const ZVariant &value, PropertySite &s)
{
    const int typeId = value.typeId();
    // The remembered function counts only for the same type and an unchanged generation. If it was
    // stored at generation 4 and any value type is registered or removed since, the count is 5 and
    // the member is searched again, so a function of a removed record is not called.
    if (s.valueRead && s.valueType == typeId && s.valueGeneration == ZZmlInternal::g_valueTypeGeneration)
        return s.valueRead(value);
    const ZZmlPrivate::ValueTypeMember *m = ZZmlInternal::readableMember(typeId, std::string_view(s.name, s.length));
    // A failed search leaves the site as it was: an earlier hit for another type stays usable, and
    // the search is repeated next time.
    if (!m)
        return ZVariant();
    s.valueType = typeId;
    s.valueGeneration = ZZmlInternal::g_valueTypeGeneration;
    s.valueRead = m->read;
    return m->read(value);
}

using namespace ZZmlInternal;

void zmlRegisterModule(const char *uri, int versionMajor, int versionMinor)
{
    // The range fits a byte and leaves out 0xFF, which type and singleton records read as minor
    // version 0.
    if (!uri || !*uri || versionMajor < 0 || versionMajor > 254 || versionMinor < 0 || versionMinor > 254) {
        zWarning("zmlRegisterModule: invalid module or version");
        return;
    }
    zTraceRegistration(std::string("zmlRegisterModule ") + uri + " " + std::to_string(versionMajor) + "." +
                       std::to_string(versionMinor));
    // This entry alone makes moduleIsRegistered say yes, even if the module has no types.
    registry().modules[uri].versions.insert({versionMajor, versionMinor});
}

// Only queues the function; it runs at the first lookup in the module. The uri is kept as a
// pointer for the destructor, so the string must live as long as this object.
ZZmlModuleRegistration::ZZmlModuleRegistration(const char *uri, void (*registerFunction)())
    : m_uri(uri), m_function(registerFunction)
{
    if (uri && registerFunction) {
        zTraceRegistration(std::string("ZZmlModuleRegistration ") + uri);
        registry().modules[uri].registerFunctions.push_back(registerFunction);
    }
}

ZZmlModuleRegistration::~ZZmlModuleRegistration()
{
    if (!m_uri || !m_function)
        return;
    zTraceRegistration(std::string("~ZZmlModuleRegistration ") + m_uri);
    auto it = registry().modules.find(m_uri);
    if (it == registry().modules.end())
        return;
    auto &fns = it->second.registerFunctions;
    fns.erase(std::remove(fns.begin(), fns.end(), m_function), fns.end());
    // Forgetting the call lets the function run again if the same address is registered anew.
    // Types it has registered stay in the registry.
    it->second.called.erase(m_function);
}

namespace ZZmlPrivate {

namespace {
const char *classInfo(const ZMetaObject *mo, const char *key)
{
    return mo ? mo->classInfoValue(key) : nullptr;
}

// Checks a record, turns it into an entry and appends it. Returns the new type's id, or -1 with a
// warning; a refused record uses up no id.
int addType(const TypeRegistrationRecord &rec)
{
    if (rec.structVersion < 0 || rec.structVersion > 3 || !rec.metaObject || !rec.uri || !*rec.uri) {
        zWarning("zmlregister: refused a type record without meta-object or module");
        return -1;
    }
    auto e = std::make_unique<TypeEntry>();
    e->uri = rec.uri;
    const ZMetaObject *infoMo = rec.classInfoMetaObject ? rec.classInfoMetaObject : rec.metaObject;
    const char *element = classInfo(infoMo, "ZML.Element");
    // An anonymous type gets no name, so lookups by name pass it by, while typeForMetaObject still
    // finds it. Without the class info, the C++ class name serves.
    if (rec.forceAnonymous || (element && std::strcmp(element, "anonymous") == 0))
        e->name.clear();
    else if (element)
        e->name = element;
    else
        e->name = rec.metaObject->className();
    // The version holds the major number above the low byte: 0x0205 gives 2.5. A low byte of 0xFF
    // gives minor version 0.
    e->major = rec.version >> 8;
    e->minor = (rec.version & 0xFF) == 0xFF ? 0 : (rec.version & 0xFF);
    // A type registered for a major version may say it exists since an earlier one
    // ("ZML.AddedInVersion", major * 256 + minor): imports from that version see it.
    if (const char *added = classInfo(infoMo, "ZML.AddedInVersion")) {
        char *end = nullptr;
        const long v = std::strtol(added, &end, 10);
        // Takes only a whole decimal number whose major part is not above the registered one.
        // "513" is 2 * 256 + 1, so a type registered for 6.0 becomes visible from 2.1 on. Other
        // text leaves the registered version in place.
        if (end && *end == 0 && v > 0 && v <= 0xFFFF && (v >> 8) <= e->major) {
            e->major = static_cast<int>(v >> 8);
            e->minor = static_cast<int>(v & 0xFF);
        }
    }
    e->metaObject = rec.metaObject;
    e->objectSize = rec.objectSize;
    e->create = rec.create;
    e->userdata = rec.userdata;
    e->attached = rec.attachedPropertiesFunction;
    e->attachedMetaObject = rec.attachedPropertiesMetaObject;
    e->parserStatusCast = rec.parserStatusCast;
    e->valueSourceCast = rec.valueSourceCast;
    e->valueInterceptorCast = rec.valueInterceptorCast;
    const char *creatable = classInfo(infoMo, "ZML.Creatable");
    const char *reason = classInfo(infoMo, "ZML.UncreatableReason");
    if (!rec.create || (creatable && std::strcmp(creatable, "false") == 0))
        e->uncreatableReason = reason && *reason ? reason : "it cannot be created";
    // This also holds for a type marked not creatable, as long as it brings a create function. A
    // type without one may leave its size at 0.
    if (e->create && e->objectSize <= 0) {
        zWarning(std::string("zmlregister: refused type ") + e->name + " without an object size");
        return -1;
    }
    auto &types = registry().types;
    // The id is the index in the vector, and zmlunregister uses it as such. Entries must therefore
    // never be erased or reordered.
    e->id = static_cast<int>(types.size());
    int id = e->id;
    types.push_back(std::move(e));
    return id;
}
}  // namespace

// The kind decides what the record is cast to, so the caller must pass the matching structure.
// Returns -1 on refusal, otherwise an index, or for value types the type id.
int zmlregister(RegistrationKind kind, void *record)
{
    if (!record) {
        zWarning("zmlregister: null record");
        return -1;
    }
    Registry &r = registry();
    switch (kind) {
    case TypeAndRevisionsRegistration: {
        const auto *t = static_cast<const TypeRegistrationRecord *>(record);
        // Tracing comes before addType checks the record, hence the guards for a missing
        // meta-object and uri here.
        const char *element = t->metaObject ? t->metaObject->classInfoValue("ZML.Element") : nullptr;
        zTraceRegistration(std::string("zmlregister(7) ") + (t->uri ? t->uri : "?") + " " +
                           (element ? element : (t->metaObject ? t->metaObject->className() : "?")) + " " +
                           std::to_string(t->version >> 8));
        return addType(*t);
    }
    case UnitCacheHookRegistration: {
        zTraceRegistration("zmlregister(6) unit-cache hook");
        const auto *h = static_cast<const UnitCacheHookRecord *>(record);
        if (h->structVersion != 0 || !h->lookupCachedUnit) {
            zWarning("zmlregister: refused a unit-cache hook of unknown structure version");
            return -1;
        }
        // A hook registered twice is kept once, so it is not asked twice for each url.
        for (const auto &existing : r.hooks)
            if (existing.lookupCachedUnit == h->lookupCachedUnit)
                return 0;
        r.hooks.push_back(*h);
        return static_cast<int>(r.hooks.size()) - 1;
    }
    case SingletonRegistration: {
        const auto *s = static_cast<const SingletonRecord *>(record);
        if (s->structVersion != 0 || !s->uri || !s->typeName || !s->factory) {
            zWarning("zmlregister: refused a singleton record");
            return -1;
        }
        auto e = std::make_unique<SingletonEntry>();
        e->uri = s->uri;
        e->name = s->typeName;
        e->major = s->version >> 8;
        e->minor = (s->version & 0xFF) == 0xFF ? 0 : (s->version & 0xFF);
        e->metaObject = s->metaObject;
        e->factory = s->factory;
        e->id = static_cast<int>(r.singletons.size());
        int id = e->id;
        r.singletons.push_back(std::move(e));
        return id;
    }
    case ValueTypeRegistration: {
        const auto *v = static_cast<const ValueTypeRecord *>(record);
        if (v->structVersion != 0 || v->memberCount < 0 || (v->memberCount > 0 && !v->members)) {
            zWarning("zmlregister: refused a value-type record");
            return -1;
        }
        // Replaces an earlier record for the same type id. Only the pointer to the members is
        // copied, so the array must outlive the registration.
        r.valueTypes[v->typeId] = *v;
        ++g_valueTypeGeneration;
        return v->typeId;
    }
    case TypeRegistration:
        break;
    }
    zWarning("zmlregister: unknown registration kind " + std::to_string(static_cast<int>(kind)));
    return -1;
}

const PrecompiledUnitRecord *zmlFindCachedUnit(const std::string &url)
{
    // The first hook with an answer wins, in registration order. The loop walks a copy, so a hook
    // that registers or removes hooks while it runs does not upset it.
    for (const auto &hook : std::vector<UnitCacheHookRecord>(registry().hooks))
        if (const PrecompiledUnitRecord *rec = hook.lookupCachedUnit(ZUrl(ZString(url))))
            return rec;
    return nullptr;
}

// The key depends on the kind: the address of the lookup function for hooks, the id from
// zmlregister for types and singletons, the type id for value types.
void zmlunregister(RegistrationKind kind, std::uintptr_t key)
{
    Registry &r = registry();
    switch (kind) {
    case UnitCacheHookRegistration:
        zTraceRegistration("zmlunregister(6) unit-cache hook");
        std::erase_if(r.hooks, [key](const UnitCacheHookRecord &h) {
            return reinterpret_cast<std::uintptr_t>(h.lookupCachedUnit) == key;
        });
        // The whole cache goes, since this call does not sort out which units came from the
        // removed hook.
        r.decodedUnits.clear();
        return;
    case TypeAndRevisionsRegistration:
        // The entry is only marked dead, so the other ids and the pointers handed out earlier stay
        // valid. An id of -1 from a refused registration turns into a huge key and fails the
        // bounds check.
        if (key < r.types.size())
            r.types[key]->alive = false;
        return;
    case SingletonRegistration:
        if (key < r.singletons.size())
            r.singletons[key]->alive = false;
        return;
    case ValueTypeRegistration:
        r.valueTypes.erase(static_cast<int>(key));
        ++g_valueTypeGeneration;
        return;
    case TypeRegistration:
        return;
    }
}

// Registers through addType, then lets the explicit name and reason override what the class info
// gave. Null for either keeps the result of addType.
int registerTypeRecord(const char *uri, int major, int minor, const char *name, const ZMetaObject *mo, int size,
                       void (*create)(void *, void *), ZObject *(*attached)(ZObject *), const ZMetaObject *attachedMo,
                       int parserStatusCast, int valueSourceCast, int valueInterceptorCast,
                       const char *uncreatableReason)
{
    TypeRegistrationRecord rec;
    rec.metaObject = mo;
    rec.classInfoMetaObject = mo;
    rec.objectSize = size;
    rec.create = create;
    rec.uri = uri;
    rec.version = makeVersion(major, minor);
    rec.attachedPropertiesFunction = attached;
    rec.attachedPropertiesMetaObject = attachedMo;
    rec.parserStatusCast = parserStatusCast;
    rec.valueSourceCast = valueSourceCast;
    rec.valueInterceptorCast = valueInterceptorCast;
    int id = addType(rec);
    if (id >= 0) {
        TypeEntry &e = *registry().types[id];
        if (name)
            e.name = name;
        if (uncreatableReason) {
            e.uncreatableReason = *uncreatableReason ? uncreatableReason : "it cannot be created";
        }
    }
    return id;
}

}  // namespace ZZmlPrivate

// The record may live on the stack because zmlregister copies its fields. A null uri, name or
// factory is refused with -1; the factory is stored, not called.
int zmlRegisterSingleton(const char *uri, int major, int minor, const char *name, const ZMetaObject *mo,
                         ZObject *(*factory)(ZZmlEngine *))
{
    ZZmlPrivate::SingletonRecord rec;
    rec.uri = uri;
    rec.version = ZZmlPrivate::makeVersion(major, minor);
    rec.typeName = name;
    rec.metaObject = mo;
    rec.factory = factory;
    return ZZmlPrivate::zmlregister(ZZmlPrivate::SingletonRegistration, &rec);
}

// The members array is not copied and must stay in place while the type is registered, as a static
// table does. A count of 0 with null members is accepted.
int zmlRegisterValueType(int typeId, const ZZmlPrivate::ValueTypeMember *members, int count)
{
    ZZmlPrivate::ValueTypeRecord rec;
    rec.typeId = typeId;
    rec.members = members;
    rec.memberCount = count;
    return ZZmlPrivate::zmlregister(ZZmlPrivate::ValueTypeRegistration, &rec);
}
