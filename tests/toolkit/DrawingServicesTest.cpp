/*
 * Exercises the drawing services by painting into off-screen bitmaps and reading pixels back. The
 * services covered are theme drawing with the themes override forced off and on, the button face
 * and gradient helpers, masked stretching, screen metrics with an injected platform table, and the
 * counted GDI+ startup. Most bitmaps start filled with clFuchsia, so a pixel still fuchsia
 * afterwards marks an area the call left untouched. Tests that change shared state put it back
 * before returning: the themes override goes back to nullopt, the GradientFill entry to the saved
 * one, and the screen platform to nullptr. Later tests run against the same singletons.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/GraphicsTestSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/graphics/GdiPlusStartup.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/graphics/Themes.h"

// With themes forced off, the theme colour lookup must fail. Each listed element must still be
// drawn by the classic look over more than half of the 17x17 = 289 pixels. 289 / 2 is 144 in
// integer division, so at least 145 pixels must change.
TEST(Themes, OverrideAndClassicFallback) {
    TThemeServices& themes = ThemeServices();
    themes.SetThemesEnabledOverride(false);
    EXPECT_FALSE(themes.ThemesEnabled());
    TColor color = clNone;
    EXPECT_FALSE(themes.GetThemeColor(L"EDIT", 0, 0, 3801, color));

    for (TThemedElement element : {tcDropDownButtonNormal, tcDropDownButtonPressed, tcDropDownButtonDisabled,
                                   teEditTextDisabled, tbPushButtonNormal, tbPushButtonPressed}) {
        auto bmp = FilledBitmap(17, 17, clFuchsia);
        themes.DrawElement(bmp->Canvas()->Handle(), element, RECT{0, 0, 17, 17});
        int painted = 0;
        // Counts the pixels the draw changed away from the fuchsia fill. The element is streamed
        // into the failure message so a failing element can be told apart.
        for (TColor c : Colors(*bmp)) painted += c != clFuchsia;
        EXPECT_GT(painted, 17 * 17 / 2) << element;
    }
    // Turned on by the test: the theme answers or the classic look is used.
    themes.SetThemesEnabledOverride(true);
    EXPECT_TRUE(themes.ThemesEnabled());
    auto bmp = FilledBitmap(17, 17, clFuchsia);
    themes.DrawElement(bmp->Canvas()->Handle(), tbPushButtonNormal, RECT{0, 0, 17, 17});
    // Only the centre pixel (8, 8) is checked here, not a coverage count, so the expectation holds
    // whichever look paints the button.
    EXPECT_NE(PixelAt(*bmp, 8, 8), clFuchsia);
    // UpdateThemes runs while the override is still on. Clearing the override with nullopt
    // afterwards leaves the next test without a forced value.
    themes.UpdateThemes();
    themes.SetThemesEnabledOverride(std::nullopt);
}

// UpdateThemes runs first, so the single GetThemeColor call accounts for the one open handle
// expected. Sending WM_THEMECHANGED to the application window must then close every cached handle,
// bringing the count to zero.
TEST(Themes, ThemeChangeReopensTheHandles) {
    TThemeServices& themes = ThemeServices();
    themes.SetThemesEnabledOverride(true);
    themes.UpdateThemes();
    TColor color = clNone;
    themes.GetThemeColor(L"BUTTON", 1, 1, 3803, color);
    EXPECT_EQ(1, themes.OpenThemeCount());
    SendMessageW(Application->Handle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(0, themes.OpenThemeCount());
    themes.SetThemesEnabledOverride(std::nullopt);
}

// DrawButtonFace returns the rectangle inside the bevel it drew. For the 40x20 client with width 1
// in bsNew style, that is {1, 1, 38, 18}, two pixels short of the right and bottom edges.
TEST(DrawHelpers, ButtonFaceInnerRectangle) {
    auto bmp = FilledBitmap(40, 20, clFuchsia);
    const RECT client{0, 0, 40, 20};
    const RECT up = DrawButtonFace(bmp->Canvas(), client, 1, bsNew, false, false, false);
    EXPECT_EQ(up.left, 1);
    EXPECT_EQ(up.top, 1);
    EXPECT_EQ(up.right, 38);
    EXPECT_EQ(up.bottom, 18);
    // The face is compared in RGB form, so the system colour constant is converted with ColorToRGB
    // first.
    EXPECT_EQ(PixelAt(*bmp, 20, 10), ColorToRGB(clBtnFace));
    EXPECT_NE(PixelAt(*bmp, 0, 0), clFuchsia);
    // This draw goes over the first one on the same bitmap, so the pixels read after it are what
    // this call left there. The corner pixel (0, 0) is one of them.
    const RECT down = DrawButtonFace(bmp->Canvas(), client, 2, bsWin31, true, true, true);
    EXPECT_EQ(down.left, 2);
    EXPECT_EQ(down.bottom, 19);
    EXPECT_EQ(PixelAt(*bmp, 1, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(PixelAt(*bmp, 0, 0), ColorToRGB(clBtnFace));  // rounded corner
}

// With the system's GradientFill and, the entry emptied, the band fill.
TEST(DrawHelpers, GradientRunsFromStartToStop) {
    // GradientFillEntry returns an assignable slot that every later fill uses, so the system entry
    // is saved here and written back after the loop.
    const TGradientFillProc system = GradientFillEntry();
    for (TGradientFillProc entry : {system, TGradientFillProc{}}) {
        SCOPED_TRACE(entry ? "GradientFill" : "bands");
        GradientFillEntry() = entry;
        auto bmp = FilledBitmap(64, 10, clFuchsia);
        // Over 64 columns from black to white, column 0 must be near black, column 63 near white,
        // and column 32 near mid-grey (128, 128, 128), each within a tolerance of 8.
        GradientFillCanvas(bmp->Canvas(), clBlack, clWhite, RECT{0, 0, 64, 10}, TGradientFillDirection::LeftToRight);
        EXPECT_TRUE(Near(PixelAt(*bmp, 0, 5), clBlack, 8));
        EXPECT_TRUE(Near(PixelAt(*bmp, 63, 5), clWhite, 8));
        EXPECT_TRUE(Near(PixelAt(*bmp, 32, 0), RGB(128, 128, 128), 8));
        EXPECT_EQ(PixelAt(*bmp, 10, 0), PixelAt(*bmp, 10, 9));  // columns are uniform

        // The vertical case uses a 4x64 bitmap; each row must be one colour, checked at row 30
        // across columns 0 and 3.
        auto tall = FilledBitmap(4, 64, clFuchsia);
        GradientFillCanvas(tall->Canvas(), clRed, clBlue, RECT{0, 0, 4, 64}, TGradientFillDirection::TopToBottom);
        EXPECT_TRUE(Near(PixelAt(*tall, 2, 0), clRed, 8));
        EXPECT_TRUE(Near(PixelAt(*tall, 2, 63), clBlue, 8));
        EXPECT_EQ(PixelAt(*tall, 0, 30), PixelAt(*tall, 3, 30));
    }
    GradientFillEntry() = system;
    // Confirms the first pass really went through a system entry, rather than running the band
    // fill twice.
    EXPECT_NE(system, nullptr);
}

// The 2x2 image is stretched to 4x4, so each source pixel covers a 2x2 block. Where the 1-bit mask
// is white, the target keeps its gray; where it is black, the image shows. The corners (0, 0) and
// (3, 3) lie over white mask pixels and stay clGray, while (3, 0) shows blue and (0, 3) lime.
TEST(DrawHelpers, MaskedStretchBltLeavesWhiteMaskPixels) {
    auto image = MakeBitmap({{clRed, clBlue}, {clLime, clYellow}});
    auto mask = MakeBitmap({{clWhite, clBlack}, {clBlack, clWhite}}, pf1bit);
    auto target = FilledBitmap(4, 4, clGray);
    MaskedStretchBlt(target->Canvas()->Handle(), 0, 0, 4, 4, image->Canvas()->Handle(), 0, 0, 2, 2,
                     mask->Canvas()->Handle(), 0, 0);
    EXPECT_EQ(PixelAt(*target, 0, 0), clGray);
    EXPECT_EQ(PixelAt(*target, 3, 0), clBlue);
    EXPECT_EQ(PixelAt(*target, 0, 3), clLime);
    EXPECT_EQ(PixelAt(*target, 3, 3), clGray);
    EXPECT_TRUE(NewStyleControls);
}

namespace {
// Metrics answered through the injected platform: 1024x768 for the screen, 2048 for the virtual
// width, and 0 for any other index.
int FakeMetric(int index) {
    switch (index) {
        case SM_CXSCREEN: return 1024;
        case SM_CYSCREEN: return 768;
        case SM_CXVIRTUALSCREEN: return 2048;
        default: return 0;
    }
}
// Splits the desktop at x = 1024 into two work areas, each ending at 740. A point at x = 1500
// therefore gets the right-hand one, with left 1024.
bool FakeWorkAreaNear(POINT p, RECT* area) {
    *area = p.x >= 1024 ? RECT{1024, 0, 2048, 740} : RECT{0, 0, 1024, 740};
    return true;
}
// The primary work area, the same as the left-hand area above.
bool FakePrimary(RECT* area) {
    *area = RECT{0, 0, 1024, 740};
    return true;
}
}  // namespace

// First checks answers from the real system, then answers from the injected table of three
// functions. SetPlatform(nullptr) returns Width to the system value.
TEST(ScreenMetrics, SystemValuesAndInjectedMetrics) {
    EXPECT_GT(Screen->PixelsPerInch(), 0);
    EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_FALSE(Screen->MenuFont()->Name().empty());
    EXPECT_NE(Screen->MenuFont()->Height(), 0);
    EXPECT_FALSE(Screen->HintFont()->Name().empty());
    TFont* menu = Screen->MenuFont();
    // ResetFonts must keep the same TFont object, so a pointer taken before the call still names
    // the menu font afterwards.
    Screen->ResetFonts();
    EXPECT_EQ(Screen->MenuFont(), menu);  // refreshed in place

    // The screen is handed the address of this local table, so it is detached again before the
    // test returns.
    const TScreenPlatform fake{&FakeMetric, &FakeWorkAreaNear, &FakePrimary};
    Screen->SetPlatform(&fake);
    EXPECT_EQ(Screen->Width(), 1024);
    EXPECT_EQ(Screen->DesktopWidth(), 2048);
    EXPECT_EQ(Screen->MonitorWorkAreaNear(POINT{1500, 10}).left, 1024);
    EXPECT_EQ(Screen->WorkAreaRect().bottom, 740);
    Screen->SetPlatform(nullptr);
    EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
}

// Startup is counted: two starts need two shutdowns before GdiPlusActive turns false.
TEST(GdiPlus, StartedOnceAndStoppedByTheLastUser) {
    ASSERT_TRUE(GdiPlusStartup());
    EXPECT_TRUE(GdiPlusStartup());
    EXPECT_TRUE(GdiPlusActive());
    // A flat call works while it runs.
    using CreateProc = int(WINAPI*)(INT, INT, INT, INT, BYTE*, void**);
    using DisposeProc = int(WINAPI*)(void*);
    // GetModuleHandleW only finds a module already loaded, so a non-null handle shows that
    // gdiplus.dll is in the process.
    HMODULE gdiplus = GetModuleHandleW(L"gdiplus.dll");
    ASSERT_NE(gdiplus, nullptr);
    // The flat entries are looked up by name and cast through void* to the typed pointers declared
    // above.
    auto create =
        reinterpret_cast<CreateProc>(reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipCreateBitmapFromScan0")));
    auto dispose = reinterpret_cast<DisposeProc>(reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipDisposeImage")));
    void* image = nullptr;
    // Status 0 is success in the flat API. A zero stride with a null buffer lets GDI+ allocate the
    // pixels itself.
    EXPECT_EQ(create(8, 8, 0, 0x26200A /* 32 bpp ARGB */, nullptr, &image), 0);
    if (image) dispose(image);
    GdiPlusShutdown();
    EXPECT_TRUE(GdiPlusActive());
    GdiPlusShutdown();
    EXPECT_FALSE(GdiPlusActive());
    GdiPlusShutdown();  // one too many is harmless
}
