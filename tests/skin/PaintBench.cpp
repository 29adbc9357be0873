// Paints a 32-bit cache (1920 x 1080 unless a width and height are given)
// with the skin painting routines and the same area with GDI's AlphaBlend
// and FillRect, and prints the best time of a few runs of each in
// milliseconds with its ratio against the GDI call it stands beside:
// "NAME MS RATIO". Targets: mask blends at most 2x AlphaBlend, fills at
// most 1.5x FillRect.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>

#include "imaging/AlphaComposition.h"
#include "imaging/LibraryStartup.h"
#include "imaging/sConst.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

constexpr int kRuns = 5;

double BestMs(const std::function<void()>& paint) {
    double best = 1e30;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    for (int run = 0; run < kRuns; ++run) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        paint();
        GdiFlush();
        QueryPerformanceCounter(&b);
        const double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
        if (ms < best) best = ms;
    }
    return best;
}

// Every pixel a value of its position, so that no run is a plain fill.
void Pattern(TBitmap* bmp, uint32_t alpha) {
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            row[x] = (alpha << 24) | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
                     static_cast<uint32_t>((y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0x7F);
    }
}

void Report(const wchar_t* name, double ms, double base) { std::wprintf(L"%ls %.2f %.2f\n", name, ms, ms / base); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int width = argc > 1 ? _wtoi(argv[1]) : 1920;
    const int height = argc > 2 ? _wtoi(argv[2]) : 1080;
    if (width < 32 || height < 32) return 2;
    StartImagingLibrary();
    int result = 0;
    {
        TsSkinManager manager;
        // Master bitmap: three 64 x 64 states over their mask halves.
        manager.MasterBitmap = CreateBmp32(192, 128);
        Pattern(manager.MasterBitmap.get(), 255);
        for (int y = 64; y < 128; ++y) {
            auto* row = static_cast<uint32_t*>(manager.MasterBitmap->ScanLine(y));
            for (int x = 0; x < 192; ++x) row[x] = static_cast<uint32_t>((x + y) & 0xFF) * 0x010101u;
        }
        TsMaskData masked;
        masked.R = {0, 0, 192, 128};
        masked.ImageCount = 3;
        masked.MaskType = 1;
        masked.DrawMode = 0x4;
        masked.WL = masked.WT = masked.WR = masked.WB = 8;
        masked.Manager = &manager;

        auto plainBmp = CreateBmp32(96, 32);
        Pattern(plainBmp.get(), 255);
        TsMaskData plain;
        plain.Bmp = plainBmp.get();
        plain.R = {0, 0, 96, 32};
        plain.ImageCount = 3;
        plain.DrawMode = 0x1 | 0x4;
        plain.WL = plain.WT = plain.WR = plain.WB = 6;
        plain.Manager = &manager;

        auto cache = CreateBmp32(width, height);
        Pattern(cache.get(), 255);
        auto source = CreateBmp32(width, height);
        Pattern(source.get(), 128);
        const RECT all{0, 0, width, height};
        HDC cacheDc = cache->Canvas()->Handle();
        HDC sourceDc = source->Canvas()->Handle();

        const double alphaBlend = BestMs([&] {
            const BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(cacheDc, 0, 0, width, height, sourceDc, 0, 0, width, height, bf);
        });
        const double fillRect = BestMs([&] {
            UniqueBrush brush(CreateSolidBrush(RGB(10, 120, 200)));
            FillRect(cacheDc, &all, brush.get());
        });
        std::wprintf(L"AlphaBlend %.2f 1.00\nFillRect %.2f 1.00\n", alphaBlend, fillRect);

        const double maskRect = BestMs([&] { DrawMaskRect(cache.get(), all, EmptyCacheInfo, masked, 1, false); });
        Report(L"DrawMaskRect(masked,tiled)", maskRect, alphaBlend);
        const double stretched = BestMs([&] { DrawMaskRect(cache.get(), all, EmptyCacheInfo, plain, 1, false); });
        Report(L"DrawMaskRect(plain,stretched)", stretched, alphaBlend);
        const double master = BestMs([&] {
            for (int y = 0; y < height; y += 64)
                for (int x = 0; x < width; x += 64)
                    CopyMasterRect({x, y, x + 64, y + 64}, {64, 0, 128, 64}, cache.get(), EmptyCacheInfo, masked);
        });
        Report(L"CopyMasterRect(tiles)", master, alphaBlend);
        const double blend = BestMs([&] { BlendColorRect(cache.get(), all, 40, RGB(200, 30, 60)); });
        Report(L"BlendColorRect", blend, alphaBlend);
        const double fill32 = BestMs([&] { FillRect32(cache.get(), all, RGB(10, 120, 200)); });
        Report(L"FillRect32", fill32, fillRect);
    }
    StopImagingLibrary();
    return result;
}
