// Captions in a section's font colours: the outline copies composed over
// the text's own shape, the disabled mixes, the embossed unskinned text,
// the control's hue and saturation, the glow into its cache bitmap and the
// parent's font section, on sections the tests fill by hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/ColorAdjustment.h"
#include "imaging/TextGlow.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/SkinnedText.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/TextTestSupport.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace texttest;

// Each canvas is filled with this white, and Covered compares against it to find the pixels that a
// drawing changed.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Single line from the top left, so the text lands on the same pixels in every drawing and the one
// shape from Shape() fits all the tests.
constexpr UINT kFlags = DT_LEFT | DT_TOP | DT_SINGLELINE;
constexpr RECT kTextRect{10, 6, 110, 36};
const std::wstring kText = L"Hg";

// A control that owns skin data and hands its messages to the common front.
template <class Base>
class TSkinned : public Base {
public:
    // The control's skin data is made with the control as its owner; the messages below go to it
    // first.
    explicit TSkinned(TComponent* owner) : Base(owner) { sd = std::make_unique<TsCommonData>(this, true); }
    ~TSkinned() override { sd.reset(); }
    void WndProc(TMessage& m) override {
        // A message that the common front reports as handled stops here; the rest reach the base
        // control's window procedure.
        if (HandleCommonMessage(m, sd.get())) return;
        Base::WndProc(m);
    }
    std::unique_ptr<TsCommonData> sd;
};
using TSkinnedControl = TSkinned<TCustomControl>;
using TSkinnedPanel = TSkinned<TCustomPanel>;

// -1 for an outline side means no copy on that side; ExpectComposed skips those sides.
TsFontColor Font(TColor color, TColor left = -1, TColor top = -1, TColor right = -1, TColor bottom = -1) {
    TsFontColor f;
    f.Color = color;
    f.Left = left, f.Top = top, f.Right = right, f.Bottom = bottom;
    return f;
}

// The outline copies in drawing order: each later copy covers the earlier.
struct Shift {
    // A pointer to a TsFontColor member, so one table serves all four sides.
    TColor TsFontColor::*color;
    int dx, dy;
};
// Left draws the copy one pixel to the left: pixel (x, y) is in it when the shape holds (x - dx,
// y) = (x + 1, y).
constexpr Shift kShifts[] = {
    {&TsFontColor::Left, -1, 0}, {&TsFontColor::Top, 0, -1}, {&TsFontColor::Right, 1, 0}, {&TsFontColor::Bottom, 0, 1}};

// What the text with its outline copies leaves, composed from the shape S
// of the text drawn once: S in the main colour; else the last copy whose
// shifted shape holds the pixel; else white. `adjust` changes each colour.
template <class Adjust>
void ExpectComposed(TBitmap* bmp, const PixelSet& shape, const TsFontColor& f, Adjust adjust) {
    // Every mismatch is counted, but only the first five are reported, so a wrong drawing does not
    // flood the output.
    int mismatches = 0;
    for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x) {
            uint32_t expected = Rgb(kWhite);
            if (shape.count({x, y})) {
                expected = GdiPixel(adjust(f.Color));
            } else {
                // The copies are walked from last to first, so the first hit is the copy drawn on
                // top. For Bottom (0, 1), pixel (5, 8) is covered when the shape holds (5, 7).
                for (int i = 3; i >= 0; --i) {
                    const Shift& s = kShifts[i];
                    if (f.*s.color != -1 && shape.count({x - s.dx, y - s.dy})) {
                        expected = GdiPixel(adjust(f.*s.color));
                        break;
                    }
                }
            }
            // The pre-increment counts this mismatch before it is compared with 5.
            if (Rgb(Px(bmp, x, y)) != expected && ++mismatches <= 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << Px(bmp, x, y) << " != " << expected;
        }
    EXPECT_EQ(mismatches, 0);
}

// Leaves the colour as it is, apart from ColorToRGB turning system colour values into plain RGB.
TColor Same(TColor c) { return ColorToRGB(c); }

class SkinnedTextTest : public testing::Test {
protected:
    void SetUp() override {
        // The test stops here unless manager_ is the default manager, since the writing calls
        // below pass a null manager or none.
        ASSERT_EQ(DefaultSkinManager, &manager_);
        // BUTTON's state 0 uses the font colour RGB(10, 20, 30) and state 1, the hot state, uses
        // RGB(0, 90, 0); the hot tests expect the latter.
        TsGeneralData& button = AddSection(L"BUTTON", RGB(240, 240, 200));
        button.Props[0].FontColor = Font(RGB(10, 20, 30));
        button.Props[1].FontColor = Font(RGB(0, 90, 0));
        form_.reset(TCustomForm::New<TForm>(nullptr));
        form_->SetBounds(0, 0, 300, 200);
        shape_ = Shape();
    }

    TsGeneralData& AddSection(const std::wstring& name, TColor color) {
        TsGeneralData s;
        s.ClassName = name;
        // Two states, and state 1 starts as a copy of state 0, so the hot state has the same
        // colours unless a test sets its own.
        s.States = 2;
        s.Color = color;
        s.Props[0].Color = color;
        s.Props[1] = s.Props[0];
        manager_.gd.push_back(s);
        return manager_.gd.back();
    }
    TsGeneralData& Section(const std::wstring& name) {
        // Looks the section up by name through GetSkinIndex each time, rather than keeping the
        // reference that AddSection returned.
        return manager_.gd[static_cast<size_t>(manager_.GetSkinIndex(name))];
    }

    // A 120 x 44 canvas with the plain font, so every drawing matches the font that Shape() used.
    std::unique_ptr<TBitmap> Canvas(uint32_t fill = kWhite) {
        auto bmp = Filled(120, 44, fill);
        PlainFont(bmp->Canvas());
        return bmp;
    }
    // The pixels the text covers when drawn once.
    PixelSet Shape() {
        auto bmp = Canvas();
        // A clear brush, so only the glyph pixels change and nothing fills the box behind the
        // text.
        bmp->Canvas()->Brush()->SetStyle(bsClear);
        RECT r = kTextRect;
        DrawTextW(bmp->Canvas()->Handle(), kText.c_str(), static_cast<int>(kText.size()), &r, kFlags);
        // GDI may batch its drawing; the flush makes sure the text is in the bitmap before its
        // pixels are read.
        GdiFlush();
        return Covered(bmp.get(), kWhite);
    }

    template <class T = TSkinnedControl>
    T* Control(const std::wstring& section, TWinControl* parent = nullptr) {
        // The form owns the control and frees it. An empty section leaves the control with no
        // section set.
        auto* c = new T(form_.get());
        c->SetBounds(10, 10, 120, 44);
        c->SetParent(parent ? parent : form_.get());
        if (!section.empty()) c->sd->SetSkinSection(section);
        return c;
    }

    TsSkinManager manager_;
    TOwnedComponent<TForm> form_;
    PixelSet shape_;
};

// ----------------------------------------------------------- section text

TEST_F(SkinnedTextTest, OutlineCopiesAroundTheText) {
    const TColor main = RGB(10, 20, 30);
    const TColor l = RGB(200, 0, 0), t = RGB(0, 200, 0), r = RGB(0, 0, 200), b = RGB(200, 200, 0);
    // Each side alone, then all four, then left and right only; the drawing must match the
    // composition in each case.
    const TsFontColor rows[] = {
        Font(main),                 // every copy -1: the text once
        Font(main, l),              // one copy each
        Font(main, -1, t),          //
        Font(main, -1, -1, r),      //
        Font(main, -1, -1, -1, b),  //
        Font(main, l, t, r, b),     // all four, each over the one before
        Font(main, l, -1, r),       //
    };
    ASSERT_FALSE(shape_.empty());
    for (const TsFontColor& f : rows) {
        Section(L"BUTTON").Props[0].FontColor = f;
        auto bmp = Canvas();
        // State 0 with a null manager; the index alone picks the section.
        WriteSectionText(bmp->Canvas(), kText, true, kTextRect, kFlags, manager_.GetSkinIndex(L"BUTTON"), 0, nullptr);
        SCOPED_TRACE(testing::Message() << f.Left << " " << f.Top << " " << f.Right << " " << f.Bottom);
        ExpectComposed(bmp.get(), shape_, f, Same);
    }
}

TEST_F(SkinnedTextTest, SectionStatesAndDisabledMix) {
    const int index = manager_.GetSkinIndex(L"BUTTON");
    Section(L"BUTTON").Props[0].FontColor = Font(RGB(10, 20, 30), RGB(200, 0, 0));
    auto hot = Canvas();
    // The hot state 1 takes state 1's font colour only, so the left copy set on state 0 does not
    // appear.
    WriteSectionText(hot->Canvas(), kText, true, kTextRect, kFlags, index, 1, &manager_);
    ExpectComposed(hot.get(), shape_, Font(RGB(0, 90, 0)), Same);
    // Disabled: 40 % font colour, 60 % section colour, no outline copies.
    auto disabled = Canvas();
    WriteSectionText(disabled->Canvas(), kText, false, kTextRect, kFlags, index, 0, &manager_);
    // Mixed at 0.4: R = 0.4 x 10 + 0.6 x 240 = 148, G = 0.4 x 20 + 0.6 x 240 = 152, B = 0.4 x 30 +
    // 0.6 x 200 = 132, so roughly RGB(148, 152, 132), with no outline copies.
    ExpectComposed(disabled.get(), shape_, Font(MixColors(RGB(10, 20, 30), RGB(240, 240, 200), 0.4)), Same);
    // The call leaves the mixed colour set as the canvas font's colour.
    EXPECT_EQ(disabled->Canvas()->Font()->Color(), MixColors(RGB(10, 20, 30), RGB(240, 240, 200), 0.4));
}

TEST_F(SkinnedTextTest, SectionTextNothingToDraw) {
    // -1 and 99 both lie outside the sections that were added, so nothing may be drawn.
    for (const int index : {-1, 99}) {
        auto bmp = Canvas();
        WriteSectionText(bmp->Canvas(), kText, true, kTextRect, kFlags, index, 0, nullptr);
        EXPECT_TRUE(Covered(bmp.get(), kWhite).empty()) << index;
    }
    auto bmp = Canvas();
    WriteSectionText(bmp->Canvas(), L"", true, kTextRect, kFlags, manager_.GetSkinIndex(L"BUTTON"), 0, nullptr);
    WriteSectionTextCompat(bmp->Canvas(), L"", true, kTextRect, kFlags, 0, 0, nullptr);
    EXPECT_TRUE(Covered(bmp.get(), kWhite).empty());
    // The older form draws what the plain one draws.
    WriteSectionTextCompat(bmp->Canvas(), kText, true, kTextRect, kFlags, manager_.GetSkinIndex(L"BUTTON"), 0, nullptr);
    ExpectComposed(bmp.get(), shape_, Font(RGB(10, 20, 30)), Same);
}

// ----------------------------------------------------------- control text

TEST_F(SkinnedTextTest, UnskinnedOrOwnFontIsPlainOrEmbossed) {
    // One control with no section and one skinned control with its own font; both must draw the
    // way unskinned text is drawn.
    auto* unskinned = Control(L"");
    auto* ownFont = Control(L"BUTTON");
    ownFont->sd->FCustomFont = true;
    for (TSkinnedControl* c : {unskinned, ownFont}) {
        auto enabled = Canvas();
        WriteControlText(enabled->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), false);
        // Enabled, both draw in black with no outline copies.
        ExpectComposed(enabled.get(), shape_, Font(clBlack), Same);
        // Highlight one pixel down-right, shadow on top (over a ground
        // that is neither).
        constexpr uint32_t kGround = 0xFF405060u;
        // A ground that differs from both the shadow and the highlight colours, so each expected
        // pixel can be told apart.
        auto disabled = Canvas(kGround);
        WriteControlText(disabled->Canvas(), kText, false, kTextRect, kFlags, c->sd.get(), false);
        int highlights = 0, mismatches = 0;
        for (int y = 0; y < disabled->Height(); ++y)
            for (int x = 0; x < disabled->Width(); ++x) {
                uint32_t expected = Rgb(kGround);
                // Shape pixels are in the shadow colour. A pixel is highlight when its up-left
                // neighbour is in the shape, so the highlight is the shape moved by (+1, +1) and
                // drawn under the shadow.
                if (shape_.count({x, y}))
                    expected = GdiPixel(ColorToRGB(clBtnShadow));
                else if (shape_.count({x - 1, y - 1}))
                    expected = GdiPixel(ColorToRGB(clBtnHighlight)), ++highlights;
                mismatches += Rgb(Px(disabled.get(), x, y)) != expected;
            }
        EXPECT_EQ(mismatches, 0);
        // Requires at least one highlight pixel, so a drawing with no highlight at all cannot
        // pass.
        EXPECT_GT(highlights, 0);
    }
}

TEST_F(SkinnedTextTest, ControlColoursTakeHueAndSaturation) {
    // Outline copies on left, right and bottom, with none on top, so the hue and saturation
    // changes reach each outline colour as well.
    const TsFontColor f = Font(RGB(30, 60, 160), RGB(200, 40, 40), -1, RGB(40, 160, 40), RGB(90, 90, 10));
    Section(L"BUTTON").Props[0].FontColor = f;
    auto* c = Control(L"BUTTON");
    struct Row {
        int hue, saturation;
    } rows[] = {{0, 0}, {60, 0}, {0, -50}, {200, 30}};
    for (const Row& row : rows) {
        c->sd->FHUEOffset = row.hue;
        c->sd->FSaturation = row.saturation;
        auto bmp = Canvas();
        WriteControlText(bmp->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), false);
        SCOPED_TRACE(testing::Message() << row.hue << " " << row.saturation);
        // Mirrors the order: the hue first, then the saturation, each applied only when it is
        // nonzero.
        ExpectComposed(bmp.get(), shape_, f, [&](TColor color) {
            if (row.hue) color = ChangeColorHue(row.hue, color);
            if (row.saturation) color = ChangeColorSaturation(color, row.saturation);
            return ColorToRGB(color);
        });
    }
    // Disabled: the font colour mixed with the skin's global colour, then changed.
    c->sd->FHUEOffset = 60;
    c->sd->FSaturation = 0;
    auto disabled = Canvas();
    WriteControlText(disabled->Canvas(), kText, false, kTextRect, kFlags, c->sd.get(), false);
    // Disabled: the font colour mixed 0.4 with the manager's global colour, then the hue shifted
    // by 60, with no outline copies.
    ExpectComposed(disabled.get(), shape_, Font(MixColors(f.Color, manager_.GetGlobalColor(), 0.4)),
                   [](TColor color) { return ColorToRGB(ChangeColorHue(60, color)); });
    // Hot takes the hot state's colours.
    c->sd->FHUEOffset = 0;
    auto hot = Canvas();
    WriteControlText(hot->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), true);
    ExpectComposed(hot.get(), shape_, Font(RGB(0, 90, 0)), Same);
}

// A hot caption of the "WEBBUTTON" section is underlined, whether or not
// the skin has that section (the control is then drawn unskinned).
TEST_F(SkinnedTextTest, WebButtonUnderlinedWhenHot) {
    // Made before the WEBBUTTON section exists, so this control stays unskinned; the ASSERT below
    // checks that.
    auto* unskinned = Control(L"WEBBUTTON");  // made before the skin has the section
    AddSection(L"WEBBUTTON", RGB(255, 255, 255)).Props[1].FontColor = Font(RGB(0, 0, 255));
    auto* web = Control(L"WEBBUTTON");
    auto* button = Control(L"BUTTON");
    ASSERT_FALSE(unskinned->sd->Skinned());
    ASSERT_TRUE(web->sd->Skinned());
    struct Row {
        TSkinnedControl* control;
        bool hot, underlined;
    } rows[] = {{web, false, false},
                {web, true, true},
                {button, true, false},
                {unskinned, false, false},
                {unskinned, true, true}};
    for (const Row& row : rows) {
        auto bmp = Canvas();
        WriteControlText(bmp->Canvas(), kText, true, kTextRect, kFlags, row.control->sd.get(), row.hot);
        // The font style left on the canvas after the call shows whether underline was used.
        EXPECT_EQ((bmp->Canvas()->Font()->Style() & fsUnderline) != 0, row.underlined) << row.hot;
    }
}

TEST_F(SkinnedTextTest, GlowGoesIntoTheCacheBitmap) {
    TsGeneralData& button = Section(L"BUTTON");
    // A red glow on state 0; the rows below vary the hue and the glow size.
    button.Props[0].GlowColor = RGB(255, 0, 0);
    auto* c = Control(L"BUTTON");
    constexpr uint32_t kCache = 0x00606060u;
    for (const int hue : {0, 120}) {
        for (const uint8_t size : {uint8_t{0}, uint8_t{3}}) {
            Section(L"BUTTON").Props[0].GlowSize = size;
            c->sd->FHUEOffset = hue;
            // A fresh cache for each row, so glow from an earlier row cannot carry over.
            c->sd->FCacheBmp = Filled(120, 44, kCache);
            PlainFont(c->sd->FCacheBmp->Canvas());
            auto bmp = Canvas();
            WriteControlText(bmp->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), false);
            auto expected = Filled(120, 44, kCache);
            PlainFont(expected->Canvas());
            std::unique_ptr<TBitmap> mask;
            // The reference is the same cache with PaintTextGlow applied directly, using the glow
            // colour shifted by the same hue.
            PaintTextGlow(expected.get(), kText, kTextRect, kFlags, 15, size,
                          hue ? ChangeColorHue(hue, RGB(255, 0, 0)) : RGB(255, 0, 0), mask);
            int differing = 0, glowing = 0;
            for (int y = 0; y < 44; ++y)
                for (int x = 0; x < 120; ++x) {
                    // differing counts pixels unlike the reference, and glowing counts pixels
                    // changed from the fill.
                    differing += Px(c->sd->FCacheBmp.get(), x, y) != Px(expected.get(), x, y);
                    glowing += Px(c->sd->FCacheBmp.get(), x, y) != kCache;
                }
            EXPECT_EQ(differing, 0) << hue << " " << int{size};
            // The glow appears when the size is above 0; at size 0 the cache must be left
            // untouched.
            EXPECT_EQ(glowing > 0, size > 0) << hue << " " << int{size};
        }
    }
}

// A check box over a see-through section takes the font colours of the
// nearest parent section that gives its own font.
TEST_F(SkinnedTextTest, SeeThroughControlTakesTheParentsFontSection) {
    TsGeneralData& panel = AddSection(L"PANEL", RGB(50, 50, 50));
    // PANEL gives its own font, so its yellow is the one that a see-through child with a parent
    // font can take.
    panel.GiveOwnFont = true;
    panel.Props[0].FontColor = Font(RGB(250, 250, 0));
    AddSection(L"CHECKBOX", RGB(100, 100, 100)).Props[0].FontColor = Font(RGB(0, 0, 120));
    auto* parent = Control<TSkinnedPanel>(L"PANEL");
    parent->SetBounds(0, 0, 200, 100);
    parent->HandleNeeded();
    auto* box = Control(L"CHECKBOX", parent);
    box->sd->COC = 32;
    box->SetParentFont(true);
    struct Row {
        int transparency;
        bool parentFont;
        TColor expected;
    } rows[] = {{50, true, RGB(250, 250, 0)}, {0, true, RGB(0, 0, 120)}, {50, false, RGB(0, 0, 120)}};
    for (const Row& row : rows) {
        Section(L"CHECKBOX").Props[0].Transparency = row.transparency;
        box->SetParentFont(row.parentFont);
        auto bmp = Canvas();
        WriteControlText(bmp->Canvas(), kText, true, kTextRect, kFlags, box->sd.get(), false);
        SCOPED_TRACE(testing::Message() << row.transparency << " " << row.parentFont);
        ExpectComposed(bmp.get(), shape_, Font(row.expected), Same);
    }
}

TEST_F(SkinnedTextTest, ControlTextNothingForEmptyText) {
    auto* c = Control(L"BUTTON");
    auto bmp = Canvas();
    WriteControlText(bmp->Canvas(), L"", true, kTextRect, kFlags, c->sd.get(), false);
    // The older form with empty text must draw nothing too; 7 is passed as given.
    WriteControlTextCompat(bmp->Canvas(), L"", true, kTextRect, kFlags, c->sd.get(), false, 7);
    EXPECT_TRUE(Covered(bmp.get(), kWhite).empty());
    // The canvas is still white after the empty calls, so the full composition can be checked on
    // it.
    WriteControlTextCompat(bmp->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), false, 7);
    ExpectComposed(bmp.get(), shape_, Font(RGB(10, 20, 30)), Same);
}

// ------------------------------------------------------- a generated skin

// The font colours, outline copies and glow values as a skin file gives
// them to a WEBBUTTON section.
class GeneratedSkinTextTest : public mgrtest::ManagerTest {};

TEST_F(GeneratedSkinTextTest, WebButtonSectionOfASkinFile) {
    skingen::SkinGenerator skin;
    const TColor font = RGB(20, 40, 120), left = RGB(230, 200, 0), hot = RGB(150, 0, 90);
    const TColor glow = RGB(255, 128, 0);
    // Two states, with a normal font colour, a left outline from TCLEFT, a hot font colour and the
    // glow values, all as skin file keys.
    skin.Set("WEBBUTTON", "STATES", 2);
    skin.Set("WEBBUTTON", "COLOR", RGB(250, 250, 250));
    skin.Set("WEBBUTTON", "FONTCOLOR", font);
    skin.Set("WEBBUTTON", "TCLEFT", left);
    skin.Set("WEBBUTTON", "HOTFONTCOLOR", hot);
    skin.Set("WEBBUTTON", "GSIZE", 2);
    skin.Set("WEBBUTTON", "GCOL", glow);
    Load(skin, false);
    const int index = manager->GetSkinIndex(L"WEBBUTTON");
    ASSERT_GE(index, 0);

    // The shape is worked out again with the same steps as SkinnedTextTest's Shape(), since this
    // fixture does not have that member.
    auto shapeBmp = Filled(120, 44, kWhite);
    PlainFont(shapeBmp->Canvas());
    shapeBmp->Canvas()->Brush()->SetStyle(bsClear);
    RECT r = kTextRect;
    DrawTextW(shapeBmp->Canvas()->Handle(), kText.c_str(), static_cast<int>(kText.size()), &r, kFlags);
    GdiFlush();
    const PixelSet shape = Covered(shapeBmp.get(), kWhite);

    auto normal = Filled(120, 44, kWhite);
    PlainFont(normal->Canvas());
    WriteSectionText(normal->Canvas(), kText, true, kTextRect, kFlags, index, 0, manager.get());
    // Expects the font colour with TCLEFT's left copy only; the other sides are -1.
    ExpectComposed(normal.get(), shape, Font(font, left), Same);

    // A control of the section: hot text underlined in the hot colour, the
    // glow of the normal state in its cache bitmap.
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* c = new TSkinnedControl(form.get());
    c->SetBounds(0, 0, 120, 44);
    c->SetParent(form.get());
    c->sd->SetSkinManager(manager.get());
    c->sd->SetSkinSection(L"WEBBUTTON");
    // Setting the section through the loaded manager must resolve to the same index that
    // GetSkinIndex gave.
    ASSERT_EQ(c->sd->SkinIndex, index);
    auto hotBmp = Filled(120, 44, kWhite);
    PlainFont(hotBmp->Canvas());
    // A one-char hot caption; underline and pixels in the hot colour show that the hot state was
    // used.
    WriteControlText(hotBmp->Canvas(), L"x", true, kTextRect, kFlags, c->sd.get(), true);
    EXPECT_NE(hotBmp->Canvas()->Font()->Style() & fsUnderline, 0);
    int hotPixels = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 120; ++x) hotPixels += Rgb(Px(hotBmp.get(), x, y)) == GdiPixel(hot);
    EXPECT_GT(hotPixels, 0);

    // The cache fill is 0x30 in each byte; a glowing pixel must raise bits 16 to 23 above that and
    // keep bits 0 to 7 at or below it.
    constexpr uint32_t kCache = 0x00303030u;
    c->sd->FCacheBmp = Filled(120, 44, kCache);
    PlainFont(c->sd->FCacheBmp->Canvas());
    auto plain = Filled(120, 44, kWhite);
    PlainFont(plain->Canvas());
    WriteControlText(plain->Canvas(), kText, true, kTextRect, kFlags, c->sd.get(), false);
    int glowing = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = Px(c->sd->FCacheBmp.get(), x, y);
            // Unchanged cache pixels are skipped; only the glow's pixels are checked.
            if (p == kCache) continue;
            ++glowing;
            EXPECT_GE((p >> 16) & 0xFF, 0x30u);  // towards the orange glow
            EXPECT_LE(p & 0xFF, 0x30u);
        }
    EXPECT_GT(glowing, 0);
}

}  // namespace
