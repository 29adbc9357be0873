// Names that all three deliverables share: the registry tree (its contract is
// common/StoreContract.h), the mutexes and the window message. Compiled into
// the provider, the tool and the UI alike.
#pragma once

#include <windows.h>

// The registry tree, its subkeys, value names and codes.
#include "common/StoreContract.h"

// Single instance of the UI; "_" and the session number follow when given.
inline constexpr wchar_t kInstanceMutexName[] = L"vantrelix{05D89249-9B7D-4869-B3CA-21ACE836D8AC}";
// A second UI start asks the running one to show itself.
inline constexpr wchar_t kShowRequestMutexName[] = L"vantrelix{C0F2BE1F-CA47-45C0-B4B8-0A1427F5E4C7}";
// Held by the tool's -killui: the UI quits once it exists.
inline constexpr wchar_t kKillRequestMutexName[] = L"vantrelix{C8F2856B-76D4-4A1F-BA43-E243EF235CEE}";

// Registered window message of the UI (the spelling is the stored one).
inline constexpr wchar_t kWindowMessageName[] = L"vantrelx{6B0E6397-B4EA-42E5-9935-B5AC1E65F0D1}";
