// ZObject: the base of the object model. An object owns its children (they are
// destroyed with it), announces its destruction, and emits signals to connections
// that run synchronously in the order they were made.
#pragma once

#include "zmetaobject.h"
#include "zpointer.h"
#include "zvariant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZEvent {
public:
    explicit ZEvent(int type) : m_type(type) {}
    virtual ~ZEvent() = default;
    int type() const { return m_type; }

private:
    int m_type;
};

// Declares the meta-object members of a class. The class's source defines
// `staticMetaObject` and `zu_static_metacall`; Z_OBJECT_IMPL defines the rest.
#define Z_OBJECT                                                                 \
public:                                                                          \
    static const ZMetaObject staticMetaObject;                                   \
    const ZMetaObject *metaObject() const override;                              \
    const ZMetaObject *zu_staticMetaObject() const override;                     \
    void *zu_metacast(const char *className) override;                           \
    int zu_metacall(ZMetaCall call, int index, ZVariant **argv) override;        \
    static void zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **);      \
                                                                                 \
private:

#define Z_OBJECT_IMPL(Class, Base)                                                          \
    const ZMetaObject *Class::metaObject() const                                            \
    {                                                                                       \
        return dynamicMetaObject() ? dynamicMetaObject() : &staticMetaObject;               \
    }                                                                                       \
    const ZMetaObject *Class::zu_staticMetaObject() const { return &staticMetaObject; }     \
    void *Class::zu_metacast(const char *className)                                         \
    {                                                                                       \
        if (!className)                                                                     \
            return nullptr;                                                                 \
        if (std::string_view(className) == #Class)                                          \
            return static_cast<void *>(this);                                               \
        return Base::zu_metacast(className);                                                \
    }                                                                                       \
    int Class::zu_metacall(ZMetaCall call, int index, ZVariant **argv)                      \
    {                                                                                       \
        index = Base::zu_metacall(call, index, argv);                                       \
        return zHandleMetacall(&staticMetaObject, this, call, index, argv);                 \
    }

class ZObject;
int zHandleMetacall(const ZMetaObject *mo, ZObject *object, ZMetaCall call, int index, ZVariant **argv);

// A connection handle; disconnecting through a stale handle does nothing.
class ZConnection {
public:
    ZConnection() = default;
    explicit ZConnection(std::weak_ptr<void> node) : m_node(std::move(node)) {}
    bool isConnected() const;
    explicit operator bool() const { return isConnected(); }
    const std::weak_ptr<void> &node() const { return m_node; }

private:
    std::weak_ptr<void> m_node;
};

// Receives the emitted argument pointers (argv[0] is unused, argv[1..] the arguments).
using ZSlotFunction = std::function<void(ZVariant **argv)>;

// A dependency record: a light link from one signal of a sender to a receiver, in
// storage its owner keeps (the engine keeps a binding's records in one block).
// It runs among the sender's connections in the order it was linked. The owner
// unlinks it before the storage goes; a sender that is destroyed first leaves
// `sender` null. Linking, unlinking and moving a record are constant time.
struct ZSignalRecord {
    ZObject *sender = nullptr;  // null: not linked
    int signal = -1;
    unsigned slot = 0;  // its place in the sender's list, kept by the sender
};

// What a record is linked for: the owner of records begins with this (as a base),
// and the sender's list keeps it beside the record, so that an emission calls the
// owner without reading the record. `sender` and `signal` are the emission's (the
// record's own, which it therefore need not read either).
struct ZSignalReceiver {
    void (*notify)(ZSignalReceiver *receiver, ZSignalRecord *record, ZObject *sender, int signal,
                   ZVariant **argv) = nullptr;
};

class ZObject {
public:
    static const ZMetaObject staticMetaObject;
    virtual const ZMetaObject *metaObject() const;
    // The class of the object's part that is alive: its own class, or while it is
    // destroyed the class whose destructor runs (whatever a dynamic meta-object says).
    virtual const ZMetaObject *zu_staticMetaObject() const;
    virtual void *zu_metacast(const char *className);
    virtual int zu_metacall(ZMetaCall call, int index, ZVariant **argv);
    static void zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **);

    explicit ZObject(ZObject *parent = nullptr);
    virtual ~ZObject();
    ZObject(const ZObject &) = delete;
    ZObject &operator=(const ZObject &) = delete;

    virtual bool event(ZEvent *event);
    virtual bool eventFilter(ZObject *watched, ZEvent *event);
    virtual void timerEvent(ZEvent *event);
    virtual void childEvent(ZEvent *event);
    virtual void customEvent(ZEvent *event);
    virtual void connectNotify(const ZMetaMethod &signal);
    virtual void disconnectNotify(const ZMetaMethod &signal);

    ZObject *parent() const { return m_parent; }
    void setParent(ZObject *parent);
    const std::vector<ZObject *> &children() const { return m_children; }

    const std::string &objectName() const { return m_objectName; }
    void setObjectName(const std::string &name);

    bool inherits(const char *className) const;
    bool isBeingDestroyed() const { return (m_state & kDestroying) != 0; }

    // Asks for the memory the emissions of this object's signals will read, ahead of
    // them, for a walk that emits on many objects one after the other: step 0 the
    // block of its connection lists, step 1 the receivers the lists name. Step 1
    // reads what step 0 asked for, so a walk takes them a while apart (one object).
    // Only the lists of `signals` are looked at: those the walk is about to emit.
    // Changes nothing.
    static constexpr int kPrefetchSteps = 2;
    struct SignalSet {
        static constexpr int kSize = 128;  // signals at or past it are not in any set
        std::uint64_t bits[kSize / 64] = {};
        void add(int signal)
        {
            if (unsigned(signal) < kSize)
                bits[unsigned(signal) / 64] |= std::uint64_t(1) << (unsigned(signal) % 64);
        }
        bool has(int signal) const
        {
            return unsigned(signal) < kSize && ((bits[unsigned(signal) / 64] >> (unsigned(signal) % 64)) & 1);
        }
    };
    void prefetchListeners(int step, const SignalSet &signals) const
    {
        // Most objects a walk passes have no connections: settled inline.
        if (m_connections)
            prefetchConnected(step, signals);
    }

    // Properties by name (static, then dynamic). Reading an unknown name gives
    // undefined; writing one returns false.
    ZVariant property(std::string_view name) const;
    bool setProperty(std::string_view name, const ZVariant &value);
    bool resetProperty(std::string_view name);

    // Connects a signal (absolute method index) of `sender` to a function. When
    // `context` is given, the connection ends when the context is destroyed.
    static ZConnection connect(const ZObject *sender, int signalIndex, const ZObject *context, ZSlotFunction slot);
    // By signal name ("destroyed", "accentChanged").
    static ZConnection connect(const ZObject *sender, std::string_view signalName, const ZObject *context,
                               ZSlotFunction slot);
    static bool disconnect(const ZConnection &connection);
    // Links a record to a signal of `sender` for `receiver` (its `notify` set), as
    // connect() would connect it; false, and the record left unlinked, where connect()
    // would fail.
    static bool link(ZSignalRecord *record, ZSignalReceiver *receiver, ZObject *sender, int signalIndex);
    // Ends a record's link (nothing when it is not linked).
    static void unlink(ZSignalRecord *record);
    // Moves a record to new storage, keeping its link, its receiver and its place.
    static void relink(ZSignalRecord *from, ZSignalRecord *to);
    // The one function told of every object as its destruction begins (null: none).
    // The engine's forgets the objects a binding's run read and then destroyed, so
    // that none of its records is linked to a freed object after the run.
    using DestructionWatch = void (*)(ZObject *object);
    static void setDestructionWatch(DestructionWatch watch);
    // Number of live connections of one signal (for tests and diagnostics).
    int receivers(int signalIndex) const;
    bool hasConnections(int signalIndex) const;
    bool hasAnyConnections() const { return m_connections != nullptr; }

    // Signals of ZObject.
    void destroyed(ZObject *object);
    void objectNameChanged();
    enum : int { DestroyedSignal = 0, ObjectNameChangedSignal = 1 };

    // The dynamic meta-object, when the framework gave the object one, and the
    // values of its dynamic properties.
    const ZDynamicMetaObject *dynamicMetaObject() const { return m_dynamic; }
    std::vector<ZVariant> &dynamicValues() { return m_dynamicValues; }
    const std::vector<ZVariant> &dynamicValues() const { return m_dynamicValues; }

    // Attached objects: one per attachee and key (the attached type). `factory`
    // creates the object with the attachee as its parent, so the attachee owns it.
    using AttachedFactory = ZObject *(*)(ZObject *attachee);
    static ZObject *attachedObject(ZObject *attachee, const void *key, AttachedFactory factory, bool create);
    // The object an attached object belongs to (null for ordinary objects).
    ZObject *attachee() const { return m_attachedTo; }
    const std::vector<std::pair<const void *, ZObject *>> &attachedObjects() const { return m_attached; }

    // The engine keeps per-object data (its binding records, the document context)
    // behind this slot; destroyed with the object, after its children.
    struct ExtraData {
        // `kind`: what the owner of the data tells its own by, without a type test.
        explicit ExtraData(const void *kind = nullptr) : kind(kind) {}
        virtual ~ExtraData() = default;
        const void *const kind;
    };
    ExtraData *extraData() const { return m_extra.get(); }
    void setExtraData(std::unique_ptr<ExtraData> data) { m_extra = std::move(data); }
    // A few bits the owner of the extra data may set for its own use, kept in the
    // object itself so that a test of one needs no look at the data (a write asks
    // whether anything intercepts it on every property write).
    bool hasExtraFlag(unsigned char flag) const { return (m_state & std::uint64_t(flag) << kExtraFlagsShift) != 0; }
    void setExtraFlag(unsigned char flag) { m_state |= std::uint64_t(flag) << kExtraFlagsShift; }

private:
    friend class ZDynamicMetaObject;
    friend class ZMetaObject;
    friend std::shared_ptr<ZObjectGuardRecord> zObjectGuardRecord(ZObject *object);
    struct Connections;
    void removeFromSiblings();
    void prefetchConnected(int step, const SignalSet &signals) const;

    // What every emission, property read and write looks at comes first, beside the
    // virtual table, so that it shares the object's first cache line. (The
    // connections are destroyed after the members below them: nothing of theirs
    // looks at the others.)
    // One word: bits 0..47 the signals with a list of connections (bit s for every
    // signal s below kListedExact, the bit kListedExact for all higher ones: an
    // emission of a lower signal without a list ends at one test of it), bits 48..55
    // the owner's extra flags, bit 56 set while the object is destroyed.
    static constexpr unsigned kListedExact = 47;
    static constexpr unsigned kExtraFlagsShift = 48;
    static constexpr std::uint64_t kDestroying = std::uint64_t(1) << 56;
    std::uint64_t m_state = 0;
    static unsigned listedBit(int signal)
    {
        return unsigned(signal) < kListedExact ? unsigned(signal) : kListedExact;
    }
    bool isListed(int signal) const { return (m_state >> listedBit(signal)) & 1; }
    const ZDynamicMetaObject *m_dynamic = nullptr;
    std::unique_ptr<Connections> m_connections;
    ZObject *m_parent = nullptr;
    std::vector<ZObject *> m_children;
    std::string m_objectName;
    std::shared_ptr<ZObjectGuardRecord> m_guard;
    ZObject *m_attachedTo = nullptr;
    std::vector<std::pair<const void *, ZObject *>> m_attached;
    std::unique_ptr<ExtraData> m_extra;
    // Last, beside the first members of a subclass (which may keep what bindings read
    // most there): the values of document-declared properties.
    std::vector<ZVariant> m_dynamicValues;
};

// An object in its base destructor (it emits `destroyed` from there) is only a
// ZObject any more, whatever its dynamic meta-object still says: a cast to a derived
// class then gives null instead of a pointer to a part already destroyed.
inline const ZObject *ZMetaObject::cast(const ZObject *object) const
{
    if (!object)
        return nullptr;
    if (object->isBeingDestroyed())
        return this == &ZObject::staticMetaObject ? object : nullptr;
    return object->metaObject()->inherits(this) ? object : nullptr;
}

inline ZObject *ZMetaObject::cast(ZObject *object) const
{
    return const_cast<ZObject *>(cast(static_cast<const ZObject *>(object)));
}

inline void ZMetaObject::activate(ZObject *sender, const ZMetaObject *mo, int localSignalIndex, ZVariant **argv)
{
    if (sender && sender->isListed(mo->methodOffset() + localSignalIndex))
        activateConnected(sender, mo, localSignalIndex, argv);
}

// Casts along the meta-object chain (no RTTI needed): null when `o` is not a T.
template <class T>
T *zobject_cast(ZObject *o)
{
    return o ? static_cast<T *>(T::staticMetaObject.cast(o)) : nullptr;
}
template <class T>
const T *zobject_cast(const ZObject *o)
{
    return o ? static_cast<const T *>(T::staticMetaObject.cast(o)) : nullptr;
}
