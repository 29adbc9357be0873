// Paints a 32-bit cache (1920 x 1080 unless a width and height are given;
// a third argument sets the number of runs, 5 by default)
// with the skin painting routines and the same area with GDI's AlphaBlend
// and FillRect, and prints the best time of a few runs of each in
// milliseconds with its ratio against the GDI call it stands beside:
// "NAME MS RATIO". Targets: mask blends at most 2x AlphaBlend, fills at
// most 1.5x FillRect. Then the load time of the generated test skin as a
// folder and packed: "LoadFolder MS" and "LoadPacked MS".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>

#include "imaging/AlphaComposition.h"
#include "imaging/LibMessageBox.h"
#include "imaging/LibraryStartup.h"
#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/startup/SkinLibraryStartup.h"
#include "tests/skin/BenchTiming.h"
#include "tests/skin/ItemBench.h"
#include "tests/skin/MarginsBench.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotBench.h"
#include "tests/skin/TextBench.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Runs of each measure (the best counts); a third argument changes it.
int runs = 5;
constexpr int kFills = 10;

double BestMs(const std::function<void()>& paint, int count = 0) { return BestOfRuns(count > 0 ? count : runs, paint); }

// Every pixel a value of its position, so that no run is a plain fill.
void Pattern(TBitmap* bmp, uint32_t alpha) {
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            row[x] = (alpha << 24) | static_cast<uint32_t>((x * 7) & 0xFF) << 16 |
                     static_cast<uint32_t>((y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0x7F);
    }
}

// A failed load tells through a box; the benchmark counts it instead.
int failedLoads = 0;
int CatchBox(const MSGBOXPARAMSW*) {
    ++failedLoads;
    return IDOK;
}

// Loads the generated skin from a scratch folder, alternating between the
// folder and the pack so that each load is a real one.
bool LoadTimes() {
    ScratchDir dir(L"skinbench");
    skingen::SkinGenerator skin;
    if (!skin.WriteFolder(dir / L"Gen") || !skin.WritePacked(dir / L"GenP.asz")) return false;
    auto* saved = LibMessageBoxIndirect;
    LibMessageBoxIndirect = &CatchBox;
    double folder = 1e30, packed = 1e30;
    {
        TsSkinManager manager;
        manager.SetSkinDirectory(dir.path());
        for (int run = 0; run < runs; ++run) {
            folder = std::min(folder, BestMs([&] { manager.SetSkinName(L"Gen"); }, 1));
            packed = std::min(packed, BestMs([&] { manager.SetSkinName(L"GenP"); }, 1));
        }
    }
    LibMessageBoxIndirect = saved;
    std::wprintf(L"LoadFolder %.2f\nLoadPacked %.2f\n", folder, packed);
    return failedLoads == 0;
}

void Report(const wchar_t* name, double ms, double base) { std::wprintf(L"%ls %.2f %.2f\n", name, ms, ms / base); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int width = argc > 1 ? _wtoi(argv[1]) : 1920;
    const int height = argc > 2 ? _wtoi(argv[2]) : 1080;
    if (argc > 3) runs = std::max(1, _wtoi(argv[3]));
    if (width < 32 || height < 32) return 2;
    StartImagingLibrary();
    StartSkinLibrary();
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
        // A fill takes a tenth of a millisecond: ten of them a run, each
        // in its own colour, give steadier figures.
        const double fillRect = BestMs([&] {
                                    for (int i = 0; i < kFills; ++i) {
                                        UniqueBrush brush(CreateSolidBrush(RGB(10, 120, i)));
                                        FillRect(cacheDc, &all, brush.get());
                                    }
                                }) /
                                kFills;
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
        const double fill32 = BestMs([&] {
                                  for (int i = 0; i < kFills; ++i) FillRect32(cache.get(), all, RGB(10, 120, i));
                              }) /
                              kFills;
        Report(L"FillRect32", fill32, fillRect);
    }
    TextGlowBench(runs);
    if (!RunSnapshotBench(width, height, runs)) result = 1;
    if (!RunItemBench(width, height, runs)) result = 1;
    RunMarginsBench(width, height, runs);
    if (!LoadTimes()) {
        std::wprintf(L"the generated skin did not load\n");
        result = 1;
    }
    StopSkinLibrary();
    StopImagingLibrary();
    return result;
}
