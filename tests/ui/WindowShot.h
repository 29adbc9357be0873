// Writes what a shown window looks like on the test display into a PNG in
// the working folder, so a person can look at it.
#pragma once

#include <windows.h>

#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"

// margin pixels of the screen around the window come along (its shadow).
inline void SaveWindowShot(HWND wnd, const wchar_t* name, int margin = 0) {
    RECT place{};
    GetWindowRect(wnd, &place);
    InflateRect(&place, margin, margin);
    const int width = place.right - place.left, height = place.bottom - place.top;
    if (width <= 2 * margin || height <= 2 * margin) return;
    TestDib dib(width, height, RGB(1, 2, 3));
    HDC screen = GetDC(nullptr);
    BitBlt(dib.dc, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    pngwrite::Write(name, dib.bits, width, height);
}
