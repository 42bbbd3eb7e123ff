/*
 * Keeps one font per scope and resolves missing ones at lookup, so a later System font also
 * reaches scopes without their own.
 */
#include "zvireotheme.h"

void ZVireoTheme::setFont(Scope scope, const ZFont &font)
{
    m_fonts[scope] = font;
    if (m_observer)
        m_observer(scope, font);
}

ZFont ZVireoTheme::font(Scope scope) const
{
    auto it = m_fonts.find(scope);
    if (it != m_fonts.end())
        return it->second;
    it = m_fonts.find(System);
    return it != m_fonts.end() ? it->second : ZFont::defaultFont();
}

ZVireoTheme *ZVireoTheme::instance()
{
    static ZVireoTheme theme;
    return &theme;
}
