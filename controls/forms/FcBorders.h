// One-pixel borders, bevels and frames of the framed controls. Each routine
// draws inside a rectangle on the chosen sides and returns what is left
// inside its lines, so borders stack. clNone colours are not drawn, but the
// rectangle still shrinks.
#pragma once

#include <windows.h>

#include "toolkit/graphics/Canvas.h"
#include "toolkit/windows/ControlTypes.h"

enum TSide { sdLeft, sdTop, sdRight, sdBottom };
using TSides = TSmallSet<TSide>;
inline constexpr TSides kAllSides{sdLeft, sdTop, sdRight, sdBottom};
constexpr TSides SidesFromBits(uint32_t bits) {
    TSides s;
    s.Bits = bits & 15;
    return s;
}
// Names of the set's elements, for published "FrameSides" properties.
extern const wchar_t* const kSideNames[4];

enum TFrameStyleEx {
    fsNone,
    fsFlat,
    fsGroove,
    fsBump,
    fsLowered,
    fsButtonDown,
    fsRaised,
    fsButtonUp,
    fsStatus,
    fsPopup,
    fsFlatBold,
    fsFlatRounded,
};
// fsNone..fsFlatBold.
using TFrameStyle = TFrameStyleEx;
// Names of the styles by value, for old stored properties.
extern const wchar_t* const kFrameStyleNames[12];

RECT DrawSideLines(TCanvas* canvas, RECT bounds, TColor upperLeft, TColor lowerRight, TSides sides);
RECT DrawSideRings(TCanvas* canvas, RECT bounds, TColor upperLeft, TColor lowerRight, int count, TSides sides);
RECT DrawCtl3DSides(TCanvas* canvas, RECT bounds, bool lowered, TSides sides);
RECT DrawCtl3DFrame(TCanvas* canvas, RECT bounds, bool lowered);
RECT DrawPushButtonSides(TCanvas* canvas, RECT bounds, bool lowered, TSides sides);
RECT DrawPushButtonFrame(TCanvas* canvas, RECT bounds, bool lowered);
RECT DrawColorPushButtonSides(TCanvas* canvas, RECT bounds, TColor face, TSides sides, bool lowered);
RECT DrawColorPushButtonFrame(TCanvas* canvas, RECT bounds, TColor face, bool lowered);
// Raises ERangeError for a style above fsFlatBold.
RECT DrawStyleSides(TCanvas* canvas, RECT bounds, TFrameStyle style, TSides sides);
RECT DrawStyleFrame(TCanvas* canvas, RECT bounds, TFrameStyle style);
RECT DrawColorStyleSides(TCanvas* canvas, RECT bounds, TColor face, TSides sides, TFrameStyle style);
RECT DrawColorStyleFrame(TCanvas* canvas, RECT bounds, TColor face, TFrameStyle style);
RECT DrawBoxLines(TCanvas* canvas, RECT bounds, TColor color);
RECT DrawRoundedSides(TCanvas* canvas, RECT bounds, TColor color, TSides sides);

struct TPanelBorders {
    TFrameStyleEx outer = fsRaised;
    TFrameStyleEx inner = fsNone;
    int borderWidth = 0;
    TSides sides = kAllSides;
    int bevelWidth = 1;
    TColor borderColor = clBtnFace;
    TColor borderHighlight = clBtnHighlight;
    TColor borderShadow = clBtnShadow;
    TColor flatColor = clBtnShadow;
    int flatAdjustment = 30;
    TColor controlColor = clBtnFace;
    TColor parentColor = clBtnFace;
    bool transparent = false;
    bool cutCorners = false;
};
// The composite panel border: outer style, border-width rings, inner style.
RECT DrawPanelBorders(TCanvas* canvas, RECT bounds, const TPanelBorders& borders);

// The frame of edit-like controls in (0, 0, width, height).
void DrawEditFrame(TCanvas* canvas, int width, int height, TFrameStyle style, TColor controlColor, TColor frameColor,
                   TSides sides, bool noErase);

// The filled drop-down arrow, centred in bounds; shapes 0..2 (Vista and
// later always use shape 2).
void PaintComboArrow(TCanvas* canvas, RECT bounds, int style, bool enabled);

// A flat drop-down button under the mouse: raised, or sunk while pressed,
// in the button colour (the system's 3-D edges for clBtnFace), with the
// arrow on top (in the disabled colour when not enabled).
void PaintFlatComboButton(TCanvas* canvas, RECT bounds, TColor face, bool pressed, bool enabled);
