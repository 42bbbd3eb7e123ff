// The combo box, through the engine with the plugin loaded: sizes, its pop-up list,
// colours in both themes, driven by pointer and keys, and lists far longer than
// what is shown.
#include "controltest.h"

#include <zvireocombobox.h>
#include <zvireoflickable.h>
#include <zvireopopup.h>

#include <algorithm>
#include <set>

namespace {
constexpr ZRgb kText = 0xDD000000;       // primaryTextColor, light
constexpr ZRgb kDarkText = 0xFFFFFFFF;   // primaryTextColor, dark
constexpr ZRgb kWhite = 0xFFFFFFFF;
constexpr ZRgb kAccent = 0xFFE91E63;     // Pink 500, the default accent, light
constexpr ZRgb kDarkAccent = 0xFFF48FB1;  // Pink 200, dark
}  // namespace

class Combo : public ControlTest {
protected:
    ZObject *window(const std::string &body, const std::string &settings = std::string())
    {
        return create(body, settings, "ApplicationWindow");
    }
    ZVireoComboBox *combo(const std::string &id) { return zobject_cast<ZVireoComboBox>(object(id)); }
    ZVireoListView *list(const std::string &id)
    {
        return zobject_cast<ZVireoListView>(object(id + ".popup.contentItem"));
    }
    // Opens by a click, and lets the enter transition finish.
    void open(const std::string &id)
    {
        driver->click(object(id));
        driver->advance(300);
    }
    // A menu item's height; in the Dense variant its hidden check indicator (18)
    // with the paddings of 8 makes it 34.
    double entryHeight() const { return byVariant(48, 34); }
};

TEST_F(Combo, ImplicitSizesPaddingsAndIndicator)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: plain; model: ["One", "Two"] }
        ComboBox { id: mirrored; model: ["One"]; LayoutMirroring.enabled: true }
        ComboBox { id: hidden; model: ["One"]; indicator.visible: false }
        ComboBox { id: none; model: ["One"]; indicator: null }
    )"));
    // The container's 120 x textFieldHeight plus the insets of 6.
    EXPECT_EQ(number("plain.implicitWidth"), 120);
    EXPECT_EQ(number("plain.implicitHeight"), byVariant(68, 56));
    EXPECT_EQ(number("plain.background.y"), 6);
    EXPECT_EQ(number("plain.background.height"), number("plain.height") - 12);
    // The 40 x 24 arrow at the trailing edge, and room for it on that side.
    EXPECT_EQ(number("plain.indicator.width"), 40);
    EXPECT_EQ(number("plain.implicitIndicatorHeight"), 24);
    const double padding = number("plain.padding"), spacing = number("plain.spacing");
    EXPECT_EQ(number("plain.indicator.x"), number("plain.width") - 40 - padding);
    EXPECT_EQ(number("plain.rightPadding"), padding + 40 + spacing);
    EXPECT_EQ(number("plain.leftPadding"), padding);
    EXPECT_EQ(number("mirrored.indicator.x"), padding);
    EXPECT_EQ(number("mirrored.leftPadding"), padding + 40 + spacing);
    EXPECT_EQ(number("mirrored.rightPadding"), padding);
    for (const char *id : {"hidden", "none"}) {
        EXPECT_EQ(number(std::string(id) + ".leftPadding"), padding) << id;
        EXPECT_EQ(number(std::string(id) + ".rightPadding"), padding) << id;
    }
    // The editor inside: the text field's own paddings from the style.
    EXPECT_EQ(number("plain.contentItem.leftPadding"), byVariant(16, 12));
    EXPECT_EQ(number("plain.contentItem.topPadding"), byVariant(8, 4));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Combo, PopupPlaceAndHeightCap)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: three; model: ["One", "Two", "Three"] }
        ComboBox { id: editable; editable: true; model: ["One", "Two", "Three"] }
        ComboBox { id: fifty; model: 50 }
    )"));
    EXPECT_EQ(number("three.popup.y"), 0);
    EXPECT_EQ(number("three.popup.width"), number("three.width"));
    EXPECT_EQ(number("three.popup.height"), 3 * entryHeight() + 16);
    // Editable: the pop-up starts one pixel below the container's bottom edge.
    const double containerBottom = number("editable.background.y") + number("editable.background.height");
    EXPECT_EQ(number("editable.popup.y"), containerBottom + 1);
    EXPECT_EQ(number("editable.popup.y"), number("editable.height") - 5);
    // Grows from 0.9 and fades in from 0, the fade ending first; shrinks and fades out.
    driver->click(object("three"));
    driver->advance(75);
    EXPECT_GT(number("three.popup.scale"), 0.9);
    EXPECT_LT(number("three.popup.scale"), 1);
    EXPECT_GT(number("three.popup.opacity"), 0);
    EXPECT_LT(number("three.popup.opacity"), 1);
    driver->advance(80);
    EXPECT_DOUBLE_EQ(number("three.popup.opacity"), 1);
    EXPECT_LT(number("three.popup.scale"), 1);
    driver->advance(70);
    EXPECT_DOUBLE_EQ(number("three.popup.scale"), 1);
    EXPECT_EQ(number("three.popup.transformOrigin"), number("Item.Top"));
    driver->key(ZVireo::Key_Escape);
    driver->advance(150);
    EXPECT_DOUBLE_EQ(number("three.popup.opacity"), 0);
    EXPECT_GT(number("three.popup.scale"), 0.9);
    driver->advance(80);
    EXPECT_FALSE(flag("three.popup.visible"));
    // Fifty entries: the window's height less the margins, and the list scrolls.
    EXPECT_EQ(number("fifty.popup.height"), 600 - 24);
    open("fifty");
    EXPECT_TRUE(flag("fifty.popup.visible"));
    EXPECT_EQ(number("fifty.popup.contentItem.contentHeight"), 50 * entryHeight());
    EXPECT_LT(number("fifty.popup.contentItem.height"), number("fifty.popup.contentItem.contentHeight"));
    EXPECT_LT(number("fifty.popup.contentItem.T.ScrollIndicator.vertical.size"), 1);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// The text colours: not flat, the theme's text colour even under another
// foreground, and selected text in it too; flat, the inherited foreground and white
// selected text. The current entry of the open list in the accent colour.
TEST_F(Combo, ColoursInBothThemes)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: outlined; model: ["One", "Two", "Three"]; currentIndex: 1 }
        ComboBox { id: flat; flat: true; model: ["One", "Two"] }
        Pane {
            Verdant.foreground: "#ff3366aa"
            ComboBox { id: inside; model: ["One"] }
            ComboBox { id: insideFlat; flat: true; model: ["One"] }
        }
        ComboBox { id: disabled; enabled: false; model: ["One"] }
    )"));
    struct Theme {
        int theme;
        ZRgb text, accent, hint;
    };
    for (const Theme &t : {Theme{0, kText, kAccent, 0x60000000}, Theme{1, kDarkText, kDarkAccent, 0x4CFFFFFF}}) {
        set("root.Verdant.theme", ZVariant(t.theme));
        SCOPED_TRACE(t.theme);
        EXPECT_EQ(color("outlined.contentItem.color"), t.text);
        EXPECT_EQ(color("outlined.contentItem.selectedTextColor"), t.text);
        EXPECT_EQ(color("outlined.contentItem.selectionColor"), t.accent);
        EXPECT_EQ(color("outlined.indicator.color"), t.text);
        EXPECT_EQ(color("flat.contentItem.color"), t.text);
        EXPECT_EQ(color("flat.contentItem.selectedTextColor"), kWhite);
        EXPECT_EQ(color("flat.Verdant.background"), 0x00000000u);
        EXPECT_EQ(color("inside.contentItem.color"), t.text);
        EXPECT_EQ(color("insideFlat.contentItem.color"), 0xFF3366AAu);
        EXPECT_EQ(color("disabled.contentItem.color"), t.hint);
        EXPECT_EQ(color("disabled.indicator.color"), t.hint);
        EXPECT_FALSE(flag("disabled.popup.background.layer.enabled"));
        EXPECT_TRUE(flag("outlined.popup.background.layer.enabled"));
        EXPECT_EQ(number("outlined.popup.Verdant.theme"), t.theme);
        driver->focusByPointer(object("outlined"));
        driver->key(ZVireo::Key_Space);  // opened by key: the pointer highlights nothing
        driver->advance(300);
        EXPECT_EQ(color("outlined.popup.contentItem.itemAtIndex(1).contentItem.color"), t.accent);
        EXPECT_EQ(color("outlined.popup.contentItem.itemAtIndex(0).contentItem.color"), t.text);
        EXPECT_TRUE(flag("outlined.popup.contentItem.itemAtIndex(1).highlighted"));
        EXPECT_FALSE(flag("outlined.popup.contentItem.itemAtIndex(0).highlighted"));
        driver->key(ZVireo::Key_Escape);
        driver->advance(300);
        EXPECT_FALSE(flag("outlined.popup.visible"));
    }
    // The combo box's accent and primary reach its pop-up at once, as colours.
    set("outlined.Verdant.accent", ZVariant(8));   // Teal, Shade200 in the dark theme
    set("outlined.Verdant.primary", ZVariant(5));  // Blue
    EXPECT_EQ(color("outlined.popup.Verdant.accentColor"), 0xFF80CBC4u);
    EXPECT_EQ(color("outlined.popup.Verdant.primary"), color("outlined.Verdant.primary"));
    EXPECT_EQ(color("outlined.popup.contentItem.itemAtIndex(1).contentItem.color"), 0xFF80CBC4u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A flat combo box's transparent surface is not the open list's: the list is drawn
// on the surroundings' dialog colour.
TEST_F(Combo, FlatComboBoxListIsOpaque)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: flat; flat: true; model: ["One", "Two"] }
        ComboBox { id: outlined; model: ["One", "Two"] }
        Pane { Verdant.background: "#ff203040"; ComboBox { id: onPane; flat: true; model: ["One"] } }
    )"));
    for (int theme : {0, 1}) {
        set("root.Verdant.theme", ZVariant(theme));
        const ZRgb dialog = theme ? 0xFF424242 : 0xFFFFFFFF;
        open("flat");
        EXPECT_EQ(color("flat.popup.background.color"), dialog) << theme;
        EXPECT_EQ(color("outlined.popup.background.color"), dialog) << theme;
        EXPECT_EQ(color("onPane.popup.background.color"), 0xFF203040u) << theme;
        driver->key(ZVireo::Key_Escape);
        driver->advance(300);
    }
    // Toggling flat changes nothing about the list's surface.
    set("flat.flat", ZVariant(false));
    EXPECT_EQ(color("flat.popup.background.color"), 0xFF424242u);
    EXPECT_EQ(color("flat.Verdant.background"), color("root.Verdant.background"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Under a foreground equal to the theme's text colour, the combo box's own write of
// that colour changes only the explicit mark: the selected text must still follow.
TEST_F(Combo, SelectedTextFollowsFlatUnderAnEqualForeground)
{
    ASSERT_TRUE(window(R"(
        Pane {
            Verdant.foreground: "#dd000000"
            ComboBox { id: box; model: ["One"] }
            ComboBox { id: early; flat: false; model: ["One"]; Verdant.foreground: flat ? undefined : Verdant.primaryTextColor }
        }
    )"));
    EXPECT_EQ(color("box.contentItem.selectedTextColor"), kText);
    EXPECT_EQ(color("early.contentItem.selectedTextColor"), kText);
    set("box.flat", ZVariant(true));
    EXPECT_EQ(color("box.contentItem.selectedTextColor"), kWhite);
    set("box.flat", ZVariant(false));
    EXPECT_EQ(color("box.contentItem.selectedTextColor"), kText);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Combo, FontReachesTheText)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: box; model: ["One"]; font.pixelSize: 21 }
    )"));
    EXPECT_EQ(number("box.contentItem.font.pixelSize"), 21);
    set("box.font.pixelSize", ZVariant(9));
    EXPECT_EQ(number("box.contentItem.font.pixelSize"), 9);
}

TEST_F(Combo, ClickKeysAndTheListFollow)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: box; model: ["Apple", "Banana", "Cherry", "Damson"]; property int activations: 0; onActivated: activations += 1 }
    )"));
    ZVireoComboBox *box = combo("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(value("box.contentItem.text").toString(), "Apple");
    EXPECT_FALSE(flag("box.contentItem.enabled"));  // not editable: no input of its own
    // Closed: Down and Up change the current entry.
    driver->focusByPointer(box);
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Down);
    EXPECT_EQ(box->currentIndex(), 2);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(number("box.activations"), 3);
    EXPECT_EQ(value("box.displayText").toString(), "Banana");
    // Opened by a click over the field: the entry under the pointer is highlighted.
    open("box");
    EXPECT_TRUE(flag("box.popup.visible"));
    EXPECT_TRUE(flag("box.down"));
    EXPECT_NEAR(number("box.popup.opacity"), 1, 1e-9);
    EXPECT_EQ(box->highlightedIndex(), 0);
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    driver->leave();
    // Opened by Space: the current entry highlighted; Down moves only the highlight.
    driver->key(ZVireo::Key_Space);
    driver->advance(300);
    EXPECT_EQ(box->highlightedIndex(), 1);
    driver->key(ZVireo::Key_Down);
    EXPECT_EQ(box->highlightedIndex(), 2);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_TRUE(flag("box.popup.contentItem.itemAtIndex(2).highlighted"));
    // Return takes it and closes.
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(value("box.contentItem.text").toString(), "Cherry");
    driver->advance(300);
    EXPECT_FALSE(flag("box.popup.visible"));
    EXPECT_EQ(box->highlightedIndex(), -1);
    // Escape closes without a change; a click on an entry takes it.
    open("box");
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    EXPECT_EQ(box->currentIndex(), 2);
    open("box");
    driver->click(object("box.popup.contentItem.itemAtIndex(0)"));
    driver->advance(300);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(flag("box.popup.visible"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Combo, EditableAcceptsTypedTextAndValidates)
{
    ASSERT_TRUE(window(R"(
        ComboBox {
            id: box
            editable: true
            model: ["10", "20", "30"]
            property int accepts: 0
            onAccepted: accepts += 1
        }
        ComboBox { id: numbers; editable: true; model: ["1", "2"]; validator: IntValidator { bottom: 0; top: 99 } }
    )"));
    ZVireoComboBox *box = combo("box");
    EXPECT_TRUE(flag("box.contentItem.enabled"));
    EXPECT_TRUE(flag("box.contentItem.autoScroll"));
    EXPECT_EQ(value("box.contentItem.text").toString(), "10");
    driver->click(object("box.contentItem"));
    value("box.contentItem.selectAll()");
    driver->type("30");
    EXPECT_EQ(value("box.editText").toString(), "30");
    EXPECT_EQ(box->currentIndex(), 0);
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(number("box.accepts"), 1);
    EXPECT_EQ(number("box.find('20')"), 1);
    EXPECT_EQ(number("box.find('25')"), -1);
    // Text of no entry: accepted as it is, the current entry stays.
    value("box.contentItem.selectAll()");
    driver->type("25");
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(value("box.editText").toString(), "25");
    EXPECT_EQ(number("box.accepts"), 2);
    // The validator refuses letters and a third digit.
    driver->click(object("numbers.contentItem"));
    value("numbers.contentItem.selectAll()");
    driver->type("4x57");
    EXPECT_EQ(value("numbers.editText").toString(), "45");
    EXPECT_TRUE(flag("numbers.acceptableInput"));
    // Read-only while the combo box is down.
    set("numbers.down", ZVariant(true));
    EXPECT_TRUE(flag("numbers.contentItem.readOnly"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Combo, ModelsOfEveryKind)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: counted; model: 3 }
        ComboBox { id: texts; model: ["Oak", "Elm"] }
        ComboBox { id: objects; textRole: "name"; valueRole: "code" }
    )"));
    ZVariantList entries;
    for (auto [name, code] : {std::pair{"Red", 1}, std::pair{"Green", 2}})
        entries.push_back(ZVariantMap{{"name", ZVariant(name)}, {"code", ZVariant(code)}});
    set("objects.model", entries);
    EXPECT_EQ(value("counted.displayText").toString(), "0");
    EXPECT_EQ(number("counted.count"), 3);
    EXPECT_EQ(value("texts.displayText").toString(), "Oak");
    EXPECT_EQ(value("objects.displayText").toString(), "Red");
    EXPECT_EQ(number("objects.currentValue"), 1);
    set("objects.currentIndex", ZVariant(1));
    EXPECT_EQ(number("objects.currentValue"), 2);
    open("objects");
    EXPECT_EQ(value("objects.popup.contentItem.itemAtIndex(0).text").toString(), "Red");
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// Ten thousand entries: the open list has items for what it shows and a small cache,
// reuses them as it scrolls, and a change of the model touches only the rows shown.
TEST_F(Combo, LongListMakesOnlyWhatItShows)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: box; model: 10000 }
    )"));
    ZVireoComboBox *box = combo("box");
    ZVireoListView *view = list("box");
    ASSERT_TRUE(box && view);
    const int made = box->delegateModel()->instanceCount();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 40);
    EXPECT_EQ(view->count(), 10000);
    EXPECT_EQ(number("box.popup.height"), 600 - 24);
    set("box.currentIndex", ZVariant(5000));
    driver->focusByPointer(box);
    driver->key(ZVireo::Key_Space);
    driver->advance(300);
    // The current entry is shown, in the accent colour, in the middle of the list.
    ZVireoItem *current = view->itemAtIndex(5000);
    ASSERT_TRUE(current);
    EXPECT_EQ(value("box.popup.contentItem.itemAtIndex(5000).text").toString(), "5000");
    EXPECT_EQ(color("box.popup.contentItem.itemAtIndex(5000).contentItem.color"), kAccent);
    const double middle = view->contentY() + view->height() / 2;
    EXPECT_LE(current->y(), middle);
    EXPECT_GE(current->y() + current->height(), middle);
    EXPECT_LT(box->delegateModel()->instanceCount(), 40);
    // Down to the bottom edge and beyond: the list follows; the items of entries
    // that scroll away serve the new ones, so few items are ever made.
    std::set<ZVireoItem *> seen;
    auto look = [&] {
        for (int i = view->firstShown(); i < view->firstShown() + view->shownCount(); ++i)
            seen.insert(view->itemAtIndex(i));
    };
    look();
    const std::size_t atStart = seen.size();
    for (int i = 0; i < 30; ++i) {
        driver->key(ZVireo::Key_Down);
        look();
    }
    EXPECT_EQ(box->highlightedIndex(), 5030);
    ZVireoItem *highlighted = view->itemAtIndex(5030);
    ASSERT_TRUE(highlighted);
    EXPECT_LE(highlighted->y() + highlighted->height(), view->contentY() + view->height() + 1e-9);
    EXPECT_TRUE(flag("box.popup.contentItem.itemAtIndex(5030).highlighted"));
    EXPECT_GT(view->firstShown(), 5000);
    EXPECT_LE(seen.size(), atStart + ZVireoDelegateInstances::kPoolSize);
    EXPECT_LT(box->delegateModel()->instanceCount(), 40);
    // A model that differs only past the shown rows keeps every shown item.
    std::vector<ZVireoItem *> before;
    for (int i = view->firstShown(); i < view->firstShown() + view->shownCount(); ++i)
        before.push_back(view->itemAtIndex(i));
    set("box.model", ZVariant(10001));
    for (int i = 0; i < view->shownCount(); ++i)
        EXPECT_EQ(view->itemAtIndex(view->firstShown() + i), before[static_cast<std::size_t>(i)]);
    EXPECT_EQ(view->count(), 10001);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Combo, BadInputWarnsAndChangesNothing)
{
    ASSERT_TRUE(window(R"(
        ComboBox { id: box; model: ["One", "Two"]; currentIndex: 1 }
        ComboBox { id: named; textRole: "name" }
    )"));
    set("box.currentIndex", ZVariant(7));
    EXPECT_EQ(number("box.currentIndex"), 1);
    EXPECT_EQ(value("box.displayText").toString(), "Two");
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("currentIndex: 7 is outside the model (2 entries)"), std::string::npos) << warnings[0];
    warnings.clear();
    set("box.currentIndex", ZVariant(-3));
    EXPECT_EQ(number("box.currentIndex"), 1);
    EXPECT_EQ(warnings.size(), 1u) << allWarnings();
    warnings.clear();
    // An entry without the text role: no text for it, and a warning naming the role.
    ZVariantList entries;
    entries.push_back(ZVariantMap{{"name", ZVariant("Oak")}});
    entries.push_back(ZVariantMap{{"title", ZVariant("Elm")}});
    set("named.model", entries);
    set("named.currentIndex", ZVariant(1));
    EXPECT_EQ(value("named.displayText").toString(), "");
    EXPECT_EQ(number("named.count"), 2);
    EXPECT_EQ(number("named.currentIndex"), 1);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(allWarnings().find("entry 1 has no \"name\""), std::string::npos) << allWarnings();
}
