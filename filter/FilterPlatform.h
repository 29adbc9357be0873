// What the provider takes from the system, in one place, so that a test host
// can replace what Wine cannot give (the catalog, the provider path) and what
// tests must control (program path, clock, timings, registry root, log).
#pragma once

#include <winsock2.h>
#include <ws2spi.h>
#include <windows.h>

#include <cstdint>
#include <string>

struct FilterPlatform {
    // WSCEnumProtocols over the whole catalog.
    int (*enumProtocols)(WSAPROTOCOL_INFOW* buffer, DWORD* length, int* error) = nullptr;
    // WSCGetProviderPath of a catalog entry's provider.
    int (*getProviderPath)(GUID* providerId, wchar_t* path, int* length, int* error) = nullptr;
    // Full path of the host program; "" when it cannot be read.
    std::wstring (*hostExePath)() = nullptr;
    DWORD (*processId)() = nullptr;
    // The system folder with a trailing backslash.
    std::wstring (*systemFolder)() = nullptr;
    // Where the data folder's Common Documents comes from (nullptr: the shell).
    std::wstring (*commonDocuments)(int csidl) = nullptr;
    DWORD (*tickCount)() = nullptr;
    void (*sleep)(DWORD ms) = nullptr;
    // Seconds since 1970 on the local clock.
    int64_t (*localUnixSeconds)() = nullptr;
    // Receives every line that may be written: trace lines go to the
    // program's trace file, the others to the error log.
    void (*log)(bool trace, const std::wstring& hostExePath, const std::wstring& text) = nullptr;
    // Called on the closing thread right after the base provider closed a
    // socket, where the handle may already be another thread's new socket:
    // tests run that other thread's calls here (nullptr: nothing).
    void (*baseClosed)(SOCKET s) = nullptr;

    // The provider library when it is loaded as one (its watcher holds a
    // reference to it); null when the provider is hosted in a program.
    HMODULE module = nullptr;

    // The store: HKLM\SOFTWARE\VantrelixFirewall in the product.
    HKEY registryHive = HKEY_LOCAL_MACHINE;
    std::wstring registryPath;

    DWORD watchIntervalMs = 3000;     // guard state and address rules
    DWORD connectionWriteMs = 250;    // the watcher writes new and changed connection values
    DWORD pollIntervalMs = 100;       // while a question waits for its answer
    DWORD pollLimit = 400;            // polls before an unanswered question blocks
    DWORD decisionIntervalMs = 3000;  // between evaluations of the program decision
    DWORD flushIntervalMs = 500;      // between traffic additions
    DWORD detachWaitMs = 3000;        // for the watcher at FreeLibrary
    // A connection value is rewritten at most this often by data calls; the
    // user interface only ages out connectionless values after 30 s.
    DWORD connectionRefreshMs = 1000;
};

// The real calls and the product's timings.
FilterPlatform DefaultFilterPlatform();
