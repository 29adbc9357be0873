/*
 * Asks whether desktop composition is on through a replaceable function pointer. By default it
 * calls DWMAPI.DLL, whose function is looked up once and cached. A missing library or function, or
 * a failing call, counts as off.
 */
#include "skin/records/DesktopComposition.h"

#include <windows.h>

namespace {

using DwmIsCompositionEnabledProc = HRESULT(WINAPI*)(BOOL*);

// The library stays loaded for the life of the process once found.
DwmIsCompositionEnabledProc CompositionFunction() {
    // The lookup runs only on the first call, and a failed lookup is kept as nil and never
    // retried.
    static DwmIsCompositionEnabledProc function = [] {
        HMODULE dwm = LoadLibraryW(L"DWMAPI.DLL");
        return dwm ? reinterpret_cast<DwmIsCompositionEnabledProc>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")))
                   : nullptr;
    }();
    return function;
}

}  // namespace

bool SystemDwmCompositionQuery() {
    DwmIsCompositionEnabledProc function = CompositionFunction();
    if (!function) return false;
    BOOL enabled = FALSE;
    return SUCCEEDED(function(&enabled)) && enabled;
}

bool (*DwmCompositionQuery)() = &SystemDwmCompositionQuery;

bool IsDwmCompositionOn() { return DwmCompositionQuery(); }
