// Name masks, stored-name encodings and the file-name routines of the engine.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/core/FileUtils.h"

namespace zc {

enum TZcStorePathMode { spNoPath, spRelativePath, spFullPath, spFullPathWithDrive };

// "*" any run of characters (none included), "?" exactly one; "*.*" alone
// matches every name. Case is folded for ASCII letters only.
bool WildcardMatch(const std::wstring& name, const std::wstring& mask, bool ignoreCase);
// The archive search's form: "*.*" inside a mask counts as "*", and a mask
// ending with "." selects names without an extension.
bool NameFitsMask(const std::wstring& name, const std::wstring& mask);

// WildcardMatch under the name the archiver's callers use.
bool NameMatchesMask(const std::wstring& name, const std::wstring& mask, bool ignoreCase);

std::wstring ZcLowerCase(std::wstring s);
std::wstring ZcUpperCase(std::wstring s);

// Well-formed UTF-8 with at least one byte of 0x80 or more.
bool IsUtf8WithHighBytes(const std::string& bytes);

// Stored name bytes to the name in memory. The bytes are UTF-8 when they are
// well-formed UTF-8 with a high byte; otherwise they are in the OEM code page
// (fromOem) or the ANSI code page. The UTF-8 test is made on the bytes as
// stored, so names that tools wrote in UTF-8 without the flag survive.
std::wstring DecodeStoredName(const std::string& bytes, bool fromOem, bool* usedUtf8 = nullptr);

// The name in memory to stored bytes: the ANSI (or OEM) code page when the
// name survives the round trip (OEM names are checked against the OEM code
// page itself, so ANSI characters it lacks are not lost), else UTF-8 with
// utf8 set. The whole name, however long.
std::string EncodeStoredName(const std::wstring& name, bool toOem, bool& utf8);

// An item name as a relative path below an extraction folder: "/" becomes
// "\", a drive or UNC prefix, leading separators and "." parts are dropped.
// False when a part is "..", consists of dots and blanks only (other than
// "."), holds ":", or is a device name (CON, NUL, COM1 ..., with any
// extension). A name of "." parts only gives an empty path (the
// folder itself).
bool MakeSafeRelativeName(const std::wstring& itemName, std::wstring& relative);
// Whether path, made absolute, lies inside folder (not on it).
bool IsPathInside(const std::wstring& path, const std::wstring& folder);

std::wstring AppendSlash(const std::wstring& path);
std::wstring RemoveTrailingSlash(const std::wstring& path);
std::wstring ZcExtractFileName(const std::wstring& path);  // after the last "\", "/" or ":"
std::wstring ZcExtractFilePath(const std::wstring& path);  // up to and with that separator
std::wstring ZcExtractFileExt(const std::wstring& path);   // from the last "." of the name
std::wstring ZcExpandFileName(const std::wstring& path);
std::wstring ZcGetCurrentDir();
std::wstring ChooseBaseDir(const std::wstring& dir, const std::wstring& rootDir);
std::wstring BuildFullPath(const std::wstring& dir, const std::wstring& name, const std::wstring& rootDir);
std::wstring MakeStoredName(const std::wstring& fileName, const std::wstring& baseDir, TZcStorePathMode mode,
                            const std::wstring& rootDir);

bool ZcFileExists(const std::wstring& path);
bool ZcDirectoryExists(const std::wstring& path);
// Creates the folder and its missing parents; false when something that is
// not a folder stands in the way or a level cannot be made.
bool ForceDirs(const std::wstring& path);
// Windows attributes; -1 when unreadable, 4 (system) for a file that exists
// but whose attributes cannot be read.
int32_t ZcFileGetAttr(const std::wstring& path);
bool ZcFileSetAttr(const std::wstring& path, uint32_t attr);
// Last-write time as a local MS-DOS date-time, -1 when unreadable.
int32_t ZcFileAge(const std::wstring& path);
bool ZcDeleteFile(const std::wstring& path);
// MoveFileW: fails when newName exists.
bool ZcRenameFile(const std::wstring& oldName, const std::wstring& newName);
// Moves from onto to in one step, replacing the file there.
bool ZcReplaceFile(const std::wstring& from, const std::wstring& to);
bool ZcCopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists);
// The toolkit's folder enumeration: 0 when an entry was found, else the
// system's error code; ZcFindClose ends every search, found or not.
int ZcFindFirst(const std::wstring& pattern, int attr, TSearchRec& rec);
int ZcFindNext(TSearchRec& rec);
void ZcFindClose(TSearchRec& rec);
// destName as seen from the folder of baseName ("..\b\x.txt").
std::wstring ZcExtractRelativePath(const std::wstring& baseName, const std::wstring& destName);
// The toolkit's replacement with its flags (rfReplaceAll, rfIgnoreCase).
std::wstring ZcStringReplace(const std::wstring& s, const std::wstring& oldPart, const std::wstring& newPart,
                             unsigned flags);
// Bytes of the string as UTF-16: two per code unit.
int64_t UnicodeByteLength(const std::wstring& s);
bool IsFloppyDrive(const std::wstring& path);
bool IsRemovableDrive(const std::wstring& path);
bool RemoveFolderTree(const std::wstring& path);

}  // namespace zc
