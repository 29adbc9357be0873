// Opening web pages: the browser found in the registry, the command line it
// gets, the token it runs with and the addresses that start nothing.
#include <gtest/gtest.h>

#include "tests/ui/ProcessSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/app/Browser.h"
#include "ui/app/MakerSite.h"

#include <sddl.h>

namespace {

// The help address ends in a space, which the tests expect to be trimmed before the browser is
// started.
const std::wstring kGuardHelp =
    std::wstring(kMakerSite) + L"/help-custom/14-vklyuchenie-vyklyuchenie-zaschity-setevogo-ekrana.html ";

// The fake browser is built with the tests, and its log at BrowserLogPath records how it was
// started.
std::wstring FakeBrowser() { return BuiltProgram(UI_FAKE_BROWSER_EXE); }

std::string ReadLog() { return ReadFileBytes(BrowserLogPath(FakeBrowser())); }

// Every start the code asks for, without starting anything.
struct Starts {
    // The counters and the last arguments are static, so plain function pointers in the platform
    // table can reach them.
    static inline int asUser = 0, plain = 0, shell = 0;
    static inline HANDLE token = nullptr;
    static inline DWORD flags = 0;
    static inline void* environment = nullptr;
    static inline std::wstring commandLine, file, parameters;

    // The stub records the token, flags, environment and command line, then fails without starting
    // anything.
    static BOOL AsUser(HANDLE t, const wchar_t*, wchar_t* cl, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD f,
                       void* env, const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION*) {
        ++asUser;
        token = t;
        flags = f;
        environment = env;
        commandLine = cl;
        // Although the start fails, the tests still expect Total() to be 1, so a failed start is
        // not retried another way.
        return FALSE;
    }
    static BOOL Plain(const wchar_t*, wchar_t* cl, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD f, void* env,
                      const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION*) {
        ++plain;
        flags = f;
        environment = env;
        commandLine = cl;
        return FALSE;
    }
    // Verb, parameters and show mode are joined with "|" to be compared as one string. Any value
    // above 32 reports success for a shell execute, hence 42.
    static HINSTANCE Shell(HWND, const wchar_t* verb, const wchar_t* f, const wchar_t* p, const wchar_t*, int show) {
        ++shell;
        file = f;
        parameters = std::wstring(verb) + L"|" + p + L"|" + std::to_wstring(show);
        return reinterpret_cast<HINSTANCE>(42);
    }
    // Install resets every recorded value and routes all three start functions of the platform to
    // these stubs.
    static void Install(TUiPlatform& p) {
        asUser = plain = shell = 0;
        token = nullptr;
        environment = nullptr;
        flags = 0;
        commandLine.clear();
        file.clear();
        parameters.clear();
        p.createProcessAsUser = &AsUser;
        p.createProcess = &Plain;
        p.shellExecute = &Shell;
    }
    static int Total() { return asUser + plain + shell; }
};

// Session token lookups as the service would see them.
struct Tokens {
    static inline HANDLE next = nullptr;
    // Give always reports success and hands out `next`, even when that is null or
    // INVALID_HANDLE_VALUE.
    static BOOL Give(ULONG, HANDLE* t) {
        *t = next;
        return TRUE;
    }
    // None fails with ERROR_PRIVILEGE_NOT_HELD, as a lookup without the needed rights would.
    static BOOL None(ULONG, HANDLE*) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
};

class BrowserTest : public ::testing::Test {
protected:
    PlatformScope platform;
    HttpHandlerScope handler;
    void SetUp() override {
        // The log is deleted first, so ReadLog stays empty until the fake browser writes it.
        DeleteFileW(BrowserLogPath(FakeBrowser()).c_str());
        // The handler is registered with extra arguments, but LoggedStart expects only the program
        // and the address. The registered arguments are therefore not passed on.
        handler.Set(L"\"" + FakeBrowser() + L"\" -osint -url \"%1\"");
    }
    void TearDown() override { DeleteFileW(BrowserLogPath(FakeBrowser()).c_str()); }

    static std::string LoggedStart(const std::wstring& address) {
        // The expected log line holds the quoted program, the quoted address and a CRLF, encoded
        // as UTF-8.
        return WideToCodePage(L"\"" + FakeBrowser() + L"\" \"" + address + L"\"\r\n", CP_UTF8);
    }
};

const wchar_t kTrimmedGuardHelp[] =
    L"https://www.vantrelix.example/help-custom/14-vklyuchenie-vyklyuchenie-zaschity-setevogo-ekrana.html";

// Wine hands the program the user's token, as the console session's would
// be: the user's own registration is found and started as that user.
TEST_F(BrowserTest, TheUsersBrowserGetsItselfAndTheAddressQuoted) {
    // Here the platform's start functions are not stubbed, so a real process starts and the test
    // waits up to ten seconds for its log.
    OpenUrl(kGuardHelp);
    ASSERT_TRUE(WaitUntil([] { return !ReadLog().empty(); }, 10000));
    EXPECT_EQ(ReadLog(), LoggedStart(kTrimmedGuardHelp));
}

// Without a session token (a program that lacks the rights to ask for one)
// the machine's registration is used.
TEST_F(BrowserTest, WithoutATokenTheMachinesBrowserGetsTheAddressQuoted) {
    handler.SetMachineOnly(L"\"" + FakeBrowser() + L"\" \"%1\"");
    // With the token lookup failing, only the machine-wide registration is available.
    platform->queryUserToken = &Tokens::None;
    OpenUrl(kGuardHelp);
    ASSERT_TRUE(WaitUntil([] { return !ReadLog().empty(); }, 10000));
    EXPECT_EQ(ReadLog(), LoggedStart(kTrimmedGuardHelp));
}

TEST_F(BrowserTest, WithoutAHandlerTheAddressGoesThroughTheShell) {
    handler.Remove();
    for (bool token : {true, false}) {
        // The first round runs with the default token lookup, the second without a token; both
        // must end in the shell.
        if (!token) platform->queryUserToken = &Tokens::None;
        Starts::Install(*platform);
        TDefaultBrowser found = GetDefaultBrowser();
        EXPECT_EQ(found.browser, L"iexplore.exe");
        OpenUrl(L"https://www.vantrelix.example/");
        EXPECT_EQ(Starts::shell, 1);
        EXPECT_EQ(Starts::Total(), 1);
        EXPECT_EQ(Starts::file, L"iexplore.exe");
        // The shell is asked to "open" the address with SW_SHOWNORMAL.
        EXPECT_EQ(Starts::parameters, L"open|https://www.vantrelix.example/|" + std::to_wstring(SW_SHOWNORMAL));
    }
}

TEST_F(BrowserTest, ABrowserWithoutExeLeavesTheShellToIt) {
    // A registered command that names no .exe is not started directly and leaves the address to
    // the shell.
    handler.Set(L"winebrowser -nohome");
    Starts::Install(*platform);
    OpenUrl(L"http://a.example/");
    EXPECT_EQ(Starts::shell, 1);
    EXPECT_EQ(Starts::file, L"iexplore.exe");
}

TEST_F(BrowserTest, NoTokenStartsTheBrowserWithTheProgramsOwnRights) {
    handler.SetMachineOnly(L"\"" + FakeBrowser() + L"\" \"%1\"");
    // A null handle and INVALID_HANDLE_VALUE both count as having no token. The browser then
    // starts with CreateProcess and a null environment, which inherits this process's own.
    for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        Starts::Install(*platform);
        Tokens::next = none;
        platform->queryUserToken = &Tokens::Give;
        OpenUrl(L"https://www.vantrelix.example/help.html");
        EXPECT_EQ(Starts::plain, 1);
        EXPECT_EQ(Starts::Total(), 1);
        EXPECT_EQ(Starts::environment, nullptr);
        EXPECT_EQ(Starts::commandLine, L"\"" + FakeBrowser() + L"\" \"https://www.vantrelix.example/help.html\"");
    }
}

TEST_F(BrowserTest, AUserTokenStartsTheUsersBrowserAsThatUser) {
    // The session's token: here the test's own, duplicated as a primary token.
    UniqueHandle own;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.put()));
    HANDLE primary = nullptr;
    // CreateProcessAsUser needs a primary token, so the process token is duplicated as one.
    ASSERT_TRUE(DuplicateTokenEx(own.get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary));
    Tokens::next = primary;
    platform->queryUserToken = &Tokens::Give;

    // The user's own registration names another browser than the machine's.
    std::wstring userBrowser = L"C:\\Users\\Browser\\userbrowser.exe";
    handler.SetMachineOnly(L"\"" + FakeBrowser() + L"\" \"%1\"");
    // With a token, the per-user registration wins over the machine's.
    handler.SetUser(L"\"" + userBrowser + L"\" \"%1\"");

    Starts::Install(*platform);
    OpenUrl(L"https://www.vantrelix.example/help.html");

    EXPECT_EQ(Starts::asUser, 1);
    EXPECT_EQ(Starts::Total(), 1);
    EXPECT_EQ(Starts::token, primary);
    // CREATE_UNICODE_ENVIRONMENT tells the system that the environment block passed along is made
    // of wide characters.
    EXPECT_EQ(Starts::flags, static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(Starts::commandLine, L"\"" + userBrowser + L"\" \"https://www.vantrelix.example/help.html\"");
}

struct AddressCase {
    const wchar_t* address;
    const wchar_t* opened;  // nullptr: nothing starts
};

TEST_F(BrowserTest, OnlyPlainWebAddressesStartTheBrowser) {
    // The expected address is kGuardHelp without its trailing space.
    const std::wstring trimmedHelp = kGuardHelp.substr(0, kGuardHelp.size() - 1);
    // Surrounding whitespace is trimmed and the scheme's case is ignored. Quotes, inner
    // whitespace, other schemes, an empty host, an empty string and a missing scheme all start
    // nothing.
    const AddressCase cases[] = {
        {kGuardHelp.c_str(), trimmedHelp.c_str()},
        {L"  https://www.vantrelix.example/\t", L"https://www.vantrelix.example/"},
        {L"HTTP://A.EXAMPLE/x?y=1&z=%22", L"HTTP://A.EXAMPLE/x?y=1&z=%22"},
        {L"HtTpS://a.example", L"HtTpS://a.example"},
        {L"https://x/\" --new-window \"file:///c:/", nullptr},
        {L"https://x/\"", nullptr},
        {L"https://x/a b", nullptr},
        {L"https://x/a\tb", nullptr},
        {L"https://x/a\nb", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"file:///c:/windows/system32/calc.exe", nullptr},
        {L"ftp://a.example/", nullptr},
        {L"https://", nullptr},
        {L"", nullptr},
        {L"www.vantrelix.example", nullptr},
    };
    for (const AddressCase& c : cases) {
        Starts::Install(*platform);
        OpenUrl(c.address);
        // CleanWebAddress returns an empty string for each rejected address.
        EXPECT_EQ(CleanWebAddress(c.address), c.opened ? c.opened : L"") << std::wstring(c.address).size();
        if (c.opened) {
            EXPECT_EQ(Starts::Total(), 1);
            EXPECT_EQ(Starts::commandLine, L"\"" + FakeBrowser() + L"\" \"" + c.opened + L"\"");
        } else {
            // A rejected address must reach none of the three start functions.
            EXPECT_EQ(Starts::Total(), 0) << Starts::commandLine.size();
        }
    }
}

}  // namespace
