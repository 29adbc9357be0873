// A timer whose ticks are timed by a worker thread waiting on an event
// instead of by window timer messages; every tick runs on the main thread.
// The skin library's animations derive from it and put their step in
// TimeHandler.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "common/Handles.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"
#include "toolkit/core/Threads.h"
#include "toolkit/core/UtilWindow.h"

class TacThreadedTimer;

// A hidden window of AllocateHWnd, freed with DeallocateHWnd.
struct UtilWindowTraits {
    using Type = HWND;
    static HWND Invalid() { return nullptr; }
    static void Close(HWND window) { DeallocateHWnd(window); }
};
using UniqueUtilWindow = UniqueHandleT<UtilWindowTraits>;

// Times the ticks. It never waits for the main thread: a tick is handed
// over as a posted request, at most one at a time.
class TacTimerThread : public TThread {
public:
    explicit TacTimerThread(TacThreadedTimer* owner);

    TacThreadedTimer* OwnerTimer;
    std::atomic<DWORD> Interval{1000};
    TSimpleEvent TimeEvent{true, false};

    // A pause ends the wait in progress, so a resumed worker starts a fresh
    // wait with the interval it has then.
    void Pause();
    void Continue() { Resume(); }

protected:
    void Execute() override;

private:
    TSimpleEvent pauseEvent_{false, false};
};

class TacThreadedTimer : public TComponent {
public:
    explicit TacThreadedTimer(TComponent* owner = nullptr);
    // Starts disabled; with changeEvent the ticks go to TimeHandler.
    TacThreadedTimer(TComponent* owner, bool changeEvent);
    ~TacThreadedTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    DWORD Interval() const { return interval_; }
    void SetInterval(DWORD value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent value);
    TThreadPriority ThreadPriority() const { return threadPriority_; }
    void SetThreadPriority(TThreadPriority value);

    // Stops the worker and starts a new one.
    void Reset();
    // Whether a worker exists and is not paused.
    bool WorkerRunning() const;
    bool HasWorker() const { return timerThread_ != nullptr; }

    // The animation step of descendants.
    virtual void TimeHandler() {}

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    // Calls OnTimer when assigned.
    virtual void Timer();

    TObject* FOwner = nullptr;
    bool InHandler = false;

private:
    friend class TacTimerThread;
    void StartWorker();
    void StopWorker();
    void UpdateWorker();
    void TimeHandlerEvent(TObject*) { TimeHandler(); }
    void WndMethod(TMessage& message);
    // Worker side: asks the main thread for a tick unless one is pending.
    void RequestTick();

    bool enabled_ = false;
    DWORD interval_ = 0;
    TNotifyEvent onTimer_;
    std::unique_ptr<TacTimerThread> timerThread_;
    TThreadPriority threadPriority_ = tpNormal;
    UniqueUtilWindow window_;
    std::atomic<bool> tickPending_{false};
};
