/*
 * Composes 32-bit source bitmaps onto 32-bit destinations pixel by pixel, in blue, green, red,
 * alpha byte order. Each drawing routine first clips both rectangles to one common area, then
 * walks rows through ScanLine pointers. Source pixels equal to kKeyPixel act as holes, which are
 * skipped or filled from the parent background that TCacheInfo describes. BlendImage32 adds an
 * optional tint, a percentage transparency and a fading mirror below the target, DrawAlphaImage
 * accumulates alpha, and DrawMaskedImage mixes with mask rows taken from lower in the same source
 * bitmap.
 */
#include "imaging/AlphaComposition.h"

#include <cmath>
#include <cstring>

#include "imaging/sGraphUtils.h"
#include "imaging/records/sMaskData.h"
#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

// The part of both rectangles that both bitmaps have, with negative lefts
// and tops shifted to 0.
struct CommonArea {
    // The four coordinates are the top-left corners in each bitmap; cols and rows are the shared
    // size, which can be zero or negative before Empty is checked.
    int dstLeft, dstTop, srcLeft, srcTop, cols, rows;
    bool Empty() const { return cols < 1 || rows < 1; }
};

CommonArea FindCommonArea(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp) {
    CommonArea a{dstRect.left, dstRect.top, srcRect.left, srcRect.top, 0, 0};
    // Rows is the least of both rectangle heights and the rows left below each top in its bitmap;
    // e.g. heights 20 and 16, bitmaps 100 and 30 high, tops 10 and 20 give min(20, 16, 90, 10) =
    // 10.
    a.rows = SmallerOf(dstRect.bottom - dstRect.top, srcRect.bottom - srcRect.top);
    a.rows = SmallerOf(a.rows, SmallerOf(dstBmp->Height() - dstRect.top, srcBmp->Height() - srcRect.top));
    a.cols = SmallerOf(dstRect.right - dstRect.left, srcRect.right - srcRect.left);
    a.cols = SmallerOf(a.cols, SmallerOf(dstBmp->Width() - dstRect.left, srcBmp->Width() - srcRect.left));
    if (a.Empty()) return a;
    // A negative left on either side moves both lefts right by the same amount so they stay
    // aligned, and drops that many columns; e.g. lefts -3 and 5 become 0 and 8, and 10 columns
    // become 7.
    const int left = SmallerOf(a.dstLeft, a.srcLeft);
    if (left < 0) {
        a.dstLeft -= left;
        a.srcLeft -= left;
        a.cols += left;
    }
    const int top = SmallerOf(a.dstTop, a.srcTop);
    if (top < 0) {
        a.dstTop -= top;
        a.srcTop -= top;
        a.rows += top;
    }
    return a;
}

// Raw bytes of row y; the callers' x * 4 offsets rely on the four bytes a pf32bit pixel takes.
uint8_t* Row(TBitmap* bmp, int y) { return static_cast<uint8_t*>(bmp->ScanLine(y)); }

enum class BgRead { Pixel, SkipPixel, SkipRow };

// The parent background's colour (pixel byte order, alpha 0) behind the
// destination pixel (x, y).
BgRead ReadBackground(const TCacheInfo& ci, int x, int y, uint32_t& pixel) {
    // Background coordinates are the destination's shifted by the offset stored in ci.
    const int bx = x + ci.X, by = y + ci.Y;
    TBitmap* bg = ci.Bmp;
    // A row below the background skips only this pixel, and so does a column left of 0. A column
    // past the right edge, or a row above the background, ends the caller's row.
    if (by >= bg->Height()) return BgRead::SkipPixel;
    if (bx >= bg->Width() || by < 0) return BgRead::SkipRow;
    if (bx < 0) return BgRead::SkipPixel;
    // 32-bit backgrounds are read straight from memory with the top byte cleared; other formats go
    // through the canvas and PixelFromColor.
    if (bg->PixelFormat() == pf32bit)
        pixel = reinterpret_cast<const uint32_t*>(Row(bg, by))[bx] & 0x00FFFFFFu;
    else
        pixel = PixelFromColor(bg->Canvas()->Pixel(bx, by));
    return BgRead::Pixel;
}

// Takes the background's colour into a key pixel; false when the rest of
// the row has no background.
bool KeyFromBackground(const TCacheInfo& ci, int x, int y, uint8_t* d, bool opaque) {
    uint32_t bg = 0;
    switch (ReadBackground(ci, x, y, bg)) {
        case BgRead::SkipRow: return false;
        case BgRead::SkipPixel: return true;
        case BgRead::Pixel: break;
    }
    // Blue, green and red come from the low three bytes. Alpha is set to 255 only when opaque and
    // is otherwise left as the destination had it.
    d[0] = static_cast<uint8_t>(bg);
    d[1] = static_cast<uint8_t>(bg >> 8);
    d[2] = static_cast<uint8_t>(bg >> 16);
    if (opaque) d[3] = 255;
    return true;
}

// Tint channels run 0..255; on stays false for clNone, and the source colour then passes through
// unchanged.
struct Tint {
    bool on = false;
    int r = 0, g = 0, b = 0;
};

Tint MakeTint(TColor tintColor) {
    Tint t;
    if (tintColor == clNone) return t;
    const TColor c = ColorToRGB(tintColor);
    t.on = true;
    // Red is taken from the low byte, green from the next, and blue from the third.
    t.r = c & 0xFF;
    t.g = (c >> 8) & 0xFF;
    t.b = (c >> 16) & 0xFF;
    return t;
}

uint8_t TintChannel(int grey, int channel) {
    // Scales grey by channel/255 and rounds; e.g. grey 128 with channel 200 gives 25600/255 =
    // 100.39, which rounds to 100.
    const double v = std::nearbyint(grey * channel / 255.0);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// The source colour as blue, green, red after the tint.
void SourceColour(const uint8_t* s, const Tint& tint, int out[3]) {
    if (!tint.on) {
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
        return;
    }
    // A tint keeps only the brightness, which is the integer mean of the three channels; e.g. 30,
    // 60, 91 give 60, and each output channel is then scaled by the tint's channel.
    const int grey = (s[0] + s[1] + s[2]) / 3;
    out[0] = TintChannel(grey, tint.b);
    out[1] = TintChannel(grey, tint.g);
    out[2] = TintChannel(grey, tint.r);
}

// Each channel moves by w/256 of the way, so even w 255 stops one step short; e.g. d 0, s 255, w
// 255 gives 65025 >> 8 = 254.
void BlendColour(uint8_t* d, const int c[3], int w) {
    d[0] = ChannelBlend(d[0], c[0], w);
    d[1] = ChannelBlend(d[1], c[1], w);
    d[2] = ChannelBlend(d[2], c[2], w);
}

// All four bytes are compared, so a fuchsia pixel with a nonzero alpha is not a key.
bool IsKey(const uint8_t* s) { return *reinterpret_cast<const uint32_t*>(s) == kKeyPixel; }

void DrawReflection(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp, const CommonArea& a,
                    const Tint& tint, int transparency) {
    // The mirror takes up to half the source height, less one row, and stops at the destination's
    // last row; e.g. source height 32 and 5 rows from dstRect.bottom to the end give h 16 and m =
    // min(15, 4) = 4.
    const int h = srcBmp->Height() / 2;
    const int m = SmallerOf(h - 1, dstBmp->Height() - dstRect.bottom - 1);
    if (m < 1) return;  // h is at least 2 here, so the fade step never divides by 0
    // Fade falls by 255/h per row; e.g. h 16 gives a step of 15, so rows get 255, 240, 225 and so
    // on.
    const int step = 255 / h;
    int fade = 255;
    for (int u = 1; u <= m; ++u, fade -= step) {
        const int dy = dstRect.bottom + u;
        // For u 1, source row bottom-2 lands on destination row bottom+1, so the mirror starts one
        // row below the rectangle.
        const int sy = srcRect.bottom - u - 1;
        // Mirror rows can fall outside either bitmap when the rectangles lie
        // partly outside them; such rows are left out.
        if (dy < 0 || dy >= dstBmp->Height() || sy < 0 || sy >= srcBmp->Height()) continue;
        uint8_t* d = Row(dstBmp, dy) + a.dstLeft * 4;
        const uint8_t* s = Row(srcBmp, sy) + a.srcLeft * 4;
        for (int x = 0; x < a.cols; ++x, d += 4, s += 4) {
            if (IsKey(s)) continue;
            const int alpha = s[3];
            // The weight is a third of the alpha, reduced by the transparency percent and then by
            // fade; e.g. alpha 255, transparency 0 and fade 240 give 85 * 240 / 255 = 80.
            int w = transparency == 0 ? (alpha / 3) * fade / 255 : alpha * (100 - transparency) / 300 * fade / 255;
            if (w < 1) continue;
            int c[3];
            SourceColour(s, tint, c);
            BlendColour(d, c, w);
        }
    }
}

}  // namespace

std::unique_ptr<TBitmap> CreateBmp32(int width, int height) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetHandleType(bmDIB);
    bmp->SetSize(width, height);
    return bmp;
}

// The copy is made with BitBlt between the two canvases' device contexts, so it is pf32bit
// whatever format the source has.
std::unique_ptr<TBitmap> CopyBmp32(TBitmap* source) {
    std::unique_ptr<TBitmap> copy = CreateBmp32(source->Width(), source->Height());
    BitBlt(copy->Canvas()->Handle(), 0, 0, source->Width(), source->Height(), source->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    return copy;
}

void ClearBmp32(TBitmap* bmp) {
    // Each row is zeroed as Width * 4 bytes, which fits only the four-byte pixels of pf32bit.
    for (int y = 0; y < bmp->Height(); ++y) std::memset(bmp->ScanLine(y), 0, static_cast<size_t>(bmp->Width()) * 4);
}

// Unlike CreateBmp32, no handle type is set, and the pixels are left as allocated.
std::unique_ptr<TBitmap> CreateBitmapLike(TBitmap* bmp) {
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(bmp->PixelFormat());
    result->SetSize(bmp->Width(), bmp->Height());
    return result;
}

void BlendImage32(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                  const TCacheInfo& cacheInfo, bool useCacheForKey, TColor tintColor, int transparency,
                  bool reflected) {
    if (!srcBmp) return;
    // The caller's source bitmap is switched to pf32bit in place.
    if (srcBmp->PixelFormat() != pf32bit) srcBmp->SetPixelFormat(pf32bit);
    const CommonArea a = FindCommonArea(dstRect, srcRect, dstBmp, srcBmp);
    if (a.Empty()) return;
    const Tint tint = MakeTint(tintColor);
    // Destination alpha is raised only with no transparency, no tint and a ready cache.
    const bool keepMaxAlpha = transparency == 0 && !tint.on;
    for (int k = 0; k < a.rows; ++k) {
        const int y = a.dstTop + k;
        uint8_t* d = Row(dstBmp, y) + a.dstLeft * 4;
        const uint8_t* s = Row(srcBmp, a.srcTop + k) + a.srcLeft * 4;
        for (int x = 0; x < a.cols; ++x, d += 4, s += 4) {
            // With a ready cache, key pixels leave the destination untouched unless useCacheForKey
            // asks for the background colour there; a false return ends this row.
            if (cacheInfo.Ready && IsKey(s)) {
                if (useCacheForKey && !KeyFromBackground(cacheInfo, a.dstLeft + x, y, d, false)) break;
                continue;
            }
            const int alpha = s[3];
            // The source alpha is reduced by the transparency percent; e.g. alpha 200 at 25 gives
            // 200 * 75 / 100 = 150.
            const int w = transparency == 0 ? alpha : alpha * (100 - transparency) / 100;
            int c[3];
            SourceColour(s, tint, c);
            BlendColour(d, c, w);
            // Keeps the larger of the source and destination alpha.
            if (cacheInfo.Ready && keepMaxAlpha && alpha > d[3]) d[3] = static_cast<uint8_t>(alpha);
        }
    }
    // The reflection reuses the same clipped columns and tint as the main image.
    if (reflected) DrawReflection(dstRect, srcRect, dstBmp, srcBmp, a, tint, transparency);
}

void DrawAlphaImage(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                    const TCacheInfo& cacheInfo, bool useCacheForKey) {
    if (!srcBmp) return;
    const CommonArea a = FindCommonArea(dstRect, srcRect, dstBmp, srcBmp);
    if (a.Empty()) return;
    for (int k = 0; k < a.rows; ++k) {
        const int y = a.dstTop + k;
        uint8_t* d = Row(dstBmp, y) + a.dstLeft * 4;
        const uint8_t* s = Row(srcBmp, a.srcTop + k) + a.srcLeft * 4;
        for (int x = 0; x < a.cols; ++x, d += 4, s += 4) {
            const uint32_t sv = *reinterpret_cast<const uint32_t*>(s);
            // Without a ready cache, key pixels are blended like any other pixel; their alpha of 0
            // leaves the colour unchanged.
            if (cacheInfo.Ready && sv == kKeyPixel) {
                if (useCacheForKey && !KeyFromBackground(cacheInfo, a.dstLeft + x, y, d, true)) break;
                continue;
            }
            const int alpha = s[3];
            const int c[3] = {s[0], s[1], s[2]};
            BlendColour(d, c, alpha);
            // Either test is true exactly when the alpha byte is nonzero. Alpha then grows by the
            // usual over rule; e.g. destination 128 and source 128 give 128 + 128 * 127 / 255 =
            // 191.
            const bool grow = cacheInfo.Ready ? sv > 0x00FFFFFFu : alpha != 0;
            if (grow) d[3] = static_cast<uint8_t>(d[3] + alpha * (255 - d[3]) / 255);
        }
    }
}

void DrawMaskedImage(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                     const TCacheInfo& cacheInfo, bool useCacheForKey, const TsMaskData& maskData) {
    if (!srcBmp) return;
    const CommonArea a = FindCommonArea(dstRect, srcRect, dstBmp, srcBmp);
    if (a.Empty()) return;
    // Mask rows start half the mask rectangle's height below the source top, clamped so that
    // maskTop plus rows stays inside the source; e.g. srcTop 0, mask height 32, source height 32
    // and 16 rows give min(16, 16) = 16.
    const int maskTop = SmallerOf(a.srcTop + (maskData.R.bottom - maskData.R.top) / 2, srcBmp->Height() - a.rows);
    TacFast32 background;
    // The background is read through TacFast32 only when it is 32-bit and attaches; otherwise key
    // pixels under a ready cache just become opaque.
    const bool fromBackground = cacheInfo.Ready && useCacheForKey && cacheInfo.Bmp &&
                                cacheInfo.Bmp->PixelFormat() == pf32bit && background.Attach(cacheInfo.Bmp);
    // Fill keeps FillColor's top byte as the pixel's alpha byte and converts the low three bytes
    // to pixel order.
    const uint32_t fill =
        PixelFromColor(cacheInfo.FillColor & 0xFFFFFF) | (static_cast<uint32_t>(cacheInfo.FillColor) & 0xFF000000u);
    for (int k = 0; k < a.rows; ++k) {
        const int y = a.dstTop + k;
        uint8_t* d = Row(dstBmp, y) + a.dstLeft * 4;
        const uint8_t* s = Row(srcBmp, a.srcTop + k) + a.srcLeft * 4;
        const uint8_t* m = Row(srcBmp, maskTop + k) + a.srcLeft * 4;
        for (int x = 0; x < a.cols; ++x, d += 4, s += 4, m += 4) {
            const bool key = IsKey(s);
            if (key && useCacheForKey) {
                if (cacheInfo.Ready) {
                    d[3] = 255;
                    if (!fromBackground) continue;
                    const int bx = a.dstLeft + x + cacheInfo.X, by = y + cacheInfo.Y;
                    // As in ReadBackground, a column past the right edge or a row above the
                    // background ends the row, but the remaining pixels are made opaque first.
                    if (by >= background.Height() || bx < 0) continue;
                    if (bx >= background.Width() || by < 0) {
                        for (; x < a.cols; ++x, d += 4) d[3] = 255;
                        break;
                    }
                    // The value from GetPixel is unpacked with blue from bits 16..23 and red from
                    // the low byte.
                    const TColor c = background.GetPixel(bx, by);
                    d[0] = static_cast<uint8_t>(c >> 16);
                    d[1] = static_cast<uint8_t>(c >> 8);
                    d[2] = static_cast<uint8_t>(c);
                } else {
                    *reinterpret_cast<uint32_t*>(d) = fill;
                }
                continue;
            }
            // A key pixel that reaches here had useCacheForKey false; it is left alone without a
            // ready cache, and with one it is mixed like any other pixel.
            if (key && !cacheInfo.Ready) continue;
            // Each channel moves from the source towards the destination by the mask channel in
            // 256ths; e.g. s 200, d 0, m 128 give (51200 - 25600) >> 8 = 100.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * 256 + (d[c] - s[c]) * m[c]) >> 8);
            if (cacheInfo.Ready && useCacheForKey) d[3] = 255;
        }
    }
}
