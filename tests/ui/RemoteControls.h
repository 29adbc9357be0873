// The controls of another process's windows, found by the names they carry
// (a window property holding a global atom), and clicked through posted
// mouse messages.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/windows/WinControl.h"

// The first child window of top whose control carries that name.
inline HWND FindNamedChild(HWND top, const std::wstring& name) {
    struct Search {
        const std::wstring* name;
        HWND found;
    } search{&name, nullptr};
    EnumChildWindows(
        top,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(w, kControlNameProp)));
            wchar_t text[128] = {};
            if (atom && GlobalGetAtomNameW(atom, text, 128) && *s->name == text) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline void ClickAt(HWND w, int x = 10, int y = 10) {
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
