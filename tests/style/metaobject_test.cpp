// The meta-object interface: class information, enumerations, signals,
// invokables and the 67 properties, read back by index and by name.

#include "style_support.h"

using S = ZVireoVerdantStyle;

namespace {
// Shortens access to the static meta-object. Its indices count inherited entries first, so the
// tests add an offset to reach the class's own entries.
const ZMetaObject &mo()
{
    return S::staticMetaObject;
}
}  // namespace

TEST(VerdantMetaObject, ClassInformationAndSuperclass)
{
    EXPECT_STREQ(mo().className(), "ZVireoVerdantStyle");
    // Compares addresses, so the superclass link must point to the base's own static meta-object,
    // not to an equal copy.
    EXPECT_EQ(mo().superClass(), &ZVireoAttachedPropertyPropagator::staticMetaObject);
    const std::pair<const char *, const char *> info[] = {
        {"ZML.Element", "Verdant"},   {"ZML.Attached", "ZVireoVerdantStyle"}, {"ZML.Creatable", "false"},
        {"ZML.UncreatableReason", ""}, {"ZML.AddedInVersion", "512"},
    };
    // Subtracting the offset counts only the entries this class adds. The assertion also protects
    // the indexed reads in the loop.
    ASSERT_EQ(mo().classInfoCount() - mo().classInfoOffset(), 5);
    for (int i = 0; i < 5; ++i) {
        const ZClassInfoData *ci = mo().classInfo(mo().classInfoOffset() + i);
        EXPECT_STREQ(ci->name, info[i].first);
        EXPECT_STREQ(ci->value, info[i].second);
        // The lookup by key must agree with the lookup by index.
        EXPECT_STREQ(mo().classInfoValue(info[i].first), info[i].second);
    }
}

TEST(VerdantMetaObject, Enumerations)
{
    // The scoped flag separates enum class types, here RoundedScale and ContainerStyle, from plain
    // enums.
    struct Case {
        const char *name;
        bool scoped;
        std::vector<std::pair<const char *, int>> keys;
    };
    // Both the order of the enumerations and the order of their keys are checked by position. In
    // RoundedScale the value differs from the position: MediumScale is key 3 but has value 12, so
    // key index and value must not be mixed up.
    const Case cases[] = {
        {"Theme", false, {{"Light", 0}, {"Dark", 1}, {"System", 2}}},
        {"Variant", false, {{"Normal", 0}, {"Dense", 1}}},
        {"Color", false, {{"Red", 0},      {"Pink", 1},        {"Purple", 2},     {"DeepPurple", 3}, {"Indigo", 4},
                          {"Blue", 5},     {"LightBlue", 6},   {"Cyan", 7},       {"Teal", 8},       {"Green", 9},
                          {"LightGreen", 10}, {"Lime", 11},    {"Yellow", 12},    {"Amber", 13},     {"Orange", 14},
                          {"DeepOrange", 15}, {"Brown", 16},   {"Grey", 17},      {"BlueGrey", 18}}},
        {"Shade", false, {{"Shade50", 0},   {"Shade100", 1},   {"Shade200", 2},   {"Shade300", 3},  {"Shade400", 4},
                          {"Shade500", 5},  {"Shade600", 6},   {"Shade700", 7},   {"Shade800", 8},  {"Shade900", 9},
                          {"ShadeA100", 10}, {"ShadeA200", 11}, {"ShadeA400", 12}, {"ShadeA700", 13}}},
        {"RoundedScale", true, {{"NotRounded", 0}, {"ExtraSmallScale", 4}, {"SmallScale", 8}, {"MediumScale", 12},
                                {"LargeScale", 16}, {"ExtraLargeScale", 28}, {"FullScale", 255}}},
        {"ContainerStyle", true, {{"Filled", 0}, {"Outlined", 1}}},
    };
    ASSERT_EQ(mo().enumeratorCount() - mo().enumeratorOffset(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case &c = cases[i];
        const ZMetaEnum e = mo().enumerator(mo().enumeratorOffset() + i);
        EXPECT_STREQ(e.name(), c.name);
        EXPECT_EQ(mo().indexOfEnumerator(c.name), mo().enumeratorOffset() + i);
        EXPECT_EQ(e.isScoped(), c.scoped) << c.name;
        // Asserted because the loop below uses the meta-object's key count to index the expected
        // keys.
        ASSERT_EQ(e.keyCount(), static_cast<int>(c.keys.size())) << c.name;
        for (int k = 0; k < e.keyCount(); ++k) {
            EXPECT_STREQ(e.key(k), c.keys[k].first);
            EXPECT_EQ(e.value(k), c.keys[k].second);
            // Reset for each key, so a success left over from the previous lookup cannot hide a
            // failed one.
            bool ok = false;
            EXPECT_EQ(e.keyToValue(c.keys[k].first, &ok), c.keys[k].second);
            EXPECT_TRUE(ok);
        }
    }
    // Documents name the enumerators through the type ("Verdant.FullScale").
    bool ok = false;
    // This lookup names no enumeration and searches by key alone. FullScale belongs to a scoped
    // enum and must still be found this way.
    EXPECT_EQ(mo().enumValueForKey("FullScale", &ok), 255);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mo().enumValueForKey("Dark", &ok), 1);
}

TEST(VerdantMetaObject, SignalsAndInvokables)
{
    // Position is the signal's index within the class. Code that emits or connects by index
    // depends on this order, as does the +9 used in CallsThroughTheMetaObject.
    const char *signals[14] = {"themeChanged",          "primaryChanged",
                               "accentChanged",         "foregroundChanged",
                               "backgroundChanged",     "elevationChanged",
                               "themeOrAccentChanged",  "primaryHighlightedTextColorChanged",
                               "dialogColorChanged",    "tooltipColorChanged",
                               "toolBarColorChanged",   "toolTextColorChanged",
                               "roundedScaleChanged",   "containerStyleChanged"};
    const int off = mo().methodOffset();
    // Fourteen signals come first, followed by six invokables, which gives 20 methods.
    ASSERT_EQ(mo().methodCount() - off, 20);
    for (int i = 0; i < 14; ++i) {
        const ZMetaMethod m = mo().method(off + i);
        EXPECT_EQ(m.name(), signals[i]);
        EXPECT_EQ(m.methodType(), ZMethodKind::Signal);
        EXPECT_EQ(m.parameterCount(), 0);
        // indexOfSignal() answers with the absolute method index, so the inherited offset is
        // included.
        EXPECT_EQ(mo().indexOfSignal(signals[i]), off + i);
    }
    struct Invokable {
        const char *signature;
        const char *returnType;
        bool cloned;
    };
    // color(Color) is the cloned entry for color(Color,Shade) with its last argument defaulted,
    // and it directly follows the full form. Signatures carry no spaces, since the lookup below
    // uses the same text.
    const Invokable invokables[6] = {
        {"buttonColor(Theme,ZVariant,ZVariant,bool,bool,bool,bool)", "ZColor", false},
        {"color(Color,Shade)", "ZColor", false},
        {"color(Color)", "ZColor", true},
        {"shade(ZColor,Shade)", "ZColor", false},
        {"buttonLeftPadding(bool,bool)", "int", false},
        {"buttonRightPadding(bool,bool,bool)", "int", false},
    };
    // Invokables start at local index 14, right after the signals.
    for (int i = 0; i < 6; ++i) {
        const ZMetaMethod m = mo().method(off + 14 + i);
        EXPECT_STREQ(m.methodSignature(), invokables[i].signature);
        EXPECT_STREQ(m.typeName(), invokables[i].returnType);
        EXPECT_EQ(m.methodType(), ZMethodKind::Method);
        EXPECT_TRUE(m.attributes() & ZMethodAttributes::Const);
        EXPECT_EQ(static_cast<bool>(m.attributes() & ZMethodAttributes::Cloned), invokables[i].cloned);
        EXPECT_EQ(mo().indexOfMethod(invokables[i].signature), off + 14 + i);
    }
    // Local method 14 is buttonColor. Its four bool parameters look alike in the signature, so
    // their names are what tells enabled, flat, highlighted and checked apart.
    EXPECT_EQ(mo().method(off + 14).parameterNames(),
              (std::vector<std::string>{"theme", "background", "accent", "enabled", "flat", "highlighted", "checked"}));

    // The signal emitters map to their indices; other functions to none.
    EXPECT_EQ(S::signalIndex(&S::themeChanged), 0);
    EXPECT_EQ(S::signalIndex(&S::accentChanged), 2);
    EXPECT_EQ(S::signalIndex(&S::containerStyleChanged), 13);
    // resetAccent is a member function of the same class but not a signal, so it gives -1 and not
    // a method index.
    EXPECT_EQ(S::signalIndex(&S::resetAccent), -1);
}

TEST(VerdantMetaObject, Properties)
{
    // RW means writable and resettable, R is read-only with a notify signal, and C is constant
    // with none.
    enum Access { RW, R, C };
    struct Case {
        const char *name;
        const char *type;
        Access access;
        const char *notify;  // null for constants
    };
    // The order is part of what is tested, and the literal indices 0, 6, 45 and 53 below rely on
    // it, so a property inserted in the middle shifts them. The notify signal tells what a value
    // depends on: dividerColor follows the theme alone, textSelectionColor the theme or the
    // accent, and dropShadowColor is constant because both themes use the same value.
    const Case cases[67] = {
        {"theme", "Theme", RW, "themeChanged"},
        {"primary", "ZVariant", RW, "primaryChanged"},
        {"accent", "ZVariant", RW, "accentChanged"},
        {"foreground", "ZVariant", RW, "foregroundChanged"},
        {"background", "ZVariant", RW, "backgroundChanged"},
        {"elevation", "int", RW, "elevationChanged"},
        {"roundedScale", "RoundedScale", RW, "roundedScaleChanged"},
        {"containerStyle", "ContainerStyle", RW, "containerStyleChanged"},
        {"primaryColor", "ZColor", R, "primaryChanged"},
        {"accentColor", "ZColor", R, "accentChanged"},
        {"backgroundColor", "ZColor", R, "backgroundChanged"},
        {"primaryTextColor", "ZColor", R, "themeChanged"},
        {"primaryHighlightedTextColor", "ZColor", R, "primaryHighlightedTextColorChanged"},
        {"secondaryTextColor", "ZColor", R, "themeChanged"},
        {"hintTextColor", "ZColor", R, "themeChanged"},
        {"textSelectionColor", "ZColor", R, "themeOrAccentChanged"},
        {"dropShadowColor", "ZColor", C, nullptr},
        {"dividerColor", "ZColor", R, "themeChanged"},
        {"iconColor", "ZColor", R, "themeChanged"},
        {"iconDisabledColor", "ZColor", R, "themeChanged"},
        {"frameColor", "ZColor", R, "themeChanged"},
        {"rippleColor", "ZColor", R, "themeChanged"},
        {"highlightedRippleColor", "ZColor", R, "themeOrAccentChanged"},
        {"switchUncheckedTrackColor", "ZColor", R, "themeChanged"},
        {"switchCheckedTrackColor", "ZColor", R, "themeOrAccentChanged"},
        {"switchUncheckedHandleColor", "ZColor", R, "themeChanged"},
        {"switchUncheckedHoveredHandleColor", "ZColor", R, "themeChanged"},
        {"switchDisabledUncheckedTrackColor", "ZColor", R, "themeChanged"},
        {"switchDisabledCheckedTrackColor", "ZColor", R, "themeChanged"},
        {"switchDisabledUncheckedTrackBorderColor", "ZColor", R, "themeChanged"},
        {"switchCheckedHandleColor", "ZColor", R, "themeOrAccentChanged"},
        {"switchDisabledUncheckedHandleColor", "ZColor", R, "themeChanged"},
        {"switchDisabledCheckedHandleColor", "ZColor", R, "themeChanged"},
        {"switchDisabledCheckedIconColor", "ZColor", R, "themeChanged"},
        {"switchDisabledUncheckedIconColor", "ZColor", R, "themeChanged"},
        {"scrollBarColor", "ZColor", R, "themeChanged"},
        {"scrollBarHoveredColor", "ZColor", R, "themeChanged"},
        {"scrollBarPressedColor", "ZColor", R, "themeChanged"},
        {"dialogColor", "ZColor", R, "dialogColorChanged"},
        {"backgroundDimColor", "ZColor", R, "themeChanged"},
        {"listHighlightColor", "ZColor", R, "themeChanged"},
        {"tooltipColor", "ZColor", R, "tooltipColorChanged"},
        {"toolBarColor", "ZColor", R, "toolBarColorChanged"},
        {"toolTextColor", "ZColor", R, "toolTextColorChanged"},
        {"spinBoxDisabledIconColor", "ZColor", R, "themeChanged"},
        {"sliderDisabledColor", "ZColor", R, "themeChanged"},
        {"textFieldFilledContainerColor", "ZColor", R, "themeChanged"},
        {"touchTarget", "int", C, nullptr},
        {"buttonVerticalPadding", "int", C, nullptr},
        {"buttonHeight", "int", C, nullptr},
        {"delegateHeight", "int", C, nullptr},
        {"dialogButtonBoxHeight", "int", C, nullptr},
        {"dialogTitleFontPixelSize", "int", C, nullptr},
        {"dialogRoundedScale", "RoundedScale", C, nullptr},
        {"frameVerticalPadding", "int", C, nullptr},
        {"menuItemHeight", "int", C, nullptr},
        {"menuItemVerticalPadding", "int", C, nullptr},
        {"switchIndicatorWidth", "int", C, nullptr},
        {"switchIndicatorHeight", "int", C, nullptr},
        {"switchNormalHandleHeight", "int", C, nullptr},
        {"switchCheckedHandleHeight", "int", C, nullptr},
        {"switchLargestHandleHeight", "int", C, nullptr},
        {"switchDelegateVerticalPadding", "int", C, nullptr},
        {"textFieldHeight", "int", C, nullptr},
        {"textFieldHorizontalPadding", "int", C, nullptr},
        {"textFieldVerticalPadding", "int", C, nullptr},
        {"tooltipHeight", "int", C, nullptr},
    };
    const int off = mo().propertyOffset();
    // The expected table has exactly 67 rows, so a property added to the class needs a row here as
    // well.
    ASSERT_EQ(mo().propertyCount() - off, 67);
    for (int i = 0; i < 67; ++i) {
        const Case &c = cases[i];
        const ZMetaProperty p = mo().property(off + i);
        EXPECT_STREQ(p.name(), c.name) << i;
        EXPECT_EQ(mo().indexOfProperty(c.name), off + i) << c.name;
        EXPECT_STREQ(p.typeName(), c.type) << c.name;
        // These five flags hold for all properties, whatever their access.
        EXPECT_TRUE(p.isReadable() && p.isFinal() && p.isDesignable() && p.isScriptable() && p.isStored()) << c.name;
        // Writable, resettable and constant are each derived from the access column, so a property
        // with a setter but no reset fails.
        EXPECT_EQ(p.isWritable(), c.access == RW) << c.name;
        EXPECT_EQ(p.isResettable(), c.access == RW) << c.name;
        EXPECT_EQ(p.isConstant(), c.access == C) << c.name;
        // A constant has to report that it has no notify signal. The others must name theirs,
        // which is often shared: primary and primaryColor both use primaryChanged.
        if (c.notify)
            EXPECT_EQ(p.notifySignal().name(), c.notify) << c.name;
        else
            EXPECT_FALSE(p.hasNotifySignal()) << c.name;
        // Index 45 is sliderDisabledColor, the one property with a revision, 2 * 256 + 15 = 527.
        // The rest report 0.
        EXPECT_EQ(p.revision(), i == 45 ? 2 * 256 + 15 : 0) << c.name;
    }
    // Indices 0, 6 and 53 are theme, roundedScale and dialogRoundedScale. Their type names are
    // checked above; this adds that the meta-object recognises them as enums and finds the scoped
    // enumerator.
    EXPECT_TRUE(mo().property(off + 0).isEnumType());
    EXPECT_TRUE(mo().property(off + 6).enumerator().isScoped());
    EXPECT_TRUE(mo().property(off + 53).isEnumType());
}

TEST(VerdantMetaObject, CallsThroughTheMetaObject)
{
    StyleTree tree;
    S *style = tree.styled("w");
    // The cast works by class name: the class itself and its base give the object's address, while
    // null or an unrelated name gives null.
    EXPECT_EQ(style->zu_metacast("ZVireoVerdantStyle"), style);
    EXPECT_EQ(style->zu_metacast("ZVireoAttachedPropertyPropagator"), static_cast<void *>(style));
    EXPECT_EQ(style->zu_metacast(nullptr), nullptr);
    EXPECT_EQ(style->zu_metacast("ZVireoTheme"), nullptr);
    EXPECT_EQ(zobject_cast<S>(static_cast<ZObject *>(style)), style);
    EXPECT_EQ(style->metaObject(), &mo());

    // Reading a colour slot gives a colour, never the stored index.
    EXPECT_EQ(style->property("accent").typeId(), ZMetaTypeId::ZColor);
    EXPECT_EQ(hex(style->property("accent").toColor()), "FFE91E63");
    EXPECT_EQ(hex(style->property("background").toColor()), "FFFFFBFE");
    // An enum property arrives in the variant as a plain int, not as a type of its own.
    EXPECT_EQ(style->property("theme").typeId(), ZMetaTypeId::Int);

    // Looks a method up by its exact signature and returns what it produced. A failed call is
    // reported with that signature, but the test goes on with an empty result.
    auto invoke = [&](const char *signature, const ZVariantList &args) {
        ZVariant result;
        EXPECT_TRUE(mo().method(mo().indexOfMethod(signature)).invoke(style, &result, args)) << signature;
        return result;
    };
    // Without a shade argument Red gives the same value as with Shade500 on the next line.
    EXPECT_EQ(hex(invoke("color(Color)", {ZVariant(S::Red)}).toColor()), "FFF44336");
    EXPECT_EQ(hex(invoke("color(Color,Shade)", {ZVariant(S::Red), ZVariant(S::Shade500)}).toColor()), "FFF44336");
    // 19 is one past the last palette entry, BlueGrey (18), so the result is an invalid colour.
    EXPECT_EQ(hex(invoke("color(Color,Shade)", {ZVariant(19), ZVariant(S::Shade500)}).toColor()), "invalid");
    // In the light theme Shade500 has a step of zero, so the grey comes back unchanged.
    EXPECT_EQ(invoke("shade(ZColor,Shade)", {ZVariant(ZColor::fromRgba(0xFF808080)), ZVariant(S::Shade500)})
                  .toColor(),
              ZColor::fromRgba(0xFF808080));
    // Enabled, not flat, not highlighted and without a background, the button takes the plain
    // light colour.
    EXPECT_EQ(hex(invoke("buttonColor(Theme,ZVariant,ZVariant,bool,bool,bool,bool)",
                         {ZVariant(0), ZVariant(), ZVariant(), ZVariant(true), ZVariant(false), ZVariant(false),
                          ZVariant(false)})
                      .toColor()),
              "FFD6D7D7");
    // Paddings depend on the variant in force for the process, so the expected numbers are chosen
    // from it. Dense halves both of these values.
    const bool dense = S::variant() == S::Dense;
    EXPECT_EQ(invoke("buttonLeftPadding(bool,bool)", {ZVariant(true), ZVariant(true)}).toInt(), dense ? 6 : 12);
    EXPECT_EQ(invoke("buttonRightPadding(bool,bool,bool)", {ZVariant(true), ZVariant(true), ZVariant(true)}).toInt(),
              dense ? 8 : 16);

    // Writes and resets by name.
    tree.take();
    // The sequence shows that a reset restores the default for the current theme: Teal is FF009688
    // in the light theme, and after switching to dark and resetting, the accent is Pink at shade
    // 200, FFF48FB1.
    EXPECT_TRUE(style->setProperty("accent", ZVariant(S::Teal)));
    EXPECT_EQ(hex(style->property("accentColor").toColor()), "FF009688");
    EXPECT_TRUE(style->setProperty("theme", ZVariant(S::Dark)));
    EXPECT_TRUE(style->resetProperty("accent"));
    EXPECT_EQ(hex(style->property("accent").toColor()), "FFF48FB1");
    EXPECT_TRUE(style->resetProperty("theme"));
    EXPECT_EQ(style->theme(), S::Light);
    // A write to a property without a setter must report failure through its return value.
    EXPECT_FALSE(style->setProperty("accentColor", ZVariant(S::Teal)));  // read-only

    // Invoking a signal by index emits it.
    tree.take();
    // Local index 9 is tooltipColorChanged in the signal list above. A signal returns nothing, so
    // the result pointer may be null.
    EXPECT_TRUE(mo().method(mo().methodOffset() + 9).invoke(style, nullptr, {}));
    // The log was emptied just before the call, so it must hold this one signal and nothing else.
    EXPECT_EQ(tree.take(), (std::vector<std::string>{"w.tooltipColorChanged"}));
}

// A property's read calls its accessor; a meta-call routed through the class serves
// the same read from the static meta-call. Both give the same value, in every state
// the derived colours depend on, into an empty value and into one holding another.
TEST(VerdantMetaObject, ReadsAgreeThroughAccessorAndMetaCall)
{
    StyleTree tree;
    S *style = tree.styled("w");
    const int off = mo().propertyOffset();
    // The state text serves only to label failures.
    auto compareAll = [&](const char *state) {
        for (int i = 0; off + i < mo().propertyCount(); ++i) {
            const ZMetaProperty p = mo().property(off + i);
            const ZVariant direct = p.read(style);
            ZVariant routed;
            // Starts out as a string so that the meta-call has to replace both the type and the
            // value of what it is given.
            ZVariant overwritten("old");
            // The first argument slot is where the meta-call puts the value it reads.
            ZVariant *argv[1] = {&routed};
            // A failed assertion leaves only this lambda. The test then continues with the next
            // state.
            ASSERT_TRUE(ZMetaObject::metacall(style, ZMetaCall::ReadProperty, off + i, argv)) << p.name();
            argv[0] = &overwritten;
            ASSERT_TRUE(ZMetaObject::metacall(style, ZMetaCall::ReadProperty, off + i, argv)) << p.name();
            // Two empty variants could agree with each other, so the direct read must also hold a
            // value.
            EXPECT_TRUE(direct.isValid()) << state << " " << p.name();
            EXPECT_EQ(direct.typeId(), routed.typeId()) << state << " " << p.name();
            EXPECT_EQ(direct, routed) << state << " " << p.name();
            EXPECT_EQ(direct, overwritten) << state << " " << p.name();
        }
    };
    compareAll("defaults");
    // Moves each writable property except primary away from its default, mixing free colours with
    // a palette index so that both kinds of stored value are read back.
    style->setTheme(S::Dark);
    style->setAccent(ZVariant("#336699"));
    style->setBackground(ZVariant(S::Teal));
    style->setForeground(ZVariant("#80FF0000"));
    style->setElevation(6);
    style->setRoundedScale(S::RoundedScale::MediumScale);
    style->setContainerStyle(S::ContainerStyle::Outlined);
    compareAll("dark, custom colours");
    // Agreement alone would not show that the writes took effect, so three values are also checked
    // against what was set. Outlined is enumerator 1.
    EXPECT_EQ(hex(mo().property(mo().indexOfProperty("accent")).read(style).toColor()), "FF336699");
    EXPECT_EQ(mo().property(mo().indexOfProperty("elevation")).read(style).toInt(), 6);
    EXPECT_EQ(mo().property(mo().indexOfProperty("containerStyle")).read(style).toInt(), 1);
}
