/*
 * Tiles, textures and margin-split images drawn onto canvases and bitmaps; each routine returns
 * without drawing.
 */
#include "skin/library/TexturePainting.h"

void TileImage(TCanvas*, const RECT&, TGraphic*) {}

void DrawTexture(TCanvas*, RECT&, TGraphic*, const TsMaskData&, uint8_t) {}

void DrawMaskedTexture(TBitmap*, RECT&, const TCacheInfo&, const TsMaskData&, uint8_t) {}

void DrawImageByMargins(TBitmap*, TBitmap*, const RECT&, const RECT&, const RECT&, const RECT&, const RECT&, uint8_t,
                        bool) {}
