/*
 * An owner-drawn combo box that paints its own face, drop-down button and frame. It supports
 * custom or bitmap button skins, frames that change on hover and focus, and colours that follow
 * the enabled, focused and read-only state. Windows messages are routed through Dispatch, WndProc
 * and EditWndProc, which track hot state from both the combo and its edit child, keep an
 * incremental search string and block input while read-only. TFcComboBox adds a values list that
 * runs parallel to the items, so each item can carry a value string distinct from its caption.
 */
#include "controls/forms/FcCmboBx.h"

#include <algorithm>

#include "controls/forms/FcGrafx.h"
#include "controls/forms/FcProperty.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Forms.h"

namespace {

// These are the published properties, added to the inherited combo box table by ClassProps below.
// Frame sides and notifications are stored as bit sets named by the given tables.
const TPropInfo kComboProps[] = {
    OrdProp<&TControl::Color, &TControl::SetColor>(L"Color"),
    OrdProp<&TControl::ParentColor, &TControl::SetParentColor>(L"ParentColor"),
    OrdProp<&TFcCustomComboBox::AllowEdit, &TFcCustomComboBox::SetAllowEdit>(L"AllowEdit"),
    OrdProp<&TFcCustomComboBox::BtnSmartDraw, &TFcCustomComboBox::SetBtnSmartDraw>(L"BtnSmartDraw"),
    OrdProp<&TFcCustomComboBox::DisabledColor, &TFcCustomComboBox::SetDisabledColor>(L"DisabledColor"),
    OrdProp<&TFcCustomComboBox::FlatButtonColor, &TFcCustomComboBox::SetFlatButtonColor>(L"FlatButtonColor"),
    OrdProp<&TFcCustomComboBox::FlatButtons, &TFcCustomComboBox::SetFlatButtons>(L"FlatButtons"),
    OrdProp<&TFcCustomComboBox::FocusColor, &TFcCustomComboBox::SetFocusColor>(L"FocusColor"),
    OrdProp<&TFcCustomComboBox::FrameColor, &TFcCustomComboBox::SetFrameColor>(L"FrameColor"),
    SetProp<&TFcCustomComboBox::NotificationBits, &TFcCustomComboBox::SetNotificationBits>(
        L"FrameControllerNotifications", kFrameNotificationNames),
    OrdProp<&TFcCustomComboBox::FrameHotColor, &TFcCustomComboBox::SetFrameHotColor>(L"FrameHotColor"),
    OrdProp<&TFcCustomComboBox::FrameHotTrack, &TFcCustomComboBox::SetFrameHotTrack>(L"FrameHotTrack"),
    OrdProp<&TFcCustomComboBox::FrameHotStyle, &TFcCustomComboBox::SetFrameHotStyle>(L"FrameHotStyle"),
    SetProp<&TFcCustomComboBox::FrameSidesBits, &TFcCustomComboBox::SetFrameSidesBits>(L"FrameSides", kSideNames),
    OrdProp<&TFcCustomComboBox::FrameStyle, &TFcCustomComboBox::SetFrameStyle>(L"FrameStyle"),
    OrdProp<&TFcCustomComboBox::FrameVisible, &TFcCustomComboBox::SetFrameVisible>(L"FrameVisible"),
    OrdProp<&TFcCustomComboBox::FramingPreference, &TFcCustomComboBox::SetFramingPreference>(L"FramingPreference"),
    OrdProp<&TFcCustomComboBox::ReadOnly, &TFcCustomComboBox::SetReadOnly>(L"ReadOnly"),
    OrdProp<&TFcCustomComboBox::ReadOnlyColor, &TFcCustomComboBox::SetReadOnlyColor>(L"ReadOnlyColor"),
    OrdProp<&TFcCustomComboBox::ReadOnlyColorOnFocus, &TFcCustomComboBox::SetReadOnlyColorOnFocus>(
        L"ReadOnlyColorOnFocus"),
};

// Several paths avoid custom button and frame drawing on Vista and later when themes are on, and
// use the system look instead.
bool VistaStyled() { return IsWindowsVersionOrLater(wvVista) && ThemeServices().ThemesEnabled(); }

}  // namespace

const TPropTable TFcCustomComboBox::ClassProps{&TCustomComboBox::ClassProps, kComboProps};

TFcCustomComboBox::TFcCustomComboBox(TComponent* owner)
    : TCustomComboBox(owner), bitmaps_(std::make_unique<TFcButtonBitmaps>()) {
    controlStyle_.Exclude(csSetCaption);
    // Windows' own auto-complete is turned off, because typing is handled by this control's search
    // string and completion.
    TCustomComboBox::SetAutoComplete(false);
    // Any change to the button bitmaps repaints the control.
    bitmaps_->OnChange = TNotifyEvent::Of<&TFcCustomComboBox::RepaintAfterChange>(this);
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetOnTimer(TNotifyEvent::Of<&TFcCustomComboBox::SearchTimerTimer>(this));
    // The search timer is owned by the control, starts disabled, and fires after 1.5 seconds once
    // enabled.
    timer_->SetInterval(1500);
}

TFcCustomComboBox::~TFcCustomComboBox() {
    // The control unregisters from its frame controller so the controller holds no pointer to a
    // destroyed control.
    if (frameController_) frameController_->RemoveControl(this);
}

void TFcCustomComboBox::RepaintAfterChange(TObject*) { Invalidate(); }

bool TFcCustomComboBox::UseThemes() { return frame_.preference == fpXPThemes && ThemeServices().ThemesEnabled(); }

void TFcCustomComboBox::InvalidKeyBeep() {
    if (beepOnInvalidKey_) MessageBeepHook(0);
}

// ---- colours and hot state -----------------------------------------------------------

void TFcCustomComboBox::ApplyStateColor() {
    // While loading, state flags and colours are not settled yet. Loaded applies the colour
    // afterwards instead.
    if (HasState(csLoading)) return;
    const bool saved = updatingColor_;
    // The flag tells ColorChanged that this colour comes from the state, so it must not be
    // recorded as the new base colour. The saved value keeps nested calls correct.
    updatingColor_ = true;
    SetColor(colors_.For(enabled_, isFocused_, readOnly_));
    updatingColor_ = saved;
}

void TFcCustomComboBox::ColorChanged() {
    if (!updatingColor_) colors_.Follow(color_);
}

void TFcCustomComboBox::SetHotState(bool viaMouse, bool value) {
    (viaMouse ? overControl_ : inControl_) = value;
    if (((flatButtons_ && !VistaStyled()) || frame_.hotTrack) && !DroppedDown() && handle_) {
        RECT r = ClientRect();
        // Without frame hot tracking only the button strip changes on hover. That strip is the
        // scroll bar width plus 2 pixels at the right, and only it is redrawn, without erasing.
        if (!frame_.hotTrack) r.left = r.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
        RedrawWindow(handle_, &r, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    }
    ApplyStateColor();
}

void TFcCustomComboBox::SetFrameColor(TColor v) {
    SetAndNotify(frame_.color, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFrameHotColor(TColor v) {
    SetAndNotify(frame_.hotColor, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFrameHotStyle(TFrameStyle v) {
    SetAndNotify(frame_.hotStyle, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFrameSides(TSides v) {
    SetAndNotify(frame_.sides, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFrameStyle(TFrameStyle v) {
    SetAndNotify(frame_.style, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFlatButtons(bool v) {
    SetAndNotify(flatButtons_, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFlatButtonColor(TColor v) {
    SetAndNotify(flatButtonColor_, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetBtnSmartDraw(bool v) {
    SetAndNotify(btnSmartDraw_, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetIsDrawFocusedEdit(bool v) {
    SetAndNotify(isDrawFocusedEdit_, v, [this] { Invalidate(); });
}

void TFcCustomComboBox::SetFrameHotTrack(bool v) {
    // ApplyFrameHotTrack reports whether anything changed, and only a change triggers a repaint.
    if (!ApplyFrameHotTrack(*this, frame_, v)) return;
    Invalidate();
}

void TFcCustomComboBox::SetFrameVisible(bool v) {
    if (v == frame_.visible) return;
    frame_.visible = v;
    // With the custom frame on, the native 3-D edge is turned off so the two borders don't
    // overlap; with it off, the 3-D edge comes back.
    SetParentCtl3D(!v);
    SetCtl3D(!v);
    Invalidate();
}

void TFcCustomComboBox::SetFramingPreference(TFramingPreference v) {
    if (v == frame_.preference) return;
    frame_.preference = v;
    // Only switching to custom framing forces a repaint.
    if (v == fpCustomFraming) Invalidate();
}

void TFcCustomComboBox::SetDisabledColor(TColor v) {
    // The colour is stored at once but applied only while the control is in that state; the state
    // change applies it otherwise.
    colors_.Disabled = v;
    if (!enabled_) ApplyStateColor();
}

void TFcCustomComboBox::SetFocusColor(TColor v) {
    colors_.Focus = v;
    if (isFocused_) ApplyStateColor();
}

void TFcCustomComboBox::SetReadOnlyColor(TColor v) {
    colors_.ReadOnly = v;
    if (readOnly_) ApplyStateColor();
}

void TFcCustomComboBox::SetFrameController(TFcFrameController* v) { LinkFrameController(this, frameController_, v); }

void TFcCustomComboBox::SetReadOnly(bool v) {
    if (v == readOnly_) return;
    readOnly_ = v;
    // The edit child enforces read-only itself, and it exists only in the edit styles once a
    // handle is made.
    if (handle_ && editHandle_) SendMessageW(editHandle_, EM_SETREADONLY, v, 0);
    ApplyStateColor();
    Invalidate();
}

void TFcCustomComboBox::Loaded() {
    TCustomComboBox::Loaded();
    // The state colour and a cleared, repainted hot state are applied here because both were
    // skipped while loading.
    ApplyStateColor();
    SetHotState(false, false);
}

void TFcCustomComboBox::Notification(TComponent* component, TOperation operation) {
    TCustomComboBox::Notification(component, operation);
    // The pointer to a removed controller is dropped so it is never used after the controller is
    // freed.
    if (operation == opRemove && component == frameController_) frameController_ = nullptr;
}

// ---- face painting ----------------------------------------------------------------------

void TFcCustomComboBox::PaintWindow(HDC dc) {
    // The face canvas is locked and borrows the given DC. The guard gives the DC back and unlocks
    // the canvas even if painting throws.
    faceCanvas_.Lock();
    struct Detach {
        TControlCanvas& c;
        ~Detach() {
            c.SetHandle(nullptr);
            c.Unlock();
        }
    } detach{faceCanvas_};
    faceCanvas_.SetHandle(dc);
    faceCanvas_.SetTextFlags(UseRightToLeftReading() ? ETO_RTLREADING : 0);
    PaintFace();
}

void TFcCustomComboBox::PaintFace() {
    TCanvas* c = &faceCanvas_;
    const RECT client = ClientRect();
    const bool themes = ThemeServices().ThemesEnabled();
    const bool rtl = UseRightToLeftAlignment();
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    // The face is painted from scratch: white first, then the edit area, the frame fill-ins, the
    // button and finally the border.
    c->FillRect(client);
    // The button is one scroll-bar width wide, 2 pixels in from the edge, and on the left under
    // right-to-left alignment. For example, width 121 with a 17-pixel scroll bar puts it at x =
    // 102..119.
    const RECT b = rtl ? RECT{2, 2, sb + 2, height_ - 2} : RECT{width_ - sb - 2, 2, width_ - 2, height_ - 2};
    RECT e = client;
    if (rtl)
        e.left = b.right + 1;
    else
        e.right = b.left - 1;
    // The edit area ends 1 pixel before the button and is inset by 3 pixels. In the example above
    // it becomes x = 3..98.
    InflateRect(&e, -3, -3);
    const bool dropped = DroppedDown();
    c->SetFont(Font());
    // The text is highlighted only while focused, closed and with isDrawFocusedEdit_ set, so an
    // open list does not show two selections.
    if (isFocused_ && !dropped && isDrawFocusedEdit_) {
        c->Brush()->SetColor(clHighlight);
        c->Font()->SetColor(clHighlightText);
    } else {
        c->Brush()->SetColor(color_);
        c->Font()->SetColor(Font()->Color());
    }
    c->FillRect(e);
    c->TextRect(e, e.left + 4, e.top + 1, Text());
    const TColor cc = color_;
    RECT r2 = client;
    if (rtl)
        r2.left = b.right;
    else
        r2.right = b.left;
    InflateRect(&r2, -1, -1);
    // Two rings in the control colour paint over the native edge inside the custom frame. With
    // themes, a one-pixel box in the control colour is also drawn around the whole client area.
    if (frame_.visible && !UseThemes() && !VistaStyled()) {
        if (themes) {
            DrawBoxLines(c, client, cc);
            DrawSideRings(c, r2, cc, cc, 2, kAllSides);
        } else {
            DrawSideRings(c, client, cc, cc, 2, kAllSides);
        }
    } else if (themes) {
        // With themes and no custom frame, the rings are skipped for white controls and for
        // read-only drop-down lists on Vista, where the native look is kept.
        const bool skip =
            ColorToRGB(cc) == clWhite || (style_ == csDropDownList && IsWindowsVersionOrLater(wvVista) && readOnly_);
        if (!skip) DrawSideRings(c, r2, cc, cc, 2, kAllSides);
    }
    // On XP, and on Vista for the drop-down style, the 2-pixel gap beside the button is filled
    // with the control colour.
    if (themes && style_ != csSimple &&
        (IsWindowsVersion(wvXP) || (IsWindowsVersion(wvVista) && style_ == csDropDown))) {
        c->Brush()->SetColor(cc);
        c->FillRect(rtl ? RECT{b.right, b.top, b.right + 2, b.bottom} : RECT{b.left - 2, b.top, b.left, b.bottom});
    }
    // The button.
    TFcButtonBitmaps& bm = *bitmaps_;
    const bool hot = isFocused_ || overControl_;
    // A skin is used only when an up bitmap exists. The down image is used while open and the hot
    // image while hot, each only if it exists, with the up image otherwise.
    if (HasImage(bm.Up())) {
        TBitmap* face = bm.Up();
        TBitmap* glyph = bm.GlyphUP();
        if (dropped && HasImage(bm.Down())) {
            face = bm.Down();
            glyph = bm.GlyphDown();
        } else if (hot && HasImage(bm.Hot())) {
            face = bm.Hot();
            glyph = bm.GlyphHot();
        }
        // Smart drawing stretches the face into the button rectangle with white as transparent.
        // Otherwise the face is drawn unscaled, flush with the control's right edge at the top.
        if (btnSmartDraw_)
            SmartStretchBitmap(c, face, b, {0, 0, face->Width(), face->Height()}, clWhite, -1);
        else
            c->Draw(width_ - face->Width(), 0, face);
        if (HasImage(glyph)) {
            const int gx = b.left + (b.right - b.left - glyph->Width()) / 2;
            const int gy = b.top + (b.bottom - b.top - glyph->Height()) / 2;
            c->SetCopyMode(cmSrcCopy);
            c->Brush()->SetStyle(bsClear);
            // The glyph is centred in the button and copied with white as the transparent colour.
            c->BrushCopy({gx, gy, gx + glyph->Width(), gy + glyph->Height()}, glyph,
                         {0, 0, glyph->Width(), glyph->Height()}, clWhite);
            c->Brush()->SetStyle(bsSolid);
        }
    } else if (flatButtons_ && !VistaStyled() && !readOnly_) {
        // A flat button that is not hot shows just an arrow on the control colour. When hot it
        // gets the themed hot or pressed part, or the drawn flat button in flatButtonColor_.
        if (!hot) {
            c->Brush()->SetColor(cc);
            c->FillRect(b);
            PaintComboArrow(c, b, themes ? 1 : 0, enabled_);
        } else if (themes) {
            ThemeServices().DrawElement(c->Handle(), dropped ? tcDropDownButtonPressed : tcDropDownButtonHot, b);
        } else {
            PaintFlatComboButton(c, b, flatButtonColor_, dropped, enabled_);
        }
    } else if (readOnly_ && style_ != csDropDownList) {
        c->Brush()->SetColor(cc);
        c->FillRect(b);
    }
    // The overall border.
    if (HasImage(bm.BevelUp())) {
        // The bevel skin is stretched into a 24-bit bitmap the size of the client area, then
        // copied with white as transparent, so only the frame pixels land on the face.
        TBitmap bevel(client.right - client.left, client.bottom - client.top, pf24bit);
        SmartStretchBitmap(bevel.Canvas(), bm.BevelUp(), client, {0, 0, bm.BevelUp()->Width(), bm.BevelUp()->Height()},
                           clWhite, -1);
        c->Brush()->SetStyle(bsClear);
        c->BrushCopy(client, &bevel, client, clWhite);
        c->Brush()->SetStyle(bsSolid);
    } else if (frame_.visible && !UseThemes()) {
        // While hot tracking and hot, the hot style and colour replace the normal ones.
        const bool hotFrame = frame_.hotTrack && hot;
        const TFrameStyle style = hotFrame ? frame_.hotStyle : frame_.style;
        const TColor fc = hotFrame ? frame_.hotColor : frame_.color;
        if (style == fsFlat)
            DrawSideLines(c, client, fc, fc, frame_.sides);
        else if (style == fsFlatBold)
            DrawSideRings(c, client, fc, fc, 2, frame_.sides);
        else if (color_ == clWindow)
            DrawStyleSides(c, client, style, frame_.sides);
        else
            DrawColorStyleSides(c, client, color_, frame_.sides, style);
    }
}

// ---- items -----------------------------------------------------------------------------

void TFcCustomComboBox::DrawItemMessage(TMessage& msg) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(msg.LParam);
    const TOwnerDrawState state = OwnerDrawStateFromODS(dis->itemState);
    TCanvas* c = Canvas();
    // The control canvas is locked and borrows the item DC. The guard returns the DC and unlocks
    // even if an OnDrawItem handler throws.
    c->Lock();
    struct Detach {
        TCanvas* c;
        ~Detach() {
            c->SetHandle(nullptr);
            c->Unlock();
        }
    } detach{c};
    c->SetHandle(dis->hDC);
    c->SetFont(Font());
    c->SetBrush(Brush());
    const int index = static_cast<int>(dis->itemID);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool fieldItem = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
    // Selected list items are highlighted, but the selection shown in the edit field is
    // highlighted only when isDrawFocusedEdit_ is set.
    if (selected && index >= 0 && (!fieldItem || isDrawFocusedEdit_)) {
        c->Brush()->SetColor(clHighlight);
        c->Font()->SetColor(clHighlightText);
    }
    RECT r = dis->rcItem;
    // With an unstretched button bitmap, the edit field item is redrawn from 3 pixels in to the
    // bitmap's left edge, so it matches the wider or narrower skin.
    if (fieldItem && HasImage(bitmaps_->Up()) && !btnSmartDraw_) {
        const RECT client = ClientRect();
        r = {client.left + 3, 3, width_ - bitmaps_->Up()->Width(), client.bottom - 3};
    }
    // A negative index means no item, as in an empty list, so only a focus rectangle or a plain
    // fill is drawn.
    if (index < 0) {
        if (selected)
            DrawFocusRect(dis->hDC, &r);
        else
            c->FillRect(r);
    } else {
        DrawItem(index, r, state);
        if (selected && showFocus_) DrawFocusRect(dis->hDC, &r);
    }
    // Returning TRUE tells Windows the item was drawn.
    msg.Result = TRUE;
}

void TFcCustomComboBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
    Canvas()->SetTextFlags(UseRightToLeftReading() ? ETO_RTLREADING : 0);
    // A handler replaces the default drawing entirely, including the background fill.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    Canvas()->FillRect(rect);
    // The index is checked against the item count, so a stale index draws only the background.
    if (index < items_->Count()) Canvas()->TextOut(rect.left + 2, rect.top, items_->Get(index));
}

void TFcCustomComboBox::DropDown() {
    TCustomComboBox::DropDown();
    int w = dropDownWidth_;
    // A width of zero or less means automatic: the widest item text plus 8 pixels of padding, and
    // never narrower than the control.
    if (w <= 0) {
        const WindowDc screen;
        TCanvas* c = Canvas();
        const bool own = !c->HandleAllocated();
        // If the canvas has no DC, it borrows the screen DC just for measuring and gives it back
        // afterwards.
        if (own) c->SetHandle(screen.get());
        c->SetFont(Font());
        w = 0;
        for (int i = 0; i < items_->Count(); ++i) w = std::max(w, c->TextWidth(items_->Get(i)));
        if (own) c->SetHandle(nullptr);
        // A list longer than the drop-down count will scroll, so room for its scroll bar is added.
        // For example, a widest item of 150 pixels, 10 items and a count of 8 give 150+17+8 = 175
        // pixels.
        if (items_->Count() > dropDownCount_) w += GetSystemMetrics(SM_CXVSCROLL);
        w = std::max(w + 8, width_);
    }
    actualDropDownWidth_ = w;
    if (handle_) SendMessageW(handle_, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(w), 0);
}

void TFcCustomComboBox::CloseUp() {
    TCustomComboBox::CloseUp();
    Invalidate();
}

bool TFcCustomComboBox::DoMouseWheelDown(TShiftState, POINT) {
    // Read-only controls take the wheel event but do nothing, so the wheel cannot change the
    // selection.
    if (readOnly_) return true;
    if (DroppedDown()) {
        UINT lines = 3;
        // The system's wheel line count is used, and 3 stays the value if it cannot be read.
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int top = static_cast<int>(SendMessageW(handle_, CB_GETTOPINDEX, 0, 0));
        SendMessageW(handle_, CB_SETTOPINDEX, static_cast<WPARAM>(top + static_cast<int>(lines)), 0);
        return true;
    }
    const int i = ItemIndex();
    // On a closed list the wheel moves the selection by one item and fires Click and Change like a
    // user choice; at the last item it does nothing.
    if (i < items_->Count() - 1) {
        SetItemIndex(i + 1);
        Click();
        Change();
    }
    return true;
}

bool TFcCustomComboBox::DoMouseWheelUp(TShiftState, POINT) {
    if (readOnly_) return true;
    if (DroppedDown()) {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int top = static_cast<int>(SendMessageW(handle_, CB_GETTOPINDEX, 0, 0));
        // The top index is clamped at 0 so scrolling up stops at the first item.
        SendMessageW(handle_, CB_SETTOPINDEX, static_cast<WPARAM>(std::max(top - static_cast<int>(lines), 0)), 0);
        return true;
    }
    const int i = ItemIndex();
    if (i > 0) {
        SetItemIndex(i - 1);
        Click();
        Change();
    } else {
        // At the first item, or with no selection, item 0 is selected without firing Click or
        // Change.
        SetItemIndex(0);
    }
    return true;
}

// ---- messages ---------------------------------------------------------------------------

void TFcCustomComboBox::WndProc(TMessage& msg) {
    // The edit child takes the mouse over the text; leaving the combo window
    // into it is no leaving of the control.
    if (msg.Msg == WM_MOUSELEAVE && editHandle_) {
        POINT p;
        GetCursorPos(&p);
        if (WindowFromPoint(p) == editHandle_) {
            // The leave message is consumed here, so the control stays hot while the pointer is
            // over the edit child.
            mouseInClient_ = false;
            return;
        }
    }
    TCustomComboBox::WndProc(msg);
}

void TFcCustomComboBox::EditWndProc(TMessage& msg) {
    // The first move over the edit starts tracking its own leave message, and reports entering the
    // control unless the combo already counts the mouse as over it.
    if (msg.Msg == WM_MOUSEMOVE && !overEditArea_) {
        overEditArea_ = true;
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, editHandle_, 0};
        TrackMouseEvent(&tme);
        if (!overControl_) Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
    } else if (msg.Msg == WM_MOUSELEAVE) {
        overEditArea_ = false;
        POINT p;
        GetCursorPos(&p);
        p = ScreenToClient(p);
        const RECT r = ClientRect();
        // Leaving the edit counts as leaving the control only if the pointer is also outside the
        // combo's client area.
        if (!PtInRect(&r, p)) Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
    }
    TCustomComboBox::EditWndProc(msg);
}

void TFcCustomComboBox::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case WM_PAINT:
            // The custom paint flag is set only while the base handler paints, so it applies to
            // this paint and to nothing after it.
            controlState_.Include(csCustomPaint);
            TCustomComboBox::Dispatch(msg);
            controlState_.Exclude(csCustomPaint);
            return;
        case WM_SIZE:
            TCustomComboBox::Dispatch(msg);
            // The custom frame is drawn to the control's size, so a resize repaints it.
            if (frame_.visible && !UseThemes()) Invalidate();
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // A read-only control drops every key. Escape and the paging, Home, End and arrow keys
            // also restart the incremental search.
            if (readOnly_) return;
            if (msg.Msg == WM_KEYDOWN && (msg.WParam == VK_ESCAPE || (msg.WParam >= VK_PRIOR && msg.WParam <= VK_DOWN)))
                searchString_.clear();
            TCustomComboBox::Dispatch(msg);
            return;
        case WM_CHAR:
            // ComboCharMessage returns true when it has consumed the character itself.
            if (ComboCharMessage(msg)) return;
            TCustomComboBox::Dispatch(msg);
            return;
        case WM_KILLFOCUS:
            searchString_.clear();
            TCustomComboBox::Dispatch(msg);
            return;
        case WM_CUT:
        case WM_PASTE:
            if (!allowEdit_) return;
            // Cut and paste are blocked unless editing is allowed. The search string is taken from
            // the text before a cut, and after a paste so that it includes the pasted text.
            if (msg.Msg == WM_CUT) {
                searchString_ = Text();
                CompleteFromItems(searchString_, msg);
                TCustomComboBox::Dispatch(msg);
            } else {
                TCustomComboBox::Dispatch(msg);
                searchString_ = Text();
                CompleteFromItems(searchString_, msg);
            }
            return;
        case WM_DELETEITEM:
        case CN_DELETEITEM: {
            auto* dis = reinterpret_cast<DELETEITEMSTRUCT*>(msg.LParam);
            // Item data is reported once and then zeroed, so the same data is not handed to
            // TriggerDeleteItem again if the item is deleted once more.
            if (dis->itemData != 0) {
                TriggerDeleteItem(reinterpret_cast<void*>(dis->itemData));
                dis->itemData = 0;
            }
            TCustomComboBox::Dispatch(msg);
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (readOnly_) return;
            // Read-only controls ignore clicks, so the list cannot be dropped. A click on a
            // drop-down style seeds the search string with the current text.
            if (msg.Msg == WM_LBUTTONDOWN && style_ == csDropDown) searchString_ = Text();
            TCustomComboBox::Dispatch(msg);
            return;
        case CN_COMMAND:
            TCustomComboBox::Dispatch(msg);
            switch (HIWORD(msg.WParam)) {
                case CBN_SETFOCUS:
                case CBN_KILLFOCUS: Invalidate(); break;
                case CBN_SELENDOK:
                    // Confirming a selection from the list sets typing_ before the OnSelEndOk
                    // event fires.
                    typing_ = true;
                    OnSelEndOk(this);
                    break;
                case CBN_SELENDCANCEL: OnSelEndCancel(this); break;
                default: break;
            }
            return;
        case CN_DRAWITEM: DrawItemMessage(msg); return;
        case CM_TEXTCHANGED:
            TCustomComboBox::Dispatch(msg);
            TextChanged();
            return;
        case CM_ENABLEDCHANGED:
            TCustomComboBox::Dispatch(msg);
            ApplyStateColor();
            return;
        case CM_COLORCHANGED:
            TCustomComboBox::Dispatch(msg);
            ColorChanged();
            return;
        case CM_PARENTCOLORCHANGED:
            TCustomComboBox::Dispatch(msg);
            if (parentColor_) ColorChanged();
            return;
        case CM_ENTER:
            TCustomComboBox::Dispatch(msg);
            isFocused_ = true;
            SetHotState(false, true);
            return;
        case CM_EXIT: {
            TCustomComboBox::Dispatch(msg);
            isFocused_ = false;
            SetHotState(false, false);
            const std::wstring text = Text();
            // On leaving, text in a drop-down combo that matches no item raises OnNotInList; empty
            // text does not.
            if (style_ == csDropDown && !text.empty() && items_->IndexOf(text) < 0) OnNotInList(this);
            return;
        }
        case CM_MOUSEENTER:
            TCustomComboBox::Dispatch(msg);
            SetHotState(true, true);
            return;
        case CM_MOUSELEAVE:
            TCustomComboBox::Dispatch(msg);
            SetHotState(true, false);
            return;
        default: TCustomComboBox::Dispatch(msg);
    }
}

// ---- TFcComboBox ------------------------------------------------------------------------

TFcComboBox::TFcComboBox(TComponent* owner) : TFcCustomComboBox(owner), values_(std::make_unique<TStringList>()) {
    // Any change to the values list calls ValuesChanged, which re-selects the item for the current
    // value.
    values_->OnChange = TNotifyEvent::Of<&TFcComboBox::ValuesChanged>(this);
}

TFcComboBox::~TFcComboBox() = default;

void TFcComboBox::SetItemHeight(int v) {
    // Item height matters only to the owner-draw styles, and the window has to be recreated for it
    // to take effect.
    if (v == itemHeight_ || (style_ != csOwnerDrawFixed && style_ != csOwnerDrawVariable)) return;
    TFcCustomComboBox::SetItemHeight(v);
    RecreateWnd();
}

std::wstring TFcComboBox::ValueOfItem(int index) {
    // An item's value is its entry in values_ when that entry exists and is not empty, and its
    // caption otherwise. For example, items Red and Green with values R and empty give R and
    // Green.
    if (index >= 0 && index < values_->Count() && !values_->Get(index).empty()) return values_->Get(index);
    if (index >= 0 && index < items_->Count()) return items_->Get(index);
    return L"";
}

std::wstring TFcComboBox::Value() {
    int index;
    // List styles go by the selected index; edit styles look up the typed text, and empty text
    // matches no item.
    if (ListStyle())
        index = ItemIndex();
    else
        index = Text().empty() ? -1 : items_->IndexOf(Text());
    // When the text matches no item, or the matched item has no value, the text itself is the
    // value.
    if (index >= 0 && index < values_->Count() && !values_->Get(index).empty()) return values_->Get(index);
    return Text();
}

void TFcComboBox::SetValue(const std::wstring& v) {
    // The same value is skipped unless a value list change forces it to be applied again.
    if (v == value_ && !forceSetValue_) return;
    inSetValue_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inSetValue_};
    int found = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (ValueOfItem(i) == v) {
            found = i;
            break;
        }
    // The first item with a matching value is selected. If none matches, the index is -1, which
    // clears the selection, while the value is still stored.
    SetItemIndex(found);
    value_ = v;
}

void TFcComboBox::ClearItemsValues() {
    items_->Clear();
    values_->Clear();
}

void TFcComboBox::AddItemValue(const std::wstring& item, const std::wstring& value) {
    // Items and values are always added, inserted and deleted in pairs, so each index refers to
    // the same item in both lists.
    items_->Add(item);
    values_->Add(value);
}

void TFcComboBox::InsertItemValue(int index, const std::wstring& item, const std::wstring& value) {
    items_->Insert(index, item);
    values_->Insert(index, value);
}

void TFcComboBox::DeleteItemValue(int index) {
    items_->Delete(index);
    values_->Delete(index);
}

void TFcComboBox::Change() {
    // A change caused by setting the value, or by re-applying it after the value list changed,
    // fires no Change event.
    if (inSetValue_ || forceSetValue_) return;
    TFcCustomComboBox::Change();
    if (ItemIndex() >= 0) SetValue(ValueOfItem(ItemIndex()));
}

void TFcComboBox::Click() {
    if (inSetValue_) return;
    TFcCustomComboBox::Click();
    if (ItemIndex() >= 0) SetValue(ValueOfItem(ItemIndex()));
}

void TFcComboBox::ValuesChanged(TObject*) {
    // Forcing makes SetValue apply the current value even when it is unchanged, so the selection
    // follows the new value list. It also keeps Change from firing while this runs.
    forceSetValue_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{forceSetValue_};
    SetValue(Value());
}
