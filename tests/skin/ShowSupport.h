// What the show and skin-change animation tests share: a form that answers
// the provider's skin commands and notes what it is told, a provider with
// its own skin data whose frame cache is the form's window size in one
// colour, a border window and a dialog hook with shadows and regions, and a
// recorder in place of UpdateLayeredWindow that keeps, besides the image,
// where the window stood and how it was styled at each call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/SnapshotSupport.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"

namespace showtest {

// A plain form standing for a skinned one: answers scmGetProvider, and
// (when skinned) scmIsSkinned and WM_PRINT with its provider's frame cache,
// as a skinned form prints itself; notes each WM_SETREDRAW and whether an
// animation ran whenever it was painted.
class ShowForm : public TForm {
public:
    using TForm::TForm;

    TsSkinProvider* provider = nullptr;
    bool skinned = false;
    std::vector<bool> redraws;
    std::vector<bool> paintedAnimating;
    // Whether the output window covered the form whenever it was painted.
    std::vector<bool> paintedCovered;

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmGetProvider) {
            msg.Result = reinterpret_cast<LRESULT>(provider);
            return;
        }
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmIsSkinned) {
            msg.Result = skinned ? 1 : 0;
            return;
        }
        if (msg.Msg == WM_PRINT && skinned && provider && provider->FCommonData->FCacheBmp) {
            TBitmap* cache = provider->FCommonData->FCacheBmp.get();
            BitBlt(reinterpret_cast<HDC>(msg.WParam), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(),
                   0, 0, SRCCOPY);
            paintedAnimating.push_back(AnimationInProgress);
            return;
        }
        if (msg.Msg == WM_PAINT) {
            paintedAnimating.push_back(AnimationInProgress);
            paintedCovered.push_back(OutputWindow && IsWindowVisible(OutputWindow->Handle()));
        }
        if (msg.Msg == WM_SETREDRAW) redraws.push_back(msg.WParam != 0);
        TForm::WndProc(msg);
    }
};

// A provider with skin data of its own; painting the frame makes the cache
// `cacheExtra` larger than the form's window on each side (the border
// window's margin) and fills it with `frameColor`, opaque.
class ShowProvider : public snaptest::TestProvider {
public:
    explicit ShowProvider(TForm* form) : TestProvider(form), data_(this, true) {
        FCommonData = &data_;
        onPaintFrame = [this] { PaintCache(); };
    }
    TsCommonData& Data() { return data_; }
    uint32_t frameColor = 0xFF2060A0;
    int cacheExtra = 0;
    // AnimationInProgress whenever the frame was painted.
    std::vector<bool> paintedAnimating;
    std::vector<TacAnimEvent> afterAnimation;

    void PaintCache() {
        paintedAnimating.push_back(AnimationInProgress);
        if (!data_.FCacheBmp) return;
        RECT r{};
        GetWindowRect(Form->Handle(), &r);
        const int w = r.right - r.left + 2 * cacheExtra, h = r.bottom - r.top + 2 * cacheExtra;
        data_.FCacheBmp = snaptest::FilledBmp(w, h, frameColor);
    }
    void OnAfter(TacAnimEvent event) { afterAnimation.push_back(event); }

private:
    TsCommonData data_;
};

// A border window whose region is a rectangle one pixel smaller than asked,
// and which notes its paints and updates.
class ShowBorderForm : public snaptest::TestBorderForm {
public:
    int regions = 0;
    std::vector<BYTE> updates;
    // What CreateNewForm made, in order.
    std::vector<HWND> made;
    bool refuseWindow = false;
    HRGN MakeRgn(int NewWidth, int NewHeight) override {
        ++regions;
        return CreateRectRgn(1, 1, NewWidth - 1, NewHeight - 1);
    }
    void CreateNewForm() override {
        if (refuseWindow) return;
        TestBorderForm::CreateNewForm();
        made.push_back(AForm->Handle());
    }
    void UpdateExBordersPos(bool, BYTE Blend) override { updates.push_back(Blend); }
};

// A dialog hook over a plain window, with a shadow; painting makes its
// cache the window's size plus `cacheExtra` on each side in one colour.
class ShowDialog : public snaptest::TestDialogWnd {
public:
    ShowDialog() : data_(nullptr, true) { SkinData = &data_; }
    TsCommonData& Data() { return data_; }
    RECT shadow{};
    int cacheExtra = 0;
    uint32_t frameColor = 0xFF408020;
    std::vector<bool> paintedAnimating;

    void PaintAll() override {
        paintedAnimating.push_back(AnimationInProgress);
        if (!data_.FCacheBmp) return;
        RECT r{};
        GetWindowRect(CtrlHandle, &r);
        data_.FCacheBmp =
            snaptest::FilledBmp(r.right - r.left + 2 * cacheExtra, r.bottom - r.top + 2 * cacheExtra, frameColor);
    }
    void ShadowSize(RECT& R) override { R = shadow; }
    int CaptionHeight(bool CheckSkin) override { return CheckSkin ? caption + 10 : caption; }

private:
    TsCommonData data_;
};

// One call of UpdateLayeredWindow with the window's state at that time.
struct ShowCall {
    HWND wnd = nullptr;
    BYTE alpha = 0;
    SIZE size{};
    RECT windowRect{};
    LONG exStyle = 0;
    bool visible = false;
    bool animating = false;
    bool hasRegion = false;
    std::vector<uint32_t> pixels;
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

// Takes the place of UpdateLayeredWindow for its lifetime.
class ShowRecorder {
public:
    explicit ShowRecorder(bool layered = true) : saved_(LayeredWindowEntries()) {
        Calls().clear();
        LayeredWindowEntries().UpdateLayeredWindow = layered ? &Update : nullptr;
    }
    ~ShowRecorder() { LayeredWindowEntries() = saved_; }
    ShowRecorder(const ShowRecorder&) = delete;
    ShowRecorder& operator=(const ShowRecorder&) = delete;

    static std::vector<ShowCall>& Calls() {
        static std::vector<ShowCall> calls;
        return calls;
    }
    static std::vector<int> Alphas(HWND wnd) {
        std::vector<int> alphas;
        for (const ShowCall& call : Calls())
            if (call.wnd == wnd) alphas.push_back(call.alpha);
        return alphas;
    }
    // The windows called, in the order of their first call.
    static std::vector<HWND> Windows() {
        std::vector<HWND> windows;
        for (const ShowCall& call : Calls()) {
            bool known = false;
            for (HWND w : windows) known = known || w == call.wnd;
            if (!known) windows.push_back(call.wnd);
        }
        return windows;
    }

private:
    static BOOL WINAPI Update(HWND wnd, HDC, POINT*, SIZE* size, HDC source, POINT* sourcePoint, COLORREF,
                              BLENDFUNCTION* blend, DWORD) {
        ShowCall call;
        call.wnd = wnd;
        if (blend) call.alpha = blend->SourceConstantAlpha;
        if (size) call.size = *size;
        GetWindowRect(wnd, &call.windowRect);
        call.exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
        call.visible = IsWindowVisible(wnd) != FALSE;
        call.animating = AnimationInProgress;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        call.hasRegion = GetWindowRgn(wnd, region) != ERROR;
        DeleteObject(region);
        if (auto pixels = snaptest::LayeredSourcePixels(source, sourcePoint, size)) call.pixels = std::move(*pixels);
        Calls().push_back(std::move(call));
        return TRUE;
    }

    TLayeredWindowEntries saved_;
};

}  // namespace showtest
