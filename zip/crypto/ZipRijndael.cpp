/*
 * Implements the AES block cipher with table lookups. A shared table set, built on first use from
 * GF(2^8) arithmetic, supplies the S-box, its inverse and four rotated round tables per direction.
 * Init clamps the key length, picks the round count, expands the encryption schedule into the
 * first 240 bytes of the user area, derives the decryption schedule after it and starts the chain
 * with the IV; EncryptBlock and DecryptBlock then change 16 bytes in place.
 */
#include "zip/crypto/ZipRijndael.h"

#include <cstring>

#include "zip/crypto/ZipWipe.h"

namespace zc {

namespace {

// The S-box and the round tables, computed once from the field arithmetic
// of GF(2^8) with the polynomial 0x11B.
struct TAesTables {
    uint8_t S[256], Si[256];
    uint32_t Te[4][256], Td[4][256];

    // Shift-and-add multiplication where each doubling that overflows bit 7 is reduced by XOR with
    // 0x1B, the low byte of 0x11B: 0x57 times 2 is 0xAE, 0x80 times 2 is 0x1B.
    static uint8_t Mul(uint8_t a, uint8_t b) {
        uint8_t p = 0;
        while (b) {
            if (b & 1) p ^= a;
            a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
            b >>= 1;
        }
        return p;
    }
    static uint32_t Ror(uint32_t x, int s) { return (x >> s) | (x << (32 - s)); }

    TAesTables() {
        for (int x = 0; x < 256; ++x) {
            uint8_t inv = 0;
            // The inverse is found by searching every nonzero y; 0 has none and keeps inv at 0, so
            // S[0] ends as 0x63.
            for (int y = 1; y < 256 && x; ++y)
                if (Mul(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) {
                    inv = static_cast<uint8_t>(y);
                    break;
                }
            uint8_t s = inv;
            // The affine step: the inverse XORed with its rotations left by 1 to 4 bits, then with
            // 0x63.
            for (int k = 1; k < 5; ++k) s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
            s ^= 0x63;
            S[x] = s;
            Si[s] = static_cast<uint8_t>(x);
        }
        for (int x = 0; x < 256; ++x) {
            uint8_t s = S[x];
            // One MixColumns column for byte s, big-endian as 2s, s, s, 3s; Te[t] is it rotated
            // right by t bytes, the part from the byte in row t.
            uint32_t e = static_cast<uint32_t>(Mul(s, 2)) << 24 | static_cast<uint32_t>(s) << 16 |
                         static_cast<uint32_t>(s) << 8 | Mul(s, 3);
            uint8_t si = Si[x];
            uint32_t d = static_cast<uint32_t>(Mul(si, 14)) << 24 | static_cast<uint32_t>(Mul(si, 9)) << 16 |
                         static_cast<uint32_t>(Mul(si, 13)) << 8 | Mul(si, 11);
            for (int t = 0; t < 4; ++t) {
                Te[t][x] = Ror(e, 8 * t);
                Td[t][x] = Ror(d, 8 * t);
            }
        }
    }
};

const TAesTables& Tables() {
    static const TAesTables tables;
    return tables;
}

inline uint32_t LoadBE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
inline void StoreBE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

TCipher_Rijndael::TCipher_Rijndael(const std::string& password, TProtection* protection)
    : TCipher(Limits(), protection) {
    if (!password.empty()) InitKey(password, nullptr);
}

TCipher_Rijndael::TCipher_Rijndael(std::vector<uint8_t>* key) : TCipher(Limits(), TNoChain{}) {
    if (key) InitKey(*key, nullptr);
}

void TCipher_Rijndael::TestData() const { throw Exception(L"Not implemented 20"); }

void TCipher_Rijndael::Init(const void* key, int size, const void* iVector) {
    SetInitialized(false);
    Protect();
    if (size < 0) size = 0;
    if (size > 32) size = 32;
    // Up to 16 bytes give 10 rounds, 17 to 24 give 12, more give 14; a 20-byte key runs 12 rounds
    // with 4 zero bytes added.
    FRounds = size <= 16 ? 10 : size <= 24 ? 12 : 14;
    uint8_t area[32] = {};
    if (size && key) std::memcpy(area, key, static_cast<size_t>(size));

    const TAesTables& T = Tables();
    // nk is 4, 6 or 8 key words, words 44, 52 or 60; 60 words fill the 240 bytes before the
    // decryption keys.
    const int nk = FRounds - 6;
    const int words = 4 * (FRounds + 1);
    uint32_t* ek = EncryptionKeys();
    for (int i = 0; i < nk; ++i) ek[i] = LoadBE(area + 4 * i);
    uint32_t rcon = 0x01;
    auto subWord = [&T](uint32_t w) {
        return static_cast<uint32_t>(T.S[w >> 24]) << 24 | static_cast<uint32_t>(T.S[(w >> 16) & 0xFF]) << 16 |
               static_cast<uint32_t>(T.S[(w >> 8) & 0xFF]) << 8 | T.S[w & 0xFF];
    };
    for (int i = nk; i < words; ++i) {
        uint32_t t = ek[i - 1];
        if (i % nk == 0) {
            // Every nk-th word is rotated a byte left, substituted and XORed with the round
            // constant in its top byte; the constant doubles in GF(2^8) each time: 01, 02, 04, up
            // to 80, then 1B.
            t = subWord((t << 8) | (t >> 24)) ^ (rcon << 24);
            rcon = TAesTables::Mul(static_cast<uint8_t>(rcon), 2);
        } else if (nk > 6 && i % nk == 4) {
            t = subWord(t);
        }
        ek[i] = ek[i - nk] ^ t;
    }
    // The equivalent inverse cipher: round keys in reverse order, the inner
    // ones run through InvMixColumns.
    uint32_t* dk = DecryptionKeys();
    for (int round = 0; round <= FRounds; ++round)
        for (int c = 0; c < 4; ++c) {
            uint32_t w = ek[4 * (FRounds - round) + c];
            // Td is built from the inverse S-box, so looking up S of each byte first cancels it
            // and leaves InvMixColumns of the word; the first and last round keys stay as they
            // are.
            if (round > 0 && round < FRounds)
                w = T.Td[0][T.S[w >> 24]] ^ T.Td[1][T.S[(w >> 16) & 0xFF]] ^ T.Td[2][T.S[(w >> 8) & 0xFF]] ^
                    T.Td[3][T.S[w & 0xFF]];
            dk[4 * round + c] = w;
        }
    SecureWipe(area, sizeof area);
    StartChain(iVector);
}

void TCipher_Rijndael::EncryptBlock(uint8_t* block) {
    const TAesTables& T = Tables();
    const uint32_t* rk = EncryptionKeys();
    uint32_t s0 = LoadBE(block) ^ rk[0], s1 = LoadBE(block + 4) ^ rk[1], s2 = LoadBE(block + 8) ^ rk[2],
             s3 = LoadBE(block + 12) ^ rk[3];
    // Each full round does SubBytes, ShiftRows and MixColumns in four lookups per column: row r
    // comes from column i + r, the left row shift, and the round key is added.
    for (int round = 1; round < FRounds; ++round) {
        rk += 4;
        uint32_t t0 =
            T.Te[0][s0 >> 24] ^ T.Te[1][(s1 >> 16) & 0xFF] ^ T.Te[2][(s2 >> 8) & 0xFF] ^ T.Te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 =
            T.Te[0][s1 >> 24] ^ T.Te[1][(s2 >> 16) & 0xFF] ^ T.Te[2][(s3 >> 8) & 0xFF] ^ T.Te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 =
            T.Te[0][s2 >> 24] ^ T.Te[1][(s3 >> 16) & 0xFF] ^ T.Te[2][(s0 >> 8) & 0xFF] ^ T.Te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 =
            T.Te[0][s3 >> 24] ^ T.Te[1][(s0 >> 16) & 0xFF] ^ T.Te[2][(s1 >> 8) & 0xFF] ^ T.Te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round skips MixColumns, so it takes plain S-box bytes from the same shifted
    // positions.
    auto last = [&T](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (static_cast<uint32_t>(T.S[a >> 24]) << 24 | static_cast<uint32_t>(T.S[(b >> 16) & 0xFF]) << 16 |
                static_cast<uint32_t>(T.S[(c >> 8) & 0xFF]) << 8 | T.S[d & 0xFF]) ^
               k;
    };
    StoreBE(block, last(s0, s1, s2, s3, rk[0]));
    StoreBE(block + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBE(block + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBE(block + 12, last(s3, s0, s1, s2, rk[3]));
}

void TCipher_Rijndael::DecryptBlock(uint8_t* block) {
    const TAesTables& T = Tables();
    const uint32_t* rk = DecryptionKeys();
    uint32_t s0 = LoadBE(block) ^ rk[0], s1 = LoadBE(block + 4) ^ rk[1], s2 = LoadBE(block + 8) ^ rk[2],
             s3 = LoadBE(block + 12) ^ rk[3];
    for (int round = 1; round < FRounds; ++round) {
        rk += 4;
        // Row r comes from column i - r here, undoing the shift; the decryption schedule is
        // already in InvMixColumns form.
        uint32_t t0 =
            T.Td[0][s0 >> 24] ^ T.Td[1][(s3 >> 16) & 0xFF] ^ T.Td[2][(s2 >> 8) & 0xFF] ^ T.Td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 =
            T.Td[0][s1 >> 24] ^ T.Td[1][(s0 >> 16) & 0xFF] ^ T.Td[2][(s3 >> 8) & 0xFF] ^ T.Td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 =
            T.Td[0][s2 >> 24] ^ T.Td[1][(s1 >> 16) & 0xFF] ^ T.Td[2][(s0 >> 8) & 0xFF] ^ T.Td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 =
            T.Td[0][s3 >> 24] ^ T.Td[1][(s2 >> 16) & 0xFF] ^ T.Td[2][(s1 >> 8) & 0xFF] ^ T.Td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    auto last = [&T](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (static_cast<uint32_t>(T.Si[a >> 24]) << 24 | static_cast<uint32_t>(T.Si[(b >> 16) & 0xFF]) << 16 |
                static_cast<uint32_t>(T.Si[(c >> 8) & 0xFF]) << 8 | T.Si[d & 0xFF]) ^
               k;
    };
    StoreBE(block, last(s0, s3, s2, s1, rk[0]));
    StoreBE(block + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBE(block + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBE(block + 12, last(s3, s2, s1, s0, rk[3]));
}

}  // namespace zc
