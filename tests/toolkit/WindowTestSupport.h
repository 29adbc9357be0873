// Helpers for the window tests: a 32-bit DIB to paint into, the pump
// (tests/support/Pump.h) and the taskbar windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Pump.h"  // Pump, PumpUntil
#include "toolkit/windows/Forms.h"

// A top-down 32-bit DIB selected into a memory DC.
struct TestDib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    TestDib(int w, int h, COLORREF fill = RGB(1, 2, 3)) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ~TestDib() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const {
        GdiFlush();
        uint32_t v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// Top-level windows of this process that are visible and would have a
// taskbar button: unowned, not tool windows (or app windows).
inline std::vector<HWND> TaskbarWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
            const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
            const bool button =
                (ex & WS_EX_APPWINDOW) || (!(ex & WS_EX_TOOLWINDOW) && GetWindow(w, GW_OWNER) == nullptr);
            if (button) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A record of what happened, in order.
struct EventLog {
    std::vector<std::wstring> entries;
    void Add(const std::wstring& s) { entries.push_back(s); }
    std::wstring Joined() const {
        std::wstring r;
        for (auto& e : entries) r += (r.empty() ? L"" : L",") + e;
        return r;
    }
};
