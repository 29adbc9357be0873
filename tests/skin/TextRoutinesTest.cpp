// Measuring, shortening and clipped output of whole strings.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "imaging/TextPainting.h"
#include "tests/skin/TextTestSupport.h"

namespace {

using namespace texttest;

class TextRoutinesTest : public testing::Test {
protected:
    void SetUp() override { PlainFont(canvas()); }
    TCanvas* canvas() { return bmp_->Canvas(); }
    int Width(const std::wstring& s) { return CanvasTextWidth(canvas(), s); }
    std::wstring Ellipsized(const std::wstring& text, int maxWidth) {
        std::wstring result = L"unchanged";
        EllipsizeText(canvas(), text, maxWidth, result);
        return result;
    }

    std::unique_ptr<TBitmap> bmp_ = Filled(200, 40, 0xFFFFFFFFu);
};

TEST_F(TextRoutinesTest, EllipsizeByRoom) {
    const std::wstring text = L"abcdef";
    struct Row {
        int maxWidth;
        std::wstring expected;
    } rows[] = {
        {Width(L"abcdef"), L"abcdef"},       // fits: unchanged, no ellipsis
        {Width(L"abcdef") + 30, L"abcdef"},  // more room than needed
        {Width(L"abc..."), L"abc..."},       // three letters and the ellipsis
        {Width(L"abc...") + 1, L"abc..."},   // one pixel more does not make room for the d
        {Width(L"a..."), L"a..."},           // one letter
        {Width(L"a...") - 1, L""},           // room for the ellipsis only: no lone "..."
        {1, L""},                            // room for nothing
        {0, L""},                            // no width at all
        {-5, L""},
    };
    for (const Row& row : rows) EXPECT_EQ(Ellipsized(text, row.maxWidth), row.expected) << row.maxWidth;
    EXPECT_EQ(Ellipsized(L"", 100), L"");
}

// Whatever the room, a shortened caption with its ellipsis fits in it and
// keeps the longest head that does.
TEST_F(TextRoutinesTest, EllipsizedTextAlwaysFits) {
    const std::wstring text = L"Allow every connection of Wmi";
    for (int maxWidth = 1; maxWidth <= Width(text); ++maxWidth) {
        const std::wstring got = Ellipsized(text, maxWidth);
        if (got.empty()) {
            EXPECT_GT(Width(text.substr(0, 1) + L"..."), maxWidth) << maxWidth;
            continue;
        }
        EXPECT_LE(Width(got), maxWidth) << maxWidth;
        if (got == text) continue;
        ASSERT_GE(got.size(), 4u);
        const std::wstring head = got.substr(0, got.size() - 3);
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_GT(Width(text.substr(0, head.size() + 1) + L"..."), maxWidth) << maxWidth;
    }
}

TEST_F(TextRoutinesTest, ExtentsAgree) {
    for (const std::wstring s : {L"W", L"abc def", L"Vantrelix"}) {
        SIZE onDc{};
        ASSERT_TRUE(TextExtentOnDC(canvas()->Handle(), s, onDc));
        const SIZE extent = CanvasTextExtent(canvas(), s);
        EXPECT_EQ(extent.cx, onDc.cx) << std::string(s.begin(), s.end());
        EXPECT_EQ(extent.cy, onDc.cy);
        EXPECT_EQ(CanvasTextWidth(canvas(), s), onDc.cx);
        EXPECT_GT(onDc.cx, 0);
    }
    // A string with an embedded zero is measured whole.
    SIZE one{}, two{};
    ASSERT_TRUE(TextExtentOnDC(canvas()->Handle(), L"ab", one));
    ASSERT_TRUE(TextExtentOnDC(canvas()->Handle(), std::wstring(L"ab\0ab", 5), two));
    EXPECT_GT(two.cx, one.cx);
}

TEST_F(TextRoutinesTest, TextRectStaysInsideItsRectangle) {
    canvas()->Brush()->SetStyle(bsClear);
    const RECT clip{20, 8, 60, 30};
    CanvasTextRect(canvas(), clip, 10, 5, L"WWWWWWWW");
    const PixelSet drawn = Covered(bmp_.get(), 0xFFFFFFFFu);
    ASSERT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) {
        EXPECT_TRUE(x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) << x << "," << y;
    }
}

}  // namespace
