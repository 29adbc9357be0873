// Tiny PNG files whose header claims an image too large for the bitmap's
// bound: each is refused at once with the picture class's error, before any
// large buffer exists. The program's operator new is watched while a file
// loads, so a large row or chunk buffer shows up even when it would succeed.
#include <gtest/gtest.h>

#include <windows.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "imaging/acPNG.h"
#include "toolkit/core/Streams.h"

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largestRequest{0};
// While watching, requests above this size fail as in a process that is
// out of address space.
std::atomic<size_t> failAbove{SIZE_MAX};

void NoteRequest(size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    size_t seen = largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {}
}

}  // namespace

namespace {

// Out of line, so that the compiler pairs operator new with operator delete
// rather than with the free inside.
[[gnu::noinline]] void* Acquire(size_t size) {
    NoteRequest(size);
    if (watching.load(std::memory_order_relaxed) && size > failAbove.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(size_t size) { return Acquire(size); }
void* operator new[](size_t size) { return Acquire(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

struct Header {
    uint32_t width, height;
    uint8_t depth, colourType, interlace;
};

void PutBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBig32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The signature, the header, zeroBytes of image data compressed and the
// end: with the 16 bytes the large headers get, under a hundred bytes.
std::string FileWithData(const Header& h, const std::vector<Bytef>& rows);

std::string TinyFile(const Header& h, size_t zeroBytes = 16) { return FileWithData(h, std::vector<Bytef>(zeroBytes)); }

// The signature, the header, the filtered rows compressed and the end.
std::string FileWithData(const Header& h, const std::vector<Bytef>& rows) {
    std::string ihdr;
    PutBig32(ihdr, h.width);
    PutBig32(ihdr, h.height);
    ihdr += static_cast<char>(h.depth);
    ihdr += static_cast<char>(h.colourType);
    ihdr += std::string(2, '\0');
    ihdr += static_cast<char>(h.interlace);
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", ihdr);
    PutChunk(file, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    PutChunk(file, "IEND", "");
    return file;
}

std::string Describe(const Header& h) {
    return "colour type " + std::to_string(h.colourType) + ", depth " + std::to_string(h.depth) + ", " +
           std::to_string(h.width) + " x " + std::to_string(h.height) + (h.interlace ? ", interlaced" : "");
}

// For every colour type and depth: the first width at which the bitmap or
// a row of the filtered data passes the bitmap's bound of INT_MAX / 2 bytes
// (computed apart from the decoder), the largest width a PNG may have, and
// the largest height. A 1-bit row of the largest width stays within the
// bound, so those take a few rows instead.
// clang-format off
const Header kHeaders[] = {
    // width, height, depth, colour type, interlace
    {2147483647, 5,          1,  0, 0}, {2147483647, 5,          1,  0, 1}, {1, 2147483647,  1, 0, 0},
    {2147483641, 1,          2,  0, 0}, {2147483647, 1,          2,  0, 0}, {1, 2147483647,  2, 0, 0},
    {2147483641, 1,          4,  0, 0}, {2147483647, 1,          4,  0, 1}, {1, 2147483647,  4, 0, 0},
    {1073741821, 1,          8,  0, 0}, {2147483647, 1,          8,  0, 0}, {1, 2147483647,  8, 0, 0},
    {536870912,  1,          16, 0, 0}, {536870912,  1,          16, 0, 1}, {2147483647, 1, 16, 0, 0},
    {357913941,  1,          8,  2, 0}, {2147483647, 1,          8,  2, 0}, {1, 2147483647,  8, 2, 0},
    {178956971,  1,          16, 2, 0}, {2147483647, 1,          16, 2, 1}, {1, 2147483647, 16, 2, 0},
    {2147483647, 5,          1,  3, 0}, {1,          2147483647, 1,  3, 0},
    {2147483641, 1,          2,  3, 0}, {2147483641, 1,          4,  3, 0},
    {1073741821, 1,          8,  3, 0}, {2147483647, 1,          8,  3, 1},
    {536870912,  1,          8,  4, 0}, {2147483647, 1,          8,  4, 0}, {1, 2147483647,  8, 4, 0},
    {268435456,  1,          16, 4, 0}, {536870908,  1,          16, 4, 0}, {268435456,  1, 16, 4, 1},
    {268435456,  1,          8,  6, 0}, {2147483647, 1,          8,  6, 0}, {1, 2147483647,  8, 6, 0},
    {134217728,  1,          16, 6, 0}, {134217728,  1,          16, 6, 1}, {2147483647, 1, 16, 6, 0},
};
// clang-format on

TEST(PngBounds, ClaimedSizesBeyondTheBitmapsBoundAreRefusedAtOnce) {
    constexpr size_t kSmallBound = 1 << 20;
    // Each takes well under a millisecond; the margin is for a loaded machine.
    constexpr auto kPromptly = std::chrono::milliseconds(500);
    for (const Header& h : kHeaders) {
        const std::string bytes = TinyFile(h);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.SetPosition(0);
        TPNGGraphic png;
        std::string error = "nothing thrown";
        largestRequest = 0;
        const auto start = std::chrono::steady_clock::now();
        watching = true;
        try {
            png.LoadFromStream(stream);
        } catch (const EInvalidGraphic& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = std::string("not the picture class's error: ") + e.what();
        }
        watching = false;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(error, "Cannot load image. Invalid or unexpected PNG image format.") << Describe(h);
        EXPECT_LT(took, kPromptly) << Describe(h);
        EXPECT_LT(largestRequest.load(), kSmallBound) << Describe(h);
        EXPECT_TRUE(png.Empty()) << Describe(h);
    }
}

TEST(PngBounds, ARowTheProcessCannotHoldIsRefusedWithThePicturesError) {
    // Two rows of a filter byte and 100 000 grey samples, all zero.
    const std::string bytes = TinyFile({100000, 2, 8, 0, 0}, 2 * 100001);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    TPNGGraphic png;
    std::string error = "nothing thrown";
    failAbove = 65536;
    watching = true;
    try {
        stream.SetPosition(0);
        png.LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = std::string("not the picture class's error: ") + e.what();
    }
    watching = false;
    failAbove = SIZE_MAX;
    EXPECT_EQ(error, "Cannot load image. Invalid or unexpected PNG image format.");
    // With the memory there, the same file loads.
    stream.SetPosition(0);
    png.LoadFromStream(stream);
    EXPECT_EQ(png.Width(), 100000);
}

// The image from a file's bytes, or the text of the picture class's error.
std::string LoadError(const std::string& bytes, TPNGGraphic& png) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    try {
        png.LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not the picture class's error: ") + e.what();
    }
    return "nothing thrown";
}

// Headers within the bitmap's bound whose few bytes of image data could
// never fill them: each is refused before the bitmap or a row exists.
TEST(PngBounds, ImagesTheirDataCannotFillAreRefusedBeforeAnyBuffer) {
    // clang-format off
    const Header headers[] = {
        {10000000, 1, 16, 0, 0},  // a 16-bit grey row of 20 MB (two of them)
        {2147483647, 1, 1, 0, 0}, // a 1-bit row of 256 MB
        {30000, 30000, 8, 0, 0},  // a 900 MB bitmap of short rows
        {30000, 30000, 8, 0, 1},
        {16000, 16000, 8, 2, 0},
        {16000, 16000, 1, 3, 0},
    };
    // clang-format on
    for (const Header& h : headers) {
        const std::string bytes = TinyFile(h);
        ASSERT_LT(bytes.size(), 100u);
        TPNGGraphic png;
        largestRequest = 0;
        const auto start = std::chrono::steady_clock::now();
        watching = true;
        const std::string error = LoadError(bytes, png);
        watching = false;
        EXPECT_EQ(error, "Cannot load image. PNG image data is too short for the image size.") << Describe(h);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << Describe(h);
        EXPECT_LT(largestRequest.load(), size_t{1} << 20) << Describe(h);
        EXPECT_TRUE(png.Empty()) << Describe(h);
    }
    // Data that does fill its image at a high ratio still loads: 16 MB of
    // zero rows in about 16 KB, plain and interlaced.
    for (const int interlace : {0, 1}) {
        const Header h{4000, 4000, 8, 0, static_cast<uint8_t>(interlace)};
        // The seven passes of an interlaced image have 7500 rows in all.
        const size_t rowsBytes = interlace ? size_t{4000} * 4000 + 7500 : size_t{4001} * 4000;
        TPNGGraphic png;
        EXPECT_EQ(LoadError(FileWithData(h, std::vector<Bytef>(rowsBytes)), png), "nothing thrown") << Describe(h);
        EXPECT_EQ(png.Width(), 4000);
    }
}

// A picture larger than the toolkit decodes any other (a JPEG's area limit,
// 4096 x 4096 pixels) is refused though its data fills it; one at the limit
// loads. One bit a pixel keeps each file's rows to a few megabytes.
TEST(PngBounds, AnImageBeyondTheAreaLimitIsRefused) {
    const struct {
        Header h;
        const char* error;
    } rows[] = {
        {{12000, 12000, 1, 0, 0}, "Cannot load image. PNG image is too large (12000 x 12000 pixels)."},
        {{4097, 4096, 1, 0, 0}, "Cannot load image. PNG image is too large (4097 x 4096 pixels)."},
        {{4096, 4097, 1, 0, 0}, "Cannot load image. PNG image is too large (4096 x 4097 pixels)."},
        {{4096, 4096, 1, 0, 0}, "nothing thrown"},
    };
    for (const auto& r : rows) {
        const size_t rowBytes = (r.h.width + 7) / 8 + 1;
        TPNGGraphic png;
        EXPECT_EQ(LoadError(FileWithData(r.h, std::vector<Bytef>(rowBytes * r.h.height)), png), r.error)
            << Describe(r.h);
        EXPECT_EQ(png.Empty(), std::string(r.error) != "nothing thrown") << Describe(r.h);
    }
}

TEST(PngBounds, AnUnknownFilterTypeIsAnError) {
    // Two rows of a 4 x 2 grey image; the second row's filter type varies.
    for (const int filter : {0, 1, 2, 3, 4, 5, 255}) {
        const std::vector<Bytef> rows = {0, 10, 20, 30, 40, static_cast<Bytef>(filter), 1, 2, 3, 4};
        TPNGGraphic png;
        const std::string error = LoadError(FileWithData({4, 2, 8, 0, 0}, rows), png);
        if (filter <= 4)
            EXPECT_EQ(error, "nothing thrown") << filter;
        else
            EXPECT_EQ(error, "Cannot load image. Invalid filter type found in PNG file.") << filter;
    }
}

}  // namespace
