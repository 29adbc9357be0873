// The central directory of the open archive in memory, and its way between
// the archive stream and memory: finding the end records, reading every entry,
// detecting a prefix (a self-extractor program) in front of the archive,
// rebuilding a missing or damaged directory from the local headers, and
// writing the directory back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Streams.h"
#include "zip/ZipHashedList.h"
#include "zip/ZipRecords.h"
#include "zip/ZipTypes.h"

namespace zc {

class TZcBaseArchiver;
class TZcSignatureScan;

struct TDirItem {
    TZcZipCentralDir CentralDir;
    std::wstring Name;     // "/" separators
    std::wstring OldName;  // previous name during a rename
    // The name bytes as the archive holds them (or as the commit wrote them);
    // the directory is written with these, so names that do not survive a
    // decode and encode keep matching their local headers. Empty for a new or
    // renamed entry, whose name is encoded when it is written.
    std::string StoredName;
    std::string Comment;
    std::vector<TZcExtraFieldDataBlock> ExtraFields;  // all blocks in file order, zip64 included
    TZcCryptoAlgorithm ZcEncryptionAlgorithm = caPkzipClassic;
    bool bHugeFile = false;
    TZcZip64ExtendedInfo Zip64ExtInfo;
    bool Modified = false;
    std::string Password;
    TStream* Stream = nullptr;
    bool bDestroyStream = false;
    // Holds Stream when the archiver owns it (bDestroyStream).
    std::shared_ptr<TStream> OwnedStream;
    int64_t Position = 0;
    bool Tagged = false;
    std::wstring SrcFileName;
    uint16_t CompressionMethod = 0;
    uint8_t CompressionMode = 0;
    TZcProcessOperation Operation = poAdd;
    bool UseOldRijndael = false;

    // The values with the zip64 ones put in for saturated fields.
    uint64_t CompressedSize() const;
    uint64_t UncompressedSize() const;
    uint64_t LocalHeaderOffset() const;
    // Stores the offset in the 32-bit field, or saturates that field and
    // keeps the offset in the zip64 one when it does not fit or zip64 is
    // asked for.
    void SetLocalHeaderOffset(uint64_t offset, bool zip64);
    bool IsFolder() const;
};

// Whether stream holds the item's own local header at position at, lh being
// the 30 bytes read there: a local-header signature and the item's name. A
// copied item is checked so before an offset to it is written.
bool IsItemsLocalHeader(TStream& stream, int64_t at, const TZcZipLocalHeader& lh, const TDirItem& item);

// Whether the stream starts with the marker of a split or spanned set's first
// volume ("PK" 07 08 in front of its first local header).
bool StartsWithSplitMarker(TStream& stream);

class TZcDirArray : public TObject {
public:
    TZcDirArray() = default;
    ~TZcDirArray() override { Clear(); }

    int Count() const { return ItemCount; }
    void SetCount(int value);
    TDirItem GetItem(int index) const;
    void SetItem(int index, const TDirItem& item);
    TDirItem* ItemPtr(int index);
    const TDirItem* ItemPtr(int index) const;
    void Clear();
    void Assign(const TZcDirArray& other);
    void Append(const TZcDirArray& other);
    void DeleteItem(int index);
    void ClearTags();
    bool FileExists(const std::wstring& fileName, int& itemNo) const;
    void SetItemName(int index, const std::wstring& name);
    const TZcHashedStringList& Names() const { return FItemNamesList; }

private:
    std::vector<TDirItem> FItems;
    TZcHashedStringList FItemNamesList;
    int AllocBy = 500;
    int MaxAllocBy = 10000;
    int ItemCount = 0;
};

class TZcDirManager : public TObject {
public:
    TZcDirManager(TStream* stream, bool create, TZcBaseArchiver* arc);
    ~TZcDirManager() override = default;

    void LoadDir();
    void SaveDir(bool recreateCDirEnd, TStream* stream);
    // Appends (or puts in place of an entry of the same name) every tagged
    // entry of other, whose item data was copied to dataStart in this archive.
    void MergeWith(TZcDirManager& other, int64_t dataStart);
    void ApplyStubOffset(uint64_t shift);
    bool HasCentralDirEnd();
    bool IsSFXArchive() const;
    bool IsEncrypted() const;
    // An entry of the alternative container: its own end record was found
    // and the entry carries the container's version. Only such entries skip
    // the CRC check and the AES block.
    bool IsAltEntry(const TDirItem& item) const;

    TStream* FCompressedStream = nullptr;
    bool FCreate = false;
    bool FIsCustomStream = false;
    TZcBaseArchiver* FArc = nullptr;
    std::unique_ptr<TZcDirArray> RBCDir;
    std::unique_ptr<TZcDirArray> CDir;
    std::string ArchiveComment;
    TZcZip64CentralDirEndLocator Zip64CentralDirEndLocator;
    TZcZip64CentralDirEnd Zip64CentralDirEnd;
    TZcZipCentralDirEnd CentralDirEnd;
    int64_t StubSize = 0;
    bool FZip64 = false;
    bool Aborted = false;
    int64_t CentralDirOffset = 0;
    // The end record found was the zip one (not the alternative format).
    bool ZipEndRecord = true;
    // The directory in memory was rebuilt from the local headers.
    bool Rebuilt = false;

private:
    void ResetCentralDirEnd();
    // A self-extractor program in front of a new archive.
    void CopyStub(const std::wstring& stubFile);
    // Finds the end record nearest the end of the stream that validates;
    // its position, or -1.
    int64_t FindCentralDirEnd(uint32_t signature);
    void ReadEntries(int64_t dirStart, uint64_t dirSize, uint32_t count);
    void ParseEntries(const std::vector<uint8_t>& dir, uint32_t count);
    // One directory record: the 46 bytes, name, extra blocks and comment.
    void AppendEntryRecord(TDirItem& item, bool oem, std::vector<uint8_t>& out);
    // The directory of a split or spanned set (ZipVolumes.cpp): read from
    // the volume where it starts, written through the archiver's volumes.
    void LoadVolumeDir(int firstVolume, int lastVolume);
    void SaveDirToVolumes();
    void ParseExtraFields(TDirItem& item, int index, const uint8_t* extra, size_t size);
    void DetectStub();
    void RebuildFromLocalHeaders();
    bool LocalHeaderMatches(TZcSignatureScan& scan, int64_t pos, const TDirItem& item);
    // A local header at pos with the item's name: its own header.
    bool HeaderNamesItem(TZcSignatureScan& scan, int64_t pos, const TDirItem& item);
    std::wstring DecodeName(const std::string& bytes, uint16_t flags) const;
};

}  // namespace zc
