// Many host threads through one process state at once: the first decision
// still running, flushes in progress and the counters shared.
#include <map>

#include "filter/Recording.h"
#include "tests/filter/FilterHarness.h"

namespace {

class ConcurrencyTest : public FilterTest {};

TEST_F(ConcurrencyTest, ThirtyTwoThreadsKeepCorrectTotals) {
    SetMode(L"10");
    SetRule(L"1");
    LoopbackServer server;
    Chain chain = StartChain(kChainATcp);
    ASSERT_EQ(chain.startup, 0);

    constexpr int kThreads = 32, kMessages = 50;
    const std::string message(100, 'm');
    std::atomic<long long> sentOk{0};
    std::atomic<int> connected{0}, blocked{0};
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            SOCKET s = Socket(chain);
            int err = 0;
            // The first decision is evaluated by one thread; the others
            // meanwhile get the cached answer, a block.
            if (Connect(chain, s, server.ip(), server.port(), &err) != 0) {
                EXPECT_EQ(err, WSAENETDOWN);
                blocked++;
                Close(chain, s);
                return;
            }
            connected++;
            for (int i = 0; i < kMessages; ++i) {
                DWORD sent = 0;
                if (Send(chain, s, message, &sent) == 0) sentOk += sent;
                if (i % 10 == 0) Knobs().tickOffset += 100;  // let flushes happen meanwhile
            }
            Close(chain, s);
        });
    }
    go = true;
    for (auto& t : threads) t.join();

    EXPECT_EQ(connected + blocked, kThreads);
    EXPECT_GT(connected.load(), 0);
    EXPECT_EQ(sentOk.load(), static_cast<long long>(connected) * kMessages * 100);
    EXPECT_TRUE(server.WaitFor(connected, sentOk));
    EXPECT_EQ(server.Bytes(), sentOk.load());

    // Whatever was not flushed yet goes with the next flush.
    Knobs().tickOffset += 1000;
    FlushTraffic(State());
    EXPECT_EQ(StoreReadDword(StorePath(kKeyTraffData, AppKey()), L"sendbytes"), static_cast<DWORD>(sentOk.load()));
    EXPECT_EQ(State().sentBytes.load(), 0);
    EXPECT_TRUE(State().connectionTable.empty());
    EXPECT_TRUE(State().socketTable.empty());
    EXPECT_FALSE(State().inDecision.load());
    EXPECT_FALSE(State().inFlush.load());
}

// The program's rule flips between blocked and allowed while many threads
// send: every blocked period gets exactly one event, and no call decided
// before a flip records one after it (in an allow period, using up the next
// blocked period's event).
TEST_F(ConcurrencyTest, BlockEventsLandInTheirOwnPeriodWhileTheRuleFlips) {
    SetMode(L"10");
    SetRule(L"1");
    Chain chain = StartChain(kChainAUdp);
    ASSERT_EQ(chain.startup, 0);
    sockaddr_in to = Address("127.0.0.2", 9);  // nobody listens: the datagrams just go

    {
        // The first decision (allowed) is made before the threads start.
        SOCKET s = Socket(chain);
        WSABUF buf{1, const_cast<char*>("x")};
        DWORD sent = 0;
        int e = 0;
        ASSERT_EQ(chain.table.lpWSPSendTo(s, &buf, 1, &sent, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to,
                                          nullptr, nullptr, nullptr, &e),
                  0);
        Close(chain, s);
    }
    constexpr int kThreads = 32, kPeriods = 12;
    constexpr int64_t kFirstMark = 1700001000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            SOCKET s = Socket(chain);
            WSABUF buf{1, const_cast<char*>("x")};
            while (!stop.load()) {
                DWORD sent = 0;
                int e = 0;
                chain.table.lpWSPSendTo(s, &buf, 1, &sent, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to,
                                        nullptr, nullptr, nullptr, &e);
            }
            Close(chain, s);
        });
    // Each period's events carry its mark as their date. A blocked period's
    // mark is set before the flip (its first event may come at once), an
    // allow period's once the filter has turned to allow.
    auto waitForDecision = [&](bool allowed) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(1))
            if (State().appAllowed.load() == allowed && !State().inDecision.load()) return true;
        return false;
    };
    for (int period = 0; period < kPeriods; ++period) {
        bool blocked = period % 2 == 0;
        if (blocked) Knobs().unixSeconds = kFirstMark + period;
        SetRule(blocked ? L"2" : L"1");
        Knobs().tickOffset += 3000;  // the next call evaluates again
        ASSERT_TRUE(waitForDecision(!blocked)) << "period " << period;
        if (!blocked) Knobs().unixSeconds = kFirstMark + period;
        Sleep(100);
    }
    stop = true;
    for (auto& t : threads) t.join();

    std::map<int64_t, int> events;
    for (const std::wstring& name : StoreListSubkeys(kKeyEvents)) events[std::stoll(name.substr(0, name.find(L'_')))]++;
    for (int period = 0; period < kPeriods; ++period) {
        bool blocked = period % 2 == 0;
        EXPECT_EQ(events[kFirstMark + period], blocked ? 1 : 0) << (blocked ? "blocked" : "allow") << " period "
                                                                << period;
    }
}

// Several processes of one program flush their counts into the same
// TraffData key at once: the store ends with the exact total.
TEST_F(ConcurrencyTest, ProcessesOfOneProgramCountingAtOnceLoseNothing) {
    constexpr int kProcesses = 4, kThreads = 2, kFlushes = 150, kBytes = 7;
    std::wstring probe = L"\"" + TestFolder() + L"CountProbe.exe\" \"" + registry_->path() + L"\" " +
                         std::to_wstring(kThreads) + L" " + std::to_wstring(kFlushes) + L" " + std::to_wstring(kBytes);
    std::vector<UniqueHandle> processes;
    for (int i = 0; i < kProcesses; ++i) {
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::wstring cmd = probe;
        ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hThread);
        processes.emplace_back(pi.hProcess);
    }
    for (UniqueHandle& p : processes) {
        // Bounded: a process that cannot end is ended and reported.
        if (WaitForSingleObject(p.get(), 30000) == WAIT_TIMEOUT) {
            TerminateProcess(p.get(), 1);
            ADD_FAILURE() << "a counting process did not end within 30 s";
        }
        DWORD code = 1;
        GetExitCodeProcess(p.get(), &code);
        EXPECT_EQ(code, 0u) << "counts left unwritten";
    }
    std::wstring key = StorePath(kKeyTraffData, AppKey());
    EXPECT_EQ(StoreReadDword(key, L"sendbytes"), static_cast<DWORD>(kProcesses * kThreads * kFlushes * kBytes));
    EXPECT_EQ(StoreReadDword(key, L"recvbytes"), static_cast<DWORD>(kProcesses * kThreads * kFlushes));
}

}  // namespace
