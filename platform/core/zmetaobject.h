// The table-driven meta-object system.
//
// Every class of the object model describes itself with a ZMetaObject: its name, its
// superclass, class information, enumerations, methods (signals first, then slots and
// invokables) and properties. The tables are plain constant data, so a class's
// meta-object is ready before any constructor runs. Indices are absolute across the
// class chain: a class's own methods start at methodOffset(), its properties at
// propertyOffset(). Calls reach the object through the meta-call protocol:
// ZObject::zu_metacall offers the call to the base class first, each class handles
// its own index range through its static meta-call and passes the rest on with the
// index lowered by the count it handled.
#pragma once

#include "zvariant.h"

#include <functional>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class ZObject;

enum class ZMetaCall { InvokeMetaMethod, ReadProperty, WriteProperty, ResetProperty, IndexOfMethod };

namespace ZPropertyFlags {
enum : unsigned {
    Readable = 1u << 0,
    Writable = 1u << 1,
    Resettable = 1u << 2,
    Constant = 1u << 3,
    Final = 1u << 4,
    Designable = 1u << 5,
    Scriptable = 1u << 6,
    Stored = 1u << 7,
    Required = 1u << 8,
    // The usual set of a read-only property / a read-write-reset property.
    ReadOnly = Readable | Designable | Scriptable | Stored,
    ReadWrite = Readable | Writable | Designable | Scriptable | Stored,
};
}

// A property's static description. `notifySignal` is the local index of its change
// signal among this class's methods (-1: none, or named by `notifySignalName` when
// the signal belongs to a base class). `read`, `write` and `reset` are optional
// accessors used by zDefaultStaticMetacall; reads and writes call them directly, so a
// class with a hand-written static meta-call gives only those its meta-call serves the
// same access through (the style's reads), or none. `revision` is major * 256 + minor (0: always
// visible). A write's meta-call reads its value (argv[0]) and leaves it as it is.
struct ZMetaPropertyData {
    const char *name;
    const char *typeName;  // "int", "bool", "double", "ZColor", "ZVariant", an enum name, "ZObject*", ...
    unsigned flags;
    int notifySignal;
    int revision = 0;
    ZVariant (*read)(const ZObject *) = nullptr;
    bool (*write)(ZObject *, const ZVariant &) = nullptr;
    void (*reset)(ZObject *) = nullptr;
    const char *notifySignalName = nullptr;
};

enum class ZMethodKind { Signal, Slot, Method };
namespace ZMethodAttributes {
enum : unsigned { Cloned = 1u << 0, Const = 1u << 1 };
}

// A method's static description. `signature` is "name(Type1,Type2)"; `parameterNames`
// is the comma-separated list of names. `invoke` (optional) is used by
// zDefaultStaticMetacall: argv[0] is the result slot (may be null), argv[1..] the
// arguments.
struct ZMetaMethodData {
    const char *signature;
    const char *parameterNames;
    const char *returnType;
    ZMethodKind kind;
    unsigned attributes = 0;
    int revision = 0;
    void (*invoke)(ZObject *, ZVariant **argv) = nullptr;
};

namespace ZEnumFlags {
enum : unsigned { Scoped = 1u << 0, IsFlag = 1u << 1 };
}

struct ZMetaEnumData {
    const char *name;
    unsigned flags;
    int keyCount;
    const char *const *keys;
    const int *values;
};

struct ZClassInfoData {
    const char *name;
    const char *value;
};

class ZMetaObject;

class ZMetaEnum {
public:
    ZMetaEnum() = default;
    ZMetaEnum(const ZMetaObject *scope, const ZMetaEnumData *d) : m_scope(scope), m_d(d) {}
    bool isValid() const { return m_d != nullptr; }
    const char *name() const { return m_d ? m_d->name : nullptr; }
    const char *scope() const;
    bool isScoped() const { return m_d && (m_d->flags & ZEnumFlags::Scoped); }
    bool isFlag() const { return m_d && (m_d->flags & ZEnumFlags::IsFlag); }
    int keyCount() const { return m_d ? m_d->keyCount : 0; }
    const char *key(int i) const;
    int value(int i) const;
    // Exact, case-sensitive lookup of an enumerator name; a key qualified with the
    // scope and enum name ("Verdant::Dark") is accepted too. `ok` false when absent.
    int keyToValue(const char *key, bool *ok = nullptr) const;
    // The same for a key known to carry no qualifier.
    int bareKeyToValue(std::string_view key, bool *ok = nullptr) const;
    const char *valueToKey(int value) const;

private:
    const ZMetaObject *m_scope = nullptr;
    const ZMetaEnumData *m_d = nullptr;
};

class ZMetaMethod {
public:
    ZMetaMethod() = default;
    ZMetaMethod(const ZMetaObject *mo, int absoluteIndex, const ZMetaMethodData *d)
        : m_mo(mo), m_index(absoluteIndex), m_d(d) {}
    bool isValid() const { return m_d != nullptr; }
    int methodIndex() const { return m_index; }
    const ZMetaObject *enclosingMetaObject() const { return m_mo; }
    std::string name() const;  // the signature up to "("
    const char *methodSignature() const { return m_d ? m_d->signature : nullptr; }
    const char *typeName() const { return m_d ? m_d->returnType : nullptr; }
    ZMethodKind methodType() const { return m_d ? m_d->kind : ZMethodKind::Method; }
    unsigned attributes() const { return m_d ? m_d->attributes : 0; }
    int revision() const { return m_d ? m_d->revision : 0; }
    int parameterCount() const;
    std::vector<std::string> parameterTypes() const;
    std::vector<std::string> parameterNames() const;
    // Calls the method: emits a signal, or runs a slot/invokable. `result` may be
    // null. Returns false when the index or argument count does not fit.
    bool invoke(ZObject *object, ZVariant *result, const ZVariantList &args) const;

private:
    const ZMetaObject *m_mo = nullptr;
    int m_index = -1;
    const ZMetaMethodData *m_d = nullptr;
};

class ZMetaProperty {
public:
    ZMetaProperty() = default;
    ZMetaProperty(const ZMetaObject *mo, int absoluteIndex, const ZMetaPropertyData *d)
        : m_mo(mo), m_index(absoluteIndex), m_d(d) {}
    bool isValid() const { return m_d != nullptr; }
    int propertyIndex() const { return m_index; }
    const ZMetaObject *enclosingMetaObject() const { return m_mo; }
    const char *name() const { return m_d ? m_d->name : nullptr; }
    const char *typeName() const { return m_d ? m_d->typeName : nullptr; }
    int typeId() const;  // ZMetaTypeId of typeName; enumerations read as Int
    unsigned flags() const { return m_d ? m_d->flags : 0; }
    bool isReadable() const { return flags() & ZPropertyFlags::Readable; }
    bool isWritable() const { return flags() & ZPropertyFlags::Writable; }
    bool isResettable() const { return flags() & ZPropertyFlags::Resettable; }
    bool isConstant() const { return flags() & ZPropertyFlags::Constant; }
    bool isFinal() const { return flags() & ZPropertyFlags::Final; }
    bool isDesignable() const { return flags() & ZPropertyFlags::Designable; }
    bool isScriptable() const { return flags() & ZPropertyFlags::Scriptable; }
    bool isStored() const { return flags() & ZPropertyFlags::Stored; }
    bool isRequired() const { return flags() & ZPropertyFlags::Required; }
    int revision() const { return m_d ? m_d->revision : 0; }
    bool hasNotifySignal() const { return notifySignalIndex() >= 0; }
    int notifySignalIndex() const;  // absolute method index, -1 when none
    ZMetaMethod notifySignal() const;
    // The enumeration of an enum-typed property (searched along the class chain).
    ZMetaEnum enumerator() const;
    bool isEnumType() const { return enumerator().isValid(); }

    ZVariant read(const ZObject *object) const;
    // The same as `out = read(object)`, the value given straight to `out`.
    void readInto(const ZObject *object, ZVariant &out) const;
    bool write(ZObject *object, const ZVariant &value) const;
    // The same, handing the meta-call the value itself instead of a copy of it.
    bool write(ZObject *object, ZVariant &&value) const;
    // The table's write accessor a write on `object` calls, when it calls one (the
    // declaring class serves the property from its table, and `object`'s live part is
    // of that class); null when the write goes through a meta-call.
    using Writer = bool (*)(ZObject *, const ZVariant &);
    Writer writeAccessor(const ZObject *object) const;
    // A table's read accessor.
    using Reader = ZVariant (*)(const ZObject *);
    bool reset(ZObject *object) const;

private:
    const ZMetaObject *m_mo = nullptr;
    int m_index = -1;
    const ZMetaPropertyData *m_d = nullptr;
};

using ZStaticMetacallFunction = void (*)(ZObject *, ZMetaCall, int, ZVariant **);

class ZMetaObject {
public:
    const char *m_className;
    const ZMetaObject *m_superClass;
    const ZClassInfoData *m_classInfo;
    int m_classInfoCount;
    const ZMetaEnumData *m_enums;
    int m_enumCount;
    const ZMetaMethodData *m_methods;
    int m_methodCount;
    const ZMetaPropertyData *m_properties;
    int m_propertyCount;
    ZStaticMetacallFunction m_staticMetacall;
    // The first absolute indexes of the class's own methods and properties, worked out
    // on first use: a class chain does not change.
    mutable std::atomic<int> m_methodOffset{-1};
    mutable std::atomic<int> m_propertyOffset{-1};
    // The type ids of the class's own properties, worked out on first use: a
    // property's type name and the enumerations of the chain do not change (a type
    // not registered yet is looked up again).
    mutable std::atomic<std::atomic<int> *> m_propertyTypeIds{nullptr};

    const char *className() const { return m_className; }
    const ZMetaObject *superClass() const { return m_superClass; }

    int methodOffset() const
    {
        const int n = m_methodOffset.load(std::memory_order_relaxed);
        return n >= 0 ? n : workOutMethodOffset();
    }
    int methodCount() const { return methodOffset() + m_methodCount; }
    int propertyOffset() const
    {
        const int n = m_propertyOffset.load(std::memory_order_relaxed);
        return n >= 0 ? n : workOutPropertyOffset();
    }
    int propertyCount() const { return propertyOffset() + m_propertyCount; }
    int enumeratorOffset() const;
    int enumeratorCount() const { return enumeratorOffset() + m_enumCount; }
    int classInfoOffset() const;
    int classInfoCount() const { return classInfoOffset() + m_classInfoCount; }

    ZMetaMethod method(int index) const;
    // A property by absolute index. (Inline: the class's own properties, asked for
    // most, are found with no call; a base class's down the chain.)
    ZMetaProperty property(int index) const
    {
        const int off = m_propertyOffset.load(std::memory_order_relaxed);
        if (off >= 0 && index >= off && index < off + m_propertyCount)
            return ZMetaProperty(this, index, &m_properties[index - off]);
        return chainProperty(index);
    }
    ZMetaProperty chainProperty(int index) const;
    ZMetaEnum enumerator(int index) const;
    const ZClassInfoData *classInfo(int index) const;

    // Name lookups search the whole class chain, the most derived class first.
    int indexOfProperty(std::string_view name) const;
    int indexOfMethod(std::string_view signature) const;        // exact "name(Types)"
    std::vector<int> indexesOfMethodName(std::string_view name) const;  // all overloads
    int indexOfSignal(std::string_view name) const;             // a signal by bare name
    int indexOfEnumerator(std::string_view name) const;
    int indexOfClassInfo(std::string_view name) const;
    const char *classInfoValue(std::string_view name) const;  // null when absent
    // An enumerator by key in any enumeration of the class chain; `ok` false when absent.
    int enumValueForKey(std::string_view key, bool *ok = nullptr, ZMetaEnum *found = nullptr) const;

    bool inherits(const ZMetaObject *other) const
    {
        for (const ZMetaObject *m = this; m; m = m->m_superClass)
            if (m == other)
                return true;
        return false;
    }
    // The object itself when it is of this class or a subclass, else null.
    // (Inline: casts are frequent; defined in zobject.h.)
    inline ZObject *cast(ZObject *object) const;
    inline const ZObject *cast(const ZObject *object) const;

    // Emits local signal `localSignalIndex` of meta-object `mo` on `sender`, with the
    // given argument pointers (argv[0] unused). Connections run synchronously, in the
    // order they were made.
    // (Inline: an emission without any connection returns at once; defined in zobject.h.)
    static inline void activate(ZObject *sender, const ZMetaObject *mo, int localSignalIndex,
                                ZVariant **argv = nullptr);
    static void activateConnected(ZObject *sender, const ZMetaObject *mo, int localSignalIndex, ZVariant **argv);
    // Routes a meta-call to the object: a dynamic meta-object's own range first, the
    // object's zu_metacall for the rest; an object without one straight to the
    // static meta-call of the class whose range holds the index. Returns false when
    // nobody handled it.
    // IndexOfMethod is not routed: the framework asks a class's static meta-call
    // directly (argv[0] receives the local index, argv[1] carries the class's own
    // description of the signal function).
    static bool metacall(ZObject *object, ZMetaCall call, int index, ZVariant **argv);

    // The offsets, worked out and kept on first use.
    int workOutMethodOffset() const;
    int workOutPropertyOffset() const;
};

// A static meta-call that serves a class from the accessors in its tables (`read`,
// `write`, `reset` of its properties, `invoke` of its methods; signals are emitted).
void zDefaultStaticMetacall(const ZMetaObject *mo, ZObject *object, ZMetaCall call, int localIndex, ZVariant **argv);

// A meta-object built at run time: an object type that gains properties, signals
// and methods after compilation (the engine gives one to every object a document
// declares with properties of its own). Instances keep the values themselves
// (ZObject's dynamic storage); one dynamic meta-object serves all objects of a shape.
class ZDynamicMetaObject : public ZMetaObject {
public:
    struct Property {
        std::string name;
        std::string typeName;  // as declared ("bool", "real", "ZObject*", ...)
        int typeId = ZMetaTypeId::ZVariant;
        bool readOnly = false;
        bool required = false;
    };
    struct Method {
        std::string name;
        std::vector<std::string> parameterNames;
        bool isSignal = true;
        // Invokables run by the engine: (object, arguments) -> result.
        std::function<ZVariant(ZObject *, const ZVariantList &)> call;
    };

    ZDynamicMetaObject(const ZMetaObject *super, std::string className, std::vector<Property> properties,
                       std::vector<Method> methods = {});
    ~ZDynamicMetaObject();
    ZDynamicMetaObject(const ZDynamicMetaObject &) = delete;
    ZDynamicMetaObject &operator=(const ZDynamicMetaObject &) = delete;

    // Local (within this meta-object) index of the change signal of property i:
    // every added property has one, named "<name>Changed", the signals coming first.
    int notifySignalOfProperty(int localProperty) const { return localProperty; }
    const std::vector<Property> &dynamicProperties() const { return m_props; }

    // Installs this meta-object on an object whose class is (or derives from) the
    // superclass; the object's values start undefined, or the type's default.
    void install(ZObject *object) const;

    // Writes a value without the read-only check (the engine's own assignments).
    static bool writeValue(ZObject *object, int localProperty, const ZVariant &value);

private:
    static void dynamicMetacall(ZObject *, ZMetaCall, int, ZVariant **);
    std::string m_name;
    std::vector<Property> m_props;
    std::vector<Method> m_extra;
    std::vector<std::string> m_signatures;
    std::vector<std::string> m_paramNames;
    std::vector<std::string> m_typeNames;
    std::vector<std::string> m_signalNames;
    std::vector<ZMetaMethodData> m_methodData;
    std::vector<ZMetaPropertyData> m_propData;
};
