/*
 * Implements the ready-made row delegates (item, check, radio, switch, swipe and tree cell) on top
 * of the abstract button and registers what documents can use of them. The check and switch kinds
 * derive their extra state from the button's checked state in buttonChange(). A swipe row turns a
 * pointer drag into a position between -1 and 1 held by its ZVireoSwipe, and the row's layout and
 * side items follow that position. A tree cell gets its state from outside through
 * zvireoApplyCellState() and asks its view to expand or collapse the row.
 */
#include "zvireodelegates.h"

#include <zvireoanimation.h>
#include <zvireostates.h>
#include <zvireowindow.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using ID = ZVireoItemDelegate;
constexpr ZMetaMethodData kItemMethods[] = {zvSignal("highlightedChanged()")};
constexpr ZMetaPropertyData kItemProperties[] = {
    zvProperty<&ID::isHighlighted, &ID::setHighlighted>("highlighted", ID::HighlightedChanged),
};
constexpr ZClassInfoData kItemInfo[] = {{"ZML.Element", "ItemDelegate"}};

using CD = ZVireoCheckDelegate;
constexpr ZMetaMethodData kCheckMethods[] = {zvSignal("tristateChanged()"), zvSignal("checkStateChanged()")};
constexpr ZMetaPropertyData kCheckProperties[] = {
    zvProperty<&CD::isTristate, &CD::setTristate>("tristate", CD::TristateChanged),
    zvProperty<&CD::checkState, &CD::setCheckState>("checkState", CD::CheckStateChanged),
};
constexpr ZClassInfoData kCheckInfo[] = {{"ZML.Element", "CheckDelegate"}};
constexpr ZClassInfoData kRadioInfo[] = {{"ZML.Element", "RadioDelegate"}};

using SD = ZVireoSwitchDelegate;
constexpr ZMetaMethodData kSwitchMethods[] = {zvSignal("positionChanged()"), zvSignal("visualPositionChanged()")};
// Neither property has a setter: both follow the checked state, so documents can read and bind to
// them but not assign them.
constexpr ZMetaPropertyData kSwitchProperties[] = {
    zvProperty<&SD::position>("position", SD::PositionChanged),
    zvProperty<&SD::visualPosition>("visualPosition", SD::VisualPositionChanged),
};
constexpr ZClassInfoData kSwitchInfo[] = {{"ZML.Element", "SwitchDelegate"}};

using SW = ZVireoSwipe;
constexpr ZMetaMethodData kSwipeMethods[] = {
    zvSignal("positionChanged()"),   zvSignal("completeChanged()"),  zvSignal("enabledChanged()"),
    zvSignal("leftChanged()"),       zvSignal("rightChanged()"),     zvSignal("behindChanged()"),
    zvSignal("leftItemChanged()"),   zvSignal("rightItemChanged()"), zvSignal("behindItemChanged()"),
    zvSignal("transitionChanged()"), zvSignal("completed()"),        zvSignal("opened()"),
    zvSignal("closed()"),
    zvMethod<&SW::open>("open(int)", "side"),
    zvMethod<&SW::close>("close()"),
};
// The three components and the transition can be assigned; the matching items are read-only
// because createItems() makes them.
constexpr ZMetaPropertyData kSwipeProperties[] = {
    zvProperty<&SW::position, &SW::setPosition>("position", SW::PositionChanged),
    zvProperty<&SW::isComplete>("complete", SW::CompleteChanged),
    zvProperty<&SW::enabled, &SW::setEnabled>("enabled", SW::EnabledChanged),
    zvProperty<&SW::left, &SW::setLeft>("left", SW::LeftChanged, "ZZmlComponent*"),
    zvProperty<&SW::right, &SW::setRight>("right", SW::RightChanged, "ZZmlComponent*"),
    zvProperty<&SW::behind, &SW::setBehind>("behind", SW::BehindChanged, "ZZmlComponent*"),
    zvProperty<&SW::leftItem>("leftItem", SW::LeftItemChanged, "ZVireoItem*"),
    zvProperty<&SW::rightItem>("rightItem", SW::RightItemChanged, "ZVireoItem*"),
    zvProperty<&SW::behindItem>("behindItem", SW::BehindItemChanged, "ZVireoItem*"),
    zvProperty<&SW::transition, &SW::setTransition>("transition", SW::TransitionChanged, "ZVireoTransition*"),
};
const char *const kSideKeys[] = {"Left", "Right"};
// The values pair with the names by index and carry the sign of the swipe position that open()
// aims for: Left is 1, Right is -1.
const int kSideValues[] = {1, -1};
constexpr ZMetaEnumData kSwipeEnums[] = {zvEnum("Side", kSideKeys, kSideValues)};

using SWD = ZVireoSwipeDelegate;
// A constant without a change signal: the swipe object is created in the delegate's constructor
// and stays the same.
constexpr ZMetaPropertyData kSwipeDelegateProperties[] = {
    zvConstant<&SWD::swipe>("swipe", "ZVireoSwipe*"),
};
constexpr ZClassInfoData kSwipeDelegateInfo[] = {{"ZML.Element", "SwipeDelegate"}};

using TD = ZVireoTreeViewDelegate;
constexpr ZMetaMethodData kTreeMethods[] = {
    zvSignal("treeViewChanged()"),   zvSignal("depthChanged()"),       zvSignal("isTreeNodeChanged()"),
    zvSignal("hasChildrenChanged()"), zvSignal("expandedChanged()"),    zvSignal("selectedChanged()"),
    zvSignal("currentChanged()"),    zvSignal("editingChanged()"),     zvSignal("indentationChanged()"),
    zvSignal("leftMarginChanged()"), zvSignal("rightMarginChanged()"), zvSignal("cellChanged()"),
};
// Only indentation and the two margins can be written. The rest mirrors the cell state, which
// arrives in the constructor or through applyState().
constexpr ZMetaPropertyData kTreeProperties[] = {
    zvProperty<&TD::treeView>("treeView", TD::TreeViewChanged, "ZVireoTreeView*"),
    zvProperty<&TD::depth>("depth", TD::DepthChanged),
    zvProperty<&TD::isTreeNode>("isTreeNode", TD::IsTreeNodeChanged),
    zvProperty<&TD::hasChildren>("hasChildren", TD::HasChildrenChanged),
    zvProperty<&TD::isExpanded>("expanded", TD::ExpandedChanged),
    zvProperty<&TD::isSelected>("selected", TD::SelectedChanged),
    zvProperty<&TD::isCurrent>("current", TD::CurrentChanged),
    zvProperty<&TD::isEditing>("editing", TD::EditingChanged),
    zvProperty<&TD::indentation, &TD::setIndentation>("indentation", TD::IndentationChanged),
    zvProperty<&TD::leftMargin, &TD::setLeftMargin>("leftMargin", TD::LeftMarginChanged),
    zvProperty<&TD::rightMargin, &TD::setRightMargin>("rightMargin", TD::RightMarginChanged),
};
constexpr ZClassInfoData kTreeInfo[] = {{"ZML.Element", "TreeViewDelegate"}};

// Within this time two releases make a double click (ms of the animation clock).
constexpr double kDoubleClickTime = 400;
}  // namespace

ZVIREO_META_OBJECT(ZVireoItemDelegate, ZVireoAbstractButton, kItemInfo, zvNone, kItemMethods, kItemProperties)
ZVIREO_META_OBJECT(ZVireoCheckDelegate, ZVireoItemDelegate, kCheckInfo, zvNone, kCheckMethods, kCheckProperties)
ZVIREO_META_OBJECT(ZVireoRadioDelegate, ZVireoItemDelegate, kRadioInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoSwitchDelegate, ZVireoItemDelegate, kSwitchInfo, zvNone, kSwitchMethods, kSwitchProperties)
ZVIREO_META_OBJECT(ZVireoSwipe, ZObject, kAnonymous, kSwipeEnums, kSwipeMethods, kSwipeProperties)
ZVIREO_META_OBJECT(ZVireoSwipeDelegate, ZVireoItemDelegate, kSwipeDelegateInfo, zvNone, zvNone,
                   kSwipeDelegateProperties)
ZVIREO_META_OBJECT(ZVireoTreeViewDelegate, ZVireoItemDelegate, kTreeInfo, zvNone, kTreeMethods, kTreeProperties)

// ---------------------------------------------------------------------------
// Item, check, radio and switch delegates

ZVireoItemDelegate::ZVireoItemDelegate(ZVireoItem *parent) : ZVireoAbstractButton(parent) {}

void ZVireoItemDelegate::setHighlighted(bool on)
{
    zvAssign(this, m_highlighted, on, HighlightedChanged);
}

ZVireoCheckDelegate::ZVireoCheckDelegate(ZVireoItem *parent) : ZVireoItemDelegate(parent)
{
    setCheckable(true);
}

void ZVireoCheckDelegate::setTristate(bool on)
{
    zvAssign(this, m_tristate, on, TristateChanged);
}

// Sets one of the three states and brings the button's checked flag in line with it;
// PartiallyChecked counts as checked. Returns false, changing nothing, for any other number, and
// true when the state is already the wanted one.
bool ZVireoCheckDelegate::setCheckState(int state)
{
    if (state != Unchecked && state != PartiallyChecked && state != Checked) {
        zmlWarning(this, "checkState: not a check state: " + std::to_string(state));
        return false;
    }
    if (m_checkState == state)
        return true;
    // Asking for the partial state turns tristate on, so that nextCheckState() then steps through
    // all three states.
    if (state == PartiallyChecked && !m_tristate)
        setTristate(true);
    // The new state is stored before setChecked(), so code that reacts to the checked change
    // already reads it.
    m_checkState = state;
    // Keeps buttonChange() from deriving the state again during setChecked(); it would turn
    // PartiallyChecked into Checked.
    m_settingState = true;
    setChecked(state != Unchecked);
    m_settingState = false;
    zvNotify(this, CheckStateChanged);
    return true;
}

void ZVireoCheckDelegate::nextCheckState()
{
    if (!m_tristate) {
        ZVireoItemDelegate::nextCheckState();
        return;
    }
    // The cycle is Unchecked, PartiallyChecked, Checked and back to Unchecked.
    setCheckState(m_checkState == Unchecked ? PartiallyChecked : m_checkState == PartiallyChecked ? Checked : Unchecked);
}

// Covers the other direction: when the checked flag changes by some way other than
// setCheckState(), the check state follows as Checked or Unchecked.
void ZVireoCheckDelegate::buttonChange(ButtonChange change)
{
    ZVireoItemDelegate::buttonChange(change);
    if (change != ButtonCheckedChange || m_settingState)
        return;
    const int state = isChecked() ? Checked : Unchecked;
    if (m_checkState != state) {
        m_checkState = state;
        zvNotify(this, CheckStateChanged);
    }
}

// Auto-exclusive on top of checkable is what separates a radio row from a plain checkable one; the
// class adds no properties of its own.
ZVireoRadioDelegate::ZVireoRadioDelegate(ZVireoItem *parent) : ZVireoItemDelegate(parent)
{
    setCheckable(true);
    setAutoExclusive(true);
}

ZVireoSwitchDelegate::ZVireoSwitchDelegate(ZVireoItem *parent) : ZVireoItemDelegate(parent)
{
    setCheckable(true);
}

void ZVireoSwitchDelegate::buttonChange(ButtonChange change)
{
    ZVireoItemDelegate::buttonChange(change);
    if (change != ButtonCheckedChange)
        return;
    // Taken before the position changes, so that the visual position is announced only if it
    // really differs afterwards.
    const double old = visualPosition();
    if (zvAssign(this, m_position, isChecked() ? 1.0 : 0.0, PositionChanged) && !zvSame(old, visualPosition()))
        zvNotify(this, VisualPositionChanged);
}

// Mirroring changes where the handle shows without touching the position, so only the visual
// position is announced.
void ZVireoSwitchDelegate::mirrorChange()
{
    ZVireoItemDelegate::mirrorChange();
    zvNotify(this, VisualPositionChanged);
}

// ---------------------------------------------------------------------------
// Swipe

ZVireoSwipe::ZVireoSwipe(ZVireoSwipeDelegate *delegate) : ZObject(delegate), m_delegate(delegate) {}

ZVireoSwipe::~ZVireoSwipe() = default;

// The lower end of the swipe range: -1 if a right or behind component is set, else 0. With only a
// left component the range is 0 to 1, so the row cannot be moved to the left of its resting place.
double ZVireoSwipe::minimum() const
{
    return m_right.data() || m_behind.data() ? -1.0 : 0.0;
}

double ZVireoSwipe::maximum() const
{
    return m_left.data() || m_behind.data() ? 1.0 : 0.0;
}

// The single place where the position changes, whether by drag, animation or document. The value
// is limited to minimum() and maximum(), so with no components at all it stays at 0.
void ZVireoSwipe::setPosition(double p)
{
    // Tested before the clamp because NaN compares false with both limits and would pass through
    // it.
    if (std::isnan(p)) {
        zmlWarning(m_delegate, "swipe.position: not a number");
        return;
    }
    p = std::clamp(p, minimum(), maximum());
    if (!zvAssign(this, m_position, p, PositionChanged))
        return;
    // Side items are made when the row first leaves its resting place, so rows that are never
    // swiped do not pay for them. This precedes placeItems(), which gives new items their size.
    if (m_position != 0)
        createItems();
    // Exact comparison works here because the clamp yields exactly 1 or -1 at the ends. Moving
    // from 0.8 to 1 emits completed; moving back to 0.9 only changes the flag.
    const bool complete = std::abs(m_position) == 1.0;
    if (zvAssign(this, m_complete, complete, CompleteChanged) && complete)
        zvNotify(this, Completed);
    // contentRect() and resizeBackground() both read the position, so the row needs a new layout
    // to move along.
    m_delegate->polish();
    placeItems();
}

void ZVireoSwipe::setEnabled(bool on)
{
    zvAssign(this, m_enabled, on, EnabledChanged);
}

// Only stores the component; the item comes from createItems() once the position is other than 0.
void ZVireoSwipe::setLeft(ZZmlComponent *c)
{
    if (c == m_left.data())
        return;
    m_left = c;
    zvNotify(this, LeftChanged);
}

void ZVireoSwipe::setRight(ZZmlComponent *c)
{
    if (c == m_right.data())
        return;
    m_right = c;
    zvNotify(this, RightChanged);
}

void ZVireoSwipe::setBehind(ZZmlComponent *c)
{
    if (c == m_behind.data())
        return;
    m_behind = c;
    zvNotify(this, BehindChanged);
}

ZVireoTransition *ZVireoSwipe::transition() const
{
    return zobject_cast<ZVireoTransition>(m_transition.data());
}

void ZVireoSwipe::setTransition(ZVireoTransition *t)
{
    if (t == transition())
        return;
    m_transition = t;
    zvNotify(this, TransitionChanged);
}

// Creates a side item as a child of the row. Returns null if the component is missing or not
// ready, or if its root is not a visual item; such an object is deleted here.
ZVireoItem *ZVireoSwipe::createFrom(ZZmlComponent *c)
{
    if (!c || !c->isReady())
        return nullptr;
    ZVariantMap initial;
    // Given as an initial property so that the item's bindings can already use the parent while it
    // is being created.
    initial["parent"] = ZVariant(static_cast<ZObject *>(m_delegate));
    ZObject *o = c->create(m_delegate, initial);
    auto *item = zobject_cast<ZVireoItem>(o);
    if (!item) {
        delete o;
        return nullptr;
    }
    item->setParentItem(m_delegate);
    // Under the row: the background and the content slide over the side items, so an
    // opaque background hides them until the swipe uncovers them.
    if (const auto &kids = m_delegate->childItems(); kids.front() != item)
        item->stackBefore(kids.front());
    return item;
}

// An existing item is not created again. A component that was not ready gets another try at the
// next change to a position other than 0.
void ZVireoSwipe::createItems()
{
    if (m_behind.data() && !m_behindItem.data()) {
        m_behindItem = createFrom(m_behind.data());
        zvNotify(this, BehindItemChanged);
    }
    if (m_left.data() && !m_leftItem.data()) {
        m_leftItem = createFrom(m_left.data());
        zvNotify(this, LeftItemChanged);
    }
    if (m_right.data() && !m_rightItem.data()) {
        m_rightItem = createFrom(m_right.data());
        zvNotify(this, RightItemChanged);
    }
}

// Side items fill the whole row and stay at its origin; it is the background and content that
// slide away. At position 0 both the left and right items are hidden, while the behind item's
// visibility is left alone.
void ZVireoSwipe::placeItems()
{
    const double w = m_delegate->width(), h = m_delegate->height();
    for (ZVireoItem *i : {m_leftItem.data(), m_rightItem.data(), m_behindItem.data()})
        if (i) {
            i->setPosition({0, 0});
            i->setSize(w, h);
        }
    // The side that the swipe uncovers shows; the other hides.
    if (ZVireoItem *l = m_leftItem.data())
        l->setVisible(m_position > 0);
    if (ZVireoItem *r = m_rightItem.data())
        r->setVisible(m_position < 0);
}

void ZVireoSwipe::finished(double target)
{
    if (target != 0)
        zvNotify(this, Opened);
    else
        zvNotify(this, Closed);
}

// Moves to a target through the transition if there is one. Without one, before the row is
// complete, or when already at the target, it sets the position and reports opened or closed at
// once.
void ZVireoSwipe::animateTo(double target)
{
    // A side without a component cannot be reached: with only a left component, a target of -1
    // becomes 0.
    target = std::clamp(target, minimum(), maximum());
    ZVireoTransition *t = transition();
    if (!t || !m_delegate->isComponentComplete() || target == m_position) {
        setPosition(target);
        finished(target);
        return;
    }
    t->stop();
    std::vector<ZVireoAnimationAction> actions(1);
    actions[0].target = this;
    actions[0].property = "position";
    actions[0].from = m_position;
    actions[0].to = target;
    // The callback may run after the swipe object is gone, so it goes through a guarded pointer. A
    // run that ends without being done emits neither opened nor closed.
    ZPointer<ZVireoSwipe> self(this);
    t->start(actions, this, [self, target](bool done) {
        if (ZVireoSwipe *s = self.data(); s && done)
            s->finished(target);
    });
    // Whatever the transition did not cover is set at once.
    for (const ZVireoAnimationAction &a : actions)
        if (!a.claimed)
            setPosition(target);
}

void ZVireoSwipe::open(int side)
{
    if (side != Left && side != Right) {
        zmlWarning(m_delegate, "swipe.open: not a side: " + std::to_string(side));
        return;
    }
    animateTo(side == Left ? 1.0 : -1.0);
}

void ZVireoSwipe::close()
{
    animateTo(0);
}

ZVireoSwipeDelegate::ZVireoSwipeDelegate(ZVireoItem *parent)
    : ZVireoItemDelegate(parent), m_swipe(new ZVireoSwipe(this))
{
}

// Shifts the content by the position as a share of the row's width: at 0.25 in a row 200 wide it
// moves 50 to the right, at -1 a full width to the left.
ZVireoRect ZVireoSwipeDelegate::contentRect() const
{
    ZVireoRect r = ZVireoItemDelegate::contentRect();
    r.x += m_swipe->position() * width();
    return r;
}

void ZVireoSwipeDelegate::backgroundChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoItemDelegate::backgroundChange(newItem, oldItem);
    // A new background goes to the bottom: the side items go back under it.
    for (ZVireoItem *i : {m_swipe->m_behindItem.data(), m_swipe->m_leftItem.data(), m_swipe->m_rightItem.data()})
        if (i && newItem && newItem->parentItem() == this && i->parentItem() == this)
            i->stackBefore(newItem);
}

void ZVireoSwipeDelegate::resizeBackground()
{
    // The base class lays the background out first; its x is then replaced by the shifted one,
    // unless the item owns its x itself.
    ZVireoItemDelegate::resizeBackground();
    // The background moves with the content.
    if (ZVireoItem *b = background(); b && b->parentItem() == this &&
                                      !backgroundPlacement().isOwnedByItem(b, ZVireoPlacement::X))
        backgroundPlacement().placeMember(b, ZVireoPlacement::X, leftInset() + m_swipe->position() * width());
    // The row's size may have changed, so the side items are fitted again even if the position did
    // not move.
    m_swipe->placeItems();
}

// Records where the drag begins. Keeping the position at the press lets a drag on an open row
// continue from there, and stopping the transition lets the pointer catch a row that is still
// moving.
void ZVireoSwipeDelegate::handlePress(const ZVireoPoint &p, bool byPointer)
{
    ZVireoItemDelegate::handlePress(p, byPointer);
    // Key presses and disabled swipes are not tracked, so they behave as on a plain item delegate.
    m_tracking = byPointer && m_swipe->enabled();
    m_swiping = false;
    m_swipeStart = p;
    m_startPosition = m_swipe->position();
    if (ZVireoTransition *t = m_swipe->transition())
        t->stop();
}

// Until the drag passes the threshold, moves go to the base class as ordinary button input. After
// that they only move the row, and a swipe never starts if no side can open.
void ZVireoSwipeDelegate::handleMove(const ZVireoPoint &p)
{
    if (m_tracking && !m_swiping && std::abs(p.x - m_swipeStart.x) > ZVireoWindow::dragThreshold() &&
        (m_swipe->minimum() < 0 || m_swipe->maximum() > 0)) {
        m_swiping = true;
        // The press becomes a swipe: no click follows.
        ZVireoItemDelegate::handleCancel();
    }
    if (m_swiping) {
        // The distance counts from the press: 50 to the right in a row 200 wide adds 0.25 to the
        // starting position. A row without width is skipped, as it would divide by zero.
        const double w = width();
        if (w > 0)
            m_swipe->setPosition(m_startPosition + (p.x - m_swipeStart.x) / w);
        return;
    }
    ZVireoItemDelegate::handleMove(p);
}

void ZVireoSwipeDelegate::handleRelease(const ZVireoPoint &p, bool byPointer)
{
    if (m_swiping) {
        m_swiping = m_tracking = false;
        const double pos = m_swipe->position();
        // The row settles open only beyond half its width: 0.6 goes to 1, while 0.5 and -0.3 go
        // back to 0. The base class is not called because the press was already cancelled when the
        // swipe began.
        m_swipe->animateTo(pos > 0.5 ? 1.0 : pos < -0.5 ? -1.0 : 0.0);
        return;
    }
    m_tracking = false;
    ZVireoItemDelegate::handleRelease(p, byPointer);
}

// A swipe that is interrupted settles by the same rule as a released one, so the row does not stay
// half open.
void ZVireoSwipeDelegate::handleCancel()
{
    if (m_swiping) {
        m_swiping = m_tracking = false;
        const double pos = m_swipe->position();
        m_swipe->animateTo(pos > 0.5 ? 1.0 : pos < -0.5 ? -1.0 : 0.0);
    }
    ZVireoItemDelegate::handleCancel();
}

// ---------------------------------------------------------------------------
// Tree view delegate

ZVireoTreeViewDelegate::ZVireoTreeViewDelegate(ZVireoItem *parent) : ZVireoItemDelegate(parent)
{
    // A cell a view is creating knows its view and row before its bindings run.
    if (const ZVireoCellState *s = zvireoCellStateInCreation()) {
        m_state = *s;
        m_view = s->view;
    }
    // The indicator can be set or replaced after construction, and a new one needs its visibility
    // set from the current state.
    zvConnect(this, IndicatorChanged, this, [this](ZVariant **) { showIndicator(); });
}

void ZVireoTreeViewDelegate::showIndicator()
{
    // The expand arrow belongs to tree nodes that have children only.
    if (ZVireoItem *ind = indicator())
        ind->setVisible(m_state.isTreeNode && m_state.hasChildren);
}

// Null when the cell has no view or the view is not a tree view; callers must check.
ZVireoTreeView *ZVireoTreeViewDelegate::treeView() const
{
    return zobject_cast<ZVireoTreeView>(m_view.data());
}

void ZVireoTreeViewDelegate::setIndentation(double v)
{
    zvAssign(this, m_indentation, v, IndentationChanged);
}

void ZVireoTreeViewDelegate::setLeftMargin(double v)
{
    zvAssign(this, m_leftMargin, v, LeftMarginChanged);
}

void ZVireoTreeViewDelegate::setRightMargin(double v)
{
    zvAssign(this, m_rightMargin, v, RightMarginChanged);
}

// Takes over a new cell state and emits a signal for each part that differs; row and column share
// one.
void ZVireoTreeViewDelegate::applyState(const ZVireoCellState &s)
{
    const ZVireoCellState old = m_state;
    // The whole state is stored before the first signal, so a handler never sees a mix of old and
    // new values.
    m_state = s;
    if (m_view.data() != s.view) {
        m_view = s.view;
        zvNotify(this, TreeViewChanged);
    }
    if (old.row != s.row || old.column != s.column)
        zvNotify(this, CellChanged);
    if (old.depth != s.depth)
        zvNotify(this, DepthChanged);
    if (old.isTreeNode != s.isTreeNode)
        zvNotify(this, IsTreeNodeChanged);
    if (old.hasChildren != s.hasChildren)
        zvNotify(this, HasChildrenChanged);
    if (old.expanded != s.expanded)
        zvNotify(this, ExpandedChanged);
    if (old.selected != s.selected)
        zvNotify(this, SelectedChanged);
    if (old.current != s.current)
        zvNotify(this, CurrentChanged);
    if (old.editing != s.editing)
        zvNotify(this, EditingChanged);
    showIndicator();
}

// Expands or collapses the row after a release on the indicator or a double click anywhere in the
// cell. Only pointer releases on nodes with children count.
void ZVireoTreeViewDelegate::handleRelease(const ZVireoPoint &p, bool byPointer)
{
    // Read before the base class handles the release, because that ends the press.
    const bool wasPressed = isPressed();
    ZVireoItemDelegate::handleRelease(p, byPointer);
    ZVireoTreeView *view = treeView();
    if (!wasPressed || !byPointer || !view || !m_state.isTreeNode || !m_state.hasChildren)
        return;
    const double now = zvireoClockFor(this)->now();
    const bool doubleClick = now - m_lastRelease <= kDoubleClickTime;
    // After a double click the time is set far back, so a third quick release starts a new pair.
    // Releases at 1000, 1300 and 1500 toggle once, at 1300; another at 1800 toggles again.
    m_lastRelease = doubleClick ? -1e9 : now;
    ZVireoItem *ind = indicator();
    // The point is in the cell's coordinates and must be converted to the indicator's before the
    // test. Each release on the indicator toggles, without waiting for a second one.
    const bool onIndicator = ind && ind->isVisible() && ind->contains(ind->mapFromItem(this, p));
    if (onIndicator || doubleClick)
        view->toggleExpanded(m_state.row);
}

// Lets a caller hand over the state without knowing the cell's type; cells that are not tree view
// delegates are left as they are.
void zvireoApplyCellState(ZObject *cell, const ZVireoCellState &state)
{
    if (auto *d = zobject_cast<ZVireoTreeViewDelegate>(cell))
        d->applyState(state);
}
