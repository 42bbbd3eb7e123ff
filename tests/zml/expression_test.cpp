// The expression semantics of bindings: arithmetic with infinities, NaN and -0,
// strict and loose equality, && || ?? returning operands, ?., as, truthiness,
// the built-ins, enumerations and attached members, block bodies.
#include "zmltest.h"

#include <zcolor.h>

#include <cmath>

namespace {

// A compact, exact description of a value: "n:-0", "s:abc", "b:true", "u", "null", "o:TRect", "c:#ff0000".
std::string describe(const ZVariant &v)
{
    // The tests run in order and the first match wins, so undefined and null leave as "u" and
    // "null" before any typed lookup is tried.
    if (v.isUndefined())
        return "u";
    if (v.isNull())
        return "null";
    // The condition asks whether a bool is held and *b reads which one, so a held false gives
    // "b:false" instead of falling through to the later tests.
    if (auto b = v.get<bool>())
        return *b ? "b:true" : "b:false";
    if (v.isNumber()) {
        double d = v.toDouble();
        // 0 and -0 compare equal, so the sign bit has to tell them apart. That is what lets the
        // table expect "n:-0" for 0 * -1 but "n:0" for Math.abs(-0).
        if (d == 0 && std::signbit(d))
            return "n:-0";
        // The digits come from ZVariant's own text conversion, so rows such as "n:Infinity" and
        // "n:0.30000000000000004" pin the number formatting as well as the arithmetic.
        return "n:" + v.toString().toStdString();
    }
    if (auto s = v.get<ZString>())
        return "s:" + s->toStdString();
    if (auto c = v.get<ZColor>())
        return "c:" + c->name();
    // The name is that of the base class, not of the object's own class, so the class must have a
    // base. A null object pointer falls through to the last line.
    if (ZObject *o = v.toObject())
        return std::string("o:") + o->metaObject()->superClass()->className();
    // No expected string starts with "?", so a value of any other type fails its row and shows its
    // type name.
    return std::string("?") + v.typeName();
}

// The tables depend on these values. rect and rectangle reach one object, by property and by id,
// for the === rows; width 200 gives scaled(0.5) its 100; white gives color.r its 1; and nothing is
// a declared property holding null, unlike a name that is not defined.
const char *kScope = R"(
import Test.Items
Item {
    id: root
    width: 200
    property var rect: Rectangle { id: rectangle }
    property var nothing: null
    property string empty: ""
    color: "white"
}
)";

}  // namespace

class ZmlExpressions : public ZmlTest {};

// Each row is evaluated against the same root object and compared as text. Some rows tell close
// rules apart: -5 % 3 is -2 because the remainder takes the sign of the dividend, and
// Math.round(-2.5) is -2 because halves go up. Math.round(0.49999999999999994) must be 0, where
// adding 0.5 and taking the floor would give 1, since that sum rounds to 1.0. The inner var t = 5
// changes the outer t, as var is not scoped to its block.
TEST_F(ZmlExpressions, Semantics)
{
    ZObject *root = create(kScope);
    ASSERT_TRUE(root) << allWarnings();
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        // arithmetic
        {"1 / 0", "n:Infinity"}, {"-1 / 0", "n:-Infinity"}, {"0 / 0", "n:NaN"}, {"5 % 3", "n:2"},
        {"-5 % 3", "n:-2"}, {"5.5 % 2", "n:1.5"}, {"5 % 0", "n:NaN"}, {"0.1 + 0.2", "n:0.30000000000000004"},
        {"-0", "n:-0"}, {"0 * -1", "n:-0"}, {"'5' * '2'", "n:10"}, {"null + 1", "n:1"}, {"undefined + 1", "n:NaN"},
        {"true + 1", "n:2"}, {"'a' + 1", "s:a1"}, {"1 + 2 + 'x'", "s:3x"}, {"-'3'", "n:-3"},
        // comparisons and equality
        {"NaN < 1", "b:false"}, {"NaN >= NaN", "b:false"}, {"NaN == NaN", "b:false"}, {"NaN !== NaN", "b:true"},
        {"1 === 1.0", "b:true"}, {"1 === '1'", "b:false"}, {"1 == '1'", "b:true"}, {"null === undefined", "b:false"},
        {"null == undefined", "b:true"}, {"0 == null", "b:false"}, {"-0 === 0", "b:true"}, {"'b' > 'a'", "b:true"},
        {"rect === rectangle", "b:true"}, {"rect === root", "b:false"}, {"color == 'white'", "b:true"},
        // logical operators return an operand
        {"0 || 5", "n:5"}, {"NaN || 7", "n:7"}, {"3 || 7", "n:3"}, {"'' || 'x'", "s:x"}, {"'a' && 'b'", "s:b"},
        {"0 && 1", "n:0"}, {"null ?? 4", "n:4"}, {"undefined ?? 4", "n:4"}, {"0 ?? 4", "n:0"}, {"empty ?? 4", "s:"},
        // optional chaining
        {"nothing?.width", "u"}, {"nothing?.border.width", "u"}, {"rect?.border.width", "n:1"},
        {"undefined?.a.b.c", "u"}, {"nothing?.scaled(2)", "u"}, {"rect?.scaled(2)", "n:0"},
        // truthiness
        {"!''", "b:true"}, {"!'0'", "b:false"}, {"!!'false'", "b:true"}, {"'' ? 1 : 2", "n:2"},
        {"'x' ? 1 : 2", "n:1"}, {"nothing ? 1 : 2", "n:2"}, {"rect ? 1 : 2", "n:1"}, {"NaN ? 1 : 2", "n:2"},
        // Math and Number
        {"Math.max(1, 2, 3)", "n:3"}, {"Math.max()", "n:-Infinity"}, {"Math.min()", "n:Infinity"},
        {"Math.max(1, NaN, 3)", "n:NaN"}, {"Math.min(NaN, 1)", "n:NaN"}, {"Math.max(-0, 0)", "n:0"},
        {"Math.max(0, -0)", "n:0"}, {"Math.min(0, -0)", "n:-0"}, {"Math.max(-0, -0)", "n:-0"},
        {"Math.abs(-2.5)", "n:2.5"}, {"Math.abs(-0)", "n:0"}, {"Math.floor(-1.5)", "n:-2"}, {"Math.round(2.5)", "n:3"},
        {"Math.round(-2.5)", "n:-2"}, {"Math.round(-0.4)", "n:-0"}, {"Math.round(0.49999999999999994)", "n:0"},
        {"Math.round(NaN)", "n:NaN"}, {"Math.max('4', 3)", "n:4"},
        {"Number.EPSILON === Math.pow(2, -52)", "b:true"}, {"Math.abs(Math.round(3) - 3) < Number.EPSILON", "b:true"},
        // strings
        {"'abc'.length", "n:3"}, {"(12).toString()", "s:12"}, {"(0.5).toString()", "s:0.5"},
        {"true.toString()", "s:true"}, {"empty.length", "n:0"}, {"'ab'[1]", "s:b"}, {"typeof 1", "s:number"},
        // lists
        {"[1, 2, 3].length", "n:3"}, {"[1, 2][1]", "n:2"}, {"[1, 2][5]", "u"},
        // colours
        {"Zu.rgba(1, 0, 0, 1)", "c:#ff0000"}, {"Zu.rgba(1, 0, 0, 0.5).a", "n:0.5"}, {"color.r", "n:1"},
        {"Zu.lighter('#808080', 1.5).r > 0.5", "b:true"}, {"Zu.darker('#808080').r < 0.5", "b:true"},
        {"Math.abs(Zu.rgba(0.2, 0.4, 0.6, 1).g - 0.4) < 0.001", "b:true"},
        {"Math.abs(Colors.transparent('#ff0000', 0.5).a - 0.5) < 0.01", "b:true"},
        {"Zu.rgba(0, 0, 1, 1).b", "n:1"}, {"Zu.rgba(0, 1, 0, 1).g + Zu.rgba(0, 1, 0, 1).r", "n:1"},
        {"Zu.rgba(0, 0, 1, 1).x", "u"}, {"Zu.rgba(0, 0, 1, 1).bb", "u"}, {"Zu.rgba(0, 0, 1, 1).valid", "b:true"},
        // enumerations through types, scoped ones unqualified; flags
        {"Style.FullScale", "n:255"}, {"Style.Dark", "n:1"}, {"Item.Large", "n:2"}, {"Zu.Horizontal", "n:1"},
        {"Zu.AlignLeft | Zu.AlignVCenter", "n:129"}, {"Zu.EditRole", "n:2"},
        // attached members (small letter) and invokables
        {"Style.elevation", "n:0"}, {"Style.padding(true, false)", "n:4"}, {"rect.Style.roundedScale", "n:0"},
        {"scaled(0.5)", "n:100"}, {"add(2, 3)", "n:5"},
        // as
        {"rect as Rectangle", "o:TItem"}, {"rect as Item", "o:TItem"}, {"root as Rectangle", "null"},
        {"5 as Item", "null"}, {"nothing as Item", "null"}, {"(rect as Rectangle) ? 1 : 2", "n:1"},
        // block bodies
        {"{ var a = 2; let b = 3; if (a > b) return 'x'; else if (a < b) { return 'y' } return 'z' }", "s:y"},
        {"{ var t = 0; if (true) { var t = 5 } return t }", "n:5"}, {"{ }", "u"},
        {"{ const k = 4\n return k * k }", "n:16"},
    };
    for (const Case &c : cases) {
        std::string err;
        ZVariant v = eval(root, c.expr, &err);
        // A failed evaluation yields undefined, which would show just as "u", so the error text is
        // printed beside the expression.
        EXPECT_EQ(describe(v), c.expected) << c.expr << "  " << err;
    }
}

TEST_F(ZmlExpressions, FailuresNameTheirLocation)
{
    ZObject *root = create(kScope);
    ASSERT_TRUE(root);
    struct Case {
        const char *expr;
        const char *message;
    } cases[] = {
        {"nothing.width", "<expression>:1:8: TypeError: Cannot read property 'width' of null"},
        {"undefined.x", "<expression>:1:10: TypeError: Cannot read property 'x' of undefined"},
        {"nosuch + 1", "<expression>:1:1: ReferenceError: nosuch is not defined"},
        {"Style.Nope", "<expression>:1:6: TypeError: Style.Nope is not an enumeration value"},
        {"Math.nope()", "TypeError: Math.nope is not a function"},
        {"{ const c = 1; c = 2 }", "TypeError: Assignment to constant variable c"},
        {"add(1)", "TypeError: TItem_Item.add() does not take 1 arguments"},
        {"nothing.scaled(2)", "TypeError: Cannot call method 'scaled' of null"},
        {"rect as Nope", "Nope is not a type"},
    };
    for (const Case &c : cases) {
        // A fresh string for each row keeps the message of an earlier row from satisfying this
        // one.
        std::string err;
        ZVariant v = eval(root, c.expr, &err);
        EXPECT_TRUE(v.isUndefined()) << c.expr;
        // This is a substring search, so rows may leave out the place and give just the message.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.expr << " gave: " << err;
    }
}

TEST_F(ZmlExpressions, ConversionsOnWrite)
{
    ZObject *root = create(R"(
import Test.Items
Item {
    count: 3.9
    color: "#80ff0000"
    text: 12
    mode: "Large"
    property int negative: -2.7
}
)");
    ASSERT_TRUE(root) << allWarnings();
    // Conversion goes toward zero: 3.9 becomes 3 and -2.7 becomes -2, where rounding down would
    // give -3.
    EXPECT_EQ(root->property("count"), ZVariant(3)) << "numbers are truncated to int";
    EXPECT_EQ(root->property("negative"), ZVariant(-2));
    // The alpha digits come first in the string, so 80 ends up in the top byte.
    EXPECT_EQ(root->property("color").toColor().rgba(), 0x80FF0000u) << "strings become colours";
    EXPECT_EQ(root->property("text"), ZVariant(ZString("12")));
    EXPECT_EQ(root->property("mode"), ZVariant(2)) << "enumeration keys as strings";
    // Earlier messages are dropped so that the check below sees just those of the refused write.
    warnings.clear();
    EXPECT_FALSE(zmlSetProperty(root, "color", ZString("not a colour")));
    EXPECT_TRUE(warned("Unable to assign \"not a colour\" to ZColor property \"color\"")) << allWarnings();
    EXPECT_EQ(root->property("color").toColor().rgba(), 0x80FF0000u) << "a refused value leaves the property";
    // NaN has no int value, so the write reports false and count keeps its 3.
    EXPECT_FALSE(zmlSetProperty(root, "count", std::nan("")));
    EXPECT_EQ(root->property("count"), ZVariant(3));
}

// The deepest expression a document may hold is evaluated (the evaluator's frames fit
// within the nesting limit, under the sanitizers too), and so is the runner's.
TEST_F(ZmlExpressions, DeepestExpressionsEvaluate)
{
    // The sum groups to the left, so each "+1" puts the tree one level deeper: 253 additions to 1
    // make 254.
    std::string chain = "1";
    for (int i = 0; i < 253; ++i)
        chain += "+1";
    std::string nested;
    for (int i = 0; i < 252; ++i)
        nested += "Math.max(0, ";
    // The 7 sits inside 252 calls and each Math.max(0, ...) hands it on unchanged, so a wrong
    // result at any level would show at the end.
    nested += "7" + std::string(252, ')');
    ZObject *root = create("import Test.Items\nItem {\n    property real sum: " + chain +
                           "\n    property real deep: " + nested + "\n}\n");
    ASSERT_TRUE(root) << allWarnings();
    EXPECT_EQ(zmlProperty(root, "sum").toDouble(), 254);
    EXPECT_EQ(zmlProperty(root, "deep").toDouble(), 7);
    std::string err;
    // These two evaluations bracket the limit: 254 additions still give 255, while 256 are
    // refused.
    EXPECT_EQ(eval(root, chain + "+1", &err).toDouble(), 255) << err;
    EXPECT_TRUE(eval(root, chain + "+1+1+1", &err).isUndefined());
    EXPECT_NE(err.find("Nesting too deep"), std::string::npos) << err;
    // The refusal is reported through err alone and leaves no warning behind.
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A write that is refused names the assignment's own place: in the expression an
// application evaluates (the runner's -s), not a line of the document.
TEST_F(ZmlExpressions, RefusedWritesNameTheAssignmentsPlace)
{
    ZObject *root = create("import Test.Items\nItem {\n    property int n: 0\n    property int m: 0\n"
                           "    onWidthChanged: m = \"bad\"\n}\n");
    ASSERT_TRUE(root) << allWarnings();
    std::string err;
    eval(root, "n = ('abc')", &err);
    // The place is that of the "=", the 3rd character, not of the bracketed value. A refused write
    // is looked for in the warnings, not in err.
    EXPECT_TRUE(warned("<expression>:1:3: Unable to assign \"abc\" to int property \"n\"")) << allWarnings();
    warnings.clear();
    // Setting width from C++ runs onWidthChanged, whose write to m is the one refused.
    zmlSetProperty(root, "width", 5);
    EXPECT_TRUE(warned("Test.zml:5:23: Unable to assign \"bad\" to int property \"m\"")) << allWarnings();
    // A long bad value is quoted by its beginning.
    warnings.clear();
    eval(root, "n = '" + std::string(100000, 'x') + "'", &err);
    // An assertion that stops the test, since warnings[0] is read next.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("... (100000 bytes)\" to int property \"n\""), std::string::npos) << warnings[0].substr(0, 300);
    // The bound leaves room for the place, the quoted beginning and the byte count, but not for a
    // message that grows with the value.
    EXPECT_LT(warnings[0].size(), 400u);
}
