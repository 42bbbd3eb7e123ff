#include "zvireoicon.h"

#include <zmlregister.h>

#include <cmath>
#include <memory>

namespace {
const ZVireoIcon &emptyIcon()
{
    static const ZVireoIcon empty;
    return empty;
}

inline const ZVireoIcon &iconOf(const ZVariant &v)
{
    const ZVireoIcon *icon = ZVireoIcon::held(v);
    return icon ? *icon : emptyIcon();
}

// A member write makes a new value: the old one may be shared (with the holder it
// was read from, or other copies). An icon no other value shares (one a member write
// just made) is changed where it is, since nobody else can see it. `change` either
// changes one member and says true, or changes nothing and says false.
template <class F>
bool modify(ZVariant &value, F &&change)
{
    const ZVariantUser *u = value.user();
    if (u && u->typeId == ZVireoIcon::typeId() && u->data && u->data.use_count() == 1)
        return change(*static_cast<ZVireoIcon *>(u->data.get()));
    // The new value is made as a copy of the old one where it will stay.
    std::shared_ptr<ZVireoIcon> icon = std::make_shared<ZVireoIcon>(iconOf(value));
    if (!change(*icon))
        return false;
    value = ZVariant(ZVariantUser{ZVireoIcon::typeId(), std::move(icon)});
    return true;
}

// The empty icon every empty holder's reads share.
const std::shared_ptr<void> &sharedEmpty()
{
    static const std::shared_ptr<void> empty = std::make_shared<ZVireoIcon>();
    return empty;
}

bool readNumber(const ZVariant &v, double &out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !v.isNumber() || std::isnan(d))
        return false;
    out = d;
    return true;
}

const ZZmlPrivate::ValueTypeMember kMembers[] = {
    {"name", [](const ZVariant &v) { return ZVariant(iconOf(v).name); },
     [](ZVariant &v, const ZVariant &m) {
         return modify(v, [&](ZVireoIcon &i) {
             i.name = m.isNullish() ? std::string() : m.toString().toStdString();
             return true;
         });
     }},
    {"source", [](const ZVariant &v) { return ZVariant::fromUrl(iconOf(v).source); },
     [](ZVariant &v, const ZVariant &m) {
         return modify(v, [&](ZVireoIcon &i) {
             i.source = m.isNullish() ? std::string() : m.urlText();
             return true;
         });
     }},
    {"width", [](const ZVariant &v) { return ZVariant(iconOf(v).width); },
     [](ZVariant &v, const ZVariant &m) { return modify(v, [&](ZVireoIcon &i) { return readNumber(m, i.width); }); }},
    {"height", [](const ZVariant &v) { return ZVariant(iconOf(v).height); },
     [](ZVariant &v, const ZVariant &m) { return modify(v, [&](ZVireoIcon &i) { return readNumber(m, i.height); }); }},
    {"color", [](const ZVariant &v) { return ZVariant(iconOf(v).color); },
     [](ZVariant &v, const ZVariant &m) {
         return modify(v, [&](ZVireoIcon &i) {
             const ZColor c = m.toColor();
             if (!c.isValid() && !m.isNullish())
                 return false;
             i.color = c;
             return true;
         });
     }},
};

// Anything that links the library can use the group at once.
const bool g_registered = (ZVireoIcon::registerValueType(), true);
}  // namespace

int ZVireoIcon::registerType()
{
    return ZMetaType::registerType("ZVireoIcon");
}

ZVariant ZVireoIcon::toVariant(const ZVireoIcon &icon)
{
    return ZVariant(ZVariantUser{typeId(), std::make_shared<ZVireoIcon>(icon)});
}

ZVireoIcon ZVireoIcon::fromVariant(const ZVariant &value, bool *ok)
{
    const ZVireoIcon *icon = held(value);
    if (ok)
        *ok = icon || value.isNullish();
    return icon ? *icon : ZVireoIcon();
}

void ZVireoIcon::registerValueType()
{
    zmlRegisterValueType(typeId(), kMembers, static_cast<int>(sizeof(kMembers) / sizeof(kMembers[0])));
}

ZVireoSharedIcon::ZVireoSharedIcon(const ZVireoIcon &icon) : m_data(std::make_shared<ZVireoIcon>(icon)) {}

const ZVireoIcon &ZVireoSharedIcon::empty()
{
    static const ZVireoIcon none;
    return none;
}

ZVariant ZVireoSharedIcon::toVariant() const
{
    // The value takes its own reference, the one count it raises.
    return ZVariant(ZVariantUser{ZVireoIcon::typeId(), m_data ? m_data : sharedEmpty()});
}

bool ZVireoSharedIcon::fromVariant(const ZVariant &value, ZVireoSharedIcon &out)
{
    const ZVariantUser *u = value.user();
    if (u && u->typeId == ZVireoIcon::typeId() && u->data) {
        out.m_data = u->data;
        return true;
    }
    if (!value.isNullish())
        return false;
    out.m_data.reset();
    return true;
}
