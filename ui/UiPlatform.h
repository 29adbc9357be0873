// What the user interface takes from the system where tests must step in:
// the clock, waits, folders, process start, the console user's token,
// rebooting and the window lookups of the start-up waits. The defaults are
// the real calls; tests replace members and restore the struct afterwards.
#pragma once

#include <windows.h>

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

    BOOL (*createProcess)
    (const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
     SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
     const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) = nullptr;
    BOOL (*createProcessAsUser)
    (HANDLE token, const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
     SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
     const wchar_t* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info) = nullptr;
    HINSTANCE (*shellExecute)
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

    // The window lookups of the start-up waits: FindWindowW and FindWindowExW.
    HWND (*findWindow)(const wchar_t* className, const wchar_t* title) = nullptr;
    HWND (*findWindowEx)(HWND parent, HWND childAfter, const wchar_t* className, const wchar_t* title) = nullptr;
};

// The real calls.
TUiPlatform DefaultUiPlatform();

// The one the program uses; tests assign members and call ResetUiPlatform.
TUiPlatform& UiPlatform();
void ResetUiPlatform();
