// The up-down and track-bar hooks.
#include "skin/hooks/SpinTrackHooks.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/Resample.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

int RectW(const RECT& r) { return r.right - r.left; }
int RectH(const RECT& r) { return r.bottom - r.top; }

// The size of one state image of a mask.
int StateWidth(const TsMaskData& m) { return m.ImageCount > 0 ? RectW(m.R) / m.ImageCount : 0; }
// The mask's rectangle stacks MaskType+1 rows; the divisor is at least 1. For example, a rectangle
// 40 high with MaskType 1 gives 20.
int StateHeight(const TsMaskData& m) { return RectH(m.R) / std::max(m.MaskType + 1, 1); }

// Returns null for a missing manager, a negative index or an index the manager rejects; otherwise
// it points into the manager's ma array.
const TsMaskData* MaskAt(TsSkinManager* manager, int index) {
    if (!manager || index < 0 || !manager->IsValidImgIndex(index)) return nullptr;
    return &manager->ma[static_cast<size_t>(index)];
}

// The target of a paint: the message's DC, else a client DC released at
// the end.
class PaintTarget {
public:
    // A zero WParam means no DC was given, so a client DC is taken and kept in owned_ for the
    // object's lifetime.
    PaintTarget(HWND wnd, WPARAM given) : dc_(reinterpret_cast<HDC>(given)) {
        if (!dc_) {
            owned_.emplace(wnd);
            dc_ = owned_->get();
        }
    }
    HDC get() const { return dc_; }

private:
    std::optional<WindowDc> owned_;
    HDC dc_;
};

// Flips a 32-bit bitmap left to right (Horizontal) or top to bottom.
void Mirror(TBitmap* bmp, bool Horizontal) {
    const int w = bmp->Width(), h = bmp->Height();
    if (w <= 0 || h <= 0) return;
    HDC dc = bmp->Canvas()->Handle();
    // Blitting the bitmap onto itself with a negative extent from the far edge reverses the pixel
    // order along that axis.
    if (Horizontal)
        StretchBlt(dc, w - 1, 0, -w, h, dc, 0, 0, w, h, SRCCOPY);
    else
        StretchBlt(dc, 0, h - 1, w, -h, dc, 0, 0, w, h, SRCCOPY);
}

// Redraws a window at once, frame included.
void RedrawNow(HWND wnd) { RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE); }

// The mouse-move handling the spin hook adds after the base handler: the
// window under the cursor becomes the manager's active control (redrawn
// when it already is), and stops being it once the cursor left.
void TrackActiveControl(HWND wnd, const RECT& wndRect) {
    // Nothing is tracked while there is no default manager, while the manager is at design time,
    // or while the window is disabled.
    if (!DefaultSkinManager || DefaultSkinManager->HasState(csDesigning) || !IsWindowEnabled(wnd)) return;
    POINT p{};
    GetCursorPos(&p);
    if (PtInRect(&wndRect, p)) {
        if (DefaultSkinManager->ActiveControl() == wnd)
            RedrawNow(wnd);
        else
            DefaultSkinManager->SetActiveControl(wnd);
    } else if (DefaultSkinManager->ActiveControl() == wnd) {
        DefaultSkinManager->SetActiveControl(nullptr);
    }
}

}  // namespace

// ---- TacSpinWnd ---------------------------------------------------------------------

void TacSpinWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // The control's press, offset and button states start at rest after the base Create.
    lOffset = 0;
    bMousePressed = false;
    Btn1State = 0;
    Btn2State = 0;
}

// An up-down control without UDS_HORZ is vertical.
bool TacSpinWnd::IsVertical() { return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & UDS_HORZ) == 0; }

RECT TacSpinWnd::ButtonRect(int Button, bool Vertical, int Offset, SIZE Size) {
    const int w = Size.cx, h = Size.cy;
    // Odd sizes overlap the two halves by one pixel. For example, a vertical control of 15x21
    // gives {0,0,15,11} and {0,10,15,21}. Offset moves only the left edge of vertical buttons.
    if (Vertical) return Button == 1 ? RECT{Offset, 0, w, (h + 1) / 2} : RECT{Offset, h / 2, w, h};
    return Button == 1 ? RECT{0, 0, (w + 1) / 2, h} : RECT{w / 2, 0, w, h};
}

void TacSpinWnd::PrepareCache() {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager) return;
    // A skin without the spin's section paints it as a button.
    if (manager->GetSkinIndex(SkinData->SkinSection()) < 0) SkinData->SetSkinSection(L"BUTTON");
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // The cache is forced to the window size whatever SizeCacheBmp chose.
    if (cache->Width() != WndSize.cx || cache->Height() != WndSize.cy) cache->SetSize(WndSize.cx, WndSize.cy);
    const bool vertical = IsVertical();
    const TConstantSkinData& c = manager->ConstData;
    // The arrow masks follow the orientation: up and down for vertical, left and right for
    // horizontal.
    const int glyphs[2] = {vertical ? c.MaskArrowTop : c.MaskArrowLeft,
                           vertical ? c.MaskArrowBottom : c.MaskArrowRight};
    const int states[2] = {Btn1State, Btn2State};
    for (int i = 0; i < 2; ++i) {
        const RECT r = ButtonRect(i + 1, vertical, lOffset, WndSize);
        PaintControlItem(SkinData, ci, states[i], r, WndPos, cache, true);
        if (const TsMaskData* glyph = MaskAt(manager, glyphs[i])) {
            const int gw = StateWidth(*glyph), gh = StateHeight(*glyph);
            const POINT at{r.left + (RectW(r) - gw) / 2, r.top + (RectH(r) - gh) / 2};
            TCacheInfo self;
            self.Bmp = cache;
            self.Ready = true;
            // The button state selects the glyph image, clamped to the last one. For example,
            // state 2 with ImageCount 2 uses image 1.
            PaintMaskGlyph(cache, at, std::min(states[i], std::max(glyph->ImageCount - 1, 0)), 0, *glyph, self);
        }
    }
}

void TacSpinWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The button states are derived from the cursor at paint time, not from stored hover messages.
    if (!PtInRect(&WndRect, cursor)) {
        Btn1State = Btn2State = 0;
    } else {
        // The first half rounds up. For example, with a height of 21 the first button covers rows
        // 0 to 10 from the top.
        const bool first = IsVertical() ? cursor.y - WndRect.top < (WndSize.cy + 1) / 2
                                        : cursor.x - WndRect.left < (WndSize.cx + 1) / 2;
        const int state = bMousePressed ? 2 : 1;
        Btn1State = first ? state : 0;
        Btn2State = first ? 0 : state;
    }
    PaintScope paint(CtrlHandle);
    SkinData->FUpdating = SkinData->Updating();
    // While the skin data is updating, nothing is drawn.
    if (SkinData->FUpdating) return;
    PaintTarget dc(CtrlHandle, Message.WParam);
    SkinData->BGChanged = true;
    PrepareCache();
    // The cache is read from x = lOffset.
    if (TBitmap* cache = SkinData->FCacheBmp.get(); cache && dc.get())
        BitBlt(dc.get(), 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), lOffset, 0, SRCCOPY);
}

void TacSpinWnd::acWndProc(TMessage& Message) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    // Without an active manager, or once Destroyed is set, every message goes only to the base
    // handler.
    const bool skinned = manager && manager->Active() && !Destroyed;
    if (skinned) {
        switch (Message.Msg) {
            case WM_PAINT:
                AC_WMPaint(Message);
                Message.Result = 0;
                return;
            case WM_ERASEBKGND:
            // Erase and non-client paints are swallowed, because the cache covers the whole
            // window.
            case WM_NCPAINT: Message.Result = 0; return;
            case WM_LBUTTONDOWN: bMousePressed = true; break;
            case WM_LBUTTONUP: bMousePressed = false; break;
            case WM_MOUSELEAVE: InvalidateRect(CtrlHandle, nullptr, FALSE); break;
            default: break;
        }
    }
    // The message code and the handle are kept before the base handler runs. Afterwards the window
    // is checked with IsWindow before any more work.
    const UINT msg = Message.Msg;
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (!skinned || !IsWindow(wnd)) return;
    switch (msg) {
        case WM_MOUSEMOVE: TrackActiveControl(wnd, WndRect); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: RedrawNow(wnd); break;
        default: break;
    }
}

// ---- Tick positions ---------------------------------------------------------------

std::vector<int> EvenTickPositions(int Count, int ChannelStart, int ChannelLength, int ThumbLength, double* Step) {
    std::vector<int> ticks;
    // Reset first, so Step stays 0 unless two or more ticks are spaced.
    if (Step) *Step = 0;
    if (Count <= 0) return ticks;
    // The first tick sits half a thumb into the channel, and the last one half a thumb before its
    // end.
    const int first = ChannelStart + ThumbLength / 2;
    if (Count == 1) {
        ticks.push_back(first);
        return ticks;
    }
    // For example, Count 5, start 10, length 110 and thumb 10 give first=15 and step=25, so ticks
    // fall at 15, 40, 65, 90 and 115. A step of 2.5 rounds 2.5 to 2 and 7.5 to 8.
    const double step = static_cast<double>(ChannelLength - ThumbLength) / (Count - 1);
    if (Step) *Step = step;
    ticks.reserve(static_cast<size_t>(Count));
    // nearbyint rounds ties to even in the default rounding mode.
    for (int i = 0; i < Count; ++i) ticks.push_back(first + static_cast<int>(std::nearbyint(i * step)));
    return ticks;
}

// ---- TacTrackWnd --------------------------------------------------------------------

void TacTrackWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                         const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // The fallback tick is 4 pixels long.
    TickHeight = 4;
}

bool TacTrackWnd::IsVertical() { return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & TBS_VERT) != 0; }

TTickMark TacTrackWnd::TickMarks() {
    const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
    // TBS_BOTH is tested first. With neither TBS_BOTH nor TBS_TOP set, ticks go below or to the
    // right.
    if (style & TBS_BOTH) return tmBoth;
    if (style & TBS_TOP) return tmTopLeft;
    return tmBottomRight;
}

TTickStyle TacTrackWnd::TickStyle() {
    // Only TBS_NOTICKS is read; every other style counts as automatic ticks.
    return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & TBS_NOTICKS) != 0 ? tsNone : tsAuto;
}

// Only the control's tick count is used. Positions are recomputed evenly by EvenTickPositions.
int TacTrackWnd::TickCount() { return static_cast<int>(SendMessageW(CtrlHandle, TBM_GETNUMTICS, 0, 0)); }

int TacTrackWnd::TickPos(int i) {
    return static_cast<int>(SendMessageW(CtrlHandle, TBM_GETTICPOS, static_cast<WPARAM>(i), 0));
}

RECT TacTrackWnd::ThumbRect() {
    RECT r{};
    SendMessageW(CtrlHandle, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

RECT TacTrackWnd::ChannelRect() {
    RECT r{};
    SendMessageW(CtrlHandle, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Some systems answer a vertical bar's channel lying on its side (wider
    // than high): it is stood upright; one answered upright stays.
    if (IsVertical() && r.right - r.left > r.bottom - r.top) r = RECT{r.top, r.left, r.bottom, r.right};
    return r;
}

TAPoint TacTrackWnd::TicksArray() {
    const RECT channel = ChannelRect(), thumb = ThumbRect();
    const bool vertical = IsVertical();
    // The spacing step is stored in iStep as a side effect.
    const std::vector<int> at =
        vertical ? EvenTickPositions(TickCount(), channel.top, RectH(channel), RectH(thumb), &iStep)
                 : EvenTickPositions(TickCount(), channel.left, RectW(channel), RectW(thumb), &iStep);
    TAPoint points;
    points.reserve(at.size());
    // Only the coordinate along the channel is set. The callers place each tick across the
    // channel.
    for (int v : at) points.push_back(vertical ? POINT{0, v} : POINT{v, 0});
    return points;
}

void TacTrackWnd::PaintTick(POINT P, bool Horz) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    TsSkinManager* manager = SkinData->SkinManager();
    const int maskIndex = manager->GetMaskIndex(TrackBarNdx, L"TRACKBAR", Horz ? L"TICKHORZ" : L"TICKVERT");
    if (const TsMaskData* mask = MaskAt(manager, maskIndex)) {
        // The mask image is placed one image width (or height) before P, so its right or bottom
        // edge sits at the tick position.
        if (Horz)
            P.x -= StateWidth(*mask);
        else
            P.y -= StateHeight(*mask);
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        // The image is chosen by Mode(), clamped to the mask's last image.
        PaintMaskGlyph(cache, P, std::min(Mode(), std::max(mask->ImageCount - 1, 0)), 0, *mask, self);
        return;
    }
    // Without a tick mask, a 2-pixel-wide mark of TickHeight length is framed in shadow and white.
    RECT r = Horz ? RECT{P.x, P.y, P.x + 2, P.y + TickHeight} : RECT{P.x, P.y, P.x + TickHeight, P.y + 2};
    int count = 1;
    DrawTickFrames(cache->Canvas()->Handle(), r, clBtnShadow, clWhite, count);
}

void TacTrackWnd::PaintTicksHor() {
    if (TickStyle() == tsNone) return;
    const RECT channel = ChannelRect(), thumb = ThumbRect();
    // Ticks clear the thumb's overhang by 2 pixels. For example, a thumb 21 high over a channel 4
    // high gives a gap of 17/2+2=10, so a top tick starts at channel.top-14.
    const int gap = (RectH(thumb) - RectH(channel)) / 2 + 2;
    const TTickMark marks = TickMarks();
    for (const POINT& p : TicksArray()) {
        if (marks == tmTopLeft || marks == tmBoth) PaintTick(POINT{p.x, channel.top - gap - TickHeight}, true);
        if (marks == tmBottomRight || marks == tmBoth) PaintTick(POINT{p.x, channel.bottom + gap}, true);
    }
}

void TacTrackWnd::PaintTicksVer() {
    if (TickStyle() == tsNone) return;
    const RECT channel = ChannelRect(), thumb = ThumbRect();
    const int gap = (RectW(thumb) - RectW(channel)) / 2 + 2;
    const TTickMark marks = TickMarks();
    for (const POINT& p : TicksArray()) {
        if (marks == tmTopLeft || marks == tmBoth) PaintTick(POINT{channel.left - gap - TickHeight, p.y}, false);
        if (marks == tmBottomRight || marks == tmBoth) PaintTick(POINT{channel.right + gap, p.y}, false);
    }
}

void TacTrackWnd::PaintBar() {
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    RECT r = ChannelRect();
    const int maskIndex = manager->GetMaskIndex(TrackBarNdx, L"TRACKBAR", L"SLIDERCHANNEL");
    if (const TsMaskData* mask = MaskAt(manager, maskIndex)) {
        if (IsVertical()) {
            const int mw = StateWidth(*mask);
            // The channel mask is centred across the channel at its own thickness. For example, a
            // channel 20 wide with a 6-pixel mask gets left += 7 and right = left+5.
            r.left += (RectW(r) - mw + 1) / 2;
            r.right = r.left + mw - 1;
        } else {
            const int mh = StateHeight(*mask);
            r.top += (RectH(r) - mh + 1) / 2;
            r.bottom = r.top + mh - 1;
        }
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        DrawMaskRect(cache, r, self, *mask, SkinData->IsActiveState() ? 1 : 0, true);
    }
    // Ticks are painted even when the skin has no channel mask.
    if (IsVertical())
        PaintTicksVer();
    else
        PaintTicksHor();
}

void TacTrackWnd::PaintThumb(int i) {
    (void)i;  // the control places the thumb itself (TBM_GETTHUMBRECT)
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    const RECT t = ThumbRect();
    const bool vertical = IsVertical();
    const TsMaskData* mask = nullptr;
    // Vertical bars prefer the vertical thumb mask; the general one covers both cases.
    if (vertical) mask = MaskAt(manager, manager->GetMaskIndex(TrackBarNdx, L"TRACKBAR", L"SLIDERVMASK"));
    if (!mask) mask = MaskAt(manager, manager->GetMaskIndex(TrackBarNdx, L"TRACKBAR", L"SLIDERMASK"));
    if (!mask || RectW(t) <= 0 || RectH(t) <= 0) return;
    const int mw = StateWidth(*mask), mh = StateHeight(*mask);
    if (mw <= 0 || mh <= 0) return;
    const int thickness = vertical ? RectW(t) : RectH(t);
    // A thickness of exactly 23 is never resampled. Any other thickness is resampled only when the
    // thumb's size differs from one mask image.
    const bool resample = thickness != 23 && (RectW(t) != mw || RectH(t) != mh);
    const TTickMark marks = TickMarks();
    const int state = std::min(Mode(), std::max(mask->ImageCount - 1, 0));
    // A thumb that fits the mask and needs no turning is painted in place, centred on the thumb.
    if (!resample && marks != tmTopLeft) {
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        PaintMaskGlyph(cache, POINT{t.left + (RectW(t) - mw) / 2, t.top + (RectH(t) - mh) / 2}, state, 0, *mask, self);
        return;
    }
    // The thumb's area scaled to the glyph, the glyph drawn over it (turned
    // round for ticks on the top or left), and the result scaled back.
    TBitmap area(RectW(t), RectH(t), pf32bit);
    BitBlt(area.Canvas()->Handle(), 0, 0, RectW(t), RectH(t), cache->Canvas()->Handle(), t.left, t.top, SRCCOPY);
    TBitmap work(mw, mh, pf32bit);
    // ResampleBitmap is used only for sources at least 2x2; smaller ones fall back to StretchBlt.
    if (RectW(t) >= 2 && RectH(t) >= 2)
        ResampleBitmap(&area, &work, mw, mh, 6);
    else
        StretchBlt(work.Canvas()->Handle(), 0, 0, mw, mh, area.Canvas()->Handle(), 0, 0, RectW(t), RectH(t), SRCCOPY);
    const bool mirror = marks == tmTopLeft;
    // A vertical bar is flipped left to right and a horizontal one top to bottom. The second
    // Mirror after painting restores the background's orientation while the glyph stays turned.
    if (mirror) Mirror(&work, vertical);
    TCacheInfo self;
    self.Bmp = &work;
    self.Ready = true;
    PaintMaskGlyph(&work, POINT{0, 0}, state, 0, *mask, self);
    if (mirror) Mirror(&work, vertical);
    // When the sizes already match, the work bitmap is copied straight back without a second
    // scaling.
    if (RectW(t) != mw || RectH(t) != mh) {
        if (mw >= 2 && mh >= 2) {
            ResampleBitmap(&work, &area, RectW(t), RectH(t), 6);
        } else {
            StretchBlt(area.Canvas()->Handle(), 0, 0, RectW(t), RectH(t), work.Canvas()->Handle(), 0, 0, mw, mh,
                       SRCCOPY);
        }
        BitBlt(cache->Canvas()->Handle(), t.left, t.top, RectW(t), RectH(t), area.Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
        BitBlt(cache->Canvas()->Handle(), t.left, t.top, mw, mh, work.Canvas()->Handle(), 0, 0, SRCCOPY);
    }
}

void TacTrackWnd::PaintBody() {
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    // The body is painted in the state Mode() gives, as background for the channel and thumb.
    PaintControlItem(SkinData, ci, Mode(), RECT{0, 0, cache->Width(), cache->Height()}, WndPos, cache, true);
    TrackBarNdx = manager->GetSkinIndex(L"TRACKBAR");
    // A skin without a TRACKBAR section leaves only the body.
    if (TrackBarNdx < 0) return;
    PaintBar();
    PaintThumb(static_cast<int>(SendMessageW(CtrlHandle, TBM_GETPOS, 0, 0)));
    // A disabled bar is mixed 40% toward its background: the parent's bitmap at the bar's
    // position, keyed by fuchsia, or else the parent's fill colour.
    if (!IsWindowEnabled(CtrlHandle)) {
        if (ci.Ready && ci.Bmp) {
            const RECT src{ci.X + WndPos.x, ci.Y + WndPos.y, ci.X + WndPos.x + cache->Width() - 1,
                           ci.Y + WndPos.y + cache->Height() - 1};
            BlendBitmapKeyed(cache, 0, 0, ci.Bmp, src, 0.4, static_cast<uint32_t>(clFuchsia));
        } else {
            MixBitmapWithColor(cache, ci.FillColor, 0.4);
        }
    }
}

void TacTrackWnd::PrepareCache() {
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // The cache is forced to the window size before the body is painted.
    if (cache->Width() != WndSize.cx || cache->Height() != WndSize.cy) cache->SetSize(WndSize.cx, WndSize.cy);
    PaintBody();
}

void TacTrackWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    PaintScope paint(CtrlHandle);
    SkinData->FUpdating = SkinData->Updating();
    if (SkinData->FUpdating) return;
    // The parent is told its background changed on every paint that is not held back by updating.
    if (ParentWnd) SendSkinCommand(ParentWnd, scmBackgroundChanged, 0);
    // A hidden window is painted only when a DC was given.
    if (!IsWindowVisible(CtrlHandle) && !Message.WParam) return;
    PaintTarget dc(CtrlHandle, Message.WParam);
    PrepareCache();
    if (TBitmap* cache = SkinData->FCacheBmp.get(); cache && dc.get())
        BitBlt(dc.get(), 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TacTrackWnd::acWndProc(TMessage& Message) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    // Unlike the spin hook, nothing is done after the base handler returns.
    if (manager && manager->Active() && !Destroyed) {
        switch (Message.Msg) {
            case WM_PAINT:
                AC_WMPaint(Message);
                Message.Result = 0;
                return;
            case WM_ERASEBKGND:
            case WM_NCPAINT: Message.Result = 0; return;
            case WM_LBUTTONDOWN: bMousePressed = true; break;
            case WM_LBUTTONUP: bMousePressed = false; break;
            default: break;
        }
    }
    TacMainWnd::acWndProc(Message);
}
