// Pictures for generated test skins: an image held as 32-bit pixels, the
// pictures a skin is made of (state strips with mask rows and keyed corners)
// and their files: 24- and 32-bit BMP, RGBA PNG and JPEG.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;

namespace skingen {

// A pixel as a 32-bit pf32bit bitmap stores it, read as one number:
// 0xAARRGGBB (blue in the lowest byte).
using Argb = uint32_t;

constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) | b;
}
// A TColor (red in the lowest byte) as a pixel with the given alpha.
constexpr Argb ArgbOfColor(TColor color, uint8_t alpha = 255) {
    return MakeArgb(alpha, static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                    static_cast<uint8_t>(color >> 16));
}
// The pixel's colour as a TColor (alpha dropped).
constexpr TColor ColorOfArgb(Argb p) {
    return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

// The key colour as the painting routines compare it: clFuchsia, alpha 0.
constexpr Argb kKeyPixel = 0x00FF00FF;
// White with alpha 0: what PNG loading zeroes (ZeroTransparentWhite).
constexpr Argb kClearWhitePixel = 0x00FFFFFF;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Argb> pixels;  // rows top to bottom

    Image() = default;
    Image(int w, int h, Argb fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Argb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Argb& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    void Fill(const RECT& r, Argb value);
    // Copies src with its top-left corner at (x, y); parts outside are cut.
    void Blit(const Image& src, int x, int y);
};

enum class FileKind { Bmp24, Bmp32, Png, Jpeg };

// The file's bytes; empty for a JPEG when no encoder is available.
// Bmp24 drops alpha; Bmp32 and Png keep it.
std::vector<uint8_t> Encode(const Image& image, FileKind kind);
std::vector<uint8_t> EncodeBmp(const Image& image, int bitsPerPixel);
std::vector<uint8_t> EncodePng(const Image& image);  // colour type 6, 8 bits, zlib-deflated
// Through the system's JPEG encoder (WIC); empty when there is none.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 95);
// Whether this system can write JPEG files (asked once, then remembered).
bool JpegEncoderAvailable();

// Writes the bytes to a file (created or replaced); false on failure.
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::wstring& path);

// The shape of the keyed corners of a border state image: in each of the
// four corners, the pixels whose distance along both edges adds up to less
// than Size (a right triangle with legs of Size pixels; Size 3 keys 6 pixels
// per corner: 3 on the edge row, 2 on the next, 1 on the third).
struct CornerShape {
    int size = 0;  // 0: no keyed corners
    Argb pixel = kKeyPixel;
    // Whether (x, y) of a w x h state image lies in a keyed corner.
    bool Keyed(int x, int y, int w, int h) const;
};

// A strip of state images as skins carry them: ImageCount states side by
// side, each stateWidth x stateHeight, and below them MaskType further rows
// of the same states (the mask half). State n of the image row is solid
// colours[n] (alpha given by alpha), state n of mask row r is solid grey
// maskGreys[n] (the same grey on all mask rows), keyed corners as corner
// says on the image row only; or a picture drawn by code.
struct StripLayout {
    int imageCount = 1;
    int maskType = 0;
    int stateWidth = 0;
    int stateHeight = 0;
    std::vector<TColor> colors;      // one per state
    std::vector<uint8_t> maskGreys;  // one per state when maskType >= 1
    uint8_t alpha = 255;             // of the image row's body pixels
    CornerShape corner;
    // Extra rows below all rows, solid extraColor (a rectangle one row
    // higher than the rows need, as the "#" example's 19-pixel rectangle).
    int extraRows = 0;
    TColor extraColor = 0;
    // A picture drawn by code, Width() x Height(), held instead of the
    // solid states (colours and greys then only name each state).
    std::shared_ptr<const Image> picture;

    int Width() const { return (imageCount > 0 ? imageCount : 1) * stateWidth; }
    int Height() const { return (maskType + 1) * stateHeight + extraRows; }
    // The pixel the strip holds at (x, y).
    Argb PixelAt(int x, int y) const;
    Image Draw() const;
};

// A pf32bit TBitmap of the image's size holding its pixels (alpha kept),
// and the pixels of any TBitmap read back (alpha as stored: 0 for formats
// without one).
void CopyToBitmap(const Image& image, TBitmap& bitmap);
Image ImageOfBitmap(const TBitmap& bitmap);

// The grey pixel of a mask row: red = green = blue = grey, alpha 255.
constexpr Argb GreyPixel(uint8_t grey) { return MakeArgb(255, grey, grey, grey); }

}  // namespace skingen
