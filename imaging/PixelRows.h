// Row access of one 32-bit DIB for the pixel loops: the rows are found once,
// not per pixel. Anything but a non-empty 32-bit bitmap gives no rows.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Bitmap.h"

class Rows32 {
public:
    explicit Rows32(TBitmap* bmp) {
        if (!bmp || bmp->PixelFormat() != pf32bit || bmp->Width() < 1 || bmp->Height() < 1) return;
        top_ = static_cast<uint8_t*>(bmp->ScanLine(0));
        stride_ = bmp->Stride();
        width_ = bmp->Width();
        height_ = bmp->Height();
    }
    bool Valid() const { return top_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top_ - static_cast<intptr_t>(stride_) * y); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

private:
    uint8_t* top_ = nullptr;
    int stride_ = 0;
    int width_ = 0;
    int height_ = 0;
};
