// Real mouse input for the tests that drag shown windows through their own
// handling and the system's move loop: full-window dragging, absolute mouse
// input through SendInput, and a script of steps run one a timer tick, so
// that the steps go on inside any modal loop a step starts (the system's
// move loop serves timers too).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "tests/support/Pump.h"

namespace realinput {

// Full-window dragging on while the scope lives, put back after it.
class FullDragScope {
public:
    FullDragScope() {
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &was_, 0);
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    }
    ~FullDragScope() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, was_, nullptr, 0); }
    FullDragScope(const FullDragScope&) = delete;
    FullDragScope& operator=(const FullDragScope&) = delete;

private:
    BOOL was_ = FALSE;
};

// Mouse input at a screen point (absolute, on the primary screen's scale
// of 65536), with the button flags given.
inline void MouseInput(POINT at, DWORD buttons = 0) {
    const LONGLONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(((static_cast<LONGLONG>(at.x) << 16) + width - 1) / width);
    input.mi.dy = static_cast<LONG>(((static_cast<LONGLONG>(at.y) << 16) + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof input);
}

inline POINT Cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Steps run one a timer tick.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    bool Done() const { return next >= steps.size(); }
};

inline Script*& RunningScript() {
    static Script* script = nullptr;
    return script;
}

inline void CALLBACK RunNextStep(HWND, UINT, UINT_PTR id, DWORD) {
    Script* script = RunningScript();
    if (!script || script->Done()) {
        KillTimer(nullptr, id);
        return;
    }
    script->steps[script->next++]();
}

// Runs the script's steps one every intervalMs, pumping the thread's
// messages until all ran (or the limit passed), and a little after; true
// when all ran.
inline bool RunScript(Script& s, UINT intervalMs = 40, DWORD limitMs = 10000) {
    RunningScript() = &s;
    const UINT_PTR timer = SetTimer(nullptr, 0, intervalMs, &RunNextStep);
    const bool done = timer && PumpUntil([&] { return s.Done(); }, limitMs);
    Pump(100);
    if (timer) KillTimer(nullptr, timer);
    RunningScript() = nullptr;
    return done;
}

}  // namespace realinput
