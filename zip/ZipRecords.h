// The byte layout of the zip container as this engine reads and writes it.
// All integers are little-endian; the records are packed, so on Windows they
// can be copied to and from the file as they stand.
#pragma once

#include <cstdint>
#include <vector>

namespace zc {

constexpr uint32_t kLocalHeaderSig = 0x04034B50;        // "PK" 03 04
constexpr uint32_t kCentralDirSig = 0x02014B50;         // "PK" 01 02
constexpr uint32_t kCentralDirEndSig = 0x06054B50;      // "PK" 05 06
constexpr uint32_t kZip64CentralDirEndSig = 0x06064B50; // "PK" 06 06
constexpr uint32_t kZip64LocatorSig = 0x07064B50;       // "PK" 06 07
constexpr uint32_t kDataDescriptorSig = 0x08074B50;     // "PK" 07 08

// The component's alternative container: same records, other signatures.
constexpr uint32_t kAltLocalHeaderSig = 0x05045C61;
constexpr uint32_t kAltCentralDirSig = 0x03025C61;
constexpr uint32_t kAltCentralDirEndSig = 0x06054141;
constexpr uint16_t kAltVersion = 0x4114;
constexpr uint16_t kAltVersionZip64 = 0x412D;

constexpr uint16_t kVersionZip64 = 0x002D;  // 4.5
constexpr uint16_t kVersionOem = 0x0014;    // 2.0, host 0
constexpr uint16_t kVersionAnsi = 0x0B14;   // 2.0, host 11

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8 = 0x0800;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMethodDeflate64 = 9;
constexpr uint16_t kMethodAes = 99;

constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraAes = 0x9901;
constexpr uint16_t kExtraUnicodeName = 0x554E;

constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;

#pragma pack(push, 1)
struct TZcZipLocalHeader {
    uint32_t signature = kLocalHeaderSig;
    uint16_t extractVersion = 0;
    uint16_t genPurposeFlag = 0;
    uint16_t compMethod = 0;
    uint16_t lastModTime = 0;
    uint16_t lastModDate = 0;
    uint32_t crc32 = 0;
    uint32_t compSize = 0;
    uint32_t unCompSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

struct TZcZipCentralDir {
    uint32_t signature = kCentralDirSig;
    uint16_t versionMadeBy = 0;
    uint16_t extractVersion = 0;
    uint16_t genPurposeFlag = 0;
    uint16_t compMethod = 0;
    uint16_t lastModTime = 0;
    uint16_t lastModDate = 0;
    uint32_t crc32 = 0;
    uint32_t compSize = 0;
    uint32_t unCompSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttr = 0;
    uint32_t externalAttr = 0;
    uint32_t relOffsetLH = 0;
};

struct TZcZipCentralDirEnd {
    uint32_t signature = kCentralDirEndSig;
    uint16_t diskNumber = 0;
    uint16_t startDiskNumber = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t entriesCentralDir = 0;
    uint32_t centralDirSize = 0;
    uint32_t offsetStartDir = 0;
    uint16_t commentLength = 0;
};

struct TZcZip64CentralDirEnd {
    uint32_t signature = kZip64CentralDirEndSig;
    uint64_t centralDirEndSize = 44;
    uint16_t versionMadeBy = 45;
    uint16_t versionNeededToExtract = 45;
    uint32_t diskNumber = 0;
    uint32_t startDiskNumber = 0;
    uint64_t entriesOnDisk = 0;
    uint64_t entriesCentralDir = 0;
    uint64_t centralDirSize = 0;
    uint64_t offsetStartDir = 0;
};

struct TZcZip64CentralDirEndLocator {
    uint32_t signature = kZip64LocatorSig;
    uint32_t startDiskNumber = 0;
    uint64_t offsetStartDirEnd = 0;
    uint32_t totalNumberOfDisks = 1;
};

struct TZcZipDataDescriptor {
    uint32_t signature = kDataDescriptorSig;
    uint32_t crc32 = 0;
    uint32_t compSize = 0;
    uint32_t unCompSize = 0;
};
#pragma pack(pop)

static_assert(sizeof(TZcZipLocalHeader) == 30);
static_assert(sizeof(TZcZipCentralDir) == 46);
static_assert(sizeof(TZcZipCentralDirEnd) == 22);
static_assert(sizeof(TZcZip64CentralDirEnd) == 56);
static_assert(sizeof(TZcZip64CentralDirEndLocator) == 20);
static_assert(sizeof(TZcZipDataDescriptor) == 16);

// One block of an extra field; the data is the entry's own copy.
struct TZcExtraFieldDataBlock {
    uint16_t headerID = 0;
    std::vector<uint8_t> data;
    uint16_t dataSize() const { return static_cast<uint16_t>(data.size()); }
};

struct TZcZip64ExtendedInfo {
    uint64_t uncompSize = 0;
    uint64_t compSize = 0;
    uint64_t relOffsetLH = 0;
    uint32_t diskNumberStart = 0;
};

// Fills the zip64 values for the saturated fields of an entry, in the order
// the block stores them; a value is taken only when the block holds all its
// bytes. Returns the number of values read.
int ReadZip64Block(const TZcZipCentralDir& entry, const uint8_t* data, size_t size,
                   TZcZip64ExtendedInfo& info);

// The zip64 block for an entry's saturated fields; empty when none is.
std::vector<uint8_t> BuildZip64Block(const TZcZipCentralDir& entry, const TZcZip64ExtendedInfo& info);

// Parses an extra field into blocks (a block's size is cut to what remains;
// fewer than 4 leftover bytes are dropped).
std::vector<TZcExtraFieldDataBlock> ParseExtraField(const uint8_t* data, size_t size);

// MS-DOS date-times (date in the high 16 bits) and the UTC file times of
// Windows, through local time as zip tools do. Times outside the MS-DOS range
// (before 1980 or after 2107) are clamped to its ends.
uint32_t FileTimeToDosDateTime(uint64_t utcFileTime);
uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time);
uint32_t DosDateTimeNow();

}  // namespace zc
