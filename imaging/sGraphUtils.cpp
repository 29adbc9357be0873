#include "imaging/sGraphUtils.h"

#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

uint32_t SwapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF); }

uint8_t* RowZero(TBitmap* bmp) { return static_cast<uint8_t*>(bmp->ScanLine(0)); }
int RowDelta(TBitmap* bmp) {
    return static_cast<int>(static_cast<uint8_t*>(bmp->ScanLine(1)) - static_cast<uint8_t*>(bmp->ScanLine(0)));
}

}  // namespace

bool TacFast32::Attach(TBitmap* bmp) {
    if (bmp->Height() < 2 || bmp->Width() < 2) {
        FWidth = 0;
        return false;
    }
    FBitmap = bmp;
    FWidth = bmp->Width();
    FHeight = bmp->Height();
    if (bmp->PixelFormat() != pf32bit)
        throw EAssertionFailed(L"Bitmap format is not supported (sGraphUtils.pas, line 1314)");
    FStart = RowZero(bmp);
    FDelta = RowDelta(bmp);
    return true;
}

TColor TacFast32::GetPixel(int x, int y) const { return static_cast<TColor>(SwapRedBlue(Row(y)[x])); }

void TacFast32::SetPixel(int x, int y, TColor value) { Row(y)[x] = SwapRedBlue(static_cast<uint32_t>(value)); }

void TacFast32::FillBitmap(TColor& color) {
    color = static_cast<TColor>(static_cast<uint32_t>(color) | 0xFF000000u);
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) SetPixel(x, y, color);
}

void TacFast32::FillRect(const RECT& r, TColor& color) {
    color = static_cast<TColor>(static_cast<uint32_t>(color) | 0xFF000000u);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row(y);
        for (int x = r.left; x < r.right; ++x) row[x] = static_cast<uint32_t>(color);
    }
}

bool TacFastSum32::Attach(TBitmap* bmpSrc, TBitmap* bmpDst) {
    if (bmpSrc->Height() < 2 || bmpDst->Height() < 2 || bmpSrc->Width() < 2 || bmpDst->Width() < 2) return false;
    FBmpSrc = bmpSrc;
    FBmpDst = bmpDst;
    FWidthDst = SmallerOf(bmpSrc->Width(), bmpDst->Width());
    FHeightDst = SmallerOf(bmpSrc->Height(), bmpDst->Height());
    FStartSrc = RowZero(bmpSrc);
    FStartDst = RowZero(bmpDst);
    FDeltaSrc = RowDelta(bmpSrc);
    FDeltaDst = RowDelta(bmpDst);
    return true;
}

void TacFastSum32::BlendBitmaps() {
    for (int y = FHeightDst - 1; y >= 0; --y) {
        uint8_t* d = DstRow(y);
        const uint8_t* s = SrcRow(y);
        for (int j = 3 * FWidthDst - 1; j >= 0; --j) d[j] = SumBlendByte(d[j], s[j], Alpha);
    }
}

void TacFastSum32::BlendBitmapsRect() {
    const int dy = DstY2 - SrcY2;
    const int dx = (DstX1 - SrcX1) * 4;
    for (int y = DstY2 - 1; y >= DstY1; --y) {
        uint8_t* d = DstRow(y);
        const uint8_t* s = SrcRow(y - dy);
        for (int j = DstX2 * 4 - 1; j >= DstX1 * 4; --j) d[j] = SumBlendByte(d[j], s[j - dx], Alpha);
    }
}

void BlendBitmapAt(TBitmap* dstBmp, TBitmap* srcBmp, uint8_t alpha, const RECT& srcRect, const POINT& dstPoint) {
    RECT r = srcRect;
    POINT p = dstPoint;
    if (p.x < 0) {
        r.left -= p.x;
        p.x = 0;
    }
    if (p.y < 0) {
        r.top -= p.y;
        p.y = 0;
    }
    if (r.left < 0) {
        p.x -= r.left;
        r.left = 0;
        if (p.x < 0) {
            r.left -= p.x;
            p.x = 0;
        }
    }
    if (r.top < 0) {
        p.y -= r.top;
        r.top = 0;
        if (p.y < 0) {
            r.top -= p.y;
            p.y = 0;
        }
    }
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (p.x >= dstBmp->Width() || p.y >= dstBmp->Height()) return;
    if (r.left >= srcBmp->Width() || r.top >= srcBmp->Height()) return;
    r.right = SmallerOf(r.right, srcBmp->Width());
    r.bottom = SmallerOf(r.bottom, srcBmp->Height());
    if (p.x + (r.right - r.left) > dstBmp->Width()) r.right = dstBmp->Width() - p.x + r.left;
    if (p.y + (r.bottom - r.top) > dstBmp->Height()) r.bottom = dstBmp->Height() - p.y + r.top;

    TacFastSum32 sum;
    if (!sum.Attach(srcBmp, dstBmp)) return;
    sum.Alpha = alpha;
    sum.DstX1 = p.x;
    sum.DstY1 = p.y;
    sum.DstX2 = p.x + (r.right - r.left);
    sum.DstY2 = p.y + (r.bottom - r.top);
    sum.SrcX1 = r.left;
    sum.SrcY1 = r.top;
    sum.SrcX2 = r.left + (r.right - r.left);
    sum.SrcY2 = r.top + (r.bottom - r.top);
    sum.BlendBitmapsRect();
}
