#include "toolkit/graphics/GdiPlusStartup.h"

#include <windows.h>

#include <mutex>

namespace {

// The flat start-up interface of gdiplus.dll.
struct StartupInput {
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
using StartupProc = int(WINAPI*)(ULONG_PTR* token, const StartupInput* input, void* output);
using ShutdownProc = void(WINAPI*)(ULONG_PTR token);

std::mutex lock;
int users = 0;
ULONG_PTR token = 0;
HMODULE module = nullptr;

}  // namespace

bool GdiPlusStartup() {
    std::lock_guard<std::mutex> guard(lock);
    if (users > 0) {
        ++users;
        return true;
    }
    module = LoadLibraryW(L"gdiplus.dll");
    if (!module) return false;
    auto startup = reinterpret_cast<StartupProc>(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")));
    StartupInput input;
    if (!startup || startup(&token, &input, nullptr) != 0) {
        FreeLibrary(module);
        module = nullptr;
        return false;
    }
    users = 1;
    return true;
}

void GdiPlusShutdown() {
    std::lock_guard<std::mutex> guard(lock);
    if (users == 0 || --users > 0) return;
    auto shutdown = reinterpret_cast<ShutdownProc>(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusShutdown")));
    if (shutdown) shutdown(token);
    token = 0;
    // The module stays loaded: GDI+ objects' code may still be referenced.
}

bool GdiPlusActive() {
    std::lock_guard<std::mutex> guard(lock);
    return users > 0;
}
