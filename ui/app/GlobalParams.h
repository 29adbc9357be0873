// The user interface's one global record and its two fixed lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TGlobalparams {
    std::wstring CurrentVersion = L"1.2.10.0";
    std::wstring BlockMode = L"1";  // "1", "2", "0", "10" or "20"
    bool GuardState = true;
    int32_t EventCount = 0;    // journal lines
    int32_t BlEventCount = 0;  // blocked programs seen since start
    int32_t TrEventCount = 0;  // allowing answers given since start
};

extern TGlobalparams Globalparams;

// The main window's controls that are not drag handles.
inline constexpr std::array<const wchar_t*, 3> DragExemptControls = {L"ImgMainLogo", L"LbTab1", L"LbTab2"};
// The block-mode codes in the order of the mode menu's entries.
inline constexpr std::array<const wchar_t*, 5> BlockModeCodes = {L"1", L"2", L"0", L"10", L"20"};
