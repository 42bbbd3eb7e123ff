/*
 * Lays out a row of children and keeps a set of delegate items in step with a model. The row
 * reacts to children being added, removed, resized or hidden by running one full layout pass,
 * whose result becomes its implicit size. The repeater rebuilds all its items whenever the model
 * or delegate changes: it releases the old ones, asks the instance model for new ones, stacks them
 * behind itself in the parent and then emits its signals. Nothing is created before the component
 * is complete. Both classes use a flag to keep their own changes from re-entering this work.
 */
#include "zvireopositioners.h"

#include <zglobal.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// Row

namespace {
using RW = ZVireoRow;
constexpr ZMetaMethodData kRowMethods[] = {zvSignal("spacingChanged()")};
constexpr ZMetaPropertyData kRowProperties[] = {
    zvProperty<&RW::spacing, &RW::setSpacing>("spacing", RW::SpacingChanged),
};
constexpr ZClassInfoData kRowInfo[] = {{"ZML.Element", "Row"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoRow, ZVireoItem, kRowInfo, zvNone, kRowMethods, kRowProperties)

ZVireoRow::ZVireoRow(ZVireoItem *parent) : ZVireoItem(parent) {}

// The connected lambdas call layout() on this row, so they are cut before its members go away.
ZVireoRow::~ZVireoRow()
{
    for (auto &[item, conns] : m_watched)
        for (auto &c : conns)
            ZObject::disconnect(c);
}

void ZVireoRow::setSpacing(double s)
{
    if (zvAssign(this, m_spacing, s, SpacingChanged))
        layout();
}

// Connects only what layout() reads. The child's x and y are left out because layout() writes them
// itself. The connections are kept per child so that removal can cut exactly those.
void ZVireoRow::watch(ZVireoItem *child)
{
    auto relayout = [this](ZVariant **) { layout(); };
    auto &conns = m_watched[child];
    for (ZVireoItem::Signal s : {ZVireoItem::WidthChanged, ZVireoItem::HeightChanged, ZVireoItem::VisibleChanged})
        conns.push_back(zvConnect(child, s, this, relayout));
}

void ZVireoRow::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    if (change == ItemChildAddedChange) {
        watch(item);
        layout();
    } else if (change == ItemChildRemovedChange) {
        auto it = m_watched.find(item);
        if (it != m_watched.end()) {
            for (auto &c : it->second)
                ZObject::disconnect(c);
            m_watched.erase(it);
        }
        layout();
    }
}

// Places the children from left to right. With spacing 10 and widths 40, 0 and 30, the first lands
// at 0, the second is skipped and the third lands at 50, giving an implicit width of 80. The
// implicit height is that of the tallest placed child.
void ZVireoRow::layout()
{
    // Moving children or changing the implicit size can trigger bindings that resize a child and
    // lead back here; such a nested call returns at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Children that are hidden or have no extent take no place (a Repeater among them).
    double x = 0, h = 0;
    bool first = true;
    for (ZVireoItem *c : childItems()) {
        if (!c->explicitVisible() || c->width() == 0 || c->height() == 0)
            continue;
        // Spacing goes in front of every placed child but the first, so skipped children leave no
        // gap and none trails at the end.
        if (!first)
            x += m_spacing;
        first = false;
        c->setX(x);
        c->setY(0);
        x += c->width();
        h = std::max(h, c->height());
    }
    setImplicitSize(x, h);
    m_layingOut = false;
}

// ---------------------------------------------------------------------------
// Repeater

namespace {
using RP = ZVireoRepeater;
// The signals stand in the order of ZVireoRepeater::Signal, whose values serve as their indexes;
// methods follow after them.
constexpr ZMetaMethodData kRepeaterMethods[] = {
    zvSignal("modelChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("countChanged()"),
    zvSignal("itemAdded(int,ZObject*)", "index,item"),
    zvSignal("itemRemoved(int,ZObject*)", "index,item"),
    zvMethod<&RP::itemAtObject>("itemAt(int)", "index", "ZObject*"),
};
constexpr ZMetaPropertyData kRepeaterProperties[] = {
    zvProperty<&RP::model, &RP::setModel>("model", RP::ModelChanged),
    zvProperty<&RP::delegate, &RP::setDelegate>("delegate", RP::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&RP::count>("count", RP::CountChanged),
};
// As the default property, a component written inside a Repeater becomes its delegate without
// being named.
constexpr ZClassInfoData kRepeaterInfo[] = {{"ZML.Element", "Repeater"}, {"DefaultProperty", "delegate"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoRepeater, ZVireoItem, kRepeaterInfo, zvNone, kRepeaterMethods, kRepeaterProperties)

ZVireoRepeater::ZVireoRepeater(ZVireoItem *parent) : ZVireoItem(parent), m_adaptor(this)
{
    m_adaptor.onChanged([this] { regenerate(); });
}

// Hands the items back to the model without emitting itemRemoved. Items already destroyed
// elsewhere read as null and are skipped.
ZVireoRepeater::~ZVireoRepeater()
{
    for (auto &p : m_items)
        if (ZVireoItem *i = p.data())
            m_adaptor.instanceModel()->release(i);
}

void ZVireoRepeater::setModel(const ZVariant &m)
{
    // The type is compared as well, so a value of another type that happens to compare equal still
    // counts as a new model.
    if (m.typeId() == model().typeId() && m == model())
        return;
    m_adaptor.setModel(m);
    zvNotify(this, ModelChanged);
}

void ZVireoRepeater::setDelegate(ZZmlComponent *c)
{
    if (c == delegate())
        return;
    m_adaptor.setDelegate(c);
    zvNotify(this, DelegateChanged);
    regenerate();
}

// Null can also come back for a valid index: the entry's delegate was no item, or the item has
// been destroyed since.
ZVireoItem *ZVireoRepeater::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].data() : nullptr;
}

// regenerate() does nothing until this point, so model and delegate can be assigned in any order
// without building items for a half-configured repeater.
void ZVireoRepeater::componentComplete()
{
    ZVireoItem::componentComplete();
    regenerate();
}

void ZVireoRepeater::clearItems()
{
    // The list is emptied first, so handlers of itemRemoved already see count() as 0 and cannot
    // disturb the loop.
    auto old = std::move(m_items);
    m_items.clear();
    // Goes from the last entry to the first: three items are reported as removed at 2, 1, 0.
    for (std::size_t i = old.size(); i-- > 0;) {
        ZVireoItem *item = old[i].data();
        if (!item)
            continue;
        if (item->isBeingDestroyed())
            continue;
        // Emitted before the release, while the item is still there for handlers to use.
        zvEmit(this, ItemRemoved, static_cast<int>(i), static_cast<ZObject *>(item));
        // Items of an object model exist independently of this repeater, so they are taken out of
        // the parent item here; with other models that is left to release().
        if (zobject_cast<ZVireoObjectModel>(m_adaptor.instanceModel()))
            item->setParentItem(nullptr);
        m_adaptor.instanceModel()->release(item);
    }
}

// Replaces every item instead of working out what differs. The flag stops calls made while items
// are created or handlers run, so m_items is not rebuilt under the loops below.
void ZVireoRepeater::regenerate()
{
    if (!isComponentComplete() || m_regenerating)
        return;
    m_regenerating = true;
    const int oldCount = count();
    clearItems();
    ZVireoInstanceModel *model = m_adaptor.instanceModel();
    const int n = model->count();
    for (int i = 0; i < n; ++i) {
        ZObject *o = model->object(i, parentItem());
        auto *item = zobject_cast<ZVireoItem>(o);
        if (!item) {
            if (o)
                zmlWarning(this, "Repeater: the delegate must be an item");
            // An empty slot keeps positions in m_items equal to model indexes. If entry 1 of 3
            // fails, count() is still 3 and itemAt(1) is null.
            m_items.emplace_back(nullptr);
            continue;
        }
        m_items.emplace_back(item);
    }
    // All items are in place before the first itemAdded, so its handlers see the full count and
    // the final order.
    place();
    for (int i = 0; i < n; ++i)
        if (ZVireoItem *item = m_items[static_cast<std::size_t>(i)].data())
            zvEmit(this, ItemAdded, i, static_cast<ZObject *>(item));
    // Going from 3 entries to 3 others emits no countChanged, although every item was replaced.
    if (count() != oldCount)
        zvNotify(this, CountChanged);
    m_regenerating = false;
}

// Chains the items behind the repeater, each after the one before. With children [repeater, A, X,
// B] and items A and B, A is found in place at 1; B is not at 2, so it is stacked after A, giving
// [repeater, A, B, X]. Tracking the position spares a search per item when the order is already
// right.
void ZVireoRepeater::place()
{
    ZVireoItem *parent = parentItem();
    const ZVireoItem *after = this;
    // Where `after` stands among the parent's children: an item found right after
    // it is in place already and is not searched for.
    std::size_t at = 0;
    bool known = false;
    for (auto &p : m_items) {
        ZVireoItem *item = p.data();
        if (!item)
            continue;
        item->setParentItem(parent);
        if (parent) {
            const auto &kids = parent->childItems();
            if (!known) {
                at = static_cast<std::size_t>(std::find(kids.begin(), kids.end(), after) - kids.begin());
                known = at < kids.size();
            }
            if (known && at + 1 < kids.size() && kids[at + 1] == item) {
                ++at;
            } else {
                item->stackAfter(after);
                // Moved from behind `after`, it now stands right after it.
                const auto &now = parent->childItems();
                // An item that stood in front of `after` shifts the others down by one when it
                // moves, so this test fails and the next round searches again.
                if (known && at + 1 < now.size() && now[at + 1] == item)
                    ++at;
                else
                    known = false;
            }
            after = item;
        }
    }
}

void ZVireoRepeater::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    // The items are siblings of the repeater, not its children, so they have to be moved to the
    // new parent explicitly.
    if (change == ItemParentHasChanged)
        place();
}
