// The edit hooks on a shown (never activated) window: what they do only
// while the window is visible. The skinned bars kept in step with the
// control's scroll information, and paint messages for DCs that show
// nothing dropped before the control sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/hooks/EditHooks.h"
#include "tests/skin/HookFixture.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using namespace hooktest;

// One shown top-level window for the program: under Xvfb without a window
// manager, hiding or destroying a shown window waits about two seconds.
class EditHookWindowTest : public HookTest {
protected:
    static void SetUpTestSuite() {
        HookTest::SetUpTestSuite();
        RegisterSpyClass();
        shown = CreateWindowExW(0, kSpyClass, L"shown", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 300, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(shown, SW_SHOWNOACTIVATE);
    }
    static void TearDownTestSuite() {
        DestroyWindow(shown);
        HookTest::TearDownTestSuite();
    }
    HWND ChildParent() override { return shown; }
    void SetUp() override {
        HookTest::SetUp();
        ASSERT_TRUE(IsWindowVisible(shown));
        // The skin change of the load left the animation flag raised: no
        // form is here to run and end the animation.
        AnimationInProgress = false;
    }
    static inline HWND shown = nullptr;
    static SCROLLINFO SystemInfo(HWND wnd, int bar) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(wnd, bar, &si);
        return si;
    }
    static void ExpectSameInfo(const SCROLLINFO& skinned, const SCROLLINFO& system) {
        EXPECT_EQ(skinned.nMin, system.nMin);
        EXPECT_EQ(skinned.nMax, system.nMax);
        EXPECT_EQ(skinned.nPage, system.nPage);
        EXPECT_EQ(skinned.nPos, system.nPos);
    }
};

// Typing (key down, character, key up) into a multi-line edit: after each
// key the skinned bar holds what the control set.
TEST_F(EditHookWindowTest, TypingKeepsTheSkinnedBarInStep) {
    HWND wnd = Child(L"EDIT", L"", 10, 10, 120, 60, WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    auto hook = MakeHook<TacEditWnd>(wnd, nullptr, manager, L"EDIT", true);
    ASSERT_TRUE(hook->sBarVert);
    for (int line = 0; line < 8; ++line) {
        SCOPED_TRACE(line);
        for (wchar_t c : std::wstring(L"a\r")) {
            const WPARAM key = c == L'\r' ? VK_RETURN : static_cast<WPARAM>(L'A' + (c - L'a'));
            SendMessageW(wnd, WM_KEYDOWN, key, 1);
            SendMessageW(wnd, WM_CHAR, c, 1);
            SendMessageW(wnd, WM_KEYUP, key, 0xC0000001);
            ExpectSameInfo(hook->sBarVert->ScrollInfo, SystemInfo(wnd, SB_VERT));
        }
    }
    // The text outgrew the window: there was something to keep in step.
    const SCROLLINFO si = SystemInfo(wnd, SB_VERT);
    EXPECT_GT(si.nMax - si.nMin + 1, static_cast<int>(si.nPage));
    EXPECT_GT(si.nPos, 0);
}

// A paint or erase for a DC whose clip box is empty reaches nobody; the
// same DC as the print DC, or a DC with room, goes on to the control.
TEST_F(EditHookWindowTest, PaintForAnEmptyClipBoxIsDropped) {
    HWND wnd = Child(kSpyClass, L"", 10, 10, 60, 30);
    auto hook = MakeHook<TacEditWnd>(wnd, nullptr, manager, L"EDIT", true);
    MemoryDc empty;
    const UniqueGdiObject<HRGN> none(CreateRectRgn(0, 0, 0, 0));
    SelectClipRgn(empty.get(), none.get());
    RECT box{};
    ASSERT_EQ(GetClipBox(empty.get(), &box), NULLREGION);
    auto target = CreateBmp32(60, 30);
    struct Row {
        const char* name;
        HDC dc;
        bool printDc;
        bool reaches;
    } rows[] = {
        {"empty clip", empty.get(), false, false},
        {"empty clip of the print DC", empty.get(), true, true},
        {"a bitmap's DC", target->Canvas()->Handle(), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (UINT msg : {UINT{WM_PAINT}, UINT{WM_ERASEBKGND}}) {
            hook->SkinData->PrintDC = row.printDc ? row.dc : nullptr;
            spy.Clear();
            SendMessageW(wnd, msg, reinterpret_cast<WPARAM>(row.dc), 0);
            EXPECT_EQ(spy.Got(msg), row.reaches) << msg;
        }
    }
    hook->SkinData->PrintDC = nullptr;
}

// The common filter re-reads the bars after WM_SIZE (it does not after
// adding list items, which the edit hook handles).
TEST_F(EditHookWindowTest, TheBaseFilterRefreshesTheBarsAfterSize) {
    HWND wnd = Child(L"LISTBOX", L"", 10, 10, 80, 60, WS_VSCROLL);
    auto hook = MakeHook<TacBaseWnd>(wnd, nullptr, manager, L"EDIT", true);
    ASSERT_TRUE(hook->sBarVert);
    for (int i = 0; i < 30; ++i) SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
    const SCROLLINFO before = SystemInfo(wnd, SB_VERT);
    ASSERT_GT(before.nMax, 0);
    EXPECT_NE(hook->sBarVert->ScrollInfo.nMax, before.nMax);
    SetWindowPos(wnd, nullptr, 0, 0, 80, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectSameInfo(hook->sBarVert->ScrollInfo, SystemInfo(wnd, SB_VERT));
}

// The non-client paint applies the skin's colours and prepares the cache
// before it copies the frame band; during a form animation it does
// nothing.
TEST_F(EditHookWindowTest, NonClientPaintPreparesTheFrame) {
    HWND wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, shown, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    children_.push_back(wnd);
    auto hook = MakeHook<TacEditWnd>(wnd, nullptr, manager, L"EDIT", true);
    for (bool animating : {true, false}) {
        SCOPED_TRACE(animating);
        hook->ParamsChanged = false;
        hook->SkinData->BGChanged = true;
        AnimationInProgress = animating;
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
        AnimationInProgress = false;
        EXPECT_EQ(hook->ParamsChanged, !animating);
        EXPECT_EQ(hook->SkinData->BGChanged, animating);
    }
    EXPECT_EQ(hook->Color, manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))].Color);
    EXPECT_EQ(hook->SkinData->FCacheBmp->Width(), 80);
}

}  // namespace
