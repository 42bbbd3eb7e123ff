// ZVariant: the platform's dynamic value, and the meta-type ids that name its kinds.
//
// A variant tells undefined (no value) from null, and an integer from a double, so
// that scripts and property writes can act on the kind of value they were given.
#pragma once

#include "zpointer.h"
#include "zstring.h"

#include <zcolor.h>
#include <zfont.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class ZObject;
class ZVariant;
using ZVariantList = std::vector<ZVariant>;
using ZVariantMap = std::map<std::string, ZVariant>;

// Meta-type ids. Built-in kinds have fixed ids; further types (pointer types of
// classes, value types of the engine) get ids from ZMetaType::registerType.
namespace ZMetaTypeId {
enum : int {
    Void = 0,      // undefined
    Nullptr = 1,   // null
    Bool = 2,
    Int = 3,
    Double = 4,
    ZString = 5,
    ZByteArray = 6,
    ZColor = 7,
    ZFont = 8,
    ZUrl = 9,        // a URL, carried as its text
    ZObjectStar = 10,
    ZVariantList = 11,
    ZVariantMap = 12,
    ZVariant = 13,   // "any value" as a declared type
    FirstUser = 64,
};
}

class ZMetaObject;

class ZMetaType {
public:
    // Registers a named type (or returns the id it already has).
    static int registerType(const char *name, const ZMetaObject *objectType = nullptr);
    static int fromName(std::string_view name);  // 0 (Void) when unknown
    static const char *name(int id);
    // For pointer types of classes registered with an object type: its meta-object.
    static const ZMetaObject *metaObjectForType(int id);
    static bool isRegistered(int id);
};

// A value of a type the platform core does not know (the engine's functions,
// value groups, ...), shared by copies of the variant.
struct ZVariantUser {
    int typeId = 0;
    std::shared_ptr<void> data;
    friend bool operator==(const ZVariantUser &a, const ZVariantUser &b)
    {
        return a.typeId == b.typeId && a.data == b.data;
    }
};

struct ZVariantUrl {
    std::string text;
    friend bool operator==(const ZVariantUrl &, const ZVariantUrl &) = default;
};

class ZVariant {
public:
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };

    ZVariant() = default;  // undefined
    ZVariant(const ZVariant &other) : m_v(plainKind(other.m_v.index()) ? copyPlain(other.m_v) : copyOther(other.m_v)) {}
    ZVariant(ZVariant &&other) noexcept
        : m_v(plainKind(other.m_v.index()) ? copyPlain(other.m_v) : moveOther(other.m_v))
    {
    }
    ZVariant &operator=(const ZVariant &other)
    {
        if (!assignedPlain(other))
            assignOther(other);
        return *this;
    }
    ZVariant &operator=(ZVariant &&other) noexcept
    {
        if (!assignedPlain(other))
            moveAssignOther(other);
        return *this;
    }
    // Always inline: a plain kind ends with one test, where a call costs more than that.
    [[gnu::always_inline]] ~ZVariant()
    {
        if (!plainKind(m_v.index()))
            destroyOther();
    }
    ZVariant(Null) : m_v(Null{}) {}
    ZVariant(bool b) : m_v(b) {}
    ZVariant(int i) : m_v(i) {}
    ZVariant(unsigned u) : m_v(static_cast<double>(u)) {}
    ZVariant(double d) : m_v(d) {}
    ZVariant(const char *s) : m_v(::ZString(s)) {}
    ZVariant(const ::ZString &s) : m_v(s) {}
    ZVariant(::ZString &&s) noexcept : m_v(std::in_place_index<5>, std::move(s)) {}
    // The text copied once, straight into the value.
    ZVariant(const std::string &s) : m_v(std::in_place_index<5>, s) {}
    ZVariant(const ::ZByteArray &b) : m_v(b) {}
    ZVariant(const ::ZColor &c) : m_v(c) {}
    ZVariant(const ::ZFont &f) : m_v(f) {}
    ZVariant(const ZVariantUrl &u) : m_v(u) {}
    ZVariant(ZVariantUrl &&u) noexcept : m_v(std::in_place_index<9>, std::move(u)) {}
    ZVariant(ZObject *o);
    ZVariant(const ::ZVariantList &l) : m_v(std::make_shared<::ZVariantList>(l)) {}
    ZVariant(const ::ZVariantMap &m) : m_v(std::make_shared<::ZVariantMap>(m)) {}
    ZVariant(const ZVariantUser &u) : m_v(u) {}
    // Takes the shared data over: no count to raise and lower again.
    ZVariant(ZVariantUser &&u) noexcept : m_v(std::in_place_index<kUserIndex>, std::move(u)) {}

    static ZVariant null() { return ZVariant(Null{}); }
    static ZVariant fromUrl(std::string text) { return ZVariant(ZVariantUrl{std::move(text)}); }

    // Inline: asked on every property write. A built-in kind's id is its place in the
    // storage (checked below).
    int typeId() const
    {
        const std::size_t i = m_v.index();
        if (i < kUserIndex)
            return static_cast<int>(i);
        if (const ZVariantUser *u = std::get_if<ZVariantUser>(&m_v))
            return u->typeId;
        return ZMetaTypeId::Void;
    }
    const char *typeName() const { return ZMetaType::name(typeId()); }
    bool isUndefined() const { return m_v.index() == 0; }
    bool isValid() const { return m_v.index() != 0; }  // anything but undefined
    bool isNull() const { return m_v.index() == 1; }
    bool isNullish() const { return m_v.index() <= 1; }
    bool isNumber() const { return typeId() == ZMetaTypeId::Int || typeId() == ZMetaTypeId::Double; }

    template <class T>
    bool holds() const { return std::holds_alternative<T>(m_v); }

    // `*this = make()`. Into an undefined value (what reads and meta-call results
    // mostly go to) the value is made in its place, with no temporary to move and
    // destroy; it is undefined again when `make` throws.
    template <class Make>
    void assignMade(Make &&make)
    {
        if (!isUndefined()) {
            *this = make();
            return;
        }
        // An undefined value holds nothing: its storage is reused without a destructor.
        try {
            ::new (static_cast<void *>(this)) ZVariant(make());
        } catch (...) {
            ::new (static_cast<void *>(this)) ZVariant();
            throw;
        }
    }
    template <class T>
    const T *get() const { return std::get_if<T>(&m_v); }

    // Conversions, with the platform's rules (docs/PLATFORM.md).
    bool toBool() const                        // script truthiness
    {
        if (const bool *b = std::get_if<bool>(&m_v))
            return *b;
        return otherToBool();
    }
    int toInt(bool *ok = nullptr) const;       // doubles truncate toward zero
    double toDouble(bool *ok = nullptr) const;
    ::ZString toString() const;                // colours as ZColor::name()
    ::ZByteArray toByteArray() const;          // the text form; null for undefined/null
    ::ZColor toColor() const;                  // strings parsed; invalid otherwise
    ::ZFont toFont() const;
    ZObject *toObject() const;                 // null when the object was destroyed
    ::ZVariantList toList() const;
    ::ZVariantMap toMap() const;
    std::string urlText() const;               // a URL's text, or the text form
    const ZVariantUser *user() const { return std::get_if<ZVariantUser>(&m_v); }

    // Converts to the given meta-type where the platform knows how; `ok` false
    // (and an undefined result) when it does not.
    ZVariant convertedTo(int typeId, bool *ok = nullptr) const;

    // Equal kinds and values; numbers compare by value across int and double. Two
    // values of the same plain kind compare inline.
    friend bool operator==(const ZVariant &a, const ZVariant &b)
    {
        const std::size_t i = a.m_v.index();
        if (i == b.m_v.index()) {
            switch (i) {
            case 0:
            case 1: return true;
            case 2: return *std::get_if<2>(&a.m_v) == *std::get_if<2>(&b.m_v);
            case 3: return *std::get_if<3>(&a.m_v) == *std::get_if<3>(&b.m_v);
            case 4: return *std::get_if<4>(&a.m_v) == *std::get_if<4>(&b.m_v);
            case 7: return *std::get_if<7>(&a.m_v) == *std::get_if<7>(&b.m_v);
            default: break;
            }
        }
        return equalOther(a, b);
    }

private:
    using Storage = std::variant<std::monostate, Null, bool, int, double, ::ZString, ::ZByteArray, ::ZColor,
                                 ::ZFont, ZVariantUrl, ZPointer<ZObject>, std::shared_ptr<::ZVariantList>,
                                 std::shared_ptr<::ZVariantMap>, ZVariantUser>;
    // Undefined, null, booleans, numbers and colours are plain data: they are copied
    // and moved in place and have nothing to destroy, with no visit of the variant
    // (most values a property read or a binding passes on are of these kinds).
    static constexpr std::size_t kUserIndex = 13;
    bool otherToBool() const;
    static bool equalOther(const ZVariant &a, const ZVariant &b);
    static constexpr bool plainKind(std::size_t index) { return index <= 4 || index == 7; }
    // A copy of a plain kind.
    static Storage copyPlain(const Storage &v)
    {
        switch (v.index()) {
        case 1: return Storage(std::in_place_index<1>);
        case 2: return Storage(std::in_place_index<2>, *std::get_if<2>(&v));
        case 3: return Storage(std::in_place_index<3>, *std::get_if<3>(&v));
        case 4: return Storage(std::in_place_index<4>, *std::get_if<4>(&v));
        case 7: return Storage(std::in_place_index<7>, ::ZColor(*std::get_if<7>(&v)));
        default: return Storage();
        }
    }
    // A plain kind given over another plain kind, in place (neither needs a destructor);
    // false, with nothing done, when either is of another kind.
    bool assignedPlain(const ZVariant &other)
    {
        if (!plainKind(m_v.index()) || !plainKind(other.m_v.index()))
            return false;
        if (this != &other)
            ::new (static_cast<void *>(&m_v)) Storage(copyPlain(other.m_v));
        return true;
    }
    // The other kinds, out of line. Texts, URLs, object pointers and values of other
    // types (the kinds a switch passes on besides the plain ones) are copied, moved
    // and destroyed by a switch on their kind, without a visit of the variant.
    static Storage copyOther(const Storage &v);
    static Storage moveOther(Storage &v) noexcept;
    void assignOther(const ZVariant &other);
    void moveAssignOther(ZVariant &other) noexcept;
    void destroyOther() noexcept;
    // The value's storage, destroyed by hand: a plain kind needs no destructor.
    union {
        Storage m_v{};
    };
    static_assert(std::is_same_v<std::variant_alternative_t<7, Storage>, ::ZColor> &&
                  std::is_trivially_copyable_v<::ZColor>);
    static_assert(std::is_nothrow_move_constructible_v<Storage> && std::is_nothrow_move_assignable_v<Storage>);
    static_assert(std::is_same_v<std::variant_alternative_t<5, Storage>, ::ZString> &&
                  std::is_same_v<std::variant_alternative_t<9, Storage>, ZVariantUrl> &&
                  std::is_same_v<std::variant_alternative_t<10, Storage>, ZPointer<ZObject>>);
    static_assert(std::is_same_v<std::variant_alternative_t<kUserIndex, Storage>, ZVariantUser> &&
                  ZMetaTypeId::Bool == 2 && ZMetaTypeId::ZString == 5 && ZMetaTypeId::ZColor == 7 &&
                  ZMetaTypeId::ZObjectStar == 10 && ZMetaTypeId::ZVariantMap == 12);
};
