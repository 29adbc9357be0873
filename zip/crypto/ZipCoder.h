// The coder framework under the block cipher and the hash classes: a
// reference-counted coder that can hand its data on to the next coder of a
// chain and runs streams, files, strings and buffers through its block
// operation; and the small unit routines the coders share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "toolkit/core/Object.h"
#include "toolkit/core/Streams.h"
#include "zip/crypto/ZipLiveObjects.h"
#include "zip/crypto/ZipTextFormats.h"

namespace zc {

VX_DECLARE_EXCEPTION(EProtection, Exception);

enum TPAction { paEncode, paDecode, paScramble, paCalc, paWipe };

// A set of actions.
class TPActions {
public:
    constexpr TPActions() = default;
    static constexpr TPActions All() { return TPActions(0x1F); }
    constexpr bool Contains(TPAction a) const { return (bits_ & Bit(a)) != 0; }
    constexpr TPActions With(TPAction a) const { return TPActions(bits_ | Bit(a)); }
    constexpr TPActions Without(TPAction a) const { return TPActions(bits_ & ~Bit(a)); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TPActions&) const = default;

private:
    constexpr explicit TPActions(uint8_t bits) : bits_(bits) {}
    static constexpr uint8_t Bit(TPAction a) { return static_cast<uint8_t>(1u << a); }
    uint8_t bits_ = 0;
};

class TProtection;

// A counted reference to a coder. Coders made with MakeProtection are freed
// when the last counted reference goes; a coder the caller owns otherwise
// (on the stack, in a member) is counted but never freed by its count.
template <class T>
class TProtectionRef {
public:
    TProtectionRef() = default;
    TProtectionRef(std::nullptr_t) {}
    explicit TProtectionRef(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    TProtectionRef(const TProtectionRef& o) : TProtectionRef(o.p_) {}
    template <class U>
    TProtectionRef(const TProtectionRef<U>& o) : TProtectionRef(o.get()) {}
    TProtectionRef(TProtectionRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~TProtectionRef() { reset(); }
    TProtectionRef& operator=(TProtectionRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class TProtection : public TObject {
public:
    explicit TProtection(TProtection* protection = nullptr);
    ~TProtection() override;
    TProtection(const TProtection&) = delete;
    TProtection& operator=(const TProtection&) = delete;

    // The next coder, or null; a coder that is no longer alive is dropped.
    TProtection* Protection();
    // EProtection when the new chain leads back to this coder.
    void SetProtection(TProtection* value);
    TPActions Actions() const { return FActions; }
    void SetActions(TPActions actions) { FActions = actions; }

    // The reference count of a live coder; 0 when this is not one.
    int AddRef();
    int Release();

    [[noreturn]] static void Identity();

    virtual void BeginCoding(TPAction action);
    virtual void EndCoding(TPAction action);
    virtual void CodeBlock(void* buffer, size_t bufferSize, TPAction action);
    // A negative dataSize codes the whole source from position 0. Source and
    // dest keep their own positions, so one stream can be coded in place.
    virtual void CodeStream(TStream* source, TStream* dest, int64_t dataSize, TPAction action);
    virtual void CodeFile(const std::wstring& source, const std::wstring& dest, TPAction action);
    virtual std::string CodeString(const std::string& source, TPAction action, int format);
    virtual size_t CodeBuffer(void* buffer, size_t bufferSize, TPAction action);

    template <class T, class... A>
    friend TProtectionRef<T> MakeProtection(A&&... args);

protected:
    // A coder made without the chain construction: no next coder and no
    // actions, so streams, files and strings pass unchanged.
    struct TNoChain {};
    explicit TProtection(TNoChain);

private:
    TLiveObjectMark live_{this};
    TProtection* FProtection = nullptr;
    TPActions FActions = TPActions::All();
    int refCount_ = 0;
    bool freedByCount_ = false;
};

// A coder owned by its counted references.
template <class T, class... A>
TProtectionRef<T> MakeProtection(A&&... args) {
    T* p = new T(std::forward<A>(args)...);
    p->freedByCount_ = true;
    return TProtectionRef<T>(p);
}

// Progress of the stream operations: called with (sender, done, total), and
// with (0, 0) at the end. An owner, when given, must still be alive.
using TProgressCallback = std::function<void(TObject* sender, int64_t current, int64_t maximal)>;
void SetProgressCallback(TProgressCallback callback, const TObject* owner = nullptr);
void ReportProgress(TObject* sender, int64_t current, int64_t maximal);

uint32_t RotateLeft(uint32_t value, int shift);
// The difference of the first differing bytes, else 0.
int CompareBytes(const void* a, const void* b, size_t count);
// dest := a xor b; dest may be a or b.
void XorBytes(const void* a, const void* b, size_t count, void* dest);

uint32_t ByteSwap32(uint32_t value);
[[noreturn]] void ByteSwapBlock(void* buffer, size_t count);
// The processor class the byte-swap routines were chosen for: always 4 or
// later, so the variants for older processors are never used.
int ProcessorClass();
[[noreturn]] uint32_t SwapIntegerOld(uint32_t value);
[[noreturn]] void SwapIntegerBlockOld(void* buffer, size_t count);

}  // namespace zc
