// Skin item painting: a section's background (colour, texture and gradient
// in their shares, made partly transparent over the parent's background),
// then its corner images and border mask, into a 32-bit bitmap or through
// one onto a device context; by section index, by name or from a control's
// skin data. Also the transparent corner runs of a border mask for a
// window region. A nil manager means the default skin manager.
//
// Arguments that have no effect on what is painted are left out. Offset is
// the position of Bmp's origin relative to the origin CacheInfo was made
// for. Texture and HotTexture are mask indexes; -1 looks the section's
// "PATTERN" / "HOTPATTERN" up.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "imaging/CacheInfo.h"
#include "imaging/records/sMaskData.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
class TsCommonData;
class TsSkinManager;

// The background of the section into R of Bmp. CustomColor clFuchsia: the
// section's own colour and transparency; any other colour is painted
// opaque, without texture or gradient.
void PaintItemBackground(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                         const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager = nullptr, int Texture = -1,
                         int HotTexture = -1, TColor CustomColor = clFuchsia);

// PaintItemBackground for a control: section, textures and manager from its
// skin data; with FCustomColor the owner's colour; the state limited to the
// section's states.
void PaintControlBackground(TsCommonData* CommonData, const TCacheInfo& CacheInfo, int State, const RECT& R,
                            POINT Offset, TBitmap* Bmp);

// The background with the texture indexes given (never a pattern picture),
// no custom colour; nothing unless a default skin manager exists.
void PaintItemBackgroundByIndexes(int SkinIndex, int Texture, int HotTexture, const TCacheInfo& CacheInfo, int State,
                                  const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager = nullptr);

// The whole item: background, the four corner images, the border mask.
// Nothing when R is empty or does not lie inside Bmp.
void PaintItemToBitmap(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                       const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager = nullptr, int Texture = -1,
                       int HotTexture = -1);

// The whole item painted into a new bitmap of R's size and copied to R of
// DC (its state kept). Nothing for a negative R.Left or R.Top or an R less
// than one pixel wide or high.
void PaintItemToDC(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                   const RECT& R, POINT Offset, HDC DC, TsSkinManager* Manager = nullptr);

// The item from explicit indexes (the scroll-bar parts): background by
// indexes, then the border mask BorderIndex when valid.
void PaintItemByIndexes(int SkinIndex, int BorderIndex, int Texture, int HotTexture, const TCacheInfo& CacheInfo,
                        int State, const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager = nullptr);

// Finds SkinSection (else AltSection) in Manager and paints its whole item
// over all of Bmp: over a copy of SrcDC from SrcRect's top-left corner when
// SrcDC is given, else over FillColor. Returns the index found (-1: none,
// nothing painted).
int PaintNamedSection(TBitmap* Bmp, const std::wstring& SkinSection, const std::wstring& AltSection, int State,
                      TsSkinManager* Manager, const RECT& SrcRect, TColor FillColor, HDC SrcDC = nullptr);

// The whole item of a control (background, corner images, border mask with
// UseCacheForKey), then the control's hue offset and saturation change over
// all of Bmp.
void PaintControlItem(TsCommonData* CommonData, const TCacheInfo& CacheInfo, int State, const RECT& R, POINT Offset,
                      TBitmap* Bmp, bool UseCacheForKey);

// Appends the clFuchsia runs of a border mask's corner band (its first WT
// rows, or with Bottom its last WB rows of the first state image) as
// rectangles one pixel high, rows moved by OffsetY; the right corner's
// runs moved by Width less the image width.
void AddCornerRgnRects(std::vector<RECT>& Rects, int Width, const TsMaskData& MaskData, int OffsetY, bool Bottom);

// The unit's shut-down: frees the work bitmaps the calling thread kept.
void FinalizeItemPainting();
