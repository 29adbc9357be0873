/*
 * Decodes PNG files into DIB-section bitmaps and draws 32-bit ones by alpha blending.
 * LoadFromStream checks the signature and scans properties, then rewinds to just after the
 * signature and walks the chunks. PLTE, gAMA, bKGD and tRNS set up the palette, gamma, background
 * and key. The first IDAT runs LoadImageData, which bounds and creates the bitmap, fills it with
 * the background colour, and pulls rows through one TLZ77Decoder; each row is unfiltered against
 * the previous one and converted by the TColorManager. The chunk readers share header_, rawBuffer_
 * and currentCrc_, so ReadChunkHeader must come before ReadChunkData or SkipChunk for the same
 * chunk. The file also makes icons from bitmaps and registers the format with TPicture.
 */
#include "imaging/acPNG.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "imaging/AlphaComposition.h"
#include "imaging/sConst.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageFrames.h"
#include "toolkit/graphics/Picture.h"

namespace {

// The eight fixed bytes every PNG starts with, compared byte for byte.
constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// Chunk lengths above this are refused in ReadChunkHeader.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
// Chunk data arrives in pieces of at most this size, so that a claimed
// length never allocates more than the file holds.
constexpr uint32_t kChunkPiece = 1u << 20;

// Packs four characters high byte first, the same order in which a chunk type sits in the file.
constexpr uint32_t ChunkId(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}
// gAMA, bKGD and tRNS are written here in capitals because they are only compared with UpperType.
// That function clears bit 5 of each letter, so "gAMA" and "GAMA" give the same value.
constexpr uint32_t kIHDR = ChunkId("IHDR"), kIDAT = ChunkId("IDAT"), kIEND = ChunkId("IEND"), kPLTE = ChunkId("PLTE"),
                   kgAMA = ChunkId("GAMA"), kbKGD = ChunkId("BKGD"), ktRNS = ChunkId("TRNS");

// The type with the case bit of every letter cleared, so idat matches IDAT.
uint32_t UpperType(const TPNGChunkHeader& h) {
    return (static_cast<uint32_t>(h.ChunkType[0]) << 24 | static_cast<uint32_t>(h.ChunkType[1]) << 16 |
            static_cast<uint32_t>(h.ChunkType[2]) << 8 | h.ChunkType[3]) &
           0xDFDFDFDFu;
}

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
uint32_t BigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// Deflate gives at most about 1032 bytes for one (a run of 258-byte copies,
// two bits each), plus a few bytes of a block that ends at once: no header
// may claim more rows than its image data can fill.
constexpr int64_t kDeflateGreatestRatio = 1032;
// The data bound is dataBytes * 1032 + 1024. For example, 100 bytes of IDAT data allow at most
// 104224 filtered bytes.
constexpr int64_t kDeflateSlack = 1024;

// Every buffer of a load is held to the bitmap's bound before any of them
// is made: a row of the filtered data counts as a bitmap of one row of bytes.
bool RowTooLarge(int64_t bytes) { return bytes > INT_MAX || DibSizeTooLarge(static_cast<int>(bytes), 1, 8); }

[[noreturn]] void InvalidFormat() {
    throw EInvalidGraphic(L"Cannot load image. Invalid or unexpected PNG image format.");
}

// A zeroed row within the bound; a process that cannot hold it (a 32-bit
// one, late in its life) refuses the picture like any other it cannot load.
std::vector<uint8_t> RowBuffer(size_t bytes) {
    try {
        return std::vector<uint8_t>(bytes);
    } catch (const std::bad_alloc&) {
        InvalidFormat();
    }
}

// The CRC table of the process, built on first use from the polynomial's
// exponents.
struct CrcTable {
    // The 256 entries are valid only while built is true; FinalizeAcPNG clears the flag.
    uint32_t entries[256];
    bool built = false;
};
CrcTable crcTable;

const uint32_t* PngCrcTable() {
    if (!crcTable.built) {
        constexpr int exponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
        uint32_t poly = 0;
        // Exponent e sets bit 31 - e, which gives the bit-reflected form: the x^0 term lands in
        // the top bit.
        for (int e : exponents) poly |= 1u << (31 - e);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // One bit at a time, lowest bit first. A set low bit shifts and then xors the
            // polynomial, eight steps per byte value.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? poly ^ (c >> 1) : c >> 1;
            crcTable.entries[n] = c;
        }
        crcTable.built = true;
    }
    return crcTable.entries;
}

// Adam7 passes.
struct Pass {
    // The first row and column in each 8x8 block, and the distance between rows and between
    // columns of the pass.
    int firstRow, firstCol, rowStep, colStep;
    uint8_t mask;
};
// In each mask, bit 7 - (column mod 8) is set for every column the pass holds. For example, pass 3
// (columns 0 and 4) has 0x88, and pass 7 (every column) has 0xFF.
constexpr Pass kPasses[7] = {{0, 0, 8, 8, 0x80}, {0, 4, 8, 8, 0x08}, {4, 0, 8, 4, 0x88}, {0, 2, 4, 4, 0x22},
                             {2, 0, 4, 2, 0xAA}, {0, 1, 2, 2, 0x55}, {1, 0, 2, 1, 0xFF}};

// row[0] is the filter type and is skipped by x and b; n is the number of data bytes. d is the
// byte distance to the same sample of the left pixel, at least 1, so depths below 8 use the byte
// before. Left neighbours before the first pixel count as 0. For a Paeth example with a=10, up=20
// and c=15: p=15, pa=5, pb=5, pc=0, so c is chosen.
void Unfilter(uint8_t* row, const uint8_t* prior, size_t count, int bpp) {
    uint8_t* x = row + 1;
    const uint8_t* b = prior + 1;
    const size_t n = count - 1;
    const size_t d = static_cast<size_t>(bpp);
    switch (row[0]) {
        case 1:
            // Sub starts at d because the first pixel's left neighbours are 0, which leaves its
            // bytes unchanged.
            for (size_t i = d; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - d]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i) x[i] = static_cast<uint8_t>(x[i] + b[i]);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                // Average adds the floor of the mean of the left and upper bytes, computed in int
                // so the sum cannot wrap at 255.
                const int a = i >= d ? x[i - d] : 0;
                x[i] = static_cast<uint8_t>(x[i] + ((a + b[i]) >> 1));
            }
            break;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                const int a = i >= d ? x[i - d] : 0;
                const int c = i >= d ? b[i - d] : 0;
                const int up = b[i];
                const int p = a + up - c;
                const int pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
                const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? up : c);
                x[i] = static_cast<uint8_t>(x[i] + pred);
            }
            break;
        case 0: break;
        // Filter types above 4 end the load.
        default: throw EInvalidGraphic(L"Cannot load image. Invalid filter type found in PNG file.");
    }
}

// Runs its function when the scope ends, by success or by failure.
template <class F>
class ScopeExit {
public:
    // The function is held by value and runs in the destructor, also while an exception unwinds.
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

// The factory handed to TPicture when the format is registered.
std::unique_ptr<TGraphic> NewPngGraphic() { return std::make_unique<TPNGGraphic>(); }

}  // namespace

// The register is inverted before and after, so calls chain. Update(Update(0, a), b) equals the
// CRC of a followed by b, which lets a chunk's CRC start on its type and continue over its data.
uint32_t UpdatePngCrc(uint32_t crc, const uint8_t* data, size_t count) {
    const uint32_t* table = PngCrcTable();
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// One colour manager per graphic, reconfigured at the start of every load.
TPNGGraphic::TPNGGraphic() : colorManager_(std::make_unique<TColorManager>()) {}

TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::Assign(const TPersistent* source) {
    // Only a PNG source brings its image properties along; the pixels come from TBitmap::Assign in
    // either case.
    if (auto* png = dynamic_cast<const TPNGGraphic*>(source)) ImageProperties = png->ImageProperties;
    TBitmap::Assign(source);
}

// ---- chunks -------------------------------------------------------------------------

void TPNGGraphic::ReadChunkHeader() {
    // Each chunk starts with an eight-byte header: a big-endian length and four type bytes. The
    // CRC restarts here over the type bytes, as PNG computes it over the type and the data.
    uint8_t raw[8];
    stream_->ReadBuffer(raw, 8);
    header_.Length = BigEndian32(raw);
    std::memcpy(header_.ChunkType, raw + 4, 4);
    currentCrc_ = UpdatePngCrc(0, header_.ChunkType, 4);
    if (header_.Length > kMaxChunkLength) InvalidFormat();
}

// For example, a 3 MiB chunk is read as three 1 MiB pieces. The buffer only grows by what is about
// to be read, so a false length fails on reading the stream, not on one huge allocation.
void TPNGGraphic::ReadChunkData() {
    const uint32_t length = header_.Length;
    rawBuffer_.clear();
    for (uint32_t got = 0; got < length;) {
        const uint32_t piece = SmallerOf(static_cast<int>(length - got), static_cast<int>(kChunkPiece));
        rawBuffer_.resize(got + piece);
        stream_->ReadBuffer(rawBuffer_.data() + got, static_cast<int32_t>(piece));
        got += piece;
    }
    uint8_t crc[4];
    stream_->ReadBuffer(crc, 4);
    currentCrc_ = UpdatePngCrc(currentCrc_, rawBuffer_.data(), rawBuffer_.size());
    // The trailing four bytes hold the big-endian CRC, compared with the CRC of the type and data.
    if (currentCrc_ != BigEndian32(crc)) throw EInvalidGraphic(L"Cannot load image. CRC error found in PNG file.");
}

// The data and the four CRC bytes are passed over unread, so a skipped chunk's CRC is never
// checked.
void TPNGGraphic::SkipChunk() { stream_->Seek(static_cast<int64_t>(header_.Length) + 4, soCurrent); }

// Returns false for a wrong signature, a first chunk other than IHDR, a short IHDR or a zero size.
// It then reads ahead until the first gAMA or IEND, leaving the stream after it; LoadFromStream
// rewinds.
bool TPNGGraphic::ReadImageProperties(TStream& stream, unsigned) {
    stream_ = &stream;
    ImageProperties = TImageProperties{};
    ImageProperties.FileGamma = 1.0f;
    uint8_t signature[8];
    stream.ReadBuffer(signature, 8);
    if (std::memcmp(signature, kSignature, 8) != 0) return false;
    ReadChunkHeader();
    if (UpperType(header_) != kIHDR) return false;
    ImageProperties.Options |= ioBigEndian;
    ReadChunkData();
    if (rawBuffer_.size() < 13) return false;
    const uint8_t* d = rawBuffer_.data();
    ImageProperties.Width = BigEndian32(d);
    ImageProperties.Height = BigEndian32(d + 4);
    if (ImageProperties.Width == 0 || ImageProperties.Height == 0) return false;
    // Compression method 0 is zlib deflate; any other value is marked unknown, and LoadFromStream
    // refuses it.
    ImageProperties.Compression = d[10] == 0 ? ctLZ77 : ctUnknown;
    ImageProperties.BitsPerSample = d[8];
    // Colour type 2 gives 3 samples and 6 gives 4; every other type counts 1 here.
    ImageProperties.SamplesPerPixel = d[9] == 2 ? 3 : d[9] == 6 ? 4 : 1;
    switch (d[9]) {
        case 0: ImageProperties.ColorScheme = csG; break;
        case 2: ImageProperties.ColorScheme = csRGB; break;
        case 3: ImageProperties.ColorScheme = csIndexed; break;
        case 4: ImageProperties.ColorScheme = csGA; break;
        case 6: ImageProperties.ColorScheme = csRGBA; break;
        default: ImageProperties.ColorScheme = csUnknown; break;
    }
    ImageProperties.BitsPerPixel =
        static_cast<uint8_t>(ImageProperties.SamplesPerPixel * ImageProperties.BitsPerSample);
    ImageProperties.FilterMode = d[11];
    ImageProperties.Interlaced = d[12] != 0;
    ImageProperties.HasAlpha = ImageProperties.ColorScheme == csGA || ImageProperties.ColorScheme == csRGBA ||
                               ImageProperties.ColorScheme == csBGRA;
    for (;;) {
        ReadChunkHeader();
        const uint32_t type = UpperType(header_);
        if (type == kgAMA) {
            ReadChunkData();
            if (rawBuffer_.size() >= 4)
                ImageProperties.FileGamma = static_cast<float>(BigEndian32(rawBuffer_.data()) / 100000.0);
            return true;
        }
        SkipChunk();
        if (type == kIEND) return true;
    }
}

// Reads IHDR a second time into ihdr_, from the position right after the signature where
// LoadFromStream leaves the stream.
void TPNGGraphic::ReadHeaderChunk() {
    ReadChunkHeader();
    ReadChunkData();
    if (rawBuffer_.size() < 13) InvalidFormat();
    const uint8_t* d = rawBuffer_.data();
    ihdr_.width = BigEndian32(d);
    ihdr_.height = BigEndian32(d + 4);
    ihdr_.bitDepth = d[8];
    ihdr_.colourType = d[9];
    ihdr_.compression = d[10];
    ihdr_.filter = d[11];
    ihdr_.interlace = d[12];
}

// ---- loading ------------------------------------------------------------------------

void TPNGGraphic::LoadFromStream(TStream& stream) {
    // The old image is released first, so a failed load leaves no earlier picture behind.
    SetHandle(nullptr);
    basePosition_ = stream.Position();
    decoder_.reset();
    stream_ = &stream;
    if (!ReadImageProperties(stream, 0)) InvalidFormat();
    // ReadImageProperties read past IHDR, so the stream goes back to just after the signature.
    stream.SetPosition(basePosition_ + 8);
    progressRect_ = RECT{0, 0, static_cast<LONG>(ImageProperties.Width), 1};
    Progress(psStarting, 0, false, progressRect_, L"Preparing...");

    // Nothing of an earlier image may shape this one: its gamma, its target
    // options and the depths its layout left would otherwise carry over, and
    // its palette and transparency key would stay on the bitmap.
    pendingPalette_.reset();
    SetPalette(nullptr);
    SetTransparent(false);
    SetTransparentMode(tmAuto);
    transparency_.clear();
    paletteData_.clear();
    backgroundColor_ = clWhite;
    transparentKey_ = clNone;
    layoutReady_ = false;
    streamEnded_ = false;
    idatSize_ = 0;
    colorManager_->SetSourceBitsPerSample(8);
    colorManager_->SetTargetBitsPerSample(8);
    colorManager_->TargetOptions = 0;
    colorManager_->SetGamma(1.0f, 2.2f);
    colorManager_->SourceOptions = coNeedByteSwap;

    ReadHeaderChunk();
    if (ImageProperties.Compression != ctLZ77)
        throw EInvalidGraphic(L"Cannot load image. The compression scheme is not supported for PNG files.");

    // The decoder and the chunk buffer never outlive a load, and the end is
    // announced also when the load fails.
    const ScopeExit ending([this] {
        decoder_.reset();
        std::vector<uint8_t>().swap(rawBuffer_);
        GuardedCall(this, [this] { Progress(psEnding, 100, false, progressRect_, std::wstring()); });
    });
    // One zlib stream spans all IDAT chunks. Without auto reset, once it has ended or failed,
    // later Decode calls change nothing.
    decoder_ = std::make_unique<TLZ77Decoder>(Z_PARTIAL_FLUSH, false);
    decoder_->DecodeInit();
    bool imageRead = false;
    for (;;) {
        ReadChunkHeader();
        const uint32_t type = UpperType(header_);
        if (type == kIDAT) {
            Progress(psEnding, 0, false, progressRect_, std::wstring());
            LoadImageData();
            imageRead = true;
        } else if (type == kPLTE) {
            ReadPalette();
            // These handlers have read the chunk's data and CRC themselves, so SkipChunk must not
            // run for them.
            continue;
        } else if (type == kgAMA) {
            ReadGamma();
            continue;
        } else if (type == kbKGD) {
            ReadBackground();
            continue;
        } else if (type == ktRNS) {
            ReadTransparency();
            continue;
        }
        // After an IDAT, LoadImageData has already read the header of the chunk that follows the
        // last IDAT. That chunk is skipped here, or it ends the loop when it is IEND.
        SkipChunk();
        if (UpperType(header_) == kIEND) {
            // A file without image data is no picture.
            if (!imageRead) InvalidFormat();
            break;
        }
        // A clear bit 5 in the first type byte (an upper-case first letter) marks a critical
        // chunk; an unknown one ends the load.
        if ((header_.ChunkType[0] & 0x20) == 0)
            throw EInvalidGraphic(L"Cannot load PNG image. Unexpected but critical chunk detected.");
    }
    // Reached only on success; on failure, ScopeExit drops the decoder, and its destructor ends
    // the zlib stream.
    decoder_->DecodeEnd();
}

// Maps IHDR's colour type and bit depth to the colour manager's source and target layouts, and
// throws for any combination PNG does not define. sourceBpp_ is the byte distance Unfilter uses.
void TPNGGraphic::SetupPixelLayout() {
    const int depth = ihdr_.bitDepth;
    TColorManager& cm = *colorManager_;
    TColorScheme source = csUnknown, target = csUnknown;
    int sourceSamples = 1, targetDepth = 8;
    bool greyPalette = false;
    auto accept = [&](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), depth) != depths.end();
    };
    switch (ihdr_.colourType) {
        case 0:
            if (!accept({1, 2, 4, 8, 16})) break;
            source = target = csG;
            // Grey and indexed depths map to a bitmap depth: 1 stays 1, 2 and 4 become 4, and 8
            // and 16 become 8.
            targetDepth = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
            greyPalette = true;
            // Depths below 8 round up to one byte; 16-bit grey gives 2.
            sourceBpp_ = (depth + 7) / 8;
            break;
        case 2:
            if (!accept({8, 16})) break;
            source = csRGB;
            target = csBGR;
            sourceSamples = 3;
            // For example, 16-bit RGB gives 6 bytes per pixel and 8-bit RGB gives 3.
            sourceBpp_ = 3 * depth / 8;
            break;
        case 3:
            if (!accept({1, 2, 4, 8})) break;
            source = target = csIndexed;
            targetDepth = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
            sourceBpp_ = 1;
            break;
        case 4:
            if (!accept({8, 16})) break;
            source = csGA;
            target = csIndexed;
            sourceSamples = 2;
            greyPalette = true;
            sourceBpp_ = 2 * depth / 8;
            break;
        case 6:
            if (!accept({8, 16})) break;
            source = csRGBA;
            target = csBGRA;
            sourceSamples = 4;
            sourceBpp_ = 4 * depth / 8;
            break;
        default: break;
    }
    if (source == csUnknown) throw EInvalidGraphic(L"Invalid color format in PNG file.");
    cm.SetSourceColorScheme(source);
    cm.SetTargetColorScheme(target);
    cm.SetSourceBitsPerSample(depth);
    cm.SetTargetBitsPerSample(targetDepth);
    cm.SetSourceSamplesPerPixel(sourceSamples);
    // Grey with alpha is converted to one target sample per pixel; the other types keep their
    // sample count.
    cm.SetTargetSamplesPerPixel(sourceSamples == 2 ? 1 : sourceSamples);
    if (greyPalette) {
        pendingPalette_.reset(cm.CreateGrayscalePalette(false));
    }
    // ReadPalette runs this early for indexed images. Otherwise LoadImageData runs it, when
    // layoutReady_ is still false.
    layoutReady_ = true;
}

void TPNGGraphic::ReadPalette() {
    // The length is checked before any data is read.
    if (header_.Length % 3 != 0) throw EInvalidGraphic(L"Cannot load image. Palette in PNG file is invalid.");
    ReadChunkData();
    // Non-indexed images still read the chunk and check its CRC, but their palette and background
    // index are not taken from it.
    if (ihdr_.colourType != 3) return;
    SetupPixelLayout();
    paletteData_ = rawBuffer_;
    // Indexes past the palette are black: the table is filled up to every
    // index the bitmap's depth can hold, so that the pixels and every copy
    // made through the table or the palette agree.
    std::vector<uint8_t> colours = rawBuffer_;
    // For example, a 2-bit image has a 4-bit target, so there are 16 indexes and 48 bytes; a
    // 5-colour PLTE gets 11 black entries added.
    const size_t indexes = size_t{1} << colorManager_->TargetBitsPerSample();
    if (colours.size() < indexes * 3) colours.resize(indexes * 3, 0);
    const void* data[1] = {colours.data()};
    pendingPalette_.reset(colorManager_->CreateColorPalette(std::span<const void* const>(data, 1), 0,
                                                            static_cast<uint32_t>(colours.size() / 3), false));
}

void TPNGGraphic::ReadGamma() {
    ReadChunkData();
    // A gAMA chunk turns on gamma for the conversion and for the palette and key colours that are
    // read afterwards.
    if (rawBuffer_.size() < 4) return;  // too short to hold the value
    colorManager_->SetGamma(static_cast<float>(BigEndian32(rawBuffer_.data()) / 100000.0), 2.2f);
    colorManager_->TargetOptions |= coApplyGamma;
    ImageProperties.Options |= ioUseGamma;
}

// A bKGD or tRNS sample at the image's depth as an 8-bit value; samples
// above the depth's maximum count as the maximum.
uint32_t TPNGGraphic::SampleTo8Bits(uint32_t v) const {
    const int depth = ihdr_.bitDepth >= 1 && ihdr_.bitDepth <= 16 ? ihdr_.bitDepth : 8;
    // For example, at depth 4 the maximum is 15, so a sample of 10 gives 10 * 255 / 15 = 170; at
    // depth 16, 65535 gives 255.
    const uint32_t maximum = (1u << depth) - 1;
    return SmallerOf(static_cast<int>(v), static_cast<int>(maximum)) * 255u / maximum;
}

TColor TPNGGraphic::PaletteColour(unsigned index) const {
    // For example, index 5 in a 4-colour palette needs byte 17, but there are only 12 bytes, so
    // the colour is black.
    if (static_cast<size_t>(index) * 3 + 2 >= paletteData_.size()) return clBlack;
    const uint8_t* p = paletteData_.data() + index * 3;
    const bool gamma = (colorManager_->TargetOptions & coApplyGamma) != 0;
    auto g = [&](uint8_t v) -> TColor { return gamma ? colorManager_->Gamma(v) : v; };
    // TColor puts red in the low byte and blue in the high byte.
    return g(p[0]) | g(p[1]) << 8 | g(p[2]) << 16;
}

void TPNGGraphic::ReadBackground() {
    ReadChunkData();
    const uint8_t* d = rawBuffer_.data();
    const size_t n = rawBuffer_.size();
    switch (ihdr_.colourType) {
        case 0:
        case 4:
            if (n < 2) return;
            // The grey sample is copied into all three channels by the multiplication; for
            // example, 0x80 becomes 0x808080.
            backgroundColor_ = static_cast<TColor>(SampleTo8Bits(BigEndian16(d)) * 0x010101u);
            break;
        case 2:
        case 6:
            if (n < 6) return;
            backgroundColor_ =
                static_cast<TColor>(SampleTo8Bits(BigEndian16(d)) | SampleTo8Bits(BigEndian16(d + 2)) << 8 |
                                    SampleTo8Bits(BigEndian16(d + 4)) << 16);
            break;
        default:
            if (n < 1) return;
            // An indexed background uses the palette as read so far, so a bKGD before PLTE gives
            // black.
            backgroundColor_ = PaletteColour(d[0]);
            break;
    }
}

void TPNGGraphic::ReadTransparency() {
    ReadChunkData();
    const uint8_t* d = rawBuffer_.data();
    const size_t n = rawBuffer_.size();
    // The key meets the decoded pixels, which went through the gamma table.
    const bool gamma = (colorManager_->TargetOptions & coApplyGamma) != 0;
    // The key is compared with the decoded pixels, which went through the gamma table.
    auto g = [&](uint32_t v) -> uint32_t { return gamma ? colorManager_->Gamma(static_cast<int>(v)) : v; };
    switch (ihdr_.colourType) {
        case 0:
            if (n < 2) return;
            transparentKey_ = static_cast<TColor>(g(SampleTo8Bits(BigEndian16(d))) * 0x010101u);
            break;
        case 2:
            if (n < 6) return;
            transparentKey_ =
                static_cast<TColor>(g(SampleTo8Bits(BigEndian16(d))) | g(SampleTo8Bits(BigEndian16(d + 2))) << 8 |
                                    g(SampleTo8Bits(BigEndian16(d + 4))) << 16);
            break;
        case 4:
        // Types with an alpha channel take their transparency from the pixels, so tRNS is ignored.
        case 6: break;
        default:
            // Palette entries without a tRNS value stay opaque (255); at most 256 values are
            // copied.
            transparency_.assign(256, 255);
            std::copy_n(d, SmallerOf(static_cast<int>(n), 256), transparency_.begin());
            break;
    }
}

// ---- image data -------------------------------------------------------------------------

int64_t TPNGGraphic::ImageDataBytes() {
    // Starting just after the header of the first IDAT, this walks the run of consecutive IDAT
    // chunks and adds their lengths, each cut to what the file still holds. The stream is put back
    // afterwards. For example, a claimed length of 5000 with 1200 bytes left counts 1200.
    TStream& stream = *stream_;
    const int64_t start = stream.Position(), size = stream.Size();
    int64_t total = 0, at = start;
    uint32_t length = header_.Length;
    for (;;) {
        total += std::clamp<int64_t>(size - at, 0, length);
        at += int64_t{length} + 4;  // the data and its CRC
        // The walk stops when no further chunk header fits in the file or the next chunk is not
        // IDAT.
        if (at + 8 > size) break;
        uint8_t raw[8];
        stream.SetPosition(at);
        stream.ReadBuffer(raw, 8);
        if ((BigEndian32(raw + 4) & 0xDFDFDFDFu) != kIDAT) break;
        length = BigEndian32(raw);
        at += 8;
    }
    stream.SetPosition(start);
    return total;
}

// For example, 100 data bytes allow 104224 bytes. A non-interlaced image 1000 rows high may then
// have rows of at most 104 bytes. The test divides rather than multiplies, so a huge height cannot
// overflow.
bool TPNGGraphic::RowsExceedData(int64_t rowBytes, int64_t sampleBytes, int64_t dataBytes) const {
    const int64_t allowed = dataBytes * kDeflateGreatestRatio + kDeflateSlack;
    const int64_t width = ihdr_.width, height = ihdr_.height;
    if (ihdr_.interlace != 1) return rowBytes > allowed / height;
    int64_t total = 0;
    for (const Pass& pass : kPasses) {
        if (pass.firstCol >= width || pass.firstRow >= height) continue;
        // Columns of the pass, rounded up; for example, a width of 5 in the pass that starts at
        // column 4 with step 8 gives 1.
        const int64_t columns = (width + pass.colStep - pass.firstCol - 1) / pass.colStep;
        const int64_t rows = (height + pass.rowStep - pass.firstRow - 1) / pass.rowStep;
        const int64_t bytes = (columns * ihdr_.bitDepth + 7) / 8 * sampleBytes + 1;
        // Each pass adds its rows times its row length, tested against what is still allowed.
        if (bytes > (allowed - total) / rows) return true;
        total += bytes * rows;
    }
    return false;
}

void TPNGGraphic::CreateImage(int64_t rowBytes, int64_t sampleBytes) {
    const TPixelFormat format = colorManager_->TargetPixelFormat();
    const int width = static_cast<int>(ihdr_.width), height = static_cast<int>(ihdr_.height);
    // The rows (two of them; an interlaced pass's are shorter) are bound
    // like the bitmap, before either exists.
    if (ihdr_.width > kMaxChunkLength || ihdr_.height > kMaxChunkLength || RowTooLarge(rowBytes) ||
        DibSizeTooLarge(width, height, BitsPerPixelOf(format)))
        InvalidFormat();
    // Nor may the picture cost more than its data can fill,
    if (RowsExceedData(rowBytes, sampleBytes, ImageDataBytes()))
        throw EInvalidGraphic(L"Cannot load image. PNG image data is too short for the image size.");
    // nor be larger than any other picture the toolkit decodes (a JPEG).
    if (uint64_t{ihdr_.width} * ihdr_.height > kMaxFramePixels)
        throw EInvalidGraphic(L"Cannot load image. PNG image is too large (" + std::to_wstring(ihdr_.width) + L" x " +
                              std::to_wstring(ihdr_.height) + L" pixels).");
    // The palette prepared by ReadPalette or SetupPixelLayout becomes the DIB's colour table;
    // without one, formats of 8 bits or fewer get the default table.
    std::vector<RGBQUAD> table = pendingPalette_ ? TableFromPalette(pendingPalette_.get()) : std::vector<RGBQUAD>();
    if (table.empty() && BitsPerPixelOf(format) <= 8) table = DefaultColorTable(format);
    void* bits = nullptr;
    HBITMAP image = CreateDibSection(width, height, format, table, &bits);
    if (!image) InvalidFormat();
    SetHandle(image);
    // The palette passes to the bitmap, so pendingPalette_ is empty afterwards.
    if (pendingPalette_) SetPalette(pendingPalette_.release());
}

// Rows the data never reaches keep this colour. A 32-bit image is filled directly, with alpha 0,
// so those pixels are transparent; other formats are filled through the canvas.
void TPNGGraphic::FillBackground() {
    const int width = Width(), height = Height();
    const TPixelFormat format = PixelFormat();
    if (format == pf32bit || format == pf24bit) {
        const TColor c = backgroundColor_;
        const uint8_t b = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), r = static_cast<uint8_t>(c);
        const int bpp = format == pf32bit ? 4 : 3;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(ScanLine(y));
            for (int x = 0; x < width; ++x, row += bpp) {
                row[0] = b;
                row[1] = g;
                row[2] = r;
                if (bpp == 4) row[3] = 0;
            }
        }
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->Lock();
    canvas->Brush()->SetColor(backgroundColor_);
    canvas->FillRect(RECT{0, 0, width, height});
    canvas->Unlock();
    FreeContext();
}

// Reads the remaining IDAT chunks one at a time. Each time it also reads the next header, so
// header_ is always one chunk ahead. Empty IDATs are passed over, and it returns false once the
// next chunk is not IDAT.
bool TPNGGraphic::NextImageData() {
    while (UpperType(header_) == kIDAT) {
        ReadChunkData();
        ReadChunkHeader();
        if (!rawBuffer_.empty()) {
            currentSource_ = rawBuffer_.data();
            idatSize_ = rawBuffer_.size();
            return true;
        }
    }
    return false;
}

// Fills count bytes, taking new IDAT data whenever the current chunk is used up. It returns false
// when the data or the zlib stream runs out before the row is full. A stream end that leaves room
// in the row or unread input in the chunk raises an error.
bool TPNGGraphic::ReadRow(uint8_t* row, size_t count) {
    while (count > 0) {
        if (streamEnded_) return false;
        if (idatSize_ == 0 && !NextImageData()) return false;
        void* source = currentSource_;
        void* dest = row;
        decoder_->Decode(source, dest, static_cast<int>(idatSize_), static_cast<int>(count));
        const size_t consumed = static_cast<size_t>(static_cast<uint8_t*>(source) - currentSource_);
        const size_t produced = static_cast<size_t>(static_cast<uint8_t*>(dest) - row);
        currentSource_ = static_cast<uint8_t*>(source);
        idatSize_ -= consumed;
        row += produced;
        count -= produced;
        const int result = decoder_->ZLibResult();
        if (result == Z_STREAM_END) {
            if (decoder_->AvailableOutput() > 0 || decoder_->AvailableInput() > 0)
                throw EInvalidGraphic(L"Cannot load image. Extra compressed data found in PNG file.");
            streamEnded_ = true;
            // true only when the last byte of the stream also completes this row; later calls
            // return false at once.
            return count == 0;
        }
        if (result != Z_OK) throw EInvalidGraphic(L"Cannot load image. Compression error found in PNG file.");
    }
    return true;
}

// For example, row 50 of 200 reports 25 percent; Height is taken as at least 1, so it never
// divides by zero.
void TPNGGraphic::NotifyRow(int y) {
    progressRect_.top = y;
    progressRect_.bottom = y + 1;
    if (OnProgress)
        Progress(psRunning, static_cast<uint8_t>(static_cast<int64_t>(y) * 100 / LargerOf(Height(), 1)), false,
                 progressRect_, std::wstring());
}

// prior starts zeroed, which is what Up, Average and Paeth expect for the first row. The swap
// makes the just-decoded row the prior one without copying.
void TPNGGraphic::DecodeRows(uint8_t* top, intptr_t step, int64_t rowBytes) {
    std::vector<uint8_t> current = RowBuffer(static_cast<size_t>(rowBytes)),
                         prior = RowBuffer(static_cast<size_t>(rowBytes));
    const int height = Height();
    const uint32_t width = ihdr_.width;
    for (int y = 0; y < height; ++y) {
        // A stream cut short leaves the remaining rows in the background colour.
        if (!ReadRow(current.data(), current.size())) return;
        Unfilter(current.data(), prior.data(), current.size(), sourceBpp_);
        // The filter byte is skipped; ConvertRow writes a full row to the bitmap row at top + step
        // * y.
        colorManager_->ConvertRow(current.data() + 1, top + step * y, width, 0xFF);
        current.swap(prior);
        NotifyRow(y);
    }
}

// Each pass has its own row length and zeroed prior row; passes with no column in the image are
// skipped. Progress follows only the last pass, the one that covers every row.
void TPNGGraphic::DecodeInterlaced(uint8_t* top, intptr_t step, int64_t sampleBytes) {
    const int64_t width = ihdr_.width, height = ihdr_.height, depth = ihdr_.bitDepth;
    for (const Pass& pass : kPasses) {
        if (pass.firstCol >= width) continue;
        const int64_t columns = (width + pass.colStep - pass.firstCol - 1) / pass.colStep;
        const size_t rowBytes = static_cast<size_t>((columns * depth + 7) / 8 * sampleBytes + 1);
        // Each pass is filtered as an image of its own.
        std::vector<uint8_t> current = RowBuffer(rowBytes), prior = RowBuffer(rowBytes);
        for (int64_t y = pass.firstRow; y < height; y += pass.rowStep) {
            if (!ReadRow(current.data(), rowBytes)) return;
            Unfilter(current.data(), prior.data(), rowBytes, sourceBpp_);
            colorManager_->ConvertRow(current.data() + 1, top + step * y, ihdr_.width, pass.mask);
            current.swap(prior);
            if (&pass == &kPasses[6]) NotifyRow(static_cast<int>(y));
        }
    }
}

void TPNGGraphic::LoadImageData() {
    Progress(psStarting, 0, false, progressRect_, L"Transfering...");
    if (!layoutReady_) SetupPixelLayout();
    // sampleBytes is the number of samples per pixel. For example, with 8-bit RGB at width 10 it
    // is 3, and rowBytes = (80 + 7) / 8 * 3 + 1 = 31. For 2-bit grey at width 10, rowBytes = (20 +
    // 7) / 8 + 1 = 4.
    const int64_t sampleBytes = ihdr_.bitDepth == 16 ? sourceBpp_ / 2 : sourceBpp_;
    const int64_t rowBytes = (static_cast<int64_t>(ihdr_.width) * ihdr_.bitDepth + 7) / 8 * sampleBytes + 1;
    CreateImage(rowBytes, sampleBytes);
    FillBackground();
    if (transparentKey_ != clNone) {
        SetTransparentColor(transparentKey_);
        SetTransparent(true);
    }
    auto* top = static_cast<uint8_t*>(ScanLine(0));
    // The distance between bitmap rows, which is negative for a bottom-up DIB and 0 for a single
    // row.
    const intptr_t step = Height() > 1 ? static_cast<uint8_t*>(ScanLine(1)) - top : 0;
    if (ihdr_.interlace == 1)
        DecodeInterlaced(top, step, sampleBytes);
    else
        DecodeRows(top, step, rowBytes);
    // Any IDAT data left after decoding is read, so its CRCs are checked, and the chunk loop
    // resumes at the next other chunk.
    while (UpperType(header_) == kIDAT) {
        ReadChunkData();
        ReadChunkHeader();
    }
    Changed();
}

// ---- drawing --------------------------------------------------------------------------

void TPNGGraphic::DrawScaled(TBitmap* buffer, int width, int height) {
    // Colours and alpha are scaled together with one nearest-pixel mapping,
    // so the alpha values stay exactly those of the picture.
    auto scaled = CreateBmp32(width, height);
    // Each target pixel samples the source pixel under its centre. For example, 4 source columns
    // drawn into 2 map x = 0 to column 1 and x = 1 to column 3.
    const int srcW = Width(), srcH = Height();
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int>((2 * static_cast<int64_t>(x) + 1) * srcW / (2 * static_cast<int64_t>(width)));
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * srcH / (2 * static_cast<int64_t>(height)));
        const auto* src = static_cast<const uint32_t*>(ScanLine(sy));
        auto* dst = static_cast<uint32_t*>(scaled->ScanLine(y));
        for (int x = 0; x < width; ++x) dst[x] = src[columns[static_cast<size_t>(x)]];
    }
    const RECT all{0, 0, width, height};
    BlendImage32(all, all, buffer, scaled.get(), EmptyCacheInfo, false, clNone, 0, false);
}

// Formats other than 32-bit draw as a plain bitmap. A 32-bit one copies the target area into a
// buffer, blends onto it, and copies the result back.
void TPNGGraphic::Draw(TCanvas* canvas, const RECT& r) {
    if (PixelFormat() != pf32bit) {
        TBitmap::Draw(canvas, r);
        return;
    }
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0 || Empty()) return;
    // A reflected image needs half its height again below it in the buffer.
    const int bufferHeight = Reflected ? height + height / 2 : height;
    auto buffer = CreateBmp32(width, bufferHeight);
    HDC target = canvas->Handle();
    BitBlt(buffer->Canvas()->Handle(), 0, 0, width, bufferHeight, target, r.left, r.top, SRCCOPY);
    buffer->FreeContext();
    if (width == Width() && height == Height()) {
        const RECT all{0, 0, width, height};
        BlendImage32(all, all, buffer.get(), this, EmptyCacheInfo, false, clNone, 0, Reflected);
    } else {
        DrawScaled(buffer.get(), width, height);
    }
    BitBlt(target, r.left, r.top, width, bufferHeight, buffer->Canvas()->Handle(), 0, 0, SRCCOPY);
}

bool TPNGGraphic::CanLoad(TStream& stream) {
    const int64_t position = stream.Position();
    bool result = false;
    // More than 8 bytes must remain, so a stream holding only the signature is refused. The
    // position is restored in every case.
    if (stream.Size() - position > 8) {
        uint8_t signature[8];
        result = stream.Read(signature, 8) == 8 && std::memcmp(signature, kSignature, 8) == 0;
    }
    stream.SetPosition(position);
    return result;
}

bool TPNGGraphic::CanLoad(const std::wstring& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    return CanLoad(stream);
}

// ---- unit routines --------------------------------------------------------------------

void ZeroTransparentWhite(TBitmap* bmp) {
    // Pixels that are white with alpha 0 become all zero; bitmaps smaller than 2x2 and non-32-bit
    // ones are left alone.
    if (bmp->PixelFormat() != pf32bit || bmp->Width() < 2 || bmp->Height() < 2) return;
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            if (row[x] == 0x00FFFFFFu) row[x] = 0;
    }
}

namespace {

HICON IconOf(TBitmap* colour, HBITMAP mask) {
    colour->FreeContext();
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour->Handle();
    info.hbmMask = mask;
    return CreateIconIndirect(&info);
}

}  // namespace

// A non-32-bit bitmap, or useCornerKey, converts the caller's bitmap to 32 bits in place. The mask
// then marks the pixels whose colour matches the first pixel ReadPixels returns. Otherwise the
// mask marks nothing.
HICON MakeIconFromBitmap(TBitmap* bmp, bool useCornerKey) {
    const int width = bmp->Width(), height = bmp->Height();
    UniqueBitmap mask;
    if (bmp->PixelFormat() != pf32bit || useCornerKey) {
        bmp->SetPixelFormat(pf32bit);
        const std::vector<Pixel32> pixels = bmp->ReadPixels();
        const Pixel32 key = pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
        mask.reset(CreateMonoBitmap(width, height, pixels, [key](Pixel32 p) { return (p & 0xFFFFFF) == key; }));
    } else {
        const std::vector<Pixel32> none(static_cast<size_t>(width) * height);
        mask.reset(CreateMonoBitmap(width, height, none, [](Pixel32) { return false; }));
    }
    return IconOf(bmp, mask.get());
}

// The colour bitmap first gets graphic drawn over backColor. A non-32-bit graphic is converted in
// place: magenta pixels get alpha 0 and all others 255. For graphics of at least 2x2, those pixels
// replace the drawn ones, and the mask marks pixels with alpha 0. Smaller ones keep the drawn
// image with an empty mask.
HICON MakeAlphaIcon(TBitmap* graphic, TColor backColor) {
    const int width = graphic->Width(), height = graphic->Height();
    auto colour = CreateBmp32(width, height);
    TCanvas* canvas = colour->Canvas();
    canvas->Brush()->SetColor(backColor);
    canvas->FillRect(RECT{0, 0, width, height});
    graphic->Draw(canvas, RECT{0, 0, width, height});
    colour->FreeContext();
    if (graphic->PixelFormat() != pf32bit) {
        graphic->SetPixelFormat(pf32bit);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint32_t*>(graphic->ScanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = (row[x] & 0xFFFFFF) == 0xFF00FF ? (row[x] & 0xFFFFFF) : (row[x] | 0xFF000000u);
        }
    }
    std::vector<Pixel32> pixels = graphic->ReadPixels();
    const bool copy = width >= 2 && height >= 2;
    if (copy)
        for (int y = 0; y < height; ++y)
            std::memcpy(colour->ScanLine(y), pixels.data() + static_cast<size_t>(y) * width,
                        static_cast<size_t>(width) * 4);
    UniqueBitmap mask(CreateMonoBitmap(width, height, pixels, [copy](Pixel32 p) { return copy && (p >> 24) == 0; }));
    return IconOf(colour.get(), mask.get());
}

void InitializeAcPNG() {
    TPicture::RegisterFileFormat(L"png", L"Portable network graphics (skin library)", &NewPngGraphic, L"TPNGGraphic");
}

void FinalizeAcPNG() {
    TPicture::UnregisterGraphicClass(L"TPNGGraphic");
    // Clearing the flag makes the CRC table be rebuilt on its next use.
    crcTable.built = false;
}
