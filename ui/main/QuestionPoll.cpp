// The question poll: one question of the provider at a time on the dialog.
// The provider writes a question under Rules_old\<application key> and holds
// the program's network call until a rule appears; the dialog's answer
// writes that rule (ui/dialogs/QuestionAnswers.cpp).
#include <windows.h>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/main/uFrmMain.h"
#include "ui/store/FirewallUnit.h"

namespace {

const wchar_t kQuestionsPath[] = L"SOFTWARE\\VantrelixFirewall\\Rules_old";

// The question's values in the order the provider writes them; a missing
// number ends the reading and leaves the rest as cleared. False when the
// question's key cannot be opened.
bool ReadQuestion(const std::wstring& question, TfrmDialogs& dialog) {
    if (!StoreKeyExists(question)) return false;
    dialog.FPath = StoreReadString(question, kValuePath);
    dialog.FAccept = StoreReadString(question, kValueAccept);
    dialog.FIp = StoreReadString(question, kValueIp);
    if (StoreValueType(question, kValuePort) != REG_DWORD) return true;
    dialog.FPort = static_cast<int32_t>(StoreReadDword(question, kValuePort));
    if (StoreValueType(question, kValueProtocol) != REG_DWORD) return true;
    dialog.FSokProtocol = static_cast<int32_t>(StoreReadDword(question, kValueProtocol));
    dialog.FDebugData = StoreReadString(question, kValueDebug);
    return true;
}

void ShowQuestionLabels(TfrmDialogs& dialog) {
    dialog.lbApp1->SetCaption(ExtractFileName(dialog.FPath));
    dialog.lbApp1->SetHint(dialog.FPath);
    dialog.ImgApp1->SetHint(dialog.FPath);
    dialog.lbIP1->SetCaption(dialog.FIp.empty() ? L"-" : dialog.FIp);
    dialog.lbPort1->SetCaption(dialog.FIp.empty() ? L"-" : std::to_wstring(dialog.FPort));
    dialog.LbProtocol1->SetCaption(ProtocolName(dialog.FSokProtocol));
}

// Takes the first question that opens and names a program; a question that
// vanished or lost its path waits in Rules_old and does not hold up the
// ones after it.
bool TakeQuestion(TfrmDialogs& dialog) {
    for (const std::wstring& name : StoreListSubkeys(kKeyRulesOld)) {
        if (Trim(name).empty()) continue;
        dialog.ClearData();
        dialog.FRegKey = name;
        dialog.FRegPath = kQuestionsPath;
        dialog.lbApp1->SetCaption(L"");
        dialog.lbPort1->SetCaption(L"-");
        dialog.lbIP1->SetCaption(L"-");
        dialog.LbProtocol1->SetCaption(L"");
        if (!ReadQuestion(StorePath(kKeyRulesOld, name), dialog)) continue;
        if (Trim(dialog.FPath).empty()) continue;
        ShowQuestionLabels(dialog);
        return true;
    }
    dialog.ClearData();
    return false;
}

// The poll's timer stands still while a tick runs, and runs again after it
// however the tick ends.
class TTimerPause {
public:
    explicit TTimerPause(TTimer* timer) : timer_(timer) { timer_->SetEnabled(false); }
    ~TTimerPause() {
        try {
            timer_->SetEnabled(true);
        } catch (...) {
            // Nothing leaves a destructor; the next show of the window starts it again.
        }
    }
    TTimerPause(const TTimerPause&) = delete;
    TTimerPause& operator=(const TTimerPause&) = delete;

private:
    TTimer* timer_;
};

}  // namespace

void TfrmMain::PraviloTimer(TObject*) {
    // One dialog at a time: a page on screen, this question's or another's,
    // keeps the next question waiting.
    if (!frmDialogs || frmDialogs->ActiveDlg != dlgNone) return;
    TTimerPause pause(Pravilo);
    if (TakeQuestion(*frmDialogs) && frmDialogs->SetActiveDlg(dlgAccess)) frmDialogs->Show_();
}
