/*
 * Runs a panel's controls as a drop-down that blocks like a small modal dialog.
 * TFcPopupPanel::Popup creates a TFcPopup owned by the panel. That window moves the panel's
 * children into itself, places itself beside the popup control within the monitor's work area, and
 * pumps messages in RunLoop until the drop-down ends. Close marks the run as accepted and posts
 * CM_POPUPCLOSE; Escape, a click outside, deactivation or a system command end it without that
 * mark. On the way out, scope guards put the children back, hide the window, re-enable the form's
 * auto range and return focus.
 */
#include "controls/forms/FcPopups.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Forms.h"

// ---- TFcCustomPopup --------------------------------------------------------------------

TFcCustomPopup::TFcCustomPopup(TComponent* owner) : TFcCustomPanel(owner) {
    // Two pixels of border width with the popup frame style, no flat colour adjustment, and hidden
    // until shown.
    borderWidth_ = 2;
    SetBorderOuter(fsPopup);
    SetFlatColorAdjustment(0);
    visible_ = false;
}

// Takes the borders off after the base adjustment, so children are laid out inside the frame.
void TFcCustomPopup::AdjustClientRect(RECT& rect) {
    TFcCustomPanel::AdjustClientRect(rect);
    AdjustRectForBorders(rect, false);
}

// The rect is shrunk here first, so the base alignment works inside the borders.
void TFcCustomPopup::AlignControls(TControl* control, RECT& rect) {
    AdjustClientRect(rect);
    TFcCustomPanel::AlignControls(control, rect);
}

// With themes on, the disabled edit element fills the client rect and none of the panel's own
// painting runs.
void TFcCustomPopup::Paint() {
    if (ThemeServices().ThemesEnabled()) {
        ThemeServices().DrawElement(Canvas()->Handle(), teEditTextDisabled, ClientRect());
        return;
    }
    TFcCustomPanel::Paint();
}

// ---- TFcPopupPanel ---------------------------------------------------------------------

TFcPopupPanel::TFcPopupPanel(TComponent* owner) : TFcCustomPopup(owner) {
    // Right alignment by default: the drop-down's right edge lines up with the control's right
    // edge.
    alignment_ = taRightJustify;
    width_ = 100;
    height_ = 100;
    // Accepts child controls, which are what gets dropped down.
    controlStyle_.Include(csAcceptsControls);
    SetColor(clBtnFace);
    parentColor_ = false;
    autoSize_ = true;
}

TFcPopupPanel::~TFcPopupPanel() = default;

bool TFcPopupPanel::Popup(TControl* popupControl, int x, int y) {
    // One drop-down at a time: a second call while one runs returns false at once.
    if (popup_) return false;
    popupControl_ = popupControl;
    TCustomForm* form = GetParentForm(this, false);
    // Falls back to the popup control's form when the panel has none.
    if (!form && popupControl) form = GetParentForm(popupControl, false);
    TWinControl* activeControl = form ? form->ActiveControl() : nullptr;
    if (form) form->DisableAutoRange();
    // Runs on every exit, exceptions included. It re-enables auto range, refocuses the control
    // that was active before if the application is active and that control can take focus, and
    // clears popupControl_ and popup_ so Active() turns false.
    struct Restore {
        TFcPopupPanel* panel;
        TCustomForm* form;
        TWinControl* active;
        ~Restore() {
            if (form) form->EnableAutoRange();
            if (Application && Application->Active() && active && active->CanFocus()) {
                try {
                    active->SetFocus();
                } catch (...) {
                    // Focus is a courtesy here; the drop-down is over either way.
                }
            }
            panel->popupControl_ = nullptr;
            panel->popup_ = nullptr;
        }
    } restore{this, form, activeControl};
    TriggerPopup();
    HandleNeeded();
    // The handle is made sure of again after RecreateWnd, before the children leave the panel.
    RecreateWnd();
    HandleNeeded();
    // The panel is the owner, which the TFcPopup constructor detects in order to take the panel's
    // children, colour, font and hint.
    popup_ = new TFcPopup(this);
    popup_->SetBorderOuter(BorderOuter());
    popup_->SetFlatColor(FlatColor());
    // Blocks until RunLoop returns.
    const bool accepted = popup_->Popup(popupControl, alignment_, x, y);
    // Fires whether the drop-down was accepted or cancelled.
    TriggerClose();
    return accepted;
}

void TFcPopupPanel::Close(TObject*) {
    if (!popup_) return;
    // Marks acceptance before posting; with no window handle, only the flag changes.
    popup_->SetCancelled(false);
    if (popup_->HandleAllocated()) PostMessageW(popup_->Handle(), CM_POPUPCLOSE, 0, 0);
}

void TFcPopupPanel::DestroyWnd() {
    // Ends a running drop-down before the window goes.
    Close(this);
    TFcCustomPopup::DestroyWnd();
}

// ---- TFcPopup ----------------------------------------------------------------------------

TFcPopup::TFcPopup(TComponent* owner) : TFcCustomPopup(owner), popupPanel_(dynamic_cast<TFcPopupPanel*>(owner)) {
    visible_ = false;
    if (popupPanel_) {
        // Parented to the form, yet CreateParams still makes it a top-level popup window.
        if (TCustomForm* form = GetParentForm(popupPanel_, false)) SetParent(form);
        SetColor(popupPanel_->Color());
        SetFont(popupPanel_->Font());
        SetHint(popupPanel_->Hint());
        SetShowHint(popupPanel_->ShowHint());
    }
    SetCtl3D(false);
}

void TFcPopup::CreateParams(TCreateParams& p) {
    TFcCustomPopup::CreateParams(p);
    // Replaces the style outright with WS_POPUP alone, so the window has no caption, frame or
    // child style.
    p.Style = WS_POPUP;
}

bool TFcPopup::Popup(TControl* popupControl, TAlignment alignment, int popupX, int popupY) {
    popupControl_ = popupControl;
    RECT c{};
    // The control's screen rect: its window rect if it has a handle, else its bounds mapped
    // through its parent. With neither, c stays all zeros and the offsets count from the screen
    // origin.
    if (auto* wc = dynamic_cast<TWinControl*>(popupControl); wc && wc->HandleAllocated()) {
        GetWindowRect(wc->Handle(), &c);
    } else if (popupControl && popupControl->Parent()) {
        const RECT b = popupControl->BoundsRect();
        const POINT tl = popupControl->Parent()->ClientToScreen({b.left, b.top});
        c = {tl.x, tl.y, tl.x + (b.right - b.left), tl.y + (b.bottom - b.top)};
    }
    // Whatever happens from here on, the controls go back into the panel and
    // the window is hidden.
    struct Restore {
        TFcPopup* popup;
        ~Restore() {
            GuardedCall(popup, [this] {
                if (popup->HandleAllocated())
                    SetWindowPos(popup->Handle(), nullptr, 0, 0, 0, 0,
                                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW | SWP_NOACTIVATE);
                popup->visible_ = false;
                // Reverse order because each SetParent takes the control out of this popup's list;
                // counting down keeps the remaining indexes valid.
                if (popup->popupPanel_)
                    for (int i = popup->ControlCount() - 1; i >= 0; --i)
                        popup->Controls(i)->SetParent(popup->popupPanel_);
                popup->SetParent(nullptr);
            });
        }
    } restore{this};
    if (popupPanel_) {
        // Counts down for the same reason as in the cleanup.
        for (int i = popupPanel_->ControlCount() - 1; i >= 0; --i) popupPanel_->Controls(i)->SetParent(this);
        // The first enabled, visible windowed child becomes target_.
        for (int i = 0; i < ControlCount(); ++i) {
            auto* wc = dynamic_cast<TWinControl*>(Controls(i));
            if (wc && wc->Enabled() && wc->Visible()) {
                target_ = wc;
                break;
            }
        }
        if (popupPanel_->HandleAllocated()) ::SetFocus(popupPanel_->Handle());
    }
    const int w = popupPanel_ ? popupPanel_->Width() : width_, h = popupPanel_ ? popupPanel_->Height() : height_;
    int x, y;
    // Example: a control spanning 200 to 300 with bottom 150, w 100 and right alignment gives x =
    // 300 - 100 = 200 and y = 150.
    if (popupX == -1 && popupY == -1) {
        y = c.bottom;
        x = alignment == taLeftJustify    ? c.left
            : alignment == taRightJustify ? c.right - w
                                          : (c.left + c.right - w) / 2;
    } else {
        x = c.left + popupX;
        y = c.top + popupY;
    }
    const RECT area = Screen->MonitorWorkAreaNear({x, y});
    if (x + w > area.right) x = area.right - w;
    // If the popup would run past the bottom, it flips above the control: with c.top 700, h 100
    // and the work area ending at 768, y becomes 600. The left and top clamps come last, so they
    // win.
    if (y + h > area.bottom) y = c.top - h;
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    SetBounds(x, y, w, h);
    // Shown without activation, so the active window stays active.
    SetWindowPos(Handle(), nullptr, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    // Only Close clears this, so every other end reports cancellation.
    cancel_ = true;
    RunLoop();
    return !cancel_;
}

void TFcPopup::RunLoop() {
    HWND self = Handle();
    while (Application && !Application->Terminated()) {
        MSG m;
        // Messages are peeked without removal, so a closing message stays queued for the normal
        // loop to dispatch after the return. An empty queue runs the idle handling.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            Application->Idle();
            continue;
        }
        switch (m.message) {
            // Both are sent, never posted, so these two cannot turn up here;
            // deactivation arrives as the application's CM_DEACTIVATE.
            case CM_POPUPCLOSE:
            case WM_KILLFOCUS: return;
            case WM_ACTIVATEAPP:
            // Losing activation closes the drop-down.
            case CM_DEACTIVATE: PostMessageW(self, CM_POPUPCLOSE, 0, 0); return;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
            case WM_NCMBUTTONDOWN:
                // Clicks on the popup or its children are dispatched. Any other click is removed,
                // so it does not reach the window under it, and it closes the drop-down.
                if (m.hwnd == self || IsChild(self, m.hwnd)) {
                    Application->HandleMessage();
                    break;
                }
                PeekMessageW(&m, m.hwnd, m.message, m.message, PM_REMOVE);
                PostMessageW(self, CM_POPUPCLOSE, 0, 0);
                return;
            default:
                // Keystrokes go straight to the popup window whatever has focus, so WndProc sees
                // Escape and forwards keys to target_.
                if (m.message >= WM_KEYFIRST && m.message <= WM_SYSDEADCHAR) {
                    PeekMessageW(&m, m.hwnd, m.message, m.message, PM_REMOVE);
                    SendMessageW(self, m.message, m.wParam, m.lParam);
                } else {
                    Application->HandleMessage();
                }
                break;
        }
    }
}

void TFcPopup::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        // Clicking the popup does not activate it, so the owner keeps activation.
        case WM_MOUSEACTIVATE: msg.Result = MA_NOACTIVATE; return;
        case WM_NCACTIVATE: msg.Result = 0; return;
        // A system command closes the drop-down as cancelled.
        case WM_SYSCOMMAND: PostMessageW(Handle(), CM_POPUPCLOSE, 0, 0); return;
        case CM_POPUPCLOSE:
            // Deleted once this message has been handled, not inside it.
            Release();
            return;
        default: break;
    }
    if (msg.Msg >= WM_KEYFIRST && msg.Msg <= WM_SYSDEADCHAR) {
        // Escape posts the close without clearing cancel_, so it counts as cancelled.
        if (msg.Msg == WM_KEYDOWN && msg.WParam == VK_ESCAPE) PostMessageW(Handle(), CM_POPUPCLOSE, 0, 0);
        // With a target, keys end there and skip the base procedure.
        if (target_) {
            target_->WindowProc(msg);
            return;
        }
    }
    TFcCustomPopup::WndProc(msg);
}
