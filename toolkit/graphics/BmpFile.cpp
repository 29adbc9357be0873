/*
 * Parses a BMP stream into a bottom-up DIB section and writes a bitmap back out as a BMP file.
 * ReadBmp accepts either the small core header or an info header of up to 1024 bytes. Before any
 * buffer or bitmap is allocated, it rejects sizes, offsets and run-length claims that the stream
 * cannot back. It then copies rows itself when the file's layout equals the target format, and
 * otherwise hands the bytes to SetDIBits. WriteBmp writes a file header, an info header, the masks
 * or colour table, and then the rows bottom first, taking its header fields from MakeDibInfo.
 */
#include "toolkit/graphics/BmpFile.h"

#include <algorithm>
#include <cstring>

#include "toolkit/core/Streams.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Graphic.h"

namespace {

// Every header rejection in ReadBmp goes through here, so callers always see the same
// EInvalidGraphic message.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(L"Bitmap image is not valid"); }

// Fills the value byte for byte from the stream, so T must be a plain struct whose memory layout
// matches the file's.
template <class T>
T ReadValue(TStream& stream) {
    T value{};
    stream.ReadBuffer(&value, sizeof(value));
    return value;
}

// The red, green and blue masks in the order they appear in the file; they are copied as one
// 12-byte block, so the field order must stay as it is.
struct Masks {
    DWORD red = 0, green = 0, blue = 0;
};

// A run of run-length data is two bytes and gives at most 255 pixels: a
// header may claim no more pixels than its runs can give.
constexpr int64_t kRunPixels = 255;

}  // namespace

BmpImage ReadBmp(TStream& stream) {
    // bfOffBits counts from the first byte of the file header, so the starting position is kept to
    // find the pixel data later.
    const int64_t start = stream.Position();
    const auto fileHeader = ReadValue<BITMAPFILEHEADER>(stream);
    if (fileHeader.bfType != 0x4D42) InvalidBitmap();  // "BM"
    // consumed counts the bytes read since start, so the code can tell whether bfOffBits lies
    // ahead; for example, an 8-bit info-header file with a full table gives 14 + 40 + 1024 = 1078.
    int64_t consumed = sizeof(BITMAPFILEHEADER);

    const auto headerSize = ReadValue<DWORD>(stream);
    consumed += 4;
    BITMAPINFOHEADER bih{};
    Masks masks;
    bool core = false;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER bch{};
        // The first four bytes of the struct are skipped because bcSize was already read as
        // headerSize.
        stream.ReadBuffer(reinterpret_cast<uint8_t*>(&bch) + 4, sizeof(bch) - 4);
        consumed += sizeof(bch) - 4;
        bih.biWidth = bch.bcWidth;
        bih.biHeight = bch.bcHeight;
        bih.biPlanes = bch.bcPlanes;
        bih.biBitCount = bch.bcBitCount;
        bih.biCompression = BI_RGB;
        core = true;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 1024) {
        std::vector<uint8_t> header(headerSize);
        stream.ReadBuffer(header.data() + 4, headerSize - 4);
        consumed += headerSize - 4;
        std::memcpy(&bih, header.data(), sizeof(bih));
        // Headers of 52 bytes or more carry the three masks inline at offset 40, directly after
        // the BITMAPINFOHEADER fields.
        if (headerSize >= 52) std::memcpy(&masks, header.data() + 40, sizeof(masks));
    } else {
        InvalidBitmap();
    }
    // biSize is set to the plain info header so that bih can be passed to SetDIBits whatever
    // header the file used.
    bih.biSize = sizeof(BITMAPINFOHEADER);

    const int bpp = bih.biBitCount;
    const bool bitfields = bih.biCompression == BI_BITFIELDS;
    const bool rle = (bih.biCompression == BI_RLE8 && bpp == 8) || (bih.biCompression == BI_RLE4 && bpp == 4);
    // A zero size is an empty bitmap (what an empty bitmap writes).
    if (bih.biWidth < 0 || bih.biHeight == INT32_MIN || bih.biPlanes != 1) InvalidBitmap();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();
    // Bit masks are accepted only with 16 or 32 bits; rle is already true only for 8-bit BI_RLE8
    // or 4-bit BI_RLE4.
    if (!(bih.biCompression == BI_RGB || rle || (bitfields && (bpp == 16 || bpp == 32)))) InvalidBitmap();
    const int width = bih.biWidth;
    const bool topDown = bih.biHeight < 0;
    // Negating is possible here because INT32_MIN was rejected above.
    const int height = topDown ? -bih.biHeight : bih.biHeight;
    // The size limit is checked at 32 bits per pixel whatever the file's depth, and run-length
    // data must be bottom-up.
    if (DibSizeTooLarge(width, height, 32) || (rle && topDown)) InvalidBitmap();
    // A 40-byte info header with BI_BITFIELDS has its masks right after the header instead of
    // inside it.
    if (bitfields && headerSize < 52) {
        stream.ReadBuffer(&masks, sizeof(masks));
        consumed += sizeof(masks);
    }

    // Colour table.
    std::vector<RGBQUAD> table;
    if (bpp <= 8) {
        // A biClrUsed of zero means the full 1 << bpp entries (256 for 8 bits), and any larger
        // count is rejected.
        const DWORD maxColors = 1u << bpp;
        DWORD count = bih.biClrUsed ? bih.biClrUsed : maxColors;
        if (count > maxColors) InvalidBitmap();
        table.resize(count);
        if (core) {
            for (DWORD i = 0; i < count; ++i) {
                const auto t = ReadValue<RGBTRIPLE>(stream);
                table[i] = RGBQUAD{t.rgbtBlue, t.rgbtGreen, t.rgbtRed, 0};
            }
            // Core-header tables use three-byte entries, while info-header tables use four.
            consumed += 3 * count;
        } else {
            stream.ReadBuffer(table.data(), static_cast<int64_t>(count) * 4);
            consumed += 4 * count;
        }
        // Reserved bytes are cleared whatever the file stored in them.
        for (RGBQUAD& q : table) q.rgbReserved = 0;
    } else if (bih.biClrUsed && !core && bih.biClrUsed <= 256) {
        // An optional palette for display on palette devices: skip it.
        std::vector<uint8_t> skip(bih.biClrUsed * 4);
        stream.ReadBuffer(skip.data(), static_cast<int64_t>(skip.size()));
        consumed += static_cast<int64_t>(skip.size());
    }

    // Pixel data starts at bfOffBits when that lies ahead; an offset past
    // the end of the data is no bitmap.
    const int64_t end = stream.Size();
    // An offset at or behind the bytes already read is ignored, and the pixel data is taken from
    // the current position.
    if (fileHeader.bfOffBits > consumed) {
        if (start + fileHeader.bfOffBits > end) InvalidBitmap();
        stream.SetPosition(start + fileHeader.bfOffBits);
    }
    const bool empty = width == 0 || height == 0;
    const int srcStride = DibStride(width, bpp);
    // Run-length data takes its size only from biSizeImage; uncompressed data is one source stride
    // per row.
    const int64_t dataSize = rle ? static_cast<int64_t>(bih.biSizeImage) : static_cast<int64_t>(srcStride) * height;
    // A non-empty bitmap needs some data, and the INT32_MAX / 2 limit keeps the size within the
    // 32-bit read below.
    if ((!empty && dataSize <= 0) || dataSize < 0 || dataSize > INT32_MAX / 2) InvalidBitmap();
    // No bitmap may cost more than its data can fill: the pixel data must
    // follow in full, and runs must be able to give every pixel, before the
    // data's buffer or the bitmap is made.
    if (dataSize > end - stream.Position()) InvalidBitmap();
    // For example, 1000 bytes of runs give at most 501 * 255 = 127755 pixels, so a 400 by 400
    // header (160000 pixels) is rejected.
    if (rle && int64_t{width} * height > (dataSize / 2 + 1) * kRunPixels) InvalidBitmap();
    std::vector<uint8_t> data(static_cast<size_t>(dataSize));
    if (dataSize > 0) stream.ReadBuffer(data.data(), static_cast<int32_t>(dataSize));

    // Target format.
    TPixelFormat format;
    switch (bpp) {
        case 1: format = pf1bit; break;
        case 4: format = pf4bit; break;
        case 8: format = pf8bit; break;
        case 16:
            // 16-bit data becomes pf15bit when it has no masks or pf15bit's masks, and pf16bit
            // with pf16bit's masks; any other masks are widened to pf24bit and decoded by GDI.
            format = !bitfields || (masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x001F) ? pf15bit
                     : (masks.red == 0xF800 && masks.green == 0x07E0 && masks.blue == 0x001F)             ? pf16bit
                                                                                                          : pf24bit;
            break;
        case 24: format = pf24bit; break;
        default: format = pf32bit; break;
    }
    // Rows are copied byte for byte only when the file's layout equals the target's; 32-bit data
    // with other masks also goes through SetDIBits.
    const bool direct = !rle && (!bitfields || format == pf16bit || format == pf15bit ||
                                 (masks.red == 0xFF0000 && masks.green == 0xFF00 && masks.blue == 0xFF));
    BmpImage image;
    image.format = format;
    image.table = table;
    // An empty image keeps its format and table but has no handle and a zero size.
    if (empty) return image;
    image.width = width;
    image.height = height;
    image.handle.reset(CreateDibSection(width, height, format, table, &image.bits));
    if (!image.handle || !image.bits) throw EOutOfResources(L"Out of system resources");
    if (direct) {
        const int stride = DibStride(width, BitsPerPixelOf(format));
        for (int row = 0; row < height; ++row) {
            const int target = topDown ? height - 1 - row : row;  // our DIB is bottom-up
            // Only the shorter of the two strides is copied, so neither row is overrun when the
            // strides differ.
            std::memcpy(static_cast<uint8_t*>(image.bits) + static_cast<ptrdiff_t>(target) * stride,
                        data.data() + static_cast<ptrdiff_t>(row) * srcStride,
                        static_cast<size_t>(std::min(stride, srcStride)));
        }
    } else {
        // Run-length data and unusual bit masks: let GDI decode them.
        DibInfo info;
        info.header = bih;
        // The masks or the colour table follow the header inside DibInfo, which is the layout
        // SetDIBits reads.
        if (bitfields)
            std::memcpy(info.colors, &masks, sizeof(masks));
        else if (!table.empty())
            std::memcpy(info.colors, table.data(), table.size() * 4);
        const WindowDc screen;
        const int lines = SetDIBits(screen.get(), image.handle.get(), 0, static_cast<UINT>(height), data.data(),
                                    info.get(), DIB_RGB_COLORS);
        // A result of zero converted lines is treated as invalid data rather than as a resource
        // failure.
        if (lines == 0) InvalidBitmap();
    }
    return image;
}

void WriteBmp(TStream& stream, int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table,
              const std::vector<const uint8_t*>& rows) {
    const int bpp = BitsPerPixelOf(format);
    DibInfo info = MakeDibInfo(width, height, format, table);
    const int stride = DibStride(width, bpp);
    // extra is whatever follows the header: 12 bytes of masks for pf16bit, the used table entries
    // for formats up to 8 bits, and nothing otherwise.
    DWORD extra = 0;
    if (format == pf16bit)
        extra = 12;
    else if (bpp <= 8)
        extra = info.header.biClrUsed * 4;
    info.header.biSizeImage = static_cast<DWORD>(stride) * static_cast<DWORD>(height);

    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    // With biClrUsed of 256, for example, the pixel data starts at 14 + 40 + 1024 = 1078.
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + extra;
    fh.bfSize = fh.bfOffBits + info.header.biSizeImage;
    stream.WriteBuffer(&fh, sizeof(fh));
    stream.WriteBuffer(&info.header, sizeof(info.header));
    if (extra) stream.WriteBuffer(info.colors, extra);
    // Bottom row first.
    for (int y = height - 1; y >= 0; --y) stream.WriteBuffer(rows[static_cast<size_t>(y)], stride);
}
