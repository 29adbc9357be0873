// The frame controller: one set of frame and colour settings pushed to every
// control registered with it, loaded from and saved to a settings store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/forms/FcBorders.h"
#include "toolkit/core/Component.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TFcRegIniFile;

enum TFcFrameControllerProperty {
    fcpColor,
    fcpFocusColor,
    fcpDisabledColor,
    fcpReadOnlyColor,
    fcpReadOnlyColorOnFocus,
    fcpParentColor,
    fcpFlatButtonColor,
    fcpFlatButtons,
    fcpFrameColor,
    fcpFrameHotColor,
    fcpFrameHotTrack,
    fcpFrameHotStyle,
    fcpFrameSides,
    fcpFrameStyle,
    fcpFrameVisible,
    fcpFramingPreference,
    fcpAll,
};
using TFcFrameControllerNotifications = TSmallSet<TFcFrameControllerProperty>;
inline constexpr TFcFrameControllerNotifications kAllFrameNotifications = [] {
    TFcFrameControllerNotifications n;
    n.Bits = 0xFFFF;
    return n;
}();
extern const wchar_t* const kFrameNotificationNames[16];

enum TFramingPreference { fpCustomFraming, fpXPThemes };

// The frame properties that the framed edit, the framed combo box and the
// frame controller each keep.
struct TFcFrame {
    TColor color = clBtnShadow;
    TColor hotColor = clBtnShadow;
    bool hotTrack = false;
    TFrameStyle hotStyle = fsFlatBold;
    TSides sides = kAllSides;
    TFrameStyle style = fsFlat;
    bool visible = false;
    TFramingPreference preference = fpXPThemes;
};

// The hot-track rule the three share: tracking shows the frame and, outside
// loading, frames every side. False when v is what it was.
template <class TFramed>
bool ApplyFrameHotTrack(TFramed& framed, TFcFrame& frame, bool v) {
    if (v == frame.hotTrack) return false;
    frame.hotTrack = v;
    if (v) {
        framed.SetFrameVisible(true);
        if (!framed.HasState(csLoading)) frame.sides = kAllSides;
    }
    return true;
}

// A control that takes the controller's settings itself instead of having
// them written into its published properties.
class IFrameControllerNotify {
public:
    virtual void FrameControllerChanged() = 0;

protected:
    virtual ~IFrameControllerNotify() = default;
};

VX_DECLARE_EXCEPTION(ENoRegIniFile, Exception);

class TFcFrameController : public TComponent {
public:
    explicit TFcFrameController(TComponent* owner);
    ~TFcFrameController() override;

    void AddControl(TComponent* control);
    void RemoveControl(TComponent* control);
    int ControlCount() const { return frameList_ ? static_cast<int>(frameList_->size()) : 0; }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    void UpdateControls() { UpdateAllControls(fcpAll); }
    virtual void UpdateControl(TComponent* control, TFcFrameControllerProperty property);
    virtual void UpdateAllControls(TFcFrameControllerProperty property);

    void Assign(const TPersistent* source) override;
    void Load(const std::wstring& section);
    void Save(const std::wstring& section);

    TColor Color() const { return color_; }
    virtual void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    virtual void SetParentColor(bool v);
    TColor FlatButtonColor() const { return flatButtonColor_; }
    virtual void SetFlatButtonColor(TColor v);
    bool FlatButtons() const { return flatButtons_; }
    virtual void SetFlatButtons(bool v);
    TColor DisabledColor() const { return disabledColor_; }
    virtual void SetDisabledColor(TColor v);
    TColor ReadOnlyColor() const { return readOnlyColor_; }
    virtual void SetReadOnlyColor(TColor v);
    bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
    virtual void SetReadOnlyColorOnFocus(bool v);
    TColor FocusColor() const { return focusColor_; }
    virtual void SetFocusColor(TColor v);
    TColor FrameColor() const { return frame_.color; }
    virtual void SetFrameColor(TColor v);
    TColor FrameHotColor() const { return frame_.hotColor; }
    virtual void SetFrameHotColor(TColor v);
    bool FrameHotTrack() const { return frame_.hotTrack; }
    virtual void SetFrameHotTrack(bool v);
    TFrameStyle FrameHotStyle() const { return frame_.hotStyle; }
    virtual void SetFrameHotStyle(TFrameStyle v);
    TSides FrameSides() const { return frame_.sides; }
    virtual void SetFrameSides(TSides v);
    uint32_t FrameSidesBits() const { return frame_.sides.Bits; }
    void SetFrameSidesBits(uint32_t v) { SetFrameSides(SidesFromBits(v)); }
    TFrameStyle FrameStyle() const { return frame_.style; }
    virtual void SetFrameStyle(TFrameStyle v);
    bool FrameVisible() const { return frame_.visible; }
    virtual void SetFrameVisible(bool v);
    TFramingPreference FramingPreference() const { return frame_.preference; }
    virtual void SetFramingPreference(TFramingPreference v);
    TFcRegIniFile* RegIniFile() const { return regIniFile_; }
    virtual void SetRegIniFile(TFcRegIniFile* v);

    // Stored only while ParentColor is off.
    bool IsColorStored() const { return !parentColor_; }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Changed(TFcFrameControllerProperty property) { UpdateAllControls(property); }

    TColor color_ = clWindow;
    bool parentColor_ = false;
    std::unique_ptr<std::vector<TComponent*>> frameList_;
    TColor flatButtonColor_ = clBtnFace;
    bool flatButtons_ = true;
    TColor disabledColor_ = clBtnFace;
    TColor readOnlyColor_ = clInfoBk;
    bool readOnlyColorOnFocus_ = false;
    TColor focusColor_ = clWindow;
    TFcFrame frame_;
    int updateCount_ = 0;
    TFcRegIniFile* regIniFile_ = nullptr;
};

// Moves a control from the controller in field to value (null: to none),
// and asks to hear of the new controller's end.
void LinkFrameController(TComponent* control, TFcFrameController*& field, TFcFrameController* value);

// Properties that older stored forms held, translated for a form builder
// (forms are built in code here, so nothing reads them from a stream):
// "FrameFlat" (True/False) sets FrameHotTrack and, when True, FrameStyle
// fsStatus and FrameHotStyle fsLowered; "FrameFocusStyle" (a style name)
// sets FrameHotStyle; "FrameFlatStyle" is dropped. Works on any component
// that publishes those names (the controller, the edits, the combo boxes).
// Returns whether the name was one of them.
bool ApplyOldFrameProperty(TPersistent* target, const std::wstring& name, const std::wstring& value);
