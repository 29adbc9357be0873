// A forward scan of an archive stream for record signatures: one buffer for
// the whole pass, so finding every local header of a file without a directory
// reads the file about once, whatever the number of hits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/core/Streams.h"

namespace zc {

struct TZcSignature {
    uint32_t value;
    int64_t minFollowing;  // bytes the record needs from its signature on
};

class TZcSignatureScan {
public:
    // Scans from position from on; the stream's position is the scan's own
    // business between calls (each refill seeks).
    TZcSignatureScan(TStream& stream, int64_t from, std::vector<TZcSignature> signatures);

    // The position of the next signature at or after the last hit + 1 that
    // has its record's bytes inside the stream; -1 at the end. found gets the
    // signature's value.
    int64_t Next(uint32_t& found);

    // The search goes on at position (never backwards): bytes known to be
    // an item's data are not searched.
    void SkipTo(int64_t position) { next_ = std::max(next_, std::min(position, size_)); }

    // Copies count bytes at position into out, from the buffer when it holds
    // them, else from the stream. False when the stream has fewer bytes.
    bool Read(int64_t position, void* out, size_t count);

    int64_t StreamLength() const { return size_; }

private:
    bool Refill();

    TStream& stream_;
    std::vector<TZcSignature> signatures_;
    std::vector<uint8_t> buffer_;
    int64_t size_ = 0;
    int64_t bufferStart_ = 0;  // stream position of buffer_[0]
    size_t bufferLength_ = 0;
    int64_t next_ = 0;  // where the search goes on
};

}  // namespace zc
