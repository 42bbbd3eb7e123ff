// ZVireoPalette: the colour roles of an item (`palette` in documents). A role that
// is not set on an item is the nearest ancestor's that sets it, else the window's,
// else the scene's default (docs/PLATFORM.md lists the defaults).
#pragma once

#include "zvireometa.h"

#include <zcolor.h>

#include <array>
#include <cstdint>

class ZVireoItem;
class ZVireoWindow;

#define ZVIREO_PALETTE_ROLES(X)                                                                         \
    X(AlternateBase, alternateBase) X(Base, base) X(BrightText, brightText) X(Button, button)            \
    X(ButtonText, buttonText) X(Dark, dark) X(Highlight, highlight) X(HighlightedText, highlightedText) \
    X(Light, light) X(Link, link) X(LinkVisited, linkVisited) X(Mid, mid) X(Midlight, midlight)         \
    X(PlaceholderText, placeholderText) X(Shadow, shadow) X(Text, text) X(ToolTipBase, toolTipBase)     \
    X(ToolTipText, toolTipText) X(Window, window) X(WindowText, windowText) X(Accent, accent)

class ZVireoPalette : public ZObject {
    Z_OBJECT
public:
#define ZVIREO_ROLE_ENUM(E, n) E,
    enum Role : int { ZVIREO_PALETTE_ROLES(ZVIREO_ROLE_ENUM) RoleCount };
#undef ZVIREO_ROLE_ENUM
    // One change signal per role, at the role's index.
    enum Signal : int {};
    friend const ZMetaObject *zvSignalOwner(Signal) { return &staticMetaObject; }

    // A palette of an item or of a window (its owner, which is also its parent).
    explicit ZVireoPalette(ZVireoItem *item);
    explicit ZVireoPalette(ZVireoWindow *window);

    ZColor color(Role role) const;      // the resolved colour
    bool isSet(Role role) const { return (m_set >> role) & 1u; }
    void setColor(Role role, const ZColor &c);
    void resetColor(Role role);
    // Takes every resolved colour of `other` as its own.
    void assign(const ZVireoPalette &other);
    void resetAll();

    static ZColor defaultColor(Role role);
    ZVireoItem *item() const { return m_item; }

    template <int R>
    ZColor roleColor() const { return color(static_cast<Role>(R)); }
    template <int R>
    void setRoleColor(ZColor c) { setColor(static_cast<Role>(R), c); }
    template <int R>
    void resetRoleColor() { resetColor(static_cast<Role>(R)); }

    // Announces that the inherited value of `role` may have changed (-1: every role).
    void inheritedChanged(int role);

private:
    ZColor inherited(Role role) const;
    ZVireoItem *m_item = nullptr;
    ZVireoWindow *m_window = nullptr;
    std::array<ZColor, RoleCount> m_colors{};
    std::uint32_t m_set = 0;
};
