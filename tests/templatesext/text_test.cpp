/*
 * Exercises the text field and text area templates: documents are built from text, input goes
 * through the scene driver, and results are read back as expressions. The first test needs no
 * window, since geometry follows from properties alone. The typing tests click first, because keys
 * go to the item with focus. The last one casts to the C++ types in order to scroll and reparent
 * the area directly.
 */
#include "templatesexttest.h"

#include <zvireoflickable.h>
#include <zvireotextfield.h>

TEST_F(TemplatesExtTest, TextFieldPlacesItsBackgroundInsideTheInsets)
{
    ZObject *f = create(R"(
T.TextField {
    id: control
    width: 200; height: 60
    topInset: 10; leftInset: 4
    placeholderText: "Name"
    placeholderTextColor: "#ff0000"
    background: Rectangle { implicitWidth: 120; implicitHeight: 56 }
    property Item ownBackground: Rectangle { x: 1; width: control.width / 2 }
}
)");
    ASSERT_TRUE(f);
    EXPECT_EQ(num(f, "implicitBackgroundWidth"), 120);
    EXPECT_EQ(num(f, "implicitBackgroundHeight"), 56);
    // The background fills the control less its insets, whatever its implicit size: width 200 - 4
    // = 196 and height 60 - 10 = 50.
    EXPECT_EQ(num(f, "background.x"), 4);
    EXPECT_EQ(num(f, "background.y"), 10);
    EXPECT_EQ(num(f, "background.width"), 196);
    EXPECT_EQ(num(f, "background.height"), 50);
    zmlSetProperty(f, "bottomInset", 5);
    // The new inset applies at once: 60 - 10 - 5 = 45.
    EXPECT_EQ(num(f, "background.height"), 45);
    EXPECT_EQ(text(f, "placeholderText"), "Name");
    EXPECT_EQ(text(f, "placeholderTextColor"), "#ff0000");
    // A background binding its own geometry keeps it.
    zmlSetProperty(f, "background", ZVariant(obj(f, "ownBackground")));
    // This rectangle sets only x and width, so those stay at 1 and 200 / 2 = 100, while y, which
    // it leaves alone, still follows the top inset.
    EXPECT_EQ(num(f, "background.x"), 1);
    EXPECT_EQ(num(f, "background.width"), 100);
    EXPECT_EQ(num(f, "background.y"), 10);
    // No background: the implicit size falls to 0.
    zmlSetProperty(f, "background", ZVariant::null());
    EXPECT_EQ(num(f, "implicitBackgroundWidth"), 0);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtTest, TextFieldTakesHoverFocusAndTyping)
{
    ZObject *f = create("T.TextField { width: 100; height: 40 }");
    ASSERT_TRUE(f);
    auto *field = zobject_cast<ZVireoTextField>(f);
    ZVireoSceneDriver &d = drive(f);
    d.hover(field);
    EXPECT_TRUE(truth(f, "hovered"));
    d.leave();
    EXPECT_FALSE(truth(f, "hovered"));
    // The pointer has already left, so the next hover shows the effect of this switch alone.
    zmlSetProperty(f, "hoverEnabled", false);
    d.hover(field);
    EXPECT_FALSE(truth(f, "hovered"));
    d.click(field);
    EXPECT_TRUE(truth(f, "activeFocus"));
    d.type("ab");
    EXPECT_EQ(num(f, "length"), 2);
    EXPECT_EQ(text(f, "text"), "ab");
    EXPECT_EQ(num(f, "effectiveHorizontalAlignment"), num(f, "horizontalAlignment"));
}

TEST_F(TemplatesExtTest, TextAreaBreaksLinesAndGrows)
{
    ZObject *a = create("T.TextArea { width: 200; font.pixelSize: 10 }");
    ASSERT_TRUE(a);
    ZVireoSceneDriver &d = drive(a);
    d.click(zobject_cast<ZVireoItem>(a));
    d.type("abc");
    d.key(ZVireo::Key_Return);
    d.type("de");
    EXPECT_EQ(text(a, "text"), "abc\nde");
    EXPECT_EQ(num(a, "contentHeight"), 24);  // two lines of 1.2 × 10
    EXPECT_EQ(num(a, "contentWidth"), 18);   // the longer line: 3 × 0.6 × 10
    // Read-only: Return does nothing.
    zmlSetProperty(a, "readOnly", true);
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(text(a, "text"), "abc\nde");
}

TEST_F(TemplatesExtTest, TextAreaInAFlickableKeepsItsBackgroundInPlace)
{
    ZObject *root = create(R"(
Item {
    width: 300; height: 200
    Flickable {
        id: flick
        width: 200; height: 100
        clip: true
        contentHeight: area.height
        T.TextArea {
            id: area
            width: 200; height: 400
            topInset: 3
            background: Rectangle { }
            // The test a style document makes for its top inset.
            property bool inClippingFlickable: (parent?.parent as Flickable) !== null && parent.parent.clip
        }
    }
    T.TextArea { id: plain; property bool inFlickable: (parent?.parent as Flickable) !== null }
}
)");
    ASSERT_TRUE(root);
    auto *flick = item<ZVireoFlickable>(root, "flick");
    auto *area = item<ZVireoTextArea>(root, "area");
    ASSERT_TRUE(flick && area);
    EXPECT_EQ(area->flickable(), flick);
    // Inside a flickable the background becomes a child of the flickable itself, not of the area,
    // which is why scrolling the content does not carry it along.
    EXPECT_EQ(obj(root, "area.background.parent"), flick);
    EXPECT_EQ(num(root, "area.background.y"), 3);
    EXPECT_EQ(num(root, "area.background.height"), 97);  // the flickable's height less the inset
    EXPECT_TRUE(truth(root, "area.inClippingFlickable"));
    EXPECT_FALSE(truth(root, "plain.inFlickable"));
    // Scrolling moves the text, not the background.
    flick->setContentY(50);
    EXPECT_EQ(num(root, "area.background.y"), 3);
    // The area's origin moves up by the full 50, while the background stays at its inset of 3.
    EXPECT_EQ(area->mapToItem(flick, {0, 0}).y, -50);
    // Taken out of the flickable, the background comes back into the area.
    area->setParentItem(zobject_cast<ZVireoItem>(root));
    EXPECT_EQ(area->flickable(), nullptr);
    EXPECT_EQ(obj(root, "area.background.parent"), area);
    // The area's own height counts again: 400 - 3 = 397, where the flickable gave 100 - 3 = 97.
    EXPECT_EQ(num(root, "area.background.height"), 397);
}
