// Skin textures and nine-part images: a picture or a mask entry's rectangle
// repeated or stretched over an area in one of the draw modes (some of
// which cover only a band and hand the rest back for a colour fill), a
// texture with a blending mask tiled over the parent's background, and a
// bitmap drawn into a rectangle of another size keeping its corners.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/CacheInfo.h"
#include "imaging/records/sMaskData.h"

class TBitmap;
class TCanvas;
class TGraphic;

// What a texture painter gives back when it covered the whole area.
constexpr RECT kNothingRemains{-1, -1, -1, -1};

// The draw modes of a texture entry.
enum TacTextureMode : uint8_t {
    tmTile = 0,            // tile the whole area
    tmStretch = 1,         // stretch over the whole area
    tmTileTop = 2,         // tile a band one texture high along the top
    tmTileLeft = 3,        // tile a band one texture wide along the left
    tmStretchTop = 4,      // stretch across the top band
    tmStretchLeft = 5,     // stretch down the left band
    tmTileBottom = 6,      // tile a band along the bottom
    tmTileRight = 7,       // tile a band along the right
    tmTileWholeRows = 10,  // tile without cut tiles at the bottom (and right, masked)
};

// Covers R with copies of Graphic from R's top-left corner: a bitmap tile
// by tile (cut at the right and bottom), a JPEG picture drawn at every
// multiple of its size with the canvas clipped to R. Nothing for another
// class, a nil or an empty graphic.
void TileImage(TCanvas* Canvas, const RECT& R, TGraphic* Graphic);

// Paints a texture over R in DrawMode and leaves in R what the texture did
// not cover (kNothingRemains when nothing). A non-empty Graphic is tiled
// whatever the mode; else the texture is MaskData.R of MaskData.Bmp or of
// the manager's MasterBitmap. Nothing (R unchanged) without a manager or
// for a texture without pixels.
void DrawTexture(TCanvas* Canvas, RECT& R, TGraphic* Graphic, const TsMaskData& MaskData, uint8_t DrawMode);

// Tiles a texture with a blending mask (tiles ImageCount-th of MaskData.R
// wide and half of it high, each drawn by CopyMasterRect over CacheInfo)
// in mode 0 or 10 (10: whole tiles only, the rest of R from CacheInfo);
// other modes draw nothing. R becomes kNothingRemains, but stays as it was
// (nothing drawn) without a manager, for ImageCount < 1 or a texture
// without pixels.
void DrawMaskedTexture(TBitmap* Bmp, RECT& R, const TCacheInfo& CacheInfo, const TsMaskData& MaskData,
                       uint8_t DrawMode);

// Draws SrcRect of Src into DstRect of Dst as nine parts: the corners
// (Margins wide and high, L-shaped where Limits is smaller) unscaled, the
// edges (Limits thick) tiled (0) or stretched (1) per SideModes' side, and
// the centre by CenterMode when DrawCenter. Parts of no size are skipped.
void DrawImageByMargins(TBitmap* Dst, TBitmap* Src, const RECT& DstRect, const RECT& SrcRect, const RECT& Margins,
                        const RECT& Limits, const RECT& SideModes, uint8_t CenterMode, bool DrawCenter);
