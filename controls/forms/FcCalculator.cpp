// The drop-down calculator: a display and eighteen buttons on a five by
// five grid that scales with the control.
#include <cmath>
#include <limits>

#include "controls/forms/FcPopups.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Themes.h"

// A drop-down calculator control. AreaRect lays out a display and eighteen buttons on a five by
// five grid whose cells scale with the client width, and HitTest and the painting code both use
// it. Mouse and key input turn into digit, decimal point, operator, clear, equals and set actions,
// which drive a small left-to-right evaluation state machine kept in number_, result_,
// currentOperation_, firstDigit_, firstNumber_ and decimalPlaces_. The captions are indexed by
// area value, so their order must follow the area enumeration, whose two last entries draw no
// text.
const wchar_t* const kCalculatorCaptions[19] = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9",
                                                L".", L"+", L"-", L"*", L"/", L"C", L"=", L"",  L""};

// ---- TFcCalculatorColors ------------------------------------------------------------------

TFcCalculatorColors::TFcCalculatorColors(TControl* calculator)
    : colors_{clWindowText, clBtnFace, clWindowText, clBtnFace, clWindowText, clBtnFace, clWindowText, clWindow},
      calculator_(calculator) {}

// The back pointer is cleared so that no later SetColor can invalidate a calculator that is being
// destroyed.
TFcCalculatorColors::~TFcCalculatorColors() { calculator_ = nullptr; }

// Copies all eight colours through SetColor, so each copy also repaints the owning calculator; any
// other source goes to the base Assign.
void TFcCalculatorColors::Assign(const TPersistent* source) {
    if (auto* other = dynamic_cast<const TFcCalculatorColors*>(source)) {
        for (int i = 0; i < 8; ++i) SetColor(i, other->colors_[i]);
        return;
    }
    TPersistent::Assign(source);
}

void TFcCalculatorColors::SetColor(int index, TColor value) {
    colors_[index] = value;
    // The colours object may exist without a calculator, so repainting depends on the back pointer
    // being set.
    if (calculator_) calculator_->Invalidate();
}

// ---- PaintCalcButton ----------------------------------------------------------------------

void PaintCalcButton(TCanvas* canvas, RECT r, const std::wstring& caption, TColor buttonColor, TColor fontColor,
                     bool flat, bool down, bool themeAware) {
    // Themed buttons use the theme's push-button part and leave the background alone, so the
    // caption is drawn with a clear brush.
    if (themeAware && ThemeServices().ThemesEnabled()) {
        ThemeServices().DrawElement(canvas->Handle(), down ? tbPushButtonPressed : tbPushButtonNormal, r);
        canvas->Brush()->SetStyle(bsClear);
    } else {
        RECT inner;
        // Buttons in the standard face colour use the system 3-D frames, and any other colour uses
        // the colour-derived frames. A pressed button gets a sunken frame, while an unpressed one
        // is flat or raised depending on the flat flag.
        if (buttonColor == clBtnFace)
            inner = down   ? DrawPushButtonFrame(canvas, r, true)
                    : flat ? DrawStyleFrame(canvas, r, fsFlat)
                           : DrawCtl3DFrame(canvas, r, false);
        else
            inner = down   ? DrawColorPushButtonFrame(canvas, r, buttonColor, true)
                    : flat ? DrawColorStyleFrame(canvas, r, buttonColor, fsFlat)
                           : DrawColorPushButtonFrame(canvas, r, buttonColor, false);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(buttonColor);
        canvas->FillRect(inner);
        r = inner;
        // The caption of a pressed button is moved two pixels right and down, so the face appears
        // pushed in.
        if (down) OffsetRect(&r, 2, 2);
        canvas->Brush()->SetStyle(bsClear);
    }
    canvas->Font()->SetColor(fontColor);
    CanvasDrawCentredText(canvas, caption, r);
    // The brush is put back to solid so later fills on the shared canvas are not transparent.
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- TFcCalculator ---------------------------------------------------------------------------

TFcCalculator::TFcCalculator(TComponent* owner)
    : TFcCustomPanel(owner), colors_(std::make_unique<TFcCalculatorColors>(this)) {
    // The calculator holds no child controls, has no caption and wants no double clicks, so quick
    // repeated clicks each count as a single click.
    controlStyle_.Exclude(csAcceptsControls);
    controlStyle_.Exclude(csSetCaption);
    controlStyle_.Exclude(csDoubleClicks);
    controlStyle_.Exclude(csNoStdEvents);
    controlStyle_.Include(csReflector);
    width_ = 147;
    height_ = 159;
    SetColor(clWindow);
    parentColor_ = false;
    SetFlatColorAdjustment(0);
    SetBorderOuter(fsLowered);
    tabStop_ = true;
    autoSize_ = true;
    SetDoubleBuffered(true);
    // The font is measured before the first layout because the auto-size and minimum sizes both
    // depend on the height of a digit.
    MeasureFont();
    // Clear sets up the entry state, showing 0 with no pending operation.
    Clear();
}

TFcCalculator::~TFcCalculator() = default;

void TFcCalculator::CreateHandle() {
    TFcCustomPanel::CreateHandle();
    // No button may look pressed when a new window handle is made, so the pressed area is reset to
    // ccValue, which acts as "no button".
    pressedArea_ = ccValue;
}

// Measures the digit "0" in the control's font on a screen DC. The resulting height sets both the
// control size and the vertical centring of the display text.
void TFcCalculator::MeasureFont() {
    const WindowDc screen;
    const SelectionScope sel(screen.get(), Font()->Handle());
    GetTextExtentPoint32W(screen.get(), L"0", 1, &charSize_);
    AdjustSize();
    Invalidate();
}

bool TFcCalculator::CanAutoSize(int& newWidth, int& newHeight) {
    // The control is kept square at five digit heights plus 84 pixels of margins and frames; for
    // example, a digit 16 pixels high gives 5*16+84 = 164 by 164.
    newWidth = newHeight = 5 * charSize_.cy + 84;
    return true;
}

void TFcCalculator::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
    // The auto-size square also serves as the minimum size, so the grid never gets smaller than
    // the font allows.
    minWidth = minHeight = 5 * charSize_.cy + 84;
    TFcCustomPanel::ConstrainedResize(minWidth, minHeight, maxWidth, maxHeight);
}

void TFcCalculator::AdjustClientRect(RECT& rect) {
    TFcCustomPanel::AdjustClientRect(rect);
    AdjustRectForBorders(rect, false);
}

RECT TFcCalculator::AreaRect(TFcCalculatorArea area) {
    RECT a = ClientRect();
    AdjustClientRect(a);
    const int m = 4;
    // The grid has 4-pixel gaps around five cells. For example, an adjusted width of 140 gives s =
    // (140-24)/5+1 = 24, so column k starts at 4+28k plus the frame offset, and column 4 covers
    // 116..140.
    const int s = (a.right - a.left - 6 * m) / 5 + 1;
    int c = 0;
    // Outer styles that draw a frame push the whole grid 2 pixels right and down. Cell positions
    // are measured from the control's origin, not from the adjusted rectangle's left edge.
    switch (BorderOuter()) {
        case fsGroove:
        case fsBump:
        case fsLowered:
        case fsButtonDown:
        case fsRaised:
        case fsButtonUp:
        case fsFlatBold:
        case fsFlatRounded: c = 2; break;
        default: break;
    }
    auto p = [&](int k) { return m + k * (s + m) + c; };
    auto cells = [&](int c0, int r0, int c1, int r1) { return RECT{p(c0), p(r0), p(c1) + s, p(r1) + s}; };
    switch (area) {
        // The display spans the top row, but in a popup it gives up its last column to the set
        // button.
        case ccValue: return cells(0, 0, isPopup_ ? 3 : 4, 0);
        // Outside a popup the set button has an empty rectangle, so it can never be hit or
        // pressed.
        case ccSet: return isPopup_ ? cells(4, 0, 4, 0) : RECT{};
        case ccBtn7: return cells(0, 1, 0, 1);
        case ccBtn8: return cells(1, 1, 1, 1);
        case ccBtn9: return cells(2, 1, 2, 1);
        case ccDivide: return cells(3, 1, 3, 1);
        // Clear and Equal are each two rows tall in the last column, and 0 is two columns wide in
        // the bottom row.
        case ccClear: return cells(4, 1, 4, 2);
        case ccBtn4: return cells(0, 2, 0, 2);
        case ccBtn5: return cells(1, 2, 1, 2);
        case ccBtn6: return cells(2, 2, 2, 2);
        case ccMultiply: return cells(3, 2, 3, 2);
        case ccBtn1: return cells(0, 3, 0, 3);
        case ccBtn2: return cells(1, 3, 1, 3);
        case ccBtn3: return cells(2, 3, 2, 3);
        case ccSubtract: return cells(3, 3, 3, 3);
        case ccEqual: return cells(4, 3, 4, 4);
        case ccBtn0: return cells(0, 4, 1, 4);
        case ccDecimal: return cells(2, 4, 2, 4);
        case ccAdd: return cells(3, 4, 3, 4);
    }
    return {};
}

TFcCalculatorArea TFcCalculator::HitTest(int x, int y) {
    // Areas are tried from ccValue down to ccBtn0, and a point over the display or over nothing
    // both give ccValue, which works as "no button".
    for (int a = ccValue; a >= ccBtn0; --a) {
        const RECT r = AreaRect(static_cast<TFcCalculatorArea>(a));
        const POINT pt{x, y};
        if (PtInRect(&r, pt)) return static_cast<TFcCalculatorArea>(a);
    }
    return ccValue;
}

std::wstring TFcCalculator::DisplayText() const {
    // decimalPlaces_ counts the decimal point itself as 1, so the number of fraction digits shown
    // is one less. For example, after typing 3.25 it is 3, which gives two fixed decimals and the
    // text "3.25".
    if (errorOccurred_) return L"E";
    const double v = showResult_ ? result_ : number_;
    std::wstring text = decimalPlaces_ > 1 ? FloatToStrF(v, ffFixed, 15, decimalPlaces_ - 1) : FloatToStr(v);
    // A decimal separator is always present, so a whole number such as 12 shows as "12.", as it
    // would on a pocket calculator.
    if (text.find(FormatSettings.DecimalSeparator) == std::wstring::npos) text += FormatSettings.DecimalSeparator;
    return text;
}

int TFcCalculator::IntResult() const {
    const double r = std::nearbyint(result_);
    // The rounded value is range-checked before the conversion, so a result outside int, or a NaN,
    // raises ERangeError instead of wrapping.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        throw ERangeError(L"Range check error");
    return static_cast<int>(Round(result_));
}

void TFcCalculator::SetResult(double v) {
    // Assigning the value already held returns early and leaves the current entry and pending
    // operation as they are.
    if (v == result_) return;
    result_ = v;
    number_ = v;
    currentOperation_ = calcNone;
    // Otherwise the value is shown as a fresh result, and the next digit starts a new number.
    firstDigit_ = firstNumber_ = true;
    decimalPlaces_ = 0;
    errorOccurred_ = false;
    showResult_ = true;
    Invalidate();
}

void TFcCalculator::Clear() {
    result_ = 0;
    number_ = 0;
    currentOperation_ = calcNone;
    firstDigit_ = firstNumber_ = true;
    decimalPlaces_ = 0;
    errorOccurred_ = false;
    showResult_ = true;
    Invalidate();
}

void TFcCalculator::SetBoldButtons(bool v) {
    if (v == boldButtons_) return;
    boldButtons_ = v;
    Invalidate();
}

void TFcCalculator::SetThemeAware(bool v) {
    if (v == themeAware_) return;
    themeAware_ = v;
    Invalidate();
}

void TFcCalculator::SetError() {
    errorOccurred_ = true;
    Invalidate();
}

// Starts a new operand: the next digit replaces number_ rather than being appended to it, and no
// decimal point is active.
void TFcCalculator::NewEntry() {
    firstDigit_ = true;
    decimalPlaces_ = 0;
}

void TFcCalculator::EnterDigit(int d) {
    if (errorOccurred_) return;
    if (firstDigit_) {
        number_ = d;
        firstDigit_ = false;
    } else if (decimalPlaces_ >= 1) {
        // After the point, each digit is added at the next lower power of ten. For example, 3 then
        // "." then 2 gives 3 + 2*10^-1 = 3.2, with decimalPlaces_ going from 1 to 2.
        number_ = std::fabs(number_) + d * std::pow(10.0, -decimalPlaces_);
        ++decimalPlaces_;
    } else {
        number_ = std::fabs(number_) * 10 + d;
        // Enough integer digits overflow the double to infinity, which puts the calculator into
        // the error state.
        if (!std::isfinite(number_)) SetError();
    }
    showResult_ = false;
    Invalidate();
}

void TFcCalculator::EnterDecimalPoint() {
    // A second point is ignored once a fraction digit has been typed. Right after the point,
    // pressing it again only sets decimalPlaces_ back to 1.
    if (errorOccurred_ || decimalPlaces_ > 1) return;
    // Pressing the point before any digit begins the number at "0.".
    if (firstDigit_) number_ = 0;
    decimalPlaces_ = 1;
    firstDigit_ = false;
    showResult_ = false;
    Invalidate();
}

void TFcCalculator::ApplyPending() {
    switch (currentOperation_) {
        case calcNone:
            // With no pending operation, the entry becomes the result and a new operand starts.
            // This branch returns without marking the result for display or repainting.
            result_ = number_;
            NewEntry();
            firstNumber_ = true;
            return;
        case calcAdd: result_ += number_; break;
        case calcSubtract: result_ -= number_; break;
        case calcMultiply: result_ *= number_; break;
        case calcDivide:
            // A divisor within 1e-16 of zero is treated as division by zero and gives the error
            // state, with result_ left unchanged.
            if (std::fabs(number_) <= 1e-16) {
                SetError();
                return;
            }
            result_ /= number_;
            break;
    }
    if (!std::isfinite(result_)) {
        SetError();
        return;
    }
    showResult_ = true;
    Invalidate();
}

// Operators apply left to right with no precedence. For example, 2 + 3 * reduces to 5 when * is
// pressed, and * then waits for the next operand.
void TFcCalculator::SelectOperation(TFcCalculatorOperation op) {
    if (errorOccurred_) return;
    if (!firstNumber_) {
        ApplyPending();
    } else {
        firstNumber_ = false;
        // If an operation is still recorded from an earlier evaluation, result_ is kept as the
        // left operand instead of being replaced by the entry.
        if (currentOperation_ == calcNone) result_ = number_;
    }
    currentOperation_ = op;
    NewEntry();
}

void TFcCalculator::Evaluate() {
    if (errorOccurred_) return;
    // currentOperation_ and number_ survive evaluation, so pressing = again repeats the last step.
    // For example, 2 + 3 = shows 5, and a second = shows 8.
    ApplyPending();
    NewEntry();
    firstNumber_ = true;
    TriggerChange();
}

// ---- mouse and keys ---------------------------------------------------------------------------

void TFcCalculator::InvalidatePressed() {
    // Only the rectangle saved at mouse down is repainted, without erasing, so hovering in and out
    // of the pressed button redraws just that button.
    if (handle_ && !IsRectEmpty(&mouseOverRect_)) InvalidateRect(handle_, &mouseOverRect_, FALSE);
}

void TFcCalculator::SetOverArea(TFcCalculatorArea a) {
    if (a == overArea_) return;
    // A button looks down only while it is both pressed and under the pointer. Hover changes
    // therefore need a repaint only when the old or new area is the pressed one.
    const bool touchesPressed = overArea_ == pressedArea_ || a == pressedArea_;
    overArea_ = a;
    if (touchesPressed) InvalidatePressed();
}

void TFcCalculator::SetPressedArea(TFcCalculatorArea a) {
    if (a == pressedArea_) return;
    pressedArea_ = a;
    InvalidatePressed();
}

void TFcCalculator::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TFcCustomPanel::MouseDown(button, shift, x, y);
    // In a popup, focus is left with the owning edit control rather than moved to the calculator.
    if (!isPopup_ && handle_ && IsWindowVisible(handle_) && CanFocus()) SetFocus();
    if (button != mbLeft) return;
    const RECT client = ClientRect();
    const POINT pt{x, y};
    // A press outside the client area counts as a press on no button.
    if (!PtInRect(&client, pt)) SetOverArea(ccValue);
    mouseOverRect_ = overArea_ == ccValue ? RECT{} : AreaRect(overArea_);
    SetPressedArea(overArea_);
}

void TFcCalculator::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) SetPressedArea(ccValue);
    TFcCustomPanel::MouseUp(button, shift, x, y);
}

void TFcCalculator::Click() {
    // The action runs only if the pointer is still over the button that was pressed, so dragging
    // off a button cancels it.
    if (pressedArea_ != overArea_) return;
    const TFcCalculatorArea a = pressedArea_;
    // The comparison relies on the digit areas coming first in the enumeration, starting at
    // ccBtn0.
    if (a <= ccBtn9) {
        EnterDigit(a - ccBtn0);
    } else {
        switch (a) {
            case ccDecimal: EnterDecimalPoint(); break;
            case ccAdd: SelectOperation(calcAdd); break;
            case ccSubtract: SelectOperation(calcSubtract); break;
            case ccMultiply: SelectOperation(calcMultiply); break;
            case ccDivide: SelectOperation(calcDivide); break;
            case ccClear: Clear(); break;
            case ccEqual: Evaluate(); break;
            case ccSet:
                // The set button commits any pending operation before reporting, so the owner
                // reads the finished result.
                if (!firstNumber_) ApplyPending();
                TriggerSetBtnClick();
                break;
            // Clicking the display or empty space does nothing, and skips the repaint and the base
            // Click.
            default: return;
        }
    }
    Repaint();
    TFcCustomPanel::Click();
}

void TFcCalculator::KeyDown(WORD& key, TShiftState shift) {
    TFcCustomPanel::KeyDown(key, shift);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        EnterDigit(key - VK_NUMPAD0);
        return;
    }
    if (key == VK_RETURN) {
        // In a popup, Enter behaves like the set button; otherwise it behaves like =.
        if (isPopup_) {
            if (!firstNumber_) ApplyPending();
            TriggerSetBtnClick();
        } else {
            Evaluate();
        }
        return;
    }
    if (key == VK_DECIMAL) {
        EnterDecimalPoint();
        return;
    }
    // MapVirtualKeyW gives the unshifted character of the key, so Shift is checked separately
    // below.
    const wchar_t ch = static_cast<wchar_t>(MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF);
    const bool shifted = shift.Contains(ssShift);
    if (ch == L'*') {
        SelectOperation(calcMultiply);
    } else if (ch == L'+') {
        SelectOperation(calcAdd);
    } else if (ch == L'-') {
        SelectOperation(calcSubtract);
    } else if (ch == L'/') {
        SelectOperation(calcDivide);
    } else if (ch >= L'0' && ch <= L'9') {
        // Shift+8 and Shift+= are taken as * and + because the unshifted mapping reports them as 8
        // and =.
        if (shifted && ch == L'8')
            SelectOperation(calcMultiply);
        else
            EnterDigit(ch - L'0');
    } else if (ch == L'=') {
        if (shifted)
            SelectOperation(calcAdd);
        else
            Evaluate();
    } else if (ch == L'C' || ch == L'c') {
        Clear();
    } else if (ch != 0 && ch == FormatSettings.DecimalSeparator) {
        EnterDecimalPoint();
    }
}

void TFcCalculator::DoEnter() {
    TFcCustomPanel::DoEnter();
    Invalidate();
}

void TFcCalculator::DoExit() {
    TFcCustomPanel::DoExit();
    Invalidate();
}

void TFcCalculator::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CM_FONTCHANGED:
            TFcCustomPanel::Dispatch(msg);
            // The base handler applies the new font first, and only then is the digit size
            // measured again and the layout adjusted.
            MeasureFont();
            return;
        // Erasing is skipped because Paint fills the whole client area itself on a double-buffered
        // canvas.
        case WM_ERASEBKGND: msg.Result = 1; return;
        // Asking for the arrow keys keeps the dialog from using them to move focus away while the
        // calculator has focus.
        case WM_GETDLGCODE: msg.Result = DLGC_WANTARROWS; return;
        case WM_NCHITTEST: {
            // The base result is kept. The pointer position in screen coordinates is then turned
            // into client coordinates to track which area is under the mouse, which is what hover
            // and press painting use.
            TFcCustomPanel::Dispatch(msg);
            POINT p{MessageXPos(msg), MessageYPos(msg)};
            if (handle_) ::ScreenToClient(handle_, &p);
            SetOverArea(HitTest(p.x, p.y));
            return;
        }
        default: TFcCustomPanel::Dispatch(msg);
    }
}

// ---- painting ------------------------------------------------------------------------------------

void TFcCalculator::Paint() {
    TCanvas* c = Canvas();
    TColor frame;
    // With themes, the control draws its own one-pixel box in the theme colour and fills the rest
    // with the control colour; otherwise the panel paints its border and the flat colour is used
    // for the display frame.
    if (themeAware_ && ThemeServices().ThemesEnabled()) {
        frame = ThemePartColor(0);
        const RECT inner = DrawBoxLines(c, {0, 0, width_, height_}, frame);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(color_);
        c->FillRect(inner);
    } else {
        TFcCustomPanel::Paint();
        frame = FlatColor();
    }
    c->SetFont(Font());
    // Bold is added on top of the control font for the button captions only; the control's own
    // font is not changed.
    if (boldButtons_) c->Font()->SetStyle(c->Font()->Style() | fsBold);
    for (int a = ccBtn0; a <= ccValue; ++a) {
        const auto area = static_cast<TFcCalculatorArea>(a);
        // The set button exists only in a popup.
        if (area == ccSet && !isPopup_) continue;
        if (area == ccValue)
            PaintDisplay(AreaRect(area), frame);
        else
            PaintButton(AreaRect(area), area);
    }
}

void TFcCalculator::PaintButton(RECT r, TFcCalculatorArea area) {
    TCanvas* c = Canvas();
    const bool themed = themeAware_ && ThemeServices().ThemesEnabled();
    // Themed button parts are grown by one pixel on each side, so they eat into the 4-pixel gaps.
    if (themed) InflateRect(&r, 1, 1);
    TColor button, font;
    // The comparisons group areas by enumeration order: digits and the point, then the four
    // operators, then the commands.
    if (area <= ccDecimal) {
        button = colors_->NumberBtns();
        font = colors_->NumberFont();
    } else if (area <= ccDivide) {
        button = colors_->OperatorBtns();
        font = colors_->OperatorFont();
    } else {
        button = colors_->CommandBtns();
        font = colors_->CommandFont();
    }
    const TFrameStyleEx outer = BorderOuter();
    const bool flat = outer == fsFlat || outer == fsFlatBold || outer == fsFlatRounded;
    const bool down = area == pressedArea_ && area == overArea_;
    PaintCalcButton(c, r, kCalculatorCaptions[area], button, font, flat, down, themeAware_);
    // The set button has an empty caption, and a symbol glyph is drawn over it instead. The
    // control font, colour and bold style are then restored for the buttons that follow.
    if (area == ccSet) {
        TFont symbol;
        symbol.SetName(L"Marlett");
        symbol.SetSize(Font()->Size() + 4);
        symbol.SetColor(font);
        c->SetFont(&symbol);
        c->Brush()->SetStyle(bsClear);
        CanvasDrawCentredText(c, L"5", r);
        c->Brush()->SetStyle(bsSolid);
        c->SetFont(Font());
        c->Font()->SetColor(font);
        if (boldButtons_) c->Font()->SetStyle(c->Font()->Style() | fsBold);
    }
}

void TFcCalculator::PaintDisplay(RECT r, TColor frameColor) {
    TCanvas* c = Canvas();
    const RECT inner = DrawBoxLines(c, r, frameColor);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors_->Display());
    c->Font()->SetColor(colors_->DisplayFont());
    HDC dc = c->Handle();
    const UINT oldAlign = SetTextAlign(dc, TA_RIGHT);
    // Text is right-aligned 2 pixels inside the frame and centred by the measured digit height,
    // and TextRect clips it to the inner rectangle so long numbers cannot spill over the frame.
    c->TextRect(inner, inner.right - 2, inner.top + (inner.bottom - inner.top - charSize_.cy) / 2, DisplayText());
    SetTextAlign(dc, oldAlign);
    // A focused calculator gets a second, lighter ring just inside the display frame.
    if (Focused()) DrawBoxLines(c, inner, LightenColor(frameColor, 40));
}
