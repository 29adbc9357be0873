// The dialog window hook on shown dialogs: a real message box hooked from
// inside its modal loop, checked and closed through the hook; the hide
// animation's first step at Cancel; the border window that follows its
// dialog. Each dialog is closed as soon as it is checked.
#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/painting/LayeredImages.h"
#include "tests/skin/DialogFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

using namespace dlgtest;

using UniqueRgn = UniqueGdiObject<HRGN>;

class DialogWindowTest : public DialogTest {
protected:
    void TearDown() override {
        Log() = DialogLog{};
        DialogTest::TearDown();
    }
    // A cache of the dialog's window size in one colour, so that what the
    // hook puts on it can be told apart.
    static void FillCache(TacDialogWnd* hook, TColor color) {
        RECT r{};
        GetWindowRect(hook->CtrlHandle, &r);
        std::unique_ptr<TBitmap> bmp = CreateBmp32(r.right - r.left, r.bottom - r.top);
        const RECT all{0, 0, r.right - r.left, r.bottom - r.top};
        const UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(color)));
        FillRect(bmp->Canvas()->Handle(), &all, brush.get());
        hook->SkinData->FCacheBmp = std::move(bmp);
        hook->SkinData->BGChanged = false;
    }
    // A shown dialog hooked by hand, its cache in one colour, with its
    // border window placed and shown.
    void MakeBorderedDialog(OwnedDialog& d, const wchar_t* caption) {
        d.wnd = MakeDialog(DialogTemplate(kModalStyle | WS_VISIBLE, 0, caption));
        ASSERT_TRUE(d.wnd);
        d.hook = MakeHook<TacDialogWnd>(d.get(), nullptr, manager, L"DIALOG", false);
        d.hook->InitParams();
        FillCache(d.hook.get(), 0x404040);
        d.hook->UpdateDialogBorderForm(true);
        d.hook->SkinData->BGChanged = false;
        ASSERT_TRUE(d.hook->BorderForm);
        d.hook->BorderForm->UpdateExBordersPos(true, 255);
        ASSERT_TRUE(d.hook->BorderForm->AForm);
    }
};

// ---- A message box --------------------------------------------------------------------

// What the check inside the box's modal loop found.
struct BoxCheck {
    bool found = false;
    bool sysMenuStyleGone = false;
    bool visibleClose = false;
    LRESULT captionHit = 0;
    bool cornerCut = false;
    bool centreKept = false;
    int contextMenus = 0;
    THookOwner<TacDialogWnd> hook;
    TsSkinManager* manager = nullptr;
};
BoxCheck* box = nullptr;

BOOL CALLBACK FindBox(HWND wnd, LPARAM result) {
    wchar_t name[16]{};
    GetClassNameW(wnd, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(result) = wnd;
    return FALSE;
}

void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

void CALLBACK CheckBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND wnd = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&wnd));
    if (!wnd) return;  // not shown yet: the next tick
    KillTimer(nullptr, id);
    BoxCheck& c = *box;
    c.found = true;
    c.hook = MakeHook<TacDialogWnd>(wnd, nullptr, c.manager, L"DIALOG", false);
    c.hook->InitParams();
    c.sysMenuStyleGone = !(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    c.visibleClose = c.hook->VisibleClose();

    // The frame paint sets the region.
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(wnd, rgn.get()) != ERROR) {
        RECT r{};
        GetWindowRect(wnd, &r);
        c.cornerCut = !PtInRegion(rgn.get(), 0, 0) && !PtInRegion(rgn.get(), r.right - r.left - 1, 0);
        c.centreKept = PtInRegion(rgn.get(), (r.right - r.left) / 2, (r.bottom - r.top) / 2) != FALSE;
    }

    RECT r{};
    GetWindowRect(wnd, &r);
    const int y = r.top + SysBorderWidth(wnd, nullptr, false) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const LPARAM point = MAKELPARAM((r.left + r.right) / 2, y);
    c.captionHit = SendMessageW(wnd, WM_NCHITTEST, 0, point);

    // A right click on the caption: never the system's own menu.
    const UINT_PTR endMenu = SetTimer(nullptr, 0, 100, &EndMenuTimer);
    SendMessageW(wnd, WM_NCRBUTTONDOWN, HTCAPTION, point);
    SendMessageW(wnd, WM_NCRBUTTONUP, HTCAPTION, point);
    KillTimer(nullptr, endMenu);
    MSG m;
    while (PeekMessageW(&m, wnd, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE)) ++c.contextMenus;

    // A double click on the icon closes the box as Cancel.
    PostMessageW(wnd, WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
}

TEST_F(DialogWindowTest, MessageBoxHookedWhileShown) {
    BoxCheck check;
    check.manager = manager;
    box = &check;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &CheckBox);
    const int answer = MessageBoxW(nullptr, L"Hooked while shown", L"Box", MB_OKCANCEL);
    KillTimer(nullptr, timer);
    box = nullptr;
    ASSERT_TRUE(check.found);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(check.sysMenuStyleGone);
    EXPECT_TRUE(check.visibleClose);
    EXPECT_EQ(check.captionHit, HTCAPTION);
    EXPECT_TRUE(check.cornerCut);
    EXPECT_TRUE(check.centreKept);
    EXPECT_EQ(check.contextMenus, 0);
    ASSERT_TRUE(check.hook);
    // The box's destruction took the hook out.
    EXPECT_FALSE(check.hook->HookInstalled());
}

// ---- Cancel with the hide animation ------------------------------------------------------

TEST_F(DialogWindowTest, CancelPaintsTheDialogIntoTheCacheBeforeItCloses) {
    TacFormAnimation* hide = manager->AnimEffects()->DialogHide();
    const bool wasActive = hide->Active();
    const WORD wasTime = hide->Time();
    hide->SetActive(true);
    hide->SetTime(100);

    const std::vector<DialogItem> items = {{L"STATIC", L"", WS_VISIBLE | SS_BLACKRECT, 10, 10, 60, 30, 100}};
    OwnedDialog d;
    d.wnd = MakeDialog(DialogTemplate(kModalStyle | WS_VISIBLE, 0, L"Cancel", 160, 80, items));
    ASSERT_TRUE(d.wnd);
    d.hook = MakeHook<TacDialogWnd>(d.get(), nullptr, manager, L"DIALOG", false);
    d.hook->InitParams();
    constexpr TColor kFill = 0x10E040;
    FillCache(d.hook.get(), kFill);

    HWND child = GetDlgItem(d.get(), 100);
    ASSERT_TRUE(child);
    // Children print through their hooks (the dialog's provider hooks them).
    THookOwner<> childHook = MakeHook<TacMainWnd>(child, nullptr, manager, L"PANEL", false);
    RECT c{};
    GetWindowRect(child, &c);
    MapWindowPoints(nullptr, d.get(), reinterpret_cast<POINT*>(&c), 2);
    OffsetRect(&c, d.hook->OffsetX(), d.hook->OffsetY());
    // Pixels of the child's place in the cache that the printing changed.
    int printed = -1;
    Log().onCommand = [&](WPARAM command) {
        if (command != IDCANCEL) return;
        TBitmap* cache = d.hook->SkinData->FCacheBmp.get();
        printed = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                printed += (static_cast<TColor>(cache->Canvas()->Pixel(x, y)) & 0xFFFFFF) != kFill;
    };
    SendMessageW(d.get(), WM_COMMAND, IDCANCEL, 0);
    Log().onCommand = nullptr;
    // The child was printed before the dialog saw Cancel.
    EXPECT_GT(printed, 0);
    EXPECT_TRUE(d.hook->CoverForm);

    hide->SetActive(false);  // the dialog goes without animation
    childHook.reset();
    d.hook.reset();
    d.wnd.reset();
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
}

// ---- The border window -------------------------------------------------------------------

TEST_F(DialogWindowTest, BorderWindowFollowsItsDialog) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    manager->SetExtendedBorders(true);
    ASSERT_TRUE(manager->ExtendedBorders());
    OwnedDialog d;
    ASSERT_NO_FATAL_FAILURE(MakeBorderedDialog(d, L"Border"));
    const HWND border = d.hook->BorderForm->AForm->Handle();
    EXPECT_TRUE(IsWindowVisible(border));

    RECT before{}, dialogBefore{};
    GetWindowRect(border, &before);
    GetWindowRect(d.get(), &dialogBefore);
    SetWindowPos(d.get(), nullptr, dialogBefore.left + 30, dialogBefore.top + 20, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    GetWindowRect(border, &after);
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);

    // Hidden without animation, the dialog takes its border window along; its
    // next frame paint brings it back.
    ShowWindow(d.get(), SW_HIDE);
    ASSERT_TRUE(d.hook->BorderForm);
    EXPECT_FALSE(d.hook->BorderForm->AForm);
    ShowWindow(d.get(), SW_SHOWNA);
    RedrawWindow(d.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    ASSERT_TRUE(d.hook->BorderForm->AForm);
    EXPECT_TRUE(IsWindowVisible(d.hook->BorderForm->AForm->Handle()));

    // The skin's extended borders off: the border window goes.
    manager->SetExtendedBorders(false);
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    EXPECT_FALSE(d.hook->BorderForm);
    d.hook.reset();
    d.wnd.reset();
}

// A dialog resized with its border window: the frame is painted anew at the
// new size and the border window grows with the dialog, placed without the
// sizing mark left behind; the last client rectangle is kept.
TEST_F(DialogWindowTest, ASizedDialogTakesItsBorderWindowAlong) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    manager->SetExtendedBorders(true);
    OwnedDialog d;
    d.wnd = MakeDialog(DialogTemplate(kModalStyle | WS_VISIBLE, 0, L"Sized"));
    ASSERT_TRUE(d.wnd);
    d.hook = MakeHook<TacDialogWnd>(d.get(), nullptr, manager, L"DIALOG", false);
    d.hook->InitParams();
    d.hook->UpdateDialogBorderForm(true);
    ASSERT_TRUE(d.hook->BorderForm);
    d.hook->BorderForm->UpdateExBordersPos(true, 255);
    ASSERT_TRUE(d.hook->BorderForm->AForm);
    const HWND border = d.hook->BorderForm->AForm->Handle();
    RECT before{}, dialog{};
    GetWindowRect(border, &before);
    GetWindowRect(d.get(), &dialog);
    SetWindowPos(d.get(), nullptr, 0, 0, dialog.right - dialog.left + 40, dialog.bottom - dialog.top + 30,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after{};
    GetWindowRect(border, &after);
    EXPECT_EQ((after.right - after.left) - (before.right - before.left), 40);
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 30);
    EXPECT_EQ(d.hook->FormState & kdsBorderSizing, 0u);
    RECT client{};
    GetClientRect(d.get(), &client);
    EXPECT_TRUE(EqualRect(&client, &d.hook->LastClientRect));
    manager->SetExtendedBorders(false);
    d.hook.reset();
    d.wnd.reset();
}

// The end of a blended move puts the dialog back under its border window
// without telling either window (a placing it would take for a move of its
// own, with the border window following it a second time).
std::vector<HWND>* placingsTold = nullptr;
LRESULT CALLBACK NotePlacings(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Only placings that move: the border window's own update puts its
    // owner in front afterwards, which it may hear of.
    if (code == HC_ACTION && placingsTold && m->message == WM_WINDOWPOSCHANGING &&
        !(reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags & SWP_NOMOVE))
        placingsTold->push_back(m->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DialogWindowTest, TheEndOfABlendedMovePlacesTheDialogWithoutTellingIt) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    manager->SetExtendedBorders(true);
    OwnedDialog d;
    ASSERT_NO_FATAL_FAILURE(MakeBorderedDialog(d, L"Blend"));
    d.hook->FormState |= kdsBlendMoving;
    std::vector<HWND> told;
    placingsTold = &told;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &NotePlacings, nullptr, GetCurrentThreadId());
    d.hook->EndDialogMoveBlending();
    UnhookWindowsHookEx(hook);
    placingsTold = nullptr;
    EXPECT_EQ(std::count(told.begin(), told.end(), d.get()), 0);
    EXPECT_FALSE(d.hook->FormState & kdsBlendMoving);
    EXPECT_FALSE(GetWindowLongW(d.get(), GWL_EXSTYLE) & WS_EX_LAYERED);
    manager->SetExtendedBorders(false);
    SendMessageW(d.get(), SM_SKINCMD, MAKEWPARAM(0, scmSkinChanged), reinterpret_cast<LPARAM>(manager));
    d.hook.reset();
    d.wnd.reset();
}

// Inside a bordered dialog's blended move loop: the first tick switches the
// skin's extended borders off (the dialog's border window goes), the next
// reads what the move timer holds and ends the loop as the mouse button's
// release does.
struct BorderGoesInLoop {
    TacDialogWnd* hook = nullptr;
    TsSkinManager* manager = nullptr;
    int ticks = 0;
    bool borderGone = false;
    bool timerSeen = false;
    TacBorderForm* timerBorder = nullptr;
};
BorderGoesInLoop* borderGoes = nullptr;
void CALLBACK BorderGoesDuringTheMove(HWND, UINT, UINT_PTR id, DWORD) {
    BorderGoesInLoop& b = *borderGoes;
    if (b.ticks++ == 0) {
        b.manager->SetExtendedBorders(false);
        SendMessageW(b.hook->CtrlHandle, SM_SKINCMD, MAKEWPARAM(0, scmSkinChanged),
                     reinterpret_cast<LPARAM>(b.manager));
        b.borderGone = !b.hook->BorderForm;
        return;
    }
    KillTimer(nullptr, id);
    if (auto* timer = dynamic_cast<TacMoveTimer*>(b.hook->MoveTimer.get())) {
        b.timerSeen = true;
        b.timerBorder = timer->BorderForm;
    }
    PostThreadMessageW(GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
}

// The move timer of a dialog's blended move lets go of the dialog's border
// window when that goes during the move, so its next tick reads nothing
// freed.
TEST_F(DialogWindowTest, ABorderWindowThatGoesDuringABlendedMoveLeavesTheMoveTimer) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    const bool wasActive = blending->Active();
    blending->SetActive(true);
    manager->SetExtendedBorders(true);
    OwnedDialog d;
    ASSERT_NO_FATAL_FAILURE(MakeBorderedDialog(d, L"Blend"));
    BorderGoesInLoop b;
    b.hook = d.hook.get();
    b.manager = manager;
    borderGoes = &b;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &BorderGoesDuringTheMove);
    ASSERT_NE(timer, 0u);
    d.hook->StartDialogMoveBlending();
    borderGoes = nullptr;
    blending->SetActive(wasActive);
    EXPECT_TRUE(b.borderGone);
    EXPECT_TRUE(b.timerSeen) << "the loop ended before the border window went";
    EXPECT_EQ(b.timerBorder, nullptr);
    EXPECT_FALSE(d.hook->MoveTimer);
    EXPECT_FALSE(d.hook->FormState & kdsBlendMoving);
    d.hook.reset();
    d.wnd.reset();
}

// ---- The show animation -------------------------------------------------------------------

TEST_F(DialogWindowTest, ShowingRunsTheDialogShowAnimation) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    TacFormAnimation* show = manager->AnimEffects()->DialogShow();
    const bool wasActive = show->Active();
    const WORD wasTime = show->Time();
    show->SetActive(true);
    show->SetTime(60);

    OwnedDialog d = Hooked(kModalStyle, 0, L"Shown");
    ASSERT_TRUE(d.hook);
    FillCache(d.hook.get(), 0x2050A0);
    snaptest::LayeredSpy spy;
    ShowWindow(d.get(), SW_SHOWNA);
    const std::vector<int> alphas = spy.Alphas();
    show->SetActive(wasActive);
    show->SetTime(wasTime);

    ASSERT_GE(alphas.size(), 2u);
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]) << i;
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(d.hook->Caption, L"Shown");
    // The dialog itself never went layered for good.
    EXPECT_FALSE(GetWindowLongW(d.get(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

}  // namespace
