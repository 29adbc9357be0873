#include "skin/data/acGlow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "imaging/AlphaComposition.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

TacGlowEffects GlowEffects;
BLENDFUNCTION GlowBlend{};

namespace {

// The tag by which the skin library knows its own auxiliary windows.
constexpr intptr_t kAuxiliaryWindowTag = -98;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool ManagerDestroying(const TsSkinManager* manager) { return manager && manager->HasState(csDestroying); }

// The w x h part of bmp at (x, y) as a new bitmap.
std::unique_ptr<TBitmap> CutOut(TBitmap* bmp, int x, int y, int w, int h) {
    auto part = CreateBmp32(std::max(w, 0), std::max(h, 0));
    for (int row = 0; row < part->Height(); ++row) {
        const int src = y + row;
        if (src < 0 || src >= bmp->Height()) continue;
        auto* d = static_cast<uint32_t*>(part->ScanLine(row));
        const auto* s = static_cast<const uint32_t*>(bmp->ScanLine(src));
        for (int col = 0; col < part->Width(); ++col) {
            const int sx = x + col;
            d[col] = sx >= 0 && sx < bmp->Width() ? s[sx] : 0;
        }
    }
    return part;
}

}  // namespace

TacGlowEffect::TacGlowEffect() = default;

TacGlowEffect::~TacGlowEffect() {
    if (!Wnd) return;
    Wnd->WindowProc = OldWndProc;
    if (ManagerDestroying(SkinManager) || !Wnd->HandleAllocated())
        Wnd->Free();
    else
        Wnd->Release();
    Wnd = nullptr;
}

void TacGlowEffect::CreateAlphaBmp(int width, int height) {
    AlphaBmp = CreateBmp32(std::max(width, 0), std::max(height, 0));
    for (int y = 0; y < AlphaBmp->Height(); ++y)
        std::memset(AlphaBmp->ScanLine(y), 0, static_cast<size_t>(AlphaBmp->Width()) * 4);
    if (MaskIndex < 0 || !SkinManager || MaskIndex >= static_cast<int>(SkinManager->ma.size())) return;
    const RECT whole{0, 0, AlphaBmp->Width(), AlphaBmp->Height()};
    DrawMaskRect(AlphaBmp.get(), whole, EmptyCacheInfo, SkinManager->ma[static_cast<size_t>(MaskIndex)], 0, false);
}

void TacGlowEffect::NewWndProc(TMessage& message) {
    if (message.Msg == WM_NCHITTEST) {
        message.Result = HTTRANSPARENT;
        return;
    }
    if (OldWndProc) OldWndProc(message);
}

void TacGlowEffect::Show(const RECT& r, const RECT& realRect, int, HWND wndHandle) {
    if (Wnd) return;
    Wnd = TCustomForm::New<TForm>(nullptr);
    Wnd->SetTag(kAuxiliaryWindowTag);
    OldWndProc = Wnd->WindowProc;
    Wnd->WindowProc = TWndMethod::Of<&TacGlowEffect::NewWndProc>(this);
    Wnd->SetMouseCapture(false);
    Wnd->SetBorderStyle(bsNone);
    Wnd->SetVisible(false);

    const bool haveMask = SkinManager && SkinManager->IsValidImgIndex(MaskIndex);
    // The glow reaches out by its picture's margins, and never further than
    // the picture itself: the window and its image are made that large.
    int l = 0, t = 0, rt = 0, b = 0;
    // Nor does the glow margin take it further: one below zero draws the
    // glow outwards by as much as the picture holds beyond its margins, no
    // more (without a picture, not at all).
    int lowest = 0;
    if (haveMask) {
        l = SkinManager->MaskWidthLeft(MaskIndex);  // first: it gives a mask without states one
        const TsMaskData& glowMask = SkinManager->ma[static_cast<size_t>(MaskIndex)];
        const int stateWidth = std::max(MaskStateWidth(glowMask), 0);
        const int stateHeight = std::max(MaskStateHeight(glowMask), 0);
        l = std::clamp(l, 0, stateWidth);
        t = std::clamp(SkinManager->MaskWidthTop(MaskIndex), 0, stateHeight);
        rt = std::clamp(SkinManager->MaskWidthRight(MaskIndex), 0, stateWidth);
        b = std::clamp(SkinManager->MaskWidthBottom(MaskIndex), 0, stateHeight);
        lowest = std::max({l - stateWidth, rt - stateWidth, t - stateHeight, b - stateHeight});
    }
    // A margin so large that the glow has no area is taken as the least
    // that has none.
    const int64_t across = std::max(int64_t{Width(r)} + l + rt, int64_t{Height(r)} + t + b);
    const int none = static_cast<int>(std::clamp<int64_t>((across + 1) / 2, lowest, INT_MAX / 4));
    const int m = std::clamp(Margin, lowest, none);
    int w = Width(r) + l + rt - 2 * m;
    int h = Height(r) + t + b - 2 * m;
    CreateAlphaBmp(w, h);

    int dx = 0, dy = 0;
    if (Width(realRect) != Width(r) || Height(realRect) != Height(r)) {
        dx = realRect.left != 0 ? l + realRect.left - m : 0;
        dy = realRect.top != 0 ? t + realRect.top - m : 0;
        const int rightCut = Width(r) == realRect.right ? 0
                             : dx != 0                  ? w - dx - Width(realRect)
                                                        : Width(r) + rt - Width(realRect) - m;
        const int bottomCut = Height(r) == realRect.bottom ? 0
                              : dy != 0                    ? h - dy - Height(realRect)
                                                           : Height(r) + b - Height(realRect) - m;
        w -= dx + rightCut;
        h -= dy + bottomCut;
        if (dx != 0 || dy != 0) AlphaBmp = CutOut(AlphaBmp.get(), dx, dy, w, h);
    }

    Wnd->SetBounds(r.left + dx + m - l, r.top + dy + m - t, std::max(w, 0), std::max(h, 0));
    HWND glow = Wnd->Handle();
    if (GetWindowLongPtrW(wndHandle, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        Wnd->SetFormStyle(fsStayOnTop);
        glow = Wnd->Handle();
        SetWindowPos(glow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        HWND before = GetWindow(wndHandle, GW_HWNDPREV);
        SetWindowPos(glow, before ? before : wndHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ChangeWindowExStyle(glow, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    SetWindowPos(glow, nullptr, r.left + dx + m - l, r.top + dy + m - t, 0, 0,
                 SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOZORDER);
    if (const TUpdateLayeredWindowProc update = LayeredWindowEntries().UpdateLayeredWindow) {
        WindowDc screen;
        SIZE size{w, h};
        POINT origin{0, 0};
        update(glow, screen.get(), nullptr, &size, AlphaBmp->Canvas()->Handle(), &origin, 0, &GlowBlend, ULW_ALPHA);
    }
    ShowWindow(glow, SW_SHOWNOACTIVATE);
    AlphaBmp.reset();
}

int ShowGlowEffect(const RECT& r, const RECT& realRect, const std::wstring& skinSection, const std::wstring& maskName,
                   int margin, int alpha, HWND wndHandle, TsSkinManager* manager) {
    if (!LayeredWindowsAvailable()) return -1;
    auto glow = std::make_unique<TacGlowEffect>();
    glow->SkinManager = manager ? manager : DefaultSkinManager;
    if (!glow->SkinManager) return -1;
    const int maskIndex = glow->SkinManager->GetMaskIndex(skinSection, maskName + L"0");
    if (maskIndex < 0) return -1;
    GlowEffects.push_back(std::move(glow));
    TacGlowEffect* shown = GlowEffects.back().get();
    shown->Margin = margin;
    shown->MaskIndex = maskIndex;
    shown->Show(r, realRect, alpha, wndHandle);
    return static_cast<int>(GlowEffects.size()) - 1;
}

void HideGlowEffect(int index) {
    if (index < 0 || index >= static_cast<int>(GlowEffects.size())) return;
    GlowEffects[static_cast<size_t>(index)].reset();
}

void ClearGlowEffects(bool restoreWindows) {
    // The list is taken out before any window goes: a window's destruction
    // may clear the list again (a dialog hook's destructor does) or show a
    // new glow, which then keeps its place in the empty list.
    TacGlowEffects glows;
    glows.swap(GlowEffects);
    for (auto& glow : glows) {
        if (!glow || !glow->Wnd) continue;
        // Freed at once in both cases; restoring first only matters to a
        // window that outlives its glow, which none does here.
        if (restoreWindows) glow->Wnd->WindowProc = glow->OldWndProc;
        TForm* wnd = glow->Wnd;
        glow->Wnd = nullptr;
        wnd->Free();
    }
}

void InitializeAcGlow() { GlowBlend = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}; }

void FinalizeAcGlow() {
    ClearGlowEffects(false);
    GlowEffects.shrink_to_fit();
}
