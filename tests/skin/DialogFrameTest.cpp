// The frame of a hooked dialog on hidden "#32770" dialogs made from an
// in-memory template on the test thread: the frame cache read back against
// the generated skin (border, title band, caption text, the buttons' images,
// sizes and places), the hit test of the caption band as tables, and the hot
// and pressed marks with the commands a release sends (the dialog procedure
// counts each WM_SYSCOMMAND and keeps the dialog as it is). Maximized and
// minimized dialogs are stood in by their style bits, which IsZoomed and
// IsIconic read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/PixelRows.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "tests/skin/CaptionGlowSupport.h"
#include "tests/skin/DialogFixture.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"

namespace {

using skingen::MaskRequest;

// The DIALOG section's colours for its two states; they differ by 2 in each channel, so the
// section paints a distinct value in each state.
constexpr TColor kDialog0 = RGB(0x30, 0x50, 0x70), kDialog1 = RGB(0x32, 0x52, 0x72);
// The border mask's colour in each state: CacheCarriesTheDialogsBorderAndTheTitleBandPerState
// expects kBorder0 in the border bands of an inactive dialog and kBorder1 in those of an active
// one.
constexpr TColor kBorder0 = RGB(0x90, 0x20, 0x20), kBorder1 = RGB(0x20, 0x90, 0x20);
// The title band of an inactive dialog (kTitle) and of an active one (kTitleHot); Make marks every
// dialog active, so most probes expect kTitleHot.
constexpr TColor kTitle = RGB(0x10, 0x40, 0xA0), kTitleHot = RGB(0xA0, 0x40, 0x10);
// Caption text colours far from both band colours, so TextColumns can tell a text pixel from the
// band by exact comparison.
constexpr TColor kTitleFont = RGB(0xF0, 0xF0, 0x00), kTitleHotFont = RGB(0x00, 0xF0, 0xF0);

// The generated skin with a "DIALOG" section of plain colours and a
// two-state border mask (4-pixel bands, keyed corners), a plain two-state
// "FORMTITLE", and large caption buttons of their own sizes: three states
// with a mask half, the close button's body half transparent.
skingen::SkinGenerator DialogSkin(bool smallSet) {
    // SetUpTestSuite writes DialogSkin(true) as "Dialog" and DialogSkin(false) as "NoSmall"; only
    // the false call drops the small caption-button masks from GLOBALINFO.
    skingen::SkinGenerator skin;
    skin.Set("DIALOG", "STATES", 2);
    skin.Set("DIALOG", "COLOR", kDialog0);
    skin.Set("DIALOG", "HOTCOLOR", kDialog1);
    skin.Set("DIALOG", "FONTCOLOR", RGB(0, 0, 0));
    skin.Set("DIALOG", "HOTFONTCOLOR", RGB(0, 0, 0));
    // A 32-bit border of two 24x24 states with 4-pixel bands on every side and 3-pixel corners of
    // the key pixel. The band colours come from `colors`, one per state.
    MaskRequest border;
    border.file = skingen::FileKind::Bmp32;
    border.imageCount = 2;
    border.maskType = 0;
    border.stateWidth = border.stateHeight = 24;
    border.giveWidths = true;
    border.wl = border.wt = border.wr = border.wb = 4;
    border.corner = skingen::CornerShape{3, skingen::kKeyPixel};
    border.colors = {kBorder0, kBorder1};
    skin.AddImage("DIALOG", "BORDERSMASK", border);

    // With the parent class and the gradient keys gone, FORMTITLE keeps only its plain colours, so
    // Px can compare title pixels with kTitle and kTitleHot exactly.
    for (const char* key : {"PARENTCLASS", "GRADIENTDATA", "GRADIENTPERCENT", "HOTGRADIENTDATA", "HOTGRADIENTPERCENT"})
        skin.Drop("FORMTITLE", key);
    skin.Set("FORMTITLE", "STATES", 2);
    skin.Set("FORMTITLE", "COLOR", kTitle);
    skin.Set("FORMTITLE", "HOTCOLOR", kTitleHot);
    skin.Set("FORMTITLE", "FONTCOLOR", kTitleFont);
    skin.Set("FORMTITLE", "HOTFONTCOLOR", kTitleHotFont);

    // Caption buttons of three states each (DrawnLook finds state 1 when hot and state 2 when
    // pressed), 18x16 pixels per state unless changed below.
    MaskRequest button;
    button.file = skingen::FileKind::Bmp32;
    button.imageCount = 3;
    button.maskType = 1;
    button.imgType = 2;
    button.stateWidth = 18;
    button.stateHeight = 16;
    // Maximize, minimize and restore share the 18x16 size, which SizesComeFromTheImagesOr21 and
    // the summed widths rely on.
    for (const char* name : {"BICONMAX", "BICONMIN", "BICONNORM"}) skin.AddImage("GLOBALINFO", name, button);
    // Only the close button is half transparent:
    // HotAndBackPutsTheBandBackUnderAHalfTransparentButton needs the band to show through its
    // body.
    button.alpha = 0x80;
    skin.AddImage("GLOBALINFO", "BICONCLOSE", button);
    // Opaque again before the remaining masks are added, so that only BICONCLOSE carries the
    // alpha.
    button.alpha = 255;
    // Close-alone is 20 wide and help 14, so a width read from the wrong mask differs from the
    // expected one.
    button.stateWidth = 20;
    skin.AddImage("GLOBALINFO", "BICLOSEALONE", button);
    button.stateWidth = 14;
    skin.AddImage("GLOBALINFO", "BICONHELP", button);
    // Dropping the four small masks makes the dialog-frame and tool-window cases fall back to the
    // large images.
    if (!smallSet)
        for (const char* name : {"SICONCLOSE", "SICONMAX", "SICONMIN", "SICONNORM"}) skin.Drop("GLOBALINFO", name);
    return skin;
}

// ---- A dialog from a template, its procedure counting system commands ----

std::vector<WPARAM> sysCommands;

// Records each system command with its low four bits masked off (the system uses them internally)
// and answers TRUE, so the dialog manager carries none out and the hidden dialog is never moved,
// sized, minimized or closed.
INT_PTR CALLBACK CountingDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_SYSCOMMAND) {
        sysCommands.push_back(wParam & 0xFFF0);
        return TRUE;  // handled: the dialog stays as it is
    }
    return FALSE;
}

// A hidden dialog of those styles, no controls.
HWND MakeDialog(DWORD style, DWORD exStyle, const wchar_t* title) {
    // WS_VISIBLE is stripped so every dialog stays hidden whatever the test passes; it is 200x100
    // dialog units with no controls.
    const dlgtest::DialogTemplate t(style & ~static_cast<DWORD>(WS_VISIBLE), exStyle, title, 200, 100);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, &CountingDialogProc, 0);
}

// Captioned with a system menu, which is what makes the hook show caption buttons; kBoxes adds the
// minimize and maximize boxes.
constexpr DWORD kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A border window that only stands in the dialog hook's BorderForm.
class StandInBorder : public TacBorderForm {
public:
    // Each override does nothing or returns zero or null, so the object only stands in as the
    // hook's BorderForm for the cache-size arithmetic.
    void PaintAll() override {}
    HRGN MakeRgn(int, int) override { return nullptr; }
    void CreateNewForm() override {}
    int OffsetY() override { return 0; }
    void UpdateExBordersPos(bool, BYTE) override {}
};

// The colour with the top byte of ArgbOfColor's value cleared, in the same 24-bit form Px returns.
uint32_t Rgb(TColor c) { return skingen::ArgbOfColor(c) & 0xFFFFFF; }

// Px keeps the low 24 bits of a pixel. Outside the bitmap it returns 0xFFFFFFFF, which no masked
// pixel can equal, so a probe that falls off the cache fails every comparison with Rgb.
uint32_t Px(TBitmap* bmp, int x, int y) {
    Rows32 rows(bmp);
    if (!rows.Inside(x, y)) return 0xFFFFFFFFu;
    return rows.Row(y)[x] & 0xFFFFFF;
}

// Two managers on the same scratch folder: "Dialog" is the default one each test starts with,
// "NoSmall" is used through UseSkin.
class DialogFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        // Both skins are written before either manager gets its name; a failed write stops the
        // suite.
        ASSERT_TRUE(DialogSkin(true).WriteFolder(shared->dir / L"Dialog"));
        ASSERT_TRUE(DialogSkin(false).WriteFolder(shared->dir / L"NoSmall"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Dialog");
        shared->noSmall->SetSkinDirectory(shared->dir.path());
        // Extended borders are turned on before SetSkinName, and only for the NoSmall manager,
        // whose shadow templates BorderWindowGrowsTheCache reads.
        shared->noSmall->SetExtendedBorders(true);  // its shadow templates for the border window's tests
        shared->noSmall->SetSkinName(L"NoSmall");
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        manager = shared->manager.get();
        // A test may have left the manager inactive; SkinData->Active is asserted after this, so
        // every test starts with the skin applied.
        if (!manager->Active()) manager->SetActive(true);
        // These tests hook their dialogs by hand: the window-creation hook
        // the applied skin installed would hook them first.
        manager->UnInstallHook();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_TRUE(shared->noSmall->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        // Glow is turned off for both managers; only
        // CaptionGlowSpreadsTheTextEveryWayBeforeTheBlur turns it on, through its GlowScope.
        manager->SetAllowGlowing(false);
        shared->noSmall->SetAllowGlowing(false);
        // TopFollowsTheAlignmentExceptForTheSmallSetAndHelp writes BIVAlign into the shared skin
        // data, so TearDown puts this value back.
        savedVAlign = manager->SkinData->BIVAlign;
        sysCommands.clear();
        // The press flag is global and would otherwise carry a press from one test into the next.
        DialogButtonPressed = false;
    }
    void TearDown() override {
        // The hook is freed before its window is destroyed, the same order OwnedDialog keeps.
        hook.reset();
        if (dlg) DestroyWindow(dlg);
        dlg = nullptr;
        manager->SkinData->BIVAlign = savedVAlign;
        manager->SetAllowGlowing(true);
        // UseSkin may have switched to the NoSmall manager; the next SetUp expects the default
        // one.
        manager = shared->manager.get();
        DialogButtonPressed = false;
    }

    // A hidden dialog of those styles with its hook, in that border style
    // (the style bits as the hook saved them, WS_SYSMENU taken off the
    // window as InitParams does), painted.
    void Make(DWORD style, TacBorderStyle borderStyle, DWORD exStyle = 0, const wchar_t* title = L"") {
        // Make may run several times in one test; the old hook goes before its window, as in
        // TearDown.
        hook.reset();
        if (dlg) DestroyWindow(dlg);
        dlg = MakeDialog(style, exStyle, title);
        ASSERT_NE(dlg, nullptr);
        // The hook uses whichever manager UseSkin last chose, so UseSkin must come before Make.
        hook = MakeHook<TacDialogWnd>(dlg, nullptr, manager, L"DIALOG", false);
        ASSERT_TRUE(hook && hook->SkinData);
        hook->InitParams();
        // InitParams reads the style off the window after the dialog manager made it; these lines
        // put back exactly the style under test, WS_SYSMENU included, and mark the dialog active
        // so it paints its hot colours.
        hook->dwStyle = static_cast<LONG>(style);
        hook->dwExStyle = static_cast<LONG>(exStyle);
        hook->BorderStyle = borderStyle;
        hook->FFormActive = true;
        hook->Caption = title;
        // The button images are chosen from the saved style and BorderStyle, so this runs after
        // both are set.
        hook->UpdateIconsIndexes();
        SetStyleBits(WS_SYSMENU, false);
        Paint();
    }
    // The skin with or without the small button set.
    void UseSkin(bool smallSet) { manager = smallSet ? shared->manager.get() : shared->noSmall.get(); }
    // The dialog's window style gains (or loses) bits, as IsZoomed and
    // IsIconic read them.
    void SetStyleBits(LONG bits, bool on) {
        // IsZoomed and IsIconic read WS_MAXIMIZE and WS_MINIMIZE, so setting the bits fakes a
        // zoomed or minimized dialog without showing or resizing the hidden one.
        const LONG style = GetWindowLongW(dlg, GWL_STYLE);
        SetWindowLongW(dlg, GWL_STYLE, on ? style | bits : style & ~bits);
    }
    TBitmap* Paint() {
        // PaintAll leaves the cache alone unless BGChanged is set
        // (CacheIsRepaintedOnlyWhenMarkedChanged), so each repaint the tests want sets it first.
        hook->SkinData->BGChanged = true;
        hook->PaintAll();
        return Cache();
    }
    TBitmap* Cache() const { return hook->SkinData->FCacheBmp.get(); }
    // The index the hook stores in a button's ImageIndex when it uses that GLOBALINFO mask.
    int Mask(const wchar_t* name) const { return manager->GetMaskIndex(L"GLOBALINFO", name); }
    // The height of the band the buttons are placed in; BandHeight and CaptionBottom differ only
    // in the flag passed to SysBorderHeight.
    int BandHeight() const { return SysBorderHeight(dlg, nullptr, true) + hook->CaptionHeight(true); }
    int CaptionBottom() const { return SysBorderHeight(dlg, nullptr, false) + hook->CaptionHeight(true); }
    RECT Window() const {
        RECT r{};
        GetWindowRect(dlg, &r);
        return r;
    }
    // A message at a frame point (window coordinates) made a screen point.
    TMessage At(UINT msg, WPARAM wParam, int x, int y) const {
        // The hook's handlers take screen coordinates in LParam, so a window-relative point is
        // offset by the window's top-left corner.
        const RECT w = Window();
        return TMessage{msg, wParam, MAKELPARAM(w.left + x, w.top + y), 0};
    }
    int HitAt(int x, int y) {
        TMessage m = At(WM_NCHITTEST, 0, x, y);
        hook->Ac_WMNCHitTest(m);
        // The hit test's answer is left in the message's Result.
        return static_cast<int>(m.Result);
    }
    static POINT Centre(const TsCaptionButton& b) {
        return POINT{(b.Rect.left + b.Rect.right) / 2, (b.Rect.top + b.Rect.bottom) / 2};
    }
    int HitAt(const TsCaptionButton& b) { return HitAt(Centre(b).x, Centre(b).y); }
    // A press is told by its hit code in WParam alone; its point is just the window's top-left
    // corner.
    void Press(int code) {
        TMessage m = At(WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), 0, 0);
        hook->Ac_WMNCLButtonDown(m);
    }
    void Release(int code, const TsCaptionButton& over) {
        TMessage m = At(WM_NCLBUTTONUP, static_cast<WPARAM>(code), Centre(over).x, Centre(over).y);
        // The release carries the code and the centre of `over`, so a test can release one code
        // over another button.
        hook->Ac_WMLButtonUp(m);
    }

    // The button's area in the cache against the mask drawn in each state
    // and mode over the band as it was before the buttons: which (state,
    // mode) it shows; {-1, -1} for none.
    std::pair<int, int> DrawnLook(const TsCaptionButton& button, int imageIndex) const {
        // No TitleBG or an invalid index gives {-1, -1}. For each state and then each mode (1, 2),
        // the kept band under the button is copied, the glyph is painted over it and compared with
        // the cache; the first exact match is returned, so of two identical looks the lower state
        // is reported.
        if (!manager->IsValidImgIndex(imageIndex) || !hook->TitleBG) return {-1, -1};
        const TsMaskData& mask = manager->ma[static_cast<size_t>(imageIndex)];
        const int w = button.Rect.right - button.Rect.left, h = button.Rect.bottom - button.Rect.top;
        for (int state = 0; state < mask.ImageCount; ++state)
            for (int mode : {1, 2}) {
                auto reference = CreateBmp32(w, h);
                BitBlt(reference->Canvas()->Handle(), 0, 0, w, h, hook->TitleBG->Canvas()->Handle(), button.Rect.left,
                       button.Rect.top, SRCCOPY);
                // The flush makes the BitBlt land in the bitmap's memory before PaintMaskGlyph and
                // Px read it directly.
                GdiFlush();
                PaintMaskGlyph(reference.get(), POINT{0, 0}, state, mode, mask, MakeCacheInfo(reference.get(), 0, 0));
                GdiFlush();
                bool same = true;
                // Comparison stops at the first differing pixel.
                for (int y = 0; y < h && same; ++y)
                    for (int x = 0; x < w && same; ++x)
                        same = Px(reference.get(), x, y) == Px(Cache(), button.Rect.left + x, button.Rect.top + y);
                if (same) return {state, mode};
            }
        return {-1, -1};
    }

    // Lives from SetUpTestSuite to TearDownTestSuite; the scratch folder holds both skins.
    struct Shared {
        ScratchDir dir{L"dlgframeskins"};
        mgrtest::CaughtBoxes boxes;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
        // The same skin without the small button set (not the default manager).
        std::unique_ptr<TsSkinManager> noSmall = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    HWND dlg = nullptr;
    // The hook of the current dialog; Make and TearDown free it before destroying `dlg`.
    THookOwner<TacDialogWnd> hook;
    int16_t savedVAlign = 0;
};

// ---- The cache ---------------------------------------------------------------------

TEST_F(DialogFrame, CacheCarriesTheDialogsBorderAndTheTitleBandPerState) {
    // One case per activity state, each with the border and title colours that state paints.
    struct Case {
        bool active;
        TColor border, title;
    };
    for (const Case& c : {Case{false, kBorder0, kTitle}, Case{true, kBorder1, kTitleHot}}) {
        SCOPED_TRACE(c.active ? "active" : "inactive");
        // Each case makes a fresh dialog, then overrides Make's active flag and repaints.
        Make(WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog);
        hook->FFormActive = c.active;
        TBitmap* cache = Paint();
        ASSERT_NE(cache, nullptr);
        const RECT w = Window();
        const int W = cache->Width(), H = cache->Height();
        // Without a border window the cache is exactly the window's size.
        EXPECT_EQ(W, w.right - w.left);
        EXPECT_EQ(H, w.bottom - w.top);
        const int cb = CaptionBottom();
        // The caption must be taller than 10 pixels for the cb / 2 probe to lie well inside the
        // title band.
        ASSERT_GT(cb, 10);
        // This style has no system menu and so no buttons; 20 pixels in from the right lies on the
        // plain band.
        EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(c.title)) << "title band";
        // x = 1 lies in the 4-pixel left border band, half way between the caption's bottom and
        // the window's bottom.
        EXPECT_EQ(Px(cache, 1, (cb + H) / 2), Rgb(c.border)) << "left border band";
        EXPECT_EQ(Px(cache, W - 2, (cb + H) / 2), Rgb(c.border)) << "right border band";
        EXPECT_EQ(Px(cache, W / 2, H - 2), Rgb(c.border)) << "bottom border band";
        // A finished paint clears BGChanged and asks for a new region.
        EXPECT_FALSE(hook->SkinData->BGChanged);
        EXPECT_TRUE(hook->RgnChanged) << "a repainted cache asks for a new region";
    }
}

TEST_F(DialogFrame, CacheIsRepaintedOnlyWhenMarkedChanged) {
    Make(WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog);
    TBitmap* cache = Cache();
    const int W = cache->Width(), cb = CaptionBottom();
    // RGB(1, 2, 3) is a colour the skin never paints, so a repaint shows up as its loss.
    FillRect32(cache, RECT{W - 30, 2, W - 10, cb - 2}, RGB(1, 2, 3));
    hook->RgnChanged = false;
    hook->PaintAll();
    EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(RGB(1, 2, 3))) << "no repaint without BGChanged";
    EXPECT_FALSE(hook->RgnChanged);
    // With BGChanged set the band returns in the active colour Make chose.
    Paint();
    EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(kTitleHot));
}

TEST_F(DialogFrame, NothingIsPaintedWhileMovingWithBlending) {
    Make(WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog);
    TBitmap* cache = Cache();
    const int W = cache->Width(), cb = CaptionBottom();
    FillRect32(cache, RECT{W - 30, 2, W - 10, cb - 2}, RGB(1, 2, 3));
    // While kdsBlendMoving is in FormState the paint is skipped and BGChanged stays set, so the
    // repaint waits until the move ends.
    hook->FormState |= kdsBlendMoving;
    hook->SkinData->BGChanged = true;
    hook->PaintAll();
    EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(RGB(1, 2, 3)));
    EXPECT_TRUE(hook->SkinData->BGChanged);
    // Cleared so TearDown frees a hook in its normal state.
    hook->FormState = 0;
}

// The columns of the title band (between the caption's top and bottom,
// right of the left frame) whose pixels are not the band's colour: where
// the caption text was drawn.
std::pair<int, int> TextColumns(TBitmap* cache, int top, int bottom, int left, int right, TColor band) {
    // Columns are scanned left to right; the first pixel in a column that is not the band colour
    // marks the column and moves on. No such column gives {-1, -1}.
    int first = -1, last = -1;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (Px(cache, x, y) != Rgb(band)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(DialogFrame, CaptionTextEndsSixPixelsBeforeTheFrameOrTheButtons) {
    // 200 wide letters overflow any band here, so the caption is cut and ends in an ellipsis.
    const std::wstring longTitle(200, L'W');
    struct Case {
        const char* name;
        DWORD style;
    };
    for (const Case& c : {Case{"no system menu", WS_POPUP | WS_CAPTION | DS_MODALFRAME},
                          Case{"close, minimize and maximize", kCaptioned | WS_THICKFRAME | kBoxes}}) {
        SCOPED_TRACE(c.name);
        Make(c.style, (c.style & WS_THICKFRAME) ? acbsSizeable : acbsDialog, 0, longTitle.c_str());
        TBitmap* cache = Cache();
        const int W = cache->Width();
        // The text may reach no further than 6 pixels before the buttons; with no buttons it is 6
        // pixels before the right edge.
        const int limit = W - 6 - hook->TitleBtnsWidth();
        const int bw = SysBorderWidth(dlg, nullptr, true);
        // TitleBtnsWidth is zero exactly when the style lacks WS_SYSMENU.
        EXPECT_EQ(hook->TitleBtnsWidth() == 0, (c.style & WS_SYSMENU) == 0);
        // Only the text's columns left of the buttons: the buttons themselves
        // start at the limit's right.
        const auto [first, last] = TextColumns(cache, 2, CaptionBottom(), bw, W - bw, kTitleHot);
        ASSERT_GE(first, 0) << "no caption text drawn";
        // Without buttons the whole band is scanned; with them the scan stops at the limit, since
        // the buttons' own pixels would count as text.
        if ((c.style & WS_SYSMENU) == 0) {
            EXPECT_LT(last, limit);
            // The last text column lies within 12 pixels left of the limit.
            EXPECT_GE(last, limit - 12) << "the ellipsis ends near the room's right edge";
        } else {
            EXPECT_LT(TextColumns(cache, 2, CaptionBottom(), bw, limit, kTitleHot).second, limit);
            EXPECT_GE(TextColumns(cache, 2, CaptionBottom(), bw, limit, kTitleHot).second, limit - 12);
        }
    }
}

TEST_F(DialogFrame, RightToLeftCaptionIsRightAligned) {
    // 0ul and the cast give both list elements the same type, unsigned long, which DWORD is on
    // Windows.
    for (DWORD ex : {0ul, static_cast<unsigned long>(WS_EX_RTLREADING)}) {
        SCOPED_TRACE(ex ? "right to left" : "left to right");
        Make(WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog, ex, L"Ab");
        TBitmap* cache = Cache();
        const int W = cache->Width(), bw = SysBorderWidth(dlg, nullptr, true);
        // The room a left-aligned caption starts in: the border, the skin's left margin and 4 more
        // pixels; the right end is 6 pixels before the window's edge.
        const int left = bw + manager->SkinData->BILeftMargin + 4, right = W - 6;
        const auto [first, last] = TextColumns(cache, 2, CaptionBottom(), bw, W - bw, kTitleHot);
        ASSERT_GE(first, 0);
        // Right to left, the short text ends within 4 pixels of the room's right end and starts
        // past the middle; left to right it starts within 4 of the left end and ends before the
        // middle.
        if (ex) {
            EXPECT_GE(last, right - 4);
            EXPECT_GT(first, W / 2);
        } else {
            EXPECT_LE(first, left + 4);
            EXPECT_LT(last, W / 2);
        }
    }
}

// The caption's glow is the text spread one pixel every way, then blurred:
// its wing left of the text is the one PaintTextGlow makes with all four
// directions, not the one of the text alone.
TEST_F(DialogFrame, CaptionGlowSpreadsTheTextEveryWayBeforeTheBlur) {
    constexpr TColor kGlow = RGB(0xF0, 0xE0, 0x00);
    constexpr int kSize = 5;
    const captionglow::GlowScope glow(manager, {L"FORMTITLE", L"CAPTION"}, kSize, kGlow, 40);
    // Forced off for this test and put back at the end.
    const bool savedWow64 = Wow64WithoutComposition;
    Wow64WithoutComposition = false;
    const std::wstring caption = L"Hello";
    Make(WS_POPUP | WS_CAPTION | DS_MODALFRAME, acbsDialog, 0, caption.c_str());
    // Builds the caption font the way the expected glow pictures must use it: the caption font
    // handle and height, with the main form's charset when an application main form exists.
    const auto font = [](TFont* f) {
        f->SetHandle(CreateCaptionFont());
        f->SetHeight(GetCaptionFontHeight());
        if (Application && Application->MainForm())
            if (auto* main = dynamic_cast<TCustomForm*>(Application->MainForm()))
                f->SetCharset(main->Font()->Charset());
    };
    const uint32_t band = Rgb(kTitleHot);
    const int cb = CaptionBottom();
    // The same caption rendered with the glow spread in all four directions, and with no
    // spreading; the cache must hold the first wing and not the second, searched between rows 4
    // and cb - 4 on the band colour.
    const auto around = captionglow::GlowPicture(font, caption, CaptionTextFlags(false),
                                                 kGlowLeft | kGlowUp | kGlowRight | kGlowDown, kSize, kTitleHot, kGlow);
    const auto alone = captionglow::GlowPicture(font, caption, CaptionTextFlags(false), 0, kSize, kTitleHot, kGlow);
    EXPECT_TRUE(captionglow::WingFound(Cache(), around.get(), kSize, band, 4, cb - 4));
    EXPECT_FALSE(captionglow::WingFound(Cache(), alone.get(), kSize, band, 4, cb - 4));
    Wow64WithoutComposition = savedWow64;
}

TEST_F(DialogFrame, BandBeforeTheButtonsIsKeptForEveryBorderMask) {
    // The dialog's border mask has two states: the band is kept all the same.
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    TBitmap* cache = Cache();
    // TitleBG is the band saved before the buttons are drawn: as wide as the cache and at least
    // the button band high.
    ASSERT_TRUE(hook->TitleBG);
    EXPECT_EQ(hook->TitleBG->Width(), cache->Width());
    EXPECT_GE(hook->TitleBG->Height(), BandHeight());
    for (const TsCaptionButton* b : {&hook->ButtonClose, &hook->ButtonMax, &hook->ButtonMin}) {
        const POINT c = Centre(*b);
        // At each button's centre the saved band still shows the plain title colour while the
        // cache shows the button.
        EXPECT_EQ(Px(hook->TitleBG.get(), c.x, c.y), Rgb(kTitleHot)) << "no button in the kept band";
        EXPECT_NE(Px(cache, c.x, c.y), Rgb(kTitleHot)) << "the button in the cache";
    }
    // A wider dialog: the band is taken again at the new width.
    SetWindowPos(dlg, nullptr, 0, 0, cache->Width() + 40, cache->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Paint();
    EXPECT_EQ(hook->TitleBG->Width(), Cache()->Width());
}

TEST_F(DialogFrame, HotAndBackPutsTheBandBackUnderAHalfTransparentButton) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    TBitmap* cache = Cache();
    const TsCaptionButton& close = hook->ButtonClose;
    // Close uses BICONCLOSE, the mask with alpha 0x80.
    ASSERT_EQ(close.ImageIndex, Mask(L"BICONCLOSE"));
    const int w = close.Rect.right - close.Rect.left, h = close.Rect.bottom - close.Rect.top;
    // The button's area as first painted, kept to compare with the area after a hot-and-back
    // round.
    auto before = CreateBmp32(w, h);
    BitBlt(before->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), close.Rect.left, close.Rect.top, SRCCOPY);
    GdiFlush();
    hook->SetHotHT(HTCLOSE, true);
    // Hot draws state 1 in the active mode over the saved band, not over the button as already
    // drawn.
    EXPECT_EQ(DrawnLook(close, close.ImageIndex), std::make_pair(1, 1)) << "hot over the plain band";
    hook->SetPressedHT(HTCLOSE);
    EXPECT_EQ(DrawnLook(close, close.ImageIndex), std::make_pair(2, 1)) << "pressed over the plain band";
    // With the body half transparent, a rest image blended over the hot image instead of the saved
    // band would leave pixels that differ from `before`.
    hook->SetHotHT(0, true);
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += Px(before.get(), x, y) != Px(cache, close.Rect.left + x, close.Rect.top + y);
    EXPECT_EQ(differing, 0) << "back at rest, the button looks as first painted";
}

TEST_F(DialogFrame, BorderWindowGrowsTheCacheByTheShadowAndDrawsTheTemplateOfTheState) {
    // Only the NoSmall manager has extended borders and so the shadow templates asserted next.
    UseSkin(false);
    ASSERT_TRUE(manager->ShdaTemplate && !manager->ShdaTemplate->Empty());
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    auto border = std::make_unique<StandInBorder>();
    border->DialogOwner = hook.get();
    border->SkinData = hook->SkinData;
    hook->BorderForm = std::move(border);
    RECT S{};
    hook->ShadowSize(S);
    ASSERT_GT(S.left, 2);
    ASSERT_EQ(S.left, manager->FormShadowSize.left);
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        hook->FFormActive = active;
        TBitmap* cache = Paint();
        const RECT w = Window();
        TacBorderForm* b = hook->BorderForm.get();
        // Width: the window plus the extended border on both sides plus the left and right shadow.
        // Height: the window plus the extra title height, one border delta and the top and bottom
        // shadow.
        EXPECT_EQ(cache->Width(), w.right - w.left + 2 * ExBorderDelta(b) + S.left + S.right);
        EXPECT_EQ(cache->Height(), w.bottom - w.top + ExTitleDelta(b) + ExBorderDelta(b) + S.top + S.bottom);
        // The active dialog draws the active shadow template, the inactive one the inactive
        // template.
        TBitmap* shadow = active ? manager->ShdaTemplate.get() : manager->ShdiTemplate.get();
        // The left edge, half way down: the template's left edge, alpha kept.
        EXPECT_EQ(Rows32(cache).Row(cache->Height() / 2)[1], Rows32(shadow).Row(shadow->Height() / 2)[1]);
    }
    // The border goes before TearDown frees the hook.
    hook->BorderForm.reset();
}

// A dialog's border window finds the dialog's caption buttons and icon, which
// it draws: a press there is a press on the button (hot first), not a move.
TEST_F(DialogFrame, TheBorderWindowFindsTheDialogsButtonsAndIcon) {
    // WS_EX_CONTEXTHELP adds the help button; the real border window is created by the paint
    // below.
    Make(kCaptioned | DS_MODALFRAME, acbsDialog, WS_EX_CONTEXTHELP);
    auto owned = std::make_unique<TacBorderForm>(hook.get());
    TacBorderForm* border = owned.get();
    border->SkinData = hook->SkinData;
    hook->BorderForm = std::move(owned);
    Paint();
    ASSERT_TRUE(border->AForm);
    RECT box{};
    GetWindowRect(border->AForm->Handle(), &box);
    // Hits the middle of a rectangle given in the border window's coordinates, offset by that
    // window's screen position.
    const auto hitAt = [&](const RECT& r) {
        TMessage m{};
        m.Msg = WM_NCHITTEST;
        m.LParam = MAKELPARAM(box.left + (r.left + r.right) / 2, box.top + (r.top + r.bottom) / 2);
        return border->Ex_WMNCHitTest(m);
    };
    ASSERT_FALSE(IsRectEmpty(&hook->ButtonClose.Rect));
    ASSERT_FALSE(IsRectEmpty(&hook->ButtonHelp.Rect));
    EXPECT_EQ(hitAt(hook->ButtonClose.Rect), HTCLOSE);
    EXPECT_EQ(hook->CurrentHT, HTCLOSE);
    EXPECT_EQ(hitAt(hook->ButtonHelp.Rect), HTHELP);
    EXPECT_EQ(hook->CurrentHT, HTHELP);
    // Over the icon the border window answers HTSYSMENU, but no button becomes hot.
    EXPECT_EQ(hitAt(hook->IconRect()), HTSYSMENU);
    EXPECT_EQ(hook->CurrentHT, 0);
    hook->BorderForm.reset();
}

// A dialog's caption-button fades hold its border window: they stop when it
// is moved and when it goes.
TEST_F(DialogFrame, TheBorderWindowGoingStopsTheDialogsFades) {
    Make(kCaptioned | DS_MODALFRAME, acbsDialog, WS_EX_CONTEXTHELP);
    hook->BorderForm = std::make_unique<TacBorderForm>(hook.get());
    hook->BorderForm->SkinData = hook->SkinData;
    const auto fade = [&](TsCaptionButton& button) {
        // Each timer points at its button and the border window, and the button holds the timer.
        auto* timer = new TacSBAnimation(Application);  // the dialog hook frees it first
        timer->BorderForm = hook->BorderForm.get();
        timer->PBtnData = &button;
        button.Timer = timer;
    };
    fade(hook->ButtonClose);
    // Moving the border window (size kept) stops the running fade.
    SetWindowPos(hook->BorderForm->AForm->Handle(), nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(hook->ButtonClose.Timer, nullptr);
    fade(hook->ButtonClose);
    fade(hook->ButtonHelp);
    // Freeing the border window stops every fade still attached to a button.
    hook->BorderForm.reset();
    EXPECT_EQ(hook->ButtonClose.Timer, nullptr);
    EXPECT_EQ(hook->ButtonHelp.Timer, nullptr);
}

// ---- The buttons' images, sizes and places -------------------------------------------

struct ImageCase {
    // The masks each button is expected to use, and whether every button is expected to have
    // HaveAlignment set.
    const char* name;
    bool smallSkin;
    DWORD style, exStyle;
    TacBorderStyle border;
    const wchar_t *close, *min, *max, *help;
    bool alignment;
};

TEST_F(DialogFrame, ImagesFollowTheBorderStyleTheBoxesAndTheSkin) {
    // Dialog frames and tool windows take the small set when the skin has it; other frames, or a
    // skin without the small set, take the large images. Close stands alone with no box at all,
    // and help is always BICONHELP.
    const ImageCase cases[] = {
        {"dialog frame, small set", true, kCaptioned | DS_MODALFRAME, 0, acbsDialog, L"SICONCLOSE", L"SICONMIN",
         L"SICONMAX", L"BICONHELP", false},
        {"tool window, small set", true, kCaptioned, WS_EX_TOOLWINDOW, acbsToolWindow, L"SICONCLOSE", L"SICONMIN",
         L"SICONMAX", L"BICONHELP", false},
        {"sizeable with boxes", true, kCaptioned | WS_THICKFRAME | kBoxes, 0, acbsSizeable, L"BICONCLOSE", L"BICONMIN",
         L"BICONMAX", L"BICONHELP", true},
        {"single without boxes", true, kCaptioned, 0, acbsSingle, L"BICLOSEALONE", L"BICONMIN", L"BICONMAX",
         L"BICONHELP", true},
        {"single with a minimize box", true, kCaptioned | WS_MINIMIZEBOX, 0, acbsSingle, L"BICONCLOSE", L"BICONMIN",
         L"BICONMAX", L"BICONHELP", true},
        {"dialog frame, no small set, no boxes", false, kCaptioned | DS_MODALFRAME, 0, acbsDialog, L"BICLOSEALONE",
         L"BICONMIN", L"BICONMAX", L"BICONHELP", true},
        {"dialog frame, no small set, boxes", false, kCaptioned | DS_MODALFRAME | kBoxes, 0, acbsDialog, L"BICONCLOSE",
         L"BICONMIN", L"BICONMAX", L"BICONHELP", true},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseSkin(c.smallSkin);
        Make(c.style, c.border, c.exStyle);
        EXPECT_EQ(hook->ButtonClose.ImageIndex, Mask(c.close));
        EXPECT_EQ(hook->ButtonMin.ImageIndex, Mask(c.min));
        EXPECT_EQ(hook->ButtonMax.ImageIndex, Mask(c.max));
        EXPECT_EQ(hook->ButtonHelp.ImageIndex, Mask(c.help));
        // Only the small set leaves the buttons without alignment.
        for (const TsCaptionButton* b : {&hook->ButtonClose, &hook->ButtonMin, &hook->ButtonMax, &hook->ButtonHelp})
            EXPECT_EQ(b->HaveAlignment, c.alignment);
        EXPECT_EQ(hook->ButtonMin.HitCode, static_cast<UINT>(HTMINBUTTON));
        EXPECT_EQ(hook->ButtonMax.HitCode, static_cast<UINT>(HTMAXBUTTON));
        EXPECT_EQ(hook->ButtonClose.HitCode, static_cast<UINT>(HTCLOSE));
    }
}

TEST_F(DialogFrame, SizesComeFromTheImagesOr21) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, WS_EX_CONTEXTHELP);
    struct Case {
        const wchar_t* mask;
        int width, height;
    };
    // Sizes come from the mask's state size (18x16, 20x16, 14x16); with no image, -1, both width
    // and height are 21.
    for (const Case& c : {Case{L"BICONCLOSE", 18, 16}, Case{L"BICLOSEALONE", 20, 16}, Case{L"BICONHELP", 14, 16},
                          Case{nullptr, 21, 21}}) {
        SCOPED_TRACE(c.mask ? std::string(c.mask, c.mask + wcslen(c.mask)) : std::string("no image"));
        TsCaptionButton b;
        b.ImageIndex = c.mask ? Mask(c.mask) : -1;
        EXPECT_EQ(hook->SysButtonWidth(b), c.width);
        EXPECT_EQ(hook->ButtonHeight(b.ImageIndex), c.height);
    }
    struct Visible {
        DWORD style, exStyle;
        int width;
    };
    // The sums hold the visible buttons' widths with no spacing: close, maximize, minimize and
    // help give 68, close and maximize 36, and no system menu gives 0.
    for (const Visible& v : {Visible{kCaptioned | WS_THICKFRAME | kBoxes, WS_EX_CONTEXTHELP, 18 + 18 + 18 + 14},
                             Visible{kCaptioned | WS_THICKFRAME | WS_MAXIMIZEBOX, 0, 18 + 18},
                             Visible{WS_POPUP | WS_CAPTION | WS_THICKFRAME | kBoxes, 0, 0}}) {
        // Only the hook's saved style is changed, and the expected width changes with it.
        hook->dwStyle = static_cast<LONG>(v.style);
        hook->dwExStyle = static_cast<LONG>(v.exStyle);
        EXPECT_EQ(hook->TitleBtnsWidth(), v.width) << std::hex << v.style;
    }
}

TEST_F(DialogFrame, MissingImagesDrawNothingAndCount21) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    // Three buttons without images count 21 each, 63 in all, and draw nothing, so the band colour
    // shows where close would be.
    for (TsCaptionButton* b : {&hook->ButtonClose, &hook->ButtonMin, &hook->ButtonMax}) b->ImageIndex = -1;
    EXPECT_EQ(hook->TitleBtnsWidth(), 3 * 21);
    Paint();
    EXPECT_EQ(Px(Cache(), Cache()->Width() - 20, BandHeight() / 2), Rgb(kTitleHot)) << "no button drawn";
}

TEST_F(DialogFrame, ButtonsLineUpFromTheRightWithTheSkinsSpacing) {
    const int spacing = manager->SkinData->BISpacing;
    ASSERT_GT(spacing, 0);
    struct Case {
        const char* name;
        bool smallSkin;
        DWORD style, exStyle;
        TacBorderStyle border;
        int gap;
    };
    for (const Case& c : {
             // The gap between neighbours is the skin's spacing, except for dialog frames using
             // the small set or close alone, which sit with no gap.
             Case{"sizeable", true, kCaptioned | WS_THICKFRAME | kBoxes, WS_EX_CONTEXTHELP, acbsSizeable, spacing},
             Case{"single", true, kCaptioned | kBoxes, WS_EX_CONTEXTHELP, acbsSingle, spacing},
             Case{"dialog frame, small set", true, kCaptioned | DS_MODALFRAME | kBoxes, WS_EX_CONTEXTHELP, acbsDialog,
                  0},
             Case{"dialog frame, large close", false, kCaptioned | DS_MODALFRAME | kBoxes, WS_EX_CONTEXTHELP,
                  acbsDialog, spacing},
             Case{"dialog frame, close alone", false, kCaptioned | DS_MODALFRAME, WS_EX_CONTEXTHELP, acbsDialog, 0},
             Case{"single, close alone", true, kCaptioned, WS_EX_CONTEXTHELP, acbsSingle, spacing},
         }) {
        SCOPED_TRACE(c.name);
        UseSkin(c.smallSkin);
        Make(c.style, c.border, c.exStyle);
        const int W = Cache()->Width();
        // Close ends at the window's right edge less the skin's right margin and the border width.
        EXPECT_EQ(hook->ButtonClose.Rect.right,
                  W - manager->SkinData->BIRightMargin - SysBorderWidth(dlg, nullptr, true));
        // Buttons run right to left: close, maximize, minimize, then help; a missing box is
        // skipped.
        std::vector<const TsCaptionButton*> order{&hook->ButtonClose};
        if (c.style & WS_MAXIMIZEBOX) order.push_back(&hook->ButtonMax);
        if (c.style & WS_MINIMIZEBOX) order.push_back(&hook->ButtonMin);
        order.push_back(&hook->ButtonHelp);
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_EQ(order[i - 1]->Rect.left - order[i]->Rect.right, c.gap) << "button " << i;
        // Each button's rectangle is exactly its image's width.
        for (const TsCaptionButton* b : order) EXPECT_EQ(b->Rect.right - b->Rect.left, hook->SysButtonWidth(*b));
    }
}

TEST_F(DialogFrame, TopFollowsTheAlignmentExceptForTheSmallSetAndHelp) {
    struct Case {
        const char* name;
        DWORD style;
        TacBorderStyle border;
        int16_t vAlign;
        bool closeAtTop;
    };
    // vAlign 1 puts the large buttons at the band's top; 0 centres them. The small set is centred
    // even when the skin asks for the top.
    for (const Case& c : {Case{"large, aligned to the top", kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, 1, true},
                          Case{"large, centred", kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, 0, false},
                          Case{"small set, centred whatever the skin says", kCaptioned | DS_MODALFRAME | kBoxes,
                               acbsDialog, 1, false}}) {
        SCOPED_TRACE(c.name);
        manager->SkinData->BIVAlign = c.vAlign;
        Make(c.style, c.border, WS_EX_CONTEXTHELP);
        const int band = BandHeight();
        for (const TsCaptionButton* b : {&hook->ButtonClose, &hook->ButtonMax, &hook->ButtonMin}) {
            const int h = hook->ButtonHeight(b->ImageIndex);
            // A centred button's top is (band - h) / 2; with a band of 30 and an image 16 high,
            // that is 7.
            EXPECT_EQ(b->Rect.top, c.closeAtTop ? 0 : (band - h) / 2);
            EXPECT_EQ(b->Rect.bottom, b->Rect.top + h);
        }
        const int helpHeight = hook->ButtonHeight(hook->ButtonHelp.ImageIndex);
        // Help is checked apart because it is centred for every vAlign.
        EXPECT_EQ(hook->ButtonHelp.Rect.top, (band - helpHeight) / 2) << "help is always centred";
    }
}

TEST_F(DialogFrame, EachButtonShowsItsImageStateAndLook) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, WS_EX_CONTEXTHELP);
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        hook->FFormActive = active;
        Paint();
        // Each button is drawn in state 0; an active dialog uses mode 1, an inactive one mode 2.
        const int look = active ? 1 : 2;
        EXPECT_EQ(DrawnLook(hook->ButtonClose, Mask(L"BICONCLOSE")), std::make_pair(0, look));
        EXPECT_EQ(DrawnLook(hook->ButtonMax, Mask(L"BICONMAX")), std::make_pair(0, look));
        EXPECT_EQ(DrawnLook(hook->ButtonMin, Mask(L"BICONMIN")), std::make_pair(0, look));
        EXPECT_EQ(DrawnLook(hook->ButtonHelp, Mask(L"BICONHELP")), std::make_pair(0, look));
    }
}

TEST_F(DialogFrame, ZoomedAndMinimizedDialogsShowTheRestoreImage) {
    struct Case {
        const char* name;
        LONG bit;
        bool maxRestores, minRestores;
    };
    // Zoomed, maximize shows the restore image; minimized, minimize shows it. The other button
    // keeps its own image.
    for (const Case& c : {Case{"zoomed", WS_MAXIMIZE, true, false}, Case{"minimized", WS_MINIMIZE, false, true}}) {
        SCOPED_TRACE(c.name);
        Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
        SetStyleBits(c.bit, true);
        Paint();
        const int restore = Mask(L"BICONNORM");
        EXPECT_EQ(DrawnLook(hook->ButtonMax, c.maxRestores ? restore : Mask(L"BICONMAX")).first, 0);
        EXPECT_EQ(DrawnLook(hook->ButtonMin, c.minRestores ? restore : Mask(L"BICONMIN")).first, 0);
        // The style bit is cleared before the next case makes a new dialog.
        SetStyleBits(c.bit, false);
    }
}

TEST_F(DialogFrame, NoSystemMenuNoButtons) {
    Make(WS_POPUP | WS_CAPTION | WS_THICKFRAME | kBoxes, acbsSizeable);
    // With no system menu the place close would take shows the band, and no width is kept for
    // buttons.
    EXPECT_EQ(Px(Cache(), Cache()->Width() - 20, BandHeight() / 2), Rgb(kTitleHot));
    EXPECT_EQ(hook->TitleBtnsWidth(), 0);
}

// ---- Hit-testing -------------------------------------------------------------------

TEST_F(DialogFrame, HitTestOfTheCaptionBand) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, WS_EX_CONTEXTHELP);
    // The icon probe sits 2 pixels inside the border, on the button row.
    const int bw = SysBorderWidth(dlg, nullptr, true);
    const int bandY = Centre(hook->ButtonClose).y;
    // The ASSERT below shows the gap is wider than one pixel, so this column lies between close
    // and maximize.
    const int gapX = hook->ButtonClose.Rect.left - 1;  // between close and maximize (spacing > 1)
    ASSERT_GT(hook->ButtonClose.Rect.left - hook->ButtonMax.Rect.right, 1);
    struct Case {
        const char* name;
        POINT at;
        int code, hot;
    };
    // Each place gives its hit code and the hot code the hook keeps; the gap and the rest of the
    // caption give HTCAPTION with nothing hot.
    const Case cases[] = {
        {"small icon", POINT{bw + 2, bandY}, HTSYSMENU, HTSYSMENU},
        {"close", Centre(hook->ButtonClose), HTCLOSE, HTCLOSE},
        {"maximize", Centre(hook->ButtonMax), HTMAXBUTTON, HTMAXBUTTON},
        {"minimize", Centre(hook->ButtonMin), HTMINBUTTON, HTMINBUTTON},
        {"help", Centre(hook->ButtonHelp), HTHELP, HTHELP},
        {"between buttons: the dialog's own answer", POINT{gapX, bandY}, HTCAPTION, 0},
        {"caption left of the buttons", POINT{Cache()->Width() / 2, bandY}, HTCAPTION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitAt(c.at.x, c.at.y), c.code);
        EXPECT_EQ(hook->CurrentHT, c.hot);
    }
}

TEST_F(DialogFrame, DisabledButtonPlacesAnswerCaption) {
    // A dialog frame cannot be maximized: its maximize place is caption.
    Make(kCaptioned | DS_MODALFRAME | kBoxes, acbsDialog);
    // A dialog frame cannot be maximized, so the hook treats its maximize button as disabled.
    ASSERT_FALSE(hook->EnabledMax());
    EXPECT_EQ(HitAt(hook->ButtonMax), HTCAPTION);
    EXPECT_EQ(hook->CurrentHT, 0);
}

TEST_F(DialogFrame, ZoomedDialogAnswersMinusOneNearItsEdges) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    SetStyleBits(WS_MAXIMIZE, true);
    Paint();
    const RECT w = Window();
    const int W = w.right - w.left, H = w.bottom - w.top;
    struct Case {
        POINT at;
        int code;
    };
    // Zoomed, points 1 or 2 pixels from the left, right or bottom edge answer -1; points 3 or 4
    // pixels in answer 0.
    for (const Case& c : {Case{POINT{1, H / 2}, -1}, Case{POINT{W / 2, H - 3}, -1}, Case{POINT{W - 3, H / 2}, -1},
                          Case{POINT{W / 2, H - 5}, 0}, Case{POINT{3, H / 2}, 0}}) {
        // Close is made hot before each case: a -1 answer clears the hot code, a 0 answer leaves
        // it.
        hook->SetHotHT(HTCLOSE, false);
        TMessage m = At(WM_NCHITTEST, 0, c.at.x, c.at.y);
        EXPECT_EQ(hook->HTProcess(m), c.code) << c.at.x << "," << c.at.y;
        EXPECT_EQ(hook->CurrentHT, c.code == -1 ? 0 : HTCLOSE);
    }
    SetStyleBits(WS_MAXIMIZE, false);
}

TEST_F(DialogFrame, MinimizedDialogsThirdPlaceRestores) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    SetStyleBits(WS_MINIMIZE, true);
    Paint();
    // Minimize is disabled while minimized, yet its place still answers HTMINBUTTON and a click
    // there restores.
    ASSERT_FALSE(hook->EnabledMin());
    EXPECT_EQ(HitAt(hook->ButtonMin), HTMINBUTTON);
    Press(HTMINBUTTON);
    Release(HTMINBUTTON, hook->ButtonMin);
    EXPECT_EQ(sysCommands, std::vector<WPARAM>{SC_RESTORE});
    SetStyleBits(WS_MINIMIZE, false);
}

// ---- Hot and pressed, presses and releases ------------------------------------------

TEST_F(DialogFrame, HotAndPressedMarks) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    // The three buttons' states in the order close, maximize, minimize: 0 rest, 1 hot, 2 pressed.
    auto states = [&] {
        return std::vector<int>{hook->ButtonClose.State, hook->ButtonMax.State, hook->ButtonMin.State};
    };
    hook->SetHotHT(HTCLOSE, true);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    hook->SetHotHT(HTMAXBUTTON, true);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(hook->CurrentHT, HTMAXBUTTON);
    // A press moves the mark to its own button and sets the global press flag.
    hook->SetPressedHT(HTMINBUTTON);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 2}));
    EXPECT_TRUE(DialogButtonPressed);
    hook->SetHotHT(HTMINBUTTON, true);
    EXPECT_TRUE(DialogButtonPressed) << "the same button again changes nothing";
    // Moving off to the caption ends the press and clears every button's state.
    hook->SetHotHT(HTCAPTION, true);
    EXPECT_FALSE(DialogButtonPressed);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    hook->SetHotHT(0, true);
    EXPECT_EQ(hook->CurrentHT, 0);
}

TEST_F(DialogFrame, PressedLookOfMaximizeOnlyWhenItCanAct) {
    Make(kCaptioned | DS_MODALFRAME | kBoxes, acbsDialog);
    // A press on a button that cannot act leaves it at rest.
    hook->SetPressedHT(HTMAXBUTTON);
    EXPECT_EQ(hook->ButtonMax.State, 0) << "a dialog frame cannot be maximized";
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    hook->SetPressedHT(HTMAXBUTTON);
    EXPECT_EQ(hook->ButtonMax.State, 2);
}

TEST_F(DialogFrame, ReleaseSendsACommandOnlyOverThePressedButton) {
    struct Step {
        // PressOn sends a button-down with the code, HitOver hit-tests a button's centre,
        // HitCaption hit-tests the middle of the band, ReleaseOn sends a button-up over the code's
        // button.
        enum Kind { PressOn, HitOver, HitCaption, ReleaseOn } kind;
        int code;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<WPARAM> commands;
    };
    // A command is sent only when the release is over the pressed button and the pointer never
    // left it; a move to the caption or to another button, or no press at all, sends nothing.
    const Case cases[] = {
        {"close", {{Step::PressOn, HTCLOSE}, {Step::HitOver, HTCLOSE}, {Step::ReleaseOn, HTCLOSE}}, {SC_CLOSE}},
        {"maximize", {{Step::PressOn, HTMAXBUTTON}, {Step::ReleaseOn, HTMAXBUTTON}}, {SC_MAXIMIZE}},
        {"minimize", {{Step::PressOn, HTMINBUTTON}, {Step::ReleaseOn, HTMINBUTTON}}, {SC_MINIMIZE}},
        {"help", {{Step::PressOn, HTHELP}, {Step::ReleaseOn, HTHELP}}, {SC_CONTEXTHELP}},
        {"press close, release on maximize",
         {{Step::PressOn, HTCLOSE}, {Step::HitOver, HTMAXBUTTON}, {Step::ReleaseOn, HTMAXBUTTON}},
         {}},
        {"press maximize, release on close",
         {{Step::PressOn, HTMAXBUTTON}, {Step::HitOver, HTCLOSE}, {Step::ReleaseOn, HTCLOSE}},
         {}},
        {"press close, off and back",
         {{Step::PressOn, HTCLOSE}, {Step::HitCaption, 0}, {Step::HitOver, HTCLOSE}, {Step::ReleaseOn, HTCLOSE}},
         {}},
        {"release without a press", {{Step::HitOver, HTCLOSE}, {Step::ReleaseOn, HTCLOSE}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable, WS_EX_CONTEXTHELP);
        // Cleared after Make, so only the steps' commands are compared.
        sysCommands.clear();
        for (const Step& s : c.steps) {
            // For HitCaption the code is 0 and the button is not used.
            TsCaptionButton* b = hook->ButtonOfHT(s.code);
            switch (s.kind) {
                case Step::PressOn: Press(s.code); break;
                case Step::HitOver: EXPECT_EQ(HitAt(*b), s.code); break;
                case Step::HitCaption: HitAt(Cache()->Width() / 2, Centre(hook->ButtonClose).y); break;
                case Step::ReleaseOn: Release(s.code, *b); break;
            }
        }
        EXPECT_EQ(sysCommands, c.commands);
        EXPECT_FALSE(DialogButtonPressed) << "every release ends the press";
    }
}

TEST_F(DialogFrame, ReleaseElsewhereEndsThePressToo) {
    Make(kCaptioned | WS_THICKFRAME | kBoxes, acbsSizeable);
    Press(HTCLOSE);
    ASSERT_TRUE(DialogButtonPressed);
    // Released over the caption with HTCAPTION: the press ends and the hook sets the message's
    // WParam to 0.
    TMessage m = At(WM_NCLBUTTONUP, HTCAPTION, Cache()->Width() / 2, 5);
    hook->Ac_WMLButtonUp(m);
    EXPECT_FALSE(DialogButtonPressed);
    EXPECT_EQ(m.WParam, 0u);
    // A later release over close, without a new press, does nothing.
    Release(HTCLOSE, hook->ButtonClose);
    EXPECT_TRUE(sysCommands.empty());
}

}  // namespace
