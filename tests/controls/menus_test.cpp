// The menus, menu items and separators and the menu bar, through the engine with the
// plugin loaded, driven by pointer and keys.
#include "controltest.h"

#include <zvireomenu.h>
#include <zvireopopup.h>
#include <zvireowindow.h>

#include <cmath>

namespace {
constexpr ZRgb kForeground[] = {0xDD000000, 0xFFFFFFFF};
constexpr ZRgb kHint[] = {0x60000000, 0x4CFFFFFF};
constexpr ZRgb kListHighlight[] = {0x1E000000, 0x1EFFFFFF};
constexpr ZRgb kRipple[] = {0x10000000, 0x20FFFFFF};
constexpr ZRgb kDivider[] = {0x1E000000, 0x1EFFFFFF};
constexpr ZRgb kDialog[] = {0xFFFFFFFF, 0xFF424242};
constexpr ZRgb kDim[] = {0x99303030, 0x99FAFAFA};
constexpr ZRgb kAccent[] = {0xFFE91E63, 0xFFF48FB1};  // Pink 500, Pink 200
constexpr ZRgb kSecondary[] = {0x89000000, 0xB2FFFFFF};

double outQuint(double p)
{
    return 1 - std::pow(1 - p, 5);
}
double outCubic(double p)
{
    return 1 - std::pow(1 - p, 3);
}
}  // namespace

class Menus : public ControlTest {
protected:
    // The dimming item the overlay holds for an open popup (every other item there is
    // a popup item), or null.
    ZVireoItem *dimmer()
    {
        ZVireoItem *overlay = driver->window()->overlay();
        for (ZVireoItem *c : overlay->childItems())
            if (!zobject_cast<ZVireoPopupItem>(c))
                return c;
        return nullptr;
    }
    ZVireoMenu *menu(const std::string &id) { return zobject_cast<ZVireoMenu>(object(id)); }
};

TEST_F(Menus, ItemSizesAndPlacesOfIndicatorArrowAndText)
{
    ASSERT_TRUE(create(R"(
        MenuItem { id: plain; text: "Open" }
        MenuItem { id: wide; text: "A menu entry whose text is longer than two hundred pixels" }
        MenuItem { id: withIcon; text: "Icon"; icon.name: "document-open" }
        MenuItem { id: check; text: "Check"; checkable: true; width: 240 }
        MenuItem { id: mirroredCheck; text: "Check"; checkable: true; width: 240
                   LayoutMirroring.enabled: true }
        MenuItem { id: emptyCheck; checkable: true; width: 240 }
        MenuItem { id: emptyMirrored; checkable: true; width: 240; LayoutMirroring.enabled: true }
        MenuItem { id: parentItem; text: "More"; subMenu: sub; width: 240 }
        MenuItem { id: mirroredParent; text: "More"; subMenu: sub; width: 240; LayoutMirroring.enabled: true }
    )", R"(
    Menu { id: sub; MenuItem { text: "Inner" } })"));
    const double height = byVariant(48, 32), vpad = byVariant(12, 8);
    // The hidden 18-pixel check indicator still counts in the height rule: in the
    // Dense variant a text-only item is 18 + 2 x 8 = 34 high, not 32.
    EXPECT_EQ(number("plain.implicitHeight"), byVariant(48, 34));
    EXPECT_EQ(number("plain.implicitWidth"), 200);
    EXPECT_EQ(number("plain.topPadding"), vpad);
    EXPECT_EQ(number("plain.leftPadding"), 16);
    EXPECT_EQ(number("plain.background.implicitHeight"), height);
    EXPECT_EQ(number("plain.contentItem.x"), 16);  // the text 16 from the left edge
    EXPECT_EQ(number("plain.contentItem.arrowPadding"), 0);
    EXPECT_EQ(number("plain.contentItem.indicatorPadding"), 0);
    EXPECT_FALSE(flag("plain.indicator.visible"));
    EXPECT_FALSE(flag("plain.arrow.visible"));
    EXPECT_DOUBLE_EQ(number("wide.implicitWidth"), number("wide.implicitContentWidth") + 32);
    EXPECT_GT(number("wide.implicitWidth"), 200);
    EXPECT_EQ(number("withIcon.implicitHeight"), byVariant(48, 40));  // 24 + 2 x 8 in Dense

    // Check indicator at the leading edge, text after it; centred without text.
    const double w = number("check.indicator.width");
    EXPECT_EQ(w, 18);
    EXPECT_EQ(number("check.indicator.x"), 16);
    EXPECT_EQ(number("check.contentItem.indicatorPadding"), w + 16);
    EXPECT_EQ(number("check.contentItem.x") + number("check.contentItem.leftPadding"), 16 + w + 16);
    EXPECT_DOUBLE_EQ(number("check.indicator.y"), (number("check.height") - 18) / 2);
    EXPECT_EQ(number("mirroredCheck.indicator.x"), 240 - w - 16);
    EXPECT_EQ(number("mirroredCheck.contentItem.rightPadding"), w + 16);
    EXPECT_EQ(number("emptyCheck.indicator.x"), (240 - w) / 2);
    EXPECT_EQ(number("emptyMirrored.indicator.x"), (240 - w) / 2);
    EXPECT_EQ(number("check.indicator.checkState"), 0);
    set("check.checked", true);
    EXPECT_EQ(number("check.indicator.checkState"), 2);
    set("check.checkable", false);  // the room goes with it
    EXPECT_FALSE(flag("check.indicator.visible"));
    EXPECT_EQ(number("check.contentItem.leftPadding"), 0);

    // The sub-menu arrow: 16 from the trailing edge, mirrored right to left.
    EXPECT_TRUE(flag("parentItem.arrow.visible"));
    EXPECT_EQ(number("parentItem.arrow.width"), 5);
    EXPECT_EQ(number("parentItem.arrow.x"), 240 - 5 - 16);
    EXPECT_EQ(number("parentItem.contentItem.rightPadding"), 5 + 16);
    EXPECT_FALSE(flag("parentItem.arrow.mirror"));
    EXPECT_EQ(number("mirroredParent.arrow.x"), 16);
    EXPECT_TRUE(flag("mirroredParent.arrow.mirror"));
    EXPECT_EQ(number("mirroredParent.contentItem.leftPadding"), 5 + 16);
    // An application that takes the arrow away gets no room for it, and no error.
    set("parentItem.arrow", ZVariant::null());
    EXPECT_EQ(number("parentItem.contentItem.arrowPadding"), 0);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, SeparatorBarAndBarItemSizes)
{
    ASSERT_TRUE(create(R"(
        MenuSeparator { id: separator }
        MenuBar { id: emptyBar }
        MenuBar { id: bar; Menu { title: "File" } Menu { title: "A much longer title" } }
        MenuBarItem { id: short; text: "F"; font.pixelSize: 12 }
        MenuBarItem { id: iconItem; text: "Icon"; icon.name: "document-open" }
    )"));
    EXPECT_EQ(number("separator.implicitHeight"), 17);
    EXPECT_EQ(number("separator.implicitWidth"), 200);
    EXPECT_EQ(number("separator.contentItem.height"), 1);
    EXPECT_EQ(number("emptyBar.implicitHeight"), 40);
    EXPECT_EQ(number("emptyBar.implicitWidth"), number("emptyBar.leftPadding") + number("emptyBar.rightPadding"));
    // Entries: the text width plus 32, at least 40; 40 high for text at most 16 high
    // (a 12-pixel font), 48 with an icon, the vertical padding 12 in both variants.
    EXPECT_EQ(number("short.implicitWidth"), 40);
    EXPECT_EQ(number("short.implicitHeight"), 40);
    EXPECT_EQ(number("short.topPadding"), 12);
    EXPECT_EQ(number("iconItem.implicitHeight"), 48);
    const double first = number("bar.itemAt(0).implicitWidth"), last = number("bar.itemAt(1).implicitWidth");
    EXPECT_DOUBLE_EQ(last, number("bar.itemAt(1).implicitContentWidth") + 32);
    EXPECT_DOUBLE_EQ(number("bar.itemAt(1).x"), first + number("bar.spacing"));
    EXPECT_DOUBLE_EQ(number("bar.implicitWidth"), first + last + number("bar.spacing"));
    EXPECT_EQ(number("bar.implicitHeight"), 40);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, MenuSizeWidthOfItsWidestEntryAndScrollingThreshold)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Menu { id: empty }
    Menu {
        id: file
        MenuItem { id: open; text: "Open" }
        MenuSeparator { }
        MenuItem { id: long; text: "An entry much wider than the others in this menu" }
    }
    Menu { id: cascading; cascade: true; MenuItem { text: "x" } })"));
    const double itemHeight = byVariant(48, 34);
    EXPECT_EQ(number("empty.implicitHeight"), byVariant(48, 32));
    EXPECT_EQ(number("empty.implicitWidth"), 200);
    // As wide as the widest entry; every entry as wide as the list.
    const double widest = number("long.implicitWidth");
    EXPECT_GT(widest, 200);
    EXPECT_EQ(number("file.implicitWidth"), widest);
    EXPECT_EQ(number("file.implicitHeight"), 2 * itemHeight + 17 + 16);
    EXPECT_EQ(number("open.width"), widest);
    // Shorter text: back to the 200 of the background.
    set("long.text", "Short");
    EXPECT_EQ(number("file.implicitWidth"), 200);
    EXPECT_EQ(number("open.width"), 200);
    // An application's content width wins over the entries'.
    set("file.contentWidth", 300);
    EXPECT_EQ(number("file.implicitWidth"), 300);

    // Outside a window the list never scrolls; open in one, it scrolls only when its
    // entries do not fit: content + 16 equal to the height is not enough, one pixel
    // more is.
    set("file.height", 20);
    EXPECT_FALSE(flag("file.contentItem.interactive"));
    driver->open(object("file"));
    const double content = number("file.contentItem.contentHeight");
    EXPECT_EQ(content, 2 * itemHeight + 17);
    set("file.height", content + 16);
    EXPECT_FALSE(flag("file.contentItem.interactive"));
    set("file.height", content + 15);
    EXPECT_TRUE(flag("file.contentItem.interactive"));

    EXPECT_EQ(number("file.transformOrigin"), number("Item.Top"));
    EXPECT_EQ(number("cascading.transformOrigin"), number("Item.TopLeft"));
    set("cascading.cascade", false);
    EXPECT_EQ(number("cascading.transformOrigin"), number("Item.Top"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, SurfaceRoundingAndShadow)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Menu { id: menu; MenuItem { text: "x" } })"));
    driver->open(object("menu"));
    driver->advance(300);
    EXPECT_EQ(number("menu.Verdant.elevation"), 4);
    EXPECT_EQ(number("menu.background.radius"), 4);
    EXPECT_TRUE(flag("menu.background.layer.enabled"));
    EXPECT_EQ(number("menu.background.layer.effectItem.elevation"), 4);
    EXPECT_EQ(number("menu.background.layer.effectItem.roundedScale"), 4);
    set("menu.Verdant.roundedScale", number("Verdant.MediumScale"));
    EXPECT_EQ(number("menu.background.radius"), 12);
    EXPECT_EQ(number("menu.background.layer.effectItem.roundedScale"), 12);
    set("menu.Verdant.roundedScale", number("Verdant.FullScale"));
    EXPECT_EQ(number("menu.background.radius"), 255);
    set("menu.Verdant.elevation", 8);
    EXPECT_EQ(number("menu.background.layer.effectItem.elevation"), 8);
    set("menu.Verdant.elevation", 0);
    EXPECT_FALSE(flag("menu.background.layer.enabled"));
    EXPECT_TRUE(value("menu.background.layer.effectItem").isNull() ||
                !value("menu.background.layer.effectItem").toObject());
    // The entries keep their own (not passed down).
    EXPECT_EQ(number("menu.itemAt(0).Verdant.elevation"), 0);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, ColoursInBothThemes)
{
    ASSERT_TRUE(create(R"(
        MenuItem { id: plain; text: "Plain" }
        MenuItem { id: lit; text: "Lit"; highlighted: true }
        MenuItem { id: disabled; text: "Off"; enabled: false; subMenu: sub; icon.name: "x" }
        MenuItem { id: parentItem; text: "More"; subMenu: sub }
        MenuItem { id: checked; text: "On"; checkable: true; checked: true }
        MenuItem { id: unchecked; text: "Off"; checkable: true }
        MenuSeparator { id: separator }
        MenuBar { id: bar; Menu { title: "File" } }
        MenuBarItem { id: barItem; text: "Edit" }
        MenuBarItem { id: litBarItem; text: "Edit"; highlighted: true }
        MenuBarItem { id: offBarItem; text: "Edit"; enabled: false }
    )", R"(
    Menu { id: sub; MenuItem { text: "Inner" } })"));
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        set("root.Verdant.theme", theme);
        EXPECT_EQ(color("plain.contentItem.color"), kForeground[theme]);
        EXPECT_EQ(color("plain.icon.color"), kForeground[theme]);
        EXPECT_EQ(color("plain.background.color"), 0x00000000u);
        EXPECT_EQ(color("plain.background.children[0].color"), kRipple[theme]);
        EXPECT_FALSE(flag("plain.background.children[0].active"));
        EXPECT_EQ(color("lit.background.color"), kListHighlight[theme]);
        EXPECT_TRUE(flag("lit.background.children[0].active"));
        EXPECT_EQ(color("disabled.contentItem.color"), kHint[theme]);
        EXPECT_EQ(color("disabled.icon.color"), kHint[theme]);
        EXPECT_EQ(color("disabled.arrow.color"), kHint[theme]);
        EXPECT_EQ(color("parentItem.arrow.color"), kForeground[theme]);
        EXPECT_EQ(color("checked.indicator.color"), kAccent[theme]);
        EXPECT_EQ(color("unchecked.indicator.color"), kSecondary[theme]);
        EXPECT_EQ(color("separator.contentItem.color"), kDivider[theme]);
        EXPECT_EQ(color("bar.background.color"), kDialog[theme]);
        EXPECT_EQ(color("barItem.contentItem.color"), kForeground[theme]);
        EXPECT_EQ(color("barItem.background.color"), 0x00000000u);
        EXPECT_EQ(color("litBarItem.background.color"), kListHighlight[theme]);
        EXPECT_TRUE(flag("litBarItem.background.children[0].active"));
        EXPECT_EQ(color("offBarItem.contentItem.color"), kHint[theme]);
        EXPECT_EQ(color("offBarItem.icon.color"), kHint[theme]);
    }
    // Hover alone neither highlights an item nor activates its ripple; a press does.
    for (const char *id : {"plain", "barItem"}) {
        SCOPED_TRACE(id);
        const std::string ripple = std::string(id) + ".background.children[0]";
        driver->hover(object(id));
        EXPECT_EQ(color(std::string(id) + ".background.color"), 0x00000000u);
        EXPECT_FALSE(flag(ripple + ".active"));
        driver->press(object(id));
        EXPECT_TRUE(flag(ripple + ".pressed"));
        EXPECT_TRUE(flag(ripple + ".active"));
        driver->release(object(id));
        EXPECT_FALSE(flag(ripple + ".pressed"));
    }
    // A foreground written on an item recolours its text, icon and arrow.
    set("parentItem.Verdant.foreground", ZVariant(8));  // Teal
    EXPECT_EQ(color("parentItem.contentItem.color"), 0xFF009688u);
    EXPECT_EQ(color("parentItem.arrow.color"), 0xFF009688u);
    // A background on the bar's style object is its surface.
    set("bar.Verdant.background", ZVariant(8));  // Teal, at Shade200 in the dark theme
    EXPECT_EQ(color("bar.background.color"), 0xFF80CBC4u);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, EnterAndExitTransitionsAndModalDimOnTheClock)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Menu { id: menu; modal: true; MenuItem { text: "x" } }
    Menu { id: plain; MenuItem { text: "y" } })"));
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        set("root.Verdant.theme", theme);
        EXPECT_EQ(color("menu.background.color"), kDialog[theme]);
        ZObject *m = object("menu");
        driver->open(m);
        ZVireoItem *dim = dimmer();
        ASSERT_TRUE(dim);
        EXPECT_EQ(ZVariant(zmlProperty(dim, "color")).toColor().rgba(), kDim[theme]);
        EXPECT_EQ(dim->opacity(), 0);
        driver->advance(75);
        EXPECT_NEAR(number("menu.opacity"), outCubic(75.0 / 150), 1e-9);
        EXPECT_NEAR(number("menu.scale"), 0.9 + 0.1 * outQuint(75.0 / 220), 1e-9);
        EXPECT_NEAR(dim->opacity(), 0.5, 1e-9);  // linear over 150 ms
        driver->advance(75);
        EXPECT_DOUBLE_EQ(number("menu.opacity"), 1);
        EXPECT_LT(number("menu.scale"), 1);
        EXPECT_DOUBLE_EQ(dim->opacity(), 1);
        driver->advance(70);
        EXPECT_DOUBLE_EQ(number("menu.scale"), 1);

        driver->close(m);
        driver->advance(50);
        EXPECT_NEAR(number("menu.opacity"), 1 - outCubic(50.0 / 150), 1e-9);
        EXPECT_NEAR(number("menu.scale"), 1 - 0.1 * outQuint(50.0 / 220), 1e-9);
        EXPECT_NEAR(dim->opacity(), 1 - 50.0 / 150, 1e-9);
        driver->advance(100);
        EXPECT_DOUBLE_EQ(number("menu.opacity"), 0);
        EXPECT_GT(number("menu.scale"), 0.9);
        driver->advance(70);
        EXPECT_NEAR(number("menu.scale"), 0.9, 1e-9);
        EXPECT_FALSE(flag("menu.visible"));
        EXPECT_EQ(dimmer(), nullptr);  // gone with the closed menu
    }
    // A menu that is neither modal nor dimming lays nothing behind it.
    driver->open(object("plain"));
    EXPECT_EQ(dimmer(), nullptr);
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

namespace {
// An application window with a menu bar: File (with a separator, a disabled entry,
// a checkable action and a sub-menu) and Edit.
const char *const kBar = R"(
        MenuBar {
            id: bar
            Menu {
                id: file
                title: "File"
                cascade: true
                Action { id: newAction; text: "New"; property int count: 0; onTriggered: count += 1 }
                MenuItem { id: open; text: "Open"; property int count: 0; onTriggered: count += 1 }
                MenuSeparator { }
                MenuItem { id: print; text: "Print"; enabled: false }
                Action { id: autoSave; text: "Auto save"; checkable: true }
                Menu {
                    id: recent
                    title: "Recent"
                    MenuItem { id: first; text: "first.txt"; property int count: 0; onTriggered: count += 1 }
                    MenuItem { id: second; text: "second.txt" }
                }
            }
            Menu {
                id: edit
                title: "Edit"
                MenuItem { id: undo; text: "Undo" }
                Menu {
                    id: find
                    title: "Find"
                    MenuItem { id: findNext; text: "Find next"; property int count: 0; onTriggered: count += 1 }
                }
            }
        }
)";
}  // namespace

TEST_F(Menus, ActionsBecomeEntriesThroughTheDelegate)
{
    ASSERT_TRUE(create(kBar));
    ZVireoMenu *f = menu("file");
    ASSERT_EQ(f->count(), 6);
    // The entries made for actions are the module's menu items, showing the action.
    EXPECT_EQ(value("file.itemAt(0).text").toString().toStdString(), "New");
    EXPECT_TRUE(value("file.itemAt(0)").toObject() == f->itemAt(0));
    EXPECT_EQ(number("file.itemAt(0).implicitHeight"), byVariant(48, 34));
    EXPECT_TRUE(flag("file.itemAt(0).contentItem.visible"));
    EXPECT_EQ(f->actionAt(0), object("newAction"));
    EXPECT_EQ(f->actionAt(1), nullptr);
    EXPECT_TRUE(flag("file.itemAt(4).checkable"));
    EXPECT_TRUE(flag("file.itemAt(4).indicator.visible"));
    EXPECT_EQ(value("file.itemAt(5).text").toString().toStdString(), "Recent");
    // The action's state reaches its entry at run time.
    set("autoSave.checked", true);
    EXPECT_TRUE(flag("file.itemAt(4).checked"));
    EXPECT_EQ(number("file.itemAt(4).indicator.checkState"), 2);
    set("newAction.enabled", false);
    EXPECT_FALSE(flag("file.itemAt(0).enabled"));
    EXPECT_EQ(color("file.itemAt(0).contentItem.color"), kHint[0]);
    set("newAction.enabled", true);
    set("newAction.text", "New window");
    EXPECT_EQ(value("file.itemAt(0).text").toString().toStdString(), "New window");
    set("newAction.icon.name", "window-new");
    EXPECT_EQ(value("file.itemAt(0).icon.name").toString().toStdString(), "window-new");
    EXPECT_EQ(number("file.itemAt(0).icon.width"), 24);  // the entry's size stays
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, BarMenuOpensByClickKeysMoveIntoTheSubMenuAndBack)
{
    ASSERT_TRUE(create(kBar));
    ZObject *fileEntry = object("bar.itemAt(0)");
    ZVireoMenu *f = menu("file"), *r = menu("recent"), *e = menu("edit");
    driver->click(fileEntry);
    driver->advance(300);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(flag("bar.itemAt(0).highlighted"));
    EXPECT_EQ(number("file.y"), number("bar.itemAt(0).height"));  // below its entry
    EXPECT_TRUE(f->hasActiveFocus());
    EXPECT_EQ(f->currentIndex(), -1);

    // Down moves over the entries, skipping the separator and the disabled entry;
    // Up from the first wraps to the last; Home and End go to the ends.
    const int downs[] = {0, 1, 4, 5, 0};
    for (int expected : downs) {
        driver->key(ZVireo::Key_Down);
        EXPECT_EQ(f->currentIndex(), expected);
    }
    EXPECT_TRUE(flag("file.itemAt(0).highlighted"));
    EXPECT_EQ(color("file.itemAt(0).background.color"), kListHighlight[0]);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(f->currentIndex(), 5);
    EXPECT_FALSE(flag("file.itemAt(0).highlighted"));
    driver->key(ZVireo::Key_Home);
    EXPECT_EQ(f->currentIndex(), 0);
    driver->key(ZVireo::Key_End);
    EXPECT_EQ(f->currentIndex(), 5);

    // Right opens the sub-menu with its first entry current; Left closes it and the
    // parent takes the keys again.
    driver->key(ZVireo::Key_Right);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->currentIndex(), 0);
    EXPECT_TRUE(r->hasActiveFocus());
    driver->key(ZVireo::Key_Down);
    EXPECT_EQ(r->currentIndex(), 1);
    EXPECT_EQ(f->currentIndex(), 5);
    driver->key(ZVireo::Key_Left);
    driver->advance(300);
    EXPECT_FALSE(r->isVisible());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->hasActiveFocus());
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(f->currentIndex(), 4);
    // Return on the sub-menu's entry opens it too; Escape closes only the sub-menu.
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Return);
    EXPECT_TRUE(r->isVisible());
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    EXPECT_FALSE(r->isVisible());
    EXPECT_TRUE(f->isVisible());

    // Right on an entry without a sub-menu moves to the bar's next menu, Left back.
    driver->key(ZVireo::Key_Home);
    driver->key(ZVireo::Key_Right);
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->currentIndex(), 0);
    EXPECT_TRUE(flag("bar.itemAt(1).highlighted"));
    EXPECT_FALSE(flag("bar.itemAt(0).highlighted"));
    driver->key(ZVireo::Key_Left);
    driver->advance(300);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(e->isVisible());
    // Escape closes the bar's menu.
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(flag("bar.itemAt(1).highlighted"));
    // A second click on the open entry closes its menu.
    driver->click(fileEntry);
    EXPECT_TRUE(f->isVisible());
    driver->click(fileEntry);
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, TriggeringEntriesByPointerAndKeysClosesTheMenus)
{
    ASSERT_TRUE(create(kBar));
    ZObject *fileEntry = object("bar.itemAt(0)");
    ZVireoMenu *f = menu("file"), *r = menu("recent");

    // A click on an entry triggers it and closes the menu.
    driver->click(fileEntry);
    driver->advance(300);
    driver->click(object("open"));
    EXPECT_EQ(number("open.count"), 1);
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->currentIndex(), -1);

    // A click on a sub-menu's entry opens the sub-menu and triggers nothing: beside
    // the entry in a cascading menu, over it in one that does not cascade (which waits
    // for the click, so its first entry does not take it).
    driver->click(fileEntry);
    driver->advance(300);
    driver->click(object("file.itemAt(5)"));
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(number("recent.x"), number("file.itemAt(5).width"));
    driver->key(ZVireo::Key_Escape);
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(f->isVisible());
    driver->click(object("bar.itemAt(1)"));
    driver->advance(300);
    driver->hover(object("edit.itemAt(1)"));
    EXPECT_FALSE(menu("find")->isVisible());
    driver->click(object("edit.itemAt(1)"));
    driver->advance(300);
    EXPECT_TRUE(menu("find")->isVisible());
    EXPECT_EQ(number("find.x"), 0);
    EXPECT_EQ(number("findNext.count"), 0);
    driver->click(object("findNext"));
    EXPECT_EQ(number("findNext.count"), 1);
    driver->advance(300);
    EXPECT_FALSE(menu("edit")->isVisible());

    // Into the sub-menu by hover, a click on its entry closes both menus.
    driver->click(fileEntry);
    driver->advance(300);
    driver->hover(object("file.itemAt(5)"));
    EXPECT_TRUE(r->isVisible());
    driver->advance(300);
    driver->click(object("first"));
    EXPECT_EQ(number("first.count"), 1);
    driver->advance(300);
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(f->isVisible());

    // An action's entry, by the keyboard: Return triggers the action.
    driver->click(fileEntry);
    driver->advance(300);
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Return);
    EXPECT_EQ(number("newAction.count"), 1);
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());

    // A checkable entry toggles: by click (the action's state follows) and by Space.
    driver->click(fileEntry);
    driver->advance(300);
    driver->click(object("file.itemAt(4)"));
    EXPECT_TRUE(flag("autoSave.checked"));
    EXPECT_TRUE(flag("file.itemAt(4).checked"));
    driver->advance(300);
    EXPECT_FALSE(f->isVisible());
    driver->click(fileEntry);
    driver->advance(300);
    driver->key(ZVireo::Key_End);
    driver->key(ZVireo::Key_Up);
    EXPECT_EQ(f->currentIndex(), 4);
    driver->key(ZVireo::Key_Space);
    EXPECT_FALSE(flag("autoSave.checked"));
    EXPECT_FALSE(flag("file.itemAt(4).checked"));
    // The disabled entry does nothing when clicked.
    driver->advance(300);
    driver->click(fileEntry);
    driver->advance(300);
    driver->click(object("print"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, AnActionWithoutTextGetsNoEntry)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Menu { id: menu; MenuItem { text: "Open" } Action { id: nameless } Action { id: later; text: "Later" } })"));
    EXPECT_EQ(menu("menu")->count(), 2);
    ASSERT_EQ(warnings.size(), 1u) << allWarnings();
    EXPECT_NE(warnings[0].find("Menu: an Action without text gets no entry"), std::string::npos) << warnings[0];
    EXPECT_EQ(value("menu.itemAt(1).text").toString().toStdString(), "Later");
    // Added at run time: refused the same way, nothing else changes.
    warnings.clear();
    const double height = number("menu.implicitHeight");
    value("menu.addAction(nameless)");
    EXPECT_EQ(menu("menu")->count(), 2);
    EXPECT_EQ(number("menu.implicitHeight"), height);
    EXPECT_EQ(warnings.size(), 1u) << allWarnings();
    // With a text it is welcome.
    set("nameless.text", "Named");
    value("menu.addAction(nameless)");
    EXPECT_EQ(menu("menu")->count(), 3);
    EXPECT_EQ(value("menu.itemAt(2).text").toString().toStdString(), "Named");
    value("menu.removeAction(later)");
    EXPECT_EQ(menu("menu")->count(), 2);
}

TEST_F(Menus, AMenuTallerThanItsWindowScrollsWithItsIndicator)
{
    std::string items;
    for (int i = 0; i < 30; ++i)
        items += "MenuItem { text: \"Entry " + std::to_string(i) + "\" }\n";
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", "    Menu { id: menu\n" + items + "}"));
    const double itemHeight = byVariant(48, 34);
    EXPECT_EQ(number("menu.implicitHeight"), 30 * itemHeight + 16);
    driver->open(object("menu"));
    driver->advance(300);
    // Held to the window's height, the list scrolls and its indicator shows the part.
    const double windowHeight = driver->window()->height();
    EXPECT_EQ(number("menu.height"), windowHeight);
    EXPECT_EQ(number("menu.y"), 0);
    EXPECT_TRUE(flag("menu.contentItem.interactive"));
    const double size = number("menu.contentItem.ScrollIndicator.vertical.size");
    EXPECT_NEAR(size, (windowHeight - 16) / (30 * itemHeight), 1e-9);
    EXPECT_TRUE(flag("menu.contentItem.ScrollIndicator.vertical.contentItem.visible"));
    // The keys keep the current entry in view.
    EXPECT_EQ(number("menu.contentItem.contentY"), 0);
    driver->key(ZVireo::Key_End);
    EXPECT_EQ(menu("menu")->currentIndex(), 29);
    EXPECT_DOUBLE_EQ(number("menu.contentItem.contentY"), 30 * itemHeight - (windowHeight - 16));
    EXPECT_GT(number("menu.contentItem.ScrollIndicator.vertical.position"), 0);
    driver->key(ZVireo::Key_Down);  // wraps to the first
    EXPECT_EQ(number("menu.contentItem.contentY"), 0);
    // The window grows: the cap goes; a window too small again brings it back.
    driver->window()->setHeight(2000);
    EXPECT_EQ(number("menu.height"), 30 * itemHeight + 16);
    EXPECT_FALSE(flag("menu.contentItem.interactive"));
    driver->window()->setHeight(300);
    EXPECT_EQ(number("menu.height"), 300);
    EXPECT_TRUE(flag("menu.contentItem.interactive"));
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, ContextMenuOpensAtAPointInsideTheWindowAndMirroredKeysSwap)
{
    ASSERT_TRUE(create(R"(
        Item { width: 10; height: 10 }
    )", R"(
    Menu {
        id: context
        cascade: true
        MenuItem { text: "Cut" }
        Menu { id: more; title: "More"; MenuItem { text: "Paste special" } }
    }
    Menu { id: rtl; cascade: true
        Menu { id: rtlMore; title: "More"; MenuItem { text: "x" } } })"));
    // Margins 0: a menu asked to open past the window's corner is moved inside it.
    value("context.popup(600, 450)");
    driver->advance(300);
    ZVireoItem *shown = ZVireoControlDriver::itemOf(object("context"));
    ASSERT_TRUE(shown);
    const double w = driver->window()->width(), h = driver->window()->height();
    EXPECT_EQ(shown->x(), w - number("context.width"));
    EXPECT_EQ(shown->y(), h - number("context.height"));
    value("context.close()");
    value("context.popup(20, 30)");
    EXPECT_EQ(shown->x(), 20);
    EXPECT_EQ(shown->y(), 30);
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Right);
    EXPECT_TRUE(menu("more")->isVisible());
    driver->key(ZVireo::Key_Left);
    EXPECT_FALSE(menu("more")->state() == ZVireoPopup::Open || menu("more")->state() == ZVireoPopup::Opening);
    driver->key(ZVireo::Key_Escape);
    driver->advance(300);
    EXPECT_FALSE(menu("context")->isVisible());

    // Right to left, Left opens the sub-menu (grown from its top-right corner) and Right
    // closes it.
    ZVireoControlDriver::setMirrored(object("rtl"), true, true);
    ZVireoControlDriver::setMirrored(object("rtlMore"), true, true);
    EXPECT_EQ(number("rtl.transformOrigin"), number("Item.TopRight"));
    driver->open(object("rtl"));
    driver->key(ZVireo::Key_Down);
    driver->key(ZVireo::Key_Right);
    EXPECT_FALSE(menu("rtlMore")->isVisible());
    driver->key(ZVireo::Key_Left);
    EXPECT_TRUE(menu("rtlMore")->isVisible());
    driver->key(ZVireo::Key_Right);
    driver->advance(300);
    EXPECT_FALSE(menu("rtlMore")->isVisible());
    EXPECT_TRUE(menu("rtl")->isVisible());
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}

TEST_F(Menus, BarTypesComeWithVersionTwoThreeAndTheSeparatorWithTwoOne)
{
    struct Case {
        const char *version, *type;
        double height;  // the style's implicit height; 0 where the Basic style's type is used
    };
    const Case cases[] = {
        {"2.0", "MenuSeparator", 0}, {"2.1", "MenuSeparator", 17}, {"2.2", "MenuBar", 0},
        {"2.3", "MenuBar", 40},      {"2.2", "MenuBarItem", 0},    {"2.3", "MenuBarItem", 40},
        {"2.0", "MenuItem", byVariant(48, 34)},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.version);
        const std::string doc = std::string("import ZuVireo\nimport ZuVireo.Controls.Verdant ") + c.version + "\n" +
                                c.type + " { }\n";
        ZZmlComponent *component = engine->loadComponentFromData(doc, "Versions" + std::to_string(++n) + ".zml");
        ASSERT_TRUE(component->isReady()) << component->errorString();
        std::unique_ptr<ZObject> o(component->create());
        ASSERT_TRUE(o);
        EXPECT_EQ(zmlProperty(o.get(), "implicitHeight").toDouble(), c.height);
    }
    EXPECT_TRUE(warnings.empty()) << allWarnings();
}
