// The MDI object of an MDI main form's skin provider: it hooks the form's
// MDI client window (TacMDIWnd) so that the MDI area and its scroll bars
// are painted from the form's frame cache, and carries the handlers of the
// MDI child buttons shown in the main form's menu line.
#pragma once

#include "skin/hooks/ControlHooks.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/windows/Forms.h"

class TsSkinProvider;
class TacScrollWnd;
class TMenuItem;

class TsMDIForm : public TPersistent {
public:
    // The owner is the provider; its form's window is made at once.
    explicit TsMDIForm(TsSkinProvider* AOwner);
    ~TsMDIForm() override;

    TCustomForm* FForm = nullptr;
    // The hook of the MDI client window (a TacMDIWnd), owned.
    THookOwner<TacScrollWnd> ListSW;
    TsSkinProvider* SkinProvider = nullptr;

    void ConnectToClient();
    // Always null: the menu line draws the child's icon itself.
    TMenuItem* MakeChildIconItem();
    void UpdateMDIIconItem();
    void RefreshMDIScrolls();
    void DestroyScrolls();
    void RestoreClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void CloseClick(TObject* Sender);
};
