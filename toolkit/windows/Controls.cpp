/*
 * Implements the base control: TControl keeps bounds, text, colour, font and Ctl3D state in
 * fields, and reports each change by sending a toolkit message through Perform, which runs the
 * replaceable WindowProc, then WndProc, then the virtual Dispatch. Dispatch turns raw mouse
 * messages into click, mouse and wheel events, and turns change notifications into repaints of the
 * parent's window, since a control without its own window draws into its parent. Capture for
 * windowless controls is kept in a file-level pointer beside the real Win32 capture held by the
 * parent window. TGraphicControl and TCustomControl bind a canvas to the paint DC only while Paint
 * runs.
 */
#include "toolkit/windows/Controls.h"

#include <algorithm>

#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/HintWindow.h"
#include "toolkit/windows/Menus.h"

// ---- exceptions at the window-procedure boundary ------------------------------

TBeepFunc MessageBeepHook = &::MessageBeep;

void HandleToolkitException(TObject* sender) { ApplicationHandleException(sender); }

// ---- TSizeConstraints -------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int v) {
    // A max of 0 or less means no upper limit, so only a positive max is pulled up: with max 100,
    // a new min of 150 makes max 150 too.
    if (v == minWidth_) return;
    minWidth_ = v;
    if (maxWidth_ > 0 && minWidth_ > maxWidth_) maxWidth_ = minWidth_;
    Changed();
}
void TSizeConstraints::SetMinHeight(int v) {
    if (v == minHeight_) return;
    minHeight_ = v;
    if (maxHeight_ > 0 && minHeight_ > maxHeight_) maxHeight_ = minHeight_;
    Changed();
}
// The reverse pull: lowering max to 80 while min is 120 drops min to 80, while setting max to 0
// removes the limit and leaves min alone.
void TSizeConstraints::SetMaxWidth(int v) {
    if (v == maxWidth_) return;
    maxWidth_ = v;
    if (maxWidth_ > 0 && minWidth_ > maxWidth_) minWidth_ = maxWidth_;
    Changed();
}
void TSizeConstraints::SetMaxHeight(int v) {
    if (v == maxHeight_) return;
    maxHeight_ = v;
    if (maxHeight_ > 0 && minHeight_ > maxHeight_) minHeight_ = maxHeight_;
    Changed();
}
// Copies all four fields directly, bypassing the setters' min/max pull, and fires Changed once;
// any other source type falls back to TPersistent::Assign.
void TSizeConstraints::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSizeConstraints*>(source)) {
        minWidth_ = s->minWidth_;
        minHeight_ = s->minHeight_;
        maxWidth_ = s->maxWidth_;
        maxHeight_ = s->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}
void TSizeConstraints::Changed() { OnChange(this); }

// ---- capture --------------------------------------------------------------------

namespace {
// The windowless control that logically holds the capture while its parent's window holds the
// Win32 capture; null when the capturer is a window control or nobody.
TControl* captureControl = nullptr;
}

// Forgets the stored control once its parent window no longer holds the Win32 capture, for example
// after another window took it. It then falls back to whatever window holds capture, mapped to its
// toolkit control, which is null for a foreign window.
TControl* GetCaptureControl() {
    if (captureControl) {
        TWinControl* owner = dynamic_cast<TWinControl*>(captureControl);
        if (!owner) owner = captureControl->Parent();
        if (!owner || !owner->HandleAllocated() || GetCapture() != owner->Handle()) captureControl = nullptr;
    }
    if (!captureControl) {
        if (HWND w = GetCapture()) return FindControl(w);
    }
    return captureControl;
}

// Null releases all capture. A window control captures with its own window, while a windowless one
// is recorded and its parent's window captures for it. A windowless control with no parent gets no
// capture at all.
void SetCaptureControl(TControl* control) {
    captureControl = nullptr;
    if (!control) {
        ReleaseCapture();
        return;
    }
    auto* wc = dynamic_cast<TWinControl*>(control);
    TWinControl* holder = wc ? wc : control->Parent();
    if (!holder) return;
    if (!wc) captureControl = control;
    // A window that holds the capture already keeps it undisturbed.
    if (GetCapture() != holder->Handle()) SetCapture(holder->Handle());
}

// ---- TControl ---------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // Perform sends through WindowProc, which starts as WndProc and may be replaced to see
    // messages before Dispatch does.
    WindowProc = TWndMethod::Of<&TControl::WndProc>(this);
    font_->OnChange = TNotifyEvent::Of<&TControl::FontChanged>(this);
    constraints_.OnChange = TNotifyEvent::Of<&TControl::ConstraintsChanged>(this);
}

// Releases capture if held, leaves the parent's list and unregisters from the popup menu so the
// menu never notifies a destroyed control.
TControl::~TControl() {
    if (captureControl == this) SetCaptureControl(nullptr);
    if (parent_) parent_->RemoveControl(this);
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
}

// Clears popupMenu_ when the menu is freed, because SetPopupMenu registered for its free
// notification.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// parent_ is not assigned here: the old parent's RemoveControl runs first, then the new parent's
// InsertControl, and a null parent only detaches.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// Starts from the stored limits and lets ConstrainedResize tighten them per call, then clamps,
// with each limit counting only when positive. With min 50 and max 200, a width of 30 becomes 50,
// 300 becomes 200 and 120 stays. Max is applied before min, so min wins if they cross.
void TControl::ApplyConstraints(int& width, int& height) {
    int minW = constraints_.MinWidth(), minH = constraints_.MinHeight();
    int maxW = constraints_.MaxWidth(), maxH = constraints_.MaxHeight();
    ConstrainedResize(minW, minH, maxW, maxH);
    if (maxW > 0 && width > maxW) width = maxW;
    if (minW > 0 && width < minW) width = minW;
    if (maxH > 0 && height > maxH) height = maxH;
    if (minH > 0 && height < minH) height = minH;
}

void TControl::DoConstrainedResize(int& width, int& height) { ApplyConstraints(width, height); }

void TControl::ConstrainedResize(int&, int&, int&, int&) {}

// Re-applies the current bounds so they pass through the new limits.
void TControl::ConstraintsChanged(TObject*) { SetBounds(left_, top_, width_, height_); }

// Clamping happens before the no-change test, so a request that clamps to the current bounds does
// nothing. The old area is invalidated before the fields change and the new one after, so both
// repaint. Anchor rules are re-recorded only when the parent isn't aligning, so positions set by
// layout don't become the anchor reference. Resize fires only on a size change.
void TControl::SetBounds(int left, int top, int width, int height) {
    DoConstrainedResize(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sized = width != width_ || height != height_;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_ && !parent_->ControlState().Contains(csAligning)) UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED);
    RequestAlign();
    if (sized) Resize();
}

// Records the bounds and the parent's client size as the reference for anchored layout; without a
// parent only the bounds are stored.
void TControl::UpdateAnchorRules() {
    anchorRules_ = BoundsRect();
    if (parent_) {
        RECT r = parent_->GetClientRect();
        anchorParentSize_ = {r.right - r.left, r.bottom - r.top};
    }
}

// Nothing to lay out when the control is unaligned and anchored at the default left/top.
void TControl::RequestAlign() {
    if (parent_ && (align_ != alNone || anchors_ != TAnchors{akLeft, akTop})) parent_->AlignControl(this);
}

void TControl::Resize() { OnResize(this); }

RECT TControl::GetClientRect() { return {0, 0, width_, height_}; }

// Keeps the border width: width 120 with client width 100 and a request of 150 sets width 170.
void TControl::SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }

POINT TControl::ClientOrigin() {
    if (!parent_) return {left_, top_};
    POINT p = parent_->ClientOrigin();
    return {p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) {
    POINT o = ClientOrigin();
    return {p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) {
    POINT o = ClientOrigin();
    return {p.x - o.x, p.y - o.y};
}

// Any align change resets anchors to left/top. Moving to alNone skips RequestAlign for this
// control; the parent realigns instead, so the remaining aligned siblings take back the space.
void TControl::SetAlign(TAlign v) {
    if (v == align_) return;
    TAlign old = align_;
    align_ = v;
    anchors_ = {akLeft, akTop};
    if (old == alNone || v != alNone) RequestAlign();
    if (parent_ && v == alNone) parent_->Realign();
}

void TControl::SetAnchors(TAnchors v) {
    if (v == anchors_) return;
    anchors_ = v;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

// Accepts the current size; overrides adjust the width and height they get, or return false to
// leave the bounds alone.
bool TControl::CanAutoSize(int&, int&) { return true; }

void TControl::AdjustSize() {
    // Only a control that sizes itself follows its content.
    if (!autoSize_) return;
    int w = width_, h = height_;
    if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

// VisibleChanging runs before the field changes, so it still sees the old visibility.
void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    VisibleChanging();
    visible_ = v;
    Perform(CM_VISIBLECHANGED, v);
    RequestAlign();
}

// A parentless control never counts as showing, even when Visible.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Perform(CM_ENABLEDCHANGED);
}

// Equal text sends nothing. WM_SETTEXT lets a window control's handler or DefaultHandler's text_
// store take the text, and CM_TEXTCHANGED then repaints.
void TControl::SetText(const std::wstring& v) {
    if (Text() == v) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(v.c_str()));
    Perform(CM_TEXTCHANGED);
}

// Editing the font directly turns ParentFont off, except while ParentFontChanged is copying the
// parent's font.
void TControl::FontChanged(TObject*) {
    if (!adoptingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

// The flag is raised around Assign because Assign triggers FontChanged, which would otherwise
// clear ParentFont.
void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    adoptingParentFont_ = true;
    font_->Assign(parent_->Font());
    adoptingParentFont_ = false;
}

// Setting an explicit colour ends ParentColor, whereas ParentColorChanged writes color_ directly
// so adopting the parent's colour keeps it on.
void TControl::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

// Turning ParentColor on adopts the parent's colour at once; turning it off keeps the current
// colour.
void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v && parent_) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    if (color_ != parent_->Color()) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    parentCtl3D_ = false;
    Perform(CM_CTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool v) {
    if (v == parentCtl3D_) return;
    parentCtl3D_ = v;
    if (v && parent_) ParentCtl3DChanged();
}

void TControl::ParentCtl3DChanged() {
    if (!parentCtl3D_ || !parent_) return;
    if (ctl3D_ != parent_->Ctl3D()) {
        ctl3D_ = parent_->Ctl3D();
        Perform(CM_CTL3DCHANGED);
    }
}

// Moves the free notification from the old menu to the new one so Notification can clear
// popupMenu_ when the menu dies.
void TControl::SetPopupMenu(TPopupMenu* v) {
    if (v == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = v;
    if (v) v->FreeNotification(this);
}

void TControl::SetBiDiMode(TBiDiMode v) {
    if (v == biDiMode_) return;
    biDiMode_ = v;
    Invalidate();
}

// For right-to-left, DT_RIGHT is removed and a non-centred left alignment gains DT_RIGHT, so
// DT_LEFT|DT_SINGLELINE becomes DT_RIGHT|DT_SINGLELINE while DT_CENTER is left as is.
// Reading-order flags are added in every case.
UINT TControl::DrawTextBiDiModeFlags(UINT flags) const {
    if (UseRightToLeftAlignment()) {
        if ((flags & DT_RIGHT) == DT_RIGHT)
            flags &= ~static_cast<UINT>(DT_RIGHT);
        else if ((flags & DT_CENTER) != DT_CENTER)
            flags |= DT_RIGHT;
    }
    return flags | DrawTextBiDiModeFlagsReadingOnly();
}

void TControl::SetCursor(int v) {
    if (v == cursor_) return;
    cursor_ = v;
    // Shown at once when the mouse is over the control (a handler that
    // picks the cursor on mouse moves comes after this move's WM_SETCURSOR).
    POINT p;
    // Skipped while the screen has a nonzero cursor of its own or the mouse is over another
    // control; a cursor value of 0 shows the standard arrow.
    if (ScreenForms().Cursor() == 0 && GetCursorPos(&p) && FindDragTarget(p, true) == this)
        ::SetCursor(LoadCursorW(nullptr, v ? MAKEINTRESOURCEW(v) : IDC_ARROW));
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

// Compares against the live state from GetCaptureControl, so a capture lost to another window can
// be taken again.
void TControl::SetMouseCapture(bool v) {
    if (v == MouseCapture()) return;
    SetCaptureControl(v ? this : nullptr);
}

// Runs the message synchronously with Result starting at 0 and returns whatever the handlers left
// there.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

// csLButtonDown is set before Dispatch, so overriding handlers already see it, and a double click
// counts as a press.
void TControl::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: controlState_.Include(csLButtonDown); break;
        case WM_LBUTTONUP: controlState_.Exclude(csLButtonDown); break;
        default: break;
    }
    Dispatch(msg);
}

// DefaultHandler runs first, so the defaults see the message before toolkit events. A left press
// with csClickEvents either fires DblClick at once or marks csClicked for a click on release.
// ssDouble is added after that and reaches MouseDown only.
void TControl::HandleMouseButton(TMessage& msg, TMouseButton button, bool down, bool dbl) {
    DefaultHandler(msg);
    int x = MessageXPos(msg), y = MessageYPos(msg);
    TShiftState shift = KeysToShiftState(msg.WParam);
    if (down) {
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
        if (button == mbLeft && controlStyle_.Contains(csClickEvents)) {
            if (dbl)
                DblClick();
            else
                controlState_.Include(csClicked);
        }
        if (dbl) shift.Include(ssDouble);
        if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(button, shift, x, y);
    } else {
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
        // Click comes before MouseUp.
        if (button == mbLeft && controlState_.Contains(csClicked)) {
            controlState_.Exclude(csClicked);
            // The mark is cleared either way, so a release outside the client rectangle, say at x
            // = -5, drops the click.
            RECT r = GetClientRect();
            POINT p{x, y};
            if (PtInRect(&r, p)) Click();
        }
        if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(button, shift, x, y);
    }
}

// Subclasses override Dispatch and pass down what they don't handle; unlisted messages end in
// DefaultHandler.
void TControl::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_LBUTTONDOWN: HandleMouseButton(msg, mbLeft, true, false); return;
        case WM_LBUTTONDBLCLK: HandleMouseButton(msg, mbLeft, true, true); return;
        case WM_LBUTTONUP: HandleMouseButton(msg, mbLeft, false, false); return;
        case WM_RBUTTONDOWN: HandleMouseButton(msg, mbRight, true, false); return;
        case WM_RBUTTONDBLCLK: HandleMouseButton(msg, mbRight, true, true); return;
        case WM_RBUTTONUP: HandleMouseButton(msg, mbRight, false, false); return;
        case WM_MBUTTONDOWN: HandleMouseButton(msg, mbMiddle, true, false); return;
        case WM_MBUTTONDBLCLK: HandleMouseButton(msg, mbMiddle, true, true); return;
        case WM_MBUTTONUP: HandleMouseButton(msg, mbMiddle, false, false); return;
        case WM_MOUSEMOVE:
            DefaultHandler(msg);
            if (!controlStyle_.Contains(csNoStdEvents))
                MouseMove(KeysToShiftState(msg.WParam), MessageXPos(msg), MessageYPos(msg));
            return;
        case WM_MOUSEWHEEL:
            // The toolkit's wheel message first; the window's own handling
            // only when no control took it.
            msg.Result = Perform(CM_MOUSEWHEEL, msg.WParam, msg.LParam);
            if (msg.Result == 0) DefaultHandler(msg);
            return;
        // The delta is the signed high word and key flags the low word, and a negative delta
        // scrolls down. Unhandled wheel messages climb the parent chain until an ancestor returns
        // true, which sets Result to 1.
        case CM_MOUSEWHEEL: {
            int delta = static_cast<short>(HIWORD(msg.WParam));
            POINT p{MessageXPos(msg), MessageYPos(msg)};
            TShiftState shift = KeysToShiftState(LOWORD(msg.WParam));
            bool done = delta < 0 ? DoMouseWheelDown(shift, p) : DoMouseWheelUp(shift, p);
            if (done)
                msg.Result = 1;
            else if (parent_)
                msg.Result = parent_->Perform(CM_MOUSEWHEEL, msg.WParam, msg.LParam);
            return;
        }
        case CM_MOUSEENTER:
            // Hint tracking starts only when LParam is this control; OnMouseEnter fires either
            // way.
            if (msg.LParam == reinterpret_cast<LPARAM>(this)) ControlHintMouseEnter(this);
            OnMouseEnter(this);
            return;
        case CM_MOUSELEAVE:
            if (msg.LParam == reinterpret_cast<LPARAM>(this)) ControlHintMouseLeave(this);
            OnMouseLeave(this);
            return;
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
        case CM_COLORCHANGED:
        case CM_FONTCHANGED:
        case CM_CTL3DCHANGED: Invalidate(); return;
        // A windowless control repaints its area of the parent here, because Invalidate skips
        // hidden controls and could not clear what was shown.
        case CM_VISIBLECHANGED:
            if (!dynamic_cast<TWinControl*>(this) && parent_ && parent_->HandleAllocated()) {
                RECT r = BoundsRect();
                InvalidateRect(parent_->Handle(), &r, TRUE);
            }
            return;
        case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
        case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
        case CM_PARENTCTL3DCHANGED: ParentCtl3DChanged(); return;
        default: DefaultHandler(msg);
    }
}

void TControl::DefaultHandler(TMessage& msg) {
    // A control without window keeps its text itself.
    switch (msg.Msg) {
        case WM_SETTEXT:
            text_ = msg.LParam ? reinterpret_cast<const wchar_t*>(msg.LParam) : L"";
            msg.Result = TRUE;
            break;
        case WM_GETTEXTLENGTH: msg.Result = static_cast<LRESULT>(text_.size()); break;
        // Copies at most WParam-1 characters and terminates: a 4-character buffer receives "Hel"
        // of "Hello" and Result is 3. A null buffer or zero size leaves Result 0.
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<wchar_t*>(msg.LParam);
            size_t cap = msg.WParam;
            if (!buf || cap == 0) break;
            size_t n = std::min(cap - 1, text_.size());
            text_.copy(buf, n);
            buf[n] = 0;
            msg.Result = static_cast<LRESULT>(n);
            break;
        }
        default: break;
    }
}

// The background is erased unless the control is csOpaque; hidden controls and parents without a
// window are skipped.
void TControl::Invalidate() {
    if (parent_ && parent_->HandleAllocated() && visible_) {
        RECT r = BoundsRect();
        InvalidateRect(parent_->Handle(), &r, !controlStyle_.Contains(csOpaque));
    }
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

// An opaque control paints straight into the parent's DC with the origin moved to its top-left and
// clipping to its size, so Paint works in local coordinates, and SavedDcState restores the DC
// afterwards. Other controls invalidate and let the parent repaint the background behind them.
void TControl::Repaint() {
    if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
    if (controlStyle_.Contains(csOpaque)) {
        const WindowDc parentDc(parent_->Handle());
        HDC dc = parentDc.get();
        const SavedDcState saved(dc);
        OffsetViewportOrgEx(dc, left_, top_, nullptr);
        IntersectClipRect(dc, 0, 0, width_, height_);
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    } else {
        Invalidate();
        Update();
    }
}

// The end of the parent's list is the top of the z-order, so the window, if any, is raised to
// match.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
        SetWindowPos(wc->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
        SetWindowPos(wc->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }
// Default wheel handlers decline, so CM_MOUSEWHEEL passes up to the parent.
bool TControl::DoMouseWheelDown(TShiftState, POINT) { return false; }
bool TControl::DoMouseWheelUp(TShiftState, POINT) { return false; }

// ---- lookups --------------------------------------------------------------------

TControl* FindDragTarget(POINT screenPos, bool allowDisabled) {
    // The hit window may be foreign or a child of one, so parents are walked up to a toolkit
    // window. ControlAtPos then picks a windowless child under the point, or else the window
    // control is returned.
    HWND wnd = WindowFromPoint(screenPos);
    TWinControl* control = nullptr;
    while (wnd && !(control = FindControl(wnd))) wnd = GetParent(wnd);
    if (!control) return nullptr;
    POINT client = screenPos;
    ::ScreenToClient(control->Handle(), &client);
    if (TControl* child = control->ControlAtPos(client, allowDisabled)) return child;
    return control;
}

// With topForm the walk continues to the root and returns the outermost form, otherwise the
// nearest one; null when no form is found.
TCustomForm* GetParentForm(TControl* control, bool topForm) {
    TCustomForm* found = nullptr;
    for (TControl* c = control; c; c = c->Parent()) {
        if (auto* f = dynamic_cast<TCustomForm*>(c)) {
            found = f;
            if (!topForm) return found;
        }
    }
    return found;
}

// ---- TGraphicControl / TCustomControl -------------------------------------------

namespace {

// Binds a control's canvas, locked, to the DC of one paint and lets it go
// again however the paint ends.
class CanvasPaintScope {
public:
    // The lock is taken before the DC is set and released only after it is cleared.
    CanvasPaintScope(TCanvas* canvas, HDC dc) : canvas_(canvas) {
        canvas_->Lock();
        canvas_->SetHandle(dc);
    }
    ~CanvasPaintScope() {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
    }
    CanvasPaintScope(const CanvasPaintScope&) = delete;
    CanvasPaintScope& operator=(const CanvasPaintScope&) = delete;

private:
    TCanvas* canvas_;
};

}  // namespace

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& msg) {
    // Only WM_PAINT carrying a DC in WParam, as Repaint sends it, paints here; without a DC it
    // goes to TControl::Dispatch.
    if (msg.Msg == WM_PAINT && msg.WParam) {
        CanvasPaintScope scope(canvas_.get(), reinterpret_cast<HDC>(msg.WParam));
        canvas_->SetFont(font_.get());
        Paint();
        return;
    }
    TControl::Dispatch(msg);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& msg) {
    // csCustomPaint is raised only while WM_PAINT is handled, so code reached from it can tell a
    // custom paint is in progress.
    if (msg.Msg == WM_PAINT) {
        controlState_.Include(csCustomPaint);
        TWinControl::Dispatch(msg);
        controlState_.Exclude(csCustomPaint);
        return;
    }
    TWinControl::Dispatch(msg);
}

// Font and brush colour are reset before each Paint, so Paint starts from the control's current
// values.
void TCustomControl::PaintWindow(HDC dc) {
    CanvasPaintScope scope(canvas_.get(), dc);
    canvas_->SetFont(font_.get());
    canvas_->Brush()->SetColor(color_);
    Paint();
}

// ---- shift states --------------------------------------------------------------

TShiftState KeyboardShiftState() {
    TShiftState s;
    // GetKeyState is negative while the key is held down.
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // Mouse-message flags carry Shift, Ctrl and buttons but not Alt, so Alt is read from the
    // keyboard.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    // Bit 29 of key-message data is the context code, set while Alt is held.
    if (keyData & 0x20000000) s.Include(ssAlt);
    return s;
}
