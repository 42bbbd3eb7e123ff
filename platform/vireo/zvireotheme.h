// ZVireoTheme: the controls theme, holding one font per scope (control family).
#pragma once

#include <zfont.h>

#include <functional>
#include <map>
#include <optional>

class ZVireoTheme {
public:
    enum Scope {
        System = 0,
        Button = 1,
        CheckBox = 2,
        ComboBox = 3,
        GroupBox = 4,
        ItemView = 5,
        Label = 6,
        ListView = 7,
        Menu = 8,
        MenuBar = 9,
        RadioButton = 10,
        SpinBox = 11,
        Switch = 12,
        TabBar = 13,
        TextArea = 14,
        TextField = 15,
        ToolBar = 16,
        ToolTip = 17,
        Tumbler = 18,
    };

    // Installs `font` for `scope`, replacing the one there.
    void setFont(Scope scope, const ZFont &font);
    void setFont(int scope, const ZFont &font) { setFont(static_cast<Scope>(scope), font); }
    // The font of a scope: its own, else the System scope's, else the default font.
    ZFont font(Scope scope) const;
    bool hasFont(Scope scope) const { return m_fonts.count(scope) != 0; }
    void clear() { m_fonts.clear(); }

    // Observes setFont calls in order (tests and the probe print them).
    using FontObserver = std::function<void(int scope, const ZFont &font)>;
    void setFontObserver(FontObserver observer) { m_observer = std::move(observer); }

    // The process's controls theme.
    static ZVireoTheme *instance();

private:
    std::map<int, ZFont> m_fonts;
    FontObserver m_observer;
};
