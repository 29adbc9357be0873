// The block-cipher class of the coder framework: a key schedule, an
// initialisation vector and a chaining state, with nine ways of chaining
// blocks, and the registry of cipher classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zip/crypto/ZipCoder.h"
#include "zip/crypto/ZipHashes.h"

namespace zc {

enum TCipherMode { cmCTS, cmCBC, cmCFB, cmOFB, cmCTR, cmECB, cmCTSMAC, cmCBCMAC, cmCFBMAC };

constexpr int kCipherErrorGeneric = 0;
constexpr int kCipherErrorNotInitialized = 3;

class ECipherException : public Exception {
public:
    ECipherException(int errorCode, std::wstring message) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// The way a cipher turns a text key into key bytes: a hash class.
using THashClass = TProtectionRef<THash> (*)();
template <class H>
TProtectionRef<THash> HashClassOf() {
    return MakeProtection<H>();
}

struct TCipherLimits {
    int bufSize = 0;   // block size in bytes
    int keySize = 0;   // largest key in bytes
    int userSize = 0;  // key schedule area in bytes
};

class TCipher : public TProtection {
public:
    ~TCipher() override;

    TCipherMode Mode() const { return FMode; }
    void SetMode(TCipherMode mode) { FMode = mode; }
    // The hash for text keys, made on first use from HashClass.
    THash* Hash();
    THashClass HashClass() const { return FHashClass; }
    // Null means RIPEMD-256; another class drops the current hash object.
    void SetHashClass(THashClass hashClass);
    int KeySize() const { return FKeySize; }
    int BufSize() const { return FBufSize; }
    const uint8_t* Vector() const { return FVector.data(); }
    const uint8_t* Feedback() const { return FFeedback.data(); }
    // The work block; a finished MAC is left here.
    const uint8_t* Buffer() const { return FBuffer.data(); }
    bool Initialized() const { return (FFlags & kInitialized) != 0; }
    bool HasHashKey() const { return (FFlags & kHasHashKey) != 0; }
    int MaxKeySize() const { return BlockLimits().keySize; }
    [[noreturn]] static void SelfTest();

    virtual void SetInitialized(bool value);
    // Without a vector, the all-0xFF vector encrypted once with the key.
    virtual void StartChain(const void* iVector);
    virtual TCipherLimits BlockLimits() const { return {}; }
    [[noreturn]] virtual void TestData() const;
    virtual void EncryptBlock(uint8_t* /*block*/) {}
    virtual void DecryptBlock(uint8_t* /*block*/) {}
    virtual void Init(const void* /*key*/, int /*size*/, const void* /*iVector*/) {}
    // Restarts the chain; a finished MAC stays in Buffer().
    virtual void Done();
    // Wipes the key schedule and the chaining state.
    virtual void Protect();

    // A text key: its digest with the hash class is the key.
    void InitKey(const std::string& key, const void* iVector);
    // Key bytes: the first KeySize() of them key the cipher; then the
    // caller's bytes are wiped and replaced by their encryption, in new
    // storage.
    void InitKey(std::vector<uint8_t>& key, const void* iVector);

    // Source and dest may be the same buffer. ECipherException 3 before a
    // key is set; in ECB a partial block is refused.
    void EncodeBuffer(const void* source, void* dest, size_t dataSize);
    void DecodeBuffer(const void* source, void* dest, size_t dataSize);

    void BeginCoding(TPAction action) override;
    void EndCoding(TPAction action) override;
    void CodeBlock(void* buffer, size_t bufferSize, TPAction action) override;

protected:
    // With the chain construction and RIPEMD-256 for text keys.
    TCipher(const TCipherLimits& limits, TProtection* protection);
    // Without it: no next coder, no actions, no hash class set.
    TCipher(const TCipherLimits& limits, TNoChain);

    uint8_t* User() { return FUser.data(); }

private:
    static constexpr uint32_t kHasHashKey = 1;
    static constexpr uint32_t kInitialized = 2;

    void Allocate(const TCipherLimits& limits);
    void CheckInitialized() const;
    void CheckWholeBlocks(size_t dataSize) const;
    void ShiftIn(uint8_t b);
    // The feedback enciphered into the buffer: the key stream of the
    // byte-wise modes and of a chained tail.
    const uint8_t* EncipheredFeedback();
    // A chained (CBC, CTS) tail shorter than a block, coded in place; the
    // same step encodes and decodes it.
    void CodeChainTail(uint8_t* tail, size_t size);
    uint8_t CtrKeyByte();
    void MacTail(const uint8_t* p, size_t r, bool xorFeedback);

    TCipherMode FMode = cmCTS;
    TProtectionRef<THash> FHash;
    THashClass FHashClass = nullptr;
    int FKeySize = 0;
    int FBufSize = 0;
    int FUserSize = 0;
    std::vector<uint8_t> FBuffer;
    std::vector<uint8_t> FVector;
    std::vector<uint8_t> FFeedback;
    std::vector<uint8_t> FUser;
    uint32_t FFlags = 0;
    int ctrMode_Position = 0;
    std::vector<uint8_t> ctrMode_EncryptionBlock;
    std::vector<uint8_t> ctrMode_Nonce;
};

// The registered cipher classes, each as "Name=Comment" with a maker.
struct TCipherEntry {
    std::wstring text;
    std::wstring className;
    TProtectionRef<TCipher> (*make)();
};

void RegisterCipher(const std::wstring& className, TProtectionRef<TCipher> (*make)(), const std::wstring& name,
                    const std::wstring& comment);
template <class C>
void RegisterCipher(const std::wstring& name = {}, const std::wstring& comment = {}) {
    RegisterCipher(
        ClassNameOf(typeid(C)), [] { return TProtectionRef<TCipher>(MakeProtection<C>()); }, name, comment);
}
std::vector<TCipherEntry> RegisteredCiphers();

}  // namespace zc
