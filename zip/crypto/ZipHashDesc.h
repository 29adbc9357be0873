// The small hash framework behind the zip AES key derivation: hash
// descriptors registered by number, and the context record they work on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zc {

constexpr uint16_t kHashDescSig = 0x3D7A;
constexpr uint16_t kHashDescSize = 80;
constexpr uint32_t kHashDescVersion = 0x00010003;
constexpr int kMaxHashAlgId = 8;
constexpr int kHashAlgSha1 = 3;
// Digest areas are this large: the final step clears all of it.
constexpr size_t kHashDigestArea = 64;

struct THashContext {
    uint32_t Hash[16];    // state words
    uint32_t MLen[4];     // message length in bits, low half first
    uint8_t Buffer[128];  // the block being filled
    uint32_t Index;       // bytes in Buffer
};

using THashDigest = uint8_t[kHashDigestArea];

struct THashDesc {
    uint16_t HSig;        // kHashDescSig
    uint16_t HDSize;      // kHashDescSize
    uint32_t HDVersion;   // kHashDescVersion
    uint16_t HBlockLen;   // bytes per block
    uint16_t HDigestlen;  // bytes of digest
    void (*HInit)(THashContext& context);
    void (*HFinal)(THashContext& context, uint8_t* digest);
    void (*HUpdateXL)(THashContext& context, const void* data, size_t length);
    uint32_t HAlgNum;
    char HName[20];  // at most 19 characters
    const uint32_t* HPtrOID;
    uint16_t HLenOID;
    uint8_t HReserved[26];
};

// Stores desc as number algId (0-8) when it is well formed and carries that
// number; otherwise nothing happens.
void RegisterHashDesc(int algId, const THashDesc* desc);
const THashDesc* FindHashById(int algId);
// The name is cut to 19 characters and compared without ASCII case.
const THashDesc* FindHashByName(const std::string& name);
// A one-shot digest into a kHashDigestArea-byte area; nothing for a missing
// or malformed descriptor.
void HashBuffer(const THashDesc* desc, uint8_t* digest, const void* data, size_t length);

bool IsValidHashDesc(const THashDesc* desc);

}  // namespace zc
