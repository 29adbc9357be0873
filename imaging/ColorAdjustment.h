// Hue and saturation changes of colours and 32-bit bitmaps, colour mixing,
// copies that leave out a key colour, bitmap blends and the drawing of a
// button glyph strip.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/CacheInfo.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;

// Colours (red in the lowest byte); the highest byte is kept unchanged.
TColor ChangeColorSaturation(TColor color, int amount);
// The hue turned by amount degrees (either way) in the HSV model.
TColor ChangeColorHue(int amount, TColor color);
// Each channel Round(k * color1 + (1 - k) * color2); the highest byte is color1's.
TColor MixColors(TColor color1, TColor color2, double k);

// 32-bit bitmaps (pixels blue, green, red, alpha). Alpha is kept.
void GrayscaleBitmap32(TBitmap* bmp);
// Pixels that are neither the key $00FF00FF nor grey change; nothing for nil.
void ChangeBitmapHue(TBitmap* bmp, int amount);
void ChangeBitmapSaturation(TBitmap* bmp, int amount);
// Pixels other than the key move towards color: Round(k * (p - c) + c).
void MixBitmapWithColor(TBitmap* bmp, TColor color, double k);
// Nothing unless both have one size: each channel moves from color towards
// the pixel by the mask's byte of that channel (255 keeps the pixel).
void BlendWithColorByMask(TBitmap* bmp, TBitmap* mask, TColor color);
// Nothing unless bmp1 and bmp2 have one size and a mask (when given) has
// that size too; bmp1's area clipped to dst gets (b2 * 256 + (b1 - b2) * w)
// shr 8 per colour channel, w being factor (0 ... 255) or the mask's byte.
void BlendBitmapsByMask(TBitmap*& dst, TBitmap* bmp1, TBitmap* bmp2, TBitmap* mask, int16_t factor);
// Fades color into r from the edges inwards over depth rings with corners
// of radius; keep is the percentage of the old pixels kept in the middle.
void BlendRoundedFadeRect(TBitmap* bmp, const RECT& r, int keep, TColor color, int depth, int radius);

// Key-colour copies; rectangles are inclusive (right and bottom are the last
// column and row) and everything is clipped to the destination.
// All of src at (x, y) without its transColor pixels, each copied pixel with
// alpha 255. A src that is not 32-bit is made 24-bit first (changed).
void CopyOpaquePixels(TBitmap* dst, TBitmap* src, int x, int y, TColor transColor);
// srcRect of src at (x, y), every pixel other than transColor (with alpha 0)
// copied with its alpha. The cache argument has no effect.
void CopyRectSkipColor(TBitmap* dst, TBitmap* src, int x, int y, const RECT& srcRect, TColor transColor,
                       const TCacheInfo& unused = TCacheInfo{});
// As CopyRectSkipColor with transColor a whole pixel value; key pixels take
// the parent background (useCache, Ready, a bitmap), are left alone (Ready
// otherwise, or dst is the background itself) or take FillColor (not Ready).
void CopyKeyedRectWithBg(TBitmap* dst, TBitmap* src, int x, int y, const RECT& srcRect, uint32_t transColor,
                         const TCacheInfo& cacheInfo, bool useCache);
// Each pixel of srcRect other than transColor mixed into dst at (x, y):
// Round(s - (s - d) * k) per colour channel (k is the destination's weight).
void BlendBitmapKeyed(TBitmap* dst, int x, int y, TBitmap* src, const RECT& srcRect, double k, uint32_t transColor);
// A button glyph (one image or a strip of numGlyphs) drawn at r's top-left
// corner of dst. Flags: 1 blend a disabled glyph by half, 2 make it grey.
// Kind: 0 normal, 1 hot, 2 by state. The last argument has no effect.
void DrawGlyphImage(TBitmap* glyph, TBitmap* dst, const RECT& r, int numGlyphs, bool enabled, uint8_t flags, int kind,
                    int blend, int state, int unused = 0);

// A colour as a pixel value (blue lowest) with alpha 0, and back.
constexpr uint32_t ColorToPixel(TColor c) {
    const uint32_t v = static_cast<uint32_t>(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
constexpr TColor PixelToColor(uint32_t p) { return static_cast<TColor>(ColorToPixel(static_cast<TColor>(p))); }
