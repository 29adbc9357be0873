#include <gtest/gtest.h>

#include <vector>

#include "service/ServiceControl.h"
#include "tests/service/TestServices.h"

namespace {

// A name of its own per test: a service that is still stopping when it is
// deleted keeps its name taken until it has stopped.
std::wstring FreshServiceName() {
    static int count = 0;
    return TestServiceName(L"svc" + std::to_wstring(++count));
}

class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SweepLeftoverTestServices(); }
    void SetUp() override { UninstallService(name_); }
    void TearDown() override { UninstallService(name_); }

    const std::wstring name_ = FreshServiceName();
};

TEST_F(ServiceTest, RegistersAnOwnProcessAutoStartService) {
    const std::wstring command = L"\"C:\\Program Files\\Vantrelix\\VantrelixFWSvc.exe\" -srv";
    ASSERT_TRUE(InstallService(command, name_));
    ServiceConfig config = ReadServiceConfig(name_);
    ASSERT_TRUE(config.found);
    EXPECT_EQ(config.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.errorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(config.binaryPath, command);
    EXPECT_EQ(config.displayName, name_);
    EXPECT_EQ(config.account, L"LocalSystem");

    // An existing service is left as it is, and that counts as success.
    EXPECT_TRUE(InstallService(L"\"C:\\elsewhere\\other.exe\" -srv", name_));
    EXPECT_EQ(ReadServiceConfig(name_).binaryPath, command);
}

TEST_F(ServiceTest, RemovesExistingAndAcceptsMissing) {
    EXPECT_EQ(OpenServiceError(name_), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_TRUE(UninstallService(name_));

    ASSERT_TRUE(InstallService(L"\"C:\\x\\svc.exe\" -srv", name_));
    EXPECT_TRUE(UninstallService(name_));
    EXPECT_EQ(OpenServiceError(name_), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(ServiceTest, StopOfStoppedOrMissingServiceReturnsAtOnce) {
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(StopService(name_));  // missing
    ASSERT_TRUE(InstallService(L"\"C:\\x\\svc.exe\" -srv", name_));
    EXPECT_FALSE(StopService(name_));  // registered, never started
    EXPECT_LT(GetTickCount64() - start, 1000u);
}

TEST_F(ServiceTest, LaunchOfMissingServiceOrProgramFails) {
    EXPECT_FALSE(LaunchService(0, name_));
    ASSERT_TRUE(InstallService(L"\"C:\\no such folder\\svc.exe\" -srv", name_));
    EXPECT_FALSE(LaunchService(0, name_));
}

// A scripted service: status n is what the nth query answers, on a clock
// that only the sleeps move.
ULONGLONG g_now = 0;
std::vector<DWORD> g_sleeps;
int g_queries = 0;
SERVICE_STATUS (*g_script)(int n) = nullptr;
bool (*g_queryFails)(int n) = [](int) { return false; };

VOID WINAPI FakeSleep(DWORD ms) {
    g_sleeps.push_back(ms);
    g_now += ms;
}
ULONGLONG WINAPI FakeTick() { return g_now; }
BOOL WINAPI FakeQuery(SC_HANDLE, LPSERVICE_STATUS status) {
    int n = ++g_queries;
    if (g_queryFails(n)) return FALSE;
    *status = g_script(n);
    return TRUE;
}
BOOL WINAPI FakeControl(SC_HANDLE, DWORD control, LPSERVICE_STATUS status) {
    EXPECT_EQ(control, static_cast<DWORD>(SERVICE_CONTROL_STOP));
    *status = g_script(0);
    return TRUE;
}
BOOL WINAPI FakeStart(SC_HANDLE, DWORD count, LPCWSTR* args) {
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(args, nullptr);
    return TRUE;
}

SERVICE_STATUS Status(DWORD state, DWORD checkPoint, DWORD waitHint) {
    SERVICE_STATUS s = {};
    s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = state;
    s.dwCheckPoint = checkPoint;
    s.dwWaitHint = waitHint;
    return s;
}

ServicePlatform Scripted(SERVICE_STATUS (*script)(int), bool (*fails)(int) = [](int) { return false; }) {
    g_now = 1000000;
    g_sleeps.clear();
    g_queries = 0;
    g_script = script;
    g_queryFails = fails;
    ServicePlatform p;
    p.sleep = FakeSleep;
    p.tickCount = FakeTick;
    p.queryServiceStatus = FakeQuery;
    p.controlService = FakeControl;
    p.startService = FakeStart;
    return p;
}

struct WaitCase {
    const char* name;
    SERVICE_STATUS (*script)(int n);
    bool (*fails)(int n);
    bool reached;
    std::vector<DWORD> sleeps;
};

std::vector<DWORD> Repeat(DWORD ms, size_t n) { return std::vector<DWORD>(n, ms); }

TEST(ServiceWaitTest, SleepsATenthOfTheHintAndGivesUpWithoutProgress) {
    auto never = [](int) { return false; };
    const WaitCase cases[] = {
        // Progress every round, stopped at the third query.
        {"Progress",
         [](int n) { return n < 3 ? Status(SERVICE_STOP_PENDING, n + 1, 30000) : Status(SERVICE_STOPPED, 0, 0); },
         never, true, Repeat(3000, 3)},
        // A tenth of a short hint is less than a second: one second.
        {"ShortHint",
         [](int n) { return n < 2 ? Status(SERVICE_STOP_PENDING, n + 1, 500) : Status(SERVICE_STOPPED, 0, 0); },
         never, true, Repeat(1000, 2)},
        // A tenth of a long hint is more than ten seconds: ten seconds.
        {"LongHint",
         [](int n) { return n < 2 ? Status(SERVICE_STOP_PENDING, n + 1, 600000) : Status(SERVICE_STOPPED, 0, 0); },
         never, true, Repeat(10000, 2)},
        // The check point grows twice, then stops: the wait ends once more
        // than a whole wait hint passed without progress (2 + 5 rounds).
        {"StuckCheckPoint", [](int n) { return Status(SERVICE_STOP_PENDING, n < 2 ? n + 1 : 3, 4000); }, never,
         false, Repeat(1000, 7)},
        // Progress forever: the overall limit ends it.
        {"EndlessProgress", [](int n) { return Status(SERVICE_STOP_PENDING, n + 1, 20000); }, never, false,
         Repeat(2000, kServiceWaitLimitMs / 2000)},
        // A wait hint of 49 days, without progress: still the overall limit.
        {"HugeHint", [](int) { return Status(SERVICE_STOP_PENDING, 1, 0xFFFFFFFF); }, never, false,
         Repeat(10000, kServiceWaitLimitMs / 10000)},
        // A failed status query ends the wait.
        {"QueryFails", [](int n) { return Status(SERVICE_STOP_PENDING, n + 1, 30000); },
         [](int n) { return n == 2; }, false, Repeat(3000, 2)},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServicePlatform p = Scripted(c.script, c.fails);
        SERVICE_STATUS status = c.script(0);
        EXPECT_EQ(WaitForServiceState(nullptr, SERVICE_STOPPED, status, p), c.reached);
        EXPECT_EQ(g_sleeps, c.sleeps);
    }
}

TEST_F(ServiceTest, StopAndLaunchWaitThroughTheStatusLoop) {
    ASSERT_TRUE(InstallService(L"\"C:\\x\\svc.exe\" -srv", name_));

    ServicePlatform stop = Scripted(
        [](int n) { return n < 2 ? Status(SERVICE_STOP_PENDING, n + 1, 20000) : Status(SERVICE_STOPPED, 0, 0); });
    EXPECT_TRUE(StopService(name_, stop));
    EXPECT_EQ(g_sleeps, Repeat(2000, 1));

    ServicePlatform launch = Scripted(
        [](int n) { return n < 3 ? Status(SERVICE_START_PENDING, n, 5000) : Status(SERVICE_RUNNING, 0, 0); });
    EXPECT_TRUE(LaunchService(0, name_, launch));
    EXPECT_EQ(g_sleeps, Repeat(1000, 2));
}

}  // namespace

namespace {

// The test service program; the build passes its Unix path, which Wine
// maps to Z:.
std::wstring TestServiceExe() {
    std::wstring path;
    for (const char* c = TEST_SERVICE_EXE; *c; ++c) path += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
    return path.rfind(L"\\", 0) == 0 ? L"Z:" + path : path;
}

DWORD CurrentState(const std::wstring& name) {
    SERVICE_STATUS status = {};
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS) : nullptr;
    if (service) QueryServiceStatus(service, &status);
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return status.dwCurrentState;
}

class RunningServiceTest : public ServiceTest {
protected:
    void TearDown() override {
        StopService(name_);
        ServiceTest::TearDown();
    }
};

TEST_F(RunningServiceTest, LaunchWaitsUntilRunningAndStopUntilStopped) {
    ASSERT_TRUE(InstallService(L"\"" + TestServiceExe() + L"\" -stopsteps 3", name_));
    ASSERT_TRUE(LaunchService(0, name_));
    EXPECT_EQ(CurrentState(name_), static_cast<DWORD>(SERVICE_RUNNING));

    EXPECT_TRUE(StopService(name_));
    EXPECT_EQ(CurrentState(name_), static_cast<DWORD>(SERVICE_STOPPED));

    // Stopped now: the stop control fails and the routine returns at once.
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(StopService(name_));
    EXPECT_LT(GetTickCount64() - start, 900u);  // one round of the loop would sleep 1000 ms
}

// The updater starts the service again after a failed swap, when it may
// never have stopped: the start call fails, nothing waits, it keeps running.
TEST_F(RunningServiceTest, LaunchOfARunningServiceFailsAtOnce) {
    ASSERT_TRUE(InstallService(L"\"" + TestServiceExe() + L"\" -stopsteps 1", name_));
    ASSERT_TRUE(LaunchService(0, name_));
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(LaunchService(0, name_));
    EXPECT_LT(GetTickCount64() - start, 900u);
    EXPECT_EQ(CurrentState(name_), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(RunningServiceTest, StopGivesUpOnAServiceThatMakesNoProgress) {
    ASSERT_TRUE(InstallService(L"\"" + TestServiceExe() + L"\" -stuck", name_));
    ASSERT_TRUE(LaunchService(0, name_));
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(StopService(name_));
    ULONGLONG took = GetTickCount64() - start;
    // No progress within its 1500 ms wait hint: about two one-second rounds,
    // well before the service would finish on its own.
    EXPECT_GE(took, 1500u);
    EXPECT_LT(took, 6000u);
    EXPECT_EQ(CurrentState(name_), static_cast<DWORD>(SERVICE_STOP_PENDING));
}

}  // namespace
