#include "common/RegistryStore.h"

#include <mutex>

#include "common/Constants.h"

namespace {

std::mutex g_rootLock;
StoreRoot g_root{HKEY_LOCAL_MACHINE, kRegistryRoot};

std::wstring FullPath(const std::wstring& sub) { return StorePath(GetStoreRoot().path, sub); }

// Splits "a\b\c" into "a\b" and "c".
void SplitLast(const std::wstring& path, std::wstring& parent, std::wstring& leaf) {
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

std::wstring StorePath(const std::wstring& a, const std::wstring& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + L"\\" + b;
}

UniqueHKey StoreOpen(const std::wstring& sub, bool write, bool create) {
    HKEY hive = GetStoreRoot().hive;
    std::wstring path = FullPath(sub);
    REGSAM access = KEY_READ | (write ? KEY_WRITE : 0) | kRegistryView;
    UniqueHKey key;
    LSTATUS rc = create ? RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                          nullptr, key.put(), nullptr)
                        : RegOpenKeyExW(hive, path.c_str(), 0, access, key.put());
    if (rc != ERROR_SUCCESS) key.release();
    return key;
}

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
    if (!key) return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // The value can grow between the two calls: retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
        LSTATUS rc = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(buf.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {
            size = bytes;
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
        buf.resize(bytes / sizeof(wchar_t));
        while (!buf.empty() && buf.back() == L'\0') buf.pop_back();
        return buf;
    }
    return {};
}

DWORD StoreReadDword(const std::wstring& sub, const std::wstring& name, DWORD def) {
    UniqueHKey key = StoreOpen(sub);
    if (!key) return def;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return def;
    return value;
}

bool StoreWriteString(const std::wstring& sub, const std::wstring& name, const std::wstring& value, bool create) {
    UniqueHKey key = StoreOpen(sub, true, create);
    if (!key) return false;
    DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool StoreWriteDword(const std::wstring& sub, const std::wstring& name, DWORD value, bool create) {
    UniqueHKey key = StoreOpen(sub, true, create);
    if (!key) return false;
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

std::vector<std::wstring> StoreListSubkeys(const std::wstring& sub) {
    std::vector<std::wstring> names;
    UniqueHKey key = StoreOpen(sub);
    if (!key) return names;
    wchar_t name[256];  // registry key names are at most 255 characters
    for (DWORD i = 0;; ++i) {
        DWORD len = 256;
        LSTATUS rc = RegEnumKeyExW(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name, len);
    }
    return names;
}

std::vector<std::wstring> StoreListValues(const std::wstring& sub) {
    std::vector<std::wstring> names;
    UniqueHKey key = StoreOpen(sub);
    if (!key) return names;
    DWORD maxLen = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxLen,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    std::wstring name(maxLen + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        LSTATUS rc = RegEnumValueW(key.get(), i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {  // a longer name arrived meanwhile
            name.resize(name.size() * 2 + 256);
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
