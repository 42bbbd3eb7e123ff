// The tree view delegate, the header views and the selection rectangle, through the
// engine with the plugin loaded, on real tree and table views.
#include "controltest.h"

#include <zvireodelegates.h>
#include <zvireoitemmodel.h>
#include <zvireoselectionrectangle.h>
#include <zvireotableview.h>
#include <zvireotext.h>

#include <zresource.h>

namespace {

// A tree model that refuses every write, with a warning, as a model with rules of
// its own does.
class RefusingModel : public ZVireoTreeModel {
    Z_OBJECT
public:
    bool setData(const ZVireoModelIndex &, const ZVariant &, int) override
    {
        zmlWarning(this, "setData: read-only");
        return false;
    }
};
constexpr ZClassInfoData kRefusingInfo[] = {{"ZML.Element", "anonymous"}};
}  // namespace
ZVIREO_META_OBJECT(RefusingModel, ZVireoTreeModel, kRefusingInfo, zvNone, zvNone, zvNone)

namespace {

// A tree of two columns: a node with two children, and a leaf.
const char *kTree = R"(
        TreeView {
            id: view
            width: 400; height: 300
            model: TreeModel {
                id: model
                columns: 2
                TreeRow { display: ["Fruit", "basket"]; edit: "fruit"
                          TreeRow { display: ["Apple", "red"]; TreeRow { display: "Seed" } }
                          TreeRow { display: ["Pear", "green"] } }
                TreeRow { display: ["Stone", "grey"] }
            }
            delegate: TreeViewDelegate {}
        }
)";

}  // namespace

class Views : public ControlTest {
protected:
    ZVireoTreeView *tree() { return zobject_cast<ZVireoTreeView>(object("view")); }
    ZVireoTreeViewDelegate *cell(int row, int column)
    {
        return zobject_cast<ZVireoTreeViewDelegate>(tree()->itemAtCell(row, column));
    }
    std::string cellText(int row, int column)
    {
        return engine->evaluate(cell(row, column), "contentItem.text").toString().toStdString();
    }
    // The edit field is the module's text field document; without it there is no
    // editing to test.
    static bool hasTextField()
    {
        return !ZResource::read(std::string("/zu/zml/ZuVireo/Controls/Verdant/TextField.zml")).isNull();
    }
    double of(ZObject *o, const std::string &expression) { return engine->evaluate(o, expression).toDouble(); }
    ZRgb colorOf(ZObject *o, const std::string &expression)
    {
        return engine->evaluate(o, expression).toColor().rgba();
    }
};

TEST_F(Views, TreeCellSizesIndentationAndArrow)
{
    ASSERT_TRUE(create(kTree));
    ZVireoTreeViewDelegate *node = cell(0, 0);
    ASSERT_TRUE(node);
    const double h = byVariant(40, 32);
    EXPECT_EQ(node->implicitHeight(), h);
    // Depth 0: the arrow box at 16, the text at 16 + 20 + 14.
    EXPECT_EQ(of(node, "indicator.x"), 16);
    EXPECT_EQ(of(node, "indicator.width"), 20);
    EXPECT_EQ(of(node, "contentItem.x"), 50);
    EXPECT_EQ(node->implicitWidth(), 50 + of(node, "implicitContentWidth") + node->rightPadding() + 16);
    EXPECT_EQ(of(node, "indicator.arrow.rotation"), 0);
    // A cell outside the tree column: the text at 16, no arrow over it.
    ZVireoTreeViewDelegate *side = cell(0, 1);
    EXPECT_EQ(of(side, "contentItem.x"), 16);
    EXPECT_EQ(side->implicitWidth(), 16 + of(side, "implicitContentWidth") + side->rightPadding() + 16);
    EXPECT_FALSE(side->indicator()->isVisible());
    EXPECT_TRUE(node->indicator()->isVisible());
    EXPECT_FALSE(cell(1, 0)->indicator()->isVisible());  // a leaf

    // Expanding by a click on the arrow turns it and indents the children.
    driver->click(node->indicator());
    EXPECT_TRUE(tree()->isExpanded(0));
    EXPECT_EQ(of(node, "indicator.arrow.rotation"), 90);
    EXPECT_EQ(cellText(1, 0), "Apple");
    driver->click(cell(1, 0)->indicator());
    EXPECT_EQ(cellText(2, 0), "Seed");
    EXPECT_EQ(of(cell(2, 0), "indicator.x"), 56);
    EXPECT_EQ(of(cell(2, 0), "contentItem.x"), 90);
    EXPECT_FALSE(cell(2, 0)->indicator()->isVisible());

    // Mirrored: the arrow box ends 16 from the right, the text ends 50 from it.
    ZVireoControlDriver::setMirrored(node, true);
    const double w = node->width();
    EXPECT_EQ(of(node, "indicator.x"), w - 36);
    EXPECT_EQ(node->leftPadding(), w - 50 - of(node, "implicitContentWidth"));
    EXPECT_EQ(of(node, "indicator.arrow.rotation"), 90);
    driver->click(node->indicator());  // collapse
    EXPECT_EQ(of(node, "indicator.arrow.rotation"), 180);
    EXPECT_EQ(tree()->rows(), 2);
    // Expanded again, the node shows its expanded child as it left it.
    value("view.expand(0)");
    EXPECT_EQ(tree()->rows(), 5);
    EXPECT_EQ(cellText(2, 0), "Seed");
    EXPECT_EQ(cellText(4, 0), "Stone");
    EXPECT_EQ(tree()->depth(3), 1);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, TreeKeysAndScriptExpandAndCollapse)
{
    ASSERT_TRUE(create(kTree));
    driver->click(cell(1, 0));  // current: Stone
    EXPECT_EQ(tree()->currentRow(), 1);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(tree()->currentRow(), 0);
    driver->key(ZVireo::Key_Right);
    EXPECT_TRUE(tree()->isExpanded(0));
    EXPECT_EQ(tree()->rows(), 4);
    driver->key(ZVireo::Key_Left);
    EXPECT_FALSE(tree()->isExpanded(0));
    value("view.expand(0)");
    EXPECT_EQ(cellText(2, 0), "Pear");
    value("view.collapse(0)");
    EXPECT_EQ(tree()->rows(), 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, TreeHighlightAndPaletteColours)
{
    ASSERT_TRUE(create(kTree));
    constexpr ZRgb base = 0xFFFFFFFF, alternate = 0xFFF5F5F5, highlight = 0xFF2A7AB8, windowText = 0xFF202020;
    for (int theme : {0, 1}) {
        set("root.Verdant.theme", ZVariant(theme));
        EXPECT_EQ(colorOf(cell(0, 0), "background.color"), base);
        EXPECT_EQ(colorOf(cell(1, 0), "background.color"), base);
        EXPECT_EQ(colorOf(cell(0, 0), "indicator.arrow.color"), windowText);
    }
    set("view.alternatingRows", true);
    EXPECT_EQ(colorOf(cell(1, 1), "background.color"), alternate);
    EXPECT_EQ(colorOf(cell(0, 1), "background.color"), base);
    // Cell selection: only the clicked cell.
    driver->click(cell(1, 1));
    EXPECT_EQ(colorOf(cell(1, 1), "background.color"), highlight);
    EXPECT_EQ(colorOf(cell(1, 0), "background.color"), alternate);
    // Row selection: the whole current row.
    set("view.selectionBehavior", ZVariant(2));
    driver->click(cell(0, 1));
    EXPECT_EQ(colorOf(cell(0, 0), "background.color"), highlight);
    EXPECT_EQ(colorOf(cell(0, 1), "background.color"), highlight);
    EXPECT_EQ(colorOf(cell(1, 1), "background.color"), alternate);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, EditingACellOfTheSecondColumnReachesTheModel)
{
    ASSERT_TRUE(create(kTree));
    if (!hasTextField())
        GTEST_SKIP() << "the module has no TextField document";
    driver->click(cell(0, 0)->indicator());
    ASSERT_EQ(tree()->rows(), 4);
    // A double click on Apple's second column opens its editor with the display text.
    driver->click(cell(1, 1));
    driver->click(cell(1, 1));
    ZVireoItem *editor = tree()->editorItem();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(cell(1, 1)->isEditing());
    EXPECT_FALSE(engine->evaluate(cell(1, 1), "contentItem.visible").toBool());
    auto *field = zobject_cast<ZVireoTextInput>(engine->evaluate(editor, "textField").toObject());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "red");
    EXPECT_EQ(field->selectedText(), "red");
    // The field stays inside its cell.
    EXPECT_LE(field->height(), cell(1, 1)->height());
    EXPECT_GE(field->y(), 0);
    EXPECT_EQ(field->x(), of(cell(1, 1), "contentItem.x"));
    driver->type("ruby");
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(tree()->editorItem(), nullptr);
    EXPECT_EQ(cellText(1, 1), "ruby");
    EXPECT_TRUE(engine->evaluate(cell(1, 1), "contentItem.visible").toBool());
    EXPECT_EQ(value("model.data(view.index(1, 1), Zu.DisplayRole)").toString().toStdString(), "ruby");

    // A node with an edit value is edited and written through the edit role; Return
    // on the current cell opens it.
    driver->click(cell(0, 0));
    driver->key(ZVireo::Key_Return);
    field = zobject_cast<ZVireoTextInput>(engine->evaluate(tree()->editorItem(), "textField").toObject());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "fruit");
    // Escape cancels.
    driver->type("nut");
    driver->key(ZVireo::Key_Escape);
    EXPECT_EQ(tree()->editorItem(), nullptr);
    EXPECT_EQ(value("model.data(view.index(0, 0), Zu.EditRole)").toString().toStdString(), "fruit");
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, ExpandingWhileEditingCommitsTheTypedText)
{
    ASSERT_TRUE(create(kTree));
    if (!hasTextField())
        GTEST_SKIP() << "the module has no TextField document";
    value("view.edit(view.index(1, 0))");  // Stone
    ASSERT_TRUE(tree()->editorItem());
    driver->type("Rock");
    value("view.expand(0)");
    EXPECT_EQ(tree()->editorItem(), nullptr);
    EXPECT_EQ(value("model.data(model.index(1, 0, undefined), Zu.DisplayRole)").toString().toStdString(), "Rock");
    EXPECT_EQ(cellText(3, 0), "Rock");
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, ACommitTheModelRefusesKeepsTheEditorOpen)
{
    ASSERT_TRUE(create(kTree));
    if (!hasTextField())
        GTEST_SKIP() << "the module has no TextField document";
    RefusingModel model;
    model.setColumns(2);
    model.setRows({ZVariant("Oak"), ZVariant("Elm")});
    set("view.model", ZVariant(static_cast<ZObject *>(&model)));
    value("view.edit(view.index(0, 0))");
    ZVireoItem *editor = tree()->editorItem();
    ASSERT_TRUE(editor);
    driver->type("Ash");
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(tree()->editorItem(), editor);
    auto *field = zobject_cast<ZVireoTextInput>(engine->evaluate(editor, "textField").toObject());
    EXPECT_EQ(field->text(), "Ash");
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("setData: read-only"), std::string::npos);
    set("view.model", ZVariant::null());
}

TEST_F(Views, BadInputLeavesTheViewAsItWas)
{
    ASSERT_TRUE(create(R"(
        TreeView {
            id: view
            width: 400; height: 300
            model: TreeModel { id: model; TreeRow { edit: "only an edit value" } TreeRow { display: "b" } }
            delegate: TreeViewDelegate {}
        }
    )"));
    // A row without a display value shows nothing and edits through the edit role.
    EXPECT_EQ(cellText(0, 0), "");
    if (hasTextField()) {
        value("view.edit(view.index(0, 0))");
        auto *field = zobject_cast<ZVireoTextInput>(engine->evaluate(tree()->editorItem(), "textField").toObject());
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), "only an edit value");
        driver->key(ZVireo::Key_Escape);
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
    // A row out of range: no cell, no editor, a warning.
    EXPECT_FALSE(value("model.data(view.index(7, 0), Zu.DisplayRole)").isValid());
    EXPECT_EQ(tree()->itemAtCell(7, 0), nullptr);
    value("view.edit(view.index(7, 0))");
    EXPECT_EQ(tree()->editorItem(), nullptr);
    EXPECT_NE(allWarnings().find("edit: the index is not a cell of this view"), std::string::npos);
    value("view.expand(7)");
    EXPECT_EQ(tree()->rows(), 2);
}

TEST_F(Views, HeaderCellsArePaddedCentredAndFollowTheTable)
{
    ASSERT_TRUE(create(R"(
        Item {
            width: 400; height: 300
            HorizontalHeaderView { id: top; syncView: table; x: table.x }
            VerticalHeaderView { id: side; syncView: table; y: table.y }
            TreeView {
                id: table
                x: 50; y: 50
                width: 300; height: 200
                model: TreeModel { columns: 3; TreeRow { display: ["a", "bb", "ccc"] } TreeRow { display: ["d", "e", "f"] } }
                delegate: TreeViewDelegate {}
            }
        }
        HorizontalHeaderView { id: lone }
    )"));
    ZObject *top = object("top"), *side = object("side");
    auto *topView = zobject_cast<ZVireoHeaderView>(top);
    auto *sideView = zobject_cast<ZVireoHeaderView>(side);
    // Titles: the section numbers from 1, 7.2 wide and 15.6 high in the label font
    // of 13 pixels (0.6 and 1.2 of the size per character and line).
    ZVireoItem *title = topView->itemAtCell(0, 1);
    ASSERT_TRUE(title);
    const double textW = of(title, "children[0].implicitWidth"), textH = of(title, "children[0].implicitHeight");
    EXPECT_EQ(title->implicitWidth(), textW + 16);
    EXPECT_EQ(title->implicitHeight(), textH + 16);
    EXPECT_EQ(of(title, "children[0].horizontalAlignment"), 4);  // AlignHCenter
    EXPECT_EQ(of(title, "children[0].verticalAlignment"), 128);  // AlignVCenter
    EXPECT_EQ(of(top, "implicitHeight"), textH + 16);
    EXPECT_EQ(of(top, "implicitWidth"), 300);
    EXPECT_EQ(of(side, "implicitHeight"), 200);
    EXPECT_EQ(of(side, "implicitWidth"), textW + 16);
    EXPECT_EQ(of(object("lone"), "implicitWidth"), 0);
    EXPECT_EQ(of(object("lone"), "implicitHeight"), 1);
    // Along the strip the cells take the table's column widths and row heights.
    auto *table = zobject_cast<ZVireoTableView>(object("table"));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(topView->itemAtCell(0, c)->width(), table->columnWidth(c));
        EXPECT_EQ(topView->itemAtCell(0, c)->x(), table->itemAtCell(0, c)->x());
    }
    EXPECT_EQ(sideView->itemAtCell(1, 0)->height(), byVariant(40, 32));
    EXPECT_EQ(sideView->itemAtCell(1, 0)->y(), table->itemAtCell(1, 0)->y());

    // A thicker header stretches its cells; its cells still ask for their text's room,
    // and the header returns to that size when it is let go.
    set("top.height", 50);
    EXPECT_EQ(title->height(), 50);
    EXPECT_EQ(title->implicitHeight(), textH + 16);
    set("top.height", ZVariant());
    EXPECT_EQ(of(top, "height"), textH + 16);
    set("side.width", 80);
    EXPECT_EQ(sideView->itemAtCell(0, 0)->width(), 80);
    set("side.width", ZVariant());
    EXPECT_EQ(of(side, "width"), textW + 16);

    // Colours: the header's background and foreground, the hint colour when disabled.
    for (int theme : {0, 1}) {
        set("root.Verdant.theme", ZVariant(theme));
        EXPECT_EQ(colorOf(title, "color"), color("top.Verdant.backgroundColor"));
        EXPECT_EQ(colorOf(title, "children[0].color"), color("top.Verdant.foreground"));
    }
    set("top.enabled", false);
    EXPECT_EQ(colorOf(title, "children[0].color"), color("top.Verdant.hintTextColor"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Views, SelectionRectangleHandlesAtBothCornersFollowADrag)
{
    ASSERT_TRUE(create(R"(
        Item {
            width: 400; height: 300
            TreeView {
                id: table
                width: 300; height: 200
                model: TreeModel { columns: 3; rows: ["a", "b", "c"] }
                delegate: TreeViewDelegate {}
            }
            SelectionRectangle { id: selection; target: table }
        }
    )"));
    auto *rect = zobject_cast<ZVireoSelectionRectangle>(object("selection"));
    auto *table = zobject_cast<ZVireoTableView>(object("table"));
    ASSERT_TRUE(rect && table);
    ZVireoItem *tl = rect->topLeftHandleItem(), *br = rect->bottomRightHandleItem();
    ASSERT_TRUE(tl && br);
    EXPECT_NE(tl, br);
    EXPECT_EQ(tl->implicitWidth(), 20);  // the slider handle's own, round
    EXPECT_FALSE(tl->isVisible());
    EXPECT_FALSE(br->isVisible());
    // The palette roles reach both handles, in both themes.
    for (int theme : {0, 1}) {
        set("root.Verdant.theme", ZVariant(theme));
        EXPECT_EQ(colorOf(tl, "palette.highlight"), 0xFF2A7AB8u);
        EXPECT_EQ(colorOf(br, "palette.highlight"), 0xFF2A7AB8u);
    }
    set("selection.palette.highlight", ZVariant(ZColor::fromRgba(0xFF112233)));
    EXPECT_EQ(colorOf(br, "palette.highlight"), 0xFF112233u);

    table->selectRange(0, 0, 1, 1);
    EXPECT_TRUE(tl->isVisible());
    EXPECT_TRUE(br->isVisible());
    const ZVireoRect a = table->cellRect(0, 0), b = table->cellRect(1, 1);
    EXPECT_EQ(tl->x() + tl->width() / 2, 0);
    EXPECT_EQ(br->x() + br->width() / 2, b.x + b.width - a.x);
    EXPECT_EQ(br->y() + br->height() / 2, b.y + b.height - a.y);
    // Hovering one handle leaves the other alone.
    driver->hover(br);
    EXPECT_TRUE(engine->evaluate(br, "handleHovered").toBool());
    EXPECT_FALSE(engine->evaluate(tl, "handleHovered").toBool());
    // Dragging the bottom-right handle to the last cell selects up to it.
    const ZVireoPoint from = ZVireoControlDriver::mapToWindow(br, {br->width() / 2, br->height() / 2});
    const ZVireoRect last = table->cellRect(2, 2);
    const ZVireoPoint to = ZVireoControlDriver::mapToWindow(table, {last.x + last.width / 2, last.y + last.height / 2});
    driver->scene().pressAt(from);
    EXPECT_TRUE(engine->evaluate(br, "handlePressed").toBool());
    EXPECT_FALSE(engine->evaluate(tl, "handlePressed").toBool());
    driver->moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
    driver->moveTo(to);
    EXPECT_TRUE(engine->evaluate(br, "handlePressed").toBool());
    EXPECT_TRUE(table->isSelected(2, 2));
    driver->scene().releaseAt(to);
    EXPECT_FALSE(engine->evaluate(br, "handlePressed").toBool());
    EXPECT_EQ(rect->width(), table->cellRect(2, 2).x + last.width - a.x);
    table->clearSelection();
    EXPECT_FALSE(tl->isVisible());
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}
