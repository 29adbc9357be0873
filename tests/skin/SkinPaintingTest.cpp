// The common painting routines on 32-bit DIB sections: every expected pixel
// follows from the coded images the tests make (a pixel's red byte holds its
// source column, green its row).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"

namespace {

constexpr uint32_t kKey = 0x00FF00FFu;
constexpr uint32_t kPrefill = 0xFF102030u;

uint32_t& Px(TBitmap* bmp, int x, int y) { return static_cast<uint32_t*>(bmp->ScanLine(y))[x]; }

std::unique_ptr<TBitmap> Filled(int w, int h, uint32_t value) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px(bmp.get(), x, y) = value;
    return bmp;
}

// Every pixel tells where it lies: red = column, green = row, alpha 255.
uint32_t Code(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8; }
int CodeX(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int CodeY(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }

std::unique_ptr<TBitmap> Coded(int w, int h) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px(bmp.get(), x, y) = Code(x, y);
    return bmp;
}

// A skin manager holding masks over images the test makes. The masks with
// a mask half get a black half (the image shows unchanged).
class PaintingTest : public testing::Test {
protected:
    TsMaskData Mask(TBitmap* bmp, int states, int maskType, int wl, int wt, int wr, int wb, int drawMode = 0) {
        TsMaskData md;
        md.Bmp = bmp;
        md.R = {0, 0, bmp ? bmp->Width() : 0, bmp ? bmp->Height() : 0};
        md.ImageCount = states;
        md.MaskType = maskType;
        md.DrawMode = drawMode;
        md.WL = wl, md.WT = wt, md.WR = wr, md.WB = wb;
        md.Manager = &manager_;
        return md;
    }
    // A coded image of `states` states of sw x sh, with a black mask half
    // below it when `masked`.
    TBitmap* Image(int sw, int sh, int states, bool masked) {
        auto bmp = Coded(sw * states, masked ? sh * 2 : sh);
        if (masked)
            for (int y = sh; y < sh * 2; ++y)
                for (int x = 0; x < sw * states; ++x) Px(bmp.get(), x, y) = 0xFF000000u;
        images_.push_back(std::move(bmp));
        return images_.back().get();
    }

    TsSkinManager manager_;
    std::vector<std::unique_ptr<TBitmap>> images_;
};

// ---------------------------------------------------------------- DrawMaskRect

struct MarginCase {
    int width, wl, wr, left, right;
};

class MarginTest : public PaintingTest, public testing::WithParamInterface<MarginCase> {};

// Margins that do not fit are shrunk evenly, the odd pixel from the right.
TEST_P(MarginTest, NarrowRectShrinksMargins) {
    const MarginCase c = GetParam();
    const int sw = c.wl + 4 + c.wr;
    // The whole image: the top right corner (painted last in row 0) shows
    // its own width.
    TBitmap* whole = Image(sw, 6, 1, false);
    auto dst = Filled(c.width, 6, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, c.width, 6}, EmptyCacheInfo, Mask(whole, 1, 0, c.wl, 2, c.wr, 2), 0, false);
    int right = 0;
    for (int x = 0; x < c.width; ++x)
        if (CodeX(Px(dst.get(), x, 0)) >= sw - c.right) {
            EXPECT_EQ(CodeX(Px(dst.get(), x, 0)), sw - (c.width - x)) << x;
            ++right;
        }
    EXPECT_EQ(right, c.right);
    // Only the left margin's columns opaque: the top left corner shows its width.
    TBitmap* leftOnly = Image(sw, 6, 1, false);
    for (int y = 0; y < 6; ++y)
        for (int x = c.wl; x < sw; ++x) Px(leftOnly, x, y) = kKey;
    dst = Filled(c.width, 6, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, c.width, 6}, EmptyCacheInfo, Mask(leftOnly, 1, 0, c.wl, 2, c.wr, 2), 0, false);
    int left = 0;
    for (int x = 0; x < c.width; ++x)
        if (Px(dst.get(), x, 0) != kPrefill && Px(dst.get(), x, 0) != kKey) {
            EXPECT_EQ(CodeX(Px(dst.get(), x, 0)), x);
            ++left;
        }
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(Widths, MarginTest,
                         testing::Values(MarginCase{10, 8, 8, 5, 5}, MarginCase{9, 8, 8, 5, 4},
                                         MarginCase{10, 8, 7, 6, 5}));

class MaskKindTest : public PaintingTest, public testing::WithParamInterface<bool> {};

// An edge of 25 over a middle part of 10: two whole tiles, then 5.
TEST_P(MaskKindTest, EdgeTilesWholePiecesThenCut) {
    const bool masked = GetParam();
    TBitmap* img = Image(16, 9, 1, masked);
    auto dst = Filled(31, 9, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, Mask(img, 1, masked ? 1 : 0, 3, 3, 3, 3), 0, false);
    for (int x = 3; x < 28; ++x) {
        EXPECT_EQ(CodeX(Px(dst.get(), x, 0)), 3 + (x - 3) % 10) << x;
        EXPECT_EQ(CodeY(Px(dst.get(), x, 0)), 0) << x;
        EXPECT_EQ(CodeX(Px(dst.get(), x, 8)), 3 + (x - 3) % 10) << x;
        EXPECT_EQ(CodeY(Px(dst.get(), x, 8)), 8) << x;
    }
    // Corners one to one, the centre left alone without DrawMode 4.
    EXPECT_EQ(CodeX(Px(dst.get(), 0, 0)), 0);
    EXPECT_EQ(CodeX(Px(dst.get(), 30, 8)), 15);
    EXPECT_EQ(CodeY(Px(dst.get(), 30, 8)), 8);
    EXPECT_EQ(Px(dst.get(), 15, 4), kPrefill);
}

// A rectangle that starts left of the bitmap keeps its tiles in place.
TEST_P(MaskKindTest, EdgeTilesLeftOfTheBitmapKeepTheirPlace) {
    const bool masked = GetParam();
    TBitmap* img = Image(16, 9, 1, masked);
    auto dst = Filled(24, 9, kPrefill);
    DrawMaskRect(dst.get(), {-7, 0, 24, 9}, EmptyCacheInfo, Mask(img, 1, masked ? 1 : 0, 3, 3, 3, 3), 0, false);
    for (int x = 0; x < 21; ++x) EXPECT_EQ(CodeX(Px(dst.get(), x, 0)), 3 + (x + 7 - 3) % 10) << x;
    EXPECT_EQ(CodeX(Px(dst.get(), 23, 0)), 15);
}

// The centre only with DrawMode 4, as tiles cut at the last row and column.
TEST_P(MaskKindTest, CentreTilesWithDrawMode4) {
    const bool masked = GetParam();
    TBitmap* img = Image(10, 10, 1, masked);
    auto dst = Filled(30, 20, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 30, 20}, EmptyCacheInfo, Mask(img, 1, masked ? 1 : 0, 2, 2, 2, 2, 0x4), 0, false);
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 28; ++x) {
            ASSERT_EQ(CodeX(Px(dst.get(), x, y)), 2 + (x - 2) % 6) << x << "," << y;
            ASSERT_EQ(CodeY(Px(dst.get(), x, y)), 2 + (y - 2) % 6) << x << "," << y;
        }
}

// A state image exactly WL + WR wide has a middle of 0: no whole pieces,
// the corners as they are.
TEST_P(MaskKindTest, MiddleOfZeroLaysNoTiles) {
    const bool masked = GetParam();
    TBitmap* img = Image(6, 6, 1, masked);
    auto dst = Filled(20, 6, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 20, 6}, EmptyCacheInfo, Mask(img, 1, masked ? 1 : 0, 3, 3, 3, 3), 0, false);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(CodeX(Px(dst.get(), x, 0)), x);
        EXPECT_EQ(CodeX(Px(dst.get(), 17 + x, 0)), 3 + x);
        EXPECT_EQ(CodeX(Px(dst.get(), 17 + x, 5)), 3 + x);
        EXPECT_EQ(CodeY(Px(dst.get(), 17 + x, 5)), 5);
    }
}

// Key-coloured corner pixels take the Ready background, or are skipped.
TEST_P(MaskKindTest, CornersOverReadyBackground) {
    const bool masked = GetParam();
    TBitmap* img = Image(12, 12, 1, masked);
    Px(img, 0, 0) = kKey;
    Px(img, 11, 11) = kKey;
    auto bg = Coded(40, 40);
    TCacheInfo ci;
    ci.Bmp = bg.get();
    ci.X = 5;
    ci.Y = 7;
    ci.Ready = true;
    for (bool over : {true, false}) {
        auto dst = Filled(20, 20, kPrefill);
        DrawMaskRect(dst.get(), {0, 0, 20, 20}, ci, Mask(img, 1, masked ? 1 : 0, 3, 3, 3, 3), 0, over);
        if (over) {
            EXPECT_EQ(Px(dst.get(), 0, 0) & 0xFFFFFF, Code(5, 7) & 0xFFFFFF);
            EXPECT_EQ(Px(dst.get(), 19, 19) & 0xFFFFFF, Code(24, 26) & 0xFFFFFF);
        } else if (!masked) {
            // A plain mask skips them (a masked one leaves them to the
            // mask blend).
            EXPECT_EQ(Px(dst.get(), 0, 0), kPrefill);
            EXPECT_EQ(Px(dst.get(), 19, 19), kPrefill);
        }
        EXPECT_EQ(CodeX(Px(dst.get(), 1, 0)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndMasked, MaskKindTest, testing::Bool());

TEST_F(PaintingTest, StateBeyondImageCountPaintsTheLast) {
    TBitmap* img = Image(16, 8, 3, false);
    auto dst = Filled(16, 8, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 16, 8}, EmptyCacheInfo, Mask(img, 3, 0, 2, 2, 2, 2, 0x4), 5, false);
    EXPECT_EQ(CodeX(Px(dst.get(), 0, 0)), 32);
    EXPECT_EQ(CodeX(Px(dst.get(), 8, 4)), 40);
}

TEST_F(PaintingTest, DrawModeBits) {
    TBitmap* img = Image(16, 9, 2, false);
    // Bit 2: nothing in state 0, state 1 paints.
    auto dst = Filled(31, 9, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, Mask(img, 2, 0, 3, 3, 3, 3, 0x2), 0, false);
    EXPECT_EQ(Px(dst.get(), 0, 0), kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, Mask(img, 2, 0, 3, 3, 3, 3, 0x2), 1, false);
    EXPECT_EQ(CodeX(Px(dst.get(), 0, 0)), 16);
    // Bit 1: the edge stretched in one piece: its far end reads the end of
    // the middle part, where tiling would read column 7.
    dst = Filled(31, 9, kPrefill);
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, Mask(img, 2, 0, 3, 3, 3, 3, 0x1 | 0x4), 0, false);
    EXPECT_GE(CodeX(Px(dst.get(), 27, 0)), 11);
    EXPECT_LE(CodeX(Px(dst.get(), 27, 0)), 12);
    EXPECT_EQ(CodeX(Px(dst.get(), 3, 0)), 3);
    // ... and the centre stretched over the inner rectangle.
    EXPECT_GE(CodeX(Px(dst.get(), 27, 4)), 11);
    EXPECT_NE(Px(dst.get(), 15, 4), kPrefill);
}

TEST_F(PaintingTest, NothingWithoutManagerOrSize) {
    TBitmap* img = Image(16, 9, 1, false);
    auto dst = Filled(31, 9, kPrefill);
    TsMaskData md = Mask(img, 1, 0, 3, 3, 3, 3, 0x4);
    DrawMaskRect(dst.get(), {0, 0, 1, 9}, EmptyCacheInfo, md, 0, false);
    md.Manager = nullptr;
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, md, 0, false);
    md = Mask(img, 0, 0, 3, 3, 3, 3, 0x4);
    DrawMaskRect(dst.get(), {0, 0, 31, 9}, EmptyCacheInfo, md, 0, false);
    EXPECT_EQ(Px(dst.get(), 0, 0), kPrefill);
}

// ------------------------------------------------- glyphs and master copies

// An image row of one colour over a mask row of per-channel values.
std::unique_ptr<TBitmap> GlyphImage(int parts, uint32_t image, uint32_t mask) {
    auto bmp = Filled(4, 2 * parts, image);
    for (int y = 2; y < 2 * parts; ++y)
        for (int x = 0; x < 4; ++x) Px(bmp.get(), x, y) = mask;
    return bmp;
}

TEST_F(PaintingTest, PaintMaskGlyphModes) {
    // Destination 200, source 40, mask blue 0, green 100, red 200 (red also
    // decides the alpha).
    auto glyph = GlyphImage(2, 0xFF282828u, 0x00C86400u);
    struct Row {
        int mode;
        uint32_t expected;
    } rows[] = {
        {1, 0x37A56628u},  // each channel through its own mask byte
        {0, 0x37C7A566u},  // mask bytes raised by 100: a faded glyph
    };
    for (const Row& r : rows) {
        auto dst = Filled(4, 2, 0x00C8C8C8u);
        TsMaskData md = Mask(glyph.get(), 1, 1, 0, 0, 0, 0);
        PaintMaskGlyph(dst.get(), {0, 0}, 0, r.mode, md, EmptyCacheInfo);
        EXPECT_EQ(Px(dst.get(), 1, 0), r.expected) << r.mode;
    }
}

TEST_F(PaintingTest, BlendMaskedGlyphSkipsKeyAndOpaqueMask) {
    auto glyph = GlyphImage(2, 0xFF282828u, 0x00000000u);
    Px(glyph.get(), 0, 0) = kKey;
    Px(glyph.get(), 1, 2) = 0x00FF0000u;  // mask red 255: pixel left alone
    auto dst = Filled(4, 2, 0x00C8C8C8u);
    BlendMaskedGlyph({0, 0, 4, 2}, {0, 0, 4, 2}, dst.get(), glyph.get(), 1, Mask(glyph.get(), 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(Px(dst.get(), 0, 0), 0x00C8C8C8u);
    EXPECT_EQ(Px(dst.get(), 1, 0), 0x00C8C8C8u);
    EXPECT_EQ(Px(dst.get(), 2, 0), 0xFF282828u);
}

// The mask lies height div (MaskType + 1) rows below the image.
TEST_F(PaintingTest, BlendMaskedGlyphMaskRow) {
    auto glyph = Filled(2, 6, 0xFF000000u);  // rows 0-1 image, 2-3 mask, 4-5 a third part
    for (int x = 0; x < 2; ++x) {
        Px(glyph.get(), x, 2) = 0x00000000u;  // the mask row of MaskType 2
        for (int y = 3; y < 6; ++y) Px(glyph.get(), x, y) = 0x00FFFFFFu;
    }
    auto dst = Filled(2, 1, 0xFFC8C8C8u);
    BlendMaskedGlyph({0, 0, 2, 1}, {0, 0, 2, 1}, dst.get(), glyph.get(), 1, Mask(glyph.get(), 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(Px(dst.get(), 0, 0), 0xFF000000u);
}

TEST_F(PaintingTest, PaintMaskGlyphFromMasterBitmap) {
    manager_.MasterBitmap = Filled(8, 2, 0xFF282828u);
    Px(manager_.MasterBitmap.get(), 4, 0) = kKey;
    TsMaskData md = Mask(nullptr, 2, 0, 0, 0, 0, 0);
    md.R = {0, 0, 8, 2};
    auto bg = Filled(10, 10, 0xFF0000FFu);
    TCacheInfo ci;
    ci.Bmp = bg.get();
    ci.Ready = true;
    // Mode 1: key pixels take the background.
    auto dst = Filled(4, 2, 0xFFC8C8C8u);
    PaintMaskGlyph(dst.get(), {0, 0}, 1, 1, md, ci);
    EXPECT_EQ(Px(dst.get(), 0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Px(dst.get(), 1, 0), 0xFF282828u);
    // Another mode: half-transparent, key skipped.
    dst = Filled(4, 2, 0xFFC8C8C8u);
    PaintMaskGlyph(dst.get(), {0, 0}, 1, 0, md, ci);
    EXPECT_EQ(Px(dst.get(), 0, 0), 0xFFC8C8C8u);
    EXPECT_EQ(Px(dst.get(), 1, 0) & 0xFFFFFF, 0x787878u);
    // A negative point cuts the image's left part off.
    TBitmap* img = Image(6, 4, 1, false);
    dst = Filled(6, 4, kPrefill);
    PaintMaskGlyph(dst.get(), {-2, -1}, 0, 1, Mask(img, 1, 0, 0, 0, 0, 0), EmptyCacheInfo);
    EXPECT_EQ(Px(dst.get(), 0, 0), Code(2, 1));
    EXPECT_EQ(Px(dst.get(), 4, 0), kPrefill);
}

TEST_F(PaintingTest, CopyMasterRectKeyCases) {
    manager_.MasterBitmap = Filled(4, 4, 0xFF282828u);  // rows 0-1 image, 2-3 a black mask
    for (int x = 0; x < 4; ++x) Px(manager_.MasterBitmap.get(), x, 2) = Px(manager_.MasterBitmap.get(), x, 3) = 0;
    Px(manager_.MasterBitmap.get(), 0, 0) = kKey;
    TsMaskData md = Mask(nullptr, 1, 1, 0, 0, 0, 0);
    md.R = {0, 0, 4, 4};
    auto bg = Coded(20, 20);
    struct Case {
        const char* name;
        bool ready;
        TColor fill;
        uint32_t expected;
    } cases[] = {
        {"ready, key fill: the cache pixel", true, clFuchsia, Code(3, 4)},
        {"ready, a colour", true, RGB(1, 2, 3), 0xFF010203u},
        {"not ready, a colour", false, RGB(4, 5, 6), 0xFF040506u},
        {"not ready, the key: stays", false, clFuchsia, kPrefill},
    };
    for (const Case& c : cases) {
        TCacheInfo ci;
        ci.Bmp = bg.get();
        ci.X = 2;
        ci.Y = 3;
        ci.Ready = c.ready;
        ci.FillColor = c.fill;
        auto dst = Filled(4, 4, kPrefill);
        CopyMasterRect({1, 1, 3, 3}, {0, 0, 2, 2}, dst.get(), ci, md);
        EXPECT_EQ(Px(dst.get(), 1, 1), c.expected) << c.name;
        EXPECT_EQ(Px(dst.get(), 2, 1), 0xFF282828u) << c.name;
        EXPECT_EQ(Px(dst.get(), 0, 0), kPrefill) << c.name;
    }
    // A negative destination origin shifts the source along.
    auto dst = Filled(4, 4, kPrefill);
    CopyMasterRect({-1, 0, 1, 2}, {0, 0, 2, 2}, dst.get(), EmptyCacheInfo, md);
    EXPECT_EQ(Px(dst.get(), 0, 0), 0xFF282828u);
    EXPECT_EQ(Px(dst.get(), 1, 0), kPrefill);
}

// ------------------------------------------------------ transparent pixels

TEST_F(PaintingTest, CopyTransparentPixelsCorners) {
    // A 10 x 10 state with WR 3 and WB 4: the reference points of the codes.
    struct Case {
        int corner;
        POINT ref;
    } cases[] = {{13, {0, 0}}, {14, {7, 0}}, {16, {0, 6}}, {17, {7, 6}}, {15, {0, 0}}};
    auto src = Filled(4, 4, 0xFF0A0B0Cu);
    for (const Case& c : cases) {
        auto mask = Filled(10, 10, 0xFF000000u);
        Px(mask.get(), c.ref.x + 1, c.ref.y + 1) = 0xFFFF00FFu;  // key by colour, whatever the alpha
        manager_.ma.clear();
        manager_.ma.push_back(Mask(mask.get(), 1, 0, 2, 2, 3, 4));
        auto dst = Filled(4, 4, kPrefill);
        CopyTransparentPixels(dst.get(), src.get(), {0, 0, 3, 3}, {1, 1}, 0, &manager_, c.corner);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Px(dst.get(), x, y), x == 1 && y == 1 ? 0xFF0A0B0Cu : kPrefill) << c.corner;
    }
    // No mask: the destination's own key pixels are filled.
    auto dst = Filled(4, 4, kPrefill);
    Px(dst.get(), 2, 2) = 0xFFFF00FFu;
    CopyTransparentPixels(dst.get(), src.get(), {0, 0, 4, 4}, {0, 0}, -1, nullptr, 13);
    EXPECT_EQ(Px(dst.get(), 2, 2), 0xFF0A0B0Cu);
    EXPECT_EQ(Px(dst.get(), 1, 2), kPrefill);
}

// ------------------------------------------------------------------ text

// The columns and rows that hold a colour other than white.
RECT Inked(TBitmap* bmp, uint32_t mask = 0xFFFFFF) {
    RECT r{bmp->Width(), bmp->Height(), -1, -1};
    for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x)
            if ((Px(bmp, x, y) & mask) != (0xFFFFFFu & mask)) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

int RedPixels(TBitmap* bmp) {
    int n = 0;
    for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x) {
            const uint32_t p = Px(bmp, x, y);
            n += ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
        }
    return n;
}

TEST_F(PaintingTest, DrawContouredTextPasses) {
    TsGeneralData section;
    section.States = 1;
    section.Props[0].FontColor.Color = RGB(0, 0, 255);  // blue text
    manager_.gd.push_back(section);
    auto draw = [&](TColor left, TColor top, TColor right, TColor bottom, bool contour) {
        manager_.gd[0].Props[0].FontColor.Left = left;
        manager_.gd[0].Props[0].FontColor.Top = top;
        manager_.gd[0].Props[0].FontColor.Right = right;
        manager_.gd[0].Props[0].FontColor.Bottom = bottom;
        auto bmp = Filled(80, 30, 0xFFFFFFFFu);
        bmp->Canvas()->Font()->SetHeight(-16);
        DrawContouredText(bmp.get(), L"Wx", contour, {10, 5, 70, 25}, DT_SINGLELINE | DT_LEFT | DT_TOP, 0, false,
                          &manager_);
        return bmp;
    };
    auto plain = draw(-1, -1, -1, -1, true);
    const RECT text = Inked(plain.get());
    ASSERT_GE(text.right, text.left);
    // Contours -1: one pass, no red anywhere.
    EXPECT_EQ(RedPixels(plain.get()), 0);
    struct Case {
        TColor l, t, r, b;
        int dx, dy;
    } cases[] = {{RGB(255, 0, 0), -1, -1, -1, -1, 0},
                 {-1, RGB(255, 0, 0), -1, -1, 0, -1},
                 {-1, -1, RGB(255, 0, 0), -1, 1, 0},
                 {-1, -1, -1, RGB(255, 0, 0), 0, 1}};
    for (const Case& c : cases) {
        auto bmp = draw(c.l, c.t, c.r, c.b, true);
        const RECT all = Inked(bmp.get());
        EXPECT_EQ(all.left, text.left + std::min(c.dx, 0));
        EXPECT_EQ(all.right, text.right + std::max(c.dx, 0));
        EXPECT_EQ(all.top, text.top + std::min(c.dy, 0));
        EXPECT_EQ(all.bottom, text.bottom + std::max(c.dy, 0));
        // The contour shows in red where the text does not cover it.
        EXPECT_GT(RedPixels(bmp.get()), 0);
        // Without DrawContour only the text.
        auto off = draw(c.l, c.t, c.r, c.b, false);
        const RECT offInk = Inked(off.get());
        EXPECT_TRUE(EqualRect(&offInk, &text));
        EXPECT_EQ(RedPixels(off.get()), 0);
    }
}

// ------------------------------------------------------------------ fills

TEST(FillTest, FillRect32OneRowFillsOnlyTheColumns) {
    auto bmp = Filled(8, 1, kPrefill);
    FillRect32(bmp.get(), {2, 0, 5, 1}, RGB(1, 2, 3));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(bmp.get(), x, 0), x >= 2 && x < 5 ? 0xFF010203u : kPrefill) << x;
    bmp = Filled(8, 8, kPrefill);
    FillRect32(bmp.get(), {1, 2, 3, 4}, RGB(1, 2, 3));
    EXPECT_EQ(Px(bmp.get(), 1, 2), 0xFF010203u);
    EXPECT_EQ(Px(bmp.get(), 2, 3), 0xFF010203u);
    EXPECT_EQ(Px(bmp.get(), 3, 3), kPrefill);
    EXPECT_EQ(Px(bmp.get(), 1, 4), kPrefill);
}

TEST(FillTest, FillFrame32Bands) {
    auto bmp = Filled(10, 10, kPrefill);
    FillFrame32(bmp.get(), {0, 0, 10, 10}, 1, 2, 3, 4, RGB(9, 9, 9));
    int filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool band = x < 1 || y < 2 || x >= 7 || y >= 6;
            EXPECT_EQ(Px(bmp.get(), x, y), band ? 0xFF090909u : kPrefill) << x << "," << y;
            filled += band;
        }
    EXPECT_EQ(filled, 100 - 6 * 4);
}

TEST(FillTest, FillAlphaRectSkipsTransparent) {
    auto bmp = Filled(4, 4, 0x00112233u);
    Px(bmp.get(), 0, 0) = kKey;
    FillAlphaRect(bmp.get(), {0, 0, 2, 2}, 0x80, true);
    EXPECT_EQ(Px(bmp.get(), 0, 0), kKey);
    EXPECT_EQ(Px(bmp.get(), 1, 1), 0x80112233u);
    EXPECT_EQ(Px(bmp.get(), 2, 2), 0x00112233u);
    FillAlphaRect(bmp.get(), {0, 0, 1, 1}, 0x40, false);
    EXPECT_EQ(Px(bmp.get(), 0, 0), 0x40FF00FFu);
}

TEST(FillTest, BlendColorRectRoundsAndKeepsAlpha) {
    auto bmp = Filled(4, 4, 0x7F0A6400u);  // red 10, green 100, blue 0
    BlendColorRect(bmp.get(), {-2, -2, 2, 2}, 25, RGB(255, 0, 100));
    // red 0.25*10 + 0.75*255 = 193.75, green 25, blue 75
    EXPECT_EQ(Px(bmp.get(), 0, 0), 0x7FC2194Bu);
    EXPECT_EQ(Px(bmp.get(), 2, 2), 0x7F0A6400u);
}

TEST(FillTest, SwapsAndDWords) {
    EXPECT_EQ(SwapRedBlue(static_cast<TColor>(0x80112233)), static_cast<TColor>(0x80332211));
    EXPECT_EQ(SwapRedBlueChannels(static_cast<TColor>(0x00AABBCC)), static_cast<TColor>(0x00CCBBAA));
    uint32_t words[4] = {1, 2, 3, 4};
    EXPECT_EQ(FillDWords(words, 0, 9u), 9u);
    EXPECT_EQ(FillDWords(words, -3, 9u), 9u);
    EXPECT_EQ(words[0], 1u);
    FillDWords(words + 1, 2, 7u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(words[2], 7u);
    EXPECT_EQ(words[3], 4u);
}

TEST(FillTest, BlendToBackgroundFlags) {
    // Bit 2 greys.
    auto bmp = Filled(2, 2, 0xFF306090u);
    BlendToBackground(bmp.get(), 2, nullptr, EmptyCacheInfo, {0, 0});
    EXPECT_EQ(Px(bmp.get(), 0, 0), 0xFF606060u);
    // Bit 1 without a Ready background: half the fill colour.
    bmp = Filled(2, 2, 0xFF000000u);
    TCacheInfo ci;
    ci.FillColor = RGB(200, 100, 50);
    BlendToBackground(bmp.get(), 1, nullptr, ci, {0, 0});
    EXPECT_EQ(Px(bmp.get(), 1, 1), 0xFF643219u);
    // Bit 1 over a Ready background: blended with the background's area at
    // the offset, the bitmap weighing 0.4; key pixels of the background
    // left out.
    bmp = Filled(2, 2, 0xFF000000u);
    auto bg = Filled(8, 8, 0xFF0000FAu);
    Px(bg.get(), 3, 3) = kKey;
    Px(bg.get(), 4, 4) = 0xFF00FA00u;
    ci.Bmp = bg.get();
    ci.X = 1;
    ci.Y = 2;
    ci.Ready = true;
    BlendToBackground(bmp.get(), 1, nullptr, ci, {2, 1});
    EXPECT_EQ(Px(bmp.get(), 0, 0), 0xFF000000u);
    EXPECT_EQ(Px(bmp.get(), 1, 1) & 0xFFFFFF, 0x009600u);  // background (4, 4): green 250 * 0.6
    EXPECT_EQ(Px(bmp.get(), 1, 0) & 0xFFFFFF, 0x000096u);
    // Both bits: grey, then faded.
    bmp = Filled(2, 2, 0xFF306090u);
    ci.Ready = false;
    ci.FillColor = RGB(0, 0, 0);
    BlendToBackground(bmp.get(), 3, nullptr, ci, {0, 0});
    EXPECT_EQ(Px(bmp.get(), 0, 0), 0xFF303030u);
}

// ------------------------------------------- corners and the cache copies

// The border mask's key-coloured corner pixels take the parent's colour.
TEST_F(PaintingTest, PaintCornersFromTheParentColour) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetColor(RGB(1, 2, 3));
    auto* owner = new TCustomControl(form.get());
    owner->SetBounds(5, 5, 20, 20);
    owner->SetParent(form.get());
    const uint32_t fill = 0x00010203u;  // red and blue swapped, the top byte as alpha
    struct Case {
        const char* name;
        int maskType, imageCount;
    } cases[] = {{"plain", 0, 3}, {"with a mask half", 1, 3}, {"own bitmap without count", 1, 0}};
    for (const Case& c : cases) {
        // Three 10 x 10 states; state 1 has key pixels in its four corners.
        auto img = Filled(30, c.maskType ? 20 : 10, 0xFF404040u);
        for (POINT p : {POINT{10, 0}, POINT{19, 0}, POINT{10, 9}, POINT{19, 9}}) Px(img.get(), p.x, p.y) = kKey;
        manager_.ma.clear();
        manager_.ma.push_back(Mask(img.get(), c.imageCount, c.maskType, 3, 3, 3, 3));
        TsCommonData sd(owner, true);
        sd.BorderIndex = 0;
        sd.FCacheBmp = Filled(20, 20, kPrefill);
        sd.PaintCorners(0);  // state 0 has no key pixels
        EXPECT_EQ(Px(sd.FCacheBmp.get(), 0, 0), kPrefill) << c.name;
        sd.PaintCorners(1);
        for (POINT p : {POINT{0, 0}, POINT{19, 0}, POINT{0, 19}, POINT{19, 19}})
            EXPECT_EQ(Px(sd.FCacheBmp.get(), p.x, p.y), fill) << c.name << " " << p.x << "," << p.y;
        EXPECT_EQ(Px(sd.FCacheBmp.get(), 1, 1), kPrefill) << c.name;
        EXPECT_EQ(Px(sd.FCacheBmp.get(), 10, 10), kPrefill) << c.name;
        // Without a border mask nothing.
        sd.FCacheBmp = Filled(20, 20, kPrefill);
        sd.BorderIndex = -1;
        sd.PaintCorners(1);
        EXPECT_EQ(Px(sd.FCacheBmp.get(), 0, 0), kPrefill) << c.name;
    }
}

// Copies the cache into a DC over a bitmap of `under`, returning that bitmap.
struct DcTarget {
    std::unique_ptr<TBitmap> bmp;
    HDC dc() { return bmp->Canvas()->Handle(); }
};

// A group box keeps only its frame out of the copy; other children whole.
TEST_F(PaintingTest, GroupBoxCutOut) {
    TsMaskData frame;
    frame.ClassName = L"GROUPBOX";
    frame.PropertyName = L"BORDERSMASK";
    frame.ImageCount = 1;
    frame.WL = 3;
    frame.WR = 4;
    frame.WB = 5;
    frame.WT = 1;
    frame.Manager = &manager_;
    manager_.ma.push_back(frame);
    ASSERT_EQ(DefaultSkinManager, &manager_);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 50, 40, parent, nullptr,
                               nullptr, nullptr);
    HWND plain =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 70, 10, 20, 20, parent, nullptr, nullptr, nullptr);
    HWND hidden = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 70, 50, 20, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(AttachSubclass(box, L"VxTestCaption", nullptr, [](HWND wnd, TMessage& m) {
        if (m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmGetCaptionHeight)
            m.Result = 6;
        else
            CallPrevious(wnd, m);
    }));
    TsCommonData sd(nullptr, true);
    sd.FCacheBmp = Filled(100, 80, 0xFF0000FFu);
    DcTarget target{Filled(100, 80, kPrefill)};
    PaintCacheExceptWindows(parent, &sd, {0, 0, 100, 80}, {0, 0, 100, 80}, target.dc(), false);
    GdiFlush();
    TBitmap* out = target.bmp.get();
    struct Probe {
        POINT p;
        bool cache;
    } probes[] = {
        {{5, 5}, true},                        // outside every child
        {{30, 12}, false},                     // the box's caption band (6 high)
        {{30, 16}, true},                      // below it: the box's interior
        {{11, 30}, false},                     // left band (3)
        {{13, 30}, true},  {{57, 30}, false},  // right band (4)
        {{55, 30}, true},  {{30, 46}, false},  // bottom band (5)
        {{30, 44}, true},  {{80, 20}, false},  // another child: whole
        {{80, 60}, true},                      // a hidden child is not cut out
    };
    for (const Probe& pr : probes)
        EXPECT_EQ(Px(out, pr.p.x, pr.p.y) & 0xFFFFFF, pr.cache ? 0x0000FFu : kPrefill & 0xFFFFFF)
            << pr.p.x << "," << pr.p.y;
    DestroyWindow(hidden);
    DestroyWindow(plain);
    DestroyWindow(box);
    DestroyWindow(parent);
}

// Graphic and opaque children are left out of the copy; others are not.
TEST_F(PaintingTest, CacheExceptControls) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 100, 80);
    auto* graphic = new TGraphicControl(form.get());
    graphic->SetBounds(5, 5, 10, 10);
    graphic->SetParent(form.get());
    auto* opaque = new TCustomControl(form.get());
    opaque->SetBounds(30, 5, 10, 10);
    opaque->ControlStyle().Include(csOpaque);
    opaque->SetParent(form.get());
    auto* clear = new TCustomControl(form.get());
    clear->SetBounds(50, 5, 10, 10);
    clear->ControlStyle().Exclude(csOpaque);
    clear->SetParent(form.get());
    auto* invisible = new TGraphicControl(form.get());
    invisible->SetBounds(70, 5, 10, 10);
    invisible->SetVisible(false);
    invisible->SetParent(form.get());
    TsCommonData sd(nullptr, true);
    sd.FCacheBmp = Filled(100, 80, 0xFF0000FFu);
    DcTarget target{Filled(100, 80, kPrefill)};
    // Offsets move the children; the copy stays inside DstRect.
    PaintCacheExceptControls(form.get(), &sd, {0, 0, 90, 70}, {0, 0, 90, 70}, target.dc(), false, 2, 1);
    GdiFlush();
    TBitmap* out = target.bmp.get();
    EXPECT_EQ(Px(out, 8, 7) & 0xFFFFFF, kPrefill & 0xFFFFFF);    // graphic, moved by (2, 1)
    EXPECT_EQ(Px(out, 6, 5) & 0xFFFFFF, 0x0000FFu);              // where it was without the offset
    EXPECT_EQ(Px(out, 33, 7) & 0xFFFFFF, kPrefill & 0xFFFFFF);   // opaque
    EXPECT_EQ(Px(out, 53, 7) & 0xFFFFFF, 0x0000FFu);             // not opaque
    EXPECT_EQ(Px(out, 73, 7) & 0xFFFFFF, 0x0000FFu);             // not visible
    EXPECT_EQ(Px(out, 95, 75) & 0xFFFFFF, kPrefill & 0xFFFFFF);  // outside DstRect
}

}  // namespace
