// PBKDF2 (RFC 2898, 5.2) over HMAC, and the key generator the AES items ask
// for key bytes. Lengths are full-width: nothing is cut to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/Object.h"
#include "zip/crypto/ZipHashDesc.h"

namespace zc {

VX_DECLARE_EXCEPTION(EPbkdf2Error, Exception);

// 0 on success, 1 without a descriptor, 2 for a digest length of 0.
// EPbkdf2Error for a key longer than the method allows (2^32 - 1 blocks).
int Pbkdf2Hmac(const THashDesc* desc, const void* password, size_t passwordLength, const void* salt, size_t saltLength,
               int iterations, uint8_t* key, size_t keyLength);
// Over SHA-1; a failure raises EPbkdf2Error with the result code.
void Pbkdf2Sha1(const void* password, size_t passwordLength, const void* salt, size_t saltLength, int iterations,
                uint8_t* key, size_t keyLength);

class TPBKDF2 : public TObject {
public:
    // A new random salt of saltSize bytes, each 0 to 254.
    TPBKDF2(const std::string& password, size_t saltSize, int iterations);
    TPBKDF2(const std::string& password, const void* salt, size_t saltLength, int iterations);
    ~TPBKDF2() override;
    TPBKDF2(const TPBKDF2&) = delete;
    TPBKDF2& operator=(const TPBKDF2&) = delete;

    std::vector<uint8_t> GetKeyBytes(size_t cb) const;
    int IterationCount() const { return FIterationNumber; }
    // A copy of the salt.
    std::vector<uint8_t> GetSaltValue() const { return FSaltValue; }
    void Initialize() {}
    void Reset() {}

private:
    int FIterationNumber;
    std::vector<uint8_t> FSaltValue;
    std::string FPassword;
};

}  // namespace zc
