// The form timers without a shown window: their step arithmetic as tables,
// the bounded wait for an animation that runs from ticks, and translucent
// moving of a hidden form (the alphas it hands to SetLayeredWindowAttributes).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormTimers.h"
#include "imaging/records/DesktopComposition.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Pump.h"
#include "toolkit/core/Timer.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;

// ---- Step arithmetic ------------------------------------------------------------------

TEST(FormTimerSteps, MoveBlendStepRoundsHalvesToEven) {
    // Each row gives the target alpha, the time in ms and the step expected from MoveBlendStep for
    // that pair.
    struct Row {
        int blendValue, time, step;
    };
    // The step is the distance from 255 down to the target spread over the run's ticks. A target
    // of 255 has no distance, so its step is 0. Exact halves round to the even neighbour: 127.5
    // gives 128 and 126.5 gives 126.
    const Row rows[] = {
        {0, 60, 51},                   // 255 / 5
        {170, 12, 85},                 // below 13 ms: straight to the target
        {170, 1000, 1},                // 85 / 83.3
        {255, 1000, 0}, {75, 24, 90},  // 180 / 2
        {0, 24, 128},                  // 127.5: to even
        {2, 24, 126},                  // 126.5: to even
    };
    // The streamed target and time name the failing row, because EXPECT_EQ alone would only show
    // the two steps.
    for (const Row& row : rows)
        EXPECT_EQ(MoveBlendStep(row.blendValue, row.time), row.step) << row.blendValue << " over " << row.time;
}

// FadeStep truncates 255 over the step count: 10 steps give 25 (not 25.5), one step gives the
// whole 255, and zero or negative counts give 0 instead of dividing. MinimizeStepCount truncates
// the time over the interval, so 200/15 = 13.3 gives 13, and 0 or 10 ms still give one step.
TEST(FormTimerSteps, FadeAndMinimizeStepCounts) {
    EXPECT_EQ(FadeStep(10), 25);
    EXPECT_EQ(FadeStep(1), 255);
    EXPECT_EQ(FadeStep(-1), 0);
    EXPECT_EQ(FadeStep(0), 0);
    EXPECT_EQ(MinimizeStepCount(10, 15), 1);  // one step
    EXPECT_EQ(MinimizeStepCount(200, 15), 13);
    EXPECT_EQ(MinimizeStepCount(0, 15), 1);
}

// The edge is judged with a tolerance: a bar hanging 2 px past the screen, or a right bar starting
// at y 4, still counts. The end point sits on the bar's side facing the screen and keeps the
// centre's other coordinate.
TEST(FormTimerSteps, TaskbarEdgeAndEndPointPerEdge) {
    struct Row {
        const char* name;
        RECT taskbar;
        unsigned edge;
        // Expected point for a centre of (500, 300): for example a bottom bar topping at 760 gives
        // (500, 760).
        POINT end;  // for a form centred at (500, 300)
    };
    const Row rows[] = {
        {"bottom", {0, 760, 1280, 800}, kTaskbarBottom, {500, 760}},
        {"bottom, hanging out left", {-2, 760, 1282, 802}, kTaskbarBottom, {500, 760}},
        {"right", {1200, 0, 1280, 800}, kTaskbarRight, {1200, 300}},
        {"right, not from the top", {1200, 4, 1280, 800}, kTaskbarRight, {1200, 300}},
        {"left", {0, 0, 80, 800}, kTaskbarLeft, {80, 300}},
        {"top", {0, 0, 1280, 40}, kTaskbarTop, {500, 40}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TaskbarEdgeOf(row.taskbar), row.edge) << row.name;
        const POINT end = TaskbarEndPoint(row.edge, row.taskbar, 500, 300);
        EXPECT_EQ(end.x, row.end.x) << row.name;
        EXPECT_EQ(end.y, row.end.y) << row.name;
    }
}

// With an empty rectangle here, the minimize target comes from the taskbar edge through
// TaskbarEndPoint rather than from a button.
TEST(FormTimerSteps, NoTaskbarButtonIsEverLookedUp) {
    const RECT r = GetTaskbarButtonRect();
    EXPECT_TRUE(IsRectEmpty(&r));
}

// ---- The bounded wait -----------------------------------------------------------------

// The animation's end comes from a window timer of this thread: only a wait
// that serves messages sees it.
struct AnimationEnder {
    // Owner is null, so the test object owns the timer and stops it when it goes out of scope.
    TTimer timer{nullptr};
    // Clears the shared flag and then disables itself, so the timer fires only once.
    void Tick(TObject*) {
        AnimationInProgress = false;
        timer.SetEnabled(false);
    }
};

TEST(AnimationWait, ServesTheTicksThatEndTheAnimation) {
    AnimationInProgress = true;
    AnimationEnder ender;
    ender.timer.SetInterval(30);
    ender.timer.SetOnTimer(TNotifyEvent::Of<&AnimationEnder::Tick>(&ender));
    ender.timer.SetEnabled(true);
    // The 30 ms tick should end the wait long before its 2000 ms limit. Finishing under 2000 ms
    // shows the wait returned early instead of timing out.
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(WaitForAnimationEnd(2000));
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_FALSE(AnimationInProgress);
}

// No timer runs here, so the flag stays true for the whole wait. The wait must report false, and
// only after the full 100 ms. The 3000 ms bound allows for the margin.
TEST(AnimationWait, GivesUpAfterTheTimeAndAMargin) {
    AnimationInProgress = true;
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(WaitForAnimationEnd(100));
    const ULONGLONG spent = GetTickCount64() - start;
    // Cleared before the checks so that later tests start with no animation marked as running.
    AnimationInProgress = false;
    EXPECT_GE(spent, 100u);
    EXPECT_LT(spent, 3000u);
}

// ---- Translucent moving ---------------------------------------------------------------

// Notes the alphas SetLayeredWindowAttributes is handed.
class AttributeSpy {
public:
    // Saves the whole entry table, then replaces only the alpha setter. The destructor copies the
    // saved table back, so the real function returns even when a check fails.
    AttributeSpy() : saved_(LayeredWindowEntries()) {
        Alphas().clear();
        LayeredWindowEntries().SetLayeredWindowAttributes = &Attributes;
    }
    ~AttributeSpy() { LayeredWindowEntries() = saved_; }
    AttributeSpy(const AttributeSpy&) = delete;
    AttributeSpy& operator=(const AttributeSpy&) = delete;
    // A function-local static shared by every spy. The constructor clears it, so only the newest
    // spy's calls are listed.
    static std::vector<int>& Alphas() {
        static std::vector<int> alphas;
        return alphas;
    }

private:
    // Records only calls carrying LWA_ALPHA and ignores colour-key-only calls. It returns TRUE so
    // the timer goes on as if the call had worked.
    static BOOL WINAPI Attributes(HWND, COLORREF, BYTE alpha, DWORD flags) {
        if (flags & LWA_ALPHA) Alphas().push_back(alpha);
        return TRUE;
    }
    TLayeredWindowEntries saved_;
};

// Each tick shows the current alpha and then steps. With target 0 over 60 ms (step 51) the run
// goes 255, 204 … 0 and then holds at 0. With target 30 at 0 ms, the first step lands straight on
// 30.
TEST(MoveTimer, AlphaStepsDownToTheTargetAndStays) {
    struct Row {
        int target, time;
        std::vector<int> shown;
    };
    const Row rows[] = {
        {0, 60, {255, 204, 153, 102, 51, 0, 0}}, {30, 0, {255, 30, 30}},  // below 13 ms: at once
    };
    for (const Row& row : rows) {
        FormPtr form = MakeForm();
        AttributeSpy spy;
        TacMoveTimer timer(nullptr);
        timer.FormHandle = form->Handle();
        timer.BlendValue = static_cast<BYTE>(row.target);
        timer.BlendStep = static_cast<BYTE>(MoveBlendStep(row.target, row.time));
        // With a one-minute interval the real timer never fires during the test, so every tick is
        // a direct TimeHandler call.
        timer.SetInterval(60000);  // the ticks are the test's
        timer.SetEnabled(true);
        for (size_t tick = 0; tick < row.shown.size(); ++tick) timer.TimeHandler();
        EXPECT_EQ(AttributeSpy::Alphas(), row.shown) << row.target;
        // Moving makes the form layered, which the alpha calls need.
        EXPECT_TRUE(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    }
}

// Steps of 100 from 255 give 155 and 55. The next step would go below 30, so it is clamped to the
// target, and the target holds after that.
TEST(MoveTimer, StepOfAHundredStopsAtThirty) {
    FormPtr form = MakeForm();
    AttributeSpy spy;
    TacMoveTimer timer(nullptr);
    timer.FormHandle = form->Handle();
    timer.BlendValue = 30;
    timer.BlendStep = 100;
    timer.SetInterval(60000);
    timer.SetEnabled(true);
    for (int tick = 0; tick < 5; ++tick) timer.TimeHandler();
    EXPECT_EQ(AttributeSpy::Alphas(), (std::vector<int>{255, 155, 55, 30, 30}));
    timer.SetEnabled(false);
    // A direct call on a disabled timer must add no alpha, so TimeHandler checks Enabled itself.
    timer.TimeHandler();
    EXPECT_EQ(AttributeSpy::Alphas().size(), 5u);  // nothing while disabled
}

}  // namespace
