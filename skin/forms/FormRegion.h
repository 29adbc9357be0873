// A skinned form's window region (its rectangle less the transparent runs of
// the skin's frame masks, or only the client and menu part when a border
// window carries the frame), the making and freeing of that border window,
// and a window made invisible for an animation. The provider's members
// CollectRegionCuts, RegionFromCuts, UpdateRegion, UpdateBorderForm and
// ShadowSize are defined in FormRegion.cpp.
#pragma once

#include <windows.h>

#include <memory>

class TacBorderForm;
class TsSkinProvider;

// Makes the border window of a provider (its skin data and place are set by
// the caller): a TacBorderForm over the provider (BorderWindow.cpp). Tests
// may put a stand-in here; null makes none.
using TBorderFormMaker = std::unique_ptr<TacBorderForm> (*)(TsSkinProvider* Provider);
extern TBorderFormMaker MakeBorderForm;

// The message a host window may answer with kNoRegionAnswer (as WParam) to
// keep its form without region until the frame was first painted.
constexpr UINT kNoRegionQuery = 0xBC4D;
constexpr WPARAM kNoRegionAnswer = 16802;

// Makes Wnd invisible for an animation. With UseLayered and layered windows
// available: a window that is already layered is left alone (False);
// otherwise it becomes layered with alpha 1 (True). Without: WS_VISIBLE and
// WS_EX_LAYERED are cleared from its styles (no message hides it); False.
bool SetWindowInvisible(HWND Wnd, bool UseLayered);
