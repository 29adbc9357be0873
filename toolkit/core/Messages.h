// Window messages as the toolkit passes them around, and its own message
// numbers.
#pragma once

#include <windows.h>

// A message with 64-bit-safe parameters.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The toolkit's own notifications. The control layer adds its messages
// (ControlMessages.h) from CM_BASE + 5 on.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
// Posted to the application window when a thread queued a call for the main thread.
constexpr UINT CM_SYNCHRONIZE = CM_BASE + 2;
