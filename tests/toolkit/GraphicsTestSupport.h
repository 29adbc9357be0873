// Helpers shared by the graphics tests: bitmaps filled from colour lists and
// pixel reads.
#pragma once

#include <vector>

#include "toolkit/graphics/Bitmap.h"

// A pf24bit bitmap whose rows are given top row first.
inline std::unique_ptr<TBitmap> MakeBitmap(const std::vector<std::vector<TColor>>& rows,
                                           TPixelFormat format = pf24bit) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* line = static_cast<uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x) {
            const TColor c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            line[3 * x] = GetBValue(c);
            line[3 * x + 1] = GetGValue(c);
            line[3 * x + 2] = GetRValue(c);
        }
    }
    bmp->SetPixelFormat(format);
    return bmp;
}

// The RGB colour of every pixel, top row first.
inline std::vector<TColor> Colors(const TBitmap& bmp) {
    std::vector<TColor> out;
    for (Pixel32 p : bmp.ReadPixels()) out.push_back(ColorFromPixel(p));
    return out;
}

// A bitmap filled with one colour, for drawing tests.
inline std::unique_ptr<TBitmap> FilledBitmap(int w, int h, TColor color, TPixelFormat format = pf32bit) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(format);
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(color);
    bmp->Canvas()->FillRect(RECT{0, 0, w, h});
    return bmp;
}

inline TColor PixelAt(TBitmap& bmp, int x, int y) { return ColorFromPixel(bmp.ReadPixels()[static_cast<size_t>(y) * bmp.Width() + x]); }

// Colour channels within a tolerance.
inline bool Near(TColor a, TColor b, int tolerance = 2) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
