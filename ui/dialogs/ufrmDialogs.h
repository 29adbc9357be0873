// The one dialog window of the user interface. Every question and message
// (the connection question, the update offers, the rule forms, the
// protection confirmations, the clear-journal question and the missing-files
// warning) is one of its pages. One dialog at a time: a caller asks for a
// kind with SetActiveDlg, which refuses while another one is on screen,
// shows the window (modally, except the connection question) and reads the
// modal result; the callers do the registry work, except for the answers to
// the connection question, which this window writes itself.
//
//   ufrmDialogs.cpp         the window and its pages as built at creation
//   ui/dialogs/PageChoice.cpp    choosing a page, its texts, pictures and focus
//   ui/dialogs/PageButtons.cpp  buttons, checks, showing and hiding, dragging
//   ui/dialogs/QuestionAnswers.cpp  the answers to the connection question
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "common/StoreContract.h"
#include "toolkit/windows/Forms.h"

class TFcBmpButton;
class TFcComboBox;
class TFrmShaddow;
class TFwBmpEdit;
class TFwBmpEditIP;
class TImage;
class TLabel;
class TNotebook;
class TPanel;

enum TDlgType {
    dlgNone,
    dlgAccess,
    dlgUpdate,
    dlgUpdateOk,
    dlgUpdateNo,
    dlgTrustedAdd,
    dlgBlockedAdd,
    dlgTrustedEditApp,
    dlgBlockedEditApp,
    dlgTrustedEditIP,
    dlgBlockedEditIP,
    dlgTrustedDeleteApp,
    dlgBlockedDeleteApp,
    dlgTrustedDeleteIP,
    dlgBlockedDeleteIP,
    dlgGuardOff,
    dlgGuardOn,
    dlgClearEvents,
    dlgAttention,
};
inline constexpr int kDlgTypeCount = dlgAttention + 1;

// The path of the help page of a kind on the maker's site (begins with "/").
std::wstring DialogHelpPath(TDlgType kind);

// Which field of an address form is wrong: the octet 0 ... 3, the port, or
// none. An octet must read as a number of at least 0 and not all four may
// be 0; the port may be empty, otherwise it must read as a number from 0 to
// 65535 (a larger one could never match a connection).
enum class TAddressFault { None, Octet1, Octet2, Octet3, Octet4, Port };
TAddressFault CheckAddressFields(const std::array<std::wstring, 4>& octets, const std::wstring& port);

class TfrmDialogs : public TForm {
public:
    explicit TfrmDialogs(TComponent* owner);
    ~TfrmDialogs() override;
    void AfterConstruction() override;

    // Selects and prepares the page of a kind; false (doing nothing) while
    // another kind is on screen.
    bool SetActiveDlg(TDlgType ADlg);
    // The attention page's text: wrapped inside the page, and written
    // smaller when a long list of missing files would not fit above the
    // button otherwise.
    void SetAttentionText(const std::wstring& text);
    void ClearData();
    void FillControlsByData();
    void CheckControlSizes();
    void ChangeLanguage();
    // The connection question's way: shown without a modal loop, on top of
    // every window. Hide_ hides and leaves the window ready to stay on top.
    void Show_();
    void Hide_();

    // The button handlers.
    void FcBtnOk2Click(TObject* Sender);  // also FcBtnOk7
    void FcBtnCancel2Click(TObject* Sender);
    void FcBtnOk3Click(TObject* Sender);  // also FcBtnOk12
    void FcBtnOk4Click(TObject* Sender);
    void FcBtnOk5Click(TObject* Sender);
    void FcBtnOk6Click(TObject* Sender);
    void FcBtnCancel4Click(TObject* Sender);  // also 5, 6, 7 and BtnCancel (Esc)
    void FcBtnYes9Click(TObject* Sender);
    void FcBtnNo9Click(TObject* Sender);
    void FcBtnCloseClick(TObject* Sender);
    void FcBtnBrowse4Click(TObject* Sender);
    void FcBtnBrowse5Click(TObject* Sender);
    void FcBtnHelpClick(TObject* Sender);
    void CBRule4Change(TObject* Sender);
    // The answers to the connection question (ui/dialogs/QuestionAnswers.cpp).
    void FcBtnAllow1Click(TObject* Sender);
    void FcBtnBlock1Click(TObject* Sender);

    // The picture style a button was last given ("BtnDlgGreen" ...).
    std::wstring ButtonStyle(TFcBmpButton* button) const;

    TFrmShaddow* frmShad = nullptr;
    bool Moving = false;
    int CurX = 0;
    int CurY = 0;
    TDlgType ActiveDlg = dlgNone;
    int DlgDataType = 0;

    // The question on the access page.
    std::wstring FRegPath;
    std::wstring FRegKey;
    std::wstring FIp;
    std::wstring FPath;
    int32_t FPort = 0;
    std::wstring FAccept = kAcceptNoText;
    int32_t FSokProtocol = 0;
    std::wstring FDebugData;

    // Form level.
    TFcBmpButton* FcBtnClose = nullptr;
    TFcBmpButton* FcBtnHelp = nullptr;
    TFcBmpButton* BtnCancel = nullptr;
    TNotebook* PageHolder = nullptr;  // hidden: the pages wait here

    // The connection question.
    TPanel* PanelAccess = nullptr;
    TLabel* LbCap1 = nullptr;
    TLabel* lbMsg1 = nullptr;
    TLabel* LbText1_1 = nullptr;
    TLabel* LbText1_2 = nullptr;
    TLabel* LbText1_3 = nullptr;
    TLabel* LbText1_4 = nullptr;
    TLabel* lbApp1 = nullptr;
    TLabel* lbIP1 = nullptr;
    TLabel* lbPort1 = nullptr;
    TLabel* LbProtocol1 = nullptr;
    TImage* ImgApp1 = nullptr;
    TFcBmpButton* FcBtnCheck1 = nullptr;
    TFcBmpButton* FcBtnAllow1 = nullptr;
    TFcBmpButton* FcBtnBlock1 = nullptr;

    // Update offers.
    TPanel* PanelUpdate = nullptr;
    TLabel* LbCap2 = nullptr;
    TLabel* LbMsg2 = nullptr;
    TFcBmpButton* FcBtnOk2 = nullptr;
    TFcBmpButton* FcBtnCancel2 = nullptr;

    // Plain messages.
    TPanel* PanelOk = nullptr;
    TLabel* LbCap3 = nullptr;
    TLabel* LbMsg3 = nullptr;
    TFcBmpButton* FcBtnOk3 = nullptr;

    // Adding a rule.
    TPanel* PanelRuleAdd = nullptr;
    TLabel* LbCap4 = nullptr;
    TLabel* LbRule4 = nullptr;
    TFcComboBox* CBRule4 = nullptr;
    TNotebook* Notebook4 = nullptr;
    TLabel* LbPath4 = nullptr;
    TFwBmpEdit* FwEditApp4 = nullptr;
    TFcBmpButton* FcBtnBrowse4 = nullptr;
    TLabel* LbIP4 = nullptr;
    TFwBmpEditIP* FwEditIP4 = nullptr;
    TLabel* LbPort4 = nullptr;
    TFwBmpEdit* FwEditPort4 = nullptr;
    TFcBmpButton* FcBtnOk4 = nullptr;
    TFcBmpButton* FcBtnCancel4 = nullptr;

    // Editing an application rule.
    TPanel* PanelRuleEditApp = nullptr;
    TLabel* LbCap5 = nullptr;
    TImage* ImgApp5 = nullptr;
    TLabel* LbApp5 = nullptr;
    TLabel* LbPath5 = nullptr;
    TFwBmpEdit* FwEditApp5 = nullptr;
    TFcBmpButton* FcBtnBrowse5 = nullptr;
    TFcBmpButton* FcBtnOk5 = nullptr;
    TFcBmpButton* FcBtnCancel5 = nullptr;

    // Editing an address rule.
    TPanel* PanelRuleEditIp = nullptr;
    TLabel* LbCap6 = nullptr;
    TLabel* LbIP6 = nullptr;
    TFwBmpEditIP* FwEditIP6 = nullptr;
    TLabel* LbPort6 = nullptr;
    TFwBmpEdit* FwEditPort6 = nullptr;
    TFcBmpButton* FcBtnOk6 = nullptr;
    TFcBmpButton* FcBtnCancel6 = nullptr;

    // Deleting a rule.
    TPanel* PanelRuleDelete = nullptr;
    TLabel* LbCap7 = nullptr;
    TLabel* LbMsg7 = nullptr;
    TImage* ImgApp7 = nullptr;
    TLabel* LbApp7 = nullptr;
    TFcBmpButton* FcBtnOk7 = nullptr;
    TFcBmpButton* FcBtnCancel7 = nullptr;

    // Yes or no.
    TPanel* PanelYesNo = nullptr;
    TLabel* LbCap9 = nullptr;
    TLabel* LbMsg9 = nullptr;
    TFcBmpButton* FcBtnYes9 = nullptr;
    TFcBmpButton* FcBtnNo9 = nullptr;

    // The missing-files warning.
    TPanel* PanelAttention = nullptr;
    TLabel* LbCap12 = nullptr;
    TLabel* LbMsg12 = nullptr;
    TFcBmpButton* FcBtnOk12 = nullptr;

    void Dispatch(TMessage& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void DoHide() override;

private:
    // ufrmDialogs.cpp
    void BuildForm();
    void BuildAccessPage();
    void BuildUpdatePage();
    void BuildOkPage();
    void BuildRuleAddPage();
    void BuildRuleEditAppPage();
    void BuildRuleEditIpPage();
    void BuildRuleDeletePage();
    void BuildYesNoPage();
    void BuildAttentionPage();
    TPanel* NewPage(const wchar_t* name, int width, int height);
    TLabel* NewCaption(TPanel* page, const wchar_t* name);
    TLabel* NewLabel(TWinControl* parent, const wchar_t* name, int left, int top, int height = 18, int width = 0);
    TFcBmpButton* NewButton(TWinControl* parent, const wchar_t* name, int left, int top, int width, int height);
    TFwBmpEdit* NewEdit(TWinControl* parent, const wchar_t* name, int left, int top, int width);
    TFwBmpEditIP* NewAddressEdit(TWinControl* parent, const wchar_t* name, int left, int top);
    TImage* NewImage(TWinControl* parent, const wchar_t* name, int left, int top, int width, int height);
    void StyleControls();
    void BandMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BandMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BandMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ui/dialogs/PageChoice.cpp
    void PlacePage(TPanel* page);
    void FocusOn(TWinControl* control);

    // ui/dialogs/PageButtons.cpp
    void CloseWith(TModalResult result);
    bool CheckAddressForm(TFwBmpEditIP* address, TFwBmpEdit* port);
    void BrowseInto(TFwBmpEdit* edit);

    // ui/dialogs/QuestionAnswers.cpp
    void AnswerQuestion(bool allow);

    void SkinButton(TFcBmpButton* button, const std::wstring& style);
    std::map<const TFcBmpButton*, std::wstring> buttonStyles_;
    bool loading_ = true;
};

extern TfrmDialogs* frmDialogs;
