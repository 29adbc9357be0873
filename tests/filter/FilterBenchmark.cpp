// Measures what the filter costs a program: a loopback send/receive loop and
// a connect loop through the filter (allowed by rule, decision cached)
// against the same loops through the test base provider alone, and the exit
// of a process with and without the provider loaded. Prints the ratios.
// Not a test: run it by hand (scripts/wine-run FilterBenchmark.exe).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "common/Md5.h"
#include "filter/ProviderEntry.h"
#include "tests/filter/FilterHarness.h"
#include "tests/support/SavedTree.h"

namespace {

constexpr int kDefaultMessages = 100000;
constexpr int kMessageSize = 32;
constexpr int kConnects = 1000;

// Echoes every connection on its own thread; closes at once in close mode.
class BenchServer {
public:
    explicit BenchServer(bool echo) : echo_(echo) {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = Address("127.0.0.2", 0);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, SOMAXCONN);
        int len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~BenchServer() {
        stop_ = true;
        closesocket(listener_);
        thread_.join();
        for (auto& t : workers_) t.join();
    }
    uint16_t port() const { return port_; }

private:
    void Run() {
        while (!stop_) {
            SOCKET c = accept(listener_, nullptr, nullptr);
            if (c == INVALID_SOCKET) continue;
            if (!echo_) {
                closesocket(c);
                continue;
            }
            workers_.emplace_back([c] {
                char buf[4096];
                int n;
                while ((n = recv(c, buf, sizeof buf, 0)) > 0) send(c, buf, n, 0);
                closesocket(c);
            });
        }
    }
    bool echo_;
    SOCKET listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

SOCKET NewSocket(const WSPPROC_TABLE& t, WSAPROTOCOL_INFOW info) {
    int e = 0;
    return t.lpWSPSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP, &info, 0, 0, &e);
}

double EchoLoop(const WSPPROC_TABLE& t, const WSAPROTOCOL_INFOW& info, uint16_t port, int messages) {
    SOCKET s = NewSocket(t, info);
    sockaddr_in a = Address("127.0.0.2", port);
    int e = 0;
    if (t.lpWSPConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr, nullptr, nullptr, &e) != 0) {
        std::printf("connect failed: %d\n", e);
        return 0;
    }
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), sizeof noDelay);
    char out[kMessageSize] = {'m'};
    char in[kMessageSize];
    LARGE_INTEGER start = Now();
    for (int i = 0; i < messages; ++i) {
        WSABUF sb{kMessageSize, out};
        DWORD n = 0;
        t.lpWSPSend(s, &sb, 1, &n, 0, nullptr, nullptr, nullptr, &e);
        DWORD got = 0;
        while (got < kMessageSize) {
            WSABUF rb{kMessageSize - got, in + got};
            DWORD flags = 0;
            if (t.lpWSPRecv(s, &rb, 1, &n, &flags, nullptr, nullptr, nullptr, &e) != 0 || n == 0) return 0;
            got += n;
        }
    }
    double took = Seconds(start, Now());
    t.lpWSPCloseSocket(s, &e);
    return took;
}

double ConnectLoop(const WSPPROC_TABLE& t, const WSAPROTOCOL_INFOW& info, uint16_t port, int connects) {
    sockaddr_in a = Address("127.0.0.2", port);
    LARGE_INTEGER start = Now();
    for (int i = 0; i < connects; ++i) {
        SOCKET s = NewSocket(t, info);
        int e = 0;
        if (t.lpWSPConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr, nullptr, nullptr, &e) != 0)
            std::printf("connect %d failed: %d\n", i, e);
        t.lpWSPCloseSocket(s, &e);
    }
    return Seconds(start, Now());
}

// A child that exits while threads are inside socket calls sometimes never
// ends under Wine: every wait is bounded, a child past it is ended, and the
// run says so instead of hanging.
constexpr DWORD kChildLimitMs = 10000;

// The run of a program to the end of its main (start and load), through the
// event it sets just before it returns, and its exit alone after that.
struct ProcessTimes {
    double start = 0;
    double exit = 0;
    bool ok = false;
};

ProcessTimes ProcessRun(const std::wstring& commandLine) {
    UniqueHandle ending(CreateEventW(nullptr, TRUE, FALSE, L"VantrelixExitProbeEnding"));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine + L" VantrelixExitProbeEnding";
    ProcessTimes t;
    LARGE_INTEGER begun = Now();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return t;
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    HANDLE both[] = {ending.get(), process.get()};
    if (WaitForMultipleObjects(2, both, FALSE, kChildLimitMs) != WAIT_OBJECT_0) {
        std::printf("  a child did not reach the end of its main within %lu ms\n", kChildLimitMs);
        TerminateProcess(process.get(), 1);
        return t;
    }
    LARGE_INTEGER ended = Now();
    if (WaitForSingleObject(process.get(), kChildLimitMs) != WAIT_OBJECT_0) {
        std::printf("  a child did not end within %lu ms of its main; ended\n", kChildLimitMs);
        TerminateProcess(process.get(), 1);
        return t;
    }
    LARGE_INTEGER done = Now();
    t.start = Seconds(begun, ended);
    t.exit = Seconds(ended, done);
    t.ok = true;
    return t;
}

// The milliseconds ExitProbe's FreeLibrary took (its exit code).
DWORD UnloadMs(const std::wstring& commandLine) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = commandLine;
    DWORD code = ~0u;
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return code;
    UniqueHandle process(pi.hProcess), thread(pi.hThread);
    if (WaitForSingleObject(process.get(), kChildLimitMs) != WAIT_OBJECT_0) {
        std::printf("  a child did not end within %lu ms; ended\n", kChildLimitMs);
        TerminateProcess(process.get(), 1);
        return code;
    }
    GetExitCodeProcess(process.get(), &code);
    return code;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SetEnvironmentVariableW(L"VX_TESTBASE_DIR", TestFolder().substr(0, TestFolder().size() - 1).c_str());

    ScratchRegistry registry(L"bench");
    ScratchDir data(L"vxbench");
    for (const wchar_t* key :
         {kKeyRules, kKeyRulesOnce, kKeyRulesOld, kKeyApps, kKeyConnections, kKeyEvents, kKeyTraffData, kKeySettings})
        StoreCreateKey(key);
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"10");
    StoreWriteString(StorePath(kKeyRules, GetPathHash(Knobs().hostExePath)), L"enable", L"1");

    FilterPlatform platform = HarnessPlatform(registry.path());
    FilterPlatform product = DefaultFilterPlatform();
    platform.watchIntervalMs = product.watchIntervalMs;
    platform.decisionIntervalMs = product.decisionIntervalMs;
    platform.flushIntervalMs = product.flushIntervalMs;
    platform.connectionWriteMs = product.connectionWriteMs;
    platform.tickCount = product.tickCount;
    platform.localUnixSeconds = product.localUnixSeconds;
    platform.log = product.log;
    AttachProcess(platform);

    Chain filtered = StartChain(kChainATcp);
    WSPPROC_TABLE base = {};
    WSPDATA wspData = {};
    WSAPROTOCOL_INFOW info = CatalogEntry(kChainATcp);
    auto baseStartup =
        reinterpret_cast<LPWSPSTARTUP>(reinterpret_cast<void*>(GetProcAddress(BaseA().module, "WSPStartup")));
    if (filtered.startup != 0 || baseStartup(MAKEWORD(2, 2), &wspData, &info, WSPUPCALLTABLE{}, &base) != 0) {
        std::printf("start-up failed\n");
        return 1;
    }

    // "data", "connect", "exit" or "start" runs that part alone.
    std::wstring only = argc > 1 ? argv[1] : L"";
    // A second argument sets the messages of the send/receive part (on a
    // slow or busy machine a smaller count still gives the ratio).
    const int kMessages = argc > 2 ? std::max(1000, _wtoi(argv[2])) : kDefaultMessages;
    double dataRatio = 0, dataMedian = 0, connectRatio = 0, connectMedian = 0, startAdded = 0, startSplit = 0;
    if (only.empty() || only == L"data") {
        BenchServer echo(true);
        EchoLoop(base, info, echo.port(), 2000);  // warm up both roads
        EchoLoop(filtered.table, info, echo.port(), 2000);
        // A message's round trip is a millisecond of the echo thread being
        // scheduled, the filter's part of it microseconds, and on a loaded
        // machine the round trip drifts by far more than that between
        // seconds: as for the connects, short alternating rounds, each road
        // going first in turn, and the median of the rounds' ratios beside
        // the ratio of the totals.
        constexpr int kRounds = 40;
        double b = 0, f = 0;
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            double rb = 0, rf = 0;
            if (round % 2 == 0) {
                rb = EchoLoop(base, info, echo.port(), kMessages / kRounds);
                rf = EchoLoop(filtered.table, info, echo.port(), kMessages / kRounds);
            } else {
                rf = EchoLoop(filtered.table, info, echo.port(), kMessages / kRounds);
                rb = EchoLoop(base, info, echo.port(), kMessages / kRounds);
            }
            b += rb;
            f += rf;
            ratios.push_back(rf / rb);
        }
        dataRatio = f / b;
        dataMedian = Median(ratios);
        std::printf("send/receive %d x %d bytes: base %.3f s, filter %.3f s, ratio %.3f (median of %d rounds %.3f)\n",
                    kMessages, kMessageSize, b, f, dataRatio, kRounds, dataMedian);

        // For comparison: the connection value rewritten on every data call.
        CurrentState()->platform.connectionRefreshMs = 0;
        constexpr int kFew = 10000;
        double bw = EchoLoop(base, info, echo.port(), kFew);
        double fw = EchoLoop(filtered.table, info, echo.port(), kFew);
        CurrentState()->platform.connectionRefreshMs = product.connectionRefreshMs;
        std::printf("send/receive %d x %d bytes, value written on every call: base %.3f s, filter %.3f s, ratio %.3f\n",
                    kFew, kMessageSize, bw, fw, fw / bw);
    }
    if (only.empty() || only == L"connect") {
        BenchServer closer(false);
        ConnectLoop(base, info, closer.port(), 100);  // warm up both roads
        ConnectLoop(filtered.table, info, closer.port(), 100);
        // A connect costs about half a millisecond here and the machine's
        // speed drifts by more than that between seconds: short alternating
        // rounds, each road going first in turn, and the median of the
        // rounds' ratios beside the ratio of the totals.
        constexpr int kRounds = 40;
        double b = 0, f = 0;
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            double rb = 0, rf = 0;
            if (round % 2 == 0) {
                rb = ConnectLoop(base, info, closer.port(), kConnects / kRounds);
                rf = ConnectLoop(filtered.table, info, closer.port(), kConnects / kRounds);
            } else {
                rf = ConnectLoop(filtered.table, info, closer.port(), kConnects / kRounds);
                rb = ConnectLoop(base, info, closer.port(), kConnects / kRounds);
            }
            b += rb;
            f += rf;
            ratios.push_back(rf / rb);
        }
        std::sort(ratios.begin(), ratios.end());
        connectRatio = f / b;
        connectMedian = (ratios[kRounds / 2 - 1] + ratios[kRounds / 2]) / 2;
        std::printf("connect %d: base %.3f s, filter %.3f s, ratio %.3f (median of %d rounds %.3f)\n", kConnects, b, f,
                    connectRatio, kRounds, connectMedian);
    }
    if (only.empty() || only == L"exit") {
        SavedProductTree tree;  // what the probe's provider writes there goes again
        std::wstring probe = L"\"" + TestFolder() + L"ExitProbe.exe\" ";
        std::wstring dll = L"\"" + TestFolder() + L"..\\..\\filter\\Quellmark.dll\"";
        ProcessRun(probe + L"ws2 -");  // warm up
        // Alternating runs; medians, since the machine's speed drifts.
        constexpr int kRuns = 20;
        std::vector<double> plainStart, wsStart, loadedStart, plainExit, loadedExit;
        for (int i = 0; i < kRuns; ++i) {
            ProcessTimes p = ProcessRun(probe + L"none -");
            ProcessTimes w = ProcessRun(probe + L"ws2 -");
            ProcessTimes l = ProcessRun(probe + L"load " + dll);
            if (!p.ok || !w.ok || !l.ok) continue;
            plainStart.push_back(p.start * 1000);
            wsStart.push_back(w.start * 1000);
            loadedStart.push_back(l.start * 1000);
            plainExit.push_back(p.exit * 1000);
            loadedExit.push_back(l.exit * 1000);
        }
        std::printf(
            "process exit (median of %zu, from the end of main): without provider %.1f ms, with provider "
            "%.1f ms\n",
            plainExit.size(), Median(plainExit), Median(loadedExit));
        std::printf(
            "process start to the end of main (median of %zu): no sockets %.1f ms, socket library %.1f ms, "
            "with provider %.1f ms\n",
            wsStart.size(), Median(plainStart), Median(wsStart), Median(loadedStart));
        startAdded = Median(loadedStart) - Median(wsStart);
        std::printf("process start: the provider adds %.1f ms to a program that uses sockets\n", startAdded);
        // The unload with FreeLibrary, 200 ms after the load and at once
        // after it.
        for (const wchar_t* mode : {L"free ", L"quickfree "}) {
            DWORD total = 0, worst = 0;
            for (int i = 0; i < kRuns; ++i) {
                DWORD ms = UnloadMs(probe + mode + dll);
                if (ms == ~0u) continue;
                total += ms;
                worst = std::max(worst, ms);
            }
            std::printf("unload with FreeLibrary (%ls): mean %.1f ms, worst %lu ms\n",
                        mode[0] == L'f' ? L"200 ms after the load" : L"right after the load", double(total) / kRuns,
                        static_cast<unsigned long>(worst));
        }
    }
    if (only.empty() || only == L"start") {
        // Where a program's start goes: in fresh processes, an empty
        // library's load, the provider's load with its attach, and its first
        // WSPStartup; the attach alone is timed here, on the same store work
        // over the scratch root.
        SavedProductTree tree;  // what the probe's provider writes there goes again
        std::wstring probe = L"\"" + TestFolder() + L"ExitProbe.exe\" startcost ";
        std::wstring dll = L"\"" + TestFolder() + L"..\\..\\filter\\Quellmark.dll\" ";
        std::wstring empty = L"\"" + TestFolder() + L"EmptyLibrary.dll\" ";
        std::wstring base = L"\"" + TestFolder() + L"TestBaseA.dll\" ";
        std::wstring report = data.path() + L"start.txt";
        constexpr int kRuns = 20;
        std::vector<double> emptyLoad, providerLoad, firstStartup, attach;
        for (int i = 0; i < kRuns; ++i) {
            DeleteFileW(report.c_str());
            if (UnloadMs(probe + dll + empty + base + L"\"" + report + L"\"") != 0) continue;
            double e = 0, l = 0, w = 0;
            if (FILE* f = _wfopen(report.c_str(), L"r")) {
                if (fscanf(f, "%lf %lf %lf", &e, &l, &w) == 3) {
                    emptyLoad.push_back(e / 1000);
                    providerLoad.push_back(l / 1000);
                    firstStartup.push_back(w / 1000);
                }
                fclose(f);
            }
        }
        FilterPlatform attachPlatform = DefaultFilterPlatform();
        attachPlatform.registryHive = HKEY_CURRENT_USER;
        attachPlatform.registryPath = registry.path();
        for (int i = 0; i < kRuns; ++i) {
            DetachProcess(false);
            LARGE_INTEGER a = Now();
            AttachProcess(attachPlatform);
            attach.push_back(Seconds(a, Now()) * 1000);
        }
        std::printf(
            "start cost (medians of %zu): an empty library's load %.2f ms; the provider's load %.2f ms and "
            "attach %.2f ms (together %.2f ms); its first WSPStartup %.2f ms\n",
            providerLoad.size(), Median(emptyLoad), Median(providerLoad) - Median(attach), Median(attach),
            Median(providerLoad), Median(firstStartup));
        startSplit = Median(providerLoad) + Median(firstStartup);
    }
    DetachProcess(false);
    // The figures against their targets: connect and send/receive at most
    // 1.05 times the base alone, at most 5 ms added to a process start.
    std::printf(
        "summary: send/receive %.3f (median %.3f), connect %.3f (median %.3f), start +%.1f ms (load, attach "
        "and first WSPStartup %.1f ms)\n",
        dataRatio, dataMedian, connectRatio, connectMedian, startAdded, startSplit);
    return 0;
}
