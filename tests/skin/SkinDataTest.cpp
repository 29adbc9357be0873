// The skin's tables as the loader fills them from generated skins, as a
// folder and packed: every image form, the section keys with their parents
// and defaults, the named indexes, the common sections and the geometry of
// a mask.
#include <gtest/gtest.h>

#include <functional>

#include "skin/data/acSkinPack.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using namespace skingen;
using mgrtest::Wide;

// Parameterised by how the generated skin is loaded: true loads it packed, false as a folder, as
// the names given at instantiation show.
class SkinTables : public mgrtest::ManagerTest, public ::testing::WithParamInterface<bool> {};

// The pixel of the loaded image at (x, y) counted from the entry's R.
uint32_t LoadedPixel(const TsSkinManager& m, const TsMaskData& e, int x, int y) {
    // An entry with no bitmap of its own lies inside the master bitmap. Either way, R places the
    // image and x, y count from R's top-left corner. For example, R.left 10, R.top 0 and x 5 reads
    // column 15 of row 0. Rows are read as 32-bit pixels.
    TBitmap* bmp = e.Bmp ? e.Bmp : m.MasterBitmap.get();
    return static_cast<const uint32_t*>(bmp->ScanLine(e.R.top + y))[e.R.left + x];
}

// Compares each of the four bytes on its own, so one channel out of range fails the whole pixel.
// For example, 0xFF2060A0 against 0xFF2262A0 differs by 0, 2, 2 and 0: within tolerance 2, but not
// within 1.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST_P(SkinTables, MaskAndPatternTablesAreWhatTheSkinWrote) {
    const SkinGenerator skin;
    Load(skin, GetParam());
    // The message is evaluated only when the assertion fails, that is, when Texts() is not empty,
    // so index 0 then exists.
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    ASSERT_TRUE(manager->SkinData->Active);

    // The loaded table is compared entry by entry with the generator's list, so the loader must
    // keep the order the generator expects. The size check comes first so that indexing both lists
    // stays in range.
    const std::vector<MaskExpect> masks = skin.ExpectedMasks();
    ASSERT_EQ(manager->ma.size(), masks.size());
    for (size_t i = 0; i < masks.size(); ++i) {
        const MaskExpect& x = masks[i];
        const TsMaskData& e = manager->ma[i];
        SCOPED_TRACE(x.section + "." + x.key + " = " + x.value);
        EXPECT_EQ(e.ClassName, Wide(x.className));
        EXPECT_EQ(e.PropertyName, Wide(x.propertyName));
        EXPECT_EQ(e.Bmp == nullptr, x.inMaster);
        EXPECT_TRUE(EqualRect(&e.R, &x.r)) << e.R.left << "," << e.R.top << "," << e.R.right << "," << e.R.bottom;
        EXPECT_EQ(e.ImageCount, x.imageCount);
        EXPECT_EQ(e.MaskType, x.maskType);
        EXPECT_EQ(e.BorderWidth, x.borderWidth);
        EXPECT_EQ(e.DrawMode, x.drawMode);
        // ImgType is an enumeration, so it is compared as an int with the generator's number.
        EXPECT_EQ(static_cast<int>(e.ImgType), x.imgType);
        EXPECT_EQ(e.Manager, manager.get());
        EXPECT_EQ(e.WL, x.wl);
        EXPECT_EQ(e.WT, x.wt);
        EXPECT_EQ(e.WR, x.wr);
        EXPECT_EQ(e.WB, x.wb);
        // State sizes come from R, the image count and the mask type; the MaskGeometryTest rows
        // below show the arithmetic.
        EXPECT_EQ(MaskStateWidth(e), x.StateWidth());
        EXPECT_EQ(MaskStateHeight(e), x.StateHeight());
        // The middle of every state image has its state's colour.
        if (x.StateWidth() > 0 && x.StateHeight() > 0)
            for (int s = 0; s < x.imageCount; ++s) {
                // Sample the centre of state s. For example, with a state width of 10 and s of 2,
                // px is 2*10 + 5 = 25, and py is half the state height.
                const int px = s * x.StateWidth() + x.StateWidth() / 2, py = x.StateHeight() / 2;
                EXPECT_TRUE(Near(LoadedPixel(*manager, e, px, py), x.PixelAt(px, py), x.Tolerance()))
                    << "state " << s << std::hex << " loaded " << LoadedPixel(*manager, e, px, py) << " written "
                    << x.PixelAt(px, py);
            }
    }
    // For patterns, only the names and the presence of an image are checked, not their pixels.
    const std::vector<MaskExpect> patterns = skin.ExpectedPatterns();
    ASSERT_EQ(manager->pa.size(), patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) {
        EXPECT_EQ(manager->pa[i].ClassName, Wide(patterns[i].className));
        EXPECT_EQ(manager->pa[i].PropertyName, Wide(patterns[i].propertyName));
        ASSERT_NE(manager->pa[i].Img, nullptr);
    }
    // The master bitmap is 32-bit, keyed with clFuchsia.
    ASSERT_NE(manager->MasterBitmap, nullptr);
    EXPECT_EQ(manager->MasterBitmap->PixelFormat(), pf32bit);
    EXPECT_EQ(manager->MasterBitmap->Width(), skin.Master().width);
    EXPECT_TRUE(manager->MasterBitmap->Transparent());
    EXPECT_EQ(manager->MasterBitmap->TransparentColor(), clFuchsia);
}

TEST_P(SkinTables, GlobalValuesAndNamedIndexes) {
    const SkinGenerator skin;
    Load(skin, GetParam());
    const TsSkinData& d = *manager->SkinData;
    EXPECT_DOUBLE_EQ(d.Version, 7.5);
    const std::string author = skin.Value("GLOBALINFO", "AUTHOR");
    // The author is widened byte by byte, which holds for ASCII text only.
    EXPECT_EQ(d.Author, std::wstring(author.begin(), author.end()));
    EXPECT_EQ(d.ExTitleHeight, skin.Int("GLOBALINFO", "TITLEHEIGHT"));
    EXPECT_EQ(d.ExMaxHeight, skin.Int("GLOBALINFO", "MAXHEIGHT"));
    EXPECT_EQ(d.ExContentOffs, skin.Int("GLOBALINFO", "FORMOFFSET"));
    EXPECT_EQ(d.Shadow1Blur, skin.Int("GLOBALINFO", "SHADOW1BLUR"));
    EXPECT_EQ(d.BIMinGlowMargin, skin.Int("GLOBALINFO", "BICONMINGLOWMARGIN"));
    // A packed skin reports the skin directory itself; a folder skin reports its own subfolder,
    // with a trailing backslash.
    EXPECT_EQ(d.SkinPath, GetParam() ? dir.path() : dir.path() + L"Test\\");

    const TConstantSkinData& c = manager->ConstData;
    // The global info section is the first section loaded. An index of -1 marks one that the skin
    // does not provide, as with the bottom tabs here.
    EXPECT_EQ(c.IndexGLobalInfo, 0);
    EXPECT_EQ(c.ExBorder, skin.ExpectedMaskIndex("GLOBALINFO", "EXBORDER"));
    EXPECT_EQ(c.CheckBoxChecked, skin.ExpectedMaskIndex("GLOBALINFO", "BOXCHECKED"));
    EXPECT_EQ(c.RadioButtonGrayed, skin.ExpectedMaskIndex("GLOBALINFO", "RADIOGRAYED"));
    EXPECT_EQ(c.SmallCheckBoxGrayed, skin.ExpectedMaskIndex("GLOBALINFO", "SMALLGRAYED"));
    EXPECT_EQ(c.IndexTabTop, manager->GetSkinIndex(L"TABTOP"));
    EXPECT_EQ(c.IndexTabBottom, -1);
    EXPECT_EQ(c.MaskTabTop, skin.ExpectedMaskIndex("TABTOP", "BORDERSMASK"));
    EXPECT_EQ(c.IndexScrollTop, manager->GetSkinIndex(L"SCROLLBTNTOP"));
    EXPECT_EQ(c.MaskScrollTop, skin.ExpectedMaskIndex("SCROLLBTNTOP", "BORDERSMASK"));
    EXPECT_EQ(c.MaskArrowTop, skin.ExpectedMaskIndex("SCROLLBTNTOP", "GLYPHMASK"));
    EXPECT_EQ(c.IndexSliderVert, manager->GetSkinIndex(L"SCROLLSLIDERV"));
    EXPECT_EQ(c.ComboBtnIndex, manager->GetSkinIndex(L"COMBOBTN"));
    EXPECT_EQ(c.ComboBtnBorder, skin.ExpectedMaskIndex("COMBOBTN", "BORDERSMASK"));
    // The combo glyph comes from the COMBOBOX section, while the button border comes from
    // COMBOBTN.
    EXPECT_EQ(c.ComboGlyph, skin.ExpectedMaskIndex("COMBOBOX", "GLYPHMASK"));
    // Per-section indexes, the parent's border where the section has none.
    const TsGeneralData& form = Section("FORM");
    EXPECT_EQ(form.BorderIndex, skin.ExpectedMaskIndex("FORM", "BORDERSMASK"));
    EXPECT_EQ(form.ImgTL, skin.ExpectedMaskIndex("FORM", "IMGTOPLEFT"));
    EXPECT_EQ(form.ImgBR, skin.ExpectedMaskIndex("FORM", "IMGBTMRIGHT"));
    // FORMTITLE has no border mask of its own, so it takes FORM's.
    EXPECT_EQ(Section("FORMTITLE").BorderIndex, skin.ExpectedMaskIndex("FORM", "BORDERSMASK"));
}

INSTANTIATE_TEST_SUITE_P(FolderAndPacked, SkinTables, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Packed" : "Folder"; });

// ---- One table over the edge cases ------------------------------------------------

struct EdgeCase {
    // A null change loads the generator's default skin. The check receives the fixture as well, so
    // it can reach its section and mask lookups.
    const char* name;
    std::function<void(SkinGenerator&)> change;
    std::function<void(const mgrtest::ManagerTest&, const TsSkinManager&, const SkinGenerator&)> check;
};

class SkinEdgeCases : public mgrtest::ManagerTest, public ::testing::WithParamInterface<EdgeCase> {
public:
    // Public wrappers, so that the check lambdas, which get the fixture only as a ManagerTest, can
    // call Section and Mask after a downcast.
    const TsGeneralData& SectionOf(const std::string& name) const { return Section(name); }
    const TsMaskData* MaskOf(const std::string& s, const std::string& k) const { return Mask(s, k); }
};

const EdgeCase kEdgeCases[] = {
    {"BangWithFourWordsComputesWidths", nullptr,
     [](auto& t, auto&, auto& skin) {
         // The downcast holds because FolderSkin passes *this, which is a SkinEdgeCases.
         const TsMaskData* m = static_cast<const SkinEdgeCases&>(t).MaskOf("GLOBALINFO", "BICONCLOSE");
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->DrawMode, 1);
         // With only four words after the bang, the widths are derived from the image. For
         // example, a 120-pixel-wide image gives a WL of 120/12 = 10, and a 60-pixel-high one
         // gives a WT of 60/6 = 5.
         EXPECT_EQ(m->WL, skin.Mask("GLOBALINFO", "BICONCLOSE")->Width() / (4 * 3));
         EXPECT_EQ(m->WT, skin.Mask("GLOBALINFO", "BICONCLOSE")->Height() / (2 * 3));
     }},
    {"BangWithNineWordsTakesTheGivenWidths", nullptr,
     [](auto& t, auto&, auto&) {
         const TsMaskData* m = static_cast<const SkinEdgeCases&>(t).MaskOf("GLOBALINFO", "BICONHELP");
         ASSERT_NE(m, nullptr);
         // With nine words, the four widths and the draw mode are taken as written instead of
         // being derived.
         EXPECT_EQ(m->WL, 2);
         EXPECT_EQ(m->WT, 3);
         EXPECT_EQ(m->WR, 4);
         EXPECT_EQ(m->WB, 5);
         EXPECT_EQ(m->DrawMode, 4);
     }},
    {"ImgTypeSevenIsAPngGlyph", nullptr,
     [](auto& t, auto&, auto&) {
         const TsMaskData* m = static_cast<const SkinEdgeCases&>(t).MaskOf("GLOBALINFO", "RADIOGRAYED");
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->ImgType, itisaPngGlyph);
     }},
    {"CaretWithBorderWidthThree",
     [](SkinGenerator& s) {
         MaskRequest caret;
         caret.form = ImageForm::Caret;
         caret.imageCount = 2;
         caret.maskType = 1;
         // For a caret image, each of the four widths equals the border width, here 3.
         caret.borderWidth = 3;
         caret.drawMode = 2;
         s.AddImage("PANEL", "CARETBORDER", caret);
     },
     [](auto& t, auto&, auto&) {
         const TsMaskData* m = static_cast<const SkinEdgeCases&>(t).MaskOf("PANEL", "CARETBORDER");
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->WL, 3);
         EXPECT_EQ(m->WT, 3);
         EXPECT_EQ(m->WR, 3);
         EXPECT_EQ(m->WB, 3);
         EXPECT_EQ(m->BorderWidth, 3);
         EXPECT_EQ(m->DrawMode, 2);
     }},
    {"HashExample", nullptr,
     [](auto& t, auto&, auto&) {
         const TsMaskData* m = static_cast<const SkinEdgeCases&>(t).MaskOf("LISTS", "BORDERSMASK");
         ASSERT_NE(m, nullptr);
         // R spans 30 pixels across 3 images, so each state is 10 wide. The entry has no Bmp of
         // its own, so it lives in the master bitmap.
         const RECT r{10, 0, 40, 19};
         EXPECT_TRUE(EqualRect(&m->R, &r));
         EXPECT_EQ(m->ImageCount, 3);
         EXPECT_EQ(m->MaskType, 1);
         EXPECT_EQ(m->BorderWidth, 0);
         EXPECT_EQ(m->DrawMode, 1);
         EXPECT_EQ(m->WL, 3);
         EXPECT_EQ(m->WR, 3);
         EXPECT_EQ(m->WT, 3);
         EXPECT_EQ(m->WB, 3);
         EXPECT_EQ(m->Bmp, nullptr);
     }},
    {"HashAloneAddsNothing", [](SkinGenerator& s) { s.Set("LISTS", "LONEHASH", "#"); },
     [](auto& t, auto& m, auto& skin) {
         // A lone hash sign adds no entry; the mask table keeps exactly the default skin's size.
         EXPECT_EQ(static_cast<const SkinEdgeCases&>(t).MaskOf("LISTS", "LONEHASH"), nullptr);
         EXPECT_EQ(m.ma.size(), skin.ExpectedMasks().size());
     }},
    {"StatesMissingMeansFourAndHotKeysRead",
     [](SkinGenerator& s) {
         // Without STATES the section counts 4 states, and HOTCOLOR is read into Props[1], the hot
         // look.
         s.Drop("EDIT", "STATES");
         s.Set("EDIT", "HOTCOLOR", 0x123456);
     },
     [](auto& t, auto&, auto&) {
         const TsGeneralData& g = static_cast<const SkinEdgeCases&>(t).SectionOf("EDIT");
         EXPECT_EQ(g.States, 4);
         EXPECT_EQ(g.HotColor, 0x123456);
         EXPECT_EQ(g.Props[1].Color, 0x123456);
     }},
    {"StatesOneCopiesTheNormalLook",
     [](SkinGenerator& s) {
         // With one state the hot colour is cleared to 0. Props[1] copies the normal colour and
         // points at the same gradient array as Props[0].
         s.Set("EDIT", "STATES", 1);
         s.Set("EDIT", "COLOR", 0x0000AA);
         s.Set("EDIT", "HOTCOLOR", 0x123456);
     },
     [](auto& t, auto&, auto&) {
         const TsGeneralData& g = static_cast<const SkinEdgeCases&>(t).SectionOf("EDIT");
         EXPECT_EQ(g.States, 1);
         EXPECT_EQ(g.HotColor, 0);
         EXPECT_EQ(g.Props[1].Color, 0x0000AA);
         EXPECT_EQ(g.Props[1].GradientArray, g.Props[0].GradientArray);
     }},
    {"ColorMinusOneTakesTheParentsColor",
     [](SkinGenerator& s) {
         s.Set("PANEL", "COLOR", 255);
         // A colour of -1 is replaced by the parent's colour, so PANEL_LOW ends up with PANEL's
         // 255.
         s.Set("PANEL_LOW", "COLOR", -1);
     },
     [](auto& t, auto&, auto&) { EXPECT_EQ(static_cast<const SkinEdgeCases&>(t).SectionOf("PANEL_LOW").Color, 255); }},
    {"SelfParentWithoutColorGetsWhite",
     [](SkinGenerator& s) {
         s.Drop("GROUPBOX", "COLOR");
         // A section that names itself as parent and has no colour resolves to white rather than
         // to anything inherited.
         s.Set("GROUPBOX", "PARENTCLASS", "GROUPBOX");
     },
     [](auto& t, auto&, auto&) {
         EXPECT_EQ(static_cast<const SkinEdgeCases&>(t).SectionOf("GROUPBOX").Color, 0xFFFFFF);
     }},
    {"GradientDataMissing",
     [](SkinGenerator& s) {
         s.Drop("BUTTON", "GRADIENTDATA");
         // Without gradient data the text is one space and the array is empty. The percent is
         // forced to 0 even though 60 was written.
         s.Set("BUTTON", "GRADIENTPERCENT", 60);
     },
     [](auto& t, auto&, auto&) {
         const TsGeneralData& g = static_cast<const SkinEdgeCases&>(t).SectionOf("BUTTON");
         EXPECT_EQ(g.GradientData, L" ");
         EXPECT_TRUE(g.GradientArray->empty());
         EXPECT_EQ(g.GradientPercent, 0);
     }},
    {"GradientStepsSharedWithTheNormalLook",
     [](SkinGenerator& s) { s.Set("BUTTON", "GRADIENTDATA", "255;65280;40;0;0;65280;16711680;60;0;0"); },
     [](auto& t, auto&, auto&) {
         const TsGeneralData& g = static_cast<const SkinEdgeCases&>(t).SectionOf("BUTTON");
         ASSERT_EQ(g.GradientArray->size(), 2u);
         EXPECT_EQ((*g.GradientArray)[1].Color2, 16711680);
         EXPECT_EQ(g.Props[0].GradientArray, g.GradientArray);
     }},
    {"ShowFocusTrueInAnyCaseYesIsNot",
     [](SkinGenerator& s) {
         // Only "true" counts, in any letter case; "yes" reads as false.
         s.Set("BUTTON", "SHOWFOCUS", "tRuE");
         s.Set("EDIT", "SHOWFOCUS", "yes");
     },
     [](auto& t, auto&, auto&) {
         EXPECT_TRUE(static_cast<const SkinEdgeCases&>(t).SectionOf("BUTTON").ShowFocus);
         EXPECT_FALSE(static_cast<const SkinEdgeCases&>(t).SectionOf("EDIT").ShowFocus);
     }},
    {"JpegSizesDecideTextureOrPattern", nullptr,
     [](auto& t, auto& m, auto& skin) {
         // When the generator could not write JPEGs, it dropped them, so there is nothing to
         // check.
         if (skin.JpegsDropped()) GTEST_SKIP() << "no JPEG encoder on this system";
         const TsMaskData* big2 = static_cast<const SkinEdgeCases&>(t).MaskOf("BIG2", "PATTERN");
         ASSERT_NE(big2, nullptr);  // 1000 x 899: a texture
         EXPECT_EQ(big2->ImgType, itisaTexture);
         // The boundary lies between heights 899 and 900 at a width of 1000. The smaller image
         // becomes a texture in the mask table, while the larger becomes pattern 0 and gets no
         // mask entry.
         EXPECT_EQ(big2->R.bottom, 899);
         EXPECT_EQ(m.GetPatternIndex(m.GetSkinIndex(L"BIG"), L"BIG", L"PATTERN"), 0);  // 1000 x 900: a pattern
         EXPECT_EQ(static_cast<const SkinEdgeCases&>(t).MaskOf("BIG", "PATTERN"), nullptr);
     }},
    {"ZeroImageCountWithWidthsGiven", [](SkinGenerator& s) { AddZeroCountMask(s, true); },
     [](auto&, auto& m, auto& skin) {
         // Asking for the left width of a zero-count mask returns the whole image width and leaves
         // ImageCount at 1. The call therefore changes the table, which is why the manager is cast
         // to non-const.
         const int i = m.GetMaskIndex(L"ZEROCOUNT", L"BORDERSMASK");
         ASSERT_GE(i, 0);
         auto& manager = const_cast<TsSkinManager&>(m);
         EXPECT_EQ(m.ma[static_cast<size_t>(i)].ImageCount, 0);
         EXPECT_EQ(MaskStateWidth(m.ma[static_cast<size_t>(i)]), 0);
         EXPECT_EQ(manager.MaskWidthLeft(i), skin.Mask("ZEROCOUNT", "BORDERSMASK")->Width());
         EXPECT_EQ(m.ma[static_cast<size_t>(i)].ImageCount, 1);
     }},
    {"NoGlobalInfoLeavesTheGlobalIndexesAbsent", [](SkinGenerator& s) { s.DropSection("GLOBALINFO"); },
     [](auto&, auto& m, auto&) {
         // Without GLOBALINFO, every index taken from it stays -1, but indexes of other sections,
         // such as the top tabs, are still found.
         const TConstantSkinData& c = m.ConstData;
         EXPECT_EQ(c.IndexGLobalInfo, -1);
         EXPECT_EQ(c.ExBorder, -1);
         EXPECT_EQ(c.CheckBoxChecked, -1);
         EXPECT_EQ(c.SmallCheckBoxGrayed, -1);
         EXPECT_GE(c.IndexTabTop, 0);
     }},
};

TEST_P(SkinEdgeCases, FolderSkin) {
    SkinGenerator skin;
    // The change must come before Load, since Load writes and reads the skin as it stands; false
    // loads it as a folder.
    if (GetParam().change) GetParam().change(skin);
    Load(skin, false);
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    GetParam().check(*this, *manager, skin);
}

INSTANTIATE_TEST_SUITE_P(Table, SkinEdgeCases, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Common sections --------------------------------------------------------------

class CommonSectionsTest : public mgrtest::ManagerTest {};

TEST_F(CommonSectionsTest, AddSectionsAndImages) {
    SkinGenerator skin;
    const CommonSectionsSample sample = MakeCommonSections(skin);
    WriteFolder(skin, L"Test");
    // The common-section files go into the same skin folder after the skin itself is written,
    // before the skin is named.
    ASSERT_TRUE(sample.WriteFiles(dir / L"Test"));
    TStringList lines;
    for (const std::string& line : sample.lines) lines.Add(Wide(line));
    manager->SetSkinName(L"Test");
    manager->SetCommonSections(lines);  // reloads the skin with them
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];

    // The stored list holds the lines in the stripped form the sample gives, one for one.
    const std::vector<std::string> stripped = sample.StrippedLines();
    ASSERT_EQ(manager->CommonSections()->Count(), static_cast<int>(stripped.size()));
    for (size_t i = 0; i < stripped.size(); ++i)
        EXPECT_EQ((*manager->CommonSections())[static_cast<int>(i)], Wide(stripped[i]));

    // A new section with a parent keeps its own colour but takes the parent's state count. One
    // without a parent gets 3 states and white.
    EXPECT_EQ(Section(sample.withParent).Color, sample.withParentColor);
    EXPECT_EQ(Section(sample.withParent).States, Section(sample.parentOfWithParent).States);
    EXPECT_EQ(Section(sample.withoutParent).States, 3);
    EXPECT_EQ(Section(sample.withoutParent).Color, 0xFFFFFF);
    EXPECT_EQ(Section(sample.existing).Color, static_cast<TColor>(skin.Int(sample.existing, "COLOR")));
    int copies = 0;
    // An existing section named again in the common sections is not added a second time.
    for (const TsGeneralData& g : manager->gd) copies += g.ClassName == Wide(sample.existing);
    EXPECT_EQ(copies, 1);

    // A hash mask lives in the master bitmap, while a bitmap file mask has its own image.
    const TsMaskData* hash = Mask(sample.images, "BORDERSMASK");
    ASSERT_NE(hash, nullptr);
    EXPECT_TRUE(EqualRect(&hash->R, &sample.hashMask.r));
    EXPECT_EQ(hash->Bmp, nullptr);
    const TsMaskData* bitmap = Mask(sample.images, "GLYPHMASK");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->Bmp, nullptr);
    EXPECT_EQ(bitmap->Bmp->Width(), sample.bitmapMask.Width());
    if (sample.jpegPattern) {
        bool found = false;
        for (const TsPatternData& p : manager->pa) found |= p.ClassName == Wide(sample.images);
        EXPECT_TRUE(found) << "a common-sections JPEG is a pattern whatever its size";
    }
}

// ---- Mask geometry ----------------------------------------------------------------

TEST(MaskGeometryTest, StateSizes) {
    struct Row {
        RECT r;
        int imageCount, maskType, width, height;
    };
    // The rows fit width = R's width / image count, truncated, and height = R's height / (mask
    // type + 1). For example, 31/4 gives 7 and 30/5 gives 6; a zero count gives 0 for both.
    const Row rows[] = {
        {{0, 0, 30, 31}, 3, 1, 10, 15}, {{0, 0, 30, 31}, 0, -1, 0, 0}, {{0, 0, 30, 31}, 1, 0, 30, 31},
        {{5, 5, 35, 35}, 2, 2, 15, 10}, {{0, 0, 31, 30}, 4, 4, 7, 6},
    };
    for (const Row& row : rows) {
        TsMaskData m;
        m.R = row.r;
        m.ImageCount = row.imageCount;
        m.MaskType = row.maskType;
        EXPECT_EQ(MaskStateWidth(m), row.width);
        EXPECT_EQ(MaskStateHeight(m), row.height);
    }
}

// WL and WB win where set (7 and 9). With no band, the top falls back to the state height, 40/2 =
// 20. A border width of 4 gives the right width of entry 1. Entry 2, with neither, takes the state
// width, 60/2 = 30.
TEST(MaskGeometryTest, BorderWidthsTakeTheBandThenTheBorderThenTheState) {
    TsSkinManager manager;
    TsMaskData m;
    m.R = {0, 0, 60, 40};
    m.ImageCount = 2;
    m.MaskType = 1;
    manager.ma = {m, m, m};
    manager.ma[0].WL = 7;
    manager.ma[0].WB = 9;
    manager.ma[1].BorderWidth = 4;
    EXPECT_EQ(manager.MaskWidthLeft(0), 7);
    EXPECT_EQ(manager.MaskWidthBottom(0), 9);
    EXPECT_EQ(manager.MaskWidthTop(0), 20);
    EXPECT_EQ(manager.MaskWidthRight(1), 4);
    EXPECT_EQ(manager.MaskWidthLeft(2), 30);
    EXPECT_EQ(manager.MaskWidthTop(2), 20);
    manager.ma.clear();
}

}  // namespace

namespace {

using namespace skingen;

// Values a hand-edited or damaged skin may hold: each loads without a
// crash, either skipped or as a load error the box reports.
TEST(HostileValuesTest, SkippedOrReportedNeverFatal) {
    // Each value goes into a title-button key of a skin that also has a hue offset. Error rows
    // expect exactly one reported box, and the others expect none and an active skin.
    struct Row {
        const char* value;
        bool error;
    };
    const Row rows[] = {
        {"!MISSING.BMP!3!1!0", false},
        {"!NOEXTENSION!3!1!0", false},
        {"!x!y!z", false},
        {"!BUTTON_BORDERSMASK.BMP!abc!def!9999!-5!-5!-5!-5!x", false},
        {"MISSING.BMP", false},
        {"@abc", true},
        {"^0001,0002", true},
        {"~0000,0000,9999,9999,xx", true},
        {"@-100,-100,9000,9000,3,1", false},
        {"#(a,b,c,d)(x,y)", false},
        {"#(100000,100000,-5,-5)(0,-3,-7,-9)", false},
        {"#", false},
        {"MISSING.JPG", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        mgrtest::CaughtBoxes boxes;
        ScratchDir dir(L"hostile");
        SkinGenerator skin;
        skin.Set("GLOBALINFO", "BIKEEPHUE", 1);
        skin.Set("GLOBALINFO", "SICONMIN", row.value);  // a title button kept from the hue change
        ASSERT_TRUE(skin.WriteFolder(dir / L"Odd"));
        TsSkinManager manager;
        manager.SetSkinDirectory(dir.path());
        manager.SetHueOffset(30);
        manager.SetSkinName(L"Odd");
        EXPECT_EQ(boxes.Texts().size(), row.error ? 1u : 0u);
        if (!row.error) {
            EXPECT_TRUE(manager.SkinData->Active);
            // Finding the PANEL section shows that the rest of the skin loaded past the odd value.
            EXPECT_EQ(manager.GetSkinIndex(L"PANEL") >= 0, true);
        }
    }
}

TEST(HostileValuesTest, BadStrictNumbersAndMissingFolders) {
    mgrtest::CaughtBoxes boxes;
    ScratchDir dir(L"hostile");
    SkinGenerator skin;
    skin.Set("GLOBALINFO", "SHADOW1OFFSET", "1e9");
    skin.Set("GLOBALINFO", "VERSION", "seven");
    skin.Set("BUTTON", "STATES", "many");
    ASSERT_TRUE(skin.WriteFolder(dir / L"Odd"));
    TsSkinManager manager;
    // The first attempt points at a folder that does not exist: it leaves the manager inactive and
    // reports nothing.
    manager.SetSkinDirectory(dir.path() + L"Nowhere\\");
    manager.SetSkinName(L"Odd");
    EXPECT_FALSE(manager.Active());  // nothing there and no stored skins
    EXPECT_TRUE(boxes.Texts().empty());
    manager.SetSkinDirectory(dir.path());
    manager.SetActive(true);
    // Once the real folder loads, exactly one box appears, and it names the 1e9 offset; the bad
    // version and state count add no box of their own.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(L"1e9"), std::wstring::npos);
}

}  // namespace
