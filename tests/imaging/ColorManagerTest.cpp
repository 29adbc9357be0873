// The colour manager's row conversions, gamma table and palettes.
#include <gtest/gtest.h>

#include "imaging/ColorManager.h"

namespace {

// One table row: the manager is set up from the scheme, depth and sample fields, the target buffer
// starts as before, and after is what it must hold once count pixels have been converted under
// mask.
struct RowCase {
    const char* what;
    TColorScheme source, target;
    int sourceBits, targetBits, sourceSamples, targetSamples;
    TConvertOptions sourceOptions;
    std::vector<uint8_t> in;
    uint32_t count;
    // Each set bit selects one pixel of every group of eight, starting from the top bit; only
    // selected pixels take the next source pixel, so 0x80 with 17 pixels writes pixels 0, 8 and 16
    // from source pixels 0, 1 and 2.
    uint8_t mask;
    std::vector<uint8_t> before;  // target bytes before the conversion
    std::vector<uint8_t> after;
};

// Worked values: 2-bit 0x1B holds indexes 0, 1, 2, 3, spread to 0, 5, 10, 15 and packed as 0x05
// 0xAF; 16-bit samples reduce as v * 255 / 65535 truncated, so 0x8000 gives 127 and the swapped
// words 0x1234, 0x5678, 0x9ABC give 18, 86, 154; YCbCr 100/128/200 gives red 100 + 1.402 * 72 ≈
// 201 and green 100 - 0.714 * 72 ≈ 49; CMYK black 128 leaves 255 - 128 = 127.
const RowCase kRowCases[] = {
    {"mask $80 takes pixels 0, 8 and 16, one source pixel each",
     csG,
     csG,
     8,
     8,
     1,
     1,
     0,
     {1, 2, 3},
     17,
     0x80,
     std::vector<uint8_t>(17, 0xEE),
     {1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 3}},
    {"2-bit indexes spread to 4 bits", csIndexed, csIndexed, 2, 4, 1, 1, 0, {0x1B}, 4, 0xFF, {0, 0}, {0x05, 0xAF}},
    {"RGB16 to BGR8 swaps the bytes, then reduces",
     csRGB,
     csBGR,
     16,
     8,
     3,
     3,
     coNeedByteSwap,
     {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
     1,
     0xFF,
     {0, 0, 0},
     {154, 86, 18}},
    {"RGB to RGB at 16 bits keeps red first",
     csRGB,
     csRGB,
     16,
     16,
     3,
     3,
     coNeedByteSwap,
     {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
     1,
     0xFF,
     std::vector<uint8_t>(6),
     {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
    {"RGB to BGR at 8 bits puts blue first", csRGB, csBGR, 8, 8, 3, 3, 0, {1, 2, 3}, 1, 0xFF, {0, 0, 0}, {3, 2, 1}},
    {"grey with alpha to indexes drops the alpha",
     csGA,
     csIndexed,
     8,
     8,
     2,
     1,
     0,
     {10, 200, 20, 201},
     2,
     0xFF,
     {0, 0},
     {10, 20}},
    {"grey 16 to 8 reduces",
     csG,
     csG,
     16,
     8,
     1,
     1,
     coNeedByteSwap,
     {0xFF, 0xFF, 0x80, 0x00},
     2,
     0xFF,
     {0, 0},
     {255, 127}},
    {"YCbCr grey", csYCbCr, csBGR, 8, 8, 3, 3, 0, {100, 128, 128}, 1, 0xFF, {0, 0, 0}, {100, 100, 100}},
    {"YCbCr red difference", csYCbCr, csBGR, 8, 8, 3, 3, 0, {100, 128, 200}, 1, 0xFF, {0, 0, 0}, {100, 49, 201}},
    {"CMYK cyan", csCMYK, csBGR, 8, 8, 4, 3, 0, {255, 0, 0, 0}, 1, 0xFF, {0, 0, 0}, {255, 255, 0}},
    {"CMYK half black", csCMYK, csRGB, 8, 8, 4, 3, 0, {0, 0, 0, 128}, 1, 0xFF, {0, 0, 0}, {127, 127, 127}},
    {"CIELab white",
     csCIELab,
     csRGB,
     8,
     8,
     3,
     3,
     coLabChromaOffset,
     {100, 128, 128},
     1,
     0xFF,
     {0, 0, 0},
     {255, 255, 255}},
    {"CIELab black", csCIELab, csRGB, 8, 8, 3, 3, coLabChromaOffset, {0, 128, 128}, 1, 0xFF, {9, 9, 9}, {0, 0, 0}},
};

class ColorRows : public testing::TestWithParam<RowCase> {};

TEST_P(ColorRows, Converts) {
    const RowCase& c = GetParam();
    TColorManager cm;
    cm.SetSourceColorScheme(c.source);
    cm.SetTargetColorScheme(c.target);
    cm.SetSourceBitsPerSample(c.sourceBits);
    cm.SetTargetBitsPerSample(c.targetBits);
    cm.SetSourceSamplesPerPixel(c.sourceSamples);
    cm.SetTargetSamplesPerPixel(c.targetSamples);
    cm.SourceOptions = c.sourceOptions;
    // Starting from before makes pixels the mask skips visible: they must keep their old bytes, as
    // the 0xEE bytes check, and the CIELab black case shows 9s being overwritten.
    std::vector<uint8_t> target = c.before;
    cm.ConvertRow(c.in.data(), target.data(), c.count, c.mask);
    EXPECT_EQ(target, c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ColorRows, testing::ValuesIn(kRowCases));

TEST(ColorManager, DepthsAndSampleCounts) {
    TColorManager cm;
    // The source setter takes 3 without throwing, while the target setter rejects 0 and 17 with
    // the message that lists the allowed depths.
    EXPECT_NO_THROW(cm.SetSourceBitsPerSample(3));
    for (int bad : {0, 17}) {
        try {
            cm.SetTargetBitsPerSample(bad);
            FAIL() << bad;
        } catch (const EColorConversionError& e) {
            EXPECT_STREQ(e.what(), "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.");
        }
    }
    EXPECT_THROW(cm.SetSourceSamplesPerPixel(5), EColorConversionError);
}

TEST(ColorManager, MissingAndForbiddenConversions) {
    TColorManager cm;
    uint8_t in[8] = {}, out[8] = {};
    cm.SetSourceColorScheme(csCMYK);
    cm.SetTargetColorScheme(csCMYK);
    // Setting the schemes does not throw; the error comes from ConvertRow when it looks for a
    // method, so CMYK to CMYK fails there with the no-method message.
    try {
        cm.ConvertRow(in, out, 1, 0xFF);
        FAIL();
    } catch (const EColorConversionError& e) {
        EXPECT_STREQ(e.what(), "Color conversion failed. Could not find a proper method.");
    }
    cm.SetSourceColorScheme(csIndexed);
    cm.SetTargetColorScheme(csRGB);
    try {
        cm.ConvertRow(in, out, 1, 0xFF);
        FAIL();
    } catch (const EColorConversionError& e) {
        EXPECT_STREQ(e.what(), "Conversion between indexed and non-indexed pixel formats is not supported.");
    }
}

TEST(ColorManager, GammaTableForGammaOne) {
    // Python: round((128 / 255) ** (1 / 2.2) * 255) == 186
    TColorManager cm;
    // Both checks agree with an exponent of 1 / (first * second): 1 / 2.2 for this call, giving
    // 186 for 128, and about 1 for the second call, so every entry maps to itself; 0 and 255 stay
    // fixed under any exponent.
    cm.SetGamma(1.0f, 2.2f);
    EXPECT_EQ(cm.Gamma(128), 186);
    EXPECT_EQ(cm.Gamma(0), 0);
    EXPECT_EQ(cm.Gamma(255), 255);
    cm.SetGamma(0.45455f, 2.2f);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(cm.Gamma(i), i) << i;
}

TEST(ColorManager, TwoBitPaletteSpreadsToFourBits) {
    TColorManager cm;
    cm.SetSourceBitsPerSample(2);
    cm.SetTargetBitsPerSample(4);
    const uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const void* data[1] = {rgb};
    int count = 0;
    // The span holds one pointer to RGB triples, and the fourth argument is the number of colours
    // read from it; count comes back as 16, the size of a 4-bit table.
    const auto table = cm.ColorPaletteEntries(std::span<const void* const>(data, 1), 0, 4, false, count);
    EXPECT_EQ(count, 16);
    // Index v of the source becomes 5v: the same colour.
    EXPECT_EQ(table[0].peRed, 255);
    EXPECT_EQ(table[5].peGreen, 255);
    EXPECT_EQ(table[10].peBlue, 255);
    EXPECT_EQ(table[15].peRed, 9);
    // Fewer colours than indexes: the missing ones read black.
    int two = 0;
    // Only two colours are read: index 1 still lands on entry 5, and entry 15, whose colour is not
    // read, stays black.
    const auto shortTable = cm.ColorPaletteEntries(std::span<const void* const>(data, 1), 0, 2, false, two);
    EXPECT_EQ(shortTable[15].peRed, 0);
    EXPECT_EQ(shortTable[5].peGreen, 255);
}

TEST(ColorManager, GreyRampWithGamma) {
    TColorManager cm;
    cm.SetGamma(1.0f, 2.2f);
    cm.SetSourceColorScheme(csG);
    cm.SetTargetColorScheme(csG);
    cm.SetTargetSamplesPerPixel(1);
    cm.SetTargetBitsPerSample(1);
    // With true, the two-entry ramp runs from white at entry 0 to black at entry 1, and the gamma
    // leaves the ends 0 and 255 unchanged; the caller owns the palette and deletes it.
    HPALETTE palette = cm.CreateGrayscalePalette(true);
    PALETTEENTRY e[2] = {};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 2, e), 2u);
    EXPECT_EQ(e[0].peRed, 255);
    EXPECT_EQ(e[1].peRed, 0);
    DeleteObject(palette);
}

}  // namespace
