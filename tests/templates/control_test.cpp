// The control base: padding resolution, placement of content and background,
// implicit sizes, inherited enabled, mirroring, fonts.
#include "templatestest.h"

#include <zvireocontrol.h>

namespace {
// Each row pairs declarations, pasted into a control's body, with the six paddings they must give.
// The numbers run top, left, right, bottom, then horizontal and vertical, so keep that order when
// adding a row.
struct PaddingCase {
    const char *settings;
    double top, left, right, bottom, horizontal, vertical;
};
}  // namespace

// A side takes its own value first, then the horizontal or vertical padding of its axis, then
// padding, which is 0 when unset. Nothing flows back up: with horizontalPadding 3 and rightPadding
// 9, left and horizontalPadding both stay 3, while top and bottom stay 0.
TEST_F(TemplatesTest, PaddingsFollowTheirBaseUnlessSet)
{
    const PaddingCase cases[] = {
        {"", 0, 0, 0, 0, 0, 0},
        {"padding: 8", 8, 8, 8, 8, 8, 8},
        {"padding: 8; verticalPadding: padding + 7", 15, 8, 8, 15, 8, 15},
        {"padding: 12; horizontalPadding: padding - 4", 12, 8, 8, 12, 8, 12},
        {"padding: 6; leftPadding: 1; bottomPadding: 2", 6, 1, 6, 2, 6, 6},
        {"horizontalPadding: 3; rightPadding: 9", 0, 3, 9, 0, 3, 0},
        {"padding: 4; verticalPadding: 10; topPadding: 1", 1, 4, 4, 10, 4, 10},
    };
    for (const PaddingCase &c : cases) {
        // Every row gets a fresh control, so a value set by one row can't reach the next. The
        // settings are streamed into each check because the line number alone wouldn't tell which
        // row failed.
        ZObject *o = create(std::string("T.Control { ") + c.settings + " }");
        ASSERT_TRUE(o) << c.settings;
        auto *control = zobject_cast<ZVireoControl>(o);
        EXPECT_EQ(control->topPadding(), c.top) << c.settings;
        EXPECT_EQ(control->leftPadding(), c.left) << c.settings;
        EXPECT_EQ(control->rightPadding(), c.right) << c.settings;
        EXPECT_EQ(control->bottomPadding(), c.bottom) << c.settings;
        EXPECT_EQ(control->horizontalPadding(), c.horizontal) << c.settings;
        EXPECT_EQ(control->verticalPadding(), c.vertical) << c.settings;
    }
}

TEST_F(TemplatesTest, PaddingChangesReachBindingsAndResetsFollowAgain)
{
    ZObject *o = create(R"(
T.Control {
    id: control
    padding: 12
    horizontalPadding: padding - 4
    property real seenLeft: leftPadding
    property real seenTop: topPadding
    property int leftChanges: 0
    onLeftPaddingChanged: leftChanges = leftChanges + 1
}
)");
    ASSERT_TRUE(o);
    // The binding gives horizontalPadding 12 - 4 = 8, and leftPadding takes that because it has no
    // value of its own.
    EXPECT_EQ(num(o, "seenLeft"), 8);
    // An application's padding: the document's horizontal padding follows it.
    ASSERT_TRUE(zmlSetProperty(o, "padding", 20));
    // The left side goes through the document's binding, 20 - 4 = 16. The top has no vertical
    // padding set, so it takes the full 20.
    EXPECT_EQ(num(o, "seenLeft"), 16);
    EXPECT_EQ(num(o, "seenTop"), 20);
    // The count is read here instead of being compared with a fixed number, so the check doesn't
    // depend on how many changes were announced during creation.
    const double changes = num(o, "leftChanges");
    // A value that leaves the effective padding as it is announces nothing.
    ASSERT_TRUE(zmlSetProperty(o, "leftPadding", 16));
    EXPECT_EQ(num(o, "leftChanges"), changes);
    // Reset: the side follows horizontalPadding again.
    ASSERT_TRUE(zmlSetProperty(o, "leftPadding", 2));
    EXPECT_EQ(num(o, "seenLeft"), 2);
    // An empty variant is the reset value. The side drops its own 2 and gets 16 from
    // horizontalPadding, whose binding is still in force.
    ASSERT_TRUE(zmlSetProperty(o, "leftPadding", ZVariant()));
    EXPECT_EQ(num(o, "seenLeft"), 16);
    // Resetting the middle level also ends its binding: the left side now falls through to
    // padding, 20, and not to 20 - 4.
    ASSERT_TRUE(zmlSetProperty(o, "horizontalPadding", ZVariant()));
    EXPECT_EQ(num(o, "seenLeft"), 20);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, ContentInsidePaddingsAndBackgroundInsideInsets)
{
    ZObject *o = create(R"(
T.Control {
    id: control
    width: 200; height: 100
    padding: 10; leftPadding: 20
    topInset: 6; bottomInset: 6; leftInset: 2
    contentItem: Item { id: content; implicitWidth: 30; implicitHeight: 12 }
    background: Rectangle { id: bg; implicitWidth: 64; implicitHeight: 40 }
}
)");
    ASSERT_TRUE(o);
    // Content fills what the paddings leave: 200 - 20 - 10 = 170 wide from x 20, and 100 - 10 - 10
    // = 80 high from y 10.
    EXPECT_EQ(num(o, "content.x"), 20);
    EXPECT_EQ(num(o, "content.y"), 10);
    EXPECT_EQ(num(o, "content.width"), 170);
    EXPECT_EQ(num(o, "content.height"), 80);
    EXPECT_EQ(num(o, "availableWidth"), 170);
    EXPECT_EQ(num(o, "availableHeight"), 80);
    // The background ignores the paddings and uses only the insets. The unset right inset counts
    // as 0, so the width is 200 - 2 = 198, and the height is 100 - 6 - 6 = 88.
    EXPECT_EQ(num(o, "bg.x"), 2);
    EXPECT_EQ(num(o, "bg.y"), 6);
    EXPECT_EQ(num(o, "bg.width"), 198);
    EXPECT_EQ(num(o, "bg.height"), 88);
    // These are the items' own implicit sizes, with no paddings or insets added and unaffected by
    // the size the control has given them.
    EXPECT_EQ(num(o, "implicitContentWidth"), 30);
    EXPECT_EQ(num(o, "implicitContentHeight"), 12);
    EXPECT_EQ(num(o, "implicitBackgroundWidth"), 64);
    EXPECT_EQ(num(o, "implicitBackgroundHeight"), 40);
    // The background is drawn below the content.
    EXPECT_EQ(obj(o, "children[0]"), obj(o, "bg"));
    // Geometry follows later changes.
    ASSERT_TRUE(zmlSetProperty(o, "width", 300));
    // Only the background reacts to an inset: 300 - 2 - 8 = 290. The content width of 270 comes
    // from the new width alone, 300 - 20 - 10.
    ASSERT_TRUE(zmlSetProperty(o, "rightInset", 8));
    EXPECT_EQ(num(o, "content.width"), 270);
    EXPECT_EQ(num(o, "bg.width"), 290);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, ItemsKeepTheGeometryTheyBindOrSet)
{
    // The background binds y, width and height (a group box's outline), and the
    // content item sets its own x: the template sets only the rest.
    ZObject *o = create(R"(
T.Control {
    id: control
    width: 120; height: 60
    padding: 5
    background: Rectangle { id: bg; y: 17; width: parent.width; height: parent.height - 17 }
    contentItem: Item { id: content; x: 3 }
}
)");
    ASSERT_TRUE(o);
    // Ownership of geometry is decided per property. The background's x is still placed by the
    // control although its y, width and height are bound.
    EXPECT_EQ(num(o, "bg.x"), 0);
    EXPECT_EQ(num(o, "bg.y"), 17);
    EXPECT_EQ(num(o, "bg.height"), 43);
    EXPECT_EQ(num(o, "content.x"), 3);
    EXPECT_EQ(num(o, "content.y"), 5);
    // Setting x doesn't exempt the width: it is still worked out from the paddings, 120 - 5 - 5 =
    // 110.
    EXPECT_EQ(num(o, "content.width"), 110);
    // A size the application gives the background later is kept too.
    ASSERT_TRUE(zmlSetProperty(o, "padding", 7));
    ZObject *bg = obj(o, "bg");
    ASSERT_TRUE(zmlSetProperty(bg, "x", 9));
    // The resize makes the control place its items again, which must not overwrite the x of 9. The
    // background's width follows its own binding to 200, and the content gets 200 - 7 - 7 = 186.
    ASSERT_TRUE(zmlSetProperty(o, "width", 200));
    EXPECT_EQ(num(o, "bg.x"), 9);
    EXPECT_EQ(num(o, "bg.width"), 200);
    EXPECT_EQ(num(o, "content.width"), 186);
}

TEST_F(TemplatesTest, ImplicitSizesFollowReplacedItems)
{
    ZObject *o = create(R"(
T.Control {
    id: control
    property real seen: implicitContentWidth
    contentItem: Item { implicitWidth: 30 }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    padding: 4
}
)");
    ASSERT_TRUE(o);
    // The background side of the maximum is 0, so the content side wins with 30 + 4 + 4 = 38. The
    // control has no width set and takes its implicit one.
    EXPECT_EQ(num(o, "implicitWidth"), 38);
    EXPECT_EQ(num(o, "width"), 38);
    auto *control = zobject_cast<ZVireoControl>(o);
    auto *other = new ZVireoItem;
    other->setParent(o);
    other->setImplicitWidth(50);
    // Swapping the item must itself announce the new implicit content width; otherwise the
    // bindings would stay at 30. They give 50, and 50 + 4 + 4 = 58.
    control->setContentItem(other);
    EXPECT_EQ(num(o, "seen"), 50);
    EXPECT_EQ(num(o, "implicitWidth"), 58);
    EXPECT_EQ(other->x(), 4);
    // The item is destroyed behind the control's back. The control has to notice, drop its pointer
    // and report an implicit content width of 0, or it would be left holding a dead item.
    delete other;
    EXPECT_EQ(control->contentItem(), nullptr);
    EXPECT_EQ(num(o, "seen"), 0);
}

TEST_F(TemplatesTest, EnabledIsInheritedAndEndsHover)
{
    ZObject *o = show(R"(
Item {
    id: root
    width: 300; height: 200
    Item {
        id: holder
        width: 300; height: 200
        T.Button { id: button; width: 100; height: 40 }
    }
}
)");
    ASSERT_TRUE(o);
    ZObject *button = obj(o, "button");
    driver->hover(button);
    EXPECT_TRUE(flag(o, "button.hovered"));
    // Only the holder is switched off. The button reports the inherited state, and its hover ends
    // without any pointer movement.
    ASSERT_TRUE(zmlSetProperty(obj(o, "holder"), "enabled", false));
    EXPECT_FALSE(flag(o, "button.enabled"));
    EXPECT_FALSE(flag(o, "button.hovered"));
    // A disabled button takes no press.
    driver->press(button);
    EXPECT_FALSE(flag(o, "button.pressed"));
    // The ignored press still gets its release, so the next press starts from a pointer with
    // nothing held.
    driver->release(button);
    ASSERT_TRUE(zmlSetProperty(obj(o, "holder"), "enabled", true));
    EXPECT_TRUE(flag(o, "button.enabled"));
    driver->press(button);
    EXPECT_TRUE(flag(o, "button.pressed"));
    // Disabled while held: the press is cancelled.
    ASSERT_TRUE(zmlSetProperty(obj(o, "holder"), "enabled", false));
    // No release has been sent at this point, so both flags must be cleared by the change of
    // enabled alone.
    EXPECT_FALSE(flag(o, "button.pressed"));
    EXPECT_FALSE(flag(o, "button.down"));
}

TEST_F(TemplatesTest, MirroredFollowsLayoutMirroring)
{
    ZObject *o = create(R"(
Item {
    T.LayoutMirroring.enabled: true
    T.LayoutMirroring.childrenInherit: true
    T.Control { id: inner }
    T.Control { id: own; T.LayoutMirroring.enabled: false }
}
)");
    ASSERT_TRUE(o);
    // The first control has no setting and inherits from the root. The second one's explicit false
    // wins over the inherited true.
    EXPECT_TRUE(flag(o, "inner.mirrored"));
    EXPECT_FALSE(flag(o, "own.mirrored"));
    ZVireoControlDriver::setMirrored(o, false, true);
    EXPECT_FALSE(flag(o, "inner.mirrored"));
    // This control has a setting of its own, so it can be turned on while the root is off.
    ZVireoControlDriver::setMirrored(obj(o, "own"), true);
    EXPECT_TRUE(flag(o, "own.mirrored"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A control moved under a mirrored parent updates every control of its subtree,
// however many items the walk holds at once.
TEST_F(TemplatesTest, MirroringReachesEveryControlOfAMovedSubtree)
{
    std::string src = "Item {\n"
                      "    Item { id: mirroredHolder; T.LayoutMirroring.enabled: true;"
                      " T.LayoutMirroring.childrenInherit: true }\n"
                      "    T.Control {\n        id: moved\n        Item { T.Control { id: first } }\n";
    // Twenty nested pairs put 40 plain items between the first and the last control. A walk with a
    // small fixed limit on pending items would miss the last one, and one that stopped at plain
    // items would miss the first.
    for (int i = 0; i < 20; ++i)
        src += "        Item { Item {} }\n";
    src += "        T.Control { id: last }\n    }\n}\n";
    ZObject *o = create(src);
    ASSERT_TRUE(o);
    // None is mirrored before the move, so the later true values can only come from the new
    // parent.
    for (const char *name : {"moved.mirrored", "first.mirrored", "last.mirrored"})
        EXPECT_FALSE(flag(o, name)) << name;
    ASSERT_TRUE(zmlSetProperty(obj(o, "moved"), "parent", ZVariant(obj(o, "mirroredHolder"))));
    for (const char *name : {"moved.mirrored", "first.mirrored", "last.mirrored"})
        EXPECT_TRUE(flag(o, name)) << name;
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, FontComesFromTheThemeScopeUntilSet)
{
    // The theme is one shared instance, so fonts set on it outlive this test's objects until it is
    // cleared. The two sizes differ so that a control reading the wrong scope is caught.
    ZVireoTheme *theme = ZVireoTheme::instance();
    ZFont buttonFont("Sans", 17);
    ZFont checkFont("Sans", 19);
    theme->setFont(ZVireoTheme::Button, buttonFont);
    theme->setFont(ZVireoTheme::CheckBox, checkFont);
    ZObject *o = create(R"(
Item {
    T.Button { id: button }
    T.CheckBox { id: check }
    T.Button { id: sized; font.pixelSize: 30 }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "button.font.pixelSize"), 17);
    EXPECT_EQ(num(o, "check.font.pixelSize"), 19);
    // Setting one part of the font overrides just that part; the family still comes from the
    // theme's button font.
    EXPECT_EQ(num(o, "sized.font.pixelSize"), 30);
    EXPECT_EQ(text(o, "sized.font.family"), "Sans");
    theme->clear();
}
