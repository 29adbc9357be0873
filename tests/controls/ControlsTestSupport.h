// Helpers of the control library tests: the window tests' DIB with a canvas
// on it, bitmaps from colour lists, and scopes that put injected system
// values back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "common/Handles.h"
#include "controls/forms/FcColors.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "toolkit/core/Registry.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Forms.h"

// The window tests' DIB with a canvas bound to it, read as TColor.
struct Dib : TestDib {
    TCanvas canvas;

    Dib(int w, int h, COLORREF fill = RGB(1, 2, 3)) : TestDib(w, h, fill) { canvas.SetHandle(dc); }
    ~Dib() { canvas.SetHandle(nullptr); }
    void Fill(COLORREF c) {
        RECT r{0, 0, width, height};
        const UniqueBrush b(CreateSolidBrush(c));
        FillRect(dc, &r, b.get());
    }
    // The pixel as a TColor (0x00BBGGRR).
    TColor At(int x, int y) const { return static_cast<TColor>(TestDib::At(x, y)); }
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += At(x, y) == c;
        return n;
    }
};

inline TColor Rgb(TColor c) { return ColorToRGB(c); }

// Colours equal within a small difference per channel.
inline bool Near(TColor a, TColor b, int tolerance = 12) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// A pf24bit bitmap of w x h whose pixel colours come from a function.
inline std::unique_ptr<TBitmap> PatternBitmap(int w, int h, const std::function<TColor(int, int)>& color,
                                              TPixelFormat format = pf24bit) {
    auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y) {
        auto* line = static_cast<uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const TColor c = color(x, y);
            line[3 * x] = GetBValue(c);
            line[3 * x + 1] = GetGValue(c);
            line[3 * x + 2] = GetRValue(c);
        }
    }
    if (format != pf24bit) bmp->SetPixelFormat(format);
    return bmp;
}

// The Windows version the version tests see, for the length of a scope.
class VersionScope {
public:
    VersionScope(int platform, int major, int minor) {
        Win32Platform = platform;
        Win32MajorVersion = major;
        Win32MinorVersion = minor;
    }
    ~VersionScope() { InitWindowsVersion(); }
    VersionScope(const VersionScope&) = delete;
    VersionScope& operator=(const VersionScope&) = delete;
};

// Visual styles forced on or off for the length of a scope.
class ThemeScope {
public:
    explicit ThemeScope(bool on) { ThemeServices().SetThemesEnabledOverride(on); }
    ~ThemeScope() { ThemeServices().SetThemesEnabledOverride(std::nullopt); }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;
};

// Counts the beeps of rejected keys.
struct BeepCounter {
    static inline int beeps = 0;
    static BOOL WINAPI Beep(UINT) {
        ++beeps;
        return TRUE;
    }
    BeepCounter() {
        beeps = 0;
        saved_ = MessageBeepHook;
        MessageBeepHook = &BeepCounter::Beep;
    }
    ~BeepCounter() { MessageBeepHook = saved_; }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

private:
    TBeepFunc saved_;
};

// The theme's colour name under a scratch current-user root.
class SchemeRoot {
public:
    SchemeRoot() : path_(L"Software\\VantrelixTests\\scheme_" + std::to_wstring(GetCurrentProcessId())) {
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, root_.put(), nullptr);
        TRegIniFile::SetDefaultRoot(root_.get());
    }
    ~SchemeRoot() {
        TRegIniFile::SetDefaultRoot(nullptr);
        root_.reset();
        DeleteScratchKey(path_);
    }
    void SetName(const std::wstring& name) {
        UniqueHKey k;
        RegCreateKeyExW(root_.get(), L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, k.put(), nullptr);
        RegSetValueExW(k.get(), L"ColorName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                       static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    }
    SchemeRoot(const SchemeRoot&) = delete;
    SchemeRoot& operator=(const SchemeRoot&) = delete;

private:
    std::wstring path_;
    UniqueHKey root_;
};

// '.' and ',' as the separators for the length of a test.
class FormatScope {
public:
    FormatScope(wchar_t decimal = L'.', wchar_t thousands = L',') : saved_(FormatSettings) {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousands;
    }
    ~FormatScope() { FormatSettings = saved_; }
    FormatScope(const FormatScope&) = delete;
    FormatScope& operator=(const FormatScope&) = delete;

private:
    TFormatSettings saved_;
};
