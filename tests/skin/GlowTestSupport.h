// A skin manager with one glow mask and a recording layered-window entry,
// shared by the glow tests of both skin test programs.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "skin/data/acGlow.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace glow_test {

// What the glow handed to UpdateLayeredWindow.
struct LayeredCall {
    HWND wnd = nullptr;
    bool movedByCall = false;  // a destination point was given
    SIZE size{};
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    std::vector<uint32_t> pixels;  // size.cx x size.cy from the source origin
};

inline std::vector<LayeredCall>& Calls() {
    static std::vector<LayeredCall> calls;
    return calls;
}

inline TUpdateLayeredWindowProc& RealUpdate() {
    static TUpdateLayeredWindowProc real = nullptr;
    return real;
}

inline BOOL WINAPI RecordingUpdate(HWND wnd, HDC dst, POINT* pos, SIZE* size, HDC src, POINT* srcPos, COLORREF key,
                                   BLENDFUNCTION* blend, DWORD flags) {
    LayeredCall call;
    call.wnd = wnd;
    call.movedByCall = pos != nullptr;
    if (size) call.size = *size;
    if (blend) call.blend = *blend;
    call.flags = flags;
    DIBSECTION dib{};
    HGDIOBJ bitmap = src ? GetCurrentObject(src, OBJ_BITMAP) : nullptr;
    if (size && bitmap && GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits &&
        dib.dsBm.bmBitsPixel == 32) {
        const POINT origin = srcPos ? *srcPos : POINT{0, 0};
        const int height = dib.dsBmih.biHeight;
        const int rows = height < 0 ? -height : height;
        for (int y = 0; y < size->cy; ++y) {
            const int row = origin.y + y;
            const int memoryRow = height < 0 ? row : rows - 1 - row;
            const auto* line = static_cast<const uint32_t*>(dib.dsBm.bmBits) +
                               static_cast<size_t>(memoryRow) * (dib.dsBm.bmWidthBytes / 4);
            for (int x = 0; x < size->cx; ++x) call.pixels.push_back(line[origin.x + x]);
        }
    }
    Calls().push_back(std::move(call));
    return RealUpdate() ? RealUpdate()(wnd, dst, pos, size, src, srcPos, key, blend, flags) : TRUE;
}

// A manager whose BUTTON section has a GLOW0 mask 40 x 40 with borders of
// 12 and a DECOY section with only GLOW and GLOW1; each mask pixel tells its
// place (x in blue, y in green).
class GlowSkin {
public:
    static constexpr int kBorder = 12;

    GlowSkin() {
        InitializeAcGlow();
        bmp_ = CreateBmp32(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                static_cast<uint32_t*>(bmp_->ScanLine(y))[x] =
                    0xFF000000u | static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8;
        Add(L"BUTTON", L"GLOW0");
        Add(L"DECOY", L"GLOW");
        Add(L"DECOY", L"GLOW1");
        RealUpdate() = saved_.UpdateLayeredWindow;
        LayeredWindowEntries().UpdateLayeredWindow = RealUpdate() ? &RecordingUpdate : nullptr;
        Calls().clear();
    }
    ~GlowSkin() {
        ClearGlowEffects(true);
        LayeredWindowEntries() = saved_;
        manager.ma.clear();
    }
    GlowSkin(const GlowSkin&) = delete;
    GlowSkin& operator=(const GlowSkin&) = delete;

    TsSkinManager manager;

private:
    void Add(const wchar_t* section, const wchar_t* name) {
        TsMaskData m;
        m.Bmp = bmp_.get();
        m.ClassName = section;
        m.PropertyName = name;
        m.R = {0, 0, 40, 40};
        m.ImageCount = 1;
        m.WL = m.WT = m.WR = m.WB = kBorder;
        m.Manager = &manager;
        manager.ma.push_back(m);
    }

    const TLayeredWindowEntries saved_ = LayeredWindowEntries();
    std::unique_ptr<TBitmap> bmp_;
};

inline BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The windows of this thread, top-level ones.
inline int ThreadWindowCount() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}

}  // namespace glow_test
