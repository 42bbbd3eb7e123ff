// TumblerView: delegates per entry with their required properties, placed along the
// path by their displacement from the current entry.
#include "implfixture.h"

#include <cmath>

namespace {
// As the tumbler document sets it up, for 5 visible entries in a view 200 high.
const char kTumbler[] = R"(
Item {
    id: root
    property var entries: ["a", 3, true, "d", "e", "f", "g"]
    property int visibleItemCount: 5
    TumblerView {
        id: view
        property real delegateHeight: 200 / root.visibleItemCount
        width: 60; height: 200
        pathItemCount: root.visibleItemCount + 1
        model: root.entries
        delegate: Text {
            required property var modelData
            required property int index
            text: modelData
        }
        path: Path {
            startX: view.width / 2
            startY: -view.delegateHeight / 2
            PathLine { x: view.width / 2; y: (root.visibleItemCount + 1) * view.delegateHeight - view.delegateHeight / 2 }
        }
    }
}
)";
}  // namespace

TEST_F(ImplTest, TumblerViewCreatesAndPlacesDelegates)
{
    ZObject *root = create(kTumbler);
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "view.count"), 7);
    EXPECT_EQ(num(root, "view.currentIndex"), 0);
    EXPECT_EQ(str(root, "view.itemAt(0).text"), "a");
    EXPECT_EQ(str(root, "view.itemAt(1).text"), "3");
    EXPECT_EQ(str(root, "view.itemAt(2).text"), "true");
    EXPECT_EQ(num(root, "view.itemAt(4).index"), 4);
    // Delegates are as wide as the view and one delegate height high.
    EXPECT_EQ(num(root, "view.itemAt(0).width"), 60);
    EXPECT_EQ(num(root, "view.itemAt(0).height"), 40);

    // The path runs from -20 to 220 in 6 slots of 40: the current entry's centre is at
    // 100, the next one at 140, the one before (the last, wrapping) at 60.
    struct Where {
        int index;
        double displacement, y;
        bool visible;
    };
    const Where at0[] = {{0, 0, 80, true}, {1, 1, 120, true}, {2, 2, 160, true}, {3, 3, 200, true},
                         {4, -3, -40, true}, {5, -2, 0, true}, {6, -1, 40, true}};
    for (const Where &w : at0) {
        const std::string item = "view.itemAt(" + std::to_string(w.index) + ")";
        EXPECT_EQ(num(root, "view.displacementOf(" + item + ")"), w.displacement) << w.index;
        EXPECT_NEAR(num(root, item + ".y"), w.y, 1e-9) << w.index;
        EXPECT_EQ(num(root, item + ".x"), 0) << w.index;
        EXPECT_EQ(flag(root, item + ".visible"), w.visible) << w.index;
    }

    run(root, "view.currentIndex = 3");
    EXPECT_EQ(num(root, "view.offset"), 3);
    EXPECT_EQ(num(root, "view.displacementOf(view.itemAt(0))"), -3);
    EXPECT_EQ(num(root, "view.itemAt(3).y"), 80);
    // Half-way between two entries.
    run(root, "view.offset = 3.5");
    EXPECT_EQ(num(root, "view.currentIndex"), 4);
    EXPECT_EQ(num(root, "view.displacementOf(view.itemAt(3))"), -0.5);
    EXPECT_EQ(num(root, "view.itemAt(3).y"), 60);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(ImplTest, TumblerViewWithoutWrapAndFewEntries)
{
    ZObject *root = create(kTumbler);
    ASSERT_TRUE(root);
    run(root, "view.wrap = false");
    EXPECT_EQ(num(root, "view.displacementOf(view.itemAt(3))"), 3);
    // Beyond half the path: no delegate.
    EXPECT_FALSE(flag(root, "view.itemAt(4) !== null"));
    EXPECT_FALSE(flag(root, "view.itemAt(6) !== null"));
    run(root, "view.offset = 2");
    EXPECT_EQ(num(root, "view.displacementOf(view.itemAt(5))"), 3);
    EXPECT_FALSE(flag(root, "view.itemAt(6) !== null"));
    run(root, "view.offset = 9");
    EXPECT_EQ(num(root, "view.currentIndex"), 6);  // clamped to the last entry
    // A shorter model keeps the current index in range; an empty one has none.
    run(root, "entries = ['x', 'y']");
    EXPECT_EQ(num(root, "view.count"), 2);
    EXPECT_EQ(num(root, "view.currentIndex"), 1);
    run(root, "entries = []");
    EXPECT_EQ(num(root, "view.currentIndex"), -1);
    EXPECT_TRUE(std::isnan(num(root, "view.displacementOf(root)")));
    run(root, "view.offset = NaN");
    EXPECT_TRUE(warned("TumblerView: offset must be a finite number"));
}

// A new delegate height and a longer visible count re-place the delegates.
TEST_F(ImplTest, TumblerViewFollowsDelegateHeightAndPath)
{
    ZObject *root = create(kTumbler);
    ASSERT_TRUE(root);
    run(root, "visibleItemCount = 4");  // delegate height 50, path -25 to 225 in 5 slots
    EXPECT_EQ(num(root, "view.itemAt(0).height"), 50);
    EXPECT_EQ(num(root, "view.itemAt(0).y"), 100 - 25);
    EXPECT_EQ(num(root, "view.itemAt(1).y"), 150 - 25);
    run(root, "view.width = 80");
    EXPECT_EQ(num(root, "view.itemAt(0).width"), 80);
    EXPECT_EQ(num(root, "view.itemAt(0).x"), 0);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A long model: only the entries on the path have delegates, and turning the wheel
// swaps them, each made for its own entry.
TEST_F(ImplTest, TumblerViewMakesOnlyTheEntriesOnThePath)
{
    ZObject *root = create(kTumbler);
    ASSERT_TRUE(root);
    run(root, "entries = 1000");
    EXPECT_EQ(num(root, "view.count"), 1000);
    EXPECT_EQ(num(root, "view.children.length"), 7);  // displacements -3 to 3
    EXPECT_EQ(num(root, "view.itemAt(999).index"), 999);  // round the wheel
    EXPECT_FALSE(flag(root, "view.itemAt(500) !== null"));
    run(root, "view.offset = 500.5");
    EXPECT_EQ(num(root, "view.children.length"), 6);  // -2.5 to 2.5
    EXPECT_EQ(num(root, "view.itemAt(498).modelData"), 498);
    EXPECT_EQ(num(root, "view.displacementOf(view.itemAt(503))"), 2.5);
    EXPECT_FALSE(flag(root, "view.itemAt(999) !== null"));
    run(root, "view.currentIndex = 2");
    EXPECT_EQ(num(root, "view.children.length"), 7);
    EXPECT_EQ(str(root, "view.itemAt(2).text"), "2");
    EXPECT_EQ(num(root, "view.itemAt(2).y"), 80);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}
