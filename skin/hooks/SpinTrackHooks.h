// The up-down and track-bar hooks: TacSpinWnd paints an up-down control as
// two skinned buttons with arrow glyphs (the dialogs' "msctls_updown32"
// windows, and the scroll arrows of a tab control), TacTrackWnd paints a
// track bar ("msctls_trackbar32") with a skinned channel, thumb and ticks.
// Both repaint the whole control into their skin data's cache bitmap on
// every paint and follow the mouse for the hot and pressed states.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "skin/hooks/ControlHooks.h"

class TBitmap;

// The sides a track bar shows its ticks on.
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
// Whether a track bar shows ticks (tsManual is never reported: ticks are
// always spaced evenly).
enum TTickStyle { tsNone, tsAuto, tsManual };

using TAPoint = std::vector<POINT>;

class TacSpinWnd : public TacMainWnd {
public:
    TacSpinWnd() = default;

    // Fields in their fixed order.
    int lOffset = 0;             // left edge of the painted part
    bool bMousePressed = false;  // the left button is down on the control
    int Btn1State = 0;           // up/left button: 0 normal, 1 hot, 2 pressed
    int Btn2State = 0;           // down/right button

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // True unless the window has UDS_HORZ.
    virtual bool IsVertical();

    void PrepareCache();
    void AC_WMPaint(TMessage& Message);

    // The two buttons of a control W x H (button 1 up or left).
    static RECT ButtonRect(int Button, bool Vertical, int Offset, SIZE Size);
};

// Tick positions of an evenly ticked bar: Count ticks from ChannelStart plus
// half the thumb over the channel less the thumb, rounded half to even. One
// tick stands at the channel start plus half the thumb; none for zero.
std::vector<int> EvenTickPositions(int Count, int ChannelStart, int ChannelLength, int ThumbLength,
                                   double* Step = nullptr);

class TacTrackWnd : public TacMainWnd {
public:
    TacTrackWnd() = default;

    // Fields in their fixed order.
    bool bMousePressed = false;
    int TrackBarNdx = -1;  // index of the "TRACKBAR" section, -1 none
    int TickHeight = 4;    // length of a drawn tick
    double iStep = 0;      // distance between automatic ticks

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;
    // TBS_VERT.
    virtual bool IsVertical();

    void PrepareCache();
    void PaintBody();
    void PaintBar();
    void PaintThumb(int i);
    void PaintTicksHor();
    void PaintTicksVer();
    void PaintTick(POINT P, bool Horz);
    TTickMark TickMarks();
    TTickStyle TickStyle();
    int TickCount();
    TAPoint TicksArray();
    int TickPos(int i);
    RECT ThumbRect();
    RECT ChannelRect();
    // The state painted for the body, thumb and ticks: 1 while pressed.
    int Mode() const { return bMousePressed ? 1 : 0; }
    void AC_WMPaint(TMessage& Message);
};
