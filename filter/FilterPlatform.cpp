/*
 * Builds the platform the product runs on. Each function pointer wraps one Windows or Winsock
 * call, and the store is HKEY_LOCAL_MACHINE under kRegistryRoot. commonDocuments is left null, and
 * every timing keeps the default from FilterPlatform.
 */
#include "filter/FilterPlatform.h"

#include "common/Constants.h"
#include "common/LogWriter.h"

namespace {

int EnumProtocols(WSAPROTOCOL_INFOW* buffer, DWORD* length, int* error) {
    return WSCEnumProtocols(nullptr, buffer, length, error);
}

int GetProviderPath(GUID* providerId, wchar_t* path, int* length, int* error) {
    return WSCGetProviderPath(providerId, path, length, error);
}

// GetModuleFileNameW returns the full buffer size when it truncates, so only n < size is complete.
// The buffer grows 260, 520, … 33280, and at that size a still truncated path gives "".
std::wstring HostExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

DWORD ProcessId() { return GetCurrentProcessId(); }

// GetSystemDirectoryW names the same folder as CSIDL_SYSTEM and, unlike the
// shell, is safe to call while the loader runs our attach.
std::wstring SystemFolder() {
    wchar_t buf[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    // A result of MAX_PATH or more reports a buffer that was too small: the folder is then empty
    // and becomes "\".
    std::wstring folder = (n > 0 && n < MAX_PATH) ? std::wstring(buf, n) : std::wstring();
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

DWORD TickCount() { return GetTickCount(); }

void SleepMs(DWORD ms) { Sleep(ms); }

// Whole seconds from 1970-01-01 00:00 to now, both on the local clock.
int64_t LocalUnixSeconds() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft)) return 0;
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    const int64_t kEpoch = 116444736000000000LL;  // 1970 in 100 ns units since 1601
    int64_t diff = static_cast<int64_t>(t.QuadPart) - kEpoch;
    int64_t secs = diff / 10000000;
    // Rounds down for times before 1970: a diff of -5 gives -1, not 0.
    if (diff < 0 && diff % 10000000 != 0) --secs;
    return secs;
}

// Nothing is written while logging is off. Trace lines go to the program's own log file, the
// others to the error log.
void Log(bool trace, const std::wstring& hostExePath, const std::wstring& text) {
    if (!LoggingEnabled()) return;
    if (trace)
        WriteLog(GetLspLogFile(hostExePath), text);
    else
        WriteErrorLog(text);
}

}  // namespace

FilterPlatform DefaultFilterPlatform() {
    FilterPlatform p;
    p.enumProtocols = EnumProtocols;
    p.getProviderPath = GetProviderPath;
    p.hostExePath = HostExePath;
    p.processId = ProcessId;
    p.systemFolder = SystemFolder;
    p.commonDocuments = nullptr;
    p.tickCount = TickCount;
    p.sleep = SleepMs;
    p.localUnixSeconds = LocalUnixSeconds;
    p.log = Log;
    p.registryHive = HKEY_LOCAL_MACHINE;
    p.registryPath = kRegistryRoot;
    return p;
}
