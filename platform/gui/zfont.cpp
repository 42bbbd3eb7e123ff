#include "zfont.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {

std::mutex &defaultFontMutex()
{
    static std::mutex m;
    return m;
}

// The process default font, until setDefaultFont replaces it.
ZFont &defaultFontStorage()
{
    static ZFont font("Sans Serif", 13, ZFont::Normal);
    return font;
}

}  // namespace

ZFont::ZFont() : ZFont(defaultFont()) {}

ZFont::ZFont(const std::string &family, int pixelSize, int weight) : m_families{family}
{
    // An unset pixel size (<= 0) takes the default font's.
    m_pixelSize = pixelSize > 0 ? pixelSize : defaultFont().pixelSize();
    setWeight(weight);
}

ZFont ZFont::defaultFont()
{
    std::lock_guard lock(defaultFontMutex());
    return defaultFontStorage();
}

void ZFont::setDefaultFont(const ZFont &font)
{
    std::lock_guard lock(defaultFontMutex());
    defaultFontStorage() = font;
}

namespace {

// The database keeps a fontconfig configuration of its own, loaded on first use
// (FONTCONFIG_FILE and fontconfig's other variables are read then) and dropped by
// reset(). The process-wide configuration other libraries may use is not touched.
std::mutex g_fontconfigMutex;
FcConfig *g_fontconfig = nullptr;

FcConfig *fontconfig()
{
    if (!g_fontconfig)
        g_fontconfig = FcInitLoadConfigAndFonts();
    return g_fontconfig;
}

}  // namespace

bool ZFontDatabase::hasFamily(const std::string &family)
{
    // An embedded NUL would cut the name short and find a family that was not asked for.
    if (family.empty() || family.find('\0') != std::string::npos)
        return false;
    const auto *wanted = reinterpret_cast<const FcChar8 *>(family.c_str());

    std::lock_guard lock(g_fontconfigMutex);
    FcConfig *config = fontconfig();
    if (!config)
        return false;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (!pattern || !objects) {
        if (pattern)
            FcPatternDestroy(pattern);
        if (objects)
            FcObjectSetDestroy(objects);
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, wanted);
    // Listing applies no substitution, but fontconfig's family comparison also
    // ignores blanks; each listed family is checked again, ignoring case only.
    FcFontSet *fonts = FcFontList(config, pattern, objects);
    bool found = false;
    for (int i = 0; fonts && !found && i < fonts->nfont; ++i) {
        FcChar8 *name = nullptr;
        for (int n = 0; !found && FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
            found = FcStrCmpIgnoreCase(name, wanted) == 0;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

void ZFontDatabase::reset()
{
    std::lock_guard lock(g_fontconfigMutex);
    if (g_fontconfig) {
        FcConfigDestroy(g_fontconfig);
        g_fontconfig = nullptr;
    }
}
