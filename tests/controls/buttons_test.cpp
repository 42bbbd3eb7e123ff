// The buttons and toggles, through the engine with the plugin loaded.
#include "controltest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
constexpr ZRgb kAccent = 0xFFE91E63;       // Pink 500, the default accent in the light theme
constexpr ZRgb kHint = 0x60000000;
constexpr ZRgb kForeground = 0xDD000000;
constexpr ZRgb kHighlightedText = 0xFFFFFFFF;
constexpr ZRgb kRipple = 0x10000000;
}  // namespace

class Buttons : public ControlTest {};

TEST_F(Buttons, ImplicitSizes)
{
    ASSERT_TRUE(create(R"(
        Button { id: empty }
        Button { id: labelled; text: "Button" }
        RoundButton { id: round; text: "+" }
        ToolButton { id: tool }
        TabButton { id: shortTab; text: "T" }
        TabButton { id: longTab; text: "A much longer tab label" }
        CheckBox { id: check; text: "Check" }
    )"));
    const double buttonHeight = byVariant(40, 32), touch = byVariant(48, 44);
    // No text, no icon: the background's 64 and buttonHeight plus the insets.
    EXPECT_EQ(number("empty.implicitWidth"), 64);
    EXPECT_EQ(number("empty.implicitHeight"), buttonHeight + 12);
    EXPECT_EQ(number("empty.background.height"), buttonHeight);
    EXPECT_EQ(number("empty.rightPadding"), byVariant(16, 8));  // no text
    EXPECT_EQ(number("labelled.leftPadding"), byVariant(24, 12));
    EXPECT_EQ(number("labelled.rightPadding"), byVariant(24, 12));
    EXPECT_DOUBLE_EQ(number("labelled.implicitWidth"),
                     std::max(64.0, number("labelled.implicitContentWidth") + 2 * byVariant(24, 12)));
    if (!dense()) {
        EXPECT_EQ(number("round.implicitWidth"), 52);
    }
    EXPECT_EQ(number("tool.implicitWidth"), touch);
    EXPECT_EQ(number("tool.implicitHeight"), touch);
    // A tab button: its ripple background has no implicit width, so the width is the
    // content's plus the paddings; the height is at least the touch target.
    for (const char *tab : {"shortTab", "longTab"}) {
        const std::string t = tab;
        EXPECT_DOUBLE_EQ(number(t + ".implicitWidth"), number(t + ".implicitContentWidth") + 24) << t;
        EXPECT_DOUBLE_EQ(number(t + ".implicitHeight"), std::max(touch, number(t + ".implicitContentHeight") + 24)) << t;
    }
    // The check box's height: the largest of background, content and indicator terms.
    const double top = number("check.topPadding"), bottom = number("check.bottomPadding");
    EXPECT_DOUBLE_EQ(number("check.implicitHeight"),
                     std::max({number("check.implicitBackgroundHeight") + number("check.topInset") +
                                   number("check.bottomInset"),
                               number("check.implicitContentHeight") + top + bottom,
                               number("check.implicitIndicatorHeight") + top + bottom}));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Buttons, ContentColourFollowsTheStateTable)
{
    struct Case {
        bool enabled, flat, highlighted, checked;
        ZRgb expected;
    };
    const Case cases[] = {
        {false, false, false, false, kHint},          {false, true, true, true, kHint},
        {true, true, true, false, kAccent},           {true, false, false, true, kAccent},
        {true, true, false, true, kAccent},           {true, false, true, true, kHighlightedText},
        {true, false, true, false, kHighlightedText}, {true, false, false, false, kForeground},
        {true, true, false, false, kForeground},
    };
    std::string body;
    int i = 0;
    for (const auto &c : cases)
        body += "Button { id: b" + std::to_string(i++) + "; text: \"x\"; checkable: true; enabled: " +
                (c.enabled ? "true" : "false") + "; flat: " + (c.flat ? "true" : "false") +
                "; highlighted: " + (c.highlighted ? "true" : "false") + "; checked: " +
                (c.checked ? "true" : "false") + " }\n";
    ASSERT_TRUE(create(body));
    for (i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const std::string b = "b" + std::to_string(i);
        EXPECT_EQ(color(b + ".icon.color"), cases[i].expected) << b;
        EXPECT_EQ(color(b + ".contentItem.color"), cases[i].expected) << b;
    }
}

TEST_F(Buttons, ShadowLayerAndElevationFollowAPress)
{
    ASSERT_TRUE(create(R"(
        Button { id: raised; text: "Raised" }
        Button { id: flatOne; text: "Flat"; flat: true }
        Button { id: off; text: "Off"; enabled: false }
        Button { id: clear; text: "Clear"; Verdant.background: "transparent" }
    )"));
    EXPECT_TRUE(flag("raised.background.layer.enabled"));
    EXPECT_FALSE(flag("flatOne.background.layer.enabled"));
    EXPECT_FALSE(flag("off.background.layer.enabled"));
    EXPECT_FALSE(flag("clear.background.layer.enabled"));  // alpha 0: no shadow
    EXPECT_EQ(number("clear.Verdant.elevation"), 2);
    EXPECT_EQ(number("raised.Verdant.elevation"), 2);
    ZObject *raised = object("raised");
    driver->press(raised);
    EXPECT_TRUE(flag("raised.down"));
    EXPECT_EQ(number("raised.Verdant.elevation"), 8);
    EXPECT_EQ(number("raised.background.layer.effectItem.elevation"), 8);
    driver->release(raised);
    EXPECT_FALSE(flag("raised.down"));
    EXPECT_EQ(number("raised.Verdant.elevation"), 2);
}

TEST_F(Buttons, PillRadiusAndAnApplicationsScale)
{
    ASSERT_TRUE(create(R"(
        Button { id: pill; text: "Pill" }
        Button { id: small; text: "Small"; Verdant.roundedScale: Verdant.SmallScale }
    )"));
    EXPECT_EQ(number("pill.background.radius"), number("pill.background.height") / 2);
    EXPECT_EQ(number("pill.background.layer.effectItem.roundedScale"), number("pill.background.radius"));
    EXPECT_EQ(number("small.background.radius"), 8);
}

TEST_F(Buttons, FlatRoundButtonIsTransparentUntilItStopsBeingFlat)
{
    ASSERT_TRUE(create(R"(
        RoundButton { id: round; text: "+"; flat: true }
    )", "    Verdant.background: \"#ff336699\""));
    EXPECT_EQ(color("round.Verdant.background"), 0x00000000u);
    set("round.flat", ZVariant(false));
    // Reset: the window's background comes back under it.
    EXPECT_EQ(color("round.Verdant.background"), 0xFF336699u);
}

TEST_F(Buttons, DelayButtonTransitionDurations)
{
    ASSERT_TRUE(create(R"(
        DelayButton { id: slow; text: "Slow"; delay: 300 }
        DelayButton { id: fast; text: "Fast"; delay: 100 }
    )"));
    ZObject *slow = object("slow");
    const std::string duration = "slow.transition.animations[0].duration";
    driver->press(slow);
    EXPECT_EQ(number(duration), 300);  // a press on an empty bar
    driver->advance(150);
    EXPECT_DOUBLE_EQ(number("slow.progress"), 0.5);
    driver->release(slow);
    EXPECT_EQ(number(duration), 45);  // a release at 0.5 drains in 0.3 of the delay
    driver->advance(45 * 0.5);        // half-way down: progress 0.25
    EXPECT_NEAR(number("slow.progress"), 0.25, 1e-9);
    driver->press(slow);
    EXPECT_EQ(number(duration), 225);
    driver->advance(300);
    EXPECT_DOUBLE_EQ(number("slow.progress"), 1);
    driver->release(slow);
    EXPECT_EQ(number(duration), 90);

    // Delay 100, held at progress 0.8: 100 × (1 − 0.8) truncates to 19 in the int duration.
    ZObject *fast = object("fast");
    driver->press(fast);
    driver->advance(80);
    EXPECT_DOUBLE_EQ(number("fast.progress"), 0.8);
    EXPECT_EQ(number("fast.transition.animations[0].duration"), 19);
}

TEST_F(Buttons, RippleActivityAndColour)
{
    ASSERT_TRUE(create(R"(
        Button { id: plain; text: "Plain" }
        Button { id: flatHigh; text: "FH"; flat: true; highlighted: true }
        Button { id: off; text: "Off"; enabled: false }
        CheckBox { id: check; text: "Check" }
        RadioButton { id: radio; text: "Radio" }
    )"));
    const std::string plainRipple = "plain.background.children[0]";
    EXPECT_EQ(color(plainRipple + ".color"), kRipple);
    EXPECT_EQ(color("flatHigh.background.children[0].color"), 0x1EE91E63u);  // highlighted ripple colour
    EXPECT_FALSE(flag(plainRipple + ".active"));
    driver->hover(object("plain"));
    EXPECT_TRUE(flag(plainRipple + ".active"));
    driver->hover(object("off"));
    EXPECT_FALSE(flag("off.background.children[0].active"));  // a disabled button's ripple is never active

    // The check box's ripple consults its own enabled, the radio button's does not.
    set("check.indicator.children[0].enabled", ZVariant(false));
    set("radio.indicator.children[0].enabled", ZVariant(false));
    driver->hover(object("check"));
    EXPECT_FALSE(flag("check.indicator.children[0].active"));
    driver->hover(object("radio"));
    EXPECT_TRUE(flag("radio.indicator.children[0].active"));
}

TEST_F(Buttons, WindowAccentAndThemeReachButtonsWithoutRecreatingThem)
{
    ASSERT_TRUE(create(R"(
        Button { id: checkedButton; text: "On"; checkable: true; checked: true }
        Switch { id: toggle; text: "S" }
    )"));
    ZObject *before = object("checkedButton.contentItem");
    EXPECT_EQ(color("checkedButton.contentItem.color"), kAccent);
    // The change reaches the deepest style objects first, the window's last.
    std::vector<std::string> order;
    ZObject *buttonStyle = object("checkedButton.Verdant");
    ZObject *windowStyle = object("root.Verdant");
    ZObject::connect(buttonStyle, "accentChanged", nullptr, [&](ZVariant **) { order.push_back("button"); });
    ZObject::connect(windowStyle, "accentChanged", nullptr, [&](ZVariant **) { order.push_back("window"); });
    set("root.Verdant.accent", ZVariant(8));  // Teal
    EXPECT_EQ(order, (std::vector<std::string>{"button", "window"}));
    EXPECT_EQ(color("checkedButton.contentItem.color"), 0xFF009688u);
    EXPECT_EQ(color("checkedButton.icon.color"), 0xFF009688u);
    set("root.Verdant.theme", ZVariant(1));  // Dark
    EXPECT_EQ(color("checkedButton.contentItem.color"), 0xFF80CBC4u);  // Teal 200
    EXPECT_EQ(color("checkedButton.background.color"), 0x3FCCCCCCu);   // the dark button colour
    EXPECT_EQ(object("checkedButton.contentItem"), before);             // the same items, recoloured
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A theme change announces the theme, the accent, the background and the
// foreground one after the other. A binding that reads several of them runs at the
// first one it hears: a handler of any later signal already reads its new value,
// and the runs after it that compute the same colour announce nothing. A binding
// that reads only the foreground is still old until the foreground is announced.
TEST_F(Buttons, ThemeChangeUpdatesEachBindingAtTheFirstSignalItReads)
{
    ASSERT_TRUE(create(R"(
        Button { id: b; text: "B" }
    )"));
    const ZRgb lightBackground = color("b.background.color");
    ZObject *style = object("b.Verdant");
    struct Seen {
        std::string signal;
        ZRgb background, content;
    };
    std::vector<Seen> seen;
    for (const char *signal : {"themeChanged", "accentChanged", "backgroundChanged", "foregroundChanged"})
        ZObject::connect(style, signal, nullptr, [&, signal](ZVariant **) {
            seen.push_back({signal, color("b.background.color"), color("b.contentItem.color")});
        });
    int backgroundAnnounced = 0;
    ZObject::connect(object("b.background"), "colorChanged", nullptr, [&](ZVariant **) { ++backgroundAnnounced; });
    set("root.Verdant.theme", ZVariant(1));  // Dark
    const ZRgb darkBackground = color("b.background.color");
    EXPECT_NE(darkBackground, lightBackground);
    EXPECT_EQ(color("b.contentItem.color"), 0xFFFFFFFFu);
    const std::vector<std::string> order = {"themeChanged", "accentChanged", "backgroundChanged", "foregroundChanged"};
    ASSERT_EQ(seen.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(seen[i].signal, order[i]);
        EXPECT_EQ(seen[i].background, darkBackground) << order[i];
        EXPECT_EQ(seen[i].content, i + 1 < order.size() ? kForeground : 0xFFFFFFFFu) << order[i];
    }
    EXPECT_EQ(backgroundAnnounced, 1);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Buttons, ContentColourTablesOfTheOtherButtons)
{
    // {type, settings, expected}: each rule of the round, tool and tab buttons.
    struct Case {
        const char *type;
        const char *settings;
        ZRgb expected;
    };
    const Case cases[] = {
        {"RoundButton", "enabled: false; highlighted: true", kHint},
        {"RoundButton", "flat: true; highlighted: true", kAccent},
        {"RoundButton", "highlighted: true", kHighlightedText},
        {"RoundButton", "checkable: true; checked: true", kForeground},  // checked takes no part
        {"RoundButton", "", kForeground},
        {"ToolButton", "enabled: false; checkable: true; checked: true", kHint},
        {"ToolButton", "checkable: true; checked: true", kAccent},
        {"ToolButton", "highlighted: true", kAccent},
        {"ToolButton", "flat: true", kForeground},
        {"TabButton", "enabled: false; checked: true", kHint},
        {"TabButton", "checked: true", kAccent},
        {"TabButton", "", kForeground},
    };
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += std::string(cases[i].type) + " { id: c" + std::to_string(i) + "; text: \"x\"; " + cases[i].settings +
                " }\n";
    ASSERT_TRUE(create(body));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string c = "c" + std::to_string(i);
        EXPECT_EQ(color(c + ".icon.color"), cases[i].expected) << cases[i].type << " " << cases[i].settings;
        EXPECT_EQ(color(c + ".contentItem.color"), cases[i].expected) << cases[i].type << " " << cases[i].settings;
    }
    // The tab button's rule also holds while it is down.
    ZObject *tab = object("c11");
    driver->press(tab);
    EXPECT_EQ(color("c11.contentItem.color"), kAccent);
    driver->release(tab);
}

TEST_F(Buttons, SwitchIconColourTable)
{
    ASSERT_TRUE(create(R"(
        Switch { id: onLight; checked: true }
        Switch { id: onLightOff; checked: true; enabled: false }
        Switch { id: off; checked: false }
        Switch { id: offDisabled; checked: false; enabled: false }
    )"));
    const ZRgb darkened = ZColor::fromRgba(0xFFE91E63).darker(180).rgba();  // switchCheckedTrackColor / 1.8
    EXPECT_EQ(color("onLight.icon.color"), darkened);
    EXPECT_EQ(color("onLightOff.icon.color"), 0x611C1B1Fu);  // switchDisabledCheckedIconColor
    EXPECT_EQ(color("off.icon.color"), 0xFFE7E0ECu);         // switchUncheckedTrackColor
    EXPECT_EQ(color("offDisabled.icon.color"), 0x611C1B1Fu);  // switchDisabledUncheckedIconColor
    set("root.Verdant.theme", ZVariant(1));
    EXPECT_EQ(color("onLight.icon.color"), 0xFFFFFFFFu);     // primaryTextColor in the dark theme
    EXPECT_EQ(color("onLightOff.icon.color"), 0x61E6E1E5u);
    EXPECT_EQ(color("off.icon.color"), 0x0049454Fu);         // fully transparent in the dark theme
    EXPECT_EQ(color("offDisabled.icon.color"), 0x61E6E1E5u);
}
