#include "ui/VantrelixMain.h"

#include <windows.h>

#include "common/Constants.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "ui/InstanceMutex.h"
#include "ui/RunningUi.h"
#include "ui/SignalThreads.h"
#include "ui/StartupWaits.h"
#include "ui/UiPlatform.h"
#include "ui/uFrmEvents.h"
#include "ui/uFrmMain.h"
#include "ui/uFrmRulesBlock.h"
#include "ui/uFrmRulesTrust.h"
#include "ui/uFrmSettings.h"

std::wstring SessionArgument;
int SessionNumber = 0;

namespace {

// The windows in the order the program creates them; the main window first,
// the others join as they exist.
void CreateWindows() {
    frmMain = TCustomForm::New<TfrmMain>(Application);
    frmSettings = TCustomForm::New<TfrmSettings>(Application);
    frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(Application);
    frmRulesBlock = TCustomForm::New<TFrmRulesBlock>(Application);
    frmEvents = TCustomForm::New<TfrmEvents>(Application);
}

}  // namespace

int VantrelixMain(const std::vector<std::wstring>& args) {
    WaitForDesktop();
    WaitForNotificationArea();
    UIMessage = RegisterWindowMessageW(kWindowMessageName);

    if (args.empty() || args[0] != kServiceStartSwitch) {
        FindRunningUi();
        return 0;
    }

    UiPlatform().sleep(3000);
    std::wstring mutexName = kInstanceMutexName;
    if (args.size() > 1 && !args[1].empty()) {
        SessionArgument = args[1];
        if (!TryStrToInt(SessionArgument, SessionNumber)) SessionNumber = 0;
        mutexName = InstanceMutexNameFor(SessionArgument);
    }
    if (AcquireInstanceMutex(mutexName)) return 0;

    CreateWindows();
    Application->Run();

    // The show thread runs until the process ends; from here on it hands
    // nothing more to the windows that are about to go.
    TThreadSynch::Stopped = true;
    if (frmMain) {
        frmMain->Free();
        frmMain = nullptr;
    }
    return 0;
}
