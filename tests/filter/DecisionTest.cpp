// The program decision and the address rules, seen through connects to a
// loopback server at 127.0.0.2 (an address the filter decides on).
#include "common/Md5.h"
#include "common/Text.h"
#include "filter/ProviderEntry.h"
#include "tests/filter/FilterHarness.h"

namespace {

enum class AppRule { None, Allow, Block, OnceAllowStarted, OnceAllowNotStarted, OnceBlockNotStarted, Garbage };

struct DecisionCase {
    const wchar_t* guard;  // nullptr: missing
    const wchar_t* mode;   // nullptr: missing
    AppRule rule;
    bool system;
    bool allowed;
};

std::ostream& operator<<(std::ostream& os, const DecisionCase& c) {
    auto text = [](const wchar_t* t) { return t ? std::string(t, t + wcslen(t)) : std::string("(missing)"); };
    return os << "guard=" << text(c.guard) << " mode=" << text(c.mode) << " rule=" << static_cast<int>(c.rule)
              << " system=" << c.system;
}

const DecisionCase kDecisionCases[] = {
    // Protection off: everything passes, whatever the mode and rule.
    {L"0", L"0", AppRule::Block, false, true},
    {L"0", L"1", AppRule::None, false, true},
    {L"0", L"10", AppRule::None, true, true},
    // Block all: nothing passes, system programs and allow rules included.
    {L"1", L"0", AppRule::Allow, false, false},
    {nullptr, L"0", AppRule::None, true, false},
    {L"1", L"0", AppRule::OnceAllowNotStarted, false, false},
    // Allow all: everything passes, block rules included.
    {L"1", L"2", AppRule::Block, false, true},
    {nullptr, L"2", AppRule::None, false, true},
    // Allow listed (10, 11, 12): only an allow rule passes.
    {L"1", L"10", AppRule::Allow, false, true},
    {L"1", L"10", AppRule::None, false, false},
    {L"1", L"10", AppRule::Block, false, false},
    {L"1", L"11", AppRule::Allow, false, true},
    {L"1", L"11", AppRule::None, false, false},
    {L"1", L"12", AppRule::Garbage, false, false},
    {L"1", L"12", AppRule::OnceAllowNotStarted, false, true},
    {L"1", L"10", AppRule::OnceAllowStarted, false, false},
    {L"1", L"10", AppRule::None, true, true},
    {L"1", L"10", AppRule::Block, true, false},
    // Block listed (20, 21, 22): everything but a block rule passes.
    {L"1", L"20", AppRule::None, false, true},
    {L"1", L"20", AppRule::Block, false, false},
    {L"1", L"21", AppRule::Block, false, false},
    {L"1", L"21", AppRule::Allow, false, true},
    {L"1", L"22", AppRule::OnceBlockNotStarted, false, false},
    {L"1", L"22", AppRule::Garbage, false, true},
    {L"1", L"20", AppRule::Block, true, false},
    // Ask ("1", missing or garbage): an allow rule passes, a block rule does
    // not, no rule asks and is blocked when nobody answers.
    {L"1", L"1", AppRule::Allow, false, true},
    {L"1", L"1", AppRule::Block, false, false},
    {L"1", L"1", AppRule::None, false, false},
    {nullptr, nullptr, AppRule::Allow, false, true},
    {nullptr, nullptr, AppRule::None, false, false},
    {L"1", L"abc", AppRule::Allow, false, true},
    {L"1", L"abc", AppRule::Block, false, false},
    {L"1", L"1", AppRule::OnceAllowNotStarted, false, true},
    {L"1", L"1", AppRule::OnceAllowStarted, false, false},
    {L"1", L"1", AppRule::OnceBlockNotStarted, false, false},
    {L"1", L"1", AppRule::None, true, true},
    {L"1", L"1", AppRule::Block, true, false},
    {L"yes", L"1", AppRule::None, true, true},
};

class DecisionTableTest : public FilterTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTableTest, ConnectPassesOrIsBlocked) {
    const DecisionCase& c = GetParam();
    if (c.system) Knobs().hostExePath = Knobs().systemFolder + L"svchost.exe";
    std::wstring key = GetPathHash(Knobs().hostExePath);
    if (c.guard) SetGuard(c.guard);
    if (c.mode) SetMode(c.mode);
    switch (c.rule) {
        case AppRule::None: break;
        case AppRule::Allow: StoreWriteString(StorePath(kKeyRules, key), L"enable", L"1"); break;
        case AppRule::Block: StoreWriteString(StorePath(kKeyRules, key), L"enable", L"2"); break;
        case AppRule::Garbage: StoreWriteString(StorePath(kKeyRules, key), L"enable", L"3"); break;
        case AppRule::OnceAllowStarted:
        case AppRule::OnceAllowNotStarted: StoreWriteString(StorePath(kKeyRulesOnce, key), L"enable", L"1"); break;
        case AppRule::OnceBlockNotStarted: StoreWriteString(StorePath(kKeyRulesOnce, key), L"enable", L"2"); break;
    }
    Restart();  // a program start: "start" is set to "1"
    if (c.rule == AppRule::OnceAllowNotStarted || c.rule == AppRule::OnceBlockNotStarted)
        StoreDeleteValue(StorePath(kKeyApps, key), L"start");  // the interface answered since

    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    ASSERT_EQ(chain.startup, 0);
    SOCKET s = Socket(chain);
    long before = BaseA().Calls(kSlotConnect);
    int err = 0;
    int rc = Connect(chain, s, server.ip(), server.port(), &err);
    if (c.allowed) {
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(server.WaitFor(1, 0));
    } else {
        EXPECT_EQ(rc, SOCKET_ERROR);
        EXPECT_EQ(err, WSAENETDOWN);
        EXPECT_EQ(BaseA().Calls(kSlotConnect), before);
        EXPECT_EQ(server.Accepted(), 0);
    }
    Close(chain, s);
}

INSTANTIATE_TEST_SUITE_P(Modes, DecisionTableTest, ::testing::ValuesIn(kDecisionCases));

struct AddressCase {
    const wchar_t* mode;
    const wchar_t* appRule;  // nullptr: none
    const wchar_t* ruleIp;
    int rulePort;  // -1: the server's port, -2: another port
    const wchar_t* enable;
    DWORD ptype;
    bool allowed;
};

const AddressCase kAddressCases[] = {
    {L"2", nullptr, L"127.0.0.2", 0, L"2", 1, true},        // allow all ignores block addresses
    {L"20", nullptr, L"127.0.0.2", 0, L"2", 1, false},      // any port
    {L"20", nullptr, L"127.0.0.2", -1, L"2", 1, false},     // the exact port
    {L"20", nullptr, L"127.0.0.2", -2, L"2", 1, true},      // another port
    {L"20", nullptr, L"127.0.0.20", 0, L"2", 1, true},      // exact text only
    {L"20", nullptr, L"127.0.0.2", 0, L"2", 0, true},       // an application rule, not an address
    {L"10", nullptr, L"127.0.0.2", 0, L"1", 1, true},       // allow list lets an unlisted program through
    {L"10", nullptr, L"127.0.0.2", -1, L"1", 1, true},
    {L"10", nullptr, L"127.0.0.2", -2, L"1", 1, false},
    {L"11", nullptr, L"127.0.0.2", 0, L"1", 1, true},
    {L"10", L"2", L"127.0.0.2", 0, L"1", 1, false},         // not over a block rule
    {L"20", L"2", L"127.0.0.2", 0, L"1", 1, false},         // allow list counts only in the allow-listed modes
    {L"0", nullptr, L"127.0.0.2", 0, L"1", 1, false},
    {L"10", L"1", L"127.0.0.2", 0, L"2", 1, false},         // block list over an allow rule
    {L"10", nullptr, L"127.0.0.2", 0, L"5", 1, false},      // other "enable" adds nothing
};

class AddressRuleTest : public FilterTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressRuleTest, ConnectPassesOrIsBlocked) {
    const AddressCase& c = GetParam();
    LoopbackServer server;
    SetMode(c.mode);
    if (c.appRule) SetRule(c.appRule);
    DWORD port = c.rulePort == -1 ? server.port() : c.rulePort == -2 ? server.port() + 1 : c.rulePort;
    std::wstring key = StorePath(kKeyRules, L"ADDR");
    StoreWriteDword(key, L"ptype", c.ptype);
    StoreWriteString(key, L"ip", c.ruleIp);
    StoreWriteDword(key, L"port", port);
    StoreWriteString(key, L"enable", c.enable);
    RefreshGuardAndRules(State());  // what the watcher does on its interval

    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    int err = 0;
    int rc = Connect(chain, s, server.ip(), server.port(), &err);
    EXPECT_EQ(rc == 0, c.allowed) << "error " << err;
    if (!c.allowed) {
        EXPECT_EQ(err, WSAENETDOWN);
    }
    Close(chain, s);
}

INSTANTIATE_TEST_SUITE_P(Rules, AddressRuleTest, ::testing::ValuesIn(kAddressCases));

// A program that connects right after its start, long before the watcher's
// first reload: the address rules already in the store apply to that first
// connect, in every block mode where they apply.
struct EarlyCase {
    const wchar_t* mode;
    const wchar_t* appRule;
    const wchar_t* enable;  // of the address rule on the server's address and port
    bool allowed;
};

const EarlyCase kEarlyCases[] = {
    {L"1", L"1", L"2", false},      // ask mode, the program allowed
    {L"10", L"1", L"2", false},     // the allow-listed modes
    {L"11", L"1", L"2", false},
    {L"12", L"1", L"2", false},
    {L"20", nullptr, L"2", false},  // the block-listed modes
    {L"21", nullptr, L"2", false},
    {L"22", nullptr, L"2", false},
    {L"10", nullptr, L"1", true},   // an allowed address lets an unlisted program through at once
    {L"12", nullptr, L"1", true},
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << "mode " << WideToCodePage(c.mode, CP_UTF8) << ", program rule "
        << (c.appRule ? WideToCodePage(c.appRule, CP_UTF8) : "none") << ", address rule "
        << WideToCodePage(c.enable, CP_UTF8);
}

class EarlyConnectTest : public FilterTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyConnectTest, TheFirstConnectSeesTheAddressRules) {
    const EarlyCase& c = GetParam();
    LoopbackServer server;
    SetMode(c.mode);
    if (c.appRule) SetRule(c.appRule);
    std::wstring key = StorePath(kKeyRules, L"ADDR");
    StoreWriteDword(key, L"ptype", 1);
    StoreWriteString(key, L"ip", L"127.0.0.2");
    StoreWriteDword(key, L"port", server.port());
    StoreWriteString(key, L"enable", c.enable);
    // A new program start whose watcher will not reload within the test.
    tweak_ = [](FilterPlatform& p) { p.watchIntervalMs = 600000; };
    Restart();

    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    long connects = BaseA().Calls(kSlotConnect);
    int err = 0;
    int rc = Connect(chain, s, server.ip(), server.port(), &err);
    EXPECT_EQ(rc == 0, c.allowed) << "error " << err;
    EXPECT_EQ(BaseA().Calls(kSlotConnect) - connects, c.allowed ? 1 : 0);
    if (!c.allowed) {
        EXPECT_EQ(err, WSAENETDOWN);
    }
    Close(chain, s);
}

INSTANTIATE_TEST_SUITE_P(Modes, EarlyConnectTest, ::testing::ValuesIn(kEarlyCases));

class LoopbackTest : public FilterTest {};

// The watcher thread reloads the guard state and the address rules on its
// own; the calls never read them.
TEST_F(LoopbackTest, TheWatcherReloadsGuardStateAndAddressRules) {
    auto waitUntil = [](auto done) {
        for (DWORD start = GetTickCount(); !done() && GetTickCount() - start < 10000;) Sleep(5);
        return done();
    };
    ProcessState& st = State();
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);  // the first socket starts the watcher
    std::wstring key = StorePath(kKeyRules, L"ADDR");
    StoreWriteDword(key, L"ptype", 1);
    StoreWriteString(key, L"ip", L"10.0.0.5");
    StoreWriteDword(key, L"port", 80);
    StoreWriteString(key, L"enable", L"2");
    EXPECT_TRUE(waitUntil([&] {
        Guard g(st.addressRuleLock);
        return st.blockIPList.size() == 1 && st.blockIPList[0].ip == L"10.0.0.5" && st.blockIPList[0].port == 80;
    }));
    SetGuard(L"0");
    EXPECT_TRUE(waitUntil([&] { return !st.guardOn.load(); }));
    SetGuard(L"1");
    EXPECT_TRUE(waitUntil([&] { return st.guardOn.load(); }));
    Close(chain, s);
}

TEST_F(LoopbackTest, LocalHostPassesInBlockAllWithoutAnyRegistryRead) {
    SetMode(L"0");
    LoopbackServer server("127.0.0.1");
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    // With the store gone, any read would give ask mode and a question.
    ASSERT_TRUE(StoreDeleteTree(L""));
    ASSERT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    DWORD sent = 0;
    EXPECT_EQ(Send(chain, s, "abc", &sent), 0);
    EXPECT_TRUE(server.WaitFor(1, 3));
    EXPECT_FALSE(State().decisionCached.load());
    EXPECT_EQ(State().sentBytes.load(), 0) << "loopback bytes are not counted";
    EXPECT_FALSE(StoreKeyExists(L""));
    Close(chain, s);
}

TEST_F(LoopbackTest, ConnectToTheUnspecifiedAddressSkipsTheDecision) {
    SetMode(L"0");
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    long before = BaseA().Calls(kSlotConnect);
    int err = 0;
    Connect(chain, s, "0.0.0.0", 9, &err);
    EXPECT_EQ(BaseA().Calls(kSlotConnect), before + 1) << "passed to the base without a decision";
    EXPECT_FALSE(State().decisionCached.load());
    Close(chain, s);
}

TEST_F(LoopbackTest, TheDecisionIsCachedForItsInterval) {
    LoopbackServer server;
    SetMode(L"10");
    SetRule(L"1");
    Chain chain = StartChain(kChainATcp);
    SOCKET a = Socket(chain);
    ASSERT_EQ(Connect(chain, a, server.ip(), server.port()), 0);
    SetRule(L"2");  // the interface changes the rule
    SOCKET b = Socket(chain);
    EXPECT_EQ(Connect(chain, b, server.ip(), server.port()), 0) << "cached decision still holds";
    Knobs().tickOffset += 3000;
    SOCKET c = Socket(chain);
    EXPECT_EQ(Connect(chain, c, server.ip(), server.port()), SOCKET_ERROR) << "evaluated again after 3000 ms";
    for (SOCKET s : {a, b, c}) Close(chain, s);
}

TEST_F(LoopbackTest, BlockedDataCallsReachNothingAndReportNoBytes) {
    LoopbackServer server;
    SetMode(L"10");
    SetRule(L"1");
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    ASSERT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    DWORD sent = 0;
    ASSERT_EQ(Send(chain, s, "first", &sent), 0);
    ASSERT_TRUE(server.WaitFor(1, 5));

    SetRule(L"2");
    Knobs().tickOffset += 3000;
    long sends = BaseA().Calls(kSlotSend), recvs = BaseA().Calls(kSlotRecv);
    sent = 99;
    int err = 0;
    EXPECT_EQ(Send(chain, s, "second", &sent, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAENETDOWN);
    EXPECT_EQ(sent, 0u);
    char buf[16];
    DWORD got = 99;
    EXPECT_EQ(Recv(chain, s, buf, sizeof buf, &got, &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAENETDOWN);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(BaseA().Calls(kSlotSend), sends);
    EXPECT_EQ(BaseA().Calls(kSlotRecv), recvs);
    Sleep(50);
    EXPECT_EQ(server.Bytes(), 5);
    Close(chain, s);
}

}  // namespace
