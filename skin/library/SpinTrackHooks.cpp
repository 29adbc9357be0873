// The up-down and track-bar hooks.
#include "skin/library/SpinTrackHooks.h"

// Runs the shared hook set-up first, then clears the offset, the mouse-press flag and both button
// states, so a reused object starts unpressed.
void TacSpinWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    lOffset = 0;
    bMousePressed = false;
    Btn1State = 0;
    Btn2State = 0;
}
void TacSpinWnd::acWndProc(TMessage& Message) { TacMainWnd::acWndProc(Message); }
// Vertical unless style bit 0x40 is set.
bool TacSpinWnd::IsVertical() { return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & 0x40) == 0; }
void TacSpinWnd::PrepareCache() {}
void TacSpinWnd::AC_WMPaint(TMessage&) {}
RECT TacSpinWnd::ButtonRect(int, bool, int, SIZE) { return RECT{}; }

// Returns no positions for any input.
std::vector<int> EvenTickPositions(int, int, int, int, double*) { return {}; }

void TacTrackWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                         const std::wstring& SkinSection, bool Repaint) {
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // The tick length is set to 4 after the base set-up, which runs first.
    TickHeight = 4;
}
void TacTrackWnd::acWndProc(TMessage& Message) { TacMainWnd::acWndProc(Message); }
// The opposite test to the spin control: vertical only when style bit 2 is set.
bool TacTrackWnd::IsVertical() { return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & 2) != 0; }
void TacTrackWnd::PrepareCache() {}
void TacTrackWnd::PaintBody() {}
void TacTrackWnd::PaintBar() {}
void TacTrackWnd::PaintThumb(int) {}
void TacTrackWnd::PaintTicksHor() {}
void TacTrackWnd::PaintTicksVer() {}
void TacTrackWnd::PaintTick(POINT, bool) {}
// Fixed answers: ticks at bottom or right, automatic style and no ticks, with the array and
// rectangles below it empty.
TTickMark TacTrackWnd::TickMarks() { return tmBottomRight; }
TTickStyle TacTrackWnd::TickStyle() { return tsAuto; }
int TacTrackWnd::TickCount() { return 0; }
TAPoint TacTrackWnd::TicksArray() { return {}; }
int TacTrackWnd::TickPos(int) { return 0; }
RECT TacTrackWnd::ThumbRect() { return RECT{}; }
RECT TacTrackWnd::ChannelRect() { return RECT{}; }
void TacTrackWnd::AC_WMPaint(TMessage&) {}
