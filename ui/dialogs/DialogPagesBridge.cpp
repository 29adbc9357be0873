// The dialog window answers for the windows and timers that ask the user
// something through it: the main window's protection questions, the update
// road's pages and the self-check's warning.
#include "toolkit/windows/Label.h"
#include "ui/dialogs/DialogPages.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/main/uFrmMain.h"

namespace {

bool Active() { return frmDialogs && frmDialogs->ActiveDlg != dlgNone; }

HWND Window() { return frmDialogs ? frmDialogs->Handle() : nullptr; }

int GuardDialog(bool off) {
    if (!frmDialogs || !frmDialogs->SetActiveDlg(off ? dlgGuardOff : dlgGuardOn)) return mrNone;
    return frmDialogs->ShowModal();
}

bool SelectPage(TDialogPage page) {
    if (!frmDialogs) return false;
    switch (page) {
        case TDialogPage::UpdateOffer: return frmDialogs->SetActiveDlg(dlgUpdate);
        case TDialogPage::UpdateLoaded: return frmDialogs->SetActiveDlg(dlgUpdateOk);
        case TDialogPage::UpdateNo: return frmDialogs->SetActiveDlg(dlgUpdateNo);
        case TDialogPage::Attention: return frmDialogs->SetActiveDlg(dlgAttention);
    }
    return false;
}

// Only the attention page takes a message of the caller's.
void SetMessage(const std::wstring& text) {
    if (frmDialogs && frmDialogs->ActiveDlg == dlgAttention) frmDialogs->SetAttentionText(text);
}

int ShowPage() { return frmDialogs ? frmDialogs->ShowModal() : mrNone; }

}  // namespace

void InstallDialogBridges() {
    TfrmMain::DialogBridge = {&Active, &Window, &GuardDialog};
    void (*updateLabels)() = DialogPages.updateLabels;
    DialogPages = {};
    DialogPages.select = &SelectPage;
    DialogPages.setMessage = &SetMessage;
    DialogPages.showModal = &ShowPage;
    DialogPages.active = &Active;
    DialogPages.updateLabels = updateLabels;
}

void RemoveDialogBridges() {
    TfrmMain::DialogBridge = {};
    void (*updateLabels)() = DialogPages.updateLabels;
    DialogPages = {};
    DialogPages.updateLabels = updateLabels;
}
