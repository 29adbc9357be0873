/*
 * Runs top-level forms: window styles, showing and hiding, modal loops, focus tracking, MDI
 * frames, and the message pumping the modal loop needs. One list in ScreenForms holds every live
 * form, added by the constructor and removed by the destructor; screen queries, MDI child lookup
 * and menu merging all search it. ShowModal disables the thread's other windows and pumps with
 * ProcessOneMessage until modalResult_ is set and CloseModal keeps it, then re-enables them before
 * hiding. SetFocusedControl keeps focusedControl_ and activeControl_ in step with the real focus,
 * sending CM_EXIT up the old chain and CM_ENTER down the new one.
 */
#include "toolkit/windows/Forms.h"

#include <algorithm>
#include <exception>

#include "toolkit/core/Application.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Menus.h"

// ---- message pump for modal loops ----------------------------------------------

namespace {

// Without an application object: passes a message on with every exception
// stopped and reported. False for WM_QUIT, which goes back on the queue for
// the loop that owns it.
bool DispatchWithoutApplication(MSG& m) {
    if (m.message == WM_QUIT) {
        // The quit message is put back for the outer loop; otherwise a modal loop would swallow it
        // and the program would keep running.
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
    }
    // Exceptions stop here so that none escapes into the loop that called.
    try {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    } catch (...) {
        HandleToolkitException();
    }
    return true;
}

// fsShowing while a form is on its way to the screen (its OnShow and the
// showing of its window), taken away however that ends.
class ShowingMark {
public:
    explicit ShowingMark(TFormState& state) : state_(state) { state_.Include(fsShowing); }
    ~ShowingMark() { state_.Exclude(fsShowing); }
    ShowingMark(const ShowingMark&) = delete;
    ShowingMark& operator=(const ShowingMark&) = delete;

private:
    TFormState& state_;
};

// What the application asks of its main form.
HWND FormHandleOf(TComponent* component) {
    auto* form = dynamic_cast<TCustomForm*>(component);
    // A component that is not a form gives no handle.
    return form ? form->Handle() : nullptr;
}

void ShowFormOf(TComponent* component) {
    if (auto* form = dynamic_cast<TCustomForm*>(component)) form->Show();
}

}  // namespace

// Handles one message, waiting when the queue is empty. Returns false once the caller's loop
// should stop: when the application is terminated, or, without an application, when WM_QUIT
// arrives. ShowModal's loop runs on this.
bool ProcessOneMessage() {
    if (Application) {
        try {
            Application->HandleMessage();
        } catch (...) {
            HandleToolkitException();
        }
        return !Application->Terminated();
    }
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // WaitMessage blocks until input arrives, so the caller's loop does not spin; it simply
        // calls again.
        WaitMessage();
        return true;
    }
    return DispatchWithoutApplication(m);
}

// Drains what is queued now and returns without waiting; a WM_QUIT stops the draining and is
// posted again.
void ProcessMessages() {
    if (Application) {
        try {
            Application->ProcessMessages();
        } catch (...) {
            HandleToolkitException();
        }
        return;
    }
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (!DispatchWithoutApplication(m)) return;
}

// ---- screen's form list ------------------------------------------------------------

TScreenForms& ScreenForms() {
    // Created on first use, so forms built during static initialisation still find the list.
    static TScreenForms screen;
    return screen;
}

TCustomForm* TScreenForms::ActiveForm() const {
    // Only a form whose window is this thread's active window matches; any other active window
    // gives null.
    HWND active = GetActiveWindow();
    for (TCustomForm* f : forms_)
        if (f->HandleAllocated() && f->Handle() == active) return f;
    return nullptr;
}

TWinControl* TScreenForms::ActiveControl() const {
    TCustomForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

void TScreenForms::SetCursor(int v) {
    cursor_ = v;
    // 0 is the default cursor; other values are system cursor ids.
    ::SetCursor(LoadCursorW(nullptr, v ? MAKEINTRESOURCEW(v) : IDC_ARROW));
}

// The screen object's window parts.
int TScreen::FormCount() const { return ScreenForms().FormCount(); }
TCustomForm* TScreen::Forms(int index) const { return ScreenForms().Forms(index); }
TCustomForm* TScreen::ActiveForm() const { return ScreenForms().ActiveForm(); }
TWinControl* TScreen::ActiveControl() const { return ScreenForms().ActiveControl(); }
int TScreen::Cursor() const { return ScreenForms().Cursor(); }
void TScreen::SetCursor(int cursor) { ScreenForms().SetCursor(cursor); }

// ---- TCustomFrame ------------------------------------------------------------------

TCustomFrame::TCustomFrame(TComponent* owner) : TWinControl(owner) {
    // Unlike a form, a frame keeps csParentBackground, so a themed parent shows through it.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents,
                     csSetCaption,      csDoubleClicks, csParentBackground};
    width_ = 320;
    height_ = 240;
}

// ---- TCustomForm -------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), icon_(std::make_unique<TIcon>()), canvas_(std::make_unique<TCanvas>()) {
    // Icon changes reach the window through IconChanged.
    icon_->OnChange = TNotifyEvent::Of<&TCustomForm::IconChanged>(this);
    // Forms start hidden; Show or ShowModal makes them visible.
    visible_ = false;
    parentFont_ = false;
    parentColor_ = false;
    color_ = clBtnFace;
    brush_->SetColor(color_);
    width_ = 320;
    height_ = 240;
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // From here until the destructor, the form is in the list that screen queries and MDI lookups
    // search.
    ScreenForms().forms_.push_back(this);
    FormHandleHook = &FormHandleOf;
    FormShowHook = &ShowFormOf;
}

TCustomForm::~TCustomForm() {
    // A form deleted without Free still tells its handler.
    if (!destroyFired_) {
        // Set before calling the handler; Destroying checks the same flag, so OnDestroy fires only
        // once whichever path runs first.
        destroyFired_ = true;
        OnDestroy(this);
    }
    // The bar is detached first so that the window does not destroy a menu bar the menu object
    // owns.
    if (handle_ && menu_ && !parent_) ::SetMenu(handle_, nullptr);
    // The window outlives the icon by a moment: it lets go of it first.
    if (handle_ && icon_->Handle()) icon_->Assign(nullptr);
    auto& forms = ScreenForms().forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Stops the menu from notifying a form that is going away.
    if (menu_) menu_->RemoveFreeNotification(this);
}

void TCustomForm::AfterConstruction() { OnCreate(this); }

void TCustomForm::SetIcon(const TIcon* v) { icon_->Assign(v); }

void TCustomForm::IconChanged(TObject*) {
    if (!handle_) return;
    const auto icon = reinterpret_cast<LPARAM>(icon_->Handle());
    // The same icon goes into both the large and the small icon slot.
    SendMessageW(handle_, WM_SETICON, ICON_BIG, icon);
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, icon);
}

void TCustomForm::Destroying() {
    TWinControl::Destroying();
    if (destroyFired_) return;
    destroyFired_ = true;
    OnDestroy(this);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
    if (v == borderIcons_) return;
    borderIcons_ = v;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    if (v == formStyle_) return;
    formStyle_ = v;
    // Switching between stay-on-top and normal only changes the Z-order band, which SetWindowPos
    // can do on the live window; any other change, such as the MDI styles, needs a new window from
    // CreateParams.
    if (handle_ && (v == fsStayOnTop || v == fsNormal))
        SetWindowPos(handle_, v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState v) {
    // Stored even while hidden; SetVisible later shows the window in this state.
    windowState_ = v;
    if (handle_ && visible_)
        ShowWindow(handle_, v == wsMaximized ? SW_MAXIMIZE : v == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TCustomForm::SetAlphaBlend(bool v) {
    alphaBlend_ = v;
    if (!handle_) return;
    LONG_PTR ex = GetWindowLongPtrW(handle_, GWL_EXSTYLE);
    if (v) {
        // WS_EX_LAYERED must be on before SetLayeredWindowAttributes has any effect; clearing it
        // drops the alpha.
        SetWindowLongPtrW(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
    } else {
        SetWindowLongPtrW(handle_, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    }
}

void TCustomForm::SetAlphaBlendValue(BYTE v) {
    alphaBlendValue_ = v;
    if (alphaBlend_ && handle_) SetLayeredWindowAttributes(handle_, 0, v, LWA_ALPHA);
}

void TCustomForm::SetMenu(TMainMenu* v) {
    if (menu_) menu_->RemoveFreeNotification(this);
    // The old menu is told it has no window only when it is removed without a replacement.
    if (menu_ && !v && handle_) menu_->SetWindowHandle(nullptr);
    menu_ = v;
    if (v) v->FreeNotification(this);
    if (handle_) {
        ::SetMenu(handle_, v ? v->Handle() : nullptr);
        if (v) v->SetWindowHandle(handle_);
        // After SetMenu, DrawMenuBar is needed for the new bar to show.
        DrawMenuBar(handle_);
    }
}

void TCustomForm::SetWindowMenu(TMenuItem* v) {
    if (windowMenu_) windowMenu_->RemoveFreeNotification(this);
    windowMenu_ = v;
    if (v) v->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Only removals matter: a freed menu must not be used again.
    if (operation != opRemove) return;
    if (component == menu_) {
        // Only a top-level form has a menu bar to detach.
        if (handle_ && !parent_) ::SetMenu(handle_, nullptr);
        menu_ = nullptr;
    }
    if (component == windowMenu_) windowMenu_ = nullptr;
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    if (parent_) return;  // a form placed on another control is a plain child
    // A top-level window: the child, visible and tab-stop bits from the base go; SetVisible shows
    // it later.
    p.Style &= ~(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    p.Style |= WS_CLIPCHILDREN;
    // ExStyle starts empty, so only the bits set below apply.
    p.ExStyle = 0;
    p.WndParent = parentWindow_;
    switch (borderStyle_) {
        case bsNone: p.Style |= WS_POPUP; break;
        case bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog:
            p.Style |= WS_POPUP | WS_CAPTION;
            p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
        case bsToolWindow:
            p.Style |= WS_CAPTION;
            p.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            p.Style |= WS_CAPTION | WS_THICKFRAME;
            p.ExStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    if (borderStyle_ != bsNone) {
        if (borderIcons_.Contains(biSystemMenu)) p.Style |= WS_SYSMENU;
        // Dialog and tool-window frames never get minimise or maximise boxes, whatever
        // borderIcons_ holds.
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
            if (borderIcons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
    if (alphaBlend_) p.ExStyle |= WS_EX_LAYERED;
    // CW_USEDEFAULT lets the system pick the position.
    if (position_ == poDefault || position_ == poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
    p.WindowClassStyle = CS_DBLCLKS;
    if (formStyle_ == fsMDIChild) {
        // A child of the MDI frame's client window.
        TCustomForm* frame = nullptr;
        // The frame is the last MDI main form in the list that has a client window; with none,
        // creation fails.
        for (TCustomForm* f : ScreenForms().forms_)
            if (f != this && f->formStyle_ == fsMDIForm && f->HandleAllocated() && f->clientHandle_) frame = f;
        if (!frame) throw EInvalidOperation(L"Cannot create form. No MDI forms are currently active");
        // WS_POPUP goes because a child window cannot be a popup.
        p.Style = (p.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        p.ExStyle |= WS_EX_MDICHILD;
        p.WndParent = frame->clientHandle_;
    }
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    // The alpha must be applied to each new window; CreateParams already set the layered style.
    if (alphaBlend_) SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
    // Each new window gets the stored icon again.
    if (icon_->Handle()) IconChanged(icon_.get());
    if (menu_ && !parent_) {
        ::SetMenu(handle_, menu_->Handle());
        menu_->SetWindowHandle(handle_);
    }
    if (formStyle_ == fsMDIForm && !parent_) {
        CLIENTCREATESTRUCT ccs{};
        ccs.hWindowMenu = windowMenu_ ? windowMenu_->Handle() : nullptr;
        // The id the MDI client gives the first child in the Window menu; later children follow on
        // from it.
        ccs.idFirstChild = 0xFF00;
        RECT r;
        ::GetClientRect(handle_, &r);
        // Created at the frame's full client size; WM_SIZE keeps it that size afterwards.
        clientHandle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                        WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0,
                                        r.right, r.bottom, handle_, nullptr, GetModuleHandleW(nullptr), &ccs);
    }
}

void TCustomForm::DestroyWnd() {
    // A window destroys its menu bar with itself; the bar belongs to the menu.
    if (menu_ && !parent_) ::SetMenu(handle_, nullptr);
    if (menu_) menu_->SetWindowHandle(nullptr);
    // A merged MDI child menu is taken back out of the main form's menu when its window goes.
    if (menu_ && menu_->MergedInto()) menu_->MergedInto()->Unmerge(menu_);
    // The MDI client is a child of this window and is destroyed with it.
    clientHandle_ = nullptr;
    TWinControl::DestroyWnd();
}

int TCustomForm::MDIChildCount() const {
    int n = 0;
    // Counts forms in the screen list that are MDI children with this frame's client window as
    // parent. MDIChildren uses the same test in list order, which is creation order.
    for (TCustomForm* f : ScreenForms().forms_)
        if (f->formStyle_ == fsMDIChild && f->HandleAllocated() && GetParent(f->handle_) == clientHandle_) ++n;
    return n;
}

TCustomForm* TCustomForm::MDIChildren(int i) const {
    // i counts down on each match, so MDIChildren(1) returns the second match.
    for (TCustomForm* f : ScreenForms().forms_)
        if (f->formStyle_ == fsMDIChild && f->HandleAllocated() && GetParent(f->handle_) == clientHandle_ && i-- == 0)
            return f;
    return nullptr;
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
    if (!clientHandle_) return nullptr;
    auto wnd = reinterpret_cast<HWND>(SendMessageW(clientHandle_, WM_MDIGETACTIVE, 0, 0));
    // A window that belongs to no toolkit control gives null.
    return dynamic_cast<TCustomForm*>(FindControl(wnd));
}

void TCustomForm::ApplyPosition() {
    // Only the first showing positions the form; later shows keep where it was left.
    if (positioned_) return;
    positioned_ = true;
    RECT work{};
    POINT center{};
    switch (position_) {
        case poScreenCenter:
        case poDesktopCenter:
        case poMainFormCenter:
        case poOwnerFormCenter: {
            // Owner and main-form centring both anchor on the active window; with none, or when it
            // is this form, the work area is used.
            HWND anchor =
                (position_ == poOwnerFormCenter || position_ == poMainFormCenter) ? GetActiveWindow() : nullptr;
            if (anchor && anchor != handle_) {
                GetWindowRect(anchor, &work);
            } else {
                SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            }
            center = {(work.left + work.right) / 2, (work.top + work.bottom) / 2};
            // Example: work area 0,0,1920,1040 and a 320x240 form give a top-left corner at
            // 800,400.
            SetBounds(center.x - width_ / 2, center.y - height_ / 2, width_, height_);
            break;
        }
        default: break;
    }
}

bool TCustomForm::Showing() const {
    // A top-level form is showing only while its window is really visible, not merely flagged.
    if (parent_) return TWinControl::Showing();
    return visible_ && handle_ && IsWindowVisible(handle_);
}

void TCustomForm::SetVisible(bool v) {
    if (parent_) {
        TWinControl::SetVisible(v);
        return;
    }
    // Returns early when hiding a hidden form or showing one whose window is already visible; a
    // visible flag with a hidden window still gets shown.
    if (v == visible_ && (!v || (handle_ && IsWindowVisible(handle_)))) return;
    visible_ = v;
    if (v) {
        // The window must exist before it is positioned and before OnShow runs.
        HandleNeeded();
        ApplyPosition();
        {
            const ShowingMark showing(formState_);
            DoShow();
            int cmd = windowState_ == wsMaximized   ? SW_SHOWMAXIMIZED
                      : windowState_ == wsMinimized ? SW_SHOWMINIMIZED
                                                    : SW_SHOWNORMAL;
            ShowWindow(handle_, cmd);
        }
        formState_.Include(fsVisible);
        // The remembered control gets the focus once the window is up.
        if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
    } else {
        DoHide();
        if (handle_) ShowWindow(handle_, SW_HIDE);
        formState_.Exclude(fsVisible);
    }
    // Sent after the state has changed, so handlers see the new visibility.
    Perform(CM_VISIBLECHANGED, v);
    UpdateShowing();
}

void TCustomForm::Show() {
    SetVisible(true);
    if (handle_) SetForegroundWindow(handle_);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }
void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // Inside a modal loop Close only sets the result; the loop then runs CloseModal, which asks
    // OnCloseQuery and OnClose.
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // MDI children minimise by default and other forms hide; OnClose may change the action, and
    // caNone leaves the form as it is.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        default: break;
    }
}

// Called by the modal loop once modalResult_ is set. A refusal from OnCloseQuery, or caNone from
// OnClose, resets the result to mrNone so the loop goes on; any other action keeps it and the loop
// ends.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
        case caNone: modalResult_ = mrNone; break;
        case caFree: Release(); break;
        default: break;
    }
}

namespace {

struct DisabledWindows {
    // The modal form's own window, which stays enabled.
    HWND except;
    // Windows this enumeration disabled, re-enabled from this list afterwards.
    std::vector<HWND> list;
    std::exception_ptr failure;  // raised again once the enumeration is over
};

// An enumeration callback: nothing may cross it. A window that cannot be
// remembered stays enabled, the enumeration stops, and the failure is kept
// for the caller.
BOOL CALLBACK DisableOne(HWND wnd, LPARAM data) noexcept {
    auto* d = reinterpret_cast<DisabledWindows*>(data);
    // Hidden and already disabled windows are skipped, so only windows disabled here are enabled
    // again later.
    if (wnd == d->except || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd)) return TRUE;
    try {
        // Recorded before disabling, so a failed push never leaves a disabled window off the list.
        d->list.push_back(wnd);
    } catch (...) {
        d->failure = std::current_exception();
        return FALSE;
    }
    EnableWindow(wnd, FALSE);
    return TRUE;
}

}  // namespace

int TCustomForm::ShowModal() {
    // A form that is visible, disabled, already modal or an MDI child cannot run a modal loop.
    if (visible_ || !enabled_ || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation(L"Cannot make a visible window modal");
    // Ends any mouse capture so that no other window keeps mouse input during the modal loop.
    if (HWND c = GetCapture()) SendMessageW(c, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    formState_.Include(fsModal);
    // Remembered before anything is disabled, so that activation can go back there.
    HWND previousActive = GetActiveWindow();
    // The window must exist so that the enumeration can leave it enabled.
    HandleNeeded();
    DisabledWindows disabled{handle_, {}, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    // On failure, every window disabled so far is enabled again and fsModal cleared before the
    // exception is raised again.
    if (disabled.failure) {
        for (HWND w : disabled.list) EnableWindow(w, TRUE);
        formState_.Exclude(fsModal);
        std::rethrow_exception(disabled.failure);
    }
    TModalResult result = mrCancel;
    try {
        Show();
        Perform(CM_ACTIVATE);
        modalResult_ = mrNone;
        do {
            // A stop from the pump, such as WM_QUIT or a terminated application, ends the loop as
            // Cancel.
            if (!ProcessOneMessage()) {
                modalResult_ = mrCancel;
                break;
            }
            // A result set by a button or by Close is only final if CloseModal keeps it.
            if (modalResult_ != mrNone) CloseModal();
        } while (modalResult_ == mrNone);
        result = modalResult_;
        Perform(CM_DEACTIVATE);
    } catch (...) {
        // On an exception the other windows are enabled and the form hidden before it propagates.
        for (HWND w : disabled.list) EnableWindow(w, TRUE);
        formState_.Exclude(fsModal);
        Hide();
        throw;
    }
    // Enable the others before hiding, so that activation moves to them.
    for (HWND w : disabled.list) EnableWindow(w, TRUE);
    Hide();
    // IsWindow guards against the earlier window having been destroyed during the modal loop.
    if (previousActive && IsWindow(previousActive)) SetActiveWindow(previousActive);
    formState_.Exclude(fsModal);
    return result;
}

void TCustomForm::SetFocus() {
    // A form without a visible window does not take the focus.
    if (!handle_ || !IsWindowVisible(handle_)) return;
    ::SetFocus(handle_);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) return;
    // Only a control on this form can be active, never the form itself; GetParentForm finds the
    // form that holds the control.
    if (control && (control == this || GetParentForm(control, false) != this))
        throw EInvalidOperation(L"Invalid active control");
    activeControl_ = control;
    // The focus moves only while the form is showing; otherwise the control is remembered and
    // focused later by SetVisible or WM_ACTIVATE.
    if (control && Showing() && control->CanFocus()) control->SetFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (!control->CanFocus()) {
        // A control that cannot take the focus yet is only remembered.
        activeControl_ = control;
        return;
    }
    ::SetFocus(control->Handle());
    // A window that takes the focus on a disabled or hidden form raises no
    // WM_SETFOCUS; make sure the chains are told in any case.
    if (GetFocus() == control->Handle()) SetFocusedControl(control);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
    // Same control: there is nothing to leave or enter.
    if (control == focusedControl_) {
        activeControl_ = control;
        return true;
    }
    activeControl_ = control;
    // An exit or enter handler may move the focus: an edit that refuses its
    // value takes it back, a message box takes it away and gives it back.
    // A nested call then tells the chains; this one stops when the focus is
    // no longer on its control or the nested call has done the work.
    HWND target = control->HandleAllocated() ? control->Handle() : nullptr;
    auto stillWanted = [target] {
        HWND f = GetFocus();
        return target && f && (f == target || IsChild(target, f));
    };
    // Leave the old chain up to the first control that holds the new one. A
    // control whose exit is running is not left again by a nested call.
    TWinControl* c = focusedControl_;
    // Example: moving from an edit in panel A to one in panel B exits the edit, then A, and stops
    // at the form, their common parent.
    while (c && c != this && !c->ContainsControl(control)) {
        focusedControl_ = c;
        if (c != exiting_) {
            TWinControl* outer = exiting_;
            exiting_ = c;
            c->Perform(CM_EXIT);
            exiting_ = outer;
            // A nested call has moved on, or the focus went elsewhere; this call stops and leaves
            // the rest to it.
            if (focusedControl_ != c || !stillWanted()) return false;
        }
        c = c->Parent();
    }
    // With no old focus, or when the walk reached the form, the form itself is the common
    // ancestor.
    TWinControl* common = c ? c : this;
    // Enter the new chain from the top down.
    std::vector<TWinControl*> chain;
    // Collected from the control upwards and entered in reverse, so outer controls get CM_ENTER
    // before inner ones.
    for (TWinControl* n = control; n && n != common; n = n->Parent()) chain.push_back(n);
    // While entering, focusedControl_ holds the common ancestor, with the form itself recorded as
    // null.
    focusedControl_ = common == this ? nullptr : common;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        focusedControl_ = *it;
        (*it)->Perform(CM_ENTER);
        if (focusedControl_ != *it || !stillWanted()) return false;
    }
    focusedControl_ = control;
    // Sent only when both walks finish without the focus moving away.
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    return true;
}

void TCustomForm::ControlDestroyed(TWinControl* control) {
    // Neither a destroyed control nor anything inside it may stay referenced as active, focused or
    // exiting.
    if (activeControl_ && control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    if (focusedControl_ && control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
    if (exiting_ && control->ContainsControl(exiting_)) exiting_ = nullptr;
}

void TCustomForm::DialogKey(TMessage& msg) {
    WORD key = static_cast<WORD>(msg.WParam);
    switch (key) {
        case VK_TAB:
            // Ctrl+Tab is left for the control to handle.
            if (GetKeyState(VK_CONTROL) < 0) return;
            // Without Shift the move goes forward.
            SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
            msg.Result = 1;
            return;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (activeControl_ && activeControl_->Parent()) {
                // Arrow keys move among the siblings in the active control's parent; right and
                // down go forward.
                activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
                msg.Result = 1;
            }
            return;
        default: return;
    }
}

void TCustomForm::PaintWindow(HDC dc) {
    if (!OnPaint) {
        TWinControl::PaintWindow(dc);
        return;
    }
    // The canvas leaves the DC however the handler ends.
    struct Binding {
        TCanvas* canvas;
        Binding(TCanvas* c, HDC dc) : canvas(c) {
            // Set up in this order and undone in reverse by the destructor.
            canvas->Lock();
            canvas->SetHandle(dc);
        }
        ~Binding() {
            canvas->SetHandle(nullptr);
            canvas->Unlock();
        }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
    } binding(canvas_.get(), dc);
    // The handler starts with the form's font and colour on the canvas.
    canvas_->SetFont(font_.get());
    canvas_->Brush()->SetColor(color_);
    OnPaint(this);
}

void TCustomForm::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_PAINT: {
            // A handler paints through PaintWindow, never the default painting.
            if (!OnPaint) {
                TWinControl::Dispatch(msg);
                return;
            }
            struct CustomPaint {
                TControlState& state;
                // csCustomPaint is set while the base handles WM_PAINT and cleared even if
                // painting throws.
                explicit CustomPaint(TControlState& s) : state(s) { state.Include(csCustomPaint); }
                ~CustomPaint() { state.Exclude(csCustomPaint); }
                CustomPaint(const CustomPaint&) = delete;
                CustomPaint& operator=(const CustomPaint&) = delete;
            } custom(controlState_);
            TWinControl::Dispatch(msg);
            return;
        }
        case CM_DIALOGKEY: DialogKey(msg); return;
        // The close box goes through Close, with its query and close action, instead of destroying
        // the window.
        case WM_CLOSE: Close(); return;
        case WM_ACTIVATE:
            DefaultHandler(msg);
            if (LOWORD(msg.WParam) != WA_INACTIVE) {
                active_ = true;
                // On activation, the remembered control gets the focus back before OnActivate
                // runs.
                if (activeControl_ && activeControl_->HandleAllocated() && activeControl_->CanFocus())
                    ::SetFocus(activeControl_->Handle());
                Activate();
            } else {
                active_ = false;
                Deactivate();
            }
            return;
        case WM_SETFOCUS:
            // Focus given to the form passes on to its active control.
            if (activeControl_ && activeControl_->HandleAllocated() && activeControl_->CanFocus()) {
                ::SetFocus(activeControl_->Handle());
                return;
            }
            DefaultHandler(msg);
            return;
        case WM_SYSCOMMAND:
            // The main form's own minimise and restore go through the
            // application's window, so that its main-window hooks and its
            // OnMinimize see them.
            if (Application && Application->MainForm() == this && !parent_) {
                // The system uses the low four bits of the command, so they are masked off before
                // comparing.
                UINT command = static_cast<UINT>(msg.WParam & 0xFFF0);
                if (command == SC_MINIMIZE || (command == SC_RESTORE && Application->Minimized())) {
                    msg.Result = SendMessageW(Application->Handle(), WM_SYSCOMMAND, msg.WParam, msg.LParam);
                    return;
                }
            }
            TWinControl::Dispatch(msg);
            return;
        case WM_MDIACTIVATE:
            DefaultHandler(msg);
            // An MDI child's menu joins the MDI main form's while the child is active.
            if (formStyle_ == fsMDIChild && menu_ && handle_) {
                // Activation merges the child's menu into its frame's menu, and deactivation takes
                // it out; LParam is the window being activated.
                for (TCustomForm* f : ScreenForms().forms_)
                    if (f->formStyle_ == fsMDIForm && f->clientHandle_ && f->clientHandle_ == GetParent(handle_) &&
                        f->menu_) {
                        if (reinterpret_cast<HWND>(msg.LParam) == handle_)
                            f->menu_->Merge(menu_);
                        else
                            f->menu_->Unmerge(menu_);
                    }
            }
            return;
        case WM_SIZE:
            DefaultHandler(msg);
            // Keeps the MDI client filling the whole client area.
            if (clientHandle_) {
                RECT r = GetClientRect();
                MoveWindow(clientHandle_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            }
            // windowState_ follows the real state; other WM_SIZE kinds leave it alone.
            if (msg.WParam == SIZE_MAXIMIZED)
                windowState_ = wsMaximized;
            else if (msg.WParam == SIZE_MINIMIZED)
                windowState_ = wsMinimized;
            else if (msg.WParam == SIZE_RESTORED)
                windowState_ = wsNormal;
            return;
        default: TWinControl::Dispatch(msg);
    }
}

void TCustomForm::DefaultHandler(TMessage& msg) {
    // MDI children and frames go through the MDI default procedures so that MDI keys, menus and
    // sizing work.
    if (handle_ && formStyle_ == fsMDIChild && !parent_) {
        msg.Result = DefMDIChildProcW(handle_, msg.Msg, msg.WParam, msg.LParam);
        return;
    }
    if (handle_ && clientHandle_) {
        msg.Result = DefFrameProcW(handle_, clientHandle_, msg.Msg, msg.WParam, msg.LParam);
        return;
    }
    TWinControl::DefaultHandler(msg);
}

void EmbedForm(TCustomForm* form, TWinControl* host) {
    // Only a top-level window needs its styles changed; a form that already has a parent passes
    // straight on.
    if (form->HandleAllocated() && !form->Parent()) {
        // The window lives on as a child: frame and top-level styles go, so
        // that SetParent below moves it instead of making a new one.
        HWND window = form->Handle();
        LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                        WS_MAXIMIZEBOX | WS_VISIBLE);
        SetWindowLongPtrW(window, GWL_STYLE, style | WS_CHILD);
        LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        exStyle &= ~static_cast<LONG_PTR>(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME |
                                          WS_EX_WINDOWEDGE);
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
    }
    form->SetParent(host);
    // The form fills its host.
    form->SetAlign(alClient);
    // SWP_FRAMECHANGED makes the system recompute the frame after the style change.
    if (form->HandleAllocated())
        SetWindowPos(form->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    form->Show();
}

static const TPropInfo formProps[] = {
    kColorProp, kCtl3DProp,    kFontProp, kCaptionProp, kEnabledProp, kVisibleProp,
    kHintProp,  kShowHintProp, kLeftProp, kTopProp,     kWidthProp,   kHeightProp,
};
const TPropTable TForm::ClassProps = {&TComponent::ClassProps, formProps};
