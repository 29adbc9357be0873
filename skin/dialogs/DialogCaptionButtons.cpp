// The caption buttons of a hooked dialog at work: the hit test of the
// caption band, the hot and pressed marks, a single button's repaint (or
// fade), presses and releases turned into system commands, and the system
// menu dropped from the caption. Their images and places are painted into
// the frame cache by DialogFrame.cpp.
#include <windows.h>

#include <algorithm>

#include "imaging/acntUtils.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FormTimers.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/hooks/sSkinMenus.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

// Shared by every hooked dialog: SetPressedHT sets it, SetHotHT clears it when the hot code
// changes or becomes 0, and every button-up clears it; Ac_WMLButtonUp runs a button's command only
// while it is set.
bool DialogButtonPressed = false;

namespace {

// The screen point of a mouse message (signed words).
int XOf(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int YOf(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// Both ends count, so a point on a button Rect's right edge is inside here, unlike PtInRect used
// on release.
bool Inside(int v, int from, int to) { return v >= from && v <= to; }

// SendMessageW returns only after the command has been handled, which is why callers check
// FindHook before touching the hook again.
void SysCommand(HWND wnd, WPARAM command) { SendMessageW(wnd, WM_SYSCOMMAND, command, 0); }

}  // namespace

// Only the four caption codes map to buttons; any other code, including 0, HTCAPTION and 101–103,
// gives null, so callers skip state changes for it.
TsCaptionButton* TacDialogWnd::ButtonOfHT(int HitCode) {
    switch (HitCode) {
        case HTMINBUTTON: return &ButtonMin;
        case HTMAXBUTTON: return &ButtonMax;
        case HTCLOSE: return &ButtonClose;
        case HTHELP: return &ButtonHelp;
        default: return nullptr;
    }
}

// ---- Hit-testing ----

POINT TacDialogWnd::CursorToPoint(int x, int y) {
    // Refreshes WndRect and WndSize on every call; AboveBorder depends on WndSize being set here.
    GetWindowRect(CtrlHandle, &WndRect);
    WndSize = SIZE{WndRect.right - WndRect.left, WndRect.bottom - WndRect.top};
    return POINT{x - WndRect.left, y - WndRect.top};
}

// A button or system-menu code (or -1) is answered directly; on 0 or HTCAPTION the previous
// procedure decides and any hot mark is dropped.
void TacDialogWnd::Ac_WMNCHitTest(TMessage& Message) {
    const int answer = HTProcess(Message);
    if (answer != 0 && answer != HTCAPTION) {
        Message.Result = answer;
        return;
    }
    CallPrevWndProc(Message);
    SetHotHT(0, true);
}

int TacDialogWnd::HTProcess(TMessage& Message) {
    const POINT P = CursorToPoint(XOf(Message.LParam), YOf(Message.LParam));
    const int caption = CaptionHeight(true);
    // Without a caption there is no button band (its arithmetic would
    // otherwise put one over the top border).
    if (caption > 0) {
        const int bw = SysBorderWidth(CtrlHandle, BorderForm.get(), true);
        const int h = ButtonHeight(ButtonClose.ImageIndex);
        // Top of the button band, with the button height centred in border plus caption; e.g.
        // border 4, caption 22, h 18 gives a = 4 and a band from y 4 to 22.
        const int a = (SysBorderHeight(CtrlHandle, BorderForm.get(), true) + caption - h) / 2;
        if (Inside(P.y, a, a + h)) {
            // The system icon occupies one small-icon width from the left border, in the same
            // band.
            if (Inside(P.x, bw, bw + GetSystemMetrics(SM_CXSMICON))) {
                SetHotHT(HTSYSMENU, true);
                return HTSYSMENU;
            }
            const bool minimized = IsIconic(CtrlHandle) != 0;
            // The minimize slot counts as visible while the dialog is iconic, even when VisibleMin
            // is false.
            const int n = (VisibleClose() ? 1 : 0) + (VisibleMax() ? 1 : 0) + (VisibleMin() || minimized ? 1 : 0) +
                          (VisibleHelp() ? 1 : 0);
            // Slots are numbered from the close button as ButtonAtPos does; a slot past the
            // visible count, or none, is caption.
            const int g = ButtonAtPos(P.x);
            if (g < 1 || g > n) return HTCAPTION;
            // Marks the code hot and returns it; a hot HTCAPTION maps to no button, so it only
            // clears the previous mark.
            auto hot = [&](int code) {
                SetHotHT(code, true);
                return code;
            };
            // A slot's button depends on which are visible: with close, minimize and help shown
            // and maximize hidden, slot 2 is minimize and slot 3 help. A disabled maximize or
            // minimize answers HTCAPTION, so a press there drags the dialog.
            switch (g) {
                case 1:
                    if (VisibleClose()) return hot(HTCLOSE);
                    break;
                case 2:
                    if (VisibleMax()) return hot(EnabledMax() || EnabledRestore() ? HTMAXBUTTON : HTCAPTION);
                    if (VisibleMin() || minimized) return hot(EnabledMin() ? HTMINBUTTON : HTCAPTION);
                    if (VisibleHelp()) return hot(HTHELP);
                    break;
                case 3:
                    if (VisibleMin() || minimized) return hot(minimized || EnabledMin() ? HTMINBUTTON : HTCAPTION);
                    if (VisibleHelp()) return hot(HTHELP);
                    break;
                case 4:
                    if (VisibleHelp() && VisibleMax()) return hot(HTHELP);
                    break;
                default: break;
            }
        }
    }
    // Maximized with the cursor within 2 pixels of the left or top edge or 4 of the right or
    // bottom: -1 (HTTRANSPARENT).
    if (IsZoomed(CtrlHandle) && AboveBorder(Message)) return -1;
    // Otherwise the Result already in the message goes back, and Ac_WMNCHitTest passes the message
    // on when it is 0 or HTCAPTION.
    return static_cast<int>(Message.Result);
}

int TacDialogWnd::ButtonAtPos(int X) {
    // Without a visible close button no slot is counted, so HTProcess answers HTCAPTION over every
    // button.
    if (!VisibleClose()) return 0;
    if (Inside(X, ButtonClose.Rect.left, ButtonClose.Rect.right)) return 1;
    int count = 1;
    const struct {
        bool visible;
        const TsCaptionButton& button;
    } rest[] = {{VisibleMax(), ButtonMax}, {VisibleMin(), ButtonMin}, {VisibleHelp(), ButtonHelp}};
    for (const auto& b : rest) {
        if (!b.visible) continue;
        ++count;
        if (Inside(X, b.button.Rect.left, b.button.Rect.right)) return count;
    }
    return 0;
}

bool TacDialogWnd::AboveBorder(TMessage& Message) {
    const POINT P = CursorToPoint(XOf(Message.LParam), YOf(Message.LParam));
    const RECT inner{2, 2, WndSize.cx - 4, WndSize.cy - 4};
    if (PtInRect(&inner, P)) return false;
    SetHotHT(0, true);
    return true;
}

// ---- Hot and pressed ----

void TacDialogWnd::SetHotHT(int i, bool Repaint) {
    // No hot button: a press not released over its button is over, even
    // when nothing was marked.
    if (i == 0) DialogButtonPressed = false;
    // The same code again repaints nothing, but a zero call has still ended a press above.
    if (i == CurrentHT) return;
    if (TsCaptionButton* old = ButtonOfHT(CurrentHT)) old->State = 0;
    // The old button is repainted in its normal state before the new one is marked.
    if (Repaint && CurrentHT != 0) RepaintButton(CurrentHT);
    CurrentHT = i;
    if (TsCaptionButton* hot = ButtonOfHT(i)) hot->State = 1;
    // Moving the hot mark to another button drops any press.
    DialogButtonPressed = false;
    if (Repaint) RepaintButton(i);
}

void TacDialogWnd::SetPressedHT(int i) {
    if (i != CurrentHT) {
        if (TsCaptionButton* old = ButtonOfHT(CurrentHT)) old->State = 0;
        if (CurrentHT != 0) RepaintButton(CurrentHT);
    }
    CurrentHT = i;
    if (TsCaptionButton* pressed = ButtonOfHT(i)) {
        // Maximize only looks pressed when it would act (maximize enabled, or restore enabled
        // while zoomed); the press flag is set either way.
        if (i != HTMAXBUTTON || EnabledMax() || (IsZoomed(CtrlHandle) && EnabledRestore())) pressed->State = 2;
    }
    DialogButtonPressed = true;
    RepaintButton(i);
}

void TacDialogWnd::RepaintButton(int i) {
    TsCaptionButton* button = ButtonOfHT(i);
    TsSkinManager* manager = DialogManagerOf(this);
    if (!button || !manager) return;
    // With glowing on, a visible button fades: one step into pressed, ten steps otherwise.
    if (manager->AllowGlowing() && button->State != -1) {
        const int iterations = button->State == 2 ? 1 : 10;
        const bool up = button->State == 1 || button->State == 2;
        if (AnimateCaptionButton(*button, button->State, iterations, this, nullptr, up)) return;
        // No fade started: painted at once below.
    }
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    const int bw = SysBorderWidth(CtrlHandle, BorderForm.get(), true);
    // A hidden button, a missing cache, or a button at or left of the system icon area is not
    // painted.
    if (!cache || button->State == -1 || button->Rect.left <= bw + GetSystemMetrics(SM_CXSMICON)) return;
    const int w = SysButtonWidth(*button), h = ButtonHeight(button->ImageIndex);
    const RECT& r = button->Rect;
    // Pending GDI drawing on the cache is finished before pixels are copied.
    GdiFlush();
    // The band as it was before the buttons were painted goes back under the
    // button, so that a hot or pressed image never lands on the last one.
    if (TitleBG && TitleBG->Width() == cache->Width())
        BitBlt(cache->Canvas()->Handle(), r.left, r.top, w, std::min<int>(h, TitleBG->Height() - r.top),
               TitleBG->Canvas()->Handle(), r.left, r.top, SRCCOPY);

    const bool zoomed = IsZoomed(CtrlHandle) != 0, minimized = IsIconic(CtrlHandle) != 0;
    int image = button->ImageIndex;
    bool enabled = true;
    switch (i) {
        case HTCLOSE: enabled = EnabledClose(); break;
        case HTMAXBUTTON:
            // The maximize button shows the restore glyph while zoomed and the maximize glyph
            // while iconic; minimize shows restore while iconic.
            if (zoomed) {
                image = DialogGlobalOrOwnMask(this, L"BICONNORM");
                enabled = EnabledRestore();
            } else if (minimized) {
                image = DialogGlobalOrOwnMask(this, L"BICONMAX");
                enabled = EnabledMax();
            } else {
                enabled = EnabledMax();
            }
            break;
        case HTMINBUTTON:
            if (minimized) {
                image = DialogGlobalOrOwnMask(this, L"BICONNORM");
                enabled = EnabledRestore();
            } else {
                enabled = EnabledMin();
            }
            break;
        default: break;
    }
    if (manager->IsValidImgIndex(image) && i < 1000) {
        // Mode 2 draws a disabled button, or a normal one on an inactive dialog; otherwise mode 1,
        // with a negative state clamped to 0.
        const int mode = !enabled || (!FormActive() && button->State <= 0) ? 2 : 1;
        PaintMaskGlyph(cache, POINT{r.left, r.top}, std::max(button->State, 0), mode,
                       manager->ma[static_cast<size_t>(image)], MakeCacheInfo(cache, 0, 0));
    }
    GdiFlush();
    // With a border window the frame is shown there, so nothing is copied to the dialog's own
    // frame.
    if (BorderForm) {
        // The border window shows the frame: it takes the cache again.
        if (BorderForm->AForm && BorderForm->AForm->HandleAllocated() && IsWindowVisible(BorderForm->AForm->Handle()))
            BorderForm->UpdateExBordersPos(false, 255);
        return;
    }
    const WindowFrameDc dc(CtrlHandle);
    // Otherwise only the button's rectangle of the cache is copied to the window's frame DC.
    if (dc.get()) BitBlt(dc.get(), r.left, r.top, w, h, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
}

// ---- Presses and releases ----

void TacDialogWnd::Ac_WMNCLButtonDown(TMessage& Message) {
    // For WM_NCLBUTTONDOWN the WParam is the hit-test code.
    const int code = static_cast<int>(Message.WParam);
    GetWindowRect(CtrlHandle, &WndRect);
    switch (code) {
        case HTSYSMENU:
            SetHotHT(0, true);
            // The menu drops at the left border, one small-icon height below the top border, in
            // screen coordinates.
            DropSysMenu(SysBorderWidth(CtrlHandle, BorderForm.get(), true) + WndRect.left,
                        BorderHeight() + WndRect.top + GetSystemMetrics(SM_CYSMICON));
            return;
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTCLOSE:
        case HTHELP:
        case 101:
        case 102:
        // Codes 101–103 have no button in ButtonOfHT, so only CurrentHT and the press flag change
        // and RepaintButton draws nothing.
        case 103: SetPressedHT(code); return;
        default: break;
    }
    if (IsIconic(CtrlHandle)) {
        // An iconic dialog is moved by the system command instead of the previous procedure.
        SysCommand(CtrlHandle, SC_MOVE | HTCAPTION);
        return;
    }
    SetHotHT(0, true);
    if (IsZoomed(CtrlHandle)) {
        const int y = YOf(Message.LParam) - WndRect.top;
        // While maximized, a press in border plus caption only focuses an inactive dialog and is
        // not passed on, so the caption cannot drag it.
        if (y <= SysBorderHeight(CtrlHandle, BorderForm.get(), true) + CaptionHeight(true)) {
            if (GetActiveWindow() != CtrlHandle) SetFocus(CtrlHandle);
            return;
        }
    }
    TsSkinManager* manager = DialogManagerOf(this);
    TacBlendOnMoving* blend = manager && manager->AnimEffects() ? manager->AnimEffects()->BlendOnMoving() : nullptr;
    // With translucent moving on and the value not 255, the frame is repainted as active and
    // StartDialogMoveBlending takes over instead of the previous procedure.
    if (code == HTCAPTION && blend && blend->Active() && blend->BlendValue() != 255) {
        if (SkinData) SkinData->BGChanged = true;
        FFormActive = true;
        PaintAll();
        StartDialogMoveBlending();
        return;
    }
    CallPrevWndProc(Message);
}

void TacDialogWnd::Ac_WMLButtonUp(TMessage& Message) {
    HWND wnd = CtrlHandle;
    // Read before any SetHotHT call below clears it.
    const bool pressed = DialogButtonPressed;
    const bool minimized = IsIconic(wnd) != 0;
    GetWindowRect(wnd, &WndRect);
    switch (static_cast<int>(Message.WParam)) {
        case HTMINBUTTON:
            if (!pressed) {
                SetHotHT(0, true);
                break;
            }
            // Minimizes or restores only when released inside ButtonMin.Rect; PtInRect excludes
            // the right and bottom edges.
            if (const POINT p{XOf(Message.LParam) - WndRect.left, YOf(Message.LParam) - WndRect.top};
                PtInRect(&ButtonMin.Rect, p)) {
                SetHotHT(0, true);
                SysCommand(wnd, minimized ? SC_RESTORE : SC_MINIMIZE);
            } else {
                CallPrevWndProc(Message);
            }
            break;
        case HTMAXBUTTON:
            // Iconic with maximize disabled: the release is ignored and the hot mark stays.
            if (minimized && !EnabledMax()) break;
            SetHotHT(0, true);
            if (pressed) {
                SysCommand(wnd, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE);
                // The system menu is refreshed only if this hook still belongs to the window.
                if (FindHook(wnd) == this && SystemMenu) SystemMenu->UpdateItems();
            }
            break;
        case HTCLOSE:
            if (!pressed) break;
            ButtonClose.State = 0;
            SetHotHT(0, true);
            SysCommand(wnd, SC_CLOSE);
            // The command may have ended the dialog and its hook with it.
            if (FindHook(wnd) != this) return;
            // The dialog survived the close command, so its running fades are stopped.
            KillAnimations();
            if (IsWindowVisible(wnd)) SetHotHT(0, true);
            break;
        case HTHELP:
            if (!pressed) {
                SetHotHT(0, true);
                break;
            }
            SysCommand(wnd, SC_CONTEXTHELP);
            if (FindHook(wnd) != this) return;
            SetHotHT(0, true);
            if (SystemMenu) SystemMenu->UpdateItems();
            // The frame is repainted after context help.
            SendMessageW(wnd, WM_NCPAINT, 0, 0);
            break;
        default: CallPrevWndProc(Message); break;
    }
    // Every release ends a press, wherever it began.
    DialogButtonPressed = false;
    Message.WParam = 0;
}

// ---- The system menu and the fades ----

void TacDialogWnd::DropSysMenu(int x, int y) {
    // Without a system menu nothing drops.
    if (!SystemMenu) return;
    SystemMenu->UpdateItems();
    SystemMenu->SetWindowHandle(CtrlHandle);
    SystemMenu->Popup(x, y);
}

void TacDialogWnd::KillAnimations() {
    // A fade's destructor clears its button's Timer.
    for (TsCaptionButton* button : {&ButtonMin, &ButtonMax, &ButtonClose, &ButtonHelp})
        if (button->Timer) button->Timer->Free();
}
