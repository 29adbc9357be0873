/*
 * Computes CRC-32 and runs the traditional zip cipher, and gives a crypto-transform base whose
 * operations, except Initialize, raise the toolkit's abstract error. The keys start from fixed
 * constants and take in the password one byte at a time. After that they take in each plaintext
 * byte, so encryption and decryption must handle the same bytes in the same order from the same
 * starting keys.
 */
#include "zip/ZipCrypto.h"

#include <zlib.h>

namespace zc {

// The table is built once, on the first call. The array is wrapped in a struct so that the lambda
// can return it by value.
const uint32_t* Crc32Table() {
    static const auto table = [] {
        struct T { uint32_t v[256]; } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.v[i] = c;
        }
        return t;
    }();
    return table.v;
}

uint32_t CRC32Update(uint32_t crc, const void* data, size_t count) {
    // zlib's routine gives the same result and reads several bytes per step;
    // it complements on entry and exit, which the two inversions undo.
    const auto* p = static_cast<const Bytef*>(data);
    uLong c = ~crc;
    while (count > 0) {
        // Each zlib call takes a uInt count. Chunks of at most 2^30 bytes keep the cast from
        // truncating, so 3 GiB takes three calls that carry the running value along.
        uInt n = count > 0x40000000 ? 0x40000000 : static_cast<uInt>(count);
        c = crc32(c, p, n);
        p += n;
        count -= n;
    }
    return ~static_cast<uint32_t>(c);
}

void ZipKeysInit(const std::string& password, ZipKeys& keys) {
    keys = ZipKeys{};
    for (char ch : password) ZipKeysUpdate(static_cast<uint8_t>(ch), keys);
}

void ZipKeysInitAndDecryptHeader(const std::string& password, ZipKeys& keys, uint8_t header[12]) {
    ZipKeysInit(password, keys);
    // Decrypting the 12 header bytes in place leaves the keys in step for the first data byte that
    // follows them.
    ZipDecryptBuffer(header, 12, keys);
}

void ZipEncryptByte(uint8_t& b, ZipKeys& keys) {
    // The stream byte is taken before the plaintext is folded into the keys, the same order
    // ZipDecryptBuffer uses.
    uint8_t k = ZipKeysStreamByte(keys);
    ZipKeysUpdate(b, keys);
    b ^= k;
}

void ZipEncryptRange(size_t count, size_t start, uint8_t* buffer, ZipKeys& keys) {
    for (size_t i = start; i < start + count; ++i) ZipEncryptByte(buffer[i], keys);
}

void ZipDecryptBuffer(uint8_t* buffer, size_t count, ZipKeys& keys) {
    for (size_t i = 0; i < count; ++i) {
        // The keys are updated with the recovered plaintext, not the ciphertext.
        uint8_t p = buffer[i] ^ ZipKeysStreamByte(keys);
        ZipKeysUpdate(p, keys);
        buffer[i] = p;
    }
}

namespace {
// Declaring it noreturn lets the stubs below that return values compile without a return
// statement.
[[noreturn]] void Abstract() { throw EAbstractError(L"Abstract Error"); }
}  // namespace

void TZcCryptoTransform::GenerateKey(const std::string&) { Abstract(); }
bool TZcCryptoTransform::CheckPassword(const std::string&, const TDirItem&) { Abstract(); }
const uint8_t* TZcCryptoTransform::GetKey() { Abstract(); }
std::string TZcCryptoTransform::GetPassword() { Abstract(); }
// Only this body works: it records the mode for TransformMode and ignores the item.
void TZcCryptoTransform::Initialize(TCryptoTransformMode mode, TDirItem&) { FTransformMode = mode; }
void TZcCryptoTransform::Reset() { Abstract(); }
int TZcCryptoTransform::DecryptBuffer(const uint8_t*, int, int, uint8_t*, int) { Abstract(); }
int TZcCryptoTransform::EncryptBuffer(const uint8_t*, int, int, uint8_t*, int) { Abstract(); }
const uint8_t* TZcCryptoTransform::GetFileStorageStartBlock() { Abstract(); }
void TZcCryptoTransform::LoadFileStorageStartBlock(TStream&, int64_t) { Abstract(); }
int TZcCryptoTransform::GetFileStorageStartBlockSize() { Abstract(); }
const uint8_t* TZcCryptoTransform::GetFileStorageEndBlock() { Abstract(); }
void TZcCryptoTransform::LoadFileStorageEndBlock(TStream&, int64_t) { Abstract(); }
int TZcCryptoTransform::GetFileStorageEndBlockSize() { Abstract(); }
bool TZcCryptoTransform::IsDirItemCorrupted(TDirItem&, uint32_t) { Abstract(); }
TZcExtraFieldDataBlock TZcCryptoTransform::GetExtraFieldData() { Abstract(); }

}  // namespace zc
