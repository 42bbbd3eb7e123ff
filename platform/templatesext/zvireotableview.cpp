#include "zvireotableview.h"

#include <zvireoanimation.h>
#include <zvireotext.h>
#include <zvireowindow.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Meta-objects

namespace {
using TA = ZVireoTableViewAttached;
constexpr ZMetaMethodData kAttachedMethods[] = {zvSignal("viewChanged()"), zvSignal("editDelegateChanged()"),
                                                zvSignal("commit()")};
constexpr ZMetaPropertyData kAttachedProperties[] = {
    zvProperty<&TA::view>("view", TA::ViewChanged, "ZVireoTableView*"),
    zvProperty<&TA::editDelegate, &TA::setEditDelegate>("editDelegate", TA::EditDelegateChanged, "ZZmlComponent*"),
};
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using TV = ZVireoTableView;
constexpr ZMetaMethodData kTableMethods[] = {
    zvSignal("modelChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("rowsChanged()"),
    zvSignal("columnsChanged()"),
    zvSignal("rowSpacingChanged()"),
    zvSignal("columnSpacingChanged()"),
    zvSignal("alternatingRowsChanged()"),
    zvSignal("selectionBehaviorChanged()"),
    zvSignal("currentChanged()"),
    zvSignal("syncViewChanged()"),
    zvSignal("layoutChanged()"),
    zvSignal("editingChanged()"),
    zvSignal("selectionChanged()"),
    zvMethod<&TV::selectRange>("selectRange(int,int,int,int)", "row1,column1,row2,column2"),
    zvMethod<&TV::index>("index(int,int)", "row,column", "ZVariant"),
    zvMethod<&TV::edit>("edit(ZVariant)", "index"),
    zvMethod<&TV::closeEditor>("closeEditor()"),
    zvMethod<&TV::commitEditor>("commitEditor()"),
    zvMethod<&TV::itemAtCellObject>("itemAtCell(int,int)", "column,row", "ZObject*"),
    zvMethod<&TV::columnWidth>("columnWidth(int)", "column", "double"),
    zvMethod<&TV::rowHeight>("rowHeight(int)", "row", "double"),
    zvMethod<&TV::isSelected>("isSelected(int,int)", "row,column", "bool"),
    zvMethod<&TV::setCurrentCell>("setCurrentCell(int,int)", "row,column"),
    zvMethod<&TV::clearSelection>("clearSelection()"),
};
constexpr ZMetaPropertyData kTableProperties[] = {
    zvProperty<&TV::model, &TV::setModel>("model", TV::ModelChanged),
    zvProperty<&TV::delegate, &TV::setDelegate>("delegate", TV::DelegateChanged, "ZZmlComponent*"),
    zvProperty<&TV::rows>("rows", TV::RowsChanged),
    zvProperty<&TV::columns>("columns", TV::ColumnsChanged),
    zvProperty<&TV::rowSpacing, &TV::setRowSpacing>("rowSpacing", TV::RowSpacingChanged),
    zvProperty<&TV::columnSpacing, &TV::setColumnSpacing>("columnSpacing", TV::ColumnSpacingChanged),
    zvProperty<&TV::alternatingRows, &TV::setAlternatingRows>("alternatingRows", TV::AlternatingRowsChanged),
    zvProperty<&TV::selectionBehavior, &TV::setSelectionBehavior>("selectionBehavior", TV::SelectionBehaviorChanged,
                                                                  "SelectionBehavior"),
    zvProperty<&TV::currentRow>("currentRow", TV::CurrentChanged),
    zvProperty<&TV::currentColumn>("currentColumn", TV::CurrentChanged),
    zvProperty<&TV::syncView, &TV::setSyncView>("syncView", TV::SyncViewChanged, "ZVireoTableView*"),
    zvProperty<&TV::editing>("editing", TV::EditingChanged),
};
const char *const kSelectionKeys[] = {"SelectionDisabled", "SelectCells", "SelectRows", "SelectColumns"};
const int kSelectionValues[] = {0, 1, 2, 3};
constexpr ZMetaEnumData kTableEnums[] = {zvEnum("SelectionBehavior", kSelectionKeys, kSelectionValues)};
constexpr ZClassInfoData kTableInfo[] = {{"ZML.Element", "TableView"}};

using TR = ZVireoTreeView;
constexpr ZMetaMethodData kTreeMethods[] = {
    zvSignal("expanded(int)", "row"),
    zvSignal("collapsed(int)", "row"),
    zvMethod<&TR::isExpanded>("isExpanded(int)", "row", "bool"),
    zvMethod<&TR::expand>("expand(int)", "row"),
    zvMethod<&TR::collapse>("collapse(int)", "row"),
    zvMethod<&TR::toggleExpanded>("toggleExpanded(int)", "row"),
    zvMethod<&TR::depth>("depth(int)", "row", "int"),
};
constexpr ZClassInfoData kTreeInfo[] = {{"ZML.Element", "TreeView"}};

using HV = ZVireoHeaderView;
constexpr ZMetaMethodData kHeaderMethods[] = {zvSignal("textRoleChanged()"), zvSignal("headerModelChanged()")};
constexpr ZMetaPropertyData kHeaderProperties[] = {
    zvProperty<&HV::textRole, &HV::setTextRole>("textRole", HV::TextRoleChanged),
    zvProperty<&HV::headerModel, &HV::setHeaderModel>("headerModel", HV::HeaderModelChanged),
};
constexpr ZClassInfoData kHorizontalInfo[] = {{"ZML.Element", "HorizontalHeaderView"}};
constexpr ZClassInfoData kVerticalInfo[] = {{"ZML.Element", "VerticalHeaderView"}};

// The names a view gives its cells and editors.
const char *const kCellNames[] = {"row", "column", "model"};

const ZDynamicMetaObject &cellContextMeta()
{
    static const ZDynamicMetaObject *meta = [] {
        std::vector<ZDynamicMetaObject::Property> props(3);
        props[0].name = "row";
        props[0].typeName = "int";
        props[0].typeId = ZMetaTypeId::Int;
        props[1].name = "column";
        props[1].typeName = "int";
        props[1].typeId = ZMetaTypeId::Int;
        props[2].name = "model";
        props[2].typeName = "var";
        return new ZDynamicMetaObject(&ZObject::staticMetaObject, "ZVireoCellContext", props);
    }();
    return *meta;
}

bool isCellNameWarning(const std::string &m)
{
    for (const char *n : kCellNames)
        if (m.find(std::string("Cannot set non-existent property \"") + n + "\"") != std::string::npos)
            return true;
    return false;
}

// Creates a component instance with `row`, `column` and `model` as initial properties
// (for the ones it declares) and by bare name.
ZObject *createWithCellContext(ZZmlComponent *component, ZObject *owner, int row, int column, const ZVariant &model,
                               ZObject **contextObject, ZVireoItem *visualParent)
{
    if (!component || !component->isReady())
        return nullptr;
    auto *entry = new ZObject;
    entry->setObjectName("zvireo-cell-context");
    cellContextMeta().install(entry);
    ZDynamicMetaObject::writeValue(entry, 0, row);
    ZDynamicMetaObject::writeValue(entry, 1, column);
    ZDynamicMetaObject::writeValue(entry, 2, model);
    auto ctx = std::make_shared<ZZmlContext>(component->creationContext());
    ctx->setContextObject(entry);
    ZVariantMap initial;
    initial["row"] = row;
    initial["column"] = column;
    initial["model"] = model;
    if (visualParent)
        initial["parent"] = ZVariant(static_cast<ZObject *>(visualParent));
    ZZmlMessageHandler previous;
    previous = zmlInstallMessageHandler([&previous](const ZObject *o, const std::string &m) {
        if (isCellNameWarning(m))
            return;
        ZZmlMessageHandler mine = zmlInstallMessageHandler(previous);
        zmlWarning(o, m);
        zmlInstallMessageHandler(mine);
    });
    ZObject *o = component->createWithContext(ctx, owner, initial);
    zmlInstallMessageHandler(previous);
    if (!o) {
        delete entry;
        return nullptr;
    }
    entry->setParent(o);
    if (contextObject)
        *contextObject = entry;
    return o;
}

bool declares(const ZObject *o, const char *name)
{
    return o && o->metaObject()->indexOfProperty(name) >= 0;
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoTableViewAttached, ZObject, kAnonymous, zvNone, kAttachedMethods, kAttachedProperties)
ZVIREO_META_OBJECT(ZVireoTableView, ZVireoFlickable, kTableInfo, kTableEnums, kTableMethods, kTableProperties)
ZVIREO_META_OBJECT(ZVireoTreeView, ZVireoTableView, kTreeInfo, zvNone, kTreeMethods, zvNone)
ZVIREO_META_OBJECT(ZVireoHeaderView, ZVireoTableView, kAnonymous, zvNone, kHeaderMethods, kHeaderProperties)
ZVIREO_META_OBJECT(ZVireoHorizontalHeaderView, ZVireoHeaderView, kHorizontalInfo, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoVerticalHeaderView, ZVireoHeaderView, kVerticalInfo, zvNone, zvNone, zvNone)

// ---------------------------------------------------------------------------
// Attached object

ZVireoTableViewAttached::ZVireoTableViewAttached(ZObject *carrier) : ZObject(carrier) {}

ZObject *ZVireoTableViewAttached::create(ZObject *carrier)
{
    return new ZVireoTableViewAttached(carrier);
}

ZVireoTableViewAttached *ZVireoTableViewAttached::of(ZObject *carrier, bool create)
{
    if (!carrier)
        return nullptr;
    return static_cast<ZVireoTableViewAttached *>(
        ZObject::attachedObject(carrier, &ZVireoTableViewAttached::staticMetaObject, &ZVireoTableViewAttached::create, create));
}

ZVireoTableView *ZVireoTableViewAttached::view() const
{
    return zobject_cast<ZVireoTableView>(m_view.data());
}

void ZVireoTableViewAttached::setView(ZVireoTableView *v)
{
    if (v == view())
        return;
    m_view = v;
    zvNotify(this, ViewChanged);
}

ZZmlComponent *ZVireoTableViewAttached::editDelegate() const
{
    return m_editDelegate.data();
}

void ZVireoTableViewAttached::setEditDelegate(ZZmlComponent *c)
{
    if (c == m_editDelegate.data())
        return;
    m_editDelegate = c;
    zvNotify(this, EditDelegateChanged);
}

// ---------------------------------------------------------------------------
// TableView

ZVireoTableView::ZVireoTableView(ZVireoItem *parent) : ZVireoFlickable(parent)
{
    setFlickableDirection(HorizontalAndVerticalFlick);
    setBoundsBehavior(StopAtBounds);
}

ZVireoTableView::~ZVireoTableView()
{
    for (auto &c : m_modelConnections)
        ZObject::disconnect(c);
    for (auto &c : m_syncConnections)
        ZObject::disconnect(c);
    if (m_disposal) {
        auto run = std::move(m_disposal);
        run->stop();
    }
    if (ZVireoItem *e = m_editor.data())
        delete e;
    disposeClosedEditors();
    clearCells();
}

void ZVireoTableView::disposeClosedEditors()
{
    auto closed = std::move(m_closedEditors);
    m_closedEditors.clear();
    for (auto &p : closed)
        if (ZVireoItem *e = p.data())
            delete e;
}

ZVireoItemModel *ZVireoTableView::itemModel() const
{
    return zobject_cast<ZVireoItemModel>(m_model.toObject());
}

bool ZVireoTableView::setModel(const ZVariant &m)
{
    if (!m.isNullish() && !zobject_cast<ZVireoItemModel>(m.toObject())) {
        zmlWarning(this, std::string(metaObject()->className()) + ": model must be an item model (a TreeModel)");
        return false;
    }
    if (m.toObject() == m_model.toObject() && m.typeId() == m_model.typeId())
        return true;
    for (auto &c : m_modelConnections)
        ZObject::disconnect(c);
    m_modelConnections.clear();
    m_model = m;
    modelWasReset();
    if (ZVireoItemModel *im = itemModel()) {
        m_modelConnections.push_back(zvConnect(im, ZVireoItemModel::ModelReset, this, [this](ZVariant **) {
            modelWasReset();
            rebuild();
        }));
        m_modelConnections.push_back(
            zvConnect(im, ZVireoItemModel::DataChanged, this, [this](ZVariant **a) {
                modelDataChanged(a[1]->toInt(), a[2]->toInt(), static_cast<long long>(a[3]->toDouble()));
            }));
    }
    zvNotify(this, ModelChanged);
    rebuild();
    return true;
}

void ZVireoTableView::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    rebuild();
}

void ZVireoTableView::setRowSpacing(double s)
{
    if (zvAssign(this, m_rowSpacing, s, RowSpacingChanged))
        relayout();
}

void ZVireoTableView::setColumnSpacing(double s)
{
    if (zvAssign(this, m_columnSpacing, s, ColumnSpacingChanged))
        relayout();
}

void ZVireoTableView::setAlternatingRows(bool on)
{
    zvAssign(this, m_alternatingRows, on, AlternatingRowsChanged);
}

bool ZVireoTableView::setSelectionBehavior(SelectionBehavior b)
{
    if (b < SelectionDisabled || b > SelectColumns) {
        zmlWarning(this, "selectionBehavior: not a selection behaviour: " + std::to_string(static_cast<int>(b)));
        return false;
    }
    if (zvAssign(this, m_selectionBehavior, b, SelectionBehaviorChanged))
        clearSelection();
    return true;
}

ZVireoTableView *ZVireoTableView::syncView() const
{
    return zobject_cast<ZVireoTableView>(m_syncView.data());
}

void ZVireoTableView::setSyncView(ZVireoTableView *v)
{
    if (v == syncView())
        return;
    for (ZVireoTableView *s = v; s; s = s->syncView())
        if (s == this) {
            zmlWarning(this, "syncView: a view cannot follow itself");
            return;
        }
    m_syncView = v;
    watchSync();
    zvNotify(this, SyncViewChanged);
    rebuild();
}

void ZVireoTableView::watchSync()
{
    for (auto &c : m_syncConnections)
        ZObject::disconnect(c);
    m_syncConnections.clear();
    ZVireoTableView *s = syncView();
    if (!s)
        return;
    m_syncConnections.push_back(zvConnect(s, LayoutChanged, this, [this](ZVariant **) { rebuild(); }));
    m_syncConnections.push_back(
        zvConnect(s, ZVireoFlickable::ContentXChanged, this, [this](ZVariant **) {
            if (ZVireoTableView *sv = syncView(); sv && syncsColumns())
                setContentX(sv->contentX());
        }));
    m_syncConnections.push_back(
        zvConnect(s, ZVireoFlickable::ContentYChanged, this, [this](ZVariant **) {
            if (ZVireoTableView *sv = syncView(); sv && syncsRows())
                setContentY(sv->contentY());
        }));
}

void ZVireoTableView::collectRows(std::vector<ZVireoModelIndex> &rows) const
{
    ZVireoItemModel *m = itemModel();
    if (!m)
        return;
    const int n = m->rowCount();
    for (int r = 0; r < n; ++r)
        rows.push_back(m->index(r, 0));
}

int ZVireoTableView::columnCountToShow() const
{
    ZVireoItemModel *m = itemModel();
    return m ? m->columnCount() : 0;
}

void ZVireoTableView::fillState(ZVireoCellState &) const {}

ZVireoModelIndex ZVireoTableView::modelIndex(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return {};
    const ZVireoModelIndex &first = m_rowIndex[static_cast<std::size_t>(row)];
    if (!first.model)
        return {};
    ZVireoModelIndex i = first;
    i.column = column;
    return i;
}

ZVariantMap ZVireoTableView::cellModel(int row, int column) const
{
    ZVireoItemModel *m = itemModel();
    const ZVireoModelIndex i = modelIndex(row, column);
    return m && i.isValid() ? m->cellData(i) : ZVariantMap{};
}

int ZVireoTableView::cellPosition(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return -1;
    return row * m_columns + column;
}

ZVireoItem *ZVireoTableView::itemAtCell(int row, int column) const
{
    const int p = cellPosition(row, column);
    if (p < 0 || p >= static_cast<int>(m_cells.size()))
        return nullptr;
    return zobject_cast<ZVireoItem>(m_cells[static_cast<std::size_t>(p)].object.data());
}

double ZVireoTableView::columnWidth(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columnWidths.size()) ? m_columnWidths[static_cast<std::size_t>(column)]
                                                                           : 0;
}

double ZVireoTableView::rowHeight(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowHeights.size()) ? m_rowHeights[static_cast<std::size_t>(row)] : 0;
}

void ZVireoTableView::clearCells()
{
    auto cells = std::move(m_cells);
    m_cells.clear();
    for (Cell &c : cells)
        if (ZObject *o = c.object.data())
            delete o;
}

void ZVireoTableView::createCell(int row, int column)
{
    Cell cell;
    cell.row = row;
    cell.column = column;
    ZObject *context = nullptr;
    ZObject *o = createWithCellContext(m_delegate.data(), this, row, column, cellModel(row, column), &context,
                                        contentItem());
    cell.object = o;
    cell.contextObject = context;
    if (auto *item = zobject_cast<ZVireoItem>(o)) {
        item->setParentItem(contentItem());
        zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, [this](ZVariant **) { relayout(); });
        zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, [this](ZVariant **) { relayout(); });
    }
    if (o)
        ZVireoTableViewAttached::of(o)->setView(this);
    m_cells.push_back(cell);
}

void ZVireoTableView::rebuild()
{
    if (m_building || !isComponentComplete())
        return;
    m_building = true;
    closeEditor();
    clearCells();
    const int oldRows = rows(), oldColumns = m_columns;
    m_rowIndex.clear();
    collectRows(m_rowIndex);
    m_columns = m_rowIndex.empty() ? 0 : std::max(0, columnCountToShow());
    if (m_delegate.data())
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < m_columns; ++c)
                createCell(r, c);
    // Keep the selection and the current cell inside the table.
    if (std::erase_if(m_selected, [this](const auto &p) { return p.first >= rows() || p.second >= m_columns; }))
        zvNotify(this, SelectionChanged);
    if (m_currentRow >= rows() || m_currentColumn >= m_columns) {
        m_currentRow = m_currentColumn = -1;
        zvNotify(this, CurrentChanged);
    }
    m_building = false;
    if (oldRows != rows())
        zvNotify(this, RowsChanged);
    if (oldColumns != m_columns)
        zvNotify(this, ColumnsChanged);
    updateCellStates();
    relayout();
}

void ZVireoTableView::relayout()
{
    if (m_layingOut || m_building)
        return;
    m_layingOut = true;
    const int nr = rows(), nc = m_columns;
    std::vector<double> widths(static_cast<std::size_t>(nc), 0), heights(static_cast<std::size_t>(nr), 0);
    for (const Cell &c : m_cells)
        if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
            double &w = widths[static_cast<std::size_t>(c.column)];
            double &h = heights[static_cast<std::size_t>(c.row)];
            if (std::isfinite(item->implicitWidth()))
                w = std::max(w, item->implicitWidth());
            if (std::isfinite(item->implicitHeight()))
                h = std::max(h, item->implicitHeight());
        }
    if (ZVireoTableView *s = syncView()) {
        if (syncsColumns() && s->columns() == nc)
            for (int c = 0; c < nc; ++c)
                widths[static_cast<std::size_t>(c)] = s->columnWidth(c);
        if (syncsRows() && s->rows() == nr)
            for (int r = 0; r < nr; ++r)
                heights[static_cast<std::size_t>(r)] = s->rowHeight(r);
    }
    std::vector<double> xs(static_cast<std::size_t>(nc), 0), ys(static_cast<std::size_t>(nr), 0);
    double x = 0, y = 0;
    for (int c = 0; c < nc; ++c) {
        xs[static_cast<std::size_t>(c)] = x;
        x += widths[static_cast<std::size_t>(c)] + (c + 1 < nc ? m_columnSpacing : 0);
    }
    for (int r = 0; r < nr; ++r) {
        ys[static_cast<std::size_t>(r)] = y;
        y += heights[static_cast<std::size_t>(r)] + (r + 1 < nr ? m_rowSpacing : 0);
    }
    const bool changed = widths != m_columnWidths || heights != m_rowHeights;
    m_columnWidths = widths;
    m_rowHeights = heights;
    for (const Cell &c : m_cells)
        if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
            item->setPosition({xs[static_cast<std::size_t>(c.column)], ys[static_cast<std::size_t>(c.row)]});
            item->setSize(widths[static_cast<std::size_t>(c.column)], heights[static_cast<std::size_t>(c.row)]);
        }
    setContentWidth(x);
    setContentHeight(y);
    m_layingOut = false;
    if (changed)
        zvNotify(this, LayoutChanged);
}

void ZVireoTableView::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoFlickable::geometryChange(n, o);
}

void ZVireoTableView::componentComplete()
{
    ZVireoFlickable::componentComplete();
    rebuild();
}

void ZVireoTableView::modelDataChanged(int row, int column, long long parentId)
{
    for (Cell &c : m_cells) {
        const ZVireoModelIndex i = modelIndex(c.row, c.column);
        if (i.row != row || i.column != column || i.parentId != parentId)
            continue;
        const ZVariant m = cellModel(c.row, c.column);
        if (ZObject *ctx = c.contextObject.data())
            ZDynamicMetaObject::writeValue(ctx, 2, m);
        if (ZObject *o = c.object.data(); declares(o, "model"))
            o->setProperty("model", m);
    }
}

bool ZVireoTableView::isSelected(int row, int column) const
{
    return m_selected.count({row, column}) > 0;
}

void ZVireoTableView::clearSelection()
{
    if (m_selected.empty())
        return;
    m_selected.clear();
    zvNotify(this, SelectionChanged);
    updateCellStates();
}

void ZVireoTableView::selectRange(int row1, int column1, int row2, int column2)
{
    if (m_selectionBehavior == SelectionDisabled || rows() == 0 || m_columns == 0)
        return;
    const int r1 = std::clamp(std::min(row1, row2), 0, rows() - 1), r2 = std::clamp(std::max(row1, row2), 0, rows() - 1);
    int c1 = std::clamp(std::min(column1, column2), 0, m_columns - 1), c2 = std::clamp(std::max(column1, column2), 0, m_columns - 1);
    if (m_selectionBehavior == SelectRows) {
        c1 = 0;
        c2 = m_columns - 1;
    }
    std::set<std::pair<int, int>> next;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            next.insert({r, c});
    if (m_selectionBehavior == SelectColumns) {
        next.clear();
        for (int r = 0; r < rows(); ++r)
            for (int c = c1; c <= c2; ++c)
                next.insert({r, c});
    }
    if (next == m_selected)
        return;
    m_selected = std::move(next);
    zvNotify(this, SelectionChanged);
    updateCellStates();
}

bool ZVireoTableView::selectionBounds(int *top, int *left, int *bottom, int *right) const
{
    if (m_selected.empty())
        return false;
    int t = rows(), l = m_columns, b = -1, r = -1;
    for (const auto &[row, column] : m_selected) {
        t = std::min(t, row);
        b = std::max(b, row);
        l = std::min(l, column);
        r = std::max(r, column);
    }
    *top = t;
    *left = l;
    *bottom = b;
    *right = r;
    return true;
}

ZVireoRect ZVireoTableView::cellRect(int row, int column) const
{
    ZVireoItem *cell = itemAtCell(row, column);
    if (!cell)
        return {};
    const ZVireoPoint p = cell->mapToItem(this, {0, 0});
    return {p.x, p.y, cell->width(), cell->height()};
}

bool ZVireoTableView::cellAt(const ZVireoPoint &p, int *row, int *column) const
{
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < m_columns; ++c)
            if (cellRect(r, c).contains(p)) {
                *row = r;
                *column = c;
                return true;
            }
    return false;
}

void ZVireoTableView::setCurrentCell(int row, int column)
{
    if (cellPosition(row, column) < 0)
        return;
    const auto before = m_selected;
    m_selected.clear();
    switch (m_selectionBehavior) {
    case SelectionDisabled: break;
    case SelectCells: m_selected.insert({row, column}); break;
    case SelectRows:
        for (int c = 0; c < m_columns; ++c)
            m_selected.insert({row, c});
        break;
    case SelectColumns:
        for (int r = 0; r < rows(); ++r)
            m_selected.insert({r, column});
        break;
    }
    const bool moved = row != m_currentRow || column != m_currentColumn;
    m_currentRow = row;
    m_currentColumn = column;
    if (moved)
        zvNotify(this, CurrentChanged);
    if (before != m_selected)
        zvNotify(this, SelectionChanged);
    updateCellStates();
}

void ZVireoTableView::updateCellStates()
{
    for (const Cell &c : m_cells) {
        ZVireoCellState s;
        s.view = this;
        s.row = c.row;
        s.column = c.column;
        s.selected = isSelected(c.row, c.column);
        s.current = c.row == m_currentRow && c.column == m_currentColumn;
        s.editing = m_editor.data() && c.row == m_editRow && c.column == m_editColumn;
        fillState(s);
        zvireoApplyCellState(c.object.data(), s);
    }
}

bool ZVireoTableView::childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *e)
{
    const bool wasDragging = dragging();
    const bool taken = ZVireoFlickable::childMouseEventFilter(target, type, e);
    if (type == PointerPress) {
        m_pressScene = e->scenePosition;
        m_pressValid = true;
    } else if (type == PointerRelease && m_pressValid && !wasDragging && !dragging()) {
        m_pressValid = false;
        // The cell that holds the target becomes current.
        for (ZVireoItem *i = target; i && i != this; i = i->parentItem())
            for (const Cell &c : m_cells)
                if (c.object.data() == i) {
                    if (m_editor.data() && (c.row != m_editRow || c.column != m_editColumn))
                        commitEditor();
                    setCurrentCell(c.row, c.column);
                    return taken;
                }
    }
    return taken;
}

void ZVireoTableView::edit(const ZVariant &index)
{
    ZVireoModelIndex want = ZVireoModelIndex::fromVariant(index);
    int row = -1, column = -1;
    for (int r = 0; r < rows() && row < 0; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (modelIndex(r, c) == want) {
                row = r;
                column = c;
                break;
            }
    if (row < 0) {
        zmlWarning(this, "edit: the index is not a cell of this view");
        return;
    }
    closeEditor();
    disposeClosedEditors();
    ZVireoItem *cell = itemAtCell(row, column);
    ZVireoTableViewAttached *a = ZVireoTableViewAttached::of(cell, false);
    ZZmlComponent *component = a ? a->editDelegate() : nullptr;
    if (!component) {
        zmlWarning(this, "edit: the cell's delegate has no TableView.editDelegate");
        return;
    }
    ZObject *o = createWithCellContext(component, cell, row, column, cellModel(row, column), nullptr, cell);
    auto *editor = zobject_cast<ZVireoItem>(o);
    if (!editor) {
        delete o;
        return;
    }
    m_editor = editor;
    m_editRow = row;
    m_editColumn = column;
    ZVireoTableViewAttached::of(editor)->setView(this);
    editor->setParentItem(cell);
    // A text input of the editor that accepts its text commits the edit.
    std::vector<ZVireoItem *> pending{editor};
    while (!pending.empty()) {
        ZVireoItem *i = pending.back();
        pending.pop_back();
        if (auto *input = zobject_cast<ZVireoTextInput>(i))
            zvConnect(input, ZVireoTextInput::Accepted, editor, [this](ZVariant **) { commitEditor(); });
        for (ZVireoItem *c : i->childItems())
            pending.push_back(c);
    }
    editor->forceActiveFocus(ZVireo::OtherFocusReason);
    zvNotify(this, EditingChanged);
    updateCellStates();
}

void ZVireoTableView::commitEditor()
{
    ZPointer<ZVireoItem> editor = m_editor;
    if (!editor.data())
        return;
    if (ZVireoTableViewAttached *a = ZVireoTableViewAttached::of(editor.data(), false))
        a->commit();
    closeEditor();
}

void ZVireoTableView::closeEditor()
{
    ZVireoItem *editor = m_editor.data();
    if (!editor)
        return;
    m_editor.clear();
    m_editRow = m_editColumn = -1;
    const bool hadFocus = editor->hasActiveFocus();
    // Hidden now, destroyed on the next tick of the clock (or at the next edit).
    editor->setVisible(false);
    m_closedEditors.emplace_back(editor);
    if (!m_disposal || !m_disposal->isRunning())
        m_disposal = ZVireoAnimationRun::start(
            this,
            [this](double t) {
                if (t <= 0)
                    return -1.0;
                disposeClosedEditors();
                return t;
            },
            [](bool) {});
    if (hadFocus || editor->hasActiveFocus())
        forceActiveFocus(ZVireo::OtherFocusReason);
    zvNotify(this, EditingChanged);
    updateCellStates();
}

void ZVireoTableView::keyPressEvent(ZVireoKeyEvent *e)
{
    if (m_editor.data()) {
        if (e->key == ZVireo::Key_Escape) {
            closeEditor();
            return;
        }
        if (e->key == ZVireo::Key_Return || e->key == ZVireo::Key_Enter) {
            commitEditor();
            return;
        }
    }
    e->accepted = false;
}

// ---------------------------------------------------------------------------
// TreeView

ZVireoTreeView::ZVireoTreeView(ZVireoItem *parent) : ZVireoTableView(parent) {}

void ZVireoTreeView::collect(std::vector<ZVireoModelIndex> &out, const ZVireoModelIndex &parent, int depth) const
{
    ZVireoItemModel *m = itemModel();
    const int n = m->rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const ZVireoModelIndex i = m->index(r, 0, parent);
        if (!i.isValid())
            continue;
        out.push_back(i);
        m_depths.push_back(depth);
        if (m_expanded.count({i.parentId, i.row}) && m->hasChildren(i))
            collect(out, i, depth + 1);
    }
}

void ZVireoTreeView::collectRows(std::vector<ZVireoModelIndex> &rows) const
{
    m_depths.clear();
    if (itemModel())
        collect(rows, {}, 0);
}

int ZVireoTreeView::depth(int row) const
{
    return row >= 0 && row < static_cast<int>(m_depths.size()) ? m_depths[static_cast<std::size_t>(row)] : -1;
}

bool ZVireoTreeView::isExpanded(int row) const
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    return i.isValid() && m_expanded.count({i.parentId, i.row}) > 0;
}

void ZVireoTreeView::expand(int row)
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    if (!i.isValid() || !itemModel()->hasChildren(i) || !m_expanded.insert({i.parentId, i.row}).second)
        return;
    rebuild();
    zvEmit(this, Expanded, row);
}

void ZVireoTreeView::collapse(int row)
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    if (!i.isValid() || !m_expanded.erase({i.parentId, i.row}))
        return;
    rebuild();
    zvEmit(this, Collapsed, row);
}

void ZVireoTreeView::toggleExpanded(int row)
{
    if (isExpanded(row))
        collapse(row);
    else
        expand(row);
}

void ZVireoTreeView::fillState(ZVireoCellState &s) const
{
    s.depth = depth(s.row);
    s.isTreeNode = s.column == 0;
    const ZVireoModelIndex i = modelIndex(s.row, 0);
    s.hasChildren = i.isValid() && itemModel()->hasChildren(i);
    s.expanded = isExpanded(s.row);
}

// ---------------------------------------------------------------------------
// Header views

ZVireoHeaderView::ZVireoHeaderView(Orientation orientation, ZVireoItem *parent)
    : ZVireoTableView(parent), m_orientation(orientation)
{
    setFlickableDirection(orientation == Horizontal ? HorizontalFlick : VerticalFlick);
}

void ZVireoHeaderView::setTextRole(const std::string &r)
{
    if (zvAssign(this, m_textRole, r, TextRoleChanged))
        rebuild();
}

void ZVireoHeaderView::setHeaderModel(const ZVariant &m)
{
    m_headerModel = m;
    zvNotify(this, HeaderModelChanged);
    rebuild();
}

int ZVireoHeaderView::sections() const
{
    if (m_headerModel.holds<std::shared_ptr<ZVariantList>>())
        return static_cast<int>(m_headerModel.toList().size());
    if (m_headerModel.isNumber())
        return std::max(0, m_headerModel.toInt());
    if (ZVireoTableView *s = syncView())
        return m_orientation == Horizontal ? s->columns() : s->rows();
    return 0;
}

void ZVireoHeaderView::collectRows(std::vector<ZVireoModelIndex> &rows) const
{
    const int n = m_orientation == Horizontal ? (sections() > 0 ? 1 : 0) : sections();
    for (int r = 0; r < n; ++r)
        rows.push_back(ZVireoModelIndex{r, 0, 0, nullptr});
}

int ZVireoHeaderView::columnCountToShow() const
{
    return m_orientation == Horizontal ? sections() : 1;
}

ZVariantMap ZVireoHeaderView::cellModel(int row, int column) const
{
    const int section = m_orientation == Horizontal ? column : row;
    ZVariant entry;
    if (m_headerModel.holds<std::shared_ptr<ZVariantList>>()) {
        const ZVariantList l = m_headerModel.toList();
        if (section < static_cast<int>(l.size()))
            entry = l[static_cast<std::size_t>(section)];
    } else {
        entry = section + 1;
    }
    ZVariantMap m;
    if (entry.holds<std::shared_ptr<ZVariantMap>>())
        m = entry.toMap();
    else
        m["display"] = entry.toString();
    m["modelData"] = entry;
    if (!m_textRole.empty() && !m.count(m_textRole))
        m[m_textRole] = ZVariant();
    return m;
}
