// Multi-volume archives: split sets (numbered files side by side) and spanned
// sets (one file per removable disk, each disk asked for and labelled). How
// volumes are named, asked for, opened and filled, how opening an archive
// tells that it is the last volume of a set, and how items and the directory
// are read across volume ends.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zip/ZipArchiver.h"
#include "zip/ZipNames.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

constexpr int64_t kMinimumFreeSpace = 0x10000;  // a disk with less is full
constexpr size_t kCopyBlock = 1000000;

std::wstring Numbered(const wchar_t* format, int number) {
    wchar_t text[16];
    swprintf(text, 16, format, number);
    return text;
}

// "pkback# 001" for the first volume, then the volume number plus one.
std::wstring VolumeLabel(int volumeNumber) { return L"pkback# " + Numbered(L"%.3d", volumeNumber + 1); }

// The last volume of the split set that name is another volume of: "x.z01"
// (any number: numberedExtension) and "x_001.zip" belong to "x.zip". Empty
// for a name that numbers no volume.
std::wstring SplitSetLastVolume(const std::wstring& name, bool& numberedExtension) {
    const std::wstring ext = ZcExtractFileExt(name);
    const std::wstring stem = name.substr(0, name.size() - ext.size());
    auto digits = [](const std::wstring& s, size_t from) {
        return from < s.size() &&
               std::all_of(s.begin() + static_cast<ptrdiff_t>(from), s.end(), [](wchar_t c) { return iswdigit(c); });
    };
    numberedExtension = ext.size() >= 4 && (ext[1] == L'z' || ext[1] == L'Z') && digits(ext, 2);
    if (numberedExtension) return stem + L".zip";
    const size_t bar = stem.rfind(L'_');
    if (bar != std::wstring::npos && stem.size() - bar == 4 && digits(stem, bar + 1) && !ext.empty())
        return stem.substr(0, bar) + ext;
    return {};
}

// Sets the Boolean for the length of a call and puts it back.
class BoolScope {
public:
    BoolScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~BoolScope() { flag_ = saved_; }
    BoolScope(const BoolScope&) = delete;
    BoolScope& operator=(const BoolScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

// ---- the item reader ---------------------------------------------------------------

// Reads an item that may run over the end of its volume into the next ones.
// Positions are counted from the start of the item's first volume, each
// following volume adding its size, so the extraction can go back to where
// the item's data starts (a password asked again) as on a single file.
class TZcVolumeReader : public TStream {
public:
    using SelectFn = std::function<TStream*(int)>;
    TZcVolumeReader(int volume, int lastVolume, SelectFn select) : last_(lastVolume), select_(std::move(select)) {
        stream_ = select_(volume);
        segments_.push_back({volume, 0, StreamSize(*stream_)});
    }

    int32_t Read(void* buffer, int32_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        int32_t done = 0;
        while (done < count) {
            int32_t got = stream_->Read(out + done, count - done);
            if (got > 0) {
                done += got;
                continue;
            }
            // The end of this volume: the item goes on at the start of the next.
            const Segment& at = segments_[current_];
            if (at.volume >= last_ || StreamPosition(*stream_) < at.size) break;
            if (current_ + 1 == segments_.size()) {
                stream_ = select_(at.volume + 1);
                segments_.push_back({at.volume + 1, at.start + at.size, StreamSize(*stream_)});
            } else {
                stream_ = select_(segments_[current_ + 1].volume);
            }
            ++current_;
            StreamSeek(*stream_, 0);
        }
        return done;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const Segment* at = &segments_[current_];
        int64_t position = at->start + StreamPosition(*stream_);
        if (origin == soBeginning)
            position = offset;
        else if (origin == soCurrent)
            position += offset;
        else
            position = segments_.back().start + segments_.back().size + offset;
        size_t target = segments_.size() - 1;
        for (size_t i = 0; i < segments_.size(); ++i)
            if (position < segments_[i].start + segments_[i].size) {
                target = i;
                break;
            }
        if (target != current_) {
            stream_ = select_(segments_[target].volume);
            current_ = target;
        }
        at = &segments_[current_];
        StreamSeek(*stream_, std::max<int64_t>(0, position - at->start));
        return at->start + StreamPosition(*stream_);
    }
    int64_t Size() override { return segments_.back().start + segments_.back().size; }

private:
    struct Segment {
        int volume;
        int64_t start;  // where the volume begins in the reader's positions
        int64_t size;
    };
    int last_;
    SelectFn select_;
    TStream* stream_ = nullptr;
    std::vector<Segment> segments_;
    size_t current_ = 0;
};

// ---- naming ----------------------------------------------------------------------

bool TZcBaseArchiver::IsSelfExtracting() const {
    if ((DMHandle && DMHandle->StubSize > 0) || !FSFXStub.empty()) return true;
    return ZcLowerCase(ZcExtractFileExt(FFileName)).find(L".exe") != std::wstring::npos;
}

void TZcBaseArchiver::BuildVolumeFileName(std::wstring& name, int volumeNumber, bool checkExists) const {
    const std::wstring folder = ZcExtractFilePath(name);
    std::wstring ext = ZcExtractFileExt(name);
    const std::wstring file = ZcExtractFileName(name);
    const std::wstring base = file.substr(0, file.size() - ext.size());
    const bool sfx = IsSelfExtracting();
    if (volumeNumber == -1) {
        // The last volume carries the archive's name; beside a self-extracting
        // first volume it is the archive with the zip extension.
        if (FSpanningMode == smSplitting && sfx) name = folder + base + (FCompressionMethod > 251 ? L".ZF" : L".ZIP");
        return;
    }
    const int n = volumeNumber + 1;
    if (FSpanningMode == smSpanning) {
        if (sfx) ext = L".exe";
        const std::wstring advanced = folder + base + L"_" + Numbered(L"%.3u", n) + ext;
        const std::wstring plain = folder + base + ext;  // every disk holds a file of the same name
        const bool useAdvanced = FSpanningOptions->AdvancedNaming();
        name = useAdvanced ? advanced : plain;
        if (checkExists && !ZcFileExists(name)) {
            const std::wstring& other = useAdvanced ? plain : advanced;
            if (ZcFileExists(other)) name = other;
        }
    } else if (FSpanningMode == smSplitting) {
        if (volumeNumber == 0 && sfx)
            name = folder + base + L".exe";
        else if (FSpanningOptions->AdvancedNaming())
            name = folder + base + L"_" + Numbered(L"%.3u", n) + ext;
        else if (FCompressionMethod > 251)
            name = folder + base + Numbered(L".F%.2d", n);
        else
            name = folder + base + Numbered(L".Z%.2d", n);
    }
}

std::vector<std::wstring> TZcBaseArchiver::OwnArchiveFiles() const {
    std::vector<std::wstring> own;
    auto keep = [&own](const std::wstring& name) {
        if (name.empty()) return;
        const std::wstring full = ZcExpandFileName(name);
        if (std::find(own.begin(), own.end(), full) == own.end()) own.push_back(full);
    };
    keep(FFileName);
    keep(volumeFileName_);
    for (const auto& name : createdVolumes_) keep(name);
    if (FSpanningMode == smNone || IsCustomStream || FFileName.empty()) return own;
    std::wstring last = FFileName;
    BuildVolumeFileName(last, -1, false);
    keep(last);
    std::wstring first = FFileName;
    BuildVolumeFileName(first, 0, false);
    keep(first);
    // Every file beside the archive that is named as one of its volumes,
    // those of an earlier, longer set of the same name included (writing
    // would reuse them): a number in the name gives the only volume it can be.
    const std::wstring folder = ZcExtractFilePath(ZcExpandFileName(FFileName));
    const std::wstring file = ZcExtractFileName(FFileName);
    const std::wstring base = file.substr(0, file.size() - ZcExtractFileExt(file).size());
    TSearchRec rec;
    for (int rc = ZcFindFirst(folder + base + L"*", faHidden | faSysFile | faReadOnly | faArchive, rec); rc == 0;
         rc = ZcFindNext(rec)) {
        const std::wstring& name = rec.Name;
        for (size_t i = 0; i < name.size();) {
            if (!iswdigit(name[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < name.size() && iswdigit(name[end])) ++end;
            if (end - i <= 6) {
                std::wstring volume = FFileName;
                BuildVolumeFileName(volume, std::stoi(name.substr(i, end - i)) - 1, false);
                if (ZcLowerCase(ZcExtractFileName(volume)) == ZcLowerCase(name)) keep(folder + name);
            }
            i = end;
        }
    }
    ZcFindClose(rec);
    return own;
}

// ---- selecting volumes ---------------------------------------------------------------

void TZcBaseArchiver::OpenVolumeFile(const std::wstring& name) {
    FreeArchiveStream();
    unsigned flags = FileOpenMode == kOpenCreate      ? static_cast<unsigned>(fmCreate)
                     : FileOpenMode == kOpenReadWrite ? fmOpenReadWrite | fmShareDenyWrite
                                                      : fmOpenRead | fmShareDenyNone;
    ownedStream_ = std::make_unique<TFileStream>(name, flags);
    FCompressedStream = ownedStream_.get();
    if (DMHandle) DMHandle->FCompressedStream = FCompressedStream;
    volumeFileName_ = name;
    if (FileOpenMode == kOpenCreate) createdVolumes_.push_back(name);
}

void TZcBaseArchiver::SelectVolumeNumber(int number) {
    TZcVolumeNumberInfo volume;
    volume.SetLastVolumeNumber(FVolumeNumberInfo->LastVolumeNumber());
    if (number >= 0 && number == volume.LastVolumeNumber())
        volume.SetLastVolume(true);
    else
        volume.SetVolumeNumber(number);
    SelectVolume(volume);
}

void TZcBaseArchiver::SelectVolume(const TZcVolumeNumberInfo& volume) {
    auto take = [this, &volume] {
        const int32_t last = FVolumeNumberInfo->LastVolumeNumber();
        if (volume.VolumeKind() == vnkLast)
            FVolumeNumberInfo->SetLastVolume(true);
        else if (volume.VolumeKind() == vnkFirst)
            FVolumeNumberInfo->SetFirstVolume(true);
        else
            FVolumeNumberInfo->SetVolumeNumber(volume.VolumeNumber());
        FVolumeNumberInfo->SetLastVolumeNumber(last);
    };
    if (FSpanningMode == smNone) {
        if (!FCompressedStream) OpenVolumeFile(FFileName);
        take();
        return;
    }
    const int number = volume.VolumeKind() == vnkLast ? -1 : std::max(0, volume.VolumeNumber());
    if (FileOpenMode == kOpenCreate) {
        // Writing: a blank volume, asked for until one with room comes or
        // the user gives up.
        FreeArchiveStream();
        const int64_t volumeSize = FSpanningOptions->GetVolumeSize(volume);
        for (;;) {
            std::wstring name = FFileName;
            bool cancel = false;
            TriggerRequestBlankVolume(number, name, cancel);
            if (cancel) break;
            int64_t free = ZcPlatform().FreeSpace(name);
            if (free < 0) free = INT64_MAX;  // the system cannot tell: the writes will
            if (free > kMinimumFreeSpace && (volumeSize <= 0 || FSpanningMode != smSpanning || free >= volumeSize)) {
                OpenVolumeFile(name);
                take();
                // A disk that cannot be labelled is written all the same.
                if (FSpanningMode == smSpanning) ZcPlatform().SetVolumeLabel(DriveRoot(name), VolumeLabel(number));
                return;
            }
            TriggerDiskFull(number, name, cancel);
            if (cancel) break;
        }
        throw EZcException(kZcOpenAborted, this);
    }
    if (FCompressedStream && FVolumeNumberInfo->VolumeKind() != vnkUnknown && FVolumeNumberInfo->IsEqualTo(volume))
        return;
    for (;;) {
        std::wstring name = FFileName;
        bool cancel = false;
        if (volume.VolumeKind() == vnkFirst || (volume.VolumeKind() != vnkLast && number == 0))
            TriggerRequestFirstVolume(name, cancel);
        else if (volume.VolumeKind() == vnkLast)
            TriggerRequestLastVolume(name, cancel);
        else
            TriggerRequestMiddleVolume(number, name, cancel);
        if (cancel) break;
        if (name.empty() && FSpanningMode != smSpanning) break;
        if (ZcFileExists(name)) {
            OpenVolumeFile(name);
            take();
            return;
        }
        // Asking again makes sense only for a disk drive, where the user
        // may insert another disk; a split volume that is not there stays
        // missing.
        if (FSpanningMode != smSpanning) break;
    }
    throw EZcException(kZcOpenAborted, this);
}

// ---- writing ---------------------------------------------------------------------

int64_t TZcBaseArchiver::VolumeRoom() {
    TStream& volume = *FCompressedStream;
    const int64_t volumeSize = FSpanningOptions->GetVolumeSize(*FVolumeNumberInfo);
    int64_t free = ZcPlatform().FreeSpace(volumeFileName_);
    if (free < 0) free = INT64_MAX;  // the system cannot tell: the writes will
    return volumeSize < 0 ? free : std::min(volumeSize - StreamSize(volume), free);
}

void TZcBaseArchiver::StartNextVolume(int64_t keepTogether) {
    // Volumes of a fixed size that cannot hold the block would be asked for
    // without end.
    const int64_t volumeSize = FSpanningOptions->GetVolumeSize(*FVolumeNumberInfo);
    if (volumeSize > 0 && volumeSize < keepTogether) throw EZcException(kZcStreamWrite, this);
    // What was written is flushed to a disk that is about to be taken out.
    if (FSpanningMode == smSpanning) {
        if (auto* file = dynamic_cast<THandleStream*>(FCompressedStream)) ZcPlatform().FlushFile(file->Handle());
    }
    TZcVolumeNumberInfo next;
    next.SetVolumeNumber(FVolumeNumberInfo->VolumeNumber() + 1);
    SelectVolume(next);
}

int64_t TZcBaseArchiver::WriteSpanned(const void* data, int64_t length, int64_t keepTogether) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!IsMultiVolume())
        return static_cast<int64_t>(StreamWrite(*FCompressedStream, data, static_cast<size_t>(length)));
    int64_t written = 0;
    while (written < length) {
        const int64_t room = VolumeRoom();
        if (room < 0) break;
        const int64_t remaining = length - written;
        if (keepTogether < 0 || room >= keepTogether + remaining) {
            const int64_t n = std::min(room, remaining);
            if (n > 0) {
                TStream& volume = *FCompressedStream;
                StreamSeek(volume, StreamSize(volume));
                const size_t put = StreamWrite(volume, bytes + written, static_cast<size_t>(n));
                written += static_cast<int64_t>(put);
                if (static_cast<int64_t>(put) < n) break;  // the disk took less than it said it had
            }
        }
        if (written == length) break;
        StartNextVolume(keepTogether < 0 ? 0 : keepTogether + remaining);
    }
    return written;
}

void TZcBaseArchiver::WriteSpannedChecked(const void* data, int64_t length, int64_t keepTogether) {
    if (WriteSpanned(data, length, keepTogether) != length) throw EZcException(kZcStreamWrite, this);
}

void TZcBaseArchiver::CopyStreamSpanned(TStream& source, bool showProgress, int64_t keepTogether, int64_t count,
                                        bool& cancel) {
    cancel = false;
    if (count < 0) count = StreamSize(source) - StreamPosition(source);
    if (showProgress) {
        TriggerCopyTempFileProgress(ppStart, 0, cancel);
        if (cancel) return;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(count, kCopyBlock))));
    int64_t copied = 0;
    while (copied < count) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(count - copied, static_cast<int64_t>(buffer.size())));
        const size_t got = StreamRead(source, buffer.data(), want);
        if (got == 0) break;
        // A block the volumes do not take whole is an error, not a shorter item.
        WriteSpannedChecked(buffer.data(), static_cast<int64_t>(got), keepTogether);
        copied += static_cast<int64_t>(got);
        if (showProgress) {
            TriggerCopyTempFileProgress(ppProcess, static_cast<double>(copied) / static_cast<double>(count) * 100,
                                        cancel);
            if (cancel) return;
        }
    }
    if (showProgress) TriggerCopyTempFileProgress(ppEnd, 100, cancel);
}

bool TZcBaseArchiver::CopyItemToVolumes(TStream& temp, int64_t headerLength, TDirItem& item) {
    // The local header is never split: when the open volume has too little
    // room left for it, it starts the next one.
    std::vector<uint8_t> header(static_cast<size_t>(headerLength));
    StreamSeek(temp, 0);
    StreamReadBuffer(temp, header.data(), header.size());
    WriteSpannedChecked(header.data(), headerLength, 0);
    const int volume = FVolumeNumberInfo->VolumeNumber();
    const uint64_t offset = static_cast<uint64_t>(StreamSize(*FCompressedStream) - headerLength);
    TZcZipCentralDir& cd = item.CentralDir;
    if (volume >= 0xFFFF) {
        item.bHugeFile = true;
        cd.diskNumberStart = kSaturated16;
        item.Zip64ExtInfo.diskNumberStart = static_cast<uint32_t>(volume);
    } else {
        cd.diskNumberStart = static_cast<uint16_t>(volume);
    }
    item.SetLocalHeaderOffset(offset, FZip64Mode == zmAlways);
    bool cancel = false;
    CopyStreamSpanned(temp, true, -1, -1, cancel);
    return !cancel;
}

TStream& TZcBaseArchiver::ItemVolumeFile() {
    if (!itemVolumeFile_) {
        itemVolumeFileName_ = MakeTempFileName();
        itemVolumeFile_ = std::make_unique<TFileStream>(itemVolumeFileName_, fmOpenReadWrite | fmShareExclusive);
    }
    StreamSetSize(*itemVolumeFile_, 0);
    StreamSeek(*itemVolumeFile_, 0);
    return *itemVolumeFile_;
}

void TZcBaseArchiver::ReleaseItemVolumeFile() {
    itemVolumeFile_.reset();
    if (!itemVolumeFileName_.empty()) DeleteFileW(itemVolumeFileName_.c_str());
    itemVolumeFileName_.clear();
}

void TZcBaseArchiver::FinishVolumeSet() {
    if (volumeFileName_.empty()) return;
    // A set that ended on the volume named like the archive (every spanned
    // disk, or a self-extractor that fitted on its first volume) is done.
    if (ZcLowerCase(ZcExtractFileName(volumeFileName_)) == ZcLowerCase(ZcExtractFileName(FFileName))) return;
    // The last volume takes the archive's name where it is: on its own disk
    // (or in the folder a handler chose), never moved onto another one.
    std::wstring finalName = FFileName;
    BuildVolumeFileName(finalName, -1, false);
    finalName = ZcExtractFilePath(volumeFileName_) + ZcExtractFileName(finalName);
    const std::wstring current = volumeFileName_;
    if (ZcLowerCase(current) == ZcLowerCase(finalName)) return;
    FreeArchiveStream();
    ZcDeleteFile(finalName);
    if (!ZcRenameFile(current, finalName)) throw EZcException(kZcCannotCreateFile, this, {finalName});
    std::replace(createdVolumes_.begin(), createdVolumes_.end(), current, finalName);
    ownedStream_ = std::make_unique<TFileStream>(finalName, fmOpenReadWrite | fmShareDenyNone);
    FCompressedStream = ownedStream_.get();
    if (DMHandle) DMHandle->FCompressedStream = FCompressedStream;
    volumeFileName_ = finalName;
    FVolumeNumberInfo->SetLastVolumeNumber(FVolumeNumberInfo->VolumeNumber());
}

void TZcBaseArchiver::RollBackVolumes() {
    if (createdVolumes_.empty()) return;
    const std::wstring first = createdVolumes_.front();
    FreeArchiveStream();
    for (size_t i = 1; i < createdVolumes_.size(); ++i) ZcDeleteFile(createdVolumes_[i]);
    createdVolumes_.resize(1);
    ownedStream_ = std::make_unique<TFileStream>(first, fmOpenReadWrite | fmShareDenyWrite);
    FCompressedStream = ownedStream_.get();
    if (DMHandle) DMHandle->FCompressedStream = FCompressedStream;
    volumeFileName_ = first;
    FVolumeNumberInfo->SetFirstVolume(true);
}

// ---- reading ---------------------------------------------------------------------

std::vector<uint8_t> TZcBaseArchiver::ReadVolumeBytes(int volume, uint64_t offset, uint64_t count) {
    TZcVolumeReader reader(volume, FVolumeNumberInfo->LastVolumeNumber(), [this](int number) {
        SelectVolumeNumber(number);
        return FCompressedStream;
    });
    StreamSeek(reader, static_cast<int64_t>(offset));
    // Grown as the bytes come, so a crafted size costs no more memory than
    // the volumes hold.
    std::vector<uint8_t> out;
    std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(count, kCopyBlock)));
    while (out.size() < count) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count - out.size(), block.size()));
        const size_t got = StreamRead(reader, block.data(), want);
        if (got == 0) throw EZcException(kZcMultiVolumeDamaged, this);
        out.insert(out.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got));
    }
    return out;
}

uint64_t TZcBaseArchiver::CopyVolumeBytes(int volume, uint64_t offset, uint64_t count, TStream& to) {
    TZcVolumeReader reader(volume, FVolumeNumberInfo->LastVolumeNumber(), [this](int number) {
        SelectVolumeNumber(number);
        return FCompressedStream;
    });
    StreamSeek(reader, static_cast<int64_t>(offset));
    std::vector<uint8_t> block(static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(count, kCopyBlock))));
    uint64_t copied = 0;
    while (copied < count) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count - copied, block.size()));
        const size_t got = StreamRead(reader, block.data(), want);
        if (got == 0) break;
        StreamWriteBuffer(to, block.data(), got);
        copied += got;
    }
    return copied;
}

void TZcBaseArchiver::ExtractItemFromVolumes(TDirItem& item, TStream* stream, int64_t startPosition, int32_t count) {
    uint32_t disk = item.CentralDir.diskNumberStart;
    if (disk == kSaturated16) disk = item.Zip64ExtInfo.diskNumberStart;
    const int last = FVolumeNumberInfo->LastVolumeNumber();
    if (last >= 0 && disk > static_cast<uint32_t>(last)) throw EZcException(kZcOpenAborted, this);
    TZcVolumeReader reader(static_cast<int>(disk), last, [this](int number) {
        SelectVolumeNumber(number);
        return FCompressedStream;
    });
    const uint64_t offset = item.LocalHeaderOffset();
    const uint64_t size = static_cast<uint64_t>(StreamSize(*FCompressedStream));
    if (offset > size) throw EZcException(kZcBadSizeOrChecksum, this);
    StreamSeek(reader, static_cast<int64_t>(offset));
    if (!DecompressItem(reader, *stream, startPosition, count, item) && !FProgressCancel && !FExtractCorruptedFiles &&
        !FSkipFile)
        throw EZcException(kZcBadSizeOrChecksum, this);
}

// ---- opening -----------------------------------------------------------------------

void TZcBaseArchiver::DetectSpanningMode(bool endRecordFound) {
    if (!endRecordFound) {
        FSpanningMode = IsRemovableDrive(FFileName) ? smSpanning : smNone;
        return;
    }
    const uint16_t disk = DMHandle->CentralDirEnd.diskNumber;
    if (disk == 0) {
        FSpanningMode = smNone;
        return;
    }
    // The last volume of a set: its first volume, under either naming, says
    // the set is split; without one it is a spanned disk.
    FSpanningMode = smSplitting;
    std::wstring first = FFileName;
    BuildVolumeFileName(first, 0, false);
    if (ZcFileExists(first)) return;
    FSpanningOptions->SetAdvancedNaming(!FSpanningOptions->AdvancedNaming());
    first = FFileName;
    BuildVolumeFileName(first, 0, false);
    if (ZcFileExists(first)) return;
    FSpanningOptions->SetAdvancedNaming(!FSpanningOptions->AdvancedNaming());
    FSpanningMode = ZcLowerCase(FFileName).find(L".exe") != std::wstring::npos ? smNone : smSpanning;
}

void TZcBaseArchiver::OpenArchiveFile() {
    // Only a real end record counts while looking for the last volume.
    BoolScope strict(FOpenCorruptedArchives, false);
    if (!FindLastVolume()) OpenSetFromVolume();
}

bool TZcBaseArchiver::FindLastVolume() {
    bool found = false;
    do {
        DMHandle.reset();
        FVolumeNumberInfo->Init();
        if (!ZcFileExists(FFileName) && IsRemovableDrive(FFileName)) FSpanningMode = smSpanning;
        found = ReadLastVolumeDirectory();
        DetectSpanningMode(found);
    } while (!found && FSpanningMode != smNone);
    return found;
}

void TZcBaseArchiver::OpenSetFromVolume() {
    // A volume of a split set other than the last has no end record; its
    // local headers alone would give part of the set as if it were whole.
    // It is told by the set's marker, by a numbered extension, or by a
    // numbered name beside its set; the set is opened from its last volume,
    // or the volume is refused.
    const std::wstring volume = FFileName;
    bool numberedExtension = false;
    const std::wstring last = SplitSetLastVolume(volume, numberedExtension);
    const bool marked = StartsWithSplitMarker(*FCompressedStream);
    if (last.empty() && !marked) return;  // no volume: read as it stands
    if (!last.empty() && ZcFileExists(last)) {
        // The volume's file is let go: the set's files are opened by name.
        DMHandle.reset();
        FreeArchiveStream();
        FFileName = last;
        if (FindLastVolume() && FSpanningMode == smSplitting) {
            const std::wstring wanted = ZcLowerCase(ZcExpandFileName(volume));
            // The end record's disk is the last volume's number (the
            // directory itself is read later).
            for (int n = 0; n < DMHandle->CentralDirEnd.diskNumber; ++n) {
                std::wstring name = FFileName;
                BuildVolumeFileName(name, n, false);
                if (ZcLowerCase(ZcExpandFileName(name)) == wanted) return;
            }
        }
        DMHandle.reset();
        FreeArchiveStream();
        FFileName = volume;
        if (!marked && !numberedExtension) {
            // A file named like a volume that its namesake's set does not
            // hold: read as it stands.
            FindLastVolume();
            return;
        }
    } else if (!marked && !numberedExtension) {
        return;
    }
    FSpanningMode = smNone;
    throw EZcException(kZcMultiVolumeDamaged, this);
}

bool TZcBaseArchiver::ReadLastVolumeDirectory() {
    TZcVolumeNumberInfo last;
    last.SetLastVolume(true);
    SelectVolume(last);
    DMHandle = std::make_unique<TZcDirManager>(FCompressedStream, false, this);
    DMHandle->FIsCustomStream = false;
    return DMHandle->HasCentralDirEnd();
}

void TZcBaseArchiver::OpenSfxArchive() {
    BoolScope strict(FOpenCorruptedArchives, false);
    if (ReadLastVolumeDirectory()) {
        DetectSpanningMode(true);
        return;
    }
    // The first volume of a split self-extractor: the set ends in the .ZIP
    // (or .ZF) beside it.
    FSpanningMode = smSplitting;
    std::wstring name = FFileName;
    BuildVolumeFileName(name, -1, false);
    if (ZcFileExists(name)) OpenVolumeFile(name);
    FSpanningMode = smNone;
    bool found = false;
    do {
        DMHandle.reset();
        FVolumeNumberInfo->Init();
        found = ReadLastVolumeDirectory();
        DetectSpanningMode(found);
    } while (!found && FSpanningMode != smNone);
}

// ---- the directory of a set ---------------------------------------------------------

void TZcDirManager::LoadVolumeDir(int firstVolume, int lastVolume) {
    const uint64_t dirSize = FZip64 ? Zip64CentralDirEnd.centralDirSize : CentralDirEnd.centralDirSize;
    const uint64_t count = FZip64 ? Zip64CentralDirEnd.entriesCentralDir : CentralDirEnd.entriesCentralDir;
    const uint64_t offset = FZip64 ? Zip64CentralDirEnd.offsetStartDir : CentralDirEnd.offsetStartDir;
    if (count > 0x7FFFFFFF || count * 46 > dirSize || firstVolume > lastVolume)
        throw EZcException(kZcMultiVolumeDamaged, FArc);
    // The stream that is open is the last volume; the directory starts on
    // its own volume and may run over into the next ones.
    FArc->VolumeNumberInfo()->SetLastVolumeNumber(lastVolume);
    FArc->VolumeNumberInfo()->SetLastVolume(true);
    std::vector<uint8_t> dir = FArc->ReadVolumeBytes(firstVolume, offset, dirSize);
    FCompressedStream = FArc->CompressedStream();
    CentralDirOffset = static_cast<int64_t>(offset);
    try {
        ParseEntries(dir, static_cast<uint32_t>(count));
    } catch (const EZcException&) {
        CDir->Clear();
        throw EZcException(kZcMultiVolumeDamaged, FArc);
    }
}

void TZcDirManager::SaveDirToVolumes() {
    TZcBaseArchiver& arc = *FArc;
    const bool oem = arc.Options()->OEMFileNames;
    auto volume = [&arc] { return std::max(0, arc.VolumeNumberInfo()->VolumeNumber()); };
    auto position = [&arc] { return StreamSize(*arc.CompressedStream()); };
    // Entry by entry, each kept whole on one volume, so the records on the
    // last volume can be counted.
    int startVolume = volume();
    int64_t start = position();
    uint64_t onLastVolume = 0;
    int recordVolume = startVolume;
    uint64_t dirSize = 0;
    std::vector<uint8_t> record;
    for (int i = 0; i < CDir->Count(); ++i) {
        record.clear();
        AppendEntryRecord(*CDir->ItemPtr(i), oem, record);
        arc.WriteSpannedChecked(record.data(), static_cast<int64_t>(record.size()), 0);
        dirSize += record.size();
        if (volume() != recordVolume) onLastVolume = 0;
        recordVolume = volume();
        ++onLastVolume;
        if (i == 0) {
            startVolume = recordVolume;
            start = position() - static_cast<int64_t>(record.size());
        }
    }
    const uint64_t count = static_cast<uint64_t>(CDir->Count());
    const bool zip64 = count >= 0xFFFF || static_cast<uint64_t>(start) >= kSaturated32 || dirSize >= kSaturated32 ||
                       startVolume >= 0xFFFF;
    // The end records stay together on the last volume, and which volume
    // that is goes into them: a volume without room for them is left first.
    const int64_t endBlock = static_cast<int64_t>(22 + ArchiveComment.size() + (zip64 ? 76 : 0));
    while (arc.VolumeRoom() < endBlock) arc.StartNextVolume(endBlock);
    if (CDir->Count() == 0) {
        startVolume = volume();
        start = position();
    }
    const int endVolume = volume();
    if (endVolume != recordVolume) onLastVolume = 0;
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    if (zip64) {
        Zip64CentralDirEnd = TZcZip64CentralDirEnd{};
        Zip64CentralDirEnd.diskNumber = static_cast<uint32_t>(endVolume);
        Zip64CentralDirEnd.startDiskNumber = static_cast<uint32_t>(startVolume);
        Zip64CentralDirEnd.entriesOnDisk = onLastVolume;
        Zip64CentralDirEnd.entriesCentralDir = count;
        Zip64CentralDirEnd.centralDirSize = dirSize;
        Zip64CentralDirEnd.offsetStartDir = static_cast<uint64_t>(start);
        Zip64CentralDirEndLocator = TZcZip64CentralDirEndLocator{};
        Zip64CentralDirEndLocator.startDiskNumber = static_cast<uint32_t>(endVolume);
        Zip64CentralDirEndLocator.offsetStartDirEnd = static_cast<uint64_t>(position());
        Zip64CentralDirEndLocator.totalNumberOfDisks = static_cast<uint32_t>(endVolume) + 1;
        put(&Zip64CentralDirEnd, 56);
        put(&Zip64CentralDirEndLocator, 20);
    }
    CentralDirEnd = TZcZipCentralDirEnd{};
    CentralDirEnd.signature = kCentralDirEndSig;
    CentralDirEnd.diskNumber = endVolume >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(endVolume);
    CentralDirEnd.startDiskNumber = startVolume >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(startVolume);
    CentralDirEnd.entriesOnDisk = onLastVolume >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(onLastVolume);
    CentralDirEnd.entriesCentralDir = count >= 0xFFFF ? kSaturated16 : static_cast<uint16_t>(count);
    CentralDirEnd.centralDirSize = dirSize >= kSaturated32 ? kSaturated32 : static_cast<uint32_t>(dirSize);
    CentralDirEnd.offsetStartDir =
        static_cast<uint64_t>(start) >= kSaturated32 ? kSaturated32 : static_cast<uint32_t>(start);
    CentralDirEnd.commentLength = static_cast<uint16_t>(ArchiveComment.size());
    put(&CentralDirEnd, 22);
    put(ArchiveComment.data(), ArchiveComment.size());
    arc.WriteSpannedChecked(out.data(), static_cast<int64_t>(out.size()), 0);
    FZip64 = zip64;
    CentralDirOffset = start;
    arc.FinishVolumeSet();
    FCompressedStream = arc.CompressedStream();
}

}  // namespace zc
