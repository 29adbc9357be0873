// Direct pixel access, constant-alpha blending, alpha composition and
// resampling on 32-bit DIBs.
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/AlphaComposition.h"
#include "imaging/Resample.h"
#include "imaging/sGraphUtils.h"
#include "imaging/records/sMaskData.h"
#include "tests/imaging/ImagingTestSupport.h"

using namespace imaging_test;

namespace {

// Builds a w x h 32-bit bitmap with every pixel set to fill. Nearly every test below starts from
// one of these.
std::unique_ptr<TBitmap> Bmp(int w, int h, uint32_t fill) {
    auto b = CreateBmp32(w, h);
    FillPixels(*b, fill);
    return b;
}

// Writes the raw 32-bit word of pixel (x, y) through its scan line. There is no bounds check, so x
// and y must lie inside the bitmap.
void SetAt(TBitmap& b, int x, int y, uint32_t v) { static_cast<uint32_t*>(b.ScanLine(y))[x] = v; }

TEST(Fast32, PixelsAreTColorOrdered) {
    auto b = Bmp(3, 3, 0);
    SetAt(*b, 1, 2, 0x281E140A);  // bytes 10, 20, 30, 40
    TacFast32 f;
    ASSERT_TRUE(f.Attach(b.get()));
    // GetPixel swaps the lowest and third bytes and leaves the alpha byte alone, so the raw word
    // 0x281E140A reads back as 0x280A141E.
    EXPECT_EQ(f.GetPixel(1, 2), static_cast<TColor>(0x280A141E));
    f.SetPixel(0, 0, static_cast<TColor>(0x280A141E));
    // SetPixel applies the reverse swap, so writing 0x280A141E stores the same raw word that SetAt
    // wrote.
    EXPECT_EQ(PixelAt(*b, 0, 0), 0x281E140Au);
    TColor c = 0x00123456;
    f.FillRect(RECT{0, 0, 2, 1}, c);
    // FillRect takes its colour by reference and raises an alpha of 0 to 0xFF in the caller's
    // variable. The pixels then receive that word unswapped.
    EXPECT_EQ(static_cast<uint32_t>(c), 0xFF123456u);
    EXPECT_EQ(PixelAt(*b, 1, 0), 0xFF123456u);
}

TEST(Fast32, AttachRefusesThinAndNon32BitBitmaps) {
    auto thin = Bmp(1, 5, 0);
    TacFast32 f;
    // A bitmap one pixel wide is refused with false, and the accessor keeps a width of 0.
    EXPECT_FALSE(f.Attach(thin.get()));
    EXPECT_EQ(f.Width(), 0);
    TBitmap rgb;
    rgb.SetPixelFormat(pf24bit);
    rgb.SetSize(2, 2);
    try {
        // A 24-bit bitmap is not refused with false. It throws EAssertionFailed, so reaching the
        // next line means nothing was thrown.
        f.Attach(&rgb);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find("Bitmap format is not supported"), std::string::npos);
    }
}

TEST(BlendBitmapAt, WeightsAndClipping) {
    // Both extremes give 254, not 255. A weight of 255 takes the first byte and a weight of 0
    // takes the second, each one step short.
    EXPECT_EQ(SumBlendByte(255, 0, 255), 254);
    EXPECT_EQ(SumBlendByte(0, 255, 0), 254);
    auto src = Bmp(10, 10, 0);
    // Each source pixel's low byte encodes its position as x * 10 + y. For example, column 9, row
    // 4 holds 94.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) SetAt(*src, x, y, static_cast<uint32_t>(x * 10 + y));
    // (-3, 0): source columns 3..9 land on destination columns 0..6.
    auto dst = Bmp(10, 10, 0);
    // Weight 0 takes the source byte. Destination column 0 gets source column 3 (30), and column
    // 6, row 4 gets source column 9, row 4 (94). Column 7 lies past the source and stays 0.
    BlendBitmapAt(dst.get(), src.get(), 0, RECT{0, 0, 10, 10}, POINT{-3, 0});
    EXPECT_EQ(PixelAt(*dst, 0, 0) & 0xFF, static_cast<uint32_t>(SumBlendByte(0, 30, 0)));
    EXPECT_EQ(PixelAt(*dst, 6, 4) & 0xFF, static_cast<uint32_t>(SumBlendByte(0, 94, 0)));
    EXPECT_EQ(PixelAt(*dst, 7, 0), 0u);
    // From row 5 on.
    auto dst2 = Bmp(10, 10, 0);
    // Source rows 5..9 land on destination rows 0..4. Pixel (2, 0) therefore takes source (2, 5),
    // which is 25, and row 5 is left untouched.
    BlendBitmapAt(dst2.get(), src.get(), 0, RECT{0, 5, 10, 10}, POINT{0, 0});
    EXPECT_EQ(PixelAt(*dst2, 2, 0) & 0xFF, static_cast<uint32_t>(SumBlendByte(0, 25, 0)));
    EXPECT_EQ(PixelAt(*dst2, 2, 5), 0u);
    // Fully clipped: nothing.
    auto dst3 = Bmp(10, 10, 7);
    // An offset of 20 puts every source column past the destination's width of 10, so the fill
    // value 7 survives.
    BlendBitmapAt(dst3.get(), src.get(), 0, RECT{0, 0, 10, 10}, POINT{20, 0});
    EXPECT_EQ(PixelAt(*dst3, 0, 0), 7u);
}

const RECT kAll4{0, 0, 4, 4};

TEST(BlendImage32, WeightsTintAndTransparency) {
    auto src = Bmp(4, 4, 0xFFFFFFFF);
    auto dst = Bmp(4, 4, 0);
    BlendImage32(kAll4, kAll4, dst.get(), src.get(), TCacheInfo{}, false, clNone, 0, false);
    // The colour channels come out at 254, as with SumBlendByte's full weight, while the
    // destination's alpha of 0 is kept.
    EXPECT_EQ(PixelAt(*dst, 2, 2), 0x00FEFEFEu);

    auto same = Bmp(4, 4, 0x11223344);
    BlendImage32(kAll4, kAll4, same.get(), src.get(), TCacheInfo{}, false, clNone, 100, false);
    // A weight of 100 leaves the destination pixel exactly as it was.
    EXPECT_EQ(PixelAt(*same, 1, 1), 0x11223344u);

    auto tinted = Bmp(4, 4, 0);
    // The tint colour replaces the white source's own colour, so green and blue fall to 0.
    BlendImage32(kAll4, kAll4, tinted.get(), src.get(), TCacheInfo{}, false, clRed, 0, false);
    EXPECT_EQ(PixelAt(*tinted, 0, 0), 0x00FE0000u);  // red 255 blended at full weight

    // Left -3: source columns 3.. at destination columns 0..
    auto strip = Bmp(4, 4, 0);
    // Row 0 gets opaque pixels with low bytes 0, 60, 120 and 180.
    for (int x = 0; x < 4; ++x) SetAt(*strip, x, 0, 0xFF000000u | static_cast<uint32_t>(x * 60));
    auto shifted = Bmp(4, 4, 0);
    // Destination column 0 takes source column 3, whose low byte is 180. Column 1 lies at the
    // rectangle's right edge of 1, so it stays 0.
    BlendImage32(RECT{-3, 0, 1, 4}, kAll4, shifted.get(), strip.get(), TCacheInfo{}, false, clNone, 0, false);
    EXPECT_EQ(PixelAt(*shifted, 0, 0) & 0xFF, static_cast<uint32_t>(ChannelBlend(0, 180, 255)));
    EXPECT_EQ(PixelAt(*shifted, 1, 0), 0u);
}

TEST(BlendImage32, KeyPixelsAndTheParentBackground) {
    auto src = Bmp(4, 4, kKeyPixel);
    SetAt(*src, 1, 1, 0xFFFF00FF);  // opaque fuchsia is no key
    auto background = Bmp(8, 8, 0x00102030);
    auto dst = Bmp(4, 4, 0x55555555);
    BlendImage32(kAll4, kAll4, dst.get(), src.get(), TCacheInfo{background.get(), 2, 2, clFuchsia, true}, true, clNone,
                 0, false);
    EXPECT_EQ(PixelAt(*dst, 0, 0), 0x55102030u);  // colour from the background, alpha kept
    EXPECT_EQ(PixelAt(*dst, 1, 1), 0xFFFE00FEu);  // blended, alpha the larger
    // Without a ready background the key pixel is blended like any other.
    auto plain = Bmp(4, 4, 0);
    BlendImage32(kAll4, kAll4, plain.get(), src.get(), TCacheInfo{}, true, clNone, 0, false);
    EXPECT_EQ(PixelAt(*plain, 0, 0), 0u);
}

TEST(BlendImage32, ReflectionNeedsRoomAndRows) {
    auto tiny = Bmp(4, 3, 0xFFFFFFFF);  // 3 rows: h = 1, no mirror
    auto dst = Bmp(4, 10, 0);
    // The destination has seven spare rows below the image. The mirror is therefore withheld
    // because of the source's three rows, not for lack of room.
    BlendImage32(RECT{0, 0, 4, 3}, RECT{0, 0, 4, 3}, dst.get(), tiny.get(), TCacheInfo{}, false, clNone, 0, true);
    for (int y = 3; y < 10; ++y) EXPECT_EQ(PixelAt(*dst, 0, y), 0u) << y;
    // A rectangle above the bitmap: mirror rows outside both bitmaps are left out.
    auto src = Bmp(4, 8, 0xFFFFFFFF);
    auto small = Bmp(4, 4, 0);
    // Only completion is checked. The destination rectangle lies wholly above row 0 of small.
    EXPECT_NO_FATAL_FAILURE(BlendImage32(RECT{0, -20, 4, -12}, RECT{0, 0, 4, 8}, small.get(), src.get(), TCacheInfo{},
                                         false, clNone, 0, true));
    // Here it is the source rectangle that lies wholly above row 0 of src.
    EXPECT_NO_FATAL_FAILURE(BlendImage32(RECT{0, 0, 4, 1}, RECT{0, -6, 4, -5}, small.get(), src.get(), TCacheInfo{},
                                         false, clNone, 0, true));
}

TEST(DrawAlphaImage, ComposesTheDestinationAlpha) {
    auto src = Bmp(4, 4, 0x80FFFFFF);
    auto dst = Bmp(4, 4, 0);
    DrawAlphaImage(kAll4, kAll4, dst.get(), src.get(), TCacheInfo{}, false);
    // A source alpha of 128 drawn over an alpha of 0 gives 128. In the next case, drawn over 255,
    // the result stays 255.
    EXPECT_EQ(PixelAt(*dst, 0, 0) >> 24, 128u);
    auto full = Bmp(4, 4, 0xFF000000);
    DrawAlphaImage(kAll4, kAll4, full.get(), src.get(), TCacheInfo{}, false);
    EXPECT_EQ(PixelAt(*full, 0, 0) >> 24, 255u);
}

TEST(DrawMaskedImage, FourBackgroundCases) {
    // Image rows 0..1, mask rows 2..3 (R is 4 rows high).
    auto src = Bmp(2, 4, 0);
    SetAt(*src, 0, 0, kKeyPixel);
    SetAt(*src, 1, 0, 0x00804020);
    SetAt(*src, 1, 2, 0x00000000);  // mask 0: the image shows
    TsMaskData mask;
    mask.R = RECT{0, 0, 2, 4};
    auto background = Bmp(4, 4, 0x00AABBCC);
    const RECT dstRect{0, 0, 2, 2}, srcRect{0, 0, 2, 2};
    // Each case sets whether the background is ready and whether the cache is used. It also gives
    // the expected words at (0, 0), the key pixel, and at (1, 0).
    struct Case {
        bool ready, useCache;
        uint32_t key, other;
    } cases[] = {
        {true, true, 0xFFAABBCC, 0xFF804020},
        {true, false, ChannelBlend(0x11, 0xFF, 0) | 0x11111100u, 0x11804020},
        {false, true, 0x00FF00FF, 0x11804020},
        {false, false, 0x11111111, 0x11804020},
    };
    for (const Case& c : cases) {
        auto dst = Bmp(2, 2, 0x11111111);
        // A ready cache reads the background, and key pixels take its colour 0x00AABBCC as opaque
        // when the cache is used. An unready cache carries only 0x00FF00FF: key pixels take it
        // with alpha 0 when used, and otherwise keep the destination.
        const TCacheInfo ci = c.ready ? TCacheInfo{background.get(), 0, 0, clFuchsia, true}
                                      : TCacheInfo{nullptr, 0, 0, static_cast<TColor>(0x00FF00FF), false};
        DrawMaskedImage(dstRect, srcRect, dst.get(), src.get(), ci, c.useCache, mask);
        // Pixel (1, 0) keeps the destination's alpha 0x11, except when a ready cache is used,
        // which makes it opaque.
        EXPECT_EQ(PixelAt(*dst, 1, 0), c.other) << c.ready << c.useCache;
        if (c.ready && !c.useCache) {
            // The key pixel is blended with its mask (0): it shows the image.
            EXPECT_EQ(PixelAt(*dst, 0, 0), 0x11FF00FFu);
        } else {
            EXPECT_EQ(PixelAt(*dst, 0, 0), c.key) << c.ready << c.useCache;
        }
    }
}

// ---- resampling -------------------------------------------------------------------------

TEST(Resample, TriangleContributorsSumToOne) {
    // Each destination pixel of a 4 to 8 enlargement draws on at most two source pixels. Their
    // 16.16 weights sum to 65536 within 2.
    const auto list = ResampleContributors(4, 8, 1, 4);
    for (const auto& entries : list) {
        EXPECT_LE(entries.size(), 2u);
        int sum = 0;
        for (const auto& e : entries) sum += e.Weight;
        EXPECT_NEAR(sum, 65536, 2);
    }
    EXPECT_EQ(list[0].size(), 1u);  // the centre falls on pixel 0
    const auto half = ResampleContributors(8, 4, 1, 4);
    for (const auto& entries : half) {
        int sum = 0;
        for (const auto& e : entries) sum += e.Weight;
        EXPECT_NEAR(sum, 65536, 2);
    }
}

TEST(Resample, DoublesLikeTheSinglePrecisionReference) {
    // 2 x 2 -> 4 x 4 with kind 1, computed by hand from the contributor rule:
    // along an axis, destination i takes c = i / 2: weights (1) at even i,
    // (0.5, 0.5) between pixels, the last one mirrored.
    auto src = Bmp(2, 2, 0);
    SetAt(*src, 0, 0, 0xFF000000);
    SetAt(*src, 1, 0, 0xFF0000C8);
    SetAt(*src, 0, 1, 0xFF000064);
    SetAt(*src, 1, 1, 0xFF0000FF);
    TBitmap dst;
    // The empty destination is resized to the requested 4 x 4 by the call.
    ResampleBitmap(src.get(), &dst, 4, 4, 1);
    ASSERT_EQ(dst.Width(), 4);
    EXPECT_EQ(PixelAt(dst, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(PixelAt(dst, 1, 0) & 0xFF, 100u);  // (0 + 200) / 2
    EXPECT_EQ(PixelAt(dst, 2, 0) & 0xFF, 200u);
    EXPECT_EQ(PixelAt(dst, 0, 1) & 0xFF, 50u);  // (0 + 100) / 2
    // Destination 2 on both axes falls exactly on source pixel (1, 1), which holds 255.
    EXPECT_EQ(PixelAt(dst, 2, 2) & 0xFF, 255u);
    EXPECT_EQ(PixelAt(dst, 1, 1) >> 24, 255u);
}

// Weights rounded to 16.16 and sums truncated lose up to one step per pass.
TEST(Resample, ConstantImageStaysConstant) {
    // The test covers kinds 0 to 6, enlarging a constant 7 x 5 image to 13 x 11. Each channel must
    // stay within 2 of its source value, or within 60 for kind 5.
    for (uint8_t kind = 0; kind < 7; ++kind) {
        auto src = Bmp(7, 5, 0xFF6496C8);
        TBitmap dst;
        ResampleBitmap(src.get(), &dst, 13, 11, kind);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(static_cast<int>((PixelAt(dst, x, y) >> (8 * c)) & 0xFF),
                                static_cast<int>((0xFF6496C8u >> (8 * c)) & 0xFF), kind == 5 ? 60 : 2)
                        << int(kind) << " " << x << "," << y;
    }
}

TEST(Resample, EdgesAndSizes) {
    auto line = Bmp(1, 10, 0);
    TBitmap dst;
    try {
        // A source one pixel wide throws Exception, so reaching the next line means nothing was
        // thrown.
        ResampleBitmap(line.get(), &dst, 5, 5, 1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Source bitmap is too small");
    }
    auto src = Bmp(4, 4, 0x01020304);
    // Resampling a bitmap into itself at its own size leaves its pixels unchanged.
    ResampleBitmap(src.get(), src.get(), 4, 4, 1);
    EXPECT_EQ(PixelAt(*src, 3, 3), 0x01020304u);
    ResampleBitmap(src.get(), &dst, 4, 4, 1);
    EXPECT_EQ(dst.ReadPixels(), src->ReadPixels());
    // Non-positive sizes do nothing; kernels wider than the source stay inside it.
    ResampleBitmap(src.get(), &dst, -3, 2, 1);
    ResampleBitmap(src.get(), &dst, 3, -2, 1);
    auto wide = Bmp(100, 4, 0xFF808080);
    // A 100-wide source shrinks to width 1, and a 2 x 2 source grows to 9 x 9. The kernels here
    // may span more pixels than the source has.
    ResampleBitmap(wide.get(), &dst, 1, 4, 6);
    auto two = Bmp(2, 2, 0xFF808080);
    ResampleBitmap(two.get(), &dst, 9, 9, 5);
    EXPECT_EQ(dst.Width(), 9);
}

TEST(CopyChannel, RoundTrip) {
    auto bmp = Bmp(3, 3, 0);
    // Pixel i holds 0x01020304 * (i + 1). Pixel (1, 1) is i = 4, giving 0x050A0F14, whose channel
    // 3 byte is 5.
    for (int i = 0; i < 9; ++i) SetAt(*bmp, i % 3, i / 3, 0x01020304u * static_cast<uint32_t>(i + 1));
    const auto before = bmp->ReadPixels();
    TBitmap eight;
    eight.SetPixelFormat(pf8bit);
    eight.SetSize(3, 3);
    CopyChannel(bmp.get(), &eight, 3, true);
    EXPECT_EQ(static_cast<const uint8_t*>(eight.ScanLine(1))[1], static_cast<uint8_t>(5));
    // Copying channel 3 back from the 8-bit bitmap restores exactly the bytes it gave, so every
    // pixel matches the saved copy.
    CopyChannel(bmp.get(), &eight, 3, false);
    EXPECT_EQ(bmp->ReadPixels(), before);
}

}  // namespace
