#include <gtest/gtest.h>

#include <cstdio>

#include "installer/MorvexMain.h"
#include "installer/OsInfo.h"
#include "tests/service/TestServices.h"
#include "tests/support/Scratch.h"

namespace {

// -isrv and -usrv against the real service manager, on a test-only name.
class ServiceSwitchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SweepLeftoverTestServices(); }
    void SetUp() override {
        platform_.serviceName = name_.c_str();
        UninstallService(name_);
    }
    void TearDown() override { UninstallService(name_); }
    int Run(std::vector<std::wstring> args) { return RunMorvex(args, platform_); }

    const std::wstring name_ = TestServiceName(L"morvex");
    MorvexPlatform platform_;
};

TEST_F(ServiceSwitchTest, RegistersTheQuotedPathAndRemovesAgain) {
    ASSERT_EQ(Run({L"-isrv", L"C:\\p q\\VantrelixFWSvc.exe"}), 0);
    // Quoted, so the manager never tries "C:\p" with "q\..." as argument.
    EXPECT_EQ(ReadServiceConfig(name_).binaryPath, L"\"C:\\p q\\VantrelixFWSvc.exe\" -srv");

    // An existing service keeps its command line; the switch still succeeds.
    EXPECT_EQ(Run({L"-isrv", L"C:\\other\\VantrelixFWSvc.exe"}), 0);
    EXPECT_EQ(ReadServiceConfig(name_).binaryPath, L"\"C:\\p q\\VantrelixFWSvc.exe\" -srv");

    // -usrv stops (it is not running) and deletes; a missing one is fine too.
    EXPECT_EQ(Run({L"-usrv"}), 0);
    EXPECT_EQ(OpenServiceError(name_), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(Run({L"-usrv"}), 0);
}

TEST_F(ServiceSwitchTest, MissingPathOrOtherCaseRegistersNothing) {
    for (std::vector<std::wstring> args : std::vector<std::vector<std::wstring>>{
             {L"-isrv"}, {L"-isrv", L""}, {L"-ISRV", L"C:\\x\\svc.exe"}, {L"-Isrv", L"C:\\x\\svc.exe"}}) {
        EXPECT_EQ(Run(args), 0);
        EXPECT_EQ(OpenServiceError(name_), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST)) << args[0];
    }
}

TEST(ServiceCommandLineTest, FullPathInQuotes) {
    ScratchDir folder(L"vx svc");
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    SetCurrentDirectoryW(folder.path().c_str());
    std::wstring relative = ServiceCommandLine(L"VantrelixFWSvc.exe");
    SetCurrentDirectoryW(cwd);

    EXPECT_EQ(relative, L"\"" + folder.path() + L"VantrelixFWSvc.exe\" -srv");
    EXPECT_EQ(ServiceCommandLine(L"C:\\p q\\VantrelixFWSvc.exe"), L"\"C:\\p q\\VantrelixFWSvc.exe\" -srv");
    EXPECT_EQ(ServiceCommandLine(L"\"C:\\p q\\VantrelixFWSvc.exe\""), L"\"C:\\p q\\VantrelixFWSvc.exe\" -srv");
}

TEST(OsInfoTest, SnapshotDescribesThisSystem) {
    const TOSInfo& info = OSInfo();
    EXPECT_EQ(&info, &OSInfo());  // taken once
    EXPECT_EQ(info.Platform(), static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(info.MajorVersion(), 5u);
    EXPECT_GE(info.GetTrueWindowsVersion(), info.MajorVersion() * 100);
    EXPECT_EQ(info.NativeArchitecture(), PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(info.Description().rfind(L"Windows " + std::to_wstring(info.MajorVersion()) + L".", 0), 0u);
    EXPECT_NE(info.Description().find(L"(x64)"), std::wstring::npos);
    // What this prefix's registry calls the system.
    EXPECT_NE(info.ProductName().find(L"Windows "), std::wstring::npos) << info.ProductName();
    printf("%ls, product type %lu, edition \"%ls\"\n", info.ProductName().c_str(),
           static_cast<unsigned long>(info.Product()), info.EditionString().c_str());
    // Wine answers a product type of a workstation edition.
    EXPECT_NE(info.Product(), 0u);
    EXPECT_FALSE(info.EditionString().empty());
}

}  // namespace
