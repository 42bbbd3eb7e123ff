// The data views: `TableView` (a grid of cells from an item model), `TreeView` (the
// rows of a tree model flattened by their expanded state) and the header views that
// follow a table (`HorizontalHeaderView`, `VerticalHeaderView` templates), with the
// attached `TableView` object of cells and edit delegates.
//
// Cells: a view creates the cells of the rows in view and of a few rows beyond
// either edge (the cache), every column of such a row. A row that leaves that range
// gives its cells to a pool, from which the next rows to come into view take theirs
// (a reused cell gets its new `row`, `column` and `model`); the pool keeps at most
// as many cells as are loaded. A delegate receives `row`, `column` and `model` (the
// cell's roles by name: `model.display`) as initial properties when it declares
// them and by bare name through its context object. Each column is as wide as the
// widest implicit width among its loaded cells, each loaded row as high as its
// highest cell; a row that was never loaded counts as high as the first loaded row
// (rows measured at another height keep theirs). A change of a cell's implicit size
// lays the view out once, on the next frame (tick of the animation clock), or at
// once when forceLayout() is called or the view's geometry is asked for.
//
// Selection and current cell: a click on a cell makes it current and selects it, its
// row or its column by `selectionBehavior` (nothing with SelectionDisabled). The
// selection is one rectangle of cells. Up and Down move the current row, Left and
// Right the current column; in a tree view Right expands and Left collapses the
// current row first.
//
// Editing: edit(index), a double click on a cell (not on a tree node that expands)
// or F2 / Return on the current cell creates the cell delegate's attached
// `TableView.editDelegate` inside the cell, with `row` and `column` by bare name,
// gives it focus and marks the cell as editing. Return or Enter (also as the
// `accepted` of a text input inside the editor) commits: the editor's attached
// `TableView` emits `commit`, then the editor closes, unless the model refused a
// write during the commit (the editor then stays open with its text). Escape,
// closeEditor() or a new edit() close it without committing; a click on another
// cell, an expand or a collapse commits first.
#pragma once

#include "zvireoitemmodel.h"

#include <zvireoflickable.h>

#include <map>
#include <set>

class ZVireoTableView;

// What a view tells a cell about itself; delegate templates that show it (the tree view
// delegate) take it through zvireoApplyCellState.
struct ZVireoCellState {
    ZVireoTableView *view = nullptr;
    int row = -1, column = -1;
    int depth = 0;
    bool isTreeNode = false, hasChildren = false, expanded = false;
    bool selected = false, current = false, editing = false;
};
// Implemented by the delegate templates: applies the state to a cell of their type
// (does nothing for other objects).
void zvireoApplyCellState(ZObject *cell, const ZVireoCellState &state);
// While a view creates a cell: the state the cell is made for (null otherwise), so
// that a delegate template knows its view and row before its bindings first run.
const ZVireoCellState *zvireoCellStateInCreation();

// The attached `TableView` object of a cell delegate (its `editDelegate`) and of an
// editor (its `view` and the `commit` signal).
class ZVireoTableViewAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { ViewChanged, EditDelegateChanged, Commit };
    ZVIREO_SIGNALS
    explicit ZVireoTableViewAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    static ZVireoTableViewAttached *of(ZObject *carrier, bool create = true);
    ZVireoTableView *view() const;
    void setView(ZVireoTableView *v);
    ZZmlComponent *editDelegate() const;
    void setEditDelegate(ZZmlComponent *c);
    void commit() { zvNotify(this, Commit); }

private:
    ZPointer<ZObject> m_view;
    ZPointer<ZZmlComponent> m_editDelegate;
};

// The sizes along one axis of a view (the rows' heights): an estimate for every
// entry, and the entries measured at another size, kept sparse. Positions cost the
// number of such entries before them.
class ZVireoViewAxis {
public:
    int count() const { return m_count; }
    double estimate() const { return m_estimate; }
    void setEstimate(double size) { m_estimate = size; }
    double spacing() const { return m_spacing; }
    void setSpacing(double s) { m_spacing = s; }
    double size(int i) const;
    double position(int i) const;
    double total() const;
    // The entry at a position (clamped to the entries; -1 without entries).
    int at(double pos) const;
    // Records a measured size (equal to the estimate: forgotten).
    void set(int i, double size);
    void reset(int count);
    void insert(int at, int n);
    void remove(int at, int n);

private:
    int m_count = 0;
    double m_estimate = 0, m_spacing = 0;
    std::map<int, double> m_sizes;
};

class ZVireoTableView : public ZVireoFlickable {
    Z_OBJECT
public:
    enum Signal : int {
        ModelChanged,
        DelegateChanged,
        RowsChanged,
        ColumnsChanged,
        RowSpacingChanged,
        ColumnSpacingChanged,
        AlternatingRowsChanged,
        SelectionBehaviorChanged,
        CurrentChanged,
        SyncViewChanged,
        LayoutChanged,
        EditingChanged,
        SelectionChanged,
    };
    ZVIREO_SIGNALS
    enum SelectionBehavior { SelectionDisabled, SelectCells, SelectRows, SelectColumns };

    explicit ZVireoTableView(ZVireoItem *parent = nullptr);
    ~ZVireoTableView() override;

    ZVariant model() const { return m_model; }
    bool setModel(const ZVariant &m);
    ZVireoItemModel *itemModel() const;
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);
    int rows() const { return m_rowCount; }
    int columns() const { return m_columns; }
    double rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(double s);
    double columnSpacing() const { return m_columnSpacing; }
    void setColumnSpacing(double s);
    bool alternatingRows() const { return m_alternatingRows; }
    void setAlternatingRows(bool on);
    SelectionBehavior selectionBehavior() const { return m_selectionBehavior; }
    bool setSelectionBehavior(SelectionBehavior b);
    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    // The table whose column widths (and row heights) this view follows, or null.
    ZVireoTableView *syncView() const;
    void setSyncView(ZVireoTableView *v);
    bool editing() const { return m_editor.data() != nullptr; }

    // -- cells
    // The model index of the cell at (row, column) of the view.
    ZVireoModelIndex modelIndex(int row, int column) const;
    ZVariant index(int row, int column) const { return modelIndex(row, column).toVariant(); }
    // The cell's item while its row is loaded, else null.
    ZVireoItem *itemAtCell(int row, int column) const;
    ZObject *itemAtCellObject(int column, int row) const { return itemAtCell(row, column); }
    double columnWidth(int column) const;
    double rowHeight(int row) const;
    // Where a column / row starts in the content.
    double columnX(int column) const;
    double rowY(int row) const;
    bool isSelected(int row, int column) const;
    // Makes a cell current and selects as a click does.
    void setCurrentCell(int row, int column);
    void clearSelection();
    // Selects the cells of a rectangle of rows and columns (either corner first).
    void selectRange(int row1, int column1, int row2, int column2);
    bool hasSelection() const { return m_selTop >= 0; }
    // The rows and columns the selection spans (false without a selection).
    bool selectionBounds(int *top, int *left, int *bottom, int *right) const;
    // The rectangle of a cell in the view's coordinates.
    ZVireoRect cellRect(int row, int column) const;
    // The cell at a point of the view (false when there is none).
    bool cellAt(const ZVireoPoint &p, int *row, int *column) const;
    // Scrolls the least that shows the row whole.
    void positionViewAtRow(int row);
    // Lays out now what waits for the next frame.
    void forceLayout();
    // How many cells exist (loaded and pooled), and how many are loaded.
    int createdCellCount() const;
    int loadedCellCount() const;
    // How many layout passes ran (tests and benchmarks see coalescing through it).
    int layoutCount() const { return m_layoutCount; }

    // -- editing
    void edit(const ZVariant &index);
    // Commits and closes; false (the editor stays open) when the model refused.
    bool commitEditor();
    void closeEditor();
    ZVireoItem *editorItem() const { return m_editor.data(); }

    // Loads the cells again from the model (the model was reset).
    void rebuild();
    void componentComplete() override;

protected:
    // The rows shown and the model index of column 0 of each (a tree view flattens).
    virtual int viewRowCount() const;
    virtual ZVireoModelIndex viewRowIndex(int row) const;
    // The state a cell gets besides the selection (a tree view adds depth and the rest).
    virtual void fillState(ZVireoCellState &state) const;
    // The data a cell's `model` object holds.
    virtual ZVariantMap cellModel(int row, int column) const;
    // The model was replaced or reset (a tree view forgets its expanded rows).
    virtual void modelWasReset() {}
    // How many columns to show.
    virtual int columnCountToShow() const;
    // Whether the column widths / row heights follow the sync view (when the counts agree).
    virtual bool syncsColumns() const { return true; }
    virtual bool syncsRows() const { return true; }
    // The least height of laid-out cells / width (a header stretches its cells to its
    // own thickness); does not count in the content size.
    virtual double cellHeightFloor() const { return 0; }
    virtual double cellWidthFloor() const { return 0; }
    // The model inserted or removed children of a row (parentId 0: the top level); a
    // table shows the top level only, a tree view its expanded rows too.
    virtual void modelRowsInserted(long long parentId, int first, int count);
    virtual void modelRowsRemoved(long long parentId, int first, int count);
    // Rows were inserted into / removed from the rows shown (a tree view expanding).
    void rowsInserted(int at, int count);
    void rowsRemoved(int at, int count);
    void updateCellStates();
    // Lays out on the next frame.
    void scheduleLayout();
    void relayout();
    void keyPressEvent(ZVireoKeyEvent *event) override;
    bool childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *event) override;
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    struct Cell {
        ZPointer<ZObject> object;
        ZPointer<ZObject> contextObject;
        int row = 0, column = 0;
    };
    void clearCells();
    Cell makeCell(int row, int column);
    // Gives a cell its (new) row and column, and the model data unless it keeps its own.
    void bindCell(Cell &cell, int row, int column, bool newData = true);
    void applyState(const Cell &c);
    void refill();
    void unloadRow(int row);
    void watchSync();
    void modelDataChanged(int row, int column, long long parentId);
    bool hasCell(int row, int column) const;
    void clampSelection();
    bool followsSyncRows() const;
    bool followsSyncColumns() const;
    void layoutPass();
    const Cell *cellOf(const ZVireoItem *item) const;

    ZVariant m_model;
    ZPointer<ZZmlComponent> m_delegate;
    ZPointer<ZZmlComponent> m_cellDelegate;  // the component the cells were made from
    std::vector<ZConnection> m_modelConnections, m_syncConnections;
    int m_rowCount = 0;
    int m_columns = 0;
    // Loaded rows: row -> its cells by column.
    std::map<int, std::vector<Cell>> m_loaded;
    std::vector<Cell> m_pool;
    ZVireoViewAxis m_rowAxis;
    std::vector<double> m_columnWidths;
    double m_rowSpacing = 0, m_columnSpacing = 0;
    bool m_alternatingRows = false;
    SelectionBehavior m_selectionBehavior = SelectCells;
    int m_currentRow = -1, m_currentColumn = -1;
    int m_selTop = -1, m_selLeft = -1, m_selBottom = -1, m_selRight = -1;
    ZPointer<ZObject> m_syncView;
    ZPointer<ZVireoItem> m_editor;
    // Closed editors wait here to be destroyed (an editor closes from inside the signal
    // of one of its own items).
    std::vector<ZPointer<ZVireoItem>> m_closedEditors;
    std::shared_ptr<ZVireoAnimationRun> m_disposal, m_frame;
    void disposeClosedEditors();
    void onNextTick(std::shared_ptr<ZVireoAnimationRun> &run, void (ZVireoTableView::*call)());
    int m_editRow = -1, m_editColumn = -1;
    bool m_building = false, m_layingOut = false, m_layoutPending = false, m_filling = false;
    int m_layoutCount = 0;
    ZVireoPoint m_pressScene;
    bool m_pressValid = false;
    double m_lastRelease = -1e9;
    int m_lastReleaseRow = -1, m_lastReleaseColumn = -1;
};

// `TreeView`: a table whose rows are the tree model's rows shown by expansion, column 0
// being the tree column. Expanding a row inserts its shown descendants after it,
// collapsing removes them; the other rows keep their cells.
class ZVireoTreeView : public ZVireoTableView {
    Z_OBJECT
public:
    enum Signal : int { Expanded, Collapsed };
    ZVIREO_SIGNALS
    explicit ZVireoTreeView(ZVireoItem *parent = nullptr);
    bool isExpanded(int row) const;
    void expand(int row);
    void collapse(int row);
    void toggleExpanded(int row);
    int depth(int row) const;

protected:
    int viewRowCount() const override { return m_total; }
    ZVireoModelIndex viewRowIndex(int row) const override;
    void fillState(ZVireoCellState &state) const override;
    void modelWasReset() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;
    void modelRowsInserted(long long parentId, int first, int count) override;
    void modelRowsRemoved(long long parentId, int first, int count) override;

private:
    // The rows shown, as runs of consecutive children of one parent: a run ends at an
    // expanded row, whose shown descendants follow as runs of their own. The runs
    // are as many as the expanded rows, whatever the model's size.
    struct Run {
        long long parentId = 0;
        int first = 0;  // the model row of the run's first row
        int count = 0;
        int depth = 0;
    };
    // The runs of the shown rows under `parent`, depth first.
    void collect(std::vector<Run> &runs, const ZVireoModelIndex &parent, int depth) const;
    // The run holding a shown row and the row's place in it (false out of range).
    bool locate(int row, std::size_t *run, int *offset) const;
    void countRows();
    // The runs that show the children of `parentId` and their descendants: [*begin,
    // *end); false when those children are not shown.
    bool childBlock(long long parentId, std::size_t *begin, std::size_t *end) const;
    // The shown row of child `row` of `parentId` in the block, or the block's end for
    // the row after the last child.
    int shownRowOfChild(long long parentId, int row, std::size_t begin, std::size_t end) const;
    // Collects the runs of the block again (the model changed under it).
    void recollectBlock(long long parentId, std::size_t begin, std::size_t end);
    std::vector<Run> m_runs;
    std::vector<int> m_starts;  // the shown row each run starts at
    int m_total = 0;
    // Expanded rows by (parent id, row) of their model index.
    std::set<std::pair<long long, int>> m_expanded;
};

// The base of the header views: a one-row (horizontal) or one-column (vertical) table
// whose cells follow the `syncView`'s columns (rows). A cell's `model` holds the title
// under `display` (the header's `model` entry when it is given as a list, else the
// section number from 1) and the entry itself as `modelData`. Cells are stretched
// to the header's thickness when that is larger than theirs.
class ZVireoHeaderView : public ZVireoTableView {
    Z_OBJECT
public:
    enum Signal : int { TextRoleChanged, HeaderModelChanged };
    ZVIREO_SIGNALS
    enum Orientation { Horizontal = 1, Vertical = 2 };
    explicit ZVireoHeaderView(Orientation orientation, ZVireoItem *parent = nullptr);
    Orientation orientation() const { return m_orientation; }
    std::string textRole() const { return m_textRole; }
    void setTextRole(const std::string &r);
    ZVariant headerModel() const { return m_headerModel; }
    void setHeaderModel(const ZVariant &m);

protected:
    int viewRowCount() const override;
    ZVireoModelIndex viewRowIndex(int row) const override;
    int columnCountToShow() const override;
    ZVariantMap cellModel(int row, int column) const override;
    double cellHeightFloor() const override { return m_orientation == Horizontal ? height() : 0; }
    double cellWidthFloor() const override { return m_orientation == Vertical ? width() : 0; }

private:
    bool syncsColumns() const override { return m_orientation == Horizontal; }
    bool syncsRows() const override { return m_orientation == Vertical; }
    int sections() const;
    Orientation m_orientation;
    std::string m_textRole = "display";
    ZVariant m_headerModel;
};

class ZVireoHorizontalHeaderView : public ZVireoHeaderView {
    Z_OBJECT
public:
    explicit ZVireoHorizontalHeaderView(ZVireoItem *parent = nullptr) : ZVireoHeaderView(Horizontal, parent) {}
};

class ZVireoVerticalHeaderView : public ZVireoHeaderView {
    Z_OBJECT
public:
    explicit ZVireoVerticalHeaderView(ZVireoItem *parent = nullptr) : ZVireoHeaderView(Vertical, parent) {}
};
