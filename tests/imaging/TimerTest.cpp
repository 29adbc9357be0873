// The threaded timer with a message pump: ticks on the main thread, pauses
// without thread suspension, and prompt stops (time bounds loose under Wine).
#include <gtest/gtest.h>

#include "imaging/ThreadedTimer.h"
#include "toolkit/core/Application.h"

namespace {

// Processes messages for about ms milliseconds; the unsigned DWORD subtraction stays correct when
// GetTickCount wraps.
void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        Application->ProcessMessages();
        Sleep(1);
    }
}

// Pumps until done() holds or the limit passes.
template <class F>
bool PumpUntil(F done, DWORD limitMs) {
    // done() is tested after each pump, and once more after the deadline, so a condition that
    // becomes true on the last pass still counts.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(1)) {
        Application->ProcessMessages();
        if (done()) return true;
    }
    return done();
}

// Counts ticks and records the thread of the last one; when owned is set, the tick resets that
// unique_ptr, destroying the timer that is delivering it.
struct TickCounter {
    int ticks = 0;
    DWORD thread = 0;
    std::unique_ptr<TacThreadedTimer>* owned = nullptr;
    void Tick(TObject*) {
        ++ticks;
        thread = GetCurrentThreadId();
        if (owned) owned->reset();  // destroyed from inside its own tick
    }
};

// Ticks come through the message pump, so the recorded thread must be the test's own thread.
TEST(ThreadedTimer, TicksOnTheMainThread) {
    TickCounter counter;
    TacThreadedTimer timer;
    timer.SetInterval(20);
    timer.SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    EXPECT_TRUE(PumpUntil([&] { return counter.ticks >= 3; }, 5000));
    EXPECT_EQ(counter.thread, GetCurrentThreadId());
}

// Interval 0 keeps the worker from starting, and setting a non-zero interval starts it; after
// disabling, the first 100 ms pump lets a tick that is already queued arrive before the count is
// taken.
TEST(ThreadedTimer, IntervalZeroAndDisabledGiveNoTicks) {
    TickCounter counter;
    TacThreadedTimer timer;
    timer.SetInterval(0);
    timer.SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    EXPECT_FALSE(timer.WorkerRunning());
    Pump(150);
    EXPECT_EQ(counter.ticks, 0);
    timer.SetInterval(20);
    EXPECT_TRUE(timer.WorkerRunning());
    timer.SetEnabled(false);
    Pump(100);
    const int after = counter.ticks;
    Pump(150);
    EXPECT_EQ(counter.ticks, after);
}

// The 5000 ms wait began before the change, so the 20 ms interval cannot produce a tick inside the
// following 300 ms of pumping.
TEST(ThreadedTimer, IntervalChangeAppliesFromTheNextWait) {
    TickCounter counter;
    TacThreadedTimer timer;
    timer.SetInterval(5000);
    timer.SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    Pump(100);
    timer.SetInterval(20);
    Pump(200);
    EXPECT_EQ(counter.ticks, 0);  // the 5-second wait is still running
}

TEST(ThreadedTimer, AResumedTimerStartsAFreshWait) {
    TickCounter counter;
    TacThreadedTimer timer;
    timer.SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    Sleep(50);  // the worker is inside its 1-second wait
    // Disable, new interval, enable: the 600 ms limit below is shorter than the old wait, so a
    // tick proves that enabling started a new wait.
    timer.SetEnabled(false);
    timer.SetInterval(10);
    timer.SetEnabled(true);
    // Well before the old wait would have ended.
    EXPECT_TRUE(PumpUntil([&] { return counter.ticks > 0; }, 600));
}

TEST(ThreadedTimer, DisabledTimerDestroyedGivesNoTick) {
    TickCounter counter;
    {
        TacThreadedTimer timer;
        timer.SetInterval(10);
        timer.SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
        timer.SetEnabled(false);
        // The 10 ms interval passes several times while the timer is disabled; the pump after
        // destruction must still deliver nothing.
        Sleep(50);
    }
    Pump(100);
    EXPECT_EQ(counter.ticks, 0);
}

// Overrides TimeHandler to count steps instead of using OnTimer, and exposes FOwner so the test
// can check the owner.
class TAnimation : public TacThreadedTimer {
public:
    using TacThreadedTimer::TacThreadedTimer;
    void TimeHandler() override { ++steps; }
    TObject* Owner() const { return FOwner; }
    int steps = 0;
};

// The constructor taking an owner and true gives a disabled timer; no steps happen until
// SetEnabled(true).
TEST(ThreadedTimer, CreateOwnedStartsDisabledAndCallsTimeHandler) {
    TComponent owner;
    TAnimation animation(&owner, true);
    EXPECT_FALSE(animation.Enabled());
    EXPECT_EQ(animation.Owner(), &owner);
    animation.SetInterval(10);
    Pump(100);
    EXPECT_EQ(animation.steps, 0);
    animation.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return animation.steps > 0; }, 5000));
}

// Terminate followed by ProcessMessages sets Terminated; a timer built in that state is disabled,
// has interval 0 and no worker; CancelTerminate comes before the checks so later tests run
// normally; Reset then creates the worker.
TEST(ThreadedTimer, CreatedWhileTerminatingHasNoWorkerUntilReset) {
    Application->Terminate();
    Application->ProcessMessages();
    ASSERT_TRUE(Application->Terminated());
    TacThreadedTimer timer;
    Application->CancelTerminate();
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 0u);
    EXPECT_FALSE(timer.HasWorker());
    timer.Reset();
    EXPECT_TRUE(timer.HasWorker());
}

TEST(ThreadedTimer, StopsPromptlyWithATickQueuedAndFromItsOwnTick) {
    TickCounter counter;
    auto timer = std::make_unique<TacThreadedTimer>();
    // With a 1 ms interval and 50 ms without pumping, ticks pile up; destruction must return
    // within 2 s and drop those ticks.
    timer->SetInterval(1);
    timer->SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    Sleep(50);  // ticks queue up while nothing pumps
    DWORD start = GetTickCount();
    timer.reset();
    EXPECT_LT(GetTickCount() - start, 2000u);
    Pump(50);  // the queued tick of the destroyed timer is dropped
    EXPECT_EQ(counter.ticks, 0);

    // From here each tick resets the pointer, so the first tick destroys the timer and exactly one
    // tick may be counted.
    counter.owned = &timer;
    timer = std::make_unique<TacThreadedTimer>();
    timer->SetInterval(5);
    timer->SetOnTimer(TNotifyEvent::Of<&TickCounter::Tick>(&counter));
    start = GetTickCount();
    while (timer && GetTickCount() - start < 3000) Pump(10);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(counter.ticks, 1);
}

}  // namespace
