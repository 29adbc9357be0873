/*
 * Implements SHA-1 over a shared hash context: Sha1Init loads the start values, Sha1Update
 * collects input into 64-byte blocks, compressing each full one and counting bits, and Sha1Final
 * pads, appends the bit length, writes the digest and wipes the context. Sha1Desc offers these
 * three functions as a descriptor built once on first use.
 */
#include "zip/crypto/ZipSha1.h"

#include <algorithm>
#include <cstring>

#include "zip/crypto/ZipWipe.h"

namespace zc {

namespace {

inline uint32_t Rol(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

void Sha1Compress(uint32_t* h, const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    // Each of words 16 to 79 is the XOR of four earlier words rotated left by one.
    for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        // Function and constant change every 20 steps: choose, parity, majority, parity.
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void AddBits(THashContext& c, uint64_t bytes) {
    // The bit count is one 64-bit value kept in two 32-bit halves, low half first; adding wraps
    // modulo 2^64.
    uint64_t bits = (static_cast<uint64_t>(c.MLen[1]) << 32 | c.MLen[0]) + bytes * 8;
    c.MLen[0] = static_cast<uint32_t>(bits);
    c.MLen[1] = static_cast<uint32_t>(bits >> 32);
}

const uint32_t kSha1Oid[6] = {1, 3, 14, 3, 2, 26};

THashDesc MakeSha1Desc() {
    THashDesc d{};
    d.HSig = kHashDescSig;
    d.HDSize = kHashDescSize;
    d.HDVersion = kHashDescVersion;
    d.HBlockLen = 64;
    d.HDigestlen = 20;
    d.HInit = Sha1Init;
    d.HFinal = Sha1Final;
    d.HUpdateXL = Sha1Update;
    d.HAlgNum = kHashAlgSha1;
    std::strcpy(d.HName, "SHA1");
    d.HPtrOID = kSha1Oid;
    d.HLenOID = 6;
    return d;
}

}  // namespace

void Sha1Init(THashContext& context) {
    std::memset(&context, 0, sizeof context);
    static const uint32_t start[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::memcpy(context.Hash, start, sizeof start);
}

void Sha1Update(THashContext& context, const void* data, size_t length) {
    // Null or empty input leaves the count and buffer untouched.
    if (!data || length == 0) return;
    AddBits(context, length);
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // Tops up the partial block; a full one is compressed at once and Index reset, so between
        // calls Index stays below 64.
        size_t n = std::min<size_t>(64 - context.Index, length);
        std::memcpy(context.Buffer + context.Index, p, n);
        context.Index += static_cast<uint32_t>(n);
        p += n;
        length -= n;
        if (context.Index == 64) {
            Sha1Compress(context.Hash, context.Buffer);
            context.Index = 0;
        }
    }
}

void Sha1Final(THashContext& context, uint8_t* digest) {
    uint32_t i = context.Index;
    context.Buffer[i++] = 0x80;
    // The length needs offsets 56 to 63: Index 55 leaves i at 56 and one block suffices; Index 56
    // or more pushes i past 56, so this block is compressed and a zero block carries the length.
    if (i > 56) {
        std::memset(context.Buffer + i, 0, 64 - i);
        Sha1Compress(context.Hash, context.Buffer);
        i = 0;
    }
    std::memset(context.Buffer + i, 0, 56 - i);
    uint64_t bits = static_cast<uint64_t>(context.MLen[1]) << 32 | context.MLen[0];
    for (int k = 0; k < 8; ++k) context.Buffer[56 + k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    Sha1Compress(context.Hash, context.Buffer);
    // The whole kHashDigestArea area is zeroed and the 20 digest bytes are written big-endian at
    // its start.
    std::memset(digest, 0, kHashDigestArea);
    for (int w = 0; w < 5; ++w)
        for (int k = 0; k < 4; ++k) digest[4 * w + k] = static_cast<uint8_t>(context.Hash[w] >> (24 - 8 * k));
    SecureWipe(&context, sizeof context);
}

const THashDesc& Sha1Desc() {
    static const THashDesc desc = MakeSha1Desc();
    return desc;
}

}  // namespace zc
