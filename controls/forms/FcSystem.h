// Tests of the running Windows version, text and font helpers for canvases,
// and the small window routines the framed controls share.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"

class TWinControl;

enum TWindowsVersion { wv95, wvNT, wv98, wvMe, wv2000, wvXP, wv2003, wvVista, wv7 };

// From the toolkit's Win32Platform / Win32MajorVersion / Win32MinorVersion.
bool IsWindowsVersion(TWindowsVersion version);
bool IsWindowsVersionOrLater(TWindowsVersion version);

// DrawTextW of the whole text; the text height.
int CanvasDrawText(TCanvas* canvas, const std::wstring& text, RECT& rect, UINT flags);
// One line, centred both ways.
void CanvasDrawCentredText(TCanvas* canvas, const std::wstring& text, RECT rect);
// The font's face, height, style, character set and pitch, turned by
// angle degrees.
LOGFONTW AngledLogFont(const TFont* font, int angle);
// A copy of the font turned by angle degrees.
UniqueGdiObject<HFONT> CreateAngledFont(const TFont* font, int angle);
// The first character after leading blanks; 0 for an empty or blank text.
wchar_t FirstNonBlankChar(const std::wstring& text);
// Raises ERangeError for an empty text.
wchar_t LastChar(const std::wstring& text);
// Redraws the window's frame (non-client area) when any of it is visible.
void RedrawNonClientFrame(HWND wnd, const RECT& rect);
// Invalidates every child that publishes "Transparent" and has it on.
void InvalidateTransparentChildren(TWinControl* parent);
