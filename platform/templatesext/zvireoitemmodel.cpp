/*
 * Keeps rows in a tree and serves their cells by index, a small value of row, column, parent id
 * and model that crosses to scripts as a map. Calls from scripts turn the map back into an index,
 * check that it belongs to this model and pass it on to the functions that take an index. The tree
 * model builds its nodes from row objects, maps or plain values; parents own their children, and a
 * side table finds nodes by id. Changes to the tree bring sibling row numbers and that table up to
 * date before listeners are told.
 */
#include "zvireoitemmodel.h"

#include <zglobal.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// Indices

ZVariant ZVireoModelIndex::toVariant() const
{
    ZVariantMap m;
    m["row"] = row;
    m["column"] = column;
    // The id travels as a double, which is exact for whole numbers up to 2^53.
    m["id"] = static_cast<double>(parentId);
    m["model"] = model ? ZVariant(const_cast<ZVireoItemModel *>(model)) : ZVariant::null();
    m["valid"] = isValid();
    return m;
}

// Reads back what toVariant wrote, except `valid`, which is ignored. A value that is not a map, or
// whose row or column does not convert to an integer, gives a default index rather than an error.
ZVireoModelIndex ZVireoModelIndex::fromVariant(const ZVariant &v)
{
    ZVireoModelIndex i;
    if (!v.holds<std::shared_ptr<ZVariantMap>>())
        return i;
    const ZVariantMap m = v.toMap();
    auto get = [&m](const char *k) {
        auto it = m.find(k);
        return it == m.end() ? ZVariant() : it->second;
    };
    bool ok = false;
    i.row = get("row").toInt(&ok);
    if (!ok)
        return {};
    i.column = get("column").toInt(&ok);
    if (!ok)
        return {};
    i.parentId = static_cast<long long>(get("id").toDouble());
    // An object that is not an item model casts to null, so the callers' comparison with `this`
    // turns it away.
    i.model = zobject_cast<ZVireoItemModel>(get("model").toObject());
    return i;
}

// ---------------------------------------------------------------------------
// ZVireoItemModel

namespace {
using IM = ZVireoItemModel;
constexpr ZMetaMethodData kModelMethods[] = {
    zvSignal("dataChanged(int,int,double)", "row,column,parentId"),
    zvSignal("modelReset()"),
    zvSignal("rowsChanged()"),
    zvSignal("rowsInserted(double,int,int)", "parentId,first,count"),
    zvSignal("rowsRemoved(double,int,int)", "parentId,first,count"),
    zvMethod<&IM::dataOf>("data(ZVariant,int)", "index,role", "ZVariant"),
    zvMethod<&IM::setDataOf>("setData(ZVariant,ZVariant,int)", "index,value,role", "bool"),
    zvMethod<&IM::indexOf>("index(int,int,ZVariant)", "row,column,parent", "ZVariant"),
    zvMethod<&IM::rowCountOf>("rowCount(ZVariant)", "parent", "int"),
    zvMethod<&IM::columnCountOf>("columnCount(ZVariant)", "parent", "int"),
    zvMethod<&IM::parentOfIndex>("parent(ZVariant)", "index", "ZVariant"),
};
constexpr ZClassInfoData kModelInfo[] = {{"ZML.Element", "anonymous"}};

using TM = ZVireoTreeModel;
constexpr ZMetaMethodData kTreeMethods[] = {
    zvSignal("rowsListChanged()"),
    zvSignal("columnsChanged()"),
    zvMethod<&TM::insertRows>("insertRows(int,ZVariantList,ZVariant)", "row,rows,parent", "bool"),
    zvMethod<&TM::removeRows>("removeRows(int,int,ZVariant)", "row,count,parent", "bool"),
};
constexpr ZMetaPropertyData kTreeProperties[] = {
    zvProperty<&TM::rows, &TM::setRows>("rows", TM::RowsListChanged),
    zvProperty<&TM::columns, &TM::setColumns>("columns", TM::ColumnsChanged),
};
constexpr ZClassInfoData kTreeInfo[] = {{"ZML.Element", "TreeModel"}, {"DefaultProperty", "rows"}};

using TRW = ZVireoTreeRow;
constexpr ZMetaMethodData kRowMethods[] = {zvSignal("changed()")};
// The properties all notify through the one `Changed` signal, so the single connection made in
// `build` hears of an edit to any of them.
constexpr ZMetaPropertyData kRowProperties[] = {
    zvProperty<&TRW::display, &TRW::setDisplay>("display", TRW::Changed),
    zvProperty<&TRW::decoration, &TRW::setDecoration>("decoration", TRW::Changed),
    zvProperty<&TRW::edit, &TRW::setEdit>("edit", TRW::Changed),
    zvProperty<&TRW::toolTip, &TRW::setToolTip>("toolTip", TRW::Changed),
    zvProperty<&TRW::rows, &TRW::setRows>("rows", TRW::Changed),
};
constexpr ZClassInfoData kRowInfo[] = {{"ZML.Element", "TreeRow"}, {"DefaultProperty", "rows"}};

// The position in this array is the role number, as `roleNames` assigns it. `build` repeats the
// same names for row objects, and `collectUserRoles` leaves them out of the user roles, so a new
// name has to be added in all these places.
const char *const kRoleNames[] = {"display", "decoration", "edit", "toolTip"};
// Bounds the recursion of `build`. Top level rows have depth 0, so rows at depth 64 are still
// built and a list at depth 65 is dropped with a warning.
constexpr int kMaxDepth = 64;
}  // namespace

ZVIREO_META_OBJECT(ZVireoItemModel, ZObject, kModelInfo, zvNone, kModelMethods, zvNone)
ZVIREO_META_OBJECT(ZVireoTreeModel, ZVireoItemModel, kTreeInfo, zvNone, kTreeMethods, kTreeProperties)
ZVIREO_META_OBJECT(ZVireoTreeRow, ZObject, kRowInfo, zvNone, kRowMethods, kRowProperties)

void ZVireoTreeRow::setRole(int role, const ZVariant &v)
{
    // The type is compared as well, so a value that compares equal but has another type still
    // counts as a change.
    if (m_roles[role].typeId() == v.typeId() && m_roles[role] == v)
        return;
    m_roles[role] = v;
    zvNotify(this, Changed);
}

// Notifies even when the list is the same, and a tree model that uses this row then rebuilds
// itself.
void ZVireoTreeRow::setRows(const ZVariantList &rows)
{
    m_rows = rows;
    zvNotify(this, Changed);
}

std::map<int, std::string> ZVireoItemModel::roleNames() const
{
    std::map<int, std::string> r;
    for (int i = 0; i < 4; ++i)
        r[i] = kRoleNames[i];
    return r;
}

// Gives -1 for an unknown name. If two roles shared a name, the lowest number would win, since the
// map is walked in key order.
int ZVireoItemModel::roleOf(const std::string &name) const
{
    for (const auto &[role, n] : roleNames())
        if (n == name)
            return role;
    return -1;
}

// Keys the values by role name instead of number. A role the cell has no value for is still
// present in the map, holding an invalid value.
ZVariantMap ZVireoItemModel::cellData(const ZVireoModelIndex &index) const
{
    ZVariantMap m;
    for (const auto &[role, name] : roleNames())
        m[name] = data(index, role);
    // A cell without a display value shows no text.
    if (!m["display"].isValid())
        m["display"] = ZString();
    return m;
}

void ZVireoItemModel::emitDataChanged(const ZVireoModelIndex &index)
{
    zvEmit(this, DataChanged, index.row, index.column, static_cast<double>(index.parentId));
}

void ZVireoItemModel::emitRowsInserted(long long parentId, int first, int count)
{
    zvEmit(this, RowsInserted, static_cast<double>(parentId), first, count);
}

void ZVireoItemModel::emitRowsRemoved(long long parentId, int first, int count)
{
    zvEmit(this, RowsRemoved, static_cast<double>(parentId), first, count);
}

ZVariant ZVireoItemModel::dataOf(const ZVariant &index, int role) const
{
    const ZVireoModelIndex i = ZVireoModelIndex::fromVariant(index);
    if (i.model != this)
        return ZVariant();
    return data(i, role);
}

// Counts a refused write both when the index belongs elsewhere and when `setData` itself says no,
// so the counter covers each way a script's write can fail here.
bool ZVireoItemModel::setDataOf(const ZVariant &index, const ZVariant &value, int role)
{
    const ZVireoModelIndex i = ZVireoModelIndex::fromVariant(index);
    if (i.model != this) {
        zmlWarning(this, "setData: the index does not belong to this model");
        ++m_refusedWrites;
        return false;
    }
    const bool ok = setData(i, value, role);
    if (!ok)
        ++m_refusedWrites;
    return ok;
}

ZVariant ZVireoItemModel::indexOf(int row, int column, const ZVariant &parent) const
{
    ZVireoModelIndex p = ZVireoModelIndex::fromVariant(parent);
    // A parent that is unreadable or from another model is taken as the top level. `insertRows`
    // and `removeRows` are stricter: through `parentNode` they refuse a valid index of another
    // model.
    if (p.model != this)
        p = {};
    return index(row, column, p).toVariant();
}

int ZVireoItemModel::rowCountOf(const ZVariant &parent) const
{
    ZVireoModelIndex p = ZVireoModelIndex::fromVariant(parent);
    return rowCount(p.model == this ? p : ZVireoModelIndex{});
}

int ZVireoItemModel::columnCountOf(const ZVariant &parent) const
{
    ZVireoModelIndex p = ZVireoModelIndex::fromVariant(parent);
    return columnCount(p.model == this ? p : ZVireoModelIndex{});
}

ZVariant ZVireoItemModel::parentOfIndex(const ZVariant &index) const
{
    const ZVireoModelIndex i = ZVireoModelIndex::fromVariant(index);
    return i.model == this ? parentOf(i).toVariant() : ZVireoModelIndex{}.toVariant();
}

// ---------------------------------------------------------------------------
// ZVireoTreeModel

ZVireoTreeModel::ZVireoTreeModel(ZObject *parent) : ZVireoItemModel(parent) {}
ZVireoTreeModel::~ZVireoTreeModel() = default;

// Appends a node for each entry of `rows` to `parent`, then recurses into that entry's own rows.
// It sends no signals and does not collect user roles; `setRows` and `insertRows` do both once the
// whole tree is in place.
void ZVireoTreeModel::build(Node *parent, const ZVariantList &rows, int depth)
{
    if (depth > kMaxDepth) {
        zmlWarning(this, "TreeModel: rows nested deeper than " + std::to_string(kMaxDepth) + " levels are left out");
        return;
    }
    for (const ZVariant &r : rows) {
        auto node = std::make_unique<Node>();
        node->parent = parent;
        // The size before the node is appended is the row it will get.
        node->row = static_cast<int>(parent->children.size());
        auto *rowObject = zobject_cast<ZVireoTreeRow>(r.toObject());
        if (rowObject) {
            const char *const names[] = {"display", "decoration", "edit", "toolTip"};
            for (const char *n : names)
                if (ZVariant v = rowObject->property(n); v.isValid())
                    node->roles[n] = v;
            // Any change in a row object rebuilds the whole tree from the stored list. The
            // connection is kept so that `setRows` can cut it; otherwise each rebuild would add
            // another one for the same object.
            m_rowConnections.push_back(
                zvConnect(rowObject, ZVireoTreeRow::Changed, this, [this](ZVariant **) { setRows(m_rowsList); }));
        } else if (r.holds<std::shared_ptr<ZVariantMap>>()) {
            // Every key except `children` becomes a role, including names outside the four
            // built-in ones.
            for (const auto &[k, v] : r.toMap())
                if (k != "children")
                    node->roles[k] = v;
        } else {
            // A plain value is a row whose display is that value.
            node->roles["display"] = r;
        }
        // An id is the node's place in the table plus one, which leaves 0 free for the root.
        // Registering before recursing numbers parents ahead of their children: A with child B,
        // followed by C, get 1, 2 and 3 in a fresh table.
        m_byId.push_back(node.get());
        node->id = static_cast<long long>(m_byId.size());
        // The move below empties `node`, so the recursion needs this plain pointer. It stays good
        // because moving a unique_ptr does not move the node.
        Node *raw = node.get();
        parent->children.push_back(std::move(node));
        if (rowObject) {
            build(raw, rowObject->rows(), depth + 1);
        } else if (r.holds<std::shared_ptr<ZVariantMap>>()) {
            const ZVariantMap m = r.toMap();
            auto it = m.find("children");
            if (it != m.end()) {
                if (it->second.holds<std::shared_ptr<ZVariantList>>())
                    build(raw, it->second.toList(), depth + 1);
                else if (it->second.isValid())
                    zmlWarning(this, "TreeModel: \"children\" of a row must be a list");
            }
        }
    }
}

// Replaces the whole tree. The old connections, nodes, table and user roles go first, so ids start
// again at 1 and an index from before may name a different row. The signals come last, when
// listeners can already read the new rows and roles.
void ZVireoTreeModel::setRows(const ZVariantList &rows)
{
    m_rowsList = rows;
    for (auto &c : m_rowConnections)
        ZObject::disconnect(c);
    m_rowConnections.clear();
    m_root.children.clear();
    m_byId.clear();
    m_userRoles.clear();
    build(&m_root, rows, 0);
    collectUserRoles();
    zvNotify(this, RowsListChanged);
    zvNotify(this, ModelReset);
    zvNotify(this, RowsChanged);
}

bool ZVireoTreeModel::setColumns(int n)
{
    // A refused value leaves the column count as it was.
    if (n < 1) {
        zmlWarning(this, "TreeModel: columns must be at least 1, not " + std::to_string(n));
        return false;
    }
    // The reset goes out only when the assignment reports a change.
    if (zvAssign(this, m_columns, n, ColumnsChanged))
        zvNotify(this, ModelReset);
    return true;
}

void ZVireoTreeModel::collectUserRoles()
{
    // User roles: every other name, numbered from User in name order.
    std::vector<std::string> names;
    // Removed nodes leave null entries in the table, which are skipped here.
    for (Node *n : m_byId)
        if (n)
            for (const auto &[k, v] : n->roles)
                if (std::find(std::begin(kRoleNames), std::end(kRoleNames), k) == std::end(kRoleNames) &&
                    std::find(names.begin(), names.end(), k) == names.end())
                    names.push_back(k);
    std::sort(names.begin(), names.end());
    m_userRoles.clear();
    // Numbers depend on the full set of names. With `color` and `size`, `color` is User and `size`
    // is User + 1; adding `age` moves them to User + 1 and User + 2.
    for (std::size_t i = 0; i < names.size(); ++i)
        m_userRoles[ZVireoRole::User + static_cast<int>(i)] = names[i];
}

// An invalid index means the root. A valid one must belong to this model and sit in column 0, the
// column that carries children; anything else gives null, which the callers report as a failure.
ZVireoTreeModel::Node *ZVireoTreeModel::parentNode(const ZVariant &parent)
{
    const ZVireoModelIndex p = ZVireoModelIndex::fromVariant(parent);
    if (!p.isValid())
        return &m_root;
    return p.model == this && p.column == 0 ? rowNode(p) : nullptr;
}

// The root counts as 0 and a top level row as 1, which is just the depth `build` expects for that
// node's children.
int ZVireoTreeModel::depthOf(const Node *node) const
{
    int d = 0;
    for (const Node *n = node; n && n != &m_root; n = n->parent)
        ++d;
    return d;
}

bool ZVireoTreeModel::insertRows(int row, const ZVariantList &rows, const ZVariant &parent)
{
    Node *p = parentNode(parent);
    // A row equal to the number of children is allowed and appends.
    if (!p || row < 0 || row > static_cast<int>(p->children.size())) {
        zmlWarning(this, "insertRows: no place for rows at row " + std::to_string(row));
        return false;
    }
    if (rows.empty())
        return true;
    // Kept to find out below whether the new rows brought new role names.
    const auto rolesBefore = m_userRoles;
    // The new rows are built under a stand-in parent, then moved into place.
    Node scratch;
    scratch.id = p->id;
    build(&scratch, rows, depthOf(p));
    const int n = static_cast<int>(scratch.children.size());
    // Only the topmost new nodes point at `scratch`, which dies with this call. Deeper ones point
    // at nodes on the heap, whose addresses survive the move.
    for (auto &c : scratch.children)
        c->parent = p;
    p->children.insert(p->children.begin() + row, std::make_move_iterator(scratch.children.begin()),
                       std::make_move_iterator(scratch.children.end()));
    // Rows from the insertion point on have shifted. Inserting 2 rows at row 1 turns the old row 1
    // into row 3.
    for (std::size_t i = static_cast<std::size_t>(row); i < p->children.size(); ++i)
        p->children[i]->row = static_cast<int>(i);
    collectUserRoles();
    if (m_userRoles != rolesBefore) {
        // New role names renumber the user roles: the views load again.
        zvNotify(this, ModelReset);
    } else {
        emitRowsInserted(p->id, row, n);
    }
    zvNotify(this, RowsChanged);
    return true;
}

bool ZVireoTreeModel::removeRows(int row, int count, const ZVariant &parent)
{
    Node *p = parentNode(parent);
    if (!p || row < 0 || count < 0 || row + count > static_cast<int>(p->children.size())) {
        zmlWarning(this, "removeRows: no rows " + std::to_string(row) + " to " + std::to_string(row + count - 1));
        return false;
    }
    if (count == 0)
        return true;
    // The removed nodes and their descendants leave the id table (their ids are not reused).
    std::vector<Node *> pending;
    // This walk has to come before the erase, which destroys the nodes: the table holds plain
    // pointers that would be left dangling. An explicit stack reaches descendants at any depth.
    for (int i = row; i < row + count; ++i)
        pending.push_back(p->children[static_cast<std::size_t>(i)].get());
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        m_byId[static_cast<std::size_t>(n->id - 1)] = nullptr;
        for (auto &c : n->children)
            pending.push_back(c.get());
    }
    p->children.erase(p->children.begin() + row, p->children.begin() + row + count);
    // The rows after the gap close up: removing 2 rows at row 1 makes the old row 3 row 1. User
    // roles are not collected again, so their numbers stay as they are.
    for (std::size_t i = static_cast<std::size_t>(row); i < p->children.size(); ++i)
        p->children[i]->row = static_cast<int>(i);
    emitRowsRemoved(p->id, row, count);
    zvNotify(this, RowsChanged);
    return true;
}

// Gives null for an id outside the table and for one whose node was removed.
const ZVireoTreeModel::Node *ZVireoTreeModel::nodeOf(long long id) const
{
    if (id == 0)
        return &m_root;
    if (id < 0 || id > static_cast<long long>(m_byId.size()))
        return nullptr;
    return m_byId[static_cast<std::size_t>(id - 1)];
}

// Resolves an index by position: the parent by id, then the child at `row`. An index therefore
// does not follow its row. After an insertion at row 0, an index with row 0 names the new row.
const ZVireoTreeModel::Node *ZVireoTreeModel::rowNode(const ZVireoModelIndex &index) const
{
    if (index.model != this || index.row < 0 || index.column < 0 || index.column >= m_columns)
        return nullptr;
    const Node *p = nodeOf(index.parentId);
    if (!p || index.row >= static_cast<int>(p->children.size()))
        return nullptr;
    return p->children[static_cast<std::size_t>(index.row)].get();
}

ZVireoTreeModel::Node *ZVireoTreeModel::rowNode(const ZVireoModelIndex &index)
{
    // Adding const picks the overload above, so both share one set of checks. Casting it away
    // again is allowed because this model is not const here.
    return const_cast<Node *>(static_cast<const ZVireoTreeModel *>(this)->rowNode(index));
}

int ZVireoTreeModel::rowCount(const ZVireoModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_root.children.size());
    // Children hang from column 0 only, so the other cells of a row report none.
    if (parent.column != 0)
        return 0;
    const Node *n = rowNode(parent);
    return n ? static_cast<int>(n->children.size()) : 0;
}

int ZVireoTreeModel::columnCount(const ZVireoModelIndex &) const
{
    return m_columns;
}

// Gives an invalid index when the parent cannot be found or the row or column is out of range.
ZVireoModelIndex ZVireoTreeModel::index(int row, int column, const ZVireoModelIndex &parent) const
{
    long long pid = 0;
    if (parent.isValid()) {
        const Node *p = rowNode(parent);
        if (!p)
            return {};
        pid = p->id;
    }
    const Node *p = nodeOf(pid);
    if (!p || row < 0 || row >= static_cast<int>(p->children.size()) || column < 0 || column >= m_columns)
        return {};
    return ZVireoModelIndex{row, column, pid, this};
}

ZVireoModelIndex ZVireoTreeModel::parentOf(const ZVireoModelIndex &index) const
{
    const Node *n = rowNode(index);
    if (!n || !n->parent || n->parent == &m_root)
        return {};
    const Node *p = n->parent;
    // The parent's index is always in column 0, with the id of its own parent. For a child of top
    // level row 1 that is row 1, column 0 under the root; a top level row has no parent and
    // returned above.
    return ZVireoModelIndex{p->row, 0, p->parent ? p->parent->id : 0, this};
}

std::map<int, std::string> ZVireoTreeModel::roleNames() const
{
    std::map<int, std::string> r = ZVireoItemModel::roleNames();
    for (const auto &[k, v] : m_userRoles)
        r[k] = v;
    return r;
}

// Turns the role number into a name, then looks that name up in the node. An unknown role, or one
// the row does not have, gives an invalid value.
ZVariant ZVireoTreeModel::data(const ZVireoModelIndex &index, int role) const
{
    const Node *n = rowNode(index);
    if (!n)
        return ZVariant();
    const auto names = roleNames();
    auto rn = names.find(role);
    if (rn == names.end())
        return ZVariant();
    auto it = n->roles.find(rn->second);
    if (it == n->roles.end())
        return ZVariant();
    // A list holds one value per column, while a single value belongs to column 0. With ["a",
    // "b"], column 1 gives "b" and column 2 nothing.
    if (it->second.holds<std::shared_ptr<ZVariantList>>()) {
        const ZVariantList l = it->second.toList();
        return index.column < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(index.column)] : ZVariant();
    }
    return index.column == 0 ? it->second : ZVariant();
}

bool ZVireoTreeModel::setData(const ZVireoModelIndex &index, const ZVariant &value, int role)
{
    Node *n = rowNode(index);
    if (!n) {
        zmlWarning(this, "setData: no cell at row " + std::to_string(index.row) + ", column " +
                             std::to_string(index.column));
        return false;
    }
    const auto names = roleNames();
    auto rn = names.find(role);
    if (rn == names.end()) {
        zmlWarning(this, "setData: unknown role " + std::to_string(role));
        return false;
    }
    // Writes one column of a role. A single value turns into a list once a later column is
    // written: "a" with "x" stored in column 2 becomes ["a", empty, "x"]. A write to column 0 of a
    // single value keeps it single.
    auto store = [&](const std::string &name, const ZVariant &v) {
        ZVariant &slot = n->roles[name];
        if (slot.holds<std::shared_ptr<ZVariantList>>() || index.column > 0) {
            ZVariantList l = slot.holds<std::shared_ptr<ZVariantList>>() ? slot.toList()
                                                                         : ZVariantList{slot};
            if (static_cast<int>(l.size()) <= index.column)
                l.resize(static_cast<std::size_t>(index.column) + 1);
            l[static_cast<std::size_t>(index.column)] = v;
            slot = l;
        } else {
            slot = v;
        }
    };
    store(rn->second, value);
    // An edit also replaces the display text, so the cell shows what was entered. Both writes
    // precede the one signal, so listeners read them together.
    if (role == ZVireoRole::Edit)
        store("display", ZVariant(value.toString()));
    emitDataChanged(index);
    return true;
}
