// Services made by tests live under the name prefix "VxTest_" followed by
// the test process id, so parallel test programs never meet, and are
// deleted again. Leftovers of test processes that no longer run are swept
// away first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "service/ServiceControl.h"

// Every test service name starts with this prefix, which is how SweepLeftoverTestServices tells
// test services apart from the other services on the machine.
inline constexpr wchar_t kTestServicePrefix[] = L"VxTest_";

// The process id sits between the prefix and the tag, so process 1234 with tag "Start" gets
// "VxTest_1234_Start", and the sweep can read the owner back out of the name.
inline std::wstring TestServiceName(const std::wstring& tag) {
    return kTestServicePrefix + std::to_wstring(GetCurrentProcessId()) + L"_" + tag;
}

// A failed OpenProcess counts as not running, whether the process has exited or cannot be opened.
// A zero-timeout wait that times out means the process object is not yet signalled, so the process
// still runs.
inline bool ProcessRuns(DWORD pid) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return false;
    bool runs = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return runs;
}

inline void SweepLeftoverTestServices() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) return;
    DWORD needed = 0, count = 0, resume = 0;
    // This first enumeration passes no buffer; it only learns the size needed.
    EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed,
                          &count, &resume, nullptr);
    // The 4096 spare bytes leave room for services added between the two calls.
    std::vector<BYTE> buffer(needed + 4096);
    // The resume handle is reset so the second enumeration starts again from the first service.
    resume = 0;
    std::vector<std::wstring> stale;
    if (EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buffer.data(),
                              static_cast<DWORD>(buffer.size()), &needed, &count, &resume, nullptr)) {
        auto* services = reinterpret_cast<ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            std::wstring name = services[i].lpServiceName;
            if (name.rfind(kTestServicePrefix, 0) != 0) continue;
            // wcstoul reads the digits after the prefix and stops at the "_" before the tag, so
            // "VxTest_1234_Start" yields 1234; a name with no digits there yields 0.
            DWORD pid = wcstoul(name.c_str() + wcslen(kTestServicePrefix), nullptr, 10);
            if (!ProcessRuns(pid)) stale.push_back(name);
        }
    }
    // Stale names are collected first and uninstalled only after the enumeration is finished and
    // the manager handle is closed.
    CloseServiceHandle(manager);
    for (const std::wstring& name : stale) UninstallService(name);
}

struct ServiceConfig {
    bool found = false;
    DWORD type = 0, startType = 0, errorControl = 0;
    std::wstring binaryPath, account, displayName;
};

// found stays false when the manager or the service cannot be opened, or when the configuration
// cannot be read.
inline ServiceConfig ReadServiceConfig(const std::wstring& name) {
    ServiceConfig config;
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return config;
    if (SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_QUERY_CONFIG)) {
        DWORD needed = 0;
        // This first query only reports the size needed; a size of zero leaves found false.
        QueryServiceConfigW(service, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        if (needed && QueryServiceConfigW(service, q, needed, &needed)) {
            config.found = true;
            config.type = q->dwServiceType;
            config.startType = q->dwStartType;
            config.errorControl = q->dwErrorControl;
            // Null string pointers in the configuration are stored as empty strings.
            config.binaryPath = q->lpBinaryPathName ? q->lpBinaryPathName : L"";
            config.account = q->lpServiceStartName ? q->lpServiceStartName : L"";
            config.displayName = q->lpDisplayName ? q->lpDisplayName : L"";
        }
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return config;
}

inline DWORD OpenServiceError(const std::wstring& name) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS) : nullptr;
    // The error is read before any handle is closed, so the closing calls cannot overwrite it. A
    // missing service gives ERROR_SERVICE_DOES_NOT_EXIST, and a failed manager open gives that
    // call's own error.
    DWORD error = service ? ERROR_SUCCESS : GetLastError();
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return error;
}
