// The PNG picture that the user interface works with: a picture of the
// program's RCDATA resources decoded by TPNGGraphic, whose colours and alpha
// values are kept as plain rows for the code that builds pictures pixel by
// pixel, and which draws with per-pixel alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/acPNG.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/Streams.h"

class TPngImage : public TObject {
public:
    TPngImage();
    ~TPngImage() override;

    // The RT_RCDATA resource of that name; EResNotFound when the module has
    // none, the decoder's exception when it holds no valid PNG image.
    void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);
    void LoadFromStream(TStream& stream);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Whether the image carries alpha (a colour type with alpha, or tRNS).
    bool HasAlpha() const { return hasAlpha_; }

    // Row y (0 = top) of the colours: blue, green, red for each pixel.
    const uint8_t* Scanline(int y) const;
    // Row y of the alpha values, one byte a pixel; null without alpha.
    const uint8_t* AlphaScanline(int y) const;
    // The alpha value of a pixel: 255 for a picture without alpha.
    uint8_t Alpha(int x, int y) const;

    // Blends the picture into the canvas with its per-pixel alpha, scaled
    // to r when the sizes differ.
    void Draw(TCanvas* canvas, const RECT& r);
    // target becomes a 32-bit bitmap of the picture's size with blue, green,
    // red and alpha not premultiplied (alpha 255 without an alpha channel),
    // the layout the toolkit's 32-bit drawing reads.
    void AssignTo(TBitmap* target) const;

    // The decoded picture itself.
    TPNGGraphic* Graphic() const { return graphic_.get(); }

private:
    void TakeRows();

    std::unique_ptr<TPNGGraphic> graphic_;
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = false;
    std::vector<uint8_t> colors_;  // 3 bytes a pixel, rows top first
    std::vector<uint8_t> alpha_;   // 1 byte a pixel, empty without alpha
};
