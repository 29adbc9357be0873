// The parent background a painter is handed, and the record a parent fills
// when a child asks what lies behind it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;

struct TCacheInfo {
    TBitmap* Bmp = nullptr;  // the parent's painted background, not owned; nil for a colour
    int X = 0;               // offset of the asking control's origin inside Bmp
    int Y = 0;
    TColor FillColor = clFuchsia;  // the background colour while Ready is false
    bool Ready = false;            // Bmp, X and Y hold the background
};

struct TBackgroundInfo {
    TBitmap* Bitmap = nullptr;  // the parent's cache bitmap when Kind is 2
    TColor FillColor = 0;       // the background colour when Kind is 1
    int OffsetX = 0;
    int OffsetY = 0;
    RECT Rect{};       // the area of the child whose background is wanted
    uint8_t Kind = 0;  // 0 not answered, 1 a colour, 2 a bitmap
    bool DrawRequested = false;
    HDC TargetDC = nullptr;
};
