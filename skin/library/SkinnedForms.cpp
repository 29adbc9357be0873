// The forms that own a skin provider, what is done to all of them together
// around a skin change, the broadcasts over the application's forms, and
// the unit's start-up (the program's shell icons).
#include "skin/library/sStyleSimply.h"

#include <windows.h>

#include <shellapi.h>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/acntUtils.h"
#include "imaging/sMessages.h"
#include "skin/library/DialogSkinning.h"
#include "skin/library/FrameGeometry.h"
#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
#include "skin/records/DesktopComposition.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

std::vector<TCustomForm*> SkinnedForms;
std::wstring UpdatedSectionName;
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
    if (ApplicationMinimized() || !Manager || Manager->HasState(csLoading)) return;
    if (SkinChangeAnimatedByDefault(Manager)) AnimationInProgress = true;
    for (TCustomForm* form : FormsOfManager(Manager)) {
        if (IsMinimized(form)) continue;
        // The cover bitmap of a form with a border window (state 0x1000 and
        // its present image) is the provider's own step.
        ProviderOf(form)->FInAnimation = true;
    }
}

void LockSkinnedForms(TsSkinManager* Manager) {
    if (ApplicationMinimized() || !Manager) return;
    if (SkinChangeAnimatedByDefault(Manager)) AnimationInProgress = true;
    for (TCustomForm* form : FormsOfManager(Manager)) {
        if (IsMinimized(form)) continue;
        ProviderOf(form)->FInAnimation = true;
        // Showing the cover bitmap in the border window is the provider's own step.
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
        provider->FormState &= ~0x1000u;
        if (!Animate) {
            SendMessageW(form->Handle(), WM_SETREDRAW, TRUE, 0);
            continue;
        }
        // The change animation, the maximized form's re-show, and the region
        // and border window of a provider that draws the non-client area are
        // the provider's own steps.
        provider->FInAnimation = false;
        RedrawWindow(form->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

bool TaskbarThumbnails = false;

void UpdateIconicPreview(HWND Wnd, bool Enable) {
    if (!TaskbarThumbnails || !Wnd) return;
    const BOOL value = Enable ? TRUE : FALSE;
    if (SUCCEEDED(SetDwmWindowAttribute(Wnd, 10 /* DWMWA_HAS_ICONIC_BITMAP */, &value, sizeof(value))))
        SetDwmWindowAttribute(Wnd, 7 /* DWMWA_FORCE_ICONIC_REPRESENTATION */, &value, sizeof(value));
    if (auto invalidate = DwmEntries().InvalidateIconicBitmaps) invalidate(Wnd);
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
        TacProvider* provider = DialogProviderList[i];
        if (provider && provider->CtrlHandle && IsWindowVisible(provider->CtrlHandle))
            SendMessageW(provider->CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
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
