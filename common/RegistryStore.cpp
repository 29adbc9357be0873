/*
 * Wraps registry access for a store rooted at one hive and path, which tests can move with
 * SetStoreRoot. Path-based calls join the root path and a subkey through StorePath, open the key
 * with StoreOpen, act, and close it as the wrapper leaves scope. HKEY-based calls work on a key
 * the caller already holds. String reads tolerate values that grow between calls by retrying with
 * larger buffers, and StoreChangeWatch arms an event on a key so callers can tell whether it
 * changed since.
 */
#include "common/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/Constants.h"

namespace {

std::mutex g_rootLock;
// The root is read and replaced under g_rootLock. Each reader takes a copy, so a later
// SetStoreRoot does not affect a key already opened.
StoreRoot g_root{HKEY_LOCAL_MACHINE, kRegistryRoot};

std::wstring FullPath(const std::wstring& sub) { return StorePath(GetStoreRoot().path, sub); }

// Splits "a\b\c" into "a\b" and "c".
void SplitLast(const std::wstring& path, std::wstring& parent, std::wstring& leaf) {
    // "a\b\c" gives "a\b" and "c"; a path with no backslash gives an empty parent and the whole
    // path as leaf.
    size_t cut = path.find_last_of(L'\\');
    parent = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    leaf = cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace

void SetStoreRoot(HKEY hive, const std::wstring& path) {
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_root = StoreRoot{hive, path};
}

void ResetStoreRoot() { SetStoreRoot(HKEY_LOCAL_MACHINE, kRegistryRoot); }

StoreRoot GetStoreRoot() {
    std::lock_guard<std::mutex> guard(g_rootLock);
    return g_root;
}

// Either side may be empty: ("Root", "") gives "Root" and ("", "Apps") gives "Apps"; otherwise one
// backslash joins them.
std::wstring StorePath(const std::wstring& a, const std::wstring& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + L"\\" + b;
}

UniqueHKey StoreOpen(const std::wstring& sub, bool write, bool create) {
    HKEY hive = GetStoreRoot().hive;
    std::wstring path = FullPath(sub);
    // Read access is always requested. Write adds KEY_WRITE, and kRegistryView is added to every
    // open.
    REGSAM access = KEY_READ | (write ? KEY_WRITE : 0) | kRegistryView;
    UniqueHKey key;
    // With create set, RegCreateKeyExW opens the key or makes it along with any missing parents;
    // without it, a missing key fails.
    LSTATUS rc = create ? RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                          key.put(), nullptr)
                        : RegOpenKeyExW(hive, path.c_str(), 0, access, key.put());
    // On failure the out value is dropped with release, not reset, so nothing the failed call left
    // there reaches RegCloseKey.
    if (rc != ERROR_SUCCESS) key.release();
    return key;
}

// Opens a child of a key the caller holds, without the store root and without creating it.
UniqueHKey StoreOpenBelow(HKEY parent, const std::wstring& name, bool write) {
    UniqueHKey key;
    const REGSAM access = KEY_READ | (write ? KEY_WRITE : 0) | kRegistryView;
    if (RegOpenKeyExW(parent, name.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

bool StoreKeyExists(const std::wstring& sub) { return static_cast<bool>(StoreOpen(sub)); }

bool StoreCreateKey(const std::wstring& sub) { return static_cast<bool>(StoreOpen(sub, true, true)); }

DWORD StoreValueType(const std::wstring& sub, const std::wstring& name) {
    UniqueHKey key = StoreOpen(sub);
    DWORD type = REG_NONE;
    // REG_NONE also stands for a missing key or a missing value.
    if (!key || RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return REG_NONE;
    return type;
}

bool StoreValueExists(const std::wstring& sub, const std::wstring& name) {
    UniqueHKey key = StoreOpen(sub);
    return key && RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::wstring StoreReadString(const std::wstring& sub, const std::wstring& name) {
    UniqueHKey key = StoreOpen(sub);
    return key ? StoreReadKeyString(key.get(), name.c_str()) : std::wstring();
}

DWORD StoreReadDword(const std::wstring& sub, const std::wstring& name, DWORD def) {
    UniqueHKey key = StoreOpen(sub);
    if (!key) return def;
    DWORD type = 0, value = 0, size = sizeof value;
    // def is returned on any read error, on a non-DWORD type, or on a size other than four bytes.
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return def;
    return value;
}

bool StoreWriteString(const std::wstring& sub, const std::wstring& name, const std::wstring& value, bool create) {
    UniqueHKey key = StoreOpen(sub, true, create);
    if (!key) return false;
    // The size includes the terminating null, so "ab" is written as 6 bytes.
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
           ERROR_SUCCESS;
}

bool StoreWriteDword(const std::wstring& sub, const std::wstring& name, DWORD value, bool create) {
    UniqueHKey key = StoreOpen(sub, true, create);
    if (!key) return false;
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

std::vector<std::wstring> StoreListSubkeys(const std::wstring& sub) {
    UniqueHKey key = StoreOpen(sub);
    return key ? StoreKeySubkeys(key.get()) : std::vector<std::wstring>();
}

std::vector<std::wstring> StoreListValues(const std::wstring& sub) {
    std::vector<std::wstring> names;
    UniqueHKey key = StoreOpen(sub);
    if (!key) return names;
    DWORD maxLen = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    // maxLen excludes the terminating null, hence the extra character.
    std::wstring name(maxLen + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        LSTATUS rc = RegEnumValueW(key.get(), i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {  // a longer name arrived meanwhile
            name.resize(name.size() * 2 + 256);
            // The --i undoes the loop's ++i so the same index is asked again; at index 0 the
            // unsigned wrap brings it back to 0.
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), len);
    }
    return names;
}

bool StoreDeleteValue(const std::wstring& sub, const std::wstring& name) {
    UniqueHKey key = StoreOpen(sub, true);
    return key && RegDeleteValueW(key.get(), name.c_str()) == ERROR_SUCCESS;
}

// Success is judged by reading back whether the key is gone, not by the delete call's result. If
// the parent cannot be opened, the call succeeds only when the key already does not exist. An
// empty leaf, from an empty full path or one ending in a backslash, returns false.
bool StoreDeleteTree(const std::wstring& sub) {
    std::wstring parent, leaf;
    SplitLast(FullPath(sub), parent, leaf);
    if (leaf.empty()) return false;
    UniqueHKey key;
    if (RegOpenKeyExW(GetStoreRoot().hive, parent.c_str(), 0, KEY_ALL_ACCESS | kRegistryView, key.put()) !=
        ERROR_SUCCESS) {
        key.release();
        return !StoreKeyExists(sub);
    }
    RegDeleteTreeW(key.get(), leaf.c_str());
    return !StoreKeyExists(sub);
}

namespace {

// Stored strings may carry one or more trailing nulls, or none; all of them are dropped.
void TrimNulls(std::wstring& text) {
    while (!text.empty() && text.back() == L'\0') text.pop_back();
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

StoreGet StoreKeyString(HKEY key, const wchar_t* name, std::wstring& value) {
    // Most values fit a small buffer: one call instead of two.
    wchar_t small[264];
    // One character of the 264 is held back from the size given to the query. A value that fits is
    // read in one call. Any error other than ERROR_MORE_DATA, including access denied, counts as
    // Missing.
    DWORD type = 0, size = sizeof small - sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(small), &size);
    if (status == ERROR_SUCCESS) {
        if (!IsText(type)) return StoreGet::WrongType;
        value.assign(small, size / sizeof(wchar_t));
        TrimNulls(value);
        return StoreGet::Ok;
    }
    if (status != ERROR_MORE_DATA) return StoreGet::Missing;
    if (!IsText(type)) return StoreGet::WrongType;
    // The value can grow between the calls: retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // size is in bytes, and one extra character is added: 1000 bytes gives 501 characters, a
        // 1002-byte buffer. After four rounds that each meet a larger value, the call returns
        // Failed.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {
            size = bytes;
            continue;
        }
        if (rc != ERROR_SUCCESS) return StoreGet::Failed;
        if (!IsText(type)) return StoreGet::WrongType;
        buffer.resize(bytes / sizeof(wchar_t));
        TrimNulls(buffer);
        value = std::move(buffer);
        return StoreGet::Ok;
    }
    return StoreGet::Failed;
}

std::wstring StoreReadKeyString(HKEY key, const wchar_t* name) {
    std::wstring value;
    return StoreKeyString(key, name, value) == StoreGet::Ok ? value : std::wstring();
}

StoreGet StoreKeyDword(HKEY key, const wchar_t* name, DWORD& value) {
    DWORD type = 0, data = 0, size = sizeof data;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    // ERROR_MORE_DATA means the value is longer than four bytes, so it is reported as the wrong
    // type rather than as missing.
    if (rc == ERROR_MORE_DATA) return StoreGet::WrongType;
    if (rc != ERROR_SUCCESS) return StoreGet::Missing;
    if (type != REG_DWORD || size != sizeof data) return StoreGet::WrongType;
    value = data;
    return StoreGet::Ok;
}

bool StoreWriteKeyString(HKEY key, const wchar_t* name, const std::wstring& value) {
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
}

bool StoreWriteKeyDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool StoreDeleteKeyValue(HKEY key, const wchar_t* name) { return RegDeleteValueW(key, name) == ERROR_SUCCESS; }

std::vector<StoreNamedText> StoreKeyTexts(HKEY key) {
    std::vector<StoreNamedText> values;
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return values;
    values.reserve(count);
    std::vector<wchar_t> name(maxName + 2);
    std::vector<BYTE> data(maxData + sizeof(wchar_t) * 2);
    // Enumeration runs until RegEnumValueW fails, normally with ERROR_NO_MORE_ITEMS. grown counts
    // buffer growths over the whole loop, not per index: after four, a further ERROR_MORE_DATA
    // ends the list. Non-text values are listed with empty text.
    for (DWORD i = 0, grown = 0;;) {
        DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()), type = 0;
        const LSTATUS rc = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        if (rc == ERROR_MORE_DATA && grown++ < 4) {  // written to since the size was asked
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 1024);
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        StoreNamedText& v = values.emplace_back();
        v.name.assign(name.data(), nameLength);
        if (IsText(type)) {
            v.text.assign(reinterpret_cast<const wchar_t*>(data.data()), dataLength / sizeof(wchar_t));
            TrimNulls(v.text);
        }
        ++i;
    }
    return values;
}

std::vector<std::wstring> StoreKeySubkeys(HKEY key) {
    std::vector<std::wstring> names;
    wchar_t name[256];  // registry key names are at most 255 characters
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        // Enumeration stops at the first error, which is normally the end of the list.
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// written receives the key's last write time; the class and security descriptor are not requested.
bool StoreQueryKeyInfo(HKEY key, StoreKeyInfo& info) {
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &info.subkeys, nullptr, nullptr, &info.values,
                            &info.maxName, &info.maxData, nullptr, &info.written) == ERROR_SUCCESS;
}

std::vector<StoreNamedValue> StoreKeyValues(HKEY key, const StoreKeyInfo& info) {
    std::vector<StoreNamedValue> values;
    values.reserve(info.values);
    std::vector<wchar_t> name(info.maxName + 2);
    // The buffer is never smaller than a DWORD plus two characters.
    std::vector<BYTE> data(std::max<size_t>(info.maxData, sizeof(DWORD)) + sizeof(wchar_t) * 2);
    // Values added after info was asked wait for the next read: they moved
    // the key's write time.
    for (DWORD i = 0, grown = 0; i < info.values;) {
        DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()), type = 0;
        const LSTATUS rc = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        if (rc == ERROR_MORE_DATA && grown++ < 4) {  // written to since the size was asked
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 1024);
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        StoreNamedValue& v = values.emplace_back();
        v.name.assign(name.data(), nameLength);
        v.type = type;
        if (IsText(type)) {
            v.text.assign(reinterpret_cast<const wchar_t*>(data.data()), dataLength / sizeof(wchar_t));
            TrimNulls(v.text);
        } else if (type == REG_DWORD && dataLength == sizeof(DWORD)) {
            // number is set only for a REG_DWORD of exactly four bytes; other non-text types keep
            // only their name and type.
            std::memcpy(&v.number, data.data(), sizeof(DWORD));
        }
        ++i;
    }
    return values;
}

bool StoreChangeWatch::Arm(HKEY key) {
    // armed_ is cleared first, so any failure below leaves Changed reporting true.
    armed_ = false;
    // The manual-reset event is made once and reused. It is reset before each arming so that an
    // earlier signal is not mistaken for a new one.
    if (!event_) event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event_ || !ResetEvent(event_.get())) return false;
    // Watches the key and its subtree for added or deleted subkeys and for value changes. The last
    // TRUE makes the call return at once and signal the event later.
    armed_ = RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event_.get(),
                                     TRUE) == ERROR_SUCCESS;
    return armed_;
}

// An unarmed watch always reports a change, so the caller reads again; otherwise the event is
// polled without waiting.
bool StoreChangeWatch::Changed() const { return !armed_ || WaitForSingleObject(event_.get(), 0) != WAIT_TIMEOUT; }
