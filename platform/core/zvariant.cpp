#include "zvariant.h"

#include "zmetaobject.h"
#include "zobject.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------------------
// Meta-types

namespace {
struct TypeEntry {
    std::string name;
    const ZMetaObject *objectType = nullptr;
};

// Entries are appended and not removed, so ids stay dense and permanent. The deque keeps existing
// entries in place as it grows, which lets name() return a pointer into one after `lock` is
// released. `lock` guards both containers.
struct TypeRegistry {
    std::deque<TypeEntry> entries;  // index = id - FirstUser
    std::unordered_map<std::string, int> byName;
    std::mutex lock;
};

TypeRegistry &registry()
{
    static TypeRegistry r;
    return r;
}

// Several rows may share an id; the first one supplies the name that ZMetaType::name() reports, so
// Double reads "double" and not "real" or "float". Row order matters for this reason.
struct BuiltinName {
    int id;
    const char *name;
};
// Declared-type spellings that map to the built-in kinds.
const BuiltinName kBuiltins[] = {
    {ZMetaTypeId::Void, "void"},          {ZMetaTypeId::Void, "undefined"},
    {ZMetaTypeId::Nullptr, "nullptr_t"},  {ZMetaTypeId::Bool, "bool"},
    {ZMetaTypeId::Int, "int"},            {ZMetaTypeId::Double, "double"},
    {ZMetaTypeId::Double, "real"},        {ZMetaTypeId::Double, "float"},
    {ZMetaTypeId::ZString, "ZString"},    {ZMetaTypeId::ZString, "string"},
    {ZMetaTypeId::ZByteArray, "ZByteArray"}, {ZMetaTypeId::ZColor, "ZColor"},
    {ZMetaTypeId::ZColor, "color"},       {ZMetaTypeId::ZFont, "ZFont"},
    {ZMetaTypeId::ZFont, "font"},         {ZMetaTypeId::ZUrl, "ZUrl"},
    {ZMetaTypeId::ZUrl, "url"},           {ZMetaTypeId::ZObjectStar, "ZObject*"},
    {ZMetaTypeId::ZVariantList, "ZVariantList"}, {ZMetaTypeId::ZVariantList, "list"},
    {ZMetaTypeId::ZVariantMap, "ZVariantMap"},   {ZMetaTypeId::ZVariant, "ZVariant"},
    {ZMetaTypeId::ZVariant, "var"},       {ZMetaTypeId::ZVariant, "variant"},
};

const char *builtinName(int id)
{
    for (const auto &b : kBuiltins)
        if (b.id == id)
            return b.name;
    return nullptr;
}
}  // namespace

// Registering a name twice gives the same id. A built-in spelling returns its fixed id and ignores
// `objectType`, and an empty or null name gives Void. The search and the append happen under one
// lock, so two threads cannot give one name two ids.
int ZMetaType::registerType(const char *name, const ZMetaObject *objectType)
{
    if (!name || !*name)
        return ZMetaTypeId::Void;
    for (const auto &b : kBuiltins)
        if (std::string_view(name) == b.name)
            return b.id;
    auto &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byName.find(name);
    if (it != r.byName.end()) {
        // A type may be registered by name before its class is known; the first class supplied is
        // kept and later ones are ignored.
        if (objectType && !r.entries[it->second - ZMetaTypeId::FirstUser].objectType)
            r.entries[it->second - ZMetaTypeId::FirstUser].objectType = objectType;
        return it->second;
    }
    int id = ZMetaTypeId::FirstUser + static_cast<int>(r.entries.size());
    r.entries.push_back({name, objectType});
    r.byName.emplace(name, id);
    return id;
}

int ZMetaType::fromName(std::string_view name)
{
    for (const auto &b : kBuiltins)
        if (name == b.name)
            return b.id;
    auto &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? ZMetaTypeId::Void : it->second;
}

const char *ZMetaType::name(int id)
{
    if (id < ZMetaTypeId::FirstUser)
        return builtinName(id) ? builtinName(id) : "unknown";
    auto &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    std::size_t i = static_cast<std::size_t>(id - ZMetaTypeId::FirstUser);
    return i < r.entries.size() ? r.entries[i].name.c_str() : "unknown";
}

// Null means the id is unknown or has no object class, which convertedTo() relies on to tell class
// pointer types from other user types.
const ZMetaObject *ZMetaType::metaObjectForType(int id)
{
    if (id < ZMetaTypeId::FirstUser)
        return id == ZMetaTypeId::ZObjectStar ? &ZObject::staticMetaObject : nullptr;
    auto &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    std::size_t i = static_cast<std::size_t>(id - ZMetaTypeId::FirstUser);
    return i < r.entries.size() ? r.entries[i].objectType : nullptr;
}

bool ZMetaType::isRegistered(int id)
{
    if (id < ZMetaTypeId::FirstUser)
        return builtinName(id) != nullptr;
    auto &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    return static_cast<std::size_t>(id - ZMetaTypeId::FirstUser) < r.entries.size();
}

// ---------------------------------------------------------------------------
// ZVariant

ZVariant::ZVariant(ZObject *o) : m_v(ZPointer<ZObject>(o))
{
    if (!o)
        m_v = Null{};
}

// Constructs the text, URL, object pointer and user kinds directly by index; the rest go through
// the variant's own copy. Naming the index pins the alternative, so the copy has the same kind as
// `v`.
ZVariant::Storage ZVariant::copyOther(const Storage &v)
{
    switch (v.index()) {
    case 5: return Storage(std::in_place_index<5>, *std::get_if<5>(&v));
    case 9: return Storage(std::in_place_index<9>, *std::get_if<9>(&v));
    case 10: return Storage(std::in_place_index<10>, *std::get_if<10>(&v));
    case kUserIndex: return Storage(std::in_place_index<kUserIndex>, *std::get_if<kUserIndex>(&v));
    default: return v;
    }
}

// The moved-from value keeps its kind, emptied (as the variant's own move leaves it).
ZVariant::Storage ZVariant::moveOther(Storage &v) noexcept
{
    switch (v.index()) {
    case 5: return Storage(std::in_place_index<5>, std::move(*std::get_if<5>(&v)));
    case 9: return Storage(std::in_place_index<9>, std::move(*std::get_if<9>(&v)));
    case 10: return Storage(std::in_place_index<10>, std::move(*std::get_if<10>(&v)));
    case kUserIndex: return Storage(std::in_place_index<kUserIndex>, std::move(*std::get_if<kUserIndex>(&v)));
    default: return std::move(v);
    }
}

void ZVariant::assignOther(const ZVariant &other)
{
    m_v = other.m_v;
}

// Must not throw: between destroying the old value and building the new one, m_v holds no live
// object.
void ZVariant::moveAssignOther(ZVariant &other) noexcept
{
    if (this == &other)
        return;
    const std::size_t i = m_v.index();
    if (i == other.m_v.index()) {
        // The same kind: its own move assignment.
        switch (i) {
        case 5: *std::get_if<5>(&m_v) = std::move(*std::get_if<5>(&other.m_v)); return;
        case 9: *std::get_if<9>(&m_v) = std::move(*std::get_if<9>(&other.m_v)); return;
        case 10: *std::get_if<10>(&m_v) = std::move(*std::get_if<10>(&other.m_v)); return;
        case kUserIndex: *std::get_if<kUserIndex>(&m_v) = std::move(*std::get_if<kUserIndex>(&other.m_v)); return;
        default: m_v = std::move(other.m_v); return;
        }
    }
    // Another kind: this value ends and the other's is moved into its place (what the
    // variant's own assignment does between kinds).
    if (!plainKind(i))
        destroyOther();
    ::new (static_cast<void *>(&m_v))
        Storage(plainKind(other.m_v.index()) ? copyPlain(other.m_v) : moveOther(other.m_v));
}

// Only the held kind's destructor runs: the storage is rebuilt, or the value ends,
// right after, and nothing destroys it a second time.
void ZVariant::destroyOther() noexcept
{
    switch (m_v.index()) {
    case 5: std::get_if<5>(&m_v)->~ZString(); return;
    case 9: std::get_if<9>(&m_v)->~ZVariantUrl(); return;
    case 10: std::get_if<10>(&m_v)->~ZPointer(); return;
    case kUserIndex: std::get_if<kUserIndex>(&m_v)->~ZVariantUser(); return;
    default: m_v.~Storage(); return;
    }
}

// Follows script truth: NaN, zero and empty text are false, but the text "0" is true because only
// its length counts, and an empty list is true as well. An object pointer turns false once its
// object is destroyed.
bool ZVariant::otherToBool() const
{
    switch (m_v.index()) {
    case 0:
    case 1: return false;
    case 2: return std::get<bool>(m_v);
    case 3: return std::get<int>(m_v) != 0;
    case 4: {
        double d = std::get<double>(m_v);
        return d != 0 && !std::isnan(d);
    }
    case 5: return !std::get<::ZString>(m_v).isEmpty();
    case 6: return !std::get<::ZByteArray>(m_v).isEmpty();
    case 9: return !std::get<ZVariantUrl>(m_v).text.empty();
    case 10: return std::get<ZPointer<ZObject>>(m_v).data() != nullptr;
    default: return true;  // colours, fonts, lists, maps and other values are objects
    }
}

namespace {
// The whole trimmed text must be consumed: " 42 " gives 42, while "42px" fails because strtod()
// stops before its end. `out` is left alone on failure.
bool parseNumber(const std::string &s, double *out)
{
    // Script conversion: blanks around a decimal number; empty text is 0.
    std::size_t b = s.find_first_not_of(" \t\n\r");
    if (b == std::string::npos) {
        *out = 0;
        return true;
    }
    std::size_t e = s.find_last_not_of(" \t\n\r");
    std::string t = s.substr(b, e - b + 1);
    if (t == "Infinity" || t == "+Infinity") {
        *out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (t == "-Infinity") {
        *out = -std::numeric_limits<double>::infinity();
        return true;
    }
    char *end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // strtod() also takes hexadecimal text such as "0x10", which the search for x and p refuses.
    if (end != t.c_str() + t.size() || t == "nan" || t == "inf" || t.find_first_of("xXpP") != std::string::npos)
        return false;
    *out = d;
    return true;
}
}  // namespace

// Null counts as 0 and booleans as 0 or 1, whereas undefined and the object-like kinds clear `ok`
// and give NaN. Empty text succeeds with 0 through parseNumber().
double ZVariant::toDouble(bool *ok) const
{
    if (ok)
        *ok = true;
    switch (m_v.index()) {
    case 1: return 0;
    case 2: return std::get<bool>(m_v) ? 1 : 0;
    case 3: return std::get<int>(m_v);
    case 4: return std::get<double>(m_v);
    case 5:
    case 6: {
        double d = 0;
        if (parseNumber(toString().toStdString(), &d))
            return d;
        break;
    }
    default: break;
    }
    if (ok)
        *ok = false;
    return std::numeric_limits<double>::quiet_NaN();
}

// Fractions are cut toward zero and values beyond the int range are clamped: -2.9 gives -2 and 3e9
// gives 2147483647, both with `ok` true. Infinity is clamped in the same way, but NaN and
// unconvertible values give 0 with `ok` false.
int ZVariant::toInt(bool *ok) const
{
    // An integer stands as it is (what enumerations and counts mostly hold).
    if (const int *i = std::get_if<int>(&m_v)) {
        if (ok)
            *ok = true;
        return *i;
    }
    bool good = false;
    double d = toDouble(&good);
    if (!good || std::isnan(d) || std::isinf(d)) {
        if (ok)
            *ok = good && !std::isnan(d);
        if (!good || std::isnan(d))
            return 0;
        return d > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    if (ok)
        *ok = true;
    // The limits are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (d >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (d <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);  // truncation toward zero
}

namespace {
std::string numberToString(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0)
        return "0";
    // Whole numbers below 1e21 are printed in full, as 100 would otherwise come out of the loop
    // below as "1e+02". At most 21 digits and a sign fit the buffer.
    if (std::fabs(d) < 1e21 && d == std::floor(d)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // Shortest text that reads back to the same double.
    char buf[64];
    // Raises the precision until the text reads back exactly: 0.25 gives "0.2" at one digit and
    // "0.25" at two, where it stops. Seventeen digits are enough for any finite double.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d)
            break;
    }
    return buf;
}
}  // namespace

::ZString ZVariant::toString() const
{
    switch (m_v.index()) {
    case 0: return "undefined";
    case 1: return "null";
    case 2: return std::get<bool>(m_v) ? "true" : "false";
    case 3: return std::to_string(std::get<int>(m_v));
    case 4: return numberToString(std::get<double>(m_v));
    case 5: return std::get<::ZString>(m_v);
    case 6: return std::get<::ZByteArray>(m_v).toString();
    case 7: return std::get<::ZColor>(m_v).name();
    case 8: return std::get<::ZFont>(m_v).family();
    case 9: return std::get<ZVariantUrl>(m_v).text;
    case 10: {
        ZObject *o = std::get<ZPointer<ZObject>>(m_v).data();
        if (!o)
            return "null";
        char buf[32];
        std::snprintf(buf, sizeof buf, "(%p)", static_cast<void *>(o));
        return std::string(o->metaObject()->className()) + buf;
    }
    case 11: {
        std::string s;
        const auto &list = *std::get<std::shared_ptr<::ZVariantList>>(m_v);
        // Nested lists flatten, as each item is converted by this same method: a list of 1 and a
        // list of 2 and 3 reads "1,2,3".
        for (std::size_t i = 0; i < list.size(); ++i)
            s += (i ? "," : "") + list[i].toString().toStdString();
        return s;
    }
    case 12: return "[object Object]";
    default: return ZMetaType::name(typeId());
    }
}

::ZByteArray ZVariant::toByteArray() const
{
    // No value maps to a null byte array, which differs from the empty one that empty text gives.
    if (isNullish())
        return {};
    if (auto b = get<::ZByteArray>())
        return *b;
    return toString().toUtf8();
}

::ZColor ZVariant::toColor() const
{
    if (auto c = get<::ZColor>())
        return *c;
    if (auto s = get<::ZString>())
        return ::ZColor::fromString(s->view());
    if (auto b = get<::ZByteArray>())
        return ::ZColor::fromString(b->view());
    return {};
}

::ZFont ZVariant::toFont() const
{
    if (auto f = get<::ZFont>())
        return *f;
    return {};
}

ZObject *ZVariant::toObject() const
{
    if (auto p = get<ZPointer<ZObject>>())
        return p->data();
    return nullptr;
}

::ZVariantList ZVariant::toList() const
{
    // Returns a copy, so a caller's changes to it do not reach the list this value holds.
    if (auto l = get<std::shared_ptr<::ZVariantList>>())
        return **l;
    return {};
}

::ZVariantMap ZVariant::toMap() const
{
    if (auto m = get<std::shared_ptr<::ZVariantMap>>())
        return **m;
    return {};
}

std::string ZVariant::urlText() const
{
    if (auto u = get<ZVariantUrl>())
        return u->text;
    return isNullish() ? std::string() : toString().toStdString();
}

// On failure returns a default ZVariant and sets `ok` to false. A value already of type `id`, or a
// request for ZVariant, comes back unchanged.
ZVariant ZVariant::convertedTo(int id, bool *ok) const
{
    auto done = [&](ZVariant v, bool good) {
        if (ok)
            *ok = good;
        return good ? v : ZVariant();
    };
    if (id == typeId() || id == ZMetaTypeId::ZVariant)
        return done(*this, true);
    switch (id) {
    case ZMetaTypeId::Bool: return done(toBool(), true);
    case ZMetaTypeId::Int: {
        bool good = false;
        int i = toInt(&good);
        return done(i, good && isValid() && !holds<::ZColor>());
    }
    case ZMetaTypeId::Double: {
        bool good = false;
        double d = toDouble(&good);
        return done(d, good);
    }
    case ZMetaTypeId::ZString:
        // Undefined becomes empty text, while null becomes the word "null" that toString() gives
        // it.
        return done(isUndefined() ? ::ZString() : toString(), true);
    case ZMetaTypeId::ZByteArray: return done(toByteArray(), true);
    case ZMetaTypeId::ZColor: {
        ::ZColor c = toColor();
        return done(c, c.isValid() || isNullish());
    }
    case ZMetaTypeId::ZFont: return done(toFont(), holds<::ZFont>());
    case ZMetaTypeId::ZUrl: return done(ZVariant::fromUrl(urlText()), true);
    case ZMetaTypeId::ZObjectStar:
        if (isNullish())
            return done(ZVariant::null(), true);
        return done(*this, holds<ZPointer<ZObject>>());
    case ZMetaTypeId::ZVariantList: return done(toList(), holds<std::shared_ptr<::ZVariantList>>());
    case ZMetaTypeId::ZVariantMap: return done(toMap(), holds<std::shared_ptr<::ZVariantMap>>());
    default: break;
    }
    // A pointer type of a class: an object of that class (or null).
    if (const ZMetaObject *mo = ZMetaType::metaObjectForType(id)) {
        if (isNullish())
            return done(ZVariant::null(), true);
        ZObject *o = toObject();
        // The object's actual class is asked, so an object of a derived class passes; a value
        // holding no object fails.
        return done(*this, o && o->metaObject()->inherits(mo));
    }
    return done({}, false);
}

// Numbers compare by value across int and double, so 1 equals 1.0; otherwise the kinds must match,
// and the text "1" does not equal 1.
bool ZVariant::equalOther(const ZVariant &a, const ZVariant &b)
{
    if (a.isNumber() && b.isNumber())
        return a.toDouble() == b.toDouble();
    if (a.m_v.index() != b.m_v.index())
        return false;
    // Lists and maps are held by shared pointer, so they are compared by content here; the
    // variant's own comparison would only compare addresses.
    switch (a.m_v.index()) {
    case 11: return *std::get<std::shared_ptr<ZVariantList>>(a.m_v) == *std::get<std::shared_ptr<ZVariantList>>(b.m_v);
    case 12: return *std::get<std::shared_ptr<ZVariantMap>>(a.m_v) == *std::get<std::shared_ptr<ZVariantMap>>(b.m_v);
    default: return a.m_v == b.m_v;
    }
}
