// Registering, stopping, removing and starting the background service
// through the service control manager. The tool registers and removes it;
// the UI's updater stops it, swaps its program file and starts it again.
#pragma once

#include <windows.h>

#include <string>

// Service name and display name.
inline constexpr wchar_t kServiceName[] = L"VantrelixFWSvc";

// Longest time a stop or start waits for the service, whatever wait hints it
// reports.
inline constexpr DWORD kServiceWaitLimitMs = 30000;

// The calls the status wait makes. Defaults are the real ones; tests replace
// them to script a service's progress without waiting.
struct ServicePlatform {
    decltype(&::ControlService) controlService = ::ControlService;
    decltype(&::QueryServiceStatus) queryServiceStatus = ::QueryServiceStatus;
    decltype(&::StartServiceW) startService = ::StartServiceW;
    decltype(&::Sleep) sleep = ::Sleep;
    decltype(&::GetTickCount64) tickCount = ::GetTickCount64;
};

// Registers an own-process, automatically started LocalSystem service with
// the given command line. True when created, and when it already existed
// (an existing service keeps its command line).
bool InstallService(const std::wstring& commandLine, const std::wstring& name = kServiceName);

// Sends the stop control and waits while the service makes progress. True
// when it reported stopped; callers do not depend on the result. A missing
// manager or service, or a service that is not running, returns at once.
bool StopService(const std::wstring& name = kServiceName, const ServicePlatform& platform = {});

// Deletes the service. True when deleted, and when there was none.
bool UninstallService(const std::wstring& name = kServiceName);

// Starts the service (no start arguments) and waits while it makes progress
// towards running. True when the start call succeeded.
bool LaunchService(DWORD argCount = 0, const std::wstring& name = kServiceName,
                   const ServicePlatform& platform = {});

// Waits until the status reaches target. Each round sleeps a tenth of the
// reported wait hint (1 to 10 s); the wait ends when a status query fails,
// when the check point did not advance within one wait hint, or after
// kServiceWaitLimitMs. True when the target state was reached.
bool WaitForServiceState(SC_HANDLE service, DWORD target, SERVICE_STATUS& status,
                         const ServicePlatform& platform);
