/*
 * Polls for the shell's desktop and tray windows through the platform struct, giving up after a
 * limit so start-up goes on without them.
 */
#include "ui/app/StartupWaits.h"

#include "ui/app/UiPlatform.h"

namespace {

bool DesktopExists() { return UiPlatform().findWindow(L"Progman", nullptr) != nullptr; }

bool NotificationAreaExists() {
    TUiPlatform& platform = UiPlatform();
    HWND tray = platform.findWindow(L"Shell_TrayWnd", nullptr);
    return tray && platform.findWindowEx(tray, nullptr, L"TrayNotifyWnd", nullptr);
}

bool WaitUntil(bool (*found)(), DWORD limitMs) {
    TUiPlatform& platform = UiPlatform();
    // Looks before each sleep, so a window already there returns at once; 180000 ms at 1000 ms
    // gives about 181 looks.
    DWORD start = platform.tickCount();
    while (platform.tickCount() - start <= limitMs) {
        if (found()) return true;
        platform.sleep(kStartupPollMs);
    }
    return false;
}

}  // namespace

bool WaitForDesktop() { return WaitUntil(&DesktopExists, kDesktopWaitMs); }

bool WaitForNotificationArea() { return WaitUntil(&NotificationAreaExists, kTrayWaitMs); }
