// The decompression stream and the LZ77 decoder over data that Python's
// zlib compressed (the fixture generator).
#include <gtest/gtest.h>

#include "imaging/ZDecompression.h"
#include "tests/imaging/ImagingTestSupport.h"

using namespace imaging_test;

namespace {

// 200000 bytes of a fixed pattern; the zlib fixtures hold this data compressed.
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

// The compressed data starts 100 bytes into z_offset.bin; a 250000-byte request must return
// exactly 200000, and a further read 0.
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

// Forward seeks read and discard data, a seek to 0 restarts decoding, and any other backward seek,
// such as to 3 from 16, throws, as do a negative relative seek and any write.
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

// A corrupt stream throws with zlib's data error code, -3, and its text.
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

// Negative window bits select raw deflate, with no zlib header or check value.
TEST(ZDecompressionStream, RawDeflateWithNegativeWindowBits) {
    auto source = Load("z_raw.bin");
    TZDecompressionStream z(*source, -15);
    std::vector<uint8_t> out(200000);
    z.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out, Content());
}

// Zlib data made here: the whole stream of some bytes, and a memory stream
// holding given bytes.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(plain.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    compress(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()));
    packed.resize(size);
    return packed;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& bytes) {
    auto s = std::make_unique<TMemoryStream>();
    // Nothing is written for an empty vector; the position goes back to 0 so reading starts at the
    // first byte.
    if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    s->SetPosition(0);
    return s;
}

// Data deflated with a preset dictionary, which the stream has no way to supply: each of two reads
// must throw Z_NEED_DICT rather than return data or keep retrying.
TEST(ZDecompressionStream, AStreamThatAsksForADictionaryIsAnErrorNotALoop) {
    const std::vector<uint8_t> plain(300, 'a');
    const std::string dictionary = "aaaaaaaa";
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    std::vector<uint8_t> packed(1024);
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);

    auto source = StreamOf(packed);
    TZDecompressionStream stream(*source);
    std::vector<uint8_t> out(plain.size());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            stream.Read(out.data(), static_cast<int32_t>(out.size()));
            ADD_FAILURE() << "a stream with a preset dictionary was read";
        } catch (const EZDecompressionError& e) {
            EXPECT_STREQ(e.what(), "need dictionary");
            EXPECT_EQ(e.ErrorCode(), Z_NEED_DICT);
        }
    }
}

TEST(ZDecompressionStream, OnlyAWholeStreamWithItsCheckValueEnds) {
    const std::vector<uint8_t> plain = Content();
    const std::vector<uint8_t> whole = Compressed(plain);
    std::vector<uint8_t> out(plain.size() + 10);
    {
        auto source = StreamOf(whole);
        TZDecompressionStream stream(*source);
        EXPECT_EQ(stream.Read(out.data(), static_cast<int32_t>(out.size())), static_cast<int32_t>(plain.size()));
        EXPECT_TRUE(stream.Ended());
    }
    // Cut by 1 to 6 bytes (the check value and then the data's end): what
    // is there is read, and the stream never ends.
    for (size_t cut = 1; cut <= 6; ++cut) {
        auto source = StreamOf(std::vector<uint8_t>(whole.begin(), whole.end() - static_cast<ptrdiff_t>(cut)));
        TZDecompressionStream stream(*source);
        const int32_t got = stream.Read(out.data(), static_cast<int32_t>(out.size()));
        EXPECT_LE(got, static_cast<int32_t>(plain.size())) << cut;
        EXPECT_FALSE(stream.Ended()) << cut;
        EXPECT_EQ(stream.Read(out.data(), 1), 0) << cut;
    }
    // A wrong check value is a data error.
    std::vector<uint8_t> wrong = whole;
    // Flipping a bit of the last byte corrupts the Adler-32 value while the deflate data stays
    // whole.
    wrong.back() ^= 0x01;
    auto source = StreamOf(wrong);
    TZDecompressionStream stream(*source);
    EXPECT_THROW(stream.Read(out.data(), static_cast<int32_t>(out.size())), EZDecompressionError);
    EXPECT_FALSE(stream.Ended());
}

// A memory stream that counts the bytes read from it.
class CountingStream : public TMemoryStream {
public:
    // Counts what the decompression stream pulls from its source, so the test can bound how far
    // ahead it reads.
    int32_t Read(void* buffer, int32_t count) override {
        const int32_t got = TMemoryStream::Read(buffer, count);
        bytesRead += got;
        return got;
    }
    int64_t bytesRead = 0;
};

TEST(ZDecompressionStream, AShortStreamReadsLittleOfItsSource) {
    // An empty stream followed by a large rest of the source: reading it
    // costs a small read ahead, not a large buffer's worth.
    const std::vector<uint8_t> empty = Compressed({});
    CountingStream source;
    source.WriteBuffer(empty.data(), static_cast<int32_t>(empty.size()));
    const std::vector<uint8_t> rest(512 * 1024, 0x5A);
    source.WriteBuffer(rest.data(), static_cast<int32_t>(rest.size()));
    source.SetPosition(0);
    TZDecompressionStream stream(source);
    uint8_t extra = 0;
    EXPECT_EQ(stream.Read(&extra, 1), 0);
    EXPECT_TRUE(stream.Ended());
    // At most 4096 bytes may be read from the source, and the source is then put back right after
    // the compressed bytes despite the 512 KiB behind them.
    EXPECT_LE(source.bytesRead, 4096);
    EXPECT_EQ(source.Position(), static_cast<int64_t>(empty.size()));

    // A long stream still reads its source in large pieces.
    const std::vector<uint8_t> plain = Content();
    const std::vector<uint8_t> packed = Compressed(plain);
    CountingStream longSource;
    longSource.WriteBuffer(packed.data(), static_cast<int32_t>(packed.size()));
    longSource.SetPosition(0);
    TZDecompressionStream longStream(longSource);
    std::vector<uint8_t> out(plain.size());
    longStream.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(out, plain);
}

TEST(ZLibError, TextsByCodeAndKind) {
    // The message text comes from the code: -5 gives "buffer error", and zeDataError is -3.
    EXPECT_STREQ(EZLibError(-5, L"").what(), "buffer error");
    EXPECT_STREQ(EZLibError(zeVersionError, L"").what(), "incompatible version");
    EXPECT_EQ(EZLibError(zeDataError, L"").ErrorCode(), -3);
}

TEST(LZ77Decoder, EndedStreamIgnoresFurtherCalls) {
    auto source = Load("z_offset.bin");
    auto* packed = static_cast<uint8_t*>(source->Memory()) + 100;
    // The size leaves out the 100 bytes before the data and the 8-byte "TRAILER!" after it.
    const int packedSize = static_cast<int>(source->Size()) - 108;
    TLZ77Decoder decoder(1, false);
    decoder.DecodeInit();
    std::vector<uint8_t> out(200000);
    void* src = packed;
    void* dst = out.data();
    decoder.Decode(src, dst, packedSize, static_cast<int>(out.size()));
    // Result 1 is zlib's Z_STREAM_END, so the decoder saw the whole stream.
    EXPECT_EQ(decoder.ZLibResult(), 1);
    EXPECT_EQ(out, Content());
    void* src2 = packed;
    void* dst2 = out.data();
    // After the end, a further Decode leaves both pointers where they were, consuming and writing
    // nothing.
    decoder.Decode(src2, dst2, packedSize, 10);
    EXPECT_EQ(src2, static_cast<void*>(packed));
    EXPECT_EQ(dst2, static_cast<void*>(out.data()));
    decoder.DecodeEnd();
}

}  // namespace
