// Parsing of every document construct, its errors, and the compiled-unit round trip.
#include <gtest/gtest.h>

#include "zmlparser.h"
#include "zmlunit.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace zml;

namespace {

// Parses under the fixed name Test.zml and reports a failure with the parser's message and the
// source. The check is an EXPECT because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns one. On a syntax error the caller therefore still gets a
// null pointer and has to test it before using the tree.
std::unique_ptr<Document> parse(const std::string &src)
{
    ParseError err;
    auto doc = parseDocument(src, "Test.zml", &err);
    EXPECT_TRUE(doc) << err.toString() << "\n" << src;
    return doc;
}

// Joins each member's path with dots and compares the result with the wanted name, so "icon.width"
// finds the member whose path is {"icon", "width"}. Only the direct members of the object are
// searched, and the first match in source order wins. The returned pointer points into the
// object's member list, so it is good only while the document lives and the list is unchanged. A
// name that is not there gives null.
const Member *findMember(const ObjectDef &o, const std::string &path)
{
    for (const Member &m : o.members) {
        std::string p;
        for (std::size_t i = 0; i < m.path.size(); ++i)
            p += (i ? "." : "") + m.path[i];
        if (p == path)
            return &m;
    }
    return nullptr;
}

// A document that uses every construct the control documents need.
const char *kFullDocument = R"(
// A button-like control
import ZuVireo
import ZuVireo.Templates as T
import ZuVireo.Controls.Verdant 6.0
import "../shared" as Shared
pragma ComponentBehavior: Bound

T.Button {
    id: control
    readonly property bool hasIcon: icon.name.length > 0 || icon.source.toString().length > 0
    required property int index
    property var model
    property list<Item> extras
    property Component fade: Component { Rectangle {} }
    default property var content
    property T.Button other: null
    property real ratio

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    icon.width: 24; icon.height: 24
    Verdant.elevation: control.down ? 8 : 2
    T.Overlay.modal: Rectangle { color: control.Verdant.backgroundDimColor
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    transitions: [
        Transition { to: "active"; NumberAnimation { property: "opacity"; to: 1.0 } },
        Transition { from: "active" }
    ]
    targets: [control.contentItem, control.background]
    component FadeIn: NumberAnimation { duration: 200 }
    Component.onCompleted: textField.selectAll()
    TableView.onCommit: {
        let index = TableView.view.index(row, column)
        TableView.view.model.setData(index, textField.text, __role)
    }
    color: {
        var c = control.palette.base
        if (!control.enabled)
            return Verdant.hintTextColor
        else if (control.flat) { return "transparent" }
        return c
    }
    easing.type: Easing.OutQuint
    layer.effect: RoundedElevationEffect { elevation: 4 }
    Rectangle { width: 2 }
}
)";

}  // namespace

// Checks the tree of the big document piece by piece. Fatal checks guard the pointers and list
// sizes that later lines depend on, while the other checks let the test go on and report several
// differences in one run.
TEST(ZmlParser, FullDocumentStructure)
{
    auto doc = parse(kFullDocument);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->imports.size(), 4u);
    EXPECT_EQ(doc->imports[1].uri, "ZuVireo.Templates");
    EXPECT_EQ(doc->imports[1].qualifier, "T");
    EXPECT_EQ(doc->imports[2].versionMajor, 6);
    EXPECT_EQ(doc->imports[2].versionMinor, 0);
    EXPECT_EQ(doc->imports[3].kind, ImportKind::Directory);
    EXPECT_EQ(doc->imports[3].uri, "../shared");
    EXPECT_TRUE(doc->hasPragma("ComponentBehavior", "Bound"));
    const ObjectDef &root = *doc->root;
    EXPECT_EQ(root.typeName, "T.Button");
    EXPECT_EQ(root.id, "control");
    EXPECT_EQ(root.loc.line, 9u);
    EXPECT_EQ(root.loc.column, 1u);

    const Member *hasIcon = findMember(root, "hasIcon");
    ASSERT_TRUE(hasIcon);
    EXPECT_EQ(hasIcon->kind, MemberKind::Property);
    EXPECT_TRUE(hasIcon->isReadonly);
    EXPECT_EQ(hasIcon->typeName, "bool");
    EXPECT_EQ(hasIcon->valueKind, ValueKind::Script);
    const Member *index = findMember(root, "index");
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->isRequired);
    // A required property without an initializer has no value at all, which the tree keeps apart
    // from a property with a script or an object as its value.
    EXPECT_EQ(index->valueKind, ValueKind::None);
    const Member *extras = findMember(root, "extras");
    ASSERT_TRUE(extras);
    // The type of a list property is split in two: the word list goes into typeName and the name
    // between the angle brackets into elementType.
    EXPECT_EQ(extras->typeName, "list");
    EXPECT_EQ(extras->elementType, "Item");
    EXPECT_EQ(findMember(root, "fade")->valueKind, ValueKind::Object);
    EXPECT_TRUE(findMember(root, "content")->isDefault);
    EXPECT_EQ(findMember(root, "other")->typeName, "T.Button");

    // Grouped names such as icon.width and attached ones such as Verdant.elevation get the same
    // member kind. The parser keeps just the dotted path, so telling the two apart is left to
    // whoever resolves the names.
    EXPECT_EQ(findMember(root, "icon.width")->kind, MemberKind::Assignment);
    EXPECT_EQ(findMember(root, "Verdant.elevation")->kind, MemberKind::Assignment);
    const Member *modal = findMember(root, "T.Overlay.modal");
    ASSERT_TRUE(modal);
    ASSERT_EQ(modal->valueKind, ValueKind::Object);
    // "Behavior on opacity" is looked up by its kind, since its path names the property it acts on
    // and not its own type. The type, Behavior, is found in the object the member holds.
    const Member *beh = nullptr;
    for (const Member &m : modal->object->members)
        if (m.kind == MemberKind::ValueSource)
            beh = &m;
    ASSERT_TRUE(beh);
    EXPECT_EQ(beh->object->typeName, "Behavior");
    EXPECT_EQ(beh->path, std::vector<std::string>{"opacity"});

    const Member *transitions = findMember(root, "transitions");
    // A bracketed list of object declarations becomes an ObjectList. The targets member below
    // looks alike in the source but holds plain expressions, so it stays a script whose expression
    // is an array.
    ASSERT_EQ(transitions->valueKind, ValueKind::ObjectList);
    ASSERT_EQ(transitions->objects.size(), 2u);
    // In the first Transition, member 0 is the "to" assignment and member 1 is the nested
    // NumberAnimation, whose own "property" member is wanted here.
    const Member *prop = findMember(*transitions->objects[0]->members[1].object, "property");
    ASSERT_TRUE(prop) << "'property' used as an ordinary name";
    EXPECT_EQ(prop->script->expr->text, "opacity");
    const Member *targets = findMember(root, "targets");
    EXPECT_EQ(targets->valueKind, ValueKind::Script);
    EXPECT_EQ(targets->script->expr->kind, ExprKind::Array);

    // An inline component is stored under its new name as the path, here FadeIn, while the type it
    // is based on is the typeName of its object.
    const Member *fade = findMember(root, "FadeIn");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->kind, MemberKind::Component);
    EXPECT_EQ(fade->object->typeName, "NumberAnimation");
    EXPECT_EQ(findMember(root, "Component.onCompleted")->kind, MemberKind::Handler);
    const Member *commit = findMember(root, "TableView.onCommit");
    ASSERT_EQ(commit->kind, MemberKind::Handler);
    ASSERT_TRUE(commit->script->block);
    // The two statements are the let declaration and the setData call. The line break between them
    // is enough to separate them, as the source has no semicolon there.
    EXPECT_EQ(commit->script->block->body.size(), 2u);
    EXPECT_TRUE(findMember(root, "color")->script->block);
    EXPECT_EQ(findMember(root, "easing.type")->kind, MemberKind::Assignment);
    EXPECT_EQ(findMember(root, "layer.effect")->valueKind, ValueKind::Object);
    EXPECT_EQ(root.members.back().kind, MemberKind::Child);
    EXPECT_EQ(root.members.back().object->typeName, "Rectangle");
    EXPECT_GT(doc->scriptCount, 10);
}

TEST(ZmlParser, ExpressionShapes)
{
    // Kind and op describe the root of the parsed tree, which is the operator that binds loosest.
    // So "a || b && c" must have Or at the root, and both "a + b * c" and "a * b + c" must have
    // Add. In "c ?.5 : 1" the characters "?." are followed by a digit, so they have to be read as
    // a conditional with the number .5 and not as optional chaining.
    struct Case {
        const char *src;
        ExprKind kind;
        Op op;
    } cases[] = {
        {"a || b && c", ExprKind::Logical, Op::Or},
        {"a ?? b", ExprKind::Logical, Op::Coalesce},
        {"a + b * c", ExprKind::Binary, Op::Add},
        {"a * b + c", ExprKind::Binary, Op::Add},
        {"a === b", ExprKind::Binary, Op::StrictEq},
        {"a !== b", ExprKind::Binary, Op::StrictNe},
        {"a | b | c", ExprKind::Binary, Op::BitOr},
        {"a < b == c", ExprKind::Binary, Op::Eq},
        {"x ? 1 : 2", ExprKind::Conditional, Op::None},
        {"a?.b.c", ExprKind::Chain, Op::None},
        {"parent as Flickable", ExprKind::As, Op::None},
        {"-x", ExprKind::Unary, Op::Neg},
        {"!x", ExprKind::Unary, Op::Not},
        {"model[control.textRole]", ExprKind::Index, Op::None},
        {"Math.max(1, 2, 3)", ExprKind::Call, Op::None},
        {"a = 3", ExprKind::Assign, Op::None},
        {"'it\\'s'", ExprKind::String, Op::None},
        {"0x1F", ExprKind::Number, Op::None},
        {".5e1", ExprKind::Number, Op::None},
        {"c ?.5 : 1", ExprKind::Conditional, Op::None},
    };
    for (const Case &c : cases) {
        ParseError err;
        auto s = parseScript(c.src, "expr", &err);
        ASSERT_TRUE(s) << c.src << ": " << err.toString();
        // A script may also be a block, and then it has no single expression, so expr has to be
        // checked before its kind is read.
        ASSERT_TRUE(s->expr) << c.src;
        EXPECT_EQ(s->expr->kind, c.kind) << c.src;
        EXPECT_EQ(s->expr->op, c.op) << c.src;
    }
    auto s = parseScript("1 - 2 - 3", "e", nullptr);
    ASSERT_TRUE(s);
    // Grouped from the left, the tree is (1 - 2) - 3 and the first operand of the root is itself a
    // subtraction. Grouped from the right, the first operand would be the plain number 1.
    EXPECT_EQ(s->expr->args[0]->kind, ExprKind::Binary) << "left associative";
    s = parseScript("0x1F", "e", nullptr);
    EXPECT_EQ(s->expr->number, 31);
    s = parseScript("\"\\u00e9\"", "e", nullptr);
    // The C++ literal hands the parser a quoted escape for code point U+00E9. The text in the tree
    // is UTF-8, in which that character is the two bytes C3 A9.
    EXPECT_EQ(s->expr->text, "\xC3\xA9");
}

// A line break ends a member only where the expression could end. After "10 +" an operand is still
// due, so the 5 on the next line belongs to width, whereas the break after "height: a" closes that
// member. With the semicolon between opacity and x this gives four members.
TEST(ZmlParser, LineBreaksEndMembers)
{
    auto doc = parse("Item {\n  width: 10 +\n    5\n  height: a\n  opacity: b; x: 1\n}\n");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root->members.size(), 4u);
    EXPECT_EQ(doc->root->members[0].script->expr->kind, ExprKind::Binary);
    EXPECT_EQ(doc->root->members[1].script->expr->kind, ExprKind::Identifier);
}

// These words act as keywords only in the place where a declaration uses them. Followed by a colon
// they are ordinary names, which gives seven assignments. The last member uses "property" both
// ways, first as the keyword and then as the name of an int property.
TEST(ZmlParser, ContextualKeywordsAsNames)
{
    auto doc = parse("Item { property: 1; readonly: 2; component: 3; required: 4; default: 5; on: 6; as: 7\n"
                     "  property int property: 8 }");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root->members.size(), 8u);
    EXPECT_EQ(doc->root->members[0].kind, MemberKind::Assignment);
    EXPECT_EQ(doc->root->members[7].kind, MemberKind::Property);
    EXPECT_EQ(doc->root->members[7].path[0], "property");
}

TEST(ZmlParser, Errors)
{
    // Lines and columns count from 1. "Item {" has six characters, so the missing brace is
    // reported at column 7, just past the end. An unterminated string or comment is reported where
    // it starts, not where the input runs out: the quote in the string case is at column 11.
    struct Case {
        const char *src;
        const char *expected;  // prefix "Test.zml:line:col: " then this text
    } cases[] = {
        {"Item {", "Test.zml:1:7: Expected '}' to close the body of Item opened at line 1"},
        {"Item { width: }", "Test.zml:1:15: Expected a value, found '}'"},
        {"Item { width 3 }", "Test.zml:1:14: Expected ':' or '{' after 'width', found number 3"},
        {"item { }", "Test.zml:1:1: Expected a type name (starting with a capital letter), found 'item'"},
        {"Item { x: 1 y: 2 }", "Test.zml:1:13: Expected ';' or a line break after the member, found 'y'"},
        {"Item { x: \"abc }", "Test.zml:1:11: Unterminated string"},
        {"Item { /* x }", "Test.zml:1:8: Unterminated comment"},
        {"Item { x: 1 # 2 }", "Test.zml:1:13: Unexpected character '#'"},
        {"Item { id: 3 }", "Test.zml:1:12: The id must be a plain name"},
        {"Item { id: Foo }", "Test.zml:1:12: The id 'Foo' must start with a lower-case letter or '_'"},
        {"Item { id: a; id: b }", "Test.zml:1:15: The id is set twice"},
        {"Item { readonly property int x }", "Test.zml:1:30: A readonly property needs a value"},
        {"Item { property int x; property int x }", "Test.zml:1:37: Duplicate property name 'x'"},
        {"Item { onClicked: Rectangle {} }", "Test.zml:1:8: A signal handler takes a script, not an object"},
        {"import", "Test.zml:1:7: Expected a module name or a directory after import, found end of input"},
        {"import A.B as t\nItem {}", "Test.zml:1:15: Import qualifier 't' must start with a capital letter"},
        {"import A 1.x\nItem {}", "Test.zml:1:12: Identifier directly after a number"},
        {"", "Test.zml:1:1: Expected an object declaration"},
        {"Item {} Item {}", "Test.zml:1:9: Unexpected 'Item' after the root object"},
        {"Item { x: a +* b }", "Test.zml:1:14: Unexpected '*' in an expression"},
        {"Item { x: { for (;;) {} } }", "Test.zml:1:13: 'for' is not supported in scripts"},
        {"Item { x: f(1, }", "Test.zml:1:16: Unexpected '}' in an expression"},
        {"Item { x: 1 = 2 }", "Test.zml:1:13: Invalid left-hand side of an assignment"},
        {"Item { property list x }", "Test.zml:1:22: Expected '<' after list"},
        {"Item { signal foo }", "Test.zml:1:8: 'signal' declarations are not supported in documents"},
        {"Item { Behavior on { } }", "Test.zml:1:17: Expected ':' or '{' after 'Behavior', found 'on'"},
        {"Item {\n\n   x: 1e+ }", "Test.zml:3:8: Invalid number exponent"},
    };
    for (const Case &c : cases) {
        ParseError err;
        auto doc = parseDocument(c.src, "Test.zml", &err);
        EXPECT_FALSE(doc) << c.src;
        // The whole text is compared, so a change to the wording, the position or the token named
        // in a message has to be made in the table too.
        EXPECT_EQ(err.toString(), c.expected) << c.src;
    }
}

TEST(ZmlParser, DeepNestingIsAnErrorNotACrash)
{
    // A parser that recursed once per parenthesis without a limit could use up the stack here. The
    // limit has to act on the way in, before the closing half of the input is reached.
    std::string deep = "Item { x: " + std::string(100000, '(') + "1" + std::string(100000, ')') + " }";
    ParseError err;
    EXPECT_FALSE(parseDocument(deep, "Deep.zml", &err));
    EXPECT_NE(err.message.find("Nesting too deep"), std::string::npos) << err.toString();
    std::string objects;
    for (int i = 0; i < 5000; ++i)
        objects += "Item { ";
    // The 5000 objects are never closed, so the input has two mistakes. The nesting message must
    // win, which shows that parsing stops at the limit and does not run on to the missing braces.
    EXPECT_FALSE(parseDocument(objects, "Deep.zml", &err));
    EXPECT_NE(err.message.find("Nesting too deep"), std::string::npos);
    std::string unary = "Item { x: " + std::string(100000, '-') + "1 }";
    EXPECT_FALSE(parseDocument(unary, "Deep.zml", &err));
}

// One limit for every kind of nesting, counted the same way: the root object is level
// 1, each object, statement, expression node and pair of parentheses inside another
// adds one. A construct that reaches exactly the limit parses and its unit reads back;
// one level more is the error, at its own line and column.
TEST(ZmlParser, OneNestingLimitForEveryKindOfNesting)
{
    auto repeat = [](const std::string &s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    // Each builder gives a document whose deepest part is at level `levels`.
    struct Kind {
        const char *name;
        // The builders are kept as plain function pointers, and a lambda converts to one only if
        // it captures nothing. That is why repeat is handed in as an argument.
        std::string (*build)(int levels, decltype(repeat) &rep);
    };
    // Most builders repeat n - 2 times because the root object takes level 1 and the innermost
    // operand takes level n. With n = 3, "1+1" has the object at 1, the addition at 2 and its left
    // number at 3. The objects builder repeats n times, as each object is one level. The
    // statements builder repeats n - 4 times: the object, the block, the final expression
    // statement and its identifier b use the other four.
    const Kind kinds[] = {
        {"operator chain", [](int n, decltype(repeat) &rep) { return "Item { x: 1" + rep("+1", n - 2) + " }"; }},
        {"conditionals", [](int n, decltype(repeat) &rep) { return "Item { x: " + rep("a ? 1 : ", n - 2) + "1 }"; }},
        {"parentheses", [](int n, decltype(repeat) &rep) { return "Item { x: " + std::string(n - 2, '(') + "1" + std::string(n - 2, ')') + " }"; }},
        {"unary operators", [](int n, decltype(repeat) &rep) { return "Item { x: " + std::string(n - 2, '!') + "1 }"; }},
        {"member chain", [](int n, decltype(repeat) &rep) { return "Item { x: a" + rep(".parent", n - 2) + " }"; }},
        {"call chain", [](int n, decltype(repeat) &rep) { return "Item { x: f" + rep("()", n - 2) + " }"; }},
        {"index chain", [](int n, decltype(repeat) &rep) { return "Item { x: a" + rep("[0]", n - 2) + " }"; }},
        {"arguments", [](int n, decltype(repeat) &rep) { return "Item { x: " + rep("f(", n - 2) + "1" + std::string(n - 2, ')') + " }"; }},
        {"objects", [](int n, decltype(repeat) &rep) { return rep("Item { ", n) + std::string(n, '}'); }},
        {"statements", [](int n, decltype(repeat) &rep) { return "Item { x: {" + rep("if (a) ", n - 4) + "b } }"; }},
    };
    for (const Kind &k : kinds) {
        std::string fits = k.build(MaxNesting, repeat);
        ParseError err;
        auto doc = parseDocument(fits, "Deep.zml", &err);
        ASSERT_TRUE(doc) << k.name << ": " << err.toString();
        // The reader has a nesting check of its own, so a document exactly at the limit also has
        // to pass through a unit. If the two counted differently, a document that parses could
        // give a unit that does not load.
        std::string unit = writeUnit(*doc);
        std::string why;
        auto back = readUnit(unit.data(), unit.size(), &why);
        ASSERT_TRUE(back) << k.name << ": " << why;
        EXPECT_TRUE(equal(*doc, *back)) << k.name;

        std::string deeper = k.build(MaxNesting + 1, repeat);
        EXPECT_FALSE(parseDocument(deeper, "Deep.zml", &err)) << k.name;
        // The number is spelled out in the message, so this text has to change together with
        // MaxNesting.
        EXPECT_EQ(err.message, "Nesting too deep (at most 256 levels)") << k.name;
        EXPECT_EQ(err.loc.line, 1u) << k.name;
        EXPECT_GT(err.loc.column, 1u) << k.name;
    }
    // Far deeper input: the error, quickly, and nothing overflows on the way back.
    for (const std::string &huge : {"Item { p: 1" + repeat("+1", 300000) + " }",
                                    "Item { p: a" + repeat(".parent", 100000) + " }",
                                    "Item { p: f" + repeat("()", 100000) + " }"}) {
        ParseError err;
        EXPECT_FALSE(parseDocument(huge, "Deep.zml", &err));
        // Calling rfind with position 0 can match only at the start, so this is a prefix test. It
        // fixes the file and line and leaves the column open.
        EXPECT_EQ(err.toString().rfind("Deep.zml:1:", 0), 0u) << err.toString();
    }
    // A unit deeper than any document may be is refused by the reader.
    auto doc = parseDocument("Item { x: a" + repeat(".b", MaxNesting - 2) + " }", "Deep.zml", nullptr);
    ASSERT_TRUE(doc);
    // The document built above ends exactly at the limit: the object is level 1, the 254 member
    // accesses are levels 2 to 255 and the name a is level 256. Since the parser would refuse
    // anything deeper, one more member access is put into the finished tree by hand. The plain
    // pointer is enough because the document keeps owning the expression.
    Expr *e = doc->root->members[0].script->expr.get();
    auto inner = std::make_unique<Expr>();
    inner->kind = ExprKind::Member;
    inner->text = "c";
    // The old operand has to move into the new node before the slot is filled again. Assigning the
    // slot first would destroy the whole chain below it.
    inner->args.push_back(std::move(e->args[0]));
    e->args[0] = std::move(inner);
    std::string unit = writeUnit(*doc);
    std::string why;
    EXPECT_FALSE(readUnit(unit.data(), unit.size(), &why));
    EXPECT_EQ(why, "damaged compiled unit: nesting too deep");
}

// 80,000 declared properties: the duplicate check stays linear.
TEST(ZmlParser, ManyPropertiesAndTheirDuplicate)
{
    // The closing brace is left off so that the same text can be finished in two ways, once as a
    // valid document and once with a repeated property.
    std::string src = "Item {\n";
    for (int i = 0; i < 80000; ++i)
        src += "property int p" + std::to_string(i) + "\n";
    ParseError err;
    auto doc = parseDocument(src + "}", "Many.zml", &err);
    ASSERT_TRUE(doc) << err.toString();
    EXPECT_EQ(doc->root->members.size(), 80000u);
    EXPECT_FALSE(parseDocument(src + "property int p79999\n}", "Many.zml", &err));
    EXPECT_EQ(err.toString(), "Many.zml:80002:14: Duplicate property name 'p79999'");
}

TEST(ZmlUnit, RoundTripGivesTheSameTree)
{
    auto doc = parse(kFullDocument);
    ASSERT_TRUE(doc);
    std::string unit = writeUnit(*doc);
    UnitInfo info;
    ASSERT_TRUE(readUnitInfo(unit.data(), unit.size(), &info));
    EXPECT_EQ(info.version, UnitFormatVersion);
    EXPECT_EQ(info.size, unit.size());
    // The hash covers the source bytes without the terminating zero, the same bytes that the
    // parser was given as a string.
    EXPECT_EQ(info.sourceHash, sourceHash(kFullDocument, std::strlen(kFullDocument)));
    EXPECT_EQ(info.scriptCount, static_cast<std::uint32_t>(doc->scriptCount));
    std::string err;
    auto back = readUnit(unit.data(), unit.size(), &err);
    ASSERT_TRUE(back) << err;
    EXPECT_TRUE(equal(*doc, *back));
    // The size may also come from the header alone (native precompiled units).
    EXPECT_TRUE(readUnit(unit.data(), 0, &err));

    // Special numbers survive exactly.
    auto d2 = parse("Item { a: -0; b: 1e400; c: 0.30000000000000004 }");
    // The string from writeUnit is a temporary that is gone after this statement, yet the tree is
    // used on the next lines. The tree therefore must not point into the unit's bytes.
    auto b2 = readUnit(writeUnit(*d2).data(), 0, &err);
    ASSERT_TRUE(b2);
    EXPECT_TRUE(equal(*d2, *b2));
    // 1e400 is beyond the largest double, about 1.8e308, so it is held as infinity and has to come
    // back as infinity.
    EXPECT_TRUE(std::isinf(b2->root->members[1].script->expr->number));
}

// Trees far larger than a unit's first arena block, with more members and operands
// than the reader reserves ahead: they read back whole, whatever the blocks.
TEST(ZmlUnit, WideTreesRoundTrip)
{
    std::string src = "Item {\n    x: [";
    for (int i = 0; i < 1500; ++i)
        src += (i ? ", " : "") + std::to_string(i * 0.5);
    src += "]\n";
    for (int i = 0; i < 700; ++i)
        src += "    property string a_rather_long_property_name_" + std::to_string(i) + ": \"a text longer than a short one " +
               std::to_string(i) + "\"\n    Item { y: f(" + std::to_string(i) + ", a.b.c, 'k') }\n";
    auto doc = parse(src + "}\n");
    ASSERT_TRUE(doc);
    std::string err;
    auto back = readUnit(writeUnit(*doc).data(), 0, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_TRUE(equal(*doc, *back));
    // One member for x, then a property and an Item in each of the 700 rounds: 1 + 2 * 700 = 1401.
    // The last Item is therefore member 1400.
    ASSERT_EQ(back->root->members.size(), 1401u);
    EXPECT_EQ(back->root->members[0].script->expr->args.size(), 1500u);
    // A call keeps the called expression as operand 0, so in f(699, a.b.c, 'k') operand 1 is the
    // number and operand 2 is a.b.c. The text of a member access is its last name, c.
    EXPECT_EQ(back->root->members[1400].object->members[0].script->expr->args[2]->text, "c");
    EXPECT_EQ(back->exprCount, doc->exprCount);
}

TEST(ZmlUnit, DamagedUnitsAreRejected)
{
    auto doc = parse(kFullDocument);
    std::string unit = writeUnit(*doc);
    std::string err;
    std::string bad = unit;
    bad[0] = 'X';
    EXPECT_FALSE(readUnit(bad.data(), bad.size(), &err));
    EXPECT_EQ(err, "not a compiled unit");
    bad = unit;
    // Byte 4 belongs to the format version, and the message shows the value put there. The version
    // is checked before the body is read.
    bad[4] = 9;
    EXPECT_FALSE(readUnit(bad.data(), bad.size(), &err));
    EXPECT_EQ(err, "unsupported compiled unit version 9");
    EXPECT_FALSE(readUnit(unit.data(), unit.size() - 1, &err));
    EXPECT_EQ(err, "compiled unit size does not match its header");
    // Truncations and random byte flips: always a clean rejection or a valid tree.
    std::mt19937 rng(7);
    // The seed is fixed, so a failure comes back on the next run. Changes start after the header,
    // because damage inside it could be refused before the body is read. A changed byte may still
    // give a valid unit, or even get its old value again, so the result is not checked and the
    // loop only has to get through every read.
    for (int i = 0; i < 3000; ++i) {
        std::string m = unit;
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k)
            m[UnitHeaderSize + rng() % (m.size() - UnitHeaderSize)] = static_cast<char>(rng());
        auto r = readUnit(m.data(), m.size(), &err);
        (void)r;
    }
    for (std::size_t cut = UnitHeaderSize; cut < unit.size(); cut += 7) {
        std::string m = unit.substr(0, cut);
        // The size in the header is set to the shortened length, lowest byte first, or each cut
        // would fail on the size check alone. For a cut at 300, which is 0x12C, byte 8 becomes
        // 0x2C and byte 9 becomes 0x01. Now the body reader itself has to notice that data is
        // missing, and unlike the random changes each of these units must be refused.
        m[8] = static_cast<char>(cut & 0xFF);
        m[9] = static_cast<char>((cut >> 8) & 0xFF);
        m[10] = static_cast<char>((cut >> 16) & 0xFF);
        m[11] = 0;
        EXPECT_FALSE(readUnit(m.data(), m.size(), &err)) << cut;
    }
}
