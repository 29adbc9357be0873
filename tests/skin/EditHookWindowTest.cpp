// The edit hooks on a shown (never activated) window: what they do only
// while the window is visible. The skinned bars kept in step with the
// control's scroll information, and paint messages for DCs that show
// nothing dropped before the control sees them. And a press on a skinned
// bar through real mouse input, on a window of its own that the press
// activates, whose control answers with a message box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/hooks/EditHooks.h"
#include "skin/hooks/ScrollBarHook.h"
#include "tests/skin/HookFixture.h"
#include "tests/support/Pump.h"
#include "tests/support/ShownWindow.h"
#include "toolkit/core/Subclass.h"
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

// Real mouse input: the left button, and a move to a screen point.
void MouseButton(DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
}
void MouseMoveTo(POINT p) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

constexpr wchar_t kPressBoxCaption[] = L"press answered";

// A real press on the down arrow of a skinned bar whose control answers the
// first line with a message box (owned by the form, which the box disables,
// or without owner); the button comes up while the box shows. Once the box
// is gone nothing of the press is left: the mouse is free (a move over the
// form reaches the form) and no line repeats.
TEST_F(EditHookWindowTest, APressAnsweredWithAMessageBoxEndsWithTheBox) {
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "box owned by the form" : "box without owner");
        // What the windows' subclasses count, kept longer than the windows.
        int moves = 0, lines = 0;
        bool answered = false;
        OwnedWindow form(CreateWindowExW(0, kSpyClass, L"pressed", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 360, 40, 300,
                                         220, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(form);
        ShowWindow(form.get(), SW_SHOW);
        SetForegroundWindow(form.get());
        ASSERT_TRUE(AttachSubclass(form.get(), L"VxPressFormMoves", nullptr, [&](HWND w, TMessage& m) {
            if (m.Msg == WM_MOUSEMOVE) ++moves;
            CallPrevious(w, m);
        }));
        HWND wnd = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 10, 10, 160, 120,
                                   form.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(wnd);
        std::wstring text;
        for (int i = 0; i < 60; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
        SetWindowTextW(wnd, text.c_str());
        // Behind the hook: the control's answer to a line down.
        ASSERT_TRUE(AttachSubclass(wnd, L"VxPressAnswer", nullptr, [&](HWND w, TMessage& m) {
            if (m.Msg == WM_VSCROLL && LOWORD(m.WParam) == SB_LINEDOWN && ++lines == 1) {
                MessageBoxW(owned ? form.get() : nullptr, L"The first line.", kPressBoxCaption, MB_OK);
                answered = true;
            }
            CallPrevious(w, m);
        }));
        auto hook = MakeHook<TacEditWnd>(wnd, nullptr, manager, L"EDIT", true);
        ASSERT_TRUE(hook->sBarVert);
        RECT bar{};
        VertScrollBarRect(hook.get(), wnd, bar);
        const int arrow = ScrollBarMetric(hook->sBarVert.get(), false, true);
        const POINT down{(bar.left + bar.right) / 2, bar.bottom - arrow / 2};

        // The button comes up while the box shows; then the box closes.
        std::thread closer = WhenShown(kPressBoxCaption, [](HWND box) {
            MouseButton(MOUSEEVENTF_LEFTUP);
            Sleep(300);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        MouseMoveTo(down);
        Pump(50);
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        const bool done = PumpUntil([&] { return answered; });
        closer.join();
        ASSERT_TRUE(done);
        EXPECT_EQ(lines, 1);
        EXPECT_NE(GetCapture(), wnd);
        EXPECT_EQ(PressedWnd, nullptr);
        EXPECT_EQ(PressedPart, -1);
        EXPECT_EQ(RepeatTimer, 0u);

        // The first repeat would come after 300 ms, the next 55 ms later.
        Pump(500);
        EXPECT_EQ(lines, 1) << "a line repeated after the box";
        RECT client{};
        GetClientRect(form.get(), &client);
        MapWindowPoints(form.get(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        moves = 0;
        MouseMoveTo(POINT{client.right - 30, client.bottom - 30});
        EXPECT_TRUE(PumpUntil([&] { return moves > 0; }, 2000)) << "the form's mouse move went elsewhere";
        // Whatever a failed row left, the next one starts without it.
        EndScrollPress(wnd, false);
        if (GetCapture()) ReleaseCapture();
        hook.reset();
    }
}

}  // namespace
