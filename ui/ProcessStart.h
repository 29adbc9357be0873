// Starting programs and waiting for them, and rebooting (the updater's
// steps).
#pragma once

#include <windows.h>

#include <string>

inline constexpr DWORD kRunAndWaitLimitMs = 10000;

// Starts "program" parameters and waits at most limitMs for it. True only
// when it ended with exit code 0 within the limit.
bool RunAndWait(const std::wstring& program, const std::wstring& parameters, DWORD limitMs = kRunAndWaitLimitMs);

// Enables the shutdown privilege of the process and calls ExitWindowsEx
// with the flags; true when that call succeeded.
bool ExitWindowsWithPrivilege(UINT flags);
