// Starting programs and waiting for them, and rebooting (the updater's
// steps).
#pragma once

#include <windows.h>

#include <string>

#include "common/Handles.h"

inline constexpr DWORD kRunAndWaitLimitMs = 10000;

// Starts "program" parameters through the platform struct; the process's
// handle, or an empty one when it could not be started.
UniqueHandle StartProgram(const std::wstring& program, const std::wstring& parameters);

// Starts "program" parameters and waits at most limitMs for it. True only
// when it ended with exit code 0 within the limit.
bool RunAndWait(const std::wstring& program, const std::wstring& parameters, DWORD limitMs = kRunAndWaitLimitMs);

// Enables the shutdown privilege of the process and calls ExitWindowsEx
// with the flags; true when that call succeeded.
bool ExitWindowsWithPrivilege(UINT flags);
