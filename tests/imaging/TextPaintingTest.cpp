// The whole-string text routine.
#include <gtest/gtest.h>

#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/TextPainting.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

// Measures with DT_CALCRECT and checks that the rect's width equals the GDI extent of the same
// string, and that the returned value is the rect's height.
TEST(DrawTextStr, MeasuresTheWholeStringAsTheSystemDoes) {
    auto bmp = CreateBmp32(200, 50);
    HDC dc = bmp->Canvas()->Handle();
    // The stock GUI font is selected first so that DrawTextStr and GetTextExtentPoint32W measure
    // with the same font.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = L"Skin text";
    RECT r{0, 0, 0, 0};
    const int height = DrawTextStr(dc, text, r, DT_CALCRECT | DT_SINGLELINE);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    EXPECT_EQ(size.cx, r.right - r.left);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_GT(height, 0);

    // The length is passed: what follows an embedded nul is measured too.
    std::wstring withNul = L"ab";
    // The nul is appended with += because building the string from one literal through a plain
    // pointer would stop at the nul.
    withNul += L'\0';
    withNul += L"WWWW";
    RECT whole{0, 0, 0, 0}, prefix{0, 0, 0, 0};
    DrawTextStr(dc, withNul, whole, DT_CALCRECT | DT_SINGLELINE);
    DrawTextStr(dc, L"ab", prefix, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(whole.right, prefix.right);

    // An empty string measures as zero width.
    RECT empty{0, 0, 0, 0};
    DrawTextStr(dc, L"", empty, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(0, empty.right);
}

}  // namespace
