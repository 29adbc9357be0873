// The thin layer between the archiver and zlib: the memory routines zlib is
// given, and the checks that turn zlib's negative results into exceptions.
#pragma once

#include <zlib.h>

#include "toolkit/core/Object.h"

namespace zc {

VX_DECLARE_EXCEPTION(EZlibError, Exception);
VX_DECLARE_EXCEPTION(ECompressionError, EZlibError);
VX_DECLARE_EXCEPTION(EDecompressionError, EZlibError);

// A zero-filled block from the process heap.
voidpf ZlibAllocBlock(voidpf opaque, uInt items, uInt size);
void ZlibFreeBlock(voidpf opaque, voidpf block);

// Code when 0 or more; a negative code raises ECompressionError "error <code>".
int CheckCompressResult(int code);
// Code when 0 or more; a negative code raises EDecompressionError "error".
int CheckDecompressResult(int code);

// A z_stream with our allocation routines, ended when it goes out of scope.
class InflateStream {
public:
    InflateStream();
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Raw deflate data (no zlib wrapper); False when zlib cannot start.
    // Called again, it readies the stream for the next item and keeps what
    // zlib made for the last (its window and state), which for many small
    // items costs far less than making them again.
    bool Init();
    z_stream& z() { return z_; }

private:
    z_stream z_{};
    bool started_ = false;
};

// A raw deflate stream (no zlib wrapper) that lives for several items:
// zlib's window and tables (a quarter of a megabyte) are made once and reset
// for every item, which for many small items costs far less than making them
// again. Ended when it goes out of scope.
class DeflateStream {
public:
    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Ready for a new item at level (raises ECompressionError when zlib
    // cannot start).
    void Begin(int level);
    z_stream& z() { return z_; }

private:
    z_stream z_{};
    bool started_ = false;
    int level_ = -1;
};

}  // namespace zc
