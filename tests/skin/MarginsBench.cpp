/*
 * Times the nine-part painter against a plain copy of the same area. A width x height bitmap and a
 * 64 x 64 picture are filled with a position pattern, and a BitBlt of the whole bitmap into a
 * cache of that size gives the baseline. DrawImageByMargins then paints the picture over the cache
 * in mode 0 and then mode 1. Each case prints its best time and its ratio to that baseline.
 */
#include "tests/skin/MarginsBench.h"
#include "tests/skin/BenchTiming.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "imaging/AlphaComposition.h"
#include "skin/painting/TexturePainting.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

// Every pixel a value of its position.
void Pattern(TBitmap* bmp) {
    // Each channel is computed from the pixel's coordinates, so neighbouring pixels differ and the
    // picture is not one flat colour.
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            row[x] = 0xFF000000u | static_cast<uint32_t>((x * 5) & 0xFF) << 16 |
                     static_cast<uint32_t>((y * 3) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
    }
}

}  // namespace

void RunMarginsBench(int width, int height, int runs) {
    auto cache = CreateBmp32(width, height);
    auto whole = CreateBmp32(width, height);
    auto picture = CreateBmp32(64, 64);
    Pattern(whole.get());
    Pattern(picture.get());
    const RECT all{0, 0, width, height};
    const RECT source{0, 0, 64, 64};
    const RECT margins{8, 8, 8, 8};
    HDC cacheDc = cache->Canvas()->Handle();
    HDC wholeDc = whole->Canvas()->Handle();
    // The copy is the yardstick, so its printed ratio is always 1.00.
    const double copy = BestOfRuns(runs, [&] { BitBlt(cacheDc, 0, 0, width, height, wholeDc, 0, 0, SRCCOPY); });
    std::wprintf(L"BitBlt %.2f 1.00\n", copy);
    for (int mode : {0, 1}) {
        const double ms = BestOfRuns(runs, [&] {
            // The same mode is passed for all four edges and the centre, so each run is either
            // wholly tiled (0) or wholly stretched (1). The ratio is ms / copy; for example, 3.0
            // ms against a 1.5 ms copy prints 2.00.
            DrawImageByMargins(cache.get(), picture.get(), all, source, margins, margins, {mode, mode, mode, mode},
                               static_cast<uint8_t>(mode), true);
        });
        std::wprintf(L"DrawImageByMargins(%ls) %.2f %.2f\n", mode == 0 ? L"tiled" : L"stretched", ms, ms / copy);
    }
}
