// The caption buttons of a skinned form on hidden toolkit forms: the images
// picked for the skin and the border style, the sizes, the places (by the
// skin's spacing, alignment and margins, with and without border window),
// the images drawn into the provider's frame cache by state, the hot and
// pressed states, the glow of a hot button, the fade and hint rules, and the
// system menu the form drops with its skin submenu.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

using FormPtr = TOwnedComponent<TForm>;
// DrawnLook fills its reference bitmaps with this same colour. A button's pixels therefore match a
// mask image only when both were drawn over this background.
constexpr TColor kCacheColor = 0x00305070;  // what the frame cache holds before the buttons

// A border window that only stands in the provider's BorderForm.
class StandInBorder : public TacBorderForm {
public:
    // The test sets offsetY directly. Painting, region, form creation and repositioning are empty
    // overrides and MakeRgn returns no region, so attaching this border creates no window through
    // them.
    int offsetY = 0;
    void PaintAll() override {}
    HRGN MakeRgn(int, int) override { return nullptr; }
    void CreateNewForm() override {}
    int OffsetY() override { return offsetY; }
    void UpdateExBordersPos(bool, BYTE) override {}
};

// The skin folder, the generator and the manager live for the whole suite in shared. Each test
// gets the manager active, a snapshot of the skin values it may change, and a fresh hidden form
// from Make.
class CaptionButtons : public testing::Test {
protected:
    // Adds two masks under GLOBALINFO to what the generator writes. The other caption images the
    // tests name are also looked up through the generator. The skin is written to the Test
    // subfolder and the manager is pointed at it, so the name set below matches the folder.
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        skingen::SkinGenerator& skin = shared->skin;
        // A close-only image and the user buttons' image, of their own sizes.
        skingen::MaskRequest alone;
        alone.imageCount = 4;
        alone.maskType = 1;
        alone.imgType = 2;
        alone.stateWidth = 18;
        alone.stateHeight = 15;
        skin.AddImage("GLOBALINFO", "BICLOSEALONE", alone);
        // The user image copies the close-only image's mask and image types. Only the count and
        // the state size differ, so the widths 18 and 20 tell the two apart in size checks.
        skingen::MaskRequest user = alone;
        user.imageCount = 3;
        user.stateWidth = 20;
        user.stateHeight = 16;
        skin.AddImage("GLOBALINFO", "TITLEBUTTON", user);
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    // Shared's members are destroyed in reverse order: the manager goes first, and the scratch
    // folder it read from goes last.
    static void TearDownTestSuite() { shared.reset(); }

    // The manager is activated by the first test, and later tests find it already active.
    // savedSkin holds only the values CopyValues copies.
    void SetUp() override {
        manager = shared->manager.get();
        if (!manager->Active()) manager->SetActive(true);
        ASSERT_TRUE(manager->SkinData->Active);
        savedSkin = std::make_unique<TsSkinData>();
        CopyValues(*manager->SkinData, *savedSkin);
        // The press flag is global, so a press left over from an earlier test must not leak into
        // this one.
        CaptionButtonPressed = false;
    }
    // The form, and with it the provider it owns, goes first. Then the skin values and glowing are
    // restored, because several tests change them without undoing the change.
    void TearDown() override {
        form.reset();
        CopyValues(*savedSkin, *manager->SkinData);
        manager->SetAllowGlowing(true);
        CaptionButtonPressed = false;
    }
    // Copies eight fields, not the whole TsSkinData. A test that changes any other skin field must
    // restore it itself.
    static void CopyValues(const TsSkinData& from, TsSkinData& to) {
        to.BISpacing = from.BISpacing;
        to.BIVAlign = from.BIVAlign;
        to.BIRightMargin = from.BIRightMargin;
        to.BITopMargin = from.BITopMargin;
        to.ExCenterOffs = from.ExCenterOffs;
        to.BICloseGlow = from.BICloseGlow;
        to.BIMaxGlow = from.BIMaxGlow;
        to.BIMinGlow = from.BIMinGlow;
    }

    // A hidden form of that style and border icons with a provider, and a
    // frame cache of the form's size filled with kCacheColor.
    void Make(TFormBorderStyle style, TBorderIcons icons = TBorderIcons{biSystemMenu, biMinimize, biMaximize}) {
        // Resetting first destroys the old form and its provider before the new form is built.
        // reset(new) on its own would construct the new form while the old one still existed.
        form.reset();
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBorderStyle(style);
        form->SetBorderIcons(icons);
        form->SetBounds(30, 30, 360, 200);
        // Creates the window handle without showing the form, so the provider attaches to a real
        // window that stays hidden.
        form->HandleNeeded();
        provider = new TsSkinProvider(form.get());  // the form owns it
        // The system menu must exist right after the provider is constructed, because later tests
        // drop it.
        ASSERT_TRUE(provider->SystemMenu);
        MakeCache();
    }
    // The frame cache, and the copy of its caption the frame keeps for
    // repainting single buttons (here all of it but the last column).
    void MakeCache() {
        // The cache is the provider's caption width wide and the form's height tall, and uses 32
        // bits per pixel. The provider takes over both bitmaps and replaces whatever it had, so
        // the buttons are drawn onto a known plain background.
        auto cache = std::make_unique<TBitmap>(provider->CaptionWidth(), form->Height(), pf32bit);
        Fill(cache.get(), kCacheColor);
        provider->FCommonData->FCacheBmp = std::move(cache);
        // Filled with the same colour as the cache, so a single-button repaint that copies from it
        // shows the background DrawnLook expects.
        provider->TempBmp = std::make_unique<TBitmap>(provider->CaptionWidth() - 1, form->Height(), pf32bit);
        Fill(provider->TempBmp.get(), kCacheColor);
    }
    // A new brush is made and deleted on each call. GdiFlush makes the fill finish before any
    // GetPixel read of the bitmap.
    static void Fill(TBitmap* bmp, TColor color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT r{0, 0, bmp->Width(), bmp->Height()};
        FillRect(bmp->Canvas()->Handle(), &r, brush);
        DeleteObject(brush);
        GdiFlush();
    }
    // The manager's index for a GLOBALINFO mask, which is the value a button's ImageIndex holds
    // when it uses that image.
    int Mask(const wchar_t* name) const { return manager->GetMaskIndex(L"GLOBALINFO", name); }
    // What the generator recorded for a mask. Sizes are checked against the values the skin was
    // written with, not against anything the provider computed.
    const skingen::MaskExpect& Expect(const char* key) const { return *shared->skin.Mask("GLOBALINFO", key); }
    TBitmap* Cache() const { return provider->FCommonData->FCacheBmp.get(); }
    static COLORREF Pixel(TBitmap* bmp, int x, int y) { return GetPixel(bmp->Canvas()->Handle(), x, y); }

    // The button's area in the cache against the mask's image of that state
    // and mode drawn on the same background: which (state, mode) it shows;
    // {-1, -1} for none of them (background only, or a wrong place). The
    // last `overlapped` columns are left out (a neighbour draws over them).
    std::pair<int, int> DrawnLook(const TsCaptionButton& button, int imageIndex, int overlapped = 0) const {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(imageIndex)];
        // A button 18 wide with overlapped 1 compares only 17 columns, so a neighbour drawing over
        // its last column cannot spoil the match.
        const int w = button.Rect.right - button.Rect.left - overlapped, h = button.Rect.bottom - button.Rect.top;
        for (int state = 0; state < mask.ImageCount; ++state)
            for (int mode : {1, 2}) {
                TBitmap reference(w, h, pf32bit);
                Fill(&reference, kCacheColor);
                PaintMaskGlyph(&reference, POINT{0, 0}, state, mode, mask, TCacheInfo{});
                // The reference's drawing must be flushed before GetPixel reads it.
                GdiFlush();
                bool same = true;
                for (int y = 0; y < h && same; ++y)
                    for (int x = 0; x < w && same; ++x)
                        same = Pixel(&reference, x, y) == Pixel(Cache(), button.Rect.left + x, button.Rect.top + y);
                if (same) return {state, mode};
            }
        return {-1, -1};
    }

    struct Shared {
        ScratchDir dir{L"capbtnskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    // One instance for the whole suite, built in SetUpTestSuite and released in TearDownTestSuite.
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    std::unique_ptr<TsSkinData> savedSkin;
    FormPtr form;
    // Owned by the form, so it is valid only while form lives. After form.reset it is stale until
    // the next Make.
    TsSkinProvider* provider = nullptr;
};

// ---- Images and sizes ---------------------------------------------------------------

struct IndexCase {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    const wchar_t *close, *min, *max, *help;
    // What HaveAlignment of minimize, maximize and close must be. Help is always expected without
    // it.
    bool alignment;
};

TEST_F(CaptionButtons, ImagesFollowTheBorderStyleAndTheVisibleButtons) {
    // The expected names show the rule. Sizeable and single forms use the large set, with
    // BICLOSEALONE when neither minimize nor maximize is among the icons. Tool windows and dialogs
    // use the small set, and every case uses the large help image.
    const IndexCase cases[] = {
        {"sizeable, all",
         bsSizeable,
         {biSystemMenu, biMinimize, biMaximize},
         L"BICONCLOSE",
         L"BICONMIN",
         L"BICONMAX",
         L"BICONHELP",
         true},
        {"single, minimize only",
         bsSingle,
         {biSystemMenu, biMinimize},
         L"BICONCLOSE",
         L"BICONMIN",
         L"BICONMAX",
         L"BICONHELP",
         true},
        {"sizeable, close only",
         bsSizeable,
         {biSystemMenu},
         L"BICLOSEALONE",
         L"BICONMIN",
         L"BICONMAX",
         L"BICONHELP",
         true},
        {"sizeable, no system menu", bsSizeable, {}, L"BICLOSEALONE", L"BICONMIN", L"BICONMAX", L"BICONHELP", true},
        // Small styles: the small set, and the large help image when the
        // skin has no small one.
        {"tool window", bsToolWindow, {biSystemMenu}, L"SICONCLOSE", L"SICONMIN", L"SICONMAX", L"BICONHELP", false},
        {"dialog",
         bsDialog,
         {biSystemMenu, biMinimize, biMaximize},
         L"SICONCLOSE",
         L"SICONMIN",
         L"SICONMAX",
         L"BICONHELP",
         false},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.style, c.icons);
        // Indexes are checked even for buttons the icons leave out, so every button has its image
        // picked whether shown or not.
        EXPECT_EQ(provider->ButtonClose.ImageIndex, Mask(c.close));
        EXPECT_EQ(provider->ButtonMin.ImageIndex, Mask(c.min));
        EXPECT_EQ(provider->ButtonMax.ImageIndex, Mask(c.max));
        EXPECT_EQ(provider->ButtonHelp.ImageIndex, Mask(c.help));
        EXPECT_EQ(provider->ButtonMin.HaveAlignment, c.alignment);
        EXPECT_EQ(provider->ButtonMax.HaveAlignment, c.alignment);
        EXPECT_EQ(provider->ButtonClose.HaveAlignment, c.alignment);
        EXPECT_FALSE(provider->ButtonHelp.HaveAlignment);
        EXPECT_EQ(provider->ButtonMin.HitCode, static_cast<UINT>(HTMINBUTTON));
        EXPECT_EQ(provider->ButtonMax.HitCode, static_cast<UINT>(HTMAXBUTTON));
        EXPECT_EQ(provider->ButtonClose.HitCode, static_cast<UINT>(HTCLOSE));
        // Not an MDI main form: the MDI buttons take the form's own images.
        EXPECT_EQ(provider->MDIMin.ImageIndex, provider->ButtonMin.ImageIndex);
        EXPECT_EQ(provider->MDIMax.ImageIndex, provider->ButtonMax.ImageIndex);
        EXPECT_EQ(provider->MDIClose.ImageIndex, provider->ButtonClose.ImageIndex);
        EXPECT_TRUE(provider->MDIMin.HaveAlignment);
        // The user buttons' image index is held once by the provider, not per button.
        EXPECT_EQ(provider->UserBtnIndex, Mask(L"TITLEBUTTON"));
    }
}

// The close-only form expects the 18 x 15 state size requested for BICLOSEALONE in SetUpTestSuite.
TEST_F(CaptionButtons, SizesComeFromTheImagesOrStandIn) {
    Make(bsSizeable);
    const auto& big = Expect("BICONCLOSE");
    EXPECT_EQ(provider->CaptionButtonWidth(provider->ButtonClose), big.StateWidth());
    EXPECT_EQ(provider->CaptionButtonWidth(provider->ButtonMax), Expect("BICONMAX").StateWidth());
    EXPECT_EQ(provider->CaptionButtonHeight(), big.StateHeight());
    // The MDI buttons' sizes divide the close image's own bitmap by 3 and 2.
    EXPECT_EQ(provider->MDIButtonWidth(), big.Width() / 3);
    EXPECT_EQ(provider->MDIButtonHeight(), big.Height() / 2);

    Make(bsSizeable, TBorderIcons{biSystemMenu});
    EXPECT_EQ(provider->CaptionButtonWidth(provider->ButtonClose), Expect("BICLOSEALONE").StateWidth());
    EXPECT_EQ(provider->CaptionButtonHeight(), Expect("BICLOSEALONE").StateHeight());

    // Small images lie in the master bitmap: the state width of the mask.
    Make(bsToolWindow);
    EXPECT_EQ(provider->CaptionButtonWidth(provider->ButtonClose), Expect("SICONCLOSE").StateWidth());
    EXPECT_EQ(provider->CaptionButtonHeight(), Expect("SICONCLOSE").StateHeight());

    // Without images: 21 x 21 caption buttons and 16 x 16 MDI buttons.
    provider->ButtonClose.ImageIndex = -1;
    // Both indexes go to -1, so the fallback sizes are checked on the same tool-window form
    // without remaking it.
    provider->MDIClose.ImageIndex = -1;
    EXPECT_EQ(provider->CaptionButtonWidth(provider->ButtonClose), 21);
    EXPECT_EQ(provider->CaptionButtonHeight(), 21);
    EXPECT_EQ(provider->MDIButtonWidth(), 16);
    EXPECT_EQ(provider->MDIButtonHeight(), 16);
}

// Expected: the glyph's width plus 2 when that exceeds the skin's state width, otherwise the state
// width. With the 20-pixel state width requested above, a 17-wide glyph gives max(19, 20) = 20, an
// 18-wide glyph gives 20, and a 25-wide glyph gives 27.
TEST_F(CaptionButtons, UserButtonWidthIsTheLargerOfGlyphAndImage) {
    Make(bsSizeable);
    auto* button = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    const int skinWidth = Expect("TITLEBUTTON").StateWidth();
    EXPECT_EQ(provider->TitleButtonWidth(button), skinWidth);
    for (int glyphWidth : {skinWidth - 3, skinWidth - 2, skinWidth + 5}) {
        button->FGlyph = std::make_unique<TBitmap>(glyphWidth, 8, pf24bit);
        EXPECT_EQ(provider->TitleButtonWidth(button), std::max(glyphWidth + 2, skinWidth)) << glyphWidth;
    }
    button->FGlyph.reset();
    // With neither a glyph nor a user image, the width falls back to 21, the same as caption
    // buttons without an image.
    provider->UserBtnIndex = -1;
    EXPECT_EQ(provider->TitleButtonWidth(button), 21);
}

struct AreaCase {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    int userButtons;  // of which the last is invisible when there are 3
    int visibleSysButtons;
};

// The expected width is built as follows: the right margin 5, plus close, plus each of maximize,
// minimize and help that is present with spacing s. User buttons add 8 plus two widths with
// spacing, since only two are visible. For user buttons only with a standard border, that is 5 + 8
// + 2 × (20 + 3) = 59.
TEST_F(CaptionButtons, ButtonsAreaCountsTheShownButtons) {
    manager->SkinData->BISpacing = 3;
    manager->SkinData->BIRightMargin = 5;
    const AreaCase cases[] = {
        {"all three", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, 0, 3},
        {"with help", bsSizeable, {biSystemMenu, biMinimize, biMaximize, biHelp}, 0, 4},
        {"close only", bsSingle, {biSystemMenu}, 0, 1},
        {"no system menu", bsSizeable, {biMinimize, biMaximize}, 0, 0},
        {"tool window with user buttons", bsToolWindow, {biSystemMenu}, 3, 1},
        {"user buttons only", bsSizeable, {}, 2, 0},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.style, c.icons);
        for (int i = 0; i < c.userButtons; ++i) {
            auto* button = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
            // With three buttons the third stays hidden, so it must not add to the width.
            button->SetVisible(i < 2);
        }
        EXPECT_EQ(provider->VisibleSysButtonCount(), c.visibleSysButtons);
        // The skin spacing counts only for a standard border; otherwise buttons sit with no gap.
        const int s = provider->IsStandardBorder() ? 3 : 0;
        int want = 5;
        // The case without a system menu lists minimize and maximize, yet no system button counts,
        // so only the margin remains.
        if (c.visibleSysButtons > 0) {
            want += provider->CaptionButtonWidth(provider->ButtonClose);
            if (c.icons.Contains(biMaximize)) want += provider->CaptionButtonWidth(provider->ButtonMax) + s;
            if (c.icons.Contains(biMinimize)) want += provider->CaptionButtonWidth(provider->ButtonMin) + s;
            if (c.icons.Contains(biHelp)) want += provider->CaptionButtonWidth(provider->ButtonHelp) + s;
        }
        if (c.userButtons > 0) want += 8 + 2 * (Expect("TITLEBUTTON").StateWidth() + s);
        EXPECT_EQ(provider->ButtonsAreaWidth(), want);
    }
}

// ---- Places and pictures ------------------------------------------------------------

TEST_F(CaptionButtons, ButtonsLineUpFromTheRightWithTheSkinsSpacing) {
    // Spacing 4 and right margin 6 feed the expected places below.
    manager->SkinData->BISpacing = 4;
    manager->SkinData->BIRightMargin = 6;
    Make(bsSizeable, TBorderIcons{biSystemMenu, biMinimize, biMaximize, biHelp});
    auto* user = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    // Button rectangles are set by painting, so they are read only after this call.
    provider->PaintCaptionButtons();
    RECT shadow{};
    provider->ShadowSize(shadow);
    // The close button's right edge is the caption width less the margin 6, the shadow's right
    // size and the system border width.
    const int right = provider->CaptionWidth() - 6 - shadow.right - SysBorderWidth(form->Handle(), nullptr, true);
    const int w = Expect("BICONCLOSE").StateWidth(), h = Expect("BICONCLOSE").StateHeight();
    struct Place {
        const char* name;
        const TsCaptionButton& button;
        int right, width;
    };
    const int helpRight = right - 3 * (w + 4);
    // Each system button sits w + 4 further left than the one before it. The user button ends the
    // help button's width, the spacing 4 and a further gap of 8 left of the help button's right
    // edge, the same 8 the area test adds.
    const Place places[] = {
        {"close", provider->ButtonClose, right, w},
        {"maximize", provider->ButtonMax, right - (w + 4), w},
        {"minimize", provider->ButtonMin, right - 2 * (w + 4), w},
        {"help", provider->ButtonHelp, helpRight, Expect("BICONHELP").StateWidth()},
        {"user", user->BtnData, helpRight - Expect("BICONHELP").StateWidth() - 4 - 8,
         Expect("TITLEBUTTON").StateWidth()},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.button.Rect.right, p.right);
        EXPECT_EQ(p.button.Rect.left, p.right - p.width);
        EXPECT_EQ(p.button.Rect.bottom - p.button.Rect.top, h);
    }
    EXPECT_EQ(user->BtnData.HitCode, static_cast<UINT>(kHTUserButton));
    EXPECT_EQ(user->BtnData.ImageIndex, Mask(L"TITLEBUTTON"));
    // The large set, aligned to the top by the skin (BIVAlign 1), without a
    // border window on a normal form: at the top; the help and user buttons
    // are centred in the caption.
    EXPECT_EQ(provider->ButtonClose.Rect.top, 0);
    // Centring: (border height + caption height − h) / 2 + shadow top, plus 2 for buttons under 16
    // high. With border 8, caption 23 and h 15 this gives (8 + 23 − 15) / 2 = 8, plus 2 = 10,
    // before the shadow.
    const int centred = (SysBorderHeight(form->Handle(), nullptr, true) + provider->CaptionHeight(true) - h) / 2 +
                        shadow.top + (h < 16 ? 2 : 0);
    EXPECT_EQ(provider->ButtonHelp.Rect.top, centred);
    EXPECT_EQ(user->BtnData.Rect.top, centred);
}

struct TopCase {
    const char* name;
    int vAlign;
    bool border;
    int centerOffs, topMargin;
};

TEST_F(CaptionButtons, TopFollowsAlignmentMarginsAndBorderWindow) {
    // The last case checks that BIVAlign 2 is handled like 0 (centred), here with a negative
    // centre offset.
    const TopCase cases[] = {
        {"aligned, no border window", 1, false, 7, 9}, {"aligned, border window: top margin", 1, true, 7, 9},
        {"centred, no border window", 0, false, 7, 9}, {"centred, border window: centre offset", 0, true, 7, 9},
        {"centred by value 2", 2, true, -3, 9},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(bsSizeable);
        manager->SkinData->BIVAlign = static_cast<int16_t>(c.vAlign);
        manager->SkinData->ExCenterOffs = static_cast<int16_t>(c.centerOffs);
        manager->SkinData->BITopMargin = static_cast<int16_t>(c.topMargin);
        if (c.border) {
            auto border = std::make_unique<StandInBorder>();
            border->sp = provider;
            border->SkinData = provider->FCommonData;
            provider->BorderForm = std::move(border);
        }
        RECT shadow{};
        provider->ShadowSize(shadow);
        const int h = provider->CaptionButtonHeight();
        int want;
        if (c.vAlign == 1) {
            // Aligned buttons sit at 0 without a border window. With one they sit at shadow top
            // plus the top margin, for example 0 + 9 = 9.
            want = c.border ? shadow.top + c.topMargin : 0;
        } else {
            // Centred as in the places test, with the skin's centre offset added only when there
            // is a border window.
            want = (SysBorderHeight(form->Handle(), provider->BorderForm.get(), true) + provider->CaptionHeight(true) -
                    h) /
                       2 +
                   shadow.top + (c.border ? c.centerOffs : 0) + (h < 16 ? 2 : 0);
        }
        EXPECT_EQ(CaptionButtonTop(provider, provider->ButtonClose), want);
        // Buttons without alignment are always centred.
        EXPECT_EQ(CaptionButtonTop(provider, provider->ButtonHelp),
                  (SysBorderHeight(form->Handle(), provider->BorderForm.get(), true) + provider->CaptionHeight(true) -
                   h) / 2 +
                      shadow.top + (c.border ? c.centerOffs : 0) + (h < 16 ? 2 : 0));
        // Dropped so the next case starts without a border window.
        provider->BorderForm.reset();
    }
}

struct LookCase {
    const char* name;
    bool active;
    int state;
    bool maxAllowed;  // biMaximize: otherwise the maximize button is disabled
    // The DrawnLook pairs expected for close and minimize, and for maximize.
    std::pair<int, int> close, max;
};

// At rest an active form shows mode 1 and an inactive one mode 2. Hot and pressed buttons show
// mode 1 either way, as the inactive pressed case expects {2, 1}.
TEST_F(CaptionButtons, CacheShowsEachButtonsStateAndLook) {
    const LookCase cases[] = {
        {"active, at rest", true, 0, true, {0, 1}, {0, 1}},
        {"inactive, at rest", false, 0, true, {0, 2}, {0, 2}},
        {"active, hot", true, 1, true, {1, 1}, {1, 1}},
        {"inactive, pressed", false, 2, true, {2, 1}, {2, 1}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(bsSizeable);
        provider->FormActive = c.active;
        provider->ButtonClose.State = provider->ButtonMax.State = provider->ButtonMin.State = c.state;
        provider->PaintCaptionButtons();
        EXPECT_EQ(DrawnLook(provider->ButtonClose, Mask(L"BICONCLOSE")), c.close);
        EXPECT_EQ(DrawnLook(provider->ButtonMax, Mask(L"BICONMAX")), c.max);
        EXPECT_EQ(DrawnLook(provider->ButtonMin, Mask(L"BICONMIN")), c.close);
    }
    // A minimized form that allows only minimizing: its maximize button is
    // shown but disabled (the inactive look at rest on an active form), its
    // minimize button shows the restore image.
    Make(bsSizeable, TBorderIcons{biSystemMenu, biMinimize});
    // Only the style bit is set, so the provider sees a minimized form without the window actually
    // being minimized. The bit is cleared again at the end.
    SetWindowLongW(form->Handle(), GWL_STYLE, GetWindowLongW(form->Handle(), GWL_STYLE) | WS_MINIMIZE);
    provider->FormActive = true;
    provider->PaintCaptionButtons();
    EXPECT_EQ(DrawnLook(provider->ButtonMax, Mask(L"BICONMAX")), std::make_pair(0, 2));
    EXPECT_EQ(DrawnLook(provider->ButtonMin, Mask(L"BICONNORM")), std::make_pair(0, 1));
    EXPECT_EQ(provider->ButtonMin.ImageIndex, Mask(L"BICONMIN"));  // kept for the restored form
    // Outside the buttons the cache keeps what the frame painted.
    EXPECT_EQ(Pixel(Cache(), provider->ButtonMin.Rect.left - 1, provider->ButtonMin.Rect.top + 2),
              static_cast<COLORREF>(kCacheColor));
    SetWindowLongW(form->Handle(), GWL_STYLE, GetWindowLongW(form->Handle(), GWL_STYLE) & ~WS_MINIMIZE);
}

// Unlike minimize on a minimized form, maximize on a maximized form changes its ImageIndex itself,
// and it changes back once the form is normal and painted again.
TEST_F(CaptionButtons, MaximizedFormShowsTheRestoreImage) {
    Make(bsSizeable);
    form->SetWindowState(wsMaximized);
    provider->FormActive = true;
    provider->PaintCaptionButtons();
    EXPECT_EQ(provider->ButtonMax.ImageIndex, Mask(L"BICONNORM"));
    EXPECT_EQ(DrawnLook(provider->ButtonMax, Mask(L"BICONNORM")), std::make_pair(0, 1));
    form->SetWindowState(wsNormal);
    provider->PaintCaptionButtons();
    EXPECT_EQ(provider->ButtonMax.ImageIndex, Mask(L"BICONMAX"));
}

// ---- Hot and pressed ----------------------------------------------------------------

struct Step {
    enum Kind { Hot, Press } kind;
    int code;
    int currentHT;                       // after the step
    int closeState, maxState, minState;  // after the step
    bool pressed;                        // CaptionButtonPressed after the step
};

// startHT is put into CurrentHT before the first step.
struct MachineCase {
    const char* name;
    TBorderIcons icons;
    int startHT;
    std::vector<Step> steps;
};

// Each step calls SetHotButton or SetPressedButton, then checks CurrentHT, the three states and
// the global press flag. The cases show state 0 at rest, 1 hot and 2 pressed. With CurrentHT at -1
// a hot request changes nothing, and a press on a maximize button the icons leave out leaves
// CurrentHT 0 and nothing pressed.
TEST_F(CaptionButtons, HotAndPressedStatesAsATable) {
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    const MachineCase cases[] = {
        {"hover, press, release by leaving",
         all,
         0,
         {{Step::Hot, HTCLOSE, HTCLOSE, 1, 0, 0, false},
          {Step::Press, HTCLOSE, HTCLOSE, 2, 0, 0, true},
          {Step::Hot, 0, 0, 0, 0, 0, false}}},
        {"hot moves from button to button",
         all,
         0,
         {{Step::Hot, HTMINBUTTON, HTMINBUTTON, 0, 0, 1, false},
          {Step::Hot, HTMAXBUTTON, HTMAXBUTTON, 0, 1, 0, false},
          {Step::Hot, HTMAXBUTTON, HTMAXBUTTON, 0, 1, 0, false}}},
        {"press elsewhere leaves the old button",
         all,
         0,
         {{Step::Hot, HTCLOSE, HTCLOSE, 1, 0, 0, false}, {Step::Press, HTMINBUTTON, HTMINBUTTON, 0, 0, 2, true}}},
        {"no hot button while none is known", all, -1, {{Step::Hot, 0, -1, 0, 0, 0, false}}},
        {"maximize not allowed presses nothing",
         TBorderIcons{biSystemMenu, biMinimize},
         0,
         {{Step::Press, HTMAXBUTTON, 0, 0, 0, 0, false}}},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(bsSizeable, c.icons);
        // Painting first gives the buttons their places before any state changes.
        provider->PaintCaptionButtons();
        provider->CurrentHT = c.startHT;
        CaptionButtonPressed = false;
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(n++);
            if (s.kind == Step::Hot)
                SetHotButton(provider, s.code);
            else
                provider->SetPressedButton(s.code);
            EXPECT_EQ(provider->CurrentHT, s.currentHT);
            EXPECT_EQ(provider->ButtonClose.State, s.closeState);
            EXPECT_EQ(provider->ButtonMax.State, s.maxState);
            EXPECT_EQ(provider->ButtonMin.State, s.minState);
            EXPECT_EQ(CaptionButtonPressed, s.pressed);
        }
    }
}

TEST_F(CaptionButtons, PressThenLeaveEndsThePress) {
    // A press on a button that is released elsewhere (the hot button falls
    // back to none) must not count as a press any more.
    Make(bsSizeable);
    provider->PaintCaptionButtons();
    SetHotButton(provider, HTCLOSE);
    provider->SetPressedButton(HTCLOSE);
    ASSERT_TRUE(CaptionButtonPressed);
    SetHotButton(provider, 0);
    EXPECT_FALSE(CaptionButtonPressed);
    EXPECT_EQ(provider->ButtonClose.State, 0);
}

// Each state change is repainted into the cache at once, so DrawnLook sees rest, hot and pressed
// in turn.
TEST_F(CaptionButtons, HotStateIsRepaintedIntoTheCache) {
    Make(bsSizeable);
    provider->FormActive = true;
    provider->FormState = kfsSkinChanging;  // paints at once
    provider->PaintCaptionButtons();
    ASSERT_EQ(DrawnLook(provider->ButtonClose, Mask(L"BICONCLOSE")), std::make_pair(0, 1));
    SetHotButton(provider, HTCLOSE);
    EXPECT_EQ(DrawnLook(provider->ButtonClose, Mask(L"BICONCLOSE")), std::make_pair(1, 1));
    provider->SetPressedButton(HTCLOSE);
    EXPECT_EQ(DrawnLook(provider->ButtonClose, Mask(L"BICONCLOSE")), std::make_pair(2, 1));
    // Without repainting only the state changes.
    SetHotButton(provider, HTMINBUTTON, false);
    // The close button is at rest, yet the cache still shows it pressed, because nothing was
    // repainted.
    EXPECT_EQ(provider->ButtonClose.State, 0);
    EXPECT_EQ(DrawnLook(provider->ButtonClose, Mask(L"BICONCLOSE")), std::make_pair(2, 1));
    // Cleared before TearDown destroys the form.
    provider->FormState = 0;
}

// A hidden user button still takes kHTUserButton, so the shown one gets the next code. Lookups of
// the hidden code, of a code past the last button and of an unrelated code all give nullptr.
TEST_F(CaptionButtons, UserButtonTakesItsHitCodeAndState) {
    Make(bsSizeable);
    auto* hidden = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    hidden->SetVisible(false);
    auto* shown = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    provider->PaintCaptionButtons();
    EXPECT_EQ(shown->BtnData.HitCode, static_cast<UINT>(kHTUserButton + 1));
    EXPECT_EQ(CaptionButtonOf(provider, kHTUserButton + 1), &shown->BtnData);
    EXPECT_EQ(CaptionButtonOf(provider, kHTUserButton), nullptr);  // invisible
    EXPECT_EQ(CaptionButtonOf(provider, kHTUserButton + 2), nullptr);
    EXPECT_EQ(CaptionButtonOf(provider, 55), nullptr);
    provider->SetPressedButton(kHTUserButton + 1);
    EXPECT_EQ(shown->BtnData.State, 2);
    SetHotButton(provider, 0);
    EXPECT_EQ(shown->BtnData.State, 0);
}

// ---- Glow -----------------------------------------------------------------------------

TEST_F(CaptionButtons, GlowOnlyWhenAllowedSizedAndTopLevel) {
    struct GlowCase {
        const char* name;
        bool allow;
        int closeGlow;
        bool child;
        bool glows;
    };
    // Glow is expected only when glowing is allowed, the close glow size is not 0 and the form has
    // no parent.
    const GlowCase cases[] = {
        {"allowed", true, 1, false, true},
        {"not allowed", false, 1, false, false},
        {"size 0", true, 0, false, false},
        {"child form", true, 1, true, false},
    };
    // One host serves as the parent in the child case and outlives every form in the loop.
    FormPtr host(TCustomForm::New<TForm>(nullptr));
    host->SetBounds(0, 0, 600, 400);
    host->HandleNeeded();
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(bsSizeable);
        if (c.child) form->SetParent(host.get());
        manager->SetAllowGlowing(c.allow);
        ASSERT_EQ(manager->AllowGlowing(), c.allow);
        manager->SkinData->BICloseGlow = static_cast<int16_t>(c.closeGlow);
        // Makes painting and the hot change take effect at once.
        provider->FormState = kfsSkinChanging;
        provider->PaintCaptionButtons();
        SetHotButton(provider, HTCLOSE);
        if (c.glows) {
            // GlowID indexes GlowEffects, and the effect must use the close button's glow mask and
            // the skin's close glow margin.
            ASSERT_GE(provider->ButtonClose.GlowID, 0);
            const auto id = static_cast<size_t>(provider->ButtonClose.GlowID);
            ASSERT_LT(id, GlowEffects.size());
            ASSERT_TRUE(GlowEffects[id]);
            EXPECT_EQ(GlowEffects[id]->MaskIndex, Mask(L"BICONCLOSEGLOW0"));
            EXPECT_EQ(GlowEffects[id]->Margin, manager->SkinData->BICloseGlowMargin);
        } else {
            EXPECT_EQ(provider->ButtonClose.GlowID, -1);
        }
        // Leaving the button takes the glow away.
        SetHotButton(provider, 0);
        EXPECT_EQ(provider->ButtonClose.GlowID, -1);
        provider->FormState = 0;
        manager->SetAllowGlowing(true);
        // No form is left parented to host when host goes out of scope at the end of the test,
        // before TearDown runs.
        form.reset();
    }
}

TEST_F(CaptionButtons, RepaintFadesOnlyForTopLevelFormsAtRest) {
    struct FadeCase {
        int code;
        bool allowGlowing, border;
        uint32_t formState;
        bool child;
        bool fades;
    };
    // Fading needs either allowed glowing or a border window. It never happens while the skin is
    // changing, on a child form, or for the three MDI buttons, and a user button follows the same
    // rule as close.
    const FadeCase cases[] = {
        {HTCLOSE, true, false, 0, false, true},       {HTCLOSE, false, true, 0, false, true},
        {HTCLOSE, false, false, 0, false, false},     {HTCLOSE, true, true, kfsSkinChanging, false, false},
        {HTCLOSE, true, true, 0, true, false},        {kHTMDIClose, true, true, 0, false, false},
        {kHTMDIMax, true, true, 0, false, false},     {kHTMDIMin, true, true, 0, false, false},
        {kHTUserButton, true, false, 0, false, true},
    };
    for (const FadeCase& c : cases)
        EXPECT_EQ(CaptionButtonFades(c.code, c.allowGlowing, c.border, c.formState, c.child), c.fades)
            << c.code << " " << c.allowGlowing << c.border << " " << c.formState << " " << c.child;
}

// The MDI minimize button (hit code 103) of a main form whose active child
// is maximized repaints itself in its state; while the child may not be
// minimized nothing at all is painted: the cache keeps the button the frame
// drew.
TEST_F(CaptionButtons, TheMDIMinimizeButtonRepaintsOnlyWhileTheChildMayMinimize) {
    form.reset(TCustomForm::New<TForm>(nullptr));
    form->SetFormStyle(fsMDIForm);
    form->SetBounds(30, 30, 420, 300);
    auto* menu = new TMainMenu(form.get());
    auto* file = new TMenuItem(menu);
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    form->SetMenu(menu);
    form->HandleNeeded();
    provider = new TsSkinProvider(form.get());
    // Make would build a non-MDI form, so the cache is made directly for this MDI main form.
    MakeCache();
    auto* child = TCustomForm::New<TForm>(form.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 200, 150);
    child->HandleNeeded();
    child->SetWindowState(wsMaximized);
    // The maximized child must be the active one for the main form to show MDI buttons at all.
    ASSERT_EQ(form->ActiveMDIChild(), child);
    // The child's provider as the system menu's rules see it: one whose form
    // may be minimized, and one whose form may not.
    FormPtr allows(TCustomForm::New<TForm>(nullptr));
    allows->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    allows->HandleNeeded();
    auto* allowing = new TsSkinProvider(allows.get());
    FormPtr forbids(TCustomForm::New<TForm>(nullptr));
    forbids->SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
    forbids->HandleNeeded();
    auto* forbidding = new TsSkinProvider(forbids.get());
    // ChildProvider is global, so it is put back at the end for later tests.
    TsSkinProvider* const savedChild = ChildProvider;
    provider->FormActive = true;
    const int image = provider->MDIMin.ImageIndex;
    ASSERT_GE(image, 0);
    // (The MDI buttons overlap by a column: the maximize button's first
    // column is the minimize button's last.)

    ChildProvider = allowing;
    ASSERT_TRUE(provider->MDIChildIsMaximized());
    provider->PaintCaptionButtons();
    EXPECT_EQ(DrawnLook(provider->MDIMin, image, 1), std::make_pair(0, 1));
    // Ends at state 0, so the button is left at rest before the forbidding case.
    for (int state : {1, 2, 0}) {
        provider->MDIMin.State = state;
        provider->RepaintButton(kHTMDIMin);
        EXPECT_EQ(DrawnLook(provider->MDIMin, image, 1), std::make_pair(state, 1)) << state;
    }

    ChildProvider = forbidding;
    provider->MDIMin.State = 0;
    provider->PaintCaptionButtons();
    // Whatever the frame drew becomes the baseline the repaint must leave unchanged.
    const std::pair<int, int> drawn = DrawnLook(provider->MDIMin, image, 1);
    EXPECT_EQ(drawn, std::make_pair(0, 2)) << "drawn disabled by the frame";
    provider->MDIMin.State = 1;
    provider->RepaintButton(kHTMDIMin);
    EXPECT_EQ(DrawnLook(provider->MDIMin, image, 1), drawn) << "nothing painted, the background left too";
    ChildProvider = savedChild;
}

// ---- The hint --------------------------------------------------------------------------

TEST_F(CaptionButtons, HintPlacedInsideTheWorkArea) {
    struct HintCase {
        POINT cursor;
        RECT expected;
    };
    const RECT work{0, 0, 1000, 700};
    const SIZE hint{200, 40};
    // The hint goes 8 right and 16 below the cursor and is 4 taller than asked. From (100, 100)
    // that is (108, 116) to (308, 160). From x 900 it would end at 1108, so it moves left to end
    // at 1000. From y 680 it would end at 736, so its top moves to 700 − 40 = 660 and the extra 4
    // takes the bottom to 704.
    const HintCase cases[] = {
        {{100, 100}, {108, 116, 308, 160}},
        {{900, 100}, {800, 116, 1000, 160}},  // moved left
        {{100, 680}, {108, 660, 308, 704}},   // moved up, then grown by 4
        {{990, 690}, {800, 660, 1000, 704}},
    };
    for (const HintCase& c : cases) {
        const RECT r = PlaceTitleButtonHint(hint, c.cursor, work);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.cursor.x << "," << c.cursor.y << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // Fading only for texts below 100 characters, with every switch on.
    EXPECT_TRUE(TitleButtonHintFades(99, true, true, true));
    EXPECT_FALSE(TitleButtonHintFades(100, true, true, true));
    EXPECT_FALSE(TitleButtonHintFades(5, false, true, true));
    EXPECT_FALSE(TitleButtonHintFades(5, true, false, true));
    EXPECT_FALSE(TitleButtonHintFades(5, true, true, false));
}

// ---- The caption options -----------------------------------------------------------------

// Notes the sender and arguments of the title buttons' mouse events.
struct MouseSpy {
    std::vector<std::wstring> calls;
    void Down(TObject* sender, TMouseButton, TShiftState, int x, int y) { Note(L"down", sender, x, y); }
    void Up(TObject* sender, TMouseButton, TShiftState, int x, int y) { Note(L"up", sender, x, y); }
    // The receiver's name is noted, or ? when the sender is not a title button, so the calls show
    // which button fired.
    void Note(const wchar_t* what, TObject* sender, int x, int y) {
        auto* button = dynamic_cast<TsTitleButton*>(sender);
        calls.push_back(std::wstring(what) + L" " + (button ? button->Name() : L"?") + L" " + std::to_wstring(x) +
                        L"," + std::to_wstring(y));
    }
};

// AssignTo copies the name, hint, enabled and skin-data flags, a copy of the glyph and the mouse
// handlers.
TEST_F(CaptionButtons, TitleButtonsCopyAndFireTheirEvents) {
    Make(bsSizeable);
    auto* first = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    EXPECT_EQ(first->DisplayName(), L"TsTitleButton");
    EXPECT_EQ(first->Provider(), provider);
    MouseSpy spy;
    first->SetName(L"Pin");
    first->SetHint(L"Keep on top");
    first->SetEnabled(false);
    first->SetUseSkinData(false);
    TBitmap glyph(5, 4, pf24bit);
    first->SetGlyph(&glyph);
    first->FOnMouseDown = TMouseEvent::Of<&MouseSpy::Down>(&spy);
    first->FOnMouseUp = TMouseEvent::Of<&MouseSpy::Up>(&spy);

    auto* second = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    first->AssignTo(second);
    EXPECT_EQ(second->Name(), L"Pin");
    EXPECT_EQ(second->Hint(), L"Keep on top");
    EXPECT_FALSE(second->Enabled());
    EXPECT_FALSE(second->UseSkinData());
    ASSERT_TRUE(second->Glyph());
    EXPECT_NE(second->Glyph(), first->Glyph());  // a copy
    EXPECT_EQ(second->Glyph()->Width(), 5);
    EXPECT_EQ(second->Glyph()->Height(), 4);
    // Renamed after the copy, so the noted calls prove the receiver itself is the sender.
    second->SetName(L"Second");
    second->DoMouseDown(mbLeft, TShiftState{}, 3, 4);
    second->DoMouseUp(mbLeft, TShiftState{}, 5, 6);
    EXPECT_EQ(spy.calls, (std::vector<std::wstring>{L"down Second 3,4", L"up Second 5,6"}));

    // Into anything else, nothing included, the assignment error.
    TOwnedComponent<TComponent> other(new TComponent(nullptr));
    EXPECT_THROW(first->AssignTo(other.get()), EConvertError);
    EXPECT_THROW(first->AssignTo(nullptr), EConvertError);

    // The Visible flag reads back what was set on a button made by assignment.
    second->SetVisible(false);
    EXPECT_FALSE(second->Visible());
}

// The title and the icon keep copies of the font and bitmap passed to them, so the local font and
// glyph may end with this scope.
TEST_F(CaptionButtons, AddedTitleAndIconKeepTheirValues) {
    Make(bsSizeable);
    TacAddedTitle* title = provider->AddedTitle();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->FOwner, provider);
    title->SetText(L"- beta");
    title->SetShowMainCaption(false);
    TFont font;
    font.SetSize(15);
    title->SetFont(&font);
    EXPECT_EQ(title->Text(), L"- beta");
    EXPECT_FALSE(title->ShowMainCaption());
    EXPECT_EQ(title->Font()->Size(), 15);
    EXPECT_NE(title->Font(), &font);
    TBitmap glyph(20, 10, pf32bit);
    provider->TitleIcon()->SetGlyph(&glyph);
    EXPECT_EQ(provider->TitleIcon()->Glyph()->Width(), 20);
    EXPECT_NE(provider->TitleIcon()->Glyph(), &glyph);
}

// ---- The system menu popup ---------------------------------------------------------------

void CALLBACK EndTheMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

// Notes the menu's items and owner window each time it pops up, then ends
// the menu as soon as its loop runs.
struct PopupSpy {
    TsSystemMenu* menu = nullptr;
    std::vector<std::vector<std::wstring>> seen;
    HWND owner = nullptr;
    // Called when the menu pops up. The 10 ms timer fires inside the menu loop and ends it, so
    // DropSysMenu returns.
    void Popped(TObject*) {
        std::vector<std::wstring> names;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            names.push_back(item->IsLine() ? L"-" : item->Name());
        }
        seen.push_back(names);
        owner = menu->WindowHandle();
        SetTimer(nullptr, 0, 10, EndTheMenu);
    }
};

// Drops the menu three times. The first and third drops must list the same items, so the skin
// submenu is rebuilt rather than added again.
TEST_F(CaptionButtons, SkinSubmenuIsBuiltAnewAtEachDrop) {
    Make(bsSizeable);
    provider->SetMakeSkinMenu(true);
    PopupSpy spy;
    spy.menu = provider->SystemMenu;
    spy.menu->OnPopup = TNotifyEvent::Of<&PopupSpy::Popped>(&spy);
    provider->DropSysMenu(60, 60);
    provider->DropSysMenu(60, 60);
    provider->DropSysMenu(60, 60);
    ASSERT_EQ(spy.seen.size(), 3u);
    // One skin submenu and one separator after it, however often dropped.
    EXPECT_EQ(spy.seen[0], spy.seen[2]);
    ASSERT_GE(spy.seen[2].size(), 3u);
    EXPECT_EQ(spy.seen[2][0], L"SkinSelectItem");
    EXPECT_EQ(spy.seen[2][1], L"-");
    EXPECT_NE(spy.seen[2][2], L"-");
    EXPECT_EQ(spy.owner, form->Handle());
    // The owner handle is set only while the menu is dropped.
    EXPECT_EQ(spy.menu->WindowHandle(), nullptr);
    EXPECT_EQ(spy.menu->Items()->Items(0)->Count(), 1);  // the one skin of the folder
    // The handler is cleared because spy ends with this scope while the menu lives on with the
    // form.
    spy.menu->OnPopup = TNotifyEvent();
}

// What the window's own system menu holds while it is open: each command's
// grey state; the menu is ended at once.
HWND nativeWnd = nullptr;
// Globals, because the timer callback gets no pointer to the test.
std::vector<std::pair<UINT, bool>> nativeSeen;
// Reads whether each of six commands is grey or disabled while the window's own menu is open, then
// ends it.
void CALLBACK ReadAndEnd(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const HMENU menu = GetSystemMenu(nativeWnd, FALSE);
    for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
        nativeSeen.emplace_back(command, (GetMenuState(menu, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0);
    EndMenu();
}

TEST_F(CaptionButtons, UnskinnedPopupEnablesTheWindowsOwnMenuByTheRules) {
    Make(bsSingle, TBorderIcons{biSystemMenu, biMinimize});
    nativeWnd = form->Handle();
    nativeSeen.clear();
    // With skinned popups off, DropSysMenu opens the window's own system menu. The setting is
    // turned back on right after the drop.
    manager->SetSkinnedPopups(false);
    // The timer is set before the drop because the drop blocks inside the menu loop.
    SetTimer(nullptr, 0, 10, ReadAndEnd);
    provider->DropSysMenu(60, 60);
    manager->SetSkinnedPopups(true);
    // A hidden form stays hidden.
    EXPECT_EQ(GetWindowLongW(form->Handle(), GWL_STYLE) & WS_VISIBLE, 0);
    // Nothing was read if the menu never opened, so the test is skipped rather than failed.
    if (nativeSeen.empty()) GTEST_SKIP() << "the system menu did not open on a hidden window";
    // Restore and maximize are expected grey on this normal form without biMaximize, size grey for
    // the single border, and move, minimize and close enabled.
    const std::vector<std::pair<UINT, bool>> want{
        {SC_RESTORE, true},   {SC_MOVE, false},    {SC_SIZE, true},  // a single border does not size
        {SC_MINIMIZE, false}, {SC_MAXIMIZE, true}, {SC_CLOSE, false},
    };
    EXPECT_EQ(nativeSeen, want);
}

}  // namespace
