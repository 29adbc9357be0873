/*
 * An archive reader that serves reads from one buffer and calls the file only when a read leaves
 * that buffer, and an output file that counts its own position. The reader's position moves only
 * on its reads and seeks. The file's position is tracked on its own and set again only when a read
 * does not start where the last one ended.
 */
#include "zip/ZipItemStreams.h"

#include <algorithm>
#include <cstring>

namespace zc {

// The buffer is never under 512 bytes, whatever prefetch asks.
TZcItemReader::TZcItemReader(HANDLE file, size_t prefetch) : file_(file), buffer_(std::max<size_t>(prefetch, 512)) {}

bool TZcItemReader::ReadAt(int64_t at, void* buffer, size_t count, size_t& got) {
    // A seek and a plain read: under Wine a read that names its offset goes
    // by way of the server, a seek does not.
    got = 0;
    if (at != filePosition_) {
        LARGE_INTEGER distance;
        distance.QuadPart = at;
        if (!SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN)) return false;
        filePosition_ = at;
    }
    DWORD done = 0;
    if (!ReadFile(file_, buffer, static_cast<DWORD>(count), &done, nullptr)) {
        // After a failed read the file's position is unknown, so the next read seeks first.
        filePosition_ = -1;
        return false;
    }
    got = done;
    filePosition_ += done;
    return true;
}

int32_t TZcItemReader::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    const size_t wanted = static_cast<size_t>(count);
    // Say the buffer holds bytes 0-511 and the position is 500. A 20-byte read copies 12 bytes
    // here, refills the buffer at 512 and takes the other 8 from it.
    if (position_ >= bufferStart_ && position_ < bufferStart_ + static_cast<int64_t>(bufferLength_)) {
        const size_t at = static_cast<size_t>(position_ - bufferStart_);
        done = std::min(wanted, bufferLength_ - at);
        std::memcpy(out, buffer_.data() + at, done);
        position_ += static_cast<int64_t>(done);
        if (done == wanted) return count;
    }
    size_t got = 0;
    // A remainder at least as large as the buffer goes straight into the caller's memory and
    // leaves the buffer as it was.
    if (wanted - done >= buffer_.size()) {
        if (ReadAt(position_, out + done, wanted - done, got)) position_ += static_cast<int64_t>(got);
        return static_cast<int32_t>(done + got);
    }
    // On a failed refill, the bytes already copied are still returned.
    if (!ReadAt(position_, buffer_.data(), buffer_.size(), got)) return static_cast<int32_t>(done);
    bufferStart_ = position_;
    bufferLength_ = got;
    const size_t n = std::min(wanted - done, got);
    std::memcpy(out + done, buffer_.data(), n);
    position_ += static_cast<int64_t>(n);
    return static_cast<int32_t>(done + n);
}

int64_t TZcItemReader::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
    // A seek before the start returns -1 and leaves the position unchanged. A seek past the end is
    // allowed; reads there come back with 0 bytes.
    if (offset < 0 && base < -offset) return -1;
    position_ = base + offset;
    return position_;
}

int64_t TZcItemReader::Size() {
    if (size_ < 0) {
        LARGE_INTEGER size;
        // A failed size query is kept as 0 and never asked again.
        size_ = GetFileSizeEx(file_, &size) ? size.QuadPart : 0;
    }
    return size_;
}

int32_t TZcOutputFile::Read(void* buffer, int32_t count) {
    const int32_t got = THandleStream::Read(buffer, count);
    if (got > 0) position_ += got;
    return got;
}

int32_t TZcOutputFile::Write(const void* buffer, int32_t count) {
    const int32_t put = THandleStream::Write(buffer, count);
    if (put > 0) position_ += put;
    return put;
}

int64_t TZcOutputFile::Seek(int64_t offset, TSeekOrigin origin) {
    // The common position query is answered from the count. Every other seek goes to the file, and
    // its result is recorded when it succeeds.
    if (origin == soCurrent && offset == 0) return position_;
    const int64_t at = THandleStream::Seek(offset, origin);
    if (at >= 0) position_ = at;
    return at;
}

}  // namespace zc
