// Writes what a shown window looks like on the test display into a PNG in
// the working folder, so a person can look at it.
#pragma once

#include <windows.h>

#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"

// What the display shows in that rectangle of the screen.
inline bool SaveScreenShot(const RECT& place, const wchar_t* name) {
    const int width = place.right - place.left, height = place.bottom - place.top;
    if (width <= 0 || height <= 0) return false;
    TestDib dib(width, height, RGB(1, 2, 3));
    HDC screen = GetDC(nullptr);
    BitBlt(dib.dc, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return pngwrite::Write(name, dib.bits, width, height);
}

// margin pixels of the screen around the window come along (its shadow).
inline void SaveWindowShot(HWND wnd, const wchar_t* name, int margin = 0) {
    RECT place{};
    GetWindowRect(wnd, &place);
    if (place.right - place.left <= 0 || place.bottom - place.top <= 0) return;
    InflateRect(&place, margin, margin);
    SaveScreenShot(place, name);
}
