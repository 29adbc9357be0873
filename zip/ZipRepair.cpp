// Telling whether a file is an archive this component can open, and
// rebuilding a damaged archive into a new one from the items that still come
// out whole.
#include <windows.h>

#include "common/Handles.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

// Puts a flag back on every way out.
template <class T>
class Restore {
public:
    Restore(T& value, T temporary) : value_(value), saved_(value) { value_ = temporary; }
    ~Restore() { value_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& value_;
    T saved_;
};

bool SameFile(const std::wstring& a, const std::wstring& b) {
    return ZcLowerCase(ZcExpandFileName(a)) == ZcLowerCase(ZcExpandFileName(b));
}

// Deletes a file on the way out unless told to keep it.
class TempFile {
public:
    explicit TempFile(std::wstring name) : name_(std::move(name)) {}
    ~TempFile() {
        if (!name_.empty()) DeleteFileW(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::wstring& Name() const { return name_; }
    void Keep() { name_.clear(); }

private:
    std::wstring name_;
};

// Deletes, creates and deletes path: whether an output can go there.
bool CanCreate(const std::wstring& path) {
    DeleteFileW(path.c_str());
    {
        UniqueFile h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) return false;
    }
    return DeleteFileW(path.c_str()) != 0;
}

}  // namespace

bool TZcBaseArchiver::IsValidArchiveFile() {
    if (FActive) return true;
    if (FFileName.empty() || !ZcFileExists(FFileName)) return false;
    Restore<TZcSpanningMode> spanning(FSpanningMode, FSpanningMode);
    {
        Restore<bool> corrupted(FOpenCorruptedArchives, false);
        try {
            TFileStream file(FFileName, fmOpenRead | fmShareDenyNone);
            TZcDirManager manager(&file, false, this);
            if (manager.HasCentralDirEnd()) return true;
            // No end record: the items are looked for by their local headers,
            // which counts only when there is one.
            FOpenCorruptedArchives = true;
            FSpanningMode = smNone;
            manager.LoadDir();
            if (manager.CDir->Count() == 0) return false;
        } catch (const Exception&) {
            return false;
        }
    }
    // The items found are tested as TestFiles tests them: a failure goes to
    // OnProcessFileFailure or, without a handler, to the failure question,
    // and an encrypted item asks for its password.
    Restore<bool> corrupted(FOpenCorruptedArchives, true);
    bool valid = true;
    try {
        OpenArchive(kOpenReadOnly);
        TestFiles(L"*.*", kDefaultSearchAttr, L"");
    } catch (const Exception&) {
        valid = false;
    }
    CloseArchive();
    return valid;
}

void TZcBaseArchiver::RepairArchive(const std::wstring& outputFileName) {
    if (FActive) throw EZcException(kZcArchiveIsOpen, this);
    // Nothing is created for an archive that is not there.
    if (!ZcFileExists(FFileName)) throw EZcException(kZcArchiveNotFound, this, {FFileName});
    // An output that names the damaged archive itself is a repair in place:
    // taken as a separate output it would be deleted before it is read.
    const bool inPlace = outputFileName.empty() || SameFile(outputFileName, FFileName);
    std::wstring target = inPlace ? MakeTempFileName() : outputFileName;
    TempFile temporaryTarget(inPlace ? target : std::wstring());
    if (inPlace) {
        UniqueFile probe(CreateFileW(FFileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe) throw EZcException(kZcOutputLocked, this, {FFileName});
    }
    if (!CanCreate(target)) throw EZcException(kZcOutputLocked, this, {target});

    // The new archive: the same format, password and compression settings.
    std::unique_ptr<TZcBaseArchiver> rebuilt =
        isZIPFormat ? std::make_unique<TZipArchiver>() : std::make_unique<TZcBaseArchiver>();
    rebuilt->Dialogs = Dialogs;
    rebuilt->SetTempDir(FTempDir);
    rebuilt->FZcCryptoAlgorithm = FZcCryptoAlgorithm;
    rebuilt->FCompressionAlgorithm = FCompressionAlgorithm;
    rebuilt->FZip64Mode = FZip64Mode;
    rebuilt->FUnicodeFilenames = FUnicodeFilenames;
    rebuilt->Options()->OEMFileNames = FOptions->OEMFileNames;
    rebuilt->SetCompressionMode(FCompressionMode);
    rebuilt->SetFileName(target);
    rebuilt->OpenArchive(kOpenCreate);

    {
        // A damaged item is salvaged: what its data gives is stored again,
        // as extracting it with ExtractCorruptedFiles would keep it.
        Restore<bool> corrupted(FOpenCorruptedArchives, true);
        Restore<bool> extractCorrupted(FExtractCorruptedFiles, true);
        OpenArchive(kOpenReadOnly);
        struct CloseAtEnd {
            TZcBaseArchiver& arc;
            ~CloseAtEnd() { arc.CloseArchive(); }
        } closeAtEnd{*this};
        TempFile data(MakeTempFileName());
        const int count = DMHandle->CDir->Count();
        const bool rebuiltDirectory = DMHandle->Rebuilt;
        for (int i = 0; i < count; ++i) {
            TDirItem old = *DMHandle->CDir->ItemPtr(i);
            // A directory rebuilt from local headers guesses the attributes:
            // there the name alone tells a folder, and an empty file must not
            // come back as one.
            const bool folder = rebuiltDirectory ? !old.Name.empty() && old.Name.back() == L'/' : old.IsFolder();
            if (rebuiltDirectory && !folder && (old.CentralDir.externalAttr & kAttrDirectory))
                old.CentralDir.externalAttr = kAttrArchive;
            try {
                TFileStream stream(data.Name(), fmCreate);
                if (!folder) {
                    // A method this component cannot decompress gives no
                    // data to salvage: such an item cannot be extracted.
                    if (old.CompressionMethod != kMethodStored && old.CompressionMethod != kMethodDeflate) continue;
                    FSkipFile = false;
                    ExtractItemToStream(i, &stream, 0, 0);
                    // An item given up at the password question is no item.
                    if (FSkipFile) continue;
                }
                rebuilt->SetPassword(FPassword);
                rebuilt->BeginUpdate();
                rebuilt->AddFromStream(old.Name, &stream, false, 0, StreamSize(stream),
                                       static_cast<int32_t>(old.CentralDir.externalAttr));
                int index = -1;
                if (rebuilt->DMHandle->CDir->FileExists(old.Name, index)) {
                    // The entry keeps what the damaged one said of the file:
                    // its attributes and its date.
                    TZcZipCentralDir& cd = rebuilt->DMHandle->CDir->ItemPtr(index)->CentralDir;
                    cd.externalAttr = old.CentralDir.externalAttr;
                    cd.internalAttr = old.CentralDir.internalAttr;
                    cd.lastModDate = old.CentralDir.lastModDate;
                    cd.lastModTime = old.CentralDir.lastModTime;
                }
                rebuilt->EndUpdate();
            } catch (const Exception&) {
                // The item is dropped; the others still come.
                rebuilt->CancelUpdate();
            }
        }
    }
    if (!rebuilt->CloseArchive()) throw EZcException(kZcOutputLocked, this, {target});
    rebuilt.reset();
    if (!inPlace) return;

    // The damaged archive is replaced only by a complete copy beside it, in
    // one rename: a failure on the way leaves it as it was.
    wchar_t copy[MAX_PATH + 1] = {};
    std::wstring folder = ZcExtractFilePath(ZcExpandFileName(FFileName));
    if (!GetTempFileNameW(folder.c_str(), L"FC", 0, copy)) throw EZcException(kZcOutputLocked, this, {FFileName});
    TempFile replacement(copy);
    if (!CopyFileW(target.c_str(), copy, FALSE) ||
        !MoveFileExW(copy, FFileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EZcException(kZcOutputLocked, this, {FFileName});
    replacement.Keep();
}

}  // namespace zc
