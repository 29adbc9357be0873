// The main window's side of the settings page, the rule lists and the
// journal: embedding, tab preparation and opening the journal.
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmSettings.h"

void TfrmMain::EmbedSettingsViews() {
    if (frmSettings) EmbedForm(frmSettings, PanelPage4);
    if (frmRulesTrust) EmbedForm(frmRulesTrust, PanelPage5);
    if (frmRulesBlock) EmbedForm(frmRulesBlock, PanelPage6);
    // The language read at start reaches every window through the selector.
    if (frmSettings) frmSettings->CBLangChange(this);
}

void TfrmMain::PrepareSettingsTab(int ATab, int ABackTab) {
    switch (ATab) {
        case 4:
            if (frmSettings && ABackTab >= 0) frmSettings->ImgBtnBack->SetTag(ABackTab);
            break;
        case 5:
        case 6: {
            TFrmRulesPage* page = ATab == 5 ? static_cast<TFrmRulesPage*>(frmRulesTrust) : frmRulesBlock;
            if (!page) break;
            if (ABackTab >= 0) page->ImgBtnBack->SetTag(ABackTab);
            page->FillRules();
            break;
        }
        default: break;
    }
}

void TfrmMain::ShowJournal(const std::wstring& AFilter) {
    if (!frmEvents) return;
    frmEvents->FillGridEvents();
    if (!AFilter.empty()) frmEvents->FilterGrid(frmEvents->VSTEvents, AFilter, true);
    frmEvents->Show();
    SetWindowPos(frmEvents->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(frmEvents->Handle());
}
