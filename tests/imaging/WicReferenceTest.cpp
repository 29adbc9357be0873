// Wine's own PNG decoder (WIC, converted to 32-bit BGRA) as a second
// reference for the committed fixtures: exact for 8-bit files without gAMA,
// within 1 for 16-bit files (WIC rounds where the class truncates).
#include <gtest/gtest.h>

#include <wincodec.h>

#include "imaging/acPNG.h"
#include "tests/imaging/ImagingTestSupport.h"

using namespace imaging_test;

namespace {

// Holds one COM reference and releases it on destruction; put() hands the slot to a creating call
// as its output parameter.
template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** put() { return &p; }
    T* operator->() const { return p; }
};

// Top row first, BGRA; empty when WIC cannot read the file.
std::vector<uint32_t> WicDecode(const std::wstring& path, UINT& width, UINT& height) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.put()))))
        return {};
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())))
        return {};
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.put()))) return {};
    ComPtr<IWICBitmapSource> converted;
    // Converting to 32bppBGRA gives one uint32_t per pixel in the same byte order as ReadPixels,
    // so channels line up by shift.
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.p, converted.put()))) return {};
    converted->GetSize(&width, &height);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The stride is width*4 bytes, and the buffer size is given in bytes, not pixels.
    if (FAILED(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(pixels.data()))))
        return {};
    return pixels;
}

TEST(WicReference, FixturesDecodeAlike) {
    int compared = 0;
    // PNG colour types (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA) with the bit depths
    // the PNG format allows for each; every layout is tried plain and interlaced ("_i").
    const std::pair<int, std::vector<int>> layouts[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [type, depths] : layouts)
        for (int depth : depths)
            for (const char* interlace : {"", "_i"}) {
                const std::string name =
                    "m_c" + std::to_string(type) + "_d" + std::to_string(depth) + interlace + ".png";
                SCOPED_TRACE(name);
                UINT w = 0, h = 0;
                const auto wic = WicDecode(FixturePath(name), w, h);
                if (wic.empty()) continue;  // a layout this Wine cannot convert
                TPNGGraphic png;
                png.LoadFromFile(FixturePath(name));
                ASSERT_EQ(static_cast<int>(w), png.Width());
                const auto ours = png.ReadPixels();
                // 16-bit files may differ by 1, as described at the top; 8-bit and lower must
                // match exactly.
                const int tolerance = depth == 16 ? 1 : 0;
                for (size_t i = 0; i < ours.size(); ++i) {
                    // c = 0, 1, 2 picks the blue, green and red bytes.
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(static_cast<int>((ours[i] >> (8 * c)) & 0xFF),
                                    static_cast<int>((wic[i] >> (8 * c)) & 0xFF), tolerance)
                            << "pixel " << i;
                    // Alpha is compared only when the picture decoded to a 32-bit bitmap.
                    if (png.PixelFormat() == pf32bit) {
                        ASSERT_NEAR(static_cast<int>(ours[i] >> 24), static_cast<int>(wic[i] >> 24), tolerance);
                    }
                }
                ++compared;
            }
    // More than 10 layouts must have been compared, so a Wine that converts almost nothing cannot
    // pass.
    EXPECT_GT(compared, 10);
}

}  // namespace
