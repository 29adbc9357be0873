// What the caption and control-part tests share: 32-bit bitmaps read and
// filled through their rows, and a font that draws without smoothing, so
// that the pixels a text covers are one colour.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "imaging/AlphaComposition.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"

namespace texttest {

inline uint32_t& Px(TBitmap* bmp, int x, int y) { return static_cast<uint32_t*>(bmp->ScanLine(y))[x]; }
inline uint8_t& Px8(TBitmap* bmp, int x, int y) { return static_cast<uint8_t*>(bmp->ScanLine(y))[x]; }

// A colour (red lowest) as the pixel a GDI drawing leaves: blue lowest, alpha 0.
constexpr uint32_t GdiPixel(TColor c) {
    const auto v = static_cast<uint32_t>(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
// The colour of a pixel, alpha left out.
constexpr uint32_t Rgb(uint32_t p) { return p & 0x00FFFFFFu; }

inline std::unique_ptr<TBitmap> Filled(int w, int h, uint32_t value) {
    auto bmp = CreateBmp32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Px(bmp.get(), x, y) = value;
    return bmp;
}

// A bold font of 20 pixels without smoothing.
inline void PlainFont(TCanvas* canvas) {
    canvas->Font()->SetName(L"Tahoma");
    canvas->Font()->SetHeight(-20);
    canvas->Font()->SetStyle(fsBold);
    canvas->Font()->SetQuality(fqNonAntialiased);
    canvas->Font()->SetColor(clBlack);
}

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of bmp whose colour differs from the background's.
inline PixelSet Covered(TBitmap* bmp, uint32_t background) {
    PixelSet s;
    for (int y = 0; y < bmp->Height(); ++y)
        for (int x = 0; x < bmp->Width(); ++x)
            if (Rgb(Px(bmp, x, y)) != Rgb(background)) s.insert({x, y});
    return s;
}

}  // namespace texttest
