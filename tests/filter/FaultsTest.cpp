// The hard cases of a layered filter, one group each: unload and process
// exit, several base providers, addresses, overlapped and failing calls,
// accept, select, block events and traffic counts.
#include <ws2tcpip.h>

#include <utility>

#include "filter/ConnectionTables.h"
#include "filter/Decision.h"
#include "filter/ProviderEntry.h"
#include "filter/Recording.h"
#include "tests/filter/FilterHarness.h"
#include "tests/support/SavedTree.h"

namespace {

class FaultsTest : public FilterTest {};

// Runs a program and gives its wall time in ms and its exit code.
DWORD RunProgram(const std::wstring& commandLine, DWORD* exitCode) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    DWORD start = GetTickCount();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return ~0u;
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // Under Wine a program that exits while threads are in socket calls
    // sometimes never ends: bounded, ended and reported.
    if (WaitForSingleObject(process.get(), 30000) == WAIT_TIMEOUT) {
        TerminateProcess(process.get(), 1);
        ADD_FAILURE() << "the program did not end within 30 s";
    }
    DWORD took = GetTickCount() - start;
    GetExitCodeProcess(process.get(), exitCode);
    return took;
}

// Process exit: the system has ended the watcher already; nothing waits.
TEST(ProcessExit, AProgramWithTheProviderLoadedExitsWithoutDelay) {
    SavedProductTree tree;  // what the probe's provider writes there goes again

    std::wstring probe = L"\"" + TestFolder() + L"ExitProbe.exe\" ";
    std::wstring dll = L"\"" + TestFolder() + L"..\\..\\filter\\Quellmark.dll\"";
    DWORD code = 0;
    DWORD plain = RunProgram(probe + L"none", &code);
    DWORD loaded = RunProgram(probe + L"load " + dll, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_LT(loaded, plain + 2500) << "plain " << plain << " ms, loaded " << loaded << " ms";

    // FreeLibrary without a chain started: no watcher runs, nothing waits.
    RunProgram(probe + L"free " + dll, &code);
    EXPECT_LT(code, 2000u);
    // FreeLibrary right after the load.
    for (int i = 0; i < 3; ++i) {
        RunProgram(probe + L"quickfree " + dll, &code);
        EXPECT_LT(code, 2000u) << "run " << i;
    }
}

// A program that exits while threads are inside socket calls may never end
// under Wine: every child is waited for with a bound, and then ended.
DWORD RunBounded(const std::wstring& commandLine, DWORD limitMs, DWORD* exitCode) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return WAIT_FAILED;
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    DWORD w = WaitForSingleObject(process.get(), limitMs);
    if (w == WAIT_TIMEOUT) TerminateProcess(process.get(), 1);
    GetExitCodeProcess(process.get(), exitCode);
    return w;
}

// Load and unload with busy threads competing for the cores: the unload
// must not unmap the library under a watcher that is still in it.
TEST(Unload, RepeatedLoadAndUnloadUnderContentionNeverCrashes) {
    SavedProductTree tree;  // what the probe's provider writes there goes again
    std::wstring dll = L"\"" + TestFolder() + L"..\\..\\filter\\Quellmark.dll\"";
    DWORD cycles = 0;
    DWORD w = RunBounded(L"\"" + TestFolder() + L"ExitProbe.exe\" cycle " + dll + L" 400 16 5000", 30000, &cycles);
    EXPECT_EQ(w, WAIT_OBJECT_0) << "the probe did not end within 30 s";
    EXPECT_NE(cycles, 99999u) << "a thread faulted during the unloads";
    EXPECT_GE(cycles, 10u) << "too few cycles to mean anything";
}

// Each cycle starts a chain and a socket (the watcher with it) and cleans
// the chain up before the unload, as the socket library does: the watcher
// leaves on its own, so no thread, and no stack, is left behind.
TEST(Unload, TwoHundredCyclesWithTheWatcherLeaveNoThreadsBehind) {
    SavedProductTree tree;  // what the probe's provider writes there goes again
    ScratchDir dir(L"vxcycle");
    std::wstring report = dir.path() + L"cycles.txt";
    std::wstring dll = L"\"" + TestFolder() + L"..\\..\\filter\\Quellmark.dll\"";
    std::wstring base = L"\"" + TestFolder() + L"TestBaseA.dll\"";
    DWORD code = 0;
    DWORD w = RunBounded(
        L"\"" + TestFolder() + L"ExitProbe.exe\" cycle " + dll + L" 200 8 60000 " + base + L" \"" + report + L"\"",
        90000, &code);
    EXPECT_EQ(w, WAIT_OBJECT_0) << "the probe did not end within 90 s";
    EXPECT_NE(code, 99999u) << "a thread faulted during the unloads";
    int cycles = 0, started = 0, threadsLeft = -1;
    long long growth = -1;
    if (FILE* f = _wfopen(report.c_str(), L"r")) {
        EXPECT_EQ(fscanf(f, "%d %d %lld %d", &cycles, &started, &growth, &threadsLeft), 4);
        fclose(f);
    }
    EXPECT_EQ(cycles, 200);
    EXPECT_EQ(started, 200) << "every cycle started its chain and watcher";
    EXPECT_EQ(threadsLeft, 0) << "threads of the provider outlived its unload";
    EXPECT_LT(growth, 20ll << 20) << "committed memory grew by " << (growth >> 20) << " MB";
}

TEST_F(FaultsTest, DetachAtProcessExitDoesNotWaitForTheEndedWatcher) {
    // A watcher that only waits: one ended inside the loader or the heap
    // would leave their locks held for the rest of the test program.
    tweak_ = [](FilterPlatform& p) {
        p.detachWaitMs = 3000;
        p.watchIntervalMs = 600000;
    };
    Restart();
    Chain chain = StartChain(kChainATcp);
    ASSERT_NE(Socket(chain), INVALID_SOCKET);  // the first socket starts the watcher
    WaitForWatcher();
    // What the system does before the last detach: every other thread ends.
    TerminateThread(State().watchThread.get(), 0);
    WaitForSingleObject(State().watchThread.get(), 1000);
    DWORD start = GetTickCount();
    DetachProcess(true);
    EXPECT_LT(GetTickCount() - start, 1500u);
    // The next test process; the ended one's state is left as the system left it.
    AttachProcess(HarnessPlatform(registry_->path()));
    WaitForWatcher();
}

TEST_F(FaultsTest, UnloadWithAStuckWatcherGivesUpAfterItsWaitAndLeavesTheState) {
    ProcessState* st = &State();
    Chain chain = StartChain(kChainATcp);
    ASSERT_NE(Socket(chain), INVALID_SOCKET);  // the first socket starts the watcher
    // The watcher's next reload waits for this lock, given back only after
    // the unload gave up on it.
    st->addressRuleLock.lock();
    Sleep(500);  // ten watcher intervals
    DWORD start = GetTickCount();
    DetachProcess(false);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 900u) << "waits for the watcher up to its limit (1000 ms here)";
    EXPECT_LT(took, 5000u);
    EXPECT_EQ(CurrentState(), st) << "the state whose lock the stuck watcher waits on is not freed";
    // Given the lock, the watcher finds it was told to stop and ends by
    // itself; nothing terminates it.
    st->addressRuleLock.unlock();
    ASSERT_EQ(st->stoppedWatchers.size(), 1u);
    EXPECT_EQ(WaitForSingleObject(st->stoppedWatchers[0].get(), 5000), WAIT_OBJECT_0) << "the watcher ends";
    // The next test process.
    AttachProcess(HarnessPlatform(registry_->path()));
    WaitForWatcher();
}

// Another thread's steps, run by the platform's hook at the moment the base
// provider has closed a socket: a new socket, which may be given the closed
// one's handle, connected to a loopback server.
struct Reuse {
    const Chain* chain = nullptr;
    uint16_t port = 0;
    SOCKET socket = INVALID_SOCKET;
    int connect = -1;
};
Reuse* g_reuse = nullptr;

void OpenOnTheFreedHandle(SOCKET) {
    Reuse* r = std::exchange(g_reuse, nullptr);  // once
    if (!r) return;
    int err = 0;
    WSAPROTOCOL_INFOW info = r->chain->info;
    r->socket = r->chain->table.lpWSPSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP, &info, 0, 0, &err);
    sockaddr_in a = Address("127.0.0.1", r->port);
    r->connect = r->chain->table.lpWSPConnect(r->socket, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr,
                                              nullptr, nullptr, &err);
}

// A socket closed on one thread while another thread's new socket gets the
// same handle between the base's close and the end of the filter's close:
// the new socket keeps its records, so its loopback traffic stays loopback
// (passes in block-all mode, is not counted).
TEST_F(FaultsTest, ANewSocketOnTheHandleOfOneBeingClosedKeepsItsRecords) {
    tweak_ = [](FilterPlatform& p) { p.baseClosed = OpenOnTheFreedHandle; };
    Restart();
    SetMode(L"0");  // only loopback passes
    LoopbackServer server("127.0.0.1");
    Chain chain = StartChain(kChainATcp);
    // The system usually hands the freed handle to the next new socket, but
    // another thread of the process may take it first: tried until it does.
    Reuse reuse;
    SOCKET first = INVALID_SOCKET;
    for (int attempt = 0; attempt < 20 && (first == INVALID_SOCKET || reuse.socket != first); ++attempt) {
        if (reuse.socket != INVALID_SOCKET) Close(chain, reuse.socket);
        first = Socket(chain);
        ASSERT_EQ(Connect(chain, first, server.ip(), server.port()), 0);
        reuse = Reuse{&chain, server.port()};
        g_reuse = &reuse;
        Close(chain, first);
        g_reuse = nullptr;
        ASSERT_EQ(reuse.connect, 0);
    }
    ASSERT_EQ(reuse.socket, first) << "the system never gave the new socket the closed one's handle";

    SOCKET second = reuse.socket;
    TMySocketInfo info;
    info.socket = SocketKey(second);
    EXPECT_TRUE(GetSocketInfo(State(), info)) << "the new socket's record";
    TMyConInfo con;
    ASSERT_TRUE(GetConInfo(State(), second, con)) << "the new socket's connection";
    EXPECT_EQ(con.ip, L"127.0.0.1");
    EXPECT_TRUE(con.localHost);
    DWORD sent = 0;
    int err = 0;
    EXPECT_EQ(Send(chain, second, "abc", &sent, &err), 0) << "error " << err;
    EXPECT_EQ(State().sentBytes.load(), 0) << "loopback bytes are not counted";
    WriteConnections();
    EXPECT_TRUE(StoreValueExists(StorePath(kKeyConnections, State().connKeyName),
                                 std::to_wstring(SocketKey(second)) + L"_127.0.0.1"));
    Close(chain, second);
}

TEST_F(FaultsTest, EverySocketCallsTheBaseThatCreatedIt) {
    SetMode(L"2");
    Chain a = StartChain(kChainATcp), b = StartChain(kChainBTcp);
    ASSERT_EQ(a.startup, 0);
    ASSERT_EQ(b.startup, 0);
    EXPECT_EQ(State().baseCount.load(), 2);
    LoopbackServer server;

    SOCKET sb = Socket(b);
    long aConnects = BaseA().Calls(kSlotConnect), bConnects = BaseB().Calls(kSlotConnect);
    // The socket library calls whichever table; the socket decides the base.
    ASSERT_EQ(Connect(a, sb, server.ip(), server.port()), 0);
    EXPECT_EQ(BaseA().Calls(kSlotConnect), aConnects);
    EXPECT_EQ(BaseB().Calls(kSlotConnect), bConnects + 1);
    DWORD sent = 0;
    ASSERT_EQ(Send(a, sb, "b", &sent), 0);
    EXPECT_EQ(BaseB().Calls(kSlotSend), 1);
    EXPECT_EQ(BaseA().Calls(kSlotSend), 0);
    int e = 0;
    a.table.lpWSPShutdown(sb, SD_BOTH, &e);
    Close(a, sb);
    EXPECT_EQ(BaseB().Calls(kSlotCloseSocket), 1) << "still base B after shutdown";

    // A listener on B: its accepted socket belongs to B as well.
    SOCKET listener = Socket(b);
    sockaddr_in any = Address("127.0.0.2", 0);
    ASSERT_EQ(a.table.lpWSPBind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any, &e), 0);
    ASSERT_EQ(a.table.lpWSPListen(listener, 5, &e), 0);
    int len = sizeof any;
    getsockname(listener, reinterpret_cast<sockaddr*>(&any), &len);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    SOCKET accepted = a.table.lpWSPAccept(listener, nullptr, nullptr, nullptr, 0, &e);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(BaseB().Calls(kSlotAccept), 1);
    Close(a, accepted);
    EXPECT_EQ(BaseB().Calls(kSlotCloseSocket), 2);
    EXPECT_EQ(BaseA().Calls(kSlotCloseSocket), 0);
    Close(a, listener);
    closesocket(client);
}

TEST_F(FaultsTest, ReceiveFromDecidesOnTheSenderTheBaseFilledIn) {
    SetMode(L"20");
    AddAddressRule(L"BLOCKED", L"127.0.0.2", 0, L"2");
    Chain chain = StartChain(kChainAUdp);
    SOCKET s = Socket(chain);
    sockaddr_in local = Address("127.0.0.1", 0);
    int e = 0;
    ASSERT_EQ(chain.table.lpWSPBind(s, reinterpret_cast<sockaddr*>(&local), sizeof local, &e), 0);
    int len = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &len);
    SOCKET peer = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);

    struct Case {
        const char* sender;    // what the base reports
        const char* leftOver;  // what the caller's buffer held before the call
        bool allowed;
    };
    for (Case c : {Case{"127.0.0.2", "127.0.0.3", false}, Case{"127.0.0.3", "127.0.0.2", true}}) {
        sockaddr_in sender = Address(c.sender, 5000);
        BaseA().setSender(sender.sin_addr.s_addr, sender.sin_port);
        sendto(peer, "d", 1, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
        char data[4];
        WSABUF buf{sizeof data, data};
        DWORD got = 99, flags = 0;
        sockaddr_in from = Address(c.leftOver, 5000);
        int fromLen = sizeof from;
        int rc = chain.table.lpWSPRecvFrom(s, &buf, 1, &got, &flags, reinterpret_cast<sockaddr*>(&from), &fromLen,
                                           nullptr, nullptr, nullptr, &e);
        if (c.allowed) {
            EXPECT_EQ(rc, 0) << c.sender;
            EXPECT_EQ(got, 1u);
        } else {
            EXPECT_EQ(rc, SOCKET_ERROR) << c.sender;
            EXPECT_EQ(e, WSAENETDOWN);
            EXPECT_EQ(got, 0u);
        }
    }
    closesocket(peer);
    Close(chain, s);
}

struct SenderCase {
    const wchar_t* guard;
    const wchar_t* mode;
    const char* sender;  // what the base fills in
    bool allowed;
};

std::ostream& operator<<(std::ostream& os, const SenderCase& c) {
    return os << "guard=" << static_cast<char>(c.guard[0]) << " mode=" << std::string(c.mode, c.mode + wcslen(c.mode))
              << " sender=" << c.sender;
}

// 127.0.0.2 is blocked by an address rule; the program has no rule of its own.
const SenderCase kSenderCases[] = {
    // Protection off: every datagram passes, even after a "not allowed" was cached.
    {L"0", L"20", "127.0.0.2", true},
    {L"0", L"20", "127.0.0.3", true},
    {L"0", L"10", "127.0.0.3", true},
    {L"0", L"0", "127.0.0.2", true},
    // Allow all: the address rules do not block.
    {L"1", L"2", "127.0.0.2", true},
    {L"1", L"2", "127.0.0.3", true},
    // Block listed: the address rule blocks its sender only.
    {L"1", L"20", "127.0.0.2", false},
    {L"1", L"20", "127.0.0.3", true},
    {L"1", L"20", "127.0.0.1", true},
    // Allow listed without a rule: nothing but loopback.
    {L"1", L"10", "127.0.0.3", false},
    {L"1", L"0", "127.0.0.3", false},
};

class SenderGateTest : public FilterTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(SenderGateTest, TheFilledInSenderPassesTheSameGatesAsEveryCall) {
    const SenderCase& c = GetParam();
    AddAddressRule(L"BLOCKED", L"127.0.0.2", 0, L"2");
    Chain chain = StartChain(kChainAUdp);
    SOCKET s = Socket(chain);
    sockaddr_in local = Address("127.0.0.1", 0);
    int e = 0;
    ASSERT_EQ(chain.table.lpWSPBind(s, reinterpret_cast<sockaddr*>(&local), sizeof local, &e), 0);
    int len = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &len);
    SOCKET peer = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    auto receive = [&](const char* sender, DWORD& got) {
        sockaddr_in a = Address(sender, 5000);
        BaseA().setSender(a.sin_addr.s_addr, a.sin_port);
        sendto(peer, "d", 1, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
        char data[4];
        WSABUF buf{sizeof data, data};
        DWORD flags = 0;
        sockaddr_in from = {};
        int fromLen = sizeof from;
        got = 99;
        return chain.table.lpWSPRecvFrom(s, &buf, 1, &got, &flags, reinterpret_cast<sockaddr*>(&from), &fromLen,
                                         nullptr, nullptr, nullptr, &e);
    };

    // A decision made while protection was on: not allowed, and cached.
    SetGuard(L"1");
    SetMode(L"10");
    DWORD got = 0;
    receive("127.0.0.3", got);
    ASSERT_FALSE(State().appAllowed.load());

    SetGuard(c.guard);
    SetMode(c.mode);
    RefreshGuardAndRules(State());  // what the watcher does
    Knobs().tickOffset += 3000;     // the next call evaluates again
    int rc = receive(c.sender, got);
    if (c.allowed) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(got, 1u);
    } else {
        EXPECT_EQ(rc, SOCKET_ERROR);
        EXPECT_EQ(e, WSAENETDOWN);
        EXPECT_EQ(got, 0u);
    }
    closesocket(peer);
    Close(chain, s);
}

INSTANTIATE_TEST_SUITE_P(GuardModeSender, SenderGateTest, ::testing::ValuesIn(kSenderCases));

TEST(AddressInfo, OnlyAWholeIPv4AddressCounts) {
    sockaddr_in v4 = Address("10.1.2.3", 8080);
    sockaddr_in6 v6 = {};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(8080);
    memset(&v6.sin6_addr, 0x7f, sizeof v6.sin6_addr);
    struct Case {
        const sockaddr* addr;
        int length;
        bool valid;
    } cases[] = {
        {nullptr, sizeof v4, false},
        {reinterpret_cast<sockaddr*>(&v4), 8, false},
        {reinterpret_cast<sockaddr*>(&v6), sizeof v6, false},
        {reinterpret_cast<sockaddr*>(&v4), sizeof v4, true},
    };
    for (const Case& c : cases) {
        std::wstring ip = L"old";
        int32_t port = 1;
        EXPECT_EQ(GetAddressInfo(c.addr, c.length, ip, port), c.valid);
        EXPECT_EQ(ip, c.valid ? L"10.1.2.3" : L"");
        EXPECT_EQ(port, c.valid ? 8080 : 0);
    }
    EXPECT_EQ(IPToStr(htonl(0x7F000001)), L"127.0.0.1");
}

TEST_F(FaultsTest, OverlappedCallsWithoutAByteCountAreSafe) {
    LoopbackServer server;
    SetMode(L"2");
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain, WSA_FLAG_OVERLAPPED);
    ASSERT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    int64_t counted = State().sentBytes.load();

    WSAOVERLAPPED ov = {};
    ov.hEvent = WSACreateEvent();
    WSABUF buf{4, const_cast<char*>("data")};
    int e = 0;
    int rc = chain.table.lpWSPSend(s, &buf, 1, nullptr, 0, &ov, nullptr, nullptr, &e);
    EXPECT_TRUE(rc == 0 || e == WSA_IO_PENDING);
    EXPECT_EQ(BaseA().Last().nullByteCounts, 1) << "passed down as the caller gave it";
    EXPECT_TRUE(server.WaitFor(1, 4));

    // A pending send counts nothing.
    BaseA().simulatePending(1);
    DWORD sent = 77;
    EXPECT_EQ(chain.table.lpWSPSend(s, &buf, 1, &sent, 0, &ov, nullptr, nullptr, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSA_IO_PENDING);
    EXPECT_EQ(State().sentBytes.load(), counted);
    BaseA().simulatePending(0);

    // Blocked, still without a byte count.
    SetMode(L"0");
    Knobs().tickOffset += 3000;
    EXPECT_EQ(chain.table.lpWSPSend(s, &buf, 1, nullptr, 0, &ov, nullptr, nullptr, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSAENETDOWN);
    DWORD flags = 0;
    EXPECT_EQ(chain.table.lpWSPRecv(s, &buf, 1, nullptr, &flags, &ov, nullptr, nullptr, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSAENETDOWN);
    WSACloseEvent(ov.hEvent);
    Close(chain, s);
}

class AcceptTest : public FaultsTest {
protected:
    SOCKET Listen(const Chain& chain, sockaddr_in& where) {
        SOCKET l = Socket(chain);
        where = Address("127.0.0.2", 0);
        int e = 0;
        chain.table.lpWSPBind(l, reinterpret_cast<sockaddr*>(&where), sizeof where, &e);
        chain.table.lpWSPListen(l, 5, &e);
        int len = sizeof where;
        getsockname(l, reinterpret_cast<sockaddr*>(&where), &len);
        return l;
    }
};

TEST_F(AcceptTest, ABlockedAcceptClosesTheConnectionTheBaseMade) {
    SetMode(L"0");
    Chain chain = StartChain(kChainATcp);
    sockaddr_in where;
    SOCKET l = Listen(chain, where);
    // From 127.0.0.3: a client left unbound would come from 127.0.0.1.
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in from = Address("127.0.0.3", 0);
    ASSERT_EQ(bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);

    sockaddr_in peer = {};
    int peerLen = sizeof peer;
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPAccept(l, reinterpret_cast<sockaddr*>(&peer), &peerLen, nullptr, 0, &e), INVALID_SOCKET);
    EXPECT_EQ(e, WSAENETDOWN);
    EXPECT_EQ(BaseA().Calls(kSlotCloseSocket), 1);
    DWORD timeout = 2000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), sizeof timeout);
    char c;
    int n = recv(client, &c, 1, 0);
    EXPECT_TRUE(n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAETIMEDOUT)) << "the peer sees it closed";
    closesocket(client);
    Close(chain, l);
}

TEST_F(AcceptTest, AFailedBaseAcceptPassesThroughWithoutAQuestion) {
    SetMode(L"1");
    Chain chain = StartChain(kChainATcp);
    sockaddr_in where;
    SOCKET l = Listen(chain, where);
    u_long nonBlocking = 1;
    ioctlsocket(l, FIONBIO, &nonBlocking);
    int e = 0;
    DWORD start = GetTickCount();
    EXPECT_EQ(chain.table.lpWSPAccept(l, nullptr, nullptr, nullptr, 0, &e), INVALID_SOCKET);
    EXPECT_EQ(e, WSAEWOULDBLOCK);
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_FALSE(StoreKeyExists(StorePath(kKeyRulesOld, AppKey())));
    Close(chain, l);
}

// Connects a plain client from the given loopback address to the listener.
SOCKET ConnectFrom(const char* ip, const sockaddr_in& where) {
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in from = Address(ip, 0);
    bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from);
    connect(client, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    return client;
}

TEST_F(AcceptTest, ABlockedAcceptRecordsAnIncomingEventAndLoopbackIsAlwaysAccepted) {
    SetMode(L"10");  // no rule: blocked, with events
    Chain chain = StartChain(kChainATcp);
    sockaddr_in where;
    SOCKET l = Listen(chain, where);
    SOCKET remote = ConnectFrom("127.0.0.3", where);
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPAccept(l, nullptr, nullptr, nullptr, 0, &e), INVALID_SOCKET);
    auto events = StoreListSubkeys(kKeyEvents);
    ASSERT_EQ(events.size(), 1u);
    std::wstring block = StoreReadString(StorePath(kKeyEvents, events[0]), L"block");
    EXPECT_EQ(block.substr(0, block.find(L"_127.0.0.3_")), L"1_0_1_6_1") << block;

    // From 127.0.0.1 the same listener accepts, whatever the mode says.
    SOCKET local = ConnectFrom("127.0.0.1", where);
    SOCKET accepted = chain.table.lpWSPAccept(l, nullptr, nullptr, nullptr, 0, &e);
    EXPECT_NE(accepted, INVALID_SOCKET);
    if (accepted != INVALID_SOCKET) Close(chain, accepted);
    for (SOCKET c : {remote, local}) closesocket(c);
    Close(chain, l);
}

TEST_F(AcceptTest, AnAcceptedConnectionWithoutARuleIsAskedAbout) {
    SetMode(L"1");
    Chain chain = StartChain(kChainATcp);
    sockaddr_in where;
    SOCKET l = Listen(chain, where);
    SOCKET client = ConnectFrom("127.0.0.3", where);
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPAccept(l, nullptr, nullptr, nullptr, 0, &e), INVALID_SOCKET) << "nobody answers";
    std::wstring q = StorePath(kKeyRulesOld, AppKey());
    EXPECT_EQ(StoreReadString(q, L"accept"), L"1");
    EXPECT_EQ(StoreReadString(q, L"ip"), L"127.0.0.3");
    EXPECT_EQ(StoreReadDword(q, L"protocol"), static_cast<DWORD>(IPPROTO_TCP));
    closesocket(client);
    Close(chain, l);
}

TEST_F(FaultsTest, BlockedSelectPassesExceptSetsThroughAndKeepsAFullSetOfLoopbackSockets) {
    SetMode(L"0");
    LoopbackServer local("127.0.0.1");
    Chain chain = StartChain(kChainATcp);
    SOCKET other = Socket(chain);
    // The exception set is not filtered: with it the base is called.
    fd_set r, x;
    FD_ZERO(&r);
    FD_ZERO(&x);
    FD_SET(other, &r);
    FD_SET(other, &x);
    timeval tv = {0, 0};
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPSelect(0, &r, nullptr, &x, &tv, &e), 0);
    EXPECT_EQ(BaseA().Calls(kSlotSelect), 1);
    EXPECT_EQ(r.fd_count, 0u);

    // As many loopback connections as a set holds all stay in it.
    std::vector<SOCKET> loops;
    fd_set w;
    FD_ZERO(&w);
    for (int i = 0; i < FD_SETSIZE; ++i) {
        SOCKET s = Socket(chain);
        ASSERT_EQ(Connect(chain, s, local.ip(), local.port()), 0);
        loops.push_back(s);
        FD_SET(s, &w);
    }
    ASSERT_EQ(w.fd_count, static_cast<u_int>(FD_SETSIZE));
    tv = {1, 0};
    EXPECT_EQ(chain.table.lpWSPSelect(0, nullptr, &w, nullptr, &tv, &e), FD_SETSIZE);
    EXPECT_EQ(w.fd_count, static_cast<u_int>(FD_SETSIZE));
    for (SOCKET s : loops) Close(chain, s);
    Close(chain, other);
}

struct SkippedRuleCase {
    const wchar_t* name;
    bool ptype, ip, port;  // which values the subkey has
    bool loaded;
};

TEST_F(FaultsTest, AddressRuleSubkeysWithoutTheirValuesAreSkipped) {
    const SkippedRuleCase cases[] = {
        {L"whole", true, true, true, true},
        {L"noport", true, true, false, false},
        {L"noip", true, false, true, false},
        {L"noptype", false, true, true, false},
    };
    for (const SkippedRuleCase& c : cases) {
        std::wstring key = StorePath(kKeyRules, c.name);
        StoreWriteString(key, L"enable", L"2");
        if (c.ptype) StoreWriteDword(key, L"ptype", 1);
        StoreWriteString(key, L"ip", c.ip ? L"10.0.0.9" : L"");
        if (c.port) StoreWriteDword(key, L"port", 80);
    }
    RefreshGuardAndRules(State());
    Guard g(State().addressRuleLock);
    ASSERT_EQ(State().blockIPList.size(), 1u);
    EXPECT_EQ(State().blockIPList[0].ip, L"10.0.0.9");
    EXPECT_EQ(State().blockIPList[0].port, 80);
    EXPECT_TRUE(State().allowIPList.empty());
}

TEST_F(FaultsTest, BookkeepingFailureBeforeTheBaseCallFailsClosed) {
    SetMode(L"2");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    Knobs().throwInTick = true;
    int err = 0;
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port(), &err), SOCKET_ERROR);
    EXPECT_EQ(err, WSAENETDOWN);
    EXPECT_EQ(BaseA().Calls(kSlotConnect), 0);
    Knobs().throwInTick = false;
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), 0) << "the decision is not left stuck";
    Close(chain, s);
}

TEST_F(FaultsTest, SelectWithEveryFilteredSetEmptyReportsTheBlock) {
    SetMode(L"0");
    LoopbackServer local("127.0.0.1");
    Chain chain = StartChain(kChainATcp);
    SOCKET loop = Socket(chain), other = Socket(chain);
    ASSERT_EQ(Connect(chain, loop, local.ip(), local.port()), 0);

    // Both in the set: only the loopback connection reaches the base.
    fd_set w;
    FD_ZERO(&w);
    FD_SET(other, &w);
    FD_SET(loop, &w);
    timeval tv = {1, 0};
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPSelect(0, nullptr, &w, nullptr, &tv, &e), 1);
    EXPECT_EQ(w.fd_count, 1u);
    EXPECT_EQ(w.fd_array[0], loop);
    EXPECT_EQ(BaseA().Calls(kSlotSelect), 1);

    // Nothing left: no base call that would fail at once with WSAEINVAL.
    fd_set r;
    FD_ZERO(&r);
    FD_SET(other, &r);
    EXPECT_EQ(chain.table.lpWSPSelect(0, &r, nullptr, nullptr, &tv, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSAENETDOWN);
    EXPECT_EQ(BaseA().Calls(kSlotSelect), 1);
    Close(chain, loop);
    Close(chain, other);
}

TEST_F(FaultsTest, TrafficCountsDoNotPileUpOrStickOnABadValue) {
    SetMode(L"2");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    ASSERT_EQ(Connect(chain, s, server.ip(), server.port()), 0);
    std::wstring traff = StorePath(kKeyTraffData, AppKey());

    StoreDeleteTree(kKeyTraffData);
    DWORD sent = 0;
    ASSERT_EQ(Send(chain, s, std::string(1000, 'x'), &sent), 0);
    EXPECT_EQ(State().sentBytes.load(), 0) << "dropped while nobody can read them";
    EXPECT_FALSE(StoreKeyExists(kKeyTraffData));

    StoreCreateKey(kKeyTraffData);
    StoreWriteString(traff, L"sendbytes", L"not a number");
    Knobs().tickOffset += 500;
    ASSERT_EQ(Send(chain, s, std::string(7, 'y'), &sent), 0);
    EXPECT_EQ(StoreValueType(traff, L"sendbytes"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoreReadDword(traff, L"sendbytes"), 7u);
    EXPECT_EQ(State().sentBytes.load(), 0);
    Close(chain, s);
}

struct EventCase {
    const wchar_t* mode;  // nullptr: missing
    const wchar_t* rule;  // nullptr: none
    bool recorded;
};

class BlockEventTest : public FilterTest, public ::testing::WithParamInterface<EventCase> {};

// Ask mode, however it is spelled, records events only for a block rule.
TEST_P(BlockEventTest, RecordsOnlyWhereTheModeSaysSo) {
    const EventCase& c = GetParam();
    if (c.mode) SetMode(c.mode);
    if (c.rule) SetRule(c.rule);
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    SOCKET s = Socket(chain);
    EXPECT_EQ(Connect(chain, s, server.ip(), server.port()), SOCKET_ERROR);
    EXPECT_EQ(StoreListSubkeys(kKeyEvents).size(), c.recorded ? 1u : 0u);
    Close(chain, s);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockEventTest,
                         ::testing::Values(EventCase{L"1", nullptr, false}, EventCase{nullptr, nullptr, false},
                                           EventCase{L"junk", nullptr, false}, EventCase{L"1", L"2", true},
                                           EventCase{nullptr, L"2", true}, EventCase{L"junk", L"2", true},
                                           EventCase{L"11", nullptr, true}, EventCase{L"22", L"2", true},
                                           EventCase{L"0", nullptr, false}));

TEST_F(FaultsTest, SelectUsesTheSameModeClassAsTheDecision) {
    SetMode(L"11");  // allow listed, like "10"
    Chain chain = StartChain(kChainATcp);
    SOCKET other = Socket(chain);
    fd_set r;
    FD_ZERO(&r);
    FD_SET(other, &r);
    timeval tv = {0, 0};
    int e = 0;
    EXPECT_EQ(chain.table.lpWSPSelect(0, &r, nullptr, nullptr, &tv, &e), SOCKET_ERROR);
    EXPECT_EQ(e, WSAENETDOWN);
    EXPECT_TRUE(IsSelectBlocked(State()));
    Close(chain, other);
}

}  // namespace
