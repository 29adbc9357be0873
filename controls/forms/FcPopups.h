// Popup panels: a group of controls shown as a drop-down under another
// control, waited for like a small modal dialog; and the calculator that
// the numeric edit drops down.
#pragma once

#include <memory>
#include <string>

#include "controls/forms/FcPanel.h"

// Posted to the popup window to end its loop.
constexpr UINT CM_POPUPCLOSE = 0x2423;

// Common base of the panel and its popup window: a popup-styled border, plus popupControl_, the
// control the drop-down is placed against.
class TFcCustomPopup : public TFcCustomPanel {
public:
    explicit TFcCustomPopup(TComponent* owner);
    TControl* PopupControl() const { return popupControl_; }
    void AdjustClientRect(RECT& rect) override;
    void AlignControls(TControl* control, RECT& rect) override;

protected:
    void Paint() override;
    // Set by Popup; the panel's copy is cleared by its cleanup once the drop-down ends.
    TControl* popupControl_ = nullptr;
};

class TFcPopup;

// Holds the controls at design time; while shown, they are moved into a TFcPopup window and moved
// back afterwards.
class TFcPopupPanel : public TFcCustomPopup {
public:
    explicit TFcPopupPanel(TComponent* owner);
    ~TFcPopupPanel() override;

    // -1, -1 means no offset: the popup goes under the control, placed horizontally by alignment_.
    bool Popup(TControl* popupControl) { return Popup(popupControl, -1, -1); }
    // Blocks until the drop-down ends. It returns true only when Close ended it, and false when
    // one is already running or it was ended by Escape, a click outside, deactivation or a system
    // command.
    bool Popup(TControl* popupControl, int x, int y);
    // Ends the drop-down as accepted (fits an event handler).
    void Close(TObject* sender);
    // True from the creation of the popup window until Popup's cleanup clears popup_.
    bool Active() const { return popup_ != nullptr; }
    // The running popup window (null when idle).
    TFcPopup* PopupWindow() const { return popup_; }

    TNotifyEvent OnClose;
    TNotifyEvent OnPopup;

protected:
    virtual void TriggerClose() { OnClose(this); }
    virtual void TriggerPopup() { OnPopup(this); }
    void DestroyWnd() override;

private:
    // Not deleted by the panel; the window releases itself on CM_POPUPCLOSE.
    TFcPopup* popup_ = nullptr;
};

// The borderless top-level window of a running drop-down. It frees itself
// (after its handler has returned) when the close message reaches it.
class TFcPopup : public TFcCustomPopup {
public:
    explicit TFcPopup(TComponent* owner);
    // x and y are offsets from the control's top-left on screen, or -1, -1 for placement under it.
    bool Popup(TControl* popupControl, TAlignment alignment, int popupX, int popupY);
    bool Cancelled() const { return cancel_; }
    // Close clears the flag before posting the close message, which is what makes Popup report
    // acceptance.
    void SetCancelled(bool v) { cancel_ = v; }
    // The first enabled, visible windowed child, to which keystrokes are forwarded.
    TWinControl* Target() const { return target_; }
    void WndProc(TMessage& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void RunLoop();
    // Null when the owner is not a TFcPopupPanel; then no controls are moved and the popup's own
    // size is used.
    TFcPopupPanel* popupPanel_;
    TWinControl* target_ = nullptr;
    // Starts true, so any end other than Close counts as cancelled.
    bool cancel_ = true;
};

// ---- calculator ---------------------------------------------------------------------------

class TFcCalculator;

// Eight colours, each the font or face colour of one button group or of the display.
class TFcCalculatorColors : public TPersistent {
public:
    explicit TFcCalculatorColors(TControl* calculator);
    ~TFcCalculatorColors() override;
    void Assign(const TPersistent* source) override;
    // index runs from 0 to 7, in the order of the named accessors below.
    TColor Color(int index) const { return colors_[index]; }
    void SetColor(int index, TColor value);

    TColor NumberFont() const { return colors_[0]; }
    TColor NumberBtns() const { return colors_[1]; }
    TColor OperatorFont() const { return colors_[2]; }
    TColor OperatorBtns() const { return colors_[3]; }
    TColor CommandFont() const { return colors_[4]; }
    TColor CommandBtns() const { return colors_[5]; }
    TColor DisplayFont() const { return colors_[6]; }
    TColor Display() const { return colors_[7]; }

private:
    TColor colors_[8];
    TControl* calculator_;
};

// Digit buttons come first, so ccBtn0 plus d is the button for digit d. ccValue is the display and
// also the idle value of the pressed and hovered areas; the 19 areas match the caption array.
enum TFcCalculatorArea {
    ccBtn0,
    ccBtn1,
    ccBtn2,
    ccBtn3,
    ccBtn4,
    ccBtn5,
    ccBtn6,
    ccBtn7,
    ccBtn8,
    ccBtn9,
    ccDecimal,
    ccAdd,
    ccSubtract,
    ccMultiply,
    ccDivide,
    ccClear,
    ccEqual,
    ccSet,
    ccValue,
};
enum TFcCalculatorOperation { calcNone, calcAdd, calcSubtract, calcMultiply, calcDivide };

// The caption of each area ("/" enters division and names its button).
extern const wchar_t* const kCalculatorCaptions[19];

void PaintCalcButton(TCanvas* canvas, RECT rect, const std::wstring& caption, TColor buttonColor, TColor fontColor,
                     bool flat, bool down, bool themeAware);

// A panel that draws its own buttons and display, located through AreaRect and HitTest, and keeps
// the arithmetic state below. It can run inside a popup, where isPopup_ enables the set button's
// event.
class TFcCalculator : public TFcCustomPanel {
public:
    explicit TFcCalculator(TComponent* owner);
    ~TFcCalculator() override;

    double Result() const { return result_; }
    virtual void SetResult(double v);
    int IntResult() const;
    // Converts the int and goes through the virtual SetResult.
    void SetIntResult(int v) { SetResult(v); }
    void SetIsPopup(bool v) { isPopup_ = v; }
    bool IsPopup() const { return isPopup_; }
    bool BoldButtons() const { return boldButtons_; }
    virtual void SetBoldButtons(bool v);
    TFcCalculatorColors* CalculatorColors() const { return colors_.get(); }
    // Copies the values into the calculator's own colours object; the argument stays the caller's.
    virtual void SetCalculatorColors(TFcCalculatorColors* v) { colors_->Assign(v); }
    bool ThemeAware() const { return themeAware_; }
    virtual void SetThemeAware(bool v);
    SIZE CharSize() const { return charSize_; }
    // What the display shows.
    std::wstring DisplayText() const;
    bool ErrorOccurred() const { return errorOccurred_; }

    RECT AreaRect(TFcCalculatorArea area);
    TFcCalculatorArea HitTest(int x, int y);
    void Clear();

    // The entry steps (the buttons and keys come here).
    void EnterDigit(int digit);
    void EnterDecimalPoint();
    void SelectOperation(TFcCalculatorOperation op);
    void Evaluate();

    TNotifyEvent OnChange;
    TNotifyEvent OnSetBtnClick;

    bool CanAutoSize(int& newWidth, int& newHeight) override;
    void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) override;
    void AdjustClientRect(RECT& rect) override;
    void Click() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Dispatch(TMessage& msg) override;

protected:
    virtual void PaintDisplay(RECT rect, TColor frameColor);
    virtual void PaintButton(RECT rect, TFcCalculatorArea area);
    virtual void SetOverArea(TFcCalculatorArea area);
    virtual void SetPressedArea(TFcCalculatorArea area);
    virtual void TriggerChange() { OnChange(this); }
    // Fires only when the calculator runs as a popup.
    virtual void TriggerSetBtnClick() {
        if (isPopup_) OnSetBtnClick(this);
    }
    void CreateHandle() override;
    void Paint() override;
    void DoEnter() override;
    void DoExit() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void MeasureFont();
    void ApplyPending();
    void NewEntry();
    void SetError();
    void InvalidatePressed();

    // ccValue stands for no button pressed or hovered.
    TFcCalculatorArea pressedArea_ = ccValue;
    TFcCalculatorArea overArea_ = ccValue;
    bool isPopup_ = false;
    RECT mouseOverRect_{};
    SIZE charSize_{};
    double number_ = 0;
    int decimalPlaces_ = 0;
    // The operation waiting for its second operand.
    TFcCalculatorOperation currentOperation_ = calcNone;
    double result_ = 0;
    bool firstDigit_ = true;
    bool firstNumber_ = true;
    bool showResult_ = true;
    bool errorOccurred_ = false;
    bool boldButtons_ = false;
    std::unique_ptr<TFcCalculatorColors> colors_;
    bool themeAware_ = true;
};
