/*
 * Resolves colour roles and announces when a resolved colour changes. A role's bit in m_set
 * decides whether its entry in m_colors counts; without it the lookup climbs the parent items,
 * then asks the window, then falls back to the default table. Setting and resetting compare the
 * resolved colour before and after, and only a real difference is signalled, first on the palette,
 * then to its owner and the items below. Signals, properties and the enum are generated from one
 * role list, so a role's value is also its signal index.
 */
#include "zvireopalette.h"

#include "zvireoitem.h"
#include "zvireoscene.h"
#include "zvireowindow.h"

namespace {
using P = ZVireoPalette;

// Expands to one signal per role in list order. activate() is called with the role as signal
// index, so nothing may be inserted before or between these entries.
#define ZVIREO_ROLE_SIGNAL(E, n) zvSignal(#n "Changed()"),
constexpr ZMetaMethodData kPaletteMethods[] = {ZVIREO_PALETTE_ROLES(ZVIREO_ROLE_SIGNAL)};
#undef ZVIREO_ROLE_SIGNAL

#define ZVIREO_ROLE_PROPERTY(E, n)                                                                      \
    zvProperty<&P::roleColor<P::E>, &P::setRoleColor<P::E>, &P::resetRoleColor<P::E>>(#n, P::E, "ZColor"),
constexpr ZMetaPropertyData kPaletteProperties[] = {ZVIREO_PALETTE_ROLES(ZVIREO_ROLE_PROPERTY)};
#undef ZVIREO_ROLE_PROPERTY

constexpr ZClassInfoData kPaletteInfo[] = {{"ZML.Element", "anonymous"}};

// The scene's default colours, one per role in role order.
constexpr ZRgb kDefaults[ZVireoPalette::RoleCount] = {
    0xFFF5F5F5,  // alternateBase
    0xFFFFFFFF,  // base
    0xFFFFFFFF,  // brightText
    0xFFE8E8E8,  // button
    0xFF202020,  // buttonText
    0xFFA0A0A0,  // dark
    0xFF2A7AB8,  // highlight
    0xFFFFFFFF,  // highlightedText
    0xFFFFFFFF,  // light
    0xFF1A5FB4,  // link
    0xFF7A3FB4,  // linkVisited
    0xFFB8B8B8,  // mid
    0xFFD8D8D8,  // midlight
    0x80202020,  // placeholderText
    0xFF606060,  // shadow
    0xFF202020,  // text
    0xFFFFFBE0,  // toolTipBase
    0xFF202020,  // toolTipText
    0xFFF0F0F0,  // window
    0xFF202020,  // windowText
    0xFF2A7AB8,  // accent
};
}  // namespace

ZVIREO_META_OBJECT(ZVireoPalette, ZObject, kPaletteInfo, zvNone, kPaletteMethods, kPaletteProperties)

ZVireoPalette::ZVireoPalette(ZVireoItem *item) : ZObject(item), m_item(item) {}

// m_item stays null for a window's palette, so inherited() goes straight to the defaults.
ZVireoPalette::ZVireoPalette(ZVireoWindow *window) : ZObject(window), m_window(window) {}

// The table is indexed by role; a role out of range gives a default-constructed ZColor instead of
// reading past its end.
ZColor ZVireoPalette::defaultColor(Role role)
{
    return role >= 0 && role < RoleCount ? ZColor::fromRgba(kDefaults[role]) : ZColor();
}

// Starts at the parent item, so the palette's own value is never considered. Ancestors without a
// palette, or with the role unset, are passed over.
ZColor ZVireoPalette::inherited(Role role) const
{
    if (m_item) {
        for (const ZVireoItem *a = m_item->parentItem(); a; a = a->parentItem())
            if (a->m_palette && a->m_palette->isSet(role))
                return a->m_palette->m_colors[role];
        if (ZVireoWindow *w = m_item->window()) {
            ZVireoPalette *wp = w->existingPalette();
            if (wp && wp->isSet(role))
                return wp->m_colors[role];
        }
    }
    return defaultColor(role);
}

ZColor ZVireoPalette::color(Role role) const
{
    if (role < 0 || role >= RoleCount)
        return ZColor();
    return isSet(role) ? m_colors[role] : inherited(role);
}

void ZVireoPalette::setColor(Role role, const ZColor &c)
{
    if (role < 0 || role >= RoleCount)
        return;
    // Stops only if the role is already set to this colour. An unset role that merely resolves to
    // it goes on, so that its bit gets set.
    if (isSet(role) && m_colors[role] == c)
        return;
    // Resolved before the store. If accent is unset and resolves to 0xFF2A7AB8, setting that same
    // colour pins the role but signals nothing, as what readers see is unchanged.
    const ZColor old = color(role);
    m_colors[role] = c;
    // The 21 roles take bits 0 to 20 of the 32-bit mask; more than 32 roles would need a wider
    // one.
    m_set |= 1u << role;
    if (old == c)
        return;
    ZMetaObject::activate(this, &staticMetaObject, role);
    if (m_item) {
        m_item->paletteRoleChanged(role);
        ZVireoScene::paletteSubtreeChanged(m_item, role, false);
    } else if (m_window) {
        zvNotify(m_window, ZVireoWindow::PaletteChanged);
        ZVireoScene::paletteSubtreeChanged(m_window->contentItem(), role, true);
    }
}

void ZVireoPalette::resetColor(Role role)
{
    if (role < 0 || role >= RoleCount || !isSet(role))
        return;
    const ZColor old = m_colors[role];
    // The bit must go before color() is called, so that it yields the inherited colour. The old
    // entry in m_colors may stay, since it is read only while the bit is set.
    m_set &= ~(1u << role);
    if (color(role) == old)
        return;
    ZMetaObject::activate(this, &staticMetaObject, role);
    if (m_item) {
        m_item->paletteRoleChanged(role);
        ZVireoScene::paletteSubtreeChanged(m_item, role, false);
    } else if (m_window) {
        zvNotify(m_window, ZVireoWindow::PaletteChanged);
        ZVireoScene::paletteSubtreeChanged(m_window->contentItem(), role, true);
    }
}

// Copies resolved colours, inherited ones included, so afterwards every role is set here and stops
// following the ancestors until it is reset.
void ZVireoPalette::assign(const ZVireoPalette &other)
{
    for (int r = 0; r < RoleCount; ++r)
        setColor(static_cast<Role>(r), other.color(static_cast<Role>(r)));
}

void ZVireoPalette::resetAll()
{
    for (int r = 0; r < RoleCount; ++r)
        resetColor(static_cast<Role>(r));
}

// Roles set here are skipped, because their colour does not depend on the ancestors. The others
// are signalled without comparing values.
void ZVireoPalette::inheritedChanged(int role)
{
    for (int r = 0; r < RoleCount; ++r)
        if ((role < 0 || role == r) && !isSet(static_cast<Role>(r)))
            ZMetaObject::activate(this, &staticMetaObject, r);
}
