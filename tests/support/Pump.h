// Running the test thread's messages: for a while, or until what a test
// waits for has happened. Shared by every window test.
#pragma once

#include <windows.h>

#include "toolkit/windows/Forms.h"

// Runs queued messages for a while (posted releases, commands, paints).
inline void Pump(int ms = 50) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
        ProcessMessages();
        Sleep(5);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Runs queued messages until done() holds or the limit passes; a loaded
// machine gets there late, not never.
template <class F>
bool PumpUntil(F done, DWORD limitMs = 20000) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs;) {
        if (done()) return true;
        ProcessMessages();
        Sleep(5);
    }
    return done();
}
