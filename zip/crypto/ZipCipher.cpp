/*
 * Implements the chaining modes of a block cipher on top of EncryptBlock and DecryptBlock, keys
 * made from a password hash or from raw bytes, the wiping of all key-dependent state, and a
 * registry of cipher classes by name. FFeedback carries the running chain value between calls and
 * FVector holds the starting vector; Done puts the chain back at that vector. Coding needs the
 * initialized flag, so Init or InitKey must come before any EncodeBuffer or DecodeBuffer call.
 * CodeBlock ties the cipher into the TProtection chain and applies the modes named in Actions().
 */
#include "zip/crypto/ZipCipher.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "toolkit/core/SysUtils.h"
#include "zip/crypto/ZipRijndael.h"
#include "zip/crypto/ZipWipe.h"

namespace zc {

// InitKey with a string hashes it with RipeMD256 unless SetHashClass picks another hash.
TCipher::TCipher(const TCipherLimits& limits, TProtection* protection) : TProtection(protection) {
    FHashClass = &HashClassOf<THash_RipeMD256>;
    Allocate(limits);
}

// Hash() still falls back to RipeMD256 when no hash class is set.
TCipher::TCipher(const TCipherLimits& limits, TNoChain noChain) : TProtection(noChain) { Allocate(limits); }

// Every chain buffer is one block long. Setting ctrMode_Position to FBufSize makes the first
// CtrKeyByte call compute a fresh key-stream block.
void TCipher::Allocate(const TCipherLimits& limits) {
    FBufSize = limits.bufSize;
    FKeySize = limits.keySize;
    FUserSize = limits.userSize;
    FBuffer.assign(FBufSize, 0);
    FVector.assign(FBufSize, 0);
    FFeedback.assign(FBufSize, 0);
    FUser.assign(FUserSize, 0);
    ctrMode_EncryptionBlock.assign(FBufSize, 0);
    ctrMode_Nonce.assign(FBufSize, 0);
    TCipher::Protect();
    ctrMode_Position = FBufSize;
}

TCipher::~TCipher() { TCipher::Protect(); }

// The hash is made lazily and made again if the held object is not a THash.
THash* TCipher::Hash() {
    if (!FHash || !IsObjectOfClass<THash>(FHash.get())) {
        THashClass make = FHashClass ? FHashClass : &HashClassOf<THash_RipeMD256>;
        FHash = make();
    }
    return FHash.get();
}

// Null means the default hash. The same class keeps the current object; a different one drops it,
// so the next Hash() makes the new class.
void TCipher::SetHashClass(THashClass hashClass) {
    if (!hashClass) hashClass = &HashClassOf<THash_RipeMD256>;
    if (hashClass == FHashClass) return;
    FHashClass = hashClass;
    FHash.reset();
}

void TCipher::SelfTest() { throw Exception(L"Not implemented 14"); }

void TCipher::TestData() const { throw Exception(L"Not implemented 14"); }

void TCipher::SetInitialized(bool value) {
    if (value)
        FFlags |= kInitialized;
    else
        FFlags &= ~kInitialized;
}

// Without a vector, the current FVector is encrypted in place and used as the IV; the feedback
// then starts from that IV.
void TCipher::StartChain(const void* iVector) {
    if (iVector) {
        std::memcpy(FVector.data(), iVector, FVector.size());
    } else if (FBufSize > 0) {
        EncryptBlock(FVector.data());
    }
    FFeedback = FVector;
    SetInitialized(true);
}

// Ends a message: the last chain value moves to FBuffer and the feedback restarts at the IV, but
// only if it has moved.
void TCipher::Done() {
    if (FFeedback != FVector) {
        FBuffer = FFeedback;
        FFeedback = FVector;
    }
}

// Clears both flags and overwrites every buffer with alternating patterns. The vector and feedback
// end as 0xFF bytes; the buffer, user data and nonce end as zero.
void TCipher::Protect() {
    FFlags &= ~(kInitialized | kHasHashKey);
    for (uint8_t pattern : {uint8_t{0xAA}, uint8_t{0x55}}) {
        SecureWipe(FVector, pattern);
        SecureWipe(FFeedback, pattern);
        SecureWipe(FBuffer, pattern);
        SecureWipe(FUser, pattern);
    }
    SecureWipe(FVector, 0xFF);
    SecureWipe(FFeedback, 0xFF);
    SecureWipe(FBuffer, 0);
    SecureWipe(FUser, 0);
    SecureWipe(ctrMode_Nonce, 0);
    // A new key starts a new counter: the rest of a key-stream block made
    // with the old key is never used with the new one.
    SecureWipe(ctrMode_EncryptionBlock, 0);
    ctrMode_Position = FBufSize;
}

// The digest is cut to FKeySize; a 32-byte RipeMD256 digest with a 16-byte key uses the first 16
// bytes. The digest is then encrypted in place with the new key, and Done restarts the chain for
// the data.
void TCipher::InitKey(const std::string& key, const void* iVector) {
    THash* h = Hash();
    h->Init();
    h->Calc(key.data(), key.size());
    h->Done();
    const int digestSize = h->DigestKeySize();
    Init(h->DigestKey(), std::min(digestSize, FKeySize), iVector);
    // The hash object must not keep the key bytes.
    EncodeBuffer(h->DigestKey(), h->DigestKey(), static_cast<size_t>(digestSize));
    Done();
    FFlags |= kHasHashKey;
}

// The caller's key vector is wiped and replaced by its encryption, so the raw bytes do not outlive
// the call.
void TCipher::InitKey(std::vector<uint8_t>& key, const void* iVector) {
    Init(key.data(), static_cast<int>(std::min<size_t>(static_cast<size_t>(FKeySize), key.size())), iVector);
    std::vector<uint8_t> coded(key.size());
    EncodeBuffer(key.data(), coded.data(), key.size());
    SecureWipe(key, 0);
    key = std::move(coded);
    Done();
    FFlags |= kHasHashKey;
}

void TCipher::CheckInitialized() const {
    if (!Initialized())
        throw ECipherException(kCipherErrorNotInitialized,
                               Format(L"%s is not initialized call Init() or InitKey() before.", ClassName()));
}

// For example, 20 bytes with 16-byte blocks is rejected in ECB, but 32 bytes is accepted.
void TCipher::CheckWholeBlocks(size_t dataSize) const {
    // A partial block cannot be coded in ECB so that it decodes again.
    if (FMode == cmECB && FBufSize > 0 && dataSize % static_cast<size_t>(FBufSize) != 0)
        throw ECipherException(kCipherErrorGeneric,
                               Format(L"%s in ECB mode codes whole blocks of %d bytes only.", ClassName(), FBufSize));
}

// Shifts the feedback register one byte left and appends b; CFB and OFB use this register one byte
// at a time.
void TCipher::ShiftIn(uint8_t b) {
    std::memmove(FFeedback.data(), FFeedback.data() + 1, FFeedback.size() - 1);
    FFeedback.back() = b;
}

// The returned pointer is FBuffer, which stays valid only until the next call overwrites it.
const uint8_t* TCipher::EncipheredFeedback() {
    std::memcpy(FBuffer.data(), FFeedback.data(), static_cast<size_t>(FBufSize));
    EncryptBlock(FBuffer.data());
    return FBuffer.data();
}

// Codes a tail shorter than a block. The tail is XORed with the encrypted feedback, and the
// feedback becomes key XOR feedback. Encode and decode use the same steps, so the tail decodes
// again.
void TCipher::CodeChainTail(uint8_t* tail, size_t size) {
    const uint8_t* key = EncipheredFeedback();
    XorBytes(tail, key, size, tail);
    XorBytes(key, FFeedback.data(), static_cast<size_t>(FBufSize), FFeedback.data());
}

// The counter is bumped before each new block, so the first block encrypts the nonce plus one. A
// first byte of 0xFF wraps to 0 and carries into the second.
uint8_t TCipher::CtrKeyByte() {
    if (ctrMode_Position >= FBufSize) {
        // The counter is a little-endian integer in the first 8 bytes.
        for (int i = 0; i < 8 && i < FBufSize; ++i)
            if (++ctrMode_Nonce[i] != 0) break;
        ctrMode_EncryptionBlock = ctrMode_Nonce;
        EncryptBlock(ctrMode_EncryptionBlock.data());
        ctrMode_Position = 0;
    }
    return ctrMode_EncryptionBlock[ctrMode_Position++];
}

// The end of a MAC over a partial block: the tail bytes are mixed into the
// chain before its last encryption, so they count in the MAC.
void TCipher::MacTail(const uint8_t* p, size_t r, bool xorFeedback) {
    // Works on a copy: the r tail bytes are XORed into its front, then it is encrypted and stored
    // as the new chain value.
    std::vector<uint8_t> t = FFeedback;
    for (size_t i = 0; i < r; ++i) t[i] ^= p[i];
    EncryptBlock(t.data());
    if (xorFeedback) XorBytes(t.data(), FFeedback.data(), t.size(), t.data());
    FFeedback = std::move(t);
}

// Non-MAC modes copy the source to dest and then code dest in place. The MAC modes never write
// dest and only advance FFeedback.
void TCipher::EncodeBuffer(const void* source, void* dest, size_t dataSize) {
    CheckInitialized();
    CheckWholeBlocks(dataSize);
    const size_t n = static_cast<size_t>(FBufSize);
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(dest);
    const bool mac = FMode == cmCTSMAC || FMode == cmCBCMAC || FMode == cmCFBMAC;
    if (!mac && d != s && dataSize) std::memmove(d, s, dataSize);
    if (n == 0) return;
    // For 37 bytes with 16-byte blocks, whole is 32 and r is 5.
    const size_t whole = dataSize - dataSize % n;
    const size_t r = dataSize - whole;
    uint8_t* F = FFeedback.data();
    switch (FMode) {
        case cmCTS:
        case cmCBC:
            for (size_t at = 0; at < whole; at += n) {
                XorBytes(d + at, F, n, d + at);
                EncryptBlock(d + at);
                // In CTS the feedback becomes the ciphertext XOR the old feedback; in CBC it is
                // the ciphertext itself.
                if (FMode == cmCTS)
                    XorBytes(d + at, F, n, F);
                else
                    std::memcpy(F, d + at, n);
            }
            if (r) CodeChainTail(d + whole, r);
            break;
        // 8-bit CFB: one block encryption per byte, and the ciphertext byte is shifted into the
        // register.
        case cmCFB:
            for (size_t i = 0; i < dataSize; ++i) {
                const uint8_t* B = EncipheredFeedback();
                d[i] ^= B[0];
                ShiftIn(d[i]);
            }
            break;
        // OFB shifts in the key byte, so its key stream never depends on the data.
        case cmOFB:
            for (size_t i = 0; i < dataSize; ++i) {
                const uint8_t* B = EncipheredFeedback();
                d[i] ^= B[0];
                ShiftIn(B[0]);
            }
            break;
        case cmCTR:
            for (size_t i = 0; i < dataSize; ++i) d[i] ^= CtrKeyByte();
            break;
        case cmECB:
            for (size_t at = 0; at < whole; at += n) EncryptBlock(d + at);
            break;
        case cmCTSMAC:
        // The chain runs through t so that s is only read; the last chain value, held in
        // FFeedback, is the MAC.
        case cmCBCMAC: {
            std::vector<uint8_t> t(n);
            for (size_t at = 0; at < whole; at += n) {
                XorBytes(s + at, F, n, t.data());
                EncryptBlock(t.data());
                if (FMode == cmCTSMAC) XorBytes(t.data(), F, n, t.data());
                std::memcpy(F, t.data(), n);
            }
            if (r) MacTail(s + whole, r, true);
            break;
        }
        // Only the register changes: each data byte XOR the key byte is shifted in.
        case cmCFBMAC:
            for (size_t i = 0; i < dataSize; ++i) {
                const uint8_t* B = EncipheredFeedback();
                ShiftIn(static_cast<uint8_t>(s[i] ^ B[0]));
            }
            break;
    }
}

void TCipher::DecodeBuffer(const void* source, void* dest, size_t dataSize) {
    CheckInitialized();
    CheckWholeBlocks(dataSize);
    const size_t n = static_cast<size_t>(FBufSize);
    const bool mac = FMode == cmCTSMAC || FMode == cmCBCMAC || FMode == cmCFBMAC;
    // The modes whose decoding is their encoding.
    if (mac || FMode == cmOFB || FMode == cmCTR) {
        EncodeBuffer(source, dest, dataSize);
        return;
    }
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(dest);
    if (d != s && dataSize) std::memmove(d, s, dataSize);
    if (n == 0) return;
    const size_t whole = dataSize - dataSize % n;
    const size_t r = dataSize - whole;
    uint8_t* F = FFeedback.data();
    // The ciphertext block is saved in c before it is decrypted in place, because the feedback
    // update needs it.
    std::vector<uint8_t> c(n);
    switch (FMode) {
        case cmCTS:
        case cmCBC:
            for (size_t at = 0; at < whole; at += n) {
                std::memcpy(c.data(), d + at, n);
                DecryptBlock(d + at);
                XorBytes(d + at, F, n, d + at);
                if (FMode == cmCTS)
                    XorBytes(c.data(), F, n, F);
                else
                    std::memcpy(F, c.data(), n);
            }
            if (r) CodeChainTail(d + whole, r);
            break;
        // The ciphertext byte must be shifted in before d[i] is overwritten with plaintext.
        case cmCFB:
            for (size_t i = 0; i < dataSize; ++i) {
                const uint8_t* B = EncipheredFeedback();
                ShiftIn(d[i]);
                d[i] ^= B[0];
            }
            break;
        case cmECB:
            for (size_t at = 0; at < whole; at += n) DecryptBlock(d + at);
            break;
        // The MAC, OFB and CTR modes have already returned through EncodeBuffer.
        default: break;
    }
}

// Every action except paCalc restarts the chain at the IV before coding. paWipe raises an
// exception.
void TCipher::BeginCoding(TPAction action) {
    CheckInitialized();
    if (action == paWipe) throw Exception(L"Not implemented 12");
    if (action != paCalc) Done();
    TProtection::BeginCoding(action);
}

// Restarts the chain again after the base class ends coding, except for paCalc.
void TCipher::EndCoding(TPAction action) {
    TProtection::EndCoding(action);
    CheckInitialized();
    if (action == paWipe) throw Exception(L"Not implemented 12");
    if (action != paCalc) Done();
}

void TCipher::CodeBlock(void* buffer, size_t bufferSize, TPAction action) {
    // Decoding runs this cipher before the base class's coding, and the other actions run it
    // after. This mirrored order lets decoding undo encoding.
    if (action == paDecode) {
        if (Actions().Contains(paDecode)) DecodeBuffer(buffer, buffer, bufferSize);
        TProtection::CodeBlock(buffer, bufferSize, action);
        return;
    }
    TProtection::CodeBlock(buffer, bufferSize, action);
    if (Actions().Contains(action)) EncodeBuffer(buffer, buffer, bufferSize);
}

// ---- Registry ------------------------------------------------------------

namespace {

// All registry access goes through lock.
struct TCipherRegistry {
    std::mutex lock;
    std::vector<TCipherEntry> entries;
};

// Made on first use as a function-local static.
TCipherRegistry& CipherRegistry() {
    static TCipherRegistry r;
    return r;
}

// Registers Rijndael once, the first time RegisteredCiphers is called.
void RegisterStandardCiphers() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterCipher<TCipher_Rijndael>(); });
}

}  // namespace

void RegisterCipher(const std::wstring& className, TProtectionRef<TCipher> (*make)(), const std::wstring& name,
                    const std::wstring& comment) {
    // Without a name, the class name is used with its leading T dropped and everything up to the
    // first underscore removed. For example, TCipher_Rijndael becomes Rijndael, stored as
    // "Rijndael=comment".
    std::wstring shown = Trim(name);
    if (shown.empty()) {
        shown = className;
        if (!shown.empty() && shown[0] == L'T') shown.erase(0, 1);
        size_t cut = shown.find(L'_');
        if (cut != std::wstring::npos) shown.erase(0, cut + 1);
    }
    TCipherEntry entry{shown + L"=" + comment, className, make};
    TCipherRegistry& r = CipherRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Registering an existing class name replaces its entry instead of adding a second one.
    for (TCipherEntry& e : r.entries)
        if (e.className == className) {
            e = entry;
            return;
        }
    r.entries.push_back(entry);
}

std::vector<TCipherEntry> RegisteredCiphers() {
    RegisterStandardCiphers();
    TCipherRegistry& r = CipherRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Returns a copy taken under the lock, so callers can iterate it while others register.
    return r.entries;
}

}  // namespace zc
