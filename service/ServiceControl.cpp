/*
 * Wraps the service control manager. Each function opens the manager and the service with only the
 * rights it uses, held in UniqueServiceHandle so that both close on every return. StopService and
 * LaunchService send their request through ServicePlatform, then pass the status they read to
 * WaitForServiceState. WaitForServiceState polls until the target state, a stall, a failed query
 * or the time limit. InstallService treats an existing service as success, and UninstallService
 * treats a missing one as success.
 */
#include "service/ServiceControl.h"

#include <algorithm>

namespace {

// Closes a service or manager handle.
class UniqueServiceHandle {
public:
    explicit UniqueServiceHandle(SC_HANDLE h = nullptr) : h_(h) {}
    ~UniqueServiceHandle() {
        if (h_) CloseServiceHandle(h_);
    }
    // Not copyable, so each handle is closed once.
    UniqueServiceHandle(const UniqueServiceHandle&) = delete;
    UniqueServiceHandle& operator=(const UniqueServiceHandle&) = delete;
    SC_HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    SC_HANDLE h_;
};

}  // namespace

bool WaitForServiceState(SC_HANDLE service, DWORD target, SERVICE_STATUS& status,
                         const ServicePlatform& platform) {
    const ULONGLONG start = platform.tickCount();
    // lastProgress times the stall check and start times the overall limit.
    ULONGLONG lastProgress = start;
    DWORD lastCheckPoint = status.dwCheckPoint;
    while (status.dwCurrentState != target) {
        // A tenth of the hint: a service that is done early is seen early,
        // and a huge hint does not park the caller for minutes.
        DWORD pause = std::clamp<DWORD>(status.dwWaitHint / 10, 1000, 10000);
        platform.sleep(pause);
        if (!platform.queryServiceStatus(service, &status)) return false;
        if (status.dwCurrentState == target) break;

        ULONGLONG now = platform.tickCount();
        // A rising check point counts as progress and restarts the stall timer.
        if (status.dwCheckPoint > lastCheckPoint) {
            lastCheckPoint = status.dwCheckPoint;
            lastProgress = now;
        } else if (now - lastProgress > status.dwWaitHint) {
            break;  // no progress within its own wait hint: it is stuck
        }
        // Caps the whole wait at 30 s, however often the check point rises.
        if (now - start >= kServiceWaitLimitMs) break;
    }
    return status.dwCurrentState == target;
}

bool InstallService(const std::wstring& commandLine, const std::wstring& name) {
    UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return false;

    // No account is given, so the service runs as LocalSystem; name and display name are the same.
    UniqueServiceHandle service(CreateServiceW(manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                               SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                               SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr,
                                               nullptr, nullptr, nullptr));
    // Any failure other than an existing service returns false.
    if (!service) return GetLastError() == ERROR_SERVICE_EXISTS;

    return ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != FALSE;
}

bool StopService(const std::wstring& name, const ServicePlatform& platform) {
    UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    UniqueServiceHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!service) return false;

    SERVICE_STATUS status = {};
    // A refused stop control, for example for a service that is not running, returns false without
    // waiting.
    if (!platform.controlService(service.get(), SERVICE_CONTROL_STOP, &status)) return false;
    // Reads the status again so the wait starts from the current state, hint and check point.
    if (!platform.queryServiceStatus(service.get(), &status)) return false;
    return WaitForServiceState(service.get(), SERVICE_STOPPED, status, platform);
}

bool UninstallService(const std::wstring& name) {
    UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    UniqueServiceHandle service(OpenServiceW(manager.get(), name.c_str(), DELETE));
    // A service that does not exist counts as removed; other open failures return false.
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    return DeleteService(service.get()) != FALSE;
}

bool LaunchService(DWORD argCount, const std::wstring& name, const ServicePlatform& platform) {
    UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    UniqueServiceHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_START | SERVICE_QUERY_STATUS));
    if (!service) return false;

    // The updater passes no start arguments; a count without a list would
    // hand the manager a null vector, so it is ignored.
    (void)argCount;
    if (!platform.startService(service.get(), 0, nullptr)) return false;

    SERVICE_STATUS status = {};
    // The wait's result is ignored: once the start call succeeded, the function returns true.
    if (platform.queryServiceStatus(service.get(), &status))
        WaitForServiceState(service.get(), SERVICE_RUNNING, status, platform);
    return true;
}
