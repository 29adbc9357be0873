#include "zip/ZipArchiver.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>

#include "common/Handles.h"
#include "common/Text.h"
#include "toolkit/core/Threads.h"
#include "zip/ZipAesTransform.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipFaultInjection.h"
#include "zip/ZipInflateAhead.h"
#include "zip/ZipItemStreams.h"
#include "zip/ZipNames.h"
#include "zip/ZipPlatform.h"
#include "zip/ZipStreamIO.h"
#include "zip/ZipZlib.h"

namespace zc {

namespace {

// One lock for the whole process: two archivers in different threads run
// their item loops one after the other.
class OperationLock {
public:
    OperationLock() { ZcOperationSection().Enter(); }
    ~OperationLock() { ZcOperationSection().Leave(); }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;
};

// Undoes a failed open: runs unless Done was called.
class OpenFailureScope {
public:
    explicit OpenFailureScope(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~OpenFailureScope() {
        if (!done_) undo_();
    }
    OpenFailureScope(const OpenFailureScope&) = delete;
    OpenFailureScope& operator=(const OpenFailureScope&) = delete;
    void Done() { done_ = true; }

private:
    std::function<void()> undo_;
    bool done_ = false;
};

// Sets the Recurse option for the length of one call and puts it back.
class RecurseScope {
public:
    RecurseScope(TZcOptions& options, bool recurse) : options_(options), saved_(options.Recurse) {
        options.Recurse = recurse;
    }
    ~RecurseScope() { options_.Recurse = saved_; }
    RecurseScope(const RecurseScope&) = delete;
    RecurseScope& operator=(const RecurseScope&) = delete;

private:
    TZcOptions& options_;
    bool saved_;
};

constexpr size_t kChunk = 0x100000;          // input chunk and inflate output buffer
constexpr uint64_t kItemPrefetch = 0x40000;  // the most the first read of an item takes
constexpr size_t kLongestPath = 32767;       // the system's longest path, in characters
constexpr size_t kStoredPiece = 0xFFFF;      // stored data goes out in these pieces
// Items of at least this size are inflated ahead of the extraction, with at
// most this much of their data waiting in temporary files.
constexpr uint64_t kAheadLeast = 0x100000;
constexpr uint64_t kAheadBudget = 0x8000000;

// Points the archiver at the inflating ahead for the length of an item loop.
class AheadScope {
public:
    AheadScope(TZcInflateAhead*& slot, TZcInflateAhead* ahead) : slot_(slot) { slot_ = ahead; }
    ~AheadScope() { slot_ = nullptr; }
    AheadScope(const AheadScope&) = delete;
    AheadScope& operator=(const AheadScope&) = delete;

private:
    TZcInflateAhead*& slot_;
};

std::wstring Slashes(std::wstring s, wchar_t from, wchar_t to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// The file an item is written to: closed and removed again when the scope
// ends, unless the item came out whole and Keep was called.
class OutputFile {
public:
    OutputFile(UniqueFile handle, std::wstring path) : handle_(std::move(handle)), path_(std::move(path)) {}
    ~OutputFile() {
        if (kept_) return;
        handle_.reset();
        DeleteFileW(path_.c_str());
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    HANDLE get() const { return handle_.get(); }
    void Close() { handle_.reset(); }
    void Keep() { kept_ = true; }

private:
    UniqueFile handle_;
    std::wstring path_;
    bool kept_ = false;
};

// A new empty file in the folder, opened for writing; its path in path.
// Named here rather than by GetTempFileNameW, whose fixed-size result cannot
// hold the deep folders that archive names make.
UniqueFile NewTempFileIn(const std::wstring& folder, std::wstring& path) {
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"FC%04X%04X.tmp", GetCurrentProcessId() & 0xFFFF, (counter++ + GetTickCount()) & 0xFFFF);
        path = AppendSlash(folder) + name;
        UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (f) return f;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    path.clear();
    return UniqueFile();
}

}  // namespace

TCriticalSection& ZcOperationSection() {
    static TCriticalSection section;
    return section;
}

// ---- creation ---------------------------------------------------------------------

TZcBaseArchiver::TZcBaseArchiver(TComponent* owner) : TComponent(owner) {
    FOptions = std::make_unique<TZcOptions>();
    SetCompressionLevel(clFastest);
    FFileMasks = std::make_unique<TStringList>();
    FExclusionMasks = std::make_unique<TStringList>();
    FNoCompressionMasks = std::make_unique<TStringList>();
    FSpanningOptions = std::make_unique<TZcSpanningOptions>();
    FVolumeNumberInfo = std::make_unique<TZcVolumeNumberInfo>();
}

TZcBaseArchiver::~TZcBaseArchiver() { (void)CloseArchive(); }  // a destructor has nobody to tell

TZipArchiver::TZipArchiver(TComponent* owner) : TZcBaseArchiver(owner) {
    isZIPFormat = true;
    FZip64Mode = zmDisabled;
    UpdateCompressionMethod();
}

// ---- properties -------------------------------------------------------------------

void TZcBaseArchiver::SetCompressionLevel(TZcCompressionLevel value) {
    FCompressionLevel = value;
    FCompressionMode = static_cast<uint8_t>(CompressionLevelToMode(value));
    UpdateCompressionMethod();
}

void TZcBaseArchiver::SetCompressionMode(int value) {
    if (value < 0 || value > 9) throw EZcException(kZcBadCompressionMode, this);
    FCompressionMode = static_cast<uint8_t>(value);
    FCompressionLevel = CompressionModeToLevel(value);
    UpdateCompressionMethod();
}

std::wstring TZcBaseArchiver::CurrentVersion() const { return L"6.20 "; }

void TZcBaseArchiver::SetSpanningMode(TZcSpanningMode value) {
    if (FActive) throw Exception(L"Cannot set spanning mode on open archive");
    FSpanningMode = value;
}

bool TZcBaseArchiver::Exists() const { return ZcFileExists(FFileName); }

int64_t TZcBaseArchiver::Size() {
    CheckActive();
    return StreamSize(*FCompressedStream);
}

int TZcBaseArchiver::FileCount() {
    CheckActive();
    RecurseScope everything(*FOptions, true);
    int folders = 0;
    TZcArchiveItem f;
    for (bool found = FindFirst(L"*.*", f, 16, L""); found; found = FindNext(f))
        if (f.ExternalFileAttributes & kAttrDirectory) ++folders;
    return DMHandle->CDir->Count() - folders;
}

std::string TZcBaseArchiver::Comment() const { return FActive && DMHandle ? DMHandle->ArchiveComment : std::string(); }

void TZcBaseArchiver::SetComment(const std::string& value) {
    CheckActive();
    CheckModifiable();
    // The end record keeps the length in 16 bits: a longer comment would be
    // written with its length wrapped and the archive lost to every reader.
    if (value.size() > 0xFFFF)
        throw Exception(L"Archive comment is too long: " + std::to_wstring(value.size()) +
                        L" bytes, where the archive holds at most 65535");
    if (InUpdate() || FSpanningMode != smNone) {
        DMHandle->ArchiveComment = value;
        return;
    }
    // On its own the change is an update of its own: the commit's rollback
    // puts the old directory back when writing the new one fails.
    // (A failed commit has ended the update and restored the comment.)
    BeginUpdate();
    DMHandle->ArchiveComment = value;
    EndUpdate();
}

void TZcBaseArchiver::SetInMemory(bool value) {
    if (value == FInMemory) return;
    if (FActive) {
        if (FInMemory) {
            if (ZcExtractFileName(FFileName).empty()) throw EZcException(kZcBlankFileNameInMemory, this);
            TFileStream file(FFileName, fmCreate);
            StreamSeek(*FCompressedStream, 0);
            file.CopyFrom(*FCompressedStream, 0);
        }
        CloseArchive();
        FInMemory = value;
        OpenArchive();
    }
    FInMemory = value;
}

// ---- guards -----------------------------------------------------------------------

void TZcBaseArchiver::CheckActive() const {
    if (!FActive) throw EZcException(kZcNotActive, this);
}

void TZcBaseArchiver::CheckNotInUpdate() const {
    if (FUpdateCount > 0) throw EZcException(kZcInUpdate, this);
}

void TZcBaseArchiver::CheckModifiable() const {
    if (FUpdateCount == 0 && DMHandle && DMHandle->CDir->Count() > 0 && FSpanningMode != smNone)
        throw EZcException(kZcMultiVolumeModify, this);
}

// ---- opening and closing -----------------------------------------------------------

void TZcBaseArchiver::OpenArchive() {
    FUpdated = false;
    if (!FInMemory && ZcExtractFileName(FFileName).empty()) throw EZcException(kZcBlankArchiveName, this);
    uint16_t mode = kOpenCreate;
    if (!FInMemory && ZcFileExists(FFileName)) {
        UniqueFile probe(CreateFileW(FFileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
        mode = probe ? kOpenReadWrite : kOpenReadOnly;
    }
    OpenArchive(mode);
}

void TZcBaseArchiver::OpenArchive(uint16_t mode) {
    FUpdated = false;
    if (!FInMemory && ZcExtractFileName(FFileName).empty()) throw EZcException(kZcBlankArchiveNameMode, this);
    if (mode != kOpenCreate && !ZcFileExists(FFileName) && FSpanningMode != smSpanning && !IsRemovableDrive(FFileName))
        throw EZcException(kZcArchiveNotFound, this, {FFileName});
    if (mode != kOpenCreate && FInMemory) throw EZcException(kZcInMemoryCreateOnly, this, {FFileName});
    CloseArchive();
    IsCustomStream = false;
    FileOpenMode = mode;
    OpenFileArchive();
}

void TZcBaseArchiver::OpenFileArchive() {
    if (FileOpenMode == kOpenCreate || FInMemory) {
        CreateNewArchive();
    } else {
        FSpanningMode = smNone;
        FVolumeNumberInfo->Init();
        // Stream and manager stay the archiver's only when the directory
        // loaded: a failed open lets go of the file on the way out.
        OpenFailureScope failure([this] {
            DMHandle.reset();
            FreeArchiveStream();
        });
        // The last volume is opened first: it tells whether the archive is
        // one of a split or spanned set.
        if (ZcLowerCase(ZcExtractFileExt(FFileName)).find(L".exe") != std::wstring::npos)
            OpenSfxArchive();
        else
            OpenArchiveFile();
        // True when the end record is there, or whatever it found while
        // damaged archives may be opened.
        if (!DMHandle->HasCentralDirEnd()) throw EZcException(kZcArchiveDamaged, this);
        DMHandle->LoadDir();
        failure.Done();
    }
    FActive = true;
    AfterOpen(this);
}

void TZcBaseArchiver::CreateNewArchive() {
    if (FInMemory) {
        ownedStream_ = std::make_unique<TMemoryStream>();
        FCompressedStream = ownedStream_.get();
    } else {
        // A split or spanned set asks for its first blank volume here.
        createdVolumes_.clear();
        TZcVolumeNumberInfo first;
        first.SetFirstVolume(true);
        SelectVolume(first);
    }
    DMHandle = std::make_unique<TZcDirManager>(FCompressedStream, true, this);
}

void TZcBaseArchiver::OpenArchive(TStream* stream, bool create) {
    if (FSpanningMode != smNone) throw EZcException(kZcMultiVolumeCustomStream, this);
    CloseArchive();
    IsCustomStream = true;
    if (create) StreamSetSize(*stream, 0);
    // The manager is made before the stream becomes the archiver's, so it
    // knows the stream as the caller's own; both are kept only when the
    // directory was written or loaded.
    auto manager = std::make_unique<TZcDirManager>(stream, create, this);
    if (create)
        manager->SaveDir(true, nullptr);
    else
        manager->LoadDir();
    FCompressedStream = stream;
    DMHandle = std::move(manager);
    FActive = true;
    AfterOpen(this);
}

void TZcBaseArchiver::FreeArchiveStream() {
    FCompressedStream = nullptr;
    ownedStream_.reset();
    volumeFileName_.clear();
}

bool TZcBaseArchiver::CloseArchive() {
    bool ok = true;
    lastCloseError_.clear();
    lastCloseNativeError_ = 0;
    if (FActive) {
        try {
            ApplyUpdate();
            // A new archive that nothing was written to gets its empty
            // directory; an archive that was read is never written on close,
            // whatever its prefix size says.
            if (DMHandle && DMHandle->FCreate && FCompressedStream &&
                StreamSize(*FCompressedStream) == DMHandle->StubSize)
                DMHandle->SaveDir(true, nullptr);
        } catch (const EZcException& e) {
            // Closing never raises, but the caller learns that what was
            // pending was not written (the commit rolled it back).
            ok = false;
            lastCloseError_ = e.Message();
            lastCloseNativeError_ = e.NativeError;
        } catch (const Exception& e) {
            ok = false;
            lastCloseError_ = e.Message();
            lastCloseNativeError_ = -1;
        }
        FActive = false;
    }
    FreeArchiveStream();
    DMHandle.reset();
    FUpdateCount = 0;
    createdVolumes_.clear();
    return ok;
}

void TZcBaseArchiver::SetActive(bool value) {
    if (value == FActive) return;
    if (value)
        OpenArchive();
    else
        CloseArchive();
}

// ---- update bracket ---------------------------------------------------------------

void TZcBaseArchiver::BeginUpdate() {
    if (FSpanningMode != smNone && FUpdated) throw EZcException(kZcMultipleTransactions, this);
    if (FUpdateCount == 0) {
        SetActive(true);
        if (!IsCustomStream && !(FileOpenMode & 0xFF03)) throw EZcException(kZcReadOnly, this);
        for (int i = 0; i < DMHandle->CDir->Count(); ++i) DMHandle->CDir->ItemPtr(i)->Modified = false;
        DMHandle->RBCDir->Assign(*DMHandle->CDir);
        rollbackComment_ = DMHandle->ArchiveComment;
    }
    ++FUpdateCount;
}

void TZcBaseArchiver::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (FUpdateCount == 1) {
        FUpdated = true;
        ApplyUpdate();
        if (FSpanningMode != smNone && FileOpenMode == kOpenCreate) FileOpenMode = kOpenReadWrite;
    } else {
        --FUpdateCount;
    }
}

void TZcBaseArchiver::CancelUpdate() {
    if (FUpdateCount > 0) {
        FUpdateCount = 0;
        if (DMHandle) {
            DMHandle->CDir->Assign(*DMHandle->RBCDir);
            DMHandle->ArchiveComment = rollbackComment_;
        }
    }
}

// ---- event triggers ---------------------------------------------------------------

void TZcBaseArchiver::TriggerOverallProgress(TZcProcessOperation operation, TZcProgressPhase phase, double progress,
                                             bool& cancel) {
    cancel = false;
    OnOverallProgress(this, progress, operation, phase, cancel);
}

void TZcBaseArchiver::TriggerFileProgress(const std::wstring& fileName, TZcProcessOperation operation, double progress,
                                          TZcProgressPhase phase, bool& cancel) {
    cancel = false;
    if (OnFileProgress) OnFileProgress(this, Slashes(fileName, L'/', L'\\'), progress, operation, phase, cancel);
}

void TZcBaseArchiver::TriggerCopyTempFileProgress(TZcProgressPhase phase, double progress, bool& cancel) {
    cancel = false;
    OnCopyTempFileProgress(this, progress, phase, cancel);
}

void TZcBaseArchiver::TriggerConfirmOverwrite(const std::wstring& sourceFileName, std::wstring& destFileName,
                                              bool& confirm) {
    if (OnConfirmOverwrite) {
        OnConfirmOverwrite(this, sourceFileName, destFileName, confirm);
        return;
    }
    std::wstring text = ZcFormat(L"Overwrite file \"%s\" with \"%s\"", {destFileName, sourceFileName});
    switch (Dialogs->Confirm(text, dbYes | dbNo | dbNoToAll | dbYesToAll)) {
        case dbYes: confirm = true; break;
        case dbYesToAll:
            confirm = true;
            FOptions->OverwriteMode = omAlways;
            break;
        case dbNoToAll:
            confirm = false;
            FOptions->OverwriteMode = omNever;
            break;
        default: confirm = false; break;
    }
}

void TZcBaseArchiver::TriggerConfirmProcessFile(const std::wstring& fileName, TZcProcessOperation operation,
                                                bool& confirm) {
    confirm = true;
    OnConfirmProcessFile(this, fileName, operation, confirm);
}

void TZcBaseArchiver::TriggerPassword(const std::wstring& fileName, std::string& password, bool& skipFile) {
    if (OnPassword) {
        OnPassword(this, fileName, password, skipFile);
        return;
    }
    std::wstring typed = CodePageToWide(password, CP_ACP);
    if (Dialogs->Password(ZcFormat(L"Password for \"%s\"", {fileName}), L"Enter password: ", typed)) {
        password = WideToCodePage(typed, CP_ACP);
        skipFile = false;
    } else {
        skipFile = true;
    }
}

void TZcBaseArchiver::TriggerProcessFileFailure(const std::wstring& fileName, TZcProcessOperation operation,
                                                int nativeError, int errorCode, const std::wstring& errorMessage,
                                                TZcAction& action) {
    action = fxaIgnore;
    if (OnProcessFileFailure) {
        OnProcessFileFailure(this, fileName, operation, nativeError, errorCode, errorMessage, action);
        return;
    }
    TZcDialogButton b;
    if (nativeError == kZcOpenAborted) {
        action = fxaAbort;
        return;
    } else if (nativeError == kZcNameTooLong) {
        b = Dialogs->Confirm(errorMessage, dbAbort | dbIgnore);
    } else {
        b = Dialogs->Confirm(ZcFormat(L"%s. File processing error, possibly disk is full", {errorMessage}),
                             dbAbort | dbRetry | dbIgnore);
    }
    action = b == dbRetry ? fxaRetry : b == dbIgnore ? fxaIgnore : fxaAbort;
}

void TZcBaseArchiver::TriggerRequestBlankVolume(int volumeNumber, std::wstring& volumeFileName, bool& cancel) {
    cancel = false;
    if (volumeNumber < 0) volumeNumber = 0;
    BuildVolumeFileName(volumeFileName, volumeNumber, !OnRequestBlankVolume);
    if (OnRequestBlankVolume) {
        OnRequestBlankVolume(this, volumeNumber + 1, volumeFileName, cancel);
    } else if (FSpanningMode == smSpanning) {
        std::wstring text =
            ZcFormat(L"Please insert a blank disk #%d", {int64_t{(volumeNumber < 0 ? 0 : volumeNumber) + 1}});
        cancel = Dialogs->Confirm(text, dbOK | dbCancel) != dbOK;
    }
}

void TZcBaseArchiver::TriggerRequestFirstVolume(std::wstring& volumeFileName, bool& cancel) {
    cancel = false;
    BuildVolumeFileName(volumeFileName, 0, !OnRequestFirstVolume);
    if (OnRequestFirstVolume) {
        OnRequestFirstVolume(this, volumeFileName, cancel);
    } else if (FSpanningMode == smSpanning) {
        cancel = Dialogs->Confirm(L"Please insert the first disk", dbOK | dbCancel) != dbOK;
        volumeFileName = FFileName;  // the disk in the drive may use the other naming
        BuildVolumeFileName(volumeFileName, 0, true);
    } else
        cancel = !ZcFileExists(volumeFileName) && FileOpenMode != kOpenCreate;
}

void TZcBaseArchiver::TriggerRequestLastVolume(std::wstring& volumeFileName, bool& cancel) {
    cancel = false;
    BuildVolumeFileName(volumeFileName, -1, !OnRequestLastVolume);
    if (OnRequestLastVolume) {
        OnRequestLastVolume(this, volumeFileName, cancel);
    } else if (FSpanningMode == smSpanning) {
        cancel = Dialogs->Confirm(L"Please insert the last disk", dbOK | dbCancel) != dbOK;
        while (!cancel && !ZcFileExists(volumeFileName))
            cancel = Dialogs->Confirm(ZcFormat(L"File '%s' not found on inserted disk. Please insert last disk with "
                                               L"required file",
                                               {volumeFileName}),
                                      dbOK | dbCancel) != dbOK;
    } else {
        cancel = !ZcFileExists(volumeFileName);
    }
}

void TZcBaseArchiver::TriggerRequestMiddleVolume(int volumeNumber, std::wstring& volumeFileName, bool& cancel) {
    cancel = false;
    BuildVolumeFileName(volumeFileName, volumeNumber, !OnRequestMiddleVolume);
    if (OnRequestMiddleVolume) {
        OnRequestMiddleVolume(this, volumeNumber + 1, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode == smSpanning)
        cancel =
            Dialogs->Confirm(ZcFormat(L"Please insert disk #%d", {int64_t{volumeNumber + 1}}), dbOK | dbCancel) != dbOK;
    else
        cancel = !ZcFileExists(volumeFileName);
    volumeFileName = FFileName;
    BuildVolumeFileName(volumeFileName, volumeNumber, true);
}

void TZcBaseArchiver::TriggerDiskFull(int volumeNumber, const std::wstring& volumeFileName, bool& cancel) {
    cancel = false;
    if (OnDiskFull) {
        OnDiskFull(this, volumeNumber, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode != smSpanning) throw EZcException(kZcDiskFull, this);
    const int64_t free = std::max<int64_t>(0, ZcPlatform().FreeSpace(volumeFileName));
    std::wstring text = ZcFormat(
        L"Disk is full. Required free space: %d bytes, but available only: %d bytes. Clean "
        L"the disk or find another blank disk",
        {FSpanningOptions->GetVolumeSize(*FVolumeNumberInfo), free});
    cancel = Dialogs->Confirm(text, dbOK | dbCancel) != dbOK;
}

void TZcBaseArchiver::TriggerProcessVolumeFailure(TZcProcessOperation operation, int volumeNumber,
                                                  const std::wstring& volumeFileName, bool& cancel) {
    OnProcessVolumeFailure(this, operation, volumeNumber, volumeFileName, cancel);
}

void TZcBaseArchiver::TriggerStoreFile(std::wstring& fileName, int& fileAttr, std::string& comment,
                                       const std::wstring& originalFileName) {
    if (!OnStoreFile) return;
    fileName = Slashes(fileName, L'/', L'\\');
    OnStoreFile(this, fileName, fileAttr, comment, originalFileName);
    fileName = Slashes(fileName, L'\\', L'/');
}

void TZcBaseArchiver::TriggerExtractFile(std::wstring& fileName, uint32_t& fileAttr, const std::string& comment) {
    fileName = Slashes(fileName, L'/', L'\\');
    OnExtractFile(this, fileName, fileAttr, comment);
}

// ---- finding ----------------------------------------------------------------------

bool TZcBaseArchiver::FindFirst(const std::wstring& fileMask, TZcArchiveItem& f, int32_t searchAttr,
                                const std::wstring& exclusionMask) {
    CheckActive();  // a closed archive has no directory to search
    std::wstring mask = fileMask;
    if (FOptions->StorePath != spFullPathWithDrive && mask.size() >= 2 && mask[1] == L':') mask = mask.substr(2);
    mask = Slashes(mask, L'\\', L'/');
    if (mask.size() > 259) mask.resize(259);  // the search record holds 259 code units
    f.Handle.CFindMask = mask;
    f.Handle.ExclusionMask = exclusionMask;
    f.Handle.UseProperties = false;
    f.Handle.FWildCards = mask.find_first_of(L"*?") != std::wstring::npos;
    f.Handle.FFindAttr = searchAttr;
    f.Handle.ItemNo = 0;
    return MatchNextItem(f);
}

bool TZcBaseArchiver::FindFirst(TZcArchiveItem& f) {
    CheckActive();  // a closed archive has no directory to search
    f.Handle.UseProperties = true;
    f.Handle.FFindAttr = FOptions->SearchAttr;
    f.Handle.ItemNo = 0;
    return MatchNextItem(f);
}

bool TZcBaseArchiver::FindNext(TZcArchiveItem& f) {
    CheckActive();  // a closed archive has no directory to search
    ++f.Handle.ItemNo;
    return MatchNextItem(f);
}

bool TZcBaseArchiver::ItemMatches(int index, const TZcArchiveItem& f) const {
    const std::wstring& stored = DMHandle->CDir->ItemPtr(index)->Name;
    if (f.Handle.UseProperties) {
        std::wstring name = Slashes(stored, L'/', L'\\');
        bool result = false;
        for (int i = 0; i < FFileMasks->Count(); ++i) {
            if (!NameFitsMask(name, FFileMasks->Get(i))) continue;
            result = true;
            for (int k = 0; k < FExclusionMasks->Count(); ++k)
                if (NameFitsMask(name, FExclusionMasks->Get(k))) return false;
            break;
        }
        return result;
    }
    std::wstring name = stored;
    if (!name.empty() && (name.back() == L'/' || name.back() == L'\\')) name.pop_back();
    bool result = NameFitsMask(name, f.Handle.CFindMask) || NameFitsMask(ZcExtractFileName(name), f.Handle.CFindMask);
    if (result && NameFitsMask(name, f.Handle.ExclusionMask)) result = false;
    return result;
}

void TZcBaseArchiver::FillSearchRecord(int index, TZcArchiveItem& f) const {
    const TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    std::wstring name = Slashes(item.Name, L'/', L'\\');
    if (!name.empty() && name.back() == L'\\') name.pop_back();
    size_t sep = name.find_last_of(L'\\');
    f.FileName = sep == std::wstring::npos ? name : name.substr(sep + 1);
    f.StoredPath = sep == std::wstring::npos ? std::wstring() : name.substr(0, sep + 1);
    f.CompressedSize = static_cast<int64_t>(item.CompressedSize());
    f.UncompressedSize = static_cast<int64_t>(item.UncompressedSize());
    f.CompressionRate =
        f.UncompressedSize > 0
            ? (1.0 - static_cast<double>(f.CompressedSize) / static_cast<double>(f.UncompressedSize)) * 100
            : 100;
    if (f.CompressionRate < 0) f.CompressionRate = 0;
    f.Encrypted = (item.CentralDir.genPurposeFlag & kFlagEncrypted) != 0;
    f.LastModFileDate = item.CentralDir.lastModDate;
    f.LastModFileTime = item.CentralDir.lastModTime;
    f.CRC = static_cast<int32_t>(item.CentralDir.crc32);
    f.ExternalFileAttributes = item.CentralDir.externalAttr;
    f.Comment = item.Comment;
}

bool TZcBaseArchiver::MatchNextItem(TZcArchiveItem& f) {
    const TZcDirArray& dir = *DMHandle->CDir;
    int found = -1;
    if (f.Handle.FWildCards || FOptions->Recurse) {
        std::wstring maskFolder;
        if (!FOptions->Recurse) maskFolder = ZcLowerCase(ZcExtractFilePath(Slashes(f.Handle.CFindMask, L'/', L'\\')));
        for (int i = f.Handle.ItemNo < 0 ? 0 : f.Handle.ItemNo; i < dir.Count(); ++i) {
            if (!FOptions->Recurse) {
                std::wstring n = dir.ItemPtr(i)->Name;
                if (!n.empty() && n.back() == L'/') n.pop_back();
                if (ZcLowerCase(ZcExtractFilePath(Slashes(n, L'/', L'\\'))) != maskFolder) continue;
            }
            if (!ItemMatches(i, f)) continue;
            if ((dir.ItemPtr(i)->CentralDir.externalAttr & 0x1E & ~static_cast<uint32_t>(f.Handle.FFindAttr)) != 0)
                continue;
            found = i;
            break;
        }
    } else {
        int index = -1;
        if (dir.FileExists(f.Handle.CFindMask, index) && index >= f.Handle.ItemNo) found = index;
    }
    if (found < 0) return false;
    f.Handle.ItemNo = found;
    FillSearchRecord(found, f);
    return true;
}

bool TZcBaseArchiver::FindItemByName(const std::wstring& name, int& index) {
    CheckActive();  // a closed archive has no directory to search
    if (DMHandle->CDir->FileExists(Slashes(name, L'\\', L'/'), index)) return true;
    TZcArchiveItem f;
    if (!FindFirst(name, f, kDefaultSearchAttr, L"")) return false;
    index = f.Handle.ItemNo;
    return true;
}

int TZcBaseArchiver::IndexOfItem(const std::wstring& name) {
    int index = -1;
    if (!FindItemByName(name, index)) throw EZcException(kZcItemNotFound, this, {name});
    return index;
}

void TZcBaseArchiver::TagAllItems() {
    CheckActive();  // a closed archive has no directory to search
    DMHandle->CDir->ClearTags();
    TZcArchiveItem f;
    for (bool found = FindFirst(f); found; found = FindNext(f)) DMHandle->CDir->ItemPtr(f.Handle.ItemNo)->Tagged = true;
}

void TZcBaseArchiver::TagMatchingItems(const std::wstring& fileMask, int32_t searchAttr,
                                       const std::wstring& exclusionMask) {
    CheckActive();  // a closed archive has no directory to search
    DMHandle->CDir->ClearTags();
    TZcArchiveItem f;
    for (bool found = FindFirst(fileMask, f, searchAttr, exclusionMask); found; found = FindNext(f))
        DMHandle->CDir->ItemPtr(f.Handle.ItemNo)->Tagged = true;
}

// ---- extraction -------------------------------------------------------------------

void TZcBaseArchiver::ExtractFiles() {
    CheckActive();
    CheckNotInUpdate();
    TagAllItems();
    ProcessTaggedItems(poExtract, -1);
}

void TZcBaseArchiver::ExtractFiles(const std::wstring& fileMask, int32_t searchAttr,
                                   const std::wstring& exclusionMask) {
    CheckActive();
    CheckNotInUpdate();
    if (FOptions->Recurse || fileMask.find_first_of(L"*?") != std::wstring::npos || !exclusionMask.empty() ||
        searchAttr != kDefaultSearchAttr) {
        TagMatchingItems(fileMask, searchAttr, exclusionMask);
        ProcessTaggedItems(poExtract, -1);
    } else {
        TZcArchiveItem f;
        if (FindFirst(fileMask, f, searchAttr, exclusionMask)) {
            DMHandle->CDir->ItemPtr(f.Handle.ItemNo)->Tagged = true;
            ProcessTaggedItems(poExtract, f.Handle.ItemNo);
        }
    }
}

void TZcBaseArchiver::ExtractToStream(const std::wstring& fileName, TStream* stream) {
    CheckActive();
    CheckNotInUpdate();
    FProgressEnabled = true;
    RecurseScope exactNames(*FOptions, false);
    FProcessedFileNo = 0;
    bool cancel = false;
    TriggerOverallProgress(poExtract, ppStart, 0, cancel);
    const int index = IndexOfItem(fileName);
    FProcessedFileCount = 1;
    ExtractItemToStream(index, stream, 0, 0);
    TriggerFileProgress(DMHandle->CDir->ItemPtr(index)->Name, poExtract, 100, ppEnd, cancel);
    TriggerOverallProgress(poExtract, ppEnd, 100, cancel);
}

void TZcBaseArchiver::ExtractToBuffer(const std::wstring& fileName, void* buffer, int32_t count,
                                      int64_t startPosition) {
    CheckActive();
    CheckNotInUpdate();
    FProgressEnabled = false;
    RecurseScope exactNames(*FOptions, false);
    const int index = IndexOfItem(fileName);
    TMemoryStream ms;
    ExtractItemToStream(index, &ms, startPosition, count);
    if (startPosition == 0) StreamSeek(ms, 0);
    StreamReadBuffer(ms, buffer, static_cast<size_t>(count));
}

void TZcBaseArchiver::ExtractToString(const std::wstring& fileName, std::string& text) {
    CheckActive();
    CheckNotInUpdate();
    FProgressEnabled = false;
    RecurseScope exactNames(*FOptions, false);
    const int index = IndexOfItem(fileName);
    TMemoryStream ms;
    ExtractItemToStream(index, &ms, 0, 0);
    text.resize(static_cast<size_t>(StreamSize(ms)));
    StreamSeek(ms, 0);
    if (!text.empty()) StreamReadBuffer(ms, text.data(), text.size());
}

void TZcBaseArchiver::ProcessTaggedItems(TZcProcessOperation operation, int index) {
    OperationLock lock;
    FProcessedFileNo = 0;
    FProcessedFileCount = 0;
    FProgressCancel = false;
    FProgressEnabled = true;
    TZcDirArray& dir = *DMHandle->CDir;
    if (index == -1) {
        for (int i = 0; i < dir.Count(); ++i)
            if (dir.ItemPtr(i)->Tagged) ++FProcessedFileCount;
    } else {
        FProcessedFileCount = 1;
    }
    bool cancel = false;
    if (operation == poExtract || operation == poTest) {
        TriggerOverallProgress(operation, ppStart, 0, cancel);
        FProgressCancel = cancel;
    }
    // The archiver points at the workers for the length of the loop.
    std::unique_ptr<TZcInflateAhead> ahead;
    if (operation == poExtract && index == -1) ahead = MakeInflateAhead();
    AheadScope aheadScope(inflateAhead_, ahead.get());
    TZcAction action = fxaIgnore;
    for (int i = index == -1 ? 0 : index; !FProgressCancel && i < dir.Count(); ++i) {
        if (ahead) ahead->Reach(i);
        if (dir.ItemPtr(i)->Tagged) {
            dir.ItemPtr(i)->Operation = operation;
            bool deleted = false;
            do {
                action = fxaIgnore;
                std::wstring name = Slashes(dir.ItemPtr(i)->Name, L'/', L'\\');
                try {
                    bool confirm = true;
                    TriggerConfirmProcessFile(name, operation, confirm);
                    if (!confirm) break;
                    if (FCurrentDir.empty()) FCurrentDir = ZcGetCurrentDir();
                    std::wstring destDir = AppendSlash(FBaseDir.empty() ? FCurrentDir : FBaseDir);
                    const std::wstring stored = dir.ItemPtr(i)->Name;
                    if (operation == poExtract || operation == poTest) {
                        TriggerFileProgress(stored, operation, 0, ppStart, cancel);
                        if (cancel) {
                            FProgressCancel = true;
                            break;
                        }
                    }
                    if (operation == poExtract) ExtractItem(i, name, destDir);
                    if (operation == poTest) TestItem(i);
                    if (operation == poUpdate) UpdateItem(i, name, destDir);
                    if (operation == poDelete) {
                        DeleteItemAt(i);
                        deleted = true;
                    }
                    if (operation == poExtract || operation == poTest) {
                        bool endCancel = false;
                        TriggerFileProgress(stored, operation, 100, ppEnd, endCancel);
                        if (endCancel) FProgressCancel = true;
                    }
                    if (!FProgressCancel) ++FProcessedFileNo;
                } catch (const EZcException& e) {
                    TriggerProcessFileFailure(name, operation, e.NativeError, e.ErrorCode, e.Message(), action);
                }
            } while (action == fxaRetry);
            if (action == fxaAbort || FProgressCancel) break;
            if (deleted) --i;  // the next item moved into this place
        }
        if (index != -1) break;
    }
    if (operation == poExtract || operation == poTest) {
        bool endCancel = false;
        TriggerOverallProgress(operation, ppEnd, 100, endCancel);
        if (endCancel) FProgressCancel = true;
    }
    if (FProgressCancel || action == fxaAbort) CancelUpdate();
}

void TZcBaseArchiver::ExtractItem(int index, std::wstring fileName, std::wstring destDir) {
    const TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    const bool isFolder = item.IsFolder();
    // Item names come from the archive and must not reach outside the target
    // folder: a drive, UNC prefix, leading separators and "." parts are
    // dropped, ".." parts and ":" are refused. Only an event handler may
    // redirect.
    std::wstring safe;
    if (!MakeSafeRelativeName(fileName, safe)) throw EZcException(kZcCannotCreateFile, this, {destDir + fileName});
    if (safe.empty() && isFolder) return;  // "./": the target folder itself
    if (!safe.empty() && safe.back() == L'\\') safe.pop_back();
    uint32_t attr = item.CentralDir.externalAttr;
    std::wstring name = safe;
    TriggerExtractFile(name, attr, item.Comment);
    bool redirected = OnExtractFile && name != safe;
    if (redirected && (name.find(L':') != std::wstring::npos || name.rfind(L"\\\\", 0) == 0)) destDir.clear();
    if (!FOptions->CreateDirs) name = ZcExtractFileName(name);
    // No file or folder can have a longer path; refusing it here keeps its
    // thousands of levels away from folder creation.
    if (destDir.size() + name.size() > kLongestPath) throw EZcException(kZcNameTooLong, this, {fileName});

    if (FOptions->CreateDirs) {
        std::wstring folder = destDir + ZcExtractFilePath(name);
        if (!redirected && !ZcExtractFilePath(name).empty() && !IsPathInside(folder, destDir))
            throw EZcException(kZcCannotCreateFile, this, {destDir + name});
        if (isFolder) folder = destDir + name;
        if (!ForceDirs(folder)) throw EZcException(kZcCannotCreateFolder, this, {folder});
    }
    if (isFolder) return;

    std::wstring outPath = destDir + name;
    if (!redirected && !IsPathInside(outPath, destDir)) throw EZcException(kZcCannotCreateFile, this, {outPath});

    // A new file is created in place (and removed again when the item
    // fails); creating it exclusively also tells whether one was there, with
    // one look into the folder instead of two.
    UniqueFile created(CreateFileW(outPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool replacing = !created;
    if (replacing) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw EZcException(kZcCannotCreateFile, this, {outPath});
        if (!FOptions->ReplaceReadOnly) {
            int32_t a = ZcFileGetAttr(outPath);
            if (a == -1) a = 4;
            if (a & kAttrReadOnly) return;
        }
        // DOS date-times compare as unsigned numbers: from 2044 on the year
        // reaches the top bit. A file whose time can't be read counts as oldest.
        const uint32_t itemAge =
            (static_cast<uint32_t>(item.CentralDir.lastModDate) << 16) | item.CentralDir.lastModTime;
        auto fileAge = [&outPath] {
            const int32_t age = ZcFileAge(outPath);
            return age == -1 ? 0u : static_cast<uint32_t>(age);
        };
        bool confirm = true;
        switch (FOptions->OverwriteMode) {
            case omPrompt:
                confirm = false;
                TriggerConfirmOverwrite(name, outPath, confirm);
                if (!confirm) return;
                break;
            case omAlways: break;
            case omNever: return;
            case omIfNewer:
                if (fileAge() >= itemAge) return;
                break;
            case omIfOlder:
                if (fileAge() <= itemAge) return;
                break;
        }
    }

    // An existing file is replaced only when the item came out whole: the
    // data goes into a temporary file beside it, renamed over it at the end,
    // so a damaged item or a wrong password leaves the file as it was.
    std::wstring writePath = outPath;
    if (replacing) {
        std::wstring folder = ZcExtractFilePath(outPath);
        created = NewTempFileIn(folder.empty() ? L"." : folder, writePath);
        if (!created) throw EZcException(kZcCannotCreateFile, this, {outPath});
    }
    // From here on the output is removed again on every way out but the one
    // that keeps it.
    OutputFile output(std::move(created), writePath);
    {
        TZcOutputFile file(output.get());
        ExtractItemToStream(index, &file, 0, 0);
    }
    uint64_t ft = DosDateTimeToFileTime(item.CentralDir.lastModDate, item.CentralDir.lastModTime);
    FILETIME t{static_cast<DWORD>(ft), static_cast<DWORD>(ft >> 32)};
    SetFileTime(output.get(), nullptr, nullptr, &t);
    if (FOptions->FlushBuffers && IsRemovableDrive(outPath)) FlushFileBuffers(output.get());
    output.Close();
    if (FSkipFile || FProgressCancel) return;
    if (replacing) {
        SetFileAttributesW(outPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!MoveFileExW(writePath.c_str(), outPath.c_str(), MOVEFILE_REPLACE_EXISTING))
            throw EZcException(kZcCannotCreateFile, this, {outPath});
    }
    output.Keep();
    if (FOptions->SetAttributes) {
        // A new file has the archive attribute already; setting it again
        // would cost a round trip per file.
        uint32_t a =
            attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (replacing || (a & ~FILE_ATTRIBUTE_ARCHIVE)) ZcFileSetAttr(outPath, a);
    }
}

void TZcBaseArchiver::ExtractItemToStream(int index, TStream* stream, int64_t startPosition, int32_t count) {
    if (index < 0 || index >= DMHandle->CDir->Count()) throw EZcException(kZcExtractIndex, this);
    FProgressCancel = false;  // a cancel left by an earlier call must not hide this item's damage
    TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    if (IsMultiVolume()) {
        ExtractItemFromVolumes(item, stream, startPosition, count);
        return;
    }
    // A single archive: an item on another volume is refused as the volume
    // it needs cannot be opened.
    uint32_t disk = item.CentralDir.diskNumberStart;
    if (disk == kSaturated16) disk = DMHandle->FZip64 ? item.Zip64ExtInfo.diskNumberStart : 0;
    if (disk != 0) throw EZcException(kZcOpenAborted, this);
    // The offset comes from the archive: a local header must fit before the
    // end of the stream, compared without signed arithmetic.
    const uint64_t offset = item.LocalHeaderOffset();
    auto* file = dynamic_cast<THandleStream*>(FCompressedStream);
    bool whole = false;
    if (file) {
        // An archive file is read at positions the reader keeps, the header
        // and a small item's data in one read; a header that is not all
        // there reads short and fails as the check below would.
        if (offset > static_cast<uint64_t>(INT64_MAX) - kItemPrefetch) throw EZcException(kZcBadSizeOrChecksum, this);
        // A whole item may have been inflated ahead: then only its header is
        // read here.
        std::unique_ptr<TZcInflated> inflated;
        if (inflateAhead_ && startPosition == 0 && count == 0) inflated = inflateAhead_->Take(index);
        const uint64_t head = 30 + uint64_t{item.CentralDir.nameLength} + item.CentralDir.extraLength + 64;
        TZcItemReader reader(file->Handle(), static_cast<size_t>(std::min<uint64_t>(
                                                 inflated ? head : head + item.CompressedSize(), kItemPrefetch)));
        StreamSeek(reader, static_cast<int64_t>(offset));
        whole = DecompressItem(reader, *stream, startPosition, count, item, inflated.get());
    } else {
        const uint64_t size = static_cast<uint64_t>(StreamSize(*FCompressedStream));
        if (offset > size || size - offset < sizeof(TZcZipLocalHeader)) throw EZcException(kZcBadSizeOrChecksum, this);
        StreamSeek(*FCompressedStream, static_cast<int64_t>(offset));
        whole = DecompressItem(*FCompressedStream, *stream, startPosition, count, item);
    }
    if (!whole && !FProgressCancel && !FExtractCorruptedFiles && !FSkipFile)
        throw EZcException(kZcBadSizeOrChecksum, this);
}

bool TZcBaseArchiver::DecompressItem(TStream& archive, TStream& out, int64_t startPosition, int32_t count,
                                     TDirItem& item, TZcInflated* inflated) {
    TZcZipLocalHeader local;
    int64_t headerPos = StreamPosition(archive);
    if (StreamRead(archive, &local, 30) != 30 ||
        (local.signature != kLocalHeaderSig && local.signature != kAltLocalHeaderSig))
        throw EZcException(kZcBadSizeOrChecksum, this);  // not a local header: the offset or the archive is damaged
    int64_t dataStart = headerPos + 30 + local.nameLength + local.extraLength;
    StreamSeek(archive, dataStart);

    uint64_t compSize = item.CompressedSize();
    uint64_t uncompSize = item.UncompressedSize();
    // The data ends at the directory (or at the end of the stream): a larger
    // size, up to 2^64 - 1 from a zip64 block, is cut to what is there.
    if (FSpanningMode == smNone) {
        const int64_t end = DMHandle->CentralDirOffset > dataStart ? DMHandle->CentralDirOffset : StreamSize(archive);
        const uint64_t room = end > dataStart ? static_cast<uint64_t>(end - dataStart) : 0;
        if (compSize > room) compSize = room;
    }
    FProgressMax = (startPosition + count) != 0 ? startPosition + count : static_cast<int64_t>(uncompSize);
    if (FProgressMax == 0) FProgressMax = 2;
    FSkipFile = false;

    uint16_t method = item.CompressionMethod;
    if (method == kMethodDeflate64) throw EZcException(kZcDeflate64, this);
    if (method != kMethodStored && method != kMethodDeflate) return false;

    std::unique_ptr<TAESCryptoTransform> aes;
    if (IsAesItem(item)) aes = MakeAesTransform(item, Decryption);
    uint32_t crc = 0xFFFFFFFF;
    uint64_t produced = 0;
    // Data inflated ahead is used only when it came from the very bytes this
    // reading takes, for the whole of a plain deflated item.
    const bool useInflated = inflated && inflated->File && method == kMethodDeflate && !aes &&
                             (item.CentralDir.genPurposeFlag & kFlagEncrypted) == 0 && startPosition == 0 &&
                             count == 0 && inflated->DataStart == dataStart && inflated->CompressedSize == compSize &&
                             inflated->Size == uncompSize;
    bool ok = false;
    TInflatedCopy copied = TInflatedCopy::Unreadable;
    if (useInflated) {
        const int64_t outStart = StreamPosition(out);
        copied = WriteInflated(out, item, *inflated, crc, produced);
        ok = copied == TInflatedCopy::Whole;
        if (copied == TInflatedCopy::Unreadable) {
            // The waiting data could not be read back: the item is made
            // again from the archive, into an output emptied of it.
            StreamSeek(out, outStart);
            StreamSetSize(out, outStart);
            crc = 0xFFFFFFFF;
            produced = 0;
        }
    }
    if (copied == TInflatedCopy::Unreadable)
        ok = InflateItemData(archive, out, startPosition, count, item, local, compSize, uncompSize, crc, produced,
                             aes.get());
    if (ok && count == 0 && produced != uncompSize) ok = false;
    if (ok && !FSkipFile && count == 0) {
        // An AES item is whole when its authentication code (after the data)
        // matches. Only the alternative container's own entries go without a
        // CRC test; a version field alone never turns it off.
        if (aes)
            ok = AesItemIntact(archive, dataStart + static_cast<int64_t>(compSize) - aes->GetFileStorageEndBlockSize(),
                               item, *aes, ~crc);
        else if (!DMHandle->IsAltEntry(item))
            ok = ~crc == item.CentralDir.crc32;
    }
    return ok;
}

bool TZcBaseArchiver::InflateItemData(TStream& archive, TStream& out, int64_t startPosition, int32_t count,
                                      TDirItem& item, const TZcZipLocalHeader& local, uint64_t compSize,
                                      uint64_t uncompSize, uint32_t& crc, uint64_t& produced,
                                      TAESCryptoTransform* aes) {
    const bool encrypted = (item.CentralDir.genPurposeFlag & kFlagEncrypted) != 0;
    ZipKeys keys;
    if (aes) {
        const uint64_t blocks =
            static_cast<uint64_t>(aes->GetFileStorageStartBlockSize() + aes->GetFileStorageEndBlockSize());
        if (compSize < blocks) return false;
        compSize -= blocks;
        if (!AesPasswordLoop(archive, item, *aes)) return false;
    } else if (encrypted) {
        if (compSize < 12) return false;
        compSize -= 12;
        int64_t dataStart = StreamPosition(archive);
        const uint8_t check = ZipCheckByte(local.genPurposeFlag, local.lastModTime, local.crc32);
        for (;;) {
            bool passed = false;
            if (!FPassword.empty()) {
                uint8_t header[12];
                StreamSeek(archive, dataStart);
                if (StreamRead(archive, header, 12) != 12) return false;
                ZipKeysInitAndDecryptHeader(FPassword, keys, header);
                passed = header[11] == check;
            }
            if (passed) break;
            if (FSuppressPasswordEvent) return false;  // one try, nobody asked
            bool skip = false;
            const std::string failed = FPassword;
            TriggerPassword(item.Name, FPassword, skip);
            // An answer that repeats the password that just failed would ask
            // for ever: it gives the item up like a cancel.
            if (skip || FPassword == failed) {
                FSkipFile = true;
                return false;
            }
        }
    }

    const uint16_t method = item.CompressionMethod;
    // The two 1 MiB buffers and zlib's state live as long as the archiver:
    // making them per item costs more than extracting a small item.
    if (!inflater_) inflater_ = std::make_unique<InflateStream>();
    InflateStream& zs = *inflater_;
    if (method == kMethodDeflate && !zs.Init()) return false;
    if (!inBuffer_) inBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(kChunk + 2);
    if (!outBuffer_) outBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(kChunk);
    uint8_t* in = inBuffer_.get();
    uint8_t* outBuf = outBuffer_.get();
    const int64_t outStart = StreamPosition(out);
    uint64_t read = 0;
    bool finished = false;
    const uint64_t limit = uncompSize;  // never write more than the entry declares

    auto progress = [&]() -> bool { return ItemProgress(item, produced); };
    auto emit = [&](const uint8_t* data, size_t n) -> bool {
        if (produced + n > limit) return false;  // more than declared: a damaged item or a bomb
        crc = CRC32Update(crc, data, n);
        produced += n;
        return WriteOutput(out, data, n);
    };

    while (read < compSize && !finished) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, compSize - read));
        size_t got = StreamRead(archive, in, want);
        if (got == 0) return false;
        read += got;
        if (aes)
            aes->DecryptBuffer(in, 0, static_cast<int>(got), in, 0);
        else if (encrypted)
            ZipDecryptBuffer(in, got, keys);
        if (method == kMethodDeflate) {
            z_stream& z = zs.z();
            z.next_in = in;
            z.avail_in = static_cast<uInt>(got);
            do {
                if (!progress()) return false;
                z.next_out = outBuf;
                z.avail_out = static_cast<uInt>(kChunk);
                int r = inflate(&z, Z_NO_FLUSH);
                size_t have = kChunk - z.avail_out;
                if (have && !emit(outBuf, have)) return false;
                if (r == Z_STREAM_END) {
                    finished = true;
                    break;
                }
                if (r == Z_BUF_ERROR && z.avail_in == 0) break;
                if (r != Z_OK && r != Z_BUF_ERROR) return false;
            } while (z.avail_in > 0 || z.avail_out == 0);
        } else {
            for (size_t off = 0; off < got; off += kStoredPiece) {
                if (!progress()) return false;
                if (!emit(in + off, std::min(kStoredPiece, got - off))) return false;
            }
        }
        if (static_cast<int64_t>(produced) < startPosition) {
            StreamSeek(out, outStart);  // the part before StartPosition is not kept
        } else if (count > 0 && static_cast<int64_t>(produced) >= startPosition + count) {
            if (startPosition > 0) {
                // Keep from the chunk that holds StartPosition on.
                int64_t chunkStart = static_cast<int64_t>(produced) - (StreamPosition(out) - outStart);
                StreamSeek(out, outStart + (startPosition - chunkStart));
            }
            return true;
        }
    }
    // The authentication code covers every stored byte, also any that follow
    // the end of the deflate stream.
    while (aes && read < compSize) {
        size_t got = StreamRead(archive, in, static_cast<size_t>(std::min<uint64_t>(kChunk, compSize - read)));
        if (got == 0) return false;
        read += got;
        aes->DecryptBuffer(in, 0, static_cast<int>(got), in, 0);
    }
    return true;
}

bool TZcBaseArchiver::ItemProgress(TDirItem& item, uint64_t produced) {
    if (!FProgressEnabled) return true;
    FProgress = static_cast<int64_t>(produced);
    bool cancel = false;
    double part = static_cast<double>(FProgress) / static_cast<double>(FProgressMax);
    TriggerFileProgress(item.Name, item.Operation, part * 100, ppProcess, cancel);
    if (!cancel)
        TriggerOverallProgress(item.Operation, ppProcess,
                               (part + FProcessedFileNo) / (FProcessedFileCount ? FProcessedFileCount : 1) * 100,
                               cancel);
    if (cancel) FProgressCancel = true;
    return !cancel;
}

TZcBaseArchiver::TInflatedCopy TZcBaseArchiver::WriteInflated(TStream& out, TDirItem& item, TZcInflated& data,
                                                              uint32_t& crc, uint64_t& produced) {
    // In the pieces the inflating loop writes, with its progress events.
    // (Writing from a view of the waiting file instead, which saves the read
    // into a buffer, took four to ten times as long under Wine.)
    if (!outBuffer_) outBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(kChunk);
    while (produced < data.Size) {
        if (!ItemProgress(item, produced)) return TInflatedCopy::Failed;
        const DWORD n = static_cast<DWORD>(std::min<uint64_t>(kChunk, data.Size - produced));
        DWORD got = 0;
        if (!ReadFile(data.File.get(), outBuffer_.get(), n, &got, nullptr) || got != n)
            return TInflatedCopy::Unreadable;
        if (!WriteOutput(out, outBuffer_.get(), n)) return TInflatedCopy::Failed;
        produced += n;
    }
    crc = data.Crc;
    return TInflatedCopy::Whole;
}

std::unique_ptr<TZcInflateAhead> TZcBaseArchiver::MakeInflateAhead() {
    // Only items read from the one archive file, and never while a test
    // plans failures of the reads the extraction makes.
    auto* file = dynamic_cast<THandleStream*>(FCompressedStream);
    if (!file || FSpanningMode != smNone || ZcFaultPlan()) return nullptr;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const int workers = std::min<int>(2, static_cast<int>(system.dwNumberOfProcessors) - 1);
    if (workers <= 0) return nullptr;
    std::vector<TZcAheadJob> jobs;
    TZcDirArray& dir = *DMHandle->CDir;
    for (int i = 0; i < dir.Count(); ++i) {
        const TDirItem& item = *dir.ItemPtr(i);
        if (!item.Tagged || item.IsFolder() || item.CompressionMethod != kMethodDeflate ||
            (item.CentralDir.genPurposeFlag & kFlagEncrypted) != 0 || item.UncompressedSize() < kAheadLeast)
            continue;
        uint32_t disk = item.CentralDir.diskNumberStart;
        if (disk == kSaturated16) disk = DMHandle->FZip64 ? item.Zip64ExtInfo.diskNumberStart : 0;
        if (disk != 0) continue;
        jobs.push_back(TZcAheadJob{i, item.LocalHeaderOffset(), item.CompressedSize(), item.UncompressedSize(),
                                   DMHandle->CentralDirOffset});
    }
    if (jobs.empty()) return nullptr;
    std::wstring temp = FTempDir;
    if (temp.empty()) {
        wchar_t buf[MAX_PATH + 1] = {};
        temp.assign(buf, GetTempPathW(MAX_PATH + 1, buf));
    }
    auto ahead =
        std::make_unique<TZcInflateAhead>(file->Handle(), std::move(jobs), kAheadBudget, workers, std::move(temp));
    if (!ahead->Running()) return nullptr;
    return ahead;
}

bool TZcBaseArchiver::WriteOutput(TStream& stream, const void* buffer, size_t count, int64_t at) {
    if (at < 0) at = StreamPosition(stream);
    for (;;) {
        if (StreamWrite(stream, buffer, count) == count) return true;
        bool cancel = false;
        TriggerDiskFull(-1, FFileName, cancel);
        if (cancel) {
            FProgressCancel = true;
            return false;
        }
        StreamSeek(stream, at);
    }
}

}  // namespace zc
