// The border window of a shown skinned form through the minimize, restore
// and translucent-moving animations: real runs on the threaded timers
// (TacMinTimer, TacMoveTimer), the alphas read from what the border window
// hands to UpdateLayeredWindow through the replaced entry table, the steps
// ending and the form given back as it was; translucent moving of a form
// without border window, read from SetLayeredWindowAttributes; and the
// client background a translucent move or a skin change leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/ExtCtrls.h"

namespace {

using snaptest::LayeredSpy;

bool Layered(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

// The values in order, each run of repeats kept once.
std::vector<int> Steps(const std::vector<int>& values) {
    std::vector<int> out;
    for (int v : values)
        if (out.empty() || out.back() != v) out.push_back(v);
    return out;
}

// The pixels of a handed image that are not fully clear: the part of the
// snapshot a step shows.
int DrawnPixels(const snaptest::LayeredCall& call) {
    return static_cast<int>(std::count_if(call.pixels.begin(), call.pixels.end(), [](uint32_t p) { return p != 0; }));
}

// The calls handed to that window.
std::vector<const snaptest::LayeredCall*> CallsTo(HWND wnd) {
    std::vector<const snaptest::LayeredCall*> out;
    for (const snaptest::LayeredCall& call : LayeredSpy::Calls())
        if (call.wnd == wnd) out.push_back(&call);
    return out;
}

// The constant alphas handed to SetLayeredWindowAttributes, per window.
struct AttributeCall {
    HWND wnd;
    int alpha;
};
std::vector<AttributeCall>& AttributeCalls() {
    static std::vector<AttributeCall> calls;
    return calls;
}
BOOL WINAPI RecordAttributes(HWND wnd, COLORREF, BYTE alpha, DWORD flags) {
    if (flags & LWA_ALPHA) AttributeCalls().push_back({wnd, alpha});
    return TRUE;
}
std::vector<int> AttributeAlphas(HWND wnd) {
    std::vector<int> out;
    for (const AttributeCall& call : AttributeCalls())
        if (call.wnd == wnd) out.push_back(call.alpha);
    return out;
}

class BorderWindowSteps : public provtest::ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        TacAnimEffects* effects = manager->AnimEffects();
        saved = {effects->Minimizing()->Active(),        effects->Minimizing()->Time(),
                 effects->BlendOnMoving()->Active(),     effects->BlendOnMoving()->Time(),
                 effects->BlendOnMoving()->BlendValue(), effects->FormHide()->Active()};
        // No hide animation when the form goes.
        effects->FormHide()->SetActive(false);
        savedShadow = manager->FormShadowSize;
        manager->FormShadowSize = RECT{6, 5, 7, 8};
        // Loading the skin locked the skinned forms for a skin-change
        // animation that never runs here.
        AnimationInProgress = false;

        MakeShownForm(false, 255);
    }
    // A shown form with a provider, its frame cache painted and its border
    // window shown.
    void MakeShownForm(bool alphaBlend, BYTE alpha) {
        provider = nullptr;
        border = nullptr;
        form.reset();
        form = provtest::MakeForm(bsSizeable, 300, 200);
        form->SetAlphaBlend(alphaBlend);
        form->SetAlphaBlendValue(alpha);
        provider = new TsSkinProvider(form.get());  // the form owns it
        SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        provider->UpdateBorderForm(true);
        ASSERT_TRUE(provider->BorderForm);
        border = provider->BorderForm.get();
        provider->FCommonData->BGChanged = true;
        provider->PaintFrameCache();
        border->UpdateExBordersPos(true, 255);
        ASSERT_TRUE(border->AForm);
        ASSERT_TRUE(IsWindowVisible(border->AForm->Handle()));
    }
    void TearDown() override {
        provider = nullptr;
        form.reset();
        TacAnimEffects* effects = manager->AnimEffects();
        effects->Minimizing()->SetActive(saved.minActive);
        effects->Minimizing()->SetTime(saved.minTime);
        effects->BlendOnMoving()->SetActive(saved.moveActive);
        effects->BlendOnMoving()->SetTime(saved.moveTime);
        effects->BlendOnMoving()->SetBlendValue(saved.blendValue);
        effects->FormHide()->SetActive(saved.hideActive);
        manager->FormShadowSize = savedShadow;
    }
    TBitmap* Cache() { return provider->FCommonData->FCacheBmp.get(); }

    struct Saved {
        bool minActive;
        WORD minTime;
        bool moveActive;
        WORD moveTime;
        BYTE blendValue;
        bool hideActive;
    } saved{};
    RECT savedShadow{};
    provtest::FormPtr form;
    TsSkinProvider* provider = nullptr;
    TacBorderForm* border = nullptr;
};

// Minimizing with a border window animates the border window itself: the
// frame cache shrinks toward the taskbar at falling alphas (the form's own
// alpha less a third of it a step for four 15 ms steps), and at the end the
// border window goes and the form is no longer layered. Restoring makes a
// new border window that grows back at rising alphas and ends showing the
// snapshot and the frame at the form's own alpha, which the form gets back.
TEST_F(BorderWindowSteps, MinimizeAndRestoreRunOnTheBorderWindow) {
    struct Row {
        const char* name;
        bool alphaBlend;
        BYTE alpha;
        std::vector<int> minimizing, restoring;
    } const rows[] = {
        {"opaque form", false, 255, {170, 85}, {0, 85, 170, 255}},
        {"form blended at 200", true, 200, {133, 66}, {0, 67, 134, 200}},
    };
    manager->AnimEffects()->Minimizing()->SetActive(true);
    manager->AnimEffects()->Minimizing()->SetTime(60);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeShownForm(row.alphaBlend, row.alpha);
        LayeredSpy spy;
        LayeredWindowEntries().SetLayeredWindowAttributes = &RecordAttributes;
        AttributeCalls().clear();
        const HWND first = border->AForm->Handle();

        StartMinimizeAnimation(provider);
        auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->AnimForm, border->AForm.get());
        EXPECT_EQ(timer->CoverWindow.get(), nullptr);
        EXPECT_EQ(timer->StepCount, 4);
        // The snapshot is the frame cache as it was.
        ASSERT_TRUE(timer->SavedImage);
        ASSERT_EQ(timer->SavedImage->Width(), Cache()->Width());
        ASSERT_EQ(timer->SavedImage->Height(), Cache()->Height());
        EXPECT_EQ(snaptest::PixelAt(timer->SavedImage.get(), 20, 20), snaptest::PixelAt(Cache(), 20, 20));
        // The form hides behind alpha 0 meanwhile.
        EXPECT_TRUE(Layered(form->Handle()));
        EXPECT_EQ(AttributeAlphas(form->Handle()), (std::vector<int>{0}));

        spy.Calls().clear();
        ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsMinimizing) == 0; }, 5000));
        EXPECT_FALSE(timer->Enabled());
        EXPECT_TRUE(timer->Minimized);
        EXPECT_EQ(timer->CurrentAlpha, 0);
        EXPECT_EQ(spy.Alphas(first), row.minimizing);
        // Each step shows the snapshot smaller, in the middle of a clear
        // image of the border window's size.
        {
            const auto steps = CallsTo(first);
            ASSERT_EQ(steps.size(), 2u);
            const int whole = Cache()->Width() * Cache()->Height();
            EXPECT_LT(DrawnPixels(*steps[0]), whole);
            EXPECT_LT(DrawnPixels(*steps[1]), DrawnPixels(*steps[0]));
            EXPECT_GT(DrawnPixels(*steps[1]), 0);
            for (const snaptest::LayeredCall* step : steps) EXPECT_EQ(step->Pixel(0, 0), 0u);
        }
        EXPECT_FALSE(border->AForm);
        EXPECT_FALSE(IsWindow(first));
        EXPECT_FALSE(border->ExBorderShowing);
        EXPECT_FALSE(Layered(form->Handle()));
        EXPECT_FALSE(AnimationInProgress);

        spy.Calls().clear();
        AttributeCalls().clear();
        ASSERT_TRUE(provider->StartRestoreAnimation());
        ASSERT_TRUE(border->AForm);
        const HWND second = border->AForm->Handle();
        EXPECT_EQ(timer->AnimForm, border->AForm.get());
        ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsRestoring) == 0; }, 5000));
        EXPECT_FALSE(timer->Enabled());
        EXPECT_FALSE(timer->Minimized);
        EXPECT_GE(timer->CurrentAlpha, row.alpha);
        EXPECT_FALSE(provider->fAnimating);
        // Made at alpha 0, the growing steps, then the snapshot and the
        // frame at the form's own alpha.
        const std::vector<int> alphas = spy.Alphas(second);
        EXPECT_EQ(Steps(alphas), row.restoring);
        // The growing steps show the snapshot larger each time.
        {
            std::vector<int> drawn;
            for (const snaptest::LayeredCall* call : CallsTo(second))
                if (call->blend.SourceConstantAlpha == row.restoring[1] ||
                    call->blend.SourceConstantAlpha == row.restoring[2])
                    drawn.push_back(DrawnPixels(*call));
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_GT(drawn[0], 0);
            EXPECT_GT(drawn[1], drawn[0]);
        }
        ASSERT_FALSE(alphas.empty());
        EXPECT_EQ(alphas.back(), row.alpha);
        EXPECT_EQ(spy.Calls().back().wnd, second);
        EXPECT_EQ(spy.Calls().back().Pixel(20, 20), snaptest::PixelAt(Cache(), 20, 20));
        EXPECT_EQ(border->AForm.get() ? border->AForm->Handle() : nullptr, second);
        EXPECT_TRUE(IsWindowVisible(second));
        EXPECT_EQ(timer->AnimForm, nullptr);
        EXPECT_FALSE(border->ExBorderShowing);
        // Hidden at 0 while restoring; a blended form gets its alpha back,
        // an opaque one is layered no more.
        EXPECT_EQ(Layered(form->Handle()), row.alphaBlend);
        const std::vector<int> formAlphas = AttributeAlphas(form->Handle());
        ASSERT_FALSE(formAlphas.empty());
        EXPECT_EQ(formAlphas.front(), 0);
        EXPECT_EQ(formAlphas.back(), row.alphaBlend ? row.alpha : 0);
        EXPECT_FALSE(AnimationInProgress);
    }
}

// A panel no class list names, so that the toolkit paints it in its own
// colour.
class PlainPanel : public TPanel {
public:
    using TPanel::TPanel;
    std::wstring ClassName() const override { return L"TVxPlainPanel"; }
};

// What the minimize animation shows is the whole form: its image holds the
// form's controls (a red panel), not only the frame around the client.
TEST_F(BorderWindowSteps, TheMinimizeImageHoldsTheFormsControls) {
    auto* panel = new PlainPanel(form.get());  // the form owns it
    panel->SetParent(form.get());
    panel->SetBevelOuter(bvNone);
    panel->SetParentBackground(false);
    panel->SetColor(clRed);
    panel->SetBounds(10, 10, 80, 60);
    UpdateWindow(form->Handle());
    manager->AnimEffects()->Minimizing()->SetActive(true);
    manager->AnimEffects()->Minimizing()->SetTime(60);
    StartMinimizeAnimation(provider);
    auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->SavedImage);
    const int x = provider->OffsetX() + 50, y = provider->OffsetY() + 40;
    EXPECT_EQ(snaptest::PixelAt(timer->SavedImage.get(), x, y) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(snaptest::PixelAt(timer->SavedImage.get(), x, y) >> 24, 0xFFu);
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsMinimizing) == 0; }, 5000));
}

// A skin change while the form is minimized frees its border window and
// makes another: the minimize timer lets go of the old one at once and
// restores through the new one. A border window that goes during the
// restore leaves the form given back all the same.
TEST_F(BorderWindowSteps, ABorderWindowMadeAnewWhileMinimizedIsTheOneRestoredThrough) {
    manager->AnimEffects()->Minimizing()->SetActive(true);
    manager->AnimEffects()->Minimizing()->SetTime(60);
    StartMinimizeAnimation(provider);
    auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsMinimizing) == 0; }, 5000));
    ASSERT_EQ(timer->BorderForm, border);

    provider->UpdateBorderForm(false);
    EXPECT_EQ(timer->BorderForm, nullptr);
    EXPECT_EQ(timer->AnimForm, nullptr);
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    border = provider->BorderForm.get();
    ASSERT_TRUE(provider->StartRestoreAnimation());
    EXPECT_EQ(timer->BorderForm, border);
    ASSERT_TRUE(border->AForm);
    EXPECT_EQ(timer->AnimForm, border->AForm.get());
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsRestoring) == 0; }, 5000));
    EXPECT_FALSE(provider->fAnimating);
    EXPECT_FALSE(Layered(form->Handle()));
    EXPECT_FALSE(border->ExBorderShowing);

    StartMinimizeAnimation(provider);
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsMinimizing) == 0; }, 5000));
    timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(provider->StartRestoreAnimation());
    provider->UpdateBorderForm(false);
    border = nullptr;
    EXPECT_EQ(timer->BorderForm, nullptr);
    EXPECT_EQ(timer->AnimForm, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsRestoring) == 0; }, 5000));
    EXPECT_FALSE(provider->fAnimating);
    EXPECT_FALSE(Layered(form->Handle()));
}

// The screen point of the border window's caption, halfway across.
POINT CaptionPoint(TacBorderForm* border) {
    RECT box{};
    GetWindowRect(border->AForm->Handle(), &box);
    const RECT shadow = border->ShadowSize();
    return POINT{(box.left + box.right) / 2, box.top + shadow.top + border->CaptionHeight(true) / 2};
}

// Whether the window was handed alpha 0 by either entry.
bool HandedZero(HWND wnd) {
    for (const snaptest::LayeredCall& call : LayeredSpy::Calls())
        if (call.wnd == wnd && call.blend.SourceConstantAlpha == 0) return true;
    for (const AttributeCall& call : AttributeCalls())
        if (call.wnd == wnd && call.alpha == 0) return true;
    return false;
}

// Ends the system's move loop once the moved window was handed alpha 0
// (or after five seconds): the loop ends at a left-button release.
struct MoveLoopEnd {
    HWND wnd = nullptr;
    DWORD started = 0;
    // Moved by this much just before the release, as the loop moves it.
    POINT shift{};
    bool ended = false;
    bool sawZero = false;
};
MoveLoopEnd* moveLoop = nullptr;

void CALLBACK EndMoveLoop(HWND, UINT, UINT_PTR id, DWORD) {
    if (!moveLoop || moveLoop->ended) return;
    const bool zero = HandedZero(moveLoop->wnd);
    if (!zero && GetTickCount() - moveLoop->started < 5000) return;
    moveLoop->ended = true;
    moveLoop->sawZero = zero;
    KillTimer(nullptr, id);
    if (moveLoop->shift.x || moveLoop->shift.y) {
        RECT r{};
        GetWindowRect(moveLoop->wnd, &r);
        SetWindowPos(moveLoop->wnd, nullptr, r.left + moveLoop->shift.x, r.top + moveLoop->shift.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PostMessageW(moveLoop->wnd, WM_LBUTTONUP, 0, 0);
}

// Sends the press to Target and returns once the move loop it starts has
// ended, Watched moved by Shift before the release; true when the loop was
// ended after Watched was handed alpha 0.
bool PressAndMove(HWND Target, HWND Watched, POINT At, POINT Shift = {}) {
    MoveLoopEnd end{Watched, GetTickCount(), Shift};
    moveLoop = &end;
    const UINT_PTR watch = SetTimer(nullptr, 0, 10, &EndMoveLoop);
    if (!watch) return false;
    SendMessageW(Target, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(At.x, At.y));
    moveLoop = nullptr;
    if (!end.ended) KillTimer(nullptr, watch);
    return end.sawZero;
}

// Full-window dragging on while the scope lives (the provider moves
// translucently only then), put back after it.
class FullDragScope {
public:
    FullDragScope() {
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &was_, 0);
        if (!was_) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    }
    ~FullDragScope() {
        if (!was_) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    }
    FullDragScope(const FullDragScope&) = delete;
    FullDragScope& operator=(const FullDragScope&) = delete;

private:
    BOOL was_ = FALSE;
};

// A press on the border window's caption starts translucent moving: the
// form turns layered and clear, and while the system's move loop runs the
// move timer hands the border window the frame cache from the form's own
// alpha down by 51 a 12 ms tick (target 0 over 60 ms) to 0; the release
// ends it with the frame at the form's own alpha and no timer, the form
// layered only when it is blended (at its own alpha) and moved as the
// border window moved.
TEST_F(BorderWindowSteps, MoveBlendingFadesTheBorderWindow) {
    struct Row {
        const char* name;
        bool alphaBlend;
        BYTE alpha;
        std::vector<int> steps;
    } const rows[] = {
        {"opaque form", false, 255, {255, 204, 153, 102, 51, 0, 255}},
        {"form blended at 200", true, 200, {200, 149, 98, 47, 0, 200}},
    };
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    blending->SetActive(true);
    blending->SetBlendValue(0);
    blending->SetTime(60);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeShownForm(row.alphaBlend, row.alpha);
        ASSERT_TRUE(border->MovesWithBlending());
        RECT before{};
        GetWindowRect(form->Handle(), &before);
        const HWND wnd = border->AForm->Handle();
        const POINT at = CaptionPoint(border);
        {
            TMessage probe{WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y), 0};
            ASSERT_EQ(border->Ex_WMNCHitTest(probe), HTCAPTION);
        }

        LayeredSpy spy;
        LayeredWindowEntries().SetLayeredWindowAttributes = &RecordAttributes;
        AttributeCalls().clear();
        EXPECT_TRUE(PressAndMove(wnd, wnd, at, POINT{30, 20})) << "the loop was ended by the time limit";
        // Shown at the form's alpha before the loop, the timer's steps down
        // to the target (held there until the release), the frame given
        // back at the form's alpha.
        EXPECT_EQ(Steps(spy.Alphas(wnd)), row.steps);
        EXPECT_EQ(spy.Calls().back().wnd, wnd);
        EXPECT_EQ(spy.Calls().back().Pixel(20, 20), snaptest::PixelAt(Cache(), 20, 20));
        EXPECT_EQ(provider->FormState & kfsBlendMoving, 0u);
        EXPECT_EQ(provider->FormTimer.get(), nullptr);
        EXPECT_EQ(Layered(form->Handle()), row.alphaBlend);
        if (row.alphaBlend) {
            const std::vector<int> formAlphas = AttributeAlphas(form->Handle());
            ASSERT_FALSE(formAlphas.empty());
            EXPECT_EQ(formAlphas.back(), row.alpha);
        }
        EXPECT_FALSE(border->ExBorderShowing);
        EXPECT_TRUE(IsWindowVisible(wnd));
        // The form follows the border window's move.
        RECT after{};
        GetWindowRect(form->Handle(), &after);
        OffsetRect(&before, 30, 20);
        EXPECT_TRUE(EqualRect(&before, &after))
            << after.left << "," << after.top << " for " << before.left << "," << before.top;
        EXPECT_FALSE(AnimationInProgress);
    }
}

// Without a border window the form itself fades: it is made layered at
// its full alpha, and the move timer hands SetLayeredWindowAttributes 255,
// 204, 153, 102, 51 and then 0 while the system's move loop runs; at the
// release the form is no longer layered, the timer is gone and the form is
// where it was.
TEST_F(BorderWindowSteps, MoveBlendingWithoutBorderWindowFadesTheForm) {
    FullDragScope fullDrag;
    provider->UpdateBorderForm(false);
    ASSERT_FALSE(provider->BorderForm);
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    blending->SetActive(true);
    blending->SetBlendValue(0);
    blending->SetTime(60);
    const HWND wnd = form->Handle();
    RECT before{};
    GetWindowRect(wnd, &before);
    const POINT at{(before.left + before.right) / 2,
                   before.top + SysBorderHeight(wnd, nullptr, true) + provider->CaptionHeight(true) / 2};
    ASSERT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTCAPTION);

    LayeredSpy spy;
    LayeredWindowEntries().SetLayeredWindowAttributes = &RecordAttributes;
    AttributeCalls().clear();
    EXPECT_TRUE(PressAndMove(wnd, wnd, at)) << "the loop was ended by the time limit";
    EXPECT_EQ(Steps(AttributeAlphas(wnd)), (std::vector<int>{255, 204, 153, 102, 51, 0}));
    EXPECT_EQ(provider->FormState & kfsBlendMoving, 0u);
    EXPECT_EQ(provider->FormTimer.get(), nullptr);
    EXPECT_FALSE(Layered(wnd));
    RECT after{};
    GetWindowRect(wnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_FALSE(AnimationInProgress);
}

// A red panel at (10, 10), 80 by 60, on the form, painted.
PlainPanel* AddRedPanel(TForm* form) {
    auto* panel = new PlainPanel(form);  // the form owns it
    panel->SetParent(form);
    panel->SetBevelOuter(bvNone);
    panel->SetParentBackground(false);
    panel->SetColor(clRed);
    panel->SetBounds(10, 10, 80, 60);
    UpdateWindow(form->Handle());
    return panel;
}

// The border window's steps on a form whose background is a gradient (grey
// 0x333333 down to 0x999999): its client area is painted from the frame
// cache, where a plain colour would be filled.
class BorderWindowStepsOverAGradient : public BorderWindowSteps {
protected:
    static void SetUpTestSuite() {
        SetUpSkin([](skingen::SkinGenerator& skin) {
            for (const char* prefix : {"", "HOT"}) {
                skin.Set("FORM", std::string(prefix) + "GRADIENTPERCENT", 100);
                skin.Set("FORM", std::string(prefix) + "GRADIENTDATA", "3355443;10066329;100;0;0");
            }
        });
    }
};

// A translucent move and an animated skin change show the form with its
// controls in the border window, painted into the frame cache for it; that
// cache is also the client background, so a control hidden afterwards
// leaves no picture of itself there.
TEST_F(BorderWindowStepsOverAGradient, AControlHiddenAfterAnAnimationLeavesNoPictureInTheBackground) {
    FullDragScope fullDrag;
    TacBlendOnMoving* blending = manager->AnimEffects()->BlendOnMoving();
    blending->SetActive(true);
    blending->SetBlendValue(0);
    blending->SetTime(60);
    TacSkinChanging* changing = manager->AnimEffects()->SkinChanging();
    const bool changingWasActive = changing->Active();
    const WORD changingTime = changing->Time();
    changing->SetActive(true);
    changing->SetTime(36);
    struct Row {
        const char* name;
        std::function<void()> animate;
    } const rows[] = {
        {"a translucent move",
         [this] {
             ASSERT_TRUE(border->MovesWithBlending());
             const HWND wnd = border->AForm->Handle();
             EXPECT_TRUE(PressAndMove(wnd, wnd, CaptionPoint(border), POINT{30, 20}));
         }},
        {"an animated skin change",
         [this] {
             // Shown as the toolkit shows it (a form of the manager's), with
             // no show animation.
             TacFormShow* show = manager->AnimEffects()->FormShow();
             const bool showWasActive = show->Active();
             show->SetActive(false);
             form->SetVisible(true);
             show->SetActive(showWasActive);
             ASSERT_EQ(FormsOfManager(manager).size(), 1u);
             // Shown, the form followed the manager, which has no extended
             // borders: it is given its border window again.
             provider->UpdateBorderForm(true);
             ASSERT_TRUE(provider->BorderForm);
             border = provider->BorderForm.get();
             PrepareSkinChangeAnimation(manager);
             LockSkinnedForms(manager);
             UnlockSkinnedForms(manager, true);
         }},
    };
    // The move loop is ended once the border window was handed alpha 0.
    LayeredSpy spy;
    LayeredWindowEntries().SetLayeredWindowAttributes = &RecordAttributes;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeShownForm(false, 255);
        ASSERT_EQ(provider->FCommonData->CtrlSkinState & kStatePlainBg, 0);
        PlainPanel* panel = AddRedPanel(form.get());
        spy.Calls().clear();
        AttributeCalls().clear();
        row.animate();
        ASSERT_EQ(provider->FormState & (kfsBlendMoving | kfsSkinChanging), 0u);
        ASSERT_FALSE(AnimationInProgress);
        panel->SetVisible(false);
        UpdateWindow(form->Handle());
        auto client = CreateBmp32(form->ClientWidth(), form->ClientHeight());
        provider->PaintClientBackground(client->Canvas()->Handle(), false);
        GdiFlush();
        EXPECT_NE(snaptest::PixelAt(client.get(), 50, 40) & 0xFFFFFFu, 0xFF0000u) << "where the panel was";
    }
    changing->SetActive(changingWasActive);
    changing->SetTime(changingTime);
}

// A minimize whose border window is made anew while it runs (the timer lets
// go of the window it animated) still ends as a minimize: the form is no
// longer marked minimizing or animating nor hidden behind alpha 0.
TEST_F(BorderWindowSteps, AMinimizeWhoseBorderWindowIsMadeAnewMidwayStillEnds) {
    manager->AnimEffects()->Minimizing()->SetActive(true);
    manager->AnimEffects()->Minimizing()->SetTime(300);
    StartMinimizeAnimation(provider);
    auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(Layered(form->Handle()));
    provider->UpdateBorderForm(false);
    provider->UpdateBorderForm(true);
    ASSERT_TRUE(provider->BorderForm);
    EXPECT_EQ(timer->AnimForm, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !timer->Enabled(); }, 5000));
    EXPECT_EQ(provider->FormState & kfsMinimizing, 0u);
    EXPECT_FALSE(provider->fAnimating);
    EXPECT_FALSE(Layered(form->Handle()));
    EXPECT_TRUE(timer->Minimized);
}

}  // namespace
