/*
 * Copies what remains of a toolkit stream into a memory IStream; the destructor releases its one
 * reference unless Detach hands it over.
 */
#include "toolkit/core/StreamAdapter.h"

#include <shlwapi.h>

#include <vector>

TStreamAdapter::TStreamAdapter(TStream& stream) {
    int64_t count = stream.Size() - stream.Position();
    // A stream at or past its end gives an empty memory stream made from null.
    std::vector<uint8_t> bytes(static_cast<size_t>(count > 0 ? count : 0));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream_ = SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream_) throw EOutOfResources(L"Cannot create a memory stream");
}

TStreamAdapter::~TStreamAdapter() {
    if (stream_) stream_->Release();
}

IStream* TStreamAdapter::Detach() {
    IStream* s = stream_;
    stream_ = nullptr;
    return s;
}
