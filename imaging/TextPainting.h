// Text routines of the skinned controls' captions: drawing, measuring and
// shortening a whole string.
#pragma once

#include <windows.h>

#include <string>

class TCanvas;

// The system's DrawTextW of the whole string (its length passed, so embedded
// characters and the end are never guessed).
int DrawTextStr(HDC dc, const std::wstring& text, RECT& r, UINT flags);

// Result := text shortened from its end until it fits maxWidth, "..."
// appended when it was shortened; empty when maxWidth is not above 0 or
// nothing but the ellipsis would fit (never a lone "...").
void EllipsizeText(TCanvas* canvas, const std::wstring& text, int maxWidth, std::wstring& result);
// The canvas's text extent of the whole string (width, or both).
int CanvasTextWidth(TCanvas* canvas, const std::wstring& text);
SIZE CanvasTextExtent(TCanvas* canvas, const std::wstring& text);
// The canvas's text output at (x, y) clipped to r.
void CanvasTextRect(TCanvas* canvas, const RECT& r, int x, int y, const std::wstring& text);
// The system's GetTextExtentPoint32W of the whole string.
bool TextExtentOnDC(HDC dc, const std::wstring& text, SIZE& size);
