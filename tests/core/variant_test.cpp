// Variants, text and byte types, environment access and the warning channels.
#include <zglobal.h>
#include <zobject.h>
#include <zvariant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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
    bool ok = true;
    ZVariant("abc").toInt(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ZVariant(0.1 + 0.2).toString(), "0.30000000000000004");
    EXPECT_EQ(ZVariant(40.0).toString(), "40");
    EXPECT_EQ(ZVariant(-std::numeric_limits<double>::infinity()).toString(), "-Infinity");
}

TEST(Variant, ColourTextFormReadsBackWithItsAlpha)
{
    ZColor c = ZColor::fromRgba(0x80FF0000);
    ZVariant v(c);
    EXPECT_EQ(v.toString(), "#80ff0000");
    EXPECT_EQ(ZVariant(v.toString()).toColor().rgba(), 0x80FF0000u);
    EXPECT_EQ(ZVariant("transparent").toColor().rgba(), 0u);
    EXPECT_FALSE(ZVariant("nonsense").toColor().isValid());
    bool ok = true;
    EXPECT_TRUE(ZVariant("nonsense").convertedTo(ZMetaTypeId::ZColor, &ok).isUndefined());
    EXPECT_FALSE(ok);
}

TEST(Variant, ObjectValueIsGuarded)
{
    auto *o = new ZObject;
    ZVariant v(o);
    EXPECT_EQ(v.toObject(), o);
    delete o;
    EXPECT_EQ(v.toObject(), nullptr);
    EXPECT_FALSE(v.toBool());
}

TEST(ByteArray, NullAndEmptyAreDifferent)
{
    EXPECT_TRUE(ZByteArray().isNull());
    EXPECT_FALSE(ZByteArray("").isNull());
    EXPECT_TRUE(ZByteArray("").isEmpty());
    EXPECT_FALSE(ZByteArray() == ZByteArray(""));
    EXPECT_TRUE(ZVariant().toByteArray().isNull());
}

TEST(Environment, UnsetAndEmptyAreDifferent)
{
    ::unsetenv("VERDANT_TEST_VAR");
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
    auto oldZml = zmlInstallMessageHandler([&](const ZObject *o, const std::string &m) {
        zml.push_back(zmlObjectLocation(o) + "|" + m);
    });
    ZObject o;
    zWarning("one");
    zmlWarning(&o, "two");
    zmlWarning(nullptr, "three");  // no object: still delivered
    zInstallMessageHandler(oldPlain);
    zmlInstallMessageHandler(oldZml);
    EXPECT_EQ(plain, (std::vector<std::string>{"one"}));
    EXPECT_EQ(zml, (std::vector<std::string>{"ZObject|two", "|three"}));
}
