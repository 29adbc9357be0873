// Stands in for the Windows shell the user interface waits for at start-up:
// a desktop window of class "Progman" and a "TrayNotifyWnd" under the
// taskbar "Shell_TrayWnd" (Wine's own when it has one, else one made here).
// Runs until the named event given as its argument is set.
#include <windows.h>

#include <string>

namespace {

HWND MakeWindow(const wchar_t* cls, HWND parent) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);
    DWORD style = parent ? WS_CHILD : WS_POPUP;
    return CreateWindowExW(0, cls, L"", style, 0, 0, 10, 10, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, argv[1]);
    if (!stop) return 2;
    if (!MakeWindow(L"Progman", nullptr)) return 3;
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) tray = MakeWindow(L"Shell_TrayWnd", nullptr);
    if (!tray || !MakeWindow(L"TrayNotifyWnd", tray)) return 4;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    CloseHandle(stop);
    return 0;
}
