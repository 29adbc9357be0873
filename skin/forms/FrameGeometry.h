// The frame measurements the animations and the border window share, taken
// from a window and its border window (nil when there is none) rather than
// from a provider, so that hooked dialogs can use them too.
#pragma once

#include <windows.h>

class TacBorderForm;
class TCustomForm;

// The side-border width of a window. With CheckSkin and a border window:
// the skin's extended border width when it is not 0; otherwise by the
// window's style: SM_CXFRAME with WS_THICKFRAME, else SM_CXDLGFRAME with
// WS_BORDER, else 0.
int SysBorderWidth(HWND Wnd, TacBorderForm* BorderForm, bool CheckSkin = true);
// The small caption height for a tool-window border style while the form is
// not minimized, else the caption height; both read once and kept.
int SysCaptionHeight(TCustomForm* Form);
// The skin's extended title height and border width, read through the
// border window's skin data; 0 without border window.
int ExTitleHeightOf(TacBorderForm* BorderForm);
int ExBorderWidthOf(TacBorderForm* BorderForm);
// How much higher the extended title is than the standard caption plus side
// border: the border window's caption height with the skin, less the one
// without, less the owner's standard border width; 0 without border window.
int ExTitleDelta(TacBorderForm* BorderForm);
// SysBorderWidth, except 0 when there is a border window (the border
// window draws the top and bottom).
int SysBorderHeight(HWND Wnd, TacBorderForm* BorderForm, bool CheckSkin = true);
// How much wider the extended border is than the owner's own:
// SysBorderWidth with the skin less without; 0 without border window.
int ExBorderDelta(TacBorderForm* BorderForm);
// Sizes of a window's rectangle and of its client rectangle.
int WndWidth(HWND Wnd);
int WndHeight(HWND Wnd);
int WndClientWidth(HWND Wnd);
int WndClientHeight(HWND Wnd);
// The window's style has WS_THICKFRAME.
bool HasSizingBorder(HWND Wnd);
// Forgets the caption heights SysCaptionHeight keeps, so that the next call
// reads them again (after a change of metrics, theme or DPI).
void RefreshCaptionHeights();
// With composition on, sets the window's DWM attribute 3 (transitions
// forced off) to Disable.
void DisableDwmTransitions(HWND Wnd, bool Disable);
// DwmSetWindowAttribute through the replaceable entries; E_NOTIMPL when
// dwmapi or the function is missing.
HRESULT SetDwmWindowAttribute(HWND Wnd, DWORD Attribute, const void* Value, DWORD Size);
