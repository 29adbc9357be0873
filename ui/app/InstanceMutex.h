// One user interface per session: the instance mutex and its name.
#pragma once

#include <string>

// The instance mutex name for the second command-line argument: no suffix
// without one, else "_" and the argument read as an integer (0 when it is
// not one), so "01" gives "_1" and "x" gives "_0".
std::wstring InstanceMutexNameFor(const std::wstring& sessionArgument);

// Creates (or opens) the named mutex and keeps it for the life of the
// process. True when it existed already: another instance runs. A mutex that
// can be neither created nor opened reports that none runs.
bool AcquireInstanceMutex(const std::wstring& name);

// True only for a 32-bit process on 64-bit Windows.
bool IsRunningOnWow64();
