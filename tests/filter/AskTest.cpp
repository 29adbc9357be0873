// The question road: the question written to Rules_old, the waiting call,
// and what an answer or its absence does.
#include <algorithm>

#include "tests/filter/FilterHarness.h"

namespace {

class AskTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        SetMode(L"1");
    }
};

TEST_F(AskTest, TheQuestionCarriesItsFiveValues) {
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);

    std::wstring q = StorePath(kKeyRulesOld, AppKey());
    // Wine's registry lists values by name, so the order they were written in
    // cannot be seen here: only the set, their types and texts.
    std::vector<std::wstring> names = StoreListValues(q);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"accept", L"ip", L"path", L"port", L"protocol"}));
    EXPECT_EQ(StoreReadString(q, L"path"), Knobs().hostExePath);
    EXPECT_EQ(StoreReadString(q, L"ip"), L"127.0.0.2");
    EXPECT_EQ(StoreValueType(q, L"port"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadDword(q, L"port"), server.port());
    EXPECT_EQ(StoreReadString(q, L"accept"), L"0");
    EXPECT_EQ(StoreValueType(q, L"protocol"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadDword(q, L"protocol"), static_cast<DWORD>(IPPROTO_TCP));
    EXPECT_FALSE(State().decisionCached.load()) << "an unanswered question is asked again";
    Close(chain, s);
}

TEST_F(AskTest, AnAnswerLetsTheWaitingConnectPassWithinAboutOnePoll) {
    tweak_ = [](FilterPlatform& p) {
        p.pollIntervalMs = 20;
        p.pollLimit = 200;
    };
    Restart();
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);

    std::wstring rules = StorePath(kKeyRules, AppKey());
    std::atomic<DWORD> answeredAt{0};
    std::thread user([&] {
        while (!StoreKeyExists(StorePath(kKeyRulesOld, AppKey()))) Sleep(1);
        Sleep(30);
        StoreWriteString(rules, L"enable", L"1");
        answeredAt = GetTickCount();
    });
    int rc = Connect(chain, s, server.ip(), server.port());
    DWORD done = GetTickCount();
    user.join();
    EXPECT_EQ(rc, 0);
    // The next poll plus the sleep after it (about 40 ms), not the 4 s limit;
    // the margin is for a loaded machine.
    EXPECT_LE(done - answeredAt.load(), 1500u);
    EXPECT_TRUE(server.WaitFor(1, 0));
    EXPECT_TRUE(State().decisionCached.load());
    Close(chain, s);
}

TEST_F(AskTest, NoAnswerBlocksAfterThePollLimitAndTheNextCallAsksAgain) {
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    DWORD start = GetTickCount();
    int err = 0;
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port(), &err), SOCKET_ERROR);
    DWORD took = GetTickCount() - start;
    EXPECT_EQ(err, WSAENETDOWN);
    EXPECT_GE(took, 15u * 10u - 20u);  // 15 polls of 10 ms
    EXPECT_LT(took, 10000u);

    std::wstring q = StorePath(kKeyRulesOld, AppKey());
    ASSERT_TRUE(StoreKeyExists(q)) << "the question stays for the interface";
    StoreDeleteTree(q);  // the interface took it
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    EXPECT_TRUE(StoreKeyExists(q));
    EXPECT_EQ(server.Accepted(), 0);
    Close(chain, s);
}

TEST_F(AskTest, ACallWhileAQuestionWaitsGetsTheCachedBlockWithoutAsking) {
    tweak_ = [](FilterPlatform& p) {
        p.pollIntervalMs = 20;
        p.pollLimit = 250;
    };
    Restart();
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET a = Socket(chain), b = Socket(chain);
    std::thread first([&] { Connect(chain, a, server.ip(), server.port()); });
    while (!State().inDecision.load()) Sleep(1);
    DWORD start = GetTickCount();
    EXPECT_EQ(Connect(chain, b, server.ip(), server.port()), SOCKET_ERROR);
    EXPECT_LT(GetTickCount() - start, 2000u) << "does not wait the 5 s for the answer";
    SetRule(L"2");  // the user answers: the first call ends too
    first.join();
    Close(chain, a);
    Close(chain, b);
}

TEST_F(AskTest, ProtectionOffNeverAsks) {
    SetGuard(L"0");
    Restart();
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOld, AppKey())));
    Close(chain, s);
}

}  // namespace
