/*
 * Hooks popup-menu windows while the default skin manager skins popups, and paints their 3-pixel
 * border band and background from a cached "MAINMENU" bitmap or from the skinned menus' own
 * bitmap. HookMenuWindow makes each hook and stores it in MenuWndHooks, which keeps it after its
 * window is gone. The hook's procedure handles destruction, timers and skin commands at all times,
 * and handles erase, non-client paint and print only while SkinnedMenuShowing is set. Both paint
 * helpers call PrepareCache first, which refreshes the window geometry every time but repaints the
 * cache only when BGChanged is set. When the last live menu window is destroyed, the whole list is
 * freed.
 */
#include "skin/hooks/MenuWindowHook.h"

#include <algorithm>

#include "imaging/SkinCommands.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

// Holds each hook made by HookMenuWindow; TacMnuWnd pointers handed out elsewhere point into these
// entries.
std::vector<THookOwner<TacMnuWnd>> MenuWndHooks;

namespace {

// The width of the menu window's border band.
constexpr int kBand = 3;

}  // namespace

void FreeMenuHooks() {
    // Taken out first: a hook's destruction must not find itself in the list.
    std::vector<THookOwner<TacMnuWnd>> hooks;
    hooks.swap(MenuWndHooks);
    // Clearing the local copy destroys the hooks while MenuWndHooks is already empty; the caller
    // itself may be among them (see WM_NCDESTROY).
    hooks.clear();
}

TacMnuWnd* HookMenuWindow(HWND Wnd) {
    // Gives null with no window, no default manager, or when popups are not skinned.
    if (!Wnd || !DefaultSkinManager || !DefaultSkinManager->SkinnedPopups()) return nullptr;
    // A window that already answers scmIsSkinned with 1 is hooked already, so it gets no second
    // hook.
    if (SendSkinCommand(Wnd, scmIsSkinned, 0) == 1) return nullptr;
    THookOwner<TacMnuWnd> hook = MakeHook<TacMnuWnd>(Wnd, nullptr, DefaultSkinManager, L"MAINMENU", false);
    hook->CtrlHandle = Wnd;
    MenuWndHooks.push_back(std::move(hook));
    // MenuWndHooks owns the returned hook, not the caller.
    return MenuWndHooks.back().get();
}

void TacMnuWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                       const std::wstring& SkinSection, bool Repaint) {
    TacScrollWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // The region counts as unchanged until scmRegionChanged arrives while the window is visible.
    RgnChanged = 0;
}

void TacMnuWnd::PrepareCache() {
    // Refreshed on every call, even when the cache is reused, so callers always read the current
    // WndSize.
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // No skin data, or an unchanged background: the existing cache is kept as it is.
    if (!SkinData || !SkinData->BGChanged) return;
    if (!SkinData->FCacheBmp) SkinData->FCacheBmp = std::make_unique<TBitmap>();
    TBitmap* cache = SkinData->FCacheBmp.get();
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(WndSize.cx, WndSize.cy);
    // The window's place inside the parent rectangle; a window at (100, 50) in a parent at (80,
    // 40) gives (20, 10).
    const POINT offset{WndRect.left - ParentRect.left, WndRect.top - ParentRect.top};
    PaintItemToBitmap(SkinData->SkinIndex, SkinData->SkinSection(), EmptyCacheInfo, 0,
                      RECT{0, 0, WndSize.cx, WndSize.cy}, offset, cache, SkinData->SkinManager());
    FillTransparentCorners(SkinData, 0, this);
    // Cleared so later paints reuse the cache until the background changes again.
    SkinData->BGChanged = false;
}

void TacMnuWnd::PaintBackground(HDC dc, int x, int y) {
    PrepareCache();
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!cache || cache->Empty()) return;
    // The band is left out at the source: a 200x150 cache copies the 194x144 block from (3, 3).
    BitBlt(dc, x, y, cache->Width() - 2 * kBand, cache->Height() - 2 * kBand, cache->Canvas()->Handle(), kBand, kBand,
           SRCCOPY);
}

void TacMnuWnd::PaintBorderBand(HDC dc) {
    RECT wr{};
    GetWindowRect(CtrlHandle, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    TBitmap* source = nullptr;
    const TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (manager && manager->SkinableMenus()) {
        TacMenuInfo* mi = manager->SkinableMenus()->GetMenuInfo(nullptr, 0, 0, CtrlHandle);
        // The skinned menus' bitmap for this window is used only when it lacks just the side
        // bands: a 200x150 window needs a 194x150 bitmap; otherwise the hook's own cache is used.
        if (mi && mi->Bmp && mi->Bmp->Width() == w - 2 * kBand && mi->Bmp->Height() == h) source = mi->Bmp.get();
    }
    if (!source) {
        PrepareCache();
        source = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    }
    if (!source || source->Empty()) return;
    const int saved = SaveDC(dc);
    // Only the 3-pixel band stays drawable; SaveDC and RestoreDC keep this clip off the caller's
    // DC.
    ExcludeClipRect(dc, kBand, kBand, w - kBand, h - kBand);
    BitBlt(dc, 0, 0, w, h, source->Canvas()->Handle(), 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
}

void TacMnuWnd::acWndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_DESTROY:
        case WM_NCDESTROY: {
            if (!(OldProc || OldWndProc)) {
                Message.Result = SendMessageW(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
                return;
            }
            // The previous procedure sees the destroy first; only then is the hook unhooked and
            // marked Destroyed.
            CallPrevWndProc(Message);
            UnhookWindow(CtrlHandle, false, this);
            Destroyed = true;
            RgnChanged = 0;
            ClearMenuInfos();
            // Set when another menu hook's window is still alive; each such window gets its frame
            // redrawn.
            bool alive = false;
            for (const THookOwner<TacMnuWnd>& hook : MenuWndHooks) {
                if (!hook || hook.get() == this || hook->Destroyed) continue;
                alive = true;
                RedrawWindow(hook->CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
            }
            SkinnedMenuShowing = false;
            // Last: this hook may be among those freed.
            if (!alive) FreeMenuHooks();
            return;
        }
        case WM_TIMER:
            // The menu's own timers (opening submenus) run first; the scroll
            // handler then sees only the scroll hook's timers, so that no
            // other timer reaches the menu twice.
            CallPrevWndProc(Message);
            if (Message.WParam == kHoverTimerId || Message.WParam == kFirstRepeatTimerId ||
                Message.WParam == kRepeatTimerId)
                TacScrollWnd::acWndProc(Message);
            return;
        default: break;
    }
    // Every skin command returns here without reaching the scroll hook; unknown commands leave
    // Result as it was.
    if (SM_SKINCMD != 0 && Message.Msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            // This answer is what makes HookMenuWindow skip the window on a later attempt.
            case scmIsSkinned: Message.Result = 1; break;
            case 8:
                // Reported in LParam as the skinned menus read it, and as the answer.
                Message.LParam = RgnChanged;
                Message.Result = RgnChanged;
                break;
            case scmRegionChanged:
                // Only a visible window records a region change; the next background erase resets
                // it.
                if (IsWindowVisible(CtrlHandle)) RgnChanged = 1;
                break;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); break;
            default: break;
        }
        return;
    }
    // While no skinned menu shows, these paint messages go to the scroll hook like all others.
    if (SkinnedMenuShowing) {
        switch (Message.Msg) {
            case WM_ERASEBKGND: {
                // Erase uses the DC in WParam when given, else a window DC.
                if (Message.WParam) {
                    PaintBackground(reinterpret_cast<HDC>(Message.WParam), 0, 0);
                } else {
                    WindowDc dc(CtrlHandle);
                    PaintBackground(dc.get(), 0, 0);
                }
                RgnChanged = 0;
                Message.Result = 1;
                return;
            }
            case WM_NCPAINT:
                // Only on the NT platform; otherwise the message goes on to the scroll hook.
                if (IsNTPlatform) {
                    WindowFrameDc dc(CtrlHandle);
                    PaintBorderBand(dc.get());
                    return;
                }
                break;
            case WM_PRINT: {
                // The frame and the background as the window shows them.
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                if (Message.LParam & PRF_NONCLIENT) PaintBorderBand(dc);
                // The print DC covers the whole window, so the client part is placed past the band
                // at (3, 3).
                if (Message.LParam & (PRF_ERASEBKGND | PRF_CLIENT)) PaintBackground(dc, kBand, kBand);
                return;
            }
            default: break;
        }
    }
    TacScrollWnd::acWndProc(Message);
}
