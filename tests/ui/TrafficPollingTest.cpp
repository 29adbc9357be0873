// The once-a-second polling without windows: the byte counters of TraffData
// read and reset on a scratch root, the totals, ring and rates as functions
// of the tick count and the guard state, and the Connections records kept,
// counted or deleted by their age.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiPlatform.h"
#include "ui/main/TrafficPolling.h"

namespace {

const std::wstring kProcA = StorePath(kKeyTraffData, L"AAAA");
const std::wstring kProcB = StorePath(kKeyTraffData, L"BBBB");

// Every test gets its own scratch root named "traffic". The formatting settings are copied at
// construction so TearDown can put them back. TearDown also clears the counter-read hook, because
// a hook left set by one test would run inside the reads of every later test.
struct TrafficTest : ::testing::Test {
    ScratchRegistry store{L"traffic"};
    TFormatSettings saved = FormatSettings;
    void SetUp() override {
        // The decimal separator is fixed to '.' so that formatted numbers do not depend on the
        // machine's locale. Both parent keys are then created, so each test starts with existing
        // but empty folders.
        FormatSettings.DecimalSeparator = L'.';
        for (const wchar_t* key : {kKeyTraffData, kKeyConnections}) StoreCreateKey(key);
    }
    void TearDown() override {
        FormatSettings = saved;
        UiPlatform().trafficCounterRead = nullptr;
    }
    // Writes a path built from the key's last segment (kProcA gives "C:\Apps\AAAA.exe") and both
    // byte counters as DWORDs.
    static void Counters(const std::wstring& key, DWORD recv, DWORD send) {
        StoreWriteString(key, L"path", L"C:\\Apps\\" + key.substr(key.rfind(L'\\') + 1) + L".exe");
        StoreWriteDword(key, L"recvbytes", recv);
        StoreWriteDword(key, L"sendbytes", send);
    }
};

TEST(KbTextTest, KilobytesWithTheLocalesSeparator) {
    // A plain TEST has no fixture to restore the settings, so it saves and restores them itself.
    TFormatSettings saved = FormatSettings;
    struct Case {
        int64_t bytes;
        const wchar_t* point;
        const wchar_t* comma;
    } cases[] = {
        {9, L"0", L"0"},        {10, L"0.01", L"0,01"}, {512, L"0.51", L"0,51"}, {500, L"0.50", L"0,50"},
        {1500, L"1.5", L"1,5"}, {2000, L"2.0", L"2,0"}, {5120, L"5.1", L"5,1"},  {9999, L"10.0", L"10,0"},
        {10000, L"10", L"10"},  {51200, L"51", L"51"},  {0, L"0", L"0"},         {-5000, L"0", L"0"},
        {25000, L"25", L"25"},  {5, L"0", L"0"},
    };
    // The cases fix the formatting by the byte count, using 1000 bytes to the kilobyte. Under 10
    // bytes, and zero or negative counts, give "0". Under 1000 bytes there are two decimals (512
    // gives 0.51). Under 10000 there is one decimal, so 9999 rounds to "10.0". From 10000 up there
    // are none.
    for (const Case& c : cases) {
        FormatSettings.DecimalSeparator = L'.';
        EXPECT_EQ(KbText(c.bytes), c.point) << c.bytes;
        FormatSettings.DecimalSeparator = L',';
        EXPECT_EQ(KbText(c.bytes), c.comma) << c.bytes;
    }
    FormatSettings = saved;
}

// Each subkey's counters are summed (1000 + 30 and 200 + 4) and then written back as 0. The
// default of 99 separates a value reset to 0 from one that is missing.
TEST_F(TrafficTest, CountersAreSummedAndReset) {
    Counters(kProcA, 1000, 200);
    Counters(kProcB, 30, 4);
    TTrafficSums sums = ReadTrafficCounters();
    EXPECT_EQ(sums.recv, 1030);
    EXPECT_EQ(sums.send, 204);
    for (const std::wstring& key : {kProcA, kProcB}) {
        EXPECT_EQ(StoreReadDword(key, L"recvbytes", 99), 0u) << key;
        EXPECT_EQ(StoreReadDword(key, L"sendbytes", 99), 0u) << key;
    }
    sums = ReadTrafficCounters();
    EXPECT_EQ(sums.recv, 0);
    EXPECT_EQ(sums.send, 0);
}

// A key with no counters gets no counter values created. A counter stored as a string is neither
// counted nor rewritten. Once the whole folder is gone, a read gives 0 and does not make the
// folder again.
TEST_F(TrafficTest, MissingTraffDataOrCountersCountNothing) {
    StoreWriteString(kProcA, L"path", L"C:\\a.exe");  // no counters at all
    StoreWriteString(kProcB, L"recvbytes", L"1000");  // not a DWORD
    TTrafficSums sums = ReadTrafficCounters();
    EXPECT_EQ(sums.recv, 0);
    EXPECT_EQ(sums.send, 0);
    EXPECT_FALSE(StoreValueExists(kProcA, L"recvbytes"));
    EXPECT_EQ(StoreReadString(kProcB, L"recvbytes"), L"1000");

    StoreDeleteTree(kKeyTraffData);
    sums = ReadTrafficCounters();
    EXPECT_EQ(sums.recv + sums.send, 0);
    EXPECT_FALSE(StoreKeyExists(kKeyTraffData));
}

// A zero counter is left alone: the provider may be adding to it.
TEST_F(TrafficTest, AZeroCounterIsNotWrittenBack) {
    Counters(kProcA, 0, 0);
    UniqueHKey key = StoreOpen(kProcA);
    ASSERT_TRUE(key);
    // Manual-reset event, signalled asynchronously when any value of the watched key is written.
    UniqueHandle changed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_EQ(RegNotifyChangeKeyValue(key.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.get(), TRUE),
              ERROR_SUCCESS);
    ReadTrafficCounters();
    // A 200 ms wait that times out shows the read wrote nothing to a key whose counters were 0.
    EXPECT_EQ(WaitForSingleObject(changed.get(), 200), static_cast<DWORD>(WAIT_TIMEOUT));

    // The same watch sees a reset, so it would have seen a write of 0.
    StoreWriteDword(kProcA, L"recvbytes", 7);
    // The first watch is still armed after its timeout, so the write of 7 has already signalled
    // the event. Clearing it here leaves only the reset done by the next read to signal the
    // re-armed watch.
    ResetEvent(changed.get());
    ASSERT_EQ(RegNotifyChangeKeyValue(key.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.get(), TRUE),
              ERROR_SUCCESS);
    ReadTrafficCounters();
    EXPECT_EQ(WaitForSingleObject(changed.get(), 2000), static_cast<DWORD>(WAIT_OBJECT_0));
}

// A counter that grew past 2^31 while nothing read it is a large count.
TEST_F(TrafficTest, CountersAreUnsigned) {
    // 0x80000001 is 2147483649 when read unsigned, so CountTraffic adds it to RecvTotal: 1000 +
    // 2147483649 = 2147484649.
    Counters(kProcA, 0x80000001u, 0xFFFFFFFFu);
    TTrafficSums sums = ReadTrafficCounters();
    EXPECT_EQ(sums.recv, 2147483649LL);
    EXPECT_EQ(sums.send, 4294967295LL);
    TTrafficGlobals g;
    g.RecvTotal = 1000;
    CountTraffic(g, sums, true, 5000);
    EXPECT_EQ(g.RecvTotal, 2147484649LL);
    EXPECT_EQ(g.SendTotal, 4294967295LL);
}

// Bytes the provider adds between the read and the reset are counted in the
// next round instead of being lost.
TEST_F(TrafficTest, BytesAddedDuringTheResetAreCountedOnceOverTwoRounds) {
    Counters(kProcA, 1000, 0);
    // The hooks capture nothing, so they reach the call count through a static that is zeroed
    // before each use.
    static int calls;
    calls = 0;
    // The hook runs when a counter is read and, on its first call, adds 300 bytes as the provider
    // would. The 300 that remains after the first round shows the reset takes off only what was
    // read instead of writing 0.
    UiPlatform().trafficCounterRead = [](const std::wstring& key, const std::wstring& name) {
        if (calls++ == 0 && name == L"recvbytes") StoreWriteDword(key, name, StoreReadDword(key, name) + 300);
    };
    EXPECT_EQ(ReadTrafficCounters().recv, 1000);
    EXPECT_EQ(StoreReadDword(kProcA, L"recvbytes"), 300u);
    EXPECT_EQ(ReadTrafficCounters().recv, 300);
    EXPECT_EQ(StoreReadDword(kProcA, L"recvbytes"), 0u);
    EXPECT_EQ(ReadTrafficCounters().recv, 0);
    EXPECT_EQ(calls, 2);

    // Across the DWORD's wrap the difference still holds.
    Counters(kProcA, 0xFFFFFF00u, 0);
    calls = 0;
    UiPlatform().trafficCounterRead = [](const std::wstring& key, const std::wstring& name) {
        if (calls++ == 0) StoreWriteDword(key, name, 0x10u);
    };
    EXPECT_EQ(ReadTrafficCounters().recv, 0xFFFFFF00LL);
    EXPECT_EQ(StoreReadDword(kProcA, L"recvbytes"), 0x110u);
}

// Rounds keep the keys open and skip the ones whose write time stood still;
// every write between rounds is still counted, whatever moved the keys.
TEST_F(TrafficTest, EveryWriteBetweenRoundsIsCountedWhileQuietKeysAreKept) {
    // Each step changes the store and one read must count exactly its bytes. Two quiet reads must
    // then count nothing, so any key handles kept between rounds can neither miss a write nor
    // count one twice. kProcC appears only from the "a new key" step on.
    const std::wstring kProcC = StorePath(kKeyTraffData, L"CCCC");
    struct Step {
        const char* what;
        void (*change)(const std::wstring& a, const std::wstring& c);
        int64_t recv;
    } steps[] = {
        {"first round", [](const std::wstring& a, const std::wstring&) { Counters(a, 1000, 0); }, 1000},
        {"quiet", [](const std::wstring&, const std::wstring&) {}, 0},
        {"quiet again", [](const std::wstring&, const std::wstring&) {}, 0},
        {"a settled key written", [](const std::wstring& a, const std::wstring&) { Counters(a, 5, 0); }, 5},
        {"a new key", [](const std::wstring&, const std::wstring& c) { Counters(c, 7, 0); }, 7},
        {"a key deleted and made again",
         [](const std::wstring& a, const std::wstring&) {
             StoreDeleteTree(a);
             Counters(a, 11, 0);
         },
         11},
        {"the folder deleted and made again",
         [](const std::wstring& a, const std::wstring&) {
             // Deleting the folder removes every key under it; the 13 bytes written afterwards
             // must still be found.
             StoreDeleteTree(kKeyTraffData);
             Counters(a, 13, 0);
         },
         13},
        {"quiet after all that", [](const std::wstring&, const std::wstring&) {}, 0},
        {"written once more", [](const std::wstring& a, const std::wstring&) { Counters(a, 17, 0); }, 17},
    };
    for (const Step& step : steps) {
        step.change(kProcA, kProcC);
        EXPECT_EQ(ReadTrafficCounters().recv, step.recv) << step.what;
        // Quiet rounds in between let the keys settle.
        EXPECT_EQ(ReadTrafficCounters().recv, 0) << step.what;
        EXPECT_EQ(ReadTrafficCounters().recv, 0) << step.what;
    }
}

// With the guard off, the counters are still read and reset, so bytes from this period never show
// up later. CountTraffic returns zero, leaves the totals as they were, and appends a zero sample
// to the ring.
TEST_F(TrafficTest, GuardOffResetsTheCountersButCountsNothing) {
    Counters(kProcA, 5000, 700);
    TTrafficGlobals g;
    g.RecvTotal = 10;
    TTrafficSums counted = CountTraffic(g, ReadTrafficCounters(), false, 4000);
    EXPECT_EQ(StoreReadDword(kProcA, L"recvbytes", 9), 0u);
    EXPECT_EQ(StoreReadDword(kProcA, L"sendbytes", 9), 0u);
    EXPECT_EQ(counted.recv + counted.send, 0);
    EXPECT_EQ(g.RecvTotal, 10);
    EXPECT_EQ(g.SendTotal, 0);
    ASSERT_EQ(g.Ring.size(), 1u);
    EXPECT_EQ(g.Ring[0].recv, 0);
    EXPECT_EQ(g.Ring[0].send, 0);
}

// Totals never go below zero: a SendTotal of 5 plus -10 gives 0, not -5.
TEST_F(TrafficTest, TotalsClampAtZeroAndTheRingKeepsTheNewestTwenty) {
    TTrafficGlobals g;
    g.SendTotal = 5;
    CountTraffic(g, {100, -10}, true, 1000);
    EXPECT_EQ(g.SendTotal, 0);
    EXPECT_EQ(g.RecvTotal, 100);

    // Together with the first call this makes 25 samples. The ring keeps the newest
    // kTrafficRingSize of them, oldest first, so index j holds the sample of i = j + 5, whose tick
    // is 1000 + 1000 * (j + 5).
    for (int i = 1; i <= 24; ++i) CountTraffic(g, {i, 2 * i}, true, 1000 + 1000u * i);
    ASSERT_EQ(g.Ring.size(), kTrafficRingSize);
    for (size_t i = 0; i < g.Ring.size(); ++i) {
        EXPECT_EQ(g.Ring[i].recv, static_cast<int32_t>(i + 5)) << i;
        EXPECT_EQ(g.Ring[i].send, static_cast<int32_t>(2 * (i + 5))) << i;
        EXPECT_EQ(g.Ring[i].Ticks, 1000u + 1000u * (i + 5)) << i;
    }
}

TEST_F(TrafficTest, RatesEveryThreeSecondsOverRoughlyTenSeconds) {
    TTrafficGlobals g;
    // At tick 102999 only 2999 ms have passed since RateTicks, so no rate is computed and
    // RateTicks stays put.
    g.RateTicks = 100000;
    // Less than 3000 ms since the last computation: no new rate.
    CountTraffic(g, {9000, 900}, true, 102999);
    EXPECT_EQ(g.RecvRate, 0);
    EXPECT_EQ(g.RateTicks, 100000u);

    // Two samples, the oldest 1 s old: divided by 1.
    g.Ring.clear();
    g.Ring.push_back({4000, 400, 102000});
    // The two samples sum to 6000 received. The oldest is 1000 ms old, which is a 1 s divisor,
    // giving 6000 per second.
    CountTraffic(g, {2000, 200}, true, 103000);
    EXPECT_EQ(g.RecvRate, 6000);
    EXPECT_EQ(g.SendRate, 600);
    EXPECT_EQ(g.RateTicks, 103000u);

    // Only the newest sample, age 0: the divisor is at least 1.
    g.Ring.clear();
    CountTraffic(g, {7000, 70}, true, 106000);
    EXPECT_EQ(g.RecvRate, 7000);

    // Samples of 15 s: the walk stops after the first one 10 s old or older.
    g.Ring.clear();
    // Fifteen samples at 200000 to 214000, plus the newest at 215000, all fit in the ring. The
    // walk runs from the newest back to the sample at 205000, which is 10 s old: 11 samples of
    // 1000 each, divided by 10 s, give 1100.
    for (DWORD t = 200000; t < 215000; t += 1000) g.Ring.push_back({1000, 100, t});
    CountTraffic(g, {1000, 100}, true, 215000);
    // Ages 0 .. 10: eleven samples over 10 s.
    EXPECT_EQ(g.RecvRate, 1100);
    EXPECT_EQ(g.SendRate, 110);

    // The tick count wrapped: the remembered tick restarts from now.
    g.RateTicks = 0xFFFFFF00u;  // 512 ms before the wrap
    // Unsigned subtraction would give only 512 ms here, which is under the 3000 ms gap and would
    // keep the old tick. RateTicks becoming 0x100 shows the wrapped case restarts from now. The
    // read at 0x200 then comes 256 ms later, so it brings no new rate.
    CountTraffic(g, {0, 0}, true, 0x100);
    EXPECT_EQ(g.RateTicks, 0x100u);
    const int64_t rate = g.RecvRate;
    CountTraffic(g, {0, 0}, true, 0x200);
    EXPECT_EQ(g.RecvRate, rate);
    EXPECT_EQ(g.RateTicks, 0x100u);
}

struct ConnectionsTest : TrafficTest {
    // The proc key carries this process's own id, so its records belong to a live process.
    static constexpr DWORD kNow = 3000000000u;  // past 2^31, as after 25 days of uptime
    // Records of this process: the polling leaves out those of processes that ended.
    const std::wstring proc = StorePath(kKeyConnections, L"AAAA_" + std::to_wstring(GetCurrentProcessId()));

    // Builds a record as underscore-separated fields: conType, a 0, socket type 1, protocol,
    // protWithCon, ip, port, tick and a Unix time. The value name carries the socket number before
    // its first "_".
    static std::wstring Record(int conType, int protocol, int protWithCon, const std::wstring& ip, int port,
                               int64_t tick) {
        return std::to_wstring(conType) + L"_0_1_" + std::to_wstring(protocol) + L"_" + std::to_wstring(protWithCon) +
               L"_" + ip + L"_" + std::to_wstring(port) + L"_" + std::to_wstring(tick) + L"_1700000000";
    }
};

// Records with protocol 17 and protWithCon 0 are listed while younger than 30000 ms. At 30000 ms,
// or with a tick in the future, they are dropped and their values deleted. Records with
// protWithCon 1 are listed at any age. Records with protWithCon 2, and malformed records or names,
// are not listed, but their values stay.
TEST_F(ConnectionsTest, ConnectionlessRecordsGoAfterThirtyQuietSeconds) {
    StoreWriteString(proc, L"path", L"C:\\Apps\\Mail\\mail.exe");
    struct Case {
        const wchar_t* name;
        std::wstring data;
        bool kept, stays;
    } cases[] = {
        {L"1_10.0.0.1", Record(0, 17, 0, L"10.0.0.1", 53, kNow - 29999), true, true},
        {L"2_10.0.0.2", Record(0, 17, 0, L"10.0.0.2", 53, kNow - 30000), false, false},
        {L"3_10.0.0.3", Record(0, 17, 0, L"10.0.0.3", 53, int64_t{kNow} + 5), false, false},
        {L"4_10.0.0.4", Record(0, 6, 1, L"10.0.0.4", 80, kNow - 900000), true, true},
        {L"5_10.0.0.5", Record(0, 6, 2, L"10.0.0.5", 80, kNow - 900000), false, true},
        {L"6_10.0.0.6", Record(0, 6, 2, L"10.0.0.6", 80, kNow), false, true},
        {L"7_10.0.0.7", L"0_0_1_17_0_10.0.0.7_x_5_1700000000", false, true},
        {L"x_10.0.0.8", Record(0, 17, 0, L"10.0.0.8", 53, kNow), false, true},
        {L"9_10.0.0.9", L"0_0_1_17_0_10.0.0.9", false, true},
    };
    for (const Case& c : cases) StoreWriteString(proc, c.name, c.data);

    std::vector<TNetTableInfo> table;
    ReadConnections(table, kNow);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].procname, L"mail.exe");
    EXPECT_EQ(table[0].folder, L"C:\\Apps\\Mail");
    EXPECT_EQ(table[0].fullpath, L"C:\\Apps\\Mail\\mail.exe");
    std::vector<std::wstring> kept;
    for (const TMyConInfo& c : table[0].cons) kept.push_back(c.ip);
    for (const Case& c : cases) {
        // Every case name has a one-character prefix before "_", so the text after the first two
        // characters is the address.
        const std::wstring ip = std::wstring(c.name).substr(2);
        EXPECT_EQ(std::find(kept.begin(), kept.end(), ip) != kept.end(), c.kept) << c.name;
        EXPECT_EQ(StoreValueExists(proc, c.name), c.stays) << c.name;
    }
    EXPECT_TRUE(StoreValueExists(proc, L"path"));
}

// Records with conType 0 count as outgoing; those with 1 and 2 count as incoming. The socket
// number comes from the value name, and debug keeps the raw text. A key with only a path is still
// listed, with no connections.
TEST_F(ConnectionsTest, ARecordIsParsedWholeAndCountedByDirection) {
    StoreWriteString(proc, L"path", L"C:\\Apps\\web.exe");
    StoreWriteString(proc, L"7_10.0.0.1", Record(0, 6, 1, L"10.0.0.1", 443, kNow));
    StoreWriteString(proc, L"8_10.0.0.2", Record(1, 6, 1, L"10.0.0.2", 8080, kNow));
    StoreWriteString(proc, L"9_0.0.0.0", Record(2, 6, 1, L"0.0.0.0", 8080, kNow));
    const std::wstring other = StorePath(kKeyConnections, L"BBBB_" + std::to_wstring(GetCurrentProcessId()));
    StoreWriteString(other, L"path", L"C:\\Apps\\idle.exe");

    std::vector<TNetTableInfo> table;
    TConnectionCounts counts = ReadConnections(table, kNow);
    EXPECT_EQ(counts.out, 1);
    EXPECT_EQ(counts.in, 2);  // a listening socket counts as incoming
    ASSERT_EQ(table.size(), 2u);
    const TNetTableInfo& web = table[0].procname == L"web.exe" ? table[0] : table[1];
    const TNetTableInfo& idle = table[0].procname == L"web.exe" ? table[1] : table[0];
    EXPECT_TRUE(idle.cons.empty());
    ASSERT_EQ(web.cons.size(), 3u);
    const TMyConInfo* first = nullptr;
    for (const TMyConInfo& c : web.cons)
        if (c.socket == 7) first = &c;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->conType, 0);
    EXPECT_EQ(first->sokType, 1);
    EXPECT_EQ(first->sokProtocol, 6);
    EXPECT_EQ(first->protWithCon, 1);
    EXPECT_EQ(first->ip, L"10.0.0.1");
    EXPECT_EQ(first->port, 443);
    EXPECT_EQ(first->tickcount, kNow);
    EXPECT_EQ(first->dtunix, 1700000000);
    EXPECT_EQ(first->debug, Record(0, 6, 1, L"10.0.0.1", 443, kNow));

    // With the guard on, the counts are stored in the globals and returned. With it off, both the
    // stored and the returned counts are zero.
    TTrafficGlobals g;
    EXPECT_EQ(CountConnections(g, counts, true).in, 2);
    EXPECT_EQ(g.OutCount, 1);
    TConnectionCounts off = CountConnections(g, counts, false);
    EXPECT_EQ(off.in + off.out, 0);
    EXPECT_EQ(g.InCount, 0);
    EXPECT_EQ(g.OutCount, 0);

    // The table is refilled rather than appended to, so an empty folder leaves it empty.
    StoreDeleteTree(kKeyConnections);
    counts = ReadConnections(table, kNow);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(counts.in + counts.out, 0);
}

// A process that crashed or was killed while connected leaves its key behind:
// its records are neither listed nor counted from the round that finds the
// process gone, whether it ended before the first round or between two in
// which nothing was written, and the key stays for its owner's tools.
TEST_F(ConnectionsTest, RecordsOfAProcessThatEndedAreNeitherListedNorCounted) {
    // Processes of our own, held suspended: they run until they are ended.
    struct Suspended {
        PROCESS_INFORMATION pi{};
        Suspended() {
            wchar_t self[MAX_PATH];
            GetModuleFileNameW(nullptr, self, MAX_PATH);
            // The child is this same executable, with a filter that runs no tests, created
            // suspended so it stays alive until End.
            std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
            STARTUPINFOW si{};
            si.cb = sizeof si;
            EXPECT_TRUE(CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                       &si, &pi));
        }
        ~Suspended() {
            End();
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        void End() {
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 10000);
        }
    };
    // early ends before any record is written, and late only after the first round. This covers a
    // process found gone at the first round and one that ends between rounds.
    Suspended early, late;
    early.End();
    const std::wstring keys[] = {proc, StorePath(kKeyConnections, L"EEEE_" + std::to_wstring(early.pi.dwProcessId)),
                                 StorePath(kKeyConnections, L"LLLL_" + std::to_wstring(late.pi.dwProcessId))};
    for (const std::wstring& key : keys) {
        // The first four characters of the last segment (AAAA, EEEE, LLLL) name each key's
        // program.
        const std::wstring name = key.substr(key.rfind(L'\\') + 1, 4);
        StoreWriteString(key, L"path", L"C:\\Apps\\" + name + L".exe");
        StoreWriteString(key, L"5_10.0.0.5", Record(0, 6, 1, L"10.0.0.5", 443, kNow));
    }
    // Names are sorted because the assertions do not rely on the table's order.
    const auto listed = [](const std::vector<TNetTableInfo>& table) {
        std::vector<std::wstring> names;
        for (const TNetTableInfo& e : table) names.push_back(e.procname);
        std::sort(names.begin(), names.end());
        return names;
    };

    std::vector<TNetTableInfo> table;
    TConnectionCounts counts = ReadConnections(table, kNow);
    EXPECT_EQ(listed(table), (std::vector<std::wstring>{L"AAAA.exe", L"LLLL.exe"}));
    EXPECT_EQ(counts.out, 2);

    late.End();
    // Nothing is written between these two rounds, so the second one shows that a key left unread
    // because it did not change still stays out of the table once its process has ended.
    for (int round = 0; round < 2; ++round) {
        counts = ReadConnections(table, kNow + round);
        EXPECT_EQ(listed(table), std::vector<std::wstring>{L"AAAA.exe"}) << round;
        EXPECT_EQ(counts.out, 1) << round;
        EXPECT_EQ(counts.in, 0) << round;
    }
    for (const std::wstring& key : keys) EXPECT_TRUE(StoreValueExists(key, L"5_10.0.0.5")) << key;
}

// A key that stands still is not read again, yet its connectionless records
// still age with the clock, and records added to it are seen.
TEST_F(ConnectionsTest, RecordsOfAnUnchangedKeyStillAgeAndNewOnesAreSeen) {
    StoreWriteString(proc, L"path", L"C:\\Apps\\Mail\\mail.exe");
    StoreWriteString(proc, L"1_10.0.0.1", Record(0, 17, 0, L"10.0.0.1", 53, kNow));
    std::vector<TNetTableInfo> table;
    // Three rounds within 2 ms of the record's tick keep the connectionless record. When the age
    // reaches kQuietConnectionMs, the record is dropped and its value deleted, even though the key
    // itself did not change.
    for (int round = 0; round < 3; ++round) EXPECT_EQ(ReadConnections(table, kNow + round).out, 1) << round;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].fullpath, L"C:\\Apps\\Mail\\mail.exe");

    EXPECT_EQ(ReadConnections(table, kNow + kQuietConnectionMs).out, 0);
    EXPECT_FALSE(StoreValueExists(proc, L"1_10.0.0.1"));
    EXPECT_EQ(ReadConnections(table, kNow + kQuietConnectionMs).out, 0);

    // A record added to a key that has stood still is seen: conType 1 counts as incoming.
    StoreWriteString(proc, L"2_10.0.0.2", Record(1, 6, 1, L"10.0.0.2", 80, kNow));
    const TConnectionCounts counts = ReadConnections(table, kNow + kQuietConnectionMs);
    EXPECT_EQ(counts.in, 1);
    EXPECT_EQ(counts.out, 0);
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].cons.size(), 1u);
    EXPECT_EQ(table[0].cons[0].ip, L"10.0.0.2");
}

// 4294967295 is the largest tick that parses; one more fails. Text after the last field is
// accepted. An empty or missing last field, a non-numeric first field, or empty text fails.
// Neither socket nor debug is written by the parse, whatever the outcome.
TEST(ConnectionTextTest, FieldsThatAreNotNumbersFailTheParse) {
    struct Case {
        const wchar_t* data;
        bool ok;
    } cases[] = {
        {L"0_0_1_6_1_10.0.0.1_80_4294967295_1700000000", true},
        {L"0_0_1_6_1_10.0.0.1_80_5_1700000000_extra", true},  // the last field ends at the next "_"
        {L"0_0_1_6_1_10.0.0.1_80_4294967296_1700000000", false},
        {L"0_0_1_6_1_10.0.0.1_80_5_", false},
        {L"0_0_1_6_1_10.0.0.1_80_5", false},
        {L"a_0_1_6_1_10.0.0.1_80_5_1", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        TMyConInfo info;
        info.socket = 42;
        info.debug = L"kept";
        EXPECT_EQ(ParseConnectionText(c.data, info), c.ok) << c.data;
        EXPECT_EQ(info.socket, 42u) << c.data;
        EXPECT_EQ(info.debug, L"kept") << c.data;
    }
}

}  // namespace
