// The text field and the text area, through the engine with the plugin loaded.
#include "texttest.h"

#include <zvireoflickable.h>

#include <cmath>
#include <string>

namespace {
struct ThemeColours {
    int theme;
    ZRgb foreground, hint, accent, primaryText, filledContainer;
};
constexpr ThemeColours kThemes[] = {
    {0, 0xDD000000, 0x60000000, 0xFFE91E63, 0xDD000000, 0xFFE7E0EC},  // Pink 500
    {1, 0xFFFFFFFF, 0x4CFFFFFF, 0xFFF48FB1, 0xFFFFFFFF, 0xFF49454F},  // Pink 200
};
// OutCubic at a fraction of the way.
double outCubic(double p)
{
    return 1 - std::pow(1 - p, 3);
}
}  // namespace

class Text : public TextTest {};

TEST_F(Text, TextFieldSizesAndPaddings)
{
    ASSERT_TRUE(create(R"(
        TextField { id: plain }
        TextField { id: long; text: "A very long text that is much wider than any field would be"
                    placeholderText: "And a placeholder just as long as the text that it sits under" }
        TextField { id: bare; background: null; text: "abcdefghij"; placeholderText: "abc" }
        TextField { id: clipped; clip: true; placeholderText: "Name" }
    )"));
    const double h = byVariant(56, 44), hp = byVariant(16, 12), vp = byVariant(8, 4);
    for (const char *id : {"plain", "long"}) {
        const std::string f = id;
        EXPECT_EQ(number(f + ".implicitWidth"), 120) << f;
        EXPECT_EQ(number(f + ".implicitHeight"), h) << f;
        EXPECT_EQ(number(f + ".leftPadding"), hp) << f;
        EXPECT_EQ(number(f + ".rightPadding"), hp) << f;
        EXPECT_EQ(number(f + ".topPadding"), vp) << f;
        EXPECT_EQ(number(f + ".bottomPadding"), vp) << f;
        EXPECT_EQ(number(f + ".Verdant.containerStyle"), 1) << f;  // outlined
    }
    // The placeholder spans the field inside its paddings; the text is centred.
    auto *p = placeholderOf(object("plain"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x(), hp);
    EXPECT_DOUBLE_EQ(p->width(), number("plain.width") - 2 * hp);
    EXPECT_EQ(p->elide(), ZVireoTextItem::ElideRight);
    EXPECT_EQ(number("plain.verticalAlignment"), ZVireoTextItem::AlignVCenter);
    EXPECT_EQ(p->font().pixelSize(), input(object("plain"))->font().pixelSize());
    // Without a background the text and the placeholder decide.
    EXPECT_DOUBLE_EQ(number("bare.implicitWidth"),
                     std::max(number("bare.contentWidth"), placeholderOf(object("bare"))->implicitWidth()) + 2 * hp);
    // A clipping field keeps the floating placeholder's upper half inside it.
    const double largest = placeholderOf(object("clipped"))->largestHeight();
    EXPECT_GT(largest, 0);
    EXPECT_DOUBLE_EQ(number("clipped.topInset"), largest / 2);
    EXPECT_DOUBLE_EQ(number("clipped.implicitHeight"), h + largest / 2);
    EXPECT_DOUBLE_EQ(number("clipped.topPadding"), vp + largest / 2);
    EXPECT_DOUBLE_EQ(number("clipped.background.y"), largest / 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, FilledFieldMakesRoomForTheFloatingPlaceholder)
{
    ASSERT_TRUE(create(R"(
        TextField { id: named; placeholderText: "Name"; Verdant.containerStyle: Verdant.Filled }
        TextField { id: unnamed; Verdant.containerStyle: Verdant.Filled }
        Item { Verdant.containerStyle: Verdant.Filled; TextField { id: inner } }
    )"));
    const double vp = byVariant(8, 4);
    const double largest = placeholderOf(object("named"))->largestHeight();
    EXPECT_EQ(number("named.topPadding"), vp);
    EXPECT_TRUE(containerOf(object("named"))->filled());
    EXPECT_TRUE(placeholderOf(object("named"))->filled());
    driver->focusByPointer(object("named"));
    EXPECT_DOUBLE_EQ(number("named.topPadding"), vp + largest);
    // Without a placeholder string nothing floats and the padding stays.
    driver->focusByPointer(object("unnamed"));
    driver->type("x");
    EXPECT_EQ(number("unnamed.topPadding"), vp);
    EXPECT_EQ(containerOf(object("unnamed"))->gapWidth(), 0);
    // The container style is not passed down.
    EXPECT_EQ(number("inner.Verdant.containerStyle"), 1);
    EXPECT_FALSE(containerOf(object("inner"))->filled());
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, TextFieldColoursInBothThemes)
{
    for (const ThemeColours &c : kThemes) {
        ASSERT_TRUE(create(R"(
        TextField { id: field; placeholderText: "Name" }
        TextField { id: off; placeholderText: "Off"; enabled: false }
        TextField { id: filled; Verdant.containerStyle: Verdant.Filled }
    )",
                           "    Verdant.theme: " + std::to_string(c.theme)));
        ZObject *field = object("field");
        auto *container = containerOf(field);
        auto *placeholder = placeholderOf(field);
        ASSERT_TRUE(container && placeholder);
        EXPECT_EQ(color("field.color"), c.foreground) << c.theme;
        EXPECT_EQ(color("field.selectionColor"), c.accent) << c.theme;
        EXPECT_EQ(color("field.selectedTextColor"), 0xFFFFFFFFu) << c.theme;
        EXPECT_EQ(placeholder->color().rgba(), c.hint) << c.theme;
        EXPECT_EQ(container->currentOutlineColor().rgba(), c.hint) << c.theme;
        EXPECT_EQ(container->fillColor().rgba(), c.filledContainer) << c.theme;
        EXPECT_TRUE(containerOf(object("filled"))->filled());
        // Hovered: the outline darkens; focused: accent outline and placeholder.
        driver->hover(field);
        EXPECT_EQ(container->currentOutlineColor().rgba(), c.primaryText) << c.theme;
        driver->focusByPointer(field);
        EXPECT_EQ(container->currentOutlineColor().rgba(), c.accent) << c.theme;
        EXPECT_EQ(placeholder->color().rgba(), c.accent) << c.theme;
        // The cursor takes the accent too, and shows while the field has focus.
        ASSERT_TRUE(cursorOf(field));
        EXPECT_EQ(cursorOf(field)->color().rgba(), c.accent) << c.theme;
        EXPECT_TRUE(cursorOf(field)->isVisible());
        // Disabled: hint colours, and the outline stays hint-coloured under the pointer.
        ZObject *off = object("off");
        driver->hover(off);
        EXPECT_EQ(color("off.color"), c.hint) << c.theme;
        EXPECT_EQ(placeholderOf(off)->color().rgba(), c.hint) << c.theme;
        EXPECT_EQ(containerOf(off)->currentOutlineColor().rgba(), c.hint) << c.theme;
        // Focus held while being disabled keeps the hint colour on the placeholder.
        set("field.enabled", ZVariant(false));
        EXPECT_EQ(color("field.placeholderTextColor"), c.hint) << c.theme;
        EXPECT_TRUE(warnings.empty()) << allWarnings();
    }
}

TEST_F(Text, PlaceholderFloatsOnTheClockAndOpensTheGap)
{
    ASSERT_TRUE(create(R"(
        TextField { id: field; width: 200; placeholderText: "Name" }
        TextField { id: narrow; width: 60; placeholderText: "A placeholder much wider than the field" }
    )"));
    ZObject *field = object("field");
    auto *p = placeholderOf(field);
    auto *container = containerOf(field);
    const double largest = p->largestHeight();
    const double restY = (number("field.background.height") - largest) / 2;
    const double floatY = -largest * 0.75 / 2;  // centred on the top outline
    EXPECT_DOUBLE_EQ(p->y(), restY);
    EXPECT_EQ(p->scale(), 1);
    EXPECT_EQ(container->gapWidth(), 0);
    driver->focusByPointer(field);
    // OutCubic over 150 ms: at the half, seven eighths of the way.
    driver->advance(75);
    EXPECT_NEAR(p->scale(), 1 - 0.25 * outCubic(0.5), 1e-9);
    EXPECT_NEAR(p->y(), restY + (floatY - restY) * outCubic(0.5), 1e-9);
    // The gap follows the shrinking placeholder.
    EXPECT_NEAR(container->gapWidth(), p->implicitWidth() * p->scale(), 1e-9);
    EXPECT_EQ(container->gapX(), byVariant(16, 12));
    driver->advance(75);
    EXPECT_DOUBLE_EQ(p->scale(), 0.75);
    EXPECT_DOUBLE_EQ(p->y(), floatY);
    // Text keeps it up after the focus has gone; emptied, it comes back down.
    driver->type("Ada");
    driver->focusByPointer(object("narrow"));
    driver->advance(200);
    EXPECT_DOUBLE_EQ(p->scale(), 0.75);
    set("field.text", ZVariant(std::string()));
    driver->advance(50);
    EXPECT_NEAR(p->scale(), 0.75 + 0.25 * outCubic(1.0 / 3), 1e-9);
    driver->advance(100);
    EXPECT_DOUBLE_EQ(p->y(), restY);
    EXPECT_EQ(container->gapWidth(), 0);
    // A narrow field elides its placeholder; the gap is no wider than the field less its paddings.
    ZObject *narrow = object("narrow");
    driver->advance(200);
    EXPECT_TRUE(placeholderOf(narrow)->truncated());
    EXPECT_DOUBLE_EQ(containerOf(narrow)->gapWidth(), (60 - 2 * byVariant(16, 12)) * 0.75);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, TypingSelectingAndDeletingInAField)
{
    ASSERT_TRUE(create(R"(
        TextField { id: field; width: 300 }
        TextField { id: short; maximumLength: 3 }
    )"));
    ZObject *field = object("field");
    driver->focusByPointer(field);
    driver->type("héllo");
    EXPECT_EQ(number("field.length"), 5);  // characters, not bytes
    EXPECT_EQ(number("field.text.length"), 5);
    EXPECT_EQ(number("field.cursorPosition"), 5);
    ZVireoSceneDriver &keys = driver->scene();
    keys.key(ZVireo::Key_Left, std::string(), ZVireo::ShiftModifier);
    keys.key(ZVireo::Key_Left, std::string(), ZVireo::ShiftModifier);
    keys.key(ZVireo::Key_Left, std::string(), ZVireo::ShiftModifier);
    keys.key(ZVireo::Key_Left, std::string(), ZVireo::ShiftModifier);
    EXPECT_EQ(value("field.selectedText").toString(), "éllo");
    EXPECT_EQ(number("field.selectionStart"), 1);
    driver->type("a");  // replaces the selection
    EXPECT_EQ(value("field.text").toString(), "ha");
    driver->key(ZVireo::Key_Home);
    driver->key(ZVireo::Key_Delete);
    driver->key(ZVireo::Key_End);
    driver->key(ZVireo::Key_Backspace);
    EXPECT_EQ(number("field.length"), 0);
    // The cursor item stands at the cursor, one character per 0.6 of the pixel size.
    driver->type("ab");
    auto *cursor = cursorOf(field);
    ASSERT_TRUE(cursor);
    const double cw = 0.6 * number("field.font.pixelSize");
    EXPECT_DOUBLE_EQ(cursor->x() - input(field)->textOrigin().x, 2 * cw);
    // A press puts the cursor at the nearest boundary.
    driver->scene().clickAt(driver->mapToWindow(field, {input(field)->textOrigin().x + 1.2 * cw, 20}));
    EXPECT_EQ(number("field.cursorPosition"), 1);
    // A drag selects from the press to the pointer.
    driver->type("xyz");  // "axyzb"
    const double x0 = input(field)->textOrigin().x;
    driver->scene().drag(driver->mapToWindow(field, {x0 + 1 * cw, 20}), driver->mapToWindow(field, {x0 + 4 * cw, 20}));
    EXPECT_EQ(value("field.selectedText").toString(), "xyz");
    // The length limit counts characters.
    driver->focusByPointer(object("short"));
    driver->type("éééé");
    EXPECT_EQ(value("short.text").toString(), "ééé");
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, TextAreaSizesPaddingsAndTheNullBackground)
{
    ASSERT_TRUE(create(R"(
        TextArea { id: area; placeholderText: "Notes" }
        TextArea { id: filled; placeholderText: "Notes"; Verdant.containerStyle: Verdant.Filled }
        TextArea { id: unnamed; Verdant.containerStyle: Verdant.Filled }
        TextArea { id: bare; background: null; placeholderText: "Notes" }
        Item { clip: true; Item { TextArea { id: inClippingItem } } }
    )"));
    const double h = byVariant(56, 44), hp = byVariant(16, 12), vp = byVariant(8, 4);
    const double largest = placeholderOf(object("area"))->largestHeight();
    EXPECT_EQ(number("area.implicitWidth"), 120);
    EXPECT_EQ(number("area.implicitHeight"), h);
    EXPECT_EQ(number("area.leftPadding"), hp);
    EXPECT_EQ(number("area.bottomPadding"), vp);
    EXPECT_DOUBLE_EQ(number("area.topPadding"), (h - largest) / 2);
    EXPECT_DOUBLE_EQ(number("filled.topPadding"), (h - largest) / 2);
    driver->focusByPointer(object("filled"));
    EXPECT_DOUBLE_EQ(number("filled.topPadding"), vp + largest);
    driver->focusByPointer(object("unnamed"));
    EXPECT_DOUBLE_EQ(number("unnamed.topPadding"), (h - largest) / 2);
    // Without a background the first line stays inside the area, and no placeholder shows.
    EXPECT_EQ(number("bare.topPadding"), 0);
    EXPECT_GE(input(object("bare"))->textOrigin().y, 0);
    EXPECT_EQ(placeholderOf(object("bare"))->parentItem(), nullptr);
    // A clipping grandparent that is not a flickable gives no inset.
    EXPECT_EQ(number("inClippingItem.topInset"), 0);
    // Grows with its lines, from the padding of its first line.
    ZObject *area = object("area");
    driver->focusByPointer(area);
    driver->type("one");
    for (int i = 0; i < 4; ++i) {
        driver->key(ZVireo::Key_Return);
        driver->type("line");
    }
    const double lh = 1.2 * number("area.font.pixelSize");
    EXPECT_EQ(input(area)->lineCount(), 5);
    EXPECT_DOUBLE_EQ(number("area.contentHeight"), 5 * lh);
    EXPECT_DOUBLE_EQ(number("area.implicitHeight"),
                     std::max(h, 5 * lh + number("area.topPadding") + number("area.bottomPadding")));
    // And with its widest line, and with a placeholder wider than the background.
    EXPECT_EQ(number("area.implicitWidth"), 120);
    driver->type(" that is now a good deal wider than the background");
    EXPECT_DOUBLE_EQ(number("area.implicitWidth"), number("area.contentWidth") + 2 * hp);
    set("filled.placeholderText", ZVariant(std::string("A placeholder wider than the background")));
    EXPECT_DOUBLE_EQ(number("filled.implicitWidth"), placeholderOf(object("filled"))->implicitWidth() + 2 * hp);
    EXPECT_GT(number("filled.implicitWidth"), 120);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, EditingAcrossTheLinesOfAnArea)
{
    ASSERT_TRUE(create(R"(
        TextArea { id: area; width: 300 }
    )"));
    ZObject *area = object("area");
    driver->focusByPointer(area);
    driver->type("first");
    driver->key(ZVireo::Key_Return);
    driver->type("2nd");
    driver->key(ZVireo::Key_Return);
    driver->type("the third");
    auto *cursor = cursorOf(area);
    ASSERT_TRUE(cursor);
    const double lh = 1.2 * number("area.font.pixelSize"), cw = 0.6 * number("area.font.pixelSize");
    const ZVireoPoint origin = input(area)->textOrigin();
    EXPECT_DOUBLE_EQ(cursor->y(), origin.y + 2 * lh);
    EXPECT_DOUBLE_EQ(cursor->x(), origin.x + 9 * cw);
    // Up keeps the column where the line is long enough, else goes to its end.
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("area.cursorPosition"), 6 + 3);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("area.cursorPosition"), 3);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(number("area.cursorPosition"), 0);
    driver->key(ZVireo::Key_End);
    EXPECT_EQ(number("area.cursorPosition"), 5);  // the end of the line
    // Deleting the line break joins two lines.
    driver->key(ZVireo::Key_Delete);
    EXPECT_EQ(value("area.text").toString(), "first2nd\nthe third");
    EXPECT_EQ(input(area)->lineCount(), 2);
    EXPECT_DOUBLE_EQ(number("area.contentWidth"), 9 * cw);
    // Shift+Down selects to the same column of the next line.
    driver->key(ZVireo::Key_Home);
    driver->scene().key(ZVireo::Key_Down, std::string(), ZVireo::ShiftModifier);
    EXPECT_EQ(value("area.selectedText").toString(), "first2nd\n");
    driver->key(ZVireo::Key_Backspace);
    EXPECT_EQ(value("area.text").toString(), "the third");
    // A press on the second line of a two-line text.
    set("area.text", ZVariant(std::string("ab\nxyz")));
    driver->scene().clickAt(driver->mapToWindow(area, {origin.x + 2.2 * cw, origin.y + 1.5 * lh}));
    EXPECT_EQ(number("area.cursorPosition"), 3 + 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Text, TextAreaTakesTextPastTheSingleLineLimit)
{
    ASSERT_TRUE(create(R"(
        TextArea { id: area }
        TextField { id: field }
    )"));
    const std::string full(32767, 'x');
    set("area.text", ZVariant(full));
    set("field.text", ZVariant(full));
    driver->focusByPointer(object("area"));
    driver->key(ZVireo::Key_End, std::string());
    driver->type("yz");
    EXPECT_EQ(number("area.length"), 32769);
    driver->focusByPointer(object("field"));
    driver->type("y");
    EXPECT_EQ(number("field.length"), 32767);
}

TEST_F(Text, TextAreaInAClippingFlickableKeepsItsDecorationsInPlace)
{
    ASSERT_TRUE(create(R"(
        Flickable {
            id: flick
            width: 200; height: 100
            clip: true
            contentHeight: area.height
            TextArea { id: area; width: 200; placeholderText: "Notes" }
        }
        Flickable {
            id: open
            width: 200; height: 100
            TextArea { id: unclipped; width: 200 }
        }
    )"));
    ZObject *area = object("area");
    auto *p = placeholderOf(area);
    const double largest = p->largestHeight(), h = byVariant(56, 44);
    // The inset only inside a clipping flickable.
    EXPECT_DOUBLE_EQ(number("area.topInset"), largest / 2);
    EXPECT_DOUBLE_EQ(number("area.topPadding"), (h - largest) / 2 + largest / 2);
    EXPECT_EQ(number("unclipped.topInset"), 0);
    // Container and placeholder live in the flickable, beside its content.
    ZObject *flick = object("flick");
    EXPECT_EQ(object("area.background.parent"), flick);
    EXPECT_EQ(p->parentItem(), flick);
    // Typing many lines grows the area and scrolls nothing of the decorations.
    driver->focusByPointer(area);
    for (int i = 0; i < 12; ++i) {
        driver->type("line " + std::to_string(i));
        driver->key(ZVireo::Key_Return);
    }
    driver->advance(200);
    EXPECT_GT(number("area.height"), 100);
    EXPECT_DOUBLE_EQ(number("flick.contentHeight"), number("area.height"));
    const double backgroundY = number("area.background.y"), placeholderY = p->y();
    EXPECT_DOUBLE_EQ(backgroundY, largest / 2);
    EXPECT_DOUBLE_EQ(placeholderY, backgroundY - largest * 0.75 / 2);  // floating on the outline
    zobject_cast<ZVireoFlickable>(flick)->setContentY(80);
    EXPECT_DOUBLE_EQ(number("area.background.y"), backgroundY);
    EXPECT_DOUBLE_EQ(p->y(), placeholderY);
    EXPECT_DOUBLE_EQ(input(area)->mapToItem(zobject_cast<ZVireoItem>(flick), {0, 0}).y, -80);
    // Turning the clip off takes the inset away.
    set("flick.clip", ZVariant(false));
    EXPECT_EQ(number("area.topInset"), 0);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
    // Taking the background away at run time takes the placeholder with it.
    set("area.background", ZVariant::null());
    EXPECT_EQ(p->parentItem(), nullptr);
    EXPECT_GE(number("area.topPadding"), 0);
}

TEST_F(Text, TextAreaColoursInBothThemes)
{
    for (const ThemeColours &c : kThemes) {
        ASSERT_TRUE(create(R"(
        TextArea { id: area; placeholderText: "Notes" }
        TextArea { id: off; enabled: false; placeholderText: "Notes" }
        TextArea { id: filled; Verdant.containerStyle: Verdant.Filled }
    )",
                           "    Verdant.theme: " + std::to_string(c.theme)));
        ZObject *area = object("area");
        EXPECT_EQ(color("area.color"), c.foreground) << c.theme;
        EXPECT_EQ(color("area.selectionColor"), c.accent) << c.theme;
        EXPECT_EQ(placeholderOf(area)->color().rgba(), c.hint) << c.theme;
        EXPECT_EQ(containerOf(object("filled"))->fillColor().rgba(), c.filledContainer) << c.theme;
        EXPECT_TRUE(containerOf(object("filled"))->filled());
        driver->hover(area);
        EXPECT_EQ(containerOf(area)->currentOutlineColor().rgba(), c.primaryText) << c.theme;
        driver->focusByPointer(area);
        EXPECT_EQ(containerOf(area)->currentOutlineColor().rgba(), c.accent) << c.theme;
        EXPECT_EQ(placeholderOf(area)->color().rgba(), c.accent) << c.theme;
        EXPECT_EQ(color("off.color"), c.hint) << c.theme;
        EXPECT_EQ(placeholderOf(object("off"))->color().rgba(), c.hint) << c.theme;
        EXPECT_TRUE(warnings.empty()) << allWarnings();
    }
}
