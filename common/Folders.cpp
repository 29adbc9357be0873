#include "common/Folders.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

namespace {

std::mutex g_lock;
std::wstring g_dataFolder;  // the kept data folder
ShellFolderSource g_source = nullptr;

std::wstring WithBackslash(std::wstring s) {
    if (s.empty() || s.back() != L'\\') s += L'\\';
    return s;
}

}  // namespace

std::wstring GetSpecialFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) buf[0] = 0;
    return WithBackslash(buf);
}

std::wstring GetShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE)) return {};
    return buf;
}

bool DirectoryExistsW(const std::wstring& path) {
    if (path.empty()) return false;
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectoriesW(const std::wstring& path) {
    std::wstring dir = path;
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    if (dir.empty() || DirectoryExistsW(dir)) return !dir.empty();
    size_t cut = dir.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && !ForceDirectoriesW(dir.substr(0, cut))) return false;
    return CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void SetShellFolderSource(ShellFolderSource source) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_source = source;
    g_dataFolder.clear();
}

std::wstring GetDataFolder(bool create) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (DirectoryExistsW(g_dataFolder)) return g_dataFolder;

    std::wstring folder = g_source ? g_source(CSIDL_COMMON_DOCUMENTS) : GetShellFolder(CSIDL_COMMON_DOCUMENTS);
    if (!folder.empty()) {
        folder = WithBackslash(folder) + L"VantrelixFirewall\\";
        if (create && !DirectoryExistsW(folder)) ForceDirectoriesW(folder);
    }
    g_dataFolder = folder;
    return folder;
}
