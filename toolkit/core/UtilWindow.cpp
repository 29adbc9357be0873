/*
 * Creates hidden popup windows of one registered class and sends each of their messages to a
 * TWndMethod kept as a window property. AllocateHWnd registers the class once, creates the window
 * and attaches a heap copy of the method, which UtilWindowProc finds again through GetPropW;
 * DeallocateHWnd takes the copy off before destroying the window.
 */
#include "toolkit/core/UtilWindow.h"

#include <memory>

#include "toolkit/core/Boundary.h"

namespace {

const wchar_t kClassName[] = L"TPUtilWindow";
const wchar_t kMethodProp[] = L"VxUtilWindowMethod";

LRESULT CALLBACK UtilWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchWindowMessage(
        window, msg, wParam, lParam, [window] { return static_cast<TWndMethod*>(GetPropW(window, kMethodProp)); },
        [](TWndMethod& method, TMessage& message) { method(message); });
}

void RegisterUtilClass() {
    static bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &UtilWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        // A class already registered under this name also counts as success.
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
}

}  // namespace

HWND AllocateHWnd(TWndMethod method) {
    RegisterUtilClass();
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) RaiseLastOSError();
    // The heap copy belongs to the window until DeallocateHWnd removes it.
    SetPropW(window, kMethodProp, new TWndMethod(method));
    return window;
}

void DeallocateHWnd(HWND window) {
    if (!window) return;
    // The property is removed before DestroyWindow, and the unique_ptr deletes the copy only once
    // DestroyWindow has returned.
    std::unique_ptr<TWndMethod> method(static_cast<TWndMethod*>(RemovePropW(window, kMethodProp)));
    DestroyWindow(window);
}

void DefaultHandler(HWND window, TMessage& message) {
    message.Result = DefWindowProcW(window, message.Msg, message.WParam, message.LParam);
}
