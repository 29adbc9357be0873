// The archiver component: holds one archive open at a time (on a file, on a
// memory stream of its own or on a stream the caller owns), lists its items by
// mask and extracts them, raising an event for every decision a caller may
// want to take; without a handler it asks the user (see ZipDialogs.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Component.h"
#include "toolkit/core/DateTime.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Streams.h"
#include "toolkit/core/Threads.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipDialogs.h"
#include "zip/ZipDirManager.h"
#include "zip/ZipException.h"
#include "zip/ZipOptions.h"
#include "zip/ZipTypes.h"

namespace zc {

class TAESCryptoTransform;
class DeflateStream;
class TZcInflateAhead;
struct TZcInflated;
class InflateStream;
struct TZcItemHeader;

// File open modes of the archive file.
constexpr uint16_t kOpenCreate = 0xFF00;
constexpr uint16_t kOpenReadWrite = 0x22;  // read and write, others may read
constexpr uint16_t kOpenReadOnly = 0x40;   // read only, others may do anything

using TZcProgressEvent = TEvent<TObject*, double, TZcProcessOperation, TZcProgressPhase, bool&>;
using TZcFileProgressEvent =
    TEvent<TObject*, const std::wstring&, double, TZcProcessOperation, TZcProgressPhase, bool&>;
using TZcCopyTempFileProgressEvent = TEvent<TObject*, double, TZcProgressPhase, bool&>;
using TZcConfirmOverwriteEvent = TEvent<TObject*, const std::wstring&, std::wstring&, bool&>;
using TZcConfirmProcessFileEvent = TEvent<TObject*, const std::wstring&, TZcProcessOperation, bool&>;
using TZcOnPasswordEvent = TEvent<TObject*, const std::wstring&, std::string&, bool&>;
using TZcProcessFileFailureEvent =
    TEvent<TObject*, const std::wstring&, TZcProcessOperation, int, int, const std::wstring&, TZcAction&>;
using TZcOnRequestBlankVolumeEvent = TEvent<TObject*, int, std::wstring&, bool&>;
using TZcOnRequestFirstVolumeEvent = TEvent<TObject*, std::wstring&, bool&>;
using TZcOnRequestLastVolumeEvent = TEvent<TObject*, std::wstring&, bool&>;
using TZcOnRequestMiddleVolumeEvent = TEvent<TObject*, int, std::wstring&, bool&>;
using TZcOnDiskFullEvent = TEvent<TObject*, int, const std::wstring&, bool&>;
using TZcProcessVolumeFailureEvent = TEvent<TObject*, TZcProcessOperation, int, const std::wstring&, bool&>;
using TZcOnStoreFileEvent = TEvent<TObject*, std::wstring&, int&, std::string&, const std::wstring&>;
using TZcOnExtractFileEvent = TEvent<TObject*, std::wstring&, uint32_t&, const std::string&>;

// The process-wide lock of the item loops and of the disk scan.
TCriticalSection& ZcOperationSection();

struct TInternalSearchRec {
    int32_t ItemNo = 0;
    std::wstring CFindMask;  // "/" separators, at most 259 code units
    bool FWildCards = false;
    int32_t FFindAttr = 0;
    std::wstring ExclusionMask;
    bool UseProperties = false;
};

struct TZcArchiveItem {
    std::wstring FileName;    // without its folder
    std::wstring StoredPath;  // folder as stored, "\" separators and a trailing "\"
    int64_t CompressedSize = 0;
    int64_t UncompressedSize = 0;
    double CompressionRate = 0;
    bool Encrypted = false;
    uint16_t LastModFileDate = 0;
    uint16_t LastModFileTime = 0;
    int32_t CRC = 0;
    uint32_t ExternalFileAttributes = 0;
    std::string Comment;
    TInternalSearchRec Handle;
};

class TZcBaseArchiver : public TComponent {
public:
    explicit TZcBaseArchiver(TComponent* owner = nullptr);
    ~TZcBaseArchiver() override;

    // ---- opening and closing
    void OpenArchive();
    void OpenArchive(uint16_t mode);
    void OpenArchive(TStream* stream, bool create);
    // Never raises: closing always closes. False when a pending update or the
    // directory could not be written (the update is then rolled back); the
    // failure stays readable in LastCloseError until the next close.
    bool CloseArchive();
    const std::wstring& LastCloseError() const { return lastCloseError_; }
    int LastCloseNativeError() const { return lastCloseNativeError_; }
    bool Active() const { return FActive; }
    void SetActive(bool value);

    // ---- update bracket (the commit of changed items comes with the writer)
    void BeginUpdate();
    void EndUpdate();
    // Ends the update without a commit and puts the directory back as it was
    // at BeginUpdate, so a later directory write cannot store half an edit.
    void CancelUpdate();
    bool InUpdate() const { return FUpdateCount > 0; }

    // ---- adding from memory and streams (each call is one update unless
    // inside BeginUpdate/EndUpdate; a DateTime of 0 stamps the current time)
    void AddFromStream(const std::wstring& fileName, TStream* stream, bool copyToBuffer, int64_t position = 0,
                       int64_t count = 0, int32_t attr = kAttrArchive, TDateTime dateTime = 0);
    void AddFromBuffer(const std::wstring& fileName, const void* buffer, int32_t count, int32_t attr = kAttrArchive,
                       TDateTime dateTime = 0);
    void AddFromString(const std::wstring& fileName, const std::string& text, int32_t attr = kAttrArchive,
                       TDateTime dateTime = 0);

    // ---- adding, moving and refreshing files from disk (ZipAddFiles.cpp).
    // The forms without arguments use FileMasks, ExclusionMasks and the
    // options; the archive's own file is never added. Moved sources are
    // deleted only once the commit is written and flushed.
    void AddFiles();
    void AddFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                  const std::wstring& exclusionMask = L"");
    void MoveFiles();
    void MoveFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                   const std::wstring& exclusionMask = L"");
    void UpdateFiles();
    void UpdateFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                     const std::wstring& exclusionMask = L"");
    void UpdateItemAt(int index, const std::wstring& sourceFile);
    // Whether a file (or folder) on disk is named by a mask; relative masks
    // count from the folder the scan runs in.
    bool PathMatchesMask(const std::wstring& fileName, const std::wstring& mask, bool isFolder) const;
    void ResolveMaskPath(const std::wstring& mask, const std::wstring& base, std::wstring& path,
                         bool& isPlainRelative) const;

    // ---- self-extracting archives and merging (ZipSfxMerge.cpp). A
    // cancelled copy is a failure: MakeSFX then removes its output, a merge
    // leaves this archive as it was.
    void MakeSFX(const std::wstring& sfxFileName);
    bool FastFileAppend(TStream& outStream, TStream& inStream, const std::wstring& fileName);

    // ---- deleting, renaming, changing and testing (ZipChangeItems.cpp)
    void DeleteFiles();
    void DeleteFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                     const std::wstring& exclusionMask = L"");
    void TestFiles();
    void TestFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                   const std::wstring& exclusionMask = L"");
    // A folder renames everything below it. Only whole name parts are
    // replaced; every new name is checked before anything changes.
    void RenameFile(const std::wstring& oldName, const std::wstring& newName);
    void ChangeFilesAttr(const std::wstring& fileMask, uint32_t newAttr);
    void ChangeFilesIntAttr(const std::wstring& fileMask, uint32_t newAttr);
    void ChangeFilesComment(const std::wstring& fileMask, const std::string& newComment);
    void DeleteItemAt(int index);
    // Whether the password opens the item: an item in the clear takes any.
    bool IsFilePasswordValid(const std::wstring& fileName, const std::string& password);

    // ---- checking and repairing an archive file (ZipRepair.cpp)
    // True for an open archive, a file with an end record, or one whose
    // items are found by their local headers and test without an exception.
    // The test of those items asks as TestFiles does: a damaged item goes to
    // OnProcessFileFailure or, without a handler, to the failure question.
    bool IsValidArchiveFile();
    // Rebuilds FileName (closed) from the items that can be extracted, a
    // damaged item with what its data gives (ExtractCorruptedFiles), into
    // outputFileName or, when it is empty or names FileName, in place: the
    // archive is replaced only once the rebuilt one is complete. Items keep
    // their names, attributes and dates.
    void RepairArchive(const std::wstring& outputFileName = L"");

    // ---- finding
    bool FindFirst(const std::wstring& fileMask, TZcArchiveItem& f, int32_t searchAttr = kDefaultSearchAttr,
                   const std::wstring& exclusionMask = L"");
    bool FindFirst(TZcArchiveItem& f);
    bool FindNext(TZcArchiveItem& f);
    bool FindItemByName(const std::wstring& name, int& index);
    void TagAllItems();
    void TagMatchingItems(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask);

    // ---- extracting
    void ExtractFiles();
    void ExtractFiles(const std::wstring& fileMask, int32_t searchAttr = kDefaultSearchAttr,
                      const std::wstring& exclusionMask = L"");
    void ExtractToStream(const std::wstring& fileName, TStream* stream);
    void ExtractToBuffer(const std::wstring& fileName, void* buffer, int32_t count, int64_t startPosition);
    void ExtractToString(const std::wstring& fileName, std::string& text);

    // ---- properties
    bool ExtractCorruptedFiles() const { return FExtractCorruptedFiles; }
    void SetExtractCorruptedFiles(bool v) { FExtractCorruptedFiles = v; }
    TZcCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TZcCompressionLevel value);
    uint8_t CompressionMode() const { return FCompressionMode; }
    void SetCompressionMode(int value);
    uint16_t CompressionMethod() const { return FCompressionMethod; }
    std::wstring CurrentVersion() const;
    void SetCurrentVersion(const std::wstring&) {}
    const std::string& Password() const { return FPassword; }
    virtual void SetPassword(const std::string& value) { FPassword = value; }
    const std::wstring& FileName() const { return FFileName; }
    void SetFileName(const std::wstring& v) { FFileName = v; }
    const std::wstring& BaseDir() const { return FBaseDir; }
    void SetBaseDir(const std::wstring& v) { FBaseDir = v; }
    const std::wstring& TempDir() const { return FTempDir; }
    void SetTempDir(const std::wstring& v) { FTempDir = v; }
    TZcSpanningMode SpanningMode() const { return FSpanningMode; }
    void SetSpanningMode(TZcSpanningMode value);
    TZcSpanningOptions* SpanningOptions() const { return FSpanningOptions.get(); }
    const std::wstring& SFXStub() const { return FSFXStub; }
    void SetSFXStub(const std::wstring& v) { FSFXStub = v; }
    TZcOptions* Options() const { return FOptions.get(); }
    TStrings* FileMasks() const { return FFileMasks.get(); }
    void SetFileMasks(const TStrings* v) { FFileMasks->Assign(v); }
    TStrings* ExclusionMasks() const { return FExclusionMasks.get(); }
    void SetExclusionMasks(const TStrings* v) { FExclusionMasks->Assign(v); }
    TStrings* NoCompressionMasks() const { return FNoCompressionMasks.get(); }
    void SetNoCompressionMasks(const TStrings* v) { FNoCompressionMasks->Assign(v); }
    bool InMemory() const { return FInMemory; }
    void SetInMemory(bool value);
    TZcVolumeNumberInfo* VolumeNumberInfo() const { return FVolumeNumberInfo.get(); }
    int64_t Size();
    int FileCount();
    bool Exists() const;
    std::string Comment() const;
    void SetComment(const std::string& value);
    bool OpenCorruptedArchives() const { return FOpenCorruptedArchives; }
    void SetOpenCorruptedArchives(bool v) { FOpenCorruptedArchives = v; }
    // True while the open archive's directory is one rebuilt from its local
    // headers because the stored one was missing or damaged: the archive
    // opened, but it is not whole.
    bool DirectoryRebuilt() const { return DMHandle && DMHandle->Rebuilt; }
    // While set, a wrong password is tried once and the item fails; OnPassword
    // is not raised (a password test uses it).
    bool SuppressPasswordEvent() const { return FSuppressPasswordEvent; }
    void SetSuppressPasswordEvent(bool v) { FSuppressPasswordEvent = v; }
    bool IsZipFormat() const { return isZIPFormat; }
    TStream* CompressedStream() const { return FCompressedStream; }
    TZcDirManager* DirManager() const { return DMHandle.get(); }
    uint16_t OpenMode() const { return FileOpenMode; }

    // ---- multi-volume archives (ZipVolumes.cpp): how volumes are named,
    // asked for, opened and filled. The directory manager writes and reads a
    // split or spanned directory through these.
    // Volume -1 is the last one, which carries the archive's own name.
    void BuildVolumeFileName(std::wstring& name, int volumeNumber, bool checkExists) const;
    bool IsSelfExtracting() const;
    // Split or spanned, on the archiver's own files (never a caller's stream).
    bool IsMultiVolume() const { return FSpanningMode != smNone && !IsCustomStream; }
    const std::wstring& VolumeFileName() const { return volumeFileName_; }
    void SelectVolume(const TZcVolumeNumberInfo& volume);
    // The bytes written, going on to new volumes as they fill. With
    // keepTogether >= 0 the data and that many bytes after it are never
    // split: a volume with too little room is left for the next one.
    int64_t WriteSpanned(const void* data, int64_t length, int64_t keepTogether);
    // Bytes the open volume can still take (its size, the disk's free space).
    int64_t VolumeRoom();
    // Closes the open volume and asks for the next one; native error 46 when
    // volumes of the set's size can never hold keepTogether bytes.
    void StartNextVolume(int64_t keepTogether);
    // Native error 46 when fewer bytes were written.
    void WriteSpannedChecked(const void* data, int64_t length, int64_t keepTogether);
    // count -1: the rest of source from its position.
    void CopyStreamSpanned(TStream& source, bool showProgress, int64_t keepTogether, int64_t count, bool& cancel);
    // count bytes from offset of the volume, going on through the next ones.
    std::vector<uint8_t> ReadVolumeBytes(int volume, uint64_t offset, uint64_t count);
    // The set is written: the open volume takes the archive's final name.
    void FinishVolumeSet();
    // Every file of this archive: its own name, and for a split or spanned
    // set each volume it has or is writing, as full paths.
    std::vector<std::wstring> OwnArchiveFiles() const;

    // Where the default questions go; the Win32 dialogs unless replaced.
    IZcDialogs* Dialogs = &Win32ZipDialogs();

    // ---- events
    TZcFileProgressEvent OnFileProgress;
    TZcProgressEvent OnOverallProgress;
    TZcCopyTempFileProgressEvent OnCopyTempFileProgress;
    TZcConfirmOverwriteEvent OnConfirmOverwrite;
    TZcConfirmProcessFileEvent OnConfirmProcessFile;
    TNotifyEvent AfterOpen;
    TZcOnPasswordEvent OnPassword;
    TZcProcessFileFailureEvent OnProcessFileFailure;
    TZcOnRequestFirstVolumeEvent OnRequestFirstVolume;
    TZcOnRequestLastVolumeEvent OnRequestLastVolume;
    TZcOnRequestMiddleVolumeEvent OnRequestMiddleVolume;
    TZcOnRequestBlankVolumeEvent OnRequestBlankVolume;
    TZcOnDiskFullEvent OnDiskFull;
    TZcProcessVolumeFailureEvent OnProcessVolumeFailure;
    TZcOnStoreFileEvent OnStoreFile;
    TZcOnExtractFileEvent OnExtractFile;

protected:
    virtual void UpdateCompressionMethod() { FCompressionMethod = 0xFFFF; }
    virtual void TriggerOverallProgress(TZcProcessOperation operation, TZcProgressPhase phase, double progress,
                                        bool& cancel);
    virtual void TriggerFileProgress(const std::wstring& fileName, TZcProcessOperation operation, double progress,
                                     TZcProgressPhase phase, bool& cancel);
    virtual void TriggerCopyTempFileProgress(TZcProgressPhase phase, double progress, bool& cancel);
    virtual void TriggerConfirmOverwrite(const std::wstring& sourceFileName, std::wstring& destFileName, bool& confirm);
    virtual void TriggerConfirmProcessFile(const std::wstring& fileName, TZcProcessOperation operation, bool& confirm);
    virtual void TriggerPassword(const std::wstring& fileName, std::string& password, bool& skipFile);
    virtual void TriggerProcessFileFailure(const std::wstring& fileName, TZcProcessOperation operation, int nativeError,
                                           int errorCode, const std::wstring& errorMessage, TZcAction& action);
    virtual void TriggerRequestBlankVolume(int volumeNumber, std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerRequestFirstVolume(std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerRequestLastVolume(std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerRequestMiddleVolume(int volumeNumber, std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerDiskFull(int volumeNumber, const std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerProcessVolumeFailure(TZcProcessOperation operation, int volumeNumber,
                                             const std::wstring& volumeFileName, bool& cancel);
    virtual void TriggerStoreFile(std::wstring& fileName, int& fileAttr, std::string& comment,
                                  const std::wstring& originalFileName);
    virtual void TriggerExtractFile(std::wstring& fileName, uint32_t& fileAttr, const std::string& comment);

    // ---- guards
    void CheckActive() const;
    void CheckNotInUpdate() const;
    void CheckModifiable() const;

    // ---- the item loop and extraction
    void ProcessTaggedItems(TZcProcessOperation operation, int index);
    void ExtractItem(int index, std::wstring fileName, std::wstring destDir);
    void ExtractItemToStream(int index, TStream* stream, int64_t startPosition, int32_t count);
    // inflated: the item's data made whole ahead of the extraction, used
    // when it is what the item's own reading would give.
    bool DecompressItem(TStream& archive, TStream& out, int64_t startPosition, int32_t count, TDirItem& item,
                        TZcInflated* inflated = nullptr);
    bool InflateItemData(TStream& archive, TStream& out, int64_t startPosition, int32_t count, TDirItem& item,
                         const TZcZipLocalHeader& local, uint64_t compSize, uint64_t uncompSize, uint32_t& crc,
                         uint64_t& produced, TAESCryptoTransform* aes = nullptr);
    // Writes data inflated ahead as InflateItemData writes what it inflates:
    // Failed when cancelled or the output failed, Unreadable when the data
    // could not be read back.
    enum class TInflatedCopy { Whole, Failed, Unreadable };
    TInflatedCopy WriteInflated(TStream& out, TDirItem& item, TZcInflated& data, uint32_t& crc, uint64_t& produced);
    // The item's progress events at produced bytes; false when cancelled.
    bool ItemProgress(TDirItem& item, uint64_t produced);
    // The workers that inflate the tagged large items of an extraction ahead
    // of it; null where the items are not read from one archive file.
    std::unique_ptr<TZcInflateAhead> MakeInflateAhead();
    // at: where the stream stands, when the caller knows (else asked).
    bool WriteOutput(TStream& stream, const void* buffer, size_t count, int64_t at = -1);

    void TestItem(int index);
    // Calls change for every item the mask finds (raising nativeError when
    // there is none) inside one update.
    void ChangeMatchingItems(const std::wstring& fileMask, int nativeError,
                             const std::function<void(TDirItem&)>& change);

    // ---- volumes (ZipVolumes.cpp)
    void SelectVolumeNumber(int number);
    void OpenVolumeFile(const std::wstring& name);
    void DetectSpanningMode(bool endRecordFound);
    void OpenArchiveFile();
    // Looks for the set's last volume from FFileName on; true when a real
    // end record was found.
    bool FindLastVolume();
    // FFileName had no end record: a volume of a split set opens its set or
    // is refused (native error 44).
    void OpenSetFromVolume();
    void OpenSfxArchive();
    // Selects the last volume and reads the directory manager from it; true
    // when a real end record was found there.
    bool ReadLastVolumeDirectory();
    void ExtractItemFromVolumes(TDirItem& item, TStream* stream, int64_t startPosition, int32_t count);
    // Writes an item made whole in temp onto the volumes; false when the
    // copy was cancelled.
    bool CopyItemToVolumes(TStream& temp, int64_t headerLength, TDirItem& item);
    // The file each item of a set is made in before it goes onto the
    // volumes: one for the whole commit, emptied for every item.
    TStream& ItemVolumeFile();
    void ReleaseItemVolumeFile();
    // A failed commit of a new set: the volumes it started are removed and
    // the first one is open again.
    void RollBackVolumes();
    // Copies count bytes from offset of the volume on through the next ones
    // into to; the bytes copied (fewer only at the end of the last volume).
    uint64_t CopyVolumeBytes(int volume, uint64_t offset, uint64_t count, TStream& to);
    // An update of a set that was opened, not made, by this opening
    // (ZipVolumeRewrite.cpp): every old item is gathered into the commit's
    // temporary file and the whole set written again from its first volume.
    void BeginSetRewrite();
    void FinishSetRewrite();
    void RollBackSetRewrite();
    void RestoreVolumeSize();
    bool RewritingSet() const { return setRewrite_.active; }

    // ---- the commit (ZipCommit.cpp)
    // Writes item index at the output's position: its source opened, its
    // local header made, its data compressed after it. False when it was
    // not written (cancelled or failed; nothing of it stays).
    bool WriteItem(int index);
    std::unique_ptr<TFileStream> OpenSourceFile(const TDirItem& item);
    // The local header of an item written at headerAt; sets the entry's
    // version, offset and extra blocks to match.
    void PrepareItemHeader(TDirItem& item, bool hasSource, uint64_t size, int64_t headerAt, TZcItemHeader& header);
    enum TItemDataResult { idWritten, idNothingWritten, idCutBack };
    // Header and data onto output; idCutBack when the bytes written must be
    // cut off again (cancelled or a full disk).
    TItemDataResult WriteItemData(TStream* src, uint64_t size, TStream& output, int64_t headerAt, TDirItem& item,
                                  TZcItemHeader& header);
    bool CompressItem(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item);
    // keys: the traditional cipher's, set up by WriteEncryptionHeader; null
    // for an item written in the clear.
    // aes: the item's AES transform when it is written with AES (it then
    // encrypts the data and gives the code written after it).
    bool CompressItemData(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item, ZipKeys* keys,
                          uint64_t& compSize, uint64_t& read, uint32_t& crc, TAESCryptoTransform* aes = nullptr);
    void WriteEncryptionHeader(TStream& source, uint64_t sourceSize, TStream& output, TDirItem& item,
                               uint64_t& compSize, ZipKeys& keys);
    void CopyItem(int index, TStream& tail, int64_t truncationPoint);
    // Writes or copies the items from start on: the items that stay as they
    // were come from source, whose first byte stands for sourceBase.
    void CommitItems(int start, TStream& source, int64_t sourceBase);
    // An archive file with an archive in it is written anew beside itself
    // and replaced by one rename at the end of the commit.
    bool ReplacesArchiveFile() const;
    // The new file gets the bytes before cut and becomes the output.
    void BeginReplacement(int64_t cut);
    // The rename, and the archive opened again.
    void FinishReplacement();
    // A replacement that did not finish: the new file goes and the old
    // archive is the output again.
    void DropReplacement();
    // Drops the replacement unless Done was called.
    class ReplacementScope {
    public:
        ReplacementScope(TZcBaseArchiver& archiver, bool active) : archiver_(archiver), active_(active) {}
        ~ReplacementScope() {
            if (active_) archiver_.DropReplacement();
        }
        ReplacementScope(const ReplacementScope&) = delete;
        ReplacementScope& operator=(const ReplacementScope&) = delete;
        void Done() { active_ = false; }

    private:
        TZcBaseArchiver& archiver_;
        bool active_;
    };
    // A caller's stream or a new archive: cut at cut, the rest kept aside.
    void CutArchive(int64_t cut);
    void RollBackUpdate();
    // In folder, or in TempDir (the system's folder when none is set).
    std::wstring MakeTempFileName(const std::wstring& folder = {});

    // ---- AES items (ZipAesItems.cpp)
    // An encrypted zip entry with a 0x9901 block.
    bool IsAesItem(const TDirItem& item) const;
    // A new item with a password written while EncryptionMethod is an AES one.
    bool WritesAes(const TDirItem& item) const;
    // Decryption: keyed with the archiver's password (actualMethod unused);
    // encryption: of EncryptionMethod's strength, not yet keyed.
    std::unique_ptr<TAESCryptoTransform> MakeAesTransform(TDirItem& item, TCryptoTransformMode mode,
                                                          uint16_t actualMethod = 0);
    // Loads the start block at the stream's position and asks for passwords
    // until one fits; false when none did (FSkipFile when the user gave up).
    bool AesPasswordLoop(TStream& archive, TDirItem& item, TAESCryptoTransform& aes);
    // The authentication code stored at endBlockAt against the data read.
    bool AesItemIntact(TStream& archive, int64_t endBlockAt, TDirItem& item, TAESCryptoTransform& aes, uint32_t crc);
    // False when the write was cancelled (a full disk).
    bool WriteAesBlock(TStream& output, const uint8_t* block, int size, uint64_t& compSize);
    // The item's salt and verifier against password, reading nothing else.
    bool AesPasswordFits(int index, const std::string& password);
    int AddStreamItem(const std::wstring& fileName, TDateTime dateTime, int32_t attr);

    // Adding from disk (ZipAddFiles.cpp).
    // found: what the folder scan already knows of the file (its attributes
    // and time), so the file is not asked again.
    int AddItem(const std::wstring& name, const std::wstring& base, TDateTime dateTime, int32_t attr, bool fromDisk,
                const WIN32_FIND_DATAW* found = nullptr);
    // A file found by a scan passes its find data: its folder flag, time and
    // attributes are not asked of the disk again.
    void InitNewItem(TDirItem& item, const std::wstring& name, TDateTime dateTime, int32_t attr, bool fromDisk,
                     const WIN32_FIND_DATAW* found = nullptr);
    // The entry fields every new item starts with: method, flags, stamp,
    // CRC placeholder and attributes.
    void FillNewEntry(TDirItem& item, bool folder, uint32_t stamp, int32_t attr);
    void ScanAndAddFiles(const std::vector<std::wstring>& masks, int32_t searchAttr, bool recurse, bool move,
                         const std::vector<std::wstring>& exclusions);
    void UpdateItem(int index, const std::wstring& fileName, const std::wstring& destDir);
    // The commit's last step for moved items: their sources go, files first.
    void RemoveMovedSources();
    struct TScanContext {
        int32_t SearchAttr = 0;
        bool Move = false;
        std::vector<std::wstring> Exclusions;
    };
    void ScanFolder(const TScanContext& scan, const std::wstring& base, const std::wstring& mask, bool recursing);
    bool AddFoundEntry(const TScanContext& scan, const TSearchRec& found, const std::wstring& folder,
                       const std::wstring& base);
    bool ExcludedPath(const TScanContext& scan, const std::wstring& path, bool isFolder) const;
    // Self-extractors and merging (ZipSfxMerge.cpp): other is open read-only.
    void MergeArchive(TZcBaseArchiver& other, const std::wstring& otherFileName);

    bool isZIPFormat = false;
    std::unique_ptr<TZcDirManager> DMHandle;
    uint16_t FCompressionMethod = 0xFFFF;
    TZcCompressionAlgorithm FCompressionAlgorithm = caZLIB;
    TZcCryptoAlgorithm FZcCryptoAlgorithm = caPkzipClassic;
    uint8_t FCompressionMode = 1;
    TZcCompressionLevel FCompressionLevel = clFastest;
    std::string FPassword;
    TStream* FCompressedStream = nullptr;  // the archiver's own stream or the caller's
    TZip64Mode FZip64Mode = zmAuto;
    bool FUnicodeFilenames = false;

private:
    void OpenFileArchive();
    void CreateNewArchive();
    void FreeArchiveStream();
    void ApplyUpdate();
    bool MatchNextItem(TZcArchiveItem& f);
    // The item FindItemByName finds; raises "not found" (15) when there is none.
    int IndexOfItem(const std::wstring& name);
    bool ItemMatches(int index, const TZcArchiveItem& f) const;
    void FillSearchRecord(int index, TZcArchiveItem& f) const;

    std::wstring FCurrentDir;
    int32_t FUpdateCount = 0;
    bool FActive = false;
    bool IsCustomStream = false;
    std::unique_ptr<TStream> ownedStream_;  // set when the archiver made the stream
    std::wstring FFileName;
    std::unique_ptr<TZcVolumeNumberInfo> FVolumeNumberInfo;
    uint16_t FileOpenMode = 0;
    std::wstring FTempDir, FBaseDir, FSFXStub;
    std::unique_ptr<TZcOptions> FOptions;
    std::unique_ptr<TStringList> FFileMasks, FExclusionMasks, FNoCompressionMasks;
    bool FInMemory = false;
    int32_t FProcessedFileNo = 0;
    int32_t FProcessedFileCount = 0;
    bool FProgressCancel = false;
    bool FProgressEnabled = false;
    bool FSkipFile = false;
    TZcSpanningMode FSpanningMode = smNone;
    std::unique_ptr<TZcSpanningOptions> FSpanningOptions;
    bool FExtractCorruptedFiles = false;
    bool FOpenCorruptedArchives = true;
    bool FSuppressPasswordEvent = false;
    int64_t FProgress = 0;
    int64_t FProgressMax = 0;
    bool FUpdated = false;
    std::string rollbackComment_;
    // The commit in progress: where the archive was cut, the copy of
    // everything after that point, and the answer to the last failure.
    int64_t truncationPoint_ = -1;
    std::unique_ptr<TFileStream> tempTail_;
    // The new archive file of a commit that replaces the archive.
    std::unique_ptr<TFileStream> replacement_;
    std::wstring replacementName_;
    std::wstring tempTailName_;
    TZcAction commitAction_ = fxaIgnore;
    int64_t FProcessedFilesSize = 0;
    int64_t FProcessedFilesTotalSize = 0;
    std::wstring lastCloseError_;
    int lastCloseNativeError_ = 0;
    std::unique_ptr<uint8_t[]> inBuffer_, outBuffer_;
    std::unique_ptr<InflateStream> inflater_;
    // The inflating ahead of the extraction in progress, if any.
    TZcInflateAhead* inflateAhead_ = nullptr;
    // The volume file that is open, and every volume file this opening
    // created (a failed commit removes them again).
    std::wstring volumeFileName_;
    std::vector<std::wstring> createdVolumes_;
    std::unique_ptr<TFileStream> itemVolumeFile_;
    std::wstring itemVolumeFileName_;
    // The rewrite of an opened set in progress: the open mode to go back to,
    // the old volumes of a split set under their temporary names (old name,
    // temporary name), and where each old item lies in the temporary file.
    struct TSetRewrite {
        bool active = false;
        uint16_t openMode = 0;
        int lastVolume = -1;
        TZcVolumeSize volumeSize = vsAutoDetect;
        int64_t customVolumeSize = 0;
        std::vector<std::pair<std::wstring, std::wstring>> backups;
    } setRewrite_;
    std::vector<int64_t> tailPositions_;
    // The deflate stream of every item written, made on first use.
    std::unique_ptr<DeflateStream> deflater_;
};

class TZipArchiver : public TZcBaseArchiver {
public:
    explicit TZipArchiver(TComponent* owner = nullptr);

    TZip64Mode Zip64Mode() const { return FZip64Mode; }
    void SetZip64Mode(TZip64Mode v) { FZip64Mode = v; }
    bool UnicodeFilenames() const { return FUnicodeFilenames; }
    void SetUnicodeFilenames(bool v) { FUnicodeFilenames = v; }
    TZcCryptoAlgorithm EncryptionMethod() const { return FZcCryptoAlgorithm; }
    void SetEncryptionMethod(TZcCryptoAlgorithm v) { FZcCryptoAlgorithm = v; }
    void SetPassword(const std::string& value) override { FPassword = value; }
    // Appends the items of another zip archive (ZipSfxMerge.cpp).
    void MergeWith(const std::wstring& archiveFileName);

protected:
    void UpdateCompressionMethod() override { FCompressionMethod = FCompressionMode != 0 ? 8 : 0; }
};

}  // namespace zc
