// The indicators: the switch's handle following the control's state, the check
// state, and the colours taken from the control's style object.
#include "implfixture.h"

namespace {
// A stand-in control: the members the indicators read, by name.
const char kControl[] = R"(
Item {
    id: control
    property bool checked: false
    property bool down: false
    property bool hovered: false
    property bool mirrored: false
    width: 100; height: 48
)";
}  // namespace

TEST_F(ImplTest, SwitchHandleFollowsChecked)
{
    ZObject *root = create(std::string(kControl) + R"(
    SwitchIndicator {
        id: indicator
        control: control
        // As the switch document places its ripple: centred on the handle.
        Ripple {
            id: ripple
            x: parent.handle.x + parent.handle.width / 2 - width / 2
            y: parent.handle.y + parent.handle.height / 2 - height / 2
            width: 28; height: 28
        }
    }
}
)");
    ASSERT_TRUE(root);
    struct Step {
        const char *statement;
        double x, y, size, rippleX, rippleY;
    };
    const Step steps[] = {
        {"checked = false", 8, 8, 16, 2, 2},       // unchecked: centre (16, 16)
        {"checked = true", 24, 4, 24, 22, 2},      // checked: centre (36, 16)
        {"down = true", 22, 2, 28, 22, 2},         // pressed: larger, same centre
        {"down = false; checked = false; mirrored = true", 28, 8, 16, 22, 2},  // right to left
        {"mirrored = false", 8, 8, 16, 2, 2},
    };
    for (const Step &s : steps) {
        run(root, s.statement);
        EXPECT_EQ(num(root, "indicator.handle.x"), s.x) << s.statement;
        EXPECT_EQ(num(root, "indicator.handle.y"), s.y) << s.statement;
        EXPECT_EQ(num(root, "indicator.handle.width"), s.size) << s.statement;
        EXPECT_EQ(num(root, "indicator.handle.height"), s.size) << s.statement;
        EXPECT_EQ(num(root, "ripple.x"), s.rippleX) << s.statement;
        EXPECT_EQ(num(root, "ripple.y"), s.rippleY) << s.statement;
    }
    EXPECT_EQ(flag(root, "indicator.checked"), false);
    run(root, "checked = true");
    EXPECT_TRUE(flag(root, "indicator.checked"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A control with a visual position (a template that drags or animates it) places the
// handle by it, mirrored or not.
TEST_F(ImplTest, SwitchHandleFollowsVisualPosition)
{
    ZObject *root = create(std::string(kControl) + R"(
    property real visualPosition: 0.5
    SwitchIndicator { id: indicator; control: control }
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "indicator.handle.x"), 26 - 8);
    run(root, "mirrored = true; visualPosition = 0.25");
    EXPECT_EQ(num(root, "indicator.handle.x"), 21 - 8);
    run(root, "visualPosition = 3");  // outside: the end of the track
    EXPECT_EQ(num(root, "indicator.handle.x"), 36 - 8);
}

TEST_F(ImplTest, CheckStateFollowsTheControlUntilWritten)
{
    ZObject *root = create(std::string(kControl) + R"(
    CheckIndicator { id: byChecked; control: control }
    Item {
        id: tristate
        property int checkState: 1
        CheckIndicator { id: byState; control: tristate }
    }
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "byChecked.checkState"), 0);
    run(root, "checked = true");
    EXPECT_EQ(num(root, "byChecked.checkState"), 2);
    EXPECT_EQ(num(root, "byState.checkState"), 1);
    run(root, "tristate.checkState = 2");
    EXPECT_EQ(num(root, "byState.checkState"), 2);
    // Written (as the menu item does): the control no longer decides.
    run(root, "byChecked.checkState = Zu.Unchecked");
    run(root, "checked = false; checked = true");
    EXPECT_EQ(num(root, "byChecked.checkState"), 0);
    run(root, "byChecked.checkState = 5");
    EXPECT_EQ(num(root, "byChecked.checkState"), 0);
    EXPECT_TRUE(warned("CheckIndicator: unknown check state 5"));
}

// The colours come from the control's own style object and follow it.
TEST_F(ImplTest, IndicatorColoursFromTheStyle)
{
    ZObject *root = create(std::string(kControl) + R"(
    CheckIndicator { id: check; control: control }
    RadioIndicator { id: radio; control: control }
    SwitchIndicator { id: toggle; control: control }
}
)");
    ASSERT_TRUE(root);
    auto style = [&](const char *name) { return rgba(root, std::string("control.Verdant.") + name); };
    EXPECT_EQ(rgba(root, "check.color"), style("secondaryTextColor"));
    EXPECT_EQ(rgba(root, "radio.color"), style("secondaryTextColor"));
    EXPECT_EQ(rgba(root, "toggle.color"), style("switchUncheckedTrackColor"));
    EXPECT_EQ(rgba(root, "toggle.handle.color"), style("switchUncheckedHandleColor"));
    run(root, "hovered = true");
    EXPECT_EQ(rgba(root, "toggle.handle.color"), style("switchUncheckedHoveredHandleColor"));

    run(root, "checked = true");
    EXPECT_EQ(rgba(root, "check.color"), style("accentColor"));
    EXPECT_EQ(rgba(root, "radio.color"), style("accentColor"));
    EXPECT_EQ(rgba(root, "toggle.color"), style("switchCheckedTrackColor"));
    EXPECT_EQ(rgba(root, "toggle.handle.color"), style("switchCheckedHandleColor"));

    // A new accent on the control reaches the indicators.
    const unsigned before = rgba(root, "check.color");
    run(root, "control.Verdant.accent = '#ff00aa00'");
    EXPECT_NE(rgba(root, "check.color"), before);
    EXPECT_EQ(rgba(root, "check.color"), 0xFF00AA00u);
    EXPECT_EQ(rgba(root, "radio.color"), 0xFF00AA00u);

    // A disabled control (or an indicator disabled through its parent).
    run(root, "enabled = false");
    EXPECT_EQ(rgba(root, "check.color"), style("hintTextColor"));
    EXPECT_EQ(rgba(root, "radio.color"), style("hintTextColor"));
    EXPECT_EQ(rgba(root, "toggle.color"), style("switchDisabledCheckedTrackColor"));
    EXPECT_EQ(rgba(root, "toggle.handle.color"), style("switchDisabledCheckedHandleColor"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A control that goes away leaves the indicator alone, without reading it again.
TEST_F(ImplTest, IndicatorOutlivesItsControl)
{
    ZObject *root = create(R"(
Item {
    property Item target: other
    Item { id: other; property bool checked: true }
    CheckIndicator { id: check; control: other }
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "check.checkState"), 2);
    delete obj(root, "other");
    EXPECT_EQ(obj(root, "check.control"), nullptr);
    EXPECT_EQ(num(root, "check.checkState"), 0);
}
