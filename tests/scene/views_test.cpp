// Row, Repeater and ListView: delegates with required properties, order, content
// size, the current item and its highlight; Path.
#include "scenetest.h"

#include <zvireoflickable.h>
#include <zvireomodels.h>
#include <zvireopositioners.h>

TEST_F(SceneTest, RepeaterInRowWithCountModel)
{
    ZObject *root = create(R"(
Row {
    id: row
    spacing: 6
    property int n: 3
    Repeater {
        id: rep
        model: row.n
        Rectangle { required property int index; width: 8; height: 8; objectName: "dot" + index }
    }
    property var rep: rep
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    EXPECT_EQ(num(root, "rep.count"), 3);
    EXPECT_EQ(num(root, "implicitWidth"), 8 * 3 + 6 * 2) << "the Repeater itself takes no place";
    EXPECT_EQ(num(root, "implicitHeight"), 8);
    auto *row = zobject_cast<ZVireoItem>(root);
    ASSERT_EQ(row->childItems().size(), 4u);
    EXPECT_EQ(row->childItems()[1]->objectName(), "dot0");
    EXPECT_EQ(row->childItems()[3]->objectName(), "dot2");
    EXPECT_EQ(num(root, "rep.itemAt(2).x"), 28);
    zmlSetProperty(root, "n", 1);
    EXPECT_EQ(row->childItems().size(), 2u);
    EXPECT_EQ(num(root, "implicitWidth"), 8);
    zmlSetProperty(root, "n", 0);
    EXPECT_EQ(num(root, "implicitWidth"), 0);
}

// A list model: required properties get the entry; without them the names are there
// by bare name. Delegates go right after the Repeater among its parent's children.
TEST_F(SceneTest, RepeaterListModelAndPlacement)
{
    ZObject *root = create(R"(
Item {
    id: top
    Item { objectName: "before" }
    Repeater {
        model: ["a", "b"]
        Item { required property string modelData; required property int index; objectName: modelData + index }
    }
    Repeater {
        model: ["x"]
        Item { objectName: "bare-" + modelData + index }
    }
    Item { objectName: "after" }
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    std::vector<std::string> names;
    for (ZVireoItem *c : zobject_cast<ZVireoItem>(root)->childItems())
        names.push_back(c->objectName());
    const std::vector<std::string> expected{"before", "", "a0", "b1", "", "bare-x0", "after"};
    EXPECT_EQ(names, expected);
}

// The Repeater follows its parent: its delegates move with it.
TEST_F(SceneTest, RepeaterFollowsItsParent)
{
    ZObject *root = create(R"(
Item {
    id: top
    Item { id: track; objectName: "track" }
    property var rep: Repeater {
        parent: top.children[0]
        model: 2
        Item { required property int index; property real w: parent ? parent.width : -1 }
    }
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    auto *track = zobject_cast<ZVireoItem>(obj(root, "track"));
    ASSERT_EQ(track->childItems().size(), 3u);
    zmlSetProperty(obj(root, "track"), "width", 30);
    EXPECT_EQ(num(root, "rep.itemAt(1).w"), 30);
}

constexpr const char *kList = R"(
ListView {
    id: list
    width: 100; height: 100
    spacing: 2
    highlightMoveDuration: 100
    highlight: Rectangle { objectName: "hl" }
    delegate: Item {
        required property var model
        required property int index
        width: ListView.view.width
        height: 20 + index * 10
        property string label: model["text"]
    }
}
)";

TEST_F(SceneTest, ListViewDelegatesContentSizeAndCurrentItem)
{
    ZObject *root = create(kList);
    ASSERT_TRUE(root);
    auto *list = zobject_cast<ZVireoListView>(root);
    ZVariantList entries;
    for (const char *t : {"one", "two", "three"})
        entries.push_back(ZVariantMap{{"text", ZVariant(t)}});
    list->setModel(entries);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(eval(root, "itemAtIndex(1).label").toString(), "two");
    EXPECT_EQ(num(root, "itemAtIndex(2).width"), 100);
    EXPECT_EQ(num(root, "itemAtIndex(2).y"), 20 + 2 + 30 + 2);
    EXPECT_EQ(num(root, "contentHeight"), 20 + 30 + 40 + 4);
    EXPECT_EQ(num(root, "currentIndex"), 0) << "a list starts at its first entry";
    ZVireoItem *hl = list->highlightItem();
    ASSERT_TRUE(hl);
    EXPECT_EQ(hl->height(), 20);
    zmlSetProperty(root, "currentIndex", 2);
    EXPECT_EQ(obj(root, "currentItem"), list->itemAtIndex(2));
    advance(50);
    EXPECT_EQ(hl->y(), 27) << "half-way from 0 to 54";
    advance(50);
    EXPECT_EQ(hl->y(), 54);
    EXPECT_EQ(hl->height(), 40);
    zmlSetProperty(root, "width", 60);
    EXPECT_EQ(num(root, "itemAtIndex(0).width"), 60);
}

// An object model: the items themselves are shown, in a row; the range keeps the
// current one inside the preferred band.
TEST_F(SceneTest, ListViewObjectModelWithRange)
{
    ZObject *root = create(R"(
ListView {
    width: 100; height: 20
    orientation: ListView.Horizontal
    highlightRangeMode: ListView.ApplyRange
    preferredHighlightBegin: 20
    preferredHighlightEnd: 80
    highlightMoveDuration: 0
}
)");
    ASSERT_TRUE(root);
    auto *list = zobject_cast<ZVireoListView>(root);
    ZVireoObjectModel model;
    std::vector<std::unique_ptr<ZVireoItem>> tabs;
    for (int i = 0; i < 5; ++i) {
        tabs.push_back(std::make_unique<ZVireoItem>());
        tabs.back()->setSize(50, 20);
        model.append(tabs.back().get());
    }
    list->setModel(ZVariant(static_cast<ZObject *>(&model)));
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(tabs[3]->parentItem(), list->contentItem());
    EXPECT_EQ(tabs[3]->x(), 150);
    EXPECT_EQ(list->contentWidth(), 250);
    EXPECT_EQ(ZVireoListViewAttached::of(tabs[1].get())->view(), list);
    EXPECT_EQ(num(root, "ListView.Horizontal"), num(root, "Zu.Horizontal"));
    list->setCurrentIndex(2);  // 100..150 must end by 80: content at 70
    EXPECT_EQ(list->contentX(), 70);
    list->setCurrentIndex(4);
    EXPECT_EQ(list->contentX(), 150) << "not past the end";
    list->setCurrentIndex(0);
    EXPECT_EQ(list->contentX(), 0);
    model.remove(0, 4);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(tabs[0]->parentItem(), nullptr);
    list->setModel(ZVariant());
}

// A long model: items for the entries in view and a cache of half a view on each
// side, reused as the content moves; the content length is estimated from them.
constexpr const char *kLongList = R"(
ListView {
    width: 100; height: 100
    property int made: 0
    delegate: Item {
        required property int index
        required property var model
        width: ListView.view.width
        height: 20
        property string label: "entry " + model.modelData
        Component.onCompleted: ListView.view.made += 1
    }
}
)";

TEST_F(SceneTest, ListViewMakesOnlyTheItemsInView)
{
    ZObject *root = create(kLongList);
    ASSERT_TRUE(root);
    auto *list = zobject_cast<ZVireoListView>(root);
    list->setModel(10000);
    EXPECT_EQ(list->count(), 10000);
    EXPECT_EQ(list->contentHeight(), 200000);
    // 100 pixels of view and 50 below it: entries 0 to 7.
    EXPECT_EQ(list->firstShown(), 0);
    EXPECT_EQ(list->shownCount(), 8);
    EXPECT_EQ(num(root, "made"), 8);
    EXPECT_EQ(eval(root, "itemAtIndex(7).label").toString(), "entry 7");
    EXPECT_EQ(list->itemAtIndex(9), nullptr);
    // Down by 60: the cache above holds entries 0 to 2, the one below reaches 10.
    ZVireoItem *top = list->itemAtIndex(0);
    list->setContentY(60);
    EXPECT_EQ(list->firstShown(), 0);
    EXPECT_EQ(list->shownCount(), 11);
    EXPECT_EQ(list->itemAtIndex(10)->y(), 200);
    // 20 more: entry 0 leaves the cache and its item serves entry 11.
    list->setContentY(80);
    EXPECT_EQ(list->firstShown(), 1);
    EXPECT_EQ(list->itemAtIndex(11), top);
    EXPECT_EQ(top->y(), 220);
    EXPECT_EQ(eval(root, "itemAtIndex(11).label").toString(), "entry 11");
    EXPECT_EQ(num(root, "made"), 11) << "reused, not made";
    // A jump far down starts again there; the estimate is exact for equal items.
    list->positionViewAtIndex(5000, ZVireoListView::Beginning);
    EXPECT_EQ(list->contentY(), 100000);
    ASSERT_TRUE(list->itemAtIndex(5000));
    EXPECT_EQ(list->itemAtIndex(5000)->y(), 100000);
    EXPECT_LE(list->shownCount(), 11);
    EXPECT_LE(num(root, "made"), 20);
    // The other placements, at the ends held within the bounds; a bad entry warns.
    struct Case {
        int index, mode;
        double contentY;
    };
    for (const Case &c : {Case{5000, ZVireoListView::Center, 100000 + 10 - 50},
                          Case{5000, ZVireoListView::End, 100000 + 20 - 100},
                          Case{5010, ZVireoListView::Contain, 100200 + 20 - 100},
                          Case{5003, ZVireoListView::Contain, 100060},  // above the view: to its top
                          Case{9999, ZVireoListView::Beginning, 200000 - 100},
                          Case{0, ZVireoListView::End, 0}}) {
        list->positionViewAtIndex(c.index, c.mode);
        EXPECT_EQ(list->contentY(), c.contentY) << c.index << " " << c.mode;
        EXPECT_TRUE(list->itemAtIndex(c.index)) << c.index;
    }
    list->positionViewAtIndex(5000, ZVireoListView::Beginning);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    list->positionViewAtIndex(10000, ZVireoListView::Beginning);
    EXPECT_EQ(list->contentY(), 100000);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("positionViewAtIndex: no entry 10000"), std::string::npos) << warnings[0];
    warnings.clear();
    // A taller view shows more.
    list->setHeight(200);
    EXPECT_TRUE(list->itemAtIndex(5014));
    EXPECT_LE(list->shownCount(), 21);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(SceneTest, ListViewModelChangeTouchesOnlyChangedRows)
{
    ZObject *root = create(kLongList);
    ASSERT_TRUE(root);
    auto *list = zobject_cast<ZVireoListView>(root);
    ZVariantList entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back("e" + std::to_string(i));
    list->setModel(entries);
    std::vector<ZVireoItem *> before;
    for (int i = 0; i < list->shownCount(); ++i)
        before.push_back(list->itemAtIndex(i));
    const double made = num(root, "made");
    entries[2] = ZVariant("changed");
    entries.push_back("appended");
    list->setModel(entries);
    EXPECT_EQ(list->count(), 1001);
    EXPECT_EQ(num(root, "made"), made) << "no item made again";
    for (int i = 0; i < list->shownCount(); ++i)
        EXPECT_EQ(list->itemAtIndex(i), before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(eval(root, "itemAtIndex(2).label").toString(), "entry changed");
    EXPECT_EQ(eval(root, "itemAtIndex(3).label").toString(), "entry e3");
    // Fewer entries than shown: the items past the end go.
    list->setModel(ZVariantList{ZVariant("only")});
    EXPECT_EQ(list->shownCount(), 1);
    EXPECT_EQ(list->itemAtIndex(0), before[0]);
    EXPECT_EQ(list->contentHeight(), 20);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Items of different lengths: positions before the first shown one are estimated;
// coming back to the top puts the first entry at 0 without a jump on screen.
TEST_F(SceneTest, ListViewEstimatesUnevenItemsAndSettlesAtTheTop)
{
    ZObject *root = create(R"(
ListView {
    width: 100; height: 100
    delegate: Item { required property int index; width: 10; height: index < 50 ? 40 : 10 }
}
)");
    ASSERT_TRUE(root);
    auto *list = zobject_cast<ZVireoListView>(root);
    list->setModel(1000);
    list->positionViewAtIndex(600, ZVireoListView::Beginning);
    ASSERT_TRUE(list->itemAtIndex(600));
    EXPECT_EQ(list->itemAtIndex(600)->y(), list->contentY());
    for (double y = list->contentY(); y > 0; y -= 30)
        list->setContentY(y);
    list->setContentY(0);
    ASSERT_TRUE(list->itemAtIndex(0));
    EXPECT_EQ(list->itemAtIndex(0)->y(), 0);
    EXPECT_EQ(list->itemAtIndex(1)->y(), 40);
    EXPECT_EQ(list->contentY(), 0);
}

TEST_F(SceneTest, PathPoints)
{
    ZObject *root = create(R"(
Path {
    startX: 10; startY: -5
    PathLine { x: 10; y: 35 }
}
)");
    ASSERT_TRUE(root);
    auto *path = zobject_cast<ZVireoPath>(root);
    EXPECT_DOUBLE_EQ(path->length(), 40);
    EXPECT_EQ(path->pointAt(0.25), (ZVireoPoint{10, 5}));
    EXPECT_EQ(num(root, "pointAtPercent(1).y"), 35);
}
