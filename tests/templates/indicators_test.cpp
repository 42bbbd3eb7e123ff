// Scroll bars and indicators (their own geometry and the attached forms), the
// busy indicator, the progress bar, the page indicator's per-dot `pressed`, the label,
// and the Basic style module.
#include "templatestest.h"

#include <zvireoindicators.h>
#include <zvireoscrollbar.h>

#include <zvireoflickable.h>

TEST_F(TemplatesTest, ScrollBarHandleFollowsSizeAndPosition)
{
    ZObject *o = create(R"(
T.ScrollBar {
    id: bar
    width: 16; height: 200
    padding: 2
    size: 0.25
    position: 0.5
    contentItem: Rectangle { id: handle }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "orientation"), 2);
    EXPECT_EQ(num(o, "policy"), num(o, "T.ScrollBar.AsNeeded"));
    EXPECT_TRUE(flag(o, "interactive"));
    // The handle moves inside the padding: the track is 200 - 2 - 2 = 196 long and 16 - 4 = 12
    // across. That puts the handle at 2 + 98 = 100 with a length of 49.
    EXPECT_EQ(num(o, "handle.x"), 2);
    EXPECT_EQ(num(o, "handle.width"), 12);
    EXPECT_EQ(num(o, "handle.y"), 2 + 0.5 * 196);
    EXPECT_EQ(num(o, "handle.height"), 0.25 * 196);
    // A minimum size lengthens the handle and keeps it within the track.
    ASSERT_TRUE(zmlSetProperty(o, "minimumSize", 0.5));
    // The drawn size is the larger of size and minimumSize, here 0.5 over 0.25.
    EXPECT_EQ(num(o, "visualSize"), 0.5);
    ASSERT_TRUE(zmlSetProperty(o, "position", 0.75));
    // With size 0.25, position 0.75 is the very end of the range. The lengthened handle covers
    // half the track, so it must be drawn from 0.5 to end exactly at 1.
    EXPECT_DOUBLE_EQ(num(o, "visualPosition"), 0.5);
    ASSERT_TRUE(zmlSetProperty(o, "minimumSize", 3));
    EXPECT_EQ(num(o, "minimumSize"), 1) << "clamped";
    ASSERT_TRUE(zmlSetProperty(o, "minimumSize", -1));
    EXPECT_EQ(num(o, "minimumSize"), 0);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, AttachedScrollBarFollowsTheFlickableAndScrollsIt)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    Flickable {
        id: flick
        width: 100; height: 200
        contentWidth: 100; contentHeight: 800
        T.ScrollBar.vertical: T.ScrollBar {
            id: bar
            implicitWidth: 10
            property bool seenActive: active
            contentItem: Rectangle {}
        }
    }
}
)");
    ASSERT_TRUE(o);
    auto *bar = obj<ZVireoScrollBar>(o, "bar");
    ASSERT_TRUE(bar);
    // The bar can be read back from the flickable through the same attached name the document used
    // to set it.
    EXPECT_EQ(zmlProperty(obj(o, "flick"), "T.ScrollBar.vertical").toObject(), bar);
    EXPECT_EQ(bar->orientation(), 2);
    // The size is the visible share of the content, 200 / 800 = 0.25. The document gives neither
    // size nor position, so both come from the flickable.
    EXPECT_DOUBLE_EQ(bar->size(), 0.25);
    EXPECT_EQ(bar->position(), 0);
    // Put on the flickable's right edge, over its height.
    EXPECT_EQ(bar->parentItem(), obj(o, "flick"));
    // The document sets no x or height, so the attachment places the bar: 100 - 10 = 90.
    EXPECT_EQ(bar->x(), 90);
    EXPECT_EQ(bar->height(), 200);
    auto *flick = obj<ZVireoFlickable>(o, "flick");
    flick->setContentY(400);
    // Position is the offset over the full content height, 400 / 800, and not over the scrollable
    // part of 600.
    EXPECT_DOUBLE_EQ(bar->position(), 0.5);
    // Hovered: active. Moving the bar scrolls the flickable.
    EXPECT_FALSE(flag(o, "bar.seenActive"));
    driver->hover(bar);
    // Reading the bound copy instead of the property itself also proves that the change of active
    // was announced.
    EXPECT_TRUE(flag(o, "bar.seenActive"));
    driver->leave();
    EXPECT_FALSE(bar->isActive());
    bar->increase();
    // With no step size set, one step is 0.1 of the content: 0.5 becomes 0.6, and the flickable
    // moves to 0.6 * 800 = 480.
    EXPECT_DOUBLE_EQ(bar->position(), 0.6);
    EXPECT_DOUBLE_EQ(flick->contentY(), 480);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Unlike bars attached to a bare flickable, these are parented to the view and place themselves
// with bindings. The view still has to feed them size and position from its inner flickable.
TEST_F(TemplatesTest, ScrollViewBarsAreHookedToItsFlickable)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.ScrollView {
        id: view
        width: 100; height: 100
        T.ScrollBar.vertical: T.ScrollBar {
            id: vbar
            parent: view
            implicitWidth: 10
            x: view.width - width
            height: view.availableHeight
            active: hbar.active
            contentItem: Rectangle {}
        }
        T.ScrollBar.horizontal: T.ScrollBar {
            id: hbar
            parent: view
            implicitHeight: 10
            y: view.height - height
            width: view.availableWidth
            active: vbar.active
            contentItem: Rectangle {}
        }
        Rectangle { id: content; implicitWidth: 400; implicitHeight: 300 }
    }
}
)");
    ASSERT_TRUE(o);
    // The view has no content size set and takes the implicit size of its single child. The bar
    // sizes follow: 100 / 300 and 100 / 400.
    EXPECT_EQ(num(o, "view.contentWidth"), 400);
    EXPECT_EQ(num(o, "view.contentHeight"), 300);
    EXPECT_EQ(num(o, "vbar.orientation"), 2);
    EXPECT_EQ(num(o, "hbar.orientation"), 1);
    EXPECT_DOUBLE_EQ(num(o, "vbar.size"), 1.0 / 3);
    EXPECT_DOUBLE_EQ(num(o, "hbar.size"), 0.25);
    // The bars wake each other through the document's mutual bindings, without loops.
    driver->hover(obj(o, "vbar"));
    EXPECT_TRUE(flag(o, "vbar.active"));
    EXPECT_TRUE(flag(o, "hbar.active"));
    driver->leave();
    EXPECT_FALSE(flag(o, "vbar.active"));
    EXPECT_FALSE(flag(o, "hbar.active"));
    // Hovering changes active from inside the bar. That must leave the document's binding in
    // place, or this bar would stop waking with the other one.
    EXPECT_TRUE(zmlHasBinding(obj(o, "vbar"), "active"));
    // Dragging the handle scrolls the view's flickable: 1/3 of the bar is 1/3 of 300.
    auto *vbar = obj<ZVireoScrollBar>(o, "vbar");
    // The handle covers the first third of the 100 long bar, about 0 to 33, so y 10 grabs the
    // handle and not the track.
    const ZVireoPoint start = vbar->mapToScene({5, 10});
    driver->scene().pressAt(start);
    EXPECT_TRUE(vbar->isPressed());
    EXPECT_TRUE(flag(o, "hbar.active"));
    driver->moveTo({start.x, start.y + 100.0 / 3});
    EXPECT_NEAR(vbar->position(), 1.0 / 3, 1e-9);
    EXPECT_NEAR(num(o, "view.contentItem.contentY"), 100, 1e-9);
    driver->scene().releaseAt({start.x, start.y + 100.0 / 3});
    // A press on the track puts the handle's middle there.
    driver->scene().clickAt(vbar->mapToScene({5, 85}));
    EXPECT_NEAR(vbar->position(), 2.0 / 3, 1e-9);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, ProgressBarPositionAndBusyIndicator)
{
    ZObject *o = create(R"(
Item {
    T.ProgressBar { id: bar; from: 10; to: 20; value: 12.5 }
    T.ProgressBar { id: flat; from: 5; to: 5; value: 5 }
    T.BusyIndicator { id: busy }
}
)");
    ASSERT_TRUE(o);
    // Position is the value's share of the range: (12.5 - 10) / (20 - 10) = 0.25.
    EXPECT_DOUBLE_EQ(num(o, "bar.position"), 0.25);
    EXPECT_DOUBLE_EQ(num(o, "bar.visualPosition"), 0.25);
    ASSERT_TRUE(zmlSetProperty(obj(o, "bar"), "value", 99));
    // A value beyond the range still gives a position of at most 1.
    EXPECT_EQ(num(o, "bar.position"), 1);
    ZVireoControlDriver::setMirrored(obj(o, "bar"), true);
    ASSERT_TRUE(zmlSetProperty(obj(o, "bar"), "value", 12));
    // Mirroring flips only the visual position: value 12 is at 0.2 and is drawn at 1 - 0.2 = 0.8.
    EXPECT_DOUBLE_EQ(num(o, "bar.visualPosition"), 0.8);
    // An empty range would divide by zero, so its position is defined as 0.
    EXPECT_EQ(num(o, "flat.position"), 0);
    EXPECT_TRUE(flag(o, "busy.running"));
}

// The delegate reads a bare `pressed` that it doesn't declare. Each dot must get a value of its
// own and not one shared by the whole indicator.
TEST_F(TemplatesTest, PageIndicatorDotsSeeTheirOwnPressed)
{
    ZObject *o = show(R"(
Item {
    width: 640; height: 480
    T.PageIndicator {
        id: control
        count: 3
        interactive: true
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        delegate: Rectangle {
            required property int index
            implicitWidth: 8; implicitHeight: 8
            property bool shownPressed: pressed
        }
        contentItem: Row {
            spacing: 6
            Repeater { model: control.count; delegate: control.delegate }
        }
    }
}
)");
    ASSERT_TRUE(o);
    auto *indicator = obj<ZVireoPageIndicator>(o, "control");
    ASSERT_TRUE(indicator);
    std::vector<ZVireoItem *> dots;
    // The row's children include the repeater as well as the dots, so the dots are picked out by
    // the property their delegate declares.
    for (ZVireoItem *c : indicator->contentItem()->childItems())
        if (c->metaObject()->indexOfProperty("shownPressed") >= 0)
            dots.push_back(c);
    // This must stop the test on a wrong count, since the dots are indexed directly below.
    ASSERT_EQ(dots.size(), 3u);
    for (ZVireoItem *d : dots)
        EXPECT_FALSE(d->property("shownPressed").toBool());
    driver->press(dots[1]);
    EXPECT_FALSE(dots[0]->property("shownPressed").toBool());
    EXPECT_TRUE(dots[1]->property("shownPressed").toBool());
    // The press moves to another dot, then off every dot.
    driver->moveTo(ZVireoControlDriver::mapToWindow(dots[2], {4, 4}));
    EXPECT_FALSE(dots[1]->property("shownPressed").toBool());
    EXPECT_TRUE(dots[2]->property("shownPressed").toBool());
    driver->scene().releaseAt(ZVireoControlDriver::mapToWindow(dots[2], {4, 4}));
    EXPECT_FALSE(dots[2]->property("shownPressed").toBool());
    // The current page is the dot under the release, 2, and not dot 1 where the press began.
    EXPECT_EQ(indicator->currentIndex(), 2);
    // Not interactive: no dot is ever pressed.
    ASSERT_TRUE(zmlSetProperty(indicator, "interactive", false));
    driver->press(dots[0]);
    EXPECT_FALSE(dots[0]->property("shownPressed").toBool());
    driver->release(dots[0]);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, LabelBackgroundFillsItInsideTheInsets)
{
    ZObject *o = create(R"(
T.Label {
    id: label
    text: "abc"
    font.pixelSize: 10
    padding: 4
    leftInset: 2
    elide: T.Label.ElideRight
    background: Rectangle { id: bg; implicitHeight: 50 }
}
)");
    ASSERT_TRUE(o);
    // The three letters measure 6 each at pixel size 10, and the padding adds 4 on both sides, 26
    // in all.
    EXPECT_EQ(num(o, "implicitWidth"), 3 * 6 + 8);
    EXPECT_EQ(num(o, "implicitBackgroundHeight"), 50);
    EXPECT_EQ(num(o, "bg.x"), 2);
    // The label has no width set, so it is 26 wide, and the left inset leaves 24 for the
    // background.
    EXPECT_EQ(num(o, "bg.width"), 24);
    EXPECT_EQ(num(o, "elide"), num(o, "Text.ElideRight"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The last argument replaces the usual imports: unprefixed names come from the Basic style, while
// T still names the templates. The cast in the document is non-null only if the style's button is
// a template button.
TEST_F(TemplatesTest, BasicStyleOffersThePlainTemplates)
{
    // A style module that declares nothing itself falls back on the Basic style.
    ZObject *o = create(R"(
Item {
    Button { id: button; text: "b" }
    CheckBox { id: box }
    Popup { id: popup }
    ScrollBar { id: bar }
    property bool isTemplate: (button as T.Button) !== null
}
)",
                        "import ZuVireo\nimport ZuVireo.Templates as T\nimport ZuVireo.Controls.Basic\n");
    ASSERT_TRUE(o);
    EXPECT_TRUE(flag(o, "isTemplate"));
    EXPECT_EQ(text(o, "button.text"), "b");
    EXPECT_TRUE(flag(o, "box.checkable"));
    // A popup declared inside an item takes that item as its parent without being told.
    EXPECT_EQ(obj(o, "popup.parent"), o);
}
