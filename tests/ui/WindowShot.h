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

// Around a shadowed window in its pictures: its frame and the shadow's 9
// pixels, with a little of what lies beyond, as a person sees the window.
inline constexpr int kShadowShotMargin = 12;

// Whether a picture taken margin pixels around a window shows it as a person
// sees it: its frame and shadow darken the screen right outside each of its
// four sides, where a picture of the window alone would show its own face.
inline bool ShowsTheShadowAround(const TestDib& picture, int margin) {
    const int w = picture.width, h = picture.height;
    const POINT outside[] = {
        {margin - 2, h / 2}, {w - margin + 1, h / 2}, {w / 2, margin - 2}, {w / 2, h - margin + 1}};
    for (const POINT p : outside) {
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return false;
        const COLORREF c = picture.At(p.x, p.y);
        if (GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235) return false;
    }
    return true;
}

// margin pixels of the screen around the window come along (its shadow).
inline void SaveWindowShot(HWND wnd, const wchar_t* name, int margin = 0) {
    RECT place{};
    GetWindowRect(wnd, &place);
    if (place.right - place.left <= 0 || place.bottom - place.top <= 0) return;
    InflateRect(&place, margin, margin);
    SaveScreenShot(place, name);
}
