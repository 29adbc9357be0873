/*
 * Wraps zlib's inflate in two forms. TZDecompressionStream is a forward-only read stream over a
 * compressed source. Read refills an input buffer from the source in growing pieces, inflates into
 * the caller's buffer, and remembers where it left the source, because others may move that stream
 * in between. Seek is built on Read: it skips forward, reads to the end, or restarts at
 * FStreamStart. TLZ77Decoder makes one inflate call per Decode with caller-owned input and output
 * pointers, and it must be bracketed by DecodeInit and DecodeEnd. Both take their memory through
 * ZAllocate and ZFree.
 */
#include "imaging/ZDecompression.h"

#include <windows.h>

namespace {

// The source is read ahead in pieces that start small and double up to the
// largest: a short stream (an empty packed entry) costs a small read, a long
// one soon reads whole buffers.
constexpr int32_t kFirstReadSize = 1024;
constexpr int32_t kLargestReadSize = 131072;
// Size of the scratch piece used by Skip and by seeking to the end.
constexpr int kSkipPiece = 16384;

// zlib calls these hooks for every block; opaque is passed to them unused.
void InitHooks(z_stream& z) {
    z.zalloc = ZAllocate;
    z.zfree = ZFree;
    z.opaque = nullptr;
}

}  // namespace

// zlib's numeric result codes, from Z_NEED_DICT (2) down to Z_VERSION_ERROR (-6). Unknown codes
// give an empty text.
std::wstring ZLibErrorText(int code) {
    switch (code) {
        case 2: return L"need dictionary";
        case 1: return L"stream end";
        case 0: return L"ok";
        case -1: return L"file error";
        case -2: return L"stream error";
        case -3: return L"data error";
        case -4: return L"insufficient memory";
        case -5: return L"buffer error";
        case -6: return L"incompatible version";
        default: return {};
    }
}

EZLibError::EZLibError(int code, const std::wstring&) : Exception(ZLibErrorText(code)), FErrorCode(code) {}

// Maps the enumeration onto zlib's negative codes: zeError (0) becomes -1, zeStreamError (1)
// becomes -2, and so on down to zeVersionError, which becomes -6.
EZLibError::EZLibError(TZError error, const std::wstring& dummy) : EZLibError(-1 - static_cast<int>(error), dummy) {}

EZDecompressionError EZDecompressionError::InvalidOperation() {
    EZDecompressionError e(Z_STREAM_ERROR, std::wstring());
    e.SetMessage(L"Invalid ZStream operation!");
    return e;
}

voidpf ZAllocate(voidpf, uInt items, uInt size) {
    // The product is taken in SIZE_T rather than uInt, so it is not computed in zlib's narrower
    // type.
    return HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(items) * size);
}

void ZFree(voidpf, voidpf block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

TCustomZStream::TCustomZStream(TStream& source)
    : FStream(&source), FStreamStart(source.Position()), FStreamPos(FStreamStart) {
    InitHooks(FZStream);
    FZStream.next_in = nullptr;
    FZStream.avail_in = 0;
}

TZDecompressionStream::TZDecompressionStream(TStream& source) : TCustomZStream(source) {
    const int result = inflateInit(&FZStream);
    // Only negative zlib results mean failure here; the exception carries the code and its table
    // text.
    if (result < 0) throw EZDecompressionError(result, std::wstring());
}

TZDecompressionStream::TZDecompressionStream(TStream& source, int windowBits) : TCustomZStream(source) {
    const int result = inflateInit2(&FZStream, windowBits);
    if (result < 0) throw EZDecompressionError(result, std::wstring());
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&FZStream); }

int32_t TZDecompressionStream::Read(void* buffer, int32_t count) {
    FZStream.next_out = static_cast<Bytef*>(buffer);
    FZStream.avail_out = static_cast<uInt>(count);
    // Another user of the source may have moved it since the last read, so the position is
    // restored first.
    if (FStream->Position() != FStreamPos) FStream->SetPosition(FStreamPos);
    while (FZStream.avail_out > 0 && FLastResult != Z_STREAM_END) {
        if (FZStream.avail_in == 0) {
            if (FBuffer.size() < static_cast<size_t>(FReadSize)) FBuffer.resize(static_cast<size_t>(FReadSize));
            const int32_t got = FStream->Read(FBuffer.data(), FReadSize);
            // The source ended before the stream did: the read ends short
            // and the stream stays unended (Ended() tells).
            if (got <= 0) break;
            // The piece sizes run 1024, 2048, up to 65536, then 131072, where they stay.
            FReadSize = FReadSize < kLargestReadSize ? FReadSize * 2 : kLargestReadSize;
            FZStream.next_in = FBuffer.data();
            FZStream.avail_in = static_cast<uInt>(got);
            // Recorded after the read, so FStreamPos follows the consumed source.
            FStreamPos = FStream->Position();
            OnProgress(this);
        }
        const uInt inBefore = FZStream.avail_in, outBefore = FZStream.avail_out;
        FLastResult = inflate(&FZStream, Z_NO_FLUSH);
        // Only progress and the checked end go on; any other answer (a
        // preset dictionary asked for included) is the stream's error.
        if (FLastResult != Z_OK && FLastResult != Z_STREAM_END) throw EZDecompressionError(FLastResult, std::wstring());
        // zlib answered Z_OK but took no input and gave no output. Looping again would never end,
        // so the read returns short.
        if (FLastResult == Z_OK && FZStream.avail_in == inBefore && FZStream.avail_out == outBefore) break;
    }
    if (FLastResult == Z_STREAM_END && FZStream.avail_in > 0) {
        // Leave the source just after the compressed data.
        FStream->Seek(-static_cast<int64_t>(FZStream.avail_in), soCurrent);
        FStreamPos = FStream->Position();
        FZStream.avail_in = 0;
    }
    // The number of bytes actually written to the caller's buffer.
    return count - static_cast<int32_t>(FZStream.avail_out);
}

int32_t TZDecompressionStream::Write(const void*, int32_t) { throw EZDecompressionError::InvalidOperation(); }

// Inflates into a scratch buffer of at most kSkipPiece bytes at a time; for example, 40000 bytes
// go as 16384, 16384 and 7248.
void TZDecompressionStream::Skip(int64_t count) {
    std::vector<uint8_t> scrap(kSkipPiece);
    while (count > 0) {
        const int32_t piece = static_cast<int32_t>(count < kSkipPiece ? count : kSkipPiece);
        ReadBuffer(scrap.data(), piece);
        count -= piece;
    }
}

// total_out is the current position. Supported moves are: none, back to 0, forward from here,
// forward to an absolute offset, and to the end. For example, with 500 bytes produced, Seek(200,
// soBeginning) fits none of these and raises.
int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t produced = static_cast<int64_t>(FZStream.total_out);
    if (origin == soBeginning && offset == produced) {
        // Already there: Position := Position and Size must not fail.
    } else if (origin == soBeginning && offset == 0) {
        const int result = inflateReset(&FZStream);
        if (result < 0) throw EZDecompressionError(result, std::wstring());
        // The input buffer is dropped and FReadSize starts small again, exactly as for a new
        // stream.
        FZStream.next_in = FBuffer.data();
        FZStream.avail_in = 0;
        FLastResult = Z_OK;
        FReadSize = kFirstReadSize;
        // Restart where the compressed data began, not at the source's 0.
        FStream->SetPosition(FStreamStart);
        FStreamPos = FStreamStart;
    } else if (origin == soCurrent && offset >= 0) {
        Skip(offset);
    } else if (origin == soBeginning && offset - produced > 0) {
        Skip(offset - produced);
    } else if (origin == soEnd && offset == 0) {
        std::vector<uint8_t> scrap(kSkipPiece);
        // Reading until nothing comes back; the returned total_out is then the uncompressed size.
        while (Read(scrap.data(), kSkipPiece) > 0) {}
    } else {
        throw EZDecompressionError::InvalidOperation();
    }
    return static_cast<int64_t>(FZStream.total_out);
}

TLZ77Decoder::TLZ77Decoder(int flushMode, bool autoReset) : FFlushMode(flushMode), FAutoReset(autoReset) {
    InitHooks(FStream);
}

TLZ77Decoder::~TLZ77Decoder() {
    if (FStarted) inflateEnd(&FStream);
}

void TLZ77Decoder::DecodeInit() {
    // The macro passes the installed zlib's version and the record's real
    // size, which differs between 32- and 64-bit builds.
    if (inflateInit(&FStream) < 0) throw EGraphicCompression(L"LZ77 decompression error.");
    FStarted = true;
}

// next_in and avail_in are set even when the call stops early. After a stream end or an error
// without auto reset, the source and dest pointers come back unchanged.
void TLZ77Decoder::Decode(void*& source, void*& dest, int packedSize, int unpackedSize) {
    FStream.next_in = static_cast<Bytef*>(source);
    FStream.avail_in = static_cast<uInt>(packedSize);
    // With auto reset, each call starts a fresh zlib stream on the same state.
    if (FAutoReset) FZLibResult = inflateReset(&FStream);
    if (FZLibResult != Z_OK) return;
    FStream.next_out = static_cast<Bytef*>(dest);
    FStream.avail_out = static_cast<uInt>(unpackedSize);
    FZLibResult = inflate(&FStream, FFlushMode);
    source = FStream.next_in;
    dest = FStream.next_out;
}

// FStarted is cleared before inflateEnd, so the destructor does not end the stream a second time
// even when this call throws.
void TLZ77Decoder::DecodeEnd() {
    if (!FStarted) return;
    FStarted = false;
    if (inflateEnd(&FStream) < 0) throw EGraphicCompression(L"LZ77 decompression error.");
}

void TLZ77Decoder::Encode(void*, void*, unsigned, unsigned&) {}
