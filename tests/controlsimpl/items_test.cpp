// The items' own implicit sizes, the members the documents set, IconLabel's size and
// layout, the Color singleton, ColorImage and the elevation effects.
#include "implfixture.h"

#include <zcolor.h>
#include <zvireoicon.h>
#include <zvireoiconlabel.h>

#include <cmath>
#include <fstream>

TEST_F(ImplTest, OwnImplicitSizes)
{
    struct Case {
        const char *type;
        double width, height;
    };
    // A zero means the type proposes no extent in that direction: ProgressBarImpl brings a height
    // of 4 but no width, CursorDelegate a width of 2 but no height.
    const Case cases[] = {
        {"Ripple", 0, 0},           {"SliderHandle", 20, 20},        {"CheckIndicator", 18, 18},
        {"RadioIndicator", 20, 20}, {"SwitchIndicator", 52, 32},     {"BusyIndicatorImpl", 48, 48},
        {"ProgressBarImpl", 0, 4},  {"VerdantTextContainer", 0, 0},  {"IconLabel", 0, 0},
        {"TumblerView", 0, 0},      {"ColorImage", 0, 0},            {"CursorDelegate", 2, 0},
    };
    for (const Case &c : cases) {
        ZObject *o = create(std::string(c.type) + " {}");
        // create() gives null on failure, and the reads below need an object as their scope. A
        // failed ASSERT ends the whole test, so the remaining types are then not tried.
        ASSERT_TRUE(o) << c.type;
        EXPECT_EQ(num(o, "implicitWidth"), c.width) << c.type;
        EXPECT_EQ(num(o, "implicitHeight"), c.height) << c.type;
        // Without a size of their own set, items take their implicit size.
        EXPECT_EQ(num(o, "width"), c.width) << c.type;
    }
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Every member the control documents set, in the forms they set them, is accepted.
TEST_F(ImplTest, MembersTheDocumentsSet)
{
    ZObject *root = create(R"(
Rectangle {
    id: control
    property bool pressed: true
    width: 100; height: 40; radius: 8
    Ripple {
        id: ripple
        x: 2; y: 3; width: parent.width; height: parent.height; z: -1
        clip: true; clipRadius: parent.radius
        pressed: control.pressed; active: enabled && control.pressed
        anchor: control; color: "#10000000"
    }
    layer.enabled: true
    layer.effect: RoundedElevationEffect { elevation: 2; roundedScale: control.radius + 0.5 }
    PaddedRectangle { id: padded; width: 10; height: 4; radius: 2; topPadding: -2; rightPadding: -1.5; clip: true; color: "red" }
    SliderHandle { id: handle; x: 1; y: 2; value: 0.25; handleHasFocus: true; handlePressed: true; handleHovered: true
                   transform: [ Rotation { angle: 30 } ] }
    BusyIndicatorImpl { id: busy; running: true; color: "blue"; opacity: 0.5; implicitWidth: 48; implicitHeight: 48 }
    ProgressBarImpl { id: bar; progress: 0.5; indeterminate: false; color: "green"; scale: -1; implicitHeight: 4 }
    IconLabel {
        id: label
        readonly property real arrowPadding: 4
        readonly property real indicatorPadding: 6
        icon.name: "open"; icon.width: 24; icon.height: 24; icon.color: "red"
        text: "Open"; font.pixelSize: 10; color: "black"; display: IconLabel.TextBesideIcon
        spacing: 6; mirrored: false; alignment: Zu.AlignLeft; leftPadding: 2; rightPadding: 3
    }
    ColorImage { id: image; x: 1; y: 1; visible: true; mirror: true; rotation: 90; color: "red"; defaultColor: "#353637" }
    CheckIndicator { id: check; x: 1; y: 1; visible: true; control: control; checkState: Zu.Checked }
    RadioIndicator { control: control }
    SwitchIndicator { control: control }
    VerdantTextContainer {
        id: container
        implicitWidth: 120; implicitHeight: 56; filled: false
        fillColor: "#e7e0ec"; outlineColor: "gray"; focusedOutlineColor: "blue"
        controlHasActiveFocus: false; controlHasText: true; placeholderHasText: true
        placeholderTextWidth: 30; placeholderTextHAlign: Text.AlignLeft; horizontalPadding: 16
    }
    FloatingPlaceholderText {
        id: placeholder
        x: 16; width: 80; text: "Name"; font.pixelSize: 10; color: "gray"; elide: Text.ElideRight
        renderType: Text.NativeRendering
        filled: false; verticalPadding: 8; controlHasActiveFocus: false; controlHasText: false
        controlImplicitBackgroundHeight: 56; controlHeight: 56
    }
    TumblerView {
        property real delegateHeight: 40
        implicitWidth: 60; implicitHeight: 200
        model: 3
        delegate: Text { required property var modelData; required property int index; text: modelData }
        path: Path { startX: 30; startY: -20; PathLine { x: 30; y: 220 } }
    }
}
)");
    ASSERT_TRUE(root);
    // Many of the members set above are not read back below; for those, a document that is created
    // without errors and without warnings is the whole evidence that they were accepted.
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
    // `active` is bound to `enabled && control.pressed`, and the root declares `pressed` as true,
    // so this holds without any input being sent.
    EXPECT_TRUE(flag(root, "ripple.pressed && ripple.active && ripple.clip"));
    EXPECT_EQ(num(root, "ripple.clipRadius"), 8);
    // Compares object identity: the id `control` names the root, so the anchor must be the very
    // object that create() returned.
    EXPECT_EQ(obj(root, "ripple.anchor"), root);
    EXPECT_EQ(num(root, "padded.rightPadding"), -1.5);
    EXPECT_EQ(num(root, "label.arrowPadding + label.indicatorPadding"), 10);
    EXPECT_EQ(str(root, "label.icon.name"), "open");
    EXPECT_EQ(num(root, "check.checkState"), 2);
    // The effect item exists because the layer is enabled, and its scale is bound to the root's
    // radius: 8 + 0.5.
    EXPECT_EQ(num(root, "layer.effectItem.roundedScale"), 8.5);
}

// IconLabel: the implicit size from what it shows (font pixel size 10: characters 6
// wide, lines 12 high; icon 24 x 24, spacing 6).
TEST_F(ImplTest, IconLabelImplicitSize)
{
    struct Case {
        const char *display;
        const char *iconName;
        const char *text;
        double left, right;
        double width, height;
    };
    // "Hello" is five characters, so 30 wide and 12 high. Beside the icon the widths add up and
    // the larger height wins: 24 + 6 + 30 = 60 by 24. Under the icon the roles swap: the larger
    // width, 30, by 24 + 6 + 12 = 42. Left and right padding are added to the width in either
    // case.
    const Case cases[] = {
        {"TextBesideIcon", "open", "Hello", 0, 0, 24 + 6 + 30, 24},
        {"TextBesideIcon", "open", "Hello", 10, 4, 14 + 60, 24},
        {"TextUnderIcon", "open", "Hello", 0, 0, 30, 24 + 6 + 12},
        {"IconOnly", "open", "Hello", 0, 0, 24, 24},
        {"TextOnly", "open", "Hello", 0, 0, 30, 12},
        {"TextBesideIcon", "", "Hello", 0, 0, 30, 12},  // no icon: no spacing
        {"TextBesideIcon", "open", "", 0, 0, 24, 24},   // no text: no spacing
        {"TextUnderIcon", "", "", 5, 5, 10, 0},         // nothing shown: the paddings
    };
    for (const Case &c : cases) {
        // The icon's width and height are set in each case, even with an empty name, so the cases
        // without an icon also show that a size alone does not take up room.
        ZObject *o = create(std::string("IconLabel { display: IconLabel.") + c.display + "; icon.name: \"" + c.iconName +
                            "\"; icon.width: 24; icon.height: 24; text: \"" + c.text +
                            "\"; font.pixelSize: 10; spacing: 6; leftPadding: " + std::to_string(c.left) +
                            "; rightPadding: " + std::to_string(c.right) + " }");
        ASSERT_TRUE(o);
        EXPECT_EQ(num(o, "implicitWidth"), c.width) << c.display << " '" << c.iconName << "' '" << c.text << "'";
        EXPECT_EQ(num(o, "implicitHeight"), c.height) << c.display << " '" << c.iconName << "' '" << c.text << "'";
    }
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The icon group passes as a whole value from one object to another, and bindings on
// the label's implicit size follow changes of the text, the font and the icon.
TEST_F(ImplTest, IconLabelFollowsIconAndText)
{
    // The width has a long way to go: `iconWidth` sets a member of source's icon, the whole icon
    // is bound to label's, label's implicit width follows from it, and `w` is bound to that. A
    // break anywhere in this chain shows in `w`.
    ZObject *root = create(R"(
Item {
    property real iconWidth: 16
    property int pixelSize: 10
    IconLabel { id: source; icon.source: "zrc:/icons/a.png"; icon.width: iconWidth; icon.height: 20; icon.color: "red" }
    IconLabel { id: label; icon: source.icon; text: "ab"; font.pixelSize: pixelSize; spacing: 4 }
    property real w: label.implicitWidth
    property bool hasIcon: source.icon.name.length > 0 || source.icon.source.toString().length > 0
}
)");
    ASSERT_TRUE(root);
    EXPECT_TRUE(flag(root, "hasIcon"));
    // Icon 16, spacing 4, and two characters of 6.
    EXPECT_EQ(num(root, "w"), 16 + 4 + 12);
    EXPECT_EQ(rgba(root, "label.icon.color"), 0xFFFF0000u);
    run(root, "iconWidth = 30");
    EXPECT_EQ(num(root, "w"), 30 + 4 + 12);
    run(root, "label.text = 'abcd'");
    EXPECT_EQ(num(root, "w"), 30 + 4 + 24);
    run(root, "pixelSize = 20");
    // Doubling the pixel size doubles the character width to 12, so the four characters take 48.
    EXPECT_EQ(num(root, "w"), 30 + 4 + 48);
    // The line is now 24 high, more than the icon's 20, so the text decides the height.
    EXPECT_EQ(num(root, "label.implicitHeight"), 24);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A member write gives the property a new icon; an icon value held anywhere else (a
// var property, a variant in C++, another label given the same icon) keeps its members.
TEST_F(ImplTest, IconMemberWritesLeaveOtherHoldersOfTheValueAsTheyWere)
{
    ZObject *root = create(R"(
Item {
    property var kept
    IconLabel { id: label; icon.name: "open"; icon.width: 24 }
    IconLabel { id: other }
}
)");
    ASSERT_TRUE(root);
    // An assignment made by run() copies the value of the moment and sets up no binding, so later
    // changes to the label's icon have no way to reach `kept` except through shared storage.
    run(root, "kept = label.icon");
    run(root, "other.icon = label.icon");
    // The cast is unchecked and holds because the id `other` belongs to an IconLabel in the
    // document above; the ASSERT catches null but not a wrong type.
    auto *other = static_cast<ZVireoIconLabel *>(eval(root, "other").toObject());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->icon().name, "open");
    // Taken before `kept` is written, so this variant must go on showing the width of 24
    // afterwards.
    const ZVariant held = zmlProperty(root, "kept");
    // The dotted path writes a member inside the value that the var property holds. The label and
    // the C++ variant started from the same icon and must both still read 24.
    ASSERT_TRUE(zmlSetProperty(root, "kept.width", 30));
    EXPECT_EQ(num(root, "kept.width"), 30);
    EXPECT_EQ(num(root, "label.icon.width"), 24);
    EXPECT_EQ(ZVireoIcon::fromVariant(held).width, 24);
    // Now the write goes the other way, to the label the value came from. Afterwards the three
    // holders differ: label 40, `kept` 30, `other` 24.
    ASSERT_TRUE(zmlSetProperty(static_cast<ZObject *>(eval(root, "label").toObject()), "icon.width", 40));
    EXPECT_EQ(num(root, "label.icon.width"), 40);
    EXPECT_EQ(num(root, "kept.width"), 30);
    // A member write must carry the other members over into the new icon, so the name set in the
    // document is still there.
    EXPECT_EQ(str(root, "kept.name"), "open");
    EXPECT_EQ(other->icon().width, 24);
    EXPECT_EQ(num(root, "other.icon.width"), 24);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A member write the member refuses warns and leaves the whole icon as it was, both
// on a label's icon and on an icon kept in a var property; an accepted one changes
// that member alone.
TEST_F(ImplTest, RefusedIconMemberWritesLeaveTheIconAsItWas)
{
    ZObject *root = create(R"(
Item {
    property var kept
    IconLabel { id: label; icon.name: "open"; icon.width: 24; icon.color: "red" }
}
)");
    ASSERT_TRUE(root);
    auto *label = static_cast<ZObject *>(eval(root, "label").toObject());
    ASSERT_TRUE(label);
    run(root, "kept = label.icon");
    // A member write on `kept` gives it an icon of its own, apart from the label's.
    ASSERT_TRUE(zmlSetProperty(root, "kept.height", 12));
    struct Case {
        const char *member;
        ZVariant value;
    };
    // Two strings that do not convert and one NaN. NaN already has the type of a width, so a check
    // of the type alone would let it through.
    const Case refused[] = {{"width", ZVariant("wide")}, {"width", ZVariant(std::nan(""))}, {"color", ZVariant("no colour")}};
    for (const Case &c : refused) {
        // Starts the count afresh for each case, so that the size of 2 below means one warning for
        // each of the two refused writes.
        warnings.clear();
        EXPECT_FALSE(zmlSetProperty(label, std::string("icon.") + c.member, c.value)) << c.member;
        EXPECT_FALSE(zmlSetProperty(root, std::string("kept.") + c.member, c.value)) << c.member;
        EXPECT_EQ(warnings.size(), 2u) << c.member;
        EXPECT_EQ(num(root, "label.icon.width"), 24);
        EXPECT_EQ(rgba(root, "label.icon.color"), 0xFFFF0000u);
        EXPECT_EQ(num(root, "kept.width"), 24);
        // The 12 was written to `kept` alone before the loop; finding it still there shows that a
        // refusal does not put back an older icon either.
        EXPECT_EQ(num(root, "kept.height"), 12);
        EXPECT_EQ(str(root, "kept.name"), "open");
    }
    // The last refused pair left its warnings behind, and the final check is meant for the
    // accepted writes alone.
    warnings.clear();
    ASSERT_TRUE(zmlSetProperty(root, "kept.width", 8));
    ASSERT_TRUE(zmlSetProperty(root, "kept.name", "close"));
    EXPECT_EQ(num(root, "kept.width"), 8);
    EXPECT_EQ(str(root, "kept.name"), "close");
    EXPECT_EQ(num(root, "kept.height"), 12);
    // The label still has the name and width from the document, although `kept` began as its icon.
    EXPECT_EQ(str(root, "label.icon.name"), "open");
    EXPECT_EQ(num(root, "label.icon.width"), 24);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Layout inside the paddings by alignment, right to left when mirrored.
TEST_F(ImplTest, IconLabelLayout)
{
    ZObject *o = create(R"(
IconLabel {
    width: 200; height: 40
    icon.name: "x"; icon.width: 24; icon.height: 24
    text: "Hello"; font.pixelSize: 10; spacing: 6
    leftPadding: 10; rightPadding: 20
    alignment: Zu.AlignLeft
}
)");
    ASSERT_TRUE(o);
    // The paddings leave 200 - 10 - 20 = 170 for a content 24 + 6 + 30 = 60 wide. Left alignment
    // puts the icon at the left padding and the text at 10 + 24 + 6 = 40.
    EXPECT_EQ(num(o, "iconRect.x"), 10);
    // Each part is centred in the height by itself: (40 - 24) / 2 = 8 for the icon and (40 - 12) /
    // 2 = 14 for the text.
    EXPECT_EQ(num(o, "iconRect.y"), 8);
    EXPECT_EQ(num(o, "textRect.x"), 40);
    EXPECT_EQ(num(o, "textRect.y"), 14);
    EXPECT_EQ(num(o, "textRect.width"), 30);
    // Mirrored: the leading side is the right one, and a left alignment goes right.
    run(o, "mirrored = true");
    // Mirroring does not swap the paddings: the right one is still 20, which puts the icon at 156
    // and the text, on its left, at 120.
    EXPECT_EQ(num(o, "iconRect.x"), 200 - 20 - 24);
    EXPECT_EQ(num(o, "textRect.x"), 200 - 20 - 24 - 6 - 30);
    // Centred (no horizontal flag) inside the paddings: 60 wide in 170.
    run(o, "alignment = Zu.AlignVCenter; mirrored = false");
    EXPECT_EQ(num(o, "iconRect.x"), 10 + (170 - 60) / 2);
    // Too narrow: the text gives way, the icon keeps its size.
    run(o, "width = 70; alignment = Zu.AlignLeft");
    EXPECT_EQ(num(o, "iconRect.width"), 24);
    // Of the 70, the paddings take 30, the icon 24 and the spacing 6, which leaves 10 for a text
    // that would like 30.
    EXPECT_EQ(num(o, "textRect.width"), 70 - 30 - 24 - 6);
    // Text under the icon.
    run(o, "width = 200; display = IconLabel.TextUnderIcon; alignment = Zu.AlignCenter");
    // The stack is 24 + 6 + 12 = 42 high in an item of 40, so centring starts it at -1 and it
    // sticks out equally above and below. The text follows 30 lower, at 29.
    EXPECT_EQ(num(o, "iconRect.y"), (40 - 42) / 2.0);
    EXPECT_EQ(num(o, "textRect.y"), (40 - 42) / 2.0 + 30);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// An icon of another colour places nothing anew; one that appears, goes or changes
// size is laid out at once, its rectangles and implicit size right at the next read.
TEST_F(ImplTest, IconLabelRelaysOnlyWhatPlacesTheIcon)
{
    ZObject *o = create(R"(
IconLabel {
    width: 200; height: 40
    property string n: "x"
    property real iw: 24
    property real ih: 24
    property color c: "red"
    icon.name: n; icon.width: iw; icon.height: ih; icon.color: c
    text: "Hello"; font.pixelSize: 10; spacing: 6
    alignment: Zu.AlignLeft
    property int layouts: 0
    onLayoutChanged: layouts = layouts + 1
}
)");
    ASSERT_TRUE(o);
    // Creation may already have signalled layouts, so the counter is compared with this starting
    // value and not with zero.
    const double layouts = num(o, "layouts");
    run(o, "c = 'blue'");
    EXPECT_EQ(rgba(o, "icon.color"), 0xFF0000FFu);
    EXPECT_EQ(num(o, "layouts"), layouts);
    // With no padding the text starts after the icon and the spacing, 24 + 6.
    EXPECT_EQ(num(o, "textRect.x"), 30);
    struct Step {
        const char *write;
        double implicitWidth, textX, iconWidth;
    };
    // Each step starts from the state the previous one left. With an empty name the icon gives up
    // its place and the spacing although `iw` is still 30: the text moves to 0 and the implicit
    // width falls to 30. The last step changes the height alone, so its horizontal numbers repeat
    // those before it.
    const Step steps[] = {
        {"iw = 30", 30 + 6 + 30, 36, 30},
        {"n = ''", 30, 0, 0},
        {"n = 'y'", 30 + 6 + 30, 36, 30},
        {"ih = 10", 30 + 6 + 30, 36, 30},
    };
    for (const Step &step : steps) {
        const double before = num(o, "layouts");
        run(o, step.write);
        EXPECT_EQ(num(o, "implicitWidth"), step.implicitWidth) << step.write;
        EXPECT_EQ(num(o, "textRect.x"), step.textX) << step.write;
        EXPECT_EQ(num(o, "iconRect.width"), step.iconWidth) << step.write;
        // Asks for at least one layout signal and leaves open how many a single write may cause.
        EXPECT_GT(num(o, "layouts"), before) << step.write;
    }
    EXPECT_EQ(num(o, "iconRect.height"), 10);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The numbers matter because documents can write `display` as a plain integer. The default is 2,
// TextBesideIcon, and a value outside the enumeration warns and leaves the mode as it was.
TEST_F(ImplTest, IconLabelDisplayEnumerationAndBadValue)
{
    ZObject *o = create("IconLabel { property bool same: IconLabel.IconOnly === 0 && IconLabel.TextOnly === 1 && "
                        "IconLabel.TextBesideIcon === 2 && IconLabel.TextUnderIcon === 3 }");
    ASSERT_TRUE(o);
    EXPECT_TRUE(flag(o, "same"));
    EXPECT_EQ(num(o, "display"), 2);
    run(o, "display = 7");
    EXPECT_EQ(num(o, "display"), 2);
    EXPECT_TRUE(warned("unknown display mode 7"));
}

// Color.transparent gives the colour at the opacity, whatever its own alpha was.
TEST_F(ImplTest, ColorTransparent)
{
    ZObject *o = create(R"(
Rectangle {
    property color accent: "#ff112233"
    color: Color.transparent(accent, 0.33)
    property color fromHalf: Color.transparent("#80112233", 1)
    property color clamped: Color.transparent(accent, 2)
    property color none: Color.transparent(accent, 0)
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(rgba(o, "color"), 0x54112233u);  // 0.33 of 255 is 84.15: 84
    // The given opacity replaces the colour's own alpha of 0x80 instead of multiplying it, so 1
    // yields fully opaque.
    EXPECT_EQ(rgba(o, "fromHalf"), 0xFF112233u);
    // An opacity of 2 is limited to 1.
    EXPECT_EQ(rgba(o, "clamped"), 0xFF112233u);
    // At opacity 0 the red, green and blue parts are kept, so the result is not the all-zero
    // transparent black.
    EXPECT_EQ(rgba(o, "none"), 0x00112233u);
    run(o, "accent = '#ff445566'");
    EXPECT_EQ(rgba(o, "color"), 0x54445566u);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();

    // eval() also fails the test on an expression error, so a bad argument must come back as an
    // invalid colour with a warning, not as an error that stops the expression.
    EXPECT_FALSE(eval(o, "Color.transparent('nonsense', 0.5)").toColor().isValid());
    EXPECT_TRUE(warned("Color.transparent: not a colour: nonsense"));
    EXPECT_FALSE(eval(o, "Color.transparent(accent, 'half')").toColor().isValid());
    EXPECT_TRUE(warned("the opacity is not a number"));
}

TEST_F(ImplTest, ColorImageTakesTheImageSize)
{
    const std::string dir = VERDANT_IMAGES_DIR;
    // Covers two forms of source, a plain path and a `file:` one.
    ZObject *o = create("Item { ColorImage { id: drop; source: \"" + dir +
                        "/drop-indicator.png\" }\n ColorImage { id: arrow; source: \"file:" + dir +
                        "/arrow-indicator.png\" } }");
    ASSERT_TRUE(o);
    EXPECT_EQ(num(o, "drop.implicitWidth"), 40);
    EXPECT_EQ(num(o, "drop.implicitHeight"), 24);
    EXPECT_EQ(num(o, "drop.imageScale"), 1);
    // Reads `width` where the lines above read the implicit size: with no width set, the item
    // takes the image's.
    EXPECT_EQ(num(o, "arrow.width"), 5);
    EXPECT_EQ(num(o, "arrow.height"), 10);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// In a window of density 2 the @2x variant is read, and the size stays the image's
// size at scale 1; a density above 4 takes the largest variant there is.
TEST_F(ImplTest, ColorImagePicksTheVariantForTheDensity)
{
    const std::string dir = VERDANT_IMAGES_DIR;
    for (double density : {2.0, 2.5, 7.0}) {
        // The document declares `devicePixelRatio` itself, so the result does not depend on the
        // screen the test runs on.
        ZObject *w = create("Window { property real devicePixelRatio: " + std::to_string(density) +
                            "\n ColorImage { objectName: \"image\"; source: \"" + dir + "/drop-indicator.png\" } }");
        ASSERT_TRUE(w);
        // An item declared in a Window becomes a child of its content item, so the image is
        // reached from there.
        ZObject *image = obj(w, "contentItem.children[0]");
        ASSERT_TRUE(image);
        // A density between two variants takes the larger one, 2.5 giving 3, and 7 stops at 4.
        EXPECT_EQ(num(image, "imageScale"), density == 2.0 ? 2 : density == 2.5 ? 3 : 4) << density;
        EXPECT_EQ(num(image, "implicitWidth"), 40) << density;
        EXPECT_EQ(num(image, "implicitHeight"), 24) << density;
    }
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(ImplTest, ColorImageBadSources)
{
    const std::string notPng = ::testing::TempDir() + "/colorimage-not-a-png.png";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // item tries to read it.
    std::ofstream(notPng) << "not an image at all, but long enough to look at";
    // Begins with a readable image, so that the zeros below show a failed load clearing the old
    // size and not merely a size that was never set.
    ZObject *o = create("ColorImage { source: \"" + std::string(VERDANT_IMAGES_DIR) + "/drop-indicator.png\" }");
    ASSERT_TRUE(o);
    run(o, "source = '/nowhere/missing.png'");
    EXPECT_TRUE(warned("ColorImage: cannot read /nowhere/missing.png"));
    EXPECT_EQ(num(o, "implicitWidth"), 0);
    EXPECT_EQ(num(o, "imageScale"), 0);
    // This file can be opened, so the refusal has to come from its content, and the message
    // differs from the one for a missing file.
    run(o, "source = '" + notPng + "'");
    EXPECT_TRUE(warned("ColorImage: not a PNG image"));
    EXPECT_EQ(num(o, "implicitHeight"), 0);
    run(o, "source = 'relative/drop.png'");
    EXPECT_TRUE(warned("ColorImage: cannot read relative/drop.png"));
}

// The effect exists while the layer is enabled, follows its bindings, and knows the
// item it draws.
TEST_F(ImplTest, ElevationEffectFollowsTheLayer)
{
    ZObject *o = create(R"(
Rectangle {
    id: surface
    property bool shadow: false
    property int depth: 2
    layer.enabled: shadow
    layer.effect: ElevationEffect { elevation: surface.depth; fullWidth: true }
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(obj(o, "layer.effectItem"), nullptr);
    run(o, "shadow = true");
    // This pointer is good while the layer stays enabled; the reads after later writes go through
    // `layer.effectItem` again.
    ZObject *effect = obj(o, "layer.effectItem");
    ASSERT_TRUE(effect);
    EXPECT_EQ(num(effect, "elevation"), 2);
    EXPECT_TRUE(flag(effect, "fullWidth"));
    // The effect's source is the item that owns the layer, the same object as the root.
    EXPECT_EQ(obj(effect, "source"), o);
    run(o, "depth = 8");
    EXPECT_EQ(num(o, "layer.effectItem.elevation"), 8);
    run(o, "shadow = false");
    EXPECT_EQ(obj(o, "layer.effectItem"), nullptr);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

TEST_F(ImplTest, ProgressClampedAndNaNRefused)
{
    ZObject *o = create("ProgressBarImpl { progress: 0.25 }");
    ASSERT_TRUE(o);
    run(o, "progress = 1.5");
    EXPECT_EQ(num(o, "progress"), 1);
    run(o, "progress = -3");
    EXPECT_EQ(num(o, "progress"), 0);
    // Setting 0.5 first gives the refused NaN a value to leave in place that differs from the 0
    // and 1 of the clamping above. NaN compares false with both limits, so comparing with them
    // would not catch it.
    run(o, "progress = 0.5; progress = NaN");
    EXPECT_EQ(num(o, "progress"), 0.5);
    EXPECT_TRUE(warned("ProgressBarImpl: progress NaN refused"));
}
