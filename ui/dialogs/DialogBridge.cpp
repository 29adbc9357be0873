// The one place where the pages, the main window, the timers and the update
// road meet the dialog window: each answer selects the dialog's page, fills
// its edits, shows it modally and reads it back.
#include "ui/dialogs/DialogBridge.h"

#include "controls/forms/FcCmboBx.h"
#include "controls/forms/FcNumericEdit.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// True while a page is claimed. SetActiveDlg sets ActiveDlg, and hiding the window puts it back to
// dlgNone.
bool DialogBusy() { return frmDialogs && frmDialogs->ActiveDlg != dlgNone; }

// False with no window, or when SetActiveDlg refuses because another page is active. Every answer
// below starts here, so none shows over another dialog.
bool Select(TDlgType kind) { return frmDialogs && frmDialogs->SetActiveDlg(kind); }

// On Cancel, input is left untouched. On OK, the kind, path, four octet texts and port text are
// read back as typed, with no parsing here. The OK button's own checks have already passed before
// mrOk arrives.
bool DialogAdd(bool trusted, TRuleAddInput& input) {
    if (!Select(trusted ? dlgTrustedAdd : dlgBlockedAdd)) return false;
    if (frmDialogs->ShowModal() != mrOk) return false;
    input.kind = frmDialogs->CBRule4->ItemIndex();
    input.path = frmDialogs->FwEditApp4->Edit()->Text();
    for (int i = 0; i < 4; ++i) input.octets[static_cast<size_t>(i)] = frmDialogs->FwEditIP4->EditIP(i)->Text();
    input.port = frmDialogs->FwEditPort4->Edit()->Text();
    return true;
}

bool DialogEditApp(bool trusted, const std::wstring& path, std::wstring& newPath) {
    if (!Select(trusted ? dlgTrustedEditApp : dlgBlockedEditApp)) return false;
    // The caption shows only the file name and the edit the full path. Both are filled only after
    // Select succeeded, so a busy window's page is never touched.
    frmDialogs->LbApp5->SetCaption(ExtractFileName(path));
    frmDialogs->FwEditApp5->Edit()->SetText(path);
    LoadFileIcon(path, frmDialogs->ImgApp5, 0);
    if (frmDialogs->ShowModal() != mrOk) return false;
    newPath = frmDialogs->FwEditApp5->Edit()->Text();
    return true;
}

// Octets and port are in and out: unchanged on Cancel, overwritten with the edits' texts on OK.
bool DialogEditIp(bool trusted, std::array<std::wstring, 4>& octets, std::wstring& port) {
    if (!Select(trusted ? dlgTrustedEditIP : dlgBlockedEditIP)) return false;
    for (int i = 0; i < 4; ++i) frmDialogs->FwEditIP6->EditIP(i)->SetText(octets[static_cast<size_t>(i)]);
    frmDialogs->FwEditPort6->Edit()->SetText(port);
    if (frmDialogs->ShowModal() != mrOk) return false;
    for (int i = 0; i < 4; ++i) octets[static_cast<size_t>(i)] = frmDialogs->FwEditIP6->EditIP(i)->Text();
    port = frmDialogs->FwEditPort6->Edit()->Text();
    return true;
}

// A text entry has no page of its own: it takes the address page, whose
// question names the object without a program icon.
bool DialogDelete(bool trusted, int ptype, const std::wstring& shown, const std::wstring& iconPath) {
    if (frmDialogs) frmDialogs->DlgDataType = ptype;
    // ptype 0 picks an application page and any other value an address page. For example, ptype 2
    // on the trusted list gives dlgTrustedDeleteIP.
    const TDlgType kind = ptype == 0 ? (trusted ? dlgTrustedDeleteApp : dlgBlockedDeleteApp)
                                     : (trusted ? dlgTrustedDeleteIP : dlgBlockedDeleteIP);
    if (!Select(kind)) return false;
    frmDialogs->LbApp7->SetCaption(shown);
    // Only application pages load an icon; SetActiveDlg has already hidden ImgApp7 on the address
    // pages.
    if (ptype == 0) LoadFileIcon(iconPath, frmDialogs->ImgApp7, 0);
    return frmDialogs->ShowModal() == mrOk;
}

// Only mrYes counts; any other modal result gives false.
bool DialogClearJournal() { return Select(dlgClearEvents) && frmDialogs->ShowModal() == mrYes; }

void DialogLanguage() {
    if (frmDialogs) frmDialogs->ChangeLanguage();
}

HWND DialogWindow() { return frmDialogs ? frmDialogs->Handle() : nullptr; }

// mrNone means the window is missing or busy; otherwise the page's own modal result is returned.
int GuardQuestion(bool off) {
    if (!Select(off ? dlgGuardOff : dlgGuardOn)) return mrNone;
    return frmDialogs->ShowModal();
}

bool SelectPage(TDialogPage page) {
    switch (page) {
        case TDialogPage::UpdateOffer: return Select(dlgUpdate);
        case TDialogPage::UpdateLoaded: return Select(dlgUpdateOk);
        case TDialogPage::UpdateNo: return Select(dlgUpdateNo);
        case TDialogPage::Attention: return Select(dlgAttention);
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// Only the attention page takes a message of the caller's.
void SetMessage(const std::wstring& text) {
    if (frmDialogs && frmDialogs->ActiveDlg == dlgAttention) frmDialogs->SetAttentionText(text);
}

int ShowPage() { return frmDialogs ? frmDialogs->ShowModal() : mrNone; }

// Starts with the rule answers only; InstallDialogBridge adds the page members once the window
// exists.
TDialogBridge g_bridge = DefaultDialogBridge();

}  // namespace

TDialogBridge DefaultDialogBridge() {
    TDialogBridge b;
    b.busy = &DialogBusy;
    b.add = &DialogAdd;
    b.editApp = &DialogEditApp;
    b.editIp = &DialogEditIp;
    b.confirmDelete = &DialogDelete;
    b.confirmClearJournal = &DialogClearJournal;
    b.changeLanguage = &DialogLanguage;
    return b;
}

TDialogBridge& DialogBridge() { return g_bridge; }
// Back to the defaults, dropping the installed page members and any update-road members the main
// window set.
void ResetDialogBridge() { g_bridge = DefaultDialogBridge(); }

// Fills only the six page members. The rule answers from DefaultDialogBridge and the update
// members stay as they are.
void InstallDialogBridge() {
    g_bridge.active = &DialogBusy;
    g_bridge.window = &DialogWindow;
    g_bridge.guardQuestion = &GuardQuestion;
    g_bridge.selectPage = &SelectPage;
    g_bridge.setMessage = &SetMessage;
    g_bridge.showPage = &ShowPage;
}

// Nulls the same six members, so ShowDialogPage falls back to 0 and SelectDialogPage to false.
void RemoveDialogBridge() {
    g_bridge.active = nullptr;
    g_bridge.window = nullptr;
    g_bridge.guardQuestion = nullptr;
    g_bridge.selectPage = nullptr;
    g_bridge.setMessage = nullptr;
    g_bridge.showPage = nullptr;
}
