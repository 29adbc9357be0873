// The frames of a multi-frame picture (an animated GIF) with their delays,
// decoded through GDI+ into 32-bit premultiplied DIB sections ready for
// AlphaBlend.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "toolkit/graphics/GdiScopes.h"

struct TImageFrame {
    UniqueBitmap Bitmap;  // top-down, 32 bits, premultiplied alpha
    int DelayMs = 0;      // as stored; 0 when the picture gives none
};

struct TImageFrames {
    int Width = 0;
    int Height = 0;
    std::vector<TImageFrame> Frames;
};

// The largest frame decoded, in pixels (4096 x 4096): a larger picture
// gives an empty result. Its 32-bit frame alone is 64 MB.
constexpr uint64_t kMaxFramePixels = uint64_t{4096} * 4096;

// Decodes every frame of the picture in data. An empty result when GDI+ is
// missing or cannot read the data. A still picture gives one frame.
TImageFrames DecodeImageFrames(const uint8_t* data, size_t size);
// Decodes only the first frame, of any side GDI+ reads (a photograph) within
// the area limit; one frame, or an empty result as above.
TImageFrames DecodeFirstImageFrame(const uint8_t* data, size_t size);
