/*
 * Resizes a 24- or 32-bit bitmap in two separable passes. Each row is first resampled horizontally
 * into a temporary bitmap with the new width and the old height, then each column of that is
 * resampled vertically into the destination. ResampleContributors turns a filter and two sizes
 * into per-pixel lists of source byte offsets and 16.16 weights, ApplyLine sums them per channel,
 * and Accumulated turns each sum back into a byte. Because the offsets already include the step,
 * the same code serves rows (bytes per pixel) and columns (row stride).
 */
#include "imaging/Resample.h"

#include <cmath>
#include <numbers>

#include "toolkit/graphics/Bitmap.h"

namespace {

constexpr float kRadius[kResampleFilterCount] = {0.51f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};

// x is the distance already scaled to kernel units; only the box kernel needs the signed value, to
// test the half-open interval (-0.5, 0.5].
float Kernel(uint8_t filter, float x, float signedX) {
    switch (filter) {
        case 0: return (signedX > -0.5f && signedX <= 0.5f) ? 1.0f : 0.0f;
        case 1: return 1.0f - x;
        case 2: return (2.0f * x - 3.0f) * x * x + 1.0f;
        case 3: return x < 0.5f ? 0.75f - x * x : 0.5f * (x - 1.5f) * (x - 1.5f);
        case 4: return x < 1.0f ? (x / 2.0f - 1.0f) * x * x + 2.0f / 3.0f : (2.0f - x) * (2.0f - x) * (2.0f - x) / 6.0f;
        case 5: {
            if (x == 0.0f) return 1.0f;
            const float pi = std::numbers::pi_v<float>;
            return std::sin(pi * x) * std::sin(x) / (pi * x * x);
        }
        default:
            return x < 1.0f ? (7.0f / 6.0f * x - 2.0f) * x * x + 8.0f / 9.0f
                            : (-7.0f / 18.0f * x + 2.0f) * x * x - 10.0f / 3.0f * x + 16.0f / 9.0f;
    }
}

// Reflects positions back into 0..size-1: with size 10, -2 gives 2 and 11 gives 8.
int MirroredIndex(int j, int size) {
    if (j < 0) j = -j;
    if (j >= size) j = 2 * size - j - 1;
    // A kernel wider than the source mirrors past the other edge.
    if (j < 0) j = 0;
    if (j >= size) j = size - 1;
    return j;
}

// Drops the 16 fraction bits and clamps, so a full weight on the value 200 gives 200 * 65536 and
// then 200, and the negative sums that the cubic kernels' negative lobes can produce give 0.
uint8_t Accumulated(int64_t sum) {
    if (sum < 0) return 0;
    if (sum >= 0xFF0001) return 255;
    return static_cast<uint8_t>(sum >> 16);
}

void ApplyLine(const std::vector<std::vector<TContributor>>& list, const uint8_t* src, uint8_t* dst, intptr_t dstStep,
               int channels) {
    for (const auto& entries : list) {
        for (int ch = 0; ch < channels; ++ch) {
            int64_t sum = 0;
            for (const TContributor& e : entries)
                if (e.Weight != 0) sum += static_cast<int64_t>(e.Weight) * src[e.Offset + ch];
            dst[ch] = Accumulated(sum);
        }
        dst += dstStep;
    }
}

uint8_t* Row(TBitmap* bmp, int y) { return static_cast<uint8_t*>(bmp->ScanLine(y)); }

}  // namespace

std::vector<std::vector<TContributor>> ResampleContributors(int srcSize, int dstSize, uint8_t filter, intptr_t step) {
    if (filter >= kResampleFilterCount) filter = kResampleFilterCount - 1;
    const float radius = kRadius[filter];
    // Only shrinking widens the kernel. For 100 to 50 with the triangle, scale is 0.5 and width is
    // 2, and multiplying each weight by scale keeps the sum of the wider kernel near one.
    const float scale = dstSize < srcSize ? static_cast<float>(dstSize) / static_cast<float>(srcSize) : 1.0f;
    const float width = radius / scale;
    std::vector<std::vector<TContributor>> list(static_cast<size_t>(dstSize));
    for (int i = 0; i < dstSize; ++i) {
        const float c = static_cast<float>(i) * static_cast<float>(srcSize) / static_cast<float>(dstSize);
        auto& entries = list[static_cast<size_t>(i)];
        entries.reserve(static_cast<size_t>(2 * width + 1));
        // Destination 10 maps to c = 20 and j runs 18..22. j = 18 and j = 22 lie at x = 1 and are
        // skipped, 19 and 21 get round(0.5 * 0.5 * 65536) = 16384, and 20 gets 32768, which makes
        // 65536 in all.
        const int first = static_cast<int>(std::floor(c - width));
        const int last = static_cast<int>(std::ceil(c + width));
        for (int j = first; j <= last; ++j) {
            const float signedX = (c - static_cast<float>(j)) * scale;
            const float x = std::fabs(c - static_cast<float>(j)) * scale;
            if (x >= radius) continue;
            const float f = Kernel(filter, x, signedX);
            if (f == 0.0f) continue;
            const int weight = static_cast<int>(std::nearbyint(f * scale * 65536.0f));
            entries.push_back({MirroredIndex(j, srcSize) * step, weight});
        }
    }
    return list;
}

void ResampleBitmap(TBitmap* src, TBitmap* dst, int newWidth, int newHeight, uint8_t filter) {
    // Non-positive sizes would give a zero scale and an endless kernel.
    if (newHeight <= 0 || newWidth <= 0) return;
    if (src->Width() < 2 || src->Height() < 2) throw Exception(L"Source bitmap is too small");
    if (newWidth == src->Width() && newHeight == src->Height()) {
        if (dst != src) dst->Assign(src);
        return;
    }
    const TPixelFormat format = src->PixelFormat() == pf32bit ? pf32bit : pf24bit;
    const int bpp = format == pf32bit ? 4 : 3;
    // A source in any other format is converted in place to 24 bits, so the caller's bitmap
    // changes.
    if (src->PixelFormat() != format) src->SetPixelFormat(format);
    const int srcHeight = src->Height();

    // The first pass reads the whole source into temp before dst is resized, which is why src and
    // dst may be the same bitmap.
    TBitmap temp;
    temp.SetPixelFormat(format);
    temp.SetSize(newWidth, srcHeight);
    {
        const auto list = ResampleContributors(src->Width(), newWidth, filter, bpp);
        for (int y = 0; y < srcHeight; ++y) ApplyLine(list, Row(src, y), Row(&temp, y), bpp, bpp);
    }

    dst->SetPixelFormat(format);
    dst->SetSize(newWidth, newHeight);
    // The row step comes from the addresses of two rows; the 2 x 2 check guarantees both exist,
    // and the step may be negative. A one-row destination is given step 0.
    const intptr_t tempStride = Row(&temp, 1) - Row(&temp, 0);
    const intptr_t dstStride = newHeight > 1 ? Row(dst, 1) - Row(dst, 0) : 0;
    const auto list = ResampleContributors(srcHeight, newHeight, filter, tempStride);
    uint8_t* tempTop = Row(&temp, 0);
    uint8_t* dstTop = Row(dst, 0);
    for (int x = 0; x < newWidth; ++x) ApplyLine(list, tempTop + x * bpp, dstTop + x * bpp, dstStride, bpp);
}

void CopyChannel(TBitmap* bmp, TBitmap* bmp8, int channel, bool toEightBit) {
    for (int y = 0; y < bmp->Height(); ++y) {
        uint8_t* row = Row(bmp, y);
        uint8_t* row8 = Row(bmp8, y);
        for (int x = 0; x < bmp->Width(); ++x) {
            if (toEightBit)
                row8[x] = row[4 * x + channel];
            else
                row[4 * x + channel] = row8[x];
        }
    }
}
