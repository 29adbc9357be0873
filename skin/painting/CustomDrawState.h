// The state set a custom-drawn item is painted in (tool-bar buttons, list
// and tree items), as the control hooks hand it to the painters.
#pragma once

// The elements of the set, one bit each.
enum TCustomDrawStateItem : unsigned {
    cdsSelected = 1u << 0,
    cdsGrayed = 1u << 1,
    cdsDisabled = 1u << 2,
    cdsChecked = 1u << 3,
    cdsFocused = 1u << 4,
    cdsDefault = 1u << 5,
    cdsHot = 1u << 6,
    cdsMarked = 1u << 7,
    cdsIndeterminate = 1u << 8,
    cdsShowKeyboardCues = 1u << 9,
    cdsNearHot = 1u << 10,
    cdsOtherSideHot = 1u << 11,
    cdsDropHilited = 1u << 12,
};
using TCustomDrawState = unsigned;
