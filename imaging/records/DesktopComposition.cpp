/*
 * Resolves dwmapi functions lazily through function-local statics. The library is loaded once,
 * names are looked up and give null when missing, and the composition query and the four-entry
 * table are each cached on first call. IsDwmCompositionOn goes through the replaceable
 * DwmCompositionQuery, which defaults to the system query.
 */
#include "imaging/records/DesktopComposition.h"

#include <windows.h>

namespace {

using DwmIsCompositionEnabledProc = HRESULT(WINAPI*)(BOOL*);

// The library stays loaded for the life of the process once found.
HMODULE DwmLibrary() {
    // The load runs once. A failed load stays null and is never retried.
    static HMODULE dwm = LoadLibraryW(L"DWMAPI.DLL");
    return dwm;
}

template <class F>
F DwmFunction(const char* name) {
    HMODULE dwm = DwmLibrary();
    return dwm ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dwm, name))) : nullptr;
}

DwmIsCompositionEnabledProc CompositionFunction() {
    static DwmIsCompositionEnabledProc function = DwmFunction<DwmIsCompositionEnabledProc>("DwmIsCompositionEnabled");
    return function;
}

}  // namespace

bool SystemDwmCompositionQuery() {
    DwmIsCompositionEnabledProc function = CompositionFunction();
    if (!function) return false;
    BOOL enabled = FALSE;
    // Composition counts as on only if the call succeeds and reports it enabled.
    return SUCCEEDED(function(&enabled)) && enabled;
}

bool (*DwmCompositionQuery)() = &SystemDwmCompositionQuery;

bool IsDwmCompositionOn() { return DwmCompositionQuery(); }

TDwmEntries& DwmEntries() {
    static TDwmEntries entries = [] {
        TDwmEntries found;
        found.SetWindowAttribute = DwmFunction<TDwmSetWindowAttribute>("DwmSetWindowAttribute");
        found.SetIconicThumbnail = DwmFunction<TDwmSetIconicThumbnail>("DwmSetIconicThumbnail");
        found.SetIconicLivePreviewBitmap = DwmFunction<TDwmSetIconicLivePreviewBitmap>("DwmSetIconicLivePreviewBitmap");
        found.InvalidateIconicBitmaps = DwmFunction<TDwmInvalidateIconicBitmaps>("DwmInvalidateIconicBitmaps");
        return found;
    }();
    return entries;
}
