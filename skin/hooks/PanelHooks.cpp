// The group box, panel, transparent panel and size grip hooks: frames and
// backgrounds painted into the cache bitmap and copied to the window around
// the children.
#include "skin/hooks/PanelHooks.h"

#include <algorithm>
#include <optional>

#include "imaging/AlphaComposition.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/WinControl.h"

namespace {

// Used after focus or text changes, so both the frame and the erased background are repainted.
constexpr UINT kRedrawFrame = RDW_FRAME | RDW_ERASE | RDW_INVALIDATE;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// True only when lParam carries this skin data's own manager; false with no skin data.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

// The cache bitmap sized to the window.
TBitmap* SizedCache(TsCommonData* data, SIZE size) {
    // Gives null when SizeCacheBmp leaves no bitmap; negative sizes clamp to 0, and the bitmap is
    // resized only when its size differs.
    data->SizeCacheBmp();
    TBitmap* cache = data->FCacheBmp.get();
    if (!cache) return nullptr;
    const int w = std::max<int>(size.cx, 0), h = std::max<int>(size.cy, 0);
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    return cache;
}

// What a parent answered about its background, put under R of Bmp from
// Pos (the window's place in the parent) on.
void PutBackground(TBitmap* bmp, const RECT& r, const TCacheInfo& ci, POINT pos) {
    // An empty or inverted rectangle changes nothing.
    if (Width(r) <= 0 || Height(r) <= 0) return;
    // The source is offset by the parent's cache origin plus the window's place: ci.X 5, window at
    // x 40, r.left 0 reads from column 45; without a ready bitmap the fill colour is used.
    if (ci.Ready && ci.Bmp)
        BitBlt(bmp->Canvas()->Handle(), r.left, r.top, Width(r), Height(r), ci.Bmp->Canvas()->Handle(),
               ci.X + pos.x + r.left, ci.Y + pos.y + r.top, SRCCOPY);
    else
        FillRect32(bmp, r, ColorToRGB(ci.FillColor));
}

void CopyLogFont(TCanvas* canvas, HFONT font) {
    LOGFONTW lf{};
    // The canvas font changes only when GetObjectW fills a whole LOGFONTW.
    if (font && GetObjectW(font, sizeof(lf), &lf) == sizeof(lf)) canvas->Font()->SetLogFont(lf);
}

}  // namespace

// Opposite bevels give GROUPBOX and are tested before a single outer bevel; with no outer bevel
// the border style chooses between PANEL_LOW and CHECKBOX.
std::wstring PanelSectionOfBevels(int BevelOuter, int BevelInner, bool HasBorderStyle) {
    if ((BevelOuter == bvLowered && BevelInner == bvRaised) || (BevelOuter == bvRaised && BevelInner == bvLowered))
        return L"GROUPBOX";
    if (BevelOuter == bvLowered) return L"PANEL_LOW";
    if (BevelOuter == bvRaised) return L"PANEL";
    return HasBorderStyle ? L"PANEL_LOW" : L"CHECKBOX";
}

// ---- TacGroupBoxWnd -----------------------------------------------------------------

void TacGroupBoxWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                            const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // An empty section is replaced only after the base Create has set up SkinData.
    if (SkinSection.empty()) SkinData->SetSkinSection(L"GROUPBOX");
}

// Font order: the owner control's font, then the window's WM_GETFONT answer, then the stock system
// font.
HFONT TacGroupBoxWnd::CaptionFont() const {
    if (TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr) return owner->Font()->Handle();
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0))) return font;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// With a 40x13 caption in a 200-wide window: left 6, bottom 15, right 54; with RTL reading, left
// 200-40-14 = 146 and right 194, capped at 199. An empty caption still gives a rectangle 6 high.
RECT TacGroupBoxWnd::CaptionRect() {
    SIZE text{};
    if (!Caption.empty()) {
        const MemoryDc dc;
        const SelectionScope font(dc.get(), CaptionFont());
        RECT r{0, 0, 0, 0};
        DrawTextW(dc.get(), Caption.c_str(), static_cast<int>(Caption.size()), &r, DT_CALCRECT | DT_CENTER);
        text = SIZE{Width(r), Height(r)};
    }
    RECT result{};
    result.left = (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) ? WndSize.cx - text.cx - 14 : 6;
    result.top = 0;
    result.bottom = std::max<int>(4, text.cy) + 2;
    result.right = std::min<int>(result.left + text.cx + 8, WndSize.cx - 1);
    return result;
}

void TacGroupBoxWnd::PutParentBackground(const RECT& R) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    TBackgroundInfo info;
    // The parent's background is asked for again on each call, not taken from the cache.
    GetBgInfoFromWindow(info, ParentWnd, false);
    TCacheInfo ci;
    BgInfoToCacheInfo(info, ci);
    PutBackground(cache, R, ci, WndPos);
}

void TacGroupBoxWnd::PrepareCache() {
    TBitmap* cache = SizedCache(SkinData, WndSize);
    if (!cache) return;
    const RECT cr = CaptionRect();
    TBackgroundInfo info;
    GetBgInfoFromWindow(info, ParentWnd, false);
    TCacheInfo ci;
    BgInfoToCacheInfo(info, ci);
    // Only the caption band takes the parent's background; the frame item covers the rest from
    // half the caption height, e.g. from y 7 for a 15-high caption.
    PutBackground(cache, RECT{0, 0, WndSize.cx, Height(cr)}, ci, WndPos);
    // The frame's top edge runs through the middle of the caption; its keyed
    // corners take the parent's background.
    PaintControlItem(SkinData, ci, 0, RECT{0, Height(cr) / 2, WndSize.cx, WndSize.cy}, WndPos, cache, true);
    if (!Caption.empty()) WriteText(cr);
    SkinData->BGChanged = false;
}

void TacGroupBoxWnd::WriteText(RECT R) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    // The parent's background goes under the caption first, so the text hides the frame's top
    // edge.
    PutParentBackground(R);
    TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    CopyLogFont(canvas, CaptionFont());
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
    WriteControlText(canvas, Caption, true, R, flags, SkinData, false);
}

void TacGroupBoxWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    std::optional<PaintScope> paint;
    // A paint scope is opened only for a real WM_PAINT without a DC; it closes when the method
    // returns, also on the early return while updating.
    if (Message.Msg == WM_PAINT && Message.WParam == 0) paint.emplace(CtrlHandle);
    SkinData->FUpdating = SkinData->Updating();
    if (SkinData->FUpdating) return;
    // The DC in WParam is used only when LParam is 1, as WM_PRINT sets it; otherwise a window
    // frame DC is opened.
    HDC dc = Message.LParam == 1 ? reinterpret_cast<HDC>(Message.WParam) : nullptr;
    std::optional<WindowFrameDc> own;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    PrepareCache();
    // Saved so the dialog-mode clip below does not stay on the DC.
    const SavedDcState saved(dc);
    TsSkinManager* manager = SkinData->SkinManager();
    if (DlgMode && manager && SkinData->BorderIndex >= 0) {
        // Only the frame: the interior is the dialog's.
        const int mask = SkinData->BorderIndex;
        // The excluded interior runs from the left mask width and the caption height to the right
        // and bottom mask widths.
        ExcludeClipRect(dc, manager->MaskWidthLeft(mask), Height(CaptionRect()),
                        WndSize.cx - manager->MaskWidthRight(mask), WndSize.cy - manager->MaskWidthBottom(mask));
    }
    const RECT all{0, 0, WndSize.cx, WndSize.cy};
    // The cache is copied everywhere except over child windows; graphic controls are then drawn
    // over it.
    PaintCacheExceptWindows(CtrlHandle, SkinData, all, all, dc, false);
    if (auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
        PaintGraphicControls(dc, owner, 0, POINT{0, 0});
    NotifyChildWindowsEndUpdate(CtrlHandle);
}

void TacGroupBoxWnd::acWndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Redraw is off while the base handles focus, so nothing is shown until the cache is
            // rebuilt and the frame redrawn.
            SendMessageW(CtrlHandle, WM_SETREDRAW, 0, 0);
            TacMainWnd::acWndProc(Message);
            SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
            SkinData->BGChanged = true;
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawFrame);
            return;
        case WM_SETTEXT:
            TacMainWnd::acWndProc(Message);
            SkinData->BGChanged = true;
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawFrame);
            return;
        case WM_PAINT:
            // In dialog mode paint and erase go to the base, and the frame is drawn from
            // WM_NCPAINT instead.
            if (DlgMode) break;
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        case WM_ERASEBKGND:
            if (DlgMode) break;
            // Drawing happens only when LParam repeats the DC in WParam; the erase is reported as
            // done either way.
            if (Message.WParam == static_cast<WPARAM>(Message.LParam)) {
                if (SkinData->BGChanged) {
                    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
                    PrepareCache();
                }
                auto dc = reinterpret_cast<HDC>(Message.WParam);
                if (!SkinData->BGChanged && SkinData->FCacheBmp && dc) {
                    // A control that paints over its parent gets the cache; otherwise only the
                    // window's background colour.
                    if (SkinData->PaintsOverParent()) {
                        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->Canvas()->Handle(), 0, 0,
                               SRCCOPY);
                    } else {
                        FillRectWithColor(dc, RECT{0, 0, WndSize.cx, WndSize.cy}, GetWindowBgColor(CtrlHandle));
                    }
                }
            }
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            if (!DlgMode) break;
            {
                // A WM_NCPAINT with WParam and LParam 0 makes AC_WMPaint open a frame DC and no
                // paint scope.
                TMessage paint = BuildMessage(WM_NCPAINT, 0, 0, 0);
                AC_WMPaint(paint);
            }
            Message.Result = 1;
            return;
        case WM_PARENTNOTIFY: {
            const WORD event = LOWORD(Message.WParam);
            // Other parent notifications go to the base through the default path.
            if (event != WM_CREATE && event != WM_DESTROY) break;
            TacMainWnd::acWndProc(Message);
            if (event == WM_CREATE && SkinData && SkinData->FOwnerControl) NotifyFormOfControl(SkinData->FOwnerControl);
            return;
        }
        case WM_PRINT:
            // Print always rebuilds the cache, and LParam 1 makes AC_WMPaint draw into the DC in
            // WParam.
            SkinData->BGChanged = true;
            Message.LParam = 1;
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        default:
            if (Message.Msg == SM_SKINCMD && SkinData) {
                switch (HIWORD(Message.WParam)) {
                    case scmRemoveSkin:
                        // Removing the skin drops csOpaque, then the base still handles the
                        // command.
                        if (TControl* owner = SkinData->FOwnerControl) owner->ControlStyle().Exclude(csOpaque);
                        break;
                    // Answered here; the base does not see this command.
                    case scmGetCaptionHeight: Message.Result = Height(CaptionRect()); return;
                    default: break;
                }
            }
            break;
    }
    TacMainWnd::acWndProc(Message);
}

// ---- TacPanelWnd --------------------------------------------------------------------

void TacPanelWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                         const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // Panel is null when the owner is no TCustomPanel; HandlesPanel is then false and every
    // message goes to the base.
    Panel = dynamic_cast<TCustomPanel*>(SkinData->FOwnerControl);
    if (Panel && SkinSection.empty()) {
        // A border counts only when a BorderStyle property exists and is nonzero.
        const bool border = PropExists(Panel, L"BorderStyle") && ReadOrdProp(Panel, L"BorderStyle") != 0;
        SkinData->SetSkinSection(PanelSectionOfBevels(Panel->BevelOuter(), Panel->BevelInner(), border));
    }
}

bool TacPanelWnd::HandlesPanel() const { return Panel && Panel->ControlStyle().Contains(csAcceptsControls); }

// Half the width the frame adds: a 104-wide window with a 100-wide client gives 2; never below 0.
int TacPanelWnd::BorderBand() const {
    RECT window{}, client{};
    GetWindowRect(CtrlHandle, &window);
    GetClientRect(CtrlHandle, &client);
    return std::max(0, (Width(window) - Width(client)) / 2);
}

void TacPanelWnd::PrepareCache() {
    TBitmap* cache = SizedCache(SkinData, WndSize);
    if (!cache || !Panel) return;
    TCacheInfo ci;
    SkinData->ParentCacheInfo(ci);
    PaintControlItem(SkinData, ci, 0, RECT{0, 0, Panel->Width(), Panel->Height()}, POINT{Panel->Left(), Panel->Top()},
                     cache, true);
    const int b = BorderBand();
    // With client 100x40, band 2, BorderWidth 1, BevelWidth 2 and both bevels set, the text
    // rectangle becomes (2, 2, 102, 42) shrunk by 5 to (7, 7, 97, 37).
    RECT r{0, 0, Panel->ClientWidth(), Panel->ClientHeight()};
    OffsetRect(&r, b, b);
    int inset = Panel->BorderWidth();
    if (Panel->BevelOuter() != bvNone) inset += Panel->BevelWidth();
    if (Panel->BevelInner() != bvNone) inset += Panel->BevelWidth();
    InflateRect(&r, -inset, -inset);
    WriteText(r, cache->Canvas(), nullptr);
    SkinData->BGChanged = false;
}

void TacPanelWnd::WriteText(RECT R, TCanvas* aCanvas, HDC) {
    const std::wstring text = Panel ? Panel->Caption() : Caption;
    // Nothing is drawn without a canvas or with empty text.
    if (!aCanvas || text.empty()) return;
    if (Panel)
        aCanvas->SetFont(Panel->Font());
    else
        CopyLogFont(aCanvas, reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0)));
    aCanvas->Brush()->SetStyle(bsClear);
    const int h = aCanvas->TextHeight(L"W");
    // The rectangle shrinks to one line of "W" centred vertically: top 7 and bottom 37 with a
    // 13-high line give top 15 and bottom 28.
    R.top = (R.top + R.bottom - h) / 2;
    R.bottom = R.top + h;
    const UINT flags =
        Panel ? AlignmentTextFlags(Panel, Panel->Alignment()) | DT_VCENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER;
    // A disabled panel passes false, so its text is drawn as disabled.
    WriteControlText(aCanvas, text, Panel ? Panel->Enabled() : true, R, flags, SkinData, false);
}

void TacPanelWnd::AC_WMPaint(HDC& aDC) {
    // Nothing is painted while the panel is being destroyed, its parent is still being created, or
    // the skin data is updating.
    if (!Panel || Panel->HasState(csDestroying)) return;
    if (Panel->Parent() && Panel->Parent()->ControlState().Contains(csCreating)) return;
    if (SkinData->Updating()) return;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    HDC dc = aDC;
    std::optional<WindowDc> own;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    const SavedDcState saved(dc);
    const int b = BorderBand();
    RECT clip{};
    GetClipBox(dc, &clip);
    const SIZE client{WndSize.cx - 2 * b, WndSize.cy - 2 * b};
    // A clip box smaller than the client, e.g. 50x40 for a 100x40 client, marks the panel as half
    // visible when it repaints on move, and forces a rebuild.
    SkinData->HalfVisible = SkinData->RepaintIfMoved() && (Width(clip) != client.cx || Height(clip) != client.cy);
    if (SkinData->HalfVisible || SkinData->BGChanged) PrepareCache();
    // The cache is read from the band offset and written to the client DC at (0, 0), skipping
    // child controls.
    PaintCacheExceptControls(Panel, SkinData, RECT{b, b, b + client.cx, b + client.cy},
                             RECT{0, 0, client.cx, client.cy}, dc, false);
    PaintGraphicControls(dc, Panel, 0, POINT{0, 0});
    NotifyChildrenEndUpdate(Panel);
}

void TacPanelWnd::AC_WMNCPaint(HDC aDC) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    HDC dc = aDC;
    std::optional<WindowFrameDc> own;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    SendSkinCommand(CtrlHandle, scmPrepareCache, 0);
    // The panel ignores the command: a band painted before the first erase
    // still comes from a prepared cache.
    if (SkinData->BGChanged) PrepareCache();
    const int b = BorderBand();
    // Only the band is copied, and only when the frame has a width.
    if (b > 0 && SkinData->FCacheBmp)
        BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->Canvas()->Handle(), 0, 0, b);
}

void TacPanelWnd::acWndProc(TMessage& Message) {
    // Non-panel owners, and panels that take no child controls, get the base procedure only.
    if (!HandlesPanel()) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
            case scmRefresh:
                TacMainWnd::acWndProc(Message);
                // The base passes a new skin of its own manager on already:
                // the children get each command once.
                if (HIWORD(Message.WParam) == scmRefresh || !IsOwnManager(SkinData, Message.LParam))
                    BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                return;
            case scmRemoveSkin:
                // The skin index is cleared and csOpaque dropped, then the base handles the rest.
                SkinData->SkinIndex = -1;
                Panel->ControlStyle().Exclude(csOpaque);
                break;
            case scmStopUpdating:
                SkinData->SetUpdating(false);
                // Once updating stops, the frame and background are redrawn.
                RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawFrame);
                return;
            case scmIsSkinned: Message.Result = 1; return;
            // Ignored for panels: the cache is prepared by the paint methods.
            case scmPrepareCache: return;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            default: break;
        }
        TacMainWnd::acWndProc(Message);
        return;
    }
    if (SkinData->Skinned()) {
        switch (Message.Msg) {
            case WM_SETTEXT:
                // An invisible panel only gets the base handling.
                if (!IsWindowVisible(CtrlHandle)) break;
                SendMessageW(CtrlHandle, WM_SETREDRAW, 0, 0);
                TacMainWnd::acWndProc(Message);
                SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
                SkinData->BGChanged = true;
                // WM_PAINT is sent directly, so the new text shows at once through the
                // invalidate-and-erase path below.
                SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
                return;
            case WM_PAINT: {
                // Only validated: the painting happens on erase.
                InvalidateRect(CtrlHandle, nullptr, TRUE);
                const PaintScope paint(CtrlHandle);
                Message.Result = 0;
                return;
            }
            case WM_ERASEBKGND: {
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                // AC_WMPaint opens a window DC when WParam holds none.
                AC_WMPaint(dc);
                Message.Result = 1;
                return;
            }
            // Answered without reaching the base.
            case WM_UPDATEUISTATE: Message.Result = 1; return;
            case WM_NCPAINT:
                AC_WMNCPaint(nullptr);
                Message.Result = 0;
                return;
            case WM_PARENTNOTIFY: {
                const WORD event = LOWORD(Message.WParam);
                if (event != WM_CREATE && event != WM_DESTROY) break;
                TacMainWnd::acWndProc(Message);
                if (event == WM_CREATE) NotifyFormOfControl(Panel);
                return;
            }
            case WM_PRINT: {
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                if (!dc) return;
                {
                    // The client part in window coordinates, as on the screen.
                    const SavedDcState saved(dc);
                    const int b = BorderBand();
                    OffsetViewportOrgEx(dc, b, b, nullptr);
                    AC_WMPaint(dc);
                }
                AC_WMNCPaint(dc);
                Message.Result = 0;
                return;
            }
            default:
                // When shown, the form is told of the panel, then the children get a skin change
                // and a refresh from this manager, in that order.
                if (Message.Msg == CM_SHOWINGCHANGED && IsWindowVisible(CtrlHandle)) {
                    NotifyFormOfControl(Panel);
                    TsSkinManager* manager = SkinData->SkinManager();
                    for (WORD command : {scmSkinChanged, scmRefresh}) {
                        TMessage m =
                            BuildMessage(SM_SKINCMD, SkinCommand(command), reinterpret_cast<LPARAM>(manager), 0);
                        BroadcastCommand(Panel, CtrlHandle, m);
                    }
                }
                break;
        }
    }
    TacMainWnd::acWndProc(Message);
    // After the base handles a position change, the frame is repainted.
    if (Message.Msg == WM_WINDOWPOSCHANGING) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
}

// ---- TacTransPanelWnd ---------------------------------------------------------------

void TacTransPanelWnd::acWndProc(TMessage& Message) {
    // Erase paints the whole window from the cache; the frame gets no painting at all.
    switch (Message.Msg) {
        case WM_ERASEBKGND:
            AC_WMPaint(Message);
            Message.Result = 1;
            return;
        case WM_NCPAINT: Message.Result = 0; return;
        default: TacMainWnd::acWndProc(Message); return;
    }
}

void TacTransPanelWnd::AC_WMPaint(TMessage& Message) {
    // Only the size is refreshed here; WndPos keeps its earlier value.
    GetWindowRect(CtrlHandle, &WndRect);
    WndSize = SIZE{Width(WndRect), Height(WndRect)};
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    // A paint of its own only when no DC came with the message.
    std::optional<PaintScope> paint;
    std::optional<WindowDc> own;
    if (!dc) {
        paint.emplace(CtrlHandle);
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    // Each erase forces a rebuild through the prepare-cache command before copying.
    SkinData->BGChanged = true;
    SendSkinCommand(CtrlHandle, scmPrepareCache, 0);
    const RECT all{0, 0, WndSize.cx, WndSize.cy};
    PaintCacheExceptWindows(CtrlHandle, SkinData, all, all, dc, false);
}

// ---- TacSizerWnd --------------------------------------------------------------------

void TacSizerWnd::acWndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_PAINT:
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        case WM_ERASEBKGND: Message.Result = 1; return;
        case WM_NCPAINT: Message.Result = 0; return;
        default: break;
    }
    TacMainWnd::acWndProc(Message);
    // After the base, every hit test answers bottom-right so the whole grip sizes the parent; an
    // enabled grip also clears the manager's active control.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTBOTTOMRIGHT;
        TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
        if (manager && IsWindowEnabled(CtrlHandle)) manager->SetActiveControl(nullptr);
    }
}

void TacSizerWnd::AC_WMPaint(const TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    std::optional<PaintScope> paint;
    std::optional<WindowDc> own;
    if (!dc) {
        paint.emplace(CtrlHandle);
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    // Nothing is drawn without a DC or a manager, or with an empty window.
    if (!dc || !manager || WndSize.cx <= 0 || WndSize.cy <= 0) return;
    // Everything is composed in a 32-bit bitmap and copied to the DC once at the end.
    std::unique_ptr<TBitmap> work = CreateBmp32(WndSize.cx, WndSize.cy);
    TBackgroundInfo info;
    // The parent is asked to draw itself into the work bitmap at the window's offset.
    info.DrawRequested = true;
    info.TargetDC = work->Canvas()->Handle();
    info.Rect = RECT{0, 0, WndSize.cx, WndSize.cy};
    info.OffsetX = WndPos.x;
    info.OffsetY = WndPos.y;
    if (GetBgInfoFromWindow(info, ParentWnd, true) && info.Kind != 0) {
        // Answered with a colour or a bitmap instead of drawing.
        TCacheInfo ci;
        BgInfoToCacheInfo(info, ci);
        PutBackground(work.get(), RECT{0, 0, WndSize.cx, WndSize.cy}, ci, WndPos);
    }
    // The parent's background is drawn also for a skin without a grip image:
    // the window's own paint never runs under the hook.
    const int grip = manager->GetMaskIndex(manager->ConstData.IndexGLobalInfo, L"GLOBALINFO", L"GRIPIMAGE");
    if (manager->IsValidImgIndex(grip)) {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(grip)];
        // One image's width: a 30-wide mask with 3 images gives 10; the glyph sits at the
        // bottom-right, clamped at 0.
        const int w = mask.ImageCount > 0 ? Width(mask.R) / mask.ImageCount : 0;
        const int h = MaskStateHeight(mask);
        TCacheInfo self;
        // The work bitmap is the glyph's background, so the glyph is blended over the parent's
        // background drawn already.
        self.Bmp = work.get();
        self.Ready = true;
        PaintMaskGlyph(work.get(), POINT{std::max<int>(0, WndSize.cx - w), std::max<int>(0, WndSize.cy - h)}, 0, 0,
                       mask, self);
    }
    BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, work->Canvas()->Handle(), 0, 0, SRCCOPY);
}
