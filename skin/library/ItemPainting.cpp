// Skin item painting (see ItemPainting.h).
#include "skin/library/ItemPainting.h"

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"

// Leaves Bmp untouched whatever it is given, as do the other painters here.
void PaintItemBackground(int, const std::wstring&, const TCacheInfo&, int, const RECT&, POINT, TBitmap*, TsSkinManager*,
                         int, int, TColor) {}

void PaintControlBackground(TsCommonData*, const TCacheInfo&, int, const RECT&, POINT, TBitmap*) {}

void PaintItemBackgroundByIndexes(int, int, int, const TCacheInfo&, int, const RECT&, POINT, TBitmap*, TsSkinManager*) {
}

void PaintItemToBitmap(int, const std::wstring&, const TCacheInfo&, int, const RECT&, POINT, TBitmap*, TsSkinManager*,
                       int, int) {}

void PaintItemToDC(int, const std::wstring&, const TCacheInfo&, int, const RECT&, POINT, HDC, TsSkinManager*) {}

void PaintItemByIndexes(int, int, int, int, const TCacheInfo&, int, const RECT&, POINT, TBitmap*, TsSkinManager*) {}

int PaintNamedSection(TBitmap*, const std::wstring&, const std::wstring&, int, TsSkinManager*, const RECT&, TColor,
                      HDC) {
    // Draws nothing and reports -1.
    return -1;
}

void PaintControlItem(TsCommonData*, const TCacheInfo&, int, const RECT&, POINT, TBitmap*, bool) {}

void AddCornerRgnRects(std::vector<RECT>&, int, const TsMaskData&, int, bool) {}
