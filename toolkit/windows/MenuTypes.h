#pragma once
// Shortcut values and owner-draw states used by menus and owner-drawn lists.
#include <windows.h>
#include <string>
#include "toolkit/windows/ControlTypes.h"

// A shortcut is a virtual-key code in the low byte plus modifier bits.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+O", "Shift+F3", "Alt+Del". Keys without a fixed name take the
// keyboard layout's name; an unnamed key gives an empty text.
std::wstring ShortCutToText(TShortCut shortCut);
// The shortcut such a text names: "Shift+", "Ctrl+" and "Alt+" prefixes in
// any order and letter case, then a key name as ShortCutToText writes it
// (letter case ignored); scNone when no key has that name.
TShortCut TextToShortCut(const std::wstring& text);

enum TOwnerDrawStateItem {
    odSelected = 0,
    odGrayed = 1,
    odDisabled = 2,
    odChecked = 3,
    odFocused = 4,
    odDefault = 5,
    odHotLight = 6,
    odInactive = 7,
    odNoAccel = 8,
    odNoFocusRect = 9,
    odReserved1 = 10,
    odReserved2 = 11,
    odComboBoxEdit = 12,
};
using TOwnerDrawState = TSmallSet<TOwnerDrawStateItem>;

// The ODS_* bits of DRAWITEMSTRUCT::itemState map one to one onto the set.
inline TOwnerDrawState OwnerDrawStateFromODS(UINT itemState) {
    TOwnerDrawState s;
    s.Bits = itemState & 0x1FFF;
    return s;
}
