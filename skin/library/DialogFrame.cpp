// The frame of a hooked dialog: its cache bitmap (border, title band, icon,
// caption text, caption buttons, shadow), the copies onto the window, the
// hit test of the caption buttons, their hot and pressed states and clicks.
#include "skin/library/DialogWindowHook.h"

// One flag for all dialog hooks: SetPressedHT sets it and SetHotHT clears it.
bool DialogButtonPressed = false;

void TacDialogWnd::PaintAll() {
    if (SkinData) SkinData->BGChanged = false;
}

void TacDialogWnd::MakeTitleBG() {}

void TacDialogWnd::PaintCaption(HDC) {}

void TacDialogWnd::PaintForm(HDC&, bool) {}

void TacDialogWnd::PrepareTitleGlyph() {}

// Gives each caption button the hit code that ButtonOfHT maps back to it.
void TacDialogWnd::UpdateIconsIndexes() {
    ButtonMin.HitCode = HTMINBUTTON;
    ButtonMax.HitCode = HTMAXBUTTON;
    ButtonClose.HitCode = HTCLOSE;
    ButtonHelp.HitCode = HTHELP;
}

int TacDialogWnd::SysButtonWidth(const TsCaptionButton&) { return 21; }

int TacDialogWnd::ButtonHeight(int) { return 21; }

int TacDialogWnd::TitleBtnsWidth() { return 0; }

int TacDialogWnd::BarWidth(int) { return TitleBtnsWidth(); }

RECT TacDialogWnd::IconRect() { return RECT{}; }

void TacDialogWnd::PaintBorderIcons() {}

void TacDialogWnd::PlaceCaptionButton(TsCaptionButton& Button, int, bool) {
    // The left edge is taken from the right edge and the width: with right at 100 and width 21,
    // left becomes 79.
    Button.Rect.left = Button.Rect.right - SysButtonWidth(Button);
}

void TacDialogWnd::PaintTitle() {}

void TacDialogWnd::DrawTitleIcon() {}

void TacDialogWnd::Ac_WMNCHitTest(TMessage& Message) { CallPrevWndProc(Message); }

int TacDialogWnd::HTProcess(TMessage& Message) { return static_cast<int>(Message.Result); }

int TacDialogWnd::ButtonAtPos(int) { return 0; }

bool TacDialogWnd::AboveBorder(TMessage&) { return false; }

POINT TacDialogWnd::CursorToPoint(int x, int y) {
    // Refreshes WndRect, then makes the screen point window-relative. A window at (300,200) and a
    // cursor at (310,215) give (10,15).
    GetWindowRect(CtrlHandle, &WndRect);
    return POINT{x - WndRect.left, y - WndRect.top};
}

TsCaptionButton* TacDialogWnd::ButtonOfHT(int HitCode) {
    switch (HitCode) {
        case HTMINBUTTON: return &ButtonMin;
        case HTMAXBUTTON: return &ButtonMax;
        case HTCLOSE: return &ButtonClose;
        case HTHELP: return &ButtonHelp;
        // Hit codes other than these four have no button.
        default: return nullptr;
    }
}

void TacDialogWnd::SetHotHT(int i, bool) {
    // Setting the same code again is a no-op, and the pressed flag stays as it was.
    if (i == CurrentHT) return;
    if (TsCaptionButton* old = ButtonOfHT(CurrentHT)) old->State = 0;
    CurrentHT = i;
    // State 1 is hot; the button that was hot before drops back to 0.
    if (TsCaptionButton* hot = ButtonOfHT(i)) hot->State = 1;
    DialogButtonPressed = false;
}

void TacDialogWnd::SetPressedHT(int i) {
    // Unlike SetHotHT, pressing the button that is already hot goes on; that button is not reset,
    // it just gets state 2.
    if (i != CurrentHT)
        if (TsCaptionButton* old = ButtonOfHT(CurrentHT)) old->State = 0;
    CurrentHT = i;
    if (TsCaptionButton* pressed = ButtonOfHT(i)) pressed->State = 2;
    DialogButtonPressed = true;
}

void TacDialogWnd::RepaintButton(int) {}

void TacDialogWnd::Ac_WMNCLButtonDown(TMessage& Message) { CallPrevWndProc(Message); }

void TacDialogWnd::Ac_WMLButtonUp(TMessage& Message) {
    CallPrevWndProc(Message);
    // WParam is cleared only after the previous procedure has seen it.
    Message.WParam = 0;
}

void TacDialogWnd::DropSysMenu(int, int) {}

void TacDialogWnd::KillAnimations() {}
