#include "toolkit/graphics/JPEGImage.h"

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/Object.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/ImageFrames.h"

namespace {

// Every 8 x 8 block of a scan costs at least one bit, so a JPEG's data can
// give at most 512 pixels a byte (a grey picture whose blocks are all alike).
constexpr uint64_t kPixelsPerByte = 512;

}  // namespace

bool JpegFrameSize(const uint8_t* d, size_t size, uint32_t& width, uint32_t& height) {
    if (!d || size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (d[at] != 0xFF) return false;
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a segment
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        const size_t length = static_cast<size_t>(d[at + 2]) << 8 | d[at + 3];
        if (length < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > size) return false;
            height = static_cast<uint32_t>(d[at + 5]) << 8 | d[at + 6];
            width = static_cast<uint32_t>(d[at + 7]) << 8 | d[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
}

namespace {

// The decoded picture as a 24-bit bitmap, null when the data does not decode.
std::unique_ptr<TBitmap> DecodeJpeg(const std::vector<uint8_t>& data) {
    TImageFrames decoded = DecodeFirstImageFrame(data.data(), data.size());
    if (decoded.Frames.empty()) return nullptr;
    DIBSECTION frame{};
    if (GetObjectW(decoded.Frames.front().Bitmap.get(), sizeof(frame), &frame) != sizeof(frame) || !frame.dsBm.bmBits)
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(decoded.Width, decoded.Height);
    // The frame is top-down (the height GetObject reports may not say so)
    // with 32-bit pixels; JPEG pixels are opaque, so its premultiplied
    // colours are the plain ones.
    const auto* source = static_cast<const uint8_t*>(frame.dsBm.bmBits);
    const size_t sourceRow = static_cast<size_t>(decoded.Width) * 4;
    for (int y = 0; y < decoded.Height; ++y) {
        const uint8_t* from = source + sourceRow * static_cast<size_t>(y);
        auto* to = static_cast<uint8_t*>(bitmap->ScanLine(y));
        for (int x = 0; x < decoded.Width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return bitmap;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return bitmap_ ? bitmap_->Width() : 0; }

int TJPEGImage::Height() const { return bitmap_ ? bitmap_->Height() : 0; }

void TJPEGImage::SetWidth(int) { throw EInvalidGraphic(L"Cannot change the size of a JPEG image"); }

void TJPEGImage::SetHeight(int) { throw EInvalidGraphic(L"Cannot change the size of a JPEG image"); }

void TJPEGImage::Draw(TCanvas* canvas, const RECT& r) {
    if (bitmap_) bitmap_->Draw(canvas, r);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    const int64_t left = stream.Size() - stream.Position();
    if (left <= 0 || left > 0x7FFFFFFF) throw EInvalidGraphic(L"JPEG image is not valid");
    std::vector<uint8_t> data(static_cast<size_t>(left));
    stream.ReadBuffer(data.data(), static_cast<int32_t>(left));
    // The size is checked before the system's decoder sees the data: a
    // picture beyond the area limit, or larger than its data can give, is
    // refused without a decoded pixel.
    uint32_t width = 0, height = 0;
    if (!JpegFrameSize(data.data(), data.size(), width, height) || width == 0 || height == 0)
        throw EInvalidGraphic(L"JPEG image is not valid");
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels > kMaxFramePixels)
        throw EInvalidGraphic(L"JPEG image is too large (" + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                              L" pixels)");
    if (pixels > data.size() * kPixelsPerByte)
        throw EInvalidGraphic(L"JPEG image data is too short for the image size");
    std::unique_ptr<TBitmap> bitmap = DecodeJpeg(data);
    if (!bitmap) throw EInvalidGraphic(L"JPEG image is not valid");
    data_ = std::move(data);
    bitmap_ = std::move(bitmap);
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
    if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
}

void TJPEGImage::Assign(const TPersistent* source) {
    if (!source) {
        data_.clear();
        bitmap_.reset();
        Changed();
        return;
    }
    auto* other = dynamic_cast<const TJPEGImage*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    if (other == this) return;
    std::unique_ptr<TBitmap> bitmap;
    if (other->bitmap_) {
        bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(other->bitmap_.get());
    }
    data_ = other->data_;
    bitmap_ = std::move(bitmap);
    Changed();
}

void TJPEGImage::AssignTo(TPersistent* dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        bitmap->Assign(bitmap_.get());  // null empties it
        return;
    }
    TGraphic::AssignTo(dest);
}
