// The hash classes of the coder framework: MD4 and RIPEMD-256, usable alone,
// in a coder chain, and by the block cipher to turn a text key into key bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "zip/crypto/ZipCoder.h"

namespace zc {

class THash : public TProtection {
public:
    using TProtection::TProtection;

    [[noreturn]] virtual void TestData() const;
    virtual void Init() {}
    virtual void Calc(const void* /*data*/, size_t /*dataSize*/) {}
    virtual void Done() {}
    virtual uint8_t* DigestKey();
    virtual int DigestKeySize() const { return 0; }

    // The digest as text in a registered format.
    std::string DigestStr(int format);

    [[noreturn]] static void SelfTest();

    void BeginCoding(TPAction action) override;
    void EndCoding(TPAction action) override;
    void CodeBlock(void* buffer, size_t bufferSize, TPAction action) override;

protected:
    // One run of a hash class's one-shot functions: a fresh instance chained
    // to protection, fed by feed, its digest in format.
    template <class H, class Feed>
    static std::string Run(TProtection* protection, int format, Feed&& feed) {
        H hash(protection);
        hash.Init();
        feed(hash);
        hash.Done();
        return hash.DigestStr(format);
    }
    static void FeedStream(THash& hash, TStream& stream, int64_t streamSize);
};

// The one-shot digests of a hash class H.
template <class H, class Base>
class THashClassFunctions : public Base {
public:
    using Base::Base;

    static std::string CalcBuffer(const void* buffer, size_t bufferSize, TProtection* protection = nullptr,
                                  int format = kUseDefaultFormat) {
        return THash::Run<H>(protection, format, [&](THash& h) { h.Calc(buffer, bufferSize); });
    }
    // A negative streamSize digests the whole stream from its start.
    static std::string CalcStream(TStream& stream, int64_t streamSize, TProtection* protection = nullptr,
                                  int format = kUseDefaultFormat) {
        return THash::Run<H>(protection, format, [&](THash& h) { THash::FeedStream(h, stream, streamSize); });
    }
    static std::string CalcString(const std::string& data, TProtection* protection = nullptr,
                                  int format = kUseDefaultFormat) {
        return CalcBuffer(data.data(), data.size(), protection, format);
    }
    static std::string CalcFile(const std::wstring& fileName, TProtection* protection = nullptr,
                                int format = kUseDefaultFormat) {
        TFileStream s(fileName, fmOpenRead | fmShareDenyNone);
        return CalcStream(s, -1, protection, format);
    }
};

class THash_MD4 : public THashClassFunctions<THash_MD4, THash> {
public:
    explicit THash_MD4(TProtection* protection = nullptr) : THashClassFunctions(protection) {}
    ~THash_MD4() override;

    [[noreturn]] void TestData() const override;
    void Init() override;
    void Calc(const void* data, size_t dataSize) override;
    void Done() override;
    uint8_t* DigestKey() override { return reinterpret_cast<uint8_t*>(FDigest); }
    int DigestKeySize() const override { return 16; }

protected:
    virtual void Transform(const uint8_t* block);
    virtual void SetStartValues();

    // Bytes fed so far; 64 bits, so the length in the padding is the
    // message's for every size.
    uint64_t FCount = 0;
    uint8_t FBuffer[64] = {};
    uint32_t FDigest[10] = {};
};

// The hash class's one-shot functions make RIPEMD-256 instances.
class THash_RipeMD256 : public THashClassFunctions<THash_RipeMD256, THash_MD4> {
public:
    explicit THash_RipeMD256(TProtection* protection = nullptr) : THashClassFunctions(protection) {}

    [[noreturn]] void TestData() const override;
    int DigestKeySize() const override { return 32; }

protected:
    void Transform(const uint8_t* block) override;
    void SetStartValues() override;
};

}  // namespace zc
