// The owner-drawn menu engine: item text, menu-window framing, the side
// bar, and the measuring and painting of items.
#pragma once

#include <windows.h>

#include <string>

#include "controls/menus/StyMenuStyler.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/MenuTypes.h"

// Bit of a shortcut that marks the Windows key.
constexpr TShortCut scWin = 0x200;
// Text of the Windows-key flag.
extern const wchar_t* const SWinKey;

// A canvas over a window's whole DC, frame included, for painting outside
// the client area; the DC is released with it.
class WindowFrameCanvas {
public:
    explicit WindowFrameCanvas(HWND wnd) : dc_(wnd) { canvas_.SetHandle(dc_.get()); }
    ~WindowFrameCanvas() { canvas_.SetHandle(nullptr); }
    WindowFrameCanvas(const WindowFrameCanvas&) = delete;
    WindowFrameCanvas& operator=(const WindowFrameCanvas&) = delete;
    TCanvas* get() { return &canvas_; }
    HDC dc() const { return dc_.get(); }
    bool valid() const { return dc_.get() != nullptr; }

private:
    WindowFrameDc dc_;
    TCanvas canvas_;
};

// ---- text ---------------------------------------------------------------------------

// Draws text of the item in r in the font and colour of the item's state;
// with DT_CALCRECT (plain GDI) r receives the text's extent instead.
void DrawItemText(TMenuItem* item, TCanvas* canvas, std::wstring text, UINT flags, TOwnerDrawState state, RECT& r);
std::wstring ShortCutText(TShortCut shortCut, bool international);
// The caption up to the notes marker.
std::wstring CaptionLine(TMenuItem* item);

// ---- menu windows -------------------------------------------------------------------

// Subclasses, clips, places and frames the menu window whose DC the canvas
// holds. Nothing for menu-bar items or a DC without a popup window.
void FramePopupMenuWindow(TMenuItem* item, TCanvas* canvas);
// Whether FramePopupMenuWindow subclassed the menu window wnd (until it is
// hidden, closed or destroyed).
bool MenuWindowHooked(HWND wnd);
bool SubMenuOnRight(TMenuItem* item, HWND wnd);
int ItemLevel(TMenuItem* item);
// Program start and end: the menu animation off for the logon, and back.
void SaveAndDisableMenuAnimation();
void RestoreMenuAnimation();

// ---- side bar -----------------------------------------------------------------------

bool SideBarShownFor(TMenuItem* item);
void PaintSideBar(IStyledMenu* menu, TCanvas* canvas, const RECT& stripRect);
// Left edge of the rotated caption from the strip's edge: the caption's
// text height centred in the bar's size, halves rounded to even.
int SideBarCaptionX(int barSize, int textHeight);

// ---- items --------------------------------------------------------------------------

void MeasureMenuItem(TMenuItem* item, TCanvas* canvas, int& width, int& height, bool sideBarShown);
void PaintMenuItem(TMenuItem* item, TCanvas* canvas, RECT r, bool sideBarShown, TOwnerDrawState state);
void DrawMenuItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r);
void DrawNormalItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r);
void DrawSeparatorItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r);
// Union of the screen rectangles of the item's siblings in the menu window.
RECT MenuItemsRect(TMenuItem* item, HWND wnd);
// Paint tests supply the menu's area here instead of a live menu window.
extern RECT (*MenuItemsRectHook)(TMenuItem* item, HWND wnd);
bool IsLastBarItem(TMenuItem* item);
HWND MenuOwnerWindow(TMenu* menu);
