// Protection state and block mode of the main window.
#include "ui/uFrmMain.h"

void TfrmMain::SetGuardState(bool, bool) {}
void TfrmMain::UpdateGuardControls() {}
void TfrmMain::SetActiveBlockMode2(const std::wstring&) {}
