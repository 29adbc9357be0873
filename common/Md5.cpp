/*
 * Computes MD5 digests and turns them into the uppercase hex keys used for program paths and
 * address rules. Input flows through MD5Init, then any number of MD5Update calls, which buffer
 * partial 64-byte blocks and pass full ones to MD5Transform. MD5Final then pads, appends the bit
 * count and writes the digest. MD5Buffer runs that sequence on one buffer. GetPathHash lower-cases
 * and converts to the ANSI code page before hashing, and reports failure as an empty string plus
 * an error-log line.
 */
#include "common/Md5.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "common/LogWriter.h"
#include "common/Text.h"

namespace {

// MD5Final feeds this to MD5Update, and only its first padLen bytes are used; padLen is at most
// 64.
constexpr uint8_t kPadding[64] = {0x80};

// Callers pass shifts between 4 and 23, so the right shift never reaches 32.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four auxiliary functions and their round steps.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Adds the round function, the message word and the constant into a, rotates, then adds b; all
// arithmetic wraps modulo 2^32.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
    a += f(b, c, d) + (x) + static_cast<uint32_t>(ac); \
    a = Rotl(a, s) + b

// Writes each 32-bit word low byte first. len counts bytes and is a multiple of 4 at each call: 8
// for the count, 16 for the state.
void Encode(uint8_t* out, const uint32_t* in, size_t len) {
    for (size_t i = 0, j = 0; j < len; ++i, j += 4) {
        out[j] = static_cast<uint8_t>(in[i]);
        out[j + 1] = static_cast<uint8_t>(in[i] >> 8);
        out[j + 2] = static_cast<uint8_t>(in[i] >> 16);
        out[j + 3] = static_cast<uint8_t>(in[i] >> 24);
    }
}

}  // namespace

void MD5Init(MD5Context& ctx) {
    ctx.count[0] = ctx.count[1] = 0;
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    // Message words are read little-endian: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;

    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // The message words are wiped once the state is updated.
    SecureZeroMemory(x, sizeof x);
}

#undef MD5_STEP

void MD5Update(MD5Context& ctx, const void* data, size_t length) {
    const uint8_t* input = static_cast<const uint8_t*>(data);
    // count holds bits, so shifting by 3 gives bytes, and the mask keeps the position within the
    // current 64-byte block.
    size_t index = (ctx.count[0] >> 3) & 0x3F;

    // The byte length is added as a 64-bit bit count, so a carry out of the low word moves into
    // the high word.
    uint64_t bits = (uint64_t(ctx.count[1]) << 32 | ctx.count[0]) + (uint64_t(length) << 3);
    ctx.count[0] = static_cast<uint32_t>(bits);
    ctx.count[1] = static_cast<uint32_t>(bits >> 32);

    size_t partLen = 64 - index;
    size_t i = 0;
    // For example, with index 50 and length 100, partLen is 14. Those 14 bytes complete the
    // buffer, which is transformed. The loop then transforms input[14..78) and stops at i = 78,
    // and the last 22 bytes go to buffer[0].
    if (length >= partLen) {
        std::memcpy(&ctx.buffer[index], input, partLen);
        MD5Transform(ctx.state, ctx.buffer);
        for (i = partLen; i + 63 < length; i += 64) MD5Transform(ctx.state, &input[i]);
        index = 0;
    }
    if (length > i) std::memcpy(&ctx.buffer[index], &input[i], length - i);
}

void MD5Final(MD5Digest& digest, MD5Context& ctx) {
    uint8_t bits[8];
    // The count is encoded before padding because the MD5Update calls below add the pad bytes to
    // it.
    Encode(bits, ctx.count, 8);
    size_t index = (ctx.count[0] >> 3) & 0x3F;
    // Pads to 56 bytes mod 64 so the 8-byte count ends a block. Index 10 needs 46 bytes. Index 60
    // needs 60, making 120 bytes, then 128 with the count.
    size_t padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(ctx, kPadding, padLen);
    MD5Update(ctx, bits, 8);
    Encode(digest.bytes, ctx.state, 16);
    // Clearing the context means it must go through MD5Init again before reuse.
    SecureZeroMemory(&ctx, sizeof ctx);
}

MD5Digest MD5Buffer(const void* data, size_t length) {
    MD5Context ctx;
    MD5Init(ctx);
    MD5Update(ctx, data, length);
    MD5Digest digest;
    MD5Final(digest, ctx);
    return digest;
}

MD5Digest MD5String(const std::string& text) { return MD5Buffer(text.data(), text.size()); }

std::wstring MD5Print(const MD5Digest& digest) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    // Each byte gives two digits, high nibble first: 0xA5 becomes "A5".
    std::wstring out(32, L'0');
    for (int i = 0; i < 16; ++i) {
        out[i * 2] = kHex[digest.bytes[i] >> 4];
        out[i * 2 + 1] = kHex[digest.bytes[i] & 0x0F];
    }
    return out;
}

std::wstring GetPathHash(const std::wstring& path) {
    try {
        std::wstring lower = LowerCase(path);
        std::string ansi = WideToCodePage(lower, CP_ACP);
        // An empty result for a non-empty path counts as a failed conversion and reaches the
        // catch, which logs it and returns "".
        if (!lower.empty() && ansi.empty()) throw std::runtime_error("conversion to the ANSI code page failed");
        return MD5Print(MD5String(ansi));
    } catch (const std::exception& e) {
        WriteErrorLog(L"ERROR [MD5] - " + CodePageToWide(e.what(), CP_ACP));
        return {};
    }
}

std::wstring GetAddressKey(const std::wstring& address, unsigned port) {
    return GetPathHash(address + L":" + std::to_wstring(port));
}
