// The block cipher: FIPS-197 vectors, the counter-mode key stream, key
// lengths, the nine modes and the placeholders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "tests/zip/crypto/CryptoTestUtil.h"
#include "zip/crypto/ZipRijndael.h"

using namespace zc;
using cryptotest::Hex;
using cryptotest::Unhex;

namespace {

// Returns the bytes 0, 1, ..., n-1, for example Range(4) is 00 01 02 03; the FIPS cases below use
// it as their key, and other tests use it for odd lengths such as 20 or 40.
std::vector<uint8_t> Range(int n) {
    std::vector<uint8_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

// Builds a fresh cipher for each call, so no chain or counter state carries from one use to the
// next; a null iv lets Init pick its own starting vector, which the all-FF test checks.
std::unique_ptr<TCipher_Rijndael> Keyed(const std::vector<uint8_t>& key, TCipherMode mode,
                                        const std::vector<uint8_t>* iv = nullptr) {
    auto c = std::make_unique<TCipher_Rijndael>();
    c->Init(key.data(), static_cast<int>(key.size()), iv ? iv->data() : nullptr);
    c->SetMode(mode);
    return c;
}

// Encrypts one block with a fresh ECB cipher and returns it as hex; other tests rebuild a mode's
// expected output from such single-block results, and the block is taken by value so the caller's
// copy stays unchanged.
std::string EcbBlock(const std::vector<uint8_t>& key, std::vector<uint8_t> block) {
    Keyed(key, cmECB)->EncodeBuffer(block.data(), block.data(), block.size());
    return Hex(block);
}

// One row per key length: the key size in bytes, the round count Rounds() must report, and the
// expected ciphertext in hex.
struct Fips197Case {
    int keyBytes;
    int rounds;
    const char* cipher;
};

// For each key length the round count must be 10, 12 or 14, and one 16-byte plaintext must encrypt
// to the listed hex and decode back, with the plaintext, key and expected outputs taken from
// FIPS-197 appendix C.
TEST(RijndaelTest, FipsAppendixCVectorsEncodeAndDecodeInEcb) {
    const Fips197Case cases[] = {
        {16, 10, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, 12, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, 14, "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<uint8_t> plain = Unhex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyBytes);
        auto cipher = Keyed(Range(c.keyBytes), cmECB);
        EXPECT_EQ(cipher->Rounds(), c.rounds);
        std::vector<uint8_t> block = plain;
        cipher->EncodeBuffer(block.data(), block.data(), 16);
        EXPECT_EQ(Hex(block), c.cipher);
        // Two blocks at once, source and destination apart.
        std::vector<uint8_t> two = Unhex(std::string(c.cipher) + c.cipher), back(32);
        // Decoding 32 bytes checks both that one call handles more than one ECB block and that
        // separate source and destination buffers work.
        cipher->DecodeBuffer(two.data(), back.data(), 32);
        EXPECT_EQ(Hex(back), Hex(plain) + Hex(plain));
    }
}

TEST(RijndaelTest, CounterModeKeyStreamIsTheEncryptedLittleEndianCounterFromOne) {
    const std::vector<uint8_t> key = Range(32);
    std::string expected;
    // The reference key stream is counters 1, 2 and 3 written into byte 0 of a zero block, each
    // ECB-encrypted; three blocks give 96 hex digits, of which the first 80 (40 bytes) are
    // compared.
    for (int counter = 1; counter <= 3; ++counter) {
        std::vector<uint8_t> block(16, 0);
        block[0] = static_cast<uint8_t>(counter);
        expected += EcbBlock(key, block);
    }
    // The input is all zeros, so encoding leaves exactly the key stream, since XOR with zero
    // changes nothing.
    std::vector<uint8_t> stream(40, 0);
    auto ctr = Keyed(key, cmCTR);
    // Pieces that cross block ends: counter and position carry over.
    ctr->EncodeBuffer(stream.data(), stream.data(), 7);
    // The calls cover 7 + 20 + 13 = 40 bytes; this one starts at byte 7 inside the first block and
    // ends at byte 27 inside the second.
    ctr->EncodeBuffer(stream.data() + 7, stream.data() + 7, 20);
    ctr->EncodeBuffer(stream.data() + 27, stream.data() + 27, 13);
    EXPECT_EQ(Hex(stream), expected.substr(0, 80));

    // The counter runs over the first 8 bytes: 255 + 1 carries into byte 1.
    std::vector<uint8_t> many(16 * 256, 0);
    auto ctr2 = Keyed(key, cmCTR);
    ctr2->EncodeBuffer(many.data(), many.data(), many.size());
    std::vector<uint8_t> c256(16, 0);
    c256[1] = 1;
    // Block 255 starts at byte 16 * 255 = 4080.
    EXPECT_EQ(Hex(many.data() + 16 * 255, 16), EcbBlock(key, c256));
}

TEST(RijndaelTest, KeyLengthsArePaddedWithZerosOrCut) {
    std::vector<uint8_t> block = Unhex("00112233445566778899aabbccddeeff");
    // k24 starts as the same 20 bytes and is then zero-extended to 24, so both keys must give the
    // same ciphertext and 12 rounds; 40 bytes are cut to 32 and give 14 rounds.
    std::vector<uint8_t> k20 = Range(20), k24 = Range(20);
    k24.resize(24, 0);
    EXPECT_EQ(EcbBlock(k20, block), EcbBlock(k24, block));
    std::vector<uint8_t> k40 = Range(40), k32 = Range(32);
    EXPECT_EQ(EcbBlock(k40, block), EcbBlock(k32, block));
    EXPECT_EQ(Keyed(k20, cmECB)->Rounds(), 12);
    EXPECT_EQ(Keyed(k40, cmECB)->Rounds(), 14);
    // A negative size is an empty key: sixteen zero bytes.
    auto negative = std::make_unique<TCipher_Rijndael>();
    // The pointer itself is valid; only the length of -5 makes Init take no key bytes.
    negative->Init(k32.data(), -5, nullptr);
    negative->SetMode(cmECB);
    std::vector<uint8_t> a = block;
    negative->EncodeBuffer(a.data(), a.data(), 16);
    EXPECT_EQ(Hex(a), EcbBlock(std::vector<uint8_t>(16, 0), block));
}

// Without a key, each coding entry point must throw ECipherException with ErrorCode 3 and this
// exact message.
TEST(RijndaelTest, CodingBeforeAKeyRaisesCode3) {
    TCipher_Rijndael cipher;
    uint8_t data[16] = {};
    try {
        cipher.EncodeBuffer(data, data, 16);
        FAIL() << "no exception";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_EQ(e.Message(), L"TCipher_Rijndael is not initialized call Init() or InitKey() before.");
    }
    // CodeBuffer must reach the same refusal through the paEncode action.
    EXPECT_THROW(cipher.DecodeBuffer(data, data, 16), ECipherException);
    EXPECT_THROW(cipher.CodeBuffer(data, 16, paEncode), ECipherException);
}

// The constructor taking a pointer to a key vector must give the vector new storage holding 32
// different bytes, while keying the cipher from the original bytes.
TEST(RijndaelTest, KeyBytesAreReplacedByTheirEncryptionInNewStorage) {
    const std::vector<uint8_t> original = Range(32);
    std::vector<uint8_t> key = original;
    const uint8_t* before = key.data();
    TCipher_Rijndael cipher(&key);
    EXPECT_NE(key.data(), before);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_NE(key, original);
    EXPECT_TRUE(cipher.HasHashKey());
    EXPECT_TRUE(cipher.Initialized());
    // The cipher was keyed with the original bytes, not the replacement.
    cipher.SetMode(cmECB);
    std::vector<uint8_t> block = Unhex("00112233445566778899aabbccddeeff");
    cipher.EncodeBuffer(block.data(), block.data(), 16);
    // Same result as the 32-byte FIPS row, because the key is Range(32) and the plaintext is the
    // same.
    EXPECT_EQ(Hex(block), "8ea2b7ca516745bfeafc49904b496089");
    // Made without the chain construction: streams pass unchanged.
    EXPECT_TRUE(cipher.Actions().Empty());
}

// A text key is hashed with RIPEMD-256, and its 32-byte digest becomes an AES-256 key.
TEST(RijndaelTest, TextKeyIsItsRipeMd256Digest) {
    TCipher_Rijndael byText("the password");
    // Format 1 copies bytes unchanged, so the digest comes back as 32 raw bytes.
    std::string digest = THash_RipeMD256::CalcString("the password", nullptr, 1);
    ASSERT_EQ(digest.size(), 32u);
    std::vector<uint8_t> key(digest.begin(), digest.end());
    byText.SetMode(cmECB);
    std::vector<uint8_t> a = Range(16);
    byText.EncodeBuffer(a.data(), a.data(), 16);
    EXPECT_EQ(Hex(a), EcbBlock(key, Range(16)));
    // The hash object no longer holds the digest.
    EXPECT_NE(Hex(byText.Hash()->DigestKey(), 32), Hex(digest));
    // HasHashKey stays true even though the digest no longer sits in the hash object.
    EXPECT_TRUE(byText.HasHashKey());
}

// SetHashClass changes the hash used for text keys; MD4's 16-byte digest gives a 16-byte key, so
// the expected key is a fixed 16-byte value.
TEST(RijndaelTest, AnotherHashClassMakesTheKeyFromItsDigest) {
    TCipher_Rijndael cipher;
    cipher.SetHashClass(&HashClassOf<THash_MD4>);
    EXPECT_TRUE(cipher.Hash()->InheritsFrom<THash_MD4>());
    EXPECT_FALSE(cipher.Hash()->InheritsFrom<THash_RipeMD256>());
    cipher.InitKey(std::string("abc"), nullptr);
    EXPECT_EQ(cipher.Rounds(), 10);  // a 16-byte digest is an AES-128 key
    cipher.SetMode(cmECB);
    std::vector<uint8_t> a = Range(16);
    cipher.EncodeBuffer(a.data(), a.data(), 16);
    EXPECT_EQ(Hex(a), EcbBlock(Unhex("a448017aaf21d8525fc10ae87aa6729d"), Range(16)));
    // None means RIPEMD-256 again.
    cipher.SetHashClass(nullptr);
    EXPECT_TRUE(cipher.Hash()->InheritsFrom<THash_RipeMD256>());
}

// Known answers for AES-128 with an explicit vector: two blocks in CBC, and one block in CFB that
// feeds back eight bits at a time.
TEST(RijndaelTest, SpecialPublicationVectorsForCbcAndEightBitCfb) {
    const std::vector<uint8_t> key = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::vector<uint8_t> iv = Unhex("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> p = Unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::vector<uint8_t> c = p;
    Keyed(key, cmCBC, &iv)->EncodeBuffer(c.data(), c.data(), c.size());
    EXPECT_EQ(Hex(c), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    std::vector<uint8_t> cfb = Unhex("6bc1bee22e409f96e93d7e117393172a");
    // A new cipher keyed with the same iv, so CFB starts from the iv and not from where the CBC
    // run ended.
    Keyed(key, cmCFB, &iv)->EncodeBuffer(cfb.data(), cfb.data(), cfb.size());
    EXPECT_EQ(Hex(cfb), "3b79424c9c0dd436bace9e0ed4586a4f");
}

struct ModeCase {
    TCipherMode mode;
    size_t size;
};

TEST(RijndaelTest, EveryCodingModeRestoresTheData) {
    // Size 37 is two blocks plus 5 bytes and tests each mode's partial tail; ECB needs whole
    // blocks, so it uses 48; CTS at 32 is an exact multiple; CBC at 5 is shorter than one block.
    const ModeCase cases[] = {{cmCTS, 37}, {cmCBC, 37}, {cmCFB, 37}, {cmOFB, 37},
                              {cmCTR, 37}, {cmECB, 48}, {cmCTS, 32}, {cmCBC, 5}};
    const std::vector<uint8_t> key = Range(24);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::vector<uint8_t> plain(c.size);
        // plain[i] = 7i + 3 mod 256, for example 3, 10, 17, so neighbouring blocks differ.
        for (size_t i = 0; i < c.size; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
        std::vector<uint8_t> coded = plain;
        Keyed(key, c.mode)->EncodeBuffer(coded.data(), coded.data(), coded.size());
        EXPECT_NE(coded, plain);
        std::vector<uint8_t> back(c.size);
        // Decoding with a second fresh cipher shows the coded bytes hold everything needed, with
        // no state shared with the encoder.
        Keyed(key, c.mode)->DecodeBuffer(coded.data(), back.data(), back.size());
        EXPECT_EQ(back, plain);
        // Done restarts the chain: the same object codes the same way again.
        auto again = Keyed(key, c.mode);
        std::vector<uint8_t> first = plain, second = plain;
        again->EncodeBuffer(first.data(), first.data(), first.size());
        again->Done();
        again->EncodeBuffer(second.data(), second.data(), second.size());
        // CTR is left out, so this test makes no demand on whether Done resets the counter.
        if (c.mode != cmCTR) {
            EXPECT_EQ(first, second);
        }
    }
}

// Without an iv, the starting vector must equal the all-0xFF block encrypted under the key, and
// the feedback register must start equal to it.
TEST(RijndaelTest, WithoutAVectorTheChainStartsFromAllFFEncrypted) {
    const std::vector<uint8_t> key = Range(16);
    auto plain = Keyed(key, cmCBC);
    EXPECT_EQ(Hex(plain->Vector(), 16), EcbBlock(key, std::vector<uint8_t>(16, 0xFF)));
    EXPECT_EQ(Hex(plain->Feedback(), 16), Hex(plain->Vector(), 16));
    const std::vector<uint8_t> iv = Unhex("000102030405060708090a0b0c0d0e0f");
    // With an iv, the vector is the iv itself and is not encrypted.
    EXPECT_EQ(Hex(Keyed(key, cmCBC, &iv)->Vector(), 16), Hex(iv));
    // Protect wipes the key and leaves an uninitialised cipher.
    plain->Protect();
    EXPECT_FALSE(plain->Initialized());
    // After Protect, the vector reads back as unencrypted 0xFF bytes: 32 hex digits 'f'.
    EXPECT_EQ(Hex(plain->Vector(), 16), std::string(32, 'f'));
}

TEST(RijndaelTest, PartialBlockInEcbIsRefused) {
    auto ecb = Keyed(Range(16), cmECB);
    // 20 bytes is one block plus 4, which ECB cannot code.
    std::vector<uint8_t> data(20, 1);
    const std::vector<uint8_t> before = data;
    EXPECT_THROW(ecb->EncodeBuffer(data.data(), data.data(), data.size()), ECipherException);
    EXPECT_THROW(ecb->DecodeBuffer(data.data(), data.data(), data.size()), ECipherException);
    // Both refusals must happen before any byte is written.
    EXPECT_EQ(data, before);
}

// In the three MAC modes, EncodeBuffer must leave the destination untouched, and after Done the
// MAC is read from the first 16 bytes of Buffer().
TEST(RijndaelTest, MacModesLeaveTheDataAndCountEveryByte) {
    const std::vector<uint8_t> key = Range(16);
    for (TCipherMode mode : {cmCTSMAC, cmCBCMAC, cmCFBMAC}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto mac = [&](std::vector<uint8_t> data) {
            auto c = Keyed(key, mode);
            // Filling the output with 0xEE makes any write by the cipher visible.
            std::vector<uint8_t> out(data.size(), 0xEE);
            c->EncodeBuffer(data.data(), out.data(), data.size());
            EXPECT_EQ(out, std::vector<uint8_t>(data.size(), 0xEE));  // not written
            c->Done();
            return Hex(c->Buffer(), 16);
        };
        // 21 bytes is one full block plus a 5-byte tail; flipping byte 20 shows the tail is
        // counted, and flipping byte 3 shows the first block is counted.
        std::vector<uint8_t> a(21, 5), b = a;
        b[20] ^= 1;  // only the partial last block differs
        EXPECT_NE(mac(a), mac(b));
        std::vector<uint8_t> c = a;
        c[3] ^= 1;
        EXPECT_NE(mac(a), mac(c));
        // Each call uses a fresh cipher, so equal data must give an equal MAC.
        EXPECT_EQ(mac(a), mac(a));
    }
}

// After 5 bytes under k1, Init with k2 must reset both the counter and the position within the
// block, so the next 40 bytes match a fresh k2 cipher.
TEST(RijndaelTest, ANewKeyStartsANewCounter) {
    const std::vector<uint8_t> k1 = Range(16), k2 = Range(32);
    auto reused = Keyed(k1, cmCTR);
    std::vector<uint8_t> scratch(5, 0);
    reused->EncodeBuffer(scratch.data(), scratch.data(), 5);
    reused->Init(k2.data(), 32, nullptr);
    std::vector<uint8_t> a(40, 0), b(40, 0);
    reused->EncodeBuffer(a.data(), a.data(), 40);
    Keyed(k2, cmCTR)->EncodeBuffer(b.data(), b.data(), 40);
    EXPECT_EQ(a, b);
}

// CodeBuffer codes the buffer in place; two objects keyed from the same text must round-trip 100
// bytes, which is not a multiple of the block size.
TEST(RijndaelTest, CodeBufferRunsTheCipherInTheChain) {
    TCipher_Rijndael enc("pw"), dec("pw");
    std::string data(100, 'q');
    std::string coded = data;
    enc.CodeBuffer(coded.data(), coded.size(), paEncode);
    EXPECT_NE(coded, data);
    dec.CodeBuffer(coded.data(), coded.size(), paDecode);
    EXPECT_EQ(coded, data);
}

TEST(RijndaelTest, RegistryLimitsAndPlaceholders) {
    bool found = false;
    for (const TCipherEntry& e : RegisteredCiphers())
        if (e.text == L"Rijndael=") found = e.className == L"TCipher_Rijndael" && e.make && e.make();
    EXPECT_TRUE(found);
    TCipher_Rijndael c;
    // The cipher must report a 16-byte block, 32-byte key and maximum key sizes, and CTS as its
    // default mode.
    EXPECT_EQ(c.BufSize(), 16);
    EXPECT_EQ(c.KeySize(), 32);
    EXPECT_EQ(c.MaxKeySize(), 32);
    EXPECT_EQ(c.Mode(), cmCTS);
    // Each of these calls must throw with exactly the paired message.
    const cryptotest::ThrowingCall placeholders[] = {
        {[] { TCipher::SelfTest(); }, L"Not implemented 14"},
        {[&] { c.TestData(); }, L"Not implemented 20"},
        {[] {
             TCipher_Rijndael k("x");
             uint8_t b[4] = {};
             // paWipe through CodeBuffer on a keyed cipher.
             k.CodeBuffer(b, 4, paWipe);
         },
         L"Not implemented 12"},
    };
    cryptotest::ExpectMessages(placeholders);
}

}  // namespace
