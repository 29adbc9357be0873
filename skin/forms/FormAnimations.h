// What a skinned form adds to its minimizing, moving and resizing: the
// minimize and restore animations toward the taskbar, translucent moving,
// the skinned taskbar thumbnail and live preview, and in rmBorder mode the
// inverted drag frame with snapping to the work area's edges. The
// provider's own members of this (StartRestoreAnimation, StartMoveBlending,
// RefreshMDIParent, LockRedraw, UnlockRedraw, StartBorderDrag,
// StopBorderDrag, DrawDragFrame) are declared with the provider; their
// bodies are in FormAnimations.cpp beside these. The timers that run the
// animations, the taskbar window and its edge and the move step are in
// FormTimers.h; the TaskbarThumbnails switch and UpdateIconicPreview in
// sStyleSimply.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "toolkit/graphics/GdiScopes.h"

class TBitmap;
class TForm;
class TsSkinProvider;

// ---- Animations and thumbnails ----

// Starts the minimize animation of the provider's form (when the manager's
// Minimizing effect is active) and tells the taskbar about the iconic image.
void StartMinimizeAnimation(TsSkinProvider* Provider);
// Ends translucent moving: the form (or its border window) gets its own
// alpha back and the move timer is freed.
void StopMoveBlending(TsSkinProvider* Provider);
// The answer to WM_DWMSENDICONICTHUMBNAIL: the form's image fitted into
// Width x Height handed to the desktop window manager; false when nothing
// was handed over.
bool SetIconicThumbnail(HWND Wnd, TsSkinProvider* Provider, int Width, int Height);
// The answer to WM_DWMSENDICONICLIVEPREVIEWBITMAP.
bool SetIconicLivePreview(HWND Wnd, TsSkinProvider* Provider);
// The image a thumbnail or preview shows: the minimize timer's snapshot
// while the form is minimized by the animation (FromTimer set), else the
// frame cache; null without either.
TBitmap* IconicSource(TsSkinProvider* Provider, bool* FromTimer);
// The minimize timer's snapshot when FormTimer is a minimize timer with
// Minimized set; null otherwise.
TBitmap* MinimizedSnapshot(TsSkinProvider* Provider);
// The MDI main form's menu-line icon item brought up to date (its MDI
// object's; nothing without one).
void UpdateMDIIconItem(TsSkinProvider* MainProvider);
// DwmInvalidateIconicBitmaps when the system has it.
void InvalidateIconicBitmaps(HWND Wnd);
// The window that stands for the form on the taskbar: the form's own when
// the application shows its main form there, else the application's window
// for the main form, else the form's.
HWND FormTaskbarWindow(TForm* Form);

// The alpha the move timer heads for: the manager's BlendValue when the
// provider allows blending on moving, else 255.
int MoveBlendTarget(bool AllowBlendOnMoving, int BlendValue);
// Fits Width x Height to the aspect of a SourceWidth x SourceHeight image
// (the limit kept as one side); false when a side becomes 0 or any input is
// not positive.
bool FitThumbnailSize(int& Width, int& Height, int SourceWidth, int SourceHeight);

// ---- Snapping and border dragging ----

// When abs(Pos + Size - Edge) < Buffer, Pos := Edge - Size.
void SnapCoordinate(int& Pos, int Edge, int Buffer, int Size);
// The work area of the monitor that shows the form.
RECT FormWorkArea(TForm* Form);
// Screen snapping of a moved form's new place (WM_WINDOWPOSCHANGING of a
// showing, not zoomed form with ScreenSnap): pulls X and Y to the edges of
// the form's work area within SnapBuffer; left and top win.
void SnapFormPosition(TsSkinProvider* Provider, WINDOWPOS& Pos);
// The same on plain numbers: Margin is the border window's outer margin
// (ExBorderDelta + the skin's ExShadowOffs; 0 without one), TopMargin the
// one above (ExTitleDelta + ExShadowOffs; 0 without one).
void SnapPosition(int& X, int& Y, int Width, int Height, const RECT& WorkArea, int Margin, int TopMargin, int Buffer);

// The border drag of rmBorder mode (one at a time in the process).
enum TBorderDragKind { bdkNone, bdkMoving, bdkSizing };
struct TBorderDragState {
    bool Active = false;
    // The frame is drawn on the desktop.
    bool FrameShown = false;
    // The first mouse move is still awaited.
    bool WaitFirstMove = false;
    TBorderDragKind Kind = bdkNone;
    // The border hit code (10 to 17) remembered at WM_NCHITTEST; 0 none.
    int HitCode = 0;
    // The desktop's DC the frame is drawn on, held for the whole drag.
    std::unique_ptr<WindowDc> Desktop;
    int SavedDC = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    POINT Last{};
    int MinWidth = 0, MinHeight = 0;
    // The provider whose form is dragged; null before the drag starts.
    TsSkinProvider* Owner = nullptr;
};
TBorderDragState& BorderDrag();
// WM_NCHITTEST: remembers a border code 10 to 17 when none is remembered.
void RememberBorderHitCode(int HitCode);
// SC_MOVE / SC_SIZE of a border drag: the kind, the wait for the first move
// and the mouse capture (the caller then calls StartBorderDrag).
void BeginBorderDragKind(HWND FormWnd, bool Sizing);
// WM_MOUSEMOVE of the form during a border drag (screen point).
void BorderDragMouseMove(TsSkinProvider* Provider, int X, int Y);
// Ends the border drag of Provider's form without moving it (the mouse went
// elsewhere, the mode was cancelled or the form goes): the frame leaves the
// desktop, the desktop's DC is given back and the form's capture released.
void CancelBorderDrag(TsSkinProvider* Provider);
// The sized frame for the remembered code: the form's rectangle Form with
// only the edges the code names moved by (Dx, Dy) (the bottom and right ones
// for a code that names none), kept at the minimum size.
RECT SizedDragFrame(int HitCode, const RECT& Form, int Dx, int Dy, int MinWidth, int MinHeight);
