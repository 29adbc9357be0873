/*
 * Painting routines over bitmaps and device contexts: mask rectangles and glyphs, contoured text,
 * cache copies that leave out child controls or windows, corner backgrounds, 32-bit fills and
 * alpha, and colour blending. Every routine here that has no result returns at once without
 * touching its arguments.
 */
#include "skin/library/sCommonData.h"

void DrawMaskRect(TBitmap*, const RECT&, const TCacheInfo&, const TsMaskData&, int, bool) {}
void PaintMaskGlyph(TBitmap*, POINT, int, int, const TsMaskData&, const TCacheInfo&) {}
void CopyMasterRect(RECT, RECT, TBitmap*, const TCacheInfo&, const TsMaskData&) {}
void BlendMaskedGlyph(const RECT&, const RECT&, TBitmap*, TBitmap*, int, const TsMaskData&) {}
void DrawContouredText(TBitmap*, const std::wstring&, bool, const RECT&, UINT, int, bool, TsSkinManager*) {}
void CopyTransparentPixels(TBitmap*, TBitmap*, const RECT&, POINT, int, TsSkinManager*, int) {}
void PaintCacheExceptControls(TWinControl*, TsCommonData*, const RECT&, const RECT&, HDC, bool, int, int) {}
void PaintCacheExceptWindows(HWND, TsCommonData*, const RECT&, const RECT&, HDC, bool, int, int) {}
void PaintCornerBg(TBitmap*, int, int, const RECT&, const TBackgroundInfo&, TsCommonData*) {}
void PaintCornerBgRect(const RECT&, const RECT&, TBitmap*, const TBackgroundInfo&, TsCommonData*) {}
void FillRect32(TBitmap*, const RECT&, TColor) {}
void FillFrame32(TBitmap*, const RECT&, int, int, int, int, TColor) {}
void FillAlphaRect(TBitmap*, const RECT&, uint8_t, bool) {}
void BlendColorRect(TBitmap*, const RECT&, int, TColor) {}
void BlendToBackground(TBitmap*, int, TControl*, const TCacheInfo&, POINT) {}
// Both swaps return Color unchanged, so a caller gets the same value back from either, e.g.
// 0x00112233 stays 0x00112233.
TColor SwapRedBlue(TColor Color) { return Color; }
TColor SwapRedBlueChannels(TColor Color) { return Color; }
// Returns Value as passed and writes nothing through the pointer.
uint32_t FillDWords(void*, int, uint32_t Value) { return Value; }
void TsCommonData::PaintCorners(int) {}
