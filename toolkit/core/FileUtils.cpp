/*
 * Provides path-string helpers and thin wrappers over Win32 file, directory and attribute calls.
 * The path helpers all split a path at its last '\', '/' or ':'. The wrappers turn BOOL results
 * into bool, into -1 on failure, or into the Windows error code. Last-write times are read as UTC
 * and handed to the DateTime routines, which give local DOS date-times or TDateTime. A directory
 * search stores its find handle in TSearchRec. FindFirst opens the handle and sets the excluded
 * attributes, FindNext continues, and both skip excluded entries through FindMatching. FindFirst
 * closes the handle itself when nothing matches; otherwise the caller must call FindClose.
 */
#include "toolkit/core/FileUtils.h"

#include <vector>

#include "common/Handles.h"
#include "toolkit/core/SysUtils.h"

static bool IsDelim(wchar_t c) {
    return c == L'\\' || c == L'/' || c == L':';
}

// Index after the last '\', '/' or ':'.
static size_t NameStart(const std::wstring& path) {
    // The result is 0 when there is no delimiter and equals the size when the path ends in one.
    // For "C:\a\b.txt" it is 5.
    size_t i = path.size();
    while (i > 0 && !IsDelim(path[i - 1])) --i;
    return i;
}

std::wstring ExtractFilePath(const std::wstring& path) {
    return path.substr(0, NameStart(path));
}

std::wstring ExtractFileDir(const std::wstring& path) {
    size_t i = NameStart(path);
    // Keep the root delimiter of "C:\" and "\".
    if (i > 1 && (path[i - 1] == L'\\' || path[i - 1] == L'/') && !IsDelim(path[i - 2])) --i;
    return path.substr(0, i);
}

std::wstring ExtractFileName(const std::wstring& path) {
    return path.substr(NameStart(path));
}

std::wstring ExtractFileExt(const std::wstring& path) {
    size_t start = NameStart(path);
    size_t dot = path.rfind(L'.');
    // A dot before the name start belongs to a directory, so "C:\a.b\c" has no extension.
    if (dot == std::wstring::npos || dot < start) return {};
    return path.substr(dot);
}

std::wstring ExtractFileDrive(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    // For a UNC path, the drive ends before the backslash that follows the share:
    // "\\srv\share\dir" gives "\\srv\share". Without that backslash, the whole path is returned.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        size_t n = 0, i = 2;
        while (i < path.size()) {
            if (path[i] == L'\\' && ++n == 2) break;
            ++i;
        }
        return path.substr(0, i);
    }
    return {};
}

std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
    size_t start = NameStart(path);
    size_t dot = path.rfind(L'.');
    // With no extension, ext is appended; otherwise it replaces everything from the dot. So
    // "a.txt" with ".bak" gives "a.bak".
    if (dot == std::wstring::npos || dot < start) return path + ext;
    return path.substr(0, dot) + ext;
}

bool IsPathDelimiter(const std::wstring& s, size_t index) {
    return index < s.size() && s[index] == PathDelim;
}

std::wstring IncludeTrailingPathDelimiter(const std::wstring& path) {
    // Only '\' counts here, unlike NameStart, which also accepts '/'. An empty path gives "\".
    if (!path.empty() && path.back() == PathDelim) return path;
    return path + PathDelim;
}

std::wstring ExcludeTrailingPathDelimiter(const std::wstring& path) {
    if (!path.empty() && path.back() == PathDelim) return path.substr(0, path.size() - 1);
    return path;
}

std::wstring ExpandFileName(const std::wstring& path) {
    if (path.empty()) return path;
    // Called with a zero-size buffer, GetFullPathNameW returns the size needed including the
    // terminator. The second call returns the length without it, and resize trims the extra
    // character.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    wchar_t* filePart = nullptr;
    n = GetFullPathNameW(path.c_str(), n, full.data(), &filePart);
    full.resize(n);
    return full;
}

// Empty parts are dropped, so doubled, leading and trailing separators do not count as
// directories.
static std::vector<std::wstring> SplitDirs(const std::wstring& dir) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : dir) {
        if (c == L'\\' || c == L'/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::wstring ExtractRelativePath(const std::wstring& baseName, const std::wstring& destName) {
    std::wstring basePath = ExtractFilePath(baseName);
    std::wstring destPath = ExtractFilePath(destName);
    // Drives are compared case-insensitively. A path with no drive gives "" and matches another
    // path with no drive.
    if (!AnsiSameText(ExtractFileDrive(basePath), ExtractFileDrive(destPath))) return destName;
    std::wstring drive = ExtractFileDrive(basePath);
    std::vector<std::wstring> base = SplitDirs(basePath.substr(drive.size()));
    std::vector<std::wstring> dest = SplitDirs(destPath.substr(drive.size()));
    size_t common = 0;
    while (common < base.size() && common < dest.size() && AnsiSameText(base[common], dest[common])) ++common;
    std::wstring result;
    for (size_t i = common; i < base.size(); ++i) result += L"..\\";
    for (size_t i = common; i < dest.size(); ++i) result += dest[i] + L"\\";
    return result + ExtractFileName(destName);
}

std::wstring GetCurrentDir() {
    // The first call returns the buffer size including the terminator, and the second returns the
    // length without it.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    n = GetCurrentDirectoryW(n, dir.data());
    dir.resize(n);
    return dir;
}

bool SetCurrentDir(const std::wstring& dir) {
    return SetCurrentDirectoryW(dir.c_str()) != FALSE;
}

bool CreateDir(const std::wstring& dir) {
    return CreateDirectoryW(dir.c_str(), nullptr) != FALSE;
}

bool RemoveDir(const std::wstring& dir) {
    return RemoveDirectoryW(dir.c_str()) != FALSE;
}

bool ForceDirectories(const std::wstring& dir) {
    std::wstring d = ExcludeTrailingPathDelimiter(dir);
    if (d.empty()) return false;
    // A bare drive such as "C:" ends the recursion as existing.
    if (d.size() <= 2 && d.back() == L':') return true;  // a drive
    if (DirectoryExists(d)) return true;
    std::wstring parent = ExtractFilePath(d);
    // Parents are created first, recursively. The recursion stops when the parent is the path
    // itself, so a root cannot recurse forever.
    if (!parent.empty() && parent != d + L"\\" && ExcludeTrailingPathDelimiter(parent) != d &&
        !ForceDirectories(parent))
        return false;
    // A failed create still counts as success when the directory exists by then, for example when
    // another process made it first.
    return CreateDir(d) || DirectoryExists(d);
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != FALSE;
}

bool RenameFile(const std::wstring& oldName, const std::wstring& newName) {
    return MoveFileW(oldName.c_str(), newName.c_str()) != FALSE;
}

int FileGetAttr(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(a);
}

int FileSetAttr(const std::wstring& path, int attr) {
    return SetFileAttributesW(path.c_str(), static_cast<DWORD>(attr)) ? 0 : static_cast<int>(GetLastError());
}

static bool LastWriteTime(const std::wstring& path, FILETIME& time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // Directories are rejected, so both FileAge overloads report only on files.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    time = data.ftLastWriteTime;
    return true;
}

int32_t FileAge(const std::wstring& path) {
    FILETIME time;
    if (!LastWriteTime(path, time)) return -1;
    // This is also -1 when the write time lies outside the DOS range.
    return FileTimeToFileDate(time);
}

bool FileAge(const std::wstring& path, TDateTime& dateTime) {
    FILETIME time;
    if (!LastWriteTime(path, time)) return false;
    dateTime = FileTimeToDateTime(time);
    return true;
}

int FileSetDate(HANDLE file, int32_t age) {
    FILETIME local, utc;
    uint32_t v = static_cast<uint32_t>(age);
    // The local DOS value becomes a local FILETIME and then UTC, and only the last-write time is
    // changed.
    if (!DosDateTimeToFileTime(static_cast<WORD>(v >> 16), static_cast<WORD>(v & 0xFFFF), &local) ||
        !LocalFileTimeToFileTime(&local, &utc) || !SetFileTime(file, nullptr, nullptr, &utc))
        return static_cast<int>(GetLastError());
    return 0;
}

int FileSetDate(const std::wstring& path, int32_t age) {
    // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs, and FILE_FLAG_BACKUP_SEMANTICS lets
    // CreateFileW open a directory as well as a file.
    UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return static_cast<int>(GetLastError());
    return FileSetDate(file.get(), age);
}

int64_t FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// ---- Searching ------------------------------------------------------------------

TDateTime TSearchRec::TimeStamp() const {
    return FileTimeToDateTime(FindData.ftLastWriteTime);
}

// Skips entries with excluded attributes; fills the record from the match.
static int FindMatching(TSearchRec& rec) {
    // The loop advances while the current entry has any excluded attribute. When entries run out
    // it returns the error from FindNextFileW and leaves the handle open.
    while (rec.FindData.dwFileAttributes & static_cast<DWORD>(rec.ExcludeAttr)) {
        if (!FindNextFileW(rec.FindHandle, &rec.FindData)) return static_cast<int>(GetLastError());
    }
    rec.Time = FileTimeToFileDate(rec.FindData.ftLastWriteTime);
    rec.Size = (static_cast<int64_t>(rec.FindData.nFileSizeHigh) << 32) | rec.FindData.nFileSizeLow;
    rec.Attr = static_cast<int>(rec.FindData.dwFileAttributes);
    rec.Name = rec.FindData.cFileName;
    return 0;
}

int FindFirst(const std::wstring& path, int attr, TSearchRec& rec) {
    // Of the hidden, system, volume and directory bits, the ones missing from attr are excluded.
    // faDirectory alone therefore excludes hidden, system and volume entries, and faAnyFile
    // excludes nothing. Read-only and archive entries are never skipped.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    rec.FindHandle = FindFirstFileW(path.c_str(), &rec.FindData);
    if (rec.FindHandle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    int result = FindMatching(rec);
    // A failed first search closes the handle here, so the caller only has to call FindClose after
    // a success.
    if (result != 0) FindClose(rec);
    return result;
}

int FindNext(TSearchRec& rec) {
    // After FindClose, this gives ERROR_INVALID_HANDLE rather than calling the system with a
    // closed handle.
    if (rec.FindHandle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    if (!FindNextFileW(rec.FindHandle, &rec.FindData)) return static_cast<int>(GetLastError());
    return FindMatching(rec);
}

void FindClose(TSearchRec& rec) {
    if (rec.FindHandle != INVALID_HANDLE_VALUE) ::FindClose(rec.FindHandle);
    // The handle is reset so that a second FindClose, or a later FindNext, sees no open search.
    rec.FindHandle = INVALID_HANDLE_VALUE;
}
