// The form skin provider's window procedure, its longer steps: sizing,
// position changes, the frame paint, activation, showing and hiding, the
// background erase, closing with the hide animation, the caption text and
// the hit test.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/ProviderLinks.h"
#include "skin/forms/ShowAnimations.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/ControlMessages.h"

namespace {

// Flags that only restack a window directly behind another: no move, size, redraw or activation,
// no owner reordering and no WM_WINDOWPOSCHANGING. They keep the border window just behind the
// form.
constexpr UINT kBehindFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;

// A null common data gives a null manager, so callers test only the manager.
TsSkinManager* ManagerOf(const TsCommonData* data) { return data ? data->SkinManager() : nullptr; }

// An empty saved procedure leaves the message unprocessed, with whatever Result it already holds.
void CallOld(TWndMethod& old, TMessage& message) {
    if (old) old(message);
}

void RedrawWnd(HWND wnd, UINT flags) {
    if (wnd) RedrawWindow(wnd, nullptr, nullptr, flags);
}

// The hide animation counts only when it is active and its time is above zero. With a time of 0,
// no held image is made.
bool HideAnimationWanted(TsSkinManager* manager) {
    return manager && manager->AnimEffects()->FormHide()->Active() && manager->AnimEffects()->FormHide()->Time() > 0;
}

// A skinned scroll bar of the form is visible.
bool SkinnedBarVisible(const TacScrollWnd* hook) {
    if (!hook) return false;
    return (hook->sBarHorz && hook->sBarHorz->fScrollVisible) || (hook->sBarVert && hook->sBarVert->fScrollVisible);
}

// False when there is no Application object.
bool IsMainForm(const TCustomForm* form) { return Application && Application->MainForm() == form; }

// Each visible child window of Wnd gets WM_SETREDRAW(Redraw).
// Switching drawing off takes WS_VISIBLE away from a window, so drawing is
// switched back on for the children it was switched off for, not for those
// that look visible afterwards (none would).
std::vector<HWND> FreezeVisibleChildren(HWND wnd) {
    // The list is complete before any WM_SETREDRAW is sent, so a window losing WS_VISIBLE cannot
    // change which siblings the walk picks up.
    std::vector<HWND> frozen;
    for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) frozen.push_back(child);
    for (HWND child : frozen) SendMessageW(child, WM_SETREDRAW, FALSE, 0);
    return frozen;
}

void ThawChildren(HWND wnd, const std::vector<HWND>& frozen) {
    // A child that was destroyed or moved to another parent while frozen is skipped, so drawing is
    // switched back on only for windows still under wnd.
    for (HWND child : frozen)
        if (IsWindow(child) && GetParent(child) == wnd) SendMessageW(child, WM_SETREDRAW, TRUE, 0);
}

// The place of one image of the form's section at the right of a client
// rectangle, at its top or bottom.
RECT RightImagePlace(TsSkinManager* manager, int skinIndex, const std::wstring& section, const wchar_t* name,
                     const RECT& client, bool bottom) {
    // An invalid mask index gives an empty rectangle, which callers skip. Example: a mask 90
    // pixels wide holding 3 images gives w = 30. An ImageCount of 0 gives w = 0, a rectangle with
    // no width, which is also skipped.
    const int index = manager->GetMaskIndex(skinIndex, section, name);
    if (!manager->IsValidImgIndex(index)) return RECT{};
    const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
    const int w = mask.ImageCount > 0 ? (mask.R.right - mask.R.left) / mask.ImageCount : 0;
    const int h = mask.R.bottom - mask.R.top;
    return bottom ? RECT{client.right - w, client.bottom - h, client.right, client.bottom}
                  : RECT{client.right - w, 0, client.right, h};
}

}  // namespace

// ---- WM_SIZE ----

void TsSkinProvider::HandleSize(TMessage& Message) {
    // While updating, a size change only marks the background stale and passes through. The later
    // repaint rebuilds the cache.
    if (FCommonData->FUpdating) {
        FCommonData->BGChanged = true;
        CallOld(OldWndProc, Message);
        return;
    }
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    // LastClientRect still holds the client rectangle from the previous WM_SIZE. It is read before
    // the old procedure runs and refreshed at the end.
    const RECT oldClient = LastClientRect;
    RECT newClient{};
    if (wnd) GetClientRect(wnd, &newClient);
    const bool grip = GripShown(this);
    const bool overParent = FCommonData->PaintsOverParent();
    const int oldW = oldClient.right - oldClient.left, oldH = oldClient.bottom - oldClient.top;
    const int newW = newClient.right - newClient.left, newH = newClient.bottom - newClient.top;
    // The corner images are anchored to the right edge, so a change in either dimension
    // invalidates both their old and their new places. An empty old rectangle, as on the first
    // WM_SIZE, does the same. Erasing is asked for only when the form does not paint over its
    // parent.
    if (wnd && manager && (oldW != newW || oldH != newH || IsRectEmpty(&oldClient))) {
        const std::wstring& section = FCommonData->SkinSection();
        const int skin = FCommonData->SkinIndex;
        for (const RECT* client : {&oldClient, static_cast<const RECT*>(&newClient)}) {
            for (const wchar_t* name : {L"IMGTOPRIGHT", L"IMGBTMRIGHT"}) {
                // name[3] is 'B' only in "IMGBTMRIGHT", which selects bottom anchoring.
                // "IMGTOPRIGHT" has 'T' there.
                const RECT r = RightImagePlace(manager, skin, section, name, *client, name[3] == L'B');
                if (!IsRectEmpty(&r)) InvalidateRect(wnd, &r, !overParent);
            }
        }
    }
    // The glow images and the menu line count depend on the size. They are dropped here, and -1
    // makes the count be worked out again.
    FGlow1.reset();
    FGlow2.reset();
    FLinesCount = -1;
    // Only a top-level form sets FUpdating around the old procedure. A WM_SIZE or WM_ERASEBKGND
    // that arrives while the old procedure runs then takes its early path.
    const bool guard = !Form->Parent();
    if (guard) FCommonData->FUpdating = true;
    CallOld(OldWndProc, Message);
    if (guard) FCommonData->FUpdating = false;
    // During an animation nothing more is done. A form that is not showing only marks its
    // background stale for when it shows.
    if (!AnimationInProgress) {
        if (Form->Showing())
            SizeWhileShowing(Message, oldClient, newClient);
        else
            FCommonData->BGChanged = true;
    }
    if (wnd && grip && manager) {
        // The grip's old place shows background once the client grew, its
        // new place once it shrank.
        const int index = manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE");
        if (manager->IsValidImgIndex(index)) {
            const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
            const int w = mask.ImageCount > 0 ? (mask.R.right - mask.R.left) / mask.ImageCount : 0;
            const int h = mask.R.bottom - mask.R.top;
            // Example: a 16x16 grip, client going from 200x100 to 250x100. The client grew, so the
            // old corner (184,84)-(200,100) is invalidated with erase. It did not shrink, so the
            // new corner is left alone. If the width grows while the height shrinks, both corners
            // are invalidated.
            const bool grew = newW > oldW || newH > oldH, shrank = newW < oldW || newH < oldH;
            if (grew && !overParent && !IsRectEmpty(&oldClient)) {
                const RECT r{oldClient.right - w, oldClient.bottom - h, oldClient.right, oldClient.bottom};
                InvalidateRect(wnd, &r, TRUE);
            }
            if (shrank) {
                const RECT r{newClient.right - w, newClient.bottom - h, newClient.right, newClient.bottom};
                InvalidateRect(wnd, &r, !overParent);
            }
        }
    }
    // Read after the old procedure, so the next WM_SIZE compares against the rectangle actually in
    // effect.
    if (wnd) GetClientRect(wnd, &LastClientRect);
}

void TsSkinProvider::SizeWhileShowing(TMessage& Message, const RECT& OldClient, const RECT& NewClient) {
    const HWND wnd = FormWnd();
    if (!wnd) return;
    // If the cache size did not change, or the form is minimized under Aero, no region or cache
    // rebuild happens. Only the MDI cases below are handled.
    if (!CacheSizeChanged() || (FormMinimized() && InAero)) {
        if (Form->FormStyle() == fsMDIForm && FCommonData->PaintsOverParent()) SendMessageW(wnd, WM_NCPAINT, 0, 0);
        // When an MDI child is maximized, the MDI parent's provider gets a stale background and
        // menu, and its frame and children are redrawn.
        if (Form->FormStyle() == fsMDIChild && Message.WParam == SIZE_MAXIMIZED && MDISkinProvider &&
            MDISkinProvider != this) {
            MDISkinProvider->FCommonData->BGChanged = true;
            MDISkinProvider->MenuChanged = true;
            RedrawWnd(MDISkinProvider->FormWnd(), RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
        }
        return;
    }
    RgnChanged = true;
    FCommonData->BGChanged = true;
    const TBitmap* cache = FCommonData->FCacheBmp.get();
    // Worked out before the frame repaint rebuilds the cache. It records whether the old cache is
    // larger than the new form, in which case the whole client is invalidated at the end (outside
    // Aero).
    const bool cacheLarger = FCommonData->PaintsOverParent() && cache &&
                             (cache->Width() > CaptionWidth() || cache->Height() > Form->Height());
    // Without non-client drawing, only RgnChanged and BGChanged stay set.
    if (!FDrawNonClientArea) return;
    const bool barVisible = SkinnedBarVisible(ListSW.get());
    // kfsBorderSizing is set only while the extended borders move, so code reached from that call
    // can tell a sizing move from other border updates.
    if (BorderForm && !barVisible && FResizeMode == rmStandard) {
        FormState |= kfsBorderSizing;
        BorderForm->UpdateExBordersPos(true, 255);
        FormState &= ~kfsBorderSizing;
    }
    SendMessageW(wnd, WM_NCPAINT, 0, 0);
    // If the frame paint left the data updating, children are neither notified nor redrawn.
    if (FCommonData->FUpdating) return;
    const bool heightChanged = (OldClient.bottom - OldClient.top) != (NewClient.bottom - NewClient.top);
    const bool widthChanged = (OldClient.right - OldClient.left) != (NewClient.right - NewClient.left);
    // With a gradient along an axis whose size changed, children that show the parent's background
    // are out of date, so a skin command is broadcast to them.
    if (((FCommonData->BGType & kBgGradientVert) && heightChanged) ||
        ((FCommonData->BGType & kBgGradientHorz) && widthChanged)) {
        TMessage moved = BuildMessage(SM_SKINCMD, 0x00140001, 0, 0);
        BroadcastToChildren(Form, moved);
    }
    NotifyChildrenEndUpdate(Form);
    const bool border = BorderForm && !barVisible;
    // The border window is created if missing. The client is then repainted without erase, and
    // afterwards the border window is stacked just behind the form.
    if (border && !BorderForm->AForm) BorderForm->CreateNewForm();
    RedrawWnd(wnd, RDW_NOFRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
    if (border && BorderForm->AForm && BorderForm->AForm->HandleAllocated())
        SetWindowPos(BorderForm->AForm->Handle(), wnd, 0, 0, 0, 0, kBehindFlags);
    if (cacheLarger && !InAero) InvalidateRect(wnd, nullptr, FALSE);
}

// ---- Position changes ----

void TsSkinProvider::HandlePosChanging(TMessage& Message) {
    // LParam points at the WINDOWPOS the system will apply, so edits made here change the move.
    auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    // While a region change is under way, while loading, or without a WINDOWPOS, the message
    // passes through untouched.
    if (RgnChanging || Form->HasState(csLoading) || !pos) {
        CallOld(OldWndProc, Message);
        return;
    }
    const HWND wnd = FormWnd();
    // Maximized windows and moves to (0,0) skip snapping and the stretch restore.
    if (wnd && !IsZoomed(wnd) && !(pos->flags & SWP_NOMOVE) && (pos->x != 0 || pos->y != 0)) {
        if (FScreenSnap && Form->Showing()) provlinks::Snap(*this, *pos);
        // On the first drag of a stretched form, the vertical stretch is undone. y returns to
        // NormalBounds.top only if it still equals the form's top. cy takes NormalBounds.bottom,
        // and SWP_NOSIZE is cleared so the size applies. Both stretch flags are cleared, and the
        // message returns 0 without the old procedure.
        if (FormState & (kfsStretchedV | kfsStretchedH)) {
            if (FormState & kfsStretchedV) {
                if (pos->y == Form->Top()) pos->y = NormalBounds.top;
                pos->cy = NormalBounds.bottom;
                pos->flags &= ~static_cast<UINT>(SWP_NOSIZE);
                if (pos->cx == 0) pos->cx = Form->Width();
                FormState &= ~kfsStretchedV;
            }
            FormState &= ~kfsStretchedH;
            Message.Result = 0;
            return;
        }
    }
    TsSkinManager* manager = ManagerOf(FCommonData);
    if (manager && LayeredWindowsAvailable() && FDrawNonClientArea && !SkipAnimation && wnd) {
        // When hiding with the hide animation, the controls are painted into the cache once;
        // kfsHideSnapshot keeps this from repeating. With a border form, the image is held on the
        // border window. Otherwise a cover form is made over the window.
        if ((pos->flags & SWP_HIDEWINDOW) && FCommonData->FCacheBmp && !IsIconic(wnd) &&
            manager->ShowState != saMinimize && HideAnimationWanted(manager) && !(FormState & kfsHideSnapshot)) {
            if (BorderForm) {
                HoldImageForHiding();
            } else {
                FormState |= kfsHideSnapshot;
                PaintFormControls(FCommonData->FCacheBmp.get(), this);
                // The hide animation takes the window over.
                if (!CoverForm) CoverForm = MakeCoverForm(wnd).release();
            }
        }
        // This counts as sizing when the z-order is unchanged, both position and size are given,
        // and neither dimension is 0.
        const bool sizing =
            (pos->flags & SWP_NOZORDER) && !(pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) && pos->cx != 0 && pos->cy != 0;
        // When the new width or height is below the last client rectangle's right or bottom, the
        // border window gets a region for the new size before the move. The form is then stacked
        // directly below the border window.
        if (sizing && BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated() &&
            (pos->cx < LastClientRect.right || pos->cy < LastClientRect.bottom) && !SkinnedBarVisible(ListSW.get())) {
            FormState |= kfsBorderSizing;
            const HWND borderWnd = BorderForm->AForm->Handle();
            // If MakeRgn returns null, the border window keeps its current region.
            if (HRGN rgn = BorderForm->MakeRgn(pos->cx, pos->cy)) SetWindowRgn(borderWnd, rgn, FALSE);
            SetWindowPos(wnd, borderWnd, 0, 0, 0, 0, kBehindFlags);
            FormState &= ~kfsBorderSizing;
        }
    }
    CallOld(OldWndProc, Message);
}

void TsSkinProvider::HoldImageForHiding() {
    // Without a border form or a cache there is nothing to hold, and nothing changes.
    if (!BorderForm || !FCommonData->FCacheBmp) return;
    FormState |= kfsHideSnapshot;
    PaintFormControls(FCommonData->FCacheBmp.get(), this);
    BorderForm->ExBorderShowing = true;
    if (!BorderForm->AForm) BorderForm->CreateNewForm();
    if (!BorderForm->AForm || !BorderForm->AForm->HandleAllocated()) return;
    const HWND borderWnd = BorderForm->AForm->Handle();
    // The region built for the held image: no hole over the client area,
    // where the image now holds the form's controls (none at all when it
    // covers the whole window).
    SetWindowRgn(borderWnd, BorderForm->MakeRgn(0, 0), FALSE);
    // The held image keeps the form's own alpha when AlphaBlend is on. Otherwise it is opaque.
    const BYTE alpha = Form->AlphaBlend() ? Form->AlphaBlendValue() : 255;
    ApplyLayeredBitmap(borderWnd, FCommonData->FCacheBmp.get(), alpha, nullptr);
    // SW_SHOWNOACTIVATE keeps activation with the form while the image shows.
    ShowWindow(borderWnd, SW_SHOWNOACTIVATE);
}

void TsSkinProvider::HandlePosChanged(TMessage& Message) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
    if (!manager || !LayeredWindowsAvailable() || !FDrawNonClientArea || !wnd || !pos) {
        CallOld(OldWndProc, Message);
        return;
    }
    UpdateSysExHeight();
    // Three hiding cases: the main form minimizing, another form minimizing, and the hide
    // animation.
    if ((pos->flags & SWP_HIDEWINDOW) && !SkipAnimation && FCommonData->FCacheBmp && !IsIconic(wnd)) {
        if (manager->ShowState == saMinimize && IsMainForm(Form)) {
            // With the minimize animation active, the old procedure runs and the border handling
            // below is skipped, so that animation takes the window.
            if (manager->AnimEffects()->Minimizing()->Active()) {
                CallOld(OldWndProc, Message);
                fAnimating = false;
                return;
            }
        } else if (manager->ShowState == saMinimize) {
            // A minimizing form that is not the main form drops its border window, then falls
            // through to the old procedure.
            if (BorderForm) BorderForm->AForm.reset();
        } else if (manager->AnimEffects()->FormHide()->Active()) {
            // Under composition, the window is made invisible before the old procedure hides it,
            // and the hide animation plays. SkipAnimation stops nested position messages from
            // starting another one. Visibility is restored only if the application is not
            // terminating.
            const bool composition = IsDwmCompositionOn();
            if (composition) SetWindowInvisible(wnd, true);
            CallOld(OldWndProc, Message);
            SkipAnimation = true;
            AnimHideForm(this);
            if (!Application || !Application->Terminated()) {
                if (composition) SetWindowInvisible(wnd, false);
            }
            SkipAnimation = false;
            return;
        }
    }
    CallOld(OldWndProc, Message);
    // After the old procedure, border work is skipped for hidden or iconic forms, for changes
    // without redraw or copy bits, and during a blended move.
    if (!BorderForm || !IsWindowVisible(wnd) || IsIconic(wnd) || (pos->flags & (SWP_NOREDRAW | SWP_NOCOPYBITS)) ||
        (FormState & kfsBlendMoving))
        return;
    // A pure z-order change only restacks the border window. It goes topmost for the active main
    // form under composition, and just behind the form otherwise. SWP_SHOWWINDOW shows it if it
    // was hidden.
    if ((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE) && BorderForm->AForm &&
        BorderForm->AForm->HandleAllocated()) {
        const HWND borderWnd = BorderForm->AForm->Handle();
        if (IsDwmCompositionOn() && IsMainForm(Form) && GetActiveWindow() == wnd)
            SetWindowPos(borderWnd, HWND_TOPMOST, 0, 0, 0, 0, kBehindFlags | SWP_SHOWWINDOW);
        else
            SetWindowPos(borderWnd, wnd, 0, 0, 0, 0, kBehindFlags | SWP_SHOWWINDOW);
        return;
    }
    // Moves and size changes reposition the extended borders instead.
    BorderForm->UpdateExBordersPos(false, 255);
}

// ---- WM_NCPAINT ----

void TsSkinProvider::HandleNCPaint(TMessage& Message) {
    const HWND wnd = FormWnd();
    // While locked or with a menu pending, the message is dropped: no skin painting and no old
    // procedure, so the frame stays as it is.
    if (FCommonData->CtrlSkinState & (kStateLocked | kStateMenuPending)) return;
    // If the main menu is to be shown but the window has no menu attached yet, this paint is
    // dropped.
    if (MainMenuShown() && wnd && !GetMenu(wnd)) return;
    if (RTInit) LoadInit();
    // A child form takes its updating state from its parent. Only a reply of 1 to scmGetUpdating
    // means updating. A parent without a handle means not updating.
    if (Form->Parent()) {
        const HWND parent = Form->Parent()->HandleAllocated() ? Form->Parent()->Handle() : nullptr;
        FCommonData->SetUpdating(parent && SendSkinCommand(parent, scmGetUpdating) == 1);
        if (FCommonData->FUpdating) return;
    }
    if (!FDrawNonClientArea || (Form->FormStyle() == fsMDIChild && AnimationInProgress)) {
        CallOld(OldWndProc, Message);
        return;
    }
    if (FormMinimized()) FCommonData->BGChanged = true;
    // These cases return without the old procedure, so the standard frame is not drawn either.
    if (fAnimating || !Form->Showing() || HasState(csLoading) || Form->ControlState().Contains(csDestroyingHandle) ||
        !SystemMenu)
        return;
    if (!Adapter) CreateAdapter();
    TsSkinManager* manager = ManagerOf(FCommonData);
    // With no cache yet, the border form is set up first, so the frame paint sees the current
    // extended border state.
    if (!FCommonData->FCacheBmp && manager) UpdateBorderForm(manager->ExtendedBorders());
    PaintNonClient();
    Message.Result = 0;
}

// ---- WM_NCACTIVATE ----

void TsSkinProvider::HandleNCActivate(TMessage& Message) {
    if (HasState(csDestroying)) {
        CallOld(OldWndProc, Message);
        return;
    }
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    const bool activating = Message.WParam != 0;
    const bool wasActive = FormActive;
    // FormActive is set before the old procedure, so frame paints it triggers use the new state.
    // kfsInNCActivate marks the whole handler and is cleared at its end.
    FormState |= kfsInNCActivate;
    FormActive = activating;
    // Deactivating while ShowAction is saMaximize sets it to saIgnore, so a later SW_PARENTCLOSING
    // in HandleShowWindow leaves it alone. Activating with saMaximize sets updating only when
    // there is no border form.
    if (activating || ShowAction != saMaximize) {
        if (ShowAction == saMaximize) {
            FCommonData->SetUpdating(!BorderForm);
        } else {
            FCommonData->SetUpdating(false);
            FCommonData->BGChanged = true;
        }
    } else {
        ShowAction = saIgnore;
    }
    if (Form->Showing() && wnd) {
        if (wasActive != activating) FCommonData->BGChanged = true;
        const bool composition = IsDwmCompositionOn();
        const bool rtInit = RTInit;
        bool locked = false, covered = false;
        // Under composition, redraw is switched off around the old procedure, except for a form
        // that is not the main form while the main form is minimized.
        if (composition) {
            auto* main = Application ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
            const bool mainMinimized = main && main->HandleAllocated() && IsIconic(main->Handle());
            // The main form owns the taskbar button, so its state decides.
            if (Form == main || !main || !mainMinimized) {
                SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
                locked = true;
            }
        } else if (AnimationInProgress || rtInit) {
            SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
            locked = true;
        } else if ((!BorderForm || MainMenuShown()) && !provlinks::HasPaintHandler(*this)) {
            ShowCaptionCover(0);
            covered = true;
        }
        // Outside composition, the region is brought up to date before the old procedure runs.
        if (BorderForm && !AnimationInProgress && !composition) UpdateRegion(false);
        CallOld(OldWndProc, Message);
        // Under composition, switching redraw back on is followed by one full repaint including
        // the children. Otherwise the cover is removed, and a pending init repaints with erase.
        if (composition) {
            if (locked) {
                SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
                RedrawWnd(wnd, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
            }
        } else {
            if (locked)
                SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
            else if (covered)
                HideCaptionCover();
            if (rtInit) RedrawWnd(wnd, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        }
    } else {
        CallOld(OldWndProc, Message);
    }
    TsSkinProvider* main = MDISkinProvider;
    // For a visible MDI child, the MDI parent's provider gets a stale background, a reset line
    // count and an updated icon item. The frames of the parent and its client window are then
    // repainted.
    if (Form->FormStyle() == fsMDIChild && wnd && IsWindowVisible(wnd) && !Form->ControlState().Contains(csCreating) &&
        Form->Showing() && main && main != this && main->MDIForm) {
        if (!SystemMenu) PrepareForm();
        main->FCommonData->BGChanged = true;
        main->FLinesCount = -1;
        provlinks::UpdateMDIIconItem(*main);
        if (const HWND mainWnd = main->FormWnd()) {
            SendMessageW(mainWnd, WM_NCPAINT, 0, 0);
            if (main->Form->ClientHandle()) SendMessageW(main->Form->ClientHandle(), WM_NCPAINT, 0, 0);
        }
    }
    // A layered window gets an extra frame paint when there is no FormTimer.
    if (wnd && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) && !FormTimer) SendMessageW(wnd, WM_NCPAINT, 0, 0);
    if (!Form->ControlState().Contains(csCreating)) {
        if (FormHasFrame()) {
            // An MDI parent with a maximized child stays active while either it or the child's
            // provider is active. Example: the parent deactivating while ChildProvider->FormActive
            // is true keeps FormActive true.
            if (Form->FormStyle() == fsMDIForm && MDIChildIsMaximized()) {
                FormActive = activating || (ChildProvider && ChildProvider->FormActive);
                if (FormActive) FLinesCount = -1;
            } else if (wasActive != activating) {
                FormActive = activating;
                FLinesCount = -1;
            }
        }
        // The frame is repainted in the new active state and the extended borders follow. This
        // step is skipped while FormTimer exists.
        if (!FormTimer && wnd) {
            SendMessageW(wnd, WM_NCPAINT, 0, 0);
            if (BorderForm) BorderForm->UpdateExBordersPos(true, 255);
        }
        if (manager && !manager->HasState(csDesigning)) InitMenuItems(FCommonData->Skinned());
        // UpdateMenu is tried on each activation until it succeeds once.
        if (!MenusInitialized && UpdateMenu()) MenusInitialized = true;
        if (FCommonData->Skinned() && !Adapter) CreateAdapter();
    }
    FormState &= ~kfsInNCActivate;
}

// ---- Showing and hiding (CM_SHOWINGCHANGED) ----

void TsSkinProvider::HandleShowingChanged(TMessage& Message) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    // Without non-client drawing, the old procedure does the work. Under composition, a full
    // repaint follows it.
    if (!FDrawNonClientArea) {
        CallOld(OldWndProc, Message);
        if (IsDwmCompositionOn()) RedrawWnd(wnd, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        return;
    }
    if (!Form->Showing()) {
        CallOld(OldWndProc, Message);
        // On hiding, the border form is freed unless the hide animation is active, which still
        // needs it to hold the image.
        if (!(manager && manager->AnimEffects()->FormHide()->Active())) BorderForm.reset();
        return;
    }
    // An MDI child waits while there is no MDI provider or the parent is animating.
    if (Form->FormStyle() == fsMDIChild && (!MDISkinProvider || MDISkinProvider->FInAnimation)) {
        CallOld(OldWndProc, Message);
        return;
    }
    if (Form->FormStyle() == fsMDIForm) HookMDI(true);
    FormState &= ~kfsHideSnapshot;
    if (BorderForm) BorderForm->ExBorderShowing = false;
    provlinks::FreeMinimizeTimer(*this);
    if (PreviewMode && wnd) {
        TComponent* main = Application ? Application->MainForm() : nullptr;
        if (!main || main == Form) NotifySkinEditor(wnd);
    }
    InitMenuItems(FCommonData->Skinned());
    if (Adapter) Adapter->AddAllItems(Form);
    // Only top-level forms and MDI children animate on showing, and never the preview window.
    fAnimating = (!Form->Parent() || Form->FormStyle() == fsMDIChild) && manager &&
                 manager->AnimEffects()->FormShow()->Active() && wnd != PreviewWindow;
    bool layered = false;
    BYTE alpha = 255;
    std::vector<HWND> frozenChildren;
    if (fAnimating && wnd) {
        FCommonData->SetUpdating(true);
        FInAnimation = true;
        // SetWindowInvisible reports whether the layered route was taken. If it was not, the form
        // is put at alpha 0, and its previous alpha is kept for the animation or for restoring.
        layered = SetWindowInvisible(wnd, true);
        if (layered) {
            UpdateRegion(false);
        } else {
            alpha = Form->AlphaBlendValue();
            Form->SetAlphaBlendValue(0);
        }
        // Children are frozen so they do not paint before the animation reveals the form.
        frozenChildren = FreezeVisibleChildren(wnd);
    } else {
        FCommonData->SetUpdating(false);
    }
    if (manager) UpdateBorderForm(manager->ExtendedBorders());
    CallOld(OldWndProc, Message);
    if (FCommonData->Skinned() || !fAnimating) {
        UpdateFormScrollHook();
        if (fAnimating && wnd) {
            ThawChildren(wnd, frozenChildren);
            if (layered) ChangeWindowExStyle(wnd, 0, WS_EX_LAYERED);
            fAnimating = false;
            const TacFormShow* show = manager->AnimEffects()->FormShow();
            // The animation's target is 255 after the layered route, otherwise the saved alpha.
            // Example: a form at alpha 200 animates up to 200.
            AnimShowForm(this, show->Time(), layered ? 255 : alpha, show->Mode());
        } else {
            RedrawWnd(wnd, RDW_ALLCHILDREN | RDW_INVALIDATE);
        }
        // A maximized MDI child refreshes its parent after showing.
        if (Form->FormStyle() == fsMDIChild && Form->WindowState() == wsMaximized) RefreshMDIParent(true);
    } else if (fAnimating && wnd) {
        // The skin went away while the form was shown: no animation shows
        // it, so a form put at alpha 0 for one gets its alpha back.
        ThawChildren(wnd, frozenChildren);
        ChangeWindowExStyle(wnd, 0, WS_EX_LAYERED);
        if (!layered) Form->SetAlphaBlendValue(alpha);
        fAnimating = false;
        FInAnimation = false;
        RedrawWnd(wnd, RDW_ALLCHILDREN | RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
    }
}

// ---- WM_SHOWWINDOW ----

void TsSkinProvider::HandleShowWindow(TMessage& Message) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    const HWND wnd = FormWnd();
    const bool mdiChild = Form->FormStyle() == fsMDIChild;
    // Only a WParam of 1 counts as showing.
    const bool show = Message.WParam == 1;
    if (!mdiChild) {
        if (show) {
            if (BorderForm) BorderForm->ExBorderShowing = false;
            FormState &= kfsRestoring;
            if (IsDwmCompositionOn() && !AnimationInProgress && wnd &&
                !(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
                RedrawWnd(wnd, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
        }
        // When the owner closes, the window's state is recorded: iconic gives saMinimize, zoomed
        // gives saMaximize, anything else gives saRestore. An saIgnore left by HandleNCActivate is
        // kept.
        if (Message.LParam == SW_PARENTCLOSING && ShowAction != saIgnore && wnd)
            ShowAction = IsIconic(wnd) ? saMinimize : IsZoomed(wnd) ? saMaximize : saRestore;
        // A main form reopened by its owner while the minimize animation is active returns right
        // after the old procedure, skipping the steps that follow a show.
        if (Message.LParam == SW_PARENTOPENING && manager && manager->AnimEffects()->Minimizing()->Active() &&
            IsMainForm(Form)) {
            CallOld(OldWndProc, Message);
            return;
        }
    }
    CallOld(OldWndProc, Message);
    if (!show) return;
    if (mdiChild && Form->WindowState() == wsMaximized && MDISkinProvider) MDISkinProvider->RepaintMenu();
    if (Form->FormStyle() == fsMDIForm) {
        // Each MDI child that does not answer scmIsSkinned with 1 is offered to the skin.
        for (int i = 0; i < Form->MDIChildCount(); ++i) {
            TCustomForm* child = Form->MDIChildren(i);
            if (child && child->HandleAllocated() && SendSkinCommand(child->Handle(), scmIsSkinned) != 1)
                OfferNewWindow(child->Handle());
        }
    }
    if (Form->Parent() && !mdiChild) {
        // A child form that is not an MDI child loses the plain-background state and gets a stale
        // background.
        FCommonData->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
        FCommonData->BGChanged = true;
    }
}

// ---- WM_ERASEBKGND ----

void TsSkinProvider::HandleEraseBkgnd(TMessage& Message) {
    if (!Form->Showing()) {
        CallOld(OldWndProc, Message);
        return;
    }
    if ((FCommonData->CtrlSkinState & kStateLocked) || FCommonData->FUpdating) return;
    const auto dc = reinterpret_cast<HDC>(Message.WParam);
    // When copying paint, or when WParam equals LParam, the DC is filled from the cache or with
    // the state color. Nothing is drawn while the background is stale. Result is 1 in every case,
    // so the default erase does not run.
    if (Form->ControlState().Contains(csPaintCopy) || Message.WParam == static_cast<WPARAM>(Message.LParam)) {
        if (dc && !FCommonData->BGChanged) {
            TBitmap* cache = FCommonData->FCacheBmp.get();
            if (cache && FCommonData->PaintsOverParent()) {
                // The copy reads the cache from OffsetX/OffsetY onward, using the form's whole
                // width and height.
                BitBlt(dc, 0, 0, Form->Width(), Form->Height(), cache->Canvas()->Handle(), OffsetX(), OffsetY(),
                       SRCCOPY);
            } else if (!FCommonData->PaintsOverParent()) {
                RECT r{0, 0, Form->Width(), Form->Height()};
                // The brush is created and deleted on each erase.
                const HBRUSH brush = CreateSolidBrush(ColorToRGB(FCommonData->StateBgColor(0, FormWnd())));
                FillRect(dc, &r, brush);
                DeleteObject(brush);
            }
        }
        Message.Result = 1;
        return;
    }
    // When painting over the parent, a non-empty clip box (or updating) claims the erase and
    // leaves the drawing to WM_PAINT. An empty clip box only notifies the children.
    if (FCommonData->PaintsOverParent() && !(Form->FormStyle() == fsMDIForm && MDIChildIsMaximized())) {
        RECT clip{};
        // A null DC is treated like an empty clip region.
        const int kind = dc ? GetClipBox(dc, &clip) : NULLREGION;
        if (FCommonData->FUpdating ||
            (kind != NULLREGION && kind != ERROR && clip.right > clip.left && clip.bottom > clip.top))
            Message.Result = 1;
        else
            NotifyChildrenEndUpdate(Form);
        return;
    }
    TBitmap* cache = FCommonData->FCacheBmp.get();
    if (Form->FormStyle() == fsMDIChild && cache && MDISkinProvider && MDISkinProvider->Form &&
        MDISkinProvider->Form->ClientHandle()) {
        RECT client{}, window{};
        GetWindowRect(MDISkinProvider->Form->ClientHandle(), &client);
        GetWindowRect(FormWnd(), &window);
        RECT inside{};
        // For an MDI child lying wholly inside the parent's client window, the cache is cut to the
        // header height. Example: border 4, caption 22, one menu line of 20 gives 4 + 22 + 20 + 1
        // = 47, so a 300-high cache becomes 47 high and the background goes stale.
        if (IntersectRect(&inside, &client, &window) && EqualRect(&inside, &window)) {
            const int header = BorderHeight() + CaptionHeight() + LinesCount() * MenuHeight() + 1;
            if (header < cache->Height()) {
                cache->SetHeight(header);
                FCommonData->BGChanged = true;
            }
        }
    }
    PaintClient(dc);
    // MaxChildCreating is cleared at the first erase, and an MDI child records itself as
    // ChildProvider.
    if (MaxChildCreating) {
        MaxChildCreating = false;
        if (Form->FormStyle() == fsMDIChild) ChildProvider = this;
    }
    Message.Result = 1;
}

// ---- WM_PAINT ----

void TsSkinProvider::HandleWmPaint(TMessage& Message) {
    if (Form->ControlState().Contains(csPaintCopy)) return;
    // Outside animation, a missing or hidden border window is put back in place before painting.
    if (BorderForm && !AnimationInProgress &&
        (!BorderForm->AForm || !BorderForm->AForm->HandleAllocated() || !IsWindowVisible(BorderForm->AForm->Handle())))
        BorderForm->UpdateExBordersPos(false, 255);
    const bool showing = Form->Showing();
    const HWND wnd = FormWnd();
    if (FCommonData->PaintsOverParent() && showing) {
        HandlePaint(Message);
        // On this paint path, a pending maximized MDI child is maximized through SC_MAXIMIZE.
        if (MaxChildCreating) {
            MaxChildCreating = false;
            if (Form->FormStyle() == fsMDIChild && wnd) SendMessageW(wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        if (Form->FormStyle() == fsMDIForm && wnd) {
            // WParam may carry a DC to paint into. Without one, a DC of the window is taken.
            const auto given = reinterpret_cast<HDC>(Message.WParam);
            if (given) {
                PaintGraphicControls(given, Form, 0, POINT{OffsetX(), OffsetY()});
            } else {
                const WindowFrameDc dc(wnd);
                PaintGraphicControls(dc.get(), Form, 0, POINT{OffsetX(), OffsetY()});
            }
        }
        Message.Result = 0;
    } else if (showing && wnd) {
        // When not painting over the parent, a stale background invalidates the whole window with
        // erase. BeginPaint and EndPaint then validate the update region so the WM_PAINT stops.
        if (FCommonData->BGChanged && !HasState(csDestroying)) InvalidateRect(wnd, nullptr, TRUE);
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        Message.Result = 0;
    } else {
        // The old procedure's paint runs the form's OnPaint itself.
        CallOld(OldWndProc, Message);
        return;
    }
    // The paint handler runs after either own paint path, but not during the show animation.
    if (!FInAnimation) provlinks::CallPaintHandler(*this);
}

// ---- WM_CLOSE ----

void TsSkinProvider::HandleClose(TMessage& Message) {
    TsSkinManager* manager = ManagerOf(FCommonData);
    // Evaluated both before and after the old procedure, because closing may change the state it
    // reads.
    const auto holds = [&] {
        return HideAnimationWanted(manager) && FDrawNonClientArea && !(FormState & kfsHideSnapshot);
    };
    // The controls are painted into the cache before closing. The flag is cleared at once, so the
    // check after the old procedure can pass again.
    if (holds() && FCommonData->FCacheBmp) {
        FormState |= kfsHideSnapshot;
        PaintFormControls(FCommonData->FCacheBmp.get(), this);
        FormState &= ~kfsHideSnapshot;
    }
    CallOld(OldWndProc, Message);
    if (!Form->HasState(csDestroying) && holds()) {
        // The cache is marked current, then the image is held on the border window for the hide
        // animation.
        FCommonData->BGChanged = false;
        HoldImageForHiding();
    }
    // Cleared whether or not an image was held, so the next show or close starts without it.
    FormState &= ~kfsHideSnapshot;
}

// ---- WM_SETTEXT ----

void TsSkinProvider::HandleSetText(TMessage& Message) {
    if (!Form->Showing() || Form->ControlState().Contains(csCreating) || !FDrawNonClientArea) {
        CallOld(OldWndProc, Message);
        return;
    }
    const HWND wnd = FormWnd();
    // The glow images depend on the caption text.
    FGlow1.reset();
    FGlow2.reset();
    // A maximized MDI child's text change covers the MDI parent's caption around the old
    // procedure. Under composition, the frame is repainted afterwards instead. Otherwise the
    // form's own caption is covered.
    if (Form->FormStyle() == fsMDIChild && Form->WindowState() == wsMaximized && MDISkinProvider &&
        MDISkinProvider != this) {
        MDISkinProvider->FCommonData->BGChanged = true;
        MDISkinProvider->ShowCaptionCover(0);
        CallOld(OldWndProc, Message);
        MDISkinProvider->HideCaptionCover();
    } else if (IsDwmCompositionOn()) {
        CallOld(OldWndProc, Message);
        RepaintFormFrame(this);
    } else {
        FCommonData->BGChanged = true;
        ShowCaptionCover(0);
        CallOld(OldWndProc, Message);
        HideCaptionCover();
        // Alpha-blended forms get an extra frame paint after the text change.
        if (Form->AlphaBlend() && wnd) SendMessageW(wnd, WM_NCPAINT, 0, 0);
    }
    if (BorderForm) BorderForm->UpdateExBordersPos(true, 255);
}

// ---- WM_NCHITTEST ----

void TsSkinProvider::HandleNCHitTest(TMessage& Message) {
    if (RTInit) LoadInit();
    // Without a caption or without non-client drawing, the system hit test is used.
    if (CaptionHeight(true) <= 0 || !FDrawNonClientArea) {
        CallOld(OldWndProc, Message);
        return;
    }
    // HitTest supplies the code. For client, caption, menu and nowhere, the old procedure sets the
    // final Result and the hot caption button is cleared. Codes for borders and buttons stay as
    // HitTest gave them.
    Message.Result = HitTest(Message);
    switch (Message.Result) {
        case HTNOWHERE:
        case HTCLIENT:
        case HTCAPTION:
        case HTMENU:
            CallOld(OldWndProc, Message);
            SetHotButton(this, 0);
            break;
        default: break;
    }
    // In rmBorder mode, the sizing codes from HTLEFT to HTBOTTOMRIGHT are remembered for the drag
    // of an enabled form.
    if (FResizeMode == rmBorder && Form->Enabled() && Message.Result >= HTLEFT && Message.Result <= HTBOTTOMRIGHT)
        provlinks::RememberDragCode(*this, static_cast<int>(Message.Result));
}

// ---- WM_NCLBUTTONDBLCLK ----

void TsSkinProvider::HandleNCDblClick(TMessage& Message) {
    const HWND wnd = FormWnd();
    // Any pending drag is ended first, whatever area was clicked.
    provlinks::EndPendingDrag(*this, Message);
    if (!wnd) return;
    switch (Message.WParam) {
        case HTCAPTION: {
            const bool iconic = IsIconic(wnd) != FALSE;
            // The system menu decides, as for its own items: a dialog, a tool
            // window or a form without system menu is not maximized.
            const bool canResize =
                SystemMenu && SystemMenu->VisibleClose() && (SystemMenu->EnabledMax() || SystemMenu->EnabledRestore());
            if (canResize || (!FormHasFrame() && iconic)) {
                // A zoomed or iconic window is restored. Anything else is maximized.
                SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) || iconic ? SC_RESTORE : SC_MAXIMIZE, 0);
                UpdateSystemMenuItems(false);
            } else if (iconic) {
                SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
                UpdateSystemMenuItems(false);
            }
            // WParam is set to 0 in the message once the double click has been handled.
            Message.WParam = 0;
            return;
        }
        case HTSYSMENU: {
            TsSkinManager* manager = ManagerOf(FCommonData);
            // Without skinned popups, the form is marked updating before Close, so the size and
            // erase handlers take their early paths while it closes.
            if (!manager || !manager->SkinnedPopups()) FCommonData->SetUpdating(true);
            Form->Close();
            return;
        }
        default: return;
    }
}
