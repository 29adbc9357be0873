// Self-extracting archives and merging: MakeSFX writes a program stub and the
// archive into a new file and lets a directory manager store offsets that
// count the stub; MergeWith copies the item data of a second archive over
// this one's directory and appends its entries. Either leaves what it started
// from as it was when it fails or is cancelled.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

constexpr size_t kAppendBlock = 0x100000;

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && !b.empty() && ZcLowerCase(ZcExpandFileName(a)) == ZcLowerCase(ZcExpandFileName(b));
}

// Whether two streams are over one file, by the file's identity (its volume
// and its index there), whatever names opened them.
bool SameFileBehind(TStream& a, TStream& b) {
    auto* ha = dynamic_cast<THandleStream*>(&a);
    auto* hb = dynamic_cast<THandleStream*>(&b);
    if (!ha || !hb) return &a == &b;
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!GetFileInformationByHandle(ha->Handle(), &ia) || !GetFileInformationByHandle(hb->Handle(), &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// The self-extractor being made: removed again unless it came out whole.
class OutputArchive {
public:
    explicit OutputArchive(std::wstring path) : path_(std::move(path)) {
        stream = std::make_unique<TFileStream>(path_, fmCreate);
    }
    ~OutputArchive() {
        stream.reset();
        if (!kept_) DeleteFileW(path_.c_str());
    }
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;
    void Keep() { kept_ = true; }
    std::unique_ptr<TFileStream> stream;

private:
    std::wstring path_;
    bool kept_ = false;
};

// Puts this archive back as it was before a merge unless the merge
// completed: the bytes from the old directory on (when archive is given: a
// merge into a new file beside the archive leaves its bytes alone), the
// directory in memory and the end records the manager describes.
class MergeRollback {
public:
    MergeRollback(TZcDirManager& dm, TStream* archive, int64_t start)
        : dm_(dm),
          archive_(archive),
          start_(start),
          offset_(dm.CentralDirOffset),
          end_(dm.CentralDirEnd),
          end64_(dm.Zip64CentralDirEnd),
          locator_(dm.Zip64CentralDirEndLocator),
          zip64_(dm.FZip64) {
        if (archive) {
            tail_.resize(static_cast<size_t>(StreamSize(*archive) - start));
            StreamSeek(*archive, start);
            if (!tail_.empty()) StreamReadBuffer(*archive, tail_.data(), tail_.size());
        }
        dir_.Assign(*dm.CDir);
    }
    ~MergeRollback() {
        if (done_) return;
        try {
            if (archive_) {
                StreamSetSize(*archive_, start_);
                StreamSeek(*archive_, start_);
                if (!tail_.empty()) StreamWriteBuffer(*archive_, tail_.data(), tail_.size());
            }
        } catch (const Exception&) {
            // The failure that brought us here is the one the caller hears of.
        }
        dm_.CDir->Assign(dir_);
        dm_.CentralDirOffset = offset_;
        dm_.CentralDirEnd = end_;
        dm_.Zip64CentralDirEnd = end64_;
        dm_.Zip64CentralDirEndLocator = locator_;
        dm_.FZip64 = zip64_;
    }
    MergeRollback(const MergeRollback&) = delete;
    MergeRollback& operator=(const MergeRollback&) = delete;
    void Done() { done_ = true; }

private:
    TZcDirManager& dm_;
    TStream* archive_;
    int64_t start_;
    int64_t offset_;
    TZcZipCentralDirEnd end_;
    TZcZip64CentralDirEnd end64_;
    TZcZip64CentralDirEndLocator locator_;
    bool zip64_;
    std::vector<uint8_t> tail_;
    TZcDirArray dir_;
    bool done_ = false;
};

}  // namespace

bool TZcBaseArchiver::FastFileAppend(TStream& outStream, TStream& inStream, const std::wstring& fileName) {
    StreamSeek(outStream, StreamSize(outStream));
    StreamSeek(inStream, 0);
    std::vector<uint8_t> buffer(kAppendBlock);
    bool cancel = false;
    if (FProgressEnabled) {
        TriggerFileProgress(fileName, poMakeSFX, 0, ppStart, cancel);
        if (!cancel) TriggerOverallProgress(poMakeSFX, ppStart, 0, cancel);
        if (cancel) return false;
    }
    FProgressMax = StreamSize(inStream);
    FProgress = 0;
    while (FProgress < FProgressMax) {
        if (FProgressEnabled) {
            const double percent = static_cast<double>(FProgress) / static_cast<double>(FProgressMax) * 100;
            TriggerFileProgress(fileName, poMakeSFX, percent, ppProcess, cancel);
            if (!cancel) TriggerOverallProgress(poMakeSFX, ppProcess, percent, cancel);
            // A cancelled copy is a short copy: the caller must not take it
            // for the whole archive.
            if (cancel) return false;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(FProgressMax - FProgress, kAppendBlock));
        const size_t got = StreamRead(inStream, buffer.data(), want);
        if (got < want) return false;
        if (StreamWrite(outStream, buffer.data(), got) != got) return false;
        FProgress += static_cast<int64_t>(got);
    }
    if (FProgressEnabled) {
        TriggerFileProgress(fileName, poMakeSFX, 100, ppEnd, cancel);
        TriggerOverallProgress(poMakeSFX, ppEnd, 100, cancel);
    }
    return true;
}

void TZcBaseArchiver::MakeSFX(const std::wstring& sfxFileName) {
    if (FSFXStub.empty()) throw EZcException(kZcNoSfxStub, this);
    if (!ZcFileExists(FSFXStub)) throw EZcException(kZcSfxStubNotFound, this, {FSFXStub});
    if (FSpanningMode != smNone) throw EZcException(kZcSfxOnVolumes, this);
    // Creating the output first would empty the file it is to be made from.
    if (SamePath(sfxFileName, FSFXStub) || (!FInMemory && !IsCustomStream && SamePath(sfxFileName, FFileName)))
        throw EZcException(kZcOutputLocked, this, {sfxFileName});
    if (FActive) ApplyUpdate();

    TFileStream stub(FSFXStub, fmOpenRead | fmShareDenyNone);
    TStream* data = FActive ? FCompressedStream : nullptr;
    std::unique_ptr<TFileStream> closedArchive;
    if (FActive) {
        if (DMHandle->IsSFXArchive()) throw EZcException(kZcHasSfxStub, this);
    } else {
        closedArchive = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
        TZcDirManager probe(closedArchive.get(), false, nullptr);
        probe.LoadDir();
        if (probe.Rebuilt) throw EZcException(kZcArchiveDamaged, this);
        if (probe.IsSFXArchive()) throw EZcException(kZcHasSfxStub, this);
        data = closedArchive.get();
    }

    OutputArchive sfx(sfxFileName);
    const int64_t stubSize = StreamSize(stub);
    if (stubSize > 0) {
        std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(stubSize, kAppendBlock)));
        StreamSeek(stub, 0);
        for (int64_t left = stubSize; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
            StreamReadBuffer(stub, buffer.data(), n);
            StreamWriteBuffer(*sfx.stream, buffer.data(), n);
            left -= static_cast<int64_t>(n);
        }
    }
    FProgressEnabled = true;
    if (!FastFileAppend(*sfx.stream, *data, FFileName)) throw EZcException(kZcMakeSfx, this);
    // The copied offsets count from the archive's start; read back, the stub
    // is found in front of them, and the directory is written again with
    // offsets that count it.
    TZcDirManager dm(sfx.stream.get(), false, nullptr);
    dm.LoadDir();
    // A directory that could not be read back whole (a read that failed) is
    // not one to store: a rebuilt one would differ from the archive's.
    if (dm.Rebuilt) throw EZcException(kZcMakeSfx, this);
    dm.SaveDir(false, nullptr);
    sfx.Keep();
}

void TZcBaseArchiver::MergeArchive(TZcBaseArchiver& other, const std::wstring& otherFileName) {
    // Checked before anything is read or cut, as an update checks them.
    if (!IsCustomStream && !(FileOpenMode & 0xFF03)) throw EZcException(kZcReadOnly, this);
    if (FSpanningMode != smNone) throw EZcException(kZcMultiVolumeModify, this);
    TZcDirManager& dm = *DMHandle;
    TStream& archive = *FCompressedStream;
    TStream& source = *other.FCompressedStream;
    TZcDirManager& theirs = *other.DMHandle;
    // An archive merged with itself would copy its own items behind them
    // and keep every one twice, the older copy dead.
    if (SameFileBehind(archive, source)) throw EZcException(kZcArchiveIsOpen, this);
    // The copied data begins where this archive's directory began (or after
    // the stub of an archive that has no items yet) and, in the other file,
    // after its stub.
    const int64_t size = StreamSize(archive);
    const int64_t start = dm.CDir->Count() == 0 ? std::min(dm.StubSize, size) : dm.CentralDirOffset;
    if (start > size) throw EZcException(kZcArchiveDamaged, this);
    const int64_t from = theirs.StubSize;
    const int64_t to = theirs.CDir->Count() == 0 ? from : std::max(from, theirs.CentralDirOffset);
    if (to > StreamSize(source)) throw EZcException(kZcArchiveDamaged, this);

    // A file archive is written anew beside itself and replaced at the end,
    // as a commit is: a process killed on the way leaves the old one whole.
    const bool replacing = ReplacesArchiveFile();
    ReplacementScope replacement(*this, replacing);
    if (replacing) BeginReplacement(start);
    TStream& output = *FCompressedStream;
    MergeRollback rollback(dm, replacing ? nullptr : &archive, start);
    StreamSetSize(output, start);
    StreamSeek(output, start);
    StreamSeek(source, from);
    FProgressCancel = false;
    FProgressEnabled = true;
    FProgressMax = to - from;
    FProgress = 0;
    bool cancel = false;
    if (FProgressEnabled) {
        TriggerFileProgress(otherFileName, poMerge, 0, ppStart, cancel);
        if (!cancel) TriggerOverallProgress(poMerge, ppStart, 0, cancel);
    }
    std::vector<uint8_t> buffer(
        static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(FProgressMax, 1), kAppendBlock)));
    while (!cancel && FProgress < FProgressMax) {
        if (FProgressEnabled) {
            const double percent = static_cast<double>(FProgress) / static_cast<double>(FProgressMax) * 100;
            TriggerFileProgress(otherFileName, poMerge, percent, ppProcess, cancel);
            if (!cancel) TriggerOverallProgress(poMerge, ppProcess, percent, cancel);
            if (cancel) break;
        }
        const size_t n = static_cast<size_t>(std::min<int64_t>(FProgressMax - FProgress, kAppendBlock));
        StreamReadBuffer(source, buffer.data(), n);
        if (!WriteOutput(output, buffer.data(), n)) {
            cancel = true;
            break;
        }
        FProgress += static_cast<int64_t>(n);
    }
    // A cancelled or short copy merges nothing: the rollback puts the old
    // directory back behind this archive's own items.
    if (cancel) return;

    for (int i = 0; i < theirs.CDir->Count(); ++i) {
        TDirItem& item = *theirs.CDir->ItemPtr(i);
        item.Tagged = true;
        int existing = -1;
        if (!dm.CDir->FileExists(item.Name, existing)) continue;
        const TDirItem& mine = *dm.CDir->ItemPtr(existing);
        const uint32_t theirStamp =
            (static_cast<uint32_t>(item.CentralDir.lastModDate) << 16) | item.CentralDir.lastModTime;
        const uint32_t myStamp =
            (static_cast<uint32_t>(mine.CentralDir.lastModDate) << 16) | mine.CentralDir.lastModTime;
        switch (FOptions->OverwriteMode) {
            case omPrompt: {
                std::wstring dest = FFileName + L"\\" + mine.Name;
                bool confirm = true;
                TriggerConfirmOverwrite(otherFileName + L"\\" + item.Name, dest, confirm);
                item.Tagged = confirm;
                break;
            }
            case omAlways: break;
            case omNever: item.Tagged = false; break;
            case omIfNewer: item.Tagged = theirStamp > myStamp; break;
            case omIfOlder: item.Tagged = theirStamp < myStamp; break;
        }
    }
    dm.MergeWith(theirs, start);
    dm.SaveDir(true, nullptr);
    if (replacing) FinishReplacement();
    rollback.Done();
    replacement.Done();
    if (FProgressEnabled) {
        TriggerFileProgress(otherFileName, poMerge, 100, ppEnd, cancel);
        TriggerOverallProgress(poMerge, ppEnd, 100, cancel);
    }
}

void TZipArchiver::MergeWith(const std::wstring& archiveFileName) {
    CheckActive();
    CheckNotInUpdate();
    TZipArchiver other;
    other.SetFileName(archiveFileName);
    other.Options()->OverwriteMode = Options()->OverwriteMode;
    other.Options()->OEMFileNames = Options()->OEMFileNames;
    // Only a whole directory says where the other's item data ends; one
    // rebuilt from its local headers would bring its old directory along.
    other.SetOpenCorruptedArchives(false);
    other.OpenArchive(kOpenReadOnly);
    MergeArchive(other, archiveFileName);
    other.CloseArchive();
}

}  // namespace zc
