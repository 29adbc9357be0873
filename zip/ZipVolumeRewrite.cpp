// An update of a split or spanned set that this opening read rather than
// made. Its items lie on volumes that are full or closed disks, so nothing
// can be rewritten in place: every old item (local header, data and data
// descriptor) is gathered into the commit's temporary file, and the whole set
// is written again from its first volume, the unchanged items copied from
// there. The old volumes of a split set wait under temporary names until the
// new set is complete, so a failure puts them back as they were; a spanned
// set goes onto blank disks, its old disks only read.
#include <windows.h>

#include <algorithm>

#include "zip/ZipArchiver.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipNames.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

uint32_t DiskOf(const TDirItem& item) {
    return item.CentralDir.diskNumberStart == kSaturated16 ? item.Zip64ExtInfo.diskNumberStart
                                                           : item.CentralDir.diskNumberStart;
}

// A name of the system's own making in the volume's folder, so the old
// volume is only renamed, never copied across drives.
std::wstring BackupNameBeside(const std::wstring& volume) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(ZcExtractFilePath(volume).c_str(), L"FC", 0, name)) return {};
    return name;
}

}  // namespace

void TZcBaseArchiver::BeginSetRewrite() {
    TZcDirManager& dm = *DMHandle;
    const TZcDirArray& rb = *dm.RBCDir;
    const int last = FVolumeNumberInfo->LastVolumeNumber();

    tempTailName_ = MakeTempFileName();
    tempTail_ = std::make_unique<TFileStream>(tempTailName_, fmOpenReadWrite | fmShareExclusive);
    TStream& tail = *tempTail_;
    tailPositions_.assign(static_cast<size_t>(rb.Count()), -1);
    // Whatever comes before the first item on the first volume (a program
    // in front of a self-extracting set, a split marker) starts the new set.
    uint64_t prefix = UINT64_MAX;
    for (int i = 0; i < rb.Count(); ++i)
        if (DiskOf(*rb.ItemPtr(i)) == 0) prefix = std::min(prefix, rb.ItemPtr(i)->LocalHeaderOffset());
    if (prefix == UINT64_MAX) prefix = 0;
    TMemoryStream head;
    if (prefix > 0 && CopyVolumeBytes(0, 0, prefix, head) != prefix) throw EZcException(kZcMultiVolumeDamaged, this);
    for (int i = 0; i < rb.Count(); ++i) {
        const TDirItem& item = *rb.ItemPtr(i);
        const int64_t at = StreamSize(tail);
        StreamSeek(tail, at);
        if (CopyVolumeBytes(static_cast<int>(DiskOf(item)), item.LocalHeaderOffset(), 30, tail) != 30)
            throw EZcException(kZcMultiVolumeDamaged, this);
        TZcZipLocalHeader lh;
        StreamSeek(tail, at);
        StreamReadBuffer(tail, &lh, sizeof lh);
        if (lh.signature != kLocalHeaderSig) throw EZcException(kZcMultiVolumeDamaged, this);
        const uint64_t rest = static_cast<uint64_t>(lh.nameLength) + lh.extraLength + item.CompressedSize();
        StreamSeek(tail, StreamSize(tail));
        if (CopyVolumeBytes(static_cast<int>(DiskOf(item)), item.LocalHeaderOffset() + 30, rest, tail) != rest)
            throw EZcException(kZcMultiVolumeDamaged, this);
        // The sizes after the data of an item that has them there: the copy
        // takes what the descriptor can be and keeps the bytes it is.
        if (item.CentralDir.genPurposeFlag & kFlagDataDescriptor)
            CopyVolumeBytes(static_cast<int>(DiskOf(item)), item.LocalHeaderOffset() + 30 + rest, 24, tail);
        tailPositions_[static_cast<size_t>(i)] = at;
    }

    setRewrite_ = TSetRewrite{};
    setRewrite_.active = true;
    setRewrite_.openMode = FileOpenMode;
    setRewrite_.lastVolume = last;
    FreeArchiveStream();
    dm.FCompressedStream = nullptr;
    if (FSpanningMode == smSplitting) {
        std::vector<std::wstring> volumes;
        for (int n = 0; n < last; ++n) {
            std::wstring name = FFileName;
            BuildVolumeFileName(name, n, false);
            volumes.push_back(name);
        }
        std::wstring lastName = FFileName;
        BuildVolumeFileName(lastName, -1, false);
        volumes.push_back(lastName);
        // Without a volume size of the caller's, the new set's volumes are as
        // large as the old set's largest one before its last.
        setRewrite_.volumeSize = FSpanningOptions->VolumeSize();
        setRewrite_.customVolumeSize = FSpanningOptions->CustomVolumeSize();
        if (FSpanningOptions->VolumeSize() == vsAutoDetect && FSpanningOptions->FirstVolumeSize() <= 0) {
            int64_t largest = 0;
            for (size_t n = 0; n + 1 < volumes.size(); ++n) largest = std::max(largest, FileSizeOf(volumes[n]));
            if (largest > 0) {
                FSpanningOptions->SetVolumeSize(vsCustom);
                FSpanningOptions->SetCustomVolumeSize(largest);
            }
        }
        for (const std::wstring& volume : volumes) {
            if (!ZcFileExists(volume)) continue;
            const std::wstring backup = BackupNameBeside(volume);
            if (backup.empty()) throw EZcException(kZcCannotCreateFile, this, {ZcExtractFilePath(volume)});
            if (ZcFaultRename() ||
                !MoveFileExW(volume.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                DeleteFileW(backup.c_str());
                throw EZcException(kZcCannotCreateFile, this, {volume});
            }
            setRewrite_.backups.emplace_back(volume, backup);
        }
    }
    // The new set is written as a new one is: blank volumes from the first.
    FileOpenMode = kOpenCreate;
    createdVolumes_.clear();
    TZcVolumeNumberInfo first;
    first.SetFirstVolume(true);
    SelectVolume(first);
    if (head.Size() > 0) StreamWriteBuffer(*FCompressedStream, head.Memory(), static_cast<size_t>(head.Size()));
    truncationPoint_ = 0;
}

void TZcBaseArchiver::RestoreVolumeSize() {
    if (FSpanningMode != smSplitting) return;
    FSpanningOptions->SetVolumeSize(setRewrite_.volumeSize);
    FSpanningOptions->SetCustomVolumeSize(setRewrite_.customVolumeSize);
}

void TZcBaseArchiver::FinishSetRewrite() {
    for (const auto& [volume, backup] : setRewrite_.backups) DeleteFileW(backup.c_str());
    RestoreVolumeSize();
    FileOpenMode = setRewrite_.openMode;
    setRewrite_ = TSetRewrite{};
    tailPositions_.clear();
    createdVolumes_.clear();
}

void TZcBaseArchiver::RollBackSetRewrite() {
    FreeArchiveStream();
    if (DMHandle) DMHandle->FCompressedStream = nullptr;
    for (const std::wstring& created : createdVolumes_) ZcDeleteFile(created);
    createdVolumes_.clear();
    for (const auto& [volume, backup] : setRewrite_.backups)
        MoveFileExW(backup.c_str(), volume.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    RestoreVolumeSize();
    FileOpenMode = setRewrite_.openMode;
    const int lastVolume = setRewrite_.lastVolume;
    setRewrite_ = TSetRewrite{};
    tailPositions_.clear();
    // The last volume is open again, as after opening; a spanned set's
    // disk is asked for when it is next needed.
    std::wstring lastName = FFileName;
    BuildVolumeFileName(lastName, -1, false);
    FVolumeNumberInfo->SetLastVolumeNumber(lastVolume);
    if (ZcFileExists(lastName)) {
        OpenVolumeFile(lastName);
        FVolumeNumberInfo->SetLastVolume(true);
    }
}

}  // namespace zc
