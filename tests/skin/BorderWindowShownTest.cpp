// The border window placed around a shown (never activated) skinned form:
// where it goes, what image and alpha it hands to UpdateLayeredWindow (read
// through the replaced entry table), and its giving up when the form hides.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

constexpr uint32_t kCachePixel = 0xC0306090u;

using UniqueRgn = UniqueGdiObject<HRGN>;

// Whether the window shows its image at (x, y) of its client: it has no
// region, or one without a hole there.
bool ShowsAt(HWND wnd, int x, int y) {
    const UniqueRgn rgn(CreateRectRgn(0, 0, 0, 0));
    return GetWindowRgn(wnd, rgn.get()) == ERROR || PtInRegion(rgn.get(), x, y);
}

// A panel no class list names, so that the toolkit paints it in its own
// colour.
class PlainPanel : public TPanel {
public:
    using TPanel::TPanel;
    std::wstring ClassName() const override { return L"TVxPlainPanel"; }
};

class BorderWindowShown : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        // Loading the skin locked the skinned forms for a skin-change
        // animation that never runs here.
        AnimationInProgress = false;
        savedShadow = manager->FormShadowSize;
        manager->FormShadowSize = RECT{6, 5, 7, 8};
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(60, 50, 240, 170);
        provider = new TsSkinProvider(form.get());  // the form owns it
        SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        provider->UpdateBorderForm(true);
        ASSERT_TRUE(provider->BorderForm);
        border = provider->BorderForm.get();
        // The frame cache as the frame painter leaves it.
        provider->FCommonData->FCacheBmp = snaptest::FilledBmp(260, 190, kCachePixel);
        provider->FCommonData->BGChanged = false;
        provider->FCommonData->SetUpdating(false);
    }
    void TearDown() override {
        form.reset();
        manager->FormShadowSize = savedShadow;
    }
    // A red panel at (10, 10), 80 by 60, on the form.
    void AddRedPanel() {
        auto* panel = new PlainPanel(form.get());  // the form owns it
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetParentBackground(false);
        panel->SetColor(clRed);
        panel->SetBounds(10, 10, 80, 60);
    }
    // The border window's region while the form is resized together with
    // it, its last client rectangle 30 by 20 pixels smaller than its client.
    UniqueRgn RegionWhileResized(int NewWidth, int NewHeight) {
        provider->FormState |= kfsBorderSizing;
        provider->LastClientRect = RECT{0, 0, form->ClientWidth() - 30, form->ClientHeight() - 20};
        UniqueRgn rgn(border->MakeRgn(NewWidth, NewHeight));
        provider->FormState &= ~kfsBorderSizing;
        return rgn;
    }

public:
    // The form's OnShow in one test: whether the form in the middle of being
    // shown, resized together with its border window, has the hole at the
    // bottom-right corner of its client.
    void ProbeTheHoleWhileShown(TObject*) {
        const UniqueRgn rgn = RegionWhileResized(0, 0);
        const int x = provider->OffsetX() + form->ClientWidth() - 5;
        const int y = provider->OffsetY() + form->ClientHeight() - 5;
        holeWhileShowing = rgn && !PtInRegion(rgn.get(), x, y);
    }

protected:
    bool holeWhileShowing = false;

    struct Shared {
        ScratchDir dir{L"bordershownskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    RECT savedShadow{};
    TOwnedComponent<TForm> form;
    TsSkinProvider* provider = nullptr;
    TacBorderForm* border = nullptr;
};

// Placed at the form less its offsets, with the cache as its image at the
// alpha asked for (the form's own blend value when it has one), shown
// without being activated.
TEST_F(BorderWindowShown, ShowsTheCacheAroundTheForm) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 200);
    ASSERT_TRUE(border->AForm);
    const HWND wnd = border->AForm->Handle();
    ASSERT_EQ(1u, spy.Calls().size());
    const snaptest::LayeredCall& call = spy.Calls()[0];
    EXPECT_EQ(wnd, call.wnd);
    RECT owner{};
    GetWindowRect(form->Handle(), &owner);
    ASSERT_TRUE(call.moved);
    EXPECT_EQ(owner.left - border->OffsetX(), call.pos.x);
    EXPECT_EQ(owner.top - border->OffsetY(), call.pos.y);
    EXPECT_EQ(260, call.size.cx);
    EXPECT_EQ(190, call.size.cy);
    EXPECT_EQ(200, call.blend.SourceConstantAlpha);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), call.flags);
    ASSERT_EQ(static_cast<size_t>(260 * 190), call.pixels.size());
    EXPECT_EQ(kCachePixel, call.Pixel(0, 0));
    EXPECT_EQ(kCachePixel, call.Pixel(259, 189));
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_NE(wnd, GetForegroundWindow());
    EXPECT_NE(wnd, GetActiveWindow());

    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(90);
    spy.Calls().clear();  // the form's new style already moved the window
    border->UpdateExBordersPos(true, 255);
    ASSERT_EQ(1u, spy.Calls().size());
    EXPECT_EQ(90, spy.Calls()[0].blend.SourceConstantAlpha);
}

// Told to hide with its owner: kept shown while the owner minimizes with
// its animation; taking the owner's frame image when forms hide animated;
// hidden otherwise.
TEST_F(BorderWindowShown, HidingWithTheOwner) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 255);
    const HWND wnd = border->AForm->Handle();
    ASSERT_TRUE(IsWindowVisible(wnd));
    TacFormHide* hide = manager->AnimEffects()->FormHide();
    const bool wasActive = hide->Active();
    const WORD wasTime = hide->Time();
    const auto parentClosing = [&] { SendMessageW(wnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING); };

    provider->FormState = kfsMinimizing;
    spy.Calls().clear();
    parentClosing();
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(spy.Calls().empty());

    provider->FormState = 0;
    hide->SetActive(true);
    hide->SetTime(150);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(120);
    spy.Calls().clear();
    parentClosing();
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(provider->FormState & kfsHideSnapshot);
    EXPECT_TRUE(border->ExBorderShowing);
    ASSERT_EQ(1u, spy.Calls().size());
    EXPECT_EQ(120, spy.Calls()[0].blend.SourceConstantAlpha);
    EXPECT_EQ(kCachePixel, spy.Calls()[0].Pixel(10, 10));

    provider->FormState = 0;
    border->ExBorderShowing = false;
    hide->SetActive(false);
    parentClosing();
    EXPECT_FALSE(IsWindowVisible(wnd));
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
}

void KeepOpen(TObject*, TCloseAction& action) { action = caNone; }

// A close asked of a form that hides animated: the form's controls go into
// the frame cache and the border window shows that cache at the form's
// alpha over the whole form, its hole over the client area closed, ready
// for the hide animation; the frame is not painted again over it and the
// snapshot flag is down afterwards. Without the animation the close leaves
// the border window and the cache alone.
TEST_F(BorderWindowShown, ACloseWithTheHideAnimationHoldsTheFormsImageInTheBorderWindow) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 255);
    const HWND wnd = border->AForm->Handle();
    const int cx = provider->OffsetX() + form->ClientWidth() / 2, cy = provider->OffsetY() + form->ClientHeight() / 2;
    ASSERT_FALSE(ShowsAt(wnd, cx, cy)) << "the hole over the client area";
    TacFormHide* hide = manager->AnimEffects()->FormHide();
    const bool wasActive = hide->Active();
    const WORD wasTime = hide->Time();
    form->OnClose = TCloseEvent::Fn<&KeepOpen>();
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(140);
    provider->FormState = 0;

    hide->SetActive(false);
    ShowWindow(wnd, SW_HIDE);
    spy.Calls().clear();
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(spy.Calls().empty());
    EXPECT_FALSE(IsWindowVisible(wnd));
    EXPECT_FALSE(border->ExBorderShowing);

    hide->SetActive(true);
    hide->SetTime(150);
    provider->FCommonData->BGChanged = true;
    spy.Calls().clear();
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_TRUE(border->ExBorderShowing);
    EXPECT_FALSE(provider->FCommonData->BGChanged);
    EXPECT_EQ(provider->FormState & kfsHideSnapshot, 0u);
    ASSERT_FALSE(spy.Calls().empty());
    const snaptest::LayeredCall& call = spy.Calls().back();
    EXPECT_EQ(wnd, call.wnd);
    EXPECT_EQ(140, call.blend.SourceConstantAlpha);
    EXPECT_EQ(kCachePixel, call.Pixel(2, 2)) << "the frame cache, not painted again";
    EXPECT_EQ(call.Pixel(cx, cy) >> 24, 0xFFu) << "the form's client painted in";
    EXPECT_TRUE(ShowsAt(wnd, cx, cy)) << "the image shown over the client area too";
    EXPECT_TRUE(IsWindowVisible(form->Handle())) << "the form kept open by its handler";

    border->ExBorderShowing = false;
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
}

// Held for its owner's hide, the window shows the whole form: the form's
// controls are painted into the frame cache it shows, and its region has no
// hole over them.
TEST_F(BorderWindowShown, HeldForTheOwnersHideTheWindowShowsTheFormsControls) {
    AddRedPanel();
    border->UpdateExBordersPos(true, 255);
    const HWND wnd = border->AForm->Handle();
    const int x = provider->OffsetX() + 50, y = provider->OffsetY() + 40;  // on the panel
    ASSERT_FALSE(ShowsAt(wnd, x, y));
    TacFormHide* hide = manager->AnimEffects()->FormHide();
    const bool wasActive = hide->Active();
    const WORD wasTime = hide->Time();
    hide->SetActive(true);
    hide->SetTime(150);
    provider->FormState = 0;

    snaptest::LayeredSpy spy;
    SendMessageW(wnd, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    EXPECT_TRUE(provider->FormState & kfsHideSnapshot);
    ASSERT_EQ(1u, spy.Calls().size());
    EXPECT_EQ(spy.Calls()[0].Pixel(x, y), 0xFFFF0000u) << "the red panel, opaque";
    EXPECT_EQ(kCachePixel, spy.Calls()[0].Pixel(2, 2)) << "around the frame cache as it was";
    EXPECT_TRUE(ShowsAt(wnd, x, y));

    provider->FormState = 0;
    border->ExBorderShowing = false;
    hide->SetActive(wasActive);
    hide->SetTime(wasTime);
}

// A shown form resized together with its border window: the hole follows
// the client it is about to get when a new size is given, else its last
// client rectangle when that is smaller. In the middle of being shown the
// form has its client already: the hole is that client.
TEST_F(BorderWindowShown, AShownFormResizedTogetherHasItsHoleWhereItsClientIsComing) {
    TacFormShow* show = manager->AnimEffects()->FormShow();
    const bool wasShowing = show->Active();
    show->SetActive(false);
    form->OnShow = TNotifyEvent::Of<&BorderWindowShown::ProbeTheHoleWhileShown>(this);
    form->SetVisible(true);
    form->OnShow = TNotifyEvent{};
    show->SetActive(wasShowing);
    ASSERT_TRUE(form->Showing());
    EXPECT_TRUE(holeWhileShowing) << "the client of a form being shown";
    // Shown, the form followed the manager, which has no extended borders:
    // it is given its border window again.
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    border = provider->BorderForm.get();

    const int x = provider->OffsetX(), y = provider->OffsetY();
    const int w = form->ClientWidth(), h = form->ClientHeight();
    {
        SCOPED_TRACE("the last client rectangle");
        const UniqueRgn rgn = RegionWhileResized(0, 0);
        ASSERT_TRUE(rgn);
        EXPECT_FALSE(PtInRegion(rgn.get(), x + w - 31, y + h - 21));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + w - 30, y + 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + 1, y + h - 20));
    }
    {
        SCOPED_TRACE("a new size given");
        const UniqueRgn rgn = RegionWhileResized(form->Width() - 10, form->Height() - 5);
        ASSERT_TRUE(rgn);
        EXPECT_FALSE(PtInRegion(rgn.get(), x + w - 11, y + h - 6));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + w - 10, y + 1));
        EXPECT_TRUE(PtInRegion(rgn.get(), x + 1, y + h - 5));
    }
}

// A window that notes the skin commands it is sent, standing for a skinned
// dialog's window.
class CommandSpyWindow {
public:
    CommandSpyWindow() {
        WNDCLASSW cls{};
        cls.lpfnWndProc = &Proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"VxSkinCommandSpy";
        RegisterClassW(&cls);
        wnd_ = CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, cls.hInstance,
                               nullptr);
        commands().clear();
    }
    ~CommandSpyWindow() { DestroyWindow(wnd_); }
    CommandSpyWindow(const CommandSpyWindow&) = delete;
    CommandSpyWindow& operator=(const CommandSpyWindow&) = delete;
    HWND Handle() const { return wnd_; }
    static std::vector<WORD>& commands() {
        static std::vector<WORD> seen;
        return seen;
    }

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == SM_SKINCMD) {
            commands().push_back(HIWORD(wParam));
            return 0;
        }
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }
    HWND wnd_ = nullptr;
};

// The end of a move or resize of a form with a border window tells the
// skinned dialogs to place their border windows again; the entries that
// closed dialogs left empty are passed over.
TEST_F(BorderWindowShown, TheEndOfAMoveSkipsTheEntriesOfClosedDialogs) {
    ASSERT_TRUE(provider->FCommonData->Skinned(true));
    ASSERT_TRUE(DialogProviderList.empty());
    CommandSpyWindow dialog;
    auto* closed = new TacProvider(nullptr);
    DialogProviderList.push_back(closed);
    auto* open = new TacProvider(nullptr);
    open->CtrlHandle = dialog.Handle();
    DialogProviderList.push_back(open);
    closed->Free();  // as a closed message box's provider goes
    ASSERT_EQ(DialogProviderList[0], nullptr);

    SendMessageW(form->Handle(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(CommandSpyWindow::commands(), std::vector<WORD>{scmUpdateExBorders});
    open->Free();
    DialogProviderList.clear();
}

// A window of another thread, for what the border window hands on over its
// shadow: made and placed by its thread, which then answers nothing for a
// while (a hung program) and afterwards records the mouse messages it gets.
class OtherThreadWindow {
public:
    OtherThreadWindow(RECT place, HWND after, DWORD hangMs) : place_(place), after_(after), hangMs_(hangMs) {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        WaitForSingleObject(ready_, 5000);
    }
    ~OtherThreadWindow() {
        if (wnd_) PostMessageW(wnd_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    OtherThreadWindow(const OtherThreadWindow&) = delete;
    OtherThreadWindow& operator=(const OtherThreadWindow&) = delete;
    HWND Handle() const { return wnd_; }
    // The mouse messages it got, with their points.
    struct Got {
        UINT msg;
        POINT at;
    };
    std::vector<Got> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<OtherThreadWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (self && msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->got_.push_back({msg, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}});
            return 0;
        }
        if (msg == WM_CLOSE) {
            DestroyWindow(wnd);
            return 0;
        }
        if (msg == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(wnd, msg, wParam, lParam);
    }
    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<OtherThreadWindow*>(param);
        WNDCLASSW cls{};
        cls.lpfnWndProc = &Proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"VxBeneathTheShadow";
        RegisterClassW(&cls);
        const RECT& r = self->place_;
        HWND wnd = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, cls.lpszClassName, L"", WS_POPUP, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetWindowPos(wnd, self->after_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        self->wnd_ = wnd;
        SetEvent(self->ready_);
        // Hung: nothing sent to the window is answered meanwhile.
        Sleep(self->hangMs_);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        return 0;
    }
    RECT place_;
    HWND after_;
    DWORD hangMs_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND wnd_ = nullptr;
    std::mutex mutex_;
    std::vector<Got> got_;
};

// A press on the right shadow (a client point of the border window) goes to
// the window beneath at that window's own client point, and a window of a
// hung thread does not hold the border window up: the press is posted.
TEST_F(BorderWindowShown, APressOnTheShadowReachesTheWindowBeneathWithoutWaitingForIt) {
    border->UpdateExBordersPos(true, 255);
    ASSERT_TRUE(border->AForm);
    const HWND wnd = border->AForm->Handle();
    RECT box{};
    GetWindowRect(wnd, &box);
    // Right shadow, halfway down, and bottom shadow, halfway across (client
    // points of the border window).
    const POINT right{box.right - box.left - 3, (box.bottom - box.top) / 2};
    const POINT bottom{(box.right - box.left) / 2, box.bottom - box.top - 3};
    const RECT under{box.left + bottom.x - 20, box.top + 20, box.right + 40, box.bottom + 40};
    constexpr DWORD kHang = 3000;
    OtherThreadWindow beneath(under, wnd, kHang);
    ASSERT_TRUE(beneath.Handle());
    const DWORD start = GetTickCount();
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(right.x, right.y));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(bottom.x, bottom.y));
    EXPECT_LT(GetTickCount() - start, kHang / 2);
    ASSERT_TRUE(PumpUntil([&] { return beneath.Received().size() >= 2; }, 2 * kHang + 2000));
    const auto got = beneath.Received();
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[0].at.x, box.left + right.x - under.left);
    EXPECT_EQ(got[0].at.y, box.top + right.y - under.top);
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(got[1].at.x, box.left + bottom.x - under.left);
    EXPECT_EQ(got[1].at.y, box.top + bottom.y - under.top);
}

// A skin applied while the form is shown gives it its border window at once
// (the skin change freezes the form, which takes WS_VISIBLE away meanwhile):
// extended borders switched on, the skin switched off and on again, and the
// first skin a shown form gets.
TEST_F(BorderWindowShown, ASkinAppliedWhileTheFormShowsGivesItItsBorderWindow) {
    const bool extended = manager->ExtendedBorders();
    const auto hasShownBorder = [](TsSkinProvider* p) {
        return p->BorderForm && p->BorderForm->AForm && IsWindowVisible(p->BorderForm->AForm->Handle());
    };
    form->SetVisible(true);  // shown as the toolkit shows it: a form of the manager's
    provider->UpdateBorderForm(false);
    manager->SetExtendedBorders(false);
    ASSERT_FALSE(provider->BorderForm);
    {
        SCOPED_TRACE("extended borders switched on");
        manager->SetExtendedBorders(true);
        AnimationInProgress = false;
        EXPECT_TRUE(hasShownBorder(provider));
    }
    {
        SCOPED_TRACE("the skin off and on again");
        manager->SetActive(false);
        EXPECT_FALSE(provider->BorderForm);
        manager->SetActive(true);
        AnimationInProgress = false;
        EXPECT_TRUE(hasShownBorder(provider));
    }
    {
        SCOPED_TRACE("the first skin of a shown form");
        manager->SetActive(false);
        TOwnedComponent<TForm> other(TCustomForm::New<TForm>(nullptr));
        other->SetBounds(320, 60, 200, 150);
        auto* otherProvider = new TsSkinProvider(other.get());  // the form owns it
        other->SetVisible(true);
        ASSERT_TRUE(IsWindowVisible(other->Handle()));
        EXPECT_FALSE(otherProvider->BorderForm);
        manager->SetActive(true);
        AnimationInProgress = false;
        EXPECT_TRUE(hasShownBorder(otherProvider));
        SendMessageW(other->Handle(), WM_SETREDRAW, FALSE, 0);
    }
    manager->SetExtendedBorders(extended);
}

// A hidden form gives the window up and asks for a new frame.
TEST_F(BorderWindowShown, AHiddenFormGivesTheWindowUp) {
    snaptest::LayeredSpy spy;
    border->UpdateExBordersPos(true, 255);
    ASSERT_TRUE(border->AForm);
    // Hidden without the hide animation, which would take the window over.
    provider->SkipAnimation = true;
    SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    provider->SkipAnimation = false;
    provider->FormState = 0;
    border->UpdateExBordersPos(true, 255);
    EXPECT_FALSE(border->AForm);
    EXPECT_TRUE(provider->FCommonData->BGChanged);
}

}  // namespace
