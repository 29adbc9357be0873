// Times what the main window does every second for the life of the program:
// one polling round over a busy registry tree, a refresh of the connections
// page with 500 connections, and the chart ticks. Prints the figures; not a
// test (run it by hand under Wine).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Application.h"
#include "ui/main/TrafficPolling.h"
#include "ui/main/uFrmConnects.h"
#include "ui/widgets/uFrChart.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    std::vector<double> ms;
    void Add(double v) { ms.push_back(v); }
    void Print(const char* what, double target) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("%-72s median %6.2f ms, mean %6.2f ms, max %6.2f ms (target <= %.0f ms)\n", what, ms[ms.size() / 2],
                    sum / ms.size(), ms.back(), target);
    }
};

// A process's Connections key. The polling lists only the records of
// processes that run, so every key names this one.
std::wstring ProcessKey(int p) {
    return StorePath(kKeyConnections, L"APP" + std::to_wstring(p) + L"_" + std::to_wstring(GetCurrentProcessId()));
}

void BuildTree(DWORD now) {
    for (int i = 0; i < 100; ++i) {
        const std::wstring key = StorePath(kKeyTraffData, L"APP" + std::to_wstring(i));
        StoreWriteString(key, L"path", L"C:\\Apps\\app" + std::to_wstring(i) + L".exe");
    }
    for (int p = 0; p < 50; ++p) {
        const std::wstring key = ProcessKey(p);
        StoreWriteString(key, L"path", L"C:\\Apps\\app" + std::to_wstring(p) + L".exe");
        for (int c = 0; c < 10; ++c) {
            const std::wstring ip = L"10.0." + std::to_wstring(p) + L"." + std::to_wstring(c);
            const int protWithCon = c % 3 == 0 ? 0 : 1;
            StoreWriteString(key, std::to_wstring(100 + c) + L"_" + ip,
                             std::to_wstring(c % 2) + L"_0_1_" + (protWithCon ? L"6" : L"17") + L"_" +
                                 std::to_wstring(protWithCon) + L"_" + ip + L"_443_" + std::to_wstring(now) +
                                 L"_1700000000");
        }
    }
}

void RefillCounters() {
    for (int i = 0; i < 100; ++i) {
        const std::wstring key = StorePath(kKeyTraffData, L"APP" + std::to_wstring(i));
        StoreWriteDword(key, L"recvbytes", 1000 + i);
        StoreWriteDword(key, L"sendbytes", 500 + i);
    }
}

// One record rewritten in every process's key, as when each one's socket
// sent again: the same number of records, every key changed.
void TouchConnections(DWORD now, int round) {
    for (int p = 0; p < 50; ++p) {
        const std::wstring key = ProcessKey(p);
        const std::wstring ip = L"10.0." + std::to_wstring(p) + L".1";
        StoreWriteString(
            key, L"101_" + ip,
            L"1_0_1_6_1_" + ip + L"_443_" + std::to_wstring(now) + L"_" + std::to_wstring(1700000000 + round));
    }
}

// Rounds with (allChanged) every counter refilled and a record added under
// every process, or with nothing written between them at all.
void TimeRounds(bool allChanged, DWORD now, double target) {
    Figures f, traffic, connections;
    TTrafficGlobals g;
    std::vector<TNetTableInfo> table;
    // The first rounds after a change read every key.
    for (int round = 0; round < 3; ++round) {
        CountTraffic(g, ReadTrafficCounters(), true, now);
        CountConnections(g, ReadConnections(table, now), true);
    }
    for (int round = 0; round < 30; ++round) {
        if (allChanged) {
            RefillCounters();
            TouchConnections(now, round);
        }
        const auto start = Clock::now();
        CountTraffic(g, ReadTrafficCounters(), true, now);
        const auto middle = Clock::now();
        CountConnections(g, ReadConnections(table, now), true);
        const auto end = Clock::now();
        f.Add(Ms(end - start));
        traffic.Add(Ms(middle - start));
        connections.Add(Ms(end - middle));
    }
    f.Print(allChanged ? "polling round, every key changed: 100 TraffData, 50 x 10 Connections"
                       : "polling round, nothing changed: 100 TraffData, 50 x 10 Connections",
            target);
    traffic.Print(allChanged ? "  of which TraffData (every counter non-zero)" : "  of which TraffData", target);
    connections.Print("  of which Connections", target);
}

void PollingRound() {
    ScratchRegistry store{L"statsbench"};
    StoreCreateKey(kKeyTraffData);
    StoreCreateKey(kKeyConnections);
    const DWORD now = GetTickCount();
    BuildTree(now);
    RefillCounters();
    TimeRounds(false, now, 10);
    TimeRounds(true, now, 25);
    // A registry call's cost on this machine, for scale.
    Figures call;
    for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        for (int k = 0; k < 100; ++k) StoreKeyExists(kKeyTraffData);
        call.Add(Ms(Clock::now() - start) / 100);
    }
    call.Print("  one key open and close", 1);
    UniqueHKey key = StoreOpen(kKeyTraffData);
    Figures info;
    for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        for (int k = 0; k < 100; ++k)
            RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
        info.Add(Ms(Clock::now() - start) / 100);
    }
    info.Print("  one registry call (RegQueryInfoKeyW on an open key)", 1);
    // The same 400 calls spread over threads that are already running: the
    // wine server answers one request at a time, so this is what reading the
    // keys side by side could win.
    for (const int threads : {2, 4}) {
        Figures spread;
        for (int i = 0; i < 10; ++i) {
            std::atomic<int> ready{0};
            std::atomic<bool> go{false};
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&key, &ready, &go, threads] {
                    ++ready;
                    while (!go) std::this_thread::yield();
                    for (int k = 0; k < 400 / threads; ++k)
                        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
                });
            while (ready < threads) std::this_thread::yield();
            const auto start = Clock::now();
            go = true;
            for (std::thread& w : workers) w.join();
            spread.Add(Ms(Clock::now() - start) / 400);
        }
        const std::string what = "  the same 400 calls on " + std::to_string(threads) + " running threads, per call";
        spread.Print(what.c_str(), 1);
    }
}

void ConnectionsRefresh() {
    NetTableInfo.clear();
    for (int p = 0; p < 50; ++p) {
        TNetTableInfo e{
            L"app" + std::to_wstring(p) + L".exe", L"C:\\Apps", L"C:\\Apps\\app" + std::to_wstring(p) + L".exe", {}};
        for (int c = 0; c < 10; ++c) {
            TMyConInfo con;
            con.socket = 100 + c;
            con.ip = L"10.0." + std::to_wstring(p) + L"." + std::to_wstring(c);
            con.port = 443;
            con.sokProtocol = 6;
            con.protWithCon = 1;
            con.dtunix = 1700000000 + c;
            e.cons.push_back(con);
        }
        NetTableInfo.push_back(std::move(e));
    }
    TFrmConnects* page = TCustomForm::New<TFrmConnects>(nullptr);
    page->VST3->CycleSortColumn(2);
    page->Show();
    page->FillNetworkGrid();
    ProcessMessages();
    Figures f;
    for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        page->FillNetworkGrid();
        f.Add(Ms(Clock::now() - start));
        ProcessMessages();
    }
    f.Print("FillNetworkGrid: 500 connections, shown, sorted by address", 30);
    page->Free();
}

void ChartTicks() {
    TFrChart* frame = new TFrChart(nullptr);
    frame->SetArrayValues(std::vector<double>(180, 0.0), std::vector<double>(180, 0.0));
    const int ticks = 10000;
    const auto start = Clock::now();
    unsigned seed = 1;
    for (int i = 0; i < ticks; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double v = (seed >> 16) % 30000;
        frame->AddArrayValues({v}, {v / 3});
    }
    const double each = Ms(Clock::now() - start) / ticks;
    std::printf("%-58s %6.4f ms each; the window was scanned %d times in %d ticks\n",
                "chart tick (180 points, random values)", each, frame->FullScanCount(), ticks);
    frame->Free();
}

}  // namespace

int wmain() {
    PollingRound();
    ConnectionsRefresh();
    ChartTicks();
    return 0;
}
