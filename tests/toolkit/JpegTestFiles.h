// JPEG files for the picture tests, made at test time by the system's GDI+
// JPEG encoder from pixels the test chooses.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiPlusStartup.h"

// GDI+ running for the length of a test.
class GdiPlusScope {
public:
    GdiPlusScope() : started_(GdiPlusStartup()) {}
    ~GdiPlusScope() {
        if (started_) GdiPlusShutdown();
    }
    GdiPlusScope(const GdiPlusScope&) = delete;
    GdiPlusScope& operator=(const GdiPlusScope&) = delete;
    bool Started() const { return started_; }

private:
    bool started_;
};

// The bytes of a JPEG of width x height whose pixel (x, y) has colour(x, y),
// at the encoder's best quality; empty when GDI+ or its JPEG encoder is missing.
inline std::string EncodeJpeg(int width, int height, const std::function<TColor(int, int)>& colour) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    GdiPlusScope gdiPlus;
    if (!gdiPlus.Started()) return {};
    UINT count = 0, bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Ok || bytes == 0) return {};
    std::vector<uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return {};
    const CLSID* jpeg = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/jpeg") jpeg = &codecs[i].Clsid;
    if (!jpeg) return {};

    std::vector<Pixel32> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = PixelFromColor(colour(x, y));
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(pixels.data()),
                                  &bitmap) != Ok)
        return {};
    IStream* stream = nullptr;
    std::string result;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        ULONG quality = 100;
        EncoderParameters params{};
        params.Count = 1;
        // The quality parameter's identifier, spelled out: the import library may not define it.
        params.Parameter[0].Guid = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
        params.Parameter[0].NumberOfValues = 1;
        params.Parameter[0].Type = EncoderParameterValueTypeLong;
        params.Parameter[0].Value = &quality;
        if (GdipSaveImageToStream(bitmap, stream, jpeg, &params) == Ok) {
            STATSTG stat{};
            LARGE_INTEGER start{};
            if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
                SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
                result.resize(static_cast<size_t>(stat.cbSize.QuadPart));
                ULONG read = 0;
                if (FAILED(stream->Read(result.data(), static_cast<ULONG>(result.size()), &read)) ||
                    read != result.size())
                    result.clear();
            }
        }
        stream->Release();
    }
    GdipDisposeImage(bitmap);
    return result;
}
