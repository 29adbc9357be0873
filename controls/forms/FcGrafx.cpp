/*
 * Draws bitmaps onto a canvas and fills rectangles with gradients through raw GDI calls. The
 * stretch helpers build a stretched copy and, where a key colour applies, a monochrome mask in
 * scratch bitmaps, then combine them on the canvas. The gradient fills paint colour bands into a
 * scratch bitmap, cover the rest by copying small pieces (replicated strips, mirrored quadrants)
 * and blit the result once. Colours are stepped in 16.16 fixed point per channel. A band grows
 * until its rounded colour changes and it has run past the step count from GradientStepCount.
 * PaintParentBackground has a control's parent paint itself into the control's DC.
 */
#include "controls/forms/FcGrafx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A temporary bitmap selected into a memory DC, both freed on every path.
class ScratchBitmap {
public:
    // Sizes are raised to at least 1, so a zero-sized request still yields a valid bitmap. Members
    // are built in declaration order and destroyed in reverse, so the bitmap is deselected before
    // it is deleted and is deleted before its DC.
    ScratchBitmap(HDC like, int w, int h, bool mono = false)
        : dc_(like),
          bmp_(mono ? CreateBitmap(std::max(w, 1), std::max(h, 1), 1, 1, nullptr)
                    : CreateCompatibleBitmap(like, std::max(w, 1), std::max(h, 1))),
          sel_(dc_.get(), bmp_.get()) {}
    HDC dc() const { return dc_.get(); }

private:
    MemoryDc dc_;
    UniqueBitmap bmp_;
    SelectionScope sel_;
};

// Text and background colours of a DC for the length of a scope.
class DcColors {
public:
    // Restores the previous colours when the scope ends, so the caller's DC settings survive.
    DcColors(HDC dc, COLORREF text, COLORREF back)
        : dc_(dc), text_(SetTextColor(dc, text)), back_(SetBkColor(dc, back)) {}
    ~DcColors() {
        SetTextColor(dc_, text_);
        SetBkColor(dc_, back_);
    }
    DcColors(const DcColors&) = delete;
    DcColors& operator=(const DcColors&) = delete;

private:
    HDC dc_;
    COLORREF text_, back_;
};

// The stretched image and its mask (white where the image has the key).
struct MaskedImage {
    MaskedImage(HDC target, TBitmap* bitmap, const RECT& src, int w, int h, TColor key)
        : image(target, w, h), mask(target, w, h, true) {
        // COLORONCOLOR drops pixels instead of blending them, so stretched key pixels stay exactly
        // the key colour and the mask still finds them.
        SetStretchBltMode(image.dc(), COLORONCOLOR);
        StretchBlt(image.dc(), 0, 0, w, h, bitmap->Canvas()->Handle(), src.left, src.top, Width(src), Height(src),
                   SRCCOPY);
        // Copying colour to monochrome turns pixels equal to the DC's background colour white and
        // all others black, which is how the key becomes the mask. Only the low 24 bits are
        // colour.
        const COLORREF old = SetBkColor(image.dc(), static_cast<COLORREF>(ColorToRGB(key)) & 0xFFFFFF);
        BitBlt(mask.dc(), 0, 0, w, h, image.dc(), 0, 0, SRCCOPY);
        SetBkColor(image.dc(), old);
    }
    ScratchBitmap image;
    ScratchBitmap mask;
};

struct Channels {
    int v[3];
};
// Each channel is split into 16.16 fixed point, with red taken from the low byte: 0x0000FF splits
// to red 255<<16 and green and blue 0.
Channels Split(TColor rgb) { return {{(rgb & 0xFF) << 16, ((rgb >> 8) & 0xFF) << 16, ((rgb >> 16) & 0xFF) << 16}}; }
Channels StepTo(const Channels& from, TColor target, int positions) {
    const Channels t = Split(target);
    Channels s{};
    // The per-position increment that reaches target after the given number of steps; zero or
    // negative positions give no step. From 0 to 255 over 256 positions the step is (255<<16)/256
    // = 65280, just under one level per position.
    for (int i = 0; i < 3; ++i) s.v[i] = positions > 0 ? (t.v[i] - from.v[i]) / positions : 0;
    return s;
}
void Advance(Channels& c, const Channels& s) {
    for (int i = 0; i < 3; ++i) c.v[i] += s.v[i];
}
COLORREF Rgb(const Channels& c) {
    // Drops the fraction and clamps, so rounding drift past the target cannot wrap a byte.
    auto ch = [](int v) { return static_cast<BYTE>(std::clamp(v >> 16, 0, 255)); };
    return RGB(ch(c.v[0]), ch(c.v[1]), ch(c.v[2]));
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
    const UniqueBrush brush(CreateSolidBrush(color));
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush.get());
}

void FillQuad(HDC dc, POINT a, POINT b, POINT c, POINT d, COLORREF color) {
    const UniqueBrush brush(CreateSolidBrush(color));
    const SelectionScope sel(dc, brush.get());
    // The null pen keeps the polygon from getting an outline in whatever pen the DC holds.
    const SelectionScope pen(dc, GetStockObject(NULL_PEN));
    const POINT pts[4] = {a, b, c, d};
    Polygon(dc, pts, 4);
}

enum class Axis { X, Y };

// Bands of one gradient pass along one axis, 8 pixels across: from Stop at
// position p down to Start at the lower bound.
void GradientPass(HDC dc, Axis axis, int p, int lower, TColor from, TColor to, int count) {
    // A band keeps its colour until the rounded colour differs and more than count positions have
    // passed, so count 2 gives bands of three pixels or more. newP is held at lower - 1, so the
    // last band reaches edge 0 when lower is 1.
    if (p < lower) return;
    Channels c = Split(from);
    const Channels step = StepTo(c, to, p - lower + 1);
    while (p >= lower) {
        const int bandStart = p;
        const COLORREF band = Rgb(c);
        int k = 0;
        do {
            --p;
            Advance(c, step);
            ++k;
        } while (p >= lower && (Rgb(c) == band || k <= count));
        const int newP = std::max(p, lower - 1);
        if (axis == Axis::X)
            Fill(dc, newP, 0, bandStart, 8, band);
        else
            Fill(dc, 0, newP, 8, bandStart, band);
    }
}

// The axis is given, not guessed from which coordinate is non-zero: a strip
// one pixel long has both coordinates 0.
void LinearGradientStrip(HDC dc, Axis axis, int coordinate, int length, TColor start, TColor stop, int count) {
    // A coordinate of -1 means an end gradient over the whole strip, with stop at the far edge
    // fading to start at edge 1. Otherwise pass one runs stop to start from coordinate+1 down, and
    // pass two runs start at length down to stop at coordinate+2, so stop sits at the centre. For
    // length 20 and centre 10, pass one covers edges 11 to 0 and pass two covers 20 to 11.
    const int p = coordinate == -1 ? length : coordinate + 1;
    GradientPass(dc, axis, p, 1, stop, start, count);
    // The far half of a centre gradient; nothing is left of it when the
    // strip is shorter than centre + 2 (and its step would divide by zero).
    if (coordinate > 0 && length >= coordinate + 2) GradientPass(dc, axis, length, coordinate + 2, start, stop, count);
}

// Doubles the painted block by copying it onto itself, height first and then width: with a width
// of 100, a strip 8 wide grows to 16, 32, 64 and then 100. Both filled sizes must be positive for
// the loop to progress; FillBandedGradient returns early on a zero width or height.
void ReplicateBlock(HDC dc, int x0, int y0, DWORD rop, int filledH, int filledW, int totalH, int totalW) {
    while (filledH < totalH || filledW < totalW) {
        if (filledH < totalH) {
            const int h = std::min(filledH, totalH - filledH);
            BitBlt(dc, x0, y0 + filledH, filledW, h, dc, x0, y0, rop);
            filledH += h;
        } else {
            const int w = std::min(filledW, totalW - filledW);
            BitBlt(dc, x0 + filledW, y0, w, filledH, dc, x0, y0, rop);
            filledW += w;
        }
    }
}

// Paints the top-left quadrant as nested L-shaped bands, stop at the centre stepping to start at
// the corner, over m steps in which both radii shrink to 0 together. For w 100, h 60 and no inset,
// hx 49 and hy 29 give m 50, so x moves about 0.98 and y about 0.58 per step. An inset shortens
// one radius, so the first band stretches along that axis.
void BoxGradientQuadrant(HDC dc, int w, int h, int insetX, int insetY, TColor start, TColor stop, int count) {
    // Equal colours, or a box too small to band, get a flat fill in the start colour.
    if (start == stop || w < 5 || h <= 4) {
        Fill(dc, 0, 0, w + 1, h + 1, RGB(start & 0xFF, (start >> 8) & 0xFF, (start >> 16) & 0xFF));
        return;
    }
    int hx = (w - 1) >> 1, hy = (h - 1) >> 1;
    const int xe = hx + 1, ye = hy + 1;
    hx -= insetX;
    hy -= insetY;
    const int m = std::max(hx, hy) + 1;
    Channels c = Split(stop);
    const Channels step = StepTo(c, start, m);
    int x16 = hx << 16, y16 = hy << 16;
    const int dx = (hx << 16) / m, dy = (hy << 16) / m;
    int px = xe, py = ye;
    for (int steps = 0; px >= 0 || py >= 0;) {
        const COLORREF band = Rgb(c);
        int k = 0;
        do {
            x16 -= dx;
            y16 -= dy;
            Advance(c, step);
            ++k;
            ++steps;
        } while ((x16 >= 0 || y16 >= 0) && (Rgb(c) == band || k <= count) && steps <= m + 1);
        int x = x16 >> 16, y = y16 >> 16;
        // The steps cap ends the loop if rounding keeps a radius from going negative, and the last
        // band is forced out to the corner at 0,0.
        const bool last = (x16 < 0 && y16 < 0) || steps > m + 1;
        if (last) x = y = 0;
        // Each band is an L: a horizontal strip above the previous top edge and a vertical strip
        // left of the previous left edge, both running to the centre at xe, ye.
        if (y != py) Fill(dc, std::max(x, 0), std::max(y, 0), xe, py, band);
        if (x != px) Fill(dc, std::max(x, 0), py, px, ye, band);
        px = x;
        py = y;
        if (last) break;
    }
}

// Flips the top-left quadrant down into the bottom-left, then flips the whole left half across
// into the right half; negative extents make StretchBlt mirror the copy.
void MirrorQuadrant(HDC dc, int x, int y, DWORD rop, int h, int w) {
    const int hw = w >> 1, hh = h >> 1, odd = hw & 1;
    StretchBlt(dc, x, y + h - 1, hw + 1, -hh, dc, x, y, hw, hh, rop);
    StretchBlt(dc, x + w - 1, y, -hw - odd, h, dc, x, y, hw - odd, h, rop);
}

// A negative w runs the gradient from the right edge, which gdDiagonalDown uses. n, the diagonal
// length plus one, is the number of colour steps, while x and y cover the full width and height in
// half of them. Pass 0 therefore paints the triangle along the x0 side and the bottom, and pass 1
// paints the one along the top and the xe side, carrying the colour on without a reset. For w 30
// and h 40, n is 51 and half is 25, so x moves 1.2 px and y moves 1.6 px per step.
void DiagonalGradientBands(HDC dc, int w, int h, TColor start, TColor stop, int count) {
    const bool up = w >= 0;
    const int aw = std::abs(w);
    const int x0 = up ? 0 : aw, xe = up ? aw : 0;
    const TColor from = up ? start : stop, to = up ? stop : start;
    const int n = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
    const int half = std::max(n >> 1, 1);
    Channels c = Split(from);
    const Channels step = StepTo(c, to, n);
    // The 64-bit shift keeps aw << 16 from overflowing an int for widths over 32767.
    const int dx = (up ? 1 : -1) * static_cast<int>((static_cast<int64_t>(aw) << 16) / half);
    const int dy = static_cast<int>((static_cast<int64_t>(h) << 16) / half);
    for (int pass = 0; pass < 2; ++pass) {
        int x16 = x0 << 16, y16 = h << 16, px = x0, py = h;
        while (true) {
            const COLORREF band = Rgb(c);
            int k = 0;
            do {
                x16 += dx;
                y16 -= dy;
                Advance(c, step);
                ++k;
            } while (y16 >= 0 && (Rgb(c) == band || k <= count));
            // Once y falls below 0, the band is closed off at the corner and the pass ends.
            if (y16 < 0) {
                if (pass == 0)
                    FillQuad(dc, {x0, 0}, {x0, py}, {px, h}, {xe, h}, band);
                else
                    FillQuad(dc, {xe, 0}, {px, 0}, {xe, py}, {xe, 0}, band);
                break;
            }
            const int x = x16 >> 16, y = y16 >> 16;
            if (y < py || x != px) {
                if (pass == 0)
                    FillQuad(dc, {x0, y}, {x0, py}, {px, h}, {x, h}, band);
                else
                    FillQuad(dc, {x, 0}, {px, 0}, {xe, py}, {xe, y}, band);
            }
            px = x;
            py = y;
        }
    }
}

}  // namespace

// Turns a colour step into the minimum number of extra positions per band: values up to 8 are
// pixel counts, and larger ones divide the colour range. colorStep 16 gives 15 for a linear
// gradient and 16 for a box; 0 and 1 give 0, so bands then change with the colour alone.
int GradientStepCount(BYTE colorStep, bool boxGradient) {
    const int pixels = colorStep <= 8 ? colorStep : (boxGradient ? 256 : 255) / colorStep + 1;
    return std::max(pixels - 1, 0);
}

void TransparentStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor) {
    const int w = Width(dest), h = Height(dest);
    if (w <= 0 || h <= 0 || bitmap->Empty()) return;
    HDC target = canvas->Handle();
    MaskedImage m(target, bitmap, src, w, h, transparentColor);
    // Blacks out the image's key pixels: with text white and background black, the mask's white
    // bits become black in the AND. A black key is already black, so this step is skipped.
    if (transparentColor != 0) {
        const DcColors colors(m.image.dc(), RGB(255, 255, 255), RGB(0, 0, 0));
        BitBlt(m.image.dc(), 0, 0, w, h, m.mask.dc(), 0, 0, SRCAND);
    }
    // The mask must turn into white (keep) and black (clear) whatever the
    // canvas's own font and brush colours are.
    const TCopyMode callerMode = canvas->CopyMode();
    {
        // With text black and background white, the AND keeps the canvas where the mask is white
        // (the key) and clears it to black elsewhere. The OR then adds the image into the cleared
        // parts, and its blacked-out key pixels leave the canvas unchanged.
        const DcColors colors(target, RGB(0, 0, 0), RGB(255, 255, 255));
        canvas->SetCopyMode(cmSrcAnd);
        BitBlt(target, dest.left, dest.top, w, h, m.mask.dc(), 0, 0, cmSrcAnd);
        canvas->SetCopyMode(cmSrcPaint);
        BitBlt(target, dest.left, dest.top, w, h, m.image.dc(), 0, 0, cmSrcPaint);
    }
    canvas->SetCopyMode(callerMode);
}

void MaskedStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor transparentColor) {
    const int w = Width(dest), h = Height(dest);
    if (w <= 0 || h <= 0 || bitmap->Empty()) return;
    HDC target = canvas->Handle();
    MaskedImage m(target, bitmap, src, w, h, transparentColor);
    // The combining is left to MaskedStretchBlt, given the stretched image and its mask.
    MaskedStretchBlt(target, dest.left, dest.top, w, h, m.image.dc(), 0, 0, Width(src), Height(src), m.mask.dc(), 0, 0);
}

void SmartStretchBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT src, TColor, int borderWidth) {
    const int dW = Width(dest), dH = Height(dest), sW = Width(src), sH = Height(src);
    if (dW <= 0 || dH <= 0 || bitmap->Empty()) return;
    HDC target = canvas->Handle();
    HDC s = bitmap->Canvas()->Handle();
    // When the sizes are equal, the bitmap is copied unscaled from its origin.
    if (dW == sW && dH == sH) {
        BitBlt(target, dest.left, dest.top, dW, dH, s, 0, 0, SRCCOPY);
        return;
    }
    // The border defaults to 6 for a negative width and is cut to half the smaller of the source
    // and destination sizes, but kept at least 1: dW 10, sW 40 and border 6 give bx 5.
    int b = borderWidth < 0 ? 6 : borderWidth;
    int bx = b, by = b;
    if (std::min(dW, sW) < 2 * b) bx = std::min(dW, sW) / 2;
    if (std::min(dH, sH) < 2 * b) by = std::min(dH, sH) / 2;
    bx = std::max(bx, 1);
    by = std::max(by, 1);
    // The image is built in a scratch bitmap, so the target receives one finished copy.
    ScratchBitmap t(target, dW, dH);
    HDC d = t.dc();
    SetStretchBltMode(d, HALFTONE);
    // GDI expects the brush origin to be set again after switching to HALFTONE.
    SetBrushOrgEx(d, 0, 0, nullptr);
    // With equal heights, the left and right border columns are copied whole. Otherwise the four
    // corners are copied at half the smaller height, and the columns between them are stretched
    // vertically.
    if (dH == sH) {
        BitBlt(d, 0, 0, bx, dH, s, 0, 0, SRCCOPY);
        BitBlt(d, dW - bx, 0, bx, dH, s, sW - bx, 0, SRCCOPY);
    } else {
        const int hh = std::min(sH, dH) / 2;
        BitBlt(d, 0, 0, bx, hh, s, 0, 0, SRCCOPY);
        BitBlt(d, 0, dH - hh, bx, hh, s, 0, sH - hh, SRCCOPY);
        BitBlt(d, dW - bx, 0, bx, hh, s, sW - bx, 0, SRCCOPY);
        BitBlt(d, dW - bx, dH - hh, bx, hh, s, sW - bx, sH - hh, SRCCOPY);
        StretchBlt(d, 0, by, bx, dH - 2 * by, s, 0, by, bx, sH - 2 * by, SRCCOPY);
        StretchBlt(d, dW - bx, by, bx, dH - 2 * by, s, sW - bx, by, bx, sH - 2 * by, SRCCOPY);
    }
    // The top and bottom edges are stretched from a single source column at x = bx, and the centre
    // is stretched from the whole interior.
    StretchBlt(d, bx, 0, dW - 2 * bx, by, s, bx, 0, 1, by, SRCCOPY);
    StretchBlt(d, bx, dH - by, dW - 2 * bx, by, s, bx, sH - by, 1, by, SRCCOPY);
    StretchBlt(d, bx, by, dW - 2 * bx, dH - 2 * by, s, bx, by, sW - 2 * bx, sH - 2 * by, SRCCOPY);
    BitBlt(target, dest.left, dest.top, dW, dH, d, 0, 0, SRCCOPY);
}

void TileTransparentBitmap(TCanvas* canvas, TBitmap* bitmap, RECT dest, TColor transparentColor) {
    const int bw = bitmap->Width(), bh = bitmap->Height();
    if (bw <= 0 || bh <= 0) return;
    // Tiles start at the top-left corner. Tiles at the right and bottom edges are cut, not shrunk,
    // by shortening both rectangles, so they show the bitmap's top-left part at 1:1.
    for (int y = dest.top; y < dest.bottom; y += bh)
        for (int x = dest.left; x < dest.right; x += bw) {
            const int tw = std::min(bw, static_cast<int>(dest.right) - x),
                      th = std::min(bh, static_cast<int>(dest.bottom) - y);
            TransparentStretchBitmap(canvas, bitmap, {x, y, x + tw, y + th}, {0, 0, tw, th}, transparentColor);
        }
}

void CopyBitmapToOrigin(TCanvas* canvas, TBitmap* bitmap, RECT dest, RECT, TColor) {
    if (bitmap->Empty()) return;
    // Copies unscaled from the bitmap's origin at the size of dest; the source rectangle and
    // colour are not used.
    BitBlt(canvas->Handle(), dest.left, dest.top, Width(dest), Height(dest), bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void PaintParentBackground(TControl* control, HDC dc, bool invalidateParent) {
    TWinControl* parent = control->Parent();
    if (!parent) return;
    {
        // Moves the viewport origin back by the control's position so the parent paints in its own
        // coordinates, and clips to the parent's client area; the saved DC state undoes both.
        const SavedDcState saved(dc);
        POINT org;
        GetViewportOrgEx(dc, &org);
        SetViewportOrgEx(dc, org.x - control->Left(), org.y - control->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, parent->ClientWidth(), parent->ClientHeight());
        parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        parent->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    // The parent is invalidated only when asked, and only if it is neither a TCustomControl nor a
    // TCustomForm.
    if (invalidateParent && !dynamic_cast<TCustomControl*>(parent) && !dynamic_cast<TCustomForm*>(parent))
        parent->Invalidate();
}

void PaintParentBackgroundOnCanvas(TControl* control, TCanvas* canvas, bool invalidateParent) {
    PaintParentBackground(control, canvas->Handle(), invalidateParent);
}

void FillGradient(TCanvas* canvas, RECT bounds, TGradientDirection direction, TColor startColor, TColor stopColor,
                  BYTE colorStep) {
    // The two End directions go to the toolkit's smooth fill, gdHorizontalEnd top to bottom and
    // gdVerticalEnd left to right; every other direction is banded.
    if (direction == gdHorizontalEnd)
        GradientFillCanvas(canvas, startColor, stopColor, bounds, TGradientFillDirection::TopToBottom);
    else if (direction == gdVerticalEnd)
        GradientFillCanvas(canvas, startColor, stopColor, bounds, TGradientFillDirection::LeftToRight);
    else
        FillBandedGradient(canvas, bounds, direction, startColor, stopColor, colorStep);
}

void FillBandedGradient(TCanvas* canvas, RECT bounds, TGradientDirection direction, TColor startColor, TColor stopColor,
                        BYTE colorStep) {
    // ColorToRGB turns system colours into plain RGB before they are split into channels. Absolute
    // sizes let reversed rectangles work, and the result is copied to the top-left corner of the
    // normalised rectangle.
    const TColor start = ColorToRGB(startColor), stop = ColorToRGB(stopColor);
    const int w = std::abs(Width(bounds)), h = std::abs(Height(bounds));
    if (w == 0 || h == 0) return;
    HDC target = canvas->Handle();
    ScratchBitmap bmp(target, w, h);
    HDC dc = bmp.dc();
    const COLORREF startRgb = static_cast<COLORREF>(start) & 0xFFFFFF;
    const int linear = GradientStepCount(colorStep, false), box = GradientStepCount(colorStep, true);
    switch (direction) {
        case gdDiagonalUp:
        case gdDiagonalDown:
            if (start == stop)
                Fill(dc, 0, 0, w, h, startRgb);
            else
                DiagonalGradientBands(dc, direction == gdDiagonalDown ? -w : w, h, start, stop, linear);
            break;
        case gdHorizontalEnd:
        case gdHorizontalCenter:
            // Horizontal gradients change along y, so one strip 8 wide is painted and then
            // replicated across the width; the vertical cases do the same with a strip 8 high.
            LinearGradientStrip(dc, Axis::Y, direction == gdHorizontalEnd ? -1 : h / 2, h, start, stop, linear);
            ReplicateBlock(dc, 0, 0, SRCCOPY, h, 8, h, w);
            break;
        case gdVerticalEnd:
        case gdVerticalCenter:
            LinearGradientStrip(dc, Axis::X, direction == gdVerticalEnd ? -1 : w / 2, w, start, stop, linear);
            ReplicateBlock(dc, 0, 0, SRCCOPY, 8, w, h, w);
            break;
        case gdHorizontalBox:
            Fill(dc, 0, 0, w, h, startRgb);
            // Box gradients paint one quadrant and mirror it into the other three. gdHorizontalBox
            // shortens the x radius by a quarter of the width, gdVerticalBox shortens the y radius
            // by a quarter of the height, and gdBigSquareBox shortens both.
            BoxGradientQuadrant(dc, w, h, w >> 2, 0, start, stop, box);
            MirrorQuadrant(dc, 0, 0, SRCCOPY, h, w);
            break;
        case gdVerticalBox:
            BoxGradientQuadrant(dc, w, h, 0, h >> 2, start, stop, box);
            MirrorQuadrant(dc, 0, 0, SRCCOPY, h, w);
            break;
        case gdSquareBox:
            Fill(dc, 0, 0, w, h, startRgb);
            BoxGradientQuadrant(dc, w, h, 0, 0, start, stop, box);
            MirrorQuadrant(dc, 0, 0, SRCCOPY, h, w);
            break;
        case gdBigSquareBox:
            BoxGradientQuadrant(dc, w, h, w >> 2, h >> 2, start, stop, box);
            MirrorQuadrant(dc, 0, 0, SRCCOPY, h, w);
            break;
    }
    BitBlt(target, std::min(bounds.left, bounds.right), std::min(bounds.top, bounds.bottom), w, h, dc, 0, 0, SRCCOPY);
}
