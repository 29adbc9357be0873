// The combo box hooks on a shown, active window: a real drop-down makes the
// list hook, many drop-downs keep one list brush, and the printed text of a
// focused drop-down list is in the highlight colours inside a focus
// rectangle while a focused drop-down combo's is not.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/hooks/ComboBoxHooks.h"
#include "tests/skin/HookFixture.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using namespace hooktest;

// One shown top-level window for the program (hiding or destroying a shown
// window is slow under Xvfb without a window manager).
class ComboHookWindowTest : public HookTest {
protected:
    static void SetUpTestSuite() {
        HookTest::SetUpTestSuite();
        RegisterSpyClass();
        shown = CreateWindowExW(0, kSpyClass, L"shown", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 300, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(shown, SW_SHOW);
        SetForegroundWindow(shown);
    }
    static void TearDownTestSuite() {
        DestroyWindow(shown);
        HookTest::TearDownTestSuite();
    }
    HWND ChildParent() override { return shown; }
    void SetUp() override {
        HookTest::SetUp();
        ASSERT_TRUE(IsWindowVisible(shown));
        AnimationInProgress = false;
        manager->SetActiveControl(nullptr);
    }
    HWND Combo(DWORD kind) {
        HWND wnd = Child(L"COMBOBOX", L"", 10, 10, 140, kind == CBS_SIMPLE ? 100 : 120, kind | WS_VSCROLL);
        for (const wchar_t* item : {L"ab", L"cd", L"ef"})
            SendMessageW(wnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return wnd;
    }
    static HWND ListOf(HWND combo) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
    }
    static inline HWND shown = nullptr;
};

// No list hook until the list first paints; one after the first drop-down,
// the same one after many; one brush throughout, the GDI object count flat.
TEST_F(ComboHookWindowTest, DropDownsMakeOneListHookAndKeepOneBrush) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(combo);
    auto hook = MakeHook<TacComboBoxWnd>(combo, nullptr, manager, L"COMBOBOX", false);
    Pump(20);
    EXPECT_FALSE(hook->ListSW);
    EXPECT_EQ(FindHook(list), nullptr);

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(PumpUntil([&] { return hook->ListSW != nullptr; }, 5000));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Pump(10);
    TacComboListWnd* listHook = hook->ListSW.get();
    EXPECT_EQ(FindHook(list), listHook);
    const HBRUSH brush = hook->ListBrush();
    ASSERT_NE(brush, nullptr);
    const DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i) {
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
    Pump(10);
    EXPECT_EQ(hook->ListSW.get(), listHook);
    EXPECT_EQ(hook->ListBrush(), brush);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
}

// The dropped list printed: its frame is the list hook's cache (the
// section's colour in a one-pixel frame of the frame colour), with its
// skinned bar.
TEST_F(ComboHookWindowTest, TheDroppedListPrintsTheHooksFrame) {
    HWND combo = Combo(CBS_DROPDOWNLIST);
    for (int i = 0; i < 20; ++i) {
        const std::wstring item = L"item " + std::to_wstring(i);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    HWND list = ListOf(combo);
    auto hook = MakeHook<TacComboBoxWnd>(combo, nullptr, manager, L"COMBOBOX", false);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(PumpUntil([&] { return hook->ListSW != nullptr; }, 5000));
    ASSERT_TRUE(IsWindowVisible(list));
    TacComboListWnd* listHook = hook->ListSW.get();
    listHook->Showed = false;
    RECT wr{};
    GetWindowRect(list, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    const auto print = [&] {
        auto bmp = CreateBmp32(w, h);
        SendMessageW(list, WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        return bmp;
    };
    const auto at = [](TBitmap* b, int x, int y) { return static_cast<TColor>(b->Canvas()->Pixel(x, y)) & 0xFFFFFF; };
    const auto printed = print();
    const TColor colour = ColorToRGB(listHook->Color) & 0xFFFFFF;
    const TColor frame = ColorToRGB(listHook->FrameColor) & 0xFFFFFF;
    EXPECT_EQ(colour, ColorToRGB(manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))].Color) & 0xFFFFFF);
    EXPECT_EQ(at(printed.get(), 0, h / 2), frame);
    EXPECT_EQ(at(printed.get(), 1, h / 2), colour);
    EXPECT_EQ(at(printed.get(), w / 2, 0), frame);
    EXPECT_EQ(at(printed.get(), w / 2, 1), colour);
    // The list's skinned bar is kept (the list has more items than rows).
    ASSERT_TRUE(listHook->sBarVert);
    EXPECT_TRUE(listHook->sBarVert->fScrollVisible);

    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The printed text of the selected item: a focused drop-down list fills the
// text place with clHighlight, draws in clHighlightText, shifted a pixel,
// inside a focus rectangle; a focused drop-down combo keeps its colours.
TEST_F(ComboHookWindowTest, AFocusedDropDownListPrintsItsTextHighlighted) {
    for (DWORD kind : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        SCOPED_TRACE(kind);
        HWND combo = Combo(kind);
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        auto hook = MakeHook<TacComboBoxWnd>(combo, nullptr, manager, L"COMBOBOX", false);
        SetForegroundWindow(shown);
        SetFocus(combo);
        const bool list = kind == CBS_DROPDOWNLIST;
        if (list) {
            ASSERT_EQ(GetFocus(), combo);
        }
        RECT wr{};
        GetWindowRect(combo, &wr);
        const int w = wr.right - wr.left, h = wr.bottom - wr.top;
        auto bmp = CreateBmp32(w, h);
        SendMessageW(combo, WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), PRF_NONCLIENT | PRF_CLIENT);
        GdiFlush();
        const auto at = [&](int x, int y) { return static_cast<TColor>(bmp->Canvas()->Pixel(x, y)) & 0xFFFFFF; };
        const RECT b = hook->ButtonRect();
        const RECT text{3, 3, b.left, h - 3};
        const TColor highlight = ColorToRGB(clHighlight) & 0xFFFFFF;
        const TColor highlightText = ColorToRGB(clHighlightText) & 0xFFFFFF;
        // Right of the short text, away from the focus rectangle.
        const int midY = (text.top + text.bottom) / 2;
        EXPECT_EQ(at(text.right - 4, midY) == highlight, list);
        int textPixels = 0, dotted = 0;
        for (int y = text.top + 1; y < text.bottom - 1; ++y)
            for (int x = text.left + 1; x < text.left + 30; ++x) textPixels += at(x, y) == highlightText;
        for (int x = text.left; x < text.right; ++x) dotted += at(x, text.top) != highlight;
        if (list) {
            EXPECT_GT(textPixels, 0);
            EXPECT_GT(dotted, 0);
            EXPECT_LT(dotted, text.right - text.left);
        } else {
            EXPECT_EQ(textPixels, 0);
        }
        SetFocus(nullptr);
    }
}

}  // namespace
