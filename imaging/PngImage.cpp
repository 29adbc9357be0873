/*
 * Loads a PNG through TPNGGraphic and copies its pixels into two plain row buffers: colours at
 * three bytes a pixel and, only for a 32-bit decode, alpha at one byte a pixel. Every load ends in
 * LoadFromStream, which swaps in the decoded graphic and then calls TakeRows, so after a load the
 * buffers match the decoded picture. The row getters, Alpha and AssignTo read only those buffers,
 * while Draw hands the work to the decoded graphic.
 */
#include "imaging/PngImage.h"

#include <cstring>

#include "toolkit/graphics/GdiScopes.h"

// Starts with an empty decoder and zero sizes, so Empty is true and both row buffers stay empty
// until a load.
TPngImage::TPngImage() : graphic_(std::make_unique<TPNGGraphic>()) {}

TPngImage::~TPngImage() = default;

void TPngImage::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
    TResourceStream stream(instance, name.c_str(), reinterpret_cast<const wchar_t*>(RT_RCDATA));
    LoadFromStream(stream);
}

void TPngImage::LoadFromStream(TStream& stream) {
    // Decoding into a fresh object first means a decoder that throws leaves the previous picture
    // and its rows as they were.
    auto decoded = std::make_unique<TPNGGraphic>();
    decoded->LoadFromStream(stream);
    graphic_ = std::move(decoded);
    TakeRows();
}

void TPngImage::TakeRows() {
    width_ = graphic_->Width();
    height_ = graphic_->Height();
    // Colours are zero-filled at 3 bytes a pixel (10 x 4 pixels gives 120 bytes); alpha is emptied
    // and only refilled on the 32-bit path.
    colors_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
    alpha_.clear();
    hasAlpha_ = false;
    if (Empty()) return;
    const size_t w = static_cast<size_t>(width_);
    if (graphic_->PixelFormat() == pf32bit) {
        // The decoder gives 32 bits exactly for pictures with alpha.
        hasAlpha_ = true;
        alpha_.assign(w * height_, 0);
        for (int y = 0; y < height_; ++y) {
            const auto* src = static_cast<const uint8_t*>(graphic_->ScanLine(y));
            uint8_t* c = &colors_[w * 3 * y];
            uint8_t* a = &alpha_[w * y];
            for (size_t x = 0; x < w; ++x) {
                // The first three bytes of each 4-byte source pixel become the colour triple in
                // the same order, and the fourth becomes the alpha byte.
                c[x * 3] = src[x * 4];
                c[x * 3 + 1] = src[x * 4 + 1];
                c[x * 3 + 2] = src[x * 4 + 2];
                a[x] = src[x * 4 + 3];
            }
        }
        return;
    }
    // Palette, grey and 24-bit pictures: GDI turns every depth into 24 bits.
    TBitmap rgb(width_, height_, pf24bit);
    BitBlt(rgb.Canvas()->Handle(), 0, 0, width_, height_, graphic_->Canvas()->Handle(), 0, 0, SRCCOPY);
    rgb.FreeContext();
    graphic_->FreeContext();
    // Only the first width * 3 bytes of each 24-bit scan line are copied, which leaves any row
    // padding behind.
    for (int y = 0; y < height_; ++y) std::memcpy(&colors_[w * 3 * y], rgb.ScanLine(y), w * 3);
}

const uint8_t* TPngImage::Scanline(int y) const {
    if (y < 0 || y >= height_) throw ERangeError(L"Scan line index out of range");
    return &colors_[static_cast<size_t>(width_) * 3 * y];
}

const uint8_t* TPngImage::AlphaScanline(int y) const {
    if (!hasAlpha_) return nullptr;
    if (y < 0 || y >= height_) throw ERangeError(L"Scan line index out of range");
    return &alpha_[static_cast<size_t>(width_) * y];
}

uint8_t TPngImage::Alpha(int x, int y) const {
    const uint8_t* row = AlphaScanline(y);
    return row ? row[x] : 255;
}

void TPngImage::Draw(TCanvas* canvas, const RECT& r) {
    if (Empty()) return;
    graphic_->Draw(canvas, r);
}

void TPngImage::AssignTo(TBitmap* target) const {
    target->SetPixelFormat(pf32bit);
    target->SetSize(width_, height_);
    const size_t w = static_cast<size_t>(width_);
    for (int y = 0; y < height_; ++y) {
        auto* dst = static_cast<uint8_t*>(target->ScanLine(y));
        const uint8_t* c = &colors_[w * 3 * y];
        for (size_t x = 0; x < w; ++x) {
            dst[x * 4] = c[x * 3];
            dst[x * 4 + 1] = c[x * 3 + 1];
            dst[x * 4 + 2] = c[x * 3 + 2];
            dst[x * 4 + 3] = hasAlpha_ ? alpha_[w * y + x] : 255;
        }
    }
}
