/*
 * Wraps Win32 events, critical sections and threads, and hands calls from worker threads to the
 * main thread. Synchronize queues a pointer to a request on its own stack under a mutex, signals
 * SyncEvent and the WakeMainThread hook, then blocks until CheckSynchronize, running on the main
 * thread, executes the call and sets the request's done event. A TThread is always created
 * suspended. Start resumes it, and ThreadProc runs Execute and then DoTerminate, which
 * synchronizes OnTerminate. WaitFor keeps draining the queue on the main thread so this hand-over
 * cannot deadlock.
 */
#include "toolkit/core/Threads.h"

#include <process.h>

#include <mutex>
#include <vector>

// ---- Events and locks ------------------------------------------------------------------

TSimpleEvent::TSimpleEvent(bool manualReset, bool initialState)
    : handle_(CreateEventW(nullptr, manualReset, initialState, nullptr)) {
    if (!handle_) RaiseLastOSError();
}

void TSimpleEvent::SetEvent() { ::SetEvent(handle_.get()); }

void TSimpleEvent::ResetEvent() { ::ResetEvent(handle_.get()); }

TWaitResult TSimpleEvent::WaitFor(DWORD milliseconds) {
    switch (WaitForSingleObject(handle_.get(), milliseconds)) {
        case WAIT_OBJECT_0: return wrSignaled;
        case WAIT_TIMEOUT: return wrTimeout;
        case WAIT_ABANDONED: return wrAbandoned;
        default: return wrError;
    }
}

TCriticalSection::TCriticalSection() { InitializeCriticalSection(&section_); }

TCriticalSection::~TCriticalSection() { DeleteCriticalSection(&section_); }

void TCriticalSection::Enter() { EnterCriticalSection(&section_); }

void TCriticalSection::Leave() { LeaveCriticalSection(&section_); }

bool TCriticalSection::TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }

// ---- Synchronize ----------------------------------------------------------------------------

DWORD MainThreadID = GetCurrentThreadId();
void (*WakeMainThread)() = nullptr;
void (*ReportThreadException)(TObject*) = nullptr;

namespace {

// One queued call. It lives on the waiting worker's stack, which stays valid because the worker
// blocks on done until the main thread has run fn and stored any exception.
struct SyncRequest {
    const std::function<void()>* fn;
    UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::exception_ptr error;
};

std::mutex& SyncLock() {
    static std::mutex lock;
    return lock;
}

std::vector<SyncRequest*>& SyncQueue() {
    static std::vector<SyncRequest*> queue;
    return queue;
}

}  // namespace

HANDLE SyncEvent() {
    // Auto-reset, so one wait on the main thread consumes one signal; the static local is created
    // on first use by whichever thread asks.
    static UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return event.get();
}

void TThread::Synchronize(TThread*, const std::function<void()>& fn) {
    if (GetCurrentThreadId() == MainThreadID) {
        fn();
        return;
    }
    SyncRequest request;
    request.fn = &fn;
    {
        std::lock_guard<std::mutex> guard(SyncLock());
        SyncQueue().push_back(&request);
    }
    SetEvent(SyncEvent());
    if (WakeMainThread) WakeMainThread();
    // There is no timeout: only the main thread's CheckSynchronize releases this wait.
    WaitForSingleObject(request.done.get(), INFINITE);
    // The exception captured on the main thread is raised again here, in the caller's thread.
    if (request.error) std::rethrow_exception(request.error);
}

bool CheckSynchronize(DWORD timeout) {
    if (GetCurrentThreadId() != MainThreadID) return false;
    if (timeout) WaitForSingleObject(SyncEvent(), timeout);
    std::vector<SyncRequest*> pending;
    {
        std::lock_guard<std::mutex> guard(SyncLock());
        // The whole queue is taken at once and run outside the lock, so workers can keep queueing
        // while these calls run.
        pending.swap(SyncQueue());
    }
    for (SyncRequest* request : pending) {
        try {
            (*request->fn)();
        } catch (...) {
            request->error = std::current_exception();
        }
        // Set only after error is stored, so the worker sees the exception when it wakes.
        SetEvent(request->done.get());
    }
    return !pending.empty();
}

// ---- TThread -----------------------------------------------------------------------------------

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended) {
    unsigned id = 0;
    // Always created suspended, so the worker runs no code before the derived object is complete;
    // Start or the destructor resumes it.
    uintptr_t h = _beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!h) throw EThread(L"Thread creation error: " + SysErrorMessage(GetLastError()));
    handle_.reset(reinterpret_cast<HANDLE>(h));
    threadId_ = id;
}

TThread::~TThread() {
    // With FreeOnTerminate, ThreadProc deletes the object on the worker itself, where waiting on
    // its own handle would never end.
    if (GetCurrentThreadId() == threadId_) return;  // freeing itself on termination
    if (!finished_) {
        Terminate();
        if (!started_) {  // let it run to its end: Execute is skipped
            started_ = true;
            ResumeThread(handle_.get());
        }
    }
    // Always wait: a finished thread may still be running OnTerminate, which
    // reaches this object from the main thread.
    WaitFor();
}

void TThread::AfterConstruction() {
    if (!createSuspended_ && !started_) Start();
}

void TThread::Start() {
    if (started_) throw EThread(L"Cannot call Start on a running or terminated thread");
    started_ = true;
    ResumeThread(handle_.get());
}

void TThread::Terminate() {
    terminated_ = true;
    // Also sets running_, so a worker paused in WaitWhilePaused wakes up and can see Terminated.
    SetEvent(running_.get());
}

void TThread::Suspend() {
    paused_ = true;
    ResetEvent(running_.get());
}

void TThread::Resume() {
    paused_ = false;
    SetEvent(running_.get());
    if (!started_) Start();
}

void TThread::WaitWhilePaused() {
    if (!terminated_) WaitForSingleObject(running_.get(), INFINITE);
}

unsigned __stdcall TThread::ThreadProc(void* self) {
    TThread* thread = static_cast<TThread*>(self);
    try {
        if (!thread->terminated_) thread->Execute();
    } catch (...) {
        thread->fatalException_ = std::current_exception();
    }
    // Copied before finished_ is set and DoTerminate runs, because with FreeOnTerminate the object
    // is gone by the return. The result becomes the exit code that WaitFor reads.
    bool freeThread = thread->FreeOnTerminate;
    DWORD result = thread->ReturnValue;
    thread->finished_ = true;
    try {
        thread->DoTerminate();
    } catch (...) {
        // Nothing may leave the thread entry: a failing override just ends it.
    }
    if (freeThread) delete thread;
    return result;
}

void TThread::DoTerminate() {
    if (!OnTerminate) return;
    // The handler's failure is reported on the main thread like that of any
    // other event handler; the worker has nothing left to give it to.
    Synchronize([this] {
        try {
            OnTerminate(this);
        } catch (...) {
            if (ReportThreadException) ReportThreadException(this);
        }
    });
}

DWORD TThread::WaitFor() {
    HANDLE handle = handle_.get();
    // On the main thread a plain wait could deadlock with a worker blocked in Synchronize, for
    // example for OnTerminate. The loop instead runs queued calls whenever SyncEvent fires, a sent
    // message arrives, or a second passes.
    if (GetCurrentThreadId() == MainThreadID) {
        HANDLE handles[2] = {handle, SyncEvent()};
        while (true) {
            DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, 1000, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0) break;
            if (r == WAIT_OBJECT_0 + 2) {
                MSG msg;  // let messages sent from other threads through
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            }
            CheckSynchronize();
        }
        // Runs the calls queued just before the thread ended.
        CheckSynchronize();
    } else {
        WaitForSingleObject(handle, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    return code;
}

static const int priorities[] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};

TThreadPriority TThread::Priority() const {
    int p = GetThreadPriority(handle_.get());
    // Maps the Windows level back to the enum by its index in priorities; an unrecognized level
    // reads as tpNormal.
    for (int i = 0; i < 7; ++i)
        if (priorities[i] == p) return static_cast<TThreadPriority>(i);
    return tpNormal;
}

// The enum's order from tpIdle to tpTimeCritical matches the seven entries of priorities.
void TThread::SetPriority(TThreadPriority priority) { SetThreadPriority(handle_.get(), priorities[priority]); }
