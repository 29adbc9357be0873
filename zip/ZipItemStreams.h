// The streams an extraction reads an item through and writes its file with,
// made for small items under Wine, where every call into the system costs a
// round trip of its own: positions are kept in the stream instead of being
// asked of the file, and an item's header and data come in one read.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/core/Streams.h"

namespace zc {

// Reads the archive file at positions it keeps itself (the file is moved
// only where a read does not follow the last), through a buffer the first
// read fills with prefetch bytes: the
// local header, name, extra field and, for an item that fits, its data.
// Reads larger than the buffer go straight into the caller's memory.
class TZcItemReader : public TStream {
public:
    TZcItemReader(HANDLE file, size_t prefetch);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Asked of the file once, when someone needs it.
    int64_t Size() override;

private:
    // False on a failed read; the end of the file reads as 0 bytes.
    bool ReadAt(int64_t at, void* buffer, size_t count, size_t& got);

    HANDLE file_;
    std::vector<uint8_t> buffer_;
    int64_t bufferStart_ = 0;
    size_t bufferLength_ = 0;
    int64_t position_ = 0;
    int64_t filePosition_ = -1;  // where the file stands; -1 unknown
    int64_t size_ = -1;
};

// A new file written from its start: the position is counted here, so
// asking for it costs no call into the system.
class TZcOutputFile : public THandleStream {
public:
    explicit TZcOutputFile(HANDLE handle) : THandleStream(handle) {}

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    int64_t position_ = 0;
};

}  // namespace zc
