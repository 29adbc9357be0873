#include "tests/skin/TextBench.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/TextGlow.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"

namespace {

template <class F>
double BestOf(int runs, F&& paint) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        paint();
        QueryPerformanceCounter(&b);
        const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
        if (ms < best) best = ms;
    }
    return best;
}

}  // namespace

void TextGlowBench(int runs) {
    // A caption of 300 x 30 inside a button's cache, glow size 6.
    auto bmp = CreateBmp32(340, 70);
    bmp->Canvas()->Font()->SetHeight(-16);
    const RECT caption{20, 20, 320, 50};
    constexpr UINT kFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    const std::wstring text = L"Allow this connection for every program";
    const double fresh = BestOf(runs, [&] {
        std::unique_ptr<TBitmap> mask;
        PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), mask);
    });
    std::unique_ptr<TBitmap> kept;
    PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), kept);
    const double reused =
        BestOf(runs, [&] { PaintTextGlow(bmp.get(), text, caption, kFlags, 15, 6, RGB(255, 240, 160), kept); });
    std::wprintf(L"PaintTextGlow(300x30,6) %.3f\nPaintTextGlow(kept mask) %.3f\n", fresh, reused);
}
