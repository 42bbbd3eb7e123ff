/*
 * Tests the tree model alone, then the tree view, header views and selection rectangle on top of
 * it, and finally a tree of 100,000 rows. Data runs from the model through the view into the
 * delegates' texts, and an edit runs back through the view's commit into the model. Cells are
 * looked up by view row, which counts only rows whose parents are expanded, so the same node
 * changes its number as nodes open and close. The large tree tests compare cell pointers and read
 * the counts of created cells and layouts, which show how much work a change caused.
 */
#include "templatesexttest.h"

#include <zvireodelegates.h>
#include <zvireoitemmodel.h>
#include <zvireoselectionrectangle.h>
#include <zvireotableview.h>
#include <zvireotext.h>

#include <set>

TEST(TemplatesExtTreeModel, DataAndSetDataByRole)
{
    ZVireoTreeModel m;
    ZVariantMap fruit;
    fruit["display"] = "Fruit";
    fruit["edit"] = "fruit";
    ZVariantMap apple;
    // A list holds one display value per column, so column 0 reads "Apple" and column 1 "red". A
    // single value, as in the rows around it, fills column 0 only.
    apple["display"] = ZVariantList{ZVariant("Apple"), ZVariant("red")};
    fruit["children"] = ZVariantList{ZVariant(apple)};
    m.setColumns(2);
    m.setRows({ZVariant(fruit), ZVariant("Stone")});
    EXPECT_EQ(m.rowCount(), 2);
    const ZVireoModelIndex f = m.index(0, 0);
    EXPECT_EQ(m.rowCount(f), 1);
    // The arguments are row, column and parent: the second column of the first child of "Fruit".
    const ZVireoModelIndex a1 = m.index(0, 1, f);
    EXPECT_EQ(m.data(a1, ZVireoRole::Display).toString().toStdString(), "red");
    EXPECT_EQ(m.parentOf(a1), f);
    EXPECT_FALSE(m.data(a1, ZVireoRole::Edit).isValid());  // no edit value: undefined
    EXPECT_EQ(m.data(m.index(1, 0), ZVireoRole::Display).toString().toStdString(), "Stone");
    // An edit writes the edit value and the display text.
    EXPECT_TRUE(m.setData(f, ZVariant("veg"), ZVireoRole::Edit));
    EXPECT_EQ(m.data(f, ZVireoRole::Edit).toString().toStdString(), "veg");
    EXPECT_EQ(m.data(f, ZVireoRole::Display).toString().toStdString(), "veg");
    // The second column of a row that had one value becomes a list.
    EXPECT_TRUE(m.setData(m.index(1, 1), ZVariant("pit"), ZVireoRole::Display));
    EXPECT_EQ(m.data(m.index(1, 0), ZVireoRole::Display).toString().toStdString(), "Stone");
    EXPECT_EQ(m.data(m.index(1, 1), ZVireoRole::Display).toString().toStdString(), "pit");
    // Indices outside the model are refused; through a map they round-trip.
    EXPECT_FALSE(m.index(5, 0).isValid());
    EXPECT_FALSE(m.index(0, 2).isValid());
    // An index put together by hand can name a row the model does not have; setData returns false
    // for it.
    EXPECT_FALSE(m.setData(ZVireoModelIndex{7, 0, 0, &m}, ZVariant("x"), ZVireoRole::Display));
    EXPECT_EQ(ZVireoModelIndex::fromVariant(a1.toVariant()), a1);
    // A refused column count leaves the old one in force.
    EXPECT_FALSE(m.setColumns(0));
    EXPECT_EQ(m.columns(), 2);
}

// A tree view whose delegate follows the style's rules for editing (the edit role when
// the model has an edit value, else the display role; the view's commit writes back).
static const char *kTree = R"(
TreeView {
    id: view
    width: 400; height: 300
    model: TreeModel {
        TreeRow { display: "Fruit"; edit: "fruit"; TreeRow { display: "Apple" } TreeRow { display: "Pear" } }
        TreeRow { display: "Stone" }
    }
    delegate: T.TreeViewDelegate {
        id: control
        required property int row
        required property var model
        implicitWidth: 100; implicitHeight: 20
        contentItem: Text { text: control.model.display; visible: !control.editing }
        indicator: Item { implicitWidth: 20; implicitHeight: 20; width: 20; height: 20 }
        TableView.editDelegate: FocusScope {
            width: parent.width; height: parent.height
            readonly property int __role: control.treeView.model.data(control.treeView.index(row, column), Zu.EditRole) !== undefined ? Zu.EditRole : Zu.DisplayRole
            T.TextField {
                id: textField
                width: parent.width; height: 20
                text: control.treeView.model.data(control.treeView.index(row, column), __role)
                focus: true
            }
            TableView.onCommit: TableView.view.model.setData(TableView.view.index(row, column), textField.text, __role)
            Component.onCompleted: textField.selectAll()
        }
    }
}
)";

TEST_F(TemplatesExtTest, TreeViewDelegateEditRoundTrip)
{
    ZObject *v = create(kTree);
    ASSERT_TRUE(v) << joinedWarnings();
    auto *view = zobject_cast<ZVireoTreeView>(v);
    ASSERT_TRUE(view);
    // The nodes start collapsed, so only the two top-level rows count.
    EXPECT_EQ(view->rows(), 2);
    auto *node = zobject_cast<ZVireoTreeViewDelegate>(view->itemAtCell(0, 0));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->treeView(), view);
    EXPECT_TRUE(node->isTreeNode());
    EXPECT_TRUE(node->hasChildren());
    EXPECT_FALSE(node->isExpanded());

    ZVireoSceneDriver &d = drive(v);
    // A click on the indicator expands the node.
    d.click(node->indicator());
    // "Fruit" adds its two children: row 0 is "Fruit", 1 "Apple", 2 "Pear" and 3 "Stone". The
    // edits below use these numbers.
    EXPECT_EQ(view->rows(), 4);
    // The cell is looked up again, so the check holds even if expanding had put another item in
    // row 0.
    node = zobject_cast<ZVireoTreeViewDelegate>(view->itemAtCell(0, 0));
    EXPECT_TRUE(node->isExpanded());
    auto *apple = zobject_cast<ZVireoTreeViewDelegate>(view->itemAtCell(1, 0));
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->depth(), 1);
    EXPECT_FALSE(apple->hasChildren());
    EXPECT_EQ(text(apple, "control.model.display"), "Apple");

    // A node with an edit value is edited through the edit role.
    view->edit(view->index(0, 0));
    ASSERT_TRUE(view->editorItem());
    EXPECT_TRUE(node->isEditing());
    // The id is resolved in the editor's own scope, as each edit has its own editor item.
    auto *field = zobject_cast<ZVireoTextInput>(obj(view->editorItem(), "textField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "fruit");
    // The editor selects its whole text on completion, so the typing that follows replaces "fruit"
    // instead of adding to it.
    EXPECT_EQ(field->selectedText(), "fruit");
    EXPECT_TRUE(field->hasActiveFocus());
    d.type("veg");
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(view->editorItem(), nullptr);
    EXPECT_FALSE(node->isEditing());
    ZVireoItemModel *model = view->itemModel();
    EXPECT_EQ(model->data(view->modelIndex(0, 0), ZVireoRole::Edit).toString().toStdString(), "veg");
    // The commit wrote the edit role, but the delegate shows the display role; the text changes
    // because the model's setData updates both for an edit.
    EXPECT_EQ(text(node, "control.contentItem.text"), "veg");

    // Without an edit value the display role is edited and written.
    view->edit(view->index(1, 0));
    // The first editor is gone after its commit, so the field has to be fetched from the new one.
    field = zobject_cast<ZVireoTextInput>(obj(view->editorItem(), "textField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Apple");
    d.type("Plum");
    d.key(ZVireo::Key_Enter);
    EXPECT_EQ(model->data(view->modelIndex(1, 0), ZVireoRole::Display).toString().toStdString(), "Plum");
    // The model returned undefined for the edit role, so the editor fell back to the display role;
    // committing must not leave an edit value behind.
    EXPECT_FALSE(model->data(view->modelIndex(1, 0), ZVireoRole::Edit).isValid());

    // Escape closes without writing.
    view->edit(view->index(2, 0));
    // The typing goes to the focused field of the open editor, so there is an unsaved change for
    // Escape to discard.
    d.type("Quince");
    d.key(ZVireo::Key_Escape);
    EXPECT_EQ(view->editorItem(), nullptr);
    EXPECT_EQ(model->data(view->modelIndex(2, 0), ZVireoRole::Display).toString().toStdString(), "Pear");
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtTest, TableViewSelectsByItsSelectionBehavior)
{
    ZObject *v = create(R"(
TreeView {
    width: 400; height: 300
    model: TreeModel { columns: 2; TreeRow { display: ["a", "b"] } TreeRow { display: ["c", "d"] } }
    delegate: T.TreeViewDelegate { implicitWidth: 50; implicitHeight: 20; required property int row }
}
)");
    ASSERT_TRUE(v);
    auto *view = zobject_cast<ZVireoTreeView>(v);
    EXPECT_EQ(view->columns(), 2);
    EXPECT_EQ(view->columnWidth(1), 50);
    // Two columns of 50 make 100.
    EXPECT_EQ(num(v, "contentWidth"), 100);
    // Looks the cell up anew at each call. The results are used without a null check, which needs
    // the cells to be loaded: two rows of 20 and two columns of 50 fit well within the 400 × 300
    // view.
    auto cell = [&](int r, int c) { return zobject_cast<ZVireoTreeViewDelegate>(view->itemAtCell(r, c)); };
    EXPECT_EQ(cell(1, 1)->x(), 50);
    EXPECT_EQ(cell(1, 1)->y(), 20);
    // The second column shows data of the same row but is not the tree column, so it is no tree
    // node.
    EXPECT_FALSE(cell(0, 1)->isTreeNode());
    ZVireoSceneDriver &d = drive(v);
    d.click(cell(1, 1));
    EXPECT_EQ(view->currentRow(), 1);
    EXPECT_EQ(view->currentColumn(), 1);
    EXPECT_TRUE(cell(1, 1)->isSelected());
    EXPECT_TRUE(cell(1, 1)->isCurrent());
    // With the default behavior a click selects the single cell, not its neighbour in the row.
    EXPECT_FALSE(cell(1, 0)->isSelected());
    zmlSetProperty(v, "selectionBehavior", 2);  // SelectRows
    d.click(cell(0, 0));
    // The click was on column 0, yet column 1 is selected with it. Being current still belongs to
    // one cell, and the old selection in row 1 is dropped.
    EXPECT_TRUE(cell(0, 1)->isSelected());
    EXPECT_FALSE(cell(0, 1)->isCurrent());
    EXPECT_FALSE(cell(1, 1)->isSelected());
    EXPECT_EQ(num(v, "TreeView.SelectRows"), 2);
    // With 0 nothing can be selected, but a click still moves the current cell, so row 1 becomes
    // current below.
    zmlSetProperty(v, "selectionBehavior", 0);
    d.click(cell(1, 0));
    EXPECT_FALSE(cell(1, 0)->isSelected());
    EXPECT_EQ(view->currentRow(), 1);
    // A model of another kind is refused.
    zmlSetProperty(v, "model", 3);
    EXPECT_TRUE(warned("model must be an item model"));
    // The refused value does not replace the model, so both rows are still there.
    EXPECT_EQ(view->rows(), 2);
}

TEST_F(TemplatesExtTest, HeaderViewsFollowTheirSyncView)
{
    ZObject *root = create(R"(
Item {
    TreeView {
        id: table
        width: 300; height: 200
        model: TreeModel { columns: 3; rows: ["a", "d"] }
        delegate: Item { implicitWidth: 60 + column * 10; implicitHeight: 25 }
    }
    T.HorizontalHeaderView {
        id: top
        syncView: table
        delegate: Text { required property var model; text: model[top.textRole] }
    }
    T.VerticalHeaderView {
        id: side
        syncView: table
        textRole: "modelData"
        delegate: Text { required property var model; text: model[side.textRole] }
    }
}
)");
    ASSERT_TRUE(root);
    auto *top = item<ZVireoHeaderView>(root, "top");
    auto *side = item<ZVireoHeaderView>(root, "side");
    ASSERT_TRUE(top && side);
    // A header takes one dimension from the table and has a single section in the other: 3 columns
    // by 1 row at the top, 2 rows by 1 column at the side.
    EXPECT_EQ(top->columns(), 3);
    EXPECT_EQ(top->rows(), 1);
    EXPECT_EQ(side->rows(), 2);
    EXPECT_EQ(side->columns(), 1);
    // Column c of the table is 60 + c × 10 wide, so column 2 is 80, and the header's content below
    // is 60 + 70 + 80 = 210 wide.
    EXPECT_EQ(top->columnWidth(2), 80);  // the table's column, not the title's width
    EXPECT_EQ(side->rowHeight(1), 25);
    // Without titles of its own a header numbers its sections from 1, so the section at index 1
    // reads "2" in both headers.
    EXPECT_EQ(text(top->itemAtCell(0, 1), "text"), "2");
    EXPECT_EQ(text(side->itemAtCell(1, 0), "text"), "2");
    EXPECT_EQ(num(root, "top.contentWidth"), 210);
    // Titles from the header's own list.
    zmlSetProperty(top, "headerModel", ZVariantList{ZVariant("Name"), ZVariant("Size"), ZVariant("Kind")});
    EXPECT_EQ(text(top->itemAtCell(0, 2), "text"), "Kind");
    // Without a sync view there are no sections.
    zmlSetProperty(side, "syncView", ZVariant::null());
    EXPECT_EQ(side->rows(), 0);
}

TEST_F(TemplatesExtTest, SelectionRectangleHandlesFollowAndDragTheSelection)
{
    ZObject *root = create(R"(
Item {
    width: 400; height: 300
    TreeView {
        id: table
        width: 300; height: 200
        model: TreeModel { columns: 3; rows: ["a", "d", "g"] }
        delegate: Item { implicitWidth: 50; implicitHeight: 20 }
    }
    T.SelectionRectangle {
        id: selection
        target: table
        topLeftHandle: handle
        bottomRightHandle: handle
        Component {
            id: handle
            Rectangle {
                width: 10; height: 10
                property bool shown: T.SelectionRectangle.control.active
                property bool dragged: T.SelectionRectangle.dragging
            }
        }
    }
}
)");
    ASSERT_TRUE(root) << joinedWarnings();
    auto *rect = item<ZVireoSelectionRectangle>(root, "selection");
    auto *table = item<ZVireoTableView>(root, "table");
    ASSERT_TRUE(rect && table);
    // Both handles exist before anything is selected; their `shown` property follows whether the
    // rectangle is active.
    ZVireoItem *tl = rect->topLeftHandleItem(), *br = rect->bottomRightHandleItem();
    ASSERT_TRUE(tl && br);
    EXPECT_NE(tl, br);  // one component, two instances
    EXPECT_FALSE(rect->isActive());
    EXPECT_FALSE(truth(tl, "shown"));
    // The arguments are the row and column of two opposite cells, both included: two columns of 50
    // and two rows of 20 give the 100 × 40 checked below.
    table->selectRange(0, 0, 1, 1);
    EXPECT_TRUE(rect->isActive());
    EXPECT_TRUE(truth(br, "shown"));
    EXPECT_EQ(rect->width(), 100);
    EXPECT_EQ(rect->height(), 40);
    // A handle is centred on its corner, so half of its 10 pixels is taken off: 100 - 5 = 95, 40 -
    // 5 = 35, and 0 - 5 = -5 for the top-left one.
    EXPECT_EQ(br->x(), 95);
    EXPECT_EQ(br->y(), 35);
    EXPECT_EQ(tl->x(), -5);
    // Dragging the bottom-right handle to the last cell extends the selection.
    ZVireoSceneDriver &d = drive(root);
    // This is the selection's bottom-right corner and so the middle of that handle. The table lies
    // at the root's origin, so its coordinates serve for the window too.
    d.pressAt({100, 40});
    EXPECT_TRUE(truth(br, "dragged"));
    EXPECT_FALSE(truth(tl, "dragged"));
    d.moveTo({120, 45});
    d.moveTo({140, 55});
    // The pointer ends at x 140 and y 55, which is column 2 (100 to 150) and row 2 (40 to 60). The
    // top-left cell stays as the fixed end of the selection.
    EXPECT_TRUE(table->isSelected(2, 2));
    EXPECT_TRUE(table->isSelected(0, 0));
    d.releaseAt({140, 55});
    EXPECT_FALSE(truth(br, "dragged"));
    // The rectangle now spans three columns of 50.
    EXPECT_EQ(rect->width(), 150);
    table->clearSelection();
    EXPECT_FALSE(rect->isActive());
}

// Views that create only what is shown: a tree of 100,000 rows.
class TemplatesExtLargeTree : public TemplatesExtTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since create() needs its engine and message handler.
        TemplatesExtTest::SetUp();
        // The tree view starts without a model. The `extra` property feeds the implicit width of
        // every delegate, so a test can resize all loaded cells with one write.
        root = create(R"(
Item {
    id: root
    width: 400; height: 300
    property real extra: 0
    TreeView {
        id: view
        width: 300; height: 200
        delegate: T.TreeViewDelegate {
            required property int row
            required property var model
            implicitWidth: 80 + root.extra; implicitHeight: 20
            contentItem: Text { text: parent.model.display }
        }
    }
    T.VerticalHeaderView { id: side; syncView: view; height: 200; delegate: Item { implicitWidth: 30; implicitHeight: 20 } }
}
)");
        ASSERT_TRUE(root) << joinedWarnings();
        view = item<ZVireoTreeView>(root, "view");
        // 100,000 rows, the first of which has 1,000 children.
        ZVariantList rows, children;
        // The children are plain strings; only row 0 needs a map, because it carries a "children"
        // entry.
        for (int i = 0; i < 1000; ++i)
            children.push_back(ZVariant("child " + std::to_string(i)));
        ZVariantMap first;
        first["display"] = "row 0";
        first["children"] = children;
        rows.push_back(ZVariant(first));
        for (int i = 1; i < 100000; ++i)
            rows.push_back(ZVariant("row " + std::to_string(i)));
        model.setColumns(3);
        model.setRows(rows);
        // The model is filled before the view gets it, so the view meets the complete tree. It is
        // passed as a pointer to a member of this fixture, which keeps ownership.
        zmlSetProperty(view, "model", ZVariant(static_cast<ZObject *>(&model)));
    }
    void TearDown() override
    {
        // The view lets go of the model before the base TearDown destroys the view. The pointer is
        // still null when SetUp stopped at its assertion.
        if (view)
            zmlSetProperty(view, "model", ZVariant::null());
        TemplatesExtTest::TearDown();
    }
    std::string cellText(int row, int column)
    {
        ZVireoItem *cell = view->itemAtCell(row, column);
        // The marker tells a missing cell from a loaded one whose text is empty, as in columns 1
        // and 2 of these one-value rows.
        return cell ? text(cell, "contentItem.text") : std::string("(not loaded)");
    }
    ZObject *root = nullptr;
    ZVireoTreeView *view = nullptr;
    ZVireoTreeModel model;
};

TEST_F(TemplatesExtLargeTree, CreatesTheRowsInViewAndReusesThemWhenScrolling)
{
    ASSERT_EQ(view->rows(), 100000);
    // 200 pixels of 20-pixel rows, and two rows beyond the edge: 12 rows of 3 cells.
    EXPECT_EQ(view->loadedCellCount(), 12 * 3);
    // As many cells were created as are loaded, so none was made just for measuring and thrown
    // away.
    EXPECT_EQ(view->createdCellCount(), 12 * 3);
    EXPECT_EQ(view->contentHeight(), 100000 * 20);
    EXPECT_EQ(cellText(9, 0), "row 9");
    // Row 20 starts at y 400, well past the 200 visible pixels and the two extra rows.
    EXPECT_EQ(view->itemAtCell(20, 0), nullptr);
    auto *side = item<ZVireoHeaderView>(root, "side");
    EXPECT_EQ(side->rows(), 100000);
    EXPECT_LE(side->createdCellCount(), 12);
    // Scrolling far: the cells of the old rows serve the new ones.
    for (double y : {20.0, 40.0, 1000000.0, 1999800.0}) {
        // The offsets cover a shift by one row, a jump to rows that share nothing with the old
        // ones, and the very end: 100,000 × 20 - 200 = 1,999,800. The count is of cells ever
        // created, so the limit of 72 holds over all four moves together.
        view->setContentY(y);
        EXPECT_LE(view->createdCellCount(), 2 * 12 * 3) << y;
    }
    EXPECT_EQ(view->contentY(), 1999800);
    // An empty text means that the cell is loaded and its column has no value.
    EXPECT_EQ(cellText(99999, 2), "");
    // The view now starts at row 1,999,800 / 20 = 99,990, so this row is in sight.
    EXPECT_EQ(cellText(99995, 0), "row 99995");
    ASSERT_TRUE(view->itemAtCell(99999, 0) && side->itemAtCell(99999, 0));
    EXPECT_EQ(view->itemAtCell(99999, 0)->y(), 99999 * 20);
    EXPECT_EQ(side->itemAtCell(99999, 0)->y(), 99999 * 20);  // the header follows
    EXPECT_EQ(side->contentY(), view->contentY());
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtLargeTree, ExpandAndCollapseTouchOnlyTheRowsThatChange)
{
    // The pointer is kept to show below that row 0 holds on to the very same item.
    ZVireoItem *top = view->itemAtCell(0, 0);
    const int created = view->createdCellCount();
    view->expand(0);
    EXPECT_EQ(view->rows(), 101000);
    EXPECT_EQ(view->itemAtCell(0, 0), top);  // the row above keeps its cell
    EXPECT_EQ(cellText(1, 0), "child 0");
    EXPECT_EQ(cellText(9, 0), "child 8");
    EXPECT_EQ(view->depth(1), 1);
    // The 1,000 children take rows 1 to 1000, so row 1001 is the old row 1, back at the top level.
    EXPECT_EQ(view->depth(1001), 0);
    EXPECT_LE(view->createdCellCount(), 2 * created);
    // Rows pushed out of view gave their cells to the new ones.
    EXPECT_EQ(view->itemAtCell(1003, 1), nullptr);
    view->positionViewAtRow(1003);
    EXPECT_EQ(cellText(1003, 0), "row 3");
    view->setContentY(0);
    // Scrolling away may have handed row 0's cell to another row, so the pointer is taken again
    // before collapsing.
    top = view->itemAtCell(0, 0);
    view->collapse(0);
    EXPECT_EQ(view->rows(), 100000);
    EXPECT_EQ(view->itemAtCell(0, 0), top);
    EXPECT_EQ(cellText(3, 1), "");
    EXPECT_EQ(cellText(3, 0), "row 3");
    EXPECT_LE(view->createdCellCount(), 2 * created);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtLargeTree, ASizeChangeOfTheCellsLaysOutOncePerFrame)
{
    // SetUp has already caused layouts, so the counts below are relative to this one.
    const int before = view->layoutCount();
    // Every loaded cell changes its implicit width: one layout on the next frame.
    zmlSetProperty(root, "extra", 20);
    // The change only marks the layout as due; nothing is computed until the clock reaches the
    // next frame.
    EXPECT_EQ(view->layoutCount(), before);
    advance(16);
    EXPECT_EQ(view->layoutCount(), before + 1);
    // 80 + 20 = 100 for each column, so column 1 also starts at x 100.
    EXPECT_EQ(view->itemAtCell(0, 1)->width(), 100);
    EXPECT_EQ(view->itemAtCell(0, 1)->x(), 100);
    // Asking for the geometry lays out at once.
    zmlSetProperty(root, "extra", 0);
    // Reading the width cannot return the stale 100, so the pending layout runs inside this call.
    EXPECT_EQ(view->columnWidth(1), 80);
    EXPECT_EQ(view->layoutCount(), before + 2);
    advance(16);
    // That layout settled the change, so the frame finds nothing left to do and the count stays.
    EXPECT_EQ(view->layoutCount(), before + 2);
}

TEST_F(TemplatesExtLargeTree, InsertionAndRemovalTouchOnlyTheRowsThatChange)
{
    ZVireoItem *top = view->itemAtCell(0, 0);
    // An invalid variant as the parent means the top level. The new rows take places 2 and 3,
    // which moves the old row 2 to 4.
    ASSERT_TRUE(model.insertRows(2, {ZVariant("new a"), ZVariant("new b")}, ZVariant()));
    EXPECT_EQ(view->rows(), 100002);
    EXPECT_EQ(view->itemAtCell(0, 0), top);
    EXPECT_EQ(cellText(2, 0), "new a");
    EXPECT_EQ(cellText(4, 0), "row 2");
    // Children of an expanded row: the rows below move, the rest stay.
    view->expand(0);
    // The parent travels as a variant. Row 0 keeps its place through the child changes below, so
    // one index serves for both calls.
    const ZVariant first = model.index(0, 0).toVariant();
    ASSERT_TRUE(model.insertRows(1, {ZVariant("child new")}, first));
    EXPECT_EQ(view->rows(), 100002 + 1001);
    EXPECT_EQ(cellText(1, 0), "child 0");
    // Place 1 among the children is view row 2, as the parent itself takes row 0.
    EXPECT_EQ(cellText(2, 0), "child new");
    EXPECT_EQ(cellText(3, 0), "child 1");
    EXPECT_EQ(view->depth(2), 1);
    ASSERT_TRUE(model.removeRows(0, 500, first));
    EXPECT_EQ(view->rows(), 100002 + 501);
    // The 500 removed are "child 0", "child new" and "child 1" to "child 498", which leaves 1,001
    // - 500 = 501 children.
    EXPECT_EQ(cellText(1, 0), "child 499");
    EXPECT_EQ(view->itemAtCell(0, 0), top);
    // Rows of a collapsed parent change nothing shown; the top level moves up.
    view->collapse(0);
    ASSERT_TRUE(model.removeRows(0, 3, ZVariant()));
    EXPECT_EQ(view->rows(), 99999);
    // The top level began with "row 0", "row 1", "new a" and "new b"; the first three are gone,
    // and 100,002 - 3 = 99,999 remain.
    EXPECT_EQ(cellText(0, 0), "new b");
    view->expand(2);  // a leaf: nothing
    EXPECT_EQ(view->rows(), 99999);
    // Out of range: refused with a warning, nothing changes.
    EXPECT_FALSE(model.removeRows(99998, 5, ZVariant()));
    EXPECT_FALSE(model.insertRows(-1, {ZVariant("x")}, ZVariant()));
    EXPECT_TRUE(warned("removeRows: no rows 99998 to 100002"));
    EXPECT_EQ(view->rows(), 99999);
    EXPECT_LE(view->createdCellCount(), 2 * 12 * 3);
    // A reset loads again with the cells the view has.
    std::set<ZVireoItem *> before;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 3; ++c)
            before.insert(view->itemAtCell(r, c));
    // Replaces the whole tree, children included, so the view drops from 99,999 rows to one.
    model.setRows({ZVariant("only")});
    EXPECT_EQ(view->rows(), 1);
    EXPECT_EQ(cellText(0, 0), "only");
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(before.count(view->itemAtCell(0, c))) << c;
}
