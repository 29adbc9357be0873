// The user interface's one global record and its two fixed lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/StoreContract.h"

struct TGlobalparams {
    std::wstring CurrentVersion = L"1.2.10.0";
    std::wstring BlockMode = kBlockModeAsk;  // one of kBlockModeCodes
    bool GuardState = true;
    int32_t EventCount = 0;    // journal lines
    int32_t BlEventCount = 0;  // blocked programs seen since start
    int32_t TrEventCount = 0;  // allowing answers given since start
};

extern TGlobalparams Globalparams;

// The main window's controls that are not drag handles.
inline constexpr std::array<const wchar_t*, 3> DragExemptControls = {L"ImgMainLogo", L"LbTab1", L"LbTab2"};
// The block-mode codes in the order of the mode menu's entries.
inline constexpr std::array<const wchar_t*, 5> BlockModeCodes = kBlockModeCodes;
