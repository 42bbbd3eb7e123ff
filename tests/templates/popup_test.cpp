// Popups: opening and closing through their enter and exit transitions on the
// manual clock, the dimming items of the overlay, close policies, content sizes,
// dialogs, drawers and tool tips.
#include "templatestest.h"

#include <zvireocontainer.h>
#include <zvireopopup.h>
#include <zvireoscene.h>
#include <zvireostates.h>

namespace {
// Both transitions pair a 220 ms scale with a 150 ms opacity, so 150 ms in, the opacity has
// finished while the scale has 70 ms left, and the transition as a whole lasts 220 ms. The
// counters sit on the root and not on the popup, so they can still be read after the popup has
// been deleted. The two dimmers fade over 150 ms through a Behavior and carry an objectName, which
// is how childNamed() tells them apart.
const char *kPopupDocument = R"(
Item {
    id: root
    width: 640; height: 480
    property int openedCount: 0
    property int closedCount: 0
    T.Button { id: below; x: 0; y: 0; width: 100; height: 40 }
    T.Popup {
        id: popup
        x: 100; y: 50
        padding: 12
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                contentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 contentHeight + topPadding + bottomPadding)
        onOpened: root.openedCount = root.openedCount + 1
        onClosed: root.closedCount = root.closedCount + 1
        enter: Transition {
            NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
        }
        background: Rectangle { id: popupBackground; color: "white" }
        T.Overlay.modal: Rectangle {
            objectName: "dimmer"
            color: "#80000000"
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        T.Overlay.modeless: Rectangle {
            objectName: "modelessDimmer"
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }
}
)";

// Searches the direct children and returns the first match, without going deeper. Null comes back
// both for a null parent and for no match, so the tests also use it to show that a dimmer does not
// exist.
ZVireoItem *childNamed(ZVireoItem *parent, const std::string &name)
{
    if (!parent)
        return nullptr;
    for (ZVireoItem *c : parent->childItems())
        if (c->objectName() == name)
            return c;
    return nullptr;
}
}  // namespace

// Follows one full cycle and samples it at 0, 150 and 220 ms in each direction. The signals and
// the visible flag are checked against the longer scale animation, so code that finished with the
// opacity would fail at the 150 ms samples.
TEST_F(TemplatesTest, PopupOpensAndClosesThroughItsTransitions)
{
    ZObject *root = show(kPopupDocument);
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isVisible());
    // An empty popup is as large as its paddings.
    EXPECT_EQ(num(root, "popup.implicitWidth"), 24);
    EXPECT_EQ(num(root, "popup.implicitHeight"), 24);

    // Opening applies the from values at once: the checks that follow read opacity 0 and scale 0.9
    // before the clock has moved.
    ASSERT_TRUE(driver->open(popup));
    EXPECT_TRUE(flag(root, "popup.visible"));
    // The popup's item is a child of the window's overlay while it is shown, not of the item the
    // popup was declared in. Its position is therefore in overlay coordinates.
    EXPECT_EQ(popup->popupItem()->parentItem(), driver->window()->overlay());
    EXPECT_EQ(num(root, "popup.opacity"), 0);
    EXPECT_DOUBLE_EQ(num(root, "popup.scale"), 0.9);
    // In the window at the popup's place in its parent.
    EXPECT_EQ(popup->popupItem()->x(), 100);
    EXPECT_EQ(popup->popupItem()->y(), 50);
    // The opacity animation ends exactly here, but the scale has 70 ms to go, so opened must not
    // have been signalled yet.
    driver->advance(150);
    EXPECT_DOUBLE_EQ(num(root, "popup.opacity"), 1);
    EXPECT_LT(num(root, "popup.scale"), 1);
    EXPECT_EQ(num(root, "openedCount"), 0);
    // 150 + 70 = 220 ms, the end of the longer animation. Only now does the popup count as opened.
    driver->advance(70);
    EXPECT_DOUBLE_EQ(num(root, "popup.scale"), 1);
    EXPECT_EQ(num(root, "openedCount"), 1);

    // close() starts the exit transition and leaves the popup visible; hiding it at once would cut
    // the animation off.
    driver->close(popup);
    EXPECT_TRUE(flag(root, "popup.visible")) << "visible until exit ends";
    driver->advance(150);
    EXPECT_DOUBLE_EQ(num(root, "popup.opacity"), 0);
    EXPECT_TRUE(flag(root, "popup.visible"));
    // At 220 ms the exit ends, and with it come the hidden state, the closed signal and the
    // removal of the item from the overlay.
    driver->advance(70);
    EXPECT_DOUBLE_EQ(num(root, "popup.scale"), 0.9);
    EXPECT_FALSE(flag(root, "popup.visible"));
    EXPECT_EQ(num(root, "closedCount"), 1);
    // A closed popup leaves no item behind in the overlay, where it could still cover the window.
    EXPECT_EQ(popup->popupItem()->parentItem(), nullptr);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, PopupReopenedWhileClosingRunsEnterFromWhereItIs)
{
    ZObject *root = show(kPopupDocument);
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    driver->open(popup);
    // 300 ms is more than the 220 ms of the enter transition, so the first opening completes and
    // accounts for the first of the two opened signals counted at the end.
    driver->advance(300);
    driver->close(popup);
    // 50 of the exit's 220 ms have run, so the popup is partly faded and still visible when it is
    // opened again.
    driver->advance(50);
    ASSERT_TRUE(flag(root, "popup.visible"));
    driver->open(popup);
    // The enter transition's own from values apply again.
    EXPECT_EQ(num(root, "popup.opacity"), 0);
    driver->advance(220);
    EXPECT_DOUBLE_EQ(num(root, "popup.opacity"), 1);
    EXPECT_TRUE(flag(root, "popup.visible"));
    // The exit was interrupted before its end, so closed is not signalled, while the second
    // opening runs to its end and raises the opened count to 2.
    EXPECT_EQ(num(root, "closedCount"), 0);
    EXPECT_EQ(num(root, "openedCount"), 2);
}

TEST_F(TemplatesTest, ModalPopupDimsTheWindowAndBlocksPresses)
{
    ZObject *root = show(kPopupDocument);
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    // Modal is set while the popup is closed, and dim was not set by the document, so it takes its
    // value from modal.
    ASSERT_TRUE(zmlSetProperty(popup, "modal", true));
    // With the default policy a press outside would close the popup, and the test could not tell a
    // blocked press from a closing one. Leaving out the outside press keeps the two apart.
    ASSERT_TRUE(zmlSetProperty(popup, "closePolicy", 16));  // CloseOnEscape only
    EXPECT_TRUE(flag(root, "popup.dim")) << "dim follows modal";
    driver->open(popup);
    ZVireoItem *overlay = driver->window()->overlay();
    ZVireoItem *dimmer = childNamed(overlay, "dimmer");
    ASSERT_TRUE(dimmer);
    // The document gives the dimmer no size; it is stretched over the window's 640 by 480.
    EXPECT_EQ(dimmer->width(), 640);
    EXPECT_EQ(dimmer->height(), 480);
    // Behind the popup.
    const auto &kids = overlay->childItems();
    // Compares the two indexes in the overlay's child list: the dimmer has to come first for the
    // popup to lie above it.
    EXPECT_LT(std::find(kids.begin(), kids.end(), dimmer) - kids.begin(),
              std::find(kids.begin(), kids.end(), popup->popupItem()) - kids.begin());
    EXPECT_EQ(dimmer->opacity(), 0);
    // The Behavior animates the opacity from 0 to 1 evenly over 150 ms, so half the time gives
    // 0.5.
    driver->advance(75);
    EXPECT_DOUBLE_EQ(dimmer->opacity(), 0.5);
    driver->advance(75);
    EXPECT_DOUBLE_EQ(dimmer->opacity(), 1);

    // A press outside neither closes it (policy) nor reaches the button below.
    ZObject *below = obj(root, "below");
    driver->press(below);
    EXPECT_FALSE(flag(below, "pressed"));
    driver->release(below);
    EXPECT_TRUE(popup->isVisible());

    driver->close(popup);
    // The dimmer fades back at the same rate: 75 of 150 ms takes it from 1 to 0.5 while the
    // popup's own exit is still running.
    driver->advance(75);
    EXPECT_DOUBLE_EQ(dimmer->opacity(), 0.5);
    // 75 + 200 = 275 ms is past both the 150 ms fade and the 220 ms exit, so the popup has closed
    // by now.
    driver->advance(200);
    EXPECT_EQ(childNamed(overlay, "dimmer"), nullptr) << "destroyed once closed";
    // The same press as before now reaches the button, which shows that it was the open modal
    // popup that held it back and not the button's place or state.
    driver->press(below);
    EXPECT_TRUE(flag(below, "pressed"));
    driver->release(below);
}

// Shows how the dimmer is chosen. Neither modal nor dim is set at first and no dimmer appears;
// with dim alone the modeless one is made, and the modal one stays absent.
TEST_F(TemplatesTest, ModelessDimmingAndNoneWithoutDim)
{
    ZObject *root = show(kPopupDocument);
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    ZVireoItem *overlay = driver->window()->overlay();
    driver->open(popup);
    EXPECT_EQ(childNamed(overlay, "modelessDimmer"), nullptr);
    EXPECT_EQ(childNamed(overlay, "dimmer"), nullptr);
    driver->close(popup);
    // Lets the 220 ms exit finish, so that dim is changed on a closed popup and is picked up by
    // the next opening.
    driver->advance(300);
    ASSERT_TRUE(zmlSetProperty(popup, "dim", true));
    driver->open(popup);
    EXPECT_NE(childNamed(overlay, "modelessDimmer"), nullptr);
    EXPECT_EQ(childNamed(overlay, "dimmer"), nullptr);
}

// One popup goes through three policies in turn. After each close the clock is moved 300 ms, past
// the 220 ms exit, so that the next case starts from a closed popup and not from an interrupted
// exit.
TEST_F(TemplatesTest, ClosePoliciesOfPressesAndEscape)
{
    ZObject *root = show(kPopupDocument);
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    ZObject *below = obj(root, "below");
    // Default: Escape and a press outside. The press still reaches the button.
    driver->open(popup);
    driver->advance(300);
    driver->press(below);
    // The popup is not modal, so the press that closes it is also delivered to the button beneath.
    EXPECT_TRUE(flag(below, "pressed"));
    driver->release(below);
    // The state is Closing and not yet closed, because the exit transition has only just started
    // on the manual clock.
    EXPECT_EQ(popup->state(), ZVireoPopup::Closing);
    driver->advance(300);
    EXPECT_FALSE(popup->isVisible());

    // A press inside does not close it.
    ASSERT_TRUE(zmlSetProperty(popup, "focus", true));
    driver->open(popup);
    driver->advance(300);
    driver->press(popup);
    driver->release(popup);
    EXPECT_EQ(popup->state(), ZVireoPopup::Open);
    // Focus was requested before opening, and the popup has to hold the active focus before Escape
    // is sent, or the key check below would say nothing about the popup's policy.
    EXPECT_TRUE(flag(root, "popup.activeFocus"));
    driver->key(ZVireo::Key_Escape);
    EXPECT_EQ(popup->state(), ZVireoPopup::Closing);
    driver->advance(300);

    // No auto-close: presses outside and Escape leave it open.
    ASSERT_TRUE(zmlSetProperty(popup, "closePolicy", 0));
    // With the value 0 neither way of closing is left, so the outside click and the Escape are
    // both tried on the same opening.
    driver->open(popup);
    driver->advance(300);
    driver->click(below);
    driver->key(ZVireo::Key_Escape);
    EXPECT_EQ(popup->state(), ZVireoPopup::Open);
}

// The popup hangs on a small item near the right edge with an offset that would put it outside the
// window on two sides. This tests at once the mapping from the parent to the window and the
// correction by the margins.
TEST_F(TemplatesTest, PopupContentAndMarginsAndStyleAncestors)
{
    ZObject *root = show(R"(
Item {
    id: root
    width: 640; height: 480
    Item {
        id: anchorItem
        x: 600; y: 10; width: 20; height: 20
        T.Popup {
            id: popup
            x: 0; y: -50
            margins: 12
            padding: 12
            implicitWidth: contentWidth + leftPadding + rightPadding
            implicitHeight: contentHeight + topPadding + bottomPadding
            Rectangle { id: content; implicitWidth: 100; implicitHeight: 40 }
        }
    }
}
)");
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    EXPECT_EQ(num(root, "popup.contentWidth"), 100);
    // The content's 100 plus 12 of padding on either side gives 124; the height is 40 + 24 = 64 in
    // the same way.
    EXPECT_EQ(num(root, "popup.width"), 124);
    EXPECT_EQ(num(root, "popup.height"), 64);
    // A popup declared inside an item takes that item as its parent, although its visual item is
    // later shown in the overlay.
    EXPECT_EQ(obj(root, "popup.parent"), obj(root, "anchorItem"));
    driver->open(popup);
    // Kept 12 inside the window: x from 600 to 640 - 12 - 124, y from -40 to 12.
    EXPECT_EQ(popup->popupItem()->x(), 504);
    EXPECT_EQ(popup->popupItem()->y(), 12);
    // The content item starts at the left padding and keeps the width left between the paddings,
    // 124 - 24 = 100.
    EXPECT_EQ(num(root, "popup.contentItem.x"), 12);
    EXPECT_EQ(num(root, "popup.contentItem.width"), 100);
    // Style objects: the popup's ancestor is its parent item, its items lead to it.
    EXPECT_EQ(ZVireoScene::ancestorOf(popup), obj(root, "anchorItem"));
    // The chain climbs from the visual item to the popup, and from there to the anchor item. It
    // does not pass through the overlay, so what is looked up along it follows the declaration and
    // not the place on screen.
    EXPECT_EQ(ZVireoScene::ancestorOf(popup->popupItem()), popup);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The attached overlay is read in two ways, as the drawer's parent and through a plain property.
// Both are compared with the overlay of the window the driver created for this document.
TEST_F(TemplatesTest, OverlayAttachedGivesTheWindowsOverlay)
{
    ZObject *root = show(R"(
T.ApplicationWindow {
    width: 640; height: 480
    T.Drawer {
        id: drawer
        parent: T.Overlay.overlay
        width: 200
        property var seen: T.Overlay.overlay
    }
}
)");
    ASSERT_TRUE(root);
    auto *drawer = obj<ZVireoDrawer>(root, "drawer");
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->parentItem(), driver->window()->overlay());
    EXPECT_EQ(obj(root, "drawer.seen"), driver->window()->overlay());
    EXPECT_EQ(ZVireoScene::ancestorOf(drawer), driver->window()->overlay());
}

// The drawer's place follows from its position between 0 and 1. At the left edge x = (position -
// 1) * width, so with a width of 200 the positions 0, 0.5 and 1 give x values of -200, -100 and 0.
// The transitions name no property and no end values; they animate the position towards open or
// closed.
TEST_F(TemplatesTest, DrawerSlidesByItsPosition)
{
    ZObject *root = show(R"(
Item {
    width: 640; height: 480
    T.Drawer {
        id: drawer
        width: 200
        property real firstPositionSeen: -1
        onPositionChanged: { if (firstPositionSeen < 0) firstPositionSeen = position }
        enter: Transition { SmoothedAnimation { velocity: 5 } }
        exit: Transition { SmoothedAnimation { velocity: 5 } }
    }
}
)");
    ASSERT_TRUE(root);
    auto *drawer = obj<ZVireoDrawer>(root, "drawer");
    EXPECT_TRUE(drawer->isModal());
    driver->open(drawer);
    EXPECT_EQ(drawer->position(), 0);
    // The document sets just a width, so the drawer takes the full 480 of the window's height.
    EXPECT_EQ(drawer->popupItem()->height(), 480);
    EXPECT_EQ(drawer->popupItem()->x(), -200);
    driver->advance(100);  // 5 per second: 0.5 in 100 ms
    EXPECT_DOUBLE_EQ(drawer->position(), 0.5);
    // firstPositionSeen keeps the first value that the change handler meets. A value above 0 shows
    // that opening did not signal a change while the position was still 0.
    EXPECT_GT(num(root, "drawer.firstPositionSeen"), 0);
    EXPECT_EQ(drawer->popupItem()->x(), -100);
    // The full way of 1 at 5 per second takes 200 ms, so this second step of 100 ms ends the
    // transition exactly.
    driver->advance(100);
    EXPECT_DOUBLE_EQ(drawer->position(), 1);
    EXPECT_EQ(drawer->state(), ZVireoPopup::Open);
    EXPECT_EQ(drawer->popupItem()->x(), 0);

    // Dragged more than half way towards its edge, it closes from there.
    ZVireoItem *item = drawer->popupItem();
    // The points are given in the drawer's own coordinates and mapped at the time of each call.
    // Since the drawer moves with the pointer, a later point is taken from where the drawer stands
    // by then, not from where the drag began.
    driver->scene().pressAt(item->mapToScene({150, 100}));
    driver->moveTo(item->mapToScene({50, 100}));
    driver->moveTo(item->mapToScene({20, 100}));
    // The position has to be below one half before the release, because that decides whether the
    // drawer closes or goes back to open.
    EXPECT_LT(drawer->position(), 0.5);
    driver->scene().releaseAt(driver->window()->contentItem()->mapToScene({0, 100}));
    EXPECT_EQ(drawer->state(), ZVireoPopup::Closing);
    // Less than 0.5 is left to travel, which takes under 100 ms at 5 per second, so 200 ms is
    // ample.
    driver->advance(200);
    EXPECT_EQ(drawer->position(), 0);
    EXPECT_FALSE(drawer->isVisible());

    // Right edge.
    ASSERT_TRUE(zmlSetProperty(drawer, "edge", 4));
    driver->open(drawer);
    driver->advance(100);
    // At the right edge the drawer enters from the other side: 640 - 200 * 0.5 = 540 when halfway
    // in.
    EXPECT_EQ(drawer->popupItem()->x(), 540);
}

// The times add up from the moment visible is set: shown at 200 ms, fully open at 700, closing at
// 1700 and hidden at 2200. The checks at these points show that the timeout counts from the end of
// the enter transition, not from the first appearance.
TEST_F(TemplatesTest, ToolTipShowsAfterItsDelayAndHidesAfterItsTimeout)
{
    ZObject *root = show(R"(
Item {
    width: 640; height: 480
    T.Button {
        id: button
        x: 100; y: 100; width: 80; height: 30
        T.ToolTip {
            id: tip
            text: "Hello"
            delay: 200
            timeout: 1000
            enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutQuad; duration: 500 } }
            exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.InQuad; duration: 500 } }
        }
    }
}
)");
    ASSERT_TRUE(root);
    auto *tip = obj<ZVireoToolTip>(root, "tip");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->parentItem(), obj(root, "button"));
    // Setting visible starts the delay and does not show the tip, so isVisible() stays false until
    // the delay has passed.
    ASSERT_TRUE(zmlSetProperty(tip, "visible", true));
    EXPECT_FALSE(tip->isVisible());
    // 199 and then 1 ms test the boundary: nothing shows one millisecond early, and the tip is
    // there at exactly 200.
    driver->advance(199);
    EXPECT_FALSE(tip->isVisible());
    driver->advance(1);
    EXPECT_TRUE(tip->isVisible());
    // Half of 500 ms with OutQuad gives 1 - (1 - 0.5)^2 = 0.75.
    driver->advance(250);
    EXPECT_DOUBLE_EQ(num(root, "tip.opacity"), 0.75);
    driver->advance(250);
    EXPECT_EQ(tip->state(), ZVireoPopup::Open);
    // Had the timeout started when the tip appeared, the tip would have closed 500 ms sooner and
    // be hidden by now instead of Closing.
    driver->advance(1000);
    EXPECT_EQ(tip->state(), ZVireoPopup::Closing);
    // InQuad at half time has gone 0.5^2 = 0.25 of the way from 1 to 0, which leaves 0.75.
    driver->advance(250);
    EXPECT_DOUBLE_EQ(num(root, "tip.opacity"), 0.75);
    driver->advance(250);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Checks how the dialog places its three parts, how the size reacts when the header disappears,
// and how a button of the footer leads back to the dialog's accepted signal.
TEST_F(TemplatesTest, DialogLaysOutHeaderContentAndFooter)
{
    ZObject *root = show(R"(
Item {
    id: root
    width: 640; height: 480
    property int accepts: 0
    T.Dialog {
        id: dialog
        padding: 0
        spacing: 12
        title: "Title"
        standardButtons: T.DialogButtonBox.Ok | T.DialogButtonBox.Cancel
        onAccepted: root.accepts = root.accepts + 1
        implicitWidth: 300
        implicitHeight: contentHeight + topPadding + bottomPadding
                        + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                        + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0)
        header: Rectangle { id: head; implicitHeight: 50; visible: dialog.title }
        footer: T.DialogButtonBox {
            id: box
            implicitHeight: 60
            contentItem: Row { spacing: 4 }
            delegate: T.Button { implicitWidth: 80; implicitHeight: 40 }
        }
        Rectangle { id: content; implicitWidth: 100; implicitHeight: 100 }
    }
}
)");
    ASSERT_TRUE(root);
    auto *dialog = obj<ZVireoDialog>(root, "dialog");
    ASSERT_TRUE(dialog);
    // Content 100, header 50 and footer 60 with a spacing of 12 each.
    EXPECT_EQ(num(root, "dialog.implicitHeight"), 234);
    EXPECT_EQ(num(root, "box.position"), 1);
    // The box declares no buttons of its own; the two come from the dialog's standardButtons.
    EXPECT_EQ(num(root, "box.count"), 2);
    driver->open(dialog);
    EXPECT_EQ(num(root, "head.y"), 0);
    EXPECT_EQ(num(root, "head.width"), 300);
    // The header's 50 and the spacing of 12 put the content at 62.
    EXPECT_EQ(num(root, "dialog.contentItem.y"), 62);
    EXPECT_EQ(num(root, "dialog.contentItem.height"), 100);
    // 62 + 100 of content + 12 of spacing = 174, which leaves exactly the footer's 60 of the total
    // 234.
    EXPECT_EQ(num(root, "box.y"), 174);
    // The empty title hides the header: it takes no room any more.
    ASSERT_TRUE(zmlSetProperty(dialog, "title", ""));
    EXPECT_EQ(num(root, "dialog.implicitHeaderHeight"), 0);
    // 234 less the header's 50 and its spacing of 12 leaves 172. The spacing has to go along with
    // the header, or a gap would stay above the content.
    EXPECT_EQ(num(root, "dialog.implicitHeight"), 172);
    // Android order: Cancel (reject) before OK (accept); OK accepts and closes.
    auto *box = obj<ZVireoDialogButtonBox>(root, "box");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemAt(0)->property("text").toString().toStdString(), "Cancel");
    EXPECT_EQ(box->itemAt(1)->property("text").toString().toStdString(), "OK");
    // The dialog has no exit transition, so it is hidden right after the click without moving the
    // clock.
    driver->click(box->itemAt(1));
    EXPECT_EQ(num(root, "accepts"), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, PopupDeclaredVisibleOpensOnceItsParentIsShown)
{
    // create() is used in place of show() so that the document exists without a window for a
    // moment and the state before showing can be checked.
    ZObject *root = create(R"(
Item {
    width: 300; height: 200
    T.Popup { id: popup; visible: true; implicitWidth: 50; implicitHeight: 50 }
}
)");
    ASSERT_TRUE(root);
    auto *popup = obj<ZVireoPopup>(root, "popup");
    EXPECT_FALSE(popup->isVisible());
    // Building the driver puts the root into a window, and that alone opens the popup: visible was
    // kept as a request until there was an overlay to open in.
    driver = std::make_unique<ZVireoControlDriver>(root);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->popupItem()->window(), driver->window());
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(TemplatesTest, PopupSideMarginsFollowMarginsUntilSetAndKeepItInside)
{
    ZObject *root = show(R"(
Item {
    width: 640; height: 480
    T.Popup {
        id: popup
        x: 600; y: -30
        width: 100; height: 50
        margins: 10
        transformOrigin: Item.Top
    }
})");
    ASSERT_TRUE(root) << joinedWarnings();
    auto *popup = obj<ZVireoPopup>(root, "popup");
    ASSERT_TRUE(popup);
    // A side margin that was not set reads as the common margins value.
    EXPECT_EQ(num(root, "popup.topMargin"), 10);
    EXPECT_EQ(num(root, "popup.leftMargin"), 10);
    EXPECT_EQ(num(root, "popup.transformOrigin"), ZVireoItem::Top);
    // The origin set on the popup has to reach its visual item, since that is the item being
    // scaled.
    EXPECT_EQ(popup->popupItem()->transformOrigin(), ZVireoItem::Top);
    ASSERT_TRUE(zmlSetProperty(popup, "topMargin", ZVariant(40)));
    EXPECT_EQ(num(root, "popup.topMargin"), 40);
    // Changing margins after one side was set tells apart the side with its own value from those
    // that still follow.
    ASSERT_TRUE(zmlSetProperty(popup, "margins", ZVariant(20)));
    EXPECT_EQ(num(root, "popup.topMargin"), 40);   // set: no longer follows
    EXPECT_EQ(num(root, "popup.rightMargin"), 20);  // still follows
    driver->open(popup);
    advance(300);
    // Kept inside the overlay: 640 - 20 - 100 at the right, 40 from the top.
    EXPECT_EQ(popup->popupItem()->x(), 520);
    EXPECT_EQ(popup->popupItem()->y(), 40);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A popup destroyed while its enter or exit transition runs: the transition ends while
// the popup is still whole (the sanitizer build checks the end call's downcast), and
// nothing of it runs afterwards.
TEST_F(TemplatesTest, PopupDestroyedWhileItsTransitionRuns)
{
    // The first round deletes the popup during its enter transition, the second during its exit.
    // Each round calls show() for a fresh document, since the previous popup is gone.
    for (bool closing : {false, true}) {
        ZObject *root = show(kPopupDocument);
        ASSERT_TRUE(root);
        auto *popup = obj<ZVireoPopup>(root, "popup");
        ASSERT_TRUE(popup);
        driver->open(popup);
        if (closing) {
            // The opening has to complete first, so that the exit is what runs when the popup is
            // deleted.
            driver->advance(300);
            driver->close(popup);
        }
        driver->advance(50);
        ZVireoTransition *running = closing ? popup->exit() : popup->enter();
        // Makes sure that the transition really is running after 50 of its 220 ms; otherwise the
        // deletion would not test what it is meant to.
        ASSERT_TRUE(running && running->running());
        delete popup;
        // Moves the clock past the point where the transition would have ended, so a leftover
        // animation would show itself here.
        driver->advance(300);
        // In the closing round the one count comes from the completed opening; in the other round
        // the enter was cut short and opened was not signalled.
        EXPECT_EQ(num(root, "openedCount"), closing ? 1 : 0);
        EXPECT_EQ(num(root, "closedCount"), 0);
    }
}
