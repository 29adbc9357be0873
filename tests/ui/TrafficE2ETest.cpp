// The program's once-a-second polling seen from outside, as the provider
// sees it: byte counters it wrote are taken and reset, a connectionless
// record that went quiet is deleted while a connection-oriented one stays,
// and the counters are reset with protection off as well. On the product's
// own tree in HKLM, with the fake shell on the test display.
#include <gtest/gtest.h>

#include <memory>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"

namespace {

const std::wstring kCounters = StorePath(kKeyTraffData, L"0123456789ABCDEF0123456789ABCDEF");
// A process that runs while the program polls (this one): the records of
// processes that have ended are not the program's to count.
const std::wstring kProcess =
    StorePath(kKeyConnections, L"0123456789ABCDEF0123456789ABCDEF_" + std::to_wstring(GetCurrentProcessId()));

class TrafficE2ETest : public ::testing::Test {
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
        StoreDeleteTree(L"");
        for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyTraffData, kKeyConnections, kKeyEvents, kKeySettings})
            ASSERT_TRUE(StoreCreateKey(key));
    }
    void TearDown() override {
        ui_.reset();
        StoreDeleteTree(L"");
    }

    void StartUi(const wchar_t* guardState) {
        StoreWriteString(kKeySettings, L"GuardState", guardState);
        ui_ = std::make_unique<ChildProcess>();
        ASSERT_TRUE(ui_->Start(BuiltProgram(VANTRELIX_EXE), L"-srvstart 7"));
        ASSERT_TRUE(WaitUntil([&] { return FindProcessWindow(ui_->Pid(), L"TfrmMain") != nullptr; }, 20000));
    }

    // The provider's counters, written as the provider adds them.
    static void WriteCounters(DWORD bytes) {
        StoreWriteString(kCounters, L"path", L"C:\\Apps\\web.exe");
        StoreWriteDword(kCounters, L"sendbytes", bytes);
        StoreWriteDword(kCounters, L"recvbytes", bytes);
    }
    static bool CountersTaken() {
        return StoreReadDword(kCounters, L"sendbytes", 1) == 0 && StoreReadDword(kCounters, L"recvbytes", 1) == 0;
    }

    std::unique_ptr<ChildProcess> ui_;
    static inline std::unique_ptr<SavedProductData> saved_;
    static inline std::unique_ptr<FakeShellSession> shell_;
};

TEST_F(TrafficE2ETest, CountersAreTakenAndQuietRecordsDeleted) {
    StartUi(L"1");
    WriteCounters(1000);
    EXPECT_TRUE(WaitUntil(CountersTaken, 2500));

    // Under Wine the tick count is the prefix's, shared with the program.
    const DWORD now = GetTickCount();
    StoreWriteString(kProcess, L"path", L"C:\\Apps\\web.exe");
    StoreWriteString(kProcess, L"12_10.0.0.1",
                     L"0_0_2_17_0_10.0.0.1_53_" + std::to_wstring(now - 40000) + L"_1700000000");
    StoreWriteString(kProcess, L"13_10.0.0.2",
                     L"0_0_1_6_1_10.0.0.2_80_" + std::to_wstring(now - 40000) + L"_1700000000");
    EXPECT_TRUE(WaitUntil([] { return !StoreValueExists(kProcess, L"12_10.0.0.1"); }, 2500));
    EXPECT_TRUE(StoreValueExists(kProcess, L"13_10.0.0.2"));
    EXPECT_TRUE(StoreValueExists(kProcess, L"path"));

    // Every second, not once.
    WriteCounters(77);
    EXPECT_TRUE(WaitUntil(CountersTaken, 2500));
    EXPECT_TRUE(ui_->Running());
}

TEST_F(TrafficE2ETest, CountersAreResetWithGuardOff) {
    StartUi(L"0");
    for (DWORD bytes : {1000u, 5u}) {
        WriteCounters(bytes);
        EXPECT_TRUE(WaitUntil(CountersTaken, 2500)) << bytes;
    }
    EXPECT_TRUE(ui_->Running());
}

}  // namespace
