/*
 * Subclasses the MDI client window of a skinned MDI main form. acWndProc handles skin commands
 * first. Then, while MDISkinData is set and the hook is not destroyed, it takes over erasing,
 * non-client painting, printing and thumb scrolling, and it answers tiling, cascading and menu
 * changes by marking the provider's background and menu line for rebuilding. Everything else goes
 * to TacBaseWnd. The area and its border are copied from the form's frame cache at AreaRect, which
 * turns the client's screen rectangle into cache coordinates, or they are filled with the form's
 * colour when AreaFromCache is false.
 */
#include "skin/forms/MDIClientHook.h"

#include <windows.h>

#include "imaging/CacheInfo.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/Forms.h"

namespace {

// The window sends it when its scroll bars' visibility may have changed.
constexpr UINT kScrollBarsChanged = 0x3F;
// Pixels one unit of the MDI client's scroll range stands for.
constexpr int kScrollUnit = 8;
// The band of a client edge.
constexpr int kClientEdge = 2;

// Null-safe check that the provider exists, has skin data and is skinned.
bool ProviderSkinned(const TsSkinProvider* provider) {
    return provider && provider->SkinData() && provider->SkinData()->Skinned();
}

bool HasClientEdge(HWND wnd) { return (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0; }

}  // namespace

TacMDIWnd::~TacMDIWnd() {
    MDISkinData = nullptr;
    SkinProvider = nullptr;
}

bool TacMDIWnd::ActiveChildMaximized() const {
    TCustomForm* child = FForm ? FForm->ActiveMDIChild() : nullptr;
    // Reads the window's zoomed state, so a child without a handle never counts as maximized.
    return child && child->HandleAllocated() && IsZoomed(child->Handle());
}

// The client's screen rectangle minus the form window's origin gives its place in the form's
// window. With a border form the cache starts at the shadow's corner, outside the extra border and
// title. For example, a client at screen (110,140) in a form at (100,100), with shadow left 5, top
// 3 and zero deltas, maps to (15,43). Without a form handle the form rectangle stays zero, so
// screen coordinates come back unchanged.
RECT TacMDIWnd::AreaRect() const {
    RECT client{}, form{};
    GetWindowRect(CtrlHandle, &client);
    if (FForm && FForm->HandleAllocated()) GetWindowRect(FForm->Handle(), &form);
    OffsetRect(&client, -form.left, -form.top);
    if (SkinProvider && SkinProvider->BorderForm) {
        RECT shadow{};
        SkinProvider->ShadowSize(shadow);
        OffsetRect(&client, shadow.left + ExBorderDelta(SkinProvider->BorderForm.get()),
                   shadow.top + ExTitleDelta(SkinProvider->BorderForm.get()));
    }
    return client;
}

bool TacMDIWnd::AreaFromCache() const {
    TsSkinManager* manager = MDISkinData->SkinManager();
    const bool area = manager && manager->IsValidSkinIndex(manager->GetSkinIndex(L"MDIAREA"));
    return area || MDISkinData->PaintsOverParent();
}

void TacMDIWnd::PaintArea(HDC DC, bool Printing) {
    // Nothing is painted while the provider animates; its own frames would be overwritten.
    if (!SkinProvider || SkinProvider->fAnimating || SkinProvider->FInAnimation) return;
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    if (!AreaFromCache()) {
        // Without an MDIAREA item, and when the form does not paint over its parent, the area is a
        // plain fill with the form's colour.
        const UniqueBrush brush(CreateSolidBrush(ColorToRGB(SkinProvider->FormColor())));
        FillRect(DC, &client, brush.get());
        return;
    }
    // The cache is rebuilt first when the background was marked changed or its size no longer
    // matches the form, so the copied area is current.
    if (MDISkinData->BGChanged || SkinProvider->CacheSizeChanged()) SkinProvider->PaintFrameCache();
    TBitmap* cache = MDISkinData->FCacheBmp.get();
    if (!cache) return;
    RECT r = AreaRect();
    // On screen the client DC starts inside the 2-pixel client edge, so the source rectangle moves
    // in by 2 on each side. When printing, the copy starts at the rectangle's corner.
    if (!Printing && HasClientEdge(CtrlHandle)) InflateRect(&r, -kClientEdge, -kClientEdge);
    BitBlt(DC, 0, 0, r.right - r.left, r.bottom - r.top, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
}

void TacMDIWnd::PaintBorder(HDC DC) {
    TBitmap* cache = MDISkinData->FCacheBmp.get();
    if (!cache || !SkinProvider) return;
    const RECT r = AreaRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (AreaFromCache()) {
        // Window-DC coordinates start at the client's outer corner, so a kClientEdge-wide band is
        // copied from the cache at the same place.
        BitBltBorder(DC, 0, 0, w, h, cache->Canvas()->Handle(), r.left, r.top, kClientEdge);
        return;
    }
    const int band = HasClientEdge(CtrlHandle) ? kClientEdge : 0;
    if (band == 0) return;
    const UniqueBrush brush(CreateSolidBrush(ColorToRGB(SkinProvider->FormColor())));
    // These are the four edge strips: top, bottom, then left and right between them. With w 100, h
    // 50 and band 2 they are {0,0,100,2}, {0,48,100,50}, {0,2,2,48} and {98,2,100,48}.
    const RECT strips[] = {
        {0, 0, w, band}, {0, h - band, w, h}, {0, band, band, h - band}, {w - band, band, w, h - band}};
    for (const RECT& strip : strips) FillRect(DC, &strip, brush.get());
}

void TacMDIWnd::BarBackground(HWND Wnd, TCacheInfo& CI) {
    // Unskinned, destroyed or detached, the bars fall back to the base hook's background.
    if (!MDISkinData || Destroyed || !ProviderSkinned(SkinProvider)) {
        TacBaseWnd::BarBackground(Wnd, CI);
        return;
    }
    // CI is reset so that no field from an earlier use survives; the fill-colour path keeps the
    // reset values of Bmp and Ready.
    CI = TCacheInfo{};
    TBitmap* cache = MDISkinData->FCacheBmp.get();
    if (cache && AreaFromCache()) {
        // Window coordinates of the client map into the cache as for its
        // border: from the client's window origin inside the form's frame.
        const RECT r = AreaRect();
        CI.Bmp = cache;
        CI.X = r.left;
        CI.Y = r.top;
        CI.Ready = true;
        return;
    }
    CI.FillColor = ColorToRGB(SkinProvider->FormColor());
}

void TacMDIWnd::UpdateGraphControls() {
    // Only with at least one child, a maximized active child and a form handle; otherwise the area
    // is painted by PaintArea instead.
    if (!FForm || FForm->MDIChildCount() == 0 || !ActiveChildMaximized() || !FForm->HandleAllocated()) return;
    const WindowDc dc(FForm->Handle());
    for (int i = 0; i < FForm->ControlCount(); ++i) {
        // Only the form's direct graphic controls are visited; windowed controls paint themselves.
        auto* control = dynamic_cast<TGraphicControl*>(FForm->Controls(i));
        if (!control) continue;
        TBackgroundInfo info;
        info.Rect = RECT{control->Left(), control->Top(), control->Left() + control->Width(),
                         control->Top() + control->Height()};
        info.Kind = 0;
        info.DrawRequested = true;
        info.TargetDC = dc.get();
        // DrawRequested with the form's window DC makes the form draw its background under the
        // control's rectangle.
        SendSkinCommand(FForm->Handle(), scmGetBgInfo, reinterpret_cast<LPARAM>(&info));
    }
}

void TacMDIWnd::acWndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    // Skin commands are answered before the MDISkinData check, so they work even once the hook is
    // detached.
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmBackgroundChanged:
                if (FForm) PerformSkinCommand(FForm, scmBackgroundChanged, 0);
                return;
            case scmBeginScroll: {
                const WORD code = LOWORD(Message.LParam);
                // For thumb position and thumb tracking the result is 1; for other codes it is
                // left unchanged.
                if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) Message.Result = 1;
                return;
            }
            case scmEndScroll: RefreshScrollBars(this, true); return;
            default: break;
        }
    }
    if (MDISkinData && !Destroyed) {
        const bool skinned = ProviderSkinned(SkinProvider);
        switch (msg) {
            case WM_PAINT:
                // While a hide or other animation runs, WM_PAINT is dropped without reaching any
                // window procedure.
                if (AnimationInProgress) return;
                break;
            case WM_ERASEBKGND:
                // An erase without a DC, or on an unskinned form, goes the normal way. Otherwise,
                // with a maximized child only the graphic controls' backgrounds are drawn, since
                // the child covers the area. Without one the area is painted with the DC's state
                // saved. The result 1 reports the background as erased.
                if (!Message.WParam || !skinned) break;
                if (!AnimationInProgress) {
                    if (ActiveChildMaximized()) {
                        UpdateGraphControls();
                    } else {
                        HDC dc = reinterpret_cast<HDC>(Message.WParam);
                        const SavedDcState saved(dc);
                        PaintArea(dc, false);
                    }
                }
                Message.Result = 1;
                return;
            case WM_WINDOWPOSCHANGING:
                // A move or resize marks the MDI provider's background changed, so PaintArea
                // rebuilds the cache before its next copy.
                if (MDISkinProvider && MDISkinProvider->SkinData()) MDISkinProvider->SkinData()->BGChanged = true;
                break;
            // Style changes go straight to the previous window procedure, bypassing the base hook.
            case WM_STYLECHANGED: CallPrevWndProc(Message); return;
            case WM_NCPAINT:
                if (!skinned) break;
                // The skinned border and scroll bars are drawn into the frame DC. Returning 1
                // without passing the message on keeps the system frame from being drawn over
                // them.
                if (!ActiveChildMaximized() && !AnimationInProgress) {
                    const WindowFrameDc dc(CtrlHandle);
                    if (dc.get()) {
                        PaintBorder(dc.get());
                        PaintScrollBars(this, CtrlHandle, dc.get());
                    }
                }
                Message.Result = 1;
                return;
            case WM_HSCROLL:
            case WM_VSCROLL: {
                const WORD code = LOWORD(Message.WParam);
                // Dragging the thumb does not scroll. At the thumb's release the window scrolls by
                // the distance from LastThumbPos in units of kScrollUnit pixels. For example, with
                // nMin 0, nPos 10 and LastThumbPos 5, the window scrolls by (10-0-5+1)*8 = 48
                // pixels.
                if (code == SB_THUMBTRACK) return;
                if (code == SB_THUMBPOSITION) {
                    SCROLLINFO si{};
                    si.cbSize = sizeof(si);
                    si.fMask = SIF_ALL;
                    const bool horizontal = msg == WM_HSCROLL;
                    GetScrollInfo(CtrlHandle, horizontal ? SB_HORZ : SB_VERT, &si);
                    const int delta = (si.nPos - si.nMin - LastThumbPos + 1) * kScrollUnit;
                    ScrollWindow(CtrlHandle, horizontal ? delta : 0, horizontal ? 0 : delta, nullptr, nullptr);
                    return;
                }
                break;
            }
            case WM_MDITILE:
            case WM_MDICASCADE: {
                // The previous procedure arranges the children first. After that, background and
                // menu-line count are marked stale: -1 makes LinesCount recount. The active
                // child's WS_SYSMENU style is removed, and the MDI icon item, client, frame and
                // system menu are refreshed.
                CallPrevWndProc(Message);
                if (SkinProvider) {
                    SkinProvider->SkinData()->BGChanged = true;
                    SkinProvider->FLinesCount = -1;
                }
                if (FForm && FForm->FormStyle() == fsMDIForm) {
                    TCustomForm* child = FForm->ActiveMDIChild();
                    if (child && child->HandleAllocated()) {
                        HWND wnd = child->Handle();
                        SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) & ~LONG_PTR{WS_SYSMENU});
                    }
                }
                if (SkinProvider) {
                    if (auto* mdi = dynamic_cast<TsMDIForm*>(SkinProvider->MDIForm.get())) mdi->UpdateMDIIconItem();
                }
                InvalidateRect(CtrlHandle, nullptr, TRUE);
                if (FForm && FForm->HandleAllocated())
                    RedrawWindow(FForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
                if (SkinProvider && SkinProvider->SystemMenu) SkinProvider->SystemMenu->UpdateItems(false);
                return;
            }
            case WM_MDISETMENU:
                // A new menu may change the menu line's rows, so the line count is reset and the
                // menu is marked changed after the system has set it.
                CallPrevWndProc(Message);
                if (MDISkinProvider) {
                    MDISkinProvider->SkinData()->BGChanged = true;
                    MDISkinProvider->MenuChanged = true;
                    MDISkinProvider->FLinesCount = -1;
                }
                return;
            case WM_PRINT:
                if (!Message.WParam || !skinned) break;
                // Result 0 is returned in every skinned print; the area and bars are printed only
                // without a border form and without a maximized child.
                Message.Result = 0;
                if (!SkinProvider->BorderForm && !ActiveChildMaximized()) {
                    HDC dc = reinterpret_cast<HDC>(Message.WParam);
                    PaintArea(dc, true);
                    PaintScrollBars(this, CtrlHandle, dc);
                }
                return;
            default: break;
        }
    }
    TacBaseWnd::acWndProc(Message);
    // The base procedure may have destroyed the hook, so nothing after it may touch its state.
    if (Destroyed) return;
    if (msg == kScrollBarsChanged || msg == WM_PARENTNOTIFY) {
        // The skinned bars take their visibility from the window's WS_VSCROLL and WS_HSCROLL
        // styles before they are refreshed.
        const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
        if (sBarVert) sBarVert->fScrollVisible = (style & WS_VSCROLL) != 0;
        if (sBarHorz) sBarHorz->fScrollVisible = (style & WS_HSCROLL) != 0;
        RefreshScrollBars(this, true);
    } else if (msg == WM_MDIREFRESHMENU && SkinProvider) {
        RepaintFormFrame(SkinProvider);
    }
}
