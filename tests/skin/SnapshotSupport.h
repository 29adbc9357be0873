// What the snapshot and animation tests share: small classes over plain
// windows deriving from the declared provider, border window and dialog
// hook, and a spy that takes the place of UpdateLayeredWindow and keeps
// what each call was handed (the window, the constant alpha, the image).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"

namespace snaptest {

// A provider over a plain form: fixed offsets and caption heights, and a
// note of each frame paint.
class TestProvider : public TsSkinProvider {
public:
    explicit TestProvider(TForm* form) : TsSkinProvider(nullptr, Detached{}) { Form = form; }
    int offsetX = 0, offsetY = 0;
    int captionWithSkin = 0, captionPlain = 0;
    RECT shadow{};
    int framePaints = 0;
    std::function<void()> onPaintFrame;

    void PaintFrameCache() override {
        ++framePaints;
        if (onPaintFrame) onPaintFrame();
    }
    int OffsetX() override { return offsetX; }
    int OffsetY() override { return offsetY; }
    int CaptionHeight(bool CheckSkin) override { return CheckSkin ? captionWithSkin : captionPlain; }
    void ShadowSize(RECT& R) override { R = shadow; }
    void CollectRegionCuts() override {}
    HRGN RegionFromCuts(int, int) override { return nullptr; }
    POINT MenuLineOrigin() override { return POINT{}; }
};

// A border window whose own window is a hidden borderless form (Tag -98).
class TestBorderForm : public TacBorderForm {
public:
    int paints = 0;
    int offsetY = 0;
    void PaintAll() override { ++paints; }
    HRGN MakeRgn(int, int) override { return nullptr; }
    void CreateNewForm() override {
        AForm.reset(TCustomForm::New<TForm>(nullptr));
        AForm->SetTag(-98);
        AForm->SetBorderStyle(bsNone);
    }
    int OffsetY() override { return offsetY; }
    void UpdateExBordersPos(bool, BYTE) override {}
};

// A dialog hook over any window.
class TestDialogWnd : public TacDialogWnd {
public:
    int offsetX = 0, offsetY = 0, caption = 0;
    void PaintAll() override {}
    int OffsetX() override { return offsetX; }
    int OffsetY() override { return offsetY; }
    int CaptionHeight(bool) override { return caption; }
    void ShadowSize(RECT& R) override { R = RECT{}; }
    void SetFrameRegion(bool) override {}
};

// One call of UpdateLayeredWindow as the spy saw it.
// The pixels a layered update hands over: Size of the 32-bit DIB selected
// into Source from From on, top row first, 0 outside the bitmap; nothing
// when Source holds no 32-bit DIB.
inline std::optional<std::vector<uint32_t>> LayeredSourcePixels(HDC source, const POINT* from, const SIZE* size) {
    DIBSECTION dib{};
    HGDIOBJ bitmap = source ? GetCurrentObject(source, OBJ_BITMAP) : nullptr;
    if (!size || !bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32 ||
        !dib.dsBm.bmBits)
        return std::nullopt;
    GdiFlush();
    const POINT start = from ? *from : POINT{};
    const int height = dib.dsBm.bmHeight, width = dib.dsBm.bmWidth;
    const bool bottomUp = dib.dsBmih.biHeight > 0;
    std::vector<uint32_t> pixels;
    for (int y = start.y; y < start.y + size->cy; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        const auto* bits =
            static_cast<const uint32_t*>(dib.dsBm.bmBits) + static_cast<size_t>(row) * (dib.dsBm.bmWidthBytes / 4);
        for (int x = start.x; x < start.x + size->cx; ++x) pixels.push_back(x < width && y < height ? bits[x] : 0);
    }
    return pixels;
}

struct LayeredCall {
    HWND wnd = nullptr;
    bool moved = false;
    POINT pos{};
    SIZE size{};
    POINT source{};
    COLORREF key = 0;
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    // AnimationInProgress at the time of the call.
    bool animating = false;
    // The image's pixels from the source point, rows top down (empty when
    // the source held no 32-bit DIB section).
    std::vector<uint32_t> pixels;
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

// Replaces the layered-window entries for its lifetime and notes each call.
class LayeredSpy {
public:
    LayeredSpy() : saved_(LayeredWindowEntries()) {
        Calls().clear();
        LayeredWindowEntries().UpdateLayeredWindow = &Update;
        LayeredWindowEntries().SetLayeredWindowAttributes = &Attributes;
    }
    ~LayeredSpy() { LayeredWindowEntries() = saved_; }
    LayeredSpy(const LayeredSpy&) = delete;
    LayeredSpy& operator=(const LayeredSpy&) = delete;

    static std::vector<LayeredCall>& Calls() {
        static std::vector<LayeredCall> calls;
        return calls;
    }
    std::vector<int> Alphas(HWND wnd = nullptr) const {
        std::vector<int> alphas;
        for (const LayeredCall& call : Calls())
            if (!wnd || call.wnd == wnd) alphas.push_back(call.blend.SourceConstantAlpha);
        return alphas;
    }

private:
    static BOOL WINAPI Update(HWND wnd, HDC, POINT* pos, SIZE* size, HDC source, POINT* sourcePoint, COLORREF key,
                              BLENDFUNCTION* blend, DWORD flags) {
        LayeredCall call;
        call.wnd = wnd;
        if (pos) {
            call.moved = true;
            call.pos = *pos;
        }
        if (size) call.size = *size;
        if (sourcePoint) call.source = *sourcePoint;
        call.key = key;
        if (blend) call.blend = *blend;
        call.flags = flags;
        call.animating = AnimationInProgress;
        DIBSECTION dib{};
        HGDIOBJ bitmap = source ? GetCurrentObject(source, OBJ_BITMAP) : nullptr;
        if (size && bitmap && GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBitsPixel == 32 &&
            dib.dsBm.bmBits) {
            const int height = dib.dsBm.bmHeight, width = dib.dsBm.bmWidth;
            const bool bottomUp = dib.dsBmih.biHeight > 0;
            for (int y = call.source.y; y < call.source.y + size->cy && y < height; ++y) {
                const int row = bottomUp ? height - 1 - y : y;
                const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits) +
                                   static_cast<size_t>(row) * (dib.dsBm.bmWidthBytes / 4);
                for (int x = call.source.x; x < call.source.x + size->cx; ++x)
                    call.pixels.push_back(x < width ? bits[x] : 0);
            }
        }
        Calls().push_back(std::move(call));
        return TRUE;
    }
    static BOOL WINAPI Attributes(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

    TLayeredWindowEntries saved_;
};

// A 32-bit bitmap filled with one whole-pixel value.
inline std::unique_ptr<TBitmap> FilledBmp(int width, int height, uint32_t pixel) {
    std::unique_ptr<TBitmap> bmp = CreateBmp32(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < width; ++x) row[x] = pixel;
    }
    return bmp;
}

inline uint32_t PixelAt(TBitmap* bmp, int x, int y) { return static_cast<uint32_t*>(bmp->ScanLine(y))[x]; }

}  // namespace snaptest
