// The form timers on forms whose animation windows show: the caption-button
// fade driven tick by tick (its alphas read from what it hands to
// UpdateLayeredWindow), the minimize animation's target on the taskbar, and
// short real minimize and restore runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "imaging/AlphaComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormTimers.h"
#include "imaging/records/DesktopComposition.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;
using snaptest::LayeredSpy;

// ---- Caption-button fade --------------------------------------------------------------

class ButtonFade : public provtest::ProviderTest {
protected:
    // Each test starts with a 360×200 sizeable form. Its close button gets the skin's close mask,
    // a 21×21 rectangle at (300, 4) and HTCLOSE. The ASSERT stops the test early if the skin has
    // no such mask.
    void SetUp() override {
        ProviderTest::SetUp();
        form = MakeForm(bsSizeable, 360, 200);
        provider = new TsSkinProvider(form.get());  // the form owns it
        button().ImageIndex = manager->GetMaskIndex(L"GLOBALINFO", L"BICONCLOSE");
        ASSERT_GE(button().ImageIndex, 0);
        button().Rect = RECT{300, 4, 321, 25};
        button().HitCode = HTCLOSE;
    }
    // The form is reset first, which takes the provider and any fade window with it. The manager's
    // glowing is then set back on for the next test.
    void TearDown() override {
        form.reset();
        manager->SetAllowGlowing(true);
    }
    // Every test works on the provider's close button.
    TsCaptionButton& button() { return provider->ButtonClose; }
    // Null until AnimateCaptionButton first creates the fade for this button.
    TacSBAnimation* Fade() { return button().Timer; }
    // Yields null once the fade or its form is gone, so check or save the window handle before a
    // fade-out ends.
    HWND FadeWindow() { return Fade() && Fade()->AForm ? Fade()->AForm->Handle() : nullptr; }
    // The alphas handed to the fade's window so far.
    std::vector<int> Alphas() { return spy.Alphas(FadeWindow()); }
    // A rectangle any cursor position lies in: the fade-in keeps waiting.
    void HoldTheMouseOver() { button().Rect = RECT{-100000, -100000, 100000, 100000}; }

    FormPtr form;
    TsSkinProvider* provider = nullptr;
    // Records UpdateLayeredWindow calls per window. Alphas(hwnd) filters them to one window.
    LayeredSpy spy;
};

// Starts state 1 in 10 steps with the 12 ms interval. The first frame is drawn at once at
// FadeStep(10) = 25.
TEST_F(ButtonFade, FadeInOfTenStepsShowsTwentyFiveToTwoHundredFiftyFive) {
    ASSERT_TRUE(AnimateCaptionButton(button(), 1, 10, nullptr, provider, true));
    ASSERT_TRUE(Fade());
    EXPECT_EQ(Fade()->PBtnData, &button());
    EXPECT_TRUE(Fade()->Enabled());
    EXPECT_EQ(Fade()->Interval(), 12u);
    EXPECT_EQ(Alphas(), std::vector<int>{25});
    // Eight direct ticks raise the alpha to 225 in steps of 25.
    for (int tick = 0; tick < 8; ++tick) Fade()->OnAnimTimer(nullptr);
    // Widened just before the last step, so the finished fade-in finds the cursor over the button
    // and keeps the fade. The tenth frame is held to 255 instead of 250.
    HoldTheMouseOver();
    Fade()->OnAnimTimer(nullptr);
    EXPECT_EQ(Alphas(), (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    EXPECT_EQ(Fade()->MaxIterations, -1);
    // Afterwards a tick only asks whether the mouse left.
    Fade()->OnAnimTimer(nullptr);
    Fade()->OnAnimTimer(nullptr);
    EXPECT_EQ(Alphas().size(), 10u);
    EXPECT_TRUE(Fade()->Enabled());

    // The window lies over the form, layered, transparent to the mouse,
    // never activated.
    const LONG_PTR ex = GetWindowLongPtrW(FadeWindow(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_EQ(Fade()->AForm->Tag(), -98);
}

// Fades in to 225 and then clears the spy, so only the fade-out's frames are counted.
TEST_F(ButtonFade, FadeOutStepsDownAndDropsTheWindow) {
    ASSERT_TRUE(AnimateCaptionButton(button(), 1, 10, nullptr, provider, true));
    for (int tick = 0; tick < 8; ++tick) Fade()->OnAnimTimer(nullptr);
    // Taken now because FadeWindow reads null once the fade-out ends.
    const HWND wnd = FadeWindow();
    spy.Calls().clear();
    ASSERT_TRUE(AnimateCaptionButton(button(), 0, 10, nullptr, provider, false));
    EXPECT_FALSE(Fade()->Up);
    // Ten ticks go from 250 down to 25 in steps of 25. The eleventh ends the fade: state -1, timer
    // off, form and bitmap freed, window destroyed.
    for (int tick = 0; tick < 10; ++tick) Fade()->OnAnimTimer(nullptr);
    EXPECT_EQ(spy.Alphas(wnd), (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
    Fade()->OnAnimTimer(nullptr);
    EXPECT_EQ(Fade()->CurrentState, -1);
    EXPECT_FALSE(Fade()->Enabled());
    EXPECT_FALSE(Fade()->AForm);
    EXPECT_FALSE(Fade()->ABmp);
    EXPECT_FALSE(IsWindow(wnd));
}

// State 2 in one step draws the single frame at 255 and never enables the timer.
TEST_F(ButtonFade, PressShowsThePressedImageAtOnce) {
    ASSERT_TRUE(AnimateCaptionButton(button(), 2, 1, nullptr, provider, true));
    EXPECT_EQ(Alphas(), std::vector<int>{255});
    EXPECT_FALSE(Fade()->Enabled());  // one step: nothing to tick
    // The image is the mask's pressed state, opaque where the mask draws.
    ASSERT_TRUE(Fade()->ABmp);
    // 21×21 matches the button rectangle (300..321 by 4..25).
    EXPECT_EQ(Fade()->ABmp->Width(), 21);
    EXPECT_EQ(Fade()->ABmp->Height(), 21);
}

// After one tick, asking for the state already running must leave the level and the frame count
// unchanged.
TEST_F(ButtonFade, TheCurrentStateAgainDoesNothing) {
    ASSERT_TRUE(AnimateCaptionButton(button(), 1, 10, nullptr, provider, true));
    Fade()->OnAnimTimer(nullptr);
    const int level = Fade()->CurrentLevel;
    const size_t shown = Alphas().size();
    Fade()->StartAnimation(1, true);
    EXPECT_EQ(Fade()->CurrentLevel, level);
    EXPECT_EQ(Alphas().size(), shown);
}

// With no provider and no dialog, the call returns false before any fade is made.
TEST_F(ButtonFade, NothingStartsWithoutProviderOrDialog) {
    EXPECT_FALSE(AnimateCaptionButton(button(), 1, 10, nullptr, nullptr, true));
    EXPECT_FALSE(Fade());
}

// Both the close and minimize fades go in one call, which clears each button's Timer and destroys
// the windows.
TEST_F(ButtonFade, FreedWithTheProvidersAnimations) {
    ASSERT_TRUE(AnimateCaptionButton(button(), 1, 10, nullptr, provider, true));
    ASSERT_TRUE(AnimateCaptionButton(provider->ButtonMin, 1, 10, nullptr, provider, true));
    const HWND wnd = FadeWindow();
    provider->FreeButtonAnimations();
    EXPECT_FALSE(button().Timer);
    EXPECT_FALSE(provider->ButtonMin.Timer);
    EXPECT_FALSE(IsWindow(wnd));
}

// A user title button added through the provider's collection gets its own mask, rectangle and
// user hit code, so it can fade like the close button.
TEST_F(ButtonFade, NewGlyphStopsTheRunningFade) {
    auto* user = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    user->BtnData.ImageIndex = manager->GetMaskIndex(L"GLOBALINFO", L"TITLEBUTTON");
    user->BtnData.Rect = RECT{200, 4, 216, 18};
    user->BtnData.HitCode = kHTUserButton;
    ASSERT_TRUE(AnimateCaptionButton(user->BtnData, 1, 10, nullptr, provider, true));
    ASSERT_TRUE(user->BtnData.Timer);
    TBitmap glyph(8, 8, pf24bit);
    // Changing the glyph frees the running fade, so no fade keeps drawing the old image.
    user->SetGlyph(&glyph);
    EXPECT_FALSE(user->BtnData.Timer);
}

// The fade is a component of the provider: deleting the button destroys its window and lowers the
// provider's component count by one.
TEST_F(ButtonFade, DeletedTitleButtonTakesItsFadeAlong) {
    auto* user = static_cast<TsTitleButton*>(provider->TitleButtons()->Add());
    user->BtnData.ImageIndex = manager->GetMaskIndex(L"GLOBALINFO", L"TITLEBUTTON");
    user->BtnData.Rect = RECT{200, 4, 216, 18};
    user->BtnData.HitCode = kHTUserButton;
    ASSERT_TRUE(AnimateCaptionButton(user->BtnData, 1, 10, nullptr, provider, true));
    const HWND wnd = user->BtnData.Timer->AForm->Handle();
    const int owned = provider->ComponentCount();
    provider->TitleButtons()->Delete(user->Index());
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(provider->ComponentCount(), owned - 1);
    // Runs with the deleted button's fade already gone and must not fail.
    provider->FreeButtonAnimations();
}

// ---- Minimize and restore -------------------------------------------------------------

class MinimizeTimer : public provtest::ProviderTest {
protected:
    // Saves the minimize time and the composition query so TearDown can put both back. Uses the
    // taskbar found at run time, or makes a 1280×40 bar at y 760 when there is none.
    void SetUp() override {
        ProviderTest::SetUp();
        savedTime = manager->AnimEffects()->Minimizing()->Time();
        savedQuery = DwmCompositionQuery;
        taskbar = TaskbarWindow();
        if (!taskbar) {
            // Made here the way the user interface's stand-in shell makes it.
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"Shell_TrayWnd";
            // The result is not checked, because the class may already be registered by an earlier
            // test and CreateWindowExW can still use it.
            RegisterClassExW(&wc);
            taskbar = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 760, 1280, 40, nullptr,
                                      nullptr, wc.hInstance, nullptr);
            // Set only when this test made the bar, so only such a bar is moved by rows and
            // destroyed in TearDown.
            ownTaskbar = taskbar;
        }
        form = MakeForm(bsSizeable, 400, 300);
        provider = new TsSkinProvider(form.get());
    }
    void TearDown() override {
        form.reset();
        if (ownTaskbar) DestroyWindow(ownTaskbar);
        manager->AnimEffects()->Minimizing()->SetTime(savedTime);
        DwmCompositionQuery = savedQuery;
    }

    WORD savedTime = 0;
    bool (*savedQuery)() = nullptr;
    HWND taskbar = nullptr, ownTaskbar = nullptr;
    FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// Each row moves this test's own bar and fixes composition on or off. The target is then a
// zero-size rectangle on the bar's side facing the screen, under or beside the centre at (500,
// 300). The default branch is the right edge.
TEST_F(MinimizeTimer, EndsAtTheTaskbarEdgeUnderTheFormsCentre) {
    ASSERT_TRUE(taskbar);
    struct Row {
        RECT bar;  // used when the taskbar is ours to move
        bool composition;
    };
    const Row rows[] = {
        {{0, 760, 1280, 800}, true}, {{0, 760, 1280, 800}, false}, {{1200, 0, 1280, 800}, true},
        {{0, 0, 80, 800}, true},     {{0, 0, 1280, 40}, true},
    };
    for (const Row& row : rows) {
        if (ownTaskbar)
            SetWindowPos(ownTaskbar, nullptr, row.bar.left, row.bar.top, row.bar.right - row.bar.left,
                         row.bar.bottom - row.bar.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Unary + turns each captureless lambda into the plain function pointer the query variable
        // holds.
        DwmCompositionQuery = row.composition ? +[] { return true; } : +[] { return false; };
        RECT bar{};
        GetWindowRect(taskbar, &bar);
        TacMinTimer timer(nullptr);
        timer.XFrom = 500;
        timer.YFrom = 300;
        const RECT to = timer.GetRectTo();
        const unsigned edge = TaskbarEdgeOf(bar);
        EXPECT_EQ(timer.TBPosition, edge);
        EXPECT_EQ(to.left, to.right);
        EXPECT_EQ(to.top, to.bottom);
        switch (edge) {
            case kTaskbarBottom:
                EXPECT_EQ(to.left, 500);
                EXPECT_EQ(to.top, bar.top);
                break;
            case kTaskbarTop:
                EXPECT_EQ(to.left, 500);
                EXPECT_EQ(to.top, bar.bottom);
                break;
            case kTaskbarLeft:
                EXPECT_EQ(to.left, bar.right);
                EXPECT_EQ(to.top, 300);
                break;
            default:
                EXPECT_EQ(to.left, bar.left);
                EXPECT_EQ(to.top, 300);
                break;
        }
        if (!ownTaskbar) break;  // the system's taskbar stays where it is
    }
}

// After Retarget the current rectangle sits on the target. The centre moves a quarter of its
// distance per step. The width changes by 200 / 8 = 25 per step, which is half of 200 over each of
// the 4 steps.
TEST_F(MinimizeTimer, RetargetPutsTheCurrentRectangleOnTheNewTarget) {
    ASSERT_TRUE(taskbar);
    DwmCompositionQuery = +[] { return true; };
    TacMinTimer timer(nullptr);
    timer.XFrom = 500;
    timer.YFrom = 300;
    timer.RectFrom = RECT{400, 200, 600, 400};
    timer.StepCount = 4;
    timer.Retarget();
    EXPECT_DOUBLE_EQ(timer.CurLeft, timer.RectTo.left);
    EXPECT_DOUBLE_EQ(timer.CurTop, timer.RectTo.top);
    EXPECT_DOUBLE_EQ(timer.CurRight, timer.RectTo.right);
    EXPECT_DOUBLE_EQ(timer.CurBottom, timer.RectTo.bottom);
    // A quarter of the way from the form's centre to the target per step.
    EXPECT_DOUBLE_EQ(timer.DeltaX, (timer.XTo - 500) / 4.0);
    EXPECT_DOUBLE_EQ(timer.DeltaW, 200 / 8.0);
}

// 10 ms with the 15 ms interval gives one step of the full 255.
TEST_F(MinimizeTimer, TenMillisecondsIsOneStep) {
    manager->AnimEffects()->Minimizing()->SetTime(10);
    LayeredSpy spy;
    TOwnedComponent<TacMinTimer> timer(new TacMinTimer(provider, true));
    EXPECT_EQ(timer->StepCount, 1);
    EXPECT_EQ(timer->Interval(), 15u);
    EXPECT_DOUBLE_EQ(timer->BlendStep, 255.0);
    ASSERT_TRUE(timer->AnimForm);
    const HWND cover = timer->AnimForm->Handle();
    spy.Calls().clear();
    provider->FormState |= kfsMinimizing;
    // The single tick marks the form minimized and clears kfsMinimizing. It draws no alpha frame
    // and leaves the cover hidden.
    timer->TimeHandler();
    EXPECT_TRUE(timer->Minimized);
    EXPECT_FALSE(provider->FormState & kfsMinimizing);
    EXPECT_TRUE(spy.Alphas(cover).empty());  // straight to the end
    EXPECT_FALSE(IsWindowVisible(cover));
}

// A real run: the ticks come from the threaded timer; the minimize ends
// with the window hidden, the restore gives the form back and drops the
// cover window.
TEST_F(MinimizeTimer, MinimizeAndRestoreRunToTheirEnds) {
    // Minimizing shows 170 then 85 and ends at alpha 0 with the form minimized. Restoring shows
    // 85, 170, 255, then destroys the cover and takes the layered style off the form.
    manager->AnimEffects()->Minimizing()->SetTime(60);  // 4 steps of 85
    LayeredSpy spy;
    TacMinTimer* timer = new TacMinTimer(provider, true);  // the provider owns it
    provider->FormTimer.reset(timer);
    ASSERT_EQ(timer->StepCount, 4);
    // The image is sized to the 400×300 form and is drawn by the cover window.
    timer->SavedImage = CreateBmp32(400, 300);
    const HWND cover = timer->AnimForm->Handle();
    spy.Calls().clear();
    provider->FormState |= kfsMinimizing;
    provider->fAnimating = true;
    timer->SetEnabled(true);
    // Pumps messages so the threaded timer's ticks reach this thread. The timer disables itself at
    // the end of a run, and the test gives up after 5 seconds.
    ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled(); }, 5000));
    EXPECT_TRUE(timer->Minimized);
    EXPECT_EQ(spy.Alphas(cover), (std::vector<int>{170, 85}));
    EXPECT_EQ(timer->CurrentAlpha, 0);

    spy.Calls().clear();
    provider->FormState |= kfsRestoring;
    timer->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled(); }, 5000));
    EXPECT_FALSE(timer->Minimized);
    EXPECT_FALSE(provider->fAnimating);
    EXPECT_FALSE(provider->FormState & kfsRestoring);
    EXPECT_EQ(timer->CurrentAlpha, 255);
    EXPECT_FALSE(IsWindow(cover));
    EXPECT_FALSE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // The growing steps, then the snapshot at the form's own alpha.
    EXPECT_EQ(spy.Alphas(cover), (std::vector<int>{85, 170, 255}));
}

}  // namespace
