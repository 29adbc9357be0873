/*
 * Two self-freeing polling threads turn named mutexes made by other processes into actions here:
 * the show thread posts UIMessage to the main window through Synchronize, and the kill thread
 * ends, after which its termination handler stops the application.
 */
#include "ui/app/SignalThreads.h"

#include "common/Constants.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/windows/Controls.h"

UINT UIMessage = 0;
std::atomic<bool> TThreadSynch::Stopped{false};

TThreadSynch::TThreadSynch(TWinControl* target) : TThread(false), target_(target) {
    FreeOnTerminate = true;
    SetPriority(tpLower);
}

void TThreadSynch::Execute() {
    while (!Terminated()) {
        HMut = OpenMutexW(SYNCHRONIZE, FALSE, kShowRequestMutexName);
        if (HMut) {
            // A failure to reach the window is reported on the main thread and
            // must not end the polling.
            if (!Stopped) Synchronize([this] { GuardedCall(this, [this] { PostShowMessage(); }); });
            CloseHandle(HMut);
            HMut = nullptr;
            // The pause outlasts the requester's 3000 ms hold, so one request normally posts one
            // message.
            Sleep(kShowRequestPauseMs);
        }
        Sleep(kSignalPollMs);
    }
}

void TThreadSynch::PostShowMessage() {
    // Stopped is checked again here because it can be set while the call waits for the main
    // thread.
    if (!Stopped && target_) PostMessageW(target_->Handle(), UIMessage, 0, 0);
}

TThreadKillUI::TThreadKillUI() : TThread(false) {
    FreeOnTerminate = true;
    OnTerminate = TNotifyEvent::Of<&TThreadKillUI::KillUITerminated>(this);
}

void TThreadKillUI::Execute() {
    for (;;) {
        if (HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kKillRequestMutexName)) {
            CloseHandle(mutex);
            FKillFlag = true;
            return;
        }
        if (Terminated()) return;
        Sleep(kSignalPollMs);
    }
}

void TThreadKillUI::KillUITerminated(TObject*) {
    if (FKillFlag && Application) Application->Terminate();
}
