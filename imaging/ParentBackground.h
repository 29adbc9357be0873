// What lies behind a partly transparent control: asking a parent control
// for its background (the window-handle form, which falls back on the skin
// manager's colour, is the skin library's), turning the answer into the
// record a painter takes, the small DC fills of the painting code, and the
// painting of a window control's graphic children through a buffer.
#pragma once

#include <windows.h>

#include "imaging/CacheInfo.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TControl;
class TWinControl;

// Sends Control scmGetBgInfo (by SendMessage when it is a window control
// with a window, else through Perform). True when answered. Otherwise, when
// Info.DrawRequested came in set the control paints itself into
// Info.TargetDC; else Info becomes a colour (Kind 1): the control's answer
// to scmGetBgColor, or its own Color when that is 0, and with DrawRequested
// and a bitmap Info.Rect of TargetDC is filled with it.
bool GetBgInfoFromControl(TBackgroundInfo& info, TControl* control, bool drawRequested);
// The self-painting fallback of an unanswered background request: the
// target DC's origin moved by the offset, clipped to Info.Rect (moved by the
// offset: the record changes), then WM_ERASEBKGND and WM_PAINT with it.
void PaintBackgroundIntoTarget(TBackgroundInfo& info, HWND wnd, TControl* control);

// Kind 2 gives the bitmap (Ready); any other kind the colour in RGB.
void BgInfoToCacheInfo(const TBackgroundInfo& info, TCacheInfo& cacheInfo);

void FillRectWithColor(HDC dc, const RECT& r, TColor color);
// Top, left, bottom and right strips of R with the given widths, one brush.
void FillBorderStrips(HDC dc, const RECT& r, int wl, int wt, int wr, int wb, TColor color);
// The four edge strips of thickness `thickness` of (x, y, width, height)
// copied from the same places relative to (srcX, srcY) of srcDC.
void BitBltBorder(HDC dstDC, int x, int y, int width, int height, HDC srcDC, int srcX, int srcY, int thickness);
// Excludes the bounds of control's visible graphic children, moved by the
// offset, from dc's clipping region. The third argument has no effect.
void ExcludeGraphicControlsClip(HDC dc, TWinControl* control, int unused, int offsetX, int offsetY);
// Paints control's graphic children onto dc through an off-screen buffer
// prefilled with their background; a call from inside it returns at once.
// The third and fifth arguments have no effect.
void PaintGraphicControls(HDC dc, TWinControl* control, int unused, const POINT& offset, void* unusedPtr = nullptr,
                          bool onlyWhenVisible = true);
