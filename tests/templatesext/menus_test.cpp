/*
 * Opens menus and combo boxes with the pointer and the keyboard and checks what is current,
 * highlighted and visible after each step. A test creates its document, picks out the controls by
 * id or index, then sends input through a scene driver. The steps build on each other: a menu or
 * popup left open by one is the starting point of the next, so their order matters. The popups
 * here have no transitions, so results are checked right after the input without moving a clock.
 */
#include "templatesexttest.h"

#include <zvireocombobox.h>
#include <zvireomenu.h>
#include <zvireopopup.h>

// The views show the contentModel of their bar or menu, so the entries come from the menus
// declared inside and are not listed a second time. Recent sits inside File and so becomes a
// sub-menu with an entry of its own, made by File's delegate. The fixed sizes of 80 by 30 and 120
// by 30 give the pointer something to hit and make the positions predictable.
static const char *kMenus = R"(
Item {
    width: 500; height: 400
    T.MenuBar {
        id: bar
        width: 500
        delegate: T.MenuBarItem { implicitWidth: 80; implicitHeight: 30 }
        contentItem: Row { Repeater { model: bar.contentModel } }
        T.Menu {
            id: file
            title: "File"
            cascade: true
            delegate: T.MenuItem { implicitWidth: 120; implicitHeight: 30 }
            contentItem: ListView { implicitWidth: 120; implicitHeight: contentHeight; model: file.contentModel }
            T.MenuItem { id: openItem; text: "Open"; implicitWidth: 120; implicitHeight: 30 }
            T.MenuItem { id: autoSave; text: "Auto save"; checkable: true; implicitWidth: 120; implicitHeight: 30 }
            T.Menu {
                id: recent
                title: "Recent"
                contentItem: ListView { implicitWidth: 120; implicitHeight: contentHeight; model: recent.contentModel }
                T.MenuItem { id: first; text: "first.txt"; implicitWidth: 120; implicitHeight: 30 }
            }
        }
        T.Menu {
            id: edit
            title: "Edit"
            contentItem: ListView { implicitWidth: 120; implicitHeight: contentHeight; model: edit.contentModel }
            T.MenuItem { text: "Undo"; implicitWidth: 120; implicitHeight: 30 }
        }
    }
}
)";

TEST_F(TemplatesExtTest, MenuBarOpensMenusAndMenusCloseOnTrigger)
{
    ZObject *root = create(kMenus);
    ASSERT_TRUE(root) << joinedWarnings();
    auto *bar = item<ZVireoMenuBar>(root, "bar");
    auto *file = zobject_cast<ZVireoMenu>(obj(root, "file"));
    auto *recent = zobject_cast<ZVireoMenu>(obj(root, "recent"));
    ASSERT_TRUE(bar && file && recent);
    EXPECT_EQ(num(root, "bar.count"), 2);
    auto *fileItem = zobject_cast<ZVireoMenuBarItem>(bar->itemAt(0));
    auto *editItem = zobject_cast<ZVireoMenuBarItem>(bar->itemAt(1));
    ASSERT_TRUE(fileItem && editItem);
    EXPECT_EQ(fileItem->text(), "File");
    // The bar's entry was made by the delegate, and the bar has linked it to the menu whose title
    // it shows.
    EXPECT_EQ(fileItem->menu(), file);
    EXPECT_EQ(editItem->x(), 80);  // laid out by the row in model order

    // The menu's entries: two items and an entry for the sub-menu, from the delegate.
    EXPECT_EQ(file->count(), 3);
    auto *recentEntry = zobject_cast<ZVireoMenuItem>(file->itemAt(2));
    ASSERT_TRUE(recentEntry);
    EXPECT_EQ(recentEntry->text(), "Recent");
    EXPECT_EQ(recentEntry->subMenu(), recent);
    EXPECT_EQ(zobject_cast<ZVireoMenuItem>(file->itemAt(0))->menu(), file);

    ZVireoSceneDriver &d = drive(root);
    // The menu opens on the press, before the release.
    d.press(fileItem);
    EXPECT_TRUE(file->isVisible());
    EXPECT_TRUE(fileItem->isHighlighted());
    d.release(fileItem);
    // An opened menu is parented to its bar entry, so its y of 30 is measured from that entry and
    // equals the entry's height.
    EXPECT_EQ(file->parentItem(), fileItem);
    EXPECT_EQ(file->y(), 30);  // below its entry

    // Hovering an entry makes it current; hovering the sub-menu's entry opens it.
    auto *openItem = item<ZVireoMenuItem>(root, "openItem");
    d.hover(openItem);
    EXPECT_EQ(file->currentIndex(), 0);
    EXPECT_TRUE(openItem->isHighlighted());
    d.hover(recentEntry);
    EXPECT_EQ(file->currentIndex(), 2);
    EXPECT_FALSE(openItem->isHighlighted());
    EXPECT_TRUE(recent->isVisible());
    // Moving back to a plain entry closes the sub-menu while File itself stays open.
    d.hover(openItem);
    EXPECT_FALSE(recent->isVisible());

    // Hovering the other bar entry while a menu is open moves the open menu there.
    d.hover(editItem);
    auto *edit = zobject_cast<ZVireoMenu>(obj(root, "edit"));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(file->isVisible());
    EXPECT_TRUE(editItem->isHighlighted());
    EXPECT_FALSE(fileItem->isHighlighted());

    // Clicking an entry triggers it and closes the menus it was opened from.
    d.click(fileItem);
    // Asserted because the rest needs an open menu: hovering the sub-menu's entry has no effect to
    // test in a closed one.
    ASSERT_TRUE(file->isVisible());
    // The sub-menu has to be opened first, or its item could not be clicked.
    d.hover(recentEntry);
    auto *firstItem = item<ZVireoMenuItem>(root, "first");
    int triggered = 0;
    zvConnect(firstItem, ZVireoMenuItem::Triggered, firstItem, [&triggered](ZVariant **) { ++triggered; });
    d.click(firstItem);
    EXPECT_EQ(triggered, 1);
    // Triggering an entry of the inner menu closes the whole chain, not just the menu the entry is
    // in.
    EXPECT_FALSE(recent->isVisible());
    EXPECT_FALSE(file->isVisible());
    // Closing clears the current entry, so the next opening starts without a highlight left over.
    EXPECT_EQ(file->currentIndex(), -1);

    // A checkable entry toggles.
    d.click(fileItem);
    d.click(item<ZVireoMenuItem>(root, "autoSave"));
    EXPECT_TRUE(truth(root, "autoSave.checked"));
}

// The delegate takes its text through textRole, so the same document serves for plain strings and
// for entries with members. Its highlight follows highlightedIndex, not currentIndex, since the
// two differ while the popup is open. The content field is enabled just when the control is
// editable, and then shows editText in place of displayText.
static const char *kCombo = R"(
T.ComboBox {
    id: control
    width: 200; height: 40
    model: ["Apple", "Banana", "Cherry"]
    delegate: T.MenuItem {
        required property var model
        required property int index
        width: 200; implicitHeight: 30
        text: model[control.textRole]
        highlighted: control.highlightedIndex === index
    }
    contentItem: T.TextField {
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
    }
    indicator: Item { implicitWidth: 40; implicitHeight: 24 }
    popup: T.Popup {
        y: control.height
        width: control.width; height: 100
        contentItem: ListView { model: control.delegateModel; implicitHeight: contentHeight }
    }
    property int activations: 0
    onActivated: activations += 1
}
)";

TEST_F(TemplatesExtTest, ComboBoxChoosesFromItsPopup)
{
    ZObject *c = create(kCombo);
    ASSERT_TRUE(c) << joinedWarnings();
    auto *combo = zobject_cast<ZVireoComboBox>(c);
    EXPECT_EQ(combo->count(), 3);
    // With a model that has entries, the first becomes current without any input.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(text(c, "displayText"), "Apple");
    EXPECT_EQ(text(c, "contentItem.text"), "Apple");
    EXPECT_EQ(num(c, "implicitIndicatorHeight"), 24);
    EXPECT_EQ(combo->highlightedIndex(), -1);

    ZVireoSceneDriver &d = drive(c);
    // The press marks the box as pressed and down; the popup is checked after the release.
    d.press(combo);
    EXPECT_TRUE(combo->isPressed());
    EXPECT_TRUE(combo->isDown());
    d.release(combo);
    ZVireoPopup *popup = combo->popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    // The pointer is up again, but the box stays down for as long as its popup is open.
    EXPECT_TRUE(combo->isDown());
    // The highlight starts at the current entry when the popup opens; it is -1 while the popup is
    // closed.
    EXPECT_EQ(combo->highlightedIndex(), 0);
    auto *cherry = zobject_cast<ZVireoItem>(combo->delegateModel()->existing(2));
    ASSERT_TRUE(cherry);
    EXPECT_EQ(text(cherry, "text"), "Cherry");
    // Hovering moves the highlight alone. The choice is made by the click that follows.
    d.hover(cherry);
    EXPECT_EQ(combo->highlightedIndex(), 2);
    EXPECT_TRUE(truth(cherry, "highlighted"));
    d.click(cherry);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(num(c, "activations"), 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(combo->isDown());
    EXPECT_EQ(combo->highlightedIndex(), -1);
    EXPECT_EQ(text(c, "displayText"), "Cherry");

    // Keys: Up and Down move the current entry while closed, Space opens.
    d.focus(combo);
    // The click left entry 2 current, so Up leads to 1. With the popup closed this changes the
    // current entry directly and counts as an activation.
    d.key(ZVireo::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 1);
    d.key(ZVireo::Key_Space);
    EXPECT_TRUE(popup->isVisible());
    // With the popup open Down moves the highlight from 1 to 2 and leaves the current entry alone
    // until it is confirmed.
    d.key(ZVireo::Key_Down);
    EXPECT_EQ(combo->highlightedIndex(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Return takes over the highlighted entry and closes the popup.
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_FALSE(popup->isVisible());
    // Three activations: the click on Cherry, the Up key while closed, and Return. Moving the
    // highlight with Down added none.
    EXPECT_EQ(num(c, "activations"), 3);

    // Entries with members show the member named by textRole.
    ZVariantMap a, b;
    a["name"] = "Oak";
    b["name"] = "Elm";
    // The role is set before the model, so that the new entries are read by their name member from
    // the start.
    zmlSetProperty(c, "textRole", "name");
    zmlSetProperty(c, "model", ZVariantList{ZVariant(a), ZVariant(b)});
    EXPECT_EQ(combo->count(), 2);
    // The earlier index 2 does not exist in the new model of two entries; the first entry is
    // shown.
    EXPECT_EQ(text(c, "displayText"), "Oak");
    EXPECT_EQ(eval(c, "find('Elm')").toInt(), 1);
    // An entry that is not in the model gives -1, not an error.
    EXPECT_EQ(eval(c, "find('Ash')").toInt(), -1);
    // An index outside the model is refused.
    zmlSetProperty(c, "currentIndex", 5);
    // The refused value leaves the index as it was, at 0.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(warned("currentIndex: 5 is outside the model"));
}

// Follows a typed text through its two stages: it changes editText as it is typed, and the current
// entry when Return is pressed.
TEST_F(TemplatesExtTest, EditableComboBoxFindsTheTypedEntry)
{
    ZObject *c = create(kCombo);
    ASSERT_TRUE(c);
    auto *combo = zobject_cast<ZVireoComboBox>(c);
    zmlSetProperty(c, "editable", true);
    EXPECT_EQ(text(c, "editText"), "Apple");
    auto *field = item<ZVireoItem>(c, "contentItem");
    ZVireoSceneDriver &d = drive(c);
    // The click gives the field the focus, which the typed keys need.
    d.click(field);
    // Selects the existing "Apple" so that typing replaces it; otherwise the new text would be
    // added to the old and match no entry.
    eval(c, "contentItem.selectAll()");
    d.type("Banana");
    EXPECT_EQ(text(c, "editText"), "Banana");
    // Typing the full name of an entry does not choose it yet.
    EXPECT_EQ(combo->currentIndex(), 0);
    int accepted = 0;
    zvConnect(combo, ZVireoComboBox::Accepted, combo, [&accepted](ZVariant **) { ++accepted; });
    // Return looks the typed text up in the model, finds Banana at index 1, makes it current and
    // signals accepted once.
    d.key(ZVireo::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(text(c, "displayText"), "Banana");
}
