// Items: geometry and implicit size, the tree, inherited flags, transforms, palette,
// the layer's effect, attached objects following the visual tree.
#include "scenetest.h"

#include <zvireoitem.h>
#include <zvireopalette.h>
#include <zvireowindow.h>

#include <zvireoattachedpropertypropagator.h>

#include <cmath>

TEST_F(SceneTest, SizeFollowsImplicitSizeUntilSet)
{
    ZObject *root = create(R"(
Item {
    implicitWidth: 40; implicitHeight: 20
    Rectangle { id: r; implicitWidth: 10; width: 30 }
    property var r: r
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "width"), 40);
    EXPECT_EQ(num(root, "height"), 20);
    zmlSetProperty(root, "implicitWidth", 50);
    EXPECT_EQ(num(root, "width"), 50);
    zmlSetProperty(root, "width", 70);
    zmlSetProperty(root, "implicitWidth", 60);
    // A width that was set wins over later changes of the implicit width.
    EXPECT_EQ(num(root, "width"), 70);
    zmlSetProperty(root, "width", ZVariant());  // reset: the implicit width again
    // The implicit width was kept up to date while it was overridden, so the reset gives 60 and
    // not the 50 seen before.
    EXPECT_EQ(num(root, "width"), 60);
    // r sets both in the document, and the explicit 30 wins over the implicit 10.
    EXPECT_EQ(num(root, "r.width"), 30);
}

TEST_F(SceneTest, ChildrenInOrderAndParentChanges)
{
    ZObject *root = create(R"(
Item {
    Item { objectName: "a" }
    Rectangle { objectName: "b" }
    Text { objectName: "c" }
    property var third: children[2]
}
)");
    ASSERT_TRUE(root);
    auto *item = zobject_cast<ZVireoItem>(root);
    // The declared property is not a child item, so only the three elements count.
    ASSERT_EQ(item->childItems().size(), 3u);
    EXPECT_EQ(item->childItems()[0]->objectName(), "a");
    EXPECT_EQ(item->childItems()[1]->objectName(), "b");
    EXPECT_EQ(obj(root, "third")->objectName(), "c");
    ZVireoItem *b = item->childItems()[1];
    // The order becomes a, c, b, which puts b at index 2.
    b->stackAfter(item->childItems()[2]);
    EXPECT_EQ(obj(root, "children[2]"), b);
    EXPECT_EQ(obj(root, "third"), b) << "children[2] follows the order";
    ZVireoItem other;
    // Only the visual parent changes here; other is a local, so b is taken off it again below.
    b->setParentItem(&other);
    EXPECT_EQ(item->childItems().size(), 2u);
    EXPECT_EQ(b->parentItem(), &other);
    b->setParentItem(nullptr);
    // A cycle is refused.
    other.setParentItem(item);
    // Clearing first makes sure that a warning found below comes from the refused parent change.
    warnings.clear();
    // other is already a child of item, so this would close a loop. The call must leave the parent
    // as it was, which is null for the root.
    item->setParentItem(&other);
    EXPECT_EQ(item->parentItem(), nullptr);
    EXPECT_FALSE(warnings.empty());
    // item lives until TearDown and other does not, so they are separated before other is
    // destroyed.
    other.setParentItem(nullptr);
}

TEST_F(SceneTest, VisibleAndEnabledAreInherited)
{
    ZObject *root = create(R"(
Item {
    id: top
    Item {
        id: mid
        Rectangle { id: leaf; property bool seenEnabled: enabled }
    }
    property var leaf: leaf
    property var mid: mid
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(eval(root, "leaf.enabled").toBool());
    zmlSetProperty(root, "enabled", false);
    // leaf never set its own flag; the false comes down through mid.
    EXPECT_FALSE(eval(root, "leaf.enabled").toBool());
    EXPECT_FALSE(eval(root, "leaf.seenEnabled").toBool()) << "bindings on the inherited value follow";
    zmlSetProperty(obj(root, "leaf"), "enabled", true);
    // The value read is the item's own flag combined with those of its ancestors, so leaf's own
    // true shows only once the root is enabled again.
    EXPECT_FALSE(eval(root, "leaf.enabled").toBool()) << "an ancestor's false wins";
    zmlSetProperty(root, "enabled", true);
    EXPECT_TRUE(eval(root, "leaf.enabled").toBool());
    zmlSetProperty(obj(root, "mid"), "visible", false);
    EXPECT_FALSE(eval(root, "leaf.visible").toBool());
    // Hiding works downwards only: mid's flag reaches leaf but not the root.
    EXPECT_TRUE(eval(root, "visible").toBool());
    auto *leaf = zobject_cast<ZVireoItem>(obj(root, "leaf"));
    // explicitVisible() is the item's own flag without its ancestors, so it stays true while
    // visible reads false.
    EXPECT_TRUE(leaf->explicitVisible());
    // Moving out of the hidden branch shows it again.
    leaf->setParentItem(zobject_cast<ZVireoItem>(root));
    EXPECT_TRUE(eval(root, "leaf.visible").toBool());
}

TEST(SceneItemTransform, MappingThroughTransformsScaleAndRotation)
{
    ZVireoItem parent;
    // child is declared after parent and so is destroyed before it.
    ZVireoItem child(&parent);
    child.setPosition({10, 20});
    child.setSize(40, 20);
    EXPECT_EQ(child.mapToScene({0, 0}), (ZVireoPoint{10, 20}));
    // Scale -1 flips about the centre (the default origin).
    child.setScale(-1);
    // The centre is (20, 10), so (0, 0) flips to (40, 20), and the position (10, 20) is added:
    // (50, 40).
    EXPECT_EQ(child.mapToScene({0, 0}), (ZVireoPoint{50, 40}));
    child.setScale(1);
    child.setTransformOrigin(ZVireoItem::TopLeft);
    child.setRotation(90);
    // With y pointing down, 90 degrees turns (10, 0) into (0, 10), and adding the position gives
    // (10, 30).
    EXPECT_EQ(child.mapToScene({10, 0}), (ZVireoPoint{10, 30}));
    child.setRotation(0);
    // The list's first element applies first: translate, then turn about (20, 10).
    ZVireoTranslate t;
    t.setY(-10);
    ZVireoRotation r;
    r.origin()->setX(20);
    r.origin()->setY(10);
    r.setAngle(180);
    child.setTransform({ZVariant(static_cast<ZObject *>(&t)), ZVariant(static_cast<ZObject *>(&r))});
    // (20, 10) -> (20, 0) -> turned about (20, 10) -> (20, 20) -> + (10, 20)
    const ZVireoPoint p = child.mapToScene({20, 10});
    EXPECT_NEAR(p.x, 30, 1e-12);
    EXPECT_NEAR(p.y, 40, 1e-12);
    // Mapping back must undo the whole chain in reverse order, so it returns to the (20, 10) it
    // started from.
    const ZVireoPoint back = child.mapFromScene(p);
    EXPECT_NEAR(back.x, 20, 1e-12);
    EXPECT_NEAR(back.y, 10, 1e-12);
    // t and r are declared after child and are destroyed first, so the list is emptied before
    // child could refer to them.
    child.setTransform({});
}

TEST_F(SceneTest, TransformListInDocument)
{
    ZObject *root = create(R"(
Item {
    Item {
        id: handle
        width: 10; height: 10
        transform: [
            Translate { y: -20 },
            Rotation { angle: 90; origin.x: 5; origin.y: 5 }
        ]
    }
    property var handle: handle
}
)");
    ASSERT_TRUE(root);
    auto *h = zobject_cast<ZVireoItem>(obj(root, "handle"));
    ASSERT_EQ(h->transforms().size(), 2u);
    // The centre moves up 20 and turns a quarter about (5, 5): it ends right of it.
    const ZVireoPoint c = h->mapToScene({5, 5});
    EXPECT_NEAR(c.x, 25, 1e-9);
    EXPECT_NEAR(c.y, 5, 1e-9);
}

TEST_F(SceneTest, PaletteRolesAreInheritedRoleByRole)
{
    ZObject *root = create(R"(
Item {
    palette.base: "#112233"
    Item {
        id: mid
        palette.text: "#445566"
        Rectangle { id: leaf; color: palette.base }
    }
    property var leaf: leaf
    property var mid: mid
}
)");
    ASSERT_TRUE(root);
    // mid sets only text, so the lookup for base goes past it to the root, while text stops at
    // mid.
    EXPECT_EQ(eval(root, "leaf.palette.base").toColor().rgba(), 0xFF112233u);
    EXPECT_EQ(eval(root, "leaf.palette.text").toColor().rgba(), 0xFF445566u);
    // No ancestor sets window, so the default colour is the last resort.
    EXPECT_EQ(eval(root, "leaf.palette.window").toColor(), ZVireoPalette::defaultColor(ZVireoPalette::Window));
    EXPECT_EQ(eval(root, "leaf.color").toColor().rgba(), 0xFF112233u);
    zmlSetProperty(root, "palette.base", ZColor::fromRgba(0xFF778899));
    EXPECT_EQ(eval(root, "leaf.color").toColor().rgba(), 0xFF778899u) << "bindings follow the inherited role";
    zmlSetProperty(obj(root, "mid"), "palette.base", ZColor::fromRgba(0xFF000001));
    EXPECT_EQ(eval(root, "leaf.color").toColor().rgba(), 0xFF000001u);
    zmlSetProperty(root, "palette.base", ZColor::fromRgba(0xFFFFFFFF));
    EXPECT_EQ(eval(root, "leaf.color").toColor().rgba(), 0xFF000001u) << "mid's own value shadows the root's";
    // Assigning a whole palette takes the other's colours.
    zmlSetProperty(obj(root, "leaf"), "palette", ZVariant(obj(root, "mid.palette")));
    EXPECT_EQ(eval(root, "leaf.palette.text").toColor().rgba(), 0xFF445566u);
}

// The layer's effect exists while the layer is on; its bindings see the document.
TEST_F(SceneTest, LayerEffectLivesWhileEnabled)
{
    ZObject *root = create(R"(
Item {
    id: control
    property int depth: 2
    property bool on: true
    Rectangle {
        id: bg
        layer.enabled: control.on
        layer.effect: Item { property int elevation: control.depth }
    }
    property var bg: bg
}
)");
    ASSERT_TRUE(root);
    ZObject *effect = obj(root, "bg.layer.effectItem");
    ASSERT_TRUE(effect);
    EXPECT_EQ(num(effect, "elevation"), 2);
    zmlSetProperty(root, "depth", 8);
    EXPECT_EQ(num(effect, "elevation"), 8);
    // The guard becomes null when the effect is deleted. The plain pointer would dangle and could
    // not be tested.
    ZPointer<ZObject> guard(effect);
    zmlSetProperty(root, "on", false);
    // The effect is gone as soon as the property write returns, with no clock step in between.
    EXPECT_EQ(guard.data(), nullptr);
    EXPECT_EQ(obj(root, "bg.layer.effectItem"), nullptr);
    zmlSetProperty(root, "on", true);
    // This is a new effect, so it is fetched again. Its binding reads the current depth of 8, not
    // the 2 of the document.
    EXPECT_EQ(num(obj(root, "bg.layer.effectItem"), "elevation"), 8);
}

namespace {
// A propagator that records its attached parent, to see the walk the scene installs.
class TestPropagator : public ZVireoAttachedPropertyPropagator {
    Z_OBJECT
public:
    // initialize() links the new object into the chain: it finds its attached parent and takes
    // over descendants that now belong below it.
    explicit TestPropagator(ZObject *attachee) : ZVireoAttachedPropertyPropagator(attachee) { initialize(); }
    // The final true asks for the object to be created when there is none yet. The lambda makes it
    // a TestPropagator, which is what the cast relies on.
    static TestPropagator *of(ZObject *o)
    {
        return static_cast<TestPropagator *>(ZObject::attachedObject(
            o, &staticMetaObject, [](ZObject *a) -> ZObject * { return new TestPropagator(a); }, true));
    }
};
// There are no methods or properties to list, but the table is still needed: its address tells
// attachedObject() which attached type is meant.
const ZMetaObject TestPropagator::staticMetaObject = {
    "TestPropagator", &ZVireoAttachedPropertyPropagator::staticMetaObject, nullptr, 0, nullptr, 0, nullptr, 0,
    nullptr, 0, &TestPropagator::zu_static_metacall};
void TestPropagator::zu_static_metacall(ZObject *, ZMetaCall, int, ZVariant **) {}
Z_OBJECT_IMPL(TestPropagator, ZVireoAttachedPropertyPropagator)

ZObject *g_popupParent = nullptr;
// Null means that the hook has no answer for this object, so everything except the popup keeps its
// ordinary ancestor.
ZObject *popupHook(const ZObject *o)
{
    return o->objectName() == "popup" ? g_popupParent : nullptr;
}
}  // namespace

TEST(SceneAncestors, AttachedObjectsFollowVisualParentsAndWindows)
{
    ZVireoWindow window;
    // owner is declared after window and so is destroyed first, taking a, b and c with it while
    // the window still exists.
    ZObject owner;
    auto *a = new ZVireoItem;
    a->setParent(&owner);
    auto *b = new ZVireoItem;
    b->setParent(&owner);  // object parent: the owner, visual parent: a
    b->setParentItem(a);
    a->setParentItem(window.contentItem());
    // Nothing is attached to a yet, so the walk up from b passes over it and ends at the window's
    // object.
    TestPropagator *pw = TestPropagator::of(&window);
    TestPropagator *pb = TestPropagator::of(b);
    EXPECT_EQ(pb->attachedParent(), pw) << "b -> a -> window's root -> window";
    TestPropagator *pa = TestPropagator::of(a);
    EXPECT_EQ(pb->attachedParent(), pa) << "a's new object adopts b's";
    // Re-parenting re-links.
    auto *c = new ZVireoItem;
    c->setParent(&owner);
    c->setParentItem(window.contentItem());
    TestPropagator *pc = TestPropagator::of(c);
    // b's object parent is still owner; the visual parent alone decides the link, which moves from
    // pa to pc.
    b->setParentItem(c);
    EXPECT_EQ(pb->attachedParent(), pc);
    // A hook gives a non-item object another ancestor.
    g_popupParent = c;
    ZVireoScene::addAncestorHook(&popupHook);
    ZObject popup;
    popup.setObjectName("popup");
    EXPECT_EQ(ZVireoScene::ancestorOf(&popup), c);
    EXPECT_EQ(TestPropagator::of(&popup)->attachedParent(), pc);
    // Hooks are global. Left in place, this one would outlive the test and hand out a pointer to
    // the deleted c.
    ZVireoScene::removeAncestorHook(&popupHook);
}
