/*
 * Implements a windowless text control that draws its caption with DrawTextW onto the parent's
 * canvas. TextFlags turns the alignment, word wrap and accelerator settings into DrawTextW flags.
 * CanAutoSize measures with those flags and Paint draws with them, so both agree on the text's
 * extent. Setters that change that extent resize the label when AutoSize is on, and caption or
 * font changes arrive as messages that do the same. The caption's accelerator character moves
 * focus to FocusControl, which the label watches so that a freed control is dropped.
 */
#include "toolkit/windows/Label.h"

#include <algorithm>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Forms.h"

// ---- TCustomLabel ----------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // Opaque by default; Transparent is simply the absence of csOpaque.
    controlStyle_.Include(csOpaque);
    width_ = 65;
    height_ = 17;
    autoSize_ = true;
}

UINT TCustomLabel::TextFlags() const {
    // Indexed by the TAlignment value, so the entries follow the order of that enum's values.
    static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT f = DT_EXPANDTABS | align[alignment_];
    if (wordWrap_) f |= DT_WORDBREAK;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    return f;
}

void TCustomLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    if (autoSize_) AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (v == Transparent()) return;
    controlStyle_.Set(csOpaque, !v);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    if (autoSize_) AdjustSize();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = v;
    if (v) v->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

bool TCustomLabel::CanAutoSize(int& newWidth, int& newHeight) {
    // The text's extent in the label's font; a wrapped label keeps its width.
    std::wstring text = Caption();
    // An empty caption is measured as a space, so the label keeps one line's height.
    if (text.empty()) text = L" ";
    // A right edge of 0 lets an unwrapped label grow to its text's width. A wrapped label wraps at
    // its current width, and only its height changes.
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    {
        const MemoryDc dc;
        const SelectionScope font(dc.get(), font_->Handle());
        DrawTextW(dc.get(), text.c_str(), -1, &r, TextFlags() | DT_CALCRECT);
    }
    newWidth = r.right - r.left;
    newHeight = r.bottom - r.top;
    return true;
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    RECT client = GetClientRect();
    if (!Transparent()) {
        c->Brush()->SetColor(color_);
        c->FillRect(client);
    }
    c->Brush()->SetStyle(bsClear);
    c->SetFont(font_.get());
    std::wstring text = Caption();
    RECT r = client;
    UINT flags = TextFlags();
    // For centre or bottom layout, the text's height is measured first. Example: with client 0..40
    // and a 16-pixel text, centre puts the top at 12 and bottom puts it at 24.
    if (layout_ != tlTop) {
        RECT calc = client;
        DrawTextW(c->Handle(), text.c_str(), -1, &calc, flags | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        r.top = layout_ == tlBottom ? client.bottom - h : (client.top + client.bottom - h) / 2;
    }
    if (!enabled_) {
        // A disabled label is drawn twice: first a highlight copy one pixel down and right, then
        // the shadow-coloured text in place over it, giving an engraved look.
        OffsetRect(&r, 1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawTextW(c->Handle(), text.c_str(), -1, &r, flags);
        OffsetRect(&r, -1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawTextW(c->Handle(), text.c_str(), -1, &r, flags);
}

void TCustomLabel::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            // Caption and font changes alter the extent, so the size is redone before repainting.
            if (autoSize_) AdjustSize();
            Invalidate();
            return;
        case CM_DIALOGCHAR: {
            // The accelerator of the caption moves the focus to FocusControl.
            std::wstring t = Caption();
            size_t amp = t.find(L'&');
            // Only the first '&' counts, and a character must follow it. The comparison ignores
            // letter case.
            if (focusControl_ && enabled_ && showAccelChar_ && amp != std::wstring::npos && amp + 1 < t.size() &&
                towupper(t[amp + 1]) == towupper(static_cast<wchar_t>(msg.WParam)) && focusControl_->CanFocus()) {
                focusControl_->SetFocus();
                // A non-zero result tells the sender that the character was used.
                msg.Result = 1;
            }
            return;
        }
        default: TGraphicControl::Dispatch(msg);
    }
}

// The properties a TLabel publishes by name, with how each one is read and set.
static const TPropInfo labelProps[] = {
    kColorProp,
    kParentColorProp,
    kFontProp,
    kParentFontProp,
    OrdProp<&TLabel::Transparent, &TLabel::SetTransparent>(L"Transparent"),
    OrdProp<&TLabel::Alignment, &TLabel::SetAlignment>(L"Alignment"),
    kAutoSizeProp,
    kCaptionProp,
    kEnabledProp,
    kVisibleProp,
    kHintProp,
    kShowHintProp,
    kCursorProp,
    kOnClickProp,
    kOnMouseDownProp,
    kOnMouseMoveProp,
    kOnMouseUpProp,
    kOnMouseEnterProp,
    kOnMouseLeaveProp,
};
// Pairs the label's entries with TComponent's table.
const TPropTable TLabel::ClassProps = {&TComponent::ClassProps, labelProps};
