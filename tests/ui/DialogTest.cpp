// The dialog window on the test display: one dialog at a time, the page,
// focus and pictures of every kind, the update buttons' sizes, the checks of
// the rule forms, the results of the buttons and Esc, the seams of Browse
// and of the reboot, help by kind, dragging and the shadow; and a picture of
// every kind for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Notebook.h"
#include "ui/app/MakerSite.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/network/SelfCheck.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uFrmShaddow.h"

namespace {

// Turns a dialog kind into the spelling of its enumerator, for failure messages, trace scopes and
// picture file names. The table lists every kind from dlgNone to dlgAttention in order, so the
// kind's value is its position in it.
const wchar_t* KindName(TDlgType kind) {
    static const wchar_t* const names[] = {L"dlgNone",
                                           L"dlgAccess",
                                           L"dlgUpdate",
                                           L"dlgUpdateOk",
                                           L"dlgUpdateNo",
                                           L"dlgTrustedAdd",
                                           L"dlgBlockedAdd",
                                           L"dlgTrustedEditApp",
                                           L"dlgBlockedEditApp",
                                           L"dlgTrustedEditIP",
                                           L"dlgBlockedEditIP",
                                           L"dlgTrustedDeleteApp",
                                           L"dlgBlockedDeleteApp",
                                           L"dlgTrustedDeleteIP",
                                           L"dlgBlockedDeleteIP",
                                           L"dlgGuardOff",
                                           L"dlgGuardOn",
                                           L"dlgClearEvents",
                                           L"dlgAttention"};
    return names[kind];
}

// One window for the whole program, as the product has it.
class DialogTest : public ::testing::Test {
protected:
    // Builds the one dialog form for the whole suite, with English selected before it is created.
    // It is kept in the global frmDialogs, which the timer in ShowModalGuarded also reads.
    static void SetUpTestSuite() {
        CurrentLanguage = 0;
        frmDialogs = TCustomForm::New<TfrmDialogs>(nullptr);
    }
    // Runs once, after every test in the suite has finished.
    static void TearDownTestSuite() {
        frmDialogs->Free();
        // With the global cleared, a late timer from ShowModalGuarded finds no form and does
        // nothing.
        frmDialogs = nullptr;
    }
    // Every test starts in English with the captions refreshed, because several tests switch to
    // language 1 and a failed assertion can return before they switch back.
    void SetUp() override {
        d = frmDialogs;
        CurrentLanguage = 0;
        d->ChangeLanguage();
    }
    // A failed assertion can leave a kind active. SetActiveDlg refuses every kind while another is
    // active, so this reset keeps one test's failure from blocking the next test's dialogs. The
    // pump lets queued hide and paint messages drain.
    void TearDown() override {
        if (d->Visible()) d->Hide_();
        d->ActiveDlg = dlgNone;
        Pump(20);
    }

    // Shown as the question poll shows it, without a modal loop.
    void ShowKind(TDlgType kind) {
        // A fatal assertion here returns only from this helper, not from the calling test, so the
        // kind's name is streamed to show which request was refused.
        ASSERT_TRUE(d->SetActiveDlg(kind)) << Narrow(KindName(kind));
        d->Show_();
        // Showing without a modal loop leaves layout, focus and paint messages queued, and the
        // pump handles them before the checks run.
        Pump(30);
    }

    // Runs the modal loop; a window that does not end it within two seconds
    // is ended with mrAbort, so a fault fails the test instead of hanging it.
    static int ShowModalGuarded() {
        // A thread timer with no window is delivered by whatever message loop is running, which
        // here is the one inside ShowModal. The lambda captures nothing, so it converts to the
        // plain callback pointer that SetTimer needs.
        UINT_PTR timer = SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) {
            if (frmDialogs) frmDialogs->SetModalResult(mrAbort);
        });
        int result = frmDialogs->ShowModal();
        // Killing the timer once the loop returns keeps a pending abort from landing on a later
        // dialog.
        KillTimer(nullptr, timer);
        return result;
    }

    // An alias for the suite's shared form, set again in each SetUp.
    TfrmDialogs* d = nullptr;
    // Created for each test. The update tests read back, through StoreReadString, what the dialog
    // stored.
    ScratchRegistry store{L"dialogs"};
    // Tests replace its now, exitWindowsEx and openFileDialog members, so the clock, the reboot
    // and the file dialog can be injected.
    PlatformScope platform;
};

// ---- one dialog at a time ---------------------------------------------------------------

TEST_F(DialogTest, AnActiveKindRefusesEveryOtherKind) {
    // Starting at dlgAccess skips dlgNone. For each active kind, every request is refused, the
    // active kind's own included, and the window's size does not change.
    for (int active = dlgAccess; active < kDlgTypeCount; ++active) {
        ASSERT_TRUE(d->SetActiveDlg(static_cast<TDlgType>(active)));
        const int width = d->Width(), height = d->Height();
        for (int asked = dlgAccess; asked < kDlgTypeCount; ++asked) {
            EXPECT_FALSE(d->SetActiveDlg(static_cast<TDlgType>(asked)))
                << Narrow(KindName(static_cast<TDlgType>(active))) << " then "
                << Narrow(KindName(static_cast<TDlgType>(asked)));
        }
        EXPECT_EQ(d->ActiveDlg, active);
        EXPECT_EQ(d->Width(), width);
        EXPECT_EQ(d->Height(), height);
        // Hiding frees it.
        d->Hide_();
        EXPECT_EQ(d->ActiveDlg, dlgNone);
    }
}

// ---- pages, focus and pictures ----------------------------------------------------------

struct KindCase {
    // Each row holds a kind's page panel, its outer size, the control that should hold focus and
    // up to two buttons with their style names. A nullptr button is not checked.
    TDlgType kind;
    const wchar_t* page;
    int width, height;
    const wchar_t* focused;  // the control, or the edit inside it
    const wchar_t* firstButton;
    const wchar_t* firstStyle;
    const wchar_t* secondButton;
    const wchar_t* secondStyle;
};

// There is one row for each kind except dlgNone, in enum order. Kinds that share a page differ
// only in focus and styles. For example, dlgUpdate focuses FcBtnOk2 and paints Cancel gray, while
// dlgUpdateOk focuses FcBtnCancel2 and paints it red.
const KindCase kKinds[] = {
    {dlgAccess, L"PanelAccess", 481, 353, L"FcBtnBlock1", L"FcBtnAllow1", L"BtnDlgGreen", L"FcBtnBlock1", L"BtnDlgRed"},
    {dlgUpdate, L"PanelUpdate", 481, 193, L"FcBtnOk2", L"FcBtnOk2", L"BtnDlgGreen", L"FcBtnCancel2", L"BtnDlgGray"},
    {dlgUpdateOk, L"PanelUpdate", 481, 193, L"FcBtnCancel2", L"FcBtnOk2", L"BtnDlgGreen", L"FcBtnCancel2",
     L"BtnDlgRed"},
    {dlgUpdateNo, L"PanelOk", 481, 213, L"FcBtnOk3", L"FcBtnOk3", L"BtnDlgGreen", nullptr, nullptr},
    {dlgTrustedAdd, L"PanelRuleAdd", 481, 265, L"FwEditApp4", L"FcBtnOk4", L"BtnDlgGreen", L"FcBtnCancel4",
     L"BtnDlgGray"},
    {dlgBlockedAdd, L"PanelRuleAdd", 481, 265, L"FwEditApp4", L"FcBtnBrowse4", L"BtnDlgSilver", nullptr, nullptr},
    {dlgTrustedEditApp, L"PanelRuleEditApp", 481, 265, L"FwEditApp5", L"FcBtnOk5", L"BtnDlgBlue", L"FcBtnCancel5",
     L"BtnDlgGray"},
    {dlgBlockedEditApp, L"PanelRuleEditApp", 481, 265, L"FwEditApp5", L"FcBtnBrowse5", L"BtnDlgSilver", nullptr,
     nullptr},
    {dlgTrustedEditIP, L"PanelRuleEditIp", 481, 209, L"FwEditIP6", L"FcBtnOk6", L"BtnDlgBlue", L"FcBtnCancel6",
     L"BtnDlgGray"},
    {dlgBlockedEditIP, L"PanelRuleEditIp", 481, 209, L"FwEditIP6", nullptr, nullptr, nullptr, nullptr},
    {dlgTrustedDeleteApp, L"PanelRuleDelete", 481, 257, L"FcBtnOk7", L"FcBtnOk7", L"BtnDlgRed", L"FcBtnCancel7",
     L"BtnDlgGray"},
    {dlgBlockedDeleteApp, L"PanelRuleDelete", 481, 257, L"FcBtnOk7", nullptr, nullptr, nullptr, nullptr},
    {dlgTrustedDeleteIP, L"PanelRuleDelete", 481, 257, L"FcBtnOk7", nullptr, nullptr, nullptr, nullptr},
    {dlgBlockedDeleteIP, L"PanelRuleDelete", 481, 257, L"FcBtnOk7", nullptr, nullptr, nullptr, nullptr},
    {dlgGuardOff, L"PanelYesNo", 481, 197, L"FcBtnYes9", L"FcBtnYes9", L"BtnDlgGray", L"FcBtnNo9", L"BtnDlgRed"},
    {dlgGuardOn, L"PanelOk", 481, 213, L"FcBtnOk3", L"FcBtnOk3", L"BtnDlgGreen", nullptr, nullptr},
    {dlgClearEvents, L"PanelYesNo", 481, 197, L"FcBtnYes9", L"FcBtnYes9", L"BtnDlgSilver", L"FcBtnNo9", L"BtnDlgGray"},
    {dlgAttention, L"PanelAttention", 593, 321, L"FcBtnOk12", L"FcBtnOk12", L"BtnDlgSilver", nullptr, nullptr},
};

// Walks from the control up through its parents and is true if any of them, or the control itself,
// has the name. A row can therefore name a compound widget such as FwEditApp4 while the focus sits
// on the edit inside it. A null control gives false.
bool IsOrInside(TControl* control, const std::wstring& name) {
    for (; control; control = control->Parent())
        if (control->Name() == name) return true;
    return false;
}

TEST_F(DialogTest, EveryKindShowsItsPageSizeFocusAndPictures) {
    // Choosing index 0 and calling the change handler directly puts the add page on its
    // application side, which is why the dlgTrustedAdd row expects focus in FwEditApp4.
    d->CBRule4->SetItemIndex(0);
    d->CBRule4Change(d->CBRule4);
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(Narrow(KindName(c.kind)));
        ShowKind(c.kind);
        auto* page = dynamic_cast<TPanel*>(d->FindComponent(c.page));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Parent(), d);
        EXPECT_TRUE(page->Showing());
        EXPECT_EQ(d->Width(), c.width);
        EXPECT_EQ(d->Height(), c.height);
        // A client width equal to the outer width means the window has no frame.
        EXPECT_EQ(d->ClientWidth(), c.width);
        // The close button at the page's right edge, help 10 pixels left of it.
        EXPECT_EQ(d->FcBtnClose->Left() + d->FcBtnClose->Width(), c.width);
        EXPECT_EQ(d->FcBtnClose->Top(), 0);
        // For example, with a width of 481 and a 31-pixel close button, the close button's Left is
        // 450, so the help button must end at 440.
        EXPECT_EQ(d->FcBtnHelp->Left() + d->FcBtnHelp->Width() + 10, d->FcBtnClose->Left());
        EXPECT_EQ(d->FcBtnHelp->Top(), 10);
        EXPECT_TRUE(d->FcBtnHelp->Showing());
        // The page's neighbours are not on screen.
        for (const KindCase& other : kKinds) {
            // Names are compared so that a kind whose page is shared with another kind is not
            // expected to be hidden.
            if (std::wstring(other.page) != c.page) {
                EXPECT_FALSE(dynamic_cast<TControl*>(d->FindComponent(other.page))->Showing()) << Narrow(other.page);
            }
        }
        // On failure, the message gives the name of the control that actually has the focus, or
        // none.
        EXPECT_TRUE(IsOrInside(d->ActiveControl(), c.focused))
            << (d->ActiveControl() ? Narrow(d->ActiveControl()->Name()) : "none");
        // Iterates the row's two button and style pairs. An absent button is skipped.
        for (auto [button, style] :
             {std::pair{c.firstButton, c.firstStyle}, std::pair{c.secondButton, c.secondStyle}}) {
            if (!button) continue;
            EXPECT_EQ(d->ButtonStyle(dynamic_cast<TFcBmpButton*>(d->FindComponent(button))), style) << Narrow(button);
        }
        // Centred in the work area, with rounded corners.
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Integer division centres the window. For example, a work area from 0 to 1920 and a width
        // of 481 give a Left of (1920 - 481) / 2 = 719.
        EXPECT_EQ(d->Left(), work.left + (work.right - work.left - c.width) / 2);
        EXPECT_EQ(d->Top(), work.top + (work.bottom - work.top - c.height) / 2);
        // GetWindowRgn copies the window's region into this handle and returns ERROR when none is
        // set. The top-left corner must lie outside the region, while the centre and the middle of
        // the right edge lie inside, so only the corners are cut away.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(d->Handle(), region), ERROR);
        EXPECT_FALSE(PtInRegion(region, 0, 0));
        EXPECT_TRUE(PtInRegion(region, c.width / 2, c.height / 2));
        EXPECT_TRUE(PtInRegion(region, c.width - 1, c.height / 2));
        DeleteObject(region);
        // Hiding frees the kind so the next row can be activated.
        d->Hide_();
    }
}

TEST_F(DialogTest, ColouredButtonsWriteInWhiteAndPlainOnesInBlack) {
    ShowKind(dlgAccess);
    EXPECT_EQ(d->FcBtnAllow1->Font()->Color(), clWhite);
    EXPECT_EQ(d->FcBtnBlock1->Font()->Color(), clWhite);
    EXPECT_EQ(d->FcBtnAllow1->Font()->Name(), L"Roboto Condensed");
    // A negative font height gives the character height in pixels, internal leading excluded, so
    // this is 14-pixel text.
    EXPECT_EQ(d->FcBtnAllow1->Font()->Height(), -14);
    d->Hide_();
    ShowKind(dlgUpdateNo);
    EXPECT_EQ(d->FcBtnOk3->Font()->Color(), clWhite);
    d->Hide_();
    ShowKind(dlgAttention);
    EXPECT_EQ(d->FcBtnOk12->Font()->Color(), clBlack);
}

TEST_F(DialogTest, TheAddPageFocusesTheAddressWhenTheKindListSaysSo) {
    // Index 1 in the kind list switches the add page's notebook to page2, the address side, so
    // focus lands on the first octet edit rather than on the path.
    d->CBRule4->SetItemIndex(1);
    d->CBRule4Change(d->CBRule4);
    ShowKind(dlgTrustedAdd);
    EXPECT_EQ(d->Notebook4->ActivePage(), L"page2");
    EXPECT_EQ(d->ActiveControl(), d->FwEditIP4->EditIP1());
    d->Hide_();
    // The notebook goes back to page1 with the dialog hidden, so the change handler alone drives
    // the page.
    d->CBRule4->SetItemIndex(0);
    d->CBRule4Change(d->CBRule4);
    EXPECT_EQ(d->Notebook4->ActivePage(), L"page1");
}

TEST_F(DialogTest, DeletePagesShowTheIconOnlyForApplications) {
    // Activating a kind without showing it is enough, because the icon's visibility is set when
    // the kind is chosen.
    for (TDlgType kind : {dlgTrustedDeleteApp, dlgBlockedDeleteApp, dlgTrustedDeleteIP, dlgBlockedDeleteIP}) {
        ASSERT_TRUE(d->SetActiveDlg(kind));
        EXPECT_EQ(d->ImgApp7->Visible(), kind == dlgTrustedDeleteApp || kind == dlgBlockedDeleteApp);
        d->Hide_();
    }
}

struct TextCase {
    // The label field names any control whose Caption holds the text, buttons included.
    TDlgType kind;
    const wchar_t* label;
    const wchar_t* english;
};

TEST_F(DialogTest, EveryKindFillsItsTexts) {
    const TextCase cases[] = {
        {dlgUpdate, L"LbCap2", L"Update available"},
        {dlgUpdate, L"FcBtnCancel2", L"Cancel"},
        {dlgUpdateOk, L"LbCap2", L"Update"},
        {dlgUpdateOk, L"FcBtnOk2", L"Restart later"},
        {dlgUpdateOk, L"FcBtnCancel2", L"Restart now"},
        {dlgUpdateNo, L"LbMsg3", L"No updates. You are using the latest version of the program."},
        {dlgTrustedAdd, L"LbCap4", L"Add allow rule"},
        {dlgBlockedAdd, L"LbCap4", L"Add blocking rule"},
        {dlgTrustedEditApp, L"LbCap5", L"Edit allow rule"},
        {dlgBlockedEditApp, L"LbCap5", L"Edit blocking rule"},
        {dlgTrustedEditIP, L"LbCap6", L"Edit allow rule"},
        {dlgBlockedEditIP, L"LbCap6", L"Edit blocking rule"},
        {dlgTrustedDeleteApp, L"LbCap7", L"Delete allow rule"},
        {dlgBlockedDeleteIP, L"LbCap7", L"Delete blocking rule"},
        {dlgBlockedDeleteIP, L"LbMsg7", L"Are you sure you want to delete a blocking rule\r\nfor this IP address?"},
        {dlgTrustedDeleteApp, L"LbMsg7", L"Are you sure you want to delete an allow rule\r\nfor this application?"},
        {dlgGuardOff, L"LbCap9", L"Disabling protection"},
        {dlgGuardOff, L"LbMsg9", L"Are you sure you want to disable protection?"},
        {dlgGuardOn, L"LbCap3", L"Message"},
        {dlgGuardOn, L"LbMsg3", L"Firewall protection is enabled"},
        {dlgClearEvents, L"LbMsg9", L"Do you really want to clear the event log?"},
        {dlgAttention, L"LbCap12", L"Attention"},
    };
    // Each row activates its kind, compares the English caption and hides again so that the next
    // row is accepted.
    for (const TextCase& c : cases) {
        ASSERT_TRUE(d->SetActiveDlg(c.kind));
        auto* control = dynamic_cast<TControl*>(d->FindComponent(c.label));
        ASSERT_NE(control, nullptr) << Narrow(c.label);
        EXPECT_EQ(control->Caption(), c.english) << Narrow(KindName(c.kind)) << " " << Narrow(c.label);
        d->Hide_();
    }
    ASSERT_TRUE(d->SetActiveDlg(dlgAttention));
    // The attention message keeps its %1 placeholder. The caller fills it in through
    // SetAttentionText, as the next test does.
    EXPECT_NE(d->LbMsg12->Caption().find(L"%1"), std::wstring::npos);
}

// The self-check's warning with the longest list it can name (every file,
// the 64-bit copies included) and a far longer one: the text wraps inside
// its label, which stays inside the page and above the button.
TEST_F(DialogTest, TheAttentionTextWrapsInsideItsPageWhateverTheListsLength) {
    // Given a folder that does not exist and true, this yields the longest list of missing files.
    // The assertion proves the 64-bit entries are in it.
    const std::wstring every = MissingFirewallFiles(L"Z:\\nonexistent\\", true);
    ASSERT_NE(every.find(L"\\x64\\Morvex.exe"), std::wstring::npos);
    std::wstring longer = every;
    // Twenty more entries make the text far longer than any list the check can produce.
    for (int i = 0; i < 20; ++i) longer += L", \\x64\\extra" + std::to_wstring(i) + L"\\Quellmark.dll";
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        d->ChangeLanguage();
        for (const std::wstring& list : {every, longer}) {
            ASSERT_TRUE(d->SetActiveDlg(dlgAttention));
            // The placeholder in the chosen language's template is replaced by the list, just as
            // the caller would do it.
            std::wstring text = AttentionText[language];
            text.replace(text.find(L"%1"), 2, list);
            d->SetAttentionText(text);
            TLabel* label = d->LbMsg12;
            EXPECT_EQ(label->Caption(), text);
            int width = 0, height = 0;
            // CanAutoSize reports the size the caption would need. Both bounds show the text fits
            // inside the label's own box without clipping.
            label->CanAutoSize(width, height);
            const std::string what = (language ? "russian, " : "english, ") + std::to_string(list.size()) + " chars";
            EXPECT_LE(width, label->Width()) << what;
            EXPECT_LE(height, label->Height()) << what;
            // The label keeps a 20-pixel margin from the page's right edge, and its bottom stays
            // strictly above the OK button.
            EXPECT_LE(label->Left() + label->Width(), d->PanelAttention->Width() - 20) << what;
            EXPECT_LT(label->Top() + label->Height(), d->FcBtnOk12->Top()) << what;
            // A height of -9 or less means the text is never smaller than 9 pixels, however long
            // the list is.
            EXPECT_LE(label->Font()->Height(), -9) << what;
            d->Hide_();
        }
    }
    // Restores English for the tests that follow, since the form is shared.
    CurrentLanguage = 0;
    d->ChangeLanguage();
}

// ---- the update buttons' sizes ------------------------------------------------------------

TEST_F(DialogTest, UpdateButtonsAreWideEnoughCentredAndTwelveApart) {
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        d->ChangeLanguage();
        for (TDlgType kind : {dlgUpdate, dlgUpdateOk}) {
            SCOPED_TRACE(std::to_string(language) + " " + Narrow(KindName(kind)));
            ASSERT_TRUE(d->SetActiveDlg(kind));
            TFcBmpButton* ok = d->FcBtnOk2;
            TFcBmpButton* cancel = d->FcBtnCancel2;
            // Each button is at least 128 pixels wide and never narrower than its own caption
            // needs in either language.
            EXPECT_GE(ok->Width(), 128);
            EXPECT_GE(cancel->Width(), 128);
            EXPECT_GE(ok->Width(), ok->CalcAutoSizeWidth(ok->Caption()));
            EXPECT_GE(cancel->Width(), cancel->CalcAutoSizeWidth(cancel->Caption()));
            EXPECT_EQ(cancel->Left() - (ok->Left() + ok->Width()), 12);
            // For example, with both buttons at 128 pixels, Ok starts at (481 - 128 - 128 - 12) /
            // 2 = 106, with Cancel 12 pixels to its right.
            EXPECT_EQ(ok->Left(), (481 - ok->Width() - cancel->Width() - 12) / 2);
            d->Hide_();
        }
    }
    // A caption wider than the least width widens its button.
    ASSERT_TRUE(d->SetActiveDlg(dlgUpdateOk));
    d->FcBtnCancel2->SetCaption(L"Restart the whole computer right now, please");
    // CheckControlSizes redoes the sizing after the caption changes. The width then equals the
    // caption's autosize width, so a button's width is the larger of 128 and what its caption
    // needs.
    d->CheckControlSizes();
    EXPECT_GT(d->FcBtnCancel2->Width(), 128);
    EXPECT_EQ(d->FcBtnCancel2->Width(), d->FcBtnCancel2->CalcAutoSizeWidth(d->FcBtnCancel2->Caption()));
}

// ChangeLanguage rebuilds the kind list's two items in the new language but keeps the selected
// index.
TEST_F(DialogTest, ChangeLanguageRecaptionsAndKeepsTheKindListIndex) {
    d->CBRule4->SetItemIndex(1);
    CurrentLanguage = 1;
    d->ChangeLanguage();
    EXPECT_EQ(d->FcBtnAllow1->Caption(), L"Разрешить");
    EXPECT_EQ(d->LbRule4->Caption(), L"Правило для:");
    EXPECT_EQ(d->CBRule4->Items()->Count(), 2);
    EXPECT_EQ(d->CBRule4->Items()->Strings(0), L"Приложения");
    EXPECT_EQ(d->CBRule4->ItemIndex(), 1);
    CurrentLanguage = 0;
    d->ChangeLanguage();
    EXPECT_EQ(d->CBRule4->Items()->Strings(1), L"IP address");
    EXPECT_EQ(d->CBRule4->ItemIndex(), 1);
    // Resets the index so later tests see the application side.
    d->CBRule4->SetItemIndex(0);
}

// ---- the checks of the rule forms -----------------------------------------------------------

struct CheckCase {
    // The octet field is the zero-based index of the address field that should take focus when the
    // form is refused, or -1 when the named control should take it instead.
    const char* what;
    TDlgType kind;
    int ruleKind;  // the add page's kind list
    const wchar_t* path;
    std::array<const wchar_t*, 4> octets;
    const wchar_t* port;
    bool accepted;
    const wchar_t* focused;  // when refused: the control that has the focus
    int octet;               // ... or this octet of the address edit
};

TEST_F(DialogTest, RuleFormsCheckTheirFieldsBeforeOk) {
    const CheckCase cases[] = {
        {"add: empty path", dlgTrustedAdd, 0, L"  ", {L"", L"", L"", L""}, L"", false, L"FwEditApp4", -1},
        {"add: a path", dlgTrustedAdd, 0, L"C:\\a.exe", {L"", L"", L"", L""}, L"", true, nullptr, -1},
        {"add: four zero octets", dlgBlockedAdd, 1, L"", {L"0", L"0", L"0", L"0"}, L"", false, nullptr, 0},
        {"add: an empty octet", dlgBlockedAdd, 1, L"", {L"10", L"0", L"", L"1"}, L"", false, nullptr, 2},
        {"add: one octet, no port", dlgTrustedAdd, 1, L"", {L"0", L"0", L"0", L"7"}, L"", true, nullptr, -1},
        {"add: port abc", dlgTrustedAdd, 1, L"", {L"10", L"1", L"2", L"3"}, L"abc", false, L"FwEditPort4", -1},
        {"add: port 70000", dlgTrustedAdd, 1, L"", {L"10", L"1", L"2", L"3"}, L"70000", false, L"FwEditPort4", -1},
        {"add: port 65535", dlgTrustedAdd, 1, L"", {L"10", L"1", L"2", L"3"}, L"65535", true, nullptr, -1},
        {"edit application: empty path",
         dlgTrustedEditApp,
         0,
         L"",
         {L"", L"", L"", L""},
         L"",
         false,
         L"FwEditApp5",
         -1},
        {"edit application: a path", dlgBlockedEditApp, 0, L"C:\\b.exe", {L"", L"", L"", L""}, L"", true, nullptr, -1},
        {"edit address: zeros", dlgTrustedEditIP, 0, L"", {L"0", L"0", L"0", L"0"}, L"80", false, nullptr, 0},
        {"edit address: port 70000",
         dlgBlockedEditIP,
         0,
         L"",
         {L"1", L"2", L"3", L"4"},
         L"70000",
         false,
         L"FwEditPort6",
         -1},
        {"edit address: port abc",
         dlgBlockedEditIP,
         0,
         L"",
         {L"1", L"2", L"3", L"4"},
         L"abc",
         false,
         L"FwEditPort6",
         -1},
        {"edit address: good", dlgTrustedEditIP, 0, L"", {L"192", L"168", L"0", L"1"}, L"", true, nullptr, -1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // There are three forms: the add page (4), the application edit page (5) and the address
        // edit page (6). The address and port edits come from page 4 or page 6.
        const bool add = c.kind == dlgTrustedAdd || c.kind == dlgBlockedAdd;
        const bool editApp = c.kind == dlgTrustedEditApp || c.kind == dlgBlockedEditApp;
        d->CBRule4->SetItemIndex(c.ruleKind);
        d->CBRule4Change(d->CBRule4);
        ShowKind(c.kind);
        TFwBmpEditIP* address = add ? d->FwEditIP4 : d->FwEditIP6;
        TFwBmpEdit* port = add ? d->FwEditPort4 : d->FwEditPort6;
        (add ? d->FwEditApp4 : d->FwEditApp5)->Edit()->SetText(c.path);
        for (int i = 0; i < 4; ++i) address->EditIP(i)->SetText(c.octets[static_cast<size_t>(i)]);
        port->Edit()->SetText(c.port);
        // Clearing the result first means a refused click is seen as leaving mrNone, not as a
        // value left over from the previous row.
        d->SetModalResult(mrNone);
        TFcBmpButton* ok = add ? d->FcBtnOk4 : editApp ? d->FcBtnOk5 : d->FcBtnOk6;
        // The click runs without a modal loop. An accepted form sets mrOk, hides itself and frees
        // the kind.
        ok->Click();
        Pump(20);
        if (c.accepted) {
            EXPECT_EQ(d->ModalResult(), mrOk);
            EXPECT_FALSE(d->Visible());
            EXPECT_EQ(d->ActiveDlg, dlgNone);
        } else {
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_TRUE(d->Visible());
            EXPECT_EQ(d->ActiveDlg, c.kind);
            if (c.octet >= 0) {
                EXPECT_EQ(d->ActiveControl(), address->EditIP(c.octet));
            } else {
                EXPECT_TRUE(IsOrInside(d->ActiveControl(), c.focused))
                    << (d->ActiveControl() ? Narrow(d->ActiveControl()->Name()) : "none");
            }
        }
        // Hiding again frees the kind after the refused rows, which stay visible.
        d->Hide_();
    }
    d->CBRule4->SetItemIndex(0);
}

// CheckAddressFields returns the first faulty field, in the order octet 1 to 4 and then the port.
// Zeros in all four octets are blamed on octet 1. A letter, a minus sign or an empty octet is a
// fault. A port is accepted if empty, 0 or up to 65535, while 65536, an 11-digit number, -1 and a
// letter are refused.
TEST(AddressFields, OctetsAndPortsAsTheFormsCheckThem) {
    struct Case {
        std::array<std::wstring, 4> octets;
        std::wstring port;
        TAddressFault fault;
    };
    const Case cases[] = {
        {{L"0", L"0", L"0", L"0"}, L"", TAddressFault::Octet1},
        {{L"1", L"x", L"0", L"0"}, L"", TAddressFault::Octet2},
        {{L"1", L"2", L"-3", L"0"}, L"", TAddressFault::Octet3},
        {{L"1", L"2", L"3", L""}, L"", TAddressFault::Octet4},
        {{L"0", L"0", L"0", L"1"}, L"", TAddressFault::None},
        {{L"1", L"2", L"3", L"4"}, L"0", TAddressFault::None},
        {{L"1", L"2", L"3", L"4"}, L"65535", TAddressFault::None},
        {{L"1", L"2", L"3", L"4"}, L"65536", TAddressFault::Port},
        {{L"1", L"2", L"3", L"4"}, L"99999999999", TAddressFault::Port},
        {{L"1", L"2", L"3", L"4"}, L"-1", TAddressFault::Port},
        {{L"1", L"2", L"3", L"4"}, L"8o", TAddressFault::Port},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAddressFields(c.octets, c.port), c.fault)
            << Narrow(c.octets[0] + L"." + c.octets[1] + L"." + c.octets[2] + L"." + c.octets[3] + L":" + c.port);
}

// ---- results ----------------------------------------------------------------------------------

TEST_F(DialogTest, ButtonsHandBackTheirResults) {
    struct Case {
        TDlgType kind;
        const wchar_t* button;
        int result;
    };
    const Case cases[] = {
        {dlgUpdate, L"FcBtnOk2", mrOk},
        {dlgUpdateNo, L"FcBtnOk3", mrOk},
        {dlgGuardOn, L"FcBtnOk3", mrOk},
        {dlgAttention, L"FcBtnOk12", mrOk},
        {dlgTrustedDeleteIP, L"FcBtnOk7", mrOk},
        {dlgTrustedDeleteIP, L"FcBtnCancel7", mrCancel},
        {dlgTrustedAdd, L"FcBtnCancel4", mrCancel},
        {dlgTrustedEditApp, L"FcBtnCancel5", mrCancel},
        {dlgTrustedEditIP, L"FcBtnCancel6", mrCancel},
        {dlgGuardOff, L"FcBtnYes9", mrYes},
        {dlgGuardOff, L"FcBtnNo9", mrNo},
        {dlgClearEvents, L"FcBtnYes9", mrYes},
        {dlgClearEvents, L"FcBtnClose", mrCancel},
        {dlgAttention, L"FcBtnClose", mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(KindName(c.kind)) + " " + Narrow(c.button));
        ASSERT_TRUE(d->SetActiveDlg(c.kind));
        auto* button = dynamic_cast<TFcBmpButton*>(d->FindComponent(c.button));
        ASSERT_NE(button, nullptr);
        // The press and release are posted before the modal loop starts. They wait in the queue
        // until ShowModal pumps them, and the click then ends the loop with the button's result.
        PostMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(ShowModalGuarded(), c.result);
        // Ending the modal loop also hides the form and frees the kind.
        EXPECT_FALSE(d->Visible());
        EXPECT_EQ(d->ActiveDlg, dlgNone);
    }
}

TEST_F(DialogTest, EscCancelsEveryPage) {
    for (int kind = dlgAccess; kind < kDlgTypeCount; ++kind) {
        SCOPED_TRACE(Narrow(KindName(static_cast<TDlgType>(kind))));
        ASSERT_TRUE(d->SetActiveDlg(static_cast<TDlgType>(kind)));
        // The Esc key goes to whatever control holds the focus on that page.
        TWinControl* focused = d->ActiveControl();
        ASSERT_NE(focused, nullptr);
        // The lParam sets a repeat count of 1 and scan code 1, the Esc key's. A page that ignores
        // Esc runs into the two-second guard and returns mrAbort, which fails the check.
        PostMessageW(focused->Handle(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        EXPECT_EQ(ShowModalGuarded(), mrCancel);
        EXPECT_EQ(d->ActiveDlg, dlgNone);
    }
}

TEST_F(DialogTest, CancellingTheUpdateOfferStoresWhenAtTheInjectedNow) {
    // The injected clock returns a date-time value counted in days.
    platform->now = [] { return 46000.5; };  // 2025-12-09 12:00 local
    ASSERT_TRUE(d->SetActiveDlg(dlgUpdate));
    d->FcBtnCancel2->Click();
    EXPECT_EQ(d->ModalResult(), mrCancel);
    // Cancelling the offer stores that moment as Unix seconds, written as a decimal string under
    // canceldt.
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"canceldt"), std::to_wstring(DateTimeToUnixSeconds(46000.5)));
}

// Records calls made through platform->exitWindowsEx: how many there were and the last flags. It
// returns TRUE as success. Being static, it can be taken as a plain function pointer.
struct Reboots {
    static inline int calls = 0;
    static inline UINT flags = 0;
    static BOOL Record(UINT f, DWORD) {
        ++calls;
        flags = f;
        return TRUE;
    }
};

TEST_F(DialogTest, RestartNowAsksForARebootThatSparesWorkingPrograms) {
    Reboots::calls = 0;
    platform->exitWindowsEx = &Reboots::Record;
    ASSERT_TRUE(d->SetActiveDlg(dlgUpdateOk));
    EXPECT_EQ(d->FcBtnCancel2->Caption(), L"Restart now");
    d->FcBtnCancel2->Click();
    EXPECT_EQ(Reboots::calls, 1);
    // EWX_FORCEIFHUNG forces only programs that stop responding. EWX_FORCE, which would close
    // programs without asking, must be clear.
    EXPECT_EQ(Reboots::flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCEIFHUNG));
    EXPECT_EQ(Reboots::flags & EWX_FORCE, 0u);
    EXPECT_EQ(d->ModalResult(), mrCancel);
    // "Restart later", and the offer's own Cancel, do not reboot.
    ASSERT_TRUE(d->SetActiveDlg(dlgUpdateOk));
    // Restart later closes the dialog without a reboot call.
    d->FcBtnOk2->Click();
    ASSERT_TRUE(d->SetActiveDlg(dlgUpdate));
    d->FcBtnCancel2->Click();
    EXPECT_EQ(Reboots::calls, 1);
    // The offer's own Cancel records canceldt and does not reboot, so the count stays at 1.
    EXPECT_FALSE(StoreReadString(kKeyUpdate, L"canceldt").empty());
}

struct FileChoice {
    static inline std::wstring chosen, filter;
    static inline HWND owner = nullptr;
    // Records the owner window and the filter, writes the chosen name back into the options, and
    // returns false for an empty choice, as a cancelled dialog would.
    static bool Answer(HWND o, TFileDialogOptions& options) {
        owner = o;
        filter = options.Filter;
        options.FileName = chosen;
        return !chosen.empty();
    }
};

TEST_F(DialogTest, BrowseFillsThePathEditFromTheFileDialog) {
    platform->openFileDialog = &FileChoice::Answer;
    FileChoice::chosen = L"C:\\Program Files\\Mail\\mail.exe";
    d->CBRule4->SetItemIndex(0);
    d->CBRule4Change(d->CBRule4);
    ShowKind(dlgTrustedAdd);
    d->FwEditApp4->Edit()->SetText(L"");
    d->FcBtnBrowse4->Click();
    EXPECT_EQ(d->FwEditApp4->Edit()->Text(), FileChoice::chosen);
    // The filter is made of description and pattern pairs separated by bars: executables first,
    // then all files.
    EXPECT_EQ(FileChoice::filter, L"exe|*.exe|All files|*.*");
    EXPECT_EQ(FileChoice::owner, d->Handle());
    // Nothing chosen: the edit keeps what it had.
    FileChoice::chosen.clear();
    // With nothing chosen, Browse must leave the earlier path in place.
    d->FcBtnBrowse4->Click();
    EXPECT_EQ(d->FwEditApp4->Edit()->Text(), L"C:\\Program Files\\Mail\\mail.exe");
    d->Hide_();

    FileChoice::chosen = L"D:\\tools\\ftp.exe";
    ShowKind(dlgBlockedEditApp);
    // The application edit page's Browse fills its own path edit in the same way.
    d->FcBtnBrowse5->Click();
    EXPECT_EQ(d->FwEditApp5->Edit()->Text(), L"D:\\tools\\ftp.exe");
}

// ---- help, dragging, the shadow --------------------------------------------------------------

TEST(DialogHelp, EveryKindHasItsPage) {
    // Paths are relative to the site address. The help test below joins them to kMakerSite.
    const std::wstring add = L"/help-custom/8-dobavit-razreshayuschee-pravilo-dlya-prilozheniya-ili-ip-adresa.html";
    const std::wstring update = L"/help-license/13-obnovlenie-setevogo-ekrana.html";
    // This entry ends in a blank, which the help test strips before it compares.
    const std::wstring guard = L"/help-custom/14-vklyuchenie-vyklyuchenie-zaschity-setevogo-ekrana.html ";
    const std::wstring remove = L"/help-custom/19-udalit-pravilo-razreshayuschee-ili-zapreschayuschee.html";
    const std::wstring edit = L"/help-custom/18-izmenit-pravilo-razreshayuschee-ili-zapreschayuschee.html";
    // Indexed by kind value starting at dlgNone. dlgNone, dlgAccess, dlgClearEvents and
    // dlgAttention get the general help page, and the update, edit, delete and guard kinds share
    // their pages.
    const std::wstring expected[kDlgTypeCount] = {
        L"/help.html",
        L"/help.html",
        update,
        update,
        update,
        add,
        L"/help-custom/11-dobavit-zapreschayuschee-pravilo-dlya-prilozheniya-ili-ip-adresa.html",
        edit,
        edit,
        edit,
        edit,
        remove,
        remove,
        remove,
        remove,
        guard,
        guard,
        L"/help.html",
        L"/help.html"};
    for (int kind = 0; kind < kDlgTypeCount; ++kind)
        EXPECT_EQ(DialogHelpPath(static_cast<TDlgType>(kind)), expected[kind])
            << Narrow(KindName(static_cast<TDlgType>(kind)));
}

// The help button of every kind starts the user's browser (the fake one)
// with the kind's page, quoted; the guard page's trailing blank is gone.
TEST_F(DialogTest, HelpOfEveryKindStartsTheBrowserWithItsPage) {
    HttpHandlerScope handler;
    const std::wstring browser = BuiltProgram(UI_FAKE_BROWSER_EXE);
    // Each launch receives the page's address in place of %1.
    handler.Set(L"\"" + browser + L"\" -osint -url \"%1\"");
    const std::wstring log = BrowserLogPath(browser);
    // Removing an older log means only this run's lines are compared.
    DeleteFileW(log.c_str());
    std::string expected;
    for (int kind = dlgAccess; kind < kDlgTypeCount; ++kind) {
        ASSERT_TRUE(d->SetActiveDlg(static_cast<TDlgType>(kind)));
        d->FcBtnHelp->Click();
        std::wstring address = std::wstring(kMakerSite) + DialogHelpPath(static_cast<TDlgType>(kind));
        while (address.back() == L' ') address.pop_back();
        // Each launch is expected to add one line: the quoted program, then the quoted address,
        // ending in CR LF.
        expected += Narrow(L"\"" + browser + L"\" \"" + address + L"\"\r\n");
        // The browser starts as a separate process, so the test polls, with a limit of 10000,
        // until the log reaches the combined length expected so far.
        ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(log).size() >= expected.size(); }, 10000))
            << Narrow(KindName(static_cast<TDlgType>(kind)));
        d->Hide_();
    }
    // The whole log is compared, so the order of the pages counts too.
    EXPECT_EQ(ReadFileBytes(log), expected);
    DeleteFileW(log.c_str());
}

TEST_F(DialogTest, TheTopBandDragsTheWindowAndItsShadowFollows) {
    ShowKind(dlgGuardOn);
    SetActiveWindow(d->Handle());
    Pump(50);
    const int left = d->Left(), top = d->Top();
    HWND page = d->PanelOk->Handle();
    // A press at y = 20 lies in the top band and starts a drag.
    SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 20));
    EXPECT_TRUE(d->Moving);
    // Moving from (200, 20) to (230, 35) should shift the window by 30 to the right and 15 down.
    SendMessageW(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(230, 35));
    SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(230, 35));
    EXPECT_FALSE(d->Moving);
    Pump(30);
    EXPECT_EQ(d->Left(), left + 30);
    EXPECT_EQ(d->Top(), top + 15);
    ASSERT_NE(d->frmShad, nullptr);
    // The shadow's position is checked only while its window is visible.
    if (IsWindowVisible(d->frmShad->Handle())) {
        RECT r{};
        GetWindowRect(d->frmShad->Handle(), &r);
        EXPECT_EQ(r.left, d->Left() - TFrmShaddow::kSideMargin);
        EXPECT_EQ(r.top, d->Top() - TFrmShaddow::kTopMargin);
    }
    // A press below the band does not drag.
    SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 120));
    EXPECT_FALSE(d->Moving);
    SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(200, 120));
}

TEST_F(DialogTest, TheShadowIsRebuiltForEachPageAndHiddenWithTheWindow) {
    ASSERT_NE(d->frmShad, nullptr);
    for (TDlgType kind : {dlgAttention, dlgAccess, dlgGuardOff}) {
        ShowKind(kind);
        // The activation message and the repeated set of the same bounds prompt the shadow to be
        // placed and sized for the current page.
        SendMessageW(d->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        d->SetBounds(d->Left(), d->Top(), d->Width(), d->Height());
        SetWindowPos(d->Handle(), nullptr, d->Left(), d->Top(), d->Width(), d->Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(50);
        ASSERT_TRUE(IsWindowVisible(d->frmShad->Handle())) << Narrow(KindName(kind));
        RECT r{};
        GetWindowRect(d->frmShad->Handle(), &r);
        // The shadow is larger than the window by one side margin on each side, and by the top and
        // bottom margins vertically.
        EXPECT_EQ(r.right - r.left, d->Width() + 2 * TFrmShaddow::kSideMargin);
        EXPECT_EQ(r.bottom - r.top, d->Height() + TFrmShaddow::kTopMargin + TFrmShaddow::kBottomMargin);
        d->Hide_();
        // Hiding the dialog also hides its shadow.
        EXPECT_FALSE(IsWindowVisible(d->frmShad->Handle()));
    }
}

TEST_F(DialogTest, TheWindowHasNoTaskbarButtonAndTheQuestionStaysOnTop) {
    ShowKind(dlgAccess);
    // A tool window with no owner and no app-window style gets no taskbar button. The topmost
    // style keeps the question above other windows.
    const LONG_PTR ex = GetWindowLongPtrW(d->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(d->Handle(), GW_OWNER), nullptr);
    // Without a caption, the window can be moved only through its top band, as the drag test
    // shows.
    EXPECT_EQ(GetWindowLongPtrW(d->Handle(), GWL_STYLE) & WS_CAPTION, 0);
}

// ---- pictures for a person ---------------------------------------------------------------------

void SaveScreenshot(TfrmDialogs* d, const std::wstring& file) {
    // Copies from the screen, not from the window, a box 12 pixels wider on every side than the
    // window, placed on a white background, and writes it as a PNG. The window must therefore be
    // in front and fully painted, which the caller arranges.
    RECT place{};
    GetWindowRect(d->Handle(), &place);
    const int margin = 12;
    const int w = place.right - place.left + 2 * margin, h = place.bottom - place.top + 2 * margin;
    TestDib dib(w, h, RGB(255, 255, 255));
    HDC screen = GetDC(nullptr);
    BitBlt(dib.dc, 0, 0, w, h, screen, place.left - margin, place.top - margin, SRCCOPY);
    ReleaseDC(nullptr, screen);
    pngwrite::Write(file, dib.bits, w, h);
}

TEST_F(DialogTest, EveryKindIsPhotographed) {
    // Sample values fill the access page and the rule pages, so the pictures show real content
    // rather than empty labels.
    d->FPath = L"C:\\Windows\\notepad.exe";
    d->lbApp1->SetCaption(L"notepad.exe");
    d->lbIP1->SetCaption(L"93.184.216.34");
    d->lbPort1->SetCaption(L"443");
    d->LbProtocol1->SetCaption(L"TCP");
    d->LbApp7->SetCaption(L"notepad.exe");
    d->LbApp5->SetCaption(L"notepad.exe");
    d->FwEditApp5->Edit()->SetText(L"C:\\Windows\\notepad.exe");
    // Every kind in English; in Russian the kinds whose texts run longest.
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        d->ChangeLanguage();
        for (int kind = dlgAccess; kind < kDlgTypeCount; ++kind) {
            // In language 1, only the access, restart, add and attention kinds are photographed.
            if (language == 1 && kind != dlgAccess && kind != dlgUpdateOk && kind != dlgTrustedAdd &&
                kind != dlgAttention)
                continue;
            ShowKind(static_cast<TDlgType>(kind));
            SetForegroundWindow(d->Handle());
            // Forces a full repaint of the window and its children before the screen is copied.
            RedrawWindow(d->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Pump(60);
            // Dropping the first three characters removes the dlg prefix. For example, dlgAccess
            // in language 1 becomes dialog_Access_ru.png.
            std::wstring name = L"dialog_" + std::wstring(KindName(static_cast<TDlgType>(kind))).substr(3) +
                                (language ? L"_ru" : L"") + L".png";
            SaveScreenshot(d, name);
            EXPECT_TRUE(FileExistsAt(name));
            d->Hide_();
        }
    }
    // Switches back to English for the tests that follow.
    CurrentLanguage = 0;
    d->ChangeLanguage();
}

}  // namespace
