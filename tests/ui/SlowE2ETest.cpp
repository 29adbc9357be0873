// The program itself, out of process on the test display with the fake
// shell: the fonts its first start installs into the prefix and a second
// start leaves alone, and the kill request while an update download trickles
// from the scripted HTTPS server.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"
#include "tests/support/TestCa.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "ui/network/FontInstall.h"

namespace {

using testca::Env;

const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustTestCa);

// The six fonts the program carries (the first six of its table; the
// others are not shipped), by file and by the name it registers.
const std::span<const TFontFile> kFonts(FontFiles.data(), 6);

std::wstring FontsFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::wstring(path) + L"\\";
}

// The registered file name, or empty when the value is missing.
std::wstring FontValue(const wchar_t* name) {
    wchar_t data[MAX_PATH] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSystemFontsKey, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return L"";
    return data;
}

// When a file was last changed (written, renamed or recreated), or zero when
// it is missing. Extraction gives a font the time stored in the archive, so
// its write time alone would not show a second extraction.
ULONGLONG ChangeTime(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    FILE_BASIC_INFO info = {};
    if (!file || !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info)) return 0;
    return static_cast<ULONGLONG>(info.ChangeTime.QuadPart);
}

bool AllFontsInstalled() {
    for (const TFontFile& f : kFonts)
        if (FontValue(f.displayName) != f.file || !FileExistsAt(FontsFolder() + f.file)) return false;
    return true;
}

// The smallest shown window of the top window's descendants that holds the
// point (client coordinates of the top window).
HWND ShownChildAt(HWND top, POINT at) {
    struct Search {
        POINT at;
        HWND found = nullptr;
        long long area = 0;
    } search{at};
    ClientToScreen(top, &search.at);
    EnumChildWindows(
        top,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            RECT r{};
            if (!IsWindowVisible(w) || !GetWindowRect(w, &r) || !PtInRect(&r, s->at)) return TRUE;
            const long long area = static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
            if (!s->found || area < s->area) {
                s->found = w;
                s->area = area;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class SlowE2ETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        saved_ = std::make_unique<SavedProductData>();
        shell_ = std::make_unique<FakeShellSession>(BuiltProgram(UI_FAKE_SHELL_EXE));
    }
    static void TearDownTestSuite() {
        shell_.reset();
        saved_.reset();
    }

    void SetUp() override {
        ASSERT_FALSE(Env(L"VX_HTTPS_PORT").empty()) << "run through http_test_server.py (ctest)";
        ASSERT_NE(FindWindowW(L"Progman", nullptr), nullptr) << "the fake shell did not start";
        // The tree as the tool's -ikeys leaves it, plus the settings.
        StoreDeleteTree(L"");
        for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyTraffData, kKeyConnections, kKeyEvents, kKeySettings})
            ASSERT_TRUE(StoreCreateKey(key));
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"VX_TEST_SITE_ROOT", nullptr);
        StoreDeleteTree(L"");
    }

    // Starts the program as the service does and waits until its message
    // loop runs: by then its windows are made and its fonts installed.
    static HWND StartServiceInstance(ChildProcess& ui, const std::wstring& exe) {
        EXPECT_TRUE(ui.Start(exe, L"-srvstart 1"));
        HWND window = nullptr;
        EXPECT_TRUE(WaitUntil(
            [&] {
                window = FindProcessWindow(ui.Pid(), L"TfrmMain");
                DWORD_PTR answer = 0;
                return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer);
            },
            30000));
        return window;
    }

    // Shows the running window as a start by the user does.
    static bool ShowWindowOf(HWND window) {
        ChildProcess user(BuiltProgram(VANTRELIX_EXE), L"");
        bool shown = WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000);
        user.WaitForExit(10000);
        return shown;
    }

    // Sends the kill request, as the tool's -killui does, and waits for the
    // end; how long it took, or -1 when the program is still running.
    static long long KillAndWait(ChildProcess& ui) {
        auto start = std::chrono::steady_clock::now();
        UniqueHandle kill(CreateMutexW(nullptr, TRUE, kKillRequestMutexName));
        if (!ui.WaitForExit(20000)) return -1;
        return MillisecondsSince(start);
    }

    static inline std::unique_ptr<SavedProductData> saved_;
    static inline std::unique_ptr<FakeShellSession> shell_;
};

// ---- Fonts ---------------------------------------------------------------------

TEST_F(SlowE2ETest, TheFirstStartInstallsTheFontsAndASecondStartWritesNothing) {
    // As on a machine that never had them.
    UniqueHKey fonts;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemFontsKey, 0, KEY_SET_VALUE, fonts.put()), ERROR_SUCCESS);
    for (const TFontFile& f : kFonts) {
        RegDeleteValueW(fonts.get(), f.displayName);
        const std::wstring path = FontsFolder() + f.file;
        RemoveFontResourceW(path.c_str());
        DeleteFileW(path.c_str());
        ASSERT_FALSE(FileExistsAt(path)) << "cannot remove " << std::string(path.begin(), path.end());
    }
    fonts.reset();

    {
        ChildProcess ui;
        HWND window = StartServiceInstance(ui, BuiltProgram(VANTRELIX_EXE));
        ASSERT_NE(window, nullptr);
        // Other test programs in this prefix may install them too; what is
        // checked is that they are all there, whole, after the start.
        EXPECT_TRUE(WaitUntil(AllFontsInstalled, 20000));
        for (const TFontFile& f : kFonts) {
            EXPECT_EQ(FontValue(f.displayName), f.file);
            const std::string installed = ReadFileBytes(FontsFolder() + f.file);
            const std::string shipped =
                ReadFileBytes(L"Z:\\usr\\share\\fonts\\truetype\\roboto\\unhinted\\" + std::wstring(f.file));
            EXPECT_FALSE(installed.empty());
            EXPECT_TRUE(installed == shipped) << std::string(f.file, f.file + wcslen(f.file));
        }
        // The overview in the installed fonts, for a person to look at.
        if (ShowWindowOf(window)) {
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Sleep(500);
            SaveWindowShot(window, L"main_overview_installed_fonts.png");
        }
        EXPECT_GE(KillAndWait(ui), 0);
    }

    std::vector<ULONGLONG> changed(kFonts.size());
    for (size_t i = 0; i < kFonts.size(); ++i) {
        changed[i] = ChangeTime(FontsFolder() + kFonts[i].file);
        EXPECT_NE(changed[i], 0u) << i;
    }
    {
        ChildProcess ui;
        ASSERT_NE(StartServiceInstance(ui, BuiltProgram(VANTRELIX_EXE)), nullptr);
        for (size_t i = 0; i < kFonts.size(); ++i) {
            EXPECT_EQ(ChangeTime(FontsFolder() + kFonts[i].file), changed[i]) << i;
            EXPECT_EQ(FontValue(kFonts[i].displayName), kFonts[i].file) << i;
        }
        EXPECT_GE(KillAndWait(ui), 0);
    }
}

// ---- The kill request during an update download ----------------------------------

TEST_F(SlowE2ETest, TheKillRequestEndsTheProgramWhileTheUpdateTrickles) {
    const std::wstring port = Env(L"VX_HTTPS_PORT");
    const std::wstring files = Env(L"VX_HTTP_FILES") + L"\\";
    const std::wstring trickle = L"/trickle/100000/200";
    WriteFileBytes(files + L"version.xml",
                   "<xml><version>1.2.11.0</version><url>https://localhost:" + std::string(port.begin(), port.end()) +
                       std::string(trickle.begin(), trickle.end()) + "</url><sha256>" + std::string(64, 'a') +
                       "</sha256></xml>");
    DeleteFileW((files + L"requests.log").c_str());
    SetEnvironmentVariableW(L"VX_TEST_SITE_ROOT", (L"https://localhost:" + port + L"/files").c_str());

    ChildProcess ui;
    HWND window = StartServiceInstance(ui, BuiltProgram(SITE_ROOT_UI_EXE));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShowWindowOf(window));
    // "SETTINGS" starts at 580 on the top band; the page's UPDATE button
    // (which carries no name) is the smallest window around (320, 408).
    PostClick(window, 600, 54);
    HWND update = nullptr;
    // Until the page shows, the smallest window there is the notebook.
    ASSERT_TRUE(WaitUntil(
        [&] {
            update = ShownChildAt(window, {320, 408});
            wchar_t cls[64] = {};
            return update && GetClassNameW(update, cls, 64) && std::wstring(cls) == L"TFcBmpButton";
        },
        10000));
    RECT place{};
    GetWindowRect(update, &place);
    PostClick(update, (place.right - place.left) / 2, (place.bottom - place.top) / 2);

    // The offer comes; OK starts the download.
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            dialog = FindProcessWindow(ui.Pid(), L"TfrmDialogs");
            return dialog && IsWindowVisible(dialog);
        },
        20000));
    HWND ok = FindNamedChild(dialog, L"FcBtnOk2");
    ASSERT_NE(ok, nullptr);
    PostClick(ok);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(files + L"requests.log").find("/trickle/") != std::string::npos; },
                          20000));
    Sleep(500);
    ASSERT_TRUE(ui.Running());

    const long long took = KillAndWait(ui);
    EXPECT_GE(took, 0) << "the program did not end";
    EXPECT_LT(took, 2500);
    // Nothing was saved or run.
    const std::wstring updateFolder = BuiltProgram(SITE_ROOT_UI_DIR) + L"\\Update\\";
    EXPECT_FALSE(FileExistsAt(updateFolder + L"updater.exe"));
    EXPECT_FALSE(FileExistsAt(updateFolder + L"updater.exe.part"));
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"updatestage"), L"");
}

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; HandleTestCaArgument(argc, argv, code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
