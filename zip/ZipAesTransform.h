// AES encryption of zip items (the AE-2 layout, and AE-1 when asked): keys
// from the password by PBKDF2 over HMAC-SHA1 with a random salt, AES in
// counter mode over the stored data, a 2-byte password verifier after the
// salt and a 10-byte HMAC-SHA1 code after the data; the entry carries method
// 99 and the extra block 0x9901.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zip/ZipCrypto.h"
#include "zip/ZipDirManager.h"
#include "zip/crypto/ZipHmac.h"
#include "zip/crypto/ZipPbkdf2.h"
#include "zip/crypto/ZipRijndael.h"

namespace zc {

constexpr int kAesKeyIterations = 1000;
constexpr uint16_t kAesVendorId = 0x4541;  // "AE"
constexpr uint16_t kAesExtraDataSize = 7;

// The 0x9901 block's fields.
struct TZcAesExtraInfo {
    uint16_t version = 0;
    uint16_t vendor = 0;
    uint8_t strength = 0;  // 1, 2, 3 = 128, 192, 256 bits
    uint16_t actualMethod = 0;
};
// False when the block is not an AES block of at least 7 bytes.
bool ReadAesExtraField(const TZcExtraFieldDataBlock& block, TZcAesExtraInfo& info);
// 128, 192 or 256 for the strength byte; 0 for another value.
int AesStrengthBits(uint8_t strength);
int AesStrengthBits(TZcCryptoAlgorithm algorithm);

class TAESCryptoTransform : public TZcCryptoTransform {
public:
    // strength in bits; version 2 (AE-2) or 1 (AE-1); the method of the
    // data before encryption.
    TAESCryptoTransform(int strength, uint16_t cryptVersion, uint16_t actualCompMethod);
    ~TAESCryptoTransform() override;
    TAESCryptoTransform(const TAESCryptoTransform&) = delete;
    TAESCryptoTransform& operator=(const TAESCryptoTransform&) = delete;

    static std::unique_ptr<TAESCryptoTransform> CreateAESEncryption(int keyLengthBits, uint16_t versionNumber,
                                                                    uint16_t compressionMethod);

    // A new random salt, unless decrypting with a start block already
    // loaded (then that salt); the keys are derived from it.
    void GenerateKey(const std::string& password) override;
    // Whether password, with the loaded salt, gives the stored verifier. The
    // keys in use are not changed.
    bool CheckPassword(const std::string& password, const TDirItem& item) override;
    const uint8_t* GetKey() override;
    std::string GetPassword() override { return FPassword; }
    void Reset() override;
    // The data is fed to the authentication code as it is stored (encrypted).
    int DecryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output,
                      int outputOffset) override;
    int EncryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output,
                      int outputOffset) override;
    // Salt and verifier; the bytes stay valid until the next call or the
    // transform's end.
    const uint8_t* GetFileStorageStartBlock() override;
    // Reads salt and verifier offset bytes past the stream's position and
    // derives the keys from the password given to GenerateKey.
    void LoadFileStorageStartBlock(TStream& stream, int64_t offset) override;
    int GetFileStorageStartBlockSize() override { return FKeyLengthBytes / 2 + 2; }
    // The authentication code of the data so far (it ends the code).
    const uint8_t* GetFileStorageEndBlock() override;
    void LoadFileStorageEndBlock(TStream& stream, int64_t offset) override;
    int GetFileStorageEndBlockSize() override { return FAuthenticationCodeSize; }
    // True when the code of the data read differs from the stored one (and,
    // for AE-1, when the CRC-32 of the plain data differs from the item's).
    bool IsDirItemCorrupted(TDirItem& item, uint32_t crc32) override;
    TZcExtraFieldDataBlock GetExtraFieldData() override;

    int KeyLengthBytes() const { return FKeyLengthBytes; }
    uint16_t Version() const { return FVersion; }
    const std::vector<uint8_t>& SaltValue() const { return FSaltValue; }

private:
    // Coding before GenerateKey or after Reset raises ECipherException 3.
    void CheckKeyed() const;
    void DeriveKeys();
    // The code of the data fed so far; computed once.
    const std::vector<uint8_t>& FinishedCode();

    std::unique_ptr<TPBKDF2> FKeyGenerator;
    THMAC_Context FHMAC_Context{};
    const THashDesc* FPHash = nullptr;
    std::unique_ptr<TCipher_Rijndael> FCryptor;
    uint16_t FKeyLengthBytes = 0;
    std::vector<uint8_t> FHashKey;
    std::vector<uint8_t> FEncryptionKey;
    std::vector<uint8_t> FPasswordVerificationValue;
    std::vector<uint8_t> FSaltValue;
    std::vector<uint8_t> FAuthenticationCode;
    std::string FPassword;
    uint16_t FVersion = 2;
    uint16_t FActualCompressionMethod = 0;
    int32_t FAuthenticationCodeSize = 10;

    // A start block was read: its salt and verifier are the item's.
    bool startBlockLoaded_ = false;
    std::vector<uint8_t> computedCode_;
    bool codeFinished_ = false;
    std::vector<uint8_t> startBlock_;
    std::vector<uint8_t> endBlock_;
};

}  // namespace zc
