// Digests and key derivation against published vectors: MD4 (RFC 1320),
// RIPEMD-256, SHA-1 (FIPS 180), HMAC-SHA1 (RFC 2202), PBKDF2 (RFC 6070), and
// values from Python's hashlib for lengths past 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "tests/zip/crypto/CryptoTestUtil.h"
#include "zip/crypto/ZipHashes.h"
#include "zip/crypto/ZipHmac.h"
#include "zip/crypto/ZipPbkdf2.h"
#include "zip/crypto/ZipRandom.h"
#include "zip/crypto/ZipSha1.h"

using namespace zc;
using cryptotest::Hex;
using cryptotest::Unhex;
using cryptotest::UnhexString;

namespace {

// kAlnum has 62 characters, which with at least 9 bytes of padding and length overflow into a
// second 64-byte block; kDigits8 has 80 characters, so the message itself crosses a block.
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits8 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

// Each entry is one message and its expected lowercase hex digest for each hash.
struct DigestCase {
    std::string message;
    const char* md4;
    const char* ripemd256;
};

const DigestCase kDigestCases[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    {"message digest", "d9130a8164549fe818874806e1c7014b",
     "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
     "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
    {kAlnum, "043f8582f241db351ce627e153e7f0e4", "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8"},
    {kDigits8, "e33b4ddc9c38f2199c3e7b164fcc0536", "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
};

// Feeds the message in pieces of size piece (0: in one piece).
template <class H>
std::string Digest(const std::string& message, size_t piece) {
    // With a piece size, the last piece carries the remainder: 80 bytes in pieces of 63 go in as
    // 63 and then 17.
    H h;
    h.Init();
    if (piece == 0) {
        h.Calc(message.data(), message.size());
    } else {
        for (size_t at = 0; at < message.size(); at += piece)
            h.Calc(message.data() + at, std::min(piece, message.size() - at));
    }
    h.Done();
    return Hex(h.DigestKey(), static_cast<size_t>(h.DigestKeySize()));
}

TEST(HashClassTest, PublishedVectorsInOnePieceAndInPieces) {
    for (const auto& c : kDigestCases) {
        SCOPED_TRACE(c.message);
        // Pieces of 1, 63, 64 and 65 bytes put the block boundary before, at and after a piece
        // end; every split must give the one-call digest.
        for (size_t piece : {0, 1, 63, 64, 65}) {
            EXPECT_EQ(Digest<THash_MD4>(c.message, piece), c.md4) << piece;
            EXPECT_EQ(Digest<THash_RipeMD256>(c.message, piece), c.ripemd256) << piece;
        }
    }
    // Long messages cross many blocks, in pieces that do not line up.
    const std::string million(1000000, 'a');
    // In 65-byte pieces a million bytes go in as 15384 full pieces and a last piece of 40.
    EXPECT_EQ(Digest<THash_RipeMD256>(million, 65), "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978");
    // Checks only that MD4 agrees with itself, whole and in 63-byte pieces.
    EXPECT_EQ(Digest<THash_MD4>(million, 0), Digest<THash_MD4>(million, 63));
}

// Exposes the byte count, so a message of 512 MiB or more can be stood in
// for without hashing it.
class TCountedMD4 : public THash_MD4 {
public:
    // Sets the inherited counter before any data goes in, so the final length block reflects a
    // message that was never fed.
    void SetCount(uint64_t count) { FCount = count; }
};

// Trace: a count of 1 << 29 bytes is 512 MiB, a length of 2^32 bits, which needs a bit above the
// low 32; 1 << 32 bytes is 2^35 bits. Each of these must give a digest different from the others.
TEST(HashClassTest, LengthsOf512MiBAndMoreCountInFull) {
    // Same state and same last block; only the bits of the length above 32
    // differ, and they must change the digest.
    auto digest = [](uint64_t count) {
        TCountedMD4 h;
        h.Init();
        h.SetCount(count);
        h.Calc("abc", 3);
        h.Done();
        return Hex(h.DigestKey(), 16);
    };
    // A count of zero must reproduce the plain "abc" digest, proving SetCount alone changes
    // nothing.
    EXPECT_EQ(digest(0), "a448017aaf21d8525fc10ae87aa6729d");
    EXPECT_NE(digest(uint64_t{1} << 29), digest(0));
    EXPECT_NE(digest(uint64_t{1} << 32), digest(uint64_t{1} << 29));
}

TEST(HashClassTest, ClassFunctionsFormatsAndStreams) {
    // The class functions that take nullptr and 1 return the digest bytes, while the call with the
    // string alone must raise.
    EXPECT_EQ(Hex(THash_MD4::CalcString("abc", nullptr, 1)), "a448017aaf21d8525fc10ae87aa6729d");
    EXPECT_EQ(Hex(THash_RipeMD256::CalcBuffer("abc", 3, nullptr, 1)),
              "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65");
    // Written as try and catch so the exact message can be compared, which EXPECT_THROW cannot do.
    try {
        THash_MD4::CalcString("abc");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Not Implemented 4");
    }
    // A stream of more than one 4096-byte block, from its start whatever
    // its position, with progress reported.
    TMemoryStream ms;
    // 10000 bytes make blocks of 4096, 4096 and 1808.
    std::string data(10000, 'z');
    ms.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    int reports = 0;
    int64_t last = -1;
    // The callback captures locals by reference, so it is cleared before they go out of scope.
    SetProgressCallback([&](TObject*, int64_t current, int64_t) {
        ++reports;
        last = current;
    });
    EXPECT_EQ(Hex(THash_MD4::CalcStream(ms, -1, nullptr, 1)), Digest<THash_MD4>(data, 0));
    SetProgressCallback(nullptr);
    EXPECT_EQ(reports, 4);  // three blocks and the end
    EXPECT_EQ(last, 0);
}

TEST(HashClassTest, CodingThroughTheHashRestoresAndPlaceholdersFail) {
    // Decoding with a second, fresh object must still restore the data.
    THash_RipeMD256 a, b;
    std::string data(100, 'd');
    std::string coded = data;
    a.CodeBuffer(coded.data(), coded.size(), paEncode);
    EXPECT_NE(coded, data);
    b.CodeBuffer(coded.data(), coded.size(), paDecode);
    EXPECT_EQ(coded, data);
    // paCalc feeds the bytes and leaves the digest.
    THash_MD4 calc;
    std::string abc = "abc";
    calc.CodeBuffer(abc.data(), 3, paCalc);
    EXPECT_EQ(Hex(calc.DigestKey(), 16), "a448017aaf21d8525fc10ae87aa6729d");

    // Each entry pairs a call with the exact message it is expected to raise.
    const cryptotest::ThrowingCall placeholders[] = {
        {[] { THash_MD4().TestData(); }, L"Not implemented 28"},
        {[] { THash_RipeMD256().TestData(); }, L"Not implemented 31"},
        {[] { THash().TestData(); }, L"Not implemented 14"},
        {[] { THash().DigestKey(); }, L"Not implemented 14"},
        {[] { THash::SelfTest(); }, L"Not implemented 14"},
        {[] {
             char x[4] = {};
             THash_MD4().CodeBuffer(x, 4, paWipe);
         },
         L"Not implemented 12"},
    };
    cryptotest::ExpectMessages(placeholders);
}

std::string Sha1(const std::string& m, size_t piece = 0) {
    THashContext c;
    Sha1Init(c);
    if (piece == 0) Sha1Update(c, m.data(), m.size());
    // The piece check in the condition skips the loop when the message went in whole.
    for (size_t at = 0; piece && at < m.size(); at += piece)
        Sha1Update(c, m.data() + at, std::min(piece, m.size() - at));
    THashDigest d;
    Sha1Final(c, d);
    return Hex(d, 20);
}

TEST(Sha1Test, FipsVectorsAndTheRegistry) {
    EXPECT_EQ(Sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The 56-byte message fed one byte at a time: 56 plus 9 bytes of padding make 65, so padding
    // spills into a second block.
    EXPECT_EQ(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1(std::string(1000000, 'a'), 65), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    // Lookup ignores case; the last name is 38 characters long and must find nothing, since names
    // longer than 19 are refused.
    for (const char* name : {"sha1", "SHA1", "Sha1", "SHA1 and more characters than nineteen"}) {
        SCOPED_TRACE(name);
        const THashDesc* d = FindHashByName(name);
        if (std::string(name).size() > 19) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->HAlgNum, 3u);
        EXPECT_EQ(d->HDigestlen, 20);
        EXPECT_EQ(d->HBlockLen, 64);
        EXPECT_EQ(d->HLenOID, 6);
    }
    EXPECT_EQ(FindHashByName("MD5"), nullptr);
    // Lookup by id and by name must return the same descriptor pointer.
    EXPECT_EQ(FindHashById(3), FindHashByName("sha1"));
    EXPECT_EQ(FindHashById(2), nullptr);
    EXPECT_EQ(FindHashById(9), nullptr);
    // A descriptor with the wrong number or marks is not stored.
    THashDesc bad = Sha1Desc();
    RegisterHashDesc(5, &bad);
    EXPECT_EQ(FindHashById(5), nullptr);
    bad.HAlgNum = 5;
    bad.HSig = 0;
    RegisterHashDesc(5, &bad);
    EXPECT_EQ(FindHashById(5), nullptr);
    // Only the first byte is nonzero, so an untouched buffer is easy to detect after the call with
    // a null descriptor.
    uint8_t digest[kHashDigestArea] = {1};
    HashBuffer(nullptr, digest, "abc", 3);
    EXPECT_EQ(digest[0], 1);
    HashBuffer(FindHashById(3), digest, "abc", 3);
    EXPECT_EQ(Hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

std::string HmacSha1(const std::string& key, const std::string& data) {
    THMAC_Context c;
    HmacInit(c, FindHashByName("sha1"), key.data(), key.size());
    HmacUpdate(c, data.data(), data.size());
    THashDigest mac;
    HmacFinal(c, mac);
    return Hex(mac, 20);
}

TEST(HmacTest, Rfc2202Sha1Cases) {
    struct Case {
        std::string key, data;
        const char* mac;
    };
    // The 80-byte keys exceed the 64-byte block, so they are hashed down first; the truncation
    // case compares all 20 bytes.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {UnhexString("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases) EXPECT_EQ(HmacSha1(c.key, c.data), c.mac) << c.data;
}

std::string Pbkdf2(const std::string& pw, const std::string& salt, int iterations, size_t n) {
    // The output is sized to the requested length, so its hex is twice n characters long.
    std::vector<uint8_t> key(n);
    Pbkdf2Sha1(pw.data(), pw.size(), salt.data(), salt.size(), iterations, key.data(), n);
    return Hex(key);
}

TEST(Pbkdf2Test, Rfc6070Vectors) {
    struct Case {
        std::string pw, salt;
        int iterations;
        size_t length;
        const char* key;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Pbkdf2(c.pw, c.salt, c.iterations, c.length), c.key) << c.iterations;
    // No iterations leave the key zero; no descriptor or no digest fail.
    EXPECT_EQ(Pbkdf2("p", "s", 0, 4), "00000000");
    uint8_t out[4];
    // Return code 1 means no descriptor, and 2 means a zero digest length.
    EXPECT_EQ(Pbkdf2Hmac(nullptr, "p", 1, "s", 1, 1, out, 4), 1);
    THashDesc empty = Sha1Desc();
    empty.HDigestlen = 0;
    EXPECT_EQ(Pbkdf2Hmac(&empty, "p", 1, "s", 1, 1, out, 4), 2);
    // More blocks than the 32-bit block counter can number: refused before
    // a byte is written.
    if (sizeof(size_t) == 8) {
        // 0xFFFFFFFF * 20 + 1 bytes needs 2^32 blocks of 20 bytes, one more than a 32-bit counter
        // holds. The output pointer is null, so it must throw before writing. The 64-bit check is
        // there because the length does not fit a 32-bit size_t.
        const size_t tooLong = static_cast<size_t>(uint64_t{0xFFFFFFFF} * 20 + 1);
        EXPECT_THROW(Pbkdf2Sha1("p", 1, "s", 1, 1, nullptr, tooLong), EPbkdf2Error);
    }
}

TEST(Pbkdf2Test, LengthsPast16BitsMatchHashlib) {
    // The test is skipped when no fixtures directory is given.
    std::wstring dir = cryptotest::CryptoFixturesDir();
    if (dir.empty()) GTEST_SKIP() << "VX_ZIP_CRYPTO_FIXTURES not set";
    std::stringstream in(cryptotest::ReadFileBytes(dir + L"kdf.txt"));
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        // Each line has six '|'-separated fields: kind, hex password, hex salt, iterations, length
        // and expected hex. Lines of any other kind check HMAC with the password as key and the
        // salt as data.
        for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
        ASSERT_EQ(f.size(), 6u);
        const std::string pw = UnhexString(f[1]), salt = UnhexString(f[2]);
        if (f[0] == "pbkdf2") {
            EXPECT_EQ(Pbkdf2(pw, salt, std::stoi(f[3]), std::stoul(f[4])), f[5]) << pw.size() << " " << salt.size();
            // The generator class must give the same bytes as the function.
            TPBKDF2 generator(pw, salt.data(), salt.size(), std::stoi(f[3]));
            EXPECT_EQ(Hex(generator.GetKeyBytes(std::stoul(f[4]))), f[5]);
        } else {
            EXPECT_EQ(HmacSha1(pw, salt), f[5]);
        }
        ++checked;
    }
    // The fixture file must hold exactly five lines.
    EXPECT_EQ(checked, 5);
}

// Random sources for the salt test: one fills every byte with 0xFF and reports success, the other
// reports failure without writing.
bool AllFF(void* buffer, size_t count) {
    std::memset(buffer, 0xFF, count);
    return true;
}

bool Failing(void*, size_t) { return false; }

TEST(Pbkdf2Test, SaltsComeFromTheRandomSourceWithoutFF) {
    // The arguments give a 4096-byte salt and one iteration, as the asserts below show.
    TPBKDF2 a("pw", 4096, 1), b("pw", 4096, 1);
    std::vector<uint8_t> sa = a.GetSaltValue(), sb = b.GetSaltValue();
    ASSERT_EQ(sa.size(), 4096u);
    EXPECT_NE(sa, sb);
    EXPECT_EQ(std::count(sa.begin(), sa.end(), 0xFF), 0);
    EXPECT_EQ(a.IterationCount(), 1);
    // A source stuck at 0xFF still gives no 0xFF; a failing one raises.
    SetZcRandomSource(AllFF);
    // Even a source that only yields 0xFF must give a salt without any 0xFF.
    std::vector<uint8_t> stuck = TPBKDF2("pw", 16, 1).GetSaltValue();
    EXPECT_EQ(std::count(stuck.begin(), stuck.end(), 0xFF), 0);
    SetZcRandomSource(Failing);
    EXPECT_THROW(TPBKDF2("pw", 16, 1), ERandomSourceError);
    // The random source is global, so it is reset for later tests.
    SetZcRandomSource(nullptr);
}

}  // namespace
