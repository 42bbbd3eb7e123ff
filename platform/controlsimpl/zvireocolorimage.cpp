/*
 * Finds the PNG file that suits the window's pixel density and derives the item's implicit size
 * and image scale from its header; no pixels are decoded here. A new source and a move to another
 * scene both lead to load(), which tries the variants from the densest down, reads the bytes and
 * checks the header. An image scale of 0 means there is no usable image. The colour and mirror
 * setters only assign their values and load nothing.
 */
#include "zvireocolorimage.h"

#include <zvireowindow.h>

#include <zglobal.h>
#include <zresource.h>
#include <zurl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
using C = ZVireoColorImage;
constexpr ZMetaMethodData kMethods[] = {zvSignal("sourceChanged()"), zvSignal("colorChanged()"),
                                        zvSignal("defaultColorChanged()"), zvSignal("mirrorChanged()"),
                                        zvSignal("imageScaleChanged()")};
// imageScale is listed without a setter because load() alone works it out.
constexpr ZMetaPropertyData kProperties[] = {
    zvProperty<&C::source, &C::setSource>("source", C::SourceChanged, "ZUrl"),
    zvProperty<&C::color, &C::setColor>("color", C::ColorChanged),
    zvProperty<&C::defaultColor, &C::setDefaultColor>("defaultColor", C::DefaultColorChanged),
    zvProperty<&C::mirror, &C::setMirror>("mirror", C::MirrorChanged),
    zvProperty<&C::imageScale>("imageScale", C::ImageScaleChanged),
};
constexpr ZClassInfoData kInfo[] = {{"ZML.Element", "ColorImage"}};

// Reads four bytes, highest first: 00 00 01 00 is 256. The casts to unsigned char keep a byte such
// as 0x89 from turning negative and filling the upper bits. The caller makes sure that at + 3 is
// within the data.
std::uint32_t be32(const std::string &d, std::size_t at)
{
    return (std::uint32_t(static_cast<unsigned char>(d[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(d[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(d[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(d[at + 3]));
}

// The bytes a source names; false when there is no such file.
bool readSource(const std::string &source, std::string *data)
{
    // Accepts zrc and file URLs and absolute paths; anything else, a relative path included, gives
    // false. The output is written only on success.
    const ZUrl url{ZString(source)};
    std::string path;
    if (url.isValid() && url.scheme().toStdString() == "zrc") {
        bool ok = false;
        ZByteArray bytes = ZResource::read(url, &ok);
        if (!ok)
            return false;
        *data = bytes.toStdString();
        return true;
    }
    if (url.isValid() && url.scheme().toStdString() == "file")
        path = url.path().toStdString();
    else if (!source.empty() && source.front() == '/')
        path = source;
    else
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *data = s.str();
    return true;
}

// "dir/name.png" with "@2x" before the extension.
std::string variantName(const std::string &source, int scale)
{
    if (scale == 1)
        return source;
    const std::size_t slash = source.find_last_of('/');
    const std::size_t dot = source.find_last_of('.');
    const std::string suffix = "@" + std::to_string(scale) + "x";
    // A dot before the last slash belongs to a directory, so "dir.d/name" at scale 2 becomes
    // "dir.d/name@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return source + suffix;
    return source.substr(0, dot) + suffix + source.substr(dot);
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoColorImage, ZVireoItem, kInfo, zvNone, kMethods, kProperties)

ZVireoColorImage::ZVireoColorImage(ZVireoItem *parent) : ZVireoItem(parent) {}

bool ZVireoColorImage::pngSize(const std::string &data, int *width, int *height)
{
    // 24 bytes are the least that hold the signature (8), the chunk's length and type (4 + 4) and
    // the width and height (4 + 4), so the reads below stay within the data.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The signature, then the header chunk: length 13, "IHDR", width, height.
    if (data.size() < 24 || data.compare(0, 8, kSignature, 8) != 0 || be32(data, 8) != 13 ||
        data.compare(12, 4, "IHDR") != 0)
        return false;
    const std::uint32_t w = be32(data, 16), h = be32(data, 20);
    // Zero sizes are refused, and the upper bound makes both values fit an int.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

void ZVireoColorImage::setSource(const ZVariant &url)
{
    // A null or undefined value counts as an empty source, which clears the size and the scale.
    const std::string s = url.isNullish() ? std::string() : url.urlText();
    if (s == m_source)
        return;
    m_source = s;
    // Listeners run before the load, so they see the new source with the previous image's size and
    // scale.
    zvNotify(this, SourceChanged);
    load();
}

void ZVireoColorImage::setColor(const ZColor &c)
{
    zvAssign(this, m_color, c, ColorChanged);
}

void ZVireoColorImage::setDefaultColor(const ZColor &c)
{
    zvAssign(this, m_defaultColor, c, DefaultColorChanged);
}

void ZVireoColorImage::setMirror(bool m)
{
    zvAssign(this, m_mirror, m, MirrorChanged);
}

// Falls back to 1 without a window, or when the ratio is not a finite number above zero.
double ZVireoColorImage::density() const
{
    if (ZVireoWindow *w = window()) {
        bool ok = false;
        const double d = w->property("devicePixelRatio").toDouble(&ok);
        if (ok && std::isfinite(d) && d > 0)
            return d;
    }
    return 1;
}

void ZVireoColorImage::itemChange(ItemChange change, ZVireoItem *item)
{
    ZVireoItem::itemChange(change, item);
    // The new scene's window may have another density, so the variant is chosen again.
    if (change == ItemSceneChange && !m_source.empty())
        load();
}

void ZVireoColorImage::load()
{
    int scale = 0, w = 0, h = 0;
    if (!m_source.empty()) {
        // Rounds up so that an image is shrunk rather than stretched: 1.25 asks for @2x. The limit
        // of 4 comes before the cast, which keeps a huge ratio within int.
        const int wanted = std::clamp(static_cast<int>(std::ceil(std::min(density(), 4.0))), 1, 4);
        std::string data;
        bool found = false;
        // From 3 this tries @3x, @2x, then the plain name, and stops at the first file it can
        // read. If that file is not a PNG, the smaller variants are not tried.
        for (int n = wanted; n >= 1 && !found; --n) {
            if (readSource(variantName(m_source, n), &data)) {
                found = true;
                scale = n;
            }
        }
        if (!found) {
            zmlWarning(this, "ColorImage: cannot read " + m_source);
            scale = 0;
        } else if (!pngSize(data, &w, &h)) {
            zmlWarning(this, "ColorImage: not a PNG image: " + variantName(m_source, scale));
            scale = 0;
        }
    }
    // Pixels become logical units: a 96 by 48 image at @2x is 48 by 24.
    if (scale > 0)
        setImplicitSize(static_cast<double>(w) / scale, static_cast<double>(h) / scale);
    else
        setImplicitSize(0, 0);
    // Assigned after the implicit size, so a listener to the scale finds the matching size in
    // place.
    zvAssign(this, m_imageScale, scale, ImageScaleChanged);
}
