// The one window message through which the skin library's windows and
// controls talk: its number, its command codes (high word of WParam) and a
// builder of the message record.
#pragma once

#include <windows.h>

#include "toolkit/core/Messages.h"

// Set to $A100 by the start-up of this unit; senders and receivers compare
// against the variable.
inline UINT SM_SKINCMD = 0;

inline void InitializeSMessages() { SM_SKINCMD = 0xA100; }

constexpr WORD scmSkinChanged = 1;
constexpr WORD scmRemoveSkin = 2;
constexpr WORD scmRefresh = 3;
constexpr WORD scmGetProvider = 4;
constexpr WORD scmChildPainting = 5;
constexpr WORD scmStopUpdating = 6;
constexpr WORD scmIsSkinned = 7;
constexpr WORD scmSetUpdating = 8;
constexpr WORD scmSetUrgentPainting = 9;
constexpr WORD scmGetUpdating = 10;
constexpr WORD scmGetHalfVisible = 11;
constexpr WORD scmSectionUpdated = 13;
constexpr WORD scmMenuBorder = 14;
constexpr WORD scmSetSection = 15;
constexpr WORD scmPassToChildren = 16;
constexpr WORD scmBgChanged = 17;
constexpr WORD scmForceRepaint = 18;
constexpr WORD scmNeedsRepaintOnMove = 19;
constexpr WORD scmMoved = 20;
constexpr WORD scmGetBgColor = 21;
constexpr WORD scmSetHalfVisible = 22;
constexpr WORD scmPaintBorder = 23;
constexpr WORD scmAttachControls = 25;
constexpr WORD scmGetSkinIndex = 26;
constexpr WORD scmGetSkinManager = 27;
constexpr WORD scmInitChildHooks = 28;
constexpr WORD scmMouseEnter = 29;
constexpr WORD scmMouseLeave = 30;
constexpr WORD scmBeginUpdate = 31;
constexpr WORD scmEndUpdate = 32;
constexpr WORD scmGetBgInfo = 34;
constexpr WORD scmCtrlState = 36;
constexpr WORD scmSetPrintDC = 38;
constexpr WORD scmSuspendRedraw = 51;
constexpr WORD scmResumeRedraw = 52;
constexpr WORD scmGetApplication = 60;
constexpr WORD scmGetClientOffset = 61;

// The skin library's names for codes above: same numbers, the skin manager's
// and hooks' side of the same messages.
constexpr WORD scmBackgroundChanged = 5;
constexpr WORD scmRegionChanged = 14;
constexpr WORD scmUpdateExBorders = 18;
constexpr WORD scmPrepareCache = 23;
constexpr WORD scmGetCaptionHeight = 27;
constexpr WORD scmRehookControls = 28;
constexpr WORD scmGetDisabledKind = 35;
constexpr WORD scmBeginScroll = 51;
constexpr WORD scmEndScroll = 52;

// WParam of a command: the code in the high word, a small argument in the low word.
constexpr WPARAM SkinCommand(WORD code, WORD argument = 0) {
    return static_cast<WPARAM>(static_cast<DWORD>(code) << 16 | argument);
}

// The record of one message. WParam, LParam and Result keep their full
// width: LParam often carries a pointer.
inline TMessage BuildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT result) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    m.Result = result;
    return m;
}
