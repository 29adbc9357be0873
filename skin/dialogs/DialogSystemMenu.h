// The skinned system menu of a hooked dialog: a popup menu with the six
// standard window commands (it does not copy the dialog's real system menu),
// each sent to the dialog as WM_SYSCOMMAND. Its items' visibility and
// enabling follow the dialog hook's button rules.
#pragma once

#include <windows.h>

#include <string>

#include "skin/forms/SystemMenu.h"

class TacDialogWnd;

class TacSystemMenu : public TsCustomSysMenu {
public:
    // The six items and a separator after "Maximize"; the dialog hook passes
    // no owner and sets FOwner afterwards.
    explicit TacSystemMenu(TComponent* AOwner);

    TacDialogWnd* FOwner = nullptr;
    TMenuItem* ItemRestore = nullptr;
    TMenuItem* ItemMove = nullptr;
    TMenuItem* ItemSize = nullptr;
    TMenuItem* ItemMinimize = nullptr;
    TMenuItem* ItemMaximize = nullptr;
    TMenuItem* ItemClose = nullptr;

    // Only VisibleClose answers from the dialog; the item states come from
    // UpdateItems.
    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;

    // The items' visibility and enabling from the dialog hook's rules.
    void UpdateItems();
    bool VisibleSize();
    bool EnabledMove();
    bool EnabledSize();

    void RestoreClick(TObject* Sender);
    void MoveClick(TObject* Sender);
    void SizeClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void MaxClick(TObject* Sender);
    void CloseClick(TObject* Sender);

private:
    TMenuItem* NewSysMenuItem(const std::wstring& Caption, const wchar_t* Name, TNotifyEvent Click);
    void SendCommand(WPARAM Command);
};
