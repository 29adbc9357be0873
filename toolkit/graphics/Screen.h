// The screen: system fonts, pixel density and desktop metrics.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/graphics/GraphicsObjects.h"

class TCustomForm;
class TWinControl;

// What the screen metrics come from; tests replace it.
struct TScreenPlatform {
    int (*SystemMetric)(int index) = nullptr;
    // The work area of the monitor nearest to a point.
    bool (*WorkAreaNear)(POINT point, RECT* area) = nullptr;
    // The primary monitor's work area.
    bool (*PrimaryWorkArea)(RECT* area) = nullptr;
};

class TScreen : public TObject {
public:
    TScreen();
    ~TScreen() override;

    // Copies of the system's fonts (menu, icon titles, tooltips), read when
    // first used and again after ResetFonts.
    TFont* MenuFont();
    TFont* IconFont();
    TFont* HintFont();
    void ResetFonts();

    int PixelsPerInch() const { return ScreenLogPixels(); }
    // The primary monitor.
    int Width() const;
    int Height() const;
    // The virtual desktop over all monitors.
    int DesktopLeft() const;
    int DesktopTop() const;
    int DesktopWidth() const;
    int DesktopHeight() const;
    RECT WorkAreaRect() const;
    // The work area of the monitor nearest to point.
    RECT MonitorWorkAreaNear(POINT point) const;

    // Test hook: null restores the system.
    void SetPlatform(const TScreenPlatform* platform);

    // The forms of the program, the active one and its active control, and
    // the cursor (defined with the forms, in Forms.cpp).
    int FormCount() const;
    TCustomForm* Forms(int index) const;
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int Cursor() const;
    void SetCursor(int cursor);

private:
    void LoadFonts();

    const TScreenPlatform* platform_;
    std::unique_ptr<TFont> menuFont_;
    std::unique_ptr<TFont> iconFont_;
    std::unique_ptr<TFont> hintFont_;
};

// The process's screen object, created when first used: Screen->MenuFont().
struct TScreenAccess {
    TScreen* operator->() const;
    TScreen& operator*() const { return *operator->(); }
};
inline constexpr TScreenAccess Screen{};
