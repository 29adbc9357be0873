// The program itself, out of process, on the test display with the fake
// shell: one user interface per session, the show request of a second
// start, the end on the kill request, and the language chosen kept for the
// next start. The scenarios share the one product tree in HKLM, so they run
// one after another and each removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"
#include "tests/ui/UiTestSupport.h"

namespace {

std::wstring Ui() { return BuiltProgram(VANTRELIX_EXE); }

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Without a window manager Wine waits for every managed window that is hidden
// or destroyed; the program's windows are made unmanaged for the test.

class StartupE2ETest : public ::testing::Test {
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
        ASSERT_NE(FindWindowW(L"Progman", nullptr), nullptr) << "the fake shell did not start";
        // The tree as the tool's -ikeys leaves it, plus the settings.
        StoreDeleteTree(L"");
        for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyTraffData, kKeyConnections, kKeyEvents, kKeySettings})
            ASSERT_TRUE(StoreCreateKey(key));
    }
    void TearDown() override { StoreDeleteTree(L""); }

    // Starts the program as the service does and waits for its hidden main
    // window (it waits three seconds before it takes the instance mutex).
    HWND StartServiceInstance(ChildProcess& ui, const std::wstring& session) {
        EXPECT_TRUE(ui.Start(Ui(), L"-srvstart " + session));
        HWND window = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (window = FindProcessWindow(ui.Pid(), L"TfrmMain")) != nullptr; }, 20000));
        return window;
    }

    static inline std::unique_ptr<SavedProductData> saved_;
    static inline std::unique_ptr<FakeShellSession> shell_;
};

// The first shown top-level window in Z order.
HWND TopShownWindow() {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

TEST_F(StartupE2ETest, OneInstancePerSessionAndTheShowRequest) {
    ChildProcess first;
    HWND window = StartServiceInstance(first, L"1");
    ASSERT_NE(window, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Vantrelix Firewall UI");
    EXPECT_FALSE(IsWindowVisible(window));

    // The same session again: it waits its three seconds, finds the mutex, ends.
    {
        auto start = std::chrono::steady_clock::now();
        ChildProcess second(Ui(), L"-srvstart 1");
        EXPECT_TRUE(second.WaitForExit(10000));
        EXPECT_GE(MillisecondsSince(start), 3000);
        EXPECT_LT(MillisecondsSince(start), 6000);
        EXPECT_EQ(second.ExitCode(), 0u);
        EXPECT_TRUE(first.Running());
    }

    // Another session runs beside it.
    {
        ChildProcess other;
        EXPECT_NE(StartServiceInstance(other, L"2"), nullptr);
        EXPECT_TRUE(other.Running());
        EXPECT_TRUE(first.Running());
    }

    // The switch in capitals is no switch: like a start by the user, it shows
    // the running window and ends.
    {
        auto start = std::chrono::steady_clock::now();
        ChildProcess user(Ui(), L"-SRVSTART 1");
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 4000));
        EXPECT_LT(MillisecondsSince(start), 3000);
        EXPECT_TRUE(user.WaitForExit(4000));
        EXPECT_EQ(TopShownWindow(), window);
    }

    // The running instance pauses three seconds after a request before it
    // looks again.
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 3000));
    Sleep(4000);
    {
        auto start = std::chrono::steady_clock::now();
        ChildProcess user(Ui(), L"");
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 4000));
        EXPECT_LT(MillisecondsSince(start), 3000);
        EXPECT_TRUE(user.WaitForExit(4000));
        EXPECT_EQ(user.ExitCode(), 0u);
        EXPECT_EQ(TopShownWindow(), window);
    }
    EXPECT_TRUE(first.Running());
}

TEST_F(StartupE2ETest, WithoutARunningInstanceAUserStartJustEnds) {
    ChildProcess user(Ui(), L"");
    EXPECT_TRUE(user.WaitForExit(5000));
    EXPECT_EQ(user.ExitCode(), 0u);
}

// Holds the kill-request mutex for three seconds, as the tool's -killui does.
void HoldKillRequest() {
    UniqueHandle kill(CreateMutexW(nullptr, TRUE, kKillRequestMutexName));
    Sleep(3000);
}

TEST_F(StartupE2ETest, TheKillRequestEndsTheProgram) {
    ChildProcess ui;
    ASSERT_NE(StartServiceInstance(ui, L"1"), nullptr);
    Sleep(500);
    auto start = std::chrono::steady_clock::now();
    std::thread holder(HoldKillRequest);
    bool ended = ui.WaitForExit(4000);
    long long took = MillisecondsSince(start);
    holder.join();
    EXPECT_TRUE(ended);
    EXPECT_LT(took, 2500);
    EXPECT_EQ(ui.ExitCode(), 0u);
}

TEST_F(StartupE2ETest, TheToolsKillSwitchEndsTheProgram) {
    ChildProcess ui;
    HWND window = StartServiceInstance(ui, L"1");
    ASSERT_NE(window, nullptr);
    // Shown first: a shown window must not hold up the end either.
    ChildProcess user(Ui(), L"");
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 4000));
    EXPECT_TRUE(user.WaitForExit(4000));

    auto start = std::chrono::steady_clock::now();
    ChildProcess tool(BuiltProgram(MORVEX_EXE), L"-killui");
    bool ended = ui.WaitForExit(4000);
    long long took = MillisecondsSince(start);
    EXPECT_TRUE(ended);
    EXPECT_LT(took, 3000);
    EXPECT_TRUE(tool.WaitForExit(5000));
}

// The main window's help button opens the help page of the page showing, in
// the browser the user registered, with the address quoted.
TEST_F(StartupE2ETest, TheHelpButtonOpensTheHelpPageOfThePageShowing) {
    const std::wstring browser = BuiltProgram(UI_FAKE_BROWSER_EXE);
    const std::wstring log = BrowserLogPath(browser);
    DeleteFileW(log.c_str());
    HttpHandlerScope handler;
    handler.Set(L"\"" + browser + L"\" \"%1\"");

    ChildProcess ui;
    HWND window = StartServiceInstance(ui, L"1");
    ASSERT_NE(window, nullptr);
    ChildProcess user(Ui(), L"");
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 4000));
    EXPECT_TRUE(user.WaitForExit(4000));

    HWND help = FindNamedChild(window, L"FcBtnHelp");
    ASSERT_NE(help, nullptr);
    auto opened = [&](const std::wstring& path) {
        const std::string quoted = "\"https://www.vantrelix.example" + std::string(path.begin(), path.end()) + "\"";
        return WaitUntil([&] { return ReadFileBytes(log).find(quoted) != std::string::npos; }, 5000);
    };
    PostClick(help, 9, 9);
    EXPECT_TRUE(opened(L"/help.html"));

    // "STATISTICS" ends 33 pixels left of "SETTINGS", which starts at 580
    // on the top band: a click just left of that end shows the statistics.
    PostClick(window, 580 - 33 - 8, 46 + 8);
    PostClick(help, 9, 9);
    EXPECT_TRUE(opened(L"/help-stat"));
    DeleteFileW(log.c_str());
}

std::wstring WindowText(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// The language chosen in the settings page's list is stored, and the
// program started next comes up in it. The update button is a windowed
// button whose window text the toolkit keeps equal to its caption.
TEST_F(StartupE2ETest, TheChosenLanguageIsStoredAndTheNextStartUsesIt) {
    const auto startShown = [&](ChildProcess& ui) -> HWND {
        HWND window = StartServiceInstance(ui, L"1");
        if (!window) return nullptr;
        ChildProcess user(Ui(), L"");
        if (!WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000)) return nullptr;
        user.WaitForExit(4000);
        // "SETTINGS" starts at 580 on the top band; its page makes the
        // language list and the update button.
        PostClick(window, 580 + 8, 46 + 8);
        WaitUntil([&] { return FindNamedChild(window, L"FcBtnUpdate") != nullptr; }, 10000);
        return window;
    };
    {
        ChildProcess ui;
        HWND window = startShown(ui);
        ASSERT_NE(window, nullptr);
        HWND update = FindNamedChild(window, L"FcBtnUpdate");
        HWND languages = FindNamedChild(window, L"CBLang");
        ASSERT_NE(update, nullptr);
        ASSERT_NE(languages, nullptr);
        EXPECT_EQ(WindowText(update), L"UPDATE");
        // The choice as the list reports it to its page.
        SendMessageW(languages, CB_SETCURSEL, 1, 0);
        SendMessageW(GetParent(languages), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(languages), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(languages));
        EXPECT_TRUE(WaitUntil([] { return StoreReadString(kKeySettings, L"lang") == L"russian"; }, 10000));
        EXPECT_EQ(WindowText(update), L"ОБНОВИТЬ");
        std::thread holder(HoldKillRequest);
        const bool ended = ui.WaitForExit(10000);
        holder.join();
        EXPECT_TRUE(ended);  // else it is ended when the object goes
    }
    ChildProcess ui;
    HWND window = startShown(ui);
    ASSERT_NE(window, nullptr);
    HWND update = FindNamedChild(window, L"FcBtnUpdate");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(WindowText(update), L"ОБНОВИТЬ");
    EXPECT_EQ(StoreReadString(kKeySettings, L"lang"), L"russian");
}

}  // namespace
