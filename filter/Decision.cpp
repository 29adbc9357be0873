/*
 * Decides whether the host program may use the network for one Winsock call. CheckUpdateRule is
 * the gate: a loopback call passes at once, and with the guard on one thread at a time runs
 * CheckAppRule (guard state, block mode, program rule, perhaps a question to the user) while other
 * threads read the stored decision. SetAppAllowed publishes each program decision and moves
 * decisionPeriod on each change. Every verdict then passes CheckIPRule, where the address lists
 * can override the program decision.
 */
#include "filter/Decision.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/Text.h"
#include "filter/ConnectionTables.h"
#include "filter/ProviderStore.h"

namespace {

// Digits only, at most nine, so the value fits an int (999999999 < 2^31). For example "12" gives
// 12, while "", "1a" and "1234567890" give -1.
int BlockModeNumberOf(const std::wstring& text) {
    if (text.empty() || text.size() > 9) return -1;
    int n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return -1;
        n = n * 10 + (c - L'0');
    }
    return n;
}

// Holds the in-decision flag for one evaluation and always drops it.
class DecisionFlag {
public:
    explicit DecisionFlag(ProcessState& st) : st_(st) {}
    // The flag is raised by the caller's exchange(true), not here; this only lowers it on every
    // way out.
    ~DecisionFlag() { st_.inDecision.store(false); }

private:
    ProcessState& st_;
};

}  // namespace

// A refresh that throws leaves guardOn as it was, and the last stored value is returned.
bool GetGuardState(ProcessState& st, bool refresh) {
    if (refresh) {
        try {
            st.guardOn.store(GuardFromText(GetSetingsRegistry(st, kValueGuardState)));
        } catch (...) {
        }
    }
    return st.guardOn.load();
}

void SetAppAllowed(ProcessState& st, bool allowed) {
    // An unchanged decision moves no period, so periods count real changes only.
    if (allowed == st.appAllowed.load()) return;
    // A new period. The decision is stored before the period moves on: a
    // call that read the old decision has read the old period too.
    Guard g(st.eventLock);
    st.appAllowed.store(allowed);
    st.decisionPeriod.fetch_add(1);
}

// step names the last stage reached and goes into the error line. The mode, its number and the
// rule are stored for CheckIPRule and IsSelectBlocked. A system process is allowed unless its rule
// is Blocked, whatever the listed modes say.
bool CheckAppRule(ProcessState& st, const DecisionCall& call, bool& asked) {
    int step = 0;
    asked = false;
    try {
        if (!GetGuardState(st, true)) return true;
        step = 1;
        std::wstring text = GetSetingsRegistry(st, kValueTrafBlockMode);
        BlockMode mode = ClassifyBlockMode(text);
        st.blockModeNumber.store(BlockModeNumberOf(text));
        st.blockMode.store(mode);
        if (mode == BlockMode::BlockAll) return false;
        step = 2;
        if (mode == BlockMode::AllowAll) return true;
        step = 3;
        RuleState rule = GetRegistryRules(st);
        st.ruleState.store(rule);
        if (st.systemProcess) return rule != RuleState::Blocked;
        if (mode == BlockMode::AllowListed) return rule == RuleState::Allowed;
        if (mode == BlockMode::BlockListed) return rule != RuleState::Blocked;

        // Ask mode.
        if (rule == RuleState::Allowed) return true;
        // Calls that may not ask (select) are denied while no rule exists.
        if (rule == RuleState::Blocked || !call.mayAsk) return false;
        asked = true;
        int32_t protocol = call.protocol;
        TMySocketInfo info;
        info.socket = SocketKey(call.socket);
        // The protocol the socket was made with replaces the call's own.
        if (GetSocketInfo(st, info)) protocol = info.protocol;
        std::wstring ip = call.peer.ip;
        int32_t port = call.peer.port;
        GetPeerAddress(call.socket, ip, port);  // when the call named nobody
        SetRegistryRules(st, ip, st.hostExePath, port, protocol, call.accept);

        // The caller's Winsock call waits here for the user's answer.
        for (DWORD poll = 0; poll < st.platform.pollLimit; ++poll) {
            rule = GetRegistryRules(st);
            st.ruleState.store(rule);
            st.platform.sleep(st.platform.pollIntervalMs);
            if (rule != RuleState::None) {
                asked = false;
                break;
            }
        }
        step = 4;
        return rule == RuleState::Allowed;
    } catch (...) {
        st.Error(L"LSP ERROR (EN:" + std::to_wstring(step) + L") - [CheckAppRule] - " + st.ProcessTag() + L" ");
        return false;
    }
}

bool CheckIPRule(ProcessState& st, const std::wstring& ip, int32_t port) {
    bool result = st.appAllowed.load();
    if (ip.empty()) return result;
    BlockMode mode = st.blockMode.load();
    if (result && (mode == BlockMode::AllowAll || !st.guardOn.load())) return result;

    auto matches = [&](const std::vector<AddressRule>& list) {
        for (const AddressRule& r : list)
            if (r.ip == ip && (r.port == 0 || r.port == port)) return true;
        return false;
    };
    bool blocked = false, listed = false;
    {
        Guard g(st.addressRuleLock);
        blocked = matches(st.blockIPList);
        if (!blocked) listed = matches(st.allowIPList);
    }
    if (blocked) return mode == BlockMode::AllowAll;
    if (listed && mode == BlockMode::AllowListed && st.ruleState.load() != RuleState::Blocked) return true;
    return result;
}

// A valid named peer decides by itself. Otherwise a connect-type call uses its connection table
// entry. An accept, whose socket is the listener, uses the listener's bound address.
bool IsLocalHostSocket(ProcessState& st, SOCKET s, const PeerAddress& peer, bool accept) {
    if (peer.valid) return peer.IsLoopback();
    if (!accept) {
        Guard g(st.connectionLock);
        int i = FindConInfo(st, SocketKey(s));
        return i >= 0 && st.connectionTable[i].localHost;
    }
    TMySocketInfo info;
    info.socket = SocketKey(s);
    return GetSocketInfo(st, info) && IsLoopbackText(info.bindIP);
}

// Reads only the stored mode and rule: select never starts an evaluation.
bool IsSelectBlocked(const ProcessState& st) {
    BlockMode mode = st.blockMode.load();
    RuleState rule = st.ruleState.load();
    return mode == BlockMode::BlockAll || rule == RuleState::Blocked ||
           (mode == BlockMode::AllowListed && rule != RuleState::Allowed);
}

// call is taken by value so that its peer can be filled from the connection table without touching
// the caller's.
Verdict CheckUpdateRule(ProcessState& st, DecisionCall call) {
    Verdict v;
    if (IsLocalHostSocket(st, call.socket, call.peer, call.accept)) {
        v.allowed = v.loopback = true;
        return v;
    }
    v.allowed = true;
    if (!st.guardOn.load()) return v;
    PeerAddress& peer = call.peer;
    if (!peer.valid && !call.accept) GetConAddress(st, call.socket, peer.ip, peer.port);

    // Another thread is evaluating: use the cached decision without waiting.
    if (st.inDecision.exchange(true)) {
        v.period = st.decisionPeriod.load();
        v.allowed = CheckIPRule(st, peer.ip, peer.port);
        return v;
    }
    DecisionFlag flag(st);

    bool asked = false;
    // The decision is marked cached only after a call that could ask and did not wait in vain. A
    // select, or a question left unanswered, makes the next call evaluate again.
    if (!st.decisionCached.load()) {
        SetAppAllowed(st, CheckAppRule(st, call, asked));
        if (!asked && call.mayAsk) {
            st.lastDecisionTick.store(st.Now());
            st.decisionCached.store(true);
        }
    } else if (st.Now() - st.lastDecisionTick.load() >= st.platform.decisionIntervalMs) {
        SetAppAllowed(st, CheckAppRule(st, call, asked));
        if (call.mayAsk) st.lastDecisionTick.store(st.Now());
    }
    // The period is read after any update, so the verdict carries the period of the decision it
    // used.
    v.period = st.decisionPeriod.load();
    v.allowed = CheckIPRule(st, peer.ip, peer.port);
    return v;
}

// A receive that filled in no valid sender is allowed, because the call itself was already
// decided.
Verdict CheckSender(ProcessState& st, const PeerAddress& sender) {
    Verdict v;
    v.allowed = true;
    if (!sender.valid) return v;
    if (sender.IsLoopback()) {
        v.loopback = true;
        return v;
    }
    if (!st.guardOn.load()) return v;
    v.period = st.decisionPeriod.load();
    v.allowed = CheckIPRule(st, sender.ip, sender.port);
    return v;
}

// Both lists are cleared first, so a missing key leaves no rules. An entry counts only when ptype
// is a DWORD equal to kPtypeAddress, the ip is not empty and the port is a DWORD. An enable text
// other than the two rule texts drops the entry.
void LoadIPRules(ProcessState& st) {
    Guard g(st.addressRuleLock);
    st.blockIPList.clear();
    st.allowIPList.clear();
    if (!StoreKeyExists(kKeyRules)) return;
    for (const std::wstring& name : StoreListSubkeys(kKeyRules)) {
        std::wstring key = StorePath(kKeyRules, name);
        if (StoreValueType(key, kValuePtype) != REG_DWORD || StoreReadDword(key, kValuePtype) != kPtypeAddress)
            continue;
        std::wstring enable = StoreReadString(key, kValueEnable);
        std::wstring ip = StoreReadString(key, kValueIp);
        if (ip.empty() || StoreValueType(key, kValuePort) != REG_DWORD) continue;
        AddressRule rule{ip, static_cast<int32_t>(StoreReadDword(key, kValuePort))};
        if (enable == kRuleBlockedText)
            st.blockIPList.push_back(rule);
        else if (enable == kRuleAllowedText)
            st.allowIPList.push_back(rule);
    }
}

// Compares the whole upper-cased path with the system folder plus each name, so only files
// directly in that folder match, in any case. An exception gives false.
bool IsSystemProcess(const ProcessState& st, const std::wstring& path) {
    static const wchar_t* const kNames[] = {
        L"SVCHOST.exe", L"WINLOGON.exe", L"CSRSS.exe",   L"WINNT.exe",   L"SMSS.exe",    L"SERVICES.exe",
        L"LSASS.exe",   L"LSM.exe",      L"Service.exe", L"SPOOLSV.exe", L"DWM.exe",     L"LOGONUI.exe",
        L"wininit.exe", L"ALG.exe",      L"REGEDIT.exe", L"WUAUCLT.exe"};
    try {
        std::wstring target = UpperCase(path);
        std::wstring folder = st.platform.systemFolder();
        for (const wchar_t* name : kNames)
            if (UpperCase(folder + name) == target) return true;
    } catch (...) {
    }
    return false;
}
