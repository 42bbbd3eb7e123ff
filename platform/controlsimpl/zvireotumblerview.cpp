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
    zvProperty<&C::model, &C::setModel>("model", C::ModelChanged),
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
    ZObject::disconnect(m_pathConnection);
    ZObject::disconnect(m_delegateHeightConnection);
    for (auto &p : m_items)
        if (ZVireoItem *i = p.data())
            m_adaptor.instanceModel()->release(i);
}

void ZVireoTumblerView::setModel(const ZVariant &m)
{
    if (m.typeId() == model().typeId() && m == model())
        return;
    m_adaptor.setModel(m);
    zvNotify(this, ModelChanged);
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
    return std::clamp(static_cast<int>(std::lround(m_offset)) % n, 0, n - 1);
}

void ZVireoTumblerView::setCurrentIndex(int index)
{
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
    m_wanted = currentIndex();
    return true;
}

double ZVireoTumblerView::normalised(double offset) const
{
    const int n = count();
    if (n == 0)
        return 0;
    if (m_wrap) {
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
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].data() : nullptr;
}

double ZVireoTumblerView::displacement(int index) const
{
    const int n = count();
    if (index < 0 || index >= n)
        return std::nan("");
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
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (item && m_items[i].data() == item)
            return displacement(static_cast<int>(i));
    return std::nan("");
}

void ZVireoTumblerView::componentComplete()
{
    ZVireoItem::componentComplete();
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

void ZVireoTumblerView::clearItems()
{
    auto old = std::move(m_items);
    m_items.clear();
    for (std::size_t i = old.size(); i-- > 0;)
        if (ZVireoItem *item = old[i].data()) {
            if (zobject_cast<ZVireoObjectModel>(m_adaptor.instanceModel()))
                item->setParentItem(nullptr);
            m_adaptor.instanceModel()->release(item);
        }
}

void ZVireoTumblerView::regenerate()
{
    if (!isComponentComplete() || m_regenerating)
        return;
    m_regenerating = true;
    const int oldCount = count(), oldIndex = currentIndex();
    clearItems();
    ZVireoInstanceModel *model = m_adaptor.instanceModel();
    const int n = model->count();
    for (int i = 0; i < n; ++i) {
        ZObject *o = model->object(i, this);
        auto *item = zobject_cast<ZVireoItem>(o);
        if (!item && o)
            zmlWarning(this, "TumblerView: the delegate must be an item");
        if (item)
            item->setParentItem(this);
        m_items.emplace_back(item);
    }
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

void ZVireoTumblerView::layout()
{
    if (m_regenerating)
        return;
    const int n = count();
    const double slots = m_pathItemCount > 0 ? m_pathItemCount : n;
    bool ok = false;
    const double dh = property("delegateHeight").toDouble(&ok);
    for (int i = 0; i < n; ++i) {
        ZVireoItem *item = m_items[static_cast<std::size_t>(i)].data();
        if (!item)
            continue;
        item->setWidth(width());
        if (ok && std::isfinite(dh) && dh > 0)
            item->setHeight(dh);
        const double f = 0.5 + displacement(i) / slots;
        const bool onPath = f >= 0 && f <= 1;
        item->setVisible(onPath);
        if (!onPath)
            continue;
        ZVireoPoint p{width() / 2, f * height()};
        if (ZVireoPath *path = m_path.data())
            p = path->pointAt(f);
        item->setPosition({p.x - item->width() / 2, p.y - item->height() / 2});
    }
}
