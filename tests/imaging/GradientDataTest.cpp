// The text form of a skin gradient read into its steps, and what the
// horizontal kind leaves of a rectangle one column wide.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/Gradients.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "toolkit/core/SysUtils.h"

namespace {

struct StepCase {
    const wchar_t* text;
    TsGradArray expected;
};

class GradientDataTest : public testing::TestWithParam<StepCase> {};

TEST_P(GradientDataTest, ReadsStepsOfFiveWords) {
    TsGradArray data{TsGradPie{1, 2, 3, 4, 5}};  // emptied first
    ParseGradientData(GetParam().text, data);
    ASSERT_EQ(GetParam().expected.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const TsGradPie& want = GetParam().expected[i];
        EXPECT_EQ(want.Color1, data[i].Color1) << i;
        EXPECT_EQ(want.Color2, data[i].Color2) << i;
        EXPECT_EQ(want.Percent, data[i].Percent) << i;
        EXPECT_EQ(want.Mode1, data[i].Mode1) << i;
        EXPECT_EQ(0, data[i].Mode2) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, GradientDataTest,
                         testing::Values(StepCase{L"", {}},
                                         // red to green over half, green to blue over the other half, vertical
                                         StepCase{L"255;65280;50;0;0;65280;16711680;50;0;0",
                                                  {{255, 65280, 50, 0, 0}, {65280, 16711680, 50, 0, 0}}},
                                         // seven words: one step, the two left over dropped
                                         StepCase{L"1;2;30;1;0;7;8", {{1, 2, 30, 1, 0}}},
                                         StepCase{L"1;2;150;0;0", {{1, 2, 100, 0, 0}}},
                                         StepCase{L"1;2;-5;0;0", {{1, 2, 0, 0, 0}}},
                                         // negative colours become 0; the mode is kept as written
                                         StepCase{L"-1;-300;20;2;9", {{0, 0, 20, 2, 0}}},
                                         // a run of separators counts as one
                                         StepCase{L";;10;;20;;;30;;1;;0;;", {{10, 20, 30, 1, 0}}},
                                         StepCase{L"1;2;3", {}}));

TEST(GradientData, ALongTextIsReadInTimeInProportionToItsLength) {
    // 20 000 steps (200 000 characters): a word search from the start for
    // every word took half a minute.
    std::wstring text;
    for (int i = 0; i < 20000; ++i) text += L"1;2;30;1;0;";
    TsGradArray data;
    const auto start = std::chrono::steady_clock::now();
    ParseGradientData(text, data);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(data.size(), 20000u);
    EXPECT_EQ(data.back().Percent, 30);
}

TEST(GradientData, NonNumberRaisesTheConversionError) {
    TsGradArray data;
    EXPECT_THROW(ParseGradientData(L"255;green;50;0;0", data), EConvertError);
    EXPECT_THROW(ParseGradientData(L"255;0;5.5;0;0", data), EConvertError);
}

// Left to right from black to red 200, then on to blue, as the skin writes it.
const TsGradArray kLeftToRight{{0, 200, 50, 1, 0}, {200, 0xFF0000, 50, 1, 0}};
constexpr uint32_t kHeld = 0x80123456;  // what the bitmap holds before

// Each step of a one-column rectangle ends where it starts: no column is
// computed, so the column keeps what it held (with or without a texture);
// two columns are the first step alone, from its start to its end.
TEST(HorizontalGradient, OneColumnKeepsWhatItHeld) {
    using imaging_test::PixelAt;
    auto texture = CreateBmp32(8, 8);
    imaging_test::FillPixels(*texture, 0xFF00FF00);
    struct Case {
        const char* name;
        RECT r;
        bool textured;
        uint32_t first, second;  // columns r.left and r.left + 1 (when inside r)
    } cases[] = {
        {"one column", {2, 0, 3, 4}, false, kHeld, kHeld},
        {"one column held to the bitmap", {5, 1, 9, 4}, false, kHeld, kHeld},
        {"one column with a texture", {2, 0, 3, 4}, true, kHeld, kHeld},
        {"two columns", {2, 0, 4, 4}, false, 0xFF000000, 0xFFC80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = CreateBmp32(6, 4);
        imaging_test::FillPixels(*bmp, kHeld);
        if (c.textured)
            PaintGradientOnTexture(bmp.get(), c.r, kLeftToRight, texture.get(), RECT{}, 128);
        else
            PaintGradient(bmp.get(), c.r, kLeftToRight);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                uint32_t want = kHeld;
                if (y >= c.r.top && y < c.r.bottom && x == c.r.left) want = c.first;
                if (y >= c.r.top && y < c.r.bottom && x == c.r.left + 1 && x < c.r.right) want = c.second;
                EXPECT_EQ(want, PixelAt(*bmp, x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
