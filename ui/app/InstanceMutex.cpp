#include "ui/app/InstanceMutex.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "common/Constants.h"
#include "common/Handles.h"
#include "toolkit/core/SysUtils.h"

namespace {

// Held until the process ends: its existence is the instance's presence.
std::mutex g_heldLock;
std::vector<UniqueHandle>& HeldMutexes() {
    static std::vector<UniqueHandle> held;
    return held;
}

}  // namespace

std::wstring InstanceMutexNameFor(const std::wstring& sessionArgument) {
    if (sessionArgument.empty()) return kInstanceMutexName;
    int session = 0;
    if (!TryStrToInt(sessionArgument, session)) session = 0;
    return std::wstring(kInstanceMutexName) + L"_" + std::to_wstring(session);
}

bool AcquireInstanceMutex(const std::wstring& name) {
    // One call that creates or opens: opening first and creating after a
    // failed open lets two instances started together both create it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    bool running = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex) {
        std::lock_guard<std::mutex> guard(g_heldLock);
        HeldMutexes().emplace_back(mutex);
    }
    return running;
}

bool IsRunningOnWow64() {
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, BOOL*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto isWow64 = kernel
                       ? reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                       : nullptr;
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}
