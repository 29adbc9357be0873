// The forms that own a skin provider, what is done to all of them together
// around a skin change, the broadcasts over the application's forms, and
// the unit's start-up (the program's shell icons).
#include "skin/forms/SkinnedForms.h"

#include <windows.h>

#include <shellapi.h>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/acntUtils.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/FormAnimations.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/ShowAnimations.h"
#include "skin/forms/SkinnedDialogs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/painting/LayeredImages.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

std::vector<TCustomForm*> SkinnedForms;
std::unique_ptr<TIcon> AppIconSmall;
std::unique_ptr<TIcon> AppIconLarge;

namespace {

int startCount = 0;

// The provider of a form, asked the way every form is asked (a form
// without a window has none).
TsSkinProvider* ProviderOf(TCustomForm* form) {
    return reinterpret_cast<TsSkinProvider*>(PerformSkinCommand(form, scmGetProvider, 0));
}

bool IsMinimized(TCustomForm* form) {
    return form->HandleAllocated() ? IsIconic(form->Handle()) != FALSE : form->WindowState() == wsMinimized;
}

// Sends the message to a form that has a window, to its children, and to
// an MDI main form's client window.
void SendToForm(TCustomForm* form, TMessage& message) {
    if (form->HandleAllocated()) SendMessageW(form->Handle(), message.Msg, message.WParam, message.LParam);
    BroadcastToChildren(form, message);
    if (form->FormStyle() == fsMDIForm && form->ClientHandle())
        SendMessageW(form->ClientHandle(), message.Msg, message.WParam, message.LParam);
}

// Skin-change work is skipped while the application is minimized, and
// preparing also while the manager is being loaded.
bool ApplicationMinimized() { return Application && Application->Minimized(); }

// The provider's border window has its window.
bool HasBorderWindow(TsSkinProvider* provider) {
    return provider && provider->BorderForm && provider->BorderForm->AForm &&
           provider->BorderForm->AForm->HandleAllocated();
}

// The form's own alpha: its AlphaBlendValue when alpha-blended, else 255.
BYTE OwnAlpha(TCustomForm* form) {
    auto* f = dynamic_cast<TForm*>(form);
    return f && f->AlphaBlend() ? f->AlphaBlendValue() : 255;
}

// The default manager animates skin changes.
bool SkinChangeAnimatedByDefault(TsSkinManager* manager) {
    return manager == DefaultSkinManager && manager->AnimEffects() && manager->AnimEffects()->SkinChanging()->Active();
}

}  // namespace

void AddSkinnedForm(TCustomForm* Form) { SkinnedForms.push_back(Form); }

void RemoveSkinnedForm(TCustomForm* Form) {
    // Checked again after each move: the form taken from the last slot may
    // be the one removed as well.
    for (size_t i = 0; i < SkinnedForms.size();) {
        if (SkinnedForms[i] == Form) {
            SkinnedForms[i] = SkinnedForms.back();
            SkinnedForms.pop_back();
        } else {
            ++i;
        }
    }
}

std::vector<TCustomForm*> FormsOfManager(TsSkinManager* Manager) {
    std::vector<TCustomForm*> forms;
    for (TCustomForm* form : SkinnedForms) {
        if (!form || form->FormStyle() == fsMDIChild || form->Parent() || !form->Visible()) continue;
        TsSkinProvider* provider = ProviderOf(form);
        if (provider && provider->FCommonData && provider->FCommonData->SkinManager() == Manager) forms.push_back(form);
    }
    return forms;
}

void PrepareSkinChangeAnimation(TsSkinManager* Manager) {
    if (ApplicationMinimized() || !Manager || Manager->HasState(csLoading) || Manager->HasState(csDesigning)) return;
    if (SkinChangeAnimatedByDefault(Manager)) AnimationInProgress = true;
    for (TCustomForm* form : FormsOfManager(Manager)) {
        if (IsMinimized(form)) continue;
        TsSkinProvider* provider = ProviderOf(form);
        if (HasBorderWindow(provider)) {
            provider->FormState |= kfsSkinChanging;
            TBitmap* cache = provider->FCommonData->FCacheBmp.get();
            if (!provider->CoverBmp && cache) provider->CoverBmp = CreateBmp32(cache->Width(), cache->Height());
            if (provider->CoverBmp) PaintFormControls(provider->CoverBmp.get(), provider);
        }
        provider->FInAnimation = true;
    }
}

void LockSkinnedForms(TsSkinManager* Manager) {
    if (ApplicationMinimized() || !Manager) return;
    if (SkinChangeAnimatedByDefault(Manager)) AnimationInProgress = true;
    for (TCustomForm* form : FormsOfManager(Manager)) {
        if (IsMinimized(form)) continue;
        TsSkinProvider* provider = ProviderOf(form);
        provider->FInAnimation = true;
        if (HasBorderWindow(provider) && provider->CoverBmp) {
            // The border window holds the form's present image while it is frozen.
            const HWND border = provider->BorderForm->AForm->Handle();
            ApplyLayeredBitmap(border, provider->CoverBmp.get(), OwnAlpha(form), nullptr);
            SetWindowRgn(border, provider->BorderForm->MakeRgn(0, 0), FALSE);
        }
        SendMessageW(form->Handle(), WM_SETREDRAW, FALSE, 0);
    }
}

void UnlockSkinnedForms(TsSkinManager* Manager, bool Animate) {
    if (ApplicationMinimized() || !Manager) return;
    if (Manager == DefaultSkinManager) AnimationInProgress = false;
    const std::vector<TCustomForm*> forms = FormsOfManager(Manager);
    for (TCustomForm* form : forms) SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
    for (TCustomForm* form : forms) {
        if (IsMinimized(form)) continue;
        TsSkinProvider* provider = ProviderOf(form);
        if (!provider) continue;
        if (!Animate) {
            provider->FormState &= ~kfsSkinChanging;
            SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
            continue;
        }
        TacSkinChanging* changing = Manager->AnimEffects() ? Manager->AnimEffects()->SkinChanging() : nullptr;
        if (changing && changing->Active()) {
            if (provider->FDrawNonClientArea)
                AnimSkinChange(form, changing->Time(), OwnAlpha(form), changing->Mode());
            else
                AnimSkinChange(form, 0, 255, static_cast<TacAnimType>(0));
        }
        provider->FormState &= ~kfsSkinChanging;
        const HWND wnd = form->Handle();
        if (HasBorderWindow(provider) && IsZoomed(wnd)) {
            // Shown maximized again without showing on the way.
            const HWND active = GetActiveWindow();
            const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
            SetWindowLongPtrW(wnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
            ShowWindow(wnd, SW_SHOWMAXIMIZED);
            SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) | WS_VISIBLE);
            if (active && active != GetActiveWindow()) SetActiveWindow(active);
        }
        provider->FInAnimation = false;
        if (provider->FDrawNonClientArea) {
            // Before Windows Vista the region is taken off first, so that the
            // one built now is set anew even when it has the same shape.
            if (Win32MajorVersion < 6) SetWindowRgn(wnd, nullptr, FALSE);
            provider->CollectRegionCuts();
            provider->UpdateRegion(true);
            RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            if (provider->BorderForm) provider->BorderForm->UpdateExBordersPos(true, 255);
        } else {
            RedrawWindow(wnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }
}

void UpdateIconicPreview(HWND Wnd, bool Enable) {
    if (!TaskbarThumbnails || !Wnd) return;
    const BOOL value = Enable ? TRUE : FALSE;
    if (SUCCEEDED(SetDwmWindowAttribute(Wnd, 10 /* DWMWA_HAS_ICONIC_BITMAP */, &value, sizeof(value))))
        SetDwmWindowAttribute(Wnd, 7 /* DWMWA_FORCE_ICONIC_REPRESENTATION */, &value, sizeof(value));
    InvalidateIconicBitmaps(Wnd);
}

void BroadcastToAppForms(TMessage& Message) {
    if (Application) {
        for (int i = Application->ComponentCount() - 1; i >= 0; --i) {
            // Forms may go while they are told.
            if (i >= Application->ComponentCount()) continue;
            auto* form = dynamic_cast<TCustomForm*>(Application->Components(i));
            if (!form || form->FormStyle() == fsMDIChild || form->HasState(csDestroying) || form->HasState(csLoading))
                continue;
            // Skinned forms are reached below, through SkinnedForms.
            if (PerformSkinCommand(form, scmIsSkinned, 0) == 1) continue;
            SendToForm(form, Message);
        }
    }
    BroadcastToSkinnedForms(Message);
}

void BroadcastToSkinnedForms(TMessage& Message) {
    for (size_t i = 0; i < SkinnedForms.size(); ++i) {
        TCustomForm* form = SkinnedForms[i];
        if (form && !form->HasState(csDestroying)) SendToForm(form, Message);
    }
    for (size_t i = 0; i < DialogProviderList.size(); ++i) {
        const HWND wnd = DialogProviderWindow(DialogProviderList[i]);
        if (wnd && IsWindowVisible(wnd)) SendMessageW(wnd, Message.Msg, Message.WParam, Message.LParam);
    }
}

void InitializeSStyleSimply() {
    if (startCount++ > 0) return;
    const std::wstring program = ParamStr(0);
    AppIconSmall = GetFileIcon(program, SHGFI_SMALLICON);
    AppIconLarge = GetFileIcon(program, SHGFI_LARGEICON);
}

void FinalizeSStyleSimply() {
    if (startCount == 0 || --startCount > 0) return;
    // The handles leave the icon objects first and go on their own.
    for (std::unique_ptr<TIcon>* icon : {&AppIconSmall, &AppIconLarge}) {
        if (!*icon) continue;
        UniqueIcon handle((*icon)->ReleaseHandle());
        icon->reset();
    }
    SkinnedForms.clear();
    UpdatedSectionName.clear();
}
