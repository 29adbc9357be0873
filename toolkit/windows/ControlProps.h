// The published properties the toolkit's controls share, one entry each, so
// that every class's table lists the ones it has under the framework's names
// ("Color", "Ctl3D", "Font" ...). Constant-initialised: tables in other files
// copy them during static initialisation.
#pragma once

#include "toolkit/core/Persistent.h"
#include "toolkit/windows/Control.h"

// Defines one constexpr property descriptor for each published TControl property. Each descriptor
// binds a framework name to TControl members through OrdProp for ordinal values, StrProp for
// strings, ObjProp for an object and EventProp for an event. Being inline constexpr, each entry
// has one definition shared by every translation unit and holds its value before any dynamic
// initialisation runs. That lets class tables in other files copy the entries safely while statics
// are still being built.
inline constexpr TPropInfo kColorProp = OrdProp<&TControl::Color, &TControl::SetColor>(L"Color");
// SetColor clears ParentColor and SetParentColor copies the parent's colour when turned on;
// ParentCtl3D and ParentFont pair with their setters the same way.
inline constexpr TPropInfo kParentColorProp =
    OrdProp<&TControl::ParentColor, &TControl::SetParentColor>(L"ParentColor");
inline constexpr TPropInfo kCtl3DProp = OrdProp<&TControl::Ctl3D, &TControl::SetCtl3D>(L"Ctl3D");
inline constexpr TPropInfo kParentCtl3DProp =
    OrdProp<&TControl::ParentCtl3D, &TControl::SetParentCtl3D>(L"ParentCtl3D");
// ObjProp gets only the getter, with no setter, unlike the ordinal and string entries.
inline constexpr TPropInfo kFontProp = ObjProp<&TControl::Font>(L"Font");
inline constexpr TPropInfo kParentFontProp = OrdProp<&TControl::ParentFont, &TControl::SetParentFont>(L"ParentFont");
inline constexpr TPropInfo kCaptionProp = StrProp<&TControl::Caption, &TControl::SetCaption>(L"Caption");
inline constexpr TPropInfo kTextProp = StrProp<&TControl::Text, &TControl::SetText>(L"Text");
inline constexpr TPropInfo kEnabledProp = OrdProp<&TControl::Enabled, &TControl::SetEnabled>(L"Enabled");
inline constexpr TPropInfo kVisibleProp = OrdProp<&TControl::Visible, &TControl::SetVisible>(L"Visible");
inline constexpr TPropInfo kHintProp = StrProp<&TControl::Hint, &TControl::SetHint>(L"Hint");
inline constexpr TPropInfo kShowHintProp = OrdProp<&TControl::ShowHint, &TControl::SetShowHint>(L"ShowHint");
inline constexpr TPropInfo kLeftProp = OrdProp<&TControl::Left, &TControl::SetLeft>(L"Left");
inline constexpr TPropInfo kTopProp = OrdProp<&TControl::Top, &TControl::SetTop>(L"Top");
inline constexpr TPropInfo kWidthProp = OrdProp<&TControl::Width, &TControl::SetWidth>(L"Width");
inline constexpr TPropInfo kHeightProp = OrdProp<&TControl::Height, &TControl::SetHeight>(L"Height");
// Event entries name only the event member, with no setter.
inline constexpr TPropInfo kOnClickProp = EventProp<&TControl::OnClick>(L"OnClick");
inline constexpr TPropInfo kAutoSizeProp = OrdProp<&TControl::AutoSize, &TControl::SetAutoSize>(L"AutoSize");
inline constexpr TPropInfo kCursorProp = OrdProp<&TControl::Cursor, &TControl::SetCursor>(L"Cursor");
inline constexpr TPropInfo kOnMouseDownProp = EventProp<&TControl::OnMouseDown>(L"OnMouseDown");
inline constexpr TPropInfo kOnMouseMoveProp = EventProp<&TControl::OnMouseMove>(L"OnMouseMove");
inline constexpr TPropInfo kOnMouseUpProp = EventProp<&TControl::OnMouseUp>(L"OnMouseUp");
inline constexpr TPropInfo kOnMouseEnterProp = EventProp<&TControl::OnMouseEnter>(L"OnMouseEnter");
inline constexpr TPropInfo kOnMouseLeaveProp = EventProp<&TControl::OnMouseLeave>(L"OnMouseLeave");
