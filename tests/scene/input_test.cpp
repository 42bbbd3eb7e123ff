// Driving items as a user would: hover, press and release, pointer handlers, focus and
// keys, the window's attached object and overlay, flickable drags.
#include "scenetest.h"

#include <zvireoflickable.h>
#include <zvireoscenedriver.h>
#include <zvireowindow.h>

namespace {
// A control as a template builds one: it takes presses and hover and keeps its state.
class TestControl : public ZVireoItem {
    Z_OBJECT
public:
    // The values are positions in kMethods, so a signal added here must be added there at the same
    // place.
    enum Signal : int { PressedChanged, HoveredChanged, ClicksChanged, KeysChanged };
    ZVIREO_SIGNALS
    TestControl()
    {
        // The press handler relies on the accepted button, the hover handlers on the second call,
        // and the Tab steps of the focus test on the third.
        setAcceptedMouseButtons(ZVireo::LeftButton);
        setAcceptHoverEvents(true);
        setActiveFocusOnTab(true);
    }
    bool pressed() const { return m_pressed; }
    bool hovered() const { return m_hovered; }
    int clicks() const { return m_clicks; }
    std::string keys() const { return m_keys; }
    bool acceptKeys = true;

protected:
    void mousePressEvent(ZVireoPointerEvent *) override
    {
        // A press also takes active focus, which is why a test can expect a.activeFocus right
        // after d.press.
        forceActiveFocus(ZVireo::MouseFocusReason);
        zvAssign(this, m_pressed, true, PressedChanged);
    }
    void mouseReleaseEvent(ZVireoPointerEvent *e) override
    {
        // Pressed goes false before the click is counted, so whoever reacts to clicksChanged()
        // finds pressed already false.
        zvAssign(this, m_pressed, false, PressedChanged);
        // A click counts only when the release lies within the item. For a, 100 by 50 at the
        // scene's origin, a release at (150, 20) clears pressed and leaves clicks as it was.
        if (contains(e->position))
            zvAssign(this, m_clicks, m_clicks + 1, ClicksChanged);
    }
    // Losing the grab, as when the item is hidden or a flickable takes the drag, ends the press
    // here. No click is counted, since this is not a release.
    void mouseUngrabEvent() override { zvAssign(this, m_pressed, false, PressedChanged); }
    void hoverEnterEvent(ZVireoPointerEvent *) override { zvAssign(this, m_hovered, true, HoveredChanged); }
    void hoverLeaveEvent(ZVireoPointerEvent *) override { zvAssign(this, m_hovered, false, HoveredChanged); }
    void keyPressEvent(ZVireoKeyEvent *e) override
    {
        // Refusing the event is what lets the key go on to the parent item. A key that carries no
        // text is refused too, so m_keys grows only by real text.
        if (!acceptKeys || e->text.empty()) {
            e->accepted = false;
            return;
        }
        zvAssign(this, m_keys, m_keys + e->text, KeysChanged);
    }

private:
    // The handlers write these through zvAssign, together with the signal that belongs to each; a
    // plain assignment would change them without telling bindings.
    bool m_pressed = false, m_hovered = false;
    int m_clicks = 0;
    std::string m_keys;
};

using TC = TestControl;
// The order has to match TestControl::Signal: clicksChanged() stands at index 2, the value of
// ClicksChanged.
constexpr ZMetaMethodData kMethods[] = {zvSignal("pressedChanged()"), zvSignal("hoveredChanged()"),
                                        zvSignal("clicksChanged()"), zvSignal("keysChanged()")};
// Each entry pairs a getter with the signal that tells bindings to read it again. No setter is
// named, so the state changes through events and not from a document.
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&TC::pressed>("pressed", TC::PressedChanged),
    zvProperty<&TC::hovered>("hovered", TC::HoveredChanged),
    zvProperty<&TC::clicks>("clicks", TC::ClicksChanged),
    zvProperty<&TC::keys>("keys", TC::KeysChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "Control"}};
}  // namespace

ZVIREO_META_OBJECT(TestControl, ZVireoItem, kInfo, zvNone, kMethods, kProperties)

class SceneInputTest : public SceneTest {
protected:
    void SetUp() override
    {
        // The base registers the scene types first; Control builds on ZVireoItem, so it is
        // registered after them.
        SceneTest::SetUp();
        // SetUp runs for each test, but the registration is not tied to the test's engine, so the
        // static flag lets it happen once per process.
        static bool registered = false;
        if (!registered) {
            registered = true;
            zmlRegisterModule("Test.Scene", 1, 0);
            zmlRegisterType<TestControl>("Test.Scene", 1, 0, "Control");
        }
    }
    ZVireoItem *item(ZObject *root, const std::string &id) { return zobject_cast<ZVireoItem>(obj(root, id)); }
    // Both imports are needed: Control comes from Test.Scene, Item and Rectangle from ZuVireo.
    ZObject *make(const std::string &body) { return create(body, "import ZuVireo\nimport Test.Scene\n"); }
};

// In scene coordinates a spans x 0 to 100 and b 120 to 220. inner is a child of b and spans x 130
// to 150 and y 10 to 30. The tests below use these numbers.
constexpr const char *kTwo = R"(
Item {
    width: 300; height: 100
    Control {
        id: a; x: 0; width: 100; height: 50
        Rectangle { id: deco; width: 100; height: 50 }
    }
    Control { id: b; x: 120; width: 100; height: 50; Control { id: inner; x: 10; y: 10; width: 20; height: 20 } }
    Rectangle { id: cover; x: 0; width: 50; height: 100; color: "transparent" }
}
)";

TEST_F(SceneInputTest, HoverFollowsThePointer)
{
    ZObject *root = make(kTwo);
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    // deco has no hover handling of its own, so the hover is expected on its parent a.
    d.hover(item(root, "deco"));
    EXPECT_TRUE(eval(root, "a.hovered").toBool()) << "the overlay that takes no hover does not block";
    EXPECT_FALSE(eval(root, "b.hovered").toBool());
    d.hover(item(root, "inner"));
    EXPECT_FALSE(eval(root, "a.hovered").toBool());
    EXPECT_TRUE(eval(root, "inner.hovered").toBool());
    EXPECT_TRUE(eval(root, "b.hovered").toBool()) << "an ancestor that takes hover is hovered too";
    // Disabling b must end its hover without a pointer move, and inner's as well, because enabled
    // is inherited.
    zmlSetProperty(obj(root, "b"), "enabled", false);
    EXPECT_FALSE(eval(root, "b.hovered").toBool());
    EXPECT_FALSE(eval(root, "inner.hovered").toBool());
    zmlSetProperty(obj(root, "b"), "enabled", true);
    d.leave();
    EXPECT_FALSE(eval(root, "inner.hovered").toBool());
}

TEST_F(SceneInputTest, PressGrabsAndReleaseClicksInside)
{
    ZObject *root = make(kTwo);
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    d.press(item(root, "a"));
    EXPECT_TRUE(eval(root, "a.pressed").toBool());
    EXPECT_TRUE(eval(root, "a.activeFocus").toBool());
    d.moveTo({150, 20});  // over b: the grabber keeps the pointer
    EXPECT_TRUE(eval(root, "a.pressed").toBool());
    EXPECT_FALSE(eval(root, "b.pressed").toBool());
    // The release goes to the grabber a and not to b, which is under the pointer.
    d.releaseAt({150, 20});
    EXPECT_FALSE(eval(root, "a.pressed").toBool());
    EXPECT_EQ(num(root, "a.clicks"), 0) << "released outside";
    d.click(item(root, "inner"));
    EXPECT_EQ(num(root, "inner.clicks"), 1);
    EXPECT_EQ(num(root, "b.clicks"), 0) << "the inner control took the press";
    // A disabled control lets the press through to what lies below.
    zmlSetProperty(obj(root, "inner"), "enabled", false);
    // inner's centre is (140, 20), which is inside b too, so press and release both reach b and
    // its count goes from 0 to 1.
    d.click(item(root, "inner"));
    EXPECT_EQ(num(root, "b.clicks"), 1);
    // Hiding the grabber while pressed ends its press.
    d.press(item(root, "b"));
    zmlSetProperty(obj(root, "b"), "visible", false);
    EXPECT_FALSE(eval(root, "b.pressed").toBool());
    // b lost the grab when it was hidden, so this late release must not count; the 1 is still the
    // click made through the disabled inner.
    d.releaseAt({150, 20});
    EXPECT_EQ(num(root, "b.clicks"), 1);
}

TEST_F(SceneInputTest, PointerHandlers)
{
    ZObject *root = make(R"(
Item {
    width: 200; height: 200
    Rectangle {
        id: handle; x: 50; y: 50; width: 20; height: 20
        HoverHandler { id: hh }
        TapHandler { id: th; property int taps: 0; onTapped: taps = taps + 1 }
    }
}
)");
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    d.hover(item(root, "handle"));
    EXPECT_TRUE(eval(root, "hh.hovered").toBool());
    d.press(item(root, "handle"));
    EXPECT_TRUE(eval(root, "th.pressed").toBool());
    d.release(item(root, "handle"));
    EXPECT_FALSE(eval(root, "th.pressed").toBool());
    EXPECT_EQ(num(root, "th.taps"), 1);
    // Dragging away past the threshold cancels the tap.
    d.drag(ZVireoSceneDriver::centerOf(item(root, "handle")), {150, 150});
    // The drag runs from the handle's centre (60, 60) to (150, 150), so the count stays at the 1
    // of the first tap. The pointer also ends outside the handle's square of 50 to 70, hence no
    // hover.
    EXPECT_EQ(num(root, "th.taps"), 1);
    EXPECT_FALSE(eval(root, "hh.hovered").toBool());
    zmlSetProperty(obj(root, "handle"), "enabled", false);
    // Disabling the item switches off the handlers declared in it, so this click adds no tap.
    d.click(item(root, "handle"));
    EXPECT_EQ(num(root, "th.taps"), 1);
}

TEST_F(SceneInputTest, FocusScopesTabChainAndKeys)
{
    ZObject *root = make(R"(
Item {
    Control { id: first; width: 10; height: 10 }
    FocusScope {
        id: scope
        Control { id: inScope; width: 10; height: 10; focus: true }
        Control { id: other; width: 10; height: 10 }
    }
    Control { id: last; width: 10; height: 10 }
}
)");
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    ZVireoWindow *w = d.window();
    // focus is the choice remembered inside a scope, while activeFocus also needs the scope itself
    // to be focused. inScope therefore has the first and not yet the second.
    EXPECT_TRUE(eval(root, "inScope.focus").toBool());
    EXPECT_FALSE(eval(root, "inScope.activeFocus").toBool()) << "its scope has no focus";
    // Focusing the scope hands active focus on to the child that holds its focus, and both then
    // report activeFocus.
    d.focus(item(root, "scope"));
    EXPECT_TRUE(eval(root, "inScope.activeFocus").toBool());
    EXPECT_TRUE(eval(root, "scope.activeFocus").toBool());
    EXPECT_EQ(w->activeFocusItem(), item(root, "inScope"));
    d.focus(item(root, "first"), ZVireo::OtherFocusReason);
    EXPECT_FALSE(eval(root, "scope.activeFocus").toBool());
    EXPECT_TRUE(eval(root, "inScope.focus").toBool()) << "focus within the scope is kept";
    // Tab walks the chain; the reason tells keyboard focus apart.
    d.tab();
    // The scope itself is no stop in the chain: Tab goes from first straight to inScope.
    EXPECT_EQ(w->activeFocusItem(), item(root, "inScope"));
    EXPECT_EQ(item(root, "inScope")->focusReason(), ZVireo::TabFocusReason);
    d.tab();
    EXPECT_EQ(w->activeFocusItem(), item(root, "other"));
    // One item in a scope holds its focus, so moving to other takes it from inScope. The earlier
    // move to first left the scope altogether and kept it.
    EXPECT_FALSE(eval(root, "inScope.focus").toBool());
    // Two steps: from other to last, then from last round to first.
    d.tab();
    d.tab();
    EXPECT_EQ(w->activeFocusItem(), item(root, "first")) << "wraps";
    d.backtab();
    EXPECT_EQ(w->activeFocusItem(), item(root, "last"));
    EXPECT_EQ(item(root, "last")->focusReason(), ZVireo::BacktabFocusReason);
    // Keys go to the active focus item, then up its parents until one takes them.
    d.type("ab");
    EXPECT_EQ(eval(root, "last.keys").toString(), "ab");
    // Hiding the focused item takes its active focus away.
    zmlSetProperty(obj(root, "last"), "visible", false);
    EXPECT_FALSE(eval(root, "last.activeFocus").toBool());
    // The content item is the fallback, so the window still has an active focus item when the
    // focused one is hidden.
    EXPECT_EQ(w->activeFocusItem(), w->contentItem());
}

TEST_F(SceneInputTest, KeysPropagateToParents)
{
    ZObject *root = make(R"(
Control {
    id: outer
    Control { id: inner; width: 10; height: 10 }
}
)");
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    // The cast holds because the name Control is registered for TestControl.
    static_cast<TestControl *>(item(root, "inner"))->acceptKeys = false;
    d.focus(item(root, "inner"));
    // inner leaves the event unaccepted, so it goes on to outer, which appends the text. outer has
    // no size, but keys follow the parents and not the geometry.
    EXPECT_TRUE(d.key('X', "x"));
    EXPECT_EQ(eval(root, "outer.keys").toString(), "x");
}

TEST_F(SceneInputTest, WindowAttachedObjectAndOverlay)
{
    ZObject *root = make(R"(
Window {
    id: win
    width: 400; height: 300
    Item {
        id: content
        property real h: Window.height
        property var w: Window.window
        Control { id: deep; width: 10; height: 10; property real wh: deep.Window.height }
    }
}
)");
    ASSERT_TRUE(root);
    // The document's root is itself the window here, so no driver is needed to supply one.
    auto *w = zobject_cast<ZVireoWindow>(root);
    ASSERT_TRUE(w);
    EXPECT_EQ(num(root, "content.h"), 300);
    EXPECT_EQ(obj(root, "content.w"), w);
    zmlSetProperty(root, "height", 200);
    EXPECT_EQ(num(root, "content.h"), 200);
    EXPECT_EQ(num(root, "deep.wh"), 200);
    // Items that leave the window see no window.
    item(root, "content")->setParentItem(nullptr);
    // The attached height falls to 0 instead of keeping the last value. content stays alive
    // meanwhile, since only its visual parent changed.
    EXPECT_EQ(num(root, "deep.wh"), 0);
    item(root, "content")->setParentItem(w->contentItem());
    EXPECT_EQ(num(root, "deep.wh"), 200);
    // The overlay covers the window above everything; what is on it is hit first.
    ZVireoItem *overlay = w->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentItem(), w->contentItem());
    EXPECT_EQ(overlay->width(), 400);
    // The overlay follows the height set above, so it is 200 and not the declared 300.
    EXPECT_EQ(overlay->height(), 200);
    ZVireoItem dim;
    dim.setSize(400, 200);
    dim.setAcceptedMouseButtons(ZVireo::LeftButton);
    dim.setParentItem(overlay);
    // The point (5, 5) also lies in deep, which covers 0 to 10 both ways, so front() shows that
    // the overlay's child comes first.
    EXPECT_EQ(w->itemsAt({5, 5}).front(), &dim);
    // dim is a local and the window lives until TearDown, so dim is taken off the overlay before
    // it is destroyed.
    dim.setParentItem(nullptr);
}

TEST_F(SceneInputTest, FlickableDragTakesOverFromAChild)
{
    ZObject *root = make(R"(
Flickable {
    id: f
    width: 100; height: 100
    contentHeight: 300
    boundsBehavior: Flickable.StopAtBounds
    Control { id: c; width: 100; height: 300 }
}
)");
    ASSERT_TRUE(root);
    // A Flickable puts its declared children into contentItem, not directly into itself.
    EXPECT_EQ(num(root, "c.parent === f.contentItem ? 1 : 0"), 1);
    EXPECT_TRUE(eval(root, "(f as Flickable) !== null").toBool());
    EXPECT_TRUE(eval(root, "(c as Flickable) === null").toBool());
    ZVireoSceneDriver d(root);
    d.pressAt({50, 80});
    EXPECT_TRUE(eval(root, "c.pressed").toBool());
    d.moveTo({50, 75});  // within the threshold: still the child's
    EXPECT_TRUE(eval(root, "c.pressed").toBool());
    EXPECT_EQ(num(root, "contentY"), 0);
    d.moveTo({50, 40});
    EXPECT_FALSE(eval(root, "c.pressed").toBool()) << "the flickable took the drag";
    EXPECT_TRUE(eval(root, "dragging").toBool());
    // The drag is measured from the press and not from where the threshold was passed: 80 - 40 =
    // 40.
    EXPECT_EQ(num(root, "contentY"), 40);
    // The drag asks for 80 + 500 = 580, and StopAtBounds limits it to 300 - 100 = 200.
    d.moveTo({50, -500});
    EXPECT_EQ(num(root, "contentY"), 200) << "stops at the bounds";
    d.releaseAt({50, -500});
    EXPECT_FALSE(eval(root, "dragging").toBool());
    // c lost its grab when the flickable took over, so the release is not its own and adds no
    // click.
    EXPECT_EQ(num(root, "c.clicks"), 0);
    EXPECT_NEAR(num(root, "visibleArea.heightRatio"), 1.0 / 3, 1e-12);
}

// Items that go away while pressed, hovered or focused leave the window in order.
TEST_F(SceneInputTest, DestroyingItemsDuringInput)
{
    ZObject *root = make(kTwo);
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    ZVireoWindow *w = d.window();
    d.press(item(root, "a"));
    ASSERT_EQ(w->pointerGrabber(), item(root, "a"));
    d.focus(item(root, "inner"));
    d.hover(item(root, "inner"));
    // The fixture owns only the root, so a child may be deleted directly. The window then has to
    // forget its grabber instead of keeping a dangling pointer.
    delete item(root, "a");
    EXPECT_EQ(w->pointerGrabber(), nullptr);
    // The button is still down but nobody holds the grab; the move and the release must cope with
    // that.
    d.moveTo({10, 10});
    d.releaseAt({10, 10});
    ZVireoItem *b = item(root, "b");
    delete b;  // holds the hovered and the focused control
    EXPECT_TRUE(w->hoveredItems().empty());
    EXPECT_EQ(w->activeFocusItem(), w->contentItem());
    // No expectation follows. A key, a hover and a click where b used to be would reach deleted
    // items if the window still listed them.
    d.type("x");
    d.hoverAt({150, 20});
    d.clickAt({150, 20});
}

TEST_F(SceneInputTest, AnimationTargetsThatGoAway)
{
    ZObject *root = make(R"(
Item {
    Item { id: victim }
    NumberAnimation { id: a; target: victim; property: "x"; to: 100; duration: 100 }
    property var victim: victim
}
)");
    ASSERT_TRUE(root);
    eval(root, "a.start()");
    advance(50);
    delete obj(root, "victim");
    // This makes 150 ms in all, past the duration of 100, so the animation must have stopped
    // although its target went half-way.
    advance(100);
    EXPECT_FALSE(eval(root, "a.running").toBool());
}
