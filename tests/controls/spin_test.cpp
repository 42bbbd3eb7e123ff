// The spin box and the tumbler, through the engine with the plugin loaded.
#include "controltest.h"

#include <zvireotext.h>

#include <cmath>

namespace {
struct Theme {
    const char *name;
    const char *setting;
    ZRgb foreground, hint, primaryText, disabledIcon, ripple, accent, selection;
};
// Pink, the default accent: Shade500 in the light theme, Shade200 in the dark one.
const Theme kThemes[] = {
    {"light", "", 0xDD000000, 0x60000000, 0xDD000000, 0xFFCCCCCC, 0x10000000, 0xFFE91E63, 0x66E91E63},
    {"dark", "Verdant.theme: Verdant.Dark", 0xFFFFFFFF, 0x4CFFFFFF, 0xFFFFFFFF, 0xFF666666, 0x20FFFFFF, 0xFFF48FB1,
     0x66F48FB1},
};
}  // namespace

class Spin : public ControlTest {
protected:
    // A point of a control in window coordinates.
    ZVireoPoint at(const std::string &id, double x, double y) { return ZVireoControlDriver::mapToWindow(object(id), {x, y}); }
};

// ---------------------------------------------------------------------------
// Spin box

TEST_F(Spin, SpinBoxSizesButtonsAndSigns)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: natural }
        SpinBox { id: box; width: 200 }
        SpinBox { id: mirrored; width: 200; LayoutMirroring.enabled: true }
        SpinBox { id: flat; width: 200; height: 30 }
        SpinBox { id: bare; up.indicator: null; down.indicator: null }
    )"));
    const double side = byVariant(56, 44), pad = byVariant(8, 4);
    // The container's 140 beats the text's width plus both squares; the height is the
    // container's, which the touch-target squares do not exceed.
    EXPECT_EQ(number("natural.implicitWidth"), 140);
    EXPECT_EQ(number("natural.implicitHeight"), side);
    EXPECT_EQ(number("natural.up.implicitIndicatorHeight"), byVariant(48, 44));
    EXPECT_EQ(number("natural.topPadding"), pad);
    EXPECT_EQ(number("natural.bottomPadding"), pad);
    EXPECT_EQ(number("natural.spacing"), 6);

    EXPECT_EQ(number("box.height"), side);
    EXPECT_EQ(number("box.down.indicator.x"), 0);
    EXPECT_EQ(number("box.up.indicator.x"), 200 - side);
    EXPECT_EQ(number("box.up.indicator.width"), side);
    EXPECT_EQ(number("box.up.indicator.height"), side);
    EXPECT_EQ(number("box.leftPadding"), side);
    EXPECT_EQ(number("box.rightPadding"), side);
    EXPECT_EQ(number("box.contentItem.x"), side);
    EXPECT_EQ(number("box.contentItem.width"), 200 - 2 * side);
    // Each ripple: the square inset by the spacing, rounded by 2.
    for (const char *button : {"up", "down"}) {
        const std::string r = std::string("box.") + button + ".indicator.children[0]";
        EXPECT_EQ(number(r + ".x"), 6) << button;
        EXPECT_EQ(number(r + ".y"), 6) << button;
        EXPECT_EQ(number(r + ".width"), side - 12) << button;
        EXPECT_EQ(number(r + ".height"), side - 12) << button;
        EXPECT_EQ(number(r + ".clipRadius"), 2) << button;
    }
    // The plus: two 2-pixel bars a third of the square long, crossing at its centre;
    // the minus: one such bar.
    const double third = side / 3;
    struct Bar {
        const char *path;
        double x, y, width, height;
    };
    const Bar bars[] = {
        {"box.up.indicator.children[1]", (side - third) / 2, (side - 2) / 2, third, 2},
        {"box.up.indicator.children[2]", (side - 2) / 2, (side - third) / 2, 2, third},
        {"box.down.indicator.children[1]", (side - third) / 2, (side - 2) / 2, third, 2},
    };
    for (const Bar &b : bars) {
        EXPECT_NEAR(number(std::string(b.path) + ".x"), b.x, 1e-9) << b.path;
        EXPECT_NEAR(number(std::string(b.path) + ".y"), b.y, 1e-9) << b.path;
        EXPECT_NEAR(number(std::string(b.path) + ".width"), b.width, 1e-9) << b.path;
        EXPECT_NEAR(number(std::string(b.path) + ".height"), b.height, 1e-9) << b.path;
    }
    if (!dense()) {
        EXPECT_NEAR(number("box.up.indicator.children[1].width"), 18.6667, 1e-4);
        EXPECT_EQ(number("box.up.indicator.children[1].y"), 27);
    }

    // Mirrored: the plus square at the left, the minus at the right; the paddings keep
    // their sizes, now taken from the opposite buttons.
    EXPECT_EQ(number("mirrored.up.indicator.x"), 0);
    EXPECT_EQ(number("mirrored.down.indicator.x"), 200 - side);
    EXPECT_EQ(number("mirrored.leftPadding"), side);
    EXPECT_EQ(number("mirrored.rightPadding"), side);
    set("mirrored.up.indicator.width", ZVariant(70));
    EXPECT_EQ(number("mirrored.leftPadding"), 70);
    EXPECT_EQ(number("mirrored.rightPadding"), side);

    // Without buttons: no padding on either side.
    EXPECT_EQ(number("bare.leftPadding"), 0);
    EXPECT_EQ(number("bare.rightPadding"), 0);
    EXPECT_EQ(number("bare.implicitWidth"), 140);
    EXPECT_EQ(number("bare.implicitHeight"), side);

    // A button wider than high: the plus bars take the smaller third, the minus bar
    // the third of the width.
    set("flat.up.indicator.width", ZVariant(60));
    set("flat.down.indicator.width", ZVariant(60));
    EXPECT_EQ(number("flat.up.indicator.children[1].width"), 10);
    EXPECT_EQ(number("flat.up.indicator.children[2].height"), 10);
    EXPECT_EQ(number("flat.down.indicator.children[1].width"), 20);
    EXPECT_EQ(number("flat.leftPadding"), 60);
    // The control's height drives the squares, the ripples and the signs together.
    set("flat.height", ZVariant(90));
    EXPECT_EQ(number("flat.up.indicator.height"), 90);
    EXPECT_EQ(number("flat.up.indicator.children[0].height"), 78);
    EXPECT_EQ(number("flat.up.indicator.children[1].width"), 20);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Spin, SpinBoxTextInputAndValidator)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: box; width: 200; value: 7 }
        SpinBox { id: downwards; from: 10; to: 0; value: 4 }
        SpinBox { id: narrow; width: 140; to: 9999999; value: 5 }
    )"));
    EXPECT_EQ(value("box.contentItem.text").toString(), "7");
    EXPECT_EQ(number("box.contentItem.horizontalAlignment"), 0x4);  // Zu.AlignHCenter
    EXPECT_EQ(number("box.contentItem.verticalAlignment"), 0x80);   // Zu.AlignVCenter
    EXPECT_TRUE(flag("box.contentItem.readOnly"));
    EXPECT_TRUE(flag("box.contentItem.validator === box.validator"));
    EXPECT_EQ(number("box.validator.bottom"), 0);
    EXPECT_EQ(number("box.validator.top"), 99);
    EXPECT_EQ(value("box.validator.locale").toString(), "C");
    EXPECT_TRUE(flag("box.contentItem.font === box.font"));
    // A range that runs downwards is ordered for the validator.
    EXPECT_EQ(number("downwards.validator.bottom"), 0);
    EXPECT_EQ(number("downwards.validator.top"), 10);
    set("box.editable", ZVariant(true));
    EXPECT_FALSE(flag("box.contentItem.readOnly"));
    // The text clips only while it does not fit between the squares.
    EXPECT_FALSE(flag("narrow.contentItem.clip"));
    set("narrow.value", ZVariant(1234567));
    EXPECT_LT(number("narrow.contentItem.width"), number("narrow.contentItem.implicitWidth"));
    EXPECT_TRUE(flag("narrow.contentItem.clip"));
    // The cursor is the style's, made for the input.
    EXPECT_EQ(value("box.contentItem.children[0]").toObject()->metaObject()->className(),
              std::string("ZVireoVerdantCursorDelegate"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Colours in both themes: text, selection, signs, outline and ripples, enabled and
// disabled, hovered and focused.
TEST_F(Spin, SpinBoxColoursInBothThemes)
{
    for (const Theme &t : kThemes) {
        SCOPED_TRACE(t.name);
        warnings.clear();
        ASSERT_TRUE(create(R"(
            SpinBox { id: on; width: 200 }
            SpinBox { id: off; width: 200; enabled: false }
        )", t.setting));
        EXPECT_EQ(color("on.contentItem.color"), t.foreground);
        EXPECT_EQ(color("on.contentItem.selectionColor"), t.selection);
        EXPECT_EQ(color("on.contentItem.selectedTextColor"), t.foreground);
        EXPECT_EQ(color("off.contentItem.color"), t.hint);
        for (const char *bar : {"up.indicator.children[1]", "up.indicator.children[2]", "down.indicator.children[1]"}) {
            EXPECT_EQ(color(std::string("on.") + bar + ".color"), t.foreground) << bar;
            EXPECT_EQ(color(std::string("off.") + bar + ".color"), t.disabledIcon) << bar;
        }
        EXPECT_EQ(color("on.up.indicator.children[0].color"), t.ripple);
        EXPECT_EQ(color("on.down.indicator.children[0].color"), t.ripple);
        EXPECT_EQ(color("on.background.outlineColor"), t.hint);
        EXPECT_EQ(color("on.background.focusedOutlineColor"), t.accent);
        EXPECT_EQ(color("on.background.currentOutlineColor"), t.hint);
        // Hovered: the primary text colour, but never while disabled.
        driver->hover(object("on"));
        EXPECT_EQ(color("on.background.outlineColor"), t.primaryText);
        driver->hover(object("off"));
        EXPECT_FALSE(flag("off.hovered"));
        EXPECT_EQ(color("off.background.outlineColor"), t.hint);
        driver->leave();
        // Focused: the accent outline.
        driver->focusByPointer(object("on"));
        EXPECT_TRUE(flag("on.activeFocus"));
        EXPECT_TRUE(flag("on.background.controlHasActiveFocus"));
        EXPECT_EQ(color("on.background.currentOutlineColor"), t.accent);
        EXPECT_TRUE(warnings.empty()) << allWarnings();
    }
}

// The container holds no placeholder, so its top edge never opens, neither at rest
// nor with focus and a value.
TEST_F(Spin, SpinBoxOutlineStaysClosed)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: box; width: 200; editable: true; value: 12 }
    )"));
    EXPECT_TRUE(flag("box.background.controlHasText"));
    EXPECT_FALSE(flag("box.background.placeholderHasText"));
    EXPECT_FALSE(flag("box.background.filled"));
    EXPECT_EQ(number("box.background.horizontalPadding"), byVariant(16, 12));
    EXPECT_EQ(number("box.background.implicitHeight"), byVariant(56, 44));
    EXPECT_EQ(number("box.background.gapWidth"), 0);
    driver->focusByPointer(object("box"));
    driver->type("3");
    EXPECT_TRUE(flag("box.background.controlHasActiveFocus"));
    EXPECT_EQ(number("box.background.gapWidth"), 0);
    EXPECT_EQ(number("box.background.gapX"), 0);
}

// Pressing and holding the buttons as a user does: the pressed button's ripple, the
// auto-repeat on the clock, hover and visual focus on the ripples.
TEST_F(Spin, SpinBoxButtonsPressHoldAndRipples)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: box; width: 200; value: 50 }
        SpinBox { id: other }
    )"));
    const double side = byVariant(56, 44);
    const ZVireoPoint plus = at("box", 200 - side / 2, side / 2), minus = at("box", side / 2, side / 2);
    const std::string upRipple = "box.up.indicator.children[0]", downRipple = "box.down.indicator.children[0]";
    ZVireoSceneDriver &scene = driver->scene();

    scene.pressAt(minus);
    EXPECT_TRUE(flag(downRipple + ".pressed"));
    EXPECT_TRUE(flag(downRipple + ".active"));
    EXPECT_FALSE(flag(upRipple + ".pressed"));
    EXPECT_EQ(number("box.value"), 50);  // a click steps on release
    scene.releaseAt(minus);
    EXPECT_EQ(number("box.value"), 49);
    EXPECT_FALSE(flag(downRipple + ".pressed"));

    // Held: one step after 300 ms, then one every 100 ms; none more on release.
    scene.pressAt(plus);
    driver->advance(299);
    EXPECT_EQ(number("box.value"), 49);
    driver->advance(1);
    EXPECT_EQ(number("box.value"), 50);
    driver->advance(100);
    EXPECT_EQ(number("box.value"), 51);
    driver->advance(250);
    EXPECT_EQ(number("box.value"), 53);
    EXPECT_EQ(value("box.contentItem.text").toString(), "53");
    scene.releaseAt(plus);
    EXPECT_EQ(number("box.value"), 53);
    driver->advance(1000);
    EXPECT_EQ(number("box.value"), 53);

    // Moving off the held button lets it go; coming back starts the delay afresh.
    scene.pressAt(plus);
    driver->advance(300);
    EXPECT_EQ(number("box.value"), 54);
    scene.moveTo(at("box", 100, side / 2));
    EXPECT_FALSE(flag("box.up.pressed"));
    EXPECT_FALSE(flag(upRipple + ".pressed"));
    driver->advance(500);
    EXPECT_EQ(number("box.value"), 54);
    scene.moveTo(plus);
    EXPECT_TRUE(flag("box.up.pressed"));
    driver->advance(299);
    EXPECT_EQ(number("box.value"), 54);
    driver->advance(1);
    EXPECT_EQ(number("box.value"), 55);
    scene.releaseAt(plus);

    // Hovering only the plus button lights only its ripple.
    scene.hoverAt(plus);
    EXPECT_TRUE(flag("box.up.hovered"));
    EXPECT_TRUE(flag(upRipple + ".active"));
    EXPECT_FALSE(flag(downRipple + ".active"));
    EXPECT_FALSE(flag(upRipple + ".pressed"));
    driver->leave();
    EXPECT_FALSE(flag(upRipple + ".active"));
    // Keyboard focus lights both; the keys step.
    driver->focusByPointer(object("other"));
    ASSERT_TRUE(driver->focusByTab(object("box")));
    EXPECT_TRUE(flag("box.visualFocus"));
    EXPECT_TRUE(flag(upRipple + ".active"));
    EXPECT_TRUE(flag(downRipple + ".active"));
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("box.value"), 56);
    driver->key(ZVireo::Key_PageDown);
    EXPECT_EQ(number("box.value"), 46);
    driver->key(ZVireo::Key_Down);
    EXPECT_EQ(number("box.value"), 45);
    // Tab from the spin box's text moves on to the next control, and back.
    EXPECT_TRUE(flag("box.contentItem.activeFocus"));
    driver->scene().tab();
    EXPECT_TRUE(flag("other.activeFocus"));
    EXPECT_FALSE(flag("box.activeFocus"));
    driver->scene().backtab();
    EXPECT_TRUE(flag("box.visualFocus"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Typing a value into an editable spin box, and what a read-only one does with keys.
TEST_F(Spin, SpinBoxTyping)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: box; width: 200; editable: true; from: -20; to: 20; value: 3 }
        SpinBox { id: fixed; width: 200; value: 3 }
    )"));
    auto *input = zobject_cast<ZVireoTextInput>(value("box.contentItem").toObject());
    ASSERT_TRUE(input);
    driver->scene().click(input);
    EXPECT_TRUE(flag("box.activeFocus"));
    EXPECT_TRUE(flag("box.contentItem.cursorVisible"));
    EXPECT_TRUE(flag("box.contentItem.children[0].visible"));
    input->selectAll();
    driver->type("-17");
    EXPECT_EQ(input->text(), "-17");
    EXPECT_EQ(number("box.value"), 3);  // taken when the edit finishes
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(number("box.value"), -17);
    EXPECT_EQ(value("box.displayText").toString(), "-17");
    // Characters the validator refuses are not taken.
    driver->type("x5");
    EXPECT_EQ(input->text(), "-17");
    // The arrow keys reach the spin box through its text.
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("box.value"), -16);
    EXPECT_EQ(input->text(), "-16");
    // Leaving the field commits what it holds.
    input->selectAll();
    driver->type("9");
    driver->focusByPointer(object("fixed"));
    EXPECT_EQ(number("box.value"), 9);
    EXPECT_FALSE(flag("box.activeFocus"));
    // Read-only: typing changes nothing, the keys still step.
    driver->type("7");
    EXPECT_EQ(value("fixed.contentItem.text").toString(), "3");
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("fixed.value"), 4);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Bad values: held in range, refused with a warning, or ordered; the state stays.
TEST_F(Spin, SpinBoxBadValues)
{
    ASSERT_TRUE(create(R"(
        SpinBox { id: box; width: 200; editable: true; from: 10; to: 20; value: 15 }
        SpinBox { id: high; value: 150 }
        SpinBox { id: downwards; width: 200; from: 10; to: 0; value: 20 }
    )"));
    // Out of range: the template holds the value inside it.
    EXPECT_EQ(number("high.value"), 99);
    set("box.value", ZVariant(-5));
    EXPECT_EQ(number("box.value"), 10);
    // A range running downwards: held within it, Up steps towards `to`.
    EXPECT_EQ(number("downwards.value"), 10);
    ASSERT_TRUE(driver->focusByTab(object("downwards")));
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("downwards.value"), 9);
    EXPECT_TRUE(warnings.empty()) << allWarnings();

    // A text that is not a value of the range when the edit finishes: refused with a
    // warning, the value stays and its text comes back.
    auto *input = zobject_cast<ZVireoTextInput>(value("box.contentItem").toObject());
    ASSERT_TRUE(input);
    driver->scene().click(input);
    input->selectAll();
    driver->type("5");  // on its way to a value of the range: the validator lets it be
    EXPECT_EQ(input->text(), "5");
    driver->key(ZVireo::Key_Return);
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("SpinBox: \"5\" is not a whole number from 10 to 20; the value stays 10"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(number("box.value"), 10);
    EXPECT_EQ(input->text(), "10");
    // A NaN is no integer: the engine refuses it and the value stays.
    warnings.clear();
    EXPECT_FALSE(zmlSetProperty(object("box"), "value", ZVariant(std::nan(""))));
    EXPECT_EQ(number("box.value"), 10);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Unable to assign"), std::string::npos) << warnings[0];
}

// ---------------------------------------------------------------------------
// Tumbler

TEST_F(Spin, TumblerSizesAndPath)
{
    ASSERT_TRUE(create(R"(
        Tumbler { id: five; model: 10 }
        Tumbler { id: four; model: 10; visibleItemCount: 4 }
        Tumbler { id: texts; model: ["text", 3, true, 2.5] }
        Tumbler {
            id: own; model: 4
            delegate: Rectangle { required property int index; property real distance: Tumbler.displacement }
        }
    )"));
    EXPECT_EQ(number("five.implicitWidth"), 60);
    EXPECT_EQ(number("five.implicitHeight"), 200);
    EXPECT_EQ(number("five.availableHeight"), 200);
    EXPECT_EQ(number("five.contentItem.delegateHeight"), 40);
    EXPECT_EQ(number("five.contentItem.path.startX"), 30);
    EXPECT_EQ(number("five.contentItem.path.startY"), -20);
    EXPECT_EQ(number("five.contentItem.path.pathElements[0].x"), 30);
    EXPECT_EQ(number("five.contentItem.path.pathElements[0].y"), 220);
    // The current entry in the middle, each entry one delegate high.
    EXPECT_EQ(number("five.contentItem.itemAt(0).y"), 80);
    EXPECT_EQ(number("five.contentItem.itemAt(1).y"), 120);
    EXPECT_EQ(number("five.contentItem.itemAt(0).height"), 40);
    EXPECT_EQ(number("five.contentItem.itemAt(0).width"), 60);
    EXPECT_EQ(number("five.contentItem.itemAt(0).horizontalAlignment"), 0x4);
    EXPECT_EQ(number("five.contentItem.itemAt(0).verticalAlignment"), 0x80);
    EXPECT_TRUE(flag("five.contentItem.itemAt(0).font === five.font"));
    EXPECT_EQ(number("four.contentItem.delegateHeight"), 50);
    EXPECT_EQ(number("four.contentItem.path.startY"), -25);
    EXPECT_EQ(number("four.contentItem.path.pathElements[0].y"), 225);
    // A new visible count re-divides the height.
    set("four.visibleItemCount", ZVariant(8));
    EXPECT_EQ(number("four.contentItem.delegateHeight"), 25);
    EXPECT_EQ(number("four.contentItem.itemAt(0).height"), 25);
    // Entries as text.
    const char *expected[] = {"text", "3", "true", "2.5"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(value("texts.contentItem.itemAt(" + std::to_string(i) + ").text").toString(), expected[i]) << i;
    // An application's own delegate replaces the text.
    EXPECT_EQ(value("own.contentItem.itemAt(1)").toObject()->metaObject()->superClass()->className(),
              std::string("ZVireoRectangle"));
    EXPECT_EQ(number("own.contentItem.itemAt(1).distance"), 1);
    EXPECT_EQ(number("own.contentItem.itemAt(1).height"), 40);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// The entries fade with their distance from the current one, dimmed further while
// disabled; the distances come from turning the wheel as a user does.
TEST_F(Spin, TumblerEntriesFadeWithTheirDistance)
{
    ASSERT_TRUE(create(R"(
        Tumbler { id: five; model: 10 }
        Tumbler { id: three; model: 10; visibleItemCount: 3 }
    )"));
    auto opacity = [&](const std::string &t, int i) {
        return number(t + ".contentItem.itemAt(" + std::to_string(i) + ").opacity");
    };
    // At rest: 1, 0.6, 0.2 at 0, ±1, ±2 (9 is one before 0, round the wheel).
    EXPECT_DOUBLE_EQ(opacity("five", 0), 1);
    EXPECT_DOUBLE_EQ(opacity("five", 1), 0.6);
    EXPECT_DOUBLE_EQ(opacity("five", 9), 0.6);
    EXPECT_NEAR(opacity("five", 2), 0.2, 1e-12);
    EXPECT_NEAR(opacity("five", 8), 0.2, 1e-12);
    EXPECT_NEAR(opacity("five", 3), -0.2, 1e-12);  // the rule's value past half the count
    // Half an entry's drag upwards (20 of 40 pixels) puts the wheel between 0 and 1.
    ZVireoSceneDriver &scene = driver->scene();
    scene.pressAt(at("five", 30, 100));
    scene.moveTo(at("five", 30, 90));
    scene.moveTo(at("five", 30, 80));
    EXPECT_DOUBLE_EQ(number("five.contentItem.offset"), 0.5);
    EXPECT_TRUE(flag("five.moving"));
    EXPECT_DOUBLE_EQ(number("five.contentItem.displacementOf(five.contentItem.itemAt(0))"), -0.5);
    EXPECT_DOUBLE_EQ(opacity("five", 0), 0.8);
    EXPECT_DOUBLE_EQ(opacity("five", 1), 0.8);
    EXPECT_NEAR(opacity("five", 2), 0.4, 1e-12);
    EXPECT_NEAR(opacity("five", 9), 0.4, 1e-12);
    // Disabled: the same, times 0.6.
    set("five.enabled", ZVariant(false));
    EXPECT_NEAR(opacity("five", 0), 0.48, 1e-12);
    EXPECT_NEAR(opacity("five", 2), 0.24, 1e-12);
    set("five.enabled", ZVariant(true));
    scene.releaseAt(at("five", 30, 80));

    // Three visible: 1, 0.67, 0.33 at 0, ±0.5, ±1.
    EXPECT_DOUBLE_EQ(opacity("three", 0), 1);
    EXPECT_NEAR(opacity("three", 1), 1.0 / 3, 1e-12);
    set("three.contentItem.offset", ZVariant(0.5));
    EXPECT_NEAR(opacity("three", 0), 2.0 / 3, 1e-12);
    EXPECT_NEAR(opacity("three", 9), 0, 1e-12);
    set("three.enabled", ZVariant(false));
    EXPECT_NEAR(opacity("three", 1), 0.4, 1e-12);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Spin, TumblerColoursInBothThemes)
{
    for (const Theme &t : kThemes) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(create(R"(
            Tumbler { id: tumbler; model: 10 }
        )", t.setting));
        EXPECT_EQ(color("tumbler.contentItem.itemAt(0).color"), t.foreground);
        EXPECT_EQ(color("tumbler.contentItem.itemAt(1).color"), t.foreground);
    }
    set("tumbler.Verdant.foreground", ZVariant("#ff336699"));
    EXPECT_EQ(color("tumbler.contentItem.itemAt(0).color"), 0xFF336699u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Turning the wheel as a user does: a drag of whole entries, the settling after a
// release, a flick, the arrow keys, round the wheel or not.
TEST_F(Spin, TumblerDragFlickAndKeys)
{
    ASSERT_TRUE(create(R"(
        Tumbler { id: wheel; model: 10 }
        Tumbler { id: short; model: 3 }
    )"));
    ZVireoSceneDriver &scene = driver->scene();
    // Two entries up, slowly: the current entry follows, and the release leaves it.
    scene.pressAt(at("wheel", 30, 150));
    for (int y = 140; y >= 65; y -= 5) {
        driver->advance(50);
        scene.moveTo(at("wheel", 30, y));
    }
    EXPECT_DOUBLE_EQ(number("wheel.contentItem.offset"), 85.0 / 40);
    EXPECT_EQ(number("wheel.currentIndex"), 2);
    driver->advance(200);  // a pause before the release: no flick
    scene.releaseAt(at("wheel", 30, 65));
    // It settles on the nearest entry over 250 ms.
    driver->advance(125);
    EXPECT_GT(number("wheel.contentItem.offset"), 2);
    EXPECT_LT(number("wheel.contentItem.offset"), 85.0 / 40);
    driver->advance(125);
    EXPECT_EQ(number("wheel.contentItem.offset"), 2);
    EXPECT_FALSE(flag("wheel.moving"));
    EXPECT_EQ(number("wheel.currentIndex"), 2);
    EXPECT_EQ(value("wheel.currentItem.text").toString(), "2");

    // A drag downwards past the first entry goes round the wheel.
    scene.drag(at("wheel", 30, 50), at("wheel", 30, 170));  // three entries
    driver->advance(250);
    EXPECT_EQ(number("wheel.currentIndex"), 9);

    // A flick: 80 pixels in 40 ms goes on for a while after the release.
    scene.pressAt(at("wheel", 30, 150));
    for (int i = 1; i <= 4; ++i) {
        driver->advance(10);
        scene.moveTo(at("wheel", 30, 150 - 20 * i));
    }
    scene.releaseAt(at("wheel", 30, 70));
    driver->advance(250);
    // 2 entries dragged, at 0.05 entries per ms for 250 ms: 12.5 more, 9 + 14.5 round.
    EXPECT_EQ(number("wheel.currentIndex"), (9 + 15) % 10);

    // The keys step, round the wheel.
    ASSERT_TRUE(driver->focusByTab(object("wheel")));
    set("wheel.currentIndex", ZVariant(0));
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("wheel.currentIndex"), 9);
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Down);
    EXPECT_EQ(number("wheel.currentIndex"), 1);
    EXPECT_EQ(number("wheel.contentItem.offset"), 1);

    // Fewer entries than visible: no wrapping; the keys and drags stop at the ends.
    EXPECT_FALSE(flag("short.wrap"));
    ASSERT_TRUE(driver->focusByTab(object("short")));
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("short.currentIndex"), 0);
    scene.drag(at("short", 30, 180), at("short", 30, 20));
    driver->advance(250);
    EXPECT_EQ(number("short.currentIndex"), 2);
    EXPECT_EQ(number("short.contentItem.offset"), 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Spin, TumblerBadValues)
{
    ASSERT_TRUE(create(R"(
        Tumbler { id: tumbler; model: 10 }
        Tumbler { id: none; model: 10; visibleItemCount: 0 }
    )"));
    // A negative visible count is refused; the wheel stays as it was.
    set("tumbler.visibleItemCount", ZVariant(-1));
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("visibleItemCount: must not be negative, not -1"), std::string::npos) << warnings[0];
    EXPECT_EQ(number("tumbler.visibleItemCount"), 5);
    EXPECT_EQ(number("tumbler.contentItem.delegateHeight"), 40);
    EXPECT_EQ(number("tumbler.contentItem.itemAt(1).y"), 120);
    // An entry outside the model is refused.
    warnings.clear();
    set("tumbler.currentIndex", ZVariant(12));
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("currentIndex: 12 is outside the model"), std::string::npos) << warnings[0];
    EXPECT_EQ(number("tumbler.currentIndex"), 0);
    // No visible entries: the arithmetic's infinities, no crash, and the wheel still
    // takes a drag without moving.
    warnings.clear();
    EXPECT_TRUE(std::isinf(number("none.contentItem.delegateHeight")));
    EXPECT_TRUE(std::isinf(number("none.contentItem.path.startY")));
    driver->scene().drag(at("none", 30, 150), at("none", 30, 50));
    EXPECT_EQ(number("none.currentIndex"), 0);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}
