#include <zfont.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Points fontconfig at one of the private configurations made in the build tree.
void useFontConfig(const char *file)
{
    ::setenv("FONTCONFIG_FILE", file, 1);
    ZFontDatabase::reset();
}

struct FamilyCase {
    std::string family;
    bool found;
};

void expectFamilies(const std::initializer_list<FamilyCase> &cases)
{
    for (const FamilyCase &c : cases)
        EXPECT_EQ(ZFontDatabase::hasFamily(c.family), c.found) << '"' << c.family << '"';
}

}  // namespace

TEST(ZFont, DefaultFont)
{
    const ZFont font;
    EXPECT_EQ(font.families(), std::vector<std::string>{"Sans Serif"});
    EXPECT_EQ(font.family(), "Sans Serif");
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), ZFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font, ZFont::defaultFont());

    // A font naming only its family takes the default pixel size.
    EXPECT_EQ(ZFont("DejaVu Sans").pixelSize(), 13);
    EXPECT_EQ(ZFont("DejaVu Sans", 20, ZFont::Medium).weight(), 500);

    ZFont mine("DejaVu Sans", 16, ZFont::Bold);
    ZFont::setDefaultFont(mine);
    EXPECT_EQ(ZFont(), mine);
    EXPECT_EQ(ZFont::defaultFont(), mine);
    EXPECT_EQ(ZFont("Other").pixelSize(), 16);
    ZFont::setDefaultFont(font);
    EXPECT_EQ(ZFont(), font);
}

TEST(ZFont, SettersIgnoreOutOfRangeValues)
{
    ZFont font;
    font.setPixelSize(0);
    font.setPixelSize(-3);
    EXPECT_EQ(font.pixelSize(), 13);
    font.setWeight(0);
    font.setWeight(1001);
    EXPECT_EQ(font.weight(), ZFont::Normal);
    font.setWeight(ZFont::Medium);
    font.setFamilies({"Roboto", "Noto"});
    EXPECT_EQ(font.family(), "Roboto");
    EXPECT_NE(font, ZFont());
    EXPECT_EQ(ZFont("X", 12, 5000).weight(), ZFont::Normal);
}

TEST(ZFontDatabase, FindsOnlyExactFamiliesOfItsConfiguration)
{
    useFontConfig(VERDANT_FC_DEJAVU);  // one file: DejaVuSans.ttf
    expectFamilies({
        {"DejaVu Sans", true},
        {"dejavu sans", true},
        {"DEJAVU SANS", true},
        {"DejaVuSans", false},       // fontconfig itself would ignore the blank
        {"DejaVu", false},           // no prefix match
        {"DejaVu Sans Bold", false},
        {"DejaVu Sans Mono", false}, // installed on the machine, not in this folder
        {"Sans Serif", false},       // no substitution of generic names
        {"sans-serif", false},
        {"Roboto", false},
        {"Noto", false},
        {"", false},
        {std::string("DejaVu Sans\0x", 13), false},
    });
}

TEST(ZFontDatabase, ResetReadsAChangedConfiguration)
{
    useFontConfig(VERDANT_FC_EMPTY);  // no font folder
    expectFamilies({{"DejaVu Sans", false}, {"Roboto", false}, {"Noto", false}});

    useFontConfig(VERDANT_FC_NOTO);  // a DejaVu copy renamed to "Noto"
    expectFamilies({
        {"Noto", true},
        {"noto", true},
        {"Noto Sans", false},
        {"Roboto", false},
        {"DejaVu Sans", false},
    });

    useFontConfig(VERDANT_FC_DEJAVU);
    expectFamilies({{"DejaVu Sans", true}, {"Noto", false}});

    useFontConfig(VERDANT_FC_EMPTY);
    expectFamilies({{"DejaVu Sans", false}});
}
