// The glow behind a caption: the text's shape drawn into an 8-bit mask,
// softened by a Gaussian blur and laid over a 32-bit bitmap in the glow
// colour.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;

// Direction bits of PaintTextGlow: the text is also drawn moved one pixel
// that way.
constexpr uint8_t kGlowLeft = 1;
constexpr uint8_t kGlowUp = 2;
constexpr uint8_t kGlowRight = 4;
constexpr uint8_t kGlowDown = 8;

// Paints the glow of text (drawn with flags into r, in bmp's canvas font)
// into the 32-bit bmp: each colour channel moves towards color by the
// blurred mask, the alpha grows with it. maskBmp is the caller's: kept as
// it is while its size fits r inflated by glowSize + 4, else (re)made.
// Nothing for glowSize <= 0.
void PaintTextGlow(TBitmap* bmp, const std::wstring& text, const RECT& r, UINT flags, uint8_t directions, int glowSize,
                   TColor color, std::unique_ptr<TBitmap>& maskBmp);

// Blurs an 8-bit DIB in place (rows, then columns) with a Gaussian kernel
// of the radius, cut where the tails fall below 1/510. Nothing for another
// pixel format, a device bitmap or radius <= 0.
void GaussianBlur8(TBitmap* bmp, double radius);

// An 8-bit bitmap of the size whose colour table is the grey ramp (index v
// is grey v), filled with white (255): the glow mask's form.
std::unique_ptr<TBitmap> CreateGreyMask(int width, int height);
