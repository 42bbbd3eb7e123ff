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
    zvMethod<&TV::forceLayout>("forceLayout()"),
    zvMethod<&TV::positionViewAtRow>("positionViewAtRow(int)", "row"),
    zvMethod<&TV::columnX>("columnX(int)", "column", "double"),
    zvMethod<&TV::rowY>("rowY(int)", "row", "double"),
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

const ZVireoCellState *g_stateInCreation = nullptr;

// Creates a component instance with `row`, `column` and `model` as initial properties
// (for the ones it declares) and by bare name.
ZObject *createWithCellContext(ZZmlComponent *component, ZObject *owner, int row, int column, const ZVariant &model,
                               ZObject **contextObject, ZVireoItem *visualParent,
                               const ZVireoCellState *state = nullptr)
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
    const ZVireoCellState *outer = g_stateInCreation;
    g_stateInCreation = state;
    ZObject *o = component->createWithContext(ctx, owner, initial);
    g_stateInCreation = outer;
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

// Rows loaded beyond either edge of the view.
constexpr int kCacheRows = 2;
// Two releases on the same cell within this time make a double click (ms of the clock).
constexpr double kDoubleClickTime = 400;
// Expanded rows nested deeper than this are shown collapsed.
constexpr int kMaxDepth = 64;
}  // namespace

const ZVireoCellState *zvireoCellStateInCreation()
{
    return g_stateInCreation;
}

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
// Axis

double ZVireoViewAxis::size(int i) const
{
    auto it = m_sizes.find(i);
    return it == m_sizes.end() ? m_estimate : it->second;
}

double ZVireoViewAxis::position(int i) const
{
    i = std::clamp(i, 0, m_count);
    double p = i * (m_estimate + m_spacing);
    for (auto it = m_sizes.begin(); it != m_sizes.end() && it->first < i; ++it)
        p += it->second - m_estimate;
    return p;
}

double ZVireoViewAxis::total() const
{
    return m_count == 0 ? 0 : position(m_count) - m_spacing;
}

int ZVireoViewAxis::at(double pos) const
{
    if (m_count == 0)
        return -1;
    if (!(pos > 0))
        return 0;
    // Uniform stretches between the measured entries are solved by division.
    const double step = m_estimate + m_spacing;
    double start = 0;  // position of entry `from`
    int from = 0;
    for (const auto &[i, s] : m_sizes) {
        const double at = start + (i - from) * step;  // where entry i starts
        if (pos < at)
            break;
        if (pos < at + s + m_spacing)
            return i;
        start = at + s + m_spacing;
        from = i + 1;
    }
    const int n = step > 0 ? from + static_cast<int>(std::floor((pos - start) / step)) : from;
    return std::clamp(n, 0, m_count - 1);
}

void ZVireoViewAxis::set(int i, double size)
{
    if (size == m_estimate || !std::isfinite(size))
        m_sizes.erase(i);
    else
        m_sizes[i] = size;
}

void ZVireoViewAxis::reset(int count)
{
    m_count = std::max(0, count);
    m_sizes.clear();
}

void ZVireoViewAxis::insert(int at, int n)
{
    if (n <= 0)
        return;
    std::map<int, double> next;
    for (const auto &[i, s] : m_sizes)
        next.emplace_hint(next.end(), i >= at ? i + n : i, s);
    m_sizes = std::move(next);
    m_count += n;
}

void ZVireoViewAxis::remove(int at, int n)
{
    if (n <= 0)
        return;
    std::map<int, double> next;
    for (const auto &[i, s] : m_sizes)
        if (i < at || i >= at + n)
            next.emplace_hint(next.end(), i >= at + n ? i - n : i, s);
    m_sizes = std::move(next);
    m_count = std::max(0, m_count - n);
}

// ---------------------------------------------------------------------------
// TableView

ZVireoTableView::ZVireoTableView(ZVireoItem *parent) : ZVireoFlickable(parent)
{
    setFlickableDirection(HorizontalAndVerticalFlick);
    setBoundsBehavior(StopAtBounds);
    // The content is as large as the loaded cells say (0 before any), never the view.
    setContentWidth(0);
    setContentHeight(0);
    zvConnect(this, ZVireoFlickable::ContentYChanged, this, [this](ZVariant **) { refill(); });
}

ZVireoTableView::~ZVireoTableView()
{
    for (auto &c : m_modelConnections)
        ZObject::disconnect(c);
    for (auto &c : m_syncConnections)
        ZObject::disconnect(c);
    for (auto *run : {&m_disposal, &m_frame})
        if (*run) {
            auto r = std::move(*run);
            r->stop();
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
        m_modelConnections.push_back(zvConnect(im, ZVireoItemModel::RowsInserted, this, [this](ZVariant **a) {
            modelRowsInserted(static_cast<long long>(a[1]->toDouble()), a[2]->toInt(), a[3]->toInt());
        }));
        m_modelConnections.push_back(zvConnect(im, ZVireoItemModel::RowsRemoved, this, [this](ZVariant **a) {
            modelRowsRemoved(static_cast<long long>(a[1]->toDouble()), a[2]->toInt(), a[3]->toInt());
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
    if (zvAssign(this, m_rowSpacing, s, RowSpacingChanged)) {
        m_rowAxis.setSpacing(s);
        relayout();
    }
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
    // A header follows the table's row and column counts and sizes: a change of the
    // count loads again, a change of the sizes lays out again.
    m_syncConnections.push_back(zvConnect(s, LayoutChanged, this, [this](ZVariant **) {
        if (viewRowCount() != rows() || std::max(0, columnCountToShow()) != m_columns)
            rebuild();
        else
            relayout();
    }));
    m_syncConnections.push_back(zvConnect(s, RowsChanged, this, [this](ZVariant **) { rebuild(); }));
    m_syncConnections.push_back(zvConnect(s, ColumnsChanged, this, [this](ZVariant **) { rebuild(); }));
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

int ZVireoTableView::viewRowCount() const
{
    ZVireoItemModel *m = itemModel();
    return m ? m->rowCount() : 0;
}

ZVireoModelIndex ZVireoTableView::viewRowIndex(int row) const
{
    ZVireoItemModel *m = itemModel();
    return m ? m->index(row, 0) : ZVireoModelIndex{};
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
    ZVireoModelIndex i = viewRowIndex(row);
    if (!i.model)
        return {};
    i.column = column;
    return i;
}

ZVariantMap ZVireoTableView::cellModel(int row, int column) const
{
    ZVireoItemModel *m = itemModel();
    const ZVireoModelIndex i = modelIndex(row, column);
    return m && i.isValid() ? m->cellData(i) : ZVariantMap{};
}

bool ZVireoTableView::hasCell(int row, int column) const
{
    return row >= 0 && row < rows() && column >= 0 && column < m_columns;
}

ZVireoItem *ZVireoTableView::itemAtCell(int row, int column) const
{
    auto it = m_loaded.find(row);
    if (it == m_loaded.end() || column < 0 || column >= static_cast<int>(it->second.size()))
        return nullptr;
    return zobject_cast<ZVireoItem>(it->second[static_cast<std::size_t>(column)].object.data());
}

bool ZVireoTableView::followsSyncColumns() const
{
    ZVireoTableView *s = syncView();
    return s && syncsColumns() && s->columns() == m_columns;
}

bool ZVireoTableView::followsSyncRows() const
{
    ZVireoTableView *s = syncView();
    return s && syncsRows() && s->rows() == rows();
}

double ZVireoTableView::columnWidth(int column) const
{
    const_cast<ZVireoTableView *>(this)->forceLayout();
    if (followsSyncColumns())
        return syncView()->columnWidth(column);
    return column >= 0 && column < static_cast<int>(m_columnWidths.size()) ? m_columnWidths[static_cast<std::size_t>(column)]
                                                                           : 0;
}

double ZVireoTableView::rowHeight(int row) const
{
    const_cast<ZVireoTableView *>(this)->forceLayout();
    if (row < 0 || row >= rows())
        return 0;
    return followsSyncRows() ? syncView()->rowHeight(row) : m_rowAxis.size(row);
}

double ZVireoTableView::columnX(int column) const
{
    if (followsSyncColumns())
        return syncView()->columnX(column);
    double x = 0;
    for (int c = 0; c < column && c < static_cast<int>(m_columnWidths.size()); ++c)
        x += m_columnWidths[static_cast<std::size_t>(c)] + m_columnSpacing;
    return x;
}

double ZVireoTableView::rowY(int row) const
{
    return followsSyncRows() ? syncView()->rowY(row) : m_rowAxis.position(row);
}

int ZVireoTableView::createdCellCount() const
{
    int n = static_cast<int>(m_pool.size());
    for (const auto &[r, cells] : m_loaded)
        n += static_cast<int>(cells.size());
    return n;
}

int ZVireoTableView::loadedCellCount() const
{
    int n = 0;
    for (const auto &[r, cells] : m_loaded)
        n += static_cast<int>(cells.size());
    return n;
}

void ZVireoTableView::clearCells()
{
    std::vector<Cell> cells = std::move(m_pool);
    m_pool.clear();
    for (auto &[r, row] : m_loaded)
        for (Cell &c : row)
            cells.push_back(c);
    m_loaded.clear();
    for (Cell &c : cells)
        if (ZObject *o = c.object.data())
            delete o;
}

ZVireoTableView::Cell ZVireoTableView::makeCell(int row, int column)
{
    Cell cell;
    cell.row = row;
    cell.column = column;
    ZVireoCellState state;
    state.view = this;
    state.row = row;
    state.column = column;
    state.selected = isSelected(row, column);
    state.current = row == m_currentRow && column == m_currentColumn;
    fillState(state);
    ZObject *context = nullptr;
    ZObject *o = createWithCellContext(m_delegate.data(), this, row, column, cellModel(row, column), &context,
                                        contentItem(), &state);
    cell.object = o;
    cell.contextObject = context;
    if (auto *item = zobject_cast<ZVireoItem>(o)) {
        item->setParentItem(contentItem());
        zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, [this](ZVariant **) { scheduleLayout(); });
        zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, [this](ZVariant **) { scheduleLayout(); });
    }
    if (o)
        ZVireoTableViewAttached::of(o)->setView(this);
    return cell;
}

void ZVireoTableView::bindCell(Cell &c, int row, int column, bool newData)
{
    const bool moved = c.row != row || c.column != column;
    c.row = row;
    c.column = column;
    const ZVariant m = newData ? ZVariant(cellModel(row, column)) : ZVariant();
    if (ZObject *ctx = c.contextObject.data()) {
        ZDynamicMetaObject::writeValue(ctx, 0, row);
        ZDynamicMetaObject::writeValue(ctx, 1, column);
        if (newData)
            ZDynamicMetaObject::writeValue(ctx, 2, m);
    }
    if (ZObject *o = c.object.data()) {
        if (moved && declares(o, "row"))
            o->setProperty("row", row);
        if (moved && declares(o, "column"))
            o->setProperty("column", column);
        if (newData && declares(o, "model"))
            o->setProperty("model", m);
        if (auto *item = zobject_cast<ZVireoItem>(o))
            item->setVisible(true);
    }
    applyState(c);
}

void ZVireoTableView::applyState(const Cell &c)
{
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

void ZVireoTableView::unloadRow(int row)
{
    auto it = m_loaded.find(row);
    if (it == m_loaded.end())
        return;
    std::vector<Cell> cells = std::move(it->second);
    m_loaded.erase(it);
    // The pool keeps at most as many cells as are loaded; the rest go.
    const std::size_t keep = std::max<std::size_t>(static_cast<std::size_t>(loadedCellCount()),
                                                   static_cast<std::size_t>(m_columns) * (2 * kCacheRows + 2));
    for (Cell &c : cells) {
        ZObject *o = c.object.data();
        if (!o)
            continue;
        if (m_pool.size() < keep) {
            if (auto *item = zobject_cast<ZVireoItem>(o))
                item->setVisible(false);
            m_pool.push_back(c);
        } else {
            delete o;
        }
    }
}

void ZVireoTableView::refill()
{
    if (m_building || m_filling || !isComponentComplete())
        return;
    m_filling = true;
    const int n = rows();
    int first = 0, last = -1;
    if (n > 0 && m_columns > 0 && m_delegate.data()) {
        // The estimate comes from the first row loaded; until then, load one row.
        const double top = contentY(), bottom = contentY() + std::max(0.0, height());
        if (m_rowAxis.estimate() <= 0 && m_loaded.empty() && !followsSyncRows()) {
            last = 0;
        } else {
            const ZVireoViewAxis &axis = followsSyncRows() ? syncView()->m_rowAxis : m_rowAxis;
            // The last row in view is the one that starts above the bottom edge.
            int lastShown = axis.at(bottom);
            if (lastShown > 0 && axis.position(lastShown) >= bottom)
                --lastShown;
            first = std::max(0, axis.at(top) - kCacheRows);
            last = std::min(n - 1, std::max(lastShown, axis.at(top)) + kCacheRows);
        }
    }
    // Rows that left the range go to the pool (the edited row stays).
    std::vector<int> gone;
    for (const auto &[r, cells] : m_loaded)
        if ((r < first || r > last) && !(m_editor.data() && r == m_editRow))
            gone.push_back(r);
    for (int r : gone)
        unloadRow(r);
    bool loadedAny = false;
    for (int r = first; r <= last; ++r) {
        if (m_loaded.count(r))
            continue;
        std::vector<Cell> cells;
        cells.reserve(static_cast<std::size_t>(m_columns));
        for (int c = 0; c < m_columns; ++c) {
            if (!m_pool.empty()) {
                Cell cell = m_pool.back();
                m_pool.pop_back();
                bindCell(cell, r, c);
                cells.push_back(cell);
            } else {
                cells.push_back(makeCell(r, c));
            }
        }
        m_loaded.emplace(r, std::move(cells));
        loadedAny = true;
    }
    m_filling = false;
    if (loadedAny || !gone.empty())
        layoutPass();
}

void ZVireoTableView::rebuild()
{
    if (m_building || !isComponentComplete())
        return;
    m_building = true;
    closeEditor();
    // The cells of the same delegate serve again (a model reset, a sync view's new
    // counts); another delegate's go.
    if (m_delegate.data() == m_cellDelegate.data()) {
        for (auto &[r, cells] : m_loaded)
            for (Cell &c : cells)
                if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
                    item->setVisible(false);
                    m_pool.push_back(c);
                }
        m_loaded.clear();
    } else {
        clearCells();
        m_cellDelegate = m_delegate;
    }
    const int oldRows = rows(), oldColumns = m_columns;
    m_rowCount = std::max(0, viewRowCount());
    m_columns = m_rowCount == 0 ? 0 : std::max(0, columnCountToShow());
    m_rowAxis.reset(m_rowCount);
    m_rowAxis.setEstimate(0);
    m_rowAxis.setSpacing(m_rowSpacing);
    m_columnWidths.assign(static_cast<std::size_t>(m_columns), 0);
    const bool selectionMoved = m_selTop >= 0;
    clampSelection();
    if (m_currentRow >= rows() || m_currentColumn >= m_columns) {
        m_currentRow = m_currentColumn = -1;
        zvNotify(this, CurrentChanged);
    }
    m_building = false;
    if (oldRows != rows())
        zvNotify(this, RowsChanged);
    if (oldColumns != m_columns)
        zvNotify(this, ColumnsChanged);
    if (selectionMoved)
        zvNotify(this, SelectionChanged);
    refill();
    if (m_loaded.empty())
        layoutPass();
    else
        refill();  // now that the first row gave the estimate
    // The pool keeps no more than a view's worth of cells.
    const std::size_t keep = std::max<std::size_t>(static_cast<std::size_t>(loadedCellCount()),
                                                   static_cast<std::size_t>(m_columns) * (2 * kCacheRows + 2));
    while (m_pool.size() > keep) {
        ZObject *o = m_pool.back().object.data();
        m_pool.pop_back();
        delete o;
    }
}

void ZVireoTableView::modelRowsInserted(long long parentId, int first, int count)
{
    if (parentId == 0)
        rowsInserted(first, count);
}

void ZVireoTableView::modelRowsRemoved(long long parentId, int first, int count)
{
    if (parentId == 0)
        rowsRemoved(first, count);
}

void ZVireoTableView::rowsInserted(int at, int count)
{
    if (count <= 0)
        return;
    m_rowCount += count;
    m_rowAxis.insert(at, count);
    // Loaded rows at or after the insertion move down.
    // Loaded rows at or after the insertion move down, keeping their data; those pushed
    // past the loaded range go to the pool as they are.
    const int lastLoaded = m_loaded.empty() ? -1 : m_loaded.rbegin()->first;
    std::map<int, std::vector<Cell>> moved;
    for (auto it = m_loaded.lower_bound(at); it != m_loaded.end();)
        moved.emplace(it->first + count, std::move(it->second)), it = m_loaded.erase(it);
    for (auto &[r, cells] : moved) {
        if (r > lastLoaded && r != m_editRow + count) {
            for (Cell &c : cells)
                if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
                    item->setVisible(false);
                    m_pool.push_back(c);
                }
            continue;
        }
        for (Cell &c : cells)
            bindCell(c, r, c.column, false);
        m_loaded.emplace(r, std::move(cells));
    }
    auto shift = [&](int &r) {
        if (r >= at)
            r += count;
    };
    shift(m_editRow);
    const int current = m_currentRow;
    shift(m_currentRow);
    if (m_selTop >= 0) {
        shift(m_selTop);
        shift(m_selBottom);
    }
    zvNotify(this, RowsChanged);
    if (current != m_currentRow)
        zvNotify(this, CurrentChanged);
    refill();
    layoutPass();
}

void ZVireoTableView::rowsRemoved(int at, int count)
{
    count = std::min(count, rows() - at);
    if (count <= 0)
        return;
    if (m_editor.data() && m_editRow >= at && m_editRow < at + count)
        closeEditor();
    for (int r = at; r < at + count; ++r)
        unloadRow(r);
    m_rowCount -= count;
    m_rowAxis.remove(at, count);
    std::map<int, std::vector<Cell>> moved;
    for (auto it = m_loaded.lower_bound(at + count); it != m_loaded.end();)
        moved.emplace(it->first - count, std::move(it->second)), it = m_loaded.erase(it);
    for (auto &[r, cells] : moved) {
        for (Cell &c : cells)
            bindCell(c, r, c.column, false);
        m_loaded.emplace(r, std::move(cells));
    }
    auto shift = [&](int &r) {
        if (r >= at + count)
            r -= count;
        else if (r >= at)
            r = at - 1;  // inside the removed rows: the row they were under
    };
    if (m_editRow >= 0)
        shift(m_editRow);
    const int current = m_currentRow;
    if (m_currentRow >= 0)
        shift(m_currentRow);
    if (m_selTop >= 0) {
        shift(m_selTop);
        shift(m_selBottom);
        if (m_selBottom < m_selTop || m_selBottom < 0)
            m_selTop = m_selLeft = m_selBottom = m_selRight = -1;
        zvNotify(this, SelectionChanged);
    }
    zvNotify(this, RowsChanged);
    if (current != m_currentRow)
        zvNotify(this, CurrentChanged);
    refill();
    layoutPass();
}

void ZVireoTableView::scheduleLayout()
{
    if (m_building || m_filling || m_layingOut)
        return;
    m_layoutPending = true;
    onNextTick(m_frame, &ZVireoTableView::forceLayout);
}

// Calls `call` on the next tick of the clock, unless `run` already waits for one.
void ZVireoTableView::onNextTick(std::shared_ptr<ZVireoAnimationRun> &run, void (ZVireoTableView::*call)())
{
    if (run && run->isRunning())
        return;
    run = ZVireoAnimationRun::start(
        this,
        [this, call](double t) {
            if (t <= 0)
                return -1.0;
            (this->*call)();
            return t;
        },
        [](bool) {});
}

void ZVireoTableView::forceLayout()
{
    if (m_layoutPending)
        layoutPass();
}

void ZVireoTableView::relayout()
{
    layoutPass();
}

void ZVireoTableView::layoutPass()
{
    if (m_layingOut || m_building || m_filling)
        return;
    m_layingOut = true;
    m_layoutPending = false;
    ++m_layoutCount;
    const int nc = m_columns;
    // Measure the loaded cells.
    std::vector<double> widths(static_cast<std::size_t>(nc), 0);
    bool first = true;
    for (const auto &[r, cells] : m_loaded) {
        double h = 0;
        for (const Cell &c : cells)
            if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
                double &w = widths[static_cast<std::size_t>(c.column)];
                if (std::isfinite(item->implicitWidth()))
                    w = std::max(w, item->implicitWidth());
                if (std::isfinite(item->implicitHeight()))
                    h = std::max(h, item->implicitHeight());
            }
        if (first) {
            m_rowAxis.setEstimate(h);
            first = false;
        }
        m_rowAxis.set(r, h);
    }
    const bool changed = widths != m_columnWidths || m_layoutCount == 1;
    m_columnWidths = widths;
    const bool syncColumns = followsSyncColumns(), syncRows = followsSyncRows();
    std::vector<double> xs(static_cast<std::size_t>(nc), 0), ws(static_cast<std::size_t>(nc), 0);
    double x = 0;
    for (int c = 0; c < nc; ++c) {
        const double w = syncColumns ? syncView()->columnWidth(c) : widths[static_cast<std::size_t>(c)];
        xs[static_cast<std::size_t>(c)] = x;
        ws[static_cast<std::size_t>(c)] = w;
        x += w + (c + 1 < nc ? m_columnSpacing : 0);
    }
    const double floorW = cellWidthFloor(), floorH = cellHeightFloor();
    for (const auto &[r, cells] : m_loaded) {
        const double y = syncRows ? syncView()->rowY(r) : m_rowAxis.position(r);
        const double h = std::max(floorH, syncRows ? syncView()->rowHeight(r) : m_rowAxis.size(r));
        for (const Cell &c : cells)
            if (auto *item = zobject_cast<ZVireoItem>(c.object.data())) {
                item->setPosition({xs[static_cast<std::size_t>(c.column)], y});
                item->setSize(std::max(floorW, ws[static_cast<std::size_t>(c.column)]), h);
            }
    }
    const double oldHeight = contentHeight();
    setContentWidth(x);
    setContentHeight(syncRows ? syncView()->contentHeight() : m_rowAxis.total());
    m_layingOut = false;
    if (changed || oldHeight != contentHeight())
        zvNotify(this, LayoutChanged);
}

void ZVireoTableView::geometryChange(const ZVireoRect &n, const ZVireoRect &o)
{
    ZVireoFlickable::geometryChange(n, o);
    if (n.height != o.height)
        refill();
    if ((cellHeightFloor() > 0 || cellWidthFloor() > 0) && (n.width != o.width || n.height != o.height))
        layoutPass();
}

void ZVireoTableView::componentComplete()
{
    ZVireoFlickable::componentComplete();
    rebuild();
}

void ZVireoTableView::modelDataChanged(int row, int column, long long parentId)
{
    for (auto &[r, cells] : m_loaded)
        for (Cell &c : cells) {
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
    return m_selTop >= 0 && row >= m_selTop && row <= m_selBottom && column >= m_selLeft && column <= m_selRight;
}

void ZVireoTableView::clampSelection()
{
    if (m_selTop < 0)
        return;
    if (rows() == 0 || m_columns == 0 || m_selTop >= rows() || m_selLeft >= m_columns) {
        m_selTop = m_selLeft = m_selBottom = m_selRight = -1;
        return;
    }
    m_selBottom = std::min(m_selBottom, rows() - 1);
    m_selRight = std::min(m_selRight, m_columns - 1);
}

void ZVireoTableView::clearSelection()
{
    if (m_selTop < 0)
        return;
    m_selTop = m_selLeft = m_selBottom = m_selRight = -1;
    zvNotify(this, SelectionChanged);
    updateCellStates();
}

void ZVireoTableView::selectRange(int row1, int column1, int row2, int column2)
{
    if (m_selectionBehavior == SelectionDisabled || rows() == 0 || m_columns == 0)
        return;
    int r1 = std::clamp(std::min(row1, row2), 0, rows() - 1), r2 = std::clamp(std::max(row1, row2), 0, rows() - 1);
    int c1 = std::clamp(std::min(column1, column2), 0, m_columns - 1),
        c2 = std::clamp(std::max(column1, column2), 0, m_columns - 1);
    if (m_selectionBehavior == SelectRows) {
        c1 = 0;
        c2 = m_columns - 1;
    } else if (m_selectionBehavior == SelectColumns) {
        r1 = 0;
        r2 = rows() - 1;
    }
    if (r1 == m_selTop && r2 == m_selBottom && c1 == m_selLeft && c2 == m_selRight)
        return;
    m_selTop = r1;
    m_selBottom = r2;
    m_selLeft = c1;
    m_selRight = c2;
    zvNotify(this, SelectionChanged);
    updateCellStates();
}

bool ZVireoTableView::selectionBounds(int *top, int *left, int *bottom, int *right) const
{
    if (m_selTop < 0)
        return false;
    *top = m_selTop;
    *left = m_selLeft;
    *bottom = m_selBottom;
    *right = m_selRight;
    return true;
}

ZVireoRect ZVireoTableView::cellRect(int row, int column) const
{
    if (!hasCell(row, column))
        return {};
    const_cast<ZVireoTableView *>(this)->forceLayout();
    const ZVireoPoint p = contentItem()->mapToItem(this, {columnX(column), rowY(row)});
    return {p.x, p.y, std::max(cellWidthFloor(), columnWidth(column)), std::max(cellHeightFloor(), rowHeight(row))};
}

bool ZVireoTableView::cellAt(const ZVireoPoint &p, int *row, int *column) const
{
    if (rows() == 0 || m_columns == 0)
        return false;
    const_cast<ZVireoTableView *>(this)->forceLayout();
    const ZVireoPoint c = contentItem()->mapFromItem(this, p);
    const int r = followsSyncRows() ? syncView()->m_rowAxis.at(c.y) : m_rowAxis.at(c.y);
    int col = -1;
    for (int i = 0; i < m_columns; ++i)
        if (c.x >= columnX(i) && c.x < columnX(i) + columnWidth(i)) {
            col = i;
            break;
        }
    if (r < 0 || col < 0 || !cellRect(r, col).contains(p))
        return false;
    *row = r;
    *column = col;
    return true;
}

void ZVireoTableView::positionViewAtRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    forceLayout();
    const double y = rowY(row), h = rowHeight(row);
    double cy = contentY();
    if (y < cy)
        cy = y;
    else if (y + h > cy + height())
        cy = y + h - height();
    cy = std::clamp(cy, 0.0, std::max(0.0, contentHeight() - height()));
    if (cy != contentY())
        setContentY(cy);
}

void ZVireoTableView::setCurrentCell(int row, int column)
{
    if (!hasCell(row, column))
        return;
    const int t = m_selTop, l = m_selLeft, b = m_selBottom, r = m_selRight;
    m_selTop = m_selLeft = m_selBottom = m_selRight = -1;
    switch (m_selectionBehavior) {
    case SelectionDisabled: break;
    case SelectCells:
        m_selTop = m_selBottom = row;
        m_selLeft = m_selRight = column;
        break;
    case SelectRows:
        m_selTop = m_selBottom = row;
        m_selLeft = 0;
        m_selRight = m_columns - 1;
        break;
    case SelectColumns:
        m_selTop = 0;
        m_selBottom = rows() - 1;
        m_selLeft = m_selRight = column;
        break;
    }
    const bool moved = row != m_currentRow || column != m_currentColumn;
    m_currentRow = row;
    m_currentColumn = column;
    if (moved)
        zvNotify(this, CurrentChanged);
    if (t != m_selTop || l != m_selLeft || b != m_selBottom || r != m_selRight)
        zvNotify(this, SelectionChanged);
    updateCellStates();
}

void ZVireoTableView::updateCellStates()
{
    for (const auto &[r, cells] : m_loaded)
        for (const Cell &c : cells)
            applyState(c);
}

const ZVireoTableView::Cell *ZVireoTableView::cellOf(const ZVireoItem *item) const
{
    for (const ZVireoItem *i = item; i && i != this; i = i->parentItem())
        if (i->parentItem() == contentItem()) {
            for (const auto &[r, cells] : m_loaded)
                for (const Cell &c : cells)
                    if (c.object.data() == i)
                        return &c;
            return nullptr;
        }
    return nullptr;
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
        const Cell *c = cellOf(target);
        if (!c)
            return taken;
        const int row = c->row, column = c->column;
        if (m_editor.data() && (row != m_editRow || column != m_editColumn) && !commitEditor())
            return taken;
        if (m_editor.data() && row == m_editRow && column == m_editColumn)
            return taken;  // a click inside the editor
        setCurrentCell(row, column);
        if (!hasActiveFocus())
            forceActiveFocus(ZVireo::MouseFocusReason);
        // A double click edits the cell, unless it expands a tree node (the tree
        // view delegate does that).
        const double now = zvireoClockFor(this)->now();
        const bool twice = row == m_lastReleaseRow && column == m_lastReleaseColumn && now - m_lastRelease <= kDoubleClickTime;
        m_lastRelease = twice ? -1e9 : now;
        m_lastReleaseRow = row;
        m_lastReleaseColumn = column;
        if (twice) {
            ZVireoCellState s;
            s.row = row;
            s.column = column;
            fillState(s);
            if (!(s.isTreeNode && s.hasChildren))
                edit(index(row, column));
        }
    }
    return taken;
}

void ZVireoTableView::edit(const ZVariant &index)
{
    const ZVireoModelIndex want = ZVireoModelIndex::fromVariant(index);
    int row = -1, column = -1;
    // The rows in view first, then the rest.
    for (const auto &[r, cells] : m_loaded)
        if (modelIndex(r, want.column) == want) {
            row = r;
            column = want.column;
            break;
        }
    for (int r = 0; r < rows() && row < 0; ++r)
        if (modelIndex(r, want.column) == want) {
            row = r;
            column = want.column;
        }
    if (row < 0 || !want.isValid()) {
        zmlWarning(this, "edit: the index is not a cell of this view");
        return;
    }
    closeEditor();
    disposeClosedEditors();
    positionViewAtRow(row);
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
    if (auto it = m_loaded.find(row); it != m_loaded.end())
        applyState(it->second[static_cast<std::size_t>(column)]);
}

bool ZVireoTableView::commitEditor()
{
    ZPointer<ZVireoItem> editor = m_editor;
    if (!editor.data())
        return true;
    ZVireoItemModel *model = itemModel();
    const int refusedBefore = model ? model->refusedWrites() : 0;
    if (ZVireoTableViewAttached *a = ZVireoTableViewAttached::of(editor.data(), false))
        a->commit();
    // A write the model refused keeps the editor open with what was typed (the model
    // gave its warning).
    if (model && model == itemModel() && model->refusedWrites() != refusedBefore && editor.data() == m_editor.data())
        return false;
    if (editor.data() == m_editor.data())
        closeEditor();
    return true;
}

void ZVireoTableView::closeEditor()
{
    ZVireoItem *editor = m_editor.data();
    if (!editor)
        return;
    const int row = m_editRow, column = m_editColumn;
    m_editor.clear();
    m_editRow = m_editColumn = -1;
    const bool hadFocus = editor->hasActiveFocus();
    // Hidden now, destroyed on the next tick of the clock (or at the next edit).
    editor->setVisible(false);
    m_closedEditors.emplace_back(editor);
    onNextTick(m_disposal, &ZVireoTableView::disposeClosedEditors);
    if (hadFocus || editor->hasActiveFocus())
        forceActiveFocus(ZVireo::OtherFocusReason);
    zvNotify(this, EditingChanged);
    if (auto it = m_loaded.find(row); it != m_loaded.end() && column >= 0 &&
                                      column < static_cast<int>(it->second.size()))
        applyState(it->second[static_cast<std::size_t>(column)]);
    if (!m_building)
        refill();  // the edited row may be out of view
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
        e->accepted = false;
        return;
    }
    const int row = m_currentRow, column = m_currentColumn;
    auto moveTo = [this](int r, int c) {
        setCurrentCell(r, c);
        positionViewAtRow(r);
    };
    switch (e->key) {
    case ZVireo::Key_Up:
        if (row > 0)
            moveTo(row - 1, std::max(0, column));
        return;
    case ZVireo::Key_Down:
        if (row + 1 < rows())
            moveTo(row + 1, std::max(0, column));
        return;
    case ZVireo::Key_Left:
        if (column > 0)
            moveTo(row, column - 1);
        return;
    case ZVireo::Key_Right:
        if (row >= 0 && column + 1 < m_columns)
            moveTo(row, column + 1);
        return;
    case ZVireo::Key_Return:
    case ZVireo::Key_Enter:
        if (hasCell(row, column)) {
            edit(index(row, column));
            return;
        }
        break;
    default: break;
    }
    e->accepted = false;
}

// ---------------------------------------------------------------------------
// TreeView

ZVireoTreeView::ZVireoTreeView(ZVireoItem *parent) : ZVireoTableView(parent) {}

void ZVireoTreeView::collect(std::vector<Run> &out, const ZVireoModelIndex &parent, int depth) const
{
    ZVireoItemModel *m = itemModel();
    const int n = m->rowCount(parent);
    if (n <= 0)
        return;
    const long long pid = m->index(0, 0, parent).parentId;
    // Only the expanded children break the run; they are found in the set, not by
    // looking at every child.
    int next = 0;
    for (auto it = m_expanded.lower_bound({pid, 0}); it != m_expanded.end() && it->first == pid; ++it) {
        const int r = it->second;
        if (r >= n)
            break;
        const ZVireoModelIndex i = m->index(r, 0, parent);
        if (depth >= kMaxDepth || !m->hasChildren(i))
            continue;
        out.push_back({pid, next, r - next + 1, depth});
        next = r + 1;
        collect(out, i, depth + 1);
    }
    if (next < n)
        out.push_back({pid, next, n - next, depth});
}

void ZVireoTreeView::countRows()
{
    m_starts.resize(m_runs.size());
    int total = 0;
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
        m_starts[k] = total;
        total += m_runs[k].count;
    }
    m_total = total;
}

bool ZVireoTreeView::locate(int row, std::size_t *run, int *offset) const
{
    if (row < 0 || row >= m_total)
        return false;
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    const std::size_t k = static_cast<std::size_t>(it - m_starts.begin()) - 1;
    *run = k;
    *offset = row - m_starts[k];
    return true;
}

void ZVireoTreeView::modelWasReset()
{
    m_expanded.clear();
    m_runs.clear();
    if (itemModel())
        collect(m_runs, {}, 0);
    countRows();
}

ZVireoModelIndex ZVireoTreeView::viewRowIndex(int row) const
{
    std::size_t k = 0;
    int o = 0;
    if (!locate(row, &k, &o))
        return {};
    const Run &r = m_runs[k];
    return ZVireoModelIndex{r.first + o, 0, r.parentId, itemModel()};
}

int ZVireoTreeView::depth(int row) const
{
    std::size_t k = 0;
    int o = 0;
    return locate(row, &k, &o) ? m_runs[k].depth : -1;
}

bool ZVireoTreeView::isExpanded(int row) const
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    return i.isValid() && m_expanded.count({i.parentId, i.row}) > 0;
}

void ZVireoTreeView::expand(int row)
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    if (!i.isValid() || !itemModel()->hasChildren(i) || m_expanded.count({i.parentId, i.row}))
        return;
    // What is being typed goes to the model first.
    if (editing() && !commitEditor())
        return;
    std::size_t k = 0;
    int o = 0;
    if (!locate(row, &k, &o))
        return;
    m_expanded.insert({i.parentId, i.row});
    const Run run = m_runs[k];
    if (run.depth >= kMaxDepth)
        return;  // shown collapsed
    // The run splits after the row; the row's shown descendants come between.
    std::vector<Run> replacement{{run.parentId, run.first, o + 1, run.depth}};
    collect(replacement, i, run.depth + 1);
    int inserted = 0;
    for (std::size_t j = 1; j < replacement.size(); ++j)
        inserted += replacement[j].count;
    if (o + 1 < run.count)
        replacement.push_back({run.parentId, run.first + o + 1, run.count - o - 1, run.depth});
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(k));
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(k), replacement.begin(), replacement.end());
    countRows();
    rowsInserted(row + 1, inserted);
    updateCellStates();  // the row itself shows its new state
    zvEmit(this, Expanded, row);
}

void ZVireoTreeView::collapse(int row)
{
    const ZVireoModelIndex i = modelIndex(row, 0);
    if (!i.isValid() || !m_expanded.count({i.parentId, i.row}))
        return;
    if (editing() && !commitEditor())
        return;
    std::size_t k = 0;
    int o = 0;
    if (!locate(row, &k, &o))
        return;
    m_expanded.erase({i.parentId, i.row});
    // The runs after the row that lie deeper are its shown descendants.
    const int d = m_runs[k].depth;
    std::size_t end = k + 1;
    int removed = 0;
    while (end < m_runs.size() && m_runs[end].depth > d)
        removed += m_runs[end++].count;
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(k + 1), m_runs.begin() + static_cast<std::ptrdiff_t>(end));
    // The row's run and the run of its following siblings join again.
    if (k + 1 < m_runs.size() && m_runs[k + 1].parentId == m_runs[k].parentId && m_runs[k + 1].depth == d &&
        m_runs[k + 1].first == m_runs[k].first + m_runs[k].count) {
        m_runs[k].count += m_runs[k + 1].count;
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    countRows();
    rowsRemoved(row + 1, removed);
    updateCellStates();
    zvEmit(this, Collapsed, row);
}

bool ZVireoTreeView::childBlock(long long parentId, std::size_t *begin, std::size_t *end) const
{
    std::size_t b = 0;
    while (b < m_runs.size() && m_runs[b].parentId != parentId)
        ++b;
    if (b == m_runs.size())
        return false;
    const int d = m_runs[b].depth;
    std::size_t e = b + 1;
    while (e < m_runs.size() && (m_runs[e].depth > d || (m_runs[e].depth == d && m_runs[e].parentId == parentId)))
        ++e;
    *begin = b;
    *end = e;
    return true;
}

int ZVireoTreeView::shownRowOfChild(long long parentId, int row, std::size_t begin, std::size_t end) const
{
    for (std::size_t k = begin; k < end; ++k) {
        const Run &r = m_runs[k];
        if (r.parentId == parentId && row >= r.first && row < r.first + r.count)
            return m_starts[k] + row - r.first;
    }
    return end < m_starts.size() ? m_starts[end] : m_total;
}

void ZVireoTreeView::recollectBlock(long long parentId, std::size_t begin, std::size_t end)
{
    std::vector<Run> block;
    ZVireoItemModel *m = itemModel();
    const int depth = m_runs[begin].depth;
    ZVireoModelIndex parent;
    if (parentId != 0) {
        // The parent is the shown row right before the block.
        parent = viewRowIndex(m_starts[begin] - 1);
    }
    if (m && depth <= kMaxDepth)
        collect(block, parent, depth);
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(begin), m_runs.begin() + static_cast<std::ptrdiff_t>(end));
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(begin), block.begin(), block.end());
    countRows();
}

void ZVireoTreeView::modelRowsInserted(long long parentId, int first, int count)
{
    // Expanded rows after the insertion moved down among their siblings.
    std::vector<int> moved;
    for (auto it = m_expanded.lower_bound({parentId, first}); it != m_expanded.end() && it->first == parentId;)
        moved.push_back(it->second), it = m_expanded.erase(it);
    for (int r : moved)
        m_expanded.insert({parentId, r + count});
    std::size_t begin = 0, end = 0;
    const bool shown = parentId == 0 ? !m_runs.empty() : childBlock(parentId, &begin, &end);
    if (!shown) {
        if (parentId == 0) {
            modelWasReset();
            rebuild();
        } else {
            updateCellStates();  // the parent may have children now
        }
        return;
    }
    if (parentId == 0)
        end = m_runs.size();
    const int at = shownRowOfChild(parentId, first, begin, end);
    recollectBlock(parentId, begin, end);
    rowsInserted(at, count);
    updateCellStates();
}

void ZVireoTreeView::modelRowsRemoved(long long parentId, int first, int count)
{
    std::size_t begin = 0, end = 0;
    const bool shown = parentId == 0 ? !m_runs.empty() : childBlock(parentId, &begin, &end);
    if (parentId == 0)
        end = m_runs.size();
    int from = 0, to = 0;
    if (shown) {
        from = shownRowOfChild(parentId, first, begin, end);
        to = shownRowOfChild(parentId, first + count, begin, end);
    }
    // The removed rows forget their expansion; the later ones move up.
    std::vector<int> moved;
    for (auto it = m_expanded.lower_bound({parentId, first}); it != m_expanded.end() && it->first == parentId;)
        moved.push_back(it->second), it = m_expanded.erase(it);
    for (int r : moved)
        if (r >= first + count)
            m_expanded.insert({parentId, r - count});
    if (!shown) {
        updateCellStates();
        return;
    }
    recollectBlock(parentId, begin, end);
    rowsRemoved(from, to - from);
    updateCellStates();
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

void ZVireoTreeView::keyPressEvent(ZVireoKeyEvent *e)
{
    // Right expands and Left collapses the current row before they move the column.
    const int row = currentRow();
    if (!editing() && row >= 0 && e->modifiers == 0) {
        if (e->key == ZVireo::Key_Right && !isExpanded(row) && itemModel()->hasChildren(modelIndex(row, 0))) {
            expand(row);
            return;
        }
        if (e->key == ZVireo::Key_Left && isExpanded(row)) {
            collapse(row);
            return;
        }
    }
    ZVireoTableView::keyPressEvent(e);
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
    if (const auto *l = m_headerModel.get<std::shared_ptr<ZVariantList>>())
        return static_cast<int>((*l)->size());
    if (m_headerModel.isNumber())
        return std::max(0, m_headerModel.toInt());
    if (ZVireoTableView *s = syncView())
        return m_orientation == Horizontal ? s->columns() : s->rows();
    return 0;
}

int ZVireoHeaderView::viewRowCount() const
{
    return m_orientation == Horizontal ? (sections() > 0 ? 1 : 0) : sections();
}

ZVireoModelIndex ZVireoHeaderView::viewRowIndex(int row) const
{
    return ZVireoModelIndex{row, 0, 0, nullptr};
}

int ZVireoHeaderView::columnCountToShow() const
{
    return m_orientation == Horizontal ? sections() : 1;
}

ZVariantMap ZVireoHeaderView::cellModel(int row, int column) const
{
    const int section = m_orientation == Horizontal ? column : row;
    ZVariant entry;
    if (const auto *list = m_headerModel.get<std::shared_ptr<ZVariantList>>()) {
        // One element, without a copy of the whole list.
        const ZVariantList &l = **list;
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
