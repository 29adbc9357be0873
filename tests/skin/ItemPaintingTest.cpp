// Skin item painting on 32-bit DIB sections, from the real manager with a
// generated skin loaded once: every texture, corner image and border state
// is a solid colour the generator chose, so each expected pixel follows
// from the section's values and the blend arithmetic.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/acntUtils.h"
#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Label.h"

namespace {

using skingen::ImageForm;
using skingen::MaskExpect;
using skingen::MaskRequest;

constexpr uint32_t kPrefill = 0xFF102030u;

uint32_t& Px(TBitmap* bmp, int x, int y) { return static_cast<uint32_t*>(bmp->ScanLine(y))[x]; }
uint32_t Rgb(uint32_t p) { return p & 0x00FFFFFFu; }
// A colour (red lowest) as the pixel's colour bytes (blue lowest).
uint32_t RgbOf(TColor c) { return Rgb(skingen::ArgbOfColor(c)); }
int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Each colour channel of the pixels a and b through f.
uint32_t PerChannel(uint32_t a, uint32_t b, const std::function<int(int, int)>& f) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= static_cast<uint32_t>(f(Ch(a, shift), Ch(b, shift)) & 0xFF) << shift;
    return out;
}

std::unique_ptr<TBitmap> Filled(int w, int h, uint32_t value = kPrefill) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px(bmp.get(), x, y) = value;
    return bmp;
}

// A background whose every pixel differs: red 3x, green 3y, blue 0x40.
uint32_t BgPixel(int x, int y) {
    return 0xFF000040u | static_cast<uint32_t>(x * 3) << 16 | static_cast<uint32_t>(y * 3) << 8;
}
std::unique_ptr<TBitmap> Background(int w = 64, int h = 64) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px(bmp.get(), x, y) = BgPixel(x, y);
    return bmp;
}

std::vector<uint32_t> Pixels(TBitmap* bmp) {
    std::vector<uint32_t> all;
    for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x) all.push_back(Px(bmp, x, y));
    return all;
}

MaskRequest Texture(int maskType) {
    MaskRequest r;
    r.form = ImageForm::Tilde;
    r.maskType = maskType;
    r.stateWidth = 8;
    r.stateHeight = 8;
    r.drawMode = 0;
    if (maskType > 0) r.maskGreys = {0x60};
    return r;
}

// The skin: one section per concern.
skingen::SkinGenerator MakeSkin() {
    auto skin = skingen::SkinGenerator::Empty();
    skin.Set("GLOBALINFO", "MASTERBITMAP", skin.MasterFileName());
    auto colour = [&](const std::string& section, const std::string& key) {
        skin.Set(section, key, static_cast<long long>(skin.NextColor()));
    };
    // Backgrounds: two states, plain textures per state, a masked texture.
    skin.Set("ITEM", "STATES", 2);
    colour("ITEM", "COLOR");
    colour("ITEM", "HOTCOLOR");
    skin.AddImage("ITEM", "PATTERN", Texture(0));
    skin.AddImage("ITEM", "HOTPATTERN", Texture(0));
    skin.AddImage("ITEM", "MTEX", Texture(1));
    MaskRequest wholeTiles = Texture(1);
    wholeTiles.drawMode = 10;
    skin.AddImage("ITEM", "MTEX10", wholeTiles);
    // A section whose own texture has a blending mask.
    colour("MASKED", "COLOR");
    skin.AddImage("MASKED", "PATTERN", Texture(1));
    // A pattern picture (a JPEG of 900000 pixels) and a masked texture.
    colour("PICTURED", "COLOR");
    MaskRequest jpeg;
    jpeg.form = ImageForm::Jpeg;
    jpeg.file = skingen::FileKind::Jpeg;
    jpeg.stateWidth = 1000;
    jpeg.stateHeight = 900;
    skin.AddImage("PICTURED", "PATTERN", jpeg);
    skin.AddImage("PICTURED", "MTEX", Texture(1));
    // Corner images of 3 x 2 pixels.
    skin.Set("CORNERS", "STATES", 1);
    colour("CORNERS", "COLOR");
    MaskRequest corner;
    corner.form = ImageForm::At;
    corner.stateWidth = 3;
    corner.stateHeight = 2;
    for (const char* key : {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"})
        skin.AddImage("CORNERS", key, corner);
    // Two states over a border of three, with keyed corners.
    skin.Set("BORDER", "STATES", 2);
    colour("BORDER", "COLOR");
    colour("BORDER", "HOTCOLOR");
    MaskRequest border;
    border.form = ImageForm::Bang;
    border.file = skingen::FileKind::Bmp32;
    border.imageCount = 3;
    border.stateWidth = 12;
    border.stateHeight = 12;
    border.giveWidths = true;
    border.wl = border.wt = border.wr = border.wb = 4;
    border.corner = skingen::CornerShape{3};
    skin.AddImage("BORDER", "BORDERSMASK", border);
    colour("NAMED", "COLOR");
    return skin;
}

class ItemPainting : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>(L"itemskins");
        boxes_ = std::make_unique<mgrtest::CaughtBoxes>();
        skin_ = std::make_unique<skingen::SkinGenerator>(MakeSkin());
        ASSERT_TRUE(skin_->WriteFolder(*dir_ / L"Items"));
        manager_ = std::make_unique<TsSkinManager>();
        manager_->SetSkinDirectory(dir_->path());
        manager_->SetSkinName(L"Items");
        manager_->SetIsDefault(true);
    }
    static void TearDownTestSuite() {
        manager_.reset();
        skin_.reset();
        boxes_.reset();
        dir_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(manager_->IsValidSkinIndex(Index("ITEM"))) << "the skin did not load";
        ASSERT_TRUE(boxes_->Texts().empty());
    }
    // Sections changed by a test get their loaded values back.
    void TearDown() override {
        for (auto& [index, data] : saved_) manager_->gd[static_cast<size_t>(index)] = data;
    }

    static int Index(const std::string& section) { return manager_->GetSkinIndex(mgrtest::Wide(section)); }
    static int MaskIndex(const std::string& section, const std::string& key) {
        return manager_->GetMaskIndex(Index(section), mgrtest::Wide(section), mgrtest::Wide(key));
    }
    static TColor Color(const std::string& section, const std::string& key) { return skin_->Color(section, key); }
    static const MaskExpect& Image(const std::string& section, const std::string& key) {
        return *skin_->Mask(section, key);
    }
    static uint32_t ImageColor(const std::string& section, const std::string& key, int state = 0) {
        return RgbOf(Image(section, key).StateColor(state));
    }
    // The section's record, to be changed for one test.
    TsGeneralData& Change(const std::string& section) {
        const int i = Index(section);
        saved_.emplace_back(i, manager_->gd[static_cast<size_t>(i)]);
        return manager_->gd[static_cast<size_t>(i)];
    }

    static inline std::unique_ptr<ScratchDir> dir_;
    static inline std::unique_ptr<mgrtest::CaughtBoxes> boxes_;
    static inline std::unique_ptr<skingen::SkinGenerator> skin_;
    static inline std::unique_ptr<TsSkinManager> manager_;
    std::vector<std::pair<int, TsGeneralData>> saved_;
};

// ------------------------------------------------------ transparency

enum class Bg { None, Colour, Bitmap };
constexpr TColor kBgColour = 0x00306090;

TCacheInfo CacheOf(Bg kind, TBitmap* bmp) {
    if (kind == Bg::Bitmap) return MakeCacheInfo(bmp, 4, 5);
    TCacheInfo ci = EmptyCacheInfo;
    if (kind == Bg::Colour) ci.FillColor = kBgColour;
    return ci;
}

struct TransparencyCase {
    const char* name;
    int transparency;
    Bg bg;
    bool byIndexes;
    // The expected pixel from the section colour c and the background pixel b.
    uint32_t (*expect)(uint32_t c, uint32_t b);
};
void PrintTo(const TransparencyCase& c, std::ostream* os) { *os << c.name; }

uint32_t SectionColour(uint32_t c, uint32_t) { return c; }
uint32_t BackgroundOnly(uint32_t, uint32_t b) { return b; }
// MixColors(F, C, 0.4): 0.4 F + 0.6 C, rounded.
uint32_t ColourMix40(uint32_t c, uint32_t b) {
    return PerChannel(c, b, [](int cc, int bb) { return static_cast<int>(std::lround(0.4 * bb + 0.6 * cc)); });
}
// The background kept at weight 40 * 255 div 100 = 102 of 255, dividing by 256.
uint32_t Blend40(uint32_t c, uint32_t b) {
    return PerChannel(c, b, [](int cc, int bb) { return (bb * 102 + cc * 153 + 127) >> 8; });
}

class Transparency : public ItemPainting, public testing::WithParamInterface<TransparencyCase> {};

// A colour-only section over each kind of background, in R of a bigger
// bitmap with an offset: the background is read where R lies.
TEST_P(Transparency, ColourOnlySectionOverItsBackground) {
    const TransparencyCase c = GetParam();
    Change("ITEM").Transparency = c.transparency;
    auto bg = Background();
    const TCacheInfo ci = CacheOf(c.bg, bg.get());
    auto bmp = Filled(12, 10);
    const RECT r{1, 2, 9, 8};
    const POINT offset{2, 3};
    if (c.byIndexes)
        PaintItemBackgroundByIndexes(Index("ITEM"), -1, -1, ci, 0, r, offset, bmp.get());
    else
        PaintItemBackground(Index("ITEM"), L"ITEM", ci, 0, r, offset, bmp.get());
    const uint32_t colour = RgbOf(Color("ITEM", "COLOR"));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t got = Px(bmp.get(), x, y);
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                ASSERT_EQ(kPrefill, got) << x << "," << y;
                continue;
            }
            const uint32_t b = c.bg == Bg::Bitmap ? Rgb(BgPixel(4 + offset.x + x, 5 + offset.y + y)) : RgbOf(kBgColour);
            ASSERT_EQ(c.expect(colour, b), Rgb(got)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Transparency,
    testing::Values(TransparencyCase{"Full_OverBitmap_IsTheBackground", 100, Bg::Bitmap, false, BackgroundOnly},
                    TransparencyCase{"Full_OverColour_IsTheColour", 100, Bg::Colour, false, BackgroundOnly},
                    TransparencyCase{"Forty_OverColour_MixesTheColours", 40, Bg::Colour, false, ColourMix40},
                    TransparencyCase{"Forty_OverBitmap_Blends", 40, Bg::Bitmap, false, Blend40},
                    // No background known: no mix with the "no background" marker.
                    TransparencyCase{"Forty_WithoutBackground_IsTheSectionColour", 40, Bg::None, false, SectionColour},
                    TransparencyCase{"None_OverBitmap_IsTheSectionColour", 0, Bg::Bitmap, false, SectionColour},
                    TransparencyCase{"ByIndexes_Full_OverBitmap", 100, Bg::Bitmap, true, BackgroundOnly},
                    TransparencyCase{"ByIndexes_Full_OverColour", 100, Bg::Colour, true, BackgroundOnly},
                    TransparencyCase{"ByIndexes_Forty_OverColour_IsTheSectionColour", 40, Bg::Colour, true,
                                     SectionColour},
                    TransparencyCase{"ByIndexes_Forty_OverBitmap_Blends", 40, Bg::Bitmap, true, Blend40}),
    [](const testing::TestParamInfo<TransparencyCase>& info) { return std::string(info.param.name); });

// A background bitmap that is the target itself is left as it is.
TEST_F(ItemPainting, FullTransparencyOverItselfLeavesTheBitmap) {
    Change("ITEM").Transparency = 100;
    auto bmp = Background(12, 10);
    const auto before = Pixels(bmp.get());
    PaintItemBackground(Index("ITEM"), L"ITEM", MakeCacheInfo(bmp.get()), 0, {1, 1, 9, 9}, {0, 0}, bmp.get());
    EXPECT_EQ(before, Pixels(bmp.get()));
}

// PaintItemBackgroundByIndexes paints only while a default manager exists.
TEST_F(ItemPainting, ByIndexesNeedsADefaultManager) {
    auto bmp = Filled(6, 6);
    TsSkinManager* saved = DefaultSkinManager;
    DefaultSkinManager = nullptr;
    PaintItemBackgroundByIndexes(Index("ITEM"), -1, -1, EmptyCacheInfo, 0, {0, 0, 6, 6}, {0, 0}, bmp.get(),
                                 manager_.get());
    DefaultSkinManager = saved;
    EXPECT_EQ(kPrefill, Px(bmp.get(), 3, 3));
    PaintItemBackgroundByIndexes(Index("ITEM"), -1, -1, EmptyCacheInfo, 0, {0, 0, 6, 6}, {0, 0}, bmp.get(),
                                 manager_.get());
    EXPECT_EQ(RgbOf(Color("ITEM", "COLOR")), Rgb(Px(bmp.get(), 3, 3)));
}

// ------------------------------------------------------ texture and gradient

// Round(p / 100 * pixel + (1 - p / 100) * colour) per channel.
uint32_t ColourShare(uint32_t pixel, uint32_t colour, int percent) {
    return PerChannel(pixel, colour, [percent](int pp, int cc) {
        return static_cast<int>(std::nearbyint(percent / 100.0 * pp + (1 - percent / 100.0) * cc));
    });
}

// Image 30 %: the state's texture ("PATTERN", "HOTPATTERN") with the
// state's colour mixed over it, keeping 30 % of each pixel.
TEST_F(ItemPainting, ImageShareKeepsThatMuchOfTheTexture) {
    TsGeneralData& gd = Change("ITEM");
    gd.ImagePercent = gd.HotImagePercent = 30;
    struct {
        int state;
        const char* texture;
        const char* colour;
    } const states[] = {{0, "PATTERN", "COLOR"}, {1, "HOTPATTERN", "HOTCOLOR"}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        auto bmp = Filled(20, 12);
        PaintItemBackground(Index("ITEM"), L"ITEM", EmptyCacheInfo, s.state, {0, 0, 20, 12}, {0, 0}, bmp.get());
        const uint32_t want = ColourShare(ImageColor("ITEM", s.texture), RgbOf(Color("ITEM", s.colour)), 30);
        for (POINT p : {POINT{0, 0}, POINT{9, 5}, POINT{19, 11}}) EXPECT_EQ(want, Rgb(Px(bmp.get(), p.x, p.y)));
    }
}

struct ShareCase {
    const char* name;
    const char* section;
    int image, gradient;
    // The pixel from the texture t, its mask grey m, the gradient colour g
    // and the section colour c; below the first 8 rows with strip set.
    uint32_t (*expect)(uint32_t t, int m, uint32_t g, uint32_t c, bool strip);
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

// The texture mixed straight into the gradient: (g * 256 + (t - g) * F) shr 8
// with F = I * 255 div 100.
uint32_t GradientOnTexture60(uint32_t t, int, uint32_t g, uint32_t, bool) {
    return PerChannel(t, g, [](int tt, int gg) { return (gg * 256 + (tt - gg) * 153) >> 8; });
}
// The gradient blended over the drawn texture, which keeps weight 153.
uint32_t GradientOverTexture(uint32_t t, uint32_t g) {
    return PerChannel(t, g, [](int tt, int gg) { return (tt * 153 + gg * 102 + 127) >> 8; });
}
// Image 60 % and gradient 30 %: the gradient over the texture, then the
// colour mixed in keeping 90 %.
uint32_t Shares60And30(uint32_t t, int, uint32_t g, uint32_t c, bool) {
    return ColourShare(GradientOverTexture(t, g), c, 90);
}
// A texture with a blending mask over the colour, then the gradient. Its
// whole tiles (8 high) cover the first 8 rows; the colour stays below.
uint32_t MaskedThenGradient(uint32_t t, int m, uint32_t g, uint32_t c, bool strip) {
    if (strip) return GradientOverTexture(c, g);
    const uint32_t masked = PerChannel(t, c, [m](int tt, int cc) { return (tt * 256 + (cc - tt) * m) >> 8; });
    return GradientOverTexture(masked, g);
}

class Shares : public ItemPainting, public testing::WithParamInterface<ShareCase> {};

TEST_P(Shares, TextureAndGradient) {
    const ShareCase c = GetParam();
    constexpr TColor kGradient = 0x00A06020;
    TsGeneralData& gd = Change(c.section);
    gd.ImagePercent = c.image;
    gd.GradientPercent = c.gradient;
    gd.GradientArray = std::make_shared<TsGradArray>(TsGradArray{TsGradPie{kGradient, kGradient, 100, 0, 0}});
    auto bmp = Filled(20, 12);
    PaintItemBackground(Index(c.section), mgrtest::Wide(c.section), EmptyCacheInfo, 0, {0, 0, 20, 12}, {0, 0},
                        bmp.get());
    const MaskExpect& texture = Image(c.section, "PATTERN");
    for (POINT p : {POINT{1, 1}, POINT{10, 6}, POINT{15, 2}, POINT{3, 9}, POINT{12, 11}}) {
        const uint32_t want = c.expect(RgbOf(texture.StateColor(0)), texture.maskType > 0 ? texture.MaskGrey(0) : 0,
                                       RgbOf(kGradient), RgbOf(Color(c.section, "COLOR")), p.y >= 8);
        EXPECT_EQ(want, Rgb(Px(bmp.get(), p.x, p.y))) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shares,
    testing::Values(ShareCase{"HundredTogether_PlainTexture_MixesTheGradientIn", "ITEM", 60, 40, GradientOnTexture60},
                    ShareCase{"Ninety_GradientOverTextureThenColour", "ITEM", 60, 30, Shares60And30},
                    // The shortcut takes plain entries only.
                    ShareCase{"HundredTogether_MaskedTexture_IsDrawnThenBlended", "MASKED", 60, 40,
                              MaskedThenGradient}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

struct TextureChoice {
    const char* name;
    const char* section;
    const char* given;  // the key whose index the caller gives; null: -1
    const char* shows;  // "PATTERN" of the section, or "COLOR"
};
void PrintTo(const TextureChoice& c, std::ostream* os) { *os << c.name; }

class CallerTexture : public ItemPainting, public testing::WithParamInterface<TextureChoice> {};

// A caller's index is taken when it names a plain entry; one naming a
// blending-mask entry counts as invalid and the section's pattern picture
// is looked up (none: the colour).
TEST_P(CallerTexture, WhichTextureIsDrawn) {
    const TextureChoice c = GetParam();
    const MaskExpect* pattern = skin_->Mask(c.section, "PATTERN");
    if (!pattern || (pattern->isPattern && skin_->JpegsDropped())) GTEST_SKIP() << "no JPEG encoder on this system";
    Change(c.section).ImagePercent = 100;
    auto bmp = Filled(20, 12);
    const int given = c.given ? MaskIndex(c.section, c.given) : -1;
    if (c.given) {
        ASSERT_GE(given, 0);
    }
    PaintItemBackground(Index(c.section), mgrtest::Wide(c.section), EmptyCacheInfo, 0, {0, 0, 20, 12}, {0, 0},
                        bmp.get(), nullptr, given, -1);
    const bool colour = std::string(c.shows) == "COLOR";
    const uint32_t want = colour ? RgbOf(Color(c.section, "COLOR")) : ImageColor(c.section, "PATTERN");
    const int tolerance = colour ? 0 : pattern->Tolerance();
    for (POINT p : {POINT{1, 1}, POINT{10, 6}}) {
        const uint32_t got = Px(bmp.get(), p.x, p.y);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(Ch(want, shift), Ch(got, shift), tolerance) << std::hex << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CallerTexture,
                         testing::Values(TextureChoice{"PlainIndex", "ITEM", "PATTERN", "PATTERN"},
                                         TextureChoice{"NoIndex_NamedEntry", "ITEM", nullptr, "PATTERN"},
                                         TextureChoice{"MaskedIndex_NoPicture_Colour", "ITEM", "MTEX", "COLOR"},
                                         TextureChoice{"MaskedIndex_PatternPicture", "PICTURED", "MTEX", "PATTERN"},
                                         TextureChoice{"NoIndex_PatternPicture", "PICTURED", nullptr, "PATTERN"}),
                         [](const testing::TestParamInfo<TextureChoice>& info) {
                             return std::string(info.param.name);
                         });

// In state 0 a masked texture of draw mode 10 given by the caller (as
// Texture, or as HotTexture when Texture is -1) is drawn once more over R:
// its whole tiles over the colour, the rest from the background.
TEST_F(ItemPainting, WholeTileTextureGivenIsDrawnOverTheBackground) {
    const int tiles = MaskIndex("ITEM", "MTEX10");
    ASSERT_GE(tiles, 0);
    TCacheInfo ci = EmptyCacheInfo;
    ci.FillColor = kBgColour;
    const MaskExpect& texture = Image("ITEM", "MTEX10");
    const uint32_t colour = RgbOf(Color("ITEM", "COLOR")), hot = RgbOf(Color("ITEM", "HOTCOLOR"));
    const int m = texture.MaskGrey(0);
    const uint32_t tile = PerChannel(RgbOf(texture.StateColor(0)), colour,
                                     [m](int tt, int cc) { return (tt * 256 + (cc - tt) * m) >> 8; });
    struct {
        int state, texture, hotTexture;
        bool drawn;
    } const cases[] = {{0, tiles, -1, true}, {0, -1, tiles, true}, {1, tiles, tiles, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state * 10 + (c.texture >= 0));
        auto bmp = Filled(20, 12);
        PaintItemBackground(Index("ITEM"), L"ITEM", ci, c.state, {0, 0, 20, 12}, {0, 0}, bmp.get(), nullptr, c.texture,
                            c.hotTexture);
        const uint32_t plain = c.state == 0 ? colour : hot;
        EXPECT_EQ(c.drawn ? tile : plain, Rgb(Px(bmp.get(), 1, 1)));
        EXPECT_EQ(c.drawn ? tile : plain, Rgb(Px(bmp.get(), 15, 7)));
        EXPECT_EQ(c.drawn ? RgbOf(kBgColour) : plain, Rgb(Px(bmp.get(), 17, 1))) << "right of the whole tiles";
        EXPECT_EQ(c.drawn ? RgbOf(kBgColour) : plain, Rgb(Px(bmp.get(), 1, 9))) << "below them";
    }
}

// ------------------------------------------------------ whole items

// The border state painted for a state beyond the section's two states is
// the last one (the mask itself has three).
TEST_F(ItemPainting, StateBeyondTheSectionsStatesUsesTheLast) {
    auto bmp = Filled(24, 20);
    PaintItemToBitmap(Index("BORDER"), L"BORDER", EmptyCacheInfo, 5, {0, 0, 24, 20}, {0, 0}, bmp.get());
    EXPECT_EQ(ImageColor("BORDER", "BORDERSMASK", 1), Rgb(Px(bmp.get(), 5, 0)));
    EXPECT_EQ(RgbOf(Color("BORDER", "HOTCOLOR")), Rgb(Px(bmp.get(), 12, 10)));
}

TEST_F(ItemPainting, CornerImagesSitAtTheFourCorners) {
    auto bmp = Filled(20, 16);
    const RECT r{2, 1, 18, 15};
    PaintItemToBitmap(Index("CORNERS"), L"CORNERS", EmptyCacheInfo, 0, r, {0, 0}, bmp.get());
    struct {
        const char* key;
        int x, y;  // the image's top-left pixel
    } const corners[] = {{"IMGTOPLEFT", 2, 1}, {"IMGTOPRIGHT", 15, 1}, {"IMGBTMLEFT", 2, 13}, {"IMGBTMRIGHT", 15, 13}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.key);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                EXPECT_EQ(ImageColor("CORNERS", c.key), Rgb(Px(bmp.get(), c.x + dx, c.y + dy))) << dx << "," << dy;
    }
    EXPECT_EQ(RgbOf(Color("CORNERS", "COLOR")), Rgb(Px(bmp.get(), 10, 8)));
    EXPECT_EQ(kPrefill, Px(bmp.get(), 1, 1));
}

// The border's keyed corner pixels show the background where R lies; its
// other pixels are the state's.
TEST_F(ItemPainting, BorderCornersTakeTheBackground) {
    auto bg = Background();
    auto bmp = Filled(30, 24);
    const RECT r{3, 2, 27, 22};
    const POINT offset{1, 2};
    PaintItemToBitmap(Index("BORDER"), L"BORDER", MakeCacheInfo(bg.get(), 4, 5), 0, r, offset, bmp.get());
    auto background = [&](int x, int y) { return Rgb(BgPixel(4 + offset.x + x, 5 + offset.y + y)); };
    const uint32_t state0 = ImageColor("BORDER", "BORDERSMASK", 0);
    EXPECT_EQ(background(3, 2), Rgb(Px(bmp.get(), 3, 2))) << "top left";
    EXPECT_EQ(background(26, 2), Rgb(Px(bmp.get(), 26, 2))) << "top right";
    EXPECT_EQ(background(3, 21), Rgb(Px(bmp.get(), 3, 21))) << "bottom left";
    EXPECT_EQ(background(26, 21), Rgb(Px(bmp.get(), 26, 21))) << "bottom right";
    EXPECT_EQ(background(4, 3), Rgb(Px(bmp.get(), 4, 3)));
    EXPECT_EQ(state0, Rgb(Px(bmp.get(), 6, 2)));
    EXPECT_EQ(state0, Rgb(Px(bmp.get(), 5, 3)));
}

using ItemCall = std::function<void(TBitmap*, const RECT&)>;

struct OutsideCase {
    const char* name;
    RECT r;
};
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class Outside : public ItemPainting, public testing::WithParamInterface<OutsideCase> {};

// An R reaching beyond the bitmap paints nothing, in each whole-item form.
TEST_P(Outside, NothingIsPainted) {
    const RECT r = GetParam().r;
    TsCommonData data(nullptr, false);
    data.SkinIndex = Index("BORDER");
    data.FSkinSection = L"BORDER";
    data.BorderIndex = MaskIndex("BORDER", "BORDERSMASK");
    const ItemCall calls[] = {
        [](TBitmap* b, const RECT& rr) {
            PaintItemToBitmap(Index("BORDER"), L"BORDER", EmptyCacheInfo, 0, rr, {0, 0}, b);
        },
        [](TBitmap* b, const RECT& rr) {
            PaintItemByIndexes(Index("BORDER"), MaskIndex("BORDER", "BORDERSMASK"), -1, -1, EmptyCacheInfo, 0, rr,
                               {0, 0}, b);
        },
        [&data](TBitmap* b, const RECT& rr) {
            PaintControlItem(&data, EmptyCacheInfo, 0, rr, {0, 0}, b, true);
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        auto bmp = Filled(16, 12);
        calls[i](bmp.get(), r);
        EXPECT_EQ(std::vector<uint32_t>(16 * 12, kPrefill), Pixels(bmp.get())) << "call " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Outside,
                         testing::Values(OutsideCase{"Right", {0, 0, 17, 12}}, OutsideCase{"Bottom", {2, 2, 16, 13}},
                                         OutsideCase{"Left", {-1, 0, 10, 10}}, OutsideCase{"Top", {0, -2, 10, 10}}),
                         [](const testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

// PaintItemByIndexes: the background by index and the border given.
TEST_F(ItemPainting, ByIndexesPaintsTheGivenBorder) {
    auto bmp = Filled(24, 20);
    TCacheInfo ci = EmptyCacheInfo;
    ci.FillColor = kBgColour;
    PaintItemByIndexes(Index("ITEM"), MaskIndex("BORDER", "BORDERSMASK"), -1, -1, ci, 1, {0, 0, 24, 20}, {0, 0},
                       bmp.get());
    EXPECT_EQ(ImageColor("BORDER", "BORDERSMASK", 1), Rgb(Px(bmp.get(), 5, 0)));
    EXPECT_EQ(RgbOf(kBgColour), Rgb(Px(bmp.get(), 0, 0))) << "a keyed corner";
    EXPECT_EQ(RgbOf(Color("ITEM", "HOTCOLOR")), Rgb(Px(bmp.get(), 12, 10)));
}

// PaintItemToDC: the item of R's size copied to R; nothing for a negative
// corner or an empty R.
TEST_F(ItemPainting, ItemToDC) {
    TCacheInfo ci = EmptyCacheInfo;
    ci.FillColor = kBgColour;
    auto target = Filled(30, 24);
    HDC dc = target->Canvas()->Handle();
    for (RECT r : {RECT{-1, 0, 10, 10}, RECT{0, -1, 10, 10}, RECT{4, 4, 4, 12}, RECT{4, 4, 12, 4}}) {
        PaintItemToDC(Index("BORDER"), L"BORDER", ci, 0, r, {0, 0}, dc);
        GdiFlush();
        EXPECT_EQ(std::vector<uint32_t>(30 * 24, kPrefill), Pixels(target.get()));
    }
    const RECT r{3, 2, 23, 18};
    PaintItemToDC(Index("BORDER"), L"BORDER", ci, 1, r, {0, 0}, dc);
    GdiFlush();
    auto want = Filled(20, 16);
    PaintItemToBitmap(Index("BORDER"), L"BORDER", ci, 1, {0, 0, 20, 16}, {0, 0}, want.get());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(inside ? Rgb(Px(want.get(), x - r.left, y - r.top)) : Rgb(kPrefill), Rgb(Px(target.get(), x, y)))
                << x << "," << y;
        }
}

// ------------------------------------------------------ named sections

TEST_F(ItemPainting, NamedSectionFallsBackToTheSecondName) {
    struct {
        const char* first;
        const char* second;
        const char* found;  // null: none
    } const cases[] = {{"NOPE", "NAMED", "NAMED"}, {"NAMED", "BORDER", "NAMED"}, {"NOPE", "ALSONOPE", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto bmp = Filled(8, 6);
        const int index = PaintNamedSection(bmp.get(), mgrtest::Wide(c.first), mgrtest::Wide(c.second), 0,
                                            manager_.get(), {0, 0, 0, 0}, kBgColour);
        if (!c.found) {
            EXPECT_EQ(-1, index);
            EXPECT_EQ(std::vector<uint32_t>(8 * 6, kPrefill), Pixels(bmp.get()));
            continue;
        }
        EXPECT_EQ(Index(c.found), index);
        EXPECT_EQ(RgbOf(Color(c.found, "COLOR")), Rgb(Px(bmp.get(), 4, 3)));
    }
}

// Without a source DC the background is the fill colour; with one, the
// bitmap first gets a copy of it from SrcRect's corner.
TEST_F(ItemPainting, NamedSectionBackgrounds) {
    Change("NAMED").Transparency = 100;
    auto bmp = Filled(8, 6);
    PaintNamedSection(bmp.get(), L"NAMED", L"", 0, manager_.get(), {0, 0, 0, 0}, kBgColour);
    EXPECT_EQ(RgbOf(kBgColour), Rgb(Px(bmp.get(), 4, 3)));
    auto source = Background(32, 32);
    PaintNamedSection(bmp.get(), L"NAMED", L"", 0, manager_.get(), {5, 6, 13, 12}, kBgColour,
                      source->Canvas()->Handle());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Rgb(BgPixel(5 + x, 6 + y)), Rgb(Px(bmp.get(), x, y))) << x << "," << y;
}

// ------------------------------------------------------ controls

struct ControlCase {
    const char* name;
    int hue, saturation;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlItem : public ItemPainting, public testing::WithParamInterface<ControlCase> {};

// The whole item of the control, then its hue and saturation over the
// whole bitmap.
TEST_P(ControlItem, HueAndSaturationApplyToTheItem) {
    const ControlCase c = GetParam();
    TsCommonData data(nullptr, false);
    data.SkinIndex = Index("BORDER");
    data.FSkinSection = L"BORDER";
    data.BorderIndex = MaskIndex("BORDER", "BORDERSMASK");
    data.FHUEOffset = c.hue;
    data.FSaturation = c.saturation;
    TCacheInfo ci = EmptyCacheInfo;
    ci.FillColor = kBgColour;
    auto bmp = Filled(24, 20);
    PaintControlItem(&data, ci, 1, {2, 2, 22, 18}, {0, 0}, bmp.get(), true);
    auto want = Filled(24, 20);
    PaintItemToBitmap(Index("BORDER"), L"BORDER", ci, 1, {2, 2, 22, 18}, {0, 0}, want.get());
    if (c.hue != 0) ChangeBitmapHue(want.get(), c.hue);
    if (c.saturation != 0) ChangeBitmapSaturation(want.get(), c.saturation);
    EXPECT_EQ(Pixels(want.get()), Pixels(bmp.get()));
    if (c.hue != 0 || c.saturation != 0) {
        EXPECT_NE(ImageColor("BORDER", "BORDERSMASK", 1), Rgb(Px(bmp.get(), 7, 2))) << "changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlItem,
                         testing::Values(ControlCase{"Plain", 0, 0}, ControlCase{"Hue", 120, 0},
                                         ControlCase{"Saturation", 0, -60}, ControlCase{"Both", 200, 40}),
                         [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// A control with its own colour: the owner's colour, opaque.
TEST_F(ItemPainting, ControlCustomColourIsTheOwnersColour) {
    Change("ITEM").Transparency = 40;
    TOwnedComponent<TLabel> label(new TLabel(nullptr));
    label->SetColor(0x00123456);
    TsCommonData data(label.get(), false);
    data.SkinIndex = Index("ITEM");
    data.FSkinSection = L"ITEM";
    data.FCustomColor = true;
    auto bg = Background();
    auto bmp = Filled(10, 8);
    PaintControlBackground(&data, MakeCacheInfo(bg.get()), 0, {0, 0, 10, 8}, {0, 0}, bmp.get());
    EXPECT_EQ(RgbOf(0x00123456), Rgb(Px(bmp.get(), 5, 4)));
    data.FCustomColor = false;
    PaintControlBackground(&data, MakeCacheInfo(bg.get()), 0, {0, 0, 10, 8}, {0, 0}, bmp.get());
    EXPECT_EQ(Blend40(RgbOf(Color("ITEM", "COLOR")), Rgb(BgPixel(5, 4))), Rgb(Px(bmp.get(), 5, 4)));
}

// ------------------------------------------------------ region runs

// The generated border's keyed corners (a triangle of legs 3) as runs.
TEST_F(ItemPainting, CornerRunsOfTheSkinsBorder) {
    const TsMaskData& md = manager_->ma[static_cast<size_t>(MaskIndex("BORDER", "BORDERSMASK"))];
    const int width = 40;  // right runs move by 40 - 12
    std::vector<RECT> rects{{1, 1, 2, 2}};
    AddCornerRgnRects(rects, width, md, 10, false);
    const std::vector<std::vector<int>> top = {{1, 1, 2, 2},     {0, 10, 3, 11}, {37, 10, 40, 11}, {0, 11, 2, 12},
                                               {38, 11, 40, 12}, {0, 12, 1, 13}, {39, 12, 40, 13}};
    ASSERT_EQ(top.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
        EXPECT_EQ(top[i], (std::vector<int>{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom})) << i;
    rects.clear();
    AddCornerRgnRects(rects, width, md, 50, true);  // rows 8 to 11 of the image
    const std::vector<std::vector<int>> bottom = {{0, 51, 1, 52},   {39, 51, 40, 52}, {0, 52, 2, 53},
                                                  {38, 52, 40, 53}, {0, 53, 3, 54},   {37, 53, 40, 54}};
    ASSERT_EQ(bottom.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
        EXPECT_EQ(bottom[i], (std::vector<int>{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom})) << i;
}

// A crafted mask: two states over a mask half, runs split in one row, key
// pixels outside the corners and in the second state ignored.
TEST_F(ItemPainting, CornerRunsOfACraftedMask) {
    constexpr uint32_t kMagenta = 0x00FF00FFu, kGrey = 0xFF808080u;
    auto bmp = Filled(20, 16, kGrey);
    for (POINT p : {POINT{0, 0}, POINT{1, 0}, POINT{2, 0}, POINT{3, 0}, POINT{8, 0}, POINT{9, 0}, POINT{12, 0},
                    POINT{0, 1}, POINT{2, 1}, POINT{0, 7}, POINT{9, 7}, POINT{0, 9}})
        Px(bmp.get(), p.x, p.y) = kMagenta;
    TsMaskData md;
    md.Bmp = bmp.get();
    md.R = {0, 0, 20, 16};
    md.ImageCount = 2;
    md.MaskType = 1;
    md.WL = md.WR = 3;
    md.WT = md.WB = 2;
    md.Manager = manager_.get();
    auto runs = [&](bool bottom, int offsetY) {
        std::vector<RECT> rects;
        AddCornerRgnRects(rects, 50, md, offsetY, bottom);
        std::vector<std::vector<int>> out;
        for (const RECT& r : rects) out.push_back({r.left, r.top, r.right, r.bottom});
        return out;
    };
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 5, 3, 6}, {48, 5, 50, 6}, {0, 6, 1, 7}, {2, 6, 3, 7}}),
              runs(false, 5));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 31, 1, 32}, {49, 31, 50, 32}}), runs(true, 30));
    // A band lower than the bitmap, and no manager: nothing.
    md.WT = 17;
    EXPECT_TRUE(runs(false, 0).empty());
    md.WT = 2;
    md.Manager = nullptr;
    EXPECT_TRUE(runs(false, 0).empty());
    // No key pixels in the corners: nothing.
    md.Manager = manager_.get();
    auto plain = Filled(20, 16, kGrey);
    md.Bmp = plain.get();
    EXPECT_TRUE(runs(false, 0).empty());
    EXPECT_TRUE(runs(true, 0).empty());
}

}  // namespace
