// The data views: `TableView` (a grid of cells from an item model), `TreeView` (the
// rows of a tree model flattened by their expanded state) and the header views that
// follow a table (`HorizontalHeaderView`, `VerticalHeaderView` templates), with the
// attached `TableView` object of cells and edit delegates.
//
// Cells: one delegate instance per (row, column), created in model order. A delegate
// receives `row`, `column` and `model` (the cell's roles by name: `model.display`) as
// initial properties when it declares them and by bare name through its context
// object. Each column is as wide as its widest cell's implicit width, each row as high
// as its highest cell's implicit height; cells are placed edge to edge (plus the
// spacings) in the content item.
//
// Selection and current cell: a click on a cell makes it current and selects it, its
// row or its column by `selectionBehavior` (nothing with SelectionDisabled).
//
// Editing: edit(index) creates the cell delegate's attached `TableView.editDelegate`
// inside the cell, with `row` and `column` by bare name, gives it focus and marks the
// cell as editing. Return or Enter (also as the `accepted` of a text input inside the
// editor) commits: the editor's attached `TableView` emits `commit`, then the editor
// closes. Escape, closeEditor() or a new edit() close it without committing.
#pragma once

#include "zvireoitemmodel.h"

#include <zvireoflickable.h>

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
    int rows() const { return static_cast<int>(m_rowIndex.size()); }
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
    ZVireoItem *itemAtCell(int row, int column) const;
    ZObject *itemAtCellObject(int column, int row) const { return itemAtCell(row, column); }
    double columnWidth(int column) const;
    double rowHeight(int row) const;
    bool isSelected(int row, int column) const;
    // Makes a cell current and selects as a click does.
    void setCurrentCell(int row, int column);
    void clearSelection();
    // Selects the cells of a rectangle of rows and columns (either corner first).
    void selectRange(int row1, int column1, int row2, int column2);
    bool hasSelection() const { return !m_selected.empty(); }
    // The rows and columns the selection spans (false without a selection).
    bool selectionBounds(int *top, int *left, int *bottom, int *right) const;
    // The rectangle of a cell in the view's coordinates.
    ZVireoRect cellRect(int row, int column) const;
    // The cell at a point of the view (false when there is none).
    bool cellAt(const ZVireoPoint &p, int *row, int *column) const;

    // -- editing
    void edit(const ZVariant &index);
    void commitEditor();
    void closeEditor();
    ZVireoItem *editorItem() const { return m_editor.data(); }

    // Builds the cells again (the model changed).
    void rebuild();
    void componentComplete() override;

protected:
    // The rows shown: model index of column 0 of each view row (a tree view flattens).
    virtual void collectRows(std::vector<ZVireoModelIndex> &rows) const;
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
    void updateCellStates();
    void relayout();
    void keyPressEvent(ZVireoKeyEvent *event) override;
    bool childMouseEventFilter(ZVireoItem *target, int type, ZVireoPointerEvent *event) override;
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    const std::vector<ZVireoModelIndex> &rowIndices() const { return m_rowIndex; }

private:
    struct Cell {
        ZPointer<ZObject> object;
        ZPointer<ZObject> contextObject;
        int row = 0, column = 0;
    };
    void clearCells();
    void createCell(int row, int column);
    void watchSync();
    void modelDataChanged(int row, int column, long long parentId);
    int cellPosition(int row, int column) const;

    ZVariant m_model;
    ZPointer<ZZmlComponent> m_delegate;
    std::vector<ZConnection> m_modelConnections, m_syncConnections;
    std::vector<ZVireoModelIndex> m_rowIndex;
    int m_columns = 0;
    std::vector<Cell> m_cells;  // row-major
    std::vector<double> m_columnWidths, m_rowHeights;
    double m_rowSpacing = 0, m_columnSpacing = 0;
    bool m_alternatingRows = false;
    SelectionBehavior m_selectionBehavior = SelectCells;
    int m_currentRow = -1, m_currentColumn = -1;
    std::set<std::pair<int, int>> m_selected;
    ZPointer<ZObject> m_syncView;
    ZPointer<ZVireoItem> m_editor;
    // Closed editors wait here to be destroyed (an editor closes from inside the signal
    // of one of its own items).
    std::vector<ZPointer<ZVireoItem>> m_closedEditors;
    std::shared_ptr<ZVireoAnimationRun> m_disposal;
    void disposeClosedEditors();
    int m_editRow = -1, m_editColumn = -1;
    bool m_building = false, m_layingOut = false;
    ZVireoPoint m_pressScene;
    bool m_pressValid = false;
};

// `TreeView`: a table whose rows are the tree model's rows shown by expansion, column 0
// being the tree column.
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
    void collectRows(std::vector<ZVireoModelIndex> &rows) const override;
    void fillState(ZVireoCellState &state) const override;
    void modelWasReset() override { m_expanded.clear(); }

private:
    void collect(std::vector<ZVireoModelIndex> &rows, const ZVireoModelIndex &parent, int depth) const;
    // Expanded rows by (parent id, row) of their model index.
    std::set<std::pair<long long, int>> m_expanded;
    mutable std::vector<int> m_depths;
};

// The base of the header views: a one-row (horizontal) or one-column (vertical) table
// whose cells follow the `syncView`'s columns (rows). A cell's `model` holds the title
// under `display` (the header's `model` entry when it is given as a list, else the
// section number from 1) and the entry itself as `modelData`.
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
    void collectRows(std::vector<ZVireoModelIndex> &rows) const override;
    int columnCountToShow() const override;
    ZVariantMap cellModel(int row, int column) const override;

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
