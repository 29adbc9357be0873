// Bitmap painters for the bitmap button's sizing modes, the painter of a
// parent's background behind a control, and the gradient fills of panels.
#pragma once

#include <windows.h>

#include "controls/forms/FcCommon.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Controls.h"

// src of bitmap stretched into dest; pixels of transparentColor leave the
// canvas as it was. The canvas's copy mode is the caller's again afterwards.
void TransparentStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor);
// The same picture drawn through a transparency mask at dest's top-left.
void MaskedStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor);
// Nine-part stretch: corners and borders of borderWidth (6 when negative)
// kept, edges stretched from single rows or columns, the centre stretched.
void SmartStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor,
                        int borderWidth);
// Tiles dest with transparent copies; partial tiles are clipped.
void TileTransparentBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, TColor transparentColor);
// A plain copy of dest's size from the bitmap's origin to dest's top-left.
void CopyBitmapToOrigin(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor);

// The parent's look behind the control, through its erase and print-client
// messages.
void PaintParentBackground(TControl* control, HDC dc, bool invalidateParent);
void PaintParentBackgroundOnCanvas(TControl* control, TCanvas* canvas, bool invalidateParent);

void FillGradient(TCanvas* canvas, RECT bounds, TGradientDirection direction, TColor startColor, TColor stopColor,
                  BYTE colorStep);
void FillBandedGradient(TCanvas* canvas, RECT bounds, TGradientDirection direction, TColor startColor, TColor stopColor,
                        BYTE colorStep);

// The band step count of a colour step (exposed for tests): bands are at
// least this many pixels plus one.
int GradientStepCount(BYTE colorStep, bool boxGradient);
