// Senders of the skin command message (to a window, a control, the children
// of either) and the small control and window queries the skin manager and
// the control hooks use everywhere. Providers' designer forwarding is the
// skin library's (skin/data/SkinQueries.h).
#pragma once

#include <windows.h>

#include "toolkit/core/Messages.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/windows/ControlTypes.h"

class TComponent;
class TControl;
class TWinControl;
class TCustomForm;
class TCustomFrame;

// SendMessage of SM_SKINCMD with the code in WParam's high word.
LRESULT SendSkinCommand(HWND wnd, WORD command, LPARAM lParam = 0);
// A graphic control through Perform; a window control being destroyed or
// without its window gets nothing (0, and no window is made).
LRESULT PerformSkinCommand(TControl* control, WORD command, LPARAM lParam = 0);
LRESULT QuerySkinCommand(TControl* control, WORD command);
// True when the window answers the command (LParam 0) with exactly 1.
bool SkinCommandAnswered(HWND wnd, WORD command);
// Tells the control's top-level form scmAttachControls with the control as
// LParam; nothing while the control is loaded or designed.
void NotifyFormOfControl(TControl* control);
// scmStopUpdating to each direct child (graphic ones and those being
// destroyed skipped); nothing while an animation runs.
void NotifyChildrenEndUpdate(TWinControl* control);
// scmStopUpdating to each child window (WS_CHILD) in Wnd's list of children.
void NotifyChildWindowsEndUpdate(HWND wnd);
// Message to the children: skinned windows and windowless children directly,
// other windows walked down; stops at a child being destroyed.
void BroadcastToChildren(TWinControl* control, TMessage& message);
// Message to the direct children of Wnd only.
void BroadcastToChildWindows(HWND wnd, const TMessage& message);

// Colours in RGB; clFuchsia for nil or 0.
TColor GetControlBgColor(TControl* control);
TColor GetWindowBgColor(HWND wnd);
// A control with a parent, a window (when windowed) and no creation,
// loading or destruction under way.
bool ControlIsReady(TControl* control);
TCustomForm* GetOwnerForm(TComponent* component);
TCustomFrame* GetOwnerFrame(TComponent* component);
// DrawText flags of the alignment with DT_EXPANDTABS and DT_VCENTER, passed
// through the control's right-to-left adjustment.
UINT AlignmentTextFlags(TControl* control, TAlignment alignment);
// The client rectangle of Wnd in window coordinates.
void GetClientRectInWindow(HWND wnd, RECT& r);
// Sum of the heights (top, bottom) or widths (left, right) of the visible
// children with that alignment; 0 for any other alignment.
int SumAlignedChildSizes(TWinControl* control, TAlign align, bool includeGraphic);
// The outermost ancestor (Wnd itself without a parent).
HWND GetTopParentWindow(HWND wnd);
void GetCursorPoint(POINT& p);

// uxtheme's SetWindowTheme, looked up at start-up; null when missing.
using TSetWindowThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
extern TSetWindowThemeProc SetWindowThemeProc;

// Start-up: loads "UXTHEME" and looks SetWindowTheme up; the end frees it.
void InitializeSkinCommands();
void FinalizeSkinCommands();
