// Shared tables of the library: named colours and stock button captions.
// Their texts are filled by FcCommonStartup and released by FcCommonShutdown.
#pragma once

#include <memory>
#include <string>

#include "toolkit/core/Object.h"
#include "toolkit/graphics/GraphicsTypes.h"

struct TColorData {
    TColor Color;
    std::wstring Name;
};
constexpr int kColorNameCount = 70;
extern TColorData ColorNameTable[kColorNameCount];

constexpr int kStockButtonCount = 11;
extern std::wstring StockButtonCaptions[kStockButtonCount];
extern std::unique_ptr<TObject> StockButtonGlyphs[kStockButtonCount];

void LoadSharedTables();
void ReleaseSharedTables();
