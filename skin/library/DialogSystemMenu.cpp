// The skinned system menu of a hooked dialog.
#include "skin/library/DialogSystemMenu.h"

#include "skin/library/DialogWindowHook.h"

TacSystemMenu::TacSystemMenu(TComponent* AOwner) : TsCustomSysMenu(AOwner) {}

// Close is shown only when there is an owner whose VisibleClose is true; without an owner it is
// hidden.
bool TacSystemMenu::VisibleClose() { return FOwner && FOwner->VisibleClose(); }
// Maximize, minimize and restore are never shown or enabled here.
bool TacSystemMenu::VisibleMax() { return false; }
bool TacSystemMenu::VisibleMin() { return false; }
bool TacSystemMenu::EnabledMax() { return false; }
bool TacSystemMenu::EnabledMin() { return false; }
bool TacSystemMenu::EnabledRestore() { return false; }

void TacSystemMenu::UpdateItems() {}
bool TacSystemMenu::VisibleSize() { return false; }
// Move is the only Enabled answer in this menu that is always true; size stays disabled.
bool TacSystemMenu::EnabledMove() { return true; }
bool TacSystemMenu::EnabledSize() { return false; }

void TacSystemMenu::RestoreClick(TObject*) {}
void TacSystemMenu::MoveClick(TObject*) {}
void TacSystemMenu::SizeClick(TObject*) {}
void TacSystemMenu::MinClick(TObject*) {}
void TacSystemMenu::MaxClick(TObject*) {}
void TacSystemMenu::CloseClick(TObject*) {}

TMenuItem* TacSystemMenu::NewSysMenuItem(const std::wstring&, const wchar_t*, TNotifyEvent) { return nullptr; }
void TacSystemMenu::SendCommand(WPARAM) {}
