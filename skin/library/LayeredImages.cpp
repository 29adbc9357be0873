/*
 * Pushes 32-bit bitmaps to layered windows and builds borderless cover forms that show a frozen
 * copy of another window. MakeCoverForm copies the target's whole window area, frame included,
 * into a bitmap and makes it opaque. It then copies the target's window region and displays the
 * image through ApplyLayeredBitmap. That function makes the window layered when needed and calls
 * UpdateLayeredWindow with per-pixel alpha.
 */
#include "skin/library/LayeredImages.h"

#include <cstring>

#include "imaging/AlphaComposition.h"
#include "skin/library/sCommonData.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

void ApplyLayeredBitmap(HWND Wnd, TBitmap* Bmp, BYTE Alpha, const POINT* Pos) {
    std::unique_ptr<TBitmap> own;
    // A null Bmp is replaced by a fully transparent bitmap of the window's size, which hides the
    // window while keeping it layered.
    if (!Bmp) {
        RECT r{};
        GetWindowRect(Wnd, &r);
        own = CreateBmp32(r.right - r.left, r.bottom - r.top);
        Bmp = own.get();
        // Nothing of it shows: every pixel transparent.
        for (int y = 0; y < Bmp->Height(); ++y) std::memset(Bmp->ScanLine(y), 0, static_cast<size_t>(Bmp->Width()) * 4);
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, Alpha, AC_SRC_ALPHA};
    // UpdateLayeredWindow works only on a window with WS_EX_LAYERED, so the style is added when
    // missing.
    if (!(GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED)) ChangeWindowExStyle(Wnd, WS_EX_LAYERED);
    auto update = LayeredWindowEntries().UpdateLayeredWindow;
    // Without the entry point nothing is drawn, though the window is already layered.
    if (!update) return;
    SIZE size{Bmp->Width(), Bmp->Height()};
    POINT source{0, 0};
    // A null Pos passes a null destination, so the window keeps its position.
    POINT pos = Pos ? *Pos : POINT{};
    WindowDc screen;
    update(Wnd, screen.get(), Pos ? &pos : nullptr, &size, Bmp->Canvas()->Handle(), &source, 0x1FFFFFFF, &blend,
           ULW_ALPHA);
}

TOwnedComponent<TForm> MakeCoverForm(HWND Wnd) {
    RECT r{};
    GetWindowRect(Wnd, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    TOwnedComponent<TForm> cover(TCustomForm::New<TForm>(nullptr));
    cover->SetTag(kAuxWindowTag);
    cover->SetBorderStyle(bsNone);
    cover->SetBoundsRect(r);
    const HWND coverWnd = cover->Handle();
    // WS_EX_NOACTIVATE and WS_EX_TOOLWINDOW keep the cover from taking activation and off the
    // taskbar.
    ChangeWindowExStyle(coverWnd, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);

    std::unique_ptr<TBitmap> image = CreateBmp32(width, height);
    {
        WindowFrameDc source(Wnd);
        BitBlt(image->Canvas()->Handle(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    }
    // BitBlt from a window DC leaves the alpha bytes undefined, so every pixel is made opaque
    // before the per-pixel-alpha update.
    FillAlphaRect(image.get(), RECT{0, 0, width, height}, 255);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(Wnd, region) != ERROR)
        SetWindowRgn(coverWnd, region, FALSE);  // the window owns the region now
    else
        DeleteObject(region);

    ApplyLayeredBitmap(coverWnd, image.get(), 255, nullptr);
    // SWP_NOSIZE keeps the size SetBoundsRect already gave. The cover is shown on top at the
    // target's screen position without being activated.
    SetWindowPos(coverWnd, HWND_TOP, r.left, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    return cover;
}
