// Glow windows shown over a shown form: styles, place, the image handed to
// the layered-window entry, the z-order, that the glow takes neither the
// mouse nor the focus, and clearing the glows while they are cleared.
#include <gtest/gtest.h>

#include <vector>

#include "tests/skin/GlowTestSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/windows/Forms.h"

namespace {

using glow_test::Calls;
using glow_test::GlowSkin;
using glow_test::LayeredCall;

constexpr int kMargin = 8;
constexpr int kB = GlowSkin::kBorder;

class GlowWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!LayeredWindowEntries().UpdateLayeredWindow) GTEST_SKIP() << "the system has no layered windows";
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(50, 60, 300, 200);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == form->Handle(); }));
    }

    HWND Glow(int index) { return GlowEffects[static_cast<size_t>(index)]->Wnd->Handle(); }

    GlowSkin skin;
    TOwnedComponent<TForm> form;
};

TEST_F(GlowWindow, StylesPlaceImageAndOrder) {
    const RECT r{120, 130, 180, 160};  // 60 x 30 on the screen
    const int index =
        ShowGlowEffect(r, {0, 0, 60, 30}, L"BUTTON", L"GLOW", kMargin, 100, form->Handle(), &skin.manager);
    ASSERT_GE(index, 0);
    const HWND glow = Glow(index);

    const LONG_PTR ex = GetWindowLongPtrW(glow, GWL_EXSTYLE);
    EXPECT_EQ(0x080800A0, ex & 0x080800A0);  // layered, transparent, tool window, no activation
    EXPECT_EQ(0, GetWindowLongPtrW(glow, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(IsWindowVisible(glow));
    EXPECT_EQ(-98, GlowEffects[static_cast<size_t>(index)]->Wnd->Tag());

    const int w = 60 + 2 * kB - 2 * kMargin, h = 30 + 2 * kB - 2 * kMargin;
    RECT placed{};
    GetWindowRect(glow, &placed);
    EXPECT_EQ(r.left + kMargin - kB, placed.left);
    EXPECT_EQ(r.top + kMargin - kB, placed.top);
    EXPECT_EQ(w, placed.right - placed.left);
    EXPECT_EQ(h, placed.bottom - placed.top);

    ASSERT_EQ(1u, Calls().size());
    const LayeredCall& call = Calls()[0];
    EXPECT_EQ(glow, call.wnd);
    EXPECT_FALSE(call.movedByCall);
    EXPECT_EQ(w, call.size.cx);
    EXPECT_EQ(h, call.size.cy);
    EXPECT_EQ(255, call.blend.SourceConstantAlpha);  // the Alpha argument has no effect
    EXPECT_EQ(AC_SRC_ALPHA, call.blend.AlphaFormat);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), call.flags);

    EXPECT_EQ(form->Handle(), GetWindow(glow, GW_HWNDNEXT));  // just above the control's window
    EXPECT_EQ(form->Handle(), GetActiveWindow());
    EXPECT_NE(glow, GetForegroundWindow());
    EXPECT_EQ(HTTRANSPARENT, SendMessageW(glow, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 5)));
    EXPECT_EQ(0, GetWindowLongPtrW(glow, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Margins that say more than the glow's 40-pixel picture holds reach no
// further than the picture: the glow's window and image are the control's
// with the picture around it.
TEST_F(GlowWindow, MarginsBeyondThePictureReachNoFurtherThanIt) {
    for (TsMaskData& m : skin.manager.ma) m.WL = m.WT = m.WR = m.WB = 30000;
    const RECT r{120, 130, 180, 160};
    const int index =
        ShowGlowEffect(r, {0, 0, 60, 30}, L"BUTTON", L"GLOW", kMargin, 100, form->Handle(), &skin.manager);
    ASSERT_GE(index, 0);
    RECT placed{};
    GetWindowRect(Glow(index), &placed);
    EXPECT_EQ(placed.left, r.left + kMargin - 40);
    EXPECT_EQ(placed.top, r.top + kMargin - 40);
    EXPECT_EQ(placed.right - placed.left, 60 + 2 * 40 - 2 * kMargin);
    EXPECT_EQ(placed.bottom - placed.top, 30 + 2 * 40 - 2 * kMargin);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ(Calls()[0].size.cx, 60 + 2 * 40 - 2 * kMargin);
}

TEST_F(GlowWindow, ControlClippedOnItsLeftShowsTheRestOfTheHalo) {
    const RECT r{120, 130, 180, 160};
    const int whole =
        ShowGlowEffect(r, {0, 0, 60, 30}, L"BUTTON", L"GLOW", kMargin, 255, form->Handle(), &skin.manager);
    ASSERT_GE(whole, 0);
    const int clipped =
        ShowGlowEffect(r, {5, 0, 60, 30}, L"BUTTON", L"GLOW", kMargin, 255, form->Handle(), &skin.manager);
    ASSERT_EQ(whole + 1, clipped);
    ASSERT_EQ(2u, Calls().size());
    const LayeredCall& full = Calls()[0];
    const LayeredCall& cut = Calls()[1];

    const int dx = kB + 5 - kMargin;  // how far into the halo image the cut one starts
    RECT placed{};
    GetWindowRect(Glow(clipped), &placed);
    EXPECT_EQ(r.left + 5, placed.left);
    EXPECT_EQ(r.top + kMargin - kB, placed.top);
    EXPECT_EQ(full.size.cx - dx, cut.size.cx);
    EXPECT_EQ(full.size.cy, cut.size.cy);
    ASSERT_EQ(static_cast<size_t>(cut.size.cx * cut.size.cy), cut.pixels.size());
    ASSERT_EQ(static_cast<size_t>(full.size.cx * full.size.cy), full.pixels.size());
    // The halo is the mask's state image with its corners unscaled: each
    // pixel tells its place in the mask (x in blue, y in green).
    EXPECT_EQ(0xFF000000u | static_cast<uint32_t>(dx), cut.pixels[0]);
    EXPECT_EQ(0xFF000000u | 3u << 8 | static_cast<uint32_t>(dx + 1),
              cut.pixels[static_cast<size_t>(3 * cut.size.cx + 1)]);
    for (int y = 0; y < cut.size.cy; ++y)
        for (int x = 0; x < cut.size.cx; ++x)
            ASSERT_EQ(full.pixels[static_cast<size_t>(y * full.size.cx + x + dx)],
                      cut.pixels[static_cast<size_t>(y * cut.size.cx + x)])
                << x << "," << y;
}

TEST_F(GlowWindow, TopmostControlGetsATopmostGlow) {
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const int index =
        ShowGlowEffect({60, 70, 100, 90}, {0, 0, 40, 20}, L"BUTTON", L"GLOW", 0, 255, form->Handle(), &skin.manager);
    ASSERT_GE(index, 0);
    EXPECT_NE(0, GetWindowLongPtrW(Glow(index), GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEST_F(GlowWindow, HidingTwiceOrAStaleIndexIsHarmless) {
    const int first =
        ShowGlowEffect({60, 70, 100, 90}, {0, 0, 40, 20}, L"BUTTON", L"GLOW", 2, 255, form->Handle(), &skin.manager);
    const int second =
        ShowGlowEffect({60, 70, 100, 90}, {0, 0, 40, 20}, L"BUTTON", L"GLOW", 2, 255, form->Handle(), &skin.manager);
    ASSERT_GE(first, 0);
    ASSERT_EQ(first + 1, second);
    const HWND window = Glow(first);
    HideGlowEffect(first);
    EXPECT_EQ(nullptr, GlowEffects[static_cast<size_t>(first)]);  // an empty slot: indexes stay
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));    // released, freed after its messages
    HideGlowEffect(first);
    HideGlowEffect(-1);
    HideGlowEffect(second + 10);
    EXPECT_NE(nullptr, GlowEffects[static_cast<size_t>(second)]);
    const HWND other = Glow(second);
    ClearGlowEffects(true);
    EXPECT_TRUE(GlowEffects.empty());
    EXPECT_FALSE(IsWindow(other));  // freed at once
}

// The first glow's window going reaches, through a window hook of the
// thread (as the creation hook's HCBT_DESTROYWND reaches a dialog hook's
// destructor), a clear of the glows, and shows a new glow as a control that
// then takes the mouse over would.
struct NestedClear {
    HWND first = nullptr;
    HWND owner = nullptr;
    TsSkinManager* manager = nullptr;
    HHOOK hook = nullptr;
    int shown = -1;
    bool reached = false;
};
NestedClear nested;

LRESULT CALLBACK ClearAgainOnDestroy(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == nested.first && !nested.reached) {
        nested.reached = true;
        ClearGlowEffects(true);
        nested.shown =
            ShowGlowEffect({60, 70, 100, 90}, {0, 0, 40, 20}, L"BUTTON", L"GLOW", 2, 255, nested.owner, nested.manager);
    }
    return CallNextHookEx(nested.hook, code, wParam, lParam);
}

// A clear reached from a window the clear frees leaves the walk whole: every
// glow of the list goes, and the glow shown meanwhile keeps its window and
// its index.
TEST_F(GlowWindow, AClearReachedFromAGlowsWindowLeavesTheOuterClearWhole) {
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i) {
        const int index = ShowGlowEffect({60, 70, 100, 90}, {0, 0, 40, 20}, L"BUTTON", L"GLOW", 2, 255, form->Handle(),
                                         &skin.manager);
        ASSERT_EQ(index, i);
        windows.push_back(Glow(index));
    }
    nested = NestedClear{windows[0], form->Handle(), &skin.manager, nullptr, -1, false};
    nested.hook = SetWindowsHookExW(WH_CBT, &ClearAgainOnDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(nested.hook, nullptr);
    ClearGlowEffects(true);
    UnhookWindowsHookEx(nested.hook);
    EXPECT_TRUE(nested.reached);
    for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(nested.shown, 0);
    ASSERT_EQ(GlowEffects.size(), 1u);
    ASSERT_NE(GlowEffects[0], nullptr);
    ASSERT_NE(GlowEffects[0]->Wnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(Glow(0)));
}

}  // namespace
