#include "ui/VantrelixMain.h"

#include <windows.h>

#include "common/Constants.h"
#include "controls/forms/FcCommon.h"
#include "controls/menus/StyMenus.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "ui/InstanceMutex.h"
#include "ui/RunningUi.h"
#include "ui/SignalThreads.h"
#include "ui/StartupWaits.h"
#include "ui/UiPlatform.h"
#include "ui/uFrmConnects.h"
#include "ui/uFrmEvents.h"
#include "ui/uFrmMain.h"
#include "ui/uFrmMenu.h"
#include "ui/uFrmRulesBlock.h"
#include "ui/uFrmRulesTrust.h"
#include "ui/uFrmSettings.h"
#include "ui/uFrmStats.h"
#include "ui/ufrmDialogs.h"

std::wstring SessionArgument;
int SessionNumber = 0;

void CreateProgramWindows() {
    frmMain = TCustomForm::New<TfrmMain>(Application);
    Application->SetMainForm(frmMain);
    frmMenu = TCustomForm::New<TfrmMenu>(Application);
    frmSettings = TCustomForm::New<TfrmSettings>(Application);
    frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(Application);
    frmRulesBlock = TCustomForm::New<TFrmRulesBlock>(Application);
    // The statistics page starts the main window's polling; the connections
    // page mirrors what that polling finds.
    frmStats = TCustomForm::New<TfrmStats>(Application);
    FrmConnects = TCustomForm::New<TFrmConnects>(Application);
    frmDialogs = TCustomForm::New<TfrmDialogs>(Application);
    InstallDialogSeams();
    // The question poll has something to show questions on from here.
    frmMain->Pravilo->SetEnabled(true);
    frmEvents = TCustomForm::New<TfrmEvents>(Application);
}

// In reverse creation order: the views that live on the main window's pages
// go before it.
void FreeProgramWindows() {
    FreeWindow(frmEvents);
    FreeWindow(frmDialogs);
    FreeWindow(FrmConnects);
    FreeWindow(frmStats);
    FreeWindow(frmRulesBlock);
    FreeWindow(frmRulesTrust);
    FreeWindow(frmSettings);
    FreeWindow(frmMenu);
    FreeWindow(frmMain);
}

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

    FcCommonStartup();
    StyMenusStartup();
    CreateProgramWindows();
    Application->Run();

    // The show thread runs until the process ends; from here on it hands
    // nothing more to the windows that are about to go.
    TThreadSynch::Stopped = true;
    FreeProgramWindows();
    StyMenusShutdown();
    FcCommonShutdown();
    return 0;
}
