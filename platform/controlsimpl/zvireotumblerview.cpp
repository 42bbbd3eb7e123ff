/*
 * Shows a model's entries as delegate items placed along a path around a fractional offset, making
 * and dropping them as the offset moves. Adaptor and delegate changes go through regenerate(),
 * which drops the items, rereads the count and takes the offset from m_wanted. Moves go through
 * applyOffset(), which brings the offset into range, signals and calls layout(). layoutOnce() then
 * works out which indexes lie on the path, releases and makes items to match, and sizes and places
 * them. Nothing is made before componentComplete(), and m_regenerating and m_layingOut keep
 * bindings that run along the way from re-entering these steps.
 */
#include "zvireotumblerview.h"

#include <zglobal.h>

#include <algorithm>
#include <cmath>

namespace {
using C = ZVireoTumblerView;
constexpr ZMetaMethodData kMethods[] = {
    zvSignal("modelChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("pathChanged()"),
    zvSignal("countChanged()"),
    zvSignal("currentIndexChanged()"),
    zvSignal("offsetChanged()"),
    zvSignal("wrapChanged()"),
    zvSignal("pathItemCountChanged()"),
    zvSignal("displacementsChanged()"),
    zvMethod<&C::itemAt>("itemAt(int)", "index", "ZObject*"),
    zvMethod<&C::displacementOf>("displacementOf(ZObject*)", "item", "double"),
};
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&C::model, &C::setModel, &C::resetModel>("model", C::ModelChanged),
    zvProperty<&C::delegate, &C::setDelegate>("delegate", C::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&C::path, &C::setPath>("path", C::PathChanged, "ZVireoPath*"),
    zvProperty<&C::count>("count", C::CountChanged),
    zvProperty<&C::currentIndex, &C::setCurrentIndex>("currentIndex", C::CurrentIndexChanged),
    zvProperty<&C::offset, &C::setOffset>("offset", C::OffsetChanged),
    zvProperty<&C::wrap, &C::setWrap>("wrap", C::WrapChanged),
    zvProperty<&C::pathItemCount, &C::setPathItemCount>("pathItemCount", C::PathItemCountChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "TumblerView"}};
}  // namespace

ZVIREO_META_OBJECT(ZVireoTumblerView, ZVireoItem, kInfo, zvNone, kMethods, kProperties)

ZVireoTumblerView::ZVireoTumblerView(ZVireoItem *parent) : ZVireoItem(parent), m_adaptor(this)
{
    m_adaptor.onChanged([this] { regenerate(); });
}

ZVireoTumblerView::~ZVireoTumblerView()
{
    // The connected lambdas capture this, so they are cut before the items go; no late signal may
    // call layout() on a view being destroyed.
    ZObject::disconnect(m_pathConnection);
    ZObject::disconnect(m_delegateHeightConnection);
    for (auto &e : m_items)
        if (ZVireoItem *i = e.item.data())
            releaseItem(i);
}

void ZVireoTumblerView::setModel(const ZVariant &m)
{
    if (m.typeId() == model().typeId() && m == model())
        return;
    m_adaptor.setModel(m);
    zvNotify(this, ModelChanged);
}

void ZVireoTumblerView::resetModel()
{
    setModel(ZVariant());
}

void ZVireoTumblerView::setDelegate(ZZmlComponent *c)
{
    if (c == delegate())
        return;
    m_adaptor.setDelegate(c);
    zvNotify(this, DelegateChanged);
    regenerate();
}

void ZVireoTumblerView::setPath(ZVireoPath *p)
{
    if (p == m_path.data())
        return;
    ZObject::disconnect(m_pathConnection);
    m_path = p;
    if (p)
        m_pathConnection = zvConnect(p, ZVireoPath::Changed, this, [this](ZVariant **) { layout(); });
    zvNotify(this, PathChanged);
    layout();
}

int ZVireoTumblerView::currentIndex() const
{
    const int n = count();
    if (n == 0)
        return -1;
    // With wrap on, an offset just below the count rounds up to it, and the remainder brings it
    // back to the first entry: of 5 entries, offset 4.6 rounds to 5 and gives index 0.
    return std::clamp(static_cast<int>(std::lround(m_offset)) % n, 0, n - 1);
}

void ZVireoTumblerView::setCurrentIndex(int index)
{
    // The index is kept as asked, before clamping, since regenerate() reads it again. Index 7 with
    // 5 entries moves to entry 4, but a rebuild with 10 entries then lands on 7.
    m_wanted = index;
    if (count() == 0)
        return;
    applyOffset(std::clamp(index, 0, count() - 1));
}

bool ZVireoTumblerView::setOffset(double offset)
{
    if (!std::isfinite(offset)) {
        zmlWarning(this, "TumblerView: offset must be a finite number; left unchanged");
        return false;
    }
    applyOffset(offset);
    // A rebuild returns to the entry nearest the middle and loses the fraction: offset 2.4 leaves
    // 2 here.
    m_wanted = currentIndex();
    return true;
}

double ZVireoTumblerView::normalised(double offset) const
{
    const int n = count();
    if (n == 0)
        return 0;
    if (m_wrap) {
        // fmod keeps the sign of the offset, hence the added count for negative ones. Of 5
        // entries, 6.5 becomes 1.5 and -0.5 becomes 4.5.
        double o = std::fmod(offset, static_cast<double>(n));
        if (o < 0)
            o += n;
        // fmod of a value a hair below a multiple of n can round up to n itself.
        return o >= n ? 0 : o;
    }
    return std::clamp(offset, 0.0, static_cast<double>(n - 1));
}

void ZVireoTumblerView::applyOffset(double offset)
{
    // The old index is read before m_offset changes, as currentIndex() is derived from it.
    // DisplacementsChanged comes last, after layout() has been asked to bring the delegates up to
    // date.
    const int oldIndex = currentIndex();
    const double o = normalised(offset);
    const bool moved = !zvSame(o, m_offset);
    m_offset = o;
    if (moved)
        zvNotify(this, OffsetChanged);
    if (currentIndex() != oldIndex)
        zvNotify(this, CurrentIndexChanged);
    if (moved) {
        layout();
        zvNotify(this, DisplacementsChanged);
    }
}

void ZVireoTumblerView::setWrap(bool on)
{
    if (!zvAssign(this, m_wrap, on, WrapChanged))
        return;
    // The offset may be out of range under the new rule: of 5 entries, 4.5 is valid while wrapping
    // but becomes 4 without it. The layout below is needed even if the offset stays, because
    // displacements change: at offset 0, entry 4 lies at -1 with wrap and at 4 without.
    applyOffset(m_offset);
    layout();
    zvNotify(this, DisplacementsChanged);
}

void ZVireoTumblerView::setPathItemCount(int n)
{
    if (zvAssign(this, m_pathItemCount, n, PathItemCountChanged))
        layout();
}

ZObject *ZVireoTumblerView::itemAt(int index) const
{
    for (const Entry &e : m_items)
        if (e.index == index)
            return e.item.data();
    return nullptr;
}

double ZVireoTumblerView::displacement(int index) const
{
    const int n = count();
    if (index < 0 || index >= n)
        return std::nan("");
    // Of 5 entries at offset 4.5, entry 0 starts at -4.5 and wraps to 0.5, just after the middle.
    // An entry exactly half way round takes the positive side: of 4 entries at offset 3, entry 1
    // goes from -2 to 2.
    double d = index - m_offset;
    if (m_wrap) {
        d = std::fmod(d, static_cast<double>(n));
        if (d > n / 2.0)
            d -= n;
        else if (d <= -n / 2.0)
            d += n;
    }
    return d;
}

double ZVireoTumblerView::displacementOf(ZObject *item) const
{
    // The null test keeps an entry whose item is gone from matching a null argument.
    for (const Entry &e : m_items)
        if (item && e.item.data() == item)
            return displacement(e.index);
    return std::nan("");
}

void ZVireoTumblerView::componentComplete()
{
    ZVireoItem::componentComplete();
    // delegateHeight is not a property of this class but one a document may declare on the view,
    // so it is looked up by name and its notify signal is connected by index.
    const int dh = metaObject()->indexOfProperty("delegateHeight");
    if (dh >= 0) {
        const int signal = metaObject()->property(dh).notifySignalIndex();
        if (signal >= 0)
            m_delegateHeightConnection = ZObject::connect(this, signal, this, [this](ZVariant **) { layout(); });
    }
    regenerate();
}

void ZVireoTumblerView::geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry)
{
    ZVireoItem::geometryChange(newGeometry, oldGeometry);
    layout();
}

ZVireoItem *ZVireoTumblerView::makeItem(int index)
{
    ZVireoInstanceModel *model = m_adaptor.instanceModel();
    ZObject *o = nullptr;
    // Entries of a delegate model are made here and owned by the view, so that making
    // and dropping one costs the same whatever the size of the model.
    if (auto *dm = zobject_cast<ZVireoDelegateModel>(model))
        o = ZVireoDelegateModel::createDelegate(dm->delegate(), this, index, dm->modelObject(index),
                                                dm->modelData(index), this);
    else
        o = model->object(index, this);
    auto *item = zobject_cast<ZVireoItem>(o);
    if (!item && o) {
        zmlWarning(this, "TumblerView: the delegate must be an item");
        if (zobject_cast<ZVireoDelegateModel>(model))
            delete o;
        else
            model->release(o);
        return nullptr;
    }
    if (item)
        item->setParentItem(this);
    return item;
}

void ZVireoTumblerView::releaseItem(ZVireoItem *item)
{
    ZVireoInstanceModel *model = m_adaptor.instanceModel();
    if (zobject_cast<ZVireoDelegateModel>(model)) {
        delete item;
        return;
    }
    // The items of an object model are the model's: they only leave the view.
    item->setParentItem(nullptr);
    model->release(item);
}

void ZVireoTumblerView::clearItems()
{
    // The list is emptied before the first release, so that code run by an item's destruction
    // finds no half-cleared m_items.
    auto old = std::move(m_items);
    m_items.clear();
    for (std::size_t i = old.size(); i-- > 0;)
        if (ZVireoItem *item = old[i].item.data())
            releaseItem(item);
}

void ZVireoTumblerView::regenerate()
{
    if (!isComponentComplete() || m_regenerating)
        return;
    // While this is set, count, offset and items do not match one another, so nested calls of
    // regenerate() and layout() return at once. It is cleared before layout() below, which would
    // otherwise do nothing. m_count has to be stored before normalised(), which reads it through
    // count().
    m_regenerating = true;
    const int oldCount = count(), oldIndex = currentIndex();
    clearItems();
    m_count = m_adaptor.instanceModel()->count();
    const int n = m_count;
    m_offset = n == 0 ? 0 : normalised(std::clamp(m_wanted, 0, n - 1));
    m_regenerating = false;
    layout();
    if (count() != oldCount)
        zvNotify(this, CountChanged);
    zvNotify(this, OffsetChanged);
    if (currentIndex() != oldIndex)
        zvNotify(this, CurrentIndexChanged);
    zvNotify(this, DisplacementsChanged);
}

// Making a delegate runs its bindings, which may move the view again: the layout then
// runs once more after the current one (a bounded number of times).
void ZVireoTumblerView::layout()
{
    if (m_regenerating || !isComponentComplete())
        return;
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    m_layingOut = true;
    for (int round = 0; round < 8; ++round) {
        // Cleared before each round, so a request made during layoutOnce() is seen after it. The
        // limit of eight ends a cycle of bindings that never settles.
        m_layoutAgain = false;
        layoutOnce();
        if (!m_layoutAgain)
            break;
    }
    m_layingOut = false;
}

void ZVireoTumblerView::layoutOnce()
{
    const int n = count();
    const double slots = m_pathItemCount > 0 ? m_pathItemCount : n;
    // The entries whose place on the path lies within it: displacements within half
    // the slots either way.
    std::vector<int> wanted;
    if (n > 0 && slots > 0) {
        // With 10 entries, 5 slots and offset 0 this gives -2 to 2, which wrap turns into 8, 9, 0,
        // 1, 2. A window as wide as the count takes the other branch, which lists each index once
        // and so avoids duplicates.
        const double lo = std::ceil(m_offset - slots / 2), hi = std::floor(m_offset + slots / 2);
        if (hi - lo + 1 >= n) {
            for (int i = 0; i < n; ++i)
                wanted.push_back(i);
        } else if (m_wrap) {
            for (double k = lo; k <= hi; ++k)
                wanted.push_back(static_cast<int>(std::fmod(std::fmod(k, n) + n, n)));
        } else {
            for (double k = std::max(lo, 0.0); k <= std::min(hi, n - 1.0); ++k)
                wanted.push_back(static_cast<int>(k));
        }
        // This is the fraction used for placing below, so no item is put outside the path. It
        // matters when all indexes were listed: without wrap, 5 entries in 5 slots at offset 0
        // lose entry 3, at 0.5 + 3/5 = 1.1.
        std::erase_if(wanted, [&](int i) {
            const double f = 0.5 + displacement(i) / slots;
            return !(f >= 0 && f <= 1);
        });
    }
    // Drop the delegates of entries that left the path, then make the missing ones.
    std::vector<Entry> kept;
    std::vector<ZVireoItem *> leaving;
    for (Entry &e : m_items) {
        ZVireoItem *item = e.item.data();
        if (!item)
            continue;
        if (std::find(wanted.begin(), wanted.end(), e.index) != wanted.end())
            kept.push_back(std::move(e));
        else
            leaving.push_back(item);
    }
    // The new list is in place before the leaving items are released, so lookups made meanwhile do
    // not find them. Entries whose item had died were skipped above and are made afresh if still
    // wanted.
    m_items = std::move(kept);
    for (ZVireoItem *item : leaving)
        releaseItem(item);
    for (int i : wanted)
        if (std::none_of(m_items.begin(), m_items.end(), [i](const Entry &e) { return e.index == i; }))
            if (ZVireoItem *item = makeItem(i))
                m_items.push_back({i, ZPointer<ZVireoItem>(item)});

    bool ok = false;
    const double dh = property("delegateHeight").toDouble(&ok);
    // A copy, since resizing an item can run bindings that change m_items; an item destroyed
    // meanwhile then reads as null and is skipped.
    const auto items = m_items;
    for (const Entry &e : items) {
        ZVireoItem *item = e.item.data();
        if (!item)
            continue;
        item->setWidth(width());
        if (ok && std::isfinite(dh) && dh > 0)
            item->setHeight(dh);
        // In a view 200 high with 5 slots and no path, displacement 1 gives 0.7 and a centre at y
        // 140; an item 40 high gets its top at 120.
        const double f = 0.5 + displacement(e.index) / slots;
        ZVireoPoint p{width() / 2, f * height()};
        if (ZVireoPath *path = m_path.data())
            p = path->pointAt(f);
        item->setPosition({p.x - item->width() / 2, p.y - item->height() / 2});
    }
}
