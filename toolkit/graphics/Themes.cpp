/*
 * Wraps the visual-styles API. It decides whether themes apply (an override wins), caches one
 * theme handle per class name, and draws a small set of elements. DrawElement falls back to
 * classic frame-control drawing when themes are off, the class will not open, or
 * DrawThemeBackground fails. UpdateThemes closes the cached handles; it runs on destruction and,
 * for the process's services, through a theme-change hook installed on first access.
 */
#include "toolkit/graphics/Themes.h"

#include <shlwapi.h>
#include <vsstyle.h>

#include "toolkit/core/Application.h"

namespace {

// Themed drawing needs comctl32 version 6. If the module is not loaded or has no DllGetVersion,
// the answer is false.
bool ComCtl32Version6() {
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) return false;
    auto getVersion =
        reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    if (!getVersion) return false;
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    return SUCCEEDED(getVersion(&info)) && info.dwMajorVersion >= 6;
}

struct ElementPart {
    const wchar_t* themeClass;
    int part;
    int state;
};

// Any value not listed falls back to the normal push button.
ElementPart PartOf(TThemedElement element) {
    switch (element) {
        case tcDropDownButtonNormal: return {L"COMBOBOX", CP_DROPDOWNBUTTON, CBXS_NORMAL};
        case tcDropDownButtonHot: return {L"COMBOBOX", CP_DROPDOWNBUTTON, CBXS_HOT};
        case tcDropDownButtonPressed: return {L"COMBOBOX", CP_DROPDOWNBUTTON, CBXS_PRESSED};
        case tcDropDownButtonDisabled: return {L"COMBOBOX", CP_DROPDOWNBUTTON, CBXS_DISABLED};
        case teEditTextDisabled: return {L"EDIT", EP_EDITTEXT, ETS_DISABLED};
        case tbPushButtonNormal: return {L"BUTTON", BP_PUSHBUTTON, PBS_NORMAL};
        case tbPushButtonPressed: return {L"BUTTON", BP_PUSHBUTTON, PBS_PRESSED};
    }
    return {L"BUTTON", BP_PUSHBUTTON, PBS_NORMAL};
}

// Classic drawing has no hot state, so hot draws like normal. A value not listed draws nothing.
void DrawClassic(HDC dc, TThemedElement element, RECT r) {
    switch (element) {
        case tcDropDownButtonNormal:
        case tcDropDownButtonHot: DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX); break;
        case tcDropDownButtonPressed:
            DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT);
            break;
        case tcDropDownButtonDisabled: DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE); break;
        case teEditTextDisabled:
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
            break;
        case tbPushButtonNormal: DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH); break;
        case tbPushButtonPressed: DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED); break;
    }
}

}  // namespace

// Closes every handle still cached.
TThemeServices::~TThemeServices() { UpdateThemes(); }

bool TThemeServices::ThemesEnabled() const {
    if (override_) return *override_;
    // All three must hold: the application themed, a theme active, and comctl32 at version 6 or
    // later.
    return IsAppThemed() && IsThemeActive() && ComCtl32Version6();
}

HTHEME TThemeServices::Theme(const std::wstring& themeClass) {
    auto it = themes_.find(themeClass);
    if (it != themes_.end()) return it->second;
    HTHEME theme = OpenThemeData(nullptr, themeClass.c_str());
    // Null is cached too, so a class that will not open is not retried until UpdateThemes clears
    // the map.
    themes_.emplace(themeClass, theme);  // a failure is remembered too, until UpdateThemes
    return theme;
}

void TThemeServices::UpdateThemes() {
    for (auto& [name, theme] : themes_)
        if (theme) CloseThemeData(theme);
    themes_.clear();
}

bool TThemeServices::GetThemeColor(const std::wstring& themeClass, int part, int state, int property, TColor& color) {
    if (!ThemesEnabled()) return false;
    HTHEME theme = Theme(themeClass);
    if (!theme) return false;
    COLORREF value = 0;
    if (FAILED(::GetThemeColor(theme, part, state, property, &value))) return false;
    // Keeps only the low 24 bits of the COLORREF as a TColor.
    color = static_cast<TColor>(value & 0xFFFFFF);
    return true;
}

void TThemeServices::DrawElement(HDC dc, TThemedElement element, const RECT& r) {
    if (ThemesEnabled()) {
        const ElementPart p = PartOf(element);
        if (HTHEME theme = Theme(p.themeClass)) {
            // On failure, control falls through to the classic drawing below.
            if (SUCCEEDED(DrawThemeBackground(theme, dc, p.part, p.state, &r, nullptr))) return;
        }
    }
    DrawClassic(dc, element, r);
}

TThemeServices& ThemeServices() {
    static TThemeServices services;
    // The application window hears of theme changes; it sits in the room
    // below and reaches the process's services through its hook.
    static const bool hooked = [] {
        // The lambda captures nothing and goes back through ThemeServices(), which returns the
        // same static object.
        ThemeChangedHook = [] { ThemeServices().UpdateThemes(); };
        return true;
    }();
    (void)hooked;
    return services;
}
