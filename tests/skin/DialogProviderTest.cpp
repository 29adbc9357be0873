// The dialog provider and the window-creation hook: which windows get
// skinned (real "#32770" dialogs, a real message box, toolkit forms without
// provider), which hook each dialog child gets, and the default manager's
// installing and removing of the hook.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "imaging/LibMessageBox.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ButtonHooks.h"
#include "skin/hooks/ComboBoxHooks.h"
#include "skin/hooks/EditHooks.h"
#include "skin/hooks/ListHooks.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/PanelHooks.h"
#include "skin/hooks/SpinTrackHooks.h"
#include "skin/hooks/StaticHooks.h"
#include "skin/hooks/TabHooks.h"
#include "skin/hooks/ToolBarHooks.h"
#include "skin/painting/ControlPartPainting.h"
#include "tests/skin/DialogFixture.h"
#include "tests/skin/FreedMemory.h"
#include "tests/skin/RealInput.h"
#include "tests/support/Pump.h"
#include "toolkit/core/Subclass.h"

namespace {

using namespace dlgtest;

// ---- Which hook each dialog child gets ----------------------------------------------------

template <class T>
bool Is(const TacDialogControlHook& h) {
    return h.HookClass.New == HookClass<T>().New;
}

struct ChildCase {
    const wchar_t* cls;
    LONG style;
    LONG exStyle;
    bool visible;
    // Which hook: 0 none, else the kind below.
    int kind;
    const wchar_t* section;
};
enum Kind { kNone, kStatic, kIcon, kEdge, kGroup, kCheck, kBtn, kBitBtn, kEdit, kCombo, kSizer, kTab, kToolBar, kSpin };

bool KindMatches(const TacDialogControlHook& h, int kind) {
    switch (kind) {
        case kNone: return !h.HookClass;
        case kStatic: return Is<TacStaticWnd>(h);
        case kIcon: return Is<TacIconWnd>(h);
        case kEdge: return Is<TacEdgeWnd>(h);
        case kGroup: return Is<TacGroupBoxWnd>(h);
        case kCheck: return Is<TacCheckBoxWnd>(h);
        case kBtn: return Is<TacBtnWnd>(h);
        case kBitBtn: return Is<TacBitBtnWnd>(h);
        case kEdit: return Is<TacEditWnd>(h);
        case kCombo: return Is<TacComboBoxWnd>(h);
        case kSizer: return Is<TacSizerWnd>(h);
        case kTab: return Is<TacTabControlWnd>(h);
        case kToolBar: return Is<TacToolBarWnd>(h);
        case kSpin: return Is<TacSpinWnd>(h);
        default: return false;
    }
}

TEST(DialogControlHookTest, ClassAndStyleChooseTheHook) {
    const ChildCase cases[] = {
        // Statics by their type value, not by bits of it.
        {L"static", SS_LEFT, 0, true, kStatic, L"CHECKBOX"},
        {L"static", SS_CENTER, 0, true, kStatic, L"CHECKBOX"},
        {L"static", SS_ICON, 0, true, kIcon, L"CHECKBOX"},
        {L"static", SS_BITMAP, 0, true, kIcon, L"CHECKBOX"},
        {L"static", SS_ICON, WS_EX_STATICEDGE, true, kEdge, L"EDIT"},
        {L"static", SS_BITMAP | SS_CENTERIMAGE, WS_EX_STATICEDGE, true, kEdge, L"EDIT"},
        {L"static", SS_SIMPLE, 0, true, kNone, L""},
        {L"static", SS_OWNERDRAW, 0, true, kNone, L""},
        {L"static", SS_ENHMETAFILE, 0, true, kNone, L""},
        {L"static", SS_GRAYRECT, 0, true, kNone, L""},
        {L"static", SS_WHITERECT, 0, true, kNone, L""},
        {L"static", SS_BLACKFRAME, 0, true, kStatic, L"CHECKBOX"},
        {L"static", SS_ETCHEDHORZ, 0, true, kStatic, L"CHECKBOX"},
        // Buttons by their type value.
        {L"button", BS_PUSHBUTTON, 0, true, kBtn, L"BUTTON"},
        {L"button", BS_DEFPUSHBUTTON, 0, true, kBtn, L"BUTTON"},
        {L"button", BS_PUSHBUTTON | BS_BITMAP, 0, true, kBitBtn, L"BUTTON"},
        {L"button", BS_DEFPUSHBUTTON | BS_ICON, 0, true, kBitBtn, L"BUTTON"},
        {L"button", BS_GROUPBOX, 0, true, kGroup, L"GROUPBOX"},
        {L"button", BS_CHECKBOX, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_AUTOCHECKBOX, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_RADIOBUTTON, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_AUTORADIOBUTTON, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_3STATE, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_AUTO3STATE, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_OWNERDRAW, 0, true, kCheck, L"CHECKBOX"},
        {L"button", BS_PUSHBOX, 0, true, kNone, L""},
        {L"button", BS_USERBUTTON, 0, true, kBtn, L"BUTTON"},
        {L"button", 0xC /* split */, 0, true, kNone, L""},
        {L"button", 0xE /* command link */, 0, true, kNone, L""},
        // The other classes.
        {L"edit", 0, 0, true, kEdit, L"EDIT"},
        {L"edit", 0, 0, false, kNone, L""},
        {L"listbox", 0, 0, true, kEdit, L"EDIT"},
        {L"combolbox", 0, 0, true, kEdit, L"COMBOBOX"},
        {L"combobox", 0, 0, true, kCombo, L"COMBOBOX"},
        {L"comboboxex32", 0, 0, true, kCombo, L"COMBOBOX"},
        {L"scrollbar", SBS_SIZEGRIP, 0, true, kSizer, L"CHECKBOX"},
        {L"scrollbar", SBS_VERT, 0, true, kNone, L""},
        {L"systabcontrol32", 0, 0, true, kTab, L"PAGECONTROL"},
        {L"systabcontrol32", TCS_BUTTONS, 0, true, kTab, L"PAGECONTROL"},
        {L"systabcontrol32", TCS_OWNERDRAWFIXED, 0, true, kNone, L""},
        {L"toolbarwindow32", TBSTYLE_WRAPABLE, 0, true, kToolBar, L"BAR"},
        {L"toolbarwindow32", TBSTYLE_FLAT, 0, true, kToolBar, L"CHECKBOX"},
        {L"toolbarwindow32", 0, 0, true, kToolBar, L"CHECKBOX"},
        {L"msctls_updown32", 0, 0, true, kSpin, L"SPEEDBUTTON_SMALL"},
        {L"msctls_progress32", 0, 0, true, kNone, L""},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.cls) << " style 0x" << std::hex << c.style << " ex 0x"
                                        << c.exStyle << " visible " << c.visible);
        const TacDialogControlHook h = DialogControlHook(c.cls, c.style, c.exStyle, c.visible);
        EXPECT_TRUE(KindMatches(h, c.kind));
        if (c.kind != kNone) {
            EXPECT_EQ(std::wstring(h.Section), c.section);
        }
    }
}

// ---- The creation hook on real windows ----------------------------------------------------

// The dialog tests' skin with the creation hook installed for each test.
class DialogProviderTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        manager->InstallHook();
        ASSERT_TRUE(manager->GlobalHookInstalled);
        ASSERT_NE(CBTHookHandle, nullptr);
    }
    void TearDown() override {
        manager->UnInstallHook();
        EXPECT_FALSE(manager->GlobalHookInstalled);
        EXPECT_EQ(CBTHookHandle, nullptr);
        EXPECT_TRUE(DialogProviderList.empty());
    }
    static int LiveProviders() {
        int n = 0;
        for (TacProvider* p : DialogProviderList) n += p != nullptr;
        return n;
    }
    static HWND ChildOfClass(HWND dlg, const wchar_t* cls, int nth = 0) {
        for (HWND c = GetTopWindow(dlg); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t name[64]{};
            GetClassNameW(c, name, 64);
            if (_wcsicmp(name, cls) == 0 && nth-- == 0) return c;
        }
        return nullptr;
    }
};

TEST_F(DialogProviderTest, NewDialogGetsProviderAndItsChildrenHooks) {
    const std::vector<DialogItem> items = {
        {L"STATIC", L"Text", SS_LEFT | WS_VISIBLE, 4, 4, 60, 10, 100},
        {L"STATIC", L"", SS_SIMPLE | WS_VISIBLE, 4, 16, 60, 10, 101},
        {L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_VISIBLE, 4, 30, 40, 14, IDOK},
        {L"BUTTON", L"Check", BS_AUTOCHECKBOX | WS_VISIBLE, 50, 30, 60, 14, 102},
        {L"EDIT", L"", WS_VISIBLE | WS_BORDER, 4, 50, 60, 12, 103},
        {L"EDIT", L"", WS_BORDER, 70, 50, 60, 12, 104},
    };
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Created", 160, 80, items));
    ASSERT_TRUE(dlg);
    TacProvider* provider = FindDialogProvider(dlg.get());
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->ListSW);
    EXPECT_EQ(provider->ListSW->Provider, provider);
    EXPECT_EQ(FindHook(dlg.get()), provider->ListSW.get());
    EXPECT_EQ(provider->sp, nullptr);
    EXPECT_FALSE(GetWindowLongW(dlg.get(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(SkinCommandAnswered(dlg.get(), scmIsSkinned));

    // The children were made after the dialog: the hook asks for them.
    ASSERT_TRUE(provider->InitHwndControls(dlg.get()));
    const HWND text = GetDlgItem(dlg.get(), 100), simple = GetDlgItem(dlg.get(), 101);
    const HWND ok = GetDlgItem(dlg.get(), IDOK), check = GetDlgItem(dlg.get(), 102);
    const HWND shownEdit = GetDlgItem(dlg.get(), 103), hiddenEdit = GetDlgItem(dlg.get(), 104);
    EXPECT_NE(dynamic_cast<TacStaticWnd*>(FindHook(text)), nullptr);
    EXPECT_EQ(dynamic_cast<TacIconWnd*>(FindHook(text)), nullptr);
    EXPECT_EQ(FindHook(simple), nullptr);
    EXPECT_NE(dynamic_cast<TacBtnWnd*>(FindHook(ok)), nullptr);
    EXPECT_NE(dynamic_cast<TacCheckBoxWnd*>(FindHook(check)), nullptr);
    EXPECT_NE(dynamic_cast<TacEditWnd*>(FindHook(shownEdit)), nullptr);
    EXPECT_EQ(FindHook(hiddenEdit), nullptr);
    EXPECT_EQ(provider->FindCtrlInList(ok), FindHook(ok));
    EXPECT_EQ(provider->FindCtrlInList(simple), nullptr);
    EXPECT_FALSE(provider->ListSW->FWMPaintForbidden);
    EXPECT_EQ(provider->acSkinnedCtrls.size(), 4u);

    // Asked again, nothing is hooked twice.
    ASSERT_TRUE(provider->InitHwndControls(dlg.get()));
    EXPECT_EQ(provider->acSkinnedCtrls.size(), 4u);
}

// A dialog whose only edit is hidden (and so not hooked) still paints in
// its own WM_PAINT.
TEST_F(DialogProviderTest, AHiddenEditStillLetsTheDialogPaint) {
    const std::vector<DialogItem> items = {{L"EDIT", L"", WS_BORDER, 4, 4, 60, 12, 104}};
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Hidden edit", 160, 80, items));
    ASSERT_TRUE(dlg);
    TacProvider* provider = FindDialogProvider(dlg.get());
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->ListSW);
    provider->ListSW->FWMPaintForbidden = true;
    ASSERT_TRUE(provider->InitHwndControls(dlg.get()));
    EXPECT_EQ(FindHook(GetDlgItem(dlg.get(), 104)), nullptr);
    EXPECT_FALSE(provider->ListSW->FWMPaintForbidden);
}

TEST_F(DialogProviderTest, WindowsThatStayUnskinned) {
    // A popup without border.
    OwnedWindow bare = MakeDialog(DialogTemplate(WS_POPUP, 0, L"Bare"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(FindDialogProvider(bare.get()), nullptr);
    EXPECT_FALSE(SkinNewWindow(bare.get()));
    EXPECT_EQ(FindHook(bare.get()), nullptr);

    // Without srStdDialogs no dialog is skinned.
    const TacSkinningRules rules = manager->SkinningRules();
    manager->SetSkinningRules(srStdForms);
    OwnedWindow ruled = MakeDialog(DialogTemplate(kModalStyle, 0, L"Ruled out"));
    manager->SetSkinningRules(rules);
    ASSERT_TRUE(ruled);
    EXPECT_EQ(FindHook(ruled.get()), nullptr);

    // An already skinned dialog is not given a second provider.
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Once"));
    ASSERT_NE(FindDialogProvider(dlg.get()), nullptr);
    const int providers = LiveProviders();
    EXPECT_FALSE(SkinNewWindow(dlg.get()));
    EXPECT_EQ(LiveProviders(), providers);
}

// A wrapping tool bar is made for the bar section; a skin without it gives
// the plain section, so that the bar is skinned (over the dialog's
// background) rather than left to paint itself under a skinned dialog that
// never erases.
TEST_F(DialogProviderTest, AWrappingToolBarTakesThePlainSectionWhenTheSkinHasNoBarSection) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    ASSERT_LT(manager->GetSkinIndex(L"BAR"), 0);
    ASSERT_GE(manager->GetSkinIndex(L"CHECKBOX"), 0);
    const std::vector<DialogItem> bars = {
        {TOOLBARCLASSNAMEW, L"", WS_VISIBLE | TBSTYLE_WRAPABLE, 0, 0, 100, 14, 200},
        {TOOLBARCLASSNAMEW, L"", WS_VISIBLE, 0, 20, 100, 14, 201},
    };
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Bars", 160, 80, bars));
    ASSERT_TRUE(dlg);
    TacProvider* provider = FindDialogProvider(dlg.get());
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->InitHwndControls(dlg.get()));
    for (int id : {200, 201}) {
        SCOPED_TRACE(id);
        auto* hook = dynamic_cast<TacToolBarWnd*>(FindHook(GetDlgItem(dlg.get(), id)));
        ASSERT_NE(hook, nullptr);
        ASSERT_TRUE(hook->SkinData);
        EXPECT_EQ(hook->SkinData->SkinSection(), L"CHECKBOX");
        EXPECT_TRUE(hook->SkinData->Skinned());
    }
}

TEST_F(DialogProviderTest, ThirdVisibleDialogNeedsAToolBar) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    OwnedWindow first = MakeDialog(DialogTemplate(kModalStyle, 0, L"First"));
    OwnedWindow second = MakeDialog(DialogTemplate(kModalStyle, 0, L"Second"));
    ASSERT_TRUE(first && second);
    ShowWindow(first.get(), SW_SHOWNOACTIVATE);
    ShowWindow(second.get(), SW_SHOWNOACTIVATE);
    ASSERT_EQ(VisibleDialogCount(), 2);

    OwnedWindow plain = MakeDialog(DialogTemplate(kModalStyle, 0, L"Third"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(SkinNewWindow(plain.get()));
    EXPECT_EQ(FindHook(plain.get()), nullptr);

    const std::vector<DialogItem> bar = {{TOOLBARCLASSNAMEW, L"", WS_VISIBLE, 0, 0, 100, 14, 200}};
    OwnedWindow withBar = MakeDialog(DialogTemplate(kModalStyle, 0, L"Third with bar", 160, 80, bar));
    ASSERT_TRUE(withBar);
    ASSERT_TRUE(HasChildOfClass(withBar.get(), L"toolbarwindow32"));
    // At its creation it had no children yet; asked again (as its activation
    // asks) it has its tool bar.
    if (!FindDialogProvider(withBar.get())) {
        EXPECT_TRUE(SkinNewWindow(withBar.get()));
    }
    EXPECT_NE(dynamic_cast<TacDialogWnd*>(FindHook(withBar.get())), nullptr);

    // Hidden again, a third dialog is skinned.
    ShowWindow(first.get(), SW_HIDE);
    OwnedWindow later = MakeDialog(DialogTemplate(kModalStyle, 0, L"Later"));
    EXPECT_NE(FindDialogProvider(later.get()), nullptr);
}

TEST_F(DialogProviderTest, DestroyedDialogsLoseTheirProviders) {
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Going"));
    ASSERT_NE(FindDialogProvider(dlg.get()), nullptr);
    const int providers = LiveProviders();
    dlg.reset();
    // The next window's destruction frees the providers of windows gone.
    OwnedWindow other = MakeDialog(DialogTemplate(WS_POPUP, 0, L"Other"));
    other.reset();
    EXPECT_EQ(LiveProviders(), providers - 1);
}

// Inside a dialog's move loop: the first tick destroys the dialog (and
// notes what its hook, still there with its provider, holds of the move),
// the next another window (whose going frees the providers of windows gone,
// the dialog's hook with its own), the last ends the loop as the mouse
// button's release does.
HWND dialogToDestroy = nullptr;
TacDialogWnd* hookOfDestroyed = nullptr;
int destroyTicks = 0;
bool timerAfterDestroy = true;
bool movingAfterDestroy = true;
void CALLBACK DestroyInsideTheMoveLoop(HWND, UINT, UINT_PTR id, DWORD) {
    switch (destroyTicks++) {
        case 0:
            DestroyWindow(dialogToDestroy);
            timerAfterDestroy = static_cast<bool>(hookOfDestroyed->MoveTimer);
            movingAfterDestroy = (hookOfDestroyed->FormState & kdsBlendMoving) != 0;
            return;
        case 1:
            DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
            return;
        default:
            KillTimer(nullptr, id);
            PostThreadMessageW(GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
            return;
    }
}

// A dialog destroyed during its blended move: the move's timer stops and its
// state ends as the dialog goes (its provider, not yet freed, keeps the
// hook until another window goes), and the hook, freed with its provider
// while the system's loop runs, is not worked on once the loop returns (the
// watch fills freed memory with a pattern that faults when read).
TEST_F(DialogProviderTest, ADialogDestroyedDuringItsBlendedMoveIsLeftAlone) {
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    const bool wasActive = blending->Active();
    blending->SetActive(true);
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle | WS_VISIBLE, 0, L"Moving"));
    ASSERT_TRUE(dlg);
    TacProvider* provider = FindDialogProvider(dlg.get());
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->ListSW);
    TacDialogWnd* hook = provider->ListSW.get();
    dialogToDestroy = dlg.release();  // destroyed in the loop
    hookOfDestroyed = hook;
    destroyTicks = 0;
    timerAfterDestroy = movingAfterDestroy = true;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &DestroyInsideTheMoveLoop);
    ASSERT_NE(timer, 0u);
    {
        freedmem::FreedMemoryWatch watch;
        hook->StartDialogMoveBlending();
        EXPECT_FALSE(IsWindow(dialogToDestroy));
        EXPECT_EQ(FindDialogProvider(dialogToDestroy), nullptr);
        EXPECT_GT(freedmem::FreedMemoryWatch::FreedBlocks(), 0u);
    }
    EXPECT_GE(destroyTicks, 3) << "the loop ended before the dialog went";
    EXPECT_FALSE(timerAfterDestroy) << "the move timer outlived the dialog";
    EXPECT_FALSE(movingAfterDestroy) << "the move's state outlived the dialog";
    dialogToDestroy = nullptr;
    hookOfDestroyed = nullptr;
    blending->SetActive(wasActive);
}

// ---- The skin going during a blended move, through real input ----------------------------

// How the skin goes inside the move loop: the manager set inactive, or its
// creation hook taken out (either frees every dialog provider).
enum class SkinGoes { ManagerInactive, CreationHookOut };

struct SkinGoesCase {
    const char* name;
    bool extendedBorders;
    SkinGoes how;
    // The dialog's own alpha before the move; 255: not layered.
    BYTE ownAlpha;
};

// Counts the access faults of the test thread while it lives (the system
// may swallow a fault in a timer's tick; this sees it first).
class AccessFaults {
public:
    AccessFaults() : handler_(AddVectoredExceptionHandler(1, &Count)) {
        thread = GetCurrentThreadId();
        count = 0;
    }
    ~AccessFaults() { RemoveVectoredExceptionHandler(handler_); }
    AccessFaults(const AccessFaults&) = delete;
    AccessFaults& operator=(const AccessFaults&) = delete;
    static inline DWORD thread = 0;
    static inline int count = 0;

private:
    static LONG CALLBACK Count(EXCEPTION_POINTERS* e) {
        if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && GetCurrentThreadId() == thread) ++count;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    void* handler_;
};

// The windows the dialog owns that show (its border window).
int ShownOwnedWindows(HWND owner) {
    struct Search {
        HWND owner;
        int shown;
    } search{owner, 0};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetWindow(w, GW_OWNER) == s->owner && IsWindowVisible(w)) ++s->shown;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.shown;
}

// A dialog skinned by the creation hook is dragged by its caption with real
// mouse input, translucently; inside the system's move loop the skin goes,
// and the move timer ticks on before the release (the freed memory is kept
// filled, so a read of the hook's skin data faults). The dialog lives on:
// after the release it is no longer hooked, is as it was before the move
// (not layered, or at its own alpha), where the move took it, and nothing
// layers it again afterwards; no fault happened, and its border window went.
TEST_F(DialogProviderTest, ADialogWhoseSkinGoesDuringItsBlendedMoveIsGivenBackWhereTheMoveTookIt) {
    if (!LayeredWindowsAvailable()) GTEST_SKIP() << "no layered windows";
    const SkinGoesCase cases[] = {
        {"border window, manager inactive", true, SkinGoes::ManagerInactive, 255},
        {"border window, creation hook out", true, SkinGoes::CreationHookOut, 255},
        {"no border window, creation hook out, own alpha", false, SkinGoes::CreationHookOut, 200},
    };
    const realinput::FullDragScope fullDrag;
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    const bool wasActive = blending->Active();
    blending->SetActive(true);
    ASSERT_LT(blending->BlendValue(), 255);
    for (const SkinGoesCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetExtendedBorders(c.extendedBorders);
        manager->InstallHook();
        OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle | WS_VISIBLE, 0, L"Moving"));
        ASSERT_TRUE(dlg);
        const HWND wnd = dlg.get();
        SetWindowPos(wnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (c.ownAlpha != 255) {
            SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
            SetLayeredWindowAttributes(wnd, 0, c.ownAlpha, LWA_ALPHA);
        }
        SetForegroundWindow(wnd);
        Pump(50);
        TacProvider* provider = FindDialogProvider(wnd);
        ASSERT_NE(provider, nullptr);
        ASSERT_TRUE(provider->ListSW);
        TacDialogWnd* hook = provider->ListSW.get();
        ASSERT_EQ(static_cast<bool>(hook->BorderForm), c.extendedBorders);

        RECT start{};
        GetWindowRect(wnd, &start);
        const POINT caption{(start.left + start.right) / 2,
                            start.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
        if (c.extendedBorders) {
            ASSERT_TRUE(hook->BorderForm->AForm);
            ASSERT_EQ(WindowFromPoint(caption), hook->BorderForm->AForm->Handle());
            TMessage hit{};
            hit.Msg = WM_NCHITTEST;
            hit.LParam = MAKELPARAM(caption.x, caption.y);
            ASSERT_EQ(hook->BorderForm->Ex_WMNCHitTest(hit), HTCAPTION);
        } else {
            ASSERT_EQ(WindowFromPoint(caption), wnd);
            ASSERT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
        }

        POINT pressedAt{}, releasedAt{};
        bool wentInLoop = false;
        realinput::Script s;
        const auto to = [&](int dx, int dy) { return POINT{caption.x + dx, caption.y + dy}; };
        s.steps = {
            [&] { realinput::MouseInput(caption); },
            [&] {
                realinput::MouseInput(caption, MOUSEEVENTF_LEFTDOWN);
                pressedAt = realinput::Cursor();
            },
            [&] { realinput::MouseInput(to(20, 13)); },
            [&] { realinput::MouseInput(to(40, 27)); },
            [&] {
                // Inside the move loop: the hook is busy with the caption press.
                wentInLoop = hook->HandlingMessage() && (hook->FormState & kdsBlendMoving);
                if (c.how == SkinGoes::ManagerInactive)
                    manager->SetActive(false);
                else
                    manager->UnInstallHook();
            },
            // The move timer ticks (every 12 ms) after the skin went.
            [&] { realinput::MouseInput(to(50, 33)); },
            [&] { realinput::MouseInput(to(60, 40)); },
            [&] {
                realinput::MouseInput(to(60, 40), MOUSEEVENTF_LEFTUP);
                releasedAt = realinput::Cursor();
            },
        };
        bool done = false;
        {
            freedmem::FreedMemoryWatch watch;
            const AccessFaults faults;
            done = realinput::RunScript(s);
            EXPECT_EQ(AccessFaults::count, 0) << "access faults while the dialog moved";
        }
        if (c.how == SkinGoes::ManagerInactive) manager->SetActive(true);
        ASSERT_TRUE(done) << "the input steps did not all run";
        ASSERT_TRUE(manager->SkinData->Active);
        EXPECT_TRUE(wentInLoop) << "the skin went outside the blended move";

        ASSERT_TRUE(IsWindow(wnd));
        EXPECT_EQ(FindHook(wnd), nullptr);
        EXPECT_EQ(FindDialogProvider(wnd), nullptr);
        EXPECT_EQ(ShownOwnedWindows(wnd), 0) << "the border window stayed";
        const int dx = releasedAt.x - pressedAt.x, dy = releasedAt.y - pressedAt.y;
        EXPECT_GT(dx, 50);
        EXPECT_GT(dy, 30);
        RECT end{};
        GetWindowRect(wnd, &end);
        EXPECT_EQ(end.left - start.left, dx);
        EXPECT_EQ(end.top - start.top, dy);
        // As it was before the move, and so it stays.
        Pump(60);
        const bool layered = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.ownAlpha != 255);
        if (layered) {
            BYTE alpha = 0;
            DWORD flags = 0;
            EXPECT_TRUE(GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags));
            EXPECT_TRUE(flags & LWA_ALPHA);
            EXPECT_EQ(alpha, c.ownAlpha);
        }
    }
    manager->SetExtendedBorders(false);
    blending->SetActive(wasActive);
}

// ---- A provider freed while its dialog hook handles a message --------------------------

// Whether the object at p was freed under the watch: its first word (the
// pointer to its virtual table) holds the fill.
bool FilledAsFreed(const void* p) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < sizeof(void*); ++i)
        if (bytes[i] != freedmem::kFreedByte) return false;
    return true;
}

// The hook's message the provider goes in: the system's move loop, entered
// by the move command itself or by a caption press that starts the blended
// move (whose own move command is then a message inside the press).
enum class OuterMessage { MoveCommand, BlendedCaptionPress };
// What frees the provider inside the loop: the dialog destroyed and then
// another window (whose going frees the providers of windows gone), or the
// skin's creation hook removed (which frees every dialog provider) by the
// dialog's procedure while the hook handles DM_SETDEFID, after which the
// hook would hook the dialog's children again.
enum class ProviderEnd { DialogDestroyed, SkinRemovedAtDefaultButton };

struct InsideTheMove {
    HWND dialog = nullptr;
    HWND child = nullptr;
    TacProvider* provider = nullptr;
    TacDialogWnd* hook = nullptr;
    ProviderEnd end = ProviderEnd::DialogDestroyed;
    // The test is inside the hook's message.
    bool inMessage = false;
    int ticks = 0;
    // Found by the first tick, after the provider was freed (a fault in
    // the hook's handling meanwhile ends the tick before).
    bool freeReturned = false;
    bool seenInMessage = false;
    bool providerWhole = false;
    bool hookWhole = false;
    bool providerListed = true;
    bool dialogHooked = true;
    bool childHooked = true;
};
InsideTheMove* inside = nullptr;
bool removeSkinAtDefaultButton = false;
constexpr WPARAM kNoSuchButton = 999;

INT_PTR CALLBACK RemovesTheSkinAtDefaultButton(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == DM_SETDEFID && removeSkinAtDefaultButton && DefaultSkinManager) DefaultSkinManager->UnInstallHook();
    return TestDialogProc(wnd, msg, wParam, lParam);
}

void CALLBACK FreeInsideTheMove(HWND, UINT, UINT_PTR id, DWORD) {
    InsideTheMove& s = *inside;
    if (s.ticks++ > 0) {
        KillTimer(nullptr, id);
        PostThreadMessageW(GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
        return;
    }
    if (s.end == ProviderEnd::DialogDestroyed) {
        DestroyWindow(s.dialog);
        DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    } else {
        removeSkinAtDefaultButton = true;
        SendMessageW(s.dialog, DM_SETDEFID, kNoSuchButton, 0);
        removeSkinAtDefaultButton = false;
    }
    // Read under the watch: a freed object reads as the fill.
    s.freeReturned = true;
    s.seenInMessage = s.inMessage;
    s.providerWhole = !FilledAsFreed(s.provider) && s.provider->CtrlHandle == s.dialog;
    s.hookWhole = !FilledAsFreed(s.hook) && s.hook->Provider == s.provider;
    s.providerListed = FindDialogProvider(s.dialog) != nullptr;
    s.dialogHooked = FindHook(s.dialog) != nullptr;
    s.childHooked = FindHook(s.child) != nullptr;
}

struct ProviderEndCase {
    const char* name;
    OuterMessage outer;
    ProviderEnd end;
};

// A dialog's provider freed while the dialog's hook handles a message (here
// inside the system's move loop) leaves the list and lets its hooks leave
// their windows at once, but stays whole, with the hook, until the hook's
// outermost message returns: the hook goes on after the inner calls, and
// may call the provider. Both are freed when that message returns.
TEST_F(DialogProviderTest, AProviderFreedWhileItsHookHandlesAMessageGoesWhenTheMessageReturns) {
    const ProviderEndCase cases[] = {
        {"move command, dialog destroyed", OuterMessage::MoveCommand, ProviderEnd::DialogDestroyed},
        {"blended caption press, dialog destroyed", OuterMessage::BlendedCaptionPress, ProviderEnd::DialogDestroyed},
        {"move command, skin removed", OuterMessage::MoveCommand, ProviderEnd::SkinRemovedAtDefaultButton},
    };
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    const bool wasActive = blending->Active();
    const std::vector<DialogItem> items = {{L"STATIC", L"Text", SS_LEFT | WS_VISIBLE, 4, 4, 60, 10, 100}};
    const DialogTemplate moving(kModalStyle | WS_VISIBLE, 0, L"Moving", 160, 80, items);
    for (const ProviderEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager->InstallHook();
        blending->SetActive(c.outer == OuterMessage::BlendedCaptionPress);
        OwnedWindow dlg(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), moving.Get(), nullptr,
                                                   &RemovesTheSkinAtDefaultButton, 0));
        ASSERT_TRUE(dlg);
        InsideTheMove s;
        s.dialog = dlg.get();
        s.child = GetDlgItem(dlg.get(), 100);
        s.end = c.end;
        s.provider = FindDialogProvider(dlg.get());
        ASSERT_NE(s.provider, nullptr);
        ASSERT_TRUE(s.provider->ListSW);
        s.hook = s.provider->ListSW.get();
        ASSERT_TRUE(s.provider->InitHwndControls(dlg.get()));
        ASSERT_NE(FindHook(s.child), nullptr);
        if (c.end == ProviderEnd::DialogDestroyed) dlg.release();  // destroyed in the loop
        // No release left from an earlier loop may end this one early.
        MSG stray{};
        while (PeekMessageW(&stray, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {}
        inside = &s;
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, &FreeInsideTheMove);
        ASSERT_NE(timer, 0u);
        {
            freedmem::FreedMemoryWatch watch;
            s.inMessage = true;
            if (c.outer == OuterMessage::MoveCommand) {
                SendMessageW(s.dialog, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
            } else {
                RECT r{};
                GetWindowRect(s.dialog, &r);
                SendMessageW(s.dialog, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM((r.left + r.right) / 2, r.top + 8));
            }
            s.inMessage = false;
            EXPECT_TRUE(FilledAsFreed(s.provider)) << "the provider outlived its hook's message";
            EXPECT_TRUE(FilledAsFreed(s.hook)) << "the hook outlived its message";
        }
        KillTimer(nullptr, timer);
        inside = nullptr;
        ASSERT_GT(s.ticks, 0) << "the timer never ticked inside the loop";
        ASSERT_TRUE(s.freeReturned) << "the hook's handling faulted once its provider was freed";
        ASSERT_TRUE(s.seenInMessage) << "the loop ended before the provider was freed";
        EXPECT_TRUE(s.providerWhole);
        EXPECT_TRUE(s.hookWhole);
        EXPECT_FALSE(s.providerListed);
        EXPECT_FALSE(s.dialogHooked);
        EXPECT_FALSE(s.childHooked);
        if (c.end == ProviderEnd::SkinRemovedAtDefaultButton) {
            EXPECT_TRUE(IsWindow(s.dialog));
            EXPECT_EQ(FindHook(s.child), nullptr);
        }
    }
    blending->SetActive(wasActive);
}

// A provider whose going reaches the creation hook again, as an activation
// during the free does: it adds a new provider to the list.
class ReenteringProvider : public TacProvider {
public:
    using TacProvider::TacProvider;
    ~ReenteringProvider() override {
        ++freed;
        if (addsAnother) DialogProviderList.push_back(new TacProvider(nullptr));
    }
    bool addsAnother = false;
    static inline int freed = 0;
};

// The providers of destroyed dialogs go even when one's going adds to the
// list and moves it: the walk never reads the list's old storage (which the
// watch fills with a pattern that faults).
TEST_F(DialogProviderTest, ProvidersThatAddProvidersWhileTheyGoAreAllFreed) {
    OwnedWindow first = MakeDialog(DialogTemplate(WS_POPUP, 0, L"First"));
    OwnedWindow second = MakeDialog(DialogTemplate(WS_POPUP, 0, L"Second"));
    // Made by hand: the hook leaves these plain popups alone.
    const auto destroyed = [&](HWND wnd, bool addsAnother) {
        auto* p = new ReenteringProvider(nullptr);
        p->addsAnother = addsAnother;
        p->CtrlHandle = wnd;
        p->ListSW = MakeHook<TacDialogWnd>(wnd, nullptr, manager, L"DIALOG", false);
        // Gone from its window as a destroyed dialog's hook is.
        UnhookWindow(wnd, false, p->ListSW.get());
        EXPECT_TRUE(p->ListSW->Destroyed);
        return p;
    };
    FreeDialogProviders();
    DialogProviderList.push_back(destroyed(first.get(), true));
    DialogProviderList.push_back(destroyed(second.get(), false));
    DialogProviderList.shrink_to_fit();
    ReenteringProvider::freed = 0;
    {
        freedmem::FreedMemoryWatch watch;
        ClearDestroyedProviders();
    }
    EXPECT_EQ(ReenteringProvider::freed, 2);
    ASSERT_EQ(DialogProviderList.size(), 3u);
    EXPECT_EQ(DialogProviderList[0], nullptr);
    EXPECT_EQ(DialogProviderList[1], nullptr);
    EXPECT_NE(DialogProviderList[2], nullptr);
    FreeDialogProviders();
}

// A provider in a page of its own that turns unreadable when the provider is
// freed; a read of it afterwards is counted and then let through.
class PagedProvider : public TacProvider {
public:
    PagedProvider() : TacProvider(nullptr) {}
    static void* operator new(size_t size) {
        void* page = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!page) throw std::bad_alloc();
        return page;
    }
    static void operator delete(void* page) noexcept {
        DWORD old = 0;
        VirtualProtect(page, sizeof(PagedProvider), PAGE_NOACCESS, &old);
        freedPage = page;
    }
    static inline void* freedPage = nullptr;
    static inline int readsAfterFree = 0;
    static LONG CALLBACK CountReads(EXCEPTION_POINTERS* e) {
        const EXCEPTION_RECORD* r = e->ExceptionRecord;
        const auto at = static_cast<uintptr_t>(r->ExceptionInformation[1]);
        const auto page = reinterpret_cast<uintptr_t>(freedPage);
        if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || !page || at < page || at >= page + sizeof(PagedProvider))
            return EXCEPTION_CONTINUE_SEARCH;
        ++readsAfterFree;
        DWORD old = 0;
        VirtualProtect(freedPage, sizeof(PagedProvider), PAGE_READONLY, &old);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // Gives the page back once nothing reads it.
    static void Release() {
        if (freedPage) VirtualFree(freedPage, 0, MEM_RELEASE);
        freedPage = nullptr;
    }
};

// Frees a provider at the first repaint of its window.
class FreeAtPaint : public TWindowSubclass {
public:
    explicit FreeAtPaint(TacProvider* victim) : TWindowSubclass(L"VxTestFreeAtPaint"), victim_(victim) {}

protected:
    void WndProc(TMessage& msg) override {
        if ((msg.Msg == WM_PAINT || msg.Msg == WM_ERASEBKGND || msg.Msg == WM_NCPAINT) && victim_)
            std::exchange(victim_, nullptr)->Free();
        CallPrevious(msg);
    }

private:
    TacProvider* victim_;
};

// The skin's repaint of the foreign dialogs walks the live list: a provider
// freed while an earlier dialog repaints is skipped, never read.
TEST_F(DialogProviderTest, AProviderFreedWhileAnEarlierDialogRepaintsIsNotRead) {
    // Made by hand: the hook leaves these plain popups alone.
    OwnedWindow first = MakeDialog(DialogTemplate(WS_POPUP, 0, L"First"));
    OwnedWindow second = MakeDialog(DialogTemplate(WS_POPUP, 0, L"Second"));
    ShowWindow(first.get(), SW_SHOWNOACTIVATE);
    ShowWindow(second.get(), SW_SHOWNOACTIVATE);
    FreeDialogProviders();
    auto* earlier = new TacProvider(nullptr);
    earlier->CtrlHandle = first.get();
    auto* later = new PagedProvider;
    later->CtrlHandle = second.get();
    DialogProviderList = {earlier, later};
    FreeAtPaint freeing(later);
    ASSERT_TRUE(freeing.Attach(first.get()));
    PagedProvider::readsAfterFree = 0;
    void* const handler = AddVectoredExceptionHandler(1, &PagedProvider::CountReads);
    SkinnedWindows().redrawDialogs();
    RemoveVectoredExceptionHandler(handler);
    EXPECT_NE(PagedProvider::freedPage, nullptr);
    EXPECT_EQ(PagedProvider::readsAfterFree, 0);
    PagedProvider::Release();
    freeing.Detach();
    FreeDialogProviders();
}

// A toolkit form of a given window class name.
class NamedForm : public TForm {
public:
    NamedForm(TComponent* owner, std::wstring name) : TForm(owner), name_(std::move(name)) {}
    std::wstring ClassName() const override { return name_; }

private:
    std::wstring name_;
};

struct FormRuleCase {
    const wchar_t* className;
    intptr_t tag;
    TacSkinningRules rules;
    bool skinned;
};

TEST_F(DialogProviderTest, ToolkitFormsGetRunTimeProvidersByTheRules) {
    const FormRuleCase cases[] = {
        {L"TPlainTestForm", 0, kAllSkinningRules, true},    {L"TPlainTestForm", 0, srStdDialogs, false},
        {L"TPlainTestForm", -98, kAllSkinningRules, false}, {L"TPlainTestForm", -1, kAllSkinningRules, false},
        {L"TPlainTestForm", -33, kAllSkinningRules, false}, {L"TPlainTestForm", -99, kAllSkinningRules, true},
        {L"TMessageForm", 0, srStdDialogs, true},           {L"TMessageForm", 0, srStdForms, false},
        {L"TfcPopup", 0, kAllSkinningRules, false},
    };
    const TacSkinningRules saved = manager->SkinningRules();
    for (const FormRuleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.className) << " tag " << c.tag << " rules " << c.rules);
        manager->SetSkinningRules(c.rules);
        TOwnedComponent<TForm> form(TCustomForm::New<NamedForm>(nullptr, c.className));
        form->SetTag(c.tag);
        form->SetBounds(40, 30, 300, 200);
        // The creation hook sees the form's window made.
        form->HandleNeeded();
        EXPECT_EQ(SkinCommandAnswered(form->Handle(), scmIsSkinned), c.skinned);
        // Asked again (as its activation asks), nothing more happens; a form
        // left out is answered as not skinned.
        EXPECT_FALSE(SkinNewWindow(form->Handle()));
        TacProvider* provider = nullptr;
        for (TacProvider* p : DialogProviderList)
            if (p && p->Owner() == form.get()) provider = p;
        EXPECT_EQ(provider != nullptr, c.skinned);
        if (provider) {
            ASSERT_NE(provider->sp, nullptr);
            EXPECT_EQ(provider->sp->Owner(), form.get());
            EXPECT_FALSE(provider->sp->MakeSkinMenu());
            EXPECT_FALSE(provider->sp->UseGlobalColor());
        }
        int providers = 0;
        for (TacProvider* p : DialogProviderList) providers += p && p->Owner() == form.get();
        EXPECT_LE(providers, 1);
        form.reset();
        // The form took its provider along: no entry is left to it.
        if (provider) {
            for (TacProvider* p : DialogProviderList) EXPECT_NE(p, provider);
        }
    }
    manager->SetSkinningRules(saved);
}

// ---- A real message box ------------------------------------------------------------------

struct BoxSeen {
    bool found = false;
    bool hooked = false;
    bool sysMenuGone = false;
    bool staticHooked = false;
    bool buttonHooked = false;
    POINT pos{};
    POINT requested{};
};
BoxSeen* seen = nullptr;

BOOL CALLBACK FindShownBox(HWND wnd, LPARAM result) {
    wchar_t name[16]{};
    GetClassNameW(wnd, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(result) = wnd;
    return FALSE;
}

void CALLBACK LookAtBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND wnd = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindShownBox, reinterpret_cast<LPARAM>(&wnd));
    if (!wnd || !seen) return;
    KillTimer(nullptr, id);
    BoxSeen& s = *seen;
    s.found = true;
    s.hooked = dynamic_cast<TacDialogWnd*>(FindHook(wnd)) != nullptr;
    s.sysMenuGone = !(GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU);
    for (HWND c = GetTopWindow(wnd); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t name[32]{};
        GetClassNameW(c, name, 32);
        const std::wstring cls = name;
        TacMainWnd* hook = FindHook(c);
        if (_wcsicmp(cls.c_str(), L"static") == 0 && dynamic_cast<TacStaticWnd*>(hook)) s.staticHooked = true;
        if (_wcsicmp(cls.c_str(), L"button") == 0 && dynamic_cast<TacBtnWnd*>(hook)) s.buttonHooked = true;
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    s.pos = {r.left, r.top};
    s.requested = RequestedDialogPos;
    PostMessageW(wnd, WM_COMMAND, IDOK, 0);
}

TEST_F(DialogProviderTest, MessageBoxIsSkinnedWhileShown) {
    BoxSeen s;
    seen = &s;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &LookAtBox);
    const int answer = MessageBoxW(nullptr, L"Skinned by the creation hook", L"Provided box", MB_OK);
    KillTimer(nullptr, timer);
    seen = nullptr;
    ASSERT_TRUE(s.found);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(s.hooked);
    EXPECT_TRUE(s.sysMenuGone);
    EXPECT_TRUE(s.staticHooked);
    EXPECT_TRUE(s.buttonHooked);
}

TEST_F(DialogProviderTest, LibMessageBoxAtARequestedPosition) {
    auto* const savedCall = LibMessageBoxIndirect;
    LibMessageBoxIndirect = [](const MSGBOXPARAMSW* p) { return MessageBoxIndirectW(p); };
    BoxSeen s;
    seen = &s;
    const POINT at{37, 41};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &LookAtBox);
    LibMessageBox(L"Placed", L"At a requested position", 2, TMsgDlgButtons{mbOK}, 0, &at);
    KillTimer(nullptr, timer);
    seen = nullptr;
    LibMessageBoxIndirect = savedCall;
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.requested.x, at.x);
    EXPECT_EQ(s.requested.y, at.y);
    EXPECT_EQ(s.pos.x, at.x);
    EXPECT_EQ(s.pos.y, at.y);
    EXPECT_EQ(RequestedDialogPos.x, -1);
    EXPECT_EQ(RequestedDialogPos.y, -1);
}

// ---- The default manager's hook -------------------------------------------------------------

TEST_F(DialogProviderTest, RemovingTheSkinLeavesOpenDialogsAlone) {
    OwnedWindow dlg = MakeDialog(DialogTemplate(kModalStyle, 0, L"Stays open"));
    ASSERT_NE(FindHook(dlg.get()), nullptr);
    const WNDPROC own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(dlg.get(), GCLP_WNDPROC));

    // A second manager installs nothing.
    {
        TsSkinManager second;
        second.InstallHook();
        EXPECT_FALSE(second.GlobalHookInstalled);
    }
    ASSERT_TRUE(manager->GlobalHookInstalled);

    manager->UnInstallHook();
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_TRUE(DialogProviderList.empty());
    EXPECT_TRUE(MenuWndHooks.empty());
    EXPECT_EQ(GetPropW(dlg.get(), kHookProp), nullptr);
    EXPECT_TRUE(GetWindowLongW(dlg.get(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dlg.get(), GWLP_WNDPROC)), own);

    // Without the hook new dialogs stay as they are.
    OwnedWindow later = MakeDialog(DialogTemplate(kModalStyle, 0, L"Later"));
    EXPECT_EQ(FindHook(later.get()), nullptr);
    EXPECT_TRUE(GetWindowLongW(later.get(), GWL_STYLE) & WS_SYSMENU);
}

}  // namespace
