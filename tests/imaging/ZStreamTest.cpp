// The decompression stream and the LZ77 decoder over data that Python's
// zlib compressed (the fixture generator).
#include <gtest/gtest.h>

#include "imaging/ZDecompression.h"
#include "tests/imaging/ImagingTestSupport.h"

using namespace imaging_test;

namespace {

std::vector<uint8_t> Content() {
    std::vector<uint8_t> c(200000);
    for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    return c;
}

std::unique_ptr<TMemoryStream> Load(const std::string& name) {
    auto s = std::make_unique<TMemoryStream>();
    s->LoadFromFile(FixturePath(name));
    return s;
}

TEST(ZDecompressionStream, ReadsAndLeavesTheSourceAfterTheData) {
    auto source = Load("z_offset.bin");
    source->SetPosition(100);
    TZDecompressionStream z(*source);
    std::vector<uint8_t> out(250000);
    const int32_t got = z.Read(out.data(), static_cast<int32_t>(out.size()));
    ASSERT_EQ(got, 200000);
    out.resize(200000);
    EXPECT_EQ(out, Content());
    EXPECT_EQ(z.Read(out.data(), 10), 0);
    // The whole file was read in one block; the source is put back right
    // after the compressed data.
    char trailer[8];
    source->ReadBuffer(trailer, 8);
    EXPECT_EQ(std::string(trailer, 8), "TRAILER!");
}

TEST(ZDecompressionStream, SeeksForwardAndBackToItsOwnStart) {
    auto source = Load("z_offset.bin");
    source->SetPosition(100);
    TZDecompressionStream z(*source);
    uint8_t piece[16];
    z.ReadBuffer(piece, 16);
    EXPECT_EQ(z.Seek(0, soCurrent), 16);
    EXPECT_EQ(z.Position(), 16);
    z.SetPosition(z.Position());  // a seek to where the stream is changes nothing
    EXPECT_EQ(z.Seek(1000, soCurrent), 1016);
    EXPECT_EQ(z.Seek(5000, soBeginning), 5000);
    // Back to the start: reading restarts at the compressed data, which
    // begins at 100 in the source, not at 0.
    EXPECT_EQ(z.Seek(0, soBeginning), 0);
    EXPECT_EQ(z.Size(), 200000);
    z.ReadBuffer(piece, 16);
    const auto content = Content();
    EXPECT_TRUE(std::equal(piece, piece + 16, content.begin()));
    EXPECT_THROW(z.Seek(3, soBeginning), EZDecompressionError);
    try {
        z.Seek(-1, soCurrent);
        FAIL();
    } catch (const EZDecompressionError& e) {
        EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
    }
    try {
        z.WriteBuffer(piece, 1);
        FAIL();
    } catch (const EZDecompressionError& e) {
        EXPECT_STREQ(e.what(), "Invalid ZStream operation!");
    }
}

TEST(ZDecompressionStream, CorruptDataIsADataError) {
    auto source = Load("z_corrupt.bin");
    TZDecompressionStream z(*source);
    std::vector<uint8_t> out(200000);
    try {
        z.Read(out.data(), static_cast<int32_t>(out.size()));
        FAIL();
    } catch (const EZDecompressionError& e) {
        EXPECT_STREQ(e.what(), "data error");
        EXPECT_EQ(e.ErrorCode(), -3);
    }
}

TEST(ZDecompressionStream, RawDeflateWithNegativeWindowBits) {
    auto source = Load("z_raw.bin");
    TZDecompressionStream z(*source, -15);
    std::vector<uint8_t> out(200000);
    z.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out, Content());
}

TEST(ZLibError, TextsByCodeAndKind) {
    EXPECT_STREQ(EZLibError(-5, L"").what(), "buffer error");
    EXPECT_STREQ(EZLibError(zeVersionError, L"").what(), "incompatible version");
    EXPECT_EQ(EZLibError(zeDataError, L"").ErrorCode(), -3);
}

TEST(LZ77Decoder, EndedStreamIgnoresFurtherCalls) {
    auto source = Load("z_offset.bin");
    auto* packed = static_cast<uint8_t*>(source->Memory()) + 100;
    const int packedSize = static_cast<int>(source->Size()) - 108;
    TLZ77Decoder decoder(1, false);
    decoder.DecodeInit();
    std::vector<uint8_t> out(200000);
    void* src = packed;
    void* dst = out.data();
    decoder.Decode(src, dst, packedSize, static_cast<int>(out.size()));
    EXPECT_EQ(decoder.ZLibResult(), 1);
    EXPECT_EQ(out, Content());
    void* src2 = packed;
    void* dst2 = out.data();
    decoder.Decode(src2, dst2, packedSize, 10);
    EXPECT_EQ(src2, static_cast<void*>(packed));
    EXPECT_EQ(dst2, static_cast<void*>(out.data()));
    decoder.DecodeEnd();
}

}  // namespace
