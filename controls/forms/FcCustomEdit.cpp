/*
 * Implements the framed edit: focus, mouse, enable and colour messages arrive through Dispatch and
 * go through SetHotState and ApplyStateColor, which picks the background from colors_ for the
 * current state. The frame and the optional drop button live in the non-client area: WM_NCCALCSIZE
 * narrows the client rectangle by the button width, WM_NCHITTEST takes an HTNOWHERE hit as the
 * button, and WM_NCPAINT runs PaintNonClient to draw frame and button. Setters that only change
 * appearance repaint the frame or the non-client area, while those that change window styles
 * recreate the window, which CreateParams then rebuilds from alignment_.
 */
#include "controls/forms/FcCustomEdit.h"

#include "controls/forms/FcProperty.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Forms.h"

namespace {

// Getter and setter pairs exposed by name; set-valued properties go through the bit accessors and
// are paired with their name tables.
const TPropInfo kEditProps[] = {
    OrdProp<&TControl::Color, &TControl::SetColor>(L"Color"),
    OrdProp<&TControl::ParentColor, &TControl::SetParentColor>(L"ParentColor"),
    OrdProp<&TFcCustomEdit::Alignment, &TFcCustomEdit::SetAlignment>(L"Alignment"),
    OrdProp<&TFcCustomEdit::DisabledColor, &TFcCustomEdit::SetDisabledColor>(L"DisabledColor"),
    OrdProp<&TFcCustomEdit::FocusColor, &TFcCustomEdit::SetFocusColor>(L"FocusColor"),
    OrdProp<&TFcCustomEdit::FrameColor, &TFcCustomEdit::SetFrameColor>(L"FrameColor"),
    SetProp<&TFcCustomEdit::NotificationBits, &TFcCustomEdit::SetNotificationBits>(L"FrameControllerNotifications",
                                                                                   kFrameNotificationNames),
    OrdProp<&TFcCustomEdit::FrameHotColor, &TFcCustomEdit::SetFrameHotColor>(L"FrameHotColor"),
    OrdProp<&TFcCustomEdit::FrameHotTrack, &TFcCustomEdit::SetFrameHotTrack>(L"FrameHotTrack"),
    OrdProp<&TFcCustomEdit::FrameHotStyle, &TFcCustomEdit::SetFrameHotStyle>(L"FrameHotStyle"),
    SetProp<&TFcCustomEdit::FrameSidesBits, &TFcCustomEdit::SetFrameSidesBits>(L"FrameSides", kSideNames),
    OrdProp<&TFcCustomEdit::FrameStyle, &TFcCustomEdit::SetFrameStyle>(L"FrameStyle"),
    OrdProp<&TFcCustomEdit::FrameVisible, &TFcCustomEdit::SetFrameVisible>(L"FrameVisible"),
    OrdProp<&TFcCustomEdit::FramingPreference, &TFcCustomEdit::SetFramingPreference>(L"FramingPreference"),
    OrdProp<&TFcCustomEdit::ReadOnly, &TFcCustomEdit::SetReadOnly>(L"ReadOnly"),
    OrdProp<&TFcCustomEdit::ReadOnlyColor, &TFcCustomEdit::SetReadOnlyColor>(L"ReadOnlyColor"),
    OrdProp<&TFcCustomEdit::ReadOnlyColorOnFocus, &TFcCustomEdit::SetReadOnlyColorOnFocus>(L"ReadOnlyColorOnFocus"),
    OrdProp<&TFcCustomEdit::TabOnEnter, &TFcCustomEdit::SetTabOnEnter>(L"TabOnEnter"),
    OrdProp<&TFcCustomEdit::TextHintVisibleOnFocus, &TFcCustomEdit::SetTextHintVisibleOnFocus>(
        L"TextHintVisibleOnFocus"),
    StrProp<&TFcCustomEdit::Text, &TFcCustomEdit::SetText>(L"Text"),
};

// True only for major version 4 with minor version 0.
bool OnWindows40() { return Win32MajorVersion == 4 && Win32MinorVersion == 0; }

}  // namespace

// Pairs the base class's table with this class's entries.
const TPropTable TFcCustomEdit::ClassProps{&TCustomMaskEdit::ClassProps, kEditProps};

TFcCustomEdit::TFcCustomEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    // The edit captures the mouse and does not take the csSetCaption style; the default size is
    // 121 by 21 with the window colour and no parent colour.
    controlStyle_.Include(csCaptureMouse);
    controlStyle_.Exclude(csSetCaption);
    color_ = clWindow;
    brush_->SetColor(clWindow);
    parentColor_ = false;
    tabStop_ = true;
    width_ = 121;
    height_ = 21;
}

TFcCustomEdit::~TFcCustomEdit() {
    // Unregisters this edit from an attached controller before it is destroyed.
    if (frameController_) frameController_->RemoveControl(this);
}

bool TFcCustomEdit::ControllerSupplies(TFcFrameControllerProperty p) const {
    // With no controller attached every property is the edit's own, whatever notifications_ holds.
    return frameController_ && notifications_.Contains(p);
}

bool TFcCustomEdit::IsFocusColorStored() const {
    // Compared as RGB, so a focus colour that only differs from Color in how it is named (a system
    // colour that resolves to the same value) is not stored.
    return !ControllerSupplies(fcpFocusColor) && ColorToRGB(colors_.Focus) != ColorToRGB(color_);
}

// Themes are used only when the preference asks for them and the system has them enabled;
// otherwise PaintNonClient draws the frame itself.
bool TFcCustomEdit::UseThemes() { return frame_.preference == fpXPThemes && ThemeServices().ThemesEnabled(); }

void TFcCustomEdit::InvalidKeyBeep() {
    // Beeps only while BeepOnInvalidKey is set, which it is by default.
    if (beepOnInvalidKey_) MessageBeepHook(0);
}

// ---- state colour ------------------------------------------------------------------

void TFcCustomEdit::ApplyStateColor() {
    // Skipped while loading; Loaded calls it once all properties are in.
    if (HasState(csLoading)) return;
    // SetColor sends CM_COLORCHANGED, whose ColorChanged would otherwise make colors_ follow the
    // state colour as if the user had set it; saving and restoring instead of clearing keeps an
    // outer call's flag intact when calls nest.
    const bool saved = updatingColor_;
    updatingColor_ = true;
    // Focus here means inControl_ only; hovering the mouse does not change the background.
    SetColor(colors_.For(enabled_, inControl_, IsReadOnlyState()));
    updatingColor_ = saved;
}

void TFcCustomEdit::ColorChanged() {
    // Only a colour set from outside, not one set by ApplyStateColor, becomes what colors_
    // follows.
    if (!updatingColor_) colors_.Follow(color_);
}

void TFcCustomEdit::SetHotState(bool viaMouse, bool value) {
    (viaMouse ? overControl_ : inControl_) = value;
    if (showDropButton_ && handle_) {
        // No repaint while the button is held down, so pressing it does not flicker as the state
        // changes.
        if ((flatButtons_ || frame_.hotTrack || ThemeServices().ThemesEnabled()) && buttonState_ != bsDown) {
            RECT r = ClientRect();
            // The strip is one scroll-bar width plus 2; with a 17-pixel scroll bar that redraws a
            // 19-pixel strip on the right, or on the left in right-to-left layout.
            const int w = GetSystemMetrics(SM_CXVSCROLL) + 2;
            // With hot tracking the whole frame changes, so the full client rectangle is redrawn
            // instead of just the button strip.
            if (!frame_.hotTrack) {
                if (UseRightToLeftLayout())
                    r.right = r.left + w;
                else
                    r.left = r.right - w;
            }
            RedrawWindow(handle_, &r, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
        }
    } else if (frame_.hotTrack) {
        // Without a drop button only a hot-tracking frame depends on the hot state.
        InvalidateFrame();
    }
    // Run on every change because entering or leaving focus can switch the background.
    ApplyStateColor();
}

void TFcCustomEdit::InvalidateFrame() {
    if (!handle_) return;
    // Does nothing before the window exists.
    RedrawNonClientFrame(handle_, ClientRect());
}

void TFcCustomEdit::RepaintNonClient() {
    // Sent rather than posted, so the non-client area is repainted by PaintNonClient before this
    // returns.
    if (handle_) SendMessageW(handle_, WM_NCPAINT, 0, 0);
}

// ---- setters --------------------------------------------------------------------------

void TFcCustomEdit::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    // Stored before the base call because recreating the window runs CreateParams, which reads
    // alignment_.
    alignment_ = v;
    TCustomEdit::SetAlignment(v);  // recreates the window
}

void TFcCustomEdit::SetDisabledColor(TColor v) {
    // The colour is always stored but only applied while the edit is disabled; otherwise it takes
    // effect on the next state change.
    colors_.Disabled = v;
    if (!enabled_) ApplyStateColor();
}

void TFcCustomEdit::SetFocusColor(TColor v) {
    // Applied at once only while the edit has focus.
    colors_.Focus = v;
    if (inControl_) ApplyStateColor();
}

void TFcCustomEdit::SetFrameColor(TColor v) {
    // The lambda repaints only the frame; the client area is left alone, and the other frame
    // setters below follow the same pattern.
    SetAndNotify(frame_.color, v, [this] { InvalidateFrame(); });
}

void TFcCustomEdit::SetFrameHotColor(TColor v) {
    SetAndNotify(frame_.hotColor, v, [this] { InvalidateFrame(); });
}

void TFcCustomEdit::SetFrameHotStyle(TFrameStyle v) {
    SetAndNotify(frame_.hotStyle, v, [this] { InvalidateFrame(); });
}

void TFcCustomEdit::SetFrameSides(TSides v) {
    SetAndNotify(frame_.sides, v, [this] { InvalidateFrame(); });
}

void TFcCustomEdit::SetFrameStyle(TFrameStyle v) {
    SetAndNotify(frame_.style, v, [this] { InvalidateFrame(); });
}

void TFcCustomEdit::SetFrameHotTrack(bool v) {
    // Nothing is repainted unless ApplyFrameHotTrack reports a change; then both frame and client
    // area are redrawn.
    if (!ApplyFrameHotTrack(*this, frame_, v)) return;
    InvalidateFrame();
    Invalidate();
}

void TFcCustomEdit::SetFrameVisible(bool v) {
    if (v == frame_.visible) return;
    frame_.visible = v;
    // Showing the frame turns Ctl3D on, and the window is recreated so the new styles come from
    // CreateParams.
    if (v) SetCtl3D(true);
    RecreateWnd();
}

void TFcCustomEdit::SetFramingPreference(TFramingPreference v) {
    if (v == frame_.preference) return;
    frame_.preference = v;
    // Only switching to custom framing repaints the frame here.
    if (v == fpCustomFraming) InvalidateFrame();
}

void TFcCustomEdit::SetFrameController(TFcFrameController* v) { LinkFrameController(this, frameController_, v); }

void TFcCustomEdit::SetReadOnly(bool v) {
    // Unchanged values return early, so ReadOnlyChanged runs only on a real change.
    if (v == ReadOnly()) return;
    TCustomEdit::SetReadOnly(v);
    ReadOnlyChanged();
}

void TFcCustomEdit::SetReadOnlyColor(TColor v) {
    colors_.ReadOnly = v;
    // Applied at once only while IsReadOnlyState, which descendants may override, reports
    // read-only.
    if (IsReadOnlyState()) ApplyStateColor();
}

void TFcCustomEdit::SetReadOnlyColorOnFocus(bool v) {
    colors_.ReadOnlyOnFocus = v;
    // Always reapplied since whether the read-only colour shows can depend on focus.
    ApplyStateColor();
}

void TFcCustomEdit::SetTextHintVisibleOnFocus(bool v) {
    if (v == textHintVisibleOnFocus_) return;
    textHintVisibleOnFocus_ = v;
    // While loading, the hint is not sent; otherwise it is resent so the new show-on-focus flag
    // reaches the window.
    if (!HasState(csLoading)) DoSetTextHint(TextHint());
}

void TFcCustomEdit::SetFlatButtons(bool v) {
    if (v == flatButtons_) return;
    flatButtons_ = v;
    // Affects only how the drop button is painted, so only the non-client area is repainted.
    RepaintNonClient();
}

void TFcCustomEdit::SetFlatButtonColor(TColor v) {
    if (v == flatButtonColor_) return;
    flatButtonColor_ = v;
    RepaintNonClient();
}

void TFcCustomEdit::SetDropButtonVisible(bool v) {
    if (v == dropButtonVisible_) return;
    // dropButtonVisible_ is the requested visibility; showDropButton_ is what is shown, which
    // read-only mode can turn off while the request stays.
    dropButtonVisible_ = v;
    SetShowDropButton(v);
}

void TFcCustomEdit::SetShowDropButton(bool v) {
    if (v == showDropButton_) return;
    showDropButton_ = v;
    // The window is recreated because WM_NCCALCSIZE reserves the button width only while
    // showDropButton_ is set.
    RecreateWnd();
}

void TFcCustomEdit::HideDropButton() {
    // Both hiding and restoring act only when the button was requested, so a button never
    // requested is never shown.
    if (dropButtonVisible_) SetShowDropButton(false);
}

void TFcCustomEdit::RestoreDropButton() {
    if (dropButtonVisible_) SetShowDropButton(true);
}

void TFcCustomEdit::SetButtonState(TButtonState state) {
    // Ignored when no button is shown or the state is unchanged, avoiding needless non-client
    // repaints.
    if (!showDropButton_ || state == buttonState_) return;
    buttonState_ = state;
    RepaintNonClient();
}

void TFcCustomEdit::ReadOnlyChanged() {
    // Read-only hides the button; leaving read-only brings it back only if it was requested.
    if (ReadOnly())
        HideDropButton();
    else if (dropButtonVisible_)
        RestoreDropButton();
    ApplyStateColor();
    RepaintNonClient();
}

// ---- drop-down -------------------------------------------------------------------------

void TFcCustomEdit::DoDropDown() {
    // Does nothing without a shown button.
    if (!showDropButton_) return;
    droppedDown_ = true;
    // The mouse stays captured after the handlers return; ReleaseDropButton frees it on button
    // release or focus loss.
    SetCapture(Handle());
    SetButtonState(bsDown);
    // The destructor clears droppedDown_ and lifts the button on every exit, including when a
    // handler throws.
    struct Reset {
        TFcCustomEdit* e;
        ~Reset() {
            e->droppedDown_ = false;
            e->SetButtonState(bsUp);
        }
    } reset{this};
    // The two events run back to back, so any drop-down must finish inside TriggerDropDown before
    // close-up fires.
    TriggerDropDown();
    TriggerCloseUp();
}

void TFcCustomEdit::ReleaseDropButton() {
    // While dropped down the button is left pressed; the capture is released only if this window
    // holds it.
    if (!droppedDown_) SetButtonState(bsUp);
    if (handle_ && GetCapture() == handle_) ReleaseCapture();
}

// ---- window ----------------------------------------------------------------------------

void TFcCustomEdit::CreateParams(TCreateParams& p) {
    TCustomMaskEdit::CreateParams(p);
    p.Style |= WS_CLIPCHILDREN;
    // Multi-line and any alignment bits from the base are cleared, so exactly one alignment bit is
    // set below.
    p.Style &= ~static_cast<DWORD>(ES_MULTILINE | ES_RIGHT | ES_CENTER);
    // Indexed by alignment_, so its order must match TAlignment's: left, right, centre.
    static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    p.Style |= kAlign[alignment_];
}

void TFcCustomEdit::Loaded() {
    TCustomMaskEdit::Loaded();
    // Applies the state colour that was skipped during loading, then resets the hot state to not
    // focused.
    ApplyStateColor();
    SetHotState(false, false);
}

void TFcCustomEdit::Notification(TComponent* component, TOperation operation) {
    TCustomMaskEdit::Notification(component, operation);
    // Clears the pointer when the controller is removed so it is never used after it is gone.
    if (operation == opRemove && component == frameController_) frameController_ = nullptr;
}

void TFcCustomEdit::DoSetTextHint(const std::wstring& hint) {
    // The cue banner is sent only on XP or later with themes enabled and a window; its wParam is
    // the show-on-focus flag.
    if (IsWindowsVersionOrLater(wvXP) && ThemeServices().ThemesEnabled() && handle_)
        SendMessageW(handle_, EM_SETCUEBANNER, textHintVisibleOnFocus_, reinterpret_cast<LPARAM>(hint.c_str()));
}

void TFcCustomEdit::ValidateError() {
    // The handler may fill in a message; a non-empty one is thrown as EDBEditError and the base
    // error is not reached, while an empty one falls through to the base.
    if (OnValidateError) {
        std::wstring message;
        OnValidateError(this, message);
        if (!message.empty()) throw EDBEditError(message);
    }
    TCustomMaskEdit::ValidateError();
}

void TFcCustomEdit::KeyPress(wchar_t& key) {
    // Enter is swallowed and a Tab key-down is posted, so focus moves on after this key is done.
    if (tabOnEnter_ && key == VK_RETURN) {
        key = 0;
        PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
    } else if (alignment_ == taRightJustify && OnWindows40() && key == VK_RETURN) {
        key = 0;
    } else {
        TCustomMaskEdit::KeyPress(key);
    }
}

void TFcCustomEdit::KeyDown(WORD& key, TShiftState shift) {
    // The base sees the key first; afterwards Alt+Down or a bare F4 opens the drop-down and the
    // key is consumed.
    TCustomMaskEdit::KeyDown(key, shift);
    if (!showDropButton_) return;
    if ((key == VK_DOWN && shift == TShiftState{ssAlt}) || (key == VK_F4 && shift.Empty())) {
        DoDropDown();
        key = 0;
    }
}

void TFcCustomEdit::PaintDropButton(RECT& r) {
    HDC dc = canvas_.Handle();
    const bool hot = Hot();
    if (ThemeServices().ThemesEnabled()) {
        if (!flatButtons_ || hot) {
            // Disabled wins over pressed, pressed over hot, hot over normal.
            const TThemedElement e = !enabled_                ? tcDropDownButtonDisabled
                                     : buttonState_ == bsDown ? tcDropDownButtonPressed
                                     : hot                    ? tcDropDownButtonHot
                                                              : tcDropDownButtonNormal;
            // On Vista and later the rectangle is grown by one pixel at top, right and bottom; the
            // caller sees the grown rectangle through the reference.
            if (IsWindowsVersionOrLater(wvVista)) {
                r.top -= 1;
                r.right += 1;
                r.bottom += 1;
            }
            ThemeServices().DrawElement(dc, e, r);
        } else {
            // A flat button that is not hot is drawn as the edit's background with just the arrow.
            canvas_.Brush()->SetColor(color_);
            canvas_.FillRect(r);
            PaintComboArrow(&canvas_, r, 1, enabled_);
        }
        return;
    }
    // Without themes, a classic button is drawn with DrawFrameControl, a flat hot button with the
    // flat-button colour, and a flat cold one as the state background with an arrow.
    canvas_.Brush()->SetColor(clBtnFace);
    if (!flatButtons_) {
        UINT flags = DFCS_SCROLLCOMBOBOX;
        if (buttonState_ == bsDown) flags |= DFCS_PUSHED | DFCS_FLAT;
        if (!enabled_) flags |= DFCS_INACTIVE;
        DrawFrameControl(dc, &r, DFC_SCROLL, flags);
    } else if (hot) {
        PaintFlatComboButton(&canvas_, r, flatButtonColor_, buttonState_ == bsDown, enabled_);
    } else {
        canvas_.Brush()->SetColor(colors_.For(enabled_, inControl_, IsReadOnlyState()));
        canvas_.FillRect(r);
        PaintComboArrow(&canvas_, r, 0, enabled_);
    }
}

void TFcCustomEdit::PaintNonClient() {
    // The DC is released when windowDc goes out of scope; without one nothing is painted.
    const WindowFrameDc windowDc(handle_);
    const HDC dc = windowDc.get();
    if (!dc) return;
    // Detach drops the canvas handle on every exit so the canvas never keeps the released DC.
    struct Detach {
        TControlCanvas& c;
        ~Detach() { c.SetHandle(nullptr); }
    } detach{canvas_};
    canvas_.SetHandle(dc);
    if (frame_.visible && !UseThemes()) {
        // Hot style and colour are used only with hot tracking while the edit is focused or
        // hovered.
        const bool hot = frame_.hotTrack && Hot();
        DrawEditFrame(&canvas_, width_, height_, hot ? frame_.hotStyle : frame_.style, color_,
                      hot ? frame_.hotColor : frame_.color, frame_.sides, false);
    }
    if (showDropButton_) {
        RECT wr;
        GetWindowRect(handle_, &wr);
        // Moves the window rectangle to the origin, giving window-relative coordinates for the
        // window DC.
        OffsetRect(&wr, -wr.left, -wr.top);
        // With a single border the rectangle shrinks by 1 pixel when themed and 2 otherwise, and
        // painting is clipped to it so the button stays inside the border.
        if (BorderStyle() == bsSingleBorder) {
            const int d = ThemeServices().ThemesEnabled() ? 1 : 2;
            InflateRect(&wr, -d, -d);
            IntersectClipRect(dc, wr.left, wr.top, wr.right, wr.bottom);
        }
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        // The button takes one scroll-bar width at the right edge, or the left in right-to-left
        // layout.
        RECT b = UseRightToLeftLayout() ? RECT{wr.left, wr.top, wr.left + w, wr.bottom}
                                        : RECT{wr.right - w, wr.top, wr.right, wr.bottom};
        // PaintDropButton may enlarge its rectangle, so the copy passed to it is what gets
        // excluded from the clip.
        RECT painted = b;
        PaintDropButton(painted);
        ExcludeClipRect(dc, painted.left, painted.top, painted.right, painted.bottom);
        canvas_.Brush()->SetColor(color_);
        canvas_.FillRect(b);
    }
}

void TFcCustomEdit::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CM_COLORCHANGED:
            // In each colour case the base runs first, then colors_ follows and a self-painted
            // frame is redrawn.
            TCustomMaskEdit::Dispatch(msg);
            ColorChanged();
            if (frame_.visible && !UseThemes()) InvalidateFrame();
            return;
        case CM_PARENTCOLORCHANGED:
            TCustomMaskEdit::Dispatch(msg);
            // A parent colour change only matters while ParentColor is set.
            if (parentColor_) {
                ColorChanged();
                if (frame_.visible && !UseThemes()) InvalidateFrame();
            }
            return;
        case CM_ENABLEDCHANGED:
            TCustomMaskEdit::Dispatch(msg);
            // Recolours for the enabled state and repaints so the button shows as enabled or
            // disabled.
            ApplyStateColor();
            RepaintNonClient();
            return;
        case CM_ENTER:
            // On Windows 4.0 with AutoSelect, entering by keyboard rather than a left click
            // selects all text, before the base handles the message.
            if (OnWindows40() && AutoSelect() && !controlState_.Contains(csLButtonDown)) SelectAll();
            SetHotState(false, true);
            TCustomMaskEdit::Dispatch(msg);
            return;
        case CM_EXIT:
            SetHotState(false, false);
            TCustomMaskEdit::Dispatch(msg);
            return;
        case CM_MOUSEENTER:
            SetHotState(true, true);
            TCustomMaskEdit::Dispatch(msg);
            return;
        case CM_MOUSELEAVE:
            SetHotState(true, false);
            TCustomMaskEdit::Dispatch(msg);
            return;
        case WM_NCCALCSIZE:
            if (showDropButton_) {
                RECT* r = reinterpret_cast<RECT*>(msg.LParam);
                // The client area loses one scroll-bar width for the button, one pixel less when
                // themed; the base then adjusts the rest.
                int w = GetSystemMetrics(SM_CXVSCROLL);
                if (ThemeServices().ThemesEnabled()) --w;
                if (UseRightToLeftLayout())
                    r->left += w;
                else
                    r->right -= w;
            }
            TCustomMaskEdit::Dispatch(msg);
            return;
        case WM_NCHITTEST:
            TCustomMaskEdit::Dispatch(msg);
            // Set on every hit test, so it tracks the last point tested; reporting HTCLIENT makes
            // clicks on the button arrive as client mouse messages.
            mouseOverButton_ = msg.Result == HTNOWHERE && showDropButton_;
            if (mouseOverButton_) msg.Result = HTCLIENT;
            return;
        case WM_SETCURSOR:
            // Over the button the hit code passed on is HTNOWHERE, so the base does not treat the
            // point as the text area.
            if (mouseOverButton_) msg.LParam = MAKELPARAM(HTNOWHERE, HIWORD(msg.LParam));
            TCustomMaskEdit::Dispatch(msg);
            return;
        case WM_NCPAINT:
            // The base paints first, then the frame and button are drawn over it and the message
            // is marked handled.
            TCustomMaskEdit::Dispatch(msg);
            PaintNonClient();
            msg.Result = 0;
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A click on the button takes focus if needed, opens the drop-down, and is not passed
            // to the base.
            if (mouseOverButton_ && showDropButton_) {
                if (!Focused()) SetFocus();
                DoDropDown();
                msg.Result = 0;
                return;
            }
            TCustomMaskEdit::Dispatch(msg);
            // When the click did not leave the edit focused, the button is lifted and the capture
            // released.
            if (!Focused()) ReleaseDropButton();
            return;
        case WM_LBUTTONUP:
            // Lifts the button and releases the capture before the base sees the release.
            ReleaseDropButton();
            TCustomMaskEdit::Dispatch(msg);
            return;
        case WM_RBUTTONDOWN:
            // Right clicks on the button are swallowed.
            if (mouseOverButton_ && showDropButton_) {
                msg.Result = 0;
                return;
            }
            TCustomMaskEdit::Dispatch(msg);
            return;
        case WM_KILLFOCUS:
            TCustomMaskEdit::Dispatch(msg);
            // Losing focus also frees the capture taken by DoDropDown.
            ReleaseDropButton();
            return;
        case WM_SIZE:
            TCustomMaskEdit::Dispatch(msg);
            // A resize redraws a self-painted frame, which depends on the window size.
            if (frame_.visible && !UseThemes()) InvalidateFrame();
            return;
        default: TCustomMaskEdit::Dispatch(msg);
    }
}
