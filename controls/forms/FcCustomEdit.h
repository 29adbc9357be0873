// The framed edit: a single-line edit whose background follows its state,
// which paints its own frame into the non-client area, and which can show a
// drop-down button there for its descendants' drop-downs.
#pragma once

#include <string>

#include "controls/forms/FcCommon.h"
#include "controls/forms/FcStateColors.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/windows/StdCtrls.h"

using TFcValidateErrorEvent = TEvent<TObject*, std::wstring&>;
// Thrown by ValidateError when the OnValidateError handler supplies a message.
VX_DECLARE_EXCEPTION(EDBEditError, Exception);

// State colours are always stored but applied only in their matching state; the drop button has a
// requested visibility and a shown one, and only the shown one reserves non-client space.
class TFcCustomEdit : public TCustomMaskEdit {
public:
    explicit TFcCustomEdit(TComponent* owner);
    ~TFcCustomEdit() override;

    TAlignment Alignment() const { return alignment_; }
    // Changing the alignment recreates the window.
    virtual void SetAlignment(TAlignment v);
    bool TabOnEnter() const { return tabOnEnter_; }
    void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
    bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
    void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
    TColor DisabledColor() const { return colors_.Disabled; }
    virtual void SetDisabledColor(TColor v);
    TColor FocusColor() const { return colors_.Focus; }
    virtual void SetFocusColor(TColor v);
    TColor FrameColor() const { return frame_.color; }
    virtual void SetFrameColor(TColor v);
    TColor FrameHotColor() const { return frame_.hotColor; }
    virtual void SetFrameHotColor(TColor v);
    TFcFrameController* FrameController() const { return frameController_; }
    virtual void SetFrameController(TFcFrameController* v);
    TFcFrameControllerNotifications FrameControllerNotifications() const { return notifications_; }
    // Stores the set as given, while the bit setter below keeps only the low 16 bits.
    void SetFrameControllerNotifications(TFcFrameControllerNotifications v) { notifications_ = v; }
    bool FrameHotTrack() const { return frame_.hotTrack; }
    virtual void SetFrameHotTrack(bool v);
    TFrameStyle FrameHotStyle() const { return frame_.hotStyle; }
    virtual void SetFrameHotStyle(TFrameStyle v);
    TSides FrameSides() const { return frame_.sides; }
    virtual void SetFrameSides(TSides v);
    TFrameStyle FrameStyle() const { return frame_.style; }
    virtual void SetFrameStyle(TFrameStyle v);
    bool FrameVisible() const { return frame_.visible; }
    virtual void SetFrameVisible(bool v);
    TFramingPreference FramingPreference() const { return frame_.preference; }
    virtual void SetFramingPreference(TFramingPreference v);
    bool ReadOnly() const { return TCustomEdit::ReadOnly(); }
    // Not virtual; descendants react to read-only changes through ReadOnlyChanged instead.
    void SetReadOnly(bool v);
    TColor ReadOnlyColor() const { return colors_.ReadOnly; }
    virtual void SetReadOnlyColor(TColor v);
    bool ReadOnlyColorOnFocus() const { return colors_.ReadOnlyOnFocus; }
    void SetReadOnlyColorOnFocus(bool v);
    bool TextHintVisibleOnFocus() const { return textHintVisibleOnFocus_; }
    void SetTextHintVisibleOnFocus(bool v);
    bool FlatButtons() const { return flatButtons_; }
    virtual void SetFlatButtons(bool v);
    TColor FlatButtonColor() const { return flatButtonColor_; }
    void SetFlatButtonColor(TColor v);
    bool DropButtonVisible() const { return dropButtonVisible_; }
    virtual void SetDropButtonVisible(bool v);
    // May be false while DropButtonVisible is true, for example while the edit is read-only.
    bool ShowDropButton() const { return showDropButton_; }
    // True only while DoDropDown's handlers run.
    bool DroppedDown() const { return droppedDown_; }
    TButtonState ButtonState() const { return buttonState_; }

    // Set-valued properties as bits, for the named-property table.
    uint32_t FrameSidesBits() const { return frame_.sides.Bits; }
    // Goes through SetFrameSides so the frame is repainted.
    void SetFrameSidesBits(uint32_t v) { SetFrameSides(SidesFromBits(v)); }
    uint32_t NotificationBits() const { return notifications_.Bits; }
    // Keeps only the low 16 bits of the value from the property table.
    void SetNotificationBits(uint32_t v) { notifications_.Bits = v & 0xFFFF; }

    // Whether an attached frame controller supplies the property.
    bool ControllerSupplies(TFcFrameControllerProperty p) const;
    // Color is stored only when no controller supplies it and the edit is enabled.
    bool IsColorStored() const { return !ControllerSupplies(fcpColor) && enabled_; }
    bool IsFocusColorStored() const;

    virtual bool UseThemes();
    // Descendants can report read-only beyond ReadOnly; the state colour and the cold flat button
    // both use it.
    virtual bool IsReadOnlyState() { return ReadOnly(); }
    void ValidateError() override;
    TAlignment GetControlsAlignment() const override { return alignment_; }
    bool UseRightToLeftLayout() const { return UseRightToLeftAlignment(); }

    // The handler gets an empty string; filling it in turns the validation failure into an
    // EDBEditError with that text.
    TFcValidateErrorEvent OnValidateError;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void Dispatch(TMessage& msg) override;

    // Holds the named-property entries and a link to the base table.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    virtual void ApplyStateColor();
    virtual void SetHotState(bool viaMouse, bool value);
    virtual void InvalidateFrame();
    virtual RECT GetInnerRect() { return ClientRect(); }
    virtual std::wstring GetEditText() { return Text(); }
    virtual void HideDropButton();
    virtual void RestoreDropButton();
    virtual void PaintDropButton(RECT& rect);
    virtual void SetButtonState(TButtonState state);
    virtual void SetShowDropButton(bool v);
    virtual void ReadOnlyChanged();
    // DoDropDown calls this and TriggerCloseUp one after the other, with the button pressed and
    // the mouse captured.
    virtual void TriggerDropDown() { OnDropDown(this); }
    virtual void TriggerCloseUp() { OnCloseUp(this); }

    void RepaintNonClient();
    void ReleaseDropButton();
    void DoDropDown();
    void InvalidKeyBeep();

    void CreateParams(TCreateParams& params) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void DoSetTextHint(const std::wstring& hint) override;
    void KeyPress(wchar_t& key) override;
    void KeyDown(WORD& key, TShiftState shift) override;

    // Empty; nothing reads it at run time.
    TFcAboutInfo aboutInfo_;
    // Has a DC only while PaintNonClient runs.
    TControlCanvas canvas_;
    // inControl_ tracks focus and overControl_ tracks the mouse; either makes the edit hot.
    bool inControl_ = false;
    bool overControl_ = false;
    TFcFrame frame_;

private:
    void PaintNonClient();
    bool Hot() const { return inControl_ || overControl_; }
    void ColorChanged();

    TAlignment alignment_ = taLeftJustify;
    bool tabOnEnter_ = false;
    bool beepOnInvalidKey_ = true;
    // True while ApplyStateColor is setting the colour, so ColorChanged leaves colors_ alone.
    bool updatingColor_ = false;
    TFcStateColors colors_;
    TFcFrameController* frameController_ = nullptr;
    // By default a controller may supply every property.
    TFcFrameControllerNotifications notifications_ = kAllFrameNotifications;
    bool textHintVisibleOnFocus_ = false;
    bool dropButtonVisible_ = false;
    bool showDropButton_ = false;
    // Updated on each WM_NCHITTEST.
    bool mouseOverButton_ = false;
    bool flatButtons_ = false;
    TColor flatButtonColor_ = clBtnFace;
    bool droppedDown_ = false;
    TButtonState buttonState_ = bsUp;
};

// Adds nothing to the framed edit but its inherited constructors.
class TFcEdit : public TFcCustomEdit {
public:
    using TFcCustomEdit::TFcCustomEdit;
};
