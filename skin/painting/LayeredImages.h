// The layered-window images the border window and the form animations
// share: a 32-bit bitmap shown as a layered window's image, and an opaque
// snapshot window put over a window while it goes.
#pragma once

#include <windows.h>

#include "toolkit/core/Component.h"
#include "toolkit/windows/Forms.h"

class TBitmap;

// The Tag of the library's own auxiliary windows: never skinned.
constexpr intptr_t kAuxWindowTag = -98;

// Shows a 32-bit bitmap (per-pixel alpha, premultiplied) as Wnd's layered
// image with the constant alpha Alpha, adding WS_EX_LAYERED when missing.
// Pos moves the window (null keeps its place). Without Bmp a transparent
// bitmap of the window's size is shown.
void ApplyLayeredBitmap(HWND Wnd, TBitmap* Bmp, BYTE Alpha, const POINT* Pos);

// A borderless tool window (Tag -98, no activation) with Wnd's window
// rectangle and region showing Wnd's present image opaque, shown on top
// without activation. The caller owns it.
TOwnedComponent<TForm> MakeCoverForm(HWND Wnd);
