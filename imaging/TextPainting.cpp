#include "imaging/TextPainting.h"

int DrawTextStr(HDC dc, const std::wstring& text, RECT& r, UINT flags) {
    return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}
