/*
 * Drives menus and menu bars: shared actions, the entries that show them, pop-up lists of entries
 * with nested sub-menus, and the row of titles that opens them. A click or key on an entry goes
 * through emitTriggered(), which tells the entry's listeners, then its action's, and at last the
 * menu, which closes itself and the visible menus it was opened from. A menu keeps its entries in
 * an object model, with a parallel list that tracks their widths, and one current index decides
 * the highlight for mouse and keys alike. Sub-menus and actions need a delegate to make their
 * entries, so they wait in a pending list until there is one. Links between these objects are weak
 * pointers, checked again after handlers have run, because a handler may destroy either end.
 */
#include "zvireomenu.h"

#include <zvireoflickable.h>
#include <zvireomodels.h>
#include <zvireotemplateshelpers.h>
#include <zvireowindow.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>

namespace {
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using AC = ZVireoAction;
constexpr ZMetaMethodData kActionMethods[] = {
    zvSignal("textChanged()"),      zvSignal("iconChanged()"), zvSignal("checkableChanged()"),
    zvSignal("checkedChanged()"),   zvSignal("enabledChanged()"), zvSignal("triggered()"),
    zvSignal("toggled()"),          zvMethod<&AC::trigger>("trigger()"), zvMethod<&AC::toggle>("toggle()"),
};
constexpr ZMetaPropertyData kActionProperties[] = {
    zvProperty<&AC::text, &AC::setText>("text", AC::TextChanged),
    zvProperty<&AC::icon, &AC::setIcon>("icon", AC::IconChanged),
    zvProperty<&AC::isCheckable, &AC::setCheckable>("checkable", AC::CheckableChanged),
    zvProperty<&AC::isChecked, &AC::setChecked>("checked", AC::CheckedChanged),
    zvProperty<&AC::isEnabled, &AC::setEnabled>("enabled", AC::EnabledChanged),
};
constexpr ZClassInfoData kActionInfo[] = {{"ZML.Element", "Action"}};

using MI = ZVireoMenuItem;
constexpr ZMetaMethodData kItemMethods[] = {zvSignal("highlightedChanged()"), zvSignal("subMenuChanged()"),
                                            zvSignal("menuChanged()"), zvSignal("arrowChanged()"),
                                            zvSignal("triggered()"), zvSignal("actionChanged()")};
constexpr ZMetaPropertyData kItemProperties[] = {
    zvProperty<&MI::isHighlighted, &MI::setHighlighted>("highlighted", MI::HighlightedChanged),
    zvProperty<&MI::subMenu, &MI::setSubMenu>("subMenu", MI::SubMenuChanged, "ZVireoMenu*"),
    zvProperty<&MI::menu>("menu", MI::MenuChanged, "ZVireoMenu*"),
    zvProperty<&MI::arrow, &MI::setArrow>("arrow", MI::ArrowChanged, "ZVireoItem*"),
    zvProperty<&MI::action, &MI::setAction>("action", MI::ActionChanged, "ZVireoAction*"),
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
    zvMethod<&ME::addAction>("addAction(ZVireoAction*)", "action"),
    zvMethod<&ME::removeAction>("removeAction(ZVireoAction*)", "action"),
    zvMethod<&ME::actionAt>("actionAt(int)", "index", "ZVireoAction*"),
    zvMethod<&ME::popupAt>("popup(double,double)", "x,y"),
    zvMethod<&ME::dismiss>("dismiss()"),
};
// contentWidth is declared again over the popup's own property: writing it stops the menu from
// following its entries' widths, and resetting it starts that again. Changes are still reported
// through the base class's signal.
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
    zvPropertyWithBaseSignal<&ME::menuContentWidth, &ME::setMenuContentWidth, &ME::resetMenuContentWidth>(
        "contentWidth", "contentWidthChanged"),
};
// Objects nested in a Menu without a property name land in contentData, so setMenuContentData()
// receives them and adopt() sorts them into sub-menus, actions and items.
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

ZVIREO_META_OBJECT(ZVireoAction, ZObject, kActionInfo, zvNone, kActionMethods, kActionProperties)
ZVIREO_META_OBJECT(ZVireoMenuItem, ZVireoAbstractButton, kItemInfo, zvNone, kItemMethods, kItemProperties)
ZVIREO_META_OBJECT(ZVireoMenuSeparator, ZVireoControl, kSeparatorInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoMenu, ZVireoPopup, kMenuInfo, zvNone, kMenuMethods, kMenuProperties)
ZVIREO_META_OBJECT(ZVireoMenuBarItem, ZVireoAbstractButton, kBarItemInfo, zvNone, kBarItemMethods,
                   kBarItemProperties)
ZVIREO_META_OBJECT(ZVireoMenuBar, ZVireoContainer, kBarInfo, zvNone, kBarMethods, kBarProperties)

// ---------------------------------------------------------------------------
// Action

ZVireoAction::ZVireoAction(ZObject *parent) : ZObject(parent) {}

void ZVireoAction::setText(const std::string &t)
{
    zvAssign(this, m_text, t, TextChanged);
}

void ZVireoAction::setIcon(const ZVireoIcon &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    zvNotify(this, IconChanged);
}

void ZVireoAction::setCheckable(bool on)
{
    zvAssign(this, m_checkable, on, CheckableChanged);
}

// Sets the state whether or not the action is checkable, and reports CheckedChanged alone. Toggled
// comes from toggle().
void ZVireoAction::setChecked(bool on)
{
    zvAssign(this, m_checked, on, CheckedChanged);
}

void ZVireoAction::setEnabled(bool on)
{
    zvAssign(this, m_enabled, on, EnabledChanged);
}

// Does nothing on an action that is not checkable, which lets trigger() and the entries call it
// without asking first. It does not look at the enabled state; trigger() does.
void ZVireoAction::toggle()
{
    if (!m_checkable)
        return;
    setChecked(!m_checked);
    zvNotify(this, Toggled);
}

void ZVireoAction::trigger()
{
    if (!m_enabled)
        return;
    // A handler of CheckedChanged or Toggled may destroy the action, so Triggered is sent only if
    // it still exists.
    ZPointer<ZObject> self(this);
    toggle();
    if (self.data())
        zvNotify(this, Triggered);
}

// ---------------------------------------------------------------------------
// Menu item and separator

ZVireoMenuItem::ZVireoMenuItem(ZVireoItem *parent) : ZVireoAbstractButton(parent)
{
    // Entries take no focus, so a click on one leaves the keys with the menu, whose
    // popupKeyPress() moves between entries and activates them.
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

// The arrow gets this entry as parent item and as owner only where it has none, so an item already
// placed or owned elsewhere keeps its place or owner.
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

ZVireoAction *ZVireoMenuItem::action() const
{
    return zobject_cast<ZVireoAction>(m_action.data());
}

// Binds the entry to an action and copies the action's state at once. Passing null cuts the
// binding but leaves the text, icon and flags last copied.
void ZVireoMenuItem::setAction(ZVireoAction *a)
{
    if (a == action())
        return;
    // Without this the previous action would go on overwriting the entry through followAction().
    zvDisconnectAll(m_actionConnections);
    m_action = a;
    if (a) {
        auto follow = [this] { followAction(); };
        using A = ZVireoAction;
        // The five changes share one handler that copies the whole state again; setters that find
        // nothing new stay quiet.
        for (A::Signal sig : {A::TextChanged, A::IconChanged, A::CheckableChanged, A::CheckedChanged, A::EnabledChanged})
            m_actionConnections.push_back(zvWatch(a, sig, this, follow));
        followAction();
    }
    zvNotify(this, ActionChanged);
}

void ZVireoMenuItem::followAction()
{
    ZVireoAction *a = action();
    if (!a)
        return;
    setText(a->text());
    // The action names the icon; its size and tint stay the entry's unless the action
    // gives them.
    ZVireoIcon icon = this->icon();
    // Name and source are taken even when empty, while size and tint need a real value. An entry
    // with a 24 wide icon keeps 24 when the action gives 0, and becomes 16 when the action gives
    // 16.
    const ZVireoIcon &given = a->icon();
    icon.name = given.name;
    icon.source = given.source;
    if (given.width > 0)
        icon.width = given.width;
    if (given.height > 0)
        icon.height = given.height;
    if (given.color.isValid())
        icon.color = given.color;
    setIcon(icon);
    setCheckable(a->isCheckable());
    setChecked(a->isChecked());
    setEnabled(a->isEnabled());
}

// With an action, the new state comes back through CheckedChanged and followAction(), so the entry
// must not flip its own state as well. An action that is not checkable leaves it unchanged.
void ZVireoMenuItem::nextCheckState()
{
    // An action's entry shows the action's state: the action toggles, the entry follows.
    if (ZVireoAction *a = action())
        a->toggle();
    else
        ZVireoAbstractButton::nextCheckState();
}

// Reports the choice of this entry in a fixed order: the entry, its action, then the menu, which
// closes last, after the handlers have done their work. The action is picked before the first
// signal, so a handler that swaps it does not redirect the second.
void ZVireoMenuItem::emitTriggered()
{
    ZPointer<ZVireoMenuItem> self(this);
    ZPointer<ZVireoAction> a(action());
    zvNotify(this, Triggered);
    // Sends the signal directly instead of calling trigger(), which would toggle a checkable
    // action a second time after nextCheckState() has done so. An action disabled by the entry's
    // handler stays silent.
    if (ZVireoAction *act = a.data(); act && act->isEnabled())
        zvNotify(act, ZVireoAction::Triggered);
    // The menu is looked up only now, so an entry that a handler took out of its menu, and whose
    // menu pointer is therefore null, closes nothing.
    if (self.data())
        if (ZVireoMenu *m = menu())
            m->itemTriggered(this);
}

void ZVireoMenuItem::handleRelease(const ZVireoPoint &p, bool byPointer)
{
    // Decided before the base class handles the release, since that may end the press and run
    // handlers. A pointer release counts only inside the entry; for a key release the position is
    // ignored.
    const bool click = isPressed() && (!byPointer || contains(p));
    ZPointer<ZVireoMenuItem> self(this);
    ZVireoAbstractButton::handleRelease(p, byPointer);
    if (!click || !self.data())
        return;
    // An entry with a sub-menu opens it and returns without triggering, as emitTriggered() would
    // close the menu the sub-menu hangs from.
    if (ZVireoMenu *sub = subMenu()) {
        if (ZVireoMenu *m = menu())
            m->openSubMenu(this);
        else
            sub->open();
        return;
    }
    emitTriggered();
}

// The keyboard's way to use an entry, called from popupKeyPress(). No press or release takes
// place, so the check state, Toggled and Clicked are handled here before emitTriggered(). A
// sub-menu is opened with the keys moved into it, unlike on a click.
void ZVireoMenuItem::activate()
{
    if (!isEnabled())
        return;
    if (subMenu()) {
        if (ZVireoMenu *m = menu())
            m->openSubMenuByKey(this);
        else
            subMenu()->open();
        return;
    }
    ZPointer<ZVireoMenuItem> self(this);
    if (isCheckable()) {
        const bool was = isChecked();
        nextCheckState();
        if (!self.data())
            return;
        // The state may have stayed the same, for instance when the entry's action is not
        // checkable, and then no Toggled is due.
        if (was != isChecked())
            zvNotify(this, ZVireoAbstractButton::Toggled);
    }
    if (!self.data())
        return;
    zvNotify(this, ZVireoAbstractButton::Clicked);
    if (self.data())
        emitTriggered();
}

ZVireoMenuSeparator::ZVireoMenuSeparator(ZVireoItem *parent) : ZVireoControl(parent) {}

// ---------------------------------------------------------------------------
// Menu

ZVireoMenu::ZVireoMenu() : m_model(new ZVireoObjectModel(this))
{
    setFocus(true);
    // Entries can also leave through the content model itself, past takeItem(). If the current
    // index then lies beyond the end, as 3 does once only two entries are left, it is dropped to
    // -1.
    zvConnect(m_model, ZVireoObjectModel::CountChanged, this, [this](ZVariant **) {
        zvNotify(this, CountChanged);
        if (m_currentIndex >= count())
            setCurrentIndex(-1);
    });
    // A sub-menu that starts closing gives the keys back to the menu it came from.
    zvWatch(this, ZVireoPopup::AboutToHide, this, [this] {
        // The parent takes the keys only while it is open or opening itself and still regards this
        // menu as its open sub-menu. A parent that is closing too, or has moved on to another
        // sub-menu, is left alone.
        ZVireoMenu *p = m_parentMenu.data();
        if (p && (p->state() == Open || p->state() == Opening) && p->m_openSubMenu.data() == this)
            p->forceActiveFocus();
    });
    auto follow = [this] { watchContentItem(); };
    zvWatch(popupItem(), ZVireoControl::ContentItemChanged, this, follow);
    // Held to the window: a change of the implicit height may change the cap.
    zvWatch(popupItem(), ZVireoItem::ImplicitHeightChanged, this, [this] {
        // reposition() applies the height cap before placing the popup, so a menu that grows while
        // shown is held to the window again.
        if (isVisible())
            reposition();
    });
}

ZVireoMenu::~ZVireoMenu() = default;

int ZVireoMenu::count() const
{
    return m_model->count();
}

// Moves the highlight to entry i. Anything out of range means no current entry: 5 in a menu of
// three becomes -1.
void ZVireoMenu::setCurrentIndex(int i)
{
    if (i < -1 || i >= count())
        i = -1;
    // Kept because the assignment overwrites it. The loop below compares with m_currentIndex and
    // not with i, so if a handler of CurrentIndexChanged has moved the index on, the stale entry
    // is not lit.
    const int old = m_currentIndex;
    if (!zvAssign(this, m_currentIndex, i, CurrentIndexChanged))
        return;
    // Only the entries that lose or gain the highlight change.
    for (int k : {old, i})
        if (auto *item = zobject_cast<ZVireoMenuItem>(m_model->get(k)))
            item->setHighlighted(k == m_currentIndex);
}

// Goes over the whole list, which is needed after an insertion: entries have shifted, so touching
// just the old and new index could leave a wrong one lit.
void ZVireoMenu::updateHighlight()
{
    for (int i = 0; i < count(); ++i)
        if (auto *item = zobject_cast<ZVireoMenuItem>(m_model->get(i)))
            item->setHighlighted(i == m_currentIndex);
}

// Changes what later entries are made from. Entries that already exist stay as they are, unlike in
// the menu bar, which rebuilds its items.
void ZVireoMenu::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    // Sub-menus and actions waiting for an entry get one now.
    auto pending = std::move(m_pending);
    // The waiting objects were moved to a local list because addMenu() and addAction() put them
    // back into m_pending when the new delegate is null; looping over the member itself would walk
    // a list that is growing. Those destroyed meanwhile match neither cast and drop out.
    m_pending.clear();
    for (auto &p : pending) {
        if (auto *menu = zobject_cast<ZVireoMenu>(p.data()))
            addMenu(menu);
        else if (auto *action = zobject_cast<ZVireoAction>(p.data()))
            addAction(action);
    }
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

// Lists the objects given through contentData that still exist. Entries put in by addItem() or
// insertItem() do not appear here.
ZVariantList ZVireoMenu::menuContentData() const
{
    ZVariantList l;
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            l.push_back(ZVariant(o));
    return l;
}

// Adds to the objects already held instead of replacing them, and takes ownership of those without
// a parent. Before completion they are merely collected; componentComplete() then adopts them in
// the same order, so that each is adopted once.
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

// Turns a declared object into an entry according to its type. An object that is neither a menu,
// an action nor an item is ignored here but stays in contentData.
void ZVireoMenu::adopt(ZObject *o)
{
    if (auto *menu = zobject_cast<ZVireoMenu>(o)) {
        addMenu(menu);
        return;
    }
    if (auto *action = zobject_cast<ZVireoAction>(o)) {
        addAction(action);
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
    // Connected by name, so items that are not menu entries but have a hovered property take part
    // too. Only the start of a hover counts: when the pointer leaves, the current entry stays. An
    // item since taken out is turned away by the index lookup in itemHovered().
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

// Adds an item at an index held to the range 0 to count, so 9 in a menu of three appends. Null and
// items already present are ignored, and an item without a parent becomes the menu's.
void ZVireoMenu::insertItem(int index, ZVireoItem *item)
{
    if (!item || m_model->indexOf(item) >= 0)
        return;
    if (!item->parent())
        item->setParent(this);
    watchItem(item);
    const int at = std::clamp(index, 0, count());
    // An insertion at or before the current entry pushes it down: with current 1, inserting at 1
    // makes it 2, while inserting at 2 leaves 1. No current entry (-1) is never shifted, since the
    // position is at least 0.
    const int current = m_currentIndex;
    m_model->insert(at, item);
    addEntry(item);
    if (current >= at)
        setCurrentIndex(current + 1);  // the current entry stays current
    updateHighlight();
}

// Takes the item out and deletes it, so the caller's pointer is dead afterwards. An item that is
// not in the menu is neither removed nor deleted. takeItem() is the way to keep it.
void ZVireoMenu::removeItem(ZObject *item)
{
    const int i = m_model->indexOf(item);
    if (i < 0)
        return;
    takeItem(i);
    delete item;
}

ZObject *ZVireoMenu::takeItem(int index)
{
    ZObject *o = m_model->get(index);
    if (!o)
        return nullptr;
    // The index must be saved before the removal. With three entries and current 2, removing entry
    // 0 leaves two, and the CountChanged handler drops the index to -1; the saved 2 still gives
    // the right result, 1.
    const int current = m_currentIndex;
    if (index == current)
        setCurrentIndex(-1);
    m_model->remove(index);
    if (index < current)
        setCurrentIndex(current - 1);
    dropEntry(o);
    // An entry kept by the caller must no longer reach this menu, or triggering it later would
    // close the menu.
    if (auto *mi = zobject_cast<ZVireoMenuItem>(o))
        mi->setMenu(nullptr);
    return o;
}

void ZVireoMenu::addEntry(ZVireoItem *item)
{
    // Held by pointer so that its address stays the same as m_entries grows; the width handler
    // below keeps that address.
    auto e = std::make_unique<Entry>();
    e->item = item;
    Entry *raw = e.get();
    auto widthChanged = [this, raw] {
        ZVireoItem *i = raw->item.data();
        if (!i)
            return;
        // The signal comes after the change, so the former width has to be remembered. With
        // entries of 80 and 120 the menu is 120 wide: 80 to 100 changes nothing, 80 to 130 sets
        // 130, and 120 to 90 starts a search that finds 90. The stored width is kept current even
        // while the menu's width is set by hand.
        const double old = raw->width, now = i->implicitWidth();
        raw->width = now;
        if (m_contentWidthSet)
            return;
        // Growing past the widest needs no search, nor does a change of an entry that
        // was not the widest; only the widest shrinking makes the menu look at all.
        const double widest = popupItem()->contentWidth();
        if (now > widest)
            popupItem()->setContentWidth(now);
        else if (zvSame(old, widest) && now < old)
            updateContentWidth();
    };
    e->connections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, widthChanged));
    m_entries.push_back(std::move(e));
    // Stretches the new entry to the list at once. If the list has no width yet, placeEntries()
    // does it when the width arrives.
    if (ZVireoItem *list = contentItem(); list && list->width() > 0)
        raw->placement.placeMember(item, ZVireoPlacement::Width, list->width());
    // Run once by hand so that the new entry's width counts without waiting for a change.
    widthChanged();
}

void ZVireoMenu::dropEntry(ZObject *item)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [item](const std::unique_ptr<Entry> &e) { return e->item.data() == item; });
    if (it == m_entries.end())
        return;
    // Must come before the erase, as the width handler holds a bare pointer to the entry being
    // freed.
    zvDisconnectAll((*it)->connections);
    m_entries.erase(it);
    updateContentWidth();
}

void ZVireoMenu::updateContentWidth()
{
    // Entries destroyed from outside leave the list here.
    std::erase_if(m_entries, [](const std::unique_ptr<Entry> &e) { return !e->item.data(); });
    if (m_contentWidthSet)
        return;
    // The widest implicit width wins, the content item's own included: 0 for the list with entries
    // of 80 and 120 gives 120. Actual widths are left out because placeEntries() sets them from
    // the list, and the menu could then never shrink.
    double w = 0;
    if (ZVireoItem *c = contentItem())
        w = c->implicitWidth();
    for (const auto &e : m_entries)
        if (ZVireoItem *i = e->item.data())
            w = std::max(w, i->implicitWidth());
    popupItem()->setContentWidth(w);
}

// Fixes the content width. Entries may change after this without effect on it, until
// resetMenuContentWidth() measures them again.
void ZVireoMenu::setMenuContentWidth(double w)
{
    m_contentWidthSet = true;
    popupItem()->setContentWidth(w);
}

void ZVireoMenu::resetMenuContentWidth()
{
    m_contentWidthSet = false;
    updateContentWidth();
}

// Run when the content item is replaced: drops the handlers on the former one, follows the new
// one, then measures and places again, as the new item's widths may differ without any change
// signal.
void ZVireoMenu::watchContentItem()
{
    zvDisconnectAll(m_contentItemConnections);
    ZVireoItem *c = contentItem();
    m_watchedContentItem = c;
    if (c) {
        m_contentItemConnections.push_back(zvWatch(c, ZVireoItem::WidthChanged, this, [this] { placeEntries(); }));
        m_contentItemConnections.push_back(
            zvWatch(c, ZVireoItem::ImplicitWidthChanged, this, [this] { updateContentWidth(); }));
    }
    updateContentWidth();
    placeEntries();
}

void ZVireoMenu::placeEntries()
{
    // A list without width (a menu that has no size) leaves the entries theirs.
    ZVireoItem *list = contentItem();
    // Written as a negated comparison so that a width that is not a number is refused as well.
    if (!list || !(list->width() > 0))
        return;
    for (const auto &e : m_entries)
        if (ZVireoItem *i = e->item.data())
            e->placement.placeMember(i, ZVireoPlacement::Width, list->width());
}

// Limits the popup's height to the overlay less the margins, where a negative margin counts as 0.
// With an overlay of 600 and margins of 10, the room is 580: an implicit height of 700 is cut to
// 580, and once it falls to 300 the height is reset. Without a window or overlay nothing is done.
void ZVireoMenu::capHeight()
{
    ZVireoPopupItem *item = popupItem();
    ZVireoWindow *w = window();
    ZVireoItem *ov = w ? w->overlay() : nullptr;
    if (!ov)
        return;
    // A height the application wrote is its own.
    if (m_heightCapped && !zvSame(item->height(), m_cappedHeight))
        m_heightCapped = false;
    // An explicit height that did not come from the cap belongs to the application and is left
    // alone.
    if (!m_heightCapped && item->heightValid())
        return;
    const double room = ov->height() - std::max(0.0, topMargin()) - std::max(0.0, bottomMargin());
    if (item->implicitHeight() > room && room > 0) {
        // Recorded before the height is set, so that a nested call caused by setHeight()
        // recognises the value as the cap.
        m_heightCapped = true;
        m_cappedHeight = room;
        item->setHeight(room);
        // Read back in case the item holds a slightly different value; otherwise the next call
        // would take the cap for a height written by the application.
        m_cappedHeight = item->height();
    } else if (m_heightCapped) {
        m_heightCapped = false;
        item->resetHeight();
    }
}

void ZVireoMenu::reposition()
{
    // The cap comes first because the base class has to place the popup by its final height.
    capHeight();
    ZVireoPopup::reposition();
}

// An entry made by the delegate; null (with a warning naming `what` when the delegate
// makes something else) when there is none.
ZVireoMenuItem *ZVireoMenu::createDelegateItem(const std::string &what)
{
    ZZmlComponent *c = m_delegate.data();
    if (!c || !c->isReady())
        return nullptr;
    ZObject *o = c->create(this);
    auto *item = zobject_cast<ZVireoMenuItem>(o);
    if (!item) {
        zmlWarning(this, "Menu: the delegate does not create a MenuItem; " + what + " has no entry");
        // The result of the cast is null both when creation failed and when the type is wrong;
        // deleting null is harmless, so one branch serves both.
        delete o;
        return nullptr;
    }
    return item;
}

ZVireoMenuItem *ZVireoMenu::createActionItem(ZVireoAction *action)
{
    ZVireoMenuItem *item = createDelegateItem("the action \"" + action->text() + "\"");
    if (item)
        item->setAction(action);
    return item;
}

// Gives an action an entry unless it already has one. The text is checked here, at the time of
// adding, and an empty one earns a warning and no entry. Without a delegate the action waits in
// m_pending; setDelegate() calls this again, so the checks are repeated then.
void ZVireoMenu::addAction(ZVireoAction *action)
{
    if (!action)
        return;
    for (int i = 0; i < count(); ++i)
        if (actionAt(i) == action)
            return;
    if (action->text().empty()) {
        zmlWarning(this, "Menu: an Action without text gets no entry");
        return;
    }
    if (!action->parent())
        action->setParent(this);
    if (!m_delegate.data()) {
        m_pending.emplace_back(action);
        return;
    }
    if (ZVireoMenuItem *item = createActionItem(action))
        addItem(item);
}

// Deletes the entry that shows the action, not the action itself. The search stops at the first
// match, after which the remaining indices have shifted.
void ZVireoMenu::removeAction(ZVireoAction *action)
{
    for (int i = 0; i < count(); ++i)
        if (action && actionAt(i) == action) {
            removeItem(m_model->get(i));
            return;
        }
}

ZVireoAction *ZVireoMenu::actionAt(int index) const
{
    auto *item = zobject_cast<ZVireoMenuItem>(m_model->get(index));
    return item ? item->action() : nullptr;
}

ZVireoMenuItem *ZVireoMenu::createSubMenuItem(ZVireoMenu *menu)
{
    ZVireoMenuItem *item = createDelegateItem("the sub-menu \"" + menu->title() + "\"");
    if (!item)
        return nullptr;
    item->setText(menu->title());
    item->setSubMenu(menu);
    // Bound to the entry's lifetime by using it as the receiver, so a title change after the entry
    // is gone does not reach the handler.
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
    // Set even when the entry has to wait for a delegate, so the sub-menu already knows its
    // parent.
    menu->m_parentMenu = this;
    if (!m_delegate.data()) {
        m_pending.emplace_back(menu);
        return;
    }
    if (ZVireoMenuItem *item = createSubMenuItem(menu))
        addItem(item);
}

// Makes the hovered entry current and brings the open sub-menu in line with it. Moving to an entry
// without a sub-menu, or to an item that is no menu entry such as a separator, closes the one that
// is open.
void ZVireoMenu::itemHovered(ZVireoItem *item)
{
    const int i = m_model->indexOf(item);
    if (i < 0)
        return;
    setCurrentIndex(i);
    auto *mi = zobject_cast<ZVireoMenuItem>(item);
    ZVireoMenu *open = m_openSubMenu.data();
    if (mi && mi->subMenu()) {
        // Beside its entry a sub-menu opens on hover. Over its entry (not cascading) it
        // waits for a click or a key: opened on hover, it would take the click meant for
        // the entry, and trigger its own first entry.
        if (m_cascade)
            openSubMenu(mi);
        else if (open && open != mi->subMenu())
            open->close();
    } else if (open) {
        open->close();
    }
}

void ZVireoMenu::openSubMenu(ZVireoMenuItem *item)
{
    ZVireoMenu *sub = item->subMenu();
    if (!sub)
        return;
    // Closed while m_openSubMenu still names it, which is what lets its AboutToHide handler pass
    // the keys back to this menu. The pointer moves to the new sub-menu afterwards.
    if (ZVireoMenu *open = m_openSubMenu.data(); open && open != sub)
        open->close();
    m_openSubMenu = sub;
    sub->m_parentMenu = this;
    sub->setParentItem(item);
    // A menu once opened from a bar must not steer that bar with the arrow keys while it serves as
    // a sub-menu.
    sub->m_bar.clear();
    if (m_cascade) {
        // Positions are relative to the entry, made the parent item above. With an entry 200 wide
        // and an overlap of 4 the sub-menu starts at 196; mirrored and 150 wide it starts at -146,
        // so its right edge lies 4 inside the entry. Moving up by the top padding lines its first
        // entry up with this one.
        sub->setX(isMirrored() ? m_overlap - sub->width() : item->width() - m_overlap);
        sub->setY(-sub->topPadding());
    } else {
        sub->setX(0);
        sub->setY(0);
    }
    if (!sub->isVisible())
        sub->open();
}

// Opens the sub-menu for the keyboard: it also gets the key focus, and its first usable entry
// becomes current, neither of which a hover or click does.
void ZVireoMenu::openSubMenuByKey(ZVireoMenuItem *item)
{
    ZVireoMenu *sub = item->subMenu();
    if (!sub)
        return;
    openSubMenu(item);
    sub->forceActiveFocus();
    sub->moveCurrent(-1, 1);
}

// Separators, disabled entries and hidden ones are passed over by the keys.
bool ZVireoMenu::navigable(int index) const
{
    auto *item = zobject_cast<ZVireoMenuItem>(m_model->get(index));
    return item && item->isEnabled() && item->isVisible();
}

// Steps from an index to the next usable entry, wrapping at both ends. Starting outside the list
// reaches its ends: -1 with step 1 tries 0 first, and count() with step -1 tries the last. With
// four entries, the last disabled, going down from 2 tries 3 and settles on 0. After one full
// round without a usable entry the current index stays.
void ZVireoMenu::moveCurrent(int from, int step)
{
    const int n = count();
    int i = from;
    for (int k = 0; k < n; ++k) {
        i += step;
        if (i < 0)
            i = n - 1;
        else if (i >= n)
            i = 0;
        if (navigable(i)) {
            setCurrentIndex(i);
            showCurrent();
            return;
        }
    }
}

void ZVireoMenu::showCurrent()
{
    auto *list = zobject_cast<ZVireoFlickable>(contentItem());
    auto *item = zobject_cast<ZVireoItem>(m_model->get(m_currentIndex));
    if (!list || !item)
        return;
    // Scrolls the least that brings the current entry into view.
    const double top = item->mapToItem(list->contentItem(), {0, 0}).y;
    // With a view 100 high at 0, an entry from 120 to 150 scrolls to 50. The top is checked last
    // and therefore wins for an entry taller than the view: one from 120 to 260 first gives 160,
    // then 120, showing its beginning.
    const double bottom = top + item->height();
    double y = list->contentY();
    if (bottom > y + list->height())
        y = bottom - list->height();
    if (top < y)
        y = top;
    if (!zvSame(y, list->contentY()))
        list->setContentY(y);
}

// Handles the keys of an open menu; true means the key is used up. Arrow, Home, End, Enter and
// Space keys are used up even when they have no effect, as with no current entry, so they do not
// reach anything else.
bool ZVireoMenu::popupKeyPress(ZVireoKeyEvent *event)
{
    const bool mirrored = isMirrored();
    const int forward = mirrored ? ZVireo::Key_Left : ZVireo::Key_Right;
    const int back = mirrored ? ZVireo::Key_Right : ZVireo::Key_Left;
    auto *current = zobject_cast<ZVireoMenuItem>(m_model->get(m_currentIndex));
    auto *bar = zobject_cast<ZVireoMenuBar>(m_bar.data());
    // The bar is steered only from the menu it has open. In a sub-menu, or a menu popped up
    // elsewhere, the sideways keys do not switch bar menus.
    if (bar && bar->openMenu() != this)
        bar = nullptr;
    switch (event->key) {
    // With no current entry, going up starts past the end and so reaches the last entry. Down
    // needs no such case, since -1 already leads to the first.
    case ZVireo::Key_Up: moveCurrent(m_currentIndex < 0 ? count() : m_currentIndex, -1); return true;
    case ZVireo::Key_Down: moveCurrent(m_currentIndex, 1); return true;
    case ZVireo::Key_Home: moveCurrent(-1, 1); return true;
    case ZVireo::Key_End: moveCurrent(count(), -1); return true;
    case ZVireo::Key_Return:
    case ZVireo::Key_Enter:
    case ZVireo::Key_Space:
        if (current && current->isEnabled())
            current->activate();
        return true;
    case ZVireo::Key_Escape:
        // Closing by the policy; the menu it came from takes the keys again.
        return false;
    default: break;
    }
    if (event->key == forward) {
        if (current && current->isEnabled() && current->subMenu())
            openSubMenuByKey(current);
        else if (bar)
            bar->moveOpenMenu(mirrored ? -1 : 1);
        return true;
    }
    if (event->key == back) {
        // In a sub-menu the key closes just that level, and the AboutToHide handler hands the keys
        // to the parent. In a menu opened from the bar it moves to another bar menu instead.
        if (m_parentMenu.data() && m_parentMenu.data()->m_openSubMenu.data() == this)
            close();
        else if (bar)
            bar->moveOpenMenu(mirrored ? 1 : -1);
        return true;
    }
    return false;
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

// Closes this menu and then, one after the other, the visible menus above it: an entry chosen two
// levels down closes its own sub-menu first and the top menu last.
void ZVireoMenu::dismiss()
{
    // Fetched before close(), whose handlers may destroy this menu or give it another parent; no
    // member is touched after the call.
    ZPointer<ZVireoMenu> parentMenu = m_parentMenu;
    close();
    if (ZVireoMenu *p = parentMenu.data(); p && p->isVisible())
        p->dismiss();
}

// Leaves nothing over for the next opening: an open sub-menu is closed with its parent, and the
// current index is cleared so that the menu comes up without a highlight.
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
    // The former menu must stop writing its title into this entry. Setting null ends the
    // connection too, but leaves the last title in place.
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
    // Cut before the members go, because the handlers read the open menu and the item list, and
    // menus may outlive the bar.
    for (auto &c : m_connections)
        ZObject::disconnect(c);
}

// Replaces the items too: rebuild() deletes those of the old delegate and makes new ones.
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

// Replaces the whole list. Objects that are not menus are reported and left out, undefined values
// are passed over in silence. Menus without a parent are not taken over here, as they are by
// insertMenu() and contentData.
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

// Sorts the given objects: menus are appended to the bar's list, other objects are passed on to
// the container. The items are rebuilt once after the loop, however many menus came, and not at
// all when there were none.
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

// Counts places in the stored list, so a destroyed menu still holds its place and reads as null,
// whereas menus() leaves it out.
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
    // Held to the range 0 to size, as the iterator below would otherwise point outside the list.
    index = std::clamp(index, 0, static_cast<int>(m_menus.size()));
    m_menus.insert(m_menus.begin() + index, ZPointer<ZVireoMenu>(menu));
    zvNotify(this, MenusChanged);
    rebuild();
}

// Takes the menu off the bar without deleting it; rebuild() deletes its item. Menus destroyed
// earlier are cleared from the list in the same pass, and that alone is enough to cause a rebuild.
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

// Makes the bar's items anew, one per living menu. Before completion it does nothing, so
// properties may be set in whichever order; componentComplete() then builds once. Without a ready
// delegate the bar ends up with no items.
void ZVireoMenuBar::rebuild()
{
    if (!isComponentComplete())
        return;
    // Done first, so that closing the open menu and deleting the items below does not call back
    // into a half-cleared bar.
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
    // Counts the items made, not the places in m_menus, so a destroyed menu leaves no gap.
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
            // The same delegate would fail for the remaining menus too, so building stops after
            // one warning.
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
            // Only the menu of the open item may clear the state. When the bar moves from one menu
            // to the next, the first may report Closed after the second has become the open one,
            // and must not wipe it.
            if (m_openItem.data() == p.data()) {
                m_open.clear();
                m_openItem.clear();
            }
            updateHighlight();
        }));
    }
    updateHighlight();
}

// Makes the item's menu the open one, placed right below the item. When byKey is set the menu also
// takes the key focus and its first usable entry becomes current.
void ZVireoMenuBar::openMenuOf(ZVireoMenuBarItem *item, bool byKey)
{
    ZVireoMenu *menu = item->menu();
    if (ZVireoMenu *open = m_open.data(); open && open != menu)
        open->close();
    // Set after the former menu was told to close, so that a Closed sent during that call cannot
    // clear the new values.
    m_open = menu;
    m_openItem = item;
    if (menu) {
        menu->m_bar = this;
        menu->setParentItem(item);
        menu->setX(0);
        menu->setY(item->height());
        // A menu that is still closing may be visible, so its state is checked as well; otherwise
        // it would go on closing.
        if (!menu->isVisible() || menu->state() == ZVireoPopup::Closing)
            menu->open();
        if (byKey) {
            menu->forceActiveFocus();
            menu->moveCurrent(-1, 1);
        }
    }
    updateHighlight();
}

// Goes to the next usable item in the given direction and opens its menu, wrapping around. Without
// an open item there is nothing to start from. If no other item is usable, the open menu stays.
void ZVireoMenuBar::moveOpenMenu(int step)
{
    const int n = static_cast<int>(m_items.size());
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (m_items[static_cast<std::size_t>(k)].data() == m_openItem.data())
            i = k;
    if (i < 0)
        return;
    for (int k = 1; k < n; ++k) {
        // Adding n before the second remainder keeps the index from going negative: with three
        // items, from 0 with step -1, -1 % 3 is -1, plus 3 is 2. The loop ends at n - 1, so the
        // item it started from is not tried.
        ZVireoMenuBarItem *item = m_items[static_cast<std::size_t>(((i + step * k) % n + n) % n)].data();
        if (item && item->isEnabled() && item->isVisible()) {
            openMenuOf(item, true);
            return;
        }
    }
}

// A press on the item whose menu is showing closes it; the Closed handler then clears the open
// state. Otherwise its menu opens, in place of another one that is open.
void ZVireoMenuBar::itemPressed(ZVireoMenuBarItem *item)
{
    if (m_openItem.data() == item && m_open.data() && m_open.data()->isVisible()) {
        m_open.data()->close();
        return;
    }
    openMenuOf(item);
}

// Hovering switches menus only while one is already showing; with none open it just moves the
// highlight. The signal also comes when the pointer leaves, hence the check of isHovered().
void ZVireoMenuBar::itemHovered(ZVireoMenuBarItem *item)
{
    if (item->isHovered() && m_open.data() && m_open.data()->isVisible() && m_openItem.data() != item)
        openMenuOf(item);
    updateHighlight();
}

// While a menu is open its item alone is highlighted, wherever the pointer is. Otherwise the
// highlight follows the pointer.
void ZVireoMenuBar::updateHighlight()
{
    for (auto &p : m_items)
        if (ZVireoMenuBarItem *i = p.data())
            i->setHighlighted(m_openItem.data() ? i == m_openItem.data() : i->isHovered());
}
