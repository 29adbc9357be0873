/*
 * Reference-counts process-wide GDI+ use behind one mutex. The first GdiPlusStartup loads
 * gdiplus.dll, calls its flat GdiplusStartup and keeps the token, input and output. Later calls
 * only raise users, and GdiPlusShutdown calls GdiplusShutdown when the count falls back to zero.
 * GdiPlusRestart reuses the saved input and output to get a fresh token. Once a start succeeds,
 * the module handle is never freed.
 */
#include "toolkit/graphics/GdiPlusStartup.h"

#include <windows.h>

#include <mutex>

#include "common/Handles.h"

namespace {

// The flat start-up interface of gdiplus.dll.
using StartupProc = int(WINAPI*)(ULONG_PTR* token, const TGdiPlusStartupInput* input, void* output);
using ShutdownProc = void(WINAPI*)(ULONG_PTR token);

std::mutex lock;
int users = 0;
ULONG_PTR token = 0;
HMODULE module = nullptr;
// Kept by value so GdiPlusRestart can hand GdiplusStartup the same input the first start used.
TGdiPlusStartupInput startInput;
void* startOutput = nullptr;

StartupProc StartupEntry() {
    return reinterpret_cast<StartupProc>(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")));
}

}  // namespace

bool GdiPlusStartup() { return GdiPlusStartup(TGdiPlusStartupInput{}, nullptr); }

bool GdiPlusRestart() {
    std::lock_guard<std::mutex> guard(lock);
    if (!module) module = LoadLibraryW(L"gdiplus.dll");
    if (!module) return false;
    StartupProc startup = StartupEntry();
    ULONG_PTR fresh = 0;
    if (!startup || startup(&fresh, &startInput, startOutput) != 0) return false;
    token = fresh;
    // A restart on a stopped count leaves one user, so a single GdiPlusShutdown stops it again.
    if (users == 0) users = 1;
    return true;
}

bool GdiPlusStartup(const TGdiPlusStartupInput& input, void* output) {
    std::lock_guard<std::mutex> guard(lock);
    if (users > 0) {
        ++users;
        return true;
    }
    UniqueModule loaded(LoadLibraryW(L"gdiplus.dll"));
    if (!loaded) return false;
    module = loaded.get();
    StartupProc startup = StartupEntry();
    startInput = input;
    startOutput = output;
    if (!startup || startup(&token, &startInput, startOutput) != 0) {
        // Cleared before the UniqueModule frees the library on return, so module never holds an
        // unloaded handle.
        module = nullptr;
        return false;  // and the module goes
    }
    // It stays loaded from here on (see GdiPlusShutdown).
    loaded.release();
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
