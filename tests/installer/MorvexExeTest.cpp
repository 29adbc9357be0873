// The real Morvex.exe, run under Wine for each switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/Text.h"
#include "installer/MorvexMain.h"
#include "installer/QuitSignal.h"
#include "tests/service/TestServices.h"
#include "tests/support/SavedTree.h"
#include "tests/support/Scratch.h"

namespace {

// The build passes the Unix path of the program; Wine maps / to Z:.
std::wstring MorvexExe() {
    std::wstring path = CodePageToWide(MORVEX_EXE, CP_UTF8);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path.rfind(L"\\", 0) == 0 ? L"Z:" + path : path;
}

struct Started {
    UniqueHandle process;
    ULONGLONG startTick = 0;
};

Started Start(const std::wstring& arguments) {
    std::wstring command = L"\"" + MorvexExe() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    Started started;
    started.startTick = GetTickCount64();
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                       &pi)) {
        CloseHandle(pi.hThread);
        started.process.reset(pi.hProcess);
    } else {
        std::fprintf(stderr, "could not start Morvex.exe %ls: error %lu\n", arguments.c_str(), GetLastError());
    }
    return started;
}

// The exit code, or -1 when it could not be run or did not end in time.
int Finish(Started& started) {
    if (!started.process) return -1;
    if (WaitForSingleObject(started.process.get(), 20000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "Morvex.exe did not end within 20 s\n");
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(started.process.get(), &code);
    return static_cast<int>(code);
}

int RunExe(const std::wstring& arguments) {
    Started started = Start(arguments);
    return Finish(started);
}

// The subsystem in the program's PE header.
WORD Subsystem(const std::wstring& exe) {
    std::ifstream in(WideToCodePage(exe, CP_ACP), std::ios::binary);
    IMAGE_DOS_HEADER dos = {};
    in.read(reinterpret_cast<char*>(&dos), sizeof dos);
    IMAGE_NT_HEADERS nt = {};
    in.seekg(dos.e_lfanew);
    in.read(reinterpret_cast<char*>(&nt), sizeof nt);
    return in ? nt.OptionalHeader.Subsystem : 0;
}

TEST(MorvexExeTest, IsAWindowsProgramWithoutConsole) { EXPECT_EQ(Subsystem(MorvexExe()), IMAGE_SUBSYSTEM_WINDOWS_GUI); }

bool KillMutexExists() {
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, kKillRequestMutexName));
    return static_cast<bool>(mutex);
}

TEST(MorvexExeTest, SwitchesWithoutEffectEndWithZeroAndBadOnesWithOne) {
    ASSERT_NE(GetFileAttributesW(MorvexExe().c_str()), INVALID_FILE_ATTRIBUTES) << MorvexExe();
    ScratchDir folder(L"vx exe");
    std::ofstream(WideToCodePage(folder / L"Quellmark.dll", CP_ACP)) << "MZ";

    struct Case {
        std::wstring arguments;
        int exitCode;
    } const cases[] = {
        {L"", 0},
        {L"-I \"" + folder / L"Quellmark.dll\"", 0},  // compared case-sensitively
        {L"-ixml", 0},
        {L"-unknown", 0},
        {L"-i", 0},     // no path: not even the removal runs
        {L"-isrv", 0},  // no path: nothing registered
        {L"-u", 0},     // nothing of ours in the catalog
        {L"-i \"" + folder / L"Missing.dll\"", 1},
        // Wine accepts the catalog entries and keeps none of them, so the
        // layered entry is not found after its install.
        {L"-i \"" + folder / L"Quellmark.dll\"", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RunExe(c.arguments), c.exitCode) << c.arguments;
}

// The real program knows only the product's own service name: it is
// removed again however the test ends.
struct ProductServiceCleanup {
    ProductServiceCleanup() { UninstallService(); }
    ~ProductServiceCleanup() { UninstallService(); }
};

TEST(MorvexExeTest, RegistersAndRemovesTheService) {
    ProductServiceCleanup cleanup;
    ASSERT_EQ(RunExe(L"-isrv \"C:\\Program Files\\Vantrelix\\VantrelixFWSvc.exe\""), 0);
    ServiceConfig config = ReadServiceConfig(kServiceName);
    EXPECT_EQ(config.binaryPath, L"\"C:\\Program Files\\Vantrelix\\VantrelixFWSvc.exe\" -srv");
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));

    EXPECT_EQ(RunExe(L"-isrv \"C:\\Other\\VantrelixFWSvc.exe\""), 0);
    EXPECT_EQ(ReadServiceConfig(kServiceName).binaryPath, config.binaryPath);

    EXPECT_EQ(RunExe(L"-usrv"), 0);
    EXPECT_EQ(OpenServiceError(kServiceName), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(RunExe(L"-usrv"), 0);
}

TEST(MorvexExeTest, CreatesTheKeysInThe32BitViewWithTheOpenDacl) {
    SavedProductTree tree;  // the keys -ikeys makes go again
    ASSERT_EQ(RunExe(L"-ikeys"), 0);
    for (const wchar_t* name : {L"Rules_old", L"Apps", L"TraffData", L"Connections", L"Events"}) {
        SCOPED_TRACE(name);
        std::wstring path = std::wstring(kRegistryRoot) + L"\\" + name;
        UniqueHKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.put()),
                  ERROR_SUCCESS);
        // The 32-bit view of a 64-bit system is the Wow6432Node branch.
        UniqueHKey native;
        std::wstring redirected = L"SOFTWARE\\Wow6432Node\\VantrelixFirewall\\" + std::wstring(name);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, redirected.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, native.put()),
                  ERROR_SUCCESS);

        DWORD size = 0;
        RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
        std::vector<BYTE> sd(size);
        ASSERT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd.data(), &size), ERROR_SUCCESS);
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(sd.data(), &present, &dacl, &defaulted));
        ASSERT_TRUE(present && dacl);
        ASSERT_EQ(dacl->AceCount, 1);
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(ace->Mask, 0x1FFFFFu);
        BYTE world[SECURITY_MAX_SID_SIZE];
        DWORD worldSize = sizeof world;
        CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize);
        EXPECT_TRUE(EqualSid(&ace->SidStart, world));
    }
    EXPECT_EQ(RunExe(L"-ikeys"), 0);  // again: same result
}

// In-process, on a clock that only the sleeps move: the mutex exists while
// the signal holds it, in steps of 100 ms up to 3000 ms.
ULONGLONG g_now = 0;
int g_sleeps = 0;
int g_sleepsWithMutex = 0;
VOID WINAPI CountingSleep(DWORD ms) {
    EXPECT_EQ(ms, 100u);
    ++g_sleeps;
    if (KillMutexExists()) ++g_sleepsWithMutex;
    g_now += ms;
}
ULONGLONG WINAPI FakeTick() { return g_now; }

TEST(MorvexExeTest, KillSignalHoldsTheMutexForThreeSeconds) {
    g_now = 0;
    g_sleeps = g_sleepsWithMutex = 0;
    MorvexPlatform p;
    p.sleep = CountingSleep;
    p.tickCount = FakeTick;
    ASSERT_FALSE(KillMutexExists());
    EXPECT_EQ(RunMorvex({L"-killui"}, p), 0);
    EXPECT_EQ(g_sleeps, 31);  // 0, 100, ... 3000 ms
    EXPECT_EQ(g_sleepsWithMutex, g_sleeps);
    EXPECT_FALSE(KillMutexExists());

    // The real program, seen from this process.
    Started killui = Start(L"-killui");
    ASSERT_TRUE(killui.process);
    while (!KillMutexExists() && GetTickCount64() - killui.startTick < 5000) Sleep(10);
    const ULONGLONG seen = GetTickCount64();
    while (KillMutexExists() && GetTickCount64() - seen < 6000) Sleep(10);
    const ULONGLONG gone = GetTickCount64();
    printf("kill mutex seen %llu ms after the start, then held for %llu ms\n", seen - killui.startTick, gone - seen);
    // Seen for nearly the whole hold: it could be opened right after it was
    // made. How long Wine takes to start a process, and how late a loaded
    // machine lets this process look, are not the tool's, so the bounds
    // are loose; the exact hold is pinned on the clock above.
    EXPECT_LT(seen - killui.startTick, 2500u);
    EXPECT_GE(gone - seen, 2700u);
    EXPECT_LT(gone - seen, 4000u);
    EXPECT_EQ(Finish(killui), 0);
    EXPECT_FALSE(KillMutexExists());
}

}  // namespace
