// The containers, popups and indicators, through the engine with the plugin loaded.
#include "controltest.h"

#include <zvireosplitview.h>

#include <cmath>

// Checks sizes, colours and animation states of popups, bars, separators, views and boxes by
// loading small documents into a real engine and reading properties back as expressions. Each test
// calls create() first, because that call makes both the root object the expressions are evaluated
// against and the driver that opens, hovers, presses and advances time. Reads between driver steps
// therefore see the state at that moment of an animation. Warnings from the engine and the library
// gather in one list, which several tests require to be empty at the end.
class Containers : public ControlTest {};

TEST_F(Containers, PopupSizesAndItsEnterAndExitOnTheClock)
{
    // The first argument lands inside a Row and the second directly in the root, so the popups are
    // declared on the root and the small Item only fills the Row.
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Popup { id: empty }
    Popup { id: sized; contentWidth: 100; contentHeight: 40 })"));
    // With no content the size is padding alone, 12 on each side. The sized popup adds the same 24
    // to both directions: 100 + 24 = 124 and 40 + 24 = 64.
    EXPECT_EQ(number("empty.implicitWidth"), 24);
    EXPECT_EQ(number("empty.implicitHeight"), 24);
    EXPECT_EQ(number("sized.implicitWidth"), 124);
    EXPECT_EQ(number("sized.implicitHeight"), 64);

    ZObject *popup = object("sized");
    driver->open(popup);
    driver->advance(150);
    EXPECT_DOUBLE_EQ(number("sized.opacity"), 1);
    // Opacity and scale run for different times: at 150 ms the fade is complete while the scale is
    // still growing, and by 220 ms both have ended. Merging the two advances would lose that
    // difference.
    EXPECT_LT(number("sized.scale"), 1);
    driver->advance(70);
    EXPECT_DOUBLE_EQ(number("sized.scale"), 1);
    driver->close(popup);
    driver->advance(150);
    EXPECT_DOUBLE_EQ(number("sized.opacity"), 0);  // transparent while still shrinking
    EXPECT_GT(number("sized.scale"), 0.9);
    driver->advance(70);
    EXPECT_NEAR(number("sized.scale"), 0.9, 1e-9);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Containers, SeparatorAndPageIndicatorSizes)
{
    ASSERT_TRUE(create(R"(
        ToolSeparator { id: vertical }
        ToolSeparator { id: horizontal; orientation: Zu.Horizontal }
        PageIndicator { id: none }
        PageIndicator { id: three; count: 3 }
    )"));
    // Turning the separator swaps the two numbers, 25 by 48 against 48 by 25.
    EXPECT_EQ(number("vertical.implicitWidth"), 25);
    EXPECT_EQ(number("vertical.implicitHeight"), 48);
    EXPECT_EQ(number("horizontal.implicitWidth"), 48);
    EXPECT_EQ(number("horizontal.implicitHeight"), 25);
    // An indicator without pages still has its padding, 12 in each direction, which is the same 12
    // added to the content width of 36 below.
    EXPECT_EQ(number("none.implicitWidth"), 12);
    EXPECT_EQ(number("none.implicitHeight"), 12);
    EXPECT_EQ(number("three.contentItem.implicitWidth"), 36);
    EXPECT_EQ(number("three.contentItem.implicitHeight"), 8);
    EXPECT_EQ(number("three.implicitWidth"), 36 + 12);
}

TEST_F(Containers, ThemeAndAccentReachPopupsAndButtonBoxes)
{
    ASSERT_TRUE(create(R"(
        DialogButtonBox { id: box; standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel }
        ToolTip { id: tip; text: "Tip" }
    )", R"(
    Popup { id: popup; width: 100; height: 40 })"));
    // The box writes its foreground from its accent; its flat buttons show it.
    EXPECT_EQ(color("box.Verdant.foreground"), 0xFFE91E63u);
    EXPECT_EQ(color("box.contentChildren[0].contentItem.color"), 0xFFE91E63u);
    set("root.Verdant.accent", ZVariant(8));  // Teal, at run time, on the window
    // The expression is evaluated afresh, so this passes only if the new accent travelled from the
    // root through the box's foreground to the button's text.
    EXPECT_EQ(color("box.contentChildren[0].contentItem.color"), 0xFF009688u);
    // The tool tip is dark inside a light window.
    EXPECT_EQ(number("tip.Verdant.theme"), 1);
    EXPECT_EQ(number("root.Verdant.theme"), 0);
    // A theme switch recolours an open popup's surface.
    driver->open(object("popup"));
    // Long enough for the enter animation to be over, so the surface is read from a popup that is
    // fully open when the theme changes.
    driver->advance(300);
    EXPECT_EQ(color("popup.background.color"), 0xFFFFFFFFu);
    set("root.Verdant.theme", ZVariant(1));
    EXPECT_EQ(color("popup.background.color"), 0xFF424242u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Containers, ToolBarTextColourIsANewBarsAfterThemeSwitches)
{
    ASSERT_TRUE(create(R"(
        ToolBar { id: bar }
        ToolBar { id: own; Verdant.foreground: "#ff112233" }
    )"));
    EXPECT_EQ(color("bar.Verdant.foreground"), 0xFFFFFFFFu);  // on the Indigo bar
    set("root.Verdant.theme", ZVariant(1));
    set("root.Verdant.theme", ZVariant(0));
    // The theme went to 1 and back to 0, so the default has to be worked out again for the current
    // theme; a colour kept from the first switch would show here.
    EXPECT_EQ(color("bar.Verdant.foreground"), 0xFFFFFFFFu);
    EXPECT_EQ(color("own.Verdant.foreground"), 0xFF112233u);  // the application's own wins
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Containers, ZeroLengthScrollBarHasAFiniteMinimumSize)
{
    ASSERT_TRUE(create(R"(
        ScrollBar { id: bar; width: 0; height: 0; orientation: Zu.Vertical }
    )"));
    // The minimum is a fraction of the bar's length, and a length of 0 would otherwise lead to a
    // division by zero giving infinity or NaN.
    EXPECT_TRUE(std::isfinite(number("bar.minimumSize")));
    EXPECT_EQ(number("bar.minimumSize"), 0);
}

TEST_F(Containers, DrawerLayerAppearsAsSoonAsItMoves)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Drawer { id: drawer; width: 200; height: 600 })", "ApplicationWindow"));
    EXPECT_FALSE(flag("drawer.background.layer.enabled"));
    driver->open(object("drawer"));
    // One short step keeps the drawer near the start of its slide. Waiting for the end would not
    // show whether the layer came on with the first movement.
    driver->advance(16);
    EXPECT_GT(number("drawer.position"), 0);
    EXPECT_TRUE(flag("drawer.background.layer.enabled"));
}

TEST_F(Containers, ScrollViewBarsShareActivityWithoutALoop)
{
    ASSERT_TRUE(create(R"(
        ScrollView {
            id: view
            width: 100; height: 100
            Item { implicitWidth: 400; implicitHeight: 400 }
        }
    )"));
    ZObject *vbar = object("view.ScrollBar.vertical");
    ASSERT_TRUE(vbar);
    EXPECT_FALSE(flag("view.ScrollBar.horizontal.active"));
    // Only the vertical bar is hovered; the horizontal one has to become active through the link
    // between them.
    driver->hover(vbar);
    EXPECT_TRUE(flag("view.ScrollBar.vertical.active"));
    EXPECT_TRUE(flag("view.ScrollBar.horizontal.active"));
    // Only messages about loops fail this test; other warnings are let through.
    for (const auto &w : warnings)
        EXPECT_EQ(w.find("loop"), std::string::npos) << w;
}

TEST_F(Containers, ToolTipFadesThroughThreeQuartersAtHalfTime)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    ToolTip { id: tip; text: "Tip" })"));
    ZObject *tip = object("tip");
    driver->open(tip);
    driver->advance(250);
    // Half of a 500 ms quadratic curve: 1 - (1 - 0.5)² = 0.75 on the way in, and 1 - 0.5² = 0.75
    // on the way out.
    EXPECT_NEAR(number("tip.opacity"), 0.75, 1e-9);  // ease-out: three quarters up
    driver->advance(250);
    EXPECT_NEAR(number("tip.opacity"), 1, 1e-9);
    driver->close(tip);
    driver->advance(250);
    EXPECT_NEAR(number("tip.opacity"), 0.75, 1e-9);  // ease-in: a quarter down
}

TEST_F(Containers, ScrollIndicatorStaysWhenReactivatedAndBarMinimumSize)
{
    ASSERT_TRUE(create(R"(
        ScrollIndicator { id: indicator; size: 0.5; orientation: Zu.Vertical; width: 10; height: 100 }
        ScrollBar { id: wide; orientation: Zu.Horizontal; width: 200; height: 16 }
        ScrollBar { id: tall; orientation: Zu.Vertical; width: 16; height: 200 }
    )"));
    // Each bar divides by its own long side: 16 / 200 = 0.08. Taking the short side by mistake
    // would give 16 / 16 = 1.
    EXPECT_DOUBLE_EQ(number("wide.minimumSize"), 0.08);
    EXPECT_DOUBLE_EQ(number("tall.minimumSize"), 0.08);
    set("indicator.active", ZVariant(true));
    driver->advance(10);
    EXPECT_DOUBLE_EQ(number("indicator.contentItem.opacity"), 0.75);
    set("indicator.active", ZVariant(false));
    driver->advance(300);  // within the 450 ms pause before the fade
    set("indicator.active", ZVariant(true));
    // Had the earlier pause survived reactivation, its fade would start 150 ms into this step (450
    // - 300) and the opacity would have dropped by the end.
    driver->advance(1000);
    EXPECT_DOUBLE_EQ(number("indicator.contentItem.opacity"), 0.75);
}

TEST_F(Containers, DialogAndGroupBoxSizes)
{
    ASSERT_TRUE(create(R"(
        GroupBox { id: untitled }
        GroupBox { id: titled; label: Item { implicitWidth: 50; implicitHeight: 20 } }
    )", R"(
    Dialog {
        id: dialog
        spacing: 12
        contentHeight: 100
        header: Item { implicitHeight: 50 }
        footer: Item { implicitHeight: 60 }
    })"));
    // Content, paddings 16 and 24, header and footer each with the spacing.
    EXPECT_EQ(number("dialog.implicitHeight"), 100 + 16 + 24 + 62 + 72);
    // The Dense run expects 8 here instead of 12; the environment variable read by dense() decides
    // which value applies.
    const double frame = byVariant(12, 8);
    EXPECT_EQ(number("untitled.topPadding"), frame);
    EXPECT_EQ(number("untitled.background.y"), 0);
    if (!dense()) {
        // Padding 12, label height 20 and a gap of 6 make 38. The frame starts below label and
        // gap, at 20 + 6 = 26, and loses the same 26 in height so that its bottom edge stays on
        // the group's. These numbers hold for the Normal variant only.
        EXPECT_EQ(number("titled.topPadding"), 12 + 20 + 6);
        EXPECT_EQ(number("titled.bottomPadding"), 12);
        EXPECT_EQ(number("titled.background.y"), 26);
        EXPECT_EQ(number("titled.background.height"), number("titled.height") - 26);
    }
}

TEST_F(Containers, StackViewPushAndPopWithAndWithoutMirroring)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Component { id: pageComponent; Item {} }
    StackView { id: stack; width: 400; height: 300; initialItem: Item { id: first } }
    StackView {
        id: mirroredStack
        width: 400; height: 300
        T.LayoutMirroring.enabled: true
        initialItem: Item { id: mirroredFirst }
    })", "ApplicationWindow"));
    struct Case {
        const char *stack, *first;
        double sign;
    };
    // The same steps run for both directions, with the sign turning the expected offsets: 200
    // becomes -200 in the mirrored view.
    for (const Case &c : {Case{"stack", "first", 1}, Case{"mirroredStack", "mirroredFirst", -1}}) {
        const std::string s = c.stack, f = c.first;
        value(s + ".push(pageComponent)");
        // Read before time advances, so this is the starting offset, half of the view's width of
        // 400. The pushed page has no id in the document and is reached through currentItem.
        EXPECT_EQ(number(s + ".currentItem.x"), 200 * c.sign) << s;  // the pushed page comes in from the side
        driver->advance(200);
        EXPECT_EQ(number(s + ".currentItem.x"), 0) << s;
        EXPECT_EQ(number(f + ".x"), -200 * c.sign) << s;  // the old page leaves the other way
        value(s + ".pop()");
        driver->advance(200);
        EXPECT_EQ(number(f + ".x"), 0) << s;  // the page below comes back
        EXPECT_EQ(number(s + ".depth"), 1) << s;
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Containers, ScrollBarFadesAfterItsPauseAndComesBackHalfWay)
{
    ASSERT_TRUE(create(R"(
        ScrollBar { id: bar; orientation: Zu.Vertical; size: 0.5; width: 16; height: 200 }
    )"));
    const std::string handle = "bar.contentItem.opacity";
    EXPECT_EQ(number(handle), 0);
    set("bar.active", ZVariant(true));
    driver->advance(100);  // activity ends during the fade-in
    EXPECT_GT(number(handle), 0);
    EXPECT_LT(number(handle), 1);
    set("bar.active", ZVariant(false));
    // A small step is enough to show the jump to full opacity, and it already counts towards the
    // pause.
    driver->advance(1);
    EXPECT_EQ(number(handle), 1);  // completed at once, then held
    driver->advance(2400);
    EXPECT_EQ(number(handle), 1);
    // The pause ends after 1 + 2400 + 49 = 2450 ms, and 125 ms more is half of the fade.
    driver->advance(49 + 125);  // half-way through the default 250 ms fade-out
    const double halfWay = number(handle);
    EXPECT_GT(halfWay, 0);
    EXPECT_LT(halfWay, 1);
    set("bar.active", ZVariant(true));  // re-activation starts from where the fade is
    driver->advance(1);
    // A fade-in that restarted from 0 would fall well below this bound; the 0.01 is only
    // tolerance.
    EXPECT_GE(number(handle), halfWay - 0.01);
    EXPECT_LT(number(handle), 1);
    driver->advance(300);
    EXPECT_EQ(number(handle), 1);
    EXPECT_EQ(number("bar.background.opacity"), 1);
}

TEST_F(Containers, SplitViewGripShrinksOverAHundredMillisecondsWhilePressed)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    SplitView {
        id: split
        width: 400; height: 300
        Item { implicitWidth: 150 }
        Item { implicitWidth: 150 }
    })", "ApplicationWindow"));
    auto *view = zobject_cast<ZVireoSplitView>(object("split"));
    ASSERT_TRUE(view);
    // Calling front() on an empty vector is undefined, so both lists are asserted non-empty before
    // their first element is taken.
    ASSERT_FALSE(view->handles().empty());
    ZVireoItem *handle = view->handles().front();
    ASSERT_FALSE(handle->childItems().empty());
    ZObject *grip = handle->childItems().front();
    // The grip has no id, so it is read through its object; the lambdas fetch the value again on
    // each call and follow the animation.
    auto gripLength = [&] { return zmlProperty(grip, "length").toDouble(); };
    auto gripThickness = [&] { return zmlProperty(grip, "thickness").toDouble(); };
    EXPECT_EQ(gripLength(), 8);
    EXPECT_EQ(gripThickness(), 1);
    driver->press(handle);
    // No time has passed since the press, so the thickness cannot be animated, unlike the length,
    // which takes 100 ms from 8 to 3.
    EXPECT_EQ(gripThickness(), 3);  // at once
    driver->advance(50);
    EXPECT_GT(gripLength(), 3);  // the length is on its way
    EXPECT_LT(gripLength(), 8);
    driver->advance(50);
    EXPECT_EQ(gripLength(), 3);
    driver->release(handle);
    EXPECT_EQ(gripThickness(), 1);
    driver->advance(100);
    EXPECT_EQ(gripLength(), 8);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}
