/*
 * Implements a control that keeps its items in an object model with a current index, and three
 * specialisations: a tab bar, a swipe view and a dialog button box. Adding, moving and taking an
 * item first change the model, then parent and stacking order, then call a hook (itemAdded(),
 * itemMoved(), itemRemoved()) before the change signals go out. The subclasses use these hooks to
 * renew their connections to the items and to update checked states or button order. Sizing has
 * two stages: updateContentSize() derives the content size from implicit sizes, and relayout()
 * later hands the available space to the items. When the content item is a list view, parenting
 * and stacking are left to it.
 */
#include "zvireocontainer.h"

#include "zvireoabstractbutton.h"
#include "zvireotemplateshelpers.h"

#include <zglobal.h>
#include <zmlengine.h>
#include <zvireoflickable.h>
#include <zvireomodels.h>

#include <algorithm>

namespace {
using CT = ZVireoContainer;
// The signals come first and the callable methods after them, as in the other method tables here.
// `itemAt` goes through itemAtObject(), which returns the item as the ZObject* that the entry
// declares.
constexpr ZMetaMethodData kContainerMethods[] = {
    zvSignal("countChanged()"),
    zvSignal("currentIndexChanged()"),
    zvSignal("currentItemChanged()"),
    zvSignal("contentChildrenChanged()"),
    zvSignal("contentWidthChanged()"),
    zvSignal("contentHeightChanged()"),
    zvMethod<&CT::itemAtObject>("itemAt(int)", "index", "ZObject*"),
    zvMethod<&CT::addItem>("addItem(ZVireoItem*)", "item"),
    zvMethod<&CT::insertItem>("insertItem(int,ZVireoItem*)", "index,item"),
    zvMethod<&CT::moveItem>("moveItem(int,int)", "from,to"),
    zvMethod<&CT::removeItem>("removeItem(ZObject*)", "item"),
    zvMethod<&CT::takeItem>("takeItem(int)", "index", "ZObject*"),
    zvMethod<&CT::incrementCurrentIndex>("incrementCurrentIndex()"),
    zvMethod<&CT::decrementCurrentIndex>("decrementCurrentIndex()"),
    zvMethod<&CT::setCurrentIndex>("setCurrentIndex(int)", "index"),
};
// `contentData` and `contentChildren` share one notify signal. The two content sizes have reset
// functions, since an unset size is computed from the items.
constexpr ZMetaPropertyData kContainerProperties[] = {
    zvConstant<&CT::contentModel>("contentModel", "ZVireoObjectModel*"),
    zvProperty<&CT::count>("count", CT::CountChanged),
    zvProperty<&CT::currentIndex, &CT::setCurrentIndex>("currentIndex", CT::CurrentIndexChanged),
    zvProperty<&CT::currentItem>("currentItem", CT::CurrentItemChanged, "ZVireoItem*"),
    zvProperty<&CT::contentData, &CT::setContentData>("contentData", CT::ContentChildrenChanged),
    zvProperty<&CT::contentChildren>("contentChildren", CT::ContentChildrenChanged),
    zvProperty<&CT::contentWidth, &CT::setContentWidth, &CT::resetContentWidth>("contentWidth",
                                                                                CT::ContentWidthChanged),
    zvProperty<&CT::contentHeight, &CT::setContentHeight, &CT::resetContentHeight>("contentHeight",
                                                                                   CT::ContentHeightChanged),
};
// `contentData` is the default property, so objects nested in a document arrive in
// setContentData() without being named.
constexpr ZClassInfoData kContainerInfo[] = {{"ZML.Element", "Container"}, {"DefaultProperty", "contentData"}};

using TBR = ZVireoTabBar;
constexpr ZMetaMethodData kTabBarMethods[] = {zvSignal("positionChanged()")};
// Used by both the tab bar and the dialog button box. Keys and values are parallel arrays, so an
// entry needs the same place in both.
const char *const kPositionKeys[] = {"Header", "Footer"};
const int kPositionValues[] = {0, 1};
constexpr ZMetaEnumData kTabBarEnums[] = {zvEnum("Position", kPositionKeys, kPositionValues)};
constexpr ZMetaPropertyData kTabBarProperties[] = {
    zvProperty<&TBR::position, &TBR::setPosition>("position", TBR::PositionChanged, "Position"),
};
constexpr ZClassInfoData kTabBarInfo[] = {{"ZML.Element", "TabBar"}};

using SV = ZVireoSwipeView;
constexpr ZMetaMethodData kSwipeMethods[] = {zvSignal("interactiveChanged()"), zvSignal("orientationChanged()"),
                                             zvSignal("horizontalChanged()"), zvSignal("verticalChanged()")};
constexpr ZMetaPropertyData kSwipeProperties[] = {
    zvProperty<&SV::isInteractive, &SV::setInteractive>("interactive", SV::InteractiveChanged),
    zvProperty<&SV::orientation, &SV::setOrientation>("orientation", SV::OrientationChanged),
    zvProperty<&SV::isHorizontal>("horizontal", SV::HorizontalChanged),
    zvProperty<&SV::isVertical>("vertical", SV::VerticalChanged),
};
constexpr ZClassInfoData kSwipeInfo[] = {{"ZML.Element", "SwipeView"}};

using BB = ZVireoDialogButtonBox;
constexpr ZMetaMethodData kBoxMethods[] = {
    zvSignal("standardButtonsChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("alignmentChanged()"),
    zvSignal("buttonLayoutChanged()"),
    zvSignal("positionChanged()"),
    zvSignal("accepted()"),
    zvSignal("rejected()"),
    zvSignal("helpRequested()"),
    zvSignal("applied()"),
    zvSignal("reset()"),
    zvSignal("discarded()"),
    zvSignal("clicked(ZObject*)", "button"),
    zvMethod<&BB::standardButton>("standardButton(int)", "button", "ZObject*"),
};
const char *const kButtonKeys[] = {"NoButton", "Ok",     "Save",   "SaveAll", "Open",    "Yes",
                                   "YesToAll", "No",     "NoToAll", "Abort",  "Retry",   "Ignore",
                                   "Close",    "Cancel", "Discard", "Help",   "Apply",   "Reset",
                                   "RestoreDefaults"};
// Parallel to kButtonKeys. Apart from NoButton each value is a single bit, so `standardButtons`
// can combine them, and rebuild() tests them one by one with `&`.
const int kButtonValues[] = {0,          0x00000400, 0x00000800, 0x00001000, 0x00002000, 0x00004000, 0x00008000,
                             0x00010000, 0x00020000, 0x00040000, 0x00080000, 0x00100000, 0x00200000, 0x00400000,
                             0x00800000, 0x01000000, 0x02000000, 0x04000000, 0x08000000};
const char *const kRoleKeys[] = {"InvalidRole", "AcceptRole", "RejectRole", "DestructiveRole", "ActionRole",
                                 "HelpRole",    "YesRole",    "NoRole",     "ResetRole",       "ApplyRole"};
const int kRoleValues[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
const char *const kLayoutKeys[] = {"WinLayout", "MacLayout", "KdeLayout", "GnomeLayout", "AndroidLayout"};
const int kLayoutValues[] = {0, 1, 2, 3, 4};
constexpr ZMetaEnumData kBoxEnums[] = {
    zvEnum("StandardButton", kButtonKeys, kButtonValues, ZEnumFlags::IsFlag),
    zvEnum("ButtonRole", kRoleKeys, kRoleValues),
    zvEnum("ButtonLayout", kLayoutKeys, kLayoutValues),
    zvEnum("Position", kPositionKeys, kPositionValues),
};
constexpr ZMetaPropertyData kBoxProperties[] = {
    zvProperty<&BB::standardButtons, &BB::setStandardButtons>("standardButtons", BB::StandardButtonsChanged),
    zvProperty<&BB::delegate, &BB::setDelegate>("delegate", BB::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&BB::alignment, &BB::setAlignment>("alignment", BB::AlignmentChanged),
    zvProperty<&BB::buttonLayout, &BB::setButtonLayout>("buttonLayout", BB::ButtonLayoutChanged),
    zvProperty<&BB::position, &BB::setPosition>("position", BB::PositionChanged),
};
constexpr ZClassInfoData kBoxInfo[] = {{"ZML.Element", "DialogButtonBox"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoContainer, ZVireoControl, kContainerInfo, zvNone, kContainerMethods, kContainerProperties)
ZVIREO_META_OBJECT(ZVireoTabBar, ZVireoContainer, kTabBarInfo, kTabBarEnums, kTabBarMethods, kTabBarProperties)
ZVIREO_META_OBJECT(ZVireoSwipeView, ZVireoContainer, kSwipeInfo, zvNone, kSwipeMethods, kSwipeProperties)
ZVIREO_META_OBJECT(ZVireoDialogButtonBox, ZVireoContainer, kBoxInfo, kBoxEnums, kBoxMethods, kBoxProperties)

// ---------------------------------------------------------------------------
// Container

ZVireoContainer::ZVireoContainer(ZVireoItem *parent) : ZVireoControl(parent), m_model(new ZVireoObjectModel(this))
{
    m_model->setObjectName("contentModel");
}

// Items can be destroyed after this body has run, and their destroyed handlers call takeItem() on
// the container, which must not happen to a half-destroyed object.
ZVireoContainer::~ZVireoContainer()
{
    zvDisconnectAll(m_itemConnections);
}

int ZVireoContainer::count() const
{
    return m_model->count();
}

ZVireoItem *ZVireoContainer::itemAt(int index) const
{
    return zobject_cast<ZVireoItem>(m_model->get(index));
}

ZObject *ZVireoContainer::itemAtObject(int index) const
{
    return itemAt(index);
}

// Returns a copy, so callers can walk it while the model changes. Objects in the model that are
// not items are left out; positions match model indexes as long as it holds items only.
std::vector<ZVireoItem *> ZVireoContainer::items() const
{
    std::vector<ZVireoItem *> out;
    for (int i = 0; i < m_model->count(); ++i)
        if (ZVireoItem *item = itemAt(i))
            out.push_back(item);
    return out;
}

ZVireoItem *ZVireoContainer::currentItem() const
{
    return itemAt(m_currentIndex);
}

// The common path for a change of the current index. The hook runs before the signals, so a tab
// bar has updated its checked tabs when handlers run. The early return for an equal index also
// ends the loop when two controls bind their indexes to each other. The index is stored as given,
// without a range check.
void ZVireoContainer::setCurrentIndexInternal(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    currentIndexChange();
    zvNotify(this, CurrentIndexChanged);
    zvNotify(this, CurrentItemChanged);
}

void ZVireoContainer::setCurrentIndex(int index)
{
    setCurrentIndexInternal(index);
}

// Stops at the last item and does not wrap. In an empty container the index is -1 and count() - 1
// is -1 too, so nothing happens.
void ZVireoContainer::incrementCurrentIndex()
{
    if (m_currentIndex < count() - 1)
        setCurrentIndexInternal(m_currentIndex + 1);
}

void ZVireoContainer::decrementCurrentIndex()
{
    if (m_currentIndex > 0)
        setCurrentIndexInternal(m_currentIndex - 1);
}

// Null unless the content item is a list view. Parenting and stacking here depend on the answer.
ZVireoListView *ZVireoContainer::listView() const
{
    return zobject_cast<ZVireoListView>(contentItem());
}

// Items go into the content item, or straight into the container when there is none. The test
// against the target keeps an item from becoming its own parent.
void ZVireoContainer::placeItem(ZVireoItem *item)
{
    if (listView())
        return;  // the list view shows the model's items itself
    ZVireoItem *target = contentItem() ? contentItem() : this;
    if (item != target && item->parentItem() != target)
        item->setParentItem(target);
}

// Brings the stacking order among siblings in line with the model order by putting each item right
// after its predecessor. Items that sit under another parent are passed over, as stacking only has
// a meaning between siblings.
void ZVireoContainer::restack()
{
    if (listView())
        return;
    ZVireoItem *previous = nullptr;
    for (ZVireoItem *item : items()) {
        if (previous && item->parentItem() == previous->parentItem())
            item->stackAfter(previous);
        previous = item;
    }
}

// Asked by setContentData() for the objects declared in a document; addItem() and insertItem() do
// not ask it.
bool ZVireoContainer::isContent(ZVireoItem *) const
{
    return true;
}

void ZVireoContainer::insertItem(int index, ZVireoItem *item)
{
    // The container's own parts cannot become its content; a content item taken in here would have
    // to be parented to itself.
    if (!item || item == this || item == contentItem() || item == background())
        return;
    const int existing = m_model->indexOf(item);
    const int n = count();
    // An item already in the model is moved, not inserted twice. The bounds differ: with three
    // items, index 9 becomes 2 for an existing item, but 3, the end, for a new one.
    if (existing >= 0) {
        moveItem(existing, std::clamp(index, 0, n - 1));
        return;
    }
    index = std::clamp(index, 0, n);
    m_model->insert(index, item);
    placeItem(item);
    restack();
    ZPointer<ZObject> guard(item);
    m_itemConnections.push_back(ZObject::connect(item, ZObject::DestroyedSignal, this, [this, guard](ZVariant **) {
        const int i = m_model->indexOf(guard.data());
        if (i >= 0)
            takeItem(i);
    }));
    // The model, the parent and the stacking order are settled by now, so the hook sees the item
    // in its final place, while the signals have not been sent yet.
    itemAdded(index, item);
    zvNotify(this, CountChanged);
    zvNotify(this, ContentChildrenChanged);
    // The first item added to a container without a current item becomes the current one.
    if (m_currentIndex < 0)
        setCurrentIndexInternal(0);
    else if (index <= m_currentIndex && count() > 1) {
        // The current item moved up by one place but is still the same item, so only the index is
        // announced. With A and B and B current at 1, inserting at 0 makes the index 2.
        ++m_currentIndex;
        zvNotify(this, CurrentIndexChanged);
    }
    updateContentSize();
    polish();
}

void ZVireoContainer::addItem(ZVireoItem *item)
{
    insertItem(count(), item);
}

// Indexes out of range are ignored rather than clamped, unlike in insertItem().
void ZVireoContainer::moveItem(int from, int to)
{
    const int n = count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Kept as a pointer, because the index may refer to another item after the move. With A, B, C
    // and A current, moving 0 to 2 gives B, C, A and the index follows A from 0 to 2;
    // CurrentItemChanged is not sent.
    ZVireoItem *current = currentItem();
    ZVireoItem *item = itemAt(from);
    m_model->move(from, to);
    restack();
    itemMoved(from, to, item);
    const int ci = current ? m_model->indexOf(current) : m_currentIndex;
    if (ci != m_currentIndex) {
        m_currentIndex = ci;
        zvNotify(this, CurrentIndexChanged);
    }
    zvNotify(this, ContentChildrenChanged);
    polish();
}

// Takes the object out of the model and returns it without deleting it, which is what sets it
// apart from removeItem(). An index out of range returns null.
ZObject *ZVireoContainer::takeItem(int index)
{
    const int n = count();
    if (index < 0 || index >= n)
        return nullptr;
    ZObject *o = m_model->get(index);
    m_model->remove(index);
    auto *item = zobject_cast<ZVireoItem>(o);
    // The parent is cleared only if the item still sits where the container put it; an item moved
    // elsewhere by the application keeps its parent. An item in the middle of its destruction is
    // not touched.
    if (item && !item->isBeingDestroyed() && !listView() && (item->parentItem() == contentItem() || item->parentItem() == this))
        item->setParentItem(nullptr);
    itemRemoved(index, item);
    zvNotify(this, CountChanged);
    zvNotify(this, ContentChildrenChanged);
    const int remaining = count();
    if (remaining == 0)
        setCurrentIndexInternal(-1);
    else if (index < m_currentIndex) {
        // An item before the current one left: the index drops by one and the current item stays
        // the same.
        --m_currentIndex;
        zvNotify(this, CurrentIndexChanged);
    } else if (index == m_currentIndex) {
        // The item that moved into the gap becomes current, or the new last one: taking index 2 of
        // three items leaves two, and min(2, 1) gives 1. Taking index 1 of three keeps the number
        // 1.
        const int ci = std::min(m_currentIndex, remaining - 1);
        if (ci != m_currentIndex)
            m_currentIndex = ci;
        // Hook and signals run even if the number stayed the same, since another item now stands
        // at that index.
        currentIndexChange();
        zvNotify(this, CurrentIndexChanged);
        zvNotify(this, CurrentItemChanged);
    }
    updateContentSize();
    polish();
    return o;
}

// Deletes the object, but only if it is in the model; others are ignored. It is taken out first,
// so the model and the hooks never deal with an already deleted object.
void ZVireoContainer::removeItem(ZObject *item)
{
    const int i = m_model->indexOf(item);
    if (i < 0)
        return;
    takeItem(i);
    delete item;
}

// Lists what setContentData() was given, objects that are not items included. Items added through
// addItem() or insertItem() appear in contentChildren() only. Entries whose object is gone are
// skipped.
ZVariantList ZVireoContainer::contentData() const
{
    ZVariantList out;
    for (const auto &p : m_data)
        if (ZObject *o = p.data())
            out.push_back(ZVariant(o));
    return out;
}

// Works by difference, so items present before and after keep their place and state. Going from A,
// B to B, C takes A out, leaves B, now at index 0, and appends C at 1.
void ZVireoContainer::setContentData(const ZVariantList &objects)
{
    std::vector<ZObject *> next;
    for (const ZVariant &v : objects)
        if (ZObject *o = v.toObject(); o && o != this)
            next.push_back(o);
    // Dropped objects leave the model but are not deleted here.
    for (const auto &p : m_data)
        if (ZObject *o = p.data(); o && std::find(next.begin(), next.end(), o) == next.end()) {
            const int i = m_model->indexOf(o);
            if (i >= 0)
                takeItem(i);
        }
    m_data.clear();
    for (ZObject *o : next) {
        // Objects that are not items are remembered for contentData() without entering the model.
        m_data.emplace_back(o);
        auto *item = zobject_cast<ZVireoItem>(o);
        if (item && m_model->indexOf(item) < 0 && isContent(item))
            addItem(item);
    }
}

ZVariantList ZVireoContainer::contentChildren() const
{
    ZVariantList out;
    for (ZVireoItem *i : items())
        out.push_back(ZVariant(static_cast<ZObject *>(i)));
    return out;
}

// The flag is set even if the value is equal to the computed one; from then on
// setContentSizeInternal() leaves this width alone until it is reset.
void ZVireoContainer::setContentWidth(double w)
{
    m_contentWidthSet = true;
    zvAssign(this, m_contentWidth, w, ContentWidthChanged);
}

void ZVireoContainer::resetContentWidth()
{
    m_contentWidthSet = false;
    updateContentSize();
}

void ZVireoContainer::setContentHeight(double h)
{
    m_contentHeightSet = true;
    zvAssign(this, m_contentHeight, h, ContentHeightChanged);
}

// Clearing the flag first lets the recomputation write the height again.
void ZVireoContainer::resetContentHeight()
{
    m_contentHeightSet = false;
    updateContentSize();
}

// Entry point for computed sizes. Width and height are judged separately, so one can be set by the
// application while the other still follows the items.
void ZVireoContainer::setContentSizeInternal(double w, double h)
{
    if (!m_contentWidthSet)
        zvAssign(this, m_contentWidth, w, ContentWidthChanged);
    if (!m_contentHeightSet)
        zvAssign(this, m_contentHeight, h, ContentHeightChanged);
}

// The plain container takes the implicit size of its content item, or 0 by 0 without one. The
// subclasses measure their items instead.
void ZVireoContainer::updateContentSize()
{
    ZVireoItem *c = contentItem();
    setContentSizeInternal(c ? c->implicitWidth() : 0, c ? c->implicitHeight() : 0);
}

void ZVireoContainer::updateImplicitContentSize()
{
    ZVireoControl::updateImplicitContentSize();
    updateContentSize();
}

void ZVireoContainer::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoControl::contentItemChange(newItem, oldItem);
    for (ZVireoItem *item : items()) {
        // Items are detached from the old content item before they are placed, because placeItem()
        // does nothing for a list view and would leave them under the old one.
        if (oldItem && item->parentItem() == oldItem)
            item->setParentItem(nullptr);
        placeItem(item);
    }
    restack();
    updateContentSize();
}

// Empty hooks for subclasses, called after the model has changed and before the signals.
// itemRemoved() gets null if the object taken out was not an item.
void ZVireoContainer::itemAdded(int, ZVireoItem *) {}
void ZVireoContainer::itemRemoved(int, ZVireoItem *) {}
void ZVireoContainer::itemMoved(int, int, ZVireoItem *) {}
void ZVireoContainer::currentIndexChange() {}

// ---------------------------------------------------------------------------
// TabBar

ZVireoTabBar::ZVireoTabBar(ZVireoItem *parent) : ZVireoContainer(parent)
{
    // The spacing is part of the content width and of the share each tab gets, so both have to be
    // worked out again.
    zvWatch(this, ZVireoControl::SpacingChanged, this, [this] {
        updateContentSize();
        polish();
    });
}

ZVireoTabBar::~ZVireoTabBar()
{
    zvDisconnectAll(m_tabConnections);
}

bool ZVireoTabBar::setPosition(Position p)
{
    if (p != Header && p != Footer)
        return zvRefuse(this, "position", p, "Header 0, Footer 1");
    zvAssign(this, m_position, p, PositionChanged);
    return true;
}

// Drops all connections to the tabs and makes them anew. It runs after each addition and removal,
// so a removed tab keeps no connection and a remaining one does not get a second.
void ZVireoTabBar::rewatch()
{
    zvDisconnectAll(m_tabConnections);
    for (ZVireoItem *tab : items()) {
        auto update = [this] {
            updateContentSize();
            polish();
        };
        m_tabConnections.push_back(zvWatch(tab, ZVireoItem::ImplicitWidthChanged, this, update));
        m_tabConnections.push_back(zvWatch(tab, ZVireoItem::ImplicitHeightChanged, this, update));
        if (auto *b = zobject_cast<ZVireoAbstractButton>(tab)) {
            ZPointer<ZObject> guard(b);
            m_tabConnections.push_back(zvWatch(b, ZVireoAbstractButton::Clicked, this, [this, guard] {
                // The index is looked up at the time of the click, since tabs may have moved after
                // the connection was made.
                const int i = contentModel()->indexOf(guard.data());
                if (i >= 0)
                    setCurrentIndex(i);
                // A click on the current tab does not change the index, so setCurrentIndex()
                // returns early. If that click unchecked the tab, as it does for a checkable
                // button that is not auto-exclusive, this checks it again.
                updateChecked();
            }));
        }
    }
}

void ZVireoTabBar::itemAdded(int index, ZVireoItem *item)
{
    ZVireoContainer::itemAdded(index, item);
    rewatch();
    updateChecked();
}

void ZVireoTabBar::itemRemoved(int index, ZVireoItem *item)
{
    ZVireoContainer::itemRemoved(index, item);
    rewatch();
    updateChecked();
}

void ZVireoTabBar::itemMoved(int from, int to, ZVireoItem *item)
{
    ZVireoContainer::itemMoved(from, to, item);
    updateChecked();
}

// Runs before CurrentIndexChanged is sent, so handlers of that signal find the checked tabs
// already updated.
void ZVireoTabBar::currentIndexChange()
{
    ZVireoContainer::currentIndexChange();
    updateChecked();
}

// Writes `checked` from the current index for tabs that are buttons; other items can be tabs too,
// but have no state to write.
void ZVireoTabBar::updateChecked()
{
    const auto tabs = items();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (auto *b = zobject_cast<ZVireoAbstractButton>(tabs[i]))
            b->setChecked(static_cast<int>(i) == currentIndex());
}

// Widths add up and the tallest tab gives the height. Tabs of 80, 60 and 100 with a spacing of 5
// need 240 + 2 * 5 = 250. A single tab has no gap.
void ZVireoTabBar::updateContentSize()
{
    double w = 0, h = 0;
    const auto tabs = items();
    for (ZVireoItem *t : tabs) {
        w += t->implicitWidth();
        h = std::max(h, t->implicitHeight());
    }
    if (tabs.size() > 1)
        w += spacing() * static_cast<double>(tabs.size() - 1);
    setContentSizeInternal(w, h);
}

void ZVireoTabBar::relayout()
{
    ZVireoContainer::relayout();
    const auto tabs = items();
    if (tabs.empty())
        return;
    const double n = static_cast<double>(tabs.size());
    // Equal widths for the tabs, whatever their implicit widths: 300 available, three tabs and a
    // spacing of 6 give (300 - 12) / 3 = 96. If the gaps alone exceed the space, the share is 0
    // instead of negative.
    const double share = std::max(0.0, (availableWidth() - spacing() * (n - 1)) / n);
    m_placed.resize(tabs.size());
    m_placements.resize(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // Placements are kept by slot, so a slot that now holds another tab starts afresh instead
        // of carrying over what belonged to the previous one.
        if (m_placed[i].data() != tabs[i]) {
            m_placed[i] = tabs[i];
            m_placements[i].reset();
        }
        m_placements[i].placeMember(tabs[i], ZVireoPlacement::Width, share);
        m_placements[i].placeMember(tabs[i], ZVireoPlacement::Height, availableHeight());
    }
}

// ---------------------------------------------------------------------------
// SwipeView

ZVireoSwipeView::ZVireoSwipeView(ZVireoItem *parent) : ZVireoContainer(parent) {}

// These connections come from the list view and the pages and call back into this object, so they
// end before its members go.
ZVireoSwipeView::~ZVireoSwipeView()
{
    zvDisconnectAll(m_listConnections);
    zvDisconnectAll(m_pageConnections);
}

void ZVireoSwipeView::setInteractive(bool on)
{
    zvAssign(this, m_interactive, on, InteractiveChanged);
}

bool ZVireoSwipeView::setOrientation(int o)
{
    if (o != 1 && o != 2)
        return zvRefuse(this, "orientation", o, "Zu.Horizontal 1, Zu.Vertical 2");
    if (m_orientation == o)
        return true;
    // `horizontal` and `vertical` are derived from the orientation. With only two values allowed,
    // a change flips both, so all three signals are sent, after the new value is stored.
    m_orientation = o;
    zvNotify(this, OrientationChanged);
    zvNotify(this, HorizontalChanged);
    zvNotify(this, VerticalChanged);
    return true;
}

// Lets a swipe in the list view set the container's current index. Connections to a former list
// view are dropped first, and a content item of another kind gets none.
void ZVireoSwipeView::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoContainer::contentItemChange(newItem, oldItem);
    zvDisconnectAll(m_listConnections);
    if (ZVireoListView *list = listView()) {
        ZPointer<ZObject> guard(list);
        m_listConnections.push_back(zvWatch(list, ZVireoListView::CurrentIndexChanged, this, [this, guard] {
            // An index outside the items, such as -1, is ignored, so the container keeps its own
            // current index while the list has no valid one.
            if (auto *l = zobject_cast<ZVireoListView>(guard.data()))
                if (l->currentIndex() >= 0 && l->currentIndex() < count())
                    setCurrentIndex(l->currentIndex());
        }));
    }
}

void ZVireoSwipeView::rewatch()
{
    zvDisconnectAll(m_pageConnections);
    for (ZVireoItem *page : items()) {
        // Unlike in the tab bar no polish() is needed: pages are given the full available size, so
        // their implicit sizes affect the content size only.
        auto update = [this] { updateContentSize(); };
        m_pageConnections.push_back(zvWatch(page, ZVireoItem::ImplicitWidthChanged, this, update));
        m_pageConnections.push_back(zvWatch(page, ZVireoItem::ImplicitHeightChanged, this, update));
    }
}

void ZVireoSwipeView::itemAdded(int index, ZVireoItem *item)
{
    ZVireoContainer::itemAdded(index, item);
    rewatch();
}

void ZVireoSwipeView::itemRemoved(int index, ZVireoItem *item)
{
    ZVireoContainer::itemRemoved(index, item);
    rewatch();
}

// The largest width and the largest height are taken independently, as one page shows at a time:
// pages of 200x300 and 320x100 give 320x300.
void ZVireoSwipeView::updateContentSize()
{
    double w = 0, h = 0;
    for (ZVireoItem *p : items()) {
        w = std::max(w, p->implicitWidth());
        h = std::max(h, p->implicitHeight());
    }
    setContentSizeInternal(w, h);
}

// Pages get the whole available area. Their positions are not set here, and slots are reset for a
// new page as in the tab bar.
void ZVireoSwipeView::relayout()
{
    ZVireoContainer::relayout();
    const auto pages = items();
    m_placed.resize(pages.size());
    m_placements.resize(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (m_placed[i].data() != pages[i]) {
            m_placed[i] = pages[i];
            m_placements[i].reset();
        }
        m_placements[i].placeMember(pages[i], ZVireoPlacement::Width, availableWidth());
        m_placements[i].placeMember(pages[i], ZVireoPlacement::Height, availableHeight());
    }
}

// ---------------------------------------------------------------------------
// DialogButtonBox

namespace {
struct StandardInfo {
    int flag;
    const char *text;
    ZVireoDialogButtonBox::ButtonRole role;
};
// One row per standard button, with its label and role. Rows are created in this order by
// rebuild(), and reorder() uses the row number to rank standard buttons.
const StandardInfo kStandard[] = {
    {ZVireoDialogButtonBox::Ok, "OK", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::Save, "Save", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::SaveAll, "Save All", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::Open, "Open", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::Yes, "Yes", ZVireoDialogButtonBox::YesRole},
    {ZVireoDialogButtonBox::YesToAll, "Yes to All", ZVireoDialogButtonBox::YesRole},
    {ZVireoDialogButtonBox::No, "No", ZVireoDialogButtonBox::NoRole},
    {ZVireoDialogButtonBox::NoToAll, "No to All", ZVireoDialogButtonBox::NoRole},
    {ZVireoDialogButtonBox::Abort, "Abort", ZVireoDialogButtonBox::RejectRole},
    {ZVireoDialogButtonBox::Retry, "Retry", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::Ignore, "Ignore", ZVireoDialogButtonBox::AcceptRole},
    {ZVireoDialogButtonBox::Close, "Close", ZVireoDialogButtonBox::RejectRole},
    {ZVireoDialogButtonBox::Cancel, "Cancel", ZVireoDialogButtonBox::RejectRole},
    {ZVireoDialogButtonBox::Discard, "Discard", ZVireoDialogButtonBox::DestructiveRole},
    {ZVireoDialogButtonBox::Help, "Help", ZVireoDialogButtonBox::HelpRole},
    {ZVireoDialogButtonBox::Apply, "Apply", ZVireoDialogButtonBox::ApplyRole},
    {ZVireoDialogButtonBox::Reset_, "Reset", ZVireoDialogButtonBox::ResetRole},
    {ZVireoDialogButtonBox::RestoreDefaults, "Restore Defaults", ZVireoDialogButtonBox::ResetRole},
};

using R = ZVireoDialogButtonBox::ButtonRole;
// The roles from the leading to the trailing end, per button layout.
const R kOrder[5][9] = {
    // WinLayout
    {R::HelpRole, R::ResetRole, R::ActionRole, R::AcceptRole, R::YesRole, R::NoRole, R::RejectRole, R::ApplyRole,
     R::DestructiveRole},
    // MacLayout
    {R::HelpRole, R::ResetRole, R::DestructiveRole, R::ActionRole, R::RejectRole, R::NoRole, R::YesRole,
     R::ApplyRole, R::AcceptRole},
    // KdeLayout
    {R::HelpRole, R::ResetRole, R::ActionRole, R::YesRole, R::NoRole, R::AcceptRole, R::ApplyRole,
     R::DestructiveRole, R::RejectRole},
    // GnomeLayout
    {R::HelpRole, R::ResetRole, R::DestructiveRole, R::ActionRole, R::ApplyRole, R::RejectRole, R::NoRole,
     R::YesRole, R::AcceptRole},
    // AndroidLayout
    {R::HelpRole, R::ResetRole, R::ActionRole, R::DestructiveRole, R::ApplyRole, R::RejectRole, R::NoRole,
     R::YesRole, R::AcceptRole},
};

// Place of a role from the leading end, for example 3 for AcceptRole in WinLayout and 8 in
// MacLayout. A role missing from the table, such as InvalidRole, gives 9 and sorts behind the
// rest.
int rank(int layout, R role)
{
    const R *order = kOrder[std::clamp(layout, 0, 4)];
    for (int i = 0; i < 9; ++i)
        if (order[i] == role)
            return i;
    return 9;
}
}  // namespace

// Expects exactly one flag; a combination of flags matches no row and gives InvalidRole.
ZVireoDialogButtonBox::ButtonRole ZVireoDialogButtonBox::roleOf(int standardButton)
{
    for (const StandardInfo &s : kStandard)
        if (s.flag == standardButton)
            return s.role;
    return InvalidRole;
}

std::string ZVireoDialogButtonBox::textOf(int standardButton)
{
    for (const StandardInfo &s : kStandard)
        if (s.flag == standardButton)
            return s.text;
    return std::string();
}

ZVireoDialogButtonBox::ZVireoDialogButtonBox(ZVireoItem *parent) : ZVireoContainer(parent)
{
    // Only a new layout is needed: the content width comes from the content item here, not from a
    // sum that includes the spacing.
    zvWatch(this, ZVireoControl::SpacingChanged, this, [this] { polish(); });
}

ZVireoDialogButtonBox::~ZVireoDialogButtonBox()
{
    zvDisconnectAll(m_buttonConnections);
}

void ZVireoDialogButtonBox::setStandardButtons(int buttons)
{
    if (m_standardButtons == buttons)
        return;
    m_standardButtons = buttons;
    // The buttons are rebuilt before the signal, so once the component is complete a handler can
    // already fetch them with standardButton().
    rebuild();
    zvNotify(this, StandardButtonsChanged);
}

ZZmlComponent *ZVireoDialogButtonBox::delegate() const
{
    return m_delegate.data();
}

void ZVireoDialogButtonBox::setDelegate(ZZmlComponent *c)
{
    if (m_delegate.data() == c)
        return;
    m_delegate = c;
    // Buttons made from the old delegate are made again.
    for (Standard &s : m_standard)
        if (ZVireoItem *b = s.button.data()) {
            s.button.clear();
            removeItem(b);
        }
    m_standard.clear();
    rebuild();
    zvNotify(this, DelegateChanged);
}

void ZVireoDialogButtonBox::setAlignment(int a)
{
    if (zvAssign(this, m_alignment, a, AlignmentChanged))
        polish();
}

bool ZVireoDialogButtonBox::setButtonLayout(int l)
{
    if (l < WinLayout || l > AndroidLayout)
        return zvRefuse(this, "buttonLayout", l, "WinLayout 0, MacLayout 1, KdeLayout 2, GnomeLayout 3, AndroidLayout 4");
    if (zvAssign(this, m_layout, l, ButtonLayoutChanged))
        reorder();
    return true;
}

bool ZVireoDialogButtonBox::setPosition(int p)
{
    if (p != Header && p != Footer)
        return zvRefuse(this, "position", p, "Header 0, Footer 1");
    zvAssign(this, m_position, p, PositionChanged);
    return true;
}

// Null for a flag that is not set, for one whose button has not been made yet and for a
// combination of flags.
ZObject *ZVireoDialogButtonBox::standardButton(int button) const
{
    for (const Standard &s : m_standard)
        if (s.flag == button)
            return s.button.data();
    return nullptr;
}

// Buttons added by the application are not in m_standard and count as ActionRole, so a click on
// them emits `clicked` and no further signal.
int ZVireoDialogButtonBox::buttonRole(const ZObject *button) const
{
    for (const Standard &s : m_standard)
        if (s.button.data() == button)
            return roleOf(s.flag);
    return ActionRole;
}

// While a document loads, `standardButtons` may be set before `delegate`. rebuild() only notes the
// request until now, so the buttons are made once, from the final values.
void ZVireoDialogButtonBox::componentComplete()
{
    ZVireoContainer::componentComplete();
    if (m_pendingBuild) {
        m_pendingBuild = false;
        rebuild();
    }
}

// Without a horizontal alignment the content item gets the full width. Otherwise it gets its
// implicit width, at most the width there is, and is shifted: in 400 at x 10 with 250 needed,
// right alignment gives x 160, centring 85 and left 10. Right wins over centre if both bits are
// set.
ZVireoRect ZVireoDialogButtonBox::contentRect() const
{
    ZVireoRect r = ZVireoContainer::contentRect();
    constexpr int AlignLeft = 0x1, AlignRight = 0x2, AlignHCenter = 0x4;
    if (!(m_alignment & (AlignLeft | AlignRight | AlignHCenter)))
        return r;
    ZVireoItem *c = contentItem();
    const double w = c ? std::min(c->implicitWidth(), r.width) : r.width;
    if (m_alignment & AlignRight)
        r.x += r.width - w;
    else if (m_alignment & AlignHCenter)
        r.x += (r.width - w) / 2;
    r.width = w;
    return r;
}

void ZVireoDialogButtonBox::updateImplicitContentSize()
{
    ZVireoContainer::updateImplicitContentSize();
    // The aligned content rectangle depends on the implicit width, so a change of it calls for a
    // new layout.
    polish();
}

// Brings the standard buttons in line with the flags: surplus ones are deleted, missing ones made
// from the delegate, and existing ones kept with any state the application gave them.
void ZVireoDialogButtonBox::rebuild()
{
    if (!isComponentComplete()) {
        m_pendingBuild = true;
        return;
    }
    // Buttons whose flag went away.
    for (auto it = m_standard.begin(); it != m_standard.end();) {
        // An entry whose button was destroyed elsewhere goes too, so that the loop below makes a
        // new one for a flag still set.
        if (!(m_standardButtons & it->flag) || !it->button.data()) {
            ZVireoItem *b = it->button.data();
            // The entry is erased before removeItem(), which leads to itemRemoved(), where entries
            // of the removed item are erased as well.
            it = m_standard.erase(it);
            if (b)
                removeItem(b);
        } else {
            ++it;
        }
    }
    ZZmlComponent *d = m_delegate.data();
    for (const StandardInfo &s : kStandard) {
        if (!(m_standardButtons & s.flag) || standardButton(s.flag))
            continue;
        if (!d)
            continue;  // made once there is a delegate
        ZObject *o = d->create(this);
        auto *button = zobject_cast<ZVireoAbstractButton>(o);
        // Whatever else the delegate made is deleted and the flag stays without a button; a failed
        // creation, giving null, ends here too.
        if (!button) {
            zmlWarning(this, "DialogButtonBox: the delegate must make a button");
            delete o;
            continue;
        }
        button->setText(s.text);
        // Recorded before addItem(), because that call reaches reorder() through itemAdded(), and
        // the role of the button is looked up in m_standard.
        m_standard.push_back({s.flag, button});
        addItem(button);
    }
    // Needed even if no button was added, so that order and connections also match after removals
    // alone.
    reorder();
    rewatch();
}

void ZVireoDialogButtonBox::reorder()
{
    // moveItem() emits signals, and a handler may change the box and lead back here; the flag
    // keeps the running pass from being restarted inside itself.
    if (m_reordering)
        return;
    m_reordering = true;
    std::vector<ZVireoItem *> now = items();
    std::vector<std::pair<int, ZVireoItem *>> ranked;
    for (std::size_t i = 0; i < now.size(); ++i) {
        int flagRank = 100;
        for (std::size_t k = 0; k < std::size(kStandard); ++k)
            if (standardButton(kStandard[k].flag) == now[i])
                flagRank = static_cast<int>(k);
        const int role = buttonRole(now[i]);
        // Role rank first; within a role, standard buttons by flag, then the others in order.
        ranked.push_back({rank(m_layout, static_cast<R>(role)) * 100000 + flagRank * 1000 + static_cast<int>(i),
                          now[i]});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        // Looked up anew for each step, since earlier moves shift the rest. The first i places are
        // already final, so an item only ever moves forward to place i and leaves those before it
        // alone.
        const int from = contentModel()->indexOf(ranked[i].second);
        if (from != static_cast<int>(i))
            moveItem(from, static_cast<int>(i));
    }
    m_reordering = false;
}

// Connects to buttons for their clicks and to all items for their implicit sizes. As in the tab
// bar, old connections are dropped first so that none is doubled.
void ZVireoDialogButtonBox::rewatch()
{
    zvDisconnectAll(m_buttonConnections);
    for (ZVireoItem *item : items()) {
        ZPointer<ZObject> guard(item);
        if (auto *b = zobject_cast<ZVireoAbstractButton>(item))
            m_buttonConnections.push_back(zvWatch(b, ZVireoAbstractButton::Clicked, this, [this, guard] {
                if (auto *button = zobject_cast<ZVireoAbstractButton>(guard.data()))
                    buttonClicked(button);
            }));
        auto update = [this] {
            updateContentSize();
            polish();
        };
        m_buttonConnections.push_back(zvWatch(item, ZVireoItem::ImplicitWidthChanged, this, update));
        m_buttonConnections.push_back(zvWatch(item, ZVireoItem::ImplicitHeightChanged, this, update));
    }
}

void ZVireoDialogButtonBox::itemAdded(int index, ZVireoItem *item)
{
    ZVireoContainer::itemAdded(index, item);
    // During a reordering pass the order and the connections are left as they are, as the pass is
    // still moving items.
    if (!m_reordering) {
        reorder();
        rewatch();
    }
}

void ZVireoDialogButtonBox::itemRemoved(int index, ZVireoItem *item)
{
    ZVireoContainer::itemRemoved(index, item);
    // Covers standard buttons taken out by the application as well. Their flag stays set in
    // m_standardButtons, so the next rebuild() makes them again.
    std::erase_if(m_standard, [item](const Standard &s) { return s.button.data() == item || !s.button.data(); });
    rewatch();
}

// Emits `clicked` for any button first and then the signal of its role; Accept and Yes share
// `accepted`, Reject and No share `rejected`.
void ZVireoDialogButtonBox::buttonClicked(ZVireoAbstractButton *button)
{
    // A handler of `clicked` may delete the box, for instance by closing its dialog, so `this` is
    // watched and not used again if it is gone. The button is afterwards only compared by address.
    ZPointer<ZObject> self(this);
    zvEmit(this, Clicked, static_cast<ZObject *>(button));
    if (!self.data())
        return;
    switch (buttonRole(button)) {
    case AcceptRole:
    case YesRole: zvNotify(this, Accepted); break;
    case RejectRole:
    case NoRole: zvNotify(this, Rejected); break;
    case HelpRole: zvNotify(this, HelpRequested); break;
    case ApplyRole: zvNotify(this, Applied); break;
    case ResetRole: zvNotify(this, Reset); break;
    case DestructiveRole: zvNotify(this, Discarded); break;
    default: break;
    }
}

// The width is the content item's own implicit width, while the height comes from the tallest
// button.
void ZVireoDialogButtonBox::updateContentSize()
{
    ZVireoItem *c = contentItem();
    double h = 0;
    for (ZVireoItem *b : items())
        h = std::max(h, b->implicitHeight());
    setContentSizeInternal(c ? c->implicitWidth() : 0, h);
}

void ZVireoDialogButtonBox::relayout()
{
    ZVireoContainer::relayout();
    const auto buttons = items();
    // Only unaligned buttons are stretched to fill the row; with an alignment they keep their own
    // widths.
    if (m_alignment != 0 || buttons.empty())
        return;
    const double n = static_cast<double>(buttons.size());
    // Two buttons in 320 with a spacing of 8 get (320 - 8) / 2 = 156 each. Only the width is
    // placed; the height is left to the buttons.
    const double share = std::max(0.0, (availableWidth() - spacing() * (n - 1)) / n);
    m_placed.resize(buttons.size());
    m_placements.resize(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (m_placed[i].data() != buttons[i]) {
            m_placed[i] = buttons[i];
            m_placements[i].reset();
        }
        m_placements[i].placeMember(buttons[i], ZVireoPlacement::Width, share);
    }
}
