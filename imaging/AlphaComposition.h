// Composition of 32-bit images with an alpha channel onto 32-bit bitmaps:
// transparency, tint, a fading reflection, and a key colour that lets the
// parent background show through.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/CacheInfo.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
struct TsMaskData;

// The whole-pixel value of a pixel without image: fuchsia with alpha 0.
constexpr uint32_t kKeyPixel = 0x00FF00FF;

// A new pf32bit DIB bitmap of the size; contents undefined.
std::unique_ptr<TBitmap> CreateBmp32(int width, int height);
// A new bitmap of bmp's size and pixel format; contents not copied.
std::unique_ptr<TBitmap> CreateBitmapLike(TBitmap* bmp);
// A pf32bit DIB copy of source, drawn through the device context.
std::unique_ptr<TBitmap> CopyBmp32(TBitmap* source);
// Every pixel of a 32-bit bitmap to 0 (black, alpha 0).
void ClearBmp32(TBitmap* bmp);

// One channel moved towards s by w/256 of the way.
inline uint8_t ChannelBlend(int d, int s, int w) { return static_cast<uint8_t>((d * 256 + (s - d) * w) >> 8); }

void BlendImage32(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                  const TCacheInfo& cacheInfo, bool useCacheForKey, TColor tintColor, int transparency, bool reflected);
void DrawAlphaImage(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                    const TCacheInfo& cacheInfo, bool useCacheForKey);
void DrawMaskedImage(const RECT& dstRect, const RECT& srcRect, TBitmap* dstBmp, TBitmap* srcBmp,
                     const TCacheInfo& cacheInfo, bool useCacheForKey, const TsMaskData& maskData);
