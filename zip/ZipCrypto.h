// CRC-32 and the traditional zip cipher: three 32-bit keys updated per byte,
// a 12-byte header in front of the data and a check byte that rejects most
// wrong passwords before any data is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/core/Object.h"
#include "toolkit/core/Streams.h"
#include "zip/ZipRecords.h"

namespace zc {

struct TDirItem;

// The standard table (reflected polynomial 0xEDB88320).
const uint32_t* Crc32Table();

// No pre- or post-inversion: callers start with 0xFFFFFFFF and complement.
uint32_t CRC32Update(uint32_t crc, const void* data, size_t count);
// The same, updating the running value where it is kept (the writer's form).
inline void CRC32UpdateInPlace(const void* data, size_t count, uint32_t& crc) { crc = CRC32Update(crc, data, count); }
inline uint32_t CRC32Step(uint8_t b, uint32_t crc) { return Crc32Table()[(crc ^ b) & 0xFF] ^ (crc >> 8); }

struct ZipKeys {
    uint32_t key0 = 0x12345678;
    uint32_t key1 = 0x23456789;
    uint32_t key2 = 0x34567890;
};

inline void ZipKeysUpdate(uint8_t c, ZipKeys& k) {
    k.key0 = CRC32Step(c, k.key0);
    k.key1 = (k.key1 + (k.key0 & 0xFF)) * 134775813u + 1;
    k.key2 = CRC32Step(static_cast<uint8_t>(k.key1 >> 24), k.key2);
}
inline uint8_t ZipKeysStreamByte(const ZipKeys& k) {
    uint16_t t = static_cast<uint16_t>(k.key2 | 2);
    return static_cast<uint8_t>((static_cast<uint32_t>(t) * (t ^ 1)) >> 8);
}

// The password is taken byte by byte; an empty one still sets the keys.
void ZipKeysInit(const std::string& password, ZipKeys& keys);
void ZipKeysInitAndDecryptHeader(const std::string& password, ZipKeys& keys, uint8_t header[12]);
void ZipEncryptByte(uint8_t& b, ZipKeys& keys);
void ZipEncryptRange(size_t count, size_t start, uint8_t* buffer, ZipKeys& keys);
void ZipDecryptBuffer(uint8_t* buffer, size_t count, ZipKeys& keys);

// The byte a decrypted header must end with: the high byte of the modification
// time when the sizes follow in a data descriptor, else of the CRC-32.
inline uint8_t ZipCheckByte(uint16_t flags, uint16_t dosTime, uint32_t crc) {
    return (flags & 0x0008) ? static_cast<uint8_t>(dosTime >> 8) : static_cast<uint8_t>(crc >> 24);
}

enum TCryptoTransformMode { Encryption, Decryption };

// A per-file encryption method stronger than the traditional cipher (the AES
// transform derives from it). Every operation but Initialize must be given
// by the method; the base raises the toolkit's abstract error.
class TZcCryptoTransform : public TObject {
public:
    TZcCryptoTransform() = default;

    virtual void GenerateKey(const std::string& password);
    virtual bool CheckPassword(const std::string& password, const TDirItem& item);
    virtual const uint8_t* GetKey();
    virtual std::string GetPassword();
    virtual void Initialize(TCryptoTransformMode mode, TDirItem& item);
    virtual void Reset();
    virtual int DecryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output, int outputOffset);
    virtual int EncryptBuffer(const uint8_t* input, int inputOffset, int inputCount, uint8_t* output, int outputOffset);
    virtual const uint8_t* GetFileStorageStartBlock();
    virtual void LoadFileStorageStartBlock(TStream& stream, int64_t offset);
    virtual int GetFileStorageStartBlockSize();
    virtual const uint8_t* GetFileStorageEndBlock();
    virtual void LoadFileStorageEndBlock(TStream& stream, int64_t offset);
    virtual int GetFileStorageEndBlockSize();
    virtual bool IsDirItemCorrupted(TDirItem& item, uint32_t crc32);
    virtual TZcExtraFieldDataBlock GetExtraFieldData();

    TCryptoTransformMode TransformMode() const { return FTransformMode; }

protected:
    TCryptoTransformMode FTransformMode = Decryption;
};

}  // namespace zc
