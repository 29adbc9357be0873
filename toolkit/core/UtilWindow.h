// Hidden windows that deliver messages to a method (timers, the
// application's helpers).
#pragma once

#include <windows.h>

#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"

using TWndMethod = TEvent<TMessage&>;

// A hidden top-level window of the class "TPUtilWindow" whose messages go to
// method; the method sets Message.Result (DefWindowProcW for what it does
// not handle: see DefaultHandler). Exceptions the method lets out go to the
// application's HandleException.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);
// DefWindowProcW for a message of such a window.
void DefaultHandler(HWND window, TMessage& message);
