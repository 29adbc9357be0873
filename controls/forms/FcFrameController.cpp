/*
 * Keeps one set of colour and frame settings and copies them into every control registered with
 * it. AddControl or LinkFrameController registers a control, which at once receives every setting.
 * Each setter then stores its value and, through Changed and UpdateAllControls, writes just that
 * property to all registered controls. While an update is pending those writes are dropped, and
 * the outermost EndUpdate sends everything at once. UpdateControl decides for each control whether
 * to call IFrameControllerNotify or to write published properties by name, filtered by the
 * control's own notification mask. Load and Save move the same settings to and from a
 * TFcRegIniFile, which must be set first.
 */
#include "controls/forms/FcFrameController.h"

#include <algorithm>

#include "controls/forms/FcProperty.h"
#include "controls/forms/FcRegIniFile.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/windows/Controls.h"

// One name per property, in the order of TFcFrameControllerProperty from fcpColor to
// fcpFramingPreference, so index i names enumerator i; fcpAll has no entry.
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

// FrameSides is published through the bit accessors, so it appears as a set over the kSideNames
// names rather than as a TSides value.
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

// Formats sides as set text: the names of the contained sides in side order, comma separated and
// bracketed. A set holding sides 0 and 2 gives [a,c], where a is kSideNames[0] and c is
// kSideNames[2]; an empty set gives [].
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
    // The list exists only while at least one control is registered; RemoveControl frees it when
    // it empties, and ControlCount and UpdateAllControls treat null as no controls.
    if (!frameList_) frameList_ = std::make_unique<std::vector<TComponent*>>();
    // Registering a control twice does nothing, so it is neither listed twice nor sent the
    // settings again.
    if (std::find(frameList_->begin(), frameList_->end(), control) != frameList_->end()) return;
    frameList_->push_back(control);
    // The new control gets every setting now, even between BeginUpdate and EndUpdate, because this
    // calls UpdateControl directly rather than UpdateAllControls.
    UpdateControl(control, fcpAll);
}

void TFcFrameController::RemoveControl(TComponent* control) {
    // Removing an unknown control, or removing from a controller with no list, changes nothing.
    if (!frameList_) return;
    auto it = std::find(frameList_->begin(), frameList_->end(), control);
    if (it != frameList_->end()) frameList_->erase(it);
    if (frameList_->empty()) frameList_.reset();
}

// The old controller drops the control before the new one adds it. Passing the controller already
// in field removes and re-adds the control, which resends every setting to it.
void LinkFrameController(TComponent* control, TFcFrameController*& field, TFcFrameController* value) {
    if (field) field->RemoveControl(control);
    field = value;
    if (value) {
        value->AddControl(control);
        value->FreeNotification(control);
    }
}

// Only the outermost EndUpdate sends anything, and it sends every property, since the setters'
// single notices were dropped while the count was positive. The count is pinned at zero so that an
// extra EndUpdate cannot leave it negative, which would let the next BeginUpdate fail to suppress
// updates.
void TFcFrameController::EndUpdate() {
    if (--updateCount_ <= 0) {
        updateCount_ = 0;
        UpdateAllControls(fcpAll);
    }
}

void TFcFrameController::UpdateAllControls(TFcFrameControllerProperty property) {
    // Nothing is written while an update is pending or while no control is registered.
    if (updateCount_ > 0 || !frameList_) return;
    // Iterates over a copy, since a control reacting to a write may register or unregister
    // controls and so change frameList_ during the loop.
    for (TComponent* c : std::vector<TComponent*>(*frameList_)) UpdateControl(c, property);
}

void TFcFrameController::UpdateControl(TComponent* control, TFcFrameControllerProperty property) {
    // Only TControl descendants take settings; other components stay listed but are skipped.
    if (!dynamic_cast<TControl*>(control)) return;
    // The properties a control accepts are its published FrameControllerNotifications bits if it
    // has that property, and otherwise all 16. Bit i stands for enumerator i, so the default never
    // includes fcpAll.
    TFcFrameControllerNotifications mask = kAllFrameNotifications;
    if (control->FindProp(L"FrameControllerNotifications"))
        mask.Bits = static_cast<uint32_t>(ReadOrdProp(control, L"FrameControllerNotifications"));
    // A control implementing IFrameControllerNotify gets one callback whatever property changed
    // and whatever its mask says, and nothing is written into it.
    if (auto* notify = dynamic_cast<IFrameControllerNotify*>(control)) {
        notify->FrameControllerChanged();
        return;
    }
    auto write = [&](TFcFrameControllerProperty p) {
        if (!mask.Contains(p)) return;
        switch (p) {
            case fcpParentColor: WriteOrdProp(control, L"ParentColor", parentColor_); break;
            case fcpColor:
                // While ParentColor is on, Color is not written, so the control keeps the colour
                // it takes from its parent; SetParentColor resends Color when the flag is turned
                // off.
                if (!parentColor_) WriteOrdProp(control, L"Color", color_);
                break;
            case fcpDisabledColor: WriteOrdProp(control, L"DisabledColor", disabledColor_); break;
            case fcpReadOnlyColor: WriteOrdProp(control, L"ReadOnlyColor", readOnlyColor_); break;
            case fcpReadOnlyColorOnFocus: WriteOrdProp(control, L"ReadOnlyColorOnFocus", readOnlyColorOnFocus_); break;
            case fcpFocusColor: WriteOrdProp(control, L"FocusColor", focusColor_); break;
            case fcpFlatButtonColor: WriteOrdProp(control, L"FlatButtonColor", flatButtonColor_); break;
            case fcpFlatButtons: WriteOrdProp(control, L"FlatButtons", flatButtons_); break;
            case fcpFrameColor: WriteOrdProp(control, L"FrameColor", frame_.color); break;
            case fcpFrameHotColor: WriteOrdProp(control, L"FrameHotColor", frame_.hotColor); break;
            case fcpFrameHotTrack: WriteOrdProp(control, L"FrameHotTrack", frame_.hotTrack); break;
            case fcpFrameHotStyle: WriteOrdProp(control, L"FrameHotStyle", frame_.hotStyle); break;
            case fcpFrameSides:
                // A control that publishes FrameSides as a set takes it as bracketed text from
                // SidesText, and any other kind takes the raw bits. A control without the property
                // gets nothing.
                if (const TPropInfo* info = control->FindProp(L"FrameSides")) {
                    if (info->Kind == TPropKind::Set)
                        info->SetFromText(control, SidesText(frame_.sides));
                    else if (info->SetOrd)
                        info->SetOrd(control, frame_.sides.Bits);
                }
                break;
            case fcpFrameStyle: WriteOrdProp(control, L"FrameStyle", frame_.style); break;
            case fcpFrameVisible: WriteOrdProp(control, L"FrameVisible", frame_.visible); break;
            case fcpFramingPreference: WriteOrdProp(control, L"FramingPreference", frame_.preference); break;
            // fcpAll is expanded by the caller into the single properties and is never written
            // itself.
            case fcpAll: break;
        }
    };
    if (property != fcpAll) {
        write(property);
        return;
    }
    // In the full refresh ParentColor is written before Color, so the control has its
    // parent-colour flag before Color is set or skipped by the rule above.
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
    // FocusColor follows Color while the two are equal: with both at clWindow, SetColor(clYellow)
    // leaves both clYellow. A FocusColor already set apart keeps its value.
    if (focusColor_ == color_) focusColor_ = v;
    color_ = v;
    // Setting a colour explicitly ends parent colouring. This must happen before Changed, or
    // UpdateControl would skip the Color write.
    parentColor_ = false;
    Changed(fcpColor);
}

void TFcFrameController::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    Changed(fcpParentColor);
    // Color writes were skipped while ParentColor was on, so turning the flag off sends the stored
    // Color again.
    if (!v) Changed(fcpColor);
}

void TFcFrameController::SetFlatButtonColor(TColor v) {
    SetAndNotify(flatButtonColor_, v, [this] { Changed(fcpFlatButtonColor); });
}

void TFcFrameController::SetFlatButtons(bool v) {
    SetAndNotify(flatButtons_, v, [this] { Changed(fcpFlatButtons); });
}

void TFcFrameController::SetDisabledColor(TColor v) {
    SetAndNotify(disabledColor_, v, [this] { Changed(fcpDisabledColor); });
}

void TFcFrameController::SetReadOnlyColor(TColor v) {
    SetAndNotify(readOnlyColor_, v, [this] { Changed(fcpReadOnlyColor); });
}

void TFcFrameController::SetReadOnlyColorOnFocus(bool v) {
    SetAndNotify(readOnlyColorOnFocus_, v, [this] { Changed(fcpReadOnlyColorOnFocus); });
}

void TFcFrameController::SetFocusColor(TColor v) {
    SetAndNotify(focusColor_, v, [this] { Changed(fcpFocusColor); });
}

void TFcFrameController::SetFrameColor(TColor v) {
    SetAndNotify(frame_.color, v, [this] { Changed(fcpFrameColor); });
}

void TFcFrameController::SetFrameHotColor(TColor v) {
    SetAndNotify(frame_.hotColor, v, [this] { Changed(fcpFrameHotColor); });
}

void TFcFrameController::SetFrameHotStyle(TFrameStyle v) {
    SetAndNotify(frame_.hotStyle, v, [this] { Changed(fcpFrameHotStyle); });
}

void TFcFrameController::SetFrameSides(TSides v) {
    SetAndNotify(frame_.sides, v, [this] { Changed(fcpFrameSides); });
}

void TFcFrameController::SetFrameStyle(TFrameStyle v) {
    SetAndNotify(frame_.style, v, [this] { Changed(fcpFrameStyle); });
}

void TFcFrameController::SetFrameVisible(bool v) {
    SetAndNotify(frame_.visible, v, [this] { Changed(fcpFrameVisible); });
}

void TFcFrameController::SetFramingPreference(TFramingPreference v) {
    SetAndNotify(frame_.preference, v, [this] { Changed(fcpFramingPreference); });
}

void TFcFrameController::SetFrameHotTrack(bool v) {
    // ApplyFrameHotTrack returns false when the value is unchanged. Turning tracking on also calls
    // SetFrameVisible(true), which notifies on its own, and outside loading it resets frame_.sides
    // to all sides.
    if (!ApplyFrameHotTrack(*this, frame_, v)) return;
    Changed(fcpFrameHotTrack);
}

void TFcFrameController::SetRegIniFile(TFcRegIniFile* v) {
    regIniFile_ = v;
    // With FreeNotification, Notification clears regIniFile_ when the store is destroyed, so Load
    // and Save then throw instead of using it.
    if (v) v->FreeNotification(this);
}

void TFcFrameController::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TFcFrameController*>(source);
    // A source that is not a frame controller is handed to TComponent::Assign.
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    const TUpdateScope<TFcFrameController> update(*this);
    // Order matters. SetColor clears ParentColor and may drag FocusColor along, so both are copied
    // after it. SetFrameHotTrack may force FrameVisible and all sides on, so FrameSides and
    // FrameVisible are copied after it and end up equal to the source.
    SetColor(other->color_);
    SetParentColor(other->parentColor_);
    SetFlatButtonColor(other->flatButtonColor_);
    SetFlatButtons(other->flatButtons_);
    SetDisabledColor(other->disabledColor_);
    SetReadOnlyColor(other->readOnlyColor_);
    SetReadOnlyColorOnFocus(other->readOnlyColorOnFocus_);
    SetFocusColor(other->focusColor_);
    SetFrameColor(other->frame_.color);
    SetFrameHotColor(other->frame_.hotColor);
    SetFrameHotTrack(other->frame_.hotTrack);
    SetFrameHotStyle(other->frame_.hotStyle);
    SetFrameSides(other->frame_.sides);
    SetFrameStyle(other->frame_.style);
    SetFrameVisible(other->frame_.visible);
    SetFramingPreference(other->frame_.preference);
}

void TFcFrameController::Loaded() {
    TComponent::Loaded();
    // After streaming, each registered control receives the full set of settings at once.
    UpdateControls();
}

void TFcFrameController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Only the store pointer is dropped here; registered controls are not removed by this method.
    if (operation == opRemove && component == regIniFile_) regIniFile_ = nullptr;
}

void TFcFrameController::Load(const std::wstring& section) {
    // Throws ENoRegIniFile before touching any field when no store is set.
    if (!regIniFile_) throw ENoRegIniFile(L"Cannot load Custom Framing settings--No TFcRegIniFile component specified");
    TFcRegIniFile& ini = *regIniFile_;
    const TUpdateScope<TFcFrameController> update(*this);
    // Fields are set directly instead of through the setters, so none of their side rules run:
    // Color does not carry FocusColor along, and FrameHotTrack does not force FrameVisible or the
    // sides. Each missing key gives the default named in its call. ParentColor is neither read by
    // Load nor written by Save.
    color_ = ini.ReadInteger(section, L"Color", clWindow);
    flatButtonColor_ = ini.ReadInteger(section, L"FlatButtonColor", clBtnFace);
    flatButtons_ = ini.ReadBool(section, L"FlatButtons", true);
    // clWindow, not the property default clBtnFace: stored settings that
    // lack the key have always come back this way.
    disabledColor_ = ini.ReadInteger(section, L"DisabledColor", clWindow);
    readOnlyColor_ = ini.ReadInteger(section, L"ReadOnlyColor", clInfoBk);
    readOnlyColorOnFocus_ = ini.ReadBool(section, L"ReadOnlyColorOnFocus", false);
    focusColor_ = ini.ReadInteger(section, L"FocusColor", clWindow);
    frame_.color = ini.ReadInteger(section, L"FrameColor", clBtnShadow);
    frame_.hotColor = ini.ReadInteger(section, L"FrameHotColor", clBtnShadow);
    frame_.hotStyle = CheckedEnum(ini.ReadInteger(section, L"FrameHotStyle", fsFlatBold), fsFlatBold, fsFlatBold);
    frame_.hotTrack = ini.ReadBool(section, L"FrameHotTrack", false);
    // Each side is its own boolean key defaulting to true, so a section with none of these keys
    // frames all four sides.
    TSides sides;
    sides.Set(sdLeft, ini.ReadBool(section, L"FrameSides_Left", true));
    sides.Set(sdTop, ini.ReadBool(section, L"FrameSides_Top", true));
    sides.Set(sdRight, ini.ReadBool(section, L"FrameSides_Right", true));
    sides.Set(sdBottom, ini.ReadBool(section, L"FrameSides_Bottom", true));
    frame_.sides = sides;
    frame_.style = CheckedEnum(ini.ReadInteger(section, L"FrameStyle", fsFlat), fsFlatBold, fsFlat);
    frame_.visible = ini.ReadBool(section, L"FrameVisible", false);
    // FramingPreference can only end as 0 (fpCustomFraming) or 1 (fpXPThemes); any other stored
    // integer becomes fpXPThemes.
    frame_.preference = CheckedEnum(ini.ReadInteger(section, L"FramingPreference", fpXPThemes), fpXPThemes, fpXPThemes);
}

// Writes exactly the keys Load reads, with the sides split into four booleans and the enums stored
// as their integers; no field changes, so no update scope is needed.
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
    ini.WriteInteger(section, L"FrameColor", frame_.color);
    ini.WriteInteger(section, L"FrameHotColor", frame_.hotColor);
    ini.WriteInteger(section, L"FrameHotStyle", frame_.hotStyle);
    ini.WriteBool(section, L"FrameHotTrack", frame_.hotTrack);
    ini.WriteBool(section, L"FrameSides_Left", frame_.sides.Contains(sdLeft));
    ini.WriteBool(section, L"FrameSides_Top", frame_.sides.Contains(sdTop));
    ini.WriteBool(section, L"FrameSides_Right", frame_.sides.Contains(sdRight));
    ini.WriteBool(section, L"FrameSides_Bottom", frame_.sides.Contains(sdBottom));
    ini.WriteInteger(section, L"FrameStyle", frame_.style);
    ini.WriteBool(section, L"FrameVisible", frame_.visible);
    ini.WriteInteger(section, L"FramingPreference", frame_.preference);
}

bool ApplyOldFrameProperty(TPersistent* target, const std::wstring& name, const std::wstring& value) {
    if (SameText(name, L"FrameFlat")) {
        // Any value other than a case-insensitive True counts as false, which only turns hot
        // tracking off and leaves both styles as they are.
        const bool on = SameText(value, L"True");
        WriteOrdProp(target, L"FrameHotTrack", on);
        if (on) {
            WriteOrdProp(target, L"FrameStyle", fsStatus);
            WriteOrdProp(target, L"FrameHotStyle", fsLowered);
        }
        return true;
    }
    if (SameText(name, L"FrameFocusStyle")) {
        // Compares the value with every style name from fsNone to fsFlatBold; an unknown name
        // writes nothing, but the property still counts as handled.
        for (int i = fsNone; i <= fsFlatBold; ++i)
            if (SameText(value, kFrameStyleNames[i])) WriteOrdProp(target, L"FrameHotStyle", i);
        return true;
    }
    // FrameFlatStyle is accepted and ignored; every other name returns false.
    return SameText(name, L"FrameFlatStyle");
}
