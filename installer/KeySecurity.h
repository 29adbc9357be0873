// Creates the registry keys the provider writes below and opens their
// security to every account and integrity level: an Everyone full-control
// entry inherited by everything below, and a Low no-write-up label.
#pragma once

#include <string>

#include "installer/MorvexPlatform.h"

// The keys below the store root, in the order they are made.
inline constexpr const wchar_t* kOpenKeys[] = {L"Rules_old", L"Apps", L"TraffData", L"Connections", L"Events"};

// Access mask of the Everyone entry: every standard and specific right.
inline constexpr DWORD kOpenAccessMask = 0x1FFFFF;

// The -ikeys action: creates each key when missing and applies the open
// security. Failures are logged; nothing is returned (setup programs call it
// and never look at the outcome).
void SetRegistryKeysSecurity(const MorvexPlatform& p = {});

// Applies the open security to the named file-system object, or to the open
// registry key when the name is empty: DACL and label together, else the
// DACL alone. errorText receives the system's message of the last failure.
bool SetMyObjectSecurity(const std::wstring& objectName, HKEY key, std::wstring& errorText, bool log,
                         const MorvexPlatform& p = {});

// The system's message for an error code, without the trailing line break.
std::wstring SystemErrorMessage(DWORD code);
