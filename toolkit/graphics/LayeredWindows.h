// Layered windows: the extended styles and the per-pixel-alpha update,
// reached through entry points looked up in user32 at run time (older
// systems lack them; tests replace them).
#pragma once

#include <windows.h>

using TUpdateLayeredWindowProc = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using TSetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

struct TLayeredWindowEntries {
    TUpdateLayeredWindowProc UpdateLayeredWindow = nullptr;
    TSetLayeredWindowAttributesProc SetLayeredWindowAttributes = nullptr;
};

// The entries in use: looked up on first use; a test may overwrite them
// (and put back what it found).
TLayeredWindowEntries& LayeredWindowEntries();
// Whether the update entry point exists.
bool LayeredUpdateAvailable();

// Adds and removes extended styles of a window (WS_EX_LAYERED,
// WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE ...); returns the new style.
DWORD ChangeWindowExStyle(HWND window, DWORD add, DWORD remove = 0);

// Puts a 32-bit premultiplied picture on a layered window: screen position
// topLeft, size, taken from source at sourceOrigin, with a constant alpha
// over the per-pixel alpha. False when the entry point is missing or the
// system refuses.
bool UpdateLayeredPicture(HWND window, HDC source, POINT topLeft, SIZE size, POINT sourceOrigin, BYTE constantAlpha);
