// The text form of a skin gradient read into its steps.
#include <gtest/gtest.h>

#include <chrono>

#include "imaging/Gradients.h"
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

}  // namespace
