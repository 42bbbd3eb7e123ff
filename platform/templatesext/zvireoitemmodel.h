// Item models of the tree and table views: rows and columns of cells, each cell holding
// values by role (Zu.DisplayRole 0, Zu.EditRole 2, ...), rows possibly holding child
// rows (a tree).
//
// A model index travels through documents as a map {row, column, id, model, valid}:
// `id` names the parent row (0: the top level) so that an index is understood without
// pointers, `model` is the model it belongs to.
#pragma once

#include <zvireometa.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZVireoItemModel;

struct ZVireoModelIndex {
    int row = -1;
    int column = -1;
    long long parentId = 0;  // the node whose child this cell's row is (0: top level)
    const ZVireoItemModel *model = nullptr;
    bool isValid() const { return model && row >= 0 && column >= 0; }
    ZVariant toVariant() const;
    static ZVireoModelIndex fromVariant(const ZVariant &v);
    friend bool operator==(const ZVireoModelIndex &, const ZVireoModelIndex &) = default;
};

namespace ZVireoRole {
enum : int { Display = 0, Decoration = 1, Edit = 2, ToolTip = 3, User = 256 };
}

// The interface views use.
class ZVireoItemModel : public ZObject {
    Z_OBJECT
public:
    // rowsInserted / rowsRemoved(parentId, first, count): children of the row whose node
    // id is parentId (0: the top level) came or went, after the change.
    enum Signal : int { DataChanged, ModelReset, RowsChanged, RowsInserted, RowsRemoved };
    ZVIREO_SIGNALS
    explicit ZVireoItemModel(ZObject *parent = nullptr) : ZObject(parent) {}

    virtual int rowCount(const ZVireoModelIndex &parent = {}) const = 0;
    virtual int columnCount(const ZVireoModelIndex &parent = {}) const = 0;
    virtual ZVireoModelIndex index(int row, int column, const ZVireoModelIndex &parent = {}) const = 0;
    virtual ZVireoModelIndex parentOf(const ZVireoModelIndex &index) const = 0;
    virtual bool hasChildren(const ZVireoModelIndex &index) const { return rowCount(index) > 0; }
    // Undefined when the cell holds nothing for the role.
    virtual ZVariant data(const ZVireoModelIndex &index, int role) const = 0;
    virtual bool setData(const ZVireoModelIndex &index, const ZVariant &value, int role) = 0;
    // Role numbers by name ("display" 0, "edit" 2, ...).
    virtual std::map<int, std::string> roleNames() const;
    int roleOf(const std::string &name) const;  // -1 when unknown

    // The cell's roles by name, as a delegate's `model` object sees them (the display
    // text empty when the cell has none).
    ZVariantMap cellData(const ZVireoModelIndex &index) const;

    // Document-facing forms (indices as maps).
    ZVariant dataOf(const ZVariant &index, int role) const;
    bool setDataOf(const ZVariant &index, const ZVariant &value, int role);
    ZVariant indexOf(int row, int column, const ZVariant &parent) const;
    int rowCountOf(const ZVariant &parent) const;
    int columnCountOf(const ZVariant &parent) const;
    ZVariant parentOfIndex(const ZVariant &index) const;
    // How many writes through setData (the document-facing form) the model refused;
    // a view that commits an edit tells a refusal by it.
    int refusedWrites() const { return m_refusedWrites; }

protected:
    // dataChanged(row, column, parentId)
    void emitDataChanged(const ZVireoModelIndex &index);
    void emitRowsInserted(long long parentId, int first, int count);
    void emitRowsRemoved(long long parentId, int first, int count);

private:
    int m_refusedWrites = 0;
};

// `TreeRow { display; edit; decoration; toolTip; TreeRow { ... } }`: a row of a tree
// model as a document writes it; the rows declared inside it are its children.
class ZVireoTreeRow : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { Changed };
    ZVIREO_SIGNALS
    explicit ZVireoTreeRow(ZObject *parent = nullptr) : ZObject(parent) {}
    ZVariant display() const { return m_roles[0]; }
    void setDisplay(const ZVariant &v) { setRole(0, v); }
    ZVariant decoration() const { return m_roles[1]; }
    void setDecoration(const ZVariant &v) { setRole(1, v); }
    ZVariant edit() const { return m_roles[2]; }
    void setEdit(const ZVariant &v) { setRole(2, v); }
    ZVariant toolTip() const { return m_roles[3]; }
    void setToolTip(const ZVariant &v) { setRole(3, v); }
    ZVariantList rows() const { return m_rows; }
    void setRows(const ZVariantList &rows);

private:
    void setRole(int role, const ZVariant &v);
    ZVariant m_roles[4];
    ZVariantList m_rows;
};

// `TreeModel`: rows given as a list. An element is a TreeRow, a map (role values by
// role name: "display", "edit", "decoration", "toolTip", any other name being a user
// role; "children" the child rows) or a plain value (a row showing it). A role value
// may be a list, one element per column. `columns` is the column count (default 1).
// A change of a TreeRow rebuilds the model.
class ZVireoTreeModel : public ZVireoItemModel {
    Z_OBJECT
public:
    enum Signal : int { RowsListChanged, ColumnsChanged };
    ZVIREO_SIGNALS
    explicit ZVireoTreeModel(ZObject *parent = nullptr);
    ~ZVireoTreeModel() override;

    ZVariantList rows() const { return m_rowsList; }
    void setRows(const ZVariantList &rows);
    int columns() const { return m_columns; }
    bool setColumns(int n);
    // Inserts rows (as `rows` gives them) before `row` of the parent (undefined or an
    // invalid index: the top level), or removes `count` rows from `row`; out of range
    // is refused with a warning. The other rows keep their nodes.
    bool insertRows(int row, const ZVariantList &rows, const ZVariant &parent);
    bool removeRows(int row, int count, const ZVariant &parent);

    int rowCount(const ZVireoModelIndex &parent = {}) const override;
    int columnCount(const ZVireoModelIndex &parent = {}) const override;
    ZVireoModelIndex index(int row, int column, const ZVireoModelIndex &parent = {}) const override;
    ZVireoModelIndex parentOf(const ZVireoModelIndex &index) const override;
    ZVariant data(const ZVireoModelIndex &index, int role) const override;
    // An edit writes the edit value (when the role is Edit) and the display text;
    // a display write sets the display text. Out-of-range indices are refused.
    bool setData(const ZVireoModelIndex &index, const ZVariant &value, int role) override;
    std::map<int, std::string> roleNames() const override;

private:
    struct Node {
        long long id = 0;
        Node *parent = nullptr;
        int row = 0;
        std::map<std::string, ZVariant> roles;  // name -> value or list of per-column values
        std::vector<std::unique_ptr<Node>> children;
    };
    void build(Node *parent, const ZVariantList &rows, int depth);
    // The node of a parent given as a document's index (the root for none); null when
    // it is not a row of this model.
    Node *parentNode(const ZVariant &parent);
    int depthOf(const Node *node) const;
    void collectUserRoles();
    const Node *nodeOf(long long id) const;
    const Node *rowNode(const ZVireoModelIndex &index) const;
    Node *rowNode(const ZVireoModelIndex &index);

    ZVariantList m_rowsList;
    int m_columns = 1;
    Node m_root;
    std::vector<Node *> m_byId;  // id - 1 -> node
    std::map<int, std::string> m_userRoles;
    std::vector<ZConnection> m_rowConnections;
};
