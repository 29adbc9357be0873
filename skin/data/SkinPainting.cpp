// The common painting routines of the skin data: masks, glyphs, contoured
// text and fills on 32-bit bitmaps through row pointers, and the copy of a
// cache bitmap to a device context with the children left out.
#include <windows.h>

#include <intrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/PixelRows.h"
#include "imaging/SkinCommands.h"
#include "imaging/TextPainting.h"
#include "imaging/sConst.h"
#include "imaging/sGraphUtils.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/WinControl.h"

namespace {

// Paints skin parts into 32-bit bitmaps by walking their pixel rows, cutting each rectangle to
// both bitmaps before touching memory. A mask image is laid as nine parts, corners, edges and
// centre, either copied with key-coloured pixels skipped or given background, or blended through a
// mask image lying a fixed number of rows below the picture in the same source bitmap. Keyed
// pixels take background from a cache bitmap at an offset, else from a fill colour unless it is
// clFuchsia. Finished caches reach a device context with child areas clipped out.
int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// A colour (red lowest) as a pixel (blue lowest) with the given alpha.
uint32_t ColorPixel(TColor color, uint32_t alpha) {
    const uint32_t c = static_cast<uint32_t>(ColorToRGB(color));
    // Example: colour 0x00332211 gives 0xFF112233 at alpha 255; green stays, the red and blue
    // bytes swap.
    return (c & 0x00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu) | (alpha << 24);
}

// One channel of the mask blend: m 0 gives s, 255 almost d.
inline uint32_t MaskBlend(uint32_t d, uint32_t s, uint32_t m) {
    // Example: d 200, s 100, m 128 gives (25600 + 12800) >> 8 = 150; the signed difference keeps d
    // below s right, and m 255 gives s plus 255/256 of d - s.
    return (s * 256 + (static_cast<int>(d) - static_cast<int>(s)) * static_cast<int>(m)) >> 8;
}

// d mask-blended with s through the mask pixel m, channel by channel; d's alpha kept.
inline uint32_t MaskBlendPixel(uint32_t d, uint32_t s, uint32_t m) {
    const uint32_t b = MaskBlend(d & 0xFF, s & 0xFF, m & 0xFF);
    const uint32_t g = MaskBlend((d >> 8) & 0xFF, (s >> 8) & 0xFF, (m >> 8) & 0xFF);
    const uint32_t r = MaskBlend((d >> 16) & 0xFF, (s >> 16) & 0xFF, (m >> 16) & 0xFF);
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// The bitmap that holds a mask entry's images.
TBitmap* MaskSource(const TsMaskData& md) {
    // A mask with its own bitmap uses it; otherwise its manager's master bitmap, or null when the
    // manager is not a TsSkinManager.
    if (md.Bmp) return md.Bmp;
    auto* manager = dynamic_cast<TsSkinManager*>(md.Manager);
    return manager ? manager->MasterBitmap.get() : nullptr;
}

// Lays pieces of length `piece` from `start` while a whole piece fits
// before `end`, then one cut piece up to `end`, calling f(position,
// length) for each. No whole pieces for a piece length below 1.
template <class F>
void Tile(int start, int end, int piece, F&& f) {
    int pos = start;
    // Example: start 0, end 10, piece 4 calls f(0, 4), f(4, 4), then f(8, 2); piece 0 gives the
    // single call f(0, 10).
    if (piece >= 1)
        for (; pos + piece <= end; pos += piece) f(pos, piece);
    if (pos < end) f(pos, end - pos);
}

// Copies a source rectangle to (x, y) of dst with the pieces cut to both
// bitmaps; keyed pixels are skipped, or take the background when asked.
enum class KeyMode { Plain, Skip, Background };

void CopyRect32(const Rows32& dst, const Rows32& src, int x, int y, RECT s, KeyMode mode, const TCacheInfo& ci) {
    // A negative source start moves the destination by the same amount and a negative destination
    // start moves the source, so source and destination pixels stay paired: s.left -3 with x 5
    // becomes s.left 0 with x 8.
    if (s.left < 0) {
        x -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        y -= s.top;
        s.top = 0;
    }
    if (x < 0) {
        s.left -= x;
        x = 0;
    }
    if (y < 0) {
        s.top -= y;
        y = 0;
    }
    // The count is the smallest of the requested size and what each bitmap has left from its
    // start; nothing is copied when it falls below 1.
    const int cols = SmallerOf(SmallerOf(RectWidth(s), src.Width() - s.left), dst.Width() - x);
    const int rows = SmallerOf(SmallerOf(RectHeight(s), src.Height() - s.top), dst.Height() - y);
    if (cols < 1 || rows < 1) return;
    Rows32 bg(mode == KeyMode::Background && ci.Ready ? ci.Bmp : nullptr);
    const uint32_t fill = ColorPixel(ci.FillColor, 255);
    // With the cache not ready, keyed pixels take the fill colour unless it is clFuchsia; with it
    // ready they take the cache pixel; otherwise they keep the destination's value.
    const bool fillKeys = mode == KeyMode::Background && !ci.Ready && (ci.FillColor & 0xFFFFFF) != clFuchsia;
    for (int k = 0; k < rows; ++k) {
        uint32_t* d = dst.Row(y + k) + x;
        const uint32_t* p = src.Row(s.top + k) + s.left;
        if (mode == KeyMode::Plain) {
            // Plain mode copies whole rows, key-coloured pixels included.
            std::memcpy(d, p, static_cast<size_t>(cols) * 4);
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            if (p[i] != kKeyPixel) {
                d[i] = p[i];
                continue;
            }
            if (fillKeys) {
                d[i] = fill;
            } else if (bg.Valid()) {
                const int bx = x + i + ci.X, by = y + k + ci.Y;
                // The cache pixel sits at this place shifted by the cache's X and Y and is made
                // opaque; outside the cache the destination pixel is left as it was.
                if (bg.Inside(bx, by)) d[i] = bg.Row(by)[bx] | 0xFF000000u;
            }
        }
    }
}

// Mask-blends the source rectangle, tiled, over the destination rectangle:
// pixel (x, y) of d reads the source at the same offset from d's corner
// modulo the source's size, so a destination cut at the bitmap's edge keeps
// its tiles in place. The mask lies maskOffset rows below each source row;
// key-coloured source pixels are skipped.
void TileMasked(const Rows32& dst, const RECT& d, const Rows32& src, RECT s, int maskOffset) {
    s.left = LargerOf(s.left, 0);
    s.top = LargerOf(s.top, 0);
    s.right = SmallerOf(s.right, src.Width());
    // The source's bottom is cut so its mask rows, maskOffset further down, stay inside the source
    // bitmap.
    s.bottom = SmallerOf(s.bottom, src.Height() - maskOffset);
    const int sw = RectWidth(s), sh = RectHeight(s);
    if (sw < 1 || sh < 1) return;
    const int left = LargerOf(d.left, 0), right = SmallerOf(d.right, dst.Width());
    const int top = LargerOf(d.top, 0), bottom = SmallerOf(d.bottom, dst.Height());
    for (int y = top; y < bottom; ++y) {
        // Rows are counted from d's uncut top: with d.top -5 and sh 4, row 0 reads source row
        // s.top + 1, as if rows -5 to -1 had been drawn; top is never above d.top, so the modulo
        // stays non-negative.
        const int sy = s.top + (y - d.top) % sh;
        const uint32_t* sp = src.Row(sy) + s.left;
        const uint32_t* mp = src.Row(sy + maskOffset) + s.left;
        uint32_t* dp = dst.Row(y);
        // Only a row's first run can start inside a tile; after it phase is 0, and n is the rest
        // of the tile or of the row.
        int phase = (left - d.left) % sw;
        for (int x = left; x < right; phase = 0) {
            const int n = SmallerOf(sw - phase, right - x);
            for (int i = 0; i < n; ++i) {
                const uint32_t sv = sp[phase + i];
                if (sv == kKeyPixel) continue;
                dp[x + i] = MaskBlendPixel(dp[x + i], sv, mp[phase + i]);
            }
            x += n;
        }
    }
}

// The part of `d` inside the destination and the source rectangle moved
// along with its cut; false when nothing is left.
bool CutToBitmaps(RECT& d, RECT& s, const Rows32& dst, const Rows32& src, int maskOffset) {
    // Negative destination starts are cut off, moving the source start by the same amount; the
    // destination's far edges are cut to dst, the source's to the rows above its mask.
    const int dx = LargerOf(0, -d.left), dy = LargerOf(0, -d.top);
    d.left += dx;
    d.top += dy;
    s.left += dx;
    s.top += dy;
    d.right = SmallerOf(d.right, dst.Width());
    d.bottom = SmallerOf(d.bottom, dst.Height());
    // A source that starts left of or above its bitmap is not moved to fit: the call ends with
    // false.
    if (s.left < 0 || s.top < 0) return false;
    s.right = SmallerOf(s.right, src.Width());
    s.bottom = SmallerOf(s.bottom, src.Height() - maskOffset);
    return d.right > d.left && d.bottom > d.top && s.right > s.left && s.bottom > s.top;
}

// The margins of a mask laid over a length: shrunk evenly when they do not
// fit, the odd pixel taken from the far side.
void FitMargins(int length, int& nearSide, int& farSide) {
    // Example: length 5 with margins 4 and 4 gives d 1, so 3 and 3, then the odd length takes one
    // from the far side: 3 and 2, together 5.
    if (length < nearSide + farSide) {
        const int d = (nearSide + farSide - length) / 2;
        nearSide -= d;
        farSide -= d;
        if (length % 2 != 0) farSide -= 1;
    }
    nearSide = LargerOf(nearSide, 0);
    farSide = LargerOf(farSide, 0);
}

// Gives the cache pixels at (X, Y) whose mask pixel in SrcRect of SrcBmp has
// the key colour the background: the background bitmap's colour (its alpha
// too unless keepAlpha), or the fill colour as a whole value.
void CornerFromBackground(TBitmap* SrcBmp, int X, int Y, const RECT& SrcRect, const TBackgroundInfo& BgInfo,
                          TsCommonData* SkinData, bool keepAlpha) {
    if (!SkinData || !SkinData->FCacheBmp) return;
    Rows32 dst(SkinData->FCacheBmp.get()), src(SrcBmp);
    Rows32 bg(BgInfo.Kind == 2 ? BgInfo.Bitmap : nullptr);
    if (!dst.Valid() || !src.Valid()) return;
    const bool fromBitmap = bg.Valid();
    // Without a usable background bitmap, a clFuchsia fill leaves the corner as it is.
    if (!fromBitmap && (BgInfo.FillColor & 0xFFFFFF) == clFuchsia) return;
    // The fill keeps the TColor's top byte and swaps red and blue into pixel order.
    const uint32_t fill = static_cast<uint32_t>(SwapRedBlue(BgInfo.FillColor));
    // With keepAlpha the cache pixel keeps its alpha byte and takes only the background's colour
    // bits; without it the whole background pixel is taken.
    const uint32_t kept = keepAlpha ? 0xFF000000u : 0;
    // Only the rows and columns that lie in both the picture and the cache:
    // a corner as wide as a skin's margin says is walked no further.
    const int64_t kFrom = std::max({int64_t{0}, -int64_t{SrcRect.top}, -int64_t{Y}});
    // The bounds are worked out in 64 bits so that negating or subtracting extreme rectangle
    // coordinates cannot overflow int. Example: SrcRect.top -2, Y 3 gives kFrom 2, so source row 0
    // goes to cache row 5.
    const int64_t kTo = std::min(
        {int64_t{SrcRect.bottom} - SrcRect.top, int64_t{src.Height()} - SrcRect.top, int64_t{dst.Height()} - Y});
    const int64_t iFrom = std::max({int64_t{0}, -int64_t{SrcRect.left}, -int64_t{X}});
    const int64_t iTo = std::min(
        {int64_t{SrcRect.right} - SrcRect.left, int64_t{src.Width()} - SrcRect.left, int64_t{dst.Width()} - X});
    for (int64_t k = kFrom; k < kTo; ++k) {
        const int sy = static_cast<int>(SrcRect.top + k), dy = static_cast<int>(Y + k);
        const uint32_t* sp = src.Row(sy);
        uint32_t* dp = dst.Row(dy);
        for (int64_t i = iFrom; i < iTo; ++i) {
            const int sx = static_cast<int>(SrcRect.left + i), dx = static_cast<int>(X + i);
            if (sp[sx] != kKeyPixel) continue;
            if (!fromBitmap) {
                dp[dx] = fill;
                continue;
            }
            const int bx = dx + BgInfo.OffsetX, by = dy + BgInfo.OffsetY;
            if (bg.Inside(bx, by)) dp[dx] = (dp[dx] & kept) | (bg.Row(by)[bx] & ~kept);
        }
    }
}

}  // namespace

TColor SwapRedBlue(TColor Color) {
    const uint32_t c = static_cast<uint32_t>(Color);
    // The lowest and third bytes swap while green and the top byte stay: 0x00112233 becomes
    // 0x00332211.
    return static_cast<TColor>((c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu));
}

TColor SwapRedBlueChannels(TColor Color) { return SwapRedBlue(Color); }

// Writes Value Count times from P and returns Value; a Count of 0 or less writes nothing.
uint32_t FillDWords(void* P, int Count, uint32_t Value) {
    // The string store: the processor widens it to whole cache lines.
    if (Count > 0) __stosd(static_cast<unsigned long*>(P), Value, static_cast<size_t>(Count));
    return Value;
}

void FillRect32(TBitmap* Bmp, const RECT& R, TColor Color) {
    Rows32 rows(Bmp);
    if (!rows.Valid()) return;
    // The colour is put in pixel order and made opaque.
    const uint32_t value = static_cast<uint32_t>(SwapRedBlue(Color)) | 0xFF000000u;
    const int left = LargerOf(R.left, 0), right = SmallerOf(R.right, rows.Width());
    // A one-row bitmap is filled only when R covers row 0; a bitmap of more rows but under 2
    // pixels wide is left as it is.
    if (rows.Height() == 1) {
        if (R.top <= 0 && R.bottom > 0) FillDWords(rows.Row(0) + left, right - left, value);
        return;
    }
    if (rows.Width() < 2) return;
    const int top = LargerOf(R.top, 0), bottom = SmallerOf(R.bottom, rows.Height());
    // When R lies right of the bitmap, right - left is negative and FillDWords writes nothing.
    for (int y = top; y < bottom; ++y) FillDWords(rows.Row(y) + left, right - left, value);
}

void FillFrame32(TBitmap* Bmp, const RECT& R, int Left, int Top, int Right, int Bottom, TColor Color) {
    // Top band at full width, left band below it, bottom band right of the left band, right band
    // between the top and bottom bands, so no pixel is filled twice while the widths fit R.
    FillRect32(Bmp, {R.left, R.top, R.right, R.top + Top}, Color);
    FillRect32(Bmp, {R.left, R.top + Top, R.left + Left, R.bottom}, Color);
    FillRect32(Bmp, {R.left + Left, R.bottom - Bottom, R.right, R.bottom}, Color);
    FillRect32(Bmp, {R.right - Right, R.top + Top, R.right, R.bottom - Bottom}, Color);
}

void FillAlphaRect(TBitmap* Bmp, const RECT& R, uint8_t Alpha, bool SkipTransparent) {
    Rows32 rows(Bmp);
    if (!rows.Valid()) return;
    const int left = LargerOf(R.left, 0), right = SmallerOf(R.right, rows.Width());
    const int top = LargerOf(R.top, 0), bottom = SmallerOf(R.bottom, rows.Height());
    const uint32_t a = static_cast<uint32_t>(Alpha) << 24;
    for (int y = top; y < bottom; ++y) {
        uint32_t* p = rows.Row(y);
        for (int x = left; x < right; ++x) {
            // Only the alpha byte changes; with SkipTransparent, pixels equal to kKeyPixel as a
            // whole value, alpha included, are kept.
            if (SkipTransparent && p[x] == kKeyPixel) continue;
            p[x] = (p[x] & 0x00FFFFFFu) | a;
        }
    }
}

void BlendColorRect(TBitmap* Bmp, const RECT& R, int Percent, TColor Color) {
    Rows32 rows(Bmp);
    if (!rows.Valid()) return;
    const int left = LargerOf(R.left, 0), right = SmallerOf(R.right, rows.Width());
    const int top = LargerOf(R.top, 0), bottom = SmallerOf(R.bottom, rows.Height());
    if (left >= right || top >= bottom) return;
    // round(p * pixel + (1 - p) * colour) for each channel value, once.
    const uint32_t c = ColorPixel(Color, 0);
    // Example: Percent 50, channel value 200, colour channel 100 gives round(100 + 50) = 150; a
    // Percent outside 0 to 100 is held to 0 to 255 by the clamp.
    const double p = Percent / 100.0;
    uint8_t table[3][256];
    // Index ch follows the pixel's byte order, so table[0] blends blue, table[2] red.
    for (int ch = 0; ch < 3; ++ch) {
        const double cc = (1 - p) * ((c >> (8 * ch)) & 0xFF);
        for (int v = 0; v < 256; ++v)
            table[ch][v] = static_cast<uint8_t>(std::clamp(std::nearbyint(p * v + cc), 0.0, 255.0));
    }
    for (int y = top; y < bottom; ++y) {
        uint32_t* px = rows.Row(y);
        for (int x = left; x < right; ++x) {
            const uint32_t v = px[x];
            px[x] = (v & 0xFF000000u) | (static_cast<uint32_t>(table[2][(v >> 16) & 0xFF]) << 16) |
                    (static_cast<uint32_t>(table[1][(v >> 8) & 0xFF]) << 8) | table[0][v & 0xFF];
        }
    }
}

void DrawMaskRect(TBitmap* Bmp, const RECT& R, const TCacheInfo& CacheInfo, const TsMaskData& MaskData, int State,
                  bool CornersOverBg) {
    // State 0 with DrawMode bit 0x2 paints nothing, nor does an R under 2 pixels either way or a
    // mask without a manager.
    if (State == 0 && (MaskData.DrawMode & 0x2) != 0) return;
    if (RectWidth(R) < 2 || RectHeight(R) < 2 || !MaskData.Manager) return;
    // The margins are read as signed 16-bit values, then fitted to R so opposite margins never
    // overlap.
    int wl = static_cast<int16_t>(MaskData.WL), wt = static_cast<int16_t>(MaskData.WT);
    int wr = static_cast<int16_t>(MaskData.WR), wb = static_cast<int16_t>(MaskData.WB);
    FitMargins(RectWidth(R), wl, wr);
    FitMargins(RectHeight(R), wt, wb);
    if (MaskData.ImageCount <= 0) return;
    // State picks one horizontal frame of the mask image, clamped to 0 to ImageCount - 1: with sw
    // 30 and State 2 the frame starts 60 pixels right of MaskData.R.left.
    State = std::clamp(State, 0, MaskData.ImageCount - 1);
    TBitmap* source = MaskSource(MaskData);
    if (!source) return;
    const int sw = MaskStateWidth(MaskData), sh = MaskStateHeight(MaskData);
    // cw and ch are the frame's middle after the fitted margins; when the margins outgrow the
    // frame they are negative and nothing is drawn.
    const int cw = sw - wl - wr, ch = sh - wt - wb;
    if (cw < 0 || ch < 0) return;
    const int ox = MaskData.R.left + State * sw, oy = MaskData.R.top;
    const RECT inner{R.left + wl, R.top + wt, R.right - wr, R.bottom - wb};
    // The centre is painted only with DrawMode bit 0x4.
    const bool center = (MaskData.DrawMode & 0x4) != 0;

    // Source parts of the state image.
    const RECT srcTL{ox, oy, ox + wl, oy + wt}, srcT{ox + wl, oy, ox + wl + cw, oy + wt};
    const RECT srcTR{ox + wl + cw, oy, ox + sw, oy + wt}, srcL{ox, oy + wt, ox + wl, oy + wt + ch};
    const RECT srcC{ox + wl, oy + wt, ox + wl + cw, oy + wt + ch}, srcR{ox + wl + cw, oy + wt, ox + sw, oy + wt + ch};
    const RECT srcBL{ox, oy + sh - wb, ox + wl, oy + sh}, srcB{ox + wl, oy + sh - wb, ox + wl + cw, oy + sh};
    const RECT srcBR{ox + wl + cw, oy + sh - wb, ox + sw, oy + sh};
    // Destination corners.
    const RECT dstTL{R.left, R.top, R.left + wl, R.top + wt}, dstTR{R.right - wr, R.top, R.right, R.top + wt};
    const RECT dstBL{R.left, R.bottom - wb, R.left + wl, R.bottom};
    const RECT dstBR{R.right - wr, R.bottom - wb, R.right, R.bottom};

    Rows32 dst(Bmp), src(source);
    if (MaskData.MaskType >= 1) {
        // Whatever the MaskType at 1 or more, the mask image lies half of MaskData.R's height
        // below the picture.
        const int maskOffset = RectHeight(MaskData.R) / 2;
        auto corner = [&](const RECT& d, const RECT& s) {
            // Corners go to DrawMaskedImage with CornersOverBg and the cache info; edges and the
            // centre are blended by TileMasked.
            DrawMaskedImage(d, s, Bmp, source, CacheInfo, CornersOverBg, MaskData);
        };
        // Edges and the centre: tiled, no background.
        auto tiled = [&](const RECT& d, RECT s) {
            if (!dst.Valid() || !src.Valid()) return;
            // A middle part of 0 lays no whole pieces: the one cut piece
            // reads from the middle's start over the whole length.
            if (RectWidth(s) < 1) s.right = s.left + RectWidth(d);
            if (RectHeight(s) < 1) s.bottom = s.top + RectHeight(d);
            TileMasked(dst, d, src, s, maskOffset);
        };
        // Both paths paint in this order: top-left, left, top, bottom-left, bottom, bottom-right,
        // top-right, right, then the centre.
        corner(dstTL, srcTL);
        tiled({R.left, inner.top, inner.left, inner.bottom}, srcL);
        tiled({inner.left, R.top, inner.right, inner.top}, srcT);
        corner(dstBL, srcBL);
        tiled({inner.left, inner.bottom, inner.right, R.bottom}, srcB);
        corner(dstBR, srcBR);
        corner(dstTR, srcTR);
        tiled({inner.right, inner.top, R.right, inner.bottom}, srcR);
        if (center) tiled(inner, srcC);
        return;
    }

    // Here corners skip keyed pixels or give them background, while edges and the centre are
    // copied as they are, key colour included.
    if (!dst.Valid() || !src.Valid()) return;
    auto corner = [&](const RECT& d, const RECT& s) {
        CopyRect32(dst, src, d.left, d.top, s, CornersOverBg ? KeyMode::Background : KeyMode::Skip, CacheInfo);
    };
    const bool stretch = (MaskData.DrawMode & 0x1) != 0;
    auto edge = [&](const RECT& d, const RECT& s, bool horizontal) {
        if (RectWidth(d) < 1 || RectHeight(d) < 1) return;
        // DrawMode bit 0x1 stretches each part with GDI in COLORONCOLOR mode and restores the old
        // mode after; an empty source part paints nothing.
        if (stretch) {
            if (RectWidth(s) < 1 || RectHeight(s) < 1) return;
            HDC dc = Bmp->Canvas()->Handle();
            const int old = SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, d.left, d.top, RectWidth(d), RectHeight(d), source->Canvas()->Handle(), s.left, s.top,
                       RectWidth(s), RectHeight(s), SRCCOPY);
            SetStretchBltMode(dc, old);
            return;
        }
        // Horizontal edges tile along x in pieces of the source part's width, vertical ones along
        // y; each piece takes d's full thickness from the part's top or left.
        if (horizontal)
            Tile(d.left, d.right, RectWidth(s), [&](int pos, int len) {
                CopyRect32(dst, src, pos, d.top, {s.left, s.top, s.left + len, s.top + RectHeight(d)}, KeyMode::Plain,
                           CacheInfo);
            });
        else
            Tile(d.top, d.bottom, RectHeight(s), [&](int pos, int len) {
                CopyRect32(dst, src, d.left, pos, {s.left, s.top, s.left + RectWidth(d), s.top + len}, KeyMode::Plain,
                           CacheInfo);
            });
    };
    corner(dstTL, srcTL);
    edge({R.left, inner.top, inner.left, inner.bottom}, srcL, false);
    edge({inner.left, R.top, inner.right, inner.top}, srcT, true);
    corner(dstBL, srcBL);
    edge({inner.left, inner.bottom, inner.right, R.bottom}, srcB, true);
    corner(dstBR, srcBR);
    corner(dstTR, srcTR);
    edge({inner.right, inner.top, R.right, inner.bottom}, srcR, false);
    if (!center || RectWidth(inner) < 1 || RectHeight(inner) < 1) return;
    if (stretch) {
        // The horizontal flag only matters when tiling, so the stretched centre can reuse edge as
        // it is.
        edge(inner, srcC, true);
        return;
    }
    // The centre is tiled in rows ch high of pieces cw wide; a cw or ch of 0 gives one piece
    // spanning that whole side of inner.
    Tile(inner.top, inner.bottom, ch, [&](int y, int rows) {
        Tile(inner.left, inner.right, cw, [&](int x, int cols) {
            CopyRect32(dst, src, x, y, {srcC.left, srcC.top, srcC.left + cols, srcC.top + rows}, KeyMode::Plain,
                       CacheInfo);
        });
    });
}

void BlendMaskedGlyph(const RECT& DstRect, const RECT& SrcRect, TBitmap* Bmp, TBitmap* SrcBmp, int Mode,
                      const TsMaskData& MaskData) {
    Rows32 dst(Bmp), src(SrcBmp);
    if (!dst.Valid() || !src.Valid()) return;
    // MaskType 0: a plain copy with keyed pixels skipped and no background.
    if (MaskData.MaskType == 0) {
        CopyRect32(dst, src, DstRect.left, DstRect.top, SrcRect, KeyMode::Skip, EmptyCacheInfo);
        return;
    }
    // A mask without a usable height (MaskType -1, which a skin may give
    // with widths of its own) has no rows to blend.
    if (MaskData.MaskType < 0) return;
    // The mask lies R's height divided by MaskType + 1 rows down: R 40 high with MaskType 1 gives
    // 20.
    const int maskOffset = RectHeight(MaskData.R) / (MaskData.MaskType + 1);
    // d is SrcRect's size placed at DstRect's corner, then cut to DstRect.
    RECT d{DstRect.left, DstRect.top, DstRect.left + RectWidth(SrcRect), DstRect.top + RectHeight(SrcRect)};
    d.right = SmallerOf(d.right, DstRect.right);
    d.bottom = SmallerOf(d.bottom, DstRect.bottom);
    RECT s = SrcRect;
    if (!CutToBitmaps(d, s, dst, src, maskOffset)) return;
    const int cols = SmallerOf(RectWidth(d), RectWidth(s)), rows = SmallerOf(RectHeight(d), RectHeight(s));
    // Any Mode but 1 fades: each mask channel is raised by 100 and capped at 255, so more of the
    // destination shows; a channel of 50 becomes 150.
    const bool fade = Mode != 1;
    for (int k = 0; k < rows; ++k) {
        uint32_t* dp = dst.Row(d.top + k) + d.left;
        const uint32_t* sp = src.Row(s.top + k) + s.left;
        const uint32_t* mp = src.Row(s.top + k + maskOffset) + s.left;
        for (int i = 0; i < cols; ++i) {
            if (sp[i] == kKeyPixel) continue;
            uint32_t m = mp[i];
            const uint32_t red = (m >> 16) & 0xFF;
            // A mask red of 255 leaves the pixel as it is, faded or not.
            if (red == 255) continue;
            if (fade) {
                const uint32_t b = SmallerOf((m & 0xFF) + 100, 255), g = SmallerOf(((m >> 8) & 0xFF) + 100, 255),
                               r = SmallerOf(red + 100, 255);
                m = (r << 16) | (g << 8) | b;
            }
            const uint32_t a = dp[i] >> 24;
            // Alpha grows by the part the unfaded mask red lets through: alpha 0 with red 0 gives
            // 255; alpha 100 with red 155 gives 100 + 100 * 155 / 255 = 160.
            const uint32_t alpha = a + (255 - red) * (255 - a) / 255;
            dp[i] = (MaskBlendPixel(dp[i], sp[i], m) & 0x00FFFFFFu) | (alpha << 24);
        }
    }
}

void PaintMaskGlyph(TBitmap* Bmp, POINT Point, int State, int Mode, const TsMaskData& MaskData,
                    const TCacheInfo& CacheInfo) {
    if (MaskData.ImageCount <= 0) return;
    const int sw = MaskStateWidth(MaskData), sh = MaskStateHeight(MaskData);
    // offset picks the state's frame along the mask image.
    const int offset = sw * std::clamp(State, 0, MaskData.ImageCount - 1);
    RECT src{MaskData.R.left + offset, MaskData.R.top, MaskData.R.left + offset + sw, MaskData.R.top + sh};
    // Parts left of or above the bitmap's origin are cut off.
    if (Point.x < 0) {
        src.left -= Point.x;
        Point.x = 0;
    }
    if (Point.y < 0) {
        src.top -= Point.y;
        Point.y = 0;
    }
    if (src.left >= src.right || src.top >= src.bottom) return;
    const RECT dstRect{Point.x, Point.y, Point.x + RectWidth(src), Point.y + RectHeight(src)};
    // A mask with its own bitmap is blended only when R lies within that bitmap, and no other way
    // is tried.
    if (MaskData.Bmp) {
        if (MaskData.R.right <= MaskData.Bmp->Width() && MaskData.R.bottom <= MaskData.Bmp->Height())
            BlendMaskedGlyph(dstRect, src, Bmp, MaskData.Bmp, Mode, MaskData);
        return;
    }
    TBitmap* master = MaskSource(MaskData);
    if (!master) return;
    // From the master bitmap: MaskType above 0 blends through the mask, Mode 1 copies with keyed
    // pixels taking background, and any other Mode passes the frame to BlendBitmapKeyed at 0.5
    // with kKeyPixel as key.
    if (MaskData.MaskType > 0) {
        BlendMaskedGlyph(dstRect, src, Bmp, master, Mode, MaskData);
    } else if (Mode == 1) {
        Rows32 dst(Bmp), s(master);
        if (dst.Valid() && s.Valid()) CopyRect32(dst, s, Point.x, Point.y, src, KeyMode::Background, CacheInfo);
    } else {
        BlendBitmapKeyed(Bmp, Point.x, Point.y, master, src, 0.5, kKeyPixel);
    }
}

void CopyMasterRect(RECT DstRect, RECT SrcRect, TBitmap* Bmp, const TCacheInfo& CacheInfo, const TsMaskData& MaskData) {
    // Only masks whose manager is a TsSkinManager are drawn.
    if (!dynamic_cast<TsSkinManager*>(MaskData.Manager)) return;
    Rows32 dst(Bmp), src(MaskSource(MaskData));
    if (!dst.Valid() || !src.Valid()) return;
    const int maskOffset = RectHeight(MaskData.R) / 2;
    int cols = SmallerOf(RectWidth(DstRect), RectWidth(SrcRect));
    int rows = SmallerOf(RectHeight(DstRect), RectHeight(SrcRect));
    int dx = DstRect.left, dy = DstRect.top, sx = SrcRect.left, sy = SrcRect.top;
    // When either start is negative, both move by the same amount so pixels stay paired: dx -4
    // with sx 2 becomes dx 0 with sx 6 and 4 fewer columns.
    const int shiftX = LargerOf(0, -SmallerOf(dx, sx)), shiftY = LargerOf(0, -SmallerOf(dy, sy));
    dx += shiftX, sx += shiftX, cols -= shiftX;
    dy += shiftY, sy += shiftY, rows -= shiftY;
    cols = SmallerOf(cols, SmallerOf(dst.Width() - dx, src.Width() - sx));
    // The rows are cut so the mask rows, half of R's height further down, stay inside the source.
    rows = SmallerOf(rows, SmallerOf(dst.Height() - dy, src.Height() - maskOffset - sy));
    if (cols < 1 || rows < 1) return;
    // Keyed pixels take the cache pixel only when the cache is ready and the fill is clFuchsia,
    // and the fill colour only when the fill is not clFuchsia; the two cases never both hold.
    Rows32 bg(CacheInfo.Ready && (CacheInfo.FillColor & 0xFFFFFF) == clFuchsia ? CacheInfo.Bmp : nullptr);
    const bool keyFill = (CacheInfo.FillColor & 0xFFFFFF) != clFuchsia;
    const uint32_t fill = ColorPixel(CacheInfo.FillColor, 255);
    for (int k = 0; k < rows; ++k) {
        uint32_t* dp = dst.Row(dy + k) + dx;
        const uint32_t* sp = src.Row(sy + k) + sx;
        const uint32_t* mp = src.Row(sy + k + maskOffset) + sx;
        for (int i = 0; i < cols; ++i) {
            if (sp[i] != kKeyPixel) {
                dp[i] = MaskBlendPixel(dp[i], sp[i], mp[i]);
            } else if (bg.Valid()) {
                const int bx = dx + i + CacheInfo.X, by = dy + k + CacheInfo.Y;
                // The cache pixel is taken with its own alpha.
                if (bg.Inside(bx, by)) dp[i] = bg.Row(by)[bx];
            } else if (keyFill) {
                dp[i] = fill;
            }
        }
    }
}

void CopyTransparentPixels(TBitmap* Bmp, TBitmap* SrcBmp, const RECT& R, POINT SrcPos, int MaskIndex,
                           TsSkinManager* Manager, int Corner) {
    Rows32 dst(Bmp), src(SrcBmp);
    // Copies source pixels into Bmp where a test pixel's low 24 bits equal kKeyPixel; the test
    // pixel comes from a mask's image when MaskIndex is 0 or more, else from Bmp itself.
    if (!dst.Valid() || !src.Valid()) return;
    int left = R.left, top = R.top, sx = SrcPos.x, sy = SrcPos.y;
    int cols = RectWidth(R), rows = RectHeight(R);
    const TsMaskData* md = nullptr;
    Rows32 mask(nullptr);
    int mx = 0, my = 0;
    if (MaskIndex >= 0) {
        // A missing manager or an index past its masks ends the call.
        if (!Manager || MaskIndex >= static_cast<int>(Manager->ma.size())) return;
        md = &Manager->ma[MaskIndex];
        mask = Rows32(MaskSource(*md));
        if (!mask.Valid()) return;
        mx = md->R.left;
        my = md->R.top;
        // Corner 14 or 17 reads the mask from its right margin, 16 or 17 from its bottom margin;
        // any other value reads from the top-left.
        if (Corner == 14 || Corner == 17) mx += MaskStateWidth(*md) - md->WR;
        if (Corner == 16 || Corner == 17) my += MaskStateHeight(*md) - md->WB;
    }
    // Negative starts on any side shift all three.
    const int shiftX = LargerOf(0, -std::min({left, sx, md ? mx : 0}));
    const int shiftY = LargerOf(0, -std::min({top, sy, md ? my : 0}));
    left += shiftX, sx += shiftX, mx += shiftX, cols -= shiftX;
    top += shiftY, sy += shiftY, my += shiftY, rows -= shiftY;
    cols = std::min({cols, dst.Width() - left, src.Width() - sx});
    rows = std::min({rows, dst.Height() - top, src.Height() - sy});
    if (md) {
        cols = SmallerOf(cols, mask.Width() - mx);
        rows = SmallerOf(rows, mask.Height() - my);
    }
    for (int k = 0; k < rows; ++k) {
        uint32_t* dp = dst.Row(top + k) + left;
        const uint32_t* sp = src.Row(sy + k) + sx;
        const uint32_t* test = md ? mask.Row(my + k) + mx : dp;
        for (int i = 0; i < cols; ++i)
            if ((test[i] & 0x00FFFFFFu) == kKeyPixel) dp[i] = sp[i];
    }
}

void DrawContouredText(TBitmap* Bmp, const std::wstring& Text, bool DrawContour, const RECT& R, UINT Flags,
                       int SkinIndex, bool Hot, TsSkinManager* Manager) {
    if (Text.empty()) return;
    // Without a manager given, DefaultSkinManager is used; with neither nothing is drawn.
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager) return;
    Rows32 dst(Bmp);
    const int w = RectWidth(R), h = RectHeight(R);
    if (!dst.Valid() || w < 1 || h < 1) return;
    // The scratch bitmap is R's size and draws with Bmp's font.
    auto temp = CreateBmp32(w, h);
    temp->Canvas()->Font()->Assign(Bmp->Canvas()->Font());
    Rows32 tmp(temp.get());
    // One pass: the text in black on white, then its coverage blends the
    // colour into Bmp at R moved by (dx, dy).
    auto pass = [&](TColor color, int dx, int dy) {
        for (int y = 0; y < h; ++y) FillDWords(tmp.Row(y), w, 0xFFFFFFFFu);
        HDC dc = temp->Canvas()->Handle();
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, OPAQUE);
        RECT tr{0, 0, w, h};
        DrawTextStr(dc, Text, tr, Flags);
        // GDI is flushed so its drawing into temp is finished before the pixels are read directly.
        GdiFlush();
        const uint32_t c = ColorPixel(color, 0);
        const int cb = c & 0xFF, cg = (c >> 8) & 0xFF, cr = (c >> 16) & 0xFF;
        for (int y = 0; y < h; ++y) {
            const int by = R.top + dy + y;
            if (by < 0 || by >= dst.Height()) continue;
            const uint32_t* tp = tmp.Row(y);
            uint32_t* dp = dst.Row(by);
            for (int x = 0; x < w; ++x) {
                const int bx = R.left + dx + x;
                if (bx < 0 || bx >= dst.Width()) continue;
                const uint32_t t = tp[x];
                // White, with alpha 0 or 255, is taken as no text there.
                if (t == 0x00FFFFFFu || t == 0xFFFFFFFFu) continue;
                // Coverage v is the grey level: 0 on solid black text, nearer 255 toward the
                // text's edge.
                const int v = static_cast<int>((t & 0xFF) + ((t >> 8) & 0xFF) + ((t >> 16) & 0xFF)) / 3;
                const uint32_t d = dp[bx];
                auto channel = [v](int dc, int cc) {
                    // v 0 gives the text colour and higher v more of the destination: destination
                    // 200, colour 0, v 128 gives 100.
                    return static_cast<uint32_t>(std::clamp(((dc - cc) * v + cc * 256) >> 8, 0, 255));
                };
                // The result is always made opaque.
                dp[bx] = 0xFF000000u | (channel((d >> 16) & 0xFF, cr) << 16) | (channel((d >> 8) & 0xFF, cg) << 8) |
                         channel(d & 0xFF, cb);
            }
        }
    };
    if (!Manager->IsValidSkinIndex(SkinIndex)) {
        // An invalid skin index gets one pass in the font's colour and no contour.
        pass(Bmp->Canvas()->Font()->Color(), 0, 0);
        return;
    }
    const TsGeneralData& section = Manager->gd[SkinIndex];
    // Hot takes the second state's colours only when the section has States above 0.
    const TsFontColor& fc = (Hot && section.States > 0 ? section.Props[1] : section.Props[0]).FontColor;
    // Each contour side whose colour is not -1 draws the text one pixel off in that direction,
    // before the main pass so the main text lies on top.
    if (DrawContour) {
        if (fc.Left != -1) pass(fc.Left, -1, 0);
        if (fc.Top != -1) pass(fc.Top, 0, -1);
        if (fc.Right != -1) pass(fc.Right, 1, 0);
        if (fc.Bottom != -1) pass(fc.Bottom, 0, 1);
    }
    pass(fc.Color, 0, 0);
}

void BlendToBackground(TBitmap* Bmp, int Flags, TControl* Control, const TCacheInfo& CacheInfo, POINT Offset) {
    if (!Bmp) return;
    // Bit 0x2 greys the bitmap first; bit 0x1 then blends it with the background.
    if ((Flags & 0x2) != 0) GrayscaleBitmap32(Bmp);
    if ((Flags & 0x1) == 0) return;
    if (CacheInfo.Ready && CacheInfo.Bmp) {
        const int x = CacheInfo.X + Offset.x, y = CacheInfo.Y + Offset.y;
        // A ready cache is blended in at 0.4 from the control's place plus Offset, with key pixels
        // passed as kKeyPixel.
        BlendBitmapKeyed(Bmp, 0, 0, CacheInfo.Bmp, {x, y, x + Bmp->Width(), y + Bmp->Height()}, 0.4, kKeyPixel);
        return;
    }
    // Otherwise the bitmap is blended half and half with the fill colour, or with the control's
    // background colour when the fill is clFuchsia.
    const TColor color =
        (CacheInfo.FillColor & 0xFFFFFF) == clFuchsia ? GetControlBgColor(Control) : CacheInfo.FillColor;
    BlendColorRect(Bmp, {0, 0, Bmp->Width(), Bmp->Height()}, 50, color);
}

void PaintCornerBg(TBitmap* SrcBmp, int X, int Y, const RECT& SrcRect, const TBackgroundInfo& BgInfo,
                   TsCommonData* SkinData) {
    // Without keepAlpha whole pixels are replaced, alpha included.
    CornerFromBackground(SrcBmp, X, Y, SrcRect, BgInfo, SkinData, false);
}

void PaintCornerBgRect(const RECT& DstRect, const RECT& SrcRect, TBitmap* SrcBmp, const TBackgroundInfo& BgInfo,
                       TsCommonData* SkinData) {
    // The source is cut to the destination's size, and the cache keeps its alpha.
    const RECT s{SrcRect.left, SrcRect.top, SrcRect.left + SmallerOf(RectWidth(SrcRect), RectWidth(DstRect)),
                 SrcRect.top + SmallerOf(RectHeight(SrcRect), RectHeight(DstRect))};
    CornerFromBackground(SrcBmp, DstRect.left, DstRect.top, s, BgInfo, SkinData, true);
}

void TsCommonData::PaintCorners(int State) {
    TsSkinManager* manager = SkinManager();
    // Nothing is painted without a manager, a border index inside its masks, a cache bitmap and an
    // owner control.
    if (!manager || BorderIndex < 0 || BorderIndex >= static_cast<int>(manager->ma.size()) || !FCacheBmp ||
        !FOwnerControl)
        return;
    TBackgroundInfo info;
    // Background comes from the parent control; without one, from the parent of the owner's
    // window, which needs an allocated handle.
    if (TWinControl* parent = FOwnerControl->Parent()) {
        GetBgInfoFromControl(info, parent, false);
    } else {
        auto* owner = dynamic_cast<TWinControl*>(FOwnerControl);
        if (!owner || !owner->HandleAllocated()) return;
        GetBgInfoFromWindow(info, GetParent(owner->Handle()), false);
    }
    // A copy, so the defaults set below do not change the manager's table.
    TsMaskData md = manager->ma[BorderIndex];
    // A mask with its own bitmap and no image count is taken as three states of a masked image
    // covering the whole bitmap.
    if (md.Bmp && md.ImageCount == 0) {
        md.ImageCount = 3;
        md.MaskType = 1;
        md.R = {0, 0, md.Bmp->Width(), md.Bmp->Height()};
    }
    if (md.ImageCount <= 0) return;
    // A bitmap background is shifted by the control's position; otherwise the fill colour is
    // resolved to RGB.
    if (info.Kind == 2) {
        info.OffsetX += FOwnerControl->Left();
        info.OffsetY += FOwnerControl->Top();
    } else {
        info.FillColor = ColorToRGB(info.FillColor);
    }
    TBitmap* source = MaskSource(md);
    if (!source) return;
    const int sw = MaskStateWidth(md), sh = MaskStateHeight(md);
    const int x0 = md.R.left + sw * std::clamp(State, 0, md.ImageCount - 1), y0 = md.R.top;
    const int w = FCacheBmp->Width(), h = FCacheBmp->Height();
    struct Corner {
        RECT dst;
        POINT src;
    };
    // Top-left, bottom-left, bottom-right and top-right, each as large as its unfitted margins and
    // read from the matching corner of the state frame: cache width 100 with WR 6 gives right
    // corners at x 94 to 100 from x0 + sw - 6.
    const Corner corners[] = {
        {{0, 0, md.WL, md.WT}, {x0, y0}},
        {{0, h - md.WB, md.WL, h}, {x0, y0 + sh - md.WB}},
        {{w - md.WR, h - md.WB, w, h}, {x0 + sw - md.WR, y0 + sh - md.WB}},
        {{w - md.WR, 0, w, md.WT}, {x0 + sw - md.WR, y0}},
    };
    for (const Corner& c : corners) {
        const RECT src{c.src.x, c.src.y, c.src.x + RectWidth(c.dst), c.src.y + RectHeight(c.dst)};
        // MaskType 1 or more keeps the cache's alpha; otherwise whole pixels are taken.
        if (md.MaskType >= 1)
            PaintCornerBgRect(c.dst, src, source, info, this);
        else
            PaintCornerBg(source, c.dst.left, c.dst.top, src, info, this);
    }
}

void PaintCacheExceptControls(TWinControl* Control, TsCommonData* SkinData, const RECT& Src, const RECT& DstRect,
                              HDC DC, bool UpdateCorners, int OffsetX, int OffsetY) {
    if (!Control || !SkinData || !SkinData->FCacheBmp) return;
    // Corners are refreshed before copying when asked.
    if (UpdateCorners) SkinData->PaintCorners(0);
    // Saving and restoring the DC undoes the clip changes below once the copy is done.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, DstRect.left, DstRect.top, DstRect.right, DstRect.bottom);
    for (int i = 0; i < Control->ControlCount(); ++i) {
        TControl* child = Control->Controls(i);
        if (!child->Visible()) continue;
        // Graphic controls are always clipped out; windowed children only when opaque or being
        // designed, so other children's areas get the cache too.
        const bool graphic = dynamic_cast<TWinControl*>(child) == nullptr;
        if (!graphic && !child->ControlStyle().Contains(csOpaque) && !child->HasState(csDesigning)) continue;
        RECT r = child->BoundsRect();
        // Child bounds are moved into DC coordinates by the given offsets; children outside
        // DstRect leave the clip as it is.
        OffsetRect(&r, OffsetX, OffsetY);
        RECT meet;
        if (!IntersectRect(&meet, &r, &DstRect)) continue;
        ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
    }
    BitBlt(DC, DstRect.left, DstRect.top, RectWidth(DstRect), RectHeight(DstRect),
           SkinData->FCacheBmp->Canvas()->Handle(), Src.left, Src.top, SRCCOPY);
    RestoreDC(DC, saved);
}

void PaintCacheExceptWindows(HWND Wnd, TsCommonData* SkinData, const RECT& Src, const RECT& DstRect, HDC DC,
                             bool UpdateCorners, int OffsetX, int OffsetY) {
    if (!SkinData || !SkinData->FCacheBmp) return;
    if (UpdateCorners) SkinData->PaintCorners(0);
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, DstRect.left, DstRect.top, DstRect.right, DstRect.bottom);
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    for (HWND child = GetWindow(Wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        // Its own visibility: the parent may be painted while hidden.
        if ((style & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // Window rectangles are in screen coordinates; taking off Wnd's origin and the offsets
        // gives DC coordinates.
        OffsetRect(&r, -wr.left - OffsetX, -wr.top - OffsetY);
        const LONG_PTR exStyle = GetWindowLongPtrW(child, GWL_EXSTYLE);
        wchar_t cls[16]{};
        GetClassNameW(child, cls, 16);
        // A Button child with BS_GROUPBOX style and no client edge counts as a group box; every
        // other visible child is clipped out whole.
        const bool groupBox =
            lstrcmpiW(cls, L"Button") == 0 && (style & 0xF) == BS_GROUPBOX && (exStyle & WS_EX_CLIENTEDGE) == 0;
        if (!groupBox) {
            ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
            continue;
        }
        // Without a default skin manager a group box is not clipped at all, so the cache covers it
        // whole.
        if (!DefaultSkinManager) continue;
        // Only the frame: the interior shows the cache.
        const int top = static_cast<int>(SendSkinCommand(child, scmGetCaptionHeight, 0));
        const int mask = DefaultSkinManager->GetMaskIndex(L"GROUPBOX", L"BORDERSMASK");
        const bool framed = mask >= 0;
        const int left = framed ? DefaultSkinManager->MaskWidthLeft(mask) : 0;
        const int right = framed ? DefaultSkinManager->MaskWidthRight(mask) : 0;
        const int bottom = framed ? DefaultSkinManager->MaskWidthBottom(mask) : 0;
        ExcludeClipRect(DC, r.left, r.top, r.right, r.top + top);
        ExcludeClipRect(DC, r.left, r.top, r.left + left, r.bottom);
        ExcludeClipRect(DC, r.right - right, r.top, r.right, r.bottom);
        ExcludeClipRect(DC, r.left, r.bottom - bottom, r.right, r.bottom);
    }
    BitBlt(DC, DstRect.left, DstRect.top, RectWidth(DstRect), RectHeight(DstRect),
           SkinData->FCacheBmp->Canvas()->Handle(), Src.left, Src.top, SRCCOPY);
    RestoreDC(DC, saved);
}
