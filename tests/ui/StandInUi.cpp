// Stands in for a running user interface: a hidden top-level window of
// class "TFrmMain" titled "Vantrelix Firewall UI" that shows itself while the
// show-request mutex exists (unless started with "noshow"). Runs until the
// named event given as its first argument is set.
#include <windows.h>

#include <cwchar>

#include "common/Constants.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    bool answer = !(argc >= 3 && std::wcscmp(argv[2], L"noshow") == 0);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, argv[1]);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TFrmMain";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"TFrmMain", L"Vantrelix Firewall UI", WS_POPUP, 50, 50, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!stop || !window) return 3;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, 100, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (!answer || IsWindowVisible(window)) continue;
        if (HANDLE request = OpenMutexW(SYNCHRONIZE, FALSE, kShowRequestMutexName)) {
            CloseHandle(request);
            ShowWindow(window, SW_SHOWNA);
        }
    }
    DestroyWindow(window);
    CloseHandle(stop);
    return 0;
}
