// The product's main road, out of process on the test display with the fake
// shell: a question the provider queued is shown, answered by a click on the
// dialog's buttons (found by their names), and the answer becomes a rule;
// the events of the answers and of the provider's blocks reach the journal.
// One running user interface serves the whole suite; every test starts from
// a fresh product tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "tests/support/Pump.h"
#include "tests/ui/ProcessSupport.h"
#include "tests/ui/ProductRun.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowShot.h"
#include "toolkit/windows/WinControl.h"

namespace {

const wchar_t kMail[] = L"C:\\Program Files\\Mail\\mail.exe";
const wchar_t kFtp[] = L"D:\\Tools\\ftp.exe";
const wchar_t kNews[] = L"C:\\Program Files\\News\\news.exe";

// The journal the running program's event drain writes.
std::wstring JournalFile() { return GetDataFolder(false) + L"events.log"; }

// The journal's lines (ANSI, each ended by CR LF) that name the program.
std::vector<std::string> JournalLinesOf(const std::string& path) {
    const std::string text = ReadFileBytes(JournalFile());
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find("path=\"" + path + "\"") != std::string::npos) lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class QuestionE2ETest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        saved_ = std::make_unique<SavedProductData>();
        shell_ = std::make_unique<FakeShellSession>(BuiltProgram(UI_FAKE_SHELL_EXE));
        ResetProductTree();
        ui_ = std::make_unique<ChildProcess>();
        if (ui_->Start(BuiltProgram(VANTRELIX_EXE), L"-srvstart 1"))
            WaitUntil([] { return FindProcessWindow(ui_->Pid(), L"TfrmMain") != nullptr; }, 20000);
    }
    static void TearDownTestSuite() {
        if (ui_) {
            EndUserInterface(*ui_);
            ui_.reset();
        }
        shell_.reset();
        saved_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(ui_ && ui_->Running()) << "the user interface did not start";
        ASSERT_NE(FindProcessWindow(ui_->Pid(), L"TfrmMain"), nullptr);
        // The dialog's window exists from its first page on; nothing may be
        // left on screen from the test before.
        dialog_ = FindProcessWindow(ui_->Pid(), L"TfrmDialogs");
        if (dialog_ && IsWindowVisible(dialog_)) {
            StoreDeleteTree(kKeyRulesOld);
            PostClick(FindNamedChild(dialog_, L"FcBtnClose"));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog_); }, 3000));
        }
        ResetProductTree();
    }

    static std::wstring Key(const std::wstring& path) { return GetPathHash(path); }

    static void Ask(const std::wstring& path, DWORD port = 443) {
        const std::wstring q = StorePath(kKeyRulesOld, Key(path));
        StoreWriteString(q, L"path", path);
        StoreWriteString(q, L"ip", L"93.184.216.34");
        StoreWriteDword(q, L"port", port);
        StoreWriteDword(q, L"protocol", 6);
    }

    bool WaitShown(DWORD ms = 2500) {
        return WaitUntil(
            [&] {
                if (!dialog_) dialog_ = FindProcessWindow(ui_->Pid(), L"TfrmDialogs");
                return dialog_ && IsWindowVisible(dialog_);
            },
            ms);
    }
    bool WaitHidden(DWORD ms = 2500) {
        return WaitUntil([&] { return !IsWindowVisible(dialog_); }, ms);
    }

    HWND Child(const wchar_t* name) { return FindNamedChild(dialog_, name); }

    static inline std::unique_ptr<SavedProductData> saved_;
    static inline std::unique_ptr<FakeShellSession> shell_;
    static inline std::unique_ptr<ChildProcess> ui_;
    HWND dialog_ = nullptr;
};

// A question, then Allow with "remember" ticked.
TEST_F(QuestionE2ETest, AQuestionIsShownAndAllowedAsARule) {
    const std::wstring key = Key(kMail);
    StoreWriteString(StorePath(kKeyApps, key), L"start", L"1");
    StoreWriteString(StorePath(kKeyRulesOnce, key), L"enable", L"1");
    const auto asked = std::chrono::steady_clock::now();
    Ask(kMail);

    // One poll interval and the first show (the shell's icon lookup starts
    // cold); a loaded test machine takes longer than a desktop.
    ASSERT_TRUE(WaitShown(4000));
    std::printf("question on screen %lld ms after it was written\n", MillisecondsSince(asked));
    // Placed on top right after it shows.
    EXPECT_TRUE(WaitUntil([&] { return (GetWindowLongPtrW(dialog_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 1000));
    RECT r{};
    GetWindowRect(dialog_, &r);
    EXPECT_EQ(r.right - r.left, 481);  // the access page
    EXPECT_EQ(r.bottom - r.top, 353);
    HWND allow = Child(L"FcBtnAllow1");
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(IsWindowVisible(allow));
    Sleep(300);
    SaveWindowShot(dialog_, L"question_e2e_shown.png", 12);

    const long long before = static_cast<long long>(time(nullptr));
    PostClick(allow);
    ASSERT_TRUE(WaitHidden());
    Sleep(300);
    SaveWindowShot(dialog_, L"question_e2e_answered.png", 12);

    const std::wstring rule = StorePath(kKeyRules, key);
    EXPECT_EQ(StoreReadString(rule, L"path"), kMail);
    EXPECT_EQ(StoreReadString(rule, L"text"), L"");
    EXPECT_EQ(StoreReadString(rule, L"ip"), L"93.184.216.34");
    EXPECT_EQ(StoreReadDword(rule, L"port", 0), 443u);
    EXPECT_EQ(StoreValueType(rule, L"ptype"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadDword(rule, L"ptype", 9), 0u);
    EXPECT_EQ(StoreReadString(rule, L"enable"), L"1");
    // Local seconds: within a day of UTC whatever the zone.
    const long long stamp = _wtoi64(StoreReadString(rule, L"datetime").c_str());
    EXPECT_LT(std::llabs(stamp - before), 15 * 3600);
    EXPECT_FALSE(StoreValueExists(StorePath(kKeyApps, key), L"start"));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOnce, key)));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOld, key)));

    std::vector<std::wstring> records = StoreListSubkeys(kKeyEvents);
    std::sort(records.begin(), records.end());
    ASSERT_EQ(records.size(), 2u);
    const std::wstring s = records[0].substr(0, records[0].find(L'_'));
    EXPECT_EQ(records[0], s + L"_q");
    EXPECT_EQ(records[1], std::to_wstring(_wtoi64(s.c_str()) + 1) + L"_a");
    for (auto [record, kind] : {std::pair{records[0], L"quest"}, std::pair{records[1], L"allow"}}) {
        const std::wstring data = StoreReadString(StorePath(kKeyEvents, record), kind);
        EXPECT_EQ(data.rfind(L"0_0_0_6_1_93.184.216.34_443_", 0), 0u) << std::string(data.begin(), data.end());
        EXPECT_EQ(data.substr(data.rfind(L'_') + 1), s);
        EXPECT_EQ(StoreReadString(StorePath(kKeyEvents, record), L"path"), kMail);
    }
}

// "Remember" unticked, then Block: a one-time answer, and the
// permanent rule the program already has stays as it is.
TEST_F(QuestionE2ETest, AOneTimeBlockLeavesThePermanentRuleAlone) {
    const std::wstring key = Key(kMail);
    const std::wstring rule = StorePath(kKeyRules, key);
    StoreWriteString(rule, L"path", kMail);
    StoreWriteString(rule, L"enable", L"1");
    StoreWriteString(rule, L"datetime", L"77");
    Ask(kMail);
    ASSERT_TRUE(WaitShown());
    HWND check = Child(L"FcBtnCheck1");
    ASSERT_NE(check, nullptr);
    PostClick(check);
    Sleep(200);
    PostClick(Child(L"FcBtnBlock1"));
    ASSERT_TRUE(WaitHidden());

    EXPECT_EQ(StoreReadString(StorePath(kKeyRulesOnce, key), L"enable"), L"2");
    EXPECT_EQ(StoreReadString(rule, L"enable"), L"1");
    EXPECT_EQ(StoreReadString(rule, L"datetime"), L"77");
    std::vector<std::wstring> records = StoreListSubkeys(kKeyEvents);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(records[0].size() - 2), L"_q");
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOld, key)));

    // The box stays unticked for the next question; tick it again for the
    // tests after this one.
    Ask(kFtp);
    ASSERT_TRUE(WaitShown());
    PostClick(Child(L"FcBtnCheck1"));
    Sleep(200);
    PostClick(Child(L"FcBtnAllow1"));
    ASSERT_TRUE(WaitHidden());
    EXPECT_EQ(StoreReadString(StorePath(kKeyRulesOnce, Key(kFtp)), L"enable"), L"");
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, Key(kFtp)), L"enable"), L"1");
}

// Esc and the close button only hide; the question comes back with the
// next tick. Two questions: the second follows the first's answer.
TEST_F(QuestionE2ETest, ClosingOnlyHidesAndQuestionsComeOneAfterAnother) {
    Ask(kMail);
    ASSERT_TRUE(WaitShown());
    HWND block = Child(L"FcBtnBlock1");
    ASSERT_NE(block, nullptr);
    PostMessageW(block, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(block, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    ASSERT_TRUE(WaitHidden());
    auto hidden = std::chrono::steady_clock::now();
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRulesOld, Key(kMail))));
    ASSERT_TRUE(WaitShown(2500));
    EXPECT_LT(MillisecondsSince(hidden), 2000);

    PostClick(Child(L"FcBtnClose"));
    ASSERT_TRUE(WaitHidden());
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRulesOld, Key(kMail))));
    EXPECT_TRUE(StoreListSubkeys(kKeyRules).empty());
    ASSERT_TRUE(WaitShown(2500));

    Ask(kFtp);
    PostClick(Child(L"FcBtnAllow1"));
    ASSERT_TRUE(WaitHidden());
    auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitShown(2500));
    const long long gap = MillisecondsSince(answered);
    EXPECT_LT(gap, 2000);
    PostClick(Child(L"FcBtnAllow1"));
    ASSERT_TRUE(WaitHidden());
    EXPECT_TRUE(StoreListSubkeys(kKeyRulesOld).empty());
    EXPECT_EQ(StoreListSubkeys(kKeyRules).size(), 2u);
}

// The question's help button opens the general help page.
TEST_F(QuestionE2ETest, TheQuestionsHelpOpensTheHelpPage) {
    HttpHandlerScope handler;
    const std::wstring browser = BuiltProgram(UI_FAKE_BROWSER_EXE);
    handler.Set(L"\"" + browser + L"\" -osint -url \"%1\"");
    const std::wstring log = BrowserLogPath(browser);
    DeleteFileW(log.c_str());
    Ask(kMail);
    ASSERT_TRUE(WaitShown());
    PostClick(Child(L"FcBtnHelp"), 5, 5);
    ASSERT_TRUE(WaitUntil([&] { return !ReadFileBytes(log).empty(); }, 10000));
    const std::wstring expected = L"\"" + browser + L"\" \"https://www.vantrelix.example/help.html\"\r\n";
    EXPECT_EQ(ReadFileBytes(log), std::string(expected.begin(), expected.end()));
    DeleteFileW(log.c_str());
    // The question is still there to answer.
    EXPECT_TRUE(IsWindowVisible(dialog_));
}

// The journal: within one round of the event drain (10 s) both
// records of the allowing answer are lines of the journal, the question
// first, and the records are gone.
TEST_F(QuestionE2ETest, AnAllowingAnswerReachesTheJournalInOrder) {
    DeleteFileW(JournalFile().c_str());
    Ask(kNews);
    ASSERT_TRUE(WaitShown(4000));
    PostClick(Child(L"FcBtnAllow1"));
    ASSERT_TRUE(WaitHidden());
    const auto answered = std::chrono::steady_clock::now();

    std::vector<std::string> lines;
    // One drain interval, with room for a loaded machine.
    ASSERT_TRUE(WaitUntil(
        [&] {
            lines = JournalLinesOf("C:\\Program Files\\News\\news.exe");
            return lines.size() >= 2 && StoreListSubkeys(kKeyEvents).empty();
        },
        30000))
        << lines.size() << " lines";
    std::printf("answer in the journal %lld ms after the click\n", MillisecondsSince(answered));
    ASSERT_EQ(lines.size(), 2u);
    const std::regex form(R"re(eventtype="(quest|allow)" eventdata="0_0_0_6_1_93\.184\.216\.34_443_\d+_(\d+)" )re"
                          R"re(path="C:\\Program Files\\News\\news\.exe" debug="")re");
    std::smatch quest, allow;
    ASSERT_TRUE(std::regex_match(lines[0], quest, form)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], allow, form)) << lines[1];
    EXPECT_EQ(quest[1], "quest");
    EXPECT_EQ(allow[1], "allow");
    // Both carry the time of the question.
    EXPECT_EQ(quest[2], allow[2]);
    EXPECT_TRUE(StoreKeyExists(kKeyEvents));
}

// Out of process: block records as the provider writes them (the
// program's path, a "block" value with the nine-field connection text, a
// "debug" value only in some) become journal lines in the order the registry
// lists them, and the records are gone.
TEST_F(QuestionE2ETest, TheProvidersBlockRecordsReachTheJournal) {
    DeleteFileW(JournalFile().c_str());
    struct Record {
        std::wstring name, path, data;
        bool debug;
        const char* line;
    };
    const Record records[] = {
        {L"1700000100_" + Key(kFtp) + L"_1234_448", kFtp, L"1_1_1_6_1_203.0.113.5_21_5000_1700000100", true,
         R"(eventtype="block" eventdata="1_1_1_6_1_203.0.113.5_21_5000_1700000100" path="D:\Tools\ftp.exe" debug="")"},
        {L"1700000101_" + Key(kMail) + L"_2345_512", kMail, L"1_1_2_17_0_198.51.100.7_53_5001_1700000101", false,
         R"(eventtype="block" eventdata="1_1_2_17_0_198.51.100.7_53_5001_1700000101" )"
         R"(path="C:\Program Files\Mail\mail.exe" debug="")"},
    };
    for (const Record& r : records) {
        const std::wstring key = StorePath(kKeyEvents, r.name);
        ASSERT_TRUE(StoreCreateKey(key));
        StoreWriteString(key, L"path", r.path);
        if (r.debug) StoreWriteString(key, L"debug", L"");
        StoreWriteString(key, L"block", r.data);
    }
    const auto written = std::chrono::steady_clock::now();

    std::vector<std::string> ftp, mail;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ftp = JournalLinesOf("D:\\Tools\\ftp.exe");
            mail = JournalLinesOf("C:\\Program Files\\Mail\\mail.exe");
            return !ftp.empty() && !mail.empty() && StoreListSubkeys(kKeyEvents).empty();
        },
        30000));
    std::printf("block records in the journal %lld ms after they were written\n", MillisecondsSince(written));
    EXPECT_EQ(ftp, std::vector<std::string>{records[0].line});
    EXPECT_EQ(mail, std::vector<std::string>{records[1].line});
    const std::string text = ReadFileBytes(JournalFile());
    EXPECT_LT(text.find(records[0].line), text.find(records[1].line));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
