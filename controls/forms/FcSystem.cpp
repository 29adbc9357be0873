/*
 * Answers Windows version tests from the toolkit's Win32Platform and version numbers, and wraps
 * DrawTextW for canvases. It also builds rotated fonts from a TFont and holds small text and
 * window helpers for the framed controls. Each function stands alone, and none keeps state between
 * calls.
 */
#include "controls/forms/FcSystem.h"

#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Controls.h"

bool IsWindowsVersion(TWindowsVersion v) {
    const int p = Win32Platform, major = Win32MajorVersion, minor = Win32MinorVersion;
    const bool nt = p == VER_PLATFORM_WIN32_NT, w9x = p == VER_PLATFORM_WIN32_WINDOWS;
    switch (v) {
        // The 9x releases share major version 4 and differ only by minor version 0, 10 or 90, so
        // the exact tests compare minor numbers; wvNT matches any NT build up to major 4.
        case wv95: return w9x && major <= 4 && minor == 0;
        case wvNT: return nt && major <= 4;
        case wv98: return w9x && major <= 4 && minor == 10;
        case wvMe: return w9x && major <= 4 && minor == 90;
        case wv2000: return nt && major == 5 && minor == 0;
        case wvXP: return nt && major == 5 && minor == 1;
        case wv2003: return nt && major == 5 && minor == 2;
        case wvVista: return nt && major == 6 && minor == 0;
        case wv7: return nt && major == 6 && minor == 1;
    }
    return false;
}

bool IsWindowsVersionOrLater(TWindowsVersion v) {
    const int p = Win32Platform, major = Win32MajorVersion, minor = Win32MinorVersion;
    const bool nt = p == VER_PLATFORM_WIN32_NT, any = nt || p == VER_PLATFORM_WIN32_WINDOWS;
    switch (v) {
        case wv95: return any && major >= 4;
        case wvNT: return nt && major >= 4;
        // For the 9x family, major 4 needs the minor threshold, while any major of 5 or more
        // counts as later. XP (5.1) therefore passes wv98 and wv2000 but not wvVista.
        case wv98: return any && ((major >= 4 && minor >= 10) || major >= 5);
        case wvMe: return any && ((major >= 4 && minor >= 90) || major >= 5);
        case wv2000: return nt && major >= 5;
        case wvXP: return nt && ((major == 5 && minor >= 1) || major >= 6);
        // The minor check matters only while major is 5, because any major of 6 or more passes on
        // its own; 6.0 counts as at least wv2003.
        case wv2003: return nt && ((major >= 5 && minor >= 2) || major >= 6);
        case wvVista: return nt && major >= 6;
        case wv7: return nt && ((major == 6 && minor >= 1) || major >= 7);
    }
    return false;
}

int CanvasDrawText(TCanvas* canvas, const std::wstring& text, RECT& rect, UINT flags) {
    // A length of -1 makes DrawTextW read up to the terminating null. rect is passed by reference
    // because flags such as DT_CALCRECT change it.
    return DrawTextW(canvas->Handle(), text.c_str(), -1, &rect, flags);
}

void CanvasDrawCentredText(TCanvas* canvas, const std::wstring& text, RECT rect) {
    DrawTextW(canvas->Handle(), text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

LOGFONTW AngledLogFont(const TFont* font, int angle) {
    LOGFONTW lf{};
    lf.lfHeight = font->Height();
    // LOGFONT escapement is in tenths of a degree, so an angle of 90 becomes 900.
    lf.lfEscapement = angle * 10;
    lf.lfWeight = (font->Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font->Style() & fsItalic) ? 1 : 0;
    lf.lfUnderline = (font->Style() & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (font->Style() & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = font->Charset();
    lf.lfPitchAndFamily = font->Pitch() == fpVariable ? VARIABLE_PITCH
                          : font->Pitch() == fpFixed  ? FIXED_PITCH
                                                      : DEFAULT_PITCH;
    // lstrcpynW copies at most LF_FACESIZE characters including the null, so longer face names are
    // cut.
    lstrcpynW(lf.lfFaceName, font->Name().c_str(), LF_FACESIZE);
    return lf;
}

UniqueGdiObject<HFONT> CreateAngledFont(const TFont* font, int angle) {
    const LOGFONTW lf = AngledLogFont(font, angle);
    return UniqueGdiObject<HFONT>(CreateFontIndirectW(&lf));
}

// Only the space character counts as blank; a leading tab is returned.
wchar_t FirstNonBlankChar(const std::wstring& text) {
    for (wchar_t c : text)
        if (c != L' ') return c;
    return 0;
}

wchar_t LastChar(const std::wstring& text) {
    // Unlike FirstNonBlankChar, an empty text is an error here rather than 0.
    if (text.empty()) throw ERangeError(L"Range check error");
    return text.back();
}

void RedrawNonClientFrame(HWND wnd, const RECT& rect) {
    // Only a frame that shows (some of it unclipped) is worth repainting.
    const int kind = [wnd] {
        // The DC covers the whole window including its frame. GetClipBox then tells whether any of
        // it is visible, and NULLREGION or ERROR skips the redraw.
        const WindowFrameDc dc(wnd);
        RECT clip;
        return GetClipBox(dc.get(), &clip);
    }();
    if (kind == SIMPLEREGION || kind == COMPLEXREGION) RedrawWindow(wnd, &rect, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void InvalidateTransparentChildren(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // Only a property value of exactly 1 invalidates the child.
        if (ReadOrdProp(c, L"Transparent", 0) == 1) c->Invalidate();
    }
}
