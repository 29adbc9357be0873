/*
 * Holds a number as the edit's text. ParseText pulls sign, digits, decimal separator and exponent
 * out of whatever text is shown, and FormatValueText writes a value back through DisplayFormat.
 * KeyDown and KeyPress filter typing through AcceptsChar; KeyDown flags the keypad's decimal key
 * for the KeyPress that follows. Dispatch sends focus entry to FocusIn, which records the value in
 * fieldValue_ and reformats the text. Focus exit goes to FocusOut, which clamps through
 * ClampToRange and may keep the focus. The drop-down button opens a calculator in a popup panel
 * and writes its result back.
 */
#include "controls/forms/FcNumericEdit.h"

#include <cmath>

#include "controls/forms/FcPopups.h"
#include "toolkit/core/SysUtils.h"

namespace {

// Streamed properties added by this class; the table chains to TFcEdit's through ClassProps.
const TPropInfo kNumericProps[] = {
    OrdProp<&TFcNumericEdit::AllowBlank, &TFcNumericEdit::SetAllowBlank>(L"AllowBlank"),
    OrdProp<&TFcNumericEdit::CheckRange, &TFcNumericEdit::SetCheckRange>(L"CheckRange"),
    OrdProp<&TFcNumericEdit::IntegersOnly, &TFcNumericEdit::SetIntegersOnly>(L"IntegersOnly"),
    OrdProp<&TFcNumericEdit::CalculatorVisible, &TFcNumericEdit::SetCalculatorVisible>(L"CalculatorVisible"),
    StrProp<&TFcNumericEdit::DisplayFormat, &TFcNumericEdit::SetDisplayFormat>(L"DisplayFormat"),
};

bool Contains(const std::wstring& s, wchar_t c) { return s.find(c) != std::wstring::npos; }

}  // namespace

const TPropTable TFcNumericEdit::ClassProps{&TFcEdit::ClassProps, kNumericProps};

TFcNumericEdit::TFcNumericEdit(TComponent* owner)
    : TFcEdit(owner), calculatorColors_(std::make_unique<TFcCalculatorColors>(nullptr)) {
    controlStyle_.Exclude(csSetCaption);
    height_ = 21;
    width_ = 65;
    SetAlignment(taRightJustify);
    // On the still empty text SetValue(0) parses 0 and writes nothing, so the next line puts the
    // formatted zero in place.
    SetValue(0);
    SetText(FormatValueText(0));
}

TFcNumericEdit::~TFcNumericEdit() = default;

void TFcNumericEdit::SetCalculatorColors(TFcCalculatorColors* v) { calculatorColors_->Assign(v); }

std::wstring TFcNumericEdit::FormatValueText(double value) { return FormatFloat(displayFormat_, value); }

// Example with '.' as separator: "(1,234)" is negative because it opens with '(' and its ')' is
// last; the filter keeps "1234", a '-' is prefixed and -1234 results.
double TFcNumericEdit::ParseText() {
    std::wstring s = Trim(Text());
    if (s.empty()) return 0;
    const size_t close = s.find(L')');
    const bool negative = s[0] == L'-' || (s[0] == L'(' && close == s.size() - 1);
    // Text over 255 characters throws ERangeError, which Value, SetValue, Loaded, FocusIn and
    // FocusOut each catch.
    if (s.size() > 255) throw ERangeError(L"Range check error");
    const wchar_t sep = FormatSettings.DecimalSeparator;
    std::wstring t;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'-') {
            // With scientific notation on, a '-' survives only right after E or e, so "1E-3" keeps
            // it, while a leading '-' is dropped here and restored below; with it off every '-' is
            // kept.
            if (!allowScientificNotation_ || (i > 0 && (s[i - 1] == L'E' || s[i - 1] == L'e'))) t += c;
        } else if ((c >= L'0' && c <= L'9') || c == sep || (allowScientificNotation_ && (c == L'E' || c == L'e'))) {
            t += c;
        }
    }
    if (t.empty()) return 0;
    if (negative && FirstNonBlankChar(t) != L'-') t = L"-" + t;
    // Filtered text that still fails to convert, such as "1.2.3", gives 0.
    return StrToFloatDef(t, 0);
}

// Control characters other than Enter pass the set test; after that, decimal mode only limits the
// separator to one, and integer mode keeps a sign at the very start.
bool TFcNumericEdit::AcceptsChar(wchar_t key) {
    const wchar_t sep = FormatSettings.DecimalSeparator;
    bool inSet =
        key < 256 && (key == L'(' || key == L')' || key == L'+' || key == L'-' || (key >= L'0' && key <= L'9'));
    if (!integersOnly_ && key < 256 && (key == sep || (allowScientificNotation_ && (key == L'E' || key == L'e'))))
        inSet = true;
    if (!inSet && !(key < 32 && key != 13)) return false;
    const std::wstring text = Text();
    const int selStart = SelStart(), selLength = SelLength();
    if (!integersOnly_) {
        // A second separator is allowed only when the selection it replaces holds the first.
        if (key == sep) return !Contains(text, sep) || (selLength > 0 && Contains(SelText(), sep));
        return true;
    }
    if (key == L'+' || key == L'-') {
        // A sign is taken at position 0 while the text has none, over the whole text, or over a
        // selection from 0 that contains a sign.
        if (selStart == 0 && !Contains(text, L'+') && !Contains(text, L'-')) return true;
        if (selLength == static_cast<int>(text.size())) return true;
        const std::wstring sel = SelText();
        return selStart == 0 && selLength > 0 && (Contains(sel, L'+') || Contains(sel, L'-'));
    }
    // Anything else is refused at position 0 with no selection when the text starts with a sign,
    // e.g. '3' before "-5", so the sign stays first.
    return !(selStart == 0 && selLength == 0 && !text.empty() && (text[0] == L'+' || text[0] == L'-'));
}

void TFcNumericEdit::KeyDown(WORD& key, TShiftState shift) {
    const WORD original = key;
    TFcEdit::KeyDown(key, shift);
    // The key is saved before the inherited handler may change it; the flag is read and cleared by
    // the KeyPress that follows.
    decimalPressed_ = original == VK_DECIMAL;
}

void TFcNumericEdit::KeyPress(wchar_t& key) {
    if (decimalPressed_) {
        decimalPressed_ = false;
        // The character the keypad's decimal key produced is replaced by the locale's separator
        // before filtering.
        key = FormatSettings.DecimalSeparator;
    }
    TFcEdit::KeyPress(key);
    // A key already zeroed by the inherited handler is left alone; refused keys are zeroed and
    // beep.
    if (key != 0 && !AcceptsChar(key)) {
        key = 0;
        InvalidKeyBeep();
    }
}

double TFcNumericEdit::Value() {
    try {
        if (!Text().empty()) return ParseText();
        if (allowBlank_) return blankValue_;
        // An empty text without AllowBlank is replaced by the formatted Min, so reading Value can
        // change Text.
        SetText(FormatValueText(min_));
        return ParseText();
    } catch (const std::exception&) {
        // A parse failure, such as text over 255 characters, reads as Min.
        return min_;
    }
}

void TFcNumericEdit::SetValue(double v) {
    // A text that cannot be parsed counts as different, so that the value
    // is written over it.
    bool same = false;
    try {
        same = v == ParseText();
    } catch (const ERangeError&) {
        same = false;
    }
    // When the text already parses to v it is left as typed, e.g. "1234" stays unformatted for
    // 1234.
    if (!same) SetText(FormatValueText(v));
}

int64_t TFcNumericEdit::IntValue() {
    const double v = Value();
    // Rounding outside the 64-bit range has no defined result in C++.
    if (!(std::fabs(v) < 9.2233720368547758e18)) throw ERangeError(L"Range check error");
    return Round(v);
}

void TFcNumericEdit::SetIntegersOnly(bool v) {
    if (v == integersOnly_) return;
    integersOnly_ = v;
    // Switching to integers rounds the shown value at once, e.g. 2.6 becomes 3.
    if (v) SetValue(static_cast<double>(Round(Value())));
}

void TFcNumericEdit::SetMin(double v) {
    if (v == min_) return;
    min_ = v;
    // Min and Max keep min <= max by moving the other bound: SetMin(10) with Max 5 makes Max 10.
    // Only a repaint follows; the text is not clamped again.
    if (min_ > max_) max_ = min_;
    Invalidate();
}

void TFcNumericEdit::SetMax(double v) {
    if (v == max_) return;
    max_ = v;
    if (max_ < min_) min_ = max_;
    Invalidate();
}

void TFcNumericEdit::SetDisplayFormat(const std::wstring& v) {
    if (v == displayFormat_) return;
    displayFormat_ = v;
    SetValue(Value());
    // While loading, Loaded reformats the text itself once all properties are read.
    if (!HasState(csLoading)) SetText(FormatValueText(Value()));
}

double TFcNumericEdit::ClampToRange(bool& outOfRange, double value) {
    double r = value;
    // Clamping runs only when the bounds differ or CheckRange is set; with the default 0 and 0 and
    // CheckRange off, any value passes.
    if (min_ != max_ || checkRange_) {
        if (value < min_) {
            bool autoCorrect = true;
            TriggerRangeError(value, min_, autoCorrect);
            // A handler that leaves autoCorrect true gets the bound, e.g. 15 with Max 10 becomes
            // 10; one that clears it keeps the value and flags outOfRange.
            if (autoCorrect)
                r = min_;
            else
                outOfRange = true;
        } else if (value > max_) {
            bool autoCorrect = true;
            TriggerRangeError(value, max_, autoCorrect);
            if (autoCorrect)
                r = max_;
            else
                outOfRange = true;
        }
    }
    // Modified compares with the value recorded at focus entry or the last clamp.
    modified_ = r != fieldValue_;
    fieldValue_ = r;
    return r;
}

void TFcNumericEdit::Loaded() {
    TFcEdit::Loaded();
    // loading_ mutes Change while the streamed text is reformatted.
    loading_ = true;
    try {
        fieldValue_ = ParseText();
    } catch (const ERangeError&) {
        fieldValue_ = min_;
    }
    SetText(FormatValueText(fieldValue_));
    loading_ = false;
}

void TFcNumericEdit::Change() {
    if (HasState(csLoading) || loading_) return;
    TFcEdit::Change();
}

void TFcNumericEdit::FocusIn() {
    modified_ = false;
    // A pasted text too long to parse counts as Min, as leaving the field does.
    try {
        fieldValue_ = ParseText();
    } catch (const ERangeError&) {
        fieldValue_ = min_;
    }
    // With AllowBlank the text is left as is, so an empty text stays empty.
    if (!allowBlank_) SetText(FormatValueText(fieldValue_));
}

// False when the focus was taken back (a handler refused the correction).
bool TFcNumericEdit::FocusOut() {
    // An empty text with AllowBlank skips the range check.
    if (allowBlank_ && Text().empty()) return true;
    bool outOfRange = false;
    double v;
    try {
        v = ClampToRange(outOfRange, ParseText());
    } catch (const ERangeError&) {
        v = min_;
        SetValue(min_);
    }
    if (outOfRange) {
        if (handle_) ::SetFocus(handle_);
        // The false return makes Dispatch withhold CM_EXIT from the inherited handler.
        return false;
    }
    SetText(FormatValueText(v));
    return true;
}

void TFcNumericEdit::TriggerDropDown() {
    if (ReadOnly()) return;
    try {
        TFcEdit::TriggerDropDown();
        // OnEnter and OnExit are detached while the popup holds the focus, so focus moving to the
        // calculator and back fires neither; Restore reattaches them even when PopupCalculator
        // throws.
        const TNotifyEvent enter = OnEnter, exit = OnExit;
        OnEnter = nullptr;
        OnExit = nullptr;
        struct Restore {
            TFcNumericEdit* e;
            TNotifyEvent enter, exit;
            ~Restore() {
                e->OnEnter = enter;
                e->OnExit = exit;
            }
        } restore{this, enter, exit};
        PopupCalculator();
    } catch (...) {
        // The drop-down failed; the edit keeps its value.
    }
}

void TFcNumericEdit::PopupCalculator() {
    // The popup panel is parented to this edit's parent, so without one nothing opens.
    if (!parent_) return;
    const bool autoSelect = AutoSelect();
    // AutoSelect is off during the popup and restored by Restore on every exit path.
    SetAutoSelect(false);
    struct Restore {
        TFcNumericEdit* e;
        bool autoSelect;
        ~Restore() { e->SetAutoSelect(autoSelect); }
    } restore{this, autoSelect};
    TOwnedComponent<TFcPopupPanel> panel(new TFcPopupPanel(this));
    auto* calculator = new TFcCalculator(panel.get());
    calculator->SetParent(panel.get());
    panel->SetParent(parent_);
    panel->Font()->SetName(Font()->Name());
    panel->Font()->SetColor(Font()->Color());
    panel->Font()->SetSize(Font()->Size());
    calculator->SetIsPopup(true);
    calculator->SetThemeAware(UseThemes());
    calculator->SetColor(Color());
    calculator->HandleNeeded();
    calculator->SetResult(Value());
    // A flat frame on the edit, or a flat bold one, gives the calculator a flat outer border in
    // the edit's frame colour.
    if ((FrameVisible() && !UseThemes() && FrameStyle() == fsFlat) || FrameStyle() == fsFlatBold) {
        calculator->SetBorderOuter(fsFlat);
        calculator->SetFlatColor(FrameColor());
    }
    calculator->SetVisible(true);
    calculator->SetCalculatorColors(calculatorColors_.get());
    calculator->SetBoldButtons(calculatorBoldButtons_);
    calculator->OnSetBtnClick = TNotifyEvent::Of<&TFcPopupPanel::Close>(panel.get());
    // The panel fits the calculator inside its popup border.
    RECT inner{0, 0, 1000, 1000};
    // A 1000 by 1000 probe measures the panel's border: if AdjustClientRect yields {2,2,998,998},
    // the calculator sits at (2,2) and the panel is its size plus 4 each way.
    panel->AdjustClientRect(inner);
    calculator->SetBounds(inner.left, inner.top, calculator->Width(), calculator->Height());
    panel->SetBounds(panel->Left(), panel->Top(), calculator->Width() + inner.left + (1000 - inner.right),
                     calculator->Height() + inner.top + (1000 - inner.bottom));
    // The calculator's result is written back only when Popup returns true.
    if (panel->Popup(this)) SetValue(calculator->Result());
}

void TFcNumericEdit::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
        case CM_ENTER:
            FocusIn();
            TFcEdit::Dispatch(msg);
            return;
        case CM_EXIT:
            // A refused range correction swallows the exit.
            if (FocusOut()) TFcEdit::Dispatch(msg);
            return;
        case WM_PASTE:
        case WM_CUT:
            if (ReadOnly()) return;
            TFcEdit::Dispatch(msg);
            return;
        default: TFcEdit::Dispatch(msg);
    }
}
