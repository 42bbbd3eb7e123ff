// States and transitions on the manual clock.
#include "scenetest.h"

#include <zvireostates.h>

// The line of a scroll indicator: 0.75 at once while active, 450 ms pause and a 200 ms
// fade when it stops being active.
constexpr const char *kIndicator = R"(
Item {
    id: control
    property bool active: false
    property var line: line
    Rectangle {
        id: line
        opacity: 0.0
        states: State {
            name: "active"
            when: control.active
            PropertyChanges { target: line; opacity: 0.75 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: line; property: "opacity"; duration: 200; to: 0.0 }
            }
        }
    }
}
)";

TEST_F(SceneTest, PauseAndFadeOnLeavingAState)
{
    ZObject *root = create(kIndicator);
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0);
    zmlSetProperty(root, "active", true);
    EXPECT_EQ(eval(root, "line.state").toString(), "active");
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0.75) << "entering has no transition";
    zmlSetProperty(root, "active", false);
    advance(449);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0.75);
    advance(101);  // 100 ms into the fade
    EXPECT_NEAR(num(root, "line.opacity"), 0.375, 1e-9);
    advance(100);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0);
    EXPECT_EQ(eval(root, "line.state").toString(), "");
}

TEST_F(SceneTest, ReactivationWithinThePauseKeepsTheValue)
{
    ZObject *root = create(kIndicator);
    ASSERT_TRUE(root);
    zmlSetProperty(root, "active", true);
    zmlSetProperty(root, "active", false);
    advance(300);
    zmlSetProperty(root, "active", true);
    advance(1000);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0.75);
    // Half-way through the fade: the state's value again, at once.
    zmlSetProperty(root, "active", false);
    advance(550);
    EXPECT_NEAR(num(root, "line.opacity"), 0.375, 1e-9);
    zmlSetProperty(root, "active", true);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0.75);
    advance(1000);
    EXPECT_DOUBLE_EQ(num(root, "line.opacity"), 0.75);
}

// The bar: a state without changes; fade-in to 1 with the default animation, fade-out
// after an action to 1 and a pause; a state that is current at creation fades in.
constexpr const char *kBar = R"(
Item {
    id: control
    property bool active: false
    property var handle: handle
    property var track: track
    Rectangle { id: handle; opacity: 0.0 }
    Rectangle { id: track; opacity: 0.0 }
    states: State { name: "active"; when: control.active }
    transitions: [
        Transition {
            to: "active"
            NumberAnimation { targets: [handle, track]; property: "opacity"; to: 1.0 }
        },
        Transition {
            from: "active"
            SequentialAnimation {
                PropertyAction { targets: [handle, track]; property: "opacity"; value: 1.0 }
                PauseAnimation { duration: 2450 }
                NumberAnimation { targets: [handle, track]; property: "opacity"; to: 0.0 }
            }
        }
    ]
}
)";

TEST_F(SceneTest, FadeInFadeOutAndReactivationHalfWay)
{
    ZObject *root = create(kBar);
    ASSERT_TRUE(root);
    zmlSetProperty(root, "active", true);
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "handle.opacity"), 0.5);
    // Activity ends during the fade-in: both jump to 1 and hold.
    zmlSetProperty(root, "active", false);
    EXPECT_DOUBLE_EQ(num(root, "handle.opacity"), 1);
    EXPECT_DOUBLE_EQ(num(root, "track.opacity"), 1);
    advance(2450);
    EXPECT_DOUBLE_EQ(num(root, "track.opacity"), 1);
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "track.opacity"), 0.5);
    // Active again half-way through the fade-out: the fade-in runs from 0.5.
    zmlSetProperty(root, "active", true);
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "track.opacity"), 0.75);
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "track.opacity"), 1);
}

TEST_F(SceneTest, StateCurrentAtCreationRunsItsTransition)
{
    std::string doc = kBar;
    doc.replace(doc.find("property bool active: false"), 27, "property bool active: true");
    ZObject *root = create(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(eval(root, "state").toString(), "active");
    EXPECT_DOUBLE_EQ(num(root, "handle.opacity"), 0);
    advance(250);
    EXPECT_DOUBLE_EQ(num(root, "handle.opacity"), 1);
}

// A binding in a state holds while the state is current; the property's own binding
// comes back when it is left.
TEST_F(SceneTest, StateBindingsAndRestoredBindings)
{
    ZObject *root = create(R"(
Item {
    id: r
    property real base: 10
    property real special: 100
    width: base
    states: State { name: "big"; PropertyChanges { target: r; width: r.special * 2 } }
}
)");
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(num(root, "width"), 10);
    zmlSetProperty(root, "state", "big");
    EXPECT_DOUBLE_EQ(num(root, "width"), 200);
    zmlSetProperty(root, "special", 50);
    EXPECT_DOUBLE_EQ(num(root, "width"), 100);
    zmlSetProperty(root, "base", 20);
    EXPECT_DOUBLE_EQ(num(root, "width"), 100) << "the own binding is off while the state holds";
    zmlSetProperty(root, "state", "");
    EXPECT_DOUBLE_EQ(num(root, "width"), 20);
    zmlSetProperty(root, "base", 30);
    EXPECT_DOUBLE_EQ(num(root, "width"), 30);
    zmlSetProperty(root, "special", 7);
    EXPECT_DOUBLE_EQ(num(root, "width"), 30);
}

TEST_F(SceneTest, DottedPropertyChangesAndUnknownStates)
{
    ZObject *root = create(R"(
Item {
    id: r
    Item { id: inner }
    property var inner: inner
    states: State { name: "moved"; PropertyChanges { inner.x: 5; inner.y: 6 } }
}
)");
    ASSERT_TRUE(root);
    zmlSetProperty(root, "state", "moved");
    EXPECT_DOUBLE_EQ(num(root, "inner.x"), 5);
    EXPECT_DOUBLE_EQ(num(root, "inner.y"), 6);
    warnings.clear();
    zmlSetProperty(root, "state", "nowhere");
    EXPECT_EQ(eval(root, "state").toString(), "moved");
    EXPECT_FALSE(warnings.empty());
    zmlSetProperty(root, "state", "");
    EXPECT_DOUBLE_EQ(num(root, "inner.x"), 0);
}

// Templates run transitions themselves: animations naming no target act on the object
// given; an end that is not given is the object's value when the transition starts.
TEST_F(SceneTest, TransitionRunOnADefaultTarget)
{
    ZObject *root = create(R"(
Item {
    property var enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 0.0; easing.type: Easing.OutCubic; duration: 150 }
    }
    property var popup: Item { }
}
)");
    ASSERT_TRUE(root);
    auto *enter = zobject_cast<ZVireoTransition>(obj(root, "enter"));
    ZObject *popup = obj(root, "popup");
    ASSERT_TRUE(enter && popup);
    std::vector<ZVireoAnimationAction> none;
    bool finished = false;
    enter->start(none, popup, [&](bool f) { finished = f; });
    EXPECT_DOUBLE_EQ(num(popup, "scale"), 0.9);
    EXPECT_DOUBLE_EQ(num(popup, "opacity"), 0);
    advance(150);
    EXPECT_DOUBLE_EQ(num(popup, "opacity"), 1);
    EXPECT_LT(num(popup, "scale"), 1);
    EXPECT_TRUE(enter->running());
    advance(70);
    EXPECT_DOUBLE_EQ(num(popup, "scale"), 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(enter->running());
}

// A progress transition: the template gives the change to animate; the duration is
// read when the transition starts.
TEST_F(SceneTest, TransitionOverGivenChange)
{
    ZObject *root = create(R"(
Item {
    id: control
    property real progress: 0
    property int delay: 100
    property var t: Transition { NumberAnimation { duration: control.delay * (1.0 - control.progress) } }
}
)");
    ASSERT_TRUE(root);
    auto *t = zobject_cast<ZVireoTransition>(obj(root, "t"));
    zmlSetProperty(root, "progress", 0.8);
    EXPECT_EQ(num(root, "t.animations[0].duration"), 19) << "100 * (1 - 0.8) truncates";
    std::vector<ZVireoAnimationAction> actions{{root, "progress", 0.8, 1.0}};
    t->start(actions, root);
    EXPECT_TRUE(actions[0].claimed);
    advance(9.5);
    EXPECT_NEAR(num(root, "progress"), 0.9, 1e-9);
    EXPECT_EQ(num(root, "t.animations[0].duration"), 9) << "the binding follows; the run keeps 19";
    advance(9.5);
    EXPECT_DOUBLE_EQ(num(root, "progress"), 1);
}
