/*
 * Builds bottom-up DIB sections and converts their rows between packed formats and 32-bit pixels
 * laid out as 0x00RRGGBB. A caller creates memory with CreateDibSection, whose header comes from
 * MakeDibInfo and, for paletted formats, from a colour table such as DefaultColorTable or
 * TableFromPalette. Rows are read through DecodeRow, which looks paletted indices up in that
 * table. They are written back through EncodeRow, which uses a PaletteMatcher over the same table
 * to turn colours into indices. Stride arithmetic is done in 64 bits so sizes can be checked
 * before anything is allocated.
 */
#include "toolkit/graphics/DibPixels.h"

#include <climits>
#include <cstring>

// Bits per row are rounded up to a multiple of 32, then turned into bytes: a 3-pixel 24-bit row is
// 72 bits, (72 + 31) / 32 = 3 DWORDs, so 12 bytes. The 64-bit product keeps wide rows from
// overflowing before the division.
int DibStride(int width, int bitsPerPixel) {
    return static_cast<int>(((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4);
}

bool DibSizeTooLarge(int width, int height, int bitsPerPixel) {
    // Negative sizes count as too large so callers reject them here; a width or height of 0 passes
    // with a product of 0.
    if (width < 0 || height < 0) return true;
    const int64_t stride = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    return stride * height > INT_MAX / 2;  // a little under what GDI will allocate
}

namespace {

RGBQUAD Quad(uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; }

}  // namespace

std::vector<RGBQUAD> DefaultColorTable(TPixelFormat format) {
    std::vector<RGBQUAD> table;
    switch (format) {
        // Entry 0 black and entry 1 white, the exact order IsBlackWhiteTable recognises.
        case pf1bit:
            table = {Quad(0, 0, 0), Quad(255, 255, 255)};
            break;
        case pf4bit:
            // The sixteen colours of the standard VGA palette.
            table = {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
                     Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
                     Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
                     Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
            break;
        // The 216 cube entries plus 40 greys fill all 256 slots; each channel steps 0, 51, ...,
        // 255, with blue varying fastest.
        case pf8bit: {
            // A 6x6x6 colour cube followed by a ramp of 40 greys.
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        table.push_back(Quad(static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                             static_cast<uint8_t>(b * 51)));
            for (int k = 0; k < 40; ++k) {
                // Rounded k * 255 / 39 spreads the greys from 0 at k = 0 to 255 at k = 39 (9964 /
                // 39 = 255).
                const auto v = static_cast<uint8_t>((k * 255 + 19) / 39);
                table.push_back(Quad(v, v, v));
            }
            break;
        }
        // Formats above 8 bits get an empty table.
        default:
            break;
    }
    return table;
}

bool IsBlackWhiteTable(const std::vector<RGBQUAD>& table) {
    if (table.size() != 2) return false;
    // Channels are packed as 0xRRGGBB and the reserved byte is ignored; only black followed by
    // white passes, not white then black.
    auto rgb = [](const RGBQUAD& q) { return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue; };
    return rgb(table[0]) == 0 && rgb(table[1]) == 0xFFFFFF;
}

DibInfo MakeDibInfo(int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table) {
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;  // bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(BitsPerPixelOf(format));
    info.header.biCompression = BI_RGB;
    // With BI_BITFIELDS the three DWORD masks sit where the colour table would begin: red 5 bits,
    // green 6, blue 5. pf15bit stays BI_RGB, which GDI reads as 5-5-5.
    if (format == pf16bit) {
        info.header.biCompression = BI_BITFIELDS;
        auto* masks = reinterpret_cast<DWORD*>(info.colors);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    } else if (info.header.biBitCount <= 8) {
        // A table longer than the format can index is cut to 2^bits entries, e.g. 256 entries for
        // a 4-bit DIB keep 16; a shorter table sets biClrUsed to its own length, and an empty one
        // leaves 0.
        const size_t n = std::min<size_t>(table.size(), size_t{1} << info.header.biBitCount);
        info.header.biClrUsed = static_cast<DWORD>(n);
        if (n) std::memcpy(info.colors, table.data(), n * sizeof(RGBQUAD));
    }
    return info;
}

HBITMAP CreateDibSection(int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& table,
                         void** bits) {
    *bits = nullptr;
    // bits is cleared first, so every early return leaves the caller with null memory as well as a
    // null handle.
    if (width <= 0 || height <= 0 || BitsPerPixelOf(format) == 0) return nullptr;
    if (DibSizeTooLarge(width, height, BitsPerPixelOf(format))) return nullptr;
    DibInfo info = MakeDibInfo(width, height, format, table);
    HBITMAP bmp = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0);
    // Zeroes the whole pixel block, row padding included, so a new bitmap reads as table entry 0,
    // or black for direct-colour formats.
    if (bmp && *bits) std::memset(*bits, 0, static_cast<size_t>(DibStride(width, BitsPerPixelOf(format))) * height);
    return bmp;
}

namespace {

inline Pixel32 FromQuad(const RGBQUAD& q) {
    return (static_cast<Pixel32>(q.rgbRed) << 16) | (static_cast<Pixel32>(q.rgbGreen) << 8) | q.rgbBlue;
}

// Indices past the end of the table decode as black instead of reading outside it.
inline Pixel32 TableEntry(const std::vector<RGBQUAD>& table, unsigned index) {
    return index < table.size() ? FromQuad(table[index]) : 0;
}

// 5- and 6-bit channels widened so that the maximum maps to 255.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
// The top bits are copied into the low bits: Expand5 turns 31 into 248 | 7 = 255 and 16 into 128 |
// 4 = 132; here 63 becomes 252 | 3 = 255.
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

}  // namespace

void DecodeRow(const uint8_t* src, int width, TPixelFormat format, const std::vector<RGBQUAD>& table,
               Pixel32* out) {
    switch (format) {
        case pf1bit:
            // The most significant bit is the leftmost pixel: x = 10 reads byte 1 shifted right by
            // 7 - 2 = 5.
            for (int x = 0; x < width; ++x) out[x] = TableEntry(table, (src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case pf4bit:
            // Even pixels sit in the high nibble and odd ones in the low nibble.
            for (int x = 0; x < width; ++x) out[x] = TableEntry(table, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
            break;
        case pf8bit:
            for (int x = 0; x < width; ++x) out[x] = TableEntry(table, src[x]);
            break;
        case pf15bit:
            for (int x = 0; x < width; ++x) {
                // Pixels are little-endian 16-bit words; red occupies bits 10-14 and bit 15 is
                // ignored.
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                out[x] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            }
            break;
        case pf16bit:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                out[x] = (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
            }
            break;
        case pf24bit:
            for (int x = 0; x < width; ++x)
                out[x] = src[3 * x] | (src[3 * x + 1] << 8) | (static_cast<Pixel32>(src[3 * x + 2]) << 16);
            break;
        case pf32bit:
            // Copied verbatim, so the fourth byte survives as alpha.
            std::memcpy(out, src, static_cast<size_t>(width) * 4);
            break;
        default:
            // Unknown formats yield a row of black.
            std::memset(out, 0, static_cast<size_t>(width) * 4);
            break;
    }
}

uint8_t PaletteMatcher::Match(Pixel32 pixel) {
    // Alpha is stripped so one colour with different alpha values shares a cache entry and an
    // answer.
    pixel &= 0xFFFFFF;
    auto it = cache_.find(pixel);
    if (it != cache_.end()) return it->second;
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    int best = 0;
    // Squared RGB distance; only a strictly smaller distance replaces the best, so ties go to the
    // lowest index, and an empty table gives 0.
    long bestDistance = LONG_MAX;
    // At most 256 entries are searched so the index always fits in a byte.
    for (size_t i = 0; i < table_.size() && i < 256; ++i) {
        const int dr = r - table_[i].rgbRed, dg = g - table_[i].rgbGreen, db = b - table_[i].rgbBlue;
        const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    // Results are cached per colour against a table held by reference, so that table must outlive
    // the matcher and stay unchanged, or cached indices go stale.
    cache_.emplace(pixel, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
}

void EncodeRow(const Pixel32* in, int width, TPixelFormat format, PaletteMatcher* matcher, uint8_t* dst) {
    switch (format) {
        case pf1bit:
            // Bits are ORed in, so the row bytes are cleared first; only the low bit of the
            // matched index is kept, so index 2 writes 0 and index 3 writes 1.
            std::memset(dst, 0, static_cast<size_t>((width + 7) / 8));
            for (int x = 0; x < width; ++x)
                if (matcher->Match(in[x]) & 1) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            break;
        case pf4bit:
            // Same clearing for nibbles; the even pixel goes into the high nibble, mirroring
            // DecodeRow.
            std::memset(dst, 0, static_cast<size_t>((width + 1) / 2));
            for (int x = 0; x < width; ++x)
                dst[x >> 1] |= static_cast<uint8_t>((matcher->Match(in[x]) & 0xF) << ((x & 1) ? 0 : 4));
            break;
        case pf8bit:
            // Every byte is written, so no clearing is needed.
            for (int x = 0; x < width; ++x) dst[x] = matcher->Match(in[x]);
            break;
        case pf15bit:
            for (int x = 0; x < width; ++x) {
                const Pixel32 p = in[x];
                // Keeps the top 5 bits of each channel: white becomes 0x7FFF and decodes back to
                // 255, while 0x808080 gives 16 per channel and decodes to 132.
                const uint32_t v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
                dst[2 * x] = static_cast<uint8_t>(v);
                dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        case pf16bit:
            for (int x = 0; x < width; ++x) {
                const Pixel32 p = in[x];
                // Green keeps its top 6 bits, red and blue 5 each, matching the masks MakeDibInfo
                // writes.
                const uint32_t v = (((p >> 19) & 31) << 11) | (((p >> 10) & 63) << 5) | ((p >> 3) & 31);
                dst[2 * x] = static_cast<uint8_t>(v);
                dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        case pf24bit:
            for (int x = 0; x < width; ++x) {
                // The pixel's low byte is blue, so bytes go out blue, green, red.
                dst[3 * x] = static_cast<uint8_t>(in[x]);
                dst[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
                dst[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
            }
            break;
        case pf32bit:
            std::memcpy(dst, in, static_cast<size_t>(width) * 4);
            break;
        default:
            // Unknown formats leave dst untouched; in every case bytes past the row's pixel data
            // are not written.
            break;
    }
}

std::vector<RGBQUAD> TableFromPalette(HPALETTE palette) {
    std::vector<RGBQUAD> table;
    if (!palette) return table;
    WORD count = 0;
    // GetObjectW on a palette handle yields its entry count as a WORD; a failed call or an empty
    // palette gives an empty table.
    if (!GetObjectW(palette, sizeof(count), &count) || count == 0) return table;
    if (count > 256) count = 256;
    std::vector<PALETTEENTRY> entries(count);
    // The count actually copied replaces the requested one, so a failure here (0) also yields an
    // empty table.
    count = static_cast<WORD>(GetPaletteEntries(palette, 0, count, entries.data()));
    // PALETTEENTRY is red-first while RGBQUAD is blue-first, so the channels are reordered.
    for (WORD i = 0; i < count; ++i) table.push_back(RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0});
    return table;
}

HPALETTE PaletteFromTable(const std::vector<RGBQUAD>& table) {
    if (table.empty()) return nullptr;
    const size_t n = std::min<size_t>(table.size(), 256);
    // LOGPALETTE is variable-length, so it is laid out in a byte buffer sized for n entries after
    // the header.
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(n);
    for (size_t i = 0; i < n; ++i)
        log->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return CreatePalette(log);
}
