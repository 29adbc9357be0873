// The buttons of every page and what they hand back, the checks of the rule
// forms, the file dialog behind Browse, help, Esc, and showing and hiding.
#include "ui/dialogs/ufrmDialogs.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "controls/FcBmpBtn.h"
#include "controls/FcCmboBx.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/Dialogs.h"
#include "toolkit/windows/Notebook.h"
#include "ui/app/Browser.h"
#include "ui/app/MakerSite.h"
#include "ui/app/ProcessStart.h"
#include "ui/app/UiPlatform.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uFrmShaddow.h"

TAddressFault CheckAddressFields(const std::array<std::wstring, 4>& octets, const std::wstring& port) {
    static constexpr TAddressFault kOctet[] = {TAddressFault::Octet1, TAddressFault::Octet2, TAddressFault::Octet3,
                                               TAddressFault::Octet4};
    bool allZero = true;
    for (size_t i = 0; i < octets.size(); ++i) {
        const int value = StrToIntDef(Trim(octets[i]), -1);
        if (value < 0) return kOctet[i];
        if (value != 0) allZero = false;
    }
    if (allZero) return TAddressFault::Octet1;
    if (Trim(port).empty()) return TAddressFault::None;
    const int value = StrToIntDef(Trim(port), -1);
    return value < 0 || value > 65535 ? TAddressFault::Port : TAddressFault::None;
}

namespace {

void FocusAndSelect(TFcEdit* edit) {
    FocusQuietly(edit);
    if (TCustomForm* form = GetParentForm(edit, false)) form->SetActiveControl(edit);
    edit->SelectAll();
}

}  // namespace

// Every button ends the dialog with its result: a modal loop ends on it,
// a window shown without one is hidden here.
void TfrmDialogs::CloseWith(TModalResult result) {
    SetModalResult(result);
    if (!FormState().Contains(fsModal)) Hide_();
}

void TfrmDialogs::Show_() {
    SetFormStyle(fsNormal);
    Show();
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TfrmDialogs::Hide_() {
    Hide();
    // A page that was prepared but never shown is given up the same way.
    ActiveDlg = dlgNone;
    Moving = false;
    if (frmShad) frmShad->Hide();
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetFormStyle(fsStayOnTop);
}

// Hidden means free: the next caller may have the window.
void TfrmDialogs::DoHide() {
    ActiveDlg = dlgNone;
    Moving = false;
    if (frmShad) frmShad->Hide();
    TForm::DoHide();
}

void TfrmDialogs::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CM_DIALOGKEY:
            if (msg.WParam == VK_ESCAPE) {
                BtnCancel->Click();
                msg.Result = 1;
                return;
            }
            break;
        // Only the bands drag the window; nowhere is a caption to the system.
        case WM_NCHITTEST: msg.Result = HTCLIENT; return;
        default: break;
    }
    TForm::Dispatch(msg);
}

void TfrmDialogs::FcBtnOk2Click(TObject*) { CloseWith(mrOk); }

void TfrmDialogs::FcBtnCancel2Click(TObject*) {
    if (ActiveDlg == dlgUpdate) {
        // The periodic update check stays quiet for a day after this.
        StoreWriteString(kKeyUpdate, kValueCancelDt, std::to_wstring(LocalUnixSeconds()));
    } else if (ActiveDlg == dlgUpdateOk) {
        // Programs that still answer may save their work and end themselves.
        ExitWindowsWithPrivilege(EWX_REBOOT | EWX_FORCEIFHUNG);
    }
    CloseWith(mrCancel);
}

void TfrmDialogs::FcBtnOk3Click(TObject*) { CloseWith(mrOk); }

void TfrmDialogs::FcBtnOk4Click(TObject*) {
    const int kind = CBRule4->ItemIndex();
    if (kind == 0 && Trim(FwEditApp4->Edit()->Text()).empty()) {
        FocusAndSelect(FwEditApp4->Edit());
        return;
    }
    if (kind == 1 && !CheckAddressForm(FwEditIP4, FwEditPort4)) return;
    CloseWith(mrOk);
}

void TfrmDialogs::FcBtnOk5Click(TObject*) {
    if (Trim(FwEditApp5->Edit()->Text()).empty()) {
        FocusAndSelect(FwEditApp5->Edit());
        return;
    }
    CloseWith(mrOk);
}

void TfrmDialogs::FcBtnOk6Click(TObject*) {
    if (!CheckAddressForm(FwEditIP6, FwEditPort6)) return;
    CloseWith(mrOk);
}

// False with the wrong field focused and selected.
bool TfrmDialogs::CheckAddressForm(TFwBmpEditIP* address, TFwBmpEdit* port) {
    std::array<std::wstring, 4> octets;
    for (int i = 0; i < 4; ++i) octets[static_cast<size_t>(i)] = address->EditIP(i)->Text();
    const TAddressFault fault = CheckAddressFields(octets, port->Edit()->Text());
    switch (fault) {
        case TAddressFault::None: return true;
        case TAddressFault::Port: FocusAndSelect(port->Edit()); return false;
        default:
            FocusAndSelect(address->EditIP(static_cast<int>(fault) - static_cast<int>(TAddressFault::Octet1)));
            return false;
    }
}

void TfrmDialogs::FcBtnCancel4Click(TObject*) { CloseWith(mrCancel); }
void TfrmDialogs::FcBtnYes9Click(TObject*) { CloseWith(mrYes); }
void TfrmDialogs::FcBtnNo9Click(TObject*) { CloseWith(mrNo); }

void TfrmDialogs::FcBtnCloseClick(TObject*) { CloseWith(mrCancel); }

void TfrmDialogs::BrowseInto(TFwBmpEdit* edit) {
    TFileDialogOptions options;
    options.Filter = L"exe|*.exe|All files|*.*";
    if (UiPlatform().openFileDialog(Handle(), options) && !options.FileName.empty())
        edit->Edit()->SetText(options.FileName);
}

void TfrmDialogs::FcBtnBrowse4Click(TObject*) { BrowseInto(FwEditApp4); }
void TfrmDialogs::FcBtnBrowse5Click(TObject*) { BrowseInto(FwEditApp5); }

void TfrmDialogs::FcBtnHelpClick(TObject*) { OpenUrl(std::wstring(kMakerSite) + DialogHelpPath(ActiveDlg)); }

// The kind list: the path for an application, the octets for an address.
void TfrmDialogs::CBRule4Change(TObject*) {
    const bool address = CBRule4->ItemIndex() == 1;
    Notebook4->SetActivePage(address ? L"page2" : L"page1");
    if (!loading_) {
        if (address)
            FocusQuietly(FwEditIP4->EditIP1());
        else
            FocusQuietly(FwEditApp4->Edit());
    }
    CBRule4->Invalidate();
}
