// Gradient primitives and small helpers of the styled menus.
#include "controls/menus/StyMenuUtil.h"

#include <algorithm>
#include <cstdint>

#include "controls/forms/FcSystem.h"
#include "toolkit/core/SysUtils.h"

// Each hook is optional; a null hook leaves that lookup to Windows.
TStyMenuSystem StyMenuSystem;

// Throws with the bad index in the message; it never returns.
void RaiseInvalidPropertyIndex(int index) { throw EInvalidPropertyIndex(Format(L"Invalid property index %d.", index)); }

int StyMenuSystemMetric(int index) {
    return StyMenuSystem.SystemMetric ? StyMenuSystem.SystemMetric(index) : GetSystemMetrics(index);
}

// Non-negative values are plain RGB. Negative values name a system colour: their low byte goes to
// the SysColor hook when one is set, and the result is cut to three bytes.
TColor StyMenuColorToRGB(TColor color) {
    if (color >= 0 || !StyMenuSystem.SysColor) return ColorToRGB(color);
    return static_cast<TColor>(StyMenuSystem.SysColor(color & 0xFF) & 0xFFFFFF);
}

// Splits the 0x00BBGGRR layout, with red in the low byte.
TRGBParts ColorToRGBParts(TColor color) {
    const TColor c = ColorToRGB(color);
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

// The inverse of ColorToRGBParts, each part masked to a byte: (0x12, 0x34, 0x56) gives 0x563412,
// and 256 wraps to 0.
TColor PackColor(int r, int g, int b) { return (r & 0xFF) + (g & 0xFF) * 256 + (b & 0xFF) * 65536; }

// Keeps the centre and sets the size. For example, (0,0,100,50) with w 20 and h 10 gives right
// (0+100+20)/2 = 60, bottom (0+50+10)/2 = 30, left 40, top 20.
void CenterRect(RECT& r, int w, int h) {
    r.right = (r.left + r.right + w) / 2;
    r.bottom = (r.top + r.bottom + h) / 2;
    r.left = r.right - w;
    r.top = r.bottom - h;
}

// An empty rectangle for a null bitmap.
RECT BitmapRect(TBitmap* bitmap) { return bitmap ? RECT{0, 0, bitmap->Width(), bitmap->Height()} : RECT{}; }

namespace {

// A bitmap, when given, takes priority over the canvas.
TCanvas* TargetCanvas(TBitmap* bitmap, TCanvas* canvas) { return bitmap ? bitmap->Canvas() : canvas; }

void FillSolid(TCanvas* canvas, const RECT& r, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(r);
}

// One step of a gradient: from + delta * d div n, taken as a byte.
int Step(int from, int delta, int d, int n) { return (from + delta * d / n) & 0xFF; }

// Blue is in the low byte and red in bits 16 to 23, the reverse of TColor's order.
Pixel32 PixelOf(int r, int g, int b) { return static_cast<Pixel32>(b | (g << 8) | (r << 16)); }

// Fills columns left up to but not including right of row y.
void PutPixels(TBitmap* bitmap, int y, int left, int right, Pixel32 value) {
    auto* row = static_cast<Pixel32*>(bitmap->ScanLine(y));
    std::fill(row + left, row + right, value);
}

// The scan-line path. The colours come from r; the pixels written are only
// those of r that lie inside the bitmap.
void GradientOnBitmap(TBitmap* bitmap, const RECT& r, TRGBParts from, TRGBParts to, bool flat,
                      StyMenuUtil::TGradientDirection direction) {
    // Forcing 32 bits per pixel makes each scan line an array of Pixel32.
    bitmap->SetPixelFormat(pf32bit);
    RECT clip{};
    const RECT whole = BitmapRect(bitmap);
    // No overlap with the bitmap means nothing is written.
    if (!IntersectRect(&clip, &r, &whole)) return;
    const int w = RectWidth(r), h = RectHeight(r);
    if (flat) {
        for (int y = clip.top; y < clip.bottom; ++y)
            PutPixels(bitmap, y, clip.left, clip.right, PixelOf(from.R, from.G, from.B));
        return;
    }
    if (h <= 0) return;
    const int dR = to.R - from.R, dG = to.G - from.G, dB = to.B - from.B;
    if (direction == StyMenuUtil::gdVertical) {
        // Colours come from the row's offset within r, not within the clip, so a clipped rectangle
        // continues the same gradient.
        for (int y = clip.top; y < clip.bottom; ++y) {
            const int d = y - r.top;
            PutPixels(bitmap, y, clip.left, clip.right,
                      PixelOf(Step(from.R, dR, d, h), Step(from.G, dG, d, h), Step(from.B, dB, d, h)));
        }
        return;
    }
    // In a horizontal gradient every row is the same, so one row is computed and copied to the
    // others.
    auto* first = static_cast<Pixel32*>(bitmap->ScanLine(clip.top));
    for (int x = clip.left; x < clip.right; ++x) {
        const int d = x - r.left;
        first[x] = PixelOf(Step(from.R, dR, d, w), Step(from.G, dG, d, w), Step(from.B, dB, d, w));
    }
    for (int y = clip.top + 1; y < clip.bottom; ++y) {
        auto* row = static_cast<Pixel32*>(bitmap->ScanLine(y));
        std::copy(first + clip.left, first + clip.right, row + clip.left);
    }
}

// Draws one pen line per row or column. A flat fill uses fromColor itself rather than its RGB
// parts.
void GradientOnCanvas(TCanvas* canvas, const RECT& r, TColor fromColor, TRGBParts from, TRGBParts to, bool flat,
                      StyMenuUtil::TGradientDirection direction) {
    if (flat) {
        FillSolid(canvas, r, fromColor);
        return;
    }
    const int w = RectWidth(r), h = RectHeight(r);
    // Also ends the horizontal case when the height is not positive.
    if (h <= 0) return;
    const int dR = to.R - from.R, dG = to.G - from.G, dB = to.B - from.B;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    if (direction == StyMenuUtil::gdVertical) {
        for (int y = r.top; y < r.bottom; ++y) {
            const int d = y - r.top;
            canvas->Pen()->SetColor(PackColor(Step(from.R, dR, d, h), Step(from.G, dG, d, h), Step(from.B, dB, d, h)));
            canvas->MoveTo(r.left, y);
            canvas->LineTo(r.left + w, y);
        }
        return;
    }
    for (int x = r.left; x < r.right; ++x) {
        const int d = x - r.left;
        canvas->Pen()->SetColor(PackColor(Step(from.R, dR, d, w), Step(from.G, dG, d, w), Step(from.B, dB, d, w)));
        canvas->MoveTo(x, r.top);
        canvas->LineTo(x, r.bottom);
    }
}

}  // namespace

// A toColor of clNone means a flat fill, as do equal colours.
void DrawGradient(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor fromColor, TColor toColor,
                  StyMenuUtil::TGradientDirection direction) {
    if (toColor == clNone) toColor = fromColor;
    const TRGBParts from = ColorToRGBParts(fromColor), to = ColorToRGBParts(toColor);
    const bool flat = fromColor == toColor;
    if (bitmap)
        GradientOnBitmap(bitmap, r, from, to, flat, direction);
    else
        GradientOnCanvas(canvas, r, fromColor, from, to, flat, direction);
}

// Draws only the part of fullRect inside clipRect, with the colours it would have in the whole
// gradient. For example, fullRect 100 high from black to white, clipped to rows 50 to 100, gives
// Step(0,255,50,100) = 127 and Step(0,255,100,100) = 255 as the slice's ends.
void DrawGradientSlice(TBitmap* bitmap, TCanvas* canvas, const RECT& fullRect, const RECT& clipRect, TColor fromColor,
                       TColor toColor, StyMenuUtil::TGradientDirection direction) {
    RECT part{};
    IntersectRect(&part, &clipRect, &fullRect);
    // An empty intersection draws nothing.
    if (RectWidth(part) <= 0 || RectHeight(part) <= 0) return;
    if (toColor == clNone) toColor = fromColor;
    const bool horizontal = direction == StyMenuUtil::gdHorizontal;
    const int length = horizontal ? RectWidth(fullRect) : RectHeight(fullRect);
    const int startOffset = horizontal ? part.left - fullRect.left : part.top - fullRect.top;
    const int endOffset = horizontal ? part.right - fullRect.left : part.bottom - fullRect.top;
    const TRGBParts from = ColorToRGBParts(fromColor), to = ColorToRGBParts(toColor);
    const int dR = to.R - from.R, dG = to.G - from.G, dB = to.B - from.B;
    auto at = [&](int d) {
        return PackColor(Step(from.R, dR, d, length), Step(from.G, dG, d, length), Step(from.B, dB, d, length));
    };
    DrawGradient(bitmap, canvas, part, at(startOffset), at(endOffset), direction);
}

// Fills only when fill is set and color is not clNone, then frames r one pixel wide in
// borderColor.
void DrawGradientRect(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor color, TColor colorTo,
                      StyMenuUtil::TGradientDirection direction, TColor borderColor, bool fill) {
    if (fill && color != clNone) DrawGradient(bitmap, canvas, r, color, colorTo, direction);
    if (borderColor != clNone) {
        TCanvas* target = TargetCanvas(bitmap, canvas);
        target->Brush()->SetStyle(bsSolid);
        target->Brush()->SetColor(borderColor);
        target->FrameRect(r);
    }
}

// With a mirror colour, r splits at mid (rounded down, so a height of 25 gives a 12-row top half).
// The top half runs color to colorTo and the bottom half mirrorColor to mirrorColorTo.
void DrawMirrorRect(TBitmap* bitmap, TCanvas* canvas, const RECT& r, TColor color, TColor colorTo, TColor mirrorColor,
                    TColor mirrorColorTo, StyMenuUtil::TGradientDirection direction, TColor borderColor, bool fill) {
    if (fill && color != clNone) {
        if (mirrorColor == clNone) {
            DrawGradient(bitmap, canvas, r, color, colorTo, direction);
        } else {
            const int mid = r.top + RectHeight(r) / 2;
            DrawGradient(bitmap, canvas, RECT{r.left, r.top, r.right, mid}, color, colorTo, direction);
            DrawGradient(bitmap, canvas, RECT{r.left, mid, r.right, r.bottom}, mirrorColor, mirrorColorTo, direction);
        }
    }
    // Passing fill false makes this call draw only the frame.
    DrawGradientRect(bitmap, canvas, r, clNone, clNone, direction, borderColor, false);
}

// The margin trims both ends along the direction; b is the length of each faded end, and the rest
// is filled solid. Horizontally, gtLeft fades color to colorTo over the first b columns, then
// solid colorTo. gtRight is solid colorTo, then colorTo to color. Any other type uses b/2 at each
// end, fading to colorTo, with solid color between.
void DrawGradientLine(TBitmap* bitmap, TCanvas* canvas, RECT r, TColor color, TColor colorTo,
                      StyMenuUtil::TGradientDirection direction, TGradientType gradientType, int gradientWidth,
                      int margin) {
    if (colorTo == clNone) colorTo = color;
    TCanvas* target = TargetCanvas(bitmap, canvas);
    int b = gradientWidth;
    if (direction == StyMenuUtil::gdHorizontal) {
        r.left += margin;
        r.right -= margin;
        // When b covers the whole length it is capped to it and no solid part is drawn.
        if (b >= RectWidth(r)) {
            b = RectWidth(r);
        } else if (gradientType == gtLeft) {
            FillSolid(target, RECT{r.left + b, r.top, r.right, r.bottom}, colorTo);
        } else if (gradientType == gtRight) {
            FillSolid(target, RECT{r.left, r.top, r.right - b, r.bottom}, colorTo);
        } else {
            FillSolid(target, RECT{r.left + b / 2, r.top, r.right - b / 2, r.bottom}, color);
        }
        // A b of zero or less leaves only the solid fill.
        if (b <= 0) return;
        if (gradientType == gtLeft) {
            DrawGradient(bitmap, canvas, RECT{r.left, r.top, r.left + b, r.bottom}, color, colorTo, direction);
        } else if (gradientType == gtRight) {
            DrawGradient(bitmap, canvas, RECT{r.right - b, r.top, r.right, r.bottom}, colorTo, color, direction);
        } else {
            DrawGradient(bitmap, canvas, RECT{r.left, r.top, r.left + b / 2, r.bottom}, colorTo, color, direction);
            DrawGradient(bitmap, canvas, RECT{r.right - b / 2, r.top, r.right, r.bottom}, color, colorTo, direction);
        }
        return;
    }
    r.top += margin;
    r.bottom -= margin;
    // Vertically, gtBoth doubles b so each end gets the full gradientWidth. For example, width 10
    // on a 100-row line gives b 20, with solid rows from 10 to 90.
    if (gradientType == gtBoth) b *= 2;
    if (b >= RectHeight(r)) {
        b = RectHeight(r);
    } else if (gradientType == gtLeft) {
        FillSolid(target, RECT{r.left, r.top, r.right, r.bottom - b}, colorTo);
    } else if (gradientType == gtRight) {
        FillSolid(target, RECT{r.left, r.top + b, r.right, r.bottom}, colorTo);
    } else {
        FillSolid(target, RECT{r.left, r.top + b / 2, r.right, r.bottom - b / 2}, color);
    }
    if (b <= 0) return;
    if (gradientType == gtLeft) {
        DrawGradient(bitmap, canvas, RECT{r.left, r.bottom - b, r.right, r.bottom}, colorTo, color, direction);
    } else if (gradientType == gtRight) {
        DrawGradient(bitmap, canvas, RECT{r.left, r.top, r.right, r.top + b}, color, colorTo, direction);
    } else {
        DrawGradient(bitmap, canvas, RECT{r.left, r.top, r.right, r.top + b / 2}, colorTo, color, direction);
        DrawGradient(bitmap, canvas, RECT{r.left, r.bottom - b / 2, r.right, r.bottom}, color, colorTo, direction);
    }
}

// The returned wrapper owns the new font handle and frees it.
UniqueGdiObject<HFONT> CreateRotatedFont(TFont* font, int angle) {
    // The menus' captions take the system's default character set, whatever
    // the font asks for.
    LOGFONTW lf = AngledLogFont(font, angle);
    lf.lfCharSet = DEFAULT_CHARSET;
    return UniqueGdiObject<HFONT>(CreateFontIndirectW(&lf));
}
