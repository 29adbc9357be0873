// What the gradient and texture tests share: a generated skin loaded once
// per test suite into a scratch skin directory, 32-bit bitmaps filled with
// a known pixel, and the comparison of a bitmap's pixels with what a test
// expects at each position.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "imaging/AlphaComposition.h"
#include "skin/data/sSkinManager.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"

namespace texturetest {

using skingen::Argb;
using skingen::Image;

// What a painter must leave alone.
constexpr Argb kUntouched = 0xFF203040;

// A 32-bit bitmap of w x h pixels, each `fill`.
inline std::unique_ptr<TBitmap> Bitmap32(int w, int h, Argb fill = kUntouched) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        std::fill(row, row + w, fill);
    }
    return bmp;
}

// A 32-bit bitmap whose pixel (x, y) is pixel(x, y).
inline std::unique_ptr<TBitmap> Bitmap32(int w, int h, const std::function<Argb(int, int)>& pixel) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
    }
    return bmp;
}

inline Image Pixels(TBitmap& bmp) {
    GdiFlush();
    return skingen::ImageOfBitmap(bmp);
}

inline std::string Hex(Argb p) {
    std::ostringstream s;
    s << "0x" << std::hex << p;
    return s.str();
}

// Every pixel of the bitmap is expected(x, y); the first few that are not
// are named. With rgbTolerance 0 or more only the colour channels count,
// each allowed to differ by that much.
inline ::testing::AssertionResult PixelsAre(TBitmap& bmp, const std::function<Argb(int, int)>& expected,
                                            int rgbTolerance = -1) {
    const Image img = Pixels(bmp);
    int wrong = 0;
    std::ostringstream s;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Argb got = img.At(x, y), want = expected(x, y);
            bool same = got == want;
            if (!same && rgbTolerance >= 0) {
                same = true;
                for (int shift = 0; shift < 24; shift += 8)
                    same = same && std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                            static_cast<int>((want >> shift) & 0xFF)) <= rgbTolerance;
            }
            if (!same && ++wrong <= 5) s << " (" << x << ", " << y << ") is " << Hex(got) << ", not " << Hex(want);
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << s.str();
}

inline Argb Rgb(int r, int g, int b) {
    return skingen::MakeArgb(255, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

inline bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A skin of the global section alone (its master bitmap named), quick to
// load; tests add the sections they paint.
inline skingen::SkinGenerator SmallSkin() {
    skingen::SkinGenerator skin = skingen::SkinGenerator::Empty();
    skin.Set("GLOBALINFO", "VERSION", "7.5");
    skin.Set("GLOBALINFO", "MASTERBITMAP", skin.MasterFileName());
    skin.Set("GLOBALINFO", "COLOR", 0x808080);
    return skin;
}

// A generated skin written into a scratch directory and loaded.
class LoadedSkin {
public:
    explicit LoadedSkin(const skingen::SkinGenerator& generator) : skin(generator) {
        manager.SetSkinDirectory(dir.path());
        if (!skin.WriteFolder(dir / L"Textures")) throw std::runtime_error("skin not written");
        manager.SetSkinName(L"Textures");
    }
    int Section(const std::string& name) const { return manager.GetSkinIndex(mgrtest::Wide(name)); }
    const TsGradArray& Steps(const std::string& section) const {
        static const TsGradArray none;
        const int i = Section(section);
        return i >= 0 ? *manager.gd[static_cast<size_t>(i)].GradientArray : none;
    }
    const TsMaskData& Mask(const std::string& section, const std::string& key) const {
        static const TsMaskData none;
        const int i = manager.GetMaskIndex(mgrtest::Wide(section), mgrtest::Wide(key));
        return i >= 0 ? manager.ma[static_cast<size_t>(i)] : none;
    }

    ScratchDir dir{L"textures"};
    mgrtest::CaughtBoxes boxes;
    skingen::SkinGenerator skin;
    TsSkinManager manager;
};

}  // namespace texturetest
