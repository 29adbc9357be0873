// Threads, the hand-over of work to the main thread, events and locks.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "common/Handles.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Object.h"

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A kernel event, manual-reset unless asked otherwise.
class TSimpleEvent : public TObject {
public:
    explicit TSimpleEvent(bool manualReset = true, bool initialState = false);
    void SetEvent();
    void ResetEvent();
    TWaitResult WaitFor(DWORD milliseconds = INFINITE);
    HANDLE Handle() const { return handle_.get(); }

private:
    UniqueHandle handle_;
};

class TCriticalSection : public TObject {
public:
    TCriticalSection();
    ~TCriticalSection() override;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    void Enter();
    void Leave();
    bool TryEnter();
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section for a scope.
class TLockGuard {
public:
    explicit TLockGuard(TCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
    ~TLockGuard() { lock_.Leave(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TCriticalSection& lock_;
};

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The thread that started the program; Synchronize runs its calls there.
extern DWORD MainThreadID;

// A worker thread running Execute. Exceptions that leave Execute are kept
// in FatalException; OnTerminate runs on the main thread after Execute.
// There is no suspending of a running thread: workers that pause wait on an
// event of their own.
//
// C++ cannot run code after the most-derived constructor, so a thread never
// starts inside its constructor. A thread created running starts at
// AfterConstruction, which New calls:
//   auto* t = TThread::New<TWorker>(args...);   // created running, started
//   TWorker w(true); ...; w.Start();            // created suspended
class TThread : public TObject {
public:
    explicit TThread(bool createSuspended);

    // Constructs T and starts it unless it was created suspended.
    template <class T, class... A>
    static T* New(A&&... args) {
        T* thread = new T(std::forward<A>(args)...);
        thread->AfterConstruction();
        return thread;
    }
    // Starts a thread created running (nothing for one created suspended).
    void AfterConstruction();
    // Terminates the thread and waits for it (a thread created suspended and
    // never started is started so that it can end).
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Runs the thread; EThread when it already runs.
    void Start();
    // Sets Terminated and ends a pause, so that the worker can finish.
    void Terminate();
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }
    // Pausing is cooperative (a running thread is never stopped from
    // outside): Suspend asks the worker to wait at its next WaitWhilePaused,
    // Resume lets it go on, or starts a thread that has not run yet.
    void Suspend();
    void Resume();
    // Not started yet, or paused.
    bool Suspended() const { return !started_ || paused_; }
    // Waits for the end of the thread and returns its ReturnValue. On the main
    // thread the calls the thread hands over with Synchronize keep running.
    DWORD WaitFor();

    HANDLE Handle() const { return handle_.get(); }
    DWORD ThreadID() const { return threadId_; }
    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority priority);
    // The thread deletes itself after OnTerminate. Only for threads that no
    // one waits for.
    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;
    std::exception_ptr FatalException() const { return fatalException_; }

    // Runs fn on the main thread and waits for it; an exception fn raises is
    // raised again in the calling thread. On the main thread fn runs at once.
    static void Synchronize(TThread* thread, const std::function<void()>& fn);

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate on the main thread.
    virtual void DoTerminate();
    void Synchronize(const std::function<void()>& fn) { Synchronize(this, fn); }
    // Waits while the thread is paused; returns at once otherwise and when
    // the thread is terminated.
    void WaitWhilePaused();
    DWORD ReturnValue = 0;

private:
    static unsigned __stdcall ThreadProc(void* self);

    UniqueHandle handle_;
    DWORD threadId_ = 0;
    // Read and written from both threads: atomic, so that a store on one is
    // seen by the other and orders what came before it.
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    UniqueHandle running_{CreateEventW(nullptr, TRUE, TRUE, nullptr)};  // reset while paused
    std::atomic<bool> paused_{false};
    bool createSuspended_;
    bool started_ = false;
    std::exception_ptr fatalException_;
};

// Runs the calls waiting for the main thread; true when any ran. Called by
// the application's idle and wake-up handling, by modal loops and by
// TThread::WaitFor. On other threads it does nothing.
bool CheckSynchronize(DWORD timeout = 0);
// Signalled whenever a call is queued for the main thread.
HANDLE SyncEvent();
// Called (from the worker) when a call was queued; the application sets it
// to post a wake-up message to its window.
extern void (*WakeMainThread)();
// Reports, on the main thread, the exception a thread's OnTerminate handler
// raised (call it inside the catch block). The application sets it; while it
// is null the exception is dropped. A hook, because threads sit below the
// application in the toolkit's rooms.
extern void (*ReportThreadException)(TObject* thread);
