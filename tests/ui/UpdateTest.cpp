// The update road, the advert download, the self-check and the fonts. The
// network cases run against the scripted HTTPS server of the toolkit's
// client tests (http_test_server.py serves this test's files folder), with
// its test CA trusted for the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/support/TestCa.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/UpdateTestSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Streams.h"
#include "toolkit/core/Threads.h"
#include "ui/app/ResourceLoad.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/network/FontInstall.h"
#include "ui/network/SelfCheck.h"
#include "ui/network/uThreadAdvert.h"
#include "ui/network/uThreadUpdate.h"
#include "ui/store/FirewallUnit.h"
#include "zip/ZipArchiver.h"

namespace {

using testca::Env;

// Registering through a namespace-scope constant makes the test CA trusted before RUN_ALL_TESTS
// starts any test; gtest takes ownership of the environment object.
const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustTestCa);

// --- Versions and the version file ---

TEST(UpdateVersionTest, ComparesFourNumbersAsNumbers) {
    // One comparison: newer says whether a counts as newer than b.
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool newer;
    } cases[] = {
        {L"1.2.11.0", L"1.2.10.0", true},  {L"2.0.0.0", L"1.2.10.0", true},  {L"1.2.10.0", L"1.2.10.0", false},
        {L"1.3", L"1.2.10.0", false},      {L"1.2.x.0", L"1.2.10.0", false}, {L"", L"1.2.10.0", false},
        {L"1.2.10.10", L"1.2.10.9", true}, {L"1.2.9.0", L"1.2.10.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TMyUpdater::CompareVerStr(c.a, c.b), c.newer) << Narrow(c.a);
}

// The version file is searched for tags regardless of case, and the version text is trimmed of
// surrounding spaces.
TEST(UpdateVersionTest, ReadsTheVersionFileAsWritten) {
    ScratchRegistry store{L"update_parse"};
    TMyUpdater u;
    // Upper-case tags, padding and a CRLF between the tags still give the bare version and
    // address; with no sha256 tag, HasSha256 stays false.
    u.XMLText = L"<X><VERSION> 1.2.11.0 </VERSION>\r\n<URL>https://h/u.exe</URL></X>";
    u.ParseVersionXml();
    EXPECT_EQ(u.VerStr, L"1.2.11.0");
    EXPECT_EQ(u.Url, L"https://h/u.exe");
    EXPECT_FALSE(u.HasSha256);

    // The url is only looked for after the version.
    u.XMLText = L"<url>https://h/u.exe</url><version>1.2.11.0</version>";
    u.ParseVersionXml();
    EXPECT_EQ(u.VerStr, L"1.2.11.0");
    EXPECT_EQ(u.Url, L"");
}

// A digest counts only as exactly 64 hex digits between sha256 tags of any case, with surrounding
// whitespace allowed; 63 or 65 digits, a non-hex character or a missing closing tag are refused.
TEST(UpdateVersionTest, TakesOnlyAWellFormedDigest) {
    const std::wstring hex(64, L'a');
    struct Case {
        std::wstring text;
        bool ok;
    } cases[] = {
        {L"<sha256>" + hex + L"</sha256>", true},
        {L"<SHA256>  " + hex + L"\r\n</Sha256><version>1</version>", true},
        {L"<sha256>" + hex.substr(1) + L"</sha256>", false},
        {L"<sha256>" + hex + L"a</sha256>", false},
        {L"<sha256>" + hex.substr(1) + L"g</sha256>", false},
        {L"<sha256>" + hex, false},
        {L"", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a zeroed digest, so a failed parse cannot be confused with a
        // leftover from the previous case.
        TSha256Digest d = {};
        EXPECT_EQ(ParseVersionSha256(c.text, d), c.ok) << Narrow(c.text);
    }
}

TEST(UpdateVersionTest, DownloadsOnlyOverHttpsFromTheSameHostWithADigest) {
    PlatformScope platform;
    // The site root must be set before the updater is built, since the version address is already
    // fixed right after construction.
    SiteRoot = L"https://Updates.Example.com";
    platform->siteRoot = &TestSiteRoot;
    TMyUpdater u;
    EXPECT_EQ(u.XMLUrl, L"https://Updates.Example.com/version.xml");
    // One address check: withDigest stands for HasSha256, allowed for the expected DownloadAllowed
    // result.
    struct Case {
        const wchar_t* url;
        bool withDigest;
        bool allowed;
    } cases[] = {
        {L"https://updates.example.com/u.exe", true, true},
        {L"https://UPDATES.example.com:443/a/u.exe", true, true},
        {L"http://updates.example.com/u.exe", true, false},
        {L"https://other.example.com/u.exe", true, false},
        {L"https://updates.example.com.evil.test/u.exe", true, false},
        {L"https://updates.example.com/u.exe", false, false},
        {L"", true, false},
    };
    // The host is compared without regard to case and an explicit :443 still matches; plain http,
    // another host, a name that only starts with the site's host, a missing digest or an empty
    // address is refused.
    for (const Case& c : cases) {
        u.Url = c.url;
        u.HasSha256 = c.withDigest;
        EXPECT_EQ(u.DownloadAllowed(), c.allowed) << Narrow(c.url);
    }
}

// The canceldt value is a decimal count of seconds, and a checks hold-back needs it to be within a
// day of now.
TEST(UpdateTimerTest, ADeclinedOfferHoldsChecksBackForADay) {
    ScratchRegistry store{L"update_cancel"};
    PlatformScope platform;
    EXPECT_FALSE(UpdateDeclinedRecently());  // no Update key
    int64_t now = LocalUnixSeconds();
    struct Case {
        std::wstring value;
        bool held;
    } cases[] = {
        {std::to_wstring(now - 3600), true},
        {std::to_wstring(now + 3600), true},
        {std::to_wstring(now - 86400), false},
        {L"yesterday", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        StoreWriteString(kKeyUpdate, L"canceldt", c.value);
        EXPECT_EQ(UpdateDeclinedRecently(), c.held) << Narrow(c.value);
    }
}

// --- The final steps: the updater run and the service swap ---

class FinalUpdatesTest : public ::testing::Test {
protected:
    // The folder static is set before the updater is made, since the updater's paths come from the
    // program folder hook; the expected log below puts the update folder at the program folder
    // plus Update.
    void SetUp() override {
        ProgramFolder = program.path();
        platform->programFolder = &TestProgramFolder;
        updater = std::make_unique<TMyUpdater>();
        ForceDirectoriesW(updater->UpdaterExePath);
        CopyFileW(std::wstring(FAKE_UPDATER_EXE).c_str(), updater->UpdaterFile().c_str(), FALSE);
        // The digest of the copied fake updater is stored as if the version file had supplied it,
        // so the check before running it passes.
        ASSERT_TRUE(Sha256OfFile(updater->UpdaterFile(), updater->Sha256));
        updater->HasSha256 = true;
        // These variables steer the fake updater; clearing them keeps one test's exit code, delay
        // or service copy out of the next.
        for (const wchar_t* name : {L"VX_FAKE_UPDATER_EXIT", L"VX_FAKE_UPDATER_SLEEP", L"VX_FAKE_UPDATER_SERVICE"})
            SetEnvironmentVariableW(name, nullptr);
    }
    void TearDown() override {
        for (const wchar_t* name : {L"VX_FAKE_UPDATER_EXIT", L"VX_FAKE_UPDATER_SLEEP", L"VX_FAKE_UPDATER_SERVICE"})
            SetEnvironmentVariableW(name, nullptr);
    }

    // updater.log is written by the fake updater and holds the command line it was started with.
    std::string Log() { return ReadFileBytes(updater->UpdaterExePath + L"updater.log"); }
    std::wstring Stage() { return StoreReadString(kKeyUpdate, L"updatestage"); }

    // The hook is a plain function pointer, so it can reach the folder only through static
    // storage, not through the fixture.
    static inline std::wstring ProgramFolder;
    static std::wstring TestProgramFolder() { return ProgramFolder; }

    // Members are destroyed in reverse order, so the updater goes first, before the scratch
    // folder, the platform hooks and the scratch registry it uses.
    ScratchRegistry store{L"update_final"};
    PlatformScope platform;
    ScratchDir program{L"vxupd"};
    std::unique_ptr<TMyUpdater> updater;
};

TEST_F(FinalUpdatesTest, RunsTheUpdaterWithItsCommandLineAndMovesTheStageOn) {
    ASSERT_TRUE(updater->FinalUpdates());
    const std::wstring folder = ProgramFolder + L"Update";
    // The update folder appears quoted in the program path and again in /updatepath, there without
    // a trailing backslash; the fake updater logs the line with a newline.
    const std::wstring expected = L"\"" + folder +
                                  L"\\updater.exe\" /VERYSILENT /NORESTART /SUPPRESSMSGBOXES /update " +
                                  L"/updatepath=\"" + folder + L"\"\n";
    EXPECT_EQ(Log(), Narrow(expected));
    EXPECT_EQ(Stage(), L"2");
    // After a successful run the stage is 2 and the updater file has been deleted.
    EXPECT_FALSE(FileExistsAt(updater->UpdaterFile()));
}

TEST_F(FinalUpdatesTest, AFailedOrHangingUpdaterIsNoSuccess) {
    // A non-zero exit leaves the stage unset, but the updater file is still removed because the
    // process ended.
    SetEnvironmentVariableW(L"VX_FAKE_UPDATER_EXIT", L"3");
    EXPECT_FALSE(updater->FinalUpdates());
    EXPECT_EQ(Stage(), L"");
    EXPECT_FALSE(FileExistsAt(updater->UpdaterFile()));  // it ended, so it goes

    // The failed run above deleted the updater, so it is copied in again for the hanging case.
    CopyFileW(std::wstring(FAKE_UPDATER_EXE).c_str(), updater->UpdaterFile().c_str(), FALSE);
    SetEnvironmentVariableW(L"VX_FAKE_UPDATER_EXIT", L"0");
    SetEnvironmentVariableW(L"VX_FAKE_UPDATER_SLEEP", L"4000");
    // The updater sleeps 4 s against a 500 ms wait limit; the run must give up in well under 3 s
    // and count as a failure.
    platform->updaterWaitLimitMs = 500;
    DWORD start = GetTickCount();
    EXPECT_FALSE(updater->FinalUpdates());
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_EQ(Stage(), L"");
}

TEST_F(FinalUpdatesTest, AFileChangedAfterTheDownloadIsNotRun) {
    // The file is rewritten between the digest check and the start, so the bytes no longer match
    // the stored digest.
    platform->beforeUpdaterRun = [](const std::wstring& path) { WriteFileBytes(path, "MZ not the checked file"); };
    EXPECT_FALSE(updater->FinalUpdates());
    // An empty log shows the fake updater never started.
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(FileExistsAt(updater->UpdaterFile()));
    EXPECT_EQ(Stage(), L"");
}

// What another program manages to do to the checked updater at the moment
// it is started: write it, delete it, move another file over it.
struct Tampering {
    static inline std::wstring file;
    static inline bool written = false, deleted = false, replaced = false;
    static BOOL Start(const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
                      const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
        {
            // All sharing modes are requested so that only the updater's own hold on the file can
            // make this open fail; written is true only if both the open and the two-byte write
            // succeed.
            UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD done = 0;
            written = out && WriteFile(out.get(), "MZ", 2, &done, nullptr) && done == 2;
        }
        deleted = DeleteFileW(file.c_str()) != FALSE;
        const std::wstring other = file + L".other";
        WriteFileBytes(other, "MZ another program");
        replaced = MoveFileExW(other.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        // Removes the stray file when the move did not take it.
        DeleteFileW(other.c_str());
        // The arguments are passed through unchanged, so the real process still starts after the
        // tampering attempts.
        return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                              environment, currentDirectory, startup, info);
    }
};

TEST_F(FinalUpdatesTest, TheCheckedUpdaterCannotBeChangedUntilItsProcessHasStarted) {
    Tampering::file = updater->UpdaterFile();
    // The flags start as true so that the test fails if the hook is never called.
    Tampering::written = Tampering::deleted = Tampering::replaced = true;
    platform->createProcess = &Tampering::Start;
    ASSERT_TRUE(updater->FinalUpdates());
    EXPECT_FALSE(Tampering::written);
    EXPECT_FALSE(Tampering::deleted);
    EXPECT_FALSE(Tampering::replaced);
    EXPECT_NE(Log(), "");  // the checked program ran
    EXPECT_EQ(Stage(), L"2");
}

// The fake updater is told to leave a new service program in the update folder, and the sleep hook
// is made a no-op so waits during the swap cost nothing.
TEST_F(FinalUpdatesTest, SwapsInTheNewServiceProgramOrKeepsTheOldOne) {
    const std::wstring installed = ProgramFolder + L"VantrelixFWSvc.exe";
    WriteFileBytes(installed, "old");
    SetEnvironmentVariableW(L"VX_FAKE_UPDATER_SERVICE", L"new");
    platform->sleep = [](DWORD) {};
    ASSERT_TRUE(updater->FinalUpdates());
    // On success the new program replaces the installed one and its copy in the update folder is
    // removed.
    EXPECT_EQ(ReadFileBytes(installed), "new");
    EXPECT_FALSE(FileExistsAt(updater->UpdaterExePath + L"VantrelixFWSvc.exe"));
    EXPECT_EQ(Stage(), L"2");

    // A copy that fails leaves the old program and the first stage.
    StoreDeleteValue(kKeyUpdate, L"updatestage");
    // The previous run deleted the updater, so it is copied in again.
    CopyFileW(std::wstring(FAKE_UPDATER_EXE).c_str(), updater->UpdaterFile().c_str(), FALSE);
    WriteFileBytes(installed, "old");
    // Every copy now fails, so the swap cannot take place.
    platform->copyFile = [](const wchar_t*, const wchar_t*, BOOL) -> BOOL { return FALSE; };
    EXPECT_FALSE(updater->FinalUpdates());
    EXPECT_EQ(ReadFileBytes(installed), "old");
    EXPECT_EQ(Stage(), L"1");
}

// --- Over the network ---

class UpdateNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The HTTPS port is set only when the test runs through the server script, and every
        // address below depends on it.
        ASSERT_FALSE(Env(L"VX_HTTPS_PORT").empty()) << "run through http_test_server.py (ctest)";
        SiteRoot = SecureRoot();
        platform->siteRoot = &TestSiteRoot;
        ProgramFolder = program.path();
        platform->programFolder = &TestProgramFolder;
        // Removing the server's request log means Requests() shows only this test's requests.
        DeleteFileW((ServedFolder() + L"requests.log").c_str());
        updater = std::make_unique<TMyUpdater>();
        // MyUpdater is pointed at the fixture's updater, and TearDown clears it before the fixture
        // frees that updater.
        MyUpdater = updater.get();
    }
    void TearDown() override { MyUpdater = nullptr; }

    // Serves the fake updater with its digest, at the given address.
    void ServeUpdater(const std::string& url, const std::string& sha) {
        CopyFileW(std::wstring(FAKE_UPDATER_EXE).c_str(), (ServedFolder() + L"updater.bin").c_str(), FALSE);
        WriteFileBytes(ServedFolder() + L"version.xml", VersionFile("1.2.11.0", url, sha));
    }
    std::string FakeUpdaterDigest() { return FileDigestHex(FAKE_UPDATER_EXE); }
    std::string Requests() { return ReadFileBytes(ServedFolder() + L"requests.log"); }

    // One check as the timer starts it, then the download as the offer's OK
    // does, each through its thread and end handler.
    void CheckThenDownload() {
        auto* check = TThread::New<TUpdateThread>(*updater);
        check->mode = L"checkversion";
        updater->PrepareUpdate();
        bool ended = false;
        check->OnTerminate = TNotifyEvent::Of<&UpdateNetworkTest::Ended>(this);
        // Set before Start, so the end handler never finds a null pointer.
        endedFlag = &ended;
        check->Start();
        ASSERT_TRUE(SyncUntil([&] { return ended; }));
        // The version file is parsed on the main thread between the two threads, as the offer's OK
        // would find it.
        updater->ParseVersionXml();
        auto* download = TThread::New<TUpdateThread>(*updater);
        download->mode = L"download";
        download->Start();
        // The download is done once its handler sets DownloadDoneFlag, whether it succeeded or was
        // cancelled.
        ASSERT_TRUE(SyncUntil([&] { return updater->DownloadDoneFlag; }));
    }
    void Ended(TObject*) { *endedFlag = true; }

    static inline std::wstring ProgramFolder;
    static std::wstring TestProgramFolder() { return ProgramFolder; }

    ScratchRegistry store{L"update_net"};
    PlatformScope platform;
    ScratchDir program{L"vxnet"};
    std::unique_ptr<TMyUpdater> updater;
    bool* endedFlag = nullptr;
};

// A check and download from the test server with the correct digest installs the new version: no
// cancel, the version recorded on disk, the updater run silently, no .part file left and the stage
// at 2.
TEST_F(UpdateNetworkTest, AVerifiedDownloadRunsAndCompletes) {
    platform->sleep = [](DWORD) {};
    ServeUpdater(Narrow(SecureRoot()) + "/updater.bin", FakeUpdaterDigest());
    CheckThenDownload();
    EXPECT_EQ(updater->VerStr, L"1.2.11.0");
    EXPECT_FALSE(updater->CancelFlag);
    EXPECT_TRUE(updater->UpdatesOnDisk);
    EXPECT_EQ(updater->VerOnDisk, L"1.2.11.0");
    EXPECT_NE(ReadFileBytes(updater->UpdaterExePath + L"updater.log").find("/VERYSILENT"), std::string::npos);
    EXPECT_FALSE(FileExistsAt(updater->UpdaterFile() + L".part"));
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"updatestage"), L"2");
}

// requested is false where the updater must refuse before fetching anything; only a wrong digest
// is fetched and then rejected.
TEST_F(UpdateNetworkTest, RefusesWhatItCannotVerify) {
    platform->sleep = [](DWORD) {};
    struct Case {
        const char* what;
        std::string url;
        std::string sha;
        bool requested;  // whether the updater's address was asked for at all
    } cases[] = {
        {"plain http", Narrow(PlainRoot()) + "/updater.bin", FakeUpdaterDigest(), false},
        {"another host", "https://127.0.0.1:" + Narrow(Env(L"VX_HTTPS_PORT")) + "/files/updater.bin",
         FakeUpdaterDigest(), false},
        {"no digest", Narrow(SecureRoot()) + "/updater.bin", "", false},
        {"short digest", Narrow(SecureRoot()) + "/updater.bin", FakeUpdaterDigest().substr(2), false},
        {"wrong digest", Narrow(SecureRoot()) + "/updater.bin", std::string(64, '0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request log is cleared and a fresh updater made for each case, so neither requests
        // nor state carry over between cases.
        DeleteFileW((ServedFolder() + L"requests.log").c_str());
        updater = std::make_unique<TMyUpdater>();
        ServeUpdater(c.url, c.sha);
        CheckThenDownload();
        // Every refusal cancels, leaves neither the file nor its .part on disk and sets no stage.
        EXPECT_TRUE(updater->CancelFlag);
        EXPECT_FALSE(FileExistsAt(updater->UpdaterFile()));
        EXPECT_FALSE(FileExistsAt(updater->UpdaterFile() + L".part"));
        EXPECT_EQ(Requests().find("/files/updater.bin") != std::string::npos, c.requested) << Requests();
        EXPECT_EQ(StoreReadString(kKeyUpdate, L"updatestage"), L"");
    }
}

// The dialog pages as a person would answer them: every page taken, the
// offer answered with Answer; what was asked is counted.
struct ScriptedDialogs {
    // Pages other than the offer and the loaded page are counted as noUpdates.
    static inline int offers = 0, loaded = 0, noUpdates = 0;
    static inline int answer = 1;
    static inline TDialogPage last = TDialogPage::Attention;
    // Every page counts as shown; only the offer page returns the scripted answer, any other page
    // returns 1.
    static bool Select(TDialogPage page) {
        last = page;
        (page == TDialogPage::UpdateOffer ? offers : page == TDialogPage::UpdateLoaded ? loaded : noUpdates)++;
        return true;
    }
    static int Show() { return last == TDialogPage::UpdateOffer ? answer : 1; }
    static bool Active() { return false; }
    // Resets the counters and the bridge, then routes page selection, showing and the active query
    // to this script.
    static void Install(int offerAnswer) {
        offers = loaded = noUpdates = 0;
        answer = offerAnswer;
        ResetDialogBridge();
        DialogBridge().selectPage = &Select;
        DialogBridge().showPage = &Show;
        DialogBridge().active = &Active;
    }
};

// A whole check as the timer (silent) or the Update button starts it.
void RunCheck(TMyUpdater& u, bool silent) {
    ASSERT_TRUE(u.StartCheck(silent));
    ASSERT_TRUE(SyncUntil([&] { return !u.UpdateFlag; }));
}

TEST_F(UpdateNetworkTest, OffersANewerVersionOnceAndReportsNoneOnlyWhenAsked) {
    ScriptedDialogs::Install(2);  // the offer is declined
    // A served version equal to the installed one: a silent check shows nothing, a manual check
    // shows the no-updates page, and no available version is stored.
    WriteFileBytes(ServedFolder() + L"version.xml", VersionFile("1.2.10.0", "", ""));
    RunCheck(*updater, true);
    EXPECT_EQ(ScriptedDialogs::noUpdates, 0);
    RunCheck(*updater, false);
    EXPECT_EQ(ScriptedDialogs::noUpdates, 1);
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"avalablever"), L"");

    // A newer version is offered once and stored under avalablever.
    WriteFileBytes(ServedFolder() + L"version.xml", VersionFile("1.2.11.0", "", ""));
    RunCheck(*updater, true);
    EXPECT_EQ(ScriptedDialogs::offers, 1);
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"avalablever"), L"1.2.11.0");
    // Once that version was installed in this run, only a manual check
    // offers it again.
    updater->UpdatesOnDisk = true;
    // With that same version recorded on disk, a silent check no longer offers it, but a manual
    // check still does.
    updater->VerOnDisk = L"1.2.11.0";
    RunCheck(*updater, true);
    EXPECT_EQ(ScriptedDialogs::offers, 1);
    RunCheck(*updater, false);
    EXPECT_EQ(ScriptedDialogs::offers, 2);
    ResetDialogBridge();
}

TEST_F(UpdateNetworkTest, TheCheckNeverHoldsTheMainThreadAndRunsOneAtATime) {
    // The site root points at a path where the server holds its answer, so the check cannot finish
    // quickly.
    SiteRoot = L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/silent/3";
    updater = std::make_unique<TMyUpdater>();
    DWORD start = GetTickCount();
    ASSERT_TRUE(updater->StartCheck(false));
    EXPECT_LT(GetTickCount() - start, 2000u);  // the site holds its answer for 3 s
    // While the first check runs, UpdateFlag is still set and a second start is refused.
    EXPECT_FALSE(updater->StartCheck(false));  // a second click does nothing
    // The wait lets the check end before the fixture frees the updater.
    ASSERT_TRUE(SyncUntil([&] { return !updater->UpdateFlag; }));
}

TEST_F(UpdateNetworkTest, AClosingProgramLeavesATricklingDownloadAtOnce) {
    // Answer 1 accepts the offer, so the download starts.
    ScriptedDialogs::Install(1);
    platform->sleep = [](DWORD) {};
    // The download address never finishes quickly, and its digest would be checked only
    // afterwards.
    WriteFileBytes(ServedFolder() + L"version.xml",
                   VersionFile("1.2.11.0", "https://localhost:" + Narrow(Env(L"VX_HTTPS_PORT")) + "/trickle/100000/200",
                               std::string(64, 'a')));
    // The program is told to end while the download trickles.
    DWORD mainThread = GetCurrentThreadId();
    // Written on the closer thread and read on the main thread, hence atomic.
    std::atomic<DWORD> quitAt = 0;
    // WM_QUIT is posted to the main thread's queue 1.5 s in, while the download is under way.
    std::thread closer([&] {
        Sleep(1500);
        quitAt = GetTickCount();
        PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    });
    ASSERT_TRUE(updater->StartCheck(false));
    bool done = SyncUntil([&] { return !updater->UpdateFlag; });
    // The end time is taken before the join, so it measures the updater's reaction and not the
    // closer thread.
    DWORD endedAt = GetTickCount();
    closer.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(Application->Terminated());
    // The check must end within 1.5 s of the quit, cancelled, with no loaded page and no stage.
    EXPECT_LT(endedAt - quitAt, 1500u);
    EXPECT_TRUE(updater->CancelFlag);
    EXPECT_EQ(ScriptedDialogs::loaded, 0);
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"updatestage"), L"");
    // The terminate request is withdrawn so later tests can still pump messages.
    Application->CancelTerminate();
    ResetDialogBridge();
    // The aborted download thread ends on its own.
    SyncUntil([] { return RunningDownload.load() == nullptr; });
}

// The updater going away while its download trickles aborts the download and
// waits for the thread, whose end handler then leaves the freed updater alone.
TEST_F(UpdateNetworkTest, AnUpdaterFreedDuringItsDownloadWaitsForTheThread) {
    platform->sleep = [](DWORD) {};
    // The download is set up by hand with a digest, so no version check is needed.
    updater->Url = L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/trickle/100000/200";
    updater->HasSha256 = true;
    updater->Sha256.fill(0xAA);
    auto* download = TThread::New<TUpdateThread>(*updater);
    download->mode = L"download";
    // Registering the thread as the running download is what lets the updater's destruction find
    // it, and the check below expects it cleared.
    RunningDownload = download;
    download->Start();
    Sleep(300);  // the request is under way
    DWORD start = GetTickCount();
    // Freeing the updater must abort the download and wait for its thread, within 5 s.
    updater.reset();
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(RunningDownload.load(), nullptr);
    // Nothing is left to reach the freed updater later.
    for (int i = 0; i < 20; ++i) CheckSynchronize(10);
}

// A check that hangs on a silent server is aborted when the updater goes.
TEST_F(UpdateNetworkTest, AnUpdaterFreedDuringASilentCheckAbortsIt) {
    // The server holds the answer for longer than the 5 s the test allows for the updater to go.
    SiteRoot = L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/silent/10";
    updater = std::make_unique<TMyUpdater>();
    ASSERT_TRUE(updater->StartCheck(true));
    Sleep(300);  // the request is under way
    DWORD start = GetTickCount();
    updater.reset();
    EXPECT_LT(GetTickCount() - start, 5000u);
    // As above, any queued end handler is run now.
    for (int i = 0; i < 20; ++i) CheckSynchronize(10);
}

// The advert thread with its end made visible: set once its end handler ran.
class WatchedAdvert : public TThreadAdvert {
public:
    // Holds a reference to the flag; RunAdvert keeps that flag alive until the flag is set.
    explicit WatchedAdvert(std::atomic<bool>& ended) : ended_(ended) {}

protected:
    void DoTerminate() override {
        TThreadAdvert::DoTerminate();
        // Set after the base handler, so the flag means the handler has finished installing its
        // results.
        ended_ = true;
    }

private:
    std::atomic<bool>& ended_;
};

void RunAdvert() {
    std::atomic<bool> ended = false;
    TThread::New<WatchedAdvert>(ended)->Start();
    // Waits for the end handler, so the checks that follow see what it installed.
    ASSERT_TRUE(SyncUntil([&] { return ended.load(); }));
}

TEST_F(UpdateNetworkTest, TheAdvertIsParsedOnTheThreadAndInstalledAtTheEnd) {
    // Starts from the default texts and keeps a copy to compare against.
    SetAdvertTexts(DefaultAdvertTexts());
    const TAdvertTexts defaults = AdvertTexts;
    const std::string reply = "[english]\r\nTitle\r\nLine one\r\nLine two\r\nhttps://x.test/\r\n";
    WriteFileBytes(ServedFolder() + L"rec.txt", reply);
    RunAdvert();
    // The reply is stored unchanged under the advt value.
    EXPECT_EQ(Narrow(GetRegistryRoot(L"advt")), reply);
    EXPECT_EQ(AdvertTexts[0][0], L"Title");
    EXPECT_EQ(AdvertTexts[3][0], L"https://x.test/");
    // The reply fills only the first column of the four rows; the second column keeps its
    // defaults.
    for (size_t row = 0; row < 4; ++row) EXPECT_EQ(AdvertTexts[row][1], defaults[row][1]) << row;

    // An HTML error page, or no answer, changes nothing.
    SetAdvertTexts(defaults);
    // The stored reply is deleted, so the empty value checked below shows that neither run wrote
    // one.
    StoreDeleteValue(L"", L"advt");
    WriteFileBytes(ServedFolder() + L"rec.txt", "<html><body>Not found</body></html>");
    RunAdvert();
    SiteRoot = L"https://localhost:" + Env(L"VX_HTTPS_PORT") + L"/drop";
    RunAdvert();
    EXPECT_EQ(GetRegistryRoot(L"advt"), L"");
    EXPECT_EQ(AdvertTexts, defaults);
}

// --- The self-check and the fonts ---

TEST(SelfCheckTest, ListsTheMissingFilesInTheirOrder) {
    ScratchDir folder(L"vxself");
    CreateDirectoryW((folder / L"x64").c_str(), nullptr);
    for (const wchar_t* f : {L"Quellmark.dll", L"Morvex.exe", L"VantrelixFWSvc.exe", L"x64\\Quellmark.dll"})
        WriteFileBytes(folder / f, "x");
    // With the 64-bit flag the x64 folder is checked too and only its missing exe is listed,
    // prefixed with \x64\; without the flag nothing is missing.
    EXPECT_EQ(MissingFirewallFiles(folder.path(), true), L"\\x64\\Morvex.exe");
    EXPECT_EQ(MissingFirewallFiles(folder.path(), false), L"");
    DeleteFileW((folder / L"Morvex.exe").c_str());
    DeleteFileW((folder / L"x64\\Quellmark.dll").c_str());
    // Missing names are joined with a comma and a space, top-level files first and then the x64
    // ones.
    EXPECT_EQ(MissingFirewallFiles(folder.path(), true), L"Morvex.exe, \\x64\\Quellmark.dll, \\x64\\Morvex.exe");
#ifdef _WIN64
    // A 64-bit process runs only on 64-bit Windows, so the check must report true there.
    EXPECT_TRUE(WindowsIs64Bit());
#endif
}

TEST(FontInstallTest, InstallsTheMissingFontsOnceAndRegistersThem) {
    ScratchDir fonts(L"vxfonts");
    const std::wstring keyPath = L"Software\\VantrelixTests\\Fonts";
    // The key is deleted first, so only this run's values are counted.
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath.c_str());
    UniqueHKey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
        ERROR_SUCCESS);
    // One font is there already and keeps its bytes.
    WriteFileBytes(fonts / L"RobotoCondensed-Light.ttf", "present");

    TMemoryStream archive;
    // The font archive comes from the program's resources under the name newfonts.
    ASSERT_TRUE(LoadResourceToStream(archive, L"newfonts"));
    zc::TZipArchiver zip(nullptr);
    std::wstring last;
    InstallFonts(zip, archive, fonts.path(), key.get(), last);

    DWORD values = 0;
    RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    // Six font files exist afterwards but only five values were written: the font already present
    // was neither registered nor overwritten.
    EXPECT_EQ(values, 5u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(FileExistsAt(fonts / FontFiles[i].file)) << i;
    EXPECT_EQ(ReadFileBytes(fonts / L"RobotoCondensed-Light.ttf"), "present");
    wchar_t data[MAX_PATH] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"Roboto Condensed Bold (TrueType)", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    // Each value maps the face name with (TrueType) to the bare file name.
    EXPECT_STREQ(data, L"RobotoCondensed-Bold.ttf");

    // A second start finds every font and writes nothing.
    RegDeleteValueW(key.get(), L"Roboto Condensed Bold (TrueType)");
    // The archive is rewound so the second run reads it from its start.
    archive.SetPosition(0);
    InstallFonts(zip, archive, fonts.path(), key.get(), last);
    // With every file already present, nothing is written, so the deleted value stays absent.
    EXPECT_NE(RegQueryValueExW(key.get(), L"Roboto Condensed Bold (TrueType)", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Each font file is taken out of the session's font table before the scratch folder is
    // deleted.
    for (int i = 0; i < 6; ++i) RemoveFontResourceW((fonts / FontFiles[i].file).c_str());
    key.reset();
    DeleteScratchKey(keyPath);
}

}  // namespace

int main(int argc, char** argv) {
    // The test-CA argument is handled before gtest sees the arguments, and its exit code is
    // returned when the argument was present.
    if (int code = 0; HandleTestCaArgument(argc, argv, code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
