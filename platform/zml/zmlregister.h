// Registration of modules, native types, singletons, value types and unit-cache
// hooks with the ZML engine.
//
// Everything here is process-wide and may be called from static initialisers (a
// module registers itself when its library is loaded), before any engine exists.
// The registry lives in the shared library zuzml, so the executable and every
// plugin it loads (linking zuzml too) register into the same one.
#pragma once

#include <zobject.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <string>
#include <vector>

class ZUrl;
class ZZmlEngine;
class ZZmlCompiledContext;
class ZZmlProperty;

// Declares that a module exists at a version. Types are registered separately; a
// module version that was never declared cannot be imported with that version.
void zmlRegisterModule(const char *uri, int versionMajor, int versionMinor);

// ---------------------------------------------------------------------------
// Interfaces that native types may implement. The registration record gives the
// byte offset of the interface inside the object (-1: not implemented).

// Told when the engine starts creating the object and when its document's whole
// tree is built and its bindings have been evaluated for the first time.
class ZZmlParserStatus {
public:
    virtual ~ZZmlParserStatus() = default;
    virtual void classBegin() {}
    virtual void componentComplete() {}
};

// `Type on property { }` with a type that drives a property (an animation running
// on a property).
class ZZmlPropertyValueSource {
public:
    virtual ~ZZmlPropertyValueSource() = default;
    virtual void setTarget(const ZZmlProperty &property) = 0;
};

// `Behavior on property { }`: the engine's writes of the property (bindings,
// document values) go through write() instead of reaching the property.
class ZZmlPropertyValueInterceptor {
public:
    virtual ~ZZmlPropertyValueInterceptor() = default;
    virtual void setTarget(const ZZmlProperty &property) = 0;
    virtual void write(const ZVariant &value) = 0;
};

// A property of an object, by absolute index, as the engine hands it to value
// sources and interceptors. write() stores the value without touching bindings
// (the framework side writing its own state).
class ZZmlProperty {
public:
    ZZmlProperty() = default;
    ZZmlProperty(ZObject *object, int index) : m_object(object), m_index(index) {}
    ZZmlProperty(ZObject *object, std::string_view name);
    bool isValid() const { return m_object && m_index >= 0; }
    ZObject *object() const { return m_object; }
    int index() const { return m_index; }
    std::string name() const;
    ZMetaProperty metaProperty() const;
    ZVariant read() const;
    bool write(const ZVariant &value) const;  // converts to the property's type

private:
    ZPointer<ZObject> m_object;
    int m_index = -1;
};

namespace ZZmlPrivate {

enum RegistrationKind : int {
    TypeRegistration = 0,              // reserved (use TypeAndRevisionsRegistration)
    SingletonRegistration = 2,         // SingletonRecord
    ValueTypeRegistration = 3,         // ValueTypeRecord
    UnitCacheHookRegistration = 6,     // UnitCacheHookRecord
    TypeAndRevisionsRegistration = 7,  // TypeRegistrationRecord
};

// The wrapper the engine creates registered types in: the type itself, whose
// destruction the engine learns of. It adds no data (the record's size is the type's).
template <class T>
class ZZmlElement final : public T {
public:
    ZZmlElement() = default;
    ~ZZmlElement() override = default;
};

template <class T>
void createInto(void *storage, void * /*userdata*/)
{
    static_assert(sizeof(ZZmlElement<T>) == sizeof(T));
    new (storage) ZZmlElement<T>;
}

// A list of objects as a list-typed property carries it (the meta-type of
// ZZmlListProperty<T> is the record's list type). Properties of list type hold a
// ZVariantList of objects; the engine writes the whole list.
template <class T>
struct ZZmlListProperty {
    ZVariantList objects;
};

// Kind 7: a native type with revisions. Fields in this order.
struct TypeRegistrationRecord {
    int structVersion = 3;
    int typeId = 0;       // meta-type of T*
    int listTypeId = 0;   // meta-type of ZZmlListProperty<T>
    int objectSize = 0;   // sizeof(T)
    // Constructs the object (without parent) in `objectSize` bytes the engine gives.
    // Null for a type that cannot be created from documents.
    void (*create)(void *storage, void *userdata) = nullptr;
    void *userdata = nullptr;
    void *reserved0 = nullptr;
    const char *uri = nullptr;
    // Version: major in the high byte, minor in the low byte; minor 0xFF "not given"
    // (the type is then available from minor 0 of that major on).
    std::uint16_t version = 0;
    const ZMetaObject *metaObject = nullptr;
    // The class information naming the element: "ZML.Element" (the type name in
    // documents; "anonymous" or absent: no name), "ZML.Attached" and
    // "ZML.Creatable" ("false" for uncreatable types), "ZML.UncreatableReason".
    const ZMetaObject *classInfoMetaObject = nullptr;
    // Attached properties: a factory creating the attached object for a carrier
    // (the carrier as its parent), and the attached object's meta-object.
    ZObject *(*attachedPropertiesFunction)(ZObject *carrier) = nullptr;
    const ZMetaObject *attachedPropertiesMetaObject = nullptr;
    int parserStatusCast = -1;       // byte offset of ZZmlParserStatus in the object
    int valueSourceCast = -1;        // byte offset of ZZmlPropertyValueSource
    int valueInterceptorCast = -1;   // byte offset of ZZmlPropertyValueInterceptor
    ZObject *(*extensionObjectCreate)(ZObject *) = nullptr;  // not used by this engine
    const ZMetaObject *extensionMetaObject = nullptr;          // not used by this engine
    void *(*customParser)() = nullptr;                          // not used by this engine
    const std::vector<int> *typeIds = nullptr;                  // not used by this engine
    int finalizerCast = -1;                                     // not used by this engine
    bool forceAnonymous = false;  // registered without a document name
    void *reserved1 = nullptr;
};

constexpr std::uint16_t makeVersion(int major, int minor) { return static_cast<std::uint16_t>((major << 8) | (minor & 0xFF)); }
constexpr std::uint16_t makeVersion(int major) { return static_cast<std::uint16_t>((major << 8) | 0xFF); }

// Kind 2: a singleton type (one object per engine, made by the factory on first use
// and owned by the engine), e.g. `Color` of a controls implementation module.
struct SingletonRecord {
    int structVersion = 0;
    const char *uri = nullptr;
    std::uint16_t version = 0;
    const char *typeName = nullptr;
    const ZMetaObject *metaObject = nullptr;
    ZObject *(*factory)(ZZmlEngine *engine) = nullptr;
};

// Kind 3: the members of a value type (a ZVariant kind, e.g. a font or an icon
// group), so that documents can read `icon.name` and set `icon.width: 24`.
struct ValueTypeMember {
    const char *name;
    ZVariant (*read)(const ZVariant &value);
    bool (*write)(ZVariant &value, const ZVariant &member);  // null: read-only member
};
struct ValueTypeRecord {
    int structVersion = 0;
    int typeId = 0;
    const ValueTypeMember *members = nullptr;
    int memberCount = 0;
};

// ---------------------------------------------------------------------------
// Precompiled units (kind 6).

// A compiled binding: writes its result, of the entry's return type, to `result`
// (double*, bool*, int*, ZVariant*, ZObject**, ZString*; null: evaluate and drop).
using CompiledFunction = void (*)(ZZmlCompiledContext *context, void *result, void **arguments);

struct CompiledBindingEntry {
    int functionIndex = 0;            // the script's index in the unit
    int returnType = ZMetaTypeId::Void;
    std::vector<int> argumentTypes;   // meta-types; empty for bindings
    CompiledFunction function = nullptr;  // null in the terminating entry
};

struct PrecompiledUnitRecord {
    const void *unit = nullptr;                      // a compiled unit (zmlunit.h format)
    const CompiledBindingEntry *bindings = nullptr;  // ascending function index, terminated
    void *reserved = nullptr;
};

using UnitCacheLookupFunction = const PrecompiledUnitRecord *(*)(const ZUrl &url);

struct UnitCacheHookRecord {
    int structVersion = 0;
    UnitCacheLookupFunction lookupCachedUnit = nullptr;
};

// Registers a record of the given kind. Returns an id (>= 0) or -1 when the record
// is refused (a warning says why). Types: the id is the type's index in the registry.
int zmlregister(RegistrationKind kind, void *record);

// Asks the registered unit-cache hooks for a URL, as the engine does before loading
// a document: the first record found, or null.
const PrecompiledUnitRecord *zmlFindCachedUnit(const std::string &url);

// Unregisters: kind 6 with the lookup function's address as key; kind 7 with the
// id zmlregister returned; kind 2 likewise.
void zmlunregister(RegistrationKind kind, std::uintptr_t key);
inline void zmlunregister(RegistrationKind kind, UnitCacheLookupFunction lookup)
{
    zmlunregister(kind, reinterpret_cast<std::uintptr_t>(lookup));
}

// The byte offset of interface I in T (-1 when T does not derive from I).
template <class T, class I>
int interfaceOffset()
{
    if constexpr (std::is_base_of_v<I, T>) {
        alignas(T) static unsigned char probe[sizeof(T)];
        T *t = reinterpret_cast<T *>(probe);
        return static_cast<int>(reinterpret_cast<unsigned char *>(static_cast<I *>(t)) - probe);
    } else {
        return -1;
    }
}

}  // namespace ZZmlPrivate

// A module whose types are registered on demand: the engine calls the function when
// a document first imports the module (and at most once per registration).
class ZZmlModuleRegistration {
public:
    ZZmlModuleRegistration(const char *uri, void (*registerFunction)());
    ~ZZmlModuleRegistration();
    ZZmlModuleRegistration(const ZZmlModuleRegistration &) = delete;
    ZZmlModuleRegistration &operator=(const ZZmlModuleRegistration &) = delete;

private:
    const char *m_uri;
    void (*m_function)();
};

// ---------------------------------------------------------------------------
// Convenience: fill and register a TypeRegistrationRecord for a class T (a ZObject
// with Z_OBJECT). Returns the registration id (-1 on refusal).

namespace ZZmlPrivate {
int registerTypeRecord(const char *uri, int major, int minor, const char *name, const ZMetaObject *mo, int size,
                       void (*create)(void *, void *), ZObject *(*attached)(ZObject *),
                       const ZMetaObject *attachedMo, int parserStatusCast, int valueSourceCast,
                       int valueInterceptorCast, const char *uncreatableReason);
}

// A creatable type `name` of module `uri`, available from version major.minor.
template <class T>
int zmlRegisterType(const char *uri, int major, int minor, const char *name)
{
    return ZZmlPrivate::registerTypeRecord(uri, major, minor, name, &T::staticMetaObject, sizeof(T),
                                           &ZZmlPrivate::createInto<T>, nullptr, nullptr,
                                           ZZmlPrivate::interfaceOffset<T, ZZmlParserStatus>(),
                                           ZZmlPrivate::interfaceOffset<T, ZZmlPropertyValueSource>(),
                                           ZZmlPrivate::interfaceOffset<T, ZZmlPropertyValueInterceptor>(), nullptr);
}

// A type that documents may name (for enumerations, `as` tests, attached objects)
// but not create.
template <class T>
int zmlRegisterUncreatableType(const char *uri, int major, int minor, const char *name, const char *reason)
{
    return ZZmlPrivate::registerTypeRecord(uri, major, minor, name, &T::staticMetaObject, sizeof(T), nullptr,
                                           nullptr, nullptr, -1, -1, -1, reason ? reason : "");
}

// A type with attached properties: `factory(carrier)` creates the attached object
// (of meta-object `attachedMo`) with the carrier as its parent. `creatable` says
// whether documents may also create T itself.
template <class T>
int zmlRegisterAttachedType(const char *uri, int major, int minor, const char *name, ZObject *(*factory)(ZObject *),
                            const ZMetaObject *attachedMo, bool creatable = false)
{
    void (*create)(void *, void *) = nullptr;
    if constexpr (std::is_default_constructible_v<T>)
        if (creatable)
            create = &ZZmlPrivate::createInto<T>;
    return ZZmlPrivate::registerTypeRecord(
        uri, major, minor, name, &T::staticMetaObject, sizeof(T), create,
        factory, attachedMo, ZZmlPrivate::interfaceOffset<T, ZZmlParserStatus>(),
        ZZmlPrivate::interfaceOffset<T, ZZmlPropertyValueSource>(),
        ZZmlPrivate::interfaceOffset<T, ZZmlPropertyValueInterceptor>(), creatable ? nullptr : "attached type");
}

// A singleton `name` of module `uri` made by `factory` once per engine.
int zmlRegisterSingleton(const char *uri, int major, int minor, const char *name, const ZMetaObject *mo,
                         ZObject *(*factory)(ZZmlEngine *));

// The members of a value type, for `value.member` reads and `group.member:` settings.
int zmlRegisterValueType(int typeId, const ZZmlPrivate::ValueTypeMember *members, int count);
