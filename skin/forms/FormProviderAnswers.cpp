// The form providers' answers to the skin's data, painters and hooks, and
// the main form's hide, minimize and restore animations started from the
// manager's main-window hook.
#include "skin/forms/FormProviderAnswers.h"

#include <windows.h>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FormRegion.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/HideAnimation.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/forms/sSkinProvider.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

// Null for an owner that is not a TsSkinProvider; the table hands owners over as const, so the
// constness is dropped to reach the provider.
TsSkinProvider* ProviderOf(const TObject* owner) { return dynamic_cast<TsSkinProvider*>(const_cast<TObject*>(owner)); }

TCustomForm* ApplicationMainForm() {
    return Application ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
}

// Asks the main form's window through scmGetProvider; null while there is no main form or it has
// no handle yet.
TsSkinProvider* MainFormProvider() {
    TCustomForm* main = ApplicationMainForm();
    if (!main || !main->HandleAllocated()) return nullptr;
    return reinterpret_cast<TsSkinProvider*>(PerformSkinCommand(main, scmGetProvider, 0));
}

// The provider whose menu line shows the form's main menu: the form's own,
// or the MDI main form's.
TsSkinProvider* LineProvider(TCustomForm* form) {
    // A form without a handle, or one whose window answers null, falls back to MDISkinProvider,
    // which may itself be null.
    TsSkinProvider* provider = nullptr;
    if (form && form->HandleAllocated())
        provider = reinterpret_cast<TsSkinProvider*>(SendSkinCommand(form->Handle(), scmGetProvider, 0));
    return provider ? provider : MDISkinProvider;
}

// The menu line of the form's provider, or of the MDI main form's.
TBitmap* MenuLine(TCustomForm* form, POINT& origin, std::wstring& section) {
    TsSkinProvider* provider = LineProvider(form);
    // Null, with Origin and Section left as they were, unless the provider, its skin data, cache
    // bitmap and menu-line bitmap all exist; the bitmap stays the provider's.
    if (!provider || !provider->FCommonData || !provider->FCommonData->FCacheBmp || !provider->MenuLineBmp)
        return nullptr;
    origin = provider->MenuLineOrigin();
    section = provider->FMenuLineSkin;
    return provider->MenuLineBmp.get();
}

void MenuLineItemDrawn(TCustomForm* form, TObject* item, const RECT& rect, bool hot) {
    if (TsSkinProvider* provider = LineProvider(form))
        provider->MenuLineItemDrawn(dynamic_cast<TMenuItem*>(item), rect, hot);
}

void HideMainFormAnimated(TsSkinManager* manager, const TMessage& message) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
    // Only a WINDOWPOS that hides the window is acted on, and only where layered windows exist.
    if (!pos || !(pos->flags & SWP_HIDEWINDOW) || !LayeredWindowsAvailable()) return;
    TacFormHide* hide = manager->AnimEffects()->FormHide();
    // No animation while the effect is off or has zero time, or while the application is minimized
    // or terminating.
    if (!hide->Active() || hide->Time() == 0 || !Application || Application->Minimized() || Application->Terminated())
        return;
    TCustomForm* main = ApplicationMainForm();
    TsSkinProvider* provider = main && main->Visible() ? MainFormProvider() : nullptr;
    // SkipAnimation is set before anything else, so a second hide message for the same provider
    // returns here.
    if (!provider || !provider->FDrawNonClientArea || provider->SkipAnimation) return;
    provider->SkipAnimation = true;
    // The form becomes layered with alpha 1 and its pending paint is handled, and a running hide
    // animation is freed before the new one starts.
    SetWindowInvisible(main->Handle(), true);
    UpdateWindow(main->Handle());
    if (HideTimer) HideTimer->FreeAnimation();
    AnimHideForm(provider);
    // The steps run from ticks of this thread: served while waiting, and
    // not waited for beyond their time.
    WaitForAnimationEnd(hide->Time());
}

bool MinimizeMainForm(TsSkinManager* manager) {
    if (!Application || Application->Minimized()) return false;
    TCustomForm* main = ApplicationMainForm();
    TsSkinProvider* provider = main && main->Visible() ? MainFormProvider() : nullptr;
    if (!provider) return false;
    // With the effect off, the border window's own window is freed while ExBorderShowing is
    // raised.
    if (!manager->AnimEffects()->Minimizing()->Active()) {
        if (TacBorderForm* border = provider->BorderForm.get()) {
            border->ExBorderShowing = true;
            border->AForm.reset();
            border->ExBorderShowing = false;
        }
        return false;
    }
    if (!provider->FDrawNonClientArea) return false;
    StartMinimizeAnimation(provider);
    // Under desktop composition the animation starts but the caller still minimizes; otherwise the
    // application is minimized here with the system's minimize animation turned off for that call.
    if (IsDwmCompositionOn()) return false;
    SystemAnimationOff off;
    Application->Minimize();
    return true;
}

bool RestoreMainForm(TsSkinManager* manager) {
    TCustomForm* main = ApplicationMainForm();
    TsSkinProvider* provider = MainFormProvider();
    if (!main || !provider) return false;
    // With kfsHideSnapshot the flag is cleared and the form restored without the animation; if
    // extended borders are wanted but no border window exists, the cache bitmap is dropped so the
    // frame is painted anew.
    if (provider->FormState & kfsHideSnapshot) {
        provider->FormState &= ~kfsHideSnapshot;
        const bool wantsBorder = manager->ExtendedBorders() && provider->AllowExtBorders();
        const bool hasBorder = provider->BorderForm && provider->BorderForm->AForm;
        if (wantsBorder && !hasBorder && provider->FCommonData) {
            provider->FCommonData->FCacheBmp.reset();
            provider->FCommonData->BGChanged = true;
        }
        if (provider->BorderForm) provider->BorderForm->ExBorderShowing = false;
        {
            SystemAnimationOff off;
            Application->Restore();
        }
        // Under composition the whole frame is invalidated, and a layered style left on the form
        // is removed with its background marked changed.
        if (IsDwmCompositionOn()) {
            RedrawWindow(main->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
            if (GetWindowLongW(main->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED) {
                ChangeWindowExStyle(main->Handle(), 0, WS_EX_LAYERED);
                if (provider->FCommonData) provider->FCommonData->BGChanged = true;
            }
        }
        return true;
    }
    // The animated path needs the effect on, a visible form whose frame the provider draws, and no
    // animation already running.
    if (!manager->AnimEffects()->Minimizing()->Active() || !main->Visible() || !provider->FDrawNonClientArea ||
        provider->fAnimating)
        return false;
    // With a cover window present the form goes just below it in the z-order, the pointer is
    // cleared before the cover is freed, and the form repaints at once.
    if (TForm* cover = provider->CoverForm; cover && cover->HandleAllocated()) {
        SetWindowPos(main->Handle(), cover->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        provider->CoverForm = nullptr;
        cover->Free();
        RedrawWindow(main->Handle(), nullptr, nullptr,
                     RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    } else {
        ShowWindow(main->Handle(), SW_RESTORE);
    }
    // As for minimizing: under composition the caller restores; otherwise it happens here without
    // the system animation.
    if (IsDwmCompositionOn()) return false;
    SystemAnimationOff off;
    Application->Restore();
    return true;
}

bool DropMainFormMenu(POINT at) {
    TsSkinProvider* provider = MainFormProvider();
    if (!provider) return false;
    provider->DropSysMenu(at.x, at.y);
    return true;
}

void MainFormPreview(const TMessage& message) {
    TsSkinProvider* provider = MainFormProvider();
    if (!provider) return;
    const HWND wnd = provider->FormWnd();
    // LParam packs the requested width in its high word and height in its low; message 0x0326 asks
    // for a live preview, any other for a thumbnail of a non-zero size.
    const int width = HIWORD(message.LParam), height = LOWORD(message.LParam);
    if (message.Msg == 0x0326)
        SetIconicLivePreview(wnd, provider);
    else if (width != 0 && height != 0)
        SetIconicThumbnail(wnd, provider, width, height);
}

}  // namespace

void ConnectFormProviders() {
    // Each provider entry resolves its owner through ProviderOf, so an owner that is not a
    // provider yields null, false or no call.
    TSkinnedWindows& windows = SkinnedWindows();
    windows.providerForm = [](const TObject* owner) -> TCustomForm* {
        TsSkinProvider* provider = ProviderOf(owner);
        return provider ? provider->Form : nullptr;
    };
    windows.isProvider = [](const TObject* owner) { return ProviderOf(owner) != nullptr; };
    windows.toProvider = [](TObject* owner, TMessage& message) {
        if (TsSkinProvider* provider = ProviderOf(owner)) provider->DsgnWndProc(message);
    };
    windows.mdiProvider = []() -> TObject* { return MDISkinProvider; };
    windows.menuLine = &MenuLine;
    windows.menuLineItemDrawn = &MenuLineItemDrawn;
    windows.hideMainForm = &HideMainFormAnimated;
    windows.minimizeMainForm = &MinimizeMainForm;
    windows.restoreMainForm = &RestoreMainForm;
    windows.dropMainFormMenu = &DropMainFormMenu;
    windows.mainFormPreview = &MainFormPreview;
    windows.prepareSkinChange = &PrepareSkinChangeAnimation;
    windows.lockForms = &LockSkinnedForms;
    windows.unlockForms = &UnlockSkinnedForms;
    windows.broadcastToAppForms = &BroadcastToAppForms;
}
