// Reading and counting the provider's byte counters and connection records,
// and feeding the statistics charts with the result.
#include "ui/main/TrafficPolling.h"

#include <algorithm>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/Label.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/widgets/uFrChart.h"

TTrafficGlobals TrafficGlobals;

namespace {

bool QueryDword(HKEY key, const std::wstring& name, DWORD& value) {
    return StoreKeyDword(key, name.c_str(), value) == StoreGet::Ok;
}

// A key's last write time as the rounds saw it. A key is read when the time
// moved since the last round, and once more in the round after: a write that
// fell in the same step of the clock as the read before it leaves the time
// as it was, and only a second read a round later is sure to follow it.
struct WriteWatch {
    FILETIME seen{};
    bool known = false;
    bool settled = false;

    // True when the key must be read this round.
    bool NeedsRead(const FILETIME& written) {
        const bool same = known && CompareFileTime(&seen, &written) == 0;
        const bool read = !same || !settled;
        settled = same;
        seen = written;
        known = true;
        return read;
    }
    void Forget() { known = settled = false; }
};

// The process that a Connections\<key>_<pid> subkey belongs to. The
// provider removes its process's subkey when it is unloaded; a process that
// crashed or was killed leaves it behind with connections that no longer
// exist. The process is opened once and its handle kept, so that its id
// cannot be given to another process while it is watched.
struct ProcessWatch {
    bool opened = false;
    bool ended = false;
    UniqueHandle process;  // empty when it cannot be watched (taken as running)

    void Open(const std::wstring& subkeyName) {
        opened = true;
        ended = false;
        process.reset();
        const size_t cut = subkeyName.rfind(L'_');
        int64_t pid = 0;
        if (cut == std::wstring::npos || !TryStrToInt64(subkeyName.substr(cut + 1), pid) || pid <= 0 ||
            pid > UINT32_MAX)
            return;  // not a name the provider writes: shown as before
        process.reset(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
        // No such process: it has ended. Any other refusal (another user's
        // process, no right to wait on it) says nothing, so it counts as running.
        if (!process) ended = GetLastError() == ERROR_INVALID_PARAMETER;
    }
    void Forget() {
        opened = ended = false;
        process.reset();
    }
};

// A subkey of a polled folder: its handle kept open from round to round and
// its values as last read.
struct WatchedKey {
    std::wstring name;
    UniqueHKey key;
    WriteWatch watch;
    std::vector<StoreNamedValue> values;
    ProcessWatch owner;
};

// Marks the keys whose process has ended. One wait covers up to 64 running
// processes, so a round in which all of them still run costs one call per 64.
void MarkEndedProcesses(std::vector<WatchedKey>& keys) {
    std::vector<WatchedKey*> watched;
    for (WatchedKey& k : keys) {
        if (!k.owner.opened) k.owner.Open(k.name);
        if (!k.owner.ended && k.owner.process) watched.push_back(&k);
    }
    for (size_t from = 0; from < watched.size(); from += MAXIMUM_WAIT_OBJECTS) {
        std::vector<WatchedKey*> batch(
            watched.begin() + static_cast<ptrdiff_t>(from),
            watched.begin() + static_cast<ptrdiff_t>(std::min(watched.size(), from + MAXIMUM_WAIT_OBJECTS)));
        while (!batch.empty()) {
            std::vector<HANDLE> handles;
            for (WatchedKey* k : batch) handles.push_back(k->owner.process.get());
            const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 0);
            if (r >= WAIT_OBJECT_0 + handles.size()) break;  // none ended (or the wait failed: taken as running)
            WatchedKey* ended = batch[r - WAIT_OBJECT_0];
            ended->owner.ended = true;
            ended->owner.process.reset();
            batch.erase(batch.begin() + static_cast<ptrdiff_t>(r - WAIT_OBJECT_0));
        }
    }
}

// TraffData or Connections with its subkeys, kept between rounds. A round
// in which nothing below the folder was written costs two registry calls
// (the folder's state and its change watch); otherwise an unchanged key
// costs one (its write time) instead of a walk, an open, a read per value
// and a close.
struct WatchedFolder {
    WatchedFolder(const wchar_t* name, bool values, bool processes)
        : folder(name), readValues(values), perProcess(processes) {}

    const wchar_t* folder;
    bool readValues;  // a changed subkey's values are read for the visit
    bool perProcess;  // subkeys named <key>_<pid>: those of ended processes are not visited
    HKEY hive = nullptr;
    std::wstring root;
    UniqueHKey key;
    WriteWatch watch;
    StoreChangeWatch change;
    std::vector<WatchedKey> subkeys;

    void Clear() {
        key.reset();
        watch.Forget();
        change.Disarm();
        subkeys.clear();
    }

    // Opens (or reopens, after the folder was deleted) the folder and tells
    // its state; false when it is missing.
    bool Query(StoreKeyInfo& info) {
        const StoreRoot current = GetStoreRoot();
        if (current.hive != hive || current.path != root) {  // tests move the root
            Clear();
            hive = current.hive;
            root = current.path;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!key) {
                watch.Forget();
                change.Disarm();
                key = StoreOpen(folder);
                if (!key) break;
            }
            if (StoreQueryKeyInfo(key.get(), info)) return true;
            key.reset();  // deleted since the last round
            change.Disarm();
        }
        Clear();
        return false;
    }

    // The subkeys by name in the registry's order; handles of those still
    // there are kept.
    void Relist() {
        std::vector<WatchedKey> listed;
        for (std::wstring& name : StoreKeySubkeys(key.get())) {
            auto old =
                std::find_if(subkeys.begin(), subkeys.end(), [&](const WatchedKey& k) { return k.name == name; });
            if (old != subkeys.end()) {
                listed.push_back(std::move(*old));
            } else {
                listed.emplace_back().name = std::move(name);
            }
        }
        subkeys = std::move(listed);
    }

    // Calls visit(subkey, changed) with each subkey, its values read again
    // (when the folder reads values) when it changed since they were last read.
    template <class F>
    void Visit(F visit) {
        StoreKeyInfo info;
        if (!Query(info)) return;
        // Nothing written below the folder since the watch was armed (before
        // the last round's reads): every subkey is as that round left it.
        if (!change.Changed()) {
            if (perProcess) MarkEndedProcesses(subkeys);
            for (WatchedKey& k : subkeys)
                if (k.key && !k.owner.ended) visit(k, false);
            return;
        }
        // Armed before the reads: a write they miss shows in the next round.
        change.Arm(key.get());
        if (watch.NeedsRead(info.written)) Relist();
        std::vector<std::pair<WatchedKey*, bool>> read;  // each key there and whether it changed
        for (WatchedKey& k : subkeys) {
            bool known = false;
            for (int attempt = 0; attempt < 2 && !known; ++attempt) {
                if (!k.key) {
                    k.watch.Forget();
                    k.owner.Forget();  // made again, perhaps by a new process of the same id
                    k.key = StoreOpenBelow(key.get(), k.name, true);
                    if (!k.key) break;
                }
                known = StoreQueryKeyInfo(k.key.get(), info);
                if (!known) k.key.reset();  // deleted, perhaps made again
            }
            if (!known) {
                k.values.clear();
                k.watch.Forget();
                continue;
            }
            const bool changed = k.watch.NeedsRead(info.written);
            if (changed && readValues) k.values = StoreKeyValues(k.key.get(), info);
            read.emplace_back(&k, changed);
        }
        if (perProcess) MarkEndedProcesses(subkeys);
        for (auto [k, changed] : read)
            if (!k->owner.ended) visit(*k, changed);
    }
};

// The counters are read by name: the key's "path" is not needed.
WatchedFolder TraffDataWatch{kKeyTraffData, false, false};
WatchedFolder ConnectionsWatch{kKeyConnections, true, true};

// The counter's bytes, and the counter reset. The provider adds to the same
// value without a lock, so the value is read again right before the reset
// and whatever arrived since the first read stays in it for the next round.
// The counter is a DWORD: a value past 2^31 is a large count, not a negative
// one. The reset moves the key's write time, so the next round reads the key
// again whatever the provider did meanwhile.
int64_t TakeCounter(HKEY key, const std::wstring& folderName, const wchar_t* name, DWORD counted) {
    if (counted == 0) return 0;
    if (const auto read = UiPlatform().trafficCounterRead) read(StorePath(kKeyTraffData, folderName), name);
    DWORD current = counted;
    if (!QueryDword(key, name, current)) current = counted;
    StoreWriteKeyDword(key, name, current - counted);  // modulo 2^32, like the provider's own adding
    return counted;
}

// The counter's DWORD; 0 when missing or not a DWORD.
DWORD CounterOf(HKEY key, const wchar_t* name) {
    DWORD value = 0;
    return StoreKeyDword(key, name, value) == StoreGet::Ok ? value : 0;
}

// The text up to the next "_" from pos; false when there is no "_".
bool NextField(const std::wstring& data, size_t& pos, std::wstring& field) {
    const size_t end = data.find(L'_', pos);
    if (end == std::wstring::npos) return false;
    field = data.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

bool IntField(const std::wstring& data, size_t& pos, int32_t& value) {
    std::wstring field;
    int v = 0;
    if (!NextField(data, pos, field) || !TryStrToInt(field, v)) return false;
    value = v;
    return true;
}

void LogSkippedConnection(const std::wstring& program, const std::wstring& data) {
    LogUiError(L"Ruv err - [ConnectionsUpdate] [prog=" + program + L"; s_tmp=" + data + L"]", true);
}

// One Connections\<key>_<pid> subkey into entry; counts what it keeps.
void ReadProcessConnections(WatchedKey& key, TNetTableInfo& entry, DWORD now, TConnectionCounts& counts) {
    std::vector<StoreNamedValue>& values = key.values;
    for (const StoreNamedValue& v : values) {
        if (LowerCase(v.name) != kValuePath) continue;
        entry.procname = ExtractFileName(v.text);
        entry.folder = ExtractFileDir(v.text);
        entry.fullpath = v.text;
    }
    // Deleted after the walk: deleting moves the indexes the walk uses.
    std::vector<size_t> quiet;
    for (size_t i = 0; i < values.size(); ++i) {
        const StoreNamedValue& v = values[i];
        if (LowerCase(v.name) == kValuePath) continue;
        TMyConInfo c;
        int64_t socket = 0;
        if (!TryStrToInt64(v.name.substr(0, v.name.find(L'_')), socket) || !ParseConnectionText(v.text, c)) {
            LogSkippedConnection(entry.procname, v.text);
            continue;
        }
        c.socket = static_cast<uint32_t>(socket);
        c.debug = v.text;
        const DWORD age = c.tickcount > now ? 1000000000u : now - c.tickcount;
        if (c.protWithCon == 1 || (c.protWithCon == 0 && age < kQuietConnectionMs)) {
            (c.conType == 0 ? counts.out : counts.in) += 1;
            entry.cons.push_back(std::move(c));
        } else if (c.protWithCon == 0 && static_cast<DWORD>(now - c.tickcount) >= kQuietConnectionMs) {
            quiet.push_back(i);
        }
    }
    // Gone from the kept values too: the key is read again next round anyway,
    // as the deletes moved its write time.
    for (auto it = quiet.rbegin(); it != quiet.rend(); ++it) {
        StoreDeleteKeyValue(key.key.get(), values[*it].name.c_str());
        values.erase(values.begin() + static_cast<ptrdiff_t>(*it));
    }
}

}  // namespace

TTrafficSums ReadTrafficCounters() {
    TTrafficSums sums;
    // An unchanged key holds what the last round left: zeros, or counters
    // that were not DWORDs.
    TraffDataWatch.Visit([&](WatchedKey& k, bool changed) {
        if (!changed) return;
        sums.send += TakeCounter(k.key.get(), k.name, kValueSendBytes, CounterOf(k.key.get(), kValueSendBytes));
        sums.recv += TakeCounter(k.key.get(), k.name, kValueRecvBytes, CounterOf(k.key.get(), kValueRecvBytes));
    });
    return sums;
}

TTrafficSums CountTraffic(TTrafficGlobals& g, TTrafficSums sums, bool guardOn, DWORD now) {
    // With protection off the counters are still reset, so nothing piles up
    // for the moment it comes back on, but nothing is counted.
    if (!guardOn) sums = {};
    g.SendTotal = std::max<int64_t>(g.SendTotal + sums.send, 0);
    g.RecvTotal = std::max<int64_t>(g.RecvTotal + sums.recv, 0);

    if (g.Ring.size() >= kTrafficRingSize) g.Ring.erase(g.Ring.begin());
    g.Ring.push_back({static_cast<int32_t>(sums.recv), static_cast<int32_t>(sums.send), now});

    if (static_cast<DWORD>(now - g.RateTicks) >= kRateIntervalMs) {
        int64_t recv = 0, send = 0;
        DWORD age = 0;
        for (auto it = g.Ring.rbegin(); it != g.Ring.rend(); ++it) {
            recv += it->recv;
            send += it->send;
            age = static_cast<DWORD>(now - it->Ticks) / 1000;
            if (age >= kRateWindowSeconds) break;
        }
        const int64_t divisor = std::max<DWORD>(age, 1);
        g.RecvRate = recv / divisor;
        g.SendRate = send / divisor;
        g.RateTicks = now;
    } else if (now < g.RateTicks) {
        g.RateTicks = now;  // the tick count wrapped
    }
    return sums;
}

std::wstring KbText(int64_t bytes) {
    if (bytes < 10) return L"0";
    const double kb = bytes / 1000.0;
    if (bytes < 1000) return FloatToStrF(kb, ffFixed, 15, 2);
    if (bytes < 10000) return FloatToStrF(kb, ffFixed, 15, 1);
    return IntToStr(bytes / 1000);
}

bool ParseConnectionText(const std::wstring& data, TMyConInfo& c) {
    TMyConInfo r = c;
    size_t pos = 0;
    std::wstring field;
    if (!IntField(data, pos, r.conType) || !IntField(data, pos, r.conKind) || !IntField(data, pos, r.sokType) ||
        !IntField(data, pos, r.sokProtocol) || !IntField(data, pos, r.protWithCon))
        return false;
    if (!NextField(data, pos, r.ip) || !IntField(data, pos, r.port)) return false;
    // The provider writes its tick count unsigned; after 24.8 days of uptime it
    // no longer fits a signed number.
    int64_t tick = 0;
    if (!NextField(data, pos, field) || !TryStrToInt64(field, tick) || tick < INT32_MIN || tick > UINT32_MAX)
        return false;
    r.tickcount = static_cast<uint32_t>(tick);
    const size_t end = data.find(L'_', pos);
    if (!TryStrToInt64(data.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos), r.dtunix))
        return false;
    const uint32_t socket = c.socket;
    std::wstring debug = std::move(c.debug);
    c = std::move(r);
    c.socket = socket;
    c.debug = std::move(debug);
    return true;
}

TConnectionCounts ReadConnections(std::vector<TNetTableInfo>& table, DWORD now) {
    table.clear();
    TConnectionCounts counts;
    ConnectionsWatch.Visit([&](WatchedKey& k, bool) { ReadProcessConnections(k, table.emplace_back(), now, counts); });
    return counts;
}

TConnectionCounts CountConnections(TTrafficGlobals& g, TConnectionCounts counts, bool guardOn) {
    if (!guardOn) counts = {};
    g.InCount = counts.in;
    g.OutCount = counts.out;
    return counts;
}

void FeedTrafficCharts(const TStatsTargets& t, TTrafficSums sums, double now) {
    const double recv = static_cast<double>(sums.recv), send = static_cast<double>(sums.send);
    if (t.Traff1) {
        t.Traff1->AddArrayValues({recv}, {send});
        // One record per point: the oldest goes with the point that slid out.
        TFrChart::DeleteHintValues(t.Traff1->FirstHintValues, 0, 1);
        TFrChart::DeleteHintValues(t.Traff1->SecondHintValues, 0, 1);
        t.Traff1->AddHintProcesses({}, {}, sums.recv, sums.send, true);
    }
    if (t.Traff2) t.Traff2->AddArrayValues({send}, {recv});
    if (t.TimeNow) t.TimeNow->SetCaption(FormatDateTime(L"hh:nn:ss", now));
    if (t.Traff1)
        for (TLabel* label : t.AgoLabels) t.Traff1->UpdateAgoLabel(label, true);
}

void FeedConnectionCharts(const TStatsTargets& t, TConnectionCounts counts) {
    const double in = static_cast<double>(counts.in), out = static_cast<double>(counts.out);
    if (t.Con1) t.Con1->AddArrayValues({in}, {out});
    if (t.Con2) t.Con2->AddArrayValues({out}, {in});
}
