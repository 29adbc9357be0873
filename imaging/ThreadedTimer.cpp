/*
 * A timer whose ticks come from a worker thread. The thread waits on its TimeEvent and pause event
 * with a timeout of Interval; each timeout posts at most one tick message to a hidden window. That
 * window's method runs on the main thread, clears the pending flag and calls Timer, which calls
 * OnTimer. Every setter ends in UpdateWorker, which pauses the worker unless an interval, Enabled
 * and a handler are all present. The window is made before the worker so that a posted tick always
 * has a target.
 */
#include "imaging/ThreadedTimer.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/UtilWindow.h"

namespace {

// Private message id of the hidden window; any other message goes to the default handler.
constexpr UINT kTickMessage = WM_APP + 0x3A1;

// True only when an application object exists and has been told to terminate. No tick is requested
// or run while it is.
bool ApplicationTerminating() { return Application && Application->Terminated(); }

}  // namespace

// The thread is created suspended; StartWorker starts it.
TacTimerThread::TacTimerThread(TacThreadedTimer* owner) : TThread(true), OwnerTimer(owner) {}

// A suspended worker cannot see the pause event yet. When Continue resumes it, the signalled event
// ends the stale wait at once and the loop starts a new one.
void TacTimerThread::Pause() {
    Suspend();
    pauseEvent_.SetEvent();
}

// The loop ends when the thread is terminated, when the wait returns anything but a timeout or the
// pause signal (StopWorker signals TimeEvent for this), or when the application is terminating.
void TacTimerThread::Execute() {
    while (!Terminated()) {
        WaitWhilePaused();
        if (Terminated()) break;
        const HANDLE events[] = {TimeEvent.Handle(), pauseEvent_.Handle()};
        // Interval is atomic because SetInterval writes it from the main thread while this wait
        // reads it.
        const DWORD wait = WaitForMultipleObjects(2, events, FALSE, Interval.load());
        if (wait == WAIT_OBJECT_0 + 1) continue;
        if (wait != WAIT_TIMEOUT) break;
        if (ApplicationTerminating()) break;
        // A pause that came during the wait skips the tick.
        if (!Suspended() && !Terminated()) OwnerTimer->RequestTick();
    }
}

// During application shutdown no worker is made, so every later UpdateWorker returns early.
// Otherwise the worker starts, and since OnTimer is still unassigned, UpdateWorker pauses it at
// once.
TacThreadedTimer::TacThreadedTimer(TComponent* owner) : TComponent(owner) {
    window_.reset(AllocateHWnd(TWndMethod::Of<&TacThreadedTimer::WndMethod>(this)));
    if (!ApplicationTerminating()) {
        enabled_ = true;
        interval_ = 1000;
        StartWorker();
        UpdateWorker();
    }
}

// SetEnabled(false) pauses the worker that the delegated constructor started.
TacThreadedTimer::TacThreadedTimer(TComponent* owner, bool changeEvent) : TacThreadedTimer(owner) {
    SetEnabled(false);
    FOwner = owner;
    if (changeEvent) SetOnTimer(TNotifyEvent::Of<&TacThreadedTimer::TimeHandlerEvent>(this));
}

TacThreadedTimer::~TacThreadedTimer() {
    StopWorker();
    // The window goes after the worker: destroying it drops a tick still
    // queued for it.
}

// Interval and the reset TimeEvent are set before Start so that the first wait already uses them.
// Priority can only be set once the thread exists.
void TacThreadedTimer::StartWorker() {
    auto worker = std::make_unique<TacTimerThread>(this);
    worker->Interval = interval_;
    worker->TimeEvent.ResetEvent();
    worker->Start();
    worker->SetPriority(threadPriority_);
    timerThread_ = std::move(worker);
}

// TimeEvent is signalled first so that the worker's wait ends at once rather than after up to
// Interval milliseconds. WaitFor then joins the thread before it is freed.
void TacThreadedTimer::StopWorker() {
    if (!timerThread_) return;
    timerThread_->TimeEvent.SetEvent();
    timerThread_->Terminate();
    timerThread_->WaitFor();
    timerThread_.reset();
}

void TacThreadedTimer::UpdateWorker() {
    if (!timerThread_) return;
    // A running worker that stays running keeps its wait: an interval
    // change applies from the next one.
    const bool run = interval_ != 0 && enabled_ && onTimer_;
    if (!run && !timerThread_->Suspended()) timerThread_->Pause();
    if (run && timerThread_->Suspended()) timerThread_->Continue();
}

bool TacThreadedTimer::WorkerRunning() const { return timerThread_ && !timerThread_->Suspended(); }

void TacThreadedTimer::SetEnabled(bool value) {
    if (value != enabled_) enabled_ = value;
    UpdateWorker();
}

void TacThreadedTimer::SetInterval(DWORD value) {
    if (value != interval_) {
        interval_ = value;
        if (timerThread_) timerThread_->Interval = value;
    }
    UpdateWorker();
}

void TacThreadedTimer::SetOnTimer(TNotifyEvent value) {
    onTimer_ = value;
    UpdateWorker();
}

void TacThreadedTimer::SetThreadPriority(TThreadPriority value) {
    if (value != threadPriority_) {
        threadPriority_ = value;
        if (timerThread_) timerThread_->SetPriority(value);
    }
    UpdateWorker();
}

void TacThreadedTimer::Reset() {
    StopWorker();
    StartWorker();
    UpdateWorker();
}

void TacThreadedTimer::Timer() {
    if (onTimer_) onTimer_(this);
}

void TacThreadedTimer::RequestTick() {
    // exchange returns the previous value, so only the first request since the last handled tick
    // posts. A main thread that stays busy for three intervals still gets one message.
    if (!tickPending_.exchange(true)) PostMessageW(window_.get(), kTickMessage, 0, 0);
}

void TacThreadedTimer::WndMethod(TMessage& message) {
    if (message.Msg != kTickMessage) {
        DefaultHandler(window_.get(), message);
        return;
    }
    // The flag is cleared before the handler runs, so a timeout during a long handler posts a new
    // tick.
    tickPending_ = false;
    if (ApplicationTerminating()) return;
    // The handler may destroy this timer: nothing touches it afterwards.
    GuardedCall(this, [this] { Timer(); });
}

namespace {

// Each property is set through its setter, so a value set through the table also updates the
// worker.
const TPropInfo threadedTimerProps[] = {
    OrdProp<&TacThreadedTimer::Enabled, &TacThreadedTimer::SetEnabled>(L"Enabled"),
    OrdProp<&TacThreadedTimer::Interval, &TacThreadedTimer::SetInterval>(L"Interval"),
    OrdProp<&TacThreadedTimer::ThreadPriority, &TacThreadedTimer::SetThreadPriority>(L"ThreadPriority"),
};

}  // namespace

// Chained to TComponent's table, so the inherited properties stay available.
const TPropTable TacThreadedTimer::ClassProps = {&TComponent::ClassProps, threadedTimerProps};
