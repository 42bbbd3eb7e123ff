// Helpers for writing the meta-object tables of native types.
//
// A class keeps its signals in an enumeration named `Signal` whose values are the
// local method indices of the signals (signals come first in its method table), and
// marks it with ZVIREO_SIGNALS so that zvNotify() knows which meta-object a signal
// belongs to:
//
//     class ZVireoRectangle : public ZVireoItem {
//         Z_OBJECT
//     public:
//         enum Signal : int { ColorChanged, RadiusChanged };
//         ZVIREO_SIGNALS
//         ZColor color() const;
//         void setColor(const ZColor &c);     // zvAssign(this, m_color, c, ColorChanged)
//         ...
//     };
//
// and in the source file the tables are constant data built with constexpr helpers:
//
//     constexpr ZMetaMethodData kMethods[] = {zvSignal("colorChanged()"), zvSignal("radiusChanged()")};
//     constexpr ZMetaPropertyData kProperties[] = {
//         zvProperty<&C::color, &C::setColor>("color", C::ColorChanged),
//         zvProperty<&C::radius, &C::setRadius>("radius", C::RadiusChanged),
//         zvConstant<&C::border>("border", "ZVireoBorder*"),
//     };
//     ZVIREO_META_OBJECT(ZVireoRectangle, ZVireoItem, kInfo, zvNone, kMethods, kProperties)
//
// Connect to such a signal with zvConnect(sender, Class::ColorChanged, context, fn):
// ZObject::connect itself takes absolute method indices.
//
// Accessors are ordinary member functions; the helpers convert between their C++
// types and ZVariant (bool, int, double, ZString, std::string, ZColor, ZFont,
// ZVariant, ZVariantList, enumerations as int, pointers to Z_OBJECT classes). The
// type name of a property is taken from the getter's type; enumerations and object
// pointers must name it ("TransformOrigin", "ZVireoItem*"), which the compiler
// enforces. Enumerations used for properties need a fixed underlying type
// (`enum Mode : int`), so that any number written is a value the setter can check. A
// setter may return void or bool (false: the value was refused).
#pragma once

#include <zmetaobject.h>
#include <zobject.h>
#include <zvariant.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Signals

// Declares, inside a class with an enumeration `Signal`, which meta-object owns those
// signals (found by argument-dependent lookup from the enumeration type).
#define ZVIREO_SIGNALS                                                                   \
    friend const ZMetaObject *zvSignalOwner(Signal) { return &staticMetaObject; }

// Emits a signal of the class that declared it (arguments as argv[1..]).
template <class S>
inline void zvNotify(ZObject *sender, S signal, ZVariant **argv = nullptr)
{
    ZMetaObject::activate(sender, zvSignalOwner(signal), static_cast<int>(signal), argv);
}

// Connects a signal of the class that declared it (local index in its enumeration) to a
// function; ZObject::connect takes absolute method indices.
template <class S>
inline ZConnection zvConnect(const ZObject *sender, S signal, const ZObject *context, ZSlotFunction slot)
{
    return ZObject::connect(sender, zvSignalOwner(signal)->methodOffset() + static_cast<int>(signal), context,
                            std::move(slot));
}

// Emits a signal with arguments.
template <class S, class... A>
inline void zvEmit(ZObject *sender, S signal, A &&...args)
{
    ZVariant values[] = {ZVariant(), ZVariant(std::forward<A>(args))...};
    ZVariant *argv[sizeof...(A) + 1];
    for (std::size_t i = 0; i < sizeof...(A) + 1; ++i)
        argv[i] = &values[i];
    ZMetaObject::activate(sender, zvSignalOwner(signal), static_cast<int>(signal), argv);
}

// Two values count as the same when they compare equal; NaN is the same as NaN, so a
// NaN written twice does not announce a change twice.
template <class T>
inline bool zvSame(const T &a, const T &b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

// Stores a value and emits the signal when it changed. Returns whether it changed.
template <class T, class V, class S>
inline bool zvAssign(ZObject *self, T &field, V &&value, S signal)
{
    if (zvSame<T>(field, value))
        return false;
    field = std::forward<V>(value);
    zvNotify(self, signal);
    return true;
}

// ---------------------------------------------------------------------------
// Conversions between accessor types and ZVariant

template <class T, class Enable = void>
struct ZvType {
    // Enumerations travel as int; their type name must be given.
    static_assert(std::is_enum_v<T>, "no ZVariant conversion for this accessor type");
    static constexpr const char *name = nullptr;
    static ZVariant to(T v) { return ZVariant(static_cast<int>(v)); }
    static bool from(const ZVariant &v, T &out)
    {
        bool ok = false;
        int i = v.toInt(&ok);
        if (!ok || !v.isNumber())
            return false;
        out = static_cast<T>(i);
        return true;
    }
};

template <>
struct ZvType<bool> {
    static constexpr const char *name = "bool";
    static ZVariant to(bool v) { return ZVariant(v); }
    static bool from(const ZVariant &v, bool &out)
    {
        out = v.toBool();
        return true;
    }
};

template <>
struct ZvType<int> {
    static constexpr const char *name = "int";
    static ZVariant to(int v) { return ZVariant(v); }
    static bool from(const ZVariant &v, int &out)
    {
        bool ok = false;
        out = v.toInt(&ok);
        return ok && v.isValid();
    }
};

template <>
struct ZvType<double> {
    static constexpr const char *name = "double";
    static ZVariant to(double v) { return ZVariant(v); }
    static bool from(const ZVariant &v, double &out)
    {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
};

template <>
struct ZvType<ZString> {
    static constexpr const char *name = "ZString";
    static ZVariant to(const ZString &v) { return ZVariant(v); }
    static bool from(const ZVariant &v, ZString &out)
    {
        out = v.isNullish() ? ZString() : v.toString();
        return true;
    }
};

template <>
struct ZvType<std::string> {
    static constexpr const char *name = "ZString";
    static ZVariant to(const std::string &v) { return ZVariant(v); }
    static bool from(const ZVariant &v, std::string &out)
    {
        out = v.isNullish() ? std::string() : v.toString().toStdString();
        return true;
    }
};

template <>
struct ZvType<ZColor> {
    static constexpr const char *name = "ZColor";
    static ZVariant to(const ZColor &v) { return ZVariant(v); }
    static const ZColor *view(const ZVariant &v)
    {
        const ZColor *c = v.get<ZColor>();
        return c && c->isValid() ? c : nullptr;
    }
    static bool from(const ZVariant &v, ZColor &out)
    {
        out = v.toColor();
        return out.isValid() || v.isNullish();
    }
};

template <>
struct ZvType<ZFont> {
    static constexpr const char *name = "ZFont";
    static ZVariant to(const ZFont &v) { return ZVariant(v); }
    static bool from(const ZVariant &v, ZFont &out)
    {
        if (!v.holds<ZFont>())
            return false;
        out = v.toFont();
        return true;
    }
};

template <>
struct ZvType<ZVariant> {
    static constexpr const char *name = "ZVariant";
    static ZVariant to(const ZVariant &v) { return v; }
    static bool from(const ZVariant &v, ZVariant &out)
    {
        out = v;
        return true;
    }
};

template <>
struct ZvType<ZVariantList> {
    static constexpr const char *name = "ZVariantList";
    static ZVariant to(const ZVariantList &v) { return ZVariant(v); }
    static bool from(const ZVariant &v, ZVariantList &out)
    {
        if (v.isNullish()) {
            out.clear();
            return true;
        }
        if (!v.holds<std::shared_ptr<ZVariantList>>()) {
            // A single object assigned to a list property is a list of one.
            if (v.toObject()) {
                out = ZVariantList{v};
                return true;
            }
            return false;
        }
        out = v.toList();
        return true;
    }
};

// Pointers to classes of the object model; their type name must be given.
template <class T>
struct ZvType<T *, std::enable_if_t<std::is_base_of_v<ZObject, T>>> {
    static constexpr const char *name = nullptr;
    static ZVariant to(T *v) { return v ? ZVariant(static_cast<ZObject *>(v)) : ZVariant::null(); }
    static bool from(const ZVariant &v, T *&out)
    {
        if (v.isNullish()) {
            out = nullptr;
            return true;
        }
        ZObject *o = v.toObject();
        out = zobject_cast<T>(o);
        return out != nullptr;
    }
};

// ---------------------------------------------------------------------------
// Accessor thunks

template <class F>
struct ZvMember;
template <class C, class R>
struct ZvMember<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class R, class A>
struct ZvMember<R (C::*)(A)> {
    using Class = C;
    using Value = std::remove_cvref_t<A>;
    using Result = R;
};
template <class C, class R>
struct ZvMember<R (C::*)()> {
    using Class = C;
    using Result = R;
};

template <auto Getter>
ZVariant zvReadThunk(const ZObject *o)
{
    using M = ZvMember<decltype(Getter)>;
    const auto *c = static_cast<const typename M::Class *>(o);
    return ZvType<typename M::Value>::to((c->*Getter)());
}

// A type whose ZvType has `view(v)`: a pointer to the value when `v` holds one as it
// stands (what `from` would give), null otherwise.
template <class T, class = void>
struct ZvHasView : std::false_type {};
template <class T>
struct ZvHasView<T, std::void_t<decltype(ZvType<T>::view(std::declval<const ZVariant &>()))>> : std::true_type {};

template <auto Setter>
bool zvWriteThunk(ZObject *o, const ZVariant &v)
{
    using M = ZvMember<decltype(Setter)>;
    if constexpr (ZvHasView<typename M::Value>::value) {
        // A value held as it stands goes to the setter where it is, with no copy first.
        if (const typename M::Value *held = ZvType<typename M::Value>::view(v)) {
            auto *c = static_cast<typename M::Class *>(o);
            if constexpr (std::is_same_v<typename M::Result, bool>)
                return (c->*Setter)(*held);
            else {
                (c->*Setter)(*held);
                return true;
            }
        }
    }
    typename M::Value value{};
    if (!ZvType<typename M::Value>::from(v, value))
        return false;
    auto *c = static_cast<typename M::Class *>(o);
    if constexpr (std::is_same_v<typename M::Result, bool>)
        return (c->*Setter)(std::move(value));
    else {
        (c->*Setter)(std::move(value));
        return true;
    }
}

template <auto Resetter>
void zvResetThunk(ZObject *o)
{
    using M = ZvMember<decltype(Resetter)>;
    (static_cast<typename M::Class *>(o)->*Resetter)();
}

namespace ZVireoMetaDetail {
// Reached only in constant evaluation when a property's type cannot be told from its
// getter: the table then fails to compile.
inline const char *typeNameMissing() { return nullptr; }
constexpr const char *checkedTypeName(const char *given, const char *deduced)
{
    if (given)
        return given;
    if (!deduced)
        return typeNameMissing();  // not a constant expression: name the type
    return deduced;
}
}  // namespace ZVireoMetaDetail

// A property read through `Getter`, written through `Setter` and reset through
// `Resetter` (either may be nullptr). `notify` is the local index of its change signal
// (-1: none). `typeName` overrides the deduced type name.
template <auto Getter, auto Setter = nullptr, auto Resetter = nullptr>
constexpr ZMetaPropertyData zvProperty(const char *name, int notify, const char *typeName = nullptr,
                                       unsigned extraFlags = 0)
{
    using Value = typename ZvMember<decltype(Getter)>::Value;
    unsigned flags = ZPropertyFlags::ReadOnly | extraFlags;
    bool (*write)(ZObject *, const ZVariant &) = nullptr;
    void (*reset)(ZObject *) = nullptr;
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        flags |= ZPropertyFlags::Writable;
        write = &zvWriteThunk<Setter>;
    }
    if constexpr (!std::is_same_v<decltype(Resetter), std::nullptr_t>) {
        flags |= ZPropertyFlags::Resettable;
        reset = &zvResetThunk<Resetter>;
    }
    return ZMetaPropertyData{name,
                             ZVireoMetaDetail::checkedTypeName(typeName, ZvType<Value>::name),
                             flags,
                             notify,
                             0,
                             &zvReadThunk<Getter>,
                             write,
                             reset,
                             nullptr};
}

// A property whose change signal belongs to a base class (named, e.g. "widthChanged").
template <auto Getter, auto Setter = nullptr, auto Resetter = nullptr>
constexpr ZMetaPropertyData zvPropertyWithBaseSignal(const char *name, const char *baseSignal,
                                                     const char *typeName = nullptr)
{
    ZMetaPropertyData d = zvProperty<Getter, Setter, Resetter>(name, -1, typeName);
    d.notifySignalName = baseSignal;
    return d;
}

// A read-only property that never changes (group objects such as `border`).
template <auto Getter>
constexpr ZMetaPropertyData zvConstant(const char *name, const char *typeName = nullptr)
{
    return zvProperty<Getter>(name, -1, typeName, ZPropertyFlags::Constant);
}

// A signal "name(Types)" with its parameter names ("a,b").
constexpr ZMetaMethodData zvSignal(const char *signature, const char *parameterNames = "")
{
    return ZMetaMethodData{signature, parameterNames, "void", ZMethodKind::Signal, 0, 0, nullptr};
}

// ---------------------------------------------------------------------------
// Invokable methods

template <class T>
struct ZvArg {
    using Type = std::remove_cvref_t<T>;
};

template <class F>
struct ZvMethodTraits;
template <class C, class R, class... A>
struct ZvMethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr std::size_t arity = sizeof...(A);
    template <std::size_t I>
    using Arg = std::remove_cvref_t<std::tuple_element_t<I, std::tuple<A...>>>;
};
template <class C, class R, class... A>
struct ZvMethodTraits<R (C::*)(A...) const> : ZvMethodTraits<R (C::*)(A...)> {};

template <auto Method, std::size_t... I>
void zvInvokeImpl(ZObject *o, ZVariant **argv, std::index_sequence<I...>)
{
    using T = ZvMethodTraits<decltype(Method)>;
    auto *c = static_cast<typename T::Class *>(o);
    std::tuple<typename T::template Arg<I>...> args;
    bool ok = true;
    ((ok = ok && ZvType<typename T::template Arg<I>>::from(argv[I + 1] ? *argv[I + 1] : ZVariant(),
                                                          std::get<I>(args))),
     ...);
    if (!ok)
        return;
    if constexpr (std::is_void_v<typename T::Result>) {
        (c->*Method)(std::get<I>(args)...);
    } else {
        auto r = (c->*Method)(std::get<I>(args)...);
        if (argv[0])
            *argv[0] = ZvType<std::remove_cvref_t<decltype(r)>>::to(r);
    }
}

template <auto Method>
void zvInvokeThunk(ZObject *o, ZVariant **argv)
{
    using T = ZvMethodTraits<decltype(Method)>;
    zvInvokeImpl<Method>(o, argv, std::make_index_sequence<T::arity>{});
}

// An invokable "name(Types)" with parameter names, calling a member function.
template <auto Method>
constexpr ZMetaMethodData zvMethod(const char *signature, const char *parameterNames = "",
                                   const char *returnType = "void")
{
    return ZMetaMethodData{signature, parameterNames, returnType, ZMethodKind::Method, 0, 0, &zvInvokeThunk<Method>};
}

// ---------------------------------------------------------------------------
// Enumerations and the meta-object itself

template <std::size_t N>
constexpr ZMetaEnumData zvEnum(const char *name, const char *const (&keys)[N], const int (&values)[N],
                               unsigned flags = 0)
{
    return ZMetaEnumData{name, flags, static_cast<int>(N), keys, values};
}

inline constexpr std::nullptr_t zvNone = nullptr;

template <class T>
constexpr const T *zvTable(std::nullptr_t)
{
    return nullptr;
}
template <class T, std::size_t N>
constexpr const T *zvTable(const T (&a)[N])
{
    return a;
}
constexpr int zvCount(std::nullptr_t) { return 0; }
template <class T, std::size_t N>
constexpr int zvCount(const T (&)[N])
{
    return static_cast<int>(N);
}

// A property read served from a class's table, as zDefaultStaticMetacall serves it
// (inline: reads are the meta-call asked most).
inline void zvReadProperty(const ZMetaObject &mo, ZObject *object, int localIndex, ZVariant **argv)
{
    const ZMetaPropertyData &p = mo.m_properties[localIndex];
    if (p.read && argv && argv[0])
        argv[0]->assignMade([&] { return p.read(object); });
}

// Defines the meta-object of `Class` (derived from `Base`) from its tables; each
// argument is a table or zvNone. The static meta-call serves the accessors.
#define ZVIREO_META_OBJECT(Class, Base, Info, Enums, Methods, Properties)                                  \
    const ZMetaObject Class::staticMetaObject = {#Class,                                                   \
                                                 &Base::staticMetaObject,                                  \
                                                 zvTable<ZClassInfoData>(Info),                            \
                                                 zvCount(Info),                                            \
                                                 zvTable<ZMetaEnumData>(Enums),                            \
                                                 zvCount(Enums),                                           \
                                                 zvTable<ZMetaMethodData>(Methods),                        \
                                                 zvCount(Methods),                                         \
                                                 zvTable<ZMetaPropertyData>(Properties),                   \
                                                 zvCount(Properties),                                      \
                                                 &Class::zu_static_metacall};                              \
    void Class::zu_static_metacall(ZObject *o, ZMetaCall c, int i, ZVariant **a)                           \
    {                                                                                                      \
        if (c == ZMetaCall::ReadProperty)                                                                  \
            zvReadProperty(staticMetaObject, o, i, a);                                                     \
        else                                                                                               \
            zDefaultStaticMetacall(&staticMetaObject, o, c, i, a);                                         \
    }                                                                                                      \
    Z_OBJECT_IMPL(Class, Base)
