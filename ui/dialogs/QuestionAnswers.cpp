// The answers to the connection question: the rule (or the one-time answer)
// that the provider is waiting for, the journal's records of the question
// and of an allowing answer, the removal of the question, and the rule list
// of the answer loaded again (its counters feed the overview and the
// settings page).
#include "ui/dialogs/ufrmDialogs.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "controls/forms/FcBmpBtn.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/UiErrorLog.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmMain.h"
#include "ui/store/FirewallUnit.h"

namespace {

std::wstring MessageOf(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    const std::string text = e.what();
    return std::wstring(text.begin(), text.end());
}

}  // namespace

void TfrmDialogs::FcBtnAllow1Click(TObject*) { AnswerQuestion(true); }
void TfrmDialogs::FcBtnBlock1Click(TObject*) { AnswerQuestion(false); }

// The rule comes first: the provider lets the waiting call go as soon as it
// sees it. The question goes last, and only once the rule is written: a
// failed write keeps the question, so the poll asks it again, and nothing
// claims in the journal or the counters that it was answered.
void TfrmDialogs::AnswerQuestion(bool allow) {
    // A blocking answer's line names no step.
    TStepLog log = RuvStepLog(allow ? L"FrmDialogs.FcBtnAllow14Click" : L"FrmDialogs.FcBtnBlock14Click");
    const auto step = [&](int n) {
        if (allow) log.Step(n);
    };
    bool recorded = false;
    try {
        // A question without a program cannot become a rule of one.
        if (!Trim(FPath).empty()) {
            step(1);
            const bool remember = FcBtnCheck1->Down();
            const auto write = remember ? &SetRegistryRules : &SetRegistryRulesOnce;
            recorded = write(FPath, true, 0, FIp, static_cast<DWORD>(FPort), FPath, L"", LocalUnixSeconds(), allow);
        }
        if (recorded) {
            step(2);
            const int64_t seconds = LocalUnixSeconds();
            SetRegistryEvent(std::to_wstring(seconds) + L"_q", kValueQuest, FPath, FSokProtocol, FPort, FIp);
            if (allow)
                SetRegistryEvent(std::to_wstring(seconds + 1) + L"_a", kValueAllow, FPath, FSokProtocol, FPort, FIp);
            step(3);
            const std::wstring folder = Trim(FRegPath);
            if (!folder.empty() && !FRegKey.empty() && StoreKeyExists(kKeyRulesOld))
                StoreDeleteTree(StorePath(kKeyRulesOld, FRegKey));
            step(4);
            TFrmRulesPage* list = allow ? static_cast<TFrmRulesPage*>(frmRulesTrust) : frmRulesBlock;
            if (list) list->FillRules();
        }
    } catch (const std::exception& e) {
        RuvFail(log, MessageOf(e));
    }
    if (allow && recorded) {
        ++Globalparams.TrEventCount;
        if (frmMain) frmMain->UpdateEventsControls();
    }
    Hide_();
}

void TfrmDialogs::ClearData() {
    FRegPath.clear();
    FRegKey.clear();
    FIp.clear();
    FPath.clear();
    FPort = 0;
    FAccept = kAcceptNoText;
    FSokProtocol = 0;
    FDebugData.clear();
}
