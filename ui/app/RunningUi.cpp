/*
 * Detects another instance by its main window's title and class, then signals it through a named
 * mutex that the other instance polls for, holding the mutex while that window becomes visible.
 */
#include "ui/app/RunningUi.h"

#include "common/Constants.h"
#include "common/Handles.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiPlatform.h"

bool FindRunningUi() {
    try {
        DWORD self = GetCurrentProcessId();
        for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
            // One element more than the 260 read keeps each buffer terminated.
            wchar_t title[261] = {}, className[261] = {};
            GetWindowTextW(window, title, 260);
            GetClassNameW(window, className, 260);
            if (!SameText(title, L"Vantrelix Firewall UI") || !SameText(className, L"TFrmMain")) continue;
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == self) continue;
            SignalRunningUi(window);
            return true;
        }
    } catch (...) {
        // Nothing found, nothing shown.
    }
    return false;
}

void SignalRunningUi(HWND window) {
    TUiPlatform& platform = UiPlatform();
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kShowRequestMutexName));
    if (!mutex) return;
    // Unsigned subtraction stays right across a tick wrap; checked every 500 ms, the mutex is held
    // at most about 3.5 s before the handle closes on return.
    DWORD start = platform.tickCount();
    while (!IsWindowVisible(window) && platform.tickCount() - start <= kShowRequestWaitMs) platform.sleep(500);
}
