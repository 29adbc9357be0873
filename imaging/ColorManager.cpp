/*
 * Converts rows of pixels between colour schemes and bit depths, and builds Windows palettes.
 * ConvertRow is the single entry point. When a setter has marked the settings changed, or the
 * alpha bits in the option fields disagree with the schemes, PrepareConversion rewrites those
 * alpha bits and stores a pointer to one row routine, which later calls reuse. Apart from
 * full-mask fast paths, the routines walk the row with MaskWalker, reading through SampleCursor or
 * ReadBits and writing through SampleWriter or WriteBits. Source samples are consumed only for
 * selected pixels, while target positions advance for every pixel. The gamma table from SetGamma
 * is shared by the RGB/BGR routines and the palette builders.
 */
#include "imaging/ColorManager.h"

#include <cmath>
#include <cstring>

#include "toolkit/core/SmallerLarger.h"

namespace {

// Mask bits, $80 first, rotating right after every pixel.
class MaskWalker {
public:
    explicit MaskWalker(uint8_t mask) : mask_(mask) {}
    // Reports the current bit, then rotates the probe right with wraparound, so after $01 it
    // returns to $80 and every group of eight pixels sees the same mask. Example: mask $A0 takes
    // pixels 0 and 2, then 8 and 10.
    bool Take() {
        const bool take = (mask_ & bit_) != 0;
        bit_ = static_cast<uint8_t>((bit_ >> 1) | ((bit_ & 1) << 7));
        return take;
    }

private:
    uint8_t mask_;
    uint8_t bit_ = 0x80;
};

// Scales with truncation: 65535 becomes 255 and 32768 becomes 127; the product 65535 * 255 still
// fits in 32 bits.
uint32_t Reduce16(uint32_t v) { return v * 255 / 65535; }
// Inverse scale, exact for 8-bit inputs: 255 becomes 65535 and 1 becomes 257.
uint32_t Widen8(uint32_t v) { return v * 65535 / 255; }
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
// Truncates after clamping, so callers round with nearbyint first.
uint8_t Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v); }
uint8_t ClampInt(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Reads 8- or 16-bit samples of interleaved or planar pixels.
class SampleCursor {
public:
    // With more than one pointer the data count as planar: sample i comes from plane i, and
    // samples without a plane of their own read plane 0. With one pointer, sample i sits i sample
    // sizes into each pixel, and pixels are samples times sample size apart.
    SampleCursor(std::span<const void* const> source, int samples, int bits, bool swap)
        : bytes_(bits > 8 ? 2 : 1), swap_(swap) {
        planar_ = source.size() > 1;
        for (int i = 0; i < 4; ++i) {
            if (planar_)
                ptr_[i] = static_cast<const uint8_t*>(source[static_cast<size_t>(i) < source.size() ? i : 0]);
            else
                ptr_[i] = static_cast<const uint8_t*>(source[0]) + i * bytes_;
        }
        stride_ = planar_ ? bytes_ : samples * bytes_;
    }
    // Sixteen-bit samples are read high byte first when swap is set, low byte first otherwise.
    uint32_t Get(int i) const {
        const uint8_t* p = ptr_[i];
        if (bytes_ == 1) return p[0];
        return swap_ ? (static_cast<uint32_t>(p[0]) << 8) | p[1] : p[0] | (static_cast<uint32_t>(p[1]) << 8);
    }
    // The first byte of a sample, for readers that take 16-bit fields by it.
    uint8_t FirstByte(int i) const { return ptr_[i][0]; }
    // Moves all four pointers, aliases of plane 0 included, so aliased samples stay in step with
    // the real ones.
    void Next() {
        for (auto& p : ptr_) p += stride_;
    }

private:
    const uint8_t* ptr_[4];
    int stride_;
    int bytes_;
    bool swap_;
    bool planar_;
};

// Writes 8- or 16-bit samples of interleaved pixels.
class SampleWriter {
public:
    // Targets are always interleaved: sample i lies i sample sizes past the pixel start.
    SampleWriter(void* target, int samples, int bits, bool swap)
        : p_(static_cast<uint8_t*>(target)), bytes_(bits > 8 ? 2 : 1), stride_(samples * bytes_), swap_(swap) {}
    // swap writes the high byte first, matching SampleCursor::Get.
    void Put(int i, uint32_t v) {
        uint8_t* p = p_ + i * bytes_;
        if (bytes_ == 1) {
            *p = static_cast<uint8_t>(v);
        } else if (swap_) {
            p[0] = static_cast<uint8_t>(v >> 8);
            p[1] = static_cast<uint8_t>(v);
        } else {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    }
    void Next() { p_ += stride_; }

private:
    uint8_t* p_;
    int bytes_;
    int stride_;
    bool swap_;
};

// Samples of 1..8 bits packed most significant bits first.
uint32_t ReadBits(const uint8_t* row, uint32_t bitPos, int bits) {
    const uint8_t* p = row + (bitPos >> 3);
    const int shift = static_cast<int>(bitPos & 7);
    // The byte becomes the high half of a 16-bit window, and the next byte is read only when shift
    // + bits exceeds 8. Example: bitPos 4, bits 4 gives shift 4, a shift right by 8 and mask 15,
    // the low nibble of the byte.
    uint32_t window = static_cast<uint32_t>(p[0]) << 8;
    if (shift + bits > 8) window |= p[1];
    return (window >> (16 - bits - shift)) & ((1u << bits) - 1);
}

// Packs one sample of `bits` into pixel `index` of a row, keeping the other
// bits of the byte; the byte advances after every 8 div bits pixels.
void WriteBits(uint8_t* row, uint32_t index, int bits, uint32_t v) {
    const uint32_t perByte = 8 / static_cast<uint32_t>(bits);
    uint8_t& b = row[index / perByte];
    // Pixel 0 of a byte sits in its top bits. Example: bits 2, index 5 gives byte 1, shift 4, mask
    // $30.
    const int shift = 8 - bits * static_cast<int>(index % perByte + 1);
    const uint32_t m = ((1u << bits) - 1) << shift;
    // The other bits of the byte are kept, so pixels the mask skips keep their target values.
    b = static_cast<uint8_t>((b & ~m) | ((v << shift) & m));
}

// Source schemes treated as grey or indexed; csGA counts here but is not accepted as a target.
bool IsGreyOrIndexed(TColorScheme s) { return s == csIndexed || s == csG || s == csGA; }
bool IsRgbKind(TColorScheme s) { return s == csRGB || s == csRGBA; }
bool IsBgrKind(TColorScheme s) { return s == csBGR || s == csBGRA; }
// Decides the coAlpha bit that PrepareConversion writes into each option field.
bool HasAlpha(TColorScheme s) { return s == csGA || s == csRGBA || s == csBGRA; }

}  // namespace

// Fills the gamma table from the default 8-bit depths with exponent 1 / (1.0 * 2.2).
TColorManager::TColorManager() { SetGamma(1.0f, 2.2f); }

void TColorManager::Error(const std::wstring& message) const { throw EColorConversionError(message); }

void TColorManager::CheckBits(int value) const {
    // Rejects 0 and values above 16; which depths a conversion actually handles is settled later
    // by PrepareConversion.
    if (value == 0 || value > 16) Error(L"Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.");
}

void TColorManager::CheckSamples(int value) const {
    if (value == 0 || value > 4) Error(L"Sample count per pixel does not correspond to the given color scheme.");
}

// Marks the conversion stale only on a real change, so setting the same depth again causes no new
// routine choice.
void TColorManager::SetSourceBitsPerSample(int value) {
    CheckBits(value);
    if (FSourceBPS != value) {
        FSourceBPS = static_cast<uint8_t>(value);
        FChanged = true;
    }
}

void TColorManager::SetTargetBitsPerSample(int value) {
    CheckBits(value);
    if (FTargetBPS != value) {
        FTargetBPS = static_cast<uint8_t>(value);
        FChanged = true;
    }
}

// Sample counts only mark the conversion stale; the row routines take their sample counts from the
// schemes and the alpha flags, not from these values.
void TColorManager::SetSourceSamplesPerPixel(int value) {
    CheckSamples(value);
    if (FSourceSPP != value) {
        FSourceSPP = static_cast<uint8_t>(value);
        FChanged = true;
    }
}

void TColorManager::SetTargetSamplesPerPixel(int value) {
    CheckSamples(value);
    if (FTargetSPP != value) {
        FTargetSPP = static_cast<uint8_t>(value);
        FChanged = true;
    }
}

void TColorManager::SetSourceColorScheme(TColorScheme value) {
    if (FSourceScheme != value) {
        FSourceScheme = value;
        FChanged = true;
    }
}

void TColorManager::SetTargetColorScheme(TColorScheme value) {
    if (FTargetScheme != value) {
        FTargetScheme = value;
        FChanged = true;
    }
}

// Maps by sample count first. One sample: 1 bit is pf1bit, 2 to 4 bits pf4bit, 8 to 16 bits
// pf8bit, and 5 to 7 bits pfCustom. Three samples of 1 to 5 bits are pf15bit, otherwise pf24bit.
// Four samples need at least 8 bits for pf32bit, and two samples are always pfCustom.
TPixelFormat TColorManager::PixelFormatOf(int samples, int bits) {
    switch (samples) {
        case 1:
            if (bits == 1) return pf1bit;
            if (bits >= 2 && bits <= 4) return pf4bit;
            if (bits >= 8 && bits <= 16) return pf8bit;
            return pfCustom;
        case 3: return bits >= 1 && bits <= 5 ? pf15bit : pf24bit;
        case 4: return bits >= 8 ? pf32bit : pfCustom;
        default: return pfCustom;
    }
}

// Throws EColorConversionError when PrepareConversion rejects the schemes or finds no routine.
void TColorManager::ConvertRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask) {
    // Options are plain fields: a caller that reset them also dropped the
    // alpha flags the routine choice put in, so choose again.
    const bool alphaFlagsStale = HasAlpha(FSourceScheme) != ((SourceOptions & coAlpha) != 0) ||
                                 HasAlpha(FTargetScheme) != ((TargetOptions & coAlpha) != 0);
    // PrepareConversion clears FChanged only when it runs to its end, so after a thrown error the
    // next call prepares again and throws again.
    if (FChanged || alphaFlagsStale) PrepareConversion();
    // A combination with no routine leaves the pointer null with FChanged false, so every call
    // fails here until a setter changes something.
    if (!FRowConversion) Error(L"Color conversion failed. Could not find a proper method.");
    (this->*FRowConversion)(source, target, count, mask);
}

void TColorManager::PrepareConversion() {
    // Cleared first so an unsupported combination ends with no routine rather than the previous
    // one.
    FRowConversion = nullptr;
    const bool sourceGrey = IsGreyOrIndexed(FSourceScheme);
    // Grey and indexed sources need a csIndexed or csG target, and colour sources need any other
    // target. A csGA target therefore either throws here or finds no routine.
    const bool targetGrey = FTargetScheme == csIndexed || FTargetScheme == csG;
    if (sourceGrey != targetGrey) Error(L"Conversion between indexed and non-indexed pixel formats is not supported.");
    // Only the coAlpha bit is rewritten from the schemes; the other option bits are kept.
    SourceOptions = HasAlpha(FSourceScheme) ? SourceOptions | coAlpha : SourceOptions & ~coAlpha;
    TargetOptions = HasAlpha(FTargetScheme) ? TargetOptions | coAlpha : TargetOptions & ~coAlpha;

    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    const bool toRgb = IsRgbKind(FTargetScheme), toBgr = IsBgrKind(FTargetScheme);
    switch (FSourceScheme) {
        // Sixteen-bit indexes have their own routines in each direction, and all other index
        // depths go through the bit-packing routine.
        case csIndexed:
            if (s16 && t16)
                FRowConversion = &TColorManager::ConvertIndex16Row;
            else if (s16)
                FRowConversion = &TColorManager::ConvertIndex16ToPackedRow;
            else if (t16)
                FRowConversion = &TColorManager::ConvertPackedToIndex16Row;
            else
                FRowConversion = &TColorManager::ConvertPackedIndexRow;
            break;
        // Grey up to 8 bits on both sides shares the index routine, which rescales by bit range.
        // Sixteen-bit grey needs at least 8 bits on the other side, so pairs such as 4 to 16 bits
        // get no routine.
        case csG:
            if (!s16 && !t16)
                FRowConversion = &TColorManager::ConvertPackedIndexRow;
            else if (FSourceBPS >= 8 && FTargetBPS >= 8)
                FRowConversion = &TColorManager::ConvertGrayscaleRow;
            break;
        // Needs 8 or 16 bits on each side; the alpha sample is stepped over but not written, since
        // grey targets hold one sample.
        case csGA:
            if ((FSourceBPS == 8 || s16) && (FTargetBPS == 8 || t16))
                FRowConversion = &TColorManager::ConvertGrayscaleRow;
            break;
        case csRGB:
        case csRGBA:
            // Both tests run in turn and at most one can hold; a target that is neither RGB nor
            // BGR kind leaves the routine null.
            if (toRgb) FRowConversion = &TColorManager::ConvertRgbToRgbRow;
            if (toBgr) FRowConversion = &TColorManager::ConvertRgbToBgrRow;
            break;
        case csBGR:
        case csBGRA:
            if (toRgb) FRowConversion = &TColorManager::ConvertBgrToRgbRow;
            if (toBgr) FRowConversion = &TColorManager::ConvertBgrToBgrRow;
            break;
        case csCMYK:
            if (toRgb) FRowConversion = &TColorManager::ConvertCmykToRgbRow;
            if (toBgr) FRowConversion = &TColorManager::ConvertCmykToBgrRow;
            break;
        case csCIELab:
            if (toRgb) FRowConversion = &TColorManager::ConvertLabToRgbRow;
            if (toBgr) FRowConversion = &TColorManager::ConvertLabToBgrRow;
            break;
        case csYCbCr:
        case csPhotoYCC:
            // The tables are built from the source scheme and coefficients current at this call.
            if (toRgb || toBgr) BuildYccTables();
            if (toRgb) FRowConversion = &TColorManager::ConvertYccToRgbRow;
            if (toBgr) FRowConversion = &TColorManager::ConvertYccToBgrRow;
            break;
        // csCMY, csUnknown and any other scheme get no routine.
        default: break;
    }
    FChanged = false;
}

void TColorManager::BuildYccTables() {
    const float r = FYCbCrCoefficients[0], g = FYCbCrCoefficients[1], b = FYCbCrCoefficients[2];
    // cr and cb scale the centred chroma; with the default weights, cr = 1.402 and cb = 1.772.
    const float cr = 2 - 2 * r, cb = 2 - 2 * b;
    const bool photo = FSourceScheme == csPhotoYCC;
    FCrToRedTable.assign(256, 0);
    FCbToBlueTable.assign(256, 0);
    FCrToGreenTable.assign(256, 0);
    FCbToGreenTable.assign(256, 0);
    for (int i = 0; i < 256; ++i) {
        // PhotoYCC centres Cr at 137 and Cb at 156; plain YCbCr centres both at 128.
        const float c1 = static_cast<float>(photo ? i - 137 : i - 128);
        const float c2 = static_cast<float>(photo ? i - 156 : i - 128);
        FCrToRedTable[i] = static_cast<int>(std::nearbyint(cr * c1));
        FCbToBlueTable[i] = static_cast<int>(std::nearbyint(cb * c2));
        // Green loses r * cr / g of Cr and b * cb / g of Cb. Example with the default weights and
        // Cr 255: c1 is 127, red gains 178 and green loses 91.
        FCrToGreenTable[i] = -static_cast<int>(std::nearbyint(r * cr / g * c1));
        FCbToGreenTable[i] = -static_cast<int>(std::nearbyint(b * cb / g * c2));
    }
}

// ---- indexes and grey ----------------------------------------------------------------

void TColorManager::ConvertPackedIndexRow(std::span<const void* const> source, void* target, uint32_t count,
                                          uint8_t mask) {
    const auto* src = static_cast<const uint8_t*>(source[0]);
    auto* dst = static_cast<uint8_t*>(target);
    const int s = FSourceBPS, t = FTargetBPS;
    // Equal depths with a full mask copy whole bytes: count * bits rounded up, so 10 pixels of 4
    // bits take 5 bytes.
    if (s == t && mask == 0xFF) {
        std::memcpy(dst, src, (static_cast<size_t>(count) * s + 7) / 8);
        return;
    }
    // Values are rescaled across the full ranges with truncation: 4 to 8 bits maps 1 to 17 and 15
    // to 255, while 8 to 1 bit maps 127 to 0 and 255 to 1.
    const uint32_t maxIn = (1u << s) - 1, maxOut = (1u << t) - 1;
    MaskWalker walker(mask);
    uint32_t bitPos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!walker.Take()) continue;
        const uint32_t v = ReadBits(src, bitPos, s);
        bitPos += static_cast<uint32_t>(s);
        WriteBits(dst, i, t, v * maxOut / maxIn);
    }
}

void TColorManager::ConvertIndex16ToPackedRow(std::span<const void* const> source, void* target, uint32_t count,
                                              uint8_t mask) {
    SampleCursor in(source, 1, 16, (SourceOptions & coNeedByteSwap) != 0);
    auto* dst = static_cast<uint8_t*>(target);
    const int t = FTargetBPS;
    const uint32_t maxOut = (1u << t) - 1;
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i) {
        if (!walker.Take()) continue;
        // Scales 16 bits down with truncation: 65535 becomes 255 for 8 bits, or 15 for 4 bits.
        const uint32_t v = in.Get(0) * maxOut / 65535;
        // Eight-bit targets are stored as whole bytes; narrower ones are packed, keeping the
        // neighbouring pixels' bits.
        if (t == 8)
            dst[i] = static_cast<uint8_t>(v);
        else
            WriteBits(dst, i, t, v);
        in.Next();
    }
}

void TColorManager::ConvertPackedToIndex16Row(std::span<const void* const> source, void* target, uint32_t count,
                                              uint8_t mask) {
    const auto* src = static_cast<const uint8_t*>(source[0]);
    const int s = FSourceBPS;
    const uint32_t maxIn = (1u << s) - 1;
    // The output byte order follows coNeedByteSwap of the source options.
    SampleWriter out(target, 1, 16, (SourceOptions & coNeedByteSwap) != 0);
    MaskWalker walker(mask);
    uint32_t bitPos = 0;
    // The writer advances for every pixel in the loop header, so skipped pixels leave their two
    // target bytes as they were.
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        const uint32_t v = ReadBits(src, bitPos, s);
        bitPos += static_cast<uint32_t>(s);
        // Example: a 4-bit value of 1 becomes 4369, and 15 becomes 65535.
        out.Put(0, v * 65535 / maxIn);
    }
}

void TColorManager::ConvertIndex16Row(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    // Without swapping and with a full mask, the row is a plain copy of 2 bytes per pixel.
    if (!swap && mask == 0xFF) {
        std::memcpy(target, source[0], static_cast<size_t>(count) * 2);
        return;
    }
    const auto* src = static_cast<const uint16_t*>(source[0]);
    auto* dst = static_cast<uint16_t*>(target);
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i) {
        if (!walker.Take()) continue;
        dst[i] = swap ? Swap16(*src) : *src;
        ++src;
    }
}

void TColorManager::ConvertGrayscaleRow(std::span<const void* const> source, void* target, uint32_t count,
                                        uint8_t mask) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    // Grey with alpha is read as two samples per pixel, of which only the first is used.
    const int samples = (SourceOptions & coAlpha) ? 2 : 1;
    // Only the first source pointer is passed on, so the cursor always reads interleaved data.
    const void* first[1] = {source[0]};
    SampleCursor in(std::span<const void* const>(first, 1), samples, FSourceBPS, swap);
    // The target holds one sample per pixel, written in the byte order of the source options.
    SampleWriter out(target, 1, FTargetBPS, swap);
    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        uint32_t v = in.Get(0);
        // Depth changes go by range: 16 to 8 bits through Reduce16, 8 to 16 through Widen8, and
        // equal depths are copied.
        if (s16 && !t16) v = Reduce16(v);
        if (!s16 && t16) v = Widen8(v);
        out.Put(0, v);
        in.Next();
    }
}

// ---- RGB and BGR ----------------------------------------------------------------------

void TColorManager::ConvertRgbToRgbRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    // The four wrappers differ only in which side is BGR.
    ConvertColourRow(s, t, n, m, false, false);
}
void TColorManager::ConvertRgbToBgrRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertColourRow(s, t, n, m, false, true);
}
void TColorManager::ConvertBgrToRgbRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertColourRow(s, t, n, m, true, false);
}
void TColorManager::ConvertBgrToBgrRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertColourRow(s, t, n, m, true, true);
}

void TColorManager::ConvertColourRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                                     bool sourceBgr, bool targetBgr) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const bool gamma = (TargetOptions & coApplyGamma) != 0;
    const bool srcAlpha = (SourceOptions & coAlpha) != 0, dstAlpha = (TargetOptions & coAlpha) != 0;
    // Alpha is copied only when both sides have it; a target alpha without a source alpha is left
    // unwritten.
    const int srcSamples = srcAlpha ? 4 : 3, dstSamples = dstAlpha ? 4 : 3;
    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    // Sample positions of red, green, blue.
    const int sIdx[3] = {sourceBgr ? 2 : 0, 1, sourceBgr ? 0 : 2};
    const int tIdx[3] = {targetBgr ? 2 : 0, 1, targetBgr ? 0 : 2};

    // Requires 8 bits on both sides, a full mask and a single interleaved source buffer.
    if (!s16 && !t16 && mask == 0xFF && source.size() == 1) {
        // The common case of image decoding, kept free of per-sample branches.
        const auto* src = static_cast<const uint8_t*>(source[0]);
        auto* dst = static_cast<uint8_t*>(target);
        const uint8_t* g = FGammaTable.data();
        for (uint32_t i = 0; i < count; ++i, src += srcSamples, dst += dstSamples) {
            const uint8_t r = src[sIdx[0]], gr = src[1], b = src[sIdx[2]];
            dst[tIdx[0]] = gamma ? g[r] : r;
            dst[1] = gamma ? g[gr] : gr;
            dst[tIdx[2]] = gamma ? g[b] : b;
            if (srcAlpha && dstAlpha) dst[3] = src[3];
        }
        return;
    }

    SampleCursor in(source, srcSamples, FSourceBPS, swap);
    SampleWriter out(target, dstSamples, FTargetBPS, swap);
    // Gamma works on 8-bit values, so 16-bit sources are reduced before the table and 16-bit
    // targets are widened after it. Sixteen to 16 bits passes samples through unchanged, without
    // gamma.
    auto colour = [&](uint32_t v) -> uint32_t {
        if (!s16 && !t16) return gamma ? FGammaTable[v] : v;
        if (!s16 && t16) return Widen8(gamma ? FGammaTable[v] : v);
        if (s16 && !t16) {
            const uint32_t r = Reduce16(v);
            return gamma ? FGammaTable[r] : r;
        }
        return v;
    };
    // Alpha only changes depth and never goes through the gamma table.
    auto alpha = [&](uint32_t v) -> uint32_t {
        if (s16 == t16) return v;
        return s16 ? Reduce16(v) : Widen8(v);
    };
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        for (int c = 0; c < 3; ++c) out.Put(tIdx[c], colour(in.Get(sIdx[c])));
        if (srcAlpha && dstAlpha) out.Put(3, alpha(in.Get(3)));
        in.Next();
    }
}

// ---- CMYK, CIELab, YCbCr ---------------------------------------------------------------

void TColorManager::ConvertCmykToRgbRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertCmykRow(s, t, n, m, false);
}
void TColorManager::ConvertCmykToBgrRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertCmykRow(s, t, n, m, true);
}
void TColorManager::ConvertLabToRgbRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertLabRow(s, t, n, m, false);
}
void TColorManager::ConvertLabToBgrRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertLabRow(s, t, n, m, true);
}
void TColorManager::ConvertYccToRgbRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertYccRow(s, t, n, m, false);
}
void TColorManager::ConvertYccToBgrRow(std::span<const void* const> s, void* t, uint32_t n, uint8_t m) {
    ConvertYccRow(s, t, n, m, true);
}

void TColorManager::ConvertCmykRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                                   bool targetBgr) {
    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    // n is the full scale of the source depth.
    const int64_t n = s16 ? 65535 : 255;
    const int dstSamples = (TargetOptions & coAlpha) ? 4 : 3;
    const int tIdx[3] = {targetBgr ? 2 : 0, 1, targetBgr ? 0 : 2};
    // CMYK samples are read without byte swapping, whatever the options say.
    SampleCursor in(source, 4, FSourceBPS, false);
    SampleWriter out(target, dstSamples, FTargetBPS, false);
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        const int64_t k = in.Get(3);
        for (int c = 0; c < 3; ++c) {
            const int64_t x = in.Get(c);
            // Each colour is n minus the combined ink of its channel and K, where x * k / n
            // removes the overlap. Example at 8 bits: x 100 and k 50 give 100 + 50 - 19 = 131, so
            // the output is 124.
            int64_t v = n - (x + k - x * k / n);
            // Sixteen-bit output keeps full precision and only clamps below zero. Otherwise the
            // value is brought to 8 bits, clamped, and widened again for 16-bit targets.
            if (s16 && t16) {
                out.Put(tIdx[c], static_cast<uint32_t>(v < 0 ? 0 : v));
                continue;
            }
            if (s16) v = v * 255 / 65535;
            const uint8_t b8 = ClampInt(static_cast<int>(v));
            out.Put(tIdx[c], t16 ? Widen8(b8) : b8);
        }
        in.Next();
    }
}

void TColorManager::ConvertLabRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                                  bool targetBgr) {
    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    // With a target alpha, the fourth sample is stepped over, not written.
    const int dstSamples = (TargetOptions & coAlpha) ? 4 : 3;
    const int tIdx[3] = {targetBgr ? 2 : 0, 1, targetBgr ? 0 : 2};
    SampleCursor in(source, 3, FSourceBPS, false);
    SampleWriter out(target, dstSamples, FTargetBPS, false);
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        // A 16-bit L is taken at 8 bits like the chroma samples.
        double l = s16 ? Reduce16(in.Get(0)) : in.Get(0);
        // Maps L from 0..255 to 0..100, with 255 becoming 100.
        if (SourceOptions & coLabByteRange) l /= 2.55;
        // For 16-bit sources, a and b come from the first byte of each sample only.
        const int rawA = s16 ? in.FirstByte(1) : static_cast<int>(in.Get(1));
        const int rawB = s16 ? in.FirstByte(2) : static_cast<int>(in.Get(2));
        double a, b;
        // coLabChromaOffset reads a and b as unsigned with 128 as zero; otherwise each byte is
        // taken as signed, so 200 means -56.
        if (SourceOptions & coLabChromaOffset) {
            a = rawA - 128;
            b = rawB - 128;
        } else {
            a = static_cast<int8_t>(rawA);
            b = static_cast<int8_t>(rawB);
        }
        double x, y, z;
        // Dark values take the linear branch; brighter ones cube the intermediate values.
        if (l < 7.9996) {
            y = l / 903.3;
            x = y + a / 3893.5;
            z = y - b / 1557.4;
        } else {
            y = (l + 16) / 116;
            x = y + a / 500;
            z = y - b / 200;
            x = x * x * x;
            y = y * y * y;
            z = z * z * z;
        }
        // A fixed matrix gives RGB in 0..1, which is scaled to 0..255, rounded and clamped; no
        // gamma table is applied.
        const double rgb[3] = {2.998 * x - 1.458 * y - 0.541 * z, -0.952 * x + 1.893 * y + 0.059 * z,
                               0.099 * x - 0.198 * y + 1.099 * z};
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = Clamp255(std::nearbyint(rgb[c] * 255));
            out.Put(tIdx[c], t16 ? Widen8(v) : v);
        }
        in.Next();
    }
}

void TColorManager::ConvertYccRow(std::span<const void* const> source, void* target, uint32_t count, uint8_t mask,
                                  bool targetBgr) {
    const bool s16 = FSourceBPS == 16, t16 = FTargetBPS == 16;
    const int dstSamples = (TargetOptions & coAlpha) ? 4 : 3;
    const int tIdx[3] = {targetBgr ? 2 : 0, 1, targetBgr ? 0 : 2};
    SampleCursor in(source, 3, FSourceBPS, false);
    SampleWriter out(target, dstSamples, FTargetBPS, false);
    MaskWalker walker(mask);
    for (uint32_t i = 0; i < count; ++i, out.Next()) {
        if (!walker.Take()) continue;
        // Sixteen to 16 bits is computed in floating point with its own offsets and scale,
        // bypassing the tables.
        if (s16 && t16) {
            const double y = in.Get(0) * 1.3584;
            const double cb = static_cast<double>(in.Get(1)) - 40092, cr = static_cast<double>(in.Get(2)) - 35209;
            const double rgb[3] = {y + 1.8215 * cr, y - 0.9271435 * cr - 0.4302726 * cb, y + 2.2179 * cb};
            for (int c = 0; c < 3; ++c)
                out.Put(tIdx[c], static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(rgb[c]))));
        } else {
            // Other depths work on 8-bit values; 16-bit samples are reduced first so they can
            // index the 256-entry tables.
            int y = static_cast<int>(in.Get(0)), cb = static_cast<int>(in.Get(1)), cr = static_cast<int>(in.Get(2));
            if (s16) {
                y = static_cast<int>(Reduce16(static_cast<uint32_t>(y)));
                cb = static_cast<int>(Reduce16(static_cast<uint32_t>(cb)));
                cr = static_cast<int>(Reduce16(static_cast<uint32_t>(cr)));
            }
            // Example with the default tables: Y 100 and Cr 255 give red 100 + 178, clamped to
            // 255.
            const uint8_t rgb[3] = {ClampInt(y + FCrToRedTable[cr]),
                                    ClampInt(y + FCbToGreenTable[cb] + FCrToGreenTable[cr]),
                                    ClampInt(y + FCbToBlueTable[cb])};
            for (int c = 0; c < 3; ++c) out.Put(tIdx[c], t16 ? Widen8(rgb[c]) : rgb[c]);
        }
        in.Next();
    }
}

// ---- gamma and palettes ------------------------------------------------------------------

void TColorManager::SetGamma(float mainGamma, float displayGamma) {
    // Non-positive gammas fall back to 1.0 and 2.2.
    FMainGamma = mainGamma > 0 ? mainGamma : 1.0f;
    FDisplayGamma = displayGamma > 0 ? displayGamma : 2.2f;
    // Example with the defaults: the exponent is 1 / 2.2, so entry 128 is 255 * (128 /
    // 255)^0.4545, about 186.
    const double exponent = 1.0 / (static_cast<double>(FMainGamma) * static_cast<double>(FDisplayGamma));
    // The table is built from the depths current at this call; the depth setters do not rebuild
    // it.
    const int inMax = FSourceBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
    const int outMax = FTargetBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
    // Entries above inMax keep their earlier contents.
    for (int i = 0; i <= inMax && i < 256; ++i)
        FGammaTable[static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::nearbyint(std::pow(static_cast<double>(i) / inMax, exponent) * outMax));
}

namespace {

// Lays out the LOGPALETTE header followed by room for 256 entries, so count must not exceed 256;
// 0x300 is the palette version CreatePalette expects.
HPALETTE MakePalette(const PALETTEENTRY* entries, int count) {
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } log{};
    log.version = 0x300;
    log.count = static_cast<WORD>(count);
    std::memcpy(log.entries, entries, sizeof(PALETTEENTRY) * static_cast<size_t>(count));
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
}

}  // namespace

HPALETTE TColorManager::CreateGrayscalePalette(bool minimumIsWhite) {
    // Bits per pixel, capped at 8, decide the entry count.
    const int bits = FTargetBPS * FTargetSPP < 8 ? FTargetBPS * FTargetSPP : 8;
    const int entries = 1 << bits;
    // Example: 4 bits give 16 entries stepping by 17 up to 255, while 3 bits give 8 entries
    // stepping by 36 and reach only 252.
    const int step = 255 / (entries - 1 > 0 ? entries - 1 : 1);
    PALETTEENTRY table[256]{};
    for (int k = 0; k < entries; ++k) {
        const int value = k * step;
        const uint8_t v =
            (TargetOptions & coApplyGamma) ? FGammaTable[static_cast<size_t>(value)] : static_cast<uint8_t>(value);
        // minimumIsWhite fills from the end, so entry 0 becomes the brightest.
        PALETTEENTRY& e = table[minimumIsWhite ? entries - 1 - k : k];
        e.peRed = e.peGreen = e.peBlue = v;
    }
    return MakePalette(table, entries);
}

std::array<PALETTEENTRY, 256> TColorManager::ColorPaletteEntries(std::span<const void* const> data, int layout,
                                                                 uint32_t colorCount, bool swap, int& count) {
    std::array<PALETTEENTRY, 256> table{};
    count = static_cast<int>(colorCount < 256 ? colorCount : 256);
    const bool gamma = (TargetOptions & coApplyGamma) != 0;
    const bool byteSwap = (SourceOptions & coNeedByteSwap) != 0;
    const bool wide = layout >= 4;
    const bool planar = (layout & 3) >= 2;
    // Four-sample entries use only their first three samples.
    const int samples = (layout & 3) == 1 ? 4 : 3;
    const int bytes = wide ? 2 : 1;
    // Planar data take entry times sample size into plane channel, and missing planes read plane
    // 0. Sixteen-bit values follow coNeedByteSwap and are reduced to 8 bits before the gamma
    // table.
    auto sample = [&](int entry, int channel) -> uint32_t {
        const uint8_t* p;
        if (planar)
            p = static_cast<const uint8_t*>(data[static_cast<size_t>(channel) < data.size() ? channel : 0]) +
                entry * bytes;
        else
            p = static_cast<const uint8_t*>(data[0]) + (entry * samples + channel) * bytes;
        if (!wide) return gamma ? FGammaTable[p[0]] : p[0];
        uint32_t v = byteSwap ? (static_cast<uint32_t>(p[0]) << 8) | p[1] : p[0] | (static_cast<uint32_t>(p[1]) << 8);
        v = Reduce16(v);
        return gamma ? FGammaTable[v] : v;
    };
    // swap reverses red and blue of interleaved entries only; planar data are always read as red,
    // green, blue.
    const bool bgr = swap && !planar;
    for (int i = 0; i < count; ++i) {
        const uint32_t a = sample(i, 0), b = sample(i, 1), c = sample(i, 2);
        table[static_cast<size_t>(i)].peRed = static_cast<uint8_t>(bgr ? c : a);
        table[static_cast<size_t>(i)].peGreen = static_cast<uint8_t>(b);
        table[static_cast<size_t>(i)].peBlue = static_cast<uint8_t>(bgr ? a : c);
    }
    // When index depths differ, entries move to where ConvertPackedIndexRow puts scaled indexes.
    // From 4 to 8 bits, entry 1 lands at 17, and entries 18 to 33 also take its colour.
    if (FTargetBPS <= 8) {
        const int maxIn = (1 << FSourceBPS) - 1, maxOut = (1 << FTargetBPS) - 1;
        if (maxIn != maxOut) {
            // Indexes scaled by the bit packing keep their colours. The
            // table has 256 entries, so a short palette reads black.
            auto from = [&](int j) { return static_cast<size_t>(SmallerOf(j * maxIn / maxOut, 255)); };
            // Shrinking reads from(j) >= j, so walking upward never reads an entry it has already
            // overwritten; widening reads from(j) <= j, so it walks downward.
            if (maxIn >= maxOut) {
                for (int j = 0; j <= maxOut; ++j) table[static_cast<size_t>(j)] = table[from(j)];
            } else {
                for (int j = maxOut; j >= 0; --j) table[static_cast<size_t>(j)] = table[from(j)];
            }
            // The palette then covers the whole target index range.
            count = maxOut + 1;
        }
    }
    return table;
}

HPALETTE TColorManager::CreateColorPalette(std::span<const void* const> data, int layout, uint32_t colorCount,
                                           bool swap) {
    int count = 0;
    // count is at most 256, within MakePalette's table.
    const auto table = ColorPaletteEntries(data, layout, colorCount, swap, count);
    return MakePalette(table.data(), count);
}
