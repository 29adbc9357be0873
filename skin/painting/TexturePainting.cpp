#include "skin/painting/TexturePainting.h"

#include <algorithm>

#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// Copies between two device contexts; parts without size are skipped (a
// negative size would make StretchBlt mirror).
class Blitter {
public:
    Blitter(HDC dst, HDC src) : dst_(dst), src_(src) {}
    void Copy(int x, int y, int w, int h, int sx, int sy) const {
        if (w > 0 && h > 0) BitBlt(dst_, x, y, w, h, src_, sx, sy, SRCCOPY);
    }
    void Stretch(int x, int y, int w, int h, int sx, int sy, int sw, int sh) const {
        if (w > 0 && h > 0 && sw > 0 && sh > 0) StretchBlt(dst_, x, y, w, h, src_, sx, sy, sw, sh, SRCCOPY);
    }
    // Tiles of w x h read from (sx, sy) over area from its top-left corner,
    // the last column and row cut at its edges.
    void Tile(const RECT& area, int w, int h, int sx, int sy) const {
        if (w <= 0 || h <= 0) return;
        for (int x = area.left; x < area.right; x += w)
            for (int y = area.top; y < area.bottom; y += h)
                Copy(x, y, std::min(w, static_cast<int>(area.right) - x),
                     std::min(h, static_cast<int>(area.bottom) - y), sx, sy);
    }

private:
    HDC dst_;
    HDC src_;
};

// The bitmap that holds a mask entry's images; nil without a manager.
TBitmap* TextureSource(const TsMaskData& md) {
    auto* manager = dynamic_cast<TsSkinManager*>(md.Manager);
    if (!manager) return nullptr;
    return md.Bmp ? md.Bmp : manager->MasterBitmap.get();
}

// The tiling of DrawTexture over r: columns from r.left while x < colLimit,
// then one column cut at r.right; in each column tiles from r.top while
// y < rowLimit, then (cutRow) one tile cut at r.bottom. Every copy reads
// the texture from its top-left corner (sx, sy).
struct TileGrid {
    int colLimit, rowLimit;
    bool cutRow;
};
void TileColumns(const Blitter& blit, const RECT& r, int w, int h, int sx, int sy, const TileGrid& grid) {
    const auto column = [&](int x, int cw) {
        int y = r.top;
        for (; y < grid.rowLimit; y += h) blit.Copy(x, y, cw, h, sx, sy);
        if (grid.cutRow) blit.Copy(x, y, cw, std::min(h, static_cast<int>(r.bottom) - y), sx, sy);
    };
    int x = r.left;
    for (; x < grid.colLimit; x += w) column(x, w);
    column(x, std::min(w, static_cast<int>(r.right) - x));
}

}  // namespace

void TileImage(TCanvas* Canvas, const RECT& R, TGraphic* Graphic) {
    if (!Canvas || !Graphic || Graphic->Empty()) return;
    const int w = Graphic->Width(), h = Graphic->Height();
    if (w <= 0 || h <= 0) return;
    if (auto* bmp = dynamic_cast<TBitmap*>(Graphic)) {
        Blitter(Canvas->Handle(), bmp->Canvas()->Handle()).Tile(R, w, h, 0, 0);
    } else if (dynamic_cast<TJPEGImage*>(Graphic)) {
        HDC dc = Canvas->Handle();
        const SavedDcState saved(dc);
        IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
        for (int x = R.left; x < R.right; x += w)
            for (int y = R.top; y < R.bottom; y += h) Canvas->Draw(x, y, Graphic);
    }
}

void DrawTexture(TCanvas* Canvas, RECT& R, TGraphic* Graphic, const TsMaskData& MaskData, uint8_t DrawMode) {
    if (!Canvas) return;
    if (Graphic && !Graphic->Empty()) {
        TileImage(Canvas, R, Graphic);
        R = kNothingRemains;
        return;
    }
    TBitmap* source = TextureSource(MaskData);
    const int w = RectWidth(MaskData.R), h = RectHeight(MaskData.R);
    // A texture without pixels would tile for ever.
    if (!source || w <= 0 || h <= 0) return;
    const Blitter blit(Canvas->Handle(), source->Canvas()->Handle());
    const int sx = MaskData.R.left, sy = MaskData.R.top;
    const RECT r = R;
    switch (DrawMode) {
        case tmTile:
            TileColumns(blit, r, w, h, sx, sy, {r.right - w, r.bottom - h, true});
            R = kNothingRemains;
            break;
        case tmStretch:
            SetStretchBltMode(Canvas->Handle(), COLORONCOLOR);
            blit.Stretch(r.left, r.top, RectWidth(r), RectHeight(r), sx, sy, w, h);
            R = kNothingRemains;
            break;
        case tmTileTop:
            // One row of tiles, a texture high (the caller fills below it).
            TileColumns(blit, {r.left, r.top, r.right, std::min<LONG>(r.bottom, r.top + h)}, w, h, sx, sy,
                        {r.right - w, r.top, true});
            R = {r.left, r.top + h, r.right, r.bottom};
            break;
        case tmTileLeft:
            // One column of tiles, a texture wide.
            TileColumns(blit, {r.left, r.top, std::min<LONG>(r.right, r.left + w), r.bottom}, w, h, sx, sy,
                        {r.left, r.bottom - h, true});
            R = {r.left + w, r.top, r.right, r.bottom};
            break;
        case tmStretchTop: {
            SetStretchBltMode(Canvas->Handle(), COLORONCOLOR);
            const int bh = std::min(h, RectHeight(r));
            blit.Stretch(r.left, r.top, RectWidth(r), bh, sx, sy, w, bh);
            R = {r.left, r.top + h, r.right, r.bottom};
            break;
        }
        case tmStretchLeft: {
            SetStretchBltMode(Canvas->Handle(), COLORONCOLOR);
            const int bw = std::min(w, RectWidth(r));
            blit.Stretch(r.left, r.top, bw, RectHeight(r), sx, sy, bw, h);
            R = {r.left + w, r.top, r.right, r.bottom};
            break;
        }
        case tmTileBottom: {
            const RECT band{r.left, std::max<LONG>(r.top, r.bottom - h), r.right, r.bottom};
            TileColumns(blit, band, w, h, sx, sy, {band.right - w, band.bottom - h, true});
            R = {r.left, r.top, r.right, r.bottom - h};
            break;
        }
        case tmTileWholeRows:
            TileColumns(blit, r, w, h, sx, sy, {r.right - w, r.bottom - h, false});
            R = kNothingRemains;
            break;
        default:
            // The whole area is tiled; the caller's fill of what remains leaves
            // the right band (mode 7) or the rest of the area (any other mode).
            TileColumns(blit, r, w, h, sx, sy, {r.right - w, r.bottom - h, true});
            R = DrawMode == tmTileRight ? RECT{r.left, r.top, r.right - w, r.bottom}
                                        : RECT{r.right - w, r.top, r.right, r.bottom};
            break;
    }
}

void DrawMaskedTexture(TBitmap* Bmp, RECT& R, const TCacheInfo& CacheInfo, const TsMaskData& MaskData,
                       uint8_t DrawMode) {
    if (!Bmp || !dynamic_cast<TsSkinManager*>(MaskData.Manager)) return;
    if (DrawMode != tmTile && DrawMode != tmTileWholeRows) {
        R = kNothingRemains;  // no other mode draws a masked texture
        return;
    }
    // No states or no pixels: no tile size to step by.
    if (MaskData.ImageCount < 1) return;
    const int w = RectWidth(MaskData.R) / MaskData.ImageCount, h = RectHeight(MaskData.R) / 2;
    if (w <= 0 || h <= 0) return;
    const RECT src{MaskData.R.left, MaskData.R.top, MaskData.R.left + w, MaskData.R.top + h};
    const RECT r = R;
    // y1: the first row position without a whole tile (none cut at the bottom).
    int y1 = r.top;
    while (y1 < r.bottom - h) y1 += h;
    const auto column = [&](int x, int cw) {
        if (cw <= 0) return;
        for (int y = r.top; y < y1; y += h) CopyMasterRect({x, y, x + cw, y + h}, src, Bmp, CacheInfo, MaskData);
    };
    int x = r.left;
    for (; x < r.right - w; x += w) column(x, w);
    if (DrawMode == tmTile) {
        column(x, r.right - x);
    } else {
        // What no whole tile covers takes the background: below the rows,
        // then right of the columns, inside R.
        const RECT strips[2] = {{r.left, y1, r.right, r.bottom}, {x, r.top, r.right, r.bottom}};
        for (const RECT& strip : strips) {
            if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
            if (CacheInfo.Ready && CacheInfo.Bmp) {
                BitBlt(Bmp->Canvas()->Handle(), strip.left, strip.top, RectWidth(strip), RectHeight(strip),
                       CacheInfo.Bmp->Canvas()->Handle(), strip.left + CacheInfo.X, strip.top + CacheInfo.Y, SRCCOPY);
            } else if (Bmp->PixelFormat() == pf32bit) {
                FillRect32(Bmp, strip, CacheInfo.FillColor);
            } else {
                const UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(CacheInfo.FillColor))));
                FillRect(Bmp->Canvas()->Handle(), &strip, brush.get());
            }
        }
    }
    R = kNothingRemains;
}

void DrawImageByMargins(TBitmap* Dst, TBitmap* Src, const RECT& DstRect, const RECT& SrcRect, const RECT& Margins,
                        const RECT& Limits, const RECT& SideModes, uint8_t CenterMode, bool DrawCenter) {
    if (!Dst || !Src || Src->Empty()) return;
    HDC dc = Dst->Canvas()->Handle();
    SetStretchBltMode(dc, COLORONCOLOR);
    const Blitter blit(dc, Src->Canvas()->Handle());
    const int DL = DstRect.left, DT = DstRect.top, DR = DstRect.right, DB = DstRect.bottom;
    const int DW = DR - DL, DH = DB - DT;
    const int SL = SrcRect.left, ST = SrcRect.top, SR = SrcRect.right, SB = SrcRect.bottom;
    const int SW = SR - SL, SH = SB - ST;
    const int ML = Margins.left, MT = Margins.top, MR = Margins.right, MB = Margins.bottom;
    const int L = std::min<int>(ML, Limits.left), T = std::min<int>(MT, Limits.top);
    const int Rt = std::min<int>(MR, Limits.right), B = std::min<int>(MB, Limits.bottom);
    const int cw = std::max(0, SW - ML - MR), ch = std::max(0, SH - MT - MB);

    // Corners, unscaled, each an L shape where its limit is below its margin.
    blit.Copy(DL, DT, ML, T, SL, ST);
    if (T < MT) blit.Copy(DL, DT + T, L, MT - T, SL, ST + T);
    blit.Copy(DL, DB - B, ML, B, SL, SB - B);
    if (B < MB) blit.Copy(DL, DB - MB, L, MB - B, SL, SB - MB);
    blit.Copy(DR - MR, DT, MR, T, SR - MR, ST);
    if (T < MT) blit.Copy(DR - Rt, DT + T, Rt, MT - T, SR - Rt, ST + T);
    blit.Copy(DR - MR, DB - B, MR, B, SR - MR, SB - B);
    if (B < MB) blit.Copy(DR - Rt, DB - MB, Rt, MB - B, SR - Rt, SB - MB);

    // Edges: tiled (0) or stretched (1) between the corners.
    const auto vertical = [&](int mode, int dx, int sx, int width) {
        if (mode == 1)
            blit.Stretch(dx, DT + MT, width, DH - MT - MB, sx, ST + MT, width, SH - MT - MB);
        else if (mode == 0 && ch > 0)
            blit.Tile({dx, DT + MT, dx + width, DB - MB}, width, ch, sx, ST + MT);
    };
    const auto horizontal = [&](int mode, int dy, int sy, int height) {
        if (mode == 1)
            blit.Stretch(DL + ML, dy, DW - ML - MR, height, SL + ML, sy, SW - ML - MR, height);
        else if (mode == 0 && cw > 0)
            blit.Tile({DL + ML, dy, DR - MR, dy + height}, cw, height, SL + ML, sy);
    };
    vertical(SideModes.left, DL, SL, L);
    vertical(SideModes.right, DR - Rt, SR - Rt, Rt);
    horizontal(SideModes.top, DT, ST, T);
    horizontal(SideModes.bottom, DB - B, SB - B, B);

    if (!DrawCenter) return;
    if (CenterMode == 1)
        blit.Stretch(DL + ML, DT + MT, DW - ML - MR, DH - MT - MB, SL + ML, ST + MT, cw, ch);
    else if (CenterMode == 0 && cw > 0 && ch > 0)
        blit.Tile({DL + ML, DT + MT, DR - MR, DB - MB}, cw, ch, SL + ML, ST + MT);
}
