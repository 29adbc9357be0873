// Asking a window for the background behind a child, with and without a
// skin manager.
#include <gtest/gtest.h>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

// A window that answers scmGetBgInfo with a bitmap when told to, and paints
// itself blue into a DC handed with WM_PAINT.
struct Behaviour {
    // When set, BackgroundProc answers the scmGetBgInfo skin command instead of passing it to
    // DefWindowProcW.
    bool answer = false;
    int paints = 0;
    int erases = 0;
};
// The one Behaviour that BackgroundProc reads. The Window constructor sets it and the destructor
// clears it, so only one spy window is live at a time.
Behaviour* current = nullptr;

// Writes Kind 2 into the TBackgroundInfo that lParam points to, only when answering is on. Counts
// erases and returns 1. Treats a WM_PAINT whose wParam is non-zero as a DC and fills 100x100 of it
// black.
LRESULT CALLBACK BackgroundProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    if (current && msg == SM_SKINCMD && HIWORD(w) == scmGetBgInfo && current->answer) {
        reinterpret_cast<TBackgroundInfo*>(l)->Kind = 2;
        return 0;
    }
    if (current && msg == WM_ERASEBKGND) {
        ++current->erases;
        return 1;
    }
    // A WM_PAINT with wParam zero falls through to DefWindowProcW and is not counted.
    if (current && msg == WM_PAINT && w) {
        ++current->paints;
        RECT all{0, 0, 100, 100};
        FillRect(reinterpret_cast<HDC>(w), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 0;
    }
    return DefWindowProcW(wnd, msg, w, l);
}

class Window {
public:
    explicit Window(Behaviour& b) {
        // The static local registers the window class once per process, however many Windows are
        // built.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = BackgroundProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VxBackgroundSpy";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        // Set before CreateWindowExW so that messages sent during creation already see this
        // Behaviour.
        current = &b;
        wnd_ = CreateWindowExW(0, L"VxBackgroundSpy", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    ~Window() {
        DestroyWindow(wnd_);
        current = nullptr;
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    HWND get() const { return wnd_; }

private:
    HWND wnd_;
};

TEST(WindowBackground, UnansweredFallsBackOnTheSkinsColour) {
    // Assumes no manager exists yet. Building a TsSkinManager below makes it the default, as the
    // next assertion checks.
    ASSERT_EQ(nullptr, DefaultSkinManager);
    Behaviour b;
    Window wnd(b);
    TBackgroundInfo info;
    EXPECT_FALSE(GetBgInfoFromWindow(info, wnd.get(), false));
    EXPECT_EQ(1, info.Kind);
    EXPECT_EQ(clBtnFace, info.FillColor);

    TsSkinManager manager;
    ASSERT_EQ(&manager, DefaultSkinManager);
    EXPECT_FALSE(GetBgInfoFromWindow(info, wnd.get(), false));
    EXPECT_EQ(manager.GetGlobalColor(), info.FillColor);

    b.answer = true;
    EXPECT_TRUE(GetBgInfoFromWindow(info, wnd.get(), true));
    EXPECT_EQ(2, info.Kind);
    EXPECT_TRUE(info.DrawRequested);
}

TEST(WindowBackground, WantedDrawingHasTheWindowPaintItself) {
    Behaviour b;
    Window wnd(b);
    auto target = CreateBmp32(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) static_cast<uint32_t*>(target->ScanLine(y))[x] = 0x00FFFFFF;
    TBackgroundInfo info;
    info.DrawRequested = true;
    info.TargetDC = target->Canvas()->Handle();
    info.OffsetX = 3;
    info.Rect = {0, 0, 4, 4};
    // The window does not answer, so the call returns false with Kind 0, after exactly one erase
    // and one paint into TargetDC.
    EXPECT_FALSE(GetBgInfoFromWindow(info, wnd.get(), false));
    EXPECT_EQ(0, info.Kind);
    EXPECT_EQ(1, b.erases);
    EXPECT_EQ(1, b.paints);
    // Rect.left has moved by OffsetX, from 0 to 3.
    EXPECT_EQ(3, info.Rect.left);
    EXPECT_EQ(0u, static_cast<uint32_t*>(target->ScanLine(0))[0]);           // painted
    EXPECT_EQ(0u, static_cast<uint32_t*>(target->ScanLine(3))[3]);           // still inside the moved Rect
    EXPECT_EQ(0x00FFFFFFu, static_cast<uint32_t*>(target->ScanLine(5))[5]);  // clipped
}

}  // namespace
