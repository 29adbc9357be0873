// The commit of an update. An archive file that holds an archive already is
// written anew into a file beside it (what comes before the first changed
// item copied, changed items compressed anew, unchanged ones copied from the
// old file, the directory last), which then replaces it in one rename: the
// old archive stays whole on disk until the new one is complete, so a process
// killed at any point leaves one or the other. A caller's stream or a new
// archive is cut at the first item that changed, with everything after that
// point waiting in a temporary file until the commit is over. Any failure
// puts the archive's bytes and the directory back.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "common/Text.h"
#include "zip/ZipAesTransform.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipStreamIO.h"
#include "zip/ZipUnicodeName.h"
#include "zip/ZipZlib.h"
#include "zip/crypto/ZipRandom.h"

namespace zc {

namespace {

constexpr size_t kCopyPiece = 0x100000;
constexpr uint16_t kLocalZip64Size = 20;  // ID, size, uncompressed and compressed size

void CopyRange(TStream& from, int64_t at, uint64_t count, TStream& to) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(count, kCopyPiece)));
    StreamSeek(from, at);
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        StreamReadBuffer(from, buffer.data(), n);
        StreamWriteBuffer(to, buffer.data(), n);
        count -= n;
    }
}

void CutAt(TStream& s, int64_t position) {
    StreamSetSize(s, position);
    StreamSeek(s, position);
}

// The stored name of a new or renamed entry: the archive's code page when
// the name survives it, else UTF-8 with bit 11. The same bytes go into the
// local header and the directory; a name the 16-bit length cannot hold is
// refused rather than cut.
std::string EncodeWrittenName(const std::wstring& name, bool oem, uint16_t& flags) {
    bool utf8 = false;
    std::string bytes = EncodeStoredName(name, oem && !(flags & kFlagUtf8), utf8);
    if (utf8 || (flags & kFlagUtf8)) {
        bytes = WideToCodePage(name, CP_UTF8);
        flags |= kFlagUtf8;
    }
    if (bytes.size() > 0xFFFF) throw EZcException(kZcNameTooLong, nullptr, {name});
    return bytes;
}

void PutBlock(std::vector<uint8_t>& out, uint16_t id, const std::vector<uint8_t>& data) {
    uint16_t n = static_cast<uint16_t>(data.size());
    const auto* p = reinterpret_cast<const uint8_t*>(&id);
    out.insert(out.end(), p, p + 2);
    p = reinterpret_cast<const uint8_t*>(&n);
    out.insert(out.end(), p, p + 2);
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> LocalZip64(uint64_t uncompSize, uint64_t compSize) {
    std::vector<uint8_t> data(16);
    std::memcpy(data.data(), &uncompSize, 8);
    std::memcpy(data.data() + 8, &compSize, 8);
    std::vector<uint8_t> out;
    PutBlock(out, kExtraZip64, data);
    return out;
}

// zlib's bound for one deflate stream over size bytes (compressBound, in
// 64 bits), with room for an encryption header and authentication code.
uint64_t DeflateWorstCase(uint64_t size) { return size + (size >> 12) + (size >> 14) + (size >> 25) + 13 + 28; }

void RemoveBlocks(std::vector<TZcExtraFieldDataBlock>& blocks, uint16_t id) {
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [id](const auto& b) { return b.headerID == id; }),
                 blocks.end());
}

// The bytes of a data descriptor after an item's data (bit 3): with or
// without its signature, with 32- or 64-bit sizes; 0 when none is found.
size_t DataDescriptorLength(TStream& tail, int64_t at, const TDirItem& old) {
    uint8_t d[24] = {};
    StreamSeek(tail, at);
    size_t got = StreamRead(tail, d, sizeof d);
    auto u32 = [&d](size_t o) {
        uint32_t v;
        std::memcpy(&v, d + o, 4);
        return v;
    };
    auto u64 = [&d](size_t o) {
        uint64_t v;
        std::memcpy(&v, d + o, 8);
        return v;
    };
    size_t base = (got >= 4 && u32(0) == kDataDescriptorSig) ? 4 : 0;
    if (got < base + 12 || u32(base) != old.CentralDir.crc32) return base ? std::min<size_t>(got, 16) : 0;
    if (u32(base + 4) == static_cast<uint32_t>(old.CompressedSize()) &&
        u32(base + 8) == static_cast<uint32_t>(old.UncompressedSize()) && old.CompressedSize() < kSaturated32 &&
        old.UncompressedSize() < kSaturated32)
        return base + 12;
    if (got >= base + 20 && u64(base + 4) == old.CompressedSize() && u64(base + 12) == old.UncompressedSize())
        return base + 20;
    return base + 12;
}

// Releases what WriteItem opened or moved, whatever way it leaves.
class SourceScope {
public:
    explicit SourceScope(TDirItem& item) : item_(item) {}
    ~SourceScope() { Release(); }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

    void Remember(TStream* caller) {
        caller_ = caller;
        saved_ = StreamPosition(*caller);
    }
    std::unique_ptr<TFileStream> file;

    void Release() {
        file.reset();
        if (!caller_) return;
        if (item_.bDestroyStream) {
            item_.OwnedStream.reset();  // the archiver's own copy of the data
            item_.Stream = nullptr;
            item_.bDestroyStream = false;
        } else {
            try {
                StreamSeek(*caller_, saved_);
            } catch (const Exception&) {
                // The caller's stream keeps whatever position it has.
            }
        }
        caller_ = nullptr;
    }

private:
    TDirItem& item_;
    TStream* caller_ = nullptr;
    int64_t saved_ = 0;
};

// Rolls the commit back unless it completed: the directory and the archive
// bytes return to what they were before it.
class CommitScope {
public:
    explicit CommitScope(std::function<void()> rollBack) : rollBack_(std::move(rollBack)) {}
    ~CommitScope() {
        if (done_) return;
        try {
            rollBack_();
        } catch (const Exception&) {
            // The failure that brought us here is the one the caller hears of.
        }
    }
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;
    void Done() { done_ = true; }

private:
    std::function<void()> rollBack_;
    bool done_ = false;
};

}  // namespace

// A local header in the making: its fixed part, the stored name, the extra
// blocks, and whether the sizes may need the zip64 field.
struct TZcItemHeader {
    TZcZipLocalHeader lh;
    std::string name;
    std::vector<uint8_t> extra;
    bool sizesMayOverflow = false;
    // The header's bytes with room for dataSize bytes after them.
    std::vector<uint8_t> Bytes(size_t dataSize) const;
};

std::wstring TZcBaseArchiver::MakeTempFileName(const std::wstring& folder) {
    std::wstring dir = folder.empty() ? FTempDir : folder;
    if (dir.empty()) {
        wchar_t buf[MAX_PATH + 1] = {};
        DWORD n = GetTempPathW(MAX_PATH + 1, buf);
        dir.assign(buf, n);
    }
    wchar_t name[MAX_PATH + 1] = {};
    if (ZcFaultTempFile() || !GetTempFileNameW(dir.c_str(), L"FC", 0, name))
        throw EZcException(kZcCannotCreateFile, this, {dir});
    return name;
}

void TZcBaseArchiver::ApplyUpdate() {
    if (FUpdateCount <= 0) return;
    FUpdateCount = 0;
    if (!DMHandle || !FCompressedStream) return;
    TZcDirManager& dm = *DMHandle;
    TZcDirArray& cdir = *dm.CDir;
    TZcDirArray& rb = *dm.RBCDir;

    FProcessedFileNo = 0;
    FProcessedFileCount = 0;
    FProcessedFilesSize = 0;
    FProcessedFilesTotalSize = 0;
    FProgressCancel = false;
    FProgressEnabled = true;
    int firstModified = -1;
    for (int i = 0; i < cdir.Count(); ++i) {
        const TDirItem& item = *cdir.ItemPtr(i);
        if (!item.Modified) continue;
        ++FProcessedFileCount;
        FProcessedFilesTotalSize += static_cast<int64_t>(item.UncompressedSize());
        if (firstModified < 0) firstModified = i;
    }
    const int common = std::min(cdir.Count(), rb.Count());
    int start = common;
    for (int i = 0; i < common; ++i) {
        if (cdir.ItemPtr(i)->Name != rb.ItemPtr(i)->Name || cdir.ItemPtr(i)->Modified) {
            start = i;
            break;
        }
    }
    const TZcProcessOperation operation = firstModified >= 0 ? cdir.ItemPtr(firstModified)->Operation : poDelete;
    bool cancel = false;
    TriggerOverallProgress(operation, ppStart, 0, cancel);
    FProgressCancel = cancel;
    commitAction_ = fxaIgnore;
    if (FProgressCancel) {
        RollBackUpdate();
        return;
    }
    const bool rewriteSet = IsMultiVolume() && FileOpenMode != kOpenCreate;
    if (rewriteSet && start == cdir.Count() && cdir.Count() == rb.Count() && dm.ArchiveComment == rollbackComment_) {
        // Nothing changed: a set is not written again for nothing.
        TriggerOverallProgress(operation, ppEnd, 100, cancel);
        return;
    }

    // A failed directory write changes the manager's end records; a rollback
    // puts back the ones that describe the restored bytes.
    CommitScope scope([this, &dm, offset = dm.CentralDirOffset, end = dm.CentralDirEnd, end64 = dm.Zip64CentralDirEnd,
                       locator = dm.Zip64CentralDirEndLocator, zip64 = dm.FZip64] {
        RollBackUpdate();
        dm.CentralDirOffset = offset;
        dm.CentralDirEnd = end;
        dm.Zip64CentralDirEnd = end64;
        dm.Zip64CentralDirEndLocator = locator;
        dm.FZip64 = zip64;
    });
    // Where the items that stay as they were are copied from, and the
    // archive offset its first byte stands for.
    TStream* source = nullptr;
    int64_t sourceBase = 0;
    if (rewriteSet) {
        // A set that was opened is written again whole, from its first volume.
        start = 0;
        BeginSetRewrite();
        source = tempTail_.get();
        sourceBase = truncationPoint_;
    } else {
        TStream& archive = *FCompressedStream;
        // The cut: the first rewritten item's header, or where the old
        // directory starts as the directory manager found it (the end
        // record's own offset does not count a prefix that was put in front
        // of the archive later).
        const int64_t cut = start < rb.Count() ? static_cast<int64_t>(rb.ItemPtr(start)->LocalHeaderOffset())
                            : rb.Count() == 0  ? std::min(dm.StubSize, StreamSize(archive))
                                               : dm.CentralDirOffset;
        if (cut > StreamSize(archive)) throw EZcException(kZcArchiveDamaged, this);
        if (ReplacesArchiveFile()) {
            BeginReplacement(cut);
            source = &archive;
        } else {
            CutArchive(cut);
            source = tempTail_.get();
            sourceBase = truncationPoint_;
        }
        FVolumeNumberInfo->SetFirstVolume(true);
    }

    CommitItems(start, *source, sourceBase);
    if (commitAction_ == fxaAbort || FProgressCancel) return;  // the scope rolls back

    // The items of a set may have moved the archive on to another volume.
    dm.SaveDir(true, FCompressedStream);
    if (FOptions->FlushBuffers) {
        if (auto* file = dynamic_cast<THandleStream*>(FCompressedStream)) ZcPlatform().FlushFile(file->Handle());
    }
    if (replacement_) FinishReplacement();
    tempTail_.reset();
    if (!tempTailName_.empty()) DeleteFileW(tempTailName_.c_str());
    tempTailName_.clear();
    ReleaseItemVolumeFile();
    truncationPoint_ = -1;
    if (RewritingSet()) FinishSetRewrite();
    scope.Done();
    RemoveMovedSources();
    TriggerOverallProgress(operation, ppEnd, 100, cancel);
}

bool TZcBaseArchiver::ReplacesArchiveFile() const {
    return !IsCustomStream && !FInMemory && !IsMultiVolume() && ownedStream_ &&
           FCompressedStream == ownedStream_.get() && dynamic_cast<TFileStream*>(FCompressedStream) &&
           StreamSize(*FCompressedStream) > DMHandle->StubSize;
}

void TZcBaseArchiver::BeginReplacement(int64_t cut) {
    // Beside the archive, so the rename that ends the commit stays on one
    // drive and is one step.
    const std::wstring folder = ZcExtractFilePath(FFileName);
    replacementName_ = MakeTempFileName(folder.empty() ? L"." : folder);
    replacement_ = std::make_unique<TFileStream>(replacementName_, fmOpenReadWrite | fmShareExclusive);
    if (cut > 0) CopyRange(*FCompressedStream, 0, static_cast<uint64_t>(cut), *replacement_);
    FCompressedStream = replacement_.get();
    DMHandle->FCompressedStream = FCompressedStream;
}

void TZcBaseArchiver::FinishReplacement() {
    replacement_.reset();
    FCompressedStream = nullptr;
    DMHandle->FCompressedStream = nullptr;
    ownedStream_.reset();
    // The new file takes the old one's attributes (hidden, system, archive).
    const DWORD attributes = GetFileAttributesW(FFileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(replacementName_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const bool replaced = ZcReplaceFile(replacementName_, FFileName);
    if (replaced) replacementName_.clear();
    // The archive is open again: the new one, or the old one when the
    // rename failed (the rollback then removes the new file).
    ownedStream_ = std::make_unique<TFileStream>(FFileName, fmOpenReadWrite | fmShareDenyWrite);
    FCompressedStream = ownedStream_.get();
    DMHandle->FCompressedStream = FCompressedStream;
    if (!replaced) throw EZcException(kZcCannotCreateFile, this, {FFileName});
}

void TZcBaseArchiver::DropReplacement() {
    if (replacementName_.empty()) return;
    // The old archive was never touched: the new file only goes.
    replacement_.reset();
    if (ownedStream_) {
        FCompressedStream = ownedStream_.get();
        if (DMHandle) DMHandle->FCompressedStream = FCompressedStream;
    }
    DeleteFileW(replacementName_.c_str());
    replacementName_.clear();
}

void TZcBaseArchiver::CutArchive(int64_t cut) {
    TStream& archive = *FCompressedStream;
    // Everything from the cut on, the old directory included, is kept
    // until the commit is over, so a rollback can put the archive back
    // byte for byte. The cut counts for a rollback only once that copy
    // is whole.
    tempTailName_ = MakeTempFileName();
    tempTail_ = std::make_unique<TFileStream>(tempTailName_, fmOpenReadWrite | fmShareExclusive);
    CopyRange(archive, cut, static_cast<uint64_t>(StreamSize(archive) - cut), *tempTail_);
    truncationPoint_ = cut;
    CutAt(archive, truncationPoint_);
}

void TZcBaseArchiver::CommitItems(int start, TStream& source, int64_t sourceBase) {
    TZcDirArray& cdir = *DMHandle->CDir;
    TZcDirArray& rb = *DMHandle->RBCDir;
    for (int i = start; i < cdir.Count() && !FProgressCancel;) {
        bool written = true;
        const TDirItem& item = *cdir.ItemPtr(i);
        const bool rewrite = item.Modified && item.Operation != poRename && item.Operation != poChangeComment &&
                             item.Operation != poChangeAttr;
        do {
            commitAction_ = fxaIgnore;
            if (rewrite)
                written = WriteItem(i);
            else
                CopyItem(i, source, sourceBase);
        } while (!written && commitAction_ == fxaRetry);
        if (commitAction_ == fxaAbort || FProgressCancel) return;
        if (written) {
            ++FProcessedFileNo;
            ++i;
            continue;
        }
        int old = -1;
        if (rb.FileExists(cdir.ItemPtr(i)->Name, old)) {
            // An update that failed keeps the item's old entry and data.
            cdir.SetItem(i, rb.GetItem(old));
            CopyItem(i, source, sourceBase);
            ++i;
        } else {
            cdir.DeleteItem(i);
        }
    }
}

void TZcBaseArchiver::RollBackUpdate() {
    if (!DMHandle) return;
    DMHandle->CDir->Assign(*DMHandle->RBCDir);
    DMHandle->ArchiveComment = rollbackComment_;
    DropReplacement();
    if (RewritingSet()) {
        // The old volumes are put back; the temporary file only gathered them.
        RollBackSetRewrite();
    } else {
        if (IsMultiVolume() && truncationPoint_ >= 0) RollBackVolumes();
        if (FCompressedStream && truncationPoint_ >= 0 && tempTail_) {
            CutAt(*FCompressedStream, truncationPoint_);
            CopyRange(*tempTail_, 0, static_cast<uint64_t>(StreamSize(*tempTail_)), *FCompressedStream);
        }
    }
    tempTail_.reset();
    tailPositions_.clear();
    ReleaseItemVolumeFile();
    if (!tempTailName_.empty()) DeleteFileW(tempTailName_.c_str());
    tempTailName_.clear();
    truncationPoint_ = -1;
}

std::unique_ptr<TFileStream> TZcBaseArchiver::OpenSourceFile(const TDirItem& item) {
    if (item.SrcFileName.size() > 259 && item.SrcFileName.find(L"\\\\?\\") == std::wstring::npos)
        throw EZcException(kZcNameTooLong, this, {item.SrcFileName});
    static const unsigned share[] = {fmShareCompat, fmShareExclusive, fmShareDenyWrite, fmShareDenyRead,
                                     fmShareDenyNone};
    try {
        return std::make_unique<TFileStream>(item.SrcFileName, fmOpenRead | share[FOptions->ShareMode]);
    } catch (const EZcException&) {
        throw;
    } catch (const Exception&) {
        throw EZcException(kZcCannotOpenFile, this, {item.SrcFileName});
    }
}

std::vector<uint8_t> TZcItemHeader::Bytes(size_t dataSize) const {
    std::vector<uint8_t> bytes(sizeof lh + name.size() + extra.size() + dataSize);
    uint8_t* at = bytes.data();
    memcpy(at, &lh, sizeof lh);
    at += sizeof lh;
    if (!name.empty()) memcpy(at, name.data(), name.size());
    at += name.size();
    if (!extra.empty()) memcpy(at, extra.data(), extra.size());
    return bytes;
}

void TZcBaseArchiver::PrepareItemHeader(TDirItem& item, bool hasSource, uint64_t size, int64_t headerAt,
                                        TZcItemHeader& header) {
    TZcZipCentralDir& cd = item.CentralDir;
    const bool oem = FOptions->OEMFileNames;
    item.bHugeFile = false;
    item.Zip64ExtInfo = TZcZip64ExtendedInfo{};
    if (!hasSource) {
        cd.compMethod = kMethodStored;
        cd.crc32 = 0;
        cd.compSize = cd.unCompSize = 0;
        item.CompressionMethod = kMethodStored;
    }
    const uint64_t offset = static_cast<uint64_t>(headerAt);
    item.SetLocalHeaderOffset(offset, FZip64Mode == zmAlways);
    // The local header gets a zip64 field whenever the sizes could need
    // one: the worst case of deflate over the whole source decides, not
    // the source size alone.
    const bool sizesMayOverflow = hasSource && (size >= kSaturated32 || FZip64Mode == zmAlways ||
                                                (FZip64Mode != zmDisabled && DeflateWorstCase(size) >= kSaturated32));
    header.sizesMayOverflow = sizesMayOverflow;
    if (sizesMayOverflow) item.bHugeFile = true;
    const uint16_t version =
        item.bHugeFile || size >= kSaturated32 ? kVersionZip64 : (oem ? kVersionOem : kVersionAnsi);
    cd.extractVersion = cd.versionMadeBy = version;
    if (FZip64Mode == zmDisabled && item.bHugeFile)
        throw EZcException(kZcZip64DisabledHuge, this, {item.SrcFileName.empty() ? item.Name : item.SrcFileName});

    // An AES item says 99 in both headers, whatever its data; the method
    // of the data (stored for an empty source) goes into its 0x9901 block.
    const bool aes = hasSource && WritesAes(item);
    const uint16_t actualMethod = size == 0 ? kMethodStored : item.CompressionMethod;
    TZcZipLocalHeader& lh = header.lh;
    lh.extractVersion = version;
    lh.genPurposeFlag = cd.genPurposeFlag;
    lh.compMethod = aes ? kMethodAes : cd.compMethod;
    lh.lastModTime = cd.lastModTime;
    lh.lastModDate = cd.lastModDate;
    lh.crc32 = cd.crc32;
    lh.unCompSize = sizesMayOverflow ? kSaturated32 : static_cast<uint32_t>(size);
    lh.nameLength = static_cast<uint16_t>(header.name.size());

    // Blocks this writer makes are made again at every attempt, never
    // appended twice.
    RemoveBlocks(item.ExtraFields, kExtraZip64);
    RemoveBlocks(item.ExtraFields, kExtraUnicodeName);
    RemoveBlocks(item.ExtraFields, kExtraAes);
    std::vector<uint8_t>& extra = header.extra;
    if (sizesMayOverflow) extra.resize(kLocalZip64Size);
    if (FUnicodeFilenames) {
        TUnicodeExtendedInfo u;
        u.SetName(item.Name);
        TZcExtraFieldDataBlock b{kExtraUnicodeName, u.Save()};
        PutBlock(extra, b.headerID, b.data);
        item.ExtraFields.push_back(std::move(b));
    }
    if (aes) {
        TZcExtraFieldDataBlock b = MakeAesTransform(item, Encryption, actualMethod)->GetExtraFieldData();
        PutBlock(extra, b.headerID, b.data);
        item.ExtraFields.push_back(std::move(b));
    }
    if (extra.size() > 0xFFFF) throw EZcException(kZcNameTooLong, this, {item.Name});
    lh.extraLength = static_cast<uint16_t>(extra.size());
}

TZcBaseArchiver::TItemDataResult TZcBaseArchiver::WriteItemData(TStream* src, uint64_t size, TStream& output,
                                                                int64_t headerAt, TDirItem& item,
                                                                TZcItemHeader& header) {
    TZcZipCentralDir& cd = item.CentralDir;
    TZcZipLocalHeader& lh = header.lh;
    // An item that fits one chunk is made in memory first, so its header
    // goes out once, with its sizes, in one write with its data: many
    // small files cost far fewer calls on the archive.
    const bool inMemory = src && !header.sizesMayOverflow &&
                          size <= static_cast<uint64_t>(CompressionModeBufferSize(item.CompressionMode));
    if (inMemory) {
        TMemoryStream data;
        if (!CompressItem(*src, size, data, item)) return idNothingWritten;
        lh.crc32 = cd.crc32;
        lh.compMethod = cd.compMethod;
        lh.compSize = cd.compSize;
        const size_t dataSize = static_cast<size_t>(data.Size());
        std::vector<uint8_t> bytes = header.Bytes(dataSize);
        if (dataSize) memcpy(bytes.data() + bytes.size() - dataSize, data.Memory(), dataSize);
        return WriteOutput(output, bytes.data(), bytes.size(), headerAt) ? idWritten : idCutBack;
    }
    const std::vector<uint8_t> bytes = header.Bytes(0);
    StreamWriteBuffer(output, bytes.data(), bytes.size());
    if (!src) return idWritten;
    // Cancelled: nothing of the item stays.
    if (!CompressItem(*src, size, output, item)) return idCutBack;
    lh.crc32 = cd.crc32;
    lh.compMethod = cd.compMethod;
    lh.compSize = header.sizesMayOverflow ? kSaturated32 : cd.compSize;
    const int64_t end = StreamPosition(output);
    StreamSeek(output, headerAt);
    StreamWriteBuffer(output, &lh, sizeof lh);
    if (header.sizesMayOverflow) {
        StreamSeek(output, headerAt + static_cast<int64_t>(sizeof lh + header.name.size()));
        std::vector<uint8_t> z64 = LocalZip64(item.UncompressedSize(), item.CompressedSize());
        StreamWriteBuffer(output, z64.data(), z64.size());
    }
    StreamSeek(output, end);
    return idWritten;
}

bool TZcBaseArchiver::WriteItem(int index) {
    UpdateCompressionMethod();
    TZcDirArray& cdir = *DMHandle->CDir;
    TDirItem& item = *cdir.ItemPtr(index);
    TStream& archive = *FCompressedStream;
    const std::wstring progressName = (item.Operation == poAdd || item.Operation == poMove) && !item.SrcFileName.empty()
                                          ? item.SrcFileName
                                          : item.Name;
    bool cancel = false;
    TriggerFileProgress(progressName, item.Operation, 0, ppStart, cancel);
    if (cancel) {
        FProgressCancel = true;
        return false;
    }
    // An item of a split or spanned set is made whole in a file first;
    // only then is it copied onto the volumes, its header kept on one.
    TStream* whole = IsMultiVolume() ? &ItemVolumeFile() : nullptr;
    TStream& output = whole ? *whole : archive;
    bool copyingToVolumes = false;
    const int64_t headerAt = StreamPosition(output);
    SourceScope source(item);
    try {
        TZcItemHeader header;
        header.name = EncodeWrittenName(item.Name, FOptions->OEMFileNames, item.CentralDir.genPurposeFlag);
        TStream* src = nullptr;
        uint64_t size = 0;
        if (!item.IsFolder()) {
            if (item.Stream) {
                src = item.Stream;
                source.Remember(src);
                StreamSeek(*src, item.Position);
                size = item.UncompressedSize();
            } else {
                source.file = OpenSourceFile(item);
                src = source.file.get();
                size = static_cast<uint64_t>(StreamSize(*src));
            }
        }
        PrepareItemHeader(item, src != nullptr, size, headerAt, header);
        const TItemDataResult written = WriteItemData(src, size, output, headerAt, item, header);
        if (written != idWritten) {
            source.Release();
            if (written == idCutBack) CutAt(output, headerAt);
            return false;
        }
        if (whole) {
            copyingToVolumes = true;
            if (!CopyItemToVolumes(
                    output, static_cast<int64_t>(sizeof header.lh + header.name.size() + header.extra.size()), item)) {
                commitAction_ = fxaAbort;
                return false;
            }
            copyingToVolumes = false;
        }
        // The directory holds the name exactly as the local header does.
        item.StoredName = header.name;
        source.Release();
        FProcessedFilesSize += static_cast<int64_t>(size);
        bool endCancel = false;
        TriggerFileProgress(progressName, item.Operation, 100, ppEnd, endCancel);
        if (endCancel) FProgressCancel = true;
        return true;
    } catch (const EZcException& e) {
        // Part of the item may be on the volumes already: the commit fails.
        if (copyingToVolumes) throw;
        source.Release();
        // A failed item leaves nothing behind that a later rebuild could take
        // for an entry.
        CutAt(output, headerAt);
        TriggerProcessFileFailure(item.Operation == poUpdate ? item.Name
                                  : item.SrcFileName.empty() ? item.Name
                                                             : item.SrcFileName,
                                  item.Operation, e.NativeError, e.ErrorCode, e.Message(), commitAction_);
        return false;
    }
}

bool TZcBaseArchiver::CompressItem(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item) {
    TZcZipCentralDir& cd = item.CentralDir;
    uint64_t compSize = 0, read = 0;
    uint32_t crc = 0;
    const bool encrypted = (cd.genPurposeFlag & kFlagEncrypted) != 0;
    ZipKeys keys;
    std::unique_ptr<TAESCryptoTransform> aes;
    if (encrypted && WritesAes(item)) {
        // A fresh salt from the system's random source for every item: no
        // two items share keys or key stream.
        aes = MakeAesTransform(item, Encryption, sourceSize == 0 ? kMethodStored : item.CompressionMethod);
        cd.compMethod = kMethodAes;
        item.ZcEncryptionAlgorithm = FZcCryptoAlgorithm;
        aes->GenerateKey(item.Password);
        if (!WriteAesBlock(output, aes->GetFileStorageStartBlock(), aes->GetFileStorageStartBlockSize(), compSize))
            return false;
    } else if (encrypted) {
        WriteEncryptionHeader(source, sourceSize, output, item, compSize, keys);
    }
    const uint64_t header = compSize;
    if (!CompressItemData(source, sourceSize, output, item, encrypted && !aes ? &keys : nullptr, compSize, read, crc,
                          aes.get())) {
        if (FProgressCancel) return false;
        throw EZcException(kZcBadCompressedSize, this, {std::to_wstring(sourceSize), std::to_wstring(read)});
    }
    compSize += header;
    const bool always = FZip64Mode == zmAlways;
    if (compSize >= kSaturated32 || always) {
        item.bHugeFile = true;
        cd.compSize = kSaturated32;
    } else {
        cd.compSize = static_cast<uint32_t>(compSize);
    }
    item.Zip64ExtInfo.compSize = compSize;
    if (sourceSize >= kSaturated32 || always) {
        item.bHugeFile = true;
        cd.unCompSize = kSaturated32;
    } else {
        cd.unCompSize = static_cast<uint32_t>(sourceSize);
    }
    item.Zip64ExtInfo.uncompSize = sourceSize;
    cd.crc32 = crc;
    if (item.bHugeFile && FZip64Mode == zmDisabled)
        throw EZcException(kZcZip64Disabled, this, {item.SrcFileName.empty() ? item.Name : item.SrcFileName});
    if (sourceSize == 0) {
        if (!aes) cd.compMethod = kMethodStored;
        item.CompressionMethod = kMethodStored;
    }
    return true;
}

bool TZcBaseArchiver::CompressItemData(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item,
                                       ZipKeys* keys, uint64_t& compSize, uint64_t& read, uint32_t& crc,
                                       TAESCryptoTransform* aes) {
    // An AES entry says 99: the item's own method tells whether to deflate.
    const uint16_t method = aes ? item.CompressionMethod : item.CentralDir.compMethod;
    const bool deflating = method != kMethodStored && sourceSize > 0;
    const size_t block =
        static_cast<size_t>(std::min<uint64_t>(sourceSize, CompressionModeBufferSize(item.CompressionMode)));
    std::vector<uint8_t> in(std::max<size_t>(block, 1));
    std::vector<uint8_t> out(deflating ? (block + block / 10 + 12 + 255) / 256 * 256 + 64 : 0);
    // A raw stream: the zip item holds deflate data without zlib's header
    // and trailer. One stream serves every item of the archiver.
    if (deflating) {
        if (!deflater_) deflater_ = std::make_unique<DeflateStream>();
        deflater_->Begin(item.CompressionMode);
    }
    z_stream dummy{};
    z_stream& z = deflating ? deflater_->z() : dummy;
    uint32_t running = 0xFFFFFFFF;
    compSize = 0;
    read = 0;
    FProgressMax = static_cast<int64_t>(sourceSize);
    while (read < sourceSize) {
        FProgress = static_cast<int64_t>(read);
        if (FProgressEnabled) {
            bool cancel = false;
            TriggerFileProgress(item.SrcFileName.empty() ? item.Name : item.SrcFileName, item.Operation,
                                static_cast<double>(read) / static_cast<double>(sourceSize) * 100, ppProcess, cancel);
            if (!cancel) {
                double overall = FProcessedFilesTotalSize > 0 ? static_cast<double>(FProcessedFilesSize + FProgress) /
                                                                    static_cast<double>(FProcessedFilesTotalSize) * 100
                                                              : 50;
                TriggerOverallProgress(item.Operation, ppProcess, overall, cancel);
            }
            if (cancel) {
                FProgressCancel = true;
                break;
            }
        }
        size_t want = static_cast<size_t>(std::min<uint64_t>(block, sourceSize - read));
        size_t got = StreamRead(source, in.data(), want);
        if (got == 0) break;
        read += got;
        CRC32UpdateInPlace(in.data(), got, running);
        const bool last = read >= sourceSize || got < want;
        if (!deflating) {
            if (keys) ZipEncryptRange(got, 0, in.data(), *keys);
            if (aes) aes->EncryptBuffer(in.data(), 0, static_cast<int>(got), in.data(), 0);
            if (!WriteOutput(output, in.data(), got)) break;
            compSize += got;
        } else {
            // Deflate is driven until it has taken the whole chunk and, for
            // the last one, finished the stream: no output buffer size is
            // assumed to be enough.
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(got);
            const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
            bool failed = false;
            for (;;) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                int rc = CheckCompressResult(deflate(&z, flush));
                size_t produced = out.size() - z.avail_out;
                if (keys && produced) ZipEncryptRange(produced, 0, out.data(), *keys);
                if (aes && produced) aes->EncryptBuffer(out.data(), 0, static_cast<int>(produced), out.data(), 0);
                if (produced && !WriteOutput(output, out.data(), produced)) {
                    failed = true;
                    break;
                }
                compSize += produced;
                if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
            }
            if (failed) break;
        }
        if (got < want) break;
    }
    crc = ~running;
    // The authentication code of everything written follows the data.
    return read == sourceSize && !FProgressCancel &&
           (!aes || WriteAesBlock(output, aes->GetFileStorageEndBlock(), aes->GetFileStorageEndBlockSize(), compSize));
}

void TZcBaseArchiver::WriteEncryptionHeader(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item,
                                            uint64_t& compSize, ZipKeys& keys) {
    // The header's last bytes are the CRC's, so the whole source is read
    // once first; it is then read again from where the item starts.
    const int64_t start = StreamPosition(source);
    std::vector<uint8_t> buffer(static_cast<size_t>(
        std::max<uint64_t>(1, std::min<uint64_t>(sourceSize, CompressionModeBufferSize(item.CompressionMode)))));
    uint32_t crc = 0xFFFFFFFF;
    for (uint64_t left = sourceSize; left > 0;) {
        size_t got = StreamRead(source, buffer.data(), static_cast<size_t>(std::min<uint64_t>(left, buffer.size())));
        if (got == 0) break;
        CRC32UpdateInPlace(buffer.data(), got, crc);
        left -= got;
    }
    crc = ~crc;
    StreamSeek(source, start);
    // Ten bytes from the system's random source: two items never share a
    // header, whatever the clock says.
    uint8_t header[12];
    ZcRandomBytes(header, 10);
    header[10] = static_cast<uint8_t>(crc >> 16);
    header[11] = static_cast<uint8_t>(crc >> 24);
    ZipKeysInit(item.Password, keys);
    for (uint8_t& b : header) ZipEncryptByte(b, keys);
    if (!WriteOutput(output, header, sizeof header)) throw EZcException(kZcDiskFull, this);
    compSize = sizeof header;
}

void TZcBaseArchiver::CopyItem(int index, TStream& tail, int64_t truncationPoint) {
    TZcDirArray& cdir = *DMHandle->CDir;
    TZcDirArray& rb = *DMHandle->RBCDir;
    TDirItem& item = *cdir.ItemPtr(index);
    const bool renamed = item.Modified && item.Operation == poRename;
    int old = -1;
    if (!rb.FileExists(renamed ? item.OldName : item.Name, old)) throw EZcException(kZcNoOldEntry, this);
    const TDirItem oldItem = rb.GetItem(old);

    // Where the old item waits: behind the cut, or, for a set written
    // again, where the gathering put it.
    const int64_t at = tailPositions_.empty() ? static_cast<int64_t>(oldItem.LocalHeaderOffset()) - truncationPoint
                                              : tailPositions_[static_cast<size_t>(old)];
    if (at < 0) throw EZcException(kZcArchiveDamaged, this);
    TZcZipLocalHeader lh;
    StreamSeek(tail, at);
    StreamReadBuffer(tail, &lh, sizeof lh);
    if (!IsItemsLocalHeader(tail, at, lh, oldItem)) throw EZcException(kZcArchiveDamaged, this);
    const int64_t dataAt = at + 30 + lh.nameLength + lh.extraLength;
    uint64_t dataLength = oldItem.CompressedSize();
    // A data descriptor belongs to the item: its local header says the
    // sizes follow the data.
    if (oldItem.CentralDir.genPurposeFlag & kFlagDataDescriptor)
        dataLength += DataDescriptorLength(tail, dataAt + static_cast<int64_t>(dataLength), oldItem);
    if (dataAt + static_cast<int64_t>(dataLength) > StreamSize(tail)) throw EZcException(kZcArchiveDamaged, this);

    // An item of a split or spanned set is made whole in a file first, as
    // a written one is, and goes onto the volumes with its header kept on one.
    TStream* whole = IsMultiVolume() ? &ItemVolumeFile() : nullptr;
    TStream& output = whole ? *whole : *FCompressedStream;
    const uint64_t offset = static_cast<uint64_t>(StreamPosition(output));
    item.SetLocalHeaderOffset(offset, item.CentralDir.relOffsetLH == kSaturated32);

    int64_t headerLength = 30 + lh.nameLength + lh.extraLength;
    if (!renamed) {
        CopyRange(tail, at, static_cast<uint64_t>(headerLength) + dataLength, output);
    } else {
        const std::string name = EncodeWrittenName(item.Name, FOptions->OEMFileNames, item.CentralDir.genPurposeFlag);
        const bool zip64 = lh.unCompSize == kSaturated32 || lh.compSize == kSaturated32;
        std::vector<uint8_t> extra;
        if (zip64) extra = LocalZip64(oldItem.UncompressedSize(), oldItem.CompressedSize());
        for (const auto& b : item.ExtraFields)
            if (b.headerID != kExtraZip64) PutBlock(extra, b.headerID, b.data);
        if (extra.size() > 0xFFFF) throw EZcException(kZcNameTooLong, this, {item.Name});
        lh.genPurposeFlag = item.CentralDir.genPurposeFlag;
        lh.nameLength = static_cast<uint16_t>(name.size());
        lh.extraLength = static_cast<uint16_t>(extra.size());
        StreamWriteBuffer(output, &lh, sizeof lh);
        StreamWriteBuffer(output, name.data(), name.size());
        if (!extra.empty()) StreamWriteBuffer(output, extra.data(), extra.size());
        CopyRange(tail, dataAt, dataLength, output);
        item.StoredName = name;
        headerLength = static_cast<int64_t>(sizeof lh + name.size() + extra.size());
    }
    if (whole && !CopyItemToVolumes(*whole, headerLength, item)) commitAction_ = fxaAbort;
}

}  // namespace zc
