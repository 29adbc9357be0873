#include "filter/ProviderStore.h"

#include "common/Constants.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"

namespace {

std::wstring AppKey(ProcessState& st) {
    if (st.appKey.empty()) st.appKey = GetPathHash(st.hostExePath);
    return st.appKey;
}

std::wstring ConnKeyName(ProcessState& st) {
    if (st.connKeyName.empty()) st.connKeyName = GetPathHash(st.hostExePath) + L"_" + st.hostPid;
    return st.connKeyName;
}

}  // namespace

std::wstring GetSetingsRegistry(const ProcessState&, const std::wstring& name, const std::wstring& sub) {
    return StoreReadString(StorePath(kKeySettings, sub), name);
}

std::wstring GetRegistryKeyVal(const std::wstring& keyPath, const std::wstring& name) {
    return StoreReadString(keyPath, name);
}

bool SetRegistryKeyVal(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text) {
    return StoreWriteString(keyPath, name, text, true);
}

RuleState GetRegistryRules(ProcessState& st) {
    try {
        std::wstring key = AppKey(st);
        RuleState rule = RuleFromText(StoreReadString(StorePath(kKeyRules, key), kValueEnable));
        if (rule == RuleState::None && StoreReadString(StorePath(kKeyApps, key), kValueStart) != kStartPendingText)
            rule = RuleFromText(StoreReadString(StorePath(kKeyRulesOnce, key), kValueEnable));
        return rule;
    } catch (...) {
        st.Error(L"LSP ERROR (EN:0) - [GetRegistryRules] " + st.ProcessTag() + L" ");
        return RuleState::None;
    }
}

void SetRegistryRules(ProcessState& st, const std::wstring& ip, const std::wstring& path, int32_t port,
                      int32_t protocol, bool accept) {
    try {
        if (!StoreKeyExists(kKeyRulesOld)) return;
        std::wstring key = StorePath(kKeyRulesOld, AppKey(st));
        bool ok = StoreWriteString(key, kValuePath, path) && StoreWriteString(key, kValueIp, ip) &&
                  StoreWriteDword(key, kValuePort, static_cast<DWORD>(port)) &&
                  StoreWriteString(key, kValueAccept, AcceptText(accept)) &&
                  StoreWriteDword(key, kValueProtocol, static_cast<DWORD>(protocol));
        if (!ok) st.Error(L"LSP ERROR (EN:0) - [SetRegistryRules] " + st.ProcessTag());
    } catch (...) {
        st.Error(L"LSP ERROR (EN:0) - [SetRegistryRules] " + st.ProcessTag());
    }
}

std::wstring ConnectionText(const TMyConInfo& c) {
    return CodeText(c.conType) + L"_" + CodeText(c.conKind) + L"_" + std::to_wstring(c.sokType) +
           L"_" + std::to_wstring(c.sokProtocol) + L"_" + std::to_wstring(c.protWithCon) + L"_" + c.ip + L"_" +
           std::to_wstring(c.port) + L"_" + std::to_wstring(c.tickcount) + L"_" + std::to_wstring(c.dtunix);
}

namespace {

bool PutString(HKEY key, const std::wstring& name, const std::wstring& value) {
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

// The process's connection key, opened (and created below an existing
// Connections) when it is not open yet; null when Connections is missing.
// opened tells that it was opened just now.
HKEY ConnectionKey(ProcessState& st, bool create, bool* opened = nullptr) {
    if (opened) *opened = false;
    if (st.connectionKey) return st.connectionKey.get();
    std::wstring key = StorePath(kKeyConnections, ConnKeyName(st));
    if (create && !StoreKeyExists(kKeyConnections)) return nullptr;
    st.connectionKey = StoreOpen(key, true, create);
    if (opened) *opened = static_cast<bool>(st.connectionKey);
    return st.connectionKey.get();
}

std::vector<std::wstring> ValueNames(HKEY key) {
    std::vector<std::wstring> names;
    std::wstring name(16384, L'\0');  // the longest value name the registry allows
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), len);
    }
    return names;
}

}  // namespace

namespace {

// The entry's fields, for the line that follows a failed connection write.
std::wstring ConnectionDump(const TMyConInfo& c) {
    return L"LSP TESTERROR - [SetConectionRegistry] [ACI.socket=" + std::to_wstring(c.socket) + L"; ACI.conType=" +
           CodeText(c.conType) + L"; ACI.conKind=" + CodeText(c.conKind) + L"; ACI.sokType=" +
           std::to_wstring(c.sokType) + L"; ACI.sokProtocol=" + std::to_wstring(c.sokProtocol) +
           L"; ACI.protWithCon=" + std::to_wstring(c.protWithCon) + L"; ACI.port=" + std::to_wstring(c.port) +
           L"; ACI.tickcount=" + std::to_wstring(c.tickcount) + L"; ACI.dtunix=" + std::to_wstring(c.dtunix) + L";]";
}

}  // namespace

bool SetConectionRegistry(ProcessState& st, const TMyConInfo& c) {
    TStepLog log = st.StepLog(L"SetConectionRegistry", L" - " + st.ProcessTag() + L" ");
    auto fail = [&] {
        log.Fail(L"[Message=registry write failed]");
        st.Error(ConnectionDump(c));
        return false;
    };
    try {
        // A kept key that was deleted meanwhile is opened again, once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            log.Step(1);
            bool opened = false;
            HKEY key = ConnectionKey(st, true, &opened);
            if (!key) return false;
            log.Step(3);
            // "path" is written with the key; the user interface never
            // deletes it alone.
            if (!opened || PutString(key, kValuePath, st.hostExePath)) {
                log.Step(4);
                if (PutString(key, ConnectionValueName(c), ConnectionText(c))) return true;
            }
            st.connectionKey.reset();
        }
        return fail();
    } catch (...) {
        return fail();
    }
}

void DeleteConectionRegistry(ProcessState& st, uint32_t socket, const std::wstring& ip) {
    TStepLog log = st.StepLog(L"DeleteConectionRegistry", L" - " + st.ProcessTag() + L" ");
    try {
        HKEY key = ConnectionKey(st, false);
        if (!key) return;
        log.Step(1);
        std::wstring sock = std::to_wstring(socket);
        if (!ip.empty()) {
            RegDeleteValueW(key, (sock + L"_" + ip).c_str());
            return;
        }
        log.Step(2);
        for (const std::wstring& name : ValueNames(key)) {
            size_t cut = name.find(L'_');
            std::wstring head = cut == std::wstring::npos ? name : name.substr(0, cut);
            if (head == sock) RegDeleteValueW(key, name.c_str());
        }
        log.Step(3);
    } catch (...) {
        log.Fail();
    }
}

void DeleteConectionValues(ProcessState& st, const std::vector<std::wstring>& names) {
    try {
        HKEY key = names.empty() ? nullptr : ConnectionKey(st, false);
        if (!key) return;
        for (const std::wstring& name : names) RegDeleteValueW(key, name.c_str());
    } catch (...) {
        st.Error(L"LSP ERROR (EN:1) - [DeleteConectionRegistry] - " + st.ProcessTag() + L" ");
    }
}

std::wstring ConnectionValueName(const TMyConInfo& c) { return std::to_wstring(c.socket) + L"_" + c.ip; }

bool DeleteConectionAllRegistry(ProcessState& st) {
    try {
        st.connectionKey.reset();
        std::wstring key = StorePath(kKeyConnections, ConnKeyName(st));
        if (!StoreKeyExists(key)) return true;
        if (StoreDeleteTree(key)) return true;
        st.Error(L"LSP ERROR (EN:0) - [DeleteConectionAllRegistry] - " + st.ProcessTag() + L" delete failed");
    } catch (...) {
        st.Error(L"LSP ERROR (EN:0) - [DeleteConectionAllRegistry] - " + st.ProcessTag() + L" ");
    }
    return false;
}

void SetEventRegistry(ProcessState& st, const TMyConInfo& c) {
    TStepLog log = st.StepLog(L"SetEventRegistry", L" - " + st.ProcessTag() + L" ");
    const std::wstring failed = L"[Message=registry write failed]";
    try {
        std::wstring name = std::to_wstring(c.dtunix) + L"_" + GetPathHash(st.hostExePath) + L"_" + st.hostPid +
                            L"_" + std::to_wstring(c.socket);
        if (!StoreKeyExists(kKeyEvents)) return;
        std::wstring key = StorePath(kKeyEvents, name);
        if (!StoreCreateKey(key)) {
            log.Fail(failed);
            return;
        }
        log.Step(3);
        if (!StoreWriteString(key, kValuePath, st.hostExePath) ||
            !StoreWriteString(key, kValueBlock, ConnectionText(c))) {
            log.Fail(failed);
            return;
        }
        log.Step(4);
    } catch (...) {
        log.Fail(failed);
    }
}

namespace {

// Adds count to a DWORD counter of the open key. A value of another type
// cannot be added to: it is replaced by the count, so the counter cannot
// stay stuck.
bool AddToCounter(HKEY key, const wchar_t* name, int64_t count) {
    DWORD old = 0, type = REG_NONE, size = sizeof old;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof old)
        old = 0;
    DWORD sum = old + static_cast<DWORD>(static_cast<uint64_t>(count));  // wraps at 2^32
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&sum), sizeof sum) == ERROR_SUCCESS;
}

// How long a flush waits for another process of the program to finish its
// own; after that the counts wait for the next flush instead of the host.
constexpr DWORD kTrafficLockWaitMs = 50;

// The lock that serialises the read-add-write of one program's counters
// across all its processes, made at the first flush. Null when it cannot
// be had; the flush then goes on unserialised rather than never.
HANDLE TrafficLock(ProcessState& st) {
    std::lock_guard<std::mutex> g(st.trafficLockMade);
    if (!st.trafficLock) {
        std::wstring name = L"VantrelixTraffData_" + AppKey(st);
        st.trafficLock.reset(CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str()));
        if (!st.trafficLock) st.trafficLock.reset(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    }
    return st.trafficLock.get();
}

// Holds the traffic lock for one flush.
class TrafficLockScope {
public:
    explicit TrafficLockScope(HANDLE lock) : lock_(lock) {
        DWORD w = lock ? WaitForSingleObject(lock, kTrafficLockWaitMs) : WAIT_FAILED;
        held_ = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    }
    ~TrafficLockScope() {
        if (held_) ReleaseMutex(lock_);
    }
    TrafficLockScope(const TrafficLockScope&) = delete;
    TrafficLockScope& operator=(const TrafficLockScope&) = delete;
    // False only when another process kept the lock past the wait.
    bool Usable() const { return held_ || !lock_; }

private:
    HANDLE lock_;
    bool held_ = false;
};

}  // namespace

bool SetTraffRegistry(ProcessState& st, int64_t& sent, int64_t& received) {
    TStepLog log = st.StepLog(L"SetTraffRegistry", L" - " + st.ProcessTag() + L" ");
    try {
        if (sent == 0 && received == 0) return true;
        if (!StoreKeyExists(kKeyTraffData)) {
            // Nobody reads the counts without TraffData: drop them rather
            // than let them pile up.
            sent = 0;
            received = 0;
            return false;
        }
        TrafficLockScope lock(TrafficLock(st));
        if (!lock.Usable()) return false;  // the counts stay for the next flush
        log.Step(1);
        // One handle for the read and the write of both counters.
        UniqueHKey key = StoreOpen(StorePath(kKeyTraffData, AppKey(st)), true, true);
        if (!key) return log.Fail();
        log.Step(2);
        if (!PutString(key.get(), kValuePath, st.hostExePath)) return log.Fail();
        log.Step(3);
        if (sent > 0) {
            if (!AddToCounter(key.get(), kValueSendBytes, sent)) return log.Fail();
            sent = 0;
        }
        log.Step(4);
        if (received > 0) {
            if (!AddToCounter(key.get(), kValueRecvBytes, received)) return log.Fail();
            received = 0;
        }
        return true;
    } catch (...) {
        return log.Fail();
    }
}
