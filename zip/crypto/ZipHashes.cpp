/*
 * Holds the behaviour shared by the hash coders, plus two digest algorithms. A hash fits into the
 * coder chain as follows: BeginCoding resets the state, and CodeBlock either feeds data through
 * Calc or uses the digest to scramble data or make a key stream. EndCoding then finishes or resets
 * the state. The MD4 class buffers input in 64-byte blocks, pads it with a bit count in Done and
 * compresses each block with Transform. The RIPEMD-256 class supplies its own start values and
 * Transform over the digest words.
 */
#include "zip/crypto/ZipHashes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zip/crypto/ZipWipe.h"

namespace zc {

namespace {

// Callers pass shifts from 1 to 31; a shift of 0 would compute x >> 32, which is undefined.
inline uint32_t Rol(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Reads four bytes as a little-endian word, whatever the host byte order.
inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// ---- THash -------------------------------------------------------------

void THash::TestData() const { throw Exception(L"Not implemented 14"); }

uint8_t* THash::DigestKey() { throw Exception(L"Not implemented 14"); }

void THash::SelfTest() { throw Exception(L"Not implemented 14"); }

std::string THash::DigestStr(int format) {
    return BytesToText(DigestKey(), static_cast<ptrdiff_t>(DigestKeySize()), format);
}

void THash::FeedStream(THash& hash, TStream& stream, int64_t streamSize) {
    if (streamSize < 0) {
        stream.SetPosition(0);
        streamSize = stream.Size();
    }
    std::vector<uint8_t> buffer(4096);
    int64_t done = 0;
    // Its destructor sends the closing (0, 0) even when a read throws.
    struct TEndReport {
        THash& h;
        ~TEndReport() { ReportProgress(&h, 0, 0); }
    } endReport{hash};
    // With a size given, reading goes on from the current position; 10000 bytes are fed as 4096,
    // 4096 and 1808.
    while (done < streamSize) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(4096, streamSize - done));
        stream.ReadBuffer(buffer.data(), n);
        hash.Calc(buffer.data(), static_cast<size_t>(n));
        done += n;
        ReportProgress(&hash, done, streamSize);
    }
}

void THash::BeginCoding(TPAction action) {
    // Wiping is refused before any state changes.
    if (action == paWipe) throw Exception(L"Not implemented 12");
    // The state is reset before the next coder starts, so each run hashes only its own data.
    Init();
    TProtection::BeginCoding(action);
}

void THash::EndCoding(TPAction action) {
    TProtection::EndCoding(action);
    // Calc ends with a finished digest; any other action resets the state so that the next run
    // starts clean.
    if (action == paCalc)
        Done();
    else
        Init();
}

void THash::CodeBlock(void* buffer, size_t bufferSize, TPAction action) {
    // For every action but decoding, the block goes down the chain first and is coded here
    // afterwards; decoding codes here first and passes the block on last, so a chain undoes its
    // steps in reverse order.
    if (action != paDecode) TProtection::CodeBlock(buffer, bufferSize, action);
    if (Actions().Contains(action)) {
        auto* data = static_cast<uint8_t*>(buffer);
        const size_t chunk = static_cast<size_t>(DigestKeySize());
        switch (action) {
            case paCalc: Calc(buffer, bufferSize); break;
            case paScramble:
            case paWipe:
                // Each chunk becomes the digest of itself: not reversible.
                for (size_t at = 0; chunk && at < bufferSize; at += chunk) {
                    size_t n = std::min(chunk, bufferSize - at);
                    Calc(data + at, n);
                    Done();
                    // Only n bytes are copied, so a short last chunk keeps the buffer at its size.
                    std::memcpy(data + at, DigestKey(), n);
                }
                break;
            case paEncode:
            case paDecode:
                // A key stream from hashing the digest again and again; the
                // same start gives the same stream both ways.
                for (size_t at = 0; chunk && at < bufferSize; at += chunk) {
                    size_t n = std::min(chunk, bufferSize - at);
                    // Each chunk feeds the previous digest and never the data, so the stream
                    // depends only on the starting state; with a 20-byte digest, a 50-byte block
                    // uses chunks of 20, 20 and 10.
                    Calc(DigestKey(), chunk);
                    Done();
                    XorBytes(data + at, DigestKey(), n, data + at);
                }
                break;
        }
    }
    if (action == paDecode) TProtection::CodeBlock(buffer, bufferSize, action);
}

// ---- THash_MD4 ---------------------------------------------------------

THash_MD4::~THash_MD4() {
    // Digest and buffer are cleared so that no hash state stays in freed memory.
    SecureWipe(FDigest, sizeof FDigest);
    SecureWipe(FBuffer, sizeof FBuffer);
}

void THash_MD4::TestData() const { throw Exception(L"Not implemented 28"); }

void THash_MD4::SetStartValues() {
    static const uint32_t start[10] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
                                       0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
    std::memcpy(FDigest, start, sizeof FDigest);
}

void THash_MD4::Init() {
    std::memset(FBuffer, 0, sizeof FBuffer);
    FCount = 0;
    SetStartValues();
}

void THash_MD4::Calc(const void* data, size_t dataSize) {
    if (dataSize == 0 || !data) return;
    const auto* p = static_cast<const uint8_t*>(data);
    // The number of bytes already waiting in FBuffer, which is the count mod 64.
    size_t index = static_cast<size_t>(FCount & 63);
    FCount += dataSize;
    // Example: with 60 bytes waiting and 10 new ones, 4 fill the buffer, the buffer is compressed,
    // and the other 6 go to the start of FBuffer.
    if (index) {
        size_t n = std::min<size_t>(64 - index, dataSize);
        std::memcpy(FBuffer + index, p, n);
        p += n;
        dataSize -= n;
        // The buffer is still not full, so all of the input has been taken in.
        if (index + n < 64) return;
        Transform(FBuffer);
    }
    // Whole blocks of the input are compressed where they lie.
    for (; dataSize >= 64; p += 64, dataSize -= 64) Transform(p);
    if (dataSize) std::memcpy(FBuffer, p, dataSize);
}

void THash_MD4::Done() {
    size_t index = static_cast<size_t>(FCount & 63);
    // Padding is a 0x80 byte, zeros up to byte 56, then the bit count in 8 little-endian bytes.
    // With 55 bytes waiting, one block suffices; with 56 or more, the count no longer fits, so an
    // extra block is compressed first.
    FBuffer[index++] = 0x80;
    if (index > 56) {
        std::memset(FBuffer + index, 0, 64 - index);
        Transform(FBuffer);
        index = 0;
    }
    std::memset(FBuffer + index, 0, 56 - index);
    uint64_t bits = FCount * 8;
    for (int i = 0; i < 8; ++i) FBuffer[56 + i] = static_cast<uint8_t>(bits >> (8 * i));
    Transform(FBuffer);
    // Cleared so that no message bytes remain in the buffer.
    std::memset(FBuffer, 0, sizeof FBuffer);
}

void THash_MD4::Transform(const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];
    auto f = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
    auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
    auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
    static const int s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
    static const int o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static const int o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    uint32_t* v[4] = {&a, &d, &c, &b};  // the word each step writes, in turn
    for (int i = 0; i < 16; ++i) {
        // Each step writes one word and passes the other three to the round function: step 0 makes
        // a = rol(a + f(b, c, d) + x[0], 3), and step 1 makes d = rol(d + f(a, b, c) + x[1], 7).
        uint32_t& t = *v[i & 3];
        uint32_t& p1 = *v[(i + 3) & 3];
        uint32_t& p2 = *v[(i + 2) & 3];
        uint32_t& p3 = *v[(i + 1) & 3];
        t = Rol(t + f(p1, p2, p3) + x[i], s1[i & 3]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& t = *v[i & 3];
        uint32_t& p1 = *v[(i + 3) & 3];
        uint32_t& p2 = *v[(i + 2) & 3];
        uint32_t& p3 = *v[(i + 1) & 3];
        // Round two takes the message words in the order of o2 and adds its constant; round three
        // uses o3.
        t = Rol(t + g(p1, p2, p3) + x[o2[i]] + 0x5A827999u, s2[i & 3]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& t = *v[i & 3];
        uint32_t& p1 = *v[(i + 3) & 3];
        uint32_t& p2 = *v[(i + 2) & 3];
        uint32_t& p3 = *v[(i + 1) & 3];
        t = Rol(t + h(p1, p2, p3) + x[o3[i]] + 0x6ED9EBA1u, s3[i & 3]);
    }
    // The result of the rounds is added to the chaining state rather than stored over it.
    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
    // The message words are cleared from the stack.
    SecureWipe(x, sizeof x);
}

// ---- THash_RipeMD256 ---------------------------------------------------

void THash_RipeMD256::TestData() const { throw Exception(L"Not implemented 31"); }

void THash_RipeMD256::SetStartValues() {
    static const uint32_t start[10] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0x76543210,
                                       0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x01234567, 0x3C2D1E0F};
    std::memcpy(FDigest, start, sizeof FDigest);
}

void THash_RipeMD256::Transform(const uint8_t* block) {
    // Two lines of four rounds, as in the 128-bit variant; after each round
    // one word is exchanged between the lines, and each line is added to its
    // own half of the state.
    static const int r[4][16] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                 {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8},
                                 {3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12},
                                 {1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2}};
    static const int rr[4][16] = {{5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12},
                                  {6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2},
                                  {15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13},
                                  {8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14}};
    static const int s[4][16] = {{11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
                                 {7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12},
                                 {11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5},
                                 {11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12}};
    static const int ss[4][16] = {{8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6},
                                  {9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11},
                                  {9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5},
                                  {15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8}};
    static const uint32_t k[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
    static const uint32_t kk[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};
    auto f = [](int round, uint32_t x, uint32_t y, uint32_t z) -> uint32_t {
        switch (round) {
            case 0: return x ^ y ^ z;
            case 1: return (x & y) | (~x & z);
            case 2: return (x | ~y) ^ z;
            default: return (x & z) | (y & ~z);
        }
    };
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    uint32_t L[4] = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
    uint32_t R[4] = {FDigest[4], FDigest[5], FDigest[6], FDigest[7]};
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 16; ++i) {
            // Each step puts one new word into position 1 and moves the others along one place;
            // the right line uses the round functions in reverse order.
            uint32_t t = Rol(L[0] + f(round, L[1], L[2], L[3]) + x[r[round][i]] + k[round], s[round][i]);
            L[0] = L[3];
            L[3] = L[2];
            L[2] = L[1];
            L[1] = t;
            t = Rol(R[0] + f(3 - round, R[1], R[2], R[3]) + x[rr[round][i]] + kk[round], ss[round][i]);
            R[0] = R[3];
            R[3] = R[2];
            R[2] = R[1];
            R[1] = t;
        }
        // After round i, word i of the two lines is swapped, so words 0, 1, 2 and 3 cross over in
        // turn.
        std::swap(L[round], R[round]);
    }
    for (int i = 0; i < 4; ++i) {
        FDigest[i] += L[i];
        FDigest[4 + i] += R[i];
    }
    SecureWipe(x, sizeof x);
}

}  // namespace zc
