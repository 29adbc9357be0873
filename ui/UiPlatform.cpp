/*
 * Holds one process-wide table of function pointers through which the UI reaches the clock,
 * folders, process start, shutdown, file moves and window lookup. DefaultUiPlatform fills it with
 * real system calls. UiPlatform() returns it by mutable reference so entries can be swapped, and
 * ResetUiPlatform restores the real ones.
 */
#include "ui/UiPlatform.h"

#include <shellapi.h>

#include "common/Folders.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"

namespace {

double RealNow() { return Now(); }
DWORD RealTickCount() { return GetTickCount(); }
void RealSleep(DWORD ms) { Sleep(ms); }
std::wstring RealDataFolder() { return GetDataFolder(true); }
std::wstring RealProgramFolder() { return ExtractFilePath(ParamStr(0)); }

BOOL RealQueryUserToken(ULONG session, HANDLE* token) {
    // Looked up by name: the library is missing on some editions, and the call
    // needs the system account's rights anyway.
    using QueryFn = BOOL(WINAPI*)(ULONG, HANDLE*);
    // The lookup runs once, on the first call. When it fails, ERROR_PROC_NOT_FOUND is set so
    // callers see an ordinary failed call through GetLastError.
    static const QueryFn query = [] {
        HMODULE lib = LoadLibraryW(L"Wtsapi32.dll");
        return lib ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(lib, "WTSQueryUserToken")))
                   : nullptr;
    }();
    if (!query) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return query(session, token);
}

BOOL RealMoveFileReplace(const wchar_t* from, const wchar_t* to) {
    // MOVEFILE_COPY_ALLOWED lets the move cross volumes by copying and then deleting the source.
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

// Built on first use, so other files' static initializers do not depend on its initialization
// order.
TUiPlatform& Current() {
    static TUiPlatform platform = DefaultUiPlatform();
    return platform;
}

}  // namespace

TUiPlatform DefaultUiPlatform() {
    TUiPlatform p;
    p.now = &RealNow;
    p.tickCount = &RealTickCount;
    p.sleep = &RealSleep;
    p.dataFolder = &RealDataFolder;
    p.programFolder = &RealProgramFolder;
    p.createProcess = &CreateProcessW;
    p.createProcessAsUser = &CreateProcessAsUserW;
    p.shellExecute = &ShellExecuteW;
    p.processIdToSessionId = &ProcessIdToSessionId;
    p.queryUserToken = &RealQueryUserToken;
    p.exitWindowsEx = &ExitWindowsEx;
    p.moveFileReplace = &RealMoveFileReplace;
    p.findWindow = &FindWindowW;
    p.findWindowEx = &FindWindowExW;
    return p;
}

TUiPlatform& UiPlatform() { return Current(); }

void ResetUiPlatform() { Current() = DefaultUiPlatform(); }
