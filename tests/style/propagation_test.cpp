// Inheritance, passing down, the theme change sequence and resets, seen through
// the signals each object emits.

#include "style_support.h"

#include <zvireostyleprivate.h>

using S = ZVireoVerdantStyle;
using Log = std::vector<std::string>;

namespace {
Log group(const std::string &node, std::initializer_list<const char *> signals)
{
    Log out;
    for (const char *s : signals)
        out.push_back(node + "." + s);
    return out;
}
Log themeGroup(const std::string &n)
{
    return group(n, {"themeChanged", "themeOrAccentChanged", "primaryHighlightedTextColorChanged",
                     "dialogColorChanged", "tooltipColorChanged", "toolBarColorChanged", "toolTextColorChanged"});
}
Log accentGroup(const std::string &n) { return group(n, {"accentChanged", "themeOrAccentChanged"}); }
Log primaryGroup(const std::string &n)
{
    return group(n, {"primaryChanged", "toolBarColorChanged", "toolTextColorChanged"});
}
Log foregroundGroup(const std::string &n)
{
    return group(n, {"foregroundChanged", "primaryHighlightedTextColorChanged"});
}
Log backgroundGroup(const std::string &n)
{
    return group(n, {"backgroundChanged", "dialogColorChanged", "tooltipColorChanged", "toolBarColorChanged"});
}
Log operator+(Log a, const Log &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// window
// ├── a
// │   ├── a1
// │   └── a2
// └── b
class VerdantPropagation : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = tree.styled("window");
        a = tree.styled("a", "window");
        a1 = tree.styled("a1", "a");
        a2 = tree.styled("a2", "a");
        b = tree.styled("b", "window");
        tree.take();
    }
    StyleTree tree;
    S *window = nullptr, *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
};
}  // namespace

TEST_F(VerdantPropagation, AccentReachesEveryDescendantDeepestFirst)
{
    window->setAccent("Teal");
    EXPECT_EQ(tree.take(), accentGroup("a1") + accentGroup("a2") + accentGroup("a") + accentGroup("b") +
                               accentGroup("window"));
    for (S *s : {window, a, a1, a2, b}) {
        EXPECT_EQ(hex(s->accentColor()), "FF009688");
        EXPECT_EQ(s->slot(S::AccentSlot), (S::ColorSlot{S::Teal, false, true}));
    }
    EXPECT_TRUE(window->isExplicit(S::AccentSlot));
    EXPECT_FALSE(a->isExplicit(S::AccentSlot));
}

TEST_F(VerdantPropagation, ExplicitChildStopsItsSubtree)
{
    a->setAccent("Red");
    tree.take();
    window->setAccent("Teal");
    EXPECT_EQ(tree.take(), accentGroup("b") + accentGroup("window"));
    EXPECT_EQ(hex(a2->accentColor()), "FFF44336");

    // Writing the value a child already inherits makes it explicit silently.
    b->setAccent("Teal");
    EXPECT_TRUE(tree.take().empty());
    EXPECT_TRUE(b->isExplicit(S::AccentSlot));
    window->setAccent("Amber");
    EXPECT_EQ(tree.take(), accentGroup("window"));
    EXPECT_EQ(hex(b->accentColor()), "FF009688");
}

TEST_F(VerdantPropagation, PrimaryForegroundBackgroundGroups)
{
    window->setPrimary("Blue");
    EXPECT_EQ(tree.take(), primaryGroup("a1") + primaryGroup("a2") + primaryGroup("a") + primaryGroup("b") +
                               primaryGroup("window"));
    a->setForeground("#FF223344");
    EXPECT_EQ(tree.take(), foregroundGroup("a1") + foregroundGroup("a2") + foregroundGroup("a"));
    b->setBackground("Lime");
    EXPECT_EQ(tree.take(), backgroundGroup("b"));
    EXPECT_EQ(hex(a2->foregroundColor()), "FF223344");
    EXPECT_EQ(hex(a2->primaryColor()), "FF2196F3");
}

// The theme change sequence of one object: theme group; accent group for a
// palette accent; background group for no background or a palette one (its
// default shade follows the theme); foreground group for no foreground.
TEST(VerdantThemeChange, SequenceByColourKinds)
{
    struct Case {
        const char *accent;
        const char *background;
        const char *foreground;
        bool accentGroup, backgroundGroup, foregroundGroup;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true, true, true},
        {"#FF123456", nullptr, nullptr, false, true, true},
        {nullptr, "Teal", nullptr, true, true, true},
        {nullptr, "#FF101010", nullptr, true, false, true},
        {nullptr, "transparent", nullptr, true, false, true},
        {nullptr, nullptr, "Red", true, true, false},
        {"Teal", "#FF101010", "#FFEEEEEE", true, false, false},
    };
    for (const Case &c : cases) {
        StyleTree tree;
        S *w = tree.styled("w");
        if (c.accent)
            w->setAccent(c.accent);
        if (c.background)
            w->setBackground(c.background);
        if (c.foreground)
            w->setForeground(c.foreground);
        tree.take();
        w->setTheme(S::Dark);
        Log expected = themeGroup("w");
        if (c.accentGroup)
            expected = expected + accentGroup("w");
        if (c.backgroundGroup)
            expected = expected + backgroundGroup("w");
        if (c.foregroundGroup)
            expected = expected + foregroundGroup("w");
        EXPECT_EQ(tree.take(), expected) << (c.accent ? c.accent : "-") << " / " << (c.background ? c.background : "-")
                                         << " / " << (c.foreground ? c.foreground : "-");
    }
}

TEST(VerdantThemeChange, PaletteBackgroundFollowsTheTheme)
{
    StyleTree tree;
    S *w = tree.styled("w");
    w->setBackground("Teal");
    const ZVariant before = w->property("background");
    w->setTheme(S::Dark);
    EXPECT_EQ(hex(before.toColor()), "FF009688");
    EXPECT_EQ(hex(w->property("background").toColor()), "FF80CBC4");
}

TEST_F(VerdantPropagation, ThemePassesDownChildrenFirst)
{
    a->setTheme(S::Light);  // explicit, same value: no signal
    EXPECT_TRUE(tree.take().empty());
    EXPECT_TRUE(a->isThemeExplicit());
    window->setTheme(S::Dark);
    const Log full = themeGroup("b") + accentGroup("b") + backgroundGroup("b") + foregroundGroup("b") +
                     themeGroup("window") + accentGroup("window") + backgroundGroup("window") +
                     foregroundGroup("window");
    EXPECT_EQ(tree.take(), full);
    EXPECT_EQ(a1->theme(), S::Light);
    EXPECT_EQ(b->theme(), S::Dark);
}

TEST(VerdantThemeChange, SystemIsResolvedAtTheWrite)
{
    StyleTree tree;
    S *w = tree.styled("w");
    ZVireoStylePrivate::setDarkSystemTheme(true);
    w->setTheme(S::System);
    EXPECT_EQ(w->theme(), S::Dark);
    EXPECT_EQ(w->property("theme").toInt(), S::Dark);
    ZVireoStylePrivate::setDarkSystemTheme(false);
    EXPECT_EQ(w->theme(), S::Dark);  // later changes of the scheme are not followed
    w->setTheme(S::System);
    EXPECT_EQ(w->theme(), S::Light);
    ZVireoStylePrivate::setDarkSystemTheme(std::nullopt);
}

// A leaf style object nobody listens to takes passed values silently; once it has a
// listener it announces the next change in its place in the order.
TEST_F(VerdantPropagation, UnheardLeafTakesValuesAndSpeaksOnceHeard)
{
    S *quiet = S::attachedStyle(tree.add("quiet", "a"));
    tree.take();
    window->setTheme(S::Dark);
    tree.take();
    window->setAccent("Teal");
    EXPECT_EQ(quiet->theme(), S::Dark);
    EXPECT_EQ(hex(quiet->accentColor()), "FF80CBC4");  // Teal 200, dark
    EXPECT_EQ(tree.take("accentChanged"), (Log{"a1.accentChanged", "a2.accentChanged", "a.accentChanged",
                                              "b.accentChanged", "window.accentChanged"}));
    ZObject::connect(quiet, "accentChanged", nullptr,
                     [](ZVariant **) { signalLog().push_back("quiet.accentChanged"); });
    window->setAccent("Red");
    EXPECT_EQ(hex(quiet->accentColor()), "FFEF9A9A");  // Red 200, dark
    EXPECT_EQ(tree.take("accentChanged"), (Log{"a1.accentChanged", "a2.accentChanged", "quiet.accentChanged",
                                              "a.accentChanged", "b.accentChanged", "window.accentChanged"}));
}

TEST_F(VerdantPropagation, ResetsAtTheRootAndBelow)
{
    // Root: back to the process-wide accent with its flags.
    window->setAccent("#FF00FF00");
    tree.take();
    window->resetAccent();
    EXPECT_FALSE(window->isExplicit(S::AccentSlot));
    EXPECT_EQ(window->slot(S::AccentSlot), ZVireoVerdantStyle().slot(S::AccentSlot));
    EXPECT_EQ(tree.take("accentChanged"), (Log{"a1.accentChanged", "a2.accentChanged", "a.accentChanged",
                                               "b.accentChanged", "window.accentChanged"}));

    // Below: the parent's palette foreground replaces the child's free one, and
    // the child's subtree follows.
    window->setForeground("Red");
    a->setForeground("#FF00FF00");
    tree.take();
    a->resetForeground();
    EXPECT_EQ(a->slot(S::ForegroundSlot), (S::ColorSlot{S::Red, false, true}));
    EXPECT_EQ(a1->slot(S::ForegroundSlot), (S::ColorSlot{S::Red, false, true}));
    EXPECT_EQ(tree.take(), foregroundGroup("a1") + foregroundGroup("a2") + foregroundGroup("a"));

    // A reset of a slot that is not explicit does nothing.
    a->resetForeground();
    a->resetPrimary();
    a->resetTheme();
    EXPECT_TRUE(tree.take().empty());

    // Theme: an explicit child returns to its parent's theme; the root to the
    // process-wide one.
    a->setTheme(S::Dark);
    tree.take();
    a->resetTheme();
    EXPECT_EQ(a->theme(), S::Light);
    EXPECT_EQ(tree.take("themeChanged"), (Log{"a1.themeChanged", "a2.themeChanged", "a.themeChanged"}));
    window->setTheme(S::Dark);
    window->resetTheme();
    EXPECT_EQ(window->theme(), S::Light);
    EXPECT_FALSE(window->isThemeExplicit());
}

TEST_F(VerdantPropagation, ResetKeepingAnEqualColourEmitsNothing)
{
    window->setBackground("#FF112233");
    a->setBackground("#FF112233");
    EXPECT_TRUE(a->isExplicit(S::BackgroundSlot));
    tree.take();
    a->resetBackground();
    EXPECT_FALSE(a->isExplicit(S::BackgroundSlot));
    EXPECT_TRUE(tree.take().empty());
    window->setBackground("Teal");
    EXPECT_EQ(hex(a1->backgroundColor()), "FF009688");  // the inherited state is back
}

TEST_F(VerdantPropagation, ResetToAThemeDefaultWithTheSameValue)
{
    // The process-wide background value FFFAFAFA, but without presence: the
    // child written with that value goes back to the theme's default.
    a->setBackground("#FFFAFAFA");
    EXPECT_EQ(hex(a1->backgroundColor()), "FFFAFAFA");
    tree.take();
    a->resetBackground();
    EXPECT_EQ(hex(a1->backgroundColor()), "FFFFFBFE");
    EXPECT_EQ(tree.take(), backgroundGroup("a1") + backgroundGroup("a2") + backgroundGroup("a"));
}

// A palette index and the free colour of the same number are different slots.
TEST_F(VerdantPropagation, TransparentUnderRedIsNotRed)
{
    window->setBackground("Red");  // palette index 0
    EXPECT_EQ(hex(a1->backgroundColor()), "FFF44336");
    tree.take();
    a->setBackground("transparent");  // free colour 00000000
    EXPECT_EQ(hex(a->backgroundColor()), "00000000");
    EXPECT_EQ(hex(a1->backgroundColor()), "00000000");
    EXPECT_EQ(tree.take(), backgroundGroup("a1") + backgroundGroup("a2") + backgroundGroup("a"));

    a->resetBackground();
    EXPECT_EQ(hex(a1->backgroundColor()), "FFF44336");
    tree.take();
    window->setBackground("transparent");  // offered to children holding index 0
    for (S *s : {a, a1, a2, b})
        EXPECT_EQ(hex(s->backgroundColor()), "00000000");
    EXPECT_EQ(tree.take("backgroundChanged"), (Log{"a1.backgroundChanged", "a2.backgroundChanged",
                                                   "a.backgroundChanged", "b.backgroundChanged",
                                                   "window.backgroundChanged"}));
}

// Giving the default foreground value as a colour makes it present: in the dark
// theme the children show it instead of the theme's white.
TEST_F(VerdantPropagation, ForegroundEqualToTheDefaultValueIsGiven)
{
    window->setTheme(S::Dark);
    tree.take();
    window->setForeground("#DD000000");
    EXPECT_EQ(hex(a1->foregroundColor()), "DD000000");
    EXPECT_TRUE(a1->slot(S::ForegroundSlot).present);
    EXPECT_EQ(tree.take("foregroundChanged"), (Log{"a1.foregroundChanged", "a2.foregroundChanged",
                                                   "a.foregroundChanged", "b.foregroundChanged",
                                                   "window.foregroundChanged"}));
    // Same slot again: explicit already, nothing emitted.
    window->setForeground("#DD000000");
    EXPECT_TRUE(tree.take().empty());
}

TEST_F(VerdantPropagation, PerObjectValuesStayOnTheObject)
{
    a->setElevation(8);
    a->setElevation(8);
    a->setElevation(2);
    EXPECT_EQ(tree.take(), (Log{"a.elevationChanged", "a.elevationChanged"}));
    EXPECT_EQ(a1->elevation(), 0);
    a->setRoundedScale(S::RoundedScale::FullScale);
    a->setContainerStyle(S::ContainerStyle::Outlined);
    EXPECT_EQ(tree.take(), (Log{"a.roundedScaleChanged", "a.containerStyleChanged"}));
    EXPECT_EQ(a1->roundedScale(), S::RoundedScale::NotRounded);
    a->resetElevation();
    a->resetRoundedScale();
    a->resetContainerStyle();
    a->resetContainerStyle();
    EXPECT_EQ(tree.take(), (Log{"a.elevationChanged", "a.roundedScaleChanged", "a.containerStyleChanged"}));
    // A new child does not take them either.
    a->setElevation(4);
    EXPECT_EQ(tree.styled("a3", "a")->elevation(), 0);
}

TEST_F(VerdantPropagation, LinkingTakesTheParentsValues)
{
    window->setTheme(S::Dark);
    window->setAccent("#FF445566");
    window->setBackground("Teal");
    S *late = tree.styled("late", "a1");
    EXPECT_EQ(late->attachedParent(), a1);
    EXPECT_EQ(late->theme(), S::Dark);
    EXPECT_EQ(late->slot(S::AccentSlot), (S::ColorSlot{0xFF445566, true, true}));
    EXPECT_EQ(late->slot(S::BackgroundSlot), (S::ColorSlot{S::Teal, false, true}));
    EXPECT_FALSE(late->isExplicit(S::AccentSlot));
}

TEST(VerdantLinking, MovingUnderAnotherStyledParent)
{
    StyleTree tree;
    S *one = tree.styled("one");
    S *two = tree.styled("two");
    one->setTheme(S::Dark);
    two->setAccent("Teal");
    S *item = tree.styled("item", "one");
    EXPECT_EQ(item->theme(), S::Dark);
    tree.take();

    // Out from under any styled parent: the values stay.
    tree.node("item")->setParent(nullptr);
    ZVireoAttachedPropertyPropagator::reparented(tree.node("item"));
    EXPECT_EQ(item->attachedParent(), nullptr);
    EXPECT_EQ(item->theme(), S::Dark);
    EXPECT_TRUE(tree.take().empty());

    // Under another: it inherits from the new parent (accent first, theme last).
    tree.node("item")->setParent(tree.node("two"));
    ZVireoAttachedPropertyPropagator::reparented(tree.node("item"));
    EXPECT_EQ(item->attachedParent(), two);
    EXPECT_EQ(item->theme(), S::Light);
    EXPECT_EQ(hex(item->accentColor()), "FF009688");
    EXPECT_EQ(tree.take(), accentGroup("item") + themeGroup("item") + accentGroup("item") +
                               backgroundGroup("item") + foregroundGroup("item"));
}

// Change handlers that destroy or create style objects while a value is passed
// down: the walk goes over a snapshot of the children and skips what is gone.
TEST(VerdantSnapshot, HandlersThatCreateAndDestroyStyles)
{
    StyleTree tree;
    S *window = tree.styled("window");
    S *c1 = tree.styled("c1", "window");
    tree.styled("c2", "window");
    S *c3 = tree.styled("c3", "window");
    tree.take();
    S *c4 = nullptr;
    ZObject::connect(c1, "accentChanged", nullptr, [&](ZVariant **) {
        delete tree.node("c2");
        tree.forget("c2");
        c4 = tree.styled("c4", "window");
    });
    window->setAccent("Teal");
    EXPECT_EQ(tree.take("accentChanged"), (Log{"c1.accentChanged", "c3.accentChanged", "window.accentChanged"}));
    ASSERT_NE(c4, nullptr);
    EXPECT_EQ(hex(c4->accentColor()), "FF009688");
    EXPECT_EQ(hex(c3->accentColor()), "FF009688");
    EXPECT_EQ(window->attachedChildren().size(), 3u);
}

// A theme pass reads the connections of the children ahead of the one it handles:
// a handler that destroys the next two and connects more to a later one leaves the
// walk to pass over what is gone and find the later one's new lists.
TEST(VerdantSnapshot, ThemePassOverChildrenDestroyedAndConnectedAhead)
{
    StyleTree tree;
    S *window = tree.styled("window");
    S *c1 = tree.styled("c1", "window");
    tree.styled("c2", "window");
    tree.styled("c3", "window");
    S *c4 = tree.styled("c4", "window");
    S *c5 = tree.styled("c5", "window");
    tree.take();
    int heard = 0;
    ZObject::connect(c1, "themeChanged", nullptr, [&](ZVariant **) {
        for (const char *gone : {"c2", "c3"}) {
            delete tree.node(gone);
            tree.forget(gone);
        }
        for (const char *signal : {"themeChanged", "accentChanged", "backgroundChanged", "foregroundChanged"})
            ZObject::connect(c4, signal, nullptr, [&](ZVariant **) { ++heard; });
    });
    window->setTheme(S::Dark);
    EXPECT_EQ(tree.take("themeChanged"),
              (Log{"c1.themeChanged", "c4.themeChanged", "c5.themeChanged", "window.themeChanged"}));
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(c4->theme(), S::Dark);
    EXPECT_EQ(c5->theme(), S::Dark);
    EXPECT_EQ(window->attachedChildren().size(), 3u);
}

TEST(VerdantSnapshot, HandlerThatDestroysTheWalker)
{
    StyleTree tree;
    S *window = tree.styled("window");
    tree.styled("mid", "window");
    S *leaf1 = tree.styled("leaf1", "mid");
    tree.styled("leaf2", "mid");
    S *other = tree.styled("other", "window");
    tree.take();
    ZObject::connect(leaf1, "accentChanged", nullptr, [&](ZVariant **) {
        delete tree.node("mid");  // destroys mid's style, leaf1 and leaf2 with it
        tree.forget("mid");
        tree.forget("leaf1");
        tree.forget("leaf2");
    });
    window->setAccent("Teal");
    EXPECT_EQ(tree.take("accentChanged"), (Log{"leaf1.accentChanged", "other.accentChanged", "window.accentChanged"}));
    EXPECT_EQ(hex(other->accentColor()), "FF009688");
    EXPECT_EQ(window->attachedChildren().size(), 1u);
}
