// The slow timers (self-check, update check, advert) and the fonts.
#include "ui/main/uFrmMain.h"

#include <windows.h>

#include <shlobj.h>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/Streams.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/ResourceLoad.h"
#include "ui/app/StartupTimes.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/app/uCommon.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/network/FontInstall.h"
#include "ui/network/SelfCheck.h"
#include "ui/network/uThreadAdvert.h"
#include "ui/network/uThreadUpdate.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uGrafUtils.h"
#include "zip/ZipArchiver.h"

void TfrmMain::TimerSelfCheckTimer(TObject*) {
    TimerSelfCheck->SetEnabled(false);
    TimerSelfCheck->SetInterval(600000);
    try {
        std::wstring missing = MissingFirewallFiles(UiPlatform().programFolder(), WindowsIs64Bit());
        if (!missing.empty()) {
            if (SelectDialogPage(TDialogPage::Attention)) {
                std::wstring text = AttentionText[CurrentLanguage];
                size_t at = text.find(L"%1");
                if (at != std::wstring::npos) text.replace(at, 2, missing);
                if (DialogBridge().setMessage) DialogBridge().setMessage(text);
                ShowDialogPage();
            } else {
                // Another dialog is open: warn a minute later.
                TimerSelfCheck->SetInterval(60000);
            }
        }
    } catch (...) {
        // A warning that cannot be shown now is shown by the next self-check.
    }
    TimerSelfCheck->SetEnabled(true);
}

void TfrmMain::TimerUpdateTimer(TObject*) {
    TimerUpdate->SetEnabled(false);
    TimerUpdate->SetInterval(21600000);
    TimerUpdate->SetEnabled(true);
    try {
        if (UpdateDeclinedRecently()) return;
        if (MyUpdater) MyUpdater->StartCheck(true);
    } catch (...) {
        // A check that cannot start waits for the timer's next round.
    }
}

void TfrmMain::TimerAdvertTimer(TObject*) {
    TimerAdvert->SetEnabled(false);
    TimerAdvert->SetInterval(86400000);
    try {
        StartAdvertDownload();
    } catch (...) {
        TimerAdvert->SetEnabled(true);
    }
}

void TfrmMain::TimerDebugTimer(TObject*) {}

// The band shows the current language's rows of the table just installed.
void TfrmMain::AdvertTextsChanged() { DrawAdvertBlock(ImgAdvert3, GrafFontName); }

// A font the archiver cannot write is left out; the others still go in.
void TfrmMain::FontFileFailure(TObject*, const std::wstring&, zc::TZcProcessOperation, int, int, const std::wstring&,
                               zc::TZcAction& action) {
    action = zc::fxaIgnore;
}

void TfrmMain::ExtractFonts() {
    const TStartupPart timed(L"fonts");
    std::wstring lastTarget;
    try {
        const std::wstring fontsFolder = GetShellFolder(CSIDL_FONTS);
        DWORD attr = GetFileAttributesW(fontsFolder.c_str());
        if (fontsFolder.empty() || attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return;
        TMemoryStream archive;
        if (!LoadResourceToStream(archive, L"newfonts")) {
            UiPlatform().messageBox(nullptr, L"Error on extracting fonts", L"Vantrelix", MB_OK | MB_ICONERROR);
            return;
        }
        zc::TZipArchiver zip(nullptr);
        zip.OnProcessFileFailure = zc::TZcProcessFileFailureEvent::Of<&TfrmMain::FontFileFailure>(this);
        UniqueHKey fontsKey;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemFontsKey, 0, KEY_READ | KEY_WRITE, fontsKey.put());
        // The shell gives the folder without a backslash; the installer
        // joins file names to it.
        InstallFonts(zip, archive, IncludeTrailingPathDelimiter(fontsFolder), fontsKey.get(), lastTarget);
    } catch (...) {
        LogUiError(L"Ruv err - [ExtractFonts] [s_debug=" + lastTarget + L"]", true);
    }
}
