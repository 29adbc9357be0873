// Protection state and block mode of the main window.
#include "ui/uFrmMain.h"
#include "ui/uFrmSettings.h"

void TfrmMain::SetGuardState(bool, bool) {}
void TfrmMain::UpdateGuardControls() {
    if (frmSettings) frmSettings->UpdateGuardControls();
}
void TfrmMain::SetActiveBlockMode2(const std::wstring& AMode) {
    if (frmSettings && frmSettings->FCreated) frmSettings->BlockModeChanged(AMode);
}
