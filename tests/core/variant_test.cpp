// Variants, text and byte types, environment access and the warning channels.
#include <zglobal.h>
#include <zobject.h>
#include <zvariant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Fixes the behaviour of ZVariant: how kinds are told apart, converted, compared, copied and
// moved. Several tests run a table of values through the same checks and print the kinds or texts
// involved on failure. Those on copying and moving keep a shared pointer inside a user value and
// compare its use count before and after, which exposes a lost or doubled release. The remaining
// tests cover null against empty in byte arrays and environment variables, and the capture of the
// two warning channels.
TEST(Variant, TellsKindsApart)
{
    EXPECT_TRUE(ZVariant().isUndefined());
    EXPECT_TRUE(ZVariant::null().isNull());
    EXPECT_FALSE(ZVariant::null().isUndefined());
    EXPECT_EQ(ZVariant(3).typeId(), ZMetaTypeId::Int);
    EXPECT_EQ(ZVariant(3.0).typeId(), ZMetaTypeId::Double);
    EXPECT_EQ(ZVariant(3), ZVariant(3.0));  // equal by value across the two number kinds
    EXPECT_NE(ZVariant("3"), ZVariant(3));
    EXPECT_EQ(ZVariant(static_cast<ZObject *>(nullptr)).typeId(), ZMetaTypeId::Nullptr);
}

TEST(Variant, Conversions)
{
    struct Case {
        ZVariant v;
        bool truthy;
        int asInt;
    };
    // Text is true when it is not empty, so "0" is true yet converts to 0. Fractions are cut
    // towards zero, so -2.7 gives -2 and not -3, and NaN gives false and 0. Spaces around a number
    // are ignored.
    const Case cases[] = {
        {ZVariant(), false, 0},         {ZVariant::null(), false, 0},  {ZVariant(0.0), false, 0},
        {ZVariant(std::nan("")), false, 0}, {ZVariant(-2.7), true, -2},   {ZVariant(2.7), true, 2},
        {ZVariant(""), false, 0},       {ZVariant("0"), true, 0},      {ZVariant(" 12 "), true, 12},
        {ZVariant(true), true, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.v.toBool(), c.truthy) << c.v.toString().toStdString();
        EXPECT_EQ(c.v.toInt(), c.asInt) << c.v.toString().toStdString();
    }
    // Starts as true so that the check proves toInt wrote the failure.
    bool ok = true;
    ZVariant("abc").toInt(&ok);
    EXPECT_FALSE(ok);
    // The text keeps enough digits to read back as the same double, while a whole number such as
    // 40.0 prints without a decimal part.
    EXPECT_EQ(ZVariant(0.1 + 0.2).toString(), "0.30000000000000004");
    EXPECT_EQ(ZVariant(40.0).toString(), "40");
    EXPECT_EQ(ZVariant(-std::numeric_limits<double>::infinity()).toString(), "-Infinity");
}

TEST(Variant, ColourTextFormReadsBackWithItsAlpha)
{
    // The top byte is alpha: 0x80 is about half opaque, followed by red FF, green 00 and blue 00.
    // The text form keeps that order, alpha first.
    ZColor c = ZColor::fromRgba(0x80FF0000);
    ZVariant v(c);
    EXPECT_EQ(v.toString(), "#80ff0000");
    EXPECT_EQ(ZVariant(v.toString()).toColor().rgba(), 0x80FF0000u);
    EXPECT_EQ(ZVariant("transparent").toColor().rgba(), 0u);
    EXPECT_FALSE(ZVariant("nonsense").toColor().isValid());
    bool ok = true;
    // A failed conversion gives an undefined value and clears ok, whereas toColor() on the same
    // text gives an invalid colour.
    EXPECT_TRUE(ZVariant("nonsense").convertedTo(ZMetaTypeId::ZColor, &ok).isUndefined());
    EXPECT_FALSE(ok);
}

// Plain kinds (undefined, null, booleans, numbers, colours) are copied and moved in
// place; every other kind keeps its own copy, move and destruction. Every pair of
// kinds is assigned both ways, so a value that changes between the two groups is
// covered; a shared value's count shows nothing is lost or destroyed twice.
TEST(Variant, CopiesMovesAndAssignmentsKeepEveryKind)
{
    ZObject object;
    auto shared = std::make_shared<int>(7);
    // The 40-character string is too long for the inline buffer of common std::string
    // implementations, so copying it involves heap memory.
    const std::vector<ZVariant> values = {
        ZVariant(), ZVariant::null(), ZVariant(true), ZVariant(-3), ZVariant(2.5),
        ZVariant(std::string(40, 's')), ZVariant(ZByteArray("bytes")), ZVariant(ZColor::fromRgba(0x80FF0000)),
        ZVariant(ZColor()), ZVariant(ZFont()), ZVariant::fromUrl("file:icon.png"), ZVariant(&object),
        ZVariant(ZVariantList{ZVariant(1), ZVariant("x")}), ZVariant(ZVariantMap{{"k", ZVariant(2)}}),
        ZVariant(ZVariantUser{ZMetaTypeId::FirstUser, shared}),
    };
    // Read after the list is built, so the reference held by its user value is part of the
    // baseline.
    const long baseCount = shared.use_count();
    // The kind is compared as well, because == alone would accept an int 3 that had turned into a
    // double 3.0.
    auto same = [](const ZVariant &a, const ZVariant &b) { return a.typeId() == b.typeId() && a == b; };
    for (const ZVariant &from : values) {
        ZVariant copied(from);
        EXPECT_TRUE(same(copied, from)) << from.typeId();
        ZVariant moved(std::move(copied));
        EXPECT_TRUE(same(moved, from)) << from.typeId();
        // The const reference makes the next line a copy assignment of the value onto itself,
        // which must not release the contents before reading them.
        const ZVariant &alias = moved;
        moved = alias;
        EXPECT_TRUE(same(moved, from)) << from.typeId();
        // With 15 values this covers 225 pairs, each assigned once by copy and once by move.
        for (const ZVariant &to : values) {
            ZVariant target(to);
            target = from;
            EXPECT_TRUE(same(target, from)) << to.typeId() << " = " << from.typeId();
            ZVariant source(from);
            ZVariant other(to);
            other = std::move(source);
            EXPECT_TRUE(same(other, from)) << to.typeId() << " = moved " << from.typeId();
        }
    }
    // No space is reserved, so the vector reallocates as it grows to 60 elements and the variants
    // already in it are relocated too.
    std::vector<ZVariant> grown;
    for (int round = 0; round < 4; ++round)
        for (const ZVariant &v : values)
            grown.push_back(v);
    for (std::size_t i = 0; i < grown.size(); ++i)
        EXPECT_TRUE(same(grown[i], values[i % values.size()]));
    // Destroys the copies before the count is read; one left alive would keep it above the
    // baseline.
    grown.clear();
    EXPECT_EQ(shared.use_count(), baseCount);
}

// A move leaves the source of the kind it had, emptied, as the standard variant's
// own move does; a value moved onto itself keeps what it holds.
TEST(Variant, MovedFromValuesKeepTheirKindAndSelfMoveKeepsTheValue)
{
    ZObject object;
    auto shared = std::make_shared<int>(3);
    const std::vector<ZVariant> values = {
        ZVariant(std::string(40, 't')), ZVariant::fromUrl("file:a-long-enough-name-for-the-heap.png"),
        ZVariant(&object), ZVariant(ZVariantUser{ZMetaTypeId::FirstUser, shared}),
    };
    const long baseCount = shared.use_count();
    for (const ZVariant &from : values) {
        ZVariant source(from);
        ZVariant moved(std::move(source));
        // Reading a moved-from value is intended here: its kind must survive even though its
        // contents are gone.
        EXPECT_EQ(source.typeId(), from.typeId());
        ZVariant again(from);
        ZVariant target(from);
        target = std::move(again);
        EXPECT_EQ(again.typeId(), from.typeId());
        EXPECT_TRUE(target == from);
        // A non-const reference this time, so that std::move selects move assignment with the same
        // object on both sides.
        ZVariant &alias = target;
        target = std::move(alias);
        EXPECT_TRUE(target == from) << from.typeId();
    }
    EXPECT_EQ(shared.use_count(), baseCount);
    EXPECT_EQ(ZVariant::fromUrl("file:a-long-enough-name-for-the-heap.png").urlText(),
              "file:a-long-enough-name-for-the-heap.png");
}

// Equality of every pair of plain kinds, and of a plain kind against the others:
// numbers by value across int and double, NaN equal to nothing, a boolean never equal
// to a number, undefined and null each equal only to themselves.
TEST(Variant, EqualityOfPlainKinds)
{
    const double nan = std::nan("");
    struct Case {
        ZVariant a, b;
        bool equal;
    };
    // Kinds are not converted to make them match: the text "#102030" differs from the colour it
    // spells, and 0 differs from empty text. Two invalid colours are equal, and so are 0.0 and
    // -0.0.
    const Case cases[] = {
        {ZVariant(), ZVariant(), true},
        {ZVariant::null(), ZVariant::null(), true},
        {ZVariant(), ZVariant::null(), false},
        {ZVariant(true), ZVariant(true), true},
        {ZVariant(true), ZVariant(false), false},
        {ZVariant(true), ZVariant(1), false},
        {ZVariant(4), ZVariant(4), true},
        {ZVariant(4), ZVariant(5), false},
        {ZVariant(4), ZVariant(4.0), true},
        {ZVariant(2.5), ZVariant(2.5), true},
        {ZVariant(nan), ZVariant(nan), false},
        {ZVariant(0.0), ZVariant(-0.0), true},
        {ZVariant(ZColor::fromRgba(0xFF102030)), ZVariant(ZColor::fromRgba(0xFF102030)), true},
        {ZVariant(ZColor::fromRgba(0xFF102030)), ZVariant(ZColor::fromRgba(0x80102030)), false},
        {ZVariant(ZColor()), ZVariant(ZColor()), true},
        {ZVariant(ZColor::fromRgba(0xFF102030)), ZVariant("#102030"), false},
        {ZVariant(0), ZVariant(""), false},
        {ZVariant(), ZVariant(""), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.toString().toStdString() << " == " << c.b.toString().toStdString();
        // Checked in both directions, since operands of different kinds could take different paths
        // depending on which stands on the left.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.toString().toStdString() << " == " << c.a.toString().toStdString();
    }
}

TEST(Variant, ObjectValueIsGuarded)
{
    auto *o = new ZObject;
    ZVariant v(o);
    EXPECT_EQ(v.toObject(), o);
    delete o;
    // The variant notices the deletion and gives null instead of a dangling pointer, and its truth
    // value changes with it.
    EXPECT_EQ(v.toObject(), nullptr);
    EXPECT_FALSE(v.toBool());
}

TEST(ByteArray, NullAndEmptyAreDifferent)
{
    EXPECT_TRUE(ZByteArray().isNull());
    EXPECT_FALSE(ZByteArray("").isNull());
    EXPECT_TRUE(ZByteArray("").isEmpty());
    EXPECT_FALSE(ZByteArray() == ZByteArray(""));
    // An undefined variant becomes the null byte array, not the empty one, so the absence of a
    // value survives the conversion.
    EXPECT_TRUE(ZVariant().toByteArray().isNull());
}

TEST(Environment, UnsetAndEmptyAreDifferent)
{
    ::unsetenv("VERDANT_TEST_VAR");
    // A null result means the variable is not set; one set to empty text gives an empty result
    // that is not null.
    EXPECT_TRUE(zgetenv("VERDANT_TEST_VAR").isNull());
    ::setenv("VERDANT_TEST_VAR", "", 1);
    EXPECT_FALSE(zgetenv("VERDANT_TEST_VAR").isNull());
    EXPECT_TRUE(zgetenv("VERDANT_TEST_VAR").isEmpty());
    ::setenv("VERDANT_TEST_VAR", "Dense", 1);
    EXPECT_EQ(zgetenv("VERDANT_TEST_VAR").toStdString(), "Dense");
    ::unsetenv("VERDANT_TEST_VAR");
}

TEST(Warnings, BothChannelsCanBeCaptured)
{
    std::vector<std::string> plain, zml;
    auto oldPlain = zInstallMessageHandler([&](const std::string &m) { plain.push_back(m); });
    // This handler also receives the object, and records its location before the bar. For the
    // unnamed object that is "ZObject"; for a null object it is empty, hence "|three".
    auto oldZml = zmlInstallMessageHandler([&](const ZObject *o, const std::string &m) {
        zml.push_back(zmlObjectLocation(o) + "|" + m);
    });
    ZObject o;
    zWarning("one");
    zmlWarning(&o, "two");
    zmlWarning(nullptr, "three");  // no object: still delivered
    // Both handlers refer to local vectors, so the old ones return before those go out of scope.
    zInstallMessageHandler(oldPlain);
    zmlInstallMessageHandler(oldZml);
    // Only "one" arrives here: warnings sent through zmlWarning do not reach the plain handler as
    // well.
    EXPECT_EQ(plain, (std::vector<std::string>{"one"}));
    EXPECT_EQ(zml, (std::vector<std::string>{"ZObject|two", "|three"}));
}
