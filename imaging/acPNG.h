// The PNG picture class: decodes a PNG image into the bitmap itself (the
// pixel format follows the image's colour type and depth) and draws 32-bit
// results with per-pixel alpha, optionally with a fading reflection.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ColorManager.h"
#include "imaging/ZDecompression.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"

enum TImageOption : unsigned { ioBigEndian = 1, ioUseGamma = 2 };
using TImageOptions = unsigned;
enum TCompressionType { ctUnknown, ctNone, ctLZ77 };

struct TImageProperties {
    TImageOptions Options = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    TColorScheme ColorScheme = csUnknown;
    uint8_t BitsPerSample = 0;
    uint8_t SamplesPerPixel = 0;
    uint8_t BitsPerPixel = 0;
    TCompressionType Compression = ctUnknown;
    float FileGamma = 1.0f;
    bool Interlaced = false;
    bool HasAlpha = false;
    uint8_t FilterMode = 0;
};

struct TPNGChunkHeader {
    uint32_t Length = 0;  // host order
    uint8_t ChunkType[4] = {};
};

class TPNGGraphic : public TBitmap {
public:
    TPNGGraphic();
    ~TPNGGraphic() override;

    void Assign(const TPersistent* source) override;
    void Draw(TCanvas* canvas, const RECT& r) override;
    // Decodes the PNG image that starts at the stream's position.
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TPNGGraphic>(); }

    // Fills ImageProperties from the signature, IHDR and gAMA; False when the
    // stream holds no PNG image. imageIndex is not used.
    bool ReadImageProperties(TStream& stream, unsigned imageIndex);

    static bool CanLoad(const std::wstring& fileName);
    // More than 8 bytes left and the PNG signature; the position is restored.
    static bool CanLoad(TStream& stream);

    TColor BackgroundColor() const { return backgroundColor_; }
    // The palette image's alpha values from tRNS (256 entries), empty without one.
    const std::vector<uint8_t>& Transparency() const { return transparency_; }
    TColorManager* ColorManager() const { return colorManager_.get(); }

    TImageProperties ImageProperties;
    // Draw a fading reflection below the image.
    bool Reflected = false;

private:
    struct Header {
        uint32_t width = 0, height = 0;
        uint8_t bitDepth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
    };

    void ReadChunkHeader();
    void ReadChunkData();
    void SkipChunk();
    void ReadHeaderChunk();
    void SetupPixelLayout();
    void ReadPalette();
    void ReadGamma();
    void ReadBackground();
    void ReadTransparency();
    uint32_t SampleTo8Bits(uint32_t v) const;
    TColor PaletteColour(unsigned index) const;
    void LoadImageData();
    void CreateImage(int64_t rowBytes, int64_t sampleBytes);
    // The bytes of the image data chunks from the current one on (each as
    // much of it as the stream holds); the stream is left where it was.
    int64_t ImageDataBytes();
    // Whether the filtered rows the header claims are more than the image
    // data's bytes can give at deflate's greatest ratio.
    bool RowsExceedData(int64_t rowBytes, int64_t sampleBytes, int64_t dataBytes) const;
    void FillBackground();
    bool ReadRow(uint8_t* row, size_t count);
    bool NextImageData();
    void DecodeRows(uint8_t* top, intptr_t step, int64_t rowBytes);
    void DecodeInterlaced(uint8_t* top, intptr_t step, int64_t sampleBytes);
    void NotifyRow(int y);
    void DrawScaled(TBitmap* buffer, int width, int height);

    std::unique_ptr<TColorManager> colorManager_;
    RECT progressRect_{};
    int64_t basePosition_ = 0;
    TStream* stream_ = nullptr;
    std::unique_ptr<TLZ77Decoder> decoder_;
    size_t idatSize_ = 0;
    std::vector<uint8_t> rawBuffer_;
    uint8_t* currentSource_ = nullptr;
    TPNGChunkHeader header_;
    uint32_t currentCrc_ = 0;
    int sourceBpp_ = 1;
    UniquePalette pendingPalette_;  // until it becomes the bitmap's
    std::vector<uint8_t> transparency_;
    TColor transparentKey_ = clNone;
    TColor backgroundColor_ = clWhite;

    Header ihdr_;
    bool layoutReady_ = false;
    bool streamEnded_ = false;
    std::vector<uint8_t> paletteData_;  // PLTE as read, for bKGD's index
};

// Pure white pixels with alpha 0 of a 32-bit bitmap (2 x 2 or more) become 0.
void ZeroTransparentWhite(TBitmap* bmp);
// An icon from a bitmap: with a corner key (or a bitmap that is not 32-bit)
// the colour of pixel (0, 0) is transparent, else the alpha channel decides.
HICON MakeIconFromBitmap(TBitmap* bmp, bool useCornerKey);
// An icon of the picture drawn over backColor, keeping its alpha channel.
HICON MakeAlphaIcon(TBitmap* graphic, TColor backColor);

// CRC-32 of the PNG chunks (reflected $EDB88320), continued from crc.
uint32_t UpdatePngCrc(uint32_t crc, const uint8_t* data, size_t count);

// Registers the class for "png" and by its name; unregisters it.
void InitializeAcPNG();
void FinalizeAcPNG();
