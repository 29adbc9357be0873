/*
 * Holds the MDI main form's provider, which a provider's destructor clears only while it is that
 * provider, and answers the border window's owner queries from its provider, else from its dialog
 * hook.
 */
#include "skin/library/sSkinProvider.h"

#include "skin/library/DialogSkinning.h"

TsSkinProvider* MDISkinProvider = nullptr;

TsSkinProvider::TsSkinProvider(TComponent* owner) : TComponent(owner) {}

TsSkinProvider::~TsSkinProvider() {
    if (MDISkinProvider == this) MDISkinProvider = nullptr;
}

void TsSkinProvider::DsgnWndProc(TMessage&) {}

TacBorderForm::~TacBorderForm() = default;

HWND TacBorderForm::OwnerHandle() const {
    // A provider whose form has no window handle yet gives null, with no fallback to the dialog.
    if (sp) return sp->Form && sp->Form->HandleAllocated() ? sp->Form->Handle() : nullptr;
    return DialogOwner ? DialogOwner->CtrlHandle : nullptr;
}

int TacBorderForm::CaptionHeight(bool CheckSkin) const {
    if (sp) return sp->CaptionHeight(CheckSkin);
    return DialogOwner ? DialogOwner->CaptionHeight(CheckSkin) : 0;
}
