#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "toolkit/core/Application.h"
#include "toolkit/core/Threads.h"

namespace {

// Runs a function on the worker thread.
class TLambdaThread : public TThread {
public:
    TLambdaThread(bool suspended, std::function<void(TLambdaThread&)> body)
        : TThread(suspended), body_(std::move(body)) {}
    using TThread::ReturnValue;
    using TThread::Synchronize;
    using TThread::WaitWhilePaused;
    std::atomic<bool>* destroyed = nullptr;
    ~TLambdaThread() override {
        if (destroyed) *destroyed = true;
    }

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(TLambdaThread&)> body_;
};

struct TerminateProbe {
    DWORD thread = 0;
    int calls = 0;
    void Terminated(TObject*) {
        thread = GetCurrentThreadId();
        ++calls;
    }
};

}  // namespace

TEST(Thread, SynchronizeIsServedWhileTheMainThreadWaits) {
    DWORD ranOn = 0;
    int steps = 0;
    TerminateProbe probe;
    std::unique_ptr<TLambdaThread> worker(new TLambdaThread(true, [&](TLambdaThread& self) {
        for (int i = 0; i < 3; ++i)
            self.Synchronize([&] {
                ranOn = GetCurrentThreadId();
                ++steps;
            });
        self.ReturnValue = 7;
    }));
    worker->OnTerminate = TNotifyEvent::Of<&TerminateProbe::Terminated>(&probe);
    EXPECT_TRUE(worker->Suspended());
    worker->Start();
    EXPECT_THROW(worker->Start(), EThread);
    // No message loop here: WaitFor itself must run the handed-over calls.
    EXPECT_EQ(7u, worker->WaitFor());
    EXPECT_EQ(3, steps);
    EXPECT_EQ(MainThreadID, ranOn);
    EXPECT_EQ(1, probe.calls);
    EXPECT_EQ(MainThreadID, probe.thread);
    EXPECT_TRUE(worker->Finished());
}

TEST(Thread, ExceptionsEndUpInFatalException) {
    std::unique_ptr<TLambdaThread> failing(TThread::New<TLambdaThread>(false, [](TLambdaThread& self) {
        // An exception in the handed-over call comes back to the worker.
        self.Synchronize([] { throw EConvertError(L"bad value"); });
    }));
    failing->WaitFor();
    ASSERT_TRUE(failing->FatalException());
    try {
        std::rethrow_exception(failing->FatalException());
    } catch (const EConvertError& e) {
        EXPECT_EQ(L"bad value", e.Message());
    }
}

TEST(Thread, FreeOnTerminateDeletesTheThreadAfterOnTerminate) {
    std::atomic<bool> destroyed{false};
    TerminateProbe probe;
    auto* worker = new TLambdaThread(true, [](TLambdaThread&) {});
    worker->destroyed = &destroyed;
    worker->FreeOnTerminate = true;
    worker->OnTerminate = TNotifyEvent::Of<&TerminateProbe::Terminated>(&probe);
    worker->Start();
    // The main loop serves the OnTerminate call: HandleMessage waits for a
    // message, and the hand-over posts one.
    while (probe.calls == 0) Application->HandleMessage();
    DWORD start = GetTickCount();
    while (!destroyed && GetTickCount() - start < 5000) Sleep(1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(1, probe.calls);
    EXPECT_EQ(MainThreadID, probe.thread);
}

TEST(Thread, ANeverStartedThreadEndsWithoutRunning) {
    bool ran = false;
    {
        TLambdaThread idle(true, [&](TLambdaThread&) { ran = true; });
        idle.SetPriority(tpLower);
        EXPECT_EQ(tpLower, idle.Priority());
    }
    EXPECT_FALSE(ran);
}

TEST(Thread, TerminateIsSeenByTheWorker) {
    TSimpleEvent started;
    std::atomic<bool> sawTerminate{false};
    std::unique_ptr<TLambdaThread> worker(TThread::New<TLambdaThread>(false, [&](TLambdaThread& self) {
        started.SetEvent();
        // Bounded, so that a worker that never sees the flag ends the test
        // with a failure instead of hanging it.
        DWORD start = GetTickCount();
        while (!self.Terminated() && GetTickCount() - start < 5000) Sleep(1);
        sawTerminate = self.Terminated();
    }));
    ASSERT_EQ(wrSignaled, started.WaitFor(5000));
    worker->Terminate();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker->Handle(), 10000));
    EXPECT_TRUE(sawTerminate);
    EXPECT_TRUE(worker->Finished());
}

TEST(SyncObjects, EventsAndCriticalSections) {
    TSimpleEvent event;
    EXPECT_EQ(wrTimeout, event.WaitFor(0));
    event.SetEvent();
    EXPECT_EQ(wrSignaled, event.WaitFor(0));
    EXPECT_EQ(wrSignaled, event.WaitFor(0));  // manual reset
    event.ResetEvent();
    EXPECT_EQ(wrTimeout, event.WaitFor(10));

    TCriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());  // the owner may enter again
    lock.Leave();
    std::atomic<int> other{-1};
    std::unique_ptr<TLambdaThread> worker(
        TThread::New<TLambdaThread>(false, [&](TLambdaThread&) { other = lock.TryEnter() ? 1 : 0; }));
    worker->WaitFor();
    EXPECT_EQ(0, other);
    lock.Leave();
}

TEST(Thread, PausingIsCooperative) {
    // The main thread lets the worker through one round at a time, so that
    // a pause can begin while the worker is known to be between rounds.
    std::atomic<int> rounds{0};
    TSimpleEvent gate(false), roundDone(false);  // auto-reset
    std::unique_ptr<TLambdaThread> worker(new TLambdaThread(true, [&](TLambdaThread& self) {
        while (!self.Terminated()) {
            self.WaitWhilePaused();
            if (self.Terminated()) break;
            ++rounds;
            roundDone.SetEvent();
            gate.WaitFor(INFINITE);
        }
    }));
    worker->Resume();  // starts a thread that has not run
    EXPECT_FALSE(worker->Suspended());
    ASSERT_EQ(wrSignaled, roundDone.WaitFor(5000));

    worker->Suspend();  // the worker waits at the gate
    EXPECT_TRUE(worker->Suspended());
    gate.SetEvent();  // and now goes on to its pause
    EXPECT_EQ(wrTimeout, roundDone.WaitFor(50));
    EXPECT_EQ(1, rounds);

    worker->Resume();
    ASSERT_EQ(wrSignaled, roundDone.WaitFor(5000));
    EXPECT_EQ(2, rounds);
    worker->Suspend();
    gate.SetEvent();
    worker.reset();  // Terminate ends the pause, so destruction does not hang
}

TEST(Thread, ResumeStartsAThreadPausedBeforeItRan) {
    std::atomic<bool> ran{false};
    std::unique_ptr<TLambdaThread> worker(new TLambdaThread(true, [&](TLambdaThread& self) {
        self.WaitWhilePaused();
        if (!self.Terminated()) ran = true;
    }));
    worker->Suspend();
    EXPECT_TRUE(worker->Suspended());
    worker->Resume();
    EXPECT_FALSE(worker->Suspended());
    DWORD start = GetTickCount();
    while (!ran && GetTickCount() - start < 5000) Sleep(1);
    EXPECT_TRUE(ran);
}

TEST(Thread, DestroyingAFinishedThreadWaitsForItsOnTerminate) {
    TerminateProbe probe;
    std::unique_ptr<TLambdaThread> worker(new TLambdaThread(true, [](TLambdaThread&) {}));
    worker->OnTerminate = TNotifyEvent::Of<&TerminateProbe::Terminated>(&probe);
    worker->Start();
    // Execute is over, but OnTerminate waits for the main thread, which has
    // not looked at its queue yet.
    DWORD start = GetTickCount();
    while (!worker->Finished() && GetTickCount() - start < 5000) Sleep(1);
    ASSERT_TRUE(worker->Finished());
    EXPECT_EQ(0, probe.calls);
    worker.reset();  // must serve OnTerminate before the object goes away
    EXPECT_EQ(1, probe.calls);
    EXPECT_EQ(MainThreadID, probe.thread);
}

namespace {
struct FailureLog {
    std::vector<std::string> errors;
    void Failed(TObject*, const std::exception& e) { errors.push_back(e.what()); }
    static void Throw(TObject*) { throw EInvalidOperation(L"handler failed"); }
};
}  // namespace

TEST(Thread, OnTerminateFailuresAreReportedOnTheMainThread) {
    FailureLog log;
    Application->OnException = TExceptionEvent::Of<&FailureLog::Failed>(&log);
    {
        std::unique_ptr<TLambdaThread> worker(new TLambdaThread(true, [](TLambdaThread&) {}));
        worker->OnTerminate = TNotifyEvent::Fn<&FailureLog::Throw>();
        worker->Start();
        worker->WaitFor();
        EXPECT_FALSE(worker->FatalException());
    }
    Application->OnException = nullptr;
    EXPECT_EQ((std::vector<std::string>{"handler failed"}), log.errors);
}
