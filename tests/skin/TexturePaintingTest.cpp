// The texture painters and the nine-part painter on 32-bit bitmaps: mask
// textures and a JPEG pattern of a generated skin tiled or stretched in each
// draw mode, a texture with a blending mask over a bitmap and a colour
// background, and bitmaps drawn by margins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/painting/TexturePainting.h"
#include "tests/skin/TextureTestSupport.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

using namespace texturetest;

constexpr int kTileW = 10, kTileH = 8;     // TILE: 10 x 6 of colour, 2 rows of another below
constexpr int kMaskedW = 8, kMaskedH = 6;  // MASKED: two states 8 x 6 over their mask row
constexpr int kPatternW = 1200, kPatternH = 750;

skingen::SkinGenerator TextureSkin() {
    skingen::SkinGenerator skin = SmallSkin();
    skingen::MaskRequest tile;
    tile.form = skingen::ImageForm::Tilde;
    tile.stateWidth = kTileW;
    tile.stateHeight = kTileH - 2;
    tile.extraRows = 2;
    tile.corner.size = 1;  // a key pixel in each corner marks where a tile lies
    tile.drawMode = 0;
    skin.AddImage("TEXTURES", "TILE", tile);

    skingen::MaskRequest masked;
    masked.form = skingen::ImageForm::Hash;
    masked.imageCount = 2;
    masked.maskType = 1;
    masked.stateWidth = kMaskedW;
    masked.stateHeight = kMaskedH;
    masked.corner.size = 2;
    masked.maskGreys = {0, 0};  // the image row painted as it is
    skin.AddImage("TEXTURES", "MASKED", masked);
    // The same in a picture file of its own (the entry's own bitmap).
    masked.form = skingen::ImageForm::Bang;
    skin.AddImage("TEXTURES", "OWNMASKED", masked);

    skingen::MaskRequest pattern;
    pattern.form = skingen::ImageForm::Jpeg;
    pattern.stateWidth = kPatternW;
    pattern.stateHeight = kPatternH - 10;
    pattern.extraRows = 10;  // a dark band shows where a copy ends
    pattern.extraColor = 0x202020;
    skin.AddImage("PATTERNS", "PATTERN", pattern);
    return skin;
}

class TexturePainting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loaded = std::make_unique<LoadedSkin>(TextureSkin()); }
    static void TearDownTestSuite() { loaded.reset(); }
    static const TsMaskData& Tile() { return loaded->Mask("TEXTURES", "TILE"); }
    static const TsMaskData& Masked() { return loaded->Mask("TEXTURES", "MASKED"); }
    static const skingen::MaskExpect& Expect(const char* section, const char* key) {
        return *loaded->skin.Mask(section, key);
    }
    // The TILE texture's pixel at (x, y) of the texture.
    static Argb TilePixel(int x, int y) { return Expect("TEXTURES", "TILE").PixelAt(x, y); }
    static std::unique_ptr<LoadedSkin> loaded;
};
std::unique_ptr<LoadedSkin> TexturePainting::loaded;

void ExpectRect(const RECT& got, const RECT& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

TEST_F(TexturePainting, SkinHasTheTextures) {
    ASSERT_EQ(Tile().R.right - Tile().R.left, kTileW);
    ASSERT_EQ(Tile().R.bottom - Tile().R.top, kTileH);
    ASSERT_EQ(Masked().ImageCount, 2);
    ASSERT_EQ(Masked().R.bottom - Masked().R.top, 2 * kMaskedH);
}

// How a mode lays the texture over the painted part of the area.
enum class Lay { Tiled, Stretched, StretchedAcross, StretchedDown };

struct ModeCase {
    const char* name;
    uint8_t mode;
    RECT r;
    RECT painted;  // the rest of the bitmap stays as it was
    POINT anchor;  // where the texture's top-left corner lies
    Lay lay;
    RECT remains;
};

TEST_F(TexturePainting, DrawTextureCoversWhatEachModeSaysAndReturnsTheRest) {
    const int w = kTileW, h = kTileH;
    const ModeCase cases[] = {
        // 2.5 x 1.5 textures: three columns, the last cut to half, two rows, the last cut.
        {"0 tile", 0, {3, 4, 28, 16}, {3, 4, 28, 16}, {3, 4}, Lay::Tiled, kNothingRemains},
        {"1 stretch",
         1,
         {3, 4, 3 + 2 * w, 4 + 2 * h},
         {3, 4, 3 + 2 * w, 4 + 2 * h},
         {3, 4},
         Lay::Stretched,
         kNothingRemains},
        // Three textures high: the top band, the lower two thirds returned.
        {"2 top band", 2, {3, 4, 28, 4 + 3 * h}, {3, 4, 28, 4 + h}, {3, 4}, Lay::Tiled, {3, 4 + h, 28, 4 + 3 * h}},
        {"3 left band", 3, {3, 4, 3 + 3 * w, 20}, {3, 4, 3 + w, 20}, {3, 4}, Lay::Tiled, {3 + w, 4, 3 + 3 * w, 20}},
        {"4 stretched top band",
         4,
         {3, 4, 3 + 2 * w, 20},
         {3, 4, 3 + 2 * w, 4 + h},
         {3, 4},
         Lay::StretchedAcross,
         {3, 4 + h, 3 + 2 * w, 20}},
        {"5 stretched left band",
         5,
         {3, 4, 33, 4 + 2 * h},
         {3, 4, 3 + w, 4 + 2 * h},
         {3, 4},
         Lay::StretchedDown,
         {3 + w, 4, 33, 4 + 2 * h}},
        {"6 bottom band", 6, {3, 4, 28, 30}, {3, 30 - h, 28, 30}, {3, 30 - h}, Lay::Tiled, {3, 4, 28, 30 - h}},
        // The whole area is tiled; the caller's fill of what remains leaves the right band.
        {"7 right band", 7, {3, 4, 28, 30}, {3, 4, 28, 30}, {3, 4}, Lay::Tiled, {3, 4, 28 - w, 30}},
        // 2.5 textures high: the two rows that start above R.Bottom - h, no cut row.
        {"10 whole rows", 10, {3, 4, 28, 24}, {3, 4, 28, 4 + 2 * h}, {3, 4}, Lay::Tiled, kNothingRemains},
        {"other modes", 8, {3, 4, 28, 30}, {3, 4, 28, 30}, {3, 4}, Lay::Tiled, {28 - w, 4, 28, 30}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = Bitmap32(48, 48);
        RECT r = c.r;
        DrawTexture(bmp->Canvas(), r, nullptr, Tile(), c.mode);
        ExpectRect(r, c.remains);
        EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
            if (!Inside(c.painted, x, y)) return kUntouched;
            const int dx = x - c.anchor.x, dy = y - c.anchor.y;
            switch (c.lay) {
                case Lay::Tiled: return TilePixel(dx % w, dy % h);
                case Lay::Stretched: return TilePixel(dx / 2, dy / 2);
                case Lay::StretchedAcross: return TilePixel(dx / 2, dy);
                case Lay::StretchedDown: return TilePixel(dx, dy / 2);
            }
            return kUntouched;
        }));
    }
}

TEST_F(TexturePainting, DrawTextureWithoutManagerOrPixelsLeavesAll) {
    TsMaskData noManager = Tile();
    noManager.Manager = nullptr;
    TsMaskData noWidth = Tile();
    noWidth.R.right = noWidth.R.left;  // would tile for ever
    TsMaskData noHeight = Tile();
    noHeight.R.bottom = noHeight.R.top;
    const struct {
        const char* name;
        const TsMaskData* mask;
    } cases[] = {{"no manager", &noManager}, {"no width", &noWidth}, {"no height", &noHeight}};
    for (const auto& c : cases)
        for (uint8_t mode : {0, 1, 2, 3, 6, 7, 10, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            auto bmp = Bitmap32(32, 32);
            RECT r{2, 2, 30, 30};
            DrawTexture(bmp->Canvas(), r, nullptr, *c.mask, mode);
            ExpectRect(r, {2, 2, 30, 30});
            EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
        }
}

TEST_F(TexturePainting, JpegPatternIsTiledInEveryMode) {
    if (loaded->skin.JpegsDropped()) GTEST_SKIP() << "this system cannot write JPEG files";
    const int index = loaded->manager.GetPatternIndex(loaded->Section("PATTERNS"), L"PATTERNS", L"PATTERN");
    ASSERT_GE(index, 0);
    TJPEGImage* jpeg = loaded->manager.pa[static_cast<size_t>(index)].Img;
    ASSERT_TRUE(jpeg && !jpeg->Empty());
    TBitmap decoded;
    decoded.Assign(jpeg);
    const Image picture = Pixels(decoded);
    ASSERT_EQ(picture.width, kPatternW);
    ASSERT_EQ(picture.height, kPatternH);
    for (uint8_t mode : {0, 1, 2, 7}) {
        SCOPED_TRACE(mode);
        auto bmp = Bitmap32(kPatternW + 60, kPatternH + 40);
        RECT r{5, 7, kPatternW + 60, kPatternH + 40};
        const RECT area = r;
        DrawTexture(bmp->Canvas(), r, jpeg, Tile(), mode);
        ExpectRect(r, kNothingRemains);
        EXPECT_TRUE(PixelsAre(
            *bmp,
            [&](int x, int y) {
                if (!Inside(area, x, y)) return kUntouched;
                return picture.At((x - area.left) % kPatternW, (y - area.top) % kPatternH);
            },
            0));
    }
}

TEST_F(TexturePainting, TileImageCopiesABitmapFromTheAreaCorner) {
    auto coded = Bitmap32(7, 5, [](int x, int y) { return Rgb(30 * x, 40 * y, 9); });
    auto bmp = Bitmap32(24, 16);
    const RECT r{2, 3, 20, 14};
    TileImage(bmp->Canvas(), r, coded.get());
    EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
        return Inside(r, x, y) ? Rgb(30 * ((x - 2) % 7), 40 * ((y - 3) % 5), 9) : kUntouched;
    }));
}

TEST_F(TexturePainting, TileImageOfNothingDrawsNothing) {
    TBitmap empty;
    TJPEGImage emptyJpeg;
    auto bmp = Bitmap32(16, 16);
    TileImage(bmp->Canvas(), {0, 0, 16, 16}, &empty);
    TileImage(bmp->Canvas(), {0, 0, 16, 16}, &emptyJpeg);
    TileImage(bmp->Canvas(), {0, 0, 16, 16}, nullptr);
    EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
}

// The MASKED texture over a background: mask grey 0 paints the first
// state's pixels as they are (the bitmap's alpha kept), its keyed corners
// take the background.
Argb MaskedTiled(const skingen::MaskExpect& e, int x, int y, const POINT& anchor,
                 const std::function<Argb(int, int)>& background) {
    const Argb p = e.PixelAt((x - anchor.x) % kMaskedW, (y - anchor.y) % kMaskedH);
    return p == skingen::kKeyPixel ? background(x, y) : p;
}
Argb CachePixel(int x, int y) { return Rgb(3 * x, 3 * y, 7); }

TEST_F(TexturePainting, MaskedTextureTilesWholeRowsThenTheBackgroundOrColour) {
    auto cache = Bitmap32(40, 40, CachePixel);
    TCacheInfo ready;
    ready.Bmp = cache.get();
    ready.X = 1;
    ready.Y = 2;
    ready.Ready = true;
    TCacheInfo colour;
    colour.FillColor = 0x336699;
    const auto fromCache = [](int x, int y) { return CachePixel(x + 1, y + 2); };
    const auto fromColour = [](int, int) { return Rgb(0x99, 0x66, 0x33); };
    const auto untouched = [](int, int) { return kUntouched; };
    // R is 2.5 tiles wide and high: whole tiles at rows 3 and 9 (below
    // R.Bottom - h), columns 2 and 10, then (mode 0) a half column at 18.
    const RECT r{2, 3, 2 + 20, 3 + 15};
    const struct {
        const char* name;
        uint8_t mode;
        const TCacheInfo* info;
        RECT tiles;
        std::function<Argb(int, int)> background, rest;  // under keyed pixels; in R outside the tiles
    } cases[] = {
        {"mode 0 over a bitmap", 0, &ready, {2, 3, 22, 15}, fromCache, untouched},
        {"mode 0 over a colour", 0, &colour, {2, 3, 22, 15}, fromColour, untouched},
        {"mode 10 over a bitmap", 10, &ready, {2, 3, 18, 15}, fromCache, fromCache},
        {"mode 10 over a colour", 10, &colour, {2, 3, 18, 15}, fromColour, fromColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = Bitmap32(40, 40);
        RECT area = r;
        DrawMaskedTexture(bmp.get(), area, *c.info, Masked(), c.mode);
        ExpectRect(area, kNothingRemains);
        EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
            if (Inside(c.tiles, x, y))
                return MaskedTiled(Expect("TEXTURES", "MASKED"), x, y, {r.left, r.top}, c.background);
            return Inside(r, x, y) ? c.rest(x, y) : kUntouched;
        }));
    }
}

TEST_F(TexturePainting, MaskedTextureTilesComeFromTheEntrysOwnBitmap) {
    const TsMaskData& own = loaded->Mask("TEXTURES", "OWNMASKED");
    ASSERT_NE(own.Bmp, nullptr);
    const skingen::MaskExpect& e = Expect("TEXTURES", "OWNMASKED");
    TCacheInfo colour;
    colour.FillColor = 0x336699;
    auto bmp = Bitmap32(40, 40);
    const RECT r{2, 3, 2 + 3 * kMaskedW, 3 + 3 * kMaskedH};
    RECT area = r;
    DrawMaskedTexture(bmp.get(), area, colour, own, 10);
    const RECT tiles{r.left, r.top, r.left + 2 * kMaskedW, r.top + 2 * kMaskedH};
    EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) {
        if (!Inside(r, x, y)) return kUntouched;
        if (!Inside(tiles, x, y)) return Rgb(0x99, 0x66, 0x33);
        return MaskedTiled(e, x, y, {r.left, r.top}, [](int, int) { return Rgb(0x99, 0x66, 0x33); });
    }));
}

TEST_F(TexturePainting, MaskedTextureInOtherModesDrawsNothing) {
    for (uint8_t mode : {1, 2, 7, 8}) {
        SCOPED_TRACE(mode);
        auto bmp = Bitmap32(32, 32);
        RECT r{2, 2, 30, 30};
        DrawMaskedTexture(bmp.get(), r, TCacheInfo{}, Masked(), mode);
        ExpectRect(r, kNothingRemains);
        EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
    }
}

TEST_F(TexturePainting, MaskedTextureInMode10WithoutAWholeTileFillsOnlyR) {
    TCacheInfo colour;
    colour.FillColor = 0x336699;
    auto bmp = Bitmap32(40, 40);
    const RECT r{5, 10, 5 + kMaskedW - 1, 30};
    RECT area = r;
    DrawMaskedTexture(bmp.get(), area, colour, Masked(), 10);
    ExpectRect(area, kNothingRemains);
    EXPECT_TRUE(PixelsAre(*bmp, [&](int x, int y) { return Inside(r, x, y) ? Rgb(0x99, 0x66, 0x33) : kUntouched; }));
}

TEST_F(TexturePainting, MaskedTextureWithoutManagerStatesOrPixelsDrawsNothing) {
    TsMaskData noManager = Masked();
    noManager.Manager = nullptr;
    TsMaskData noStates = Masked();
    noStates.ImageCount = 0;  // would divide by zero
    TsMaskData noHeight = Masked();
    noHeight.R.bottom = noHeight.R.top + 1;  // half of it is nothing: would tile for ever
    TsMaskData noWidth = Masked();
    noWidth.R.right = noWidth.R.left + 1;  // a half pixel per state
    TCacheInfo colour;
    colour.FillColor = 0x336699;
    for (const TsMaskData* mask : {&noManager, &noStates, &noHeight, &noWidth})
        for (uint8_t mode : {0, 10}) {
            SCOPED_TRACE(mode);
            auto bmp = Bitmap32(32, 32);
            RECT r{2, 2, 30, 30};
            DrawMaskedTexture(bmp.get(), r, colour, *mask, mode);
            ExpectRect(r, {2, 2, 30, 30});
            EXPECT_TRUE(PixelsAre(*bmp, [](int, int) { return kUntouched; }));
        }
}

// A source whose every pixel names its place: red 10x, green 10y.
constexpr int kSrcW = 24, kSrcH = 20;
Argb SourcePixel(int x, int y) { return Rgb(10 * x, 10 * y, 77); }

// Where a nine-part painter reads destination offset d (0 ... size - 1)
// along one axis: the near margin as it is, the far margin from the
// source's far end, the middle tiled (0) or stretched (1) from m1 on.
int SourceOffset(int d, int size, int m1, int m2, int srcSize, int mode) {
    if (d >= size - m2) return srcSize - (size - d);
    if (d < m1) return d;
    const int middle = srcSize - m1 - m2;
    return mode == 0 ? m1 + (d - m1) % middle : m1 + (d - m1) * middle / (size - m1 - m2);
}

struct MarginCase {
    const char* name;
    RECT dst;
    RECT margins;
    RECT limits;
    int mode;  // every side and the centre
    bool drawCenter;
};

TEST_F(TexturePainting, DrawImageByMarginsKeepsCornersAndTilesOrStretchesTheRest) {
    auto src = Bitmap32(kSrcW + 3, kSrcH + 2, [](int x, int y) { return SourcePixel(x, y); });
    const RECT srcRect{2, 1, 2 + kSrcW, 1 + kSrcH};
    const RECT wide{100, 100, 100, 100};
    const MarginCase cases[] = {
        {"no margins, centre tiled", {5, 4, 5 + 45, 4 + 35}, {0, 0, 0, 0}, wide, 0, true},
        {"no margins, centre stretched twice", {5, 4, 5 + 2 * kSrcW, 4 + 2 * kSrcH}, {0, 0, 0, 0}, wide, 1, true},
        {"margins, tiled", {5, 4, 55, 44}, {3, 2, 4, 3}, wide, 0, true},
        {"margins, stretched twice",
         {5, 4, 5 + 7 + 2 * (kSrcW - 7), 4 + 5 + 2 * (kSrcH - 5)},
         {3, 2, 4, 3},
         wide,
         1,
         true},
        {"margins, no centre", {5, 4, 55, 44}, {3, 2, 4, 3}, wide, 0, false},
        // Corners as L shapes one pixel thick, and edges as thick as the limits.
        {"limits", {5, 4, 45, 44}, {4, 4, 5, 3}, {1, 2, 1, 1}, 0, true},
    };
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto dst = Bitmap32(60, 60);
        DrawImageByMargins(dst.get(), src.get(), c.dst, srcRect, c.margins, c.limits, {c.mode, c.mode, c.mode, c.mode},
                           static_cast<uint8_t>(c.mode), c.drawCenter);
        const int dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        const RECT& m = c.margins;
        const RECT limited{std::min(m.left, c.limits.left), std::min(m.top, c.limits.top),
                           std::min(m.right, c.limits.right), std::min(m.bottom, c.limits.bottom)};
        EXPECT_TRUE(PixelsAre(*dst, [&](int x, int y) {
            if (!Inside(c.dst, x, y)) return kUntouched;
            const int dx = x - c.dst.left, dy = y - c.dst.top;
            const bool centre = dx >= m.left && dx < dw - m.right && dy >= m.top && dy < dh - m.bottom;
            const bool border =
                dx < limited.left || dx >= dw - limited.right || dy < limited.top || dy >= dh - limited.bottom;
            if (centre ? !c.drawCenter : !border) return kUntouched;
            return SourcePixel(srcRect.left + SourceOffset(dx, dw, m.left, m.right, kSrcW, c.mode),
                               srcRect.top + SourceOffset(dy, dh, m.top, m.bottom, kSrcH, c.mode));
        }));
    }
}

// Narrower than both side margins: the corners overlap (the right one drawn
// last), the top and bottom edges and the centre have no width and are left
// out instead of mirrored.
TEST_F(TexturePainting, DrawImageByMarginsSkipsPartsWithoutSize) {
    auto src = Bitmap32(kSrcW, kSrcH, [](int x, int y) { return SourcePixel(x, y); });
    const RECT srcRect{0, 0, kSrcW, kSrcH};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto dst = Bitmap32(30, 50);
        const RECT d{10, 5, 18, 5 + 2 + 2 * (kSrcH - 4) + 2};  // 8 wide; margins 6 + 6
        DrawImageByMargins(dst.get(), src.get(), d, srcRect, {6, 2, 6, 2}, {6, 2, 6, 2}, {mode, mode, mode, mode},
                           static_cast<uint8_t>(mode), true);
        const int dw = d.right - d.left, dh = d.bottom - d.top;
        EXPECT_TRUE(PixelsAre(*dst, [&](int x, int y) {
            if (!Inside(d, x, y)) return kUntouched;
            const int dx = x - d.left, dy = y - d.top;
            const int sx = dx >= dw - 6 ? kSrcW - (dw - dx) : dx;
            return SourcePixel(sx, SourceOffset(dy, dh, 2, 2, kSrcH, mode));
        }));
    }
}

}  // namespace
