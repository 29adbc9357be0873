/*
 * Empties a folder depth-first and, when asked, removes the folder itself. Read-only attributes
 * are cleared before each delete, and reparse points are removed as entries without being entered.
 * The result is only the last entry's outcome; removing the folder itself does not change it.
 */
#include "ui/app/FolderTree.h"

#include <windows.h>

#include "common/Handles.h"

namespace {

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

std::wstring WithoutTrailingDelimiter(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

bool DeleteFolderTree(const std::wstring& folder, bool remove) {
    std::wstring base = WithoutTrailingDelimiter(folder);
    bool result = true;
    try {
        WIN32_FIND_DATAW data;
        // The search handle closes with find. A folder that cannot be listed skips the loop and
        // leaves result true.
        UniqueFind find(FindFirstFileW((base + L"\\*.*").c_str(), &data));
        if (find) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring path = base + L"\\" + name;
                DWORD attributes = data.dwFileAttributes;
                // This runs before the delete, because DeleteFileW and RemoveDirectoryW refuse
                // read-only entries.
                ClearReadOnly(path, attributes);
                if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                    result = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str())
                                                                     : DeleteFileW(path.c_str());
                } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // Subfolders are emptied and then removed by the same call with remove set.
                    result = DeleteFolderTree(path, true);
                } else {
                    result = DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find.get(), &data));
        }
        if (remove) {
            DWORD attributes = GetFileAttributesW(base.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) ClearReadOnly(base, attributes);
            // Its outcome is not recorded in result.
            RemoveDirectoryW(base.c_str());
        }
    } catch (...) {
        return false;
    }
    return result;
}
