// Desktop composition, asked of DWMAPI.DLL, which is loaded by name on first
// use (systems without it count as composition off).
#pragma once

#include <windows.h>

// Whether desktop composition is on: calls DwmCompositionQuery.
bool IsDwmCompositionOn();
// The query IsDwmCompositionOn makes; tests replace it.
extern bool (*DwmCompositionQuery)();
// The system's answer: false when the library or its function is missing.
bool SystemDwmCompositionQuery();

// The dwmapi functions the skin library calls besides the composition query,
// resolved by name on first use (null when missing); tests replace them.
using TDwmSetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using TDwmSetIconicThumbnail = HRESULT(WINAPI*)(HWND, HBITMAP, DWORD);
using TDwmSetIconicLivePreviewBitmap = HRESULT(WINAPI*)(HWND, HBITMAP, POINT*, DWORD);
using TDwmInvalidateIconicBitmaps = HRESULT(WINAPI*)(HWND);
struct TDwmEntries {
    TDwmSetWindowAttribute SetWindowAttribute = nullptr;
    TDwmSetIconicThumbnail SetIconicThumbnail = nullptr;
    TDwmSetIconicLivePreviewBitmap SetIconicLivePreviewBitmap = nullptr;
    TDwmInvalidateIconicBitmaps InvalidateIconicBitmaps = nullptr;
};
// Loads "DWMAPI.DLL" (once, kept) and resolves the entries the first time.
TDwmEntries& DwmEntries();
