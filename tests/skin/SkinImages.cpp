/*
 * Turns test images into file bytes and back. Pixels are held as 0xAARRGGBB numbers and written
 * three ways: as BMP through WriteBmp, as PNG with chunks built here over zlib, or as JPEG through
 * the Windows Imaging Component. They are also copied into and out of TBitmap scanlines. Encode
 * picks the writer by FileKind, and EncodePng and EncodeJpeg return an empty vector on failure,
 * which is how JpegEncoderAvailable finds out whether a JPEG codec exists. StripLayout and
 * CornerShape compute a skin strip's pixels one at a time, and Draw gathers them into an Image.
 */
#include "tests/skin/SkinImages.h"

#include <objbase.h>
#include <wincodec.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/BmpFile.h"

namespace skingen {

namespace {

// Holds one COM interface pointer and releases it once when it goes out of scope. Copying is
// deleted so that no two holders release the same reference. put() gives the address that a COM
// creation call writes its new pointer into.
template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p) p->Release();
    }
    T** put() { return &p; }
    T* operator->() const { return p; }
};

// COM for the calling thread while the object lives (balanced only when
// this call started it or joined the same apartment).
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

// Appends v most significant byte first, as PNG stores its numbers: 0x0000000D becomes 00 00 00
// 0D.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Appends one PNG chunk: the length of the data alone, four type letters, the data, then a CRC-32
// over the type and data only. start is taken after the length is written so the CRC leaves the
// length out. type must point to at least four characters.
void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Be32(out, static_cast<uint32_t>(crc));
}

// Copies the memory stream's whole content, Size() bytes from Memory(), into a vector the caller
// owns.
std::vector<uint8_t> BytesOf(TMemoryStream& stream) {
    const auto* p = static_cast<const uint8_t*>(stream.Memory());
    return std::vector<uint8_t>(p, p + stream.Size());
}

}  // namespace

// Clips the rectangle to the image, with right and bottom exclusive as RECT uses them. RECT{-2, 0,
// 3, 1} on a 5 x 2 image sets (0,0), (1,0) and (2,0) only. Pixels are replaced, not blended.
void Image::Fill(const RECT& r, Argb value) {
    for (int y = std::max<int>(0, r.top); y < std::min<int>(height, r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(width, r.right); ++x) At(x, y) = value;
}

// Clips pixel by pixel against this image, skipping whole source rows that fall above or below it.
// Source pixels overwrite the destination, alpha included.
void Image::Blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        if (y + sy < 0 || y + sy >= height) continue;
        for (int sx = 0; sx < src.width; ++sx)
            if (x + sx >= 0 && x + sx < width) At(x + sx, y + sy) = src.At(sx, sy);
    }
}

// Writes each pixel lowest byte first: blue, green, red, then alpha when bitsPerPixel is 32
// (pf32bit); 24 gives three bytes and pf24bit. Rows are padded with zeros to DibStride and handed
// to WriteBmp in image row order. rowData owns the row buffers and is never resized after
// creation, so the pointers kept in rows stay valid until WriteBmp returns.
std::vector<uint8_t> EncodeBmp(const Image& image, int bitsPerPixel) {
    const int bytes = bitsPerPixel / 8;
    std::vector<std::vector<uint8_t>> rowData(image.height);
    std::vector<const uint8_t*> rows;
    for (int y = 0; y < image.height; ++y) {
        auto& row = rowData[y];
        row.reserve(static_cast<size_t>(DibStride(image.width, bitsPerPixel)));
        for (int x = 0; x < image.width; ++x) {
            const Argb p = image.At(x, y);
            row.push_back(static_cast<uint8_t>(p));
            row.push_back(static_cast<uint8_t>(p >> 8));
            row.push_back(static_cast<uint8_t>(p >> 16));
            if (bytes == 4) row.push_back(static_cast<uint8_t>(p >> 24));
        }
        row.resize(static_cast<size_t>(DibStride(image.width, bitsPerPixel)), 0);  // WriteBmp writes whole strides
        rows.push_back(row.data());
    }
    TMemoryStream stream;
    WriteBmp(stream, image.width, image.height, bytes == 4 ? pf32bit : pf24bit, {}, rows);
    return BytesOf(stream);
}

// Builds an 8-bit RGBA PNG. Each scanline is a filter byte of 0 followed by red, green, blue and
// alpha for every pixel, so a 2 x 1 image gives 9 raw bytes. All rows are deflated as one zlib
// stream into a single IDAT chunk, placed between IHDR and an empty IEND.
std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.height) * (1 + 4 * static_cast<size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < image.width; ++x) {
            const Argb p = image.At(x, y);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
            raw.push_back(static_cast<uint8_t>(p >> 24));
        }
    }
    // compressBound is zlib's upper bound on the compressed size, so one compress2 call always has
    // room. zsize comes back as the real length and z is cut to it. Any zlib failure gives an
    // empty result.
    uLongf zsize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zsize);
    if (compress2(z.data(), &zsize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    z.resize(zsize);
    // The fixed eight-byte signature that every PNG file starts with.
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(image.width));
    Be32(ihdr, static_cast<uint32_t>(image.height));
    // After width and height come bit depth 8 and colour type 6 (RGBA), then compression, filter
    // and interlace method 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

// Encodes through WIC into an HGLOBAL memory stream. The steps are: the factory, an encoder on the
// stream, one frame set up with the quality option, its size and a 24-bit BGR format, the pixels
// written, frame and encoder committed, then the stream's bytes copied out. Any failing step
// returns an empty vector. The ComRef locals are destroyed in reverse order and all before com, so
// every interface is released before CoUninitialize.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
    ComScope com;
    ComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.put()))))
        return {};
    ComRef<IStream> memory;
    // TRUE makes the stream free its HGLOBAL when the stream is released, so the bytes are copied
    // out before returning.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()))) return {};
    ComRef<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put()))) return {};
    if (FAILED(encoder->Initialize(memory.p, WICBitmapEncoderNoCache))) return {};
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) return {};
    // The quality is scaled into WIC's 0 to 1 range, so the default 95 becomes 0.95f.
    if (options.p) {
        PROPBAG2 name = {};
        name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = static_cast<float>(quality) / 100.0f;
        options->Write(1, &name, &value);  // a codec without the option keeps its default quality
    }
    if (FAILED(frame->Initialize(options.p))) return {};
    if (FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height)))) return {};
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one the codec supports.
    // Anything other than 24bppBGR is rejected because the buffer below is laid out in exactly
    // that format.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return {};
    // Rows are padded to a multiple of four bytes: a 5-pixel row holds 15 bytes and gets a stride
    // of 16. The padding bytes stay zero, and alpha is dropped.
    const UINT stride = static_cast<UINT>((image.width * 3 + 3) & ~3);
    std::vector<uint8_t> bgr(static_cast<size_t>(stride) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Argb p = image.At(x, y);
            uint8_t* d = &bgr[static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x)];
            d[0] = static_cast<uint8_t>(p);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p >> 16);
        }
    if (FAILED(frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(bgr.size()), bgr.data())))
        return {};
    if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return {};
    HGLOBAL global = nullptr;
    // The length copied comes from the stream's Stat, not from the size of the memory block behind
    // it.
    if (FAILED(GetHGlobalFromStream(memory.p, &global))) return {};
    STATSTG stat = {};
    if (FAILED(memory->Stat(&stat, STATFLAG_NONAME))) return {};
    const auto* p = static_cast<const uint8_t*>(GlobalLock(global));
    if (!p) return {};
    std::vector<uint8_t> out(p, p + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    return out;
}

bool JpegEncoderAvailable() {
    // This function-local static is initialised once, on the first call, by a trial encode of an 8
    // x 8 image. Later calls return the remembered answer without touching COM.
    static const bool available = !EncodeJpeg(Image(8, 8, MakeArgb(255, 10, 20, 30))).empty();
    return available;
}

// Bmp24 and Bmp32 differ only in bits per pixel, and Jpeg uses the default quality. The return
// after the switch covers a value outside the four enumerators.
std::vector<uint8_t> Encode(const Image& image, FileKind kind) {
    switch (kind) {
        case FileKind::Bmp24: return EncodeBmp(image, 24);
        case FileKind::Bmp32: return EncodeBmp(image, 32);
        case FileKind::Png: return EncodePng(image);
        case FileKind::Jpeg: return EncodeJpeg(image);
    }
    return {};
}

// An empty byte vector still creates or truncates the file, with fwrite skipped. The fclose result
// also counts, since buffered bytes are only flushed there.
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && written;
}

// Reads in 64 KiB chunks until fread returns 0, which happens at end of file or on a read error. A
// file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
    std::vector<uint8_t> out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.insert(out.end(), buffer, buffer + n);
    fclose(f);
    return out;
}

// The pixel format is set before the size so the bitmap is allocated at 32 bits. Each image row is
// then copied as Argb numbers straight into its scanline, with one ScanLine call per row.
void CopyToBitmap(const Image& image, TBitmap& bitmap) {
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<Argb*>(bitmap.ScanLine(y));
        std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width, image.width, row);
    }
}

// Takes the bitmap's width, height and ReadPixels result as they stand.
Image ImageOfBitmap(const TBitmap& bitmap) {
    Image image;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.pixels = bitmap.ReadPixels();
    return image;
}

// dx and dy are the distances to the nearest left or right edge and the nearest top or bottom
// edge. A pixel is keyed when they add up to less than size. With size 3 in a 10 x 10 state, (2,0)
// and (1,1) both sum to 2 and are keyed, (2,1) sums to 3 and is not, and (9,9) sums to 0 and is
// keyed.
bool CornerShape::Keyed(int x, int y, int w, int h) const {
    if (size <= 0) return false;
    const int dx = std::min(x, w - 1 - x);
    const int dy = std::min(y, h - 1 - y);
    return dx + dy < size;
}

// A picture, when one is held, answers every pixel. Otherwise rows past the (maskType + 1) bands
// get extraColor at full alpha. Band 0 gives the state's colour, with corners keyed in the state's
// own coordinates, and later bands give its mask grey. With stateWidth 10, stateHeight 8 and
// maskType 1, (25, 12) is state 2 in band 1 and returns GreyPixel(maskGreys[2]). A state with no
// colour or grey listed gets 0.
Argb StripLayout::PixelAt(int x, int y) const {
    if (picture) return picture->At(x, y);
    const int rows = (maskType + 1) * stateHeight;
    if (y >= rows) return ArgbOfColor(extraColor);
    // The guards avoid division by zero when a state size is 0.
    const int state = stateWidth > 0 ? x / stateWidth : 0;
    const int row = stateHeight > 0 ? y / stateHeight : 0;
    if (row == 0) {
        if (corner.Keyed(x - state * stateWidth, y, stateWidth, stateHeight)) return corner.pixel;
        return ArgbOfColor(state < static_cast<int>(colors.size()) ? colors[state] : 0, alpha);
    }
    return GreyPixel(state < static_cast<int>(maskGreys.size()) ? maskGreys[state] : 0);
}

// Width() and Height() include extraRows, so the extra rows are drawn too.
Image StripLayout::Draw() const {
    Image image(Width(), Height());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.At(x, y) = PixelAt(x, y);
    return image;
}

}  // namespace skingen
