// The twelve images of images/: sizes, colour, shape, and agreement with what the
// generator draws now.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char *at(int x, int y) const { return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

bool load(const fs::path &path, Image *out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = int(image.width);
    out->height = int(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

struct Box {
    int x0, y0, x1, y1;  // covered columns x0..x1-1, rows y0..y1-1
    bool operator==(const Box &) const = default;
};

// The smallest box holding every pixel with alpha above 0.
Box coverage(const Image &im)
{
    Box b{im.width, im.height, 0, 0};
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            if (im.at(x, y)[3] > 0) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
        }
    }
    return b;
}

struct Drawing {
    const char *name;
    int width, height;  // at scale 1
    unsigned char grey;
    Box box;  // covered box at scale 1
};

const Drawing kDrawings[] = {
    {"arrow-indicator", 5, 10, 0x75, {0, 0, 5, 10}},
    {"drop-indicator", 40, 24, 0x75, {15, 10, 25, 15}},
    {"check", 43, 33, 0xff, {0, 0, 43, 33}},
};

std::string fileName(const Drawing &d, int scale)
{
    return std::string(d.name) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
}

TEST(Images, SizeColourAndShape)
{
    for (const Drawing &d : kDrawings) {
        for (int s = 1; s <= 4; ++s) {
            const std::string name = fileName(d, s);
            SCOPED_TRACE(name);
            Image im;
            ASSERT_TRUE(load(fs::path(VERDANT_IMAGES_DIR) / name, &im));
            EXPECT_EQ(im.width, d.width * s);
            EXPECT_EQ(im.height, d.height * s);

            int opaque = 0, partial = 0, wrongColour = 0;
            for (int y = 0; y < im.height; ++y) {
                for (int x = 0; x < im.width; ++x) {
                    const unsigned char *p = im.at(x, y);
                    if (p[3] == 0)
                        continue;
                    (p[3] == 255 ? opaque : partial)++;
                    if (p[0] != d.grey || p[1] != d.grey || p[2] != d.grey)
                        ++wrongColour;
                }
            }
            EXPECT_EQ(wrongColour, 0);
            EXPECT_GT(opaque, 0);
            EXPECT_GT(partial, 0);  // anti-aliased edges

            // The drawing covers exactly its box: the whole image for the arrow and the
            // check mark, the triangle's box (scaled) for the drop indicator.
            const Box expected{d.box.x0 * s, d.box.y0 * s, d.box.x1 * s, d.box.y1 * s};
            const Box got = coverage(im);
            EXPECT_TRUE(got == expected) << "covered " << got.x0 << "," << got.y0 << " to " << got.x1 << ","
                                         << got.y1;
        }
    }
}

TEST(Images, TrianglesPointTheRightWay)
{
    // The arrow's column 0 is its full-height base; its tip is the middle row's
    // last column. The drop indicator's top row is its base, the bottom its tip.
    for (int s = 1; s <= 4; ++s) {
        Image arrow, drop;
        ASSERT_TRUE(load(fs::path(VERDANT_IMAGES_DIR) / fileName(kDrawings[0], s), &arrow));
        ASSERT_TRUE(load(fs::path(VERDANT_IMAGES_DIR) / fileName(kDrawings[1], s), &drop));
        EXPECT_EQ(arrow.at(0, arrow.height / 2)[3], 255);
        EXPECT_EQ(arrow.at(arrow.width - 1, 0)[3], 0);
        EXPECT_EQ(arrow.at(arrow.width - 1, arrow.height - 1)[3], 0);
        EXPECT_GT(arrow.at(arrow.width - 1, arrow.height / 2)[3], 0);
        EXPECT_EQ(drop.at(20 * s, 10 * s)[3], 255);
        EXPECT_EQ(drop.at(15 * s, 15 * s - 1)[3], 0);
        EXPECT_EQ(drop.at(25 * s - 1, 15 * s - 1)[3], 0);
    }
}

TEST(Images, GeneratorDrawsTheCommittedPixels)
{
    for (const Drawing &d : kDrawings) {
        for (int s = 1; s <= 4; ++s) {
            const std::string name = fileName(d, s);
            SCOPED_TRACE(name);
            Image committed, generated;
            ASSERT_TRUE(load(fs::path(VERDANT_IMAGES_DIR) / name, &committed));
            ASSERT_TRUE(load(fs::path(VERDANT_GENERATED_IMAGES_DIR) / name, &generated));
            EXPECT_EQ(committed.width, generated.width);
            EXPECT_EQ(committed.height, generated.height);
            EXPECT_TRUE(committed.rgba == generated.rgba);
        }
    }
}

}  // namespace
