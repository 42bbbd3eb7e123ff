// ZVireoColorImage (`ColorImage` of ZuVireo.Controls.impl): an image shown tinted.
//
// `source` is a resource URL ("zrc:/..."), a "file:" URL or an absolute path. For the
// window's pixel density (the window's `devicePixelRatio` when it has one, else 1)
// the item takes the variant "name@Nx.ext" with N the density rounded up, 2 to 4,
// falling back to smaller N and finally to the file itself; its implicit size is the
// PNG's size divided by the N it took, i.e. the image's size at scale 1. A source
// that cannot be read or is not a PNG image gives a warning and no size.
//
// The image is drawn in `color`; while `color` is not set (invalid) or equals
// `defaultColor`, it is drawn as it is. `mirror` flips it horizontally.
#pragma once

#include <zvireoitem.h>

#include <zcolor.h>

class ZVireoColorImage : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { SourceChanged, ColorChanged, DefaultColorChanged, MirrorChanged, ImageScaleChanged };
    ZVIREO_SIGNALS
    explicit ZVireoColorImage(ZVireoItem *parent = nullptr);

    ZVariant source() const { return ZVariant::fromUrl(m_source); }
    void setSource(const ZVariant &url);
    ZColor color() const { return m_color; }
    void setColor(const ZColor &c);
    ZColor defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const ZColor &c);
    bool mirror() const { return m_mirror; }
    void setMirror(bool m);
    // The scale of the variant in use (1 to 4; 0 without an image).
    int imageScale() const { return m_imageScale; }

    // The image size of PNG data, false when the data is not a PNG image.
    static bool pngSize(const std::string &data, int *width, int *height);

protected:
    void itemChange(ItemChange change, ZVireoItem *item) override;

private:
    void load();
    double density() const;

    std::string m_source;
    ZColor m_color;
    ZColor m_defaultColor;
    bool m_mirror = false;
    int m_imageScale = 0;
};
