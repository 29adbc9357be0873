// Finding the user interface that already runs in this session and asking
// it to show its main window.
#pragma once

#include <windows.h>

inline constexpr DWORD kShowRequestWaitMs = 3000;

// Walks the top-level windows in Z order for the main window ("Vantrelix
// Firewall UI", class "TFrmMain", both compared case-insensitively) of
// another process; signals it and returns true when found.
bool FindRunningUi();

// Holds the show-request mutex until the window is visible or more than
// 3000 ms have passed; the running instance polls for that mutex.
void SignalRunningUi(HWND window);
