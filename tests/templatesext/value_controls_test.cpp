#include "templatesexttest.h"

#include <zvireoslider.h>
#include <zvireospinbox.h>
#include <zvireotext.h>

// A horizontal slider 212 wide with paddings of 6 and a 20 × 20 handle: the handle's
// centre runs from x 16 (position 0) to x 196 (position 1).
static const char *kSlider = R"(
T.Slider {
    id: control
    width: 212; height: 40
    padding: 6
    from: 0; to: 100
    handle: Rectangle { implicitWidth: 20; implicitHeight: 20; width: 20; height: 20 }
}
)";

TEST_F(TemplatesExtTest, SliderMapsValueToPosition)
{
    ZObject *s = create(kSlider);
    ASSERT_TRUE(s);
    zmlSetProperty(s, "value", 25);
    EXPECT_DOUBLE_EQ(num(s, "position"), 0.25);
    EXPECT_DOUBLE_EQ(num(s, "visualPosition"), 0.25);
    EXPECT_TRUE(truth(s, "horizontal"));
    EXPECT_EQ(num(s, "implicitHandleWidth"), 20);

    // Vertical: from at the bottom.
    zmlSetProperty(s, "orientation", 2);
    EXPECT_FALSE(truth(s, "horizontal"));
    EXPECT_DOUBLE_EQ(num(s, "visualPosition"), 0.75);
    zmlSetProperty(s, "orientation", 1);

    // Mirrored horizontal: from at the right.
    zmlSetProperty(s, "T.LayoutMirroring.enabled", true);
    EXPECT_TRUE(truth(s, "mirrored"));
    EXPECT_DOUBLE_EQ(num(s, "position"), 0.25);
    EXPECT_DOUBLE_EQ(num(s, "visualPosition"), 0.75);

    // The value stays in the range, also when the range shrinks under it.
    zmlSetProperty(s, "value", 150);
    EXPECT_EQ(num(s, "value"), 100);
    zmlSetProperty(s, "to", 50);
    EXPECT_EQ(num(s, "value"), 50);
    EXPECT_DOUBLE_EQ(num(s, "position"), 1);
    // A downward range.
    zmlSetProperty(s, "from", 100);
    zmlSetProperty(s, "to", 0);
    zmlSetProperty(s, "value", 30);
    EXPECT_DOUBLE_EQ(num(s, "position"), 0.7);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtTest, SliderValueSetInDocumentIsHeldAfterTheRangeIsKnown)
{
    // `value` comes before `to` in the document: it must not be clamped to the default range.
    ZObject *s = create("T.Slider { value: 40; from: 0; to: 100; stepSize: 10 }");
    ASSERT_TRUE(s);
    EXPECT_EQ(num(s, "value"), 40);
    EXPECT_DOUBLE_EQ(num(s, "position"), 0.4);
    // A NaN is refused with a warning and leaves the value.
    zmlSetProperty(s, "value", std::nan(""));
    EXPECT_EQ(num(s, "value"), 40);
    EXPECT_TRUE(warned("value: not a number")) << joinedWarnings();
}

TEST_F(TemplatesExtTest, SliderDragSnapsBySnapMode)
{
    struct Case {
        int snapMode;
        double duringDrag, afterRelease;
    };
    // The pointer stops at position 0.5 (value 50); steps of 30 make 60 the nearest step.
    const Case cases[] = {{0, 50, 50}, {1, 60, 60}, {2, 50, 60}};
    for (const Case &c : cases) {
        ZObject *s = create(kSlider);
        ASSERT_TRUE(s);
        zmlSetProperty(s, "stepSize", 30);
        zmlSetProperty(s, "snapMode", c.snapMode);
        int moved = 0;
        ZObject::connect(s, "moved", s, [&moved](ZVariant **) { ++moved; });
        ZVireoSceneDriver &d = drive(s);
        d.pressAt({16, 20});
        EXPECT_TRUE(truth(s, "pressed"));
        d.moveTo({60, 20});
        d.moveTo({106, 20});
        EXPECT_DOUBLE_EQ(num(s, "value"), c.duringDrag) << "snap mode " << c.snapMode;
        d.releaseAt({106, 20});
        EXPECT_FALSE(truth(s, "pressed"));
        EXPECT_DOUBLE_EQ(num(s, "value"), c.afterRelease) << "snap mode " << c.snapMode;
        EXPECT_DOUBLE_EQ(num(s, "position"), c.afterRelease / 100);
        EXPECT_GT(moved, 0);
    }
}

TEST_F(TemplatesExtTest, SliderKeysStepAndFollowMirroring)
{
    ZObject *s = create(kSlider);
    ASSERT_TRUE(s);
    zmlSetProperty(s, "stepSize", 5);
    zmlSetProperty(s, "value", 50);
    ZVireoSceneDriver &d = drive(s);
    d.focus(item<ZVireoItem>(s, "control"), ZVireo::TabFocusReason);
    EXPECT_TRUE(truth(s, "visualFocus"));
    d.key(ZVireo::Key_Right);
    EXPECT_EQ(num(s, "value"), 55);
    d.key(ZVireo::Key_Left);
    d.key(ZVireo::Key_Left);
    EXPECT_EQ(num(s, "value"), 45);
    zmlSetProperty(s, "T.LayoutMirroring.enabled", true);
    d.key(ZVireo::Key_Left);
    EXPECT_EQ(num(s, "value"), 50);
    d.key(ZVireo::Key_End);
    EXPECT_EQ(num(s, "value"), 100);
    // Without a step, a key moves a tenth of the range.
    zmlSetProperty(s, "stepSize", 0);
    d.key(ZVireo::Key_Right);  // mirrored: right decreases
    EXPECT_EQ(num(s, "value"), 90);
}

TEST_F(TemplatesExtTest, RangeSliderKeepsItsNodesInOrder)
{
    ZObject *s = create(R"(
T.RangeSlider {
    width: 212; height: 40; padding: 6
    from: 0; to: 100
    first.value: 20; second.value: 80
    first.handle: Rectangle { implicitWidth: 20; implicitHeight: 20; width: 20; height: 20 }
    second.handle: Rectangle { implicitWidth: 24; implicitHeight: 24; width: 20; height: 20 }
}
)");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(num(s, "first.position"), 0.2);
    EXPECT_DOUBLE_EQ(num(s, "second.visualPosition"), 0.8);
    EXPECT_EQ(num(s, "second.implicitHandleWidth"), 24);
    zmlSetProperty(obj(s, "first"), "value", 90);
    EXPECT_EQ(num(s, "first.value"), 80);
    zmlSetProperty(obj(s, "second"), "value", 10);
    EXPECT_EQ(num(s, "second.value"), 80);
    eval(s, "setValues(30, 10)");
    EXPECT_EQ(num(s, "first.value"), 30);
    EXPECT_EQ(num(s, "second.value"), 30);
    eval(s, "setValues(25, 75)");

    // The press picks the nearer node; dragging it moves only that one.
    ZVireoSceneDriver &d = drive(s);
    d.pressAt({180, 20});
    EXPECT_TRUE(truth(s, "second.pressed"));
    EXPECT_FALSE(truth(s, "first.pressed"));
    d.moveTo({150, 20});
    d.releaseAt({151, 20});  // position (151 - 16) / 180 = 0.75
    EXPECT_DOUBLE_EQ(num(s, "second.value"), 75);
    EXPECT_EQ(num(s, "first.value"), 25);
    // Dragging the first node past the second stops at the second.
    d.drag({61, 20}, {190, 20});
    EXPECT_EQ(num(s, "first.value"), 75);
    // Vertical: visual positions run from the top.
    zmlSetProperty(s, "orientation", 2);
    EXPECT_DOUBLE_EQ(num(s, "first.visualPosition"), 0.25);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesExtTest, DialTurnsWithTheValueAndThePointer)
{
    ZObject *dial = create(R"(
T.Dial { width: 100; height: 100; handle: Rectangle { width: 10; height: 10 } }
)");
    ASSERT_TRUE(dial);
    EXPECT_EQ(num(dial, "angle"), -140);
    zmlSetProperty(dial, "value", 0.5);
    EXPECT_EQ(num(dial, "angle"), 0);
    zmlSetProperty(dial, "value", 1);
    EXPECT_EQ(num(dial, "angle"), 140);
    ZVireoSceneDriver &d = drive(dial);
    d.clickAt({99, 50});  // 90 degrees: position (90 + 140) / 280
    EXPECT_NEAR(num(dial, "value"), 230.0 / 280.0, 1e-12);
    EXPECT_NEAR(num(dial, "angle"), 90, 1e-9);
    d.clickAt({49, 99});  // the gap at the bottom goes to the nearer end
    EXPECT_EQ(num(dial, "value"), 0);
    zmlSetProperty(dial, "stepSize", 0.25);
    zmlSetProperty(dial, "snapMode", 1);
    d.clickAt({99, 50});
    EXPECT_EQ(num(dial, "value"), 0.75);
}

static const char *kSpinBox = R"(
T.SpinBox {
    id: control
    width: 200; height: 50
    from: 0; to: 10; value: 5
    leftPadding: 50; rightPadding: 50
    up.indicator: Item { x: control.width - width; width: 50; height: 50; implicitHeight: 48 }
    down.indicator: Item { width: 50; height: 50 }
    contentItem: TextInput { text: control.displayText; readOnly: !control.editable }
}
)";

TEST_F(TemplatesExtTest, SpinBoxStepsThroughItsButtons)
{
    ZObject *s = create(kSpinBox);
    ASSERT_TRUE(s);
    EXPECT_EQ(num(s, "up.implicitIndicatorHeight"), 48);
    EXPECT_EQ(text(s, "displayText"), "5");
    ZVireoSceneDriver &d = drive(s);
    d.pressAt({175, 25});
    EXPECT_TRUE(truth(s, "up.pressed"));
    EXPECT_FALSE(truth(s, "down.pressed"));
    EXPECT_EQ(num(s, "value"), 5);  // a click steps on release
    d.releaseAt({175, 25});
    EXPECT_EQ(num(s, "value"), 6);
    d.clickAt({25, 25});
    d.clickAt({25, 25});
    EXPECT_EQ(num(s, "value"), 4);
    // A release outside the button does not step.
    d.pressAt({25, 25});
    d.releaseAt({100, 25});
    EXPECT_EQ(num(s, "value"), 4);
    // Hover follows the button under the pointer.
    d.hoverAt({175, 10});
    EXPECT_TRUE(truth(s, "up.hovered"));
    EXPECT_FALSE(truth(s, "down.hovered"));
    // Held down: after 300 ms one step, then one every 100 ms; no extra step on release.
    d.pressAt({175, 25});
    advance(299);
    EXPECT_EQ(num(s, "value"), 4);
    advance(1);
    EXPECT_EQ(num(s, "value"), 5);
    advance(250);
    EXPECT_EQ(num(s, "value"), 7);
    d.releaseAt({175, 25});
    EXPECT_EQ(num(s, "value"), 7);
    // The ends hold, or wrap.
    zmlSetProperty(s, "value", 10);
    d.clickAt({175, 25});
    EXPECT_EQ(num(s, "value"), 10);
    zmlSetProperty(s, "wrap", true);
    d.clickAt({175, 25});
    EXPECT_EQ(num(s, "value"), 0);
    d.key(ZVireo::Key_Down);
    EXPECT_EQ(num(s, "value"), 10);
}

TEST_F(TemplatesExtTest, SpinBoxCommitsEditedText)
{
    ZObject *s = create(kSpinBox);
    ASSERT_TRUE(s);
    zmlSetProperty(s, "editable", true);
    auto *input = item<ZVireoTextInput>(s, "contentItem");
    ASSERT_TRUE(input);
    ZVireoSceneDriver &d = drive(s);
    d.focus(input);
    input->selectAll();
    d.type("8");
    EXPECT_EQ(input->text(), "8");
    EXPECT_TRUE(input->hasActiveFocus());
    EXPECT_EQ(num(s, "value"), 5);
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(num(s, "value"), 8);
    // A text outside the range is not taken; the display text comes back.
    input->selectAll();
    d.type("42");
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(num(s, "value"), 8);
    EXPECT_EQ(input->text(), "8");
}

TEST_F(TemplatesExtTest, TemplatesResolveInTheBasicStyleAndCarryTheirEnumerations)
{
    ZObject *root = create(R"(
Item {
    Slider { id: s; snapMode: Slider.SnapAlways; stepSize: 0.25 }
    RangeSlider { id: r }
    ComboBox { id: c }
    TreeViewDelegate { id: t }
    property bool snapsAlways: s.snapMode === Slider.SnapAlways
    property bool onRelease: Slider.SnapOnRelease === 2
    property bool rows: TableView.SelectRows === 2
}
)", "import ZuVireo\nimport ZuVireo.Controls.Basic\n");
    ASSERT_TRUE(root) << joinedWarnings();
    EXPECT_TRUE(truth(root, "snapsAlways"));
    EXPECT_TRUE(truth(root, "onRelease"));
    EXPECT_TRUE(truth(root, "rows"));
    EXPECT_TRUE(zobject_cast<ZVireoRangeSlider>(obj(root, "r")));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}
