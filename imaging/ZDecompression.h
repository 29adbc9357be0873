// Inflating zlib data: a read-only stream over a compressed source (the
// packed-skin reader) and a small decoder with explicit input and output
// pointers (the PNG reader).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Streams.h"

enum TZError { zeError, zeStreamError, zeDataError, zeMemoryError, zeBufferError, zeVersionError };

// The text of a zlib result code ("data error" for -3).
std::wstring ZLibErrorText(int code);

class EZLibError : public Exception {
public:
    // The message is the table's text for the code.
    EZLibError(int code, const std::wstring& dummy);
    EZLibError(TZError error, const std::wstring& dummy);
    int ErrorCode() const { return FErrorCode; }

protected:
    EZLibError(const std::wstring& message, int code) : Exception(message), FErrorCode(code) {}

private:
    int FErrorCode;
};

class EZDecompressionError : public EZLibError {
public:
    using EZLibError::EZLibError;
    // A misuse of the stream: "Invalid ZStream operation!".
    static EZDecompressionError InvalidOperation();
};

VX_DECLARE_EXCEPTION(EGraphicCompression, Exception);

// zlib's memory comes from the process heap, like every other block the
// libraries allocate.
voidpf ZAllocate(voidpf opaque, uInt items, uInt size);
void ZFree(voidpf opaque, voidpf block);

class TCustomZStream : public TStream {
public:
    TNotifyEvent OnProgress;

protected:
    explicit TCustomZStream(TStream& source);

    TStream* FStream;
    int64_t FStreamStart;  // where the compressed data begins in the source
    int64_t FStreamPos;    // where this object last left the source
    z_stream FZStream{};
    std::vector<uint8_t> FBuffer;
};

class TZDecompressionStream : public TCustomZStream {
public:
    // Starts at the source's current position; zlib header expected.
    explicit TZDecompressionStream(TStream& source);
    // Negative windowBits: raw deflate data without a header.
    TZDecompressionStream(TStream& source, int windowBits);
    ~TZDecompressionStream() override;
    TZDecompressionStream(const TZDecompressionStream&) = delete;
    TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

    // Inflates up to count bytes. Fewer come back when the stream has ended
    // or the source ended before it (or no progress was possible); a damaged
    // stream, a wrong check value or a stream that asks for a preset
    // dictionary raises EZDecompressionError.
    int32_t Read(void* buffer, int32_t count) override;
    // The stream reached its end and its check value matched.
    bool Ended() const { return FLastResult == Z_STREAM_END; }
    int32_t Write(const void* buffer, int32_t count) override;
    // Forward only (or back to the start); the result is the number of bytes
    // inflated so far.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    void Skip(int64_t count);

    int FLastResult = Z_OK;
    int32_t FReadSize = 1024;  // the next read from the source; doubles up to 128 KB
};

class TLZ77Decoder : public TObject {
public:
    TLZ77Decoder(int flushMode, bool autoReset);
    ~TLZ77Decoder() override;
    TLZ77Decoder(const TLZ77Decoder&) = delete;
    TLZ77Decoder& operator=(const TLZ77Decoder&) = delete;

    void DecodeInit();
    // Inflates from source into dest and advances both; after the stream has
    // ended (or failed) without auto reset it changes nothing.
    void Decode(void*& source, void*& dest, int packedSize, int unpackedSize);
    void DecodeEnd();
    void Encode(void* source, void* dest, unsigned count, unsigned& bytesStored);

    unsigned AvailableInput() const { return FStream.avail_in; }
    unsigned AvailableOutput() const { return FStream.avail_out; }
    int ZLibResult() const { return FZLibResult; }

private:
    z_stream FStream{};
    int FZLibResult = Z_OK;
    int FFlushMode;
    bool FAutoReset;
    bool FStarted = false;
};
