// The glow mask is drawn with GDI (text only); the blur and the blend work
// on the pixel rows directly.
#include "imaging/TextGlow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/TextPainting.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"

namespace {

// Weights in 16.16 fixed point whose sum is exactly one, so that a uniform
// area keeps its value (255 stays 255: the glow leaves it alone).
constexpr int kWeightShift = 16;
constexpr int kWeightOne = 1 << kWeightShift;
// Gaussian samples are taken for offsets -100..100, so a kernel radius never exceeds 100.
constexpr int kKernelHalf = 100;

struct Kernel {
    int radius = 0;
    std::vector<int> weights;  // index t + radius for t = -radius ... radius
};

// Samples a Gaussian with deviation rho at integer offsets, normalises the samples, trims both
// tails and rounds the rest into integer weights that sum to exactly 65536. For rho 1 the samples
// from 4 outward add up to about 0.0003, and adding the pair at 3 passes 1/510, so the radius is 3
// with seven weights. The radius is never below 1.
Kernel MakeKernel(double rho) {
    float k[2 * kKernelHalf + 1];
    double sum = 0;
    for (int i = 0; i <= 2 * kKernelHalf; ++i) {
        const double x = (i - kKernelHalf) / rho;
        k[i] = static_cast<float>(std::exp(-x * x / 2));
        sum += k[i];
    }
    for (float& w : k) w = static_cast<float>(w / sum);
    // The radius: where the cut tails reach 1/510 (half a level of 255).
    double tail = 0;
    int j = kKernelHalf;
    for (;; --j) {
        tail += 2.0 * k[kKernelHalf + j];
        if (tail >= 1.0 / 510 || j <= 1) break;
    }
    Kernel kernel;
    kernel.radius = j;
    // The kept samples are renormalised so that the trimmed kernel still sums to one before
    // rounding.
    double kept = 0;
    for (int t = -j; t <= j; ++t) kept += k[kKernelHalf + t];
    kernel.weights.resize(static_cast<size_t>(2 * j + 1));
    int total = 0;
    for (int t = -j; t <= j; ++t) {
        const int w = static_cast<int>(std::lround(k[kKernelHalf + t] / kept * kWeightOne));
        kernel.weights[static_cast<size_t>(t + j)] = w;
        total += w;
    }
    // What rounding left over goes to the centre weight.
    kernel.weights[static_cast<size_t>(j)] += kWeightOne - total;
    return kernel;
}

// One line of n values at the given step apart, convolved in place. pad
// holds n + 2 * radius values: the line with its end values repeated.
void BlurLine(uint8_t* line, int n, ptrdiff_t step, const Kernel& kernel, std::vector<uint8_t>& pad) {
    const int r = kernel.radius;
    for (int i = 0; i < r; ++i) pad[static_cast<size_t>(i)] = line[0];
    for (int i = 0; i < n; ++i) pad[static_cast<size_t>(r + i)] = line[i * step];
    for (int i = 0; i < r; ++i) pad[static_cast<size_t>(r + n + i)] = line[(n - 1) * step];
    const int* w = kernel.weights.data();
    const int taps = 2 * r + 1;
    // Sums read the pad copy, so the in-place writes never feed later sums. Values of at most 255
    // under weights summing to 65536 keep each sum within an int.
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = pad.data() + i;
        int sum = 0;
        for (int t = 0; t < taps; ++t) sum += w[t] * p[t];
        line[i * step] = static_cast<uint8_t>(std::clamp(sum >> kWeightShift, 0, 255));
    }
}

uint8_t* MaskRow(TBitmap* bmp, int y) { return static_cast<uint8_t*>(bmp->ScanLine(y)); }

}  // namespace

std::unique_ptr<TBitmap> CreateGreyMask(int width, int height) {
    auto mask = std::make_unique<TBitmap>();
    mask->SetPixelFormat(pf8bit);
    mask->SetHandleType(bmDIB);
    // LOGPALETTE declares a single entry, so 255 more follow it to hold a 256-entry grey ramp in
    // which entry i is grey level i; each mask byte is therefore its brightness.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[255];
    } pal{};
    pal.head.palVersion = 0x300;
    pal.head.palNumEntries = 256;
    PALETTEENTRY* entries = pal.head.palPalEntry;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<BYTE>(i);
        entries[i] = PALETTEENTRY{v, v, v, 0};
    }
    mask->SetSize(width, height);
    mask->SetPalette(CreatePalette(&pal.head));
    // Every pixel starts at 255 (white), which the blend treats as no glow.
    for (int y = 0; y < height; ++y) std::memset(MaskRow(mask.get(), y), 255, static_cast<size_t>(width));
    return mask;
}

void GaussianBlur8(TBitmap* bmp, double radius) {
    // Radius 0 (or not a number) would make every weight 0/0.
    if (!bmp || !(radius > 0) || bmp->PixelFormat() != pf8bit || bmp->HandleType() != bmDIB) return;
    const int w = bmp->Width(), h = bmp->Height();
    if (w < 1 || h < 1) return;
    const Kernel kernel = MakeKernel(radius);
    // One pad serves both passes, sized for the longer of the two line lengths.
    std::vector<uint8_t> pad(static_cast<size_t>(std::max(w, h) + 2 * kernel.radius));
    uint8_t* top = MaskRow(bmp, 0);
    const ptrdiff_t down = -static_cast<ptrdiff_t>(bmp->Stride());  // from one row to the next lower one
    for (int y = 0; y < h; ++y) BlurLine(top + down * y, w, 1, kernel, pad);
    for (int x = 0; x < w; ++x) BlurLine(top + x, h, down, kernel, pad);
}

void PaintTextGlow(TBitmap* bmp, const std::wstring& text, const RECT& r, UINT flags, uint8_t directions, int glowSize,
                   TColor color, std::unique_ptr<TBitmap>& maskBmp) {
    if (!bmp || glowSize <= 0 || bmp->PixelFormat() != pf32bit) return;
    // The margin leaves room around r for the blur to spread: glowSize 3 gives 7 pixels on each
    // side, so a 40 x 12 rectangle gets a 54 x 26 mask.
    const int margin = glowSize + 4;
    const int ww = r.right - r.left + 2 * margin, wh = r.bottom - r.top + 2 * margin;
    if (ww < 1 || wh < 1) return;
    // A cached mask of matching size and format is reused unchanged; text, font, flags and
    // directions are not compared, so only the size and format decide whether it is redrawn.
    if (!maskBmp || maskBmp->Width() != ww || maskBmp->Height() != wh || maskBmp->PixelFormat() != pf8bit) {
        maskBmp = CreateGreyMask(ww, wh);
        TCanvas* canvas = maskBmp->Canvas();
        canvas->Font()->Assign(bmp->Canvas()->Font());
        canvas->Font()->SetColor(clBlack);
        canvas->Brush()->SetStyle(bsClear);
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        const RECT at{margin, margin, margin + r.right - r.left, margin + r.bottom - r.top};
        auto draw = [&](int dx, int dy) {
            RECT moved = at;
            OffsetRect(&moved, dx, dy);
            DrawTextStr(dc, text, moved, flags);
        };
        // Drawing the black text again one pixel off in each chosen direction thickens the mask on
        // that side before the blur.
        if (directions & kGlowLeft) draw(-1, 0);
        if (directions & kGlowUp) draw(0, -1);
        if (directions & kGlowRight) draw(1, 0);
        if (directions & kGlowDown) draw(0, 1);
        draw(0, 0);
        // GdiFlush makes GDI finish its drawing before the blur reads the pixels directly.
        GdiFlush();
        GaussianBlur8(maskBmp.get(), glowSize);
    }
    // ColorToRGB gives red in the low byte, whereas the 32-bit pixels hold blue there.
    const uint32_t c = static_cast<uint32_t>(ColorToRGB(color));
    const int gr = static_cast<int>(c & 0xFF), gg = static_cast<int>((c >> 8) & 0xFF),
              gb = static_cast<int>((c >> 16) & 0xFF);
    const int bw = bmp->Width(), bh = bmp->Height();
    const int ox = r.left - margin, oy = r.top - margin;
    // Clips the mask to the bitmap: with r.left = 2 and margin 7, ox is -5 and the first mask
    // column used is 5.
    const int x0 = std::max(0, -ox), x1 = std::min(ww, bw - ox);
    const int y0 = std::max(0, -oy), y1 = std::min(wh, bh - oy);
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t* maskTop = MaskRow(maskBmp.get(), 0);
    auto* bmpTop = static_cast<uint8_t*>(bmp->ScanLine(0));
    for (int my = y0; my < y1; ++my) {
        const uint8_t* m = maskTop - static_cast<ptrdiff_t>(maskBmp->Stride()) * my;
        // d is offset by ox so that mask column mx lands on bitmap column ox + mx.
        auto* d = reinterpret_cast<uint32_t*>(bmpTop - static_cast<ptrdiff_t>(bmp->Stride()) * (oy + my)) + ox;
        for (int mx = x0; mx < x1; ++mx) {
            const int k = m[mx];
            if (k == 255) continue;
            const uint32_t p = d[mx];
            const int b = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                      rr = static_cast<int>((p >> 16) & 0xFF), a = static_cast<int>(p >> 24);
            // Mask value k weighs the old colour against the glow colour: k = 0 gives the glow
            // colour, and k = 128 on a blue of 255 with glow blue 0 gives 128. Alpha grows toward
            // 255 by the remaining share, so alpha 0 with k = 128 becomes 127.
            const int nb = gb + k * (b - gb) / 255, ng = gg + k * (g - gg) / 255, nr = gr + k * (rr - gr) / 255;
            const int na = a + (255 - k) * (255 - a) / 255;
            d[mx] = static_cast<uint32_t>(na) << 24 | static_cast<uint32_t>(nr) << 16 | static_cast<uint32_t>(ng) << 8 |
                    static_cast<uint32_t>(nb);
        }
    }
}
