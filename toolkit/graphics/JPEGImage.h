// A JPEG picture: the compressed file as loaded, decoded through GDI+ into a
// 24-bit bitmap that it draws and hands to bitmaps assigned from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/graphics/Graphic.h"

class TBitmap;

// The frame size a JPEG's header states (its first start-of-frame segment),
// read without decoding; false when the data is no JPEG, or reaches its
// image data or its end before one, or a segment is cut.
bool JpegFrameSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    bool Empty() const override { return !bitmap_; }
    int Width() const override;
    int Height() const override;
    // The size is the file's: changing it raises EInvalidGraphic.
    void SetWidth(int width) override;
    void SetHeight(int height) override;

    // Draws the decoded picture stretched into r with the canvas's CopyMode.
    void Draw(TCanvas* canvas, const RECT& r) override;

    // Reads the stream from its position to its end and decodes it; data
    // that does not decode raises EInvalidGraphic and leaves the picture as it was.
    void LoadFromStream(TStream& stream) override;
    // Writes the compressed bytes as they were loaded (nothing when empty).
    void SaveToStream(TStream& stream) override;

    // From another JPEG picture (copied), or null (emptied).
    void Assign(const TPersistent* source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TJPEGImage>(); }

protected:
    // To a TBitmap: a 24-bit copy of the decoded picture (an empty picture
    // empties the bitmap).
    void AssignTo(TPersistent* dest) const override;

private:
    std::vector<uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;
};
