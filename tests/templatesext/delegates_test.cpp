/*
 * Clicks and drags delegates and turns a tumbler, then checks the properties that follow. The
 * tests create a document, hand it to a scene driver where pointer input is needed, and read
 * results by evaluating expressions inside the document. Swipes move by an animation, so the clock
 * has to be advanced before their end state can be checked. The tumbler tests work by setting
 * properties alone, and they register the Controls.impl types first because their documents import
 * TumblerView from there.
 */
#include "templatesexttest.h"

#include <zvireodelegates.h>
#include <zvireotumbler.h>
#include <zvireotumblerview.h>
#include <zvireocontrolsimpl.h>

#include <filesystem>
#include <fstream>

TEST_F(TemplatesExtTest, CheckRadioAndSwitchDelegatesToggleOnClick)
{
    ZObject *root = create(R"(
Item {
    width: 200; height: 200
    T.ItemDelegate { id: item; y: 0; width: 200; height: 40; text: "Plain" }
    T.CheckDelegate { id: check; y: 40; width: 200; height: 40; tristate: true }
    T.RadioDelegate { id: r1; y: 80; width: 200; height: 40; checked: true }
    T.RadioDelegate { id: r2; y: 120; width: 200; height: 40 }
    T.SwitchDelegate { id: sw; y: 160; width: 200; height: 40 }
}
)");
    ASSERT_TRUE(root);
    ZVireoSceneDriver &d = drive(root);
    EXPECT_FALSE(truth(root, "item.highlighted"));
    zmlSetProperty(obj(root, "item"), "highlighted", true);
    EXPECT_TRUE(truth(root, "item.highlighted"));
    EXPECT_FALSE(truth(root, "item.checkable"));

    auto *check = item<ZVireoItem>(root, "check");
    // The third click has to lead back to 0, which is also the starting point for the check after
    // the loop.
    const int states[] = {1, 2, 0};  // Unchecked → PartiallyChecked → Checked → Unchecked
    for (int s : states) {
        d.click(check);
        EXPECT_EQ(num(root, "check.checkState"), s);
        // A partially checked delegate counts as checked too; just state 0 reads as unchecked.
        EXPECT_EQ(truth(root, "check.checked"), s != 0);
    }
    // Setting checked goes straight from 0 to 2 and skips the partial state that a click would
    // give.
    zmlSetProperty(check, "checked", true);
    EXPECT_EQ(num(root, "check.checkState"), 2);

    // The two radio delegates are siblings and exclude each other, so checking r2 unchecks r1
    // without further wiring.
    d.click(item<ZVireoItem>(root, "r2"));
    EXPECT_TRUE(truth(root, "r2.checked"));
    EXPECT_FALSE(truth(root, "r1.checked"));
    d.click(item<ZVireoItem>(root, "r2"));  // a checked radio stays checked
    EXPECT_TRUE(truth(root, "r2.checked"));

    EXPECT_EQ(num(root, "sw.position"), 0);
    d.click(item<ZVireoItem>(root, "sw"));
    EXPECT_EQ(num(root, "sw.position"), 1);
    EXPECT_EQ(num(root, "sw.visualPosition"), 1);
    // Mirroring turns the visual position round, so a switch that is on goes from 1 to 0 there.
    zmlSetProperty(obj(root, "sw"), "T.LayoutMirroring.enabled", true);
    EXPECT_EQ(num(root, "sw.visualPosition"), 0);
}

// The row has a right item but no left one, which limits the direction it can be swiped in.
// rippleEnabled is true just at position 0 exactly, so the tests can use it to see whether
// bindings follow the swipe.
static const char *kSwipe = R"(
T.SwipeDelegate {
    id: control
    width: 200; height: 48
    text: "Row"
    contentItem: Item { }
    background: Rectangle { }
    swipe.right: Rectangle { color: "red" }
    swipe.transition: Transition { SmoothedAnimation { velocity: 3; easing.type: Easing.InOutCubic } }
    property bool rippleEnabled: control.swipe.position === 0
    property int clicks: 0
    onClicked: clicks += 1
}
)";

TEST_F(TemplatesExtTest, SwipeDelegateSwipesThroughItsTransition)
{
    ZObject *s = create(kSwipe);
    ASSERT_TRUE(s) << joinedWarnings();
    auto *delegate = zobject_cast<ZVireoSwipeDelegate>(s);
    ZVireoSwipe *swipe = delegate->swipe();
    ZVireoSceneDriver &d = drive(s);
    d.click(delegate);
    EXPECT_EQ(num(s, "clicks"), 1);
    EXPECT_TRUE(truth(s, "rippleEnabled"));

    // Only the side with an item can be swiped to: right is set, so leftwards only.
    d.drag({40, 24}, {150, 24});
    EXPECT_EQ(swipe->position(), 0);

    // The drag goes from 150 to 40, which is -110 on a width of 200 and so a position of -0.55. It
    // is done in steps and without a release, so the position can be read while the pointer is
    // still down.
    d.pressAt({150, 24});
    d.moveTo({100, 24});
    d.moveTo({40, 24});
    EXPECT_DOUBLE_EQ(swipe->position(), -0.55);
    EXPECT_FALSE(truth(s, "rippleEnabled"));
    // The content moves with the swipe by position times width, -0.55 * 200 = -110. The tolerance
    // allows for rounding in that product.
    EXPECT_NEAR(num(s, "contentItem.x"), -110, 1e-9);
    ASSERT_TRUE(swipe->rightItem());
    EXPECT_TRUE(swipe->rightItem()->isVisible());
    d.releaseAt({40, 24});
    EXPECT_EQ(num(s, "clicks"), 1);  // a swipe is no click
    // Past half: it opens, at 3 units per second (0.45 takes 150 ms).
    advance(75);
    EXPECT_LT(swipe->position(), -0.55);
    EXPECT_GT(swipe->position(), -1);
    EXPECT_FALSE(swipe->isComplete());
    // 75 + 80 = 155 ms is just past the 150 ms needed, and complete turns true with the arrival at
    // -1, not at the release.
    advance(80);
    EXPECT_EQ(swipe->position(), -1);
    EXPECT_TRUE(swipe->isComplete());
    eval(s, "swipe.close()");
    // The way back is a full unit, about 333 ms at 3 per second, so 400 ms is enough.
    advance(400);
    EXPECT_EQ(swipe->position(), 0);
    EXPECT_TRUE(truth(s, "rippleEnabled"));
    // Less than half: it closes again.
    d.drag({150, 24}, {100, 24});
    // 50 of 200 is a position of -0.25, short of one half, so the release sends the row back to 0.
    advance(400);
    EXPECT_EQ(swipe->position(), 0);
    // Bad input leaves the position.
    zmlSetProperty(s, "swipe.position", std::nan(""));
    EXPECT_EQ(swipe->position(), 0);
    eval(s, "swipe.open(5)");
    EXPECT_TRUE(warned("swipe.open: not a side"));
}

// The path runs from -20 to 220 and carries six items, which spaces them 40 apart, a fifth of the
// height of 200. The opacity turns the displacement into a number that is easy to check: with five
// visible entries, one step away gives 1 - 1 / 2.5 = 0.6.
static const char *kTumbler = R"(
import ZuVireo.Controls.impl
T.Tumbler {
    id: control
    width: 60; height: 200
    model: 10
    delegate: Text {
        required property var modelData
        required property int index
        text: modelData
        property real displacement: T.Tumbler.displacement
        property var tumbler: T.Tumbler.tumbler
        opacity: 1.0 - Math.abs(T.Tumbler.displacement) / (control.visibleItemCount / 2)
    }
    contentItem: TumblerView {
        model: control.model
        delegate: control.delegate
        property real delegateHeight: control.availableHeight / control.visibleItemCount
        path: Path { startX: 30; startY: -20; PathLine { x: 30; y: 220 } }
    }
}
)";

TEST_F(TemplatesExtTest, TumblerGivesEachDelegateItsDisplacement)
{
    // Has to come before create(), or the import of the impl module in the document would have
    // nothing to find.
    ZVireoControlsImpl::registerTypes();
    ZObject *t = create(kTumbler);
    ASSERT_TRUE(t) << joinedWarnings();
    auto *tumbler = zobject_cast<ZVireoTumbler>(t);
    EXPECT_EQ(tumbler->count(), 10);
    EXPECT_EQ(tumbler->currentIndex(), 0);
    EXPECT_TRUE(tumbler->wrap());
    EXPECT_EQ(num(t, "contentItem.pathItemCount"), 6);
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(0).opacity"), 1);
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(1).opacity"), 0.6);
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(9).opacity"), 0.6);  // one before, round the wheel
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(3).displacement"), 3);
    zmlSetProperty(t, "currentIndex", 3);
    EXPECT_EQ(num(t, "contentItem.currentIndex"), 3);
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(3).displacement"), 0);
    // Entry 5 is two steps from the current entry 3: 1 - 2 / 2.5 = 0.2.
    EXPECT_DOUBLE_EQ(num(t, "contentItem.itemAt(5).opacity"), 0.2);
    // The view turning moves the tumbler's current entry.
    zmlSetProperty(obj(t, "contentItem"), "offset", 7);
    // The offset counts in the same direction as the index: offset 7 selects entry 7, not 10 - 7 =
    // 3.
    EXPECT_EQ(tumbler->currentIndex(), 7);
    EXPECT_EQ(obj(t, "contentItem.itemAt(5).tumbler"), t);
    // Fewer entries than visible: no wrapping unless asked.
    zmlSetProperty(t, "model", 3);
    EXPECT_EQ(tumbler->count(), 3);
    EXPECT_FALSE(tumbler->wrap());
    EXPECT_FALSE(truth(t, "contentItem.wrap"));
    // The current index was 7 before the model shrank to three entries, so it must have been
    // brought back into range.
    EXPECT_LT(tumbler->currentIndex(), 3);
    zmlSetProperty(t, "wrap", true);
    EXPECT_TRUE(truth(t, "contentItem.wrap"));
    // Wrapping does not fold an index back into the model: 7 is refused with a warning, not taken
    // as 7 modulo 3.
    zmlSetProperty(t, "currentIndex", 7);
    EXPECT_TRUE(warned("currentIndex: 7 is outside the model"));
}

// The style's documents name the attached object through their own type (`Tumbler`
// is the document Tumbler.zml, whose root is T.Tumbler).
TEST_F(TemplatesExtTest, TumblerAttachedObjectThroughADocumentType)
{
    ZVireoControlsImpl::registerTypes();
    // Real files are needed here, because the type name Tumbler comes from a file name next to
    // main.zml and a document loaded from text has no such neighbour.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "templatesext-tumbler";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the engine loads it.
    std::ofstream(dir / "Tumbler.zml") << R"(
import ZuVireo
import ZuVireo.Templates as T
T.Tumbler {
    id: control
    delegate: Text {
        required property var modelData
        required property int index
        property real distance: Tumbler.displacement
        property var owner: Tumbler.tumbler
    }
}
)";
    std::ofstream(dir / "main.zml") << R"(
import ZuVireo
import ZuVireo.Controls.impl
Tumbler {
    id: tumbler
    model: 5
    contentItem: TumblerView { model: tumbler.model; delegate: tumbler.delegate; path: Path { PathLine { y: 100 } } }
}
)";
    ZZmlComponent *c = engine->loadComponent((dir / "main.zml").string());
    ASSERT_TRUE(c && c->isReady()) << (c ? c->errorString() : std::string());
    // Loaded past the fixture's create(), so the test owns the root itself.
    std::unique_ptr<ZObject> t(c->create());
    ASSERT_TRUE(t) << joinedWarnings();
    // The current index is 0, so entry 2 is two steps away.
    EXPECT_DOUBLE_EQ(num(t.get(), "contentItem.itemAt(2).distance"), 2);
    EXPECT_EQ(obj(t.get(), "contentItem.itemAt(2).owner"), t.get());
    std::filesystem::remove_all(dir);
}
