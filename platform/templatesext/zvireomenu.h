// Menus: `T.Menu` (a popup with a list of entries), `T.MenuItem`, `T.MenuSeparator`,
// `T.MenuBar` and `T.MenuBarItem`.
//
// A menu's entries are its `contentModel`, an object model that the list in its
// content item shows as it is (`model: control.contentModel`). Items declared inside
// the menu (`contentData`) and items added with addItem()/insertItem() join it in
// order; a Menu declared inside a menu (or added with addMenu()) is a sub-menu and is
// shown by an entry created from the menu's `delegate` with its `subMenu` set and the
// sub-menu's `title` as text. Hovering an entry makes it current (`currentIndex`,
// the entry `highlighted`); clicking an entry triggers it and closes the menu and the
// menus it was opened from; an entry with a sub-menu opens the sub-menu instead,
// beside its entry when the menu cascades (then also on hover) and over it otherwise.
//
// An Action declared inside a menu (or added with addAction()) is shown by an entry
// created from the menu's `delegate` with its `action` set: the entry takes the
// action's text, icon, checkable, checked and enabled state, and triggering the entry
// triggers the action (toggling it first when it is checkable). An action without
// text gets no entry (a warning says so).
//
// The menu is as wide as its widest entry (its content width, unless set, is the
// largest implicit width of its entries), and each entry is as wide as the list that
// shows it unless the entry sets its own width. A menu taller than its window is
// held to the window's height (less its margins), and its list scrolls.
//
// Keys, while the menu has the focus: Up and Down move the current entry to the
// previous or next one that can be triggered (enabled MenuItems; separators and
// disabled entries are skipped), wrapping at the ends; Home and End go to the first
// and the last; Return, Enter and Space trigger the current entry (or open its
// sub-menu); Right (Left when mirrored) opens the current entry's sub-menu with its
// first entry current, Left (Right) closes a sub-menu and gives the focus back to
// the menu it came from; Escape closes the menu (by its close policy). In a menu of
// a menu bar, Left and Right that the menu does not use move to the bar's previous
// or next menu.
//
// The menu bar's entries are MenuBarItems created from its `delegate`, one per menu
// (`menus`, or Menus declared inside the bar), in its `contentModel`. Pressing an
// entry opens its menu below it (and closes the other menu); while a menu of the bar
// is open, hovering another entry moves the open menu there.
#pragma once

#include <zvireoabstractbutton.h>
#include <zvireocontainer.h>
#include <zvireopopup.h>

#include <memory>

class ZVireoObjectModel;
class ZVireoMenu;
class ZVireoMenuBar;

// `T.Action`: a command a menu entry (or any user) can trigger. trigger() toggles a
// checkable action and emits `triggered`; toggle() only toggles it.
class ZVireoAction : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { TextChanged, IconChanged, CheckableChanged, CheckedChanged, EnabledChanged, Triggered,
                        Toggled };
    ZVIREO_SIGNALS
    explicit ZVireoAction(ZObject *parent = nullptr);
    std::string text() const { return m_text; }
    void setText(const std::string &t);
    const ZVireoIcon &icon() const { return m_icon; }
    void setIcon(const ZVireoIcon &icon);
    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool on);
    bool isChecked() const { return m_checked; }
    void setChecked(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    void trigger();
    void toggle();

private:
    std::string m_text;
    ZVireoIcon m_icon;
    bool m_checkable = false, m_checked = false, m_enabled = true;
};

class ZVireoMenuItem : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { HighlightedChanged, SubMenuChanged, MenuChanged, ArrowChanged, Triggered, ActionChanged };
    ZVIREO_SIGNALS
    explicit ZVireoMenuItem(ZVireoItem *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    ZVireoMenu *subMenu() const;
    void setSubMenu(ZVireoMenu *m);
    ZVireoMenu *menu() const;
    void setMenu(ZVireoMenu *m);
    ZVireoItem *arrow() const { return m_arrow.data(); }
    void setArrow(ZVireoItem *item);
    ZVireoAction *action() const;
    void setAction(ZVireoAction *a);
    // What a click does, from the keyboard: opens the sub-menu, or toggles a
    // checkable entry and triggers it.
    void activate();

protected:
    int fontScope() const override { return ZVireoTheme::Menu; }
    void handleRelease(const ZVireoPoint &p, bool byPointer) override;
    void nextCheckState() override;

private:
    void followAction();
    void emitTriggered();
    bool m_highlighted = false;
    ZPointer<ZObject> m_subMenu, m_menu, m_action;
    ZPointer<ZVireoItem> m_arrow;
    std::vector<ZConnection> m_actionConnections;
};

class ZVireoMenuSeparator : public ZVireoControl {
    Z_OBJECT
public:
    explicit ZVireoMenuSeparator(ZVireoItem *parent = nullptr);
};

class ZVireoMenu : public ZVireoPopup {
    Z_OBJECT
public:
    enum Signal : int { CountChanged, CurrentIndexChanged, DelegateChanged, TitleChanged, CascadeChanged,
                        OverlapChanged, ContentDataChanged };
    ZVIREO_SIGNALS
    ZVireoMenu();
    ~ZVireoMenu() override;

    ZVireoObjectModel *contentModel() const { return m_model; }
    int count() const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int i);
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);
    std::string title() const { return m_title; }
    void setTitle(const std::string &t);
    bool cascade() const { return m_cascade; }
    void setCascade(bool on);
    double overlap() const { return m_overlap; }
    void setOverlap(double v);
    ZVariantList menuContentData() const;
    void setMenuContentData(const ZVariantList &objects);
    // The menu this one was opened from as a sub-menu (null for a top menu).
    ZVireoMenu *parentMenu() const { return m_parentMenu.data(); }

    ZObject *itemAt(int index) const;
    void addItem(ZVireoItem *item);
    void insertItem(int index, ZVireoItem *item);
    void removeItem(ZObject *item);
    ZObject *takeItem(int index);
    void addMenu(ZVireoMenu *menu);
    void addAction(ZVireoAction *action);
    void removeAction(ZVireoAction *action);
    // The entry's action (null for entries that are not made for an action).
    ZVireoAction *actionAt(int index) const;
    // Opens the menu at a point of its parent item.
    void popupAt(double x, double y);
    // Closes this menu and the menus it was opened from.
    void dismiss();

    // The content width: the widest entry's implicit width unless set.
    double menuContentWidth() const { return contentWidth(); }
    void setMenuContentWidth(double w);
    void resetMenuContentWidth();

    void componentComplete() override;

protected:
    int fontScope() const override { return ZVireoTheme::Menu; }
    void closedChange() override;
    void reposition() override;
    bool popupKeyPress(ZVireoKeyEvent *event) override;

private:
    friend class ZVireoMenuItem;
    friend class ZVireoMenuBar;
    struct Entry {
        ZPointer<ZVireoItem> item;
        double width = 0;  // its implicit width as last seen
        ZVireoPlacement placement;
        std::vector<ZConnection> connections;
    };
    void adopt(ZObject *o);
    void addEntry(ZVireoItem *item);
    void dropEntry(ZObject *item);
    void updateContentWidth();
    void placeEntries();
    void watchContentItem();
    void capHeight();
    bool navigable(int index) const;
    void moveCurrent(int from, int step);
    void showCurrent();
    void openSubMenuByKey(ZVireoMenuItem *item);
    ZVireoMenuItem *createDelegateItem(const std::string &what);
    ZVireoMenuItem *createActionItem(ZVireoAction *action);
    void watchItem(ZVireoItem *item);
    void itemHovered(ZVireoItem *item);
    void itemTriggered(ZVireoMenuItem *item);
    void openSubMenu(ZVireoMenuItem *item);
    void updateHighlight();
    ZVireoMenuItem *createSubMenuItem(ZVireoMenu *menu);

    ZVireoObjectModel *m_model;
    std::vector<ZPointer<ZObject>> m_data;
    std::vector<ZPointer<ZObject>> m_pending;  // menus and actions waiting for a delegate
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<ZConnection> m_contentItemConnections;
    ZPointer<ZVireoItem> m_watchedContentItem;
    bool m_contentWidthSet = false, m_heightCapped = false;
    double m_cappedHeight = 0;
    ZPointer<ZObject> m_bar;  // the menu bar that opened this menu
    int m_currentIndex = -1;
    ZPointer<ZZmlComponent> m_delegate;
    std::string m_title;
    bool m_cascade = false;
    double m_overlap = 0;
    ZPointer<ZVireoMenu> m_parentMenu, m_openSubMenu;
};

class ZVireoMenuBarItem : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { HighlightedChanged, MenuChanged, MenuBarChanged, Triggered };
    ZVIREO_SIGNALS
    explicit ZVireoMenuBarItem(ZVireoItem *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    ZVireoMenu *menu() const;
    void setMenu(ZVireoMenu *m);
    ZVireoMenuBar *menuBar() const;
    void setMenuBar(ZVireoMenuBar *b);

protected:
    int fontScope() const override { return ZVireoTheme::MenuBar; }

private:
    bool m_highlighted = false;
    ZPointer<ZObject> m_menu, m_menuBar;
    std::vector<ZConnection> m_menuConnections;
};

class ZVireoMenuBar : public ZVireoContainer {
    Z_OBJECT
public:
    enum Signal : int { DelegateChanged, MenusChanged };
    ZVIREO_SIGNALS
    explicit ZVireoMenuBar(ZVireoItem *parent = nullptr);
    ~ZVireoMenuBar() override;
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);
    ZVariantList menus() const;
    void setMenus(const ZVariantList &list);
    ZVariantList barContentData() const;
    void setBarContentData(const ZVariantList &objects);
    ZObject *menuAt(int index) const;
    void addMenu(ZVireoMenu *menu);
    void insertMenu(int index, ZVireoMenu *menu);
    void removeMenu(ZVireoMenu *menu);
    // The menu of the bar that is open, or null.
    ZVireoMenu *openMenu() const { return m_open.data(); }

    void componentComplete() override;

protected:
    int fontScope() const override { return ZVireoTheme::MenuBar; }

private:
    friend class ZVireoMenuBarItem;
    friend class ZVireoMenu;
    void rebuild();
    void itemPressed(ZVireoMenuBarItem *item);
    void itemHovered(ZVireoMenuBarItem *item);
    void openMenuOf(ZVireoMenuBarItem *item, bool byKey = false);
    // Opens the menu `step` entries away from the open one (skipping disabled ones).
    void moveOpenMenu(int step);
    void updateHighlight();

    ZPointer<ZZmlComponent> m_delegate;
    std::vector<ZPointer<ZVireoMenu>> m_menus;
    std::vector<ZPointer<ZObject>> m_otherData;
    std::vector<ZPointer<ZVireoMenuBarItem>> m_items;
    ZPointer<ZVireoMenu> m_open;
    ZPointer<ZVireoMenuBarItem> m_openItem;
    std::vector<ZConnection> m_connections;
};
