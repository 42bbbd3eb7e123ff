// The unit registry: keys, URL handling, once-only build and the destroyed state.
#include "verdantunitregistry.h"

#include <zresource.h>
#include <zurl.h>

#include <gtest/gtest.h>

namespace {
const ZZmlPrivate::PrecompiledUnitRecord kButton = {"button-unit", nullptr, nullptr};
const ZZmlPrivate::PrecompiledUnitRecord kSlider = {"slider-unit", nullptr, nullptr};
}  // namespace

namespace VerdantUnitRegistry {
const Document documents[] = {
    {ZU_IMPORT_ROOT "ZuVireo/Controls/Verdant/Button.zml", &kButton},
    {ZU_IMPORT_ROOT "ZuVireo/Controls/Verdant/Slider.zml", &kSlider},
    {nullptr, nullptr},
};
const int documentCount = 2;
}  // namespace VerdantUnitRegistry

using namespace VerdantUnitRegistry;

TEST(UnitRegistry, LooksUpByCleanedResourcePathOnly)
{
    const std::string root = ZU_IMPORT_ROOT;  // "/zu/zml/"
    const std::string dir = root + "ZuVireo/Controls/Verdant/";
    struct Case {
        std::string url;
        const ZZmlPrivate::PrecompiledUnitRecord *expected;
    };
    const Case cases[] = {
        {"zrc:" + dir + "Button.zml", &kButton},
        {"zrc:" + dir + "Slider.zml", &kSlider},
        {"zrc://host" + dir + "Button.zml", &kButton},                       // the host plays no role
        {"zrc:" + root + "ZuVireo//Controls/./Verdant/x/../Button.zml", &kButton},  // cleaned to the key
        {"zrc:" + dir.substr(1) + "Button.zml", &kButton},                   // the slash is put in front
        {"zrc:" + dir + "Butt%6Fn.zml", &kButton},                           // decoded
        {"file:" + dir + "Button.zml", nullptr},
        {"http:" + dir + "Button.zml", nullptr},
        {"zrc:", nullptr},
        {"zrc:" + dir + "zmldir", nullptr},
        {"zrc:" + dir + "images/check.png", nullptr},
        {"zrc:" + dir + "button.zml", nullptr},                              // case matters
        {"zrc:" + dir + "Button.zml%zz", nullptr},
    };
    EXPECT_EQ(state(), NotBuilt);
    for (const auto &c : cases)
        EXPECT_EQ(lookupCachedUnit(ZUrl(ZString(c.url))), c.expected) << c.url;
    EXPECT_EQ(state(), Alive);  // the first lookup built it

    cleanup();
    EXPECT_EQ(state(), Destroyed);
    EXPECT_EQ(lookupCachedUnit(ZUrl(ZString("zrc:" + dir + "Button.zml"))), nullptr);
    build();  // a destroyed registry is never built again
    EXPECT_EQ(state(), Destroyed);
    EXPECT_EQ(lookupCachedUnit(ZUrl(ZString("zrc:" + dir + "Button.zml"))), nullptr);
}
