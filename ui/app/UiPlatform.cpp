/*
 * Fills the platform struct with thin wrappers around the real system, shell and toolkit calls and
 * keeps one process-wide instance of it. Code reads it through UiPlatform; tests overwrite members
 * of that same instance, and ResetUiPlatform assigns a fresh default struct back, undoing every
 * change at once.
 */
#include "ui/app/UiPlatform.h"

#include <shellapi.h>

#include "common/Folders.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "ui/app/MakerSite.h"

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
    // Resolved once, on the first call, under the static's one-time initialization; the library is
    // never freed, so the pointer stays valid for the process's life.
    static const QueryFn query = [] {
        HMODULE lib = LoadLibraryW(L"Wtsapi32.dll");
        return lib ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(lib, "WTSQueryUserToken")))
                   : nullptr;
    }();
    if (!query) {
        // Sets a last error so a caller that reads GetLastError sees why the call failed.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return query(session, token);
}

// The system calls are stdcall on 32-bit Windows; the struct holds plain
// functions so that tests can put lambdas in.
BOOL RealCreateProcess(const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
                       SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
                       const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
    return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                          environment, currentDirectory, startup, info);
}

BOOL RealCreateProcessAsUser(HANDLE token, const wchar_t* application, wchar_t* commandLine,
                             SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                             BOOL inheritHandles, DWORD flags, void* environment, const wchar_t* currentDirectory,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
    return CreateProcessAsUserW(token, application, commandLine, processAttributes, threadAttributes, inheritHandles,
                                flags, environment, currentDirectory, startup, info);
}

HINSTANCE RealShellExecute(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                           const wchar_t* directory, int show) {
    return ShellExecuteW(window, verb, file, parameters, directory, show);
}

BOOL RealProcessIdToSessionId(DWORD processId, DWORD* sessionId) { return ProcessIdToSessionId(processId, sessionId); }
BOOL RealExitWindowsEx(UINT flags, DWORD reason) { return ExitWindowsEx(flags, reason); }
// Returns the compiled-in site root, which has no trailing slash.
std::wstring RealSiteRoot() { return kMakerSite; }
BOOL RealCopyFile(const wchar_t* from, const wchar_t* to, BOOL failIfExists) {
    return CopyFileW(from, to, failIfExists);
}
int RealMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return MessageBoxW(owner, text, caption, flags);
}
HWND RealFindWindow(const wchar_t* className, const wchar_t* title) { return FindWindowW(className, title); }
HWND RealFindWindowEx(HWND parent, HWND childAfter, const wchar_t* className, const wchar_t* title) {
    return FindWindowExW(parent, childAfter, className, title);
}

BOOL RealMoveFileReplace(const wchar_t* from, const wchar_t* to) {
    // Replaces an existing target and allows a copy-and-delete when the files are on different
    // volumes.
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}

TUiPlatform& Current() {
    // Built on first use; the local static makes that initialization happen once even with several
    // threads.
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
    p.createProcess = &RealCreateProcess;
    p.createProcessAsUser = &RealCreateProcessAsUser;
    p.shellExecute = &RealShellExecute;
    p.processIdToSessionId = &RealProcessIdToSessionId;
    p.queryUserToken = &RealQueryUserToken;
    p.exitWindowsEx = &RealExitWindowsEx;
    // The toolkit's dialog function already has the member's signature and goes in without a
    // wrapper.
    p.openFileDialog = &ExecuteOpenDialog;
    p.moveFileReplace = &RealMoveFileReplace;
    p.siteRoot = &RealSiteRoot;
    p.copyFile = &RealCopyFile;
    p.messageBox = &RealMessageBox;
    p.findWindow = &RealFindWindow;
    p.findWindowEx = &RealFindWindowEx;
    // beforeUpdaterRun stays null, and the time and size limits keep their in-class defaults.
    return p;
}

// Returns a reference, so a member a test assigns is what every caller sees next.
TUiPlatform& UiPlatform() { return Current(); }

// Assigning the whole struct also restores any limits a test changed.
void ResetUiPlatform() { Current() = DefaultUiPlatform(); }
