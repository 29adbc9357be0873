/*
 * Times the caption glow two ways and prints the best of the given runs for each. In the first,
 * every run starts from an empty mask, so PaintTextGlow builds the mask anew. In the second, one
 * untimed call fills a kept mask first, so every timed run reuses that mask.
 */
#include "tests/skin/TextBench.h"
#include "tests/skin/BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/TextGlow.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"

namespace {}  // namespace

void TextGlowBench(int runs) {
    // A caption of 300 x 30 inside a button's cache, glow size 6.
    auto bmp = CreateBmp32(340, 70);
    bmp->Canvas()->Font()->SetHeight(-16);
    const RECT caption{20, 20, 320, 50};
    constexpr UINT kFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const std::wstring text = L"Allow this connection for every program";
    const double fresh = BestOfRuns(runs, [&] {
        // Null on each run, so every timed call builds its mask.
        std::unique_ptr<TBitmap> mask;
        PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), mask);
    });
    std::unique_ptr<TBitmap> kept;
    // Untimed call that fills kept, so the timed calls below find a mask whose size already fits.
    PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), kept);
    const double reused =
        BestOfRuns(runs, [&] { PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), kept); });
    std::wprintf(L"PaintTextGlow(300x30,6) %.3f\nPaintTextGlow(kept mask) %.3f\n", fresh, reused);
}
