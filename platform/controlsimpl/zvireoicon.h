// ZVireoIcon: the `icon` group of the controls (name, source, size, colour), a value
// type shared by the templates (`control.icon`) and IconLabel (`icon: control.icon`).
//
// In a ZVariant an icon is a ZVariantUser of the registered type "ZVireoIcon" holding
// an immutable ZVireoIcon; its members are registered with the engine as a value type,
// so documents read `icon.name` and set `icon.width: 24` (each member write makes a new
// value, so a value handed out never changes under its reader). Holders keep their
// icon as a ZVireoSharedIcon, which a value read from them shares.
#pragma once

#include <zvireometa.h>

#include <zcolor.h>
#include <zvariant.h>

#include <memory>
#include <string>

struct ZVireoIcon {
    std::string name;
    std::string source;  // the URL's text
    double width = 0;
    double height = 0;
    ZColor color;  // invalid: not set

    // Whether there is anything to show: a name or a source.
    bool isEmpty() const { return name.empty() && source.empty(); }

    // The colour and the size first: a new colour (as a theme switch gives) is told
    // without comparing the texts.
    friend bool operator==(const ZVireoIcon &a, const ZVireoIcon &b)
    {
        return a.color == b.color && zvSame(a.width, b.width) && zvSame(a.height, b.height) &&
               a.name == b.name && a.source == b.source;
    }

    // The meta-type "ZVireoIcon" (registered on first use). Inline: every read and
    // write of an icon value asks it.
    static int typeId()
    {
        static const int id = registerType();
        return id;
    }
    static ZVariant toVariant(const ZVireoIcon &icon);
    // An icon from a variant holding one; undefined and null give the empty icon.
    // Anything else: the empty icon and *ok false.
    static ZVireoIcon fromVariant(const ZVariant &value, bool *ok = nullptr);
    // The icon a variant holds, where it is; null when it holds none.
    static const ZVireoIcon *held(const ZVariant &value)
    {
        const ZVariantUser *u = value.user();
        return u && u->typeId == typeId() && u->data ? static_cast<const ZVireoIcon *>(u->data.get()) : nullptr;
    }
    // Registers the members with the engine (idempotent; done when the library loads).
    static void registerValueType();

private:
    static int registerType();
};

template <>
struct ZvType<ZVireoIcon> {
    static constexpr const char *name = "ZVireoIcon";
    static ZVariant to(const ZVireoIcon &v) { return ZVireoIcon::toVariant(v); }
    static const ZVireoIcon *view(const ZVariant &v) { return ZVireoIcon::held(v); }
    static bool from(const ZVariant &v, ZVireoIcon &out)
    {
        bool ok = false;
        out = ZVireoIcon::fromVariant(v, &ok);
        return ok;
    }
};

// An icon as a holder keeps it: one immutable value that the holder and every value
// read from it share, so that a read takes a reference instead of copying the icon's
// texts, and an icon written back that is the one held is told by one pointer test.
// The holder changes its icon by taking another one; the members are the icon's as
// they stand.
class ZVireoSharedIcon {
public:
    ZVireoSharedIcon() = default;  // the empty icon
    explicit ZVireoSharedIcon(const ZVireoIcon &icon);

    const ZVireoIcon &get() const
    {
        return m_data ? *static_cast<const ZVireoIcon *>(m_data.get()) : empty();
    }
    // The same members: the same value, or an equal one.
    friend bool operator==(const ZVireoSharedIcon &a, const ZVireoSharedIcon &b)
    {
        return a.m_data == b.m_data || a.get() == b.get();
    }

    // A value holding this icon, shared.
    ZVariant toVariant() const;
    // The icon a variant holds, shared; undefined and null give the empty icon.
    // Anything else: false, and `out` left as it was.
    static bool fromVariant(const ZVariant &value, ZVireoSharedIcon &out);

private:
    static const ZVireoIcon &empty();
    std::shared_ptr<void> m_data;  // a ZVireoIcon nobody changes; null: the empty icon
};

template <>
struct ZvType<ZVireoSharedIcon> {
    static constexpr const char *name = "ZVireoIcon";
    static ZVariant to(const ZVireoSharedIcon &v) { return v.toVariant(); }
    static bool from(const ZVariant &v, ZVireoSharedIcon &out) { return ZVireoSharedIcon::fromVariant(v, out); }
};
