#include "zmetaobject.h"

#include "zobject.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace {
std::string_view nameOf(const char *signature)
{
    std::string_view s(signature ? signature : "");
    auto p = s.find('(');
    return p == std::string_view::npos ? s : s.substr(0, p);
}

std::vector<std::string> splitList(std::string_view s)
{
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::size_t start = 0;
    while (true) {
        auto p = s.find(',', start);
        out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos)
            break;
        start = p + 1;
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// ZMetaEnum

const char *ZMetaEnum::scope() const
{
    return m_scope ? m_scope->className() : nullptr;
}

const char *ZMetaEnum::key(int i) const
{
    return (m_d && i >= 0 && i < m_d->keyCount) ? m_d->keys[i] : nullptr;
}

int ZMetaEnum::value(int i) const
{
    return (m_d && i >= 0 && i < m_d->keyCount) ? m_d->values[i] : -1;
}

int ZMetaEnum::keyToValue(const char *key, bool *ok) const
{
    if (ok)
        *ok = false;
    if (!m_d || !key)
        return -1;
    std::string_view k(key);
    // Accept "Scope::Enum::Key" and "Scope::Key" as well as the bare key.
    auto sep = k.rfind("::");
    if (sep != std::string_view::npos) {
        std::string_view qual = k.substr(0, sep);
        std::string_view scopeName = m_scope ? m_scope->className() : "";
        std::string enumQualified = std::string(scopeName) + "::" + m_d->name;
        if (qual != scopeName && qual != enumQualified && qual != m_d->name)
            return -1;
        k = k.substr(sep + 2);
    }
    return bareKeyToValue(k, ok);
}

int ZMetaEnum::bareKeyToValue(std::string_view key, bool *ok) const
{
    if (ok)
        *ok = false;
    if (!m_d)
        return -1;
    // Most keys differ in their first letter: compared before the whole key is.
    const char first = key.empty() ? '\0' : key[0];
    for (int i = 0; i < m_d->keyCount; ++i)
        if (m_d->keys[i][0] == first && key == m_d->keys[i]) {
            if (ok)
                *ok = true;
            return m_d->values[i];
        }
    return -1;
}

const char *ZMetaEnum::valueToKey(int value) const
{
    if (!m_d)
        return nullptr;
    for (int i = 0; i < m_d->keyCount; ++i)
        if (m_d->values[i] == value)
            return m_d->keys[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// ZMetaMethod

std::string ZMetaMethod::name() const
{
    return m_d ? std::string(nameOf(m_d->signature)) : std::string();
}

namespace {
// The parameter types of a signature, between its brackets; empty when it has none.
std::string_view parameterList(const ZMetaMethodData *d)
{
    if (!d)
        return {};
    std::string_view s(d->signature);
    auto open = s.find('('), close = s.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1)
        return {};
    return s.substr(open + 1, close - open - 1);
}
}  // namespace

std::vector<std::string> ZMetaMethod::parameterTypes() const
{
    const std::string_view list = parameterList(m_d);
    return list.empty() ? std::vector<std::string>{} : splitList(list);
}

std::vector<std::string> ZMetaMethod::parameterNames() const
{
    return m_d ? splitList(m_d->parameterNames ? m_d->parameterNames : "") : std::vector<std::string>{};
}

// Counted in the signature itself: every call through invoke() asks for it.
int ZMetaMethod::parameterCount() const
{
    const std::string_view list = parameterList(m_d);
    return list.empty() ? 0 : static_cast<int>(std::count(list.begin(), list.end(), ',')) + 1;
}

bool ZMetaMethod::invoke(ZObject *object, ZVariant *result, const ZVariantList &args) const
{
    if (!m_d || !object)
        return false;
    if (static_cast<int>(args.size()) != parameterCount())
        return false;
    std::vector<ZVariant> copies(args);
    std::vector<ZVariant *> argv(copies.size() + 1);
    argv[0] = result;
    for (std::size_t i = 0; i < copies.size(); ++i)
        argv[i + 1] = &copies[i];
    return ZMetaObject::metacall(object, ZMetaCall::InvokeMetaMethod, m_index, argv.data());
}

// ---------------------------------------------------------------------------
// ZMetaProperty

namespace {
// Every class's table of property type ids. A compiled-in class keeps its table for
// the life of the process; listed here, the table stays reachable even once the
// library holding the class is unloaded. A dynamic meta-object frees its own when
// it goes.
struct TypeIdTables {
    std::mutex lock;
    std::unordered_set<const std::atomic<int> *> tables;
};
TypeIdTables &typeIdTables()
{
    static auto *t = new TypeIdTables;
    return *t;
}
}  // namespace

int ZMetaProperty::typeId() const
{
    if (!m_d)
        return ZMetaTypeId::Void;
    // Kept by the declaring class, one entry a property; kUnknown until worked out.
    constexpr int kUnknown = -1;
    std::atomic<int> *cached = nullptr;
    if (m_mo && m_d >= m_mo->m_properties && m_d < m_mo->m_properties + m_mo->m_propertyCount) {
        cached = m_mo->m_propertyTypeIds.load(std::memory_order_acquire);
        if (!cached) {
            auto *fresh = new std::atomic<int>[m_mo->m_propertyCount];
            for (int i = 0; i < m_mo->m_propertyCount; ++i)
                fresh[i].store(kUnknown, std::memory_order_relaxed);
            TypeIdTables &all = typeIdTables();
            std::lock_guard<std::mutex> g(all.lock);
            if (m_mo->m_propertyTypeIds.compare_exchange_strong(cached, fresh, std::memory_order_acq_rel)) {
                all.tables.insert(fresh);
                cached = fresh;
            } else {
                delete[] fresh;
            }
        }
        cached += m_d - m_mo->m_properties;
        if (const int id = cached->load(std::memory_order_relaxed); id != kUnknown)
            return id;
    }
    const int id = isEnumType() ? int(ZMetaTypeId::Int) : ZMetaType::fromName(m_d->typeName);
    if (cached && id != ZMetaTypeId::Void)
        cached->store(id, std::memory_order_relaxed);
    return id;
}

int ZMetaProperty::notifySignalIndex() const
{
    if (!m_d || !m_mo)
        return -1;
    if (m_d->notifySignal >= 0)
        return m_mo->methodOffset() + m_d->notifySignal;
    if (m_d->notifySignalName)
        return m_mo->indexOfSignal(m_d->notifySignalName);
    return -1;
}

ZMetaMethod ZMetaProperty::notifySignal() const
{
    int i = notifySignalIndex();
    return i < 0 ? ZMetaMethod() : m_mo->method(i);
}

ZMetaEnum ZMetaProperty::enumerator() const
{
    if (!m_d || !m_mo || !m_d->typeName)
        return {};
    std::string_view t(m_d->typeName);
    auto sep = t.rfind("::");
    if (sep != std::string_view::npos)
        t = t.substr(sep + 2);
    int i = m_mo->indexOfEnumerator(t);
    return i < 0 ? ZMetaEnum() : m_mo->enumerator(i);
}

namespace {
// The entry of property `index` that a meta-call on `object` goes straight to: that of
// the class declaring it (`mo`) when the object is of that class or a subclass, which
// is where routing the call would end (every class's range lies above its base's, a
// dynamic meta-object's above its class's); null when the call is routed.
[[gnu::always_inline]] inline const ZMetaPropertyData *servingEntry(const ZMetaObject *mo, const ZObject *object, int index)
{
    // With a dynamic meta-object, the static classes are those of the part alive.
    const ZDynamicMetaObject *dyn = object->dynamicMetaObject();
    const ZMetaObject *chain = !dyn || mo == dyn ? object->metaObject() : object->zu_staticMetaObject();
    if (!mo || !chain->inherits(mo))
        return nullptr;
    const int local = index - mo->propertyOffset();
    return local >= 0 && local < mo->m_propertyCount ? &mo->m_properties[local] : nullptr;
}

// A property's meta-call: straight to the class that declares it where that class
// serves it (servingEntry), otherwise routed.
bool propertyMetacall(const ZMetaObject *mo, ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    const ZMetaPropertyData *d = servingEntry(mo, object, index);
    if (!d)
        return ZMetaObject::metacall(object, call, index, argv);
    // A property with accessors is served from them by zDefaultStaticMetacall (a class
    // with a meta-call of its own gives none): they are called here.
    if (call == ZMetaCall::WriteProperty && d->write) {
        if (argv && argv[0])
            d->write(object, *argv[0]);
        return true;
    }
    if (call == ZMetaCall::ReadProperty && d->read) {
        if (argv && argv[0])
            argv[0]->assignMade([&] { return d->read(object); });
        return true;
    }
    if (mo->m_staticMetacall)
        mo->m_staticMetacall(object, call, static_cast<int>(d - mo->m_properties), argv);
    return true;
}
}  // namespace

ZMetaProperty::Writer ZMetaProperty::writeAccessor(const ZObject *object) const
{
    if (!m_d || !object || !isWritable())
        return nullptr;
    const ZMetaPropertyData *d = servingEntry(m_mo, object, m_index);
    return d ? d->write : nullptr;
}

void ZMetaProperty::readInto(const ZObject *object, ZVariant &out) const
{
    if (!out.isUndefined())
        out = ZVariant();
    if (!m_d || !object || !isReadable())
        return;
    ZVariant *argv[1] = {&out};
    propertyMetacall(m_mo, const_cast<ZObject *>(object), ZMetaCall::ReadProperty, m_index, argv);
}

ZVariant ZMetaProperty::read(const ZObject *object) const
{
    if (!m_d || !object || !isReadable())
        return ZVariant();
    // As propertyMetacall serves a read, with the accessor's value returned as it is
    // made rather than made in a value handed down; any other read is the meta-call's.
    ZObject *o = const_cast<ZObject *>(object);
    if (const ZMetaPropertyData *d = servingEntry(m_mo, o, m_index); d && d->read)
        return d->read(o);
    ZVariant out;
    ZVariant *argv[1] = {&out};
    propertyMetacall(m_mo, o, ZMetaCall::ReadProperty, m_index, argv);
    return out;
}

bool ZMetaProperty::write(ZObject *object, const ZVariant &value) const
{
    if (!m_d || !object || !isWritable())
        return false;
    // A write's meta-call only reads its value (every handler takes it as it stands or
    // copies it): it is handed over where it is, with no copy first.
    ZVariant *argv[1] = {const_cast<ZVariant *>(&value)};
    return propertyMetacall(m_mo, object, ZMetaCall::WriteProperty, m_index, argv);
}

bool ZMetaProperty::write(ZObject *object, ZVariant &&value) const
{
    if (!m_d || !object || !isWritable())
        return false;
    ZVariant *argv[1] = {&value};
    return propertyMetacall(m_mo, object, ZMetaCall::WriteProperty, m_index, argv);
}

bool ZMetaProperty::reset(ZObject *object) const
{
    if (!m_d || !object || !isResettable())
        return false;
    ZVariant *argv[1] = {nullptr};
    return propertyMetacall(m_mo, object, ZMetaCall::ResetProperty, m_index, argv);
}

// ---------------------------------------------------------------------------
// ZMetaObject

namespace {

// The entries (`count`) of the classes above `super`, kept in `cache` once worked out.
int chainOffset(const ZMetaObject *super, int ZMetaObject::*count, std::atomic<int> &cache)
{
    int n = cache.load(std::memory_order_relaxed);
    if (n < 0) {
        n = 0;
        for (const ZMetaObject *m = super; m; m = m->m_superClass)
            n += m->*count;
        cache.store(n, std::memory_order_relaxed);
    }
    return n;
}

}  // namespace

int ZMetaObject::workOutMethodOffset() const
{
    return chainOffset(m_superClass, &ZMetaObject::m_methodCount, m_methodOffset);
}

int ZMetaObject::workOutPropertyOffset() const
{
    return chainOffset(m_superClass, &ZMetaObject::m_propertyCount, m_propertyOffset);
}

int ZMetaObject::enumeratorOffset() const
{
    int n = 0;
    for (const ZMetaObject *m = m_superClass; m; m = m->m_superClass)
        n += m->m_enumCount;
    return n;
}

int ZMetaObject::classInfoOffset() const
{
    int n = 0;
    for (const ZMetaObject *m = m_superClass; m; m = m->m_superClass)
        n += m->m_classInfoCount;
    return n;
}

namespace {

// The class of the chain that declares entry `index` (methods or properties), and its
// entry: found walking down from `off`, the first index of `mo`'s own entries, so that
// no level's offset is computed again. Null when no class declares it.
template <class Data>
std::pair<const ZMetaObject *, const Data *> declaredEntry(const ZMetaObject *mo, int index, int off,
                                                          int ZMetaObject::*count, const Data *ZMetaObject::*entries)
{
    while (index < off && mo->m_superClass) {
        mo = mo->m_superClass;
        off -= mo->*count;
    }
    if (index < off)
        return {nullptr, nullptr};
    return {mo, &(mo->*entries)[index - off]};
}

}  // namespace

ZMetaMethod ZMetaObject::method(int index) const
{
    if (index < 0)
        return {};
    int off = methodOffset();
    if (index >= off + m_methodCount)
        return {};
    auto [m, d] = declaredEntry(this, index, off, &ZMetaObject::m_methodCount, &ZMetaObject::m_methods);
    return m ? ZMetaMethod(m, index, d) : ZMetaMethod();
}

ZMetaProperty ZMetaObject::chainProperty(int index) const
{
    if (index < 0)
        return {};
    int off = propertyOffset();
    if (index >= off + m_propertyCount)
        return {};
    auto [m, d] = declaredEntry(this, index, off, &ZMetaObject::m_propertyCount, &ZMetaObject::m_properties);
    return m ? ZMetaProperty(m, index, d) : ZMetaProperty();
}

ZMetaEnum ZMetaObject::enumerator(int index) const
{
    if (index < 0)
        return {};
    int off = enumeratorOffset();
    if (index >= off + m_enumCount)
        return {};
    if (index >= off)
        return ZMetaEnum(this, &m_enums[index - off]);
    return m_superClass ? m_superClass->enumerator(index) : ZMetaEnum();
}

const ZClassInfoData *ZMetaObject::classInfo(int index) const
{
    if (index < 0)
        return nullptr;
    int off = classInfoOffset();
    if (index >= off + m_classInfoCount)
        return nullptr;
    if (index >= off)
        return &m_classInfo[index - off];
    return m_superClass ? m_superClass->classInfo(index) : nullptr;
}

int ZMetaObject::indexOfProperty(std::string_view name) const
{
    if (name.empty())
        return -1;
    // The first character tells most names apart without measuring them.
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_propertyCount; ++i) {
            const char *n = m->m_properties[i].name;
            if (n && n[0] == name[0] && name == n)
                return m->propertyOffset() + i;
        }
    return -1;
}

int ZMetaObject::indexOfMethod(std::string_view signature) const
{
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_methodCount; ++i)
            if (signature == m->m_methods[i].signature)
                return m->methodOffset() + i;
    return -1;
}

std::vector<int> ZMetaObject::indexesOfMethodName(std::string_view name) const
{
    std::vector<int> out;
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_methodCount; ++i)
            if (nameOf(m->m_methods[i].signature) == name)
                out.push_back(m->methodOffset() + i);
    return out;
}

int ZMetaObject::indexOfSignal(std::string_view name) const
{
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_methodCount; ++i)
            if (m->m_methods[i].kind == ZMethodKind::Signal &&
                (nameOf(m->m_methods[i].signature) == name || name == m->m_methods[i].signature))
                return m->methodOffset() + i;
    return -1;
}

int ZMetaObject::indexOfEnumerator(std::string_view name) const
{
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_enumCount; ++i)
            if (name == m->m_enums[i].name)
                return m->enumeratorOffset() + i;
    return -1;
}

int ZMetaObject::indexOfClassInfo(std::string_view name) const
{
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = m->m_classInfoCount - 1; i >= 0; --i)
            if (name == m->m_classInfo[i].name)
                return m->classInfoOffset() + i;
    return -1;
}

const char *ZMetaObject::classInfoValue(std::string_view name) const
{
    const ZClassInfoData *ci = classInfo(indexOfClassInfo(name));
    return ci ? ci->value : nullptr;
}

int ZMetaObject::enumValueForKey(std::string_view key, bool *ok, ZMetaEnum *found) const
{
    if (ok)
        *ok = false;
    // The key ends at a NUL, as the C string the qualifier check takes does. A bare
    // key (the usual case) is compared with each enumeration's keys directly; a
    // qualified one goes through each enumeration's own check of its qualifier.
    const std::string k(key);
    const std::string_view upToNul(k.c_str());
    const bool bare = upToNul.find("::") == std::string_view::npos;
    for (const ZMetaObject *m = this; m; m = m->m_superClass)
        for (int i = 0; i < m->m_enumCount; ++i) {
            ZMetaEnum e(m, &m->m_enums[i]);
            bool hit = false;
            const int v = bare ? e.bareKeyToValue(upToNul, &hit) : e.keyToValue(k.c_str(), &hit);
            if (hit) {
                if (ok)
                    *ok = true;
                if (found)
                    *found = e;
                return v;
            }
        }
    return -1;
}

namespace {
// Serves a meta-call from `m`'s own range when the index falls in it: 1 served, 0
// past the range (no class above serves it), -1 below it.
int serveFromOwnRange(const ZMetaObject *m, ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    const bool methodCall = call == ZMetaCall::InvokeMetaMethod;
    const int off = methodCall ? m->methodOffset() : m->propertyOffset();
    if (index < off)
        return -1;
    if (index - off >= (methodCall ? m->m_methodCount : m->m_propertyCount))
        return 0;
    if (m->m_staticMetacall)
        m->m_staticMetacall(object, call, index - off, argv);
    return 1;
}
}  // namespace

bool ZMetaObject::metacall(ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    if (!object || index < 0 || call == ZMetaCall::IndexOfMethod)
        return false;
    // Every class's zu_metacall offers the call to its base first and serves its own
    // range through its static meta-call: the class whose range holds the index is
    // found from the cached offsets, up from the object's own class, with no walk
    // down the chain of calls. A dynamic meta-object serves its own range first; the
    // rest is found up from the class of the object's part that is alive (while the
    // object is destroyed, the parts already gone serve nothing, as their
    // zu_metacall would not be reached).
    const ZMetaObject *m = object->metaObject();
    if (const ZDynamicMetaObject *dyn = object->dynamicMetaObject()) {
        if (const int served = serveFromOwnRange(dyn, object, call, index, argv); served >= 0)
            return served == 1;
        m = object->zu_staticMetaObject();
    }
    for (; m; m = m->m_superClass)
        if (const int served = serveFromOwnRange(m, object, call, index, argv); served >= 0)
            return served == 1;
    return false;
}

void zDefaultStaticMetacall(const ZMetaObject *mo, ZObject *object, ZMetaCall call, int localIndex, ZVariant **argv)
{
    switch (call) {
    case ZMetaCall::InvokeMetaMethod: {
        if (localIndex < 0 || localIndex >= mo->m_methodCount)
            return;
        const ZMetaMethodData &m = mo->m_methods[localIndex];
        if (m.kind == ZMethodKind::Signal)
            ZMetaObject::activate(object, mo, localIndex, argv);
        else if (m.invoke)
            m.invoke(object, argv);
        return;
    }
    case ZMetaCall::ReadProperty: {
        const ZMetaPropertyData &p = mo->m_properties[localIndex];
        if (p.read && argv && argv[0])
            argv[0]->assignMade([&] { return p.read(object); });
        return;
    }
    case ZMetaCall::WriteProperty: {
        const ZMetaPropertyData &p = mo->m_properties[localIndex];
        if (p.write && argv && argv[0])
            p.write(object, *argv[0]);
        return;
    }
    case ZMetaCall::ResetProperty: {
        const ZMetaPropertyData &p = mo->m_properties[localIndex];
        if (p.reset)
            p.reset(object);
        return;
    }
    case ZMetaCall::IndexOfMethod:
        return;
    }
}

// ---------------------------------------------------------------------------
// ZDynamicMetaObject

ZDynamicMetaObject::ZDynamicMetaObject(const ZMetaObject *super, std::string className,
                                       std::vector<Property> properties, std::vector<Method> methods)
    : ZMetaObject{}, m_name(std::move(className)), m_props(std::move(properties)), m_extra(std::move(methods))
{
    // Method table: one change signal per property, then the extra methods.
    const std::size_t n = m_props.size() + m_extra.size();
    m_signatures.reserve(n);
    m_paramNames.reserve(n);
    for (auto &p : m_props) {
        m_signatures.push_back(p.name + "Changed()");
        m_paramNames.emplace_back();
        if (p.typeId == ZMetaTypeId::ZVariant && !p.typeName.empty() && p.typeName != "var" && p.typeName != "variant")
            p.typeId = ZMetaType::fromName(p.typeName) ? ZMetaType::fromName(p.typeName) : ZMetaTypeId::ZVariant;
    }
    for (auto &m : m_extra) {
        std::string sig = m.name + "(";
        std::string names;
        for (std::size_t i = 0; i < m.parameterNames.size(); ++i) {
            sig += (i ? ",ZVariant" : "ZVariant");
            names += (i ? "," : "") + m.parameterNames[i];
        }
        sig += ")";
        m_signatures.push_back(sig);
        m_paramNames.push_back(names);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const bool isSignal = i < m_props.size() || m_extra[i - m_props.size()].isSignal;
        m_methodData.push_back({m_signatures[i].c_str(), m_paramNames[i].c_str(), isSignal ? "void" : "ZVariant",
                                isSignal ? ZMethodKind::Signal : ZMethodKind::Method});
    }
    m_typeNames.reserve(m_props.size());
    for (auto &p : m_props)
        m_typeNames.push_back(ZMetaType::name(p.typeId));
    for (std::size_t i = 0; i < m_props.size(); ++i) {
        unsigned flags = ZPropertyFlags::Readable | ZPropertyFlags::Scriptable | ZPropertyFlags::Designable;
        if (!m_props[i].readOnly)
            flags |= ZPropertyFlags::Writable | ZPropertyFlags::Resettable;
        if (m_props[i].required)
            flags |= ZPropertyFlags::Required;
        m_propData.push_back({m_props[i].name.c_str(), m_typeNames[i].c_str(), flags, static_cast<int>(i)});
    }
    m_className = m_name.c_str();
    m_superClass = super;
    m_methods = m_methodData.data();
    m_methodCount = static_cast<int>(m_methodData.size());
    m_properties = m_propData.data();
    m_propertyCount = static_cast<int>(m_propData.size());
    m_staticMetacall = &ZDynamicMetaObject::dynamicMetacall;
}

ZDynamicMetaObject::~ZDynamicMetaObject()
{
    if (std::atomic<int> *table = m_propertyTypeIds.load(std::memory_order_acquire)) {
        TypeIdTables &all = typeIdTables();
        {
            std::lock_guard<std::mutex> g(all.lock);
            all.tables.erase(table);
        }
        delete[] table;
    }
}

void ZDynamicMetaObject::install(ZObject *object) const
{
    if (!object || !object->metaObject()->inherits(m_superClass))
        return;
    object->m_dynamic = this;
    object->m_dynamicValues.assign(m_props.size(), ZVariant());
    for (std::size_t i = 0; i < m_props.size(); ++i) {
        // Typed properties start at their type's zero value, as declared properties do.
        switch (m_props[i].typeId) {
        case ZMetaTypeId::Bool: object->m_dynamicValues[i] = false; break;
        case ZMetaTypeId::Int: object->m_dynamicValues[i] = 0; break;
        case ZMetaTypeId::Double: object->m_dynamicValues[i] = 0.0; break;
        case ZMetaTypeId::ZString: object->m_dynamicValues[i] = ZString(); break;
        case ZMetaTypeId::ZObjectStar: object->m_dynamicValues[i] = ZVariant::null(); break;
        default: break;
        }
    }
}

bool ZDynamicMetaObject::writeValue(ZObject *object, int localProperty, const ZVariant &value)
{
    const ZDynamicMetaObject *dyn = object ? object->m_dynamic : nullptr;
    if (!dyn || localProperty < 0 || localProperty >= static_cast<int>(dyn->m_props.size()))
        return false;
    const Property &p = dyn->m_props[localProperty];
    ZVariant &slot = object->m_dynamicValues[localProperty];
    // A value of the property's type is stored as it stands (most writes, and most of
    // them leave the value as it was); another is converted first.
    if (p.typeId == ZMetaTypeId::ZVariant || value.isUndefined() || value.typeId() == p.typeId) {
        if (slot.typeId() == value.typeId() && slot == value)
            return true;
        slot = value;
    } else {
        bool ok = false;
        ZVariant converted = value.convertedTo(p.typeId, &ok);
        if (!ok)
            return false;
        if (slot.typeId() == converted.typeId() && slot == converted)
            return true;
        slot = std::move(converted);
    }
    ZMetaObject::activate(object, dyn, dyn->notifySignalOfProperty(localProperty));
    return true;
}

void ZDynamicMetaObject::dynamicMetacall(ZObject *object, ZMetaCall call, int index, ZVariant **argv)
{
    const ZDynamicMetaObject *dyn = object->m_dynamic;
    if (!dyn)
        return;
    switch (call) {
    case ZMetaCall::InvokeMetaMethod: {
        if (index < 0 || index >= dyn->m_methodCount)
            return;
        if (dyn->m_methodData[index].kind == ZMethodKind::Signal) {
            ZMetaObject::activate(object, dyn, index, argv);
            return;
        }
        const Method &m = dyn->m_extra[index - dyn->m_props.size()];
        if (m.call) {
            ZVariantList args;
            for (std::size_t i = 0; i < m.parameterNames.size(); ++i)
                args.push_back(argv && argv[i + 1] ? *argv[i + 1] : ZVariant());
            ZVariant r = m.call(object, args);
            if (argv && argv[0])
                *argv[0] = r;
        }
        return;
    }
    case ZMetaCall::ReadProperty:
        if (argv && argv[0] && index >= 0 && index < static_cast<int>(object->m_dynamicValues.size()))
            *argv[0] = object->m_dynamicValues[index];
        return;
    case ZMetaCall::WriteProperty:
        if (argv && argv[0])
            writeValue(object, index, *argv[0]);
        return;
    case ZMetaCall::ResetProperty:
        writeValue(object, index, ZVariant());
        return;
    case ZMetaCall::IndexOfMethod:
        return;
    }
}
