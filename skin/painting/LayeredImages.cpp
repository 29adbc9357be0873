#include "skin/painting/LayeredImages.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "skin/data/sCommonData.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"

namespace {

// The last picture handed to a layered window here. The same pixels at the
// same size, constant alpha and place, through the same entry point, are
// on the window already and are not handed over again: a border window's
// image is made anew at each frame paint and mostly comes out as before,
// and handing over a form-sized picture is the costly part of the paint.
struct ShownImage {
    HWND wnd = nullptr;
    TUpdateLayeredWindowProc entry = nullptr;
    BYTE alpha = 0;
    // False once the window may show something else: the pixels' store
    // stays for the window's next picture.
    bool shown = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top row first
};

// Windows of any thread (the move timer hands its steps over from its own),
// the one given a picture last at the end.
std::mutex shownLock;
std::vector<ShownImage> shownImages;
constexpr size_t kShownImagesKept = 8;

ShownImage* ShownOn(HWND wnd) {
    for (ShownImage& s : shownImages)
        if (s.wnd == wnd && s.shown) return &s;
    return nullptr;
}

// The window's picture is no longer known; its store is kept. A border
// window gets a picture of its form's size at each step of a resize, and
// fresh memory of that size costs more than copying the picture into it.
void ForgetShown(HWND wnd) {
    std::erase_if(shownImages, [](const ShownImage& s) { return !IsWindow(s.wnd); });
    for (ShownImage& s : shownImages)
        if (s.wnd == wnd) s.shown = false;
}

bool SamePixels(const ShownImage& s, TBitmap* bmp) {
    if (s.width != bmp->Width() || s.height != bmp->Height()) return false;
    const size_t row = static_cast<size_t>(s.width) * 4;
    for (int y = 0; y < s.height; ++y)
        if (std::memcmp(bmp->ScanLine(y), s.pixels.data() + static_cast<size_t>(y) * s.width, row) != 0) return false;
    return true;
}

void RememberShown(HWND wnd, TUpdateLayeredWindowProc entry, BYTE alpha, TBitmap* bmp) {
    ForgetShown(wnd);
    auto it = std::find_if(shownImages.begin(), shownImages.end(), [wnd](const ShownImage& s) { return s.wnd == wnd; });
    if (it == shownImages.end()) {
        if (shownImages.size() >= kShownImagesKept) shownImages.erase(shownImages.begin());
        shownImages.emplace_back().wnd = wnd;
    } else {
        std::rotate(it, it + 1, shownImages.end());
    }
    ShownImage& s = shownImages.back();
    s.entry = entry;
    s.alpha = alpha;
    s.width = bmp->Width();
    s.height = bmp->Height();
    // A store that must grow gets room for a few more steps of a growing
    // window; a smaller picture keeps the store as it is.
    const size_t count = static_cast<size_t>(s.width) * s.height;
    if (count > s.pixels.capacity()) s.pixels.reserve(count + count / 8);
    s.pixels.resize(count);
    const size_t row = static_cast<size_t>(s.width) * 4;
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.pixels.data() + static_cast<size_t>(y) * s.width, bmp->ScanLine(y), row);
    s.shown = true;
}

// Whether Wnd shows Bmp already as it would be shown now.
bool AlreadyShown(HWND wnd, TUpdateLayeredWindowProc entry, BYTE alpha, TBitmap* bmp, const POINT* pos) {
    const ShownImage* s = ShownOn(wnd);
    if (!s || s->entry != entry || s->alpha != alpha) return false;
    RECT r{};
    if (!GetWindowRect(wnd, &r) || r.right - r.left != bmp->Width() || r.bottom - r.top != bmp->Height()) return false;
    if (pos && (pos->x != r.left || pos->y != r.top)) return false;
    return SamePixels(*s, bmp);
}

}  // namespace

void ApplyLayeredBitmap(HWND Wnd, TBitmap* Bmp, BYTE Alpha, const POINT* Pos) {
    std::unique_ptr<TBitmap> own;
    if (!Bmp) {
        RECT r{};
        GetWindowRect(Wnd, &r);
        own = CreateBmp32(r.right - r.left, r.bottom - r.top);
        Bmp = own.get();
        // Nothing of it shows: every pixel transparent.
        for (int y = 0; y < Bmp->Height(); ++y) std::memset(Bmp->ScanLine(y), 0, static_cast<size_t>(Bmp->Width()) * 4);
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, Alpha, AC_SRC_ALPHA};
    const bool layered = (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (!layered) ChangeWindowExStyle(Wnd, WS_EX_LAYERED);
    auto update = LayeredWindowEntries().UpdateLayeredWindow;
    const bool remembered = !own && Bmp->PixelFormat() == pf32bit && Bmp->Width() > 0 && Bmp->Height() > 0;
    {
        const std::lock_guard<std::mutex> lock(shownLock);
        if (!update || !remembered) {
            ForgetShown(Wnd);
        } else {
            GdiFlush();
            if (layered && AlreadyShown(Wnd, update, Alpha, Bmp, Pos)) return;
            ForgetShown(Wnd);
        }
    }
    if (!update) return;
    SIZE size{Bmp->Width(), Bmp->Height()};
    POINT source{0, 0};
    POINT pos = Pos ? *Pos : POINT{};
    WindowDc screen;
    if (update(Wnd, screen.get(), Pos ? &pos : nullptr, &size, Bmp->Canvas()->Handle(), &source, 0x1FFFFFFF, &blend,
               ULW_ALPHA) &&
        remembered) {
        const std::lock_guard<std::mutex> lock(shownLock);
        RememberShown(Wnd, update, Alpha, Bmp);
    }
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
    ChangeWindowExStyle(coverWnd, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);

    std::unique_ptr<TBitmap> image = CreateBmp32(width, height);
    {
        WindowFrameDc source(Wnd);
        BitBlt(image->Canvas()->Handle(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    }
    FillAlphaRect(image.get(), RECT{0, 0, width, height}, 255);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(Wnd, region) != ERROR)
        SetWindowRgn(coverWnd, region, FALSE);  // the window owns the region now
    else
        DeleteObject(region);

    ApplyLayeredBitmap(coverWnd, image.get(), 255, nullptr);
    SetWindowPos(coverWnd, HWND_TOP, r.left, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    return cover;
}
