// The product run out of process on its own registry tree: the user's tree
// and data folder saved and put back around the run, the tree as the tool's
// -ikeys leaves it, and the end of a started user interface.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "common/Constants.h"
#include "common/Folders.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"
#include "tests/support/SavedTree.h"
#include "tests/ui/ProcessSupport.h"

// The product's tree and data folder belong to the user of the prefix. A
// program that must run the product on them (the out-of-process tests, the
// benchmark) holds one of these: it copies both aside when made and puts
// them back as they were when it goes. The copies live beside the originals
// until then, so a run that crashed is put right by the next one, which
// finds them first.
class SavedProductData {
public:
    explicit SavedProductData(std::wstring dataFolder = GetDataFolder(false)) : folder_(std::move(dataFolder)) {
        Save(folder_);
    }
    ~SavedProductData() { Restore(folder_); }
    SavedProductData(const SavedProductData&) = delete;
    SavedProductData& operator=(const SavedProductData&) = delete;

    // Where the copies wait (the tree's copy under "tree", the folder's under
    // "files"); a missing one means there was nothing to save.
    static std::wstring BackupKey() { return GetStoreRoot().path + L" (saved by a test)"; }
    static std::wstring BackupFolder(std::wstring folder) {
        if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
        return folder + L" (saved by a test)\\";
    }

    // Copies the tree and the data folder (ending in a backslash) aside, after
    // putting back what a crashed run left there.
    static void Save(const std::wstring& folder) {
        Restore(folder);
        UniqueHKey backup = Open(GetStoreRoot().hive, BackupKey(), true);
        if (!backup) return;
        if (UniqueHKey tree = StoreOpen(L""))
            if (UniqueHKey copy = Open(backup.get(), L"tree", true)) RegCopyTreeW(tree.get(), nullptr, copy.get());
        if (folder.empty()) return;
        if (DirectoryExistsW(folder))
            CopyFiles(folder, BackupFolder(folder) + L"files\\");
        else
            ForceDirectoriesW(BackupFolder(folder));
    }

    // Puts back a saved tree and data folder, if any were saved.
    static void Restore(const std::wstring& folder) {
        const StoreRoot root = GetStoreRoot();
        if (UniqueHKey backup = Open(root.hive, BackupKey(), false)) {
            // Only what the run changed is put back: the keys it left alone
            // keep their security.
            if (UniqueHKey copy = Open(backup.get(), L"tree", false))
                PutSavedKeyBack(root.hive, ReadSavedKey(copy.get(), root.path));
            else
                StoreDeleteTree(L"");
            RegDeleteTreeW(backup.get(), nullptr);
            backup.reset();
            RegDeleteKeyExW(root.hive, BackupKey().c_str(), kRegistryView, 0);
        }
        if (folder.empty()) return;
        const std::wstring saved = BackupFolder(folder);
        if (!DirectoryExistsW(saved)) return;
        DeleteFiles(folder);
        if (DirectoryExistsW(saved + L"files"))
            CopyFiles(saved + L"files\\", folder);
        else
            RemoveDirectoryW(folder.c_str());
        DeleteFiles(saved + L"files\\");
        RemoveDirectoryW((saved + L"files").c_str());
        RemoveDirectoryW(saved.c_str());
    }

private:
    std::wstring folder_;

    // A key in the 32-bit view, as the product's are; empty when it cannot
    // be opened (or made, with create set).
    static UniqueHKey Open(HKEY parent, const std::wstring& path, bool create) {
        HKEY key = nullptr;
        const REGSAM access = KEY_ALL_ACCESS | kRegistryView;
        const LSTATUS status =
            create ? RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr)
                   : RegOpenKeyExW(parent, path.c_str(), 0, access, &key);
        return UniqueHKey(status == ERROR_SUCCESS ? key : nullptr);
    }

    // The files directly in a folder (the data folder holds no subfolders).
    template <class F>
    static void ForEachFile(const std::wstring& folder, F each) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return;
        UniqueFind owner(find);
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) each(std::wstring(found.cFileName));
        } while (FindNextFileW(find, &found));
    }
    static void CopyFiles(const std::wstring& from, const std::wstring& to) {
        ForceDirectoriesW(to);
        ForEachFile(from,
                    [&](const std::wstring& name) { CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE); });
    }
    static void DeleteFiles(const std::wstring& folder) {
        ForEachFile(folder, [&](const std::wstring& name) {
            SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((folder + name).c_str());
        });
    }
};

// The tree as the tool's -ikeys leaves it, asking about unknown programs,
// with protection on. Only under a SavedProductData.
inline void ResetProductTree() {
    StoreDeleteTree(L"");
    for (const wchar_t* key : {kKeyRulesOld, kKeyApps, kKeyTraffData, kKeyConnections, kKeyEvents, kKeySettings})
        StoreCreateKey(key);
    StoreWriteString(kKeySettings, L"TrafBlockMode", L"1");
    StoreWriteString(kKeySettings, L"GuardState", L"1");
}

// The kill request, as the tool's -killui sends it; a program that does not
// go in time is ended with the child.
inline void EndUserInterface(ChildProcess& ui) {
    UniqueHandle kill(CreateMutexW(nullptr, TRUE, kKillRequestMutexName));
    ui.WaitForExit(5000);
    ui.Stop();
}
