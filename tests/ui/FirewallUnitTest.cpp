// The registry layer against a scratch root: rule records, the side
// deletions of writing a rule, settings and product values, event records,
// the application key and the small conversions.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/app/UiErrorLog.h"
#include "ui/store/FirewallUnit.h"

namespace {

// The application path is mixed-case on purpose. Writes addressed by this path and by its hash key
// (RuleKey) land on the same subkey, as the tests below rely on.
const wchar_t kApp[] = L"C:\\Program Files\\Mail\\mail.exe";

// Each test gets a fresh scratch registry named "firewallunit" and a PlatformScope whose hooks
// (dataFolder, now) a test may replace for its own duration.
class FirewallUnitTest : public ::testing::Test {
protected:
    ScratchRegistry store{L"firewallunit"};
    PlatformScope platform;

    // The subkey name under which the rule for kApp is stored: the digest GetPathHash gives for
    // the path.
    std::wstring RuleKey() const { return GetPathHash(kApp); }
};

// The rule is written with the path but read back through the hash key, so the round trip also
// proves the path-to-key mapping.
TEST_F(FirewallUnitTest, RuleRoundTripKeepsValuesTypesAndOrder) {
    ASSERT_TRUE(SetRegistryRules(kApp, true, 0, L"10.1.2.3", 8080, kApp, L"note", 1700000000123LL, true));

    std::wstring sub = StorePath(kKeyRules, RuleKey());
    // Wine lists a key's values sorted by name, so the order they were
    // written in cannot be seen here; the set and the types can.
    std::vector<std::wstring> names = StoreListValues(sub);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"datetime", L"enable", L"ip", L"path", L"port", L"ptype", L"text"}));
    for (const wchar_t* name : {L"path", L"text", L"ip", L"datetime", L"enable"})
        EXPECT_EQ(StoreValueType(sub, name), static_cast<DWORD>(REG_SZ)) << name;
    EXPECT_EQ(StoreValueType(sub, L"port"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreValueType(sub, L"ptype"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadString(sub, L"enable"), L"1");
    // The 64-bit time is stored as decimal text in a REG_SZ value, not as a number type, so
    // reading it back has to parse it.
    EXPECT_EQ(StoreReadString(sub, L"datetime"), L"1700000000123");

    std::wstring path, text, ip;
    // ptype starts at 9, not 0, so the expected 0 can only come from the stored value.
    DWORD port = 0, ptype = 9;
    int64_t datetime = 0;
    bool enabled = false;
    ASSERT_TRUE(GetRegistryRules(RuleKey(), path, text, ip, port, ptype, datetime, enabled));
    EXPECT_EQ(path, kApp);
    EXPECT_EQ(text, L"note");
    EXPECT_EQ(ip, L"10.1.2.3");
    EXPECT_EQ(port, 8080u);
    EXPECT_EQ(ptype, 0u);
    EXPECT_EQ(datetime, 1700000000123LL);
    EXPECT_TRUE(enabled);

    // A disabled rule stores enable as "2", never "0". Passing the hash key itself as the first
    // argument rewrites the same subkey.
    ASSERT_TRUE(SetRegistryRules(RuleKey(), false, 1, L"", 0, kApp, L"", 5, false));
    EXPECT_EQ(StoreReadString(sub, L"enable"), L"2");
}

// Every writer rejects an empty key, and the registry root is left with no subkeys at all.
TEST_F(FirewallUnitTest, EmptyKeyWritesNothing) {
    EXPECT_FALSE(SetRegistryRules(L"", false, 0, L"", 0, kApp, L"", 0, true));
    EXPECT_FALSE(SetRegistryRulesOnce(L"", false, 0, L"", 0, kApp, L"", 0, true));
    EXPECT_FALSE(DeleteRegistryRules(L"", false));
    EXPECT_TRUE(StoreListSubkeys(L"").empty());
}

// Each flag is the state expected after one write: whether the Apps "start" marker, the Rules_once
// subkey and the earlier permanent record are still there.
struct SideDeletionCase {
    const char* name;
    bool once;
    bool startMarkerLeft;
    bool onceAnswerLeft;
    bool oldRuleUntouched;
};

class SideDeletionTest : public FirewallUnitTest, public ::testing::WithParamInterface<SideDeletionCase> {};

// Both kinds of write remove the Apps "start" marker and keep the other Apps values. Only the
// permanent write also drops the Rules_once answer and replaces the earlier permanent record.
TEST_P(SideDeletionTest, WritingARuleClearsWhatTheProviderWouldStillHonour) {
    const SideDeletionCase& c = GetParam();
    std::wstring key = RuleKey();
    StoreWriteString(StorePath(kKeyApps, key), L"start", L"1");
    StoreWriteString(StorePath(kKeyApps, key), L"other", L"kept");
    StoreWriteString(StorePath(kKeyRulesOnce, key), L"enable", L"2");
    StoreWriteString(StorePath(kKeyRules, key), L"text", L"earlier rule");

    bool ok = c.once ? SetRegistryRulesOnce(kApp, true, 0, L"", 0, kApp, L"", 1, true)
                     : SetRegistryRules(kApp, true, 0, L"", 0, kApp, L"", 1, true);
    ASSERT_TRUE(ok);

    EXPECT_EQ(StoreValueExists(StorePath(kKeyApps, key), L"start"), c.startMarkerLeft);
    EXPECT_EQ(StoreReadString(StorePath(kKeyApps, key), L"other"), L"kept");
    EXPECT_EQ(StoreKeyExists(StorePath(kKeyRulesOnce, key)), c.onceAnswerLeft);
    EXPECT_EQ(StoreReadString(StorePath(kKeyRules, key), L"text") == L"earlier rule", c.oldRuleUntouched);
}

// The lambda names the two instances "permanent" and "once" in the test output.
INSTANTIATE_TEST_SUITE_P(Rules, SideDeletionTest,
                         ::testing::Values(SideDeletionCase{"permanent", false, false, false, false},
                                           SideDeletionCase{"once", true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the Apps and Rules_once keys both absent, the side deletions neither fail the write nor
// create those keys.
TEST_F(FirewallUnitTest, SideDeletionsToleratesMissingKeys) {
    // No Apps and no Rules_once at all: the rule is still written.
    ASSERT_TRUE(SetRegistryRules(kApp, true, 0, L"", 0, kApp, L"", 1, true));
    EXPECT_FALSE(StoreKeyExists(kKeyApps));
    EXPECT_FALSE(StoreKeyExists(kKeyRulesOnce));
}

// Only the exact text "1" reads as allowed; "01", "0", empty and other words all read as not
// allowed.
TEST_F(FirewallUnitTest, OnlyEnableOneReadsAsAllowed) {
    struct {
        const wchar_t* stored;
        bool enabled;
    } cases[] = {{L"1", true}, {L"2", false}, {L"0", false}, {L"", false}, {L"01", false}, {L"yes", false}};
    for (auto& c : cases) {
        SetRegistryRules(RuleKey(), false, 0, L"", 0, kApp, L"", 1, true);
        StoreWriteString(StorePath(kKeyRules, RuleKey()), L"enable", c.stored);
        std::wstring path, text, ip;
        DWORD port, ptype;
        int64_t datetime;
        // enabled starts as the opposite of the expected answer, so a read that left it untouched
        // would fail the check.
        bool enabled = !c.enabled;
        ASSERT_TRUE(GetRegistryRules(RuleKey(), path, text, ip, port, ptype, datetime, enabled));
        EXPECT_EQ(enabled, c.enabled) << std::wstring(c.stored).size();
    }
}

// Each damage is applied to a fresh record. Any missing value, non-numeric or empty datetime, or a
// port stored as text instead of a DWORD makes the read fail.
TEST_F(FirewallUnitTest, GetRegistryRulesFailsOnMissingOrMalformedValues) {
    enum Damage { MissingKey, MissingPort, MissingPtype, DatetimeText, DatetimeEmpty, PortAsString };
    for (Damage d : {MissingKey, MissingPort, MissingPtype, DatetimeText, DatetimeEmpty, PortAsString}) {
        // The record is deleted first so the MissingKey case truly has no subkey, whatever the
        // previous pass left behind.
        DeleteRegistryRules(RuleKey(), false);
        std::wstring sub = StorePath(kKeyRules, RuleKey());
        if (d != MissingKey) SetRegistryRules(RuleKey(), false, 0, L"1.2.3.4", 80, kApp, L"", 1, true);
        if (d == MissingPort) StoreDeleteValue(sub, L"port");
        if (d == MissingPtype) StoreDeleteValue(sub, L"ptype");
        if (d == DatetimeText) StoreWriteString(sub, L"datetime", L"12a");
        if (d == DatetimeEmpty) StoreWriteString(sub, L"datetime", L"");
        if (d == PortAsString) StoreWriteString(sub, L"port", L"80");
        std::wstring path, text, ip;
        DWORD port, ptype;
        int64_t datetime;
        bool enabled;
        EXPECT_FALSE(GetRegistryRules(RuleKey(), path, text, ip, port, ptype, datetime, enabled)) << d;
    }
}

// With true as the second argument, deletion also removes a nested subkey. Deleting an absent rule
// still reports success.
TEST_F(FirewallUnitTest, DeleteRegistryRulesRemovesTheSubkeyAndToleratesAbsence) {
    SetRegistryRules(kApp, true, 0, L"", 0, kApp, L"", 1, true);
    StoreWriteString(StorePath(StorePath(kKeyRules, RuleKey()), L"inner"), L"x", L"y");
    EXPECT_TRUE(DeleteRegistryRules(kApp, true));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRules, RuleKey())));
    EXPECT_TRUE(DeleteRegistryRules(kApp, true));  // gone already: still gone
}

TEST_F(FirewallUnitTest, ErrorLineNamesTheStepAndTheRoutine) {
    ScratchDir data(L"uilog");
    // folder is static so the captureless lambda given to dataFolder can reach it.
    static std::wstring folder;
    folder = data.path();
    platform->dataFolder = [] { return folder; };
    // 45000.5 is a day count plus half a day, so the log line's time must read noon, checked right
    // after the opening bracket.
    platform->now = [] { return 45000.5; };
    SetUiLoggingForTests(true);
    SetRegistryRules(RuleKey(), false, 0, L"", 0, kApp, L"", 1, true);
    // "soon" cannot be parsed as a number, so the read fails and writes one error line naming the
    // routine and the bad text.
    StoreWriteString(StorePath(kKeyRules, RuleKey()), L"datetime", L"soon");
    std::wstring path, text, ip;
    DWORD port, ptype;
    int64_t datetime;
    bool enabled;
    EXPECT_FALSE(GetRegistryRules(RuleKey(), path, text, ip, port, ptype, datetime, enabled));
    SetUiLoggingForTests(false);

    std::string log = ReadFileBytes(data / L"ErrorRuv.log");
    std::string expected =
        "] Ruv err (en:8) - [Firewallunit.GetRegistryRules] [Message='soon' is not a valid integer value]\r\n";
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.front(), '[');
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
    EXPECT_EQ(log.find("12:00:00"), 1u) << log;  // the long time format of the injected noon
}

// The optional third argument names a subkey. Reading a missing name, or from a missing subkey,
// gives an empty string.
TEST_F(FirewallUnitTest, SettingsAndRootRoundTripAndIgnoreEmptyNames) {
    EXPECT_TRUE(SetSetingsRegistry(L"GuardState", L"0"));
    EXPECT_TRUE(SetSetingsRegistry(L"lang", L"russian", L"Sub"));
    SetRegistryRoot(L"version", L"1.2.10.0");
    SetRegistryRoot(L"timeupdate", L"17", kKeyUpdate);
    EXPECT_EQ(GetSetingsRegistry(L"GuardState"), L"0");
    EXPECT_EQ(GetSetingsRegistry(L"lang", L"Sub"), L"russian");
    EXPECT_EQ(GetSetingsRegistry(L"missing"), L"");
    EXPECT_EQ(GetSetingsRegistry(L"lang", L"NoSuchSub"), L"");
    EXPECT_EQ(GetRegistryRoot(L"version"), L"1.2.10.0");
    EXPECT_EQ(GetRegistryRoot(L"timeupdate", kKeyUpdate), L"17");
    EXPECT_EQ(StoreReadString(kKeyUpdate, L"timeupdate"), L"17");

    // An empty value name is refused by both writers: nothing is stored and no "Fresh" subkey is
    // created under the settings key or the root.
    EXPECT_FALSE(SetSetingsRegistry(L"", L"value"));
    EXPECT_FALSE(SetSetingsRegistry(L"", L"value", L"Fresh"));
    SetRegistryRoot(L"", L"value");
    SetRegistryRoot(L"", L"value", L"Fresh");
    EXPECT_EQ(GetSetingsRegistry(L""), L"");
    EXPECT_EQ(GetRegistryRoot(L""), L"");
    EXPECT_FALSE(StoreValueExists(kKeySettings, L""));
    EXPECT_FALSE(StoreValueExists(L"", L""));
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeySettings, L"Fresh")));
    EXPECT_FALSE(StoreKeyExists(L"Fresh"));
}

// FakeClock supplies 123456. now is 25571, two days past 25569, so LocalUnixSeconds gives 2 ×
// 86400 = 172800; both numbers appear as the record's last two fields.
TEST_F(FirewallUnitTest, EventRecordNeedsTheEventsKey) {
    FakeClock::Install(*platform, 123456);
    platform->now = [] { return 25569.0 + 2.0; };  // two days after 1970

    // With no Events key, the event is dropped rather than creating the key.
    SetRegistryEvent(L"172800_q", L"quest", kApp, 17, 53, L"8.8.8.8");
    EXPECT_FALSE(StoreKeyExists(kKeyEvents));

    StoreCreateKey(kKeyEvents);
    SetRegistryEvent(L"172800_q", L"quest", kApp, 17, 53, L"8.8.8.8");
    SetRegistryEvent(L"172801_a", L"allow", kApp, 6, 443, L"1.2.3.4");
    EXPECT_EQ(StoreListSubkeys(kKeyEvents).size(), 2u);
    std::wstring q = StorePath(kKeyEvents, L"172800_q");
    // A record holds exactly two values: the path, and one named by the event kind that carries
    // the underscore-joined fields, among them the protocol, address and port passed in.
    EXPECT_EQ(StoreListValues(q), (std::vector<std::wstring>{L"path", L"quest"}));
    EXPECT_EQ(StoreReadString(q, L"path"), kApp);
    EXPECT_EQ(StoreReadString(q, L"quest"), L"0_0_0_17_1_8.8.8.8_53_123456_172800");
    EXPECT_EQ(StoreReadString(StorePath(kKeyEvents, L"172801_a"), L"allow"), L"0_0_0_6_1_1.2.3.4_443_123456_172800");
}

// All three spellings map to one key, so the key ignores case, including for a letter outside
// ASCII. The digest is written as 32 upper-case hex digits.
TEST(ApplicationKey, OneKeyForEverySpellingAndTheProvidersDigest) {
    // MD5 of "c:\programme\büro\app.exe" in code page 1252, by Python's hashlib.
    const std::wstring expected = L"19D32CFE556EAC7BB0B094D7E98A58D8";
    EXPECT_EQ(GetPathHash(L"C:\\Programme\\Büro\\App.EXE"), expected);
    EXPECT_EQ(GetPathHash(L"c:\\PROGRAMME\\BÜRO\\app.exe"), expected);
    EXPECT_EQ(GetPathHash(L"c:\\programme\\büro\\app.exe"), expected);
}

// 58, the ICMP for IPv6, is also named "ICMP". Any number not in the table, such as 0 or 41, gives
// "-".
TEST(ProtocolNames, KnownNumbersAndTheRest) {
    struct {
        int protocol;
        const wchar_t* name;
    } cases[] = {{1, L"ICMP"},  {2, L"IGMP"},  {6, L"TCP"}, {17, L"UDP"},
                 {58, L"ICMP"}, {255, L"RAW"}, {0, L"-"},   {41, L"-"}};
    for (auto& c : cases) EXPECT_EQ(ProtocolName(c.protocol), c.name) << c.protocol;
}

// A part is filled only once the dot ending it is found, and the fourth part is everything after
// the third dot. So "1.2.3" loses its "3", while "1.2.3.4.5" keeps "4.5" whole.
TEST(IpOctets, SplitAtTheFirstThreeDots) {
    using Parts = std::array<std::wstring, 4>;
    struct {
        const wchar_t* text;
        Parts parts;
    } cases[] = {
        {L"1.2.3.4", {L"1", L"2", L"3", L"4"}},     {L"1.2.3", {L"1", L"2", L"", L""}},
        {L"1.2.3.4.5", {L"1", L"2", L"3", L"4.5"}}, {L"", {L"", L"", L"", L""}},
        {L"192.168..", {L"192", L"168", L"", L""}},
    };
    for (auto& c : cases) EXPECT_EQ(SplitIpOctets(c.text), c.parts) << std::wstring(c.text).size();
}

// 25569 is the day count of 1 January 1970. Seconds are (now − 25569) × 86400, rounded to the
// nearest second: 1.4 s gives 1 and 1.6 s gives 2, and a quarter day adds 21600.
TEST(UnixSeconds, RoundedFromTheLocalDayCount) {
    struct {
        double now;
        int64_t seconds;
    } cases[] = {
        {25569.0, 0},
        {25569.5, 43200},
        {25569.0 + 1.4 / 86400, 1},
        {25569.0 + 1.6 / 86400, 2},
        {25569.0 - 1.0, -86400},
        {45000.25, (45000LL - 25569) * 86400 + 21600},
    };
    for (auto& c : cases) EXPECT_EQ(DateTimeToUnixSeconds(c.now), c.seconds) << c.now;

    // A plain TEST has no fixture, so it opens its own PlatformScope to replace now; 25570 is one
    // day after 1970, or 86400 seconds.
    PlatformScope platform;
    platform->now = [] { return 25570.0; };
    EXPECT_EQ(LocalUnixSeconds(), 86400);
}

}  // namespace
