/*
 * Reads and writes the Unicode name block: a 4-byte signature, a 32-bit count of code units, then
 * 2 bytes per unit, copied raw in the platform's byte order. Save emits exactly 8 + 2n bytes,
 * which Load accepts back.
 */
#include "zip/ZipUnicodeName.h"

#include <cstring>

#include "zip/ZipStreamIO.h"

namespace zc {

bool TUnicodeExtendedInfo::Load(const uint8_t* data, size_t size) {
    if (size < 8) return false;
    std::memcpy(&FAdditionalSignature, data, 4);
    if (static_cast<uint32_t>(FAdditionalSignature) != kUnicodeNameSignature) return false;
    uint32_t n;
    std::memcpy(&n, data + 4, 4);
    // The check is written as a division so a huge count cannot overflow; a 20-byte block allows
    // at most 6 units.
    if (n > (size - 8) / 2) return false;
    std::wstring name(n, L'\0');
    std::memcpy(name.data(), data + 8, 2 * static_cast<size_t>(n));
    FName = std::move(name);
    return true;
}

std::vector<uint8_t> TUnicodeExtendedInfo::Save() const {
    std::vector<uint8_t> out(8 + 2 * FName.size());
    uint32_t sig = kUnicodeNameSignature, n = static_cast<uint32_t>(FName.size());
    std::memcpy(out.data(), &sig, 4);
    std::memcpy(out.data() + 4, &n, 4);
    if (n) std::memcpy(out.data() + 8, FName.data(), 2 * static_cast<size_t>(n));
    return out;
}

bool TUnicodeExtendedInfo::LoadFromStream(TStream& stream) {
    std::vector<uint8_t> data(static_cast<size_t>(StreamSize(stream)));
    StreamSeek(stream, 0);
    // The vector is shrunk to what was actually read, so a short read is checked as a smaller
    // block.
    data.resize(StreamRead(stream, data.data(), data.size()));
    return Load(data.data(), data.size());
}

void TUnicodeExtendedInfo::SaveToStream(TStream& stream) const {
    std::vector<uint8_t> data = Save();
    StreamWriteBuffer(stream, data.data(), data.size());
}

}  // namespace zc
