/*
 * Draws button faces, colour gradients and masked stretched images onto a canvas or a raw DC.
 * DrawButtonFace paints either an edge drawn by DrawEdge or a hand-drawn bevel, and returns the
 * inner rectangle for the caption. GradientFillCanvas uses the GradientFill entry that
 * GradientFillEntry looks up once, and falls back to one solid band per column or row.
 * MaskedStretchBlt combines source and mask through a temporary bitmap so that white mask pixels
 * leave the destination showing. DrawButtonFace leaves the canvas pen and brush as it set them;
 * MaskedStretchBlt restores the destination settings it changes.
 */
#include "toolkit/graphics/DrawHelpers.h"

#include <algorithm>

#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

RECT DrawButtonFace(TCanvas* canvas, const RECT& client, int bevelWidth, TButtonStyle style, bool isRounded,
                    bool isDown, bool isFocused) {
    // bsAutoDetect follows the global NewStyleControls flag.
    const bool newStyle = style == bsNew || (style == bsAutoDetect && NewStyleControls);
    RECT r = client;
    if (newStyle) {
        canvas->Brush()->SetColor(clBtnFace);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
        // The face is filled first and DrawEdge draws over it, sunken when pressed.
        DrawEdge(canvas->Handle(), &r, isDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else {
        canvas->Pen()->SetColor(clWindowFrame);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Brush()->SetColor(clBtnFace);
        canvas->Brush()->SetStyle(bsSolid);
        // A 1-pixel window-frame border drawn with the pen, its inside filled with the face brush.
        canvas->Rectangle(r);
        if (isRounded) {
            // Corners in the face colour.
            canvas->SetPixel(r.left, r.top, clBtnFace);
            canvas->SetPixel(r.left, r.bottom - 1, clBtnFace);
            canvas->SetPixel(r.right - 1, r.top, clBtnFace);
            canvas->SetPixel(r.right - 1, r.bottom - 1, clBtnFace);
        }
        InflateRect(&r, -1, -1);
        if (isFocused) {
            // A focused button gets a second frame just inside the first, making the border 2
            // pixels thick.
            canvas->Rectangle(r);
            InflateRect(&r, -1, -1);
        }
        if (!isDown) {
            // Each pass draws highlight on the top and left, shadow on the right and bottom, then
            // shrinks by 1; it stops after bevelWidth passes or once the rectangle is under 2
            // pixels across.
            for (int i = 0; i < bevelWidth && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
                canvas->Pen()->SetColor(clBtnHighlight);
                // Polyline omits its final point, so the top edge stops before r.right - 1, where
                // the shadow line begins.
                canvas->Polyline({{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}});
                canvas->Pen()->SetColor(clBtnShadow);
                // Ending at r.left - 1 makes the bottom row reach r.left, since the last point is
                // not drawn.
                canvas->Polyline({{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}});
                InflateRect(&r, -1, -1);
            }
        } else {
            canvas->Pen()->SetColor(clBtnShadow);
            // Pressed: one shadow line along the left and top edges with no highlight.
            canvas->Polyline({{r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top}});
        }
    }
    // The caption area is inset 1 pixel top and left and 2 right and bottom, then moved by one
    // when pressed: client 0,0,75,25 gives 1,1,73,23, or 2,2,74,24 when down.
    RECT result{client.left + 1, client.top + 1, client.right - 2, client.bottom - 2};
    if (isDown) OffsetRect(&result, 1, 1);
    return result;
}

TGradientFillProc& GradientFillEntry() {
    // A function-local static, so msimg32 is loaded and GradientFill found once, on the first
    // call; the value is null if either step fails. The returned reference lets callers replace
    // the pointer for every later fill.
    static TGradientFillProc proc = [] {
        HMODULE module = LoadLibraryW(L"msimg32.dll");
        return module ? reinterpret_cast<TGradientFillProc>(
                            reinterpret_cast<void*>(GetProcAddress(module, "GradientFill")))
                      : nullptr;
    }();
    return proc;
}

void GradientFillCanvas(TCanvas* canvas, TColor start, TColor stop, const RECT& r, TGradientFillDirection direction) {
    // Empty or inverted rectangles draw nothing.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const COLORREF a = static_cast<COLORREF>(ColorToRGB(start)) & 0xFFFFFF;
    const COLORREF b = static_cast<COLORREF>(ColorToRGB(stop)) & 0xFFFFFF;
    HDC dc = canvas->Handle();
    const bool horizontal = direction == TGradientFillDirection::LeftToRight;
    if (TGradientFillProc fill = GradientFillEntry()) {
        TRIVERTEX v[2] = {};
        v[0].x = r.left;
        v[0].y = r.top;
        // TRIVERTEX channels are 16-bit, so each 8-bit value goes into the high byte: 0x80 becomes
        // 0x8000.
        v[0].Red = static_cast<COLOR16>(GetRValue(a) << 8);
        v[0].Green = static_cast<COLOR16>(GetGValue(a) << 8);
        v[0].Blue = static_cast<COLOR16>(GetBValue(a) << 8);
        v[1].x = r.right;
        v[1].y = r.bottom;
        v[1].Red = static_cast<COLOR16>(GetRValue(b) << 8);
        v[1].Green = static_cast<COLOR16>(GetGValue(b) << 8);
        v[1].Blue = static_cast<COLOR16>(GetBValue(b) << 8);
        // One rectangle whose corners are vertices 0 and 1.
        GRADIENT_RECT rect{0, 1};
        // If GradientFill fails, the band loop below paints instead.
        if (fill(dc, v, 2, &rect, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V)) return;
    }
    // Without msimg32: one band per column or row.
    const int length = horizontal ? r.right - r.left : r.bottom - r.top;
    for (int i = 0; i < length; ++i) {
        // Dividing by length - 1 makes the first band exactly start and the last exactly stop:
        // length 5, red 0 to 200 gives 0, 50, 100, 150, 200; a 1-pixel rectangle gets start alone.
        auto mix = [&](int ca, int cb) { return ca + (cb - ca) * i / std::max(length - 1, 1); };
        const UniqueBrush brush(CreateSolidBrush(
            RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)))));
        RECT band = horizontal ? RECT{r.left + i, r.top, r.left + i + 1, r.bottom}
                               : RECT{r.left, r.top + i, r.right, r.top + i + 1};
        FillRect(dc, &band, brush.get());
    }
}

void MaskedStretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, int srcW, int srcH, HDC maskDc,
                      int maskX, int maskY) {
    if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0) return;
    // Work image: the source stretched, with its transparent pixels black.
    const MemoryDc workDcScope(dst);
    HDC workDc = workDcScope.get();
    const UniqueBitmap work(CreateCompatibleBitmap(dst, w, h));
    // Declared after the bitmap and memory DC scopes, so it is destroyed before them.
    const SelectionScope workSelected(workDc, work.get());
    // COLORONCOLOR drops rows and columns instead of blending them, so stretched mask pixels stay
    // pure black or white.
    SetStretchBltMode(workDc, COLORONCOLOR);
    StretchBlt(workDc, 0, 0, w, h, src, srcX, srcY, srcW, srcH, SRCCOPY);
    // Mask bits read as black (0) and white (1) whether GDI takes them from
    // the mask's colour table or from the target's text and background
    // colours: set those to match.
    SetTextColor(workDc, RGB(0, 0, 0));
    SetBkColor(workDc, RGB(255, 255, 255));
    constexpr DWORD kAndNotSource = 0x00220326;  // DSna
    // Source AND NOT mask: where the mask is white the work pixel becomes black, elsewhere it
    // keeps the source; the mask is stretched from the same srcW by srcH area so the two line up.
    StretchBlt(workDc, 0, 0, w, h, maskDc, maskX, maskY, srcW, srcH, kAndNotSource);

    const COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dst, RGB(255, 255, 255));
    const int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    // Destination AND mask: white mask pixels keep the destination, black ones clear it to black.
    StretchBlt(dst, x, y, w, h, maskDc, maskX, maskY, srcW, srcH, SRCAND);
    // ORing the work image puts the source into the cleared pixels and adds nothing where it is
    // black, leaving the destination intact there.
    BitBlt(dst, x, y, w, h, workDc, 0, 0, SRCPAINT);
    SetStretchBltMode(dst, oldMode);
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBack);
}
