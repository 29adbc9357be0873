// The Unicode name block (extra field 0x554E): "NUCX", a 32-bit count of
// UTF-16 code units, then the name with "/" separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/Streams.h"

namespace zc {

constexpr uint32_t kUnicodeNameSignature = 0x5843554E;  // "NUCX"

class TUnicodeExtendedInfo {
public:
    // True when the data is a valid block; the count must fit the block
    // (8 + 2n <= size), otherwise the block is ignored and the byte name stays.
    bool Load(const uint8_t* data, size_t size);
    // The block's data (without header ID and size): signature, count, text.
    std::vector<uint8_t> Save() const;
    // The same over a stream holding the block's data from position 0.
    bool LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& name) { FName = name; }
    int32_t AdditionalSignature() const { return FAdditionalSignature; }

private:
    std::wstring FName;
    int32_t FAdditionalSignature = 0;
};

}  // namespace zc
