// The main window's slow timers on the test display, with the real windows:
// the advert band drawn again after a downloaded text (from the scripted
// HTTPS server of the HTTP client's tests) and the self-check's warning in
// the dialog window. Pictures of both are written for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestCa.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Timer.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/TrayIcon.h"
#include "ui/VantrelixMain.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmMenu.h"
#include "ui/store/FirewallUnit.h"

namespace {

using testca::Env;

const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustTestCa);

std::wstring SiteRoot;
std::wstring TestSiteRoot() { return SiteRoot; }
std::wstring ProgramFolder;
std::wstring TestProgramFolder() { return ProgramFolder; }

// No notification area here: the tray icon's calls are answered as done.
BOOL WINAPI NoTray(DWORD, PNOTIFYICONDATAW) { return TRUE; }

// A picture as its size and 32-bit pixels, to see whether it was drawn anew.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

Picture PictureOf(TBitmap* bitmap) {
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(bitmap->Width(), bitmap->Height());
    copy.Canvas()->Draw(0, 0, bitmap);
    Picture p{copy.Width(), copy.Height(), {}};
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        memcpy(&p.pixels[static_cast<size_t>(y) * p.width], copy.ScanLine(y), p.width * 4u);
    return p;
}

class SlowTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env(L"VX_HTTPS_PORT").empty()) << "run through http_test_server.py (ctest)";
        for (const wchar_t* key : {kKeySettings, kKeyUpdate, kKeyRules}) StoreCreateKey(key);
        CurrentLanguage = 0;
        SetAdvertTexts(DefaultAdvertTexts());
        SiteRoot = L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/files";
        platform->siteRoot = &TestSiteRoot;
        ProgramFolder = program.path();
        platform->programFolder = &TestProgramFolder;
        ShellNotifyIconHook = &NoTray;
        // The windows as the program makes them, the dialog window answering
        // for the timers.
        frmMain = TCustomForm::New<TfrmMain>(Application);
        Application->SetMainForm(frmMain);
        frmMenu = TCustomForm::New<TfrmMenu>(Application);
        frmDialogs = TCustomForm::New<TfrmDialogs>(Application);
        InstallDialogBridge();
    }
    void TearDown() override {
        RemoveDialogBridge();
        FreeWindow(frmDialogs);
        FreeWindow(frmMenu);
        FreeWindow(frmMain);
        Application->SetMainForm(nullptr);
        ShellNotifyIconHook = &Shell_NotifyIconW;
        SetAdvertTexts(DefaultAdvertTexts());
    }

    std::wstring ServedFile(const wchar_t* name) const { return Env(L"VX_HTTP_FILES") + L"\\" + name; }

    ScratchRegistry store{L"slowtimers"};
    PlatformScope platform;
    ScratchDir program{L"vxslow"};
};

// ---- The advert band -------------------------------------------------------------

TEST_F(SlowTimersTest, ADownloadedAdvertIsStoredInstalledAndDrawn) {
    const TAdvertTexts defaults = AdvertTexts;
    frmMain->ShowMainWindow();
    PumpUntil([] { return IsWindowVisible(frmMain->Handle()) != FALSE; });
    ProcessMessages();
    const Picture before = PictureOf(frmMain->ImgAdvert3->Picture()->Bitmap());
    SaveWindowShot(frmMain->PanelBottom->Handle(), L"advert_band_before.png");

    const std::string reply =
        "[english]\r\nFast hosting\r\nServers close to your visitors\r\nfrom 2 a month\r\nhttps://hosting.example/\r\n";
    WriteFileBytes(ServedFile(L"rec.txt"), reply);
    frmMain->TimerAdvertTimer(nullptr);
    EXPECT_FALSE(frmMain->TimerAdvert->Enabled());
    EXPECT_EQ(frmMain->TimerAdvert->Interval(), 86400000u);
    ASSERT_TRUE(PumpUntil([&] { return AdvertTexts != defaults; }));

    EXPECT_EQ(Narrow(GetRegistryRoot(L"advt")), reply);
    const wchar_t* english[] = {L"Fast hosting", L"Servers close to your visitors", L"from 2 a month",
                                L"https://hosting.example/"};
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(AdvertTexts[row][0], english[row]) << row;
        EXPECT_EQ(AdvertTexts[row][1], defaults[row][1]) << row;
    }
    // One accepted text is enough for the run.
    EXPECT_FALSE(frmMain->TimerAdvert->Enabled());
    EXPECT_NE(PictureOf(frmMain->ImgAdvert3->Picture()->Bitmap()), before);
    // The wider band keeps its right edge and leaves the picture beside it.
    EXPECT_GT(frmMain->ImgAdvert3->Width(), 113);
    EXPECT_EQ(frmMain->ImgAdvert3->Left() + frmMain->ImgAdvert3->Width(), 540 + 113);
    EXPECT_LT(frmMain->ImgAdvert3->Left() + frmMain->ImgAdvert3->Width(), frmMain->ImgAdvert2->Left());
    RedrawWindow(frmMain->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ProcessMessages();
    SaveWindowShot(frmMain->PanelBottom->Handle(), L"advert_band_after.png");
}

TEST_F(SlowTimersTest, AFailedAdvertChangesNothingAndTriesAgainADayLater) {
    const std::wstring files = SiteRoot;
    struct Case {
        const char* what;
        std::wstring root;
        const char* file;  // rec.txt as served; none: the server's 404 page
    } cases[] = {
        {"a page without a language", files, "<html><body><h1>Maintenance</h1></body></html>"},
        {"an error page", files, nullptr},
        {"a dropped connection", L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/drop", nullptr},
    };
    const TAdvertTexts defaults = AdvertTexts;
    const Picture before = PictureOf(frmMain->ImgAdvert3->Picture()->Bitmap());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteRoot = c.root;
        if (c.file)
            WriteFileBytes(ServedFile(L"rec.txt"), c.file);
        else
            DeleteFileW(ServedFile(L"rec.txt").c_str());
        frmMain->TimerAdvertTimer(nullptr);
        EXPECT_FALSE(frmMain->TimerAdvert->Enabled());
        ASSERT_TRUE(PumpUntil([] { return frmMain->TimerAdvert->Enabled(); }));
        EXPECT_EQ(frmMain->TimerAdvert->Interval(), 86400000u);
        EXPECT_EQ(AdvertTexts, defaults);
        EXPECT_EQ(GetRegistryRoot(L"advt"), L"");
        EXPECT_EQ(PictureOf(frmMain->ImgAdvert3->Picture()->Bitmap()), before);
    }
}

// ---- The self-check --------------------------------------------------------------

// Answers the dialog's modal loop from inside it: once the dialog has been on
// screen for a few ticks, what it shows is kept, a picture is taken when one
// is asked for, and OK is pressed. A dialog that never shows is ended after
// 20 s, so a fault fails the test instead of hanging it.
struct ModalAnswer {
    static inline TDlgType kind = dlgNone;
    static inline std::wstring message;
    static inline const wchar_t* shot = nullptr;
    static inline int ticks = 0, shownTicks = 0;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!frmDialogs) return;
        ++ticks;
        if (!IsWindowVisible(frmDialogs->Handle())) {
            if (ticks > 400) frmDialogs->SetModalResult(mrAbort);
            return;
        }
        if (++shownTicks < 4) return;
        kind = frmDialogs->ActiveDlg;
        message = frmDialogs->LbMsg12->Caption();
        if (shot) {
            RedrawWindow(frmDialogs->Handle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            SaveWindowShot(frmDialogs->Handle(), shot);
        }
        frmDialogs->SetModalResult(mrOk);
    }

    // Runs the self-check with the answer standing by.
    static void RunSelfCheck(const wchar_t* picture = nullptr) {
        kind = dlgNone;
        message.clear();
        shot = picture;
        ticks = shownTicks = 0;
        UINT_PTR timer = SetTimer(nullptr, 0, 50, &Tick);
        frmMain->TimerSelfCheckTimer(nullptr);
        KillTimer(nullptr, timer);
    }
};

std::wstring Attention(const std::wstring& list) {
    std::wstring text = AttentionText[0];
    text.replace(text.find(L"%1"), 2, list);
    return text;
}

const wchar_t* const kFirewallFiles[] = {L"Quellmark.dll", L"Morvex.exe", L"VantrelixFWSvc.exe", L"x64\\Quellmark.dll",
                                         L"x64\\Morvex.exe"};

TEST_F(SlowTimersTest, TheSelfCheckWarnsOfMissingFilesInTheDialog) {
    struct Case {
        std::vector<std::wstring> missing;
        std::wstring list;  // empty: nothing is shown
        const wchar_t* picture;
    } cases[] = {
        {{L"Morvex.exe"}, L"Morvex.exe", nullptr},
        {{L"x64\\Morvex.exe"}, L"\\x64\\Morvex.exe", nullptr},
        {{L"Quellmark.dll", L"VantrelixFWSvc.exe", L"x64\\Quellmark.dll"},
         L"Quellmark.dll, VantrelixFWSvc.exe, \\x64\\Quellmark.dll",
         L"attention_missing_files.png"},
        {{}, L"", nullptr},
    };
    CreateDirectoryW((program / L"x64").c_str(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.list));
        for (const wchar_t* file : kFirewallFiles) WriteFileBytes(program / file, "x");
        for (const std::wstring& file : c.missing) DeleteFileW((program / file).c_str());
        frmMain->TimerSelfCheck->SetInterval(180000);
        ModalAnswer::RunSelfCheck(c.picture);
        EXPECT_EQ(ModalAnswer::kind, c.list.empty() ? dlgNone : dlgAttention);
        if (!c.list.empty()) {
            EXPECT_EQ(ModalAnswer::message, Attention(c.list));
        }
        EXPECT_EQ(frmMain->TimerSelfCheck->Interval(), 600000u);
        EXPECT_TRUE(frmMain->TimerSelfCheck->Enabled());
        EXPECT_EQ(frmDialogs->ActiveDlg, dlgNone);
    }
}

TEST_F(SlowTimersTest, AWarningDueDuringAQuestionComesAMinuteLater) {
    DeleteFileW((program / L"Morvex.exe").c_str());
    for (const wchar_t* file : {L"Quellmark.dll", L"VantrelixFWSvc.exe"}) WriteFileBytes(program / file, "x");
    // The question stands open, as the question poll shows it.
    ASSERT_TRUE(frmDialogs->SetActiveDlg(dlgAccess));
    frmDialogs->Show_();
    ProcessMessages();
    ModalAnswer::RunSelfCheck();
    EXPECT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    EXPECT_EQ(frmDialogs->LbMsg12->Caption().find(L"Morvex.exe"), std::wstring::npos);
    EXPECT_EQ(frmMain->TimerSelfCheck->Interval(), 60000u);
    EXPECT_TRUE(frmMain->TimerSelfCheck->Enabled());

    // Once it is answered, the warning comes, and then every ten minutes.
    frmDialogs->Hide_();
    ModalAnswer::RunSelfCheck();
    EXPECT_EQ(ModalAnswer::kind, dlgAttention);
    EXPECT_NE(ModalAnswer::message.find(L"Morvex.exe"), std::wstring::npos);
    EXPECT_EQ(frmMain->TimerSelfCheck->Interval(), 600000u);
}

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; HandleTestCaArgument(argc, argv, code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
