// The two threads through which other processes reach the running user
// interface: a second start asks it to show its main window (show-request
// mutex), the tool's -killui ends it (kill-request mutex). Both poll once a
// second and free themselves.
#pragma once

#include <windows.h>

#include <atomic>

#include "toolkit/core/Threads.h"

class TWinControl;

// The registered window message that asks the main window to show itself.
extern UINT UIMessage;

// Never ends by itself: the process's exit ends it.
class TThreadSynch : public TThread {
public:
    // target: the main window, which receives UIMessage on each request.
    explicit TThreadSynch(TWinControl* target);
    HANDLE HMut = nullptr;

    // Set when the program winds down: no request reaches a window after it.
    static std::atomic<bool> Stopped;

protected:
    void Execute() override;

private:
    void PostShowMessage();
    TWinControl* target_;
};

// Ends once the kill-request mutex exists; its termination handler then
// ends the application on the main thread.
class TThreadKillUI : public TThread {
public:
    TThreadKillUI();
    bool FKillFlag = false;

protected:
    void Execute() override;

private:
    void KillUITerminated(TObject* sender);
};

// How often both threads look, and the pause after a show request.
inline constexpr DWORD kSignalPollMs = 1000;
inline constexpr DWORD kShowRequestPauseMs = 3000;
