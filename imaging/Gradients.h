// Multi-step gradients of the skin sections: the reader of their text form
// ("c1;c2;percent;mode;x;..." in groups of five) and the painters that turn
// the steps into pixels of a 32-bit bitmap, plain or mixed with a texture.
#pragma once

#include <windows.h>

#include <string>

#include "imaging/records/GradientSteps.h"

class TBitmap;

// Empties data, then reads one step per five words of text (";" separates,
// a run of separators counts as one; a sixth to ninth word left over is
// dropped). Negative colours become 0, Percent is held to 0 ... 100. A word
// that is not a decimal integer raises EConvertError.
void ParseGradientData(const std::wstring& text, TsGradArray& data);

// Paints the steps into R of a 32-bit bitmap (R held to the bitmap; alpha
// 255) in the kind of the first step: 0 top to bottom (each step paints
// its rows from Color1 to Color2, the next starting on the last row of the
// one before; the last always runs to the bottom; Offset moves the start
// down), 1 left to right (row R.Top computed, copied to the rows below),
// 2 four triangles meeting in the centre through the system's GradientFill
// (nothing without it). Nothing for an empty R or no steps.
void PaintGradient(TBitmap* Bmp, const RECT& R, const TsGradArray& Data, int Offset = 0);

// As the vertical and horizontal kinds of PaintGradient, each pixel mixed
// with the texture TexRect of TexBmp (the whole texture when TexRect is
// empty) tiled from the bitmap's origin: channel = (g * 256 + (t - g) *
// Factor) >> 8 with Factor's low byte. The texture is used one pixel
// narrower and lower than it is; nothing when that leaves no pixel.
void PaintGradientOnTexture(TBitmap* Bmp, const RECT& R, const TsGradArray& Data, TBitmap* TexBmp, const RECT& TexRect,
                            int Factor);

// The unit's start-up: looks the system's GradientFill up once
// (toolkit/graphics/DrawHelpers.h keeps it).
void InitializeGradients();
