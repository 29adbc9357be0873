/*
 * Reads and writes the store's firewall rules, settings, root values and event records. The Put
 * and Get helpers turn a failed store call into an ERegistryException. The public functions catch
 * those exceptions, log them with the unit-prefixed function name and a step number, and return
 * false or an empty string. Rule writes go through SetRule and then WriteRule, which advances the
 * shared step counter before each value, so a logged error names the value that failed.
 */
#include "ui/store/FirewallUnit.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"

std::vector<TNetTableInfo> NetTableInfo;
// When set and returning true for a folder, WriteRule opens no key and the rule write fails before
// any value is stored.
bool (*RegistryWriteFailureHook)(const std::wstring& folder) = nullptr;

namespace {

// Joined with the function name in logged errors, as in "Firewallunit.SetRegistryRules".
const wchar_t kUnit[] = L"Firewallunit.";

void PutString(HKEY key, const std::wstring& name, const std::wstring& value) {
    if (!StoreWriteKeyString(key, name.c_str(), value))
        throw ERegistryException(L"Failed to set data for '" + name + L"'");
}

void PutDword(HKEY key, const std::wstring& name, DWORD value) {
    if (!StoreWriteKeyDword(key, name.c_str(), value))
        throw ERegistryException(L"Failed to set data for '" + name + L"'");
}

// A missing string value reads as "".
std::wstring GetString(HKEY key, const std::wstring& name) {
    std::wstring value;
    // Failed leaves the switch and reaches the throw after it.
    switch (StoreKeyString(key, name.c_str(), value)) {
        case StoreGet::Ok: return value;
        case StoreGet::Missing: return {};
        case StoreGet::WrongType: throw ERegistryException(L"Invalid data type for '" + name + L"'");
        case StoreGet::Failed: break;
    }
    throw ERegistryException(L"Failed to get data for '" + name + L"'");
}

// A missing DWORD value is a failure.
DWORD GetDword(HKEY key, const std::wstring& name) {
    DWORD value = 0;
    const StoreGet got = StoreKeyDword(key, name.c_str(), value);
    if (got == StoreGet::WrongType) throw ERegistryException(L"Invalid data type for '" + name + L"'");
    if (got != StoreGet::Ok) throw ERegistryException(L"Failed to get data for '" + name + L"'");
    return value;
}

// Other exceptions have their what() bytes widened one by one into wide characters, which keeps
// plain ASCII text as it was.
std::wstring MessageOf(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    std::string text = e.what();
    return std::wstring(text.begin(), text.end());
}

// The hashed key, or the key as given; "" stops the caller.
std::wstring RuleKey(std::wstring key, bool hash) { return hash ? GetPathHash(key) : key; }

// Writes the seven rule values under folder\<key>; counts its steps into step.
bool WriteRule(const std::wstring& folder, const std::wstring& key, DWORD ptype, const std::wstring& ip, DWORD port,
               const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable, int& step) {
    // Step 1 belongs to the caller's key hashing. If the port write throws, the caller logs step
    // 6.
    step = 2;
    const bool refused = RegistryWriteFailureHook && RegistryWriteFailureHook(folder);
    // With no key, because it was refused or not opened, the function returns false with step
    // still 2 and nothing written.
    UniqueHKey rule = refused ? UniqueHKey() : StoreOpen(StorePath(folder, key), true, true);
    if (!rule) return false;
    step = 3;
    PutString(rule.get(), kValuePath, path);
    step = 4;
    PutString(rule.get(), kValueText, text);
    step = 5;
    PutString(rule.get(), kValueIp, ip);
    step = 6;
    PutDword(rule.get(), kValuePort, port);
    step = 7;
    PutDword(rule.get(), kValuePtype, ptype);
    step = 8;
    PutString(rule.get(), kValueDatetime, std::to_wstring(datetime));
    step = 9;
    // Stored as text; GetRegistryRules reads it back through RuleFromText, and any text other than
    // Allowed reads as disabled.
    PutString(rule.get(), kValueEnable, RuleText(enable ? RuleState::Allowed : RuleState::Blocked));
    return true;
}

// Writing a rule or an answer ends the program's current one-time answers:
// the provider consults them only while "start" is not "1".
void DeleteStartMarker(const std::wstring& key) {
    // Only the start value is removed, not the key; an apps key that does not open is skipped.
    if (UniqueHKey apps = StoreOpen(StorePath(kKeyApps, key), true)) StoreDeleteKeyValue(apps.get(), kValueStart);
}

// Order: key, the seven values, start marker, then the one-time copy. A throw anywhere is logged
// with the step reached and turns into false.
bool SetRule(const std::wstring& folder, std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port,
             const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable) {
    int step = 1;
    try {
        key = RuleKey(key, hash);
        if (key.empty()) return false;
        if (!WriteRule(folder, key, ptype, ip, port, path, text, datetime, enable, step)) return false;
        DeleteStartMarker(key);
        // A permanent rule replaces the one-time rule of the same key; one-time writes leave other
        // folders alone.
        if (folder == kKeyRules && StoreKeyExists(kKeyRulesOnce)) StoreDeleteTree(StorePath(kKeyRulesOnce, key));
        return true;
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(step, std::wstring(kUnit) + L"SetRegistryRules", L"", MessageOf(e)));
        return false;
    }
}

// With spaced, name "a" and subkey "b" give "+ [key data = a sub data = b]"; without it, "+ [key
// data=a sub data=b]".
std::wstring SettingsDetail(const std::wstring& name, const std::wstring& subkey, bool spaced) {
    const wchar_t* equals = spaced ? L" = " : L"=";
    return L"+ [key data" + std::wstring(equals) + name + L" sub data" + equals + subkey + L"]";
}

}  // namespace

// The value counts days with a fraction; day 25569.0 maps to 0, and 25570.5 gives 1.5 × 86400 =
// 129600 seconds, rounded to the nearest second.
int64_t DateTimeToUnixSeconds(double localDateTime) { return Round((localDateTime - 25569.0) * 86400.0); }

int64_t LocalUnixSeconds() { return DateTimeToUnixSeconds(UiPlatform().now()); }

// An empty key after hashing returns false before anything is deleted; only a throw from the
// delete is logged, with step 2.
bool DeleteRegistryRules(std::wstring key, bool hash) {
    int step = 1;
    try {
        key = RuleKey(key, hash);
        if (key.empty()) return false;
        step = 2;
        return StoreDeleteTree(StorePath(kKeyRules, key));
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(step, std::wstring(kUnit) + L"DeleteRegistryRules", L"", MessageOf(e)));
        return false;
    }
}

bool SetRegistryRules(std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port,
                      const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable) {
    return SetRule(kKeyRules, std::move(key), hash, ptype, ip, port, path, text, datetime, enable);
}

bool SetRegistryRulesOnce(std::wstring key, bool hash, DWORD ptype, const std::wstring& ip, DWORD port,
                          const std::wstring& path, const std::wstring& text, int64_t datetime, bool enable) {
    return SetRule(kKeyRulesOnce, std::move(key), hash, ptype, ip, port, path, text, datetime, enable);
}

bool GetRegistryRules(const std::wstring& key, std::wstring& path, std::wstring& text, std::wstring& ip, DWORD& port,
                      DWORD& ptype, int64_t& datetime, bool& enabled) {
    int step = 1;
    try {
        step = 2;
        // An empty key returns false whether or not the open succeeded, and is not logged.
        UniqueHKey rule = StoreOpen(StorePath(kKeyRules, key));
        if (key.empty() || !rule) return false;
        step = 3;
        path = GetString(rule.get(), kValuePath);
        step = 4;
        text = GetString(rule.get(), kValueText);
        step = 5;
        ip = GetString(rule.get(), kValueIp);
        step = 6;
        // Unlike the strings, a missing port or ptype throws, so the whole read fails and is
        // logged at step 6 or 7.
        port = GetDword(rule.get(), kValuePort);
        step = 7;
        ptype = GetDword(rule.get(), kValuePtype);
        step = 8;
        std::wstring seconds = GetString(rule.get(), kValueDatetime);
        // Text that is not an integer throws EConvertError, logged at step 8.
        if (!TryStrToInt64(seconds, datetime)) throw EConvertError(L"'" + seconds + L"' is not a valid integer value");
        step = 9;
        enabled = RuleFromText(GetString(rule.get(), kValueEnable)) == RuleState::Allowed;
        return true;
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(step, std::wstring(kUnit) + L"GetRegistryRules", L"", MessageOf(e)));
        return false;
    }
}

// An empty name, a subkey that does not open, or a missing value all give an empty string; only
// exceptions are logged, with step 0.
std::wstring GetSetingsRegistry(const std::wstring& name, const std::wstring& subkey) {
    if (name.empty()) return {};
    try {
        UniqueHKey key = StoreOpen(StorePath(kKeySettings, subkey));
        return key ? GetString(key.get(), name) : std::wstring();
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(0, std::wstring(kUnit) + L"GetSetingsRegistry", SettingsDetail(name, subkey, true),
                                MessageOf(e)));
        return {};
    }
}

bool SetSetingsRegistry(const std::wstring& name, const std::wstring& value, const std::wstring& subkey) {
    if (name.empty()) return false;
    try {
        UniqueHKey key = StoreOpen(StorePath(kKeySettings, subkey), true, true);
        // A key that cannot be opened or created becomes an exception, so the log carries the full
        // path.
        if (!key) throw ERegistryException(L"Failed to create key " + StorePath(kKeySettings, subkey));
        PutString(key.get(), name, value);
        return true;
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(0, std::wstring(kUnit) + L"SetSetingsRegistry", SettingsDetail(name, subkey, false),
                                MessageOf(e)));
        return false;
    }
}

// subkey is the whole store path here, not a path under the settings key.
std::wstring GetRegistryRoot(const std::wstring& name, const std::wstring& subkey) {
    if (name.empty()) return {};
    try {
        UniqueHKey key = StoreOpen(subkey);
        return key ? GetString(key.get(), name) : std::wstring();
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(0, std::wstring(kUnit) + L"GetRegistryRoot", SettingsDetail(name, subkey, false),
                                MessageOf(e)));
        return {};
    }
}

// Returns nothing; a failure shows only in the error log.
void SetRegistryRoot(const std::wstring& name, const std::wstring& value, const std::wstring& subkey) {
    if (name.empty()) return;
    try {
        UniqueHKey key = StoreOpen(subkey, true, true);
        if (!key) throw ERegistryException(L"Failed to create key " + subkey);
        PutString(key.get(), name, value);
    } catch (const std::exception& e) {
        LogUiError(RuvErrorText(0, std::wstring(kUnit) + L"SetRegistryRoot", SettingsDetail(name, subkey, false),
                                MessageOf(e)));
    }
}

void SetRegistryEvent(const std::wstring& recordName, const std::wstring& kind, const std::wstring& path, int protocol,
                      int port, const std::wstring& ip) {
    if (!StoreKeyExists(kKeyEvents)) return;
    UniqueHKey record = StoreOpen(StorePath(kKeyEvents, recordName), true, true);
    if (!record) throw ERegistryException(L"Failed to create key " + StorePath(kKeyEvents, recordName));
    TUiPlatform& platform = UiPlatform();
    std::wstring data = L"0_0_0_" + std::to_wstring(protocol) + L"_1_" + ip + L"_" + std::to_wstring(port) + L"_" +
                        std::to_wstring(platform.tickCount()) + L"_" + std::to_wstring(LocalUnixSeconds());
    PutString(record.get(), kValuePath, path);
    PutString(record.get(), kind, data);
}

std::wstring ProtocolName(int protocol) {
    const std::wstring name = ProtocolText(protocol);
    // A protocol with no name shows as "-".
    return name.empty() ? L"-" : name;
}

// The digits are not checked. With fewer than three dots, the parts found so far are returned and
// the rest stay empty: "10.0" gives {"10","","",""}. With more dots, the rest lands in the fourth
// part: "1.2.3.4.5" gives "4.5" there.
std::array<std::wstring, 4> SplitIpOctets(const std::wstring& text) {
    std::array<std::wstring, 4> parts;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t dot = text.find(L'.', start);
        if (dot == std::wstring::npos) return parts;
        parts[i] = text.substr(start, dot - start);
        start = dot + 1;
    }
    parts[3] = text.substr(start);
    return parts;
}
