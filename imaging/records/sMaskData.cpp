// The default class lists of other libraries' controls, one per kind: a
// single blank (nothing) for every kind but the buttons.
#include "imaging/records/sMaskData.h"

const std::array<const wchar_t*, kThirdPartyKinds> ThirdPartyDefaults = {
    L" ", L"TButton", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ",
};

const std::array<const wchar_t*, kThirdPartyKinds> ThirdPartyKindNames = {
    L"Edit",        L"Button",      L"BitBtn",     L"CheckBox", L"ComboBox",  L"Grid",
    L"GroupBox",    L"ListView",    L"Panel",      L"TreeView", L"wwEdit",    L"GridEh",
    L"VirtualTree", L"PageControl", L"TabControl", L"ToolBar",  L"StatusBar", L"SpeedButton",
};
