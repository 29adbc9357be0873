/*
 * Finds and paints the background behind skinned controls, and paints a windowed control's graphic
 * children through an off-screen buffer. GetBgInfoFromControl asks the control for a
 * TBackgroundInfo by skin command. When no skin answers, it either paints the control into the
 * target or falls back to a fill colour. PaintGraphicControls uses that answer to prefill each
 * child's rectangle in a white 32-bit buffer, lets each child paint there, then copies the
 * children to the DC. A file-level flag blocks reentry.
 */
#include "imaging/ParentBackground.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

// Set while PaintGraphicControls runs: a child's painting that calls it
// again gets nothing.
bool paintingGraphicControls = false;

// Clears the flag on every way out, including an exception from a child's paint.
class ReentryScope {
public:
    ReentryScope() { paintingGraphicControls = true; }
    ~ReentryScope() { paintingGraphicControls = false; }
    ReentryScope(const ReentryScope&) = delete;
    ReentryScope& operator=(const ReentryScope&) = delete;
};

// The buffer PaintGraphicControls paints the children in, kept by the
// thread: one of a form's size would be made at each paint of the form, and
// fresh memory of that size costs much more than whitening it. It serves a
// control of Width x Height when every child lies inside that size (a larger
// store then paints the same), whitened there as a new one would be; null
// when it cannot serve.
TBitmap* KeptBuffer(int width, int height, const std::vector<TControl*>& children) {
    // A control with no area gets no kept buffer.
    if (width <= 0 || height <= 0) return nullptr;
    for (const TControl* child : children) {
        const RECT b = child->BoundsRect();
        // A child reaching past the size could paint into pixels a larger kept buffer still holds
        // from earlier paints rather than fresh white, so the request is refused.
        if (b.left < 0 || b.top < 0 || b.right > width || b.bottom > height) return nullptr;
    }
    thread_local std::unique_ptr<TBitmap> kept;
    const int64_t area = static_cast<int64_t>(width) * height;
    // The buffer is remade when it is too small either way, or when it holds more than four times
    // the needed area. Example: for 100x100 (10,000), a kept 200x200 (40,000) is reused, while
    // 201x200 is remade.
    if (!kept || kept->Width() < width || kept->Height() < height ||
        static_cast<int64_t>(kept->Width()) * kept->Height() > 4 * area) {
        // Room for a few steps of a control that grows.
        kept.reset();
        // Example: 800x600 makes a 900x675 buffer.
        kept = CreateBmp32(width + width / 8, height + height / 8);
    }
    // GDI drawing still pending into the DIB finishes before its memory is written directly.
    GdiFlush();
    const Pixel32 white = PixelFromColor(clWhite);
    // Only the width x height corner is whitened; the rest of a larger buffer keeps old pixels.
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<Pixel32*>(kept->ScanLine(y));
        std::fill(row, row + width, white);
    }
    return kept.get();
}

RECT Moved(RECT r, int dx, int dy) {
    OffsetRect(&r, dx, dy);
    return r;
}

// The tool bar's button, check and drop-down buttons paint themselves.
bool IsSelfPaintedToolButton(TControl* child) {
    // The class name is compared exactly, so classes derived from TToolButton are not excluded.
    return child->ClassName() == L"TToolButton" && ReadOrdProp(child, L"Style") < 3;
}

bool TakesPart(HDC dc, TControl* child, const POINT& offset) {
    if (!child->Visible() || !dynamic_cast<TGraphicControl*>(child)) return false;
    if (child->Width() < 1 || child->Height() < 1 || child->HasState(csDestroying)) return false;
    if (IsSelfPaintedToolButton(child)) return false;
    // The offset moves the child's parent-relative bounds into the DC's coordinates.
    const RECT bounds = Moved(child->BoundsRect(), offset.x, offset.y);
    return RectVisible(dc, &bounds) != FALSE;
}

TColor ChildBackground(TControl* child) {
    const LRESULT answer = PerformSkinCommand(child, scmGetBgColor, 0);
    // A skin answering 0 is read as no answer, and the control's own Color is used.
    return answer != 0 ? static_cast<TColor>(answer) : child->Color();
}

}  // namespace

void PaintBackgroundIntoTarget(TBackgroundInfo& info, HWND wnd, TControl* control) {
    HDC dc = info.TargetDC;
    if (!dc) return;
    SavedDcState state(dc);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    // Logical points land OffsetX and OffsetY up and left in the target. info.Rect is moved the
    // other way in place, so the caller sees the moved rectangle, and it becomes the clip in
    // logical coordinates.
    SetViewportOrgEx(dc, origin.x - info.OffsetX, origin.y - info.OffsetY, nullptr);
    OffsetRect(&info.Rect, info.OffsetX, info.OffsetY);
    IntersectClipRect(dc, info.Rect.left, info.Rect.top, info.Rect.right, info.Rect.bottom);
    const WPARAM w = reinterpret_cast<WPARAM>(dc);
    // The window handle takes precedence; the control is used only when no window is given.
    if (wnd) {
        SendMessageW(wnd, WM_ERASEBKGND, w, 0);
        SendMessageW(wnd, WM_PAINT, w, 0);
    } else if (control) {
        control->Perform(WM_ERASEBKGND, w, 0);
        control->Perform(WM_PAINT, w, 0);
    }
}

bool GetBgInfoFromControl(TBackgroundInfo& info, TControl* control, bool drawRequested) {
    if (!control) return false;
    // The caller's DrawRequested is kept before the command can overwrite it. It decides whether
    // the control paints itself when no skin answers.
    const bool wanted = info.DrawRequested;
    info.Kind = 0;
    info.DrawRequested = drawRequested;
    const LPARAM address = reinterpret_cast<LPARAM>(&info);
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win && win->HandleAllocated())
        SendSkinCommand(win->Handle(), scmGetBgInfo, address);
    else
        control->Perform(SM_SKINCMD, SkinCommand(scmGetBgInfo), address);
    // Kind stays 0 only when no skin handler filled the record in.
    if (info.Kind != 0) return true;
    if (wanted) {
        PaintBackgroundIntoTarget(info, nullptr, control);
        return false;
    }
    info.Kind = 1;
    const LRESULT answer = control->Perform(SM_SKINCMD, SkinCommand(scmGetBgColor), 0);
    info.FillColor = answer != 0 ? static_cast<TColor>(answer) : ColorToRGB(control->Color());
    // The fill goes to TargetDC, and only when drawing was requested and a bitmap is present.
    if (info.DrawRequested && info.Bitmap) FillRectWithColor(info.TargetDC, info.Rect, info.FillColor);
    return false;
}

void BgInfoToCacheInfo(const TBackgroundInfo& info, TCacheInfo& cacheInfo) {
    cacheInfo.X = info.OffsetX;
    cacheInfo.Y = info.OffsetY;
    // Only kind 2 passes its bitmap on and marks the cache ready; every other kind becomes a plain
    // colour.
    if (info.Kind == 2) {
        cacheInfo.Bmp = info.Bitmap;
        cacheInfo.FillColor = clFuchsia;
        cacheInfo.Ready = true;
    } else {
        cacheInfo.Bmp = nullptr;
        cacheInfo.FillColor = ColorToRGB(info.FillColor);
        cacheInfo.Ready = false;
    }
}

void FillRectWithColor(HDC dc, const RECT& r, TColor color) {
    SavedDcState state(dc);
    UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color))));
    FillRect(dc, &r, brush.get());
}

void FillBorderStrips(HDC dc, const RECT& r, int wl, int wt, int wr, int wb, TColor color) {
    UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color))));
    // The strips are top (full width), left (below the top), bottom (right of the left) and right
    // (between top and bottom). They do not overlap.
    const RECT strips[] = {
        {r.left, r.top, r.right, r.top + wt},
        {r.left, r.top + wt, r.left + wl, r.bottom},
        {r.left + wl, r.bottom - wb, r.right, r.bottom},
        {r.right - wr, r.top + wt, r.right, r.bottom - wb},
    };
    for (const RECT& s : strips) FillRect(dc, &s, brush.get());
}

void BitBltBorder(HDC dstDC, int x, int y, int width, int height, HDC srcDC, int srcX, int srcY, int thickness) {
    const int t = thickness;
    if (t <= 0) return;
    // Left runs full height, top and bottom lie between the side strips, and right runs below the
    // top. Example: width 10 and thickness 3 give a bottom strip 4 wide.
    const RECT strips[] = {
        {x, y, t, height},
        {x + t, y, width - t, t},
        {x + width - t, y + t, t, height - t},
        {x + t, y + height - t, width - 2 * t, t},
    };
    // Each strip as (left, top, width, height).
    for (const RECT& s : strips)
        if (s.right > 0 && s.bottom > 0)
            BitBlt(dstDC, s.left, s.top, s.right, s.bottom, srcDC, srcX + s.left - x, srcY + s.top - y, SRCCOPY);
}

// Removes the area of each visible graphic child, moved by the offset, from the DC's clip.
void ExcludeGraphicControlsClip(HDC dc, TWinControl* control, int, int offsetX, int offsetY) {
    if (!control) return;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        if (!child->Visible() || !dynamic_cast<TGraphicControl*>(child)) continue;
        const RECT b = Moved(child->BoundsRect(), offsetX, offsetY);
        ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
    }
}

void PaintGraphicControls(HDC dc, TWinControl* control, int, const POINT& offset, void*, bool onlyWhenVisible) {
    // Checked before ReentryScope, so a nested call returns without touching the flag the outer
    // call holds.
    if (paintingGraphicControls || !control) return;
    ReentryScope reentry;
    if (onlyWhenVisible && !control->Visible()) return;
    if (control->ControlCount() == 0) return;
    RECT clip{};
    // When nothing is visible, the control is only told it is half visible and no child is
    // painted.
    if (GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip)) {
        PerformSkinCommand(control, scmSetHalfVisible, 0);
        return;
    }
    TBackgroundInfo info;
    info.Kind = 0;
    info.DrawRequested = false;
    // With both DrawRequested flags false, this only asks. It never paints or fills the target.
    GetBgInfoFromControl(info, control, false);

    std::vector<TControl*> taking;
    for (int i = 0; i < control->ControlCount(); ++i)
        if (TakesPart(dc, control->Controls(i), offset)) taking.push_back(control->Controls(i));
    if (taking.empty()) return;

    auto* form = dynamic_cast<TCustomForm*>(control);
    const bool mdiMain = form && form->FormStyle() == fsMDIForm;
    // The buffer is a 32-bit DIB of the control's size, white.
    std::unique_ptr<TBitmap> own;
    // A child lying outside the control makes KeptBuffer refuse, and a fresh buffer is made that
    // is freed on return.
    TBitmap* buffer = KeptBuffer(control->Width(), control->Height(), taking);
    if (!buffer) {
        own = CreateBmp32(control->Width(), control->Height());
        buffer = own.get();
    }
    HDC bufferDc = buffer->Canvas()->Handle();
    for (TControl* child : taking) {
        const RECT b = child->BoundsRect();
        // Prefill order: an opaque child's own background, else the parent's fill colour (kind 1),
        // else the parent's bitmap shifted by the info's offsets.
        if (child->ControlStyle().Contains(csOpaque))
            FillRectWithColor(bufferDc, b, ChildBackground(child));
        else if (info.Kind == 1)
            FillRectWithColor(bufferDc, b, info.FillColor);
        else if (info.Bitmap)
            BitBlt(bufferDc, b.left, b.top, b.right - b.left, b.bottom - b.top, info.Bitmap->Canvas()->Handle(),
                   b.left + info.OffsetX, b.top + info.OffsetY, SRCCOPY);
    }
    // The parent's csPaintCopy is lent to each child for its paint, and the child's own flag is
    // restored afterwards.
    const bool paintCopy = control->ControlState().Contains(csPaintCopy);
    for (TControl* child : taking) {
        if (mdiMain && child->Align() != alNone) PerformSkinCommand(child, scmForceRepaint, 0);
        const RECT b = Moved(child->BoundsRect(), offset.x, offset.y);
        if (!RectVisible(dc, &b)) PerformSkinCommand(child, scmSetHalfVisible, 0);
        SavedDcState state(bufferDc);
        // With the origin at the child's top-left and the clip at its size, the child paints at
        // its own origin.
        SetViewportOrgEx(bufferDc, child->Left(), child->Top(), nullptr);
        IntersectClipRect(bufferDc, 0, 0, child->Width(), child->Height());
        const bool hadPaintCopy = child->ControlState().Contains(csPaintCopy);
        child->ControlState().Set(csPaintCopy, paintCopy);
        try {
            child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bufferDc), 0);
        } catch (...) {
            // A child that fails to paint leaves its prefilled background.
        }
        child->ControlState().Set(csPaintCopy, hadPaintCopy);
    }
    for (TControl* child : taking) {
        // A child whose top-left pixel is RGB(255, 0, 255) after painting is not copied, so the
        // target keeps what it had there.
        if (GetPixel(bufferDc, child->Left(), child->Top()) == RGB(255, 0, 255)) continue;
        BitBlt(dc, child->Left() + offset.x, child->Top() + offset.y, child->Width(), child->Height(), bufferDc,
               child->Left(), child->Top(), SRCCOPY);
    }
}
