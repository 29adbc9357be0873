// Drawing helpers of the toolkit: the standard push-button face, a
// two-colour gradient fill (and the system's gradient-fill entry it uses)
// and a blit through a transparency mask.
#pragma once

#include <windows.h>

#include "toolkit/graphics/GraphicsTypes.h"

class TCanvas;

// Buttons.
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Controls use the flat 3-D look of current Windows versions.
constexpr bool NewStyleControls = true;

// Paints a push-button face over client and returns the rectangle inside
// it: (Left + 1, Top + 1, Right - 2, Bottom - 2), moved by (1, 1) when down.
// The new style draws a 3-D edge; the old one a black frame with rounded
// corners (when asked) and bevelWidth rings of highlight and shadow.
RECT DrawButtonFace(TCanvas* canvas, const RECT& client, int bevelWidth, TButtonStyle style, bool isRounded,
                    bool isDown, bool isFocused);

// Which way the colour changes.
enum class TGradientFillDirection { LeftToRight, TopToBottom };

// The system's GradientFill (msimg32 is optional): looked up on first use,
// nil when missing. A test may overwrite it (and put back what it found).
using TGradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
TGradientFillProc& GradientFillEntry();

// Fills r with a linear gradient from start (first column or row) to stop.
void GradientFillCanvas(TCanvas* canvas, TColor start, TColor stop, const RECT& r, TGradientFillDirection direction);

// Draws srcW x srcH pixels of src, stretched to w x h at (x, y), leaving out
// the pixels whose mask bit is 1 (white). The mask is a monochrome bitmap
// selected into maskDc, read from (maskX, maskY) with the source's size.
void MaskedStretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, int srcW, int srcH, HDC maskDc,
                      int maskX, int maskY);
