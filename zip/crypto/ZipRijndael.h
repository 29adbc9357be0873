// Rijndael with a 128-bit block (AES, FIPS-197): keys of 128, 192 and 256
// bits, table-driven rounds and the equivalent inverse cipher.
#pragma once

#include "zip/crypto/ZipCipher.h"

namespace zc {

class TCipher_Rijndael : public TCipher {
public:
    // A text key, when given, is hashed into the key (see TCipher::InitKey).
    explicit TCipher_Rijndael(const std::string& password = {}, TProtection* protection = nullptr);
    // Key bytes, when given, key the cipher and are replaced by their
    // encryption; the cipher is not part of a coder chain.
    explicit TCipher_Rijndael(std::vector<uint8_t>* key);

    static TCipherLimits Limits() { return {16, 32, 480}; }
    static int ClassMaxKeySize() { return Limits().keySize; }

    TCipherLimits BlockLimits() const override { return Limits(); }
    [[noreturn]] void TestData() const override;
    void EncryptBlock(uint8_t* block) override;
    void DecryptBlock(uint8_t* block) override;
    // A negative size counts as 0 and one above 32 as 32; shorter keys are
    // padded with zero bytes to 16, 24 or 32 bytes.
    void Init(const void* key, int size, const void* iVector) override;

    int Rounds() const { return FRounds; }

private:
    uint32_t* EncryptionKeys() { return reinterpret_cast<uint32_t*>(User()); }
    uint32_t* DecryptionKeys() { return reinterpret_cast<uint32_t*>(User() + 240); }

    int FRounds = 0;
};

}  // namespace zc
