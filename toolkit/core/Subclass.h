// The one way to subclass a window: a body put in front of the window's
// procedure, its object kept in a window property of the caller's choosing.
// Subclasses of one window form a chain that this file keeps itself, so one
// can go in any order, also when a raw SetWindowLongPtrW(GWLP_WNDPROC)
// subclasser came in between: the chain's procedure stays in place as a
// pass-through until it is on top again.
#pragma once

#include <windows.h>

#include <functional>

#include "toolkit/core/Messages.h"

// The body of a subclass. It answers the message by setting msg.Result,
// usually through CallPrevious; it runs through GuardedCall, so what it
// throws is reported and the message then answers what was set before.
using TSubclassBody = std::function<void(HWND wnd, TMessage& msg)>;
// Runs once the subclass is gone from its window: after WM_NCDESTROY went
// through, or after DetachSubclass. It gets the object given to
// AttachSubclass.
using TSubclassDetached = std::function<void(void* object)>;

// Puts body in front of wnd's procedure and the object into wnd's property
// prop (when object is not null). One subclass per window and property name.
// Returns false when wnd is not a window or prop is taken on it. Call it on
// the window's thread.
bool AttachSubclass(HWND wnd, const wchar_t* prop, void* object, TSubclassBody body,
                    TSubclassDetached detached = nullptr);
// Takes the subclass under prop out of wnd's chain, wherever it stands, and
// removes the property. A body may detach its own subclass: the message it
// is answering still goes on down the chain. False when none is installed.
bool DetachSubclass(HWND wnd, const wchar_t* prop);
// Whether a subclass under prop is installed on wnd.
bool IsSubclassed(HWND wnd, const wchar_t* prop);
// The object of the subclass under prop, null when none is installed or it
// has none.
template <class T>
T* SubclassObject(HWND wnd, const wchar_t* prop) {
    return IsSubclassed(wnd, prop) ? static_cast<T*>(GetPropW(wnd, prop)) : nullptr;
}

// Passes the message a body is answering to the next procedure of the chain
// (the next subclass, then the procedure the window had before the first
// one). Called outside a body of wnd, it calls the window's own procedure.
LRESULT CallPreviousProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline void CallPrevious(HWND wnd, TMessage& msg) {
    msg.Result = CallPreviousProc(wnd, msg.Msg, msg.WParam, msg.LParam);
}

// A subclass as an object: derive, override WndProc (calling CallPrevious
// for what it does not take), and Attach it to windows. It detaches when the
// window goes (then Detached runs) or when the object is destroyed.
class TWindowSubclass {
public:
    explicit TWindowSubclass(const wchar_t* prop) : prop_(prop) {}
    virtual ~TWindowSubclass();
    TWindowSubclass(const TWindowSubclass&) = delete;
    TWindowSubclass& operator=(const TWindowSubclass&) = delete;

    // Subclasses wnd (detaching from the window before, if any).
    bool Attach(HWND wnd);
    void Detach();
    HWND Handle() const { return handle_; }
    bool Attached() const { return handle_ != nullptr; }
    const wchar_t* PropName() const { return prop_; }
    // The object subclassing wnd under prop, null when none.
    static TWindowSubclass* Find(HWND wnd, const wchar_t* prop) { return SubclassObject<TWindowSubclass>(wnd, prop); }

protected:
    virtual void WndProc(TMessage& msg) { CallPrevious(msg); }
    // The window went (WM_NCDESTROY went through); Handle() is already null.
    virtual void Detached() {}
    void CallPrevious(TMessage& msg) { ::CallPrevious(handle_, msg); }

private:
    const wchar_t* prop_;
    HWND handle_ = nullptr;
};
