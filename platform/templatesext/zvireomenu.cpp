#include "zvireomenu.h"

#include <zvireomodels.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>

namespace {
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using MI = ZVireoMenuItem;
constexpr ZMetaMethodData kItemMethods[] = {zvSignal("highlightedChanged()"), zvSignal("subMenuChanged()"),
                                            zvSignal("menuChanged()"), zvSignal("arrowChanged()"),
                                            zvSignal("triggered()")};
constexpr ZMetaPropertyData kItemProperties[] = {
    zvProperty<&MI::isHighlighted, &MI::setHighlighted>("highlighted", MI::HighlightedChanged),
    zvProperty<&MI::subMenu, &MI::setSubMenu>("subMenu", MI::SubMenuChanged, "ZVireoMenu*"),
    zvProperty<&MI::menu>("menu", MI::MenuChanged, "ZVireoMenu*"),
    zvProperty<&MI::arrow, &MI::setArrow>("arrow", MI::ArrowChanged, "ZVireoItem*"),
};
constexpr ZClassInfoData kItemInfo[] = {{"ZML.Element", "MenuItem"}};
constexpr ZClassInfoData kSeparatorInfo[] = {{"ZML.Element", "MenuSeparator"}};

using ME = ZVireoMenu;
constexpr ZMetaMethodData kMenuMethods[] = {
    zvSignal("countChanged()"),
    zvSignal("currentIndexChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("titleChanged()"),
    zvSignal("cascadeChanged()"),
    zvSignal("overlapChanged()"),
    zvSignal("contentDataChanged()"),
    zvMethod<&ME::itemAt>("itemAt(int)", "index", "ZObject*"),
    zvMethod<&ME::addItem>("addItem(ZVireoItem*)", "item"),
    zvMethod<&ME::insertItem>("insertItem(int,ZVireoItem*)", "index,item"),
    zvMethod<&ME::removeItem>("removeItem(ZObject*)", "item"),
    zvMethod<&ME::takeItem>("takeItem(int)", "index", "ZObject*"),
    zvMethod<&ME::addMenu>("addMenu(ZVireoMenu*)", "menu"),
    zvMethod<&ME::popupAt>("popup(double,double)", "x,y"),
    zvMethod<&ME::dismiss>("dismiss()"),
};
constexpr ZMetaPropertyData kMenuProperties[] = {
    zvConstant<&ME::contentModel>("contentModel", "ZVireoObjectModel*"),
    zvProperty<&ME::count>("count", ME::CountChanged),
    zvProperty<&ME::currentIndex, &ME::setCurrentIndex>("currentIndex", ME::CurrentIndexChanged),
    zvProperty<&ME::delegate, &ME::setDelegate>("delegate", ME::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&ME::title, &ME::setTitle>("title", ME::TitleChanged),
    zvProperty<&ME::cascade, &ME::setCascade>("cascade", ME::CascadeChanged),
    zvProperty<&ME::overlap, &ME::setOverlap>("overlap", ME::OverlapChanged),
    zvProperty<&ME::menuContentData, &ME::setMenuContentData>("contentData", ME::ContentDataChanged),
    zvProperty<&ME::parentMenu>("parentMenu", ME::CascadeChanged, "ZVireoMenu*"),
};
constexpr ZClassInfoData kMenuInfo[] = {{"ZML.Element", "Menu"}, {"DefaultProperty", "contentData"}};

using BI = ZVireoMenuBarItem;
constexpr ZMetaMethodData kBarItemMethods[] = {zvSignal("highlightedChanged()"), zvSignal("menuChanged()"),
                                               zvSignal("menuBarChanged()"), zvSignal("triggered()")};
constexpr ZMetaPropertyData kBarItemProperties[] = {
    zvProperty<&BI::isHighlighted, &BI::setHighlighted>("highlighted", BI::HighlightedChanged),
    zvProperty<&BI::menu, &BI::setMenu>("menu", BI::MenuChanged, "ZVireoMenu*"),
    zvProperty<&BI::menuBar>("menuBar", BI::MenuBarChanged, "ZVireoMenuBar*"),
};
constexpr ZClassInfoData kBarItemInfo[] = {{"ZML.Element", "MenuBarItem"}};

using MB = ZVireoMenuBar;
constexpr ZMetaMethodData kBarMethods[] = {
    zvSignal("delegateChanged()"),
    zvSignal("menusChanged()"),
    zvMethod<&MB::menuAt>("menuAt(int)", "index", "ZObject*"),
    zvMethod<&MB::addMenu>("addMenu(ZVireoMenu*)", "menu"),
    zvMethod<&MB::insertMenu>("insertMenu(int,ZVireoMenu*)", "index,menu"),
    zvMethod<&MB::removeMenu>("removeMenu(ZVireoMenu*)", "menu"),
};
constexpr ZMetaPropertyData kBarProperties[] = {
    zvProperty<&MB::delegate, &MB::setDelegate>("delegate", MB::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&MB::menus, &MB::setMenus>("menus", MB::MenusChanged),
    zvProperty<&MB::barContentData, &MB::setBarContentData>("contentData", MB::MenusChanged),
};
constexpr ZClassInfoData kBarInfo[] = {{"ZML.Element", "MenuBar"}, {"DefaultProperty", "contentData"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoMenuItem, ZVireoAbstractButton, kItemInfo, zvNone, kItemMethods, kItemProperties)
ZVIREO_META_OBJECT(ZVireoMenuSeparator, ZVireoControl, kSeparatorInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoMenu, ZVireoPopup, kMenuInfo, zvNone, kMenuMethods, kMenuProperties)
ZVIREO_META_OBJECT(ZVireoMenuBarItem, ZVireoAbstractButton, kBarItemInfo, zvNone, kBarItemMethods,
                   kBarItemProperties)
ZVIREO_META_OBJECT(ZVireoMenuBar, ZVireoContainer, kBarInfo, zvNone, kBarMethods, kBarProperties)

// ---------------------------------------------------------------------------
// Menu item and separator

ZVireoMenuItem::ZVireoMenuItem(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setFocusPolicy(NoFocus);
}

void ZVireoMenuItem::setHighlighted(bool on)
{
    zvAssign(this, m_highlighted, on, HighlightedChanged);
}

ZVireoMenu *ZVireoMenuItem::subMenu() const
{
    return zobject_cast<ZVireoMenu>(m_subMenu.data());
}

void ZVireoMenuItem::setSubMenu(ZVireoMenu *m)
{
    if (m == subMenu())
        return;
    m_subMenu = m;
    zvNotify(this, SubMenuChanged);
}

ZVireoMenu *ZVireoMenuItem::menu() const
{
    return zobject_cast<ZVireoMenu>(m_menu.data());
}

void ZVireoMenuItem::setMenu(ZVireoMenu *m)
{
    if (m == menu())
        return;
    m_menu = m;
    zvNotify(this, MenuChanged);
}

void ZVireoMenuItem::setArrow(ZVireoItem *item)
{
    if (item == m_arrow.data())
        return;
    m_arrow = item;
    if (item) {
        if (!item->parentItem())
            item->setParentItem(this);
        if (!item->parent())
            item->setParent(this);
    }
    zvNotify(this, ArrowChanged);
}

void ZVireoMenuItem::handleRelease(const ZVireoPoint &p, bool byPointer)
{
    const bool click = isPressed() && (!byPointer || contains(p));
    ZPointer<ZVireoMenuItem> self(this);
    ZVireoAbstractButton::handleRelease(p, byPointer);
    if (!click || !self.data())
        return;
    if (ZVireoMenu *sub = subMenu()) {
        if (ZVireoMenu *m = menu())
            m->openSubMenu(this);
        else
            sub->open();
        return;
    }
    zvNotify(this, Triggered);
    if (self.data())
        if (ZVireoMenu *m = menu())
            m->itemTriggered(this);
}

ZVireoMenuSeparator::ZVireoMenuSeparator(ZVireoItem *parent) : ZVireoControl(parent) {}

// ---------------------------------------------------------------------------
// Menu

ZVireoMenu::ZVireoMenu() : m_model(new ZVireoObjectModel(this))
{
    setFocus(true);
    zvConnect(m_model, ZVireoObjectModel::CountChanged, this, [this](ZVariant **) {
        zvNotify(this, CountChanged);
        if (m_currentIndex >= count())
            setCurrentIndex(-1);
    });
}

ZVireoMenu::~ZVireoMenu() = default;

int ZVireoMenu::count() const
{
    return m_model->count();
}

void ZVireoMenu::setCurrentIndex(int i)
{
    if (i < -1 || i >= count())
        i = -1;
    if (zvAssign(this, m_currentIndex, i, CurrentIndexChanged))
        updateHighlight();
}

void ZVireoMenu::updateHighlight()
{
    for (int i = 0; i < count(); ++i)
        if (auto *item = zobject_cast<ZVireoMenuItem>(m_model->get(i)))
            item->setHighlighted(i == m_currentIndex);
}

void ZVireoMenu::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    // Sub-menus waiting for an entry get one now.
    auto pending = std::move(m_pendingMenus);
    m_pendingMenus.clear();
    for (auto &m : pending)
        if (ZVireoMenu *menu = m.data())
            addMenu(menu);
}

void ZVireoMenu::setTitle(const std::string &t)
{
    zvAssign(this, m_title, t, TitleChanged);
}

void ZVireoMenu::setCascade(bool on)
{
    zvAssign(this, m_cascade, on, CascadeChanged);
}

void ZVireoMenu::setOverlap(double v)
{
    zvAssign(this, m_overlap, v, OverlapChanged);
}

ZVariantList ZVireoMenu::menuContentData() const
{
    ZVariantList l;
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            l.push_back(ZVariant(o));
    return l;
}

void ZVireoMenu::setMenuContentData(const ZVariantList &objects)
{
    for (const ZVariant &v : objects)
        if (ZObject *o = v.toObject()) {
            m_data.emplace_back(o);
            if (!o->parent())
                o->setParent(this);
            if (isComplete())
                adopt(o);
        }
    zvNotify(this, ContentDataChanged);
}

void ZVireoMenu::adopt(ZObject *o)
{
    if (auto *menu = zobject_cast<ZVireoMenu>(o)) {
        addMenu(menu);
        return;
    }
    if (auto *item = zobject_cast<ZVireoItem>(o))
        addItem(item);
}

void ZVireoMenu::componentComplete()
{
    ZVireoPopup::componentComplete();
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            adopt(o);
}

void ZVireoMenu::watchItem(ZVireoItem *item)
{
    if (auto *mi = zobject_cast<ZVireoMenuItem>(item))
        mi->setMenu(this);
    ZObject::connect(item, "hoveredChanged", this, [this, p = ZPointer<ZVireoItem>(item)](ZVariant **) {
        if (ZVireoItem *i = p.data(); i && i->property("hovered").toBool())
            itemHovered(i);
    });
}

ZObject *ZVireoMenu::itemAt(int index) const
{
    return m_model->get(index);
}

void ZVireoMenu::addItem(ZVireoItem *item)
{
    insertItem(count(), item);
}

void ZVireoMenu::insertItem(int index, ZVireoItem *item)
{
    if (!item || m_model->indexOf(item) >= 0)
        return;
    if (!item->parent())
        item->setParent(this);
    watchItem(item);
    m_model->insert(std::clamp(index, 0, count()), item);
    updateHighlight();
}

void ZVireoMenu::removeItem(ZObject *item)
{
    const int i = m_model->indexOf(item);
    if (i < 0)
        return;
    m_model->remove(i);
    if (auto *mi = zobject_cast<ZVireoMenuItem>(item))
        mi->setMenu(nullptr);
    delete item;
}

ZObject *ZVireoMenu::takeItem(int index)
{
    ZObject *o = m_model->get(index);
    if (!o)
        return nullptr;
    m_model->remove(index);
    if (auto *mi = zobject_cast<ZVireoMenuItem>(o))
        mi->setMenu(nullptr);
    return o;
}

ZVireoMenuItem *ZVireoMenu::createSubMenuItem(ZVireoMenu *menu)
{
    ZZmlComponent *c = m_delegate.data();
    if (!c || !c->isReady())
        return nullptr;
    ZObject *o = c->create(this);
    auto *item = zobject_cast<ZVireoMenuItem>(o);
    if (!item) {
        zmlWarning(this, "Menu: the delegate does not create a MenuItem; the sub-menu \"" + menu->title() +
                             "\" has no entry");
        delete o;
        return nullptr;
    }
    item->setText(menu->title());
    item->setSubMenu(menu);
    zvConnect(menu, ZVireoMenu::TitleChanged, item, [item, p = ZPointer<ZVireoMenu>(menu)](ZVariant **) {
        if (ZVireoMenu *m = p.data())
            item->setText(m->title());
    });
    return item;
}

void ZVireoMenu::addMenu(ZVireoMenu *menu)
{
    if (!menu || menu == this)
        return;
    if (!menu->parent())
        menu->setParent(this);
    menu->m_parentMenu = this;
    if (!m_delegate.data()) {
        m_pendingMenus.emplace_back(menu);
        return;
    }
    if (ZVireoMenuItem *item = createSubMenuItem(menu))
        addItem(item);
}

void ZVireoMenu::itemHovered(ZVireoItem *item)
{
    const int i = m_model->indexOf(item);
    if (i < 0)
        return;
    setCurrentIndex(i);
    auto *mi = zobject_cast<ZVireoMenuItem>(item);
    if (mi && mi->subMenu())
        openSubMenu(mi);
    else if (ZVireoMenu *open = m_openSubMenu.data())
        open->close();
}

void ZVireoMenu::openSubMenu(ZVireoMenuItem *item)
{
    ZVireoMenu *sub = item->subMenu();
    if (!sub)
        return;
    if (ZVireoMenu *open = m_openSubMenu.data(); open && open != sub)
        open->close();
    m_openSubMenu = sub;
    sub->m_parentMenu = this;
    sub->setParentItem(item);
    if (m_cascade) {
        sub->setX(isMirrored() ? m_overlap - sub->width() : item->width() - m_overlap);
        sub->setY(-sub->topPadding());
    } else {
        sub->setX(0);
        sub->setY(0);
    }
    if (!sub->isVisible())
        sub->open();
}

void ZVireoMenu::itemTriggered(ZVireoMenuItem *)
{
    dismiss();
}

void ZVireoMenu::popupAt(double x, double y)
{
    setX(x);
    setY(y);
    open();
}

void ZVireoMenu::dismiss()
{
    ZPointer<ZVireoMenu> parentMenu = m_parentMenu;
    close();
    if (ZVireoMenu *p = parentMenu.data(); p && p->isVisible())
        p->dismiss();
}

void ZVireoMenu::closedChange()
{
    ZVireoPopup::closedChange();
    if (ZVireoMenu *open = m_openSubMenu.data())
        open->close();
    m_openSubMenu.clear();
    setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------
// Menu bar item and menu bar

ZVireoMenuBarItem::ZVireoMenuBarItem(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    setFocusPolicy(NoFocus);
}

void ZVireoMenuBarItem::setHighlighted(bool on)
{
    zvAssign(this, m_highlighted, on, HighlightedChanged);
}

ZVireoMenu *ZVireoMenuBarItem::menu() const
{
    return zobject_cast<ZVireoMenu>(m_menu.data());
}

void ZVireoMenuBarItem::setMenu(ZVireoMenu *m)
{
    if (m == menu())
        return;
    for (auto &c : m_menuConnections)
        ZObject::disconnect(c);
    m_menuConnections.clear();
    m_menu = m;
    if (m) {
        // The entry shows the menu's title.
        setText(m->title());
        m_menuConnections.push_back(zvConnect(m, ZVireoMenu::TitleChanged, this, [this](ZVariant **) {
            if (ZVireoMenu *mm = menu())
                setText(mm->title());
        }));
    }
    zvNotify(this, MenuChanged);
}

ZVireoMenuBar *ZVireoMenuBarItem::menuBar() const
{
    return zobject_cast<ZVireoMenuBar>(m_menuBar.data());
}

void ZVireoMenuBarItem::setMenuBar(ZVireoMenuBar *b)
{
    if (b == menuBar())
        return;
    m_menuBar = b;
    zvNotify(this, MenuBarChanged);
}

ZVireoMenuBar::ZVireoMenuBar(ZVireoItem *parent) : ZVireoContainer(parent) {}

ZVireoMenuBar::~ZVireoMenuBar()
{
    for (auto &c : m_connections)
        ZObject::disconnect(c);
}

void ZVireoMenuBar::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    rebuild();
}

ZVariantList ZVireoMenuBar::menus() const
{
    ZVariantList l;
    for (const auto &m : m_menus)
        if (ZVireoMenu *menu = m.data())
            l.push_back(ZVariant(static_cast<ZObject *>(menu)));
    return l;
}

void ZVireoMenuBar::setMenus(const ZVariantList &list)
{
    m_menus.clear();
    for (const ZVariant &v : list) {
        if (auto *m = zobject_cast<ZVireoMenu>(v.toObject()))
            m_menus.emplace_back(m);
        else if (v.isValid())
            zmlWarning(this, "MenuBar: menus holds only menus");
    }
    zvNotify(this, MenusChanged);
    rebuild();
}

ZVariantList ZVireoMenuBar::barContentData() const
{
    ZVariantList l = menus();
    for (const auto &p : m_otherData)
        if (ZObject *o = p.data())
            l.push_back(ZVariant(o));
    return l;
}

void ZVireoMenuBar::setBarContentData(const ZVariantList &objects)
{
    ZVariantList others;
    bool menusChanged = false;
    for (const ZVariant &v : objects) {
        if (auto *m = zobject_cast<ZVireoMenu>(v.toObject())) {
            if (!m->parent())
                m->setParent(this);
            m_menus.emplace_back(m);
            menusChanged = true;
        } else if (v.toObject()) {
            m_otherData.emplace_back(v.toObject());
            others.push_back(v);
        }
    }
    if (!others.empty())
        setContentData(others);
    if (menusChanged) {
        zvNotify(this, MenusChanged);
        rebuild();
    }
}

ZObject *ZVireoMenuBar::menuAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_menus.size()) ? m_menus[static_cast<std::size_t>(index)].data()
                                                                  : nullptr;
}

void ZVireoMenuBar::addMenu(ZVireoMenu *menu)
{
    insertMenu(static_cast<int>(m_menus.size()), menu);
}

void ZVireoMenuBar::insertMenu(int index, ZVireoMenu *menu)
{
    if (!menu)
        return;
    if (!menu->parent())
        menu->setParent(this);
    index = std::clamp(index, 0, static_cast<int>(m_menus.size()));
    m_menus.insert(m_menus.begin() + index, ZPointer<ZVireoMenu>(menu));
    zvNotify(this, MenusChanged);
    rebuild();
}

void ZVireoMenuBar::removeMenu(ZVireoMenu *menu)
{
    const auto before = m_menus.size();
    std::erase_if(m_menus, [menu](const ZPointer<ZVireoMenu> &p) { return !p.data() || p.data() == menu; });
    if (before != m_menus.size()) {
        zvNotify(this, MenusChanged);
        rebuild();
    }
}

void ZVireoMenuBar::componentComplete()
{
    ZVireoContainer::componentComplete();
    rebuild();
}

void ZVireoMenuBar::rebuild()
{
    if (!isComponentComplete())
        return;
    for (auto &c : m_connections)
        ZObject::disconnect(c);
    m_connections.clear();
    if (ZVireoMenu *open = m_open.data())
        open->close();
    m_open.clear();
    m_openItem.clear();
    for (auto &p : m_items)
        if (ZVireoMenuBarItem *item = p.data()) {
            removeItem(item);
            delete item;
        }
    m_items.clear();
    ZZmlComponent *c = m_delegate.data();
    if (!c || !c->isReady())
        return;
    int index = 0;
    for (const auto &m : m_menus) {
        ZVireoMenu *menu = m.data();
        if (!menu)
            continue;
        ZObject *o = c->create(this);
        auto *item = zobject_cast<ZVireoMenuBarItem>(o);
        if (!item) {
            zmlWarning(this, "MenuBar: the delegate does not create a MenuBarItem");
            delete o;
            return;
        }
        item->setMenuBar(this);
        item->setMenu(menu);
        m_items.emplace_back(item);
        insertItem(index++, item);
        ZPointer<ZVireoMenuBarItem> p(item);
        m_connections.push_back(ZObject::connect(item, "pressed", this, [this, p](ZVariant **) {
            if (ZVireoMenuBarItem *i = p.data())
                itemPressed(i);
        }));
        m_connections.push_back(ZObject::connect(item, "hoveredChanged", this, [this, p](ZVariant **) {
            if (ZVireoMenuBarItem *i = p.data())
                itemHovered(i);
        }));
        m_connections.push_back(zvConnect(menu, ZVireoPopup::Closed, this, [this, p](ZVariant **) {
            if (m_openItem.data() == p.data()) {
                m_open.clear();
                m_openItem.clear();
            }
            updateHighlight();
        }));
    }
    updateHighlight();
}

void ZVireoMenuBar::openMenuOf(ZVireoMenuBarItem *item)
{
    ZVireoMenu *menu = item->menu();
    if (ZVireoMenu *open = m_open.data(); open && open != menu)
        open->close();
    m_open = menu;
    m_openItem = item;
    if (menu) {
        menu->setParentItem(item);
        menu->setX(0);
        menu->setY(item->height());
        if (!menu->isVisible() || menu->state() == ZVireoPopup::Closing)
            menu->open();
    }
    updateHighlight();
}

void ZVireoMenuBar::itemPressed(ZVireoMenuBarItem *item)
{
    if (m_openItem.data() == item && m_open.data() && m_open.data()->isVisible()) {
        m_open.data()->close();
        return;
    }
    openMenuOf(item);
}

void ZVireoMenuBar::itemHovered(ZVireoMenuBarItem *item)
{
    if (item->isHovered() && m_open.data() && m_open.data()->isVisible() && m_openItem.data() != item)
        openMenuOf(item);
    updateHighlight();
}

void ZVireoMenuBar::updateHighlight()
{
    for (auto &p : m_items)
        if (ZVireoMenuBarItem *i = p.data())
            i->setHighlighted(i == m_openItem.data() || i->isHovered());
}
