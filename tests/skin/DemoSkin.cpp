#include "tests/skin/DemoSkin.h"

namespace skingen {

SkinGenerator DemoSkin() { return SkinGenerator(); }

bool WriteDemoSkin(const SkinGenerator& skin, const std::wstring& skinDirectory, bool packed) {
    std::wstring dir = skinDirectory;
    if (!dir.empty() && dir.back() != L'\\') dir.push_back(L'\\');
    if (packed) return skin.WritePacked(dir + kDemoSkinName + L".asz");
    return skin.WriteFolder(dir + kDemoSkinName);
}

std::optional<ColorProbe> ItemColorAt(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                      POINT at, TColor background) {
    (void)size;
    (void)background;
    const bool hot = state != 0;
    if (skin.Int(section, hot ? "GRADIENTPERCENT" : "HOTGRADIENTPERCENT") != 0) return std::nullopt;
    if (skin.Int(section, hot ? "HOTTRANSPARENCY" : "TRANSPARENCY") != 0) return std::nullopt;
    const std::string key = hot ? "HOTCOLOR" : "COLOR";
    if (skin.Value(section, key).empty()) return std::nullopt;
    return ColorProbe{at, skin.Color(section, key), 0, section + " state " + std::to_string(state)};
}

std::vector<ColorProbe> DescribeItem(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                     TColor background) {
    std::vector<ColorProbe> probes;
    if (auto p = ItemColorAt(skin, section, state, size, {size.cx / 2, size.cy / 2}, background)) probes.push_back(*p);
    return probes;
}

std::vector<ColorProbe> DescribeMask(const SkinGenerator&, const std::string&, const std::string&, int, SIZE, TColor) {
    return {};
}

std::optional<ColorProbe> PictureColorAt(const SkinGenerator& skin, const std::string& section, const std::string& key,
                                         int state, POINT at) {
    const MaskExpect* e = skin.Mask(section, key);
    if (!e) return std::nullopt;
    const Argb p = e->PixelAt(state * e->StateWidth() + at.x, at.y);
    if (p == kKeyPixel || (p >> 24) != 255) return std::nullopt;
    return ColorProbe{at, ColorOfArgb(p), 0, section + "." + key + " state " + std::to_string(state)};
}

POINT DemoCheckMarkPoint() { return {6, 6}; }
POINT DemoRadioDotPoint() { return {6, 6}; }
POINT DemoCloseCrossPoint() { return {8, 7}; }

}  // namespace skingen
