#include "filter/Recording.h"

#include "filter/ConnectionTables.h"
#include "filter/ProviderStore.h"

namespace {

// How long a forced flush waits for one under way on another thread.
constexpr DWORD kFlushWaitMs = 200;

void Stamp(ProcessState& st, TMyConInfo& c) {
    c.tickcount = st.Now();
    c.updateflag = true;
    c.dtunix = st.platform.localUnixSeconds();
}

// Writes an entry's value; the caller holds connectionLock. A value left
// under the entry's old name (its address was filled in since) goes.
void Store(ProcessState& st, TMyConInfo& c) {
    std::wstring name = ConnectionValueName(c);
    if (!c.storedName.empty() && c.storedName != name) DeleteConectionValues(st, {c.storedName});
    if (SetConectionRegistry(st, c)) c.storedName = name;
    c.storedTick = c.tickcount;
}

// The value is written by the watcher's next pass, not on the caller's
// thread: a socket closed before that pass writes and deletes nothing.
void MarkForStore(TMyConInfo& c) { c.storePending = true; }

// Data calls refresh a value that is already in the store at most once per
// refresh interval, unless what it says other than its times has changed.
void StoreRefresh(ProcessState& st, TMyConInfo& c, bool unchanged) {
    if (unchanged && !c.storedName.empty() && c.tickcount - c.storedTick < st.platform.connectionRefreshMs) return;
    MarkForStore(c);
}

}  // namespace

void AddConInfo(ProcessState& st, SOCKET s, const PeerAddress& peer, ConType conType, bool conFlag) {
    if (s == INVALID_SOCKET) return;
    TMySocketInfo info;
    info.socket = SocketKey(s);
    if (!GetSocketInfo(st, info)) return;

    Guard g(st.connectionLock);
    int i = FindConInfo(st, info.socket);
    if (i < 0) {
        st.connectionTable.emplace_back();
        i = static_cast<int>(st.connectionTable.size()) - 1;
    }
    TMyConInfo& c = st.connectionTable[i];
    c.socket = info.socket;
    c.serial = info.serial;
    c.ip = peer.ip;
    c.localHost = peer.IsLoopback();
    c.port = peer.port;
    c.conType = conType;
    c.conKind = ConKind::Plain;
    c.sokType = info.type_;
    c.sokProtocol = info.protocol;
    c.conFlag = conFlag;
    c.protWithCon = info.protWithCon;
    Stamp(st, c);
    MarkForStore(c);
}

void UpdateConnectionInfo(ProcessState& st, SOCKET s, ConType conType, ConKind conKind, const PeerAddress& peer,
                          bool listening) {
    // Every data call comes here: the error line is made only when a step
    // fails, from the step reached.
    int step = 0;
    int appended = 0;
    Guard g(st.connectionLock);
    try {
        TMySocketInfo info;
        info.socket = SocketKey(s);
        if (!(listening ? GetSocketInfo(st, info) : GetSocketKind(st, info))) return;
        step = 1;
        const std::wstring& ip = peer.ip;
        bool haveAddress = peer.valid;
        step = 2;
        int found = -1;
        for (size_t i = 0; i < st.connectionTable.size(); ++i) {
            const TMyConInfo& e = st.connectionTable[i];
            if (e.socket == info.socket && (!haveAddress || e.ip == ip)) {
                found = static_cast<int>(i);
                break;
            }
        }
        step = 3;
        bool tcp = info.protWithCon == 1 && !listening;
        if (found >= 0) {
            TMyConInfo& c = st.connectionTable[found];
            // The address changes only where it is filled in here: only then
            // is the old one kept to compare.
            const bool addressMayChange = listening || IsUnspecifiedText(c.ip);
            const std::wstring ipBefore = addressMayChange ? c.ip : std::wstring();
            const int32_t portBefore = c.port;
            const ConType typeBefore = c.conType;
            const ConKind kindBefore = c.conKind;
            if (listening) {
                c.ip = info.bindIP;
                c.port = info.bindPort;
                GetLocalAddress(s, c.ip, c.port);
            } else {
                GetPeerAddress(s, c.ip, c.port);
            }
            if (!tcp) c.conType = conType;
            c.conKind = conKind;
            Stamp(st, c);
            step = 4;
            const bool unchanged = (!addressMayChange || c.ip == ipBefore) && c.port == portBefore &&
                                   c.conType == typeBefore && c.conKind == kindBefore;
            StoreRefresh(st, c, unchanged);
            return;
        }

        step = 5;
        TMyConInfo c;
        c.socket = info.socket;
        c.serial = info.serial;
        if (listening) {
            c.ip = info.bindIP;
            c.port = info.bindPort;
            GetLocalAddress(s, c.ip, c.port);
        } else {
            c.ip = peer.ip;
            c.port = peer.port;
            GetPeerAddress(s, c.ip, c.port);
        }
        c.conType = info.protWithCon == 1 ? ConType::Outgoing : conType;
        c.conKind = conKind;
        c.sokType = info.type_;
        c.sokProtocol = info.protocol;
        c.protWithCon = info.protWithCon;
        c.conFlag = false;
        Stamp(st, c);
        st.connectionTable.push_back(c);
        appended = static_cast<int>(st.connectionTable.size()) - 1;
        step = 6;
        MarkForStore(st.connectionTable.back());
    } catch (...) {
        try {
            TStepLog log =
                st.StepLog(L"UpdateConnectionInfo", L" - " + st.ProcessTag() + L" - [msg=\"update failed\"][len=");
            log.Step(step);
            log.Fail(std::to_wstring(appended) + L"]");
        } catch (...) {
            // No room for the line: the failed update is all there is to tell.
        }
    }
}

void DeleteConInfo(ProcessState& st, SOCKET s, const std::wstring& ip, uint32_t serial) {
    TStepLog log = st.StepLog(L"DeleteConInfo", L" - " + st.ProcessTag() + L" [Message=delete failed]");
    Guard g(st.connectionLock);
    try {
        uint32_t key = SocketKey(s);
        auto& t = st.connectionTable;
        auto match = [&](const TMyConInfo& c) {
            return c.socket == key && (ip.empty() || c.ip == ip) && (serial == 0 || c.serial == serial);
        };
        // The store first: the values this process wrote for the entries.
        std::vector<std::wstring> names;
        for (const TMyConInfo& c : t)
            if (match(c) && !c.storedName.empty()) names.push_back(c.storedName);
        DeleteConectionValues(st, names);
        log.Step(1);
        for (auto it = t.begin(); it != t.end();) {
            if (match(*it))
                it = t.erase(it);
            else
                ++it;
        }
        log.Step(11);
    } catch (...) {
        log.Fail();
    }
}

void AddEventInfo(ProcessState& st, SOCKET s, const PeerAddress& peer, ConType conType, ConKind conKind, bool connect,
                  bool accept, uint32_t period) {
    if (st.inDecision.load() || period != st.decisionPeriod.load()) return;
    BlockMode mode = st.blockMode.load();
    // Ask mode records events only for a program whose rule blocks it. Ask
    // mode here is the whole class the block mode's text falls in ("1",
    // missing, "02" or any other text), as the decision classifies it, not
    // the number 1 alone: a program the decision treats as asked never gets
    // an event for lacking a rule, however the mode is spelled.
    if (mode == BlockMode::Ask && st.ruleState.load() != RuleState::Blocked) return;
    if (s == INVALID_SOCKET || !st.guardOn.load() || mode == BlockMode::BlockAll) return;
    TMySocketInfo info;
    info.socket = SocketKey(s);
    if (!GetSocketInfo(st, info)) return;
    // One thread records the period's event, and only while the decision
    // that blocked its call still holds: the lock keeps the decision from
    // changing until the event is written, so it is never dated after.
    Guard g(st.eventLock);
    if (period != st.decisionPeriod.load() || st.eventPeriod == period) return;
    st.eventPeriod = period;

    TMyConInfo c;
    if (!GetConInfo(st, s, c)) {
        c.ip.clear();
        c.port = 0;
    }
    c.socket = info.socket;
    if (peer.named) {
        c.ip = peer.ip;
        c.port = peer.port;
    }
    c.localHost = IsLoopbackText(c.ip);
    if (info.protWithCon == 1)
        c.conType = connect ? ConType::Outgoing : accept ? ConType::Incoming : ConType::DataCall;
    else
        c.conType = conType;
    c.conKind = conKind;
    c.sokType = info.type_;
    c.sokProtocol = info.protocol;
    c.protWithCon = info.protWithCon;
    c.tickcount = st.Now();
    c.dtunix = st.platform.localUnixSeconds();
    SetEventRegistry(st, c);
}

void FlushTraffic(ProcessState& st, FlushWhen when) {
    // A forced flush lets a flush under way finish first, so that it adds
    // what was counted after that one took its counts.
    for (DWORD start = GetTickCount(); st.inFlush.exchange(true);) {
        if (when != FlushWhen::Now || GetTickCount() - start > kFlushWaitMs) return;
        Sleep(1);
    }
    struct Clear {
        ProcessState& st;
        ~Clear() { st.inFlush.store(false); }
    } clear{st};

    uint32_t now = st.Now();
    if (when == FlushWhen::Due && now - st.lastFlushTick.load() < st.platform.flushIntervalMs) return;
    // Take the counts; what cannot be written goes back for the next flush.
    int64_t sent = st.sentBytes.exchange(0);
    int64_t received = st.receivedBytes.exchange(0);
    SetTraffRegistry(st, sent, received, when != FlushWhen::NowWithoutWaiting);
    if (sent) st.sentBytes.fetch_add(sent);
    if (received) st.receivedBytes.fetch_add(received);
    st.lastFlushTick.store(now);
}

void WritePendingConnections(ProcessState& st) {
    Guard g(st.connectionLock);
    for (TMyConInfo& c : st.connectionTable) {
        if (!c.storePending) continue;
        c.storePending = false;
        Store(st, c);
    }
}
