// Text metrics, elision, wrapping and paddings; a text input typed into through the
// driver, with its validator and cursor delegate.
#include "scenetest.h"

#include <zvireoscenedriver.h>
#include <zvireotext.h>

TEST_F(SceneTest, TextMetricsArePredictable)
{
    struct Case {
        const char *text;
        int pixelSize;
        double width, height;
    };
    const Case cases[] = {
        {"hello", 10, 30, 12},
        {"", 13, 0, 15.6},  // an empty text is one line high
        {"ab\ncdef", 10, 24, 24},
        {"\xC3\xA9t\xC3\xA9", 20, 36, 24},  // three code points
    };
    for (const Case &c : cases) {
        ZVireoText t;
        ZFont f;
        f.setPixelSize(c.pixelSize);
        t.setFont(f);
        t.setText(c.text);
        EXPECT_DOUBLE_EQ(t.implicitWidth(), c.width) << c.text;
        EXPECT_DOUBLE_EQ(t.implicitHeight(), c.height) << c.text;
    }
}

TEST_F(SceneTest, PaddingsElisionAndWrapping)
{
    ZObject *root = create(R"(
Item {
    Text { id: padded; text: "abcd"; font.pixelSize: 10; leftPadding: 5; padding: 2 }
    Text { id: elided; text: "abcdefghij"; font.pixelSize: 10; width: 36; elide: Text.ElideRight }
    Text { id: wrapped; text: "aaa bbb cccccccc"; font.pixelSize: 10; width: 42; wrapMode: Text.Wrap }
    Text { id: centred; text: "ab"; font.pixelSize: 10; width: 40; height: 30
           horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
}
)");
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(num(root, "padded.implicitWidth"), 24 + 5 + 2);
    EXPECT_DOUBLE_EQ(num(root, "padded.implicitHeight"), 12 + 4);
    EXPECT_DOUBLE_EQ(num(root, "padded.rightPadding"), 2);
    // 36 px hold 6 characters: five and the ellipsis.
    auto *e = zobject_cast<ZVireoText>(obj(root, "elided"));
    ASSERT_EQ(e->lines().size(), 1u);
    EXPECT_EQ(e->lines()[0], "abcde\xE2\x80\xA6");
    EXPECT_TRUE(eval(root, "elided.truncated").toBool());
    EXPECT_DOUBLE_EQ(num(root, "elided.implicitWidth"), 60) << "the implicit width is the whole text's";
    zmlSetProperty(obj(root, "elided"), "width", 100);
    EXPECT_FALSE(eval(root, "elided.truncated").toBool());
    // 42 px hold 7 characters per line: at the spaces, then anywhere.
    auto *w = zobject_cast<ZVireoText>(obj(root, "wrapped"));
    ASSERT_EQ(w->lines().size(), 3u);
    EXPECT_EQ(w->lines()[0], "aaa bbb");
    EXPECT_EQ(w->lines()[1], "ccccccc");
    EXPECT_EQ(w->lines()[2], "c");
    EXPECT_DOUBLE_EQ(num(root, "wrapped.implicitHeight"), 36);
    auto *c = zobject_cast<ZVireoText>(obj(root, "centred"));
    EXPECT_EQ(c->textOrigin(), (ZVireoPoint{14, 9}));
}

TEST_F(SceneTest, BadEnumerationValuesAreRefused)
{
    ZObject *root = create("Text { elide: Text.ElideRight }");
    ASSERT_TRUE(root);
    warnings.clear();
    zmlSetProperty(root, "elide", 42);
    EXPECT_EQ(num(root, "elide"), num(root, "Text.ElideRight"));
    zmlSetProperty(root, "horizontalAlignment", 0x80);
    EXPECT_EQ(num(root, "horizontalAlignment"), num(root, "Text.AlignLeft"));
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(SceneIntValidator, Cases)
{
    ZVireoIntValidator v;
    v.setBottom(-50);
    v.setTop(120);
    struct Case {
        const char *text;
        ZVireoValidator::State state;
    };
    const Case cases[] = {
        {"", ZVireoValidator::Intermediate},   {"-", ZVireoValidator::Intermediate},
        {"0", ZVireoValidator::Acceptable},    {"120", ZVireoValidator::Acceptable},
        {"-50", ZVireoValidator::Acceptable},  {"121", ZVireoValidator::Invalid},
        {"-51", ZVireoValidator::Invalid},     {"1200", ZVireoValidator::Invalid},
        {"12a", ZVireoValidator::Invalid},     {"+7", ZVireoValidator::Acceptable},
        {"99999999999999999999", ZVireoValidator::Invalid},
    };
    for (const Case &c : cases)
        EXPECT_EQ(v.validate(c.text), c.state) << c.text;
    v.setBottom(10);
    EXPECT_EQ(v.validate("5"), ZVireoValidator::Intermediate) << "5 may still become 50";
    EXPECT_EQ(v.validate("-5"), ZVireoValidator::Invalid);
}

TEST_F(SceneTest, TypingIntoATextInput)
{
    ZObject *root = create(R"(
Item {
    TextInput {
        id: input
        width: 100
        font.pixelSize: 10
        validator: IntValidator { bottom: 0; top: 500 }
        cursorDelegate: Rectangle { width: 2; property bool shown: parent.cursorVisible }
        property int edits: 0
        onTextEdited: edits = edits + 1
    }
}
)");
    ASSERT_TRUE(root);
    ZVireoSceneDriver d(root);
    auto *in = zobject_cast<ZVireoTextInput>(obj(root, "input"));
    ASSERT_TRUE(in);
    auto *cursor = zobject_cast<ZVireoItem>(in->cursorItem());
    ASSERT_TRUE(cursor);
    EXPECT_FALSE(eval(cursor, "shown").toBool());
    d.click(in);  // takes focus on press
    EXPECT_TRUE(in->hasActiveFocus());
    EXPECT_TRUE(eval(cursor, "shown").toBool());
    d.type("4x2");  // the letter is refused by the validator
    EXPECT_EQ(in->text(), "42");
    EXPECT_EQ(num(root, "input.edits"), 2);
    EXPECT_TRUE(in->acceptableInput());
    EXPECT_DOUBLE_EQ(cursor->x(), 12);
    EXPECT_DOUBLE_EQ(cursor->height(), 12);
    d.type("9");  // 429 fits
    d.type("9");  // 4299 does not
    EXPECT_EQ(in->text(), "429");
    d.key(ZVireo::Key_Left);
    d.key(ZVireo::Key_Backspace);
    EXPECT_EQ(in->text(), "49");
    EXPECT_EQ(in->cursorPosition(), 1);
    eval(root, "input.selectAll()");
    d.type("7");
    EXPECT_EQ(in->text(), "7");
    zmlSetProperty(obj(root, "input"), "readOnly", true);
    d.type("1");
    EXPECT_EQ(in->text(), "7");
    EXPECT_FALSE(eval(cursor, "shown").toBool());
}

// Edits keep a table of the lines instead of laying the whole text out again: after
// any sequence of them the table must say what a fresh count of the text says.
TEST(SceneTextInput, EditsAgreeWithAFreshCountOfTheText)
{
    ZVireoTextInput in;
    ZFont f;
    f.setPixelSize(10);
    in.setFont(f);
    const char *pieces[] = {"a", "\xC3\xA9", "\n", "\xF0\x9F\x98\x80x", "\xFF", "\x80", "\xE2\x82", " \n\n", "bc"};
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 2000; ++step) {
        const int n = in.length();
        const int a = static_cast<int>(next(static_cast<unsigned>(n) + 1));
        const int b = std::min(n, a + static_cast<int>(next(4)));
        const unsigned what = next(5);
        if (what == 0)
            in.remove(a, b);
        else if (what == 4 && step % 50 == 0)
            in.setText(in.text() + "\nz");
        else
            in.insert(a, pieces[next(std::size(pieces))]);
        const std::string t = in.text();
        ZVireoTextInput fresh;
        fresh.setFont(f);
        fresh.setText(t);
        ASSERT_EQ(in.length(), static_cast<int>(ZText::length(t))) << step;
        ASSERT_EQ(in.lineCount(), fresh.lineCount()) << step;
        ASSERT_DOUBLE_EQ(in.contentWidth(), fresh.contentWidth()) << step;
        ASSERT_DOUBLE_EQ(in.contentHeight(), fresh.contentHeight()) << step;
        // The cursor's place, found by walking from the last one, is where a walk
        // from the start puts it.
        fresh.setCursorPosition(in.cursorPosition());
        ASSERT_DOUBLE_EQ(in.cursorX(), fresh.cursorX()) << step;
        ASSERT_DOUBLE_EQ(in.cursorY(), fresh.cursorY()) << step;
    }
}

// A text longer than the limit (given as a whole) can still be shortened by keys;
// only what would lengthen it is refused.
TEST_F(SceneTest, ATextOverTheLengthLimitCanBeShortened)
{
    ZObject *root = create("Item { TextInput { id: input; width: 100; maximumLength: 3 } }");
    ASSERT_TRUE(root);
    auto *in = zobject_cast<ZVireoTextInput>(obj(root, "input"));
    ASSERT_TRUE(in);
    ZVireoSceneDriver d(root);
    d.click(in);
    in->setText("abcdef");
    in->setCursorPosition(6);
    d.type("g");
    EXPECT_EQ(in->text(), "abcdef");
    d.key(ZVireo::Key_Backspace);
    EXPECT_EQ(in->text(), "abcde");
    in->select(0, 2);
    d.type("x");  // shorter than before, still over the limit
    EXPECT_EQ(in->text(), "xcde");
}
