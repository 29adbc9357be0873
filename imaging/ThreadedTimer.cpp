#include "imaging/ThreadedTimer.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/UtilWindow.h"

namespace {

constexpr UINT kTickMessage = WM_APP + 0x3A1;

bool ApplicationTerminating() { return Application && Application->Terminated(); }

}  // namespace

TacTimerThread::TacTimerThread(TacThreadedTimer* owner) : TThread(true), OwnerTimer(owner) {}

void TacTimerThread::Pause() {
    Suspend();
    FPauseEvent.SetEvent();
}

void TacTimerThread::Execute() {
    while (!Terminated()) {
        WaitWhilePaused();
        if (Terminated()) break;
        const HANDLE events[] = {TimeEvent.Handle(), FPauseEvent.Handle()};
        const DWORD wait = WaitForMultipleObjects(2, events, FALSE, Interval.load());
        if (wait == WAIT_OBJECT_0 + 1) continue;
        if (wait != WAIT_TIMEOUT) break;
        if (ApplicationTerminating()) break;
        // A pause that came during the wait skips the tick.
        if (!Suspended() && !Terminated()) OwnerTimer->RequestTick();
    }
}

TacThreadedTimer::TacThreadedTimer(TComponent* owner) : TComponent(owner) {
    FWindow = AllocateHWnd(TWndMethod::Of<&TacThreadedTimer::WndMethod>(this));
    if (!ApplicationTerminating()) {
        FEnabled = true;
        FInterval = 1000;
        StartWorker();
        UpdateWorker();
    }
}

TacThreadedTimer::TacThreadedTimer(TComponent* owner, bool changeEvent) : TacThreadedTimer(owner) {
    SetEnabled(false);
    FOwner = owner;
    if (changeEvent) SetOnTimer(TNotifyEvent::Of<&TacThreadedTimer::TimeHandlerEvent>(this));
}

TacThreadedTimer::~TacThreadedTimer() {
    StopWorker();
    // Destroying the window drops a tick still queued for it.
    if (FWindow) DeallocateHWnd(FWindow);
}

void TacThreadedTimer::StartWorker() {
    auto worker = std::make_unique<TacTimerThread>(this);
    worker->Interval = FInterval;
    worker->TimeEvent.ResetEvent();
    worker->Start();
    worker->SetPriority(FThreadPriority);
    FTimerThread = std::move(worker);
}

void TacThreadedTimer::StopWorker() {
    if (!FTimerThread) return;
    FTimerThread->TimeEvent.SetEvent();
    FTimerThread->Terminate();
    FTimerThread->WaitFor();
    FTimerThread.reset();
}

void TacThreadedTimer::UpdateWorker() {
    if (!FTimerThread) return;
    // A running worker that stays running keeps its wait: an interval
    // change applies from the next one.
    const bool run = FInterval != 0 && FEnabled && FOnTimer;
    if (!run && !FTimerThread->Suspended()) FTimerThread->Pause();
    if (run && FTimerThread->Suspended()) FTimerThread->Continue();
}

bool TacThreadedTimer::WorkerRunning() const { return FTimerThread && !FTimerThread->Suspended(); }

void TacThreadedTimer::SetEnabled(bool value) {
    if (value != FEnabled) FEnabled = value;
    UpdateWorker();
}

void TacThreadedTimer::SetInterval(DWORD value) {
    if (value != FInterval) {
        FInterval = value;
        if (FTimerThread) FTimerThread->Interval = value;
    }
    UpdateWorker();
}

void TacThreadedTimer::SetOnTimer(TNotifyEvent value) {
    FOnTimer = value;
    UpdateWorker();
}

void TacThreadedTimer::SetThreadPriority(TThreadPriority value) {
    if (value != FThreadPriority) {
        FThreadPriority = value;
        if (FTimerThread) FTimerThread->SetPriority(value);
    }
    UpdateWorker();
}

void TacThreadedTimer::Reset() {
    StopWorker();
    StartWorker();
    UpdateWorker();
}

void TacThreadedTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

void TacThreadedTimer::RequestTick() {
    if (!FTickPending.exchange(true)) PostMessageW(FWindow, kTickMessage, 0, 0);
}

void TacThreadedTimer::WndMethod(TMessage& message) {
    if (message.Msg != kTickMessage) {
        DefaultHandler(FWindow, message);
        return;
    }
    FTickPending = false;
    if (ApplicationTerminating()) return;
    // The handler may destroy this timer: nothing touches it afterwards.
    GuardedCall(this, [this] { Timer(); });
}

namespace {

const TPropInfo threadedTimerProps[] = {
    OrdProp<&TacThreadedTimer::Enabled, &TacThreadedTimer::SetEnabled>(L"Enabled"),
    OrdProp<&TacThreadedTimer::Interval, &TacThreadedTimer::SetInterval>(L"Interval"),
    OrdProp<&TacThreadedTimer::ThreadPriority, &TacThreadedTimer::SetThreadPriority>(L"ThreadPriority"),
};

}  // namespace

const TPropTable TacThreadedTimer::ClassProps = {&TComponent::ClassProps, threadedTimerProps};
