#include "filter/Decision.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "filter/ConnectionTables.h"
#include "filter/ProviderStore.h"

namespace {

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
    ~DecisionFlag() { st_.inDecision.store(false); }

private:
    ProcessState& st_;
};

}  // namespace

bool GetGuardState(ProcessState& st, bool refresh) {
    if (refresh) {
        try {
            st.guardOn.store(GetSetingsRegistry(st, L"GuardState") != L"0");
        } catch (...) {
        }
    }
    return st.guardOn.load();
}

void SetAppAllowed(ProcessState& st, bool allowed) {
    if (allowed && allowed != st.appAllowed.load()) st.eventRecorded.store(false);
    st.appAllowed.store(allowed);
}

bool CheckAppRule(ProcessState& st, bool& asked, std::wstring ip, int32_t port, int32_t protocol, bool accept,
                  SOCKET s, bool mayAsk) {
    int step = 0;
    asked = false;
    try {
        if (!GetGuardState(st, true)) return true;
        step = 1;
        std::wstring text = GetSetingsRegistry(st, L"TrafBlockMode");
        BlockMode mode = ClassifyBlockMode(text);
        st.blockModeNumber.store(BlockModeNumberOf(text));
        st.blockMode.store(mode);
        if (mode == BlockMode::BlockAll) return false;
        step = 2;
        if (mode == BlockMode::AllowAll) return true;
        step = 3;
        int rule = GetRegistryRules(st);
        st.ruleState.store(rule);
        if (st.systemProcess) return rule != 2;
        if (mode == BlockMode::AllowListed) return rule == 1;
        if (mode == BlockMode::BlockListed) return rule != 2;

        // Ask mode.
        if (rule == 1) return true;
        if (rule == 2 || !mayAsk) return false;
        asked = true;
        TMySocketInfo info;
        info.socket = SocketKey(s);
        if (GetSocketInfo(st, info)) protocol = info.protocol;
        if (ip.empty() || ip == L"0.0.0.0") GetPeerAddress(s, ip, port);
        SetRegistryRules(st, ip, st.hostExePath, port, protocol, accept);

        // The caller's Winsock call waits here for the user's answer.
        for (DWORD poll = 0; poll < st.platform.pollLimit; ++poll) {
            rule = GetRegistryRules(st);
            st.ruleState.store(rule);
            st.platform.sleep(st.platform.pollIntervalMs);
            if (rule != 0) {
                asked = false;
                break;
            }
        }
        step = 4;
        return rule == 1;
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
    if (listed && mode == BlockMode::AllowListed && st.ruleState.load() != 2) return true;
    return result;
}

bool IsLocalHostSocket(ProcessState& st, SOCKET s, const std::wstring& ip, bool accept) {
    if (ip == L"127.0.0.1") return true;
    if (!ip.empty()) return false;
    if (!accept) {
        Guard g(st.connectionLock);
        int i = FindConInfo(st, SocketKey(s));
        return i >= 0 && st.connectionTable[i].localHost;
    }
    TMySocketInfo info;
    info.socket = SocketKey(s);
    return GetSocketInfo(st, info) && info.bindIP == L"127.0.0.1";
}

bool IsSelectBlocked(const ProcessState& st) {
    BlockMode mode = st.blockMode.load();
    int rule = st.ruleState.load();
    return mode == BlockMode::BlockAll || rule == 2 || (mode == BlockMode::AllowListed && rule != 1);
}

bool CheckUpdateRule(ProcessState& st, SOCKET s, std::wstring ip, int32_t port, int32_t protocol,
                     const sockaddr* addr, int addrLength, bool accept, bool mayAsk, bool& loopback) {
    loopback = false;
    if (addr) GetAddressInfo(addr, addrLength, ip, port);
    if (IsLocalHostSocket(st, s, ip, accept)) {
        loopback = true;
        return true;
    }
    if (!st.guardOn.load()) return true;
    if (!addr && ip.empty() && !accept) GetConAddress(st, s, ip, port);

    // Another thread is evaluating: use the cached decision without waiting.
    if (st.inDecision.exchange(true)) return CheckIPRule(st, ip, port);
    DecisionFlag flag(st);

    bool asked = false;
    if (!st.decisionCached.load()) {
        SetAppAllowed(st, CheckAppRule(st, asked, ip, port, protocol, accept, s, mayAsk));
        if (!asked && mayAsk) {
            st.lastDecisionTick.store(st.Now());
            st.decisionCached.store(true);
        }
    } else if (st.Now() - st.lastDecisionTick.load() >= st.platform.decisionIntervalMs) {
        SetAppAllowed(st, CheckAppRule(st, asked, ip, port, protocol, accept, s, mayAsk));
        if (mayAsk) st.lastDecisionTick.store(st.Now());
    }
    return CheckIPRule(st, ip, port);
}

void LoadIPRules(ProcessState& st) {
    Guard g(st.addressRuleLock);
    st.blockIPList.clear();
    st.allowIPList.clear();
    if (!StoreKeyExists(kKeyRules)) return;
    for (const std::wstring& name : StoreListSubkeys(kKeyRules)) {
        std::wstring key = StorePath(kKeyRules, name);
        if (StoreValueType(key, L"ptype") != REG_DWORD || StoreReadDword(key, L"ptype") != 1) continue;
        std::wstring enable = StoreReadString(key, L"enable");
        std::wstring ip = StoreReadString(key, L"ip");
        if (ip.empty() || StoreValueType(key, L"port") != REG_DWORD) continue;
        AddressRule rule{ip, static_cast<int32_t>(StoreReadDword(key, L"port"))};
        if (enable == L"2")
            st.blockIPList.push_back(rule);
        else if (enable == L"1")
            st.allowIPList.push_back(rule);
    }
}

bool IsSystemProcess(const ProcessState& st, const std::wstring& path) {
    static const wchar_t* const kNames[] = {
        L"SVCHOST.exe", L"WINLOGON.exe", L"CSRSS.exe",   L"WINNT.exe",   L"SMSS.exe",    L"SERVICES.exe",
        L"LSASS.exe",   L"LSM.exe",      L"Service.exe", L"SPOOLSV.exe", L"DWM.exe",     L"LOGONUI.exe",
        L"wininit.exe", L"ALG.exe",      L"REGEDIT.exe", L"WUAUCLT.exe"};
    try {
        auto upper = [](std::wstring s) {
            if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
            return s;
        };
        std::wstring target = upper(path);
        std::wstring folder = st.platform.systemFolder();
        for (const wchar_t* name : kNames)
            if (upper(folder + name) == target) return true;
    } catch (...) {
    }
    return false;
}
