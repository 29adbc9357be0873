// Keeps Wine's desktop process running for a whole test session.
//
// Wine starts its desktop process from the first program that makes a
// window, and that process keeps the starter's error output open. Started
// by a test program, it holds CTest's pipe until the desktop goes (seconds
// after the last windowed program of the session), so the test seems to run
// for minutes. The session starts this holder first, with its output going
// to a file; its hidden window keeps the desktop until the session kills it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    // The desktop exists now; tell the session.
    if (argc > 1) {
        HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
