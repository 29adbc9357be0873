// Converts rows of pixels between colour schemes and sample depths, with a
// gamma table, and builds Windows palettes (grey ramps and palettes from
// raw colour data).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/core/Object.h"
#include "toolkit/graphics/GraphicsTypes.h"

// csIndexed, csG and csGA are the grey-or-indexed sources. Only csIndexed and csG are accepted as
// grey targets, and only the RGB and BGR kinds as colour targets; csCMY and csUnknown have no
// routine.
enum TColorScheme {
    csUnknown,
    csIndexed,
    csG,
    csGA,
    csRGB,
    csRGBA,
    csBGR,
    csBGRA,
    csCMY,
    csCMYK,
    csCIELab,
    csYCbCr,
    csPhotoYCC
};

// Bit flags combined into TConvertOptions. coAlpha is rewritten from the schemes at each
// preparation; coApplyGamma is read from the target options, and the others from the source
// options.
enum TConvertOption : unsigned {
    coAlpha = 1,
    coApplyGamma = 2,
    coNeedByteSwap = 4,
    coLabByteRange = 8,
    coLabChromaOffset = 16,
};
using TConvertOptions = unsigned;

// Thrown by Error for invalid depths or sample counts and for conversions without a routine.
VX_DECLARE_EXCEPTION(EColorConversionError, Exception);

// Set schemes, depths and options first; the row routine is chosen at the next ConvertRow after
// any change.
class TColorManager : public TObject {
public:
    TColorManager();

    int SourceBitsPerSample() const { return FSourceBPS; }
    // Depth setters throw for 0 or above 16 and mark the routine stale on a change; the gamma
    // table stays as SetGamma built it.
    void SetSourceBitsPerSample(int value);
    int TargetBitsPerSample() const { return FTargetBPS; }
    void SetTargetBitsPerSample(int value);
    int SourceSamplesPerPixel() const { return FSourceSPP; }
    void SetSourceSamplesPerPixel(int value);
    int TargetSamplesPerPixel() const { return FTargetSPP; }
    void SetTargetSamplesPerPixel(int value);
    TColorScheme SourceColorScheme() const { return FSourceScheme; }
    void SetSourceColorScheme(TColorScheme value);
    TColorScheme TargetColorScheme() const { return FTargetScheme; }
    void SetTargetColorScheme(TColorScheme value);
    // Derived from sample count and depth through PixelFormatOf.
    TPixelFormat SourcePixelFormat() const { return PixelFormatOf(FSourceSPP, FSourceBPS); }
    TPixelFormat TargetPixelFormat() const { return PixelFormatOf(FTargetSPP, FTargetBPS); }

    // Plain public fields read at each call. Gamma, byte-swap and Lab bits take effect without a
    // new preparation, while a coAlpha bit that disagrees with the schemes triggers one.
    TConvertOptions SourceOptions = 0;
    TConvertOptions TargetOptions = 0;

    // One pointer for interleaved samples, one per sample plane for planar
    // data. Mask selects pixels in groups of eight, $80 first.
    void ConvertRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask);
    // For interleaved data in one buffer.
    void ConvertRow(const void* source, void* target, uint32_t count, uint8_t mask) {
        const void* one[1] = {source};
        ConvertRow(std::span<const void* const>(one, 1), target, count, mask);
    }

    void SetGamma(float mainGamma, float displayGamma);
    // The index wraps into 0..255 rather than failing.
    uint8_t Gamma(int index) const { return FGammaTable[static_cast<size_t>(index) & 0xFF]; }

    // Palettes belong to the caller.
    HPALETTE CreateGrayscalePalette(bool minimumIsWhite);
    // Layout: 0 8-bit triples, 1 8-bit quadruples, 2/3 three 8-bit planes,
    // 4 16-bit triples, 5 16-bit quadruples, 6/7 three 16-bit planes.
    HPALETTE CreateColorPalette(std::span<const void* const> data, int layout, uint32_t colorCount, bool swap);
    // The colours CreateColorPalette would make, in a 256-entry table whose
    // entries past the colour count are black; count receives the palette size.
    std::array<PALETTEENTRY, 256> ColorPaletteEntries(std::span<const void* const> data, int layout,
                                                      uint32_t colorCount, bool swap, int& count);

    // Always throws EColorConversionError.
    [[noreturn]] void Error(const std::wstring& message) const;

    // Static, so formats can be mapped without a manager instance.
    static TPixelFormat PixelFormatOf(int samples, int bits);

private:
    using Conversion = void (TColorManager::*)(std::span<const void* const>, void*, uint32_t, uint8_t);

    void PrepareConversion();
    void BuildYccTables();
    void CheckBits(int value) const;
    void CheckSamples(int value) const;

    void ConvertPackedIndexRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertIndex16ToPackedRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertPackedToIndex16Row(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertIndex16Row(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertGrayscaleRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertRgbToRgbRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertRgbToBgrRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertBgrToRgbRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertBgrToBgrRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertCmykToRgbRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertCmykToBgrRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertLabToRgbRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertLabToBgrRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertYccToRgbRow(std::span<const void* const>, void*, uint32_t, uint8_t);
    void ConvertYccToBgrRow(std::span<const void* const>, void*, uint32_t, uint8_t);

    void ConvertColourRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                          bool sourceBgr, bool targetBgr);
    void ConvertCmykRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                        bool targetBgr);
    void ConvertLabRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask, bool targetBgr);
    void ConvertYccRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask, bool targetBgr);

    // True at construction, so the first ConvertRow chooses a routine.
    bool FChanged = true;
    uint8_t FSourceBPS = 8, FTargetBPS = 8;
    uint8_t FSourceSPP = 3, FTargetSPP = 3;
    float FMainGamma = 1.0f, FDisplayGamma = 2.2f;
    // Maps an 8-bit value to its gamma-corrected value in the target range.
    std::array<uint8_t, 256> FGammaTable{};
    // Weights of R, G and B, read only by BuildYccTables.
    float FYCbCrCoefficients[3] = {0.299f, 0.587f, 0.114f};
    uint8_t FHSubsampling = 1, FVSubSampling = 1;
    // 256-entry offsets indexed by 8-bit chroma, filled when a YCbCr or PhotoYCC conversion is
    // prepared.
    std::vector<int> FCrToRedTable, FCbToBlueTable, FCrToGreenTable, FCbToGreenTable;
    TColorScheme FSourceScheme = csRGB, FTargetScheme = csBGR;
    // Member pointer to the chosen row routine; null until a supported combination is prepared.
    Conversion FRowConversion = nullptr;
};
