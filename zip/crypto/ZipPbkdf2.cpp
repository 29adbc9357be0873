/*
 * Derives key bytes from a password with PBKDF2. Pbkdf2Hmac runs it over any hash descriptor,
 * Pbkdf2Sha1 picks SHA-1 and turns a nonzero result into an exception, and TPBKDF2 holds a
 * password, salt and iteration count and passes them to Pbkdf2Sha1 on each GetKeyBytes call. The
 * salt is either drawn at random or copied from the caller.
 */
#include "zip/crypto/ZipPbkdf2.h"

#include <cstring>

#include "toolkit/core/SysUtils.h"
#include "zip/crypto/ZipHmac.h"
#include "zip/crypto/ZipRandom.h"
#include "zip/crypto/ZipSha1.h"
#include "zip/crypto/ZipWipe.h"

namespace zc {

int Pbkdf2Hmac(const THashDesc* desc, const void* password, size_t passwordLength, const void* salt, size_t saltLength,
               int iterations, uint8_t* key, size_t keyLength) {
    if (!desc) return 1;
    const size_t hLen = desc->HDigestlen;
    if (hLen == 0) return 2;
    if (keyLength == 0) return 0;
    // Rounded-up block count: a 32-byte key over a 20-byte digest gives 31 / 20 + 1 = 2 blocks,
    // the second cut to 12 bytes.
    const uint64_t blocks = (static_cast<uint64_t>(keyLength) - 1) / hLen + 1;
    if (blocks > 0xFFFFFFFFull) throw EPbkdf2Error(L"The derived key is too long.");

    // The salt followed by the 4-byte block counter, on the heap: any salt
    // length fits.
    std::vector<uint8_t> first(saltLength + 4);
    if (saltLength) std::memcpy(first.data(), salt, saltLength);
    THashDigest u, t;
    // The keyed context is made once: a long password is hashed once, not
    // at every iteration.
    THMAC_Context keyed, hmac;
    HmacInit(keyed, desc, password, passwordLength);
    size_t written = 0;
    for (uint64_t block = 1; block <= blocks; ++block) {
        // The block number follows the salt as a big-endian 32-bit value, so block 1 appends 00 00
        // 00 01.
        for (int k = 0; k < 4; ++k) first[saltLength + k] = static_cast<uint8_t>(block >> (24 - 8 * k));
        std::memset(t, 0, sizeof t);
        for (int j = 1; j <= iterations; ++j) {
            // Copying the keyed context restarts the inner hash just after the inner padded key,
            // with no key work per iteration.
            hmac = keyed;
            if (j == 1)
                HmacUpdate(hmac, first.data(), first.size());
            else
                HmacUpdate(hmac, u, hLen);
            HmacFinal(hmac, u);
            // t becomes the XOR of every U for this block; the first U hashes salt and counter,
            // each later one hashes the U before it.
            for (size_t i = 0; i < hLen; ++i) t[i] ^= u[i];
        }
        size_t n = std::min(hLen, keyLength - written);
        std::memcpy(key + written, t, n);
        written += n;
    }
    // The derived values and both keyed states are cleared before returning.
    std::memset(u, 0, sizeof u);
    std::memset(t, 0, sizeof t);
    std::memset(&hmac, 0, sizeof hmac);
    std::memset(&keyed, 0, sizeof keyed);
    return 0;
}

void Pbkdf2Sha1(const void* password, size_t passwordLength, const void* salt, size_t saltLength, int iterations,
                uint8_t* key, size_t keyLength) {
    int result =
        Pbkdf2Hmac(FindHashById(kHashAlgSha1), password, passwordLength, salt, saltLength, iterations, key, keyLength);
    if (result != 0) throw EPbkdf2Error(Format(L"The key derivation failed (%d).", result));
}

TPBKDF2::TPBKDF2(const std::string& password, size_t saltSize, int iterations)
    : FIterationNumber(iterations), FSaltValue(saltSize), FPassword(password) {
    ZcRandomSaltBytes(FSaltValue.data(), FSaltValue.size());
}

TPBKDF2::TPBKDF2(const std::string& password, const void* salt, size_t saltLength, int iterations)
    : FIterationNumber(iterations), FSaltValue(saltLength), FPassword(password) {
    if (saltLength) std::memcpy(FSaltValue.data(), salt, saltLength);
}

TPBKDF2::~TPBKDF2() {
    SecureWipe(FSaltValue);
    SecureWipe(FPassword);
}

std::vector<uint8_t> TPBKDF2::GetKeyBytes(size_t cb) const {
    std::vector<uint8_t> key(cb);
    Pbkdf2Sha1(FPassword.data(), FPassword.size(), FSaltValue.data(), FSaltValue.size(), FIterationNumber, key.data(),
               cb);
    return key;
}

}  // namespace zc
