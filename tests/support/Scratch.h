// Scratch places for tests: a temporary folder and a registry root, both
// removed again when the test ends.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"

// A fresh folder under %TEMP%, deleted with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::wstring& tag = L"vx") {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static LONG counter = 0;
        path_ = std::wstring(temp) + tag + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
        Remove(path_);
        ForceDirectoriesW(path_);
    }
    ~ScratchDir() { Remove(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // With a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

    static void Remove(const std::wstring& folder) {
        std::wstring from = folder;
        while (!from.empty() && from.back() == L'\\') from.pop_back();
        from.push_back(L'\0');  // double-terminated list
        SHFILEOPSTRUCTW op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }

private:
    std::wstring path_;
};

// Deletes HKCU\<path> with everything below it, then each key above it that
// is left empty, up to HKCU\Software: a test's scratch key leaves no trace,
// while a parent that holds another running test's key keeps it and stays
// (the registry refuses to delete a key that has subkeys).
inline void DeleteScratchKey(std::wstring path) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    for (size_t cut; (cut = path.find_last_of(L'\\')) != std::wstring::npos;) {
        path.resize(cut);
        if (_wcsicmp(path.c_str(), L"Software") == 0) return;
        UniqueHKey parent;
        DWORD values = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | kRegistryView, parent.put()) !=
                ERROR_SUCCESS ||
            RegQueryInfoKeyW(parent.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            values != 0)
            return;
        parent.reset();
        if (RegDeleteKeyExW(HKEY_CURRENT_USER, path.c_str(), kRegistryView, 0) != ERROR_SUCCESS) return;
    }
}

// Points the store at HKCU\Software\VantrelixTests\<tag>_<pid> for the
// lifetime of the object, and deletes that key afterwards (with the
// VantrelixTests key when no other test has one there).
class ScratchRegistry {
public:
    explicit ScratchRegistry(const std::wstring& tag = L"store")
        : path_(L"Software\\VantrelixTests\\" + tag + L"_" + std::to_wstring(GetCurrentProcessId())) {
        SetStoreRoot(HKEY_CURRENT_USER, path_);
        Wipe();
        StoreCreateKey(L"");
    }
    ~ScratchRegistry() {
        DeleteScratchKey(path_);
        ResetStoreRoot();
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    const std::wstring& path() const { return path_; }

private:
    void Wipe() {
        UniqueHKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VantrelixTests", 0, KEY_ALL_ACCESS | kRegistryView,
                          key.put()) == ERROR_SUCCESS)
            RegDeleteTreeW(key.get(), path_.substr(path_.find_last_of(L'\\') + 1).c_str());
        else
            key.release();  // nothing was opened
    }
    std::wstring path_;
};
