/*
 * Runs data through a chain of coders, where each coder hands a block on to the next one it holds.
 * The stream, file, string and buffer entry points split their input into CodeBlock calls, between
 * one BeginCoding and one EndCoding. Coders are counted by AddRef and Release, and only those
 * marked at creation are deleted when the count runs out. Progress goes to one process-wide
 * callback that a mutex guards, and it is skipped once the callback's owner is gone. Small byte
 * helpers shared by the coders end the file.
 */
#include "zip/crypto/ZipCoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "toolkit/core/SysUtils.h"

namespace zc {

namespace {

struct TProgressHook {
    std::mutex lock;
    TProgressCallback callback;
    const TObject* owner = nullptr;
};

TProgressHook& ProgressHook() {
    static TProgressHook hook;
    return hook;
}

// Ends a coding run: progress (0, 0) and EndCoding, on success and on
// failure alike. On failure the first error is the one that travels on.
class TCodingRun {
public:
    // BeginCoding runs here, so every run that is built gets one matching EndCoding, either from
    // Finish or from the destructor.
    TCodingRun(TProtection& coder, TPAction action, bool reportEnd)
        : coder_(coder), action_(action), reportEnd_(reportEnd) {
        coder_.BeginCoding(action_);
    }
    ~TCodingRun() {
        // After Finish the destructor does nothing, so EndCoding never runs twice.
        if (finished_) return;
        // Errors here are swallowed, because a destructor that throws during unwinding would end
        // the program.
        try {
            if (reportEnd_) ReportProgress(&coder_, 0, 0);
            coder_.EndCoding(action_);
        } catch (...) {
            // Unwinding already carries the failure that stopped the run.
        }
    }
    void Finish() {
        finished_ = true;
        if (reportEnd_) ReportProgress(&coder_, 0, 0);
        coder_.EndCoding(action_);
    }

private:
    TProtection& coder_;
    TPAction action_;
    bool reportEnd_;
    bool finished_ = false;
};

constexpr int32_t kStreamBlock = 4096;

}  // namespace

TProtection::TProtection(TProtection* protection) { SetProtection(protection); }

TProtection::TProtection(TNoChain) : FActions() {}

TProtection::~TProtection() { SetProtection(nullptr); }

TProtection* TProtection::Protection() {
    // A next coder that is no longer a live coder is forgotten, so a freed successor is not
    // called.
    if (FProtection && !IsObjectOfClass<TProtection>(FProtection)) FProtection = nullptr;
    return FProtection;
}

void TProtection::SetProtection(TProtection* value) {
    if (value == Protection()) return;
    // Walks the new chain; reaching this coder would make a loop in which each coder calls the
    // next without end.
    for (TProtection* p = value; p; p = p->Protection())
        if (p == this) throw EProtection(L"Circular Protection detected, Protection Object is invalid.");
    if (TProtection* old = std::exchange(FProtection, nullptr)) old->Release();
    FProtection = value;
    if (FProtection) FProtection->AddRef();
}

int TProtection::AddRef() {
    if (!IsObjectOfClass<TProtection>(this)) return 0;
    return ++refCount_;
}

int TProtection::Release() {
    if (!IsObjectOfClass<TProtection>(this)) return 0;
    int left = --refCount_;
    // Only coders made by MakeProtection delete themselves at zero; the count returned is never
    // below 0.
    if (left <= 0 && freedByCount_) {
        refCount_ = 0;
        delete this;
    }
    return left < 0 ? 0 : left;
}

void TProtection::Identity() { throw Exception(L"Not implemented 13"); }

void TProtection::BeginCoding(TPAction action) {
    if (TProtection* next = Protection()) next->BeginCoding(action);
}

void TProtection::EndCoding(TPAction action) {
    if (TProtection* next = Protection()) next->EndCoding(action);
}

void TProtection::CodeBlock(void* buffer, size_t bufferSize, TPAction action) {
    if (TProtection* next = Protection()) next->CodeBlock(buffer, bufferSize, action);
}

void TProtection::CodeStream(TStream* source, TStream* dest, int64_t dataSize, TPAction action) {
    if (!source) return;
    if (!dest) dest = source;
    // A negative size means the whole stream: -1 on a 10000-byte stream rewinds to 0 and codes
    // 10000 bytes in blocks of 4096, 4096 and 1808.
    if (dataSize < 0) {
        source->SetPosition(0);
        dataSize = source->Size();
    }
    // Both positions are kept here, so one stream can be read ahead of
    // where its coded bytes are written back.
    int64_t sourcePos = source->Position();
    int64_t destPos = dest->Position();
    const int64_t total = dataSize;
    TCodingRun run(*this, action, true);
    // Progress opens with (0, total) after BeginCoding; Finish sends the closing (0, 0).
    ReportProgress(this, 0, total);
    std::vector<uint8_t> buffer(kStreamBlock);
    int64_t done = 0;
    while (done < total) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(kStreamBlock, total - done));
        source->SetPosition(sourcePos);
        source->ReadBuffer(buffer.data(), n);
        sourcePos += n;
        CodeBlock(buffer.data(), static_cast<size_t>(n), action);
        // Calc only feeds the coder, so nothing is written back.
        if (action != paCalc) {
            dest->SetPosition(destPos);
            dest->WriteBuffer(buffer.data(), n);
            destPos += n;
        }
        done += n;
        ReportProgress(this, done, total);
    }
    // The work buffer is zeroed so the coded bytes do not stay behind in freed memory.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    run.Finish();
}

void TProtection::CodeFile(const std::wstring& source, const std::wstring& dest, TPAction action) {
    // The file is coded in place when the names match by SameText, or when the destination is
    // blank and the action is not Calc; Calc never opens a destination.
    bool separate = !SameText(source, dest) && (!Trim(dest).empty() || action == paCalc);
    if (!separate) {
        TFileStream s(source, fmOpenReadWrite);
        CodeStream(&s, &s, -1, action);
        return;
    }
    TFileStream s(source, fmOpenRead | fmShareDenyNone);
    if (action == paCalc) {
        CodeStream(&s, &s, -1, action);
        return;
    }
    TFileStream d(dest, fmCreate);
    CodeStream(&s, &d, -1, action);
    // Cuts the destination at the last byte written.
    d.SetSize(d.Position());
}

std::string TProtection::CodeString(const std::string& source, TPAction action, int format) {
    if (source.empty()) return {};
    // Decoding takes text in the given format and returns raw bytes; every other action takes raw
    // bytes and returns text.
    std::string bytes = action == paDecode ? TextToBytes(source, format) : source;
    TMemoryStream ms;
    if (!bytes.empty()) ms.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    CodeStream(&ms, &ms, -1, action);
    std::string coded(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    return action == paDecode ? coded : BytesToText(coded, format);
}

size_t TProtection::CodeBuffer(void* buffer, size_t bufferSize, TPAction action) {
    // No progress is reported here, and the size returned is always the size given.
    TCodingRun run(*this, action, false);
    CodeBlock(buffer, bufferSize, action);
    run.Finish();
    return bufferSize;
}

void SetProgressCallback(TProgressCallback callback, const TObject* owner) {
    TProgressHook& h = ProgressHook();
    std::lock_guard<std::mutex> hold(h.lock);
    h.callback = std::move(callback);
    h.owner = owner;
}

void ReportProgress(TObject* sender, int64_t current, int64_t maximal) {
    // The callback is copied under the lock and called after the lock is released, so the callback
    // may change the hook itself without a deadlock.
    TProgressCallback callback;
    {
        TProgressHook& h = ProgressHook();
        std::lock_guard<std::mutex> hold(h.lock);
        // If an owner was set and is no longer alive, reporting stops.
        if (!h.callback || (h.owner && !IsLiveObject(h.owner))) return;
        callback = h.callback;
    }
    callback(sender, current, maximal);
}

uint32_t RotateLeft(uint32_t value, int shift) {
    // The shift is taken mod 32, so 33 rotates by 1; a zero shift returns early because value >>
    // 32 is undefined.
    shift &= 31;
    return shift ? (value << shift) | (value >> (32 - shift)) : value;
}

int CompareBytes(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
    return 0;
}

void XorBytes(const void* a, const void* b, size_t count, void* dest) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    auto* d = static_cast<uint8_t*>(dest);
    for (size_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(x[i] ^ y[i]);
}

uint32_t ByteSwap32(uint32_t value) { return __builtin_bswap32(value); }

void ByteSwapBlock(void*, size_t) { throw Exception(L"Not implemented 8"); }

int ProcessorClass() { return 4; }

uint32_t SwapIntegerOld(uint32_t) { throw Exception(L"Not implemented: SwapInt"); }

void SwapIntegerBlockOld(void*, size_t) { throw Exception(L"Not implemented 7"); }

}  // namespace zc
