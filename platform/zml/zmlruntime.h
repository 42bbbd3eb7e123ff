// The value semantics of the script language and the run-time support of compiled
// bindings: one library of the engine.
//
// The interpreter and the C++ units zu-zmlc generates both call it: the number
// conversions, truthiness, typeof, equality and comparison, the text form, `+` on
// texts, the members and indexes of texts, lists, maps and colours, rounding,
// Math.max / min / sign, Number.isNaN / isFinite / isInteger, the colour arguments
// of Zu.rgba / hsla / lighter / darker, the text methods and toFixed, the global
// functions, and the choice and call of an invokable. The way a bare name is
// resolved follows the interpreter's rules (docs/ZML.md, "Expressions").
// Every property read records its dependency through the compiled context, as the
// interpreter's reads do.
//
// A few values cannot be followed outside the engine: a type or namespace reference
// held in a property (used as a base, called or turned into text), and a member of a
// value-type value (a font, an icon group) that was not read straight from a
// property. A compiled binding meeting one reports a failure instead.
#pragma once

#include <zcolor.h>
#include <zmlengine.h>
#include <zobject.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The semantics themselves are compiled once, into the engine's library (their
// definitions are in zmlinterp.cpp); what stays inline here is the per-call fast
// path of a use site: its caches' checks, the number conversions and truthiness.
// Visible by default even where a library hides its own symbols, so that every unit
// calls the engine's one copy (the build makes such calls through the address the
// loader resolved, with no stub between).
namespace zmlcrt __attribute__((visibility("default"))) {

struct Loc {
    unsigned line;
    unsigned column;
};

// ---------------------------------------------------------------------------
// Values

int scriptRefTypeId();

// Converts the arguments of a method call to the method's parameter types in place:
// -1 marks an enumeration parameter (a number is passed as its int), ZVariant takes any
// value, and an argument that does not convert is passed as it is.
void convertArguments(ZVariant *args, std::size_t argc, const std::vector<int> &parameterTypes);
inline void convertArguments(ZVariantList &args, const std::vector<int> &parameterTypes)
{
    convertArguments(args.data(), args.size(), parameterTypes);
}

// The arguments of a call: values the caller owns, converted in place.
struct Args {
    ZVariant *values = nullptr;
    std::size_t count = 0;
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    ZVariant &operator[](std::size_t i) const { return values[i]; }
};

// Calls invokable `method` of `o` (absolute index, chosen for as many parameters as
// there are arguments) with arguments already converted to its parameter types;
// they are passed in place, with no copy. False when the call fails.
bool invokeMethod(ZObject *o, int method, ZVariant *out, Args args);

inline bool isRef(const ZVariant &v)
{
    const ZVariantUser *u = v.user();
    return u && u->typeId == scriptRefTypeId();
}

inline bool isString(const ZVariant &v) { return v.holds<ZString>(); }
inline bool isUrl(const ZVariant &v) { return v.holds<ZVariantUrl>(); }
inline bool isObjectValue(const ZVariant &v) { return v.holds<ZPointer<ZObject>>(); }
inline bool isList(const ZVariant &v) { return v.holds<std::shared_ptr<ZVariantList>>(); }
inline bool isNumberValue(const ZVariant &v) { return v.holds<double>() || v.holds<int>(); }

inline double toNumber(const ZVariant &v)
{
    if (auto d = v.get<double>())
        return *d;
    if (auto i = v.get<int>())
        return *i;
    if (v.isUndefined())
        return std::numeric_limits<double>::quiet_NaN();
    if (v.holds<ZColor>() || isObjectValue(v) || v.user())
        return std::numeric_limits<double>::quiet_NaN();
    return v.toDouble();
}
inline double toNumber(const ZString &s) { return toNumber(ZVariant(s)); }

inline std::int32_t toInt32(double d)
{
    if (!std::isfinite(d))
        return 0;
    double t = std::trunc(d);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

// The text form (references excluded: callers check them first).
std::string toText(const ZVariant &v);

// A boolean (what most conditions read) is tested inline.
inline bool truthy(const ZVariant &v)
{
    if (const bool *b = v.get<bool>())
        return *b;
    return v.toBool();
}
inline bool truthy(double d) { return d != 0 && !std::isnan(d); }
inline bool truthy(int i) { return i != 0; }
inline bool truthy(bool b) { return b; }
inline bool truthy(const ZString &s) { return !s.isEmpty(); }

const char *typeOf(const ZVariant &v);

bool strictEquals(const ZVariant &a, const ZVariant &b);

bool looseEquals(const ZVariant &a, const ZVariant &b);

// < > <= >= : texts by their bytes, anything else as numbers. op: 0 <, 1 >, 2 <=, 3 >=.
bool compare(int op, const ZVariant &a, const ZVariant &b);

double jsRound(double x);

// Math.max / Math.min over terms, each converted to a number by `number`: a NaN term
// gives NaN, +0 beats -0 for max.
template <class It, class ToNumber>
inline double extremumOf(It first, It last, bool isMax, ToNumber number)
{
    double best = isMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    bool nan = false;
    for (; first != last; ++first) {
        const double v = number(*first);
        if (std::isnan(v)) {
            nan = true;
            continue;
        }
        if (isMax) {
            if (v > best || (v == 0 && best == 0 && !std::signbit(v) && std::signbit(best)))
                best = v;
        } else {
            if (v < best || (v == 0 && best == 0 && std::signbit(v) && !std::signbit(best)))
                best = v;
        }
    }
    return nan ? std::numeric_limits<double>::quiet_NaN() : best;
}
inline double maxOf(std::initializer_list<double> terms, bool isMax)
{
    return extremumOf(terms.begin(), terms.end(), isMax, [](double d) { return d; });
}

inline double mathSign(double x) { return std::isnan(x) ? x : (x > 0 ? 1.0 : x < 0 ? -1.0 : x); }

inline float unitFraction(double v) { return static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0)); }

ZColor lighterOrDarker(const ZVariant &colour, double f, bool lighter);

// The methods of texts (`t` the text, `a0` the first argument's text): false when
// `name` is none of them.
bool textMethod(const std::string &name, std::string t, const std::string &a0, ZVariant &out);

// number.toFixed(digits); false when the digits are out of range.
bool toFixed(double x, int digits, ZVariant &out);

// Number.isNaN / isFinite / isInteger: only numbers qualify.
inline bool numberIsNaN(const ZVariant &v) { return isNumberValue(v) && std::isnan(toNumber(v)); }
inline bool numberIsFinite(const ZVariant &v) { return isNumberValue(v) && std::isfinite(toNumber(v)); }
bool numberIsInteger(const ZVariant &v);

// a + b: text when either side is text-like (a text, a URL, a colour, an object or a
// list), numbers otherwise.
bool addsAsText(const ZVariant &a, const ZVariant &b);

// The members values of a kind have: the length of a text or a list, the entries of
// a map, the components of a colour. False when `base` is none of those kinds (or a
// text or list asked for another member).
bool valueMember(const ZVariant &base, std::string_view name, ZVariant &out);

// base[key] for a list, and for a text by a number (a character; undefined out of
// range). False for any other: the key is then the name of a member.
bool indexValue(const ZVariant &base, const ZVariant &key, ZVariant &out);

// The methods of values that are no objects: toString of any value, the text methods
// of texts and URLs, toFixed of numbers; `text` gives a value's text form. 0: `out`
// is the result, 1: there is no such method, 2: toFixed's digits are out of range.
int valueMethod(const ZVariant &base, std::string_view name, const ZVariant *args, std::size_t count, ZVariant &out,
                std::string (*text)(const ZVariant &));

// The global functions isNaN, isFinite, Number, String, Boolean, parseFloat and
// parseInt over `count` arguments; `text` gives an argument's text form. False for
// any other name.
bool globalFunction(std::string_view name, const ZVariant *args, std::size_t count, ZVariant &out,
                           std::string (*text)(const ZVariant &));

// Records that the run read property `property` (absolute index) of `sender`, which
// gave `value` and announces its changes by `signal` (absolute method index), in the
// run's capture set: what the context's dependOn records, for a sender and a signal
// the caller has checked. `reader`: the table accessor that read it, if one did (a
// later check of the kept value reads through it again).
void recordRead(ZZmlInternal::CaptureSet *set, ZObject *sender, int signal, int property, const ZVariant &value,
                ZMetaProperty::Reader reader);

// ---------------------------------------------------------------------------
// Caches of a use site: a property's index or a method's choice by meta-object.
// They outlive documents, whose dynamic meta-objects (those of objects declaring
// properties) may be freed and their memory reused: an entry keeps the shape it was
// made for, and an index found in a dynamic table is checked against the name.

inline bool sameShape(const ZMetaObject *m, const ZMetaObject *mo, const void *table, int count,
                      const ZMetaObject *super)
{
    return m == mo && m->m_properties == table && m->m_propertyCount == count && m->m_superClass == super;
}

// When a use site's one-object cache takes the object it missed on. A document's
// function serves each of its instances in turn, so at a site that keeps missing,
// rewriting the cache on every miss would cost more than the cache saves:
// the cache then takes one object in 64 misses, and a site that comes to serve one
// object again soon learns it. A hit starts the count again.
struct OneObjectCache {
    std::uint8_t misses = 0;
    void hit() { misses = 0; }
    bool take() { return misses++ % 64 == 0; }
};

// The attached object of a type for a carrier: the type is resolved once for the
// document of the bindings using the site, and each carrier's attached object is
// found among the few it keeps; the carrier seen last and its object are kept as a
// one-object cache (a carrier keeps its attached objects) under a stamp of the
// destructions, so that no object made at a destroyed one's address is taken for it.
// `slot`: where a binding's run memo keeps the carrier and its object for this site
// (-1: nowhere); sites of one function with the same carrier expression share a slot.
struct AttachedSite {
    explicit AttachedSite(const char *type, int memoSlot = -1) : typeName(type), slot(memoSlot) {}
    const char *typeName;
    int slot;
    ZZmlAttachedType type;
    ZZmlLiveStamp kept;
    ZObject *carrier = nullptr;
    ZObject *attached = nullptr;
    OneObjectCache learn;

    // A binding that keeps a memo finds its own carrier's object there; the
    // one-object cache serves the runs without one.
    [[gnu::always_inline]] ZObject *of(ZZmlCompiledContext *ctx, ZObject *c)
    {
        if (ZZmlRunMemo *memo = slot >= 0 ? ctx->memo() : nullptr)
            if (ZObject *a = memo->attachedOf(slot, c))
                return a;
        return find(ctx, c);
    }

private:
    ZObject *find(ZZmlCompiledContext *ctx, ZObject *c)
    {
        ZZmlRunMemo *memo = slot >= 0 ? ctx->memo() : nullptr;
        if (!memo && carrier == c && c && attached && kept.holds()) {
            learn.hit();
            return attached;
        }
        ZObject *a = ctx->attachedObject(c, typeName, type);
        if (memo && a)
            memo->keepAttached(slot, c, a);
        if (c && a && !c->isBeingDestroyed() && !a->isBeingDestroyed() && learn.take()) {
            kept.take();
            carrier = c;
            attached = a;
        }
        return a;
    }
};

// What a read of an object of the meta-object found touches comes first, in the site's
// first cache line (a document's sites are used by every instance in turn).
struct alignas(64) PropertySite {
    explicit PropertySite(const char *n, int attachedSlot = -1)
        : name(n), length(std::strlen(n)), attached(n, attachedSlot)
    {
    }
    const ZMetaObject *mo = nullptr;
    int index = -1;
    int offset = 0;            // where the meta-object's own properties start
    bool fixed = false;        // the meta-object is a compiled-in table
    bool superFixed = false;   // and so are all the classes above it
#ifdef ZZML_COMPILED_CONTEXT_DEPENDON
private:
    bool readable = false;
    int notify = -1;
    ZVariant (*accessor)(const ZObject *) = nullptr;
    ZStaticMetacallFunction call = nullptr;
    int local = -1;

public:
#endif
    const void *table = nullptr;
    int count = 0;
    const ZMetaObject *super = nullptr;
    // An object the index was found for: while it lives, its meta-object stays.
    ZPointer<ZObject> last;
    OneObjectCache learn;
    const char *name;
    std::size_t length;  // of the name, for the members of values
    AttachedSite attached;  // for a capital name that is no property

    // The object kept is checked first; another of the meta-object the index was found
    // for is checked inline, by the meta-object and its shape alone when the index is
    // in a compiled-in table; one of a document's own properties is checked against its
    // name as well.
    //
    // `shapeFirst`: the run keeps a memo, so its binding has run again and again; the
    // site then checks the meta-object before the object it keeps, and keeps no new
    // object on a hit (a memo's bindings serve each their own object, so the object
    // kept is rarely the one asked about). Either order gives the same index.
    [[gnu::always_inline]] int indexIn(ZObject *o, bool shapeFirst = false)
    {
        if (shapeFirst) {
            const ZMetaObject *m = o->metaObject();
            if (holdsFor(m))
                return index;
            if (o == last.data()) {
                learn.hit();
                return index;
            }
            return indexInOther(o, m);
        }
        if (o == last.data()) {
            learn.hit();
            return index;
        }
        const ZMetaObject *m = o->metaObject();
        if (holdsFor(m)) {
            if (learn.take())
                last = o;
            return index;
        }
        return indexInOther(o, m);
    }

    int indexInOther(ZObject *o, const ZMetaObject *m);

    // Whether the index found holds for an object of meta-object `m` with no look-up.
    bool holdsFor(const ZMetaObject *m) const
    {
        // A compiled-in meta-object is told by its address alone.
        if (m != mo)
            return false;
        return fixed || (sameShape(m, mo, table, count, super) && (index < 0 || (index < offset && superFixed)));
    }

    // The property's value, its dependency recorded by the context.
    ZVariant read(ZZmlCompiledContext *ctx, ZObject *o)
    {
#ifdef ZZML_COMPILED_CONTEXT_DEPENDON
        // As the meta-object routes a read: a dynamic property through the dynamic
        // meta-call, another through that of the class declaring it. A class whose
        // table has accessors is served by them (a hand-written meta-call leaves them
        // null), so the site calls the accessor itself, skipping the two dispatches.
        ZVariant out = accessor ? accessor(o) : readThroughCall(o);
        if (notify >= 0)
            if (ZZmlInternal::CaptureSet *set = ctx->capture())
                recordRead(set, o, notify, index, out, accessor);
        return out;
#else
        return ctx->readProperty(o, index);
#endif
    }

private:
#ifdef ZZML_COMPILED_CONTEXT_DEPENDON
    ZVariant readThroughCall(ZObject *o) const
    {
        ZVariant out;
        if (readable && call) {
            ZVariant *argv[1] = {&out};
            call(o, ZMetaCall::ReadProperty, local, argv);
        }
        return out;
    }
#endif

    int find(ZObject *o, const ZMetaObject *m)
    {
        mo = m;
        table = m->m_properties;
        count = m->m_propertyCount;
        super = m->m_superClass;
        offset = m->propertyOffset();
        fixed = o->dynamicMetaObject() == nullptr;
        // Dynamic meta-objects share their meta-call function: none above this one
        // means the classes above are compiled-in.
        superFixed = true;
        for (const ZMetaObject *c = m->m_superClass; c && superFixed; c = c->m_superClass)
            superFixed = c->m_staticMetacall != m->m_staticMetacall;
        index = m->indexOfProperty(name);
        if (learn.take())
            last = o;
        else
            last.clear();
#ifdef ZZML_COMPILED_CONTEXT_DEPENDON
        call = nullptr;
        accessor = nullptr;
        if (index >= 0) {
            ZMetaProperty p = m->property(index);
            readable = p.isReadable();
            notify = p.isConstant() ? -1 : p.notifySignalIndex();
            const ZMetaObject *declaring = m;
            while (declaring && declaring->propertyOffset() > index)
                declaring = declaring->m_superClass;
            if (declaring) {
                call = declaring->m_staticMetacall;
                local = index - declaring->propertyOffset();
                // zDefaultStaticMetacall reads through the accessor of the table it
                // serves, which is the declaring class's own.
                if (readable && call)
                    accessor = declaring->m_properties[local].read;
            }
        }
#endif
        return index;
    }

public:
    // The member of a value type (a font, an icon group) this site read last: the
    // value's type, the value-type registrations it was found among, its read function.
    // Kept after what a property read uses, which stays together.
    int valueType = 0;
    unsigned valueGeneration = 0;
    ZVariant (*valueRead)(const ZVariant &) = nullptr;
};

struct MethodSite {
    MethodSite(const char *n, int c) : name(n), argc(c) {}
    const char *name;
    int argc;
    const ZMetaObject *mo = nullptr;
    const void *table = nullptr;
    int count = 0;
    const ZMetaObject *super = nullptr;
    int state = 0;  // 0 unknown, 1 no method of the name, 2 none with argc parameters, 3 chosen
    bool fixed = false;  // the meta-object is a compiled-in table, not an object's own
    int method = -1;
    std::vector<int> parameterTypes;  // meta-types; -1 for enumerations
    // For a method chosen in a compiled-in table: the static meta-call of the class
    // declaring it and the method's index there, which a call reaches directly, as the
    // meta-object's call would find them (null: the call goes through the meta-object).
    ZStaticMetacallFunction call = nullptr;
    int local = -1;
};

// The member named by site `s` of a value of a registered value type, read by the
// members the type registered (the one found is kept at the site); undefined when the
// type has no readable member of that name.
ZVariant valueTypeMember(const ZVariant &value, PropertySite &s);

bool methodNamed(const ZMetaObject *mo, int index, const char *name);

// The choice of an invokable by name and argument count: the first overload taking as
// many arguments as given, its parameters by meta-type (-1 for an enumeration, which
// takes a whole number). 1: no invokable of the name, 2: none with argc parameters,
// 3: `method` chosen.
int chooseOverload(const ZMetaObject *mo, std::string_view name, int argc, int &method,
                          std::vector<int> &parameterTypes);

// The choice for a use site, made again when the meta-object (`o`'s) is another.
void chooseMethod(MethodSite &s, const ZObject *o, const ZMetaObject *mo);

// ---------------------------------------------------------------------------
// The evaluation of one compiled binding.

struct NameSite {
    NameSite(const char *n, bool id, int memoSlot = -1)
        : name(n), length(std::strlen(n)), documentId(id), slot(memoSlot), onContext(n), onScope(n), onRoot(n)
    {
    }
    const char *name;
    std::size_t length;  // of the name, for the contexts' look-ups by text
    bool documentId;  // an id declared somewhere in the document
    // Where a binding's run memo keeps the id this name found in the binding's own
    // context (-1: nowhere); the sites of one function naming the same id share it.
    int slot;
    PropertySite onContext;
    PropertySite onScope;
    PropertySite onRoot;
    // The id found for the scope object seen last where no context object comes
    // before it (in the binding's own context, or among the contexts' ids for a root
    // used as a type): a binding's ids stay what they were when its object was made.
    ZZmlLiveStamp kept;
    ZObject *scope = nullptr;
    ZObject *id = nullptr;
    OneObjectCache learn;
};

// Whether a root object was created from its own document directly (its
// bindings then run in the context it was declared in) rather than as the type of an
// object of another document (they run in a context of their own).
struct RootSite {
    explicit RootSite(const char *location) : declaredAt(location) {}
    const char *declaredAt;  // "File.zml:line:column" of the document's root object
    // Declarations whose location text was compared already, one that matched and one
    // that did not: an object of the same declaration has the same text.
    ZZmlDeclaration matched;
    ZZmlDeclaration other;
    // The root seen last and the answer for it.
    ZZmlLiveStamp kept;
    ZObject *last = nullptr;
    bool direct = false;
    OneObjectCache learn;

    bool createdDirectly(ZObject *root)
    {
        if (last == root && root && kept.holds()) {
            learn.hit();
            return direct;
        }
        const bool d = compare(root);
        if (root && !root->isBeingDestroyed() && learn.take()) {
            kept.take();
            last = root;
            direct = d;
        }
        return d;
    }

private:
    bool compare(ZObject *root)
    {
        if (matched.document && zmlDeclaredAt(root, matched))
            return true;
        if (other.document && zmlDeclaredAt(root, other))
            return false;
        bool same = zmlDeclarationLocation(root) == declaredAt;
        (same ? matched : other) = zmlDeclarationOf(root);
        return same;
    }
};

// An enumeration value through a type (`Style.FullScale`): the document's imports name
// the same native type for every instance, and an enumeration's values are constants
// of that type, so the value found first is kept.
struct EnumSite {
    EnumSite(const char *type, const char *k) : typeName(type), key(k) {}
    const char *typeName;
    const char *key;
    bool known = false;
    int value = 0;
};

// The context of the scope object a binding function saw last (kept alive by the
// object while the object lives, so under a stamp of the destructions).
struct ScopeCache {
    ZZmlLiveStamp kept;
    ZObject *scope = nullptr;
    ZZmlContext *context = nullptr;
    bool outermost = false;  // the context has no parent
    OneObjectCache learn;
};

// Every operation that can fail reports the failure with its location, sets
// `failed` and gives undefined; the generated code returns at once.
class Frame {
public:
    // `root`: the binding is one of the document's root object (null otherwise).
    Frame(ZZmlCompiledContext *context, const char *file, RootSite *root, ScopeCache *cache)
        : ctx(context), m_file(file), m_root(root), m_cache(cache)
    {
    }

    ZZmlCompiledContext *const ctx;
    bool failed = false;

    // Reports a failure at a location, as the interpreter words it.
    ZVariant fail(Loc l, const std::string &message);

    ZObject *scope() const { return ctx->scopeObject(); }

    // A bare name, found as the interpreter finds it: in each context from the
    // binding's outwards an id, then a property of that context's object; then a
    // property of the scope object, then one of the root. `owner` tells which object
    // a property value came from (null otherwise).
    ZVariant name(NameSite &s, Loc l, ZObject **owner = nullptr)
    {
        ZObject *id = nullptr;
        // One value returned on every path, so that it is made in the caller's result.
        ZVariant v = find(s, l, owner, &id);
        if (id)
            v = ZVariant(id);
        return v;
    }

    // name.member: the member of what a bare name gives. An id is used as the object
    // it names, with no value made of it; `base` (when given) receives the object the
    // name gave, if it gave one.
    ZVariant nameMember(NameSite &n, PropertySite &m, bool capital, Loc ln, Loc lm, ZObject **base = nullptr)
    {
        // An id kept for this scope object is used before anything else is looked up.
        if (ZObject *o = keptId(n)) {
            if (base)
                *base = o;
            return objectMember(o, m, capital, lm);
        }
        ZObject *owner = nullptr;
        ZObject *id = nullptr;
        ZVariant v = find(n, ln, &owner, &id);
        if (failed)
            return v;
        if (id) {
            if (base)
                *base = id;
            return objectMember(id, m, capital, lm);
        }
        if (base)
            *base = isObjectValue(v) ? v.toObject() : nullptr;
        return member(v, m, capital, lm, owner);
    }

    // name.Type.member (`control.Verdant.foreground`): the member of what name.Type
    // gives, as nameMember and member give it; an id's attached object is used as the
    // object it is, with no value made of it.
    ZVariant nameAttachedMember(NameSite &n, PropertySite &type, PropertySite &m, bool capital, Loc ln, Loc lt, Loc lm)
    {
        if (ZObject *o = keptId(n)) {
            if (type.attached.slot == m_attachedSlot)
                return objectMember(m_attached, m, capital, lm);
            if (type.indexIn(o, ctx->memo() != nullptr) < 0) {
                ZObject *a = keptAttached(type, o);
                if (!a)
                    return fail(lt, std::string("TypeError: ") + type.name + " has no attached properties");
                return objectMember(a, m, capital, lm);
            }
        }
        ZObject *base = nullptr;
        ZVariant v = nameMember(n, type, true, ln, lt, &base);
        if (failed)
            return v;
        return member(v, m, capital, lm, base);
    }

    // name.Type as what a method is called on: the attached object of an id kept for
    // this scope object when the type is no property of it, found as
    // nameAttachedMember finds it. Null otherwise, with `other` then the value
    // name.Type gives.
    ZObject *nameAttached(NameSite &n, PropertySite &type, Loc ln, Loc lt, ZVariant &other)
    {
        if (ZObject *o = keptId(n)) {
            if (type.attached.slot == m_attachedSlot)
                return m_attached;
            if (type.indexIn(o, ctx->memo() != nullptr) < 0) {
                ZObject *a = keptAttached(type, o);
                if (!a)
                    fail(lt, std::string("TypeError: ") + type.name + " has no attached properties");
                return a;
            }
        }
        other = nameMember(n, type, true, ln, lt);
        return nullptr;
    }

    // The root of the component instance the binding belongs to.
    ZObject *root()
    {
        ZObject *sc = scope();
        if (m_root)
            return sc;
        context();
        return m_context ? m_context->rootObject() : nullptr;
    }

    // A property (or attached object) of an object; a missing property reads as
    // undefined. `capital`: the name starts with a capital (an attached type when it
    // is no property).
    [[gnu::always_inline]] ZVariant objectMember(ZObject *o, PropertySite &s, bool capital, Loc l)
    {
        int i = s.indexIn(o, ctx->memo() != nullptr);
        if (i >= 0)
            return s.read(ctx, o);
        if (capital) {
            if (ZObject *a = s.attached.of(ctx, o))
                return ZVariant(a);
            return fail(l, std::string("TypeError: ") + s.name + " has no attached properties");
        }
        return ZVariant();
    }

    // base.Q.Type: with Q an import qualifier, the attached object of the type Q.Type
    // for the object (`parent.T.SplitHandle`).
    ZVariant qualifiedAttached(const ZVariant &base, PropertySite &qualifier, AttachedSite &type, Loc lq, Loc lt);

    // The attached object of a type for the scope object, for `Type.member`.
    ZObject *attachedOfScope(AttachedSite &site, const char *member, Loc l);

    int enumValue(EnumSite &s, Loc l)
    {
        if (s.known)
            return s.value;
        bool ok = false;
        int v = ctx->enumValue(s.typeName, s.key, &ok);
        if (!ok)
            fail(l, std::string("TypeError: ") + s.typeName + "." + s.key + " is not an enumeration value");
        else {
            s.value = v;
            s.known = true;
        }
        return v;
    }

    // value.member for any value; `owner`: the object the value was read from.
    ZVariant member(const ZVariant &base, PropertySite &s, bool capital, Loc l, ZObject *owner = nullptr);

    // value.length: a text's is counted inline, any other value's member is as
    // member() gives it.
    ZVariant length(const ZVariant &base, PropertySite &s, Loc l, ZObject *owner = nullptr)
    {
        if (const ZString *t = base.get<ZString>())
            return static_cast<int>(ZText::length(t->view()));
        return member(base, s, false, l, owner);
    }

    // base[key], the key a number or a literal name
    ZVariant index(const ZVariant &base, const ZVariant &key, Loc l, ZObject *owner = nullptr);

    // a + b on values: text when either side is text-like, else numbers.
    ZVariant add(const ZVariant &a, const ZVariant &b, Loc l)
    {
        if (isNumberValue(a) && isNumberValue(b))
            return toNumber(a) + toNumber(b);
        return addOther(a, b, l);
    }
    ZVariant addOther(const ZVariant &a, const ZVariant &b, Loc l);

    // An invokable of an object, chosen and converted as the interpreter does.
    ZVariant callMethod(ZObject *o, MethodSite &s, Args args, Loc l);

    // base.name(args) for any base that is not a built-in namespace.
    ZVariant callOn(const ZVariant &base, MethodSite &s, Args args, Loc l);

    // name(args): an invokable of the scope object or the root, else a global function.
    ZVariant callBare(MethodSite &onScope, MethodSite &onRoot, Args args, Loc l);

private:
    ZVariant notDefined(const NameSite &s, Loc l);

    // The look-up of a bare name: an id gives its object in *id and an undefined
    // value, anything else the value. An id found in an outer context is looked up
    // again on each run: a context object between may come to have that name.
    ZVariant find(NameSite &s, Loc l, ZObject **owner, ZObject **id)
    {
        if (owner)
            *owner = nullptr;
        ZObject *sc = scope();
        if (ZObject *o = keptId(s)) {
            *id = o;
            return ZVariant();
        }
        context();
        if (!sc || !m_context)
            return ctx->lookup(s.name);
        // The binding's context is the one its object was declared in, except for the
        // root of a document used as the type of another document's object: that runs
        // in a context of its own, holding the document's ids and nothing else. With a
        // single context without a context object both come to the same.
        if (m_root && (m_simple || !createdDirectly(sc))) {
            if (s.documentId)
                if (ZObject *o = ctx->idObject(s.name)) {
                    keepId(s, sc, o);
                    *id = o;
                    return ZVariant();
                }
        } else {
            for (ZZmlContext *c = m_context; c; c = c->parent().get()) {
                // The first context holds the document's own ids only.
                if (s.documentId || c != m_context)
                    if (ZObject *o = c->ownId(std::string_view(s.name, s.length))) {
                        if (c == m_context)
                            keepId(s, sc, o);
                        *id = o;
                        return ZVariant();
                    }
                if (ZObject *co = c->contextObject()) {
                    int i = s.onContext.indexIn(co, ctx->memo() != nullptr);
                    if (i >= 0) {
                        if (owner)
                            *owner = co;
                        return s.onContext.read(ctx, co);
                    }
                }
            }
        }
        int i = s.onScope.indexIn(sc, ctx->memo() != nullptr);
        if (i >= 0) {
            if (owner)
                *owner = sc;
            return s.onScope.read(ctx, sc);
        }
        ZObject *rt = m_root ? sc : m_context->rootObject();
        if (rt && rt != sc) {
            int j = s.onRoot.indexIn(rt, ctx->memo() != nullptr);
            if (j >= 0) {
                if (owner)
                    *owner = rt;
                return s.onRoot.read(ctx, rt);
            }
        }
        return notDefined(s, l);
    }

    // An id this binding's memo keeps for the name, else the one the site keeps for
    // this scope object; null when neither has one. The run keeps the memo's id it
    // took last at hand.
    ZObject *keptId(NameSite &s)
    {
        if (s.slot == m_idSlot)
            return m_id;
        if (!s.documentId)
            return nullptr;
        ZObject *sc = scope();
        if (!sc)
            return nullptr;
        if (ZZmlRunMemo *memo = s.slot >= 0 ? ctx->memo() : nullptr) {
            ZObject *o = memo->id(s.slot);
            if (o) {
                m_idSlot = s.slot;
                m_id = o;
            }
            return o;
        }
        if (s.scope == sc && s.id && s.kept.holds()) {
            s.learn.hit();
            return s.id;
        }
        return nullptr;
    }

    // The attached object of type `type` for the id object `o` (an id kept in the
    // binding's memo), kept at hand for the run's next reads through the same carrier
    // and type (their sites share the memo's slot).
    ZObject *keptAttached(PropertySite &type, ZObject *o)
    {
        ZObject *a = type.attached.of(ctx, o);
        if (a && type.attached.slot >= 0 && m_idSlot >= 0 && o == m_id) {
            m_attachedSlot = type.attached.slot;
            m_attached = a;
        }
        return a;
    }

    void keepId(NameSite &s, ZObject *scope, ZObject *o)
    {
        if (ZZmlRunMemo *memo = s.slot >= 0 ? ctx->memo() : nullptr) {
            memo->keepId(s.slot, o);
            return;
        }
        if (!scope->isBeingDestroyed() && !o->isBeingDestroyed() && s.learn.take()) {
            s.kept.take();
            s.scope = scope;
            s.id = o;
        }
    }

    // Whether the root object was created from its own document directly, found once
    // a run.
    [[gnu::always_inline]] bool createdDirectly(ZObject *root)
    {
        if (m_direct < 0)
            findDirect(root);
        return m_direct == 1;
    }
    void findDirect(ZObject *root)
    {
        // The binding's memo keeps the answer for its scope object, which is the root.
        // (findContext has kept the context there by then, when it kept one).
        ZZmlRunMemo *memo = ctx->memo();
        if (memo && memo->context() && memo->direct() >= 0) {
            m_direct = static_cast<signed char>(memo->direct());
            return;
        }
        m_direct = m_root->createdDirectly(root) ? 1 : 0;
        if (memo && memo->context())
            memo->keepDirect(m_direct == 1);
    }

    ZVariant unsupportedReference(Loc l);

    // The context the scope object was declared in; "simple" when it is the only one
    // and has no context object.
    [[gnu::always_inline]] void context()
    {
        if (!m_haveContext)
            findContext();
    }

    void findContext();

    // What the run took from its memo last, at hand for its next reads: an id (of memo
    // slot m_idSlot) and an attached object of it (of attached slot m_attachedSlot).
    // Reads destroy no object; a call may, so callMethod lets go of both. -2: none.
    int m_idSlot = -2;
    int m_attachedSlot = -2;
    ZObject *m_id = nullptr;
    ZObject *m_attached = nullptr;

    void forgetKept()
    {
        m_idSlot = -2;
        m_attachedSlot = -2;
    }

    const char *m_file;
    RootSite *m_root;
    ScopeCache *m_cache;
    bool m_haveContext = false;
    bool m_simple = false;
    signed char m_direct = -1;  // createdDirectly: not asked yet
    ZZmlContext *m_context = nullptr;
};

// Writes a binding's result where the engine wants it.
template <class T>
inline void store(void *result, const T &value)
{
    if (result)
        *static_cast<T *>(result) = value;
}
// A temporary the binding no longer needs is moved there.
template <class T>
inline void store(void *result, T &&value)
{
    if (result)
        *static_cast<T *>(result) = std::move(value);
}

}  // namespace zmlcrt
