/*
 * Builds the error and trace log paths in the data folder and appends stamped lines to them. The
 * g_logging switch gates writes, and the two file names are kept under g_namesLock and rebuilt
 * once their folder is gone. Each line opens the file in append mode, writes, and closes it when
 * the handle wrapper leaves scope.
 */
#include "common/LogWriter.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "common/Folders.h"
#include "common/Handles.h"
#include "common/Text.h"

namespace {

std::atomic<bool> g_logging{kLoggingSwitch};
std::mutex g_namesLock;
std::wstring g_errorLog;
std::wstring g_lspLog;

// Keeps the trailing separator: "C:\d\Error.log" gives "C:\d\", and a bare name gives "".
std::wstring FolderOf(const std::wstring& file) {
    size_t cut = file.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

}  // namespace

bool LoggingEnabled() { return g_logging.load(); }
void SetLoggingForTests(bool on) { g_logging = on; }

void ResetLogFileNames() {
    std::lock_guard<std::mutex> guard(g_namesLock);
    g_errorLog.clear();
    g_lspLog.clear();
}

std::wstring GetErrorLogFile() {
    std::lock_guard<std::mutex> guard(g_namesLock);
    if (!g_errorLog.empty() && DirectoryExistsW(FolderOf(g_errorLog))) return g_errorLog;
    std::wstring folder = GetDataFolder(true);
    if (!folder.empty()) g_errorLog = folder + L"Error.log";
    return g_errorLog;
}

std::wstring GetLspLogFile(const std::wstring& hostExePath) {
    std::lock_guard<std::mutex> guard(g_namesLock);
    // A kept ALL.log name is never reused, so the first call with a known host path switches to
    // that program's file. A kept program-specific name is returned whatever hostExePath is
    // passed.
    if (!g_lspLog.empty() && DirectoryExistsW(FolderOf(g_lspLog)) &&
        g_lspLog.find(L"ALL.log") == std::wstring::npos)
        return g_lspLog;
    std::wstring folder = GetDataFolder(true);
    if (folder.empty()) return g_lspLog;
    std::wstring name = folder + L"lsp\\";
    if (!DirectoryExistsW(name)) ForceDirectoriesW(name);
    name += hostExePath.empty() ? L"ALL.log" : ExtractFileNamePart(hostExePath) + L".log";
    g_lspLog = name;
    return name;
}

void WriteLogLine(const std::wstring& file, const std::wstring& text, bool stamp) {
    if (file.empty()) return;
    std::wstring folder = FolderOf(file);
    if (!folder.empty() && !DirectoryExistsW(folder)) ForceDirectoriesW(folder);

    // FILE_APPEND_DATA puts every write at the end, and the share flags let other processes keep
    // the same log open.
    UniqueFile h(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return;

    std::wstring line;
    if (stamp) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        wchar_t prefix[32];
        // Day comes before month: 5 March at 14:07:09 gives "[05.03 14:07:09] ".
        swprintf(prefix, 32, L"[%02u.%02u %02u:%02u:%02u] ", t.wDay, t.wMonth, t.wHour, t.wMinute, t.wSecond);
        line = prefix;
    }
    line += text;
    line += L"\r\n";
    std::string bytes = WideToCodePage(line, CP_ACP);
    DWORD written = 0;
    WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void WriteLog(const std::wstring& file, const std::wstring& text, bool quiet) {
    if (!LoggingEnabled() || quiet) return;
    try {
        WriteLogLine(file, text, true);
    } catch (...) {
        // A log line is never worth failing the caller.
    }
}

void WriteErrorLog(const std::wstring& text, bool quiet) {
    // Checking the switch before GetErrorLogFile keeps the data folder from being created while
    // logging is off.
    if (!LoggingEnabled() || quiet) return;
    try {
        WriteLog(GetErrorLogFile(), text, quiet);
    } catch (...) {
    }
}
