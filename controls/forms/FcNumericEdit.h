// The numeric edit: a framed edit for numbers with a key filter, a display
// format, a range checked when the focus leaves, and a calculator drop-down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/forms/FcCustomEdit.h"

class TFcCalculatorColors;

using TFcRangeErrorEvent = TEvent<TObject*, double, double, bool&>;

// Text is the stored value: Value parses it on each read and SetValue rewrites it, while
// fieldValue_ and modified_ track the value across one focus visit.
class TFcNumericEdit : public TFcEdit {
public:
    explicit TFcNumericEdit(TComponent* owner);
    ~TFcNumericEdit() override;

    bool AllowBlank() const { return allowBlank_; }
    void SetAllowBlank(bool v) { allowBlank_ = v; }
    bool AllowScientificNotation() const { return allowScientificNotation_; }
    void SetAllowScientificNotation(bool v) { allowScientificNotation_ = v; }
    double BlankValue() const { return blankValue_; }
    void SetBlankValue(double v) { blankValue_ = v; }
    bool CalculatorVisible() const { return DropButtonVisible(); }
    void SetCalculatorVisible(bool v) { SetDropButtonVisible(v); }
    bool CalculatorBoldButtons() const { return calculatorBoldButtons_; }
    void SetCalculatorBoldButtons(bool v) { calculatorBoldButtons_ = v; }
    TFcCalculatorColors* CalculatorColors() const { return calculatorColors_.get(); }
    virtual void SetCalculatorColors(TFcCalculatorColors* v);
    bool CheckRange() const { return checkRange_; }
    void SetCheckRange(bool v) { checkRange_ = v; }
    bool IntegersOnly() const { return integersOnly_; }
    virtual void SetIntegersOnly(bool v);
    double Min() const { return min_; }
    virtual void SetMin(double v);
    double Max() const { return max_; }
    virtual void SetMax(double v);
    const std::wstring& DisplayFormat() const { return displayFormat_; }
    virtual void SetDisplayFormat(const std::wstring& v);
    virtual double Value();
    virtual void SetValue(double v);
    // Round(Value), halves to even; ERangeError outside the 64-bit range.
    virtual int64_t IntValue();
    virtual void SetIntValue(int64_t v) { SetValue(static_cast<double>(v)); }
    bool Modified() const { return modified_; }

    virtual bool AcceptsChar(wchar_t key);
    virtual std::wstring FormatValueText(double value);
    virtual double ParseText();
    virtual double ClampToRange(bool& outOfRange, double value);

    // Called as (sender, entered, bound, autoCorrect) when the focus leaves on a value outside
    // Min..Max; clearing autoCorrect keeps the value and returns the focus to the edit.
    TFcRangeErrorEvent OnRangeError;

    void Dispatch(TMessage& msg) override;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    virtual void PopupCalculator();
    virtual void TriggerRangeError(double entered, double adjusted, bool& autoCorrect) {
        OnRangeError(this, entered, adjusted, autoCorrect);
    }
    void TriggerDropDown() override;
    void Loaded() override;
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(wchar_t& key) override;

    // True while Loaded reformats the streamed text; Change is muted then.
    bool loading_ = false;

private:
    void FocusIn();
    bool FocusOut();

    bool allowBlank_ = false;
    // When on, ParseText keeps '-' only after E or e, and AcceptsChar takes E or e in decimal
    // mode.
    bool allowScientificNotation_ = true;
    double blankValue_ = 0;
    bool checkRange_ = false;
    // On by default, so the separator and exponent keys are refused until it is turned off.
    bool integersOnly_ = true;
    double min_ = 0, max_ = 0;
    // Grouped thousands, negatives in parentheses; ParseText reads a text wrapped in parentheses
    // as negative.
    std::wstring displayFormat_ = L",0;(,0)";
    // Baseline from focus entry or the last clamp, used to set modified_.
    double fieldValue_ = 0;
    bool modified_ = false;
    bool calculatorBoldButtons_ = false;
    std::unique_ptr<TFcCalculatorColors> calculatorColors_;
    // Set by KeyDown for the keypad decimal key, consumed by the next KeyPress.
    bool decimalPressed_ = false;
};
