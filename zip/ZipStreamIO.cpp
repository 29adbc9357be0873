/*
 * Wraps the toolkit's stream calls with 64-bit sizes and positions, splitting each read or write
 * into pieces of at most kMaxPiece bytes because those calls take 32-bit counts. The fault hooks
 * run before each read, write or resize. The Buffer variants turn a short transfer into the
 * toolkit's read or write error.
 */
#include "zip/ZipStreamIO.h"

#include <algorithm>

#include "zip/ZipFaultInjection.h"

namespace zc {

namespace {
constexpr size_t kMaxPiece = 0x40000000;  // the stream calls take 32-bit counts
}

int64_t StreamSize(TStream& s) { return s.Size(); }
int64_t StreamPosition(TStream& s) { return s.Position(); }
void StreamSeek(TStream& s, int64_t position) { s.Seek(position, soBeginning); }
void StreamSetSize(TStream& s, int64_t size) {
    ZcFaultBeforeWrite();
    s.SetSize(size);
}

size_t StreamRead(TStream& s, void* buffer, size_t count) {
    ZcFaultBeforeRead();
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A 3 GiB request goes as three 1 GiB pieces, each of which fits the int32_t count.
        int32_t want = static_cast<int32_t>(std::min(count - done, kMaxPiece));
        int32_t got = s.Read(p + done, want);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        // A short piece means the stream has no more, so the loop stops instead of asking again.
        if (got < want) break;
    }
    return done;
}

void StreamReadBuffer(TStream& s, void* buffer, size_t count) {
    if (StreamRead(s, buffer, count) != count) throw EReadError(L"Stream read error");
}

size_t StreamWrite(TStream& s, const void* buffer, size_t count) {
    ZcFaultBeforeWrite();
    count = ZcFaultWritable(count);
    const auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        int32_t want = static_cast<int32_t>(std::min(count - done, kMaxPiece));
        int32_t put = s.Write(p + done, want);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
        if (put < want) break;
    }
    return done;
}

void StreamWriteBuffer(TStream& s, const void* buffer, size_t count) {
    if (StreamWrite(s, buffer, count) != count) throw EWriteError(L"Stream write error");
}

}  // namespace zc
