// The slider, the range slider and the dial, through the engine with the plugin loaded.
#include "controltest.h"

#include <zvireoitem.h>

#include <cmath>
#include <set>

namespace {
constexpr ZRgb kAccent = 0xFFE91E63;      // Pink 500, the light theme's accent
constexpr ZRgb kDarkAccent = 0xFFF48FB1;  // Pink 200, the dark theme's
constexpr ZRgb kHighlighted = 0xFFFFFFFF;  // primaryHighlightedTextColor without a foreground
constexpr ZRgb kDisabled = 0xFF9E9E9E;
constexpr ZRgb kDarkDisabled = 0xFF616161;
constexpr ZRgb kHint = 0x60000000;
constexpr ZRgb kDarkHint = 0x4CFFFFFF;
constexpr double kHandle = 20;  // the handle's own implicit size

// The accent at opacity 0.33 (0.33 × 255 rounds to 84).
constexpr ZRgb track(ZRgb accent) { return (accent & 0x00FFFFFFu) | 0x54000000u; }
}  // namespace

class Sliders : public ControlTest {
protected:
    static std::string trackOf(const std::string &id) { return id + ".background.children[0]"; }
    static std::string tick(const std::string &id, int i)
    {
        return trackOf(id) + ".repeater.itemAt(" + std::to_string(i) + ")";
    }
    int ticks(const std::string &id) { return static_cast<int>(number(trackOf(id) + ".repeater.count")); }
    ZVireoItem *item(const std::string &expression) { return zobject_cast<ZVireoItem>(object(expression)); }
    // The ticks drawn in primaryHighlightedTextColor.
    std::set<int> lit(const std::string &id)
    {
        std::set<int> s;
        for (int i = 0; i < ticks(id); ++i)
            if (color(tick(id, i) + ".color") == kHighlighted)
                s.insert(i);
        return s;
    }
    // A point of an item's own coordinates in the window.
    ZVireoPoint inWindow(const std::string &expression, double x, double y)
    {
        ZVireoItem *i = item(expression);
        return i ? i->mapToScene({x, y}) : ZVireoPoint{};
    }
    ZVireoPoint centreInWindow(const std::string &expression)
    {
        ZVireoItem *i = item(expression);
        return i ? i->mapToScene({i->width() / 2, i->height() / 2}) : ZVireoPoint{};
    }
    // A point of a control (its own coordinates) in the window.
    ZVireoPoint at(const std::string &id, double x, double y) { return inWindow(id, x, y); }
};

TEST_F(Sliders, ImplicitSizesAndPlacementInBothOrientations)
{
    ASSERT_TRUE(create(R"(
        Slider { id: h }
        Slider { id: v; orientation: Zu.Vertical }
        RangeSlider { id: rh }
        RangeSlider { id: rv; orientation: Zu.Vertical }
        Slider { id: inset; leftInset: 10; rightInset: 15; topInset: 1 }
        RangeSlider { id: big; second.handle: Item { implicitWidth: 240; implicitHeight: 60 } }
    )"));
    for (const char *id : {"h", "rh"}) {
        const std::string s = id;
        EXPECT_EQ(number(s + ".implicitWidth"), 200) << s;
        EXPECT_EQ(number(s + ".implicitHeight"), 48) << s;
        EXPECT_EQ(number(s + ".padding"), 6) << s;
        // The strip: along the available width, 4 thick, centred across.
        EXPECT_EQ(number(s + ".background.x"), 6) << s;
        EXPECT_EQ(number(s + ".background.y"), 6 + (36 - 4) / 2) << s;
        EXPECT_EQ(number(s + ".background.width"), 188) << s;
        EXPECT_EQ(number(s + ".background.height"), 4) << s;
        // Not discrete: the track runs between the handle's centres at either end.
        EXPECT_EQ(number(trackOf(s) + ".x"), kHandle / 2) << s;
        EXPECT_EQ(number(trackOf(s) + ".width"), 188 - kHandle) << s;
        EXPECT_EQ(number(trackOf(s) + ".radius"), 2) << s;
        EXPECT_EQ(ticks(s), 0) << s;
    }
    for (const char *id : {"v", "rv"}) {
        const std::string s = id;
        EXPECT_EQ(number(s + ".implicitWidth"), 48) << s;
        EXPECT_EQ(number(s + ".implicitHeight"), 200) << s;
        EXPECT_EQ(number(s + ".background.x"), 6 + (36 - 4) / 2) << s;
        EXPECT_EQ(number(s + ".background.width"), 4) << s;
        EXPECT_EQ(number(s + ".background.height"), 188) << s;
        EXPECT_EQ(number(trackOf(s) + ".y"), kHandle / 2) << s;
        EXPECT_EQ(number(trackOf(s) + ".height"), 188 - kHandle) << s;
    }
    // Handles at their own size: the slider's at value 0, the range slider's at 0 and 1.
    EXPECT_EQ(number("h.handle.width"), kHandle);
    EXPECT_EQ(number("h.handle.x"), 6);
    EXPECT_EQ(number("h.handle.y"), 6 + (36 - kHandle) / 2);
    EXPECT_EQ(number("v.handle.y"), 6 + 188 - kHandle);  // vertical: from at the bottom
    EXPECT_EQ(number("rh.first.handle.x"), 6);
    EXPECT_EQ(number("rh.second.handle.x"), 6 + 188 - kHandle);
    EXPECT_EQ(number("rv.second.handle.y"), 6);
    // Insets count against the background's implicit size.
    EXPECT_EQ(number("inset.implicitWidth"), 225);
    EXPECT_EQ(number("inset.implicitHeight"), 49);
    // The larger handle sizes the range slider; the track still follows the first one.
    EXPECT_EQ(number("big.implicitWidth"), 252);
    EXPECT_EQ(number("big.implicitHeight"), 72);
    EXPECT_EQ(number(trackOf("big") + ".x"), kHandle / 2);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DiscretenessAndTickCountAtItsBoundaries)
{
    struct Case {
        const char *type, *settings;
        bool discrete;
        int ticks;
    };
    // 200 wide: available 188, length-to-thickness ratio 47 (46 steps are the most).
    const Case cases[] = {
        {"Slider", "to: 1; stepSize: 0.1", true, 11},
        {"Slider", "to: 0.3; stepSize: 0.1", false, 0},  // 2.9999999999999996 steps
        {"Slider", "to: 46; stepSize: 1", true, 47},
        {"Slider", "to: 47; stepSize: 1", false, 0},
        {"Slider", "to: 1; stepSize: 0.1; snapMode: Slider.NoSnap", false, 0},
        {"Slider", "to: 1; stepSize: 0.1; snapMode: Slider.SnapOnRelease", false, 0},
        {"Slider", "to: 1; stepSize: 0", false, 0},
        {"Slider", "to: 1; stepSize: -0.1", false, 0},
        {"Slider", "from: 1; to: 0; stepSize: 0.1", true, 11},  // the span counts, not its sign
        {"Slider", "width: 12; to: 1; stepSize: 0.1", false, 0},  // no available length: ratio 0
        {"Slider", "orientation: Zu.Vertical; height: 200; to: 46; stepSize: 1", true, 47},
        {"Slider", "orientation: Zu.Vertical; height: 200; to: 47; stepSize: 1", false, 0},
        // The range slider: 0..100 by 10 needs more than 40 available pixels.
        {"RangeSlider", "width: 300; to: 100; stepSize: 10", true, 11},
        {"RangeSlider", "width: 52; to: 100; stepSize: 10", false, 0},
        {"RangeSlider", "width: 53; to: 100; stepSize: 10", true, 11},
        {"RangeSlider", "to: 0.3; stepSize: 0.1", false, 0},
        {"RangeSlider", "to: 1; stepSize: 0.1", true, 11},
        {"RangeSlider", "to: 1; stepSize: 0.1; snapMode: Slider.NoSnap", false, 0},
    };
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string settings = cases[i].settings;
        const bool snaps = settings.find("snapMode") != std::string::npos;
        const bool sized = settings.find("width") != std::string::npos;
        body += std::string(cases[i].type) + " { id: c" + std::to_string(i) + "; " + (sized ? "" : "width: 200; ") +
                (snaps ? "" : "snapMode: Slider.SnapAlways; ") + settings + " }\n";
    }
    ASSERT_TRUE(create(body));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string c = "c" + std::to_string(i);
        const std::string what = std::string(cases[i].type) + " { " + cases[i].settings + " }";
        EXPECT_EQ(flag(c + ".__isDiscrete"), cases[i].discrete) << what;
        ASSERT_EQ(ticks(c), cases[i].ticks) << what;
        const bool horizontal = flag(c + ".horizontal");
        const std::string along = horizontal ? ".width" : ".height";
        const double length = number(c + ".background" + along);
        // A discrete track reaches 2 pixels beyond the handle's end positions.
        EXPECT_EQ(number(trackOf(c) + along), length - kHandle + (cases[i].discrete ? 4 : 0)) << what;
        if (length == 0)
            continue;
        // Each tick's centre lies where the handle's centre is at that position.
        for (int t = 0; t < cases[i].ticks; ++t) {
            const double p = double(t) / (cases[i].ticks - 1);
            const std::string start = trackOf(c) + (horizontal ? ".x" : ".y");
            const std::string ti = tick(c, t);
            const double centre = number(start) + number(ti + (horizontal ? ".x" : ".y")) + 1;
            EXPECT_NEAR(centre, kHandle / 2 + p * (length - kHandle), 1e-9) << what << " tick " << t;
            EXPECT_EQ(number(ti + (horizontal ? ".y" : ".x")), 1) << what << " tick " << t;  // centred across
            EXPECT_EQ(number(ti + ".width"), 2);
        }
    }
    // The tick marks follow the length: a shorter slider drops them, a longer one gets
    // them back, and a change of the step renews them.
    set("c2.width", ZVariant(180));
    EXPECT_FALSE(flag("c2.__isDiscrete"));
    EXPECT_EQ(ticks("c2"), 0);
    set("c3.width", ZVariant(201));  // ratio 47.25
    EXPECT_EQ(ticks("c3"), 48);
    set("c0.stepSize", ZVariant(0.25));
    EXPECT_EQ(ticks("c0"), 5);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, EmptyRangeKeepsOneTickWithoutAPlaceAndDoesNotBreakInput)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; from: 5; to: 5; value: 5; stepSize: 1; snapMode: Slider.SnapAlways }
        RangeSlider { id: r; from: 5; to: 5; first.value: 5; second.value: 5; stepSize: 1; snapMode: Slider.SnapAlways }
        Dial { id: d; from: 5; to: 5; value: 5 }
    )"));
    for (const char *id : {"s", "r"}) {
        const std::string c = id;
        EXPECT_TRUE(flag(c + ".__isDiscrete")) << c;
        EXPECT_EQ(number(c + ".__steps"), 0) << c;
        ASSERT_EQ(ticks(c), 1) << c;
        // 0 / 0: the tick's place is not a number, and no comparison lights it.
        EXPECT_TRUE(std::isnan(number(tick(c, 0) + ".currentPosition"))) << c;
        EXPECT_TRUE(std::isnan(number(tick(c, 0) + ".x"))) << c;
        EXPECT_EQ(color(tick(c, 0) + ".color"), kAccent) << c;
    }
    // Pointer and keys change nothing, and nothing fails.
    driver->scene().drag(at("s", 20, 24), at("s", 180, 24));
    driver->scene().drag(at("r", 180, 24), at("r", 20, 24));
    driver->scene().drag(at("d", 10, 50), at("d", 90, 50));
    EXPECT_EQ(number("s.value"), 5);
    EXPECT_EQ(number("r.first.value"), 5);
    EXPECT_EQ(number("r.second.value"), 5);
    EXPECT_EQ(number("d.value"), 5);
    EXPECT_EQ(number("d.angle"), -140);
    EXPECT_TRUE(driver->focusByTab(object("s")));
    driver->key(ZVireo::Key_Right);
    driver->key(ZVireo::Key_PageUp);
    EXPECT_EQ(number("s.value"), 5);
    EXPECT_EQ(number("s.handle.x"), 6);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, TrackFillAndHandleColoursInBothThemes)
{
    ASSERT_TRUE(create(R"(
        Slider { id: on; value: 0.5 }
        Slider { id: off; value: 0.5; enabled: false }
        RangeSlider { id: ron; first.value: 0.25; second.value: 0.75 }
        RangeSlider { id: roff; enabled: false }
    )"));
    struct Theme {
        int theme;
        ZRgb accent, disabled;
    };
    for (const Theme &t : {Theme{0, kAccent, kDisabled}, Theme{1, kDarkAccent, kDarkDisabled}}) {
        set("root.Verdant.theme", ZVariant(t.theme));
        const std::string theme = t.theme ? "dark" : "light";
        EXPECT_EQ(color(trackOf("on") + ".color"), track(t.accent)) << theme;
        EXPECT_EQ(color(trackOf("on") + ".children[0].color"), t.accent) << theme;
        EXPECT_EQ(color(trackOf("ron") + ".color"), track(t.accent)) << theme;
        EXPECT_EQ(color(trackOf("ron") + ".children[0].color"), t.accent) << theme;
        for (const char *id : {"off", "roff"}) {
            EXPECT_EQ(color(trackOf(id) + ".color"), t.disabled) << theme << " " << id;
            EXPECT_EQ(color(trackOf(id) + ".children[0].color"), t.disabled) << theme << " " << id;
        }
    }
    set("root.Verdant.theme", ZVariant(0));
    // An accent set on the window reaches the track, its transparent form included.
    set("root.Verdant.accent", ZVariant(8));  // Teal
    EXPECT_EQ(color(trackOf("on") + ".children[0].color"), 0xFF009688u);
    EXPECT_EQ(color(trackOf("on") + ".color"), 0x54009688u);
    // The fill: horizontal from the track's start, position × track length long.
    EXPECT_EQ(number(trackOf("on") + ".children[0].width"), 0.5 * number(trackOf("on") + ".width"));
    EXPECT_EQ(number(trackOf("on") + ".children[0].height"), 4);
    // The range between the handles' positions.
    EXPECT_EQ(number(trackOf("ron") + ".children[0].x"), 0.25 * number(trackOf("ron") + ".width"));
    EXPECT_EQ(number(trackOf("ron") + ".children[0].width"), 0.5 * number(trackOf("ron") + ".width"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, HighlightedTicksLieOverTheFillInEveryOrientation)
{
    // {id, mirrored, the ticks over the fill}. 0..1 by 0.1 at 0.2 (11 ticks); the range
    // slider 0..100 by 10 from 20 to 50.
    struct Case {
        const char *id;
        bool mirrored;
        std::set<int> lit;
    };
    const Case cases[] = {
        {"h", false, {0, 1}},             // the tick under the handle stays accent
        {"h", true, {0, 1}},              // flipped with the track: still over the fill
        {"v", false, {8, 9, 10}},         // index 0 at the top; the one under the handle lit
        {"v", true, {8, 9, 10}},          // a vertical slider is never flipped
        {"r", false, {3, 4}},             // strictly inside the range
        {"r", true, {3, 4}},
        {"rv", false, {6, 7}},
        {"rv", true, {6, 7}},
    };
    ASSERT_TRUE(create(R"(
        Slider { id: h; to: 1; stepSize: 0.1; snapMode: Slider.SnapAlways; value: 0.2 }
        Slider { id: v; orientation: Zu.Vertical; to: 1; stepSize: 0.1; snapMode: Slider.SnapAlways; value: 0.2 }
        RangeSlider { id: r; width: 300; to: 100; stepSize: 10; snapMode: Slider.SnapAlways; first.value: 20; second.value: 50 }
        RangeSlider { id: rv; orientation: Zu.Vertical; height: 300; to: 100; stepSize: 10; snapMode: Slider.SnapAlways
                      first.value: 20; second.value: 50 }
    )"));
    for (const Case &c : cases) {
        const std::string id = c.id, what = id + (c.mirrored ? " mirrored" : "");
        driver->setMirrored(object(id), c.mirrored);
        EXPECT_EQ(flag(id + ".mirrored"), c.mirrored);
        const bool horizontal = flag(id + ".horizontal");
        EXPECT_EQ(number(trackOf(id) + ".scale"), horizontal && c.mirrored ? -1 : 1) << what;
        const std::set<int> shown = lit(id);
        EXPECT_EQ(shown, c.lit) << what;
        // Where they are drawn: in the window, a lit tick lies between the fill's end
        // at a handle's centre and its other end (the track's start or the other handle).
        const bool range = id[0] == 'r';
        auto along = [&](const ZVireoPoint &p) { return horizontal ? p.x : p.y; };
        const double a = along(centreInWindow(id + (range ? ".first.handle" : ".handle")));
        const std::string fill = trackOf(id) + ".children[0]";
        const double b = range ? along(centreInWindow(id + ".second.handle"))
                               : along(inWindow(fill, 0, horizontal ? 0 : number(fill + ".height")));
        const double lo = std::min(a, b), hi = std::max(a, b);
        for (int i = 0; i < ticks(id); ++i) {
            const double t = along(centreInWindow(tick(id, i)));
            // Strictly inside; a vertical slider also lights the tick under its handle.
            const bool inside = t > lo + 0.5 && t < hi - 0.5;
            const bool underHandle = !range && !horizontal && std::abs(t - a) < 0.5;
            EXPECT_EQ(shown.count(i) == 1, inside || underHandle) << what << " tick " << i << " at " << t;
        }
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DisabledTicksKeepTheirColoursAndThemesChangeThem)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; to: 1; stepSize: 0.25; snapMode: Slider.SnapAlways; value: 0.5; enabled: false }
    )"));
    EXPECT_EQ(color(trackOf("s") + ".color"), kDisabled);
    EXPECT_EQ(lit("s"), (std::set<int>{0, 1}));
    EXPECT_EQ(color(tick("s", 2) + ".color"), kAccent);
    set("root.Verdant.theme", ZVariant(1));
    EXPECT_EQ(color(trackOf("s") + ".color"), kDarkDisabled);
    EXPECT_EQ(color(tick("s", 2) + ".color"), kDarkAccent);
    // An explicit foreground turns the highlighted text colour to the primary text colour.
    set("s.Verdant.foreground", ZVariant("#ff102030"));
    EXPECT_EQ(color(tick("s", 0) + ".color"), 0xFFFFFFFFu);  // dark primaryTextColor
    set("root.Verdant.theme", ZVariant(0));
    EXPECT_EQ(color(tick("s", 0) + ".color"), 0xDD000000u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, HandleShowsTheControlsValueAndStates)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; to: 100; value: 40 }
        RangeSlider { id: r; to: 100; first.value: 10; second.value: 90 }
    )"));
    EXPECT_EQ(number("s.handle.value"), 40);
    EXPECT_EQ(number("r.first.handle.value"), 10);
    EXPECT_EQ(number("r.second.handle.value"), 90);
    // Focus from the keyboard shows; a click gives focus without showing it.
    EXPECT_FALSE(flag("s.handle.handleHasFocus"));
    ASSERT_TRUE(driver->focusByTab(object("s")));
    EXPECT_TRUE(flag("s.handle.handleHasFocus"));
    EXPECT_FALSE(flag("s.handle.handleHovered"));
    driver->hover(object("s"));
    EXPECT_TRUE(flag("s.handle.handleHovered"));
    driver->scene().pressAt(centreInWindow("s.handle"));
    EXPECT_TRUE(flag("s.handle.handlePressed"));
    driver->scene().releaseAt(centreInWindow("s.handle"));
    EXPECT_FALSE(flag("s.handle.handlePressed"));
    EXPECT_EQ(number("s.value"), 40);  // a press and release on the handle keep the value
    // The range slider: focus on one handle item shows on that handle only.
    ASSERT_TRUE(driver->focusByTab(object("r")));
    EXPECT_FALSE(flag("s.handle.handleHasFocus"));
    EXPECT_TRUE(flag("r.first.handle.handleHasFocus"));
    EXPECT_FALSE(flag("r.second.handle.handleHasFocus"));
    driver->scene().pressAt(centreInWindow("r.second.handle"));
    EXPECT_TRUE(flag("r.second.handle.handlePressed"));
    EXPECT_FALSE(flag("r.first.handle.handlePressed"));
    EXPECT_TRUE(flag("r.second.handle.handleHasFocus"));
    EXPECT_FALSE(flag("r.first.handle.handleHasFocus"));
    driver->scene().releaseAt(centreInWindow("r.second.handle"));
    driver->hover(object("r.first.handle"));
    EXPECT_TRUE(flag("r.first.handle.handleHovered"));
    EXPECT_FALSE(flag("r.second.handle.handleHovered"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DraggingTheHandleSetsTheValueWithSnappingAndMirroring)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; to: 100 }
        Slider { id: steps; to: 100; stepSize: 25; snapMode: Slider.SnapAlways }
        Slider { id: late; to: 100; stepSize: 25; snapMode: Slider.SnapOnRelease }
        Slider { id: v; to: 100; orientation: Zu.Vertical }
    )"));
    // 200 wide: the handle's centre runs from x 16 to x 184 (168 pixels for 0..100).
    auto xAt = [](double value) { return 16 + value / 100 * 168; };
    auto &scene = driver->scene();
    scene.pressAt(at("s", xAt(0), 24));
    scene.moveTo(at("s", xAt(30), 24));
    EXPECT_TRUE(flag("s.pressed"));
    EXPECT_NEAR(number("s.value"), 30, 1e-9);  // live while dragging
    EXPECT_NEAR(number("s.handle.x") + kHandle / 2, xAt(30), 1e-9);  // the handle under the pointer
    scene.moveTo(at("s", 500, 24));                                    // beyond the end
    EXPECT_EQ(number("s.value"), 100);
    scene.releaseAt(at("s", xAt(60), 24));
    EXPECT_NEAR(number("s.value"), 60, 1e-9);
    EXPECT_FALSE(flag("s.pressed"));
    EXPECT_NEAR(number(trackOf("s") + ".children[0].width"), 0.6 * (188 - kHandle), 1e-9);

    // SnapAlways: whole steps while dragging; SnapOnRelease: on release only.
    scene.pressAt(at("steps", xAt(0), 24));
    scene.moveTo(at("steps", xAt(40), 24));
    EXPECT_EQ(number("steps.value"), 50);
    EXPECT_NEAR(number("steps.handle.x") + kHandle / 2, xAt(50), 1e-9);
    scene.releaseAt(at("steps", xAt(35), 24));
    EXPECT_EQ(number("steps.value"), 25);
    scene.pressAt(at("late", xAt(0), 24));
    scene.moveTo(at("late", xAt(40), 24));
    EXPECT_NEAR(number("late.value"), 40, 1e-9);
    scene.releaseAt(at("late", xAt(40), 24));
    EXPECT_EQ(number("late.value"), 50);

    // Mirrored: the value grows to the left; the fill, flipped with the track, ends
    // under the handle's centre.
    driver->setMirrored(object("s"), true);
    scene.drag(at("s", xAt(0), 24), at("s", xAt(25), 24));
    EXPECT_NEAR(number("s.value"), 75, 1e-9);
    EXPECT_NEAR(inWindow(trackOf("s") + ".children[0]", number(trackOf("s") + ".children[0].width"), 0).x,
                centreInWindow("s.handle").x, 1e-9);

    // Vertical: from at the bottom. 200 high: the centre runs from y 184 (0) up to 16.
    scene.drag(at("v", 24, 184), at("v", 24, 184 - 0.75 * 168));
    EXPECT_NEAR(number("v.value"), 75, 1e-9);
    EXPECT_NEAR(number("v.handle.y") + kHandle / 2, 184 - 0.75 * 168, 1e-9);
    EXPECT_NEAR(number(trackOf("v") + ".children[0].height"), 0.75 * (188 - kHandle), 1e-9);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DraggingRangeHandlesMovesTheNearerOneWithinTheOther)
{
    ASSERT_TRUE(create(R"(
        RangeSlider { id: r; width: 300; to: 100; stepSize: 10; snapMode: Slider.SnapAlways
                      first.value: 20; second.value: 60 }
    )"));
    // 300 wide: the handle centres run from x 16 to x 284 (268 pixels).
    auto xAt = [](double value) { return 16 + value / 100 * 268; };
    auto &scene = driver->scene();
    scene.pressAt(centreInWindow("r.second.handle"));
    EXPECT_TRUE(flag("r.second.pressed"));
    EXPECT_TRUE(flag("r.second.handle.handlePressed"));
    scene.moveTo(at("r", xAt(83), 24));
    EXPECT_EQ(number("r.second.value"), 80);
    EXPECT_NEAR(number("r.second.handle.x") + kHandle / 2, xAt(80), 1e-9);
    EXPECT_NEAR(number(trackOf("r") + ".children[0].width"), 0.6 * number(trackOf("r") + ".width"), 1e-9);
    scene.releaseAt(at("r", xAt(83), 24));
    EXPECT_FALSE(flag("r.second.pressed"));
    EXPECT_EQ(lit("r"), (std::set<int>{3, 4, 5, 6, 7}));
    // The first handle cannot pass the second.
    scene.drag(centreInWindow("r.first.handle"), at("r", xAt(95), 24));
    EXPECT_EQ(number("r.first.value"), 80);
    EXPECT_EQ(number("r.second.value"), 80);
    EXPECT_EQ(number(trackOf("r") + ".children[0].width"), 0);
    EXPECT_TRUE(lit("r").empty());
    // A press on the track takes the nearer node.
    scene.drag(at("r", xAt(5), 24), at("r", xAt(10), 24));
    EXPECT_EQ(number("r.first.value"), 10);
    EXPECT_EQ(number("r.second.value"), 80);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, KeysStepPageAndJumpToTheEnds)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; to: 100; stepSize: 1; value: 50 }
        Slider { id: v; orientation: Zu.Vertical; to: 1; value: 0.5 }
        RangeSlider { id: r; to: 100; stepSize: 5; first.value: 20; second.value: 60 }
        Dial { id: d; to: 100; stepSize: 2; value: 50 }
    )"));
    struct Case {
        const char *id, *value;
        int key;
        double expected;
    };
    const Case cases[] = {
        {"s", "s.value", ZVireo::Key_Right, 51},      {"s", "s.value", ZVireo::Key_Left, 50},
        {"s", "s.value", ZVireo::Key_Up, 50},         // a horizontal slider leaves Up alone
        {"s", "s.value", ZVireo::Key_PageUp, 60},     // a tenth of the range, in whole steps
        {"s", "s.value", ZVireo::Key_PageDown, 50},   {"s", "s.value", ZVireo::Key_End, 100},
        {"s", "s.value", ZVireo::Key_PageUp, 100},    {"s", "s.value", ZVireo::Key_Home, 0},
        {"v", "v.value", ZVireo::Key_Up, 0.6},        // no step: a tenth of the range
        {"v", "v.value", ZVireo::Key_Right, 0.6},     {"v", "v.value", ZVireo::Key_PageDown, 0.5},
        {"r", "r.first.value", ZVireo::Key_Right, 25}, {"r", "r.first.value", ZVireo::Key_PageUp, 35},
        {"r", "r.first.value", ZVireo::Key_End, 60},  // held at the second node
        {"r", "r.first.value", ZVireo::Key_Home, 0},
        {"d", "d.value", ZVireo::Key_Up, 52},         {"d", "d.value", ZVireo::Key_Left, 50},
        {"d", "d.value", ZVireo::Key_PageUp, 60},     {"d", "d.value", ZVireo::Key_End, 100},
        {"d", "d.value", ZVireo::Key_Home, 0},
    };
    std::string focused;
    for (const Case &c : cases) {
        if (focused != c.id) {
            ASSERT_TRUE(driver->focusByTab(object(c.id))) << c.id;
            focused = c.id;
        }
        driver->key(c.key);
        EXPECT_NEAR(number(c.value), c.expected, 1e-9) << c.id << " key " << std::hex << c.key;
    }
    EXPECT_EQ(number("r.second.value"), 60);
    // The second handle, once it has the focus, takes the keys.
    driver->scene().click(item("r.second.handle"));
    driver->key(ZVireo::Key_End);
    EXPECT_EQ(number("r.second.value"), 100);
    driver->key(ZVireo::Key_Home);
    EXPECT_EQ(number("r.second.value"), 0);  // the first node is at 0
    // Mirrored, left and right swap.
    driver->setMirrored(object("s"), true);
    ASSERT_TRUE(driver->focusByTab(object("s")));
    driver->key(ZVireo::Key_Left);
    EXPECT_EQ(number("s.value"), 1);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DialRingSizeAndHandleTurnedToTheAngle)
{
    ASSERT_TRUE(create(R"(
        Dial { id: plain }
        Dial { id: wide; width: 200; height: 100 }
        Dial { id: small; width: 40; height: 40 }
        Dial { id: padded; width: 100; height: 100; padding: 20 }
        Dial { id: off; enabled: false }
    )"));
    EXPECT_EQ(number("plain.implicitWidth"), 100);
    EXPECT_EQ(number("plain.implicitHeight"), 100);
    struct Case {
        const char *id;
        double ringX, ringY, diameter;
    };
    for (const Case &c : {Case{"plain", 0, 0, 100}, Case{"wide", 50, 0, 100}, Case{"small", -12, -12, 64},
                          Case{"padded", 0, 0, 100}}) {
        const std::string id = c.id;
        EXPECT_EQ(number(id + ".background.x"), c.ringX) << id;
        EXPECT_EQ(number(id + ".background.y"), c.ringY) << id;
        EXPECT_EQ(number(id + ".background.width"), c.diameter) << id;
        EXPECT_EQ(number(id + ".background.height"), c.diameter) << id;
        EXPECT_EQ(number(id + ".background.radius"), c.diameter / 2) << id;
        EXPECT_EQ(number(id + ".handle.width"), 10) << id;
    }
    EXPECT_EQ(color("plain.background.color"), 0x00000000u);
    // The handle turns on a circle about the ring's centre, its centre 35 pixels out
    // (0.4 × the ring less half the handle) and its top edge 40 out.
    ZVireoItem *dial = item("wide"), *handle = item("wide.handle");
    ASSERT_TRUE(dial && handle);
    for (double value : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        set("wide.value", ZVariant(value));
        const double angle = number("wide.angle");
        EXPECT_NEAR(angle, -140 + value * 280, 1e-9);
        const double rad = angle * M_PI / 180;
        const ZVireoPoint centre = handle->mapToItem(dial, {5, 5});
        EXPECT_NEAR(centre.x, 100 + 35 * std::sin(rad), 1e-9) << value;
        EXPECT_NEAR(centre.y, 50 - 35 * std::cos(rad), 1e-9) << value;
        const ZVireoPoint top = handle->mapToItem(dial, {5, 0});
        EXPECT_NEAR(std::hypot(top.x - 100, top.y - 50), 40, 1e-9) << value;
    }
    // The ring's border: accent, or the hint colour when disabled, in both themes.
    EXPECT_EQ(color("plain.background.border.color"), kAccent);
    EXPECT_EQ(color("off.background.border.color"), kHint);
    set("root.Verdant.theme", ZVariant(1));
    EXPECT_EQ(color("plain.background.border.color"), kDarkAccent);
    EXPECT_EQ(color("off.background.border.color"), kDarkHint);
    // The handle follows the value and the dial's states.
    EXPECT_EQ(number("wide.handle.value"), 1);
    driver->hover(dial);
    EXPECT_TRUE(flag("wide.handle.handleHovered"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, DraggingTheDialTurnsItWithSnapping)
{
    ASSERT_TRUE(create(R"(
        Dial { id: d; width: 100; height: 100 }
        Dial { id: steps; width: 100; height: 100; to: 10; stepSize: 1; snapMode: Dial.SnapAlways }
    )"));
    auto &scene = driver->scene();
    // Left of the centre is -90 degrees; right is 90; straight up 0.
    scene.pressAt(at("d", 10, 50));
    EXPECT_TRUE(flag("d.pressed"));
    EXPECT_TRUE(flag("d.handle.handlePressed"));
    EXPECT_NEAR(number("d.angle"), -140, 1e-9);  // a press alone does not turn it
    scene.moveTo(at("d", 50, 10));
    EXPECT_NEAR(number("d.value"), 0.5, 1e-9);
    EXPECT_NEAR(number("d.angle"), 0, 1e-9);
    scene.releaseAt(at("d", 90, 50));
    EXPECT_NEAR(number("d.angle"), 90, 1e-9);
    EXPECT_FALSE(flag("d.handle.handlePressed"));
    const ZVireoPoint centre = item("d.handle")->mapToItem(item("d"), {5, 5});
    EXPECT_NEAR(centre.x, 50 + 35, 1e-9);
    EXPECT_NEAR(centre.y, 50, 1e-9);
    // 10 steps over 280 degrees: 80 degrees is 7.86 steps, snapped to 8.
    scene.drag(at("steps", 50, 10), at("steps", 50 + 40 * std::sin(80 * M_PI / 180), 50 - 40 * std::cos(80 * M_PI / 180)));
    EXPECT_EQ(number("steps.value"), 8);
    EXPECT_NEAR(number("steps.angle"), -140 + 0.8 * 280, 1e-9);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Sliders, BadValuesAreHeldOrRefusedWithAWarning)
{
    ASSERT_TRUE(create(R"(
        Slider { id: s; to: 100; stepSize: 10; snapMode: Slider.SnapAlways; value: 40 }
        Slider { id: down; from: 100; to: 0; stepSize: 10; snapMode: Slider.SnapAlways; value: 30 }
        RangeSlider { id: r; to: 100; first.value: 20; second.value: 60 }
        Dial { id: d; to: 100; value: 40 }
    )"));
    // Out of range: held at the end, handle and fill with it, without a warning.
    set("s.value", ZVariant(150));
    EXPECT_EQ(number("s.value"), 100);
    EXPECT_EQ(number("s.handle.x"), 6 + 188 - kHandle);
    EXPECT_EQ(number(trackOf("s") + ".children[0].width"), number(trackOf("s") + ".width"));
    set("s.value", ZVariant(-5));
    EXPECT_EQ(number("s.value"), 0);
    set("r.second.value", ZVariant(500));
    EXPECT_EQ(number("r.second.value"), 100);
    set("d.value", ZVariant(-1));
    EXPECT_EQ(number("d.angle"), -140);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
    // from above to: a range running down, with the same steps and tick marks.
    EXPECT_EQ(number("down.__steps"), 10);
    EXPECT_EQ(ticks("down"), 11);
    EXPECT_DOUBLE_EQ(number("down.position"), 0.7);
    EXPECT_EQ(lit("down"), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    driver->scene().drag(at("down", 16, 24), at("down", 16 + 0.2 * 168, 24));
    EXPECT_EQ(number("down.value"), 80);
    set("s.from", ZVariant(100));  // for a moment 100..100: the value follows
    set("s.to", ZVariant(0));
    EXPECT_EQ(number("s.value"), 100);
    EXPECT_DOUBLE_EQ(number("s.position"), 0);
    EXPECT_TRUE(warnings.empty()) << allWarnings();

    // Not a number: refused with a warning naming the member; nothing changes.
    struct Case {
        const char *path, *read;
        double before;
    };
    const Case refused[] = {
        {"s.value", "s.value", 100},         {"s.stepSize", "s.stepSize", 10},
        {"s.from", "s.from", 100},           {"r.first.value", "r.first.value", 20},
        {"r.stepSize", "r.stepSize", 0},     {"d.value", "d.value", 0},
    };
    for (const Case &c : refused) {
        warnings.clear();
        const std::string path = c.path, member = path.substr(path.find('.') + 1);
        ZObject *o = object(path.substr(0, path.find('.')));
        zmlSetProperty(o, member, ZVariant(std::nan("")));
        EXPECT_EQ(number(c.read), c.before) << c.path;
        ASSERT_EQ(warnings.size(), 1u) << c.path << "\n" << allWarnings();
        EXPECT_NE(warnings[0].find(member + ": not a number"), std::string::npos) << warnings[0];
    }
    // The slider's discreteness and ticks are as they were.
    EXPECT_TRUE(flag("s.__isDiscrete"));
    EXPECT_EQ(ticks("s"), 11);
}
