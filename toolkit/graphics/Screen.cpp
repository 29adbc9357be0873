/*
 * Answers screen metrics and work areas through a table of three function pointers, which defaults
 * to the system calls and can be swapped by tests. The menu, icon and hint fonts are created
 * together on the first request for any of them. ResetFonts re-reads the system values into the
 * same font objects. The single TScreen lives in a function-local static reached through Screen->.
 */
#include "toolkit/graphics/Screen.h"

namespace {

bool SystemWorkAreaNear(POINT point, RECT* area) {
    // MONITOR_DEFAULTTONEAREST means a point off every monitor still maps to one. False comes only
    // from a failed call.
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    *area = info.rcWork;
    return true;
}

int SystemMetric(int index) { return GetSystemMetrics(index); }

bool SystemPrimaryWorkArea(RECT* area) { return SystemParametersInfoW(SPI_GETWORKAREA, 0, area, 0) != FALSE; }

const TScreenPlatform kSystem{&SystemMetric, &SystemWorkAreaNear, &SystemPrimaryWorkArea};

}  // namespace

TScreen::TScreen() : platform_(&kSystem) {}

TScreen::~TScreen() = default;

// Null falls back to kSystem, so platform_ is never null.
void TScreen::SetPlatform(const TScreenPlatform* platform) { platform_ = platform ? platform : &kSystem; }

// Makes all three fonts at once. If a SystemParametersInfo call fails, that font keeps TFont's
// defaults and only its colour is set.
void TScreen::LoadFonts() {
    menuFont_ = std::make_unique<TFont>();
    iconFont_ = std::make_unique<TFont>();
    hintFont_ = std::make_unique<TFont>();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        menuFont_->SetLogFont(metrics.lfMenuFont);
        // The tooltip font is taken from the status-bar font.
        hintFont_->SetLogFont(metrics.lfStatusFont);
    }
    LOGFONTW icon{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(icon), &icon, 0)) iconFont_->SetLogFont(icon);
    menuFont_->SetColor(clMenuText);
    hintFont_->SetColor(clInfoText);
    iconFont_->SetColor(clWindowText);
}

TFont* TScreen::MenuFont() {
    if (!menuFont_) LoadFonts();
    return menuFont_.get();
}

TFont* TScreen::IconFont() {
    if (!iconFont_) LoadFonts();
    return iconFont_.get();
}

TFont* TScreen::HintFont() {
    if (!hintFont_) LoadFonts();
    return hintFont_.get();
}

void TScreen::ResetFonts() {
    // Fonts that were never loaded need no refresh, and the next request loads them fresh.
    if (!menuFont_) return;
    // Keep the objects (callers may hold them) and refresh their values.
    auto menu = std::move(menuFont_), icon = std::move(iconFont_), hint = std::move(hintFont_);
    LoadFonts();
    menu->Assign(menuFont_.get());
    icon->Assign(iconFont_.get());
    hint->Assign(hintFont_.get());
    menuFont_ = std::move(menu);
    iconFont_ = std::move(icon);
    hintFont_ = std::move(hint);
}

int TScreen::Width() const { return platform_->SystemMetric(SM_CXSCREEN); }
int TScreen::Height() const { return platform_->SystemMetric(SM_CYSCREEN); }
int TScreen::DesktopLeft() const { return platform_->SystemMetric(SM_XVIRTUALSCREEN); }
int TScreen::DesktopTop() const { return platform_->SystemMetric(SM_YVIRTUALSCREEN); }
int TScreen::DesktopWidth() const { return platform_->SystemMetric(SM_CXVIRTUALSCREEN); }
int TScreen::DesktopHeight() const { return platform_->SystemMetric(SM_CYVIRTUALSCREEN); }

RECT TScreen::WorkAreaRect() const {
    RECT area{0, 0, Width(), Height()};
    // The result of PrimaryWorkArea is not checked. If the call leaves area unwritten, the full
    // primary screen size set above is returned.
    platform_->PrimaryWorkArea(&area);
    return area;
}

RECT TScreen::MonitorWorkAreaNear(POINT point) const {
    RECT area{};
    // A failed lookup falls back to the primary monitor's work area.
    if (!platform_->WorkAreaNear(point, &area)) area = WorkAreaRect();
    return area;
}

TScreen* TScreenAccess::operator->() const {
    // Created on first use; C++ makes that initialisation happen once even across threads.
    static TScreen screen;
    return &screen;
}
