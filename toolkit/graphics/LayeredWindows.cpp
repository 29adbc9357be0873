// Layered-window entry points and the picture update.
#include "toolkit/graphics/LayeredWindows.h"

#include <windows.h>

#include "toolkit/graphics/GdiScopes.h"

namespace {

TLayeredWindowEntries LookUp() {
    TLayeredWindowEntries e;
    if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
        e.UpdateLayeredWindow = reinterpret_cast<TUpdateLayeredWindowProc>(
            reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow")));
        e.SetLayeredWindowAttributes = reinterpret_cast<TSetLayeredWindowAttributesProc>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetLayeredWindowAttributes")));
    }
    return e;
}

}  // namespace

TLayeredWindowEntries& LayeredWindowEntries() {
    static TLayeredWindowEntries entries = LookUp();
    return entries;
}

bool LayeredUpdateAvailable() { return LayeredWindowEntries().UpdateLayeredWindow != nullptr; }

DWORD ChangeWindowExStyle(HWND window, DWORD add, DWORD remove) {
    const DWORD old = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const DWORD now = (old & ~remove) | add;
    if (now != old) SetWindowLongPtrW(window, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
    return now;
}

bool UpdateLayeredPicture(HWND window, HDC source, POINT topLeft, SIZE size, POINT sourceOrigin, BYTE constantAlpha) {
    const TUpdateLayeredWindowProc update = LayeredWindowEntries().UpdateLayeredWindow;
    if (!update || !window) return false;
    WindowDc screen;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    return update(window, screen.get(), &topLeft, &size, source, &sourceOrigin, 0, &blend, ULW_ALPHA) != FALSE;
}
