/*
 * Adjusts colours and 32-bit bitmaps pixel by pixel. Colour values (red lowest) and pixels (blue
 * lowest) both pass through the Rgb triple, so hue, saturation and mixing use the same arithmetic
 * for either. EachPixel scans a whole bitmap, and EachCopiedPixel scans a source rectangle clipped
 * to both bitmaps. A routine draws nothing unless its destination is a non-empty 32-bit bitmap.
 * The adjustments keep the destination's alpha byte, while the copies set it.
 */
#include "imaging/ColorAdjustment.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Rounding to nearest, halves to even (the default rounding mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

uint8_t RoundByte(double v) { return static_cast<uint8_t>(std::clamp(RoundEven(v), 0, 255)); }

uint32_t* Row(TBitmap* bmp, int y) { return static_cast<uint32_t*>(bmp->ScanLine(y)); }

bool Is32(const TBitmap* bmp) { return bmp && bmp->PixelFormat() == pf32bit && !bmp->Empty(); }

struct Rgb {
    int r, g, b;
};

// Works in the HSV model with v the largest channel. The 60 / delta scaling cancels v in the
// differences, giving 60 * (g - b) / delta when red is largest. For example, (255, 0, 0) turned by
// 120 gives h 0, h2 120, i 2 and f 0, so p 0, q 255 and t 0, and the result is (0, 255, 0).
Rgb TurnHue(Rgb c, int amount) {
    const int v = std::max({c.r, c.g, c.b});
    const int delta = v - std::min({c.r, c.g, c.b});
    const double s = v == 0 ? 0.0 : static_cast<double>(delta) / v;
    // Greys and black have no hue: r, g and b all equal v, so the colour comes back unchanged.
    if (s == 0) return {v, c.g, c.b};
    const double f60 = 60.0 / delta;
    const double rr = v - c.r * f60, gg = v - c.g * f60, bb = v - c.b * f60;
    double h = v == c.r ? bb - gg : v == c.g ? 120 + rr - bb : 240 + gg - rr;
    if (h < 0) h += 360;
    int h2 = RoundEven(h + amount) % 360;
    if (h2 < 0) h2 += 360;  // a negative turn lands in 0 ... 359 as well
    const double hh = h2 / 60.0;
    const int i = RoundEven(std::trunc(hh));
    const double f = hh - i;
    const double p = std::clamp(v * (1 - s), 0.0, 255.0);
    const double q = std::clamp(v * (1 - s * f), 0.0, 255.0);
    const double t = std::clamp(v * (1 - s * (1 - f)), 0.0, 255.0);
    double r, g, b;
    switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return {RoundByte(r), RoundByte(g), RoundByte(b)};
}

// Each channel moves away from the mean by amount percent of its distance from it: (200, 100, 0)
// with 50 gives (250, 100, 0), the last clamped from -50; -100 makes every channel the mean, a
// grey.
Rgb ChangeSaturation(Rgb c, int amount) {
    const double m = (c.r + c.g + c.b) / 3.0;
    auto one = [&](int ch) { return static_cast<int>(RoundByte(ch - (m - ch) * amount / 100.0)); };
    return {one(c.r), one(c.g), one(c.b)};
}

// OfColor/ToColor and OfPixel/ToPixel convert the two byte orders to the same Rgb; the To
// functions carry over the high byte of the value they are given.
Rgb OfColor(TColor c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }
TColor ToColor(Rgb c, TColor high) {
    return static_cast<TColor>((static_cast<uint32_t>(high) & 0xFF000000u) | static_cast<uint32_t>(c.r) |
                               static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16);
}
Rgb OfPixel(uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
uint32_t ToPixel(Rgb c, uint32_t old) {
    return (old & 0xFF000000u) | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

template <class F>
void EachPixel(TBitmap* bmp, F f) {
    if (!Is32(bmp)) return;
    for (int y = 0; y < bmp->Height(); ++y) {
        uint32_t* row = Row(bmp, y);
        for (int x = 0; x < bmp->Width(); ++x) row[x] = f(row[x]);
    }
}

bool IsGrey(uint32_t p) {
    const Rgb c = OfPixel(p);
    return c.r == c.g && c.r == c.b;
}

// srcRect held to src (inclusive); x and y follow a cut left or top edge.
bool LimitSource(TBitmap* src, RECT& r, int& x, int& y) {
    // A cut left or top edge shifts the destination by the same amount, so the pixels that remain
    // keep their places: left -3 at x 10 gives left 0 and x 13.
    if (r.left < 0) x -= r.left, r.left = 0;
    if (r.top < 0) y -= r.top, r.top = 0;
    r.right = std::min<LONG>(r.right, src->Width() - 1);
    r.bottom = std::min<LONG>(r.bottom, src->Height() - 1);
    return r.right >= r.left && r.bottom >= r.top;
}

// Calls f(dstPixel, srcPixel) for srcRect (inclusive, limited to src) placed
// at (x, y) of dst, skipping what falls outside dst.
template <class F>
void EachCopiedPixel(TBitmap* dst, TBitmap* src, int x, int y, RECT r, F f) {
    if (!Is32(dst) || !Is32(src) || !LimitSource(src, r, x, y)) return;
    const int w = dst->Width(), h = dst->Height();
    for (int sy = r.top; sy <= r.bottom; ++sy) {
        const int dy = y + sy - r.top;
        if (dy < 0) continue;
        // Destination rows only increase, so the first row past the bottom ends the loop, while
        // rows above the top are skipped; columns are handled the same way.
        if (dy >= h) break;
        const uint32_t* s = Row(src, sy);
        uint32_t* d = Row(dst, dy);
        for (int sx = r.left; sx <= r.right; ++sx) {
            const int dx = x + sx - r.left;
            if (dx < 0) continue;
            if (dx >= w) break;
            f(d[dx], s[sx], dx, dy);
        }
    }
}

uint8_t Channel(uint32_t p, int shift) { return static_cast<uint8_t>((p >> shift) & 0xFF); }

// A 32-bit copy of a glyph of any format; converted pixels get alpha 0.
std::unique_ptr<TBitmap> Copy32(TBitmap* glyph) {
    auto g = std::make_unique<TBitmap>();
    g->Assign(glyph);
    if (g->PixelFormat() == pf32bit) return g;
    g->SetPixelFormat(pf32bit);
    for (int y = 0; y < g->Height(); ++y) {
        uint32_t* row = Row(g.get(), y);
        // Clearing alpha makes each converted pixel equal to ColorToPixel of its colour, the form
        // the key copies compare against.
        for (int x = 0; x < g->Width(); ++x) row[x] &= 0x00FFFFFF;
    }
    return g;
}

}  // namespace

TColor ChangeColorSaturation(TColor color, int amount) {
    if (amount == 0) return color;
    return ToColor(ChangeSaturation(OfColor(color), amount), color);
}

TColor ChangeColorHue(int amount, TColor color) {
    // A zero turn returns the colour itself instead of going through the HSV round trip, which
    // rounds.
    if (amount == 0) return color;
    return ToColor(TurnHue(OfColor(color), amount), color);
}

TColor MixColors(TColor color1, TColor color2, double k) {
    const Rgb a = OfColor(color1), b = OfColor(color2);
    // k 1 gives color1 and k 0 gives color2; k 0.25 of 200 and 100 gives 125.
    auto one = [&](int x, int y) { return static_cast<int>(RoundByte(k * x + (1 - k) * y)); };
    return ToColor({one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)}, color1);
}

void GrayscaleBitmap32(TBitmap* bmp) {
    EachPixel(bmp, [](uint32_t p) {
        // The integer mean truncates: (10, 20, 31) gives 20.
        const uint32_t v = (Channel(p, 0) + Channel(p, 8) + Channel(p, 16)) / 3;
        return (p & 0xFF000000u) | v << 16 | v << 8 | v;
    });
}

void ChangeBitmapHue(TBitmap* bmp, int amount) {
    EachPixel(bmp, [amount](uint32_t p) {
        // The key pixel is left as it is so that a later key copy still drops it; greys have no
        // hue to turn.
        if (p == kKeyPixel || IsGrey(p)) return p;
        return ToPixel(TurnHue(OfPixel(p), amount), p);
    });
}

void ChangeBitmapSaturation(TBitmap* bmp, int amount) {
    EachPixel(bmp, [amount](uint32_t p) {
        if (p == kKeyPixel || IsGrey(p)) return p;
        return ToPixel(ChangeSaturation(OfPixel(p), amount), p);
    });
}

void MixBitmapWithColor(TBitmap* bmp, TColor color, double k) {
    // ColorToRGB first turns a system colour into its RGB value. k 1 keeps the pixel and k 0 gives
    // the colour; k 0.5 with 200 against 100 gives 150.
    const Rgb c = OfColor(ColorToRGB(color));
    EachPixel(bmp, [&](uint32_t p) {
        if (p == kKeyPixel) return p;
        const Rgb s = OfPixel(p);
        auto one = [k](int pc, int cc) { return static_cast<int>(RoundByte(k * (pc - cc) + cc)); };
        return ToPixel({one(s.r, c.r), one(s.g, c.g), one(s.b, c.b)}, p);
    });
}

void BlendWithColorByMask(TBitmap* bmp, TBitmap* mask, TColor color) {
    if (!Is32(bmp) || !Is32(mask) || bmp->Width() != mask->Width() || bmp->Height() != mask->Height()) return;
    const uint32_t c = ColorToPixel(ColorToRGB(color));
    for (int y = 0; y < bmp->Height(); ++y) {
        uint32_t* row = Row(bmp, y);
        const uint32_t* m = Row(mask, y);
        for (int x = 0; x < bmp->Width(); ++x) {
            uint32_t out = row[x] & 0xFF000000u;
            // Each colour channel takes the mask's byte of that channel as its own weight, and the
            // pixel's alpha byte stays.
            for (int shift = 0; shift < 24; shift += 8) {
                const int cc = Channel(c, shift);
                out |= static_cast<uint32_t>(ChannelBlend(cc, Channel(row[x], shift), Channel(m[x], shift))) << shift;
            }
            row[x] = out;
        }
    }
}

void BlendBitmapsByMask(TBitmap*& dst, TBitmap* bmp1, TBitmap* bmp2, TBitmap* mask, int16_t factor) {
    if (!Is32(dst) || !Is32(bmp1) || !Is32(bmp2)) return;
    if (bmp1->Width() != bmp2->Width() || bmp1->Height() != bmp2->Height()) return;
    if (mask && (!Is32(mask) || mask->Width() != bmp1->Width() || mask->Height() != bmp1->Height())) return;
    // Only the part of bmp1 that fits dst from the top-left corner is blended, and a mask byte,
    // when there is a mask, replaces factor channel by channel.
    const int w = std::min(bmp1->Width(), dst->Width()), h = std::min(bmp1->Height(), dst->Height());
    const int weight = std::clamp<int>(factor, 0, 255);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = Row(dst, y);
        const uint32_t* a = Row(bmp1, y);
        const uint32_t* b = Row(bmp2, y);
        const uint32_t* m = mask ? Row(mask, y) : nullptr;
        for (int x = 0; x < w; ++x) {
            uint32_t out = d[x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int wgt = m ? Channel(m[x], shift) : weight;
                out |= static_cast<uint32_t>(ChannelBlend(Channel(b[x], shift), Channel(a[x], shift), wgt)) << shift;
            }
            d[x] = out;
        }
    }
}

void BlendRoundedFadeRect(TBitmap* bmp, const RECT& r, int keep, TColor color, int depth, int radius) {
    if (!Is32(bmp)) return;
    RECT area = r;
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, bmp->Width());
    area.bottom = std::min<LONG>(area.bottom, bmp->Height());
    const int w = area.right - area.left, h = area.bottom - area.top;
    // An area wholly outside the bitmap leaves w or h not positive.
    if (w <= 0 || h <= 0) return;
    auto copy = CreateBmp32(w, h);
    auto mask = CreateBmp32(w, h);
    BitBlt(copy->Canvas()->Handle(), 0, 0, w, h, bmp->Canvas()->Handle(), area.left, area.top, SRCCOPY);
    const int half = std::min(w, h) / 2;
    // Depth and radius are held to half the shorter side so the rings never cross: a 20 x 10 area
    // allows 5.
    depth = std::clamp(depth, 0, half);
    radius = std::clamp(radius, 0, half);
    const int m = std::clamp(keep, 0, 100) * 255 / 100;
    HDC dc = mask->Canvas()->Handle();
    {
        SavedDcState state(dc);
        SelectObject(dc, GetStockObject(NULL_PEN));
        // With a clear pen a rounded rectangle fills one pixel less on the
        // right and bottom: the +1 covers the inset area exactly.
        auto ring = [&](int inset, int level) {
            UniqueBrush brush(CreateSolidBrush(RGB(level, level, level)));
            SelectionScope selected(dc, brush.get());
            RoundRect(dc, inset, inset, w - inset + 1, h - inset + 1, radius, radius);
        };
        // The mask is painted as nested rounded rectangles one pixel apart, each covering the
        // inside of the one before it: 255 at the edge, levels falling evenly over depth rings,
        // and m for the rest. With keep 40 (m 102) and depth 2, the levels are 255, 204, 153 and
        // then 102.
        ring(0, 255);
        for (int j = 1; j <= depth; ++j) ring(j, m + RoundEven((255.0 - m) / (depth + 1) * (depth - j + 1)));
        ring(depth + 1, m);
    }
    // The copy is blended with the colour through the mask and written back over the area, so the
    // edge keeps its pixels while the middle keeps keep percent of them.
    BlendWithColorByMask(copy.get(), mask.get(), color);
    BitBlt(bmp->Canvas()->Handle(), area.left, area.top, w, h, copy->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void CopyOpaquePixels(TBitmap* dst, TBitmap* src, int x, int y, TColor transColor) {
    if (!dst || !src || src->Empty()) return;
    const RECT whole{0, 0, src->Width() - 1, src->Height() - 1};
    // The key has alpha 0, so a 32-bit source pixel is dropped only when its alpha is 0 as well as
    // its colour matching.
    const uint32_t key = ColorToPixel(transColor);
    if (src->PixelFormat() == pf32bit) {
        EachCopiedPixel(dst, src, x, y, whole, [key](uint32_t& d, uint32_t s, int, int) {
            if (s != key) d = s | 0xFF000000u;
        });
        return;
    }
    // Other formats are read as 24-bit rows of blue, green and red bytes. The conversion changes
    // the caller's bitmap, and it happens even when dst is not 32-bit.
    src->SetPixelFormat(pf24bit);
    if (!Is32(dst)) return;
    const int w = dst->Width(), h = dst->Height();
    for (int sy = 0; sy < src->Height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= h) continue;
        const uint8_t* s = static_cast<const uint8_t*>(src->ScanLine(sy));
        uint32_t* d = Row(dst, dy);
        for (int sx = 0; sx < src->Width(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= w) continue;
            const uint32_t p = s[3 * sx] | s[3 * sx + 1] << 8 | static_cast<uint32_t>(s[3 * sx + 2]) << 16;
            if (p != key) d[dx] = p | 0xFF000000u;
        }
    }
}

void CopyRectSkipColor(TBitmap* dst, TBitmap* src, int x, int y, const RECT& srcRect, TColor transColor,
                       const TCacheInfo&) {
    const uint32_t key = ColorToPixel(transColor);
    EachCopiedPixel(dst, src, x, y, srcRect, [key](uint32_t& d, uint32_t s, int, int) {
        if (s != key) d = s;
    });
}

void CopyKeyedRectWithBg(TBitmap* dst, TBitmap* src, int x, int y, const RECT& srcRect, uint32_t transColor,
                         const TCacheInfo& cacheInfo, bool useCache) {
    TBitmap* bg = cacheInfo.Bmp;
    if (useCache && cacheInfo.Ready && Is32(bg)) {
        // When the background bitmap is dst itself, a key pixel already shows the background, so
        // it is left alone.
        const bool self = bg == dst;
        const int bw = bg->Width(), bh = bg->Height();
        EachCopiedPixel(dst, src, x, y, srcRect, [&](uint32_t& d, uint32_t s, int dx, int dy) {
            if (s != transColor) {
                d = s | 0xFF000000u;
            } else if (!self) {
                // The cache offsets map dst coordinates into the background bitmap; a position
                // outside it leaves the pixel as it was.
                const int bx = dx + cacheInfo.X, by = dy + cacheInfo.Y;
                if (bx >= 0 && by >= 0 && bx < bw && by < bh) d = Row(bg, by)[bx] | 0xFF000000u;
            }
        });
    } else if (cacheInfo.Ready) {
        EachCopiedPixel(dst, src, x, y, srcRect, [&](uint32_t& d, uint32_t s, int, int) {
            if (s != transColor) d = s;
        });
    } else {
        // Not Ready: key pixels become the fill colour, opaque, while the rest keep their source
        // alpha.
        const uint32_t fill = ColorToPixel(ColorToRGB(cacheInfo.FillColor)) | 0xFF000000u;
        EachCopiedPixel(dst, src, x, y, srcRect,
                        [&](uint32_t& d, uint32_t s, int, int) { d = s != transColor ? s : fill; });
    }
}

void BlendBitmapKeyed(TBitmap* dst, int x, int y, TBitmap* src, const RECT& srcRect, double k, uint32_t transColor) {
    EachCopiedPixel(dst, src, x, y, srcRect, [&](uint32_t& d, uint32_t s, int, int) {
        // Key pixels leave dst as it is; the others mix per channel, with k 0 giving the source
        // and k 1 keeping dst: s 200, d 100 and k 0.5 give 150.
        if (s == transColor) return;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int sc = Channel(s, shift), dc = Channel(d, shift);
            out |= static_cast<uint32_t>(RoundByte(sc - (sc - dc) * k)) << shift;
        }
        d = out;
    });
}

void DrawGlyphImage(TBitmap* glyph, TBitmap* dst, const RECT& r, int numGlyphs, bool enabled, uint8_t flags, int kind,
                    int blend, int state, int) {
    if (!glyph || glyph->Empty() || !Is32(dst)) return;
    const bool fourBit = glyph->PixelFormat() == pf4bit;
    numGlyphs = std::max(numGlyphs, 1);
    state = std::max(state, 0);
    // All work is done on a 32-bit copy, so greying never touches the caller's glyph.
    auto g = Copy32(glyph);
    const int gh = g->Height();
    // The key of a cell is the bottom-row pixel in the cell's left column.
    auto keyAt = [&](int x) { return Row(g.get(), gh - 1)[x]; };
    const RECT sizeOfR{0, 0, r.right - r.left - 1, r.bottom - r.top - 1};
    if (numGlyphs == 1) {
        if (enabled) {
            // An enabled single glyph of kind 0 with a blend percentage is mixed into dst (blend
            // 30 keeps 30 percent of dst); otherwise it is copied opaque without its key colour.
            if (kind == 0 && blend > 0)
                BlendBitmapKeyed(dst, r.left, r.top, g.get(), sizeOfR, blend / 100.0, kKeyPixel);
            else
                CopyOpaquePixels(dst, g.get(), r.left, r.top, PixelToColor(keyAt(0)));
            return;
        }
        if (flags & 2) GrayscaleBitmap32(g.get());
        if (flags & 1)
            BlendBitmapKeyed(dst, r.left, r.top, g.get(), sizeOfR, 0.5, kKeyPixel);
        else
            CopyOpaquePixels(dst, g.get(), r.left, r.top, PixelToColor(keyAt(0)));
        return;
    }
    // All cells of a strip share one width: a 64-pixel strip of 4 gives 16, and cell i starts at
    // column 16 * i.
    const int w = g->Width() / numGlyphs;
    if (w <= 0) return;
    int index = 0;
    // Disabled glyphs and kind 0 use cell 0, and kind 1 uses cell 1 (cell 0 for a 4-bit glyph).
    // Kind 2 uses cell state + 2 and falls back to the kind 1 cell when the strip is too short:
    // with 4 cells, state 1 gives cell 3 and state 2 gives cell 1. An enabled glyph of any other
    // kind draws nothing.
    if (enabled && kind != 0) {
        if (kind == 1) {
            index = fourBit ? 0 : 1;
        } else if (kind == 2) {
            index = state + 2;
            if (index >= numGlyphs) index = fourBit ? 0 : std::min(numGlyphs - 1, 1);
        } else {
            return;
        }
    }
    const RECT image{index * w, 0, index * w + w - 1, gh - 1};
    // A disabled kind 0 glyph with a blend percentage is mixed from cell 0, keyed by the fixed key
    // pixel rather than by its own bottom-left pixel.
    if (!enabled && kind == 0 && blend > 0) {
        BlendBitmapKeyed(dst, r.left, r.top, g.get(), {0, 0, w - 1, gh - 1}, blend / 100.0, kKeyPixel);
        return;
    }
    CopyRectSkipColor(dst, g.get(), r.left, r.top, image, PixelToColor(keyAt(image.left)));
}
