/*
 * Defines the shared colour-name and stock-button tables and fills them from constant source
 * arrays. LoadSharedTables copies each colour value with its English name, and each stock caption,
 * into the writable globals and clears every glyph. ReleaseSharedTables empties the texts and
 * glyphs again. Until LoadSharedTables has run, readers of the tables see empty names and
 * captions.
 */
#include "controls/forms/FcTables.h"

TColorData ColorNameTable[kColorNameCount];
std::wstring StockButtonCaptions[kStockButtonCount];
std::unique_ptr<TObject> StockButtonGlyphs[kStockButtonCount];

namespace {

// The library's English texts for the colour names.
struct NamedColor {
    TColor color;
    const wchar_t* name;
};
// Forty fixed RGB values come first, then thirty system colours by index 0 to 30 with 25 not
// listed, filling exactly kColorNameCount entries.
const NamedColor kNamedColors[kColorNameCount] = {
    {0x000000, L"Black"},
    {0x003399, L"Brown"},
    {0x003333, L"Olive Green"},
    {0x003300, L"Dark Green"},
    {0x663300, L"Dark Teal"},
    {0x800000, L"Dark Blue"},
    {0x993333, L"Indigo"},
    {0x333333, L"Gray 80%"},
    {0x000080, L"Dark Red"},
    {0x0066FF, L"Orange"},
    {0x008080, L"Dark Yellow"},
    {0x008000, L"Green"},
    {0x808000, L"Teal"},
    {0xFF0000, L"Blue"},
    {0x996666, L"Blue Gray"},
    {0x808080, L"Gray 50%"},
    {0x0000FF, L"Red"},
    {0x0099FF, L"Light Orange"},
    {0x00CC99, L"Lime"},
    {0x669933, L"Sea Green"},
    {0x999933, L"Aqua"},
    {0xFF6633, L"Light Blue"},
    {0x800080, L"Violet"},
    {0x999999, L"Gray 40%"},
    {0xFF00FF, L"Pink"},
    {0x00CCFF, L"Gold"},
    {0x00FFFF, L"Yellow"},
    {0x00FF00, L"Bright Green"},
    {0xFFFF00, L"Turquoise"},
    {0xFFCC00, L"Sky Blue"},
    {0x663399, L"Plum"},
    {0xC0C0C0, L"Gray 25%"},
    {0xCC99FF, L"Rose"},
    {0x99CCFF, L"Tan"},
    {0x99FFFF, L"Light Yellow"},
    {0xCCFFCC, L"Light Green"},
    {0xFFFFCC, L"Light Turquoise"},
    {0xFFCC99, L"Pale Blue"},
    {0xFF99CC, L"Lavender"},
    {0xFFFFFF, L"White"},
    {SystemColor(0), L"Scroll Bar"},
    {SystemColor(1), L"Background"},
    {SystemColor(2), L"Active Caption"},
    {SystemColor(3), L"Inactive Caption"},
    {SystemColor(4), L"Menu"},
    {SystemColor(5), L"Window"},
    {SystemColor(6), L"Window Frame"},
    {SystemColor(7), L"Menu Text"},
    {SystemColor(8), L"Window Text"},
    {SystemColor(9), L"Caption Text"},
    {SystemColor(10), L"Active Border"},
    {SystemColor(11), L"Inactive Border"},
    {SystemColor(12), L"App WorkSpace"},
    {SystemColor(13), L"Highlight"},
    {SystemColor(14), L"Highlight Text"},
    {SystemColor(15), L"Button Face"},
    {SystemColor(16), L"Button Shadow"},
    {SystemColor(17), L"Gray Text"},
    {SystemColor(18), L"Button Text"},
    {SystemColor(19), L"Inactive Caption Text"},
    {SystemColor(20), L"Button Highlight"},
    {SystemColor(21), L"3D Dark Shadow"},
    {SystemColor(22), L"3D Light"},
    {SystemColor(23), L"Info Text"},
    {SystemColor(24), L"Info Background"},
    {SystemColor(26), L"Hot Light"},
    {SystemColor(27), L"Gradient Active Caption"},
    {SystemColor(28), L"Gradient Inactive Caption"},
    {SystemColor(29), L"Menu Highlight"},
    {SystemColor(30), L"Menu Bar"},
};

// Index 0 is an empty caption; an & marks the following letter as the keyboard accelerator in
// Windows captions.
const wchar_t* const kStockCaptions[kStockButtonCount] = {
    L"", L"OK", L"Cancel", L"&Help", L"&Yes", L"&No", L"&Close", L"Abort", L"&Retry", L"&Ignore", L"&All",
};

}  // namespace

void LoadSharedTables() {
    // Each entry gets its own copy of the name, so ColorNameTable owns its strings apart from the
    // constant array.
    for (int i = 0; i < kColorNameCount; ++i) ColorNameTable[i] = {kNamedColors[i].color, kNamedColors[i].name};
    for (int i = 0; i < kStockButtonCount; ++i) {
        StockButtonCaptions[i] = kStockCaptions[i];
        // Glyphs are reset on load too, so a second load starts with no glyphs.
        StockButtonGlyphs[i].reset();
    }
}

void ReleaseSharedTables() {
    // Only the names are cleared; the colour values stay in the table.
    for (auto& c : ColorNameTable) c.Name.clear();
    for (int i = 0; i < kStockButtonCount; ++i) {
        StockButtonGlyphs[i].reset();
        StockButtonCaptions[i].clear();
    }
}
