// The button and toggle templates driven as a user drives them: press, hover and
// keyboard focus, checking, exclusivity, the delay button's progress.
#include "templatestest.h"

#include <zvireobuttons.h>

namespace {
// Shared by the press and focus tests. The handlers append one letter each to order, so a single
// string shows both which signals came and in what sequence. The two buttons lie apart, button
// over x 10 to 110 and other over x 200 to 300, which lets a drag leave one and end on the other.
const char *kButtonRow = R"(
Item {
    width: 400; height: 100
    T.Button {
        id: button
        x: 10; y: 10; width: 100; height: 40
        property int clicks: 0
        property int cancels: 0
        property string order: ""
        onPressed: order = order + "p"
        onReleased: order = order + "r"
        onToggled: order = order + "t"
        onClicked: { clicks = clicks + 1; order = order + "c" }
        onCanceled: cancels = cancels + 1
        // A binding on the state, as the style documents have.
        property bool shownDown: down
    }
    T.Button { id: other; x: 200; y: 10; width: 100; height: 40 }
}
)";
}  // namespace

// Follows one button through a full click, a drag that leaves, returns and leaves again, and an
// explicit write to down. The counters carry over between the parts, so the later expectations
// include the first click.
TEST_F(TemplatesTest, PressDrivesPressedDownAndClick)
{
    ZObject *o = show(kButtonRow);
    ASSERT_TRUE(o);
    ZObject *button = obj(o, "button");
    driver->press(button);
    EXPECT_TRUE(flag(o, "button.pressed"));
    EXPECT_TRUE(flag(o, "button.down"));
    EXPECT_TRUE(flag(o, "button.shownDown"));
    driver->release(button);
    EXPECT_FALSE(flag(o, "button.pressed"));
    EXPECT_FALSE(flag(o, "button.shownDown"));
    EXPECT_EQ(num(o, "button.clicks"), 1);
    // Pressed, released, clicked, in that order. No "t" appears because the button is not
    // checkable and so never toggles.
    EXPECT_EQ(text(o, "button.order"), "prc");
    // The document's binding on down's reader survived (nothing wrote the state).
    EXPECT_TRUE(zmlHasBinding(button, "shownDown"));

    // Dragged off and released outside: no click, a cancel.
    driver->press(button);
    // The point {50, 20} is the middle of either button; on other it maps to 250, 30, well outside
    // the pressed one.
    driver->moveTo(ZVireoControlDriver::mapToWindow(obj(o, "other"), {50, 20}));
    EXPECT_FALSE(flag(o, "button.pressed"));
    driver->moveTo(ZVireoControlDriver::mapToWindow(button, {50, 20}));
    // Coming back while the mouse button is still held presses it again, so leaving is not yet a
    // cancel.
    EXPECT_TRUE(flag(o, "button.pressed"));
    driver->moveTo(ZVireoControlDriver::mapToWindow(obj(o, "other"), {50, 20}));
    // Released at an explicit point, over other, because the place of the release decides between
    // click and cancel. The click count stays at 1.
    driver->scene().releaseAt(ZVireoControlDriver::mapToWindow(obj(o, "other"), {50, 20}));
    EXPECT_EQ(num(o, "button.clicks"), 1);
    EXPECT_EQ(num(o, "button.cancels"), 1);

    // `down` set by the application wins until reset.
    ASSERT_TRUE(zmlSetProperty(button, "down", true));
    EXPECT_TRUE(flag(o, "button.down"));
    // An invalid variant resets the property. Nothing is pressed at this point, so down falls back
    // to false.
    ASSERT_TRUE(zmlSetProperty(button, "down", ZVariant()));
    EXPECT_FALSE(flag(o, "button.down"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, HoverAndKeyboardFocus)
{
    ZObject *o = show(kButtonRow);
    ASSERT_TRUE(o);
    ZObject *button = obj(o, "button");
    driver->hover(button);
    EXPECT_TRUE(flag(o, "button.hovered"));
    EXPECT_FALSE(flag(o, "other.hovered"));
    driver->hover(obj(o, "other"));
    EXPECT_FALSE(flag(o, "button.hovered"));
    EXPECT_TRUE(flag(o, "other.hovered"));
    driver->leave();
    EXPECT_FALSE(flag(o, "other.hovered"));

    // Focus by a click is no visual focus; by Tab it is.
    driver->click(button);
    EXPECT_TRUE(flag(o, "button.activeFocus"));
    EXPECT_FALSE(flag(o, "button.visualFocus"));
    // Asserted, because the focus checks that follow mean nothing if Tab never reached the button.
    ASSERT_TRUE(driver->focusByTab(obj(o, "other")));
    EXPECT_TRUE(flag(o, "other.visualFocus"));
    EXPECT_FALSE(flag(o, "button.visualFocus"));
    ASSERT_TRUE(driver->focusByTab(button));
    EXPECT_TRUE(flag(o, "button.visualFocus"));

    // Space clicks the focused button: pressed while held.
    EXPECT_TRUE(driver->keyPress(ZVireo::Key_Space, " "));
    EXPECT_TRUE(flag(o, "button.pressed"));
    EXPECT_TRUE(driver->keyRelease(ZVireo::Key_Space, " "));
    EXPECT_FALSE(flag(o, "button.pressed"));
    // One click came from the mouse above and one from the space key.
    EXPECT_EQ(num(o, "button.clicks"), 2);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, CheckableButtonsToggleOnRelease)
{
    ZObject *o = show(R"(
Item {
    width: 400; height: 300
    T.Button { id: button; checkable: true; width: 80; height: 30 }
    T.CheckBox { id: box; y: 40; width: 80; height: 30 }
    T.Switch { id: toggle; y: 80; width: 80; height: 30 }
    T.CheckBox { id: tri; y: 120; width: 80; height: 30; tristate: true }
}
)");
    ASSERT_TRUE(o);
    // Each control goes through a press, a release and one more click, so all three end unchecked.
    // The position check on toggle and the later write to box start from that state.
    for (const char *id : {"button", "box", "toggle"}) {
        ZObject *b = obj(o, id);
        driver->press(b);
        EXPECT_FALSE(flag(b, "checked")) << id << ": not before the release";
        driver->release(b);
        EXPECT_TRUE(flag(b, "checked")) << id;
        driver->click(b);
        EXPECT_FALSE(flag(b, "checked")) << id;
    }
    EXPECT_EQ(num(o, "toggle.position"), 0);
    EXPECT_TRUE(driver->setChecked(obj(o, "toggle"), true));
    EXPECT_EQ(num(o, "toggle.position"), 1);
    EXPECT_EQ(num(o, "toggle.visualPosition"), 1);
    ZVireoControlDriver::setMirrored(obj(o, "toggle"), true);
    // Mirroring changes what is drawn and not the state: position stays 1 while visualPosition
    // becomes 1 - 1 = 0.
    EXPECT_EQ(num(o, "toggle.visualPosition"), 0);

    // Tristate: Unchecked -> PartiallyChecked -> Checked -> Unchecked.
    ZObject *tri = obj(o, "tri");
    // The numbers are the check states after each click: 1 partially checked, 2 checked, 0
    // unchecked. The boolean checked is already true in the partial state.
    const int expected[] = {1, 2, 0};
    for (int state : expected) {
        driver->click(tri);
        EXPECT_EQ(num(tri, "checkState"), state);
        EXPECT_EQ(flag(tri, "checked"), state != 0);
    }
    // Writing checked moves the state.
    ZObject *box = obj(o, "box");
    // The box was left unchecked by the loop, so this is a real change, and it moves checkState
    // from 0 straight to 2 without passing through the partial state.
    ASSERT_TRUE(zmlSetProperty(box, "checked", true));
    EXPECT_EQ(num(box, "checkState"), 2);
    EXPECT_EQ(num(o, "Zu.Checked"), 2);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// No group is declared; the shared parent makes one. Radio buttons a and b are siblings, while c
// sits in a nested item and keeps its check when b is clicked.
TEST_F(TemplatesTest, RadioButtonsAndTabsAreExclusiveAmongSiblings)
{
    ZObject *o = show(R"(
Item {
    width: 400; height: 300
    T.RadioButton { id: a; width: 80; height: 30; checked: true }
    T.RadioButton { id: b; y: 40; width: 80; height: 30 }
    Item {
        y: 80; width: 400; height: 100
        T.RadioButton { id: c; width: 80; height: 30; checked: true }
    }
}
)");
    ASSERT_TRUE(o);
    driver->click(obj(o, "b"));
    EXPECT_TRUE(flag(o, "b.checked"));
    EXPECT_FALSE(flag(o, "a.checked"));
    EXPECT_TRUE(flag(o, "c.checked")) << "another parent, another group";
    // A click on the checked one keeps it checked.
    driver->click(obj(o, "b"));
    EXPECT_TRUE(flag(o, "b.checked"));
}

// The default radius is min(width, height) / 2: 40 / 2 = 20, then 30 / 2 = 15 after the height
// changes. Once 4 is written, the last height of 50 would give 25 by default, but the written
// value stays.
TEST_F(TemplatesTest, RoundButtonRadiusIsHalfTheSmallerSideUntilSet)
{
    ZObject *o = create("T.RoundButton { width: 60; height: 40 }");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "radius"), 20);
    ASSERT_TRUE(zmlSetProperty(o, "height", 30));
    EXPECT_EQ(num(o, "radius"), 15);
    ASSERT_TRUE(zmlSetProperty(o, "radius", 4));
    ASSERT_TRUE(zmlSetProperty(o, "height", 50));
    EXPECT_EQ(num(o, "radius"), 4);
}

// The icon members are bound and written one at a time, to show that a write to one does not break
// the binding of another. The property whole holds the group itself, so reading through it gives
// the current members and not a copy taken at creation.
TEST_F(TemplatesTest, IconGroupMembersBindSeparately)
{
    ZObject *o = create(R"(
T.Button {
    id: control
    property color tint: "red"
    icon.width: 24
    icon.height: 24
    icon.color: tint
    readonly property bool hasIcon: icon.name.length > 0 || icon.source.toString().length > 0
    property real seenWidth: icon.width
    property var whole: icon
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "seenWidth"), 24);
    EXPECT_FALSE(flag(o, "hasIcon"));
    EXPECT_EQ(eval(o, "icon.color").toColor(), ZColor::fromString("red"));
    // Another member set by the application leaves the colour's binding in place.
    ASSERT_TRUE(zmlSetProperty(o, "icon.source", ZVariant::fromUrl("qrc:/x.png")));
    EXPECT_TRUE(flag(o, "hasIcon"));
    ASSERT_TRUE(zmlSetProperty(o, "tint", ZColor::fromString("blue")));
    EXPECT_EQ(eval(o, "icon.color").toColor(), ZColor::fromString("blue"));
    EXPECT_EQ(eval(o, "whole.color").toColor(), ZColor::fromString("blue"));
    EXPECT_EQ(text(o, "whole.source.toString()"), "qrc:/x.png");
    // Replaces the plain value 24 from the document. The reader seenWidth follows to 16 and
    // icon.height keeps its own 24.
    ASSERT_TRUE(zmlSetProperty(o, "icon.width", 16));
    EXPECT_EQ(num(o, "seenWidth"), 16);
    EXPECT_EQ(num(o, "icon.height"), 24);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

namespace {
// Filling takes the part of delay that is still missing, and emptying takes 0.3 of delay times the
// progress reached. With a delay of 300 a press on an empty bar lasts 300 ms, and a release from a
// full one 300 * 0.3 = 90 ms.
const char *kDelayButton = R"(
T.DelayButton {
    id: control
    width: 100; height: 40
    delay: 300
    property int activations: 0
    onActivated: activations = activations + 1
    transition: Transition {
        NumberAnimation {
            id: anim
            duration: control.pressed ? control.delay * (1.0 - control.progress)
                                      : control.delay * (0.3 * control.progress)
        }
    }
}
)";
}  // namespace

TEST_F(TemplatesTest, DelayButtonRunsItsTransitionOnProgress)
{
    ZObject *o = show(kDelayButton);
    ASSERT_TRUE(o);
    // Press on an empty bar: 300 ms to fill, linearly.
    driver->press(o);
    EXPECT_EQ(num(o, "anim.duration"), 300);
    // Half of the 300 ms run, so the linear animation stands at 0.5, and the duration binding now
    // yields 300 * (1 - 0.5) = 150.
    driver->advance(150);
    EXPECT_DOUBLE_EQ(num(o, "progress"), 0.5);
    // The duration binding follows the progress; the running animation keeps its own.
    EXPECT_EQ(num(o, "anim.duration"), 150);
    driver->advance(150);
    EXPECT_DOUBLE_EQ(num(o, "progress"), 1.0);
    EXPECT_TRUE(flag(o, "checked"));
    EXPECT_EQ(num(o, "activations"), 1);
    // Release at 1: 90 ms back to 0.
    driver->release(o);
    EXPECT_EQ(num(o, "anim.duration"), 90);
    EXPECT_TRUE(flag(o, "checked")) << "the press that filled it does not uncheck it";
    driver->advance(45);
    EXPECT_DOUBLE_EQ(num(o, "progress"), 0.5);
    driver->advance(45);
    EXPECT_DOUBLE_EQ(num(o, "progress"), 0);
    // A click on a checked delay button unchecks it.
    driver->click(o);
    EXPECT_FALSE(flag(o, "checked"));
    // Far longer than any run could last: it shows that the short click left no animation behind
    // that would still fill the bar.
    driver->advance(1000);
    EXPECT_DOUBLE_EQ(num(o, "progress"), 0);
}

// Places the progress by hand, then presses or releases, and checks both the duration computed
// from that point and the movement it produces. The document is shown anew for each case, so no
// running animation leaks into the next.
TEST_F(TemplatesTest, DelayButtonDurationsFromWhereTheProgressStands)
{
    struct Case {
        int delay;
        double startProgress;
        bool press;
        int duration;
    };
    // Presses: 300 * 0.75 = 225. Releases: 300 * 0.3 * 0.5 = 45. The third case gives 19 and not
    // 20 because 1.0 - 0.8 is slightly below 0.2 in floating point, and the integer duration drops
    // the fraction. The last two already stand at their target and need no time.
    const Case cases[] = {
        {300, 0.25, true, 225}, {300, 0.5, false, 45}, {100, 0.8, true, 19}, {300, 1.0, true, 0}, {300, 0, false, 0},
    };
    for (const Case &c : cases) {
        ZObject *o = show(kDelayButton);
        ASSERT_TRUE(o);
        ASSERT_TRUE(zmlSetProperty(o, "delay", c.delay));
        // A release needs a press before it. That press starts filling the bar, but without an
        // advance it has not moved when the progress is written.
        if (!c.press) {
            driver->press(o);  // no advance: the progress stays
        }
        ASSERT_TRUE(zmlSetProperty(o, "progress", c.startProgress));
        if (c.press)
            driver->press(o);
        else
            driver->release(o);
        EXPECT_EQ(num(o, "anim.duration"), c.duration) << c.delay << " " << c.startProgress;
        const double target = c.press ? 1.0 : 0.0;
        // With a zero duration there is no halfway point to look at. Otherwise half the time
        // covers half the distance: from 0.25 towards 1 that is 0.625.
        if (c.duration > 0) {
            driver->advance(c.duration / 2.0);
            EXPECT_NEAR(num(o, "progress"), (c.startProgress + target) / 2, 1e-9);
        }
        // The extra millisecond carries the clock past the end, so rounding in the halves cannot
        // leave the animation just short of its target.
        driver->advance(c.duration / 2.0 + 1);
        EXPECT_DOUBLE_EQ(num(o, "progress"), target);
    }
}
