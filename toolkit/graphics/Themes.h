// Visual-style services: whether styles are on, theme colours, and drawing
// of the few visual-style parts the controls use (with a classic fallback).
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <map>
#include <optional>
#include <string>

#include "toolkit/graphics/GraphicsTypes.h"

enum TThemedElement {
    tcDropDownButtonNormal,
    tcDropDownButtonHot,
    tcDropDownButtonPressed,
    tcDropDownButtonDisabled,
    teEditTextDisabled,
    tbPushButtonNormal,
    tbPushButtonPressed,
};

class TThemeServices {
public:
    TThemeServices() = default;
    ~TThemeServices();
    TThemeServices(const TThemeServices&) = delete;
    TThemeServices& operator=(const TThemeServices&) = delete;

    // Styles are in use: the application is themed, a theme is active and
    // comctl32 version 6 is loaded; a test override wins.
    bool ThemesEnabled() const;
    void SetThemesEnabledOverride(std::optional<bool> value) { override_ = value; }

    // A colour property (TMT_BORDERCOLOR 3801, TMT_FILLCOLOR 3802,
    // TMT_TEXTCOLOR 3803, TMT_GRADIENTCOLOR1 3810 ...) of a part of a class
    // ("EDIT", "EXPLORERBAR", "BUTTON", "SPIN"); false when there is no theme
    // or the theme has no such colour.
    bool GetThemeColor(const std::wstring& themeClass, int part, int state, int property, TColor& color);

    // Draws the element in r: the theme's part when styles are in use, else
    // the classic look.
    void DrawElement(HDC dc, TThemedElement element, const RECT& r);

    // Closes the open theme handles; they are opened again when next needed.
    // The application window calls it on WM_THEMECHANGED.
    void UpdateThemes();
    // Theme classes opened (or tried) since the last UpdateThemes.
    int OpenThemeCount() const { return static_cast<int>(themes_.size()); }

private:
    HTHEME Theme(const std::wstring& themeClass);

    std::optional<bool> override_;
    std::map<std::wstring, HTHEME> themes_;
};

// The process's theme services (main thread only).
TThemeServices& ThemeServices();
