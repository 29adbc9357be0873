// The demonstration skin: one presentable skin of our own design beside the
// test skins, written by the generator as a folder or a packed ".asz". Its
// pictures are drawn here by code (gradients, rounded corners and borders
// keyed with magenta, caption-button, check, radio and arrow glyphs with
// hot and pressed states, a panel texture, an "EXBORDER" shadow), and the
// calls below say which colour the skin paints at chosen points, so that a
// test never takes its expectations from an earlier picture.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/skin/SkinGenerator.h"

namespace skingen {

// The name the skin goes by: its folder, its packed file (with ".asz") and
// its stored copy.
inline constexpr wchar_t kDemoSkinName[] = L"Harbour";

// The whole skin.
SkinGenerator DemoSkin();

// Writes the skin into the skin directory as kDemoSkinName\ (a folder) or
// kDemoSkinName.asz (the packed file); false when a file was not written.
bool WriteDemoSkin(const SkinGenerator& skin, const std::wstring& skinDirectory, bool packed);

// A colour the skin paints at a point.
struct ColorProbe {
    POINT at{};         // in the painted rectangle (or the state picture)
    TColor color = 0;   // as a TColor (red in the lowest byte)
    int tolerance = 0;  // the largest channel difference allowed (gradients round)
    std::string what;   // "BUTTON state 1 centre", for messages
};

// The colour PaintItemToBitmap paints at `at` when it paints the section in
// the state into (0, 0, size.cx, size.cy) of a 32-bit bitmap whose every
// pixel is `background`, with a cache info of that colour (EmptyCacheInfo
// with FillColor = background) or of that bitmap. Empty where the design
// cannot tell exactly: over a texture, in a corner or inside a border band
// off its outer line, in a section with corner images, a parent section or
// a colour the skin leaves to the loader. Gradients are told within a
// tolerance of 2.
std::optional<ColorProbe> ItemColorAt(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                      POINT at, TColor background);
// The item's chosen points: its centre and the middle of each border band,
// those that ItemColorAt can tell.
std::vector<ColorProbe> DescribeItem(const SkinGenerator& skin, const std::string& section, int state, SIZE size,
                                     TColor background);
// The chosen points of DrawMaskRect painting one border mask (the section's
// image key) in the state into (0, 0, size) of a bitmap of `background`.
std::vector<ColorProbe> DescribeMask(const SkinGenerator& skin, const std::string& section, const std::string& key,
                                     int state, SIZE size, TColor background);
// The colour of an image key's state picture at (x, y) of that state (a
// glyph: a check mark, an arrow, a caption button); empty where the pixel is
// the key colour or not opaque.
std::optional<ColorProbe> PictureColorAt(const SkinGenerator& skin, const std::string& section, const std::string& key,
                                         int state, POINT at);

// Points of the demonstration skin's glyphs that lie on the drawn mark
// (the tick of "BOXCHECKED", the dot of "RADIOCHECKED", the cross of
// "BICONCLOSE"), in a state picture's coordinates.
POINT DemoCheckMarkPoint();
POINT DemoRadioDotPoint();
POINT DemoCloseCrossPoint();

}  // namespace skingen
