// A COM stream over the bytes of a toolkit stream, for APIs that read an
// IStream (GDI+ images).
#pragma once

#include <objidl.h>

#include "toolkit/core/Streams.h"

// Copies the stream's bytes from its position to its end into a memory
// IStream positioned at 0. The adapter holds one reference and releases it.
class TStreamAdapter {
public:
    explicit TStreamAdapter(TStream& stream);
    ~TStreamAdapter();
    TStreamAdapter(const TStreamAdapter&) = delete;
    TStreamAdapter& operator=(const TStreamAdapter&) = delete;

    IStream* Stream() const { return stream_; }
    // Hands the reference to the caller, who releases it.
    IStream* Detach();

private:
    IStream* stream_ = nullptr;
};
