// Style objects as controls come, move and go in numbers: re-inheriting when a
// subtree moves between windows, linking a style object created after its carrier
// moved, deleting a large window, and which bindings a theme switch re-runs.
#include "controltest.h"

#include <string>
#include <vector>

class Scale : public ControlTest {
protected:
    // Records the order in which the given objects' style objects announce a theme.
    void recordThemes(const std::vector<std::string> &ids, std::vector<std::string> &order)
    {
        for (const std::string &id : ids)
            ZObject::connect(object(id + ".Verdant"), "themeChanged", nullptr,
                             [&order, id](ZVariant **) { order.push_back(id); });
    }
};

// Two panes with their own theme and accent; a styled subtree moves from one to the
// other and every style object in it takes the new pane's values, announced in the
// same order a theme change on the new pane passes through them.
TEST_F(Scale, MovedSubtreeReinheritsFromTheNewPane)
{
    ASSERT_TRUE(create(R"(
        Item {
            id: left
            width: 300; height: 300
            Verdant.theme: Verdant.Dark
            Verdant.accent: Verdant.Red
            Item {
                id: box
                width: 200; height: 200
                Verdant.elevation: 1
                Button { id: b1; text: "1" }
                Item {
                    id: inner
                    Verdant.elevation: 2
                    Button { id: b2; text: "2" }
                    Button { id: b3; text: "3" }
                }
            }
        }
        Item {
            id: right
            width: 300; height: 300
            Verdant.theme: Verdant.Light
            Verdant.accent: Verdant.Teal
        }
    )"));
    const std::vector<std::string> moved{"box", "b1", "inner", "b2", "b3"};
    for (const std::string &id : moved) {
        EXPECT_EQ(number(id + ".Verdant.theme"), 1) << id;
        EXPECT_EQ(color(id + ".Verdant.accentColor"), 0xFFEF9A9Au) << id;  // Red 200, dark
    }
    std::vector<std::string> onMove;
    recordThemes(moved, onMove);
    set("box.parent", ZVariant(object("right")));
    for (const std::string &id : moved) {
        EXPECT_EQ(number(id + ".Verdant.theme"), 0) << id;
        EXPECT_EQ(color(id + ".Verdant.accentColor"), 0xFF009688u) << id;  // Teal 500, light
    }
    EXPECT_EQ(color("b2.contentItem.color"), 0xDD000000u);  // the light foreground
    const std::vector<std::string> movedOrder = onMove;
    ASSERT_EQ(movedOrder.size(), moved.size());
    onMove.clear();
    set("right.Verdant.theme", ZVariant(1));
    EXPECT_EQ(onMove, movedOrder);
    // Moving back takes the left pane's values again.
    set("right.Verdant.theme", ZVariant(0));
    set("box.parent", ZVariant(object("left")));
    for (const std::string &id : moved)
        EXPECT_EQ(color(id + ".Verdant.accentColor"), 0xFFEF9A9Au) << id;
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// The carrier moves twice before it has a style object; the one it gets then links
// under the pane it stands in now and adopts the Button's below it.
TEST_F(Scale, StyleCreatedAfterItsCarrierMovedTwice)
{
    ASSERT_TRUE(create(R"(
        Item { id: left; width: 100; height: 100; Verdant.accent: Verdant.Red }
        Item { id: middle; width: 100; height: 100; Verdant.accent: Verdant.Green }
        Item { id: right; width: 100; height: 100; Verdant.accent: Verdant.Teal }
        Item {
            id: carrier
            width: 100; height: 100
            Button { id: button; text: "b" }
        }
    )"));
    set("carrier.parent", ZVariant(object("left")));
    set("carrier.parent", ZVariant(object("right")));
    EXPECT_EQ(color("button.Verdant.accentColor"), 0xFF009688u);
    // The carrier's style object, made now by a write of its own.
    set("carrier.Verdant.elevation", ZVariant(4));
    EXPECT_EQ(color("carrier.Verdant.accentColor"), 0xFF009688u);
    set("carrier.Verdant.accent", ZVariant(4));  // Deep Purple, on the carrier
    EXPECT_EQ(color("button.Verdant.accentColor"), color("carrier.Verdant.accentColor"));
    EXPECT_NE(color("button.Verdant.accentColor"), 0xFF009688u);
    // A pane's change no longer reaches below the carrier's explicit accent; the
    // carrier follows the pane it moves to in what it does not set itself.
    set("carrier.parent", ZVariant(object("middle")));
    set("middle.Verdant.theme", ZVariant(1));
    EXPECT_EQ(number("button.Verdant.theme"), 1);
    EXPECT_EQ(color("button.Verdant.accentColor"), color("carrier.Verdant.accentColor"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A window of 10,000 Buttons is deleted; a theme switch on another window reaches
// its own Buttons and nothing of the deleted one.
TEST_F(Scale, DeletingAWindowOfManyButtonsLeavesNoLinkBehind)
{
    const auto write = [this](const std::string &name, int count) {
        std::ofstream(dir / name) << "import ZuVireo\nimport ZuVireo.Controls.Verdant\n"
                                     "Window {\n    width: 800; height: 600\n"
                                     "    Repeater { model: "
                                  << count << "; Button { text: \"b\" } }\n}\n";
        ZZmlComponent *c = engine->loadComponent((dir / name).string());
        EXPECT_TRUE(c->isReady()) << c->errorString();
        return c->isReady() ? c->create() : nullptr;
    };
    ZObject *big = write("Big.zml", 10000);
    ASSERT_TRUE(big);
    std::unique_ptr<ZObject> other(write("Other.zml", 3));
    ASSERT_TRUE(other);
    delete big;
    std::unique_ptr<ZObject> fresh(write("Fresh.zml", 3));
    ASSERT_TRUE(fresh);
    for (ZObject *w : {other.get(), fresh.get()}) {
        ASSERT_TRUE(zmlSetProperty(w, "Verdant.theme", ZVariant(1)));
        std::string err;
        EXPECT_EQ(engine->evaluate(w, "contentItem.children[2].Verdant.theme", &err).toInt(), 1) << err;
        EXPECT_EQ(engine->evaluate(w, "contentItem.children[2].contentItem.color", &err).toColor().rgba(),
                  0xFFFFFFFFu)
            << err;
        ASSERT_TRUE(zmlSetProperty(w, "Verdant.theme", ZVariant(0)));
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

// A theme switch re-runs the bindings that read a value the switch changed, once
// each, and none of those that read only values it kept. Each binding says on the
// warning channel that it ran.
TEST_F(Scale, ThemeSwitchReRunsOnlyTheBindingsOfChangedValues)
{
    ASSERT_TRUE(create(R"(
        Item {
            id: counter
            Verdant.accent: "#ff123456"  // a free colour: the same in both themes
            property color foregroundRun: { console.log("run: foreground"); return Verdant.foreground }
            property int elevationRun: { console.log("run: elevation"); return Verdant.elevation }
            property color accentRun: { console.log("run: accent"); return Verdant.accent }
            // Hears the theme and then the background announced; runs at the first.
            property color buttonRun: {
                console.log("run: button")
                return Verdant.buttonColor(Verdant.theme, Verdant.background, Verdant.accent, true, false, false, false)
            }
        }
    )"));
    const auto runs = [this](const std::string &what) {
        int n = 0;
        for (const std::string &w : warnings)
            n += w.find("run: " + what) != std::string::npos;
        return n;
    };
    EXPECT_EQ(runs("foreground"), 1);
    EXPECT_EQ(runs("elevation"), 1);
    EXPECT_EQ(runs("accent"), 1);
    EXPECT_EQ(runs("button"), 1);
    const ZRgb lightButton = color("counter.buttonRun");
    set("root.Verdant.theme", ZVariant(1));
    EXPECT_EQ(color("counter.foregroundRun"), 0xFFFFFFFFu);
    EXPECT_EQ(runs("foreground"), 2);
    EXPECT_EQ(runs("elevation"), 1);
    EXPECT_EQ(runs("accent"), 1);
    EXPECT_EQ(runs("button"), 2);
    EXPECT_NE(color("counter.buttonRun"), lightButton);
    set("root.Verdant.theme", ZVariant(0));
    EXPECT_EQ(runs("button"), 3);
    EXPECT_EQ(color("counter.buttonRun"), lightButton);
    EXPECT_EQ(runs("foreground"), 3);
    EXPECT_EQ(runs("elevation"), 1);
    EXPECT_EQ(runs("accent"), 1);
    // A change of a kept value still reaches its binding.
    set("counter.Verdant.accent", ZVariant("#ff654321"));
    EXPECT_EQ(runs("accent"), 2);
    EXPECT_EQ(runs("foreground"), 3);
    EXPECT_EQ(color("counter.accentRun"), 0xFF654321u);
    EXPECT_EQ(runs(""), static_cast<int>(warnings.size())) << allWarnings();
}
