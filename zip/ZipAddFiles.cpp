// Adding, moving and refreshing files from disk: the masks are resolved
// against the base folder, the folders searched, and every file found gets a
// new or replaced directory entry inside an update; the commit writes the data
// and, for a move, deletes the sources once the archive is safely written.
#include <windows.h>

#include <algorithm>

#include "toolkit/core/SysUtils.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipUpdateScope.h"
#include "zip/ZipStreamIO.h"

namespace zc {

namespace {

// Puts the scan's folder back whatever way the call leaves.
class CurrentDirScope {
public:
    // Takes the guarded string by reference, keeps a copy of its value and assigns the new one;
    // the destructor writes the copy back, so an exception thrown during the scan still leaves
    // FCurrentDir as it was.
    CurrentDirScope(std::wstring& dir, const std::wstring& value) : dir_(dir), saved_(dir) { dir = value; }
    ~CurrentDirScope() { dir_ = saved_; }
    CurrentDirScope(const CurrentDirScope&) = delete;
    CurrentDirScope& operator=(const CurrentDirScope&) = delete;

private:
    // A reference to the guarded member, so the scope must end before the object that owns that
    // member goes away.
    std::wstring& dir_;
    std::wstring saved_;
};

// Both separators count, because masks and names reach these helpers with either kind.
bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasWildcard(const std::wstring& s) { return s.find_first_of(L"*?") != std::wstring::npos; }

// Any separator means the mask names a folder part and not just a file name.
bool HoldsFolder(const std::wstring& s) { return s.find_first_of(L"\\/") != std::wstring::npos; }

// Turns forward slashes into backslashes so paths can be compared with the Windows paths that
// searches return.
std::wstring BackSlashes(std::wstring s) {
    std::replace(s.begin(), s.end(), L'/', L'\\');
    return s;
}

// Case-insensitive prefix test on lowercased copies; a string shorter than the prefix never
// matches.
bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && ZcLowerCase(s.substr(0, prefix.size())) == ZcLowerCase(prefix);
}

// A mask whose name part is "*.*" names everything in its folder, names
// without an extension included.
bool PathFitsMask(const std::wstring& name, const std::wstring& mask) {
    // When the mask's name part is exactly "*.*", the trailing ".*" is cut, so "docs\*.*" becomes
    // "docs\*" and also matches "docs\README", which has no dot. "a*.*" is not cut, because the
    // character before "*.*" is not a separator.
    if (mask.size() >= 3 && mask.compare(mask.size() - 3, 3, L"*.*") == 0 &&
        (mask.size() == 3 || IsSlash(mask[mask.size() - 4])))
        return WildcardMatch(name, mask.substr(0, mask.size() - 2), true);
    return WildcardMatch(name, mask, true);
}

// A zero date and time stands for now, which is what callers pass when they have no stamp of their
// own.
uint32_t DosStampOf(TDateTime dateTime) {
    if (dateTime == 0) return DosDateTimeNow();
    return static_cast<uint32_t>(DateTimeToFileDate(dateTime));
}

// Puts the date in the high 16 bits and the time in the low 16 bits, so comparing two stamps as
// integers orders them by date first, then by time.
uint32_t EntryStamp(const TDirItem& item) {
    return (static_cast<uint32_t>(item.CentralDir.lastModDate) << 16) | item.CentralDir.lastModTime;
}

// Equal stamps are never replaced under omIfNewer or omIfOlder. Every mode not listed, omPrompt
// included if it ever gets here, replaces.
bool Replaces(TZcOverwriteMode mode, uint32_t newStamp, uint32_t oldStamp) {
    switch (mode) {
        case omNever: return false;
        case omIfNewer: return newStamp > oldStamp;
        case omIfOlder: return newStamp < oldStamp;
        default: return true;
    }
}

// The Zip64 field always holds the full size. The 32-bit central field gets kSaturated32 and the
// item is flagged huge when the size does not fit, or when always is set, for example because
// Zip64 mode is zmAlways.
void SetUncompressedSize(TDirItem& item, uint64_t size, bool always) {
    item.Zip64ExtInfo.uncompSize = size;
    if (size >= kSaturated32 || always) {
        item.bHugeFile = true;
        item.CentralDir.unCompSize = kSaturated32;
    } else {
        item.CentralDir.unCompSize = static_cast<uint32_t>(size);
    }
}

// Joins the two FILETIME halves into one 64-bit value before converting it to a DOS stamp.
int32_t FoundAge(const WIN32_FIND_DATAW& found) {
    const uint64_t written =
        (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    return static_cast<int32_t>(FileTimeToDosDateTime(written));
}

}  // namespace

// ---- masks ------------------------------------------------------------------------

void TZcBaseArchiver::ResolveMaskPath(const std::wstring& mask, const std::wstring& base, std::wstring& path,
                                      bool& isPlainRelative) const {
    // The base gets a trailing slash, so joining never runs a folder name into the mask.
    const std::wstring folder = AppendSlash(base);
    // Only the last branch, a mask with no leading slash, no "./", no drive colon and no "..",
    // counts as plainly relative.
    isPlainRelative = false;
    if (!mask.empty() && IsSlash(mask[0])) {
        // A lone slash names the base folder itself. A leading slash is taken from the base and
        // not from the drive root: base "C:\data" with mask "\sub\*.txt" gives
        // "C:\data\sub\*.txt".
        if (mask.size() == 1)
            path = folder;
        else if (IsSlash(mask[1]))
            path = mask;  // a network path
        else
            path = folder + mask.substr(1);
    } else if (mask.size() >= 2 && mask[0] == L'.' && IsSlash(mask[1])) {
        path = folder + mask.substr(2);
    } else if (mask.find(L':') != std::wstring::npos || mask.find(L"..\\") != std::wstring::npos ||
               mask.find(L"../") != std::wstring::npos) {
        // Masks with a drive, or that climb with "..", are used unchanged.
        path = mask;
    } else {
        path = folder + mask;
        isPlainRelative = true;
    }
    // Every branch ends with backslashes only, which lets ScanFolder compare the result with the
    // backslashed mask.
    path = BackSlashes(path);
}

bool TZcBaseArchiver::PathMatchesMask(const std::wstring& fileNameIn, const std::wstring& maskIn, bool isFolder) const {
    // The bare "*.*" mask matches anything, file or folder, without resolving.
    if (maskIn == L"*.*") return true;
    std::wstring fileName = BackSlashes(fileNameIn);
    std::wstring mask = BackSlashes(maskIn);
    // Folder names get a trailing slash. So does the mask, unless it ends in "*", so "sub" matches
    // the folder "sub\" while "sub*" can still match deeper names.
    if (isFolder) {
        fileName = AppendSlash(fileName);
        if (!mask.empty() && mask.back() != L'*') mask = AppendSlash(mask);
    }
    std::wstring resolved = mask;
    bool plain = false;
    // A mask with a drive colon is taken as it is and is never plain.
    if (mask.find(L':') == std::wstring::npos) ResolveMaskPath(mask, FCurrentDir, resolved, plain);
    if (plain) {
        // Relative masks name files from the scan's folder down. A mask
        // without a folder looks at the name alone; one with a folder at the
        // path below the scan's folder.
        const std::wstring base = AppendSlash(FCurrentDir);
        // Strips the scan's folder from the name. A name outside that folder stays whole.
        std::wstring relative = StartsWithNoCase(fileName, base) ? fileName.substr(base.size()) : fileName;
        if (isFolder) {
            relative = RemoveTrailingSlash(relative);
            mask = RemoveTrailingSlash(mask);
            resolved = RemoveTrailingSlash(resolved);
        }
        // The scan's folder itself leaves an empty relative name; its last component is used
        // instead.
        if (relative.empty()) relative = ZcExtractFileName(RemoveTrailingSlash(fileName));
        // Example: mask "*.txt" and file "C:\data\sub\a.txt" compare only "a.txt", so files found
        // in subfolders still match.
        if (!HoldsFolder(mask)) return PathFitsMask(ZcExtractFileName(relative), mask);
        // A mask with a folder is compared with the relative path, with the scan's folder cut from
        // the resolved mask too.
        const std::wstring relativeMask = StartsWithNoCase(resolved, base) ? resolved.substr(base.size()) : resolved;
        return PathFitsMask(relative, relativeMask);
    }
    // Absolute masks compare the folders case-insensitively, and match by full path only when the
    // folders are equal.
    const std::wstring fileFolder = ZcLowerCase(ZcExtractFilePath(fileName));
    const std::wstring maskFolder = ZcLowerCase(ZcExtractFilePath(resolved));
    if (fileFolder == maskFolder) return PathFitsMask(fileName, resolved);
    // A folder followed by "*.*" names everything below the folder.
    return ZcExtractFileName(resolved) == L"*.*" && fileFolder.rfind(maskFolder, 0) == 0;
}

// ---- entries ----------------------------------------------------------------------

void TZcBaseArchiver::InitNewItem(TDirItem& item, const std::wstring& name, TDateTime dateTime, int32_t attr,
                                  bool fromDisk, const WIN32_FIND_DATAW* found) {
    // Builds a complete new entry. A disk item takes its kind, stamp and attributes from the
    // search record when one is given, and otherwise from the file on disk.
    std::wstring stored;
    bool folder = false;
    uint32_t stamp = 0;
    if (fromDisk) {
        stored = MakeStoredName(name, FCurrentDir, FOptions->StorePath, FCurrentDir);
        folder = found ? (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : ZcDirectoryExists(name);
        const int32_t age = found ? FoundAge(*found) : ZcFileAge(name);
        // A file whose age cannot be read (-1) is stamped with now.
        stamp = age == -1 ? DosDateTimeNow() : static_cast<uint32_t>(age);
        const int32_t fileAttr = found ? static_cast<int32_t>(found->dwFileAttributes) : ZcFileGetAttr(name);
        attr = fileAttr >= 0 ? fileAttr : static_cast<int32_t>(kAttrArchive);
        // Stored folder names end with '/', the way folder entries are told apart by name.
        if (folder && (stored.empty() || stored.back() != L'/')) stored += L'/';
    } else {
        // A name that is not from disk is stored as given, with trailing backslashes removed and
        // '/' as the separator.
        stored = name;
        while (!stored.empty() && stored.back() == L'\\') stored.pop_back();
        std::replace(stored.begin(), stored.end(), L'\\', L'/');
        folder = (attr & kAttrDirectory) != 0;
        stamp = DosStampOf(dateTime);
    }
    // Resets every field first, so nothing from the caller's item survives into the new entry.
    item = TDirItem{};
    item.Name = stored;
    item.Modified = true;
    item.Password = FPassword;
    // Only disk items keep their source path. RemoveMovedSources deletes by this path and skips
    // items that have none.
    item.SrcFileName = fromDisk ? name : std::wstring();
    FillNewEntry(item, folder, stamp, attr);
}

void TZcBaseArchiver::FillNewEntry(TDirItem& item, bool folder, uint32_t stamp, int32_t attr) {
    // Folders carry no data, so they always get mode 0 and, below, the stored method.
    item.CompressionMode = folder ? 0 : FCompressionMode;
    UpdateCompressionMethod();
    TZcZipCentralDir& cd = item.CentralDir;
    cd.signature = isZIPFormat ? kCentralDirSig : kAltCentralDirSig;
    cd.extractVersion = cd.versionMadeBy =
        isZIPFormat ? (FOptions->OEMFileNames ? kVersionOem : kVersionAnsi) : kAltVersion;
    cd.compMethod = folder ? kMethodStored : FCompressionMethod;
    item.CompressionMethod = cd.compMethod;
    // A password marks only files as encrypted; folders get flag value 2 whether or not there is a
    // password.
    cd.genPurposeFlag = folder ? 2 : (FPassword.empty() ? 0 : kFlagEncrypted);
    // Splits the stamp the same way EntryStamp joins it: low half time, high half date.
    cd.lastModTime = static_cast<uint16_t>(stamp & 0xFFFF);
    cd.lastModDate = static_cast<uint16_t>(stamp >> 16);
    cd.crc32 = folder ? 0 : 0xFFFFFFFF;
    cd.externalAttr = static_cast<uint32_t>(attr);
}

// Returns the index of the new or replaced entry, or -1 when nothing was added or replaced.
int TZcBaseArchiver::AddItem(const std::wstring& name, const std::wstring& /*base*/, TDateTime dateTime, int32_t attr,
                             bool fromDisk, const WIN32_FIND_DATAW* found) {
    std::wstring stored;
    int fileAttr = attr;
    // A disk file's own age replaces this stamp unless it cannot be read. The stamp is only used
    // for the overwrite decision.
    uint32_t newStamp = DosStampOf(dateTime);
    if (fromDisk) {
        // Stored names count from the folder the scan started in (base is
        // the subfolder the file was found in).
        stored = MakeStoredName(name, FCurrentDir, FOptions->StorePath, FCurrentDir);
        const bool folder = found ? (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : ZcDirectoryExists(name);
        if (folder && (stored.empty() || stored.back() != L'/')) stored += L'/';
        const int32_t a = found ? static_cast<int32_t>(found->dwFileAttributes) : ZcFileGetAttr(name);
        fileAttr = a >= 0 ? a : static_cast<int32_t>(kAttrArchive);
        const int32_t age = found ? FoundAge(*found) : ZcFileAge(name);
        if (age != -1) newStamp = static_cast<uint32_t>(age);
    } else {
        stored = name;
        while (!stored.empty() && stored.back() == L'\\') stored.pop_back();
        std::replace(stored.begin(), stored.end(), L'\\', L'/');
    }
    // A name that strips down to nothing, or to just a root slash, cannot name an entry.
    if (stored.empty() || stored == L"/") return -1;  // nothing to name the item by
    std::string comment;
    // The comment starts empty and is read back after this call, then cut to what the 16-bit
    // length field can hold.
    TriggerStoreFile(stored, fileAttr, comment, name);

    TZcDirArray& dir = *DMHandle->CDir;
    int index = -1;
    TZcProcessOperation operation = poAdd;
    if (dir.FileExists(stored, index)) {
        bool replace = true;
        // In prompt mode the handler decides. It gets a copy of the stored name, and any change it
        // makes to that copy is dropped.
        if (FOptions->OverwriteMode == omPrompt) {
            std::wstring dest = stored;
            TriggerConfirmOverwrite(name, dest, replace);
        } else {
            replace = Replaces(FOptions->OverwriteMode, newStamp, EntryStamp(*dir.ItemPtr(index)));
        }
        if (!replace) return -1;  // the old entry stays as it was, unmarked
        operation = poUpdate;
    } else {
        // A new name is appended by growing the directory by one slot at its end.
        index = dir.Count();
        dir.SetCount(index + 1);
    }
    TDirItem item;
    // InitNewItem rebuilds every field. The name, attributes and comment worked out here are then
    // laid over its results.
    InitNewItem(item, name, dateTime, fileAttr, fromDisk, found);
    item.Operation = operation;
    item.Name = stored;
    item.CentralDir.externalAttr = static_cast<uint32_t>(fileAttr);
    // Example: a 70000-byte comment gives length 65535 and is cut to that many bytes.
    item.CentralDir.commentLength = static_cast<uint16_t>(std::min<size_t>(comment.size(), 0xFFFF));
    item.Comment = comment.substr(0, item.CentralDir.commentLength);
    item.UseOldRijndael = false;
    item.ExtraFields.clear();
    dir.SetItem(index, item);
    return index;
}

// ---- the scan ---------------------------------------------------------------------

bool TZcBaseArchiver::ExcludedPath(const TScanContext& scan, const std::wstring& path, bool isFolder) const {
    // Empty masks are skipped; the first matching mask excludes the path.
    for (const auto& mask : scan.Exclusions)
        if (!mask.empty() && PathMatchesMask(path, mask, isFolder)) return true;
    return false;
}

bool TZcBaseArchiver::AddFoundEntry(const TScanContext& scan, const TSearchRec& found, const std::wstring& folder,
                                    const std::wstring& base) {
    const bool isFolder = (found.Attr & faDirectory) != 0;
    // Folders are tested with a trailing slash, as PathMatchesMask expects for isFolder.
    std::wstring path = AppendSlash(folder) + found.Name;
    if (isFolder) path = AppendSlash(path);
    if (ExcludedPath(scan, path, isFolder)) return false;
    bool confirm = true;
    // The handler may veto each found file or folder before it becomes an entry.
    TriggerConfirmProcessFile(path, scan.Move ? poMove : poAdd, confirm);
    if (!confirm) return false;
    // Date and attributes of 0 are placeholders; AddItem takes the real ones from the search
    // record.
    const int index = AddItem(isFolder ? RemoveTrailingSlash(path) : path, base, 0, 0, true, &found.FindData);
    if (index < 0) return false;
    TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    // A move keeps the add or update decision, but marks the entry so its source is deleted after
    // the commit.
    if (scan.Move) item.Operation = poMove;
    if (!isFolder) {
        // The first no-compression mask that matches turns compression off for the file and ends
        // the loop.
        for (int i = 0; i < FNoCompressionMasks->Count(); ++i) {
            const std::wstring mask = FNoCompressionMasks->Get(i);
            if (mask.empty() || !PathMatchesMask(path, mask, false)) continue;
            item.CompressionMode = 0;
            item.CentralDir.compMethod = FCompressionMethod == 0 || FCompressionMethod == 8 ? 0 : 255;
            item.CompressionMethod = item.CentralDir.compMethod;
            break;
        }
        // Only files get a size. A folder keeps the zero size from InitNewItem's reset.
        SetUncompressedSize(item, static_cast<uint64_t>(found.Size), FZip64Mode == zmAlways);
    }
    return true;
}

void TZcBaseArchiver::ScanFolder(const TScanContext& scan, const std::wstring& base, const std::wstring& mask,
                                 bool recursing) {
    std::wstring path;
    bool plain = false;
    ResolveMaskPath(mask, base, path, plain);
    const std::wstring folder = ZcExtractFilePath(path);
    // A mask that resolved to a different path (a relative one) or that holds a wildcard is
    // searched. An absolute path without wildcards is looked up once, in the else branch.
    if (ZcLowerCase(path) != ZcLowerCase(BackSlashes(mask)) || HasWildcard(mask)) {
        TSearchRec rec;
        // Files are listed without the directory bit; subfolders are found by a separate search
        // below.
        const int fileAttr = scan.SearchAttr & ~faDirectory;
        constexpr int kPlainFileAttrs = faReadOnly | faHidden | faSysFile | faArchive;
        for (int rc = ZcFindFirst(path, fileAttr, rec); rc == 0; rc = ZcFindNext(rec)) {
            if (rec.Attr & faDirectory) continue;
            // A file is taken if it shares any attribute with SearchAttr. A file with no
            // attributes at all is taken only when all four plain bits are asked for, so
            // SearchAttr = faArchive alone skips it.
            if ((rec.Attr & scan.SearchAttr) != 0 ||
                (rec.Attr == 0 && (scan.SearchAttr & kPlainFileAttrs) == kPlainFileAttrs))
                AddFoundEntry(scan, rec, folder, base);
        }
        ZcFindClose(rec);

        // Subfolders are visited when folders are wanted as entries or when the scan recurses.
        if ((scan.SearchAttr & faDirectory) || recursing) {
            std::wstring subRoot = folder;
            // Under a plain relative mask whose folder is not under the base, subfolders are
            // listed from the base instead.
            if (plain && !StartsWithNoCase(AppendSlash(folder), AppendSlash(base))) subRoot = AppendSlash(base);
            const std::wstring namePart = ZcExtractFileName(path);
            // The subfolders are collected and the search closed before any of them is processed,
            // so the recursion does not keep one open search per level.
            std::vector<TSearchRec> subfolders;
            for (int rc = ZcFindFirst(AppendSlash(subRoot) + L"*", faHidden | faSysFile | faDirectory, rec); rc == 0;
                 rc = ZcFindNext(rec)) {
                if (!(rec.Attr & faDirectory) || rec.Name == L"." || rec.Name == L"..") continue;
                subfolders.push_back(rec);
            }
            ZcFindClose(rec);
            for (const TSearchRec& sub : subfolders) {
                const std::wstring subPath = AppendSlash(subRoot) + sub.Name;
                // An excluded subfolder is neither added nor descended into.
                if (ExcludedPath(scan, subPath, true)) continue;
                if (scan.SearchAttr & faDirectory) {
                    // The second test appends a dot, so a mask ending in "*.*" also matches a
                    // folder name without a dot.
                    if (WildcardMatch(subPath, path, true) || WildcardMatch(subPath + L".", path, true)) {
                        // An added folder is searched with only the mask's name part. The continue
                        // skips the recursion below, so the folder is not scanned twice; this also
                        // descends when recursing is false.
                        if (AddFoundEntry(scan, sub, subRoot, base)) {
                            ScanFolder(scan, subPath, namePart, recursing);
                            continue;
                        }
                    }
                }
                if (!recursing) continue;
                // A mask with a folder is carried down only when it has a wildcard, and then only
                // its name part. Example: "src\*.cpp" scans src's subfolders with "*.cpp". A mask
                // without a folder is carried down whole.
                if (HoldsFolder(mask)) {
                    if (HasWildcard(mask)) ScanFolder(scan, subPath, namePart, recursing);
                } else {
                    ScanFolder(scan, subPath, mask, recursing);
                }
            }
        }
    } else {
        TSearchRec rec;
        // An exact path is looked up with the full SearchAttr, and is added if it exists.
        if (ZcFindFirst(path, scan.SearchAttr, rec) == 0) AddFoundEntry(scan, rec, folder, base);
        ZcFindClose(rec);
    }
}

void TZcBaseArchiver::ScanAndAddFiles(const std::vector<std::wstring>& masks, int32_t searchAttr, bool recurse,
                                      bool move, const std::vector<std::wstring>& exclusions) {
    ZcOperationSection().Enter();
    // Its destructor leaves the section however the scan ends. It is declared before dir, so
    // FCurrentDir is restored while the section is still held.
    struct Leave {
        ~Leave() { ZcOperationSection().Leave(); }
    } leave;
    // For the whole scan FCurrentDir is the full base folder with a trailing slash; the stored
    // names and relative masks are counted from it.
    CurrentDirScope dir(FCurrentDir, AppendSlash(BuildFullPath(FBaseDir, L"", ZcGetCurrentDir())));
    TScanContext scan;
    scan.SearchAttr = searchAttr;
    scan.Move = move;
    scan.Exclusions = exclusions;
    // Each non-empty mask starts its own scan from the same folder; empty ones are ignored.
    for (const auto& mask : masks)
        if (!mask.empty()) ScanFolder(scan, FCurrentDir, mask, recurse);
}

namespace {

std::vector<std::wstring> Lines(const TStrings& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

// The exclusions of a scan: the caller's, and the archive's own files (its
// name, and each volume of a split or spanned set), which a mask in their
// folder would otherwise find and the commit would read while writing them.
std::vector<std::wstring> WithOwnFiles(std::vector<std::wstring> exclusions, const std::vector<std::wstring>& own) {
    exclusions.insert(exclusions.end(), own.begin(), own.end());
    return exclusions;
}

}  // namespace

// ---- the public calls -------------------------------------------------------------

void TZcBaseArchiver::AddFiles() {
    // The archive is checked and the exclusions built before the update opens, so a failure here
    // leaves no update to end.
    CheckActive();
    CheckModifiable();
    const std::vector<std::wstring> exclusions = WithOwnFiles(Lines(*FExclusionMasks), OwnArchiveFiles());
    TZcUpdateScope update(*this);
    // End is reached only if the scan returns normally.
    ScanAndAddFiles(Lines(*FFileMasks), FOptions->SearchAttr, FOptions->Recurse, false, exclusions);
    update.End();
}

void TZcBaseArchiver::AddFiles(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask) {
    CheckActive();
    CheckModifiable();
    const std::vector<std::wstring> exclusions = WithOwnFiles(
        exclusionMask.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{exclusionMask}, OwnArchiveFiles());
    TZcUpdateScope update(*this);
    // Recursion still follows the options even though the mask and attributes are given.
    ScanAndAddFiles({fileMask}, searchAttr, FOptions->Recurse, false, exclusions);
    update.End();
}

void TZcBaseArchiver::MoveFiles() {
    CheckActive();
    CheckModifiable();
    const std::vector<std::wstring> exclusions = WithOwnFiles(Lines(*FExclusionMasks), OwnArchiveFiles());
    TZcUpdateScope update(*this);
    ScanAndAddFiles(Lines(*FFileMasks), FOptions->SearchAttr, FOptions->Recurse, true, exclusions);
    update.End();
}

void TZcBaseArchiver::MoveFiles(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask) {
    CheckActive();
    CheckModifiable();
    const std::vector<std::wstring> exclusions = WithOwnFiles(
        exclusionMask.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{exclusionMask}, OwnArchiveFiles());
    TZcUpdateScope update(*this);
    ScanAndAddFiles({fileMask}, searchAttr, FOptions->Recurse, true, exclusions);
    update.End();
}

// ---- refreshing from disk ---------------------------------------------------------

void TZcBaseArchiver::UpdateFiles() {
    CheckActive();
    CheckModifiable();
    // Every entry is tagged, and each is refreshed from its file on disk inside the update.
    TagAllItems();
    TZcUpdateScope update(*this);
    ProcessTaggedItems(poUpdate, -1);
    // Processing may already have closed the update, so it is ended only if still open.
    if (InUpdate()) update.End();
}

void TZcBaseArchiver::UpdateFiles(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask) {
    CheckActive();
    CheckModifiable();
    // Tagging happens before the update opens; only entries matching mask, attributes and
    // exclusion are refreshed.
    TagMatchingItems(fileMask, searchAttr, exclusionMask);
    TZcUpdateScope update(*this);
    ProcessTaggedItems(poUpdate, -1);
    if (InUpdate()) update.End();
}

void TZcBaseArchiver::UpdateItem(int index, const std::wstring& fileName, const std::wstring& destDir) {
    TZcDirArray& dir = *DMHandle->CDir;
    const TDirItem& item = *dir.ItemPtr(index);
    // Folder entries carry no data to refresh.
    if (item.IsFolder()) return;
    std::wstring path;
    // A name with a drive or a leading double slash is used as given; one with a single leading
    // slash is expanded; any other is taken relative to destDir.
    if (fileName.find(L':') != std::wstring::npos ||
        (fileName.size() >= 2 && IsSlash(fileName[0]) && IsSlash(fileName[1])))
        path = fileName;
    else if (!fileName.empty() && IsSlash(fileName[0]))
        path = ZcExpandFileName(fileName);
    else
        path = ZcExpandFileName(AppendSlash(destDir) + fileName);
    if (!ZcFileExists(path)) return;
    // A read-only entry is kept unless the options allow replacing it.
    if (!FOptions->ReplaceReadOnly && (item.CentralDir.externalAttr & kAttrReadOnly)) return;
    bool update = true;
    if (FOptions->OverwriteMode == omPrompt) {
        std::wstring dest = fileName;
        TriggerConfirmOverwrite(path, dest, update);
    } else {
        const int32_t age = ZcFileAge(path);
        // A file whose age cannot be read counts as stamp 0, so under omIfNewer it never replaces
        // the entry.
        update = Replaces(FOptions->OverwriteMode, age == -1 ? 0 : static_cast<uint32_t>(age), EntryStamp(item));
    }
    if (!update) return;
    // Gives InitNewItem a full current folder during UpdateItemAt, falling back to the process's
    // folder when none is set.
    CurrentDirScope current(FCurrentDir,
                            BuildFullPath(FBaseDir, L"", FCurrentDir.empty() ? ZcGetCurrentDir() : FCurrentDir));
    UpdateItemAt(index, path);
}

void TZcBaseArchiver::UpdateItemAt(int index, const std::wstring& sourceFile) {
    TZcDirArray& dir = *DMHandle->CDir;
    // Throws when the index is out of range, or when called outside an update, before anything is
    // changed.
    if (index < 0 || index >= dir.Count()) throw EZcException(kZcUpdateIndex, this);
    if (!InUpdate()) throw EZcException(kZcUpdateOutsideUpdate, this);
    // A copy, because SetItem overwrites the slot this refers to.
    const TDirItem old = *dir.ItemPtr(index);
    TDirItem item;
    InitNewItem(item, sourceFile, 0, 0, true);
    // The item keeps the name it was found by (a new name would lose the way
    // back to its old data should the update fail) and its comment.
    item.Name = old.Name;
    item.Comment = old.Comment;
    item.CentralDir.commentLength = old.CentralDir.commentLength;
    item.Operation = poUpdate;
    TSearchRec rec;
    // When the source cannot be found again, the size stays at zero from InitNewItem.
    if (ZcFindFirst(sourceFile, kDefaultSearchAttr, rec) == 0)
        SetUncompressedSize(item, static_cast<uint64_t>(rec.Size), FZip64Mode == zmAlways);
    ZcFindClose(rec);
    dir.SetItem(index, item);
}

// ---- after the commit of a move ---------------------------------------------------

void TZcBaseArchiver::RemoveMovedSources() {
    TZcDirArray& dir = *DMHandle->CDir;
    bool any = false;
    // Nothing is flushed or deleted unless at least one modified entry is a move.
    for (int i = 0; i < dir.Count() && !any; ++i) any = dir.ItemPtr(i)->Modified && dir.ItemPtr(i)->Operation == poMove;
    if (!any) return;
    // The archive's bytes reach the disk before the only other copy of the
    // data goes, whatever the flush option says.
    if (auto* file = dynamic_cast<THandleStream*>(FCompressedStream)) FlushFileBuffers(file->Handle());
    // Files go in the first pass and folders in the second, so a folder's moved files are gone
    // before its removal is tried.
    for (int pass = 0; pass < 2; ++pass) {
        const bool folders = pass == 1;
        for (int i = 0; i < dir.Count(); ++i) {
            const TDirItem& item = *dir.ItemPtr(i);
            if (!item.Modified || item.Operation != poMove || item.SrcFileName.empty() || item.IsFolder() != folders)
                continue;
            const std::wstring source = item.SrcFileName;
            TZcAction action = fxaIgnore;
            do {
                // Reset on each attempt, so a delete that succeeds, or a failure the handler
                // leaves alone, ends the loop with fxaIgnore.
                action = fxaIgnore;
                try {
                    if (!folders) {
                        // A failed delete that leaves the file in place is retried once after
                        // clearing its attributes, for example read-only; only a second failure
                        // raises.
                        if (!ZcDeleteFile(source) && ZcFileExists(source)) {
                            ZcFileSetAttr(source, 0);
                            if (!ZcDeleteFile(source) && ZcFileExists(source))
                                throw EZcException(kZcCannotDeleteFile, this, {source});
                        }
                    } else if (!RemoveFolderTree(AppendSlash(source)) && ZcDirectoryExists(source)) {
                        throw EZcException(kZcCannotDeleteFolder, this, {source});
                    }
                } catch (const EZcException& e) {
                    // The handler picks the next step: retry the same source, ignore it and go on,
                    // or abort.
                    TriggerProcessFileFailure(source, poMove, e.NativeError, e.ErrorCode, e.Message(), action);
                }
            } while (action == fxaRetry);
            // Abort stops all remaining deletions in both passes.
            if (action == fxaAbort) return;
        }
    }
}

}  // namespace zc
