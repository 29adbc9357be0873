#include "controls/forms/FcFrameController.h"

#include <algorithm>

#include "controls/forms/FcRegIniFile.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/windows/Controls.h"

const wchar_t* const kFrameNotificationNames[16] = {
    L"fcpColor",
    L"fcpFocusColor",
    L"fcpDisabledColor",
    L"fcpReadOnlyColor",
    L"fcpReadOnlyColorOnFocus",
    L"fcpParentColor",
    L"fcpFlatButtonColor",
    L"fcpFlatButtons",
    L"fcpFrameColor",
    L"fcpFrameHotColor",
    L"fcpFrameHotTrack",
    L"fcpFrameHotStyle",
    L"fcpFrameSides",
    L"fcpFrameStyle",
    L"fcpFrameVisible",
    L"fcpFramingPreference",
};

namespace {

const TPropInfo kControllerProps[] = {
    OrdProp<&TFcFrameController::Color, &TFcFrameController::SetColor>(L"Color"),
    OrdProp<&TFcFrameController::ParentColor, &TFcFrameController::SetParentColor>(L"ParentColor"),
    OrdProp<&TFcFrameController::FlatButtonColor, &TFcFrameController::SetFlatButtonColor>(L"FlatButtonColor"),
    OrdProp<&TFcFrameController::FlatButtons, &TFcFrameController::SetFlatButtons>(L"FlatButtons"),
    OrdProp<&TFcFrameController::DisabledColor, &TFcFrameController::SetDisabledColor>(L"DisabledColor"),
    OrdProp<&TFcFrameController::ReadOnlyColor, &TFcFrameController::SetReadOnlyColor>(L"ReadOnlyColor"),
    OrdProp<&TFcFrameController::ReadOnlyColorOnFocus, &TFcFrameController::SetReadOnlyColorOnFocus>(
        L"ReadOnlyColorOnFocus"),
    OrdProp<&TFcFrameController::FocusColor, &TFcFrameController::SetFocusColor>(L"FocusColor"),
    OrdProp<&TFcFrameController::FrameColor, &TFcFrameController::SetFrameColor>(L"FrameColor"),
    OrdProp<&TFcFrameController::FrameHotColor, &TFcFrameController::SetFrameHotColor>(L"FrameHotColor"),
    OrdProp<&TFcFrameController::FrameHotTrack, &TFcFrameController::SetFrameHotTrack>(L"FrameHotTrack"),
    OrdProp<&TFcFrameController::FrameHotStyle, &TFcFrameController::SetFrameHotStyle>(L"FrameHotStyle"),
    SetProp<&TFcFrameController::FrameSidesBits, &TFcFrameController::SetFrameSidesBits>(L"FrameSides", kSideNames),
    OrdProp<&TFcFrameController::FrameStyle, &TFcFrameController::SetFrameStyle>(L"FrameStyle"),
    OrdProp<&TFcFrameController::FrameVisible, &TFcFrameController::SetFrameVisible>(L"FrameVisible"),
    OrdProp<&TFcFrameController::FramingPreference, &TFcFrameController::SetFramingPreference>(L"FramingPreference"),
};

std::wstring SidesText(TSides sides) {
    std::wstring s;
    for (int i = 0; i < 4; ++i)
        if (sides.Contains(static_cast<TSide>(i))) s += (s.empty() ? L"" : L",") + std::wstring(kSideNames[i]);
    return L"[" + s + L"]";
}

// An integer of the store that must name a value of 0..max; anything else
// (an edited or damaged file) gives the property's default, so that no paint
// indexes a style table with it.
template <class E>
E CheckedEnum(int value, int max, E def) {
    return value >= 0 && value <= max ? static_cast<E>(value) : def;
}

}  // namespace

const TPropTable TFcFrameController::ClassProps{&TComponent::ClassProps, kControllerProps};

TFcFrameController::TFcFrameController(TComponent* owner) : TComponent(owner) {}

TFcFrameController::~TFcFrameController() = default;

void TFcFrameController::AddControl(TComponent* control) {
    if (!frameList_) frameList_ = std::make_unique<std::vector<TComponent*>>();
    if (std::find(frameList_->begin(), frameList_->end(), control) != frameList_->end()) return;
    frameList_->push_back(control);
    UpdateControl(control, fcpAll);
}

void TFcFrameController::RemoveControl(TComponent* control) {
    if (!frameList_) return;
    auto it = std::find(frameList_->begin(), frameList_->end(), control);
    if (it != frameList_->end()) frameList_->erase(it);
    if (frameList_->empty()) frameList_.reset();
}

void LinkFrameController(TComponent* control, TFcFrameController*& field, TFcFrameController* value) {
    if (field) field->RemoveControl(control);
    field = value;
    if (value) {
        value->AddControl(control);
        value->FreeNotification(control);
    }
}

void TFcFrameController::EndUpdate() {
    if (--updateCount_ <= 0) {
        updateCount_ = 0;
        UpdateAllControls(fcpAll);
    }
}

void TFcFrameController::UpdateAllControls(TFcFrameControllerProperty property) {
    if (updateCount_ > 0 || !frameList_) return;
    for (TComponent* c : std::vector<TComponent*>(*frameList_)) UpdateControl(c, property);
}

void TFcFrameController::UpdateControl(TComponent* control, TFcFrameControllerProperty property) {
    if (!dynamic_cast<TControl*>(control)) return;
    TFcFrameControllerNotifications mask = kAllFrameNotifications;
    if (control->FindProp(L"FrameControllerNotifications"))
        mask.Bits = static_cast<uint32_t>(ReadOrdProp(control, L"FrameControllerNotifications"));
    if (auto* notify = dynamic_cast<IFrameControllerNotify*>(control)) {
        notify->FrameControllerChanged();
        return;
    }
    auto write = [&](TFcFrameControllerProperty p) {
        if (!mask.Contains(p)) return;
        switch (p) {
            case fcpParentColor: WriteOrdProp(control, L"ParentColor", parentColor_); break;
            case fcpColor:
                if (!parentColor_) WriteOrdProp(control, L"Color", color_);
                break;
            case fcpDisabledColor: WriteOrdProp(control, L"DisabledColor", disabledColor_); break;
            case fcpReadOnlyColor: WriteOrdProp(control, L"ReadOnlyColor", readOnlyColor_); break;
            case fcpReadOnlyColorOnFocus: WriteOrdProp(control, L"ReadOnlyColorOnFocus", readOnlyColorOnFocus_); break;
            case fcpFocusColor: WriteOrdProp(control, L"FocusColor", focusColor_); break;
            case fcpFlatButtonColor: WriteOrdProp(control, L"FlatButtonColor", flatButtonColor_); break;
            case fcpFlatButtons: WriteOrdProp(control, L"FlatButtons", flatButtons_); break;
            case fcpFrameColor: WriteOrdProp(control, L"FrameColor", frameColor_); break;
            case fcpFrameHotColor: WriteOrdProp(control, L"FrameHotColor", frameHotColor_); break;
            case fcpFrameHotTrack: WriteOrdProp(control, L"FrameHotTrack", frameHotTrack_); break;
            case fcpFrameHotStyle: WriteOrdProp(control, L"FrameHotStyle", frameHotStyle_); break;
            case fcpFrameSides:
                if (const TPropInfo* info = control->FindProp(L"FrameSides")) {
                    if (info->Kind == TPropKind::Set)
                        info->SetFromText(control, SidesText(frameSides_));
                    else if (info->SetOrd)
                        info->SetOrd(control, frameSides_.Bits);
                }
                break;
            case fcpFrameStyle: WriteOrdProp(control, L"FrameStyle", frameStyle_); break;
            case fcpFrameVisible: WriteOrdProp(control, L"FrameVisible", frameVisible_); break;
            case fcpFramingPreference: WriteOrdProp(control, L"FramingPreference", framingPreference_); break;
            case fcpAll: break;
        }
    };
    if (property != fcpAll) {
        write(property);
        return;
    }
    static const TFcFrameControllerProperty kOrder[] = {
        fcpParentColor,          fcpColor,         fcpDisabledColor,   fcpReadOnlyColor,
        fcpReadOnlyColorOnFocus, fcpFocusColor,    fcpFlatButtonColor, fcpFlatButtons,
        fcpFrameColor,           fcpFrameHotColor, fcpFrameHotTrack,   fcpFrameHotStyle,
        fcpFrameSides,           fcpFrameStyle,    fcpFrameVisible,    fcpFramingPreference,
    };
    for (auto p : kOrder) write(p);
}

void TFcFrameController::SetColor(TColor v) {
    if (v == color_) return;
    if (focusColor_ == color_) focusColor_ = v;
    color_ = v;
    parentColor_ = false;
    Changed(fcpColor);
}

void TFcFrameController::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    Changed(fcpParentColor);
    if (!v) Changed(fcpColor);
}

#define VX_CONTROLLER_SETTER(Name, Type, field, prop) \
    void TFcFrameController::Set##Name(Type v) {      \
        if (v == field) return;                       \
        field = v;                                    \
        Changed(prop);                                \
    }
VX_CONTROLLER_SETTER(FlatButtonColor, TColor, flatButtonColor_, fcpFlatButtonColor)
VX_CONTROLLER_SETTER(FlatButtons, bool, flatButtons_, fcpFlatButtons)
VX_CONTROLLER_SETTER(DisabledColor, TColor, disabledColor_, fcpDisabledColor)
VX_CONTROLLER_SETTER(ReadOnlyColor, TColor, readOnlyColor_, fcpReadOnlyColor)
VX_CONTROLLER_SETTER(ReadOnlyColorOnFocus, bool, readOnlyColorOnFocus_, fcpReadOnlyColorOnFocus)
VX_CONTROLLER_SETTER(FocusColor, TColor, focusColor_, fcpFocusColor)
VX_CONTROLLER_SETTER(FrameColor, TColor, frameColor_, fcpFrameColor)
VX_CONTROLLER_SETTER(FrameHotColor, TColor, frameHotColor_, fcpFrameHotColor)
VX_CONTROLLER_SETTER(FrameHotStyle, TFrameStyle, frameHotStyle_, fcpFrameHotStyle)
VX_CONTROLLER_SETTER(FrameSides, TSides, frameSides_, fcpFrameSides)
VX_CONTROLLER_SETTER(FrameStyle, TFrameStyle, frameStyle_, fcpFrameStyle)
VX_CONTROLLER_SETTER(FrameVisible, bool, frameVisible_, fcpFrameVisible)
VX_CONTROLLER_SETTER(FramingPreference, TFramingPreference, framingPreference_, fcpFramingPreference)
#undef VX_CONTROLLER_SETTER

void TFcFrameController::SetFrameHotTrack(bool v) {
    if (v == frameHotTrack_) return;
    frameHotTrack_ = v;
    if (v) {
        SetFrameVisible(true);
        if (!HasState(csLoading)) frameSides_ = kAllSides;
    }
    Changed(fcpFrameHotTrack);
}

void TFcFrameController::SetRegIniFile(TFcRegIniFile* v) {
    regIniFile_ = v;
    if (v) v->FreeNotification(this);
}

void TFcFrameController::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TFcFrameController*>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    const TUpdateScope<TFcFrameController> update(*this);
    SetColor(other->color_);
    SetParentColor(other->parentColor_);
    SetFlatButtonColor(other->flatButtonColor_);
    SetFlatButtons(other->flatButtons_);
    SetDisabledColor(other->disabledColor_);
    SetReadOnlyColor(other->readOnlyColor_);
    SetReadOnlyColorOnFocus(other->readOnlyColorOnFocus_);
    SetFocusColor(other->focusColor_);
    SetFrameColor(other->frameColor_);
    SetFrameHotColor(other->frameHotColor_);
    SetFrameHotTrack(other->frameHotTrack_);
    SetFrameHotStyle(other->frameHotStyle_);
    SetFrameSides(other->frameSides_);
    SetFrameStyle(other->frameStyle_);
    SetFrameVisible(other->frameVisible_);
    SetFramingPreference(other->framingPreference_);
}

void TFcFrameController::Loaded() {
    TComponent::Loaded();
    UpdateControls();
}

void TFcFrameController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == regIniFile_) regIniFile_ = nullptr;
}

void TFcFrameController::Load(const std::wstring& section) {
    if (!regIniFile_) throw ENoRegIniFile(L"Cannot load Custom Framing settings--No TFcRegIniFile component specified");
    TFcRegIniFile& ini = *regIniFile_;
    const TUpdateScope<TFcFrameController> update(*this);
    color_ = ini.ReadInteger(section, L"Color", clWindow);
    flatButtonColor_ = ini.ReadInteger(section, L"FlatButtonColor", clBtnFace);
    flatButtons_ = ini.ReadBool(section, L"FlatButtons", true);
    // clWindow, not the property default clBtnFace: stored settings that
    // lack the key have always come back this way.
    disabledColor_ = ini.ReadInteger(section, L"DisabledColor", clWindow);
    readOnlyColor_ = ini.ReadInteger(section, L"ReadOnlyColor", clInfoBk);
    readOnlyColorOnFocus_ = ini.ReadBool(section, L"ReadOnlyColorOnFocus", false);
    focusColor_ = ini.ReadInteger(section, L"FocusColor", clWindow);
    frameColor_ = ini.ReadInteger(section, L"FrameColor", clBtnShadow);
    frameHotColor_ = ini.ReadInteger(section, L"FrameHotColor", clBtnShadow);
    frameHotStyle_ = CheckedEnum(ini.ReadInteger(section, L"FrameHotStyle", fsFlatBold), fsFlatBold, fsFlatBold);
    frameHotTrack_ = ini.ReadBool(section, L"FrameHotTrack", false);
    TSides sides;
    sides.Set(sdLeft, ini.ReadBool(section, L"FrameSides_Left", true));
    sides.Set(sdTop, ini.ReadBool(section, L"FrameSides_Top", true));
    sides.Set(sdRight, ini.ReadBool(section, L"FrameSides_Right", true));
    sides.Set(sdBottom, ini.ReadBool(section, L"FrameSides_Bottom", true));
    frameSides_ = sides;
    frameStyle_ = CheckedEnum(ini.ReadInteger(section, L"FrameStyle", fsFlat), fsFlatBold, fsFlat);
    frameVisible_ = ini.ReadBool(section, L"FrameVisible", false);
    framingPreference_ =
        CheckedEnum(ini.ReadInteger(section, L"FramingPreference", fpXPThemes), fpXPThemes, fpXPThemes);
}

void TFcFrameController::Save(const std::wstring& section) {
    if (!regIniFile_) throw ENoRegIniFile(L"Cannot save Custom Framing settings--No TFcRegIniFile component specified");
    TFcRegIniFile& ini = *regIniFile_;
    ini.WriteInteger(section, L"Color", color_);
    ini.WriteInteger(section, L"FlatButtonColor", flatButtonColor_);
    ini.WriteBool(section, L"FlatButtons", flatButtons_);
    ini.WriteInteger(section, L"DisabledColor", disabledColor_);
    ini.WriteInteger(section, L"ReadOnlyColor", readOnlyColor_);
    ini.WriteBool(section, L"ReadOnlyColorOnFocus", readOnlyColorOnFocus_);
    ini.WriteInteger(section, L"FocusColor", focusColor_);
    ini.WriteInteger(section, L"FrameColor", frameColor_);
    ini.WriteInteger(section, L"FrameHotColor", frameHotColor_);
    ini.WriteInteger(section, L"FrameHotStyle", frameHotStyle_);
    ini.WriteBool(section, L"FrameHotTrack", frameHotTrack_);
    ini.WriteBool(section, L"FrameSides_Left", frameSides_.Contains(sdLeft));
    ini.WriteBool(section, L"FrameSides_Top", frameSides_.Contains(sdTop));
    ini.WriteBool(section, L"FrameSides_Right", frameSides_.Contains(sdRight));
    ini.WriteBool(section, L"FrameSides_Bottom", frameSides_.Contains(sdBottom));
    ini.WriteInteger(section, L"FrameStyle", frameStyle_);
    ini.WriteBool(section, L"FrameVisible", frameVisible_);
    ini.WriteInteger(section, L"FramingPreference", framingPreference_);
}

bool ApplyOldFrameProperty(TPersistent* target, const std::wstring& name, const std::wstring& value) {
    if (SameText(name, L"FrameFlat")) {
        const bool on = SameText(value, L"True");
        WriteOrdProp(target, L"FrameHotTrack", on);
        if (on) {
            WriteOrdProp(target, L"FrameStyle", fsStatus);
            WriteOrdProp(target, L"FrameHotStyle", fsLowered);
        }
        return true;
    }
    if (SameText(name, L"FrameFocusStyle")) {
        for (int i = fsNone; i <= fsFlatBold; ++i)
            if (SameText(value, kFrameStyleNames[i])) WriteOrdProp(target, L"FrameHotStyle", i);
        return true;
    }
    return SameText(name, L"FrameFlatStyle");
}
