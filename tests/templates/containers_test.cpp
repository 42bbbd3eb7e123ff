// Containers: panes and their content size, pages, group boxes, tool separators,
// tab bars, swipe views, dialog button boxes, split views, stack views.
#include "templatestest.h"

#include <zvireocontainer.h>
#include <zvireopane.h>
#include <zvireosplitview.h>
#include <zvireostackview.h>

#include <zvireoflickable.h>

// A pane takes its content size from its child's implicit size when it has exactly one child, and
// reports 0 with none or several. An explicit contentWidth overrides that, as the frame with 7
// around a child of 100 shows.
TEST_F(TemplatesTest, PaneContentSizeFromItsOnlyChild)
{
    ZObject *o = create(R"(
Item {
    T.Pane { id: empty; padding: 12 }
    T.Pane {
        id: one
        padding: 12
        implicitWidth: contentWidth + leftPadding + rightPadding
        Rectangle { id: child; implicitWidth: 100; implicitHeight: 40 }
    }
    T.Pane {
        id: two
        Rectangle { implicitWidth: 100; implicitHeight: 40 }
        Rectangle { implicitWidth: 10; implicitHeight: 4 }
    }
    T.Frame { id: sized; contentWidth: 7; Rectangle { implicitWidth: 100 } }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "empty.contentWidth"), 0);
    EXPECT_EQ(num(o, "one.contentWidth"), 100);
    EXPECT_EQ(num(o, "one.contentHeight"), 40);
    // The content width of 100 plus a padding of 12 on either side.
    EXPECT_EQ(num(o, "one.implicitWidth"), 124);
    EXPECT_EQ(num(o, "two.contentWidth"), 0) << "several children: no single size";
    EXPECT_EQ(num(o, "sized.contentWidth"), 7);
    // The child is in the content item, which lies inside the paddings.
    EXPECT_EQ(obj(o, "child.parent"), obj(o, "one.contentItem"));
    EXPECT_EQ(num(o, "one.contentItem.x"), 12);
    ASSERT_TRUE(zmlSetProperty(obj(o, "child"), "implicitWidth", 60));
    // 60 + 12 + 12: the child's new implicit width passes through contentWidth into the pane's own
    // binding without a further call.
    EXPECT_EQ(num(o, "one.implicitWidth"), 84);
    // A content item given later takes the children along.
    ZObject *page = create(R"(
T.Pane {
    id: pane
    contentItem: Item { id: mine }
    Rectangle { id: inner; implicitWidth: 30; implicitHeight: 3 }
}
)");
    ASSERT_TRUE(page);
    // The declared child ends up in the supplied item rather than in a default one, and the
    // content width is still taken from it.
    EXPECT_EQ(obj(page, "inner.parent"), obj(page, "mine"));
    EXPECT_EQ(num(page, "contentWidth"), 30);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Checks how header, footer, spacing and padding divide a page of 200 by 300, then how a group box
// measures its label and how a separator derives its two direction flags. The footer starts
// invisible, so the same page is measured without and with it.
TEST_F(TemplatesTest, PageHeaderFooterAndGroupBoxLabel)
{
    ZObject *o = create(R"(
Item {
    T.Page {
        id: page
        width: 200; height: 300
        padding: 10
        spacing: 5
        header: Rectangle { id: head; implicitWidth: 150; implicitHeight: 40 }
        footer: Rectangle { id: foot; implicitHeight: 30; visible: false }
    }
    T.GroupBox {
        id: group
        title: "Options"
        label: Text { id: label; text: group.title; x: 3 }
    }
    T.GroupBox { id: untitled; label: Text { text: "" } }
    T.ToolSeparator { id: sep }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "page.implicitHeaderWidth"), 150);
    EXPECT_EQ(num(o, "page.implicitHeaderHeight"), 40);
    EXPECT_EQ(num(o, "page.implicitFooterHeight"), 0) << "an invisible footer counts 0";
    EXPECT_EQ(num(o, "head.y"), 0);
    // The header is stretched to the width of the page; its implicit 150 counts only towards
    // implicitHeaderWidth.
    EXPECT_EQ(num(o, "head.width"), 200);
    // Header 40, spacing 5 and top padding 10 add up to 55. The height is what remains above the
    // bottom padding: 300 - 55 - 10 = 235. The hidden footer takes neither height nor spacing.
    EXPECT_EQ(num(o, "page.contentItem.y"), 55);
    EXPECT_EQ(num(o, "page.contentItem.height"), 235);
    ASSERT_TRUE(zmlSetProperty(obj(o, "foot"), "visible", true));
    EXPECT_EQ(num(o, "page.implicitFooterHeight"), 30);
    // The footer sits at the bottom edge, 300 - 30 = 270. The content loses its 30 and one more
    // spacing of 5, so 235 becomes 200.
    EXPECT_EQ(num(o, "foot.y"), 270);
    EXPECT_EQ(num(o, "page.contentItem.height"), 200);

    // The text size depends on the font, so the width is only required to be positive and the
    // height is compared with the label's own.
    EXPECT_GT(num(o, "group.implicitLabelWidth"), 0);
    EXPECT_EQ(num(o, "group.implicitLabelHeight"), num(o, "label.implicitHeight"));
    // The group box leaves the label at the x its document gave it.
    EXPECT_EQ(num(o, "label.x"), 3);
    EXPECT_EQ(num(o, "label.y"), 0);
    EXPECT_EQ(num(o, "untitled.implicitLabelWidth"), 0);
    EXPECT_TRUE(flag(o, "sep.vertical"));
    // 1 is horizontal. The separator starts out vertical, so both flags have to flip.
    ASSERT_TRUE(zmlSetProperty(obj(o, "sep"), "orientation", 1));
    EXPECT_FALSE(flag(o, "sep.vertical"));
    EXPECT_TRUE(flag(o, "sep.horizontal"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The current index and the checked tab are kept in step both ways: a click on a tab moves the
// index, and a write to the index checks the tab. The content size comes from the tabs' implicit
// sizes, while their actual sizes come from the bar.
TEST_F(TemplatesTest, TabBarMakesTheClickedTabCurrentAndChecked)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.TabBar {
        id: bar
        width: 300; height: 40
        spacing: 1
        implicitWidth: contentWidth + leftPadding + rightPadding
        contentItem: ListView {
            model: bar.contentModel
            currentIndex: bar.currentIndex
            spacing: bar.spacing
            orientation: ListView.Horizontal
        }
        T.TabButton { id: first; implicitWidth: 50; implicitHeight: 30 }
        T.TabButton { id: second; implicitWidth: 70; implicitHeight: 36 }
        T.TabButton { id: third; implicitWidth: 60; implicitHeight: 30 }
    }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "bar.count"), 3);
    // The document sets no index; the first tab becomes current and checked by itself.
    EXPECT_EQ(num(o, "bar.currentIndex"), 0);
    EXPECT_TRUE(flag(o, "first.checked"));
    // The implicit widths 50 + 70 + 60 plus two gaps of 1 make 182. The height is that of the
    // tallest tab, 36.
    EXPECT_EQ(num(o, "bar.contentWidth"), 182);
    EXPECT_EQ(num(o, "bar.contentHeight"), 36);
    EXPECT_EQ(num(o, "bar.position"), num(o, "T.TabBar.Header"));
    // Tabs share the width.
    EXPECT_EQ(num(o, "first.width"), 298.0 / 3);
    // Each tab fills the height of the bar, whatever its implicit height.
    EXPECT_EQ(num(o, "second.height"), 40);
    driver->click(obj(o, "third"));
    EXPECT_EQ(num(o, "bar.currentIndex"), 2);
    EXPECT_TRUE(flag(o, "third.checked"));
    EXPECT_FALSE(flag(o, "first.checked"));
    ASSERT_TRUE(zmlSetProperty(obj(o, "bar"), "currentIndex", 1));
    EXPECT_TRUE(flag(o, "second.checked"));
    EXPECT_FALSE(flag(o, "third.checked"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The view and its list each hold a currentIndex, and the list's is bound to the view's. The test
// moves the index from either side and expects the other to follow with that binding intact.
TEST_F(TemplatesTest, SwipeViewCarriesTheListsIndexBack)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.SwipeView {
        id: view
        width: 200; height: 100
        contentItem: ListView {
            id: list
            model: view.contentModel
            currentIndex: view.currentIndex
            orientation: view.orientation
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
        }
        Rectangle { id: p0; implicitWidth: 50; implicitHeight: 20 }
        Rectangle { id: p1; implicitWidth: 80; implicitHeight: 10 }
    }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "view.count"), 2);
    // Largest implicit width and largest implicit height, taken from different pages: 80 from p1
    // and 20 from p0. The pages themselves are given the full 200 by 100 of the view.
    EXPECT_EQ(num(o, "view.contentWidth"), 80);
    EXPECT_EQ(num(o, "view.contentHeight"), 20);
    EXPECT_EQ(num(o, "p1.width"), 200);
    EXPECT_EQ(num(o, "p1.height"), 100);
    // The document binds the list's orientation to the view's, which works only if both
    // enumerations use the same number for horizontal.
    EXPECT_EQ(num(o, "ListView.Horizontal"), num(o, "view.orientation"));
    // The list's index changes (as a flick changes it): the view follows.
    auto *list = obj<ZVireoListView>(o, "list");
    ASSERT_TRUE(list);
    // Calls the C++ setter and not zmlSetProperty, as a write from the list itself would, so the
    // binding on currentIndex is not replaced.
    list->setCurrentIndex(1);
    EXPECT_EQ(num(o, "view.currentIndex"), 1);
    EXPECT_TRUE(zmlHasBinding(list, "currentIndex"));
    // The way back: the write to the view reaches the list through the surviving binding.
    ASSERT_TRUE(zmlSetProperty(obj(o, "view"), "currentIndex", 0));
    EXPECT_EQ(list->currentIndex(), 0);
}

// The box creates one button per flag from its delegate, orders them by its layout and aligns them
// through the list's implicit width. The test then checks that a click arrives as a role signal
// and that changing the flags rebuilds the row.
TEST_F(TemplatesTest, DialogButtonBoxMakesButtonsFromItsDelegate)
{
    ZObject *o = show(R"(
Item {
    id: root
    width: 640; height: 480
    property int rejects: 0
    property string lastClicked: ""
    T.DialogButtonBox {
        id: box
        width: 400; height: 50
        padding: 5
        spacing: 8
        alignment: Zu.AlignRight
        standardButtons: T.DialogButtonBox.Ok | T.DialogButtonBox.Cancel | T.DialogButtonBox.Help
        onRejected: root.rejects = root.rejects + 1
        onClicked: root.lastClicked = button.text
        delegate: T.Button { flat: true; implicitWidth: 60; implicitHeight: 30 }
        contentItem: ListView {
            id: list
            implicitWidth: contentWidth
            model: box.contentModel
            spacing: box.spacing
            orientation: ListView.Horizontal
        }
    }
}
)");
    ASSERT_TRUE(o);
    auto *box = obj<ZVireoDialogButtonBox>(o, "box");
    ASSERT_EQ(box->count(), 3);
    // The order comes from the button layout and not from the order of the flags, which names Ok
    // first.
    EXPECT_EQ(box->itemAt(0)->property("text").toString().toStdString(), "Help");
    EXPECT_EQ(box->itemAt(1)->property("text").toString().toStdString(), "Cancel");
    EXPECT_EQ(box->itemAt(2)->property("text").toString().toStdString(), "OK");
    // The delegate sets flat, so this shows that the button was made from it.
    EXPECT_TRUE(box->itemAt(2)->property("flat").toBool());
    // Three buttons of 60 and two gaps of 8 make 196.
    EXPECT_EQ(num(o, "box.contentWidth"), 196);
    EXPECT_EQ(num(o, "box.contentHeight"), 30);
    // Aligned right inside the paddings, at the list's implicit width.
    EXPECT_EQ(num(o, "list.width"), 196);
    // Box width less the right padding and the list's width, so the list starts at 199.
    EXPECT_EQ(num(o, "list.x"), 400 - 5 - 196);
    EXPECT_EQ(box->standardButton(ZVireoDialogButtonBox::Cancel), box->itemAt(1));
    driver->click(box->itemAt(1));
    // The test connects nothing to the button: the box turns the click on Cancel into rejected and
    // also reports the button through clicked.
    EXPECT_EQ(num(o, "rejects"), 1);
    EXPECT_EQ(text(o, "lastClicked"), "Cancel");
    // Removing a flag removes its button.
    ASSERT_TRUE(zmlSetProperty(box, "standardButtons", ZVireoDialogButtonBox::Ok));
    EXPECT_EQ(box->count(), 1);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Three items and the two handles between them are laid out in a row, then the first handle is
// hovered, pressed and dragged. The handle's own properties read the attached hovered and pressed
// states, so the test sees what a style document would see.
TEST_F(TemplatesTest, SplitViewHandlesReportHoverAndPressAndResize)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.SplitView {
        id: split
        width: 400; height: 100
        implicitWidth: implicitContentWidth
        handle: Rectangle {
            implicitWidth: 6
            implicitHeight: split.height
            property bool hot: T.SplitHandle.hovered
            property bool held: T.SplitHandle.pressed
            Rectangle { id: grip; property bool held: parent.held }
        }
        Rectangle { id: a; implicitWidth: 100; implicitHeight: 50 }
        Rectangle { id: b; implicitWidth: 120; implicitHeight: 70 }
        Rectangle { id: c; implicitWidth: 30 }
    }
}
)");
    ASSERT_TRUE(o);
    auto *split = obj<ZVireoSplitView>(o, "split");
    ASSERT_EQ(split->handles().size(), 2u);
    // Items of 100, 120 and 30 plus two handles of 6. The implicit height is the largest of the
    // items, 70.
    EXPECT_EQ(num(o, "split.implicitContentWidth"), 262);
    EXPECT_EQ(num(o, "split.implicitContentHeight"), 70);
    EXPECT_EQ(num(o, "a.width"), 100);
    // Positions add up from the left: b starts at 100 + 6 = 106 and c at 106 + 120 + 6 = 232. The
    // last item takes the remaining 400 - 232 = 168 in place of its implicit 30, and across the
    // split direction the items fill the full height.
    EXPECT_EQ(num(o, "b.x"), 106);
    EXPECT_EQ(num(o, "c.x"), 232);
    EXPECT_EQ(num(o, "c.width"), 168);
    EXPECT_EQ(num(o, "b.height"), 100);
    ZVireoItem *h0 = split->handles()[0];
    EXPECT_EQ(h0->x(), 100);
    EXPECT_EQ(h0->width(), 6);
    EXPECT_EQ(h0->height(), 100);
    driver->hover(h0);
    EXPECT_TRUE(h0->property("hot").toBool());
    EXPECT_FALSE(split->handles()[1]->property("hot").toBool());
    driver->press(h0);
    EXPECT_TRUE(h0->property("held").toBool());
    // The grip reads the state through its parent, so a change of the attached property must also
    // reach bindings one level further down.
    EXPECT_TRUE(zobject_cast<ZObject>(h0->childItems()[0])->property("held").toBool());
    // The middle of the 6 wide handle is at x 3, so this point lies 40 to the right of it and
    // widens a from 100 to 140. The start of b moves along to 146.
    driver->moveTo(h0->mapToScene({3 + 40, 50}));
    EXPECT_EQ(num(o, "a.width"), 140);
    EXPECT_EQ(num(o, "b.x"), 146);
    // Mapped again after the handle has moved, so {3, 50} is now the place the pointer was dragged
    // to, and the release adds no further movement.
    driver->scene().releaseAt(h0->mapToScene({3, 50}));
    EXPECT_FALSE(h0->property("held").toBool());
    driver->leave();
    EXPECT_FALSE(h0->property("hot").toBool());
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Changing the orientation lays the items and the handles out again along the new
// direction, with the handle's swapped implicit size.
TEST_F(TemplatesTest, SplitViewLaysOutAgainAfterAnOrientationChange)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.SplitView {
        id: split
        width: 400; height: 300
        handle: Rectangle {
            implicitWidth: split.orientation === Zu.Horizontal ? 6 : split.width
            implicitHeight: split.orientation === Zu.Horizontal ? split.height : 6
        }
        Rectangle { id: a; implicitWidth: 100; implicitHeight: 50 }
        Rectangle { id: b; implicitWidth: 120; implicitHeight: 70 }
    }
}
)");
    ASSERT_TRUE(o);
    auto *split = obj<ZVireoSplitView>(o, "split");
    ASSERT_EQ(split->handles().size(), 1u);
    ZVireoItem *h = split->handles()[0];
    EXPECT_EQ(h->x(), 100);
    EXPECT_EQ(h->width(), 6);
    EXPECT_EQ(h->height(), 300);
    // In these writes 2 is vertical and 1 horizontal. The second round shows that the layout
    // returns to exactly where it began and that nothing is left over from the first change.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(zmlSetProperty(split, "orientation", 2));
        // Gives the scene a turn without moving the clock, before the new geometry is read.
        driver->advance(0);
        EXPECT_EQ(h->x(), 0);
        // Along the vertical direction a keeps its implicit height of 50, the handle takes 6, and
        // b gets the rest: it starts at 56 and is 300 - 56 = 244 high.
        EXPECT_EQ(h->y(), 50);
        EXPECT_EQ(h->width(), 400);
        EXPECT_EQ(h->height(), 6);
        EXPECT_EQ(num(o, "a.height"), 50);
        EXPECT_EQ(num(o, "a.width"), 400);
        EXPECT_EQ(num(o, "b.y"), 56);
        EXPECT_EQ(num(o, "b.height"), 244);
        ASSERT_TRUE(zmlSetProperty(split, "orientation", 1));
        driver->advance(0);
        EXPECT_EQ(h->x(), 100);
        EXPECT_EQ(h->y(), 0);
        EXPECT_EQ(h->width(), 6);
        EXPECT_EQ(h->height(), 300);
        EXPECT_EQ(num(o, "b.x"), 106);
        // The same rule in a row: 400 - 100 - 6 = 294.
        EXPECT_EQ(num(o, "b.width"), 294);
    }
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Steps a push, a pop and a mirrored push through their 200 ms transitions and checks the pages at
// the start, the middle and the end. Pages slide by half the width of the stack, 0.5 * 400 = 200,
// and the one leaving moves the opposite way from where the new one came.
TEST_F(TemplatesTest, StackViewRunsItsTransitionsOnThePages)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    component Line: NumberAnimation { duration: 200 }
    T.StackView {
        id: stack
        width: 400; height: 300
        initialItem: Rectangle { objectName: "first" }
        pushEnter: Transition {
            Line { property: "x"; from: (stack.mirrored ? -0.5 : 0.5) * stack.width; to: 0 }
            Line { property: "opacity"; from: 0; to: 1 }
        }
        pushExit: Transition {
            Line { property: "x"; from: 0; to: (stack.mirrored ? -0.5 : 0.5) * -stack.width }
        }
        popEnter: Transition {
            Line { property: "x"; from: (stack.mirrored ? -0.5 : 0.5) * -stack.width; to: 0 }
        }
        popExit: Transition {
            Line { property: "x"; from: 0; to: (stack.mirrored ? -0.5 : 0.5) * stack.width }
        }
    }
    Component { id: pageComponent; Rectangle { objectName: "second" } }
}
)");
    ASSERT_TRUE(o);
    auto *stack = obj<ZVireoStackView>(o, "stack");
    ASSERT_EQ(stack->depth(), 1);
    ZVireoItem *first = stack->currentItem();
    EXPECT_EQ(first->objectName(), "first");
    EXPECT_EQ(first->width(), 400);
    EXPECT_EQ(first->x(), 0) << "the first page comes without a transition";

    auto *second = zobject_cast<ZVireoItem>(eval(o, "stack.push(pageComponent)").toObject());
    ASSERT_TRUE(second);
    EXPECT_EQ(stack->depth(), 2);
    EXPECT_TRUE(stack->isBusy());
    // The start values apply as soon as push returns, before any time passes, so the new page is
    // never seen at its final place first.
    EXPECT_EQ(second->x(), 200);
    EXPECT_EQ(second->opacity(), 0);
    EXPECT_EQ(first->x(), 0);
    driver->advance(100);
    // Half the time gives half the way: the new page is at 100 of 200 and the old one at -100 of
    // -200.
    EXPECT_EQ(second->x(), 100);
    EXPECT_EQ(first->x(), -100);
    driver->advance(100);
    EXPECT_EQ(second->x(), 0);
    EXPECT_EQ(first->x(), -200);
    EXPECT_FALSE(stack->isBusy());
    // The covered page is hidden only once the transition is over; until then both are needed on
    // screen.
    EXPECT_FALSE(first->isVisible());

    // Becomes null when the page is deleted. The raw pointer second dangles after the pop has
    // finished and is not used again until it is assigned anew.
    ZPointer<ZObject> guard(second);
    eval(o, "stack.pop()");
    // The page below is visible again at once and starts from -200, where the push left it.
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->x(), -200);
    EXPECT_EQ(second->x(), 0);
    driver->advance(200);
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(guard.data(), nullptr) << "a page the stack made goes with its pop";
    EXPECT_EQ(stack->depth(), 1);

    // Mirrored: the signs flip.
    ZVireoControlDriver::setMirrored(stack, true);
    second = zobject_cast<ZVireoItem>(eval(o, "stack.push(pageComponent)").toObject());
    ASSERT_TRUE(second);
    // The factor is now -0.5, so the new page enters from -0.5 * 400 = -200 and the old one leaves
    // towards -0.5 * -400 = 200.
    EXPECT_EQ(second->x(), -200);
    driver->advance(200);
    EXPECT_EQ(first->x(), 200);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Each case writes a number its property does not accept and expects the old value to stay, with
// exactly one warning. The targets live in a single document because a refused write leaves
// nothing behind for the next case.
TEST_F(TemplatesTest, EnumeratedValuesOutOfRangeAreRefusedWithAWarning)
{
    ZObject *o = create(R"(
Item {
    T.ToolSeparator { id: sep }
    T.Drawer { id: drawer }
    T.ScrollBar { id: bar }
    T.DialogButtonBox { id: box }
    T.CheckBox { id: check }
    T.Button { id: button }
}
)");
    ASSERT_TRUE(o);
    const struct {
        const char *id;
        const char *property;
        int value;
    } cases[] = {
        {"sep", "orientation", 3}, {"drawer", "edge", 3},         {"bar", "policy", 7},
        {"box", "position", 2},    {"box", "buttonLayout", 9},    {"check", "checkState", 4},
        {"button", "display", 5},
    };
    for (const auto &c : cases) {
        ZObject *target = obj(o, c.id);
        const ZVariant before = zmlProperty(target, c.property);
        // Drops the previous case's warning, so the count of one below belongs to this write
        // alone.
        warnings.clear();
        // The result is ignored on purpose: the unchanged value and the warning are what the test
        // checks.
        zmlSetProperty(target, c.property, c.value);
        EXPECT_EQ(zmlProperty(target, c.property), before) << c.id << "." << c.property;
        ASSERT_EQ(warnings.size(), 1u) << c.id << "." << c.property;
        // Looks for a part of the message, such as "Unable to assign 3 to orientation", so text
        // around it may differ from one object to another.
        EXPECT_NE(warnings[0].find(std::string("Unable to assign ") + std::to_string(c.value) + " to " + c.property),
                  std::string::npos)
            << warnings[0];
    }
}
