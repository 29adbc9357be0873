#pragma once
// The control layer's message numbers and helpers for message records.
//
// Toolkit notifications are CM_BASE plus an index; notifications that a
// parent receives from Windows are reflected to the child as CN_BASE plus the
// Windows message number. Other libraries hard-code some of these numbers, so
// they must not move.
#include <windows.h>

#include "toolkit/core/Messages.h"

// The six keyboard messages a control offers to itself first (as CN_KEYDOWN,
// CN_CHAR ...) before its window handles them.
constexpr bool IsKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR ||
           msg == WM_SYSCHAR;
}

constexpr UINT CN_BASE = 0xBC00;

constexpr UINT CM_DIALOGKEY = CM_BASE + 0x05;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 0x06;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 0x07;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 0x08;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 0x09;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 0x0B;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 0x0C;
constexpr UINT CM_COLORCHANGED = CM_BASE + 0x0D;
constexpr UINT CM_FONTCHANGED = CM_BASE + 0x0E;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 0x10;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 0x11;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 0x12;
constexpr UINT CM_MOUSEENTER = CM_BASE + 0x13;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 0x14;
// Sent to the form when the items of its main menu changed.
constexpr UINT CM_MENUCHANGED = CM_BASE + 0x15;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 0x19;
constexpr UINT CM_ENTER = CM_BASE + 0x1A;
constexpr UINT CM_EXIT = CM_BASE + 0x1B;
constexpr UINT CM_RELEASE = CM_BASE + 0x21;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 0x24;
// A control was inserted into a parent (WParam the control, LParam 1).
// Passed up to the top-level control, so the form hears of every control
// added to it at run time.
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 0x2C;
// RecreateWnd performs it; its handler destroys the window and makes a new
// one, so a replaced WindowProc sees the recreation coming.
constexpr UINT CM_RECREATEWND = CM_BASE + 0x33;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 0x43;

constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;

// Low and high words of the parameters, and the signed client coordinates
// of a mouse message.
inline WORD WParamLo(const TMessage& m) { return LOWORD(m.WParam); }
inline WORD WParamHi(const TMessage& m) { return HIWORD(m.WParam); }
inline WORD LParamLo(const TMessage& m) { return LOWORD(m.LParam); }
inline WORD LParamHi(const TMessage& m) { return HIWORD(m.LParam); }
inline int MessageXPos(const TMessage& m) { return static_cast<short>(LOWORD(m.LParam)); }
inline int MessageYPos(const TMessage& m) { return static_cast<short>(HIWORD(m.LParam)); }
