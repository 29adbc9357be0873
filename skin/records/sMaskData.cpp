// The default class lists of other libraries' controls, one per kind: a
// single blank (nothing) for every kind but the buttons.
#include "skin/records/sMaskData.h"

const std::array<const wchar_t*, kThirdPartyKinds> ThirdPartyDefaults = {
    L" ", L"TButton", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ", L" ",
};
