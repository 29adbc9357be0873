/*
 * Finds shell folders and builds the shared data folder under Common Documents, creating missing
 * directories on request. GetDataFolder keeps its last result in g_dataFolder under g_lock and
 * rebuilds it once that directory is gone. SetShellFolderSource swaps the lookup and clears the
 * kept value, so the next call uses the new source. Shell functions are resolved by name from a
 * library loaded on first use.
 */
#include "common/Folders.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

namespace {

std::mutex g_lock;
std::wstring g_dataFolder;  // the kept data folder
ShellFolderSource g_source = nullptr;

// The shell library is loaded at the first folder lookup, not with the
// provider: only log writes need it, and loading it costs every program
// that uses sockets a noticeable part of its start.
template <class Proc>
Proc ShellProc(const char* name) {
    // A function-local static is initialized once even with concurrent callers; the module is
    // never freed, so resolved pointers stay valid.
    static HMODULE shell = LoadLibraryW(L"shell32.dll");  // kept for the process
    return shell ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(shell, name))) : nullptr;
}

std::wstring WithBackslash(std::wstring s) {
    if (s.empty() || s.back() != L'\\') s += L'\\';
    return s;
}

}  // namespace

std::wstring GetSpecialFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    auto getFolderPath = ShellProc<decltype(&SHGetFolderPathW)>("SHGetFolderPathW");
    if (!getFolderPath || FAILED(getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) buf[0] = 0;
    return WithBackslash(buf);
}

std::wstring GetShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    auto getSpecialFolderPath = ShellProc<decltype(&SHGetSpecialFolderPathW)>("SHGetSpecialFolderPathW");
    if (!getSpecialFolderPath || !getSpecialFolderPath(nullptr, buf, csidl, FALSE)) return {};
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
    // The trailing separators stripped above never go below three characters, so "C:\" keeps its
    // root. An existing directory ends the recursion with true; an empty path gives false.
    if (dir.empty() || DirectoryExistsW(dir)) return !dir.empty();
    size_t cut = dir.find_last_of(L"\\/");
    // Parents are made first: "C:\a\b" creates "C:\a" before "C:\a\b". The check cut > 0 stops
    // recursion on an empty prefix for a path such as "\x".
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
    // An empty kept value fails DirectoryExistsW, so the first call, and any call after the folder
    // was deleted, falls through to a fresh lookup.
    if (DirectoryExistsW(g_dataFolder)) return g_dataFolder;

    std::wstring folder = g_source ? g_source(CSIDL_COMMON_DOCUMENTS) : GetShellFolder(CSIDL_COMMON_DOCUMENTS);
    if (!folder.empty()) {
        folder = WithBackslash(folder) + L"VantrelixFirewall\\";
        if (create && !DirectoryExistsW(folder)) ForceDirectoriesW(folder);
    }
    g_dataFolder = folder;
    return folder;
}
