// The few stream operations the engine uses, in one place: 64-bit positions
// and sizes, whole-buffer reads that raise on a short read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/core/Streams.h"

namespace zc {

int64_t StreamSize(TStream& s);
int64_t StreamPosition(TStream& s);
void StreamSeek(TStream& s, int64_t position);
void StreamSetSize(TStream& s, int64_t size);
// Bytes actually read (fewer at the end of the stream).
size_t StreamRead(TStream& s, void* buffer, size_t count);
// Raises the toolkit's read error when fewer bytes are there.
void StreamReadBuffer(TStream& s, void* buffer, size_t count);
size_t StreamWrite(TStream& s, const void* buffer, size_t count);
void StreamWriteBuffer(TStream& s, const void* buffer, size_t count);

}  // namespace zc
