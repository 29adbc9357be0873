// Direct access to the pixels of 32-bit DIB bitmaps, and blending one
// rectangle of a bitmap into another with one constant weight.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/core/Object.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;

// Reads and writes single pixels of one attached pf32bit bitmap. Colours are
// TColor-ordered (red lowest) with the alpha byte highest.
class TacFast32 : public TObject {
public:
    // False (and Width 0) for a bitmap below 2 x 2 pixels; EAssertionFailed
    // for a bitmap that is not pf32bit.
    bool Attach(TBitmap* bmp);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // No bounds checks: callers stay inside the attached bitmap.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor value);
    TColor Pixels(int x, int y) const { return GetPixel(x, y); }

    // Both set the caller's colour's high byte to 255 first. FillRect stores
    // the value as it is (pixel byte order) and does not clip.
    void FillBitmap(TColor& color);
    void FillRect(const RECT& r, TColor& color);

private:
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(FStart + static_cast<intptr_t>(FDelta) * y); }

    TBitmap* FBitmap = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FDelta = 0;
    uint8_t* FStart = nullptr;
};

// Blends a source bitmap into a destination: new = (D*Alpha + S*(255-Alpha) + 127) shr 8.
class TacFastSum32 : public TObject {
public:
    // False when either bitmap is below 2 x 2 pixels (the fields stay as they were).
    bool Attach(TBitmap* bmpSrc, TBitmap* bmpDst);
    // The common area, three bytes a pixel.
    void BlendBitmaps();
    // DstX1..DstY2 (right and bottom exclusive) from the source area whose
    // left is SrcX1 and whose bottom is SrcY2. No clipping.
    void BlendBitmapsRect();

    uint8_t Alpha = 0;
    int DstX1 = 0, DstY1 = 0, DstX2 = 0, DstY2 = 0;
    int SrcX1 = 0, SrcY1 = 0, SrcX2 = 0, SrcY2 = 0;

private:
    uint8_t* SrcRow(int y) const { return FStartSrc + static_cast<intptr_t>(FDeltaSrc) * y; }
    uint8_t* DstRow(int y) const { return FStartDst + static_cast<intptr_t>(FDeltaDst) * y; }

    TBitmap* FBmpSrc = nullptr;
    TBitmap* FBmpDst = nullptr;
    int FWidthDst = 0;
    int FHeightDst = 0;
    uint8_t* FStartSrc = nullptr;
    uint8_t* FStartDst = nullptr;
    int FDeltaSrc = 0;
    int FDeltaDst = 0;
};

// Blends SrcRect of srcBmp into dstBmp at dstPoint, the destination weighted
// by alpha; clipped to both bitmaps.
void BlendBitmapAt(TBitmap* dstBmp, TBitmap* srcBmp, uint8_t alpha, const RECT& srcRect, const POINT& dstPoint);

// One byte of a constant-weight blend.
inline uint8_t SumBlendByte(uint8_t d, uint8_t s, uint8_t a) {
    return static_cast<uint8_t>((d * a + s * (255 - a) + 127) >> 8);
}
