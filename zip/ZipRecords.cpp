/*
 * Reads and writes the zip64 extra block for an entry's saturated central directory fields, splits
 * an extra field into its blocks, and converts between MS-DOS date-times and Windows UTC file
 * times through local time. ReadZip64Block and BuildZip64Block test the same four fields in the
 * same order, so a block built for an entry reads back into the same values.
 */
#include "zip/ZipRecords.h"

#include <windows.h>

#include <cstring>

namespace zc {

namespace {
uint64_t Read64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void Append(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
}  // namespace

// A short block stops at the first value whose bytes are missing. Earlier values stay filled, and
// later ones keep what info held before. Example: both sizes saturated and size 12 gives
// uncompSize, then 4 + 8 > 12, so it returns 1.
int ReadZip64Block(const TZcZipCentralDir& entry, const uint8_t* data, size_t size,
                   TZcZip64ExtendedInfo& info) {
    size_t pos = 0;
    int taken = 0;
    if (entry.unCompSize == kSaturated32) {
        if (pos + 8 > size) return taken;
        info.uncompSize = Read64(data + pos);
        pos += 8;
        ++taken;
    }
    if (entry.compSize == kSaturated32) {
        if (pos + 8 > size) return taken;
        info.compSize = Read64(data + pos);
        pos += 8;
        ++taken;
    }
    if (entry.relOffsetLH == kSaturated32) {
        if (pos + 8 > size) return taken;
        info.relOffsetLH = Read64(data + pos);
        pos += 8;
        ++taken;
    }
    if (entry.diskNumberStart == kSaturated16) {
        if (pos + 4 > size) return taken;
        // The disk number is the last value, so pos is not advanced.
        std::memcpy(&info.diskNumberStart, data + pos, 4);
        ++taken;
    }
    return taken;
}

std::vector<uint8_t> BuildZip64Block(const TZcZipCentralDir& entry, const TZcZip64ExtendedInfo& info) {
    std::vector<uint8_t> body;
    if (entry.unCompSize == kSaturated32) Append(body, &info.uncompSize, 8);
    if (entry.compSize == kSaturated32) Append(body, &info.compSize, 8);
    if (entry.relOffsetLH == kSaturated32) Append(body, &info.relOffsetLH, 8);
    if (entry.diskNumberStart == kSaturated16) Append(body, &info.diskNumberStart, 4);
    // With no saturated field, no block is written at all, not even an empty header.
    if (body.empty()) return body;
    std::vector<uint8_t> out;
    uint16_t id = kExtraZip64, n = static_cast<uint16_t>(body.size());
    Append(out, &id, 2);
    Append(out, &n, 2);
    Append(out, body.data(), body.size());
    return out;
}

std::vector<TZcExtraFieldDataBlock> ParseExtraField(const uint8_t* data, size_t size) {
    std::vector<TZcExtraFieldDataBlock> blocks;
    size_t pos = 0;
    // take is never more than size - pos, so pos never passes size and the subtraction cannot
    // wrap. Example: size 10 with a block claiming 20 bytes gives a 4-byte header and 6 bytes, and
    // the loop ends.
    while (size - pos >= 4) {
        TZcExtraFieldDataBlock b;
        uint16_t n;
        std::memcpy(&b.headerID, data + pos, 2);
        std::memcpy(&n, data + pos + 2, 2);
        pos += 4;
        size_t take = n < size - pos ? n : size - pos;
        b.data.assign(data + pos, data + pos + take);
        pos += take;
        blocks.push_back(std::move(b));
    }
    return blocks;
}

uint32_t FileTimeToDosDateTime(uint64_t utcFileTime) {
    FILETIME utc, local;
    utc.dwLowDateTime = static_cast<DWORD>(utcFileTime);
    utc.dwHighDateTime = static_cast<DWORD>(utcFileTime >> 32);
    SYSTEMTIME st;
    // A failed conversion gives the same earliest stamp as a year before 1980.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return 0x00210000;
    if (st.wYear < 1980) return 0x00210000;  // 1980-01-01 00:00:00
    if (st.wYear > 2107) return 0xFF9FBF7D;  // 2107-12-31 23:59:58
    uint32_t date = ((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay;
    // Seconds are stored halved, so 59 becomes 29 and an odd second is lost.
    uint32_t time = (st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2);
    return (date << 16) | time;
}

uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time) {
    FILETIME local, utc;
    if (!::DosDateTimeToFileTime(date, time, &local)) {
        // An invalid stamp (day 0, month 13 ...) falls back to 1980-01-01.
        ::DosDateTimeToFileTime(0x21, 0, &local);
    }
    LocalFileTimeToFileTime(&local, &utc);
    return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

uint32_t DosDateTimeNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The current time takes the same UTC-to-local path as stored file times.
    return FileTimeToDosDateTime((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

}  // namespace zc
