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
