// A stream without storage: whatever is written is taken and dropped. Testing
// an item decompresses into it, so no item's size costs memory.
#pragma once

#include "toolkit/core/Streams.h"

namespace zc {

class TNullStream : public TStream {
public:
    int32_t Read(void*, int32_t count) override { return count; }
    int32_t Write(const void*, int32_t count) override { return count; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Size() override { return 0; }
    void SetSize(int64_t) override {}
};

}  // namespace zc
