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
