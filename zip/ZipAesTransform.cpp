/*
 * Encrypts and decrypts zip item data with AES in counter mode. Keys come from the password by
 * PBKDF2 over a salt. An HMAC over the stored bytes gives the authentication code. Call
 * GenerateKey first to write, or LoadFileStorageStartBlock to read, which takes the salt and
 * 2-byte verifier from the stream. The data then passes through EncryptBuffer or DecryptBuffer,
 * and the code goes out through GetFileStorageEndBlock or is checked by IsDirItemCorrupted after
 * LoadFileStorageEndBlock. startBlockLoaded_ decides whether the salt and verifier are derived
 * here or taken from the item.
 */
#include "zip/ZipAesTransform.h"

#include <cstring>

#include "toolkit/core/SysUtils.h"
#include "zip/crypto/ZipWipe.h"

namespace zc {

namespace {

// Key material is wiped, then let go.
template <class T>
void Wipe(T& v) {
    SecureWipe(v);
    v.clear();
}

// Key length in bytes to the 0x9901 strength byte; any other length gives 0.
uint8_t StrengthByte(int keyLengthBytes) {
    switch (keyLengthBytes) {
        case 16: return 1;
        case 24: return 2;
        case 32: return 3;
        default: return 0;
    }
}

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a forged code was right.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    // ORs together every XOR, so any differing byte leaves diff nonzero.
    uint8_t diff = 0;
    for (size_t i = 0; i < n; ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

bool ReadAesExtraField(const TZcExtraFieldDataBlock& block, TZcAesExtraInfo& info) {
    // Multi-byte fields are little-endian: bytes 02 00 give version 2, and byte 4 is the strength.
    if (block.headerID != kExtraAes || block.data.size() < kAesExtraDataSize) return false;
    const uint8_t* d = block.data.data();
    info.version = static_cast<uint16_t>(d[0] | d[1] << 8);
    info.vendor = static_cast<uint16_t>(d[2] | d[3] << 8);
    info.strength = d[4];
    info.actualMethod = static_cast<uint16_t>(d[5] | d[6] << 8);
    return true;
}

int AesStrengthBits(uint8_t strength) {
    switch (strength) {
        case 1: return 128;
        case 2: return 192;
        case 3: return 256;
        default: return 0;
    }
}

int AesStrengthBits(TZcCryptoAlgorithm algorithm) {
    switch (algorithm) {
        case caAES_128: return 128;
        case caAES_192: return 192;
        case caAES_256: return 256;
        default: return 0;
    }
}

// (strength + 4) / 8 gives 16, 24 or 32 bytes for 128, 192 or 256 bits; a strength of 0 gives a
// key length of 0.
TAESCryptoTransform::TAESCryptoTransform(int strength, uint16_t cryptVersion, uint16_t actualCompMethod)
    : FPHash(FindHashByName("SHA1")),
      FKeyLengthBytes(static_cast<uint16_t>((strength + 4) / 8)),
      FVersion(cryptVersion),
      FActualCompressionMethod(actualCompMethod) {}

TAESCryptoTransform::~TAESCryptoTransform() {
    Wipe(FHashKey);
    Wipe(FEncryptionKey);
    Wipe(FPasswordVerificationValue);
    Wipe(FSaltValue);
    Wipe(FPassword);
    std::memset(&FHMAC_Context, 0, sizeof FHMAC_Context);
}

std::unique_ptr<TAESCryptoTransform> TAESCryptoTransform::CreateAESEncryption(int keyLengthBits, uint16_t versionNumber,
                                                                              uint16_t compressionMethod) {
    return std::make_unique<TAESCryptoTransform>(keyLengthBits, versionNumber, compressionMethod);
}

void TAESCryptoTransform::GenerateKey(const std::string& password) {
    FPassword = password;
    // Decrypting after a start block keeps the item's salt; otherwise a new random salt of half
    // the key length is made, e.g. 8 bytes for 128 bits.
    if (FTransformMode == Decryption && startBlockLoaded_) {
        FKeyGenerator = std::make_unique<TPBKDF2>(password, FSaltValue.data(), FSaltValue.size(), kAesKeyIterations);
    } else {
        FKeyGenerator = std::make_unique<TPBKDF2>(password, FKeyLengthBytes / 2, kAesKeyIterations);
        FSaltValue = FKeyGenerator->GetSaltValue();
    }
    DeriveKeys();
}

void TAESCryptoTransform::DeriveKeys() {
    const size_t k = FKeyLengthBytes;
    FKeyGenerator = std::make_unique<TPBKDF2>(FPassword, FSaltValue.data(), FSaltValue.size(), kAesKeyIterations);
    // 2k + 2 bytes are split into the cipher key, the HMAC key and the 2-byte verifier; for 256
    // bits that is 66 bytes, split as 0–31, 32–63 and 64–65.
    std::vector<uint8_t> bytes = FKeyGenerator->GetKeyBytes(2 * k + 2);
    FEncryptionKey.assign(bytes.begin(), bytes.begin() + k);
    FHashKey.assign(bytes.begin() + k, bytes.begin() + 2 * k);
    // Once a start block is read its verifier is the item's; the one
    // derived here must not replace it, or any later password would pass.
    if (!startBlockLoaded_) FPasswordVerificationValue.assign(bytes.begin() + 2 * k, bytes.end());
    Wipe(bytes);

    // The HMAC and its cached result restart here, so the code covers only data coded after the
    // latest derivation.
    HmacInit(FHMAC_Context, FPHash, FHashKey.data(), FHashKey.size());
    codeFinished_ = false;
    computedCode_.clear();
    // The cipher takes over a copy of the key (it replaces the bytes it is
    // handed by their encryption); GetKey keeps answering the key itself.
    std::vector<uint8_t> handed = FEncryptionKey;
    FCryptor = std::make_unique<TCipher_Rijndael>(&handed);
    FCryptor->SetMode(cmCTR);
}

bool TAESCryptoTransform::CheckPassword(const std::string& password, const TDirItem&) {
    // Neither a loaded nor a derived verifier means no password can be checked.
    if (FPasswordVerificationValue.size() != 2) return false;
    const size_t k = FKeyLengthBytes;
    // A separate generator keeps the keys and cipher in use as they are.
    TPBKDF2 generator(password, FSaltValue.data(), FSaltValue.size(), kAesKeyIterations);
    std::vector<uint8_t> bytes = generator.GetKeyBytes(2 * k + 2);
    bool fits = SameBytes(bytes.data() + 2 * k, FPasswordVerificationValue.data(), 2);
    Wipe(bytes);
    return fits;
}

const uint8_t* TAESCryptoTransform::GetKey() { return FEncryptionKey.empty() ? nullptr : FEncryptionKey.data(); }

void TAESCryptoTransform::Reset() {
    // Also clears startBlockLoaded_, so coding raises ECipherException until keys are derived
    // again.
    Wipe(FPassword);
    FKeyLengthBytes = 0;
    FKeyGenerator.reset();
    FCryptor.reset();
    Wipe(FHashKey);
    Wipe(FEncryptionKey);
    Wipe(FPasswordVerificationValue);
    Wipe(FSaltValue);
    FAuthenticationCode.clear();
    std::memset(&FHMAC_Context, 0, sizeof FHMAC_Context);
    startBlockLoaded_ = false;
    codeFinished_ = false;
    computedCode_.clear();
}

void TAESCryptoTransform::CheckKeyed() const {
    if (!FCryptor)
        throw ECipherException(kCipherErrorNotInitialized,
                               Format(L"%s has no key: call GenerateKey() before.", ClassName()));
}

int TAESCryptoTransform::EncryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output,
                                       int outputOffset) {
    // An empty or negative count returns 0 before the key check.
    if (inputCount <= 0) return 0;
    CheckKeyed();
    uint8_t* out = output + outputOffset;
    // The output may overlap the input, hence memmove; the HMAC then takes the encrypted bytes, as
    // stored.
    std::memmove(out, input + inputOffset, static_cast<size_t>(inputCount));
    FCryptor->EncodeBuffer(out, out, static_cast<size_t>(inputCount));
    HmacUpdate(FHMAC_Context, out, static_cast<size_t>(inputCount));
    return inputCount;
}

int TAESCryptoTransform::DecryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output,
                                       int outputOffset) {
    if (inputCount <= 0) return 0;
    CheckKeyed();
    // The HMAC is fed before decoding: callers decode in place, and afterwards the buffer would
    // hold plain data.
    HmacUpdate(FHMAC_Context, input + inputOffset, static_cast<size_t>(inputCount));
    FCryptor->DecodeBuffer(input + inputOffset, output + outputOffset, static_cast<size_t>(inputCount));
    return inputCount;
}

const uint8_t* TAESCryptoTransform::GetFileStorageStartBlock() {
    // Salt followed by verifier: key/2 + 2 bytes, e.g. 18 for 256 bits.
    startBlock_ = FSaltValue;
    startBlock_.insert(startBlock_.end(), FPasswordVerificationValue.begin(), FPasswordVerificationValue.end());
    return startBlock_.data();
}

void TAESCryptoTransform::LoadFileStorageStartBlock(TStream& stream, int64_t offset) {
    if (offset) stream.Seek(offset, soCurrent);
    FSaltValue.assign(FKeyLengthBytes / 2, 0);
    if (!FSaltValue.empty()) stream.ReadBuffer(FSaltValue.data(), static_cast<int32_t>(FSaltValue.size()));
    // The order matters: with the flag false, DeriveKeys sets a verifier that the read below
    // replaces, and setting the flag afterwards keeps the salt and the read verifier through later
    // GenerateKey calls.
    startBlockLoaded_ = false;
    DeriveKeys();
    FPasswordVerificationValue.assign(2, 0);
    stream.ReadBuffer(FPasswordVerificationValue.data(), 2);
    startBlockLoaded_ = true;
}

const std::vector<uint8_t>& TAESCryptoTransform::FinishedCode() {
    // HmacFinal runs once; later calls return the cached code, so the end block and the check see
    // the same bytes.
    if (!codeFinished_) {
        THashDigest mac{};
        HmacFinal(FHMAC_Context, mac);
        // Only the first FAuthenticationCodeSize (10) bytes of the digest are kept.
        computedCode_.assign(mac, mac + FAuthenticationCodeSize);
        codeFinished_ = true;
    }
    return computedCode_;
}

const uint8_t* TAESCryptoTransform::GetFileStorageEndBlock() {
    FAuthenticationCode = FinishedCode();
    endBlock_ = FAuthenticationCode;
    return endBlock_.data();
}

void TAESCryptoTransform::LoadFileStorageEndBlock(TStream& stream, int64_t offset) {
    if (offset) stream.Seek(offset, soCurrent);
    FAuthenticationCode.assign(static_cast<size_t>(FAuthenticationCodeSize), 0);
    stream.ReadBuffer(FAuthenticationCode.data(), FAuthenticationCodeSize);
}

bool TAESCryptoTransform::IsDirItemCorrupted(TDirItem& item, uint32_t crc32) {
    // Nothing is accepted without its code, whatever the version.
    if (!FCryptor || FAuthenticationCode.size() != static_cast<size_t>(FAuthenticationCodeSize)) return true;
    const std::vector<uint8_t>& code = FinishedCode();
    bool corrupted = !SameBytes(code.data(), FAuthenticationCode.data(), code.size());
    // AE-1 keeps the plain data's CRC-32 as well.
    if (FVersion == 1 && item.CentralDir.crc32 != crc32) corrupted = true;
    return corrupted;
}

TZcExtraFieldDataBlock TAESCryptoTransform::GetExtraFieldData() {
    TZcExtraFieldDataBlock block;
    block.headerID = kExtraAes;
    // Seven bytes: version and vendor little-endian, the strength byte (32-byte key gives 3), then
    // the method little-endian.
    block.data = {static_cast<uint8_t>(FVersion),
                  static_cast<uint8_t>(FVersion >> 8),
                  static_cast<uint8_t>(kAesVendorId),
                  static_cast<uint8_t>(kAesVendorId >> 8),
                  StrengthByte(FKeyLengthBytes),
                  static_cast<uint8_t>(FActualCompressionMethod),
                  static_cast<uint8_t>(FActualCompressionMethod >> 8)};
    return block;
}

}  // namespace zc
