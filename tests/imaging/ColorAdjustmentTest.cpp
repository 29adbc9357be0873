// Colour arithmetic, bitmap hue and saturation, key-colour copies, bitmap
// blends and glyph strips, on 32-bit DIB sections.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using imaging_test::FillPixels;
using imaging_test::PixelAt;

// TColor keeps red in the low byte, so 0x0000FF is red. Pixels in the 32-bit bitmaps are
// 0xAARRGGBB, so 0x80FF0000 below is red.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// A 32-bit bitmap with every pixel set to fill.
std::unique_ptr<TBitmap> Bmp32(int w, int h, uint32_t fill) {
    auto bmp = CreateBmp32(w, h);
    FillPixels(*bmp, fill);
    return bmp;
}

// Writes straight into the scan line, so it holds only for 32-bit bitmaps, and x is not checked
// against the width.
void SetPixel32(TBitmap& bmp, int x, int y, uint32_t v) { static_cast<uint32_t*>(bmp.ScanLine(y))[x] = v; }

// One colour case: a description, a call that yields a colour, and the colour it must give.
struct ColorCase {
    const char* what;
    TColor (*f)();
    TColor expected;
};

class ColorTable : public testing::TestWithParam<ColorCase> {};

// f is a plain function pointer; the captureless lambdas in the table convert to it.
TEST_P(ColorTable, Gives) { EXPECT_EQ(GetParam().expected, GetParam().f()) << GetParam().what; }

// Saturation +50 moves each channel 1.5 times as far from the channel mean. For 0x404080 the mean
// is 85.33, so 64 becomes 53 (0x35) and 128 becomes 149 (0x95). At -100 a colour becomes its mean:
// 0x30 / 3 = 0x10. Hue turns by degrees of either sign, so -480 from green is -120 after a full
// turn, which gives red. MixColors weights the first colour by the factor: 0.25 × 0 + 0.75 × 255
// gives 0xBF, and the first colour's high byte is kept.
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorTable,
    testing::Values(
        ColorCase{"grey keeps its saturation", [] { return ChangeColorSaturation(0x808080, 50); }, 0x808080},
        ColorCase{"saturation 0 changes nothing", [] { return ChangeColorSaturation(0x123456, 0); }, 0x123456},
        ColorCase{"saturation -100 makes grey", [] { return ChangeColorSaturation(0x000030, -100); }, 0x101010},
        ColorCase{"saturation moves away from grey", [] { return ChangeColorSaturation(0x404080, 50); }, 0x353595},
        ColorCase{"red turned 120 is green", [] { return ChangeColorHue(120, kRed); }, kGreen},
        ColorCase{"red turned 240 is blue", [] { return ChangeColorHue(240, kRed); }, kBlue},
        ColorCase{"red turned -120 is blue", [] { return ChangeColorHue(-120, kRed); }, kBlue},
        ColorCase{"red turned -240 is green", [] { return ChangeColorHue(-240, kRed); }, kGreen},
        ColorCase{"green turned -480 is red", [] { return ChangeColorHue(-480, kGreen); }, kRed},
        ColorCase{"hue 0 changes nothing", [] { return ChangeColorHue(0, 0x123456); }, 0x123456},
        ColorCase{"grey has no hue to turn", [] { return ChangeColorHue(90, 0x404040); }, 0x404040},
        ColorCase{"the highest byte stays", [] { return ChangeColorHue(120, 0x120000FF); }, 0x1200FF00},
        ColorCase{"white and black mixed by half", [] { return MixColors(0xFFFFFF, 0x000000, 0.5); }, 0x808080},
        ColorCase{"mix by 1 is the first colour", [] { return MixColors(0x123456, 0x654321, 1.0); }, 0x123456},
        ColorCase{"mix keeps the first colour's high byte", [] { return MixColors(0x7F000000, 0x00FFFFFF, 0.25); },
                  0x7FBFBFBF}));

TEST(BitmapColors, HueTurnsColouredPixelsAndLeavesKeyAndGrey) {
    // Row 0 holds red with alpha 0x80, the key pixel, a grey and blue; row 1 stays 0.
    auto bmp = Bmp32(4, 2, 0);
    SetPixel32(*bmp, 0, 0, 0x80FF0000);  // red, alpha $80
    SetPixel32(*bmp, 1, 0, kKeyPixel);
    SetPixel32(*bmp, 2, 0, 0xFF404040);
    SetPixel32(*bmp, 3, 0, 0xFF0000FF);  // blue
    auto turned = Bmp32(4, 2, 0);
    // The turn is done on a copy, so the original can be turned the other way below.
    turned->Assign(bmp.get());
    ChangeBitmapHue(turned.get(), 120);
    // Red becomes green and keeps its alpha 0x80, while the key pixel and the grey pixel are left
    // as they were.
    EXPECT_EQ(0x8000FF00u, PixelAt(*turned, 0, 0));
    EXPECT_EQ(kKeyPixel, PixelAt(*turned, 1, 0));
    EXPECT_EQ(0xFF404040u, PixelAt(*turned, 2, 0));
    EXPECT_EQ(0xFFFF0000u, PixelAt(*turned, 3, 0));  // blue turned 120 is red
    ChangeBitmapHue(bmp.get(), -120);
    EXPECT_EQ(0x800000FFu, PixelAt(*bmp, 0, 0));  // red turned back is blue, not magenta
    // A null bitmap must be ignored.
    ChangeBitmapHue(nullptr, 30);
}

TEST(BitmapColors, SaturationGreyAndMix) {
    auto bmp = Bmp32(3, 2, 0xFF804040);
    SetPixel32(*bmp, 1, 0, kKeyPixel);
    SetPixel32(*bmp, 2, 0, 0x11303030);
    // At -100 a pixel becomes its channel mean, (0x80 + 0x40 + 0x40) / 3 = 0x55. The key pixel is
    // skipped, and the grey pixel keeps its alpha 0x11.
    ChangeBitmapSaturation(bmp.get(), -100);
    EXPECT_EQ(0xFF555555u, PixelAt(*bmp, 0, 0));
    EXPECT_EQ(kKeyPixel, PixelAt(*bmp, 1, 0));
    EXPECT_EQ(0x11303030u, PixelAt(*bmp, 2, 0));

    auto grey = Bmp32(2, 2, 0x7F102030);
    GrayscaleBitmap32(grey.get());
    // 0x20 is the mean of 0x10, 0x20 and 0x30, and the alpha 0x7F stays.
    EXPECT_EQ(0x7F202020u, PixelAt(*grey, 1, 1));

    auto mix = Bmp32(2, 2, 0xFFFFFFFF);
    SetPixel32(*mix, 0, 0, kKeyPixel);
    MixBitmapWithColor(mix.get(), 0x000000, 0.25);  // a quarter of the way from black
    EXPECT_EQ(kKeyPixel, PixelAt(*mix, 0, 0));
    // 255 × 0.25 rounds to 0x40, and the alpha stays 0xFF.
    EXPECT_EQ(0xFF404040u, PixelAt(*mix, 1, 0));
}

TEST(BitmapBlends, ColorByMaskChannelWise) {
    auto bmp = Bmp32(2, 2, 0xFF204060);
    auto mask = Bmp32(2, 2, 0x00FF0080);                    // red kept, green from the colour, blue half
    BlendWithColorByMask(bmp.get(), mask.get(), 0x0000C0);  // red $C0 as a colour
    // Each mask channel weights the bitmap against the colour. Red 0xFF keeps 0x20, green 0x00
    // takes the colour's 0, and blue 0x80 gives half of 0x60, which is 0x30. The alpha stays 0xFF.
    EXPECT_EQ(0xFF200030u, PixelAt(*bmp, 0, 0));
    auto other = Bmp32(3, 2, 0);
    BlendWithColorByMask(bmp.get(), other.get(), 0);
    EXPECT_EQ(0xFF200030u, PixelAt(*bmp, 1, 1));  // sizes differ: nothing
}

TEST(BitmapBlends, BitmapsByMaskStayInsideEveryBitmap) {
    auto a = Bmp32(8, 8, 0xFFFFFFFF);
    auto b = Bmp32(8, 8, 0xFF000000);
    TBitmap* small = CreateBmp32(3, 2).release();
    std::unique_ptr<TBitmap> own(small);
    FillPixels(*small, 0x11223344);
    // With no mask, the level 128 weights bmp1: 255 × 128 >> 8 = 0x7F from white over black.
    BlendBitmapsByMask(small, a.get(), b.get(), nullptr, 128);
    EXPECT_EQ(0x117F7F7Fu, PixelAt(*small, 2, 1));  // only dst's area, its alpha kept

    auto dst = Bmp32(8, 8, 0);
    auto wrongMask = Bmp32(4, 4, 0x00FFFFFF);
    TBitmap* d = dst.get();
    BlendBitmapsByMask(d, a.get(), b.get(), wrongMask.get(), 0);
    EXPECT_EQ(0u, PixelAt(*dst, 0, 0));  // the mask must have bmp1's size
    auto mask = Bmp32(8, 8, 0x00FF0000);
    BlendBitmapsByMask(d, a.get(), b.get(), mask.get(), 0);
    // The red mask 0xFF gives 255 × 255 >> 8 = 0xFE of white, and the green and blue masks of 0
    // give black. dst's alpha of 0 stays.
    EXPECT_EQ(0x00FE0000u, PixelAt(*dst, 7, 7));
    auto odd = Bmp32(7, 8, 0);
    BlendBitmapsByMask(d, a.get(), odd.get(), nullptr, 0);
    EXPECT_EQ(0x00FE0000u, PixelAt(*dst, 7, 7));  // bmp1 and bmp2 differ: nothing
}

// Edge kept, middle mostly colour, levels falling steadily in between.
TEST(BitmapBlends, RoundedFadeByInvariants) {
    constexpr uint32_t kOld = 0xFFFFFFFF;
    // 20 × 255 / 100 = 51, then 51 × 255 >> 8 = 50.
    const int middleLevel = (20 * 255 / 100 * 255) >> 8;  // 20 % kept of white over black
    // Depths below and above the 10 that separates the two cases for the middle pixel, a negative
    // one included.
    for (int depth : {-1, 0, 3, 100}) {
        auto bmp = Bmp32(40, 30, kOld);
        BlendRoundedFadeRect(bmp.get(), {5, 5, 35, 25}, 20, 0x000000, depth, 4);
        SCOPED_TRACE(depth);
        EXPECT_EQ(kOld, PixelAt(*bmp, 4, 15));   // outside R
        EXPECT_EQ(kOld, PixelAt(*bmp, 35, 15));  // outside on the right
        EXPECT_EQ(kOld, PixelAt(*bmp, 20, 4));
        // 254 = 255 × 255 >> 8: the white pixel is fully weighted at R's edge.
        EXPECT_EQ(254u, PixelAt(*bmp, 5, 15) & 0xFF);  // R's edge: the old pixel under a white mask
        const int middle = PixelAt(*bmp, 20, 15) & 0xFF;
        if (depth < 10)
            EXPECT_EQ(middleLevel, middle);
        else
            EXPECT_GT(middle, middleLevel);  // rings to the centre: no plain middle left
        int last = 255;
        // From the left edge to the centre the level may only fall or stay the same.
        for (int x = 5; x <= 20; ++x) {
            const int v = PixelAt(*bmp, x, 15) & 0xFF;
            EXPECT_LE(v, last) << x;
            last = v;
        }
    }
}

TEST(KeyCopies, OpaquePixelsAtNegativeX) {
    auto src = Bmp32(4, 1, 0);
    // Columns 0 to 2 hold 0x10, 0x20 and 0x30 before column 3 is made the key.
    for (int x = 0; x < 4; ++x) SetPixel32(*src, x, 0, 0x00000010u * (x + 1));
    SetPixel32(*src, 3, 0, 0x00FF00FF);  // the key: fuchsia
    auto dst = Bmp32(4, 1, 0x12345678);
    // At x = -2, destination column 0 takes source column 2. Column 1 would take the key and is
    // skipped, and column 2 has no source pixel.
    CopyOpaquePixels(dst.get(), src.get(), -2, 0, clFuchsia);
    EXPECT_EQ(0xFF000030u, PixelAt(*dst, 0, 0));  // source column 2, alpha 255
    EXPECT_EQ(0x12345678u, PixelAt(*dst, 1, 0));  // key column left alone
    EXPECT_EQ(0x12345678u, PixelAt(*dst, 2, 0));
}

TEST(KeyCopies, OpaquePixelsOfA24BitSource) {
    TBitmap src(3, 1, pf24bit);
    auto* row = static_cast<uint8_t*>(src.ScanLine(0));
    // Pixels are stored blue, green, red. The first becomes 0xFF302010, and the middle one is
    // fuchsia and skipped.
    const uint8_t bytes[] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0xFF, 0x01, 0x02, 0x03};
    std::copy(std::begin(bytes), std::end(bytes), row);
    auto dst = Bmp32(3, 1, 0);
    CopyOpaquePixels(dst.get(), &src, 0, 0, clFuchsia);
    EXPECT_EQ(0xFF302010u, PixelAt(*dst, 0, 0));
    EXPECT_EQ(0u, PixelAt(*dst, 1, 0));
    EXPECT_EQ(0xFF030201u, PixelAt(*dst, 2, 0));
}

TEST(KeyCopies, RectSkipColorKeepsAlphaAndClips) {
    auto src = Bmp32(4, 4, 0x40112233);
    SetPixel32(*src, 1, 1, kKeyPixel);
    SetPixel32(*src, 2, 1, 0xFFFF00FF);  // fuchsia with alpha: not the key
    auto dst = Bmp32(3, 3, 0);
    // The rect {1,1,9,9} runs past both bitmaps and is clipped. Placed at (1,1), destination (x,y)
    // takes source (x,y).
    CopyRectSkipColor(dst.get(), src.get(), 1, 1, {1, 1, 9, 9}, clFuchsia);
    EXPECT_EQ(0u, PixelAt(*dst, 0, 0));
    EXPECT_EQ(0u, PixelAt(*dst, 1, 1));           // the key
    // Only the exact key value is skipped; fuchsia with alpha 0xFF is a different value and is
    // copied.
    EXPECT_EQ(0xFFFF00FFu, PixelAt(*dst, 2, 1));  // copied with its alpha
    EXPECT_EQ(0x40112233u, PixelAt(*dst, 2, 2));
}

TEST(KeyCopies, KeyPixelsTakeTheBackgroundByCase) {
    auto src = Bmp32(2, 1, kKeyPixel);
    SetPixel32(*src, 1, 0, 0x00445566);
    // TCacheInfo below points at bg(3,2), so this is the colour a key pixel at (0,0) takes.
    auto bg = Bmp32(8, 8, 0);
    SetPixel32(*bg, 3, 2, 0x00ABCDEF);
    struct Case {
        const char* what;
        TCacheInfo info;
        bool useCache;
        uint32_t key, other;
    } cases[] = {
        {"background bitmap", {bg.get(), 3, 2, clFuchsia, true}, true, 0xFFABCDEF, 0xFF445566},
        {"ready without using it", {bg.get(), 3, 2, clFuchsia, true}, false, 0x77777777, 0x00445566},
        {"not ready: fill colour", {nullptr, -99, -99, 0x0000FF, false}, true, 0xFFFF0000, 0x00445566},
    };
    for (const Case& c : cases) {
        auto dst = Bmp32(2, 1, 0x77777777);
        // Case one fills the key pixel from the background and gives both pixels alpha 0xFF. Case
        // two leaves the key pixel as it was and copies the other unchanged. Case three has no
        // background and fills with red 0x0000FF, which becomes 0xFFFF0000.
        CopyKeyedRectWithBg(dst.get(), src.get(), 0, 0, {0, 0, 1, 0}, kKeyPixel, c.info, c.useCache);
        EXPECT_EQ(c.key, PixelAt(*dst, 0, 0)) << c.what;
        EXPECT_EQ(c.other, PixelAt(*dst, 1, 0)) << c.what;
    }
    // Drawing into the background itself leaves its key pixels alone.
    CopyKeyedRectWithBg(bg.get(), src.get(), 0, 0, {0, 0, 1, 0}, kKeyPixel, {bg.get(), 3, 2, clFuchsia, true}, true);
    // Drawing into the background keeps its key pixel at 0; the other pixel is copied and gains
    // alpha 0xFF.
    EXPECT_EQ(0u, PixelAt(*bg, 0, 0));
    EXPECT_EQ(0xFF445566u, PixelAt(*bg, 1, 0));
}

TEST(KeyCopies, BlendKeyedAtNegativeXContinuesAcrossTheRow) {
    auto src = Bmp32(5, 1, 0x00FFFFFF);
    SetPixel32(*src, 3, 0, kKeyPixel);
    auto dst = Bmp32(4, 1, 0xFF000000);
    // At x = -1, destination column 0 takes source column 1, and the row goes on in step. White
    // over black at 0.25 gives 0xBF, three quarters of the source.
    BlendBitmapKeyed(dst.get(), -1, 0, src.get(), {0, 0, 4, 0}, 0.25, kKeyPixel);
    EXPECT_EQ(0xFFBFBFBFu, PixelAt(*dst, 0, 0));  // source column 1
    EXPECT_EQ(0xFFBFBFBFu, PixelAt(*dst, 1, 0));
    // Destination column 2 meets source column 3, the key, so it keeps its black.
    EXPECT_EQ(0xFF000000u, PixelAt(*dst, 2, 0));  // the key
    EXPECT_EQ(0xFFBFBFBFu, PixelAt(*dst, 3, 0));
}

// A strip of 2 x 2 images, each a solid colour with its key (fuchsia,
// alpha 0) in the bottom-left corner.
std::unique_ptr<TBitmap> Strip(int images) {
    // Image i is filled with 0xFF000000 | 0x10 × (i + 1), so images 0 to 3 are 0x10, 0x20, 0x30
    // and 0x40.
    auto g = Bmp32(2 * images, 2, 0);
    for (int i = 0; i < images; ++i) {
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y) SetPixel32(*g, 2 * i + x, y, 0xFF000000u | (0x10u * (i + 1)));
        SetPixel32(*g, 2 * i, 1, kKeyPixel);
    }
    return g;
}

struct GlyphCase {
    const char* what;
    int numGlyphs;
    bool enabled;
    int kind;
    int state;
    uint32_t expected;  // the drawn pixel; 0 for nothing drawn
};

class GlyphStrip : public testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphStrip, DrawsTheChosenImage) {
    const GlyphCase& c = GetParam();
    auto glyph = Strip(4);
    auto dst = Bmp32(6, 6, 0);
    // The rect {1,1,3,3} takes one 2 × 2 image. Pixel (1,2) is its bottom-left key and stays 0,
    // and (0,0) lies outside the rect.
    DrawGlyphImage(glyph.get(), dst.get(), {1, 1, 3, 3}, c.numGlyphs, c.enabled, 0, c.kind, 0, c.state);
    EXPECT_EQ(c.expected, PixelAt(*dst, 1, 1)) << c.what;
    EXPECT_EQ(0u, PixelAt(*dst, 1, 2)) << c.what;  // the key
    EXPECT_EQ(0u, PixelAt(*dst, 0, 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphStrip,
    testing::Values(GlyphCase{"kind 2, state 3: index 5 past the strip", 4, true, 2, 3, 0xFF000020},
                    GlyphCase{"kind 2, state 0", 4, true, 2, 0, 0xFF000030},
                    GlyphCase{"kind 2, state 1", 4, true, 2, 1, 0xFF000040},
                    GlyphCase{"kind 1 is the hot image", 4, true, 1, 0, 0xFF000020},
                    GlyphCase{"kind 0", 4, true, 0, 0, 0xFF000010}, GlyphCase{"disabled", 4, false, 2, 2, 0xFF000010},
                    GlyphCase{"another kind draws nothing", 4, true, 7, 0, 0},
                    GlyphCase{"a negative state counts as 0", 4, true, 2, -5, 0xFF000030},
                    GlyphCase{"no glyph count is one glyph", 0, true, 0, 0, 0xFF000010},
                    GlyphCase{"a negative glyph count is one glyph", -3, true, 1, 0, 0xFF000010}));

TEST(GlyphImage, SingleGlyphLeavesItsBottomLeftColour) {
    auto glyph = Bmp32(3, 3, 0x00112233);
    // With one glyph the key is the colour at its bottom-left, 0x000000FF, so the same colour at
    // (1,1) is skipped as well. Copied pixels get alpha 0xFF.
    SetPixel32(*glyph, 0, 2, 0x000000FF);  // bottom-left: the key
    SetPixel32(*glyph, 1, 1, 0x000000FF);
    auto dst = Bmp32(4, 4, 0x55555555);
    DrawGlyphImage(glyph.get(), dst.get(), {0, 0, 3, 3}, 1, true, 0, 1, 0, 0);
    EXPECT_EQ(0xFF112233u, PixelAt(*dst, 0, 0));
    EXPECT_EQ(0x55555555u, PixelAt(*dst, 1, 1));
    EXPECT_EQ(0x55555555u, PixelAt(*dst, 0, 2));
}

}  // namespace
