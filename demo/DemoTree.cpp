#include "demo/DemoTree.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <utility>
#include <vector>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/Md5.h"
#include "common/RegistryStore.h"
#include "filter/FilterPlatform.h"

namespace {

// What the tool's key set-up creates; the filter records nothing without them.
constexpr const wchar_t* kDemoKeys[] = {kKeyRules,       kKeyRulesOnce, kKeyRulesOld,  kKeyApps,
                                        kKeyConnections, kKeyEvents,    kKeyTraffData, kKeySettings};

// The settings every run sets (the block mode and the guard state).
constexpr const wchar_t* kDemoSettings[] = {kValueTrafBlockMode, kValueGuardState};

// This program's application key: the filter records the demonstration's
// connections under it.
std::wstring OwnKey() {
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return GetPathHash(std::wstring(exe, n));
}

// The keys a run writes or deletes as a whole: this program's rules and
// question and the address rule...
std::vector<std::wstring> RuleKeys() {
    const std::wstring own = OwnKey();
    return {StorePath(kKeyRules, own), StorePath(kKeyRulesOnce, own), StorePath(kKeyRulesOld, own),
            StorePath(kKeyRules, GetAddressKey(kDemoRemoteAddress, 0))};
}

// ... and what the filter keeps for this program across its processes.
std::vector<std::wstring> CounterKeys() {
    const std::wstring own = OwnKey();
    return {StorePath(kKeyTraffData, own), StorePath(kKeyApps, own)};
}

const wchar_t kDigits[] = L"0123456789abcdef";

// Paths and names in a word: letters, digits and "\_-." as they are, every
// other UTF-16 unit as "%" and four hexadecimal digits, so that no word holds
// a space or a colon.
std::wstring Escape(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'\\' ||
            c == L'_' || c == L'-' || c == L'.') {
            out += c;
            continue;
        }
        out += L'%';
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 15];
    }
    return out;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool Unescape(const std::wstring& word, std::wstring& text) {
    text.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != L'%') {
            text += word[i];
            continue;
        }
        if (i + 4 >= word.size()) return false;
        unsigned unit = 0;
        for (size_t k = 1; k <= 4; ++k) {
            const int d = HexDigit(word[i + k]);
            if (d < 0) return false;
            unit = unit * 16 + static_cast<unsigned>(d);
        }
        text += static_cast<wchar_t>(unit);
        i += 4;
    }
    return true;
}

std::wstring Hex(const std::vector<BYTE>& data) {
    std::wstring out;
    for (BYTE b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

bool Unhex(const std::wstring& text, std::vector<BYTE>& data) {
    data.clear();
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        data.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
}

// "value:<path>:<name>:<type>:<bytes in hex>" for a value that exists.
std::wstring ValueWord(HKEY key, const std::wstring& path, const std::wstring& name) {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return L"";
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return L"";
    data.resize(size);
    return L"value:" + Escape(path) + L":" + Escape(name) + L":" + std::to_wstring(type) + L":" + Hex(data);
}

// A key and everything below it, one word a key and one a value.
void DescribeKey(const std::wstring& path, std::wstring& words) {
    UniqueHKey key = StoreOpen(path);
    if (!key) return;
    words += L" key:" + Escape(path);
    for (const std::wstring& name : StoreListValues(path)) {
        const std::wstring word = ValueWord(key.get(), path, name);
        if (!word.empty()) words += L" " + word;
    }
    for (const std::wstring& sub : StoreKeySubkeys(key.get())) DescribeKey(StorePath(path, sub), words);
}

struct SavedValue {
    std::wstring path, name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// What the words tell.
struct Described {
    bool tree = false;
    std::set<std::wstring> keys;
    std::vector<SavedValue> values;
    std::set<std::wstring> records;
    int64_t since = INT64_MAX;  // missing: the words are not a description
    bool whole = true;          // every word was understood
};

Described Read(const std::wstring& words) {
    Described d;
    for (size_t at = 0; at < words.size();) {
        size_t end = words.find(L' ', at);
        if (end == std::wstring::npos) end = words.size();
        const std::wstring word = words.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        std::vector<std::wstring> parts;
        for (size_t from = 0;;) {
            const size_t colon = word.find(L':', from);
            parts.push_back(word.substr(from, colon == std::wstring::npos ? std::wstring::npos : colon - from));
            if (colon == std::wstring::npos) break;
            from = colon + 1;
        }
        std::wstring path;
        if (word == L"tree") {
            d.tree = true;
        } else if (parts[0] == L"key" && parts.size() == 2 && Unescape(parts[1], path)) {
            d.keys.insert(path);
        } else if (parts[0] == L"record" && parts.size() == 2 && Unescape(parts[1], path)) {
            d.records.insert(path);
        } else if (parts[0] == L"since" && parts.size() == 2 && !parts[1].empty()) {
            d.since = _wtoi64(parts[1].c_str());
        } else if (SavedValue v; parts[0] == L"value" && parts.size() == 5 && Unescape(parts[1], v.path) &&
                                 Unescape(parts[2], v.name) && !parts[3].empty() && Unhex(parts[4], v.data)) {
            v.type = static_cast<DWORD>(wcstoul(parts[3].c_str(), nullptr, 10));
            d.values.push_back(std::move(v));
        } else {
            d.whole = false;
        }
    }
    return d;
}

bool WriteValue(const SavedValue& v) {
    UniqueHKey key = StoreOpen(v.path, true, true);
    return key && RegSetValueExW(key.get(), v.name.c_str(), 0, v.type, v.data.data(),
                                 static_cast<DWORD>(v.data.size())) == ERROR_SUCCESS;
}

// This program's path, as the system names a running process's image.
std::wstring ImagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
}

// Whether another demonstration process that wrote under this pid still
// runs. The system gives an ended process's id to the next process at once
// (under Wine the very next one), so a process with that id that is not
// this program, a test's or the user's, does not count.
bool OtherRuns(DWORD pid) {
    if (pid == 0 || pid == GetCurrentProcessId()) return false;
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    if (WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return false;
    const std::wstring other = ImagePath(process.get()), own = ImagePath(GetCurrentProcess());
    return !other.empty() && _wcsicmp(other.c_str(), own.c_str()) == 0;
}

bool Below(const std::wstring& path, const std::wstring& root) {
    return path.size() >= root.size() && _wcsnicmp(path.c_str(), root.c_str(), root.size()) == 0 &&
           (path.size() == root.size() || path[root.size()] == L'\\');
}

// A key put back as the words describe it, or deleted when they do not name
// it; what could not be put back is added to the failures.
void PutBackKey(const std::wstring& root, const Described& d, std::wstring& failures) {
    StoreDeleteTree(root);
    for (const std::wstring& key : d.keys)
        if (Below(key, root) && !StoreCreateKey(key)) failures += L" the key " + key + L";";
    for (const SavedValue& v : d.values)
        if (Below(v.path, root) && !WriteValue(v)) failures += L" the value " + v.name + L" of " + v.path + L";";
}

bool Empty(const std::wstring& key) {
    return StoreKeyExists(key) && StoreListSubkeys(key).empty() && StoreListValues(key).empty();
}

}  // namespace

void MakeDemoKeys() {
    for (const wchar_t* key : kDemoKeys) StoreCreateKey(key);
}

std::wstring DescribeDemoTree() {
    std::wstring words = StoreKeyExists(L"") ? L"tree" : L"";
    for (const wchar_t* key : kDemoKeys)
        if (StoreKeyExists(key)) words += L" key:" + Escape(key);
    if (UniqueHKey settings = StoreOpen(kKeySettings))
        for (const wchar_t* name : kDemoSettings) {
            const std::wstring word = ValueWord(settings.get(), kKeySettings, name);
            if (!word.empty()) words += L" " + word;
        }
    for (const std::vector<std::wstring>& group : {RuleKeys(), CounterKeys()})
        for (const std::wstring& key : group) DescribeKey(key, words);
    const std::wstring prefix = OwnKey() + L"_";
    for (const std::wstring& sub : StoreListSubkeys(kKeyConnections))
        if (sub.compare(0, prefix.size(), prefix) == 0) words += L" record:" + Escape(StorePath(kKeyConnections, sub));
    words += L" since:" + std::to_wstring(DefaultFilterPlatform().localUnixSeconds());
    return words;
}

std::wstring PutBackDemoTree(const std::wstring& words) {
    const Described d = Read(words);
    // Words that DescribeDemoTree did not write (a run that could not read the
    // tree first) would have everything deleted: nothing is touched.
    if (d.since == INT64_MAX) return L"the words do not describe the tree: nothing was put back";
    std::wstring failures = d.whole ? L"" : L" some of the words were not understood;";
    const std::wstring own = OwnKey(), prefix = own + L"_";

    // The connections of ended demonstration processes (an interrupted run
    // never unloads the filter, which would remove them).
    bool running = false;
    for (const std::wstring& sub : StoreListSubkeys(kKeyConnections)) {
        const std::wstring path = StorePath(kKeyConnections, sub);
        if (sub.compare(0, prefix.size(), prefix) != 0 || d.records.count(path)) continue;
        if (OtherRuns(static_cast<DWORD>(_wtoi(sub.c_str() + prefix.size()))))
            running = true;
        else
            StoreDeleteTree(path);
    }

    // The events they recorded: "<time>_<program key>_<pid>_<socket>", dated
    // no earlier than the words.
    for (const std::wstring& sub : StoreListSubkeys(kKeyEvents)) {
        const size_t cut = sub.find(L'_');
        if (cut == std::wstring::npos || sub.compare(cut + 1, prefix.size(), prefix) != 0) continue;
        if (_wtoi64(sub.c_str()) < d.since) continue;
        if (!OtherRuns(static_cast<DWORD>(_wtoi(sub.c_str() + cut + 1 + prefix.size()))))
            StoreDeleteTree(StorePath(kKeyEvents, sub));
    }

    for (const std::wstring& key : RuleKeys()) PutBackKey(key, d, failures);
    if (!running)
        for (const std::wstring& key : CounterKeys()) PutBackKey(key, d, failures);

    for (const wchar_t* name : kDemoSettings) {
        const SavedValue* saved = nullptr;
        for (const SavedValue& v : d.values)
            if (v.path == kKeySettings && v.name == name) saved = &v;
        if (saved && !WriteValue(*saved))
            failures += L" the value " + std::wstring(name) + L" of " + kKeySettings + L";";
        else if (!saved)
            StoreDeleteValue(kKeySettings, name);
    }

    for (const wchar_t* key : kDemoKeys)
        if (!d.keys.count(key) && Empty(key)) StoreDeleteTree(key);
    if (!d.tree && Empty(L"")) {
        UniqueHKey software;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | kRegistryView, software.put()) ==
            ERROR_SUCCESS)
            RegDeleteKeyExW(software.get(), L"VantrelixFirewall", kRegistryView, 0);
    }
    if (!failures.empty()) failures.pop_back();  // the last ";"
    return failures.empty() ? failures : L"could not put back" + failures;
}
