// The static, icon, link and edge hooks: each paints the section's
// background into the cache, draws its content over it and copies the
// cache (or, for the edge hook, its border band) to the window.
#include "skin/hooks/StaticHooks.h"

#include <algorithm>
#include <optional>

#include "imaging/ParentBackground.h"
#include "skin/data/sCommonData.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"

namespace {

// RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW: the whole window again, now.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
// DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP.
constexpr UINT kStaticTextFlags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
// The size of the message font's record as the link hook asks for it.
constexpr UINT kNonClientMetricsSize = 504;
// The record handed to SystemParametersInfoW claims this size, so the real structure may be larger
// than it but must never be smaller.
static_assert(sizeof(NONCLIENTMETRICSW) >= kNonClientMetricsSize);

// Styles are read on every call, so a style changed after hooking still decides which branch runs.
LONG StyleOf(HWND wnd) { return GetWindowLongW(wnd, GWL_STYLE); }
LONG ExStyleOf(HWND wnd) { return GetWindowLongW(wnd, GWL_EXSTYLE); }

// The canvas gets a copy of the font (the canvas frees the fonts it holds);
// a window without a font of its own draws in the system font.
void UseWindowFont(TCanvas* canvas, HWND wnd) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTW lf{};
    // Only a complete LOGFONTW counts; if the read comes back short, the canvas keeps whatever
    // font it already holds.
    if (GetObjectW(font, sizeof(lf), &lf) == sizeof(lf)) canvas->Font()->SetLogFont(lf);
}

}  // namespace

// ---- TacStaticWnd -------------------------------------------------------------------

void TacStaticWnd::acWndProc(TMessage& Message) {
    // Statics with a tab stop or a static edge bypass all of the handling below and go straight to
    // the base hook.
    if ((StyleOf(CtrlHandle) & WS_TABSTOP) || (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    const bool visible = IsWindowVisible(CtrlHandle) != FALSE;
    switch (Message.Msg) {
        case WM_MOVE:
        case WM_ENABLE:
            // A hidden static falls through to the base hook. A visible one marks its background
            // stale, lets the original procedure move or enable it first, then repaints at once.
            if (!visible) break;
            SkinData->BGChanged = true;
            CallPrevWndProc(Message);
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawNow);
            return;
        case WM_SETTEXT:
            if (!visible) break;
            // Redraw is off while the original procedure stores the text, so the control cannot
            // paint its own caption in between. The forced redraw then paints the new cached
            // caption once.
            SendMessageW(CtrlHandle, WM_SETREDRAW, 0, 0);
            CallPrevWndProc(Message);
            Caption = GetWndText(CtrlHandle);
            SkinData->BGChanged = true;
            SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawNow);
            return;
        case WM_PAINT: {
            // The paint scope validates the update region even for a hidden window, so Windows
            // does not keep resending WM_PAINT.
            const PaintScope paint(CtrlHandle);
            if (visible) AC_WMPaint(Message);
            Message.Result = 0;
            return;
        }
        case WM_ERASEBKGND:
            if (!visible) break;
            // Claiming the erase is done avoids a blank flash, because AC_WMPaint covers the whole
            // client area from the cache.
            Message.Result = 1;
            return;
        case WM_NCPAINT: Message.Result = 0; return;
        case WM_PRINT:
            // WM_PRINT paints even when the window is hidden, into the DC carried in WParam.
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        default: break;
    }
    TacMainWnd::acWndProc(Message);
}

TBitmap* TacStaticWnd::PrepareStaticCache() {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // The geometry is refreshed before the null check, so WndSize stays current even when there is
    // no skin data.
    if (!SkinData) return nullptr;
    SkinData->BGChanged = true;
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return nullptr;
    // Negative sizes clamp to zero: a 120 x -3 window gives a 120 x 0 cache.
    const int w = std::max<int>(WndSize.cx, 0), h = std::max<int>(WndSize.cy, 0);
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    // The background of a dialog's static is the section's too: the frame
    // that dialog mode gives edit-like hooks does not belong on a static.
    PrepareHookCache(SkinData, CtrlHandle, false);
    return cache;
}

void TacStaticWnd::AC_WMPaint(TMessage& Message) {
    TBitmap* cache = PrepareStaticCache();
    if (!cache) return;
    // WM_PRINT carries its target DC in WParam. When WParam is zero, a window DC is taken instead
    // and released when the optional goes out of scope.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    std::optional<WindowFrameDc> own;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    const SavedDcState saved(dc);
    // The cache reaches the screen only when PaintText reports content; the base PaintText always
    // does.
    if (PaintText()) BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

bool TacStaticWnd::PaintText() {
    // With an empty caption, only the section background is shown.
    if (Caption.empty()) return true;
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!cache) return true;
    TCanvas* canvas = cache->Canvas();
    // A clear brush writes the text straight onto the skinned background, with no opaque box
    // behind it.
    canvas->Brush()->SetStyle(bsClear);
    UseWindowFont(canvas, CtrlHandle);
    UINT flags = kStaticTextFlags;
    if (StyleOf(CtrlHandle) & SS_NOPREFIX) flags |= DT_NOPREFIX;
    if (ExStyleOf(CtrlHandle) & WS_EX_RIGHT) flags |= DT_RIGHT;
    WriteControlText(canvas, Caption, true, RECT{0, 0, WndSize.cx, WndSize.cy}, flags, SkinData, false);
    return true;
}

// ---- TacIconWnd ---------------------------------------------------------------------

TacIconWnd::~TacIconWnd() {
    // The handle is the static's: the bitmap lets it go instead of deleting it.
    if (FBmp) FBmp->ReleaseHandle();
    FBmp.reset();
}

void TacIconWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    // Only the low two style bits are compared with SS_ICON; any other value there counts as a
    // bitmap.
    IsBmp = (StyleOf(AHandle) & 3) != SS_ICON;
    FBmp.reset();
    TacStaticWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
}

bool TacIconWnd::PaintText() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!cache) return false;
    // DrawIconEx with zero width and height draws the icon at its own size. With no icon, false is
    // returned and nothing is copied to the window.
    if (!IsBmp) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, STM_GETICON, 0, 0));
        if (!icon) return false;
        DrawIconEx(cache->Canvas()->Handle(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return true;
    }
    // The wrapper is made only once. If the static holds no real bitmap at that moment, FBmp stays
    // empty and every later paint returns false.
    if (!FBmp) {
        FBmp = std::make_unique<TBitmap>();
        const auto handle = reinterpret_cast<HBITMAP>(SendMessageW(CtrlHandle, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (handle && GetObjectType(handle) == OBJ_BITMAP) FBmp->SetHandle(handle);
    }
    if (FBmp->Empty()) return false;
    // The copy is clipped to the smaller of the two sizes: a 64 x 64 bitmap in a 48 x 80 static
    // copies 48 x 64.
    const int w = std::min(FBmp->Width(), static_cast<int>(WndSize.cx));
    const int h = std::min(FBmp->Height(), static_cast<int>(WndSize.cy));
    BitBlt(cache->Canvas()->Handle(), 0, 0, w, h, FBmp->Canvas()->Handle(), 0, 0, SRCCOPY);
    // A bitmap is selected into one DC at a time: the static selects its
    // own handle when it paints.
    FBmp->FreeContext();
    return true;
}

// ---- TacLinkWnd ---------------------------------------------------------------------

std::wstring StripLinkTags(const std::wstring& Caption) {
    std::wstring text = Caption;
    for (const std::wstring tag : {L"<A>", L"</A>"}) {
        // Erasing closes the gap, so the search resumes at the same index: "x<A>y</A>" becomes
        // "xy".
        for (size_t at = text.find(tag); at != std::wstring::npos; at = text.find(tag, at)) text.erase(at, tag.size());
    }
    return text;
}

void TacLinkWnd::acWndProc(TMessage& Message) {
    // Link windows with a static edge are handled entirely as plain statics.
    if (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE) {
        TacStaticWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
        // Unlike the plain static, moves and text changes repaint without any visibility check or
        // WM_SETREDRAW guard.
        case WM_MOVE:
            SkinData->BGChanged = true;
            CallPrevWndProc(Message);
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawNow);
            return;
        case WM_SETTEXT:
            CallPrevWndProc(Message);
            Caption = GetWndText(CtrlHandle);
            SkinData->BGChanged = true;
            RedrawWindow(CtrlHandle, nullptr, nullptr, kRedrawNow);
            return;
        case WM_PAINT: {
            // The painting happens on erase.
            const PaintScope paint(CtrlHandle);
            Message.Result = 0;
            return;
        }
        case WM_ERASEBKGND:
            if (!IsWindowVisible(CtrlHandle)) break;
            // WM_ERASEBKGND carries the erase DC in WParam, so AC_WMPaint draws straight into it.
            AC_WMPaint(Message);
            Message.Result = 1;
            return;
        case WM_NCPAINT: Message.Result = 0; return;
        default: break;
    }
    TacStaticWnd::acWndProc(Message);
}

bool TacLinkWnd::PaintText() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!cache) return true;
    TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    // The underlined system message font is used when it can be read. Otherwise the canvas's
    // current font only gains the underline style.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &metrics, 0)) {
        LOGFONTW lf = metrics.lfMessageFont;
        lf.lfUnderline = TRUE;
        canvas->Font()->SetLogFont(lf);
    } else {
        canvas->Font()->SetStyle(canvas->Font()->Style() | fsUnderline);
    }
    // The text rectangle is 4 pixels wider than the window (a 100-pixel link gets 104), and
    // DT_NOCLIP adds no clipping of its own.
    WriteControlText(canvas, StripLinkTags(Caption), true, RECT{0, 0, WndSize.cx + 4, WndSize.cy}, kStaticTextFlags,
                     SkinData, false);
    // Always true, so the cache is copied even for an empty caption.
    return true;
}

// ---- TacEdgeWnd ---------------------------------------------------------------------

void TacEdgeWnd::acWndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_PAINT:
            // The original procedure paints the interior first; AC_WMPaint then overdraws only the
            // frame.
            CallPrevWndProc(Message);
            AC_WMPaint(Message);
            return;
        case WM_ERASEBKGND:
        // Both are swallowed, so the frame is drawn in WM_PAINT alone.
        case WM_NCPAINT: Message.Result = 0; return;
        default: TacStaticWnd::acWndProc(Message); return;
    }
}

void TacEdgeWnd::AC_WMPaint(TMessage& Message) {
    TBitmap* cache = PrepareStaticCache();
    if (!cache) return;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    std::optional<WindowFrameDc> own;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc) return;
    const SavedDcState saved(dc);
    // The PaintText result is ignored here: the border band is copied either way.
    PaintText();
    // Only a 2-pixel band along the edges comes from the cache, leaving the interior the control
    // just painted untouched.
    BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, 2);
}
