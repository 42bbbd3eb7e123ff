// Animations on the manual clock: easing curves, start-time snapshots, exact sequences
// when the clock jumps, Behaviors.
#include "scenetest.h"

#include <zvireoanimation.h>
#include <zvireoitem.h>

#include <cmath>

// Moves a clock by hand and compares property values at chosen moments, so results follow from
// arithmetic and not from real time. Most tests create a document from a string, start an
// animation through an evaluated expression, advance the clock and read the properties back. Value
// sources and Behaviors need no start call: the first run once the document is created, the second
// when a value is written. The curve test needs no scene, and the native test builds its objects
// directly on the default clock.
TEST(SceneEasing, CurvesAtKnownPoints)
{
    struct Case {
        ZVireoEasing::Type type;
        double p, expected;
    };
    // In-out curves join two halves: InOutCubic is 4 * 0.25^3 = 0.0625 at 0.25 and mirrors that to
    // 1 - 0.0625 = 0.9375 at 0.75.
    const Case cases[] = {
        {ZVireoEasing::Linear, 0.3, 0.3},        {ZVireoEasing::InQuad, 0.5, 0.25},
        {ZVireoEasing::OutQuad, 0.5, 0.75},      {ZVireoEasing::InOutQuad, 0.25, 0.125},
        {ZVireoEasing::OutCubic, 0.5, 0.875},    {ZVireoEasing::InOutCubic, 0.5, 0.5},
        {ZVireoEasing::InOutCubic, 0.25, 0.0625}, {ZVireoEasing::InOutCubic, 0.75, 0.9375},
        {ZVireoEasing::OutQuint, 0.5, 1 - 1.0 / 32}, {ZVireoEasing::InQuint, 0.5, 1.0 / 32},
        {ZVireoEasing::OutQuart, 0.5, 1 - 1.0 / 16},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ZVireoEasing::value(c.type, c.p), c.expected, 1e-12) << c.type << " at " << c.p;
    // The ends must be exact, without a tolerance, so that an animation starts and finishes on its
    // given values. The loop relies on the enum values from Linear to InOutQuint being contiguous.
    for (int t = ZVireoEasing::Linear; t <= ZVireoEasing::InOutQuint; ++t) {
        EXPECT_EQ(ZVireoEasing::value(static_cast<ZVireoEasing::Type>(t), 0), 0);
        EXPECT_EQ(ZVireoEasing::value(static_cast<ZVireoEasing::Type>(t), 1), 1);
    }
}

TEST_F(SceneTest, DefaultsAreQuarterSecondLinear)
{
    ZObject *root = create(R"(
Item {
    id: r
    NumberAnimation { id: a; target: r; property: "x"; to: 100 }
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "a.duration"), 250);
    EXPECT_EQ(num(root, "a.easing.type"), num(root, "Easing.Linear"));
    eval(root, "a.start()");
    EXPECT_TRUE(eval(root, "a.running").toBool());
    // With no "from", the run starts at the current x, which is 0, so 125 of 250 ms gives 50.
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "x"), 50);
    advance(125);
    EXPECT_DOUBLE_EQ(num(root, "x"), 100);
    EXPECT_FALSE(eval(root, "a.running").toBool());
}

TEST_F(SceneTest, ValueSourceStartsOnCompletionAndLoops)
{
    ZObject *root = create(R"(
Item {
    NumberAnimation on x { from: 0; to: 10; duration: 100; loops: 2 }
}
)");
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(num(root, "x"), 0);
    advance(50);
    EXPECT_DOUBLE_EQ(num(root, "x"), 5);
    advance(100);  // one loop done, half-way through the second
    EXPECT_DOUBLE_EQ(num(root, "x"), 5);
    // Far past the 200 ms that two loops take, x must rest at the end value and not wrap round to
    // the start.
    advance(1000);
    EXPECT_DOUBLE_EQ(num(root, "x"), 10);
}

// A duration bound to a value is taken when the animation starts.
TEST_F(SceneTest, DurationIsTakenAtStart)
{
    ZObject *root = create(R"(
Item {
    id: r
    property int d: 200
    NumberAnimation { id: a; target: r; property: "y"; from: 0; to: 100; duration: r.d }
}
)");
    ASSERT_TRUE(root);
    eval(root, "a.start()");
    // The change comes after the start, so the run keeps 200 ms and is at 50 after 100 ms. With
    // the new duration it would be at 10.
    zmlSetProperty(root, "d", 1000);
    advance(100);
    EXPECT_DOUBLE_EQ(num(root, "y"), 50);
    advance(100);
    EXPECT_DOUBLE_EQ(num(root, "y"), 100);
}

// A sequence that the clock passes in one jump runs every step at its due time: the
// last animation starts from the value the earlier steps left.
TEST_F(SceneTest, SequenceIsExactAcrossClockJumps)
{
    // The fade has no duration and takes the default 250 ms, so it runs from 2450 to 2700 ms and
    // is half done at 2575.
    const char *doc = R"(
Item {
    id: r
    SequentialAnimation {
        id: s
        PropertyAction { target: r; property: "opacity"; value: 1 }
        PauseAnimation { duration: 2450 }
        NumberAnimation { target: r; property: "opacity"; to: 0 }
    }
}
)";
    // A step of 3000 skips the inner loop and makes one jump of 2575 ms. Steps of 100 stop at 2500
    // and leave 75, and steps of 7 stop at 2569 and leave 6.
    for (double step : {3000.0, 100.0, 7.0}) {
        ZObject *root = create(doc);
        ASSERT_TRUE(root);
        // A start value that differs from the action's 1 shows when the fade reads its origin:
        // read too early, it would give 0.15 at the half-way point and not 0.5.
        zmlSetProperty(root, "opacity", 0.3);
        eval(root, "s.start()");
        EXPECT_DOUBLE_EQ(num(root, "opacity"), 1) << "the action runs at once";
        double t = 0;
        while (t + step <= 2575) {
            advance(step);
            t += step;
        }
        advance(2575 - t);  // half-way through the fade
        EXPECT_NEAR(num(root, "opacity"), 0.5, 1e-9) << "step " << step;
        advance(125);
        EXPECT_DOUBLE_EQ(num(root, "opacity"), 0);
        EXPECT_FALSE(eval(root, "s.running").toBool());
    }
}

TEST_F(SceneTest, ParallelEndsWithItsLongestAnimation)
{
    ZObject *root = create(R"(
Item {
    id: r
    ParallelAnimation {
        id: p
        NumberAnimation { target: r; property: "scale"; from: 0.9; to: 1; duration: 220; easing.type: Easing.OutQuint }
        NumberAnimation { target: r; property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
}
)");
    ASSERT_TRUE(root);
    eval(root, "p.start()");
    // Half of the 150 ms fade, eased by OutCubic: 1 - 0.5^3 = 0.875.
    advance(75);
    EXPECT_NEAR(num(root, "opacity"), 0.875, 1e-9);
    advance(75);
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 1);
    // The fade is over at 150 ms but the scale still has 70 ms to go, which keeps the group
    // running.
    EXPECT_LT(num(root, "scale"), 1);
    EXPECT_TRUE(eval(root, "p.running").toBool());
    advance(70);
    EXPECT_DOUBLE_EQ(num(root, "scale"), 1);
    EXPECT_FALSE(eval(root, "p.running").toBool());
}

TEST_F(SceneTest, ColorAndSmoothedAnimations)
{
    ZObject *root = create(R"(
Rectangle {
    id: r
    color: "#000000"
    ColorAnimation { id: c; target: r; property: "color"; to: "#ff0000ff"; duration: 100 }
    SmoothedAnimation { id: s; target: r; property: "x"; to: 100; velocity: 200 }
}
)");
    ASSERT_TRUE(root);
    eval(root, "c.start()");
    eval(root, "s.start()");
    // Half of blue's 255 is 127.5, which rounds to 128. The colour string puts alpha first, so red
    // stays 0.
    advance(50);
    const ZColor mid = eval(root, "color").toColor();
    EXPECT_EQ(mid.red(), 0);
    EXPECT_EQ(mid.blue(), 128);
    EXPECT_DOUBLE_EQ(num(root, "x"), 10);  // 200 units per second
    // At 200 units per second the 100 units take 500 ms in total. The colour run ended at 100 ms
    // and must hold its final value for the rest.
    advance(450);
    EXPECT_DOUBLE_EQ(num(root, "x"), 100);
    EXPECT_EQ(eval(root, "color").toColor().rgba(), 0xFF0000FFu);
}

TEST_F(SceneTest, StopKeepsValueCompleteJumpsToEnd)
{
    ZObject *root = create(R"(
Item {
    id: r
    NumberAnimation { id: a; target: r; property: "x"; from: 0; to: 100; duration: 100 }
}
)");
    ASSERT_TRUE(root);
    eval(root, "a.start()");
    advance(30);
    eval(root, "a.stop()");
    // Time that passes after a stop must not move x.
    advance(100);
    EXPECT_DOUBLE_EQ(num(root, "x"), 30);
    // A new start goes back to "from" and does not resume at 30. complete() then sets the end
    // value without any further clock time.
    eval(root, "a.start()");
    advance(10);
    eval(root, "a.complete()");
    EXPECT_DOUBLE_EQ(num(root, "x"), 100);
    EXPECT_FALSE(eval(root, "a.running").toBool());
}

// A Behavior animates the engine's writes (bindings, assignments) once the document is
// complete; a write while it runs restarts from the current value.
TEST_F(SceneTest, BehaviorAnimatesLaterWrites)
{
    ZObject *root = create(R"(
Item {
    id: r
    property bool on: false
    opacity: on ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
)");
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0) << "the first value is not animated";
    zmlSetProperty(root, "on", true);
    // The write starts the animation, and the old value stays until the clock moves.
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0);
    advance(75);
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0.5);
    zmlSetProperty(root, "on", false);  // back from 0.5 over a full 150 ms
    // The restarted run covers 0.5 in 150 ms, so half that time leaves 0.25.
    advance(75);
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0.25);
    advance(75);
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0);
    // The animation's own writes must not remove the binding, or later changes of "on" would no
    // longer reach opacity.
    EXPECT_TRUE(zmlHasBinding(root, "opacity")) << "the binding stays";
}

// The framework's own writes of an animated value go through the Behavior too.
TEST_F(SceneTest, BehaviorWriteThroughAndOpacityAnimator)
{
    ZObject *root = create(R"(
Item {
    Rectangle {
        id: dim
        objectName: "dim"
        Behavior on opacity { OpacityAnimator { duration: 100 } }
    }
    property var dim: dim
}
)");
    ASSERT_TRUE(root);
    // The id is reachable from here through the var property that the root declares for it.
    ZObject *dim = obj(root, "dim");
    // The call returns true and starts a run from the current opacity of 1, hence 0.5 after half
    // of the 100 ms.
    ASSERT_TRUE(ZVireoBehavior::writeThrough(dim, "opacity", 0.0));
    advance(50);
    EXPECT_DOUBLE_EQ(num(root, "dim.opacity"), 0.5);
    advance(50);
    EXPECT_DOUBLE_EQ(num(root, "dim.opacity"), 0);
    // Without a Behavior the value is written at once.
    EXPECT_TRUE(ZVireoBehavior::writeThrough(root, "opacity", 0.25));
    EXPECT_DOUBLE_EQ(num(root, "opacity"), 0.25);
}

TEST_F(SceneTest, IntTargetsTruncate)
{
    ZObject *root = create(R"(
Item {
    id: r
    property int length: 8
    NumberAnimation { id: a; target: r; property: "length"; to: 3; duration: 100 }
}
)");
    ASSERT_TRUE(root);
    eval(root, "a.start()");
    advance(50);  // 5.5
    // Rounding would give 6 here.
    EXPECT_EQ(eval(root, "length").toInt(), 5);
    advance(50);
    EXPECT_EQ(eval(root, "length").toInt(), 3);
}

TEST_F(SceneTest, BadValuesWarnAndKeepState)
{
    ZObject *root = create(R"(
Item {
    NumberAnimation { id: a; duration: 300 }
    property var a: a
}
)");
    ASSERT_TRUE(root);
    // Warnings are cleared before each bad write, so an earlier one cannot satisfy the check that
    // follows.
    warnings.clear();
    zmlSetProperty(obj(root, "a"), "duration", -5);
    // 300 differs from the default of 250, so a fall back to the default would fail here as well.
    EXPECT_EQ(num(root, "a.duration"), 300);
    EXPECT_FALSE(warnings.empty());
    warnings.clear();
    zmlSetProperty(obj(root, "a"), "easing.type", 99);
    EXPECT_EQ(num(root, "a.easing.type"), 0);
    EXPECT_FALSE(warnings.empty());
}

// Native use: objects made outside an engine run on the scene's own clock.
TEST(SceneAnimationNative, DefaultClock)
{
    // The item is declared before the animation that targets it, so it is destroyed after it.
    ZVireoItem item;
    ZVireoNumberAnimation anim;
    anim.setTarget(static_cast<ZObject *>(&item));
    anim.setProperty("width");
    anim.setTo(40.0);
    anim.setDuration(100);
    anim.start();
    // Width starts at 0 and no "from" is set: a quarter of the way to 40 is 10.
    zvireoDefaultClock()->advance(25);
    EXPECT_DOUBLE_EQ(item.width(), 10);
    // This passes the end by 25 ms, and the width must stop at 40.
    zvireoDefaultClock()->advance(100);
    EXPECT_DOUBLE_EQ(item.width(), 40);
    EXPECT_FALSE(anim.isRunning());
}

// A Behavior on a declared property (the grip of a split handle: 8 to 3 and back).
TEST_F(SceneTest, BehaviorOnDeclaredIntProperty)
{
    ZObject *root = create(R"(
Item {
    property bool pressed: false
    property int length: pressed ? 3 : 8
    Behavior on length { NumberAnimation { duration: 100 } }
}
)");
    ASSERT_TRUE(root);
    // The binding's first result appears at once, without a run up from 0.
    EXPECT_EQ(eval(root, "length").toInt(), 8);
    zmlSetProperty(root, "pressed", true);
    advance(50);
    EXPECT_EQ(eval(root, "length").toInt(), 5);  // 5.5 truncated
    advance(50);
    EXPECT_EQ(eval(root, "length").toInt(), 3);
    zmlSetProperty(root, "pressed", false);
    // The return from 3 to 8 is a new run with the full 100 ms.
    advance(100);
    EXPECT_EQ(eval(root, "length").toInt(), 8);
}
