// Filtered two-pass resampling of 24- and 32-bit bitmaps, and moving one
// byte channel of a 32-bit bitmap to or from an 8-bit bitmap.
#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

// Filter kinds 0..6: box, triangle, hermite, bell, B-spline, the kind-5
// sine kernel, Mitchell.
constexpr int kResampleFilterCount = 7;

// One source sample of a destination pixel: a byte offset in the source
// line and a 16.16 weight.
struct TContributor {
    intptr_t Offset;
    int Weight;
};
// The entries of every destination pixel along one axis.
std::vector<std::vector<TContributor>> ResampleContributors(int srcSize, int dstSize, uint8_t filter, intptr_t step);

// Src and Dst may be one object. Exception "Source bitmap is too small" for
// a source below 2 x 2. Nothing happens for a non-positive size.
void ResampleBitmap(TBitmap* src, TBitmap* dst, int newWidth, int newHeight, uint8_t filter);

// Channel 3 is alpha. bmp is pf32bit, bmp8 pf8bit and at least as large.
void CopyChannel(TBitmap* bmp, TBitmap* bmp8, int channel, bool toEightBit);
