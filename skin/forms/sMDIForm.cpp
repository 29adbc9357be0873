/*
 * Connects a skin provider's MDI parent form to a scroll-bar hook on its MDI client window, and
 * sends the MDI buttons' commands to the active child. HookMDI creates the TsMDIForm on activation
 * and drops it on deactivation or when the client window stops answering that it is skinned.
 * ConnectToClient builds the hook once, while RefreshMDIScrolls always rebuilds it.
 */
#include "skin/forms/sMDIForm.h"

#include <windows.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/MDIClientHook.h"
#include "skin/forms/sSkinProvider.h"

TsMDIForm::TsMDIForm(TsSkinProvider* AOwner) : FForm(AOwner ? AOwner->Form : nullptr), SkinProvider(AOwner) {
    // Asking for the handle makes the form create its window.
    if (FForm) FForm->HandleNeeded();
}

TsMDIForm::~TsMDIForm() { DestroyScrolls(); }

void TsMDIForm::ConnectToClient() {
    // A hook is built only at run time and only when none exists yet.
    if (!SkinProvider || SkinProvider->HasState(csDesigning) || ListSW) return;
    RefreshMDIScrolls();
}

void TsMDIForm::RefreshMDIScrolls() {
    // The old hook is destroyed first, so when any check fails no hook is left.
    DestroyScrolls();
    if (!SkinProvider || !FForm || !SkinProvider->SkinData() || !SkinProvider->SkinData()->Skinned()) return;
    HWND client = FForm->ClientHandle();
    if (!client) return;
    auto hook = MakeHook<TacMDIWnd>(client, nullptr, SkinProvider->SkinData()->SkinManager(), L"CHECKBOX", true);
    hook->FForm = SkinProvider->Form;
    hook->MDISkinData = SkinProvider->SkinData();
    hook->SkinProvider = SkinProvider;
    ListSW.reset(hook.release());
}

void TsMDIForm::DestroyScrolls() { ListSW.reset(); }

TMenuItem* TsMDIForm::MakeChildIconItem() { return nullptr; }

void TsMDIForm::UpdateMDIIconItem() {
    if (SkinProvider) SkinProvider->RepaintMenu();
}

namespace {

void CommandActiveChild(TCustomForm* form, WPARAM command) {
    TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
    if (child && child->HandleAllocated()) SendMessageW(child->Handle(), WM_SYSCOMMAND, command, 0);
}

}  // namespace

// Each button sends its system command to the active child's window; with no child or no window,
// nothing happens.
void TsMDIForm::RestoreClick(TObject*) { CommandActiveChild(FForm, SC_RESTORE); }
void TsMDIForm::MinClick(TObject*) { CommandActiveChild(FForm, SC_MINIMIZE); }
void TsMDIForm::CloseClick(TObject*) { CommandActiveChild(FForm, SC_CLOSE); }

// ---- The provider's MDI operations ----

void TsSkinProvider::HookMDI(bool Active) {
    if (!Active) {
        MDIForm.reset();
        return;
    }
    // If the client window no longer answers that it is skinned, the existing MDI form is dropped
    // and a new one is built below.
    if (Form && Form->ClientHandle() && !SkinCommandAnswered(Form->ClientHandle(), scmIsSkinned)) MDIForm.reset();
    if (MDIForm) return;
    MDISkinProvider = this;
    auto mdi = std::make_unique<TsMDIForm>(this);
    mdi->ConnectToClient();
    MDIForm = std::move(mdi);
}

void TsSkinProvider::ConnectMDIForm() {
    if (auto* mdi = dynamic_cast<TsMDIForm*>(MDIForm.get())) mdi->ConnectToClient();
}
