// The update road through the program's own windows, in process on the test
// display: the settings page's UPDATE button and the update timer start the
// checks against the scripted HTTPS server, the dialog window's pages are
// clicked as a person would, the downloaded updater is the fake one, and the
// service it swaps is a real one registered with the service manager under
// the product's name, built twice so the swap can be seen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "service/ServiceControl.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestCa.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/UpdateTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/TrayIcon.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmSettings.h"
#include "ui/network/uThreadUpdate.h"
#include "ui/store/FirewallUnit.h"

namespace {

const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustTestCa);

// The whole road (check, download, updater, service swap) in seconds here;
// room for slow shared machines.
constexpr DWORD kRoadLimitMs = 90000;

std::wstring ProgramFolder;
std::wstring TestProgramFolder() { return ProgramFolder; }

// What the service reports about itself: its state and process.
SERVICE_STATUS_PROCESS ServiceStatus() {
    SERVICE_STATUS_PROCESS status = {};
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, kServiceName, SERVICE_QUERY_STATUS) : nullptr;
    DWORD needed = 0;
    if (service)
        QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status, &needed);
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return status;
}

// The test service registered as the product's service, its program (build
// "A") as "VantrelixFWSvc.exe" in the program folder, and running. It is
// stopped and deleted again however the test ends, and its process has
// ended before the folder goes.
class ProductServiceStandIn {
public:
    explicit ProductServiceStandIn(const std::wstring& folder) : program_(folder + L"VantrelixFWSvc.exe") {
        Remove();
        CopyFileW(FAKE_SERVICE_A_EXE, program_.c_str(), FALSE);
        registered_ = InstallService(L"\"" + program_ + L"\"") && LaunchService(0);
    }
    ~ProductServiceStandIn() { Remove(); }
    ProductServiceStandIn(const ProductServiceStandIn&) = delete;
    ProductServiceStandIn& operator=(const ProductServiceStandIn&) = delete;

    bool Running() const { return registered_ && ServiceStatus().dwCurrentState == SERVICE_RUNNING; }
    // Which build wrote its marker when it last started.
    std::string Marker() const { return ReadFileBytes(program_ + L".marker"); }
    const std::wstring& Program() const { return program_; }

private:
    static void Remove() {
        DWORD pid = ServiceStatus().dwProcessId;
        StopService();
        UninstallService();
        if (pid == 0) return;
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
        if (process) WaitForSingleObject(process.get(), 10000);
    }

    std::wstring program_;
    bool registered_ = false;
};

struct Reboots {
    static inline int calls = 0;
    static BOOL Record(UINT, DWORD) {
        ++calls;
        return TRUE;
    }
};

// Answers the dialog window as a person would: each page that comes up is
// photographed and the step's button pressed and released, as the dialog
// tests click. A page the script does not expect is ended with mrAbort, and
// so is a page that stays up after its click, so a fault fails the test
// instead of hanging it. Runs on a thread timer, which the modal loops
// serve.
class DialogScript {
public:
    struct Step {
        TDlgType kind;
        const wchar_t* button;
        std::wstring shot;  // PNG written under the build folder; empty: none
    };

    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 50, &Tick);
    }
    ~DialogScript() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // The pages that came up, in their order.
    std::vector<TDlgType> shown;
    bool Done() const { return next_ == steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->Look();
    }

    void Look() {
        if (!frmDialogs || !frmDialogs->Visible() || frmDialogs->ActiveDlg == dlgNone) {
            upTicks_ = 0;
            answered_ = false;
            return;
        }
        ++upTicks_;
        if (answered_) {
            if (upTicks_ > 100) frmDialogs->SetModalResult(mrAbort);  // 5 s after the click
            return;
        }
        if (upTicks_ < 3) return;  // painted first
        answered_ = true;
        upTicks_ = 0;
        const TDlgType kind = frmDialogs->ActiveDlg;
        shown.push_back(kind);
        if (next_ >= steps_.size() || steps_[next_].kind != kind) {
            frmDialogs->SetModalResult(mrAbort);
            return;
        }
        const Step& step = steps_[next_++];
        if (!step.shot.empty()) {
            SetForegroundWindow(frmDialogs->Handle());
            RedrawWindow(frmDialogs->Handle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            // The page as a person sees it: with its frame and shadow.
            RECT place{};
            GetWindowRect(frmDialogs->Handle(), &place);
            InflateRect(&place, kShadowShotMargin, kShadowShotMargin);
            TestDib picture(place.right - place.left, place.bottom - place.top);
            HDC screen = GetDC(nullptr);
            BitBlt(picture.dc, 0, 0, picture.width, picture.height, screen, place.left, place.top, SRCCOPY);
            ReleaseDC(nullptr, screen);
            EXPECT_TRUE(ShowsTheShadowAround(picture, kShadowShotMargin)) << Narrow(step.shot) << " is cut";
            pngwrite::Write(step.shot, picture.bits, picture.width, picture.height);
        }
        auto* button = dynamic_cast<TFcBmpButton*>(frmDialogs->FindComponent(step.button));
        if (!button) {
            frmDialogs->SetModalResult(mrAbort);
            return;
        }
        PostMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    static inline DialogScript* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
    int upTicks_ = 0;
    bool answered_ = false;
};

BOOL WINAPI NoTray(DWORD, PNOTIFYICONDATAW) { return TRUE; }

// The windows the road passes through, made as the program makes them, on
// a scratch store, with the site root and program folder of the test.
class UpdateRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testca::Env(L"VX_HTTPS_PORT").empty()) << "run through http_test_server.py (ctest)";
        for (const wchar_t* key : {kKeySettings, kKeyUpdate, kKeyRules}) StoreCreateKey(key);
        SiteRoot = SecureRoot();
        platform->siteRoot = &TestSiteRoot;
        ProgramFolder = program.path();
        platform->programFolder = &TestProgramFolder;
        // The journal and the logs go to a scratch folder, not the user's.
        DataFolder = data.path();
        platform->dataFolder = [] { return DataFolder; };
        // A fault ends within the test's time rather than the product's
        // ten minutes; the fake updater ends at once anyway.
        platform->downloadTimeLimitMs = 60000;
        platform->updaterWaitLimitMs = 60000;
        Reboots::calls = 0;
        platform->exitWindowsEx = &Reboots::Record;
        ShellNotifyIconHook = &NoTray;
        Globalparams = TGlobalparams{};
        CurrentLanguage = 0;
        DeleteFileW((ServedFolder() + L"requests.log").c_str());
        for (const wchar_t* name : {L"VX_FAKE_UPDATER_EXIT", L"VX_FAKE_UPDATER_SLEEP", L"VX_FAKE_UPDATER_SERVICE",
                                    L"VX_FAKE_UPDATER_SERVICE_FILE"})
            SetEnvironmentVariableW(name, nullptr);
    }
    void TearDown() override {
        RemoveDialogBridge();
        for (TCustomForm** form :
             {reinterpret_cast<TCustomForm**>(&frmDialogs), reinterpret_cast<TCustomForm**>(&frmSettings),
              reinterpret_cast<TCustomForm**>(&frmMain)}) {
            if (*form) (*form)->Free();
            *form = nullptr;
        }
        Application->SetMainForm(nullptr);
        ResetDialogBridge();
        ShellNotifyIconHook = &Shell_NotifyIconW;
        SetEnvironmentVariableW(L"VX_FAKE_UPDATER_SERVICE_FILE", nullptr);
        CurrentLanguage = 0;
    }

    // The main window shown on its settings page, with the dialog window.
    void Start() {
        frmMain = TCustomForm::New<TfrmMain>(Application);
        Application->SetMainForm(frmMain);
        frmSettings = TCustomForm::New<TfrmSettings>(Application);
        frmDialogs = TCustomForm::New<TfrmDialogs>(Application);
        InstallDialogBridge();
        frmMain->ShowMainWindow();
        frmMain->LbTab2Click(frmMain->LbTab2);
        Pump(80);
    }

    // A press and release on the settings page's UPDATE button, then the
    // road until the script's last page was answered and the check ended.
    static bool ClickUpdateAndWait(const DialogScript& script) {
        if (!frmSettings->FcBtnUpdate->Showing()) return false;
        HWND button = frmSettings->FcBtnUpdate->Handle();
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return PumpUntil([&] { return script.Done() && !MyUpdater->UpdateFlag; }, kRoadLimitMs);
    }

    // The update timer's turn, its handler called as the timer calls it.
    static void TimerCheck() {
        frmMain->TimerUpdateTimer(frmMain->TimerUpdate);
        PumpUntil([] { return !MyUpdater->UpdateFlag; }, 30000);
        Pump(300);  // a page would be up by now
    }

    static void Serve(const std::string& version) {
        CopyFileW(FAKE_UPDATER_EXE, (ServedFolder() + L"updater.bin").c_str(), FALSE);
        WriteFileBytes(ServedFolder() + L"version.xml",
                       VersionFile(version, Narrow(SecureRoot()) + "/updater.bin", FileDigestHex(FAKE_UPDATER_EXE)));
    }
    static std::string Requests() { return ReadFileBytes(ServedFolder() + L"requests.log"); }
    static bool Requested(const char* path) { return Requests().find(path) != std::string::npos; }
    static std::wstring Update(const wchar_t* name) { return StoreReadString(kKeyUpdate, name); }

    ScratchRegistry store{L"update_e2e"};
    PlatformScope platform;
    ScratchDir program{L"vxroad"};
    ScratchDir data{L"vxroaddata"};
    static inline std::wstring DataFolder;
};

TEST_F(UpdateRoadTest, TheSettingsPageUpdatesAndSwapsTheServiceAndARestartLaterDoesNotReboot) {
    ProductServiceStandIn service(program.path());
    ASSERT_TRUE(service.Running());
    ASSERT_EQ(service.Marker(), "A");
    const DWORD firstProcess = ServiceStatus().dwProcessId;
    DeleteFileW((service.Program() + L".marker").c_str());

    Serve("1.2.11.0");
    SetEnvironmentVariableW(L"VX_FAKE_UPDATER_SERVICE_FILE", FAKE_SERVICE_B_EXE);
    Start();
    DialogScript script({{dlgUpdate, L"FcBtnOk2", L"update_offer.png"},
                         {dlgUpdateOk, L"FcBtnOk2", L"update_loaded.png"}});  // "Restart later"
    ASSERT_TRUE(ClickUpdateAndWait(script));

    EXPECT_EQ(script.shown, (std::vector<TDlgType>{dlgUpdate, dlgUpdateOk}));
    const std::wstring folder = ProgramFolder + L"Update";
    EXPECT_EQ(ReadFileBytes(folder + L"\\updater.log"),
              Narrow(L"\"" + folder + L"\\updater.exe\" /VERYSILENT /NORESTART /SUPPRESSMSGBOXES /update " +
                     L"/updatepath=\"" + folder + L"\"\n"));
    EXPECT_EQ(Update(L"updatestage"), L"2");
    EXPECT_EQ(Update(L"avalablever"), L"1.2.11.0");
    // The service runs again, from the new program.
    EXPECT_TRUE(service.Running());
    EXPECT_NE(ServiceStatus().dwProcessId, firstProcess);
    EXPECT_EQ(service.Marker(), "B");
    EXPECT_EQ(ReadFileBytes(service.Program()), ReadFileBytes(FAKE_SERVICE_B_EXE));
    EXPECT_FALSE(FileExistsAt(folder + L"\\VantrelixFWSvc.exe"));
    EXPECT_FALSE(FileExistsAt(folder + L"\\updater.exe"));
    EXPECT_EQ(MyUpdater->VerOnDisk, L"1.2.11.0");
    EXPECT_EQ(Reboots::calls, 0);
    EXPECT_FALSE(frmDialogs->Visible());
}

TEST_F(UpdateRoadTest, NoNewerVersionIsToldOnlyWhenAskedAndADeclinedOfferQuietsTheTimer) {
    StoreWriteString(kKeyUpdate, L"avalablever", L"1.2.11.0");
    WriteFileBytes(ServedFolder() + L"version.xml", VersionFile("1.2.10.0", "", ""));
    Start();
    ASSERT_EQ(MyUpdater->AvalableVer, L"1.2.11.0");
    {
        DialogScript script({{dlgUpdateNo, L"FcBtnOk3", L"update_none.png"}});
        ASSERT_TRUE(ClickUpdateAndWait(script));
        EXPECT_EQ(script.shown, std::vector<TDlgType>{dlgUpdateNo});
    }
    EXPECT_EQ(Update(L"avalablever"), L"");
    EXPECT_EQ(frmSettings->LbSetUpdate2->Caption(), L"Available updates: no updates");

    // The timer's check asks the site and shows nothing.
    DeleteFileW((ServedFolder() + L"requests.log").c_str());
    {
        DialogScript script({});
        TimerCheck();
        EXPECT_TRUE(script.shown.empty());
    }
    EXPECT_TRUE(Requested("/files/version.xml"));

    // A newer version offered in Russian and declined: the decline is
    // stored, nothing is fetched, and the timer's next turn does not ask.
    Serve("1.2.11.0");
    CurrentLanguage = 1;
    frmDialogs->ChangeLanguage();
    {
        DialogScript script({{dlgUpdate, L"FcBtnCancel2", L"update_offer_ru.png"}});
        ASSERT_TRUE(ClickUpdateAndWait(script));
        EXPECT_EQ(script.shown, std::vector<TDlgType>{dlgUpdate});
    }
    int64_t declined = 0;
    ASSERT_TRUE(TryStrToInt64(Update(L"canceldt"), declined));
    EXPECT_LE(LocalUnixSeconds() - declined, 60);
    EXPECT_FALSE(Requested("/files/updater.bin"));
    EXPECT_FALSE(FileExistsAt(ProgramFolder + L"Update"));

    DeleteFileW((ServedFolder() + L"requests.log").c_str());
    {
        DialogScript script({});
        TimerCheck();
        EXPECT_TRUE(script.shown.empty());
    }
    EXPECT_FALSE(Requested("/files/version.xml"));
    EXPECT_TRUE(frmMain->TimerUpdate->Enabled());
    EXPECT_EQ(frmMain->TimerUpdate->Interval(), 21600000u);
    EXPECT_EQ(Reboots::calls, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; HandleTestCaArgument(argc, argv, code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
