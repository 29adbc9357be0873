/*
 * Paints a window's horizontal and vertical scroll bars from the skin in its non-client area and
 * runs their mouse handling in place of the system's. TacScrollWnd::acWndProc routes messages:
 * WM_NCCALCSIZE hides the scroll styles from the previous handler and carves the bars out of the
 * client rect itself, WM_NCHITTEST reports the bars, WM_NCLBUTTONDOWN starts a press,
 * WM_MOUSEMOVE, WM_TIMER and WM_LBUTTONUP carry it on and end it, and WM_NCPAINT repaints through
 * PaintScrollBars and PaintBar. Press and hover state sit in file-level globals shared by all
 * hooked windows, so one window's press ends another's, and EndScrollPress clears that state on
 * capture loss, cancel or destroy. Scrolling reaches the control only through SendScrollMessage,
 * bracketed by skin commands.
 */
#include "skin/hooks/ScrollBarHook.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

// The bar of the current press, SB_HORZ or SB_VERT, -1 when none; PaintScrollBars shows
// ShownPressedPart only on this bar.
int TrackingBar = -1;
// The part hit when the press began, kPartNone between presses.
int PressedPart = -1;
// The part drawn pressed: the pressed part while the mouse stays over it, -1 once it leaves;
// repeat ticks send this code, so moving off an arrow pauses the repeat.
int ShownPressedPart = -1;
// WM_HSCROLL or WM_VSCROLL for the pressed bar; 0 between presses, which makes EndScrollPress send
// nothing.
int TrackingScrollMsg = 0;
// The window holding the press; checks against it keep late timer ticks and other windows' moves
// from acting on the press.
HWND PressedWnd = nullptr;
// Id of the running repeat timer, first or steady, 0 when none.
UINT_PTR RepeatTimer = 0;
// The position last sent during a drag; the closing SB_THUMBPOSITION and SB_ENDSCROLL report it.
int LastThumbPos = 0;
// The window whose bar the hover state describes; hot and pressed states are drawn only on it.
HWND HoverWnd = nullptr;
// Bar and part under the cursor as the hover timer last saw them; LastHoverPart holds the previous
// tick's part so a bar repaints only when the part changes.
int HoverBar = -1, HoverPart = -1, LastHoverPart = -1;
UINT_PTR HoverTimer = 0;
// The hovered bar in screen coordinates, taken when hovering begins; the timer ends hovering once
// the cursor leaves it.
RECT HoverBarRect{};
// The dragged thumb's bar rect, size, start and the mouse's offset into it, fixed when the press
// begins.
TacThumbDrag ThumbDrag;

// Null when user32 lacks the export; ScrollBarEnabled then judges by the style bits alone.
TGetScrollBarInfoProc GetScrollBarInfoProc = nullptr;
// Flat scroll bar entry points of comctl32, null when not found; UpdateScrollHook turns flat bars
// off while the hook is on and back on when it goes.
TFlatSBProc InitializeFlatSBProc = nullptr;
TFlatSBProc UninitializeFlatSBProc = nullptr;

namespace {

// Counts InitializeScrollBarHook calls so only the first loads and only the matching last finalize
// frees.
int startCount = 0;
HMODULE comctl32 = nullptr;

// Where the mouse was last seen by a pressed bar's window (client
// coordinates): the repeat ticks test the pressed part under it. While a
// bar is pressed the mouse is captured, so every move reaches the window.
POINT lastMousePoint{};

constexpr LONG kScrollStyles = WS_HSCROLL | WS_VSCROLL;

template <class T>
T ProcOf(HMODULE module, const char* name) {
    // A null module yields null, so a library that fails to load leaves its pointers null.
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Falls back to DefaultSkinManager when the hook is null or has no manager of its own.
TsSkinManager* ManagerOf(const TacScrollWnd* hook) {
    if (hook && hook->SkinManager) return hook->SkinManager;
    return DefaultSkinManager;
}

TsSkinManager* ManagerOf(const TacScrollBar* bar) { return ManagerOf(bar ? bar->sw : nullptr); }

bool IsVertical(const TacScrollBar* bar) { return bar->nBarType == SB_VERT; }

TControl* OwnerControlOf(const TacScrollWnd* hook) {
    return hook && hook->SkinData ? hook->SkinData->FOwnerControl : nullptr;
}

LRESULT CallPrev(TacScrollWnd* hook, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return hook->CallPrevWndProc(wnd, msg, wParam, lParam);
}

// The bar's rectangle in screen coordinates, shortened by its extra buttons.
RECT BarScreenRect(TacScrollWnd* hook, const TacScrollBar* bar, HWND wnd) {
    RECT r{};
    GetScrollBarRect(hook, bar->nBarType, wnd, r);
    return r;
}

// Any other type, such as the -1 of no press, gives null.
TacScrollBar* BarOfType(TacScrollWnd* hook, int type) {
    if (!hook) return nullptr;
    return type == SB_HORZ ? hook->sBarHorz.get() : type == SB_VERT ? hook->sBarVert.get() : nullptr;
}

// Mouse message points are client-relative, while the bar rects here are in screen coordinates.
POINT ScreenPointOf(HWND wnd, LPARAM clientPoint) {
    POINT p{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ClientToScreen(wnd, &p);
    return p;
}

// ---- Painting -------------------------------------------------------------

// The indexes of one skin item of a bar.
struct PartItem {
    int skinIndex, maskIndex, texture, hotTexture, glyph;
};

// Chooses the skin, mask, texture, hot texture and glyph indexes of one part for the bar's
// direction; track parts have no glyph (-1), and any code not matched, the thumb included, takes
// the slider item.
PartItem ItemOf(const TConstantSkinData& c, bool vertical, int part) {
    switch (part) {
        case kPartFirstArrow:
            return vertical ? PartItem{c.IndexScrollTop, c.MaskScrollTop, c.IndexBGScrollTop, c.IndexBGHotScrollTop,
                                       c.MaskArrowTop}
                            : PartItem{c.IndexScrollLeft, c.MaskScrollLeft, c.IndexBGScrollLeft, c.IndexBGHotScrollLeft,
                                       c.MaskArrowLeft};
        case kPartSecondArrow:
            return vertical ? PartItem{c.IndexScrollBottom, c.MaskScrollBottom, c.IndexBGScrollBottom,
                                       c.IndexBGHotScrollBottom, c.MaskArrowBottom}
                            : PartItem{c.IndexScrollRight, c.MaskScrollRight, c.IndexBGScrollRight,
                                       c.IndexBGHotScrollRight, c.MaskArrowRight};
        case kPartTrackBefore:
            return vertical ? PartItem{c.IndexScrollBar1V, c.MaskScrollBar1V, c.BGScrollBar1V, c.BGHotScrollBar1V, -1}
                            : PartItem{c.IndexScrollBar1H, c.MaskScrollBar1H, c.BGScrollBar1H, c.BGHotScrollBar1H, -1};
        case kPartTrackAfter:
            return vertical ? PartItem{c.IndexScrollBar2V, c.MaskScrollBar2V, c.BGScrollBar2V, c.BGHotScrollBar2V, -1}
                            : PartItem{c.IndexScrollBar2H, c.MaskScrollBar2H, c.BGScrollBar2H, c.BGHotScrollBar2H, -1};
        default:
            return vertical ? PartItem{c.IndexSliderVert, c.MaskSliderVert, c.ScrollSliderBGVert,
                                       c.ScrollSliderBGHotVert, c.MaskSliderGlyphVert}
                            : PartItem{c.IndexSliderHorz, c.MaskSliderHorz, c.ScrollSliderBGHorz,
                                       c.ScrollSliderBGHotHorz, c.MaskSliderGlyphHorz};
    }
}

// One state image of a mask centred in R of Bmp, over the bitmap itself.
void PaintCenteredGlyph(TBitmap* Bmp, int MaskIndex, int State, const RECT& R, TsSkinManager* Manager) {
    // A frame's width is the mask's width over its image count, 0 without images; State is capped
    // at the last image, so the pressed state 2 on a two-image mask shows image 1.
    if (!Manager || !Manager->IsValidImgIndex(MaskIndex)) return;
    const TsMaskData& mask = Manager->ma[static_cast<size_t>(MaskIndex)];
    const int w = mask.ImageCount > 0 ? Width(mask.R) / mask.ImageCount : 0;
    const int h = MaskStateHeight(mask);
    TCacheInfo self;
    self.Bmp = Bmp;
    self.Ready = true;
    // Centres the frame: R 17 wide with a frame 9 wide puts it at R.left + 4.
    const POINT at{(Width(R) - w) / 2 + R.left, (Height(R) - h) / 2 + R.top};
    PaintMaskGlyph(Bmp, at, std::min(State, std::max(mask.ImageCount - 1, 0)), 0, mask, self);
}

// Paints one part of a bar into Dst at R: its own work bitmap with the skin
// item over the background (offset: where R lies against the background),
// the glyph centred in glyphArea (relative to R), copied into Dst.
void PaintPart(TBitmap* Dst, const RECT& R, const PartItem& item, int state, const TCacheInfo& ci, POINT bgOffset,
               TsSkinManager* manager, const RECT* glyphArea) {
    // An empty rect, such as the track before a thumb at the track's start, paints nothing.
    if (Width(R) <= 0 || Height(R) <= 0) return;
    TBitmap part(Width(R), Height(R), pf32bit);
    const RECT whole{0, 0, Width(R), Height(R)};
    // The background offset plus R's origin lines the part's texture up with the background under
    // that spot of the bar.
    PaintItemByIndexes(item.skinIndex, item.maskIndex, item.texture, item.hotTexture, ci, state, whole,
                       POINT{bgOffset.x + R.left, bgOffset.y + R.top}, &part, manager);
    if (glyphArea) PaintCenteredGlyph(&part, item.glyph, state, *glyphArea, manager);
    BitBlt(Dst->Canvas()->Handle(), R.left, R.top, Width(R), Height(R), part.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// 2 pressed, 1 hot, 0 normal; a press or hover of another window counts not.
int ArrowState(HWND wnd, int arrow, int pressedPart, bool hot, bool enabled) {
    // States show only on the hovered window; a press sets HoverWnd itself, so its own pressed
    // part still shows.
    if (HoverWnd != wnd) return 0;
    if (pressedPart == arrow) return 2;
    return hot && enabled && HoverPart == arrow ? 1 : 0;
}

}  // namespace

// ---- Bars -----------------------------------------------------------------

void TacScrollBar::ReadScrollInfo(HWND wnd) {
    // Zeroed first so fields the call does not fill keep no earlier value.
    ScrollInfo = SCROLLINFO{};
    ScrollInfo.cbSize = sizeof(SCROLLINFO);
    ScrollInfo.fMask = SIF_ALL;
    GetScrollInfo(wnd, nBarType == SB_HORZ ? SB_HORZ : SB_VERT, &ScrollInfo);
}

// Returns the bar's thickness (Thickness true) or arrow length. A non-negative stored value is
// used as it is; a negative one multiplies a base, so InitScrollHook's -1 gives one system metric.
// For the skinned arrow length the base is the skin's arrow mask size, at least
// SysScrollArrowSize, when the skin's left arrow item carries ReservedBoolean.
int ScrollBarMetric(const TacScrollBar* Bar, bool Thickness, bool Skinned) {
    // Bar types above SB_VERT have no metric.
    if (!Bar || Bar->nBarType > SB_VERT) return 0;
    if (Thickness) {
        if (Bar->nArrowWidth >= 0) return Bar->nArrowWidth;
        return -Bar->nArrowWidth * GetSystemMetrics(IsVertical(Bar) ? SM_CXVSCROLL : SM_CYHSCROLL);
    }
    if (Bar->nArrowLength >= 0) return Bar->nArrowLength;
    TsSkinManager* m = ManagerOf(Bar);
    if (Skinned && m) {
        const TConstantSkinData& c = m->ConstData;
        const int ownMask = IsVertical(Bar) ? c.MaskScrollTop : c.MaskScrollLeft;
        if (m->IsValidSkinIndex(c.IndexScrollLeft) && m->gd[static_cast<size_t>(c.IndexScrollLeft)].ReservedBoolean &&
            m->IsValidImgIndex(ownMask)) {
            const TsMaskData& mask = m->ma[static_cast<size_t>(ownMask)];
            const int extent =
                IsVertical(Bar) ? MaskStateHeight(mask) : (mask.ImageCount > 0 ? Width(mask.R) / mask.ImageCount : 0);
            return -Bar->nArrowLength * std::max(extent, SysScrollArrowSize);
        }
    }
    return -Bar->nArrowLength * SysScrollArrowSize;
}

// The horizontal bar in screen coordinates: the window rect less the frame edges measured in
// WM_NCCALCSIZE and less the vertical bar's thickness on its side; the top comes from the bar's
// thickness, so a hidden bar has zero height.
void HorzScrollBarRect(TacScrollWnd* Hook, HWND Wnd, RECT& R) {
    GetWindowRect(Wnd, &R);
    const int v = Hook->sBarVert->fScrollVisible ? ScrollBarMetric(Hook->sBarVert.get(), true, false) : 0;
    if (Hook->fLeftScrollbar) {
        R.left += v + Hook->cxLeftEdge;
        R.right -= Hook->cxRightEdge;
    } else {
        R.left += Hook->cxLeftEdge;
        R.right -= v + Hook->cxRightEdge;
    }
    R.bottom -= Hook->cyBottomEdge;
    R.top = R.bottom - (Hook->sBarHorz->fScrollVisible ? ScrollBarMetric(Hook->sBarHorz.get(), true, false) : 0);
}

// The vertical bar stops above the horizontal bar, leaving the corner to PaintCorner, and stands
// left or right as fLeftScrollbar says.
void VertScrollBarRect(TacScrollWnd* Hook, HWND Wnd, RECT& R) {
    GetWindowRect(Wnd, &R);
    const int h = Hook->sBarHorz->fScrollVisible ? ScrollBarMetric(Hook->sBarHorz.get(), true, false) : 0;
    const int v = Hook->sBarVert->fScrollVisible ? ScrollBarMetric(Hook->sBarVert.get(), true, false) : 0;
    R.top += Hook->cyTopEdge;
    R.bottom -= h + Hook->cyBottomEdge;
    if (Hook->fLeftScrollbar) {
        R.left += Hook->cxLeftEdge;
        R.right = R.left + v;
    } else {
        R.right -= Hook->cxRightEdge;
        R.left = R.right - v;
    }
}

// Other bar types leave R untouched and return false.
bool GetScrollBarRect(TacScrollWnd* Hook, int BarType, HWND Wnd, RECT& R) {
    if (BarType == SB_HORZ) {
        HorzScrollBarRect(Hook, Wnd, R);
        return true;
    }
    if (BarType == SB_VERT) {
        VertScrollBarRect(Hook, Wnd, R);
        return true;
    }
    return false;
}

// Shortens R along the bar by extra buttons at either end, each only while it is visible.
void AdjustBarForButtons(const TacScrollBar* Bar, RECT& R) {
    LONG& start = IsVertical(Bar) ? R.top : R.left;
    LONG& end = IsVertical(Bar) ? R.bottom : R.right;
    if (Bar->fButVisibleBefore) start += Bar->nButSizeBefore;
    if (Bar->fButVisibleAfter) end -= Bar->nButSizeAfter;
}

// Whether the corner at C (screen) shows a size grip: always for a window without parent, never
// when the parent is itself a child, otherwise only when the corner meets the parent client area's
// bottom edge on the side the vertical bar stands.
bool SizeGripVisible(TacScrollWnd* Hook, HWND Wnd, const RECT& C) {
    const HWND parent = GetParent(Wnd);
    if (!parent) return true;
    if (GetParent(parent)) return false;
    RECT p{};
    GetClientRect(parent, &p);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&p), 2);
    if (C.bottom + Hook->cyBottomEdge != p.bottom) return false;
    return Hook->fLeftScrollbar ? C.left - Hook->cxLeftEdge == p.left : C.right + Hook->cxRightEdge == p.right;
}

// Uses the skinned arrow length, as PaintBar and HitTestScrollBar do, so drawing and hit testing
// agree on the thumb.
void GetThumbMetrics(const TacScrollBar* Bar, const RECT& R, int& ThumbSize, int& ThumbPos) {
    const bool vertical = IsVertical(Bar);
    const TThumbMetrics m = ThumbMetricsOf(Bar->ScrollInfo, vertical ? R.top : R.left, vertical ? Height(R) : Width(R),
                                           ScrollBarMetric(Bar, false, true), Bar->nMinThumbSize);
    ThumbSize = m.Size;
    ThumbPos = m.Pos;
}

int HitTestScrollBar(const TacScrollBar* Bar, HWND /*Wnd*/, const RECT& R, int Y, int X) {
    const bool vertical = IsVertical(Bar);
    // Y comes before X here. A point outside the bar across its thickness is no part; along the
    // bar HitTestBarLine decides.
    if (vertical ? (X < R.left || X >= R.right) : (Y < R.top || Y >= R.bottom)) return kPartNone;
    TThumbMetrics thumb;
    GetThumbMetrics(Bar, R, thumb.Size, thumb.Pos);
    return HitTestBarLine(vertical ? R.top : R.left, vertical ? R.bottom : R.right, vertical ? Y : X,
                          ScrollBarMetric(Bar, false, true), thumb);
}

// Without GetScrollBarInfo only the style bit counts. Otherwise the bar is disabled when the query
// fails, when flag bits 1 and 2 (both arrows) are set, when bit 4 is set and the range is
// unusable, or when the system marks the bar unavailable.
bool ScrollBarEnabled(const TacScrollBar* Bar) {
    const HWND wnd = Bar->sw ? Bar->sw->CtrlHandle : nullptr;
    if (!GetScrollBarInfoProc) {
        const LONG style = GetWindowLongW(wnd, GWL_STYLE);
        return (style & (Bar->nBarType == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    const LONG object = Bar->nBarType == SB_HORZ ? OBJID_HSCROLL : Bar->nBarType == SB_VERT ? OBJID_VSCROLL : -4;
    if (!GetScrollBarInfoProc(wnd, object, &info)) return false;
    if ((Bar->fScrollFlags & 3) == 3) return false;
    if ((Bar->fScrollFlags & 4) && !ScrollRangeUsable(Bar->ScrollInfo)) return false;
    return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

// ---- Painting the bars ----------------------------------------------------

void TacScrollWnd::BarBackground(HWND Wnd, TCacheInfo& CI) {
    // Takes the background under the window, so the bars blend into what lies behind them.
    TBackgroundInfo info;
    GetBgInfoFromWindow(info, Wnd, false);
    BgInfoToCacheInfo(info, CI);
}

namespace {

// Builds the bar in a work bitmap in bar-local coordinates and copies it to DC at R (window
// coordinates); returns 1 when painted, 0 when skipped. A ThumbPos other than -1 replaces the
// computed thumb offset, which the drag uses; Pressed is the part drawn pressed.
int PaintBar(TacScrollBar* Bar, HWND Wnd, HDC DC, int ThumbPos, int Pressed, const RECT& R) {
    TacScrollWnd* hook = Bar->sw;
    TsSkinManager* manager = ManagerOf(Bar);
    const bool vertical = IsVertical(Bar);
    // Nothing paints during a drag except TrackThumb, which lowers fThumbTracking around its own
    // paint.
    if (!hook || hook->fThumbTracking || !Bar->fScrollVisible || !manager) return 0;
    // DontRepaint, raised around the scroll messages this file sends, skips the vertical bar here.
    if (vertical && hook->DontRepaint) return 0;
    const TConstantSkinData& c = manager->ConstData;
    if (!manager->IsValidSkinIndex(vertical ? c.IndexScrollBar1V : c.IndexScrollBar1H)) return 0;
    const int length = vertical ? Height(R) : Width(R);
    const int thickness = vertical ? Width(R) : Height(R);
    // A bar shorter than 2 or without thickness paints nothing.
    if (length < 2 || thickness <= 0) return 0;

    // Re-read so the thumb shows the position the control set last.
    Bar->ReadScrollInfo(Wnd);
    const int a = ScrollBarMetric(Bar, false, true);
    const int track = length - 2 * a;
    bool enabled = ScrollBarEnabled(Bar);
    // A disabled owner control draws the bar disabled too.
    if (TControl* owner = OwnerControlOf(hook)) enabled = enabled && owner->Enabled();

    const bool hot = HoverWnd == Wnd && HoverBar == Bar->nBarType;
    // A press held in another window is not drawn on this one.
    if (HoverWnd != Wnd) Pressed = kPartNone;
    const int firstState = ArrowState(Wnd, kPartFirstArrow, Pressed, hot, enabled);
    const int secondState = ArrowState(Wnd, kPartSecondArrow, Pressed, hot, enabled);

    const RECT local{0, 0, Width(R), Height(R)};
    int thumbSize = 0, thumbPos = 0;
    GetThumbMetrics(Bar, local, thumbSize, thumbPos);
    if (ThumbPos != -1) thumbPos = ThumbPos;

    TBitmap work(Width(R), Height(R), pf32bit);
    TCacheInfo ci;
    hook->BarBackground(Wnd, ci);
    const POINT offset{R.left, R.top};
    // A rect from from to to along the bar, full thickness across it.
    auto span = [&](int from, int to) {
        return vertical ? RECT{0, from, thickness, to} : RECT{from, 0, to, thickness};
    };
    // The glyph areas, SysScrollArrowSize long, at the outer end of each arrow and relative to
    // that arrow's own rect.
    auto arrowGlyph = [&](int at) {
        const int size = SysScrollArrowSize;
        if (vertical) return at == 0 ? RECT{0, 0, thickness, size} : RECT{0, a - size, thickness, a};
        return at == 0 ? RECT{0, 0, size, thickness} : RECT{a - size, 0, a, thickness};
    };
    const PartItem first = ItemOf(c, vertical, kPartFirstArrow);
    const PartItem second = ItemOf(c, vertical, kPartSecondArrow);
    const PartItem before = ItemOf(c, vertical, kPartTrackBefore);
    const PartItem after = ItemOf(c, vertical, kPartTrackAfter);
    // With room for both arrows the track is split at the thumb's centre into its before and after
    // items, the arrows go over its ends and the thumb on top; a thumb at 45, 10 long, splits at
    // 50.
    if (2 * a < length) {
        const int split = thumbSize / 2 + thumbPos;
        PaintPart(&work, span(0, split), before, Pressed == kPartTrackBefore ? 2 : 0, ci, offset, manager, nullptr);
        PaintPart(&work, span(split, length), after, Pressed == kPartTrackAfter ? 2 : 0, ci, offset, manager, nullptr);
        RECT g1 = arrowGlyph(0), g2 = arrowGlyph(1);
        PaintPart(&work, span(0, a), first, firstState, ci, offset, manager, &g1);
        PaintPart(&work, span(length - a, length), second, secondState, ci, offset, manager, &g2);
        // One rule for both bars: the track must hold the thumb the page asks for.
        if (enabled && ThumbShown(Bar->ScrollInfo, track, thumbSize, Bar->nMinThumbSize)) {
            const RECT thumb = span(thumbPos, thumbPos + thumbSize);
            const RECT glyph{0, 0, Width(thumb), Height(thumb)};
            // Pressed while pressed or dragged, hot under the mouse.
            const int state = Pressed == kPartThumb ? 2 : hot && enabled && HoverPart == kPartThumb ? 1 : 0;
            PaintPart(&work, thumb, ItemOf(c, vertical, kPartThumb), state, ci, offset, manager, &glyph);
        }
    } else {
        // A bar shorter than two arrows is two half-length arrows over the track items, with no
        // thumb, as HitTestBarLine hits it.
        const int half = length / 2;
        PaintPart(&work, span(0, half), before, 0, ci, offset, manager, nullptr);
        PaintPart(&work, span(length - half, length), after, 0, ci, offset, manager, nullptr);
        RECT g1 = vertical ? RECT{0, 0, thickness, half} : RECT{0, 0, half, thickness};
        RECT g2 = g1;
        PaintPart(&work, span(0, half), first, firstState, ci, offset, manager, &g1);
        PaintPart(&work, span(length - half, length), second, secondState, ci, offset, manager, &g2);
    }

    // A disabled bar is blended at 0.4 with the background bitmap under it, or faded toward the
    // fill colour when there is none.
    if (!enabled) {
        const RECT whole{0, 0, Width(R), Height(R)};
        if (ci.Ready && ci.Bmp)
            BlendBitmapKeyed(&work, 0, 0, ci.Bmp, RECT{ci.X + R.left, ci.Y + R.top, ci.X + R.right, ci.Y + R.bottom},
                             0.4, static_cast<uint32_t>(clFuchsia));
        else
            BlendRoundedFadeRect(&work, whole, 60, ci.FillColor, 0, 0);
    }
    BitBlt(DC, R.left, R.top, Width(R), Height(R), work.Canvas()->Handle(), 0, 0, SRCCOPY);
    return 1;
}

// The corner between two visible bars, with the grip where it shows.
void PaintCorner(TacScrollWnd* hook, HWND wnd, HDC dc, const RECT& wr) {
    // The corner in window coordinates: the horizontal bar's thickness high, the vertical bar's
    // thickness wide, on the side fLeftScrollbar names.
    RECT r{0, 0, Width(wr), Height(wr)};
    r.bottom -= hook->cyBottomEdge;
    r.top = r.bottom - ScrollBarMetric(hook->sBarHorz.get(), true, false);
    const int v = ScrollBarMetric(hook->sBarVert.get(), true, false);
    if (hook->fLeftScrollbar) {
        r.left += hook->cxLeftEdge;
        r.right = r.left + v;
    } else {
        r.right -= hook->cxRightEdge;
        r.left = r.right - v;
    }
    if (Width(r) <= 0 || Height(r) <= 0) return;
    TBitmap work(Width(r), Height(r), pf32bit);
    TCacheInfo ci;
    hook->BarBackground(wnd, ci);
    // The corner is filled with the background under it, or its fill colour without a background
    // bitmap.
    if (ci.Ready && ci.Bmp)
        BitBlt(work.Canvas()->Handle(), 0, 0, Width(r), Height(r), ci.Bmp->Canvas()->Handle(), ci.X + r.left,
               ci.Y + r.top, SRCCOPY);
    else
        FillRect32(&work, RECT{0, 0, Width(r), Height(r)}, ci.FillColor);
    TsSkinManager* manager = ManagerOf(hook);
    // SizeGripVisible compares screen coordinates, so the corner is shifted by the window's
    // origin.
    const RECT screen{wr.left + r.left, wr.top + r.top, wr.left + r.right, wr.top + r.bottom};
    if (manager && SizeGripVisible(hook, wnd, screen)) {
        const int grip = manager->GetMaskIndex(manager->ConstData.IndexGLobalInfo, L"GLOBALINFO", L"GRIPIMAGE");
        if (manager->IsValidImgIndex(grip)) {
            const TsMaskData& mask = manager->ma[static_cast<size_t>(grip)];
            // The grip's first state sits in the corner's bottom-right.
            const POINT at{Width(r) - MaskStateWidth(mask), Height(r) - MaskStateHeight(mask)};
            TCacheInfo self;
            self.Bmp = &work;
            self.Ready = true;
            PaintMaskGlyph(&work, at, 0, 0, mask, self);
        }
    }
    BitBlt(dc, r.left, r.top, Width(r), Height(r), work.Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

int PaintScrollBar(TacScrollBar* Bar, HWND Wnd, HDC DC, int ThumbPos, int PressedPart, const RECT& R) {
    // A null bar paints nothing and returns 0.
    return Bar ? PaintBar(Bar, Wnd, DC, ThumbPos, PressedPart, R) : 0;
}

void PaintScrollBars(TacScrollWnd* Hook, HWND Wnd, HDC DC) {
    // Skips while the skin data updates, while the owner is being created, or when neither window
    // nor owner shows; a changed background first asks for a new cache. Without a DC it opens the
    // window's frame DC for this call only.
    if (!Hook || !Hook->sBarHorz || !Hook->sBarVert) return;
    if (TsCommonData* data = Hook->SkinData) {
        data->FUpdating = data->Updating();
        if (data->FUpdating) return;
        TControl* owner = data->FOwnerControl;
        if (owner && owner->ControlState().Contains(csCreating)) return;
        if (!IsWindowVisible(Wnd) && (!owner || !owner->Showing())) return;
        if (data->BGChanged) SendSkinCommand(Wnd, scmPrepareCache, 0);
    }
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    std::optional<WindowFrameDc> own;
    if (!DC) own.emplace(Wnd);
    const HDC dc = DC ? DC : own->get();
    auto toWindow = [&](RECT r) {
        OffsetRect(&r, -wr.left, -wr.top);
        return r;
    };
    if (Hook->sBarHorz->fScrollVisible) {
        RECT r{};
        HorzScrollBarRect(Hook, Wnd, r);
        // The pressed part is drawn only on the bar the press belongs to.
        PaintBar(Hook->sBarHorz.get(), Wnd, dc, -1, TrackingBar == SB_HORZ ? ShownPressedPart : -1, toWindow(r));
    }
    if (Hook->sBarVert->fScrollVisible) {
        RECT r{};
        VertScrollBarRect(Hook, Wnd, r);
        PaintBar(Hook->sBarVert.get(), Wnd, dc, -1, TrackingBar == SB_VERT ? ShownPressedPart : -1, toWindow(r));
    }
    if (Hook->sBarHorz->fScrollVisible && Hook->sBarVert->fScrollVisible) PaintCorner(Hook, Wnd, dc, wr);
}

void RefreshScrollBars(TacScrollWnd* Hook, bool Repaint) {
    // Re-reads both bars' info and repaints unless an animation runs; a hidden window or updating
    // skin data skips everything.
    if (!Hook || !IsWindowVisible(Hook->CtrlHandle)) return;
    if (Hook->SkinData && Hook->SkinData->Updating()) return;
    if (Hook->sBarHorz && Hook->sBarVert) {
        Hook->sBarHorz->ReadScrollInfo(Hook->CtrlHandle);
        Hook->sBarVert->ReadScrollInfo(Hook->CtrlHandle);
    }
    if (Repaint && !AnimationInProgress) PaintScrollBars(Hook, Hook->CtrlHandle, nullptr);
}

// ---- Sending --------------------------------------------------------------

void SendScrollMessage(HWND Wnd, int ScrollMsg, int Code, int Pos) {
    // The skin commands get the message in the high word and the code in the low word of LParam.
    const LPARAM info = static_cast<LPARAM>((static_cast<DWORD>(ScrollMsg) << 16) | static_cast<WORD>(Code));
    // Position capped at 0xFFFF for the high word: 70000 goes as 65535.
    const WPARAM wParam =
        (static_cast<WPARAM>(static_cast<WORD>(std::min(Pos, 0xFFFF))) << 16) | static_cast<WORD>(Code);
    // When scmBeginScroll answers 1 the control also gets the full position in LParam; otherwise a
    // thumb track first writes the position into the bar so the control reads it from
    // GetScrollInfo, and LParam is 0. scmEndScroll follows either way.
    if (SendSkinCommand(Wnd, scmBeginScroll, info) == 1) {
        SendMessageW(Wnd, static_cast<UINT>(ScrollMsg), wParam, static_cast<LPARAM>(Pos));
    } else {
        const int bar = ScrollMsg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        GetScrollInfo(Wnd, bar, &si);
        if (Code == SB_THUMBTRACK) {
            si.fMask = SIF_POS;
            si.nPos = Pos;
            SetScrollInfo(Wnd, bar, &si, FALSE);
        }
        SendMessageW(Wnd, static_cast<UINT>(ScrollMsg), wParam, 0);
    }
    SendSkinCommand(Wnd, scmEndScroll, info);
}

// ---- Message handlers -----------------------------------------------------

LRESULT ScrollWnd_NCCalcSize(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // With scroll styles set, they are removed for the previous handler's call so it reserves no
    // room for system bars, then put back; bPreventStyleChange keeps the style changes from
    // reaching ScrollWnd_StyleChanged. The frame edges are the difference between the rect before
    // and after, and each visible bar's thickness is then taken off the client rect here.
    RECT* rect = reinterpret_cast<RECT*>(LParam);
    const RECT old = *rect;
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    LRESULT result = 0;
    if (style & kScrollStyles) {
        Hook->bPreventStyleChange = true;
        SetWindowLongW(Wnd, GWL_STYLE, style & ~kScrollStyles);
        result = CallPrev(Hook, Wnd, WM_NCCALCSIZE, WParam, LParam);
        SetWindowLongW(Wnd, GWL_STYLE, style);
        Hook->bPreventStyleChange = false;
    } else {
        result = CallPrev(Hook, Wnd, WM_NCCALCSIZE, WParam, LParam);
    }
    RECT& now = *rect;
    Hook->cxLeftEdge = now.left - old.left;
    Hook->cxRightEdge = old.right - now.right;
    Hook->cyTopEdge = now.top - old.top;
    Hook->cyBottomEdge = old.bottom - now.bottom;
    if (TacScrollBar* h = Hook->sBarHorz.get()) {
        // Bit 8 marks a style asking for the bar and clears the other flag bits; a client area
        // thinner than the bar leaves it hidden, so a height of 12 with a thickness of 17 shows no
        // horizontal bar.
        h->fScrollFlags = (style & WS_HSCROLL) ? 8 : 0;
        const int t = ScrollBarMetric(h, true, false);
        h->fScrollVisible = h->fScrollFlags != 0 && Height(now) >= t;
        if (h->fScrollVisible) now.bottom -= t;
    }
    if (TacScrollBar* v = Hook->sBarVert.get()) {
        v->fScrollFlags = (style & WS_VSCROLL) ? 8 : 0;
        const int t = ScrollBarMetric(v, true, false);
        v->fScrollVisible = v->fScrollFlags != 0 && Width(now) >= t;
        if (v->fScrollVisible) {
            if (Hook->fLeftScrollbar)
                now.left += t;
            else
                now.right -= t;
        }
    }
    return result;
}

// A bar answers HTHSCROLL or HTVSCROLL when enabled and HTNOWHERE when disabled, so a disabled bar
// takes no clicks; the corner answers HTBOTTOMRIGHT where a grip shows.
LRESULT ScrollWnd_NCHitTest(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    const POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    RECT h{}, v{};
    HorzScrollBarRect(Hook, Wnd, h);
    VertScrollBarRect(Hook, Wnd, v);
    if (Hook->sBarHorz->fScrollVisible && PtInRect(&h, p))
        return ScrollBarEnabled(Hook->sBarHorz.get()) ? HTHSCROLL : HTNOWHERE;
    if (Hook->sBarVert->fScrollVisible && PtInRect(&v, p))
        return ScrollBarEnabled(Hook->sBarVert.get()) ? HTVSCROLL : HTNOWHERE;
    // The corner spans from the horizontal bar's right end to the vertical bar's right edge, over
    // the horizontal bar's height.
    const RECT corner{h.right, h.top, v.right, h.bottom};
    if (PtInRect(&corner, p) && SizeGripVisible(Hook, Wnd, corner)) return HTBOTTOMRIGHT;
    return CallPrev(Hook, Wnd, WM_NCHITTEST, WParam, LParam);
}

LRESULT ScrollWnd_NCMouseMove(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Entering a bar or switching bars resets the hover part, stores the bar's screen rect and
    // starts a 20 ms timer that follows the part under the cursor; moves within the same bar are
    // left to that timer.
    HoverWnd = Wnd;
    if ((WParam == HTHSCROLL || WParam == HTVSCROLL)) {
        const int bar = WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
        if (HoverBar != bar) {
            LastHoverPart = HoverPart = -1;
            GetScrollBarRect(Hook, bar, Wnd, HoverBarRect);
            HoverBar = bar;
            HoverTimer = SetTimer(Wnd, kHoverTimerId, 20, nullptr) ? kHoverTimerId : 0;
            PaintScrollBars(Hook, Wnd, nullptr);
        }
    }
    return CallPrev(Hook, Wnd, WM_NCMOUSEMOVE, WParam, LParam);
}

LRESULT ScrollWnd_NCLButtonDown(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    HoverWnd = Wnd;
    TacScrollBar* bar = nullptr;
    if (WParam == HTHSCROLL) {
        TrackingScrollMsg = WM_HSCROLL;
        TrackingBar = SB_HORZ;
        bar = Hook->sBarHorz.get();
    } else if (WParam == HTVSCROLL) {
        TrackingScrollMsg = WM_VSCROLL;
        TrackingBar = SB_VERT;
        bar = Hook->sBarVert.get();
    } else {
        // Not a bar: any pressed part is dropped and the previous handler takes the click.
        PressedPart = -1;
        return CallPrev(Hook, Wnd, WM_NCLBUTTONDOWN, WParam, LParam);
    }
    // A press another window still counts as its own ends before this one.
    if (PressedWnd && PressedWnd != Wnd) EndScrollPress(PressedWnd, true);
    const POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    // Kept in client coordinates: repeat ticks replay it as a mouse move.
    lastMousePoint = p;
    ScreenToClient(Wnd, &lastMousePoint);
    // The bar rect without the button adjustment decides the pressed part; the adjusted one below
    // decides what is drawn and sent.
    RECT r = BarScreenRect(Hook, bar, Wnd);
    bar->ReadScrollInfo(Wnd);
    PressedPart = HitTestScrollBar(bar, Wnd, r, p.y, p.x);
    LRESULT result = 0;
    if ((PressedPart == kPartFirstArrow && (bar->fScrollFlags & 1)) ||
        (PressedPart == kPartSecondArrow && (bar->fScrollFlags & 2))) {
        // A disabled arrow takes no press.
        PressedPart = -1;
        return 0;
    }
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    auto toWindow = [&](RECT x) {
        OffsetRect(&x, -wr.left, -wr.top);
        return x;
    };
    switch (PressedPart) {
        case kPartFirstArrow:
        case kPartSecondArrow:
        case kPartTrackBefore:
        case kPartTrackAfter:
            if (ScrollBarEnabled(bar)) {
                AdjustBarForButtons(bar, r);
                ShownPressedPart = HitTestScrollBar(bar, Wnd, r, p.y, p.x);
                {
                    WindowFrameDc dc(Wnd);
                    PaintBar(bar, Wnd, dc.get(), -1, ShownPressedPart, toWindow(r));
                }
                // The press holds the mouse before the control hears of it, as
                // the system's own bars do: a control that answers the first
                // step with a modal loop (a message box) takes the mouse from
                // it, which ends the press, and the loop may return with the
                // button long up. Only a press that lasted goes on.
                PressedWnd = Wnd;
                SetCapture(Wnd);
                SendScrollMessage(Wnd, TrackingScrollMsg, PressedPart, 0);
                // The first step may have ended the press, EndScrollPress clearing PressedWnd and
                // PressedPart; then nothing repeats. Otherwise a 300 ms first delay starts, after
                // which the timer steps every 55 ms.
                if (PressedWnd != Wnd || PressedPart == kPartNone) return 0;
                ShownPressedPart = PressedPart;
                RepeatTimer = SetTimer(Wnd, kFirstRepeatTimerId, 300, nullptr) ? kFirstRepeatTimerId : 0;
            }
            break;
        case kPartThumb:
            if (ScrollBarEnabled(bar)) {
                AdjustBarForButtons(bar, r);
                GetThumbMetrics(bar, r, ThumbDrag.Size, ThumbDrag.Pos);
                ThumbDrag.BarRect = r;
                // The drag starts from the current position, with LastThumbPos equal to it, so the
                // first move sends only on a change.
                bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
                // The grab point inside the thumb is kept so the thumb moves with the mouse
                // instead of its start jumping to the cursor.
                ThumbDrag.MouseOffset = (IsVertical(bar) ? p.y : p.x) - ThumbDrag.Pos;
                LastThumbPos = bar->ScrollInfo.nPos;
                {
                    WindowFrameDc dc(Wnd);
                    PaintBar(bar, Wnd, dc.get(), -1, kPartThumb, toWindow(r));
                }
                // From here other repaints leave the bar alone and WM_MOUSEMOVE goes to
                // TrackThumb.
                Hook->fThumbTracking = true;
            }
            break;
        default: result = CallPrev(Hook, Wnd, WM_NCLBUTTONDOWN, WParam, LParam); break;
    }
    // Every hit part keeps PressedWnd and the capture so later moves and the release reach this
    // window.
    if (PressedPart != kPartNone) {
        PressedWnd = Wnd;
        if (GetCapture() != Wnd) SetCapture(Wnd);
    }
    return result;
}

namespace {

// The dragged thumb at the mouse's place along the bar (screen coordinates).
void TrackThumb(TacScrollWnd* hook, TacScrollBar* bar, HWND wnd, POINT p) {
    // Clamps the thumb's new start to the track, paints it there and turns the offset into a
    // position; SB_THUMBTRACK goes only when the position changes. Example: track 117 to 183,
    // thumb 10, mouse 160 with offset 4 gives start 156, 39 into a track 66 long.
    const bool vertical = IsVertical(bar);
    const RECT& r = ThumbDrag.BarRect;
    const int a = ScrollBarMetric(bar, false, true);
    const int trackStart = (vertical ? r.top : r.left) + a;
    const int trackEnd = (vertical ? r.bottom : r.right) - a;
    const int at =
        std::max(trackStart, std::min<int>((vertical ? p.y : p.x) - ThumbDrag.MouseOffset, trackEnd - ThumbDrag.Size));

    RECT wr{};
    GetWindowRect(wnd, &wr);
    RECT local = r;
    OffsetRect(&local, -wr.left, -wr.top);
    // The bar drawn with the thumb pressed at its new place; the flag that
    // keeps other repaints off the bar is lifted around it.
    hook->fThumbTracking = false;
    {
        WindowFrameDc dc(wnd);
        // PaintBar takes the thumb's place relative to the bar's start, so the bar's origin is
        // taken off.
        PaintBar(bar, wnd, dc.get(), at - (vertical ? r.top : r.left), kPartThumb, local);
    }
    hook->fThumbTracking = true;

    const int position = ThumbTrackPosition(bar->ScrollInfo, at - trackStart, trackEnd - trackStart, ThumbDrag.Size);
    if (position != LastThumbPos) {
        bar->ScrollInfo.nTrackPos = position;
        // Keeps the hook's own bar repaints off while the control handles the track message.
        hook->DontRepaint = true;
        SendScrollMessage(wnd, TrackingScrollMsg, SB_THUMBTRACK, position);
        hook->DontRepaint = false;
    }
    LastThumbPos = position;
}

}  // namespace

LRESULT ScrollWnd_MouseMove(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Stored in client coordinates before any return, so repeat ticks replay the latest place.
    lastMousePoint = POINT{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    const POINT p = ScreenPointOf(Wnd, LParam);
    // During a drag every move goes to TrackThumb.
    if (Hook->fThumbTracking) {
        if (TacScrollBar* bar = BarOfType(Hook, TrackingBar)) TrackThumb(Hook, bar, Wnd, p);
        return 0;
    }
    // Only the window holding the press takes moves as the press's.
    if (PressedPart == kPartNone || Wnd != PressedWnd) return CallPrev(Hook, Wnd, WM_MOUSEMOVE, WParam, LParam);
    // For an arrow or track press the part is drawn pressed only while the mouse is over it;
    // ShownPressedPart follows, so repeat ticks stop sending while the mouse is off the part.
    TacScrollBar* bar = BarOfType(Hook, TrackingBar);
    if (!bar) return 0;
    RECT r = BarScreenRect(Hook, bar, Wnd);
    AdjustBarForButtons(bar, r);
    // The thumb as it stands now: pages sent since the last paint moved it.
    bar->ReadScrollInfo(Wnd);
    const int part = HitTestScrollBar(bar, Wnd, r, p.y, p.x);
    if (PressedPart < kPartFirstArrow || (PressedPart > kPartTrackAfter && PressedPart != kPartThumb)) return 0;
    ShownPressedPart = part == PressedPart ? PressedPart : -1;
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    OffsetRect(&r, -wr.left, -wr.top);
    WindowFrameDc dc(Wnd);
    PaintBar(bar, Wnd, dc.get(), -1, ShownPressedPart, r);
    return 0;
}

LRESULT ScrollWnd_LButtonUp(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Ends this window's press: releases the capture unless the hook keeps it, stops the repeat,
    // sends SB_THUMBPOSITION after a drag and SB_ENDSCROLL in every case, and repaints the bar
    // unpressed. Releases with no press here go to the previous handler.
    if (PressedPart == kPartNone || Wnd != PressedWnd) {
        // A press whose window lost the capture unseen ends here; one that
        // still has it gets its own release.
        if (PressedWnd && GetCapture() != PressedWnd) EndScrollPress(PressedWnd, true);
        return CallPrev(Hook, Wnd, WM_LBUTTONUP, WParam, LParam);
    }
    // A hook that keeps the capture on release neither releases it nor passes the button-up on.
    const bool comboList = Hook->KeepsCaptureOnRelease();
    // Cleared first: the capture's release below is this press's own end.
    PressedWnd = nullptr;
    if (!comboList) ReleaseCapture();
    if (PressedPart >= kPartFirstArrow && PressedPart <= kPartTrackAfter && RepeatTimer) {
        KillTimer(Wnd, RepeatTimer);
    }
    int pos = 0;
    if (Hook->fThumbTracking) {
        SendScrollMessage(Wnd, TrackingScrollMsg, SB_THUMBPOSITION, LastThumbPos);
        Hook->fThumbTracking = false;
        pos = LastThumbPos;
    }
    Hook->DontRepaint = true;
    SendScrollMessage(Wnd, TrackingScrollMsg, SB_ENDSCROLL, pos);
    Hook->DontRepaint = false;
    if (TacScrollBar* bar = BarOfType(Hook, TrackingBar)) {
        RECT r = BarScreenRect(Hook, bar, Wnd);
        RECT wr{};
        GetWindowRect(Wnd, &wr);
        OffsetRect(&r, -wr.left, -wr.top);
        WindowFrameDc dc(Wnd);
        PaintBar(bar, Wnd, dc.get(), -1, -1, r);
    }
    // All press state reset, so the next press and any late timer tick start from none.
    PressedPart = ShownPressedPart = TrackingBar = -1;
    RepeatTimer = 0;
    TrackingScrollMsg = 0;
    if (comboList) return 0;
    // Owners of the two named classes get no button-up either.
    if (TControl* owner = OwnerControlOf(Hook)) {
        const std::wstring name = owner->ClassName();
        if (name == L"TImageEnView" || name == L"TImageEnVect") return 0;
    }
    return CallPrev(Hook, Wnd, WM_LBUTTONUP, WParam, LParam);
}

LRESULT ScrollWnd_Timer(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Handles the hover timer and both repeat timers, other ids going to the previous handler;
    // these ids reach it too when neither a repeat nor a hover timer is recorded.
    const UINT_PTR id = WParam;
    if (id != kHoverTimerId && id != kFirstRepeatTimerId && id != kRepeatTimerId)
        return CallPrev(Hook, Wnd, WM_TIMER, WParam, LParam);
    LRESULT result = 0;
    if (!RepeatTimer && !HoverTimer) result = CallPrev(Hook, Wnd, WM_TIMER, WParam, LParam);
    switch (id) {
        case kHoverTimerId: {
            if (Hook->fThumbTracking) break;
            POINT p{};
            GetCursorPos(&p);
            // While the cursor stays on the hovered bar, only a change of part repaints it.
            if (PtInRect(&HoverBarRect, p)) {
                TacScrollBar* bar = HoverBar != SB_HORZ ? Hook->sBarVert.get() : Hook->sBarHorz.get();
                HoverPart = HitTestScrollBar(bar, Wnd, HoverBarRect, p.y, p.x);
                if (HoverPart != LastHoverPart) {
                    RECT wr{};
                    GetWindowRect(Wnd, &wr);
                    RECT r = HoverBarRect;
                    OffsetRect(&r, -wr.left, -wr.top);
                    WindowFrameDc dc(Wnd);
                    PaintBar(bar, Wnd, dc.get(), -1, TrackingBar == bar->nBarType ? ShownPressedPart : -1, r);
                }
                LastHoverPart = HoverPart;
            } else {
                // Leaving the bar ends hovering and repaints both bars without hover.
                KillTimer(Wnd, kHoverTimerId);
                HoverTimer = 0;
                HoverBar = LastHoverPart = HoverPart = -1;
                PaintScrollBars(Hook, Wnd, nullptr);
            }
            return result;
        }
        case kFirstRepeatTimerId:
            KillTimer(Wnd, kFirstRepeatTimerId);
            if (Wnd != PressedWnd) return 0;  // left over from a press that ended
            // The first tick after the 300 ms delay swaps to the 55 ms repeat timer.
            RepeatTimer = SetTimer(Wnd, kRepeatTimerId, 55, nullptr) ? kRepeatTimerId : 0;
            return 0;
        default:
            if (Wnd != PressedWnd) {
                KillTimer(Wnd, kRepeatTimerId);
                return 0;
            }
            // Replays the last mouse point so ShownPressedPart is tested against the current
            // thumb, which earlier pages moved; a page press stops sending once the thumb reaches
            // the mouse.
            ScrollWnd_MouseMove(Hook, Wnd, 0, MAKELPARAM(lastMousePoint.x, lastMousePoint.y));
            if (ShownPressedPart != -1) {
                Hook->DontRepaint = true;
                SendScrollMessage(Wnd, TrackingScrollMsg, ShownPressedPart, 0);
                Hook->DontRepaint = false;
            }
            return 0;
    }
    return result;
}

void EndScrollPress(HWND Wnd, bool Notify) {
    // Ends a press held by Wnd without a button-up. The shared state is cleared first, so the
    // messages sent below see no press; with Notify a drag is closed with SB_THUMBPOSITION,
    // SB_ENDSCROLL follows, and the bars are repainted. A window not holding the press is left
    // alone.
    if (!Wnd || Wnd != PressedWnd) return;
    TacScrollWnd* hook = GetScrollHook(Wnd);
    // Read before the reset clears them.
    const int msg = TrackingScrollMsg;
    const bool thumb = hook && hook->fThumbTracking;
    PressedWnd = nullptr;
    KillTimer(Wnd, kFirstRepeatTimerId);
    KillTimer(Wnd, kRepeatTimerId);
    PressedPart = ShownPressedPart = TrackingBar = -1;
    RepeatTimer = 0;
    TrackingScrollMsg = 0;
    if (!hook) return;
    if (Notify && msg) {
        if (thumb) SendScrollMessage(Wnd, msg, SB_THUMBPOSITION, LastThumbPos);
        hook->fThumbTracking = false;
        hook->DontRepaint = true;
        SendScrollMessage(Wnd, msg, SB_ENDSCROLL, thumb ? LastThumbPos : 0);
        hook->DontRepaint = false;
    }
    hook->fThumbTracking = false;
    if (Notify && !hook->Destroyed && IsWindowVisible(Wnd)) PaintScrollBars(hook, Wnd, nullptr);
}

LRESULT ScrollWnd_StyleChanged(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // Follows WS_EX_LEFTSCROLLBAR so the bar rects move to the side the extended style names.
    if (static_cast<int>(WParam) == GWL_EXSTYLE && LParam)
        Hook->fLeftScrollbar = (reinterpret_cast<const STYLESTRUCT*>(LParam)->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
    return CallPrev(Hook, Wnd, WM_STYLECHANGED, WParam, LParam);
}

// ---- The hook -------------------------------------------------------------

namespace {

// A frame adapter's skin data (its owner control is the frame) while the
// frame aligns its children.
bool FrameIsAligning(const TsCommonData* data) {
    return data->COC == kCocFrameAdapter && data->FOwnerControl &&
           data->FOwnerControl->ControlState().Contains(csAligning);
}

bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && reinterpret_cast<LPARAM>(data->SkinManager()) == lParam;
}

void FreeBars(TacScrollWnd* hook) {
    for (auto* bar : {&hook->sBarHorz, &hook->sBarVert}) {
        // Each bar's back pointer is cleared before it is released.
        if (*bar) (*bar)->sw = nullptr;
        bar->reset();
    }
}

}  // namespace

TacScrollWnd::~TacScrollWnd() { FreeBars(this); }

void TacScrollWnd::AttachToWindow(HWND AHandle, bool Repaint) { InitScrollHook(this, AHandle, Repaint); }

void InitScrollHook(TacScrollWnd* Hook, HWND Wnd, bool Repaint) {
    // Creates both bars, reads their info and styles, and sets arrow length and thickness to -1,
    // one system metric each in ScrollBarMetric.
    Hook->DontRepaint = false;
    Hook->CtrlHandle = Wnd;
    Hook->sBarHorz = std::make_unique<TacScrollBar>();
    Hook->sBarVert = std::make_unique<TacScrollBar>();
    Hook->sBarHorz->sw = Hook;
    Hook->sBarVert->sw = Hook;
    Hook->sBarHorz->nBarType = SB_HORZ;
    Hook->sBarVert->nBarType = SB_VERT;
    Hook->sBarHorz->ReadScrollInfo(Wnd);
    Hook->sBarVert->ReadScrollInfo(Wnd);
    Hook->fLeftScrollbar = (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    Hook->sBarHorz->fScrollFlags = (style & WS_HSCROLL) ? 8 : 0;
    Hook->sBarVert->fScrollFlags = (style & WS_VSCROLL) ? 8 : 0;
    for (TacScrollBar* bar : {Hook->sBarHorz.get(), Hook->sBarVert.get()}) {
        bar->fFlatScrollbar = 0;
        bar->nArrowLength = -1;
        bar->nArrowWidth = -1;
    }
    Hook->bPreventStyleChange = false;
    HookWindow(Hook, Wnd);
    // SetMinThumbSize finds the hook through the window property, so it must follow HookWindow; 3
    // is SB_BOTH.
    SetMinThumbSize(Wnd, 3, DefaultMinThumbSize);
    if (Repaint) RedrawWindowFrame(Wnd, true);
}

TacScrollWnd* GetScrollHook(HWND Wnd) {
    // Found through the kHookProp property; a property holding another hook type gives null.
    return Wnd ? dynamic_cast<TacScrollWnd*>(static_cast<TacMainWnd*>(GetPropW(Wnd, kHookProp))) : nullptr;
}

TacScrollBar* GetScrollBarOf(HWND Wnd, int nBar) {
    TacScrollWnd* hook = GetScrollHook(Wnd);
    return hook ? BarOfType(hook, nBar) : nullptr;
}

bool SetMinThumbSize(HWND Wnd, int nBar, int Size) {
    TacScrollWnd* hook = GetScrollHook(Wnd);
    // False when the window has no scroll hook.
    if (!hook) return false;
    if ((nBar == SB_HORZ || nBar == SB_BOTH) && hook->sBarHorz) hook->sBarHorz->nMinThumbSize = Size;
    if ((nBar == SB_VERT || nBar == SB_BOTH) && hook->sBarVert) hook->sBarVert->nMinThumbSize = Size;
    return true;
}

void UpdateScrollHook(TsCommonData* SkinData, THookOwner<TacScrollWnd>& ScrollWnd) {
    // Skinned: flat bars go off and a hook is made unless a live one exists, a destroyed one being
    // replaced. Unskinned: the hook goes and flat bars come back. Controls loading, being
    // destroyed or designed are left alone.
    if (!SkinData) return;
    auto* control = dynamic_cast<TWinControl*>(SkinData->FOwnerControl);
    if (!control || control->HasState(csLoading) || control->HasState(csDestroying) || control->HasState(csDesigning))
        return;
    const HWND wnd = control->Handle();
    if (SkinData->Skinned()) {
        if (UninitializeFlatSBProc) UninitializeFlatSBProc(wnd);
        if (ScrollWnd && ScrollWnd->Destroyed) ScrollWnd.reset();
        if (!ScrollWnd)
            ScrollWnd = MakeHook<TacScrollWnd>(wnd, SkinData, SkinData->SkinManager(), SkinData->SkinSection(), true);
    } else {
        ScrollWnd.reset();
        if (InitializeFlatSBProc) InitializeFlatSBProc(wnd);
    }
}

void UnhookScrollWindow(HWND Wnd, bool FrameChanged, TacScrollWnd* Hook) {
    // Does nothing for a hook already detached, without skin data or not owning its handler.
    if (!Hook || Hook->Destroyed || !Hook->SkinData || !Hook->HandlerOwner()) return;
    // The handler (or procedure) put back, the property removed, the
    // control's colours restored and the frame redrawn without the bars.
    FreeBars(Hook);
    UnhookWindow(Wnd, FrameChanged, Hook);
    // Once marked, acWndProc goes no further than its first switch.
    Hook->Destroyed = true;
}

void TacScrollWnd::acWndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    const HWND wnd = CtrlHandle;
    TControl* owner = OwnerControlOf(this);
    switch (msg) {
        case WM_DESTROY:
        case WM_NCDESTROY:
            // The press ends without notification: the window is going away.
            EndScrollPress(wnd, false);
            if (HoverWnd == wnd) {
                // Its hover timer goes with the window: the next window's bar starts afresh.
                HoverWnd = nullptr;
                HoverBar = HoverPart = LastHoverPart = -1;
                HoverTimer = 0;
            }
            if (SkinData && SkinData->GlowID >= 0) HideGlowEffect(SkinData->GlowID);
            // Detaches only after the previous handler has run and returned 0.
            if (OldProc || OldWndProc) {
                CallPrevWndProc(Message);
                // The window goes on being destroyed whatever the detachment meets.
                if (Message.Result == 0) GuardedCall(nullptr, [&] { UnhookScrollWindow(wnd, false, this); });
            } else {
                Message.Result = SendMessageW(wnd, msg, Message.WParam, Message.LParam);
            }
            return;
        case WM_CONTEXTMENU:
            // The control's popup menu skinned or plain as the manager is.
            if (owner && owner->PopupMenu() && SkinData) {
                if (TsSkinManager* manager = SkinData->SkinManager(); manager && manager->SkinableMenus())
                    manager->SkinableMenus()->HookPopupMenu(owner->PopupMenu(), manager->Active());
            }
            break;
        // Swallowed here without reaching the previous handler.
        case WM_UPDATEUISTATE: return;
        case WM_CAPTURECHANGED:
            // The capture gone elsewhere (a message box, another window's
            // press) ends the press without a button-up.
            if (reinterpret_cast<HWND>(Message.LParam) != wnd) EndScrollPress(wnd, true);
            break;
        case WM_CANCELMODE: EndScrollPress(wnd, true); break;
        case CM_RECREATEWND:
            // A hidden combo box's recreate is swallowed.
            if (!IsWindowVisible(wnd) && dynamic_cast<TCustomComboBox*>(owner)) return;
            break;
        default: break;
    }
    // A detached hook or one without bars handles nothing further.
    if (Destroyed || !sBarHorz || !sBarVert) return;
    // Unskinned, only a skin change of its own manager updates the indexes; everything passes
    // through.
    if (!SkinData || !SkinData->Skinned(false)) {
        if (SkinData && msg == SM_SKINCMD && HIWORD(Message.WParam) == scmSkinChanged &&
            IsOwnManager(SkinData, Message.LParam))
            SkinData->UpdateIndexes();
        CallPrevWndProc(Message);
        return;
    }
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                if (IsOwnManager(SkinData, Message.LParam)) {
                    SkinData->UpdateIndexes();
                    BroadcastCommand(owner, wnd, Message);
                }
                break;
            case scmRemoveSkin:
                if (IsOwnManager(SkinData, Message.LParam)) RestoreStdParams();
                break;
            case scmRefresh:
                if (IsOwnManager(SkinData, Message.LParam)) {
                    SkinData->UpdateIndexes();
                    SkinData->BGChanged = true;
                }
                break;
            case scmStopUpdating:
                if (SkinData->FUpdating) {
                    // While the owning frame aligns, updating stays on and nothing is forwarded.
                    if (FrameIsAligning(SkinData)) return;
                    SkinData->FUpdating = false;
                    // Recomputed after clearing, since the data may still be updating for another
                    // reason; only when it ends is the window redrawn with its children and frame.
                    SkinData->FUpdating = SkinData->Updating();
                    if (!SkinData->FUpdating)
                        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
                }
                break;
            case scmSetUpdating: SkinData->SetUpdating(LOWORD(Message.WParam) == 1); break;
            case scmSetSection:
                if (Message.LParam)
                    SkinData->SetSkinSection(reinterpret_cast<const TacSectionInfo*>(Message.LParam)->Name);
                break;
            // Answered here without the previous handler.
            case scmIsSkinned: Message.Result = 1; return;
            case scmGetBgColor:
                CallPrevWndProc(Message);
                // A zero answer from the previous handler is replaced by the data's own background
                // colour.
                if (Message.Result == 0) Message.Result = SkinData->StateBgColor(0, nullptr);
                return;
            case scmGetBgInfo:
                CallPrevWndProc(Message);
                if (Message.LParam) {
                    auto& info = *reinterpret_cast<TBackgroundInfo*>(Message.LParam);
                    // Filled only when the previous handler left the kind at 0.
                    if (info.Kind == 0) SkinData->FillBackgroundInfo(info, 0, nullptr);
                }
                return;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            default: break;
        }
        CallPrevWndProc(Message);
        return;
    }
    switch (msg) {
        case WM_NOTIFY: CallPrevWndProc(Message); return;
        case WM_STYLECHANGED:
            // Answers 0 without passing on while ScrollWnd_NCCalcSize changes the style for a
            // moment.
            Message.Result =
                bPreventStyleChange ? 0 : ScrollWnd_StyleChanged(this, wnd, Message.WParam, Message.LParam);
            return;
        case WM_NCCALCSIZE: Message.Result = ScrollWnd_NCCalcSize(this, wnd, Message.WParam, Message.LParam); return;
        case WM_NCHITTEST: Message.Result = ScrollWnd_NCHitTest(this, wnd, Message.WParam, Message.LParam); return;
        case WM_NCPAINT:
            // The previous handler paints the rest of the frame first: the
            // system draws its own bars there while the style shows them.
            CallPrevWndProc(Message);
            if (!Destroyed && IsWindowVisible(wnd)) {
                SkinData->FUpdating = SkinData->Updating();
                if (!SkinData->FUpdating && !DontRepaint) PaintScrollBars(this, wnd, nullptr);
            }
            return;
        case WM_NCMOUSEMOVE: Message.Result = ScrollWnd_NCMouseMove(this, wnd, Message.WParam, Message.LParam); return;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            // A double click on a bar is handled as a press.
            if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
                Message.Result = ScrollWnd_NCLButtonDown(this, wnd, Message.WParam, Message.LParam);
                return;
            }
            break;
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
            // Right and middle clicks on a bar are swallowed.
            if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
                Message.Result = 0;
                return;
            }
            break;
        case WM_SYSCOMMAND:
            if (LOWORD(Message.WParam) == 0xF077) return;
            break;
        case WM_TIMER:
            Message.Result = ScrollWnd_Timer(this, wnd, Message.WParam, Message.LParam);
            // Timer messages end with a refresh of the bars unless a send or a drag is in
            // progress.
            if (!DontRepaint && !fThumbTracking && !Destroyed) RefreshScrollBars(this, true);
            return;
        case WM_MOUSEMOVE: Message.Result = ScrollWnd_MouseMove(this, wnd, Message.WParam, Message.LParam); return;
        case WM_LBUTTONUP: Message.Result = ScrollWnd_LButtonUp(this, wnd, Message.WParam, Message.LParam); return;
        default: break;
    }
    CallPrevWndProc(Message);
    if (Destroyed) return;
    // Wheel scrolling moves the position without bar messages, so the bars are re-read and
    // repainted.
    if ((msg == WM_MOUSEWHEEL || msg == CM_MOUSEWHEEL) && !DontRepaint) RefreshScrollBars(this, true);
    if (msg == CM_FOCUSCHANGED) RefreshScrollBars(this, true);
}

// ---- Start-up -------------------------------------------------------------

void InitializeScrollBarHook() {
    // Only the first of nested calls resolves the entry points; comctl32 stays loaded until the
    // matching last finalize.
    if (startCount++ > 0) return;
    GetScrollBarInfoProc = ProcOf<TGetScrollBarInfoProc>(GetModuleHandleW(L"user32.dll"), "GetScrollBarInfo");
    comctl32 = LoadLibraryW(L"comctl32.dll");
    InitializeFlatSBProc = ProcOf<TFlatSBProc>(comctl32, "InitializeFlatSB");
    UninitializeFlatSBProc = ProcOf<TFlatSBProc>(comctl32, "UninitializeFlatSB");
}

void FinalizeScrollBarHook() {
    // A finalize at zero does nothing; only the last one clears the pointers and frees comctl32.
    if (startCount == 0 || --startCount > 0) return;
    GetScrollBarInfoProc = nullptr;
    InitializeFlatSBProc = nullptr;
    UninitializeFlatSBProc = nullptr;
    if (comctl32) FreeLibrary(comctl32);
    comctl32 = nullptr;
}
