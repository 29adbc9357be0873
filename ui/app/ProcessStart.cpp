/*
 * Starts programs through the replaceable platform struct, waits for them by exit code, and asks
 * the system to exit after enabling the shutdown privilege; failures, thrown or returned, become
 * an empty handle or false.
 */
#include "ui/app/ProcessStart.h"

#include "common/Handles.h"
#include "ui/app/UiPlatform.h"

UniqueHandle StartProgram(const std::wstring& program, const std::wstring& parameters) {
    // The program is quoted so a path with spaces stays one argument: for C:\A B\x.exe and -u the
    // line is "C:\A B\x.exe" -u.
    std::wstring commandLine = L"\"" + program + L"\" " + parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!UiPlatform().createProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                    &info))
        return UniqueHandle();
    // The thread handle is not needed; wrapping it closes it when the function returns.
    UniqueHandle thread(info.hThread);
    return UniqueHandle(info.hProcess);
}

bool RunAndWait(const std::wstring& program, const std::wstring& parameters, DWORD limitMs) {
    try {
        UniqueHandle process = StartProgram(program, parameters);
        if (!process) return false;
        WaitForSingleObject(process.get(), limitMs);
        DWORD code = 1;
        // A program still running reads STILL_ACTIVE (259), not 0.
        if (!GetExitCodeProcess(process.get(), &code)) return false;
        return code == 0;
    } catch (...) {
        return false;
    }
}

bool ExitWindowsWithPrivilege(UINT flags) {
    try {
        UniqueHandle token;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
            TOKEN_PRIVILEGES privileges = {};
            if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
                privileges.PrivilegeCount = 1;
                privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
            }
        } else {
            token.release();
        }
        // The exit call is made even when the privilege could not be enabled, and its own result
        // decides the return value.
        return UiPlatform().exitWindowsEx(flags, 0) != FALSE;
    } catch (...) {
        return false;
    }
}
