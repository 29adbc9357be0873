// The start-up waits: the user interface lives in the notification area, so
// it starts once the desktop and the taskbar's notification area exist.
#pragma once

#include <windows.h>

// How long each wait lasts at most. Some shells (and Wine) have no "Progman"
// window at all, and the user interface must still start: in training mode
// the provider's questions wait for it.
inline constexpr DWORD kDesktopWaitMs = 180000;
inline constexpr DWORD kTrayWaitMs = 180000;
inline constexpr DWORD kStartupPollMs = 1000;

// Until a window of class "Progman" exists, at most kDesktopWaitMs. True
// when it was found.
bool WaitForDesktop();
// Until "Shell_TrayWnd" has a "TrayNotifyWnd" child, at most kTrayWaitMs.
bool WaitForNotificationArea();
