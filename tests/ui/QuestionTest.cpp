// The question poll and the answers, in process on a scratch tree: the
// poll's tick and the answer buttons are called directly, the clock is the
// test's. What the provider waits for is the rule, so every registry effect
// of an answer is checked, and a failed rule write must leave the question
// to be asked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "controls/forms/FcBmpBtn.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/UiPlatform.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/ufrmDialogs.h"
#include "ui/lists/uFrmRulesBlock.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmSettings.h"
#include "ui/store/FirewallUnit.h"

namespace {

// Path of the program most questions are asked for; its digest, through Key, names its question,
// its rule, its start marker and its one-time answer alike.
const wchar_t kMail[] = L"C:\\Program Files\\Mail\\mail.exe";
const wchar_t kFtp[] = L"D:\\Tools\\ftp.exe";
// Returned by platform->now in every test; Seconds() turns it into the Unix seconds that each
// rule's datetime value and each journal record name are expected to carry.
constexpr double kNow = 46000.25;  // the injected local time
// Returned as the tick count; EventData expects it as the second-to-last field of a journal
// record.
constexpr DWORD kTick = 123456;

class QuestionTest : public ::testing::Test {
protected:
    // Runs once for the suite: the language index is set before the dialogs form is built, and
    // frmDialogs is the global the poll reads, so every test shares one dialog and one main form.
    static void SetUpTestSuite() {
        CurrentLanguage = 0;
        frmDialogs = TCustomForm::New<TfrmDialogs>(nullptr);
        // Built, not started: the poll is driven by hand here.
        main_ = new TfrmMain(nullptr);
    }
    // frmDialogs is nulled after Free so nothing run later in the process reaches a freed form
    // through the global.
    static void TearDownTestSuite() {
        frmDialogs->Free();
        frmDialogs = nullptr;
        main_->Free();
    }

    // The scratch store is empty at each test's start, so the five folders the poll and the
    // answers write under are made here; ASSERT stops the test if one cannot be made.
    void SetUp() override {
        platform->now = [] { return kNow; };
        platform->tickCount = [] { return kTick; };
        for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyEvents, kKeyRules, kKeyRulesOnce})
            ASSERT_TRUE(StoreCreateKey(key));
        // Each test starts with the remember box ticked: RememberCarriesOverToTheNextQuestion
        // shows the dialog keeps the box as it was left, so without this a test would inherit the
        // previous one's state.
        frmDialogs->FcBtnCheck1->SetDown(true);
        // TrEventCount is a global that outlives each test, and several tests check its exact
        // value after an answer.
        Globalparams.TrEventCount = 0;
    }
    // Resets everything a test may have left on the shared dialog: the rule-write refusal hook,
    // the shown window and the busy state. A dialog left busy would make the next test's first
    // Tick wait, as the first test shows.
    void TearDown() override {
        UiPlatform().refuseRuleWrite = nullptr;
        if (frmDialogs->Visible()) frmDialogs->Hide_();
        frmDialogs->ActiveDlg = dlgNone;
    }

    // The digest of a path is the subkey name used under every folder for that program.
    static std::wstring Key(const std::wstring& path) { return GetPathHash(path); }
    // The subkey the poll reads a question from and the answer deletes.
    static std::wstring Question(const std::wstring& path) { return StorePath(kKeyRulesOld, Key(path)); }

    // A question as the provider writes it: path, ip, port, protocol.
    static void Ask(const std::wstring& path, const std::wstring& ip, DWORD port, DWORD protocol) {
        const std::wstring q = Question(path);
        StoreWriteString(q, L"path", path);
        StoreWriteString(q, L"ip", ip);
        // Port and protocol go in as DWORDs; AMissingPortEndsTheReadingAndLeavesTheRestCleared
        // shows what the dialog makes of a question whose port is absent.
        StoreWriteDword(q, L"port", port);
        StoreWriteDword(q, L"protocol", protocol);
    }

    // One poll: the timer handler is called directly with the timer as sender, so nothing runs
    // between ticks except what the test does.
    void Tick() { main_->PraviloTimer(main_->Pravilo); }

    static int64_t Seconds() { return DateTimeToUnixSeconds(kNow); }
    static std::wstring EventData(const std::wstring& ip, int port, int protocol) {
        return L"0_0_0_" + std::to_wstring(protocol) + L"_1_" + ip + L"_" + std::to_wstring(port) + L"_" +
               std::to_wstring(kTick) + L"_" + std::to_wstring(Seconds());
    }

    // Static and shared: one main form serves every test in the suite, built and freed by the
    // suite-level hooks.
    static inline TfrmMain* main_ = nullptr;
    // Each fixture gets its own scratch registry tree, so questions, rules and records never leak
    // between tests.
    ScratchRegistry store{L"questions"};
    // The scope whose now and tickCount hooks SetUp replaces; tests reach it through operator->.
    PlatformScope platform;
};

// Three polls in turn: with no dialog, with the dialog busy and with it free; only the last may
// take the question.
TEST_F(QuestionTest, ThePollWaitsWhileTheDialogIsMissingOrBusy) {
    Ask(kMail, L"10.0.0.1", 443, 6);
    TfrmDialogs* dialog = frmDialogs;
    // With the global null the poll must return without touching the question; the global is put
    // back before any check so TearDown still finds the form.
    frmDialogs = nullptr;
    Tick();
    frmDialogs = dialog;
    EXPECT_EQ(dialog->ActiveDlg, dlgNone);
    EXPECT_FALSE(dialog->Visible());

    // The dialog is made busy with another dialog kind; the sentinel in FRegKey shows the poll did
    // not even load the question into it.
    ASSERT_TRUE(dialog->SetActiveDlg(dlgGuardOn));
    dialog->FRegKey = L"untouched";
    Tick();
    EXPECT_EQ(dialog->ActiveDlg, dlgGuardOn);
    EXPECT_EQ(dialog->FRegKey, L"untouched");
    EXPECT_FALSE(dialog->Visible());
    // Hiding frees the dialog, so the third tick finds it idle and the question still waiting.
    dialog->Hide_();

    Tick();
    EXPECT_EQ(dialog->ActiveDlg, dlgAccess);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->FRegKey, Key(kMail));
    // FRegPath names the questions' folder, from which the answer later deletes the question under
    // FRegKey.
    EXPECT_EQ(dialog->FRegPath, L"SOFTWARE\\VantrelixFirewall\\Rules_old");
    // Shown above other windows but not modal, so the poll returns while the question waits for a
    // click.
    EXPECT_TRUE(GetWindowLongPtrW(dialog->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(dialog->FormState().Contains(fsModal));
}

TEST_F(QuestionTest, TheLabelsShowTheQuestion) {
    struct Case {
        const wchar_t* ip;
        DWORD port;
        DWORD protocol;
        const wchar_t* shownIp;
        const wchar_t* shownPort;
        const wchar_t* shownProtocol;
    };
    // Protocols 6, 17 and 58 show a name and 99 shows a dash; an empty ip shows a dash for both ip
    // and port, while port 0 with an ip is shown as 0.
    const Case cases[] = {
        {L"93.184.216.34", 443, 6, L"93.184.216.34", L"443", L"TCP"},
        {L"10.1.1.1", 53, 17, L"10.1.1.1", L"53", L"UDP"},
        {L"", 443, 6, L"-", L"-", L"TCP"},
        {L"fe80::1", 0, 58, L"fe80::1", L"0", L"ICMP"},
        {L"10.0.0.9", 7, 99, L"10.0.0.9", L"7", L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.ip));
        // The folder is rebuilt for each case so the question this case asks is the only one in
        // it.
        StoreDeleteTree(kKeyRulesOld);
        StoreCreateKey(kKeyRulesOld);
        Ask(kMail, c.ip, c.port, c.protocol);
        Tick();
        ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
        // The caption shows only the file name; both hints carry the full path.
        EXPECT_EQ(frmDialogs->lbApp1->Caption(), L"mail.exe");
        EXPECT_EQ(frmDialogs->lbApp1->Hint(), kMail);
        EXPECT_EQ(frmDialogs->ImgApp1->Hint(), kMail);
        EXPECT_EQ(frmDialogs->lbIP1->Caption(), c.shownIp);
        EXPECT_EQ(frmDialogs->lbPort1->Caption(), c.shownPort);
        EXPECT_EQ(frmDialogs->LbProtocol1->Caption(), c.shownProtocol);
        frmDialogs->Hide_();
    }
}

TEST_F(QuestionTest, AMissingPortEndsTheReadingAndLeavesTheRestCleared) {
    // The question is written with path, ip, protocol and debug values but with no port.
    const std::wstring q = Question(kMail);
    StoreWriteString(q, L"path", kMail);
    StoreWriteString(q, L"ip", L"10.0.0.1");
    StoreWriteDword(q, L"protocol", 17);
    StoreWriteString(q, L"debug", L"trace");
    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    // The ip read before the missing port is kept, while port, protocol and debug, all after it,
    // stay cleared; that is why the protocol caption is a dash though 17 is stored.
    EXPECT_EQ(frmDialogs->FIp, L"10.0.0.1");
    EXPECT_EQ(frmDialogs->FPort, 0);
    EXPECT_EQ(frmDialogs->FSokProtocol, 0);
    EXPECT_EQ(frmDialogs->FDebugData, L"");
    EXPECT_EQ(frmDialogs->LbProtocol1->Caption(), L"-");
}

// Every effect of the four answers.
struct AnswerCase {
    // what names the generated test; allow picks the button clicked and remember the state of the
    // box.
    const char* what;
    bool allow;
    bool remember;
};

class AnswerTest : public QuestionTest, public ::testing::WithParamInterface<AnswerCase> {};

// One question per case, answered by one of the two buttons with the box set or cleared, then
// every place it must have left a trace is read back.
TEST_P(AnswerTest, TheAnswerBecomesTheRuleTheRecordsAndTheEndOfTheQuestion) {
    const AnswerCase c = GetParam();
    const std::wstring key = Key(kMail);
    // For the one-time answers a permanent rule that must stay as it is;
    // then the program's start marker and an earlier one-time answer.
    if (!c.remember) {
        // A permanent rule with text mine and time 77, which a one-time answer must leave exactly
        // as it is.
        ASSERT_TRUE(SetRegistryRules(kMail, true, 0, L"", 0, kMail, L"mine", 77, true));
    }
    Ask(kMail, L"93.184.216.34", 443, 6);
    // The program's start marker; every answer is expected to delete this value.
    StoreWriteString(StorePath(kKeyApps, key), L"start", L"1");
    // An earlier one-time answer with enable 2: a remembered answer deletes this key, a one-time
    // answer overwrites it.
    StoreWriteString(StorePath(kKeyRulesOnce, key), L"enable", L"2");

    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    frmDialogs->FcBtnCheck1->SetDown(c.remember);
    (c.allow ? frmDialogs->FcBtnAllow1 : frmDialogs->FcBtnBlock1)->Click();

    // A remembered answer goes to Rules and a one-time answer to RulesOnce, with the same values
    // in both.
    const std::wstring folder = c.remember ? kKeyRules : kKeyRulesOnce;
    const std::wstring rule = StorePath(folder, key);
    EXPECT_EQ(StoreReadString(rule, L"path"), kMail);
    EXPECT_EQ(StoreReadString(rule, L"text"), L"");
    EXPECT_EQ(StoreReadString(rule, L"ip"), L"93.184.216.34");
    // The defaults of 9 make a missing value fail the check instead of reading as zero.
    EXPECT_EQ(StoreReadDword(rule, L"port", 9), 443u);
    // ptype 0 is a program rule; the question's ip and port are kept, and text stays empty.
    EXPECT_EQ(StoreReadDword(rule, L"ptype", 9), 0u);
    EXPECT_EQ(StoreReadString(rule, L"datetime"), std::to_wstring(Seconds()));
    // enable is 1 for allow and 2 for block, in both folders.
    EXPECT_EQ(StoreReadString(rule, L"enable"), c.allow ? L"1" : L"2");
    EXPECT_FALSE(StoreValueExists(StorePath(kKeyApps, key), L"start"));
    if (c.remember) {
        EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOnce, key)));
    } else {
        EXPECT_EQ(StoreReadString(StorePath(kKeyRules, key), L"text"), L"mine");
        EXPECT_EQ(StoreReadString(StorePath(kKeyRules, key), L"datetime"), L"77");
    }

    // The question record is named by the answer's seconds with _q; an allow adds a record named
    // one second later with _a, so for Seconds() = S the names are S_q and S+1_a.
    const std::wstring s = std::to_wstring(Seconds()), s1 = std::to_wstring(Seconds() + 1);
    std::vector<std::wstring> records = StoreListSubkeys(kKeyEvents);
    // Sorted so the check does not depend on the order the registry lists subkeys in.
    std::sort(records.begin(), records.end());
    std::vector<std::wstring> expected{s + L"_q"};
    if (c.allow) expected.push_back(s1 + L"_a");
    EXPECT_EQ(records, expected);
    EXPECT_EQ(StoreReadString(StorePath(kKeyEvents, s + L"_q"), L"quest"), EventData(L"93.184.216.34", 443, 6));
    EXPECT_EQ(StoreReadString(StorePath(kKeyEvents, s + L"_q"), L"path"), kMail);
    if (c.allow) {
        EXPECT_EQ(StoreReadString(StorePath(kKeyEvents, s1 + L"_a"), L"allow"), EventData(L"93.184.216.34", 443, 6));
    }

    // Only the question's subkey goes; its folder stays in place.
    EXPECT_FALSE(StoreKeyExists(Question(kMail)));
    EXPECT_TRUE(StoreKeyExists(kKeyRulesOld));
    // The counter follows the allow record: one for an allow, none for a block.
    EXPECT_EQ(Globalparams.TrEventCount, c.allow ? 1 : 0);
    EXPECT_FALSE(frmDialogs->Visible());
    EXPECT_EQ(frmDialogs->ActiveDlg, dlgNone);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(AnswerCase{"allow, remembered", true, true}, AnswerCase{"allow, once", true, false},
                      AnswerCase{"block, remembered", false, true}, AnswerCase{"block, once", false, false}),
    [](const auto& info) {
        // Test names may only hold letters, digits and underscores, so everything else is
        // stripped: allow, remembered becomes allowremembered.
        std::string name = info.param.what;
        name.erase(
            std::remove_if(name.begin(), name.end(), [](char ch) { return !isalnum(static_cast<unsigned char>(ch)); }),
            name.end());
        return name;
    });

// The whole road in process with the program's windows: a remembered answer
// loads its rule list again, so the overview's rule counts and the settings
// page's badges count the new rule at once, without a list being opened.
TEST_F(QuestionTest, ARememberedAnswerReloadsTheRuleListsAndTheirCounts) {
    // The forms a remembered answer updates; frmMain is pointed at the suite's main form so its
    // overview labels are the ones refreshed.
    frmSettings = TCustomForm::New<TfrmSettings>(nullptr);
    frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(nullptr);
    frmRulesBlock = TCustomForm::New<TFrmRulesBlock>(nullptr);
    frmMain = main_;
    // One trusted program rule exists before any question, and both lists are loaded once, so the
    // counts start at one trusted and none blocked.
    ASSERT_TRUE(SetRegistryRules(kFtp, true, 0, L"", 0, kFtp, L"", 77, true));
    frmRulesTrust->FillRules();
    frmRulesBlock->FillRules();
    ASSERT_EQ(frmSettings->FTrustedInfo.AppNum, 1);
    ASSERT_EQ(main_->LbMain2_v3->Caption(), L"1");

    struct Step {
        const wchar_t* path;
        bool allow;
        int trusted, blocked;
    };
    // Steps build on each other: allowing mail raises trusted to 2, then blocking the game leaves
    // trusted at 2 and makes blocked 1.
    const Step steps[] = {{kMail, true, 2, 0}, {L"C:\\Games\\game.exe", false, 2, 1}};
    for (const Step& step : steps) {
        Ask(step.path, L"93.184.216.34", 443, 6);
        Tick();
        ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
        // Remembered, because only Rules feeds these lists.
        frmDialogs->FcBtnCheck1->SetDown(true);
        (step.allow ? frmDialogs->FcBtnAllow1 : frmDialogs->FcBtnBlock1)->Click();
        const std::string what = Narrow(step.path);
        EXPECT_EQ(frmSettings->FTrustedInfo.AppNum, step.trusted) << what;
        EXPECT_EQ(frmSettings->FBlockedInfo.AppNum, step.blocked) << what;
        EXPECT_EQ(main_->LbMain2_v3->Caption(), std::to_wstring(step.trusted)) << what;
        EXPECT_EQ(main_->LbMain2_v->Caption(), std::to_wstring(step.blocked)) << what;
        // The list the answer's rule went to; its row count must match the new count though
        // FillRules is not called again.
        TVirtualStringTree* list = (step.allow ? static_cast<TFrmRulesPage*>(frmRulesTrust) : frmRulesBlock)->VSTRules1;
        EXPECT_EQ(static_cast<int>(list->RootNodeCount()), step.allow ? step.trusted : step.blocked) << what;
    }

    // The globals are cleared and the forms freed so later tests' answers find no reload targets
    // behind these pointers.
    frmMain = nullptr;
    for (TCustomForm* form : {static_cast<TCustomForm*>(frmRulesBlock), static_cast<TCustomForm*>(frmRulesTrust),
                              static_cast<TCustomForm*>(frmSettings)})
        form->Free();
    frmRulesBlock = nullptr;
    frmRulesTrust = nullptr;
    frmSettings = nullptr;
}

TEST_F(QuestionTest, RememberCarriesOverToTheNextQuestion) {
    // Two questions at once; which one the first tick shows is not assumed, so its path is kept in
    // first.
    Ask(kMail, L"10.0.0.1", 80, 6);
    Ask(kFtp, L"10.0.0.2", 21, 6);
    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    const std::wstring first = frmDialogs->FPath;
    // Box cleared, so the block goes to RulesOnce.
    frmDialogs->FcBtnCheck1->SetDown(false);
    frmDialogs->FcBtnBlock1->Click();
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRulesOnce, Key(first))));

    // The second question comes with the next tick, the box still unticked.
    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    // The next tick takes the other question and the box is still cleared, so this allow is also
    // one-time.
    EXPECT_NE(frmDialogs->FPath, first);
    EXPECT_FALSE(frmDialogs->FcBtnCheck1->Down());
    frmDialogs->FcBtnAllow1->Click();
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRulesOnce, Key(frmDialogs->FPath))));
    // Both questions answered, nothing is left to ask.
    EXPECT_TRUE(StoreListSubkeys(kKeyRulesOld).empty());
}

// A rule that cannot be written is no answer: the question stays for the
// next tick, and neither the journal nor the counter claim it was answered.
TEST_F(QuestionTest, AFailedRuleWriteKeepsTheQuestionAndRecordsNothing) {
    // Both folders are tried, since a remembered and a one-time answer write to different places.
    for (bool remember : {true, false}) {
        SCOPED_TRACE(remember ? "remembered" : "once");
        Ask(kMail, L"10.0.0.1", 443, 6);
        Tick();
        ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
        frmDialogs->FcBtnCheck1->SetDown(remember);
        // Every rule write is refused for this click only; the hook is cleared at once so the next
        // ask can succeed.
        UiPlatform().refuseRuleWrite = [](const std::wstring&) { return true; };
        frmDialogs->FcBtnAllow1->Click();
        UiPlatform().refuseRuleWrite = nullptr;

        EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, Key(kMail))));
        EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOnce, Key(kMail))));
        EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());
        EXPECT_TRUE(StoreKeyExists(Question(kMail)));
        EXPECT_EQ(Globalparams.TrEventCount, 0);
        // The dialog is closed and freed even though the answer was not kept.
        EXPECT_FALSE(frmDialogs->Visible());
        EXPECT_EQ(frmDialogs->ActiveDlg, dlgNone);

        // Asked again, and this time the answer holds.
        Tick();
        ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
        EXPECT_EQ(frmDialogs->FPath, kMail);
        frmDialogs->FcBtnAllow1->Click();
        EXPECT_FALSE(StoreKeyExists(Question(kMail)));
        EXPECT_EQ(Globalparams.TrEventCount, 1);
        // Records, rules and the counter are reset so the second round starts like the first;
        // RulesOnce and the journal folder are made again empty, while Rules is deleted only.
        StoreDeleteTree(kKeyEvents);
        StoreCreateKey(kKeyEvents);
        StoreDeleteTree(kKeyRules);
        StoreDeleteTree(kKeyRulesOnce);
        StoreCreateKey(kKeyRulesOnce);
        Globalparams.TrEventCount = 0;
    }
}

// A question without a path is never shown nor answered, and the questions
// after it are not held up by it.
TEST_F(QuestionTest, AQuestionWithoutAPathWaitsAndTheNextOneIsShown) {
    // Named so that it comes first in the registry's order.
    const std::wstring blank = StorePath(kKeyRulesOld, L"00000000000000000000000000000000");
    // The question has ip, port and protocol but no path value.
    StoreWriteString(blank, L"ip", L"10.9.9.9");
    StoreWriteDword(blank, L"port", 25);
    StoreWriteDword(blank, L"protocol", 6);
    // It is the only question in the folder.
    ASSERT_EQ(StoreListSubkeys(kKeyRulesOld).size(), 1u);

    // The poll leaves the dialog idle and hidden.
    Tick();
    EXPECT_EQ(frmDialogs->ActiveDlg, dlgNone);
    EXPECT_FALSE(frmDialogs->Visible());

    // A complete question added after it is shown and answered normally.
    Ask(kFtp, L"10.0.0.2", 21, 6);
    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    EXPECT_EQ(frmDialogs->FPath, kFtp);
    frmDialogs->FcBtnAllow1->Click();
    // No rule appears under the empty path's digest and the pathless question stays.
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L""))));
    EXPECT_TRUE(StoreKeyExists(blank));
    EXPECT_FALSE(StoreKeyExists(Question(kFtp)));

    // Nor is the answer written when the dialog is made to carry one.
    frmDialogs->ClearData();
    frmDialogs->FRegKey = L"00000000000000000000000000000000";
    frmDialogs->FRegPath = L"SOFTWARE\\VantrelixFirewall\\Rules_old";
    ASSERT_TRUE(frmDialogs->SetActiveDlg(dlgAccess));
    frmDialogs->FcBtnAllow1->Click();
    EXPECT_TRUE(StoreKeyExists(blank));
    EXPECT_EQ(StoreListSubkeys(kKeyRules).size(), 1u);
    EXPECT_EQ(Globalparams.TrEventCount, 1);
}

// The poll may stop its timer while it works, but after the tick the timer is running again at
// 1000 ms.
TEST_F(QuestionTest, ThePollPausesItsTimerOnlyWhileItRuns) {
    main_->Pravilo->SetEnabled(true);
    Ask(kMail, L"10.0.0.1", 443, 6);
    Tick();
    EXPECT_TRUE(main_->Pravilo->Enabled());
    EXPECT_EQ(main_->Pravilo->Interval(), 1000u);
    // Switched off again, since the tests drive the poll by hand.
    main_->Pravilo->SetEnabled(false);
}

TEST_F(QuestionTest, TheQuestionIsPhotographedBeforeAndAfterTheAnswer) {
    Ask(L"C:\\Windows\\notepad.exe", L"93.184.216.34", 443, 6);
    Tick();
    ASSERT_EQ(frmDialogs->ActiveDlg, dlgAccess);
    // Brought to the front and given 150 ms of message pumping so it is painted before the screen
    // is copied.
    SetForegroundWindow(frmDialogs->Handle());
    Pump(150);
    RECT place{};
    GetWindowRect(frmDialogs->Handle(), &place);
    // A 12-pixel margin on each side, hence 24 added to both sizes.
    const int w = place.right - place.left + 24, h = place.bottom - place.top + 24;
    auto shoot = [&](const wchar_t* file) {
        TestDib dib(w, h, RGB(255, 255, 255));
        HDC screen = GetDC(nullptr);
        // Copies from the screen, offset by the same 12 pixels, into a white DIB.
        BitBlt(dib.dc, 0, 0, w, h, screen, place.left - 12, place.top - 12, SRCCOPY);
        ReleaseDC(nullptr, screen);
        // The lambda's result is the write's success, checked for both images.
        return pngwrite::Write(file, dib.bits, w, h);
    };
    EXPECT_TRUE(shoot(L"question_shown.png"));
    frmDialogs->FcBtnAllow1->Click();
    Pump(150);
    EXPECT_TRUE(shoot(L"question_answered.png"));
}

}  // namespace
