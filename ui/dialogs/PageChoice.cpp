// Choosing a page: which panel a kind shows, its button pictures, where the
// focus goes, its texts in the current language, and the window's place,
// region and shadow for it.
#include "ui/dialogs/ufrmDialogs.h"

#include <algorithm>

#include "common/Handles.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Notebook.h"
#include "ui/app/uLang.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uFrmShaddow.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// Picks the current language's column, so CurrentLanguage must be 0 or 1.
const wchar_t* Tr(const TLangText& text) { return text[static_cast<size_t>(CurrentLanguage)]; }

// Only the five trusted kinds answer true. Blocked kinds and every other page give false, so
// FillControlsByData takes row 1 for them.
bool IsTrusted(TDlgType kind) {
    switch (kind) {
        case dlgTrustedAdd:
        case dlgTrustedEditApp:
        case dlgTrustedEditIP:
        case dlgTrustedDeleteApp:
        case dlgTrustedDeleteIP: return true;
        default: return false;
    }
}

}  // namespace

// Path on the maker's site that the Help button appends to kMakerSite. The access, attention and
// clear-journal pages and dlgNone get the general help page.
std::wstring DialogHelpPath(TDlgType kind) {
    switch (kind) {
        case dlgTrustedAdd:
            return L"/help-custom/8-dobavit-razreshayuschee-pravilo-dlya-prilozheniya-ili-ip-adresa.html";
        case dlgBlockedAdd:
            return L"/help-custom/11-dobavit-zapreschayuschee-pravilo-dlya-prilozheniya-ili-ip-adresa.html";
        case dlgUpdate:
        case dlgUpdateOk:
        case dlgUpdateNo: return L"/help-license/13-obnovlenie-setevogo-ekrana.html";
        case dlgGuardOff:
        case dlgGuardOn: return L"/help-custom/14-vklyuchenie-vyklyuchenie-zaschity-setevogo-ekrana.html ";
        case dlgTrustedDeleteApp:
        case dlgBlockedDeleteApp:
        case dlgTrustedDeleteIP:
        case dlgBlockedDeleteIP: return L"/help-custom/19-udalit-pravilo-razreshayuschee-ili-zapreschayuschee.html";
        case dlgTrustedEditApp:
        case dlgBlockedEditApp:
        case dlgTrustedEditIP:
        case dlgBlockedEditIP: return L"/help-custom/18-izmenit-pravilo-razreshayuschee-ili-zapreschayuschee.html";
        default: return L"/help.html";
    }
}

// Claims the window for one page and refuses while another is active. Otherwise it hides every
// panel, places the chosen one, sets focus and texts, then centres the window and renews its
// region and shadow. The claim lasts until Hide_ or DoHide resets ActiveDlg.
bool TfrmDialogs::SetActiveDlg(TDlgType ADlg) {
    // A second caller gets false and nothing changes; this is what keeps the bridge's answers from
    // stacking pages.
    if (ActiveDlg != dlgNone) return false;
    ActiveDlg = ADlg;
    FcBtnClose->SetVisible(true);
    FcBtnHelp->SetVisible(true);
    // Every page leaves the form; the chosen one comes back below.
    for (TPanel* page : {PanelAccess, PanelUpdate, PanelOk, PanelRuleAdd, PanelRuleEditApp, PanelRuleEditIp,
                         PanelRuleDelete, PanelYesNo, PanelAttention})
        page->SetVisible(false);
    // Resets the fixed heights of the close and help buttons; PlacePage sets their horizontal
    // places.
    FcBtnClose->SetTop(0);
    FcBtnHelp->SetTop(10);
    // Both buttons go back to silver first, because the pages below recolour them per kind.
    SkinButton(FcBtnOk3, L"BtnDlgSilver");
    SkinButton(FcBtnYes9, L"BtnDlgSilver");

    switch (ADlg) {
        case dlgAccess:
            PlacePage(PanelAccess);
            FocusOn(FcBtnBlock1);
            break;
        case dlgUpdate:
        case dlgUpdateOk:
            PlacePage(PanelUpdate);
            SkinButton(FcBtnOk2, L"BtnDlgGreen");
            SkinButton(FcBtnCancel2, ADlg == dlgUpdate ? L"BtnDlgGray" : L"BtnDlgRed");
            FocusOn(ADlg == dlgUpdate ? FcBtnOk2 : FcBtnCancel2);
            break;
        case dlgUpdateNo:
        case dlgGuardOn:
            PlacePage(PanelOk);
            SkinButton(FcBtnOk3, L"BtnDlgGreen");
            FocusOn(FcBtnOk3);
            break;
        case dlgTrustedAdd:
        case dlgBlockedAdd:
            PlacePage(PanelRuleAdd);
            // The add page keeps the kind list's last choice between showings. Any index other
            // than 0 (application) focuses the first octet.
            if (CBRule4->ItemIndex() != 0)
                FocusOn(FwEditIP4->EditIP1());
            else
                FocusOn(FwEditApp4->Edit());
            break;
        case dlgTrustedEditApp:
        case dlgBlockedEditApp:
            PlacePage(PanelRuleEditApp);
            FocusOn(FwEditApp5->Edit());
            break;
        case dlgTrustedEditIP:
        case dlgBlockedEditIP:
            PlacePage(PanelRuleEditIp);
            FocusOn(FwEditIP6->EditIP1());
            break;
        case dlgTrustedDeleteApp:
        case dlgBlockedDeleteApp:
        case dlgTrustedDeleteIP:
        case dlgBlockedDeleteIP:
            PlacePage(PanelRuleDelete);
            // The program icon shows only on the two application delete pages.
            ImgApp7->SetVisible(ADlg == dlgTrustedDeleteApp || ADlg == dlgBlockedDeleteApp);
            FocusOn(FcBtnOk7);
            break;
        case dlgGuardOff:
        case dlgClearEvents:
            PlacePage(PanelYesNo);
            // Guard-off gets a gray Yes and a red No; clear-journal keeps a silver Yes with a gray
            // No.
            SkinButton(FcBtnYes9, ADlg == dlgGuardOff ? L"BtnDlgGray" : L"BtnDlgSilver");
            SkinButton(FcBtnNo9, ADlg == dlgGuardOff ? L"BtnDlgRed" : L"BtnDlgGray");
            FocusOn(FcBtnYes9);
            break;
        case dlgAttention:
            PlacePage(PanelAttention);
            FocusOn(FcBtnOk12);
            break;
        // dlgNone places no panel, so all stay hidden; the call still returns true and ActiveDlg
        // stays dlgNone.
        case dlgNone: break;
    }

    // Texts come after placing, since CheckControlSizes centres the update buttons against the
    // width PlacePage just gave the form.
    FillControlsByData();
    RECT work{};
    // Centres on the work area, the desktop less the taskbar. For example, a 1920-by-1040 work
    // area at 0,0 and a 400-by-200 page give left 760 and top 420.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetBounds(work.left + (work.right - work.left - Width()) / 2, work.top + (work.bottom - work.top - Height()) / 2,
              Width(), Height());
    // The window takes the region; it is not ours to delete afterwards.
    if (HRGN region = CreateRoundRectRgn(0, 0, Width() + 1, Height() + 1, 5, 5)) SetWindowRgn(Handle(), region, TRUE);
    // The shadow window is moved to the new bounds, reinitialised and redrawn, in this order.
    if (frmShad) {
        frmShad->UpdatePos();
        frmShad->Init2(L"shadow");
        frmShad->ClearBitmap();
        frmShad->UpdateWindow(255);
    }
    return true;
}

// Makes the panel fill the form at 0,0 and sizes the form to it. The close button goes to the
// right edge, with help 10 pixels to its left. For example, a 400-wide page with 20-wide buttons
// puts close at 380 and help at 350. The buttons are raised last so the panel never covers them.
void TfrmDialogs::PlacePage(TPanel* page) {
    page->SetVisible(true);
    page->SetParent(this);
    page->SetBounds(0, 0, page->Width(), page->Height());
    // Keeps the current position; SetActiveDlg centres the window afterwards.
    SetBounds(Left(), Top(), page->Width(), page->Height());
    FcBtnClose->SetLeft(page->Width() - FcBtnClose->Width());
    FcBtnHelp->SetLeft(FcBtnClose->Left() - 10 - FcBtnHelp->Width());
    page->BringToFront();
    FcBtnHelp->BringToFront();
    FcBtnClose->BringToFront();
}

// The control that has the focus once the window shows.
void TfrmDialogs::FocusOn(TWinControl* control) {
    // SetFocus works only on a showing, focusable control. Setting ActiveControl as well lets the
    // form focus it once it is shown.
    if (control && control->Showing() && control->CanFocus()) control->SetFocus();
    SetActiveControl(control);
}

void TfrmDialogs::FillControlsByData() {
    // Chooses the row below: 0 for trusted, 1 for blocked.
    const bool trusted = IsTrusted(ActiveDlg);
    switch (ActiveDlg) {
        // The access page only reloads the icon of FPath; its texts come from ChangeLanguage.
        case dlgAccess: LoadFileIcon(FPath, ImgApp1, 0); break;
        case dlgUpdate:
            LbCap2->SetCaption(Tr(UpdateAvailableCaption));
            LbMsg2->SetCaption(Tr(UpdateQuestion));
            FcBtnOk2->SetCaption(Tr(BtnOk));
            // The global text table, not the form's BtnCancel button, hence the scope prefix.
            FcBtnCancel2->SetCaption(Tr(::BtnCancel));
            // Captions differ between dlgUpdate and dlgUpdateOk, so the buttons are resized on
            // each choice.
            CheckControlSizes();
            break;
        case dlgUpdateOk:
            LbCap2->SetCaption(Tr(UpdateCaption));
            LbMsg2->SetCaption(Tr(UpdateDoneText));
            FcBtnOk2->SetCaption(Tr(BtnRestartLater));
            FcBtnCancel2->SetCaption(Tr(BtnRestartNow));
            CheckControlSizes();
            break;
        case dlgUpdateNo:
            LbCap3->SetCaption(Tr(UpdateCaption));
            LbMsg3->SetCaption(Tr(NoUpdateText));
            FcBtnOk3->SetCaption(Tr(BtnOk));
            break;
        case dlgTrustedAdd:
        case dlgBlockedAdd: LbCap4->SetCaption(Tr(AddRuleCaptions[trusted ? 0 : 1])); break;
        case dlgTrustedEditApp:
        case dlgBlockedEditApp: LbCap5->SetCaption(Tr(EditRuleCaptions[trusted ? 0 : 1])); break;
        case dlgTrustedEditIP:
        case dlgBlockedEditIP: LbCap6->SetCaption(Tr(EditRuleCaptions[trusted ? 0 : 1])); break;
        case dlgTrustedDeleteApp:
        case dlgBlockedDeleteApp:
        case dlgTrustedDeleteIP:
        case dlgBlockedDeleteIP: {
            const bool address = ActiveDlg == dlgTrustedDeleteIP || ActiveDlg == dlgBlockedDeleteIP;
            LbCap7->SetCaption(Tr(DeleteRuleCaptions[trusted ? 0 : 1]));
            // Four questions in order: application trusted, application blocked, address trusted,
            // address blocked. For example, dlgBlockedDeleteIP gives 2 + 1, row 3.
            LbMsg7->SetCaption(Tr(DeleteRuleQuestions[(address ? 2 : 0) + (trusted ? 0 : 1)]));
            break;
        }
        case dlgGuardOff:
            LbCap9->SetCaption(Tr(DisableProtectionCaption));
            LbMsg9->SetCaption(Tr(DisableProtectionQuestion));
            FcBtnYes9->SetCaption(Tr(BtnYes));
            FcBtnNo9->SetCaption(Tr(BtnNo));
            break;
        case dlgGuardOn:
            LbCap3->SetCaption(Tr(ProtectionMessageCaption));
            LbMsg3->SetCaption(Tr(ProtectionEnabledText));
            FcBtnOk3->SetCaption(Tr(BtnOk));
            break;
        case dlgClearEvents:
            LbCap9->SetCaption(Tr(DlgMessageCaption));
            LbMsg9->SetCaption(Tr(ClearJournalQuestion));
            FcBtnYes9->SetCaption(Tr(BtnYes));
            FcBtnNo9->SetCaption(Tr(BtnNo));
            break;
        case dlgAttention:
            LbCap12->SetCaption(Tr(AttentionCaption));
            // Starts with the standard text; SetMessage may replace it after the page is selected.
            SetAttentionText(Tr(AttentionText));
            break;
        case dlgNone: break;
    }
}

// The update buttons take the width their captions need, at least 128, and
// stand centred with 12 pixels between them.
void TfrmDialogs::CheckControlSizes() {
    // Example: captions needing 90 and 150 pixels on a 400-wide form give widths 128 and 150. The
    // left edge is (400 - 128 - 150 - 12) / 2 = 55, so cancel starts at 195.
    const int ok = std::max(128, FcBtnOk2->CalcAutoSizeWidth(FcBtnOk2->Caption()));
    const int cancel = std::max(128, FcBtnCancel2->CalcAutoSizeWidth(FcBtnCancel2->Caption()));
    const int left = (Width() - ok - cancel - 12) / 2;
    FcBtnOk2->SetBounds(left, FcBtnOk2->Top(), ok, FcBtnOk2->Height());
    FcBtnCancel2->SetBounds(left + ok + 12, FcBtnCancel2->Top(), cancel, FcBtnCancel2->Height());
}

// Sets the captions of every page at once, shown or not, so a page chosen later already reads in
// the new language. Captions that depend on the page kind are set again by FillControlsByData.
void TfrmDialogs::ChangeLanguage() {
    LbCap1->SetCaption(Tr(QuestionCaption));
    lbMsg1->SetCaption(Tr(QuestionText));
    LbText1_1->SetCaption(Tr(QuestionApplication));
    LbText1_2->SetCaption(Tr(QuestionRemoteIp));
    LbText1_3->SetCaption(Tr(QuestionRemotePort));
    LbText1_4->SetCaption(Tr(QuestionProtocol));
    FcBtnCheck1->SetCaption(Tr(QuestionRemember));
    FcBtnAllow1->SetCaption(Tr(QuestionAllow));
    FcBtnBlock1->SetCaption(Tr(QuestionBlock));

    FcBtnOk2->SetCaption(Tr(BtnOk));
    FcBtnCancel2->SetCaption(Tr(::BtnCancel));
    FcBtnOk3->SetCaption(Tr(BtnOk));

    LbRule4->SetCaption(Tr(RuleForLabel));
    LbPath4->SetCaption(Tr(RulePathLabel));
    LbIP4->SetCaption(Tr(RuleIpLabel));
    LbPort4->SetCaption(Tr(RulePortLabel));
    FcBtnBrowse4->SetCaption(Tr(BtnBrowse));
    FcBtnOk4->SetCaption(Tr(RuleBtnAdd));
    FcBtnCancel4->SetCaption(Tr(RuleBtnCancel));

    LbPath5->SetCaption(Tr(EditRulePathLabel));
    FcBtnBrowse5->SetCaption(Tr(BtnBrowse));
    FcBtnOk5->SetCaption(Tr(BtnEditRule));
    FcBtnCancel5->SetCaption(Tr(RuleBtnCancel));

    LbIP6->SetCaption(Tr(RuleIpLabel));
    LbPort6->SetCaption(Tr(RulePortLabel));
    FcBtnOk6->SetCaption(Tr(BtnEditRule));
    FcBtnCancel6->SetCaption(Tr(RuleBtnCancel));

    FcBtnOk7->SetCaption(Tr(DeleteRuleButton));
    FcBtnCancel7->SetCaption(Tr(RuleBtnCancel));
    FcBtnYes9->SetCaption(Tr(BtnYes));
    FcBtnNo9->SetCaption(Tr(BtnNo));
    FcBtnOk12->SetCaption(Tr(BtnOk));

    // The kind list is rebuilt to translate its entries while the selection survives. No selection
    // (-1) becomes 0, the application kind.
    const int selected = std::max(0, CBRule4->ItemIndex());
    CBRule4->Items()->Clear();
    for (const TLangText& kind : RuleKinds) CBRule4->Items()->Add(Tr(kind));
    CBRule4->SetItemIndex(selected);
    // The update buttons' captions changed above, so their widths and places are recomputed.
    CheckControlSizes();
}
