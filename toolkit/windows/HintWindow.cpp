/*
 * Implements a topmost popup that paints hint text and lets mouse input pass through it, plus one
 * shared controller that decides when that popup shows. Controls report mouse enter and leave.
 * Enter arms a show timer. When that timer fires, the controller measures the text, places the
 * window under the cursor inside the monitor's work area and arms a hide timer. Leave, Cancel, the
 * hide timer or the freeing of the control take the window's handle down again. The controller
 * holds the current control, the window it owns and both timers, and is built on the first call of
 * any of the free functions.
 */
#include "toolkit/windows/HintWindow.h"

#include <algorithm>
#include <memory>

#include "toolkit/core/Timer.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Screen.h"

// Starts hidden, in the system's info-tip colours, and with the screen's hint font instead of its
// parent's.
THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    visible_ = false;
    color_ = clInfoBk;
    brush_->SetColor(color_);
    parentFont_ = false;
    font_->Assign(Screen->HintFont());
    font_->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // A bordered popup that gets no taskbar button and stays above normal windows. The class asks
    // the system to save the pixels underneath and to draw a drop shadow. WndParent makes
    // parentWindow_ the owner.
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    p.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
    p.WndParent = parentWindow_;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::wstring& hint) {
    // Only the width is fixed. With DT_CALCRECT and DT_WORDBREAK, DrawTextW wraps at maxWidth and
    // sets right and bottom to the extent the text needs, drawing nothing.
    RECT r{0, 0, maxWidth, 0};
    const MemoryDc dc;
    const SelectionScope font(dc.get(), font_->Handle());
    DrawTextW(dc.get(), hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Room for the border and the text margin.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const RECT& rect, const std::wstring& hint) {
    SetCaption(hint);
    // The window must exist before SetWindowPos can use handle_. SetBounds comes first so that
    // width_ and height_ hold the new size.
    HandleNeeded();
    SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Shown without activation, so the focused control keeps the keyboard.
    SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, width_, height_, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    visible_ = true;
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    visible_ = false;
    DestroyHandle();
}

void THintWindow::Paint() {
    RECT r = GetClientRect();
    Canvas()->Brush()->SetColor(color_);
    Canvas()->FillRect(r);
    InflateRect(&r, -2, -2);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->SetFont(font_.get());
    std::wstring text = Caption();
    DrawTextW(Canvas()->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& msg) {
    if (msg.Msg == WM_NCHITTEST) {
        // Hit tests report transparent, so mouse input goes to the window beneath and the hint
        // never takes a click.
        msg.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::Dispatch(msg);
}

// ---- control hints ------------------------------------------------------------------

namespace {

// The pending or showing hint: its control, the window and the two timers.
// Made on first use (never during static initialisation); its parts are
// components it owns.
class THintController : public TComponent {
public:
    // The hint shows 500 ms after Enter and goes 2500 ms after showing. Each timer stays off until
    // it is armed.
    THintController() : TComponent(nullptr) {
        showTimer_ = new TTimer(this);
        showTimer_->SetEnabled(false);
        showTimer_->SetInterval(500);
        showTimer_->SetOnTimer(TNotifyEvent::Of<&THintController::ShowTimer>(this));
        hideTimer_ = new TTimer(this);
        hideTimer_->SetEnabled(false);
        hideTimer_->SetInterval(2500);
        hideTimer_->SetOnTimer(TNotifyEvent::Of<&THintController::HideTimer>(this));
    }

    void Enter(TControl* control) {
        // Any earlier hint goes first, even when this control has none to show.
        Cancel();
        if (!control->ShowHint() || control->Hint().empty()) return;
        control_ = control;
        // Asks to hear when the control is freed, so control_ never outlives it (see
        // Notification).
        control_->FreeNotification(this);
        showTimer_->SetEnabled(true);
    }

    void Leave(TControl* control) {
        // A leave from any other control is ignored.
        if (control == control_) Cancel();
    }

    void Cancel() {
        showTimer_->SetEnabled(false);
        hideTimer_->SetEnabled(false);
        // Hides a showing window but keeps it for reuse; only its handle goes.
        if (window_ && window_->Visible()) window_->ReleaseHandle();
        if (control_) control_->RemoveFreeNotification(this);
        control_ = nullptr;
    }

    THintWindow* Showing() const { return window_ && window_->Visible() ? window_ : nullptr; }
    TControl* Control() const { return control_; }
    TTimer* ShowTimerObject() const { return showTimer_; }
    TTimer* HideTimerObject() const { return hideTimer_; }

    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation != opRemove) return;
        if (component == control_) {
            // Cleared before Cancel, so Cancel does not unregister from a component that is
            // already being removed.
            control_ = nullptr;
            Cancel();
        }
        if (component == window_) window_ = nullptr;
    }

private:
    void ShowTimer(TObject*) {
        showTimer_->SetEnabled(false);
        if (!control_ || !control_->Showing()) return;
        // Made once and owned by the controller. Its removal reaches Notification, which clears
        // window_.
        if (!window_) window_ = new THintWindow(this);
        POINT cursor{};
        GetCursorPos(&cursor);
        // The text wraps at half the screen width.
        RECT r = window_->CalcHintRect(Screen->Width() / 2, control_->Hint());
        // Below the cursor, kept inside the work area of its monitor.
        OffsetRect(&r, cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4);
        RECT area{};
        if (HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST)) {
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
        }
        // area stays empty when no monitor info was had, and then the rect is used as placed.
        if (area.right > area.left) {
            if (r.right > area.right) OffsetRect(&r, area.right - r.right, 0);
            // Flips the hint above the cursor, its bottom 4 pixels over the hot spot. Example:
            // work area 0..1920 by 0..1040, cursor at (1900, 1000), a 200 by 40 hint and a
            // 32-pixel cursor. The rect starts at (1900, 1020). The right edge moves it left to
            // 1720..1920, and the bottom edge moves it up to 956..996.
            if (r.bottom > area.bottom) OffsetRect(&r, 0, cursor.y - 4 - r.bottom);
            if (r.left < area.left) OffsetRect(&r, area.left - r.left, 0);
            if (r.top < area.top) OffsetRect(&r, 0, area.top - r.top);
        }
        window_->ActivateHint(r, control_->Hint());
        // The hint goes by itself after HintHidePause.
        hideTimer_->SetEnabled(true);
    }

    void HideTimer(TObject*) {
        hideTimer_->SetEnabled(false);
        if (window_ && window_->Visible()) window_->ReleaseHandle();
    }

    TControl* control_ = nullptr;
    THintWindow* window_ = nullptr;
    TTimer* showTimer_ = nullptr;
    TTimer* hideTimer_ = nullptr;
};

THintController& Hints() {
    // Built on the first call and freed at program exit along with the static. Every free function
    // below reaches the controller through here.
    static const std::unique_ptr<THintController> controller = std::make_unique<THintController>();
    return *controller;
}

}  // namespace

void ControlHintMouseEnter(TControl* control) {
    if (control) Hints().Enter(control);
}

void ControlHintMouseLeave(TControl* control) {
    if (control) Hints().Leave(control);
}

void CancelControlHint() { Hints().Cancel(); }
THintWindow* ActiveHintWindow() { return Hints().Showing(); }
TControl* HintControl() { return Hints().Control(); }
UINT HintPause() { return Hints().ShowTimerObject()->Interval(); }
// Clamped so that the interval is never below 1 millisecond.
void SetHintPause(UINT milliseconds) { Hints().ShowTimerObject()->SetInterval(std::max(1u, milliseconds)); }
UINT HintHidePause() { return Hints().HideTimerObject()->Interval(); }
// Clamped the same way, to at least 1 millisecond.
void SetHintHidePause(UINT milliseconds) { Hints().HideTimerObject()->SetInterval(std::max(1u, milliseconds)); }
