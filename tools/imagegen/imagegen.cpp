// zu-imagegen: draws the module's twelve indicator images.
//
//   zu-imagegen OUTPUT_DIRECTORY
//
// Each drawing is a filled shape in one colour. It is rasterised with cairo into an
// alpha-only surface (anti-aliased coverage) and written with libpng as RGBA: the
// colour in every pixel, the coverage as alpha. Writing the colour unpremultiplied
// from the start keeps it exact even in faint edge pixels.
#include <cairo.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Point {
    double x;
    double y;
};

struct Drawing {
    const char *name;
    int width;   // at scale 1
    int height;
    unsigned char r, g, b;
    std::vector<Point> outline;  // at scale 1
};

const Drawing kDrawings[] = {
    // A triangle pointing right, filling the image.
    {"arrow-indicator", 5, 10, 0x75, 0x75, 0x75, {{0, 0}, {5, 5}, {0, 10}}},
    // A 10 x 5 triangle pointing down in the middle of the canvas: columns 15 to 24,
    // rows 10 to 14.
    {"drop-indicator", 40, 24, 0x75, 0x75, 0x75, {{15, 10}, {25, 10}, {20, 15}}},
    // A check mark of two bars of equal width at right angles, reaching all four
    // edges of the image.
    {"check", 43, 33, 0xff, 0xff, 0xff, {{0, 17.5}, {5.5, 12}, {15.5, 22}, {37.5, 0}, {43, 5.5}, {15.5, 33}}},
};

bool writePng(const std::string &path, int width, int height, const std::vector<unsigned char> &rgba)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + std::size_t(y) * std::size_t(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool draw(const Drawing &d, int scale, const std::string &path)
{
    const int w = d.width * scale, h = d.height * scale;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, d.outline[0].x, d.outline[0].y);
    for (std::size_t i = 1; i < d.outline.size(); ++i)
        cairo_line_to(cr, d.outline[i].x, d.outline[i].y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    const unsigned char *alpha = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char *p = rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            const unsigned char a = alpha[std::size_t(y) * std::size_t(stride) + std::size_t(x)];
            // Fully transparent pixels carry no colour.
            p[0] = a ? d.r : 0;
            p[1] = a ? d.g : 0;
            p[2] = a ? d.b : 0;
            p[3] = a;
        }
    }
    cairo_surface_destroy(surface);
    return writePng(path, w, h, rgba);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: zu-imagegen OUTPUT_DIRECTORY\n";
        return 1;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Drawing &d : kDrawings) {
        for (int scale = 1; scale <= 4; ++scale) {
            const std::string suffix = scale == 1 ? std::string() : "@" + std::to_string(scale) + "x";
            const std::string path = (dir / (std::string(d.name) + suffix + ".png")).string();
            if (!draw(d, scale, path)) {
                std::cerr << "zu-imagegen: cannot write " << path << '\n';
                return 1;
            }
        }
    }
    return 0;
}
