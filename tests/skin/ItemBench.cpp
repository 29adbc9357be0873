// The skin item painting case of skin_paint_bench: a whole item of a
// section with colour, a two-step gradient and a mask texture at 40 %
// transparency over a bitmap background (the general path: texture,
// gradient blended over it, colour share, background, blend), the same
// section with texture and gradient making 100 % (the gradient mixed into
// the texture) and with a texture that has a blending mask, each against
// GDI's AlphaBlend of the same area. Target:
// at most 3x AlphaBlend.
#include "tests/skin/ItemBench.h"
#include "tests/skin/BenchTiming.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/LibMessageBox.h"
#include "imaging/acntUtils.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

void Pattern(TBitmap* bmp, uint32_t alpha) {
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            row[x] = (alpha << 24) | static_cast<uint32_t>((x * 5) & 0xFF) << 16 |
                     static_cast<uint32_t>((y * 3) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
    }
}

// A failed load tells through a box; the case counts it instead.
int boxes = 0;
int CatchBox(const MSGBOXPARAMSW*) {
    ++boxes;
    return IDOK;
}

}  // namespace

bool RunItemBench(int width, int height, int runs) {
    ScratchDir dir(L"itembench");
    auto skin = skingen::SkinGenerator::Empty();
    skin.Set("GLOBALINFO", "MASTERBITMAP", skin.MasterFileName());
    const std::string c1 = std::to_string(skin.NextColor()), c2 = std::to_string(skin.NextColor()),
                      c3 = std::to_string(skin.NextColor());
    for (const char* section : {"ITEM", "MIXED", "MASKED"}) {
        skin.Set(section, "COLOR", static_cast<long long>(skin.NextColor()));
        skin.Set(section, "TRANSPARENCY", 40);
        skin.Set(section, "GRADIENTDATA", c1 + ";" + c2 + ";50;0;0;" + c2 + ";" + c3 + ";50;0;0");
        skingen::MaskRequest texture;
        texture.form = skingen::ImageForm::Tilde;
        texture.stateWidth = 64;
        texture.stateHeight = 64;
        texture.drawMode = 0;
        texture.maskType = std::string(section) == "MASKED" ? 1 : 0;
        skin.AddImage(section, "PATTERN", texture);
    }
    skin.Set("ITEM", "IMAGEPERCENT", 40);
    skin.Set("ITEM", "GRADIENTPERCENT", 30);
    skin.Set("MIXED", "IMAGEPERCENT", 60);
    skin.Set("MIXED", "GRADIENTPERCENT", 40);
    skin.Set("MASKED", "IMAGEPERCENT", 40);
    skin.Set("MASKED", "GRADIENTPERCENT", 30);
    if (!skin.WriteFolder(dir / L"Bench")) return false;
    TsSkinManager manager;
    manager.SetSkinDirectory(dir.path());
    auto* saved = LibMessageBoxIndirect;
    LibMessageBoxIndirect = &CatchBox;
    manager.SetSkinName(L"Bench");
    LibMessageBoxIndirect = saved;
    const int item = manager.GetSkinIndex(L"ITEM"), mixed = manager.GetSkinIndex(L"MIXED");
    const int masked = manager.GetSkinIndex(L"MASKED");
    if (!manager.IsValidSkinIndex(item) || !manager.IsValidSkinIndex(mixed) || !manager.IsValidSkinIndex(masked) ||
        boxes != 0)
        return false;

    auto background = CreateBmp32(width, height);
    Pattern(background.get(), 255);
    auto source = CreateBmp32(width, height);
    Pattern(source.get(), 128);
    auto target = CreateBmp32(width, height);
    const RECT all{0, 0, width, height};
    const TCacheInfo ci = MakeCacheInfo(background.get());
    const double alphaBlend = BestOfRuns(runs, [&] {
        const BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(target->Canvas()->Handle(), 0, 0, width, height, source->Canvas()->Handle(), 0, 0, width, height,
                   bf);
    });
    const double general = BestOfRuns(runs, [&] {
        PaintItemToBitmap(item, L"ITEM", ci, 0, all, {0, 0}, target.get(), &manager);
    });
    const double shortcut = BestOfRuns(runs, [&] {
        PaintItemToBitmap(mixed, L"MIXED", ci, 0, all, {0, 0}, target.get(), &manager);
    });
    const double blended = BestOfRuns(runs, [&] {
        PaintItemToBitmap(masked, L"MASKED", ci, 0, all, {0, 0}, target.get(), &manager);
    });
    std::wprintf(L"ItemAlphaBlend %.2f 1.00\n", alphaBlend);
    std::wprintf(L"PaintItemToBitmap(40%%,texture+gradient+colour) %.2f %.2f\n", general, general / alphaBlend);
    std::wprintf(L"PaintItemToBitmap(40%%,gradient-on-texture) %.2f %.2f\n", shortcut, shortcut / alphaBlend);
    std::wprintf(L"PaintItemToBitmap(40%%,masked-texture+gradient+colour) %.2f %.2f\n", blended, blended / alphaBlend);
    return true;
}
