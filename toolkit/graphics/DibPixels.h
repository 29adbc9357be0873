// DIB sections and the conversion of their rows to and from 32-bit pixels.
// Everything here works on raw memory; TBitmap builds on it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "toolkit/graphics/GraphicsTypes.h"

// A 32-bit pixel as stored in a pf32bit row: blue, green, red, alpha.
using Pixel32 = uint32_t;

constexpr Pixel32 PixelFromColor(TColor rgb) {  // alpha 0
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
constexpr TColor ColorFromPixel(Pixel32 p) {  // alpha dropped
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

inline bool operator==(const RGBQUAD& a, const RGBQUAD& b) {
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

// The RGB colour of a colour-table entry.
constexpr TColor ColorOfQuad(const RGBQUAD& q) { return static_cast<TColor>(q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16)); }

// Bytes per row of a DIB (rows are padded to 4 bytes).
int DibStride(int width, int bitsPerPixel);

// Row count times stride would overflow or exceed what GDI accepts.
bool DibSizeTooLarge(int width, int height, int bitsPerPixel);

// Colour table used when a paletted format is created without one.
std::vector<RGBQUAD> DefaultColorTable(TPixelFormat format);

// The black-and-white table of monochrome bitmaps.
bool IsBlackWhiteTable(const std::vector<RGBQUAD>& table);

// BITMAPINFO with room for a full colour table.
struct DibInfo {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Header for a bottom-up DIB of the given format (pf16bit carries 565 masks).
DibInfo MakeDibInfo(int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table);

// A bottom-up DIB section; bits receives the pixel memory. Null on failure.
HBITMAP CreateDibSection(int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table,
                         void** bits);

// A monochrome device bitmap of pixels (top row first) whose bit is 1
// (white) where isOne(pixel) holds and 0 elsewhere. Null on failure.
template <class Pred>
HBITMAP CreateMonoBitmap(int width, int height, const std::vector<Pixel32>& pixels, Pred isOne) {
    const int stride = (width + 15) / 16 * 2;  // device bitmaps have word-aligned rows
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (isOne(pixels[static_cast<size_t>(y) * width + x]))
                bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

// Decodes one row of the given format into 32-bit pixels (alpha kept for
// pf32bit, 0 for every other format).
void DecodeRow(const uint8_t* src, int width, TPixelFormat format, const std::vector<RGBQUAD>& table,
               Pixel32* out);

// Nearest colour-table entry, cached per colour.
class PaletteMatcher {
public:
    explicit PaletteMatcher(const std::vector<RGBQUAD>& table) : table_(table) {}
    uint8_t Match(Pixel32 pixel);

private:
    const std::vector<RGBQUAD>& table_;
    std::unordered_map<Pixel32, uint8_t> cache_;
};

// Encodes one row of 32-bit pixels into the given format. For paletted
// formats the matcher picks the entries.
void EncodeRow(const Pixel32* in, int width, TPixelFormat format, PaletteMatcher* matcher, uint8_t* dst);

// Colour table of a palette handle (at most 256 entries).
std::vector<RGBQUAD> TableFromPalette(HPALETTE palette);
// A palette handle with the table's colours; the caller owns it.
HPALETTE PaletteFromTable(const std::vector<RGBQUAD>& table);
