#include "zip/ZipZlib.h"

#include <windows.h>

#include <string>

namespace zc {

voidpf ZlibAllocBlock(voidpf, uInt items, uInt size) {
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<SIZE_T>(items) * size);
}

void ZlibFreeBlock(voidpf, voidpf block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

int CheckCompressResult(int code) {
    if (code < 0) throw ECompressionError(L"error " + std::to_wstring(code));
    return code;
}

int CheckDecompressResult(int code) {
    if (code < 0) throw EDecompressionError(L"error");
    return code;
}

InflateStream::InflateStream() {
    z_.zalloc = ZlibAllocBlock;
    z_.zfree = ZlibFreeBlock;
}

InflateStream::~InflateStream() {
    if (started_) inflateEnd(&z_);
}

bool InflateStream::Init() {
    // Nothing of an earlier item's input is left for the next.
    z_.next_in = nullptr;
    z_.avail_in = 0;
    // A stream that ran before keeps its window and tables, reset.
    if (started_) return inflateReset(&z_) == Z_OK;
    // Raw deflate: an item's data carries no zlib header or trailer; the size
    // and CRC checks of the caller decide whether the data was complete.
    started_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    return started_;
}

DeflateStream::DeflateStream() {
    z_.zalloc = ZlibAllocBlock;
    z_.zfree = ZlibFreeBlock;
}

DeflateStream::~DeflateStream() {
    if (started_) deflateEnd(&z_);
}

void DeflateStream::Begin(int level) {
    if (started_ && level == level_) {
        CheckCompressResult(deflateReset(&z_));
        return;
    }
    if (started_) {
        deflateEnd(&z_);
        started_ = false;
    }
    CheckCompressResult(deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    started_ = true;
    level_ = level;
}

}  // namespace zc
