#include "zip/ZipSignatureScan.h"

#include <algorithm>
#include <cstring>

#include "zip/ZipStreamIO.h"

namespace zc {

namespace {
constexpr size_t kScanBlock = 0x40000;  // 256 KiB, read once per block
}

TZcSignatureScan::TZcSignatureScan(TStream& stream, int64_t from, std::vector<TZcSignature> signatures)
    : stream_(stream), signatures_(std::move(signatures)), buffer_(kScanBlock) {
    size_ = StreamSize(stream);
    next_ = std::clamp<int64_t>(from, 0, size_);
    bufferStart_ = next_;
}

bool TZcSignatureScan::Refill() {
    // The new block starts where the search stands, so a signature across
    // the old block's end is seen whole in the new one.
    if (next_ + 4 > size_) return false;
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer_.size()), size_ - next_));
    StreamSeek(stream_, next_);
    bufferStart_ = next_;
    bufferLength_ = StreamRead(stream_, buffer_.data(), want);
    return bufferLength_ >= 4;
}

int64_t TZcSignatureScan::Next(uint32_t& found) {
    for (;;) {
        const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(bufferLength_);
        if (next_ < bufferStart_ || next_ + 4 > bufferEnd) {
            if (!Refill()) return -1;
            continue;
        }
        size_t i = static_cast<size_t>(next_ - bufferStart_);
        const size_t last = bufferLength_ - 4;  // last index a whole signature fits at
        for (; i <= last; ++i) {
            // Every zip signature starts with "P"; the alternative ones with
            // other bytes, so the quick skip is only a first filter.
            const uint8_t b = buffer_[i];
            if (b != 0x50 && b != 0x61 && b != 0x41) continue;
            uint32_t v;
            std::memcpy(&v, &buffer_[i], 4);
            for (const TZcSignature& sig : signatures_) {
                const int64_t pos = bufferStart_ + static_cast<int64_t>(i);
                if (v == sig.value && sig.minFollowing <= size_ - pos) {
                    next_ = pos + 1;
                    found = v;
                    return pos;
                }
            }
        }
        next_ = bufferStart_ + static_cast<int64_t>(last) + 1;
        if (bufferEnd >= size_) return -1;
    }
}

bool TZcSignatureScan::Read(int64_t position, void* out, size_t count) {
    if (position < 0 || position > size_ || static_cast<uint64_t>(size_ - position) < count) return false;
    const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(bufferLength_);
    if (position >= bufferStart_ && position + static_cast<int64_t>(count) <= bufferEnd) {
        std::memcpy(out, &buffer_[static_cast<size_t>(position - bufferStart_)], count);
        return true;
    }
    StreamSeek(stream_, position);
    return StreamRead(stream_, out, count) == count;
}

}  // namespace zc
