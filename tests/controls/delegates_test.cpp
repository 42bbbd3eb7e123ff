// The item, check, radio, switch and swipe delegates, through the engine with the
// plugin loaded.
#include "controltest.h"

#include <cmath>

namespace {
constexpr ZRgb kForeground = 0xDD000000, kForegroundDark = 0xFFFFFFFF;
constexpr ZRgb kHint = 0x60000000, kHintDark = 0x4CFFFFFF;
constexpr ZRgb kListHighlight = 0x1E000000, kListHighlightDark = 0x1EFFFFFF;
constexpr ZRgb kRipple = 0x10000000, kRippleDark = 0x20FFFFFF;
constexpr ZRgb kBackground = 0xFFFFFBFE, kBackgroundDark = 0xFF1C1B1F;

const char *const kToggleTypes[] = {"CheckDelegate", "RadioDelegate", "SwitchDelegate"};
const char *const kAllTypes[] = {"ItemDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate",
                                 "SwipeDelegate"};

// Zu alignment flags as the content item receives them.
constexpr int kAlignLeft = 0x1, kAlignCenter = 0x84;
}  // namespace

class Delegates : public ControlTest {
protected:
    // One delegate of each type named `prefix<i>` (i the index in kAllTypes), stacked
    // in a column 200 wide, each with `settings`.
    std::string column(const std::string &prefix, const std::string &settings)
    {
        std::string body = "Item {\n width: 200; height: 400\n";
        for (std::size_t i = 0; i < std::size(kAllTypes); ++i)
            body += std::string(kAllTypes[i]) + " { id: " + prefix + std::to_string(i) + "; y: " +
                    std::to_string(i * 60) + "; width: 200; " + settings + " }\n";
        return body + "}\n";
    }
    // The ripple of a delegate: the background's only ripple (the swipe delegate's
    // comes after its highlight).
    static std::string ripple(const std::string &id, bool swipe)
    {
        return id + ".background.children[" + (swipe ? "1" : "0") + "]";
    }
};

TEST_F(Delegates, ImplicitSizesByVariant)
{
    // A text-only row, the same with a font whose line is 28.8 high (above the Dense
    // limit of delegateHeight − 16 = 24, within the Normal one of 32), a row with
    // insets and a row with a tall icon.
    ASSERT_TRUE(create(column("plain", "text: \"Row\"") + column("big", "text: \"Row\"; font.pixelSize: 24") +
                       column("inset", "text: \"Row\"; topInset: 5; bottomInset: 3") +
                       column("tall", "text: \"Row\"; icon.name: \"add\"; icon.height: 40")));
    const double delegateHeight = byVariant(48, 40);
    for (std::size_t i = 0; i < std::size(kAllTypes); ++i) {
        const std::string n = std::to_string(i), type = kAllTypes[i];
        const bool isSwitch = type == "SwitchDelegate";
        const bool hasIndicator = type != "ItemDelegate" && type != "SwipeDelegate";
        const double vertical = isSwitch ? byVariant(8, 4) : 8;
        EXPECT_EQ(number("plain" + n + ".leftPadding"), 16) << type;
        EXPECT_EQ(number("plain" + n + ".rightPadding"), 16) << type;
        EXPECT_EQ(number("plain" + n + ".topPadding"), vertical) << type;
        EXPECT_EQ(number("plain" + n + ".bottomPadding"), vertical) << type;
        EXPECT_EQ(number("plain" + n + ".implicitHeight"), delegateHeight) << type;
        EXPECT_EQ(number("plain" + n + ".background.implicitHeight"), delegateHeight) << type;
        // The text starts 16 from the leading edge.
        EXPECT_EQ(number("plain" + n + ".contentItem.x"), 16) << type;
        EXPECT_EQ(number("plain" + n + ".contentItem.textRect.x"), 0) << type;
        // Width: text, plus indicator and spacing where there is one, plus the paddings.
        const double text = number("plain" + n + ".contentItem.textRect.width");
        const double indicator = hasIndicator ? number("plain" + n + ".indicator.width") + 16 : 0;
        EXPECT_DOUBLE_EQ(number("plain" + n + ".implicitWidth"), text + indicator + 32) << type;

        // 28.8 high text: within the limit in Normal; above it in Dense, except for the
        // switch delegate, whose Dense limit is 32.
        const double big = number("big" + n + ".implicitContentHeight");
        EXPECT_DOUBLE_EQ(big, 28.8) << type;
        EXPECT_DOUBLE_EQ(number("big" + n + ".implicitHeight"), std::max(delegateHeight, big + 2 * vertical))
            << type;
        if (dense()) {
            EXPECT_DOUBLE_EQ(number("big" + n + ".implicitHeight"), isSwitch ? 40 : 44.8) << type;
        }

        // Insets add to the background term only.
        EXPECT_EQ(number("inset" + n + ".implicitHeight"), delegateHeight + 8) << type;
        // A 40 high icon: the content decides.
        EXPECT_EQ(number("tall" + n + ".implicitContentHeight"), 40) << type;
        EXPECT_EQ(number("tall" + n + ".implicitHeight"), 40 + 2 * vertical) << type;
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, IndicatorSitsAtTheTrailingSideMirroredOrNot)
{
    std::string body = "Item {\n width: 300; height: 600\n";
    int y = 0;
    for (const char *type : kToggleTypes)
        for (const char *kind : {"text", "mirrored", "empty", "emptyMirrored", "blank", "tight"}) {
            const std::string k = kind;
            const std::string text = k == "empty" || k == "emptyMirrored" ? "" : k == "blank" ? " " : "Row";
            body += std::string(type) + " { id: c" + type + "_" + k + "; y: " + std::to_string(y) +
                    "; width: 300; text: \"" + text + "\"" + (k == "tight" ? "; spacing: 0" : "") + " }\n";
            y += 50;
        }
    ASSERT_TRUE(create(body + "}\n"));
    for (const char *type : kToggleTypes)
        for (const char *k : {"mirrored", "emptyMirrored"})
            ControlTest::driver->setMirrored(object("c" + std::string(type) + "_" + k), true);

    for (const char *type : kToggleTypes) {
        const std::string t = "c" + std::string(type);
        const double w = number(t + "_text.indicator.width"), h = number(t + "_text.indicator.height");
        const double top = number(t + "_text.topPadding"), available = number(t + "_text.availableHeight");
        EXPECT_GT(w, 0) << t;  // the indicator's own implicit size
        // Left to right: right edge on the right padding line, centred vertically; the
        // content reserves the indicator and the spacing on the right.
        EXPECT_DOUBLE_EQ(number(t + "_text.indicator.x"), 300 - w - 16) << t;
        EXPECT_DOUBLE_EQ(number(t + "_text.indicator.y"), top + (available - h) / 2) << t;
        EXPECT_DOUBLE_EQ(number(t + "_text.contentItem.rightPadding"), w + 16) << t;
        EXPECT_EQ(number(t + "_text.contentItem.leftPadding"), 0) << t;
        EXPECT_FALSE(flag(t + "_text.contentItem.mirrored")) << t;
        // Mirrored: the left edge on the left padding line, the room on the left.
        EXPECT_TRUE(flag(t + "_mirrored.contentItem.mirrored")) << t;
        EXPECT_EQ(number(t + "_mirrored.indicator.x"), 16) << t;
        EXPECT_DOUBLE_EQ(number(t + "_mirrored.contentItem.leftPadding"), w + 16) << t;
        EXPECT_EQ(number(t + "_mirrored.contentItem.rightPadding"), 0) << t;
        EXPECT_EQ(number(t + "_mirrored.contentItem.alignment"), kAlignLeft) << t;
        // No text: centred between the paddings either way, the room still reserved.
        for (const char *k : {"_empty", "_emptyMirrored"}) {
            EXPECT_DOUBLE_EQ(number(t + k + ".indicator.x"), 16 + (268 - w) / 2) << t << k;
            EXPECT_DOUBLE_EQ(number(t + k + ".contentItem.leftPadding") + number(t + k + ".contentItem.rightPadding"),
                             w + 16)
                << t << k;
        }
        // A blank is text.
        EXPECT_DOUBLE_EQ(number(t + "_blank.indicator.x"), 300 - w - 16) << t;
        // No spacing: the content runs up to the indicator.
        EXPECT_DOUBLE_EQ(number(t + "_tight.contentItem.rightPadding"), w) << t;
    }
    // Text appearing moves the indicator from the middle to the trailing side.
    set("cCheckDelegate_empty.text", ZVariant("Now"));
    EXPECT_DOUBLE_EQ(number("cCheckDelegate_empty.indicator.x"), 300 - number("cCheckDelegate_empty.indicator.width") - 16);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, ContentAlignmentByDisplayMode)
{
    // {display, alignment}: icon only and text under icon centre, the rest align left.
    const std::pair<const char *, int> modes[] = {{"IconOnly", kAlignCenter},
                                                  {"TextOnly", kAlignLeft},
                                                  {"TextBesideIcon", kAlignLeft},
                                                  {"TextUnderIcon", kAlignCenter}};
    std::string body;
    for (std::size_t m = 0; m < std::size(modes); ++m)
        body += column("m" + std::to_string(m) + "_", std::string("text: \"Row\"; display: T.AbstractButton.") +
                                                          modes[m].first);
    body += R"(ItemDelegate { id: rtl; y: 500; width: 200; text: "Row"; icon.name: "add" }
               SwipeDelegate { id: rtlSwipe; y: 560; width: 200; text: "Row"; icon.name: "add"; display: T.AbstractButton.IconOnly })";
    ASSERT_TRUE(create(body));
    // Mirrored: the content lays out right to left (icon on the right, the block at
    // the right edge); the alignment value stays as the rule gives it.
    ControlTest::driver->setMirrored(object("rtl"), true);
    ControlTest::driver->setMirrored(object("rtlSwipe"), true);
    EXPECT_TRUE(flag("rtl.contentItem.mirrored"));
    EXPECT_EQ(number("rtl.contentItem.alignment"), kAlignLeft);
    EXPECT_EQ(number("rtlSwipe.contentItem.alignment"), kAlignCenter);
    EXPECT_GT(number("rtl.contentItem.iconRect.x"), number("rtl.contentItem.textRect.x"));
    EXPECT_DOUBLE_EQ(number("rtl.contentItem.iconRect.x") + number("rtl.contentItem.iconRect.width"),
                     number("rtl.contentItem.width"));
    EXPECT_DOUBLE_EQ(number("rtl.contentItem.iconRect.x") - number("rtl.contentItem.textRect.x") -
                         number("rtl.contentItem.textRect.width"),
                     16);  // the spacing
    for (std::size_t m = 0; m < std::size(modes); ++m)
        for (std::size_t i = 0; i < std::size(kAllTypes); ++i) {
            const std::string id = "m" + std::to_string(m) + "_" + std::to_string(i);
            EXPECT_EQ(number(id + ".contentItem.alignment"), modes[m].second) << kAllTypes[i] << " " << modes[m].first;
            EXPECT_EQ(number(id + ".contentItem.display"), number(id + ".display")) << kAllTypes[i];
        }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, ColourTablesInBothThemes)
{
    ASSERT_TRUE(create(column("on", "text: \"On\"") + column("off", "text: \"Off\"; enabled: false") +
                       column("lit", "text: \"Lit\"; highlighted: true") +
                       column("offLit", "text: \"Off\"; enabled: false; highlighted: true")));
    for (int theme = 0; theme < 2; ++theme) {
        const bool dark = theme == 1;
        if (dark)
            set("root.Verdant.theme", ZVariant(1));
        const ZRgb fg = dark ? kForegroundDark : kForeground, hint = dark ? kHintDark : kHint;
        const ZRgb list = dark ? kListHighlightDark : kListHighlight, rippleColor = dark ? kRippleDark : kRipple;
        const ZRgb surface = dark ? kBackgroundDark : kBackground;
        for (std::size_t i = 0; i < std::size(kAllTypes); ++i) {
            const std::string n = std::to_string(i), type = kAllTypes[i], where = type + (dark ? " dark" : " light");
            const bool swipe = type == "SwipeDelegate";
            EXPECT_EQ(color("on" + n + ".contentItem.color"), fg) << where;
            EXPECT_EQ(color("on" + n + ".icon.color"), fg) << where;
            EXPECT_EQ(color("on" + n + ".contentItem.icon.color"), fg) << where;  // the tint reaches the content
            EXPECT_EQ(number("on" + n + ".contentItem.icon.width"), 24) << where;
            EXPECT_EQ(color("off" + n + ".contentItem.color"), hint) << where;
            EXPECT_EQ(color("off" + n + ".icon.color"), hint) << where;
            EXPECT_EQ(color(ripple("on" + n, swipe) + ".color"), rippleColor) << where;
            if (!swipe) {
                // The background is the highlight, whatever the enabled state.
                EXPECT_EQ(color("on" + n + ".background.color"), 0x00000000u) << where;
                EXPECT_EQ(color("lit" + n + ".background.color"), list) << where;
                EXPECT_EQ(color("offLit" + n + ".background.color"), list) << where;
            } else {
                // An opaque row, the highlight a layer of its own over it.
                for (const char *id : {"on", "lit"})
                    EXPECT_EQ(color(id + n + ".background.color"), surface) << where;
                EXPECT_FALSE(flag("on" + n + ".background.children[0].visible")) << where;
                EXPECT_TRUE(flag("lit" + n + ".background.children[0].visible")) << where;
                EXPECT_EQ(color("lit" + n + ".background.children[0].color"), list) << where;
            }
        }
    }
    // A background set on an ancestor's style object becomes the swipe row's fill.
    set("root.Verdant.background", ZVariant("#ff336699"));
    EXPECT_EQ(color("on4.background.color"), 0xFF336699u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, RippleFollowsHoverFocusAndPressNotHighlight)
{
    ASSERT_TRUE(create(column("d", "text: \"Row\"") + column("lit", "text: \"Lit\"; highlighted: true") +
                       column("off", "text: \"Off\"; enabled: false")));
    for (std::size_t i = 0; i < std::size(kAllTypes); ++i) {
        const std::string n = std::to_string(i), type = kAllTypes[i];
        const bool swipe = type == "SwipeDelegate";
        const std::string r = ripple("d" + n, swipe);
        EXPECT_FALSE(flag(r + ".active")) << type;
        EXPECT_FALSE(flag(ripple("lit" + n, swipe) + ".active")) << type;  // highlighting alone
        EXPECT_DOUBLE_EQ(number(r + ".width"), number("d" + n + ".background.width")) << type;
        EXPECT_DOUBLE_EQ(number(r + ".height"), number("d" + n + ".background.height")) << type;
        EXPECT_TRUE(flag(r + ".clip")) << type;
        EXPECT_EQ(object(r + ".anchor"), object("d" + n)) << type;

        ZObject *d = object("d" + n);
        driver->hover(d);
        EXPECT_TRUE(flag(r + ".active")) << type;
        driver->press(d);
        EXPECT_TRUE(flag(r + ".pressed")) << type;
        driver->release(d);
        EXPECT_FALSE(flag(r + ".pressed")) << type;
        driver->leave();
        EXPECT_FALSE(flag(r + ".active")) << type;
        driver->focusByPointer(object("lit" + n));  // the press gave d focus, not visual focus
        ASSERT_TRUE(driver->focusByTab(d)) << type;
        EXPECT_TRUE(flag("d" + n + ".visualFocus")) << type;
        EXPECT_TRUE(flag(r + ".active")) << type;  // keyboard focus

        // Disabled: inactive when hovered.
        driver->hover(object("off" + n));
        EXPECT_FALSE(flag(ripple("off" + n, swipe) + ".active")) << type;
        EXPECT_FALSE(flag(ripple("off" + n, swipe) + ".enabled")) << type;
    }
    // The check and switch delegates' ripples consult their own enabled state, the
    // radio delegate's does not.
    for (const char *n : {"1", "2", "3"})
        set(std::string("d") + n + ".background.children[0].enabled", ZVariant(false));
    for (const char *n : {"1", "2", "3"}) {
        driver->hover(object(std::string("d") + n));
        EXPECT_EQ(flag(std::string("d") + n + ".background.children[0].active"), std::string(n) == "2") << n;
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, ClickingAndTogglingAsAUser)
{
    ASSERT_TRUE(create(R"(
        Item {
            width: 200; height: 400
            ItemDelegate { id: item; width: 200; text: "Item"; property int clicks: 0; onClicked: clicks += 1 }
            CheckDelegate { id: check; y: 50; width: 200; text: "Check" }
            CheckDelegate { id: tri; y: 100; width: 200; text: "Tri"; tristate: true }
            SwitchDelegate { id: toggle; y: 150; width: 200; text: "Switch" }
            Item {
                y: 200; width: 200; height: 100
                RadioDelegate { id: r1; width: 200; text: "One"; checked: true }
                RadioDelegate { id: r2; y: 50; width: 200; text: "Two" }
            }
        }
    )"));
    driver->click(object("item"));
    driver->click(object("item"));
    EXPECT_EQ(number("item.clicks"), 2);
    EXPECT_FALSE(flag("item.checked"));

    driver->click(object("check"));
    EXPECT_TRUE(flag("check.checked"));
    EXPECT_EQ(number("check.indicator.checkState"), 2);
    driver->click(object("check"));
    EXPECT_EQ(number("check.indicator.checkState"), 0);
    for (int state : {1, 2, 0}) {
        driver->click(object("tri"));
        EXPECT_EQ(number("tri.indicator.checkState"), state);
    }

    // The switch's knob moves to the end and grows.
    const double knobOff = number("toggle.indicator.handle.x");
    driver->click(object("toggle"));
    EXPECT_TRUE(flag("toggle.checked"));
    EXPECT_TRUE(flag("toggle.indicator.checked"));
    EXPECT_EQ(number("toggle.position"), 1);
    EXPECT_GT(number("toggle.indicator.handle.x"), knobOff);

    driver->click(object("r2"));
    EXPECT_TRUE(flag("r2.checked"));
    EXPECT_TRUE(flag("r2.indicator.checked"));
    EXPECT_FALSE(flag("r1.indicator.checked"));
    driver->click(object("r2"));
    EXPECT_TRUE(flag("r2.checked"));  // a click never unchecks a radio
    // Space toggles a focused check delegate.
    driver->focusByPointer(object("item"));
    ASSERT_TRUE(driver->focusByTab(object("check")));
    driver->key(ZVireo::Key_Space, " ");
    EXPECT_TRUE(flag("check.checked"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, SwipingOpenAndClosedByDragging)
{
    ASSERT_TRUE(create(R"(
        SwipeDelegate {
            id: row; width: 200; text: "Swipe me"
            property int clicks: 0
            onClicked: clicks += 1
            property Item plain: Rectangle { color: "blue" }
            swipe.right: Rectangle { objectName: "delete"; color: "red" }
        }
    )"));
    ZObject *row = object("row");
    const std::string r = ripple("row", true);
    const double y = number("row.height") / 2;
    auto at = [&](double x) { return ZVireoControlDriver::mapToWindow(row, {x, y}); };
    // The template runs the document's transition: one smoothed animation.
    EXPECT_EQ(number("row.swipe.transition.animations[0].velocity"), 3);
    EXPECT_EQ(number("row.swipe.transition.animations.length"), 1);

    // The row (background and content) follows the pointer; the ripple goes off.
    driver->scene().pressAt(at(150));
    driver->moveTo(at(100));
    driver->moveTo(at(40));
    EXPECT_DOUBLE_EQ(number("row.swipe.position"), -0.55);
    EXPECT_DOUBLE_EQ(number("row.background.x"), -110);
    EXPECT_DOUBLE_EQ(number("row.contentItem.x"), 16 - 110);
    EXPECT_FALSE(flag(r + ".enabled"));
    EXPECT_FALSE(flag(r + ".active"));  // hovered and down, but swiped
    // The uncovered item lies under the solid row.
    ASSERT_TRUE(object("row.swipe.rightItem"));
    EXPECT_EQ(object("row.children[0]"), object("row.swipe.rightItem"));
    EXPECT_EQ(object("row.children[1]"), object("row.background"));
    EXPECT_TRUE(flag("row.swipe.rightItem.visible"));

    // Released past half: it opens through the transition, 0.45 at 3 per second is
    // 150 ms, cubic in and out.
    driver->scene().releaseAt(at(40));
    EXPECT_EQ(number("row.clicks"), 0);  // a swipe is no click
    const std::pair<double, double> opening[] = {{37.5, 0.0625}, {37.5, 0.5}, {37.5, 0.9375}, {37.5, 1}};
    for (const auto &[step, eased] : opening) {
        driver->advance(step);
        const double p = -0.55 - 0.45 * eased;
        EXPECT_NEAR(number("row.swipe.position"), p, 1e-9) << eased;
        EXPECT_NEAR(number("row.background.x"), p * 200, 1e-9) << eased;
        EXPECT_NEAR(number("row.contentItem.x"), 16 + p * 200, 1e-9) << eased;
        EXPECT_FALSE(flag(r + ".enabled"));
    }
    EXPECT_TRUE(flag("row.swipe.complete"));

    // Dragged back by less than half: it stays open; by more: it closes.
    driver->scene().drag(at(100), at(180));
    driver->advance(500);
    EXPECT_EQ(number("row.swipe.position"), -1);
    driver->scene().pressAt(at(60));
    driver->moveTo(at(100));
    driver->moveTo(at(170));
    EXPECT_DOUBLE_EQ(number("row.swipe.position"), -0.45);
    driver->scene().releaseAt(at(170));
    driver->advance(75);
    EXPECT_NEAR(number("row.swipe.position"), -0.225, 1e-9);
    EXPECT_FALSE(flag(r + ".enabled"));
    driver->advance(75);
    EXPECT_EQ(number("row.swipe.position"), 0);
    EXPECT_EQ(number("row.background.x"), 0);
    // At rest again: the ripple is back for the hovering pointer, and clicks click.
    EXPECT_TRUE(flag(r + ".enabled"));
    EXPECT_TRUE(flag(r + ".active"));
    driver->click(row);
    EXPECT_EQ(number("row.clicks"), 1);
    // Leftwards only: the left side has no item.
    driver->scene().drag(at(40), at(190));
    EXPECT_EQ(number("row.swipe.position"), 0);
    // A background the application sets later goes under the content and stays above
    // the side item.
    value("row.background = row.plain");
    EXPECT_EQ(object("row.children[0]"), object("row.swipe.rightItem"));
    EXPECT_EQ(object("row.children[1]"), object("row.plain"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, AnySwipeOffsetButZeroTurnsTheRippleOff)
{
    ASSERT_TRUE(create(R"(
        SwipeDelegate { id: row; width: 200; text: "Row"; swipe.behind: Rectangle { } }
        SwipeDelegate { id: off; width: 200; text: "Off"; enabled: false }
    )"));
    const std::string r = ripple("row", true);
    driver->hover(object("row"));
    // {position, ripple enabled}, in this order (each from the one before).
    const std::pair<double, bool> cases[] = {{0.01, false}, {0, true}, {-0.5, false}, {-0.0, true}, {1, false}};
    for (const auto &[position, on] : cases) {
        set("row.swipe.position", ZVariant(position));
        EXPECT_EQ(flag(r + ".enabled"), on) << position;
        EXPECT_EQ(flag(r + ".active"), on) << position;
    }
    set("row.swipe.position", ZVariant(-0.5));
    set("row.swipe.position", ZVariant(-0.0));
    EXPECT_EQ(number("1 / row.swipe.position"), -INFINITY);  // the position is -0
    EXPECT_TRUE(flag(r + ".enabled"));
    // A disabled delegate's ripple stays off at position 0.
    EXPECT_EQ(number("off.swipe.position"), 0);
    EXPECT_FALSE(flag(ripple("off", true) + ".enabled"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Delegates, NullIndicatorIsATypeErrorWithoutACrash)
{
    std::string body = "Item {\n width: 200; height: 400\n";
    for (std::size_t i = 0; i < std::size(kToggleTypes); ++i)
        body += std::string(kToggleTypes[i]) + " { id: n" + std::to_string(i) + "; y: " + std::to_string(i * 60) +
                "; width: 200; text: \"Row\"; indicator: null }\n";
    ASSERT_TRUE(create(body + "}\n"));
    for (std::size_t i = 0; i < std::size(kToggleTypes); ++i) {
        const std::string n = "n" + std::to_string(i), type = kToggleTypes[i];
        // The reported failure names the document and the member read of null.
        const std::string where = type + ".zml:";
        const auto reported = std::count_if(warnings.begin(), warnings.end(), [&](const std::string &w) {
            return w.find(where) != std::string::npos && w.find("TypeError") != std::string::npos &&
                   w.find("'width' of null") != std::string::npos;
        });
        EXPECT_EQ(reported, 1) << type << "\n" << allWarnings();
        EXPECT_EQ(number(n + ".contentItem.leftPadding"), 0) << type;  // the other side
        EXPECT_EQ(number(n + ".implicitIndicatorHeight"), 0) << type;
        EXPECT_EQ(number(n + ".implicitHeight"), number(n + ".background.implicitHeight")) << type;
    }
    // Mirrored, the left side's rule fails the same way; the right side gives 0.
    warnings.clear();
    ControlTest::driver->setMirrored(object("n0"), true);
    EXPECT_EQ(number("n0.contentItem.rightPadding"), 0);
    EXPECT_NE(allWarnings().find("TypeError"), std::string::npos) << allWarnings();
    // The delegate still works.
    driver->click(object("n0"));
    EXPECT_TRUE(flag("n0.checked"));
}
