// The rule lists without windows: loading one list from the Rules subkeys,
// the counters, the cell texts and orders, and the registry side of adding
// and editing a rule (trimmed paths, the new key written before the old one
// goes).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/Threads.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/lists/RuleGrid.h"
#include "ui/store/FirewallUnit.h"

namespace {

// 2023-11-14 22:13:20 on the local clock, as a day count.
constexpr int64_t kSeconds = 1700000000;
// The Unix second 1800000000 as a day count: 25569 days to the Unix start plus the seconds divided
// by 86400. Added rules read 1800000000 and an undated rule gets that dtunix.
double FixedNow() { return 25569.0 + 1800000000.0 / 86400.0; }

// Drives the rule loading, cell texts and sorting against a windowless tree model, with its own
// scratch registry and data folder.
class RuleLists : public ::testing::Test {
protected:
    ScratchRegistry store{L"rulelists"};
    ScratchDir dir{L"uirules"};
    PlatformScope platform;
    TVirtualTreeModel<TNodeData1> tree;
    // Refilled by every load with the number of program, address and text rules it counted.
    TMyRuleInfo counters;

    void SetUp() override {
        platform->now = &FixedNow;
        // The data-folder hook is a lambda without captures, so the scratch path is kept in a
        // static, reset by each SetUp.
        static std::wstring folder;
        folder = dir.path();
        platform->dataFolder = [] { return folder; };
        StoreCreateKey(kKeyRules);
        // Without this compare hook SortTree would not order rows by the rule columns.
        tree.OnCompareNodes = TVTCompareEvent::Fn<&CompareRuleNodes>();
    }
    // Turned on by one test to read the error log; turned off after every test.
    void TearDown() override { SetUiLoggingForTests(false); }

    // Writes one rule subkey; a ptype 2 rule also stores app as its text, and a negative ptype
    // leaves the ptype value out, as the rule without a ptype needs.
    void Rule(const std::wstring& key, const wchar_t* enable, int ptype, const std::wstring& app, const wchar_t* ip,
              int port, const std::wstring& datetime) {
        const std::wstring sub = StorePath(kKeyRules, key);
        StoreWriteString(sub, L"path", app);
        StoreWriteString(sub, L"text", ptype == 2 ? app : L"");
        StoreWriteString(sub, L"ip", ip);
        StoreWriteDword(sub, L"port", static_cast<DWORD>(port));
        if (ptype >= 0) StoreWriteDword(sub, L"ptype", static_cast<DWORD>(ptype));
        StoreWriteString(sub, L"datetime", datetime);
        StoreWriteString(sub, L"enable", enable);
    }
    // Loads only rows whose enable matches allowType; the icon callback answers 3 for any program,
    // and the rows are renumbered and sorted by the header's current column, so a reload keeps the
    // order.
    PVirtualNode Fill(const wchar_t* allowType, const std::wstring& focus = L"") {
        tree.Clear();
        PVirtualNode f = LoadRuleRows(
            tree, allowType, focus, [](const std::wstring&) { return 3; }, counters);
        ReindexRuleRows(tree);
        tree.SortTree(tree.SortColumn(), tree.SortDirection());
        return f;
    }
    // Cell texts in shown order; the shown position feeds the numbering in column 0.
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> out;
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            out.push_back(RuleCellText(*tree.GetNodeData(n), column, RuleShownPosition(n)));
        return out;
    }
};

// Both lists and every opening of a list share one read of the tree: read
// again only once something below Rules was written, deleted or made anew.
TEST_F(RuleLists, TheTreeIsReadOnceUntilSomethingBelowRulesIsWritten) {
    Rule(L"K1", L"1", 0, L"C:\\Apps\\Mail.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"K2", L"2", 1, L"", L"10.0.0.1", 0, std::to_wstring(kSeconds));
    // Sorted keyname=enable pairs, independent of the order records are read in.
    const auto enables = [] {
        std::vector<std::wstring> out;
        for (const TRuleRecord& r : CurrentRuleRecords()) out.push_back(r.keyname + L"=" + r.enable);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(enables(), (std::vector<std::wstring>{L"K1=1", L"K2=2"}));
    // Nothing written: the same records, not a new read of them.
    const TRuleRecord* kept = CurrentRuleRecords().data();
    EXPECT_EQ(CurrentRuleRecords().data(), kept);

    struct Change {
        const char* what;
        std::function<void()> write;
        std::vector<std::wstring> after;
    } changes[] = {
        {"a value set", [] { StoreWriteString(StorePath(kKeyRules, L"K2"), L"enable", L"1"); }, {L"K1=1", L"K2=1"}},
        {"a rule added",
         [this] { Rule(L"K3", L"2", 0, L"C:\\Bad.exe", L"", 0, std::to_wstring(kSeconds)); },
         {L"K1=1", L"K2=1", L"K3=2"}},
        {"a rule deleted", [] { StoreDeleteTree(StorePath(kKeyRules, L"K1")); }, {L"K2=1", L"K3=2"}},
        {"the list made anew",
         [this] {
             StoreDeleteTree(kKeyRules);
             Rule(L"K9", L"2", 0, L"C:\\New.exe", L"", 0, std::to_wstring(kSeconds));
         },
         {L"K9=2"}},
    };
    for (const Change& c : changes) {
        c.write();
        EXPECT_EQ(enables(), c.after) << c.what;
        // Asked twice to show the reread happens once and then holds.
        EXPECT_EQ(enables(), c.after) << c.what << ", asked again";
    }
}

// A long tree is never read on the thread that shows the lists, neither the
// first time nor once it changed: a list asking for it meanwhile gets the
// rules as last read (none before the first read ends) at once, one read
// runs on a worker thread, and the program's refresh runs on the main thread
// once it is there.
TEST_F(RuleLists, ALongTreeIsReadOnAWorkerThreadTheFirstTimeAndWhenItChanged) {
    // A tree with kRulesReadInBackground rules, enough to count as long.
    for (size_t i = 0; i < kRulesReadInBackground; ++i)
        Rule(L"R" + std::to_wstring(i), L"1", 0, L"C:\\Apps\\tool" + std::to_wstring(i) + L".exe", L"", 0,
             std::to_wstring(kSeconds));
    // Static because the refresh hook is a lambda without captures.
    static int refreshed;
    refreshed = 0;
    RuleRecordsRefreshed = [] { ++refreshed; };
    // Runs CheckSynchronize for up to 60 seconds so the worker's refresh, queued for this thread,
    // gets to run.
    const auto waitForTheRead = [] {
        const DWORD start = GetTickCount();
        while (refreshed == 0 && GetTickCount() - start < 60000) CheckSynchronize(50);
    };

    // Before the first read ends nothing is known, so the list gets an empty set at once.
    EXPECT_TRUE(RuleRecordsToShow().empty());  // nothing read yet, and no waiting for it
    EXPECT_TRUE(RuleRecordsBeingRead());
    EXPECT_FALSE(RuleRecordsKnown());
    EXPECT_TRUE(RuleRecordsToShow().empty());  // one read on its way, not a second
    waitForTheRead();
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(RuleRecordsBeingRead());
    EXPECT_TRUE(RuleRecordsKnown());
    EXPECT_EQ(RuleRecordsToShow().size(), kRulesReadInBackground);

    refreshed = 0;
    // A write marks the tree changed; the next ask returns the old records and starts one read.
    Rule(L"NEW", L"1", 0, L"C:\\Apps\\new.exe", L"", 0, std::to_wstring(kSeconds));
    EXPECT_EQ(RuleRecordsToShow().size(), kRulesReadInBackground);  // as last read, without waiting
    EXPECT_TRUE(RuleRecordsBeingRead());
    EXPECT_TRUE(RuleRecordsKnown());  // the previous counts stand meanwhile
    EXPECT_EQ(RuleRecordsToShow().size(), kRulesReadInBackground);
    waitForTheRead();
    // Hook cleared so later tests' reads call nothing.
    RuleRecordsRefreshed = nullptr;
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(RuleRecordsToShow().size(), kRulesReadInBackground + 1);
}

TEST_F(RuleLists, EachListShowsItsRulesWithTheirObjectsAndTimes) {
    Rule(L"K1", L"1", 0, L"C:\\Apps\\Mail.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"K2", L"1", 1, L"", L"10.0.0.1", 0, std::to_wstring(kSeconds + 60));
    Rule(L"K3", L"1", 1, L"", L"10.0.0.2", 8080, std::to_wstring(kSeconds + 120));
    Rule(L"K4", L"1", 2, L"note", L"", 0, std::to_wstring(kSeconds + 180));
    // K5 blocks, K6 has an enable in neither list, K7 lacks ptype and K8 has a datetime that is
    // not a number.
    Rule(L"K5", L"2", 0, L"C:\\Bad.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"K6", L"3", 0, L"C:\\Neither.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"K7", L"1", -1, L"C:\\NoType.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"K8", L"1", 0, L"C:\\Undated.exe", L"", 0, L"yesterday");
    SetUiLoggingForTests(true);

    // List 1 shows K1 to K4 and K8; K5 and K6 belong elsewhere and K7 is logged and left out. Fill
    // returns the row for K3.
    PVirtualNode focus = Fill(L"1", L"K3");
    // An address with port 0 shows alone, with a port as ip:port; a text rule shows its text.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\Apps\\Mail.exe", L"10.0.0.1", L"10.0.0.2:8080", L"note",
                                                    L"C:\\Undated.exe"}));
    // The rules are 60 seconds apart, so their minutes step by one; the undated rule shows an
    // empty cell.
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"14.11.2023 22:13", L"14.11.2023 22:14", L"14.11.2023 22:15",
                                                    L"14.11.2023 22:16", L""}));
    // Every row in list 1 shows the same status text.
    EXPECT_EQ(Column(3), (std::vector<std::wstring>(5, L"разрешено")));
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(tree.GetNodeData(focus)->keyname, L"K3");
    // The undated rule sorts as if made at load time: last.
    EXPECT_EQ(tree.GetNodeData(tree.GetLast())->dtunix, 1800000000);
    // The program row takes the callback's icon 3, the address row gets -1.
    EXPECT_EQ(tree.GetNodeData(tree.GetFirst())->ImgAppIndex, 3);
    EXPECT_EQ(tree.GetNodeData(tree.GetNext(tree.GetFirst()))->ImgAppIndex, -1);
    // Programs K1 and K8, addresses K2 and K3, one text rule K4.
    EXPECT_EQ(counters.AppNum, 2);
    EXPECT_EQ(counters.IPNum, 2);
    EXPECT_EQ(counters.ReqNum, 1);
    // The rule without a ptype wrote its line and the load went on.
    EXPECT_NE(ReadFileBytes(GetUiErrorLogFile()).find("[FillRuleGrid allowtype=1] [] [Message="), std::string::npos);

    // List 2 holds K5 only; the counters are recounted, so IPNum drops to 0.
    Fill(L"2");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\Bad.exe"}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"запрещено"}));
    EXPECT_EQ(counters.AppNum, 1);
    EXPECT_EQ(counters.IPNum, 0);
}

// Values a tree edited by hand may hold, which the program never writes: a
// row shows what is stored where it can be shown and an empty cell where it
// cannot, never a date the value does not say.
TEST_F(RuleLists, StoredValuesTheProgramDidNotWriteShowAsStoredOrEmpty) {
    // How the port value is stored: as a DWORD, as a string, or not at all.
    enum class Port { Dword, Text, None };
    struct Case {
        const char* what;
        int ptype;
        Port stored;
        DWORD number;
        const wchar_t* text;
        std::wstring datetime;
        const wchar_t* object;
        const wchar_t* time;
    };
    const std::wstring now = std::to_wstring(kSeconds);
    // Text ports are trimmed and words kept as written, while 0 means no port; 0xFFFFFFFF shows
    // unsigned. A program ignores its port, and times show only from year 1 to 9999.
    const Case cases[] = {
        {"a port as text", 1, Port::Text, 0, L"8080", now, L"10.0.0.1:8080", L"14.11.2023 22:13"},
        {"a port as text with blanks", 1, Port::Text, 0, L" 443 ", now, L"10.0.0.1:443", L"14.11.2023 22:13"},
        {"a port as a word", 1, Port::Text, 0, L"http", now, L"10.0.0.1:http", L"14.11.2023 22:13"},
        {"any port as text", 1, Port::Text, 0, L"0", now, L"10.0.0.1", L"14.11.2023 22:13"},
        {"no port", 1, Port::None, 0, L"", now, L"10.0.0.1", L"14.11.2023 22:13"},
        {"a port past the largest int", 1, Port::Dword, 0xFFFFFFFF, L"", now, L"10.0.0.1:4294967295",
         L"14.11.2023 22:13"},
        {"a program's port as text", 0, Port::Text, 0, L"x", now, L"C:\\App.exe", L"14.11.2023 22:13"},
        {"a second before 1970", 0, Port::Dword, 0, L"", L"-1", L"C:\\App.exe", L"31.12.1969 23:59"},
        {"an hour before 1899-12-30", 0, Port::Dword, 0, L"", L"-2209165200", L"C:\\App.exe", L"29.12.1899 23:00"},
        {"the first day of year 1", 0, Port::Dword, 0, L"", L"-62135596800", L"C:\\App.exe", L"01.01.0001 00:00"},
        {"before year 1", 0, Port::Dword, 0, L"", L"-99999999999", L"C:\\App.exe", L""},
        {"after year 9999", 0, Port::Dword, 0, L"", L"253402300800", L"C:\\App.exe", L""},
        {"a time that is not a number", 0, Port::Dword, 0, L"", L"soon", L"C:\\App.exe", L""},
    };
    // Each case is a tree with only rule K, so column 0 must read 1.
    for (const Case& c : cases) {
        StoreDeleteTree(kKeyRules);
        const std::wstring sub = StorePath(kKeyRules, L"K");
        StoreWriteString(sub, L"path", c.ptype == 0 ? L"C:\\App.exe" : L"");
        StoreWriteString(sub, L"text", L"");
        StoreWriteString(sub, L"ip", c.ptype == 1 ? L"10.0.0.1" : L"");
        if (c.stored == Port::Dword) StoreWriteDword(sub, L"port", c.number);
        if (c.stored == Port::Text) StoreWriteString(sub, L"port", c.text);
        StoreWriteDword(sub, L"ptype", static_cast<DWORD>(c.ptype));
        StoreWriteString(sub, L"datetime", c.datetime);
        StoreWriteString(sub, L"enable", L"1");
        Fill(L"1");
        EXPECT_EQ(Column(1), std::vector<std::wstring>{c.object}) << c.what;
        EXPECT_EQ(Column(2), std::vector<std::wstring>{c.time}) << c.what;
        EXPECT_EQ(Column(0), std::vector<std::wstring>{L"1"}) << c.what;
    }
}

TEST_F(RuleLists, ColumnZeroNumbersTheRowsAsShownInEveryOrder) {
    Rule(L"A", L"1", 0, L"C:\\b.exe", L"", 0, std::to_wstring(kSeconds + 10));
    Rule(L"B", L"1", 0, L"C:\\a.exe", L"", 0, std::to_wstring(kSeconds));
    Rule(L"C", L"1", 0, L"C:\\c.exe", L"", 0, std::to_wstring(kSeconds + 20));
    // Loaded in path order a, b, c though made as b, a, c; column 0 still counts 1, 2, 3.
    Fill(L"1");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\a.exe", L"C:\\b.exe", L"C:\\c.exe"}));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    // Clicking the time column twice sorts it descending.
    tree.CycleSortColumn(2);
    tree.CycleSortColumn(2);  // time, descending
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\c.exe", L"C:\\b.exe", L"C:\\a.exe"}));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    // num keeps the creation order for column 0's own sort.
    EXPECT_EQ(tree.GetNodeData(tree.GetFirst())->num, 3);
    // A reload keeps the header's order.
    Fill(L"1");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\c.exe", L"C:\\b.exe", L"C:\\a.exe"}));
    // One more click on the time column gives a, b, c.
    tree.CycleSortColumn(2);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"C:\\a.exe", L"C:\\b.exe", L"C:\\c.exe"}));
}

// Traced: two program adds give 2, one address 1, one text 1, ptype 3 nothing. Two address
// removals give 0, not -1, and the program removal with 5 leaves 1.
TEST(RuleCounters, IncrementAndDecrementByPtypeNeverBelowZero) {
    TMyRuleInfo info;
    UpdateRuleInfo(info, 0, 0);
    UpdateRuleInfo(info, 0, 0);
    UpdateRuleInfo(info, 1, 0);
    UpdateRuleInfo(info, 2, 0);
    UpdateRuleInfo(info, 3, 0);
    UpdateRuleInfo(info, 1, 1);
    UpdateRuleInfo(info, 1, 1);
    UpdateRuleInfo(info, 0, 5);
    EXPECT_EQ(info.AppNum, 1);
    EXPECT_EQ(info.IPNum, 0);
    EXPECT_EQ(info.ReqNum, 1);
}

TEST_F(RuleLists, AddingStoresTrimmedPathsAndAddressesUnderTheirDigests) {
    int ptype = -1;
    TRuleAddInput empty;
    // A blank path is refused, ptype is still set to 0, and nothing is written.
    empty.path = L"   ";
    EXPECT_FALSE(AddRuleFromInput(empty, true, ptype));
    EXPECT_EQ(ptype, 0);
    EXPECT_TRUE(StoreListSubkeys(kKeyRules).empty());

    TRuleAddInput app;
    // Leading blanks and the trailing tab are trimmed, and the key is the digest of the trimmed
    // path; allow gives enable 1 and the time comes from FixedNow.
    app.path = L"  C:\\Apps\\Mail.exe \t";
    ASSERT_TRUE(AddRuleFromInput(app, true, ptype));
    const std::wstring appKey = StorePath(kKeyRules, GetPathHash(L"C:\\Apps\\Mail.exe"));
    EXPECT_EQ(StoreReadString(appKey, L"path"), L"C:\\Apps\\Mail.exe");
    EXPECT_EQ(StoreReadString(appKey, L"enable"), L"1");
    EXPECT_EQ(StoreReadString(appKey, L"datetime"), L"1800000000");

    TRuleAddInput ip;
    ip.kind = 1;
    ip.octets = {L"192", L"168", L"0", L"7"};
    ip.port = L"x";
    ASSERT_TRUE(AddRuleFromInput(ip, false, ptype));
    EXPECT_EQ(ptype, 1);
    const std::wstring ipKey = StorePath(kKeyRules, GetPathHash(L"192.168.0.7:0"));
    EXPECT_EQ(StoreReadString(ipKey, L"ip"), L"192.168.0.7");
    EXPECT_EQ(StoreReadDword(ipKey, L"ptype"), 1u);
    EXPECT_EQ(StoreReadString(ipKey, L"enable"), L"2");

    TRuleAddInput other;
    other.kind = 2;
    // Kind 2 is refused.
    EXPECT_FALSE(AddRuleFromInput(other, true, ptype));
}

// Matches the setRule hook and reports failure for every write.
bool FailingSet(std::wstring, bool, DWORD, const std::wstring&, DWORD, const std::wstring&, const std::wstring&,
                int64_t, bool) {
    return false;
}

TEST_F(RuleLists, EditingWritesTheNewKeyFirstAndDropsTheOldOnlyWhenItIsAnother) {
    const std::wstring oldIp = GetPathHash(L"10.0.0.1:80");
    ASSERT_TRUE(SetRegistryRules(oldIp, false, 1, L"10.0.0.1", 80, L"", L"", kSeconds, true));
    TStoredRule rule;
    ASSERT_TRUE(ReadStoredRule(oldIp, rule));

    // A failed write keeps the old rule.
    UiPlatform().setRule = &FailingSet;
    std::wstring newKey;
    EXPECT_FALSE(EditStoredRule(rule, L"", {L"10", L"0", L"0", L"1"}, L"8080", newKey));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, oldIp)));
    UiPlatform().setRule = nullptr;

    // The new key is the digest of ip:port; the old one goes once the new is written, and the rule
    // keeps its original time.
    ASSERT_TRUE(EditStoredRule(rule, L"", {L"10", L"0", L"0", L"1"}, L"8080", newKey));
    EXPECT_EQ(newKey, GetPathHash(L"10.0.0.1:8080"));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, oldIp)));
    EXPECT_EQ(StoreReadDword(StorePath(kKeyRules, newKey), L"port"), 8080u);
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, newKey), L"datetime"), std::to_wstring(kSeconds));

    // A path that differs in letter case only is the same key: rewritten, kept.
    const std::wstring appKey = GetPathHash(L"C:\\Apps\\Mail.exe");
    ASSERT_TRUE(SetRegistryRules(appKey, false, 0, L"", 0, L"C:\\Apps\\Mail.exe", L"", kSeconds, false));
    ASSERT_TRUE(ReadStoredRule(appKey, rule));
    // Case and blanks differ only, so the digest is the same: the rule is rewritten in place with
    // the trimmed path as typed and keeps enable 2.
    ASSERT_TRUE(EditStoredRule(rule, L" c:\\apps\\MAIL.exe ", {}, L"", newKey));
    EXPECT_EQ(newKey, appKey);
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, appKey), L"path"), L"c:\\apps\\MAIL.exe");
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, appKey), L"enable"), L"2");

    // Another program: the rule moves.
    ASSERT_TRUE(ReadStoredRule(appKey, rule));
    // A different program gives a new key, so the rule moves there and the old key is deleted.
    ASSERT_TRUE(EditStoredRule(rule, L"C:\\Apps\\Other.exe", {}, L"", newKey));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, appKey)));
    EXPECT_TRUE(StoreKeyExists(StorePath(kKeyRules, GetPathHash(L"C:\\Apps\\Other.exe"))));
    // An empty path is refused.
    ASSERT_TRUE(ReadStoredRule(newKey, rule));
    EXPECT_FALSE(EditStoredRule(rule, L"  ", {}, L"", newKey));
}

}  // namespace
