// The whole load path once more, end to end: a generated skin written as a
// folder, as a packed file and as a stored skin, loaded by name in turn by
// one manager, gives the same tables and paints the same pixels; packed
// files with their entries in another order paint the same; and at the
// points the generator describes, the pixels have its colours. Run for the
// demonstration skin and for the main test skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/DemoSkin.h"
#include "tests/skin/ManagerFixture.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

using namespace skingen;
using mgrtest::Wide;

// Size of every painting canvas. ExpectSamePixels also uses kW to turn a flat pixel index back
// into x and y.
constexpr int kW = 64, kH = 48;
constexpr TColor kBackground = 0x00508CB4;  // a known colour under every painting

// One section or mask painted in one state.
struct Painting {
    std::string what;
    Image pixels;
};

// What a load leaves: the tables as values and the pictures painted from them.
struct Loaded {
    std::wstring description;
    std::vector<TsMaskData> masks;
    std::vector<Image> maskImages;  // the area R of each entry's bitmap
    std::vector<std::string> patterns;
    TsGeneralDataArray sections;
    TConstantSkinData constants;
    std::vector<Painting> paintings;
};

// Converts each wide character to char on its own, so it is meant for the ASCII names used in
// failure messages.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The pixels of r of the bitmap (alpha as stored).
Image Cut(const TBitmap& bmp, const RECT& r) {
    const Image all = ImageOfBitmap(bmp);
    Image out(r.right - r.left, r.bottom - r.top);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int sx = r.left + x, sy = r.top + y;
            out.At(x, y) = sx < all.width && sy < all.height ? all.At(sx, sy) : 0;
        }
    return out;
}

// A pattern as its names, its size and a hash of its decoded pixels.
std::string PatternText(const TsPatternData& pd) {
    std::string text = Narrow(pd.ClassName + L"." + pd.PropertyName);
    // A pattern without an image is compared by its names alone.
    if (!pd.Img) return text;
    const int w = pd.Img->Width(), h = pd.Img->Height();
    text.append(" ").append(std::to_string(w)).append("x").append(std::to_string(h));
    TBitmap bmp(w, h, pf32bit);
    pd.Img->Draw(bmp.Canvas(), {0, 0, w, h});
    // FNV-1a constants, applied once per 32-bit pixel rather than per byte. Alpha is masked off,
    // so only the colour channels affect the hash.
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t p : bmp.ReadPixels()) hash = (hash ^ (p & 0xFFFFFF)) * 1099511628211ull;
    return text.append(" ").append(std::to_string(hash));
}

// Every painting starts on kBackground, so any area a painting leaves untouched shows a known
// colour.
std::unique_ptr<TBitmap> Canvas() {
    auto bmp = CreateBmp32(kW, kH);
    Image fill(kW, kH, ArgbOfColor(kBackground));
    CopyToBitmap(fill, *bmp);
    return bmp;
}

TCacheInfo BackgroundInfo() {
    TCacheInfo ci = EmptyCacheInfo;
    ci.FillColor = kBackground;
    return ci;
}

// How many states a section is painted in: its own, its border's, at least two.
int StatesOf(const TsSkinManager& m, const TsGeneralData& gd) {
    // Examples: States 1 with a valid border of ImageCount 3 gives 3; States 0 with no valid
    // border gives 2.
    int states = std::max(2, gd.States);
    if (m.IsValidImgIndex(gd.BorderIndex))
        states = std::max(states, m.ma[static_cast<size_t>(gd.BorderIndex)].ImageCount);
    return states;
}

// Copies the manager's tables by value and cuts each mask's picture. It then paints each section
// in each of its states, and each border mask in each of its images, onto a fresh canvas. The
// order of the paintings follows the table order, which lets ExpectSamePixels pair them by index.
Loaded Take(TsSkinManager& m) {
    Loaded out;
    out.description = m.SkinData->Description;
    out.masks = m.ma;
    for (const TsMaskData& md : m.ma) {
        // A mask without its own bitmap takes its area from the master bitmap. If neither exists,
        // it gets an empty Image.
        const TBitmap* source = md.Bmp ? md.Bmp : m.MasterBitmap.get();
        out.maskImages.push_back(source ? Cut(*source, md.R) : Image());
    }
    for (const TsPatternData& pd : m.pa) out.patterns.push_back(PatternText(pd));
    out.sections = m.gd;
    out.constants = m.ConstData;
    const TCacheInfo ci = BackgroundInfo();
    for (size_t i = 0; i < m.gd.size(); ++i) {
        const TsGeneralData& gd = m.gd[i];
        for (int state = 0; state < StatesOf(m, gd); ++state) {
            auto bmp = Canvas();
            PaintItemToBitmap(static_cast<int>(i), gd.ClassName, ci, state, {0, 0, kW, kH}, {0, 0}, bmp.get(), &m);
            out.paintings.push_back({Narrow(gd.ClassName) + " state " + std::to_string(state), ImageOfBitmap(*bmp)});
        }
    }
    for (const TsMaskData& md : m.ma) {
        // Only border masks are painted on their own; other mask types only appear inside section
        // paintings.
        if (md.ImgType != itisaBorder) continue;
        // A mask with ImageCount 0 or less still gets one painting, in state 0.
        for (int state = 0; state < std::max(1, md.ImageCount); ++state) {
            auto bmp = Canvas();
            DrawMaskRect(bmp.get(), {0, 0, kW, kH}, ci, md, state, true);
            out.paintings.push_back(
                {Narrow(md.ClassName + L"." + md.PropertyName) + " mask state " + std::to_string(state),
                 ImageOfBitmap(*bmp)});
        }
    }
    return out;
}

// ---- Comparisons ------------------------------------------------------------

void ExpectSameFont(const TsFontColor& a, const TsFontColor& b, const std::string& what) {
    EXPECT_EQ(a.Color, b.Color) << what;
    EXPECT_EQ(a.Left, b.Left) << what;
    EXPECT_EQ(a.Top, b.Top) << what;
    EXPECT_EQ(a.Right, b.Right) << what;
    EXPECT_EQ(a.Bottom, b.Bottom) << what;
}

void ExpectSameSteps(const TsGradSteps& a, const TsGradSteps& b, const std::string& what) {
    // Both gradient step arrays must exist. The ASSERT ends only this helper, not the calling
    // test.
    ASSERT_TRUE(a && b) << what;
    ASSERT_EQ(a->size(), b->size()) << what;
    for (size_t i = 0; i < a->size(); ++i) {
        const TsGradPie &x = (*a)[i], &y = (*b)[i];
        EXPECT_TRUE(x.Color1 == y.Color1 && x.Color2 == y.Color2 && x.Percent == y.Percent && x.Mode1 == y.Mode1 &&
                    x.Mode2 == y.Mode2)
            << what << " step " << i;
    }
}

void ExpectSameSection(const TsGeneralData& a, const TsGeneralData& b) {
    const std::string w = Narrow(a.ClassName);
    EXPECT_EQ(a.ParentClass, b.ParentClass) << w;
    EXPECT_EQ(a.ClassName, b.ClassName) << w;
    EXPECT_EQ(a.States, b.States) << w;
    for (size_t p = 0; p < a.Props.size(); ++p) {
        const TsGenState &x = a.Props[p], &y = b.Props[p];
        const std::string wp = w + " props " + std::to_string(p);
        EXPECT_EQ(x.Color, y.Color) << wp;
        ExpectSameFont(x.FontColor, y.FontColor, wp);
        EXPECT_EQ(x.GradientPercent, y.GradientPercent) << wp;
        EXPECT_EQ(x.GradientData, y.GradientData) << wp;
        ExpectSameSteps(x.GradientArray, y.GradientArray, wp);
        EXPECT_EQ(x.ImagePercent, y.ImagePercent) << wp;
        EXPECT_EQ(x.GlowColor, y.GlowColor) << wp;
        EXPECT_EQ(x.GlowSize, y.GlowSize) << wp;
        EXPECT_EQ(x.Transparency, y.Transparency) << wp;
    }
    EXPECT_EQ(a.GiveOwnFont, b.GiveOwnFont) << w;
    EXPECT_EQ(a.ReservedBoolean, b.ReservedBoolean) << w;
    EXPECT_EQ(a.ShowFocus, b.ShowFocus) << w;
    EXPECT_EQ(a.GlowCount, b.GlowCount) << w;
    EXPECT_EQ(a.GlowMargin, b.GlowMargin) << w;
    EXPECT_EQ(a.BorderIndex, b.BorderIndex) << w;
    EXPECT_EQ(a.ImgTL, b.ImgTL) << w;
    EXPECT_EQ(a.ImgTR, b.ImgTR) << w;
    EXPECT_EQ(a.ImgBL, b.ImgBL) << w;
    EXPECT_EQ(a.ImgBR, b.ImgBR) << w;
    EXPECT_EQ(a.Color, b.Color) << w;
    EXPECT_EQ(a.Transparency, b.Transparency) << w;
    EXPECT_EQ(a.GradientPercent, b.GradientPercent) << w;
    EXPECT_EQ(a.GradientData, b.GradientData) << w;
    ExpectSameSteps(a.GradientArray, b.GradientArray, w);
    EXPECT_EQ(a.ImagePercent, b.ImagePercent) << w;
    ExpectSameFont(a.FontColor, b.FontColor, w);
    EXPECT_EQ(a.HotColor, b.HotColor) << w;
    EXPECT_EQ(a.HotTransparency, b.HotTransparency) << w;
    EXPECT_EQ(a.HotGradientPercent, b.HotGradientPercent) << w;
    EXPECT_EQ(a.HotGradientData, b.HotGradientData) << w;
    ExpectSameSteps(a.HotGradientArray, b.HotGradientArray, w + " hot");
    EXPECT_EQ(a.HotImagePercent, b.HotImagePercent) << w;
    ExpectSameFont(a.HotFontColor, b.HotFontColor, w + " hot");
    EXPECT_EQ(a.FadingEnabled, b.FadingEnabled) << w;
    EXPECT_EQ(a.FadingIterations, b.FadingIterations) << w;
    EXPECT_EQ(a.HotGlowColor, b.HotGlowColor) << w;
    EXPECT_EQ(a.GlowColor, b.GlowColor) << w;
    EXPECT_EQ(a.HotGlowSize, b.HotGlowSize) << w;
    EXPECT_EQ(a.GlowSize, b.GlowSize) << w;
}

// The int16_t indexes (up to the last one) and the five int ones: the
// padding between them is no value.
constexpr size_t kShortIndexBytes = offsetof(TConstantSkinData, SmallCheckBoxGrayed) + sizeof(int16_t);
// Ensures ComboGlyph ends the struct, so the five ints compared from ComboBtnIndex run to its end.
static_assert(offsetof(TConstantSkinData, ComboGlyph) + sizeof(int) == sizeof(TConstantSkinData));
bool SameConstants(const TConstantSkinData& a, const TConstantSkinData& b) {
    return std::memcmp(&a, &b, kShortIndexBytes) == 0 &&
           std::memcmp(&a.ComboBtnIndex, &b.ComboBtnIndex, 5 * sizeof(int)) == 0;
}

void ExpectSameTables(const Loaded& a, const Loaded& b) {
    EXPECT_EQ(a.description, b.description);
    ASSERT_EQ(a.masks.size(), b.masks.size());
    for (size_t i = 0; i < a.masks.size(); ++i) {
        const TsMaskData &x = a.masks[i], &y = b.masks[i];
        const std::string w = Narrow(x.ClassName + L"." + x.PropertyName);
        EXPECT_EQ(x.ClassName, y.ClassName) << i;
        EXPECT_EQ(x.PropertyName, y.PropertyName) << w;
        EXPECT_TRUE(EqualRect(&x.R, &y.R)) << w;
        EXPECT_EQ(x.ImageCount, y.ImageCount) << w;
        EXPECT_EQ(x.MaskType, y.MaskType) << w;
        EXPECT_EQ(x.BorderWidth, y.BorderWidth) << w;
        EXPECT_EQ(x.DrawMode, y.DrawMode) << w;
        EXPECT_EQ(x.ImgType, y.ImgType) << w;
        EXPECT_TRUE(x.WL == y.WL && x.WT == y.WT && x.WR == y.WR && x.WB == y.WB) << w;
        // Only whether each mask has its own bitmap is compared. The pixels are compared through
        // maskImages.
        EXPECT_EQ(x.Bmp == nullptr, y.Bmp == nullptr) << w;
        EXPECT_TRUE(a.maskImages[i].width == b.maskImages[i].width && a.maskImages[i].pixels == b.maskImages[i].pixels)
            << w << ": the pictures differ";
    }
    EXPECT_EQ(a.patterns, b.patterns);
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (size_t i = 0; i < a.sections.size(); ++i) ExpectSameSection(a.sections[i], b.sections[i]);
    EXPECT_TRUE(SameConstants(a.constants, b.constants));
}

void ExpectSamePixels(const Loaded& a, const Loaded& b, const char* how) {
    // Both loads must give the same paintings under the same names in the same order before any
    // pixels are compared.
    ASSERT_EQ(a.paintings.size(), b.paintings.size()) << how;
    for (size_t i = 0; i < a.paintings.size(); ++i) {
        ASSERT_EQ(a.paintings[i].what, b.paintings[i].what) << how;
        const Image &x = a.paintings[i].pixels, &y = b.paintings[i].pixels;
        size_t differ = 0, first = 0;
        for (size_t k = 0; k < x.pixels.size() && k < y.pixels.size(); ++k)
            if (x.pixels[k] != y.pixels[k] && differ++ == 0) first = k;
        EXPECT_EQ(differ, 0u) << how << ": " << a.paintings[i].what << " differs at (" << first % kW << ", "
                              << first / kW << ")";
    }
}

const Painting* Find(const Loaded& l, const std::string& what) {
    for (const auto& p : l.paintings)
        if (p.what == what) return &p;
    return nullptr;
}

// Compares the three low bytes channel by channel and ignores the top byte. For example,
// 0x00102030 and 0x00122030 are near with tolerance 2 but not with tolerance 1.
bool Near(TColor a, TColor b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// ---- The test -----------------------------------------------------------------

struct SkinCase {
    // Used both as the instance's test name and by PrintTo.
    const char* name;
    SkinGenerator (*make)();
};
void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

SkinGenerator MainTestSkin() { return SkinGenerator(); }

class SkinRoundTripTest : public mgrtest::ManagerTest, public testing::WithParamInterface<SkinCase> {
protected:
    // Switches the manager's skin by name, then takes its tables and paintings. EXPECT rather than
    // ASSERT lets Take run even when the load looks wrong.
    Loaded LoadByName(const std::wstring& name) {
        manager->SetSkinName(name);
        EXPECT_EQ(manager->SkinName(), name);
        EXPECT_TRUE(manager->SkinData->Active) << Narrow(name);
        return Take(*manager);
    }
    // Adds an internal stored skin under the given name, holding the packed bytes.
    void Store(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        TsStoredSkin* stored = manager->InternalSkins()->Add();
        stored->SetName(name);
        stored->PackedData->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
};

TEST_P(SkinRoundTripTest, FolderPackedAndStoredLoadsAgreeAndPaintTheDescribedColours) {
    const SkinGenerator skin = GetParam().make();
    // One packed buffer serves both the packed file and the stored skin, so those two loads read
    // identical bytes.
    const std::vector<uint8_t> packed = skin.Pack();
    WriteFolder(skin, L"AsFolder");
    ASSERT_TRUE(WriteFileBytes(dir / L"AsPacked.asz", packed));
    Store(L"AsStored", packed);

    // The same entries in another order: the pictures reversed, and the
    // options last.
    PackLayout reversed = skin.Layout();
    // With Options.dat first and at least two entries after it, reversing the rest changes their
    // order while leaving the options first.
    ASSERT_GE(reversed.entries.size(), 3u);
    ASSERT_EQ(reversed.entries.front().name, "Options.dat");
    std::reverse(reversed.entries.begin() + 1, reversed.entries.end());
    ASSERT_TRUE(WriteFileBytes(dir / L"Reversed.asz", BuildPack(reversed)));
    PackLayout optionsLast = skin.Layout();
    // Rotating by one moves Options.dat from the front to the end.
    std::rotate(optionsLast.entries.begin(), optionsLast.entries.begin() + 1, optionsLast.entries.end());
    ASSERT_EQ(optionsLast.entries.back().name, "Options.dat");
    ASSERT_TRUE(WriteFileBytes(dir / L"OptionsLast.asz", BuildPack(optionsLast)));

    // All five loads go through the same manager in turn. A folder load is not packed, a packed
    // file keeps its path, and a stored skin has no path.
    const Loaded folder = LoadByName(L"AsFolder");
    EXPECT_FALSE(manager->SkinIsPacked);
    const Loaded pack = LoadByName(L"AsPacked");
    EXPECT_TRUE(manager->SkinIsPacked);
    EXPECT_FALSE(manager->SkinData->SkinPath.empty());
    const Loaded stored = LoadByName(L"AsStored");
    EXPECT_TRUE(manager->SkinIsPacked);
    EXPECT_TRUE(manager->SkinData->SkinPath.empty());
    const Loaded other = LoadByName(L"Reversed");
    const Loaded last = LoadByName(L"OptionsLast");
    // None of the five loads left any text in the fixture's boxes.
    EXPECT_TRUE(boxes.Texts().empty());

    ASSERT_FALSE(folder.sections.empty());
    EXPECT_EQ(folder.description, Wide(skin.Value("GLOBALINFO", "DESCRIPTION")));
    EXPECT_EQ(folder.masks.size(), skin.ExpectedMasks().size());
    // The folder load is the reference that every other load is compared against.
    ExpectSameTables(folder, pack);
    ExpectSameTables(folder, stored);
    ExpectSameTables(folder, other);
    ExpectSameTables(folder, last);
    ExpectSamePixels(folder, pack, "packed");
    ExpectSamePixels(folder, stored, "stored");
    ExpectSamePixels(folder, other, "entries in another order");
    ExpectSamePixels(folder, last, "options last");

    // The colours the generator describes, at its chosen points.
    int checked = 0;
    for (const auto& section : skin.Options().Sections()) {
        // Walks states until no painting of that name exists. Take painted every section in at
        // least two states.
        for (int state = 0;; ++state) {
            // The name must match the one Take builds for section paintings.
            const Painting* p = Find(folder, section.name + " state " + std::to_string(state));
            if (!p) break;
            for (const ColorProbe& probe : DescribeItem(skin, section.name, state, {kW, kH}, kBackground)) {
                const TColor got = ColorOfArgb(p->pixels.At(probe.at.x, probe.at.y));
                EXPECT_TRUE(Near(got, probe.color, probe.tolerance))
                    << probe.what << " at (" << probe.at.x << ", " << probe.at.y << "): painted " << std::hex << got
                    << ", described " << probe.color;
                ++checked;
            }
        }
    }
    for (const MaskExpect& e : skin.ExpectedMasks()) {
        for (int state = 0; state < std::max(1, e.imageCount); ++state) {
            const Painting* p =
                Find(folder, e.className + "." + e.propertyName + " mask state " + std::to_string(state));
            // Masks that are not borders have no painting of their own and are skipped.
            if (!p) continue;
            for (const ColorProbe& probe : DescribeMask(skin, e.section, e.key, state, {kW, kH}, kBackground)) {
                const TColor got = ColorOfArgb(p->pixels.At(probe.at.x, probe.at.y));
                EXPECT_TRUE(Near(got, probe.color, probe.tolerance))
                    << probe.what << " at (" << probe.at.x << ", " << probe.at.y << "): painted " << std::hex << got
                    << ", described " << probe.color;
                ++checked;
            }
        }
    }
    // Makes sure the probe loops really checked something, instead of passing because they found
    // nothing.
    EXPECT_GT(checked, 0);
}

// The last argument names the instances after SkinCase::name, giving Demo and MainTest.
INSTANTIATE_TEST_SUITE_P(Skins, SkinRoundTripTest,
                         testing::Values(SkinCase{"Demo", &DemoSkin}, SkinCase{"MainTest", &MainTestSkin}),
                         [](const testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

}  // namespace
