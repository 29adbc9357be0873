// The once-a-second polling of the provider's byte counters (TraffData) and
// connection records (Connections): running totals, the 20-sample ring and
// the two rates, the connection counts and the table of current
// connections. Written as functions of the registry, the tick count, the
// guard state and the views they feed, so the main window's timer only calls
// them and tests drive them without windows.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/store/FirewallUnit.h"

class TFrChart;
class TLabel;

// One polling round of the byte counters.
struct TLastTraffVal {
    int32_t recv = 0;
    int32_t send = 0;
    uint32_t Ticks = 0;
};

inline constexpr size_t kTrafficRingSize = 20;
// Rates are recomputed at most this often, from roughly the last 10 s.
inline constexpr DWORD kRateIntervalMs = 3000;
inline constexpr DWORD kRateWindowSeconds = 10;
// A connectionless record that has not been refreshed for this long is gone.
inline constexpr DWORD kQuietConnectionMs = 30000;

// The polling's state; one instance for the program (main thread only).
struct TTrafficGlobals {
    int64_t RecvTotal = 0;
    int64_t SendTotal = 0;
    std::vector<TLastTraffVal> Ring;  // oldest first, at most 20
    int64_t RecvRate = 0;             // bytes per second
    int64_t SendRate = 0;
    DWORD RateTicks = 0;  // tick count of the last rate computation
    int64_t InCount = 0;  // connections
    int64_t OutCount = 0;
};

extern TTrafficGlobals TrafficGlobals;

// What one round read from TraffData.
struct TTrafficSums {
    int64_t recv = 0;
    int64_t send = 0;
};

// Reads every TraffData\<key> "recvbytes" and "sendbytes" (unsigned 32-bit)
// and resets each non-zero counter. Bytes the provider added between the read
// and the reset are written back, so the next round counts them. A missing
// TraffData counts nothing.
TTrafficSums ReadTrafficCounters();

// Steps 2 to 6 of a round: the sums count only while protection is on; the
// totals (never below 0), the ring and, every 3 s, the rates. Returns the
// sums as counted (0 while protection is off).
TTrafficSums CountTraffic(TTrafficGlobals& g, TTrafficSums sums, bool guardOn, DWORD now);

// Kilobytes (of 1000 bytes) as the overview and the legends show them: "0"
// below 10 bytes, two decimals below 1000, one below 10000, whole from there;
// the locale's decimal separator.
std::wstring KbText(int64_t bytes);

// One round of Connections: rebuilds table, deletes connectionless records
// that went quiet (or whose tick lies ahead of now) and counts what is kept.
// The subkey of a process that has ended (<key>_<pid> whose process is gone:
// it crashed or was killed while connected, so the provider never removed
// it) is left in the registry but neither listed nor counted.
struct TConnectionCounts {
    int64_t in = 0;
    int64_t out = 0;
};
TConnectionCounts ReadConnections(std::vector<TNetTableInfo>& table, DWORD now);

// The nine-field text form of a connection record into c (socket and debug
// untouched). False when a field is not a number or a "_" is missing.
bool ParseConnectionText(const std::wstring& data, TMyConInfo& c);

// Stores the counts (0 while protection is off) and returns them.
TConnectionCounts CountConnections(TTrafficGlobals& g, TConnectionCounts counts, bool guardOn);

// The statistics page's parts that the polling feeds; any may be null.
struct TStatsTargets {
    TFrChart* Traff1 = nullptr;  // incoming traffic
    TFrChart* Traff2 = nullptr;  // outgoing traffic
    TFrChart* Con1 = nullptr;    // incoming connections
    TFrChart* Con2 = nullptr;    // outgoing connections
    TLabel* TimeNow = nullptr;   // the newest point's time
    std::array<TLabel*, 5> AgoLabels{};
};

// A traffic round into the charts: (received, sent) and (sent, received),
// one hint record out and one in, the time labels refreshed.
void FeedTrafficCharts(const TStatsTargets& t, TTrafficSums sums, double now);
// The connection counts into the charts: (in, out) and (out, in).
void FeedConnectionCharts(const TStatsTargets& t, TConnectionCounts counts);
