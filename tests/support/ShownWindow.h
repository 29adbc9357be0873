// Driving modal dialogs from a test: a helper thread waits until the dialog
// is on screen and then clicks or types into it, while the test's own thread
// sits in the dialog's message loop.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

// A shown top-level window of this process with this caption (other test
// programs run beside this one on the same desktop).
inline HWND FindOwnShownWindow(const std::wstring& caption) {
    struct Search {
        const std::wstring* caption;
        HWND found;
    } search{&caption, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t text[256] = {};
            GetWindowTextW(w, text, 256);
            if (pid == GetCurrentProcessId() && IsWindowVisible(w) && *s->caption == text) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits (on another thread) until the window is shown (a dialog shows itself
// only after its controls exist and were initialised) and hands it to act.
// The wait is generous: on a loaded machine Wine may take long to show the
// first dialog. A dialog that never shows up with that caption gets this
// process's shown windows closed, so that the test fails instead of waiting
// for a click for ever.
template <class F>
std::thread WhenShown(const std::wstring& caption, F act) {
    return std::thread([caption, act] {
        for (int i = 0; i < 4800; ++i) {  // up to two minutes
            if (HWND w = FindOwnShownWindow(caption)) {
                act(w);
                return;
            }
            Sleep(25);
        }
        EnumWindows(
            [](HWND w, LPARAM) -> BOOL {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == GetCurrentProcessId() && IsWindowVisible(w)) PostMessageW(w, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
    });
}
