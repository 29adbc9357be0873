/*
 * Implements a bitmap button. TFcButtonBitmaps holds one picture per state and reports any change,
 * after which the button resizes and repaints. Mouse and key input move state_ between up, down,
 * exclusive (stays down) and disabled. Buttons with a nonzero GroupIndex broadcast
 * CM_BMPBUTTONPRESSED through their parent so that another down button of the group releases.
 * Paint draws the border, the down pattern, the chosen picture and the caption into an off-screen
 * bitmap laid out by CalcCaptionLayout, then copies it to the window in one BitBlt.
 */
#include "controls/forms/FcBmpBtn.h"

#include <algorithm>

#include "controls/forms/FcGrafx.h"
#include "controls/forms/FcProperty.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

// Count of live buttons; the destructor that brings it to zero frees the shared down pattern.
int BmpButtonCount = 0;

namespace {

// Checkerboard brush used by every button; built on demand by DownPatternBitmap.
std::unique_ptr<TBitmap> downPattern;

// The button's off-screen picture, copied to the window when painted.
struct OffscreenBitmap {
    // Each side is at least 1, so a button of zero width or height still has a bitmap to draw
    // into.
    explicit OffscreenBitmap(int w, int h) : bitmap(std::max(w, 1), std::max(h, 1), pfDevice) {}
    TBitmap bitmap;
};

int RectW(const RECT& r) { return r.right - r.left; }
int RectH(const RECT& r) { return r.bottom - r.top; }

// Properties published for streaming, chained after TCustomControl's table through ClassProps.
const TPropInfo kButtonProps[] = {
    OrdProp<&TControl::Color, &TControl::SetColor>(L"Color"),
    OrdProp<&TFcBmpButton::Down, &TFcBmpButton::SetDown>(L"Down"),
    OrdProp<&TFcBmpButton::GroupIndex, &TFcBmpButton::SetGroupIndex>(L"GroupIndex"),
    OrdProp<&TFcBmpButton::ButtonSize, &TFcBmpButton::SetButtonSize>(L"ButtonSize"),
    OrdProp<&TFcBmpButton::SmartBorderWidth, &TFcBmpButton::SetSmartBorderWidth>(L"SmartBorderWidth"),
    OrdProp<&TFcBmpButton::GraveText, &TFcBmpButton::SetGraveText>(L"GraveText"),
    OrdProp<&TFcBmpButton::GraveTextColor, &TFcBmpButton::SetGraveTextColor>(L"GraveTextColor"),
    OrdProp<&TFcBmpButton::Margin3, &TFcBmpButton::SetMargin3>(L"Margin3"),
};

}  // namespace

TBitmap* DownPatternBitmap() {
    // Built on first use: clBtnFace, with white where x and y have the same parity, such as (0,0),
    // (1,1) and (0,2).
    if (!downPattern) {
        downPattern = std::make_unique<TBitmap>(8, 8, pf32bit);
        TCanvas* c = downPattern->Canvas();
        c->Brush()->SetColor(clBtnFace);
        c->FillRect({0, 0, 8, 8});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x & 1) == (y & 1)) c->SetPixel(x, y, clWhite);
    }
    return downPattern.get();
}

// ---- TFcButtonBitmaps ---------------------------------------------------------

std::unique_ptr<TBitmap> TFcButtonBitmaps::NewBitmap() {
    auto b = std::make_unique<TBitmap>();
    // Each picture reports its own change through BitmapChanged, which raises the set's OnChange.
    b->OnChange = TNotifyEvent::Of<&TFcButtonBitmaps::BitmapChanged>(this);
    return b;
}

TFcButtonBitmaps::TFcButtonBitmaps()
    : up_(NewBitmap()),
      upAndFocused_(NewBitmap()),
      disabled_(NewBitmap()),
      down_(NewBitmap()),
      downAndFocused_(NewBitmap()),
      stayDown_(NewBitmap()),
      hot_(NewBitmap()),
      hotAndFocused_(NewBitmap()),
      glyphUp_(NewBitmap()),
      glyphDisabled_(NewBitmap()),
      glyphDown_(NewBitmap()),
      glyphHot_(NewBitmap()),
      bevelUp_(NewBitmap()) {}

TFcButtonBitmaps::~TFcButtonBitmaps() = default;

void TFcButtonBitmaps::BitmapChanged(TObject*) { OnChange(this); }

void TFcButtonBitmaps::SetTransparentColor(TColor v) {
    // An unchanged colour raises no OnChange and so causes no repaint.
    if (v == transparentColor_) return;
    transparentColor_ = v;
    OnChange(this);
}

// ---- TFcBmpButton ----------------------------------------------------------------

const TPropTable TFcBmpButton::ClassProps{&TCustomControl::ClassProps, kButtonProps};

TFcBmpButton::TFcBmpButton(TComponent* owner) : TCustomControl(owner), bitmaps_(std::make_unique<TFcButtonBitmaps>()) {
    width_ = 80;
    height_ = 30;
    controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
    // From here on, any picture change runs BitmapsChanged, which resizes and repaints the button.
    bitmaps_->OnChange = TNotifyEvent::Of<&TFcBmpButton::BitmapsChanged>(this);
    SetColor(clBtnFace);
    parentColor_ = false;
    parentFont_ = true;
    tabStop_ = true;
    ++BmpButtonCount;
}

TFcBmpButton::~TFcBmpButton() {
    // The pattern is released together with the last button; the next DownPatternBitmap call
    // rebuilds it.
    if (--BmpButtonCount == 0) downPattern.reset();
}

bool TFcBmpButton::NewStyle() const {
    // bsAutoDetect follows the global NewStyleControls.
    return buttonStyle_ == bsNew || (buttonStyle_ == bsAutoDetect && NewStyleControls);
}

// A margin of -1 is automatic and counts as 10 here; margin3_ is added as it stands. Example: text
// 50 wide, margins -1 and -1, Margin3 0 gives 70.
int TFcBmpButton::CalcAutoSizeWidth(const std::wstring& text) {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // Measured on a screen DC when the button has no window yet.
    const WindowDc screen;
    const bool ownDc = !c->HandleAllocated();
    // A canvas without a handle borrows the screen DC for measuring and gives it back afterwards,
    // so it never keeps a DC it does not own.
    if (ownDc) c->SetHandle(screen.get());
    const int w = c->TextWidth(text);
    if (ownDc) c->SetHandle(nullptr);
    return w + (margin_ >= 0 ? margin_ : 10) + (margin2_ >= 0 ? margin2_ : 10) + margin3_;
}

RECT TFcBmpButton::CalcAutoWidthRect(const std::wstring& text) {
    const WindowDc screen;
    TCanvas* c = Canvas();
    const bool ownDc = !c->HandleAllocated();
    if (ownDc) c->SetHandle(screen.get());
    RECT textRect{}, paint = ClientRect();
    // Called for its side effect of setting the canvas font, so the width below is measured in the
    // button's font.
    CalcCaptionLayout(textRect, paint, nullptr);
    const int tw = c->TextWidth(text);
    if (ownDc) c->SetHandle(nullptr);
    // Check-box buttons measure from the client rectangle: picture width plus spacing (or the
    // margin, at least 0), then the text, then margin2_ (5 when -1) and margin3_.
    if (buttonSize_ == bszCheckBox) {
        const int a = HasImage(bitmaps_->Up()) ? bitmaps_->Up()->Width() + spacing_ : std::max(margin_, 0);
        const int extra = margin2_ >= 0 ? margin2_ : 5;
        RECT r = ClientRect();
        r.right = a + tw + extra + margin3_;
        return r;
    }
    RECT r = BoundsRect();
    r.right = r.left + tw + (margin_ >= 0 ? margin_ : 10) + (margin2_ >= 0 ? margin2_ : 10) + margin3_;
    return r;
}

void TFcBmpButton::AdjustBounds(bool always) {
    // Skipped while loading, because Loaded calls it afterwards, and skipped without AutoSize
    // unless always is set.
    if (HasState(csLoading) || (!always && !autoSize_)) return;
    const RECT r = CalcAutoWidthRect(Caption());
    // One pixel wider than the measured rectangle, as buttons always were.
    const int w = r.right - r.left + 1;
    if (w != width_) SetWidth(w);
}

void TFcBmpButton::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustBounds(false);
}

void TFcBmpButton::SetSmartBorderWidth(int v) {
    SetAndNotify(smartBorderWidth_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetGraveTextColor(TColor v) {
    SetAndNotify(graveTextColor_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetGraveText(bool v) {
    SetAndNotify(graveText_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetGraveOffsetDown(bool v) {
    SetAndNotify(graveOffsetDown_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetCaptionDownOffset(int v) {
    SetAndNotify(captionDownOffset_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetLayout(TButtonLayout v) {
    SetAndNotify(layout_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetSpacing(int v) {
    SetAndNotify(spacing_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetShowFocus(bool v) {
    SetAndNotify(showFocus_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetShowDownPattern(bool v) {
    SetAndNotify(showDownPattern_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetWordWrap(bool v) {
    SetAndNotify(wordWrap_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetMargin(int v) {
    // -1 means automatic; any lower value is ignored without change.
    if (v < -1) return;
    SetAndNotify(margin_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetMargin2(int v) {
    if (v < -1) return;
    SetAndNotify(margin2_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetMargin3(int v) {
    if (v < -1) return;
    SetAndNotify(margin3_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetMarginV(int v) {
    if (v < -1) return;
    SetAndNotify(marginV_, v, [this] { Invalidate(); });
}

void TFcBmpButton::SetButtonStyle(TButtonStyle v) {
    if (v == buttonStyle_) return;
    buttonStyle_ = v;
    // The style changes the border thickness that ApplySizeRule adds around the picture.
    ApplySizeRule();
    Invalidate();
}

void TFcBmpButton::SetButtonBorder(TButtonBorder v) {
    if (v == buttonBorder_) return;
    buttonBorder_ = v;
    ApplySizeRule();
    Invalidate();
}

void TFcBmpButton::SetButtonSize(TBtnSize v) {
    if (v == buttonSize_) return;
    buttonSize_ = v;
    ApplySizeRule();
    Invalidate();
}

void TFcBmpButton::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    // The broadcast hands this button's AllowAllUp to the other members of the group.
    groupIndex_ = v;
    NotifyGroup();
}

void TFcBmpButton::SetAllowAllUp(bool v) {
    if (v == allowAllUp_) return;
    allowAllUp_ = v;
    NotifyGroup();
}

void TFcBmpButton::SetBitmaps(TFcButtonBitmaps* v) {
    // Only the eight state pictures and the transparent colour are copied; each setter raises its
    // own change, so the button may resize and repaint several times.
    bitmaps_->SetUp(v->Up());
    bitmaps_->SetUpAndFocused(v->UpAndFocused());
    bitmaps_->SetDisabled(v->Disabled());
    bitmaps_->SetDown(v->Down());
    bitmaps_->SetDownAndFocused(v->DownAndFocused());
    bitmaps_->SetStayDown(v->StayDown());
    bitmaps_->SetHot(v->Hot());
    bitmaps_->SetHotAndFocused(v->HotAndFocused());
    bitmaps_->SetTransparentColor(v->TransparentColor());
}

void TFcBmpButton::SetDown(bool v) {
    // Only grouped buttons can stay down, and a down button refuses to come up unless AllowAllUp
    // is set. Going down broadcasts, so the group's other down button releases.
    if (groupIndex_ == 0) v = false;
    if (v == down_ || (down_ && !allowAllUp_)) return;
    down_ = v;
    state_ = v ? bsExclusive : bsUp;
    Invalidate();
    if (v) NotifyGroup();
}

HPALETTE TFcBmpButton::GetPalette() { return bitmaps_->Up()->Palette(); }

void TFcBmpButton::BitmapsChanged(TObject*) {
    // ButtonToBitmap follows the size of the new Up picture.
    if (buttonSize_ == bszButtonToBitmap) ApplySizeRule();
    AdjustBounds(false);
    Invalidate();
}

void TFcBmpButton::Loaded() {
    TCustomControl::Loaded();
    // Applies the size rule and autosize that were skipped while csLoading was set.
    ApplySizeRule();
    AdjustBounds(false);
}

void TFcBmpButton::ApplySizeRule() {
    // Without an Up picture no size rule applies.
    if (HasState(csLoading) || buttonSize_ == bszNeither || !HasImage(bitmaps_->Up())) return;
    if (buttonSize_ == bszButtonToBitmap) {
        // Border thickness k: none 0, single 1, button 2 in the new style and 3 in the old.
        // Example: a 32x32 picture with an old-style button border gives 38x38.
        const int k = buttonBorder_ == bbNone ? 0 : buttonBorder_ == bbSingle ? 1 : NewStyle() ? 2 : 3;
        SetBounds(left_, top_, bitmaps_->Up()->Width() + 2 * k, bitmaps_->Up()->Height() + 2 * k);
    }
    Invalidate();
}

void TFcBmpButton::NotifyGroup() {
    if (groupIndex_ != 0 && parent_) {
        // The broadcast also reaches this button; the handler ignores its own messages.
        TMessage m{CM_BMPBUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
        parent_->Broadcast(m);
    } else {
        // Without a group or parent, the only effect is that the button looks up again.
        state_ = bsUp;
    }
}

void TFcBmpButton::FinishPress(bool clicked) {
    // Ungrouped buttons only repaint; a grouped click toggles Down, and a press released outside
    // restores the exclusive look of a down button.
    if (groupIndex_ == 0) {
        Invalidate();
    } else if (clicked) {
        SetDown(!down_);
    } else {
        if (down_) state_ = bsExclusive;
        Invalidate();
    }
    if (clicked) Click();
}

void TFcBmpButton::StartPress() {
    // A button that is already down keeps its exclusive look; dragging_ marks the press until
    // MouseUp or KeyUp.
    if (!down_) {
        state_ = bsDown;
        Repaint();
    }
    dragging_ = true;
}

bool TFcBmpButton::Inside(int x, int y) { return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight(); }

void TFcBmpButton::Click() {
    // A button that is not (yet) on a form has no modal result to pass on.
    if (TCustomForm* form = GetParentForm(this, false)) form->SetModalResult(modalResult_);
    TCustomControl::Click();
}

void TFcBmpButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Focus is taken first, so the press below starts only when the focus was actually gained.
    if (enabled_ && !Focused() && handle_ && IsWindowVisible(handle_)) ::SetFocus(handle_);
    if (button == mbLeft && enabled_ && Focused()) StartPress();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TFcBmpButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    // While pressing, a down button stays exclusive; others look down only while the pointer is
    // inside.
    const TButtonState s = down_ ? bsExclusive : Inside(x, y) ? bsDown : bsUp;
    if (s != state_) {
        state_ = s;
        Repaint();
    }
}

void TFcBmpButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    const bool inside = Inside(x, y);
    // For an ungrouped button this resets state_ to up before FinishPress repaints.
    NotifyGroup();
    FinishPress(inside);
}

void TFcBmpButton::KeyDown(WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // Enter clicks at once; Space starts a press that KeyUp finishes.
    if (key == VK_RETURN)
        Click();
    else if (key == VK_SPACE && enabled_)
        StartPress();
}

void TFcBmpButton::KeyUp(WORD& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    // Any key that comes up ends a press begun with Space, with a click.
    if (!dragging_) return;
    dragging_ = false;
    state_ = bsUp;
    FinishPress(true);
}

void TFcBmpButton::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        // Only the size rule runs; the message is not passed to the base class.
        case WM_SIZE: ApplySizeRule(); return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(msg);
            // Recorded after the base class has handled the message, then repainted for the
            // focused pictures and face.
            isFocused_ = msg.Msg == WM_SETFOCUS;
            Invalidate();
            return;
        case WM_LBUTTONDBLCLK:
            TCustomControl::Dispatch(msg);
            // Double clicks are reported only while the button is down.
            if (down_) DblClick();
            return;
        // Paint covers the whole client area from the off-screen bitmap, so the background is not
        // erased.
        case WM_ERASEBKGND: msg.Result = 1; return;
        case CM_ENABLEDCHANGED:
            TCustomControl::Dispatch(msg);
            Invalidate();
            return;
        case CM_BMPBUTTONPRESSED: {
            auto* sender = reinterpret_cast<TFcBmpButton*>(msg.LParam);
            // Another button of the same group: if both are down this one releases, and it takes
            // the sender's AllowAllUp so the group shares one setting.
            if (static_cast<int>(msg.WParam) == groupIndex_ && sender != this && sender) {
                if (sender->down_ && down_) {
                    down_ = false;
                    state_ = bsUp;
                    Invalidate();
                }
                allowAllUp_ = sender->allowAllUp_;
            }
            return;
        }
        case CM_DIALOGCHAR: {
            const std::wstring caption = Caption();
            const size_t amp = caption.find(L'&');
            const wchar_t ch = static_cast<wchar_t>(msg.WParam);
            // The character after the first '&' is compared with the typed character, both
            // upper-cased through CharUpperW's single-character form. Example: caption "&Save" and
            // the key 's' click the button.
            if (enabled_ && amp != std::wstring::npos && amp + 1 < caption.size() &&
                CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(caption[amp + 1]))) ==
                    CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(ch)))) {
                Click();
                msg.Result = 1;
                return;
            }
            TCustomControl::Dispatch(msg);
            return;
        }
        case CM_FONTCHANGED:
        case CM_TEXTCHANGED:
            TCustomControl::Dispatch(msg);
            // New text or a new font can change the autosize width.
            AdjustBounds(false);
            Invalidate();
            return;
        case CM_SYSCOLORCHANGE: Invalidate(); return;
        case CM_MOUSEENTER:
            mouseOverButton_ = true;
            TCustomControl::Dispatch(msg);
            // Only a hot picture looks different under the pointer, so without one no repaint is
            // needed.
            if (HasImage(bitmaps_->Hot())) Invalidate();
            return;
        case CM_MOUSELEAVE:
            mouseOverButton_ = false;
            TCustomControl::Dispatch(msg);
            if (HasImage(bitmaps_->Hot())) Invalidate();
            return;
        default: TCustomControl::Dispatch(msg);
    }
}

// paintRect is in and out: it comes in as the area to lay out and leaves as the picture's
// rectangle when there is a picture. The picture's size counts only for the Neither and CheckBox
// sizes.
void TFcBmpButton::CalcCaptionLayout(RECT& textRect, RECT& paintRect, TBitmap* bitmap) {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // margin3_ is kept free at the right.
    const int clientW = RectW(paintRect) - margin3_, clientH = RectH(paintRect);
    SIZE glyph{0, 0};
    if (HasImage(bitmap) && (buttonSize_ == bszNeither || buttonSize_ == bszCheckBox))
        glyph = {bitmap->Width(), bitmap->Height()};
    SIZE text{0, 0};
    const std::wstring caption = Caption();
    if (!caption.empty()) {
        RECT calc{0, 0, clientW, 0};
        // DT_CALCRECT only measures; with word wrap the width is limited to clientW.
        DrawTextW(c->Handle(), caption.c_str(), -1, &calc, DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
        text = {RectW(calc), RectH(calc)};
    }
    POINT gp{0, 0}, tp{0, 0};
    // Check box: picture at the left, centred vertically; text after the picture plus spacing, its
    // top at marginV_ or centred.
    if (buttonSize_ == bszCheckBox) {
        gp = {0, (clientH - glyph.cy) / 2};
        tp = {glyph.cx + spacing_, marginV_ >= 0 ? marginV_ : (clientH - text.cy) / 2};
    } else {
        const bool vertical = layout_ == blGlyphTop || layout_ == blGlyphBottom;
        if (vertical) {
            gp.x = clientW / 2 - glyph.cx / 2;
            tp.x = clientW / 2 - text.cx / 2;
        } else {
            gp.y = clientH / 2 - glyph.cy / 2;
            tp.y = clientH / 2 - text.cy / 2;
        }
        int spacing = spacing_, margin = margin_;
        const int extent = vertical ? clientH : clientW;
        const int g = vertical ? glyph.cy : glyph.cx, t = vertical ? text.cy : text.cx;
        // With only a picture or only text there is nothing to separate.
        if (t == 0 || g == 0) spacing = 0;
        // Automatic margin. Example: extent 100, picture 16, text 40 and spacing -1 give margin
        // and spacing (100-56)/3 = 14; a margin under 4 becomes 10.
        if (margin == -1) {
            if (spacing == -1) {
                margin = (extent - (g + t)) / 3;
                spacing = margin;
            } else {
                margin = extent / 2 - (g + spacing + t) / 2;
            }
            if (margin < 4) margin = 10;
        } else if (spacing == -1) {
            // Automatic spacing with a fixed margin: half of what remains after margin and
            // picture, less half the text.
            spacing = (extent - margin - g) / 2 - t / 2;
        }
        switch (layout_) {
            case blGlyphLeft:
                gp.x = margin;
                tp.x = margin + glyph.cx + spacing;
                break;
            case blGlyphRight:
                gp.x = clientW - margin - glyph.cx;
                tp.x = gp.x - spacing - text.cx;
                break;
            case blGlyphTop:
                gp.y = margin;
                tp.y = margin + glyph.cy + spacing;
                break;
            case blGlyphBottom:
                gp.y = clientH - margin - glyph.cy;
                tp.y = gp.y - spacing - text.cy;
                break;
        }
        // A fixed marginV_ sets the text top in every layout.
        if (marginV_ >= 0) tp.y = marginV_;
    }
    textRect = {paintRect.left + tp.x, paintRect.top + tp.y, paintRect.left + tp.x + text.cx,
                paintRect.top + tp.y + text.cy};
    // Text keeps a gap of 5 pixels from the right edge, except in check boxes.
    if (buttonSize_ != bszCheckBox && textRect.right > paintRect.right - 5) textRect.right = paintRect.right - 5;
    if (glyph.cx != 0 && glyph.cy != 0)
        paintRect = {paintRect.left + gp.x, paintRect.top + gp.y, paintRect.left + gp.x + glyph.cx,
                     paintRect.top + gp.y + glyph.cy};
}

// Picks the picture for state_, falling back to Up. A disabled button without a Disabled picture
// gets an embossed copy of Up built into embossed, which the caller must keep alive while drawing
// it.
TBitmap* TFcBmpButton::ChooseBitmap(std::unique_ptr<TBitmap>& embossed) {
    TFcButtonBitmaps& b = *bitmaps_;
    const bool focused = isFocused_ && showFocus_;
    switch (state_) {
        case bsUp:
            if (mouseOverButton_ && focused && HasImage(b.HotAndFocused())) return b.HotAndFocused();
            if (mouseOverButton_ && HasImage(b.Hot())) return b.Hot();
            if (focused && HasImage(b.UpAndFocused())) return b.UpAndFocused();
            return b.Up();
        case bsDisabled: {
            if (HasImage(b.Disabled())) return b.Disabled();
            TBitmap* up = b.Up();
            const int w = up->Width(), h = up->Height();
            embossed = std::make_unique<TBitmap>(w, h, pfDevice);
            embossed->Canvas()->Brush()->SetColor(clBtnFace);
            embossed->Canvas()->FillRect({0, 0, w, h});
            TBitmap mask;
            mask.Assign(up);
            if (mask.Monochrome()) {
                mask.Canvas()->Font()->SetColor(clWhite);
                mask.Canvas()->Brush()->SetColor(clWhite);
                mask.SetMonochrome(false);
            }
            mask.Canvas()->Brush()->SetColor(clBlack);
            mask.SetMonochrome(true);
            HDC d = embossed->Canvas()->Handle();
            HDC m = mask.Canvas()->Handle();
            {
                // With a monochrome source, the text and background colours of d decide what its
                // bits become, so they are set before each of the three passes and restored after
                // them.
                const COLORREF oldText = SetTextColor(d, RGB(255, 255, 255)), oldBk = SetBkColor(d, RGB(0, 0, 0));
                BitBlt(d, 1, 1, w, h, m, 0, 0, MERGEPAINT);
                BitBlt(d, 0, 0, w, h, m, 0, 0, SRCAND);
                SetTextColor(d, RGB(0, 0, 0));
                SetBkColor(d, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
                BitBlt(d, 0, 0, w, h, m, 0, 0, SRCPAINT);
                SetTextColor(d, oldText);
                SetBkColor(d, oldBk);
            }
            return embossed.get();
        }
        case bsDown:
            if (focused && HasImage(b.DownAndFocused())) return b.DownAndFocused();
            if (HasImage(b.Down())) return b.Down();
            return b.Up();
        case bsExclusive:
            if (HasImage(b.StayDown())) return b.StayDown();
            if (HasImage(b.Down())) return b.Down();
            return b.Up();
    }
    return b.Up();
}

void TFcBmpButton::Paint() {
    if (!enabled_) {
        // A disabled button drops any press in progress; once enabled again it returns to down or
        // up.
        state_ = bsDisabled;
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        state_ = down_ ? bsDown : bsUp;
    }
    const bool newStyle = NewStyle();
    // Bevel width: 1 in the new style, 2 in the old.
    const int w = newStyle ? 1 : 2;
    RECT r = ClientRect();
    OffscreenBitmap off(RectW(r), RectH(r));
    TCanvas* bc = off.bitmap.Canvas();
    bc->Brush()->SetColor(color_);
    switch (buttonBorder_) {
        // Without a border the parent's background shows through.
        case bbNone: PaintParentBackgroundOnCanvas(this, bc, false); break;
        case bbSingle:
            bc->Brush()->SetColor(color_);
            bc->FillRect(r);
            bc->Brush()->SetColor(clBlack);
            bc->FrameRect(r);
            bc->Brush()->SetColor(color_);
            InflateRect(&r, -1, -1);
            break;
        case bbButton:
            r = DrawButtonFace(bc, ClientRect(), w, buttonStyle_, !newStyle, state_ == bsDown || state_ == bsExclusive,
                               isFocused_ && showFocus_);
            InflateRect(&r, -1, -1);
            break;
    }
    if (state_ == bsExclusive) {
        // The down pattern fills the face inside the border; r is trimmed and grown here, then
        // restored to its earlier value.
        if (showDownPattern_) bc->Brush()->SetBitmap(DownPatternBitmap());
        r.right -= newStyle ? 2 : 1;
        r.bottom -= newStyle ? 2 : 1;
        InflateRect(&r, w, w);
        if (buttonBorder_ != bbNone) bc->FillRect(r);
        InflateRect(&r, -w, -w);
        r.right += newStyle ? 2 : 1;
        r.bottom += newStyle ? 2 : 1;
        bc->Brush()->SetBitmap(nullptr);
    }
    RECT textRect{};
    std::unique_ptr<TBitmap> embossed;
    TFcButtonBitmaps& b = *bitmaps_;
    // Without an Up picture (or a Disabled one while disabled) only the caption is laid out.
    if (!HasImage(b.Up()) && !(HasImage(b.Disabled()) && state_ == bsDisabled)) {
        CalcCaptionLayout(textRect, r, nullptr);
    } else {
        TBitmap* bmp = ChooseBitmap(embossed);
        CalcCaptionLayout(textRect, r, bmp);
        const RECT s{0, 0, bmp->Width(), bmp->Height()};
        const TColor t = b.TransparentColor();
        // The size rule chooses how the picture fills r.
        switch (buttonSize_) {
            case bszNeither: TransparentStretchBitmap(bc, bmp, r, s, t); break;
            case bszSmartScale:
            case bszStretchToButton: SmartStretchBitmap(bc, bmp, r, s, t, smartBorderWidth_); break;
            case bszButtonToBitmap: MaskedStretchBitmap(bc, bmp, r, s, t); break;
            case bszTileToButton: TileTransparentBitmap(bc, bmp, r, t); break;
            case bszCheckBox: CopyBitmapToOrigin(bc, bmp, r, s, t); break;
        }
    }
    bc->SetFont(Font());
    // Drawn before the caption, with the picture and text rectangles.
    if (OnDrawText) OnDrawText(this, bc, r, textRect);
    const std::wstring caption = Caption();
    if (!caption.empty()) {
        bc->Brush()->SetStyle(bsClear);
        const UINT format = (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE) | DT_VCENTER | DT_LEFT;
        // A pressed caption moves right and down by CaptionDownOffset.
        if (state_ == bsDown || state_ == bsExclusive) OffsetRect(&textRect, captionDownOffset_, captionDownOffset_);
        if (graveText_) {
            // Grave text: a copy in GraveTextColor one pixel down-right (or up-left) goes under
            // the normal text.
            const int d = graveOffsetDown_ ? 1 : -1;
            OffsetRect(&textRect, d, d);
            const TColor fontColor = bc->Font()->Color();
            bc->Font()->SetColor(graveTextColor_);
            RECT gr = textRect;
            DrawTextW(bc->Handle(), caption.c_str(), -1, &gr, format);
            OffsetRect(&textRect, -d, -d);
            bc->Font()->SetColor(fontColor);
        }
        RECT tr = textRect;
        DrawTextW(bc->Handle(), caption.c_str(), -1, &tr, format);
    }
    if (OnAfterDraw) OnAfterDraw(this, bc, r, textRect);
    TCanvas* c = Canvas();
    c->SetCopyMode(cmSrcCopy);
    // A single copy to the window, so the screen never shows a half-drawn button.
    BitBlt(c->Handle(), 0, 0, off.bitmap.Width(), off.bitmap.Height(), bc->Handle(), 0, 0, SRCCOPY);
}
