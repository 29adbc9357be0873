// Where exceptions stop: window procedures, hooks, callbacks and thread
// entries call into toolkit code through GuardedCall, which reports anything
// thrown to the application's handler and never lets it through.
// DispatchWindowMessage is the one body of the toolkit's window procedures.
#pragma once

#include <windows.h>

#include <type_traits>

#include "toolkit/core/Application.h"
#include "toolkit/core/Messages.h"

// Runs f(). Returns false when it threw; the exception was reported and is
// gone.
template <class F>
bool GuardedCall(TObject* sender, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        try {
            ApplicationHandleException(sender);
        } catch (...) {
            // A handler that throws is not allowed to take the boundary with it.
        }
        return false;
    }
}

// The detach step of a window that has nothing to forget.
struct TNoDetach {
    template <class T>
    void operator()(T*) const noexcept {}
};

// The body of a window procedure, so that every procedure finds its object,
// wraps the message, stops exceptions and detaches the same way:
//   find()                 the window's object (T*), null when it has none;
//   deliver(T&, TMessage&) hands it the message, which sets Result;
//   detach(T*)             runs after WM_NCDESTROY went through, with the
//                          object found before the message (it may be gone:
//                          check before use).
// A window without object is answered by unowned. Whatever find, deliver or
// detach throw is reported to the application with the object as sender
// (when it is a TObject) and the message answers 0 or what was set before.
//   LRESULT CALLBACK MyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
//       return DispatchWindowMessage(w, m, wp, lp, [&] { return Lookup(w); },
//                                    [](TMine& o, TMessage& msg) { o.WndProc(msg); });
//   }
template <class Find, class Deliver, class Detach = TNoDetach>
LRESULT DispatchWindowMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, Find&& find, Deliver&& deliver,
                              Detach&& detach = {}, WNDPROC unowned = DefWindowProcW) noexcept {
    using T = std::remove_pointer_t<std::invoke_result_t<Find&>>;
    T* object = nullptr;
    if (!GuardedCall(nullptr, [&] { object = find(); })) return 0;
    if (!object) return CallWindowProcW(unowned, wnd, msg, wParam, lParam);
    TObject* sender = nullptr;
    if constexpr (std::is_convertible_v<T*, TObject*>) sender = object;
    TMessage message{msg, wParam, lParam, 0};
    GuardedCall(sender, [&] { deliver(*object, message); });
    if (msg == WM_NCDESTROY) GuardedCall(nullptr, [&] { detach(object); });
    return message.Result;
}
