// A skinned form's minimize and restore animations and translucent moving
// on hidden toolkit forms: what each starter leaves behind, and one short
// real run of a minimize and a restore. The animations show their own
// windows (the snapshot cover), hence a program of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "skin/data/sCommonData.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/FreedMemory.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/support/Pump.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

// Puts back the manager's animation effects the tests change.
class EffectsScope {
public:
    explicit EffectsScope(TsSkinManager* manager) : effects_(manager->AnimEffects()) {
        for (TacFormAnimation* a : All()) saved_.push_back({a->Active(), a->Time()});
        savedBlend_ = effects_->BlendOnMoving()->BlendValue();
        // No hide animation when the forms go.
        effects_->FormHide()->SetActive(false);
    }
    ~EffectsScope() {
        const auto all = All();
        for (size_t i = 0; i < all.size(); ++i) {
            all[i]->SetActive(saved_[i].active);
            all[i]->SetTime(saved_[i].time);
        }
        effects_->BlendOnMoving()->SetBlendValue(savedBlend_);
    }
    EffectsScope(const EffectsScope&) = delete;
    EffectsScope& operator=(const EffectsScope&) = delete;
    TacAnimEffects* operator->() { return effects_; }

private:
    std::vector<TacFormAnimation*> All() {
        return {effects_->Minimizing(), effects_->BlendOnMoving(), effects_->FormHide()};
    }
    struct Saved {
        bool active;
        WORD time;
    };
    TacAnimEffects* effects_;
    std::vector<Saved> saved_;
    BYTE savedBlend_;
};

bool Layered(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

class FormAnimationWindowTest : public provtest::ProviderTest {
protected:
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        effects = std::make_unique<EffectsScope>(manager);
    }
    void TearDown() override {
        form.reset();
        effects.reset();
    }
    TsSkinProvider* MakeSkinned(int width = 320, int height = 200) {
        form = provtest::MakeForm(bsSizeable, width, height);
        provider = new TsSkinProvider(form.get());
        provider->FCommonData->BGChanged = true;
        provider->PaintFrameCache();
        return provider;
    }
    HWND Wnd() { return form->Handle(); }

    std::unique_ptr<EffectsScope> effects;
    provtest::FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// What the move timer held while the system's move loop would run (the
// WM_SYSCOMMAND is answered here instead of by the loop).
struct MoveLoopSeen {
    int calls = 0;
    bool blendBit = false;
    bool layered = false;
    int blendValue = -1, blendStep = -1, current = -1;
    DWORD interval = 0;
};

TEST_F(FormAnimationWindowTest, MoveBlendingTargetsStepsAndWhatStaysAfter) {
    struct Row {
        const char* name;
        bool effect, allow;
        BYTE blendValue;
        WORD time;
        bool alphaBlend;
        BYTE alphaValue;
        int calls;  // move loops entered
        int target, step, start;
    } const rows[] = {
        {"effect off", false, true, 170, 1000, false, 255, 0, -1, -1, -1},
        {"blending", true, true, 170, 1000, false, 255, 1, 170, 1, 255},
        {"not allowed", true, false, 170, 1000, false, 255, 1, 255, 0, 255},
        {"below 13 ms", true, true, 170, 12, false, 255, 1, 170, 85, 255},
        {"60 ms to 0", true, true, 0, 60, false, 255, 1, 0, 51, 255},
        {"alpha-blended form", true, true, 100, 24, true, 200, 1, 100, 78, 200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MakeSkinned();
        form->SetAlphaBlend(r.alphaBlend);
        form->SetAlphaBlendValue(r.alphaValue);
        (*effects)->BlendOnMoving()->SetActive(r.effect);
        (*effects)->BlendOnMoving()->SetBlendValue(r.blendValue);
        (*effects)->BlendOnMoving()->SetTime(r.time);
        provider->SetAllowBlendOnMoving(r.allow);

        MoveLoopSeen seen;
        TsSkinProvider* p = provider;
        ASSERT_TRUE(AttachSubclass(Wnd(), L"VxMoveLoopSpy", nullptr, [&seen, p](HWND wnd, TMessage& msg) {
            if (msg.Msg == WM_SYSCOMMAND && msg.WParam == (SC_MOVE | HTCAPTION)) {
                ++seen.calls;
                seen.blendBit = (p->FormState & kfsBlendMoving) != 0;
                seen.layered = Layered(wnd);
                if (auto* timer = dynamic_cast<TacMoveTimer*>(p->FormTimer.get())) {
                    seen.blendValue = timer->BlendValue;
                    seen.blendStep = timer->BlendStep;
                    seen.current = timer->CurrentBlendValue;
                    seen.interval = timer->Interval();
                }
                msg.Result = 0;
                return;
            }
            CallPrevious(wnd, msg);
        }));
        provider->StartMoveBlending();
        DetachSubclass(Wnd(), L"VxMoveLoopSpy");

        EXPECT_EQ(seen.calls, r.calls);
        if (r.calls) {
            EXPECT_TRUE(seen.blendBit);
            EXPECT_TRUE(seen.layered);
            EXPECT_EQ(seen.blendValue, r.target);
            EXPECT_EQ(seen.blendStep, r.step);
            EXPECT_EQ(seen.current, r.start);
            EXPECT_EQ(seen.interval, 12u);
        }
        // Afterwards: no timer, no moving bit; only an alpha-blended form
        // stays layered.
        EXPECT_EQ(provider->FormState & kfsBlendMoving, 0u);
        EXPECT_EQ(provider->FormTimer.get(), nullptr);
        EXPECT_EQ(Layered(Wnd()), r.alphaBlend);
    }
}

// Inside the system's move loop: the first tick closes the form (which
// frees itself: the loop serves the posted release), the next ends the loop
// as the mouse button's release does.
TForm* formToClose = nullptr;
int closeTicks = 0;
void CALLBACK CloseInsideTheMoveLoop(HWND, UINT, UINT_PTR id, DWORD) {
    if (closeTicks++ == 0) {
        if (formToClose) formToClose->Close();
        return;
    }
    KillTimer(nullptr, id);
    PostThreadMessageW(GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
}
void FreeOnClose(TObject*, TCloseAction& action) { action = caFree; }

// A shown form that frees itself when closed, closed during its translucent
// move: nothing of its provider is used once the system's loop returns
// (the watch fills freed memory with a pattern that faults when read).
TEST_F(FormAnimationWindowTest, AFormFreedDuringItsTranslucentMoveIsLeftAlone) {
    (*effects)->BlendOnMoving()->SetActive(true);
    (*effects)->BlendOnMoving()->SetBlendValue(100);
    (*effects)->BlendOnMoving()->SetTime(60);
    MakeSkinned();
    TForm* shown = form.release();  // it frees itself
    shown->OnClose = TCloseEvent::Fn<&FreeOnClose>();
    shown->Show();
    const HWND wnd = shown->Handle();
    Pump(30);
    formToClose = shown;
    closeTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &CloseInsideTheMoveLoop);
    ASSERT_NE(timer, 0u);
    {
        freedmem::FreedMemoryWatch watch;
        provider->StartMoveBlending();
        EXPECT_FALSE(IsWindow(wnd));
        EXPECT_GT(freedmem::FreedMemoryWatch::FreedBlocks(), 0u);
    }
    EXPECT_GE(closeTicks, 2) << "the loop ended before the form was closed";
    formToClose = nullptr;
    provider = nullptr;
}

TEST_F(FormAnimationWindowTest, MinimizeStartsOnceAndRestoreTakesItOver) {
    MakeSkinned(300, 180);
    (*effects)->Minimizing()->SetActive(false);
    StartMinimizeAnimation(provider);
    EXPECT_EQ(provider->FormTimer.get(), nullptr);
    EXPECT_EQ(provider->FormState & kfsMinimizing, 0u);
    EXPECT_FALSE(provider->StartRestoreAnimation());  // no minimize timer

    (*effects)->Minimizing()->SetActive(true);
    (*effects)->Minimizing()->SetTime(60000);  // runs for the whole test
    StartMinimizeAnimation(provider);
    auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_NE(provider->FormState & kfsMinimizing, 0u);
    EXPECT_TRUE(provider->fAnimating);
    EXPECT_TRUE(Layered(Wnd()));
    // The snapshot is the cache with the controls: the form's size.
    ASSERT_TRUE(timer->SavedImage);
    EXPECT_EQ(timer->SavedImage->Width(), 300);
    EXPECT_EQ(timer->SavedImage->Height(), 180);

    // A second start while it runs changes nothing.
    StartMinimizeAnimation(provider);
    EXPECT_EQ(provider->FormTimer.get(), timer);

    // Not minimized by the animation yet: thumbnails show the cache.
    bool fromTimer = true;
    EXPECT_EQ(IconicSource(provider, &fromTimer), provider->FCommonData->FCacheBmp.get());
    EXPECT_FALSE(fromTimer);

    EXPECT_TRUE(provider->StartRestoreAnimation());
    EXPECT_EQ(provider->FormState & (kfsMinimizing | kfsRestoring), kfsRestoring);
    EXPECT_EQ(provider->FormTimer.get(), timer);
    EXPECT_FALSE(provider->StartRestoreAnimation());  // already restoring

    // A minimize during the restore turns back without a new timer.
    StartMinimizeAnimation(provider);
    EXPECT_EQ(provider->FormState & (kfsMinimizing | kfsRestoring), kfsMinimizing);
    EXPECT_EQ(provider->FormTimer.get(), timer);
    provider->FormTimer.reset();
}

TEST_F(FormAnimationWindowTest, ShortMinimizeAndRestoreRunToTheirEnds) {
    MakeSkinned(300, 180);
    (*effects)->Minimizing()->SetActive(true);
    (*effects)->Minimizing()->SetTime(45);  // three 15 ms steps
    StartMinimizeAnimation(provider);
    auto* timer = dynamic_cast<TacMinTimer*>(provider->FormTimer.get());
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsMinimizing) == 0; }, 5000));
    EXPECT_TRUE(timer->Minimized);
    EXPECT_FALSE(Layered(Wnd()));
    // Minimized by the animation: thumbnails show its snapshot.
    bool fromTimer = false;
    EXPECT_EQ(IconicSource(provider, &fromTimer), timer->SavedImage.get());
    EXPECT_TRUE(fromTimer);

    ASSERT_TRUE(provider->StartRestoreAnimation());
    ASSERT_TRUE(PumpUntil([&] { return (provider->FormState & kfsRestoring) == 0; }, 5000));
    EXPECT_FALSE(provider->fAnimating);
    EXPECT_FALSE(timer->Minimized);
    EXPECT_FALSE(Layered(Wnd()));
}

}  // namespace
