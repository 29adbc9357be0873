#include "toolkit/windows/WinControl.h"

#include <algorithm>
#include <optional>

#include "toolkit/core/Boundary.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

// ---- window procedure and the window-to-object map ---------------------------

namespace {

// Name of the window property that holds the TWinControl pointer: AttachHandle sets it,
// DetachHandle removes it, and FindControl reads it.
const wchar_t kControlProp[] = L"VxToolkitControl";
// Set by CreateWindowHandle only for the length of its CreateWindowExW call, so messages sent
// before that call returns can find their control; being thread_local, a window made on one thread
// cannot take the control of a window being made on another.
thread_local TWinControl* creatingControl = nullptr;
// Child window IDs handed out by CreateWnd, starting at 100 and rising by one for each child
// window made without an ID of its own; this file only counts up.
UINT_PTR nextChildId = 100;

// The superclassed procedure of each window class we registered.
struct ClassEntry {
    // Compared case-insensitively with class names by FindClassProc.
    std::wstring name;
    // The procedure that unhandled messages of this class fall to: the superclassed class's own
    // procedure, or DefWindowProcW for a class registered from scratch.
    WNDPROC defProc;
};
// Built on first use; this file only appends to it, once for each class name that CreateWnd
// registers.
std::vector<ClassEntry>& RegisteredClasses() {
    static std::vector<ClassEntry> classes;
    return classes;
}

// Sets a state flag for the length of a step and clears it however the
// step ends.
class TControlStateScope {
public:
    // Sets the flag on entry; copying is deleted so each scope clears it exactly once.
    TControlStateScope(TControlState& state, TControlStateItem item) : state_(state), item_(item) {
        state_.Include(item_);
    }
    // Clears the flag even if it was already set before the scope began, and also when the step
    // throws.
    ~TControlStateScope() { state_.Exclude(item_); }
    TControlStateScope(const TControlStateScope&) = delete;
    TControlStateScope& operator=(const TControlStateScope&) = delete;

private:
    TControlState& state_;
    TControlStateItem item_;
};

// Linear search; null means the class was never registered here, so callers fall back to
// DefWindowProcW.
WNDPROC FindClassProc(const std::wstring& name) {
    for (auto& e : RegisteredClasses())
        if (_wcsicmp(e.name.c_str(), name.c_str()) == 0) return e.defProc;
    return nullptr;
}

}  // namespace

// Null for a null handle and for any window that carries no control property, for example a window
// whose control has already called DetachHandle.
TWinControl* FindControl(HWND wnd) {
    if (!wnd) return nullptr;
    return static_cast<TWinControl*>(GetPropW(wnd, kControlProp));
}

namespace {

// A window of one of our classes that belongs to no control: the class it
// superclasses answers.
LRESULT CALLBACK UnownedWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Class names longer than the buffer are cut off, and such a name then finds no entry and goes
    // to DefWindowProcW.
    wchar_t name[256] = {};
    GetClassNameW(wnd, name, 256);
    WNDPROC proc = FindClassProc(name);
    return proc ? CallWindowProcW(proc, wnd, msg, wParam, lParam) : DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

// The procedure of every class that CreateWnd registers; it passes DispatchWindowMessage three
// callbacks that find, deliver to and unbind the control, plus UnownedWindowProc for windows
// without one.
LRESULT CALLBACK ToolkitWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto find = [wnd] {
        TWinControl* control = FindControl(wnd);
        if (!control && creatingControl) {
            // The first message of a window being created: bind it to its control.
            control = creatingControl;
            // Cleared before AttachHandle, so only the first window that sends a message during
            // creation takes this control.
            creatingControl = nullptr;
            // Binding here sets handle_ before CreateWindowExW returns, which is why
            // CreateWindowHandle attaches only when handle_ is still null.
            control->AttachHandle(wnd);
        }
        return control;
    };
    auto deliver = [](TWinControl& control, TMessage& m) { control.WindowProc(m); };
    // Unbinds only when the window still maps to this very control, so a control already bound to
    // another window keeps that binding.
    auto detach = [wnd](TWinControl* control) {
        if (FindControl(wnd) == control) control->DetachHandle();
    };
    return DispatchWindowMessage(wnd, msg, wParam, lParam, find, deliver, detach, &UnownedWindowProc);
}

// ---- TWinControl -----------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(std::make_unique<TBrush>()) {
    // The brush starts with the control's colour; CM_COLORCHANGED in Dispatch keeps it in step
    // later.
    brush_->SetColor(color_);
}

TWinControl::~TWinControl() {
    // Leave the parent while this is still a window control, so that its
    // tab list and the form's focus links are cleaned up too.
    if (parent_) parent_->RemoveControl(this);
    // Children are taken from the back and each is removed from the list before Free, so the loop
    // ends once the list is empty and no child is freed twice.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        RemoveControl(child);
        child->Free();
    }
    if (handle_) {
        HWND wnd = handle_;
        // Unbinding before DestroyWindow means the messages sent while the window is torn down no
        // longer find this half-destroyed object; they go to UnownedWindowProc.
        DetachHandle();
        DestroyWindow(wnd);
    }
}

// Called either from ToolkitWindowProc on the window's first message or from CreateWindowHandle,
// whichever comes first.
void TWinControl::AttachHandle(HWND wnd) {
    handle_ = wnd;
    SetPropW(wnd, kControlProp, this);
    PublishName();
}

void TWinControl::PublishName() {
    // Without a window or a name nothing is published; SetName and AttachHandle call this again
    // once both exist.
    if (!handle_ || Name().empty()) return;
    // The atom's reference goes with the window (WithdrawName), so names of
    // windows that came and went do not fill the global table.
    if (ATOM atom = GlobalAddAtomW(Name().c_str()))
        SetPropW(handle_, kControlNameProp, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}

void TWinControl::WithdrawName() {
    if (!handle_) return;
    // RemovePropW returns the stored atom, or null when none was set, so only an atom this control
    // added is released.
    if (HANDLE held = RemovePropW(handle_, kControlNameProp))
        GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(held)));
}

// The old name's atom is withdrawn before the new one is published, so each window holds at most
// one name atom.
void TWinControl::SetName(const std::wstring& name) {
    if (name == Name()) return;
    TControl::SetName(name);
    WithdrawName();
    PublishName();
}

// Showing and mouse-tracking state describe the window, so they are reset along with the handle.
void TWinControl::DetachHandle() {
    WithdrawName();
    if (handle_) RemovePropW(handle_, kControlProp);
    handle_ = nullptr;
    showing_ = false;
    mouseInClient_ = false;
    mouseControl_ = nullptr;
}

// May create the whole chain of parent windows and can throw from CreateWnd or RaiseLastOSError.
HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded() {
    if (handle_) return;
    // The parent's window must exist first, because CreateParams takes parent_->Handle() as the
    // parent window.
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

// Without a parent control and with a live window this acts at once; in every other case the value
// is only stored for the next CreateParams.
void TWinControl::SetParentWindow(HWND v) {
    if (v == parentWindow_) return;
    parentWindow_ = v;
    if (parent_ || !handle_) return;
    // A child window is moved to the new parent window, or destroyed when the parent window is
    // cleared, since a WS_CHILD window needs a parent.
    if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) {
        if (v)
            ::SetParent(handle_, v);
        else
            DestroyHandle();
    } else {
        // For a top-level window the parent window is its owner, which is
        // fixed when the window is made.
        RecreateWnd();
    }
}

// Destroys the window only when leaving a parent control would leave a child window with no parent
// window to fall back on.
void TWinControl::SetParent(TWinControl* parent) {
    // A child window cannot live without a parent window.
    if (!parent && parent_ && handle_ && (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) && !parentWindow_)
        DestroyHandle();
    TControl::SetParent(parent);
}

// The new control has no owner and no parent control; its window becomes a child of the given HWND
// once a handle is needed.
TWinControl* TWinControl::CreateParented(HWND parent) {
    auto* c = new TWinControl(nullptr);
    c->SetParentWindow(parent);
    return c;
}

// Default creation values; the window class is named after ClassName, so each control class gets a
// window class of its own.
void TWinControl::CreateParams(TCreateParams& p) {
    p.Caption = text_;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls)) p.Style |= WS_CLIPCHILDREN;
    if (visible_) p.Style |= WS_VISIBLE;
    if (!enabled_) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    p.X = left_;
    p.Y = top_;
    p.Width = width_;
    p.Height = height_;
    // A parent control wins over parentWindow_.
    if (parent_)
        p.WndParent = parent_->Handle();
    else
        p.WndParent = parentWindow_;
    // These class styles are used whole only when CreateWnd registers a class from scratch; a
    // superclass takes only CS_DBLCLKS from them.
    p.WindowClassStyle = CS_VREDRAW | CS_HREDRAW;
    if (controlStyle_.Contains(csDoubleClicks)) p.WindowClassStyle |= CS_DBLCLKS;
    p.Cursor = LoadCursorW(nullptr, IDC_ARROW);
    p.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
    // Lets ToolkitWindowProc bind the window on its first message; the pointer is cleared again
    // below even when no message arrived.
    creatingControl = this;
    HWND wnd = CreateWindowExW(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                               p.Height, p.WndParent, p.Menu, GetModuleHandleW(nullptr), p.Param);
    creatingControl = nullptr;
    // The failure is raised only after creatingControl is cleared, so no later window is bound to
    // this control by mistake.
    if (!wnd) RaiseLastOSError();
    if (!handle_) AttachHandle(wnd);
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    // Throws before any class is registered or window made.
    if ((p.Style & WS_CHILD) && !p.WndParent)
        throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    // For a child window the menu parameter is its control ID, which ReflectToChild looks up with
    // GetDlgItem for WM_MEASUREITEM; MDI children and children that already have an ID keep what
    // they have.
    if ((p.Style & WS_CHILD) && !(p.ExStyle & WS_EX_MDICHILD) && !p.Menu)
        p.Menu = reinterpret_cast<HMENU>(nextChildId++);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // A class name is registered once; later controls of the same class reuse the recorded default
    // procedure.
    defWndProc_ = FindClassProc(p.WinClassName);
    if (!defWndProc_) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Superclassing: the system class's data is copied and its procedure becomes the default
        // one, CS_GLOBALCLASS is dropped so the new class belongs to this module, and double
        // clicks are added when the control asks for them.
        if (!p.SubClassName.empty()) {
            if (!GetClassInfoExW(nullptr, p.SubClassName.c_str(), &wc)) RaiseLastOSError();
            defWndProc_ = wc.lpfnWndProc;
            wc.style &= ~CS_GLOBALCLASS;
            wc.style |= p.WindowClassStyle & CS_DBLCLKS;
        } else {
            defWndProc_ = DefWindowProcW;
            wc.style = p.WindowClassStyle;
            wc.hCursor = p.Cursor;
            wc.hbrBackground = p.Background;
        }
        wc.cbSize = sizeof(wc);
        wc.hInstance = inst;
        wc.lpfnWndProc = ToolkitWindowProc;
        wc.lpszClassName = p.WinClassName.c_str();
        // A class that already exists is accepted, and it is recorded with the default procedure
        // worked out here.
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
        RegisteredClasses().push_back({p.WinClassName, defWndProc_});
    }
    bool topLevel = !(p.Style & WS_CHILD);
    // A top-level window is always created hidden, whatever visible_ says; child windows keep the
    // WS_VISIBLE that CreateParams gave them.
    if (topLevel) p.Style &= ~WS_VISIBLE;
    CreateWindowHandle(p);
    // The window gets the control's font as soon as it exists; CM_FONTCHANGED sends it again
    // later.
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), 0);
    if (autoSize_) AdjustSize();
}

void TWinControl::CreateHandle() {
    if (handle_) return;
    {
        // csCreating is set only while the window itself is made and is cleared even when
        // CreateWnd throws.
        const TControlStateScope creating(controlState_, csCreating);
        CreateWnd();
    }
    // Keep the window order of the children list (bottom to top): the new
    // window goes just below the next sibling that has a window.
    if (parent_ && (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD)) {
        auto& list = parent_->controls_;
        auto it = std::find(list.begin(), list.end(), this);
        HWND above = nullptr;
        // Scans the siblings after this one in controls_. Example: with [A, this, B (no window), C
        // (window)], above becomes C's window and SetWindowPos places this window just behind C;
        // with no such sibling it goes to the top.
        for (++it; it != list.end() && !above; ++it)
            if (auto* wc = dynamic_cast<TWinControl*>(*it); wc && wc->handle_) above = wc->handle_;
        SetWindowPos(handle_, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Children get their windows only after this one exists, because their CreateParams ask for
    // this window as their parent.
    for (TControl* c : controls_)
        if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->CreateHandle();
    Realign();
    // Showing is updated only for controls under a parent control; a top-level window stays hidden
    // here.
    if (parent_) UpdateShowing();
}

void TWinControl::DestroyWnd() {
    // The text is read back before the window goes, so Text keeps returning it afterwards.
    text_ = Text();
    HWND wnd = handle_;
    DestroyWindow(wnd);
    // DestroyWindow may already have unbound the control through ToolkitWindowProc; only a handle
    // that still names the destroyed window is detached here.
    if (handle_ == wnd) DetachHandle();
}

// Child windows are destroyed before their parent, with csDestroyingHandle set during the whole
// step.
void TWinControl::DestroyHandle() {
    if (!handle_) return;
    controlState_.Include(csDestroyingHandle);
    for (TControl* c : controls_)
        if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->DestroyHandle();
    DestroyWnd();
    controlState_.Exclude(csDestroyingHandle);
}

// Goes through CM_RECREATEWND so the work in Dispatch runs through WindowProc; does nothing when
// there is no window yet.
void TWinControl::RecreateWnd() {
    if (handle_) Perform(CM_RECREATEWND);
}

// Posted, so Free runs later from the message loop, after the current message is handled; Handle
// creates a window first if there is none.
void TWinControl::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

LRESULT TWinControl::DefWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!handle_) return 0;
    // Without a recorded default procedure, messages fall to DefWindowProcW.
    return CallWindowProcW(defWndProc_ ? defWndProc_ : DefWindowProcW, handle_, msg, wParam, lParam);
}

void TWinControl::DefaultHandler(TMessage& msg) {
    if (!handle_) {
        TControl::DefaultHandler(msg);
        return;
    }
    switch (msg.Msg) {
        // Colour requests reflected by the parent are answered with this control's font colour and
        // brush; the brush handle in Result is what WM_CTLCOLOR* expects back.
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
        case CN_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(msg.WParam);
            SetTextColor(dc, ColorToRGB(font_->Color()));
            SetBkColor(dc, ColorToRGB(brush_->Color()));
            msg.Result = reinterpret_cast<LRESULT>(brush_->Handle());
            return;
        }
        default: break;
    }
    // A reflected message that nothing answered returns here, so its private message number never
    // reaches the class's window procedure.
    if (msg.Msg >= CN_BASE && msg.Msg < CN_BASE + 0x400) return;  // unanswered reflection
    msg.Result = DefWndProc(msg.Msg, msg.WParam, msg.LParam);
}

// Children -----------------------------------------------------------------------

void TWinControl::InsertControl(TControl* control) {
    // A control that is already a child of this one is left as it is.
    if (control->parent_ == this) return;
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(wc);
        // A child that already has a window: this control tries to get one too so the child window
        // can move over; a failure there is swallowed and the child's window is destroyed instead.
        bool liveChild = wc->handle_ && (GetWindowLongPtrW(wc->handle_, GWL_STYLE) & WS_CHILD);
        if (liveChild && !handle_) {
            // The new parent gets its window now, so the child's can move.
            try {
                HandleNeeded();
            } catch (const Exception&) {}
        }
        if (liveChild && handle_) {
            // A window that moves between parents keeps living.
            ::SetParent(wc->handle_, handle_);
            SetWindowPos(wc->handle_, nullptr, control->left_, control->top_, control->width_, control->height_,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (wc->handle_) {
            wc->DestroyHandle();
        }
        // Any child still without a window gets one once this control has a window.
        if (handle_ && !wc->handle_) wc->CreateHandle();
    }
    // The new child picks up the parent colour, font and 3D settings before it is laid out and
    // drawn.
    control->Perform(CM_PARENTCOLORCHANGED);
    control->Perform(CM_PARENTFONTCHANGED);
    control->Perform(CM_PARENTCTL3DCHANGED);
    if (auto* wc = dynamic_cast<TWinControl*>(control); wc && wc->parentDoubleBuffered_)
        wc->ApplyDoubleBuffered(doubleBuffered_);
    control->UpdateAnchorRules();
    if (control->align_ != alNone) Realign();
    control->Invalidate();
    // TRUE marks an insertion; Dispatch passes CM_CONTROLLISTCHANGE on up the parent chain.
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), TRUE);
}

// Removing a control that is not a child does nothing; the child's window, if any, is left alive.
void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    control->Invalidate();
    // Cleared so mouse tracking holds no pointer to a control that has left this one.
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        // The form is told before the tab list changes, so it can drop focus links to the leaving
        // control.
        if (TCustomForm* form = GetParentForm(this, false)) form->ControlDestroyed(wc);
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), wc), tabList_.end());
    }
    controls_.erase(it);
    control->parent_ = nullptr;
    if (control->align_ != alNone) Realign();
}

// True for this control itself and for any control that has it as an ancestor.
bool TWinControl::ContainsControl(TControl* control) const {
    for (TControl* c = control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls) {
    // Walks from the end of controls_, so when controls overlap the last one added wins; pos is in
    // this control's client coordinates.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        bool isWin = dynamic_cast<TWinControl*>(c) != nullptr;
        if (isWin && !allowWinControls) continue;
        if (!c->visible_ || (!c->enabled_ && !allowDisabled)) continue;
        RECT r = c->BoundsRect();
        if (PtInRect(&r, pos)) return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& msg) {
    // Iterates a copy so a handler may add or remove children; the first nonzero Result stops the
    // broadcast.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        c->WindowProc(msg);
        if (msg.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT msg) {
    TMessage m{msg, 0, 0, 0};
    Broadcast(m);
}

// Focus and tab order ---------------------------------------------------------------

int TWinControl::TabOrder() const {
    // -1 without a parent and for a control missing from the parent's tab list.
    if (!parent_) return -1;
    auto& l = parent_->tabList_;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
    if (!parent_) return;
    auto& l = parent_->tabList_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // The position is clamped: with three other entries, 10 becomes 3 (the end) and -2 becomes 0.
    v = std::clamp(v, 0, static_cast<int>(l.size()));
    l.insert(l.begin() + v, this);
}

void TWinControl::SetTabStop(bool v) {
    if (v == tabStop_) return;
    tabStop_ = v;
    if (handle_) {
        LONG_PTR s = GetWindowLongPtrW(handle_, GWL_STYLE);
        SetWindowLongPtrW(handle_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
    }
}

// True only for this window itself, not when focus is in one of its child windows.
bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

// False without a form; otherwise every control from this one up to and including the form must be
// visible and enabled.
bool TWinControl::CanFocus() {
    TCustomForm* form = GetParentForm(this, false);
    if (!form) return false;
    for (TWinControl* c = this; c; c = c->parent_) {
        if (!c->visible_ || !c->enabled_) return false;
        if (c == form) break;
    }
    return true;
}

void TWinControl::SetFocus() {
    // Through the form when there is one, so the form records the focused control; otherwise
    // straight to the window.
    if (TCustomForm* form = GetParentForm(this, false))
        form->FocusControl(this);
    else
        ::SetFocus(Handle());
}

// Depth first: each control comes just before its own children, in tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    // A current control not in the list makes the first step land at the start of the walk.
    // Example: with 4 entries going forward, start is 3 and the first index tried is 0; going
    // backward, start is 0 and the first index tried is 3.
    int start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    do {
        if (goForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // When tab stops are ignored, only direct children of this control are candidates.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }
void TWinControl::KeyDown(WORD& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(WORD& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(wchar_t& key) { OnKeyPress(this, key); }

// Layout ------------------------------------------------------------------------------

RECT TWinControl::GetClientRect() {
    // Without a window this is the outer size, including any frame.
    RECT r{0, 0, width_, height_};
    if (handle_) ::GetClientRect(handle_, &r);
    return r;
}

POINT TWinControl::ClientOrigin() {
    if (handle_) {
        POINT p{0, 0};
        ::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::ClientOrigin();
}

// The border shrinks every side: border 4 on a 100 by 50 rectangle gives left 4, top 4, right 96,
// bottom 46.
void TWinControl::AdjustClientRect(RECT& rect) { InflateRect(&rect, -borderWidth_, -borderWidth_); }

void TWinControl::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}

// Nesting counter; alignment asked for while it is above zero is only marked with
// csAlignmentNeeded.
void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
    // Runs the pending alignment once the outermost EnableAlign brings the level back to zero.
    if (--alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
    // While disabled or loading, the request is remembered and runs later from EnableAlign.
    if (alignLevel_ > 0 || HasState(csLoading)) {
        controlState_.Include(csAlignmentNeeded);
        return;
    }
    controlState_.Exclude(csAlignmentNeeded);
    DisableAlign();
    RECT r = GetClientRect();
    AlignControls(control, r);
    // The level is dropped directly rather than through EnableAlign, after the flag is cleared, so
    // requests raised by children's SetBounds during this pass do not start another pass.
    controlState_.Exclude(csAlignmentNeeded);
    --alignLevel_;
}

void TWinControl::AlignControls(TControl*, RECT& rect) {
    AdjustClientRect(rect);
    controlState_.Include(csAligning);
    // Anchored controls follow the parent's size change.
    RECT client = GetClientRect();
    for (TControl* c : controls_) {
        if (c->align_ != alNone || !c->visible_) continue;
        if (c->anchors_ == TAnchors{akLeft, akTop}) continue;
        // anchorRules_ and anchorParentSize_ hold the control's bounds and the parent's client
        // size when they were last recorded; with no recorded size the control is not moved.
        if (c->anchorParentSize_.cx == 0 && c->anchorParentSize_.cy == 0) continue;
        int dx = (client.right - client.left) - c->anchorParentSize_.cx;
        int dy = (client.bottom - client.top) - c->anchorParentSize_.cy;
        RECT o = c->anchorRules_;
        int l = o.left, t = o.top, w = o.right - o.left, h = o.bottom - o.top;
        // Example: parent grown from 200 to 260 wide gives dx 60; right-only anchors move the
        // control 60 right, left and right anchors widen it by 60, and neither side moves it 30 to
        // keep it centred.
        if (c->anchors_.Contains(akRight))
            c->anchors_.Contains(akLeft) ? w += dx : l += dx;
        else if (!c->anchors_.Contains(akLeft))
            l += dx / 2;
        if (c->anchors_.Contains(akBottom))
            c->anchors_.Contains(akTop) ? h += dy : t += dy;
        else if (!c->anchors_.Contains(akTop))
            t += dy / 2;
        // Width and height never go below zero when the parent shrinks past the recorded size.
        c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
    }
    // Aligned controls: top and bottom, then left and right, then client.
    // In a dock site each control's slice is its zone, less the grabber.
    TDockTree* dock = dockSite_ && useDockManager_ ? dockManager_.get() : nullptr;
    // In a dock site the zone is handed to AdjustDockRect, and the control gets what remains,
    // again never below zero.
    auto place = [dock](TControl* c, int l, int t, int w, int h) {
        if (!dock) {
            c->SetBounds(l, t, w, h);
            return;
        }
        RECT r{l, t, l + w, t + h};
        dock->AdjustDockRect(c, r);
        c->SetBounds(r.left, r.top, std::max<int>(r.right - r.left, 0), std::max<int>(r.bottom - r.top, 0));
    };
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) list.push_back(c);
        // Sorts by the edge nearest the side being filled; bottom and right keys are negated.
        // Example: alBottom controls ending at 320 and 270 give keys -320 and -270, so the one
        // ending at 320 is placed at the bottom first.
        auto key = [a](TControl* c) {
            switch (a) {
                case alTop: return c->top_;
                case alBottom: return -(c->top_ + c->height_);
                case alLeft: return c->left_;
                case alRight: return -(c->left_ + c->width_);
                default: return 0;
            }
        };
        // stable_sort keeps the controls_ order among controls at the same position.
        std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
        for (TControl* c : list) {
            int w = rect.right - rect.left, h = rect.bottom - rect.top;
            RECT in = dock ? dock->DockInsets(c) : RECT{};
            // The control keeps its own size and its zone grows by the insets. Example: a grabber
            // of 12 and a height of 40 give zoneH 52, AdjustDockRect takes 12 off the top, and the
            // control is left 40 high.
            int zoneW = c->width_ + in.left + in.right, zoneH = c->height_ + in.top + in.bottom;
            switch (a) {
                case alTop:
                    place(c, rect.left, rect.top, w, zoneH);
                    rect.top += zoneH;
                    break;
                case alBottom:
                    place(c, rect.left, rect.bottom - zoneH, w, zoneH);
                    rect.bottom -= zoneH;
                    break;
                case alLeft:
                    place(c, rect.left, rect.top, zoneW, h);
                    rect.left += zoneW;
                    break;
                case alRight:
                    place(c, rect.right - zoneW, rect.top, zoneW, h);
                    rect.right -= zoneW;
                    break;
                // alClient controls each get the whole remaining rectangle; the rectangle is not
                // shrunk after them.
                default: place(c, rect.left, rect.top, w, h); break;
            }
        }
    }
    controlState_.Exclude(csAligning);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Constraints may change width and height before the no-change test.
    DoConstrainedResize(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // A minimized window is not moved; the new bounds are only stored.
    if (handle_ && !IsIconic(handle_))
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Moves made by the parent's own alignment pass do not overwrite the recorded anchor rules.
    if (parent_ && !parent_->ControlState().Contains(csAligning)) UpdateAnchorRules();
    RequestAlign();
    // Children are realigned and Resize runs only when the size changed, not on a plain move.
    if (sized) {
        Realign();
        Resize();
    }
}

void TWinControl::UpdateBounds() {
    // Reads the bounds back from the window, for child windows in the parent's client coordinates;
    // nothing changes while the window is minimized.
    if (!handle_ || IsIconic(handle_)) return;
    RECT r;
    GetWindowRect(handle_, &r);
    HWND parentWnd = GetParent(handle_);
    if ((GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) && parentWnd)
        MapWindowPoints(nullptr, parentWnd, reinterpret_cast<POINT*>(&r), 2);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (r.left == left_ && r.top == top_ && w == width_ && h == height_) return;
    bool sized = w != width_ || h != height_;
    left_ = r.left;
    top_ = r.top;
    width_ = w;
    height_ = h;
    if (sized) {
        Realign();
        Resize();
    }
}

// Visibility and text -----------------------------------------------------------

bool TWinControl::Showing() const {
    // A control is showing only when it and every parent control are visible; at the top, the
    // parent window or the control's own window must be visible.
    if (!visible_) return false;
    if (parent_) return parent_->Showing();
    return parentWindow_ ? IsWindowVisible(parentWindow_) != FALSE : (handle_ && IsWindowVisible(handle_));
}

void TWinControl::UpdateShowing() {
    if (!handle_) {
        // A visible control whose parent has a window gets its own window here first.
        if (visible_ && (parent_ ? parent_->HandleAllocated() : parentWindow_ != nullptr)) HandleNeeded();
        if (!handle_) return;
    }
    // Only child windows are shown or hidden here, with SW_SHOWNA so showing does not activate
    // them.
    if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) ShowWindow(handle_, visible_ ? SW_SHOWNA : SW_HIDE);
    // Tell this control and the window children whose showing changed.
    bool now = Showing();
    // CM_SHOWINGCHANGED goes out and child windows are visited only when the showing state really
    // changed; the list is copied so handlers may change it.
    if (now != showing_) {
        showing_ = now;
        Perform(CM_SHOWINGCHANGED);
        for (TControl* c : std::vector<TControl*>(controls_))
            if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->handle_) wc->UpdateShowing();
    }
}

std::wstring TWinControl::Text() const {
    if (!handle_) return text_;
    int n = GetWindowTextLengthW(handle_);
    // One extra character for the terminator; the string is then cut to the count actually copied,
    // or to empty when GetWindowTextW fails.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(handle_, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

void TWinControl::SetDoubleBuffered(bool v) {
    // An explicit setting stops this control from following its parent.
    parentDoubleBuffered_ = false;
    ApplyDoubleBuffered(v);
}

void TWinControl::ApplyDoubleBuffered(bool v) {
    if (v != doubleBuffered_) {
        doubleBuffered_ = v;
        Invalidate();
    }
    // Children that follow their parent follow this one.
    for (TControl* c : controls_)
        if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->parentDoubleBuffered_) wc->ApplyDoubleBuffered(v);
}

void TWinControl::SetParentDoubleBuffered(bool v) {
    parentDoubleBuffered_ = v;
    if (v && parent_) ApplyDoubleBuffered(parent_->doubleBuffered_);
}

void TWinControl::Invalidate() {
    // An opaque control is invalidated without background erasing.
    if (handle_) InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// Painting -----------------------------------------------------------------------

void TWinControl::PaintWindow(HDC dc) {
    // The window class's own procedure paints into the given DC.
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
    auto it = controls_.begin();
    // Painting starts at first; a first that is not in controls_ paints nothing.
    if (first) it = std::find(controls_.begin(), controls_.end(), first);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->visible_) continue;
        RECT r = c->BoundsRect(), clip;
        // Skips a graphic control whose bounds miss the DC's clip box.
        if (GetClipBox(dc, &clip) != NULLREGION && !IntersectRect(&clip, &clip, &r)) continue;
        const SavedDcState saved(dc);
        POINT org;
        GetViewportOrgEx(dc, &org);
        // Each graphic control paints in its own coordinates with a clip of its own size;
        // SavedDcState restores the DC for the next one.
        SetViewportOrgEx(dc, org.x + c->left_, org.y + c->top_, nullptr);
        IntersectClipRect(dc, 0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
}

void TWinControl::PaintHandler(HDC givenDC) {
    // A paint that throws still ends: the caret comes back and the paint DC
    // is given back to the system.
    std::optional<PaintScope> paint;
    if (!givenDC) paint.emplace(handle_);
    HDC dc = givenDC ? givenDC : paint->get();
    bool hasGraphic = false;
    {
        const SavedDcState saved(dc);
        for (TControl* c : controls_) {
            // Opaque graphic children are cut out of the clip while the window paints, so the
            // window does not paint under them; the clip comes back before PaintControls.
            if (!dynamic_cast<TWinControl*>(c) && c->visible_ && c->controlStyle_.Contains(csOpaque)) {
                ExcludeClipRect(dc, c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_);
            }
            hasGraphic = hasGraphic || !dynamic_cast<TWinControl*>(c);
        }
        PaintWindow(dc);
    }
    if (hasGraphic) PaintControls(dc);
    // Dock frames are drawn last, on top of the children.
    if (dockSite_ && useDockManager_ && dockManager_) dockManager_->PaintSite(dc);
}

void TWinControl::EraseBackground(HDC dc) {
    RECT r = GetClientRect();
    FillRect(dc, &r, brush_->Handle());
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
    // csPaintCopy stays set while the window and all child windows paint into the foreign DC.
    controlState_.Include(csPaintCopy);
    {
        const SavedDcState saved(dc);
        POINT org;
        GetViewportOrgEx(dc, &org);
        SetViewportOrgEx(dc, org.x + x, org.y + y, nullptr);
        IntersectClipRect(dc, 0, 0, width_, height_);
        // A client edge is drawn here and the client is painted 2 pixels in, the width of a sunken
        // edge.
        if (handle_ && (GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
            RECT r{0, 0, width_, height_};
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
            SetViewportOrgEx(dc, org.x + x + 2, org.y + y + 2, nullptr);
            IntersectClipRect(dc, 0, 0, width_ - 4, height_ - 4);
        }
        // WParam equal to LParam makes Dispatch really erase, also for double-buffered controls.
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
    for (TControl* c : controls_) {
        auto* wc = dynamic_cast<TWinControl*>(c);
        if (!wc || !wc->visible_) continue;
        // Owned top-level windows (popups) are not part of this picture.
        if (wc->handle_ && !(GetWindowLongPtrW(wc->handle_, GWL_STYLE) & WS_CHILD)) continue;
        wc->PaintTo(dc, x + wc->left_, y + wc->top_);
    }
    controlState_.Exclude(csPaintCopy);
}

void TWinControl::PrintClient(HDC dc, LPARAM flags) {
    controlState_.Include(csPaintCopy);
    // Background is erased only when the caller asks for it with PRF_ERASEBKGND.
    if (flags & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    controlState_.Exclude(csPaintCopy);
}

void TWinControl::PrintWindowTree(TMessage& msg) {
    // The frame and the client come from the default handling; the child
    // windows are printed here, bottom of the z-order first, because not
    // every system's default handling does it.
    HDC dc = reinterpret_cast<HDC>(msg.WParam);
    LPARAM flags = msg.LParam;
    TMessage own{WM_PRINT, msg.WParam, flags & ~static_cast<LPARAM>(PRF_CHILDREN), 0};
    DefaultHandler(own);
    msg.Result = own.Result;
    if (!(flags & PRF_CHILDREN) || !handle_) return;
    RECT self;
    GetWindowRect(handle_, &self);
    // GW_CHILD gives the topmost child and GW_HWNDLAST the bottom one; walking GW_HWNDPREV then
    // paints upwards. With no child windows the first GetWindow returns null and the loop does not
    // run.
    for (HWND child = GetWindow(GetWindow(handle_, GW_CHILD), GW_HWNDLAST); child;
         child = GetWindow(child, GW_HWNDPREV)) {
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r;
        GetWindowRect(child, &r);
        const SavedDcState saved(dc);
        POINT org;
        GetViewportOrgEx(dc, &org);
        // Offsets come from window rectangles, since WM_PRINT draws the whole window, frame
        // included; PRF_NONCLIENT makes each child draw its own frame.
        SetViewportOrgEx(dc, org.x + r.left - self.left, org.y + r.top - self.top, nullptr);
        IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        SendMessageW(child, WM_PRINT, msg.WParam, flags | PRF_NONCLIENT);
    }
}

// Message routing -------------------------------------------------------------------

bool TWinControl::SetCursorFor(TMessage& msg) {
    // The screen's cursor everywhere in the window and its child windows;
    // else, over the client area, the cursor of the control under the mouse
    // (a graphic child or this one). Everything else keeps the system's
    // handling.
    int cursor = ScreenForms().Cursor();
    // The control under the mouse decides only when the screen sets no cursor and the mouse is
    // over this window's own client area.
    if (cursor == 0 && reinterpret_cast<HWND>(msg.WParam) == handle_ && LOWORD(msg.LParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(handle_, &p);
        TControl* c = ControlAtPos(p, false);
        cursor = (c ? c : this)->Cursor();
    }
    if (cursor == 0) return false;
    ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor)));
    msg.Result = TRUE;
    return true;
}

bool TWinControl::HandleMouseForChild(TMessage& msg) {
    POINT pos{MessageXPos(msg), MessageYPos(msg)};
    TControl* target = nullptr;
    // While this window has capture, only a graphic child that holds the capture gets the message,
    // even outside its bounds; with capture and no such child nothing is passed on.
    if (handle_ && GetCapture() == handle_) {
        TControl* held = GetCaptureControl();
        if (held && held != this && held->parent_ == this) target = held;
    } else {
        target = ControlAtPos(pos, false);
    }
    if (!target) return false;
    // The point is moved into the target's coordinates.
    LPARAM lp = MAKELPARAM(pos.x - target->left_, pos.y - target->top_);
    msg.Result = target->Perform(msg.Msg, msg.WParam, lp);
    return true;
}

void TWinControl::TrackMouse(TMessage& msg) {
    // Leave tracking is asked for once per entry; WM_MOUSELEAVE in WndProc clears mouseInClient_
    // so the next move asks again.
    if (!mouseInClient_) {
        mouseInClient_ = true;
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, handle_, 0};
        TrackMouseEvent(&tme);
        Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
    }
    TControl* over = ControlAtPos({MessageXPos(msg), MessageYPos(msg)}, false);
    if (over != mouseControl_) {
        if (mouseControl_) mouseControl_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(mouseControl_));
        mouseControl_ = over;
        if (over) over->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(over));
    }
}

bool TWinControl::IsDialogKeyMessage(TMessage& msg) {
    WORD key = static_cast<WORD>(msg.WParam);
    LRESULT wanted = 0;
    switch (key) {
        case VK_TAB: wanted = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: wanted = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_EXECUTE:
        case VK_CANCEL: wanted = DLGC_WANTALLKEYS; break;
        default: return false;
    }
    // A control that claims the key, or claims all keys, through WM_GETDLGCODE keeps it; otherwise
    // the form gets it as CM_DIALOGKEY.
    LRESULT code = Perform(WM_GETDLGCODE, 0, 0);
    if (code & (wanted | DLGC_WANTALLKEYS)) return false;
    TCustomForm* form = GetParentForm(this, false);
    if (!form) return false;
    return form->Perform(CM_DIALOGKEY, key, msg.LParam) != 0;
}

void TWinControl::ReflectToChild(TMessage& msg) {
    HWND child = nullptr;
    switch (msg.Msg) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC: child = reinterpret_cast<HWND>(msg.LParam); break;
        case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(msg.LParam)->hwndFrom; break;
        case WM_DRAWITEM: child = reinterpret_cast<DRAWITEMSTRUCT*>(msg.LParam)->hwndItem; break;
        case WM_DELETEITEM: child = reinterpret_cast<DELETEITEMSTRUCT*>(msg.LParam)->hwndItem; break;
        case WM_COMPAREITEM: child = reinterpret_cast<COMPAREITEMSTRUCT*>(msg.LParam)->hwndItem; break;
        case WM_MEASUREITEM:
            // WM_MEASUREITEM carries no window handle, so the child is found by its control ID.
            child = GetDlgItem(handle_, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam)->CtlID));
            break;
        default: break;
    }
    TWinControl* target = FindControl(child);
    if (target && target != this) {
        // The child named by the message gets it as CN_BASE plus the message number; a message
        // naming no control of ours, or this one, goes to the default handling.
        msg.Result = target->Perform(CN_BASE + msg.Msg, msg.WParam, msg.LParam);
        return;
    }
    DefaultHandler(msg);
}

// Only key messages take this route; others return false at once.
bool TWinControl::RouteKeyMessage(TMessage& msg) { return IsKeyMessage(msg.Msg) && DoKeyMessage(msg); }

bool TWinControl::DoKeyMessage(TMessage& msg) {
    // The control (and whoever hooked its WindowProc) sees the key first as
    // CN_KEYDOWN, CN_CHAR ...; a result other than 0 swallows it.
    TMessage cn{CN_BASE + msg.Msg, msg.WParam, msg.LParam, 0};
    WindowProc(cn);
    if (cn.Result != 0) return true;
    // A handler may change the key in WParam without swallowing it, and the change goes on with
    // the message.
    msg.WParam = cn.WParam;
    return false;
}

bool TWinControl::HandleKeyMessage(TMessage& msg) {
    switch (msg.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            TCustomForm* form = GetParentForm(this, false);
            WORD key = static_cast<WORD>(msg.WParam);
            TShiftState shift = KeyDataToShiftState(msg.LParam);
            // The form previews the key first; either handler can set key to 0, which ends the
            // message as handled.
            if (form && form != this && form->KeyPreview()) form->KeyDown(key, shift);
            if (key != 0) KeyDown(key, shift);
            if (key == 0) return true;
            // The key as changed by the handlers is what the rest of the chain sees.
            msg.WParam = key;
            if (IsDialogKeyMessage(msg)) return true;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            TCustomForm* form = GetParentForm(this, false);
            WORD key = static_cast<WORD>(msg.WParam);
            TShiftState shift = KeyDataToShiftState(msg.LParam);
            if (form && form != this && form->KeyPreview()) form->KeyUp(key, shift);
            if (key != 0) KeyUp(key, shift);
            if (key == 0) return true;
            msg.WParam = key;
            break;
        }
        case WM_CHAR: {
            TCustomForm* form = GetParentForm(this, false);
            wchar_t ch = static_cast<wchar_t>(msg.WParam);
            if (form && form != this && form->KeyPreview()) form->KeyPress(ch);
            if (ch != 0) KeyPress(ch);
            if (ch == 0) return true;
            msg.WParam = ch;
            // A control that takes no characters lets them work as accelerators.
            if (form && !(Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) &&
                form->Perform(CM_DIALOGCHAR, msg.WParam, msg.LParam) != 0)
                return true;
            break;
        }
        case WM_SYSCHAR:
            if (TCustomForm* form = GetParentForm(this, false)) {
                // System characters go straight to the form; the control's own handlers are not
                // called for them.
                if (form->Perform(CM_DIALOGCHAR, msg.WParam, msg.LParam) != 0) return true;
            }
            break;
        default: break;
    }
    return false;
}

void TWinControl::WndProc(TMessage& msg) {
    // Keys are routed first; a swallowed key never reaches the mouse handling or the base WndProc.
    if (RouteKeyMessage(msg)) return;
    switch (msg.Msg) {
        case WM_MOUSEMOVE:
            if (handle_) TrackMouse(msg);
            // Mouse messages over a graphic child go to that child and do not reach the base
            // WndProc.
            if (HandleMouseForChild(msg)) return;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (HandleMouseForChild(msg)) return;
            break;
        case WM_MOUSELEAVE:
            mouseInClient_ = false;
            if (mouseControl_) {
                TControl* c = mouseControl_;
                // Cleared before sending, so a handler of the leave message sees no tracked
                // control.
                mouseControl_ = nullptr;
                c->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(c));
            }
            Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
            break;
        default: break;
    }
    TControl::WndProc(msg);
}

void TWinControl::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_PAINT: {
            HDC dc = reinterpret_cast<HDC>(msg.WParam);
            // A given DC or no double buffering: the class paints itself when there are no graphic
            // children and no custom paint, otherwise PaintHandler draws.
            if (!doubleBuffered_ || dc) {
                bool hasGraphic = std::any_of(controls_.begin(), controls_.end(),
                                              [](TControl* c) { return !dynamic_cast<TWinControl*>(c); });
                if (!controlState_.Contains(csCustomPaint) && !hasGraphic)
                    DefaultHandler(msg);
                else
                    PaintHandler(dc);
                return;
            }
            // Double buffered: erase and paint into a memory bitmap first.
            const PaintScope paint(handle_);
            HDC wndDC = paint.get();
            RECT r;
            ::GetClientRect(handle_, &r);
            const MemoryDc memory(wndDC);
            HDC memDC = memory.get();
            const UniqueBitmap bmp(
                CreateCompatibleBitmap(wndDC, std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1)));
            const SelectionScope selected(memDC, bmp.get());
            // Erasing and painting go into memory first; the inner WM_PAINT carries a DC, so it
            // takes the direct path above, and the whole client is then copied to the window at
            // once.
            Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memDC), reinterpret_cast<LPARAM>(memDC));
            TMessage inner{WM_PAINT, reinterpret_cast<WPARAM>(memDC), 0, 0};
            Dispatch(inner);
            BitBlt(wndDC, 0, 0, r.right, r.bottom, memDC, 0, 0, SRCCOPY);
            return;
        }
        case WM_ERASEBKGND:
            // For double-buffered controls the system's own erase is skipped, since only the paint
            // path above passes the same DC in both parameters; Result 1 reports the background as
            // erased either way.
            if (!doubleBuffered_ || msg.WParam == static_cast<WPARAM>(msg.LParam))
                EraseBackground(reinterpret_cast<HDC>(msg.WParam));
            msg.Result = 1;
            return;
        case WM_PRINTCLIENT: PrintClient(reinterpret_cast<HDC>(msg.WParam), msg.LParam); return;
        case WM_PRINT: PrintWindowTree(msg); return;
        case WM_COMMAND:
            // LParam 0 means menu or accelerator; HIWORD 0 marks a menu, which the menu items may
            // handle, while an accelerator goes to the default handling.
            if (msg.LParam == 0) {  // menu or accelerator
                if (HIWORD(msg.WParam) == 0 && DispatchMenuCommand(LOWORD(msg.WParam))) return;
                DefaultHandler(msg);
                return;
            }
            ReflectToChild(msg);
            return;
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            // A menu's item goes to the menu items, any other to the child control.
            switch (DispatchMenuOwnerDraw(msg)) {
                case TMenuOwnerDraw::NotAMenu: ReflectToChild(msg); break;
                case TMenuOwnerDraw::Unhandled: DefaultHandler(msg); break;
                case TMenuOwnerDraw::Handled: break;
            }
            return;
        case WM_NOTIFY:
        case WM_DELETEITEM:
        case WM_COMPAREITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC: ReflectToChild(msg); return;
        case WM_SETFOCUS:
            DefaultHandler(msg);
            // The form records this control as focused after the window has taken focus.
            if (TCustomForm* form = GetParentForm(this, false); form && form != this) form->SetFocusedControl(this);
            return;
        case WM_WINDOWPOSCHANGED:
            DefaultHandler(msg);
            // LParam points to the new window position; the control's bounds are read back from
            // the window.
            if (msg.LParam) UpdateBounds();
            return;
        case WM_CONTEXTMENU: {
            POINT screen{MessageXPos(msg), MessageYPos(msg)};
            TControl* target = this;
            // A keyboard-invoked menu comes with -1, -1; it then belongs to this control and pops
            // up at the client origin. Otherwise a graphic child under the mouse can supply its
            // own menu.
            if (handle_ && screen.x != -1) {
                POINT client = screen;
                ::ScreenToClient(handle_, &client);
                if (TControl* c = ControlAtPos(client, false)) target = c;
            }
            if (screen.x == -1 && screen.y == -1) screen = ClientToScreen({0, 0});
            TPopupMenu* menu = target->PopupMenu();
            if (menu && menu->AutoPopup()) {
                menu->SetPopupComponent(target);
                menu->Popup(screen.x, screen.y);
                msg.Result = 1;
                return;
            }
            DefaultHandler(msg);
            return;
        }
        case WM_CAPTURECHANGED:
            // Called for its side effect of dropping a graphic control that no longer has capture.
            GetCaptureControl();  // forgets a graphic control that lost it
            DefaultHandler(msg);
            return;
        case WM_SETCURSOR:
            if (SetCursorFor(msg)) return;
            DefaultHandler(msg);
            return;
        case WM_GETDLGCODE: DefaultHandler(msg); return;
        case CM_ENABLEDCHANGED:
            // The window's enabled state follows enabled_ before the base class handles the
            // change.
            if (handle_) EnableWindow(handle_, enabled_);
            TControl::Dispatch(msg);
            return;
        case CM_VISIBLECHANGED: UpdateShowing(); return;
        case CM_COLORCHANGED:
            brush_->SetColor(color_);
            NotifyControls(CM_PARENTCOLORCHANGED);
            Invalidate();
            return;
        case CM_FONTCHANGED:
            if (handle_) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), 0);
            NotifyControls(CM_PARENTFONTCHANGED);
            Invalidate();
            return;
        case CM_CTL3DCHANGED:
            NotifyControls(CM_PARENTCTL3DCHANGED);
            Invalidate();
            return;
        case CM_DIALOGCHAR: Broadcast(msg); return;
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN:
        case CN_KEYUP:
        case CN_SYSKEYUP:
        case CN_CHAR:
        case CN_SYSCHAR: {
            // The CN_ form made by DoKeyMessage is turned back into the plain message and handled;
            // Result 1 swallows it and the possibly changed key is copied back.
            TMessage key{msg.Msg - CN_BASE, msg.WParam, msg.LParam, 0};
            msg.Result = HandleKeyMessage(key) ? 1 : 0;
            msg.WParam = key.WParam;
            return;
        }
        case CM_ENTER: DoEnter(); return;
        case CM_EXIT: DoExit(); return;
        case CM_FOCUSCHANGED: Broadcast(msg); return;
        case CM_CONTROLLISTCHANGE:
            // Passed up the parent chain; a top-level control ends it.
            if (parent_) parent_->WindowProc(msg);
            return;
        case CM_RECREATEWND: {
            if (!handle_) return;
            // Focus is read before destroying and given back to the new window; csRecreating is
            // set only while the window is rebuilt.
            bool hadFocus = Focused();
            {
                const TControlStateScope recreating(controlState_, csRecreating);
                DestroyHandle();
                HandleNeeded();
            }
            if (hadFocus) ::SetFocus(handle_);
            return;
        }
        // Free runs last, so nothing here touches members after it.
        case CM_RELEASE: Free(); return;
        default: TControl::Dispatch(msg);
    }
}

// Docking ------------------------------------------------------------------------

void TWinControl::SetDockSite(bool v) {
    if (v == dockSite_) return;
    dockSite_ = v;
    UpdateDockManager();
}

void TWinControl::SetUseDockManager(bool v) {
    if (v == useDockManager_) return;
    useDockManager_ = v;
    UpdateDockManager();
}

void TWinControl::UpdateDockManager() {
    bool wanted = dockSite_ && useDockManager_;
    // The dock manager exists exactly when the control is a dock site that uses one; any change
    // realigns, since zones change the layout.
    if (wanted == (dockManager_ != nullptr)) return;
    if (wanted)
        dockManager_.reset(CreateDockManager());
    else
        dockManager_.reset();
    Realign();
    Invalidate();
}

TDockTree* TWinControl::CreateDockManager() { return new TDockTree(this); }

TDockTree::TDockTree(TWinControl* dockSite) : dockSite_(dockSite) {}

TDockTree::~TDockTree() = default;

// The grabber is the only inset: it comes off the top of each zone.
void TDockTree::AdjustDockRect(TControl*, RECT& rect) { rect.top += grabberSize_; }

void TDockTree::PaintDockFrame(TCanvas* canvas, TControl*, const RECT& rect) {
    // The grabber is the strip above the control that AdjustDockRect took off the zone.
    RECT grabber{rect.left, rect.top, rect.right, rect.top + grabberSize_};
    DrawEdge(canvas->Handle(), &grabber, BDR_RAISEDINNER, BF_RECT);
}

RECT TDockTree::DockInsets(TControl* control) {
    // Ask AdjustDockRect about a large zone and see what it took off.
    const RECT zone{0, 0, 0x4000, 0x4000};
    RECT inner = zone;
    AdjustDockRect(control, inner);
    // Each inset is how far AdjustDockRect moved that side in. Example: with only the top moved in
    // by the grabber size, the insets are zero on every side but the top.
    return {inner.left - zone.left, inner.top - zone.top, zone.right - inner.right, zone.bottom - inner.bottom};
}

RECT TDockTree::ZoneRect(TControl* control) {
    RECT in = DockInsets(control), b = control->BoundsRect();
    // The inverse of place in AlignControls: the control's bounds grown by its insets give back
    // its zone.
    return {b.left - in.left, b.top - in.top, b.right + in.right, b.bottom + in.bottom};
}

void TDockTree::PaintSite(HDC dc) {
    // The canvas puts the DC's objects back when it goes, also when a frame
    // painter throws.
    TCanvas canvas;
    canvas.SetHandle(dc);
    for (int i = 0; i < dockSite_->ControlCount(); ++i) {
        TControl* c = dockSite_->Controls(i);
        // Frames are painted only for visible controls, each around its whole zone.
        if (c->Visible()) PaintDockFrame(&canvas, c, ZoneRect(c));
    }
}
