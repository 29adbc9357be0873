// Skinned window scroll bars: the scroll hook takes the standard scroll bars
// (WS_HSCROLL, WS_VSCROLL) away from the system, reserves their room in the
// non-client area itself, paints them from the skin, answers the hit test
// and drives them with the mouse by sending WM_HSCROLL and WM_VSCROLL with
// the standard SB_ codes, as the system would. One TacScrollBar per bar.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/CacheInfo.h"
#include "skin/data/sCommonData.h"
#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/ScrollBarArithmetic.h"

class TacScrollWnd;

// Timers set on the hooked window.
constexpr UINT_PTR kHoverTimerId = 0xFFF2;        // 20 ms
constexpr UINT_PTR kFirstRepeatTimerId = 0xFFFD;  // 300 ms
constexpr UINT_PTR kRepeatTimerId = 0xFFFE;       // 55 ms

class TacScrollBar {
public:
    WORD fScrollFlags = 0;  // 8: the style shows the bar; bits 1, 2: an arrow disabled; 4: enabled by range
    bool fScrollVisible = false;
    SCROLLINFO ScrollInfo{};
    int nArrowLength = -1;  // >= 0 pixels, -n: n units (ScrollBarMetric)
    int nArrowWidth = -1;   // >= 0 pixels, -n: n times the system's bar thickness
    int nButSizeBefore = 0;
    int nButSizeAfter = 0;
    bool fButVisibleBefore = false;
    bool fButVisibleAfter = false;
    WORD nBarType = SB_HORZ;
    WORD fFlatScrollbar = 0;
    int nMinThumbSize = DefaultMinThumbSize;
    TacScrollWnd* sw = nullptr;

    // Reads the bar's SCROLLINFO (SIF_ALL) from the window.
    void ReadScrollInfo(HWND wnd);
};

// Made like every hook, through MakeHook / HookClass (the five-argument
// virtual constructor), which attaches it with InitScrollHook.
class TacScrollWnd : public TacMainWnd {
public:
    TacScrollWnd() = default;
    // Frees both bars (their sw cleared first).
    ~TacScrollWnd() override;

    void acWndProc(TMessage& Message) override;
    void AttachToWindow(HWND AHandle, bool Repaint) override;

    WORD bars = 0;
    std::unique_ptr<TacScrollBar> sBarHorz;
    std::unique_ptr<TacScrollBar> sBarVert;
    bool fThumbTracking = false;
    bool fLeftScrollbar = false;
    int cxLeftEdge = 0, cxRightEdge = 0, cyTopEdge = 0, cyBottomEdge = 0;
    bool bPreventStyleChange = false;

    // The list hook of a drop-down combo box keeps the capture at a
    // button-up and swallows it; no other scroll hook does.
    virtual bool KeepsCaptureOnRelease() const { return false; }
    // What the bars and their corner are painted over: the background
    // behind Wnd as a painter takes it, with the offset of Wnd's window
    // origin inside it. By default what Wnd answers when asked for its
    // background; a hook whose window shows another's background says so.
    virtual void BarBackground(HWND Wnd, TCacheInfo& CI);
};

// Unit state shared by all scroll hooks (one bar is pressed at a time).
extern int TrackingBar;
extern int PressedPart;
extern int ShownPressedPart;
extern int TrackingScrollMsg;
// The window whose bar holds the press; null without one.
extern HWND PressedWnd;
extern UINT_PTR RepeatTimer;
extern int LastThumbPos;
extern HWND HoverWnd;
extern int HoverBar, HoverPart, LastHoverPart;
extern UINT_PTR HoverTimer;
extern RECT HoverBarRect;
struct TacThumbDrag {
    int Size = 0;
    int Pos = 0;
    RECT BarRect{};       // screen coordinates
    int MouseOffset = 0;  // from the thumb's start
};
extern TacThumbDrag ThumbDrag;

// Looked up by name at start-up; null when missing.
using TGetScrollBarInfoProc = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);
using TFlatSBProc = BOOL(WINAPI*)(HWND);
extern TGetScrollBarInfoProc GetScrollBarInfoProc;
extern TFlatSBProc InitializeFlatSBProc;
extern TFlatSBProc UninitializeFlatSBProc;

void InitializeScrollBarHook();
void FinalizeScrollBarHook();

// The hook of a window (its "ACSBSC" property) when it is a scroll hook.
TacScrollWnd* GetScrollHook(HWND Wnd);
TacScrollBar* GetScrollBarOf(HWND Wnd, int nBar);
bool SetMinThumbSize(HWND Wnd, int nBar, int Size);

void InitScrollHook(TacScrollWnd* Hook, HWND Wnd, bool Repaint);
// Keeps a scroll hook on the skin data's toolkit control while it is skinned.
void UpdateScrollHook(TsCommonData* SkinData, THookOwner<TacScrollWnd>& ScrollWnd);
// Detaches a scroll hook of a toolkit control or a provider's form (a
// foreign window's stays attached until freed); the object stays.
void UnhookScrollWindow(HWND Wnd, bool FrameChanged, TacScrollWnd* Hook);
// The same, and with FreeHook frees the hook (Hook becomes null).
template <class T>
void UnhookScrollWindow(HWND Wnd, bool FreeHook, bool FrameChanged, THookOwner<T>& Hook) {
    if (!Hook) return;
    UnhookScrollWindow(Wnd, FrameChanged, Hook.get());
    if (FreeHook) {
        Hook->OldWndProc = nullptr;
        Hook.reset();
    }
}
void RefreshScrollBars(TacScrollWnd* Hook, bool Repaint);
void PaintScrollBars(TacScrollWnd* Hook, HWND Wnd, HDC DC);
int PaintScrollBar(TacScrollBar* Bar, HWND Wnd, HDC DC, int ThumbPos, int PressedPart, const RECT& R);

// Sizes and rectangles (screen coordinates).
int ScrollBarMetric(const TacScrollBar* Bar, bool Thickness, bool Skinned);
void HorzScrollBarRect(TacScrollWnd* Hook, HWND Wnd, RECT& R);
void VertScrollBarRect(TacScrollWnd* Hook, HWND Wnd, RECT& R);
bool GetScrollBarRect(TacScrollWnd* Hook, int BarType, HWND Wnd, RECT& R);
void AdjustBarForButtons(const TacScrollBar* Bar, RECT& R);
bool SizeGripVisible(TacScrollWnd* Hook, HWND Wnd, const RECT& C);

void GetThumbMetrics(const TacScrollBar* Bar, const RECT& R, int& ThumbSize, int& ThumbPos);
int HitTestScrollBar(const TacScrollBar* Bar, HWND Wnd, const RECT& R, int Y, int X);
bool ScrollBarEnabled(const TacScrollBar* Bar);

void SendScrollMessage(HWND Wnd, int ScrollMsg, int Code, int Pos);

// Ends the press Wnd's bar holds without a button-up (its capture went to
// another window, its mode was cancelled, it is being destroyed): the
// repeat stops and the bar is drawn unpressed. With Notify the window hears
// what a release sends (SB_THUMBPOSITION after a thumb drag, SB_ENDSCROLL).
void EndScrollPress(HWND Wnd, bool Notify);

// Message handlers (hook, window, WParam, LParam -> result).
LRESULT ScrollWnd_NCCalcSize(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_NCHitTest(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_NCMouseMove(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_NCLButtonDown(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_MouseMove(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_LButtonUp(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_Timer(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
LRESULT ScrollWnd_StyleChanged(TacScrollWnd* Hook, HWND Wnd, WPARAM WParam, LPARAM LParam);
