// What the filter records for the user interface: connection values, block
// events and traffic counters, and nothing under a missing parent key.
#include <ws2tcpip.h>

#include <algorithm>
#include <sstream>

#include "filter/ProviderStore.h"
#include "filter/Recording.h"
#include "tests/filter/FilterHarness.h"

namespace {

std::vector<std::wstring> Fields(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wstringstream ss(text);
    std::wstring f;
    while (std::getline(ss, f, L'_')) out.push_back(f);
    return out;
}

// A plain UDP socket outside the filter, bound to a loopback address.
struct UdpPeer {
    // Binds to port 0 so the system picks a free port, then reads that port back with getsockname.
    // addr keeps the whole bound address, so a test can send straight to it.
    explicit UdpPeer(const char* ip) {
        s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a = Address(ip, 0);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        addr = a;
    }
    ~UdpPeer() { closesocket(s); }
    SOCKET s;
    uint16_t port;
    sockaddr_in addr;
};

// Builds on ConnectedTest's open connection (chain_, socket_, server_). It adds the paths of the
// two store keys this file reads and a datagram send through the filter's own table.
class RecordingTest : public ConnectedTest {
protected:
    // Connection values live under a per-process subkey named by State().connKeyName. Traffic
    // counters live under a subkey named by AppKey() alone.
    std::wstring ConnKey() { return StorePath(kKeyConnections, State().connKeyName); }
    std::wstring TraffKey() { return StorePath(kKeyTraffData, AppKey()); }

    // Calls the filter's WSPSendTo slot with no overlapped structure or completion routine. The
    // error code in e is dropped, so callers can check only the return value, which is 0 on
    // success.
    int SendTo(const Chain& c, SOCKET s, const std::string& data, const sockaddr_in& to) {
        WSABUF buf{static_cast<ULONG>(data.size()), const_cast<char*>(data.data())};
        DWORD sent = 0;
        int e = 0;
        return c.table.lpWSPSendTo(s, &buf, 1, &sent, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to, nullptr,
                                   nullptr, nullptr, &e);
    }
};

TEST_F(RecordingTest, AConnectIsStoredInTheConnectionTextForm) {
    // Moves the tick 1234 ms on before the connect, so field 7 must hold tickBase + 1234. That
    // field therefore records the tick at connect time.
    Knobs().tickOffset += 1234;
    ASSERT_EQ(Open(L"2"), 0);
    WriteConnections();

    std::wstring name = ValueName();
    EXPECT_EQ(StoreReadString(ConnKey(), L"path"), Knobs().hostExePath);
    EXPECT_EQ(StoreValueType(ConnKey(), name), static_cast<DWORD>(REG_SZ));
    auto f = Fields(StoreReadString(ConnKey(), name));
    // Nine fields, and the first seven are compared as a block. Field 3 is 6 (IPPROTO_TCP) here,
    // and fields 5 and 6 are the peer's address and port.
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ((std::vector<std::wstring>(f.begin(), f.begin() + 7)),
              (std::vector<std::wstring>{L"0", L"0", L"1", L"6", L"1", L"127.0.0.2", std::to_wstring(server_->port())}));
    EXPECT_EQ(f[7], std::to_wstring(Knobs().tickBase + 1234));
    EXPECT_EQ(f[8], L"1700000000");
    EXPECT_EQ(State().connKeyName, AppKey() + L"_4242");

    // Close removes the socket's values; "path" stays.
    CloseSocket();
    // Only the socket's own values go on close; the process's "path" value and its key remain.
    EXPECT_EQ(StoreListValues(ConnKey()), std::vector<std::wstring>{L"path"});
    EXPECT_TRUE(State().connectionTable.empty());
    EXPECT_TRUE(State().socketTable.empty());
}

TEST_F(RecordingTest, DataCallsRefreshAStoredValueAtMostOncePerSecond) {
    ASSERT_EQ(Open(L"2"), 0);
    WriteConnections();
    std::wstring name = ValueName();
    std::wstring first = StoreReadString(ConnKey(), name);

    // Only the seconds move and the tick stays where it was. The five sends therefore fall in one
    // refresh window, and the stored value, field 8 included, must not change.
    Knobs().unixSeconds = 1700000005;
    DWORD sent = 0;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Send(chain_, socket_, "x", &sent), 0);
    WriteConnections();
    EXPECT_EQ(StoreReadString(ConnKey(), name), first) << "no rewrite within the second";

    // Advancing the tick 1000 ms, the default connectionRefreshMs, lets the next send rewrite the
    // value. Field 8 then carries the seconds set above.
    Knobs().tickOffset += 1000;
    ASSERT_EQ(Send(chain_, socket_, "x", &sent), 0);
    WriteConnections();
    auto f = Fields(StoreReadString(ConnKey(), name));
    EXPECT_EQ(f[8], L"1700000005");

    // An overlapped send changes what the value says: written at once.
    Knobs().unixSeconds = 1700000006;
    // The tick is not advanced here. The overlapped send is written at once because it changes
    // field 1 to "5", not because time has passed.
    WSAOVERLAPPED ov = {};
    ov.hEvent = WSACreateEvent();
    WSABUF buf{1, const_cast<char*>("y")};
    int e = 0;
    int rc = chain_.table.lpWSPSend(socket_, &buf, 1, &sent, 0, &ov, nullptr, nullptr, &e);
    // A nonzero return means the send is pending. Waiting up to 1000 ms on its event lets it
    // complete before the values are written.
    if (rc != 0) WaitForSingleObject(ov.hEvent, 1000);
    WriteConnections();
    f = Fields(StoreReadString(ConnKey(), name));
    EXPECT_EQ(f[1], L"5");
    EXPECT_EQ(f[8], L"1700000006");
    WSACloseEvent(ov.hEvent);
}

TEST_F(RecordingTest, ADatagramSocketHasOneEntryPerPeer) {
    // Wine sends loopback datagrams from 127.0.0.1 whatever the sender is
    // bound to, so the peer that answers is a 127.0.0.1 one.
    SetMode(L"2");
    // Two peers on different loopback addresses; each one gets its own value named
    // "<socket>_<ip>".
    UdpPeer one("127.0.0.1"), two("127.0.0.3");
    Chain chain = StartChain(kChainAUdp);
    ASSERT_EQ(chain.startup, 0);
    SOCKET s = Socket(chain);
    ASSERT_EQ(SendTo(chain, s, "a", one.addr), 0);
    ASSERT_EQ(SendTo(chain, s, "b", two.addr), 0);
    WriteConnections();
    std::wstring sock = std::to_wstring(static_cast<uint32_t>(s));
    auto first = Fields(StoreReadString(ConnKey(), sock + L"_127.0.0.1"));
    auto second = Fields(StoreReadString(ConnKey(), sock + L"_127.0.0.3"));
    ASSERT_EQ(first.size(), 9u);
    ASSERT_EQ(second.size(), 9u);
    // For this datagram socket field 2 is 2, where the TCP connect had 1, and field 3 is 17
    // (IPPROTO_UDP). Field 4 is 0, where the connect had 1.
    EXPECT_EQ((std::vector<std::wstring>(second.begin(), second.begin() + 7)),
              (std::vector<std::wstring>{L"0", L"0", L"2", L"17", L"0", L"127.0.0.3", std::to_wstring(two.port)}));

    // The first peer answers: its entry (not a new one) is refreshed.
    sockaddr_in me = {};
    int len = sizeof me;
    getsockname(s, reinterpret_cast<sockaddr*>(&me), &len);
    // s may be bound to the wildcard address, so the reply is aimed at loopback on s's port.
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(one.s, "r", 1, 0, reinterpret_cast<sockaddr*>(&me), sizeof me);
    char data[8];
    WSABUF buf{sizeof data, data};
    DWORD got = 0, flags = 0;
    sockaddr_in from = {};
    int fromLen = sizeof from;
    int e = 0;
    ASSERT_EQ(chain.table.lpWSPRecvFrom(s, &buf, 1, &got, &flags, reinterpret_cast<sockaddr*>(&from), &fromLen,
                                        nullptr, nullptr, nullptr, &e),
              0);
    WriteConnections();
    ASSERT_EQ(State().connectionTable.size(), 2u);
    EXPECT_EQ(State().connectionTable[0].ip, L"127.0.0.1");
    EXPECT_EQ(State().connectionTable[0].conType, ConType::Incoming);
    EXPECT_EQ(Fields(StoreReadString(ConnKey(), sock + L"_127.0.0.1"))[0], L"1");
    Close(chain, s);
}

TEST_F(RecordingTest, ListenRecordsTheBoundAddressAndShutdownRemovesIt) {
    SetMode(L"2");
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    // Port 0 is given at bind, and the stored port field below is 0 as well.
    sockaddr_in a = Address("127.0.0.2", 0);
    int e = 0;
    ASSERT_EQ(chain.table.lpWSPBind(s, reinterpret_cast<sockaddr*>(&a), sizeof a, &e), 0);
    ASSERT_EQ(chain.table.lpWSPListen(s, 5, &e), 0);
    WriteConnections();
    std::wstring name = std::to_wstring(static_cast<uint32_t>(s)) + L"_127.0.0.2";
    auto f = Fields(StoreReadString(ConnKey(), name));
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ((std::vector<std::wstring>(f.begin(), f.begin() + 7)),
              (std::vector<std::wstring>{L"0", L"0", L"1", L"6", L"1", L"127.0.0.2", L"0"}));

    // A listening socket has no connection to shut down: the base's refusal
    // comes back as it gave it, and the bookkeeping goes all the same.
    e = 0;
    // The shutdown reaches the base once and its WSAENOTCONN comes back unchanged. The socket's
    // stored values and table entries are removed all the same.
    EXPECT_EQ(chain.table.lpWSPShutdown(s, SD_BOTH, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSAENOTCONN);
    EXPECT_EQ(BaseA().Calls(kSlotShutdown), 1);
    EXPECT_EQ(StoreListValues(ConnKey()), std::vector<std::wstring>{L"path"});
    EXPECT_TRUE(State().socketTable.empty());
    EXPECT_TRUE(State().connectionTable.empty());
    // The socket itself stays open with its base until it is closed.
    EXPECT_EQ(Close(chain, s), 0);
    EXPECT_EQ(BaseA().Calls(kSlotCloseSocket), 1);
}

TEST_F(RecordingTest, ConnectionValuesFollowTheirKeysBeingDeleted) {
    SetMode(L"2");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET a = Socket(chain), b = Socket(chain), c = Socket(chain);
    ASSERT_EQ(Connect(chain, a, server.ip(), server.port()), 0);
    WriteConnections();
    ASSERT_TRUE(StoreKeyExists(ConnKey()));

    // With the parent gone, b's connect writes nothing and does not recreate kKeyConnections.
    StoreDeleteTree(kKeyConnections);  // no parent: nothing is written
    ASSERT_EQ(Connect(chain, b, server.ip(), server.port()), 0);
    WriteConnections();
    EXPECT_FALSE(StoreKeyExists(kKeyConnections));

    // Recreating only the parent is enough: c's connect brings back the process key with its
    // "path" value and c's own entry.
    StoreCreateKey(kKeyConnections);  // the parent is back: the process key comes again
    ASSERT_EQ(Connect(chain, c, server.ip(), server.port()), 0);
    WriteConnections();
    EXPECT_EQ(StoreReadString(ConnKey(), L"path"), Knobs().hostExePath);
    EXPECT_TRUE(StoreValueExists(ConnKey(), std::to_wstring(static_cast<uint32_t>(c)) + L"_127.0.0.2"));
    // After all three are closed only "path" remains, whether or not b's entry was ever written.
    for (SOCKET s : {a, b, c}) Close(chain, s);
    EXPECT_EQ(StoreListValues(ConnKey()), std::vector<std::wstring>{L"path"});
}

// The connection values are written by the watcher, off the host's calls:
// within its interval after the connect, and never for a socket closed
// before that.
TEST_F(RecordingTest, TheWatcherWritesConnectionsWithinItsIntervalAndNothingAfterAClose) {
    // tweak_ takes effect at Restart(). A 250 ms write interval keeps the wait below short.
    tweak_ = [](FilterPlatform& p) { p.connectionWriteMs = 250; };
    Restart();
    ASSERT_EQ(Open(L"2"), 0);
    // Checked right after the connect returns: the value only appears later, written from the
    // watcher's thread.
    EXPECT_FALSE(StoreValueExists(ConnKey(), ValueName())) << "not written on the caller's thread";
    DWORD start = GetTickCount();
    while (!StoreValueExists(ConnKey(), ValueName()) && GetTickCount() - start < 2000) Sleep(5);
    DWORD took = GetTickCount() - start;
    EXPECT_TRUE(StoreValueExists(ConnKey(), ValueName()));
    EXPECT_LE(took, 1000u) << "about one interval (250 ms), with room for a loaded machine";
    CloseSocket();
    EXPECT_FALSE(StoreValueExists(ConnKey(), ValueName()));

    // Connected and closed at once: nothing is ever written for it.
    SOCKET quick = Socket(chain_);
    // Connected and closed with no wait in between, so the watcher's next pass finds the socket
    // already gone.
    ASSERT_EQ(Connect(chain_, quick, server_->ip(), server_->port()), 0);
    Close(chain_, quick);
    // 1000 ms covers four write intervals, so any write still due would have landed by now.
    Sleep(1000);
    EXPECT_EQ(StoreListValues(ConnKey()), std::vector<std::wstring>{L"path"});
}

TEST_F(RecordingTest, DeletingASocketsValuesKeepsOtherSockets) {
    // The values are written by hand, so the deletion is tested with no socket behind them.
    std::wstring key = ConnKey();
    for (const wchar_t* name : {L"path", L"12_10.0.0.1", L"12_127.0.0.1", L"120_10.0.0.1", L"12"})
        StoreWriteString(key, name, L"x");
    DeleteConectionRegistry(State(), 12, L"");
    auto left = StoreListValues(key);
    // Sorted so the comparison does not depend on the order in which values are listed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"120_10.0.0.1", L"path"}));
    // With an address given, only the "<socket>_<ip>" value for that pair is removed.
    DeleteConectionRegistry(State(), 120, L"10.0.0.1");
    EXPECT_EQ(StoreListValues(key), std::vector<std::wstring>{L"path"});
}

TEST_F(RecordingTest, UnloadRemovesTheProcessConnections) {
    ASSERT_EQ(Open(L"2"), 0);
    WriteConnections();
    std::wstring key = ConnKey();
    ASSERT_TRUE(StoreKeyExists(key));
    // Restart() unloads and reloads the provider state, and the unload deletes the process's
    // connections key.
    Restart();
    EXPECT_FALSE(StoreKeyExists(key));
    // The socket is closed with the system call directly, since the state that tracked it was
    // replaced. INVALID_SOCKET then marks it as closed.
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

TEST_F(RecordingTest, OneBlockEventPerBlockedPeriod) {
    SetMode(L"10");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    std::wstring sock = std::to_wstring(static_cast<uint32_t>(s));
    // Event keys are named "<seconds>_<AppKey>_4242_<socket>", so each recorded event is told
    // apart by the second it was written in.
    auto eventKey = [&](const wchar_t* secs) { return StorePath(kKeyEvents, std::wstring(secs) + L"_" + AppKey() + L"_4242_" + sock); };

    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    // The first blocked connect records an event key holding "path" and a "block" value laid out
    // like a connection value.
    ASSERT_TRUE(StoreKeyExists(eventKey(L"1700000000")));
    EXPECT_EQ(StoreReadString(eventKey(L"1700000000"), L"path"), Knobs().hostExePath);
    auto f = Fields(StoreReadString(eventKey(L"1700000000"), L"block"));
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ((std::vector<std::wstring>(f.begin(), f.begin() + 7)),
              (std::vector<std::wstring>{L"0", L"0", L"1", L"6", L"1", L"127.0.0.2", std::to_wstring(server.port())}));
    EXPECT_EQ(f[8], L"1700000000");

    Knobs().unixSeconds = 1700000001;
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    // One second later and still blocked, with no allowed connect in between, so no second event
    // key is made.
    EXPECT_FALSE(StoreKeyExists(eventKey(L"1700000001"))) << "same blocked period";

    // Rule "1" lets t connect, which ends the blocked period. After each rule change the tick
    // moves 3000 ms on, the default decision interval.
    SetRule(L"1");
    Knobs().tickOffset += 3000;
    SOCKET t = Socket(chain);
    ASSERT_EQ(Connect(chain, t, server.ip(), server.port()), 0);

    SetRule(L"2");
    Knobs().tickOffset += 3000;
    Knobs().unixSeconds = 1700000002;
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    // Blocked again after an allowed connect, so a new event is recorded under the new second, two
    // in all.
    EXPECT_TRUE(StoreKeyExists(eventKey(L"1700000002"))) << "a new blocked period";
    EXPECT_EQ(StoreListSubkeys(kKeyEvents).size(), 2u);
    Close(chain, s);
    Close(chain, t);
}

TEST_F(RecordingTest, ABlockedDataCallOnAConnectionRecordsItsEventAsADataCall) {
    // Rule "1" comes first so Open's connect passes; rule "2" then blocks the data call on the
    // open connection.
    SetRule(L"1");
    ASSERT_EQ(Open(L"10"), 0);
    SetRule(L"2");
    Knobs().tickOffset += 3000;
    DWORD sent = 0;
    int e = 0;
    EXPECT_EQ(Send(chain_, socket_, "x", &sent, &e), SOCKET_ERROR);
    // The blocked send fails with WSAENETDOWN, and its event carries "-1" in field 0 where a
    // blocked connect's event has "0".
    EXPECT_EQ(e, WSAENETDOWN);
    auto events = StoreListSubkeys(kKeyEvents);
    ASSERT_EQ(events.size(), 1u);
    auto f = Fields(StoreReadString(StorePath(kKeyEvents, events[0]), L"block"));
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ((std::vector<std::wstring>(f.begin(), f.begin() + 7)),
              (std::vector<std::wstring>{L"-1", L"0", L"1", L"6", L"1", L"127.0.0.2", std::to_wstring(server_->port())}));
}

// A traffic write that fails keeps the counts for the next flush.
TEST_F(RecordingTest, CountsStayAfterAFailedTrafficWrite) {
    ASSERT_EQ(Open(L"2"), 0);
    // Below a volatile TraffData no lasting key can be made: the write fails.
    StoreDeleteTree(kKeyTraffData);
    {
        UniqueHKey root = StoreOpen(L"", true);
        UniqueHKey traff;
        ASSERT_EQ(RegCreateKeyExW(root.get(), kKeyTraffData, 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS | kRegistryView, nullptr, traff.put(), nullptr),
                  ERROR_SUCCESS);
    }
    DWORD sent = 0;
    ASSERT_EQ(Send(chain_, socket_, std::string(100, 'a'), &sent), 0);
    // The 100 bytes stay counted after the failed write, and the failure is logged as the line
    // checked below.
    EXPECT_EQ(State().sentBytes.load(), 100);
    {
        std::lock_guard<std::mutex> g(Knobs().logLock);
        EXPECT_NE(std::find(Knobs().lines.begin(), Knobs().lines.end(),
                            L"E LSP ERROR (EN:1) - [SetTraffRegistry] - [Proccess:client.exe] "),
                  Knobs().lines.end());
    }

    StoreDeleteTree(kKeyTraffData);
    StoreCreateKey(kKeyTraffData);
    // 500 ms, the default flushIntervalMs, lets the next send write again. The 100 bytes kept plus
    // 5 new give 105, and the counter drops to 0.
    Knobs().tickOffset += 500;
    ASSERT_EQ(Send(chain_, socket_, std::string(5, 'b'), &sent), 0);
    EXPECT_EQ(StoreReadDword(TraffKey(), L"sendbytes"), 105u);
    EXPECT_EQ(State().sentBytes.load(), 0);
}

TEST_F(RecordingTest, BlockAllRecordsNoEvents) {
    SetMode(L"0");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    // Mode "0" refuses the connect but creates no subkey under kKeyEvents.
    EXPECT_TRUE(StoreListSubkeys(kKeyEvents).empty());
    Close(chain, s);
}

TEST_F(RecordingTest, TrafficIsAddedAtMostEveryHalfSecondAndReset) {
    ASSERT_EQ(Open(L"2"), 0);
    DWORD sent = 0;
    ASSERT_EQ(Send(chain_, socket_, std::string(100, 'a'), &sent), 0);
    EXPECT_EQ(StoreReadString(TraffKey(), L"path"), Knobs().hostExePath);
    EXPECT_EQ(StoreValueType(TraffKey(), L"sendbytes"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadDword(TraffKey(), L"sendbytes"), 100u) << "the first data call flushes at once";
    EXPECT_FALSE(StoreValueExists(TraffKey(), L"recvbytes"));

    // These 50 bytes come right after the first flush, so they stay in sentBytes because less than
    // 500 ms has passed.
    ASSERT_EQ(Send(chain_, socket_, std::string(50, 'b'), &sent), 0);
    EXPECT_EQ(StoreReadDword(TraffKey(), L"sendbytes"), 100u);
    EXPECT_EQ(State().sentBytes.load(), 50);

    // Writing 0 stands for the interface having read the value, and the next flush adds to what is
    // stored: 0 + 50 + 25 = 75.
    StoreWriteDword(TraffKey(), L"sendbytes", 0);  // the interface read and reset it
    Knobs().tickOffset += 500;
    ASSERT_EQ(Send(chain_, socket_, std::string(25, 'c'), &sent), 0);
    EXPECT_EQ(StoreReadDword(TraffKey(), L"sendbytes"), 75u);
    EXPECT_EQ(State().sentBytes.load(), 0);

    // The server has received 100 + 50 + 25 = 175 bytes by now.
    ASSERT_TRUE(server_->WaitFor(1, 175));
    server_->SendToAll(std::string(300, 'r'));
    Knobs().tickOffset += 500;
    char buf[512];
    DWORD got = 0, total = 0;
    while (total < 300 && Recv(chain_, socket_, buf, sizeof buf, &got) == 0 && got > 0) total += got;
    EXPECT_EQ(total, 300u);
    // Depending on when the flush fell, some received bytes may still wait in receivedBytes.
    // Stored and pending together must therefore make 300.
    EXPECT_EQ(StoreReadDword(TraffKey(), L"recvbytes") + static_cast<DWORD>(State().receivedBytes.load()), 300u);
}

// Bytes counted just before the chain is cleaned up, the library unloaded
// or the process ended are added then, not lost with the half second the
// data calls wait between additions.
enum class Ending { Cleanup, Unload, ProcessEnd };

// Lets gtest print the parameter by name in its messages.
void PrintTo(Ending e, std::ostream* os) {
    *os << (e == Ending::Cleanup ? "cleanup" : e == Ending::Unload ? "unload" : "process end");
}

class LastCountsTest : public RecordingTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(LastCountsTest, AreAddedExactly) {
    // A watcher that only waits: one ended inside the loader or the heap
    // would leave their locks held for the rest of the test program.
    tweak_ = [](FilterPlatform& p) { p.watchIntervalMs = 600000; };
    Restart();
    ASSERT_EQ(Open(L"2"), 0);
    WaitForWatcher();
    DWORD sent = 0;
    ASSERT_EQ(Send(chain_, socket_, std::string(100, 'a'), &sent), 0);  // added at once
    // Ten sends of 690 bytes with the tick held still, so 6900 bytes wait in the counter and none
    // are written.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Send(chain_, socket_, std::string(690, 'b'), &sent), 0);
    ASSERT_EQ(StoreReadDword(TraffKey(), L"sendbytes"), 100u) << "the rest waits for the next addition";
    // The key name is fixed now, so the final read uses the key of the process that counted the
    // bytes.
    std::wstring traffKey = TraffKey();

    switch (GetParam()) {
        case Ending::Cleanup: {
            int err = 0;
            // The filter's cleanup calls the base's cleanup once and, as the last cleanup, stops
            // the watcher. The 6900 held bytes must still reach the store.
            EXPECT_EQ(chain_.table.lpWSPCleanup(&err), 0);
            EXPECT_EQ(BaseA().Calls(kSlotCleanup), 1) << "the base's own cleanup";
            EXPECT_FALSE(State().watchThread) << "the last cleanup stops the watcher";
            break;
        }
        case Ending::Unload:
        case Ending::ProcessEnd: {
            bool ending = GetParam() == Ending::ProcessEnd;
            // The socket is the host's to close; the provider is gone after this.
            chain_.table.lpWSPCloseSocket(socket_, nullptr);
            socket_ = INVALID_SOCKET;
            if (ending) {
                // What the system does before the last detach: every other thread ends.
                TerminateThread(State().watchThread.get(), 0);
                WaitForSingleObject(State().watchThread.get(), 1000);
            }
            // DetachProcess(true) is the detach at process end and false is a library unload;
            // either must add the held counts.
            DetachProcess(ending);
            AttachProcess(HarnessPlatform(registry_->path()));  // the next test's process
            break;
        }
    }
    // 100 bytes written at once plus 10 × 690 held makes 7000, whatever the ending.
    EXPECT_EQ(StoreReadDword(traffKey, L"sendbytes"), 7000u);
}

INSTANTIATE_TEST_SUITE_P(Endings, LastCountsTest,
                         ::testing::Values(Ending::Cleanup, Ending::Unload, Ending::ProcessEnd));

TEST_F(RecordingTest, AFlushOfOnlyReceivedBytesWritesOnlyThem) {
    // sent is 0, so only the received count has anything to add.
    int64_t sent = 0, received = 300;
    EXPECT_TRUE(SetTraffRegistry(State(), sent, received));
    // A successful flush zeroes the count it was given by reference.
    EXPECT_EQ(received, 0);
    auto names = StoreListValues(TraffKey());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"path", L"recvbytes"}));
    EXPECT_EQ(StoreReadDword(TraffKey(), L"recvbytes"), 300u);
}

TEST_F(RecordingTest, NothingIsWrittenUnderMissingParentKeys) {
    // All four parents are removed first, kKeyRulesOld included.
    for (const wchar_t* key : {kKeyConnections, kKeyEvents, kKeyTraffData, kKeyRulesOld}) StoreDeleteTree(key);
    LoopbackServer server;

    // Mode "20" with rule "2" blocks the connect, which would otherwise record an event under
    // kKeyEvents.
    SetMode(L"20");
    SetRule(L"2");
    Restart();
    Chain chain = StartChain(kChainATcp);
    SOCKET blocked = Socket(chain);
    EXPECT_EQ(Connect(chain, blocked, server.ip(), server.port()), SOCKET_ERROR);  // would record an event

    // Removing the app's rule key before the restart leaves mode "1" with no rule for this
    // program, and the connect below is refused.
    StoreDeleteTree(StorePath(kKeyRules, AppKey()));
    SetMode(L"1");
    Restart();
    chain = StartChain(kChainATcp);
    SOCKET asked = Socket(chain);
    EXPECT_EQ(Connect(chain, asked, server.ip(), server.port()), SOCKET_ERROR);  // would write a question

    // Mode "2" allows the connect and the send, which would otherwise write connection values and
    // traffic counts.
    SetMode(L"2");
    Restart();
    chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    ASSERT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    DWORD sent = 0;
    ASSERT_EQ(Send(chain, s, "data", &sent), 0);
    // The server got all 4 bytes, so the data call that flushes at once has taken place.
    EXPECT_TRUE(server.WaitFor(1, 4));

    for (const wchar_t* key : {kKeyConnections, kKeyEvents, kKeyTraffData, kKeyRulesOld})
        EXPECT_FALSE(StoreKeyExists(key)) << std::string(key, key + wcslen(key));
    // Unlike the four parents above, the Apps key is made when it is missing, and "start" is "1"
    // there.
    EXPECT_EQ(StoreReadString(StorePath(kKeyApps, AppKey()), L"start"), L"1") << "Apps is created on demand";
    for (SOCKET x : {blocked, asked, s}) Close(chain, x);
}

}  // namespace
