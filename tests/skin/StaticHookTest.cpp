// The static, icon, link and edge hooks and the group box, panel,
// transparent panel and size grip hooks on hidden windows: what they paint
// read back from WM_PRINT and WM_ERASEBKGND into 32-bit bitmaps and
// compared with the generated skin's colours, their answers and hit tests.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/PanelHooks.h"
#include "skin/hooks/StaticHooks.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/TextTestSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

using namespace hooktest;
using texttest::GdiPixel;
using texttest::Px;
using texttest::Rgb;

// What a bitmap holds before a hook paints into it.
constexpr uint32_t kMarker = 0x00123456;
using UniqueFont = UniqueGdiObject<HFONT>;

// ---- Pure rules ---------------------------------------------------------------------

// Exactly the upper-case anchor tags go, wherever and however often they
// stand.
TEST(LinkCaption, OnlyTheUpperCaseAnchorTagsAreRemoved) {
    const struct {
        const wchar_t* caption;
        const wchar_t* shown;
    } cases[] = {
        {L"<A>Help</A>", L"Help"},
        {L"See <A>this</A> and <A>that</A>.", L"See this and that."},
        {L"<a>lower</a>", L"<a>lower</a>"},
        {L"<A href=\"x\">attr</A>", L"<A href=\"x\">attr"},
        {L"<<A>A>", L"<A>"},
        {L"", L""},
        {L"no tags", L"no tags"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripLinkTags(c.caption), c.shown) << c.caption;
}

// The section a toolkit panel takes from its bevels and border style.
TEST(PanelSection, FollowsTheBevels) {
    const struct {
        TBevelCut outer, inner;
        bool border;
        const wchar_t* section;
    } cases[] = {
        {bvLowered, bvRaised, false, L"GROUPBOX"}, {bvRaised, bvLowered, false, L"GROUPBOX"},
        {bvLowered, bvNone, false, L"PANEL_LOW"},  {bvLowered, bvLowered, true, L"PANEL_LOW"},
        {bvRaised, bvNone, true, L"PANEL"},        {bvRaised, bvRaised, false, L"PANEL"},
        {bvNone, bvNone, false, L"CHECKBOX"},      {bvNone, bvRaised, false, L"CHECKBOX"},
        {bvNone, bvNone, true, L"PANEL_LOW"},      {bvSpace, bvLowered, false, L"CHECKBOX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelSectionOfBevels(c.outer, c.inner, c.border), c.section) << c.outer << " " << c.inner;
}

// ---- The fixture --------------------------------------------------------------------

// The hook tests' skin with opaque "CHECKBOX" and "GROUPBOX" sections and
// a solid grip image.
class StaticHookTest : public HookTest {
protected:
    static void SetUpTestSuite() {
        HookTest::SetUpTestSuite();
        auto& skin = shared->skin;
        skin.Set("CHECKBOX", "TRANSPARENCY", 0);
        skin.Set("GROUPBOX", "TRANSPARENCY", 0);
        skingen::MaskRequest grip;
        grip.imageCount = 1;
        grip.maskType = 0;
        grip.stateWidth = 8;
        grip.stateHeight = 7;
        skin.AddImage("GLOBALINFO", "GRIPIMAGE", grip);
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"Statics"));
        shared->manager->SetSkinName(L"Statics");
        ASSERT_TRUE(shared->manager->SkinData->Active);
    }
    void SetUp() override {
        HookTest::SetUp();
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LINK_CLASS};
        InitCommonControlsEx(&icc);
        // A bold font without smoothing: the pixels a text covers are one colour.
        LOGFONTW lf{};
        lf.lfHeight = -20;
        lf.lfWeight = FW_BOLD;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        font.reset(CreateFontIndirectW(&lf));
    }
    const TsGeneralData& Section(const wchar_t* name) const {
        const int index = manager->GetSkinIndex(name);
        EXPECT_GE(index, 0) << name;
        return manager->gd[static_cast<size_t>(std::max(index, 0))];
    }
    uint32_t SectionColor(const wchar_t* name) const { return GdiPixel(ColorToRGB(Section(name).Color)); }
    uint32_t FontColor(const wchar_t* name) const {
        return GdiPixel(ColorToRGB(Section(name).Props[0].FontColor.Color));
    }
    HWND Make(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle = 0, int w = 120, int h = 34,
              HWND parent = nullptr) {
        HWND wnd = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 6, w, h,
                                   parent ? parent : host.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd) << cls;
        children_.push_back(wnd);
        if (wnd) SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), 0);
        return wnd;
    }
    template <class T>
    THookOwner<T> HookAs(HWND wnd, const std::wstring& section, TsCommonData* data = nullptr) {
        return MakeHook<T>(wnd, data, manager, section, false);
    }
    static SIZE SizeOf(HWND wnd) {
        RECT r{};
        GetWindowRect(wnd, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // The window printed into a new bitmap of its size filled with kMarker.
    static std::unique_ptr<TBitmap> Print(HWND wnd) {
        const SIZE s = SizeOf(wnd);
        auto bmp = texttest::Filled(s.cx, s.cy, kMarker);
        SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        return bmp;
    }
    static uint32_t At(TBitmap* bmp, int x, int y) { return Rgb(Px(bmp, x, y)); }
    static int CountOf(TBitmap* bmp, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) n += At(bmp, x, y) == colour;
        return n;
    }
    // The columns and rows that hold the colour: left, top, right, bottom
    // (inclusive); left > right when none does.
    static RECT Extent(TBitmap* bmp, uint32_t colour, RECT within = RECT{0, 0, 0, 0}) {
        if (within.right == 0) within = RECT{0, 0, bmp->Width(), bmp->Height()};
        RECT e{within.right, within.bottom, -1, -1};
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x)
                if (At(bmp, x, y) == colour) {
                    e.left = std::min<LONG>(e.left, x);
                    e.top = std::min<LONG>(e.top, y);
                    e.right = std::max<LONG>(e.right, x);
                    e.bottom = std::max<LONG>(e.bottom, y);
                }
        return e;
    }
    // The longest run of the colour in row y.
    static int LongestRun(TBitmap* bmp, int y, uint32_t colour) {
        int best = 0, run = 0;
        for (int x = 0; x < bmp->Width(); ++x) {
            run = At(bmp, x, y) == colour ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }
    static SIZE TextSize(HFONT f, const std::wstring& text) {
        const MemoryDc dc;
        const SelectionScope selected(dc.get(), f);
        SIZE s{};
        GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &s);
        return s;
    }
    static std::unique_ptr<TBitmap> SolidDib(int w, int h, uint32_t pixel) { return texttest::Filled(w, h, pixel); }
    UniqueFont font;
};

// ---- Statics -----------------------------------------------------------------------

// A text static prints its caption in the section's font colour over the
// section's background; WS_EX_RIGHT moves it to the right edge.
TEST_F(StaticHookTest, ATextStaticShowsItsCaptionInTheSectionsColours) {
    for (DWORD ex : {DWORD(0), DWORD(WS_EX_RIGHT)}) {
        SCOPED_TRACE(ex);
        HWND wnd = Make(L"STATIC", L"Wq", SS_LEFT, ex, 140, 34);
        auto hook = HookAs<TacStaticWnd>(wnd, L"CHECKBOX");
        auto bmp = Print(wnd);
        const uint32_t bg = SectionColor(L"CHECKBOX"), ink = FontColor(L"CHECKBOX");
        EXPECT_EQ(CountOf(bmp.get(), kMarker), 0);
        EXPECT_EQ(At(bmp.get(), 139, 33), bg);
        EXPECT_EQ(At(bmp.get(), 70, 30), bg);
        const RECT e = Extent(bmp.get(), ink);
        ASSERT_LE(e.left, e.right) << "no caption";
        const int width = TextSize(font.get(), L"Wq").cx;
        EXPECT_LE(e.right - e.left + 1, width + 1);
        if (ex == WS_EX_RIGHT) {
            EXPECT_GE(e.left, 140 - width - 2);
            EXPECT_GE(e.right, 140 - 4);
        } else {
            EXPECT_LE(e.left, 2);
            EXPECT_LE(e.right, width + 1);
        }
        // Only ink and background.
        EXPECT_EQ(CountOf(bmp.get(), bg) + CountOf(bmp.get(), ink), 140 * 34);
    }
}

// SS_NOPREFIX shows an ampersand as it is; without it the ampersand
// underlines the next letter.
TEST_F(StaticHookTest, AnAmpersandUnderlinesTheNextLetterUnlessNoPrefix) {
    const int ampersandW = TextSize(font.get(), L"&W").cx, w = TextSize(font.get(), L"W").cx;
    for (bool noPrefix : {false, true}) {
        SCOPED_TRACE(noPrefix);
        HWND wnd = Make(L"STATIC", L"&W", SS_LEFT | (noPrefix ? SS_NOPREFIX : 0), 0, 140, 34);
        auto hook = HookAs<TacStaticWnd>(wnd, L"CHECKBOX");
        auto bmp = Print(wnd);
        const uint32_t ink = FontColor(L"CHECKBOX");
        const RECT e = Extent(bmp.get(), ink);
        ASSERT_LE(e.left, e.right);
        const int inkWidth = e.right - e.left + 1;
        const int underline = LongestRun(bmp.get(), e.bottom, ink);
        if (noPrefix) {
            EXPECT_GT(inkWidth, w + 4);
            EXPECT_GE(inkWidth, ampersandW - 4);
            EXPECT_LT(underline, w - 2);
        } else {
            EXPECT_LE(inkWidth, w + 1);
            EXPECT_GE(underline, w - 3) << "the W is not underlined";
        }
    }
}

// An icon static without an icon and a bitmap static without a bitmap
// leave the printed DC as it was; with a picture the cache shows it over
// the section's background.
TEST_F(StaticHookTest, AnIconOrBitmapStaticWithoutPictureCopiesNothing) {
    for (DWORD kind : {DWORD(SS_ICON), DWORD(SS_BITMAP)}) {
        SCOPED_TRACE(kind);
        HWND wnd = Make(L"STATIC", L"", kind, 0, 40, 30);
        auto hook = HookAs<TacIconWnd>(wnd, L"CHECKBOX");
        EXPECT_EQ(hook->IsBmp, kind == SS_BITMAP);
        auto bmp = Print(wnd);
        const SIZE s = SizeOf(wnd);
        EXPECT_EQ(CountOf(bmp.get(), kMarker), s.cx * s.cy);
    }
    // An icon of one colour, drawn at (0, 0) in its own size.
    constexpr uint32_t kIconPixel = 0xFF3070B0;
    auto colour = SolidDib(16, 16, kIconPixel);
    const UniqueBitmap mask(CreateBitmap(16, 16, 1, 1, std::vector<uint8_t>(32, 0).data()));
    ICONINFO ii{TRUE, 0, 0, mask.get(), colour->Handle()};
    const UniqueIcon icon(CreateIconIndirect(&ii));
    ASSERT_TRUE(icon);
    HWND wnd = Make(L"STATIC", L"", SS_ICON, 0, 40, 30);
    SendMessageW(wnd, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    SetWindowPos(wnd, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto hook = HookAs<TacIconWnd>(wnd, L"CHECKBOX");
    auto bmp = Print(wnd);
    EXPECT_EQ(At(bmp.get(), 1, 1), Rgb(kIconPixel));
    EXPECT_EQ(At(bmp.get(), 15, 15), Rgb(kIconPixel));
    EXPECT_EQ(At(bmp.get(), 30, 20), SectionColor(L"CHECKBOX"));
}

// The bitmap static's picture is copied as far as it fits; the hook's
// bitmap lets the static's handle go: selectable while hooked and after,
// still the static's picture when the hook is gone.
TEST_F(StaticHookTest, TheIconHooksBitmapLeavesTheStaticsHandleUsable) {
    constexpr uint32_t kPicture = 0xFF40A020;
    auto picture = SolidDib(10, 8, kPicture);
    const HBITMAP handle = picture->ReleaseHandle();
    const UniqueBitmap owned(handle);
    HWND wnd = Make(L"STATIC", L"", SS_BITMAP, 0, 40, 30);
    SendMessageW(wnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(handle));
    ASSERT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(wnd, STM_GETIMAGE, IMAGE_BITMAP, 0)), handle);
    SetWindowPos(wnd, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto hook = HookAs<TacIconWnd>(wnd, L"CHECKBOX");
    auto bmp = Print(wnd);
    EXPECT_EQ(At(bmp.get(), 0, 0), Rgb(kPicture));
    EXPECT_EQ(At(bmp.get(), 9, 7), Rgb(kPicture));
    EXPECT_EQ(At(bmp.get(), 10, 7), SectionColor(L"CHECKBOX"));
    EXPECT_EQ(At(bmp.get(), 9, 8), SectionColor(L"CHECKBOX"));
    ASSERT_TRUE(hook->FBmp);
    {
        const MemoryDc dc;
        const SelectionScope selected(dc.get(), handle);
        EXPECT_NE(GetCurrentObject(dc.get(), OBJ_BITMAP), nullptr);
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), handle) << "the hook keeps the bitmap selected";
    }
    hook.reset();
    EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_BITMAP));
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(handle, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 10);
    // The static paints its own picture again.
    auto own = texttest::Filled(40, 30, kMarker);
    SendMessageW(wnd, WM_PAINT, reinterpret_cast<WPARAM>(own->Canvas()->Handle()), 0);
    GdiFlush();
    EXPECT_EQ(At(own.get(), 2, 2), Rgb(kPicture));
}

// A static edge: the static paints its interior, the hook only the 2-pixel
// band of the "EDIT" section's frame around it.
TEST_F(StaticHookTest, AStaticEdgeKeepsTheInteriorAndGetsATwoPixelFrame) {
    HWND wnd = Make(L"STATIC", L"", SS_LEFT, WS_EX_STATICEDGE, 60, 30);
    const SIZE s = SizeOf(wnd);
    // What the static paints itself.
    auto own = texttest::Filled(s.cx, s.cy, kMarker);
    SendMessageW(wnd, WM_PAINT, reinterpret_cast<WPARAM>(own->Canvas()->Handle()), 0);
    GdiFlush();
    auto hook = HookAs<TacEdgeWnd>(wnd, L"EDIT");
    auto bmp = Print(wnd);
    const skingen::MaskExpect* border = shared->skin.Mask("EDIT", "BORDERSMASK");
    ASSERT_TRUE(border);
    const uint32_t frame = GdiPixel(ColorToRGB(border->StateColor(0)));
    for (int i : {0, 1}) {
        EXPECT_EQ(At(bmp.get(), s.cx / 2, i), frame) << i;
        EXPECT_EQ(At(bmp.get(), s.cx / 2, s.cy - 1 - i), frame) << i;
        EXPECT_EQ(At(bmp.get(), i, s.cy / 2), frame) << i;
        EXPECT_EQ(At(bmp.get(), s.cx - 1 - i, s.cy / 2), frame) << i;
    }
    for (int y = 2; y < s.cy - 2; ++y)
        for (int x = 2; x < s.cx - 2; ++x) ASSERT_EQ(Px(bmp.get(), x, y), Px(own.get(), x, y)) << x << "," << y;
}

// A link caption without its upper-case tags (the lower-case ones stay),
// underlined in the system's message font, in the section's font colour.
TEST_F(StaticHookTest, ALinkCaptionLosesItsTagsAndIsUnderlined) {
    const std::wstring caption = L"<A>Go</A> <a>x</a>";
    HWND wnd = CreateWindowExW(0, L"SysLink", caption.c_str(), WS_CHILD | WS_VISIBLE, 10, 6, 240, 30, host.get(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(wnd) << "no SysLink class";
    children_.push_back(wnd);
    auto hook = HookAs<TacLinkWnd>(wnd, L"CHECKBOX");
    EXPECT_EQ(hook->Caption, caption);
    auto bmp = Print(wnd);
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof(m);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0));
    m.lfMessageFont.lfUnderline = TRUE;
    const UniqueFont message(CreateFontIndirectW(&m.lfMessageFont));
    const int shown = TextSize(message.get(), L"Go <a>x</a>").cx, full = TextSize(message.get(), caption).cx;
    ASSERT_GT(full, shown + 10);
    const uint32_t ink = FontColor(L"CHECKBOX");
    const RECT e = Extent(bmp.get(), ink);
    ASSERT_LE(e.left, e.right) << "no caption";
    EXPECT_LE(e.right - e.left + 1, shown + 1);
    EXPECT_GE(LongestRun(bmp.get(), e.bottom, ink), shown - 3) << "not underlined";
    EXPECT_EQ(At(bmp.get(), 239, 29), SectionColor(L"CHECKBOX"));
}

// A new caption reaches the hook; a static that takes the focus by tab is
// left to the base (the control paints it).
TEST_F(StaticHookTest, ATabStopStaticIsLeftToTheControl) {
    HWND wnd = Make(L"STATIC", L"Wq", SS_LEFT | WS_TABSTOP, 0, 60, 30);
    auto hook = HookAs<TacStaticWnd>(wnd, L"CHECKBOX");
    SetWindowTextW(wnd, L"Ab");
    EXPECT_EQ(hook->Caption, L"Ab");
    auto bmp = Print(wnd);
    EXPECT_EQ(CountOf(bmp.get(), SectionColor(L"CHECKBOX")), 0);
}

// ---- Group boxes ---------------------------------------------------------------------

class GroupBoxHookTest : public StaticHookTest {
protected:
    HWND Box(const wchar_t* caption, DWORD exStyle = 0, int w = 120, int h = 60) {
        return Make(L"BUTTON", caption, BS_GROUPBOX, exStyle, w, h);
    }
    uint32_t ParentColor() const { return GdiPixel(ColorToRGB(manager->GetGlobalColor())); }
};

// Without caption the band is 6 pixels high and the section's item starts
// 3 pixels down over the parent's background.
TEST_F(GroupBoxHookTest, WithoutCaptionTheFrameStartsThreePixelsDown) {
    HWND wnd = Box(L"");
    auto hook = HookAs<TacGroupBoxWnd>(wnd, L"");
    EXPECT_EQ(hook->SkinData->SkinSection(), L"GROUPBOX");
    auto bmp = Print(wnd);
    const RECT cr = hook->CaptionRect();
    EXPECT_EQ(cr.bottom - cr.top, 6);
    EXPECT_EQ(SendMessageW(wnd, SM_SKINCMD, SkinCommand(scmGetCaptionHeight), 0), 6);
    const SIZE s = SizeOf(wnd);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < s.cx; ++x) ASSERT_EQ(At(bmp.get(), x, y), ParentColor()) << x << "," << y;
    // The item as the skin paints it, 3 pixels lower; its keyed corners
    // show the parent's background.
    TCacheInfo ci;
    ci.FillColor = manager->GetGlobalColor();
    const int h = s.cy - 3;
    auto ref = texttest::Filled(s.cx, h, 0);
    PaintItemToBitmap(manager->GetSkinIndex(L"GROUPBOX"), L"GROUPBOX", ci, 0, RECT{0, 0, s.cx, h}, POINT{0, 0},
                      ref.get(), manager);
    const skingen::MaskExpect* border = shared->skin.Mask("GROUPBOX", "BORDERSMASK");
    ASSERT_TRUE(border);
    // The keyed corners as the generator draws them, at the item's corners.
    const auto keyed = [&](int x, int y) {
        return std::min<int>(x, s.cx - 1 - x) + std::min(y, h - 1 - y) < border->strip.corner.size;
    };
    int differ = 0, corners = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < s.cx; ++x) {
            if (keyed(x, y)) {
                ++corners;
                differ += At(bmp.get(), x, y + 3) != ParentColor();
            } else {
                differ += At(bmp.get(), x, y + 3) != At(ref.get(), x, y);
            }
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(corners, 0);
    EXPECT_NE(At(bmp.get(), s.cx / 2, 3), ParentColor());
}

// The caption band: 6 from the left, 14 plus the caption's width from the
// right with right-to-left reading, cut 1 pixel before the right edge when
// wider than the box; the caption's ink stays inside it.
TEST_F(GroupBoxHookTest, TheCaptionBandFollowsReadingOrderAndTheBoxWidth) {
    const struct {
        const wchar_t* caption;
        DWORD exStyle;
        int width;
    } cases[] = {
        {L"Wq", 0, 120},
        {L"Wq", WS_EX_RTLREADING, 120},
        {L"Wide caption Wide caption", 0, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exStyle << " " << c.width);
        HWND wnd = Box(c.caption, c.exStyle, c.width);
        auto hook = HookAs<TacGroupBoxWnd>(wnd, L"");
        auto bmp = Print(wnd);
        const SIZE text = TextSize(font.get(), c.caption);
        const RECT cr = hook->CaptionRect();
        EXPECT_EQ(cr.top, 0);
        EXPECT_EQ(cr.bottom, std::max<int>(4, text.cy) + 2);
        EXPECT_EQ(SendMessageW(wnd, SM_SKINCMD, SkinCommand(scmGetCaptionHeight), 0), cr.bottom);
        const int left = c.exStyle ? c.width - text.cx - 14 : 6;
        EXPECT_EQ(cr.left, left);
        EXPECT_EQ(cr.right, std::min<int>(left + text.cx + 8, c.width - 1));
        const uint32_t ink = FontColor(L"GROUPBOX");
        const RECT e = Extent(bmp.get(), ink, RECT{0, 0, c.width, cr.bottom});
        ASSERT_LE(e.left, e.right) << "no caption";
        EXPECT_GE(e.left, cr.left);
        EXPECT_LT(e.right, cr.right);
        if (c.width == 90) {
            EXPECT_GE(e.right, c.width - 12);
        }
    }
}

// Only the library's own erase request (the DC in both parameters) puts
// the cache on the window; any other erase is answered without painting.
TEST_F(GroupBoxHookTest, OnlyTheLibrarysOwnEraseCopiesTheCache) {
    HWND wnd = Box(L"");
    auto hook = HookAs<TacGroupBoxWnd>(wnd, L"");
    const SIZE s = SizeOf(wnd);
    auto bmp = texttest::Filled(s.cx, s.cy, kMarker);
    const auto dc = reinterpret_cast<WPARAM>(bmp->Canvas()->Handle());
    EXPECT_EQ(SendMessageW(wnd, WM_ERASEBKGND, dc, 0), 1);
    GdiFlush();
    EXPECT_EQ(CountOf(bmp.get(), kMarker), s.cx * s.cy);
    EXPECT_EQ(SendMessageW(wnd, WM_ERASEBKGND, dc, static_cast<LPARAM>(dc)), 1);
    GdiFlush();
    EXPECT_EQ(CountOf(bmp.get(), kMarker), 0);
    EXPECT_EQ(At(bmp.get(), s.cx / 2, 0), ParentColor());
    EXPECT_FALSE(hook->SkinData->BGChanged);
}

// In dialog mode only the frame is painted: the interior is the dialog's.
TEST_F(GroupBoxHookTest, InDialogModeOnlyTheFrameIsPainted) {
    HWND wnd = Box(L"Wq");
    HookingDialogControls = true;
    auto hook = HookAs<TacGroupBoxWnd>(wnd, L"");
    HookingDialogControls = false;
    ASSERT_TRUE(hook->DlgMode);
    auto bmp = Print(wnd);
    const SIZE s = SizeOf(wnd);
    const int mask = hook->SkinData->BorderIndex;
    ASSERT_TRUE(manager->IsValidImgIndex(mask));
    const RECT inside{manager->MaskWidthLeft(mask), hook->CaptionRect().bottom, s.cx - manager->MaskWidthRight(mask),
                      s.cy - manager->MaskWidthBottom(mask)};
    ASSERT_LT(inside.left, inside.right);
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
            const POINT p{x, y};
            if (PtInRect(&inside, p)) {
                ASSERT_EQ(At(bmp.get(), x, y), kMarker) << x << "," << y;
            }
        }
    EXPECT_NE(At(bmp.get(), 0, s.cy / 2), kMarker);
    EXPECT_NE(At(bmp.get(), s.cx / 2, s.cy - 1), kMarker);
}

// ---- Panels --------------------------------------------------------------------------

// A hidden toolkit form with a panel on it, the panel's skin data and a
// child panel inside it.
struct ToolkitPanel {
    ToolkitPanel(TBevelCut outer, TBevelCut inner) {
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        panel = new TPanel(form.get());  // the form owns it
        panel->SetBounds(8, 8, 160, 90);
        panel->SetBevelOuter(outer);
        panel->SetBevelInner(inner);
        panel->SetParent(form.get());
        child = new TPanel(form.get());
        child->SetBounds(20, 30, 40, 20);
        child->SetParent(panel);
        panel->HandleNeeded();
        child->HandleNeeded();
        data = std::make_unique<TsCommonData>(panel, true);
    }
    ~ToolkitPanel() { data.reset(); }
    TOwnedComponent<TForm> form;
    TPanel* panel = nullptr;
    TPanel* child = nullptr;
    std::unique_ptr<TsCommonData> data;
};

// The panel's section follows its bevels: a raised panel with a lowered
// inner bevel looks like "GROUPBOX", a borderless one like "CHECKBOX".
TEST_F(StaticHookTest, APanelIsSkinnedWithTheSectionOfItsBevels) {
    const struct {
        TBevelCut outer, inner;
        const wchar_t* section;
    } cases[] = {
        {bvRaised, bvLowered, L"GROUPBOX"},
        {bvNone, bvNone, L"CHECKBOX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        ToolkitPanel tp(c.outer, c.inner);
        auto hook = HookAs<TacPanelWnd>(tp.panel->Handle(), L"", tp.data.get());
        EXPECT_EQ(hook->Panel, tp.panel);
        EXPECT_EQ(tp.data->SkinSection(), c.section);
        auto bmp = Print(tp.panel->Handle());
        TCacheInfo ci;
        ci.FillColor = clFuchsia;
        auto ref = texttest::Filled(160, 90, 0);
        PaintItemToBitmap(manager->GetSkinIndex(c.section), c.section, ci, 0, RECT{0, 0, 160, 90}, POINT{0, 0},
                          ref.get(), manager);
        for (POINT p : {POINT{80, 10}, POINT{140, 80}, POINT{5, 45}})
            EXPECT_EQ(At(bmp.get(), p.x, p.y), At(ref.get(), p.x, p.y)) << p.x << "," << p.y;
        // The child panel is left out.
        EXPECT_EQ(At(bmp.get(), 30, 40), kMarker);
    }
}

// A panel paints on erase only, and never over its opaque child controls.
TEST_F(StaticHookTest, APanelPaintsOnEraseOnlyAndLeavesChildrenOut) {
    ToolkitPanel tp(bvNone, bvNone);
    tp.panel->SetCaption(L"");
    auto hook = HookAs<TacPanelWnd>(tp.panel->Handle(), L"", tp.data.get());
    HWND wnd = tp.panel->Handle();
    auto bmp = texttest::Filled(160, 90, kMarker);
    HDC dc = bmp->Canvas()->Handle();
    SendMessageW(wnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    GdiFlush();
    EXPECT_EQ(CountOf(bmp.get(), kMarker), 160 * 90);
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    GdiFlush();
    const uint32_t bg = SectionColor(L"CHECKBOX");
    EXPECT_EQ(At(bmp.get(), 0, 0), bg);
    EXPECT_EQ(At(bmp.get(), 159, 89), bg);
    EXPECT_EQ(At(bmp.get(), 19, 35), bg);
    for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 60; ++x) ASSERT_EQ(At(bmp.get(), x, y), kMarker) << x << "," << y;
    EXPECT_EQ(CountOf(bmp.get(), bg), 160 * 90 - 40 * 20);
}

// The caption is written inside the bevels and the border width, one line
// high in the middle, placed by the panel's alignment.
TEST_F(StaticHookTest, APanelsCaptionSitsInsideItsBevelsByItsAlignment) {
    for (TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(alignment);
        ToolkitPanel tp(bvRaised, bvLowered);
        tp.child->SetVisible(false);
        tp.panel->SetBevelWidth(3);
        tp.panel->SetBorderWidth(2);
        tp.panel->SetAlignment(alignment);
        tp.panel->SetCaption(L"Wq");
        TFont* f = tp.panel->Font();
        f->SetName(L"Tahoma");
        f->SetHeight(-20);
        f->SetStyle(fsBold);
        f->SetQuality(fqNonAntialiased);
        auto hook = HookAs<TacPanelWnd>(tp.panel->Handle(), L"", tp.data.get());
        auto bmp = Print(tp.panel->Handle());
        const RECT e = Extent(bmp.get(), FontColor(L"GROUPBOX"), RECT{1, 1, 159, 89});
        ASSERT_LE(e.left, e.right) << "no caption";
        constexpr int inset = 3 + 3 + 2;
        EXPECT_NEAR((e.top + e.bottom) / 2, 45, 4);
        switch (alignment) {
            case taLeftJustify:
                EXPECT_GE(e.left, inset);
                EXPECT_LE(e.left, inset + 2);
                break;
            case taRightJustify:
                EXPECT_LE(e.right, 159 - inset);
                EXPECT_GE(e.right, 159 - inset - 3);
                break;
            default: EXPECT_NEAR((e.left + e.right) / 2, 80, 3); break;
        }
    }
}

// With a client edge the panel's border band is painted in the non-client
// area from the same cache as the client part: the printed panel is one
// item.
TEST_F(StaticHookTest, APanelsBorderBandComesFromTheSameCache) {
    ToolkitPanel tp(bvNone, bvNone);
    tp.child->SetVisible(false);
    HWND wnd = tp.panel->Handle();
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(wnd, &client);
    const int band = (160 - client.right) / 2;
    ASSERT_GT(band, 0);
    auto hook = HookAs<TacPanelWnd>(wnd, L"PANEL", tp.data.get());
    auto bmp = Print(wnd);
    TCacheInfo ci;
    ci.FillColor = clFuchsia;
    auto ref = texttest::Filled(160, 90, 0);
    PaintItemToBitmap(manager->GetSkinIndex(L"PANEL"), L"PANEL", ci, 0, RECT{0, 0, 160, 90}, POINT{0, 0}, ref.get(),
                      manager);
    for (POINT p : {POINT{0, 45}, POINT{band - 1, 45}, POINT{80, 0}, POINT{80, 89}, POINT{159, 45}, POINT{band, 45},
                    POINT{80, band}, POINT{80, 45}, POINT{158 - band, 80}})
        EXPECT_EQ(At(bmp.get(), p.x, p.y), At(ref.get(), p.x, p.y)) << p.x << "," << p.y;
}

// ---- Transparent panels and size grips ---------------------------------------------------

// A transparent panel paints its section around its children; a group box
// child keeps only its frame out (it answers its caption height).
TEST_F(StaticHookTest, ATransparentPanelLeavesChildWindowsAndGroupBoxFramesOut) {
    HWND panel = Make(kSpyClass, L"", WS_CLIPCHILDREN, 0, 200, 120);
    HWND child = Make(L"STATIC", L"", SS_LEFT, 0, 30, 20, panel);
    SetWindowPos(child, nullptr, 5, 5, 30, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND box = Make(L"BUTTON", L"Wq", BS_GROUPBOX, 0, 100, 80, panel);
    SetWindowPos(box, nullptr, 60, 20, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    auto boxHook = HookAs<TacGroupBoxWnd>(box, L"");
    auto hook = HookAs<TacTransPanelWnd>(panel, L"CHECKBOX");
    auto bmp = texttest::Filled(200, 120, kMarker);
    SendMessageW(panel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
    GdiFlush();
    const uint32_t bg = SectionColor(L"CHECKBOX");
    EXPECT_EQ(At(bmp.get(), 2, 2), bg);
    EXPECT_EQ(At(bmp.get(), 199, 119), bg);
    EXPECT_EQ(At(bmp.get(), 20, 15), kMarker);  // the static
    const int band = static_cast<int>(SendMessageW(box, SM_SKINCMD, SkinCommand(scmGetCaptionHeight), 0));
    EXPECT_EQ(band, TextSize(font.get(), L"Wq").cy + 2);
    EXPECT_EQ(At(bmp.get(), 110, 20 + band - 1), kMarker);  // the caption band
    EXPECT_EQ(At(bmp.get(), 60, 60), kMarker);              // the left frame
    EXPECT_EQ(At(bmp.get(), 110, 60), bg);                  // the interior
}

// The size grip answers HTBOTTOMRIGHT wherever it is asked and clears the
// manager's active control while enabled; it paints the parent's
// background with the grip image at its bottom-right corner.
TEST_F(StaticHookTest, TheSizeGripAnswersBottomRightEverywhere) {
    HWND grip = Make(L"SCROLLBAR", L"", SBS_SIZEGRIP, 0, 20, 18);
    auto hook = HookAs<TacSizerWnd>(grip, L"");
    RECT r{};
    GetWindowRect(grip, &r);
    for (POINT p : {POINT{r.left, r.top}, POINT{r.left + 10, r.top + 9}, POINT{r.right - 1, r.bottom - 1},
                    POINT{r.left - 50, r.top - 50}}) {
        manager->SetActiveControl(host.get());
        EXPECT_EQ(SendMessageW(grip, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTBOTTOMRIGHT) << p.x << "," << p.y;
        EXPECT_EQ(manager->ActiveControl(), nullptr);
    }
    EnableWindow(grip, FALSE);
    manager->SetActiveControl(host.get());
    EXPECT_EQ(SendMessageW(grip, WM_NCHITTEST, 0, MAKELPARAM(r.left, r.top)), HTBOTTOMRIGHT);
    EXPECT_EQ(manager->ActiveControl(), host.get());
    manager->SetActiveControl(nullptr);
    EnableWindow(grip, TRUE);

    auto bmp = Print(grip);
    const skingen::MaskExpect* image = shared->skin.Mask("GLOBALINFO", "GRIPIMAGE");
    ASSERT_TRUE(image);
    const uint32_t gripColour = GdiPixel(ColorToRGB(image->StateColor(0)));
    EXPECT_EQ(At(bmp.get(), 19, 17), gripColour);
    EXPECT_EQ(At(bmp.get(), 20 - 8, 18 - 7), gripColour);
    EXPECT_EQ(At(bmp.get(), 20 - 9, 17), GdiPixel(kSpyPaint));
    EXPECT_EQ(At(bmp.get(), 0, 0), GdiPixel(kSpyPaint));

    // A skin without a grip image: the parent's background all over, never
    // the unpainted (black) window.
    const int index = manager->GetMaskIndex(manager->ConstData.IndexGLobalInfo, L"GLOBALINFO", L"GRIPIMAGE");
    ASSERT_GE(index, 0);
    std::wstring& key = manager->ma[static_cast<size_t>(index)].PropertyName;
    key = L"NOGRIPIMAGE";
    auto plain = Print(grip);
    key = L"GRIPIMAGE";
    for (POINT p : {POINT{19, 17}, POINT{0, 0}, POINT{20 - 9, 17}})
        EXPECT_EQ(At(plain.get(), p.x, p.y), GdiPixel(kSpyPaint)) << p.x << "," << p.y;
}

}  // namespace

namespace {

using namespace hooktest;

// Every kind is made through its class reference, as the control adapter
// and the dialog provider make it: the window's hook is of that kind.
TEST_F(StaticHookTest, EveryKindIsMadeThroughItsClassReference) {
    const struct {
        TacMainWndClass cls;
        bool (*isKind)(TacMainWnd*);
        const char* name;
    } kinds[] = {
        {HookClass<TacStaticWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacStaticWnd*>(h) != nullptr; }, "static"},
        {HookClass<TacIconWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacIconWnd*>(h) != nullptr; }, "icon"},
        {HookClass<TacLinkWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacLinkWnd*>(h) != nullptr; }, "link"},
        {HookClass<TacEdgeWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacEdgeWnd*>(h) != nullptr; }, "edge"},
        {HookClass<TacGroupBoxWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacGroupBoxWnd*>(h) != nullptr; },
         "group box"},
        {HookClass<TacPanelWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacPanelWnd*>(h) != nullptr; }, "panel"},
        {HookClass<TacTransPanelWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacTransPanelWnd*>(h) != nullptr; },
         "transparent panel"},
        {HookClass<TacSizerWnd>(), [](TacMainWnd* h) { return dynamic_cast<TacSizerWnd*>(h) != nullptr; }, "grip"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        HWND wnd = Make(L"STATIC", L"Wq", SS_LEFT);
        THookOwner<> hook = k.cls.Create(wnd, nullptr, manager, L"CHECKBOX", false);
        ASSERT_TRUE(hook);
        EXPECT_TRUE(k.isKind(hook.get()));
        EXPECT_EQ(FindHook(wnd), hook.get());
        EXPECT_EQ(SendMessageW(wnd, SM_SKINCMD, SkinCommand(scmIsSkinned), 0), 1);
        hook.reset();
        EXPECT_EQ(FindHook(wnd), nullptr);
    }
}

}  // namespace
