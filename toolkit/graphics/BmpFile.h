// Reading and writing the BMP file format.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiScopes.h"

class TStream;

// A decoded BMP: a bottom-up DIB section (none, with a zero size, for an
// empty bitmap).
struct BmpImage {
    UniqueBitmap handle;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    TPixelFormat format = pf24bit;
    std::vector<RGBQUAD> table;
};

// Reads one BMP file from the stream's position and leaves the position
// after its pixel data. Malformed headers raise EInvalidGraphic; a short
// stream raises the stream's read error.
BmpImage ReadBmp(TStream& stream);

// Writes a BMP file; rows are given top row first. A zero size writes only
// the headers.
void WriteBmp(TStream& stream, int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table,
              const std::vector<const uint8_t*>& rows);
