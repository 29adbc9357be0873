// What the user interface takes from the system where tests must step in:
// the clock, waits, folders, process start, the console user's token,
// rebooting and the window lookups of the start-up waits. The defaults are
// the real calls; tests replace members and restore the struct afterwards.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/windows/Dialogs.h"

struct TUiPlatform {
    // The local date and time as a day count (days since 1899-12-30).
    double (*now)() = nullptr;
    DWORD (*tickCount)() = nullptr;
    void (*sleep)(DWORD ms) = nullptr;
    // Common Documents + "VantrelixFirewall\", created on demand.
    std::wstring (*dataFolder)() = nullptr;
    // The folder of the program file, with a trailing backslash.
    std::wstring (*programFolder)() = nullptr;

    BOOL(*createProcess)
    (const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
     SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
     const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) = nullptr;
    BOOL(*createProcessAsUser)
    (HANDLE token, const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
     SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
     const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) = nullptr;
    HINSTANCE(*shellExecute)
    (HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters, const wchar_t* directory,
     int show) = nullptr;

    // The token lookups of the console user: the session of a process, the
    // user token of a session (WTSQueryUserToken; false without it).
    BOOL (*processIdToSessionId)(DWORD processId, DWORD* sessionId) = nullptr;
    BOOL (*queryUserToken)(ULONG sessionId, HANDLE* token) = nullptr;

    BOOL (*exitWindowsEx)(UINT flags, DWORD reason) = nullptr;
    // The file-open dialog of Browse; false when nothing was chosen.
    bool (*openFileDialog)(HWND owner, TFileDialogOptions& options) = nullptr;
    // Replaces the journal with the file beside it (MoveFileExW).
    BOOL (*moveFileReplace)(const wchar_t* from, const wchar_t* to) = nullptr;

    // The update road: the maker's site root (https, no trailing slash), how
    // long the updater may run, the download's bounds, the copy of the new
    // service program, and a look at the updater file right before it runs.
    std::wstring (*siteRoot)() = nullptr;
    DWORD updaterWaitLimitMs = 10 * 60 * 1000;
    DWORD downloadTimeLimitMs = 10 * 60 * 1000;
    uint64_t downloadMaxBytes = 256ull << 20;
    BOOL (*copyFile)(const wchar_t* from, const wchar_t* to, BOOL failIfExists) = nullptr;
    void (*beforeUpdaterRun)(const std::wstring& path) = nullptr;
    // Messages shown without a window of ours (MessageBoxW).
    int (*messageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) = nullptr;

    // The window lookups of the start-up waits: FindWindowW and FindWindowExW.
    HWND (*findWindow)(const wchar_t* className, const wchar_t* title) = nullptr;
    HWND (*findWindowEx)(HWND parent, HWND childAfter, const wchar_t* className, const wchar_t* title) = nullptr;
};

// The real calls.
TUiPlatform DefaultUiPlatform();

// The one the program uses; tests assign members and call ResetUiPlatform.
TUiPlatform& UiPlatform();
void ResetUiPlatform();
