// Writes a 32-bit top-down DIB as a compressed PNG, so a person can look at
// what a test drew and the pictures can be kept in docs/screenshots as they
// are written: a palette when the picture has at most 256 colours, RGB
// otherwise, deflated at zlib's best level (a window's flat areas need no
// row filter to pack well).
#pragma once

#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace pngwrite {

inline void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The picture's colours in the order they first appear, each with its index;
// empty when there are more than 256.
inline std::unordered_map<uint32_t, uint8_t> Palette(const uint32_t* pixels, size_t count) {
    std::unordered_map<uint32_t, uint8_t> palette;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = pixels[i] & 0xFFFFFFu;
        if (palette.count(colour)) continue;
        if (palette.size() == 256) return {};
        palette.emplace(colour, static_cast<uint8_t>(palette.size()));
    }
    return palette;
}

// pixels: width * height values 0x00RRGGBB, rows top to bottom.
inline bool Write(const std::wstring& path, const uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width) * height;
    const std::unordered_map<uint32_t, uint8_t> palette = Palette(pixels, count);
    const bool indexed = !palette.empty();
    // Each row starts with its filter, 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve(count * (indexed ? 1 : 3) + height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
            if (indexed) {
                raw.push_back(palette.at(v));
                continue;
            }
            raw.push_back(static_cast<uint8_t>(v >> 16));
            raw.push_back(static_cast<uint8_t>(v >> 8));
            raw.push_back(static_cast<uint8_t>(v));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(width));
    Be32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(indexed ? 3 : 2), 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    if (indexed) {
        std::vector<uint8_t> plte(palette.size() * 3);
        for (const auto& [colour, index] : palette) {
            plte[index * 3] = static_cast<uint8_t>(colour >> 16);
            plte[index * 3 + 1] = static_cast<uint8_t>(colour >> 8);
            plte[index * 3 + 2] = static_cast<uint8_t>(colour);
        }
        Chunk(out, "PLTE", plte);
    }
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool written = fwrite(out.data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && written;
}

}  // namespace pngwrite
