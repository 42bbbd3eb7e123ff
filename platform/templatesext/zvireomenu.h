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
// menus it was opened from; an entry with a sub-menu opens the sub-menu instead (also
// on hover), beside its entry when the menu cascades and over it otherwise.
//
// The menu bar's entries are MenuBarItems created from its `delegate`, one per menu
// (`menus`, or Menus declared inside the bar), in its `contentModel`. Pressing an
// entry opens its menu below it (and closes the other menu); while a menu of the bar
// is open, hovering another entry moves the open menu there.
#pragma once

#include <zvireoabstractbutton.h>
#include <zvireocontainer.h>
#include <zvireopopup.h>

class ZVireoObjectModel;
class ZVireoMenu;
class ZVireoMenuBar;

class ZVireoMenuItem : public ZVireoAbstractButton {
    Z_OBJECT
public:
    enum Signal : int { HighlightedChanged, SubMenuChanged, MenuChanged, ArrowChanged, Triggered };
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

protected:
    int fontScope() const override { return ZVireoTheme::Menu; }
    void handleRelease(const ZVireoPoint &p, bool byPointer) override;

private:
    bool m_highlighted = false;
    ZPointer<ZObject> m_subMenu, m_menu;
    ZPointer<ZVireoItem> m_arrow;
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
    // Opens the menu at a point of its parent item.
    void popupAt(double x, double y);
    // Closes this menu and the menus it was opened from.
    void dismiss();

    void componentComplete() override;

protected:
    int fontScope() const override { return ZVireoTheme::Menu; }
    void closedChange() override;

private:
    friend class ZVireoMenuItem;
    void adopt(ZObject *o);
    void watchItem(ZVireoItem *item);
    void itemHovered(ZVireoItem *item);
    void itemTriggered(ZVireoMenuItem *item);
    void openSubMenu(ZVireoMenuItem *item);
    void updateHighlight();
    ZVireoMenuItem *createSubMenuItem(ZVireoMenu *menu);

    ZVireoObjectModel *m_model;
    std::vector<ZPointer<ZObject>> m_data;
    std::vector<ZPointer<ZVireoMenu>> m_pendingMenus;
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
    void rebuild();
    void itemPressed(ZVireoMenuBarItem *item);
    void itemHovered(ZVireoMenuBarItem *item);
    void openMenuOf(ZVireoMenuBarItem *item);
    void updateHighlight();

    ZPointer<ZZmlComponent> m_delegate;
    std::vector<ZPointer<ZVireoMenu>> m_menus;
    std::vector<ZPointer<ZObject>> m_otherData;
    std::vector<ZPointer<ZVireoMenuBarItem>> m_items;
    ZPointer<ZVireoMenu> m_open;
    ZPointer<ZVireoMenuBarItem> m_openItem;
    std::vector<ZConnection> m_connections;
};
