// The text-input items: the floating placeholder, the container's outline and gap,
// and the cursor.
#include "implfixture.h"

namespace {
// A field as the text field document builds it: the container as the background and
// the placeholder beside it. Font pixel size 10: the placeholder is 12 high.
std::string field(const std::string &extra, const std::string &content = "")
{
    return R"(
Item {
    id: control
    property bool focused: false
    property string content: ")" + content + R"("
    property bool filledStyle: false
    width: 200; height: 56
    VerdantTextContainer {
        id: container
        width: 200; height: 56
        filled: control.filledStyle
        controlHasActiveFocus: control.focused
        controlHasText: control.content.length > 0
        placeholderHasText: placeholder.text.length > 0
        placeholderTextWidth: Math.min(placeholder.width, placeholder.implicitWidth) * placeholder.scale
        horizontalPadding: 16
    }
    FloatingPlaceholderText {
        id: placeholder
        x: 16; width: control.width - 32
        text: "Name"; font.pixelSize: 10
        filled: control.filledStyle; verticalPadding: 8
        controlHasActiveFocus: control.focused
        controlHasText: control.content.length > 0
        controlImplicitBackgroundHeight: 56
        controlHeight: control.height
    }
)" + extra + "\n}\n";
}
}  // namespace

TEST_F(ImplTest, PlaceholderLargestHeight)
{
    ZObject *root = create(R"(
Item {
    property int pixelSize: 10
    FloatingPlaceholderText { id: a; text: "Name"; font.pixelSize: pixelSize }
    FloatingPlaceholderText { id: empty; font.pixelSize: 20 }
    FloatingPlaceholderText { id: padded; text: "x"; font.pixelSize: 10; topPadding: 2; bottomPadding: 3 }
    property real h: a.largestHeight
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "h"), 12);
    EXPECT_EQ(num(root, "empty.largestHeight"), 24);  // also without text
    EXPECT_EQ(num(root, "padded.largestHeight"), 17);
    run(root, "pixelSize = 15");
    EXPECT_EQ(num(root, "h"), 18);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Outlined: at rest centred in the container; floating, shrunk to 0.75 and centred on
// the top edge, over 150 ms; back again the same way.
TEST_F(ImplTest, PlaceholderFloatsOntoTheOutline)
{
    ZObject *root = create(field(""));
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "placeholder.y"), 22);
    EXPECT_EQ(num(root, "placeholder.scale"), 1);
    EXPECT_FALSE(flag(root, "placeholder.floating"));

    run(root, "focused = true");
    EXPECT_TRUE(flag(root, "placeholder.floating"));
    EXPECT_EQ(num(root, "placeholder.y"), 22);  // the animation starts where it was
    advance(75);                                // OutCubic at half time: 0.875 of the way
    EXPECT_DOUBLE_EQ(num(root, "placeholder.scale"), 1 - 0.25 * 0.875);
    EXPECT_DOUBLE_EQ(num(root, "placeholder.y"), 22 + (-4.5 - 22) * 0.875);
    advance(75);
    EXPECT_EQ(num(root, "placeholder.scale"), 0.75);
    EXPECT_EQ(num(root, "placeholder.y"), -4.5);
    // The gap in the outline follows the shrunken text: 4 characters of 6, times 0.75.
    EXPECT_EQ(num(root, "container.gapWidth"), 18);
    EXPECT_EQ(num(root, "container.gapX"), 16);

    // Text keeps it floating when the focus goes.
    run(root, "content = 'abc'; focused = false");
    advance(200);
    EXPECT_EQ(num(root, "placeholder.y"), -4.5);
    run(root, "content = ''");
    advance(150);
    EXPECT_EQ(num(root, "placeholder.y"), 22);
    EXPECT_EQ(num(root, "placeholder.scale"), 1);
    EXPECT_EQ(num(root, "container.gapWidth"), 0);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// Re-activated half-way, it turns back from where it is.
TEST_F(ImplTest, PlaceholderReversesFromWhereItIs)
{
    ZObject *root = create(field(""));
    ASSERT_TRUE(root);
    run(root, "focused = true");
    advance(75);
    const double y = num(root, "placeholder.y"), scale = num(root, "placeholder.scale");
    run(root, "focused = false");
    EXPECT_EQ(num(root, "placeholder.y"), y);
    EXPECT_EQ(num(root, "placeholder.scale"), scale);
    advance(150);
    EXPECT_EQ(num(root, "placeholder.y"), 22);
    EXPECT_EQ(num(root, "placeholder.scale"), 1);
}

TEST_F(ImplTest, PlaceholderPlaces)
{
    struct Case {
        const char *name;
        const char *extra;      // added to the field
        const char *statement;  // then run
        double restY, floatY;
    };
    const Case cases[] = {
        // Filled: inside the container at its vertical padding.
        {"filled", "", "filledStyle = true", 22, 8},
        // A container moved down by a top inset of 6 (a clipping field).
        {"inset", "", "container.y = 6; height = 62", 28, 6 - 4.5},
        // A taller container (a text area of several lines): at rest in its top 56.
        {"tall", "", "container.height = 120; height = 120", 22, -4.5},
        // No container beside it: the control's height.
        {"alone", "", "container.parent = null; height = 40", (40 - 12) / 2.0, -4.5},
    };
    for (const Case &c : cases) {
        ZObject *root = create(field(c.extra));
        ASSERT_TRUE(root) << c.name;
        run(root, c.statement);
        advance(200);
        EXPECT_EQ(num(root, "placeholder.y"), c.restY) << c.name;
        run(root, "focused = true");
        advance(150);
        EXPECT_EQ(num(root, "placeholder.y"), c.floatY) << c.name;
        EXPECT_EQ(num(root, "placeholder.scale"), 0.75) << c.name;
    }
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// A control that starts with text shows its placeholder floating at once.
TEST_F(ImplTest, PlaceholderStartsInPlace)
{
    ZObject *root = create(field("", "abc"));
    ASSERT_TRUE(root);
    EXPECT_EQ(num(root, "placeholder.y"), -4.5);
    EXPECT_EQ(num(root, "placeholder.scale"), 0.75);
}

TEST_F(ImplTest, ContainerOutlineAndGap)
{
    struct Case {
        bool filled, placeholderHasText, focus, hasText;
        int hAlign;
        double gapX, gapWidth;
    };
    // Container 200 wide, horizontal padding 16, placeholder text 30 wide.
    const Case cases[] = {
        {false, true, true, false, 1, 16, 30},   // focused: left
        {false, true, false, true, 1, 16, 30},   // text: left
        {false, true, false, true, 8, 16, 30},   // justified: as left
        {false, true, true, false, 2, 154, 30},  // right
        {false, true, true, false, 4, 85, 30},   // centred
        {false, true, false, false, 1, 0, 0},    // resting placeholder: no gap
        {false, false, true, true, 1, 0, 0},     // no placeholder text: no gap
        {true, true, true, true, 1, 0, 0},       // filled: no outline, no gap
    };
    for (const Case &c : cases) {
        ZObject *o = create("VerdantTextContainer { width: 200; horizontalPadding: 16; placeholderTextWidth: 30 }");
        ASSERT_TRUE(o);
        run(o, "filled = " + std::string(c.filled ? "true" : "false") +
                   "; placeholderHasText = " + (c.placeholderHasText ? "true" : "false") +
                   "; controlHasActiveFocus = " + (c.focus ? "true" : "false") +
                   "; controlHasText = " + (c.hasText ? "true" : "false") +
                   "; placeholderTextHAlign = " + std::to_string(c.hAlign));
        EXPECT_EQ(num(o, "gapX"), c.gapX) << c.filled << c.placeholderHasText << c.focus << c.hasText << c.hAlign;
        EXPECT_EQ(num(o, "gapWidth"), c.gapWidth) << c.filled << c.placeholderHasText << c.focus << c.hasText
                                                  << c.hAlign;
    }

    ZObject *o = create(R"(
VerdantTextContainer {
    outlineColor: "#ff111111"; focusedOutlineColor: "#ff222222"
    property color shown: currentOutlineColor
}
)");
    ASSERT_TRUE(o);
    EXPECT_EQ(rgba(o, "shown"), 0xFF111111u);
    run(o, "controlHasActiveFocus = true");
    EXPECT_EQ(rgba(o, "shown"), 0xFF222222u);
    run(o, "focusedOutlineColor = '#ff333333'");
    EXPECT_EQ(rgba(o, "shown"), 0xFF333333u);
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}

// The cursor shows while its input shows a cursor, in the accent colour of the
// input's style object.
TEST_F(ImplTest, CursorDelegateFollowsItsInput)
{
    ZObject *w = create(R"(
Window {
    width: 200; height: 100
    TextInput { id: input; objectName: "input"; width: 100; height: 20; font.pixelSize: 10; cursorDelegate: CursorDelegate {} }
    TextInput { id: other; objectName: "other"; y: 40; width: 100; height: 20 }
}
)");
    ASSERT_TRUE(w);
    ZObject *input = obj(w, "contentItem.children[0]");
    ASSERT_TRUE(input);
    ZObject *cursor = obj(input, "children[0]");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(num(cursor, "width"), 2);
    EXPECT_EQ(num(cursor, "height"), 12);
    EXPECT_FALSE(flag(cursor, "visible"));
    run(input, "forceActiveFocus()");
    EXPECT_TRUE(flag(input, "cursorVisible"));
    EXPECT_TRUE(flag(cursor, "visible"));
    EXPECT_EQ(rgba(cursor, "color"), rgba(input, "Verdant.accentColor"));
    run(input, "Verdant.accent = '#ff00aa00'");
    EXPECT_EQ(rgba(cursor, "color"), 0xFF00AA00u);
    run(w, "contentItem.children[1].forceActiveFocus()");
    EXPECT_FALSE(flag(cursor, "visible"));
    EXPECT_TRUE(warnings.empty()) << joinedWarnings();
}
