// ZFont: a font request (families in order of preference, pixel size, weight).
// ZFontDatabase answers which families are installed, through fontconfig.
#pragma once

#include <string>
#include <vector>

class ZFont {
public:
    enum Weight { Thin = 100, Light = 300, Normal = 400, Medium = 500, DemiBold = 600, Bold = 700 };

    ZFont();  // the platform default font (see docs/PLATFORM.md)
    explicit ZFont(const std::string &family, int pixelSize = -1, int weight = Normal);

    std::string family() const { return m_families.empty() ? std::string() : m_families.front(); }
    const std::vector<std::string> &families() const { return m_families; }
    void setFamily(const std::string &family) { m_families = {family}; }
    void setFamilies(const std::vector<std::string> &families) { m_families = families; }
    int pixelSize() const { return m_pixelSize; }
    void setPixelSize(int px) { if (px > 0) m_pixelSize = px; }
    int weight() const { return m_weight; }
    void setWeight(int w) { if (w >= 1 && w <= 1000) m_weight = w; }
    bool bold() const { return m_weight >= Bold; }
    bool italic() const { return m_italic; }
    void setItalic(bool on) { m_italic = on; }

    friend bool operator==(const ZFont &a, const ZFont &b) = default;

    static ZFont defaultFont();
    static void setDefaultFont(const ZFont &font);

private:
    std::vector<std::string> m_families;
    int m_pixelSize = 13;
    int m_weight = Normal;
    bool m_italic = false;
};

class ZFontDatabase {
public:
    // True when fontconfig knows a font whose family name is exactly `family`
    // (compared case-insensitively, as fontconfig does). Honours FONTCONFIG_FILE.
    static bool hasFamily(const std::string &family);
    // Forget fontconfig's state, so a changed FONTCONFIG_FILE is read again.
    static void reset();
};
