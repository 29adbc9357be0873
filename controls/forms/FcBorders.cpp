/*
 * Draws control frames on a canvas, from single edge lines and bevels up to the named frame
 * styles, rounded borders, composed panel borders, edit frames and the combo drop-down button.
 * Each drawing routine takes a rectangle and a set of sides, paints on the chosen sides only and
 * returns the rectangle shrunk by the thickness it used, so calls chain inward ring by ring.
 * DrawSideLines is the primitive that all the rings build on. The style routines first reject
 * out-of-range style values and then pick system colours or colours derived from a face colour.
 */
#include "controls/forms/FcBorders.h"

#include "controls/forms/FcColors.h"
#include "controls/forms/FcSystem.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Themes.h"

// Names of the four sides and of the twelve frame styles, as plain strings.
const wchar_t* const kSideNames[4] = {L"sdLeft", L"sdTop", L"sdRight", L"sdBottom"};
const wchar_t* const kFrameStyleNames[12] = {L"fsNone",    L"fsFlat",       L"fsGroove",   L"fsBump",
                                             L"fsLowered", L"fsButtonDown", L"fsRaised",   L"fsButtonUp",
                                             L"fsStatus",  L"fsPopup",      L"fsFlatBold", L"fsFlatRounded"};

namespace {

struct StylePair {
    TColor first, second;
};
// Returns one colour pair per style: upper-left colour first, lower-right colour second. Styles
// with no entry get clNone for both, which makes DrawSideLines skip that pass. In DrawStyleSides
// only fsGroove and fsBump use both colours; fsFlatBold uses only the first.
StylePair StyleColors(TFrameStyle style) {
    switch (style) {
        case fsFlat: return {cl3DDkShadow, cl3DDkShadow};
        case fsGroove: return {clBtnShadow, clBtnHighlight};
        case fsBump: return {clBtnHighlight, clBtnShadow};
        case fsStatus: return {clBtnShadow, clBtnHighlight};
        case fsPopup: return {clBtnHighlight, clBtnShadow};
        case fsFlatBold: return {clBtnShadow, clBtnShadow};
        default: return {clNone, clNone};
    }
}

void Line(TCanvas* canvas, int x1, int y1, int x2, int y2) {
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// Draws a groove or bump as two one-pixel outlines: colour b shifted down and right by one, then
// colour a. Corner pixels are patched where a chosen side meets a missing one, so open ends look
// finished. The result is inset by 2 on each chosen side, so {0,0,10,10} with all sides gives
// {2,2,8,8}.
RECT EtchedPair(TCanvas* canvas, RECT bounds, TColor a, TColor b, TSides sides) {
    const int l = bounds.left, t = bounds.top, r = bounds.right, bt = bounds.bottom;
    const bool left = sides.Contains(sdLeft), top = sides.Contains(sdTop), right = sides.Contains(sdRight),
               bottom = sides.Contains(sdBottom);
    // The top-right pixel takes b when the right side is drawn, otherwise a when only the top is
    // drawn.
    if (right)
        canvas->SetPixel(r - 1, t, b);
    else if (top)
        canvas->SetPixel(r - 1, t, a);
    if (bottom)
        canvas->SetPixel(l, bt - 1, b);
    else if (left)
        canvas->SetPixel(l, bt - 1, a);
    // At each end where a drawn side meets an undrawn side, one pixel is set so the inner outline
    // closes off.
    if (top && !left) canvas->SetPixel(l, t + 1, b);
    if (left && !top) canvas->SetPixel(l + 1, t, b);
    if (bottom && !right) canvas->SetPixel(r - 1, bt - 2, a);
    if (right && !bottom) canvas->SetPixel(r - 2, bt - 1, a);
    // The b outline is drawn first, so wherever the a outline overlaps it, a shows on top.
    DrawSideLines(canvas, {l + 1, t + 1, r, bt}, b, b, sides);
    DrawSideLines(canvas, {l, t, r - 1, bt - 1}, a, a, sides);
    return {l + (left ? 2 : 0), t + (top ? 2 : 0), r - (right ? 2 : 0), bt - (bottom ? 2 : 0)};
}

RECT Rings(TCanvas* canvas, RECT r, TColor ul, TColor lr, int count, TSides sides) {
    return DrawSideRings(canvas, r, ul, lr, count, sides);
}

// The width a frame style takes off each chosen side of a panel.
void RangeCheckStyle(int style) {
    if (style < fsNone || style > fsFlatBold) throw ERangeError(L"Range check error");
}

}  // namespace

// Draws in two passes: left and top in upperLeft, then right and bottom in lowerRight at r-1 and
// b-1. The second pass covers the shared top-right pixel. A clNone colour skips its pass, yet the
// rectangle still shrinks: left and top on {0,0,10,10} gives {1,1,10,10}.
RECT DrawSideLines(TCanvas* canvas, RECT bounds, TColor upperLeft, TColor lowerRight, TSides sides) {
    const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    if (upperLeft != clNone) {
        canvas->Pen()->SetColor(upperLeft);
        if (sides.Contains(sdLeft)) Line(canvas, l, t, l, b);
        if (sides.Contains(sdTop)) Line(canvas, l, t, r, t);
    }
    if (lowerRight != clNone) {
        canvas->Pen()->SetColor(lowerRight);
        if (sides.Contains(sdRight)) Line(canvas, r - 1, t, r - 1, b);
        if (sides.Contains(sdBottom)) Line(canvas, l, b - 1, r, b - 1);
    }
    return {l + (sides.Contains(sdLeft) ? 1 : 0), t + (sides.Contains(sdTop) ? 1 : 0),
            r - (sides.Contains(sdRight) ? 1 : 0), b - (sides.Contains(sdBottom) ? 1 : 0)};
}

// The pen width is set to 1 so each ring matches the one-pixel shrink of DrawSideLines. Two rings
// on all sides of {0,0,10,10} give {2,2,8,8}; a count of zero or less returns bounds unchanged.
RECT DrawSideRings(TCanvas* canvas, RECT bounds, TColor upperLeft, TColor lowerRight, int count, TSides sides) {
    canvas->Pen()->SetWidth(1);
    for (int i = 0; i < count; ++i) bounds = DrawSideLines(canvas, bounds, upperLeft, lowerRight, sides);
    return bounds;
}

// Draws two rings, inset by 2 per side. When lowered, the outer ring puts shadow at upper-left and
// the inner ring dark shadow. When raised, the light colours go to upper-left instead.
RECT DrawCtl3DSides(TCanvas* canvas, RECT bounds, bool lowered, TSides sides) {
    if (lowered) {
        bounds = Rings(canvas, bounds, clBtnShadow, clBtnHighlight, 1, sides);
        return Rings(canvas, bounds, cl3DDkShadow, cl3DLight, 1, sides);
    }
    bounds = Rings(canvas, bounds, cl3DLight, cl3DDkShadow, 1, sides);
    return Rings(canvas, bounds, clBtnHighlight, clBtnShadow, 1, sides);
}

RECT DrawCtl3DFrame(TCanvas* canvas, RECT bounds, bool lowered) {
    return DrawCtl3DSides(canvas, bounds, lowered, kAllSides);
}

// The lowered frame uses uniform colours: a clBtnText ring outside a clBtnShadow ring, with no
// light edge.
RECT DrawPushButtonSides(TCanvas* canvas, RECT bounds, bool lowered, TSides sides) {
    if (lowered) {
        bounds = Rings(canvas, bounds, clBtnText, clBtnText, 1, sides);
        return Rings(canvas, bounds, clBtnShadow, clBtnShadow, 1, sides);
    }
    bounds = Rings(canvas, bounds, clBtnHighlight, cl3DDkShadow, 1, sides);
    return Rings(canvas, bounds, cl3DLight, clBtnShadow, 1, sides);
}

RECT DrawPushButtonFrame(TCanvas* canvas, RECT bounds, bool lowered) {
    return DrawPushButtonSides(canvas, bounds, lowered, kAllSides);
}

// Uses the same two-ring layout as DrawPushButtonSides, with colours taken from face through
// DarkenColor and LightenColor. Unlike the plain version, sides comes before lowered in the
// arguments.
RECT DrawColorPushButtonSides(TCanvas* canvas, RECT bounds, TColor face, TSides sides, bool lowered) {
    if (lowered) {
        bounds = Rings(canvas, bounds, DarkenColor(face, 100), DarkenColor(face, 100), 1, sides);
        return Rings(canvas, bounds, DarkenColor(face, 50), DarkenColor(face, 50), 1, sides);
    }
    bounds = Rings(canvas, bounds, LightenColor(face, 100), DarkenColor(face, 100), 1, sides);
    return Rings(canvas, bounds, LightenColor(face, 40), DarkenColor(face, 50), 1, sides);
}

RECT DrawColorPushButtonFrame(TCanvas* canvas, RECT bounds, TColor face, bool lowered) {
    return DrawColorPushButtonSides(canvas, bounds, face, kAllSides, lowered);
}

// Sides shrink by 0 for fsNone, by 1 for fsFlat, fsStatus and fsPopup, and by 2 for the rest.
// fsGroove and fsBump fall to default and are drawn etched.
RECT DrawStyleSides(TCanvas* canvas, RECT bounds, TFrameStyle style, TSides sides) {
    RangeCheckStyle(style);
    const StylePair c = StyleColors(style);
    switch (style) {
        case fsNone: return bounds;
        case fsFlat:
        case fsStatus:
        case fsPopup: return Rings(canvas, bounds, c.first, c.second, 1, sides);
        case fsLowered:
        case fsRaised: return DrawCtl3DSides(canvas, bounds, style == fsLowered, sides);
        case fsButtonDown:
        case fsButtonUp: return DrawPushButtonSides(canvas, bounds, style == fsButtonDown, sides);
        case fsFlatBold: return Rings(canvas, bounds, c.first, c.first, 2, sides);
        default: return EtchedPair(canvas, bounds, c.first, c.second, sides);  // groove, bump
    }
}

RECT DrawStyleFrame(TCanvas* canvas, RECT bounds, TFrameStyle style) {
    return DrawStyleSides(canvas, bounds, style, kAllSides);
}

RECT DrawColorStyleSides(TCanvas* canvas, RECT bounds, TColor face, TSides sides, TFrameStyle style) {
    RangeCheckStyle(style);
    // These lambdas compute a colour only when the chosen case calls them, so each draw derives
    // just the colours it needs.
    auto d50 = [&] { return DarkenColor(face, 50); };
    auto d100 = [&] { return DarkenColor(face, 100); };
    auto l50 = [&] { return LightenColor(face, 50); };
    auto l100 = [&] { return LightenColor(face, 100); };
    switch (style) {
        case fsNone: return bounds;
        case fsFlat: return Rings(canvas, bounds, d50(), d50(), 1, sides);
        case fsGroove: return EtchedPair(canvas, bounds, d50(), l100(), sides);
        case fsBump: return EtchedPair(canvas, bounds, l100(), d50(), sides);
        case fsLowered:
            bounds = Rings(canvas, bounds, d50(), l100(), 1, sides);
            return Rings(canvas, bounds, d100(), l50(), 1, sides);
        case fsRaised:
            bounds = Rings(canvas, bounds, l50(), d100(), 1, sides);
            return Rings(canvas, bounds, l100(), d50(), 1, sides);
        case fsButtonDown:
        case fsButtonUp: return DrawColorPushButtonSides(canvas, bounds, face, sides, style == fsButtonDown);
        case fsStatus: return Rings(canvas, bounds, d50(), l100(), 1, sides);
        case fsPopup: return Rings(canvas, bounds, l100(), d50(), 1, sides);
        // After the range check, the only style left for this branch is fsFlatBold.
        default: return Rings(canvas, bounds, d50(), d50(), 2, sides);  // flat bold
    }
}

RECT DrawColorStyleFrame(TCanvas* canvas, RECT bounds, TColor face, TFrameStyle style) {
    return DrawColorStyleSides(canvas, bounds, face, kAllSides, style);
}

// Draws all four sides in one colour and insets by 1 on every side, the same inset DrawSideLines
// returns for kAllSides.
RECT DrawBoxLines(TCanvas* canvas, RECT bounds, TColor color) {
    DrawSideLines(canvas, bounds, color, color, kAllSides);
    InflateRect(&bounds, -1, -1);
    return bounds;
}

// Each line stops 2 pixels short wherever the adjacent side is also drawn, and a single pixel is
// set one step in at each corner where both sides meet. The result is still inset by 2 per chosen
// side: all sides of {0,0,10,10} draw the left line at x=0 from y 2 to 8, set a pixel at (1,1) and
// return {2,2,8,8}.
RECT DrawRoundedSides(TCanvas* canvas, RECT bounds, TColor color, TSides sides) {
    const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    const bool left = sides.Contains(sdLeft), top = sides.Contains(sdTop), right = sides.Contains(sdRight),
               bottom = sides.Contains(sdBottom);
    const int to = top ? 2 : 0, bo = bottom ? 2 : 0, lo = left ? 2 : 0, ro = right ? 2 : 0;
    canvas->Pen()->SetColor(color);
    if (left) Line(canvas, l, t + to, l, b - bo);
    if (top) Line(canvas, l + lo, t, r - ro, t);
    if (right) Line(canvas, r - 1, t + to, r - 1, b - bo);
    if (bottom) Line(canvas, l + lo, b - 1, r - ro, b - 1);
    if (left && top) canvas->SetPixel(l + 1, t + 1, color);
    if (top && right) canvas->SetPixel(r - 2, t + 1, color);
    if (right && bottom) canvas->SetPixel(r - 2, b - 2, color);
    if (left && bottom) canvas->SetPixel(l + 1, b - 2, color);
    return {l + lo, t + to, r - ro, b - bo};
}

// Paints three layers from the outside in: the outer style, then borderWidth rings in borderColor,
// then the inner style. Each layer starts from the rectangle the previous one returned. The flat
// styles use m, which is flatColor shifted by flatAdjustment, for both the outer and the inner
// layer.
RECT DrawPanelBorders(TCanvas* canvas, RECT bounds, const TPanelBorders& s) {
    RECT r = bounds;
    const TColor m = ShiftColorLightness(s.flatColor, s.flatAdjustment);
    // ringed is true when something will be drawn inside the outer layer; it picks the colour that
    // fills under the rounded corners.
    const bool ringed = s.borderWidth > 0 || s.inner != fsNone;
    switch (s.outer) {
        case fsFlat: r = Rings(canvas, r, m, m, 1, s.sides); break;
        case fsFlatBold: r = Rings(canvas, r, m, m, 2, s.sides); break;
        // When not transparent, a parentColor ring paints the outermost pixel line and a second
        // ring fills beneath the rounded corners. The rounded line is then drawn over the same
        // outer rect, so the cut corners show the parent colour. These rings do not change r; only
        // DrawRoundedSides does.
        case fsFlatRounded:
            if (!s.transparent) {
                const RECT in = Rings(canvas, r, s.parentColor, s.parentColor, 1, s.sides);
                const TColor c = ringed ? s.borderColor : s.controlColor;
                Rings(canvas, in, c, c, 1, s.sides);
            } else if (ringed) {
                RECT in = bounds;
                InflateRect(&in, -1, -1);
                Rings(canvas, in, s.borderColor, s.borderColor, 1, s.sides);
            }
            r = DrawRoundedSides(canvas, r, m, s.sides);
            break;
        // Popup and status use the panel's own highlight, shadow and bevelWidth instead of the
        // system colours DrawStyleSides would pick.
        case fsPopup: r = Rings(canvas, r, s.borderHighlight, s.borderShadow, s.bevelWidth, s.sides); break;
        case fsStatus: r = Rings(canvas, r, s.borderShadow, s.borderHighlight, s.bevelWidth, s.sides); break;
        default: r = DrawStyleSides(canvas, r, s.outer, s.sides); break;
    }
    if (s.borderWidth > 0) r = Rings(canvas, r, s.borderColor, s.borderColor, s.borderWidth, s.sides);
    const TColor e = m;
    switch (s.inner) {
        case fsFlat:
            // The four lines each stop one pixel short at both ends, so corner pixels stay
            // unpainted. All four sides are drawn and inset regardless of s.sides.
            if (s.cutCorners) {
                canvas->Pen()->SetColor(e);
                Line(canvas, r.left, r.top + 1, r.left, r.bottom - 1);
                Line(canvas, r.left + 1, r.top, r.right - 1, r.top);
                Line(canvas, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
                Line(canvas, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
                InflateRect(&r, -1, -1);
            } else {
                r = Rings(canvas, r, e, e, 1, s.sides);
            }
            break;
        case fsFlatBold: r = Rings(canvas, r, e, e, 2, s.sides); break;
        // The rings fill the band first, then the rounded line is drawn over the saved rectangle.
        // Its result replaces r, so the inset is 2 per chosen side whether or not the band used
        // one ring or two.
        case fsFlatRounded: {
            const RECT before = r;
            if (!s.transparent) {
                r = Rings(canvas, r, s.borderColor, s.borderColor, 1, s.sides);
                r = Rings(canvas, r, s.controlColor, s.controlColor, 1, s.sides);
            } else {
                r = Rings(canvas, r, s.borderColor, s.borderColor, 1, s.sides);
            }
            r = DrawRoundedSides(canvas, before, e, s.sides);
            break;
        }
        case fsPopup: r = Rings(canvas, r, s.borderHighlight, s.borderShadow, s.bevelWidth, s.sides); break;
        case fsStatus: r = Rings(canvas, r, s.borderShadow, s.borderHighlight, s.bevelWidth, s.sides); break;
        default: r = DrawStyleSides(canvas, r, s.inner, s.sides); break;
    }
    return r;
}

// Works in a rect at the origin sized width by height. Unless noErase is set, it first paints a
// 2-pixel band in controlColor on every side to clear an old frame. The frame is then drawn on
// that same outer rect, and every returned rectangle is discarded.
void DrawEditFrame(TCanvas* canvas, int width, int height, TFrameStyle style, TColor controlColor, TColor frameColor,
                   TSides sides, bool noErase) {
    RECT r{0, 0, width, height};
    if (!noErase) Rings(canvas, r, controlColor, controlColor, 2, kAllSides);
    if (style == fsFlat)
        Rings(canvas, r, frameColor, frameColor, 1, sides);
    else if (style == fsFlatBold)
        Rings(canvas, r, frameColor, frameColor, 2, sides);
    else if (controlColor == clWindow)
        DrawStyleSides(canvas, r, style, sides);
    else
        DrawColorStyleSides(canvas, r, controlColor, sides, style);
}

void PaintComboArrow(TCanvas* canvas, RECT bounds, int style, bool enabled) {
    // On Vista or later the style is forced to 2, so the themed branch for style 1 is reached only
    // on earlier systems.
    if (IsWindowsVersionOrLater(wvVista)) style = 2;
    const TColor remembered = canvas->Brush()->Color();
    if (!enabled) {
        canvas->Brush()->SetColor(clBtnShadow);
    } else if (style == 1) {
        // Renders the themed drop-down part into a 16 by 20 area and samples its pixel at (8,10).
        // If that pixel is close to the window colour, dark shadow is used instead so the arrow
        // stays visible.
        TBitmap part(17, 21, pf32bit);
        ThemeServices().DrawElement(part.Canvas()->Handle(), tcDropDownButtonNormal, {0, 0, 16, 20});
        TColor sample = part.Canvas()->Pixel(8, 10);
        if (ColorsAreClose(sample, clWindow)) sample = cl3DDkShadow;
        canvas->Brush()->SetColor(sample);
    } else {
        // Uses black unless the current brush is already close to black; in that case dark shadow
        // is used.
        canvas->Brush()->SetColor(ColorsAreClose(remembered, clBlack) ? cl3DDkShadow : clBlack);
    }
    canvas->Pen()->SetStyle(psClear);
    const int cx = bounds.left + (bounds.right - bounds.left) / 2;
    // For even heights the centre moves up by one. A height of 20 from top 0 gives cy 9; a height
    // of 21 gives cy 10.
    const int cy = bounds.top + (bounds.bottom - bounds.top) / 2 - ((bounds.bottom - bounds.top) % 2 == 0 ? 1 : 0);
    // Style 0 draws a small triangle, style 2 draws the same shape one pixel right and lower, and
    // any other style draws a six-point chevron.
    if (style == 0)
        canvas->Polygon({{cx, cy + 2}, {cx - 3, cy - 2}, {cx + 4, cy - 2}});
    else if (style == 2)
        canvas->Polygon({{cx + 1, cy + 3}, {cx - 2, cy - 1}, {cx + 5, cy - 1}});
    else
        canvas->Polygon(
            {{cx, cy + 4}, {cx - 4, cy - 1}, {cx - 3, cy - 3}, {cx, cy + 1}, {cx + 3, cy - 3}, {cx + 5, cy - 1}});
    // The pen style is set back to psSolid whatever it was before; the brush colour goes back to
    // the remembered value.
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetColor(remembered);
}

void PaintFlatComboButton(TCanvas* canvas, RECT bounds, TColor face, bool pressed, bool enabled) {
    canvas->Brush()->SetColor(face);
    RECT inner;
    // The clBtnFace face uses system highlight and shadow in a single ring; other faces use
    // colours derived through DrawColorStyleFrame, status when pressed and popup otherwise.
    if (face == clBtnFace)
        inner = pressed ? DrawSideRings(canvas, bounds, clBtnShadow, clBtnHighlight, 1, kAllSides)
                        : DrawSideRings(canvas, bounds, clBtnHighlight, clBtnShadow, 1, kAllSides);
    else
        inner = DrawColorStyleFrame(canvas, bounds, face, pressed ? fsStatus : fsPopup);
    // Fills only the area inside the ring, then centres a style 0 arrow there; PaintComboArrow
    // turns that into style 2 on Vista or later.
    canvas->FillRect(inner);
    PaintComboArrow(canvas, inner, 0, enabled);
}
