#include "ui/VantrelixMain.h"

#include <windows.h>

#include <optional>

#include "common/Constants.h"
#include "controls/forms/FcCommon.h"
#include "controls/menus/StyMenus.h"
#include "imaging/LibraryStartup.h"
#include "skin/startup/SkinLibraryStartup.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/InstanceMutex.h"
#include "ui/app/RunningUi.h"
#include "ui/app/SignalThreads.h"
#include "ui/app/StartupTimes.h"
#include "ui/app/StartupWaits.h"
#include "ui/app/UiPlatform.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/lists/RuleGrid.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmConnects.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmMenu.h"
#include "ui/main/uFrmSettings.h"
#include "ui/main/uFrmStats.h"

std::wstring SessionArgument;
int SessionNumber = 0;

void CreateProgramWindows() {
    {
        const TStartupPart timed(L"main window");
        frmMain = TCustomForm::New<TfrmMain>(Application);
    }
    Application->SetMainForm(frmMain);
    frmMenu = TCustomForm::New<TfrmMenu>(Application);
    frmSettings = TCustomForm::New<TfrmSettings>(Application);
    // The rule lists fill once the rules are read on a worker thread: a long
    // tree takes seconds to read, which neither the start nor the first show
    // waits for.
    TFrmRulesPage::FillLater = true;
    frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(Application);
    frmRulesBlock = TCustomForm::New<TFrmRulesBlock>(Application);
    TFrmRulesPage::FillLater = false;
    // A long tree changed later is read on a worker thread too; the lists
    // show the rules as last read meanwhile and fill again from the new read.
    RuleRecordsRefreshed = [] {
        for (TFrmRulesPage* page :
             {static_cast<TFrmRulesPage*>(frmRulesTrust), static_cast<TFrmRulesPage*>(frmRulesBlock)})
            if (page) page->FillRules(page->FocusKey());
    };
    ReadRuleRecordsInBackground(RuleRecordsRefreshed);
    // Meanwhile the lists show that they are being read, and the counts that
    // they are coming.
    for (TFrmRulesPage* page : {static_cast<TFrmRulesPage*>(frmRulesTrust), static_cast<TFrmRulesPage*>(frmRulesBlock)})
        page->FillRules();
    // The statistics page starts the main window's polling; the connections
    // page mirrors what that polling finds.
    frmStats = TCustomForm::New<TfrmStats>(Application);
    FrmConnects = TCustomForm::New<TFrmConnects>(Application);
    frmDialogs = TCustomForm::New<TfrmDialogs>(Application);
    InstallDialogBridge();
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

namespace {

// A library's unit list, started when made and stopped when it goes.
class LibraryScope {
public:
    LibraryScope(void (*start)(), void (*stop)()) : stop_(stop) { start(); }
    ~LibraryScope() { stop_(); }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

private:
    void (*stop_)();
};

}  // namespace

int VantrelixMain(const std::vector<std::wstring>& args) {
    // The libraries' units start before anything else of the program (the
    // skin library's "/acver" box comes before any window of ours) and stop
    // in reverse on every way out, after the windows are gone.
    std::optional<TStartupPart> libraries(std::in_place, L"libraries");
    LibraryScope imaging(&StartImagingLibrary, &StopImagingLibrary);
    LibraryScope skin(&StartSkinLibrary, &StopSkinLibrary);
    libraries.reset();
    {
        const TStartupPart timed(L"shell waits");
        WaitForDesktop();
        WaitForNotificationArea();
    }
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
    {
        const TStartupPart timed(L"windows");
        CreateProgramWindows();
    }
    Application->Run();

    // The show thread runs until the process ends; from here on it hands
    // nothing more to the windows that are about to go.
    TThreadSynch::Stopped = true;
    FreeProgramWindows();
    StyMenusShutdown();
    FcCommonShutdown();
    return 0;
}
