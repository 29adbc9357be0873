/*
 * Thin wrappers that draw or measure a whole std::wstring through the system or a TCanvas, plus
 * EllipsizeText, which trims a caption from its end until it fits a width.
 */
#include "imaging/TextPainting.h"

#include "toolkit/graphics/Canvas.h"

int DrawTextStr(HDC dc, const std::wstring& text, RECT& r, UINT flags) {
    return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// Each step drops one character and measures what is left with "..." appended. For example, if
// "Caption" is too wide, it tries "Captio...", then "Capti...", and so on. It stops at the first
// fit, or when nothing is left, and then the result stays empty.
void EllipsizeText(TCanvas* canvas, const std::wstring& text, int maxWidth, std::wstring& result) {
    result = maxWidth > 0 ? text : std::wstring();
    if (result.empty() || CanvasTextWidth(canvas, result) <= maxWidth) return;
    // Shortened until the rest with its ellipsis fits.
    do result.pop_back();
    while (!result.empty() && CanvasTextWidth(canvas, result + L"...") > maxWidth);
    if (!result.empty()) result += L"...";
}

int CanvasTextWidth(TCanvas* canvas, const std::wstring& text) { return CanvasTextExtent(canvas, text).cx; }

SIZE CanvasTextExtent(TCanvas* canvas, const std::wstring& text) { return canvas->TextExtent(text); }

void CanvasTextRect(TCanvas* canvas, const RECT& r, int x, int y, const std::wstring& text) {
    canvas->TextRect(r, x, y, text);
}

bool TextExtentOnDC(HDC dc, const std::wstring& text, SIZE& size) {
    return GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) != FALSE;
}
